// What the battle, the floor population and the enemy procedures use of the
// great boss's AI directly: which area slot of a boss a cell hits, the
// per-slot hit streaks, the body-hit counter, ending part actions, the guard
// sign, the area marks that followers lay on the grid and the threat damage
// they deal, the parts a boss grows after a charged action with their sweep
// variants, the guard push, the counting of enemy attacks on the player, the
// spawn after a kind-19 attack and the lifetime of summoned followers.
// The boss's part list is its data's (chr/Vorlanth.h), its part models the
// map-object groups' (model/ModelPools.h).
#pragma once

#include <cstdint>

#include "GameLayer/AI/BossRules.h"

class CHR_BASE;

// The area slot of the part whose cell is (x, z): the first cell of its
// rangeRow's body column (4), within the cell count of column 0; -1 when none.
int bossSlotOfCell(const CHR_BASE* part, int x, int z);
// The hit streak of slot i (0 for a slot or part that is not valid), its
// setter (a slot whose state is 1 keeps 0) and the clear of every slot.
int bossGetStreak(const CHR_BASE* boss, int i);
void bossSetStreak(CHR_BASE* boss, int i, int value);
void bossClearStreaks(CHR_BASE* boss);
// Whether slot i is locked (state 1: its streak stays 0).
bool bossSlotLocked(const CHR_BASE* boss, int i);
// The body-hit counter of the boss's AI block.
int bossGetBodyHits(const CHR_BASE* boss);
void bossSetBodyHits(CHR_BASE* boss, int value);
// Ends the part's current action by its action kind.
void bossEndAction(CHR_BASE* part);
// Whether the boss still lists the linked part among its parts: a part that
// holds a body part (0..9) while the run's boss record keeps that body part
// whole (value above 0); a part that holds none (a grown or sweep part) is
// always listed.
bool bossListsPart(const CHR_BASE* part);
// |p0| (1 when p0 is 0), negated for action kind 14.
int bossGuardSign(const CHR_BASE* part);
// Lays (on 1) or removes (0) the area marks of a character placed by
// another: spawn kind 1 block marks, spawn kind 2 route marks.
void bossMarkArea(CHR_BASE* chr, int on);
// Lays (on 1) or removes (0) the route marks of the row in the character's
// skillId, turned to the direction.
void bossMarkRow(CHR_BASE* chr, int direction, int on);

// ---- follow-up parts, threat areas, direct damage, counting, followers ----
// Grows a part where a charged kind-13 attack ended; null without a free slot.
CHR_BASE* bossGrowParts(CHR_BASE* part);
// Adds the sweep part after a grown part.
void bossAddSweepPart(CHR_BASE* grown, CHR_BASE* source);
// Chooses the sweep variant of a part (fromGrow 1 right after growing).
void bossChooseSweep(CHR_BASE* part, int fromGrow);
// The guard push on a character's step while a guard holder stands.
void bossGuardPush(CHR_BASE* chr);
// The guard effect of states 20 and 21, and the guard's clear after a kind-14 attack.
void bossStartGuardEffect(CHR_BASE* part);
void bossClearGuard(CHR_BASE* part);
// Whether some cell of the character's row carries its kind's route mark.
bool chrInThreatArea(const CHR_BASE* chr);
// Deals a threat area's direct damage to the character.
void chrApplyThreatDamage(CHR_BASE* chr, std::int64_t damage);
// Counts an enemy's ended attack on the player toward the boss's miss counter.
void bossCountHit(CHR_BASE* attacker, CHR_BASE* player, int playerWasHit);
// Whether the last ended attack was counted.
bool bossAttackCounted();
// The spawn after a kind-19 part's attack.
void bossSpawnOnHit(CHR_BASE* part);
// One turn of a follower placed by another character; 1 when it was removed.
int chrFollowerTurn(CHR_BASE* chr);
// The boss's motion back to motion 0, and the release of its held actions.
void bossResetMotion();
void bossReleaseHold();
// The per-id attack record (first counted attack, accumulated hit flag).
void bossClearAttackRecord();
// Whether the boss body holds its turn (its hold bit).
bool bossHoldsTurn(const CHR_BASE* root);
