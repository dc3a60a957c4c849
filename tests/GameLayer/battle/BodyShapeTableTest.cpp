/*
 * Builds a small two-row table in memory and checks what lookups by row, direction and index
 * answer, first on good bytes and then with single fields damaged. The lookups mostly go through
 * one helper that returns the found flag with both coordinates, so a refused lookup can be
 * compared like a successful one. The last test uses the load handler, whose table must not depend
 * on the caller's buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/battle/BodyShapeTable.h"
#include "support/BodyShapeWriter.h"
#include "SystemLayer/core/ByteOrder.h"

using namespace testsupport;

namespace {

// Row 0: 4 cells a direction, bound 3; row 1: 1 cell a direction.
std::vector<std::uint8_t> twoRows()
{
    // Each cell names its own place: x is direction * 10 + index and y is minus the direction, so
    // {72, -7} can only be direction 7, index 2.
    BodyShapeRow square{3, 4, {}};
    for (int d = 0; d < 8; ++d)
        for (int i = 0; i < 4; ++i)
            square.cells.push_back({static_cast<std::int16_t>(d * 10 + i), static_cast<std::int16_t>(-d)});
    // Only two directions are written for this last row, so direction 2 would start behind the
    // final cell.
    BodyShapeRow single{1, 1, {{0, 0}, {-1, 1}}};
    return bodyShapeFile({square, single});
}

struct Cell {
    bool found;
    int x, y;
};

Cell cellOf(const BodyShapeTable& table, int row, int direction, int index)
{
    // Both outputs start at 77, so an expected 0 shows that a refused lookup clears them.
    Cell c{false, 77, 77};
    c.found = table.GetCell(row, direction, index, &c.x, &c.y);
    return c;
}

} // namespace

TEST(BodyShapeTable, CellsByRowDirectionAndIndex)
{
    std::vector<std::uint8_t> bytes = twoRows();
    BodyShapeTable table;
    ASSERT_TRUE(table.Attach(bytes.data(), bytes.size()));
    // The count is the cells per direction, 4, even though the bound of 3 refuses index 3.
    EXPECT_EQ(table.GetCellCount(0), 4);
    EXPECT_EQ(table.GetCellCount(1), 1);
    EXPECT_EQ(table.GetCellCount(2), 0);
    EXPECT_EQ(table.GetCellCount(-1), 0);
    struct Case {
        int row, direction, index;
        Cell expected;
    };
    const Case cases[] = {
        {0, 1, 0, {true, 10, -1}},  // the fifth cell of the row
        {0, 7, 2, {true, 72, -7}},
        {0, 0, 3, {false, 0, 0}},   // index equal to the bound
        {1, 1, 0, {true, -1, 1}},
        {1, 2, 0, {false, 0, 0}},   // past the end of the table
        {2, 0, 0, {false, 0, 0}},   // no such row
        {0, -1, 0, {false, 0, 0}},
    };
    for (const Case& c : cases) {
        Cell got = cellOf(table, c.row, c.direction, c.index);
        EXPECT_EQ(got.found, c.expected.found) << c.row << "/" << c.direction << "/" << c.index;
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
    int x = 5;
    EXPECT_TRUE(table.GetCell(0, 0, 1, &x, nullptr)) << "either output may be null";
    EXPECT_EQ(x, 1);
    EXPECT_FALSE(table.Attach(nullptr, 10));
}

TEST(BodyShapeTable, OffsetsAndCountsOutsideTheTableReadEmpty)
{
    std::vector<std::uint8_t> good = twoRows();
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    };
    // at is a byte offset, except that 0 selects the cells-per-direction field, four bytes into
    // row 1.
    const Case cases[] = {
        {"row count past the offsets", 4, 1000},
        {"row offset past the end", 12, 0xFFFFFF00u},
        {"row offset at the last bytes", 12, 0}, // patched below to size - 4
        {"huge cells per direction", 0, 0x7FFFFFFF},
        {"negative cells per direction", 0, 0x80000000u},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        std::size_t row1 = bytes::load_le32(bytes.data() + 12);
        if (c.at == 0)
            bytes::store_le32(bytes.data() + row1 + 4, c.value);
        else if (c.at == 12 && c.value == 0)
            bytes::store_le32(bytes.data() + 12, static_cast<std::uint32_t>(bytes.size() - 4));
        else
            bytes::store_le32(bytes.data() + c.at, c.value);
        BodyShapeTable table;
        ASSERT_TRUE(table.Attach(bytes.data(), bytes.size()));
        // Only the raised row count leaves row 1's own offset and cells intact, so only there is
        // its cell still found.
        EXPECT_EQ(cellOf(table, 1, 1, 0).found, c.at == 4) << c.name;
        // The results are ignored; the sweep passes by returning, also for rows beyond the claimed
        // 1000 and for direction 8.
        for (int row = 0; row < 3000; row += 7)
            for (int d = 0; d < 9; ++d)
                cellOf(table, row, d, 0);
    }
    BodyShapeTable shortTable;
    // Six bytes end inside the row count at byte 4, and the table then answers as if it had no
    // rows.
    ASSERT_TRUE(shortTable.Attach(good.data(), 6));
    EXPECT_EQ(shortTable.GetCellCount(0), 0);
    EXPECT_FALSE(cellOf(shortTable, 0, 0, 0).found);
}

TEST(BodyShapeTable, TheMasterTableHandlerKeepsItsCopy)
{
    std::vector<std::uint8_t> bytes = twoRows();
    ASSERT_TRUE(bodyShapeLoad(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    bytes.assign(bytes.size(), 0);
    EXPECT_EQ(bodyShapeTable().GetCellCount(0), 4) << "read from the kept copy";
    EXPECT_FALSE(bodyShapeLoad(nullptr, 10));
}
