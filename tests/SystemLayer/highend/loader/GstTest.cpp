/*
 * Builds string tables in memory and checks how they are opened, searched, refused and grouped.
 * Each table comes from stringTable, is opened through a handle that closes itself, and is then
 * asked for keys by value and for texts by index. Opening works on the caller's bytes in place, so
 * the tables are mutable vectors declared before their handles and therefore destroyed after them.
 * The group checks also capture diagnostics in a shared list, which has to be cleared and the sink
 * put back around each use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/loader/Gst.h"
#include "support/RecordTableWriter.h"

using testsupport::RecordTableWriter;

namespace {

struct Entry {
    std::int32_t key;
    std::string text;
};

std::vector<std::uint8_t> stringTable(bool bigEndian, const std::vector<Entry>& entries)
{
    // Records are 12 bytes long, with the key at offset 4 and the string field at offset 8. The
    // damaged-table cases rely on these numbers.
    RecordTableWriter w(bigEndian, 12);
    w.field(RecordTableWriter::kType32, 4).field(RecordTableWriter::kTypeString, 8);
    for (const Entry& e : entries)
        w.record().s32(4, e.key).string(8, e.text);
    return w.buildGst();
}

struct HandleCloser {
    void operator()(GstHandle* h) const { gstClose(h); }
};
using Handle = std::unique_ptr<GstHandle, HandleCloser>;

Handle open(std::vector<std::uint8_t>& table, int* error = nullptr)
{
    // gstOpen is always given somewhere to write its error, so callers that don't care about the
    // code can leave the argument out.
    int ignored = 0;
    return Handle(gstOpen(table.data(), table.size(), error ? error : &ignored));
}

// The sink receives only the text and no user pointer, so the collected reports have to live at
// namespace scope.
std::vector<std::string> reports;
void collect(const char* text)
{
    reports.emplace_back(text);
}

} // namespace

TEST(Gst, NextPrimeGivesTheBucketCounts)
{
    // The result is the smallest prime not below n, and 2 for anything smaller: 24 skips 25 to 28
    // and gives 29, while 7919 is prime itself and comes back unchanged.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 5},
                                                             {10, 11}, {24, 29}, {7919, 7919}, {7920, 7927}};
    for (auto [n, prime] : cases)
        EXPECT_EQ(nextPrime(n), prime) << n;
}

TEST(Gst, OpensEitherByteOrderAndFindsKeys)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::vector<std::uint8_t> table = stringTable(big, {{10, "ten"}, {21, "twenty-one"}, {0, "zero"}, {13, "x"}});
        int error = 99;
        Handle h = open(table, &error);
        ASSERT_TRUE(h);
        EXPECT_EQ(error, big ? kGstBigEndian : kGstOk);
        // Four records give nextPrime(4) = 5 buckets.
        EXPECT_EQ(h->bucketCount, 5u);
        EXPECT_EQ(h->minKey, 0);
        EXPECT_EQ(h->maxKey, 21);
        EXPECT_EQ(gstFindIndex(h.get(), 21), 1);
        EXPECT_EQ(gstFindIndex(h.get(), 0), 2);
        EXPECT_EQ(gstFindIndex(h.get(), 13), 3);
        EXPECT_EQ(gstFindIndex(h.get(), 11), -1);
        EXPECT_STREQ(gstGetRecord(h.get(), 1), "twenty-one");
        EXPECT_EQ(gstGetRecord(h.get(), 4), nullptr);
        EXPECT_EQ(gstGetRecord(h.get(), -1), nullptr);

        // A second open does not swap again and still builds its own hash.
        std::vector<std::uint8_t> prepared = table;
        Handle again = open(table, &error);
        ASSERT_TRUE(again);
        // The first open already left the table in its prepared form, so the second must not
        // change a single byte.
        EXPECT_EQ(table, prepared);
        EXPECT_EQ(gstFindIndex(again.get(), 10), 0);
        EXPECT_STREQ(gstGetRecord(again.get(), 3), "x");
    }
}

TEST(Gst, EdgeKeysAndEmptyTables)
{
    std::vector<std::uint8_t> empty = stringTable(false, {});
    Handle none = open(empty);
    ASSERT_TRUE(none);
    // An empty table still opens: nextPrime(0) is 2, so a lookup has buckets to search and simply
    // finds nothing.
    EXPECT_EQ(none->bucketCount, 2u);
    EXPECT_EQ(gstFindIndex(none.get(), 0), -1);

    // Equal keys: the first met from the home bucket answers. Negative keys
    // land in valid buckets and are found.
    std::vector<std::uint8_t> table = stringTable(false, {{7, "a"}, {7, "b"}, {-5, "minus"}, {-2147483647 - 1, "min"}});
    Handle h = open(table);
    ASSERT_TRUE(h);
    EXPECT_EQ(gstFindIndex(h.get(), 7), 0);
    EXPECT_EQ(gstFindIndex(h.get(), -5), 2);
    EXPECT_EQ(gstFindIndex(h.get(), -2147483647 - 1), 3);

    // Caller memory too small for the hash.
    std::vector<std::uint8_t> small = stringTable(false, {{1, "a"}, {2, "b"}, {3, "c"}});
    // Room for a handle with no records, while the table has three.
    std::vector<std::uint8_t> memory(gstHandleSize(0));
    int error = 0;
    EXPECT_EQ(gstInit(small.data(), small.size(), memory.data(), memory.size(), &error), nullptr);
    EXPECT_EQ(error, kGstHashFull);
    memory.resize(gstHandleSize(3));
    EXPECT_NE(gstInit(small.data(), small.size(), memory.data(), memory.size(), &error), nullptr);
    EXPECT_EQ(error, kGstOk);
}

TEST(Gst, RefusesNullAndDamagedTables)
{
    int error = 0;
    EXPECT_EQ(gstOpen(nullptr, 0, &error), nullptr);
    EXPECT_EQ(error, kGstNullArgument);
    std::vector<std::uint8_t> memory(gstHandleSize(4));
    EXPECT_EQ(gstInit(nullptr, 0, memory.data(), memory.size(), &error), nullptr);
    EXPECT_EQ(error, kGstNullArgument);

    // Big-endian, so that a table refused halfway through its conversion would show up as changed
    // bytes.
    const std::vector<std::uint8_t> good = stringTable(true, {{1, "one"}, {2, "two"}});
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // The large offsets sit near the top of 32 bits: 0xFFFFFFF0 plus two records of 12 bytes would
    // wrap round to 8. A record size of 8 holds the key at 4 to 7 but not the string field at 8.
    const Case cases[] = {
        {"not a GST table", 0, 0x47424E42},
        {"record count past the end", RecordTableWriter::kCountField, 0x10000000},
        {"records offset past the end", RecordTableWriter::kRecordsField, 0xFFFFFFF0},
        {"records too small for key and string", RecordTableWriter::kSizeField, 8},
        {"string pool past the end", RecordTableWriter::kPoolField, 0xFFFFFF00},
        {"string offset past the end", 64 + 8, 0x00100000},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bytes::store_be32(bad.data() + c.at, c.value);
        const std::vector<std::uint8_t> before = bad;
        Handle h = open(bad, &error);
        EXPECT_FALSE(h) << c.what;
        EXPECT_EQ(error, kGstNotTable) << c.what;
        EXPECT_EQ(bad, before) << c.what;
    }
}

TEST(Gst, GroupReportsDuplicatesOnlyForContainedKeyRanges)
{
    // The key ranges are 1 to 9, 5 to 6 and 9 to 12. The second lies within the first, so its key
    // 5 is reported. The third only overlaps it, so the shared key 9 goes unreported.
    std::vector<std::uint8_t> wide = stringTable(false, {{1, "one"}, {5, "five"}, {9, "nine"}});
    std::vector<std::uint8_t> inside = stringTable(false, {{5, "FIVE"}, {6, "six"}});
    std::vector<std::uint8_t> overlapping = stringTable(false, {{9, "NINE"}, {12, "twelve"}});
    Handle a = open(wide), b = open(inside), c = open(overlapping);
    ASSERT_TRUE(a && b && c);

    reports.clear();
    DiagnosticSink previous = diagSetSink(collect);
    GstGroupNode* group = gstGroupCreate();
    ASSERT_NE(group, nullptr);
    gstGroupAdd(group, a.get(), true);
    gstGroupAdd(group, b.get(), true);
    gstGroupAdd(group, c.get(), true);
    gstGroupAdd(group, a.get(), true); // already present: not appended again
    diagSetSink(previous);

    std::vector<std::string> expected = {"gstr duplicate: GroupHandle[five,5], InsertHandle[FIVE,5]\n"};
    EXPECT_EQ(reports, expected);
    int nodes = 0;
    // The count starts after the node that gstGroupCreate returned, which is the list's head and
    // holds none of the three tables.
    for (GstGroupNode* node = group->next; node; node = node->next)
        ++nodes;
    EXPECT_EQ(nodes, 3);
    gstGroupFree(group);
}
