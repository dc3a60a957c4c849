// The layout loader: loads a layout container and runs a task,
// "TIL_Load_Task", that builds the TI layout once the upload (textures
// included) is complete, runs it every frame and destroys it with
// everything loaded for it when the layout has ended.
//
// When nothing can be built (the container did not load or upload, it is
// still not uploaded after kWaitLimitFrames frames, the layout library
// refused the block, or the task was ended before it built the layout) the
// owner still hears of it: its callback gets event 5 (destroyed) with a null
// layout, once, and the task ends and frees everything.
#pragma once

#include <cstdint>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

struct Cl3LoadHandle;
struct Task;

enum TilLoadState : std::int32_t {
    kTilWaiting = 0,  // for the upload
    kTilRunning = 10,
    kTilClosed = 20,
};

constexpr std::uint32_t kTilFlagBuilt = 0x1;

struct TI_LOAD_HANDLE {
    std::uint32_t flags;
    Cl3LoadHandle* container;
    TiLayout* layout;
    Task* task;
    std::int32_t state;
    TiScreenCallback callback;
    std::intptr_t user;
    std::int32_t waitFrames; // frames spent waiting for the upload
};

// Loads the layout container (request priority 1) and creates the task under
// the work root with the given priority; null when the load or the task
// cannot be made.
TI_LOAD_HANDLE* tilLoad(std::int32_t archiveId, const char* path, std::int32_t taskPriority, TiScreenCallback callback,
                        std::intptr_t user);
// When the layout exists: close it, close it and end it when closed, open it.
void tilCloseLayout(TI_LOAD_HANDLE* handle);
void tilCloseLayoutNow(TI_LOAD_HANDLE* handle);
void tilOpenLayout(TI_LOAD_HANDLE* handle);

// The task's callback.
std::int32_t tilLoadTaskProc(class TaskManager* manager, std::int32_t phase, Task* task);
