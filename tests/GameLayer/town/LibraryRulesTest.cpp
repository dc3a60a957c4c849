// The library room's and the sound test's tables and rules on their own: the
// five master-data tables through their loaders and the master table's
// dispatch, and what the screens build from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GameLayer/LibraryRoom/EnemyDictionary.h"
#include "GameLayer/LibraryRoom/EventCgGallery.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/LibraryRoom/MovieGallery.h"
#include "GameLayer/LibraryRoom/PresentDictionary.h"
#include "GameLayer/chr/ChrRecordServices.h"
#include "GameLayer/myRoom/MrSoundTest.h"
#include "GameLayer/myRoom/SoundList.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/MasterTable.h"
#include "GameLayer/system/RecordServices.h"
#include "support/GameModeBits.h"
#include "support/LibraryTableWriters.h"
#include "support/MasterTableWriter.h"

namespace {

using namespace testsupport;

// Fixture that starts its tests from empty tables, no progress and no mode bits. The loaders, the
// progress flags and the mode bits are reached through free functions, so what one test sets would
// otherwise still be there in the next.
class LibraryRules : public ::testing::Test {
protected:
    void SetUp() override { resetLibrary(); }
    void TearDown() override { resetLibrary(); }
    // Called both before and after a test: the first call drops what earlier tests in the same
    // program left, the second keeps this test's records and flags from reaching later ones. A
    // further table or store used by these tests needs its reset here too.
    static void resetLibrary()
    {
        soundListReset();
        enemyDictTableReset();
        helpTableReset();
        presentListReset();
        cgTableReset();
        progReset();
        gameModeReset();
    }
};

// One table seen through its loader and its counter, so that a single test body can put all five
// through the same sizes. recordSize is in bytes, capacity in records.
struct LibraryTable {
    const char* name;
    bool (*load)(const void*, std::int32_t);
    int (*count)();
    std::size_t recordSize;
    int capacity;
};

// The sizes must match the record layouts the loaders expect. For instance 36 is a 2-byte number
// and a 34-byte name, 518 a 2-byte kind and a 516-byte text, 648 four 2-byte fields, a 128-byte
// title and a 512-byte text.
const LibraryTable kLibraryTables[] = {
    {"sound list", soundListLoad, soundListCount, 36, 100},
    {"monster dictionary", enemyDictTableLoad, enemyDictCount, 518, 200},
    {"help list", helpTableLoad, helpCount, 648, 150},
    {"present list", presentListLoad, presentListCount, 4, 200},
    {"event CG table", cgTableLoad, cgCount, 188, 100},
};

TEST_F(LibraryRules, TheTablesTakeWholeRecordsUpToTheirCapacityAndKeepTheirRecordsOnARefusal)
{
    for (const LibraryTable& table : kLibraryTables) {
        SCOPED_TRACE(table.name);
        const std::vector<std::uint8_t> two = tableRecords(table.recordSize, 2);
        ASSERT_TRUE(table.load(two.data(), static_cast<std::int32_t>(two.size())));
        EXPECT_EQ(table.count(), 2);
        // One byte short of three records, 107 bytes for the sound list. The loader must refuse
        // the whole block rather than take the two complete records in it.
        const std::vector<std::uint8_t> cut = tableRecords(table.recordSize, 3);
        EXPECT_FALSE(table.load(cut.data(), static_cast<std::int32_t>(cut.size() - 1)));
        EXPECT_FALSE(table.load(cut.data(), 0));
        // For the present list 8 bytes would be two whole records, so there the refusal can come
        // only from the null pointer and not from the size.
        EXPECT_FALSE(table.load(nullptr, 8));
        EXPECT_EQ(table.count(), 2) << "a refused sub-file leaves the table as it was";
        // Too many records are no error, unlike a cut one: the sound list is given 105 and accepts
        // the block, but counts 100.
        const std::vector<std::uint8_t> more = tableRecords(table.recordSize, static_cast<std::size_t>(table.capacity) + 5);
        EXPECT_TRUE(table.load(more.data(), static_cast<std::int32_t>(more.size())));
        EXPECT_EQ(table.count(), table.capacity) << "the first records up to the capacity";
    }
}

TEST_F(LibraryRules, TheBootsDispatchFillsTheTablesFieldByFieldWithEveryTextEndingInItsField)
{
    // These lengths equal the field widths, so the stored bytes leave no room for a terminator. A
    // reader that relied on one in the file would run on into the next field or record.
    const std::string fullName(34, 'N'), fullText(516, 'T'), fullTitle(128, 'H'), fullHelp(512, 'X');
    // The number before each block selects the table that the dispatch hands it to. The first CG
    // claims 7 variants although a record has space for 4, to show that the count is limited on
    // loading.
    const std::vector<std::uint8_t> container = masterTable({
        {13, soundListFile({{0, "silence"}, {7, fullName}, {12, "Twelve"}})},
        {16, enemyDictFile({{3, fullText}, {9, "short"}})},
        {17, helpFile({{4, 1201, 310, 1, fullTitle, fullHelp}, {5, 1202, -1, 0, "T", "x"}})},
        {36, presentListFile({0, 41, 42})},
        {37, cgFile({{{100, 101, 102, 103}, 7, std::string(48, 'C'), {"000701.tid", std::string(32, 'F'), "b", "c"}},
                     {{5, 0, 0, 0}, 1, "one", {"a.tid"}}})},
    });
    masterTableDispatch(container.data(), container.size());

    // The counts are asserted before the records are read, because a failed load would leave null
    // record pointers to dereference below.
    ASSERT_EQ(soundListCount(), 3);
    EXPECT_EQ(soundListRecord(1)->bgm, 7);
    EXPECT_EQ(std::string(soundListRecord(1)->name), fullName) << "a name filling its field ends there";
    EXPECT_EQ(std::string(soundListRecord(2)->name), "Twelve");

    ASSERT_EQ(enemyDictCount(), 2);
    EXPECT_EQ(enemyDictRecord(0)->kind, 3);
    EXPECT_EQ(std::string(enemyDictRecord(0)->text), fullText);
    EXPECT_EQ(enemyDictRecord(2), nullptr);
    EXPECT_EQ(characterPlayerServices().enemyKindCount(), 2) << "the number of enemy kinds is the dictionary's";

    ASSERT_EQ(helpCount(), 2);
    const HelpRecord* help = helpRecord(0);
    EXPECT_EQ(help->topic, 4);
    EXPECT_EQ(help->event, 1201);
    EXPECT_EQ(help->unlockFlag, 310);
    EXPECT_EQ(help->newMark, 1);
    EXPECT_EQ(std::string(help->title), fullTitle);
    EXPECT_EQ(std::string(help->text), fullHelp);
    EXPECT_EQ(helpRecord(1)->unlockFlag, -1);

    ASSERT_EQ(presentListCount(), 3);
    EXPECT_EQ(presentListItem(0), 0);
    EXPECT_EQ(presentListItem(2), 42);
    // An index past the end gives 0, the same value as the empty entry at index 0, so a caller
    // must use the count to tell the two apart.
    EXPECT_EQ(presentListItem(3), 0);

    ASSERT_EQ(cgCount(), 2);
    const CgRecord* cg = cgRecord(0);
    EXPECT_EQ(cg->variants, 4) << "no more variants than the record has flags and names";
    EXPECT_EQ(cg->flags[3], 103);
    EXPECT_EQ(std::string(cg->title), std::string(48, 'C'));
    EXPECT_EQ(std::string(cg->files[0]), "000701.tid");
    EXPECT_EQ(std::string(cg->files[1]), std::string(32, 'F'));
    EXPECT_EQ(std::string(cg->files[2]), "b");
    EXPECT_EQ(cgRecord(1)->variants, 1);
}

TEST_F(LibraryRules, TheMonsterDictionaryCountsMetKindsAndBit27OpensAndRecordsEveryKind)
{
    // The first argument of the row builder is the record shown in row 0. The caller's array must
    // hold kLibraryDictionaryRows rows, since a table with records fills them all, however short
    // it is.
    EnemyDictionaryRow rows[kLibraryDictionaryRows];
    EXPECT_EQ(enemyDictBuildRows(0, rows), 0) << "an empty table lists nothing";
    EXPECT_EQ(enemyDictComplete(), 0) << "a share of nothing is 0";

    const std::vector<std::uint8_t> table = enemyDictFile({{3, "a"}, {9, "b"}, {14, "c"}});
    ASSERT_TRUE(enemyDictTableLoad(table.data(), static_cast<std::int32_t>(table.size())));
    progAddEnemyCount(9);
    progAddEnemyCount(14);
    // Two of three kinds are met: 200 / 3 is cut to 66, not rounded to 67.
    EXPECT_EQ(enemyDictComplete(), 66);
    ASSERT_EQ(enemyDictBuildRows(1, rows), kLibraryDictionaryRows);
    EXPECT_EQ(rows[0].kind, 9);
    EXPECT_EQ(rows[0].picture, 1);
    EXPECT_EQ(rows[1].kind, 14);
    // Row 9 of a window starting at record 1 would be record 10, which is held to the last index,
    // 2.
    EXPECT_EQ(rows[9].record, 2) << "rows past the table show its last record";
    ASSERT_EQ(enemyDictBuildRows(0, rows), kLibraryDictionaryRows);
    EXPECT_EQ(rows[0].kind, -1) << "kind 3 is not met";
    EXPECT_EQ(rows[0].picture, 0);

    // With the bit set, asking for the share or the rows is not a pure read: it also writes the
    // kinds into the progress, which is why the share stays at 100 once the bit is cleared again.
    setGameModeBit(27, true);
    EXPECT_EQ(enemyDictComplete(), 100);
    enemyDictBuildRows(0, rows);
    EXPECT_EQ(rows[0].kind, 3);
    // Kinds 9 and 14 already had a count of 1 and still have it, so opening the dictionary does
    // not add to an existing count.
    for (int kind : {3, 9, 14})
        EXPECT_EQ(progGetEnemyCount(kind), 1) << kind << " recorded as met once";
    setGameModeBit(27, false);
    EXPECT_EQ(enemyDictComplete(), 100) << "the kinds stay met";
}

TEST_F(LibraryRules, ADefeatedCharacterCountsAsItsOwnKindOnlyWhenTheDictionaryListsIt)
{
    EXPECT_EQ(enemyDictKindOf(3), 0) << "an empty dictionary counts nothing";
    const std::vector<std::uint8_t> table = enemyDictFile({{3, "a"}, {9, "b"}, {14, "c"}});
    ASSERT_TRUE(enemyDictTableLoad(table.data(), static_cast<std::int32_t>(table.size())));
    const struct {
        int chrId;
        // 4 lies between listed kinds and 15 after the last, so the match must be exact. 65539 is
        // 65536 + 3 and would pass for kind 3 if the id were cut to 16 bits before the comparison.
        int kind;
    } cases[] = {{3, 3}, {9, 9}, {14, 14}, {4, 0}, {15, 0}, {0, 0}, {-3, 0}, {65539, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(enemyDictKindOf(c.chrId), c.kind) << "character " << c.chrId;
}

TEST_F(LibraryRules, HelpTopicsUnlockByTheirFlagOrBit27AndShowNewUntilRead)
{
    GameHelpRow rows[kGameHelpRows];
    EXPECT_EQ(helpBuildRows(0, rows), 0) << "an empty table lists nothing";
    const std::vector<std::uint8_t> table =
        helpFile({{1, 1201, 400, 1, "A", "a"}, {2, 1202, 401, 1, "B", "b"}, {3, 1203, -1, 0, "C", "c"}});
    ASSERT_TRUE(helpTableLoad(table.data(), static_cast<std::int32_t>(table.size())));
    // Record 0 alone becomes unlocked. Record 1 waits for flag 401, and record 2 has no flag that
    // could be set, so bit 27 is its only way to open.
    progSetFlag(400);
    ASSERT_EQ(helpBuildRows(0, rows), kGameHelpRows);
    EXPECT_EQ(rows[0].topic, 1);
    EXPECT_EQ(rows[1].topic, -1) << "flag 401 is clear";
    EXPECT_EQ(rows[2].topic, -1) << "flag -1 is never set";
    // This differs from the monster dictionary, whose surplus rows repeat the last record instead
    // of the first.
    EXPECT_EQ(rows[3].record, 0) << "rows past the table show record 0";
    EXPECT_TRUE(helpShowsNew(0));
    EXPECT_FALSE(helpShowsNew(1)) << "locked";
    // The seen mark goes by record index, here 0, and not by the record's topic, which is 1.
    progSetHelpSeen(0, true);
    EXPECT_FALSE(helpShowsNew(0)) << "read";
    setGameModeBit(27, true);
    helpBuildRows(0, rows);
    EXPECT_EQ(rows[1].topic, 2);
    EXPECT_EQ(rows[2].topic, 3);
    EXPECT_TRUE(helpShowsNew(1));
    // Three conditions must hold for the new mark: the topic is unlocked, it has not been read,
    // and its record asks for the mark. Record 2 is now unlocked and unread but has 0 in that
    // field.
    EXPECT_FALSE(helpShowsNew(2)) << "not marked";
}

// Records 0 to count - 1, record r with BGM number r (record 0 is never listed).
void loadTracks(int count)
{
    std::vector<SoundListFields> tracks;
    for (int r = 0; r < count; ++r)
        tracks.push_back({static_cast<std::int16_t>(r), "track " + std::to_string(r)});
    const std::vector<std::uint8_t> file = soundListFile(tracks);
    // A failed assertion in a helper leaves the helper only, so the calling test would go on with
    // the table as it was.
    ASSERT_TRUE(soundListLoad(file.data(), static_cast<std::int32_t>(file.size())));
}

TEST_F(LibraryRules, TheSoundTestsGridWrapsBetweenItsRowsAndNeverLandsOnACellWithoutATrack)
{
    using Move = MrSoundTestMove;
    // A cursor is the window's first track and a cell in a grid two columns wide, so a row is two
    // cells and the record under it is top + cell + 1. With 30 records the end is top 17, cell 11:
    // 17 + 11 + 1 = 29, the last record.
    struct Case {
        const char* what;
        // Counts record 0 as well, which is not listed: 12 means 11 tracks, so cell 11 is empty
        // and a move towards it ends on cell 10.
        int count;
        MrSoundTestCursor from;
        Move move;
        bool wrap;
        MrSoundTestCursor to;
    } const cases[] = {
        {"3: up from the first row stays on its one row", 3, {0, 0}, Move::Up, true, {0, 0}},
        {"3: down from the first track wraps to it", 3, {0, 0}, Move::Down, true, {0, 0}},
        {"3: down from the last track wraps to cell 1", 3, {0, 1}, Move::Down, true, {0, 1}},
        {"3: left from column 0 goes to column 1", 3, {0, 0}, Move::Left, true, {0, 1}},
        {"2: one track: the other column is empty", 2, {0, 0}, Move::Right, true, {0, 0}},
        {"2: down wraps onto the one track", 2, {0, 0}, Move::Down, true, {0, 0}},
        {"12: up from column 1 lands on the last track listed", 12, {0, 1}, Move::Up, true, {0, 10}},
        {"12: up from column 0 lands on the last row", 12, {0, 0}, Move::Up, true, {0, 10}},
        {"12: right onto the empty last cell stays", 12, {0, 10}, Move::Right, true, {0, 10}},
        {"13: up wraps to cell 10 at top 0", 13, {0, 0}, Move::Up, true, {0, 10}},
        {"13: up in column 1 wraps to cell 11", 13, {0, 1}, Move::Up, true, {0, 11}},
        {"13: down from the second to last wraps to cell 0", 13, {0, 10}, Move::Down, true, {0, 0}},
        {"13: down from the last wraps to cell 1", 13, {0, 11}, Move::Down, true, {0, 1}},
        {"30: down from the last row scrolls a row", 30, {0, 10}, Move::Down, true, {2, 10}},
        {"30: up from the first row scrolls back", 30, {2, 0}, Move::Up, true, {0, 0}},
        {"30: up at the top wraps to the end", 30, {0, 1}, Move::Up, true, {17, 11}},
        {"30: the scroll bar's step up at the top stays", 30, {0, 1}, Move::Up, false, {0, 1}},
        {"30: the scroll bar's step down at the end stays", 30, {17, 11}, Move::Down, false, {17, 11}},
    };
    for (const Case& c : cases) {
        // The list is reloaded for each case so that the records behind the grid agree with the
        // count passed to the move.
        loadTracks(c.count);
        const MrSoundTestCursor to = mrSoundTestMove(c.from, c.count, c.move, c.wrap);
        EXPECT_EQ(to.top, c.to.top) << c.what;
        EXPECT_EQ(to.cell, c.to.cell) << c.what;
    }
}

TEST_F(LibraryRules, TheSoundTestsCellsShowRecordsFromOneOnAndLeaveRecordsWithoutANumberEmpty)
{
    // Record 0 has a valid number on purpose: it is left out for its index, not for its number.
    // Record 2 has number 0 and keeps its cell as a gap, so "Twelve" stays in cell 2 and the
    // result, 2, counts filled cells.
    const std::vector<std::uint8_t> file =
        soundListFile({{5, "record zero"}, {1, "One"}, {0, "no track"}, {12, "Twelve"}});
    ASSERT_TRUE(soundListLoad(file.data(), static_cast<std::int32_t>(file.size())));
    MrSoundTestItem items[kSoundTestCells];
    EXPECT_EQ(mrSoundTestFillGrid(0, items), 2);
    EXPECT_EQ(items[0].bgm, 1);
    EXPECT_EQ(std::string(items[0].name), "One");
    EXPECT_EQ(items[1].bgm, 0);
    EXPECT_EQ(items[2].bgm, 12);
    for (int n = 3; n < kSoundTestCells; ++n)
        EXPECT_EQ(items[n].bgm, 0) << "past the list, never record 0: cell " << n;
}

// n CGs of one variant each behind flags 700 + i, record 0 with three
// variants (flags 690 to 692).
void loadCgs(int n)
{
    std::vector<CgFields> cgs(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        cgs[static_cast<std::size_t>(i)] = {{static_cast<std::int16_t>(700 + i), 0, 0, 0}, 1, "CG", {"a.tid"}};
    // The guard keeps an empty list from being indexed. Record 0 loses flag 700 here, so its
    // variants answer to 690, 691 and 692 alone.
    if (n > 0)
        cgs[0] = {{690, 691, 692, 0}, 3, "Three", {"a.tid", "b.tid", "c.tid"}};
    const std::vector<std::uint8_t> file = cgFile(cgs);
    ASSERT_TRUE(cgTableLoad(file.data(), static_cast<std::int32_t>(file.size())));
}

TEST_F(LibraryRules, TheCgGallerysSlotsWrapWithinAPageAndStayOnTheFilledSlotsOfTheLast)
{
    // A full page is three rows of five slots. Up from slot 2 gives 2 - 5 + 15 = 12; with three
    // slots filled, up from slot 1 gives 11, which is held to the last filled slot, 2.
    struct Case {
        std::int32_t slot, filled;
        CgMove move;
        std::int32_t expected;
    };
    const Case cases[] = {
        {2, 15, CgMove::Up, 12},    {7, 15, CgMove::Up, 2},     {12, 15, CgMove::Down, 2},
        {3, 15, CgMove::Down, 8},   {0, 15, CgMove::Left, 14},  {14, 15, CgMove::Right, 0},
        {6, 15, CgMove::Right, 7},
        // The last page of three: wraps land on the last filled slot, right wraps to 0.
        {1, 3, CgMove::Up, 2},      {2, 3, CgMove::Down, 2},    {0, 3, CgMove::Left, 2},
        {2, 3, CgMove::Right, 0},   {0, 1, CgMove::Down, 0},    {0, 1, CgMove::Right, 0},
        // An empty table keeps slot 0.
        {0, 0, CgMove::Up, 0},      {0, 0, CgMove::Left, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cgMoveSlot(c.slot, c.filled, c.move), c.expected)
            << "slot " << c.slot << " of " << c.filled << ", move " << static_cast<int>(c.move);
}

TEST_F(LibraryRules, TheCgGalleryCountsVariantsAndItsPagesAndFindsTheNextUnlockedCgRound)
{
    EXPECT_EQ(cgPageCount(), 1) << "an empty table still has a page";
    // Starting from -1 shows that the zeros are written by the call even when the table is empty.
    std::int16_t unlocked = -1, variants = -1;
    cgCountTotals(&unlocked, &variants);
    EXPECT_EQ(variants, 0);
    EXPECT_EQ(cgPercent(unlocked, variants), 0) << "nothing over nothing";
    CgSlot slots[kCgPageSlots];
    EXPECT_EQ(cgBuildPage(0, slots), 0);
    std::int32_t page = 0, slot = 0;
    EXPECT_FALSE(cgFindUnlocked(&page, &slot, 1));

    // 31 records at 15 to a page need three pages, the last holding one. The variants are 3 for
    // record 0 and 30 for the others, 33 in all; three set flags give 300 / 33, cut to 9.
    loadCgs(31);
    EXPECT_EQ(cgPageCount(), 3);
    progSetFlag(690);
    progSetFlag(691);
    progSetFlag(700 + 17);
    cgCountTotals(&unlocked, &variants);
    EXPECT_EQ(variants, 33);
    EXPECT_EQ(unlocked, 3);
    EXPECT_EQ(cgPercent(unlocked, variants), 9);
    EXPECT_EQ(cgBuildPage(2, slots), 1);
    EXPECT_EQ(cgBuildPage(0, slots), 15);
    EXPECT_EQ(slots[0].unlocked, 1);
    EXPECT_EQ(slots[0].variants, 3);
    EXPECT_EQ(slots[0].unlockedVariants, 2);
    EXPECT_EQ(slots[1].unlocked, 0);

    // From record 0 onwards over page 1's record 17, and round.
    page = 0, slot = 0;
    // The search begins beside the current slot, not on it, or it would stop at once on the
    // unlocked record 0. Record 17 is page 1, slot 2. Page and slot are both input and result, so
    // each call continues from the last find.
    ASSERT_TRUE(cgFindUnlocked(&page, &slot, 1));
    EXPECT_EQ(page * kCgPageSlots + slot, 17);
    ASSERT_TRUE(cgFindUnlocked(&page, &slot, 1));
    EXPECT_EQ(page * kCgPageSlots + slot, 0) << "past the last page it wraps";
    ASSERT_TRUE(cgFindUnlocked(&page, &slot, -1));
    EXPECT_EQ(page * kCgPageSlots + slot, 17);

    setGameModeBit(27, true);
    cgCountTotals(&unlocked, &variants);
    EXPECT_EQ(unlocked, 33) << "bit 27 opens every variant";
    EXPECT_TRUE(cgVariantUnlocked(0, 2));
    EXPECT_FALSE(cgVariantUnlocked(1, 1)) << "none past the record's variant count";
}

TEST_F(LibraryRules, TheCgReplayOfRecord58WaitsForTheFirstVariantOfRecord29)
{
    // 62 records make index 61 a real record, so its 0 comes from the end of the replay events and
    // not from the end of the table.
    loadCgs(62);
    EXPECT_EQ(cgReplayEventOf(3), 6);
    EXPECT_EQ(cgReplayEventOf(8), 1142);
    EXPECT_EQ(cgReplayEventOf(60), 1141);
    EXPECT_EQ(cgReplayEventOf(61), 0) << "none past index 60";
    EXPECT_EQ(cgReplayEventOf(-1), 0);
    EXPECT_EQ(cgReplayEventOf(58), 0);
    // Flag 729 belongs to record 29. Record 58's own flag, 758, stays clear, yet the event is
    // given: this lookup does not check whether the CG itself is unlocked.
    progSetFlag(700 + 29);
    EXPECT_EQ(cgReplayEventOf(58), 1139);
}

TEST_F(LibraryRules, TheMoviesUnlockWithClearDataFlag305OrBits27And43)
{
    EXPECT_TRUE(movieGalleryUnlocked(0));
    EXPECT_FALSE(movieGalleryUnlocked(1));
    EXPECT_FALSE(movieGalleryUnlocked(2));
    EXPECT_FALSE(movieGalleryUnlocked(3));
    EXPECT_EQ(movieGalleryHelpText(0), 703);
    EXPECT_EQ(movieGalleryHelpText(1), 706);
    EXPECT_EQ(movieGalleryHelpText(2), 706);
    EXPECT_STREQ(movieGalleryFile(0), "movie_op.usm");
    EXPECT_STREQ(movieGalleryFile(2), "100001.usm");
    EXPECT_EQ(movieGalleryFile(3), nullptr);

    progGet().clearState = 1;
    EXPECT_TRUE(movieGalleryUnlocked(1));
    EXPECT_FALSE(movieGalleryUnlocked(2));
    EXPECT_EQ(movieGalleryHelpText(1), 704);
    // Taken back so that flag 305 is tried alone: it must not open movie 1, just as the clear
    // state did not open movie 2.
    progGet().clearState = 0;
    progSetFlag(305);
    EXPECT_FALSE(movieGalleryUnlocked(1));
    EXPECT_EQ(movieGalleryHelpText(2), 705);
    progReset();
    for (int bit : {27, 43}) {
        // Without this reset bit 27 would still be set in the second pass and hide a failure of
        // bit 43. The progress was reset before the loop for the same reason.
        gameModeReset();
        setGameModeBit(bit, true);
        EXPECT_TRUE(movieGalleryUnlocked(1)) << bit;
        EXPECT_TRUE(movieGalleryUnlocked(2)) << bit;
    }
}

TEST_F(LibraryRules, ThePresentDictionaryOfAnEmptyListHasNoRowsAndAShareOf0)
{
    PresentDictionaryRow rows[kLibraryDictionaryRows];
    EXPECT_EQ(presentDictBuildRows(0, rows), 0);
    EXPECT_EQ(presentDictComplete(), 0);
    const std::vector<std::uint8_t> list = presentListFile({0, 0, 7});
    ASSERT_TRUE(presentListLoad(list.data(), static_cast<std::int32_t>(list.size())));
    // Starting at entry 1 of three leaves two rows. Unlike the monster dictionary, this builder
    // does not fill surplus rows by repeating an entry.
    EXPECT_EQ(presentDictBuildRows(1, rows), 2) << "the rows that lie in the list";
    EXPECT_EQ(rows[0].id, -1);
    EXPECT_STREQ(rows[0].name, "") << "an empty entry";
    EXPECT_EQ(presentDictBuildRows(3, rows), 0);
    EXPECT_EQ(presentDictComplete(), 0);
    // The flag goes by the item number 7, not by its place in the list. One obtained of three
    // entries gives 100 / 3, cut to 33, so a list with empty entries cannot reach 100.
    progSetFlag2(7, true);
    EXPECT_EQ(presentDictComplete(), 33) << "empty entries count, never as obtained";
}

TEST_F(LibraryRules, ReactionKindsShowTheirHearts)
{
    // Kinds 2 and 3 share a pattern, and kinds above 4 fall back to 0. 0xFFFF must not be taken as
    // a 16-bit -1, which would give pattern -1 instead of 0.
    const std::pair<int, int> cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 0}, {0xFFFF, 0}};
    for (const auto& [kind, pattern] : cases)
        EXPECT_EQ(presentDictHeartPattern(kind), pattern) << kind;
}

} // namespace
