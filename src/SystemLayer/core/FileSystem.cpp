#include "SystemLayer/core/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "ApplicationLayer/Win32/Thread/LwMutex.h"
#include "Platform/CodePage.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// Files larger than this are read by the loader before smaller ones that
// arrive after them.
constexpr std::uint64_t kLargeFileSize = 1048576;
// Sleep between two calls of a threaded end callback that asked to be
// called again.
constexpr std::uint32_t kCallbackRetryMicroseconds = 400;

// The layer's single work record, made by fsoInit and kept for the process's
// life. Everything in it is guarded by the mtSafeObject mutex, except what a
// threaded end callback reads while its channel is in callback state 1.
struct FsoWork {
    mtSafeObject mutex;
    FsoVolume volumes[kFsoVolumeCount];
    FsoChannel channels[kFsoChannelCount];
    FsoLoadRequest requests[kFsoRequestCount];
    FsoLoadRequest* queueHead = nullptr;
    std::int32_t callbackThreadPriority = 0;
    std::int32_t startValue = 0;
};

std::atomic<FsoWork*> g_work{nullptr};

// Holds the layer's mutex for a scope (re-entrant for its owner thread).
class WorkLock {
public:
    explicit WorkLock(FsoWork* work) : work_(work) { work_->mutex.lock(); }
    ~WorkLock() { work_->mutex.unlock(); }
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

private:
    FsoWork* work_;
};

// The request's form of a path: without one leading separator, single-byte
// backslashes turned into slashes. The byte after a Shift-JIS lead byte is
// part of that character even when it is 0x5C (表, ソ) and stays as it is.
bool requestPath(const char* path, char* out)
{
    if (*path == '\\' || *path == '/')
        ++path;
    std::size_t length = 0;
    for (const char* p = path; *p; ++p) {
        if (length + 1 >= kFsoPathSize)
            return false;
        auto byte = static_cast<std::uint8_t>(*p);
        if (platform::isCp932LeadByte(byte) && p[1] != '\0') {
            if (length + 2 >= kFsoPathSize)
                return false;
            out[length++] = *p++;
            out[length++] = *p;
            continue;
        }
        out[length++] = byte == '\\' ? '/' : *p;
    }
    out[length] = '\0';
    return true;
}

FsoVolume* findVolume(FsoWork* work, std::int32_t archiveId)
{
    for (FsoVolume& volume : work->volumes)
        if (volume.binder && volume.archiveId == archiveId)
            return &volume;
    return nullptr;
}

void freeRequest(FsoLoadRequest* request)
{
    *request = FsoLoadRequest();
}

void clearHandle(FsoLoadRequest* request)
{
    // A slot the caller has already given to another request stays as it is.
    if (request->handle && *request->handle == request)
        *request->handle = nullptr;
}

void unlinkQueued(FsoWork* work, FsoLoadRequest* request)
{
    if (request->previous)
        request->previous->next = request->next;
    else
        work->queueHead = request->next;
    if (request->next)
        request->next->previous = request->previous;
    request->previous = request->next = nullptr;
    request->queued = false;
}

void clearChannel(FsoChannel& channel)
{
    channel.flags = 0;
    channel.destination = nullptr;
    channel.params = FsoLoadParams();
    channel.request = nullptr;
    channel.callbackThread = 0;
    channel.callbackState = kFsoCallbackNone;
    channel.callbackThreadEnded = false;
}

std::int32_t loaderStatus(const FsoChannel& channel)
{
    std::int32_t status = kZrFsLoaderIdle;
    ZrFsLoader_QueryStatus(channel.loader, &status);
    return status;
}

// The request is done: its slot is cleared, a buffer from its allocation
// callback freed, the request and the channel made free.
void release(FsoChannel& channel)
{
    FsoLoadRequest* request = channel.request;
    if (channel.callbackThread != 0) {
        // The thread has finished with the request; join it so that its
        // record and stack do not stay behind.
        threadJoin(channel.callbackThread);
        channel.callbackThread = 0;
    }
    if (request) {
        clearHandle(request);
        if ((channel.flags & kFsoChannelAllocated) && request->freeCallback)
            request->freeCallback(channel.destination);
        freeRequest(request);
    }
    ZrFsLoader_Stop(channel.loader);
    clearChannel(channel);
}

// An aborted or failed load: the end callback learns of it with a null
// buffer.
void endWithoutData(FsoChannel& channel)
{
    FsoLoadRequest* request = channel.request;
    ZrFsLoader_Stop(channel.loader);
    clearHandle(request);
    if ((channel.flags & kFsoChannelAllocated) && request->freeCallback)
        request->freeCallback(channel.destination);
    if (channel.params.endCallback)
        channel.params.endCallback(nullptr, request);
    freeRequest(request);
    clearChannel(channel);
}

std::int32_t callbackThread(std::int32_t, void* argument)
{
    FsoChannel* channel = *static_cast<FsoChannel**>(argument);
    while (channel->params.endCallback(channel->destination, channel->request) == 0)
        threadSleep(kCallbackRetryMicroseconds);
    std::int32_t running = kFsoCallbackRunning;
    channel->callbackState.compare_exchange_strong(running, kFsoCallbackFinished);
    channel->callbackThreadEnded = true;
    return 0;
}

// Hands the end callback to its own thread; false when no thread could be
// had (the callback is then called on the main thread instead).
bool startCallbackThread(FsoWork* work, FsoChannel& channel)
{
    channel.callbackState = kFsoCallbackRunning;
    channel.callbackThreadEnded = false;
    std::uint32_t id = 0;
    FsoChannel* argument = &channel;
    if (threadCreate(&id, "fsoLoadEndCallbackCallThr", callbackThread, nullptr, work->callbackThreadPriority)) {
        channel.callbackThread = id;
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
        if (threadStart(id, sizeof argument, &argument))
            return true;
        // A created thread that never starts cannot be joined.
        channel.callbackThread = 0;
    }
    diagPrint("fso: no thread for the end callback of %s; called on the main thread\n", channel.request->path);
    channel.callbackState = kFsoCallbackNone;
    return false;
}

void startQueued(FsoWork* work)
{
    while (FsoLoadRequest* head = work->queueHead) {
        int busy = 0;
        for (const FsoChannel& channel : work->channels)
            busy += (channel.flags & kFsoChannelBusy) != 0;
        if ((head->priority == 3 && busy > 1) || (head->priority == 4 && busy > 0))
            return;

        FsoChannel* channel = nullptr;
        for (FsoChannel& candidate : work->channels) {
            if (candidate.flags == 0 && loaderStatus(candidate) == kZrFsLoaderIdle) {
                channel = &candidate;
                break;
            }
        }
        if (!channel)
            return;
        channel->flags = kFsoChannelBusy;
        channel->callbackState = kFsoCallbackNone;
        channel->callbackThreadEnded = false;

        void* destination = head->destination;
        if (!destination && head->allocCallback) {
            destination = head->allocCallback(static_cast<std::uint32_t>(head->fileSize));
            if (destination)
                channel->flags |= kFsoChannelAllocated;
        }
        if (!destination) {
            // Tried again on the next pump.
            clearChannel(*channel);
            return;
        }

        char loadPath[kFsoPathSize + 1];
        std::snprintf(loadPath, sizeof loadPath, "/%s", head->path);
        ZrFsLoader_SetPriority(channel->loader, head->fileSize > kLargeFileSize ? 1 : 0);
        if (ZrFsLoader_Load(channel->loader, head->volume->binder, loadPath, 0, head->fileSize, destination,
                            head->fileSize) != 0) {
            if (channel->flags & kFsoChannelAllocated)
                head->freeCallback(destination);
            clearChannel(*channel);
            return;
        }
        channel->destination = destination;
        channel->params = head->params;
        unlinkQueued(work, head);
        channel->request = head;
    }
}

void pollChannels(FsoWork* work)
{
    for (FsoChannel& channel : work->channels) {
        if (!(channel.flags & kFsoChannelBusy))
            continue;
        std::int32_t state = channel.callbackState;
        if (state == kFsoCallbackRunning)
            continue;
        if (state == kFsoCallbackFinished) {
            release(channel);
            continue;
        }
        if (state == kFsoCallbackAborted) {
            // The abort may come while the callback still runs on its
            // thread: nothing it uses is freed before the thread ends.
            if (channel.callbackThreadEnded)
                release(channel);
            continue;
        }
        switch (loaderStatus(channel)) {
        case kZrFsLoaderComplete:
            // NOLINTNEXTLINE(bugprone-branch-clone): without a callback, and after one that answers done, the channel is released; the threaded one in between releases it later
            if (!channel.params.endCallback) {
                release(channel);
            } else if ((channel.params.flags & kFsoFlagThreadedCallback) && startCallbackThread(work, channel)) {
                // The thread calls it; a later pump releases the channel.
            } else if (channel.params.endCallback(channel.destination, channel.request) != 0) {
                release(channel);
            }
            break;
        case kZrFsLoaderIdle:   // stopped by an abort
        case kZrFsLoaderFailed: // the file could not be opened or read whole
            endWithoutData(channel);
            break;
        default:
            break;
        }
    }
}

} // namespace

bool fsoInit(const FsoInitParams* params, std::int32_t value)
{
    if (g_work || !params)
        return false;
    if (!ZrFs_Start())
        return false;
    void* memory = hookAllocAligned(sizeof(FsoWork), 16, "fsoWork");
    if (!memory)
        return false;
    auto* work = new (memory) FsoWork();
    if (!work->mutex.create()) {
        work->~FsoWork();
        hookFree(memory);
        return false;
    }
    for (FsoChannel& channel : work->channels) {
        ZrFsLoader_Create(&channel.loader);
        ZrFsLoader_SetReadUnitSize(channel.loader, kZrFsDefaultReadUnit);
    }
    work->callbackThreadPriority = params->callbackThreadPriority;
    work->startValue = value;
    g_work = work;
    return true;
}

bool fsoEntryArchive(std::int32_t archiveId, const char* path, const void*, std::int32_t workSize,
                     std::int32_t extraWorkSize)
{
    FsoWork* work = g_work;
    if (!work || !path || !fsoLmIsExistPath(path))
        return false;
    WorkLock lock(work);
    FsoVolume* volume = nullptr;
    for (FsoVolume& candidate : work->volumes) {
        if (!candidate.binder) {
            volume = &candidate;
            break;
        }
    }
    if (!volume)
        return false;
    ZrFsBinder* binder = nullptr;
    if (ZrFsBinder_Create(&binder) != 0)
        return false;

    std::int32_t size = workSize;
    if (size == 0) {
        std::int32_t needed = 0;
        ZrFsBinder_QueryWorkSize(binder, path, &needed);
        if (needed > 0 && extraWorkSize == 0) {
            void* probe = std::malloc(static_cast<std::size_t>(needed));
            ZrFsBinder_QuerySizeWithWork(binder, path, probe, needed, &needed);
            std::free(probe);
        }
        size = needed + extraWorkSize;
    }
    void* memory = size > 0 ? std::malloc(static_cast<std::size_t>(size)) : nullptr;
    std::uint32_t bindId = 0;
    if (memory && ZrFsBinder_BindCpk(binder, nullptr, path, memory, size, &bindId) == 0) {
        for (;;) {
            std::int32_t status = kZrFsBinderStatusError;
            ZrFsBinder_QueryStatus(bindId, &status);
            if (status == kZrFsBinderStatusBound) {
                volume->archiveId = archiveId;
                volume->binder = binder;
                volume->bindId = bindId;
                volume->work = memory;
                return true;
            }
            if (status == kZrFsBinderStatusError)
                break;
            threadSleep(10000);
        }
    }
    diagPrint("fso: archive %s (id %d) could not be mounted\n", path, archiveId);
    ZrFsBinder_Destroy(binder);
    std::free(memory);
    return false;
}

FsoLoadRequest* fsoCreateLoadRequest(std::int32_t archiveId, const char* path, void* destination,
                                     const FsoLoadParams* params, std::int32_t priority)
{
    FsoWork* work = g_work;
    if (!work || !path)
        return nullptr;
    WorkLock lock(work);
    FsoLoadRequest* request = nullptr;
    for (FsoLoadRequest& candidate : work->requests) {
        if (!candidate.inUse) {
            request = &candidate;
            break;
        }
    }
    FsoVolume* volume = findVolume(work, archiveId);
    char converted[kFsoPathSize];
    if (!request || !volume || !requestPath(path, converted))
        return nullptr;
    ZrFsFileInfo info;
    std::int32_t found = 0;
    ZrFsBinder_FindFile(volume->binder, converted, &info, &found);
    if (!found || info.fileSize == 0)
        return nullptr;

    *request = FsoLoadRequest();
    request->inUse = true;
    request->volume = volume;
    request->archiveId = archiveId;
    std::memcpy(request->path, converted, sizeof converted);
    request->destination = destination;
    request->fileSize = info.fileSize;
    if (params)
        request->params = *params;
    request->priority = priority;

    // Behind every queued request of the same or a more urgent priority.
    FsoLoadRequest* before = nullptr;
    FsoLoadRequest* after = work->queueHead;
    while (after && after->priority <= priority) {
        before = after;
        after = after->next;
    }
    request->previous = before;
    request->next = after;
    if (before)
        before->next = request;
    else
        work->queueHead = request;
    if (after)
        after->previous = request;
    request->queued = true;
    return request;
}

bool fsoLoadFileHandleSafe(FsoLoadHandle* handle, std::int32_t archiveId, const char* path, void* destination,
                           const FsoLoadParams* params, std::int32_t priority)
{
    FsoWork* work = g_work;
    if (!work)
        return false;
    WorkLock lock(work);
    FsoLoadRequest* request = fsoCreateLoadRequest(archiveId, path, destination, params, priority);
    if (!request)
        return false;
    if (handle) {
        *handle = request;
        request->handle = handle;
    }
    return true;
}

bool fsoLoadFileAllocSafe(FsoLoadHandle* handle, std::int32_t archiveId, const char* path,
                          FsoAllocCallback allocCallback, FsoFreeCallback freeCallback, const FsoLoadParams* params,
                          std::int32_t priority)
{
    FsoWork* work = g_work;
    if (!work || !allocCallback || !freeCallback || !params || !params->endCallback)
        return false;
    WorkLock lock(work);
    FsoLoadRequest* request = fsoCreateLoadRequest(archiveId, path, nullptr, params, priority);
    if (!request)
        return false;
    request->allocCallback = allocCallback;
    request->freeCallback = freeCallback;
    if (handle) {
        *handle = request;
        request->handle = handle;
    }
    return true;
}

FsoLoadRequest* fsoLoadAbort(FsoLoadRequest* request, bool wait)
{
    FsoWork* work = g_work;
    if (!work || !request)
        return nullptr;
    WorkLock lock(work);
    if (!request->inUse)
        return nullptr;
    auto channelOf = [&]() -> FsoChannel* {
        for (FsoChannel& channel : work->channels)
            if ((channel.flags & kFsoChannelBusy) && channel.request == request)
                return &channel;
        return nullptr;
    };

    if (FsoChannel* channel = channelOf()) {
        if (channel->callbackState == kFsoCallbackNone) {
            ZrFsLoader_Stop(channel->loader);
            clearHandle(request);
            return nullptr;
        }
        if (wait) {
            // The mutex is let go while waiting: the callback may call the
            // layer from its thread.
            while (channel->callbackState == kFsoCallbackRunning) {
                work->mutex.unlock();
                threadSleep(1000);
                work->mutex.lock();
            }
            // Released by a pump meanwhile: nothing is left to abort.
            if (channelOf() != channel)
                return nullptr;
        }
        channel->callbackState = kFsoCallbackAborted;
        return request;
    }
    if (request->queued) {
        clearHandle(request);
        unlinkQueued(work, request);
        if (request->params.endCallback)
            request->params.endCallback(nullptr, request);
        freeRequest(request);
    }
    return nullptr;
}

bool fsoPump()
{
    FsoWork* work = g_work;
    if (!work)
        return false;
    WorkLock lock(work);
    startQueued(work);
    pollChannels(work);
    return true;
}

bool fsoIsLoadBusy(std::int32_t priority)
{
    FsoWork* work = g_work;
    if (!work)
        return false;
    WorkLock lock(work);
    if (work->queueHead && work->queueHead->priority <= priority)
        return true;
    for (const FsoChannel& channel : work->channels)
        if ((channel.flags & kFsoChannelBusy) && channel.request && channel.request->priority <= priority)
            return true;
    return false;
}

bool fsoIsBusy()
{
    FsoWork* work = g_work;
    if (!work)
        return false;
    WorkLock lock(work);
    if (work->queueHead)
        return true;
    for (const FsoChannel& channel : work->channels)
        if (channel.flags & kFsoChannelBusy)
            return true;
    return false;
}

std::uint64_t fsoGetFileSize(std::int32_t archiveId, const char* path)
{
    FsoWork* work = g_work;
    if (!work || !path)
        return 0;
    WorkLock lock(work);
    FsoVolume* volume = findVolume(work, archiveId);
    if (!volume)
        return 0;
    ZrFsFileInfo info;
    std::int32_t found = 0;
    ZrFsBinder_FindFile(volume->binder, path, &info, &found);
    return found ? info.fileSize : 0;
}

ZrFsBinder* fsoGetVolumeBinder(std::int32_t archiveId)
{
    FsoWork* work = g_work;
    if (!work)
        return nullptr;
    WorkLock lock(work);
    FsoVolume* volume = findVolume(work, archiveId);
    return volume ? volume->binder : nullptr;
}

void fsoGetRequestPath(const FsoLoadRequest* request, char* output, std::size_t outputSize)
{
    if (!request || !output || outputSize == 0)
        return;
    std::snprintf(output, outputSize, "/%s", request->path);
}

std::uint64_t fsoRequestGetSize(const FsoLoadRequest* request)
{
    return request ? request->fileSize : 0;
}

void* fsoRequestGetBuffer(const FsoLoadRequest* request)
{
    return request ? request->destination : nullptr;
}

std::int32_t fsoRequestGetParam(const FsoLoadRequest* request, int index)
{
    return request && index >= 0 && index < 4 ? request->params.param[index] : 0;
}

void* fsoRequestGetUserPtr(const FsoLoadRequest* request, int index)
{
    return request && index >= 0 && index < 4 ? request->params.userPtr[index] : nullptr;
}

bool fsoRequestSetUserPtr(FsoLoadRequest* request, int index, void* value)
{
    if (!request || index < 0 || index >= 4)
        return false;
    request->params.userPtr[index] = value;
    return true;
}
