#include "GameLayer/AI/BossOps.h"

#include <algorithm>

namespace {

BossOpsStandIn state;

bool slotInRange(int i)
{
    return i >= 0 && i < static_cast<int>(state.streaks.size());
}

} // namespace

BossOpsStandIn& bossOpsStandIn()
{
    return state;
}

int bossSlotOfCell(const CHR_BASE*, int, int)
{
    return state.slotOfCell;
}

int bossAtkRangeIdx(const CHR_BASE*, const CHR_BASE*)
{
    return state.atkRangeIdx;
}

int bossGetStreak(const CHR_BASE*, int i)
{
    return slotInRange(i) ? state.streaks[static_cast<std::size_t>(i)] : 0;
}

void bossSetStreak(CHR_BASE*, int i, int value)
{
    if (slotInRange(i))
        state.streaks[static_cast<std::size_t>(i)] = value;
}

void bossClearStreaks(CHR_BASE*)
{
    state.streaks.fill(0);
}

bool bossSlotLocked(const CHR_BASE*, int i)
{
    return slotInRange(i) && state.locked[static_cast<std::size_t>(i)];
}

int bossGetBodyHits(const CHR_BASE*)
{
    return state.bodyHits;
}

void bossSetBodyHits(CHR_BASE*, int value)
{
    state.bodyHits = value;
}

void bossEndAction(CHR_BASE* part)
{
    state.endedActions.push_back(part);
}

bool bossListsPart(const CHR_BASE*, const CHR_BASE* part)
{
    return std::find(state.listedParts.begin(), state.listedParts.end(), part) != state.listedParts.end();
}

int bossGuardSign(const CHR_BASE*)
{
    return state.guardSign;
}

void bossMarkArea(CHR_BASE* chr, int on)
{
    if (on == 0)
        state.areaMarksRemoved.push_back(chr);
}

void bossMarkRow(CHR_BASE* chr, int direction, int on)
{
    state.rowMarks.push_back({chr, direction, on});
}

bool bossHoldsTurn(const CHR_BASE*)
{
    return state.holdsTurn;
}

bool bossPartModelAttached(const CHR_BASE*, int)
{
    return state.partModelAttached;
}

int bossPartListCount(int)
{
    return static_cast<int>(state.partList.size());
}

BossPartEntry bossPartListEntry(int, int i)
{
    return i >= 0 && i < static_cast<int>(state.partList.size()) ? state.partList[static_cast<std::size_t>(i)]
                                                                   : BossPartEntry{};
}

CHR_BASE* bossGrowParts(CHR_BASE*)
{
    return nullptr;
}

void bossAddSweepPart(CHR_BASE*, CHR_BASE*) {}

void bossChooseSweep(CHR_BASE*, int) {}

void bossGuardPush(CHR_BASE*) {}

void bossStartGuardEffect(CHR_BASE*) {}

void bossClearGuard(CHR_BASE*) {}

bool chrInThreatArea(CHR_BASE*)
{
    return false;
}

void chrApplyThreatDamage(CHR_BASE*, std::int64_t) {}

void bossCountHit(CHR_BASE*, CHR_BASE*, int) {}

void bossSpawnOnHit(CHR_BASE*) {}

int chrFollowerTurn(CHR_BASE*)
{
    return 0;
}

void bossResetMotion() {}

void bossReleaseHold() {}

void bossClearAttackRecord() {}
