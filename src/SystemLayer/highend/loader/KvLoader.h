// The KV loader: KV packages (a CL3 container whose main file is KV data,
// with its textures, layouts and models) are loaded into works of a fixed
// pool and started on KV controls, which place their joint objects in the
// world.
//
// Works move between four lists: free -> loading (kvlLoad) -> loaded (upload
// done or failed, moved by the "KelvoraLoader" task) -> to be released (the
// last kvlRelease) -> torn down by the task on its next run -> free. A work's
// address is the owner of its script threads, joint objects and registry
// blocks, and the group argument of its upload. A loaded work registers the
// block "KV_FileWork_<name>" holding its KV data, by which scripts find it.
//
// Main thread only: the end callbacks run in the file pump, the task in the
// task tree.
#pragma once

#include <cstdint>

#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/LinkList.h"
#include "SystemLayer/highend/mgs/JointSystem.h"

class TaskManager;
struct Task;
struct Cl3UploadHandle;
struct KvFile;

enum KvFileWorkFlags : std::uint32_t {
    kKvWorkAutoRelease = 1u << 0, // release once the started data has ended
    kKvWorkForceEnd = 1u << 1,    // end the scripts by force
    kKvWorkUploaded = 1u << 2,
    kKvWorkReady = 1u << 3,
    kKvWorkFailed = 1u << 30,
};

enum KvPlayState : std::int32_t {
    kKvNotStarted = 0,
    kKvStarted = 2,
    kKvStopped = 3,
    kKvEnded = 4,
};

struct KvFileWork {
    LinkListNode node;
    std::uint32_t flags;
    std::int32_t playState;
    std::int32_t releaseState; // 0, 1, 2
    JsOwner owner;             // the work itself
    char name[64];             // the file name without folders and extension
    std::uint64_t fileSize;
    Cl3UploadHandle* upload;
    FsoLoadHandle load;
    std::int32_t references;
    std::uint8_t noDraw;
    std::uint8_t noUpdate;
    FsoLoadRequest* pending; // the request whose end this work waits for
    void* nameBlock;         // "KV_FileWork_<name>"
};

// The KV system's control followed by the loader's own transform.
struct KvLoaderControl {
    KvControl control;
    float position[3];
    float rotation[3];
    float scale[3];
};

bool kvlInit(int workCount);
void kvlTerm();
// The work (loading), or null when the file is missing or empty, no work is
// free, memory runs out or the request cannot be made. The fifth argument
// has no effect.
KvFileWork* kvlLoad(std::int32_t archiveId, const char* path, std::int32_t priority, bool autoRelease, bool unused);
bool kvlRelease(KvFileWork* work);
bool kvlIsLoaded(const KvFileWork* work);
bool kvlIsEnd(KvFileWork* work);
bool kvlIsRunning(const KvFileWork* work);
// 0 started, -1 failed (not loaded, failed, no data, nothing started).
int kvlStart(KvFileWork* work, const char* dataName, KvLoaderControl* control, const float* position);
int kvlStartDefault(KvFileWork* work, KvLoaderControl* control, const float* position);
void kvlStop(KvFileWork* work, bool stopSounds);
void kvlSetEnables(KvFileWork* work, bool noDraw, bool noUpdate);
// The KV data of a loaded work, or null.
KvFile* kvlGetFile(const KvFileWork* work);
std::int32_t kvlGetGlobalFlag(const KvFileWork* work, int n);
void kvlSetGlobalFlag(KvFileWork* work, int n, std::int32_t value);
std::int32_t kvlGetControlFlag(const KvLoaderControl* control, int n);
void kvlSetControlFlag(KvLoaderControl* control, int n, std::int32_t value);

void kvControlInit(KvLoaderControl* control);
bool kvControlIsPlaying(const KvLoaderControl* control);
void kvControlStop(KvLoaderControl* control, bool stopSounds);
void kvControlSetEnables(KvLoaderControl* control, bool noDraw, bool noUpdate);
// M = T · Ry · Rx · Rz · S of the loader's transform; with a parent P the
// control takes P · M (parent first) or M · P.
void kvControlUpdateMatrix(KvLoaderControl* control, const float* parent, bool parentFirst);

// The "KelvoraLoader" task: moves finished loads to the loaded list and
// tears down released works.
std::int32_t kvLoaderTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
