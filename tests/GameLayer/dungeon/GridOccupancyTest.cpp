/*
 * Checks which cells characters, items and objects may take in the dungeon grid, and the helpers
 * around it: ring search, dash watch and cell lines. Grid tests draw a map with asciiMap, make it
 * current with build, change single cells and then ask. In the drawings # is a wall, . room floor,
 * a comma passage floor, a space open ground and ~ the second class. Cell functions take row
 * before column, whereas the map functions take x before z and the destination before the start.
 * Player, pad and data tables are global, so the fixture sets them up again for each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DungeonTestSupport.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/DataTables.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "support/DataTableWriter.h"

using namespace testsupport;

namespace {

constexpr std::int16_t E = kDataTableEmptyCell;
// Index of the body table in the collection that loadBodyTable builds, behind two empty tables.
constexpr int kBodyTable = 2;

// Range table 2, group 0: lines 0..3 empty, line 4 a 2x2 body; group 1 has
// no body at all.
void loadBodyTable()
{
    std::vector<std::pair<std::int16_t, std::int16_t>> cells;
    for (int line = 0; line < 4; ++line)
        for (int i = 0; i < 4; ++i)
            cells.push_back({E, E});
    // Offsets from the character's anchor cell: with the anchor at (2, 1) they cover (2, 1), (3,
    // 1), (2, 2) and (3, 2).
    for (auto cell : {std::pair<std::int16_t, std::int16_t>{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        cells.push_back(cell);
    std::vector<std::pair<std::int16_t, std::int16_t>> empty(20, {E, E});
    std::vector<std::uint8_t> table = dataTableFile({{4, 4, cells}, {4, 4, empty}});
    std::vector<std::uint8_t> empty0 = dataTableFile({});
    std::vector<std::uint8_t> sub = regDataCollection({empty0, empty0, table});
    ASSERT_TRUE(dataTablesLoadRegData(sub.data(), static_cast<std::int32_t>(sub.size())));
}

class GridOccupancyTest : public DungeonTest {
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        PC_CHR* player = chrGetPlayer();
        // The player object outlives a test, and a dash left over from one would change which
        // steps the next allows.
        player->SetDashing(0);
        player->SetDashCount(0);
        player->SetDashState(0);
        dataTablesInit();
        // The dash button is held: a dash goes on until the floor stops it.
        ASSERT_GE(VxPad_Init(2), 0);
        // The scheme is set before its dash button is asked for, and the pad is initialised before
        // its held buttons are written.
        setControlScheme(1);
        VxPad_Get(0)->held = controlSchemeButtonDash();
    }
    void TearDown() override
    {
        VxPad_Term();
        setControlScheme(0);
        dataTablesInit();
        DungeonTest::TearDown();
    }

    // Range row 0 is the group with the 2x2 pattern, so loadBodyTable has to run before such a
    // character is put on the grid.
    static void makeLarge(CHR_BASE& chr, int kind)
    {
        chr.SetBodySize(1);
        chr.SetRangeTable(kBodyTable);
        chr.SetRangeRow(0);
        chr.SetObjKind(kind);
        chr.SetActive(1);
    }

    // Every cell's occupant, to compare before and after.
    static std::vector<std::pair<int, CHR_BASE*>> occupancy()
    {
        std::vector<std::pair<int, CHR_BASE*>> all;
        // Kind and pointer are both kept, so a cell whose kind alone changed counts as a
        // difference.
        for (const DunCell& cell : dunGetMap()->cells)
            all.push_back({cell.occupantKind, cell.occupant});
        return all;
    }
};

} // namespace

TEST_F(GridOccupancyTest, StepsByMoverAndTerrain)
{
    struct Case {
        const char* name;
        std::initializer_list<std::string_view> rows;
        int fromX, fromZ, x, z;
        int mover, flyer, floater, ignoreTerrain;
        std::function<void()> prepare;
        bool allowed;
    };
    auto nothing = [] {};
    // Both objects are declared outside the loop because the lambdas below capture them by
    // reference.
    CHR_BASE support;
    CHR_BASE item;
    // Mover 1 is the player and 3 an enemy; occupant kind 2 is the support. The kind stored in the
    // cell decides, not the object: the same object swaps with the player as kind 2 and blocks him
    // as kind 3. Open ground refuses a walker and a plain flyer but takes a flyer that also
    // floats. An item lying there turns this round: the walker may step on it, flyer and floater
    // may not. Ignoring terrain opens a wall straight ahead, but not one reached diagonally.
    const Case cases[] = {
        {"player onto stairs", {".S"}, 0, 0, 1, 0, 1, 0, 0, 0, nothing, true},
        {"enemy onto stairs", {".S"}, 0, 0, 1, 0, 3, 0, 0, 0, nothing, false},
        {"enemy onto an exit", {".X"}, 0, 0, 1, 0, 3, 0, 0, 0, nothing, false},
        {"enemy onto a blocked cell", {".B"}, 0, 0, 1, 0, 3, 0, 0, 0, nothing, false},
        {"player onto a blocked cell", {".B"}, 0, 0, 1, 0, 1, 0, 0, 0, nothing, true},
        {"wall", {".#"}, 0, 0, 1, 0, 0, 0, 0, 0, nothing, false},
        {"wall, terrain ignored", {".#"}, 0, 0, 1, 0, 0, 0, 0, 1, nothing, true},
        {"open ground, walker", {". "}, 0, 0, 1, 0, 0, 0, 0, 0, nothing, false},
        {"open ground, flyer", {". "}, 0, 0, 1, 0, 0, 1, 0, 0, nothing, false},
        {"open ground, floater", {". "}, 0, 0, 1, 0, 0, 1, 1, 0, nothing, true},
        {"second class, walker", {".~"}, 0, 0, 1, 0, 0, 0, 0, 0, nothing, false},
        {"second class, flyer", {".~"}, 0, 0, 1, 0, 0, 1, 0, 0, nothing, true},
        {"item on open ground, walker", {". "}, 0, 0, 1, 0, 0, 0, 0, 0, [&] { dunSetCellItem(0, 1, 5, &item); }, true},
        {"item on open ground, flyer", {". "}, 0, 0, 1, 0, 0, 1, 0, 0, [&] { dunSetCellItem(0, 1, 5, &item); }, false},
        {"item on open ground, floater", {". "}, 0, 0, 1, 0, 0, 0, 1, 0, [&] { dunSetCellItem(0, 1, 5, &item); }, false},
        {"open gate", {",G"}, 0, 0, 1, 0, 3, 0, 0, 0, nothing, true},
        {"closed gate", {",G"}, 0, 0, 1, 0, 3, 0, 0, 0, [] { dunCloseGates(-1); }, false},
        {"block mark", {".."}, 0, 0, 1, 0, 1, 0, 0, 0, [] { dunSetBlockMark(0, 1, 5); }, false},
        {"player swaps with the support", {".."}, 0, 0, 1, 0, 1, 0, 0, 0,
         [&] { dunSetCellOccupant(0, 1, 2, &support); }, true},
        {"enemy onto the support", {".."}, 0, 0, 1, 0, 3, 0, 0, 0, [&] { dunSetCellOccupant(0, 1, 2, &support); }, false},
        {"player onto an enemy", {".."}, 0, 0, 1, 0, 1, 0, 0, 0, [&] { dunSetCellOccupant(0, 1, 3, &support); }, false},
        {"off the floor", {".."}, 1, 0, 2, 0, 0, 0, 0, 0, nothing, false},
        {"negative cell", {".."}, 0, 0, -1, 0, 0, 0, 0, 0, nothing, false},
        {"diagonal between room cells", {".#", "#."}, 0, 0, 1, 1, 0, 0, 0, 0, nothing, true},
        {"diagonal from a passage past floor", {",,", ",,"}, 0, 0, 1, 1, 0, 0, 0, 0, nothing, false},
        {"diagonal from a passage past second class", {",~", "~,"}, 0, 0, 1, 1, 0, 0, 0, 0, nothing, true},
        {"diagonal into a wall", {",~", "~#"}, 0, 0, 1, 1, 0, 0, 0, 1, nothing, false},
    };
    for (const Case& c : cases) {
        // The map is rebuilt before the preparation runs, so closed gates, marks and occupants go
        // into this case's map and do not carry over.
        build(asciiMap(c.rows));
        c.prepare();
        // The destination goes first in this call, whereas the table lists the start first.
        EXPECT_EQ(mapCanStep(c.x, c.z, c.fromX, c.fromZ, c.mover, c.flyer, c.floater, c.ignoreTerrain), c.allowed)
            << c.name;
    }
}

TEST_F(GridOccupancyTest, ThePlayersDashStopsOnMarkedCells)
{
    // The exclamation marks are cells where a dash stops: columns 0 and 1 of row 0, but not column
    // 2.
    build(asciiMap({"!!.", "..."}));
    dunGetCellRecord(0, 1)->flags = 0x80; // room side of the stop, not a passage
    PC_CHR* player = chrGetPlayer();
    struct Case {
        int dashing, count, mode, fromX;
        bool stops;
    };
    // A stop needs the dashing flag, a dash count and a marked cell. In state 8 the mark in column
    // 0 is passed over, and the one in column 1, given flag 0x80 above, still stops the dash.
    const Case cases[] = {
        {1, 1, 0, 0, true},  {0, 1, 0, 0, false}, {1, 0, 0, 0, false},
        {1, 1, 8, 0, false}, {1, 1, 8, 1, true},  {1, 1, 0, 2, false},
    };
    for (const Case& c : cases) {
        player->SetDashing(c.dashing);
        player->SetDashCount(c.count);
        player->SetDashState(c.mode);
        EXPECT_EQ(mapDashStopsAt(c.fromX, 0), c.stops) << c.dashing << c.count << c.mode << c.fromX;
        // The step leads down to plain floor in row 1, so the dash stop alone decides the answer.
        EXPECT_EQ(mapCanStep(c.fromX, 1, c.fromX, 0, 1, 0, 0, 0), !c.stops);
        EXPECT_TRUE(mapCanStep(c.fromX, 1, c.fromX, 0, 3, 0, 0, 0)) << "only the player's dash stops";
    }
}

TEST_F(GridOccupancyTest, CornersAreCutOnlyPastFloor)
{
    // The corners are the two cells that touch both ends of a diagonal. From (0, 1) to (1, 2) they
    // are (1, 1), which is floor, and (0, 2), a wall: one wall is enough to refuse.
    build(asciiMap({",~#", "~,.", "#.,"}));
    EXPECT_TRUE(mapCanCutCorner(1, 1, 0, 0)) << "corners of the second class";
    EXPECT_TRUE(mapCanCutCorner(2, 1, 1, 1)) << "not diagonal";
    EXPECT_TRUE(mapCanCutCorner(2, 2, 1, 1)) << "floor corners";
    EXPECT_FALSE(mapCanCutCorner(1, 2, 0, 1)) << "the corner at column 0, row 2 is a wall";
    EXPECT_FALSE(mapCanCutCorner(3, 3, 2, 2)) << "outside the floor";
}

TEST_F(GridOccupancyTest, LargeBodiesOccupyTheirPatternAndTestsLeaveTheGridAsFound)
{
    loadBodyTable();
    build(asciiMap({
        ".....",
        ".....",
        "...#.",
        ".....",
    }));
    ENEMY_CHR boss;
    makeLarge(boss, 3);
    // Equal start and destination put the body on the grid for the first time.
    mapMoveChrCells(0, 0, 0, 0, 3, &boss);
    for (auto [x, z] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        EXPECT_EQ(dunGetCellChr(z, x), &boss);
        EXPECT_EQ(dunGetCellOccupantKind(z, x), 3);
    }
    EXPECT_EQ(dunGetCellChr(0, 2), nullptr);

    ENEMY_CHR other;
    other.SetObjKind(3);
    other.SetActive(1);
    mapMoveChrCells(3, 3, 3, 3, 3, &other);

    struct Case {
        int x, z, fromX, fromZ;
        bool allowed;
    };
    // Each case asks from (0, 0), since mapCanMoveChr only tests and the body stays where it is.
    // Its own cells do not block it: two of the four needed for (1, 0) are already its own.
    const Case cases[] = {
        {0, 0, 0, 0, true},  // stays on its own cells
        {1, 0, 0, 0, true},  // one step along
        {2, 1, 0, 0, false}, // (3, 2) is a wall
        {2, 2, 0, 0, false}, // onto the other enemy at (3, 3) and the wall
        {3, 0, 0, 0, true},  // cells (3..4, 0..1) are free
        {4, 0, 0, 0, false}, // half of the body leaves the floor
        {-1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        auto before = occupancy();
        EXPECT_EQ(mapCanMoveChr(c.x, c.z, c.fromX, c.fromZ, boss, 0, 0, 0), c.allowed) << c.x << "," << c.z;
        EXPECT_EQ(occupancy(), before) << "the grid is left as found";
    }

    // A body whose origin reaches past the floor and overlaps another
    // character: still left exactly as found.
    mapClearChrCells(0, 0, 3, &boss);
    mapMoveChrCells(4, 3, 4, 3, 3, &boss); // three of its cells lie off the floor
    // A move to (3, 3) would need this cell and the boss's own (4, 3). The refused test must
    // neither wipe out the other enemy nor take the boss off its cell.
    dunSetCellOccupant(3, 3, 3, &other);
    auto before = occupancy();
    EXPECT_FALSE(mapCanMoveChr(3, 3, 4, 3, boss, 0, 0, 0));
    EXPECT_EQ(occupancy(), before);
    EXPECT_EQ(dunGetCellChr(3, 4), &boss);
    EXPECT_EQ(dunGetCellChr(3, 3), &other);
}

TEST_F(GridOccupancyTest, MovesFollowTheCharactersLife)
{
    loadBodyTable();
    build(asciiMap({"......", "......", "......"}));
    ENEMY_CHR small;
    small.SetObjKind(3);
    small.SetActive(1);
    mapMoveChrCells(1, 1, 1, 1, 3, &small);
    mapMoveSmallChr(2, 1, 1, 1, 3, &small);
    EXPECT_EQ(dunGetCellChr(1, 1), nullptr);
    EXPECT_EQ(dunGetCellChr(1, 2), &small);
    // Even for an inactive character the move has to clear the old cell, or the character would go
    // on blocking it.
    small.SetActive(0);
    mapMoveSmallChr(3, 1, 2, 1, 3, &small);
    EXPECT_EQ(dunGetCellChr(1, 2), nullptr) << "the origin is emptied";
    EXPECT_EQ(dunGetCellChr(1, 3), nullptr) << "an inactive character takes no cell";

    ENEMY_CHR boss;
    makeLarge(boss, 3);
    mapMoveChrCells(0, 0, 0, 0, 3, &boss);
    // The old and new blocks do not overlap, so the whole old block must come free; two opposite
    // cells of it are checked.
    mapMoveChrCells(2, 1, 0, 0, 3, &boss);
    EXPECT_EQ(dunGetCellChr(0, 0), nullptr);
    EXPECT_EQ(dunGetCellChr(1, 1), nullptr);
    for (auto [x, z] : {std::pair{2, 1}, std::pair{3, 1}, std::pair{2, 2}, std::pair{3, 2}})
        EXPECT_EQ(dunGetCellChr(z, x), &boss);
    boss.SetActive(0);
    // Nothing moves here, as start and destination are equal; for an inactive body the call only
    // takes it off the grid.
    mapMoveChrCells(2, 1, 2, 1, 3, &boss);
    EXPECT_EQ(dunGetCellChr(1, 2), nullptr) << "an inactive body is lifted";

    ENEMY_CHR object;
    // Kind 4 sends the character to the object slot, although its type is ENEMY_CHR like the
    // others.
    object.SetObjKind(4);
    object.SetActive(1);
    mapMoveSmallChr(4, 0, 4, 0, 4, &object);
    EXPECT_EQ(dunGetCellObject(0, 4), &object);
    EXPECT_EQ(dunGetCellChr(0, 4), nullptr) << "map objects take the object slot";
}

TEST_F(GridOccupancyTest, StaleOccupantsArePurged)
{
    loadBodyTable();
    build(asciiMap({"......", "......", "......"}));
    ENEMY_CHR boss;
    makeLarge(boss, 3);
    boss.SetHitGroup(1);
    // The purge compares the cells that name a character with the character's own cellX and cellZ.
    // Anchored here, the boss covers (2, 0) to (3, 1).
    boss.cellX = 2;
    boss.cellZ = 0;
    ENEMY_CHR small;
    small.SetObjKind(3);
    small.SetHitGroup(1);
    small.cellX = 5;
    small.cellZ = 2;
    ENEMY_CHR unhittable;
    unhittable.SetHitGroup(0);
    unhittable.cellX = 0;
    unhittable.cellZ = 0;
    // These entries are written past the move functions, so they can disagree with the anchor: (2,
    // 0) and (3, 1) belong to the body, (0, 2) does not.
    for (auto [x, z] : {std::pair{2, 0}, std::pair{3, 1}, std::pair{0, 2}})
        dunSetCellOccupant(z, x, 3, &boss);
    dunSetCellOccupant(2, 5, 3, &small);
    dunSetCellOccupant(2, 4, 3, &small);
    // By its own fields it stands in row 0 but it is entered in row 1, so only its hit group keeps
    // it from being purged.
    dunSetCellOccupant(1, 0, 3, &unhittable);
    mapPurgeStaleOccupants();
    EXPECT_EQ(dunGetCellChr(0, 2), &boss) << "the anchor";
    EXPECT_EQ(dunGetCellChr(1, 3), &boss) << "a body cell";
    EXPECT_EQ(dunGetCellChr(2, 0), nullptr) << "stale";
    EXPECT_EQ(dunGetCellChr(2, 5), &small);
    EXPECT_EQ(dunGetCellChr(2, 4), nullptr);
    EXPECT_EQ(dunGetCellChr(1, 0), &unhittable) << "hit group 0 is left alone";
}

TEST_F(GridOccupancyTest, RingsCircleTheCentreInOrder)
{
    ringTableBuild();
    EXPECT_EQ(ringGetCount(0), 1);
    EXPECT_EQ(ringGetCount(1), 8);
    // Ring r has 8 * r cells, here 8 * 49 = 392. Ring 50 is past the table and has none.
    EXPECT_EQ(ringGetCount(49), 392);
    EXPECT_EQ(ringGetCount(50), 0);
    // The order runs from the corner (-1, -1) along the side of lowest z, then round through (1,
    // 1) and back to (-1, 0).
    const int ring1[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    for (int i = 0; i < 8; ++i) {
        int dx = 0;
        int dz = 0;
        ASSERT_TRUE(ringGetCell(1, i, &dx, &dz));
        EXPECT_EQ(dx, ring1[i][0]);
        EXPECT_EQ(dz, ring1[i][1]);
    }
    // A cell's ring is the larger of its two distances from the centre, so (3, -2) is on ring 3.
    for (int r = 1; r < 50; ++r)
        for (int i = 0; i < ringGetCount(r); ++i) {
            int dx = 0;
            int dz = 0;
            ringGetCell(r, i, &dx, &dz);
            EXPECT_EQ(std::max(std::abs(dx), std::abs(dz)), r);
        }
}

TEST_F(GridOccupancyTest, PlaceableCellsAreFoundNearestFirst)
{
    ringTableBuild();
    build(asciiMap({".....", ".....", ".....", ".....", "....."}));
    int x = -1;
    int z = -1;
    // The last two arguments are the first and last ring to search.
    ASSERT_TRUE(ringFindPlaceable(&x, &z, 2, 2, 0, 3));
    EXPECT_EQ(std::pair(x, z), std::pair(2, 2)) << "ring 0 is the centre";
    // Entry 5 of ring 1 is (0, 1), so from the centre (2, 2) the first cell tried is (2, 3).
    ASSERT_TRUE(ringFindPlaceable(&x, &z, 2, 2, 1, 3));
    EXPECT_EQ(std::pair(x, z), std::pair(2, 3)) << "ring 1 starts at entry 5 and walks back";

    // Only a far corner is free; rings beyond 49 are not looked for.
    MapFilePlan plan;
    plan.width = 50;
    plan.height = 50;
    // All is wall but (49, 49), which is on ring 49 seen from (0, 0). A search up to ring 50 finds
    // it, one up to 48 does not, and a range from 3 to 2 finds nothing.
    plan.cells.assign(2500, asciiCell('#'));
    plan.at(49, 49) = asciiCell('.');
    build(plan);
    ASSERT_TRUE(ringFindPlaceable(&x, &z, 0, 0, 1, 50));
    EXPECT_EQ(std::pair(x, z), std::pair(49, 49));
    EXPECT_FALSE(ringFindPlaceable(&x, &z, 0, 0, 1, 48));
    EXPECT_FALSE(ringFindPlaceable(&x, &z, 0, 0, 3, 2));
}

TEST_F(GridOccupancyTest, PlacementTests)
{
    MapFilePlan plan = asciiMap({"..,S", ".  ."});
    // Both cells are drawn as room floor, so their kind alone changes the answers: 7 is the item
    // cell, 1 the start cell.
    plan.at(1, 3).kind = 7;
    plan.at(1, 0).kind = 1;
    build(plan);
    ENEMY_CHR object;
    object.dropItemId = 9;
    struct Case {
        const char* name;
        int z, x;
        bool item, item1, drop, object;
    };
    // Closes row 0, column 1 to all four questions, while column 0 beside it stays open.
    dunSetSpawnBlock(0, 1, 0, 1, 0);
    dunSetCellOccupant(1, 2, 4, &object); // an active object on open ground
    // With last argument 0 dunCanPlaceItem accepts only the plain room floor here, with 1 only the
    // item cell. Dropping also works in a passage, and an object may stand on the start cell,
    // where no item goes.
    const Case cases[] = {
        {"room floor", 0, 0, true, false, true, true},
        {"spawn-blocked floor", 0, 1, false, false, false, false},
        {"passage floor", 0, 2, false, false, true, true},
        {"stairs", 0, 3, false, false, false, false},
        {"start cell", 1, 0, false, false, false, true},
        {"open ground", 1, 1, false, false, false, false},
        {"active object", 1, 2, false, false, false, false},
        {"item cell", 1, 3, false, true, false, false},
        {"off the floor", 2, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dunCanPlaceItem(c.z, c.x, 0), c.item) << c.name;
        EXPECT_EQ(dunCanPlaceItem(c.z, c.x, 1), c.item1) << c.name;
        EXPECT_EQ(dunCanDropItem(c.z, c.x), c.drop) << c.name;
        EXPECT_EQ(dunCanPlaceObject(c.z, c.x), c.object) << c.name;
    }
}

TEST_F(GridOccupancyTest, DashWatchStopsWhereTheCorridorChanges)
{
    // Row 0 first; the dash runs along row 1.
    struct Step {
        // The direction d is 2 toward higher x and 6 toward lower x.
        int x, z, d;
        int stop;
    };
    struct Case {
        const char* name;
        std::initializer_list<std::string_view> rows;
        int startX, startZ;
        std::vector<Step> steps;
    };
    // Stops for things ahead come one cell early: stairs at x 3 stop the dash at x 2, and a wall
    // that changes above x 2 stops it at x 1. A side passage stops it right beside the opening, at
    // x 3. Going from a room into a passage is no stop.
    const Case cases[] = {
        {"a side passage opens", {"#######", ",,,,,,,", "###,###"}, 0, 1, {{1, 1, 2, 0}, {2, 1, 2, 0}, {3, 1, 2, 1}}},
        {"arriving along the passage at a room", {"######", "...,,,", "######"}, 5, 1, {{4, 1, 6, 0}, {3, 1, 6, 1}}},
        {"leaving the room onto the passage", {"######", "...,,,", "######"}, 2, 1, {{3, 1, 2, 0}, {4, 1, 2, 0}}},
        {"stairs ahead", {"#####", ",,,S,", "#####"}, 0, 1, {{1, 1, 2, 0}, {2, 1, 2, 1}}},
        {"the corridor walls change", {"##~##", ",,,,,", "#####"}, 0, 1, {{1, 1, 2, 1}}},
        {"the same cell again", {"#####", ",,,,,", "#####"}, 0, 1, {{1, 1, 2, 0}, {1, 1, 2, 0}}},
    };
    for (const Case& c : cases) {
        build(asciiMap(c.rows));
        // Reset once for each case, not for each step, so later steps build on what the earlier
        // ones left in the watch.
        dashWatchReset(c.startX, c.startZ);
        for (const Step& s : c.steps) {
            EXPECT_EQ(dashWatchCheck(s.x, s.z, s.d), s.stop) << c.name << " at " << s.x;
            // The result is also left on the player, a 0 included, so an old stop does not linger.
            EXPECT_EQ(chrGetPlayer()->stopResult, s.stop);
        }
    }
    build(asciiMap({"#####", ",,,,,", "#####"}));
    dashWatchReset(0, 1);
    // The same step in the same corridor gave 0 above, so the released button is what stops it.
    VxPad_Get(0)->held = 0;
    EXPECT_EQ(dashWatchCheck(1, 1, 2), 1) << "the dash button was released";
}

TEST_F(GridOccupancyTest, DashWatchStopsNextToADownedSupport)
{
    build(asciiMap({"#####", ",,,,,", "#####"}));
    SUP_CHR support;
    support.SetBaseMaxHp(10);
    // The support is on x 2, straight ahead of the cell checked, x 1. With 5 hit points it does
    // not stop the dash, with 0 it does.
    dunSetCellOccupant(1, 2, 2, &support);
    for (std::uint64_t hp : {5u, 0u}) {
        support.SetHp(hp, 0);
        dashWatchReset(0, 1);
        EXPECT_EQ(dashWatchCheck(1, 1, 2), hp == 0 ? 1 : 0) << hp;
    }
}

TEST_F(GridOccupancyTest, LinesWalkCellsWithinTheirBounds)
{
    CellLine line{};
    line.lowColumn = 0;
    line.lowRow = 0;
    // The low bounds are inside and the ends are not: columns and rows run from 0 to 49.
    line.columnEnd = 50;
    line.rowEnd = 50;
    struct Case {
        int x0, z0, x1, z1, count;
        std::vector<std::pair<int, int>> start; // the first cells
        int stored;
    };
    // A count of -1 makes cellLineWalk stop at the end point; a larger count runs past it until
    // the bounds. The longer axis moves one cell a step and the other is rounded: from (10, 10) to
    // (12, 11) the middle z is 10.5, stored as 11. The line toward x -5 leaves the bounds after x
    // 1 and 0, so two cells are stored.
    const Case cases[] = {
        {0, 0, 3, 1, -1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, 4},
        {0, 0, 3, 1, 100, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}, 50},
        {0, 0, 1, 3, -1, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}, 4},
        {5, 5, 2, 5, -1, {{5, 5}, {4, 5}, {3, 5}, {2, 5}}, 4},
        {2, 2, 2, 2, -1, {{2, 2}}, 1},
        {0, 0, 40, 49, 500, {{0, 0}}, 50},
        {10, 10, 12, 11, 3, {{10, 10}, {11, 11}, {12, 11}}, 3},
        {1, 1, -5, 1, -1, {{1, 1}, {0, 1}}, 2},
    };
    for (const Case& c : cases) {
        std::int8_t columns[100];
        std::int8_t rows[100];
        int n = cellLineWalk(line, c.x0, c.z0, c.x1, c.z1, columns, rows, c.count);
        EXPECT_EQ(n, c.stored) << c.x0 << "," << c.z0 << " to " << c.x1 << "," << c.z1 << " count " << c.count;
        // Comparison also ends at n, because the arrays are not initialised past the cells
        // written.
        for (std::size_t i = 0; i < c.start.size() && static_cast<int>(i) < n; ++i)
            EXPECT_EQ((std::pair<int, int>(columns[i], rows[i])), c.start[i]) << i;
    }

    cellLineBuild(line, 0, 0, 3, 1, -1);
    EXPECT_EQ(cellLineCount(line), 50) << "count -1 keeps going past (3, 1) to the bounds";
    // The answer is a position on the line, or -1: at x 3 the line is on z 1, so (3, 2) is not
    // part of it.
    EXPECT_EQ(cellLineFind(line, 3, 1), 3);
    EXPECT_EQ(cellLineFind(line, 3, 2), -1);
    int x = 0;
    int z = 0;
    // Indexes outside the line are held to its ends: 99 becomes 49, where z is 49 / 3 = 16.33,
    // rounded to 16, and -4 becomes 0.
    cellLineGet(line, 99, &x, &z);
    EXPECT_EQ(std::pair(x, z), std::pair(49, 16));
    cellLineGet(line, -4, &x, &z);
    EXPECT_EQ(std::pair(x, z), std::pair(0, 0));
}
