#include "GameLayer/adv/AdvManagers.h"

#include "GameLayer/adv/AdvFade.h"
#include "GameLayer/adv/AdvResource.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

AdvManagers g_leastForms;
AdvManagers* g_installed = nullptr;

// The least form of a manager: a task that holds nothing and stays.
std::int32_t emptyManagerProc(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

// The talk data holder's work.
struct AdvBinWork {
    Task* task;
    std::int32_t status; // 0 none, 1 loading, 2 ready
};

std::int32_t advBinProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvBinWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvBinWork*>(GameMemory::allocInterfaceTop(sizeof(AdvBinWork), manager->getTaskName(task)));
        if (work == nullptr)
            return kTaskResultEnd;
        *work = AdvBinWork{task, 0};
        manager->setTaskData(task, work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        manager->setTaskData(task, nullptr);
        GameMemory::freeInterface(work);
        return kTaskResultContinue;
    default:
        return kTaskResultContinue;
    }
}

} // namespace

// Creation order; every manager runs each frame in this order (flags 0,
// type 0, priority 0).
const AdvManagerPlan kAdvManagerPlan[kAdvManagerPlanCount] = {
    {"AdvSeManage", kAdvSlotSe, emptyManagerProc},
    {"AdvIcon-Work", kAdvSlotIcon, emptyManagerProc},
    {"AdvBgManage", kAdvSlotBg, emptyManagerProc},
    {"AdvCharaManage", kAdvSlotChara, emptyManagerProc},
    {"AdvLipsync", kAdvSlotLipsync, emptyManagerProc},
    {"AdvStillManage", kAdvSlotStill, emptyManagerProc},
    {"AdvFade-Work", kAdvSlotFade, advFadeTaskProc},
    {"AdvEffectManage", kAdvSlotEffect, emptyManagerProc},
    {"AdvTalk", kAdvSlotTalk, emptyManagerProc},
    {"AdvInfoManage", kAdvSlotInfo, emptyManagerProc},
};

AdvManagers& advManagers() { return g_installed != nullptr ? *g_installed : g_leastForms; }

AdvManagers* advSetManagers(AdvManagers* managers)
{
    AdvManagers* previous = g_installed;
    g_installed = managers;
    return previous;
}

AdvTalkPort* advTalk() { return advGetManagerTask(kAdvSlotTalk) != nullptr ? advManagers().talk() : nullptr; }

Task* AdvBin(Task* parent, std::int32_t, const char*)
{
    if (TaskRoots::manager == nullptr)
        return nullptr;
    return TaskRoots::manager->createTask(parent != nullptr ? parent : TaskRoots::work, 0, "AdvBin", 0, 0, advBinProc,
                                          nullptr);
}

std::int32_t advBinStatus(const Task* task)
{
    const auto* work = task != nullptr && TaskRoots::manager != nullptr
                           ? static_cast<const AdvBinWork*>(TaskRoots::manager->getTaskData(task))
                           : nullptr;
    return work != nullptr ? work->status : 0;
}
