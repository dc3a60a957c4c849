/*
 * Loads files from mounted archives on one background thread and turns prefixed paths into plain
 * relative ones. A binder is created, bound to an archive path and then passed to ZrFsLoader_Load
 * with each file wanted. Load puts the loader on a pending list and wakes the thread, which moves
 * it to the active list and reads one step per turn for the loader of highest priority, until its
 * status leaves kZrFsLoaderLoading. Callers see the outcome by polling that status. Queued loads
 * advance only while the thread started by ZrFs_Start runs.
 */
#include "SystemLayer/core/ZrFs.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "Platform/CodePage.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/PackArchive.h"

namespace {

// The save-data service's folder, put in front of "savedata0:" paths. Save
// files live in the store client's remote storage, so it is empty here.
constexpr std::string_view kSaveFolder = "";

// Above normal on the thread layer's scale (below 160).
constexpr int kLoaderThreadPriority = 128;

// Binders, the loader lists and the locks. Made once and never destroyed:
// the loader thread runs until the process exits and may still be using them
// while static objects are torn down.
struct ZrFsState {
    std::mutex binderLock;            // the binder table
    // Taken before listLock wherever both are held. The loader thread takes only listLock, so it
    // never waits for an operation that is merely holding this one.
    std::recursive_mutex loaderLock;  // every loader operation
    std::mutex listLock;              // loader lists, status, stop flags, progress
    ZrFsBinder binders[kZrFsBinderCount];
    ZrFsLoader* pendingFirst = nullptr; // appended by ZrFsLoader_Load
    ZrFsLoader* pendingLast = nullptr;
    ZrFsLoader* activeFirst = nullptr;  // owned by the loader thread
    ZrFsLoader* activeLast = nullptr;
    std::atomic<bool> running{false};
    // Signalled (under the list lock) when a loader joins the pending list
    // and when the thread is asked to end. With nothing to read the thread
    // waits on it and does not wake at all.
    std::condition_variable workArrived;
    // 0 while there is no thread; ZrFs_Stop relies on that to return early.
    std::uint32_t threadId = 0;
    // Held through the whole of a start or stop, including the join, so a new thread is not
    // started before the old one has ended.
    std::mutex startLock;
};

// A function-local static is initialised once even if several threads make the first call
// together.
ZrFsState& state()
{
    static ZrFsState* instance = new ZrFsState();
    return *instance;
}

void append(ZrFsLoader*& first, ZrFsLoader*& last, ZrFsLoader* loader)
{
    loader->next = nullptr;
    loader->previous = last;
    if (last)
        last->next = loader;
    else
        first = loader;
    last = loader;
}

// The caller passes the ends of the list the loader is really on, because they are rewritten when
// it is first or last. Both links are cleared, so next must be saved beforehand when walking.
void unlink(ZrFsLoader*& first, ZrFsLoader*& last, ZrFsLoader* loader)
{
    if (loader->previous)
        loader->previous->next = loader->next;
    else
        first = loader->next;
    if (loader->next)
        loader->next->previous = loader->previous;
    else
        last = loader->previous;
    loader->next = loader->previous = nullptr;
}

// An entry of -1 means no open file, so a repeated call does nothing to the archive.
void closeEntry(ZrFsLoader* loader)
{
    if (loader->entry >= 0 && loader->binder && loader->binder->archive)
        loader->binder->archive->close(loader->entry);
    loader->entry = -1;
}

// One turn of the loader thread for the chosen loader: open its file when
// needed, read one step. The list lock is held on entry and on return, and
// released around the archive calls, so the main thread never waits for the
// disk in ZrFsLoader_Stop or ZrFsLoader_Load.
void serve(ZrFsLoader* loader, std::unique_lock<std::mutex>& list)
{
    if (loader->entry < 0) {
        // A file reopened after another took its turn continues where it
        // stopped.
        std::uint64_t resume = loader->offset + loader->bytesLoaded;
        // Path, binder and offset stay fixed without the lock, because ZrFsLoader_Load refuses a
        // loader whose status is still kZrFsLoaderLoading.
        list.unlock();
        int handle = -1;
        PackArchive* archive = loader->binder ? loader->binder->archive.get() : nullptr;
        bool opened = archive && archive->open(loader->path, &handle);
        // The archive seeks with 32-bit positions, so a resume point beyond them fails the load.
        // With offset 100 and 4096 bytes already read, reading resumes at 4196.
        if (opened && resume != 0 && (resume > UINT32_MAX || !archive->seek(handle, static_cast<std::uint32_t>(resume)))) {
            archive->close(handle);
            opened = false;
        }
        list.lock();
        if (opened)
            loader->entry = handle;
        else
            loader->status = kZrFsLoaderFailed;
    }
    // Reached with another status when the open above failed; there is no entry to read from then.
    if (loader->status != kZrFsLoaderLoading)
        return;

    std::uint64_t unit = loader->readUnit != 0 ? loader->readUnit : kZrFsDefaultReadUnit;
    std::uint64_t left = loader->byteCount - loader->bytesLoaded;
    // The last step shrinks to what is left: 150000 bytes with a read unit of 65536 are read as
    // 65536, 65536 and 18928. The third bound keeps the value within the 32 bits that read takes.
    auto step = static_cast<std::uint32_t>(std::min({unit, left, std::uint64_t{UINT32_MAX}}));
    auto* destination = static_cast<std::uint8_t*>(loader->destination) + loader->bytesLoaded;
    // The read writes to the destination without the lock, so that memory must stay valid until
    // the status leaves kZrFsLoaderLoading, even after a stop request.
    list.unlock();
    std::uint32_t got = 0;
    bool read = loader->binder->archive->read(loader->entry, destination, step, &got);
    list.lock();
    // A stop that arrived during the read wins over both completion and failure, which is why the
    // branches below leave an idle status alone.
    if (loader->stop)
        loader->status = kZrFsLoaderIdle;
    loader->bytesLoaded += got;
    if (!read || got < step) {
        // A volume shorter than its entry says, or data that does not
        // decode: without this the load would never reach its byte count.
        if (loader->status != kZrFsLoaderIdle)
            loader->status = kZrFsLoaderFailed;
        diagPrint("zrfs: reading %s stopped after %u of %llu bytes\n", loader->path,
                  static_cast<unsigned>(loader->bytesLoaded), static_cast<unsigned long long>(loader->byteCount));
    } else if (loader->bytesLoaded >= loader->byteCount) {
        if (loader->status != kZrFsLoaderIdle)
            loader->status = kZrFsLoaderComplete;
        closeEntry(loader);
    }
}

// Each turn takes in new loaders, drops stopped ones and reads a single step, so a loader of
// higher priority overtakes a long load after at most the step in progress. Loaders still listed
// when the thread ends keep their status, and a later ZrFs_Start carries on with them.
std::int32_t loaderThread(std::int32_t, void*)
{
    ZrFsState& s = state();
    std::unique_lock<std::mutex> list(s.listLock);
    for (;;) {
        s.workArrived.wait(list, [&s] { return !s.running || s.pendingFirst || s.activeFirst; });
        if (!s.running)
            break;
        // Taken from the front and appended at the back, so the order of the Load calls is kept
        // and decides between equal priorities.
        while (ZrFsLoader* loader = s.pendingFirst) {
            unlink(s.pendingFirst, s.pendingLast, loader);
            append(s.activeFirst, s.activeLast, loader);
        }
        for (ZrFsLoader* loader = s.activeFirst; loader;) {
            ZrFsLoader* next = loader->next;
            if (loader->stop) {
                closeEntry(loader);
                loader->status = kZrFsLoaderIdle;
                unlink(s.activeFirst, s.activeLast, loader);
            }
            loader = next;
        }
        // Opens a gap in which a waiting Load, Stop or priority change can get the list lock
        // before the choice is made.
        list.unlock();
        list.lock();

        if (s.activeFirst) {
            // Highest priority first; among equals the earliest. Only the
            // chosen file stays open.
            ZrFsLoader* chosen = s.activeFirst;
            for (ZrFsLoader* loader = s.activeFirst->next; loader; loader = loader->next)
                if (loader->priority > chosen->priority)
                    chosen = loader;
            for (ZrFsLoader* loader = s.activeFirst; loader; loader = loader->next)
                if (loader != chosen)
                    closeEntry(loader);
            serve(chosen, list);
            // The list lock has been held since serve set the status, so ZrFsLoader_Load cannot
            // link this loader again before it has left the active list.
            if (chosen->status != kZrFsLoaderLoading) {
                closeEntry(chosen);
                unlink(s.activeFirst, s.activeLast, chosen);
            }
        }
        // The pause is taken without the lock, so callers can queue and stop loads meanwhile.
        list.unlock();
        threadSleep(1000);
        list.lock();
    }
    return 0;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool copyOut(const std::string& text, char* out, std::size_t size)
{
    // The size includes the terminator: a buffer of 256 takes at most 255 characters. Nothing is
    // written on failure.
    if (text.size() >= size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

bool ZrFs_Start()
{
    ZrFsState& s = state();
    std::lock_guard<std::mutex> guard(s.startLock);
    if (s.running)
        return true;
    // Set before the thread starts, because the thread ends as soon as it finds this false.
    s.running = true;
    if (!threadCreate(&s.threadId, "ZrFsLoaderThread", loaderThread, nullptr, kLoaderThreadPriority) ||
        !threadStart(s.threadId, 0, nullptr)) {
        s.running = false;
        threadJoin(s.threadId);
        s.threadId = 0;
        return false;
    }
    return true;
}

void ZrFs_Stop()
{
    ZrFsState& s = state();
    std::lock_guard<std::mutex> guard(s.startLock);
    if (s.threadId == 0)
        return;
    {
        // Changed under the list lock, so the thread cannot test its wait condition just before
        // the change and then miss the signal.
        std::lock_guard<std::mutex> list(s.listLock);
        s.running = false;
        s.workArrived.notify_one();
    }
    // Waits for the thread to finish its current turn, which may include an archive read.
    threadJoin(s.threadId);
    s.threadId = 0;
}

// The result has two meanings. Without out8 it tells whether the path has a known prefix; with
// out8 it tells whether a translated path was written, which is also true for a plain path without
// a colon. For example "app0:/data/a.bin" gives "data/a.bin" and "addcont0:x" gives "DLC/x", while
// "app0:x" and "C:/x" match no prefix but contain a colon and fail. out16 must have room for
// kZrFsTranslatedPathSize units.
bool ZrFs_TranslatePath(const char* path, char* out8, char16_t* out16)
{
    if (!path)
        return false;
    std::string_view text(path);
    std::string result;
    bool prefixed = true;
    if (startsWith(text, "addcont0:"))
        result = "DLC/" + std::string(text.substr(9));
    else if (startsWith(text, "app0:/"))
        result = std::string(text.substr(6));
    else if (startsWith(text, "savedata0:"))
        result = std::string(kSaveFolder) + std::string(text.substr(10));
    else if (text.find(':') != std::string_view::npos)
        return false;
    else {
        prefixed = false;
        result = std::string(text);
    }
    if (!out8)
        return prefixed;

    std::u16string wide;
    {
        std::lock_guard<std::recursive_mutex> lock(textConversionLock());
        if (!platform::cp932ToUtf16(result, wide))
            return false;
    }
    // Both forms are measured, as a character can take two bytes in the code page but one unit in
    // UTF-16. This also means the copy below cannot fail.
    if (result.size() >= kZrFsTranslatedPathSize || wide.size() >= kZrFsTranslatedPathSize)
        return false;
    copyOut(result, out8, kZrFsTranslatedPathSize);
    if (out16) {
        std::copy(wide.begin(), wide.end(), out16);
        out16[wide.size()] = u'\0';
    }
    return true;
}

// Looks on the disk, not in mounted archives. A path that cannot be translated is tried as it
// stands; directories, empty names and names that cannot be converted count as missing.
bool fsoLmIsExistPath(const char* path)
{
    if (!path)
        return false;
    char translated[kZrFsTranslatedPathSize];
    char16_t wide[kZrFsTranslatedPathSize];
    const char* name = ZrFs_TranslatePath(path, translated, wide) ? translated : path;
    std::string native;
    {
        std::lock_guard<std::recursive_mutex> lock(textConversionLock());
        if (!platform::cp932ToUtf8(name, native))
            return false;
    }
    struct stat info {};
    return !native.empty() && ::stat(native.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int ZrFsBinder_Create(ZrFsBinder** binder)
{
    ZrFsState& s = state();
    std::lock_guard<std::mutex> guard(s.binderLock);
    if (!binder)
        return -1;
    for (int slot = 0; slot < kZrFsBinderCount; ++slot) {
        ZrFsBinder& record = s.binders[slot];
        if (record.inUse)
            continue;
        record.archive = PackArchive::create();
        record.inUse = true;
        // Ids are the slot number plus one, which leaves 0 to mean no binding.
        record.id = slot + 1;
        record.basePath[0] = '\0';
        *binder = &record;
        return 0;
    }
    *binder = nullptr;
    return -1;
}

// The record belongs to the static table and is not freed; the next create may hand out the same
// pointer again.
int ZrFsBinder_Destroy(ZrFsBinder* binder)
{
    ZrFsState& s = state();
    std::lock_guard<std::mutex> guard(s.binderLock);
    if (!binder)
        return -1;
    if (binder->archive)
        binder->archive->release();
    binder->archive.reset();
    binder->inUse = false;
    binder->id = 0;
    binder->basePath[0] = '\0';
    return 0;
}

// ZrFsBinder_BindCpk ignores the work buffer it is given, so a fixed size of 1 serves for any
// path.
int ZrFsBinder_QueryWorkSize(ZrFsBinder*, const char*, std::int32_t* size)
{
    if (size)
        *size = 1;
    return 0;
}

int ZrFsBinder_QuerySizeWithWork(ZrFsBinder*, const char*, void*, std::int32_t, std::int32_t* size)
{
    if (size)
        *size = 1;
    return 0;
}

// Accepts a path ending in ".CPK" or ".cpk" and mounts it without the ending, so
// "app0:/data/bgm.cpk" is mounted as "data/bgm". A result of 0 means only that the path was
// accepted; whether the index loaded is reported by ZrFsBinder_QueryStatus.
int ZrFsBinder_BindCpk(ZrFsBinder* binder, ZrFsBinder*, const char* path, void*, std::int32_t, std::uint32_t* bindId)
{
    ZrFsState& s = state();
    std::lock_guard<std::mutex> guard(s.binderLock);
    if (bindId)
        *bindId = 0;
    char translated[kZrFsTranslatedPathSize];
    char16_t wide[kZrFsTranslatedPathSize];
    if (!binder || !binder->inUse || !ZrFs_TranslatePath(path, translated, wide))
        return -1;
    std::string base(translated);
    std::size_t ending = base.find(".CPK");
    if (ending == std::string::npos)
        ending = base.find(".cpk");
    // The first occurrence of the ending must also be the end of the path, so "a.cpk/b.cpk" is
    // refused.
    if (ending == std::string::npos || ending + 4 != base.size())
        return -1;
    base.resize(ending);
    if (!copyOut(base, binder->basePath, sizeof binder->basePath))
        return -1;
    if (bindId)
        *bindId = static_cast<std::uint32_t>(binder->id);
    binder->archive->mount(binder->basePath);
    return 0;
}

int ZrFsBinder_QueryStatus(std::uint32_t bindId, std::int32_t* status)
{
    ZrFsState& s = state();
    std::lock_guard<std::mutex> guard(s.binderLock);
    // Set first, so the failing returns below report an error too. A failed index returns 0 with
    // this status, so callers have to read the status as well as the result.
    if (status)
        *status = kZrFsBinderStatusError;
    if (bindId == 0 || bindId > kZrFsBinderCount)
        return -1;
    const ZrFsBinder& binder = s.binders[bindId - 1];
    if (!binder.inUse)
        return -1;
    // An archive whose index did not load is a failed bind, not a bound
    // archive that finds no files.
    if (status && binder.archive && binder.archive->hasIndex())
        *status = kZrFsBinderStatusBound;
    return 0;
}

// Returns 0 in every case; the answer is in found. The size comes from opening the file briefly,
// and info is written only when that worked.
int ZrFsBinder_FindFile(ZrFsBinder* binder, const char* path, ZrFsFileInfo* info, std::int32_t* found)
{
    if (found)
        *found = 0;
    if (!binder || !binder->archive || !path)
        return 0;
    int handle = -1;
    std::uint32_t size = 0;
    if (!binder->archive->open(path, &handle))
        return 0;
    bool sized = binder->archive->getSize(handle, &size);
    binder->archive->close(handle);
    if (sized) {
        if (info)
            info->fileSize = size;
        if (found)
            *found = 1;
    }
    return 0;
}

int ZrFsLoader_Create(ZrFsLoader** loader)
{
    if (!loader)
        return -1;
    *loader = new ZrFsLoader();
    return 0;
}

// The destination must have room for byteCount bytes; the last argument is ignored. A load queued
// before ZrFs_Start stays pending until the thread runs.
int ZrFsLoader_Load(ZrFsLoader* loader, ZrFsBinder* binder, const char* path, std::uint64_t offset,
                    std::uint64_t byteCount, void* destination, std::uint64_t)
{
    ZrFsState& s = state();
    std::lock_guard<std::recursive_mutex> operation(s.loaderLock);
    if (!loader || !binder || !path || std::strlen(path) >= kZrFsLoaderPathSize)
        return -1;
    std::lock_guard<std::mutex> list(s.listLock);
    // A loading loader is still on a list, and appending it a second time would break the links.
    if (loader->status == kZrFsLoaderLoading)
        return -1;
    loader->binder = binder;
    std::strcpy(loader->path, path);
    loader->offset = offset;
    loader->byteCount = byteCount;
    loader->destination = destination;
    loader->bytesLoaded = 0;
    loader->entry = -1;
    // Clears a request left from an earlier stop, which would otherwise make the thread drop the
    // new load at once.
    loader->stop = 0;
    loader->status = kZrFsLoaderLoading;
    append(s.pendingFirst, s.pendingLast, loader);
    s.workArrived.notify_one();
    return 0;
}

int ZrFsLoader_SetPriority(ZrFsLoader* loader, std::int32_t priority)
{
    ZrFsState& s = state();
    std::lock_guard<std::recursive_mutex> operation(s.loaderLock);
    if (!loader)
        return -1;
    std::lock_guard<std::mutex> list(s.listLock);
    // Takes effect at the thread's next choice, also for a load already under way.
    loader->priority = priority;
    return 0;
}

int ZrFsLoader_SetReadUnitSize(ZrFsLoader* loader, std::uint64_t unit)
{
    ZrFsState& s = state();
    std::lock_guard<std::recursive_mutex> operation(s.loaderLock);
    if (!loader)
        return -1;
    std::lock_guard<std::mutex> list(s.listLock);
    loader->readUnit = unit;
    return 0;
}

// Only asks when a load is running: the status stays kZrFsLoaderLoading until the thread has let
// go of the loader. Otherwise it resets a completed or failed status to idle at once.
int ZrFsLoader_Stop(ZrFsLoader* loader)
{
    ZrFsState& s = state();
    std::lock_guard<std::recursive_mutex> operation(s.loaderLock);
    if (!loader)
        return -1;
    std::lock_guard<std::mutex> list(s.listLock);
    if (loader->status == kZrFsLoaderLoading)
        loader->stop = 1;
    else
        loader->status = kZrFsLoaderIdle;
    return 0;
}

// After a stop request, poll this until the status is no longer kZrFsLoaderLoading before reusing
// the loader or its destination.
int ZrFsLoader_QueryStatus(ZrFsLoader* loader, std::int32_t* status)
{
    ZrFsState& s = state();
    std::lock_guard<std::recursive_mutex> operation(s.loaderLock);
    if (!loader || !status)
        return -1;
    *status = loader->status;
    return 0;
}
