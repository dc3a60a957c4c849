/*
 * Runs the sound and movie layer for tests on archives packed on the spot, with textures in plain
 * memory and game frames stepped by hand. The archives are made once per process and shared, while
 * SetUp() and TearDown() put the hooks and the layer's state in place and clear them around each
 * test. start() writes the banks and opens the layer. After that update(), updateUntil() and
 * updateFor() run whole frames, whereas pumpUntil() and pumpFrames() move only the file requests.
 * The movie clock is shared too and runs on from test to test.
 */
#include "MultimediaFixture.h"

#include "PackWriter.h"
#include "Platform/SoundDevice.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/LowMovie.h"
#include "SystemLayer/sound/MoviePlayer.h"
#include "support/MovieFixtures.h"
#include "SystemLayer/sound/SoundHelpers.h"

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace soundtest {

const std::vector<std::uint8_t> kMemorySheet = testsupport::patternedBytes(200, 9);

namespace {

// The constructor does all the work and leaves the outcome in ready, since it cannot return one.
// The folder lives as long as the object, because the archives in it stay open to the file layer.
struct FileLayer {
    testsupport::TempDir dir;
    bool ready = false;

    FileLayer()
    {
        packwriter::PackWriter game(dir.path(), "GAME", packwriter::Options{});
        // The + 1 skips the first character of the path, which names inside the pack do not carry;
        // name.substr(1) below does the same.
        game.add(kSheetPath + 1, testsupport::patternedBytes(1000, 1));
        // Every cue sheet the sound helpers name, in both languages (a
        // name two sheets share is added once).
        std::set<std::string> sheets;
        // The sheet names depend on the voice language the hook reports, so the numbers are walked
        // once for each answer.
        for (int japanese : {1, 0}) {
            SndGameHooks hooks;
            hooks.japaneseVoices = japanese ? [] { return 1; } : [] { return 0; };
            sndSetGameHooks(&hooks);
            for (int n = 2; n <= 127; ++n) {
                std::string name = sndCueSheetName(n);
                // The insertion has already raised the count, so the first sheet gets 51 bytes
                // with seed 1 and the second 52 with seed 2: no two are alike.
                if (sheets.insert(name).second)
                    game.add(name.substr(1), testsupport::patternedBytes(50 + sheets.size(), static_cast<std::uint32_t>(sheets.size())));
            }
        }
        // Cleared so that the language of the last pass does not carry over into the tests.
        sndSetGameHooks(nullptr);
        game.add(kStreamPath + 1, testsupport::patternedBytes(500, 2));
        game.add(kOtherPath + 1, testsupport::patternedBytes(300, 3));
        game.add("vorlanth/sound/vorlanth.acf", testsupport::patternedBytes(64, 4));
        packwriter::PackWriter movie(dir.path(), "MOVIE", packwriter::Options{});
        movie.add(kMoviePath + 1, movieClip());
        movie.add(kBrokenMoviePath + 1, testsupport::patternedBytes(2000, 5));
        movie.add(kRedBlueMoviePath + 1, testsupport::movieClipBytes(testsupport::redBlueClip(64, 32)));
        ready = game.finish() && movie.finish() && GameMemory::init() == 0;
        FsoInitParams params{172, 0, 155, 0};
        // Each step runs only if the ones before it succeeded, so no archive is entered into a
        // file layer that did not start.
        ready = ready && fsoInit(&params, 0) &&
                fsoEntryArchive(kArchiveGame, (dir / "GAME.cpk").c_str(), nullptr, 0, 0) &&
                fsoEntryArchive(kArchiveMovie, (dir / "MOVIE.cpk").c_str(), nullptr, 0, 0);
    }
};

// A size of zero or less gives null, as a failed creation would. Otherwise the texture starts
// zeroed and lives until testRelease() deletes it.
void* testCreate(const char*, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* texture = new TestTexture;
    texture->width = width;
    texture->height = height;
    texture->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return texture;
}
std::uint8_t* testLock(void* texture) { return static_cast<TestTexture*>(texture)->pixels.data(); }
std::atomic<int> g_copies{0};
// An unlock marks the end of one write to a texture, which is what textureCopies() reports.
void testUnlock(void*) { ++g_copies; }

// The movies' clock moves a game frame (1/60 s) with every test frame.
std::atomic<std::uint64_t> g_movieClock{0};
void testRelease(void* texture) { delete static_cast<TestTexture*>(texture); }

void frame()
{
    // In microseconds, and moved first so that the movie update below already sees the new time.
    g_movieClock += 16667;
    mmUpdateSound(60.0f);
    mmUpdateMovies(60.0f);
    mmUpdateSystem();
    fsoPump();
}

} // namespace

void startFileLayer()
{
    // Built by the first call only; later calls just check the stored result, so one failed build
    // fails every test that needs it.
    static FileLayer layer;
    ASSERT_TRUE(layer.ready);
}

const std::uint8_t* textureMemory(void* texture) { return static_cast<TestTexture*>(texture)->pixels.data(); }
int textureCopies() { return g_copies; }

const std::vector<std::uint8_t>& movieClip()
{
    static const std::vector<std::uint8_t> clip = [] {
        platform::MovieClipPlan plan;
        plan.width = 16;
        plan.height = 16;
        plan.frames = 5;
        plan.audio = platform::MovieClipAudioCodec::None;
        // All frames are the same opaque colour, so a test can check the pixels without knowing
        // which frame is showing.
        plan.paint = [](int, std::uint8_t* rgba) {
            for (int i = 0; i < 16 * 16; ++i) {
                rgba[4 * i] = kMovieColour[0];
                rgba[4 * i + 1] = kMovieColour[1];
                rgba[4 * i + 2] = kMovieColour[2];
                rgba[4 * i + 3] = 255;
            }
        };
        return testsupport::movieClipBytes(plan);
    }();
    return clip;
}

void MultimediaTest::SetUp()
{
    startFileLayer();
    MmTextureHooks hooks;
    hooks.create = testCreate;
    hooks.lock = testLock;
    hooks.unlock = testUnlock;
    hooks.release = testRelease;
    mmSetTextureHooks(&hooks);
    g_copies = 0;
    // Movie time moves only with frame(), so playback does not depend on how fast the test machine
    // runs.
    lowMovieObject()->setClockSource([] { return g_movieClock.load(); });
}

void MultimediaTest::TearDown()
{
    // The layer is shut down first, while the texture hooks it may still need are in place.
    mmShutdown();
    platform::soundDeviceClose();
    lowMovieReset();
    mmSetTextureHooks(nullptr);
    sndSetGameHooks(nullptr);
    sndResetState();
}

void MultimediaTest::start(bool sheet, double toneSeconds)
{
    writeBanks(folder_, {}, false, true, toneSeconds, toneSeconds);
    MmAllocatorPair heaps = {&GameMemory::interfaceHeap(), &GameMemory::resourceHeap()};
    ASSERT_TRUE(mmInit(&heaps));
    EXPECT_FALSE(mmInit(&heaps)) << "it runs already";
    if (sheet) {
        // The request only queues the load; the file layer has to be pumped until the sheet has
        // arrived.
        ASSERT_TRUE(mmInstFile(1, kArchiveGame, kSheetPath, 3));
        ASSERT_TRUE(pumpUntil([] { return mmIsAcbLoaded(1); }));
    }
    frame();
}

void MultimediaTest::update(int frames)
{
    for (int i = 0; i < frames; ++i)
        frame();
}

bool MultimediaTest::updateUntil(const std::function<bool()>& condition, double seconds)
{
    return testsupport::waitFor(
        [&] {
            // The frame comes before the condition, so at least one always runs. A pass moves the
            // movie clock by 16.667 ms but sleeps only 5, so movies can run ahead of real time.
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return condition();
        },
        seconds);
}

void MultimediaTest::updateFor(double seconds)
{
    ASSERT_TRUE(waitForMix(seconds, frame));
}

bool MultimediaTest::pumpUntil(const std::function<bool()>& condition)
{
    return testsupport::waitFor([&] {
        fsoPump();
        return condition();
    });
}

void MultimediaTest::pumpFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        fsoPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::uint16_t MultimediaTest::setIndex(int slot, const std::string& name)
{
    std::vector<std::string> names = xactwriter::bankSetCueNames(slot);
    auto found = std::find(names.begin(), names.end(), name);
    // A missing name gives kXactNoCue, the value a player without a cue holds.
    return found == names.end() ? kXactNoCue : static_cast<std::uint16_t>(found - names.begin());
}

int MultimediaTest::handlesInUse(MmKind kind)
{
    int count = 0;
    // The first null handle marks the end of the pool, so its size need not be known here.
    for (int i = 0; mmGetHandle(kind, i) != nullptr; ++i)
        count += mmGetHandle(kind, i)->inUse ? 1 : 0;
    return count;
}

} // namespace soundtest
