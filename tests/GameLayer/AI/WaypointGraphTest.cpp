/*
 * Checks the waypoint graph that enemies walk by. A test lays out a small map, its waypoints
 * either listed or derived from the floor, and passes it to build(); wpBuildGraph() then makes the
 * graph that the queries read, so it has to run again after each build(). The tests go from single
 * lines through shortest paths to whole enemies, whose walk type and reach come from status
 * records. Those records sit in shared tables, which the fixture clears after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../dungeon/DungeonTestSupport.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "support/ChrTableWriters.h"

using namespace testsupport;

namespace {

class WaypointGraphTest : public DungeonTest {
protected:
    void TearDown() override
    {
        chrClearTables();
        DungeonTest::TearDown();
    }

    // Pairs are (column, row) in waypoint order, so a position in the result is the index that
    // wpDistance and the other queries take.
    static std::vector<std::pair<int, int>> waypoints()
    {
        std::vector<std::pair<int, int>> all;
        for (int i = 0; i < wpGraph().count; ++i)
            all.push_back({wpGraph().column[i], wpGraph().row[i]});
        return all;
    }

    // Status records: id 1 walks type 0 with reach r1, id 2 type 3 with reach r2.
    static void loadEnemies(std::int32_t reach1, std::int32_t reach2)
    {
        StatusRecordFields none;
        StatusRecordFields walker;
        walker.reach = reach1;
        StatusRecordFields ghostly;
        ghostly.walkType = 3;
        ghostly.reach = reach2;
        // A record's position is its character id. The default record fills id 0, which the target
        // characters use.
        std::vector<std::uint8_t> table = statusTable({none, walker, ghostly});
        ASSERT_TRUE(chrLoadStatusRecords(table.data(), table.size()));
    }

    static void place(CHR_BASE& chr, int kind, int id, int x, int z)
    {
        chr.SetKind(kind);
        chr.SetChrId(id);
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(z);
    }
};

// Neighbourhoods whose centre must become a waypoint: '#' is wall, and the centre is floor in
// each. Some drawings repeat, such as 22, 25, 28 and 34, so one failure can show up under several
// numbers.
const char* const kPatternRows[36][3] = {
    {"...", "...", "#.#"}, {"..#", "...", "..#"}, {"#.#", "...", "..."}, {"#..", "...", "#.."},
    {"###", "#..", "#.#"}, {"#.#", "#..", "###"}, {"#.#", "..#", "###"}, {"###", "..#", "#.#"},
    {"#.#", "#..", "#.#"}, {"#.#", "...", "###"}, {"#.#", "..#", "#.#"}, {"###", "...", "#.#"},
    {"##.", "#..", "#.#"}, {"..#", "#..", "###"}, {"#.#", "..#", ".##"}, {"###", "..#", "#.."},
    {"#.#", "#..", "##."}, {"###", "#..", "..#"}, {".##", "..#", "#.#"}, {"#..", "..#", "###"},
    {"..#", "...", "###"}, {"#..", "#..", "#.#"}, {"###", "...", "#.."}, {"#.#", "..#", "..#"},
    {"###", "...", "..#"}, {"###", "...", "#.."}, {"#.#", "..#", "..#"}, {"..#", "...", "###"},
    {"###", "...", "#.."}, {"#.#", "..#", "..#"}, {"..#", "...", "###"}, {"#..", "#..", "#.#"},
    {"..#", "...", "###"}, {"#..", "#..", "#.#"}, {"###", "...", "#.."}, {"#.#", "..#", "..#"},
};

} // namespace

TEST_F(WaypointGraphTest, APointListGivesTheWaypointsInFileOrder)
{
    MapFilePlan plan = asciiMap({"......", "......", "......"});
    plan.points = {{4, 1}, {0, 2}, {5, 0}};
    build(plan);
    wpBuildGraph();
    // By rows, (5, 0) would come first; the list order is what numbers the waypoints, and the
    // later tests take their indexes from it.
    EXPECT_EQ(waypoints(), (std::vector<std::pair<int, int>>{{4, 1}, {0, 2}, {5, 0}}));
}

TEST_F(WaypointGraphTest, CornersAndJunctionsOfTheFloorBecomeWaypoints)
{
    for (int p = 0; p < 36; ++p) {
        // A 5 x 5 floor of plain cells in a wall; the centre's neighbourhood
        // is drawn from the pattern (rows z - 1, z, z + 1).
        std::vector<std::string> rows(7, std::string(7, '#'));
        // Just the 3 x 3 block around (3, 3) is drawn and the rest stays wall, so the pattern
        // alone decides the outcome.
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                rows[static_cast<std::size_t>(3 + dz)][static_cast<std::size_t>(3 + dx)] =
                    kPatternRows[p][dz + 1][dx + 1] == '#' ? '#' : ',';
        MapFilePlan plan;
        plan.width = 7;
        plan.height = 7;
        for (const std::string& row : rows)
            for (char c : row)
                plan.cells.push_back(asciiCell(c));
        build(plan);
        wpBuildGraph();
        std::vector<std::pair<int, int>> all = waypoints();
        EXPECT_NE(std::find(all.begin(), all.end(), std::pair{3, 3}), all.end()) << "pattern " << p;
    }
    build(asciiMap({".......", ".......", ".......", ".......", "......."}));
    wpBuildGraph();
    std::vector<std::pair<int, int>> open = waypoints();
    EXPECT_EQ(std::find(open.begin(), open.end(), std::pair{3, 2}), open.end()) << "open floor is no waypoint";
    // This also holds for an empty list; what it rules out is a waypoint in column 0 or row 0.
    EXPECT_TRUE(std::all_of(open.begin(), open.end(), [](auto c) { return c.first >= 1 && c.second >= 1; }));
}

TEST_F(WaypointGraphTest, DistancesByWalkType)
{
    MapFilePlan plan = asciiMap({
        "..........",
        "..........",
        "....#.....",
        "..........",
        "....~.....",
        "..........",
    });
    // Pair 0-1 has the wall (4, 2) between its points and pair 2-3 the '~' cell (4, 4). Both are 8
    // - 1 = 7 apart, so the walk type alone decides between 7 and 32767, the value for no direct
    // line.
    plan.points = {{1, 2}, {8, 2}, {1, 4}, {8, 4}, {1, 0}};
    build(plan);
    wpBuildGraph();
    struct Case {
        int walkType, i, j;
        std::int16_t expected;
    };
    const Case cases[] = {
        {0, 0, 1, 32767}, // across the wall
        {3, 0, 1, 7},     // walk type 3 sees through everything
        {0, 2, 3, 32767}, // across second-class floor
        {1, 2, 3, 7},
        {2, 2, 3, 7},
        {1, 0, 1, 32767},
        {0, 0, 2, 2},
        {0, 0, 4, 2},
        {0, 0, 0, 32767},  // the diagonal
        {4, 0, 2, 32767},  // no such walk type
        {0, -1, 2, 32767}, // outside the table
        {0, 0, 300, 32767},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wpDistance(c.walkType, c.i, c.j), c.expected) << c.walkType << ": " << c.i << "-" << c.j;
    // The last argument decides whether block marks count: once the mark is set, the same line is
    // clear with 0 and blocked with 1.
    EXPECT_TRUE(wpLineClear(0, 1, 9, 1, 0, 0));
    dunSetBlockMark(1, 5, 2);
    EXPECT_TRUE(wpLineClear(0, 1, 9, 1, 0, 0)) << "terrain alone";
    EXPECT_FALSE(wpLineClear(0, 1, 9, 1, 0, 1)) << "with the block marks";
    // (4, 2) is the wall cell itself, so neighbouring cells pass even when one end is blocked.
    EXPECT_TRUE(wpLineClear(4, 2, 4, 3, 0, 0)) << "lines of length 1 are always clear";
}

TEST_F(WaypointGraphTest, ShortestPathsSumTheDirectDistances)
{
    // A room split by a wall with one gap: 0 and 2 see each other only
    // through 1 at the gap.
    MapFilePlan plan = asciiMap({
        "...#...",
        "...#...",
        ".......",
        "...#...",
        "...#...",
    });
    // A direct distance is column steps plus row steps: 0 to 1 is 2 + 2 = 4, 1 to 2 is 2, and 1 to
    // 3 is 3 + 2 = 5.
    plan.points = {{1, 0}, {3, 2}, {5, 2}, {6, 4}};
    build(plan);
    wpBuildGraph();
    ASSERT_EQ(wpDistance(0, 0, 2), 32767);
    const std::int16_t* r = wpShortestFrom(0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 4);
    EXPECT_EQ(r[2], 4 + 2);
    EXPECT_EQ(r[3], 4 + 5);
    EXPECT_EQ(r[4], 32767) << "past the waypoints";
    // Walk type 3 ignores the wall, so 0 sees 2 directly: 4 + 2 = 6, the same sum as through the
    // gap.
    EXPECT_EQ(wpShortestFrom(0, 9)[2], 6) << "a walk type above 3 walks as 3";
    EXPECT_EQ(wpShortestFrom(-5, 0)[0], 0) << "the source is kept to the table";
}

TEST_F(WaypointGraphTest, NearestSeesTheCell)
{
    MapFilePlan plan = asciiMap({
        ".....",
        "..#..",
        ".....",
    });
    plan.points = {{1, 1}, {4, 1}, {0, 0}};
    build(plan);
    wpBuildGraph();
    EXPECT_EQ(wpNearest(3, 1, 0), 1) << "(1, 1) is nearer on equal terms but behind the wall";
    // Waypoint 0 is 1 + 1 = 2 away and waypoint 2 is 2 + 0 = 2 away, so the lower index is kept.
    // The next check ties at 1 in the same way.
    EXPECT_EQ(wpNearest(2, 0, 0), 0) << "the first of equal distances wins";
    EXPECT_EQ(wpNearest(0, 1, 0), 0);
}

TEST_F(WaypointGraphTest, NoWaypointsMeansNoSearch)
{
    build(asciiMap({".......", ".......", "......."}));
    wpBuildGraph();
    ASSERT_EQ(wpGraph().count, 0);
    EXPECT_EQ(wpShortestFrom(0, 0), nullptr);
    EXPECT_EQ(wpNearest(3, 1, 0), -1);
    ENEMY_CHR enemy;
    EXPECT_EQ(wpBestToward(enemy, 3, 1), -1);
    EXPECT_EQ(wpFarthestFromTarget(enemy), -1);
}

TEST_F(WaypointGraphTest, WaypointsPastThreeHundredAreDropped)
{
    // Combs of wall teeth: the cell above each gap between two teeth is a waypoint.
    MapFilePlan plan;
    plan.width = 50;
    plan.height = 50;
    // Teeth stand in the 16 rows 2, 5, ... 47 with 24 gaps between them per row: 16 x 24 = 384
    // candidates for 300 places.
    for (int row = 0; row < 50; ++row)
        for (int column = 0; column < 50; ++column)
            plan.cells.push_back(asciiCell(row % 3 == 2 && column % 2 == 0 ? '#' : '.'));
    build(plan);
    wpBuildGraph();
    EXPECT_EQ(wpGraph().count, 300);
}

TEST_F(WaypointGraphTest, PathsAroundWallsAndUnreachableCharacters)
{
    loadEnemies(40, 3);
    MapFilePlan plan = asciiMap({
        "#########",
        "#...#...#",
        "#...#...#",
        "#.......#",
        "#########",
        "#...#...#",
        "#########",
    });
    plan.points = {{2, 3}, {6, 3}, {5, 3}};
    build(plan);
    wpBuildGraph();
    ENEMY_CHR enemy;
    place(enemy, kChrEnemy, 1, 2, 1);
    ENEMY_CHR target;
    place(target, kChrEnemy, 0, 6, 1);
    mgsRandTestSeed(7);
    float d = enemyPathDistance(enemy, target, 0, 0);
    EXPECT_NEAR(d, 2.0f + 4.0f + 2.0f, 0.01f) << "down to (2, 3), across to (6, 3), up to the target";
    EXPECT_TRUE(enemyCanReach(enemy, target)) << "reach 40";

    ENEMY_CHR walledIn;
    // The lower room has no opening, so walking gives 2 to the power of 30, the value for no path.
    // Straight down it is 5 - 1 = 4 cells, one more than reach 3.
    place(walledIn, kChrEnemy, 0, 2, 5);
    EXPECT_FLOAT_EQ(enemyPathDistance(enemy, walledIn, 0, 0), 1073741824.0f);
    EXPECT_FALSE(enemyCanReach(enemy, walledIn));

    ENEMY_CHR seer;
    place(seer, kChrEnemy, 2, 2, 1);
    EXPECT_FLOAT_EQ(enemyPathDistance(seer, walledIn, 0, 0), 4.0f) << "walk type 3 walks straight";
    EXPECT_FALSE(enemyCanReach(seer, walledIn)) << "reach 3 is too short";

    // The characters are not placed again: reach is looked up through the id, so the new records
    // apply to them at once.
    loadEnemies(255, 2147483647);
    EXPECT_FALSE(enemyCanReach(enemy, walledIn)) << "reach 255: the flood fill does not get there";
    EXPECT_TRUE(enemyCanReach(seer, walledIn)) << "reach 2147483647: everywhere";
    walledIn.SetState(99);
    EXPECT_FALSE(enemyCanReach(seer, walledIn)) << "not a dead one";

    EXPECT_EQ(wpBestToward(enemy, 6, 1), 0) << "the only waypoint the enemy sees";
    // Without a target of its own the enemy measures from the player; once SetTarget names one,
    // the same call finds waypoint 0.
    chrGetPlayer()->cellX = 0;
    chrGetPlayer()->cellZ = 0;
    EXPECT_EQ(wpFarthestFromTarget(enemy), -1) << "the player stands at (0, 0), inside the wall";
    enemy.SetTarget(&target);
    EXPECT_EQ(wpFarthestFromTarget(enemy), 0);
}
