// Ability targets: every pattern in its three visiting orders against the
// cells written out from the patterns' table, off-field positions, the side
// flags, the skill-4 immunity, the moves and the random picks.
#include <sstream>

#include "AbilityFixture.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace battletest {
namespace {

using NextTargetFn = int (*)(AbilityWork*, AbilityTargetIter*);
constexpr NextTargetFn kTargetOrders[3] = {batAbilityNextTarget, batAbilityNextTargetBack, batAbilityNextTargetLow};

class AbilityTargetTest : public AbilityTest {
protected:
    // The combined cells ("cr" each) of the targets a walk hits, in order.
    std::string walk(const std::uint8_t* ability, int order, int side, int c, int r, std::int32_t trigger = kAbilitySummon)
    {
        AbilityWork* work = prepare(ability, side, c, r, trigger);
        AbilityTargetIter iter = batAbilityTargetIter(work);
        std::string out;
        int guard = 0;
        while (kTargetOrders[order](work, &iter) == 1 && ++guard < 40) {
            int uc = 0, ur = 0;
            batGetUnitCell(iter.current, &uc, &ur);
            const int combined = batIsUnitOfPlayer1(iter.current) ? 6 - uc : uc;
            out += (out.empty() ? "" : " ") + std::to_string(combined) + std::to_string(ur);
        }
        return out;
    }
};

// From the source cell (3, 1) of player 0, every pattern lies on the field:
// the cells as the table lists them, per order.
struct PatternCase {
    std::uint32_t index;
    const char* orders[3];
};

const PatternCase kPatternCases[] = {
    {0, {"", "", ""}},
    {1, {"41", "41", "41"}},
    {2, {"31", "31", "31"}},
    {3, {"21", "21", "21"}},
    {4, {"41 21", "21 41", "41 21"}},
    {5, {"40 41 42", "40 41 42", "42 41 40"}},
    {6, {"30 31 32", "30 31 32", "32 31 30"}},
    {7, {"20 21 22", "20 21 22", "22 21 20"}},
    {8, {"40 41 42 20 21 22", "20 21 22 40 41 42", "42 41 40 22 21 20"}},
    {9, {"40 41 42 30 31 32", "30 31 32 40 41 42", "42 41 40 32 31 30"}},
    {10, {"30 31 32 20 21 22", "20 21 22 30 31 32", "32 31 30 22 21 20"}},
    {11, {"40 30 20", "20 30 40", "40 30 20"}},
    {12, {"41 31 21", "21 31 41", "41 31 21"}},
    {13, {"42 32 22", "22 32 42", "42 32 22"}},
    {14, {"40 30 20 42 32 22", "20 30 40 22 32 42", "42 32 22 40 30 20"}},
    {15, {"40 30 20 41 31 21", "20 30 40 21 31 41", "41 31 21 40 30 20"}},
    {16, {"41 31 21 42 32 22", "21 31 41 22 32 42", "42 32 22 41 31 21"}},
    {17, {"40 30 20 41 21 42 32 22", "20 30 40 21 41 22 32 42", "42 32 22 41 21 40 30 20"}},
    {18, {"61 51 41 31 21 11 01", "01 11 21 31 41 51 61", "61 51 41 31 21 11 01"}},
    {19,
     {"60 50 40 30 20 10 00 62 52 42 32 22 12 02", "00 10 20 30 40 50 60 02 12 22 32 42 52 62",
      "62 52 42 32 22 12 02 60 50 40 30 20 10 00"}},
    {20,
     {"60 50 40 30 20 10 00 61 51 41 31 21 11 01 62 52 42 32 22 12 02",
      "00 10 20 30 40 50 60 01 11 21 31 41 51 61 02 12 22 32 42 52 62",
      "62 52 42 32 22 12 02 61 51 41 31 21 11 01 60 50 40 30 20 10 00"}},
    {21, {"20 10 00 21 11 01 22 12 02", "00 10 20 01 11 21 02 12 22", "22 12 02 21 11 01 20 10 00"}},
    {22, {"60 50 40 61 51 41 62 52 42", "40 50 60 41 51 61 42 52 62", "62 52 42 61 51 41 60 50 40"}},
    {23, {"40 30 20 41 31 21 42 32 22", "20 30 40 21 31 41 22 32 42", "42 32 22 41 31 21 40 30 20"}},
};

TEST_F(AbilityTargetTest, EveryPatternVisitsItsCellsInEachOrder)
{
    fillField();
    for (const PatternCase& pc : kPatternCases)
        for (int order = 0; order < 3; ++order) {
            const std::uint8_t* ability = setAbility(abilityPlan(1, 0, 0, 0x3, pc.index));
            EXPECT_EQ(walk(ability, order, 0, 3, 1), pc.orders[order]) << "pattern " << pc.index << " order " << order;
        }
}

TEST_F(AbilityTargetTest, OffFieldPositionsYieldNothingAndIndexesOutsideTheTableNoTarget)
{
    fillField();
    EXPECT_EQ(walk(setAbility(abilityPlan(1, 0, 0, 0x3, 1)), 0, 0, 6, 1), "") << "pattern 1 from column 6";
    EXPECT_EQ(walk(setAbility(abilityPlan(1, 0, 0, 0x3, 17)), 0, 0, 0, 0), "10 11 01") << "the block at a corner";
    EXPECT_EQ(walk(setAbility(abilityPlan(1, 0, 0, 0x3, 23)), 2, 0, 6, 2), "62 52 61 51");
    for (std::uint32_t index : {24u, 0xFFFFFFFFu, 1000u})
        EXPECT_EQ(walk(setAbility(abilityPlan(1, 0, 0, 0x3, index)), 0, 0, 3, 1), "") << index;
    // Player 1's ability reads cells in its own orientation: its front is player 0's side.
    EXPECT_EQ(walk(setAbility(abilityPlan(1, 0, 0, 0x3, 1)), 0, 1, 3, 1), "21");
    EXPECT_EQ(walk(setAbility(abilityPlan(1, 0, 0, 0x3, 21)), 0, 1, 0, 0), "40 50 60 41 51 61 42 52 62");
}

TEST_F(AbilityTargetTest, SideFlagsAndTheAbilityImmunity)
{
    placeUnit(0, kFire1, 2, 1);
    placeUnit(1, kFire1, 2, 1); // combined (4, 1)
    BattleUnit* immune = placeUnit(0, kImmune, 3, 1);
    const struct {
        std::uint32_t flags;
        std::int32_t trigger;
        const char* hits;
    } cases[] = {
        {0x1, kAbilitySummon, "21"},
        {0x2, kAbilitySummon, "41"},
        {0x3, kAbilitySummon, "41 21"},
        {0x3, kAbilityItem, "41 31 21"},   // an item reaches the immune unit
        {0x0, kAbilityItem, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(setAbility(abilityPlan(1, 0, 0, c.flags, 18)), 0, 0, 3, 1, c.trigger), c.hits)
            << "flags " << c.flags << " trigger " << c.trigger;
    // Rule flag 7 of the immune unit's player switches its skills off.
    batGetRule0()->flags |= 1u << 7;
    EXPECT_EQ(walk(setAbility(abilityPlan(1, 0, 0, 0x1, 18)), 0, 0, 3, 1), "31 21");
    EXPECT_TRUE(batUnitHasSkill(immune, 4));
}

TEST_F(AbilityTargetTest, PushingAdjacentUnitsMovesTheFrontOneFirst)
{
    BattleUnit* back = placeUnit(0, kFire1, 1, 1);
    BattleUnit* front = placeUnit(0, kFire1, 2, 1);
    // Type 31 (block 1's push) by 1 over pattern 12 (row r, columns c+1, c, c-1) from (2, 1).
    AbilityWork* work = prepare(setAbility(abilityPlan(31, 1, 0, 0x1, 12)), 0, 2, 1);
    EXPECT_EQ(batAbilityExec(work), kAbilityMoved);
    int c = 0, r = 0;
    batGetUnitCell(front, &c, &r);
    EXPECT_EQ(c, 3);
    batGetUnitCell(back, &c, &r);
    EXPECT_EQ(c, 2) << "the back unit follows into the freed cell";
    EXPECT_EQ(batGetField0()->grid[1 * 3 + 1], 0);
    EXPECT_EQ(batGetField0()->grid[2 * 3 + 1], back->number);
    EXPECT_EQ(batGetField0()->grid[3 * 3 + 1], front->number);
    EXPECT_TRUE(batIsUnitAbilityTarget(front));
    EXPECT_NE(front->state & kUnitSliding, 0u);
}

TEST_F(AbilityTargetTest, MovesStopAtTheFirstBlockedCell)
{
    BattleUnit* mover = placeUnit(0, kFire1, 1, 0);
    placeUnit(1, kFire1, 3, 0); // combined (3, 0): blocks the third cell
    BattleUnit* theirs = placeUnit(1, kFire1, 1, 2); // combined (5, 2)
    AbilityWork* work = prepare(setAbility(abilityPlan(1, 0, 0, 0x3, 2)), 0, 1, 0);
    AbilityTargetIter iter = batAbilityTargetIter(work);
    ASSERT_EQ(batAbilityNextTarget(work, &iter), 1);
    EXPECT_EQ(batAbilityMovePush(work, &iter, 3), 1) << "a push by 3 blocked after one cell";
    EXPECT_EQ(mover->column, 2);
    EXPECT_EQ(batAbilityMovePush(work, &iter, 3), 0) << "now blocked at once";

    // The opponent's unit is pushed toward player 1's side in its own columns,
    // pulled the other way; rows move within 0..2; n of 0 still moves one cell.
    work = prepare(setAbility(abilityPlan(1, 0, 0, 0x2, 2)), 0, 5, 2);
    iter = batAbilityTargetIter(work);
    ASSERT_EQ(batAbilityNextTarget(work, &iter), 1);
    EXPECT_EQ(batAbilityMovePush(work, &iter, 5), 1);
    EXPECT_EQ(theirs->column, 0);
    EXPECT_EQ(batAbilityMovePull(work, &iter, 0), 1);
    EXPECT_EQ(theirs->column, 1);
    EXPECT_EQ(batAbilityMoveRowDown(work, &iter, 4), 0);
    EXPECT_EQ(batAbilityMoveRowUp(work, &iter, 4), 2);
    EXPECT_EQ(theirs->row, 0);
    EXPECT_EQ(batGetField1()->grid[1 * 3 + 0], theirs->number);
}

TEST_F(AbilityTargetTest, RandomPicksTakeAtMostParameterOneCells)
{
    fillField();
    mgsRandTestSeed(7);
    // Pattern 22 hits player 1's nine units; parameter 1 above the count takes them all.
    AbilityWork* work = prepare(setAbility(abilityPlan(272, 30, 0, 0x2, 22)), 0, 3, 1);
    ASSERT_EQ(work->targetCount, 9);
    batProcAbiUnitSelectRandomTarget(work);
    ASSERT_EQ(work->cellCount, 9);
    std::vector<int> cells(work->cells, work->cells + 9);
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<int>{4, 5, 6, 11, 12, 13, 18, 19, 20}));

    work->params[0] = 2;
    batProcAbiUnitSelectRandomTarget(work);
    EXPECT_EQ(work->cellCount, 2);
    work->params[0] = -3;
    batProcAbiUnitSelectRandomTarget(work);
    EXPECT_EQ(work->cellCount, 0) << "a negative count takes nothing";
    work->targetCount = 8;
    work->params[0] = 2;
    batProcAbiUnitSelectRandomTarget(work);
    EXPECT_EQ(work->cellCount, 0) << "a count that differs from the marks";

    // Own units that are not targets: player 0 owns twelve, pattern 2 marks one.
    work = prepare(setAbility(abilityPlan(281, 20, 0, 0x1, 2)), 0, 0, 0);
    batAbilityPickOwnUnits(work);
    EXPECT_EQ(work->cellCount, 11);
    for (int i = 0; i < work->cellCount; ++i)
        EXPECT_NE(work->cells[i], 0) << "the target at (0, 0) is not picked";
}

} // namespace
} // namespace battletest
