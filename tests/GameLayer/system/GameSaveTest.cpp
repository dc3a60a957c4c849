// The save record: built from the live state and restored into it, the
// older layout converted, carry-over blocks validated, filled and restored.
#include "GameLayer/system/GameSave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartnerRoster.h"
#include "support/RecordRecorder.h"
#include "GameLayer/system/SystemData.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemTestSupport.h"
#include "support/GameSaveWriter.h"
#include "support/TestSupport.h"

using testsupport::CarryBlockFields;
using testsupport::GameSaveWriter;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The time the tests feed to the system data through saveClockNow. It moves when a test assigns
// it, so the play time a build adds is exact and repeatable.
std::uint64_t g_saveClock = 0;
std::uint64_t saveClockNow() { return g_saveClock; }

// Takes a copy of the record. A test can hold this snapshot while a later build or load rewrites
// the shared buffer.
Bytes recordBytes() { return Bytes(saveRecord(), saveRecord() + kGameSaveRecordSize); }

// Overwrites the shared record as if a save had just been read. The copy length is fixed, so the
// vector must hold at least kGameSaveRecordSize bytes.
void loadRecord(const Bytes& bytes) { std::memcpy(saveRecord(), bytes.data(), kGameSaveRecordSize); }

Bytes progressImage()
{
    // Writes the live progress out in its saved form, so a restored game can be compared byte for
    // byte with the progress part of a built record.
    Bytes image(kGameProgressImageSize);
    progCopyOut(image.data());
    return image;
}

// A game in progress with every saved value distinct.
void arrangeGame()
{
    RecordRecorder& s = recordRecorder();
    s.playerImage = testsupport::patternedBytes(kPcChrImageSize, 1);
    s.omoi = 777;
    s.chrIdOfPlayer = 4;
    // The table gives character 4 the name that the first test expects after a load. scrambleGame
    // keeps this table and the character id but drops the name, so the name has to be looked up
    // again.
    s.nameTable = {{4, "Rei"}};
    s.name = "Rei";
    s.bag = testsupport::patternedBytes(s.bag.size(), 2);
    // A count is its index plus 1, so the last bag slot, 23, holds 24. Storage counts start at
    // 1000 instead, so slot 799 holds 1799 and a mix-up of the two arrays would show.
    for (std::size_t i = 0; i < s.bagCounts.size(); ++i)
        s.bagCounts[i] = static_cast<std::uint16_t>(i + 1);
    s.storage = testsupport::patternedBytes(s.storage.size(), 3);
    for (std::size_t i = 0; i < s.storageCounts.size(); ++i)
        s.storageCounts[i] = static_cast<std::uint16_t>(1000 + i);
    s.wallet = 5555;
    // The party stock has its stackable flag at 0 and the owned stock has it at 1. The flags are
    // adjacent bytes in the record, so different values reveal a swap.
    s.stocks[kPartyStock] = {{3, 5, 0, 0, 0}, {1, 2, 0, 0, 0}, 0};
    s.stocks[kOwnedStock].ids[0] = 9;
    s.stocks[kOwnedStock].counts[0] = 4;
    s.stocks[kOwnedStock].stackable = 1;
    s.growth = {300, {1, 2, 3, 4, 5, 6}, 11};
    s.bossRecords = testsupport::patternedBytes(kBossRecordsImageSize, 4);
    s.skills = {{10, {1, 100}}, {12, {2, 101}}};

    // The pattern fills the entire progress image first, and the named fields are set after it has
    // been read. In the other order the read would overwrite them.
    Bytes progress = testsupport::patternedBytes(kGameProgressImageSize, 5);
    GameProgress p{};
    progReadImage(p, progress.data());
    p.idListCount = 4;
    p.tripResult = 3;
    p.prevTripResult = 1;
    p.kind1Repeats = 2;
    p.saveKind = 1;
    p.clearState = 0;
    p.options[3] = 1; // language
    p.options[0] = 40; // BGM
    progGet() = p;

    runSetBossChrId(302);
    runSetBossIndex(2);
    runSetStageStep(3);
    runSetStage(1);
    runSetStagePoint(44);
    runSetTownStock(7);
    runSetDungeonKind(2);
    runSetTrainCount(9);
    runSetStartFloorId(12);
    runSetItemUseCount(4);
    // These ids match the two entries of the skill table above, which scrambleGame keeps so that a
    // load can still find them.
    runAddUniqueEntry(10);
    runAddUniqueEntry(12);
    runAddOmoiGained(1000);
    // The tests read 497 back from slot 2 although it is the second marker set. The slot therefore
    // follows the marker's number and not the order of the calls.
    runSetMarker(495);
    runSetMarker(497);
    rosterClear();
    // Two of the twelve entries are set, so the roster count is 2. Entries take four bytes in the
    // record: entry 3 sits at 155812 and entry 7 sixteen bytes later, at 155828.
    std::int32_t roster[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    rosterLoadFrom(roster);
    saveAddonFields() = {7, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}};
}

// Everything the game keeps, emptied (the skill table stays: it is data).
void scrambleGame()
{
    // The recorder is replaced as a whole below, so the parts a load has to look things up in are
    // saved first and put back afterwards. Everything else a test finds in it after a load must
    // have come from the record.
    auto skills = recordRecorder().skills;
    auto names = recordRecorder().nameTable;
    int player = recordRecorder().chrIdOfPlayer; // the character of the player's image
    recordRecorder() = RecordRecorder{};
    recordRecorder().skills = skills;
    recordRecorder().nameTable = names;
    recordRecorder().chrIdOfPlayer = player;
    progReset();
    runReset();
    rosterClear();
    saveAddonFields() = {};
}

// The multimedia layer, made once: a loaded save sets its BGM master.
bool multimediaRunning()
{
    // The static runs the initialisation on the first call and keeps its result. Later calls
    // return that same answer, including a failure, and do not initialise again.
    static const bool running = [] {
        MmAllocatorPair heaps = {&GameMemory::interfaceHeap(), &GameMemory::resourceHeap()};
        return mmInit(&heaps);
    }();
    return running;
}

class GameSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(systemtest::ensureSystemTexts());
        // The order matters here. The test clock must be installed and given its start value
        // before the play clock starts, or the first interval would be measured from some other
        // time.
        sysDataSetTimeSource(saveClockNow);
        g_saveClock = 1'000'000;
        sysDataStartClock();
    }
    // Takes the test clock out again, so that a later suite does not run on a time that stands
    // still.
    void TearDown() override { sysDataSetTimeSource(nullptr); }
    systemtest::Records records{{{230, 50.0f}, {302, 5.0f}}};
};

} // namespace

// Goes the full circle: build, snapshot, empty the live state, load, compare, build again. The
// emptying step leaves the record buffer alone, so the load reads what the first build wrote.
TEST_F(GameSaveTest, ABuiltRecordRestoresTheGameAndBuildsAgainUnchanged)
{
    arrangeGame();
    ASSERT_TRUE(saveBuildRecord());
    Bytes built = recordBytes();
    // Cut from the built record, not from the live progress, because a build can add play time to
    // the progress before storing it.
    Bytes progressBefore(built.begin() + kSaveProgressAt, built.begin() + kSaveProgressAt + kGameProgressImageSize);

    scrambleGame();
    ASSERT_TRUE(multimediaRunning());
    // Starts the master volume at a value the save does not hold. The 0.4 checked below, from
    // option 40, can then come from nowhere but the load.
    mmSetBGMMasterVolume(1.0f);
    ASSERT_TRUE(saveApplyLoaded());
    EXPECT_EQ(saveGetConversionState(), kSaveCurrentLayout);

    RecordRecorder& s = recordRecorder();
    EXPECT_EQ(progressImage(), progressBefore) << "the progress image, byte for byte";
    EXPECT_EQ(s.playerImage, testsupport::patternedBytes(kPcChrImageSize, 1));
    EXPECT_EQ(runGetOmoiAtStart(), 0u) << "the stand-in player's omoi after the load";
    EXPECT_EQ(s.bag, testsupport::patternedBytes(s.bag.size(), 2));
    EXPECT_EQ(s.bagCounts[23], 24);
    EXPECT_EQ(s.storageCounts[799], 1799);
    EXPECT_EQ(s.wallet, 5555u);
    EXPECT_EQ(s.stocks[kPartyStock].ids[1], 5);
    EXPECT_EQ(s.stocks[kOwnedStock].counts[0], 4);
    EXPECT_EQ(s.growth.revengeTarget, 11);
    EXPECT_EQ(s.growth.state[5], 6);
    EXPECT_EQ(s.bossRecords, testsupport::patternedBytes(kBossRecordsImageSize, 4));
    EXPECT_EQ(runGetBossChrId(), 302);
    EXPECT_EQ(runGetBossIndex(), 2);
    EXPECT_EQ(runGetStage(), 1);
    EXPECT_EQ(runGetStagePoint(), 44);
    EXPECT_EQ(runGetTownStock(), 7);
    EXPECT_EQ(runGetStartFloorId(), 12);
    EXPECT_EQ(runGetLearnedSkillCount(), 2);
    EXPECT_EQ(runGetLearnedSkill(1), 12);
    EXPECT_EQ(runGetOmoiGained(), 1000u);
    EXPECT_EQ(runGetMarker(2), 497);
    EXPECT_EQ(rosterCount(), 2);
    EXPECT_EQ(saveAddonFields().block[13], 14);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Bgm), 0.4f) << "the BGM volume option reached the sound layer";
    EXPECT_EQ(s.languageSwitches.back(), 1);
    EXPECT_EQ(s.name, "Rei") << "from the character-name table";
    EXPECT_EQ(s.supportName, "Partner") << "system text 1";

    // Nothing was lost on the way: building again gives the same record.
    ASSERT_TRUE(saveBuildRecord());
    // The comparison covers the whole record, play time included. It holds because the test clock
    // has not moved since SetUp; an advance between the two builds would change the stored play
    // time.
    EXPECT_EQ(recordBytes(), built);
}

// The offsets are written as plain numbers on purpose of comparison with the bytes. A field that
// moved in both the build and the load would still survive a round trip, but it fails here.
TEST_F(GameSaveTest, FieldsSitAtTheirOffsets)
{
    arrangeGame();
    g_saveClock += 2'500'000;
    // Read before the build, because the build itself adds the 2,500,000 the clock has advanced.
    std::uint64_t playTime = progGetTotal64();
    ASSERT_TRUE(saveBuildRecord());
    Bytes r = recordBytes();
    EXPECT_EQ(progGetTotal64(), playTime + 2'500'000) << "the play clock ticks into the play time";
    // A width is in bytes, and the bytes are read as an unsigned little-endian number.
    struct Field {
        const char* name;
        std::size_t offset;
        int width;
        std::uint64_t value;
    };
    // The stock offsets follow from the array sizes. Five party ids of two bytes fill 155568 to
    // 155577, fifty owned ids follow up to 155677, then five party counts up to 155687 and fifty
    // owned counts up to 155787. The two flag bytes come directly after them.
    const Field fields[] = {
        {"header word (set by the request)", 0, 4, 0},
        {"first player byte", 8, 1, testsupport::patternedBytes(1, 1)[0]},
        {"bag count 0", 153912, 2, 1},
        {"storage count 799", 153960 + 1598, 2, 1799},
        {"money", 155560, 8, 5555},
        {"party id 1", 155570, 2, 5},
        {"owned id 0", 155578, 2, 9},
        {"party count 0", 155678, 2, 1},
        {"owned count 0", 155688, 2, 4},
        {"party flag", 155788, 1, 0},
        {"owned flag", 155789, 1, 1},
        {"hut counter", 155790, 2, 300},
        {"growth state byte 6", 155797, 1, 6},
        {"roster entry 3", 155812, 4, 1},
        {"roster entry 7", 155828, 4, 1},
        {"boss character", 158280, 4, 302},
        {"bossIndex", 158284, 4, 2},
        {"stageStep", 158288, 1, 3},
        {"stage", 158289, 1, 1},
        {"stagePoint", 158292, 4, 44},
        {"townStock", 158296, 2, 7},
        {"tripResult", 158298, 2, 3},
        {"prevTripResult", 158300, 2, 1},
        {"kind1Repeats", 158302, 2, 2},
        {"dungeonKind", 158308, 2, 2},
        {"trainCount", 158312, 4, 9},
        {"startFloorId", 158316, 4, 12},
        {"itemUseCount", 158320, 1, 4},
        {"revenge target", 158322, 2, 11},
        {"learned skill 1", 158326, 2, 12},
        {"learned count", 158624, 2, 2},
        {"omoiGained", 158632, 8, 1000},
        {"marker 2", 158644, 2, 497},
        {"add-on A", 158650, 1, 7},
        {"add-on B", 158651, 1, 8},
        {"add-on block end", 158665, 1, 14},
        {"version", 326548, 4, 258},
    };
    for (const Field& f : fields)
        EXPECT_EQ(systemtest::readLe(r, f.offset, f.width), f.value) << f.name;

    // A negative boss character id is stored sign-extended from 16 bits.
    runSetBossChrId(0x1FFFF);
    ASSERT_TRUE(saveBuildRecord());
    // The low 16 bits of 0x1FFFF are 0xFFFF, which is -1 as a signed 16-bit value, so all four
    // stored bytes become 0xFF. Storing the full value would have given 0x0001FFFF.
    EXPECT_EQ(systemtest::readLe(recordBytes(), 158280, 4), 0xFFFFFFFFu);
}

// Version 258 marks the current layout. In an older record with clear data, a valid block at the
// old place is moved up, while an invalid one is rebuilt unless the new place already holds a
// valid block.
TEST_F(GameSaveTest, OlderLayoutsAreConvertedByWhatTheyCarry)
{
    // Entries read as slot, then id and count. The ids must lie within the recorder's default
    // table sizes, since scrambleGame resets those sizes before each case.
    CarryBlockFields valid;
    valid.stored = {{0, {5, 2}}};
    valid.owned = {{1, {3, 1}}};

    // The two flags select the extra checks for a case. With both false and an older layout, just
    // the conversion state and the version are checked.
    struct Case {
        const char* what;
        Bytes record;
        int state;
        bool blockMoved;
        bool rebuilt;
    };
    // In the last case the zero at 158656 lands on the first growth total of the old place, 16
    // bytes below the new one. A total of 0 is invalid, so the block fails there while the one at
    // 158672 stays intact.
    const Case cases[] = {
        {"current layout", GameSaveWriter().headerWord(1).version(258).saveKind(2).carryBlock(valid).addonBytes(3).bytes(),
         kSaveCurrentLayout, false, false},
        {"older, no clear data", GameSaveWriter().headerWord(1).bytes(), kSaveConvertedValid, false, false},
        {"older game-clear with a valid block", testsupport::olderGameClearRecord(valid), kSaveConvertedValid, true,
         false},
        {"older clear data (state 2) with a valid block",
         GameSaveWriter().headerWord(1).clearState(2).carryBlock(valid, true).bytes(), kSaveConvertedValid, true, false},
        {"older game-clear with an invalid block", testsupport::brokenCarryRecord(), kSaveConvertedInvalid, false, true},
        {"older game-clear, invalid below but valid at the new place",
         GameSaveWriter().headerWord(1).saveKind(2).carryBlock(valid).u64(158656, 0).bytes(),
         kSaveConvertedInvalid, false, false},
    };
    for (const Case& c : cases) {
        scrambleGame();
        Bytes record = c.record;
        // 4321 is 0x10E1, so the low byte is 0xE1 and the next is 0x10. They are patched into a
        // copy because the cases are const.
        record[155560] = 4321 & 0xFF; // the saved money, 4321
        record[155561] = 4321 >> 8;
        loadRecord(record);
        ASSERT_TRUE(saveApplyLoaded()) << c.what;
        // Read back after the load because the conversion edits the record in place.
        Bytes r = recordBytes();
        EXPECT_EQ(saveGetConversionState(), c.state) << c.what;
        EXPECT_EQ(systemtest::readLe(r, 326548, 4), 258u) << c.what << ": the version is set whatever was converted";
        if (c.blockMoved) {
            Bytes expected = GameSaveWriter().carryBlock(valid).bytes();
            EXPECT_TRUE(std::equal(r.begin() + 158672, r.begin() + 158672 + kCarryBlockSize, expected.begin() + 158672))
                << c.what << ": the block moved up by 16 bytes";
            // The two reads cover 158650 to 158665, exactly the sixteen add-on bytes, and the
            // combined value is zero only if both halves are. Before the move, the start of the
            // old block lay partly in this range.
            EXPECT_EQ(systemtest::readLe(r, 158650, 8) | systemtest::readLe(r, 158658, 8), 0u) << c.what << ": add-on fields zero";
            EXPECT_EQ(saveAddonFields().valueA, 0) << c.what;
        }
        if (c.rebuilt) {
            // The block has its money at byte 48, after six totals of eight bytes. Finding 4321
            // there shows the live state was restored before the block was rebuilt from it.
            EXPECT_EQ(systemtest::readLe(r, kCarryBlockAt + 48, 8), 4321u) << c.what << ": money from the restored state";
            EXPECT_EQ(systemtest::readLe(r, 158650, 8), 0u) << c.what;
        }
        if (c.state == kSaveCurrentLayout) {
            EXPECT_EQ(saveAddonFields().valueA, 3) << c.what << ": add-on fields kept";
        }
    }
}

TEST_F(GameSaveTest, CarryBlockValidation)
{
    // Both sizes are exclusive upper bounds for ids. With 100 items the highest valid id is 99,
    // and with 30 support records it is 29.
    recordRecorder().itemDefinitions = 100;
    recordRecorder().supportRecords = 30;
    struct Case {
        const char* what;
        std::function<void(CarryBlockFields&)> change;
        bool valid;
    };
    // A case changes one thing in a block that is otherwise valid, so a refusal can be put down to
    // that value. The money of 1 << 32 has a low word of zero and would pass a check that looked
    // at 32 bits alone. Slots 799 and 49 are the last of their lists, which shows the checks run
    // to the end.
    const Case cases[] = {
        {"the default block", [](CarryBlockFields&) {}, true},
        {"money 9,999,999", [](CarryBlockFields& f) { f.money = 9'999'999; }, true},
        {"money 10,000,000", [](CarryBlockFields& f) { f.money = 10'000'000; }, false},
        {"money in the high word", [](CarryBlockFields& f) { f.money = 1ull << 32; }, false},
        {"a growth total of 0", [](CarryBlockFields& f) { f.totals[3] = 0; }, false},
        {"a growth total of 99999", [](CarryBlockFields& f) { f.totals[5] = 99999; }, true},
        {"a growth total of 100000", [](CarryBlockFields& f) { f.totals[0] = 100000; }, false},
        {"count 0 with id 5", [](CarryBlockFields& f) { f.stored = {{7, {5, 0}}}; }, false},
        {"count 2 with id 0", [](CarryBlockFields& f) { f.stored = {{7, {0, 2}}}; }, false},
        {"the last item id", [](CarryBlockFields& f) { f.stored = {{799, {99, 1}}}; }, true},
        {"an item id past the table", [](CarryBlockFields& f) { f.stored = {{799, {100, 1}}}; }, false},
        {"owned count 99", [](CarryBlockFields& f) { f.owned = {{49, {29, 99}}}; }, true},
        {"owned count 100", [](CarryBlockFields& f) { f.owned = {{0, {3, 100}}}; }, false},
        {"owned id without count", [](CarryBlockFields& f) { f.owned = {{0, {3, 0}}}; }, false},
        {"owned id past the table", [](CarryBlockFields& f) { f.owned = {{0, {30, 1}}}; }, false},
    };
    for (const Case& c : cases) {
        // Fresh fields for each round, so a change made by one case cannot carry over into the
        // next.
        CarryBlockFields fields;
        c.change(fields);
        Bytes record = GameSaveWriter().carryBlock(fields).bytes();
        EXPECT_EQ(saveValidateCarryBlock(record.data() + kCarryBlockAt), c.valid) << c.what;
    }
    EXPECT_FALSE(saveValidateCarryBlock(nullptr));
}

TEST_F(GameSaveTest, RestoredValuesOutsideTheirRangesAreBounded)
{
    struct Case {
        std::int32_t bossIndex;
        std::int16_t dungeonKind;
        int expectedIndex;
        int expectedKind;
    };
    // The boss index is held to 1 through 3 and the dungeon kind to 0 through 5. Thus 0 and -50
    // become 1, 7 becomes 3, -3 becomes 0, and 9 and 6 become 5, while the pair 2 and 4 passes
    // unchanged.
    for (Case c : {Case{0, -3, 1, 0}, Case{7, 9, 3, 5}, Case{2, 4, 2, 4}, Case{-50, 6, 1, 5}}) {
        scrambleGame();
        loadRecord(GameSaveWriter().headerWord(1).version(258).bossIndex(c.bossIndex).dungeonKind(c.dungeonKind).bytes());
        ASSERT_TRUE(saveApplyLoaded());
        EXPECT_EQ(runGetBossIndex(), c.expectedIndex) << c.bossIndex;
        EXPECT_EQ(runGetDungeonKind(), c.expectedKind) << c.dungeonKind;
    }
}

TEST_F(GameSaveTest, AnOwnedListInTheOldFormIsTakenOneOfEach)
{
    scrambleGame();
    // An owned flag of 0 marks the old form. The entries give slot, id and count; the count of 7
    // in slot 0 must be ignored, and the gap between slots 0 and 3 must be kept.
    loadRecord(GameSaveWriter().headerWord(1).version(258).ownedFlag(0).ownedEntry(0, 4, 7).ownedEntry(3, 9, 2).bytes());
    ASSERT_TRUE(saveApplyLoaded());
    const RecordRecorder::Stock& owned = recordRecorder().stocks[kOwnedStock];
    EXPECT_EQ(owned.ids[0], 4);
    EXPECT_EQ(owned.ids[3], 9);
    EXPECT_EQ(owned.counts[0], 1) << "one of each";
    EXPECT_EQ(owned.stackable, 1);
    Bytes r = recordBytes();
    for (std::size_t i = 155578; i < 155788; ++i) {
        // The range holds the owned ids, the party counts and the owned counts in that order. The
        // ten bytes of party counts belong to the other stock and are stepped over.
        if (i < 155678 || i >= 155688) { // owned ids and counts
            ASSERT_EQ(r[i], 0) << "byte " << i;
        }
    }
    // The live stock received the items while the record's own list was emptied. A flag of 1 keeps
    // a later load from treating it as the old form again.
    EXPECT_EQ(r[155789], 1) << "the record's list is now in the new form";
}

TEST_F(GameSaveTest, CarryBlockFillRestoreAndGrowth)
{
    RecordRecorder& s = recordRecorder();
    // The fill adds to the totals already in the block, so the test needs a record whose block
    // starts at zero.
    loadRecord(GameSaveWriter().bytes());
    // Characters whose byte is 1 (still free) do not count.
    for (int c = 2; c <= 11; ++c)
        progSetCharaFlag(c, c == 3 ? 1 : 2);
    // The first total becomes 100 + 60000 = 60100, without the 5000 of character 3, whose flag is
    // 1. The second would be 140000 and stops at 99999, the highest total that validation accepts.
    progAddCharaValue(2, 0, 100);
    progAddCharaValue(3, 0, 5000); // free: left out
    progAddCharaValue(4, 0, 60000);
    progAddCharaValue(5, 1, 70000);
    progAddCharaValue(6, 1, 70000); // capped
    s.wallet = 777;
    s.storage[0] = 42;
    s.storageCounts[0] = 3;
    s.stocks[kOwnedStock].ids[0] = 8;
    s.stocks[kOwnedStock].counts[0] = 6;
    s.stocks[kOwnedStock].stackable = 1;
    saveCarryBlockFill();
    Bytes r = recordBytes();
    EXPECT_EQ(systemtest::readLe(r, kCarryBlockAt, 8), 60100u);
    EXPECT_EQ(systemtest::readLe(r, kCarryBlockAt + 8, 8), 99999u);
    EXPECT_EQ(systemtest::readLe(r, kCarryBlockAt + 48, 8), 777u);
    EXPECT_EQ(r[kCarryBlockAt + 56], 42);
    // The storage counts follow the 800 storage slots. They take 1600 bytes, which puts the owned
    // ids at 132856; fifty ids and fifty counts of two bytes then lead to the flag at 133056.
    EXPECT_EQ(systemtest::readLe(r, kCarryBlockAt + 131256, 2), 3u);
    EXPECT_EQ(systemtest::readLe(r, kCarryBlockAt + 132856, 2), 8u);
    EXPECT_EQ(r[kCarryBlockAt + 133056], 1);
    saveCarryBlockFill();
    EXPECT_EQ(systemtest::readLe(recordBytes(), kCarryBlockAt, 8), 99999u) << "a second fill adds again, capped";

    // A new cycle takes money, storage and owned stock back from the block.
    scrambleGame();
    // Works from the record alone: scrambleGame emptied the live values but left the block in
    // place.
    saveCarryBlockRestore();
    EXPECT_EQ(recordRecorder().wallet, 777u);
    EXPECT_EQ(recordRecorder().storage[0], 42);
    EXPECT_EQ(recordRecorder().storageCounts[0], 3);
    EXPECT_EQ(recordRecorder().stocks[kOwnedStock].counts[0], 6);

    // Both filled totals stand at 99999 after the second fill. No character contributed to the
    // agility total, so its training stays 0.
    saveCarryBlockApplyGrowth();
    EXPECT_EQ(recordRecorder().training[kStrength], 9999) << "99999 / 10, clamped by the character";
    EXPECT_EQ(recordRecorder().training[kMind], 9999);
    EXPECT_EQ(recordRecorder().training[kAgility], 0);
}
