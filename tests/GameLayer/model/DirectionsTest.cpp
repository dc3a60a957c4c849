// Grid directions, facing offsets and the neighbour searches, over small
// floors drawn in characters.
#include "GameLayer/system/Directions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/chr/ChrTables.h"
#include "support/ChrTableWriters.h"
#include "support/FloorTableWriter.h"
#include "support/MapFileWriter.h"

namespace {

using namespace testsupport;

// kPi / 4 and kPi / 2 come out as 0.7853975 and 1.570795, the very angles the direction table
// below expects for directions 1 and 2.
constexpr float kPi = 3.14159f;

class DirectionsTest : public ::testing::Test {
protected:
    // The map is shared by the whole program, so each test starts from an empty one.
    void SetUp() override
    {
        dunMapReset();
    }

    // A failed ASSERT_TRUE returns from this helper only; the calling test still runs on.
    static void build(const MapFilePlan& plan, float cellSize = 1.0f)
    {
        std::vector<std::uint8_t> bytes = mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), cellSize));
    }

    // Registers the character on both sides: its own cell fields and the map's occupant entry,
    // which the searches by kind read. dunSetCellOccupant takes the row first, so y goes before x.
    // The world position is left alone.
    static void place(CHR_BASE& chr, int x, int y, int kind)
    {
        chr.kind = static_cast<std::uint8_t>(kind);
        chr.SetObjKind(kind);
        chr.SetActive(1);
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(y);
        dunSetCellOccupant(y, x, kind, &chr);
    }
};

TEST_F(DirectionsTest, TheEightDirections)
{
    struct Case {
        int d, dx, dy;
        float angle;
    };
    // Direction d lies at d * kPi / 4, counted from +y towards +x. Numbers outside 0..7 do not
    // wrap: 9 and -1 both give direction 0's step and angle.
    const Case table[] = {{0, 0, 1, 0.0f},       {1, 1, 1, 0.7853975f},  {2, 1, 0, 1.570795f},
                          {3, 1, -1, 2.3561926f}, {4, 0, -1, 3.14159f},   {5, -1, -1, 3.9269876f},
                          {6, -1, 0, 4.712385f},  {7, -1, 1, 5.4977827f}, {8, 0, 1, 0.0f},
                          {9, 0, 1, 0.0f},        {-1, 0, 1, 0.0f}};
    for (const Case& c : table) {
        EXPECT_EQ(dirGetDx(c.d), c.dx) << c.d;
        EXPECT_EQ(dirGetDy(c.d), c.dy) << c.d;
        EXPECT_FLOAT_EQ(dirGetAngle(c.d), c.angle) << c.d;
        if (c.d >= 0 && c.d < 8) {
            // The factors 3 and 5 make diagonals uneven: direction 1 is asked for as (3, 5) and
            // must still come back as 1.
            EXPECT_EQ(dirFromDelta(c.dx * 3, c.dy * 5), c.d) << "by the signs only";
            // The same rule holds for angles: (0.5, 7) gives 0.7853975, not the true angle of
            // about 0.07.
            EXPECT_FLOAT_EQ(angleFromDelta(c.dx * 0.5f, c.dy * 7.0f), c.angle);
            EXPECT_EQ(dirFromAngle(dirGetAngle(c.d)), c.d) << "an angle on the table";
            EXPECT_EQ(dirReverse(c.d), (c.d + 4) % 8);
            EXPECT_EQ(dirOpposite(c.d), (c.d + 4) % 8);
        }
    }
    // No movement has no direction of its own and reads as direction 0.
    EXPECT_EQ(dirFromDelta(0, 0), 0);
    EXPECT_EQ(dirFromDelta(-3, 0), 6);
    EXPECT_EQ(dirFromDelta(2, -5), 3);
    EXPECT_EQ(dirFromAngle(6.0f), 0) << "no table angle is that large";
    // The search goes up the table without rounding to the nearest angle: 0.1 is closer to
    // direction 0, yet 0.7853975 is the first entry that is not smaller.
    EXPECT_EQ(dirFromAngle(0.1f), 1) << "the first angle not smaller";
    EXPECT_EQ(dirFromAngle(-1.0f), 0);
    // The two reversals part ways outside 0..7: dirOpposite hands 8 back unchanged, while
    // dirReverse wraps, (12 + 4) % 8 = 0.
    EXPECT_EQ(dirOpposite(8), 8);
    EXPECT_EQ(dirReverse(12), 0);
    // The step order visits the four straight directions 0, 2, 4 and 6; an index past them gives
    // 0.
    for (int i : {0, 1, 2, 3})
        EXPECT_EQ(dirGetStepOrder(i), 2 * i);
    EXPECT_EQ(dirGetStepOrder(4), 0);
    struct Pad {
        unsigned buttons;
        int d;
    };
    // The buttons are bits: 1 is direction 0, 8 is 2, 2 is 4 and 4 is 6. Two neighbouring bits
    // make the diagonal between them, so 9 = 1 + 8 gives 1. Opposite bits held together (3 or 12)
    // give -1, the same as none.
    for (Pad p : {Pad{1, 0}, {9, 1}, {8, 2}, {10, 3}, {2, 4}, {6, 5}, {4, 6}, {5, 7}, {0, -1}, {3, -1}, {12, -1}})
        EXPECT_EQ(padDirFromButtons(p.buttons), p.d) << p.buttons;
    EXPECT_FLOAT_EQ(padDirAngle(1.25f), 1.25f) << "nothing held";
}

TEST_F(DirectionsTest, StepsScaleWithTheFloorsCells)
{
    build(asciiMap({"...", "...", "..."}), 2.5f);
    // Direction 3 steps (1, -1), so cells of 2.5 give 2.5 and -2.5.
    EXPECT_FLOAT_EQ(dirGetDxScaled(3), 2.5f);
    EXPECT_FLOAT_EQ(dirGetDyScaled(3), -2.5f);
    EXPECT_FLOAT_EQ(dirGetDxScaled(9), 0.0f);
}

// Offsets (a, b) in the facing frame: a diagonal is stretched by 1.5 so that
// offsets turned by 45 degrees (0.707 each) still reach the diagonal cell.
TEST_F(DirectionsTest, FacingOffsets)
{
    struct Case {
        const char* what;
        float angle, a, b;
        int x, y;
    };
    // Negative b is ahead and positive a is towards -x at facing 0. The parts are truncated
    // towards zero after turning and stretching. At kPi the sine is not quite zero, and the tiny
    // sideways part it leaves must not count as a diagonal: stretched, two ahead would reach -3
    // instead of -2.
    const Case cases[] = {
        {"facing 0, (1, 1): 1.5 each, truncated to 1", 0.0f, 1.0f, 1.0f, -1, -1},
        {"facing 0, one ahead", 0.0f, 0.0f, -1.0f, 0, 1},
        {"facing +x, one ahead", kPi / 2, 0.0f, -1.0f, 1, 0},
        {"facing 45 degrees, one ahead: 0.707 each becomes 1.06", kPi / 4, 0.0f, -1.0f, 1, 1},
        {"facing -z, two ahead", kPi, 0.0f, -2.0f, 0, -2},
        {"facing 0, (2, 0): straight, not stretched", 0.0f, 2.0f, 0.0f, -2, 0},
        {"facing 0, (0.9, 0.9): 1.35 each", 0.0f, 0.9f, 0.9f, -1, -1},
        {"facing 0, (0.6, 0.005): one part too small to stretch", 0.0f, 0.6f, 0.005f, 0, 0},
    };
    for (const Case& c : cases) {
        // 99 is no expected result, so an output left unwritten shows up.
        int x = 99, y = 99;
        facingOffset(c.angle, c.a, c.b, &x, &y);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
        ENEMY_CHR chr;
        chr.cellX = 10;
        chr.cellZ = 20;
        chr.facing = c.angle;
        // Either output may be null, so each coordinate is asked for alone. The cell (10, 20) has
        // unequal parts, which would expose swapped axes.
        chrOffsetByFacing(&chr, c.a, c.b, &x, nullptr);
        chrOffsetByFacing(&chr, c.a, c.b, nullptr, &y);
        EXPECT_EQ(x, 10 + c.x) << c.what;
        EXPECT_EQ(y, 20 + c.y) << c.what;
    }
}

TEST_F(DirectionsTest, StepsByFacingTestTheCellAndTheWayThere)
{
    // Row 0 is the lowest y; the wall at (2, 1) closes the corner between
    // (1, 1) and (2, 2).
    build(asciiMap({".....", "..#..", ".....", "....."}), 2.0f);
    ENEMY_CHR chr;
    place(chr, 1, 1, 3);
    chr.facing = 0.0f;
    // These four questions leave the character where it is, so all of them are asked from (1, 1).
    EXPECT_EQ(chrCellAheadFree(&chr, 0.0f, -1.0f), 1) << "(1, 2) is floor";
    EXPECT_EQ(chrCellAheadFree(&chr, -1.0f, 0.0f), 0) << "(2, 1) is the wall";
    chr.facing = kPi / 4;
    // The target (2, 2) is itself floor; the wall beside the diagonal is what refuses it.
    EXPECT_EQ(chrCellAheadFree(&chr, 0.0f, -1.0f), 0) << "the corner to (2, 2) is closed";
    chr.facing = -kPi / 4;
    EXPECT_EQ(chrCellAheadFree(&chr, 0.0f, -1.0f), 1) << "(0, 2) past open corners";

    chr.facing = 0.0f;
    // One step must keep four things in agreement: the cell, the world position, the move target
    // and the map's occupant entries. The old cell has to be emptied, or the character would stand
    // in two cells.
    ASSERT_EQ(chrStepByFacing(&chr, 0.0f, -1.0f), 1);
    EXPECT_EQ(chr.cellX, 1);
    EXPECT_EQ(chr.cellZ, 2);
    EXPECT_FLOAT_EQ(chr.position[0], dunCellToWorld(1));
    EXPECT_FLOAT_EQ(chr.position[1], 0.0f);
    EXPECT_FLOAT_EQ(chr.position[2], dunCellToWorld(2));
    EXPECT_FLOAT_EQ(chr.moveTo[2], dunCellToWorld(2));
    // The row comes first here: (2, 1) is x 1, y 2.
    EXPECT_EQ(dunGetCellChr(2, 1), &chr);
    EXPECT_EQ(dunGetCellChr(1, 1), nullptr);
    chr.facing = kPi / 2;
    EXPECT_EQ(chrStepByFacing(&chr, 0.0f, 1.0f), 1) << "one back, to (0, 2)";
    EXPECT_EQ(chr.cellX, 0);
    // One more step back would be x -1; a refused step changes no cell.
    EXPECT_EQ(chrStepByFacing(&chr, 0.0f, 1.0f), 0) << "off the map";
    EXPECT_EQ(chr.cellX, 0);

    // Here the cell follows from the world position, the reverse of a step. The restore then
    // brings back (0, 2), the cell held before the update.
    chr.position[0] = dunCellToWorld(4);
    chr.position[2] = dunCellToWorld(3);
    chrUpdateCell(&chr);
    EXPECT_EQ(chr.cellX, 4);
    EXPECT_EQ(chr.cellZ, 3);
    chrRestorePrevCell(&chr);
    EXPECT_EQ(chr.cellX, 0);
    EXPECT_EQ(chr.cellZ, 2);
}

TEST_F(DirectionsTest, NeighbourSearches)
{
    build(asciiMap({".....", "..#..", ".....", "....."}));
    ENEMY_CHR a, b, c;
    place(a, 2, 2, 3);
    place(b, 0, 1, 3);
    place(c, 2, 0, 3);
    // Around (1, 1): d1 (2, 2) a, d3 (2, 0) c, d6 (0, 1) b.
    EXPECT_EQ(dirFindOpenDir(1, 1, 3, 0, 0), 1);
    // The last argument 1 also demands an open way. Both diagonals from (1, 1) to a and c pass the
    // wall, so b in direction 6 is the first left.
    EXPECT_EQ(dirFindOpenDir(1, 1, 3, 0, 1), 6) << "the wall at (2, 1) closes the steps to (2, 2) and (2, 0)";
    // The fourth argument is the direction to begin with: 4 and 5 hold nobody, 6 holds b.
    EXPECT_EQ(dirFindOpenDir(1, 1, 3, 4, 0), 6) << "from 4 upward";
    EXPECT_EQ(dirFindOpenDir(1, 1, 3, 7, 0), 1) << "7 wraps to 0";
    EXPECT_EQ(dirFindOpenDir(1, 1, 1, 0, 0), -1) << "no player near";

    // Marked search over the floor's direction switches: each call takes an
    // unmarked match, then starts over.
    dunResetSwitches();
    EXPECT_EQ(dirFindMarkedDir(1, 1, 3, 0), 1);
    EXPECT_EQ(dirFindMarkedDir(1, 1, 3, 0), 3);
    EXPECT_EQ(dirFindMarkedDir(1, 1, 3, 0), 6);
    EXPECT_EQ(dirFindMarkedDir(1, 1, 3, 0), 1) << "all marked: cleared, the first taken";
    // The fourth call cleared the marks of 1, 3 and 6 before marking 1 again, so a single switch
    // remains set.
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(dunGetSwitch(d), d == 1 ? 1 : 0) << "the floor's switch of direction " << d;
    EXPECT_EQ(dirFindMarkedDir(1, 1, 2, 0), -1);
}

TEST_F(DirectionsTest, ChainsOfBodyParts)
{
    ENEMY_CHR body, arm, hand;
    arm.parentPart = &body;
    hand.parentPart = &arm;
    body.nextPart = &arm;
    arm.nextPart = &hand;
    EXPECT_EQ(chrGetLastPart(&body), &hand);
    EXPECT_EQ(chrGetLastPart(&hand), &hand);
    // With the ring there is no last part, so the test asks only that the walk ends and returns a
    // part.
    hand.nextPart = &body; // a chain closed into a ring ends the walk
    EXPECT_NE(chrGetLastPart(&body), nullptr);
    hand.nextPart = nullptr;
    // The root is found upwards through parentPart: hand, arm, body.
    EXPECT_EQ(chrGetLinkRoot(&hand), &body);
    EXPECT_EQ(chrGetLinkRoot(&body), &body);
    // A link means having a parent. The body has a next part but no parent, so it does not count.
    EXPECT_TRUE(chrHasLink(&arm));
    EXPECT_FALSE(chrHasLink(&body));
    EXPECT_FALSE(chrHasLink(nullptr));
    body.aiPattern = 4;
    EXPECT_TRUE(chrHasAiPattern(&body, 4));
    EXPECT_FALSE(chrHasAiPattern(&body, 5));
}

// A defeated enemy clears the floor by the floor's condition: a great boss
// (reported to the boss record), a given enemy, or no enemy left.
TEST_F(DirectionsTest, ADefeatedEnemyClearsTheFloorByItsCondition)
{
    // Characters 0..4, one status record each; character 2 is great boss 1.
    std::vector<StatusRecordFields> records(5);
    records[2].bossIndex = 1;
    const std::vector<std::uint8_t> status = statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(status.data(), status.size()));
    FloorRecordPlan boss, given, empty, plain;
    // The event kind selects the condition: 1 a great boss, 2 the enemy named by eventId, 3 no
    // enemy left, 0 none.
    boss.id = 10, boss.eventKind = 1;
    given.id = 11, given.eventKind = 2, given.eventId = 3;
    empty.id = 12, empty.eventKind = 3;
    plain.id = 13, plain.eventKind = 0;
    const std::vector<std::uint8_t> floors = floorTableFile({boss, given, empty, plain});
    ASSERT_TRUE(dunLoadFloorTable(floors.data(), static_cast<std::int32_t>(floors.size())));
    build(asciiMap({"...", "...", "..."}));

    struct Case {
        const char* what;
        int floor, chrId;
        bool otherEnemyStanding;
        int cleared, bossRecord;
    };
    // The first and third cases leave another enemy standing to show that only the all-enemies
    // condition looks at the rest of the floor. The last case defeats the great boss where no
    // condition applies, and it is not recorded either.
    const Case cases[] = {
        {"a great boss on a boss floor", 10, 2, true, 1, 2},
        {"another enemy on a boss floor", 10, 3, false, 0, -1},
        {"the given enemy", 11, 3, true, 1, -1},
        {"another enemy than the given one", 11, 4, false, 0, -1},
        {"the last enemy on an all-enemies floor", 12, 4, false, 1, -1},
        {"an enemy still standing", 12, 4, true, 0, -1},
        {"a floor without a condition", 13, 2, false, 0, -1},
    };
    for (const Case& c : cases) {
        // The boss record outlasts a case: the 2 left by the first would otherwise show up in the
        // second, which expects -1. The map is emptied too, since its cell would still point at
        // the previous case's enemy, a local that no longer exists.
        dunSetDefeatedBossId(-1);
        dunMapReset();
        build(asciiMap({"...", "...", "..."}));
        runSetFloorId(c.floor);
        // The defeated enemy is not placed on the map, so it cannot count as one still standing.
        ENEMY_CHR defeated;
        defeated.kind = 3;
        defeated.chrId = static_cast<std::uint16_t>(c.chrId);
        ENEMY_CHR other;
        if (c.otherEnemyStanding)
            place(other, 2, 2, 3);
        EXPECT_EQ(floorClearByDefeat(&defeated), c.cleared) << c.what;
        EXPECT_EQ(dunGetDefeatedBossId(), c.bossRecord) << c.what << ": the defeated great boss recorded";
    }

    runSetFloorId(11);
    ENEMY_CHR part;
    // Kind and id both match what floor 11 asks for, so the parent alone makes the difference.
    part.kind = 3;
    part.chrId = 3;
    ENEMY_CHR root;
    part.parentPart = &root;
    EXPECT_EQ(floorClearByDefeat(&part), 0) << "a body part";
    SUP_CHR partner;
    partner.kind = 2;
    partner.chrId = 3;
    EXPECT_EQ(floorClearByDefeat(&partner), 0) << "not an enemy";
    EXPECT_EQ(floorClearByDefeat(nullptr), 0);
    // Both tables are shared by the program; emptying them keeps these floors and characters out
    // of later tests.
    dunLoadFloorTable(nullptr, 0);
    chrClearTables();
}

} // namespace
