// What the AI programs and the great boss's actions use of the enemy
// procedures: the candidate pick and attack-cell collection of the think
// step, the ray search of the attack procedure, and the facing, motion and
// part helpers of the action state machine.
//
// These links have names of their own so that they never clash with the
// enemy procedures' functions; until those are in the program the bodies in
// AiEnemyLinks.cpp are stand-ins, and then each forwards to its procedure.
#pragma once

struct ChrTargetList;
class CHR_BASE;

// Picks one of the candidates as the character's target and faces it.
bool aiLinkPickTarget(CHR_BASE* chr, const ChrTargetList& candidates);
// The candidates on a great-boss part's attack cells (row triggerCount laid
// from the part's cell) in a direction; the number found.
int aiLinkCollectBossCells(CHR_BASE* part, int direction, ChrTargetList* out);
// The adjacent attack of the think step in the branch of an ordinary enemy.
// True when it picked a target.
bool aiLinkTryAdjacentAttack(CHR_BASE* chr);
// The first player or support character along the eight rays within range;
// its direction goes to *direction.
CHR_BASE* aiLinkRayTarget(CHR_BASE* chr, int range, int* direction);
// The direction of the character's facing turned by 180 degrees.
int aiLinkOppositeFacing(const CHR_BASE* chr);
// The frame count of the character's current motion.
int aiLinkMotionLength(const CHR_BASE* chr);
// Resets the running actions of the boss's parts, and lets go of held parts.
void aiLinkResetBossActions(CHR_BASE* boss);
void aiLinkDetachHeldParts(CHR_BASE* boss);
