/*
 * Builds table blocks in memory, hands them to the chr loaders and checks what the lookups answer,
 * with most attention on lengths, counts and ids that are out of range. The tables are global, so
 * the fixture clears them before and after each test, and a test that loads twice sees the second
 * load act on what the first one left. Lookups on a bad id still return a record, and which one
 * they fall back to differs between tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ChrTestWorld.h"

using namespace testsupport;

namespace {

// Zero bytes are enough here because the length alone decides whether the loader takes the block
// and how many records it counts.
std::vector<std::uint8_t> sized(std::size_t length)
{
    return std::vector<std::uint8_t>(length, 0);
}

class ChrTables : public ChrTestWorld {};

} // namespace

TEST_F(ChrTables, StatusSubFileLengths)
{
    // A block is a 26-byte header plus whole 276-byte records. 26 + 275 leaves a partial record
    // and is refused, the bare header is taken with 0 records, and 301 records are taken but
    // counted as 300.
    struct Case {
        std::size_t length;
        bool taken;
        int records;
    } cases[] = {
        {26 + 276 * 3, true, 3}, {26 + 275, false, 0}, {0, false, 0},
        {25, false, 0},          {26, true, 0},        {26 + 276 * 301, true, 300},
    };
    for (const Case& c : cases) {
        // Without this, the 3 records of the first case could still be counted when the next block
        // is refused.
        chrClearTables();
        std::vector<std::uint8_t> block = sized(c.length);
        EXPECT_EQ(chrLoadStatusRecords(block.data(), block.size()), c.taken) << c.length;
        EXPECT_EQ(chrGetStatusRecordCount(), c.records) << c.length;
    }
}

TEST_F(ChrTables, StatusLookupsRedirectBadIds)
{
    // Group 0: ids 0..2 at records 1..3; group 1: two variants at records 4 and 5.
    std::vector<StatusRecordFields> records(6);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].faction = static_cast<std::uint8_t>(10 + i);
    // Each pair is a group's record count and its first record, so id 2 of group 0 reads record 1
    // + 2 = 3, whose faction is 13.
    std::vector<std::uint8_t> block = statusTable(2, {{3, 1}, {2, 4}}, records);
    ASSERT_TRUE(chrLoadStatusRecords(block.data(), block.size()));

    EXPECT_EQ(chrGetStatusRecord(2).faction(), 13);
    EXPECT_EQ(chrGetStatusRecord(3).faction(), 11); // past group 0: its first record
    EXPECT_EQ(chrGetStatusRecord(-1).faction(), 11);
    EXPECT_EQ(chrGetStatusRecordIn(1, 1).faction(), 15);
    // Variant 2 is not below the group's count of 2, so the lookup falls back to the group's first
    // record, 4, and not to record 0.
    EXPECT_EQ(chrGetStatusRecordIn(1, 2).faction(), 14);
    EXPECT_EQ(chrGetStatusRecordIn(2, 0).faction(), 10); // no such group: record 0
    EXPECT_EQ(chrGetStatusGroupCount(1), 2);
    EXPECT_EQ(chrGetStatusGroupCount(4), 3); // not below the group count: group 0's
    std::uint8_t copy[kChrStatusRecordSize];
    chrCopyStatusRecord(copy, 1);
    // The copy resolves ids as the lookup does: id 1 is record 2 with faction 12, found at byte
    // 177 of the raw record.
    EXPECT_EQ(copy[177], 12);
}

TEST_F(ChrTables, StatusHeaderOutOfRangeReadsRecordZero)
{
    std::vector<StatusRecordFields> records(2);
    records[0].faction = 1;
    records[1].faction = 2;
    // Nine groups announced (read as six); group 5 starts past the records.
    std::vector<std::uint8_t> block = statusTable(9, {{2, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {4, 250}}, records);
    ASSERT_TRUE(chrLoadStatusRecords(block.data(), block.size()));
    // Start 250 lies far beyond the two records, so record 0 answers. Group 6 below gets the same
    // answer because six groups, 0 to 5, are read.
    EXPECT_EQ(chrGetStatusRecordIn(5, 3).faction(), 1);
    EXPECT_EQ(chrGetStatusRecordIn(6, 0).faction(), 1);
    EXPECT_EQ(chrGetStatusGroupCount(7), 2);

    // No groups at all: every id reads record 0.
    block = statusTable(0, {}, records);
    ASSERT_TRUE(chrLoadStatusRecords(block.data(), block.size()));
    // Under the header loaded before, id 1 was record 1 with faction 2. Reading 1 shows that the
    // second load replaced the groups too.
    EXPECT_EQ(chrGetStatusRecord(1).faction(), 1);
}

TEST_F(ChrTables, StatusShortcutsAndLargestWord)
{
    std::vector<StatusRecordFields> records(3);
    records[0].word242 = 40;
    records[1].word244 = 75;
    records[1].byte236 = 1;
    records[2].byte235 = -3;
    records[2].word242 = -200;
    std::vector<std::uint8_t> block = statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(block.data(), block.size()));
    // The maximum spans both words of the records and compares them as signed: -200 read as
    // unsigned would be 65336 and would beat 75.
    EXPECT_EQ(chrGetStatusMaxWord(), 75);
    EXPECT_TRUE(chrIsOrdinaryId(0));
    EXPECT_FALSE(chrIsOrdinaryId(1));
    EXPECT_EQ(chrGetStatusByte235(2), -3);
}

TEST_F(ChrTables, PlayerAndSupportRecordsClamp)
{
    std::vector<PlayerRecordFields> players(5);
    for (std::size_t i = 0; i < players.size(); ++i)
        players[i].hp = static_cast<std::int16_t>(100 + i);
    std::vector<std::uint8_t> block = playerRecords(players);
    ASSERT_TRUE(chrLoadPlayerRecords(block.data(), block.size()));
    std::uint8_t copy[kPlayerRecordSize];
    chrCopyPlayerRecord(copy, 9);
    // Id 9 is past the five records and is held to the last one, 4, with 100 + 4 hit points.
    EXPECT_EQ(PlayerRecord(copy, sizeof copy).hp(), 104);
    chrCopyPlayerRecord(copy, 2);
    EXPECT_EQ(PlayerRecord(copy, sizeof copy).hp(), 102);
    EXPECT_FALSE(chrLoadPlayerRecords(block.data(), 63));

    std::vector<SupRecordFields> supports(3);
    for (std::size_t i = 0; i < supports.size(); ++i)
        supports[i].aiProgram = static_cast<std::int16_t>(7 + i);
    block = supRecords(supports);
    ASSERT_TRUE(chrLoadSupRecords(block.data(), block.size()));
    EXPECT_EQ(chrGetSupRecordCount(), 3);
    // The same bad id 5 gives two answers: the lookup goes to record 0 (7), the copy to record 2
    // (7 + 2 = 9). Merging the two paths would change one of them.
    EXPECT_EQ(chrGetSupRecord(5).aiProgram(), 7); // lookup: record 0
    std::uint8_t sup[kSupRecordSize];
    chrCopySupRecord(sup, 5); // copy: the last record
    EXPECT_EQ(SupRecord(sup, sizeof sup).aiProgram(), 9);
}

TEST_F(ChrTables, LongerSubFileKeepsTheFirstRecords)
{
    std::vector<PlayerRecordFields> players(25);
    for (std::size_t i = 0; i < players.size(); ++i)
        players[i].mp = static_cast<std::int16_t>(i);
    std::vector<std::uint8_t> block = playerRecords(players);
    ASSERT_TRUE(chrLoadPlayerRecords(block.data(), block.size()));
    EXPECT_EQ(chrGetPlayerRecordCount(), 20);
    std::uint8_t copy[kPlayerRecordSize];
    chrCopyPlayerRecord(copy, 24);
    // Id 24 existed in the block, but the clamp uses the 20 records kept, so it reads record 19.
    EXPECT_EQ(PlayerRecord(copy, sizeof copy).mp(), 19);
}

TEST_F(ChrTables, NamesAreAlwaysTerminated)
{
    EXPECT_STREQ(chrGetName(3), ""); // nothing loaded: record 0's empty text
    std::vector<std::uint8_t> block = nameRecords({"Alma", "Bertil", std::string(32, 'x')});
    ASSERT_TRUE(chrLoadNames(block.data(), block.size()));
    EXPECT_STREQ(chrGetName(1), "Bertil");
    EXPECT_EQ(std::string(chrGetName(7)), std::string(32, 'x')); // the last record, cut at its field
    // One name record takes 34 bytes: 33 are refused, while 34 hold exactly the first name.
    EXPECT_FALSE(chrLoadSupNames(block.data(), 33));
    ASSERT_TRUE(chrLoadSupNames(block.data(), 34));
    EXPECT_STREQ(chrGetSupName(0), "Alma");
}

TEST_F(ChrTables, SpeedRowsTakeAtMostWhatTheSubFileHolds)
{
    std::vector<SpeedRowFields> forty(40, SpeedRowFields{0, 10, 1, {}});
    std::vector<std::uint8_t> block = speedRows(40, forty);
    EXPECT_TRUE(chrLoadSpeedRows(block.data(), block.size()));
    EXPECT_EQ(chrGetSpeedRowCount(), 32);

    // The header announces 5 rows but the block holds two, so the count follows the bytes present.
    block = speedRows(5, {{0, 49, 1, {1, 2, 3, 4}}, {50, 99, 2, {-3, 0, 0, 0}}});
    EXPECT_TRUE(chrLoadSpeedRows(block.data(), block.size()));
    EXPECT_EQ(chrGetSpeedRowCount(), 2);
    EXPECT_EQ(chrGetSpeedRowPtr(1)->rangeOffset[0], -3);
    EXPECT_EQ(chrGetSpeedRowPtr(2)->speedValue, 0);
    EXPECT_EQ(chrFindSpeedRow(75), 1);
    EXPECT_EQ(chrFindSpeedRow(500), 0); // in no row
    // Three bytes hold no row, yet the load succeeds and empties the table, unlike the linked
    // items below, where a short block is refused and the old entries stay.
    EXPECT_TRUE(chrLoadSpeedRows(block.data(), 3));
    EXPECT_EQ(chrGetSpeedRowCount(), 0);
}

TEST_F(ChrTables, LinkedItemEntries)
{
    std::vector<std::uint8_t> block = linkedItems({{1, 100}, {2, 200}, {3, 300}});
    ASSERT_TRUE(chrLoadLinkedItems(block.data(), block.size()));
    // An entry packs the pair into one word, the second field in the upper 16 bits and the first
    // in the lower.
    EXPECT_EQ(getLinkedItemEntry(1), (200u << 16) | 2u);
    EXPECT_EQ(*getLinkedItemIdPtr(2), 300);
    EXPECT_EQ(getLinkedItemEntry(3), 0u); // equal to the count: empty
    EXPECT_EQ(*getLinkedItemIdPtr(4), 100); // above the count: entry 0
    EXPECT_FALSE(chrLoadLinkedItems(block.data(), 6));
    EXPECT_EQ(getLinkedItemCount(), 3);

    std::vector<LinkedItemFields> full(200, LinkedItemFields{9, 9});
    block = linkedItems(full);
    ASSERT_TRUE(chrLoadLinkedItems(block.data(), block.size()));
    EXPECT_EQ(getLinkedItemEntry(200), 0u);
}
