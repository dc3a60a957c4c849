#include "support/TownSupport.h"

#include <string_view>
#include <vector>

#include "GameLayer/town/Town.h"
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

// The town as a test leaves it: a road or a run that ends in part 80 shows
// the town, which would go on taking keys in the tests after it.
void endTown()
{
    TownWork* work = townGetWork();
    TaskManager* manager = TaskRoots::manager;
    if (work == nullptr || manager == nullptr)
        return;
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
