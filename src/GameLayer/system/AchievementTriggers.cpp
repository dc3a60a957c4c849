/*
 * Two layers ask for achievements and meet in VxTrophyUnlock, which talks to the store. The
 * dungeon triggers pass through unlockOnce, where a bit in the progress record stops a request the
 * store has already taken. The card layer calls VxTrophyUnlock directly and tests counters kept as
 * system parameters, so it asks again each time a threshold is still met. A separate task prepares
 * the store client at start-up and moves the game on once the client is ready or the wait runs
 * out.
 */
#include "GameLayer/system/AchievementTriggers.h"

#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/RecordServices.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"

namespace {

// These are parameter numbers handed to paramGetFloat, not the thresholds themselves; the
// thresholds come from the tuning data.
constexpr int kParamHitDamage = 272;
constexpr int kParamOmoiGained = 273;
constexpr int kParamSkillsKind1 = 274;
constexpr int kParamSkillsKind2 = 275;
constexpr int kParamItemShare = 276;
constexpr int kParamStrengthen21 = 277;
constexpr int kParamStrengthen20 = 278;
constexpr int kParamMoney = 279;

constexpr int kMapObjectPlayer = 1;
constexpr int kMapObjectEnemy = 3;

// The pattern of every trigger: ask while the bit is clear; the bit follows
// only when the store took the request.
void unlockOnce(int id)
{
    if (progTestAchievement(id) != 0)
        return;
    if (VxTrophyUnlock(id))
        progSetAchievement(id);
}

void unlockWhen(bool condition, int id)
{
    if (condition)
        unlockOnce(id);
}

// Reaching the threshold exactly is enough. Comparing as double keeps an int argument exact, where
// float would start to round integers above 16777216.
bool atLeastParam(double value, int param) { return value >= double(paramGetFloat(param)); }

// Both ends are included, and the first clear flag ends the search. An empty range, with first
// above last, counts as all set.
bool allFlags(int first, int last)
{
    for (int n = first; n <= last; ++n)
        if (progTestFlag(n) == 0)
            return false;
    return true;
}

// ---- the card layer's counters ---------------------------------------------------------------------
std::int32_t param(int n) { return cardParamServices().systemParam(n); }

// Adds with saturation and returns the stored total, so callers can test the new value without
// reading it back. The sum is formed in 64 bits because a 32-bit overflow would be undefined:
// 2147483647 plus 1 stays 2147483647 instead of turning negative.
std::int32_t addToParam(int n, std::int32_t amount)
{
    std::int64_t sum = std::int64_t(param(n)) + amount;
    std::int32_t value = static_cast<std::int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
    cardParamServices().setSystemParam(n, value);
    return value;
}

// ---- part 2 ---------------------------------------------------------------------------------------------
int g_trophyInitFrames = 0;

// Task callback with three roles: create the store's achievement object, poll it each frame, and
// shift the part on destruction. The shift sits in the destroy phase so that a ready client and an
// expired wait leave by the same route.
std::int32_t trophyInitTask(TaskManager*, std::int32_t phase, Task*)
{
    switch (phase) {
    case kTaskPhaseCreate:
        g_trophyInitFrames = 0;
        // A failure is only reported and gives the same return value as success; the frame limit
        // below then bounds the wait.
        if (storeServices().trophyCreate() < 0)
            diagPrint("achievements: the store client's achievement object could not be made\n");
        return 0;
    case kTaskPhaseDestroy:
        frameworkServices().partShift(kPartSystemCheck);
        return 0;
    default:
        if (storeServices().trophyIsReady() != 0)
            return kTaskResultEnd;
        // The counter is raised before the test, so the current frame is included: the wait ends
        // on the poll that makes the count equal to kWaitLimitFrames.
        if (++g_trophyInitFrames >= kWaitLimitFrames) {
            diagPrint("achievements: the store client is not ready after %d frames; going on\n", g_trophyInitFrames);
            return kTaskResultEnd;
        }
        return kTaskResultContinue;
    }
}

} // namespace

bool VxTrophyUnlock(int n)
{
    if (n < 0 || n >= kAchievementIdCount) {
        diagPrint("achievements: no achievement %d; the request is dropped\n", n);
        return false;
    }
    StoreServices& store = storeServices();
    // Any nonzero answer is a refusal. Leaving here skips the two store calls below, and the false
    // result keeps unlockOnce from setting the progress bit.
    if (store.trophyQueueUnlock(n) != 0)
        return false;
    store.steamSetAchievement(n);
    store.trophyUnlockAllClear();
    return true;
}

// The loop starts at 1 because achievement 0 is the one being earned; testing its own clear bit
// would block it for good. unlockOnce does not run this check, so setting the last of the other
// bits does not by itself set bit 0.
void achCheckAllUnlocked()
{
    for (int id = 1; id < kAchievementIdCount; ++id)
        if (progTestAchievement(id) == 0)
            return;
    unlockOnce(0);
}

void achTrigger01() { unlockWhen(allFlags(367, 375), 1); }

void achTrigger02()
{
    int player = playerServices().playerChrId();
    unlockWhen(progGetClearState() != 1 && (player == 3 || player == 5 || player == 6), 2);
}

// The two tests are independent: flag 305 can earn 4 while the clear state is something other than
// 1. Achievement 3 needs the very clear state that rules out achievement 2.
void achTrigger03_04()
{
    unlockWhen(progGetClearState() == 1, 3);
    unlockWhen(progTestFlag(305) != 0, 4);
}

void achTrigger05() { unlockOnce(5); }
void achTrigger06() { unlockOnce(6); }

// The damage is read from the target's record, so the hit must be recorded before this is called.
// A missing attacker or target is ignored.
void achTrigger07(const CHR_BASE* attacker, const CHR_BASE* target)
{
    if (attacker == nullptr || target == nullptr)
        return;
    BattleFacts& facts = battleFacts();
    unlockWhen(facts.mapObjectKind(attacker) == kMapObjectPlayer &&
                   atLeastParam(double(facts.recordedDamage(target)), kParamHitDamage),
               7);
}

void achTrigger08() { unlockWhen(atLeastParam(double(runGetOmoiGained()), kParamOmoiGained), 8); }

void achOnCharacterDefeated(const CHR_BASE* character)
{
    if (character == nullptr)
        return;
    BattleFacts& facts = battleFacts();
    int kind = facts.enemyKind(character);
    // Enemies are counted before the boss test below, since that test returns early for ordinary
    // ones. Kind 0 is not counted.
    if (facts.mapObjectKind(character) == kMapObjectEnemy && kind != 0)
        progAddEnemyCount(kind);
    int id = facts.chrId(character);
    if (!bossServices().isBoss(id))
        return;
    int index = bossServices().bossIndexOf(id);
    // Boss index 1 to 3 maps onto achievement 9 to 11, so index 2 gives 8 + 2 = 10. Other indices
    // earn nothing here.
    if (index >= 1 && index <= 3)
        unlockOnce(8 + index);
}

void achTrigger12() { unlockWhen(runAllMarkersSet(), 12); }

// Must be sampled before the blow lands, because the HP comparison fails once damage has been
// taken. The answer is meant to be carried to achTrigger13 as fullHpMark.
bool achBossAtFullHp()
{
    if (runGetDungeonKind() != 2)
        return false;
    BattleFacts& facts = battleFacts();
    const CHR_BASE* boss = facts.bossInSlot1();
    if (boss == nullptr)
        return false;
    int index = bossServices().bossIndexOf(facts.chrId(boss));
    return (index == 4 || index == 5) && facts.hp(boss) == facts.maxHp(boss);
}

void achTrigger13(const CHR_BASE* target, bool fullHpMark)
{
    if (!fullHpMark || target == nullptr || runGetDungeonKind() != 2)
        return;
    BattleFacts& facts = battleFacts();
    int id = facts.chrId(target);
    if (!bossServices().isBoss(id))
        return;
    int index = bossServices().bossIndexOf(id);
    // With the full-HP mark already given, recorded damage of at least the maximum HP means one
    // blow was enough: at a maximum of 5000, 5000 qualifies and 4999 does not.
    unlockWhen((index == 4 || index == 5) && facts.recordedDamage(target) >= facts.maxHp(target), 13);
}

void achCheckRunTotals()
{
    unlockWhen(atLeastParam(runCountLearnedKind(1), kParamSkillsKind1), 14);
    unlockWhen(atLeastParam(runCountLearnedKind(2), kParamSkillsKind2), 15);
}

void achTrigger16() { unlockOnce(16); }
void achTrigger17(int percent) { unlockWhen(atLeastParam(percent, kParamItemShare), 17); }
void achTrigger18() { unlockOnce(18); }
void achTrigger19() { unlockWhen(runGetDungeonKind() == 1, 19); }

// Each threshold is tested on its own, so a single value that meets both asks for both
// achievements.
void achTrigger21_20(int value)
{
    unlockWhen(atLeastParam(value, kParamStrengthen21), 21);
    unlockWhen(atLeastParam(value, kParamStrengthen20), 20);
}

void achTrigger22(std::uint64_t amount) { unlockWhen(atLeastParam(double(amount), kParamMoney), 22); }
void achTrigger23() { unlockOnce(23); }
void achTrigger24() { unlockOnce(24); }
void achTrigger25() { unlockWhen(progTestFlag(61) != 0, 25); }
void achTrigger26() { unlockOnce(26); }
void achTrigger27() { unlockOnce(27); }
void achTrigger28() { unlockOnce(28); }
void achTrigger29() { unlockOnce(29); }
void achTrigger30() { unlockOnce(30); }
void achTrigger31() { unlockOnce(31); }
void achTrigger32() { unlockOnce(32); }
void achTrigger33() { unlockOnce(33); }
void achTrigger34() { unlockOnce(34); }
void achTrigger35() { unlockWhen(runGetDungeonKind() == 3 && progTestFlag(0) == 0, 35); }

// ---- the card layer ------------------------------------------------------------------------------------------

void VxTrophyUnlock28() { VxTrophyUnlock(28); }
void VxTrophyUnlock29() { VxTrophyUnlock(29); }

void VxTrophyAddRubp(std::int32_t gain)
{
    if (addToParam(9, gain) > 9999)
        VxTrophyUnlock(45);
}

void VxTrophyCountParam2()
{
    // The total already includes this call, so the third call sees 3 and is the first to ask for
    // 12.
    std::int32_t count = addToParam(2, 1);
    if (count > 2)
        VxTrophyUnlock(12);
    if (count >= 20)
        VxTrophyUnlock(43);
}

// Only reads the counters; VxTrophyCountParam4 and VxTrophyCountParam5 raise them, so call those
// first if the current battle is to count. The tests are separate rather than chained, so lower
// steps are asked for again: 60 battles ask for 20, 21 and 22. This also picks up a step whose
// earlier request was refused.
void VxTrophyCheckParams4And5()
{
    std::int32_t battles = param(4);
    if (battles > 0)
        VxTrophyUnlock(20);
    if (battles > 9)
        VxTrophyUnlock(21);
    if (battles >= 50)
        VxTrophyUnlock(22);
    if (battles >= 100)
        VxTrophyUnlock(23);
    if (battles >= 150)
        VxTrophyUnlock(24);
    if (battles >= 300)
        VxTrophyUnlock(49);
    std::int32_t wins = param(5);
    if (wins > 0)
        VxTrophyUnlock(25);
    if (wins >= 20)
        VxTrophyUnlock(26);
    if (wins >= 50)
        VxTrophyUnlock(27);
    if (wins >= 100)
        VxTrophyUnlock(47);
}

void VxTrophyCountParam5() { addToParam(5, 1); }
void VxTrophyCountParam4() { addToParam(4, 1); }
void VxTrophyUnlock19() { VxTrophyUnlock(19); }
void VxTrophyCountBattleParam10() { addToParam(10, 1); }

// Besides the unlock, this sets parameter 10 back to 0, the value VxTrophyCountParam6 looks for
// before it asks for 16.
void VxTrophyUnlock17()
{
    VxTrophyUnlock(17);
    cardParamServices().setSystemParam(10, 0);
}

void VxTrophyUnlock17And35()
{
    VxTrophyUnlock(17);
    VxTrophyUnlock(35);
    cardParamServices().setSystemParam(10, 0);
}

void VxTrophyUnlock18() { VxTrophyUnlock(18); }

// Achievement 11 is asked for on every call, the others as the count grows: a count of 30 asks for
// 11, 30 and 31.
void VxTrophyCountParam6()
{
    std::int32_t count = addToParam(6, 1);
    VxTrophyUnlock(11);
    if (count > 9)
        VxTrophyUnlock(30);
    if (count >= 30)
        VxTrophyUnlock(31);
    if (count >= 50)
        VxTrophyUnlock(32);
    if (count >= 70)
        VxTrophyUnlock(33);
    if (count >= 100)
        VxTrophyUnlock(34);
    // Holds only while VxTrophyCountBattleParam10 has not raised parameter 10 since it was last
    // set to 0.
    if (param(10) == 0)
        VxTrophyUnlock(16);
}

// True means only that the task was made; the store client may still be getting ready. Without a
// task manager nothing is started.
bool VxTrophyInit()
{
    if (TaskRoots::manager == nullptr)
        return false;
    return TaskRoots::manager->createTask(TaskRoots::work, 0, "VxTrophyInit", 0, -4500, trophyInitTask, nullptr) !=
           nullptr;
}

void achRegisterPart()
{
    // The lambda adapts VxTrophyInit to the entry signature by dropping both arguments.
    partRegisterEntry(kPartTrophyInit, [](std::int32_t, void*) { return VxTrophyInit(); });
}
