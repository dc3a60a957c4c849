/*
 * Waits for a layout container to upload, builds a layout from it and drives that layout until it
 * ends, all from one task. tilLoad makes the handle, starts the load and creates the task; each
 * execute phase then runs step once, which takes the state from waiting to running to closed. Once
 * the task exists it owns the handle and frees it in its destroy phase, so callers must not use
 * the pointer after that.
 */
#include "SystemLayer/highend/loader/TilLoad.h"

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/ResourceLoad.h"

namespace {

constexpr std::int32_t kLayoutRequestPriority = 1;
constexpr std::int32_t kLoadTaskType = 0;

// Nothing will be built: the owner hears of it as a destroyed layout (and
// no event 2) so that it frees whatever it keeps for the screen.
void tellNotBuilt(TI_LOAD_HANDLE* handle)
{
    // Set before the callback runs. The destroy phase tells the owner only while the state is
    // still waiting, so the same failure is not reported twice.
    handle->state = kTilClosed;
    if (handle->callback)
        handle->callback(nullptr, kTiEventDestroyed, nullptr, handle->user, nullptr);
}

std::int32_t giveUp(TI_LOAD_HANDLE* handle, const char* why)
{
    diagPrint("tilLoad: %s; the layout is not built\n", why);
    tellNotBuilt(handle);
    return kTaskResultEnd;
}

std::int32_t step(TI_LOAD_HANDLE* handle)
{
    switch (handle->state) {
    case kTilWaiting: {
        std::int32_t uploaded = cl3IsUploaded(handle->container);
        if (uploaded < 0)
            return giveUp(handle, "the layout container did not load or upload");
        if (uploaded == 0) {
            // Counts only the frames on which the upload is still pending, and gives up on frame
            // number kWaitLimitFrames itself, not on the one after it.
            if (++handle->waitFrames >= kWaitLimitFrames)
                return giveUp(handle, "the layout container was not uploaded in time");
            return kTaskResultContinue;
        }
        void* block = cl3GetMainObject(handle->container);
        if (!block)
            return giveUp(handle, "the container holds no layout");
        handle->layout = tiCreateLayout(block, 0, handle->callback, handle->user);
        if (!handle->layout)
            return giveUp(handle, "the layout library refused the block");
        tiSetLayoutAnimation(handle->layout, 0);
        handle->flags |= kTilFlagBuilt;
        // Updates begin with the next execute phase, not on the frame that builds the layout.
        handle->state = kTilRunning;
        return kTaskResultContinue;
    }
    case kTilRunning:
        // Tested before the update, so a layout that has ended gets no further one. Ending the
        // task here leaves the cleanup to its destroy phase.
        if (handle->layout->state & kTiStateEnded) {
            handle->state = kTilClosed;
            return kTaskResultEnd;
        }
        tiLayoutUpdate(handle->layout);
        tiLayoutAdvance(handle->layout);
        return kTaskResultContinue;
    default:
        return kTaskResultEnd;
    }
}

} // namespace

std::int32_t tilLoadTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* handle = static_cast<TI_LOAD_HANDLE*>(manager->getTaskData(task));
    if (!handle)
        return kTaskResultContinue;
    if (phase == kTaskPhaseExecute)
        return step(handle);
    if (phase == kTaskPhaseDestroy) {
        // Ended before the layout was built (killed on its own or with its
        // parent): the owner would otherwise keep its screen's work for ever.
        if (handle->state == kTilWaiting)
            tellNotBuilt(handle);
        // The layout goes before the container, since it was built from the container's main
        // object. The task data is cleared before the handle is freed, so that a later call would
        // stop at the null check above.
        tiDestroyLayout(handle->layout);
        cl3Release(handle->container);
        manager->setTaskData(task, nullptr);
        hookFree(handle);
    }
    return kTaskResultContinue;
}

TI_LOAD_HANDLE* tilLoad(std::int32_t archiveId, const char* path, std::int32_t taskPriority, TiScreenCallback callback,
                        std::intptr_t user)
{
    if (!TaskRoots::manager)
        return nullptr;
    auto* handle = static_cast<TI_LOAD_HANDLE*>(hookAlloc(sizeof(TI_LOAD_HANDLE), "TI_LOAD_HANDLE"));
    if (!handle)
        return nullptr;
    *handle = TI_LOAD_HANDLE{};
    handle->callback = callback;
    handle->user = user;
    handle->state = kTilWaiting;
    handle->container = CL3_Load(archiveId, path, kLayoutRequestPriority);
    if (!handle->container) {
        hookFree(handle);
        return nullptr;
    }
    // Created with the handle as its data: from then on the task's end frees it.
    handle->task = TaskRoots::manager->createTask(TaskRoots::work, 0, "TIL_Load_Task", kLoadTaskType, taskPriority,
                                                  tilLoadTaskProc, handle);
    if (!handle->task) {
        // No task has taken over the handle, so the container and the handle are released here.
        cl3Release(handle->container);
        hookFree(handle);
        return nullptr;
    }
    return handle;
}

void tilCloseLayout(TI_LOAD_HANDLE* handle)
{
    // A request made before the layout is built is dropped, not remembered. The same holds for the
    // two functions below.
    if (handle && handle->layout)
        tiLayoutClose(handle->layout);
}

void tilCloseLayoutNow(TI_LOAD_HANDLE* handle)
{
    if (handle && handle->layout)
        tiCloseLayoutNow(handle->layout);
}

void tilOpenLayout(TI_LOAD_HANDLE* handle)
{
    if (handle && handle->layout)
        tiLayoutOpen(handle->layout);
}
