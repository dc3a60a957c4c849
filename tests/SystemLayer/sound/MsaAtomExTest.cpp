// The cue-sheet layer: sheets found by digest through the hash files, cue ids
// named through the cue-name list, the player pool, releasing a sheet.
#include <gtest/gtest.h>

#include "BankSet.h"
#include "PackWriter.h"
#include "Platform/SoundDevice.h"
#include "SoundTestSupport.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/sound/MsaAtomEx.h"
#include "XactWriter.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace soundtest;
using Bytes = std::vector<std::uint8_t>;

// Only the digests of these bytes matter, not their contents. Length and seed differ so that the
// digests do too, and kUnlisted appears in no hash file.
const Bytes kSheetA = testsupport::patternedBytes(300, 1);
const Bytes kSheetB = testsupport::patternedBytes(301, 2);
const Bytes kUnlisted = testsupport::patternedBytes(302, 3);

// Sheet A names "DECIDE", "CURSOR"; sheet B "CANCEL" and a cue the bank lacks.
xactwriter::HashFiles sheetHashes()
{
    // The number beside a digest is the sheet's base, the place of its first name in the list. Cue
    // 1 of sheet A is name 0 + 1, "CURSOR", and cue 0 of sheet B is name 2 + 0, "CANCEL".
    return xactwriter::writeHashFiles({{xactwriter::md5Digest(kSheetA), 0}, {xactwriter::md5Digest(kSheetB), 2}},
                                      {"DECIDE", "CURSOR", "CANCEL", "NOT_IN_THE_BANK"});
}

// Sets the tables directly, without a pack or a running engine, so that a test can edit single
// entries first.
void installTables(const xactwriter::HashFiles& files)
{
    MD_msaAtomEx_SetHashTables(files.index.data(), files.index.size(), files.list.data(), files.list.size(),
                               files.names.data(), files.names.size());
}

class MsaAtomExTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The engine is shut down before the device it plays on is closed.
        MD_msaAtomEx_Finalize();
        platform::soundDeviceClose();
    }

    // The effect bank and the hash files in "data/SYSTEM".
    void start(bool hashFiles = true)
    {
        // Banks and pack have to be on disk before MD_msaAtomEx_Initialize() runs. With hashFiles
        // false the engine starts all the same, but no sheet can be matched.
        writeBanks(folder_, {"SE"});
        if (hashFiles) {
            xactwriter::HashFiles files = sheetHashes();
            packwriter::PackWriter pack(folder_.data(), "SYSTEM", packwriter::Options{});
            ASSERT_TRUE(pack.add("SeHashIndex.dat", files.index));
            ASSERT_TRUE(pack.add("SeHashList.dat", files.list));
            ASSERT_TRUE(pack.add("WavNameList.dat", files.names));
            ASSERT_TRUE(pack.finish()) << pack.error();
        }
        ASSERT_TRUE(MD_msaAtomEx_Initialize());
        ASSERT_NE(XactCore::instance(), nullptr);
        MD_msaAtomEx_ExecuteMain();
    }

    // The position of a name among the effect bank's cues. A name that is not there gives the
    // list's size, not kXactNoCue, so ask only for names the bank has.
    std::uint16_t seIndex(const char* name)
    {
        std::vector<std::string> names = xactwriter::bankSetCueNames(5);
        return static_cast<std::uint16_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    // Destroyed after TearDown(), so the files outlast the engine that reads them.
    GameFolder folder_;
};

TEST_F(MsaAtomExTest, SheetsAreFoundByDigestAndTheirCuesByName)
{
    start();
    AcbHandle* a = MD_msaAtomExAcb_LoadAcbData(kSheetA.data(), kSheetA.size(), nullptr, nullptr, nullptr, 1);
    AcbHandle* b = MD_msaAtomExAcb_LoadAcbData(kSheetB.data(), kSheetB.size(), nullptr, nullptr, nullptr, 1);
    AcbHandle* unlisted = MD_msaAtomExAcb_LoadAcbData(kUnlisted.data(), kUnlisted.size(), nullptr, nullptr, nullptr, 1);
    ASSERT_NE(a, nullptr);
    // The base comes from the hash files; a digest they do not list gives -1.
    EXPECT_EQ(a->base, 0);
    EXPECT_EQ(b->base, 2);
    EXPECT_EQ(unlisted->base, -1);
    EXPECT_EQ(std::vector<std::uint8_t>(a->digest, a->digest + 16), xactwriter::md5Digest(kSheetA));

    MsaPlayer* player = MD_msaAtomExPlayer_Create(nullptr, 1);
    ASSERT_NE(player, nullptr);
    MD_msaAtomExPlayer_SetCueId(player, a, 1);
    EXPECT_EQ(player->cueIndex, seIndex("CURSOR"));
    EXPECT_EQ(player->acb, a);
    MD_msaAtomExPlayer_SetCueId(player, b, 0);
    EXPECT_EQ(player->cueIndex, seIndex("CANCEL"));
    // Names the bank lacks, records past the list, sheets without a base.
    const std::pair<AcbHandle*, int> silent[] = {{b, 1}, {b, 2}, {a, -1}, {unlisted, 0}, {nullptr, 0}};
    for (auto [handle, cue] : silent) {
        // The player still holds "CANCEL" when the loop begins, so a failed selection must also
        // clear the previous one. {b, 1} reaches name 2 + 1 = 3, which the bank lacks, and {b, 2}
        // reaches 4, past the four names.
        MD_msaAtomExPlayer_SetCueId(player, handle, cue);
        EXPECT_EQ(player->cueIndex, kXactNoCue) << cue;
        // Starting without a cue index creates no cue and leaves the player stopped instead of in
        // error.
        MD_msaAtomExPlayer_Start(player);
        EXPECT_EQ(player->cue, nullptr);
        EXPECT_EQ(MD_msaAtomExPlayer_GetStatus(player), kPlayerStopped);
    }
    // Bank requests need a listed sheet too.
    MD_msaAtomExPlayer_SetCueIdByBank(player, unlisted, 1, 1);
    EXPECT_EQ(player->cueIndex, kXactNoCue);
    // The sheet only has to be listed; its names are not used. The number 1 picks "DECIDE" here,
    // while cue id 1 of the same sheet is "CURSOR".
    MD_msaAtomExPlayer_SetCueIdByBank(player, a, 1, 1);
    EXPECT_EQ(player->cueIndex, seIndex("DECIDE"));
    MD_msaAtomExAcb_Release(a);
    MD_msaAtomExAcb_Release(b);
    MD_msaAtomExAcb_Release(unlisted);
}

TEST_F(MsaAtomExTest, ReleasingASheetStopsItsPlayingPlayersAtOnce)
{
    start();
    AcbHandle* a = MD_msaAtomExAcb_LoadAcbData(kSheetA.data(), kSheetA.size(), nullptr, nullptr, nullptr, 1);
    MsaPlayer* playing = MD_msaAtomExPlayer_Create(nullptr, 1);
    MsaPlayer* other = MD_msaAtomExPlayer_Create(nullptr, 1);
    MD_msaAtomExPlayer_SetCueId(playing, a, 0);
    MD_msaAtomExPlayer_Start(playing);
    // This player has no tie to the sheet: it is given a file and is not started.
    MD_msaAtomExPlayer_SetCueIdByBank(other, nullptr, 0, 1);
    MD_msaAtomExPlayer_SetFile(other, nullptr, "/BGM/MD01.hca");
    ASSERT_NE(playing->cue, nullptr);
    // Without a player that is really running, the checks after the release would prove nothing.
    ASSERT_NE(MD_msaAtomExPlayer_GetStatus(playing), kPlayerStopped);
    // MD_msaAtomEx_ExecuteMain() is not called between the release and the checks, so the release
    // itself must stop the player and drop its cue and sheet.
    MD_msaAtomExAcb_Release(a);
    EXPECT_EQ(playing->acb, nullptr);
    EXPECT_EQ(playing->cue, nullptr);
    EXPECT_EQ(MD_msaAtomExPlayer_GetStatus(playing), kPlayerStopped);
}

TEST_F(MsaAtomExTest, PlayerPoolHolds128)
{
    start(false);
    std::vector<MsaPlayer*> players;
    for (int i = 0; i < kMsaPlayerCount; ++i) {
        players.push_back(MD_msaAtomExPlayer_Create(nullptr, 1));
        ASSERT_NE(players.back(), nullptr);
    }
    // With all the players handed out, one more request gets null.
    EXPECT_EQ(MD_msaAtomExPlayer_Create(nullptr, 1), nullptr);
    // The set drops repeats, so equal sizes mean that no player was handed out twice.
    EXPECT_EQ(std::set<MsaPlayer*>(players.begin(), players.end()).size(), players.size());
    EXPECT_EQ(MD_msaAtomExAcb_CalculateWorkSizeForLoadAcbData(), 1);
    EXPECT_EQ(MD_msaAtomExPlayer_CalculateWorkSize(), 1);
}

TEST_F(MsaAtomExTest, WithoutHashFilesEverySheetIsUnlisted)
{
    start(false);
    AcbHandle* a = MD_msaAtomExAcb_LoadAcbData(kSheetA.data(), kSheetA.size(), nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(a->base, -1);
    MD_msaAtomExAcb_Release(a);
}

TEST_F(MsaAtomExTest, PlayersStartPlayStopAndTellTheirTime)
{
    start();
    MsaPlayer* player = MD_msaAtomExPlayer_Create(nullptr, 1);
    MD_msaAtomExPlayer_SetFile(player, nullptr, "/BGM/MD03.hca");
    MD_msaAtomExPlayer_SetCueIdByBank(player, nullptr, 0, 1); // a reset drops the selection
    EXPECT_EQ(player->cueIndex, kXactNoCue);
    AcbHandle* a = MD_msaAtomExAcb_LoadAcbData(kSheetA.data(), kSheetA.size(), nullptr, nullptr, nullptr, 1);
    // The selection is made anew, as the reset above left the player without a cue.
    MD_msaAtomExPlayer_SetCueIdByBank(player, a, 3, 1);
    player->volume = 0.5f;
    MD_msaAtomExPlayer_Start(player);
    EXPECT_EQ(MD_msaAtomExPlayer_ApplyVolume(player), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The time runs from the start call, although the engine is not stepped during the sleep. The
    // bound is 5 ms below the 30 slept to leave room for clock rounding.
    EXPECT_GE(MD_msaAtomExPlayer_GetTime(player), 25u);
    // The playing state is reached only while the engine is being stepped, so the wait calls
    // MD_msaAtomEx_ExecuteMain() on every try.
    ASSERT_TRUE(testsupport::waitFor([&] {
        MD_msaAtomEx_ExecuteMain();
        return MD_msaAtomExPlayer_GetStatus(player) == kPlayerPlaying;
    }));
    MD_msaAtomExPlayer_Stop(player);
    EXPECT_EQ(MD_msaAtomExPlayer_GetStatus(player), kPlayerStopped);
    // A null player is told apart from a stopped one.
    EXPECT_EQ(MD_msaAtomExPlayer_GetStatus(nullptr), kPlayerError);
    MD_msaAtomExAcb_Release(a);
}

// Table edges, without an engine: an index entry equal to the list count
// finds nothing; the search runs past records of other leading bytes.
TEST(MsaAtomExTables, IndexEntriesStartASearchToTheEndOfTheList)
{
    Bytes digestA = xactwriter::md5Digest(kSheetA);
    Bytes digestB = xactwriter::md5Digest(kSheetB);
    xactwriter::HashFiles files = sheetHashes();
    // The index is keyed by the first two digest bytes, high byte first. A digest starting 12 34
    // has key 0x1234, and its 16-bit entry sits at byte 0x2468.
    const std::size_t keyA = (static_cast<std::size_t>(digestA[0]) << 8) | digestA[1];
    const std::size_t keyB = (static_cast<std::size_t>(digestB[0]) << 8) | digestB[1];

    // The list is sorted by digest: point the later sheet's entry at record 0.
    const bool aIsLater = digestA > digestB;
    const Bytes& later = aIsLater ? kSheetA : kSheetB;
    // Record 0 belongs to the other sheet, so the search has to step over it to record 1. The base
    // found must still be the later sheet's own.
    bytes::store_le16(files.index.data() + 2 * (aIsLater ? keyA : keyB), 0);
    installTables(files);
    AcbHandle* found = MD_msaAtomExAcb_LoadAcbData(later.data(), later.size(), nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(found->base, aIsLater ? 0 : 2);
    MD_msaAtomExAcb_Release(found);
    // Built afresh to undo the edit before the next one.
    files = sheetHashes();

    bytes::store_le16(files.index.data() + 2 * keyB, 2); // = the list count
    installTables(files);
    AcbHandle* a = nullptr;
    AcbHandle* b = MD_msaAtomExAcb_LoadAcbData(kSheetB.data(), kSheetB.size(), nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(b->base, -1);
    MD_msaAtomExAcb_Release(b);

    // An index cut short: entries past its end find nothing.
    installTables(xactwriter::HashFiles{});
    a = MD_msaAtomExAcb_LoadAcbData(kSheetA.data(), kSheetA.size(), nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(a->base, -1);
    EXPECT_EQ(MD_msaAtomExAcb_GetCueName(a, 0), nullptr);
    MD_msaAtomExAcb_Release(a);

    // A name that fills its record without ending is no name.
    files = sheetHashes();
    // Names sit in records of 64 bytes, so this overwrites the whole of record 1, "CURSOR", and
    // leaves no terminator in it. Record 0 is untouched and must still read "DECIDE".
    std::fill_n(files.names.begin() + 64, 64, 'x');
    installTables(files);
    a = MD_msaAtomExAcb_LoadAcbData(kSheetA.data(), kSheetA.size(), nullptr, nullptr, nullptr, 1);
    EXPECT_STREQ(MD_msaAtomExAcb_GetCueName(a, 0), "DECIDE");
    EXPECT_EQ(MD_msaAtomExAcb_GetCueName(a, 1), nullptr);
    MD_msaAtomExAcb_Release(a);
    // This test has no fixture whose TearDown() would do it, and the edited tables must not stay
    // installed for later tests.
    MD_msaAtomEx_Finalize();
}

} // namespace
