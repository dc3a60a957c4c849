/*
 * Record tables are built with RecordTableWriter in either byte order, prepared in place by
 * gbnPrepare and then read. Preparation comes first: it checks the table, turns its fields
 * little-endian and marks the footer, returning 0, or returns 1 and leaves the bytes as they were.
 * gbnGetTable then opens the block, gbnGetRecord finds a record by index and gbnGetString follows
 * a string offset stored in it. Strings are checked once more when read, since the mark in the
 * footer may be false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/highend/loader/Gbn.h"
#include "support/RecordTableWriter.h"

using testsupport::RecordTableWriter;

namespace {

// Records of 24 bytes: id (32), level (16), kind (byte), name (string),
// score (64).
RecordTableWriter monsters(bool bigEndian)
{
    // The 64-bit score at 16 ends exactly at 24, the record size. Bytes 7 and 12 to 15 belong to
    // no field.
    RecordTableWriter w(bigEndian, 24);
    w.field(RecordTableWriter::kType32, 0)
        .field(RecordTableWriter::kType16, 4)
        .field(RecordTableWriter::kTypeByte, 6)
        .field(RecordTableWriter::kTypeString, 8)
        .field(RecordTableWriter::kType64, 16);
    // Every byte of the score differs, so a missing, partial or doubled swap changes the value
    // read back.
    w.record().u32(0, 101).u16(4, 7).u8(6, 3).string(8, "slime").u64(16, 0x0102030405060708ull);
    w.record().u32(0, 102).u16(4, 0xFFFE).u8(6, 9).noString(8).u64(16, 42);
    return w;
}

// Used after preparation, when fields are little-endian whatever order the file was built in.
std::uint32_t readLe32(const std::uint8_t* p)
{
    return bytes::load_le32(p);
}

} // namespace

TEST(Gbn, PreparesEitherByteOrderOnceAndReadsFields)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::vector<std::uint8_t> data = monsters(big).buildGbn();
        std::uint8_t footer[kGbnFooterSize] = {};
        ASSERT_EQ(gbnPrepare(data.data(), data.size(), footer), 0);
        EXPECT_EQ(gbnIsLittleEndian(footer), !big);
        // Bit 1 is set for both files and marks them as prepared. Bit 0 is set only for the
        // big-endian one, so the order it was built in can still be told after the swap: 3 against
        // 2.
        EXPECT_EQ(footer[6] & 3, big ? 3 : 2);
        // Preparing again changes nothing (a second swap would undo the first).
        std::vector<std::uint8_t> once = data;
        // The marker byte shows that a repeated call returns 0 without filling the footer buffer,
        // so callers cannot count on getting the footer from it.
        std::uint8_t untouched[kGbnFooterSize] = {0x5A};
        EXPECT_EQ(gbnPrepare(data.data(), data.size(), untouched), 0);
        EXPECT_EQ(data, once);
        EXPECT_EQ(untouched[0], 0x5A);

        GbnTable table;
        ASSERT_TRUE(gbnGetTable(data.data(), data.size(), &table));
        ASSERT_EQ(table.recordCount, 2u);
        const std::uint8_t* first = gbnGetRecord(table, 0);
        const std::uint8_t* second = gbnGetRecord(table, 1);
        EXPECT_EQ(readLe32(first), 101u);
        EXPECT_EQ(bytes::load_le16(first + 4), 7u);
        EXPECT_EQ(first[6], 3u);
        EXPECT_EQ(bytes::load_le64(first + 16), 0x0102030405060708ull);
        EXPECT_STREQ(gbnGetString(table, first, 8), "slime");
        EXPECT_EQ(bytes::load_le16(second + 4), 0xFFFEu);
        // A record written with noString gives null, which differs from a string at offset 0.
        EXPECT_EQ(gbnGetString(table, second, 8), nullptr);
        EXPECT_EQ(gbnGetRecord(table, 2), nullptr);
    }
}

TEST(Gbn, StringOffsetZeroIsTheFirstStringAndEmptyTablesPrepare)
{
    // With a single string in the pool its offset is 0. The raw field is checked too, to prove
    // that 0 is a real offset and does not mean "no string".
    RecordTableWriter w(false, 4);
    w.field(RecordTableWriter::kTypeString, 0);
    w.record().string(0, "first");
    std::vector<std::uint8_t> data = w.buildGbn();
    ASSERT_EQ(gbnPrepare(data.data(), data.size()), 0);
    GbnTable table;
    ASSERT_TRUE(gbnGetTable(data.data(), data.size(), &table));
    EXPECT_EQ(readLe32(gbnGetRecord(table, 0)), 0u);
    EXPECT_STREQ(gbnGetString(table, gbnGetRecord(table, 0), 0), "first");

    // With no records there is nothing to swap, yet the table must still prepare and open with a
    // count of 0.
    RecordTableWriter empty(true, 8);
    empty.field(RecordTableWriter::kType32, 0);
    std::vector<std::uint8_t> none = empty.buildGbn();
    ASSERT_EQ(gbnPrepare(none.data(), none.size()), 0);
    ASSERT_TRUE(gbnGetTable(none.data(), none.size(), &table));
    EXPECT_EQ(table.recordCount, 0u);
}

TEST(Gbn, RefusesDamagedTablesAndLeavesThemUntouched)
{
    // A big-endian table is used because it needs swapping: had any field been swapped before all
    // checks passed, the comparison with the earlier bytes would fail.
    const std::vector<std::uint8_t> good = monsters(true).buildGbn();
    const std::size_t footer = good.size() - kGbnFooterSize;
    // Read as big-endian, since this copy is never prepared.
    const std::uint32_t descriptors = bytes::load_be32(good.data() + footer + RecordTableWriter::kDescriptorsField);

    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Some values are only just wrong. Two 24-byte records from offset 40 would end at 88, inside
    // the footer. A record size of 12 leaves out the score at 16. Descriptors are four bytes each
    // with the field offset in the low half: 0x0017 is 23, the record's last byte, and 0xFFFF is
    // -1. The last case patches the name field of the first record, at byte 8 of the file.
    const Case cases[] = {
        {"record count past the end", footer + RecordTableWriter::kCountField, 0x01000000},
        {"records offset past the end", footer + RecordTableWriter::kRecordsField, 0xFFFFFFF0},
        {"records running into the footer", footer + RecordTableWriter::kRecordsField, 40},
        {"descriptor table past the end", footer + RecordTableWriter::kDescriptorsField, 0xFFFFFFFC},
        {"descriptor count past the end", footer + RecordTableWriter::kDescriptorCountField, 0x7FFF},
        {"record size smaller than its fields", footer + RecordTableWriter::kSizeField, 12},
        {"string pool past the end", footer + RecordTableWriter::kPoolField, 0x7FFFFFFF},
        {"field offset past the record", descriptors + 4, 0x00020017},
        {"negative field offset", descriptors + 4, 0x0002FFFF},
        {"wide fields wider than the record", footer + RecordTableWriter::kWidthField, 100},
        {"string offset past the end", 8, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bytes::store_be32(bad.data() + c.at, c.value);
        const std::vector<std::uint8_t> before = bad;
        EXPECT_EQ(gbnPrepare(bad.data(), bad.size()), 1) << c.what;
        EXPECT_EQ(bad, before) << c.what;
        GbnTable table;
        // A table that was refused must not open either, even if a caller ignores the result of
        // gbnPrepare.
        EXPECT_FALSE(gbnGetTable(bad.data(), bad.size(), &table)) << c.what;
    }

    std::vector<std::uint8_t> tooShort(good.end() - 60, good.end());
    EXPECT_EQ(gbnPrepare(tooShort.data(), tooShort.size()), 1);
    EXPECT_EQ(gbnPrepare(nullptr, 0), 1);
}

TEST(Gbn, AFileMarkedPreparedIsStillReadWithinBounds)
{
    std::vector<std::uint8_t> data = monsters(false).buildGbn();
    const std::size_t footer = data.size() - kGbnFooterSize;
    data[footer + 6] = 2;                                // claims to be prepared
    bytes::store_le32(data.data() + 8, 0x7FFFFFF0);      // so its string was never checked
    ASSERT_EQ(gbnPrepare(data.data(), data.size()), 0);
    GbnTable table;
    // Opening succeeds because the table's layout is intact; a bad string offset only shows when
    // that string is asked for.
    ASSERT_TRUE(gbnGetTable(data.data(), data.size(), &table));
    EXPECT_EQ(gbnGetString(table, gbnGetRecord(table, 0), 8), nullptr);
    // A string field is a four-byte offset, so one at 22 would need bytes 22 to 25 of a 24-byte
    // record.
    EXPECT_EQ(gbnGetString(table, gbnGetRecord(table, 0), 22), nullptr); // field past the record
}
