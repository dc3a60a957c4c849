#include "support/TownSupport.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "GameLayer/town/Town.h"
#include "Platform/InputInjection.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/highend/loader/TilLoad.h"

namespace testsupport {

const TI_LOAD_HANDLE* layoutLoadOf(Task* task, const void* work)
{
    TaskManager* manager = TaskRoots::manager;
    if (manager == nullptr || task == nullptr || work == nullptr ||
        std::string_view(manager->getTaskName(task)) != "TIL_Load_Task")
        return nullptr;
    const auto* handle = static_cast<const TI_LOAD_HANDLE*>(manager->getTaskData(task));
    return handle != nullptr && handle->user == reinterpret_cast<std::intptr_t>(work) ? handle : nullptr;
}

namespace {

constexpr int kUsageBackspace = 42; // cancel

// One of the links the town hands its screens is open: a screen the town
// went on into has not closed yet.
bool townScreenOpen(const TownWork& work)
{
    for (const ScreenLink& link : work.screens)
        if (link.open != 0)
            return true;
    return work.valleyHut.link.open != 0 || work.fever.link.open != 0;
}

} // namespace

void endTown(const std::function<void()>& frame)
{
    for (int tries = 0; tries < 30 && townGetWork() != nullptr && townScreenOpen(*townGetWork()); ++tries) {
        platform::injectKey(kUsageBackspace, true);
        frame();
        platform::injectKey(kUsageBackspace, false);
        for (int i = 0; i < 8; ++i)
            frame();
    }
    TownWork* work = townGetWork();
    TaskManager* manager = TaskRoots::manager;
    if (work == nullptr || manager == nullptr)
        return;
    if (townScreenOpen(*work)) {
        // Its close would reach freed memory: the town stays.
        ADD_FAILURE() << "a screen the town opened did not close on cancel";
        return;
    }
    std::vector<Task*> ends;
    for (int i = 0; i < manager->getChildCount(TaskRoots::work); ++i) {
        Task* task = manager->getChild(TaskRoots::work, i);
        if (std::string_view(manager->getTaskName(task)) == "TownSetUpSub" || layoutLoadOf(task, work) != nullptr)
            ends.push_back(task);
    }
    for (Task* task : ends)
        manager->killTask(task);
    townEndVisit();
}

} // namespace testsupport
