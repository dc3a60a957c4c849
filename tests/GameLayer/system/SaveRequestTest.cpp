// Save requests run through the frame loop over the real save service and a
// storage folder of the test's own: saves, loads, deletions, scans, lists,
// failures at every step of a save, and a process killed while it saves.
#include "GameLayer/system/SaveRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>


#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "support/RecordRecorder.h"
#include "GameLayer/system/SaveSlotTexts.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/ZrFs.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemTestSupport.h"
#include "support/ScriptedFileList.h"
#include "support/StorageFaults.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// One frame of the parts the requests live in: the task tree, then the
// system callbacks (the save list's steps).
void runRequestFrame()
{
    TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    systemCallbackRunAll();
}

// Frames until the request has finished; the number of frames, or -1.
int runUntilFinished()
{
    for (int frame = 1; frame < 100000; ++frame) {
        runRequestFrame();
        if (smpIsFinished() && !smpIsBusy())
            return frame;
        std::this_thread::sleep_for(std::chrono::microseconds(100)); // the worker reads and writes files
    }
    return -1;
}

// A request from start to end; its result code.
std::int32_t request(int type, int slot, int mode = 0)
{
    if (!smpSaveDataUtility(type, slot, mode) || runUntilFinished() < 0)
        return 12345;
    return smpGetResult();
}

using ScriptedList = testsupport::ScriptedFileList;
using StepCounter = testsupport::StorageStepCounter;

class SaveRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(systemtest::ensureSystemTexts());
        ASSERT_TRUE(TaskRoots::manager != nullptr || TaskRoots::init() == 0);
        ASSERT_TRUE(storage.started());
        ScriptedList::reset({});
        SaveDataHooks hooks = ScriptedList::hooks();
        saveDataSetHooks(&hooks);
    }
    void TearDown() override { saveDataSetHooks(nullptr); }

    // A game whose state the test can recognise by its money.
    void arrangeGame(std::uint64_t money)
    {
        recordRecorder().wallet = money;
        recordRecorder().playerImage.assign(kPcChrImageSize, static_cast<std::uint8_t>(money));
        recordRecorder().name = "Rei";
        progSetLevel(static_cast<int>(money % 90));
    }
    // The storage steps of one save of the slot (which holds a save already).
    int countSaveSteps(int slot)
    {
        StepCounter::arm(-1, false);
        bool saved = save(slot, 100);
        platform::remoteStorageSetFaultHook(nullptr);
        return saved ? StepCounter::count.load() : -1;
    }
    bool save(int slot, std::uint64_t money)
    {
        arrangeGame(money);
        return saveBuildRecord() && request(6, slot) == 0;
    }
    // Loads the slot into an emptied game; the money it brought, or -1.
    std::int64_t load(int slot)
    {
        recordRecorder().wallet = 0;
        if (request(5, slot) != 0 || !smpLoadedIsSave() || !saveApplyLoaded())
            return -1;
        return static_cast<std::int64_t>(recordRecorder().wallet);
    }

    systemtest::Storage storage;
    systemtest::Records records;
};

} // namespace

TEST_F(SaveRequestTest, ADirectSaveLoadsBackWithItsSlotTexts)
{
    progSetCycle(2);
    progSetDay(5);
    progSetFlag(35);
    ASSERT_TRUE(save(3, 4444));
    SaveSlotBlock header{};
    ASSERT_EQ(saveSlotReadFile("SaveData_0003.sav", &header, nullptr), kSaveSlotValid);
    char level[16];
    std::snprintf(level, sizeof level, "Lv %d", static_cast<int>(4444 % 90));
    EXPECT_EQ(std::string(header.title), std::string("Chapter 2 Rei \nCycle 2 Day 5 \n") + level);
    EXPECT_STREQ(header.detail, "Vorlanth\nLeader Rei");
    EXPECT_STREQ(header.subTitle, "host0:/data/saveicon/icon_01.png");

    EXPECT_EQ(load(3), 4444);
    EXPECT_EQ(recordRecorder().playerImage[0], static_cast<std::uint8_t>(4444));

    // A missing slot: the load fails and nothing is applied.
    EXPECT_EQ(request(5, 4), kSaveResultDataMissing);
    EXPECT_EQ(request(1, 0), 0) << "type 1 finishes at once";
    EXPECT_FALSE(smpLoadedIsSave()) << "its header word is 0";
}

TEST_F(SaveRequestTest, OneRequestAtATime)
{
    ASSERT_TRUE(save(1, 10));
    ASSERT_TRUE(smpSaveDataUtility(5, 1, 0));
    EXPECT_FALSE(smpSaveDataUtility(0x10000, 1, 0)) << "dropped: one runs";
    EXPECT_FALSE(saveBuildRecord()) << "the worker may be reading the buffer";
    EXPECT_FALSE(saveApplyLoaded());
    ASSERT_GE(runUntilFinished(), 1);
    EXPECT_EQ(smpGetResult(), 0);
    EXPECT_TRUE(fs::exists(storage.folder() / "SaveData_0001.sav")) << "the dropped delete did nothing";
    EXPECT_FALSE(smpSaveDataUtility(11, 0, 0)) << "no such type";
    EXPECT_FALSE(smpSaveDataUtility(0, 0, 0));
}

TEST_F(SaveRequestTest, TheScanProbesSlots0To20OfBothNames)
{
    struct Case {
        const char* what;
        std::vector<const char*> files;
        bool saveData;
        bool backup;
    };
    const Case cases[] = {
        {"no files: 42 probes, nothing found", {}, false, false},
        {"the last probed slot", {"SaveData_0020.sav"}, true, false},
        {"past the probed slots", {"SaveData_0021.sav", "SDataBP_0021.sav"}, false, false},
        {"the backup name", {"SDataBP_0000.sav"}, false, true},
        {"both", {"SaveData_0007.sav", "SDataBP_0020.sav"}, true, true},
    };
    std::vector<std::uint8_t> data(64, 1);
    for (const Case& c : cases) {
        fs::remove_all(storage.folder());
        fs::create_directories(storage.folder());
        for (const char* name : c.files) {
            SaveSlotRecord slot{};
            ASSERT_TRUE(saveSlotWrite(slot, {name, data.data(), static_cast<std::int32_t>(data.size())}));
        }
        EXPECT_EQ(request(9, 0), 0) << c.what;
        EXPECT_EQ(smpSlotSetExists(0), c.saveData) << c.what;
        EXPECT_EQ(smpSlotSetExists(1), c.backup) << c.what;
        EXPECT_FALSE(smpSlotSetExists(2));
    }
}

TEST_F(SaveRequestTest, DeletionsAndTheBackupName)
{
    ASSERT_TRUE(save(2, 20));
    arrangeGame(30);
    ASSERT_TRUE(saveBuildRecord());
    ASSERT_EQ(request(6, 2, 1), 0) << "mode 1 saves under the backup name";
    EXPECT_TRUE(fs::exists(storage.folder() / "SDataBP_0002.sav"));

    // Type 7 deletes the slot a list chose, and finishes like a direct delete.
    EXPECT_EQ(request(7, 2), 0);
    EXPECT_FALSE(fs::exists(storage.folder() / "SaveData_0002.sav"));
    EXPECT_NE(request(7, 2), 0) << "nothing left to delete";
    EXPECT_EQ(request(0x10000, 2, 1), 0);
    EXPECT_FALSE(fs::exists(storage.folder() / "SDataBP_0002.sav"));
    EXPECT_NE(request(0x10000, 2, 1), 0);
}

TEST_F(SaveRequestTest, ListRequestsReportThePickedSlot)
{
    // Save through the list: the player picks slot 4.
    arrangeGame(40);
    ASSERT_TRUE(saveBuildRecord());
    ScriptedList::answers = {-1, -1, 4};
    EXPECT_EQ(request(4, 0), 0);
    EXPECT_EQ(smpGetChosenSlot(), 4);
    EXPECT_TRUE(fs::exists(storage.folder() / "SaveData_0004.sav"));

    // Load through the list.
    recordRecorder().wallet = 0;
    ScriptedList::answers = {4};
    EXPECT_EQ(request(3, 0), 0);
    EXPECT_EQ(smpGetChosenSlot(), 4);
    ASSERT_TRUE(smpLoadedIsSave());
    ASSERT_TRUE(saveApplyLoaded());
    EXPECT_EQ(recordRecorder().wallet, 40u);

    // A cancelled list.
    ScriptedList::answers = {-2};
    EXPECT_EQ(request(3, 0), kSaveResultCancelled);
    EXPECT_EQ(smpGetChosenSlot(), -1);

    // Delete through the list.
    ScriptedList::answers = {4};
    EXPECT_EQ(request(8, 0), 0);
    EXPECT_FALSE(fs::exists(storage.folder() / "SaveData_0004.sav"));

    // Without a file list the dialog cannot open: the request still ends.
    saveDataSetHooks(nullptr);
    EXPECT_EQ(request(3, 0), kSmpResultRefused);
}

namespace {
void* refuseAligned(std::size_t, std::size_t, const char*) { return nullptr; }
} // namespace

TEST_F(SaveRequestTest, ARequestWithoutAServiceEndsWithAFailure)
{
    AllocatorHooks saved = allocatorHooks();
    ASSERT_TRUE(setAllocatorHooks(saved.alloc, refuseAligned, saved.free));
    std::int32_t result = request(6, 1);
    setAllocatorHooks(saved.alloc, saved.allocAligned, saved.free);
    EXPECT_EQ(result, kSmpResultNoService);
    EXPECT_TRUE(smpIsFinished());
    EXPECT_EQ(request(1, 0), 0) << "the next request runs";
}


TEST_F(SaveRequestTest, ASaveFailingAtAnyStepLeavesThePreviousSaveToLoad)
{
    ASSERT_TRUE(save(5, 100));
    const int steps = countSaveSteps(5);
    ASSERT_GE(steps, 7);

    for (int failing = 0; failing < steps; ++failing) {
        ASSERT_TRUE(save(5, 100));
        StepCounter::arm(failing, false);
        arrangeGame(200);
        ASSERT_TRUE(saveBuildRecord());
        EXPECT_NE(request(6, 5), 0) << "step " << failing << ": the failure is reported";
        platform::remoteStorageSetFaultHook(nullptr);
        EXPECT_EQ(load(5), 100) << "step " << failing;
    }
}

TEST_F(SaveRequestTest, AProcessKilledWhileSavingLeavesTheOldOrTheNewSave)
{
    ASSERT_TRUE(save(9, 100));
    const int steps = countSaveSteps(9);
    ASSERT_GE(steps, 7);

    std::set<std::int64_t> outcomes;
    for (int killAt = 0; killAt <= steps; ++killAt) {
        ASSERT_TRUE(save(9, 100));
        // The child saves the newer game on its own worker thread; the file
        // layer's loader rests while the process forks.
        ZrFs_Stop();
        const ::testing::AssertionResult ended = testsupport::saveInKilledChild(killAt, steps, [&] {
            arrangeGame(200);
            return saveBuildRecord() && request(6, 9) == 0;
        });
        ASSERT_TRUE(ZrFs_Start());
        ASSERT_TRUE(ended);
        // The next start of the program finds what the killed one left.
        std::int64_t money = load(9);
        EXPECT_TRUE(money == 100 || money == 200) << "step " << killAt << ": " << money;
        outcomes.insert(money);
    }
    EXPECT_EQ(outcomes, (std::set<std::int64_t>{100, 200}));
}

// A request whose task ends before its last step (its parent went) joins its
// worker and frees its service then, not at some later request.
TEST_F(SaveRequestTest, ARequestEndedEarlyJoinsItsWorker)
{
    arrangeGame(100);
    ASSERT_TRUE(saveBuildRecord());
    const int liveBefore = threadLiveCount();
    ASSERT_TRUE(smpSaveDataUtility(6, 1, 0));
    for (int frame = 0; frame < 10000 && threadLiveCount() == liveBefore; ++frame)
        runRequestFrame();
    ASSERT_GT(threadLiveCount(), liveBefore) << "no worker started";
    Task* requestTaskOf = nullptr;
    for (int n = 0; n < TaskRoots::manager->getChildCount(TaskRoots::work); ++n) {
        Task* child = TaskRoots::manager->getChild(TaskRoots::work, n);
        if (std::strcmp(TaskRoots::manager->getTaskName(child), "smpSaveDataUtility") == 0)
            requestTaskOf = child;
    }
    ASSERT_NE(requestTaskOf, nullptr);
    TaskRoots::manager->killTask(requestTaskOf);
    EXPECT_EQ(threadLiveCount(), liveBefore);
    EXPECT_FALSE(smpIsBusy());
    runRequestFrame();
}

TEST_F(SaveRequestTest, TheErrorTextIsCutToTheCallersBuffer)
{
    char text[64];
    EXPECT_EQ(smpGetErrorText(text, sizeof text), 1);
    EXPECT_STREQ(text, "The game could not be saved.");
    char small[8];
    smpGetErrorText(small, sizeof small);
    EXPECT_STREQ(small, "The gam");
}
