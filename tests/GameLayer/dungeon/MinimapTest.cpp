#include <gtest/gtest.h>

#include "DungeonTestSupport.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "support/ChrTableWriters.h"

using namespace testsupport;

namespace {

constexpr int kMinimapBossId = 2;

class MinimapTest : public DungeonTest {
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        minimapReset();
        chrSetVorlanth(nullptr);
        for (int i = 0; i < 4; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
    }
    void TearDown() override
    {
        chrSetVorlanth(nullptr);
        minimapReset();
        DungeonTest::TearDown();
    }

    // Status records 0..2; record 2 is great boss 1.
    void loadBossRecord()
    {
        std::vector<StatusRecordFields> records(3);
        records[kMinimapBossId].bossIndex = 1;
        status_ = statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
    }

    // An item object (map-object kind 4) holding item id 5 on the cell.
    static void item(int slot, int x, int z)
    {
        CHR_BASE& object = *mapGetChrSlot(slot);
        object.SetObjKind(4);
        object.dropItemId = 5;
        dunSetCellItem(z, x, 5, &object);
    }

    std::vector<std::uint8_t> status_;
};

TEST_F(MinimapTest, StaticCodesFollowTheCellAtBuildTime)
{
    build(asciiMap({"#######",
                    "#..,S #",
                    "#X.B~.#",
                    "#######"}));
    dunSetBlockMark(2, 5, 0);
    item(0, 5, 1); // an item object on open ground
    minimapBuild(dunGetMap());

    struct Case {
        int x, z, code;
    } const cases[] = {
        {0, 0, kMinimapWall},  {1, 1, kMinimapFloor},   {3, 1, kMinimapPassage}, {4, 1, kMinimapStairs},
        {1, 2, kMinimapStairs}, // exit
        {3, 2, kMinimapStairs}, // blocked for every mover but the player
        {4, 2, kMinimapFloorClass2},
        {5, 2, kMinimapBlocked}, // a block mark wins over the floor
        {5, 1, 0},               // an active map object hides the cell's own code
        {20, 20, kMinimapWall},  // outside the floor: the grid's fallback wall
        {-1, 3, 0},  {3, 50, 0}, // off the grid
    };
    for (const Case& c : cases)
        EXPECT_EQ(minimapBaseCode(c.x, c.z), c.code) << c.x << "," << c.z;

    // Later changes of the grid do not reach the static codes before the next build.
    dunClearBlockMark(2, 5, 0);
    EXPECT_EQ(minimapBaseCode(5, 2), kMinimapBlocked);
    minimapBuild(dunGetMap());
    EXPECT_EQ(minimapBaseCode(5, 2), kMinimapFloor);
}

TEST_F(MinimapTest, DynamicCodesShowWhatStandsOnTheCellNow)
{
    loadBossRecord();
    build(asciiMap({"##########",
                    "#........#",
                    "#........#",
                    "##########"}));
    minimapBuild(dunGetMap());
    Minimap& m = minimapGet();
    m.playerX = 1;
    m.playerZ = 1;
    putOnCell(0, 1, 1, kChrPlayer);
    item(1, 1, 1);                                 // the player stands on an item
    putOnCell(2, 2, 1, kChrSupport);
    putOnCell(3, 3, 1, kChrEnemy);
    CHR_BASE& hidden = putOnCell(4, 4, 1, kChrEnemy);
    hidden.CHR_STATUS_PARAM::AddEffect(32, 1, 5, 3);
    putOnCell(5, 5, 1, kChrEnemy, kMinimapBossId);
    putOnCell(6, 6, 1, 6);                               // an occupant of kind 6
    dunSetRouteMark(1, 7, 1);
    dunSetRouteMark(1, 8, 3);
    item(7, 1, 2);
    minimapMark(2, 2);
    minimapMark(3, 2);
    putOnCell(8, 3, 2, kChrEnemy);                       // an enemy on a marked cell
    minimapMark(60, 2);                            // off the grid: ignored

    struct Case {
        int x, z, code;
    } const cases[] = {
        {1, 1, kMinimapPlayer},  {2, 1, kMinimapSupport},  {3, 1, kMinimapEnemy},
        {4, 1, kMinimapFloor},   // unseen enemy: the floor under it
        {5, 1, kMinimapGreatBoss}, {6, 1, 12},
        {7, 1, kMinimapRoute},   {8, 1, kMinimapRouteBit3}, {1, 2, kMinimapObject},
        {2, 2, kMinimapMarked},  {3, 2, kMinimapEnemy},     {4, 2, kMinimapFloor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(minimapCellCode(c.x, c.z), c.code) << c.x << "," << c.z;

    // A draw uses the marks once.
    m.ready = 1;
    m.visible = 1;
    minimapDraw(dunGetMap());
    EXPECT_EQ(minimapCellCode(2, 2), kMinimapFloor);
}

TEST_F(MinimapTest, ThePlayersSquareBlinksEveryFifteenTrackedFrames)
{
    build(asciiMap({"####", "#..#", "####"}));
    minimapBuild(dunGetMap());
    Minimap& m = minimapGet();
    minimapTrack(2, 1); // not tracking yet
    EXPECT_EQ(m.frames, 0);
    EXPECT_EQ(m.playerX, 0);

    m.tracking = 1;
    struct Case {
        int updates;
        float alpha;
    } const cases[] = {{14, 1.0f}, {15, 0.7f}, {29, 0.7f}, {30, 1.0f}, {45, 0.7f}};
    int done = 0;
    for (const Case& c : cases) {
        for (; done < c.updates; ++done)
            minimapTrack(2, 1);
        EXPECT_EQ(minimapDynamicCode(2, 1), kMinimapPlayer);
        EXPECT_FLOAT_EQ(m.palette[kMinimapPlayer].a, c.alpha) << c.updates;
    }
    EXPECT_EQ(m.playerX, 2);
    EXPECT_EQ(m.playerZ, 1);
    // A new floor starts the count again and stops tracking until the HUD asks.
    minimapBuild(dunGetMap());
    EXPECT_EQ(m.frames, 0);
    EXPECT_EQ(m.tracking, 0);
}

TEST_F(MinimapTest, TheAreaBarStaysEmptyEvenWithAMonsterRoom)
{
    build(asciiMap({"##########", "#........#", "#........#", "##########"}));
    CMapEveMHouse& room = roomEveMonsterHouse();
    room.active = room.armed = 1;
    room.rect[0] = 1, room.rect[1] = 1, room.rect[2] = 8, room.rect[3] = 2;
    Minimap& m = minimapGet();
    m.barStart = m.barEnd = m.barRow = 5;
    minimapBuild(dunGetMap());
    EXPECT_EQ(m.barRow, -1);
    EXPECT_EQ(m.barStart, -1);
    EXPECT_EQ(m.barEnd, -1);
}

TEST_F(MinimapTest, ForgettingWorksOncePerFloor)
{
    EXPECT_EQ(minimapForget(), 0); // nothing built: nothing to forget
    build(asciiMap({"####", "#..#", "####"}));
    minimapBuild(dunGetMap());
    Minimap& m = minimapGet();
    m.changed = 1;
    EXPECT_EQ(m.inMap[1 * 50 + 2], 1);
    EXPECT_EQ(m.inMap[3 * 50 + 0], 0); // below the map's three rows
    EXPECT_EQ(minimapForget(), 1);
    EXPECT_EQ(m.inMap[1 * 50 + 2], 0);
    EXPECT_EQ(m.changed, 0);
    m.changed = 1;
    EXPECT_EQ(minimapForget(), 0);
    EXPECT_EQ(m.changed, 1); // the second call changes nothing
    minimapBuild(dunGetMap());
    EXPECT_EQ(minimapForget(), 1);
}

} // namespace
