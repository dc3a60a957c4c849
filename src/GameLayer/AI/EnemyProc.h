// The enemy's attack and death. The attack plays the enemy's attack (an
// action sequence when it has one), collects its targets, resolves them
// through the battle, shows and applies the displacements and ends the
// turn. The death removes the enemy, revives it once when it carries the
// revival effect, hands on a carried item and reports a cleared floor.
#pragma once

class CHR_BASE;
class BattleTargetCellList;

// The characters the current enemy attack reaches (32 at most).
BattleTargetCellList& enemyHitList();

// State 5 -> 4: the attack effect, the targets and their resolution.
void enemyStartAttack(CHR_BASE* enemy);
// One frame of state 4; true when the attack ended.
bool enemyAttackStep(CHR_BASE* enemy, int* turnDone);
// The end of the attack procedure.
void enemyAttackRun(CHR_BASE* enemy, int* turnDone);
// Applies the attack's results (when the attack step ends).
void enemyAttackFinish(CHR_BASE* enemy);
// Starts the enemy's attack action sequence when it has one (frame 0 of an
// attack or of a wait state); whether the sequence drives the model.
bool enemyStartAttackSequence(CHR_BASE* enemy);
// Polls the enemy's attack sequence once a frame (the dungeon's frame runs
// the player): -1 when none was started for it, 0 while it loads or plays,
// 1 on the frame its end is seen (or its file held nothing); the damage
// popups are then switched on again and the model is the enemy's again.
int enemyAttackSequenceStep(CHR_BASE* enemy);
// Fills the hit list and the battle's target list; whether any target.
bool enemyCollectTargets(CHR_BASE* attacker, int fromTargetCell, int relationIndex, int wholeCells);
void enemyPreviewDisplacements(CHR_BASE* enemy);
// Moves the displaced characters; whether any moved.
bool enemyApplyDisplacements(CHR_BASE* enemy);
// The first player or support character along the eight rays (range
// cells); its direction index.
bool enemyRayTarget(CHR_BASE* chr, CHR_BASE** target, int* direction, int range);
// Death: state 99 each frame, and its end.
void enemyDeathStep(CHR_BASE* enemy);
void enemyDeathRun(CHR_BASE* enemy);
// A new floor: every character id may play its once-per-floor sequence again.
void enemyProcResetFloor();
