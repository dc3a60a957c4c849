// The master table's model tables, from sub-files written field by field.
#include "GameLayer/model/ModelTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/system/MasterTable.h"
#include "support/ByteWriter.h"
#include "support/SlotTableWriter.h"

namespace {

using testsupport::ByteWriter;

// Each record is 32 entries of 8 bytes, 256 bytes in all: a float, then two 16-bit words. Record
// 2, entry 5 holds 2.05, 1005 and -5 (stored as 0xFFFB), so a value read back names the record and
// entry it came from.
std::vector<std::uint8_t> timingRecords(int count)
{
    ByteWriter out;
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < 32; ++i)
            out.f32(static_cast<float>(r) + i / 100.0f).u16(static_cast<std::uint32_t>(1000 + i)).u16(static_cast<std::uint16_t>(-i));
    return out.bytes();
}

// Record r, placement p: position (r, p, 7), rotation (90, 0, -45), scale (100, 50, 200).
std::vector<std::uint8_t> offsetRecords(int count)
{
    // A placement is nine 16-bit words, 18 bytes, so a record of ten takes 180 bytes. The cast
    // keeps the bit pattern of -45, which the table reads back as signed.
    ByteWriter out;
    for (int r = 0; r < count; ++r)
        for (int p = 0; p < 10; ++p)
            for (int v : {r, p, 7, 90, 0, -45, 100, 50, 200})
                out.u16(static_cast<std::uint16_t>(v));
    return out.bytes();
}

struct JointRow {
    std::vector<std::string> names;
};

// Rows laid out one after another behind the offset list.
std::vector<std::uint8_t> jointTable(const std::vector<JointRow>& rows)
{
    // Offsets count from the start of the table, so the first row begins behind the two header
    // words and one offset per row. Three rows with 2, 0 and 1 names give offsets 20, 160 and 164
    // and a table of 236 bytes.
    ByteWriter out;
    out.u32(0x4A4E5401).u32(static_cast<std::uint32_t>(rows.size()));
    std::uint32_t at = 8 + 4 * static_cast<std::uint32_t>(rows.size());
    for (const JointRow& row : rows) {
        out.u32(at);
        // This step has to match what the second loop writes for a row: a 4-byte count and 68
        // bytes per name.
        at += 4 + 68 * static_cast<std::uint32_t>(row.names.size());
    }
    for (const JointRow& row : rows) {
        out.u32(static_cast<std::uint32_t>(row.names.size()));
        // Names may be at most 68 characters, since the padding length is unsigned and would wrap.
        // A name of exactly 68 gets no padding and so no terminator.
        for (const std::string& name : row.names)
            out.raw(name.data(), name.size()).zeros(68 - name.size());
    }
    return out.bytes();
}

// Record r's entry e: in use when e is even, group (e + r) % 12.
std::vector<std::uint8_t> slotTable(std::uint32_t storedCount, int records)
{
    // The stored count is written apart from the real number of records, so a test can make the
    // two disagree. A record is a 64-byte head and 32 entries of 112 bytes, 3648 bytes together.
    ByteWriter out;
    out.u32(7).u32(storedCount);
    for (int r = 0; r < records; ++r) {
        out.zeros(64);
        for (int e = 0; e < 32; ++e)
            out.u8(e % 2 == 0 ? 1 : 0).u8(static_cast<std::uint32_t>((e + r) % 12)).zeros(110);
    }
    return out.bytes();
}

// The tables are shared by the whole process, so they are emptied before and after each test and
// no test sees rows loaded by another.
class ModelTablesTest : public ::testing::Test {
protected:
    void SetUp() override { modelTablesReset(); }
    void TearDown() override { modelTablesReset(); }

    // Loads the bytes through the handler registered for master table row n, as opposed to calling
    // a loader directly. The result is the handler's own verdict; n must be a row that has a
    // handler, because the pointer is called unchecked.
    static bool row(int n, const std::vector<std::uint8_t>& bytes)
    {
        return masterTableGetHandler(n)(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
};

TEST_F(ModelTablesTest, MotionTimingKeepsFourteenRecords)
{
    ASSERT_TRUE(row(11, timingRecords(3)));
    EXPECT_EQ(motionTimingGetCount(), 3);
    EXPECT_FLOAT_EQ(motionTimingGetSpeed(2, 5), 2.05f);
    EXPECT_EQ(motionTimingGetFrames(2, 5), -5);
    // The word joins both 16-bit values, with the frames in the upper half: -5 is 0xFFFB and the
    // lower half is 1000 + 5.
    EXPECT_EQ(motionTimingGetWord(2, 5), 0xFFFB0000u | 1005u);
    // Record 3 is the first one past the three loaded: the record lookup answers null, while the
    // value lookups answer zero.
    EXPECT_EQ(motionTimingGetRecord(3), nullptr);
    EXPECT_FLOAT_EQ(motionTimingGetSpeed(3, 0), 0.0f);
    EXPECT_EQ(motionTimingGetFrames(0, 32), 0);
    // Entry 5 held a non-zero word just above, so reading zero now shows that the clear reached
    // it.
    motionTimingClear(2);
    EXPECT_EQ(motionTimingGetWord(2, 5), 0u);

    ASSERT_TRUE(row(11, timingRecords(20)));
    EXPECT_EQ(motionTimingGetCount(), 14) << "records past 14 are cut";
    EXPECT_FLOAT_EQ(motionTimingGetSpeed(13, 0), 13.0f);
    // Two records are 512 bytes; with one byte gone the size is no longer a whole number of
    // records.
    std::vector<std::uint8_t> cut = timingRecords(2);
    cut.pop_back();
    EXPECT_FALSE(row(11, cut));
    EXPECT_EQ(motionTimingGetCount(), 14) << "a refused sub-file keeps the table";
}

TEST_F(ModelTablesTest, WeaponOffsetsByGreatBossSlotAndKind)
{
    // Rows 41 and 42 fill tables 0 and 1. Their different sizes let the counts show that neither
    // load lands in the other's table.
    ASSERT_TRUE(row(41, offsetRecords(2)));
    ASSERT_TRUE(row(42, offsetRecords(15)));
    EXPECT_EQ(weaponOffsetGetCount(0), 2);
    EXPECT_EQ(weaponOffsetGetCount(1), 12) << "records past 12 are cut";
    std::vector<std::uint8_t> bad = offsetRecords(1);
    bad.push_back(0);
    EXPECT_FALSE(row(43, bad));
    // The data is one whole record of 180 bytes, so only the table index 3 can be the reason for
    // the refusal.
    EXPECT_FALSE(weaponOffsetSet(3, offsetRecords(1).data(), 180));

    // The expected x is the record that was read and y the placement, because the writer stores
    // both numbers in the position. For kind 12 in slot 1 the answer (1, 0) shows that the slot
    // was kept and the kind replaced by 0.
    struct Case {
        const char* what;
        int slot, kind;
        std::int16_t x, y;
    };
    const Case cases[] = {
        {"slot 1, kind 3", 1, 3, 1, 3},
        {"a kind past 9 counts as 0", 1, 12, 1, 0},
        {"a negative kind counts as 0", 0, -1, 0, 0},
        {"a slot past the records: zero", 2, 0, 0, 0},
        {"a negative slot: zero", -1, 5, 0, 0},
    };
    for (const Case& c : cases) {
        // Character 0 is no great boss: table 0.
        const WeaponPlacement w = weaponOffsetGet(0, c.slot, c.kind);
        EXPECT_EQ(w.position[0], c.x) << c.what;
        EXPECT_EQ(w.position[1], c.y) << c.what;
    }
    const WeaponPlacement w = weaponOffsetGet(0, 1, 3);
    EXPECT_EQ(w.position[2], 7);
    EXPECT_EQ(w.rotation[0], 90);
    EXPECT_EQ(w.rotation[2], -45);
    EXPECT_EQ(w.scale[0], 100);
    EXPECT_EQ(w.scale[2], 200);
    // Table 1 does have a slot 11, so a zero scale here also shows that the lookup went to table
    // 0.
    EXPECT_EQ(weaponOffsetGet(0, 11, 0).scale[0], 0) << "table 0 has two records";
}

TEST_F(ModelTablesTest, JointTableRowsAreCheckedWhenHandedOver)
{
    const std::vector<std::uint8_t> good = jointTable({{{"weapon", "r_hand"}}, {{}}, {{"l_hand"}}});
    ASSERT_TRUE(row(22, good));
    EXPECT_EQ(jointTableGetRowCount(), 3);
    EXPECT_EQ(jointTableGetCount(0), 2);
    EXPECT_EQ(jointTableGetCount(1), 0);
    EXPECT_STREQ(jointTableGetName(0, 1), "r_hand");
    EXPECT_STREQ(jointTableGetName(2, 0), "l_hand");
    EXPECT_STREQ(jointTableGetName(1, 0), "") << "past the row's entries: the empty row";
    EXPECT_STREQ(jointTableGetName(3, 0), "");
    EXPECT_STREQ(jointTableGetName(-1, 0), "");
    EXPECT_EQ(jointTableGetCount(9), 0);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> rowsPast = good;
    // Byte 4 is the low byte of the row count. An offset list for 200 rows would end at byte 808,
    // far past the 236 bytes present.
    rowsPast[4] = 200;
    std::vector<std::uint8_t> offsetPast = good;
    // Bytes 8 and 9 belong to the first row's offset, which becomes 0xFFF0.
    offsetPast[8] = 0xF0, offsetPast[9] = 0xFF;
    std::vector<std::uint8_t> entriesPast = good;
    // Row 0 starts at byte 20 with its entry count. Nine names of 68 bytes from byte 24 would end
    // at byte 636.
    entriesPast[20] = 9;
    std::vector<std::uint8_t> unterminated = jointTable({{{std::string(68, 'j')}}});
    const Case cases[] = {
        {"a row count past the block", rowsPast},
        {"a row offset past the block", offsetPast},
        {"an entry count past the block", entriesPast},
        {"a name filling its entry", unterminated},
        {"shorter than the two words", {1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // The good table is loaded again before each bad one. The zero count below then proves
        // that a refusal empties this table, unlike the motion timing, which keeps its old
        // records.
        ASSERT_TRUE(row(22, good));
        EXPECT_FALSE(row(22, c.bytes)) << c.what;
        EXPECT_EQ(jointTableGetRowCount(), 0) << c.what;
        EXPECT_STREQ(jointTableGetName(0, 0), "") << c.what;
    }
}

TEST_F(ModelTablesTest, CharacterSlotTable)
{
    ASSERT_TRUE(row(29, slotTable(2, 2)));
    EXPECT_EQ(chrSlotTableGetRecordCount(), 2);
    EXPECT_EQ(chrSlotTableGetCount(), 32);
    // Entry 4 is even and therefore in use, and its group is (4 + 1) % 12 = 5.
    EXPECT_EQ(chrSlotTableGetEntry(1, 4)[0], 1);
    EXPECT_EQ(chrSlotTableGetEntry(1, 4)[1], 5);
    EXPECT_EQ(chrSlotTableGetEntry(1, 5)[0], 0);
    // Each pair is one step outside the records or the entries. The result is indexed without a
    // null check, so the lookup has to hand out a zeroed entry, whereas the record lookup below
    // returns null.
    for (auto [r, e] : {std::pair{2, 0}, {-1, 0}, {0, 32}, {0, -1}}) {
        EXPECT_EQ(chrSlotTableGetEntry(r, e)[0], 0) << r << "," << e;
        EXPECT_EQ(chrSlotTableGetEntry(r, e)[1], 0) << r << "," << e;
    }
    EXPECT_EQ(chrSlotTableGetRecord(2), nullptr);

    // The header promises three records and only two follow; the table loaded before is dropped as
    // well.
    EXPECT_FALSE(row(29, slotTable(3, 2))) << "a count past the block";
    EXPECT_EQ(chrSlotTableGetRecordCount(), 0);
    EXPECT_FALSE(row(29, slotTable(0, 0))) << "an empty table";
}

TEST_F(ModelTablesTest, SlotTableEntryFieldsAndTheTableName)
{
    // Names that fill their field end there; signed words stay signed.
    const std::string full(32, 'n');
    const std::string fullHead(64, 'h');
    testsupport::SlotTablePlan plan;
    plan.records.resize(2);
    plan.records[0].name = "/vorlanth/ModelEN/boss";
    plan.records[1].name = fullHead;
    plan.records[0].entries[3] = {1, 4, "part.ism2", "joint_a", {90, -180, 0}, {150, -20, 5}};
    // The last entry of the last record, with both names at full width and the extreme signed
    // values, shows a field that runs into its neighbour.
    plan.records[1].entries[31] = {1, 9, full, full, {-1, 0, 32767}, {0, 0, -32768}};
    ASSERT_TRUE(row(29, testsupport::writeSlotTable(plan)));

    struct Case {
        int record, entry;
        bool used;
        int group;
        std::string model, node;
        std::array<std::int16_t, 3> rotation, position;
    };
    // Entry 4 of record 0 exists but was left unused, and the three cases after it are out of
    // range. All four have to read the same: unused, group 0, empty names and zero vectors.
    const Case cases[] = {
        {0, 3, true, 4, "part.ism2", "joint_a", {90, -180, 0}, {150, -20, 5}},
        {1, 31, true, 9, full, full, {-1, 0, 32767}, {0, 0, -32768}},
        {0, 4, false, 0, "", "", {}, {}},
        {2, 3, false, 0, "", "", {}, {}},
        {0, 32, false, 0, "", "", {}, {}},
        {-1, 0, false, 0, "", "", {}, {}},
    };
    for (const Case& c : cases) {
        const ChrSlotEntry e = chrSlotTableReadEntry(c.record, c.entry);
        EXPECT_EQ(e.used, c.used) << c.record << "," << c.entry;
        EXPECT_EQ(e.group, c.group) << c.record << "," << c.entry;
        EXPECT_EQ(e.model, c.model) << c.record << "," << c.entry;
        EXPECT_EQ(e.node, c.node) << c.record << "," << c.entry;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(e.rotation[i], c.rotation[i]) << c.record << "," << c.entry;
            EXPECT_EQ(e.position[i], c.position[i]) << c.record << "," << c.entry;
        }
    }

    // One byte more than the head, because a name that fills all 64 bytes still needs a terminator
    // in the copy.
    char name[kChrSlotHeadSize + 1];
    for (auto [record, expected] : {std::pair<int, std::string>{0, "/vorlanth/ModelEN/boss"}, {1, fullHead}, {2, ""}}) {
        chrSlotTableGetName(record, name);
        EXPECT_EQ(std::string(name), expected) << record;
    }
}

} // namespace
