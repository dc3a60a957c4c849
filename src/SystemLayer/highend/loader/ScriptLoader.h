// The script loader: event scripts (a plain STCM2 image, or a CL3 container
// holding a script group with its resources) are loaded into works of a
// fixed pool, started at an exported label, and ended and freed when the
// work is released.
//
// Works move between four lists: free -> loading (sclLoadScript) -> loaded
// (upload done or failed, moved by the "ScriptLoader" task) -> to be
// released (sclFreeScript, or sclIsEnd once a work that is not kept has no
// thread left) -> torn down by the task on its next run -> free. A work's
// address is the owner of its script threads, joint objects and registry
// blocks, and the group argument of its upload.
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
struct ScriptWork;

using ScriptReleaseHook = void (*)(ScriptWork* work);

enum ScriptWorkFlags : std::uint32_t {
    kScriptFlagContainer = 1u << 0,        // the file was a CL3 container
    kScriptFlagForceEnd = 1u << 2,         // end the scripts by force
    kScriptFlagUploaded = 1u << 3,
    kScriptFlagReady = 1u << 4,
    kScriptFlagKeep = 1u << 5,             // keep the work after its scripts have ended
    kScriptFlagUploadInCallback = 1u << 6,
    kScriptFlagKeepBuffer = 1u << 8,       // keep the load buffer after the upload
    kScriptFlagFailed = 1u << 30,
};

enum ScriptPlayState : std::int32_t {
    kScriptNotStarted = 0,
    kScriptRunning = 2,
    kScriptStopped = 3,
    kScriptStartFailed = 4,
};

// sclLoadScript options.
constexpr std::uint32_t kScriptOptionKeep = 0x1;

struct ScriptWork {
    LinkListNode node;
    std::uint32_t flags;        // ScriptWorkFlags
    std::int32_t playState;     // ScriptPlayState
    std::int32_t releaseState;  // 0, 1, 2
    JsOwner owner;              // the work itself
    std::uint64_t fileSize;
    std::uint8_t* image;        // the STCM2 image: a registry block, or the container's first script group
    std::uint32_t imageSize;
    std::uint8_t* loadBuffer;   // process heap, the file's size; freed after the upload
    Cl3UploadHandle* upload;    // of a container
    FsoLoadHandle load;
    std::uint8_t noDraw;        // applied to the thread sclRunScript starts
    std::uint8_t noUpdate;
    ScriptReleaseHook releaseHook; // called on a full release when set
};

// Makes the loader with all works free and the given number of empty
// release-hook slots; false when a loader exists or memory runs out.
bool sclInit(int workCount, int releaseHookSlots);
// Frees every work through sclFreeScript, tears them all down, waits for
// the end of loads it aborted, and frees the loader.
void sclTerm();
// Fills a release-hook slot of the loader (null empties it); false without
// a loader or for a slot out of range.
bool sclSetReleaseHook(int slot, ScriptReleaseHook hook);

// Starts loading; the work, or null when the file is missing or empty, no
// work is free, memory runs out or the request cannot be made. Options: bit 0
// keeps the work after its scripts have ended.
ScriptWork* sclLoadScript(std::int32_t archiveId, const char* path, std::int32_t priority, std::uint32_t options);
// Aborts a pending load and queues the work for teardown; false for null.
bool sclFreeScript(ScriptWork* work);
// True for null, a failed work or a loaded one.
bool sclIsLoaded(const ScriptWork* work);
// True for null, a work that is not loaded or failed, a running work whose
// threads have all ended (a work not kept is then freed), or one whose
// start failed.
bool sclIsEnd(ScriptWork* work);
// Starts a thread of the image at the label with the work as owner and the
// argument as its run order: the thread number, or -1.
int sclStartScript(ScriptWork* work, const char* label, std::int32_t argument);
// sclStartScript, then the work's switches applied to the thread's object;
// 0 for null.
int sclRunScript(ScriptWork* work, const char* label, std::int32_t argument);

// The callback of the "ScriptLoader" task: moves finished loads to the
// loaded list and tears down released works.
std::int32_t scriptLoaderTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
