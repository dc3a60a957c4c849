// The task tree: almost all per-frame work runs as tasks, small records with
// a callback kept in sibling lists ordered by priority (highest first, equals
// in creation order). The frame loop walks the tree once per frame; each
// callback decides whether its children run, whether it stays, or whether it
// ends. Callbacks create, end, activate and reorder tasks during the walk, so
// the walk survives its own lists changing under it: a task that has run is
// marked and never runs twice in one walk, and an ended task's record is only
// reused after the next top-level walk.
//
// Records come from one fixed pool in the caller's buffer; nothing is
// allocated per task. One re-entrant lock guards allocation and linking,
// walks, priority changes, searches and usage counts; callbacks run inside
// the walk's lock. Ending, activation and the accessors take no lock: they
// are called from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class TaskManager;
struct Task;

// (manager, phase, task). Create phase: 1 refuses the task, anything else
// keeps it. Execute phase: 0 keeps the task and walks its children now, 1
// ends it, any other value keeps it and skips its children this walk. The
// destroy phase's result is ignored.
using TaskCallback = std::int32_t (*)(TaskManager* manager, std::int32_t phase, Task* task);

enum TaskPhase : std::int32_t {
    kTaskPhaseCreate = 0,
    kTaskPhaseDestroy = 1,
    kTaskPhaseExecute = 2, // any phase of 2 or more is passed through a walk unchanged
};

enum TaskResult : std::int32_t {
    kTaskResultContinue = 0,
    kTaskResultEnd = 1,
    kTaskResultSkipChildren = 2,
};

enum TaskFlags : std::uint32_t {
    kTaskFlagActive = 1,
    kTaskFlagRan = 2,            // already run in the walk in progress
    kTaskFlagChildrenWalked = 4, // children already walked in the walk in progress
    kTaskFlagEnded = 8,
    kTaskFlagNoCreateCall = 0x10,
    kTaskFlagNoDestroyCall = 0x20,
};

enum TaskCreateFlags : std::uint32_t {
    kTaskCreateInactive = 1,
    kTaskCreateUnique = 2,       // refuse when findTask finds an equal task
    kTaskCreateBeforeEquals = 4, // insert before siblings of equal priority
    kTaskCreateNoCreateCall = 8,
    kTaskCreateNoDestroyCall = 0x10,
};

struct Task {
    TaskManager* manager;
    Task* prev;       // the first of a sibling list points to itself; null: the record is free
    Task* next;
    Task* parent;     // null for a top-level task
    Task* firstChild;
    std::uint32_t flags; // TaskFlags
    std::int32_t type;   // the caller's search key (the roots use 80000)
    std::int32_t priority;
    TaskCallback callback; // null once the task has ended
    void* data;
    void** watch;     // a caller record whose third word is cleared when the task ends
};

class TaskManager {
public:
    static constexpr std::size_t kNameSize = 24; // 23 characters and the terminator
    // The buffer starts with the manager's lock; the records follow.
    static constexpr std::size_t kHeaderSize = 64;
    static constexpr std::size_t kRecordSize = sizeof(Task);

    TaskManager() = default;
    ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Bytes of buffer for count tasks (0 for count <= 0); also fixes the
    // bytes per task that init needs.
    std::size_t bufferSize(int count);

    // Lays the pool out in the caller's buffer (zeroed; the caller keeps
    // ownership and keeps it alive). Returns the capacity: 0 for a null or
    // misaligned buffer, before bufferSize, for a buffer without room for a
    // single task, or when called twice.
    int init(void* buffer, std::size_t length);

    // Null when the pool is exhausted, with kTaskCreateUnique when an equal
    // task exists (no create call then), or when the create call refuses.
    // A name longer than 23 characters is cut; null gives "noName".
    Task* createTask(Task* parent, std::uint32_t createFlags, const char* name, std::int32_t type,
                     std::int32_t priority, TaskCallback callback, void* data);
    Task* createRootTask(std::uint32_t createFlags, const char* name, std::int32_t type, std::int32_t priority,
                         TaskCallback callback, void* data);

    // Ends the task's subtree (children first, depth first, each with its
    // destroy call) and the task. Null, free and already ended tasks, and
    // tasks created without a callback, are ignored; such a child is still
    // removed when its parent ends.
    void killTask(Task* task);

    // Walks the children of parent (or the top-level list for null) with the
    // phase; see the file comment. False when the phase is below 2 or the
    // parent has no children; true when the parent's children were already
    // walked. The top-level walk frees the records of tasks ended since the
    // previous one.
    bool execute(Task* parent, std::int32_t phase);

    // An inactive task and its whole subtree do not run; null is ignored.
    Task* activateTask(Task* task);
    Task* deactivateTask(Task* task);

    bool setTaskType(Task* task, std::int32_t type);
    // Raising moves the task before its new equals, lowering after them.
    bool setTaskPriority(Task* task, std::int32_t priority);

    const char* getTaskName(const Task* task) const; // "" for null
    std::int32_t getTaskType(const Task* task) const;
    int getChildCount(const Task* parent) const;
    Task* getChild(const Task* parent, int n) const;
    void* getTaskData(const Task* task) const;
    void setTaskData(Task* task, void* data);

    // 1 when a child of parent (top level for null) has the callback, type and
    // priority and, when name is given, that name; else 0.
    int findTask(const Task* parent, const char* name, std::int32_t type, std::int32_t priority,
                 TaskCallback callback);

    // Records in use (live tasks and ended ones not yet freed) and the
    // capacity, each when asked for; returns the capacity.
    int getUsage(int* used, int* capacity);

    // The task whose callback is running, or null.
    Task* currentTask() const { return current_; }

private:
    Task** headOf(Task* parent) { return parent != nullptr ? &parent->firstChild : &firstRoot_; }
    char* nameSlot(const Task* task) const;
    void link(Task* task, bool beforeEquals);
    void unlink(Task* task);
    void endTask(Task* task, bool evenWithoutCallback);
    std::int32_t call(Task* task, std::int32_t phase, TaskCallback callback);

    Task* firstRoot_ = nullptr;
    Task* killed_ = nullptr;
    Task* tasks_ = nullptr;
    char* names_ = nullptr;
    void* buffer_ = nullptr;
    int capacity_ = 0;
    int bytesPerTask_ = 0;
    Task* current_ = nullptr;
    std::recursive_mutex* lock_ = nullptr;
};

// The process's task manager and its two roots: every module creates its
// tasks under "gtfWork" (priority 1) or "gtfRender" (priority -1), so the
// whole work subtree runs before the render subtree each frame.
struct TaskRoots {
    static constexpr int kTaskCount = 512;
    static constexpr std::int32_t kRootType = 80000;

    static TaskManager* manager;
    static Task* work;
    static Task* render;

    // Start-up: the manager with a pool of 512 tasks from the general heap,
    // and the two roots. 0 on success; -1 when a manager exists already or
    // anything fails.
    static int init();
};
