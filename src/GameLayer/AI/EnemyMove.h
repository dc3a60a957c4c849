// Where an enemy (or a support character) goes when it moves, and the one
// step of its move. The think step picks a goal cell by the character's
// movement AI and sets state 2 (move requested); in the same frame the
// movement step turns the goal into a step: the walk step moves one cell
// toward the goal (state 1, which the action step interpolates), the jump
// step of movement AI 8 puts the character on the goal at once. A character
// that cannot step waits (state 3).
//
// The goal cell and the item search's two route indexes live among the
// character's AI counters beside its wander history.
#pragma once

class CHR_BASE;

inline constexpr int kItemPointCapacity = 100;

// The goal cell and the item search's chosen item point and waypoint (-1 none).
int chrGetGoalX(const CHR_BASE* chr);
int chrGetGoalZ(const CHR_BASE* chr);
void chrSetGoal(CHR_BASE* chr, int x, int z);
int chrGetItemPointIndex(const CHR_BASE* chr);
void chrSetItemPointIndex(CHR_BASE* chr, int i);
int chrGetItemWaypointIndex(const CHR_BASE* chr);
void chrSetItemWaypointIndex(CHR_BASE* chr, int i);

// Sets the goal cell by the character's movement AI.
void enemyChooseGoal(CHR_BASE* chr);
// The goal choices.
void moveChase(CHR_BASE* chr);
void moveKeepAway(CHR_BASE* chr, int percent);
void moveWander(CHR_BASE* chr);
void moveSeekItems(CHR_BASE* chr, int percent);
void moveDirect(CHR_BASE* chr, int restart);
// The next wander waypoint (wander history entry 0).
void wpChooseWander(CHR_BASE* chr);

// The item points: cells holding an item object that is sought, rebuilt at
// the start of every enemy phase; both route indexes of every map slot go
// back to none.
void itemListRebuild();
int itemListCount();
void itemListGet(int i, int* x, int* z);

// The movement steps of state 2.
void enemyWalkStep(CHR_BASE* chr);
void enemyJumpStep(CHR_BASE* chr);
// A linked character copies its body's step.
void moveFollowRoot(CHR_BASE* chr);
// The later parts of a body that follow it wait / take the body's goal.
void partsWait(CHR_BASE* chr);
void partsFollowGoal(CHR_BASE* chr);
