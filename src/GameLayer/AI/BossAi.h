// The actions of a great boss's parts: each enemy phase a part thinks
// (program 12), selects one of its timed actions by the action kind of its
// action record, waits the enemy phases its AI range value gives, and then
// takes effect. The boss-wide marks of these actions live in the root's AI
// block (BossRules.h). Ending a part's action is bossEndAction (BossOps.h).
#pragma once

class CHR_BASE;

// The think of program 12, called by the enemy think step for every part.
void bossPartThink(CHR_BASE* part);
// Selects the part's action (kinds 1 and 13); start 1 also starts it. The
// direction found, or 8 for none.
int aiSelectAction(CHR_BASE* part, int start);
// Runs the handler of the part's action kind; true when it ended the think.
bool aiRunAction(CHR_BASE* part);
// Called when a great-boss part's attack ends, with the last character it hit.
void bossOnHit(CHR_BASE* part, CHR_BASE* lastHit);
// Whether the part's action is under way.
bool bossActionUnderWay(const CHR_BASE* part);
// The first direction (0-7) in which the part's attack cells reach a target,
// which then becomes the part's target; 8 when none.
int bossDirectionSearch(CHR_BASE* part);
// The direction the part's trigger mode gives, or 8; with clear 1 and a
// direction found, the counter of that mode returns to 0.
int bossWaitReady(CHR_BASE* part, int clear);
// One enemy phase of a timed action's wait; true when the wait is over.
bool bossAdvanceTurn(CHR_BASE* part);
// The turns of the rush part and of the escort part: true when used up.
bool bossRushTurn(CHR_BASE* part);
void bossRushEnd(CHR_BASE* part);
bool bossEscortTurn(CHR_BASE* part);
void bossEscortEnd(CHR_BASE* part);
// Loads action record n of the boss's data (block 0) into the part: its
// name, skill, AI range base, move kind and row, trigger mode and attack
// sequence (an action replacing the part's own).
void bossLoadBlockAction(CHR_BASE* part, int n);
// Makes the part the one action record n stands for, as the floor builds
// the boss: the record's action as bossLoadBlockAction loads it, with its
// range row, area mode, trigger count, action kind, knock-back, hit cycle,
// parameters and cell offset; target cell (0, 0), placed (spawn kind 0),
// action index n, hit count 0, kept direction 4 and the action flag set.
void bossLoadPartAction(CHR_BASE* part, int n);
// The boss's action number; setting it also sets the part's AI action.
int bossGetActionNumber(const CHR_BASE* part);
void bossSetActionNumber(CHR_BASE* part, int number);
// Removes the rush partner and both escorts from the map and clears the
// rush and escort marks (the boss's running actions are being reset).
void bossRemoveEscorts(CHR_BASE* boss);
// When a kind-9 part's effect-state motion ends: its effect (p5) starts on
// escort A, which keeps it.
void bossEscortEffect(CHR_BASE* part);
