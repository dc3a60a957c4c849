/*
 * Runs a tree of callback records laid out in one buffer: a lock, then the records, then one name
 * slot per record at the same index. bufferSize must be called before init, and init before tasks
 * are created or walked. createTask claims a free record and links it by priority, execute calls
 * the callbacks from the top down and descends where they return 0, and endTask moves a subtree to
 * the killed list, which the end of a top-level walk zeroes for reuse. A record counts as free
 * exactly while its prev pointer is null.
 */
#include "SystemLayer/core/TaskTree.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The lock is built inside the header bytes, so it has to fit there, and the records that follow
// directly must come out aligned.
static_assert(sizeof(std::recursive_mutex) <= TaskManager::kHeaderSize);
static_assert(TaskManager::kHeaderSize % alignof(Task) == 0);

TaskManager::~TaskManager()
{
    // The lock was made by placement new, so only its destructor runs; the memory stays with
    // whoever passed the buffer.
    if (lock_ != nullptr)
        lock_->~recursive_mutex();
}

std::size_t TaskManager::bufferSize(int count)
{
    // Set even when count is 0 or less, because init divides by it. With 8-byte pointers a record
    // takes 80 bytes and its name 24, so 512 tasks need 512 * 104 + 64 = 53312 bytes.
    bytesPerTask_ = static_cast<int>(kRecordSize + kNameSize);
    if (count <= 0)
        return 0;
    return static_cast<std::size_t>(count) * static_cast<std::size_t>(bytesPerTask_) + kHeaderSize;
}

int TaskManager::init(void* buffer, std::size_t length)
{
    if (buffer == nullptr || bytesPerTask_ == 0 || buffer_ != nullptr)
        return 0;
    if (reinterpret_cast<std::uintptr_t>(buffer) % alignof(std::max_align_t) != 0)
        return 0;
    // This has to precede the subtraction below, which would wrap around for a length under
    // kHeaderSize.
    if (length < kHeaderSize + static_cast<std::size_t>(bytesPerTask_))
        return 0;
    std::size_t count = (length - kHeaderSize) / static_cast<std::size_t>(bytesPerTask_);
    if (count > 0x7FFFFFFF)
        count = 0x7FFFFFFF;
    // Zeroing leaves every prev null, which makes all records free. It must come before the lock
    // is constructed in the same bytes.
    std::memset(buffer, 0, length);
    buffer_ = buffer;
    capacity_ = static_cast<int>(count);
    lock_ = new (buffer) std::recursive_mutex;
    tasks_ = reinterpret_cast<Task*>(static_cast<char*>(buffer) + kHeaderSize);
    names_ = reinterpret_cast<char*>(tasks_ + count);
    return capacity_;
}

char* TaskManager::nameSlot(const Task* task) const
{
    return names_ + static_cast<std::size_t>(task - tasks_) * kNameSize;
}

// Inserts past every sibling of higher priority and, unless beforeEquals,
// past those of equal priority too.
void TaskManager::link(Task* task, bool beforeEquals)
{
    Task** head = headOf(task->parent);
    Task* before = nullptr;
    Task* at = *head;
    // With siblings of priority 5, 3, 3, 1, a new 3 lands after the second 3, or between the 5 and
    // the first 3 when beforeEquals is set.
    while (at != nullptr && (beforeEquals ? at->priority > task->priority : at->priority >= task->priority)) {
        before = at;
        at = at->next;
    }
    task->next = at;
    if (before == nullptr) {
        // The first sibling points to itself, because a null prev would make the record look free
        // to createTask.
        task->prev = task;
        *head = task;
    } else {
        task->prev = before;
        before->next = task;
    }
    if (at != nullptr)
        at->prev = task;
}

// Leaves the task's own prev untouched, so the record does not become free by being unlinked. A
// sibling that becomes the head gets the self-pointing prev.
void TaskManager::unlink(Task* task)
{
    Task** head = headOf(task->parent);
    if (*head == task) {
        *head = task->next;
        if (task->next != nullptr)
            task->next->prev = task->next;
    } else {
        task->prev->next = task->next;
        if (task->next != nullptr)
            task->next->prev = task->prev;
    }
    task->next = nullptr;
}

std::int32_t TaskManager::call(Task* task, std::int32_t phase, TaskCallback callback)
{
    // Callbacks nest, for instance when one creates a task whose create call runs at once, so the
    // outer task is put back afterwards.
    Task* saved = current_;
    current_ = task;
    std::int32_t result = callback(this, phase, task);
    current_ = saved;
    return result;
}

Task* TaskManager::createTask(Task* parent, std::uint32_t createFlags, const char* name, std::int32_t type,
                              std::int32_t priority, TaskCallback callback, void* data)
{
    if (lock_ == nullptr)
        return nullptr;
    if ((createFlags & kTaskCreateUnique) != 0 && findTask(parent, name, type, priority, callback) != 0)
        return nullptr;

    lock_->lock();
    Task* task = nullptr;
    // Ended records still have prev set and are passed over, so a pool can be exhausted by tasks
    // that ended since the last top-level walk.
    for (int i = 0; i < capacity_; ++i) {
        if (tasks_[i].prev == nullptr) {
            task = &tasks_[i];
            break;
        }
    }
    if (task == nullptr) {
        lock_->unlock();
        return nullptr;
    }

    std::memset(static_cast<void*>(task), 0, sizeof(Task));
    char* slot = nameSlot(task);
    std::memset(slot, 0, kNameSize);
    // Copies at most 23 characters; the zeroed slot supplies the terminator.
    std::strncpy(slot, name != nullptr ? name : "noName", kNameSize - 1);
    task->manager = this;
    task->parent = parent;
    task->type = type;
    task->priority = priority;
    task->callback = callback;
    task->data = data;
    link(task, (createFlags & kTaskCreateBeforeEquals) != 0);
    // The create flags and the task flags use different bits for the same choice (8 becomes 0x10,
    // 0x10 becomes 0x20), so they are translated one by one.
    if ((createFlags & kTaskCreateNoCreateCall) != 0)
        task->flags |= kTaskFlagNoCreateCall;
    if ((createFlags & kTaskCreateNoDestroyCall) != 0)
        task->flags |= kTaskFlagNoDestroyCall;
    if ((createFlags & kTaskCreateInactive) == 0)
        task->flags |= kTaskFlagActive;
    lock_->unlock();

    // A task without a callback stays linked, but execute neither calls it nor descends into its
    // children.
    if (callback == nullptr)
        return task;

    // Marked as run: a walk in progress over this list must not run it yet.
    task->flags |= kTaskFlagRan;
    // A refusal goes through endTask, so the callback also gets a destroy call unless that was
    // switched off, and the record stays in use until a top-level walk ends.
    if ((task->flags & kTaskFlagNoCreateCall) == 0 && call(task, kTaskPhaseCreate, callback) == kTaskResultEnd) {
        std::lock_guard lock(*lock_);
        endTask(task, false);
        return nullptr;
    }
    return task;
}

Task* TaskManager::createRootTask(std::uint32_t createFlags, const char* name, std::int32_t type,
                                  std::int32_t priority, TaskCallback callback, void* data)
{
    return createTask(nullptr, createFlags, name, type, priority, callback, data);
}

void TaskManager::killTask(Task* task) { endTask(task, false); }

void TaskManager::endTask(Task* task, bool evenWithoutCallback)
{
    if (task == nullptr || task->prev == nullptr || (task->flags & kTaskFlagEnded) != 0)
        return;
    if (task->callback == nullptr && !evenWithoutCallback)
        return;
    // Marked first, so a destroy call below that ends this task again (or its
    // parent) finds it already ending.
    task->flags |= kTaskFlagEnded;

    // Children first, each with its own subtree. A child still inside its own
    // destroy call is already ending: it unlinks itself when that returns.
    Task* child = task->firstChild;
    // Starts again from the first child after each one ends, because destroy calls may have
    // changed the list. The ended child has left it by then, so the loop advances.
    while (child != nullptr) {
        if ((child->flags & kTaskFlagEnded) != 0) {
            child = child->next;
            continue;
        }
        endTask(child, true);
        child = task->firstChild;
    }

    // Cleared before the call, so findTask no longer matches the task by its callback. The task is
    // still linked during its destroy call and can reach its parent and data, but the children it
    // had are already gone.
    TaskCallback callback = task->callback;
    task->callback = nullptr;
    if (callback != nullptr && (task->flags & kTaskFlagNoDestroyCall) == 0)
        call(task, kTaskPhaseDestroy, callback);
    if (task->watch != nullptr)
        task->watch[2] = nullptr;

    // Has to happen while parent is still set, since unlink finds the list head through it.
    unlink(task);
    task->parent = nullptr;
    task->firstChild = nullptr;
    // Parked on the killed list; prev stays set, so the record is not free
    // until the next top-level walk has ended.
    task->prev = task;
    if (killed_ == nullptr) {
        killed_ = task;
        task->next = nullptr;
    } else {
        // Later records go in behind the first: ending A, B, C gives the list A, C, B.
        task->next = killed_->next;
        killed_->next = task;
    }
}

bool TaskManager::execute(Task* parent, std::int32_t phase)
{
    if (lock_ == nullptr)
        return false;
    if (parent != nullptr) {
        // A callback may walk its own children and then return 0; the mark turns the second
        // descent into an immediate return. It is cleared when the walk of the list holding the
        // parent finishes.
        if ((parent->flags & kTaskFlagChildrenWalked) != 0)
            return true;
        parent->flags |= kTaskFlagChildrenWalked;
        if (parent->firstChild == nullptr)
            return false;
    }
    if (phase < kTaskPhaseExecute)
        return false;

    // The lock is recursive because nested walks, and callbacks that create or reorder tasks, take
    // it again on the same thread.
    std::lock_guard lock(*lock_);
    Task** head = headOf(parent);
    Task* task = *head;
    while (task != nullptr) {
        if ((task->flags & kTaskFlagEnded) != 0) {
            // The saved next task was ended by the callback that just ran:
            // start again from the head; tasks already run are skipped.
            task = *head;
            continue;
        }
        if ((task->flags & kTaskFlagActive) == 0 || (task->flags & kTaskFlagRan) != 0) {
            task = task->next;
            continue;
        }
        // Read before the call: if the callback kills its own task, task->next afterwards belongs
        // to the killed list and not to the siblings.
        Task* next = task->next;
        if (task->callback != nullptr) {
            task->flags |= kTaskFlagRan;
            std::int32_t result = call(task, phase, task->callback);
            if (result == kTaskResultContinue) {
                Task* saved = current_;
                current_ = task;
                execute(task, phase);
                current_ = saved;
            } else if (result == kTaskResultEnd && (task->flags & kTaskFlagEnded) == 0) {
                // Read again while the task is still linked, since the callback may have added,
                // moved or ended siblings.
                next = task->next;
                endTask(task, false);
            }
        }
        task = next;
    }

    // Also clears the mark createTask sets, so a task created with a callback is passed over by
    // one walk of its list and can run in the next.
    for (Task* sibling = *head; sibling != nullptr; sibling = sibling->next)
        sibling->flags &= ~(kTaskFlagRan | kTaskFlagChildrenWalked);

    // Nested walks must not do this, because the walks around them may still hold pointers to
    // ended records. Zeroing prev is what frees a record.
    if (parent == nullptr) {
        while (killed_ != nullptr) {
            Task* record = killed_;
            killed_ = record->next;
            std::memset(static_cast<void*>(record), 0, sizeof(Task));
        }
    }
    return true;
}

Task* TaskManager::activateTask(Task* task)
{
    if (task != nullptr)
        task->flags |= kTaskFlagActive;
    return task;
}

Task* TaskManager::deactivateTask(Task* task)
{
    if (task != nullptr)
        task->flags &= ~kTaskFlagActive;
    return task;
}

bool TaskManager::setTaskType(Task* task, std::int32_t type)
{
    if (task == nullptr)
        return false;
    task->type = type;
    return true;
}

bool TaskManager::setTaskPriority(Task* task, std::int32_t priority)
{
    if (task == nullptr)
        return false;
    // An unchanged priority keeps the task's place among its equals.
    if (task->priority == priority)
        return true;
    std::lock_guard lock(*lock_);
    bool raising = priority > task->priority;
    // Only a live task sits in a list; an ended one just takes the value.
    bool linked = task->prev != nullptr && (task->flags & kTaskFlagEnded) == 0;
    // The task has to leave the list before its priority changes, and link compares the new value.
    // From A 5, B 3, C 3, raising C to 5 gives C, A, B; lowering A to 3 gives B, C, A.
    if (linked)
        unlink(task);
    task->priority = priority;
    if (linked)
        link(task, raising);
    return true;
}

// The pointer leads into the pool, and createTask overwrites the slot when the record is claimed
// again.
const char* TaskManager::getTaskName(const Task* task) const { return task != nullptr ? nameSlot(task) : ""; }

std::int32_t TaskManager::getTaskType(const Task* task) const { return task != nullptr ? task->type : 0; }

int TaskManager::getChildCount(const Task* parent) const
{
    int count = 0;
    for (Task* task = parent != nullptr ? parent->firstChild : firstRoot_; task != nullptr; task = task->next)
        ++count;
    return count;
}

// Counts from 0 in list order, so 0 is the child of highest priority; past the end the result is
// null.
Task* TaskManager::getChild(const Task* parent, int n) const
{
    if (n < 0)
        return nullptr;
    Task* task = parent != nullptr ? parent->firstChild : firstRoot_;
    while (task != nullptr && n-- > 0)
        task = task->next;
    return task;
}

void* TaskManager::getTaskData(const Task* task) const { return task != nullptr ? task->data : nullptr; }

void TaskManager::setTaskData(Task* task, void* data)
{
    if (task != nullptr)
        task->data = data;
}

int TaskManager::findTask(const Task* parent, const char* name, std::int32_t type, std::int32_t priority,
                          TaskCallback callback)
{
    if (lock_ == nullptr)
        return 0;
    std::lock_guard lock(*lock_);
    for (Task* task = parent != nullptr ? parent->firstChild : firstRoot_; task != nullptr; task = task->next) {
        if (task->callback != callback || task->type != type || task->priority != priority)
            continue;
        // Compares 23 characters, the length names are cut to, so a longer name still matches the
        // task created with it.
        if (name == nullptr || std::strncmp(nameSlot(task), name, kNameSize - 1) == 0)
            return 1;
    }
    return 0;
}

int TaskManager::getUsage(int* used, int* capacity)
{
    int count = 0;
    if (lock_ != nullptr) {
        std::lock_guard lock(*lock_);
        for (int i = 0; i < capacity_; ++i)
            if (tasks_[i].prev != nullptr)
                ++count;
    }
    if (used != nullptr)
        *used = count;
    if (capacity != nullptr)
        *capacity = capacity_;
    return capacity_;
}

// ---- roots ------------------------------------------------------------------

TaskManager* TaskRoots::manager = nullptr;
Task* TaskRoots::work = nullptr;
Task* TaskRoots::render = nullptr;

namespace {

// Returns 0 in every phase: the create call accepts the root, and each walk goes on into its
// children.
std::int32_t rootTaskProc(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

} // namespace

int TaskRoots::init()
{
    if (manager != nullptr)
        return -1;
    // The pool comes from the general heap, not the game heaps, and lives as
    // long as the process.
    auto* created = new (std::nothrow) TaskManager;
    if (created == nullptr)
        return -1;
    // Also fixes the bytes per task, without which init returns 0.
    std::size_t size = created->bufferSize(kTaskCount);
    void* buffer = std::malloc(size);
    if (buffer == nullptr || created->init(buffer, size) == 0) {
        // After a failed init the manager holds no lock in the buffer, so its destructor does not
        // touch the freed memory.
        std::free(buffer);
        delete created;
        return -1;
    }
    manager = created;
    work = manager->createRootTask(0, "gtfWork", kRootType, 1, rootTaskProc, nullptr);
    render = manager->createRootTask(0, "gtfRender", kRootType, -1, rootTaskProc, nullptr);
    return work != nullptr && render != nullptr ? 0 : -1;
}
