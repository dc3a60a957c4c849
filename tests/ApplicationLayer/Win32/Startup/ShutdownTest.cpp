// Shut-down with a system data save still on its worker (exit chosen right
// after a settings change): the game's shut-down lets it finish before the
// save service ends, so the file is whole and the save reports success.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/system/SystemData.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/TestSupport.h"

namespace {

TEST(Shutdown, ASystemDataSaveStillRunningFinishesBeforeTheSaveServiceEnds)
{
    GameMemory::init();
    testsupport::TempDir dir;
    platform::remoteStorageSetFolder(dir.path());
    ASSERT_TRUE(platform::storeStart());
    const std::vector<std::uint8_t> block = testsupport::patternedBytes(kSystemDataBlockSize, 5);
    sysDataCopyIn(block.data());

    // Another holder of the file lock keeps the save's worker waiting until
    // well after shut-down has begun.
    std::promise<void> locked;
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> hold(fileLock());
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    locked.get_future().wait();
    ASSERT_TRUE(sysDataSave());
    EXPECT_EQ(sysDataPoll(), kSysDataRunning);
    gameShutdown();
    holder.join();

    EXPECT_EQ(sysDataPoll(), kSysDataSucceeded);
    std::vector<std::uint8_t> saved;
    EXPECT_EQ(saveSlotReadFile("systemData_0000.sav", nullptr, &saved), kSaveSlotValid);
    EXPECT_EQ(saved, block);
    platform::storeShutdown();
    platform::remoteStorageSetFolder({});
}

// A game closed while the floor's map model has loaded, before the model
// entered the scene: its loader thread has ended and is joined at the end.
TEST(Shutdown, TheMapModelsLoaderThreadIsJoined)
{
    GameMemory::init();
    const int before = threadLiveCount();
    modelEnableLoaderThreads();
    dunCreateMapModel(0);
    mapMdlGet()->setLook(1, 0);
    EXPECT_EQ(threadLiveCount(), before + 1) << "Load MapMdl";
    ASSERT_TRUE(testsupport::waitFor([] {
        modelPumpLoads();
        return mapMdlGet()->queryA() != 0;
    }, 60));
    gameShutdown();
    EXPECT_EQ(threadLiveCount(), before);
    EXPECT_EQ(dunGetMapModel(), nullptr);
}

} // namespace
