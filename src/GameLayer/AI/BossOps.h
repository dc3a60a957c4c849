// What the battle and the floor population need of the great boss's AI:
// which area slot of a boss a cell or an attack hits, the per-slot hit
// streaks with their locks, the body-hit counter of the boss's AI block,
// ending part actions, the action flags, the guard sign of a part and the
// rule set.
//
// Stand-in while the great boss's follow-ups are built: answers and counters
// live in memory (bossOpsStandIn(), which tests set and read), and the
// follow-ups below do nothing yet. The rule set and action flags are real
// (BossRules.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "GameLayer/AI/BossRules.h"

class CHR_BASE;

// The area slot of the part whose cell is (x, z); -1 when none.
int bossSlotOfCell(const CHR_BASE* part, int x, int z);
// The area slot of the boss that the attacker's strike reaches; -1 unless a
// player attacker strikes a great boss.
int bossAtkRangeIdx(const CHR_BASE* attacker, const CHR_BASE* boss);
// The hit streak of slot i (0 outside 0..31), its setter and the clear of all.
int bossGetStreak(const CHR_BASE* boss, int i);
void bossSetStreak(CHR_BASE* boss, int i, int value);
void bossClearStreaks(CHR_BASE* boss);
// Whether slot i is locked (its streak stays 0).
bool bossSlotLocked(const CHR_BASE* boss, int i);
// The body-hit counter of the boss's AI block.
int bossGetBodyHits(const CHR_BASE* boss);
void bossSetBodyHits(CHR_BASE* boss, int value);
// Ends the part's current action.
void bossEndAction(CHR_BASE* part);
// Whether the boss still lists the part among its acting parts.
bool bossListsPart(const CHR_BASE* boss, const CHR_BASE* part);
// The guard sign a part of action kind 14 or 16 starts with.
int bossGuardSign(const CHR_BASE* part);
// Lays (on 1) or removes (0) the area marks of a character.
void bossMarkArea(CHR_BASE* chr, int on);
// Lays (on 1) or removes (0) the marks of the row in the character's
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
bool chrInThreatArea(CHR_BASE* chr);
// Deals a threat area's direct damage to the character.
void chrApplyThreatDamage(CHR_BASE* chr, std::int64_t damage);
// Counts an enemy's ended attack on the player toward the boss's miss counter.
void bossCountHit(CHR_BASE* attacker, CHR_BASE* player, int playerWasHit);
// The spawn after a kind-19 part's attack.
void bossSpawnOnHit(CHR_BASE* part);
// One turn of a follower placed by another character; 1 when it was removed.
int chrFollowerTurn(CHR_BASE* chr);
// The boss's motion back to motion 0, and the release of its held actions.
void bossResetMotion();
void bossReleaseHold();
// The per-id attack record (first counted attack, accumulated hit flag).
void bossClearAttackRecord();
// Whether one of the models of the boss's part is attached.
bool bossPartModelAttached(const CHR_BASE* boss, int part);
// Whether the boss body holds its turn (the hold byte of its work block).
bool bossHoldsTurn(const CHR_BASE* root);

// One entry of a great boss's part list: the parts that spawn after the
// boss body, each with its own action.
struct BossPartEntry {
    bool enabled = false;
    int tripThreshold = -1; // spawns while negative or not above the trip counter
    int partNumber = 0;
    int actKind = 0;
    int rangeRow = 0;
    int params[8] = {};
};
// The part list of a great-boss index.
int bossPartListCount(int bossIndex);
BossPartEntry bossPartListEntry(int bossIndex, int i);

struct BossOpsStandIn {
    int slotOfCell = -1;
    int atkRangeIdx = -1;
    std::array<int, 32> streaks{};
    std::array<bool, 32> locked{};
    int bodyHits = 0;
    std::vector<const CHR_BASE*> endedActions;
    std::vector<const CHR_BASE*> listedParts;
    int actionFlagRecomputes = 0;
    int guardSign = 0;
    std::vector<const CHR_BASE*> rulesLoaded;
    std::vector<const CHR_BASE*> areaMarksRemoved;
    struct RowMarks {
        const CHR_BASE* chr;
        int direction;
        int on;
    };
    std::vector<RowMarks> rowMarks;
    bool holdsTurn = false;
    bool partModelAttached = true;
    std::vector<BossPartEntry> partList; // every boss index reads this list
};
BossOpsStandIn& bossOpsStandIn();
