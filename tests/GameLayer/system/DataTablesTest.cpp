// Data tables of the "RegData" sub-file: cells, counts, and the checks made
// when the sub-file is handed over.
#include "GameLayer/system/DataTables.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/DataTableWriter.h"

using testsupport::DataTableGroup;
using testsupport::dataTableFile;
using testsupport::regDataCollection;

namespace {

constexpr std::int16_t E = kDataTableEmptyCell;

// Table 0: group 0 has 3 columns in lines of 4 cells, two lines; group 1 one
// column. Table 1: a single filled cell.
std::vector<std::uint8_t> twoTables()
{
    std::vector<std::uint8_t> first = dataTableFile({
        {3, 4, {{1, 2}, {E, 5}, {0, 0}, {7, 7}, {10, 20}, {30, E}, {E, E}, {1, 1}}},
        {1, 1, {{-3, 4}}},
    });
    std::vector<std::uint8_t> second = dataTableFile({{1, 1, {{42, 43}}}});
    return regDataCollection({first, second});
}

struct Cell {
    bool found;
    std::int16_t first;
    std::int16_t second;
};

Cell cell(int table, std::uint32_t group, std::int32_t line, std::uint32_t column)
{
    Cell c{};
    // Both outputs start at a value that no case expects, so the zeros expected for a missing cell
    // prove that the lookup writes them itself.
    c.first = c.second = 77;
    c.found = dataTableGetCell(dataTableGet(table), group, line, column, &c.first, &c.second);
    return c;
}

} // namespace

TEST(DataTables, CellsAndFilledCountsWithinAndOutsideTheGroups)
{
    std::vector<std::uint8_t> sub = twoTables();
    ASSERT_TRUE(dataTablesLoadRegData(sub.data(), static_cast<std::int32_t>(sub.size())));

    struct Case {
        const char* what;
        int table;
        std::uint32_t group;
        std::int32_t line;
        std::uint32_t column;
        Cell expected;
    };
    // Found tells whether the slot exists, not whether it is filled: {30, E} is found. A column
    // equal to the count is refused although {7, 7} lies there in the data.
    const Case cases[] = {
        {"first cell", 0, 0, 0, 0, {true, 1, 2}},
        {"second line", 0, 0, 1, 1, {true, 30, E}},
        {"column equal to the column count", 0, 0, 0, 3, {false, 0, 0}},
        {"group past the count", 0, 2, 0, 0, {false, 0, 0}},
        {"line past the file", 0, 0, 9, 0, {false, 0, 0}},
        {"negative line", 0, 0, -1, 0, {false, 0, 0}},
        {"negative values", 0, 1, 0, 0, {true, -3, 4}},
        {"second table", 1, 0, 0, 0, {true, 42, 43}},
        {"table 8 reads table 0", 8, 0, 0, 0, {true, 1, 2}},
        {"empty table", 5, 0, 0, 0, {false, 0, 0}},
    };
    for (const Case& c : cases) {
        Cell got = cell(c.table, c.group, c.line, c.column);
        EXPECT_EQ(got.found, c.expected.found) << c.what;
        EXPECT_EQ(got.first, c.expected.first) << c.what;
        EXPECT_EQ(got.second, c.expected.second) << c.what;
    }
    EXPECT_EQ(dataTableGet(8), dataTableGet(0));
    // Both 8 and -1 give table 0, so a bad number falls back to the first table; wrapping modulo
    // eight would turn -1 into 7.
    EXPECT_EQ(dataTableGet(-1), dataTableGet(0));

    // Either output may be absent.
    std::int16_t second = 0;
    EXPECT_TRUE(dataTableGetCell(dataTableGet(0), 0, 0, 0, nullptr, &second));
    EXPECT_EQ(second, 2);

    // (1, 2) and (0, 0) count; (9999, 5) does not; the fourth cell of a
    // line lies past the column count.
    EXPECT_EQ(dataTableCountFilled(dataTableGet(0), 0, 0), 2);
    // Only {10, 20} counts on this line: {30, E} has one empty half, and one is enough to leave a
    // cell out. The filled fourth slot, {1, 1}, is past the columns.
    EXPECT_EQ(dataTableCountFilled(dataTableGet(0), 0, 1), 1);
    EXPECT_EQ(dataTableCountFilled(dataTableGet(0), 0, 5), 0) << "a line past the data";
    EXPECT_EQ(dataTableCountFilled(dataTableGet(0), 3, 0), 0) << "no such group";
    EXPECT_EQ(dataTableCountFilled(dataTableGet(6), 0, 0), 0) << "empty table";
}

TEST(DataTables, HandOverRefusesDamagedTablesAndKeepsTheBlockForEqualLengths)
{
    std::vector<std::uint8_t> good = dataTableFile({{2, 2, {{1, 1}, {2, 2}}}});

    std::vector<std::uint8_t> groupCountTooLarge = good;
    groupCountTooLarge[4] = 0xFF; // 255 groups claimed in a table of 36 bytes
    std::vector<std::uint8_t> groupOutside = good;
    groupOutside[8] = 0xF0; // group 0 at offset 240
    // Keeps the 12 bytes up to the start of group 0 and 10 bytes of the group itself, so count and
    // offset are still in order and only the group header is short.
    std::vector<std::uint8_t> groupHeaderCut(good.begin(), good.begin() + 12 + 10);
    std::vector<std::uint8_t> tooShort = {0, 0, 0, 0, 1};

    for (const auto& bad : {groupCountTooLarge, groupOutside, groupHeaderCut, tooShort}) {
        // The damaged table sits between two good ones, which shows that it stops neither the one
        // before nor the one after it. A false result therefore does not mean that nothing was
        // installed.
        std::vector<std::uint8_t> sub = regDataCollection({good, bad, good});
        EXPECT_FALSE(dataTablesLoadRegData(sub.data(), static_cast<std::int32_t>(sub.size())));
        EXPECT_TRUE(cell(0, 0, 0, 1).found) << "good tables are still installed";
        EXPECT_FALSE(cell(1, 0, 0, 0).found) << "the damaged one reads as empty";
        EXPECT_TRUE(cell(2, 0, 0, 1).found);
        EXPECT_EQ(dataTableCountFilled(dataTableGet(1), 0, 0), 0);
    }

    // Not a collection: refused, the tables stay as they were.
    std::vector<std::uint8_t> notCl3 = good;
    EXPECT_FALSE(dataTablesLoadRegData(notCl3.data(), static_cast<std::int32_t>(notCl3.size())));
    EXPECT_FALSE(dataTablesLoadRegData(nullptr, 10));
    // This is still table 2 from the last round of the loop, whose buffer is gone by now; the
    // tables must not depend on the caller's memory after the load.
    EXPECT_TRUE(cell(2, 0, 0, 1).found);

    // More than eight files: the first eight are the tables.
    std::vector<std::vector<std::uint8_t>> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(dataTableFile({{1, 1, {{static_cast<std::int16_t>(i), 0}}}}));
    std::vector<std::uint8_t> sub = regDataCollection(ten);
    ASSERT_TRUE(dataTablesLoadRegData(sub.data(), static_cast<std::int32_t>(sub.size())));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cell(i, 0, 0, 0).first, i);

    // Fewer files: the missing tables are empty.
    sub = regDataCollection({good});
    ASSERT_TRUE(dataTablesLoadRegData(sub.data(), static_cast<std::int32_t>(sub.size())));
    // Table 1 held a cell after the load of ten files, so this also shows that a shorter
    // collection clears what the earlier one left.
    EXPECT_FALSE(cell(1, 0, 0, 0).found);
}

TEST(DataTables, KeptBlocksAreReusedForAnEqualLength)
{
    RegDataSlot slot;
    std::vector<std::uint8_t> a(100, 1), b(100, 2), c(60, 3);
    const std::uint8_t* first = slot.keep(a.data(), 100);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, a.data()) << "a copy";
    // The block is overwritten in place, so a pointer from the earlier call now sees the new
    // bytes: first[99] changes from 1 to 2.
    EXPECT_EQ(slot.keep(b.data(), 100), first) << "same length: same block";
    EXPECT_EQ(first[99], 2);
    const std::uint8_t* third = slot.keep(c.data(), 60);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(slot.length(), 60u);
    EXPECT_EQ(third[0], 3);
    EXPECT_EQ(slot.keep(nullptr, 60), nullptr);
    EXPECT_EQ(slot.keep(c.data(), 0), nullptr);
    EXPECT_EQ(slot.block(), third) << "a refused sub-file keeps the block";
}
