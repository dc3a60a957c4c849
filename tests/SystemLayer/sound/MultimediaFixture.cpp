#include "MultimediaFixture.h"

#include "PackWriter.h"
#include "Platform/SoundDevice.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/LowMovieStandIn.h"
#include "SystemLayer/sound/SoundHelpers.h"

#include <chrono>
#include <set>
#include <thread>

namespace soundtest {

const std::vector<std::uint8_t> kMemorySheet = testsupport::patternedBytes(200, 9);

namespace {

struct FileLayer {
    testsupport::TempDir dir;
    bool ready = false;

    FileLayer()
    {
        packwriter::PackWriter game(dir.path(), "GAME", packwriter::Options{});
        game.add(kSheetPath + 1, testsupport::patternedBytes(1000, 1));
        // Every cue sheet the sound helpers name, in both languages (a
        // name two sheets share is added once).
        std::set<std::string> sheets;
        for (int japanese : {1, 0}) {
            SndGameHooks hooks;
            hooks.japaneseVoices = japanese ? [] { return 1; } : [] { return 0; };
            sndSetGameHooks(&hooks);
            for (int n = 2; n <= 127; ++n) {
                std::string name = sndCueSheetName(n);
                if (sheets.insert(name).second)
                    game.add(name.substr(1), testsupport::patternedBytes(50 + sheets.size(), static_cast<std::uint32_t>(sheets.size())));
            }
        }
        sndSetGameHooks(nullptr);
        game.add(kStreamPath + 1, testsupport::patternedBytes(500, 2));
        game.add(kOtherPath + 1, testsupport::patternedBytes(300, 3));
        game.add("vorlanth/sound/vorlanth.acf", testsupport::patternedBytes(64, 4));
        packwriter::PackWriter movie(dir.path(), "MOVIE", packwriter::Options{});
        movie.add(kMoviePath + 1, testsupport::patternedBytes(2000, 5));
        ready = game.finish() && movie.finish() && GameMemory::init() == 0;
        FsoInitParams params{172, 0, 155, 0};
        ready = ready && fsoInit(&params, 0) &&
                fsoEntryArchive(kArchiveGame, (dir / "GAME.cpk").c_str(), nullptr, 0, 0) &&
                fsoEntryArchive(kArchiveMovie, (dir / "MOVIE.cpk").c_str(), nullptr, 0, 0);
    }
};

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
void testUnlock(void*) {}
void testRelease(void* texture) { delete static_cast<TestTexture*>(texture); }

void frame()
{
    mmUpdateSound(60.0f);
    mmUpdateMovies(60.0f);
    mmUpdateSystem();
    fsoPump();
}

} // namespace

void startFileLayer()
{
    static FileLayer layer;
    ASSERT_TRUE(layer.ready);
}

const std::uint8_t* textureMemory(void* texture) { return static_cast<TestTexture*>(texture)->pixels.data(); }

void MultimediaTest::SetUp()
{
    startFileLayer();
    MmTextureHooks hooks;
    hooks.create = testCreate;
    hooks.lock = testLock;
    hooks.unlock = testUnlock;
    hooks.release = testRelease;
    mmSetTextureHooks(&hooks);
}

void MultimediaTest::TearDown()
{
    mmShutdown();
    platform::soundDeviceClose();
    lowMovieStandInReset();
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
    return found == names.end() ? kXactNoCue : static_cast<std::uint16_t>(found - names.begin());
}

int MultimediaTest::handlesInUse(MmKind kind)
{
    int count = 0;
    for (int i = 0; mmGetHandle(kind, i) != nullptr; ++i)
        count += mmGetHandle(kind, i)->inUse ? 1 : 0;
    return count;
}

} // namespace soundtest
