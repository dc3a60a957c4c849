// The system data record: its flags and copies, the play clock, and the
// load at boot through a save-service object of its own.
#include "GameLayer/system/SystemData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/SaveWriteDone.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemTestSupport.h"
#include "support/ReportCapture.h"
#include "support/TestSupport.h"

namespace {

// A copy and not a view, so the content can be compared as one value.
std::vector<std::uint8_t> block()
{
    return std::vector<std::uint8_t>(sysDataGet().systemDataBlock,
                                     sysDataGet().systemDataBlock + kSystemDataBlockSize);
}

// Writes through the normal slot writer, so the file is valid whatever the size of data. The
// damaged case spoils it afterwards, and the short case is a valid file with too little in it.
bool writeSystemDataFile(const std::vector<std::uint8_t>& data)
{
    SaveSlotRecord slot{};
    slot.slotNumber = 0;
    return saveSlotWrite(slot, {"systemData_0000.sav", data.data(), static_cast<std::int32_t>(data.size())});
}

// Runs the boot step frame by frame; the frame it ended on, or -1.
int runBootStep(int limit = 100000)
{
    for (int frame = 0; frame < limit; ++frame) {
        // The frame number steers the step: 0 starts the load, later numbers poll it, and
        // kWaitLimitFrames makes it give up. The loop must therefore start at 0 and count without
        // gaps.
        if (sysDataBootStep(frame))
            return frame;
        if (frame > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // the worker reads the file
    }
    return -1;
}

// Global because the time source is a plain function pointer and cannot carry state.
std::uint64_t g_now = 0;
std::uint64_t fakeNow() { return g_now; }

// Stands in for the aligned allocator and always refuses.
void* refuseAlignedBlock(std::size_t, std::size_t, const char*) { return nullptr; }

} // namespace

TEST(SystemData, FlagsLiveInTheBlocksLittleEndianWords)
{
    std::memset(sysDataGet().systemDataBlock, 0, kSystemDataBlockSize);
    // Flag n is bit n % 16 of word n / 16, low byte first. Flag 9 is bit 9 of word 0, so bit 1 of
    // byte 1; with flag 8 that byte is 0x03. Flag 1535 is bit 15 of word 95, the top bit of byte
    // 191, and the last one in range.
    for (int n : {0, 8, 9, 16, 1535})
        sysDataSetFlag(n);
    const std::uint8_t* bytes = sysDataGet().systemDataBlock;
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x03) << "flags 8 and 9: the high byte of word 0";
    EXPECT_EQ(bytes[2], 0x01) << "flag 16: word 1";
    EXPECT_EQ(bytes[191], 0x80);
    EXPECT_TRUE(sysDataTestFlag(9));
    EXPECT_FALSE(sysDataTestFlag(10));
    sysDataClearFlag(9);
    EXPECT_FALSE(sysDataTestFlag(9));
    // Flag 8 shares a byte with flag 9, so this shows that clearing touches a single bit.
    EXPECT_TRUE(sysDataTestFlag(8));

    // Outside the block: nothing is read or written.
    sysDataSetFlag(1536);
    sysDataSetFlag(-1);
    EXPECT_FALSE(sysDataTestFlag(1536));
    EXPECT_FALSE(sysDataTestFlag(-1));

    std::uint8_t out[kSystemDataBlockSize];
    sysDataCopyOut(out);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + sizeof out), block());
    std::vector<std::uint8_t> in = testsupport::patternedBytes(kSystemDataBlockSize, 4);
    sysDataCopyIn(in.data());
    EXPECT_EQ(block(), in);
    // A null pointer makes both copies do nothing, and the block keeps its content.
    sysDataCopyIn(nullptr);
    sysDataCopyOut(nullptr);
    EXPECT_EQ(block(), in);
}

TEST(SystemData, ClockMeasuresFromTheLastStartOrTick)
{
    sysDataSetTimeSource(fakeNow);
    g_now = 5'000'000;
    sysDataStartClock();
    g_now = 7'500'000;
    sysDataTickClock();
    // 7,500,000 less the start at 5,000,000.
    EXPECT_EQ(sysDataGetElapsed(), 2'500'000u);
    g_now = 7'600'000;
    sysDataTickClock();
    EXPECT_EQ(sysDataGetElapsed(), 100'000u) << "measured from the last tick";
    // Earlier than the last tick. A plain unsigned subtraction would wrap round to a huge time
    // here; the expected result is 0.
    g_now = 1'000;
    sysDataTickClock();
    EXPECT_EQ(sysDataGetElapsed(), 0u) << "a clock that went back adds nothing";
    // The time source is global; null takes the fake one out again for later tests.
    sysDataSetTimeSource(nullptr);
}

TEST(SystemData, BootLoadsTheBlockOrGoesOnWithZeroes)
{
    systemtest::Storage storage;
    ASSERT_TRUE(storage.started());
    const std::vector<std::uint8_t> saved = testsupport::patternedBytes(kSystemDataBlockSize, 9);

    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything and get the block and
        // the folder as arguments.
        void (*prepare)(const std::vector<std::uint8_t>& saved, const std::filesystem::path& folder);
        bool loads;
    };
    const Case cases[] = {
        {"no file", [](const std::vector<std::uint8_t>&, const std::filesystem::path&) {}, false},
        {"a saved block", [](const std::vector<std::uint8_t>& data, const std::filesystem::path&) {
             ASSERT_TRUE(writeSystemDataFile(data));
         }, true},
        {"a damaged file", [](const std::vector<std::uint8_t>& data, const std::filesystem::path& folder) {
             ASSERT_TRUE(writeSystemDataFile(data));
             std::vector<std::uint8_t> bytes = testsupport::readFile(folder / "systemData_0000.sav");
             // Flips one byte of a valid file. Its length stays right, so a length check alone
             // would not notice the damage.
             bytes[10] ^= 0xFF;
             ASSERT_TRUE(testsupport::writeFile(folder / "systemData_0000.sav", bytes));
         }, false},
        {"a short file", [](const std::vector<std::uint8_t>& data, const std::filesystem::path&) {
             ASSERT_TRUE(writeSystemDataFile(std::vector<std::uint8_t>(data.begin(), data.begin() + 100)));
         }, false},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty folder; otherwise "a damaged file" or "a short file"
        // could meet what an earlier case wrote.
        std::filesystem::remove_all(storage.folder());
        std::filesystem::create_directories(storage.folder());
        c.prepare(saved, storage.folder());
        // 0xEE is neither the saved pattern nor zero, so both outcomes prove that the boot step
        // wrote the block itself.
        std::memset(sysDataGet().systemDataBlock, 0xEE, kSystemDataBlockSize);
        testsupport::ReportCapture reports;
        // Counted before the boot step, which starts the worker; the wait below looks for a return
        // to this number.
        const int liveBefore = threadLiveCount();
        int frames = runBootStep();
        EXPECT_GE(frames, 1) << c.what << ": frame 0 only starts the load";
        EXPECT_EQ(sysDataPoll(), c.loads ? kSysDataSucceeded : kSysDataFailed) << c.what;
        // (A load that outlived the boot's frame limit is joined at the first
        // poll after its end.)
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                sysDataPoll();
                return threadLiveCount() == liveBefore;
            },
            10))
            << c.what << ": the worker is joined once its result is read";
        EXPECT_EQ(block(), c.loads ? saved : std::vector<std::uint8_t>(kSystemDataBlockSize, 0)) << c.what;
        // A good load reports nothing, while each of the others, a missing file included, must
        // leave a report.
        EXPECT_EQ(reports.text().empty(), c.loads) << c.what << ": " << reports.text();
        // The condition on c.loads empties the loop for the case that loads, where the flags
        // follow the saved pattern. In the others the zeroed block must leave the switches off.
        for (int n = 0; n <= 8 && !c.loads; ++n)
            EXPECT_FALSE(sysDataTestFlag(n)) << c.what << ": add-on switch " << n;
    }
    sysDataShutdown();
}

TEST(SystemData, BootGoesOnWhenNoServiceCanBeHad)
{
    systemtest::Storage storage;
    // Ends an existing service, so that the boot step has to ask for a new one and meets the
    // refusing allocator.
    sysDataShutdown();
    AllocatorHooks saved = allocatorHooks();
    ASSERT_TRUE(setAllocatorHooks(saved.alloc, refuseAlignedBlock, saved.free));
    std::memset(sysDataGet().systemDataBlock, 0xEE, kSystemDataBlockSize);
    testsupport::ReportCapture reports;
    EXPECT_TRUE(sysDataBootStep(0)) << "the step ends at once";
    // Put back right after the step: the hooks are global and whatever runs next needs aligned
    // memory again.
    setAllocatorHooks(saved.alloc, saved.allocAligned, saved.free);
    EXPECT_EQ(block(), std::vector<std::uint8_t>(kSystemDataBlockSize, 0));
    EXPECT_NE(reports.text().find("no save service"), std::string::npos) << reports.text();
}

TEST(SystemData, BootStopsWaitingAtTheFrameLimitAndNeverAppliesTheLateAnswer)
{
    systemtest::Storage storage;
    ASSERT_TRUE(storage.started());
    const std::vector<std::uint8_t> saved = testsupport::patternedBytes(kSystemDataBlockSize, 3);
    ASSERT_TRUE(writeSystemDataFile(saved));
    std::memset(sysDataGet().systemDataBlock, 0xEE, kSystemDataBlockSize);
    {
        // The worker waits on the file lock the whole time.
        std::unique_lock<std::recursive_mutex> hold(fileLock());
        // Begins after the lock is taken, so the worker cannot read the file before the frames
        // below are counted.
        testsupport::ReportCapture reports;
        // Frames are counted, not time, so the loop needs no sleep. Frame kWaitLimitFrames - 1
        // must still wait, and the next one ends the step.
        for (int frame = 0; frame < kWaitLimitFrames; ++frame)
            ASSERT_FALSE(sysDataBootStep(frame)) << frame;
        EXPECT_TRUE(sysDataBootStep(kWaitLimitFrames));
        EXPECT_NE(reports.text().find("no answer"), std::string::npos) << reports.text();
        EXPECT_EQ(block(), std::vector<std::uint8_t>(kSystemDataBlockSize, 0));
        EXPECT_FALSE(sysDataLoad()) << "the abandoned worker still owns the buffer";
    }
    // The worker ends now; its bytes are never applied.
    ASSERT_TRUE(testsupport::waitFor([] {
        // Poll comes first because it clears away the ended worker; until then a new load is
        // refused. The wait stops at the first accepted load, so exactly one is started.
        sysDataPoll();
        return sysDataLoad();
    }));
    // The new load may have read the file by now, but its bytes reach the block through a poll,
    // and none has run since it started. Zeroes here therefore mean that the late answer was
    // dropped.
    EXPECT_EQ(block(), std::vector<std::uint8_t>(kSystemDataBlockSize, 0));
    // The load just started is an ordinary one.
    ASSERT_TRUE(testsupport::waitFor([] { return sysDataPoll() != kSysDataRunning; }));
    // Polling again after the end gives the same result, so callers may ask more than once.
    EXPECT_EQ(sysDataPoll(), kSysDataSucceeded);
    EXPECT_EQ(block(), saved);
    sysDataShutdown();
}

TEST(SystemData, TheLoadWorkerSetsTheSaveWorkerDoneFlag)
{
    systemtest::Storage storage;
    // Stays in scope until the hooks are taken out again at the end of the test.
    SaveDataHooks hooks;
    hooks.writeDone = saveSetWriteDone;
    saveDataSetHooks(&hooks);
    // Cleared first, so a set flag can come only from the load below.
    saveClearWriteDone();
    EXPECT_FALSE(saveIsWriteDone());
    // The load is waited for to its end, however long a busy machine makes
    // it (the boot step would give it up at the wait limit, which is not
    // under test here): whoever sees its end finds the flag set.
    ASSERT_TRUE(sysDataLoad());
    // Waits for the end and does not ask for success: no file was written beforehand, and the flag
    // must be set however the load turns out.
    ASSERT_TRUE(testsupport::waitFor([] { return sysDataPoll() != kSysDataRunning; }));
    EXPECT_TRUE(saveIsWriteDone());
    saveClearWriteDone();
    EXPECT_FALSE(saveIsWriteDone());
    saveDataSetHooks(nullptr);
    sysDataShutdown();
}

namespace {

bool g_failWrites = false;
// Fails the write step alone and lets all other steps of the storage run as usual.
bool failWrites(platform::RemoteStorageStep step, std::string_view)
{
    return g_failWrites && step == platform::RemoteStorageStep::Write;
}

// Gives the data of the file on disk, or nothing if the file is not valid. An empty result differs
// from the full blocks it is compared with, so a bad file fails the test. The header is filled in
// only for a valid file.
std::vector<std::uint8_t> savedSystemData(SaveSlotBlock* header = nullptr)
{
    std::vector<std::uint8_t> data;
    SaveSlotBlock block{};
    if (saveSlotReadFile("systemData_0000.sav", &block, &data) != kSaveSlotValid)
        return {};
    if (header != nullptr)
        *header = block;
    return data;
}

std::int32_t waitForSysData()
{
    // The result of the wait is not needed: if time runs out, the poll below returns
    // kSysDataRunning and the caller's comparison fails.
    testsupport::waitFor([] { return sysDataPoll() != kSysDataRunning; });
    return sysDataPoll();
}

} // namespace

TEST(SystemData, SaveRunsWithoutWaitingAndNeverRewritesTheBufferInUse)
{
    systemtest::Storage storage;
    ASSERT_TRUE(storage.started());
    systemtest::Records records;
    progSetClearState(1);
    progSetCharaFlag(7, 2);

    const std::vector<std::uint8_t> first = testsupport::patternedBytes(kSystemDataBlockSize, 11);
    sysDataCopyIn(first.data());
    std::vector<std::uint8_t> changed = first;
    // One changed byte is enough to tell the two blocks apart when the file is read back.
    changed[0] ^= 0xFF;
    {
        std::unique_lock<std::recursive_mutex> hold(fileLock());
        // With the file lock held here the worker cannot finish, so the running state and the
        // refusals below do not depend on timing.
        ASSERT_TRUE(sysDataSave());
        EXPECT_EQ(sysDataPoll(), kSysDataRunning);
        // The block may change while a save runs, because the save works from the bytes it took at
        // its start. The file must hold first, not changed.
        sysDataCopyIn(changed.data());
        EXPECT_FALSE(sysDataSave()) << "the first save still owns the buffer";
        // Load and save share one buffer, so a running save refuses both.
        EXPECT_FALSE(sysDataLoad());
    }
    EXPECT_EQ(waitForSysData(), kSysDataSucceeded);
    SaveSlotBlock header{};
    EXPECT_EQ(savedSystemData(&header), first) << "what was there when the save started";
    EXPECT_STREQ(header.title, "systemData");
    EXPECT_STREQ(header.detail, "systemData");
    EXPECT_STREQ(header.subTitle, "host0:/data/saveicon/icon_2_07.png");

    // A save that fails keeps the previous file.
    g_failWrites = true;
    platform::remoteStorageSetFaultHook(failWrites);
    // The block now holds changed while the file holds first, so the checks below can tell which
    // of them a failed save affected.
    ASSERT_TRUE(sysDataSave());
    EXPECT_EQ(waitForSysData(), kSysDataFailed);
    platform::remoteStorageSetFaultHook(nullptr);
    g_failWrites = false;
    EXPECT_EQ(savedSystemData(), first);
    EXPECT_EQ(block(), changed) << "the block itself is untouched by a failed save";

    // The same block goes through once the fault is gone, so a failed save does not block the next
    // one.
    ASSERT_TRUE(sysDataSave());
    EXPECT_EQ(waitForSysData(), kSysDataSucceeded);
    EXPECT_EQ(savedSystemData(), changed);
    sysDataShutdown();
}
