// The dungeon run state: its reset and the rules of its accessors.
#include "GameLayer/system/DunRunState.h"

#include <gtest/gtest.h>

#include "GameLayer/system/GameProgress.h"
#include "support/RecordRecorder.h"
#include "SystemTestSupport.h"

TEST(DunRunState, ResetSetsTheDefaultsAndTheFirstGreatBoss)
{
    systemtest::Records records;
    recordRecorder().bossIds = {{1, 301}, {2, 302}};
    // Puts non-default values in both the run state and the progress record, so the checks after
    // runReset show real changes.
    progSetCycle(4);
    progSetDay(3);
    runSetTownStock(5);
    runAddOmoiGained(50);
    runReset();
    const DunRunState& r = runGet();
    EXPECT_EQ(r.startFloorId, 1);
    EXPECT_EQ(r.counters[0], 10);
    EXPECT_EQ(r.counters[2], 20);
    EXPECT_EQ(r.counters[3], 10);
    EXPECT_FLOAT_EQ(r.scale[3], 1.0f);
    EXPECT_EQ(r.townByte, 9);
    EXPECT_EQ(r.daysPerCycle, 7);
    EXPECT_EQ(r.battleValue, 1);
    EXPECT_EQ(r.reservedA + r.reservedB, 2);
    EXPECT_EQ(r.stagePoint, 10);
    EXPECT_EQ(r.bossIndex, 1);
    EXPECT_EQ(runGetBossChrId(), 301);
    EXPECT_FLOAT_EQ(runGetBossFactor(), 0.1f);
    EXPECT_EQ(runGetBossHp(), 1'000'000'000'000ull);
    EXPECT_EQ(recordRecorder().headResets, 1) << "the head's own reset follows";
    EXPECT_EQ(runGetTownStock(), 0);
    EXPECT_EQ(runGetOmoiGained(), 0u);
    // The run reset also reaches into the progress record: cycle 4 and day 3 from above are back
    // at 0.
    EXPECT_EQ(progGetCycle() + progGetDay(), 0);
}

TEST(DunRunState, BoundedSettersAndAppends)
{
    // Parameter 230 is the cap of the town stock, here 50.
    systemtest::Records records({{230, 50.0f}});
    struct ExitCase {
        int given, stored;
    };
    // Exit kinds run from 0 to 3. A value outside becomes 0; it is not clamped, so 4 does not turn
    // into 3.
    for (ExitCase c : {ExitCase{4, 0}, ExitCase{-1, 0}, ExitCase{3, 3}, ExitCase{0, 0}}) {
        runSetExitKind(c.given);
        EXPECT_EQ(runGetExitKind(), c.stored) << c.given;
    }
    struct StockCase {
        int given, stored;
    };
    for (StockCase c : {StockCase{-5, 0}, StockCase{70, 50}, StockCase{20, 20}, StockCase{50, 50}}) {
        runSetTownStock(c.given);
        EXPECT_EQ(runGetTownStock(), c.stored) << c.given;
    }
    runSetTownStock(45);
    // The cap itself may be reached: 45 + 5 = 50 fits, 45 + 6 = 51 does not.
    EXPECT_TRUE(runCanAddTownStock(5));
    EXPECT_FALSE(runCanAddTownStock(6));

    runAddOmoiGained(99'999'000);
    // 99,999,000 + 5,000 would be 100,004,000; the total stops at 99,999,999.
    runAddOmoiGained(5'000);
    EXPECT_EQ(runGetOmoiGained(), 99'999'999u);
    runAddOmoiGained(0);
    runAddOmoiGained(-100);
    EXPECT_EQ(runGetOmoiGained(), 99'999'999u);

    // Seven cured conditions fit; the eighth is refused.
    for (int c = 1; c <= 7; ++c)
        EXPECT_TRUE(runAddCuredCondition(c));
    EXPECT_FALSE(runAddCuredCondition(8));
    EXPECT_EQ(runGetCuredCount(), 7);
    EXPECT_EQ(runGetCuredCondition(6), 7);
    EXPECT_EQ(runGetCuredCondition(7), 0);
    runClearCuredConditions();
    EXPECT_EQ(runGetCuredCount(), 0);

    // Counters 0..3 only.
    runSetCounter(3, 44);
    // Writing index 4 without a bounds check would hit trainCount, which is why that field is
    // checked as well.
    runSetCounter(4, 55);
    runSetCounter(-1, 55);
    EXPECT_EQ(runGetCounter(3), 44);
    EXPECT_EQ(runGetCounter(4), 0);
    EXPECT_EQ(runGet().trainCount, 0) << "the field after the counters";

    // Markers.
    runSetMarker(500);
    // Markers are the five values 495 to 499, and 500 and 494 lie just outside. Neither may take
    // up a slot, so slot 4 ends as 499.
    runSetMarker(494);
    EXPECT_FALSE(runAllMarkersSet());
    for (int v = 495; v <= 499; ++v)
        runSetMarker(v);
    EXPECT_TRUE(runAllMarkersSet());
    EXPECT_EQ(runGetMarker(4), 499);
    EXPECT_EQ(runGetMarker(5), 0);

    // A pending jump moves the next entry.
    EXPECT_FALSE(runTakeJump());
    runSetJump(12, 3);
    EXPECT_TRUE(runTakeJump());
    EXPECT_EQ(runGetStartFloorId(), 12);
    EXPECT_EQ(runGetEntryPoint(), 3);
    // The first take moved the jump into the start floor and entry point and used it up.
    EXPECT_FALSE(runTakeJump());
}

TEST(DunRunState, LearnedSkillsKeepOnePerGroupAndAtMost150)
{
    systemtest::Records records;
    RecordRecorder& s = recordRecorder();
    // Each skill id maps to its kind and its group: 10 and 11 share group 100 but differ in kind,
    // so the group alone decides that 11 is refused.
    s.skills = {{10, {1, 100}}, {11, {2, 100}}, {12, {2, 101}}, {13, {1, 102}}};
    EXPECT_TRUE(runAddUniqueEntry(10));
    EXPECT_FALSE(runAddUniqueEntry(11)) << "same group as 10";
    EXPECT_TRUE(runAddUniqueEntry(12));
    EXPECT_TRUE(runAddUniqueEntry(13));
    EXPECT_EQ(runGetLearnedSkillCount(), 3);
    EXPECT_EQ(runGetLearnedSkill(1), 12);
    EXPECT_EQ(runCountLearnedKind(1), 2);
    EXPECT_EQ(runCountLearnedKind(2), 1);
    EXPECT_EQ(runGetLearnedSkill(150), 0);
    EXPECT_EQ(runGetLearnedSkill(-1), 0);

    runSetLearnedSkillCount(150);
    EXPECT_EQ(runGetLearnedSkillCount(), 3) << "150 is ignored";
    // Lowering the count cuts the list from the end: 10 and 12 stay, 13 drops out.
    runSetLearnedSkillCount(2);
    EXPECT_EQ(runGetLearnedSkillCount(), 2);

    // 150 distinct groups fill the list; the next is refused.
    runReset();
    // Gives each id its own group, 1001 to 1151, so the refusal of 151 can only come from the full
    // list.
    for (int id = 1; id <= 151; ++id)
        s.skills[static_cast<std::uint16_t>(id)] = {1, 1000 + id};
    for (int id = 1; id <= 150; ++id)
        ASSERT_TRUE(runAddUniqueEntry(static_cast<std::uint16_t>(id))) << id;
    EXPECT_FALSE(runAddUniqueEntry(151));
    EXPECT_EQ(runGetLearnedSkillCount(), 150);
    EXPECT_EQ(runGetLearnedSkill(149), 150);
}

TEST(DunRunState, StatGainsCarryThePlayersAbilityBonuses)
{
    systemtest::Records records;
    RecordRecorder& s = recordRecorder();
    // Without skills each gain is added as it is.
    runAddStatGains(0x0004000300020001ull, 0x00060005u);
    std::int16_t gains[6] = {};
    runCopyStatGains(gains);
    // Each argument packs 16-bit gains, lowest first: 1 to 4 come from the 64-bit word, 5 and 6
    // from the 32-bit one.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(gains[i], i + 1);
    runClearStatGains();

    // Ability 144: 20% of the heart gauge 50 = 10 on every non-zero gain;
    // ability 76: ceil(1.5 * g).
    s.skillPercents = {{144, 20}, {76, 50}};
    s.heart = 50;
    EXPECT_EQ(runCalcAbilityBonus(0), 0);
    EXPECT_EQ(runCalcAbilityBonus(7), 10);
    EXPECT_FLOAT_EQ(calcAbilityScaled(3), 5.0f);
    runAddStatGains(0x0000000000030000ull, 0x00000001u);
    runCopyStatGains(gains);
    EXPECT_EQ(gains[0], 0) << "a zero gain stays zero";
    // ceil(1.5 * 3) = 5, plus the flat 10, gives 15; for gains[4], ceil(1.5 * 1) = 2 plus 10 gives
    // 12. The flat part is added after the scaling, otherwise ceil(1.5 * 13) would give 20.
    EXPECT_EQ(gains[1], 15);
    EXPECT_EQ(gains[4], 12);
}

TEST(DunRunState, GrowthBonusFollowsTheRateOfTheStory)
{
    systemtest::Records records({{208, 10.0f}, {209, 20.0f}, {210, 30.0f}});
    progAddCharaValue(4, 0, 200);
    progAddCharaValue(4, 5, 55);
    runLoadGrowthSnapshot(4);
    // Parameter 208 is the percentage at the start: 200 * 10 / 100 = 20.
    EXPECT_EQ(runGetGrowthBonus(0), 20u);
    EXPECT_EQ(runGetGrowthBonus(5), 5u) << "5.5 truncated";
    EXPECT_EQ(runGetGrowthBonus(1), 0u) << "an empty entry";
    EXPECT_EQ(runGetGrowthBonus(6), 0u);
    progSetFlag(25);
    EXPECT_EQ(runGetGrowthBonus(0), 40u);
    progSetFlag(26);
    // Flag 25 is still set, so flag 26 takes precedence: 200 * 30 / 100 = 60.
    EXPECT_EQ(runGetGrowthBonus(0), 60u);
    runLoadGrowthSnapshot(11); // not a partner: nothing changes
    EXPECT_EQ(runGetGrowthSnapshot(0), 200);
    runClearGrowthSnapshot();
    EXPECT_EQ(runGetGrowthBonus(0), 0u);

    // The result drops by four for each step of option 8, 22 - 4 * option; progReset sets that
    // option to 3, which gives 10.
    const int moves[5] = {22, 18, 14, 10, 6};
    for (int option = 0; option < 5; ++option) {
        progSetOption(8, option);
        EXPECT_EQ(runGetMoveTable(), moves[option]);
    }
}
