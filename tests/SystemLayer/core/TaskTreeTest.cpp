// The task tree: order, phases, results, changes during a walk, and the pool.
#include <gtest/gtest.h>

#include "SystemLayer/core/TaskTree.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A small tree whose tasks log every call as "name:phase" (c create, d
// destroy, x execute) and do what their script says.
class Tree;

// The scripted results and actions of one task. It stands outside Tree because a nested type's
// default member initialisers could not yet be used by the `{}` default argument of Tree::add.
// Cases fill it by position: createResult, executeResult, onExecute, onCreate.
struct TaskScript {
    std::int32_t createResult = 0;
    std::int32_t executeResult = 0;
    std::function<void(Tree&, Task*)> onExecute;
    std::function<void(Tree&, Task*)> onCreate;
};

class Tree {
public:
    using Script = TaskScript;

    explicit Tree(int capacity = 64)
    {
        // Whole max_align_t units keep the storage aligned. The division rounds down, so one more
        // unit covers the remainder: 100 bytes in 16-byte units give 6 + 1 = 7 units, 112 bytes.
        buffer_.resize(manager.bufferSize(capacity) / sizeof(std::max_align_t) + 1);
        EXPECT_EQ(manager.init(buffer_.data(), manager.bufferSize(capacity)), capacity);
    }

    // The script is stored before createTask, because that call already runs the create callback,
    // which looks it up by name. Tasks of the same name share one script, and the last add
    // replaces it. The type is 7 for each task made here, which the findTask checks rely on.
    Task* add(const std::string& name, std::int32_t priority, Task* parent = nullptr, std::uint32_t flags = 0,
              Script script = {})
    {
        scripts_[name] = std::move(script);
        return manager.createTask(parent, flags, name.c_str(), 7, priority, &Tree::callback, this);
    }
    // Lets a case change a script after its task exists, for example to capture a task that is
    // made later. An unknown name gets a default script.
    Script& script(const std::string& name) { return scripts_[name]; }

    // One top-level walk; returns its log.
    std::string walk()
    {
        // Drops what set-up or an earlier walk logged, so the result holds only the calls of this
        // walk.
        log_.clear();
        manager.execute(nullptr, kTaskPhaseExecute);
        return joined();
    }
    std::string joined() const
    {
        std::string text;
        for (const auto& entry : log_)
            text += (text.empty() ? "" : " ") + entry;
        return text;
    }
    void clearLog() { log_.clear(); }

    TaskManager manager;

private:
    // Being static, it finds its Tree through the task's data pointer, so a task using this
    // callback must keep the data that add gave it.
    static std::int32_t callback(TaskManager* manager, std::int32_t phase, Task* task)
    {
        Tree& tree = *static_cast<Tree*>(task->data);
        std::string name = manager->getTaskName(task);
        const char* phases = "cdx";
        // Phases 0 and 1 pick 'c' and 'd'; the cap at 2 logs any higher phase as 'x' and keeps the
        // index inside the string.
        tree.log_.push_back(name + ":" + phases[phase < 2 ? phase : 2]);
        EXPECT_EQ(manager->currentTask(), task);
        // A copy, since the script may add a task of the same name, and that would overwrite the
        // stored function while it is running.
        Script script = tree.scripts_[name];
        if (phase == kTaskPhaseCreate) {
            if (script.onCreate)
                script.onCreate(tree, task);
            return script.createResult;
        }
        if (phase >= kTaskPhaseExecute) {
            if (script.onExecute)
                script.onExecute(tree, task);
            return script.executeResult;
        }
        // Destroy calls end here: they are logged, but no script can act on them or change their
        // result.
        return 0;
    }

    // Handed to manager.init in the constructor, so it must not be resized afterwards: that could
    // move the storage away from under the manager.
    std::vector<std::max_align_t> buffer_;
    std::map<std::string, Script> scripts_;
    std::vector<std::string> log_;
};

// Builds a tree, lets the first walk pass (a new task first runs in the walk
// after the one in progress at its creation, and set-up counts as one), then
// compares the logs of the following walks.
struct WalkCase {
    const char* what;
    std::function<void(Tree&)> build;
    // One expected log for each compared walk; an empty string means that the walk makes no calls.
    std::vector<std::string> walks;
};

TEST(TaskTree, WalkOrderPhasesAndResults)
{
    using Script = Tree::Script;
    const WalkCase cases[] = {
        {"equal priorities run in creation order; BeforeEquals goes first",
         [](Tree& t) {
             t.add("a", 5);
             t.add("b", 5);
             t.add("c", 5);
             // Made after a, b and c, yet it heads the group of fives: d, a, b, c.
             t.add("d", 5, nullptr, kTaskCreateBeforeEquals);
             t.add("hi", 9);
             t.add("lo", -3);
         },
         {"hi:x d:x a:x b:x c:x lo:x"}},
        {"a parent runs before its children, and the children before its next sibling",
         [](Tree& t) {
             // The uncompared walk passes over p and q. The next one runs p and reaches its child
             // list for the first time, passing over p1 and p2, which then run in the walk after,
             // the higher priority first.
             Task* p = t.add("p", 2);
             t.add("p1", 0, p);
             t.add("p2", 1, p);
             t.add("q", 1);
         },
         // The children made before the first walk wait for the first walk of their own list.
         {"p:x q:x", "p:x p2:x p1:x q:x"}},
        {"result 2 skips the children this walk only",
         [](Tree& t) {
             // The script returns 2 in every walk, so c is held back each time, while the sibling
             // q still runs.
             Task* p = t.add("p", 1, nullptr, 0, Script{0, 2, nullptr, nullptr});
             t.add("c", 0, p);
             t.add("q", 0);
         },
         {"p:x q:x", "p:x q:x"}},
        {"result 1 ends the task and its children, children first",
         [](Tree& t) {
             Task* p = t.add("p", 1, nullptr, 0, Script{0, 1, nullptr, nullptr});
             Task* c = t.add("c", 0, p);
             t.add("g", 0, c);
             t.add("q", 0);
         },
         {"p:x g:d c:d p:d q:x", "q:x"}},
        {"a task that ends itself and returns 1 is destroyed once",
         [](Tree& t) {
             // The task is ended twice over, by killTask inside its own call and by the result 1,
             // but only one a:d may appear, and the walk must still go on to b.
             t.add("a", 1, nullptr, 0, Script{0, 1, [](Tree& tree, Task* self) { tree.manager.killTask(self); }, nullptr});
             t.add("b", 0);
         },
         {"a:x a:d b:x", "b:x"}},
        {"ending the next sibling restarts the list without running anything twice",
         [](Tree& t) {
             t.add("a", 3);
             Task* victim = t.add("b", 2);
             t.add("c", 1);
             // Set only now because b has to exist before its pointer can be captured.
             t.script("a").onExecute = [victim](Tree& tree, Task*) { tree.manager.killTask(victim); };
         },
         {"a:x b:d c:x", "a:x c:x"}},
        {"a higher sibling created during the walk first runs in the walk after",
         [](Tree& t) {
             // The count limits this to one creation: a and b make 2, so the first run adds a
             // task, and from then on the count is 3. The new task sorts ahead of a, but only its
             // create call shows in the current walk.
             t.add("a", 1, nullptr, 0, Script{0, 0, [](Tree& tree, Task*) {
                                                  if (tree.manager.getChildCount(nullptr) < 3)
                                                      tree.add("new", 9);
                                              },
                                              nullptr});
             t.add("b", 0);
         },
         {"a:x new:c b:x", "new:x a:x b:x"}},
        {"an inactive task and its subtree do not run",
         [](Tree& t) {
             Task* p = t.add("p", 1, nullptr, kTaskCreateInactive);
             t.add("c", 0, p);
             t.add("q", 0);
         },
         {"q:x", "q:x"}},
        {"a create call of 1 refuses the task, with the children it made",
         [](Tree& t) {
             // The child is created inside r's own create call, before the result 1 is known, so
             // the refusal has to take back a task that already has a child.
             Script refusing{1, 0, nullptr, [](Tree& tree, Task* self) { tree.add("child", 0, self); }};
             EXPECT_EQ(t.add("r", 1, nullptr, 0, refusing), nullptr);
             t.add("q", 0);
         },
         {"q:x"}},
        {"no create and no destroy calls when asked",
         [](Tree& t) {
             // Result 1 ends the task in its first run. The log shows no quiet:d for that, and the
             // empty second walk shows that the task is gone.
             Task* quiet = t.add("quiet", 0, nullptr, kTaskCreateNoCreateCall | kTaskCreateNoDestroyCall,
                                 Script{0, 1, nullptr, nullptr});
             EXPECT_NE(quiet, nullptr);
         },
         {"quiet:x", ""}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        c.build(tree);
        // Its log is ignored; it only uses up the walk that new top-level tasks sit out.
        tree.walk();
        for (const std::string& expected : c.walks)
            EXPECT_EQ(tree.walk(), expected);
    }
}

TEST(TaskTree, CreationLogsTheCreateCallAndSkipsTheWalkInProgress)
{
    Tree tree;
    tree.add("a", 0);
    tree.add("b", 0);
    EXPECT_EQ(tree.joined(), "a:c b:c");
    EXPECT_EQ(tree.walk(), "") << "tasks made before the first walk wait for the next one";
    EXPECT_EQ(tree.walk(), "a:x b:x");
}

TEST(TaskTree, DeactivationKeepsTheSubtreeState)
{
    Tree tree;
    Task* p = tree.add("p", 0);
    Task* c = tree.add("c", 0, p);
    tree.walk();
    // Only p runs, as its child list is walked for the first time here. That uses up c's wait, so
    // c runs in the very first walk after p is activated again.
    EXPECT_EQ(tree.walk(), "p:x");
    tree.manager.deactivateTask(p);
    EXPECT_EQ(tree.walk(), "");
    EXPECT_EQ(tree.manager.getChild(p, 0), c);
    EXPECT_EQ(tree.manager.activateTask(p), p);
    EXPECT_EQ(tree.walk(), "p:x c:x");
    EXPECT_EQ(tree.manager.activateTask(nullptr), nullptr);
}

TEST(TaskTree, PriorityChangesLandBeforeNewEqualsWhenRaisedAndAfterWhenLowered)
{
    Tree tree;
    Task* a = tree.add("a", 5);
    tree.add("b", 5);
    Task* c = tree.add("c", 3);
    tree.add("d", 3);
    tree.walk();
    // Raised from 3 to 5, c goes ahead of a and b, which already have 5.
    ASSERT_TRUE(tree.manager.setTaskPriority(c, 5));
    EXPECT_EQ(tree.walk(), "c:x a:x b:x d:x");
    // Lowered from 5 to 3, a goes behind d, which already has 3.
    ASSERT_TRUE(tree.manager.setTaskPriority(a, 3));
    EXPECT_EQ(tree.walk(), "c:x b:x d:x a:x");
    // Setting the priority a task already has also succeeds.
    EXPECT_TRUE(tree.manager.setTaskPriority(a, 3));
    EXPECT_FALSE(tree.manager.setTaskPriority(nullptr, 1));
}

TEST(TaskTree, EndingAParentDestroysChildrenFirstAndTheRecordsReturnAfterTheTopLevelWalk)
{
    // Room for exactly p, c, g and q, so the next creation must fail.
    Tree tree(4);
    Task* p = tree.add("p", 0);
    Task* c = tree.add("c", 0, p);
    tree.add("g", 0, c);
    tree.add("q", 0);
    EXPECT_EQ(tree.add("full", 0), nullptr) << "pool of 4 exhausted";
    int used = 0, capacity = 0;
    EXPECT_EQ(tree.manager.getUsage(&used, &capacity), 4);
    EXPECT_EQ(used, 4);

    tree.clearLog();
    // Called outside a walk, killTask makes the destroy calls at once, deepest task first; only
    // the records stay taken.
    tree.manager.killTask(p);
    EXPECT_EQ(tree.joined(), "g:d c:d p:d");
    tree.manager.killTask(p);
    EXPECT_EQ(tree.joined(), "g:d c:d p:d") << "ending twice does nothing";
    tree.manager.getUsage(&used, nullptr);
    EXPECT_EQ(used, 4) << "ended records wait for the top-level walk";
    EXPECT_EQ(tree.add("full", 0), nullptr);

    // The end of this walk gives back the records of p, c and g, which leaves only q in use and
    // makes room for x.
    tree.walk();
    tree.manager.getUsage(&used, nullptr);
    EXPECT_EQ(used, 1);
    EXPECT_NE(tree.add("x", 0), nullptr);
}

TEST(TaskTree, AChildWithoutCallbackIsRemovedWithItsParent)
{
    Tree tree;
    Task* p = tree.add("p", 0);
    // With no callback there is nothing to log, so this test goes by the child count and the pool
    // usage instead.
    Task* bare = tree.manager.createTask(p, 0, "bare", 0, 0, nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    tree.manager.killTask(bare);
    EXPECT_EQ(tree.manager.getChildCount(p), 1) << "a task without callback cannot be ended by itself";
    tree.manager.killTask(p);
    tree.walk();
    int used = 0;
    tree.manager.getUsage(&used, nullptr);
    EXPECT_EQ(used, 0);
}

TEST(TaskTree, UniqueCreationRefusesAnEqualTaskWithoutACreateCall)
{
    Tree tree;
    Task* first = tree.add("same", 3, nullptr, kTaskCreateUnique);
    ASSERT_NE(first, nullptr);
    tree.clearLog();
    EXPECT_EQ(tree.add("same", 3, nullptr, kTaskCreateUnique), nullptr);
    EXPECT_EQ(tree.joined(), "") << "no create call";
    EXPECT_NE(tree.add("same", 4, nullptr, kTaskCreateUnique), nullptr) << "another priority is another task";
    EXPECT_NE(tree.add("other", 3, nullptr, kTaskCreateUnique), nullptr);

    // A null name leaves the name out of the comparison. Both "same" and "other" match at priority
    // 3, so the 1 means found and is not a count. Child 0 is the priority 4 task; only its
    // callback is used.
    EXPECT_EQ(tree.manager.findTask(nullptr, nullptr, 7, 3, tree.manager.getChild(nullptr, 0)->callback), 1);
    EXPECT_EQ(tree.manager.findTask(nullptr, "same", 8, 3, first->callback), 0) << "type differs";
    EXPECT_EQ(tree.manager.findTask(first, nullptr, 7, 3, first->callback), 0) << "not among its children";
}

TEST(TaskTree, NamesAccessorsAndArguments)
{
    Tree tree;
    Task* unnamed = tree.manager.createTask(nullptr, 0, nullptr, 1, 0, nullptr, nullptr);
    EXPECT_STREQ(tree.manager.getTaskName(unnamed), "noName");
    Task* longName = tree.manager.createTask(nullptr, 0, "abcdefghijklmnopqrstuvwxyz", 1, 0, nullptr, nullptr);
    EXPECT_STREQ(tree.manager.getTaskName(longName), "abcdefghijklmnopqrstuvw") << "23 characters kept";
    EXPECT_TRUE(tree.manager.setTaskType(longName, 42));
    EXPECT_EQ(tree.manager.getTaskType(longName), 42);
    EXPECT_FALSE(tree.manager.setTaskType(nullptr, 1));
    int value = 0;
    tree.manager.setTaskData(longName, &value);
    EXPECT_EQ(tree.manager.getTaskData(longName), &value);
    EXPECT_EQ(tree.manager.getTaskData(nullptr), nullptr);
    EXPECT_EQ(tree.manager.getChildCount(nullptr), 2);
    EXPECT_EQ(tree.manager.getChild(nullptr, 2), nullptr);
    EXPECT_EQ(tree.manager.getChild(nullptr, -1), nullptr);

    // The top-level list has two tasks here, so it is the phase that makes this fail.
    EXPECT_FALSE(tree.manager.execute(nullptr, kTaskPhaseDestroy)) << "walks take phase 2 or more";
    EXPECT_FALSE(tree.manager.execute(unnamed, kTaskPhaseExecute)) << "no children";
}

TEST(TaskTree, BufferSizesAndInitRefusals)
{
    TaskManager manager;
    std::vector<std::max_align_t> buffer(4096);
    EXPECT_EQ(manager.init(buffer.data(), sizeof(std::max_align_t) * buffer.size()), 0) << "bufferSize first";
    EXPECT_EQ(manager.bufferSize(0), 0u);
    std::size_t bytes = manager.bufferSize(10);
    EXPECT_EQ(bytes, 10 * (sizeof(Task) + TaskManager::kNameSize) + TaskManager::kHeaderSize);
    EXPECT_EQ(manager.init(nullptr, bytes), 0);
    EXPECT_EQ(manager.init(buffer.data(), TaskManager::kHeaderSize), 0) << "no room for one task";
    // The 5 spare bytes do not make another task, so the capacity stays 10. The refused calls
    // above did not use up the single init that a manager allows.
    EXPECT_EQ(manager.init(buffer.data(), bytes + 5), 10);
    EXPECT_EQ(manager.init(buffer.data(), bytes), 0) << "once only";
}

TEST(TaskRoots, InitMakesTheTwoRootsOnce)
{
    // The roots are static, so 0 is returned only for the first init in the process; a test that
    // called it earlier would break this one.
    ASSERT_EQ(TaskRoots::init(), 0);
    ASSERT_NE(TaskRoots::manager, nullptr);
    EXPECT_STREQ(TaskRoots::manager->getTaskName(TaskRoots::work), "gtfWork");
    EXPECT_STREQ(TaskRoots::manager->getTaskName(TaskRoots::render), "gtfRender");
    EXPECT_EQ(TaskRoots::work->priority, 1);
    EXPECT_EQ(TaskRoots::render->priority, -1);
    EXPECT_EQ(TaskRoots::work->type, TaskRoots::kRootType);
    // Priority 1 sorts work ahead of render at -1, so work is child 0.
    EXPECT_EQ(TaskRoots::manager->getChild(nullptr, 0), TaskRoots::work);
    int used = 0, capacity = 0;
    TaskRoots::manager->getUsage(&used, &capacity);
    EXPECT_EQ(capacity, 512);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(TaskRoots::init(), -1);
}

} // namespace
