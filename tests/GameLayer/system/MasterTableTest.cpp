// The master table: sub-files handed out by position to their owners'
// handlers, and what the owners' tables take from them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/battle/BodyShapeTable.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/MasterTable.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "support/BodyShapeWriter.h"
#include "support/ByteWriter.h"
#include "support/DataTableWriter.h"
#include "support/FloorTableWriter.h"
#include "support/GrowthAiRows.h"
#include "support/MasterTableWriter.h"
#include "support/TuningParamTable.h"

namespace {

struct Handed {
    int row;
    std::vector<std::uint8_t> bytes;
};
// The handlers take just data and a length, so they have no way to receive a test object and
// record into this shared list instead. SetUp clears it.
std::vector<Handed> g_handed;

// A handler is not told which row it serves. Making one function per row builds the number into
// the function itself.
template <int Row>
bool recordRow(const void* data, std::int32_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Copies the bytes, because the pointer leads into the container, which a test may replace or
    // overwrite afterwards.
    g_handed.push_back({Row, std::vector<std::uint8_t>(bytes, bytes + length)});
    return true;
}

// The fold expands into one installation per index, in ascending order. The row numbers must be
// compile-time constants because they are template arguments.
template <std::size_t... Rows>
void recordEveryRow(std::index_sequence<Rows...>)
{
    (masterTableSetHandler(static_cast<int>(Rows), &recordRow<static_cast<int>(Rows)>), ...);
}

class MasterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handlers are shared by the whole program. Restoring them both before and after a
        // test keeps a recorder installed by one test from catching another's rows.
        masterTableRestoreHandlers();
        g_handed.clear();
    }
    void TearDown() override { masterTableRestoreHandlers(); }

    // Hands one sub-file to a row's handler through a whole container.
    static void dispatchRow(int row, const std::vector<std::uint8_t>& bytes)
    {
        // The container is just long enough to reach the wanted row, and that row alone is given
        // bytes.
        std::vector<std::uint8_t> container = testsupport::masterTable({{row, bytes}}, row + 1);
        masterTableDispatch(container.data(), container.size());
    }
};

TEST_F(MasterTable, SubFilesGoToTheirRowsByPositionAndOnlyTheFirst53)
{
    recordEveryRow(std::make_index_sequence<kMasterTableRows>());
    std::map<int, std::vector<std::uint8_t>> rows;
    // Sub-file i is i + 1 bytes long and filled with the value i, so both its length and its
    // content show a misplaced row, and none is empty.
    for (int i = 0; i < 60; ++i)
        rows[i] = std::vector<std::uint8_t>(static_cast<std::size_t>(i + 1), static_cast<std::uint8_t>(i));
    std::vector<std::uint8_t> container = testsupport::masterTable(rows, 60);
    // Sixty sub-files go in and 53 are handled. The return value counts the rows handled, not the
    // files in the container.
    EXPECT_EQ(masterTableDispatch(container.data(), container.size()), kMasterTableRows);
    ASSERT_EQ(g_handed.size(), static_cast<std::size_t>(kMasterTableRows));
    for (int i = 0; i < kMasterTableRows; ++i) {
        EXPECT_EQ(g_handed[static_cast<std::size_t>(i)].row, i);
        EXPECT_EQ(g_handed[static_cast<std::size_t>(i)].bytes, rows[i]) << i;
    }

    // A shorter container leaves the rows it does not reach untouched.
    g_handed.clear();
    container = testsupport::masterTable(rows, 5);
    EXPECT_EQ(masterTableDispatch(container.data(), container.size()), 5);
    EXPECT_EQ(g_handed.size(), 5u);
}

TEST_F(MasterTable, ANullRowIsSkippedAndAContainerWithoutFilesChangesNothing)
{
    // Recorders on all rows make a stray dispatch visible as an entry in the list. The return
    // value of 0 alone would not show that a handler had run.
    recordEveryRow(std::make_index_sequence<kMasterTableRows>());
    g_handed.clear();
    const std::vector<std::uint8_t> notAContainer = {'C', 'L', '2', 'L', 0, 0, 0, 0};
    EXPECT_EQ(masterTableDispatch(notAContainer.data(), notAContainer.size()), 0);
    EXPECT_EQ(masterTableDispatch(nullptr, 0), 0);
    EXPECT_TRUE(g_handed.empty());
}

TEST_F(MasterTable, RowsOfTheLandedModulesReachTheirTables)
{
    std::map<int, std::vector<std::uint8_t>> rows;
    // Two parameters are given in a table of 300, and the count must be 300. It follows the size
    // of the table and not the number of values filled in.
    rows[39] = testsupport::tuningParamRecords({{1, 2.5f}, {280, 90.0f}}, 300);
    rows[21] = testsupport::regDataCollection({testsupport::dataTableFile({{2, 2, {{1, 2}, {3, 4}}}})});
    rows[0] = testsupport::tableRecords(244, 4);
    std::vector<std::uint8_t> container = testsupport::masterTable(rows);
    masterTableDispatch(container.data(), container.size());

    EXPECT_EQ(paramGetFloat(1), 2.5f);
    EXPECT_EQ(paramGetFloat(280), 90.0f);
    EXPECT_EQ(paramGetCount(), 300);
    std::int16_t first = 0;
    std::int16_t second = 0;
    // The last index, 1, selects the second pair of the row, so 3 and 4 are expected and not 1 and
    // 2.
    EXPECT_TRUE(dataTableGetCell(dataTableGet(0), 0, 0, 1, &first, &second));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(itemGetDefinitionCount(), 4);
}

TEST_F(MasterTable, TheSoundRowsReachTheSoundTables)
{
    // Scene BGM numbers 7 and 12 as little-endian u16 values.
    dispatchRow(46, {7, 0, 12, 0});
    EXPECT_EQ(sndGetSceneBgm(0), 7);
    EXPECT_EQ(sndGetSceneBgm(1), 12);
    // Two values were handed over, so index 2 lies past the end and gives 0.
    EXPECT_EQ(sndGetSceneBgm(2), 0);

    // The sound tables' own limits hold: a sub-file one record too long is
    // refused, not cut to the table.
    struct Case {
        int row;
        std::size_t tooLong; // one record past what the sound table takes
    };
    // The products are record size times count. Row 46 has two-byte records and takes 300, so 301
    // is one too many; rows 49 and 50 stop at 260 and 63 in the same way.
    for (const Case& c : {Case{46, 2 * 301}, Case{49, 16 * 261}, Case{50, 8 * 64}}) {
        const std::size_t record = masterTableRow(c.row).recordSize;
        std::vector<std::uint8_t> whole(record, 0);
        // Calls the handler directly, without a container, because its own return value is what
        // tells acceptance from refusal.
        EXPECT_TRUE(masterTableGetHandler(c.row)(whole.data(), static_cast<std::int32_t>(whole.size()))) << c.row;
        std::vector<std::uint8_t> longer(c.tooLong, 0);
        EXPECT_FALSE(masterTableGetHandler(c.row)(longer.data(), static_cast<std::int32_t>(longer.size()))) << c.row;
    }
    // Empties the sound tables, which would otherwise keep the test's values for whatever runs
    // next.
    sndResetState();
}

TEST_F(MasterTable, TheDungeonRowsReachTheFloorTablesTemplatesAndBodyShapes)
{
    testsupport::FloorRecordPlan floor;
    floor.id = 31;
    floor.look = 7;
    testsupport::FloorRecordPlan other;
    other.id = 32;
    other.look = 9;
    testsupport::FloorProgressPlan progress;
    progress.kind3 = {31, 32};
    testsupport::ByteWriter templates;
    testsupport::writeRoomTemplate(templates, 3, 3, 1, 1);
    testsupport::writeRoomTemplate(templates, 4, 4, 1, 1);
    // Zero except for the first byte, which gives the check at the end something to recognise.
    std::vector<std::uint8_t> settings(kDungeonSettingsSize, 0);
    settings[0] = 0x5A;

    std::map<int, std::vector<std::uint8_t>> rows;
    rows[4] = testsupport::floorTableFile({floor, other});
    // Two whole tables of one repeated byte. The check reads the last byte of the second, so a
    // copy that stopped short would fail.
    rows[5] = std::vector<std::uint8_t>(2 * kRecordTableSize, 0x11);
    rows[6] = testsupport::floorProgressFile(progress);
    rows[12] = templates.bytes();
    rows[28] = testsupport::bodyShapeFile({{2, 2, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}}});
    rows[35] = settings;
    std::vector<std::uint8_t> container = testsupport::masterTable(rows);
    masterTableDispatch(container.data(), container.size());
    // The sub-files live only as long as the loaded block.
    std::fill(container.begin(), container.end(), std::uint8_t{0});

    // The container has been zeroed by now, so the values checked from here on must come from the
    // tables' own copies.
    EXPECT_EQ(floorTable().GetCount(), 2);
    EXPECT_EQ(floorTable().GetLookNumber(32), 9);
    EXPECT_EQ(dunGetRecordTableCount(), 2);
    EXPECT_EQ(dunGetRecordTableRecord(1)[kRecordTableSize - 1], 0x11);
    EXPECT_EQ(floorTable().GetKind3Count(), 2);
    EXPECT_EQ(floorTable().GetKind3Floor(1), 32);
    EXPECT_EQ(dunGetRoomTemplateCount(), 2);
    EXPECT_EQ(bodyShapeTable().GetCellCount(0), 2);
    int x = 0, y = 0;
    // The shape has two groups of two cells. Group 1, cell 1 is the fourth pair in the list, (0,
    // -1).
    EXPECT_TRUE(bodyShapeTable().GetCell(0, 1, 1, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(dunGetDungeonSettings()[0], 0x5A);
}

// Every row goes to its owner's handler; a handler a test installs holds
// the row until null gives it back to the same owner.
TEST_F(MasterTable, EveryRowGoesToItsOwnersHandler)
{
    // The owner is read from freshly restored handlers and then compared with what a null leaves
    // behind. Null must bring back the same function and not leave the row empty.
    for (int row = 0; row < kMasterTableRows; ++row) {
        masterTableRestoreHandlers();
        const TableHandler owner = masterTableGetHandler(row);
        ASSERT_NE(owner, nullptr) << row;
        ASSERT_TRUE(masterTableSetHandler(row, nullptr));
        EXPECT_EQ(masterTableGetHandler(row), owner) << "row " << row;
    }
}

TEST_F(MasterTable, TheGrowthTownEventAndAiRowsReachTheirOwnersTables)
{
    using testsupport::GrowthAiRows;
    std::vector<std::uint8_t> container = testsupport::masterTable(testsupport::growthAiRows());
    masterTableDispatch(container.data(), container.size());
    // The tables keep copies: the loaded block goes after the dispatch.
    std::fill(container.begin(), container.end(), std::uint8_t{0});

    const GrowthState& growth = growthGetState();
    EXPECT_EQ(growth.menuCount, 2);
    TrainingMenuRow menu{};
    // Reads the second record, as do the row, learn and event checks below. A wrong record size
    // would still read the first one correctly but would miss this one.
    growthGetMenu(&menu, 1);
    EXPECT_EQ(menu.staminaChange, GrowthAiRows::kMenuStaminaChange);
    EXPECT_EQ(growth.rowCount, 2);
    EXPECT_EQ(growthRow(1, GrowthAiRows::kHpBound).gain, GrowthAiRows::kHpGain);
    EXPECT_EQ(growth.learnCountA, 2);
    EXPECT_EQ(growthLearnRow(1).skill, GrowthAiRows::kSkillA);
    EXPECT_EQ(growth.learnCountB, 1);
    EXPECT_EQ(townEventGetCount(), 2);
    EXPECT_EQ(townEventGetRow(1).eventId, GrowthAiRows::kEventId);
    EXPECT_EQ(aiConditionRowCount(), 2);

    // These tables outlive the fixture, which restores handlers and nothing more, so the test
    // empties them itself.
    growthClearMenus();
    growthClearRows();
    growthClearLearnA();
    growthClearLearnB();
    aiClearConditionRows();
}

TEST_F(MasterTable, ATestHandlerTakesARowAndNullGivesItBackToItsOwner)
{
    // Valid rows run from 0 to 52. One past the end and one below the start are both refused, and
    // asking for row 53 gives null.
    EXPECT_FALSE(masterTableSetHandler(53, recordRow<53>));
    EXPECT_FALSE(masterTableSetHandler(-1, recordRow<0>));
    EXPECT_EQ(masterTableGetHandler(53), nullptr);
    // Emptied first, so that a count of 0 after the dispatch proves the rows went to the recorder
    // and not to the owner.
    aiClearConditionRows();
    ASSERT_TRUE(masterTableSetHandler(44, recordRow<44>));
    // The record size comes from the row's own description, so the same bytes suit the owner once
    // it takes the row back.
    std::vector<std::uint8_t> rows = testsupport::tableRecords(masterTableRow(44).recordSize, 2);
    dispatchRow(44, rows);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(aiConditionRowCount(), 0) << "the owner's table untouched";
    ASSERT_TRUE(masterTableSetHandler(44, nullptr));
    // Sends the same bytes again. The recorder's list stays at one entry while the owner's count
    // rises from 0 to 2, so the row has changed hands completely.
    dispatchRow(44, rows);
    EXPECT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(aiConditionRowCount(), 2) << "the rows reach the AI's table again";
    aiClearConditionRows();
}

} // namespace
