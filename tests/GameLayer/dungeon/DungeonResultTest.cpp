// The rewards of a trip by its kind and outcome (gains, money and the new
// date), their application, the end banner's type by the outcome and the
// finales of the last-resort skills 497 and 498.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonEndings.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/dungeon/result/DungeonResult.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "support/ByteWriter.h"
#include "support/ChrTableWriters.h"
#include "support/FloorTableWriter.h"
#include "support/PresentationRecorder.h"
#include "support/TuningParamTable.h"

namespace {

// Status records 1 and 2: great bosses of class 1 and 2 (byte 179), 5 one
// of class 5.
void loadBossClasses()
{
    // The index in this list is the status record's number, which the cases later pass as the
    // run's boss. Records 0, 3 and 4 keep the default fields.
    std::vector<testsupport::StatusRecordFields> records(6);
    records[1].bossIndex = 1;
    records[2].bossIndex = 2;
    records[5].bossIndex = 5;
    const std::vector<std::uint8_t> table = testsupport::statusTable(records);
    // ASSERT_TRUE returns from the function it stands in, which is why this helper has to return
    // void.
    ASSERT_TRUE(chrLoadStatusRecords(table.data(), table.size()));
    // The indices come from the loaded records, so they are built after the load.
    chrBuildIndices();
}

// Tuning parameters by number. A case of the first test lays its own values over a copy of this
// map, so a change here shifts the expected numbers of many cases at once.
const std::map<int, float> kRewardParams = {
    {2, 300.0f},  {3, 100.0f},  {5, 2.0f},    {6, 4.0f},    {9, 50.0f},   {13, 100.0f}, {32, 10.0f},
    {33, 4.0f},   {34, 6.0f},   {35, 100.0f}, {36, 500.0f}, {42, 3.0f},   {43, 4.0f},   {254, 1.5f},
    {268, 10.0f}, {269, 5.0f},  {304, 1000.0f}, {305, 1000.0f}, {306, 3.0f}, {307, 5.0f}, {308, 3.0f},
    {309, 12.0f}, {310, 2.0f},  {311, 1000.0f}, {314, 500.0f}, {315, 6.0f}, {316, 9.0f}, {317, 1.0f},
    {318, 8.0f},  {319, 2.0f},  {320, 2.0f},  {321, 5.0f},  {529, 0.5f},  {536, 1.0f},
    {249, 100.0f}, {339, 1000.0f}, // hit points up to their base; the trip counter's bound
};

class DungeonRewards : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The boss classes are loaded once for each test; reset does not touch them, so it can run
        // again between the cases of a loop.
        loadBossClasses();
        reset();
    }
    void TearDown() override
    {
        reset();
        // The parameters are shared by the whole program. An empty table keeps these values from
        // reaching the tests that follow.
        ASSERT_TRUE(testsupport::loadTuningParams({}));
    }
    static void reset()
    {
        runReset();
        progReset();
        *chrGetPlayer() = PC_CHR();
        // The great boss is held by pointer, and the tests point it at a local object, so it must
        // not outlast them.
        chrSetVorlanth(nullptr);
        getMoneyCounter()->Set(0);
        TurnPhaseCtrl::Reset(false);
    }
};

TEST_F(DungeonRewards, EachTripKindAndOutcomeGivesItsGainsMoneyAndDate)
{
    struct Case {
        const char* what;
        // The outcomes are 0 for won, 1 for lost, 2 for escaped and 3 for another end.
        int kind, outcome;
        std::uint64_t damage;
        // The class in this record scales a win: on kind 1 class 2 turns 50 gains and 100 money
        // into 150 and 500, and on kind 2 class 5 turns 720 money into 2880 while the gains stay
        // at 25.
        int bossChr;     // the run's boss (status record)
        // On a kind 1 win this changes the date only: gains and money stay those of the win, but
        // the date becomes (9, 1), the same as for a loss.
        bool playerDown; // the player's hit points are 0
        // For outcome 3, parameter 309 less the clear count gives whole cycles, and 7 days come on
        // top, 5 of them from 5000 / 1000 of damage. A count of 2 gives 12 - 2 = 10 cycles, 11
        // gives one cycle and 7 days, which is 14, and 20 gives 0 cycles and not -8.
        int clearCount, tripResult;
        std::map<int, float> params; // over kRewardParams
        int gain;
        std::uint64_t money; // beside 7 picked up
        // Days run from 1 to 7 and not from 0, so 14 days are written as cycle 1, day 7 and not as
        // cycle 2, day 0.
        int cycle, day;      // -1: the date stays
        // Stands last with a default so that a single case has to name it. Damage of 2500 against
        // 10000 gives 25 percent and so 25 gains; against 1 it gives 250,000, which is held at
        // 65,535.
        std::uint64_t bossMaxHp = 10000; // the great boss of kind 2
    } const cases[] = {
        {"kind 1 won", 1, 0, 5000, 1, false, 2, 0, {}, 50, 100, 5, 3},
        {"kind 1 won, the player down", 1, 0, 5000, 1, true, 2, 0, {}, 50, 100, 9, 1},
        {"kind 1 won over a boss of class 2", 1, 0, 5000, 2, false, 2, 0, {}, 150, 500, 5, 3},
        {"kind 1 escaped: the damage over the allowance lengthens the days", 1, 2, 5000, 1, false, 2, 0, {}, 30, 0, 10, 6},
        {"kind 1 escaped after a trip result 4", 1, 2, 3000, 1, false, 2, 4, {}, 18, 0, 11, 4},
        {"kind 1 lost: a boss other than the last", 1, 1, 5000, 1, false, 2, 0, {}, 20, 0, 9, 1},
        {"kind 1, another outcome: 14 days are day 7 of cycle 1", 1, 3, 5000, 1, false, 11, 0, {}, 20, 0, 1, 7},
        {"kind 1, a clear count past parameter 309 counts 0 cycles", 1, 3, 5000, 1, false, 20, 0, {}, 20, 0, 0, 7},
        {"kind 1 with divisors of 0: the terms are 0, the floor is parameter 320", 1, 3, 5000, 1, false, 2, 0,
         {{305, 0.0f}, {304, 0.0f}}, 2, 0, 10, 2},
        {"kind 2 won, no turn taken (divides by 1), the third trip", 2, 0, 2500, 1, false, 0, 0, {}, 25, 720, -1, -1},
        {"kind 2 won over a boss of class 5", 2, 0, 2500, 5, false, 0, 0, {}, 25, 2880, -1, -1},
        {"kind 2 lost", 2, 1, 2500, 1, false, 0, 0, {}, 25, 50, -1, -1},
        {"kind 2 against a great boss whose maximum is 0: no gains", 2, 1, 2500, 1, false, 0, 0, {{249, 0.0f}}, 0, 50, -1, -1},
        {"kind 2 gains past 65,535 stay at 65,535", 2, 1, 2500, 1, false, 0, 0, {}, 65535, 50, -1, -1, 1},
        {"kind 1 gains past 65,535 stay at 65,535", 1, 3, 5000, 1, false, 2, 0, {{320, 1.0e6f}}, 65535, 0, 10, 7},
        {"kind 3 scaled gains past 65,535 stay at 65,535", 3, 1, 0, 1, false, 0, 0, {{529, 1.0e5f}}, 65535, 0, -1, -1},
        {"kind 3 won keeps the run's gains", 3, 0, 0, 1, false, 0, 0, {}, 8, 0, -1, -1},
        {"kind 3 lost halves them", 3, 1, 0, 1, false, 0, 0, {}, 4, 0, -1, -1},
        {"kind 4", 4, 1, 0, 1, false, 0, 0, {}, 8, 0, -1, -1},
        {"kind 5 sets the date", 5, 1, 0, 1, false, 0, 0, {}, 8, 0, 3, 4},
        {"no trip kind: the money picked up only", 0, 0, 0, 1, false, 0, 0, {}, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Run, progress, player and money are shared state, and without this the damage and gains
        // of one case would add to the next.
        reset();
        // A fresh copy for each case, so one case's overrides do not stay for the next.
        std::map<int, float> params = kRewardParams;
        for (const auto& [n, v] : c.params)
            params[n] = v;
        ASSERT_TRUE(testsupport::loadTuningParams(params));
        runSetDungeonKind(c.kind);
        runSetOutcome(c.outcome);
        runSetBossIndex(1);
        runSetBossChrId(c.bossChr);
        runAddDamageTaken(c.damage);
        runAddMoneyPicked(7);
        // Six values of 16 bits, four in the first argument and two in the second, all 8. The trip
        // kinds that keep the run's gains return this 8, and a kind 3 loss halves it to 4.
        runAddStatGains(0x0008000800080008ull, 0x00080008u);
        progSetClearCount(c.clearCount);
        progSetLevel(2);
        progSetTripCounter(3);
        if (c.tripResult != 0)
            progSetTripResult(c.tripResult, 0);
        // No case leads to a date of 40, so finding 40 afterwards proves that it was not written.
        progSetCycle(40);
        progSetDay(40);
        PC_CHR& player = *chrGetPlayer();
        player.SetBaseMaxHp(100);
        player.SetHp(c.playerDown ? 0 : 100, 0);
        CHR_BASE boss;
        boss.SetBaseMaxHp(c.bossMaxHp);
        // Only kind 2 measures the damage against a great boss; the other kinds run without one.
        if (c.kind == 2)
            chrSetVorlanth(&boss);
        // Cleared first, so a value the calculation does not write reads as 0.
        DungeonResultWork work{};
        dunCalcRewards(&work);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(work.gains[i], c.gain) << c.what << " gain " << i;
        // The 7 picked up during the run are paid in each case, even on a loss or without a trip
        // kind.
        EXPECT_EQ(work.money, 7 + c.money) << c.what;
        EXPECT_EQ(progGetCycle(), c.cycle < 0 ? 40 : c.cycle) << c.what;
        EXPECT_EQ(progGetDay(), c.day < 0 ? 40 : c.day) << c.what;
        // The boss ends with this pass of the loop, so the pointer is dropped before then.
        chrSetVorlanth(nullptr);
    }
}

TEST_F(DungeonRewards, ALossAfterATripResultFourAddsTheStockedCompanionsDays)
{
    ASSERT_TRUE(testsupport::loadTuningParams(kRewardParams));
    runSetDungeonKind(1);
    runSetOutcome(1);
    runSetBossIndex(1);
    runSetBossChrId(1);
    runSetDaysPerCycle(0); // counts as 7
    // The order matters: the call made last is the latest result, and here that has to be the 4.
    progSetTripResult(2, 1);
    progSetTripResult(4, 1); // the last 4, the one before 2
    // The last argument is the slot's state. Two slots have 2 and count, the third has 1 and does
    // not, so the extra days are int(1.5 x 2) = 3, with 1.5 from parameter 254.
    progSetPartySlot(2, 0, 2);
    progSetPartySlot(3, 1, 2);
    progSetPartySlot(4, 2, 1);
    DungeonResultWork work{};
    dunCalcRewards(&work);
    // (9, 1) by the loss, then 7 x 9 + 1 + int(1.5 x 2) = 67 days.
    EXPECT_EQ(progGetCycle(), 9);
    // Nine cycles take 63 of the 67 days, which leaves day 4.
    EXPECT_EQ(progGetDay(), 4);
}

TEST_F(DungeonRewards, AppliedRewardsRaiseTheSixValuesAndTheMoney)
{
    PC_CHR& player = *chrGetPlayer();
    player.SetChrId(1);
    // Strength and agility start above 0 to show that the gains are added and do not replace the
    // value.
    player.SetStrength(10);
    player.SetAgility(20);
    getMoneyCounter()->Set(1000);
    DungeonResultWork work{};
    // Gains of 1 to 6 tell the six places apart: the first goes to strength, 10 + 1, and the last
    // to agility, 20 + 6.
    for (int i = 0; i < 6; ++i)
        work.gains[i] = static_cast<std::uint16_t>(i + 1);
    work.money = 250;
    dunApplyRewards(&work);
    EXPECT_EQ(player.GetStrength(), 11);
    EXPECT_EQ(player.GetMind(), 2);
    EXPECT_EQ(player.GetTechnique(), 3);
    EXPECT_EQ(player.GetCharm(), 4);
    EXPECT_EQ(player.GetSense(), 5);
    EXPECT_EQ(player.GetAgility(), 26);
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 1250);
}

TEST_F(DungeonRewards, TheBannerPlaysItsSoundAndThePlayersVoiceByTypeAndTripKind)
{
    ASSERT_TRUE(testsupport::loadTuningParams({{249, 100.0f}})); // the maximum is the base
    PC_CHR& player = *chrGetPlayer();
    player.SetChrId(4);
    struct Case {
        int type, kind;
        std::uint64_t hp, maxHp;
        // Type 3 speaks on kind 2 only, and its line depends on the hit points: 60 of 100 gives
        // 80, while exactly half already gives 81. Type 2 plays its sound on both kinds tried, but
        // its voice on kind 1 only.
        std::vector<std::string> shown;
    } const cases[] = {
        {3, 2, 60, 100, {"voice place 4 80"}},
        {3, 2, 50, 100, {"voice place 4 81"}},
        {3, 1, 100, 100, {}},
        {3, 3, 100, 100, {}},
        {0, 2, 100, 100, {"voice place 4 82"}},
        {0, 1, 100, 100, {}},
        {1, 1, 100, 100, {"voice place 4 83"}},
        {1, 2, 100, 100, {}},
        {2, 1, 100, 100, {"se 73", "voice place 4 84"}},
        {2, 3, 100, 100, {"se 73"}},
    };
    for (const Case& c : cases) {
        runSetDungeonKind(c.kind);
        player.SetBaseMaxHp(c.maxHp);
        player.SetHp(c.hp, 0);
        // Created before the banner opens so that it catches the opening lines, and new for each
        // case so that it starts empty.
        testsupport::PresentationRecorder shown;
        dungeonEndEffectOpen(c.type);
        std::vector<std::string> lines;
        for (const std::string& line : shown.lines())
            if (line.rfind("voice", 0) == 0 || line.rfind("se ", 0) == 0)
                lines.push_back(line);
        EXPECT_EQ(lines, c.shown) << "type " << c.type << " kind " << c.kind << " hp " << c.hp;
        EXPECT_EQ(dunEndEffectIsDone(), 1) << "no layout: done at once";
    }
}

TEST(DungeonEndBanner, TheOutcomeChoosesTheBanner)
{
    // 0 won, 2 escaped, 4 failed; 1 and 3 (and anything else) the failure banner.
    const int types[] = {3, 0, 2, 0, 1, 0};
    // The table is indexed by the outcome. It goes one past the highest known outcome, 4, so that
    // 5 checks the answer for anything else.
    for (int outcome = 0; outcome < 6; ++outcome)
        EXPECT_EQ(dunEndEffectTypeOfOutcome(outcome), types[outcome]) << outcome;
}

TEST(DungeonSkillFinales, SkillsFourNinetySevenAndEightCommitTheirTripResultsAndSpeak)
{
    for (int skill : {497, 498}) {
        // Skill 497 leaves a kept player in the progress. Without the reset, 498 would find it and
        // the check for id 0 would fail.
        progReset();
        *chrGetPlayer() = PC_CHR();
        chrGetPlayer()->SetName("Aria");
        chrGetPlayer()->SetChrId(3);
        testsupport::PresentationRecorder shown;
        bool (*finale)(int) = skill == 497 ? bossSkillFinale497 : bossSkillFinale498;
        int frame = 0;
        // The finale returns true once it has finished, and the count is passed in from 0 without
        // gaps. The limit of 400 ends the loop if it never finishes, and the check on the frame
        // then fails.
        while (!finale(frame) && frame < 400)
            ++frame;
        // Four one-frame steps, then the wait's 180 frames; finished on the next.
        EXPECT_EQ(frame, 4 + 180) << skill;
        EXPECT_EQ(progGetTripResult(), skill == 497 ? 3 : 4) << skill;
        // A new character has id 0, which is what remains when the progress holds no kept player.
        PC_CHR kept;
        PC_CHR_copyFromProgress(kept);
        EXPECT_EQ(kept.GetChrId(), skill == 497 ? 3 : 0) << "the player kept by 497 only";
        // The whole list is compared, so a second message or one repeated on a later frame would
        // fail as well.
        EXPECT_EQ(shown.lines("log"), std::vector<std::string>{skill == 497 ? "log 517 Aria" : "log 518"}) << skill;
        // A frame of 0 starts it again.
        EXPECT_FALSE(finale(0));
    }
    // These are plain tests without a fixture, so the shared progress and player are put back by
    // hand.
    progReset();
    *chrGetPlayer() = PC_CHR();
}

// ---- the progress map ----

TEST(ProgressMapBlocks, TheBlockTableTakesWholeRecordsAndAnswersRecordZeroOutsideIt)
{
    auto records = [](int n) {
        testsupport::ByteWriter out;
        // Seven values of 4 bytes make a record of 28 bytes, so two records take 56. The numbers
        // that grow with i show which record was read.
        for (int i = 0; i < n; ++i)
            out.s32(100 + i).s32(200 + i).s32(-8).s32(1).s32(2).s32(3).s32(4 + i);
        return out.bytes();
    };
    const std::vector<std::uint8_t> two = records(2);
    // 30 is not a multiple of 28 and 0 holds no record. The null table is refused even though its
    // length of 56 would fit.
    EXPECT_FALSE(progMapSetBlockTable(two.data(), 30));
    EXPECT_FALSE(progMapSetBlockTable(two.data(), 0));
    EXPECT_FALSE(progMapSetBlockTable(nullptr, 56));
    ASSERT_TRUE(progMapSetBlockTable(two.data(), 56));
    EXPECT_EQ(progMapGetBlockCount(), 2);
    EXPECT_EQ(progMapGetBlockRecord(1).x, 101);
    EXPECT_EQ(progMapGetBlockRecord(1).markerOffset, -8);
    EXPECT_EQ(progMapGetBlockRecord(1).draw[3], 5);
    // 2 is the first index past the count, and 50 is past the most the table can hold; both fall
    // back to record 0 with x = 100.
    for (int outside : {2, -1, 50})
        EXPECT_EQ(progMapGetBlockRecord(outside).x, 100) << outside;
    // A refused table leaves the one before.
    EXPECT_FALSE(progMapSetBlockTable(two.data(), 57));
    EXPECT_EQ(progMapGetBlockCount(), 2);
    // One record more than is kept. Too many records are no reason to refuse the table: the rest
    // is left out.
    const std::vector<std::uint8_t> many = records(51);
    ASSERT_TRUE(progMapSetBlockTable(many.data(), static_cast<std::int32_t>(many.size())));
    EXPECT_EQ(progMapGetBlockCount(), 50) << "the first 50";
    EXPECT_EQ(progMapGetBlockRecord(49).x, 149);
    progMapResetBlockTable();
    EXPECT_EQ(progMapGetBlockCount(), 0);
}

TEST(ProgressMapResult, TheOutcomeRemovesAreaPointsAndAWonTripRefillsTheRevives)
{
    struct Case {
        int outcome;
        std::uint64_t damage;
        float divisor; // P(228)
        // Parameter 229 is the base of 20, less the damage divided by parameter 228, plus 5 for
        // outcome 2 or 6 for outcome 4. The damage part stops at the base, so 90000 / 1000 = 90
        // takes only 20. Outcome 1 starts from 7 and stops at 0, outcomes 0 and 3 give 0, and a
        // divisor of 0 takes nothing off.
        std::int32_t points;
    } const cases[] = {
        {2, 3000, 1000.0f, 20 - 3 + 5}, {1, 3000, 1000.0f, 7 - 3},   {4, 3000, 1000.0f, 20 - 3 + 6},
        {0, 3000, 1000.0f, 0},          {3, 3000, 1000.0f, 0},       {2, 90000, 1000.0f, 20 - 20 + 5},
        {1, 90000, 1000.0f, 0},         {2, 3000, 0.0f, 20 + 5},
    };
    for (const Case& c : cases) {
        runReset();
        ASSERT_TRUE(testsupport::loadTuningParams({{225, 5.0f}, {226, 6.0f}, {227, 7.0f}, {228, c.divisor}, {229, 20.0f}}));
        runSetOutcome(c.outcome);
        runAddDamageTaken(c.damage);
        EXPECT_EQ(dunProgressDamage(), c.points) << c.outcome << " " << c.damage;
    }
    struct Refill {
        // A win lifts the revives to at least 1, or to parameter 261, here 3, with flag 26 or boss
        // index 3. A count of 2 is therefore not lowered to 1, and a loss changes nothing.
        int outcome, before, bossIndex;
        bool flag26;
        int after;
    } const refills[] = {
        {0, 0, 1, false, 1}, {0, 2, 1, false, 2}, {0, 0, 1, true, 3}, {0, 2, 3, false, 3}, {1, 0, 3, true, 0},
    };
    ASSERT_TRUE(testsupport::loadTuningParams({{261, 3.0f}}));
    for (const Refill& r : refills) {
        runReset();
        progReset();
        runSetOutcome(r.outcome);
        runSetBossIndex(r.bossIndex);
        if (r.flag26)
            progSetFlag(26);
        // Set after the resets, so the count before the refill is the one the case names.
        chrGetPlayer()->SetReviveCount(r.before);
        progMapReviveRefill();
        EXPECT_EQ(chrGetPlayer()->GetReviveCount(), r.after) << r.outcome << " " << r.before << " " << r.flag26;
    }
    runReset();
    progReset();
    *chrGetPlayer() = PC_CHR();
    ASSERT_TRUE(testsupport::loadTuningParams({}));
}

TEST(ProgressMapPlan, PointsRunOverBlocksToTheEndOfTheStageAndAtMostFiveEntries)
{
    // Stage 0: blocks of 10, 20 and 30 points; stage 1: 40 and 50, the
    // map's last; stage 2: six blocks of 1 point.
    testsupport::FloorProgressPlan progress;
    // The grid holds cell numbers that index the two lists below, and 0 means no block. That is
    // why entry 0 of the points stays unused.
    progress.grid[0] = {1, 2, 3, 0, 0, 0};
    progress.grid[1] = {4, 5, 0, 0, 0, 0};
    progress.grid[2] = {6, 7, 8, 9, 10, 11};
    const int points[12] = {0, 10, 20, 30, 40, 50, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 12; ++i) {
        progress.cellPoints[static_cast<std::size_t>(i)] = points[i];
        progress.cellRecord[static_cast<std::size_t>(i)] = 100 + i;
    }
    const std::vector<std::uint8_t> file = testsupport::floorProgressFile(progress);
    // The plan function reads the table loaded last, so each change to the blocks below is written
    // to a file and loaded again before it is tried.
    ASSERT_TRUE(dunLoadFloorProgress(file.data(), static_cast<std::int32_t>(file.size())));
    EXPECT_EQ(progMapBlockPoints(0, 1), 20);
    // Stage 1, step 0 holds cell 4, whose record is 100 + 4.
    EXPECT_EQ(progMapBlockRecordIndex(1, 0), 104);
    // The map's parts count a stage's blocks up to the stage's or the map's end.
    EXPECT_EQ(progMapStageBlockCount(0), 3);
    EXPECT_EQ(progMapStageBlockCount(1), 2);
    // This stage fills all six places and has no 0 to end it, so the count must also stop at the
    // row's end.
    EXPECT_EQ(progMapStageBlockCount(2), 6);

    struct Case {
        const char* what;
        int stage, step, h, d;
        // One entry for each block touched. When the last touched block is emptied exactly, an
        // entry of 0 follows for the block on which the marker comes to rest.
        std::vector<std::int32_t> taken;
        std::vector<int> steps;
        bool stageChanged;
    } const cases[] = {
        {"points within the block", 0, 0, 10, 4, {4}, {0}, false},
        {"no points (outcome 3)", 0, 0, 10, 0, {0}, {0}, false},
        {"exactly the block's points: it bursts and the marker rests on the next", 0, 0, 10, 10, {10, 0}, {0, 1}, false},
        {"a block left empty before bursts with no points to remove", 0, 1, 0, 0, {0, 0}, {1, 2}, false},
        {"two blocks emptied exactly", 0, 0, 10, 30, {10, 20, 0}, {0, 1, 2}, false},
        {"the stage's last block emptied exactly", 0, 2, 30, 30, {30, 0}, {2, 0}, true},
        {"into the next block", 0, 0, 10, 25, {10, 15}, {0, 1}, false},
        {"a block partly emptied before", 0, 1, 5, 25, {5, 20}, {1, 2}, false},
        {"past the stage's last block: the next stage is not touched", 0, 0, 10, 100, {10, 20, 30, 0}, {0, 1, 2, 0}, true},
        {"at most five entries", 2, 0, 1, 100, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        // For example, with 10 points left in block 0 and 25 to remove, the plan takes 10 there
        // and 15 of the 20 in block 1, and ends inside that block.
        const ProgressPlan plan = progMapPlan(c.stage, c.step, c.h, c.d);
        // Stops the test on a wrong count, because the loop below uses it to index the expected
        // lists.
        ASSERT_EQ(plan.count, static_cast<int>(c.taken.size())) << c.what;
        for (int i = 0; i < plan.count; ++i) {
            EXPECT_EQ(plan.points[i], c.taken[static_cast<std::size_t>(i)]) << c.what << " " << i;
            // Only a stage's end reaches into the next stage, with its last entry.
            const bool next = c.stageChanged && i == plan.count - 1;
            EXPECT_EQ(plan.places[i].stage, c.stage + (next ? 1 : 0)) << c.what << " " << i;
            EXPECT_EQ(plan.places[i].step, c.steps[static_cast<std::size_t>(i)]) << c.what << " " << i;
        }
        EXPECT_EQ(plan.stageChanged, c.stageChanged) << c.what;
    }
    // The map's last block, with no block after it, takes all of its points.
    testsupport::FloorProgressPlan last = progress;
    // Without stage 2, the second block of stage 1 is the last of the map.
    last.grid[2] = {};
    const std::vector<std::uint8_t> lastFile = testsupport::floorProgressFile(last);
    ASSERT_TRUE(dunLoadFloorProgress(lastFile.data(), static_cast<std::int32_t>(lastFile.size())));
    // 1000 points meet only 40 + 50. The rest is dropped, and no resting entry follows because
    // there is nowhere to go.
    const ProgressPlan end = progMapPlan(1, 0, 40, 1000);
    ASSERT_EQ(end.count, 2);
    EXPECT_EQ(end.points[0], 40);
    EXPECT_EQ(end.points[1], 50);
    EXPECT_FALSE(end.stageChanged);
    const ProgressPlan emptied = progMapPlan(1, 1, 50, 50);
    ASSERT_EQ(emptied.count, 1) << "no block to walk on to";
    EXPECT_EQ(emptied.points[0], 50);
    // Points or a block read below 0 count as 0.
    const ProgressPlan negative = progMapPlan(0, 0, -5, -3);
    // The block counts as empty, so it bursts with 0 taken, and the second entry is the resting
    // place at step 1.
    ASSERT_EQ(negative.count, 2);
    EXPECT_EQ(negative.points[0], 0);
    EXPECT_EQ(negative.places[1].step, 1);
    testsupport::FloorProgressPlan below = progress;
    below.cellPoints[2] = -771751936;
    const std::vector<std::uint8_t> belowFile = testsupport::floorProgressFile(below);
    ASSERT_TRUE(dunLoadFloorProgress(belowFile.data(), static_cast<std::int32_t>(belowFile.size())));
    // If the block below 0 were subtracted as it stands, what is left to remove would grow past
    // the largest 32-bit value. Counted as 0 it changes nothing, and the walk goes on through 10,
    // 0 and 30 to the resting entry in stage 1.
    const ProgressPlan walked = progMapPlan(0, 0, 10, 1593835521);
    ASSERT_EQ(walked.count, 4);
    EXPECT_EQ(walked.points[1], 0) << "a block below 0 on the way bursts with nothing taken";
    EXPECT_EQ(walked.points[2], 30);
    const std::vector<std::uint8_t> empty = testsupport::floorProgressFile({});
    // Loads a table without these blocks, so later tests do not find the points of this one.
    ASSERT_TRUE(dunLoadFloorProgress(empty.data(), static_cast<std::int32_t>(empty.size())));
}

} // namespace
