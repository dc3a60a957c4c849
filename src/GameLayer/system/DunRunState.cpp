/*
 * Holds the single record of the current dungeon trip and its town values, and gives the rest of
 * the game access to it through free functions. Plain setters only narrow a value to its field;
 * the others saturate, clamp, reject duplicates or ignore bad indices. Skill, boss, tuning and
 * progress data are asked for at call time, so results follow their current values. Some calls
 * work in pairs: a jump set by runSetJump waits for runTakeJump, and runLoadGrowthSnapshot fills
 * the values that runGetGrowthBonus reads.
 */
#include "GameLayer/system/DunRunState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"

namespace {

constexpr int kParamTownStockMax = 230;
constexpr int kParamGrowthRate = 208;
constexpr int kParamGrowthRateFlag25 = 209;
constexpr int kParamGrowthRateFlag26 = 210;
constexpr int kAbilityHeartBonus = 144;
constexpr int kAbilityScaledGain = 76;
constexpr int kFirstMarker = 495;

// The braces give an empty record before any code runs, but defaults such as start floor 1 and
// scale 1.0 come only from runReset.
DunRunState g_run{};

// Keeps the low 16 bits, so values wrap instead of saturating: 40000 is stored as -25536. Counters
// that go through here step from 32767 to -32768.
std::int16_t to16(std::int64_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// Adds without wrapping: comparing against the room left under the maximum avoids doing the
// overflowing sum, and a total that would pass the maximum stays there.
std::uint64_t add64(std::uint64_t total, std::uint64_t amount)
{
    return amount > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                      : total + amount;
}

} // namespace

// Hands out the live record, not a copy. Writes through the reference skip the range checks and
// caps that the setters below apply.
DunRunState& runGet() { return g_run; }

void runReset()
{
    DunRunState& r = g_run;
    // Empties the totals, lists, markers and any pending jump in one step, so it must come before
    // the defaults below; a new field that should start at zero needs no line of its own.
    r = DunRunState{};
    r.startFloorId = 1;
    r.entryPoint = 0;
    std::fill(std::begin(r.scale), std::end(r.scale), 1.0f);
    r.loopValue = 0;
    r.counters[0] = 10;
    r.counters[1] = 10;
    r.counters[2] = 20;
    r.counters[3] = 10;
    r.trainCount = 0;
    r.townByte = 9;
    r.daysPerCycle = 7;
    r.battleValue = 1;
    r.reservedA = 1;
    r.reservedB = 1;
    // Cycle and day live in the progress record, which the assignment above does not touch.
    progSetCycle(0);
    progSetDay(0);
    r.head.SetFactor(0.1f);
    r.head.SetHp(1'000'000'000'000ull);
    r.stagePoint = 10;
    r.stage = 0;
    r.stageStep = 0;
    r.bossIndex = 1;
    // Asks for boss 1 to match bossIndex above; the two must change together. resetHead comes
    // after the factor, HP and character id are set, so it receives a filled-in head.
    r.head.SetChrId(bossServices().bossChrId(1));
    bossServices().resetHead(r.head);
    // townStock = min(0, parameter 230), which is 0.
    r.townStock = 0;
}

// ---- the current great boss -------------------------------------------------------------------
int runGetBossChrId() { return g_run.head.GetChrId(); }
void runSetBossChrId(int chrId) { g_run.head.SetChrId(chrId); }
std::uint64_t runGetBossHp() { return g_run.head.GetHp(); }
void runSetBossHp(std::uint64_t hp) { g_run.head.SetHp(hp); }
float runGetBossFactor() { return g_run.head.factor; }
void runSetBossFactor(float factor) { g_run.head.SetFactor(factor); }
int runGetBossIndex() { return g_run.bossIndex; }
void runSetBossIndex(int index) { g_run.bossIndex = index; }

// ---- floor and trip --------------------------------------------------------------------------------
int runGetFloorParamA() { return g_run.floorParamA; }
void runSetFloorParamA(int value) { g_run.floorParamA = value; }
int runGetFloorId() { return g_run.floorId; }
void runSetFloorId(int value) { g_run.floorId = value; }
int runGetFloorParamB() { return g_run.floorParamB; }
void runSetFloorParamB(int value) { g_run.floorParamB = value; }
int runGetStartFloorId() { return g_run.startFloorId; }
void runSetStartFloorId(int value) { g_run.startFloorId = value; }
int runGetEntryPoint() { return g_run.entryPoint; }
void runSetEntryPoint(int value) { g_run.entryPoint = value; }
int runGetCounterA() { return g_run.runCounterA; }
void runSetCounterA(int value) { g_run.runCounterA = value; }
void runIncCounterA()
{
    // Stops at the maximum, because overflowing a signed integer is undefined behaviour.
    if (g_run.runCounterA < std::numeric_limits<std::int32_t>::max())
        ++g_run.runCounterA;
}
int runGetCounterB() { return g_run.runCounterB; }
void runSetCounterB(int value) { g_run.runCounterB = value; }
int runGetFloorValueC() { return g_run.floorValueC; }
void runSetFloorValueC(int value) { g_run.floorValueC = value; }
int runGetSpawnRoom() { return g_run.spawnAllowance; }
void runSetSpawnRoom(int value) { g_run.spawnAllowance = value; }
int runGetNextPartValue() { return g_run.nextPartValue; }
void runSetNextPartValue(int value) { g_run.nextPartValue = value; }
int runGetDungeonKind() { return g_run.dungeonKind; }
void runSetDungeonKind(int value) { g_run.dungeonKind = to16(value); }
int runGetOutcome() { return g_run.outcome; }
void runSetOutcome(int value) { g_run.outcome = to16(value); }
int runGetFlagWord() { return g_run.runFlagWord; }
void runSetFlagWord(int value) { g_run.runFlagWord = value; }
// A bad index reads 0.0, not the default scale of 1.0.
float runGetScale(int i) { return i >= 0 && i < 4 ? g_run.scale[i] : 0.0f; }
void runSetScale(int i, float value)
{
    if (i >= 0 && i < 4)
        g_run.scale[i] = value;
}

// Only records the target. The start floor and entry point keep their values until runTakeJump,
// and a second call before then replaces the first target.
void runSetJump(int floorId, int entryPoint)
{
    g_run.jumpPending = 1;
    g_run.jumpFloorId = floorId;
    g_run.jumpEntryPoint = entryPoint;
}

bool runTakeJump()
{
    if (g_run.jumpPending == 0)
        return false;
    // Clearing the flag makes the jump a one-time event: the next call returns false and leaves
    // the start floor and entry point alone.
    g_run.jumpPending = 0;
    g_run.entryPoint = g_run.jumpEntryPoint;
    g_run.startFloorId = g_run.jumpFloorId;
    return true;
}

int runGetLoopValue() { return g_run.loopValue; }
void runSetLoopValue(int value) { g_run.loopValue = value; }
int runGetCounter(int i) { return i >= 0 && i < 4 ? g_run.counters[i] : 0; }
void runSetCounter(int i, int value)
{
    if (i >= 0 && i < 4)
        g_run.counters[i] = value;
}
int runGetBattleValue() { return g_run.battleValue; }
void runSetBattleValue(int value) { g_run.battleValue = value; }
int runGetTrainCount() { return g_run.trainCount; }
void runSetTrainCount(int value) { g_run.trainCount = value; }
int runGetEnemyCount() { return g_run.enemyCount; }
void runSetEnemyCount(int value) { g_run.enemyCount = value; }
int runGetStageStep() { return g_run.stageStep; }
void runSetStageStep(int value) { g_run.stageStep = static_cast<std::uint8_t>(value); }
int runGetStage() { return g_run.stage; }
void runSetStage(int value) { g_run.stage = static_cast<std::uint8_t>(value); }
int runGetStagePoint() { return g_run.stagePoint; }
void runSetStagePoint(int value) { g_run.stagePoint = value; }
int runGetTownByte() { return g_run.townByte; }
void runSetTownByte(int value) { g_run.townByte = static_cast<std::uint8_t>(value); }
int runGetDaysPerCycle() { return g_run.daysPerCycle; }
void runSetDaysPerCycle(int value) { g_run.daysPerCycle = static_cast<std::uint8_t>(value); }
int runGetExitKind() { return g_run.exitKind; }
void runSetExitKind(int value) { g_run.exitKind = static_cast<std::int16_t>(value >= 0 && value <= 3 ? value : 0); }
int runGetItemScreenValue() { return g_run.itemScreenValue; }
void runSetItemScreenValue(int value) { g_run.itemScreenValue = to16(value); }
int runGetFloorTally() { return g_run.floorTally; }
void runSetFloorTally(int value) { g_run.floorTally = to16(value); }
void runIncFloorTally() { g_run.floorTally = to16(g_run.floorTally + 1); }
int runGetTownActionCount() { return g_run.townActionCount; }
void runSetTownActionCount(int value) { g_run.townActionCount = to16(value); }
void runIncTownActionCount() { g_run.townActionCount = to16(g_run.townActionCount + 1); }
int runGetWaitCounter() { return g_run.waitCount; }
void runSetWaitCounter(int value) { g_run.waitCount = value; }
int runGetBombFlag() { return g_run.bombFlag; }
void runSetBombFlag(int value) { g_run.bombFlag = static_cast<std::uint8_t>(value); }
int runGetTownEntryFlag() { return g_run.townEntryFlag; }
void runSetTownEntryFlag(int value) { g_run.townEntryFlag = static_cast<std::uint8_t>(value); }
int runGetTownValueA() { return g_run.townValueA; }
void runSetTownValueA(int value) { g_run.townValueA = value; }
int runGetTownValueB() { return g_run.townValueB; }
void runSetTownValueB(int value) { g_run.townValueB = value; }

// ---- run totals ---------------------------------------------------------------------------------------
int runGetActionCount() { return g_run.actionCount; }
// The sum is made in 64 bits so that a large n cannot overflow int before the result is cut to 16
// bits.
void runAddActionCount(int n) { g_run.actionCount = to16(g_run.actionCount + std::int64_t(n)); }
void runClearActionCount() { g_run.actionCount = 0; }
std::uint64_t runGetMoneyPicked() { return g_run.moneyPicked; }
void runAddMoneyPicked(std::uint64_t amount) { g_run.moneyPicked = add64(g_run.moneyPicked, amount); }
void runClearMoneyPicked() { g_run.moneyPicked = 0; }
std::uint64_t runGetDamageTaken() { return g_run.damageTaken; }
void runAddDamageTaken(std::uint64_t amount) { g_run.damageTaken = add64(g_run.damageTaken, amount); }
void runClearDamageTaken() { g_run.damageTaken = 0; }

// The size of g does not matter, only whether it is zero: with 20 percent and a heart value of 50,
// any other g gives 10. The division drops the fraction.
std::int16_t runCalcAbilityBonus(int g)
{
    int percent = 0;
    if (g == 0 || !playerServices().playerSkillPercent(kAbilityHeartBonus, &percent))
        return 0;
    return to16(std::int64_t(percent) * playerServices().playerHeart() / 100);
}

float calcAbilityScaled(int g)
{
    int percent = 0;
    if (!playerServices().playerSkillPercent(kAbilityScaledGain, &percent))
        percent = 0;
    // Rounds towards positive infinity: at 10 percent a gain of 15 becomes 16.5 and then 17, while
    // -15 becomes -16.
    return static_cast<float>(std::ceil(double(100 + percent) * g / 100.0));
}

void runAddStatGains(std::uint64_t a, std::uint32_t b)
{
    // Each part is read as signed, so 0xFFFF is a gain of -1. With a = 0x00020001 the first two
    // gains are 1 and 2 and the next two are 0.
    const int gains[6] = {
        static_cast<std::int16_t>(a & 0xFFFF),         static_cast<std::int16_t>(a >> 16 & 0xFFFF),
        static_cast<std::int16_t>(a >> 32 & 0xFFFF),   static_cast<std::int16_t>(a >> 48 & 0xFFFF),
        static_cast<std::int16_t>(b & 0xFFFF),         static_cast<std::int16_t>(b >> 16 & 0xFFFF),
    };
    for (int i = 0; i < 6; ++i) {
        // The scaled value already contains the gain itself, so the flat bonus is added to it
        // once: a gain of 15 with the bonus 10 and the scaled value 17 adds 27. A gain of 0 adds
        // nothing.
        double total = double(runCalcAbilityBonus(gains[i])) + double(calcAbilityScaled(gains[i]));
        // The limits come before the cast because converting a double that does not fit the
        // integer type is undefined. The stored sum can still wrap in to16.
        std::int64_t add = std::isfinite(total) ? static_cast<std::int64_t>(std::clamp(total, -1e9, 1e9)) : 0;
        g_run.statGains[i] = to16(g_run.statGains[i] + add);
    }
}

void runClearStatGains() { std::fill(std::begin(g_run.statGains), std::end(g_run.statGains), std::int16_t{0}); }

// The caller's buffer must have room for six values; a null pointer is ignored.
void runCopyStatGains(std::int16_t* out)
{
    if (out != nullptr)
        std::copy(std::begin(g_run.statGains), std::end(g_run.statGains), out);
}

std::uint64_t runGetOmoiAtStart() { return g_run.omoiAtStart; }
void runSetOmoiAtStart(std::uint64_t value) { g_run.omoiAtStart = value; }

void runAddOmoiGained(std::int64_t amount)
{
    if (amount <= 0)
        return;
    // add64 saturates first, so the cap is applied to a sum that has not wrapped. The cast keeps
    // the value because amounts of zero or less have already returned.
    g_run.omoiGained = std::min(add64(g_run.omoiGained, static_cast<std::uint64_t>(amount)), kOmoiGainedMax);
}

std::uint64_t runGetOmoiGained() { return g_run.omoiGained; }

// ---- town values ----------------------------------------------------------------------------------------
int runGetTownStock() { return g_run.townStock; }

// The limit is a float and may have a fraction: with a limit of 9.5, a value of 10 stores 9. The
// limit is brought into the 16-bit range before it is converted.
void runSetTownStock(int value)
{
    float bound = paramGetFloat(kParamTownStockMax);
    if (double(value) > double(bound))
        g_run.townStock = to16(static_cast<std::int64_t>(std::clamp(double(bound), -32768.0, 32767.0)));
    else
        g_run.townStock = to16(value < 0 ? 0 : value);
}

// Tests the upper limit only and stores nothing. Ask here first when a partial gain matters, since
// runSetTownStock cuts the excess without reporting it.
bool runCanAddTownStock(int n) { return double(g_run.townStock) + n <= double(paramGetFloat(kParamTownStockMax)); }

int runGetItemUseCount() { return g_run.itemUseCount; }
void runSetItemUseCount(int value) { g_run.itemUseCount = static_cast<std::uint8_t>(value); }
void runIncItemUseCount()
{
    // Stops at 255, where a plain increment of the byte would go back to 0.
    if (g_run.itemUseCount < 255)
        ++g_run.itemUseCount;
}

bool runAddCuredCondition(int condition)
{
    if (g_run.curedCount >= kCuredConditionCapacity)
        return false;
    // The list keeps the order of arrival and does not look for duplicates, so one condition can
    // take several of the seven places. Only the low byte of the number is kept.
    g_run.curedConditions[g_run.curedCount++] = static_cast<std::uint8_t>(condition);
    return true;
}

int runGetCuredCondition(int i) { return i >= 0 && i < kCuredConditionCapacity ? g_run.curedConditions[i] : 0; }
int runGetCuredCount() { return g_run.curedCount; }

void runClearCuredConditions()
{
    // The slots are zeroed along with the count because runGetCuredCondition checks its index
    // against the capacity, not the count, and would otherwise return old entries.
    std::fill(std::begin(g_run.curedConditions), std::end(g_run.curedConditions), std::uint8_t{0});
    g_run.curedCount = 0;
}

// ---- learned skills ------------------------------------------------------------------------------------
bool runAddUniqueEntry(std::uint16_t skillId)
{
    DunRunState& r = g_run;
    // An empty list has no group to compare with, so the first id is stored without asking the
    // player services.
    if (r.learnedSkillCount <= 0) {
        r.learnedSkills[0] = skillId;
        r.learnedSkillCount = 1;
        return true;
    }
    int group = playerServices().skillGroup(skillId);
    int count = std::min(r.learnedSkillCount, kLearnedSkillCapacity);
    // Compares groups, not ids, so another skill of a stored group is refused and the one learned
    // first stays.
    for (int i = 0; i < count; ++i)
        if (playerServices().skillGroup(r.learnedSkills[i]) == group)
            return false;
    if (count >= kLearnedSkillCapacity)
        return false;
    r.learnedSkills[count] = skillId;
    r.learnedSkillCount = count + 1;
    return true;
}

// Checks the index against the capacity, not the count, so callers should loop up to
// runGetLearnedSkillCount to see only current entries.
int runGetLearnedSkill(int i) { return i >= 0 && i < kLearnedSkillCapacity ? g_run.learnedSkills[i] : 0; }
int runGetLearnedSkillCount() { return g_run.learnedSkillCount; }

// Changes the count alone. Ids past the new count stay in the array until runAddUniqueEntry writes
// over them, so 0 empties the list without erasing it.
void runSetLearnedSkillCount(int n)
{
    if (n >= 0 && n < kLearnedSkillCapacity)
        g_run.learnedSkillCount = n;
}

int runCountLearnedKind(int k)
{
    // The clamp keeps the loop inside the array whatever count the record holds.
    int count = std::clamp(g_run.learnedSkillCount, 0, kLearnedSkillCapacity);
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (playerServices().skillKind(g_run.learnedSkills[i]) == k)
            ++found;
    return found;
}

// ---- markers ----------------------------------------------------------------------------------------------
void runSetMarker(int value)
{
    // The value itself is stored, not a flag: 497 goes into marker 2 as 497. Setting a marker
    // again changes nothing, and the order of setting is free.
    if (value >= kFirstMarker && value < kFirstMarker + 5)
        g_run.markers[value - kFirstMarker] = static_cast<std::int16_t>(value);
}

int runGetMarker(int i) { return i >= 0 && i < 5 ? g_run.markers[i] : 0; }

bool runAllMarkersSet()
{
    // An unset marker holds 0 after runReset and so never equals its expected number.
    for (int i = 0; i < 5; ++i)
        if (g_run.markers[i] != kFirstMarker + i)
            return false;
    return true;
}

// ---- growth snapshot ----------------------------------------------------------------------------------------
void runLoadGrowthSnapshot(int chrId)
{
    // Any other id leaves the previous snapshot in place, so clear it first if old values must not
    // carry over.
    if (chrId < 1 || chrId > 10)
        return;
    // The values are copied, so later growth in the progress record does not change the bonus
    // until the next load.
    for (int j = 0; j < 6; ++j)
        g_run.growthSnapshot[j] = progGetCharaValue(chrId, j);
}

std::uint32_t runGetGrowthBonus(int i)
{
    if (i < 0 || i > 5 || g_run.growthSnapshot[i] == 0)
        return 0;
    float rate = paramGetFloat(kParamGrowthRate);
    // Flag 26 counts only when flag 25 is set as well; on its own it leaves the base rate in use.
    if (progTestFlag(25) != 0)
        rate = paramGetFloat(progTestFlag(26) != 0 ? kParamGrowthRateFlag26 : kParamGrowthRateFlag25);
    // A snapshot value of 250 at a rate of 10 gives 25; a fraction is dropped on return.
    double bonus = double(g_run.growthSnapshot[i]) * rate / 100.0;
    // Written as a negated test so that a NaN, which fails every comparison, also returns 0 along
    // with negative results.
    if (!(bonus > 0.0))
        return 0;
    // Results too large for 32 bits return the maximum, since casting them would be undefined.
    return bonus >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bonus);
}

void runClearGrowthSnapshot() { std::fill(std::begin(g_run.growthSnapshot), std::end(g_run.growthSnapshot), 0); }

int runGetGrowthSnapshot(int i) { return i >= 0 && i < 6 ? g_run.growthSnapshot[i] : 0; }

int runGetMoveTable()
{
    static const int kMoves[5] = {22, 18, 14, 10, 6};
    int option = progGetOption(8);
    // Option value 2 gives 14; a value outside 0..4 falls back to the first entry, 22.
    return kMoves[option >= 0 && option < 5 ? option : 0];
}
