// The sound-engine wrapper over bank sets in a game folder (dummy audio
// driver): slot and language rules, cue names from paths, cue states, banks
// missing or damaged, the prepared-counter refusal.
#include <gtest/gtest.h>

#include "BankSet.h"
#include "Platform/SoundDevice.h"
#include "SoundTestSupport.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/sound/XactCore.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace soundtest;

// The hook takes no arguments, so the option it reports is kept in this global. The value carries
// over from one test to the next.
int g_japanese = 1;
int japaneseOption() { return g_japanese; }

void useVoices(bool japanese)
{
    // The option and the hook have to be in place before the language flag is refreshed, or the
    // refresh would work from the old setting.
    g_japanese = japanese ? 1 : 0;
    SndGameHooks hooks;
    hooks.japaneseVoices = japaneseOption;
    sndSetGameHooks(&hooks);
    sndRefreshLanguageFlag();
}

// The cue index the bank set gives a name in a slot's bank; none: 0xFFFF.
std::uint16_t setIndex(int slot, const std::string& name)
{
    // A cue's index is its position in the slot's name list, so the expected numbers follow the
    // bank set and are not written into the tests.
    std::vector<std::string> names = xactwriter::bankSetCueNames(slot);
    auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? kXactNoCue : static_cast<std::uint16_t>(found - names.begin());
}

class XactCoreTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The core goes first, so that it is not still alive when the device closes; left to the
        // member destructors it would be. Removing the hooks and refreshing the flag afterwards
        // keeps one test's voice language out of the next.
        core_.reset();
        platform::soundDeviceClose();
        sndSetGameHooks(nullptr);
        sndRefreshLanguageFlag();
    }

    void start(const std::vector<std::string>& only = {}, bool settings = true, bool update = true)
    {
        // The files must be in the folder before Init, which loads them. An empty list of names
        // writes the full set.
        writeBanks(folder_, only, false, settings);
        core_ = std::make_unique<XactCore>();
        ASSERT_EQ(core_->Init(), 0u);
        if (update)
            core_->Update();
    }

    // Updates every 5 ms until the player's state is the one wanted.
    bool waitForState(std::int32_t state, double seconds = 30.0)
    {
        // Each try runs Update before it reads the state, then sleeps to give the audio thread
        // time. The result is false when the time runs out.
        return testsupport::waitFor(
            [&] {
                core_->Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return core_->GetState(&player_) == state;
            },
            seconds);
    }

    GameFolder folder_;
    std::unique_ptr<XactCore> core_;
    MsaPlayer player_;
};

TEST_F(XactCoreTest, BankAndCueNumbersSelectSlotAndName)
{
    start();
    struct Case {
        int bank;
        int cue;
        bool japanese;
        int slot;
        const char* name; // null: no cue
    };
    // The slot can depend on the bank, the cue and the language. Bank 1 leaves slot 5 for slot 72
    // between cues 104 and 105; bank 2 uses slot 60, or 6 with Japanese voices; bank 58 stays on
    // slot 53 but has its cue in Japanese only. Banks 0 and 150 end up on slot 5.
    const Case cases[] = {
        {1, 1, true, 5, "DECIDE"},
        {1, 104, true, 5, "0131"},
        {1, 105, true, 72, "0105"},
        {255, 7, true, 4, "0007"},
        {2, 0, false, 60, "ATTACK"},
        {2, 0, true, 6, "ATTACK"},
        {11, 0, false, 15, "ATTACK"},
        {19, 1, false, 69, "SKL_PHYSCAL"},
        {28, 2, false, 71, "SKL_MAGIC"},
        {28, 2, true, 32, "SKL_MAGIC"},
        {58, 0, true, 53, "VOICE"},
        {58, 0, false, 53, nullptr},
        {57, 0, true, 52, "SHOOT_1"},
        {29, 0, true, 33, "BEAM"},
        {80, 0, true, 58, "FORK"},
        {118, 0, true, 59, "RELEASE"},
        {100, 0, true, 5, "HEAL"},
        {0, 3, true, 5, "DECIDE"},
        {150, 3, true, 5, "DECIDE"},
        // Cue numbers whose record lies outside the table select no cue.
        {1, -40, true, 5, nullptr},
        {2, 300, true, 6, nullptr},
        {29, 500, true, 33, nullptr},
    };
    for (const Case& c : cases) {
        useVoices(c.japanese);
        // A marker value: if SetFile left the index alone, 1234 would remain and match neither a
        // found cue nor kXactNoCue.
        player_.cueIndex = 1234;
        core_->SetFile(&player_, c.cue, c.bank);
        EXPECT_EQ(core_->currentSlot(), c.slot) << "bank " << c.bank << " cue " << c.cue;
        EXPECT_EQ(player_.cueIndex, c.name ? setIndex(c.slot, c.name) : kXactNoCue)
            << "bank " << c.bank << " cue " << c.cue;
    }
    // Runs overlap where a base lies inside the run before.
    EXPECT_STREQ(xactCueName(603 + 5), "SPLASH_1");
    // The first index past the table and the one before it both give an empty string, not null,
    // which EXPECT_STREQ tells apart.
    EXPECT_STREQ(xactCueName(kXactCueNameCount), "");
    EXPECT_STREQ(xactCueName(-1), "");
}

TEST_F(XactCoreTest, PathsSelectTheStreamingSlotAndNameTheCue)
{
    start();
    struct Case {
        const char* path;
        int slot;
        const char* name;
    };
    char voice[32];
    std::snprintf(voice, sizeof voice, "/VOICE/EN/%06d.hca", 123);
    char music[32];
    std::snprintf(music, sizeof music, "/BGM/MD%02u.hca", 5u);
    // The folder picks the slot and the file name without its extension is the cue. "/VOICE/EN/"
    // has to be told from "/VOICE/", which it also starts with: slot 3 against slot 1.
    const Case cases[] = {
        {music, 0, "MD05"},
        {voice, 3, nullptr}, // "000123" is no cue of the set
        {"/VOICE/010002.hca", 1, "010002"},
        {"/JINGLE/0003.hca", 2, "0003"},
        {"/EVENT/SE/0004.hca", 4, "0004"},
    };
    for (const Case& c : cases) {
        core_->SetFile(&player_, nullptr, c.path);
        EXPECT_EQ(core_->currentSlot(), c.slot) << c.path;
        EXPECT_EQ(player_.cueIndex, c.name ? setIndex(c.slot, c.name) : kXactNoCue) << c.path;
    }
    // A path naming no category keeps the slot.
    core_->SetFile(&player_, nullptr, "/other/0004.hca");
    EXPECT_EQ(core_->currentSlot(), 4);
    EXPECT_EQ(player_.cueIndex, setIndex(4, "0004"));

    EXPECT_TRUE(core_->FindCueByPath("/VOICE/010001.hca"));
    EXPECT_FALSE(core_->FindCueByPath("/VOICE/099999.hca"));
    EXPECT_FALSE(core_->FindCueByPath("/VOICE_EN/010001.hca")); // looks for "010001e"
    // The slot was 4 before these lookups, so FindCueByPath changes the current slot as SetFile
    // does.
    EXPECT_EQ(core_->currentSlot(), 1);
}

TEST_F(XactCoreTest, CueStatesThroughPlayPauseStopAndEnd)
{
    start({"SE"});
    core_->SetFile(&player_, 1, 1);
    ASSERT_NE(player_.cueIndex, kXactNoCue);
    EXPECT_EQ(core_->GetState(&player_), kPlayerStopped); // no cue yet

    core_->Play(&player_);
    ASSERT_NE(player_.cue, nullptr);
    ASSERT_TRUE(waitForState(kPlayerPlaying));
    core_->SetPause(&player_, true);
    // Paused past the cue's length (0.25 s): still counted as playing.
    ASSERT_TRUE(waitForMix(0.4, [&] { core_->Update(); }));
    // Without the pause the cue would have ended by now and the state would be kPlayerEnded.
    EXPECT_EQ(core_->GetState(&player_), kPlayerPlaying);
    core_->SetPause(&player_, false);
    // A cue that ends by itself reports 3 until it is stopped.
    ASSERT_TRUE(waitForState(kPlayerEnded));
    // A further Update must not turn the ended state into stopped; only Stop does that and clears
    // the player's cue.
    core_->Update();
    EXPECT_EQ(core_->GetState(&player_), kPlayerEnded);
    core_->Stop(&player_, true);
    EXPECT_EQ(player_.cue, nullptr);
    EXPECT_EQ(core_->GetState(&player_), kPlayerStopped);

    // Started paused (the player's flag): the cue waits.
    player_.paused = true;
    core_->Play(&player_);
    ASSERT_TRUE(waitForMix(0.4));
    EXPECT_EQ(core_->GetState(&player_), kPlayerPlaying);
    // Cleared along with the pause, since Play looks at this flag and the later plays here must
    // start running.
    player_.paused = false;
    core_->SetPause(&player_, false);
    ASSERT_TRUE(waitForState(kPlayerEnded));

    // The global pause holds every cue.
    core_->Play(&player_);
    ASSERT_TRUE(waitForState(kPlayerPlaying));
    core_->PauseAll(true);
    ASSERT_TRUE(waitForMix(0.4, [&] { core_->Update(); }));
    EXPECT_EQ(core_->GetState(&player_), kPlayerPlaying);
    core_->PauseAll(false);
    ASSERT_TRUE(waitForState(kPlayerEnded));

    // Stopping a playing cue.
    core_->Play(&player_);
    core_->Stop(&player_, false);
    EXPECT_EQ(core_->GetState(&player_), kPlayerStopped);
    EXPECT_EQ(core_->GetState(nullptr), kPlayerError);
}

TEST_F(XactCoreTest, MissingOrDamagedBanksSilenceOnlyTheirSlot)
{
    writeBanks(folder_, {"SE", "VOICE_PC01", "VOICE_PC02", "VOICE_PC03", "BGM"});
    auto damage = [&](const char* file, std::size_t keep) {
        std::vector<std::uint8_t> bytes = testsupport::readFile(folder_.data() / file);
        // The smaller of the two sizes is used so that resize can only cut the file, never pad it
        // with zeros.
        bytes.resize(std::min(bytes.size(), keep));
        ASSERT_TRUE(testsupport::writeFile(folder_.data() / file, bytes));
    };
    // Three ways to lose a slot: slot 6 has a sound bank without its wave bank, slot 7 a cut sound
    // bank, and slot 8 a whole sound bank whose wave bank is cut. Init still returns 0, and slots
    // 0 and 5 load.
    std::filesystem::remove(folder_.data() / "VOICE_PC01.xwb"); // its sounds name a bank not loaded
    damage("VOICE_PC02.xsb", 200);                               // truncated
    damage("VOICE_PC03.xwb", 100);
    core_ = std::make_unique<XactCore>();
    ASSERT_EQ(core_->Init(), 0u);
    EXPECT_TRUE(core_->hasSoundBank(5));
    EXPECT_FALSE(core_->hasSoundBank(6));
    EXPECT_FALSE(core_->hasSoundBank(7));
    EXPECT_FALSE(core_->hasSoundBank(8));
    EXPECT_FALSE(core_->hasSoundBank(9)); // never written
    EXPECT_TRUE(core_->hasSoundBank(0));

    // With Japanese voices bank 2 leads to slot 6, the one that lost its wave bank; otherwise it
    // would lead to slot 60.
    useVoices(true);
    core_->SetFile(&player_, 0, 2);
    EXPECT_EQ(core_->currentSlot(), 6);
    EXPECT_EQ(player_.cueIndex, kXactNoCue);
    core_->Play(&player_);
    EXPECT_EQ(player_.cue, nullptr);
    core_->SetFile(&player_, 1, 1);
    core_->Play(&player_);
    EXPECT_NE(player_.cue, nullptr);
}

TEST_F(XactCoreTest, WithoutSettingsBanksNamingTheVolumeRpcAreRefused)
{
    start({"SE"}, false);
    EXPECT_TRUE(core_->initialised());
    EXPECT_FALSE(core_->hasSoundBank(5));
    core_->SetFile(&player_, 1, 1);
    EXPECT_EQ(player_.cueIndex, kXactNoCue);

    // A damaged settings file is no settings file.
    core_.reset();
    std::vector<std::uint8_t> settings = {'X', 'G', 'S', 'F', 46, 0};
    ASSERT_TRUE(testsupport::writeFile(folder_.data() / "VorlanthSteamSound.xgs", settings));
    // Settings are switched off in this call so that it does not write a good file over the
    // damaged one.
    writeBanks(folder_, {"SE"}, false, false);
    core_ = std::make_unique<XactCore>();
    ASSERT_EQ(core_->Init(), 0u);
    EXPECT_FALSE(core_->hasSoundBank(5));
}

TEST_F(XactCoreTest, TwoPreparedStreamingBanksRefuseCueOperationsUntilTheNextUpdate)
{
    start({"SE", "BGM", "VOICE"}, true, false);
    EXPECT_EQ(core_->preparedCount(), 0);
    core_->Update(); // the engine reports both streaming banks prepared
    ASSERT_EQ(core_->preparedCount(), 2);
    // A marker value again: a refused SetCueName must leave the index as it was and not even set
    // kXactNoCue.
    player_.cueIndex = 77;
    core_->SetCueName(&player_, "CURSOR");
    EXPECT_EQ(player_.cueIndex, 77);
    EXPECT_FALSE(core_->FindCueByPath("/BGM/MD01.hca"));
    core_->Update();
    EXPECT_EQ(core_->preparedCount(), 0);
    core_->SetCueName(&player_, "CURSOR");
    // No SetFile came before, so slot 5 is where a new core starts. It also shows that the refused
    // lookup of the "/BGM/" path did not move the core to slot 0.
    EXPECT_EQ(player_.cueIndex, setIndex(5, "CURSOR"));
    EXPECT_TRUE(core_->FindCueByPath("/BGM/MD01.hca"));
}

TEST(XactCore, VolumeLevelIsTheDecibelRatioOfNinetySix)
{
    // Half amplitude is 20 * log10(0.5) = -6.02 dB, and (96 - 6.02) / 96 = 0.9373. 1e-7 is -140
    // dB, below the range of 96, and gives 0 instead of a negative level.
    EXPECT_NEAR(XactCore::volumeLevel(0.5f), 0.9373f, 0.0001f);
    EXPECT_FLOAT_EQ(XactCore::volumeLevel(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(XactCore::volumeLevel(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(XactCore::volumeLevel(1e-7f), 0.0f);
    EXPECT_STREQ(xactErrorText(0x8AC7000C), "invalid cue index");
    EXPECT_STREQ(xactErrorText(0x12345678), "UNKNOWN");
}

TEST(XactCore, WithoutAnInstanceNothingIsInitialised)
{
    XactCore core;
    EXPECT_EQ(XactCore::instance(), &core);
    MsaPlayer player;
    // Before Init the lookup answers true without any bank, so here true does not mean that the
    // cue exists.
    EXPECT_TRUE(core.FindCueByPath("/BGM/MD01.hca"));
    core.SetFile(&player, 1, 1);
    EXPECT_EQ(player.cueIndex, kXactNoCue);
    core.Play(&player);
    EXPECT_EQ(core.GetState(&player), kPlayerStopped);
}

} // namespace
