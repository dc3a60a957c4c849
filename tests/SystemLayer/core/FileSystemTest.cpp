/*
 * Exercises the asynchronous file layer against small archives written to a temporary directory. A
 * test queues a load with a priority and an end callback, then calls fsoPump repeatedly, as a
 * frame loop would, until the request ends and its handle becomes null. Probe objects record what
 * each callback saw. The file layer and its two main archives are shared by all tests in the
 * process, so each test has to leave no loads running.
 */
#include "SystemLayer/core/FileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/PackFixtures.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {


// Shift-JIS 表/ソ.txt: both characters end in the byte 0x5C.
const std::string kJapaneseName = "\x95\x5C/\x83\x5C.txt";

// The archives every test of this program reads, mounted once per process
// (the file layer is made once and kept, as in the game):
//   0 SYSTEM: block-Huffman files over three volumes,
//   2 GAME:   plain files.
struct Archives {
    TempDir dir;
    std::vector<std::uint8_t> large = patternedBytes(7 * kMiB + 300000, 11); // read in 3 MiB steps
    std::vector<std::uint8_t> middle = patternedBytes(kMiB + 1000, 12);       // over 1 MiB
    std::vector<std::uint8_t> single = std::vector<std::uint8_t>(5000, 'Q'); // one-leaf trees
    std::vector<std::uint8_t> plainBig = patternedBytes(kMiB + 5, 13);
    std::vector<std::uint8_t> small[4] = {bytesOf("file a"), bytesOf("file b"), bytesOf("file c"), bytesOf("file d")};

    // Order matters: the files are written first, then the layer is initialised, then the archives
    // are mounted. Results are stored in flags instead of asserted, because a constructor cannot
    // use ASSERT macros; the fixture checks them before each test.
    Archives()
    {
        // In each row the flag selects block compression and the last number the volume. The empty
        // file is there for the test of refused requests.
        writeArchive(dir.path(), "SYSTEM",
                     {{"vorlanth/large.bin", large, true, 0},
                      {"small/a.txt", small[0], true, 1},
                      {"small/b.txt", small[1], true, 1},
                      {"small/c.txt", small[2], true, 1},
                      {"small/d.txt", small[3], true, 1},
                      {"empty.bin", {}, true, 1},
                      {"single.bin", single, true, 1},
                      {"middle.bin", middle, true, 2},
                      {kJapaneseName, bytesOf("shift-jis"), false, 2}});
        writeArchive(dir.path(), "GAME", {{"plain/big.bin", plainBig, false}, {"plain/small.bin", bytesOf("plain")}});
        FsoInitParams params{172, 0, 155, 0};
        initialised = fsoInit(&params, 0);
        mountedSystem = fsoEntryArchive(kArchiveSystem, (dir / "SYSTEM.cpk").string().c_str(), nullptr, 0, 0);
        mountedGame = fsoEntryArchive(kArchiveGame, (dir / "GAME.cpk").string().c_str(), nullptr, 0, 0);
    }
    bool initialised = false;
    bool mountedSystem = false;
    bool mountedGame = false;
};

Archives& archives()
{
    // Built on the first call and kept until the process exits. A second construction would fail,
    // since fsoInit refuses to run twice.
    static Archives instance;
    return instance;
}

// What one request's end callback saw. The callback finds its probe through
// user pointer 0.
struct Probe {
    std::string name;
    std::vector<std::string>* order = nullptr; // main-thread callbacks only
    // Calls are counted from 1, so keepFor = 3 makes calls 1 to 3 return 0 and lets call 4 finish.
    int keepFor = 0;                           // return 0 for this many calls with data
    std::atomic<bool> hold{false};             // return 0 while set
    // The counters and flags are atomic because a threaded end callback changes them on another
    // thread while the test reads them.
    std::atomic<int> calls{0};
    std::atomic<int> nullCalls{0};
    std::atomic<bool> finished{false};
    std::vector<std::uint8_t> data;
    std::thread::id thread;
    char path[64] = {};
    // Puts the probe's own address into the request, so the probe must stay alive and in place
    // until the request has ended.
    FsoLoadParams params(std::uint32_t flags = 0)
    {
        FsoLoadParams p;
        p.userPtr[0] = this;
        p.param[2] = 42;
        p.endCallback = callback;
        p.flags = flags;
        return p;
    }

    static int callback(void* buffer, FsoLoadRequest* request)
    {
        auto* probe = static_cast<Probe*>(fsoRequestGetUserPtr(request, 0));
        int call = ++probe->calls;
        probe->thread = std::this_thread::get_id();
        // A null buffer means the load was aborted or failed. This is answered with 1 at once,
        // even while hold is set, and finished stays false so that tests can tell it from a
        // delivery.
        if (!buffer) {
            ++probe->nullCalls;
            if (probe->order)
                probe->order->push_back(probe->name + ":aborted");
            return 1;
        }
        // Returning 0 says the callback still needs the buffer and wants to be called again, which
        // keeps the request and its channel occupied.
        if (probe->hold || call <= probe->keepFor)
            return 0;
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        // The bytes are copied because a buffer from the allocation callback is freed once the end
        // callback is done.
        probe->data.assign(bytes, bytes + fsoRequestGetSize(request));
        fsoGetRequestPath(request, probe->path, sizeof probe->path);
        if (probe->order)
            probe->order->push_back(probe->name);
        // Set last, so that a test on another thread which sees it true also finds the data and
        // path filled in.
        probe->finished = true;
        return 1;
    }
};

// Buffers of the allocation callback, counted.
std::atomic<int> g_allocated{0};
// These counters are never reset; tests note the values at their start and compare differences.
std::atomic<int> g_freed{0};
void* countedAlloc(std::uint32_t size)
{
    ++g_allocated;
    return new std::uint8_t[size];
}
void countedFree(void* buffer)
{
    ++g_freed;
    delete[] static_cast<std::uint8_t*>(buffer);
}

// Pumps like the frame loop until the condition holds; false after the limit.
bool pumpUntil(const std::function<bool()>& condition, double seconds = 30)
{
    // Pumps before each check of the condition. End callbacks without the threaded flag run inside
    // fsoPump, so waiting without pumping would never see them.
    return waitFor(
        [&] {
            fsoPump();
            return condition();
        },
        seconds);
}

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Archives& a = archives();
        ASSERT_TRUE(a.initialised);
        ASSERT_TRUE(a.mountedSystem);
        ASSERT_TRUE(a.mountedGame);
        // Waits for the shared layer to become idle, so that leftover loads cannot occupy channels
        // or disturb the busy checks of this test.
        ASSERT_TRUE(pumpUntil([] { return !fsoIsBusy(); })) << "a previous test left loads running";
    }
};

} // namespace

TEST_F(FileSystemTest, ReadsPlainAndCompressedFilesFromSeveralVolumes)
{
    Archives& a = archives();
    // Holds the path as the caller writes it and the path the request must report. The second has
    // a leading slash and forward slashes, so small\a.txt becomes /small/a.txt.
    struct Load {
        std::int32_t archive;
        std::string path;
        const std::vector<std::uint8_t>* expected;
        std::string requestPath;
    };
    const std::vector<std::uint8_t> japanese = bytesOf("shift-jis");
    const Load loads[] = {
        {kArchiveSystem, "/vorlanth/large.bin", &a.large, "/vorlanth/large.bin"},
        {kArchiveSystem, "small\\a.txt", &a.small[0], "/small/a.txt"},
        {kArchiveSystem, "/single.bin", &a.single, "/single.bin"},
        {kArchiveSystem, "\\middle.bin", &a.middle, "/middle.bin"},
        // Backslash separators; the 0x5C trail bytes of 表 and ソ stay.
        {kArchiveSystem, "\\\x95\x5C\\\x83\x5C.txt", &japanese, "/" + kJapaneseName},
        {kArchiveGame, "plain/big.bin", &a.plainBig, "/plain/big.bin"},
    };
    std::vector<std::unique_ptr<Probe>> probes;
    std::vector<std::vector<std::uint8_t>> buffers;
    // Sized up front because the layer keeps the address of each handle and clears it when the
    // request ends; growing the vector later would move the handles.
    std::vector<FsoLoadHandle> handles(std::size(loads), nullptr);
    buffers.reserve(std::size(loads));
    for (std::size_t i = 0; i < std::size(loads); ++i) {
        // Each probe is allocated on its own because requests hold its address, and its atomic
        // members make it impossible to move.
        probes.push_back(std::make_unique<Probe>());
        buffers.emplace_back(loads[i].expected->size());
        FsoLoadParams params = probes[i]->params();
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handles[i], loads[i].archive, loads[i].path.c_str(), buffers[i].data(),
                                          &params, 5))
            << loads[i].path;
        EXPECT_NE(handles[i], nullptr);
    }
    ASSERT_TRUE(pumpUntil([&] {
        for (FsoLoadHandle handle : handles)
            if (handle)
                return false;
        return true;
    }));
    for (std::size_t i = 0; i < std::size(loads); ++i) {
        EXPECT_EQ(probes[i]->calls, 1) << loads[i].path;
        EXPECT_EQ(probes[i]->nullCalls, 0) << loads[i].path;
        EXPECT_TRUE(probes[i]->data == *loads[i].expected) << loads[i].path;
        EXPECT_EQ(std::string(probes[i]->path), loads[i].requestPath);
        // Without the threaded flag, the callback must have run on the thread that pumps.
        EXPECT_EQ(probes[i]->thread, std::this_thread::get_id());
    }
    EXPECT_FALSE(fsoIsBusy());
}

TEST_F(FileSystemTest, RefusedRequestsQueueNothing)
{
    std::uint8_t buffer[64];
    Probe probe;
    FsoLoadParams params = probe.params();
    FsoLoadHandle handle = nullptr;
    const std::string tooLong = "small/" + std::string(190, 'x');
    struct Case {
        std::int32_t archive;
        std::string path;
    };
    const Case cases[] = {
        {kArchiveSystem, "empty.bin"},     // a file of size 0
        {kArchiveSystem, "small/zz.txt"},  // not in the archive
        {kArchiveMovie, "small/a.txt"},    // archive not mounted
        {kArchiveSystem, tooLong},         // longer than the request's path
    };
    for (const Case& c : cases) {
        // Both ways of making a request must refuse these cases up front, with false or null,
        // instead of queuing a load that fails later.
        EXPECT_FALSE(fsoLoadFileHandleSafe(&handle, c.archive, c.path.c_str(), buffer, &params, 0)) << c.path;
        EXPECT_EQ(fsoCreateLoadRequest(c.archive, c.path.c_str(), buffer, &params, 0), nullptr) << c.path;
    }
    EXPECT_EQ(handle, nullptr);
    // Allocation-callback loads need both callbacks and an end callback.
    FsoLoadParams noCallback;
    // Refused for the missing free callback; the next line is refused for the missing end
    // callback.
    EXPECT_FALSE(fsoLoadFileAllocSafe(&handle, kArchiveSystem, "small/a.txt", countedAlloc, nullptr, &params, 0));
    EXPECT_FALSE(fsoLoadFileAllocSafe(&handle, kArchiveSystem, "small/a.txt", countedAlloc, countedFree, &noCallback, 0));
    EXPECT_FALSE(fsoIsBusy());

    // The size reported is that of the decoded data, even though the file is stored compressed. An
    // unknown file and an archive that is not mounted both give 0.
    EXPECT_EQ(fsoGetFileSize(kArchiveSystem, "/vorlanth/large.bin"), archives().large.size());
    EXPECT_EQ(fsoGetFileSize(kArchiveSystem, "nothing.bin"), 0u);
    EXPECT_EQ(fsoGetFileSize(kArchiveMovie, "small/a.txt"), 0u);
    EXPECT_NE(fsoGetVolumeBinder(kArchiveGame), nullptr);
    EXPECT_EQ(fsoGetVolumeBinder(kArchiveMovie), nullptr);
    // The layer is already running from the shared setup, so a second initialisation must be
    // refused.
    FsoInitParams again{172, 0, 155, 0};
    EXPECT_FALSE(fsoInit(&again, 0));
}

TEST_F(FileSystemTest, RequestsStartInPriorityOrder)
{
    // Four requests for three channels: the more urgent (lower) priority
    // starts first, equals in the order they were made, so 2b is the one left
    // waiting. Every end callback holds its channel until released, so what
    // has started is seen without depending on the order loads finish in
    // (finished channels report in channel order, not in finishing order).
    Probe probes[4];
    const char* names[] = {"2a", "1a", "2b", "1b"};
    // With these priorities the start order is 1a, 1b, 2a, 2b, which differs from the order in
    // which the requests are made.
    const std::int32_t priorities[] = {2, 1, 2, 1};
    std::uint8_t buffers[4][16];
    FsoLoadHandle handles[4] = {};
    for (int i = 0; i < 4; ++i) {
        probes[i].name = names[i];
        probes[i].hold = true;
        FsoLoadParams params = probes[i].params();
        std::string path = std::string("small/") + static_cast<char>('a' + i) + ".txt";
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handles[i], kArchiveSystem, path.c_str(), buffers[i], &params, priorities[i]));
    }
    // Nothing was requested at priority 0, so asking about it gives false while priority 1 is
    // busy.
    EXPECT_TRUE(fsoIsLoadBusy(1));
    EXPECT_FALSE(fsoIsLoadBusy(0));

    Probe& twoA = probes[0];
    Probe& oneA = probes[1];
    Probe& twoB = probes[2];
    Probe& oneB = probes[3];
    ASSERT_TRUE(pumpUntil([&] { return oneA.calls > 0 && oneB.calls > 0 && twoA.calls > 0; }));
    // Extra frames give 2b the chance to start wrongly. Checking right after the third start could
    // pass by timing alone.
    for (int frame = 0; frame < 5; ++frame)
        fsoPump();
    EXPECT_EQ(twoB.calls, 0) << "the last request of the lowest priority waits for a channel";
    EXPECT_TRUE(fsoIsLoadBusy(2));

    // A freed channel takes the waiting request.
    oneA.hold = false;
    ASSERT_TRUE(pumpUntil([&] { return handles[1] == nullptr && twoB.calls > 0; }));
    for (Probe& probe : probes)
        probe.hold = false;
    ASSERT_TRUE(pumpUntil([&] { return !fsoIsBusy(); }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(probes[i].finished) << names[i];
        EXPECT_EQ(probes[i].data, archives().small[static_cast<std::size_t>(i)]) << names[i];
    }
    // Asking a null request for a parameter gives 0 rather than crashing.
    EXPECT_EQ(fsoRequestGetParam(nullptr, 2), 0);
}

TEST_F(FileSystemTest, LowUrgencyRequestsWaitForFreeChannels)
{
    // Two loads kept busy by end callbacks that are not done yet.
    Probe held[2];
    std::uint8_t buffers[4][16];
    FsoLoadHandle handles[4] = {};
    for (int i = 0; i < 2; ++i) {
        held[i].hold = true;
        FsoLoadParams params = held[i].params();
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handles[i], kArchiveSystem, i ? "small/b.txt" : "small/a.txt", buffers[i],
                                          &params, 0));
    }
    ASSERT_TRUE(pumpUntil([&] { return held[0].calls > 0 && held[1].calls > 0; }));

    // Priority 3 waits while more than one channel is busy, 4 while any is.
    // A request still queued when aborted has its callback called at once.
    for (std::int32_t priority : {3, 4}) {
        // The probe lives for one pass only, which works because the abort below ends the request
        // before the pass is over.
        Probe waiting;
        FsoLoadParams params = waiting.params();
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handles[2], kArchiveSystem, "small/c.txt", buffers[2], &params, priority));
        for (int frame = 0; frame < 5; ++frame)
            fsoPump();
        // Two channels are held, so neither priority can have started by now. A null result and a
        // cleared handle show that the request is completely gone.
        EXPECT_EQ(fsoLoadAbort(handles[2], false), nullptr);
        EXPECT_EQ(waiting.nullCalls, 1) << priority;
        EXPECT_EQ(handles[2], nullptr);
    }

    // With one channel busy, priority 3 starts and priority 4 still waits.
    held[1].hold = false;
    ASSERT_TRUE(pumpUntil([&] { return handles[1] == nullptr; }));
    Probe three, four;
    FsoLoadParams paramsThree = three.params(), paramsFour = four.params();
    ASSERT_TRUE(fsoLoadFileHandleSafe(&handles[2], kArchiveSystem, "small/c.txt", buffers[2], &paramsThree, 3));
    ASSERT_TRUE(fsoLoadFileHandleSafe(&handles[3], kArchiveSystem, "small/d.txt", buffers[3], &paramsFour, 4));
    ASSERT_TRUE(pumpUntil([&] { return handles[2] == nullptr; }));
    EXPECT_EQ(three.data, archives().small[2]);
    // The load at priority 3 has finished, yet the one at priority 4 is still queued, because the
    // first held load keeps a channel busy.
    EXPECT_NE(handles[3], nullptr);
    EXPECT_EQ(four.calls, 0);

    // Releasing the last held load leaves no channel busy, which is what priority 4 was waiting
    // for.
    held[0].hold = false;
    ASSERT_TRUE(pumpUntil([&] { return handles[0] == nullptr && handles[3] == nullptr; }));
    EXPECT_EQ(four.data, archives().small[3]);
}

TEST_F(FileSystemTest, EndCallbackThatIsNotDoneIsCalledEachFrame)
{
    Probe probe;
    probe.keepFor = 3;
    FsoLoadParams params = probe.params();
    std::uint8_t buffer[16];
    FsoLoadHandle handle = nullptr;
    ASSERT_TRUE(fsoLoadFileHandleSafe(&handle, kArchiveSystem, "small/a.txt", buffer, &params, 0));
    ASSERT_TRUE(pumpUntil([&] { return probe.calls == 1; }));
    // Each pump must make exactly one further call. Calls 2 and 3 still return 0, so the request
    // is alive before every pump in this loop; call 4 returns 1 and ends it within that same pump.
    for (int call = 2; call <= 4; ++call) {
        EXPECT_TRUE(fsoIsBusy());
        EXPECT_NE(handle, nullptr);
        fsoPump();
        EXPECT_EQ(probe.calls, call);
    }
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(fsoIsBusy());
    EXPECT_EQ(probe.data, archives().small[0]);
}

TEST_F(FileSystemTest, AbortsBeforeDuringAndAfterTheRead)
{
    Archives& a = archives();
    std::vector<std::uint8_t> buffer(a.large.size());

    // Before: still queued. The callback is called at once, once.
    {
        Probe probe;
        FsoLoadParams params = probe.params();
        FsoLoadHandle handle = nullptr;
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handle, kArchiveSystem, "vorlanth/large.bin", buffer.data(), &params, 0));
        // No pump ran since the request was made, so it cannot have started. The abort alone
        // finishes it, and the layer is idle straight away.
        EXPECT_EQ(fsoLoadAbort(handle, false), nullptr);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(probe.nullCalls, 1);
        EXPECT_FALSE(fsoIsBusy());
    }
    // During: the loader stops; the next pumps end the request.
    {
        Probe probe;
        FsoLoadParams params = probe.params();
        FsoLoadHandle handle = nullptr;
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handle, kArchiveSystem, "vorlanth/large.bin", buffer.data(), &params, 0));
        // One pump starts the load, and the file is large enough that it is not delivered in the
        // same pump.
        fsoPump();
        EXPECT_EQ(fsoLoadAbort(handle, false), nullptr);
        // The handle is cleared by the abort itself, but the request lives on inside the layer
        // until later pumps end it. The buffer must therefore stay valid until the layer is idle.
        EXPECT_EQ(handle, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !fsoIsBusy(); }));
        EXPECT_EQ(probe.calls, 1);
        EXPECT_EQ(probe.nullCalls, 1);
    }
    // After: the data was delivered but the callback is not done with it.
    {
        Probe probe;
        // With hold set, the first call receives the data and returns 0, so the abort meets a
        // request that is loaded but not finished. The null call then ends it although hold is
        // still set.
        probe.hold = true;
        FsoLoadParams params = probe.params();
        FsoLoadHandle handle = nullptr;
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handle, kArchiveSystem, "small/a.txt", buffer.data(), &params, 0));
        ASSERT_TRUE(pumpUntil([&] { return probe.calls > 0; }));
        EXPECT_EQ(fsoLoadAbort(handle, false), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !fsoIsBusy(); }));
        EXPECT_EQ(probe.nullCalls, 1);
    }
    // During, with a buffer from the allocation callback: it is freed.
    {
        int allocatedBefore = g_allocated, freedBefore = g_freed;
        Probe probe;
        FsoLoadParams params = probe.params();
        FsoLoadHandle handle = nullptr;
        ASSERT_TRUE(fsoLoadFileAllocSafe(&handle, kArchiveSystem, "vorlanth/large.bin", countedAlloc, countedFree,
                                         &params, 0));
        fsoPump();
        // The buffer is already allocated after the first pump, so the abort has something to
        // free.
        EXPECT_EQ(g_allocated - allocatedBefore, 1);
        EXPECT_EQ(fsoLoadAbort(handle, false), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !fsoIsBusy(); }));
        EXPECT_EQ(probe.nullCalls, 1);
        EXPECT_EQ(g_freed - freedBefore, 1);
    }
}

TEST_F(FileSystemTest, AllocatedBuffersAreFreedAfterTheEndCallback)
{
    int allocatedBefore = g_allocated, freedBefore = g_freed;
    Probe probe;
    FsoLoadParams params = probe.params();
    FsoLoadHandle handle = nullptr;
    ASSERT_TRUE(fsoLoadFileAllocSafe(&handle, kArchiveSystem, "middle.bin", countedAlloc, countedFree, &params, 1));
    ASSERT_TRUE(pumpUntil([&] { return handle == nullptr; }));
    // This compares the probe's copy, as the layer's buffer is already gone once the handle is
    // null.
    EXPECT_EQ(probe.data, archives().middle);
    EXPECT_EQ(g_allocated - allocatedBefore, 1);
    EXPECT_EQ(g_freed - freedBefore, 1);
}

TEST_F(FileSystemTest, ThreadedEndCallbacks)
{
    std::uint8_t buffer[16];
    // Runs on its own thread, called again until it is done.
    {
        Probe probe;
        probe.keepFor = 2;
        FsoLoadParams params = probe.params(kFsoFlagThreadedCallback);
        FsoLoadHandle handle = nullptr;
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handle, kArchiveSystem, "small/b.txt", buffer, &params, 0));
        ASSERT_TRUE(pumpUntil([&] { return handle == nullptr; }));
        // keepFor is 2, so calls 1 and 2 ask for more and call 3 finishes.
        EXPECT_EQ(probe.calls, 3);
        EXPECT_NE(probe.thread, std::this_thread::get_id());
        EXPECT_EQ(probe.data, archives().small[1]);
    }
    // Aborted while it runs: the abort hands back the request, the callback
    // is not called with a null buffer, the pump ends the request after the
    // thread is done.
    {
        Probe probe;
        probe.hold = true;
        FsoLoadParams params = probe.params(kFsoFlagThreadedCallback);
        FsoLoadHandle handle = nullptr;
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handle, kArchiveSystem, "small/c.txt", buffer, &params, 0));
        // Keeps the request pointer, because the handle is cleared when the request ends.
        FsoLoadRequest* request = handle;
        ASSERT_TRUE(pumpUntil([&] { return probe.calls > 0; }));
        // A threaded callback that is still running cannot be cut short, so the abort returns the
        // request instead of null to say that it is still alive.
        EXPECT_EQ(fsoLoadAbort(request, false), request);
        for (int frame = 0; frame < 3; ++frame)
            fsoPump();
        EXPECT_TRUE(fsoIsBusy()); // the thread still calls it
        // Lets the thread's next call finish. The probe and buffer are in use by that thread until
        // then, so the block must not end before the handle is cleared.
        probe.hold = false;
        ASSERT_TRUE(pumpUntil([&] { return handle == nullptr; }));
        EXPECT_EQ(probe.nullCalls, 0);
        EXPECT_TRUE(probe.finished);
    }
    // Aborted with the wait flag: returns only when the callback is done.
    {
        Probe probe;
        // Twelve unfinished calls and a thirteenth that finishes keep the thread busy long enough
        // for the abort to have something to wait for.
        probe.keepFor = 12;
        FsoLoadParams params = probe.params(kFsoFlagThreadedCallback);
        FsoLoadHandle handle = nullptr;
        ASSERT_TRUE(fsoLoadFileHandleSafe(&handle, kArchiveSystem, "small/d.txt", buffer, &params, 0));
        FsoLoadRequest* request = handle;
        ASSERT_TRUE(pumpUntil([&] { return probe.calls > 0; }));
        EXPECT_EQ(fsoLoadAbort(request, true), request);
        EXPECT_TRUE(probe.finished);
        EXPECT_EQ(probe.calls, 13);
        // The waiting abort only sees the callback through; the request itself is still ended by a
        // pump.
        ASSERT_TRUE(pumpUntil([&] { return handle == nullptr; }));
    }
}

TEST_F(FileSystemTest, FailedLoadsStillEnd)
{
    Archives& a = archives();
    // FAIL: a block of broken.bin does not decode. TRUNC: its volume is cut
    // after the request was made.
    writeFile(a.dir / "FAIL.cpk", indexFile(decodedIndex({{"broken.bin", 0}})));
    // Two blocks of 8 decoded bytes each: the first is valid and the second is 40 bytes of 0xFF
    // that do not decode. The failure thus comes after part of the file was read.
    std::vector<std::uint8_t> stream = blockStream(
        {{8, identityStream(bytesOf("abcdefgh"))}, {8, std::vector<std::uint8_t>(40, 0xFF)}}, 8);
    // The decoded size is given as 16, matching the two blocks of 8, so the request is accepted
    // and fails only while decoding.
    writeFile(a.dir / volumeName("FAIL", 0),
              volumeFile({{static_cast<std::uint32_t>(stream.size()), 16, 1, 0}}, stream));
    writeArchive(a.dir.path(), "TRUNC", {{"cut.bin", patternedBytes(5000, 9), false}});
    ASSERT_TRUE(fsoEntryArchive(10, (a.dir / "FAIL.cpk").string().c_str(), nullptr, 0, 0));
    ASSERT_TRUE(fsoEntryArchive(11, (a.dir / "TRUNC.cpk").string().c_str(), nullptr, 0, 0));

    int allocatedBefore = g_allocated, freedBefore = g_freed;
    Probe broken, cut;
    FsoLoadParams brokenParams = broken.params(), cutParams = cut.params();
    FsoLoadHandle brokenHandle = nullptr, cutHandle = nullptr;
    std::vector<std::uint8_t> buffer(5000);
    // Uses the allocation callbacks so that the counters below can show that a failed load frees
    // its buffer too.
    ASSERT_TRUE(fsoLoadFileAllocSafe(&brokenHandle, 10, "broken.bin", countedAlloc, countedFree, &brokenParams, 0));
    ASSERT_TRUE(fsoLoadFileHandleSafe(&cutHandle, 11, "cut.bin", buffer.data(), &cutParams, 0));
    // The file shrinks after the request was accepted but before the first pump, so the load finds
    // 400 bytes of volume for a file of 5000.
    std::filesystem::resize_file(a.dir / volumeName("TRUNC", 0), 400);
    ASSERT_TRUE(pumpUntil([&] { return brokenHandle == nullptr && cutHandle == nullptr; }));
    // A failed load looks like an aborted one to its callback: a single call with a null buffer.
    // The handles are cleared as usual, so callers waiting on them do not hang.
    EXPECT_EQ(broken.nullCalls, 1);
    EXPECT_EQ(cut.nullCalls, 1);
    EXPECT_EQ(g_allocated - allocatedBefore, 1);
    EXPECT_EQ(g_freed - freedBefore, 1);
    EXPECT_FALSE(fsoIsBusy());
}

TEST_F(FileSystemTest, MountFailures)
{
    Archives& a = archives();
    writeFile(a.dir / "DAMAGED.cpk", std::string("not an index at all"));
    writeFile(a.dir / "WRONG.dat", std::string("x"));
    // Three ways to fail: the index file does not exist, its content is not an index, or neither
    // its name nor its content fits.
    EXPECT_FALSE(fsoEntryArchive(20, (a.dir / "MISSING.cpk").string().c_str(), nullptr, 0, 0));
    EXPECT_FALSE(fsoEntryArchive(21, (a.dir / "DAMAGED.cpk").string().c_str(), nullptr, 0, 0));
    EXPECT_FALSE(fsoEntryArchive(22, (a.dir / "WRONG.dat").string().c_str(), nullptr, 0, 0));
    // A failed mount must leave nothing registered under its id. The ids are ones no other test
    // uses, so a null binder can only come from these attempts.
    for (std::int32_t id : {20, 21, 22})
        EXPECT_EQ(fsoGetVolumeBinder(id), nullptr);
}
