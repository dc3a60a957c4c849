// Achievement triggers: conditions, order, the all-unlocked rule, refused
// requests, the card layer's counters and part 2.
#include "GameLayer/system/AchievementTriggers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/GameFramework.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "support/RecordRecorder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemTestSupport.h"
#include "support/ReportCapture.h"

namespace {

// Characters in battle are only ever compared by address.
const CHR_BASE* fighter(int n) { return reinterpret_cast<const CHR_BASE*>(static_cast<std::uintptr_t>(0x1000 + 16 * n)); }


} // namespace

// Each case gets its own Records, runs arrange and then trigger, and has its queue compared with
// the expected ids. Most conditions appear as a pair, one case that meets them and one that just
// misses, so a wrong comparison in a trigger shows up as a named case.
TEST(AchievementTriggers, EachTriggerUnlocksOnlyWhenItsConditionHolds)
{
    // These are the thresholds the cases stand on either side of: hits of 1000 and 999, omoi of
    // 500 and 499, shares of 80 and 79, money of 1'000'000 and 999'999. When a value here changes,
    // the matching pair of cases has to move with it.
    const std::map<int, float> params = {{272, 1000.0f}, {273, 500.0f}, {274, 2.0f}, {275, 1.0f},
                                         {276, 80.0f},   {277, 15.0f},  {278, 10.0f}, {279, 1'000'000.0f}};
    struct Case {
        const char* what;
        std::function<void()> arrange; // sets the condition up (may leave it false)
        std::function<void()> trigger;
        // Expected ids in the order they are requested; an empty list means the trigger must ask
        // for nothing.
        std::vector<int> unlocked;
    };
    // Made-up addresses, 0x1010 and 0x1020, which serve as keys into the recorder's fighters. They
    // must not be dereferenced, since no object lives there.
    const CHR_BASE* player = fighter(1);
    const CHR_BASE* enemy = fighter(2);
    // The first case stops at flag 374, so 375 alone is missing; the second sets it too and
    // unlocks 1.
    const Case cases[] = {
        {"01 without every flag", [] { for (int n = 367; n < 375; ++n) progSetFlag(n); }, achTrigger01, {}},
        {"01 with flags 367..375", [] { for (int n = 367; n <= 375; ++n) progSetFlag(n); }, achTrigger01, {1}},
        {"02 player 5, not cleared", [] { recordRecorder().chrIdOfPlayer = 5; }, achTrigger02, {2}},
        {"02 player 4", [] { recordRecorder().chrIdOfPlayer = 4; }, achTrigger02, {}},
        {"02 after the clear", [] { recordRecorder().chrIdOfPlayer = 3; progSetClearState(1); }, achTrigger02, {}},
        {"03 and 04: 3 before 4", [] { progSetClearState(1); progSetFlag(305); }, achTrigger03_04, {3, 4}},
        {"04 alone", [] { progSetFlag(305); }, achTrigger03_04, {4}},
        {"07 the player's big hit",
         [=] {
             // The first value is 1 for the player and 3 for the enemy. The third value of the one
             // who is hit decides: 1000 unlocks here, 999 in the small-hit case does not.
             recordRecorder().fighters[player] = {1, 1, 0, 0, 0, 0};
             recordRecorder().fighters[enemy] = {3, 40, 1000, 0, 0, 0};
         },
         [=] { achTrigger07(player, enemy); }, {7}},
        {"07 an enemy's hit",
         [=] {
             // Both sides carry 5000, well above the limit of 1000, so only the swapped roles can
             // be what keeps 7 locked.
             recordRecorder().fighters[enemy] = {3, 40, 5000, 0, 0, 0};
             recordRecorder().fighters[player] = {1, 1, 5000, 0, 0, 0};
         },
         [=] { achTrigger07(enemy, player); }, {}},
        {"07 a small hit", [=] { recordRecorder().fighters[player] = {1, 1, 0, 0, 0, 0}; recordRecorder().fighters[enemy] = {3, 40, 999, 0, 0, 0}; },
         [=] { achTrigger07(player, enemy); }, {}},
        {"08 omoi gained", [] { runAddOmoiGained(500); }, achTrigger08, {8}},
        {"08 not enough omoi", [] { runAddOmoiGained(499); }, achTrigger08, {}},
        {"10 great boss 2 felled",
         [=] {
             // The enemy's second value, 302, is looked up among the boss ids and matches index 2,
             // which leads to achievement 10.
             recordRecorder().bossIds = {{1, 301}, {2, 302}, {4, 304}};
             recordRecorder().fighters[enemy] = {3, 302, 0, 0, 0, 0};
         },
         [=] { achOnCharacterDefeated(enemy); }, {10}},
        {"great boss 4 unlocks none of 9..11",
         [=] {
             // 304 is listed as a boss id, at index 4, so this case shows that the index rules it
             // out and not a failed lookup.
             recordRecorder().bossIds = {{1, 301}, {4, 304}};
             recordRecorder().fighters[enemy] = {3, 304, 0, 0, 0, 0};
         },
         [=] { achOnCharacterDefeated(enemy); }, {}},
        {"12 all markers", [] { for (int v = 495; v <= 499; ++v) runSetMarker(v); }, achTrigger12, {12}},
        {"14 and 15 learned kinds",
         [] {
             // Entries 1 and 2 share the first value 1, while entry 3 has 2. All three together
             // give 14 and 15; the next case learns entry 3 alone and gets only 15.
             recordRecorder().skills = {{1, {1, 1}}, {2, {1, 2}}, {3, {2, 3}}};
             runAddUniqueEntry(1);
             runAddUniqueEntry(2);
             runAddUniqueEntry(3);
         },
         achCheckRunTotals, {14, 15}},
        {"15 only", [] { recordRecorder().skills = {{3, {2, 3}}}; runAddUniqueEntry(3); }, achCheckRunTotals, {15}},
        {"17 at the share", [] {}, [] { achTrigger17(80); }, {17}},
        {"17 below it", [] {}, [] { achTrigger17(79); }, {}},
        {"19 a kind-1 trip", [] { runSetDungeonKind(1); }, achTrigger19, {19}},
        {"19 a kind-2 trip", [] { runSetDungeonKind(2); }, achTrigger19, {}},
        {"21 before 20", [] {}, [] { achTrigger21_20(20); }, {21, 20}},
        {"20 only", [] {}, [] { achTrigger21_20(12); }, {20}},
        {"22 money", [] {}, [] { achTrigger22(1'000'000); }, {22}},
        {"22 too little", [] {}, [] { achTrigger22(999'999); }, {}},
        {"25 flag 61", [] { progSetFlag(61); }, achTrigger25, {25}},
        {"25 without it", [] {}, achTrigger25, {}},
        {"35 town activity", [] { runSetDungeonKind(3); }, achTrigger35, {35}},
        {"35 with flag 0", [] { runSetDungeonKind(3); progSetFlag(0); }, achTrigger35, {}},
        {"32 unconditional", [] {}, achTrigger32, {32}},
    };
    // The cases rely on starting from fresh state: "04 alone" expects no 3, although the case
    // before it set the clear state that 3 needs.
    for (const Case& c : cases) {
        systemtest::Records records(params);
        c.arrange();
        c.trigger();
        // Comparing whole vectors checks the order as well as the ids, which matters for pairs
        // such as 21 before 20.
        EXPECT_EQ(records.store.queued, c.unlocked) << c.what;
        EXPECT_EQ(records.store.setByName, c.unlocked) << c.what << ": set by name after queuing";
        for (int id : c.unlocked)
            EXPECT_EQ(progTestAchievement(id), 1) << c.what << " bit " << id;
        // A second call sends nothing: the bits are set.
        records.store.queued.clear();
        // The arranged condition still holds here, so for the unlocking cases only the bit set by
        // the first call can stop a second request.
        c.trigger();
        EXPECT_TRUE(records.store.queued.empty()) << c.what;
    }
}

// The last value of a fighter record is the dictionary entry whose count goes up, here 17. Two
// defeats of the same address count twice, so the count follows calls and not distinct enemies.
TEST(AchievementTriggers, DefeatedEnemiesAreRecordedInTheDictionary)
{
    systemtest::Records records;
    const CHR_BASE* enemy = fighter(3);
    recordRecorder().fighters[enemy] = {3, 90, 0, 0, 0, 17};
    achOnCharacterDefeated(enemy);
    achOnCharacterDefeated(enemy);
    EXPECT_EQ(progGetEnemyCount(17), 2);
    // Reuses the address with first value 1 and a new entry, 18, so a wrongly counted defeat would
    // show there and not be hidden in the count of 17.
    recordRecorder().fighters[enemy] = {1, 90, 0, 0, 0, 18}; // not an enemy
    achOnCharacterDefeated(enemy);
    EXPECT_EQ(progGetEnemyCount(18), 0);
    // Has no expectation of its own: the call with null just has to return.
    achOnCharacterDefeated(nullptr);
}

// The check has two halves: achBossAtFullHp is asked before the blow, and its answer is handed to
// achTrigger13 once the damage is known. The failing cases each break one condition: 899 of 900 HP
// fails the first half although 900 damage would fell the boss, and 899 damage against 900 HP
// fails the second.
TEST(AchievementTriggers, OneBlowOnAGreatBossAtFullHp)
{
    const CHR_BASE* boss = fighter(5);
    struct Case {
        const char* what;
        int dungeonKind;
        int bossIndex;
        std::uint64_t hp;
        std::uint64_t damage;
        bool unlocks;
    };
    const Case cases[] = {
        {"index 4, full HP, one blow", 2, 4, 900, 900, true},
        {"index 5, overkill", 2, 5, 900, 5000, true},
        {"wounded before the hit", 2, 4, 899, 900, false},
        {"not enough damage", 2, 4, 900, 899, false},
        {"a kind-1 trip", 1, 4, 900, 900, false},
        {"great boss 3", 2, 3, 900, 900, false},
    };
    for (const Case& c : cases) {
        systemtest::Records records;
        RecordRecorder& s = recordRecorder();
        // The id 700 is also the fighter's second value below, which is what makes this fighter
        // the great boss with the case's index.
        s.bossIds = {{c.bossIndex, 700}};
        s.slot1Boss = boss;
        s.fighters[boss] = {3, 700, 0, c.hp, 900, 0};
        runSetDungeonKind(c.dungeonKind);
        // Must be read before the damage is written, because the mark describes the boss as it
        // stood before the hit.
        bool mark = achBossAtFullHp();
        s.fighters[boss].damage = c.damage;
        achTrigger13(boss, mark);
        EXPECT_EQ(progTestAchievement(13), c.unlocks ? 1 : 0) << c.what;
    }
    systemtest::Records records;
    EXPECT_FALSE(achBossAtFullHp()) << "no boss in slot 1";
    // Passes a mark of true on purpose, so that only the missing character can prevent the unlock.
    achTrigger13(nullptr, true);
    EXPECT_TRUE(records.store.queued.empty());
}

TEST(AchievementTriggers, TheLastMissingBitUnlocksZeroInTheSameCall)
{
    systemtest::Records records;
    // Sets 34 bits directly, leaving 16 and 0 clear. No trigger runs, so the queue stays empty and
    // the later requests can only come from achTrigger16.
    for (int id = 1; id <= 35; ++id)
        if (id != 16)
            progSetAchievement(id);
    EXPECT_TRUE(records.store.queued.empty());
    EXPECT_EQ(progTestAchievement(0), 0);
    achTrigger16();
    EXPECT_EQ(records.store.queued, (std::vector<int>{16, 0}));
    EXPECT_EQ(progTestAchievement(0), 1);
    achCheckAllUnlocked();
    EXPECT_EQ(records.store.queued.size(), 2u) << "0 is asked for once";
}

// The bit may be set only after the store accepts the request. Since a set bit suppresses further
// requests, setting it on a refusal would lose the achievement for good.
TEST(AchievementTriggers, ARefusedRequestLeavesTheBitClearForTheNextTry)
{
    systemtest::Records records;
    records.store.refuseAll = true;
    achTrigger27();
    EXPECT_EQ(records.store.refused, std::vector<int>{27});
    EXPECT_TRUE(records.store.setByName.empty()) << "nothing further after a refusal";
    EXPECT_EQ(progTestAchievement(27), 0);
    records.store.refuseAll = false;
    achTrigger27();
    EXPECT_EQ(records.store.queued, std::vector<int>{27});
    EXPECT_EQ(progTestAchievement(27), 1);

    // With the store client itself and no unlock queue made, it refuses too.
    installStoreServices(nullptr);
    achTrigger28();
    EXPECT_EQ(progTestAchievement(28), 0);
    installStoreServices(&records.store);
}

// 35 is the last id accepted, so 36 and -1 test the first id beyond each end or just outside it.
TEST(AchievementTriggers, IdsPastTheStoresTableAreDroppedAndReported)
{
    systemtest::Records records;
    testsupport::ReportCapture reports;
    EXPECT_FALSE(VxTrophyUnlock(36));
    EXPECT_FALSE(VxTrophyUnlock(-1));
    EXPECT_TRUE(VxTrophyUnlock(35));
    // Capturing ends before the text is read below.
    reports.stop();
    EXPECT_EQ(records.store.queued, std::vector<int>{35});
    EXPECT_NE(reports.text().find("36"), std::string::npos) << reports.text();
}

// Here the card layer's numbered parameters are the state: each case loads some, runs one
// operation, then compares the requests and the parameters listed in after. Parameters not listed
// there are not checked.
TEST(AchievementTriggers, CardLayerCountersUnlockAtTheirThresholds)
{
    struct Case {
        const char* what;
        std::map<int, std::int32_t> before;
        std::function<void()> operation;
        std::vector<int> unlocked;
        std::map<int, std::int32_t> after;
    };
    // Adding 10 to 9990 gives 10000, which passes 9999 and asks for 45, an id beyond the table, so
    // nothing is queued; adding 9 stops exactly at 9999. For parameter 6, the step from 9 to 10
    // brings 11, 30 and also 16 while parameter 10 is zero; with parameter 10 set, 16 is left out.
    const Case cases[] = {
        {"rubp over 9999 (45 is no achievement)", {{9, 9990}}, [] { VxTrophyAddRubp(10); }, {}, {{9, 10000}}},
        {"rubp at 9999", {{9, 9990}}, [] { VxTrophyAddRubp(9); }, {}, {{9, 9999}}},
        {"ring count 3", {{2, 2}}, VxTrophyCountParam2, {12}, {{2, 3}}},
        {"ring count 2", {{2, 1}}, VxTrophyCountParam2, {}, {{2, 2}}},
        {"battles 10 and wins 20", {{4, 10}, {5, 20}}, VxTrophyCheckParams4And5, {20, 21, 25, 26}, {{4, 10}}},
        {"battles 150", {{4, 150}}, VxTrophyCheckParams4And5, {20, 21, 22, 23, 24}, {}},
        {"nothing yet", {}, VxTrophyCheckParams4And5, {}, {}},
        {"count 4", {{4, 7}}, VxTrophyCountParam4, {}, {{4, 8}}},
        {"count 5", {{5, 7}}, VxTrophyCountParam5, {}, {{5, 8}}},
        {"count 10", {{10, 1}}, VxTrophyCountBattleParam10, {}, {{10, 2}}},
        {"17 resets 10", {{10, 5}}, VxTrophyUnlock17, {17}, {{10, 0}}},
        {"17 and 35", {{10, 5}}, VxTrophyUnlock17And35, {17, 35}, {{10, 0}}},
        {"param 6 at 10, 10 clear", {{6, 9}}, VxTrophyCountParam6, {11, 30, 16}, {{6, 10}}},
        {"param 6 at 70, 10 set", {{6, 69}, {10, 1}}, VxTrophyCountParam6, {11, 30, 31, 32, 33}, {{6, 70}}},
        {"single unlocks", {}, [] { VxTrophyUnlock18(); VxTrophyUnlock19(); VxTrophyUnlock28(); VxTrophyUnlock29(); },
         {18, 19, 28, 29}, {}},
    };
    for (const Case& c : cases) {
        systemtest::Records records;
        for (auto [n, value] : c.before)
            recordRecorder().cardParams[n] = value;
        c.operation();
        EXPECT_EQ(records.store.queued, c.unlocked) << c.what;
        for (auto [n, value] : c.after)
            EXPECT_EQ(recordRecorder().cardParams[n], value) << c.what << " parameter " << n;
        // Goes through the whole id range, since these unlocks must not touch the progress bits
        // that the achTrigger functions rely on.
        for (int id = 0; id < kAchievementIdCount; ++id)
            EXPECT_EQ(progTestAchievement(id), 0) << c.what << ": the card layer keeps no bits";
    }
}

namespace {

// The static makes the first call decide for the whole process: an existing manager is reused,
// otherwise init runs once and must return 0. A failure is remembered and not retried.
bool ensureTaskRoots()
{
    static const bool made = TaskRoots::manager != nullptr || TaskRoots::init() == 0;
    return made;
}

void runTaskFrame() { TaskRoots::manager->execute(nullptr, kTaskPhaseExecute); }

} // namespace

TEST(AchievementTriggers, PartTwoWaitsForTheStoreAtMostItsFrameLimit)
{
    ASSERT_TRUE(ensureTaskRoots());
    for (bool storeReady : {true, false}) {
        systemtest::Records records;
        // Set before VxTrophyInit so that the task finds the store not ready and has to wait.
        records.store.ready = 0;
        ASSERT_TRUE(VxTrophyInit());
        EXPECT_EQ(records.store.creates, 1);
        int frames = 0;
        // The second condition bounds the loop at twice the limit, so a task that never shifts
        // fails the expectations below and does not hang the test.
        while (recordRecorder().partShifts.empty() && frames < 2 * kWaitLimitFrames) {
            // The store turns ready after five frames have run, just before the sixth, hence the
            // expected count of 6.
            if (storeReady && frames == 5)
                records.store.ready = 1;
            runTaskFrame();
            ++frames;
        }
        EXPECT_EQ(recordRecorder().partShifts, std::vector<int>{4});
        if (storeReady)
            EXPECT_EQ(frames, 6) << "ends on the first frame the store is ready";
        else
            EXPECT_EQ(frames, kWaitLimitFrames + 1) << "a new task first runs in the walk after its creation";
    }
}

TEST(AchievementTriggers, PartTwoIsEnteredThroughThePartShiftAndShiftsOnToPartFour)
{
    ASSERT_TRUE(ensureTaskRoots());
    dbCoreRelease();
    ASSERT_TRUE(dbCreateCore()); // the part stack lives in the database's save area
    dbCoreSetup();
    systemtest::Records records;
    // Has to follow the creation of records, which puts recording services in place; otherwise the
    // shift would only be noted in partShifts and the current part would not change.
    installFrameworkServices(&gameFrameworkServices()); // the real part shift
    records.store.ready = 0;
    // Empties the registry first, so that the trophy part is registered on a clean start.
    partResetRegistry();
    achRegisterPart();

    ASSERT_TRUE(partShift(kPartTrophyInit, 0, nullptr));
    EXPECT_EQ(partGetCurrent(), kPartTrophyInit);
    EXPECT_EQ(records.store.creates, 1) << "the entry started the task";
    int frames = 0;
    while (partGetCurrent() == kPartTrophyInit && frames < 2 * kWaitLimitFrames) {
        // Ready is set after three frames, so the fourth run of the task makes the shift.
        if (frames == 3)
            records.store.ready = 1;
        runTaskFrame();
        ++frames;
    }
    EXPECT_EQ(partGetCurrent(), kPartSystemCheck);
    EXPECT_EQ(frames, 4);
    // An empty list confirms that the shift went through the real framework and not through the
    // recorder.
    EXPECT_TRUE(recordRecorder().partShifts.empty());

    // Undoes the registration and the database made above, so later tests do not inherit them.
    partResetRegistry();
    dbCoreRelease();
}
