// The multimedia layer in the program's own frame loop: start-up makes the
// layer, the "Multimedia" task loads the sound settings and the effect sheet
// and runs the updates every paced frame; effects repeat, a BGM fades in and
// ducks under a voice, the platform's pause holds the sound, a movie plays,
// and the game's sound helpers and the KV sound links drive the layer.
#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "BankSet.h"
#include "GameLayer/system/BootSteps.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SystemSound.h"
#include "Platform/Events.h"
#include "Platform/SoundDevice.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TimeFPS.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/sound/LowMovie.h"
#include "SystemLayer/sound/MoviePlayer.h"
#include "support/MovieFixtures.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/sound/XactCore.h"
#include "SystemLayer/window/SystemSound.h"
#include "support/BootArchives.h"
#include "support/TestSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The game, started once per process in a folder of its own: bank set and
// the boot's archives, GAME with the effect sheet and the sound settings.
// The boot mounts them and makes the "Multimedia" task, as in the program.
struct Game {
    testsupport::TempDir dir;
    CFramework framework;
    bool ready = false;

    Game()
    {
        const std::filesystem::path data = dir / "game" / "data";
        xactwriter::BankSetOptions options;
        options.silent = true;
        options.toneSeconds = 0.1;  // effects: repeats end soon
        options.voiceSeconds = 2.0; // voices: long enough to duck the BGM
        std::string error;
        platform::MovieClipPlan clip = testsupport::toneClip(24, 12);
        clip.frames = 10;
        const std::vector<testsupport::ArchiveFile> files = {
            {kArchiveGame, "vorlanth/sound/se/SE.acb", testsupport::patternedBytes(800, 1)},
            {kArchiveGame, "vorlanth/sound/vorlanth.acf", testsupport::patternedBytes(64, 2)},
            {kArchiveMovie, "movie/OPENING.usm", testsupport::movieClipBytes(clip)},
        };
        if (!xactwriter::writeBankSet(data, options, &error) || !testsupport::writeBootArchives(data, files, &error))
            return;
        platform::remoteStorageSetFolder(dir / "storage");
        if (::chdir((dir / "game").c_str()) != 0 || !appStartup(nullptr, u"", 1) || !framework.start())
            return;
        // Paced as the game's own loop paces (frameLoopRun).
        g_timeFPS.wait(false);
        g_timeFPS.setFPS(60.0f);
        // The start-up parts play their movies through the layer, and each
        // movie's start and end stop the BGM and the movie handles: the tests
        // begin once the part road has passed them. It stops at the pre-title
        // part, whose entry is taken away once the boot has registered it.
        bool keepRunning = true;
        ready = testsupport::waitFor(
                    [&] {
                        if (bootGetStep() == kBootStepDone)
                            partRegisterEntry(kPartPreTitle, nullptr);
                        frameLoopTurn(framework, keepRunning);
                        return partGetCurrent() == kPartPreTitle || bootGetFailure() != nullptr;
                    },
                    180) &&
                bootGetFailure() == nullptr;
    }
};

Game& game()
{
    static Game instance;
    return instance;
}

// Paced frames of the real loop until the condition holds.
bool framesUntil(const std::function<bool()>& condition, int limit = 600)
{
    bool keepRunning = true;
    for (int frame = 0; frame < limit; ++frame) {
        if (condition())
            return true;
        frameLoopTurn(game().framework, keepRunning);
    }
    return condition();
}

class MultimediaLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_TRUE(framesUntil([] { return mmIsAcbLoaded(1); })) << "the task loads the effect sheet";
    }
};

TEST_F(MultimediaLoop, EffectsPlayTheirRepeatsAndEnd)
{
    mmHandle* effect = mmPlaySEPriority(1, 1, 2, 0);
    ASSERT_NE(effect, nullptr);
    // Each play is known by its start time, not by its cue's address: a new
    // cue may take the memory of the one before it.
    int plays = 0;
    std::optional<std::uint32_t> started;
    ASSERT_TRUE(framesUntil([&] {
        if (effect->player->cue != nullptr && started != effect->player->startTime) {
            ++plays;
            started = effect->player->startTime;
        }
        return !effect->inUse;
    }));
    EXPECT_EQ(plays, 3);
}

TEST_F(MultimediaLoop, ABgmFadesInAndDucksUnderAVoice)
{
    ASSERT_TRUE(gamePlayBGM(3));
    mmHandle* bgm = nullptr;
    for (int i = 0; i < kMmBgmHandles; ++i) {
        if (mmGetHandle(MmKind::Bgm, i)->inUse)
            bgm = mmGetHandle(MmKind::Bgm, i);
    }
    ASSERT_NE(bgm, nullptr);
    ASSERT_TRUE(framesUntil([&] { return bgm->state == kMmPlaying; }));
    EXPECT_LT(bgm->current, 0.1f);
    ASSERT_TRUE(framesUntil([&] { return bgm->current >= 1.0f; }, 120));
    mmHandle* voice = mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 0, false, 1);
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(framesUntil([&] { return mmGetDuckLevel() <= 0.5f; }, 120));
    EXPECT_NEAR(bgm->player->volume, 0.5f, 1e-6f);
    gameStopBGM(true);
    ASSERT_TRUE(framesUntil([&] { return !bgm->inUse; }, 120));
}

TEST_F(MultimediaLoop, ThePlatformPauseHoldsTheSound)
{
    // A 2 s voice held for 2.5 s is still there afterwards.
    mmHandle* voice = mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 1, false, 1);
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(framesUntil([&] { return voice->state == kMmPlaying; }));
    platform::WindowMessage message;
    message.type = platform::WindowMessageType::KillFocus;
    platform::postWindowMessage(message);
    // Held for 2.5 s of the mix's own clock, which may lag the wall clock.
    bool keepRunning = true;
    const std::uint64_t due = platform::soundDeviceLevels().mixedFrames +
                              static_cast<std::uint64_t>(2.5 * platform::soundDeviceSampleRate());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (platform::soundDeviceLevels().mixedFrames < due) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the mix stalled";
        ASSERT_EQ(frameLoopTurn(game().framework, keepRunning), FrameTurn::Paused);
    }
    EXPECT_TRUE(voice->inUse);
    EXPECT_EQ(XactCore::instance()->GetState(voice->player), kPlayerPlaying);
    message.type = platform::WindowMessageType::Activate;
    platform::postWindowMessage(message);
    ASSERT_TRUE(framesUntil([&] { return !voice->inUse; }));
}

TEST_F(MultimediaLoop, TheGameHelpersPlayThroughTheLayer)
{
    // BGM by number starts once; a number outside 1..42 fades it out.
    ASSERT_TRUE(gamePlayBGM(5));
    ASSERT_TRUE(gamePlayBGM(5));
    std::vector<mmHandle*> used;
    for (int i = 0; i < kMmBgmHandles; ++i) {
        if (mmGetHandle(MmKind::Bgm, i)->inUse)
            used.push_back(mmGetHandle(MmKind::Bgm, i));
    }
    ASSERT_EQ(used.size(), 1u);
    mmHandle* bgm = used[0];
    ASSERT_TRUE(framesUntil([&] { return bgm->state == kMmPlaying; }));
    ASSERT_TRUE(gamePlayBGM(43));
    EXPECT_EQ(gameCurrentBGM(), 0u);
    EXPECT_EQ(bgm->state, kMmFadingOut);
    ASSERT_TRUE(framesUntil([&] { return !bgm->inUse; }, 120));

    // A use place without voices at place 58 plays from speaker list 1.
    progSetOption(0, 1);
    const std::uint8_t sharedVoice[8] = {0x11, 0x27, 0, 0, 1, 0, 0, 0}; // voice 10001, speaker 1
    ASSERT_TRUE(voiceSpeakerListLoad(sharedVoice, sizeof sharedVoice));
    ASSERT_TRUE(framesUntil([] { return mmIsVOICEPlaying(-1) == 0; }));
    voiceUsePlacePick(3, 57);
    EXPECT_EQ(mmIsVOICEPlaying(-1), 0);
    voiceUsePlacePick(3, 58);
    EXPECT_EQ(mmIsVOICEPlaying(-1), 1);
    ASSERT_TRUE(framesUntil([] { return mmIsVOICEPlaying(-1) == 0; }));
    progSetOption(0, 0);

    // The cursor sound of the menu lists and of the screens: effect 2 of
    // the effect sheet.
    const auto cursorSounds = [] {
        int count = 0;
        for (int i = 0; i < kMmEffectHandles; ++i) {
            const mmHandle* effect = mmGetHandle(MmKind::Effect, i);
            count += effect->inUse && effect->bank == 1 && effect->cue == 2 ? 1 : 0;
        }
        return count;
    };
    for (void (*play)(std::int32_t) : {uiPlaySystemSound, systemSoundPlay}) {
        ASSERT_TRUE(framesUntil([&] { return cursorSounds() == 0; }));
        play(2);
        EXPECT_EQ(cursorSounds(), 1);
    }

    // Sheet 130 has no name; unloading every sheet keeps the effect sheet.
    sndLoadCueSheet(130);
    EXPECT_FALSE(sndIsCueSheetLoaded(130));
    EXPECT_FALSE(mmIsAcbLoaded(130));
    sndUnloadAllCueSheets();
    EXPECT_TRUE(mmIsAcbLoaded(1));
}

TEST_F(MultimediaLoop, KvSoundsPlayOnTheLayersHandlesAndTheirLinksSteerThem)
{
    const KvSoundServices* sound = kvSoundServices();
    ASSERT_NE(sound, nullptr) << "start-up installs the multimedia layer";
    ASSERT_TRUE(framesUntil([] { return kvSoundLinkCount() == 0; }));
    // Two copies of effect 3 of the effect sheet, linked to one owner.
    constexpr std::intptr_t kOwner = 0x5150;
    KvSoundHandle copies[2];
    for (KvSoundHandle& copy : copies) {
        copy = sound->playSE(1, 3, 0.8f);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(kvSoundLink(kKvSoundEffect, -1, kOwner, copy), 0);
    }
    ASSERT_NE(copies[0], copies[1]);
    for (KvSoundHandle copy : copies) {
        const auto* effect = static_cast<const mmHandle*>(copy);
        EXPECT_TRUE(effect->inUse);
        EXPECT_EQ(effect->bank, 1);
        EXPECT_EQ(effect->cue, 3);
        EXPECT_TRUE(sound->isPlaying(copy));
        EXPECT_NE(sound->cueSheet(copy), 0);
    }
    // Same sheet and cue: the upkeep turns both down together, to
    // 1/2 x 1.3 of their volume, through the layer's handles.
    kvSoundUpdate();
    for (KvSoundHandle copy : copies)
        EXPECT_NEAR(mmHandleGetVolume(static_cast<const mmHandle*>(copy)), 0.8f * 0.65f, 1e-5f);
    kvSoundSetVolume(copies[0], 0.25f, false);
    EXPECT_FLOAT_EQ(mmHandleGetVolume(static_cast<const mmHandle*>(copies[0])), 0.25f);

    // Stopping the owner's effects stops the layer's handles; the next
    // upkeep drops the finished links.
    kvSoundStopOwner(kOwner, kKvSoundEffect);
    ASSERT_TRUE(framesUntil([&] { return !sound->isPlaying(copies[0]) && !sound->isPlaying(copies[1]); }));
    kvSoundUpdate();
    EXPECT_EQ(kvSoundFindLink(copies[0]), nullptr);
    EXPECT_EQ(kvSoundFindLink(copies[1]), nullptr);

    // The volumes KV data plays at are the player's.
    EXPECT_EQ(sound->effectVolume(), sndGetSeVolume());
    EXPECT_EQ(sound->voiceVolume(), sndGetVoiceVolume());
}

TEST_F(MultimediaLoop, AMoviePlaysThroughItsStates)
{
    mmHandle* movie = mmPlayMOVIE(kArchiveMovie, "/movie/OPENING.usm", -1, false);
    ASSERT_NE(movie, nullptr);
    std::vector<std::int32_t> states = {movie->state};
    int shown = 0;
    int rendered = 0;
    ASSERT_TRUE(framesUntil([&] {
        if (states.back() != movie->state)
            states.push_back(movie->state);
        std::int32_t width = 0, height = 0;
        if (mmMovieGetFrame(movie, &width, &height, nullptr, nullptr) != nullptr) {
            ++shown;
            // The texture has the movie's size; the ring rounds it up to
            // powers of two.
            EXPECT_EQ(width, 24);
            EXPECT_EQ(height, 12);
            EXPECT_EQ(lowMovieObject()->renderer().ringWidth(), 32);
            EXPECT_EQ(lowMovieObject()->renderer().ringHeight(), 16);
        }
        rendered = std::max(rendered, lowMovieObject()->renderer().framesRendered());
        return !movie->inUse;
    }));
    EXPECT_EQ(states, (std::vector<std::int32_t>{kMmOpening, kMmPlaying, kMmFadingOut, kMmStopped, kMmWaitingIdle,
                                                 kMmFadingOut}));
    // Every frame of the clip reached the ring and the texture was handed
    // out while it played (how many game frames that spans depends on how
    // busy the machine is).
    EXPECT_EQ(rendered, 10);
    EXPECT_GT(shown, 0);
}

TEST_F(MultimediaLoop, BusyHandlesRestartYieldParkAndWait)
{
    // Sixteen effects of priority 5: the same cue again restarts its handle,
    // another cue of priority 5 gets nothing, one of 6 takes the first handle.
    for (int i = 0; i < kMmEffectHandles; ++i)
        ASSERT_NE(mmPlaySEPriority(1, 1 + i, 0, 5), nullptr) << i;
    MsaPlayer* restarted = mmGetHandle(MmKind::Effect, 3)->player;
    const std::uint32_t startedBefore = restarted->startTime;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(mmPlaySEPriority(1, 4, 0, 5), nullptr);
    EXPECT_GT(restarted->startTime, startedBefore);
    EXPECT_NE(restarted->cue, nullptr);
    EXPECT_EQ(mmPlaySEPriority(1, 30, 0, 5), nullptr);
    EXPECT_EQ(mmPlaySEPriority(1, 30, 0, 6), mmGetHandle(MmKind::Effect, 0));
    ASSERT_TRUE(framesUntil([] {
        for (int i = 0; i < kMmEffectHandles; ++i) {
            if (mmGetHandle(MmKind::Effect, i)->inUse)
                return false;
        }
        return true;
    }));

    // A voice on a busy slot plays once the old one has stopped.
    mmHandle* voice = mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 2, false, 1);
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(framesUntil([&] { return voice->state == kMmPlaying; }));
    EXPECT_EQ(mmPlayVOICE(kArchiveSound, "/VOICE/010003.hca", 2, false, 1), voice);
    ASSERT_TRUE(framesUntil([&] {
        return voice->state == kMmPlaying && std::strcmp(static_cast<const char*>(voice->data), "/VOICE/010003.hca") == 0;
    }));
    mmStopVOICE(false, 2);
    ASSERT_TRUE(framesUntil([&] { return !voice->inUse; }));

    // A second movie waits while the first plays.
    mmHandle* first = mmPlayMOVIE(kArchiveMovie, "/movie/OPENING.usm", -1, false);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(framesUntil([&] { return first->state == kMmPlaying; }));
    mmHandle* second = mmPlayMOVIE(kArchiveMovie, "/movie/OPENING.usm", -1, false);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_TRUE(framesUntil([&] {
        EXPECT_TRUE(second->state == kMmOpening || !first->inUse) << "started while the first played";
        return second->state == kMmPlaying;
    }));
    EXPECT_FALSE(first->inUse);
    ASSERT_TRUE(framesUntil([&] { return !second->inUse; }));
}

} // namespace
