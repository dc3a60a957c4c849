#include "GameLayer/chr/ChrStandIns.h"

namespace chrseam {

namespace {

StandInState state;

bool inRange(int n, std::size_t size)
{
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

} // namespace

StandInState& standIns()
{
    return state;
}

void resetStandIns()
{
    state = StandInState{};
}

bool progTestFlag(int n)
{
    return inRange(n, state.gameFlags.size()) && state.gameFlags.test(static_cast<std::size_t>(n));
}

void progSetFlag(int n)
{
    if (inRange(n, state.gameFlags.size()))
        state.gameFlags.set(static_cast<std::size_t>(n));
}

void progClearFlag(int n)
{
    if (inRange(n, state.gameFlags.size()))
        state.gameFlags.reset(static_cast<std::size_t>(n));
}

void progAddCharaValue(int chrId, int index, std::int64_t amount)
{
    if (chrId >= 1 && chrId <= 11 && index >= 0 && index <= 5)
        state.charaValues[static_cast<std::size_t>(chrId * 6 + index)] += amount;
}

void progSetBitC26(int bit, bool on)
{
    if (inRange(bit, state.learnedSkills.size()))
        state.learnedSkills.set(static_cast<std::size_t>(bit), on);
}

bool progIsCleared()
{
    return state.cleared;
}

std::uint32_t progGetTripCounter()
{
    return state.tripCounter;
}

int progGetPrevTripResult()
{
    return state.prevTripResult;
}

int runGetDungeonKind()
{
    return state.dungeonKind;
}

int runGetBossIndex()
{
    return state.bossIndex;
}

void runAddDamageTaken(std::uint64_t amount)
{
    state.damageTaken += amount;
}

void runAddOmoi(std::uint64_t amount)
{
    state.omoiGained += amount;
}

std::int32_t runGetGrowthAmount(int j)
{
    return inRange(j, state.growthAmounts.size()) ? state.growthAmounts[static_cast<std::size_t>(j)] : 0;
}

void runClearGrowthAmounts()
{
    state.growthAmounts.fill(0);
}

void runReportConditionCleared(int n)
{
    if (inRange(state.clearedConditionCount, state.clearedConditions.size()))
        state.clearedConditions[static_cast<std::size_t>(state.clearedConditionCount++)] = n;
}

void runSetBossHp(std::uint64_t hp)
{
    state.bossHp = hp;
}

float paramGetFloat(int n)
{
    return inRange(n, state.params.size()) ? state.params[static_cast<std::size_t>(n)] : 0.0f;
}

const char* getTextDataString(int n)
{
    return inRange(n, state.texts.size()) ? state.texts[static_cast<std::size_t>(n)].c_str() : nullptr;
}

void achTrigger08()
{
    ++state.achievementRuns[8];
}

void achTrigger23()
{
    ++state.achievementRuns[23];
}

void achTrigger24()
{
    ++state.achievementRuns[24];
}

bool turnPhaseIsPhase(int n)
{
    return state.turnPhase == n;
}

bool dunLoopIsRunning()
{
    return state.dungeonLoopRunning;
}

CHR_BASE* dunGetCellChr(int, int)
{
    return nullptr; // no grid yet: every cell is empty
}

bool chrEnemyNearbyHasAbility(const CHR_BASE*, int)
{
    return false;
}

int chrSlotTableGetCount(int)
{
    return 32;
}

void chrSlotTableGetEntry(int bossIndex, int row, std::uint8_t out[2])
{
    out[0] = out[1] = 0;
    if (inRange(bossIndex, state.bossSlotRows.size()) && inRange(row, 32)) {
        out[0] = state.bossSlotRows[static_cast<std::size_t>(bossIndex)][static_cast<std::size_t>(row)][0];
        out[1] = state.bossSlotRows[static_cast<std::size_t>(bossIndex)][static_cast<std::size_t>(row)][1];
    }
}

int growthRowGrade(int, std::int64_t)
{
    return 0;
}

} // namespace chrseam
