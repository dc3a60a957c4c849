// The file middleware of the console edition, emulated on the desktop: a
// table of binders, each holding one PackArchive; loader objects; one loader
// thread that performs every archive read of the file layer in steps of the
// read unit (3 MiB), one file at a time, the most urgent first; and the
// console's mount prefixes translated to desktop paths.
//
// The functions keep the middleware's style: 0 for success, -1 for failure,
// results through out parameters.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class PackArchive;

constexpr int kZrFsBinderCount = 32;
constexpr std::size_t kZrFsBasePathSize = 256;
constexpr std::size_t kZrFsLoaderPathSize = 1024;
constexpr std::size_t kZrFsTranslatedPathSize = 260;
constexpr std::uint64_t kZrFsDefaultReadUnit = 3145728; // 3 MiB

// Binder status reported by ZrFsBinder_QueryStatus.
constexpr std::int32_t kZrFsBinderStatusBound = 2;
constexpr std::int32_t kZrFsBinderStatusError = 6;

// Loader status.
constexpr std::int32_t kZrFsLoaderIdle = 0; // idle or stopped
constexpr std::int32_t kZrFsLoaderLoading = 1;
constexpr std::int32_t kZrFsLoaderComplete = 2;
constexpr std::int32_t kZrFsLoaderFailed = 3;

struct ZrFsBinder {
    bool inUse = false;
    char basePath[kZrFsBasePathSize] = {}; // such as "data/GAME"
    std::int32_t id = 0;                   // slot + 1, handed out as the bind id
    std::unique_ptr<PackArchive> archive;
};

// One loader per file-layer channel; made once and never freed. Status and
// progress are read by other threads while the loader thread works.
struct ZrFsLoader {
    ZrFsLoader* next = nullptr; // in the loader thread's lists
    ZrFsLoader* previous = nullptr;
    std::atomic<std::uint8_t> stop{0};
    std::atomic<std::int32_t> status{kZrFsLoaderIdle};
    ZrFsBinder* binder = nullptr;
    char path[kZrFsLoaderPathSize] = {};
    std::uint64_t offset = 0;
    std::uint64_t byteCount = 0;
    void* destination = nullptr;
    std::uint64_t readUnit = kZrFsDefaultReadUnit;
    std::atomic<std::uint32_t> bytesLoaded{0};
    int entry = -1; // open PackArchive handle, -1 none
    std::int32_t priority = 0; // higher is served first
};

struct ZrFsFileInfo {
    std::uint64_t fileSize = 0;
};

// Makes the locks and starts the loader thread (above-normal priority).
// Later calls do nothing; false when the thread cannot be started.
bool ZrFs_Start();
// Ends the loader thread at the process's end: it stops between two reads
// and is joined; loads still queued are not served. Does nothing when it
// does not run.
void ZrFs_Stop();

// Translates the mount prefixes: "addcont0:" becomes "DLC/", "app0:/" the
// working directory, "savedata0:" the save folder (empty in this edition); a
// path without prefix and without ':' stays as it is, one with a ':' anywhere
// else is refused. out8 (260 bytes, code page 932) and out16 (260 UTF-16
// characters) receive the terminated results; false when refused, when a
// result does not fit or is not valid code page 932 text. With a null out8
// it only reports whether the path starts with one of the three prefixes.
bool ZrFs_TranslatePath(const char* path, char* out8, char16_t* out16);

// True when a file of that name (mount prefixes translated; the path as it
// is when translation refuses it) exists on disk.
bool fsoLmIsExistPath(const char* path);

int ZrFsBinder_Create(ZrFsBinder** binder);
int ZrFsBinder_Destroy(ZrFsBinder* binder);
int ZrFsBinder_QueryWorkSize(ZrFsBinder* binder, const char* path, std::int32_t* size);
int ZrFsBinder_QuerySizeWithWork(ZrFsBinder* binder, const char* path, void* work, std::int32_t workSize,
                                 std::int32_t* size);
// Mounts the archive "<base>.cpk"/".CPK" in the binder. -1 (bind id 0) when
// the path is refused or has another ending.
int ZrFsBinder_BindCpk(ZrFsBinder* binder, ZrFsBinder* source, const char* path, void* work, std::int32_t workSize,
                       std::uint32_t* bindId);
// Bound (2) when the binder's archive index loaded, error (6) when it did not
// or the bind id is unknown.
int ZrFsBinder_QueryStatus(std::uint32_t bindId, std::int32_t* status);
// found = 1 with the file's full size when the path opens in the archive.
int ZrFsBinder_FindFile(ZrFsBinder* binder, const char* path, ZrFsFileInfo* info, std::int32_t* found);

int ZrFsLoader_Create(ZrFsLoader** loader);
// Queues a read of byteCount bytes from offset into destination; the loader
// thread takes it on. -1 for a loader that is still loading.
int ZrFsLoader_Load(ZrFsLoader* loader, ZrFsBinder* binder, const char* path, std::uint64_t offset,
                    std::uint64_t byteCount, void* destination, std::uint64_t destinationSize);
int ZrFsLoader_SetPriority(ZrFsLoader* loader, std::int32_t priority);
int ZrFsLoader_SetReadUnitSize(ZrFsLoader* loader, std::uint64_t unit);
// A loading loader is stopped by the thread after at most its current step;
// any other goes back to idle at once.
int ZrFsLoader_Stop(ZrFsLoader* loader);
int ZrFsLoader_QueryStatus(ZrFsLoader* loader, std::int32_t* status);
