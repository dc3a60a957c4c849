/*
 * Checks how a great boss's rule data turns into decisions: loading cuts the body into action
 * slots, computing sets the action flags from rule rows, weights and enable marks, and a part then
 * asks whether it may act. A test describes its data as a plan, loads it, sets run values, modes
 * or a queued random number, computes the flags and reads the result. The order matters, since
 * flags come from the rules last loaded and do not follow a changed input until they are computed
 * again.
 */
#include <gtest/gtest.h>

#include "AiFixture.h"
#include "GameLayer/system/DunRunState.h"

namespace {

using testsupport::BossActionFields;
using testsupport::BossFlagFields;
using testsupport::BossRulePlan;
using testsupport::BossSubRuleFields;
using testsupport::BossWeightFields;

// Input codes of a flag rule row (inputs 0-7).
constexpr std::uint8_t kAny = 0, kTrue = 1, kFalse = 2;
// Eight zeros are kAny for every input, so a row of these asks nothing and its flag comes out 1
// unless a weight or an enable mark says otherwise.
const std::array<std::uint8_t, 8> kHolds{};

class BossRules : public AiWorld {
protected:
    BossRules()
    {
        // Four body cells in a row give the default boss up to four action slots; the number of
        // slot values in the plan can lower that.
        rangeRow(0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    }

    // Installs the plan before the boss is made and picks its range row before aiLoadRules,
    // because the slot count is taken from the cells of that row.
    CHR_BASE& loadedBoss(const BossRulePlan& plan)
    {
        bossData(plan);
        CHR_BASE& root = bossRoot(5, 5);
        root.SetRangeTable(0);
        root.SetRangeRow(0);
        aiLoadRules(&root);
        return root;
    }

    // Builds one readiness row from slot and code pairs. A slot left out stays 0 and asks nothing;
    // in the tests below code 1 wants that slot under way and code 3 wants it not under way.
    static std::array<std::uint8_t, 48> readinessRow(std::initializer_list<std::pair<int, std::uint8_t>> codes)
    {
        std::array<std::uint8_t, 48> row{};
        for (auto [slot, code] : codes)
            row[static_cast<std::size_t>(slot)] = code;
        return row;
    }

    // Bytes handed to the loader by pointer. As a member they outlive the call and last until the
    // next assignment or the end of the test.
    std::vector<std::uint8_t> storage_;
};

// The slot count is the smaller of body cells and slot values: four cells with five values give 4,
// four cells with two values give 2.
TEST_F(BossRules, LoadingMakesOneSlotPerAttackCell)
{
    BossRulePlan plan;
    plan.slotValues = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505};
    plan.factor = 1.5f;
    CHR_BASE& root = loadedBoss(plan);
    const BossAiState& state = bossAiState(&root);
    EXPECT_EQ(state.slotCount, 4) << "four cells in column 0";
    EXPECT_EQ(state.slots[3].value, 0x0404);
    EXPECT_EQ(runGetBossFactor(), 1.5f);

    plan.slotValues = {7, 8};
    CHR_BASE& again = loadedBoss(plan);
    EXPECT_EQ(bossAiState(&again).slotCount, 2) << "limited to the entries of block 3";
    EXPECT_EQ(bossActionSlot(&again, 2).value, 0) << "a slot past the count reads the empty slot";
}

TEST_F(BossRules, FortyOrMoreCellsKeepFortySlots)
{
    Cells cells;
    for (int i = 0; i < 45; ++i)
        cells.push_back({i % 10, i / 10});
    // Four full lines of ten cells and one of five. With 50 slot values in the plan, the limit of
    // 40 is what cuts the count, not the values.
    rangeRow(0, 0, cells);
    BossRulePlan plan;
    plan.slotValues.assign(50, 1);
    // Capturing must start before the load, which is when the message is written.
    testing::internal::CaptureStderr();
    CHR_BASE& root = loadedBoss(plan);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error!  45>40\n");
    EXPECT_EQ(bossAiState(&root).slotCount, 40);
}

TEST_F(BossRules, LoadingSetsTheKindSeventeenFlagAndClearsParts)
{
    BossRulePlan plan;
    bossData(plan);
    CHR_BASE& root = bossRoot(5, 5);
    CHR_BASE& part = bossPart(root, 1, 1, 17, 6, 5);
    // Nonzero values are planted first, so the zeros read after loading show that the load cleared
    // them. The load is called on the part, yet it also resets the root's state.
    bossAiState(&part).slotCount = 3;
    bossAiState(&root).missCounter = 4;
    aiLoadRules(&part);
    EXPECT_EQ(bossAiState(&root).kind17Flag, 1);
    EXPECT_EQ(bossAiState(&root).missCounter, 0);
    EXPECT_EQ(bossAiState(&part).slotCount, 0);
}

// With input 0 at 1 the first row holds and the second fails in every case, so neither combining
// rows nor taking the first one would give these results. An input of 5 counts as true like 1.
TEST_F(BossRules, AFlagTakesItsLastRuleRow)
{
    BossRulePlan plan;
    plan.actions = {BossActionFields{"a", 3, 0, 0, 1}};
    plan.flags = {BossFlagFields{3,
                                 {{kTrue, kAny, kAny, kAny, kAny, kAny, kAny, kAny},
                                  {kFalse, kAny, kAny, kAny, kAny, kAny, kAny, kAny},
                                  {kAny, kTrue, kAny, kAny, kAny, kAny, kAny, kAny}}}};
    loadedBoss(plan);
    runGet().head.SetPartValue(0, 1);
    struct Case {
        int input1;
        int flag;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{5, 1}}) {
        runGet().head.SetPartValue(1, c.input1);
        bossComputeActionFlags();
        EXPECT_EQ(bossGetActionFlag(3), c.flag) << "the third row decides, input 1 = " << c.input1;
    }
}

TEST_F(BossRules, AFlagWithoutRowsKeepsItsValue)
{
    BossRulePlan plan;
    plan.actions = {BossActionFields{"a", 2, 0, 0, 1}};
    plan.flags = {BossFlagFields{2, {kHolds}}};
    loadedBoss(plan);
    bossComputeActionFlags();
    EXPECT_EQ(bossGetActionFlag(2), 1);
    EXPECT_EQ(bossGetActionFlag(5), 0) << "never ruled: 0";
    EXPECT_EQ(bossGetActionFlag(48), 0);
}

TEST_F(BossRules, ARuleRowOutsideTheFlagBlockAsksNothing)
{
    BossRulePlan plan;
    plan.actions = {BossActionFields{"a", 2, 0, 0, 1}};
    plan.flags = {BossFlagFields{2, {{kTrue}}}}; // input 0, which is false
    // The first rule row of flag 2 as the block says it, read from its own
    // block only: rows before the first or past the last ask nothing.
    for (const auto& [first, flag] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{127, 1}, std::pair{-1, 1}}) {
        // Fields are built afresh on every pass, so the patched byte of one case does not carry
        // into the next.
        testsupport::VorlanthDataFields f = plan.fields();
        // This byte holds flag 2's first row number. Row 0 is the plan's single row, which fails;
        // 1 and 127 lie past it, and -1 is stored as 255.
        f.blocks[6].body[196 + 2] = static_cast<std::uint8_t>(first);
        storage_ = testsupport::vorlanthData({testsupport::VorlanthDataFields{}, f});
        ASSERT_TRUE(chrLoadVorlanthData(storage_.data(), storage_.size()));
        CHR_BASE& root = bossRoot(5, 5);
        root.SetRangeTable(0);
        root.SetRangeRow(0);
        aiLoadRules(&root);
        bossComputeActionFlags();
        EXPECT_EQ(bossGetActionFlag(2), flag) << "first row " << first;
    }
}

// One random number is drawn per computation and compared with all four weights; an entry passes
// when r is at most its weight. Raw 29 gives r 30, which still passes weight 30, while raw 30
// gives 31 and fails it. Weight 0 can't pass because r starts at 1.
TEST_F(BossRules, WeightsAreRolledOnceAgainstEveryEntry)
{
    BossRulePlan plan;
    plan.flags = {BossFlagFields{4, {kHolds}}, BossFlagFields{5, {kHolds}}, BossFlagFields{6, {kHolds}},
                  BossFlagFields{7, {kHolds}}};
    plan.weights = {BossWeightFields{4, 100.0f, {}}, BossWeightFields{5, 0.0f, {}}, BossWeightFields{6, 30.0f, {}},
                    BossWeightFields{7, 60.0f, {}}};
    loadedBoss(plan);
    struct Case {
        int raw; // r = raw mod 100 + 1
        std::array<int, 4> flags;
    };
    const Case cases[] = {
        {0, {1, 0, 1, 1}}, {29, {1, 0, 1, 1}}, {30, {1, 0, 0, 1}}, {59, {1, 0, 0, 1}}, {60, {1, 0, 0, 0}}, {99, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        queue({c.raw});
        bossComputeActionFlags();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bossGetActionFlag(4 + i), c.flags[static_cast<std::size_t>(i)]) << "r " << c.raw % 100 + 1 << " flag " << 4 + i;
    }
}

// Base weights are 0, so a flag can be set only when a matching sub-rule puts its 100 in place of
// the 0.
TEST_F(BossRules, SubRulesReplaceTheWeight)
{
    BossSubRuleFields actedFlag9{1, 100.0f, {0, 50, 9}};
    // The limit is inclusive: 400 HP is 40 % and matches.
    BossSubRuleFields lowHp{2, 100.0f, {40}};
    BossSubRuleFields part0Standing{3, 100.0f, {0, 2, 2, 2, 2, 2, 2, 2, 2, 2}};
    BossSubRuleFields never{3, 100.0f, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2}};
    BossRulePlan plan;
    for (int f = 10; f < 14; ++f)
        plan.flags.push_back(BossFlagFields{f, {kHolds}});
    plan.weights = {BossWeightFields{10, 0.0f, {actedFlag9}}, BossWeightFields{11, 0.0f, {lowHp}},
                    BossWeightFields{12, 0.0f, {part0Standing}}, BossWeightFields{13, 0.0f, {never}}};
    CHR_BASE& root = loadedBoss(plan);

    queue({49});
    bossComputeActionFlags();
    EXPECT_EQ(bossGetActionFlag(10), 0);
    EXPECT_EQ(bossGetActionFlag(11), 0) << "HP 100 % is above 40";
    EXPECT_EQ(bossGetActionFlag(12), 0) << "part value 0 is not standing";

    // The mark has to be made before the computation that reads it. That computation uses it up,
    // so the third one finds nothing and flag 10 falls back to 0.
    bossMarkActed(9, 1);
    root.SetHp(400, 0);
    runGet().head.SetPartValue(0, 3);
    queue({49});
    bossComputeActionFlags();
    EXPECT_EQ(bossGetActionFlag(10), 1) << "flag 9 acted";
    EXPECT_EQ(bossGetActionFlag(11), 1) << "HP 40 %";
    EXPECT_EQ(bossGetActionFlag(12), 1);
    EXPECT_EQ(bossGetActionFlag(13), 0) << "a parameter of 1 never matches";
    EXPECT_EQ(bossGetFlagMemory(9), 0) << "the memory is cleared by the roll";
    queue({49});
    bossComputeActionFlags();
    EXPECT_EQ(bossGetActionFlag(10), 0);
}

// Flag 9 has a rule row that holds, but its record's last field is 0 and that keeps it at 0. The
// third record names flag 60, beyond the 48 entries of a readiness row, and must not disturb the
// others.
TEST_F(BossRules, EnableMarksOfActionRecords)
{
    BossRulePlan plan;
    plan.actions = {BossActionFields{"a", 8, 0, 0, 1}, BossActionFields{"b", 9, 0, 0, 0}, BossActionFields{"c", 60, 0, 0, 1}};
    plan.flags = {BossFlagFields{8, {kHolds}}, BossFlagFields{9, {kHolds}}};
    loadedBoss(plan);
    bossComputeActionFlags();
    EXPECT_EQ(bossGetActionFlag(8), 1);
    EXPECT_EQ(bossGetActionFlag(9), 0);
}

TEST_F(BossRules, MayActByModesReadinessAndFlags)
{
    BossRulePlan plan;
    plan.actions = {BossActionFields{"slot1", 1, 0, 0, 1}, BossActionFields{"slot2", 2, 0, 0, 1}};
    plan.flags = {BossFlagFields{1, {kHolds}}, BossFlagFields{2, {kHolds}}};
    // Rows are indexed by the asking part's slot and columns by the slot asked about: row 1 wants
    // slot 2 not under way, row 2 wants slot 1 under way. Phase 2 is what counts as under way.
    plan.readiness = {readinessRow({}), readinessRow({{2, 3}}), readinessRow({{1, 1}})};
    CHR_BASE& root = loadedBoss(plan);
    CHR_BASE& one = bossPart(root, 1, 1, 1, 6, 5);
    CHR_BASE& two = bossPart(root, 2, 2, 1, 7, 5);
    bossComputeActionFlags();
    BossAiState& s = bossAiState(&root);

    EXPECT_TRUE(bossPartMayAct(&root)) << "the root always may";
    EXPECT_TRUE(bossPartMayAct(&one)) << "flag 1 and readiness row 1 (slot 2 not under way)";
    EXPECT_FALSE(bossPartMayAct(&two)) << "row 2 wants slot 1 under way";
    one.SetActionPhase(2);
    EXPECT_TRUE(bossPartMayAct(&two));
    EXPECT_TRUE(bossPartMayAct(&one)) << "phase 2 may";
    two.SetActionPhase(2);
    EXPECT_TRUE(bossPartMayAct(&two));
    // Slot 1 is idle again, so row 2 no longer holds; the part may go on because it is itself in
    // phase 2.
    one.SetActionPhase(0);
    EXPECT_TRUE(bossPartMayAct(&two)) << "its own phase 2";
    two.SetActionPhase(0);
    one.SetActionIndex(0);
    EXPECT_FALSE(bossPartMayAct(&one)) << "slot 0 may not";
    one.SetActionIndex(1);

    struct Case {
        const char* what;
        int kind;
        std::int8_t guard, charge, countdown, breakMark, rush;
        bool may;
    };
    const Case cases[] = {
        {"guard negative: kind 14", 14, -1, 0, 0, 0, 0, true},
        {"guard negative: kind 15", 15, -1, 0, 0, 0, 0, true},
        {"guard negative: kind 1", 1, -1, 0, 0, 0, 0, false},
        {"guard and charge positive: kind 16", 16, 2, 1, 0, 0, 0, true},
        {"guard and charge positive: kind 1", 1, 2, 1, 0, 0, 0, false},
        {"break: kind 18", 18, 0, 0, 0, 1, 0, true},
        {"break: kind 1", 1, 0, 0, 0, 1, 0, false},
        {"rush: kind 8", 8, 0, 0, 0, 0, 1, true},
        {"countdown: kind 15", 15, 0, 0, 2, 0, 0, true},
        {"break wins over the guard", 14, -1, 0, 0, 1, 0, false},
    };
    // All five mode fields are written for every case, so none leaks into the next. The last case
    // has a guard value that would admit kind 14, but the break mark is looked at first and admits
    // kind 18.
    for (const Case& c : cases) {
        s.guardValue = c.guard;
        s.chargeCounter = c.charge;
        s.summonCountdown = c.countdown;
        s.breakMark = c.breakMark;
        s.rushMark = c.rush;
        two.SetActKind(c.kind);
        two.SetActionIndex(5); // flag 5 is 0, so only the modes let it act
        EXPECT_EQ(bossPartMayAct(&two), c.may) << c.what;
    }
}

// The number of readiness rows also bounds the columns looked at. With one row, slot 3 falls back
// to row 0, and of its two demands just the one on slot 0 counts.
TEST_F(BossRules, ReadinessPastTheTableAndEmptyTable)
{
    BossRulePlan plan;
    plan.actions = {BossActionFields{"slot3", 3, 0, 0, 1}};
    plan.flags = {BossFlagFields{3, {kHolds}}};
    // One row: only slot 0 (the root) is looked at.
    plan.readiness = {readinessRow({{0, 1}, {1, 1}})};
    CHR_BASE& root = loadedBoss(plan);
    CHR_BASE& three = bossPart(root, 1, 3, 1, 6, 5);
    bossComputeActionFlags();
    EXPECT_FALSE(bossPartMayAct(&three)) << "row 3 reads row 0, which wants the root under way";
    root.SetActionPhase(2);
    EXPECT_TRUE(bossPartMayAct(&three)) << "slot 1 is past the rows and not looked at";

    plan.readiness.clear();
    bossData(plan);
    aiLoadRules(&root);
    // Flags are computed again after the reload, so the refusal that follows comes from the empty
    // readiness table rather than from a stale flag 3.
    bossComputeActionFlags();
    EXPECT_FALSE(bossPartMayAct(&three)) << "no readiness rows: not ready";
}

} // namespace
