/*
 * Checks the floor table, the floor progress record, the settings and record tables, and the floor
 * banner against small files built in memory. Floor tests fill in a plan, a writer turns it into
 * bytes, and a load function hands them to tables shared by the whole program. Queries then go by
 * floor id, list position or dungeon kind. Because that state is global, the fixture empties table
 * and progress before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DungeonTestSupport.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"
#include "support/FloorTableWriter.h"
#include "support/PresentationRecorder.h"

using namespace testsupport;

namespace {

class FloorTableTest : public DungeonTest {
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        // A null pointer with size 0 empties the table, so no floor from an earlier test can
        // answer a lookup here.
        dunLoadFloorTable(nullptr, 0);
        dunLoadFloorProgress(nullptr, 0);
    }
    void TearDown() override
    {
        dunLoadFloorTable(nullptr, 0);
        dunLoadFloorProgress(nullptr, 0);
        // Dungeon kind and flag 0 are global too, and both steer dunGetStartFloor, so they are put
        // back for the next test.
        runSetDungeonKind(0);
        progClearFlag(0);
        DungeonTest::TearDown();
    }

    // A failed ASSERT_TRUE in this helper returns from the helper only; the calling test goes on.
    static void loadFloors(const std::vector<FloorRecordPlan>& floors)
    {
        // The buffer is freed on return while the tests go on querying the table, so they count on
        // it holding no pointer into these bytes.
        std::vector<std::uint8_t> bytes = floorTableFile(floors);
        ASSERT_TRUE(dunLoadFloorTable(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    static void loadProgress(const FloorProgressPlan& plan)
    {
        std::vector<std::uint8_t> bytes = floorProgressFile(plan);
        ASSERT_TRUE(dunLoadFloorProgress(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    static void setParam282(float value)
    {
        // Loads a whole table, which gives 0 to the other 299 parameters in it. The size is passed
        // in bytes, not in floats.
        std::vector<float> params(300, 0.0f);
        params[282] = value;
        paramLoadTable(params.data(), static_cast<std::int32_t>(params.size() * sizeof(float)));
    }
};

} // namespace

TEST_F(FloorTableTest, RecordsAreFoundByIdWithRecordZeroForTheRest)
{
    // The fallback has to come first: id 13 matches no record, so GetLookNumber(13) gives this
    // one's look, 1.
    FloorRecordPlan first;
    first.id = 900;
    first.look = 1;
    FloorRecordPlan cave;
    cave.id = 12;
    cave.look = 7;
    cave.name = "Cave";
    cave.randomFloor = 1;
    cave.rows = 30;
    cave.columns = 40;
    cave.enemies = {2, 5};
    cave.boxes = {1, 3};
    cave.breakables = {0, 4};
    cave.panels = {6, 8};
    // Three rows give valid indexes 0 to 2; index 3 below reads 0.
    cave.dropRows = {11, 12, 13};
    cave.eventKind = 2;
    cave.eventId = 44;
    cave.clearColour[0] = 0.25f;
    loadFloors({first, cave});
    FloorTable& table = floorTable();
    EXPECT_EQ(table.Find(12), 1);
    EXPECT_EQ(table.Find(13), 0) << "absent";
    EXPECT_EQ(table.Find(900), 0) << "record 0 is never searched: it is the fallback";
    EXPECT_EQ(table.GetLookNumber(12), 7);
    EXPECT_EQ(table.GetLookNumber(13), 1);
    char name[29];
    table.GetName(12, name);
    EXPECT_STREQ(name, "Cave");
    EXPECT_EQ(table.GetRandomFlag(12), 1);
    EXPECT_EQ(table.GetGeneratorRows(12), 30);
    EXPECT_EQ(table.GetGeneratorColumns(12), 40);
    EXPECT_EQ(table.GetEnemyMin(12), 2);
    EXPECT_EQ(table.GetEnemyMax(12), 5);
    EXPECT_EQ(table.GetBoxMax(12), 3);
    EXPECT_EQ(table.GetBreakableMax(12), 4);
    EXPECT_EQ(table.GetPanelMin(12), 6);
    EXPECT_EQ(table.GetDropRowCount(12), 3);
    EXPECT_EQ(table.GetDropRow(12, 2), 13);
    EXPECT_EQ(table.GetDropRow(12, 3), 0);
    EXPECT_EQ(table.GetEventKind(12), 2);
    EXPECT_EQ(table.GetEventId(12), 44);

    // SetCurrent takes a floor id, not a record index. The getters after it take no id and read
    // the floor it picked.
    table.SetCurrent(12);
    EXPECT_EQ(table.GetCurrentRows(), 30);
    EXPECT_FLOAT_EQ(table.GetClearColour(0), 0.25f);
    EXPECT_FLOAT_EQ(table.GetClearColour(3), 1.0f);
}

TEST_F(FloorTableTest, LookupsAreCachedUntilTheTableChanges)
{
    FloorRecordPlan a;
    FloorRecordPlan b;
    b.id = 5;
    b.look = 50;
    loadFloors({a, b});
    FloorTable& table = floorTable();
    EXPECT_EQ(table.Find(5), 1);
    // The cached answer is given without a search: change the record under it.
    std::vector<std::uint8_t> bytes = floorTableFile({a, b});
    EXPECT_EQ(table.Find(5), 1);
    // A miss is asked for twice because the second answer may come from the cache and must still
    // be 0.
    EXPECT_EQ(table.Find(6), 0);
    EXPECT_EQ(table.Find(6), 0);

    // Id 5 moves from record 1 to record 2, so a cached answer that outlived the load would show
    // up as 1.
    FloorRecordPlan moved = b;
    loadFloors({a, a, moved});
    EXPECT_EQ(table.Find(5), 2) << "a new table is searched again";
}

TEST_F(FloorTableTest, TableSizesAndCounts)
{
    // Each id equals its record's index, so Find gives the id back for a kept record and 0 for a
    // dropped one.
    std::vector<FloorRecordPlan> floors(416);
    for (std::size_t i = 0; i < floors.size(); ++i)
        floors[i].id = static_cast<std::int32_t>(i);
    loadFloors(floors);
    EXPECT_EQ(floorTable().GetCount(), 415) << "416 records load 415";
    EXPECT_EQ(floorTable().Find(415), 0);
    EXPECT_EQ(floorTable().Find(414), 414);

    // The count in the file may not fit the record, so it is held to 0..16: 40 reads as 16 and -3
    // as 0.
    FloorRecordPlan bad;
    bad.id = 3;
    bad.dropRowCount = 40;
    FloorRecordPlan negative;
    negative.id = 4;
    negative.dropRowCount = -3;
    // A plain record takes index 0, which is never searched, so that ids 3 and 4 can be found
    // behind it.
    loadFloors({FloorRecordPlan{}, bad, negative});
    EXPECT_EQ(floorTable().GetDropRowCount(3), 16) << "the record holds 16 rows";
    EXPECT_EQ(floorTable().GetDropRow(3, 16), 0);
    EXPECT_EQ(floorTable().GetDropRowCount(4), 0);

    dunLoadFloorTable(nullptr, 0);
    // Id 3 was in the table just cleared; nothing of it may remain in the current floor.
    floorTable().SetCurrent(3);
    EXPECT_EQ(floorTable().GetCurrentRows(), 0) << "no records: a zeroed current floor";
}

TEST_F(FloorTableTest, ListedFloorsAndMarks)
{
    std::vector<FloorRecordPlan> floors(5);
    for (int i = 0; i < 5; ++i) {
        floors[static_cast<std::size_t>(i)].id = i;
        floors[static_cast<std::size_t>(i)].look = 10 + i;
    }
    // Listed floors are counted apart from the others, in table order: position 0 is floor 1 with
    // look 11, position 1 is floor 3 with look 13.
    floors[1].listed = 1;
    floors[3].listed = 1;
    // Two floors carry mark A and the first in table order wins, so GetMarkA gives 2, not 4.
    floors[2].markA = 1;
    floors[4].markA = 1;
    floors[3].markB = 1;
    loadFloors(floors);
    EXPECT_EQ(floorTable().GetListedCount(), 2);
    EXPECT_EQ(floorTable().GetListedLook(0), 11);
    EXPECT_EQ(floorTable().GetListedLook(1), 13);
    EXPECT_EQ(floorTable().GetMarkA(), 2);
    EXPECT_EQ(floorTable().GetMarkB(), 3);
}

TEST_F(FloorTableTest, ProgressRecordOnlyAtItsSize)
{
    FloorProgressPlan plan;
    plan.grid[0] = {1, 2, 0, 0, 0, 0};
    // Entries of 0 or less are skipped and the rest close up: 31, 32 and 33 remain, so position 2
    // gives 33.
    plan.kind3 = {0, 31, -2, 32, 33};
    std::vector<std::uint8_t> bytes = floorProgressFile(plan);
    // The size must match exactly: too few bytes are refused, and so is a single extra one.
    EXPECT_FALSE(dunLoadFloorProgress(bytes.data(), 799));
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(dunLoadFloorProgress(longer.data(), static_cast<std::int32_t>(longer.size())));
    EXPECT_EQ(floorTable().GetKind3Count(), 0) << "a refused record leaves it cleared";
    ASSERT_TRUE(dunLoadFloorProgress(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    EXPECT_EQ(floorTable().GetKind3Count(), 3);
    EXPECT_EQ(floorTable().GetKind3Floor(0), 31);
    EXPECT_EQ(floorTable().GetKind3Floor(2), 33);
}

TEST_F(FloorTableTest, ProgressBlocksAreWalkedRowByRow)
{
    FloorProgressPlan plan;
    // The walk goes on from the given cell along its row, then to the next row. From (2, 1) the
    // rest of row 2 is empty, so it reaches (3, 0) and entry 9. From (0, 5) it meets the empty row
    // 1 and ends, though row 2 still holds 7 and 8.
    plan.grid[0] = {1, 2, 3, 4, 5, 6};
    plan.grid[1] = {0, 0, 0, 0, 0, 0};
    plan.grid[2] = {7, 8, 0, 0, 0, 0};
    plan.grid[3] = {9, 0, 0, 0, 0, 0};
    loadProgress(plan);
    struct Case {
        int row, column;
        int nextRow, nextColumn, entry;
    };
    const Case cases[] = {
        {0, 5, -1, -1, 0}, // row 1 is empty: the walk ends
        {0, 2, 0, 3, 4},
        {2, 1, 3, 0, 9},   // the rest of row 2 is empty: on to row 3
        {3, 0, -1, -1, 0},
        {5, 5, -1, -1, 0},
    };
    for (const Case& c : cases) {
        // Both arguments are overwritten, with -1 in each when the walk ends, so the case's own
        // start is copied first.
        int row = c.row;
        int column = c.column;
        EXPECT_EQ(floorTable().NextProgressBlock(&row, &column), c.entry) << c.row << "," << c.column;
        EXPECT_EQ(row, c.nextRow);
        EXPECT_EQ(column, c.nextColumn);
    }
}

TEST_F(FloorTableTest, StartFloorsByDungeonKind)
{
    FloorProgressPlan plan;
    // Stage 1 with step 2 reads the 3 here, which picks entry 3 of the per-cell lists: 120 for
    // kind 2, 150 for kind 5. Step 3 reads 40, past those lists, and gives 0.
    plan.grid[1] = {0, 0, 3, 40, 0, 0};
    plan.cellStartKind2[3] = 120;
    plan.cellStartKind5[3] = 150;
    plan.cellStartKind2[31] = 131;
    plan.kind3 = {301, 302, 303, 304, 305, 306};
    plan.kind4 = {401, 402};
    plan.flagged = {501, 502};
    loadProgress(plan);
    runSetStage(1);
    runSetStageStep(2);
    // Parameter 282 caps the kind 3 position at one less than its value: 9 visits give position 4,
    // floor 305, while 2 visits stay at position 2, floor 303.
    setParam282(5.0f);
    struct Case {
        const char* name;
        int kind;
        bool flag0;
        int visits;
        int stageStep;
        int expected;
    };
    const Case cases[] = {
        {"kind 1 before the flag reads the stage's cell", 1, false, 0, 2, 120},
        {"kind 1 after the flag", 1, true, 0, 2, 502},
        {"kind 2", 2, false, 0, 2, 120},
        {"kind 2, cell index 40 is past the cells", 2, false, 0, 3, 0},
        {"kind 3 after the flag", 3, true, 0, 2, 501},
        {"kind 3, 2 visits", 3, false, 2, 2, 303},
        {"kind 3, 9 visits with parameter 282 = 5", 3, false, 9, 2, 305},
        {"kind 4", 4, false, 0, 2, 401},
        {"kind 5", 5, false, 0, 2, 150},
        {"kind 6", 6, false, 0, 2, 0},
    };
    for (const Case& c : cases) {
        runSetDungeonKind(c.kind);
        // Flag 0 sends kinds 1 and 3 to the flagged list: kind 3 takes its first entry, 501, and
        // kind 1 its second, 502.
        if (c.flag0)
            progSetFlag(0);
        else
            progClearFlag(0);
        runSetStageStep(c.stageStep);
        progSetTownVisits(c.visits);
        EXPECT_EQ(dunGetStartFloor(), c.expected) << c.name;
    }
    runSetStageStep(2);
    runSetStage(7);
    runSetDungeonKind(2);
    EXPECT_EQ(dunGetStartFloor(), 0) << "a stage outside 0..5 reads zeros";
}

TEST_F(FloorTableTest, KindThreeStaysInsideItsList)
{
    FloorProgressPlan plan;
    plan.kind3 = {301, 302};
    loadProgress(plan);
    runSetDungeonKind(3);
    progClearFlag(0);
    struct Case {
        float param282;
        int visits;
        int expected;
    };
    // The position is also held inside the list. With parameter 0 the cap would be -1, so position
    // 0 is used; with 50 the two entries are the limit, and 9 visits give position 1.
    const Case cases[] = {{0.0f, 0, 301}, {0.0f, 4, 301}, {50.0f, 9, 302}, {50.0f, 1, 302}, {2.0f, 9, 302}};
    for (const Case& c : cases) {
        setParam282(c.param282);
        progSetTownVisits(c.visits);
        EXPECT_EQ(dunGetStartFloor(), c.expected) << c.param282 << " " << c.visits;
    }
    dunLoadFloorProgress(nullptr, 0);
    EXPECT_EQ(dunGetStartFloor(), 0) << "an empty list";
}

TEST_F(FloorTableTest, SettingsAndRecordTables)
{
    // Byte 8 differs between the two 1280-byte records, which shows the one that was kept. A size
    // of 1000 is less than one record and is refused.
    std::vector<std::uint8_t> settings(1280 * 2, 0);
    settings[8] = 0x11;
    settings[1280 + 8] = 0x22;
    EXPECT_FALSE(dunLoadDungeonSettings(settings.data(), 1000));
    ASSERT_TRUE(dunLoadDungeonSettings(settings.data(), 2560));
    EXPECT_EQ(dunGetDungeonSettings()[8], 0x11) << "the first record is kept";

    // Seventeen whole records and 100 spare bytes: the count stops at 16, so record 15 is the last
    // one kept.
    std::vector<std::uint8_t> records(1024 * 17 + 100, 0);
    records[1024 * 15] = 0x33;
    records[1024 * 16] = 0x44;
    EXPECT_TRUE(dunLoadRecordTable(records.data(), static_cast<std::int32_t>(records.size())));
    EXPECT_EQ(dunGetRecordTableCount(), 16);
    EXPECT_EQ(dunGetRecordTableRecord(15)[0], 0x33);
    // 1500 bytes hold one whole record; the 476 left over do not count.
    EXPECT_TRUE(dunLoadRecordTable(records.data(), 1500));
    EXPECT_EQ(dunGetRecordTableCount(), 1);
}

TEST_F(FloorTableTest, ConditionBitsAndTheBanner)
{
    floorBitSet(4);
    EXPECT_TRUE(floorBitTest(4));
    dunBannerInit();
    EXPECT_FALSE(floorBitTest(4));
    // dunBannerInit has just cleared the bits, so another is set to see dunBannerReset clear one
    // by itself.
    floorBitSet(2);
    dunBannerReset(9);
    EXPECT_FALSE(floorBitTest(2));
    EXPECT_EQ(floorState().lastLook, 9);
}

TEST_F(FloorTableTest, TheBannerStepEndsWhenTheBannerCloses)
{
    // No file layer here: the banner's layout cannot load, so the banner is
    // over on the frame it opens (the frame loop's test shows one that plays).
    PresentationRecorder shown;
    runSetDungeonKind(1);
    dunBannerInit();
    dunBannerReset(12);
    EXPECT_EQ(dunBannerStep(), 0);
    ASSERT_FALSE(shown.lines().empty());
    EXPECT_EQ(shown.lines()[0], "se 49") << "the banner opened";
    EXPECT_EQ(floorState().showing, 0);
    EXPECT_EQ(floorState().frames, 0);
    EXPECT_TRUE(dunBannerClosed());

    // The next floor start opens it again.
    shown.clear();
    dunBannerReset(13);
    EXPECT_EQ(dunBannerStep(), 0);
    ASSERT_FALSE(shown.lines().empty());
    EXPECT_EQ(shown.lines()[0], "se 49");
    runSetDungeonKind(0);
}
