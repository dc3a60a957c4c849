/*
 * Keeps the system data record in memory and moves its block to and from the save service, one
 * request at a time. A request fills g_file and g_buffer and hands them to the service's worker;
 * sysDataPoll later sees the worker idle, joins it and applies the result. Starting a request
 * polls first, so a finished one is settled before the shared buffer is used again. Boot drives
 * the load frame by frame and may give up on it, in which case g_abandoned keeps the late result
 * out of the block. The flag functions work on the block directly and the clock functions on the
 * two time fields.
 */
#include "GameLayer/system/SystemData.h"

#include <cstring>

#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"
#include "GameLayer/system/SaveIcons.h"
#include "Platform/Clock.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

constexpr int kFlagCount = static_cast<int>(kSystemDataBlockSize) * 8;

enum class RequestKind { None, Load, Save };

SystemDataRecord g_record{};
SysDataTimeSource g_timeSource = nullptr;

// The request in flight. The buffer belongs to the worker from the start of
// a request until the service is idle again.
IWinSaveDataUtility* g_service = nullptr;
std::uint8_t g_buffer[kSystemDataBlockSize] = {};
SaveDataFile g_file{};
SaveDataTexts g_texts{};
RequestKind g_kind = RequestKind::None;
std::int32_t g_state = kSysDataIdle;
// A load boot gave up on: its result, whenever it comes, is not applied.
bool g_abandoned = false;

std::uint64_t now()
{
    if (g_timeSource != nullptr)
        return g_timeSource();
    // The integer division drops the part below a millisecond: 1234567 becomes 1234000. A replaced
    // time source is used as it is, without this rounding.
    return platform::clockMicroseconds() / 1000u * 1000u;
}

bool serviceIdle()
{
    // Without a service there is no worker, which counts as idle. The acquire order keeps later
    // reads of g_buffer from being moved ahead of this check.
    return g_service == nullptr || g_service->workerState.load(std::memory_order_acquire) == kSaveWorkerIdle;
}

bool readyForRequest()
{
    // A load that has ended but was not polled yet is applied here; otherwise the new request
    // would overwrite its bytes in g_buffer.
    sysDataPoll();
    if (!serviceIdle()) {
        diagPrint("systemData: a request is still running\n");
        return false;
    }
    if (g_service == nullptr)
        g_service = saveDataUtilityCreate();
    if (g_service == nullptr) {
        diagPrint("systemData: no save service\n");
        return false;
    }
    // Zeroing the whole record terminates the copied name and drops the texts pointer left by an
    // earlier save, so a load goes out without texts.
    std::memset(&g_file, 0, sizeof g_file);
    std::memcpy(g_file.name, kSystemDataName, std::strlen(kSystemDataName));
    g_file.slot = 0;
    return true;
}

} // namespace

SystemDataRecord& sysDataGet() { return g_record; }

void sysDataSetTimeSource(SysDataTimeSource source) { g_timeSource = source; }

void sysDataStartClock() { g_record.clockStartUs = now(); }

void sysDataTickClock()
{
    std::uint64_t current = now();
    // A clock that reads earlier than the start, possible after the time source is changed, gives
    // 0 instead of a huge unsigned difference.
    g_record.clockElapsedUs = current >= g_record.clockStartUs ? current - g_record.clockStartUs : 0;
    g_record.clockStartUs = current;
}

std::uint64_t sysDataGetElapsed() { return g_record.clockElapsedUs; }

bool sysDataTestFlag(int n)
{
    if (n < 0 || n >= kFlagCount)
        return false;
    // Each 16-bit word is stored low byte first. Flag 21 lies in word 1, so bytes 2 and 3 are
    // joined and bit 5 is tested.
    std::size_t word = static_cast<std::size_t>(n >> 4) * 2;
    unsigned value = g_record.systemDataBlock[word] | (g_record.systemDataBlock[word + 1] << 8);
    return (value >> (n & 15) & 1) != 0;
}

void sysDataSetFlag(int n)
{
    if (n < 0 || n >= kFlagCount)
        return;
    int bit = n & 15;
    // Picks the byte inside the word without assembling it: flag 29 is bit 13 of word 1, which is
    // byte 2 + 1 = 3, mask 0x20. This must match the byte order sysDataTestFlag reads.
    g_record.systemDataBlock[static_cast<std::size_t>(n >> 4) * 2 + (bit >> 3)] |= static_cast<std::uint8_t>(1u << (bit & 7));
}

void sysDataClearFlag(int n)
{
    if (n < 0 || n >= kFlagCount)
        return;
    int bit = n & 15;
    g_record.systemDataBlock[static_cast<std::size_t>(n >> 4) * 2 + (bit >> 3)] &=
        static_cast<std::uint8_t>(~(1u << (bit & 7)));
}

void sysDataCopyOut(void* destination)
{
    if (destination != nullptr)
        std::memcpy(destination, g_record.systemDataBlock, kSystemDataBlockSize);
}

void sysDataCopyIn(const void* source)
{
    if (source != nullptr)
        std::memcpy(g_record.systemDataBlock, source, kSystemDataBlockSize);
}

bool sysDataLoad()
{
    if (!readyForRequest())
        return false;
    std::memset(g_buffer, 0, sizeof g_buffer);
    if (g_service->Load(&g_file, static_cast<std::int32_t>(kSystemDataBlockSize), g_buffer) != 0) {
        diagPrint("systemData: the load was refused\n");
        return false;
    }
    g_kind = RequestKind::Load;
    g_state = kSysDataRunning;
    return true;
}

bool sysDataSave()
{
    if (!readyForRequest())
        return false;
    // The worker gets a snapshot, so flags may change while the save runs; such changes reach
    // storage only with a later save.
    std::memcpy(g_buffer, g_record.systemDataBlock, kSystemDataBlockSize);
    std::memset(&g_texts, 0, sizeof g_texts);
    std::memcpy(g_texts.title, kSystemDataName, std::strlen(kSystemDataName));
    std::memcpy(g_texts.detail, kSystemDataName, std::strlen(kSystemDataName));
    saveGetIconPath(g_texts.subTitle, sizeof g_texts.subTitle);
    g_file.texts = &g_texts;
    if (g_service->Save(&g_file, static_cast<std::int32_t>(kSystemDataBlockSize), g_buffer) != 0) {
        diagPrint("systemData: the save was refused\n");
        return false;
    }
    g_kind = RequestKind::Save;
    g_state = kSysDataRunning;
    return true;
}

std::int32_t sysDataPoll()
{
    // While the worker runs, the state is returned untouched. After boot has given up, that is
    // already kSysDataFailed although the worker is still busy.
    if (!serviceIdle())
        return g_state;
    if (g_abandoned) {
        // The abandoned worker is done with the buffer; its result stays
        // unused, and its thread is joined.
        g_abandoned = false;
        if (g_service != nullptr)
            g_service->Finish();
        return g_state;
    }
    // Lets a result be applied once only: the state leaves kSysDataRunning below, so later polls
    // return here and do not overwrite flags changed since.
    if (g_state != kSysDataRunning)
        return g_state;
    // The worker has published its end: its thread is joined now, not at
    // the next request.
    if (g_service != nullptr)
        g_service->Finish();
    std::int32_t code = g_service->GetResultCode();
    bool succeeded = code == kSaveResultOk;
    // Only a load touches the block. A failed save leaves the settings in memory as they are.
    if (g_kind == RequestKind::Load) {
        if (succeeded)
            std::memcpy(g_record.systemDataBlock, g_buffer, kSystemDataBlockSize);
        else
            std::memset(g_record.systemDataBlock, 0, kSystemDataBlockSize);
    }
    if (!succeeded)
        diagPrint("systemData: the %s failed (0x%08X)\n", g_kind == RequestKind::Load ? "load" : "save",
                  static_cast<unsigned>(code));
    g_state = succeeded ? kSysDataSucceeded : kSysDataFailed;
    return g_state;
}

bool sysDataBootStep(int frame)
{
    if (frame == 0) {
        // A refused load ends the boot step on its first frame with a zeroed block, as there is
        // nothing to poll.
        if (sysDataLoad())
            return false;
        std::memset(g_record.systemDataBlock, 0, kSystemDataBlockSize);
        return true;
    }
    if (sysDataPoll() != kSysDataRunning)
        return true;
    if (frame < kWaitLimitFrames)
        return false;
    diagPrint("systemData: no answer after %d frames; going on without it\n", frame);
    std::memset(g_record.systemDataBlock, 0, kSystemDataBlockSize);
    // The worker may still write to g_buffer, so the request is only marked. Until it ends,
    // readyForRequest refuses new loads and saves.
    g_abandoned = true;
    g_state = kSysDataFailed;
    return true;
}

void sysDataShutdown()
{
    saveDataUtilityDelete(&g_service);
    g_abandoned = false;
    g_kind = RequestKind::None;
    // A request cut off by the shutdown is reported as failed, and a load's bytes are not applied.
    if (g_state == kSysDataRunning)
        g_state = kSysDataFailed;
}
