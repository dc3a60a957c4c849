#include "SystemLayer/core/ZrFs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SystemLayer/core/PackArchive.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

std::int32_t statusOf(ZrFsLoader* loader)
{
    std::int32_t status = -1;
    ZrFsLoader_QueryStatus(loader, &status);
    return status;
}

// A binder with the archive "<folder>/<base>.cpk" bound.
ZrFsBinder* bind(const std::filesystem::path& folder, const std::string& base)
{
    ZrFsBinder* binder = nullptr;
    EXPECT_EQ(ZrFsBinder_Create(&binder), 0);
    std::uint32_t bindId = 0;
    EXPECT_EQ(ZrFsBinder_BindCpk(binder, nullptr, (folder / (base + ".cpk")).string().c_str(), nullptr, 1, &bindId), 0);
    return binder;
}

// How often the process's thread of that name has gone to sleep and been
// woken again (its voluntary context switches); -1 when there is no such
// thread.
long threadWakeups(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        if (!std::getline(comm, taskName) || taskName != name)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}

} // namespace

TEST(ZrFsPath, TranslatesTheMountPrefixes)
{
    struct Case {
        std::string path;
        bool ok;
        std::string expected;
    };
    const Case cases[] = {
        {"app0:/data/GAME.cpk", true, "data/GAME.cpk"},
        {"addcont0:extra/a.cpk", true, "DLC/extra/a.cpk"},
        {"savedata0:SaveData_0001.sav", true, "SaveData_0001.sav"},
        {"data/plain.bin", true, "data/plain.bin"},
        {"D:/x", false, ""},
        {"data/a:b", false, ""},
        {"app0:/" + std::string(260, 'a'), false, ""},
        {"app0:/\x95\x5C.bin", true, "\x95\x5C.bin"},
    };
    for (const Case& c : cases) {
        char out8[kZrFsTranslatedPathSize] = {};
        char16_t out16[kZrFsTranslatedPathSize] = {};
        EXPECT_EQ(ZrFs_TranslatePath(c.path.c_str(), out8, out16), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(std::string(out8), c.expected) << c.path;
        }
    }
    char out8[kZrFsTranslatedPathSize];
    char16_t out16[kZrFsTranslatedPathSize];
    ASSERT_TRUE(ZrFs_TranslatePath("app0:/\x95\x5C/\x83\x5C.bin", out8, out16));
    EXPECT_EQ(std::u16string(out16), u"表/ソ.bin");

    // Without the 8-bit output it only tells whether a prefix is there.
    EXPECT_TRUE(ZrFs_TranslatePath("app0:/a", nullptr, nullptr));
    EXPECT_TRUE(ZrFs_TranslatePath("savedata0:a", nullptr, nullptr));
    EXPECT_FALSE(ZrFs_TranslatePath("data/a", nullptr, nullptr));
    EXPECT_FALSE(ZrFs_TranslatePath("D:/x", nullptr, nullptr));
}

TEST(ZrFsPath, ExistenceOnDisk)
{
    TempDir dir;
    writeFile(dir / "here.bin", std::string("x"));
    EXPECT_TRUE(fsoLmIsExistPath((dir / "here.bin").string().c_str()));
    EXPECT_FALSE(fsoLmIsExistPath((dir / "gone.bin").string().c_str()));
    EXPECT_FALSE(fsoLmIsExistPath(dir.path().string().c_str())); // a folder is not a file
}

TEST(ZrFsBinder, BindsByTheIndexFileName)
{
    TempDir dir;
    writeArchive(dir.path(), "GAME", {{"a.txt", {'a', 'b', 'c'}}});
    struct Case {
        std::string path;
        int result;
        std::int32_t status;
    };
    const std::string base = (dir / "GAME").string();
    const Case cases[] = {
        {base + ".cpk", 0, kZrFsBinderStatusBound},
        {base + ".CPK", 0, kZrFsBinderStatusBound},
        {base + ".dat", -1, 0},
        {base + ".cpk.bak", -1, 0},
        {"C:" + base + ".cpk", -1, 0},
        // The index does not load: the bind reports the error instead of a
        // bound archive in which no file is ever found.
        {(dir / "NONE").string() + ".cpk", 0, kZrFsBinderStatusError},
    };
    for (const Case& c : cases) {
        ZrFsBinder* binder = nullptr;
        ASSERT_EQ(ZrFsBinder_Create(&binder), 0);
        std::uint32_t bindId = 99;
        EXPECT_EQ(ZrFsBinder_BindCpk(binder, nullptr, c.path.c_str(), nullptr, 1, &bindId), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_EQ(bindId, static_cast<std::uint32_t>(binder->id));
            std::int32_t status = 0;
            EXPECT_EQ(ZrFsBinder_QueryStatus(bindId, &status), 0);
            EXPECT_EQ(status, c.status) << c.path;
        } else {
            EXPECT_EQ(bindId, 0u);
        }
        if (c.status == kZrFsBinderStatusBound) {
            EXPECT_EQ(std::string(binder->basePath), base);
            ZrFsFileInfo info;
            std::int32_t found = 0;
            EXPECT_EQ(ZrFsBinder_FindFile(binder, "/A.TXT", &info, &found), 0);
            EXPECT_EQ(found, 1);
            EXPECT_EQ(info.fileSize, 3u);
            EXPECT_EQ(ZrFsBinder_FindFile(binder, "b.txt", &info, &found), 0);
            EXPECT_EQ(found, 0);
        }
        EXPECT_EQ(ZrFsBinder_Destroy(binder), 0);
    }
    std::int32_t status = 0;
    EXPECT_EQ(ZrFsBinder_QueryStatus(0, &status), -1);
}

TEST(ZrFsBinder, TableHoldsThirtyTwoBinders)
{
    std::vector<ZrFsBinder*> made;
    ZrFsBinder* binder = nullptr;
    while (ZrFsBinder_Create(&binder) == 0)
        made.push_back(binder);
    EXPECT_EQ(binder, nullptr);
    EXPECT_LE(made.size(), static_cast<std::size_t>(kZrFsBinderCount));
    std::set<std::int32_t> ids;
    for (ZrFsBinder* b : made)
        ids.insert(b->id);
    EXPECT_EQ(ids.size(), made.size());
    for (ZrFsBinder* b : made)
        ZrFsBinder_Destroy(b);
    ASSERT_EQ(ZrFsBinder_Create(&binder), 0);
    ZrFsBinder_Destroy(binder);
}

class ZrFsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ZrFs_Start()); }
    void TearDown() override
    {
        for (ZrFsBinder* binder : binders)
            ZrFsBinder_Destroy(binder);
    }
    ZrFsBinder* archive(const std::string& base, const std::vector<SpelledFile>& files)
    {
        writeArchive(dir.path(), base, files);
        binders.push_back(bind(dir.path(), base));
        return binders.back();
    }
    static ZrFsLoader* loader(std::int32_t priority, std::uint64_t unit = kZrFsDefaultReadUnit)
    {
        // Loaders are never freed; kept here they stay reachable.
        static auto* all = new std::vector<ZrFsLoader*>();
        ZrFsLoader* made = nullptr;
        EXPECT_EQ(ZrFsLoader_Create(&made), 0);
        all->push_back(made);
        ZrFsLoader_SetPriority(made, priority);
        ZrFsLoader_SetReadUnitSize(made, unit);
        return made;
    }

    TempDir dir;
    std::vector<ZrFsBinder*> binders;
};

TEST_F(ZrFsLoaderTest, UrgentFileIsReadWholeInReadUnitStepsBeforeTheNextOpens)
{
    // Two large files of equal priority (read units of 512 KiB keep the
    // fixture small; the game's 3 MiB units behave the same).
    constexpr std::uint32_t kUnit = 512 * 1024;
    const auto one = patternedBytes(2 * kMiB + 100, 1), two = patternedBytes(2 * kMiB + 200, 2);
    ZrFsBinder* binder = archive("BIG", {{"one.bin", one, false}, {"two.bin", two, false}});
    ZrFsLoader* first = loader(1, kUnit);
    ZrFsLoader* second = loader(1, kUnit);
    std::vector<std::uint8_t> outOne(one.size()), outTwo(two.size());
    ASSERT_EQ(ZrFsLoader_Load(first, binder, "/one.bin", 0, one.size(), outOne.data(), outOne.size()), 0);
    ASSERT_EQ(ZrFsLoader_Load(second, binder, "/two.bin", 0, two.size(), outTwo.data(), outTwo.size()), 0);

    // Whatever the interleaving: the second file gains no byte before the
    // first is complete, and the first grows by whole read units.
    std::set<std::uint32_t> seen;
    bool orderKept = true;
    ASSERT_TRUE(waitFor([&] {
        std::uint32_t secondLoaded = second->bytesLoaded;
        std::int32_t firstStatus = first->status;
        seen.insert(first->bytesLoaded);
        if (secondLoaded > 0 && firstStatus != kZrFsLoaderComplete)
            orderKept = false;
        return statusOf(first) == kZrFsLoaderComplete && statusOf(second) == kZrFsLoaderComplete;
    }));
    EXPECT_TRUE(orderKept);
    for (std::uint32_t loaded : seen)
        EXPECT_TRUE(loaded % kUnit == 0 || loaded == one.size()) << loaded;
    EXPECT_EQ(outOne, one);
    EXPECT_EQ(outTwo, two);
}

TEST_F(ZrFsLoaderTest, SmallFileArrivingLaterWaitsForTheLargeOne)
{
    const auto large = patternedBytes(2 * kMiB, 3), small = patternedBytes(1000, 4);
    ZrFsBinder* binder = archive("MIX", {{"large.bin", large, false}, {"small.bin", small}});
    ZrFsLoader* big = loader(1, 256 * 1024);
    ZrFsLoader* little = loader(0);
    std::vector<std::uint8_t> outLarge(large.size()), outSmall(small.size());
    ASSERT_EQ(ZrFsLoader_Load(big, binder, "/large.bin", 0, large.size(), outLarge.data(), outLarge.size()), 0);
    ASSERT_TRUE(waitFor([&] { return big->bytesLoaded > 0; }));
    ASSERT_EQ(ZrFsLoader_Load(little, binder, "/small.bin", 0, small.size(), outSmall.data(), outSmall.size()), 0);
    bool waited = true;
    ASSERT_TRUE(waitFor([&] {
        std::int32_t littleStatus = little->status;
        if (littleStatus == kZrFsLoaderComplete && big->status != kZrFsLoaderComplete)
            waited = false;
        return littleStatus == kZrFsLoaderComplete && statusOf(big) == kZrFsLoaderComplete;
    }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(outLarge, large);
    EXPECT_EQ(outSmall, small);
}

TEST_F(ZrFsLoaderTest, StopEndsALoadAfterAtMostOneStep)
{
    // Small steps (the thread sleeps a millisecond after each), so that the
    // load still runs, for half a second at least, when it is asked again
    // and stopped.
    constexpr std::uint32_t kUnit = 4 * 1024;
    const auto large = patternedBytes(2 * kMiB, 5);
    ZrFsBinder* binder = archive("STOP", {{"large.bin", large, false}, {"part.bin", large, false}});
    ZrFsLoader* busy = loader(1, kUnit);
    std::vector<std::uint8_t> out(large.size());
    ASSERT_EQ(ZrFsLoader_Load(busy, binder, "/large.bin", 0, large.size(), out.data(), out.size()), 0);
    ASSERT_TRUE(waitFor([&] { return busy->bytesLoaded > 0; }));
    EXPECT_EQ(ZrFsLoader_Load(busy, binder, "/large.bin", 0, 1, out.data(), 1), -1); // still loading
    ASSERT_EQ(ZrFsLoader_Stop(busy), 0);
    ASSERT_TRUE(waitFor([&] { return statusOf(busy) == kZrFsLoaderIdle; }));
    EXPECT_EQ(busy->bytesLoaded % kUnit, 0u);

    // The loader is idle again and takes the next load: a part of a file,
    // from an offset.
    std::vector<std::uint8_t> part(100);
    ASSERT_EQ(ZrFsLoader_Load(busy, binder, "part.bin", kMiB + 3, part.size(), part.data(), part.size()), 0);
    ASSERT_TRUE(waitFor([&] { return statusOf(busy) == kZrFsLoaderComplete; }));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), large.begin() + kMiB + 3));
    ZrFsLoader_Stop(busy);
    EXPECT_EQ(statusOf(busy), kZrFsLoaderIdle);
}

TEST_F(ZrFsLoaderTest, LoadsThatCannotCompleteFail)
{
    // "short.bin" claims 100 bytes but stores 50: its reads come up short.
    writeFile(dir / "SHORT.cpk", indexFile(decodedIndex({{"short.bin", 0}})));
    writeFile(dir / volumeName("SHORT", 0), volumeFile({{50, 100, 0, 0}}, std::vector<std::uint8_t>(50, 7)));
    binders.push_back(bind(dir.path(), "SHORT"));
    ZrFsBinder* broken = archive("OTHER", {{"there.bin", {1, 2, 3}}});

    struct Case {
        ZrFsBinder* binder;
        const char* path;
        std::uint64_t count;
    };
    const Case cases[] = {
        {binders[0], "/short.bin", 100},
        {broken, "/not-there.bin", 3},
        {broken, "/there.bin", 10}, // more than the file holds
    };
    for (const Case& c : cases) {
        ZrFsLoader* failing = loader(0);
        std::vector<std::uint8_t> out(c.count);
        ASSERT_EQ(ZrFsLoader_Load(failing, c.binder, c.path, 0, c.count, out.data(), out.size()), 0);
        EXPECT_TRUE(waitFor([&] { return statusOf(failing) == kZrFsLoaderFailed; })) << c.path;
    }
}

TEST_F(ZrFsLoaderTest, IdleThreadWaitsForWorkAndForTheEnd)
{
    const auto bytes = patternedBytes(5000, 6);
    ZrFsBinder* binder = archive("IDLE", {{"a.bin", bytes}});
    ZrFsLoader* reader = loader(0);
    std::vector<std::uint8_t> out(bytes.size());
    auto loadOnce = [&] {
        std::fill(out.begin(), out.end(), 0);
        ZrFsLoader_Stop(reader);
        ASSERT_EQ(ZrFsLoader_Load(reader, binder, "/a.bin", 0, bytes.size(), out.data(), out.size()), 0);
        ASSERT_TRUE(waitFor([&] { return statusOf(reader) == kZrFsLoaderComplete; }));
        EXPECT_EQ(out, bytes);
    };
    loadOnce();

    // Nothing queued: once its last step is over (on a busy machine that
    // may take a while) the thread sleeps until something is, and is not
    // woken however long it is left alone (one that polled would go on
    // waking every millisecond or so).
    long settled = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            const long before = threadWakeups("ZrFsLoaderThrea");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            settled = threadWakeups("ZrFsLoaderThrea");
            return before >= 0 && settled == before;
        },
        30))
        << "the loader thread keeps waking with nothing to do";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(threadWakeups("ZrFsLoaderThrea"), settled);

    // A load wakes it; so does the end, which is joined, and a new start
    // serves loads again.
    loadOnce();
    ZrFs_Stop();
    EXPECT_EQ(threadWakeups("ZrFsLoaderThrea"), -1);
    ASSERT_TRUE(ZrFs_Start());
    loadOnce();
}
