// The multimedia layer over fixture banks and archives (dummy audio driver,
// updates at 60 frames per second): cue sheets, handle choice, fades, ducking,
// parked requests, held requests, repeats, movies and the masters.
#include <gtest/gtest.h>

#include "MultimediaFixture.h"
#include "Platform/SoundDevice.h"
#include "SystemLayer/sound/LowMovie.h"
#include "SystemLayer/sound/MoviePlayer.h"
#include "SystemLayer/sound/MsaAtomEx.h"
#include "SystemLayer/sound/SoundPause.h"

#include "SystemLayer/core/memory/GameMemory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace soundtest;

TEST_F(MultimediaTest, CueSheetsLoadThroughTheFileLayerAndEmpty)
{
    start();
    EXPECT_FALSE(mmIsAcbLoaded(256));
    EXPECT_FALSE(mmUninstACB(300));
    EXPECT_FALSE(mmInstFile(256, kArchiveGame, kSheetPath, 3));
    EXPECT_FALSE(mmInstFile(2, kArchiveGame, "/vorlanth/sound/se/missing.acb", 3));

    ASSERT_TRUE(mmInstFile(1, kArchiveGame, kSheetPath, 3));
    EXPECT_FALSE(mmIsAcbLoaded(1)); // still loading
    ASSERT_TRUE(pumpUntil([] { return mmIsAcbLoaded(1); }));
    // A sheet loaded from a file takes bank requests whatever its digest.
    EXPECT_EQ(getWorkStep(nullptr), nullptr);
    mmHandle* effect = mmPlaySE(1, 2, 1.0f);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->player->cueIndex, seIndex("CURSOR"));
    ASSERT_NE(getWorkStep(effect), nullptr);
    EXPECT_EQ(getWorkStep(effect)->base, 0);
    EXPECT_EQ(mmHandleGetCueId(effect), 2);

    // Emptying the slot releases the handles playing from it.
    EXPECT_TRUE(mmUninstACB(1));
    EXPECT_FALSE(mmIsAcbLoaded(1));
    EXPECT_FALSE(effect->inUse);
    EXPECT_EQ(mmPlaySE(1, 2, 1.0f), nullptr);

    // A load emptied while it runs is dropped, and the slot stays empty.
    ASSERT_TRUE(mmInstFile(3, kArchiveGame, kSheetPath, 3));
    EXPECT_TRUE(mmUninstACB(3));
    pumpFrames(5);
    EXPECT_FALSE(mmIsAcbLoaded(3));

    // Stand-alone streams load as they are and play nothing; other kinds
    // cannot be played.
    ASSERT_TRUE(mmInstFile(4, kArchiveGame, kStreamPath, 3));
    ASSERT_TRUE(mmInstFile(5, kArchiveGame, kOtherPath, 3));
    ASSERT_TRUE(pumpUntil([] { return mmIsAcbLoaded(4) && mmIsAcbLoaded(5); }));
    mmHandle* stream = mmPlaySE(4, 0, 1.0f);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->player->cue, nullptr);
    update(1);
    EXPECT_FALSE(stream->inUse);
    EXPECT_EQ(mmPlaySE(5, 0, 1.0f), nullptr);
}

TEST(Multimedia, FileKindsComeFromTheExtension)
{
    struct Case {
        const char* path;
        std::int32_t kind;
    };
    const Case cases[] = {
        {"/a/SE.acb", kMmFileAcb}, {"x.AwB", kMmFileAwb},   {"b.adx", kMmFileAdx},
        {"c.hca", kMmFileHca},     {"MUSICmx.Hca", kMmFileHcaMx}, {"m.usm", kMmFileUsm},
        {"noextension", kMmFileOther}, {"a.txt", kMmFileOther},
        {"a.0123456789012345678901234567890", kMmFileOther}, // 32 characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(mmFileKind(c.path), c.kind) << c.path;
}

TEST_F(MultimediaTest, BusyEffectHandlesRestartTheSameCueOrYieldToAHigherPriority)
{
    start(true, 2.0);
    // Sixteen effects of priority 5, each its own cue.
    for (int i = 0; i < kMmEffectHandles; ++i)
        ASSERT_NE(mmPlaySEPriority(1, 1 + i, 0, 5), nullptr) << i;
    update(3);
    // The same cue again: the handle playing it restarts, no handle is given.
    // A restart is known by its start time, not by the cue's address: the
    // new cue may take the memory of the one it replaces.
    MsaPlayer* player = mmGetHandle(MmKind::Effect, 3)->player;
    const std::uint32_t startedBefore = player->startTime;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(mmPlaySEPriority(1, 4, 0, 5), nullptr);
    EXPECT_GT(player->startTime, startedBefore);
    EXPECT_NE(player->cue, nullptr);
    // Another cue: priority 5 gets nothing, 6 takes the first handle of 5.
    EXPECT_EQ(mmPlaySEPriority(1, 30, 0, 5), nullptr);
    mmHandle* taken = mmPlaySEPriority(1, 30, 0, 6);
    EXPECT_EQ(taken, mmGetHandle(MmKind::Effect, 0));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->cue, 30);
    EXPECT_EQ(taken->priority, 6);
    // A system effect restarts the same cue first, even with a handle free.
    mmStopSE(true);
    update(2);
    mmHandle* first = mmPlaySE(1, 7, 1.0f);
    ASSERT_NE(first, nullptr);
    update(3);
    const std::uint32_t playingSince = first->player->startTime;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    mmPlaySystemSE(1, 7);
    EXPECT_EQ(handlesInUse(MmKind::Effect), 1);
    EXPECT_GT(first->player->startTime, playingSince);
    EXPECT_NE(first->player->cue, nullptr);
}

TEST_F(MultimediaTest, ANewBgmFadesInOverFortyEightFramesAndTheOldOneOut)
{
    start();
    mmHandle* first = mmPlayBGM(kArchiveSound, "/BGM/MD01.hca", false, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->player->volume, 0.0f); // prepared silent and paused
    EXPECT_TRUE(first->player->paused);
    ASSERT_TRUE(updateUntil([&] { return first->state == kMmPlaying; }));
    EXPECT_FALSE(first->player->paused);
    EXPECT_FLOAT_EQ(first->current, 0.0f);
    int frames = 0;
    while (first->current < 1.0f && frames < 100) {
        update(1);
        ++frames;
    }
    EXPECT_EQ(frames, 48);
    EXPECT_EQ(mmIsBGMPlaying(), 1);

    mmHandle* second = mmPlayBGM(kArchiveSound, "/BGM/MD02.hca", false, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_TRUE(updateUntil([&] { return second->state == kMmPlaying; }));
    EXPECT_EQ(first->state, kMmFadingOut);
    EXPECT_EQ(mmIsBGMPlaying(), 1); // the one fading out no longer counts
    update(24);
    EXPECT_NEAR(first->current, 0.5f, 0.03f);
    EXPECT_NEAR(second->current, 0.5f, 0.03f);
    ASSERT_TRUE(updateUntil([&] { return !first->inUse; }));
    EXPECT_FLOAT_EQ(second->current, 1.0f);
    // Played through the helpers' path the cue is the file's base name.
    EXPECT_EQ(second->player->cueIndex, setIndex(0, "MD02"));
}

TEST_F(MultimediaTest, BusyBgmHandlesParkTheRequestUntilTheirPlayerStops)
{
    start();
    std::vector<mmHandle*> handles;
    for (int i = 1; i <= kMmBgmHandles; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "/BGM/MD%02d.hca", i);
        handles.push_back(mmPlayBGM(kArchiveSound, path, false, 1));
        ASSERT_NE(handles.back(), nullptr);
        ASSERT_TRUE(updateUntil([&] { return handles.back()->state == kMmPlaying; }));
    }
    // Every handle holds data; the first fading one takes the request.
    mmHandle* parked = mmPlayBGM(kArchiveSound, "/BGM/MD09.hca", false, 1);
    EXPECT_EQ(parked, handles[0]);
    EXPECT_TRUE(parked->parked.valid);
    ASSERT_TRUE(updateUntil([&] { return parked->inUse && parked->data != nullptr &&
                                          std::strcmp(static_cast<const char*>(parked->data), "/BGM/MD09.hca") == 0; }));
    EXPECT_FALSE(parked->parked.valid);
}

TEST_F(MultimediaTest, VoicesDuckTheBgmAndMainVoicesHalveTheOthers)
{
    start();
    mmHandle* bgm = mmPlayBGM(kArchiveSound, "/BGM/MD01.hca", false, 1);
    ASSERT_TRUE(updateUntil([&] { return bgm->state == kMmPlaying; }));
    update(60);
    EXPECT_FLOAT_EQ(mmGetDuckLevel(), 1.0f);
    EXPECT_FLOAT_EQ(bgm->player->volume, 1.0f);

    mmHandle* main = mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 0, true, 1);
    mmHandle* other = mmPlayVOICE(kArchiveSound, "/VOICE/010002.hca", 1, false, 1);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(updateUntil([&] { return main->state == kMmPlaying && other->state == kMmPlaying; }));
    // Down to 0.5 within 0.8 s (48 frames at 60 per second).
    update(48);
    EXPECT_FLOAT_EQ(mmGetDuckLevel(), 0.5f);
    EXPECT_FLOAT_EQ(bgm->player->volume, 0.5f);
    EXPECT_FLOAT_EQ(main->player->volume, 1.0f);
    EXPECT_FLOAT_EQ(other->player->volume, 0.5f);

    // Back up at 1 / (2.5 s) a second: from 0.5 in 75 frames.
    mmStopAllVOICE(true);
    ASSERT_TRUE(updateUntil([&] { return !main->inUse && !other->inUse; }));
    int frames = 0;
    while (mmGetDuckLevel() < 1.0f && frames < 400) {
        update(1);
        ++frames;
    }
    EXPECT_EQ(frames, 75);
}

TEST_F(MultimediaTest, AVoiceOnABusySlotPlaysOnceTheOldOneHasStopped)
{
    start();
    mmHandle* first = mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 2, false, 1);
    ASSERT_TRUE(updateUntil([&] { return first->state == kMmPlaying; }));
    mmHandle* again = mmPlayVOICE(kArchiveSound, "/VOICE/010003.hca", 2, true, 1);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(first->parked.valid);
    ASSERT_TRUE(updateUntil([&] {
        return first->inUse && std::strcmp(static_cast<const char*>(first->data), "/VOICE/010003.hca") == 0;
    }));
    EXPECT_TRUE(first->mainVoice);
    EXPECT_EQ(mmIsVOICEPlaying(2), 1);
    EXPECT_EQ(mmIsVOICEPlaying(-1), 1);
    EXPECT_EQ(mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 6, false, 1), nullptr);
}

TEST_F(MultimediaTest, HeldRequestsWaitForTheirStart)
{
    start();
    mmHandle* held = mmPlayVOICEPathFlagged(kArchiveSound, "/VOICE/010001.hca", 0.7f, -1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->state, kMmHeld);
    EXPECT_TRUE(held->system);
    EXPECT_EQ(mmHandleIsReady(nullptr), -1);
    ASSERT_TRUE(updateUntil([&] { return mmHandleIsReady(held) == 1; }));
    update(10);
    EXPECT_EQ(held->state, kMmHeld);
    EXPECT_TRUE(held->player->paused);
    EXPECT_EQ(mmHandleStart(held, false), 0);
    EXPECT_EQ(held->state, kMmStarted);
    EXPECT_FALSE(held->system);
    update(1);
    EXPECT_EQ(held->state, kMmPlaying);
    EXPECT_FALSE(held->player->paused);
    EXPECT_FLOAT_EQ(held->player->volume, 0.7f);
    EXPECT_EQ(mmHandleIsReady(held), -1);
    EXPECT_EQ(mmHandleStart(nullptr, false), -1);
}

TEST_F(MultimediaTest, EffectsRepeatPerTheirCount)
{
    start(true, 0.1);
    mmHandle* twice = mmPlaySEPriority(1, 1, 2, 0);
    ASSERT_NE(twice, nullptr);
    // Each play is known by its start time (a new cue may reuse the memory
    // of the one before it).
    int plays = 1;
    std::uint32_t started = twice->player->startTime;
    ASSERT_TRUE(updateUntil(
        [&] {
            if (!twice->inUse)
                return true;
            if (twice->player->startTime != started) {
                ++plays;
                started = twice->player->startTime;
            }
            return false;
        }));
    EXPECT_EQ(plays, 3); // once and two repeats

    mmHandle* forever = mmPlaySEPriority(1, 2, -1, 0);
    ASSERT_NE(forever, nullptr);
    updateFor(0.6);
    EXPECT_TRUE(forever->inUse);
    mmStopSECue(1, 2);
    ASSERT_TRUE(updateUntil([&] { return !forever->inUse; }));
}

TEST_F(MultimediaTest, StopsQueriesAndVolumes)
{
    start(true, 2.0);
    EXPECT_EQ(mmHandleGetVolume(nullptr), 0.0f);
    EXPECT_EQ(mmHandleSetVolume(nullptr, 1.0f, false), -1);
    mmHandle* effect = mmPlaySE(1, 1, 0.25f);
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(mmHandleGetVolume(effect), 0.25f);
    EXPECT_EQ(mmHandleSetVolume(effect, 0.75f, true), 1);
    EXPECT_FLOAT_EQ(mmHandleGetVolume(effect), 0.25f);
    ASSERT_TRUE(updateUntil([&] { return effect->state == kMmPlaying; }));
    EXPECT_TRUE(mmHandleIsPlaying(effect));
    update(30);
    EXPECT_FLOAT_EQ(mmHandleGetVolume(effect), 0.75f);
    mmStopSECue(1, 3); // another cue: nothing
    update(2);
    EXPECT_TRUE(effect->inUse);
    mmStopSECue(-1, 0); // bank below 0: every non-system effect
    ASSERT_TRUE(updateUntil([&] { return !effect->inUse; }));
    EXPECT_FLOAT_EQ(mmHandleGetVolume(effect), 2.0f);

    // A BGM stop with fade fades it out; a jingle is spared. (A BGM starting
    // fades out every other handle, jingles too: the jingle comes second.)
    mmHandle* bgm = mmPlayBGM(kArchiveSound, "/BGM/MD01.hca", false, 1);
    ASSERT_TRUE(updateUntil([&] { return bgm->state == kMmPlaying; }));
    mmHandle* jingle = mmPlayBGM(kArchiveSound, "/JINGLE/0001.hca", true, 1);
    ASSERT_TRUE(updateUntil([&] { return jingle->state == kMmPlaying; }));
    mmStopBGM(true, false);
    EXPECT_EQ(bgm->state, kMmFadingOut);
    EXPECT_EQ(jingle->state, kMmPlaying);
    EXPECT_EQ(mmIsBGMPlaying(), 0);

    // Masters clamp; the BGM master scales its handles.
    mmSetBGMMasterVolume(1.5f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Bgm), 1.0f);
    mmSetBGMMasterVolume(-1.0f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Bgm), 0.0f);
    mmSetBGMMasterVolume(0.5f);
    mmHandleSetVolume(jingle, 1.0f, false);
    update(1);
    EXPECT_FLOAT_EQ(jingle->player->volume, 0.5f);
    mmSetVOICEMasterVolume(2.0f);
    mmSetSEMasterVolume(0.3f);
    mmSetMOVIEMasterVolume(0.4f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Voice), 1.0f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Effect), 0.3f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Movie), 0.4f);
}

TEST_F(MultimediaTest, InMemoryCueSheetsPlayTheirCuesByName)
{
    start();
    xactwriter::HashFiles files =
        xactwriter::writeHashFiles({{xactwriter::md5Digest(kMemorySheet), 0}}, {"CANCEL", "CURSOR"});
    MD_msaAtomEx_SetHashTables(files.index.data(), files.index.size(), files.list.data(), files.list.size(),
                               files.names.data(), files.names.size());
    MmMemoryAcb record;
    EXPECT_FALSE(mmCreateMemoryACB(nullptr, kMemorySheet.data(), kMemorySheet.size()));
    ASSERT_TRUE(mmCreateMemoryACB(&record, kMemorySheet.data(), kMemorySheet.size()));
    EXPECT_EQ(record.loaded, 1);
    mmHandle* effect = mmPlaySEMemory(&record, 1, 0, 0);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->player->cueIndex, seIndex("CURSOR"));
    mmReleaseMemoryACB(&record);
    EXPECT_EQ(record.data, nullptr);
    EXPECT_FALSE(effect->inUse);
    EXPECT_EQ(mmPlaySEMemory(&record, 1, 0, 0), nullptr);
}

// ---- movies ------------------------------------------------------------------------------

// The pictures of the fixture clip (5, one each 1/15 s) that its decoder has
// had its game frame to present by the movie clock's time: each one game
// frame after its own time, the first together with the second (the decoder
// gives a picture out once it has the next packet).
int picturesDue(double clockSeconds)
{
    const int after = static_cast<int>(std::floor((clockSeconds - 1.0 / 60.0 - 0.001) * 15.0));
    return after < 1 ? 0 : std::min(after + 1, 5);
}

TEST_F(MultimediaTest, AMoviePlaysToItsEndWithItsFramesInTheTexture)
{
    start();
    EXPECT_EQ(mmPlayMOVIE(kArchiveMovie, "/missing.usm", -1, false), nullptr);
    mmHandle* movie = mmPlayMOVIE(kArchiveMovie, kMoviePath, -1, false);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->state, kMmOpening);
    std::vector<std::int32_t> states = {movie->state};
    int framesSeen = 0;
    ASSERT_TRUE(updateUntil([&] {
        // The clock moves with the test's frames, the decoder on its own
        // thread: one that a loaded machine holds back falls behind the
        // clock and then presents its late pictures back to back, each
        // replacing the last in the ring before a frame copies it. The next
        // frame waits until the pictures due so far are in the ring.
        EXPECT_TRUE(testsupport::waitFor([&] {
            return !movie->inUse || movie->state != kMmPlaying ||
                   lowMovieObject()->renderer().framesRendered() >= picturesDue(lowMovieObject()->clockSeconds());
        }, 10.0)) << "the decoder fell behind the clock";
        if (states.back() != movie->state)
            states.push_back(movie->state);
        std::int32_t width = 0;
        std::int32_t height = 0;
        if (void* texture = mmMovieGetFrame(movie, &width, &height, nullptr, nullptr)) {
            EXPECT_EQ(width, 16);
            EXPECT_EQ(height, 16);
            // The frame's R, G, B, A pixel stands as B, G, R, A in the pool
            // texture (the clip is coded lossily: near its colour). Before
            // the first picture the ring's empty frame may show.
            const std::uint8_t* pixel = textureMemory(texture) + (2 * 16 + 5) * 4;
            if (pixel[3] == 0) {
                EXPECT_EQ(framesSeen, 0) << "only before the first picture";
                EXPECT_EQ(pixel[0] | pixel[1] | pixel[2], 0);
                return !movie->inUse;
            }
            EXPECT_NEAR(pixel[0], kMovieColour[2], 8);
            EXPECT_NEAR(pixel[1], kMovieColour[1], 8);
            EXPECT_NEAR(pixel[2], kMovieColour[0], 8);
            EXPECT_EQ(pixel[3], 0xFF);
            ++framesSeen;
        }
        return !movie->inUse;
    }));
    // Opening, playing, ended (2 with volume 0), stopped, waiting, released (2).
    EXPECT_EQ(states, (std::vector<std::int32_t>{kMmOpening, kMmPlaying, kMmFadingOut, kMmStopped, kMmWaitingIdle,
                                                 kMmFadingOut}));
    // Every picture of the clip was copied (and the empty first frame may
    // have been), each shown for a few game frames.
    EXPECT_GE(textureCopies(), 4);
    EXPECT_LE(textureCopies(), 6);
    EXPECT_GT(framesSeen, 5);
}

TEST_F(MultimediaTest, ASecondMovieWaitsUntilTheFirstEnds)
{
    start();
    mmHandle* first = mmPlayMOVIE(kArchiveMovie, kMoviePath, -1, false);
    ASSERT_NE(first, nullptr);
    update(4);
    ASSERT_EQ(first->state, kMmPlaying);
    mmHandle* second = mmPlayMOVIE(kArchiveMovie, kMoviePath, -1, false);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    update(4);
    EXPECT_EQ(second->state, kMmOpening);
    EXPECT_EQ(mmIsMOVIEPlaying(-1), 1);
    ASSERT_TRUE(updateUntil([&] { return second->state == kMmPlaying; }));
    EXPECT_FALSE(first->inUse);
    // Volume: current x the movie master, in hundredths of a decibel.
    mmSetMOVIEMasterVolume(0.5f);
    update(1);
    EXPECT_EQ(lowMovieObject()->volume(), -602);
    mmSetMOVIEMasterVolume(1.0f);
    update(1);
    EXPECT_EQ(lowMovieObject()->volume(), 0);
    mmStopMOVIE(true, -1);
    EXPECT_EQ(second->state, kMmFadingOut);
    EXPECT_EQ(mmMovieGetFrame(second, nullptr, nullptr, nullptr, nullptr), nullptr);
    ASSERT_TRUE(updateUntil([&] { return !second->inUse; }));
}

TEST_F(MultimediaTest, TheHandlesPauseAndThePlatformsEachHoldTheMovie)
{
    start();
    mmHandle* movie = mmPlayMOVIE(kArchiveMovie, kMoviePath, -1, false);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(updateUntil([&] { return movie->state == kMmPlaying; }));
    DShow* player = lowMovieObject();
    mmHandleSetPause(movie, true);
    sysPauseMovies(1);
    EXPECT_TRUE(player->held());
    const double heldAt = player->clockSeconds();
    update(30);
    EXPECT_EQ(player->clockSeconds(), heldAt);
    EXPECT_EQ(movie->state, kMmPlaying);
    mmHandleSetPause(movie, false);
    EXPECT_TRUE(player->held()) << "the platform still holds it";
    sysPauseMovies(0);
    EXPECT_FALSE(player->held());
    update(3);
    EXPECT_GT(player->clockSeconds(), heldAt);
    ASSERT_TRUE(updateUntil([&] { return !movie->inUse; }));
}

TEST_F(MultimediaTest, AMovieThatDoesNotPlayEndsAtOnce)
{
    start();
    mmHandle* movie = mmPlayMOVIE(kArchiveMovie, kBrokenMoviePath, 0, true);
    ASSERT_NE(movie, nullptr);
    update(5);
    EXPECT_FALSE(movie->inUse);
    EXPECT_EQ(mmIsMOVIEPlaying(0), 0);
    // A stop asked before the movie has started waits for its header.
    movie = mmPlayMOVIE(kArchiveMovie, kMoviePath, 1, false);
    mmStopMOVIE(false, 1);
    EXPECT_TRUE(movie->stopRequested);
    ASSERT_TRUE(updateUntil([&] { return !movie->inUse; }));
}

} // namespace

// ---- what reaches the speakers (disk audio driver, real time) ------------------------------

namespace {

// Peak of each 20 ms window.
std::vector<float> envelope(const std::vector<float>& samples)
{
    const std::size_t window = kMixRate / 50;
    std::vector<float> peaks;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        float peak = 0.0f;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        peaks.push_back(peak);
    }
    return peaks;
}

// Holds the mix at the device's gate from before the device opens, and lets
// the recording driver mix as fast as the gate allows instead of in real time:
// the mix then runs exactly as far as paced() lets it, however busy the
// machine is.
struct GatedMix {
    GatedMix()
    {
        platform::soundDeviceCloseMixGate();
        ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~GatedMix()
    {
        platform::soundDeviceOpenMixGate();
        ::unsetenv("SDL_DISKAUDIODELAY");
    }
};

// Frames at 60 per second for the given time, in lockstep with the gated mix:
// after each update the mix is let through one frame's worth. Before that the
// cue engine's own thread gets a moment to apply the new volumes.
void paced(double seconds)
{
    const double rate = platform::soundDeviceSampleRate();
    const std::uint64_t start = platform::soundDeviceLevels().mixedFrames;
    std::uint64_t allowed = 0;
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int frame = 0; frame < frames; ++frame) {
        mmUpdateSound(60.0f);
        mmUpdateSystem();
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        const auto due = static_cast<std::uint64_t>((frame + 1) * rate / 60.0);
        platform::soundDeviceAllowMix(due - allowed);
        allowed = due;
        // A pass mixes a whole quantum, so the mix stops short of the frame
        // by less than one pass; what is left goes through with the next.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const platform::SoundLevels levels = platform::soundDeviceLevels();
            const std::uint64_t quantum = levels.passes != 0 ? levels.mixedFrames / levels.passes : 1;
            if (levels.mixedFrames + quantum > start + due || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

} // namespace

TEST_F(MultimediaTest, RecordedBgmFadesInOverTheFadeTimeAndDucksToHalfUnderAVoice)
{
    MixRecording recording;
    GatedMix gate;
    writeBanks(folder_, {"BGM"}, true);
    writeBanks(folder_, {"VOICE"}, false, true, 0.25, 2.0);
    MmAllocatorPair heaps = {&GameMemory::interfaceHeap(), &GameMemory::resourceHeap()};
    ASSERT_TRUE(mmInit(&heaps));
    mmHandle* bgm = mmPlayBGM(kArchiveSound, "/BGM/MD01.hca", false, 1);
    ASSERT_NE(bgm, nullptr);
    paced(1.2);
    ASSERT_FLOAT_EQ(bgm->current, 1.0f);
    ASSERT_NE(mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 0, false, 1), nullptr);
    paced(1.2);
    EXPECT_FLOAT_EQ(mmGetDuckLevel(), 0.5f);
    mmStopBGM(false, false);
    paced(0.1);

    std::vector<float> peaks = envelope(recording.left());
    auto first = std::find_if(peaks.begin(), peaks.end(), [](float p) { return p > 0.005f; });
    ASSERT_NE(first, peaks.end());
    const std::size_t start = static_cast<std::size_t>(first - peaks.begin());
    const float full = 0.5f; // the tone's peak at volume 1
    auto crossing = [&](float level) {
        for (std::size_t i = start; i < peaks.size(); ++i) {
            if (peaks[i] >= level)
                return static_cast<double>(i - start) * 0.02;
        }
        return 1e9;
    };
    // The amplitude follows the volume linearly: 10% to 90% in 80% of 0.8 s.
    EXPECT_NEAR(crossing(0.9f * full) - crossing(0.1f * full), 0.64, 0.1);
    // Ducked: half the full amplitude once the voice has played 0.6 s (the
    // duck takes 0.4 s from 1 to 0.5).
    const std::size_t ducked = start + static_cast<std::size_t>((1.2 + 0.6) / 0.02);
    ASSERT_LT(ducked + 5, peaks.size());
    for (std::size_t i = ducked; i < ducked + 5; ++i)
        EXPECT_NEAR(peaks[i], 0.5f * full, 0.03f) << i;
    // And full before the voice.
    EXPECT_NEAR(peaks[start + static_cast<std::size_t>(1.0 / 0.02)], full, 0.03f);
}
