/*
 * Generates floors from fixed seeds and checks the cell grid, object grid and range records they
 * leave. A helper sets the global dungeon kind and random seed, then initialises and runs a fresh
 * generator, so a floor follows from its arguments and the room templates in force. Cell class 1
 * is wall; object kind 1 is the start, 2 the stairs and 8 one cell of the exit that replaces the
 * stairs in dungeon kind 3. Some tests go on to build the global dungeon map from the result,
 * resetting it before each build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "DungeonTestSupport.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/system/DunRunState.h"
#include "support/ByteWriter.h"
#include "support/FloorTableWriter.h"

using namespace testsupport;

namespace {

// Both parts live on the heap, so returning this by value moves two pointers and the object grid
// keeps the address that genInit was given.
struct Generated {
    std::unique_ptr<FloorGenerator> generator = std::make_unique<FloorGenerator>();
    std::unique_ptr<GenObjectGrid> objects = std::make_unique<GenObjectGrid>();
};

// Kind and seed are set again for each floor before the generator runs, so floors made earlier do
// not influence it. The 4 is the smallest room side, on which the range limits checked below
// depend. A wantRanges of 0 leaves the number of ranges open; 1 forces a single one.
Generated generate(std::uint32_t seed, int rows, int columns, int kind, int wantRanges = 0)
{
    runSetDungeonKind(kind);
    mgsRandTestSeed(seed);
    Generated g;
    genInit(*g.generator, g.objects.get(), rows, columns, 4, wantRanges);
    dunGenerateFloor(*g.generator);
    return g;
}

bool isFloor(const FloorGenerator& g, int row, int column)
{
    return genCellClass(g, row, column) != 1;
}

class FloorGeneratorTest : public DungeonTest {
protected:
    // The templates and the kind are global and would otherwise shape the floors of whichever test
    // runs next.
    void TearDown() override
    {
        dunSetRoomTemplates(nullptr, 0);
        runSetDungeonKind(0);
        DungeonTest::TearDown();
    }
};

} // namespace

// Thousands of floors over every size the floor record can ask for and every
// dungeon kind: each stays inside its clamped size with a wall ring, all of
// its floor is one walkable piece, and start and goal are distinct room cells.
TEST_F(FloorGeneratorTest, EveryFloorIsClosedConnectedAndHasItsCells)
{
    // The odd multipliers make 256 seeds in a row visit each byte value once for rows and once for
    // columns. Seed 0 asks for 11 by 5 with kind 1 and gets 11 by 6; seed 1 asks for 48 by 96 with
    // kind 2 and gets 48 by 50.
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        int rowByte = static_cast<int>((seed * 37u + 11u) % 256u);
        int columnByte = static_cast<int>((seed * 91u + 5u) % 256u);
        int kind = static_cast<int>(seed % 5u) + 1;
        Generated floor = generate(seed, rowByte, columnByte, kind);
        const FloorGenerator& g = *floor.generator;
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " rows " << rowByte << " columns " << columnByte
                                          << " kind " << kind);
        ASSERT_EQ(g.rows, std::clamp(rowByte, 6, 50));
        ASSERT_EQ(g.columns, std::clamp(columnByte, 6, 50));
        ASSERT_LE(g.rangeCount, 4);

        int startRow = -1, startColumn = -1, goals = 0, floorCells = 0;
        std::vector<std::pair<int, int>> exits;
        for (int row = 0; row < 50; ++row)
            for (int column = 0; column < 50; ++column) {
                // The upper bounds also take in everything past the floor in the 50 by 50 grid:
                // with 11 rows, rows 10 to 49 must be wall.
                bool ring = row == 0 || column == 0 || row >= g.rows - 1 || column >= g.columns - 1;
                if (ring) {
                    ASSERT_FALSE(isFloor(g, row, column)) << "at " << row << "," << column;
                }
                floorCells += isFloor(g, row, column) ? 1 : 0;
                const GenObjectCell& object = genObjCell(*floor.objects, row, column);
                if (object.kind == 1) {
                    startRow = row;
                    startColumn = column;
                } else if (object.kind == 2 || object.kind == 8) {
                    ++goals;
                    ASSERT_EQ(object.kind, kind == 3 ? 8 : 2);
                    if (object.kind == 8)
                        exits.push_back({row, column});
                }
            }
        ASSERT_GE(startRow, 0) << "a start cell";
        ASSERT_GE(genRoomOfCell(g, startRow, startColumn), 0);
        ASSERT_EQ(genCellClass(g, startRow, startColumn), 3);
        ASSERT_EQ(goals, kind == 3 ? 4 : 1);
        if (kind == 3) {
            // Pairs sort by row, then column, so exits[0] is the upper left cell. From (7,9) the
            // others must be (7,10), (8,9) and (8,10), a solid 2 by 2 block.
            std::sort(exits.begin(), exits.end());
            ASSERT_EQ(exits[1], (std::pair{exits[0].first, exits[0].second + 1}));
            ASSERT_EQ(exits[2], (std::pair{exits[0].first + 1, exits[0].second}));
            ASSERT_EQ(exits[3], (std::pair{exits[0].first + 1, exits[0].second + 1}));
            ASSERT_EQ(genCellClass(g, exits[0].first, exits[0].second), 3);
            ASSERT_EQ(genObjCell(*floor.objects, exits[0].first, exits[0].second).values[0], 3);
        }
        // For kind 3 the right side is 0, so no range may claim stairs. For other kinds the flag
        // is compared with its own truth value, which holds for 0 and 1 alone.
        for (int i = 0; i < g.rangeCount; ++i)
            ASSERT_EQ(g.ranges[i].hasStairs, 0 + (kind != 3 && g.ranges[i].hasStairs));

        // Orthogonal floor steps from the start reach every floor cell.
        std::vector<char> seen(2500, 0);
        std::vector<int> queue{startRow * 50 + startColumn};
        seen[static_cast<std::size_t>(queue[0])] = 1;
        // Entries stay in the queue while head moves along it, so its final size is the number of
        // cells reached. Cells are marked when queued, or one with two reached neighbours would
        // count twice.
        for (std::size_t head = 0; head < queue.size(); ++head) {
            int row = queue[head] / 50;
            int column = queue[head] % 50;
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : steps) {
                int r = row + step[0];
                int c = column + step[1];
                // The range tests come first because they end the evaluation before seen is
                // indexed with a cell outside the grid.
                if (r < 0 || r >= 50 || c < 0 || c >= 50 || seen[static_cast<std::size_t>(r * 50 + c)] ||
                    !isFloor(g, r, c))
                    continue;
                seen[static_cast<std::size_t>(r * 50 + c)] = 1;
                queue.push_back(r * 50 + c);
            }
        }
        ASSERT_EQ(static_cast<int>(queue.size()), floorCells) << "floor cut off from the start";
    }
}

// Kinds 2 and 3 cover both goal forms, single stairs and four-cell exit. Whole arrays are compared
// as raw bytes, so cells beyond the used size must repeat too.
TEST_F(FloorGeneratorTest, OneSeedRepeatsByteForByte)
{
    for (int kind : {2, 3}) {
        Generated a = generate(777, 50, 50, kind);
        Generated b = generate(777, 50, 50, kind);
        EXPECT_EQ(std::memcmp(a.generator->grid, b.generator->grid, sizeof a.generator->grid), 0);
        EXPECT_EQ(std::memcmp(a.objects->cells, b.objects->cells, sizeof a.objects->cells), 0);
        EXPECT_EQ(std::memcmp(a.generator->ranges, b.generator->ranges, sizeof a.generator->ranges), 0);

        dunMapReset();
        dunBuildFromGenerator(*a.generator, *a.objects, 1.0f);
        // The map is a single global, so the first result is copied out before the second build
        // overwrites it.
        std::vector<DunCell> first(dunGetMap()->cells, dunGetMap()->cells + kMapCells);
        dunMapReset();
        dunBuildFromGenerator(*b.generator, *b.objects, 1.0f);
        EXPECT_EQ(std::memcmp(first.data(), dunGetMap()->cells, sizeof(DunCell) * kMapCells), 0);
    }
}

// Ends are exclusive: a room from 1 to 5 covers cells 1 to 4. A room side of at least 4 plus a
// margin cell on either side gives the limit of 6 for a range.
TEST_F(FloorGeneratorTest, SplitsRespectTheMargins)
{
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        Generated floor = generate(seed, 50, 50, 2);
        const FloorGenerator& g = *floor.generator;
        ASSERT_GE(g.rangeCount, 1);
        ASSERT_LE(g.rangeCount, 4);
        for (int i = 0; i < g.rangeCount; ++i) {
            const GenRange& r = g.ranges[i];
            EXPECT_GE(r.rowEnd - r.rowStart, 6) << "a cut leaves minRoom + 2 on each side";
            EXPECT_GE(r.colEnd - r.colStart, 6);
            EXPECT_GE(r.roomColStart, r.colStart + 1);
            EXPECT_LE(r.roomColEnd, r.colEnd - 1);
            EXPECT_LE(r.roomColEnd - r.roomColStart, 14);
            EXPECT_GE(r.roomRowEnd - r.roomRowStart, 4);
        }
    }
    // A map 11 rows high cannot be cut across its rows.
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        // Two pieces of at least 6 rows would need 12, so each range starts at row 0; the 50
        // columns may still be cut.
        Generated floor = generate(seed, 11, 50, 2);
        for (int i = 0; i < floor.generator->rangeCount; ++i)
            EXPECT_EQ(floor.generator->ranges[i].rowStart, 0);
    }
}

// With one range the 50 by 50 floor stays uncut and the room's place is known: it starts just
// inside the wall ring and grows to the 14-cell limit, ending at 15. Start and stairs have to
// share it.
TEST_F(FloorGeneratorTest, OneRangeFillsItsRoom)
{
    Generated floor = generate(5, 50, 50, 2, 1);
    const FloorGenerator& g = *floor.generator;
    ASSERT_EQ(g.rangeCount, 1);
    const GenRange& r = g.ranges[0];
    EXPECT_EQ(r.roomRowStart, 1);
    EXPECT_EQ(r.roomColStart, 1);
    EXPECT_EQ(r.roomRowEnd - r.roomRowStart, 14);
    EXPECT_EQ(r.roomColEnd - r.roomColStart, 14);
    EXPECT_EQ(r.hasStart, 1);
    EXPECT_EQ(r.hasStairs, 1);
}

TEST_F(FloorGeneratorTest, TemplatesStampMiddleRoomsOfTheirSize)
{
    // The first 49 records cover each size from 4 by 4 to 10 by 10 and carry 2, which tells
    // stamped cells from the usual class 3. The 12 oversized ones carry 0, so using one would
    // show; they still count towards the 61.
    ByteWriter table;
    for (int w = 4; w <= 10; ++w)
        for (int h = 4; h <= 10; ++h)
            writeRoomTemplate(table, w, h, 1000, 2);
    // A record claiming a room larger than its cells is never taken.
    for (int w = 11; w <= 14; ++w)
        for (int h = 4; h <= 6; ++h)
            writeRoomTemplate(table, w, h, 1000, 0);
    ASSERT_TRUE(dunSetRoomTemplates(table.bytes().data(), static_cast<std::int32_t>(table.size())));
    EXPECT_EQ(dunGetRoomTemplateCount(), 61);
    int stamped = 0;
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        Generated floor = generate(seed, 50, 50, 2);
        const FloorGenerator& g = *floor.generator;
        for (int i = 0; i < g.rangeCount; ++i) {
            const GenRange& r = g.ranges[i];
            // The first and last range keep plain floor, so a floor of one or two ranges has
            // nothing to stamp; of four ranges, 1 and 2 qualify.
            bool middle = i > 0 && i < g.rangeCount - 1;
            bool fits = r.roomColEnd - r.roomColStart <= 10 && r.roomRowEnd - r.roomRowStart <= 10;
            int value = genCellClass(g, r.roomRowStart + 1, r.roomColStart + 1);
            EXPECT_EQ(value, middle && fits ? 2 : 3) << "seed " << seed << " range " << i;
            stamped += middle && fits ? 1 : 0;
        }
    }
    EXPECT_GT(stamped, 0);

    std::vector<std::uint8_t> many(static_cast<std::size_t>(kRoomTemplateSize) * 70, 0);
    EXPECT_TRUE(dunSetRoomTemplates(many.data(), static_cast<std::int32_t>(many.size())));
    EXPECT_EQ(dunGetRoomTemplateCount(), 64) << "the first 64 are kept";
}

TEST_F(FloorGeneratorTest, TheGridIsBuiltFromTheGenerator)
{
    Generated floor = generate(42, 30, 40, 2);
    const FloorGenerator& g = *floor.generator;
    dunMapReset();
    dunBuildFromGenerator(g, *floor.objects, 1.0f);
    dunAddRoomGates();
    const DungeonMap* map = dunGetMap();
    EXPECT_EQ(map->width, 40);
    EXPECT_EQ(map->height, 30);
    EXPECT_EQ(map->generated, 1);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 40; ++column) {
            const DunCell* cell = dunGetCellRecord(row, column);
            ASSERT_EQ(cell->terrain, genCellClass(g, row, column));
            ASSERT_EQ(cell->kind, genObjCell(*floor.objects, row, column).kind);
            ASSERT_EQ(cell->room, genRoomOfCell(g, row, column));
            // Exactly one of the bits 0x8 and 0x10 may be set on class 3 floor: 0x8 inside a room,
            // 0x10 where the room number is negative.
            if (cell->terrain == 3) {
                ASSERT_EQ(cell->flags & 0x18, cell->room >= 0 ? 0x8 : 0x10);
            }
            ASSERT_NE(dunGetTileShape(row, column), 0) << "tile shapes are computed by the room gates";
        }
    // Row 30 is one past the last row of the map, and the record handed out for it is marked
    // read-only.
    EXPECT_EQ(dunGetCellRecord(30, 0)->readOnly, 1);
}

// On the smallest floor the only room is 4 cells a side and its interior 2x2,
// which the exit can fill: the start still gets a cell of its own, off the
// stairs and the exit, whatever the kind, the seed, or the request clamped to
// 6 x 6.
TEST_F(FloorGeneratorTest, TheStartKeepsOffTheStairsAndTheExitOnTheSmallestFloor)
{
    const std::pair<int, int> requests[] = {{6, 6}, {0, 0}, {3, 5}, {-4, 6}, {6, 2}};
    for (int kind = 0; kind <= 5; ++kind)
        for (const auto& [rows, columns] : requests)
            for (std::uint32_t seed = 0; seed < 400; ++seed) {
                SCOPED_TRACE(::testing::Message() << "kind " << kind << " request " << rows << "x" << columns
                                                  << " seed " << seed);
                Generated floor = generate(seed, rows, columns, kind);
                const FloorGenerator& g = *floor.generator;
                ASSERT_EQ(g.rows, 6);
                ASSERT_EQ(g.columns, 6);
                int starts = 0, stairs = 0, exits = 0;
                int startRow = -1, startColumn = -1;
                for (int row = 0; row < 6; ++row)
                    for (int column = 0; column < 6; ++column) {
                        const int object = genObjCell(*floor.objects, row, column).kind;
                        starts += object == 1;
                        stairs += object == 2;
                        exits += object == 8;
                        if (object == 1) {
                            startRow = row;
                            startColumn = column;
                        }
                    }
                // One object a cell: a start on the stairs or the exit would leave fewer of them.
                ASSERT_EQ(starts, 1);
                ASSERT_EQ(stairs, kind == 3 ? 0 : 1);
                ASSERT_EQ(exits, kind == 3 ? 4 : 0);
                ASSERT_EQ(genCellClass(g, startRow, startColumn), 3);
                const int inRoom = genRoomOfCell(g, startRow, startColumn);
                ASSERT_GE(inRoom, 0);
                const GenRange& room = g.ranges[inRoom];
                ASSERT_EQ(room.hasStart, 1);
                // The start must avoid the room's outer cells: a room from 1 to 5 leaves rows and
                // columns 2 and 3. In kind 3 the exit therefore cannot take all four of these
                // cells.
                ASSERT_GT(startRow, room.roomRowStart);
                ASSERT_LT(startRow, room.roomRowEnd - 1);
                ASSERT_GT(startColumn, room.roomColStart);
                ASSERT_LT(startColumn, room.roomColEnd - 1);
            }
}
