#include "support/TownSupport.h"

#include <string_view>
#include <vector>

#include "GameLayer/town/Town.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/highend/loader/TilLoad.h"

namespace testsupport {

void endTown()
{
    TownWork* work = townGetWork();
    TaskManager* manager = TaskRoots::manager;
    if (work == nullptr || manager == nullptr)
        return;
    std::vector<Task*> ends;
    for (int i = 0; i < manager->getChildCount(TaskRoots::work); ++i) {
        Task* task = manager->getChild(TaskRoots::work, i);
        const std::string_view name = manager->getTaskName(task);
        const auto* handle = static_cast<const TI_LOAD_HANDLE*>(manager->getTaskData(task));
        if (name == "TownSetUpSub" ||
            (name == "TIL_Load_Task" && handle != nullptr && handle->user == reinterpret_cast<std::intptr_t>(work)))
            ends.push_back(task);
    }
    for (Task* task : ends)
        manager->killTask(task);
    townEndVisit();
}

} // namespace testsupport
