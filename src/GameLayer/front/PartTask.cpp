/*
 * Turns a plan into a running task and steps it once a frame. partTaskStart allocates a small
 * record that points to the plan and hands it to the task; the task procedure allocates the part's
 * work on creation, calls the plan's step on later frames and frees both records on destruction. A
 * step that answers a part id makes the procedure shift there and end.
 */
#include "GameLayer/front/PartTask.h"

#include <cstring>

#include "GameLayer/system/PartShift.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// The task's data: the plan, then the part's work.
struct PartTaskData {
    // Kept by address and compared by address in partTaskWork, so a plan must outlive its task and
    // cannot be a temporary.
    const PartTaskPlan* plan;
    void* work;
};

std::int32_t partTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* data = static_cast<PartTaskData*>(manager->getTaskData(task));
    if (data == nullptr)
        return kTaskResultEnd;
    switch (phase) {
    case kTaskPhaseCreate: {
        const PartTaskPlan& plan = *data->plan;
        if (plan.workSize > 0) {
            data->work = GameMemory::allocInterface(plan.workSize, plan.label);
            if (data->work == nullptr)
                return kTaskResultContinue; // the first frame ends the task
            std::memset(data->work, 0, plan.workSize);
        }
        if (plan.init != nullptr)
            plan.init(data->work);
        return kTaskResultContinue;
    }
    case kTaskPhaseDestroy:
        GameMemory::freeInterface(data->work);
        GameMemory::freeInterface(data);
        manager->setTaskData(task, nullptr);
        return kTaskResultContinue;
    default:
        break;
    }
    // Null work is an error only when the plan asked for some; a plan of size 0 runs its step with
    // null.
    if (data->work == nullptr && data->plan->workSize > 0) {
        diagPrint("%s: no memory for the part's work\n", data->plan->name);
        return kTaskResultEnd;
    }
    const std::int32_t next = data->plan->step(data->work);
    if (next == kPartStepContinue)
        return kTaskResultContinue;
    // Negative answers other than kPartStepContinue end the task without a shift.
    if (next >= 0)
        partShift(next, 0, nullptr);
    return kTaskResultEnd;
}

} // namespace

bool partTaskStart(const PartTaskPlan& plan)
{
    if (TaskRoots::manager == nullptr)
        return false;
    auto* data = static_cast<PartTaskData*>(GameMemory::allocInterface(sizeof(PartTaskData), plan.label));
    if (data == nullptr)
        return false;
    data->plan = &plan;
    // Null marks the work as not yet allocated; the creation phase fills it in.
    data->work = nullptr;
    if (TaskRoots::manager->createTask(TaskRoots::work, 0, plan.name, 0, plan.priority, partTaskProc, data) ==
        nullptr) {
        // No record was free: neither phase ran.
        GameMemory::freeInterface(data);
        return false;
    }
    return true;
}

void* partTaskWork(const PartTaskPlan& plan)
{
    TaskManager* manager = TaskRoots::manager;
    if (manager == nullptr)
        return nullptr;
    const int count = manager->getChildCount(TaskRoots::work);
    // Finds the first child of the work root that runs this procedure with the same plan. The
    // callback is tested first, because another task's data is not a PartTaskData.
    for (int i = 0; i < count; ++i) {
        Task* task = manager->getChild(TaskRoots::work, i);
        if (task == nullptr || task->callback != partTaskProc)
            continue;
        const auto* data = static_cast<const PartTaskData*>(manager->getTaskData(task));
        if (data != nullptr && data->plan == &plan)
            return data->work;
    }
    return nullptr;
}
