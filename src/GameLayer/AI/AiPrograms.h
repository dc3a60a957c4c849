// The AI programs of enemies and support characters. A program is five
// callbacks that the enemy procedures and the party turn call at fixed
// points of an action:
//   think    choose target and skill; 1 when an action was chosen
//   check    the chosen action is about to start; 1 lets it start
//   execute  carries out the action's effect through the battle
//   frame    every frame while the action runs
//   end      every frame while the action runs; 1 ends the action
// There are 22 enemy programs and 5 support programs; a number out of range
// runs program 0, and a character of the other role runs program 0 too.
#pragma once

class CHR_BASE;

inline constexpr int kAiEnemyPrograms = 22;
inline constexpr int kAiSupportPrograms = 5;

int aiEnemyThink(CHR_BASE* chr);
int aiEnemyCheck(CHR_BASE* chr);
void aiEnemyExecute(CHR_BASE* chr);
void aiEnemyFrame(CHR_BASE* chr);
int aiEnemyEnd(CHR_BASE* chr);

int aiSupportThink(CHR_BASE* chr);
int aiSupportCheck(CHR_BASE* chr);
void aiSupportExecute(CHR_BASE* chr);
void aiSupportFrame(CHR_BASE* chr);
int aiSupportEnd(CHR_BASE* chr);

// The enemy program a character runs (0 for non-enemies), and the support
// program (0 for non-supports).
int aiProgramOf(const CHR_BASE* chr);
int aiSupportProgramOf(const CHR_BASE* chr);

// The common target choice: the player on a neighbour cell, else the current
// support character when a support stands on a neighbour cell; null when
// neither (or the one found is dead or hidden by status effect 22).
CHR_BASE* aiPickTarget(CHR_BASE* chr);

// The record action of programs 18, 19 and 21, tried by the enemy think step
// before the program's think: 1 when one is under way or was started.
int aiTryRecordAction(CHR_BASE* chr);
