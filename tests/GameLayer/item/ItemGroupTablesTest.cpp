/*
 * Checks the tables behind treasure chests, item groups and enemy lists, and the weighted choice
 * of an item from a group. Each test builds a file image with the table writer, loads it and reads
 * it back through the getters, including with indexes outside the table. The loaded tables are
 * global and stay until the next load, so a test has to load its own before reading. The choice
 * draws from the shared random source, which the fixture seeds before and resets after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameLayer/item/ItemGroupTables.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/ItemTableWriter.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// Queues the draws so that mgsRandInt (lo, hi) returns each value in turn.
void queueDraws(std::initializer_list<std::pair<int, int>> drawsFromLo)
{
    // The queue takes offsets from lo, not results: a roll of 300 from 1 is queued as 299, and an
    // amount of 65 from 50 as 15.
    std::vector<int> raw;
    for (auto [value, lo] : drawsFromLo)
        raw.push_back(value - lo);
    mgsRandTestQueue(raw.data(), raw.size());
}

// The random source is shared by the whole program, so the reset afterwards keeps a test's seed
// and queued draws from reaching the next one.
class ItemGroupTablesTest : public ::testing::Test {
protected:
    void SetUp() override { mgsRandTestSeed(7); }
    void TearDown() override { mgsRandTestReset(); }
};

} // namespace

TEST_F(ItemGroupTablesTest, TreasureRowsReadRowZeroSlotZeroOutOfRange)
{
    std::vector<TreasureRowFields> rows(200);
    rows[0] = {.chestKind = 2, .chestValue = 5, .slots = {{101, 12.5f}, {102, 3.0f}}};
    rows[199] = {.chestKind = -1, .chestValue = -3, .slots = {{}, {}, {}, {}, {}, {}, {}, {}, {909, 99.0f}}};
    std::vector<std::uint8_t> file = treasureFile(rows);
    // 200 rows of 76 bytes.
    ASSERT_EQ(file.size(), 15200u);
    ASSERT_TRUE(groupLoadTreasureTable(file.data(), lengthOf(file)));

    EXPECT_EQ(groupGetTreasureItem(199, 8), 909);
    EXPECT_FLOAT_EQ(groupGetTreasureChance(199, 8), 99.0f);
    EXPECT_EQ(groupGetTreasureItem(0, 1), 102);
    struct Case {
        int row, slot;
    };
    // One bad index sends the whole lookup to row 0, slot 0, not just the bad part: row 200 with
    // slot 1 reads 101, where row 0 with slot 1 would read 102. Slot 9 is the first past the nine
    // of a row.
    for (Case c : {Case{200, 1}, Case{5, 9}, Case{-1, 0}, Case{0, -2}}) {
        SCOPED_TRACE(testing::Message() << c.row << "/" << c.slot);
        EXPECT_EQ(groupGetTreasureItem(c.row, c.slot), 101);
        EXPECT_FLOAT_EQ(groupGetTreasureChance(c.row, c.slot), 12.5f);
    }
    EXPECT_EQ(groupGetChestKind(199), -1);
    EXPECT_EQ(groupGetChestValue(199), -3);
    EXPECT_EQ(groupGetChestKind(200), 2);
    EXPECT_EQ(groupGetChestValue(100000), 5);

    // A longer sub-file is refused and the table keeps its rows; a shorter one
    // replaces it.
    std::vector<std::uint8_t> longer(15201);
    EXPECT_FALSE(groupLoadTreasureTable(longer.data(), lengthOf(longer)));
    EXPECT_EQ(groupGetTreasureItem(199, 8), 909);
    std::vector<std::uint8_t> one = treasureFile({TreasureRowFields{.chestKind = 1}});
    ASSERT_TRUE(groupLoadTreasureTable(one.data(), lengthOf(one)));
    // The shorter file leaves nothing of the old table behind: row 199, which it does not contain,
    // now reads as empty.
    EXPECT_EQ(groupGetTreasureItem(199, 8), 0);
    EXPECT_EQ(groupGetChestKind(0), 1);
}

TEST_F(ItemGroupTablesTest, GroupsOutsideTheTableReadGroupZero)
{
    std::vector<ItemGroupFields> groups(150);
    groups[0] = {.firstPair = 0, .pairCount = 2, .moneyMin = 10, .moneyMax = 20};
    groups[149] = {.firstPair = 1020, .pairCount = 9, .moneyMin = 1, .moneyMax = 2};
    groups[7] = {.firstPair = -5, .pairCount = 1};
    std::vector<ItemPairFields> pairs(1024);
    pairs[0] = {11, 400.0f};
    pairs[1] = {12, 600.0f};
    pairs[1023] = {99, 1.0f};
    std::vector<std::uint8_t> file = itemGroupFile(groups, pairs);
    ASSERT_EQ(file.size(), 10616u);
    ASSERT_TRUE(groupLoadItemGroups(file.data(), lengthOf(file)));

    // The count comes back as stored, although 1020 + 9 runs past the last pair. The pair getters
    // do the bounding.
    EXPECT_EQ(groupGetPairCount(149), 9);
    EXPECT_EQ(groupGetPairCount(150), 2);
    EXPECT_EQ(groupGetMoneyMin(-1), 10);
    EXPECT_EQ(groupGetMoneyMax(1000), 20);
    // 1020 + 3 = 1023, the last pair of the table.
    EXPECT_EQ(groupGetPairItem(149, 3), 99);
    EXPECT_EQ(groupGetPairItem(149, 4), 11); // pair 1024 is outside: pair 0
    EXPECT_FLOAT_EQ(groupGetPairWeight(149, 4), 400.0f);
    EXPECT_EQ(groupGetPairItem(7, 0), 11); // pair -5: pair 0
    // The group falls back to group 0 but the index is kept, so this is pair 0 + 1.
    EXPECT_EQ(groupGetPairItem(500, 1), 12);

    std::vector<std::uint8_t> longer(10617);
    EXPECT_FALSE(groupLoadItemGroups(longer.data(), lengthOf(longer)));
    EXPECT_EQ(groupGetPairItem(149, 3), 99);
}

TEST_F(ItemGroupTablesTest, WeightedChoiceWalksThePairsInOrder)
{
    std::vector<ItemGroupFields> groups(150);
    groups[1] = {.firstPair = 10, .pairCount = 3, .moneyMin = 50, .moneyMax = 80};
    groups[2] = {.firstPair = 1022, .pairCount = 2000000000}; // the walk stops at pair 1023
    std::vector<ItemPairFields> pairs(1024);
    pairs[10] = {31, 300.9f}; // weights are truncated: 300
    pairs[11] = {276, 200.0f};
    pairs[12] = {33, 100.0f};
    pairs[1022] = {41, 10.0f};
    pairs[1023] = {42, 10.0f};
    std::vector<std::uint8_t> file = itemGroupFile(groups, pairs);
    ASSERT_TRUE(groupLoadItemGroups(file.data(), lengthOf(file)));

    struct Case {
        int group;
        int roll;
        std::int32_t item;
    };
    // The weights add up along the group: rolls 1 to 300 give item 31, 301 to 500 item 276, 501 to
    // 600 item 33, and anything above gives no item. In group 2 the sum is 20 at the end of the
    // table, so 21 finds nothing despite the huge pair count.
    const Case cases[] = {
        {1, 1, 31}, {1, 300, 31}, {1, 301, 276}, {1, 600, 33}, {1, 601, 0}, {1, 1000, 0},
        {2, 20, 42}, {2, 21, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " roll " << c.roll);
        // Every case queues two draws whether or not it needs the second, so the queue is emptied
        // first to keep a leftover from becoming the next roll.
        mgsRandTestReset();
        mgsRandTestSeed(7);
        queueDraws({{c.roll, 1}, {65, 50}});
        // Starting at -1 shows that the amount is written even when the choice brings no money.
        std::int32_t money = -1;
        EXPECT_EQ(groupChooseItem(c.group, &money), c.item);
        // Item 276 alone yields an amount, drawn from the group's range of 50 to 80.
        EXPECT_EQ(money, c.item == 276 ? 65 : 0);
    }
}

TEST_F(ItemGroupTablesTest, EnemyListsAreBoundedByFloorCountAndIndex)
{
    std::vector<EnemyListFields> lists(452);
    lists[0] = {.count = 3, .ids = {5, 6, 7}};
    lists[1] = {.count = 40, .ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    lists[2] = {.count = -2, .ids = {9}};
    lists[449] = {.count = 1, .ids = {77}};
    lists[450] = {.count = 1, .ids = {88}}; // past the 450 kept
    std::vector<std::uint8_t> file = enemyListFile(lists);
    ASSERT_TRUE(groupLoadEnemyLists(file.data(), lengthOf(file)));

    struct Case {
        int floor;
        int count;
    };
    // Floors count from 1, so floor 450 reads list 449 and floor 0 has none. A stored count is
    // held between 0 and the 12 ids of a list: 40 reads as 12 and -2 as 0.
    for (Case c : {Case{1, 3}, Case{2, 12}, Case{3, 0}, Case{450, 1}, Case{451, 0}, Case{0, 0}, Case{-4, 0}}) {
        SCOPED_TRACE(c.floor);
        EXPECT_EQ(groupGetEnemyCount(c.floor), c.count);
    }
    EXPECT_EQ(groupGetEnemyId(1, 2), 7);
    EXPECT_EQ(groupGetEnemyId(2, 11), 12);
    // An index at or past the bounded count gives id 0, as does a negative one or a floor outside
    // the table.
    EXPECT_EQ(groupGetEnemyId(2, 12), 0);
    EXPECT_EQ(groupGetEnemyId(2, -1), 0);
    EXPECT_EQ(groupGetEnemyId(450, 0), 77);
    EXPECT_EQ(groupGetEnemyId(451, 0), 0);
    EXPECT_EQ(groupGetEnemyId(0, 0), 0);

    // Both a file cut to 27 bytes and an empty one are refused, and the lists already loaded stay
    // in place.
    std::vector<std::uint8_t> cut(file.begin(), file.begin() + 27);
    EXPECT_FALSE(groupLoadEnemyLists(cut.data(), lengthOf(cut)));
    EXPECT_FALSE(groupLoadEnemyLists(file.data(), 0));
    EXPECT_EQ(groupGetEnemyCount(1), 3);

    // The lists share a buffer with the groups and neither load touches the other.
    std::vector<std::uint8_t> groupsFile = itemGroupFile({ItemGroupFields{.firstPair = 3, .pairCount = 4}}, {});
    ASSERT_TRUE(groupLoadItemGroups(groupsFile.data(), lengthOf(groupsFile)));
    EXPECT_EQ(groupGetEnemyCount(1), 3);
    std::vector<std::uint8_t> one = enemyListFile({EnemyListFields{.count = 1, .ids = {4}}});
    ASSERT_TRUE(groupLoadEnemyLists(one.data(), lengthOf(one)));
    EXPECT_EQ(groupGetPairCount(0), 4);
    // Floor 2 had twelve enemies before; a shorter file replaces all the lists, so it now has
    // none.
    EXPECT_EQ(groupGetEnemyCount(2), 0);
}
