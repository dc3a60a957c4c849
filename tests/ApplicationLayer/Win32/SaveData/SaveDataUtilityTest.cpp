// The save-data service over a temporary storage folder: direct requests,
// list requests with a scripted file list, and their results.
#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "SystemLayer/core/SystemCallback.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"
#include "support/ScriptedFileList.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using ScriptedList = testsupport::ScriptedFileList;

// Direct requests run on a worker thread, so the helpers start one, wait until workerState is idle
// and only then read the result code. List requests move forward only when a frame runs the system
// callbacks; the scripted list decides there which slot is picked, and listStep falls back to 0 at
// the end.
class SaveDataService : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::remoteStorageSetFolder(dir.path() / "remote");
        ASSERT_TRUE(platform::storeStart());
        ScriptedList::reset({});
        SaveDataHooks hooks = ScriptedList::hooks();
        saveDataSetHooks(&hooks);
        service = saveDataUtilityCreate();
        ASSERT_NE(service, nullptr);
        // The first argument is the prefix of the label written to a slot: with "FILE " a save to
        // slot 3 is labelled "FILE 3".
        service->SetListParam("FILE ", 50, "SAVE");
        std::snprintf(texts.title, sizeof texts.title, "Floor 9");
        std::snprintf(texts.detail, sizeof texts.detail, "Four members");
        std::snprintf(texts.subTitle, sizeof texts.subTitle, "Chapter 1");
    }
    void TearDown() override
    {
        // The service goes first, while its hooks, store and storage folder are still in place.
        // The fault hook is cleared here as well, because a failed ASSERT can leave a test before
        // its own reset.
        EXPECT_EQ(saveDataUtilityDelete(&service), 0);
        EXPECT_EQ(service, nullptr);
        saveDataSetHooks(nullptr);
        platform::remoteStorageSetFaultHook(nullptr);
        platform::storeShutdown();
        platform::remoteStorageSetFolder({});
    }

    // Each request points at the fixture's texts and holds no copy, so a change to texts after
    // this call still reaches a request made later.
    SaveDataFile file(const char* name, int slot)
    {
        SaveDataFile f{};
        std::snprintf(f.name, sizeof f.name, "%s", name);
        f.slot = slot;
        f.texts = &texts;
        return f;
    }
    // Waits for a direct request's worker to finish.
    bool waitIdle()
    {
        // Until the worker is idle it may still be writing the result code or the caller's buffer,
        // so neither is read before this returns true.
        return testsupport::waitFor([&] { return service->workerState.load() == kSaveWorkerIdle; }, 20);
    }
    // Runs frames until the list request has ended; the number of frames.
    int runFrames()
    {
        // The cap turns a request that never ends into -1, which the callers' checks reject,
        // instead of a hang. With 200 microseconds of sleep per turn it allows at least four
        // seconds, and the sleep gives a worker time to run.
        for (int frame = 1; frame < 20000; ++frame) {
            systemCallbackRunAll();
            if (service->listStep == 0)
                return frame;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return -1;
    }
    std::int32_t save(const char* name, int slot, const std::vector<std::uint8_t>& data)
    {
        SaveDataFile f = file(name, slot);
        // A refused request or a worker that does not finish gives 12345, a value no test expects,
        // so it cannot pass for a result code. The other helpers do the same.
        if (service->Save(&f, static_cast<std::int32_t>(data.size()), data.data()) != 0 || !waitIdle())
            return 12345;
        return service->GetResultCode();
    }
    std::int32_t load(const char* name, int slot, std::vector<std::uint8_t>& buffer)
    {
        SaveDataFile f = file(name, slot);
        if (service->Load(&f, static_cast<std::int32_t>(buffer.size()), buffer.data()) != 0 || !waitIdle())
            return 12345;
        return service->GetResultCode();
    }
    std::int32_t exist(const char* name, int slot)
    {
        SaveDataFile f = file(name, slot);
        if (service->Exist(&f) != 0 || !waitIdle())
            return 12345;
        return service->GetResultCode();
    }
    std::int32_t remove(const char* name, int slot)
    {
        SaveDataFile f = file(name, slot);
        if (service->Delete(&f) != 0 || !waitIdle())
            return 12345;
        return service->GetResultCode();
    }
    fs::path path(const char* name) const { return dir.path() / "remote" / name; }

    testsupport::TempDir dir;
    IWinSaveDataUtility* service = nullptr;
    SaveDataTexts texts{};
};

} // namespace

TEST_F(SaveDataService, DirectSaveLoadExistAndDelete)
{
    std::vector<std::uint8_t> data = testsupport::patternedBytes(326552, 1);
    ASSERT_EQ(save("SaveData", 3, data), kSaveResultOk);
    EXPECT_EQ(service->GetResultValue(), 0);
    EXPECT_EQ(service->workerState.load(), kSaveWorkerIdle);

    SaveSlotBlock block{};
    ASSERT_EQ(saveSlotRead(3, &block), kSaveSlotValid);
    EXPECT_STREQ(block.label, "FILE 3");
    EXPECT_STREQ(block.title, "Floor 9");
    EXPECT_STREQ(block.detail, "Four members");
    EXPECT_STREQ(block.subTitle, "Chapter 1");

    std::vector<std::uint8_t> buffer(data.size());
    ASSERT_EQ(load("SaveData", 3, buffer), kSaveResultOk);
    EXPECT_TRUE(buffer == data);
    EXPECT_EQ(ScriptedList::writeDone.load(std::memory_order_acquire), 1) << "the load worker tells the game it has finished";

    EXPECT_EQ(exist("SaveData", 3), kSaveResultOk);
    EXPECT_EQ(remove("SaveData", 3), kSaveResultOk);
    // Once the slot is gone each request reports it with its own code: existence gives not found,
    // load gives data missing, and a second delete gives slot files missing.
    EXPECT_EQ(exist("SaveData", 3), kSaveResultNotFound);
    EXPECT_EQ(load("SaveData", 3, buffer), kSaveResultDataMissing);
    EXPECT_EQ(remove("SaveData", 3), kSaveResultSlotFilesMissing);
}

TEST_F(SaveDataService, LoadResults)
{
    std::vector<std::uint8_t> data = testsupport::patternedBytes(192, 2);
    ASSERT_EQ(save("systemData", 0, data), kSaveResultOk);

    // Asking for 500 bytes of a 192-byte file gives 192 as the result code, not kSaveResultOk, and
    // leaves the buffer from index 192 on as it was. The opposite case, asking for 100 of the 192,
    // is plain success and does not tell that more exists.
    std::vector<std::uint8_t> larger(500, 0xAA);
    EXPECT_EQ(load("systemData", 0, larger), 192) << "a short file gives its length";
    EXPECT_TRUE(std::equal(data.begin(), data.end(), larger.begin()));
    EXPECT_EQ(larger[192], 0xAA);

    std::vector<std::uint8_t> smaller(100);
    EXPECT_EQ(load("systemData", 0, smaller), kSaveResultOk) << "the asked-for bytes came";
    EXPECT_TRUE(std::equal(smaller.begin(), smaller.end(), data.begin()));

    std::vector<std::uint8_t> missing(10);
    EXPECT_EQ(load("systemData", 1, missing), kSaveResultDataMissing);
    EXPECT_EQ(service->workerState.load(), kSaveWorkerIdle);
}

namespace {

// The worker's state as the load's done hook saw it (-1: not called).
IWinSaveDataUtility* g_watched = nullptr;
// Atomic because the worker thread writes it and the test reads it. The hook has no captures, so
// the value must live outside the test.
std::atomic<std::int32_t> g_stateAtDone{-1};

} // namespace

TEST_F(SaveDataService, ALoadTellsTheGameItHasFinishedBeforeItsEndIsSeen)
{
    // Whoever sees the load's end must find the done flag set: the hook runs
    // while the worker still counts as working, whatever the load's outcome.
    ASSERT_EQ(save("systemData", 0, testsupport::patternedBytes(192, 4)), kSaveResultOk);
    struct Case {
        const char* what;
        int slot;
        std::size_t size;
        std::int32_t result;
    };
    const Case cases[] = {
        {"a whole load", 0, 192, kSaveResultOk},
        {"a short file", 0, 500, 192},
        {"a missing slot", 1, 10, kSaveResultDataMissing},
    };
    g_watched = service;
    SaveDataHooks hooks = ScriptedList::hooks();
    // Only this hook is replaced; the others stay those of the scripted list.
    hooks.writeDone = [] { g_stateAtDone.store(g_watched->workerState.load(std::memory_order_acquire)); };
    saveDataSetHooks(&hooks);
    for (const Case& c : cases) {
        // Without the reset, a case whose hook did not run would pass on the value left by the
        // case before.
        g_stateAtDone = -1;
        std::vector<std::uint8_t> buffer(c.size);
        EXPECT_EQ(load("systemData", c.slot, buffer), c.result) << c.what;
        EXPECT_EQ(g_stateAtDone.load(), kSaveWorkerWorking) << c.what;
    }
    g_watched = nullptr;
}

TEST_F(SaveDataService, DamagedSlotsLoadNothingAndAreReplacedBySaves)
{
    struct Case {
        const char* what;
        const char* file;
        std::size_t at;
    };
    const Case cases[] = {
        {"a byte of the data", "SaveData_0004.sav", 10},
        {"a byte of the header's title", "SaveData_0004.savslot", 40 + 68},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data = testsupport::patternedBytes(4000, 3);
        ASSERT_EQ(save("SaveData", 4, data), kSaveResultOk);
        std::vector<std::uint8_t> bytes = testsupport::readFile(path(c.file));
        // Flipping one bit keeps the file's length, so only a check of the contents can notice the
        // damage. Both the data file and the slot header have to be covered.
        bytes[c.at] ^= 0x20;
        testsupport::writeFile(path(c.file), bytes);

        std::vector<std::uint8_t> buffer(data.size(), 0x55);
        EXPECT_EQ(load("SaveData", 4, buffer), kSaveResultNothingRead) << c.what;
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(data.size(), 0x55)) << c.what << ": the buffer is untouched";
        EXPECT_EQ(exist("SaveData", 4), kSaveResultNotFound) << c.what << ": existence agrees with load";

        std::vector<std::uint8_t> fresh = testsupport::patternedBytes(3000, 4);
        // The save goes straight over the damaged slot, with no delete first, and is 1000 bytes
        // shorter than the old data.
        ASSERT_EQ(save("SaveData", 4, fresh), kSaveResultOk) << c.what;
        EXPECT_EQ(saveSlotRead(4, nullptr), kSaveSlotValid) << c.what;
        std::vector<std::uint8_t> reloaded(fresh.size());
        EXPECT_EQ(load("SaveData", 4, reloaded), kSaveResultOk) << c.what;
        EXPECT_EQ(reloaded, fresh) << c.what;
    }
}

// A slot number alone does not identify a save: name and number together form the file names, with
// the number padded to four digits, as in SDataBP_0001.sav and its .savslot partner. Two names can
// therefore share slot 1, and deleting one leaves the other.
TEST_F(SaveDataService, EveryRequestUsesTheNameItWasGiven)
{
    std::vector<std::uint8_t> card = testsupport::patternedBytes(60824, 5);
    std::vector<std::uint8_t> dungeon = testsupport::patternedBytes(1000, 6);
    ASSERT_EQ(save("SDataBP", 1, card), kSaveResultOk);
    ASSERT_EQ(save("SaveData", 1, dungeon), kSaveResultOk);
    EXPECT_TRUE(fs::exists(path("SDataBP_0001.sav")));
    EXPECT_TRUE(fs::exists(path("SDataBP_0001.savslot")));

    EXPECT_EQ(exist("SDataBP", 1), kSaveResultOk);
    std::vector<std::uint8_t> buffer(card.size());
    EXPECT_EQ(load("SDataBP", 1, buffer), kSaveResultOk);
    EXPECT_EQ(buffer, card);
    EXPECT_EQ(remove("SDataBP", 1), kSaveResultOk);
    EXPECT_EQ(exist("SDataBP", 1), kSaveResultNotFound);
    EXPECT_EQ(exist("SaveData", 1), kSaveResultOk) << "the other pair of slot 1 is untouched";
}

TEST_F(SaveDataService, ExistLeavesTheResultValueAlone)
{
    // Returning true makes the storage step fail, here for every step. The save then leaves its
    // need in the result value: 700 bytes of data plus 884 give 1584, which the later existence
    // request must not overwrite.
    platform::remoteStorageSetFaultHook([](platform::RemoteStorageStep, std::string_view) { return true; });
    std::vector<std::uint8_t> data = testsupport::patternedBytes(700, 7);
    EXPECT_EQ(save("SaveData", 8, data), kSaveResultNoSpace);
    EXPECT_EQ(service->GetResultValue(), 700 + 884) << "the bytes a save needs";
    // Storage has to work again before the next request, so that not found comes from the absent
    // slot and not from a failed step.
    platform::remoteStorageSetFaultHook(nullptr);
    EXPECT_EQ(exist("SaveData", 8), kSaveResultNotFound);
    EXPECT_EQ(service->GetResultValue(), 700 + 884);
}

TEST_F(SaveDataService, RequestsWithSomethingMissingAreRefused)
{
    std::vector<std::uint8_t> data(16);
    SaveDataFile f = file("SaveData", 1);
    // Missing texts are tested on the two saving requests, since a save writes them into the slot
    // header. Refusals come back at once as -1 and start no worker, which the idle check at the
    // end confirms.
    SaveDataFile noTexts = f;
    noTexts.texts = nullptr;
    EXPECT_EQ(service->Save(nullptr, 16, data.data()), -1);
    EXPECT_EQ(service->Save(&noTexts, 16, data.data()), -1);
    EXPECT_EQ(service->Save(&f, 0, data.data()), -1);
    EXPECT_EQ(service->Save(&f, 16, nullptr), -1);
    EXPECT_EQ(service->Load(&f, 16, nullptr), -1);
    EXPECT_EQ(service->Delete(nullptr), -1);
    EXPECT_EQ(service->Exist(nullptr), -1);
    EXPECT_EQ(service->StartDialog(kSaveModeListSave, &noTexts, 16, data.data()), -1);
    EXPECT_EQ(service->StartDialog(kSaveModeSave, &f, 16, data.data()), -1) << "not a list mode";
    EXPECT_EQ(service->workerState.load(), kSaveWorkerIdle);
    EXPECT_EQ(saveDataUtilityDelete(nullptr), 0);
}

// ---- list requests ------------------------------------------------------------------------

TEST_F(SaveDataService, ListSaveWritesThePickedSlot)
{
    std::vector<std::uint8_t> data = testsupport::patternedBytes(5000, 8);
    SaveDataFile f = file("SaveData", 0);
    // Each entry is the list's answer to one poll: -1 keeps it open, and 7 picks that slot. The
    // request itself names slot 0, so finding the data in slot 7 shows that the pick decides.
    ScriptedList::reset({-1, -1, 7});
    ASSERT_EQ(service->StartDialog(kSaveModeListSave, &f, static_cast<std::int32_t>(data.size()), data.data()), 0);
    EXPECT_EQ(ScriptedList::opened, 1);
    EXPECT_EQ(ScriptedList::openedAsSave, 1);
    EXPECT_EQ(service->mode, kSaveModeListSave);
    // StartDialog opens the list before any frame has run and leaves the step at 1; runFrames
    // takes a step of 0 as the end, so this must not be 0 yet.
    EXPECT_EQ(service->listStep, 1);
    ASSERT_GT(runFrames(), 0);
    EXPECT_EQ(service->GetResultCode(), kSaveResultOk);
    EXPECT_EQ(service->workerState.load(), kSaveWorkerIdle);
    EXPECT_EQ(service->mode, kSaveModeIdle);
    EXPECT_EQ(ScriptedList::closed, 1);
    EXPECT_EQ(service->slotList, nullptr) << "the slot list is freed at the end";

    SaveSlotBlock block{};
    ASSERT_EQ(saveSlotRead(7, &block), kSaveSlotValid);
    EXPECT_STREQ(block.label, "FILE 7");
    EXPECT_STREQ(block.title, "Floor 9");
}

TEST_F(SaveDataService, ListLoadAndDeleteOfAValidSlot)
{
    std::vector<std::uint8_t> data = testsupport::patternedBytes(2048, 9);
    ASSERT_EQ(save("SaveData", 12, data), kSaveResultOk);

    std::vector<std::uint8_t> buffer(data.size());
    SaveDataFile f = file("SaveData", 0);
    ScriptedList::reset({12});
    ASSERT_EQ(service->StartDialog(kSaveModeListLoad, &f, static_cast<std::int32_t>(buffer.size()), buffer.data()),
              0);
    EXPECT_EQ(ScriptedList::openedAsSave, 0);
    ASSERT_GT(runFrames(), 0);
    EXPECT_EQ(service->GetResultCode(), kSaveResultOk);
    EXPECT_EQ(buffer, data);
    EXPECT_STREQ(service->selectedSlotBlock.title, "Floor 9") << "the picked slot's block is kept";

    // The script was used up by the load, so it is set again before the second list.
    ScriptedList::reset({12});
    // A delete moves no data, so a size of 0 and a null buffer are accepted here.
    ASSERT_EQ(service->StartDialog(kSaveModeListDelete, &f, 0, nullptr), 0);
    ASSERT_GT(runFrames(), 0);
    EXPECT_EQ(service->GetResultCode(), kSaveResultOk);
    EXPECT_EQ(saveSlotRead(12, nullptr), kSaveSlotMissing);
}

TEST_F(SaveDataService, ACancelledListEndsQuicklyWithItsOwnResult)
{
    ASSERT_EQ(save("SaveData", 2, testsupport::patternedBytes(100, 1)), kSaveResultOk); // the previous result is success

    std::vector<std::uint8_t> buffer(100);
    SaveDataFile f = file("SaveData", 0);
    // -2 is the list's answer for a cancel. The earlier save left a success code behind, so the
    // request must store its own result even though it ends without a worker.
    ScriptedList::reset({-2});
    ASSERT_EQ(service->StartDialog(kSaveModeListLoad, &f, 100, buffer.data()), 0);
    EXPECT_EQ(runFrames(), 2) << "within two frames";
    EXPECT_EQ(service->GetResultCode(), kSaveResultCancelled) << "never the previous request's success";
    EXPECT_EQ(ScriptedList::writeDone.load(std::memory_order_acquire), 0) << "no worker ran";
    EXPECT_EQ(ScriptedList::closed, 1);
}

TEST_F(SaveDataService, QuittingDuringASaveListSavesNothing)
{
    std::vector<std::uint8_t> data = testsupport::patternedBytes(100, 2);
    SaveDataFile f = file("SaveData", 0);
    ScriptedList::reset({});
    // Set after the reset, with an empty script, so nothing is ever picked and the quit has to end
    // the list. The request names slot 0, which must not be taken as a choice.
    ScriptedList::quit = true;
    ASSERT_EQ(service->StartDialog(kSaveModeListSave, &f, 100, data.data()), 0);
    ASSERT_GT(runFrames(), 0);
    EXPECT_EQ(service->GetResultCode(), kSaveResultCancelled);
    EXPECT_TRUE(fs::is_empty(dir.path() / "remote")) << "slot 0 was not written";
}

TEST_F(SaveDataService, ListLoadOfADamagedSlotStartsNoWorker)
{
    ASSERT_EQ(save("SaveData", 6, testsupport::patternedBytes(300, 3)), kSaveResultOk);
    std::vector<std::uint8_t> bytes = testsupport::readFile(path("SaveData_0006.sav"));
    // One changed bit is enough for the slot to fail its check when picked. The request then ends
    // with the same code as a direct load of a damaged slot, but the done flag stays 0 and the
    // buffer keeps its filler.
    bytes[0] ^= 1;
    testsupport::writeFile(path("SaveData_0006.sav"), bytes);

    std::vector<std::uint8_t> buffer(300, 0x77);
    SaveDataFile f = file("SaveData", 0);
    ScriptedList::reset({6});
    ASSERT_EQ(service->StartDialog(kSaveModeListLoad, &f, 300, buffer.data()), 0);
    ASSERT_GT(runFrames(), 0);
    EXPECT_EQ(service->GetResultCode(), kSaveResultNothingRead);
    EXPECT_EQ(ScriptedList::writeDone.load(std::memory_order_acquire), 0);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(300, 0x77));
}

TEST_F(SaveDataService, AListSaveOnAFullStorageReportsTheSpaceNeeded)
{
    // Only the write step fails; the other storage steps go on as usual. The space reported is
    // 326552 + 884 = 327436 bytes, and the failed save must leave no slot behind.
    platform::remoteStorageSetFaultHook([](platform::RemoteStorageStep step, std::string_view) {
        return step == platform::RemoteStorageStep::Write;
    });
    std::vector<std::uint8_t> data = testsupport::patternedBytes(326552, 4);
    SaveDataFile f = file("SaveData", 0);
    ScriptedList::reset({3});
    ASSERT_EQ(service->StartDialog(kSaveModeListSave, &f, static_cast<std::int32_t>(data.size()), data.data()), 0);
    ASSERT_GT(runFrames(), 0);
    EXPECT_EQ(service->GetResultCode(), kSaveResultNoSpace);
    EXPECT_EQ(service->GetResultValue(), 326552 + 884);
    EXPECT_EQ(saveSlotRead(3, nullptr), kSaveSlotMissing);
}

TEST_F(SaveDataService, FullTextFieldsAreCutNotOverread)
{
    // With each field filled to its last byte, a copy that looks for a terminator would run past
    // the end. The block has to hold the text cut by one character for its own terminator, such as
    // 127 of the title.
    std::memset(texts.title, 'T', sizeof texts.title); // no terminator anywhere
    std::memset(texts.detail, 'D', sizeof texts.detail);
    std::memset(texts.subTitle, 'S', sizeof texts.subTitle);
    SaveDataFile f = file("SaveData", 1);
    // Done after file(), whose snprintf would have put a terminator into the name.
    std::memset(f.name, 'N', sizeof f.name);
    std::vector<std::uint8_t> data = testsupport::patternedBytes(64, 1);
    ASSERT_EQ(service->Save(&f, 64, data.data()), 0);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(service->GetResultCode(), kSaveResultOk);

    std::string name = std::string(63, 'N') + "_0001.sav";
    SaveSlotBlock block{};
    // saveSlotRead takes only a slot number, so a save under another name is read back through its
    // full file name, built from the 63 characters kept.
    ASSERT_EQ(saveSlotReadFile(name.c_str(), &block, nullptr), kSaveSlotValid);
    EXPECT_EQ(std::string(block.title), std::string(127, 'T'));
    EXPECT_EQ(std::string(block.detail), std::string(511, 'D'));
    EXPECT_EQ(std::string(block.subTitle), std::string(63, 'S'));
}
