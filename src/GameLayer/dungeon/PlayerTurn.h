// The player's turn in the dungeon loop: the states of command input (28),
// the turn flow (27, 29), the battle menu's result (30), the arrival on a
// cell (31) and the skill-use states (50, 52, 57), and the operations around
// a pending attack, skill or item use. Each handler runs once per frame for
// its state and returns the next state.
#pragma once

#include <cstdint>

#include "GameLayer/battle/ItemAbilities.h"

class SkillRecord;

// The extra target cells of a multi-target weapon's attack.
struct DunAttackTargets {
    int count = 0;
    ItemAttackCell cells[kItemAttackCells];
};
DunAttackTargets& dunAttackTargets();

// Cell events: 1 stairs (cell kind 2), 2 (kinds 8 and 12), 3 (kind 9),
// 8 (kind 11), else 4 when withItems is 1 and an item object lies on the
// cell, else 0.
int dunCellEventKind(int x, int z, int withItems);
// The loop state a cell leads to: stairs store the target floor and entry
// and give 37; kind 8 gives 74; kind 12 gives 69; others 28.
int dunNextStateForCell(int x, int z);
// Picks up the item object on the player's cell; 1 when it went into the bag.
int dunPickUpItem();
// The attack command: returns 29 when the attack was set up, else state.
int dunAttackFront(int state);

// The turn states' work: the turn-handled flag (one frame), the multi-hit
// byte (between the first and the last frame of a multi-target skill), the
// arrival's first-frame flag and the short-press counter of button B, the
// arrival's yes/no box, and the message log's latch.
struct DunTurnWork {
    int turnHandled = 0;
    std::uint8_t multiHit = 0;
    int arrivalFirst = 0;
    int shortPress = 0;
    std::uint8_t yesNoOpen = 0;
    int arrivalKind = 0;
    std::uint8_t logLatch = 0;
};
DunTurnWork& dunTurnWork();

// The sub-states of the skill states: state 50 (0 direction, 1 target,
// 2 execute, 3 cancel) and state 52 (0 loading, 1 playing, 2 over without
// playing: its file could not be loaded or held no commands).
struct DunSkillUseWork {
    int useStep = 0;
    int sequenceStep = 0;
};
DunSkillUseWork& dunSkillUseWork();
// Both records back to their start (the dungeon start).
void dunTurnWorkReset();

// The forced wait of the command input: true when no turn was spent; else
// one turn of it passes standing.
bool dunCountSkipTurn();

// The loop's handlers of the player's turn; each answers the next state.
int dunCommandInput();  // the pre-step of state 28
int dunTurnFlow();      // 27, 28, 29
int dunMenuResult();    // 30
int dunArrival();       // 31
int dunSkillUse();      // 50
int dunSkillSequence(); // 52
int dunSkill53Motion(); // 57
// 56: the player's update; the item the menu chose is used as the turn flow
// uses it; then 29.
int dunItemUse();

// The skill effect kinds that strike the characters on the target cells as
// an attack, and those that strike them as a special action.
bool dunSkillKindAttacks(int kind);
bool dunSkillKindIsSpecial(int kind);
// The voice cue its user speaks as a skill starts: kind 1 by its sub-kind
// (1 gives cue 1, 2 cue 2), kind 2 cue 2, kind 3 cue 4; -1 (silent) for any
// other kind or sub-kind.
int dunSkillVoiceCue(const SkillRecord& record);

// Whether a summoning skill (effect kind 42) may take the cell into its
// target area: ground of either floor class, water (terrain 2) or floor (3);
// never a cell off the grid.
bool dunCellTakesSummon(int x, int z);

// The hits of the skill that ends land; effect kinds 45 and 46 push each
// movable target away from the player over up to 4 / 5 free cells, 47 puts
// it on the cell behind the player. A target whose first cell is blocked
// stays where it is.
void dunSkillKnockBack(int effectKind);
