/*
 * Builds small dungeon floors from map files made in memory and checks what the loader and the
 * grid functions leave behind. A floor starts as a MapFilePlan, often drawn in characters by
 * asciiMap, and goes either through build or through mapFile and the loader itself. The result is
 * one grid shared by the whole program, which the tests read back through cell functions that take
 * the row first. Tests that call the loader directly reset the grid before it, so an earlier floor
 * cannot pass for the result of the present call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "DungeonTestSupport.h"
#include "support/MapFileWriter.h"

using namespace testsupport;

namespace {

class DungeonMapTest : public DungeonTest {};

std::vector<std::uint8_t> roomFile(int width, int height)
{
    MapFilePlan plan;
    plan.width = static_cast<std::int16_t>(width);
    plan.height = static_cast<std::int16_t>(height);
    // The cells are packed by the plan's own width, not by the grid's stride of 50, so a file
    // larger than the grid can be written and offered to the loader.
    plan.cells.assign(static_cast<std::size_t>(width * height), asciiCell('.'));
    return mapFile(plan);
}

void cut(std::vector<std::uint8_t>& bytes, std::size_t size)
{
    // Keeps the first size bytes. The size must not be above the present length, or the start of
    // the erased range would lie past the end.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(size), bytes.end());
}

} // namespace

TEST_F(DungeonMapTest, HeaderCheckRefusesWhatDoesNotFitTheGrid)
{
    struct Case {
        const char* name;
        // edit changes the plan before it is written, so the file still fits together; damage
        // works on the finished bytes and can make header and length disagree.
        std::function<void(MapFilePlan&)> edit;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool accepted;
    };
    auto none = [](MapFilePlan&) {};
    auto intact = [](std::vector<std::uint8_t>&) {};
    // Sets 0x20, the bit the loader counts as a mark, on the first n cells. The plan has 8 x 8 =
    // 64 cells, so n must stay at or below 64.
    auto markCells = [](int n) {
        return [n](MapFilePlan& s) {
            for (int i = 0; i < n; ++i)
                s.cells[static_cast<std::size_t>(i)].flags |= 0x20;
        };
    };
    // The byte edits rely on the layout: a header of 12 bytes with the width at byte 8 and the
    // height at byte 10, low byte first, then 16 bytes for each cell and a point count of 4 bytes.
    // So F8 FF reads as -8, and a cut at 12 + 16 * 63 leaves 63 of the 64 cells.
    const Case cases[] = {
        {"a plain 8x8 floor", none, intact, true},
        {"bad magic", none, [](auto& b) { b[3] = 'X'; }, false},
        {"version 0", [](MapFilePlan& s) { s.version = 0; }, intact, false},
        {"second field -1", [](MapFilePlan& s) { s.secondField = -1; }, intact, false},
        {"width 0", none, [](auto& b) { b[8] = 0; }, false},
        {"height -8", none, [](auto& b) { b[10] = 0xF8; b[11] = 0xFF; }, false},
        {"shorter than a header", none, [](auto& b) { cut(b, 11); }, false},
        {"cut inside the cells", none, [](auto& b) { cut(b, 12 + 16 * 63); }, false},
        {"no point count", none, [](auto& b) { cut(b, b.size() - 4); }, false},
        {"points past the end", [](MapFilePlan& s) { s.points = {{1, 1}, {2, 2}}; },
         [](auto& b) { b.pop_back(); }, false},
        {"a count of 2^32-1 points", [](MapFilePlan& s) { s.pointCountOverride = 0xFFFFFFFF; }, intact, false},
        {"50 marked cells", markCells(50), intact, true},
        {"51 marked cells", markCells(51), intact, false},
        {"51 marked in version 1 (bit 5)",
         [](MapFilePlan& s) {
             s.version = 1;
             // Version 1 stores a bit number, so 5 turns into 0x20, a mark, and 3 into 0x08, which
             // is none. The stored 5 itself lacks bit 0x20, so the file is refused only if the
             // marks are counted after the conversion.
             for (int i = 0; i < 64; ++i)
                 s.cells[static_cast<std::size_t>(i)].flags = i < 51 ? 5 : 3;
         },
         intact, false},
    };
    for (const Case& c : cases) {
        MapFilePlan plan;
        plan.width = 8;
        plan.height = 8;
        // The cells have to exist before edit runs, since the marking edits index into them.
        plan.cells.assign(64, asciiCell('.'));
        c.edit(plan);
        std::vector<std::uint8_t> bytes = mapFile(plan);
        c.damage(bytes);
        // Without the reset the width of 8 from an accepted case would still stand, and the check
        // for a width of 0 after a refusal would fail.
        dunMapReset();
        EXPECT_EQ(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(dunGetMap()->width, 0) << c.name << ": the grid stays as the reset left it";
        }
    }
}

TEST_F(DungeonMapTest, TheLoaderKeepsTheLastAcceptedHeader)
{
    MapFilePlan plan = asciiMap({"....", "...."});
    // Version 3, second field 7, width 4 and height 2 all differ, so two fields read in the wrong
    // order would show.
    plan.version = 3;
    plan.secondField = 7;
    std::vector<std::uint8_t> bytes = mapFile(plan);
    dunMapReset();
    ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    // Taken by value, so the later load cannot change what is compared here.
    const MapFileHeader kept = dunGetLastMapHeader();
    EXPECT_EQ((std::vector<int>{kept.version, kept.reserved, kept.width, kept.height}), (std::vector<int>{3, 7, 4, 2}));
    // A refused file leaves it as it was.
    plan.version = 0;
    // Only the version differs from the accepted file, so it alone causes the refusal.
    bytes = mapFile(plan);
    // The reset clears the grid but not the kept header: the version read below is still 3.
    dunMapReset();
    ASSERT_FALSE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    EXPECT_EQ(dunGetLastMapHeader().version, 3);
}

TEST_F(DungeonMapTest, WidthOrHeightAboveFiftyIsRefused)
{
    // The first two sizes break one limit each, although they hold only 51 cells; 50 x 50 fills
    // the grid's 2500 cells exactly and is accepted.
    for (auto [w, h] : {std::pair{51, 1}, std::pair{1, 51}, std::pair{50, 50}}) {
        std::vector<std::uint8_t> bytes = roomFile(w, h);
        dunMapReset();
        EXPECT_EQ(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f), w <= 50 && h <= 50) << w << "x" << h;
    }
}

TEST_F(DungeonMapTest, VersionOneStoresABitNumber)
{
    struct Case {
        std::int16_t version;
        std::uint16_t stored;
        std::uint16_t flags;
    };
    // In version 1 the stored number n becomes 1 << (n mod 32), cut to 16 bits, and 0 stays 0
    // instead of giving bit 0. So 33 gives 1 << 1 = 2, while 16 and 48 both give 0x10000, which is
    // lost in the cut. From version 2 on the field is taken as it is.
    const Case cases[] = {{1, 3, 0x8}, {2, 3, 3}, {1, 0, 0}, {1, 15, 0x8000}, {1, 16, 0}, {1, 33, 0x2}, {1, 48, 0}};
    for (const Case& c : cases) {
        MapFilePlan plan = asciiMap({"#.#"});
        plan.version = c.version;
        plan.at(0, 1).flags = c.stored;
        std::vector<std::uint8_t> bytes = mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
        // The bits 0x100, 0x200 and 0x400 are left out because the build sets them itself for
        // entrances and stairs. No expected value uses them, so the mask hides nothing.
        EXPECT_EQ(dunGetCellRecord(0, 1)->flags & ~0x700, c.flags) << "version " << c.version << " field " << c.stored;
        EXPECT_EQ(dunGetMap()->fileCells[1].flags, c.flags) << "the stored cell is converted too";
    }
}

TEST_F(DungeonMapTest, RowsKeepAStrideOfFiftyOnNarrowFloors)
{
    MapFilePlan plan;
    // With a width of 40, row 1 begins at index 40 in the file but at index 50 in the grid. A
    // plain copy of the file would put its first cell into cells[40], which is checked to be empty
    // below.
    plan.width = 40;
    plan.height = 2;
    plan.cells.assign(80, asciiCell('#'));
    plan.at(1, 0) = asciiCell('.');
    plan.at(1, 0).param[2] = 77;
    plan.cellBytes.assign(80, 0);
    // The separate byte for each cell moves in the same way, from 40 in the file to 50 in the
    // grid.
    plan.cellBytes[40] = 9;
    build(plan);
    const DungeonMap* map = dunGetMap();
    EXPECT_EQ(dunGetCellRecord(1, 0), &map->cells[50]);
    EXPECT_EQ(map->cells[50].terrain, 3);
    EXPECT_EQ(map->cells[50].param2, 77);
    EXPECT_EQ(map->fileBytes[50], 9);
    EXPECT_EQ(map->cells[40].terrain, 0) << "cells past the width stay empty";
}

TEST_F(DungeonMapTest, CellsOffTheFloorReadTheFallbackWallAndTakeNoWrites)
{
    build(asciiMap({"...", "...", "..."}));
    CHR_BASE someone;
    // (3, 0), (0, 3) and (49, 49) lie inside the 50 x 50 grid but off this 3 x 3 floor, so the
    // limit tested is the floor's size and not the grid's.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {49, 49}, {50, 0}};
    // All writes come before the first read. The places outside share the fallback, so a write
    // that got through at one of them would show at the others too.
    for (auto [row, column] : outside) {
        dunSetCellOccupant(row, column, 3, &someone);
        dunSetCellItem(row, column, 12, &someone);
        dunSetCellFlagBit(row, column, 3);
        dunSetBlockMark(row, column, 1);
        dunSetRouteMark(row, column, 2);
    }
    for (auto [row, column] : outside) {
        const DunCell* cell = dunGetCellRecord(row, column);
        EXPECT_EQ(cell->readOnly, 1);
        EXPECT_EQ(cell->terrain, 1) << "off the floor is wall";
        EXPECT_EQ(dunGetCellOccupantKind(row, column), 0);
        EXPECT_EQ(dunGetCellChr(row, column), nullptr);
        EXPECT_EQ(dunGetCellObject(row, column), nullptr);
        EXPECT_EQ(dunGetTerrainClass(row, column, 0), 1);
        EXPECT_FALSE(dunTestCellFlagBit(row, column, 3));
        EXPECT_FALSE(dunHasBlockMark(row, column));
        EXPECT_FALSE(dunHasRouteMark(row, column));
        EXPECT_FALSE(dunIsSpawnFree(row, column));
    }
}

TEST_F(DungeonMapTest, OccupantsItemsAndMarks)
{
    build(asciiMap({"   ", " . "}));
    CHR_BASE enemy;
    CHR_BASE object;
    // The id serves as the answer of dunCellObjectActive below, which returns 31 and not just 1.
    object.dropItemId = 31;
    dunSetCellOccupant(1, 1, 3, &enemy);
    // An object has its own pointer in the cell: setting it after the enemy leaves both the enemy
    // and the occupant kind 3 in place.
    dunSetCellOccupant(1, 1, 4, &object);
    EXPECT_EQ(dunGetCellOccupantKind(1, 1), 3);
    EXPECT_EQ(dunGetCellChr(1, 1), &enemy);
    EXPECT_EQ(dunGetCellObject(1, 1), &object);
    EXPECT_EQ(dunCellObjectActive(1, 1), 31);

    dunSetCellItem(0, 1, 7, &object);
    EXPECT_TRUE(dunTestCellFlagBit(0, 1, 1));
    EXPECT_EQ(dunGetTerrainClass(0, 1, 0), 4) << "open ground with an item";
    // An item of 0 takes the item away again: flag bit 1 is cleared and the terrain class falls
    // back from 4 to 0.
    dunSetCellItem(0, 1, 0, nullptr);
    EXPECT_FALSE(dunTestCellFlagBit(0, 1, 1));
    EXPECT_EQ(dunGetTerrainClass(0, 1, 0), 0);

    // Block and route marks are kept by number. The "has" functions answer for any number, the
    // "test" function for one, and a clear names the number it takes away.
    dunSetBlockMark(1, 1, 6);
    EXPECT_TRUE(dunHasBlockMark(1, 1));
    dunClearBlockMark(1, 1, 6);
    EXPECT_FALSE(dunHasBlockMark(1, 1));
    dunSetRouteMark(1, 1, 3);
    EXPECT_TRUE(dunTestRouteMark(1, 1, 3));
    EXPECT_FALSE(dunTestRouteMark(1, 1, 2));
    dunClearRouteMark(1, 1, 3);
    EXPECT_FALSE(dunHasRouteMark(1, 1));
    EXPECT_EQ(dunGetTerrainClass(1, 1, 1), 3) << "terrain 3, kind 0";
}

TEST_F(DungeonMapTest, GatesCloseByIdOrAll)
{
    MapFilePlan plan = asciiMap({"GGG"});
    // param[0] is the gate's id, and two gates share id 7 so that one call has to close both. The
    // state is kept in param1, with 1 for closed.
    plan.at(0, 0).param[0] = 7;
    plan.at(0, 1).param[0] = 3;
    plan.at(0, 2).param[0] = 7;
    build(plan);
    dunCloseGates(7);
    EXPECT_EQ(dunGetCellRecord(0, 0)->param1, 1);
    EXPECT_EQ(dunGetCellRecord(0, 1)->param1, 0);
    EXPECT_EQ(dunGetCellRecord(0, 2)->param1, 1);
    // -1 matches every id, so the gate with id 3, left open so far, closes too.
    dunCloseGates(-1);
    EXPECT_EQ(dunGetCellRecord(0, 1)->param1, 1);
    dunOpenGates(3);
    EXPECT_EQ(dunGetCellRecord(0, 1)->param1, 0);
    EXPECT_EQ(dunGetCellRecord(0, 0)->param1, 1);
}

TEST_F(DungeonMapTest, SpawnBlocksClampToTheFloor)
{
    build(asciiMap({"......", "......", "......", "......"}));
    // The arguments run row0, column0, row1, column1. Rows 3 to 1 are an empty range and are not
    // swapped, so nothing is blocked.
    dunSetSpawnBlock(3, 5, 1, 9, 0);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 6; ++column)
            EXPECT_TRUE(dunIsSpawnFree(row, column)) << "row1 below row0 changes nothing";
    // The far corner (90, 90) is drawn in to (3, 5), the last cell, and both corners belong to the
    // block. A last argument of 0 blocks the cells and 1 frees them.
    dunSetSpawnBlock(2, 4, 90, 90, 0);
    EXPECT_FALSE(dunIsSpawnFree(3, 5));
    EXPECT_FALSE(dunIsSpawnFree(2, 4));
    EXPECT_TRUE(dunIsSpawnFree(1, 4));
    EXPECT_TRUE(dunIsSpawnFree(2, 3));
    // Clamped to (0, 0) to (2, 4), this frees (2, 4) but does not reach (3, 5), which stays
    // blocked.
    dunSetSpawnBlock(-5, -5, 2, 4, 1);
    EXPECT_TRUE(dunIsSpawnFree(2, 4));
    EXPECT_FALSE(dunIsSpawnFree(3, 5));
}

TEST_F(DungeonMapTest, StairsPairAndEntrancesAreFlagged)
{
    MapFilePlan plan = asciiMap({"#SS#", "#..#", "#.,,", "####"});
    // The pairing writes its direction, 2 for +x, into the high byte and must leave this low byte
    // alone: 0x0200 + 0x05 = 0x0205.
    plan.at(0, 1).param[0] = 0x0005;
    build(plan);
    const DunCell* first = dunGetCellRecord(0, 1);
    const DunCell* second = dunGetCellRecord(0, 2);
    EXPECT_EQ(first->param0, 0x0205) << "paired towards +x, the second direction tried; low byte kept";
    EXPECT_EQ(first->param3, 0);
    // Only the first stair cell of the pair carries the direction; the second is told apart by
    // 0xFFFF in param3.
    EXPECT_EQ(second->param3, 0xFFFF);
    EXPECT_EQ(second->param0 >> 8, 0);
    EXPECT_TRUE(first->flags & 0x400);
    EXPECT_TRUE(second->flags & 0x400);

    EXPECT_TRUE(dunGetCellRecord(2, 1)->flags & 0x100) << "room cell beside the passage";
    EXPECT_TRUE(dunGetCellRecord(2, 2)->flags & 0x200);
    EXPECT_FALSE(dunGetCellRecord(2, 3)->flags & 0x200) << "only the first neighbour found is marked";
    // This room cell meets the passage at (2, 2) only across a corner, which does not make it an
    // entrance.
    EXPECT_FALSE(dunGetCellRecord(1, 1)->flags & 0x100);
}

TEST_F(DungeonMapTest, MarkedCellsAndPointsAreListed)
{
    MapFilePlan plan = asciiMap({"*..", "..*", ".*."});
    for (int i = 0; i < 300; ++i)
        plan.points.push_back({static_cast<std::int8_t>(i % 50), static_cast<std::int8_t>(i / 50)});
    build(plan);
    ASSERT_EQ(dunGetMarkedCount(), 3);
    // Pairs of column and row. The list follows the map row by row, so (2, 1) comes before (1, 2).
    const int expected[3][2] = {{0, 0}, {2, 1}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dunGetMarkedColumn(i), expected[i][0]);
        EXPECT_EQ(dunGetMarkedRow(i), expected[i][1]);
    }
    EXPECT_EQ(dunGetPointCount(), 256) << "the first 256 points are kept";
    // Point 255 was written as 255 % 50 = 5 and 255 / 50 = 5. Index 256 answers -1 although the
    // file holds 300 points.
    EXPECT_EQ(dunGetPointColumn(255), 5);
    EXPECT_EQ(dunGetPointRow(255), 5);
    EXPECT_EQ(dunGetPointColumn(256), -1);

    plan.points.clear();
    // A second build without points has to drop the 256 of the first.
    build(plan);
    EXPECT_EQ(dunGetPointCount(), 0);
    EXPECT_EQ(dunGetPointRow(0), -1);
}

TEST_F(DungeonMapTest, WorldAndCellCoordinates)
{
    build(asciiMap({"."}));
    // Below 0 the value is cut towards 0 and then lowered by one: -0.5 gives -1, and -1.0 gives
    // -2, where rounding down would give -1.
    const std::pair<float, int> toCell[] = {{-0.5f, -1}, {0.99f, 0}, {0.0f, 0}, {3.5f, 3}, {-1.0f, -2}, {49.9f, 49}};
    for (auto [x, cell] : toCell)
        EXPECT_EQ(dunWorldToCell(x), cell) << x;
    // A cell's world position is its centre, so 3 becomes 3.5, which leads back to cell 3.
    EXPECT_FLOAT_EQ(dunCellToWorld(3), 3.5f);
    EXPECT_FLOAT_EQ(dunCellToWorld(0), 0.5f);
}

TEST_F(DungeonMapTest, FloodFillSpreadsOverRoomFloorOnly)
{
    build(asciiMap({
        "...#..",
        ".,.#..",
        "...#..",
        "######",
        "......",
    }));
    std::vector<std::int32_t> grid(2500, 0);
    // The fill's grid is indexed by column * 50 + row, the other way round from the map's cells
    // with row * 50 + column.
    auto at = [&](int column, int row) { return grid[static_cast<std::size_t>(column * 50 + row)]; };
    grid[static_cast<std::size_t>(2 * 50 + 0)] = 9; // (column 2, row 0) avoided by the caller
    dunFloodFill(grid.data(), 0, 0);
    EXPECT_EQ(at(0, 0), 2);
    EXPECT_EQ(at(2, 2), 2);
    // Reached down column 0, along row 2 and up column 2, since (1, 1) is passage floor and (2, 0)
    // is already taken.
    EXPECT_EQ(at(2, 1), 2) << "around the avoided cell";
    EXPECT_EQ(at(1, 1), 0) << "passage floor is not entered";
    EXPECT_EQ(at(2, 0), 9) << "the caller's value stays";
    EXPECT_EQ(at(4, 0), 0) << "beyond the wall";
    EXPECT_EQ(at(0, 4), 0);
    EXPECT_EQ(at(3, 0), 0) << "a wall cell whose entry is 0 is not entered";

    std::vector<std::int32_t> started(2500, 0);
    // Only entries of 0 are entered. The start itself is still set to 2, but its neighbours stay
    // at 0.
    started[0] = 1;
    dunFloodFill(started.data(), 0, 0);
    EXPECT_EQ(started[0], 2);
    EXPECT_EQ(started[1], 0) << "a start that was not 0 spreads nowhere";

    std::vector<std::int32_t> untouched(2500, 0);
    // Starts at 50 and at -1 lie outside 0 to 49 and must not write anywhere in the grid.
    dunFloodFill(untouched.data(), 50, 0);
    dunFloodFill(untouched.data(), 0, -1);
    EXPECT_EQ(std::count(untouched.begin(), untouched.end(), 0), 2500);
}

TEST_F(DungeonMapTest, TileShapesFollowTerrainAndWallNeighbours)
{
    // Row 0 first. The wall at (row 1, column 1) touches floor only at
    // (+1, +1); the walls at (row 3, column 3) and (row 0, column 5) make
    // corners; open ground and the second class have fixed shapes.
    MapFilePlan plan = asciiMap({
        "#### #",
        "##~~##",
        "##~.,~",
        "###.##",
        "##..##",
    });
    // Turns the room cell into stairs before the build, so its shape comes from the kind and not
    // from the terrain.
    plan.at(2, 3).kind = 2;
    plan.at(2, 3).param[3] = 2;
    build(plan);
    EXPECT_EQ(dunGetTileShape(0, 0), 2) << "a wall without floor around it";
    EXPECT_EQ(dunGetTileShape(0, 4), 45) << "open ground";
    EXPECT_EQ(dunGetTileShape(1, 2), 19) << "second class";
    EXPECT_EQ(dunGetTileShape(2, 3), 0) << "stairs whose fourth value is 2 have no tile";
    int passage = dunGetTileShape(2, 4);
    EXPECT_TRUE(passage >= 16 && passage <= 18) << passage;

    // Floor at k0 (0,-1) and k2 (-1,0): corner 2 + 1.
    EXPECT_EQ(dunGetTileShape(3, 4), 43);
    struct WallCase {
        const char* name;
        std::initializer_list<std::string_view> rows;
        int row, column;
        // Straight walls may take any of four shapes, so their cases give a range; corners have
        // one shape, and lo equals hi.
        int lo, hi;
    };
    // "Above" in the names means the next higher row, +z, which is the line below in the drawing:
    // the wall at (0, 0) with floor in row 1 has floor above it.
    const WallCase walls[] = {
        {"only (+1,+1) floor", {"##", "#."}, 0, 0, 36, 36},
        {"only (-1,+1) floor", {"##", ".#"}, 0, 1, 37, 37},
        {"floor above and to the right", {"#..", "...", "..."}, 0, 0, 40, 40},
        {"floor below and to the left", {"...", "...", "..#"}, 2, 2, 43, 43},
        {"floor above and to the left", {"..#", "...", "..."}, 0, 2, 41, 41},
        {"floor below and to the right", {"...", "...", "#.."}, 2, 0, 42, 42},
        {"floor only above", {"###", "...", "..."}, 0, 1, 20, 23},
        {"floor only below", {"...", "...", "###"}, 2, 1, 32, 35},
        {"floor only to the right", {"#..", "#..", "#.."}, 1, 0, 24, 27},
        {"floor only to the left", {"..#", "..#", "..#"}, 1, 2, 28, 31},
    };
    for (const WallCase& c : walls) {
        build(asciiMap(c.rows));
        int shape = dunGetTileShape(c.row, c.column);
        EXPECT_TRUE(shape >= c.lo && shape <= c.hi) << c.name << ": " << shape;
    }
}

TEST_F(DungeonMapTest, WallSidesFaceTheOtherShapes)
{
    // The one room floor cell is (1, 2), and each wall is asked on which side it sees it.
    // Direction step 2 gives bit 1, so +x reads 0x2, and step 0 gives 0x1.
    build(asciiMap({"~~~", "~~.", "~~~"}));
    // Bits by direction step 0, 2, 4, 6: +z, +x, -z, -x.
    EXPECT_EQ(dunGetWallSides(1, 1), 0x2) << "floor to the +x side";
    EXPECT_EQ(dunGetWallSides(0, 1), 0) << "the map edge does not count";
    EXPECT_EQ(dunGetWallSides(0, 2), 0x1) << "floor on the +z side";
    EXPECT_EQ(dunGetWallSides(1, 2), 0) << "not second-class terrain";
}

TEST_F(DungeonMapTest, DecorationsMarkPlainWallsNowAndThen)
{
    // Every draw is 0: the first wall tests its block and finds it whole.
    int zeros[400] = {};
    // Queued before the build because the decorations are drawn while the floor is built.
    mgsRandTestQueue(zeros, 400);
    build(asciiMap({"###", "###", "###"}));
    // The block of (0, 0) covers rows and columns 0 and 1. The one of (0, 2) would need column 3,
    // which is off the floor.
    EXPECT_EQ(dunGetDecoration(0, 0), 44) << "a whole 2x2 block of plain walls";
    EXPECT_EQ(dunGetDecoration(0, 2), 45) << "at the edge the block is not whole";
}

TEST_F(DungeonMapTest, RoomGatesTurnHouseDoorsIntoOpenGates)
{
    MapFilePlan plan = asciiMap({
        "#,#",
        ",.,",
        "#.#",
    });
    // The monster room's house is the one centre cell.
    CMapEveMHouse& house = roomEveMonsterHouse();
    house.active = 1;
    // All four edges are 1, so the house covers (1, 1) alone, and the three passage cells around
    // it are its doors.
    house.rect[0] = house.rect[1] = house.rect[2] = house.rect[3] = 1;
    // The two draws lie on either side of the limit: 100 still makes gates, 101 does not.
    for (int draw : {101, 100}) {
        build(plan);
        // Closing all gates before the doors become gates must not carry over: the new gates start
        // open.
        dunCloseGates(-1);
        int queued[] = {draw};
        // One draw decides for the whole house, so its three doors turn into gates together or not
        // at all.
        mgsRandTestQueue(queued, 1);
        dunAddRoomGates();
        bool gates = draw <= 100;
        for (auto [row, column] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 2}}) {
            const DunCell* cell = dunGetCellRecord(row, column);
            EXPECT_EQ(cell->kind, gates ? 10 : 0) << "draw " << draw;
            EXPECT_EQ(cell->param1, 0) << "open";
        }
        EXPECT_EQ(dunGetCellRecord(2, 1)->kind, 0) << "room floor stays";
    }
}

TEST_F(DungeonMapTest, SavedCellsComeBack)
{
    build(asciiMap({"..."}));
    CHR_BASE enemy;
    // The copy is taken before the enemy and the mark are set, so restoring it removes both.
    dunSaveCells();
    dunSetCellOccupant(0, 1, 3, &enemy);
    dunSetBlockMark(0, 2, 0);
    dunRestoreCells();
    EXPECT_EQ(dunGetCellChr(0, 1), nullptr);
    EXPECT_FALSE(dunHasBlockMark(0, 2));
}

TEST_F(DungeonMapTest, SwitchesAndSelection)
{
    dunResetSwitches();
    EXPECT_EQ(dunGetSelection(), -1);
    dunSetSwitch(3);
    // Number 8 is ignored without an error and reads back as 0.
    dunSetSwitch(8);
    EXPECT_EQ(dunGetSwitch(3), 1);
    EXPECT_EQ(dunGetSwitch(8), 0);
    dunSetSelection(5);
    EXPECT_EQ(dunGetSelection(), 5);
    // One reset clears the switches and also sets the selection back to -1, which means none.
    dunResetSwitches();
    EXPECT_EQ(dunGetSwitch(3), 0);
    EXPECT_EQ(dunGetSelection(), -1);
}
