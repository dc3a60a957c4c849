// Composition tables: the handlers' length rule, the reset, and every lookup
// over good records and over records whose header or names lie.
#include "GameLayer/model/ModelComposition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameLayer/system/MasterTable.h"
#include "support/CompositionWriter.h"

namespace {

using namespace testsupport;

// The tables are shared by the whole program, so they are emptied both before and after each test.
class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override { compTablesReset(); }
    void TearDown() override { compTablesReset(); }

    // Returns the loader's answer, so that a test can assert on it in its own body.
    static bool loadA(const std::vector<CompTestRecord>& records)
    {
        std::vector<std::uint8_t> bytes = compTable(records);
        return compLoadTableA(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
};

// Loads through the registered handlers, then tries lengths and pointers that must be refused, and
// last the reset.
TEST_F(CompositionTest, HandlersTakeWholeRecordsAndKeepTheTableOtherwise)
{
    const std::vector<CompTestRecord> three = {compRecord("a", "a.ism2", {}, {}), compRecord("b", "b.ism2", {}, {}),
                                               compRecord("c", "c.ism2", {}, {})};
    std::vector<std::uint8_t> bytes = compTable(three);
    // Sub-file 23 fills table A and 24, further down, fills table B; going through the handler
    // also checks that it is registered.
    ASSERT_TRUE(masterTableGetHandler(23)(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    EXPECT_EQ(compGetTableA()->count, 3);
    EXPECT_STREQ(compGetFolder(compGetTableA(), 2), "c");
    EXPECT_NE(compGetRecord(compGetTableA(), 2), nullptr);
    // The count is one past the last index, so with three records 3 is refused just as -1 is.
    EXPECT_EQ(compGetRecord(compGetTableA(), 3), nullptr);
    EXPECT_EQ(compGetRecord(compGetTableA(), -1), nullptr);

    // One byte more than three whole records, so the length no longer divides evenly.
    bytes.push_back(0);
    EXPECT_FALSE(compLoadTableA(bytes.data(), static_cast<std::int32_t>(bytes.size()))) << "1939 x 3 bytes";
    EXPECT_FALSE(compLoadTableA(bytes.data(), 0));
    EXPECT_FALSE(compLoadTableA(nullptr, 1938));
    EXPECT_EQ(compGetTableA()->count, 3) << "a refused sub-file leaves the table";

    std::vector<std::uint8_t> one = compTable({compRecord("pc01", "pc01.ism2", {}, {})});
    ASSERT_TRUE(masterTableGetHandler(24)(one.data(), static_cast<std::int32_t>(one.size())));
    EXPECT_EQ(compGetTableB()->count, 1);
    EXPECT_STREQ(compGetFolder(compGetTableB(), 0), "pc01");

    compTablesReset();
    for (const CompTable* table : {compGetTableA(), compGetTableB()}) {
        EXPECT_EQ(table->count, 0);
        EXPECT_NE(table->records, nullptr) << "an empty table points at the empty record";
        // The pointer is set even in an empty table, so it is the count that makes this lookup
        // give null.
        EXPECT_EQ(compGetRecord(table, 0), nullptr);
        EXPECT_STREQ(compGetFolder(table, 0), "");
    }
}

TEST_F(CompositionTest, LookupsOfAGoodRecord)
{
    // The six entries are the folder at 0, the model at 1, the textures at 2 and 3 and the motions
    // at 4 and 5.
    ASSERT_TRUE(loadA({compRecord("/m/pc01", "pc01.ism2", {"a.tid", "b.tid"}, {"walk.anm", "run.anm"}, 2, 40)}));
    const CompTable* t = compGetTableA();
    EXPECT_STREQ(compGetFolder(t, 0), "/m/pc01");
    EXPECT_STREQ(compGetFirstKind0Entry(t, 0)->name, "pc01.ism2");
    EXPECT_STREQ(compGetKind2Entry(t, 0, 0)->name, "walk.anm");
    EXPECT_STREQ(compGetKind2Entry(t, 0, 1)->name, "run.anm");
    EXPECT_STREQ(compGetKind2Entry(t, 0, 2)->name, "") << "n equal to the kind-2 count";
    EXPECT_STREQ(compGetKind2Entry(t, 0, -1)->name, "");

    struct Field {
        int field;
        int value;
    };
    // Field 0 is the 6 entries, field 4 the index of the first motion and field 6 the 40 passed
    // in. Fields outside 0 to 6 read as 0.
    for (Field f : {Field{0, 6}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 2}, {6, 40}, {7, 0}, {-1, 0}})
        EXPECT_EQ(compGetHeaderField(t, 0, f.field), f.value) << f.field;
    // The table has one record, so index 1 is past its end and gives 0.
    EXPECT_EQ(compGetHeaderField(t, 1, 0), 0);
}

// Records whose header or names do not hold: each lookup refuses what
// points past the 37 entries or the entry count, and names that do not end.
TEST_F(CompositionTest, LookupsRefuseHeadersAndNamesThatDoNotHold)
{
    struct Case {
        const char* what;
        CompTestRecord record;
        const char* folder;
        const char* kind0;
        const char* kind2First;
    };
    CompTestRecord noFolder = compRecord("f", "m.ism2", {}, {"walk"});
    // With entry 0 turned into kind 0 there is no folder left, and the search for the first kind-0
    // entry stops at "f" before it reaches the model.
    noFolder.entries[0].kind = 0;
    CompTestRecord countPast37 = compRecord("f", "m.ism2", {}, {"walk"});
    countPast37.entryCount = 500;
    CompTestRecord kind2Past37 = compRecord("f", "m.ism2", {}, {"walk"});
    // A run of 5 from entry 36 would end at 41, past the 37 entries.
    kind2Past37.kind2First = 36;
    kind2Past37.kind2Count = 5;
    CompTestRecord kind2PastCount = compRecord("f", "m.ism2", {}, {"walk"});
    // Two entries cover the folder and the model only, so the motion at entry 2 lies outside the
    // count.
    kind2PastCount.entryCount = 2;
    CompTestRecord negativeFirst = compRecord("f", "m.ism2", {}, {"walk"});
    // The first motion would be read at entry -3, before the array.
    negativeFirst.kind2First = -3;
    negativeFirst.kind2Count = 4;
    // 48 characters leave no room for the ending zero, so the name counts as empty and is not read
    // on into the next field.
    CompTestRecord longFolder = compRecord(std::string(48, 'x'), "m.ism2", {}, {"walk"});
    CompTestRecord longMotion = compRecord("f", "m.ism2", {}, {std::string(60, 'w')});
    CompTestRecord wrongKind = compRecord("f", "m.ism2", {}, {"walk"});
    // The motion's name is intact and its place is in range; the kind alone makes the lookup
    // refuse it.
    wrongKind.entries[2].kind = 1;
    CompTestRecord noEntries = compRecord("f", "m.ism2", {}, {"walk"});
    // The names are still in the record, but a count of 0 puts every one of them out of use.
    noEntries.entryCount = 0;

    const Case cases[] = {
        {"no folder entry: \"%s/ANIME\" then gives \"/ANIME\"", noFolder, "", "f", "walk"},
        {"an entry count past 37 walks 37", countPast37, "f", "m.ism2", "walk"},
        {"a kind-2 run past the 37 entries", kind2Past37, "f", "m.ism2", ""},
        {"a kind-2 run past the entry count", kind2PastCount, "f", "m.ism2", ""},
        {"a negative kind-2 index", negativeFirst, "f", "m.ism2", ""},
        {"a folder name filling its 48 bytes", longFolder, "", "m.ism2", "walk"},
        {"a motion name filling its 48 bytes", longMotion, "f", "m.ism2", ""},
        {"a kind-2 place holding another kind", wrongKind, "f", "m.ism2", ""},
        {"no entries in use", noEntries, "", "", ""},
    };
    for (const Case& c : cases) {
        // Each load replaces the record of the case before.
        ASSERT_TRUE(loadA({c.record})) << c.what;
        EXPECT_STREQ(compGetFolder(compGetTableA(), 0), c.folder) << c.what;
        // A refused lookup gives an entry with an empty name and not null, so the name can be read
        // without a check.
        EXPECT_STREQ(compGetFirstKind0Entry(compGetTableA(), 0)->name, c.kind0) << c.what;
        EXPECT_STREQ(compGetKind2Entry(compGetTableA(), 0, 0)->name, c.kind2First) << c.what;
    }
    char anime[64];
    // The table still holds the last case, the record with no entries in use, whose folder is
    // empty too.
    std::snprintf(anime, sizeof anime, "%s/ANIME", compGetFolder(compGetTableA(), 0));
    EXPECT_STREQ(anime, "/ANIME");
}

} // namespace
