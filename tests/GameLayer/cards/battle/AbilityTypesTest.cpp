// Ability types: the ten parameter blocks by offset group (amounts,
// filters, clamps, popups and their delays), the unit executors 265..284 and
// the player types 287..303.
#include "AbilityFixture.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace battletest {
namespace {

using Popups = std::vector<std::array<std::int64_t, 3>>;

// Adds to AbilityTest two helpers the tests below share: one runs an ability type on a known cell,
// the other turns a unit's base values into an array that can be compared in one step.
class AbilityTypesTest : public AbilityTest {
protected:
    // Runs type t of player 0 on the source cell (2, 1) (pattern 2, own units).
    int runOnSource(std::uint32_t type, std::int32_t p1, std::int32_t p2, int column = 2)
    {
        // Flag 0x1 limits targets to the owner's units and pattern 2 covers just the source cell,
        // so the type acts on the unit at (column, 1) or on nothing. Tests that want a hit must
        // place their unit in row 1; pointing column at an empty cell, as some do with 4, gives
        // the case without a target.
        AbilityWork* work = prepare(setAbility(abilityPlan(type, p1, p2, 0x1, 2)), 0, column, 1);
        return batAbilityExec(work);
    }
    // The order here must match the initializers in the tables below: Atk, Int, Hp, range, byte5,
    // byte6. Damage and Int loss are kept apart from the base, so a wounded unit still shows its
    // full Hp here and has to be checked separately.
    static std::array<int, 6> baseOf(const BattleUnit* u)
    {
        return {u->base.atk, u->base.intel, u->base.hp, u->base.range, u->base.byte5, u->base.byte6};
    }
};

// One row is one ability run on one unit in a battle of its own. The last three fields have
// defaults because few rows need them, and a row that sets column must spell out fused and crowd
// as well.
struct BlockCase {
    const char* what;
    std::uint32_t type;
    std::int32_t p1, p2;
    std::uint32_t row;
    // The expected return of batAbilityExec. It tells whether a target passed the filter, not
    // whether a value changed: raising the Int of a type 1 unit by a type 4 ability returns 1 with
    // the base untouched, while a failed skill filter returns 0.
    int result;
    // Values after the clamps. Lowering all by 20 takes Atk from 10 to 1 and Hp from 10 to 0, and
    // the range raised by 9 from 1 stops at 7.
    std::array<int, 6> base; // Atk, Int, Hp, range, byte 5, move after
    // Both are totals counted up from 0, so a damage row expects Hp 10 with damage 3, not Hp 7.
    int damage, intLoss;
    // The complete expected list in order, each entry being kind, amount and delay. Raising all by
    // 2 on a type 3 unit gives three entries with delays 0, 20 and 40. The amount is the one asked
    // for rather than the change made: setting move to 0 shows 0 although the value stays at 1.
    Popups popups;
    bool fused = false;
    // Blocks 2 and 3 take their amount from these extra units and not from parameter 1. With the
    // tested unit at (2, 1), the owner's area holds (0, 0), (2, 1) and (1, 2), so type 35 raises
    // Atk 10 to 13; the opponent's area holds only (5, 0), so type 59 raises it to 11.
    bool crowd = false; // one more own unit at (0, 0) and an opponent's at combined (1, 2) and (5, 0)
    // Column 3 lies outside the owner's area, which leaves that area empty for block 2: the amount
    // is 0 and the ability reports nothing.
    int column = 2;
};

// Start values: kFire1 {10, 5, 10, 1, 1, 1} type 1, kFire2 {20, 8, 20, 2, 1, 1}
// type 3 with skill 5, kMage {4, 6, 9, 2, 1, 1} type 4, kWater race 2.
const BlockCase kBlockCases[] = {
    {"raise Atk", 1, 3, 0, kFire1, 1, {13, 5, 10, 1, 1, 1}, 0, 0, {{5, 3, 0}}},
    {"Int of type 4 on type 1: nothing, still a hit", 2, 3, 0, kFire1, 1, {10, 5, 10, 1, 1, 1}, 0, 0, {}},
    {"Int of type 4", 2, 3, 0, kMage, 1, {4, 9, 9, 2, 1, 1}, 0, 0, {{6, 3, 0}}},
    {"Int of type 3", 4, 2, 0, kFire2, 1, {20, 10, 20, 2, 1, 1}, 0, 0, {{8, 2, 0}}},
    {"range clamps at 7", 5, 9, 0, kFire1, 1, {10, 5, 10, 7, 1, 1}, 0, 0, {{9, 9, 0}}},
    {"raise all, type 3", 8, 2, 0, kFire2, 1, {22, 10, 22, 2, 1, 1}, 0, 0, {{5, 2, 0}, {7, 2, 20}, {8, 2, 40}}},
    {"raise all, type 4", 8, 1, 0, kMage, 1, {5, 7, 10, 2, 1, 1}, 0, 0, {{5, 1, 0}, {7, 1, 20}, {6, 1, 40}}},
    {"lower Hp", 11, 4, 0, kFire1, 1, {10, 5, 6, 1, 1, 1}, 0, 0, {{7, -4, 0}}},
    {"lower all clamps Atk 1 and Hp 0", 16, 20, 0, kFire1, 1, {1, 5, 0, 1, 1, 1}, 0, 0, {{5, -20, 0}, {7, -20, 20}}},
    {"lower move clamps 1", 15, 3, 0, kWater, 1, {5, 0, 5, 1, 1, 1}, 0, 0, {{11, -3, 0}}},
    {"set Atk", 17, 50, 0, kFire1, 1, {50, 5, 10, 1, 1, 1}, 0, 0, {{12, 50, 0}}},
    {"set move clamps 1", 23, 0, 0, kFire1, 1, {10, 5, 10, 1, 1, 1}, 0, 0, {{18, 0, 0}}},
    {"set all, type 3", 24, 7, 0, kFire2, 1, {7, 7, 7, 2, 1, 1}, 0, 0, {{12, 7, 0}, {14, 7, 20}, {15, 7, 40}}},
    {"damage", 25, 3, 0, kFire1, 1, {10, 5, 10, 1, 1, 1}, 3, 0, {{1, 3, 0}}},
    {"healing below no damage", 27, 3, 0, kFire1, 1, {10, 5, 10, 1, 1, 1}, 0, 0, {{2, 3, 0}}},
    {"Int loss, type 3", 26, 2, 0, kFire2, 1, {20, 8, 20, 2, 1, 1}, 0, 2, {{3, 2, 0}}},
    {"Int loss on type 1: nothing, still a hit", 26, 2, 0, kFire1, 1, {10, 5, 10, 1, 1, 1}, 0, 0, {}},
    {"a huge amount is a large one", 1, 0x7FFFFFFF, 0, kFire1, 1, {99, 5, 10, 1, 1, 1}, 0, 0, {{5, 999, 0}}},
    // Block 2: the number of occupied cells of the owner's area (either side's units).
    {"block 2 by the owner's area", 35, 9, 0, kFire1, 1, {13, 5, 10, 1, 1, 1}, 0, 0, {{5, 3, 0}}, false, true},
    {"block 2's damage (17th type)", 51, 9, 0, kFire1, 1, {10, 5, 10, 1, 1, 1}, 3, 0, {{1, 3, 0}}, false, true},
    {"block 2 on an empty area", 35, 9, 0, kFire1, 0, {10, 5, 10, 1, 1, 1}, 0, 0, {}, false, false, 3},
    {"block 3 by the opponent's area", 59, 9, 0, kFire1, 1, {11, 5, 10, 1, 1, 1}, 0, 0, {{5, 1, 0}}, false, true},
    // Blocks 4..10: a filter on parameter 1, the amount parameter 2 (4, 7, 8, 9) or 1.
    {"block 4 skill 5", 83, 5, 4, kFire2, 1, {24, 8, 20, 2, 1, 1}, 0, 0, {{5, 4, 0}}},
    {"block 4 without skill 5", 83, 5, 4, kFire1, 0, {10, 5, 10, 1, 1, 1}, 0, 0, {}},
    {"block 4's damage (17th type)", 99, 5, 4, kFire2, 1, {20, 8, 20, 2, 1, 1}, 4, 0, {{1, 4, 0}}},
    {"block 5 without skills", 109, 2, 0, kFire1, 1, {12, 5, 10, 1, 1, 1}, 0, 0, {{5, 2, 0}}},
    {"block 5 with a skill", 109, 2, 0, kFire2, 0, {20, 8, 20, 2, 1, 1}, 0, 0, {}},
    {"block 6 without abilities", 135, 2, 0, kFire1, 1, {12, 5, 10, 1, 1, 1}, 0, 0, {{5, 2, 0}}},
    {"block 6 with abilities", 135, 2, 0, kSummoner, 0, {6, 0, 6, 1, 1, 1}, 0, 0, {}},
    {"block 7 race 2", 161, 2, 3, kWater, 1, {8, 0, 5, 1, 1, 2}, 0, 0, {{5, 3, 0}}},
    {"block 7 another race", 161, 2, 3, kFire1, 0, {10, 5, 10, 1, 1, 1}, 0, 0, {}},
    {"block 8 type 4", 187, 4, 1, kMage, 1, {5, 6, 9, 2, 1, 1}, 0, 0, {{5, 1, 0}}},
    {"block 9 aura 1", 213, 1, 1, kFire1, 1, {11, 5, 10, 1, 1, 1}, 0, 0, {{5, 1, 0}}},
    {"block 10 unfused", 239, 2, 0, kFire1, 0, {10, 5, 10, 1, 1, 1}, 0, 0, {}},
    {"block 10 fused", 239, 2, 0, kFire1, 1, {12, 5, 10, 1, 1, 1}, 0, 0, {{5, 2, 0}}, true},
};

TEST_F(AbilityTypesTest, BlocksByOffsetGroup)
{
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.what);
        // A new battle per row, because base changes, damage and popups add up within one battle
        // and the comparisons below expect the result of a single run.
        batDeleteMainData();
        startBattle();
        BattleUnit* unit = placeUnit(0, c.row, c.column, 1);
        // Stops before the pointer is used if the unit could not be placed.
        ASSERT_NE(unit, nullptr);
        if (c.fused)
            batIncUnitFusionCount(unit);
        if (c.crowd) {
            placeUnit(0, kFire3, 0, 0);
            // Player 1's columns count from the other end: combined column = 6 - own column, so
            // own column 5 is combined 1 and this unit stands in player 0's area.
            placeUnit(1, kFire3, 5, 2); // combined (1, 2)
            placeUnit(1, kFire3, 1, 0); // combined (5, 0)
        }
        EXPECT_EQ(runOnSource(c.type, c.p1, c.p2, c.column), c.result);
        EXPECT_EQ(baseOf(unit), c.base);
        EXPECT_EQ(batGetUnitDamage(unit), c.damage);
        EXPECT_EQ(unit->intLoss, c.intLoss);
        // Compares the whole list, so a surplus popup, a changed order or a different delay fails
        // the row even when the unit's values are right.
        EXPECT_EQ(popupList(), c.popups);
    }
}

TEST_F(AbilityTypesTest, ResetAndSwap)
{
    BattleUnit* unit = placeUnit(0, kFire2, 2, 1);
    // Atk goes from 20 to 29 and skill 5 is removed, so the reset has both a value and a skill to
    // bring back.
    cardParamAddAtk(&unit->base, 9);
    batClearUnitSkills(unit);
    EXPECT_EQ(runOnSource(29, 0, 0), kAbilityHappened); // offset 28
    EXPECT_EQ(baseOf(unit), (std::array<int, 6>{20, 8, 20, 2, 1, 1}));
    EXPECT_EQ(batGetUnitSkillType(unit, 0), 5);
    EXPECT_EQ(batGetUnitSkillValue(unit, 0), 9999);

    // The swap depends on the reset before it. With Hp 20 and damage 5 the current HP is 15, which
    // becomes Atk; the restored Atk of 20 becomes Hp, and the damage is cleared. Without the reset
    // Hp would end at 29.
    batAddUnitDamage(unit, 5);
    EXPECT_EQ(runOnSource(30, 0, 0), kAbilityHappened); // offset 29
    EXPECT_EQ(baseOf(unit)[0], 15) << "Atk becomes the current HP";
    EXPECT_EQ(baseOf(unit)[2], 20) << "Hp the former Atk";
    EXPECT_EQ(batGetUnitDamage(unit), 0);
    // The list covers the whole test, since no new battle was started: kind 19 comes from the
    // reset, kind 1 shows the 5 damage, and kind 20 comes from the swap.
    EXPECT_EQ(popupList(), (Popups{{19, 0, 0}, {1, 5, 0}, {20, 0, 0}}));
}

TEST_F(AbilityTypesTest, BlockMovesFollowTheirFilter)
{
    BattleUnit* skilled = placeUnit(0, kFire2, 2, 0);
    BattleUnit* plain = placeUnit(0, kFire1, 3, 0);
    // Block 4's row-down move (108) by parameter 2 over column c (pattern 6) from (2, 0).
    AbilityWork* work = prepare(setAbility(abilityPlan(108, 5, 2, 0x1, 6)), 0, 2, 0);
    // Block 4 reads parameter 1 as the skill wanted (5) and parameter 2 as the distance, so the
    // unit goes from row 0 to row 2. That also takes it out of row 0 before the next step pushes
    // along that row.
    EXPECT_EQ(batAbilityExec(work), kAbilityMoved);
    EXPECT_EQ(skilled->row, 2);
    // Block 5's push (131) of units without skills: the plain unit, blocked by nothing.
    work = prepare(setAbility(abilityPlan(131, 2, 0, 0x1, 12)), 0, 3, 0);
    // Block 5 needs no filter value, so here parameter 1 is the distance: the plain unit goes from
    // column 3 to 5.
    EXPECT_EQ(batAbilityExec(work), kAbilityMoved);
    EXPECT_EQ(plain->column, 5);
    // Nothing passes the filter: no move.
    work = prepare(setAbility(abilityPlan(131, 2, 0, 0x1, 6)), 0, 2, 0);
    // Column 2 still holds the skilled unit, now in row 2. The pattern reaches it, but block 5
    // accepts only units without skills, so the result is nothing rather than a move.
    EXPECT_EQ(batAbilityExec(work), kAbilityNothing);
}

// Types 265, 266 and 283 pay parameter 1 from the owner's life and use parameter 2 as the amount
// or distance. Life must be strictly greater than the price, so paying can never bring the owner
// to 0. The steps build on each other: life runs 3, 2, 1.
TEST_F(AbilityTypesTest, CastleTypesNeedMoreLifeThanParameterOne)
{
    BattleStatus* own = batGetStatus0();
    own->life = 3;
    BattleUnit* unit = placeUnit(0, kFire1, 2, 1);
    EXPECT_EQ(runOnSource(265, 3, 2), kAbilityNothing) << "life equal to parameter 1";
    EXPECT_EQ(batGetLife(own), 3);
    EXPECT_EQ(baseOf(unit)[0], 10);
    EXPECT_EQ(runOnSource(265, 1, 2), kAbilityHappened);
    EXPECT_EQ(batGetLife(own), 2);
    EXPECT_EQ(baseOf(unit), (std::array<int, 6>{12, 5, 12, 1, 1, 1}));
    EXPECT_EQ(runOnSource(266, 1, 5), kAbilityHappened);
    EXPECT_EQ(batGetLife(own), 1);
    // Both values were 12 after type 265, and 266 lowers each by 5.
    EXPECT_EQ(baseOf(unit), (std::array<int, 6>{7, 5, 7, 1, 1, 1}));
    EXPECT_EQ(runOnSource(266, 0, 1, 4), kAbilityNothing) << "no target: no life paid";
    EXPECT_EQ(batGetLife(own), 1);

    // 283: the push pays only when a unit moved.
    own->life = 5;
    placeUnit(0, kFire1, 3, 1); // blocks the target's way
    EXPECT_EQ(runOnSource(283, 5, 2), kAbilityNothing) << "life equal to parameter 1";
    // The source unit at (2, 1) has the new unit directly in front of it, so it cannot move even
    // one cell and the life stays at 5.
    EXPECT_EQ(runOnSource(283, 1, 2), kAbilityNothing) << "every target blocked";
    EXPECT_EQ(batGetLife(own), 5);
    // Now the front unit is the source. It has free cells ahead, the result is a move, and the
    // price of 2 takes life from 5 to 3.
    EXPECT_EQ(runOnSource(283, 2, 2, 3), kAbilityMoved);
    EXPECT_EQ(batGetLife(own), 3);
}

// The runs share one unit, so the slots depend on the order: skill 5 starts in slot 0, type 267
// puts 7 in slot 1 and type 270 puts 2 in slot 2. Type 267 stores the value 9999, whereas 270
// takes the value from parameter 2.
TEST_F(AbilityTypesTest, SkillExecutors)
{
    BattleUnit* unit = placeUnit(0, kFire2, 2, 1); // skill 5
    EXPECT_EQ(runOnSource(267, 7, 0), kAbilityHappened);
    EXPECT_EQ(batGetUnitSkillType(unit, 1), 7);
    EXPECT_EQ(batGetUnitSkillValue(unit, 1), 9999);
    EXPECT_EQ(popupList(), (Popups{{21, 7, 0}}));
    EXPECT_EQ(runOnSource(270, 2, 3), kAbilityHappened);
    EXPECT_EQ(batGetUnitSkillType(unit, 2), 2);
    EXPECT_EQ(batGetUnitSkillValue(unit, 2), 3);
    EXPECT_EQ(runOnSource(268, 0, 0), kAbilityHappened);
    EXPECT_EQ(batGetUnitSkillType(unit, 0), 7) << "the first slot goes, the others move up";
    EXPECT_EQ(runOnSource(269, 0, 0), kAbilityHappened);
    EXPECT_TRUE(batUnitHasNoSkill(unit));
    EXPECT_EQ(runOnSource(269, 0, 0, 4), kAbilityNothing);
}

// The removal executors over pattern 20 (the whole field) against units of
// both players; "where" names where each card went.
TEST_F(AbilityTypesTest, RemovalExecutorsSendCardsWhereTheirTypeSays)
{
    // One removal type and the piles it should leave. The strings are card ids separated by
    // spaces, and an empty one means the pile has no cards.
    struct Case {
        std::uint32_t type;
        std::int32_t p1;
        int result;
        const char* deck0;
        const char* hand0;
        const char* discard0;
        const char* discard1;
    };
    // Player 0: kFire1 (100001, mana 2) at (0, 0), kWater (200001, mana 1) at (1, 1);
    // player 1: kFire2 (100002, mana 3) at combined (5, 2).
    const Case cases[] = {
        {271, 0, 1, "100001 200001", "", "", ""},
        {273, 0, 1, "", "200001 100001", "", ""},
        {275, 0, 1, "", "200001 100001", "", ""}, // every cost is at least 0
        {275, 2, 1, "", "100001", "", ""},
        {276, 1, 1, "", "200001", "", ""},
        {277, 3, 1, "", "", "", ""},            // only player 1's unit: its own hand
        {277, 9, 0, "", "", "", ""},
        {279, 0, 1, "", "", "100001 200001", "100002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " p1 " << c.p1);
        batDeleteMainData();
        startBattle();
        placeUnit(0, kFire1, 0, 0);
        placeUnit(0, kWater, 1, 1);
        BattleUnit* theirs = placeUnit(1, kFire2, 1, 2);
        // Flags 0x3 with the whole-field pattern reach the units of both players, so only the type
        // and its cost condition decide who goes. Type 275 with parameter 1 of 2 takes the cards
        // of mana 2 and 3 and leaves the one of mana 1.
        AbilityWork* work = prepare(setAbility(abilityPlan(c.type, c.p1, 0, 0x3, 20)), 0, 0, 0);
        EXPECT_EQ(batAbilityExec(work), c.result);
        std::string deck = idsOf(batGetDeck0());
        // Comparing lengths checks how many ids are in the deck without relying on their order.
        // The hands and discard piles below are compared with their order.
        EXPECT_EQ(deck.size(), std::string(c.deck0).size()) << deck; // the deck is shuffled after each return
        EXPECT_EQ(idsOf(batGetHand0()), c.hand0);
        EXPECT_EQ(idsOf(batGetDiscard0()), c.discard0);
        EXPECT_EQ(idsOf(batGetDiscard1()), c.discard1);
        // Player 1's unit costs 3 mana. Types 271, 273 and 279 have no cost condition and take it;
        // 275 takes it while parameter 1 is at most 3, and 277 with exactly 3 among these rows. In
        // the 276 row it stays on the field.
        const bool theirsLeft = c.type == 271 || c.type == 273 || c.type == 279 || (c.type == 275 && c.p1 <= 3) ||
                                (c.type == 277 && c.p1 == 3);
        EXPECT_EQ(batIsUnitFree(theirs), theirsLeft);
    }
}

TEST_F(AbilityTypesTest, RandomRemovalsAndOwnUnitPicks)
{
    mgsRandTestSeed(11);
    fillField(kFire1);
    // 272: one of the nine units of player 1's area, picked in step 2.
    AbilityWork* work = prepare(setAbility(abilityPlan(272, 1, 0, 0x2, 22)), 0, 3, 1);
    // The pick is a separate step that must come before the run: the executor works on the cells
    // stored in the work, and with cellCount at 0 it does nothing.
    batProcAbiUnitSelectRandomTarget(work);
    ASSERT_EQ(work->cellCount, 1);
    EXPECT_EQ(batAbilityExec(work), kAbilityHappened);
    EXPECT_EQ(batGetCardCount(batGetDeck1()), 1);
    work->cellCount = 0;
    EXPECT_EQ(batAbilityExec(work), kAbilityNothing) << "nothing picked";
    // 274 and 280 take their picks to the hand and the discard pile; a
    // picked cell left empty is passed over.
    for (std::uint32_t type : {274u, 280u}) {
        // Prepared anew for each type because the earlier removals changed the field, and the
        // target marks and count must fit the units still standing.
        work = prepare(setAbility(abilityPlan(type, 2, 0, 0x2, 22)), 0, 3, 1);
        batProcAbiUnitSelectRandomTarget(work);
        ASSERT_EQ(work->cellCount, 2) << type;
        // Empties the first picked cell between the pick and the run. Each type then moves one
        // card instead of two, which is why the hand and the discard pile hold one card each
        // afterwards. The removal itself adds nothing to the discard pile.
        batRemoveUnit(batAbilityUnitAtCell(work, work->cells[0]));
        EXPECT_EQ(batAbilityExec(work), kAbilityHappened) << type;
    }
    EXPECT_EQ(batGetCardCount(batGetHand1()), 1);
    EXPECT_EQ(batGetCardCount(batGetDiscard1()), 1);

    // 281: two own non-targets and the one target (pattern 2) to the discard pile.
    work = prepare(setAbility(abilityPlan(281, 2, 0, 0x1, 2)), 0, 0, 0);
    batAbilityPickOwnUnits(work);
    EXPECT_EQ(batAbilityExec(work), kAbilityHappened);
    // Two picks from parameter 1 plus the target at (0, 0) make three.
    EXPECT_EQ(batGetCardCount(batGetDiscard0()), 3);
    EXPECT_EQ(batGetFieldUnit(0, 0), nullptr);

    // 284: one own pick to the discard pile, then the target pushed.
    batDeleteMainData();
    startBattle();
    BattleUnit* pushed = placeUnit(0, kFire1, 1, 1);
    // The only own unit that is not the target, so the random pick has a single possible result
    // and card 100003 can be expected in the discard pile.
    placeUnit(0, kFire3, 0, 2);
    work = prepare(setAbility(abilityPlan(284, 1, 3, 0x1, 2)), 0, 1, 1);
    batAbilityPickOwnUnits(work);
    ASSERT_EQ(work->cellCount, 1);
    EXPECT_EQ(batAbilityExec(work), kAbilityMoved);
    // Parameter 2 is the distance: column 1 plus 3.
    EXPECT_EQ(pushed->column, 4);
    EXPECT_EQ(idsOf(batGetDiscard0()), "100003");

    // 282: every own unit takes parameter 1 as damage, then the targets march.
    BattleUnit* other = placeUnit(0, kFire2, 0, 0);
    // The source is (4, 1) because the push above left the target there. The other unit lies
    // outside the pattern, yet takes the damage as well; only the target marches, by parameter 2,
    // from column 4 to 5.
    work = prepare(setAbility(abilityPlan(282, 2, 1, 0x1, 2)), 0, 4, 1);
    EXPECT_EQ(batAbilityExec(work), kAbilityMoved);
    EXPECT_EQ(batGetUnitDamage(other), 2);
    EXPECT_EQ(batGetUnitDamage(pushed), 2);
    EXPECT_EQ(pushed->column, 5);
}

TEST_F(AbilityTypesTest, TypesWithoutAnExecutorAndOutsideTheRangeDoNothing)
{
    BattleUnit* unit = placeUnit(0, kFire1, 2, 1);
    // Covers gaps as well as the ends: 0 below the first type, 278 inside the unit executors, 285
    // and 286 between unit and player types, 315 above the last, and two values that would be
    // negative if read as signed. Both parameters are 5 so that an effect on Atk would show.
    for (std::uint32_t type : {0u, 278u, 285u, 286u, 315u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(runOnSource(type, 5, 5), kAbilityNothing) << type;
        EXPECT_EQ(baseOf(unit)[0], 10) << type;
    }
    AbilityWork* work = prepare(setAbility(abilityPlan(250, 1, 1, 0x1, 2)), 0, 2, 1);
    // The work is prepared with a valid type and changed afterwards, so that the player executor
    // can be called directly with a number just below its first type, 287.
    work->type = 286;
    EXPECT_EQ(batProcAbiPlayerExec(work), kAbilityNothing) << "not a player type";
}

// One player ability and the state of both players after it, which also shows that the player not
// addressed stays unchanged.
struct PlayerCase {
    std::uint32_t type;
    // The bits are relative to the owner: 0x1 is the owner, 0x2 the opponent. With owner 1 and
    // flags 0x2, type 287 therefore raises player 0's life from 5 to 8.
    std::uint32_t flags;
    std::int32_t p1, p2;
    int owner;
    // life, mana, last aura, chain, mark of players 0 and 1 after
    std::array<int, 5> after0, after1;
};

// Both players start with life 5, mana 10 of 25, last aura 1, chain 1, mark 0.
const PlayerCase kPlayerCases[] = {
    {287, 0x1, 3, 0, 0, {8, 10, 1, 1, 0}, {5, 10, 1, 1, 0}},
    {287, 0x2, 3, 0, 1, {8, 10, 1, 1, 0}, {5, 10, 1, 1, 0}},
    {288, 0x3, 2, 0, 0, {3, 10, 1, 1, 0}, {3, 10, 1, 1, 0}},
    {289, 0x3, 9, 0, 0, {5, 10, 1, 1, 0}, {5, 10, 1, 1, 0}}, // only the life-out check
    {290, 0x1, 4, 0, 0, {5, 14, 1, 1, 0}, {5, 10, 1, 1, 0}},
    {290, 0x2, -2, 0, 0, {5, 10, 1, 1, 0}, {5, 8, 1, 1, 0}},
    {291, 0x2, 3, 0, 0, {5, 10, 1, 1, 0}, {5, 7, 1, 1, 0}},
    {292, 0x3, 30, 0, 0, {5, 25, 1, 1, 0}, {5, 25, 1, 1, 0}},
    {293, 0x1, 2, 4, 0, {5, 10, 1, 1, 0}, {5, 10, 1, 1, 0}}, // needs both flags
    {293, 0x3, 2, 4, 0, {5, 12, 1, 1, 0}, {5, 6, 1, 1, 0}},
    {293, 0x3, 2, 4, 1, {5, 6, 1, 1, 0}, {5, 12, 1, 1, 0}},
    {294, 0x3, 1, 2, 0, {5, 11, 1, 1, 0}, {5, 12, 1, 1, 0}},
    {295, 0x3, 1, 20, 0, {5, 9, 1, 1, 0}, {5, 0, 1, 1, 0}},
    {296, 0x1, 1, 0, 0, {5, 10, 1, 2, 0}, {5, 10, 1, 1, 0}},
    {297, 0x1, 5, 0, 0, {5, 10, 0, 0, 0}, {5, 10, 1, 1, 0}},
    {298, 0x3, 0, 0, 0, {5, 10, 1, 1, 0}, {5, 10, 1, 1, 0}},
    {299, 0x2, 3, 0, 0, {5, 10, 1, 1, 0}, {5, 10, 3, 1, 0}},
    {303, 0x3, 1, 0, 0, {5, 10, 1, 1, 1}, {5, 10, 1, 1, 1}},
};

TEST_F(AbilityTypesTest, PlayerTypes)
{
    for (const PlayerCase& c : kPlayerCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " flags " << c.flags << " owner " << c.owner);
        batDeleteMainData();
        startBattle();
        for (int p = 0; p < 2; ++p) {
            BattleStatus* s = batGetStatusOf(p);
            s->life = 5;
            // The ceiling for mana gains: type 292 adds 30 to 10 and stops at 25. At the other
            // end, type 295 takes 20 from 10 and stops at 0.
            s->maxMana = 25;
            s->mana = 10;
            s->lastAura = 1;
            s->auraChain = 1;
            s->abilityMark = 0;
        }
        // Pattern 0 has no cells; these types act on the players' status and need no unit on the
        // field.
        AbilityWork* work = prepare(setAbility(abilityPlan(c.type, c.p1, c.p2, c.flags, 0)), c.owner, 0, 0);
        // Player types return kAbilityNothing even when they change life or mana, so the return
        // value cannot be used to tell whether they had an effect.
        EXPECT_EQ(batAbilityExec(work), kAbilityNothing);
        for (int p = 0; p < 2; ++p) {
            const BattleStatus* s = batGetStatusOf(p);
            const std::array<int, 5> got = {batGetLife(s), batGetMana(s), batGetLastAura(s), batGetAuraChain(s),
                                            batGetAbilityMark(s)};
            EXPECT_EQ(got, p == 0 ? c.after0 : c.after1) << "player " << p;
        }
    }
}

TEST_F(AbilityTypesTest, PlayerTypesEndTheBattleGainManaInViewAndSetBonuses)
{
    batGetStatus1()->life = 2;
    // The opponent's life of 2 is lowered by 2. Reaching 0 decides the battle within the ability
    // run itself, without a further call.
    EXPECT_EQ(batAbilityExec(prepare(setAbility(abilityPlan(288, 2, 0, 0x2, 0)), 0, 0, 0)), kAbilityNothing);
    EXPECT_EQ(batGetResultCode(), kBattleResultDecided);
    EXPECT_EQ(batGetResultReason(), kBattleReasonLifeOut);

    // The battle above is already decided, so the mana checks start from a new one.
    batDeleteMainData();
    startBattle();
    batGetStatus0()->mana = 0;
    batAbilityExec(prepare(setAbility(abilityPlan(290, 4, 0, 0x1, 0)), 0, 0, 0));
    EXPECT_EQ(batGetStatus0()->manaShowAmount, 4);
    EXPECT_EQ(batGetStatus0()->manaShowFlag & 1, 1);

    // 296 by 5 from a chain of 0: the chain becomes 2 with a random last aura 1..4.
    BattleStatus* s = batGetStatus0();
    s->auraChain = 0;
    s->lastAura = 0;
    // The seed makes the random last aura repeatable, but the test only checks its range and so
    // does not depend on the generator's sequence.
    mgsRandTestSeed(3);
    batAbilityExec(prepare(setAbility(abilityPlan(296, 5, 0, 0x1, 0)), 0, 0, 0));
    // Parameter 1 is 5, yet the chain stops at 2.
    EXPECT_EQ(batGetAuraChain(s), 2);
    EXPECT_GE(batGetLastAura(s), 1);
    EXPECT_LE(batGetLastAura(s), 4);
    // 299 on a chain of 0 starts it.
    s->auraChain = 0;
    batAbilityExec(prepare(setAbility(abilityPlan(299, 4, 0, 0x1, 0)), 0, 0, 0));
    EXPECT_EQ(batGetAuraChain(s), 1);
    EXPECT_EQ(batGetLastAura(s), 4);

    // Result bonuses: only player 0's own abilities.
    BattleResultData* result = batGetResultData();
    // Prepared with player 1 as owner: the bonus must stay at 0 before player 0's run sets it.
    batAbilityExec(prepare(setAbility(abilityPlan(300, 150, 0, 0x1, 0)), 1, 0, 0));
    EXPECT_EQ(result->abilityMoneyBonus, 0.0f);
    batAbilityExec(prepare(setAbility(abilityPlan(300, 150, 0, 0x1, 0)), 0, 0, 0));
    // The parameter is a percentage: 150 is stored as 1.5. Type 300 sets the money bonus alone and
    // 301 the points bonus alone.
    EXPECT_FLOAT_EQ(result->abilityMoneyBonus, 1.5f);
    EXPECT_EQ(result->abilityPointsBonus, 0.0f);
    batAbilityExec(prepare(setAbility(abilityPlan(301, 25, 0, 0x1, 0)), 0, 0, 0));
    EXPECT_FLOAT_EQ(result->abilityPointsBonus, 0.25f);
    batAbilityExec(prepare(setAbility(abilityPlan(302, 50, 0, 0x1, 0)), 0, 0, 0));
    // Type 302 sets both bonuses and replaces what was there: money goes from 1.5 to 0.5 and
    // points from 0.25 to 0.5, with nothing added up.
    EXPECT_FLOAT_EQ(result->abilityMoneyBonus, 0.5f);
    EXPECT_FLOAT_EQ(result->abilityPointsBonus, 0.5f);
}

} // namespace
} // namespace battletest
