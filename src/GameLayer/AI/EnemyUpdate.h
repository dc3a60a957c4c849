// The enemy's per-frame update: it starts the attacks and program actions
// the think step prepared, runs one frame of the action state machine,
// applies poison and threat damage when the turn ends, and poses the model.
//
// Action states (frames = frames in the current state, restarting at 0 when
// the state changes): 0 idle, 1 moving one cell, 2 move requested, 3 wait,
// 4 attacking, 5 attack ready, 6 charging, 8 turn over, 9 program action,
// 10 program action chosen, 11 struck by a thrown item, 12 hit by a thrown
// item, 13 immobilised, 14 flying away, 15 warping, 17 waiting for an action
// sequence, 18 waiting for a battle action slot, 19-21 as 17 with their
// follow-ups, 22 pulled, 23 pulled to death, 99 dead, 100 floor cleared by
// its death.
#pragma once

class CHR_BASE;
class CModel;

void enemyUpdate(CHR_BASE* enemy);
// One frame of the state machine; turnDone becomes 1 when the enemy's turn
// ended this frame. Returns turnDone.
int enemyActStep(CHR_BASE* enemy, int* turnDone);
// Model position, rotation, scale, shadow, effects and colour; the motion
// follows the frame's hit reaction (chrHitReactionStep's answer).
void enemyPoseModel(CHR_BASE* enemy, int reaction = 0);
void enemyChooseMotion(CHR_BASE* enemy, CModel* model, int reaction = 0);
// The motion timing of the character's model class (a great boss: its own speed).
int chrGetMotionFrames(const CHR_BASE* chr, int motion);
float chrGetMotionSpeed(const CHR_BASE* chr, int motion);
// The speed factor of a one-cell move.
float enemyMoveSpeedFactor(const CHR_BASE* chr);

// The great boss's running actions back to none; the parts holding the
// first hold flag with patterns 1 and 2 let go of the body.
void bossResetActions(CHR_BASE* boss);
void bossDetachHeldParts(CHR_BASE* boss);
// Each part of the body's chain holding the first hold flag with the
// pattern (below 0: its own) leaves the grid and the chain and is reset.
void bossDetachParts(CHR_BASE* part, int pattern);
// A part holding the second hold flag leaves the chain; whether it did.
bool bossDetachSelf(CHR_BASE* part);
// The direction 0..7 of the angle turned by 180 degrees.
int dirOppositeFacing(float angle);
