#include "GameLayer/dungeon/EffectFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/system/DataTables.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/highend/loader/KvLoader.h"

namespace {

// Larger effect files are no effect files.
constexpr std::uint64_t kLargestFile = 16u << 20;
constexpr std::int32_t kKvPriority = 2;

// One file read by the "Load Effect" thread. The buffer outlives a read
// that timed out (the file layer may still fill it); the done word is 0
// while waiting, 1 read, 2 failed.
struct FileRead {
    explicit FileRead(const char* file) : name(file) {}
    const char* name;
    std::vector<std::uint8_t> buffer;
    std::atomic<int> done{0};
    FsoLoadHandle handle = nullptr;
};

// Everything "Load Effect" fills; the main thread reads it once `loaded` is 1.
struct ResidentSet {
    std::uint32_t thread = 0;
    std::atomic<int> loaded{0};
    std::atomic<int> running{0};
    EffectDataRow rows[kEffectDataCapacity] = {};
    EffectFileName names[kEffectIndices];
    KvFileWork* table[kEffectIndices] = {};
    std::int32_t count = 0;
    FileRead data{"EffectData.dat"};
    FileRead list{"EffectFList.dat"};
    FileRead header{"effect.dat"};
};

// The non-resident set: names from the master table, the list to load,
// the packages by index.
struct NonresidentSet {
    std::uint32_t thread = 0;
    std::atomic<int> loaded{1};
    RegDataSlot namesBlock;
    const std::uint8_t* names = nullptr;
    std::int32_t nameCount = 0;
    std::int32_t requested[kEffectIndices] = {};
    KvFileWork* files[kEffectIndices] = {};
};

ResidentSet g_resident;
NonresidentSet g_nonresident;
const EffectDataRow kEmptyRow{};

// ---- the formats ----

std::int32_t loadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(bytes::load_le32(p)); }

// ---- the KV loader on the main thread ----

struct KvJob {
    const char* path;
    KvFileWork* work;
    bool loaded;
};

void kvLoadJob(void* argument)
{
    auto* job = static_cast<KvJob*>(argument);
    job->work = kvlLoad(kArchiveGame, job->path, kKvPriority, false, false);
}

void kvPollJob(void* argument)
{
    auto* job = static_cast<KvJob*>(argument);
    job->loaded = kvlIsLoaded(job->work);
}

void kvReleaseJob(void* argument)
{
    auto* job = static_cast<KvJob*>(argument);
    kvlRelease(job->work);
    job->work = nullptr;
}

void nothingJob(void*) {}

// Waits for the main thread's next frame: the main thread serves the loader
// threads' jobs once a frame (and once a round while it waits for a loader
// itself, where it also pumps the loads). The waits of these threads count
// such frames, so a loaded machine that runs fewer frames gives them as
// many.
void nextMainFrame() { modelRunOnMainThread(nothingJob, nullptr); }

void kvStoreJob(void* argument)
{
    // argument: {slot, work}
    auto** pair = static_cast<void**>(argument);
    *static_cast<KvFileWork**>(pair[0]) = static_cast<KvFileWork*>(pair[1]);
}

// Loads one package of the effect folder on the main thread and waits for
// it: the loaded work, or null when the loader refuses it, it has no KV data
// or it does not arrive within the wait limit (reported).
KvFileWork* loadPackage(const char* thread, const char* name)
{
    char path[96];
    if (std::snprintf(path, sizeof path, "%s/%s", kEffectFolder, name) >= static_cast<int>(sizeof path))
        return nullptr;
    KvJob job{path, nullptr, false};
    modelRunOnMainThread(kvLoadJob, &job);
    if (job.work == nullptr) {
        diagPrint("%s : %s could not be loaded\n", thread, path);
        return nullptr;
    }
    // One poll a frame (the poll is a job of the main thread).
    for (int frame = 0;; ++frame) {
        modelRunOnMainThread(kvPollJob, &job);
        if (job.loaded)
            break;
        if (frame >= kWaitLimitFrames) {
            diagPrint("%s : %s did not load in time\n", thread, path);
            modelRunOnMainThread(kvReleaseJob, &job);
            return nullptr;
        }
    }
    if (kvlGetFile(job.work) == nullptr) {
        diagPrint("%s : %s holds no KV data\n", thread, path);
        modelRunOnMainThread(kvReleaseJob, &job);
        return nullptr;
    }
    return job.work;
}

// Stores into a table the main thread reads, on the main thread.
void storeEntry(KvFileWork** slot, KvFileWork* work)
{
    void* pair[2] = {slot, work};
    modelRunOnMainThread(kvStoreJob, pair);
}

// ---- "Load Effect" ----

int fileLoaded(void* buffer, FsoLoadRequest* request)
{
    auto* done = static_cast<std::atomic<int>*>(fsoRequestGetUserPtr(request, 0));
    done->store(buffer != nullptr ? 1 : 2, std::memory_order_release);
    return 1;
}

// Reads one effect file into its buffer; the bytes read (0: missing, empty,
// too large, refused or not in time, each reported).
std::size_t readFile(FileRead& file)
{
    char path[96];
    std::snprintf(path, sizeof path, "%s/%s", kEffectFolder, file.name);
    const std::uint64_t size = fsoGetFileSize(kArchiveGame, path);
    if (size == 0 || size > kLargestFile) {
        diagPrint("Load Effect : %s is %s\n", path, size == 0 ? "missing" : "too large");
        return 0;
    }
    file.buffer.assign(static_cast<std::size_t>(size), 0);
    file.done.store(0, std::memory_order_relaxed);
    FsoLoadParams params;
    params.userPtr[0] = &file.done;
    params.endCallback = fileLoaded;
    if (!fsoLoadFileHandleSafe(&file.handle, kArchiveGame, path, file.buffer.data(), &params, 1)) {
        diagPrint("Load Effect : %s could not be requested\n", path);
        return 0;
    }
    // The read ends in the main thread's file pump: one look a frame.
    int done = 0;
    for (int frame = 0; (done = file.done.load(std::memory_order_acquire)) == 0; ++frame) {
        if (frame >= kWaitLimitFrames) {
            diagPrint("Load Effect : %s did not load in time\n", path);
            return 0;
        }
        nextMainFrame();
    }
    if (done != 1) {
        diagPrint("Load Effect : %s could not be read\n", path);
        return 0;
    }
    return file.buffer.size();
}

std::int32_t loadEffectThread(std::int32_t, void*)
{
    ResidentSet& set = g_resident;
    std::size_t size = readFile(set.data);
    efcParseDataTable(set.data.buffer.data(), size, set.rows, kEffectDataCapacity);
    size = readFile(set.list);
    set.count = efcParseFileList(set.list.buffer.data(), size, set.names, kEffectIndices);
    size = readFile(set.header);
    // No more than the list names, and no more than the table holds.
    const std::uint32_t asked = efcParseHeaderCount(set.header.buffer.data(), size);
    const int count = static_cast<int>(std::min<std::uint32_t>(asked, static_cast<std::uint32_t>(set.count)));
    if (asked > static_cast<std::uint32_t>(count))
        diagPrint("Load Effect : effect.dat asks for %u effects, the list names %d\n", asked, set.count);
    for (int i = 0; i < count; ++i)
        if (set.names[i].text[0] != '\0')
            storeEntry(&set.table[i], loadPackage("Load Effect", set.names[i].text));
    set.loaded.store(1, std::memory_order_release);
    set.running.store(0, std::memory_order_release);
    return 0;
}

// A wait of the main thread for a loader thread: the KV calls it hands over
// and the loads they wait for end here (the file pump and the KV loader's
// task), as they would in the frame.
void serveLoaders()
{
    modelPumpLoads();
    kvLoaderTaskProc(nullptr, kTaskPhaseExecute, nullptr);
}

void joinResident()
{
    if (g_resident.thread == 0)
        return;
    while (g_resident.running.load(std::memory_order_acquire) != 0)
        serveLoaders();
    threadJoin(g_resident.thread);
    g_resident.thread = 0;
}

// ---- "Load NonresidentEffect" ----

const std::uint8_t* nameEntry(int index)
{
    const NonresidentSet& set = g_nonresident;
    if (set.names == nullptr || set.nameCount <= 0)
        return nullptr;
    if (index < 0 || index >= set.nameCount)
        index = 0;
    return set.names + static_cast<std::size_t>(index) * kEffectNameEntrySize;
}

bool markedResident(int index)
{
    const std::uint8_t* entry = nameEntry(index);
    return entry != nullptr && bytes::load_le16(entry + kEffectFileNameSize) != 0;
}

std::int32_t loadNonresidentThread(std::int32_t, void*)
{
    NonresidentSet& set = g_nonresident;
    for (int i = 0; i < kEffectIndices && set.requested[i] != 0; ++i) {
        const int v = set.requested[i];
        if (v <= 0 || v >= kEffectIndices)
            continue;
        const std::uint8_t* entry = nameEntry(v);
        if (entry == nullptr || bytes::load_le16(entry + kEffectFileNameSize) != 0 || set.files[v] != nullptr)
            continue;
        char name[kEffectFileNameSize + 1] = {};
        std::memcpy(name, entry, kEffectFileNameSize);
        if (name[0] != '\0')
            storeEntry(&set.files[v], loadPackage("Load NonresidentEffect", name));
    }
    set.loaded.store(1, std::memory_order_release);
    return 0;
}

void joinNonresident()
{
    NonresidentSet& set = g_nonresident;
    if (set.thread == 0)
        return;
    while (set.loaded.load(std::memory_order_acquire) == 0)
        serveLoaders();
    threadJoin(set.thread);
    set.thread = 0;
}

// Whether a requested index names a package still to load.
bool anythingToLoad()
{
    const NonresidentSet& set = g_nonresident;
    for (int i = 0; i < kEffectIndices && set.requested[i] != 0; ++i) {
        const int v = set.requested[i];
        if (v <= 0 || v >= kEffectIndices || set.files[v] != nullptr)
            continue;
        const std::uint8_t* entry = nameEntry(v);
        if (entry != nullptr && entry[0] != 0 && bytes::load_le16(entry + kEffectFileNameSize) == 0)
            return true;
    }
    return false;
}

// The thread runs only when it has something to load; otherwise the set is
// loaded at once.
void startNonresidentLoad()
{
    NonresidentSet& set = g_nonresident;
    if (!anythingToLoad()) {
        set.loaded.store(1, std::memory_order_release);
        return;
    }
    modelEnableLoaderThreads();
    set.loaded.store(0, std::memory_order_release);
    set.thread = threadCreateStart("Load NonresidentEffect", loadNonresidentThread, nullptr, 0, 0);
    if (set.thread == 0) {
        diagPrint("Load NonresidentEffect : the thread could not start\n");
        set.loaded.store(1, std::memory_order_release);
    }
}

} // namespace

// ---- the formats ----

int efcParseDataTable(const std::uint8_t* data, std::size_t size, EffectDataRow* rows, int capacity)
{
    if (data == nullptr || rows == nullptr || capacity <= 0)
        return 0;
    const int count = static_cast<int>(std::min<std::size_t>(size / kEffectDataRecordSize, static_cast<std::size_t>(capacity)));
    for (int r = 0; r < count; ++r) {
        const std::uint8_t* record = data + static_cast<std::size_t>(r) * kEffectDataRecordSize;
        for (int s = 0; s < kEffectSteps; ++s) {
            const std::uint8_t* step = record + 36 + 16 * static_cast<std::size_t>(s);
            rows[r].steps[s] = EffectStep{loadI32(step), loadI32(step + 4), loadI32(step + 8), loadI32(step + 12)};
        }
    }
    return count;
}

int efcParseFileList(const std::uint8_t* data, std::size_t size, EffectFileName* names, int capacity)
{
    if (data == nullptr || names == nullptr || capacity <= 0)
        return 0;
    const int count = static_cast<int>(std::min<std::size_t>(size / kEffectFileNameSize, static_cast<std::size_t>(capacity)));
    for (int i = 0; i < count; ++i) {
        names[i] = EffectFileName{};
        std::memcpy(names[i].text, data + static_cast<std::size_t>(i) * kEffectFileNameSize, kEffectFileNameSize);
    }
    return count;
}

std::uint32_t efcParseHeaderCount(const std::uint8_t* data, std::size_t size)
{
    return data != nullptr && size >= 8 ? bytes::load_le32(data) : 0;
}

int efcCollectNonresident(const ChrEveCommand* commands, int count, std::int32_t* out, int capacity)
{
    if (commands == nullptr || out == nullptr)
        return 0;
    int found = 0;
    for (int i = 0; i >= 0 && i < count && commands[i].opcode != 0;) {
        const ChrEveCommand& command = commands[i];
        int skip = 1;
        if (command.opcode == 44) {
            const int index = chrEveInt(command.p[2]);
            if (!markedResident(index) && found < capacity)
                out[found++] = index;
        } else if (command.opcode == 105 || command.opcode == 106) {
            skip = std::max(1, chrEveInt(command.p[0]));
        }
        if (skip > count - i)
            break;
        i += skip;
    }
    return found;
}

// ---- the effect data table ----

const EffectDataRow& efcGetDataRow(int effectId)
{
    if (effectId < 0 || effectId >= kEffectDummyId || !efcIsLoaded())
        return kEmptyRow;
    return g_resident.rows[effectId];
}

// ---- resident effects ----

namespace {

// Threads are started by the main thread: the floor load's thread hands the
// start over.
void startLoadJob(void*)
{
    ResidentSet& set = g_resident;
    if (set.loaded.load(std::memory_order_acquire) == 1 || set.running.load(std::memory_order_acquire) != 0)
        return;
    joinResident();
    set.count = 0;
    modelEnableLoaderThreads();
    set.running.store(1, std::memory_order_release);
    set.thread = threadCreateStart("Load Effect", loadEffectThread, nullptr, 0, 0);
    if (set.thread == 0) {
        diagPrint("Load Effect : the thread could not start\n");
        set.running.store(0, std::memory_order_release);
        set.loaded.store(1, std::memory_order_release);
    }
}

} // namespace

int efcStartLoadThread()
{
    const ResidentSet& set = g_resident;
    if (set.loaded.load(std::memory_order_acquire) != 1 && set.running.load(std::memory_order_acquire) == 0)
        modelRunOnMainThread(startLoadJob, nullptr);
    return 1;
}

bool efcIsLoaded() { return g_resident.loaded.load(std::memory_order_acquire) == 1; }

KvFileWork* efcGetResident(int index)
{
    if (index < 0 || index >= kEffectIndices || !efcIsLoaded())
        return nullptr;
    return g_resident.table[index];
}

int efcGetResidentCount() { return efcIsLoaded() ? g_resident.count : 0; }

// ---- the non-resident set ----

bool efcSetNonresidentNames(const void* data, std::int32_t length)
{
    if (data == nullptr || length <= 0 || static_cast<std::uint32_t>(length) % kEffectNameEntrySize != 0) {
        diagPrint("efcSetNonresidentNames : %d bytes are no whole entries; the names stay\n", length);
        return false;
    }
    joinNonresident();
    NonresidentSet& set = g_nonresident;
    const std::uint8_t* block = set.namesBlock.keep(data, length);
    if (block == nullptr)
        return false;
    set.names = block;
    set.nameCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(length) / kEffectNameEntrySize);
    return true;
}

void efcLoadNonresidentList(const ChrEveCommand* commands, int count)
{
    joinNonresident();
    NonresidentSet& set = g_nonresident;
    std::fill(std::begin(set.requested), std::end(set.requested), 0);
    // The list ends with a 0 inside its 400 places.
    efcCollectNonresident(commands, count, set.requested, kEffectIndices - 1);
    startNonresidentLoad();
}

void efcLoadNonresidentOne(int index)
{
    efcReleaseNonresident();
    g_nonresident.requested[0] = index;
    startNonresidentLoad();
}

void efcReleaseNonresident()
{
    joinNonresident();
    NonresidentSet& set = g_nonresident;
    for (KvFileWork*& work : set.files) {
        if (work != nullptr)
            kvlRelease(work);
        work = nullptr;
    }
    std::fill(std::begin(set.requested), std::end(set.requested), 0);
}

int efcNonresidentIsLoaded() { return g_nonresident.loaded.load(std::memory_order_acquire); }

bool efcIsNonresidentRequested(int index)
{
    // The list is the main thread's own: the loader thread only reads it.
    for (int i = 0; i < kEffectIndices && g_nonresident.requested[i] != 0; ++i)
        if (g_nonresident.requested[i] == index)
            return true;
    return false;
}

const std::uint8_t* efcGetEffectName(int index) { return nameEntry(index); }

KvFileWork* efcGetNonresident(int index)
{
    if (index < 0 || index >= kEffectIndices || efcNonresidentIsLoaded() == 0)
        return nullptr;
    return g_nonresident.files[index];
}

// ---- program end and tests ----

void efcJoinLoaders()
{
    joinResident();
    joinNonresident();
}

void efcShutdown()
{
    joinResident();
    efcReleaseNonresident();
    ResidentSet& set = g_resident;
    for (FileRead* file : {&set.data, &set.list, &set.header})
        if (file->handle != nullptr)
            fsoLoadAbort(file->handle, true);
    for (KvFileWork*& work : set.table) {
        if (work != nullptr)
            kvlRelease(work);
        work = nullptr;
    }
    std::fill(std::begin(set.rows), std::end(set.rows), EffectDataRow{});
    std::fill(std::begin(set.names), std::end(set.names), EffectFileName{});
    set.count = 0;
    set.loaded.store(0, std::memory_order_release);
    g_nonresident.names = nullptr;
    g_nonresident.nameCount = 0;
}
