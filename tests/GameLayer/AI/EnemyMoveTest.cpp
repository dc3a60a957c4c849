#include <gmock/gmock.h>

#include "support/EnemyFloor.h"

namespace {

class EnemyMove : public EnemyFloorWorld {
protected:
    // Asks for a step toward the goal and returns where the enemy went.
    static std::pair<int, int> stepToward(CHR_BASE& e, int x, int z)
    {
        chrSetGoal(&e, x, z);
        e.SetState(2);
        enemyWalkStep(&e);
        return cell(e);
    }
};

TEST_F(EnemyMove, ABlockedWalkerTriesTheNeighbouringDirectionsThenTheOpposite)
{
    kind('g', {.moveAi = 0});
    struct Case {
        std::vector<std::string_view> rows;
        std::pair<int, int> expected;
        const char* why;
    };
    // The goal lies in +x (direction 2); blockers are walls.
    const std::vector<Case> cases = {
        {{"#####", "#...#", "#.g.#", "#...#", "#####"}, {3, 2}, "straight on"},
        {{"#####", "#...#", "#.g##", "#...#", "#####"}, {3, 1}, "base + 1 first (+x-z)"},
        {{"#####", "#..##", "#.g##", "#...#", "#####"}, {3, 3}, "then base - 1 (+x+z)"},
        {{"#####", "#..##", "#.g##", "#.###", "#####"}, {2, 1}, "then the next pair: base + 2 (-z)"},
        {{"#####", "#####", "#.g##", "#####", "#####"}, {1, 2}, "finally the opposite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        floor(c.rows);
        CHR_BASE& g = at('g');
        EXPECT_EQ(stepToward(g, 9, 2), c.expected);
        EXPECT_EQ(g.GetState(), 1);
        EXPECT_EQ(dunGetCellChr(c.expected.second, c.expected.first), &g);
    }
    floor({"#####", "#####", "##g##", "#####", "#####"});
    EXPECT_EQ(stepToward(at('g'), 9, 2), std::make_pair(2, 2));
    EXPECT_EQ(at('g').GetState(), 3) << "walled in: it waits";
}

TEST_F(EnemyMove, AConfusedEnemyMayStepSidewaysAndAZeroStepSearchesFromDirection0)
{
    kind('g', {.moveAi = 0});
    floor({"#####", "#...#", "#.g.#", "#...#", "#####"});
    CHR_BASE& g = at('g');
    g.AddEffect(8, 1, 9, 3);
    // mgsRandInt (-1, 1) draws rand() % 3 - 1: 0 cancels the x step, 2 keeps +z.
    queue({1, 2});
    EXPECT_EQ(stepToward(g, 3, 3), std::make_pair(2, 3)) << "(0, +1) instead of (+1, +1)";
    // A step of (0, 0) is no step: the search starts from direction 0 (+z, a wall here) and takes +x+z.
    floor({"#####", "#...#", "#.g.#", "#####", "#####"});
    CHR_BASE& h = at('g');
    h.AddEffect(8, 1, 9, 3);
    queue({1, 1});
    EXPECT_EQ(stepToward(h, 3, 1), std::make_pair(3, 2)) << "0 + 1 (+x+z) and 0 - 1 (-x+z) are walls, 0 + 2 is +x";
}

TEST_F(EnemyMove, MovementAi7WalksTowardFarZUntilTheEdgeStopsIt)
{
    kind('g', {.moveAi = 7, .moveAiEngaged = 7, .search = 0});
    floor({"#####", "#.g.#", "#...#", "#...#", "#####", "#P..#"});
    CHR_BASE& g = at('g');
    round();
    EXPECT_EQ(cell(g), std::make_pair(2, 2));
    EXPECT_EQ(chrGetGoalZ(&g), 50) << "beyond the far edge";
    round();
    EXPECT_EQ(cell(g), std::make_pair(2, 3));
    g.SetActionTurnCount(1);
    round();
    EXPECT_EQ(cell(g), std::make_pair(2, 3)) << "with an action turn count its goal stays its cell";
}

TEST_F(EnemyMove, KeepAwayRollingItsPercentOrLessStepsToARandomNeighbour)
{
    kind('g', {.moveAi = 4});
    floor({"#####", "#...#", "#.g.#", "#...#", "#####"});
    CHR_BASE& g = at('g');
    // k = 35 is not above 35: a neighbour (x + 2 - 1, z + 0 - 1).
    queue({35, 2, 0});
    moveKeepAway(&g, 35);
    EXPECT_EQ(std::make_pair(chrGetGoalX(&g), chrGetGoalZ(&g)), std::make_pair(3, 1));
    queue({35, 1, 1});
    moveKeepAway(&g, 35);
    EXPECT_EQ(std::make_pair(chrGetGoalX(&g), chrGetGoalZ(&g)), std::make_pair(2, 2)) << "its own cell";
}

TEST_F(EnemyMove, SeekingItemsNeverChoosesAPointAtOrBeyondTheReach)
{
    kind('g', {.moveAi = 6, .search = 4});
    floor({"##########", "#g.......#", "##########"});
    CHR_BASE& g = at('g');
    ItemRecord item;
    item.InitFromId(3);
    ASSERT_GE(dunDropItemObject(1, 5, item, -1, 0, 0), 0) << "4 cells away: not below the reach";
    itemListRebuild();
    ASSERT_EQ(itemListCount(), 1);
    queue({99});
    moveSeekItems(&g, 40);
    EXPECT_EQ(chrGetItemPointIndex(&g), -1);
    ASSERT_GE(dunDropItemObject(1, 4, item, -1, 0, 0), 0);
    itemListRebuild();
    queue({99});
    moveSeekItems(&g, 40);
    EXPECT_EQ(chrGetItemPointIndex(&g), 0) << "the point 3 cells away (x outer scan: (4,1) first)";
    EXPECT_EQ(std::make_pair(chrGetGoalX(&g), chrGetGoalZ(&g)), std::make_pair(4, 1));
}

TEST_F(EnemyMove, DirectApproachWalledInEndsWithTheOwnCell)
{
    kind('g', {.moveAi = 8});
    // Every cell but the two characters' is blocked for enemies.
    floor({
        "BBBBB",
        "BgBPB",
        "BBBBB",
    });
    CHR_BASE& g = at('g');
    g.CHR_BASE::SetTarget(chrGetPlayer());
    chrSetGoal(&g, 4, 4);
    // No cell around the player can be entered: every centre is tried once, then it gives up.
    moveDirect(&g, 1);
    EXPECT_EQ(std::make_pair(chrGetGoalX(&g), chrGetGoalZ(&g)), cell(g));
    // Without restart the one ring around the approach cell decides.
    moveDirect(&g, 0);
    EXPECT_EQ(std::make_pair(chrGetGoalX(&g), chrGetGoalZ(&g)), cell(g));
}

TEST_F(EnemyMove, AWaypointWithoutLinksKeepsTheWanderEntry)
{
    kind('g', {.moveAi = 5});
    floor({"#####", "#g#.#", "#####"}, {{1, 1}, {3, 1}});
    CHR_BASE& g = at('g');
    // Waypoint 0 lies on the enemy's cell and no line joins it to waypoint 1.
    g.SetAiShort(0, 0);
    wpChooseWander(&g);
    EXPECT_EQ(g.GetAiShort(0), 0);
    EXPECT_EQ(g.GetAiShort(1), -1) << "the history did not move";
}

} // namespace
