// What the stage's managers share: each is a task of the hub whose user data
// is its work, and each keyed thing it manages is a child task whose user
// data is the thing's record (its work and records from the memInterface
// heap, labelled with the task's name).
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvResource.h"
#include "SystemLayer/core/TaskTree.h"

// The manager's task once its work exists, else null.
inline Task* advManagerTaskWithWork(AdvManagerSlot slot)
{
    Task* task = advGetManagerTask(slot);
    return task != nullptr && TaskRoots::manager->getTaskData(task) != nullptr ? task : nullptr;
}

// f(record) for each child record of the manager, in child order (children
// whose record is gone are passed over).
template <typename T, typename F>
void advForEachRecord(AdvManagerSlot slot, F&& f)
{
    Task* manager = advManagerTaskWithWork(slot);
    if (manager == nullptr)
        return;
    const int count = TaskRoots::manager->getChildCount(manager);
    for (int i = 0; i < count; ++i)
        if (auto* record = static_cast<T*>(TaskRoots::manager->getTaskData(TaskRoots::manager->getChild(manager, i))))
            f(*record);
}

// The first record whose key is `key`, or null.
template <typename T>
T* advFindRecord(AdvManagerSlot slot, std::int32_t key)
{
    T* found = nullptr;
    advForEachRecord<T>(slot, [&](T& record) {
        if (found == nullptr && record.key == key)
            found = &record;
    });
    return found;
}

// The task callback of a manager whose work is its own task pointer; its
// records are its children and end before it.
std::int32_t advPlainManagerTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
