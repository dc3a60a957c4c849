// The item abilities the battle, the statistics and the dungeon consult.
#include "BattleFixture.h"

#include "GameLayer/battle/ItemAbilities.h"

using ::testing::ElementsAreArray;

namespace {

// Checks what item records answer when asked about their ability codes: the cells a weapon
// strikes, guards against effects, the hit chance and the statistic bonuses. The tests build items
// with chosen codes, set the parameters the abilities read and queue the random numbers, so the
// results can be worked out by hand. The cell tests also stand characters on the floor, since what
// stands on a cell decides whether it is listed. attackCells is their shortcut: it asks for the
// player's cells and keeps the order in which they were found, which the comparisons rely on.
class ItemAbilities : public BattleWorld {
protected:
    // The extra cells of the player's plain attack with a weapon of these codes.
    static std::vector<std::pair<int, int>> attackCells(std::initializer_list<std::uint16_t> codes)
    {
        ItemRecord weapon = item(2, codes);
        ItemAttackCell cells[kItemAttackCells];
        int count = -1;
        itemWeaponAttackCells(chrGetPlayer(), cells, &weapon, &count);
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(cells[i].x, cells[i].z);
        return out;
    }
    using CellList = std::vector<std::pair<int, int>>;
};

TEST_F(ItemAbilities, AWeaponsAreaCodesAddTheCellsWhereSomethingStands)
{
    // The player on (5, 5) facing +z, enemies on every cell around within two.
    hero(5, 5);
    // Slots 0 to 23 fill the 5 by 5 block without its centre, so a cell absent from a result is
    // left out by the code's shape and not because nobody stands there.
    int slot = 0;
    for (int z = 3; z <= 7; ++z)
        for (int x = 3; x <= 7; ++x)
            if (x != 5 || z != 5)
                foe(slot++, x, z);
    struct Case {
        const char* name;
        std::vector<std::uint16_t> codes;
        CellList cells;
    } cases[] = {
        {"1: the front and both front diagonals", {1}, {{5, 6}, {4, 6}, {6, 6}}},
        {"2: pierces, stopping after the first character", {2}, {{5, 6}}},
        {"3: front and back", {3}, {{5, 6}, {5, 4}}},
        {"53 as 3", {53}, {{5, 6}, {5, 4}}},
        {"4: two cells ahead", {4}, {{5, 6}, {5, 7}}},
        {"1 and 4: none twice", {1, 4}, {{5, 6}, {4, 6}, {6, 6}, {5, 7}}},
        {"other codes add nothing", {13, 7}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemRecord weapon = item(2, {});
        // The codes go into consecutive ability slots, and their order shows in the result: with 1
        // then 4, code 4 adds only (5, 7), because code 1 has already listed (5, 6).
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            ASSERT_TRUE(weapon.SetAbility(static_cast<int>(i), c.codes[i]));
        ItemAttackCell cells[kItemAttackCells];
        int count = -1;
        itemWeaponAttackCells(chrGetPlayer(), cells, &weapon, &count);
        CellList got;
        for (int i = 0; i < count; ++i)
            got.emplace_back(cells[i].x, cells[i].z);
        EXPECT_THAT(got, ElementsAreArray(c.cells));
    }
}

TEST_F(ItemAbilities, APiercingWeaponPassesEmptyCellsAndStopsAtSupportsAndWalls)
{
    PC_CHR& p = hero(5, 7);
    foe(0, 5, 9);
    EXPECT_EQ(attackCells({2}), (CellList{{5, 9}})) << "past the empty cell";

    place(p, 5, 5);
    ally(0, 5, 6);
    foe(1, 5, 7);
    EXPECT_EQ(attackCells({2}), CellList{}) << "a support stops the walk without a hit";
    p.AddEffect(8, 1, 3, 3);
    EXPECT_EQ(attackCells({2, 1}), (CellList{{5, 6}})) << "a confused player strikes the support";

    // Breakable objects and boxes count; item objects do not.
    p.ResetEffects();
    place(*chrGetSupport(0), 1, 1);
    // The cell arguments run z, x, occupant kind. Kinds 5 and 6 on the two diagonals are listed;
    // kind 4 on the front cell (5, 6) is not.
    dunSetCellOccupant(6, 4, 5, mapGetChrSlot(50));
    dunSetCellOccupant(6, 6, 6, mapGetChrSlot(70));
    dunSetCellOccupant(6, 5, 4, mapGetChrSlot(90));
    EXPECT_EQ(attackCells({1}), (CellList{{4, 6}, {6, 6}}));

    ItemAttackCell cells[kItemAttackCells];
    // Starting from -1 shows that the call itself writes the 0 when there is no weapon.
    int count = -1;
    itemWeaponAttackCells(&p, cells, nullptr, &count);
    EXPECT_EQ(count, 0) << "no weapon";

    // A wall between the player and an enemy ends the walk.
    dunMapReset();
    std::vector<std::uint8_t> floor =
        testsupport::mapFile(testsupport::asciiMap({"#####", "#...#", "#.#.#", "#...#", "#####"}));
    ASSERT_TRUE(dunBuildGridFromMapFile(floor.data(), floor.size(), 1.0f));
    place(p, 2, 1);
    // The enemy is two cells ahead, as in the first check of this test, so the wall at (2, 2) is
    // what empties the list.
    foe(2, 2, 3);
    EXPECT_EQ(attackCells({2}), CellList{});
}

TEST_F(ItemAbilities, SmallQueries)
{
    setParam(171, 7);
    setParam(182, 50);
    setParam(184, 15);
    for (std::uint16_t code : {1, 2, 3, 4, 53}) {
        const ItemRecord area = item(2, {code});
        EXPECT_TRUE(itemHasAttackAreaAbility(&area)) << code;
    }
    const ItemRecord plain = item(2, {13});
    EXPECT_FALSE(itemHasAttackAreaAbility(&plain));
    EXPECT_FALSE(itemHasAttackAreaAbility(nullptr));

    const ItemRecord armour = item(2, {7, 8});
    EXPECT_TRUE(itemHasAbility7(&armour));
    EXPECT_TRUE(itemHasAbility8(&armour));
    EXPECT_FALSE(itemHasAbility7(&plain));
    EXPECT_FALSE(itemHasAbility8(nullptr));

    const ItemRecord steady = item(2, {13, 5});
    EXPECT_EQ(itemAbility5Value(&steady), 7);
    EXPECT_EQ(itemAbility5Value(&plain), 0);
    // The value is read from the parameter at each call and is not kept in the record, so the same
    // item now answers 0.
    setParam(171, 0);
    EXPECT_EQ(itemAbility5Value(&steady), 0);

    const ItemRecord sighted = item(2, {12});
    EXPECT_EQ(itemAdjustHitChance(&sighted, 80), 65);
    EXPECT_EQ(itemAdjustHitChance(&plain, 80), 80);
    EXPECT_EQ(itemAdjustHitChance(nullptr, 80), 80);
    EXPECT_EQ(returnZeroFloat(), 0.0f);

    // Code 6: the roll is drawn before the search, held or not.
    const ItemRecord shaker = item(2, {6});
    // If the item without code 6 drew nothing, the second call would get the 10, which is below
    // the 50 of parameter 182, and would succeed.
    queue({10, 60});
    EXPECT_FALSE(itemRollAbility6(&plain));
    EXPECT_FALSE(itemRollAbility6(&shaker)) << "the second roll, 60, is drawn";
    queue({49});
    EXPECT_TRUE(itemRollAbility6(&shaker));
    queue({0, 99});
    EXPECT_FALSE(itemRollAbility6(nullptr));
    EXPECT_EQ(mgsRandInt(0, 100), 99);
}

TEST_F(ItemAbilities, GuardsDecideAtTheFirstSlotAndBonusesSumWithAllStatistics)
{
    setParam(183, 50);
    ItemRecord charm = item(2, {9});
    charm.abilities[1] = 9; // the same code twice, as a damaged record may hold it
    // 60 is not below the 50 of parameter 183, so the guard fails. The 0 behind it would have
    // passed, and it must still be waiting for the next draw.
    queue({60, 0});
    EXPECT_FALSE(itemGuardsEffect(&charm, 3)) << "one roll at the first slot";
    EXPECT_EQ(mgsRandInt(0, 100), 0) << "the second slot is never rolled";
    queue({49});
    EXPECT_TRUE(itemGuardsEffect(&charm, 3));
    const ItemRecord guards = item(2, {10, 11});
    for (int effect : {6, 5}) {
        queue({0});
        EXPECT_TRUE(itemGuardsEffect(&guards, effect)) << effect;
    }
    EXPECT_FALSE(itemGuardsEffect(&guards, 3));
    EXPECT_FALSE(itemGuardsEffect(&charm, 8)) << "no code guards effect 8";

    setParam(200, 4);
    setParam(185, 6);
    const ItemRecord mixed = item(2, {13, 32});
    // Parameter 200 counts for both statistics asked here, parameter 185 only for the first of
    // them: 4 + 6 = 10 against 4.
    EXPECT_EQ(itemSumAbilityBonus(&mixed, 3), 10) << "ATK: parameter 200 + parameter 185";
    EXPECT_EQ(itemSumAbilityBonus(&mixed, 0), 4) << "max HP: parameter 200";
    EXPECT_EQ(itemSumAbilityBonus(nullptr, 3), 0);
}

} // namespace
