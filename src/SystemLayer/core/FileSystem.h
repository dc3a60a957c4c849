// The file-system request layer: every file the game reads after start-up
// is loaded asynchronously through it.
//
// A caller names an archive id and a path inside that archive, gives a
// destination (or an allocation callback), a priority (lower values first)
// and an end callback, and gets a request. Requests wait in one queue in
// priority order, run on one of three loader channels of the file middleware
// emulation (ZrFs.h), and are finished by fsoPump, which the frame loop calls
// once per frame on the main thread: it starts queued requests on idle
// channels, polls the channels, calls the end callbacks and frees finished
// requests.
//
// Every request ends: completed (end callback with the buffer), aborted or
// failed (end callback with a null buffer). In each case the caller's handle
// slot is cleared and a buffer from the allocation callback is freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "SystemLayer/core/ZrFs.h"

struct FsoLoadRequest;

// The caller's slot: holds the request while it runs, cleared when it ends.
using FsoLoadHandle = FsoLoadRequest*;

// Called with (buffer, request) when the data is in: non-zero when done with
// it, 0 to be called again on the next pump. Gets (null, request) when the
// load was aborted or failed.
using FsoEndCallback = int (*)(void* buffer, FsoLoadRequest* request);
using FsoAllocCallback = void* (*)(std::uint32_t size);
using FsoFreeCallback = void (*)(void* buffer);

// Run the end callback on a thread of its own ("fsoLoadEndCallbackCallThr").
constexpr std::uint32_t kFsoFlagThreadedCallback = 0x1;

struct FsoLoadParams {
    std::int32_t param[4] = {};
    void* userPtr[4] = {};
    FsoEndCallback endCallback = nullptr;
    std::uint32_t flags = 0;
};

// Start-up parameters: the priority of the end-callback threads (on the
// thread layer's scale) and three values the layer keeps but does not use.
struct FsoInitParams {
    std::int32_t callbackThreadPriority;
    std::int32_t reserved1;
    std::int32_t value2;
    std::int32_t reserved3;
};

// The archives mounted by the archive mount thread.
enum ArchiveId : std::int32_t {
    kArchiveSystem = 0,
    kArchiveGame = 2,
    kArchiveMovie = 3,
    kArchiveSound = 4,
    kArchivePatch = 5,
    kArchiveMa = 7,
    kArchiveScript = 8,
};

constexpr int kFsoVolumeCount = 32;
constexpr int kFsoChannelCount = 3;
constexpr int kFsoRequestCount = 1024;
constexpr std::size_t kFsoPathSize = 192;

struct FsoVolume {
    std::int32_t archiveId = 0;
    ZrFsBinder* binder = nullptr; // null: the slot is free
    std::uint32_t bindId = 0;
    void* work = nullptr;         // binder work memory, process heap
};

struct FsoLoadRequest {
    FsoLoadRequest* previous = nullptr; // queue links
    FsoLoadRequest* next = nullptr;
    bool inUse = false;                 // from queuing until freed
    bool queued = false;
    FsoVolume* volume = nullptr;
    std::int32_t archiveId = 0;
    char path[kFsoPathSize] = {};       // no leading separator, '/' separators
    void* destination = nullptr;
    std::uint64_t fileSize = 0;
    FsoLoadParams params;
    std::int32_t priority = 0;
    FsoLoadHandle* handle = nullptr;
    FsoAllocCallback allocCallback = nullptr;
    FsoFreeCallback freeCallback = nullptr;
    std::uint32_t reserved = 0;
};

// Callback state of a channel.
constexpr std::int32_t kFsoCallbackNone = 0;     // none on a thread
constexpr std::int32_t kFsoCallbackRunning = 1;  // running on its thread
constexpr std::int32_t kFsoCallbackFinished = 2; // its thread is done with it
constexpr std::int32_t kFsoCallbackAborted = 3;  // abort asked while it ran

constexpr std::int32_t kFsoChannelBusy = 0x1;
constexpr std::int32_t kFsoChannelAllocated = 0x8; // destination from the allocation callback

struct FsoChannel {
    std::int32_t flags = 0;
    ZrFsLoader* loader = nullptr;
    void* destination = nullptr;
    FsoLoadParams params;
    FsoLoadRequest* request = nullptr;
    std::uint32_t callbackThread = 0;
    std::atomic<std::int32_t> callbackState{kFsoCallbackNone};
    // Set by the callback thread as its last act: only then may the pump
    // free what the thread still uses.
    std::atomic<bool> callbackThreadEnded{false};
};

// Starts the emulation, allocates the layer's work, creates its mutex and the
// three channel loaders. False when already initialised or out of memory.
bool fsoInit(const FsoInitParams* params, std::int32_t value);

// Mounts the archive file (".cpk") under the archive id. The third argument
// is not read; workSize 0 asks the binder. False when the file is missing,
// its index cannot be read, or all 32 volumes are in use.
bool fsoEntryArchive(std::int32_t archiveId, const char* path, const void* unused, std::int32_t workSize,
                     std::int32_t extraWorkSize);

// Queues a load of a file of the archive into destination (which may be null
// for a request whose caller adds an allocation callback). Null when no
// request is free, the archive is not mounted, the file is not in it or is
// empty, or the path is longer than 191 characters.
FsoLoadRequest* fsoCreateLoadRequest(std::int32_t archiveId, const char* path, void* destination,
                                     const FsoLoadParams* params, std::int32_t priority);
// Queues a load into destination; the request goes to the handle slot.
bool fsoLoadFileHandleSafe(FsoLoadHandle* handle, std::int32_t archiveId, const char* path, void* destination,
                           const FsoLoadParams* params, std::int32_t priority);
// Queues a load into a buffer of the file's size from allocCallback, freed
// through freeCallback when the load is aborted or fails, or after the end
// callback is done. Needs both callbacks and an end callback.
bool fsoLoadFileAllocSafe(FsoLoadHandle* handle, std::int32_t archiveId, const char* path,
                          FsoAllocCallback allocCallback, FsoFreeCallback freeCallback, const FsoLoadParams* params,
                          std::int32_t priority);

// Aborts a request whose handle slot is still set. Null when it was removed
// or stopped (its end callback gets a null buffer, at once for a queued
// request, on the next pump for a running one); the request itself when its
// threaded end callback had already started (the pump finishes the abort).
// With wait set, returns only after such a callback has finished.
FsoLoadRequest* fsoLoadAbort(FsoLoadRequest* request, bool wait);

// Main thread, once per frame. False when not initialised.
bool fsoPump();

// True while a queued or running request has a priority value at or below p.
bool fsoIsLoadBusy(std::int32_t priority);
// True while any request is queued or any channel is busy.
bool fsoIsBusy();

// The file's size; 0 when the archive is not mounted or the file not in it.
std::uint64_t fsoGetFileSize(std::int32_t archiveId, const char* path);
// The binder of the mounted archive, or null.
ZrFsBinder* fsoGetVolumeBinder(std::int32_t archiveId);

// Writes "/" and the request's path, cut to outputSize (terminated).
void fsoGetRequestPath(const FsoLoadRequest* request, char* output, std::size_t outputSize);
std::uint64_t fsoRequestGetSize(const FsoLoadRequest* request);
void* fsoRequestGetBuffer(const FsoLoadRequest* request);
std::int32_t fsoRequestGetParam(const FsoLoadRequest* request, int index);
void* fsoRequestGetUserPtr(const FsoLoadRequest* request, int index);
bool fsoRequestSetUserPtr(FsoLoadRequest* request, int index, void* value);
