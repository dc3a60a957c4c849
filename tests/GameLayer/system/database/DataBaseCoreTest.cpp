// The database core: loads from the GAME and PATCH archives, damaged and
// missing files, the record stride, text conversion and the work indexes.
#include "DataBaseFixture.h"

#include <string>

#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/FileSystem.h"
#include "support/BootArchives.h"
#include "support/TestSupport.h"

using namespace testsupport;
using dbtest::DataBaseTest;
using dbtest::heapCopy;

namespace {

// Constructing a std::string from null is undefined behaviour, so a reader that answers null
// becomes a visible marker that can be compared and printed.
std::string text(const char* s) { return s != nullptr ? s : "<null>"; }

// Record 0 stays blank and the card sits at index 1. The name is the only thing that differs
// between two such images, so reading it back tells which archive supplied the table.
std::vector<std::uint8_t> cardsNamed(const std::string& name)
{
    CardPlan card;
    card.key = 1;
    card.id = 100001;
    card.name = name;
    return cardTable({CardPlan{}, card});
}

// GAME and PATCH as the boot mounts them, once for this program.
bool mountArchives()
{
    // The lambda runs on the first call only and its result is kept, so later calls neither
    // rewrite nor remount the archives. The directory is static too, because the mounted files
    // must outlive this function.
    static const bool mounted = [] {
        static TempDir dir;
        std::vector<std::uint8_t> shortRules = RecordTableWriter(false, 20).buildGbn(); // records of 20 bytes
        // This record has just 20 bytes, shorter than the rule reader needs, so the table must be
        // turned away even though the image itself is well formed.
        RecordTableWriter rules(false, 20);
        rules.record().u32(0, 1);
        // The leading 2 puts a file into GAME and 5 into PATCH. The card table and the system
        // strings go into both with different contents, which makes the precedence visible. The
        // others exist in one archive only.
        std::vector<ArchiveFile> files = {
            {2, "DATABASE/mCardRoot.gbin", cardsNamed("from GAME")},
            {5, "DATABASE/mCardRoot.gbin", cardsNamed("from PATCH")},
            {5, "DATABASE/mWorldRoot.gbin", worldTable({{}, {1, "only in PATCH", 0, 0, 0}})},
            {2, "DATABASE/mEventRoot.gbin", std::vector<std::uint8_t>(300, 0x5A)},
            {2, "DATABASE/mRuleItem.gbin", rules.buildGbn()},
            {2, "StringData/strSystem.gstr", stringTable({{0, "GAME text"}})},
            {5, "StringData/strSystem.gstr", stringTable({{0, "PATCH text"}})},
            {2, "StringData/strBattle.gstr", stringTable({{40, "Deck"}})},
            {5, "StringData/strMenu.gstr", std::vector<std::uint8_t>(100, 0xA5)},
        };
        std::string error;
        if (!writeBootArchives(dir.path(), files, &error))
            return false;
        FsoInitParams params{172, 0, 155, 0};
        // The order matters: the file system is initialised before either archive is entered. The
        // first step that fails ends the chain and turns the whole result to false.
        return fsoInit(&params, 0) &&
               fsoEntryArchive(kArchiveGame, (dir.path() / "GAME.cpk").string().c_str(), nullptr, 0, 0) &&
               fsoEntryArchive(kArchivePatch, (dir.path() / "PATCH.cpk").string().c_str(), nullptr, 0, 0);
    }();
    return mounted;
}

} // namespace

// This is a plain TEST because the fixture would create the core in its SetUp, before the archives
// are mounted, and no load would start. The test therefore creates and releases the core itself.
TEST(DataBaseLoad, GameWinsForTablesPatchForStringsAndBadFilesEndTheirLoads)
{
    GameMemory::init();
    ASSERT_TRUE(mountArchives());
    // A core left by an earlier test would make dbCreateCore refuse, so it is dropped first. The
    // result is ignored because there may be none.
    dbCoreRelease();
    ASSERT_TRUE(dbCreateCore());
    EXPECT_FALSE(dbCreateCore()) << "a second core";
    EXPECT_EQ(dbGetStrSystem(0), nullptr) << "before its table has loaded";
    // Every request ends: a damaged file must not keep its load alive.
    ASSERT_TRUE(waitFor([] {
        // Each poll pumps the file system before asking whether loads are still busy. The tables
        // are read only after this wait has succeeded.
        fsoPump();
        return !fsoIsLoadBusy(2);
    }));

    EXPECT_EQ(text(dbGetCardRootName(dbGetCardRootData(1))), "from GAME");
    EXPECT_EQ(text(dbGetStrSystem(0)), "PATCH text");
    EXPECT_EQ(text(dbGetWorldRootName(dbGetWorldRootData(1))), "only in PATCH") << "PATCH supplies what GAME lacks";
    EXPECT_EQ(text(dbGetStrBattle(40)), "Deck");

    struct Missing {
        const char* what;
        int table;
    };
    // Three different causes must look alike to a caller: a count of 0, no table data and no
    // record 0.
    for (Missing m : {Missing{"damaged table", kDbEventRoot}, Missing{"records shorter than read", kDbRuleItem},
                      Missing{"in neither archive", kDbSoundTest}}) {
        EXPECT_EQ(dbGetTableCount(m.table), 0u) << m.what;
        EXPECT_EQ(dbGetTableData(m.table), nullptr) << m.what;
        EXPECT_EQ(dbGetRecord(m.table, 0), nullptr) << m.what;
    }
    EXPECT_EQ(dbGetStrMenu(0), nullptr) << "damaged string table";
    EXPECT_EQ(dbGetTableCount(24), 0u);
    EXPECT_EQ(dbGetTableCount(-1), 0u) << "an id outside the slots";
    EXPECT_EQ(dbGetTableData(99), nullptr);

    // Released: every reader answers nothing.
    EXPECT_TRUE(dbCoreRelease());
    EXPECT_FALSE(dbCoreRelease());
    EXPECT_EQ(dbGetStrSystem(0), nullptr);
    EXPECT_EQ(dbGetCardRootData(1), nullptr);
    EXPECT_EQ(dbGetSaveDataGame(), nullptr);
    EXPECT_EQ(dbGetMoney(), 0);
}

TEST_F(DataBaseTest, RecordsFollowTheFooterStrideAndAShortStrideRefusesTheTable)
{
    CardPlan card;
    card.id = 100007;
    card.rarity = 4;
    // 120-byte records: the readers step by 120.
    RecordTableWriter wide(false, 120);
    // The blank record pushes the card to index 1, so its fields are found only if the reader
    // steps the full 120 bytes. With a card at index 0 a wrong stride would go unnoticed.
    wide.record();
    wide.record().u32(4, 100007).u8(24, 4);
    std::vector<std::uint8_t> file = wide.buildGbn();
    ASSERT_TRUE(dbInstallTableImage(kDbCardRoot, heapCopy(file), file.size()));
    // The lookup by id goes through the indexes, so they are built after the table is in place.
    dbBuildIndexes();
    EXPECT_EQ(dbGetCardRootRare(dbGetCardRootById(100007)), 4);
    EXPECT_EQ(dbGetCardRootIndexOf(dbGetCardRootById(100007)), 1);

    RecordTableWriter narrow(false, 100);
    narrow.record().u32(4, 100007);
    file = narrow.buildGbn();
    // The refused image also costs the table installed before it: the count falls to 0 and the
    // data pointer to null instead of keeping the 120-byte records.
    EXPECT_FALSE(dbInstallTableImage(kDbCardRoot, heapCopy(file), file.size()));
    EXPECT_EQ(dbGetCardRootCount(), 0u);
    EXPECT_EQ(dbGetTableData(kDbCardRoot), nullptr);
}

TEST_F(DataBaseTest, CardIdsResolveThroughTheirBucketsAndUnknownIdsToNothing)
{
    // The bucket is the id's hundred-thousands digit when that is 1 to 8, and 0 otherwise: 123456
    // / 100000 is 1, while 950000 gives 9 and 99999 gives 0, so both land in bucket 0.
    EXPECT_EQ(dbCardIdBucketOf(123456), 1);
    EXPECT_EQ(dbCardIdBucketOf(950000), 0);
    EXPECT_EQ(dbCardIdBucketOf(99999), 0);
    EXPECT_EQ(dbCardIdBucketOf(800000), 8);

    Tables t;
    // Positions matter here: 123456 stands at indexes 1 and 4 and must resolve to the first, and
    // 300001 comes before 300000 to show that ids need not be sorted.
    for (std::uint32_t id : {0u, 123456u, 99999u, 950000u, 123456u, 300001u, 300000u})
        t.cards.push_back(CardPlan{.key = id, .id = id});
    install(t);
    struct Case {
        std::uint32_t id;
        std::int32_t index; // -1: no record
    };
    for (Case c : {Case{123456, 1}, Case{99999, 2}, Case{950000, 3}, Case{300000, 6}, Case{300001, 5},
                   Case{0, -1}, Case{123457, -1}, Case{700000, -1}}) {
        // The two lookups report a miss differently. The record path gives -1, but dbCardIdToIndex
        // gives 0, which is also the index of the blank record. Id 0 counts as unknown although
        // record 0 carries it.
        EXPECT_EQ(dbGetCardRootIndexOf(dbGetCardRootById(c.id)), c.index) << c.id;
        EXPECT_EQ(dbCardIdToIndex(c.id), c.index < 0 ? 0u : std::uint32_t(c.index)) << c.id;
    }
    // A bucket's nodes chain every card of it.
    int inBucket3 = 0;
    for (const DbNode* node = dbGetCardIdBucket(3); node != nullptr; node = node->next)
        ++inBucket3;
    EXPECT_EQ(inBucket3, 2);
    EXPECT_EQ(dbGetCardIdBucket(9), nullptr);
}

TEST_F(DataBaseTest, MapPointsAreFiledByWorldInRecordOrder)
{
    // World 1 owns records 0, 2 and 4, world 2 owns record 1, and record 3 names a world beyond
    // the filed range.
    Tables t;
    t.mapPoints = {{.id = 11, .world = 1}, {.id = 21, .world = 2}, {.id = 12, .world = 1},
                   {.id = 99, .world = 19}, {.id = 13, .world = 1}};
    install(t);
    EXPECT_EQ(dbGetBaseWorldBucketCount(1), 3);
    // The answer is a record index, not an id. Since 0 is both a real index and the answer for a
    // miss, a caller has to check the bucket count first.
    EXPECT_EQ(dbGetBaseWorldNth(1, 0), 0u);
    EXPECT_EQ(dbGetBaseWorldNth(1, 1), 2u);
    EXPECT_EQ(dbGetBaseWorldNth(1, 2), 4u);
    EXPECT_EQ(dbGetBaseWorldNth(1, 3), 0u) << "past the end";
    // The search stays inside the given world: id 13 is record 4 under world 1, and asking world 2
    // for it gives 0.
    EXPECT_EQ(dbFindBaseWorldIndex(1, 13), 4u);
    EXPECT_EQ(dbFindBaseWorldIndex(2, 13), 0u);
    EXPECT_EQ(getRecordId(dbGetMapPoint(2, 0)), 21u);
    EXPECT_EQ(dbGetMapPoint(2, 1), nullptr);
    EXPECT_EQ(dbGetBaseWorldBucketCount(19), 0) << "worlds above 18 are not filed";
    EXPECT_EQ(dbGetBaseWorldBucket(-1), nullptr);
}

TEST(DataBaseText, ConversionsTerminateAfterTheLastCharacterAndRefuseWhatDoesNotFit)
{
    char narrow[8];
    // "A", "B", "C" and a terminator, with the length of the three characters only.
    const char16_t abc[] = u"ABC";
    // The source length is in bytes, 3 units of 2 bytes each, and does not include the terminator.
    EXPECT_TRUE(dbConvUtf16ToCp932(narrow, sizeof(narrow), abc, 6));
    EXPECT_STREQ(narrow, "ABC") << "the last character stays";
    EXPECT_FALSE(dbConvUtf16ToCp932(narrow, 3, abc, 6)) << "three characters and the terminator need 4 bytes";
    EXPECT_STREQ(narrow, "");
    EXPECT_TRUE(dbConvUtf16ToCp932(narrow, 4, abc, 6));

    char16_t wide[4];
    // The capacity is in bytes as well: 8 bytes hold four units. This text needs three with its
    // terminator, whereas "ABCD" needs five and is refused.
    EXPECT_TRUE(dbConvCp932ToUtf16(wide, sizeof(wide), "\x82\xa0" "B")); // あB
    EXPECT_EQ(std::u16string(wide), u"\u3042B");
    EXPECT_FALSE(dbConvCp932ToUtf16(wide, sizeof(wide), "ABCD"));
    EXPECT_FALSE(dbConvCp932ToUtf16(wide, sizeof(wide), "\x82")) << "a cut lead byte";

    char utf8[8];
    EXPECT_TRUE(dbConvCp932ToUtf8(utf8, sizeof(utf8), "\x82\xa0"));
    EXPECT_STREQ(utf8, "\xe3\x81\x82");
    // The character takes 3 bytes in UTF-8, so a 3-byte buffer has no room left for the
    // terminator.
    EXPECT_FALSE(dbConvCp932ToUtf8(utf8, 3, "\x82\xa0"));
    char back[8];
    EXPECT_TRUE(dbConvUtf8ToCp932(back, sizeof(back), "\xe3\x81\x82"));
    EXPECT_STREQ(back, "\x82\xa0");
    // The byte 0xff can never occur in valid UTF-8.
    EXPECT_FALSE(dbConvUtf8ToCp932(back, sizeof(back), "\xff"));
}
