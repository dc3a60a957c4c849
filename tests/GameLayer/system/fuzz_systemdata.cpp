// Fuzzes the "systemData" load: the input is stored as the slot's data file
// (with a header that checks out) and loaded as at boot; then every
// flag of the block is read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "GameLayer/system/SystemData.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"

namespace {

bool startStorage()
{
    static const bool started = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorlanth-fuzz-systemdata";
        std::filesystem::create_directories(folder);
        platform::remoteStorageSetFolder(folder);
        return platform::storeStart();
    }();
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!startStorage() || size > 4096)
        return 0;
    SaveSlotRecord slot{};
    if (size > 0)
        saveSlotWrite(slot, {"systemData_0000.sav", data, static_cast<std::int32_t>(size)});
    else
        saveSlotDelete("systemData_0000.sav");
    // The load as boot starts it, waited for without the frame limit.
    if (sysDataLoad())
        while (sysDataPoll() == kSysDataRunning)
            std::this_thread::yield();
    int set = 0;
    for (int n = -1; n <= 1536; ++n)
        set += sysDataTestFlag(n) ? 1 : 0;
    return set < 0 ? 1 : 0;
}
