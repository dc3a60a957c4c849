/*
 * Builds cursors over tables that carry their own length, passes on a memory manager's two totals,
 * and creates tasks below a frame-loop pass found by name. The helpers keep no state of their own;
 * frameworkCreatePassTask relies on the task manager and work root held in TaskRoots.
 */
#include "GameLayer/system/FrameworkHelpers.h"

#include <cstring>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/MemMan.h"

RangeCursor rangeInit(const std::uint8_t* table)
{
    if (table == nullptr)
        return {nullptr, nullptr, nullptr};
    // The length includes its own word: a table of nothing else stores 4 and ends four bytes past
    // its start.
    return {table, table, table + bytes::load_le32(table)};
}

void rangeClear(RangeCursor* cursor)
{
    if (cursor != nullptr)
        *cursor = RangeCursor{nullptr, nullptr, nullptr};
}

std::size_t memStatTotal(const CMemManBase& manager) { return manager.getTotalSize(); }

std::size_t memStatListSum(CMemManBase& manager) { return manager.getUsedSize(); }

Task* frameworkCreatePassTask(const char* passName, const char* name, std::int32_t priority,
                              std::int32_t (*callback)(TaskManager* manager, std::int32_t phase, Task* task),
                              void* data)
{
    // The pass tasks are the work root's children of the pass type.
    constexpr std::int32_t kPassTaskType = 70000;
    TaskManager* manager = TaskRoots::manager;
    if (manager == nullptr || TaskRoots::work == nullptr || passName == nullptr)
        return nullptr;
    const int count = manager->getChildCount(TaskRoots::work);
    for (int i = 0; i < count; ++i) {
        Task* pass = manager->getChild(TaskRoots::work, i);
        // Type and name must both match. The first match in child order becomes the parent;
        // without one nothing is created.
        if (manager->getTaskType(pass) == kPassTaskType && std::strcmp(manager->getTaskName(pass), passName) == 0)
            return manager->createTask(pass, kTaskCreateNoCreateCall | kTaskCreateNoDestroyCall, name, 0, priority,
                                       callback, data);
    }
    return nullptr;
}
