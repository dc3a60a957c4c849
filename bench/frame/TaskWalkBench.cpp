// One frame's walk of a full task tree: 512 tasks shaped like the game's
// (two roots, resident tasks with children, a few deeper subtrees).
#include <benchmark/benchmark.h>

#include "SystemLayer/core/TaskTree.h"

#include <vector>

namespace {

std::int32_t work(TaskManager*, std::int32_t phase, Task* task)
{
    if (phase >= kTaskPhaseExecute)
        ++*static_cast<int*>(task->data);
    return 0;
}

void BM_TaskWalk512(benchmark::State& state)
{
    TaskManager manager;
    std::vector<std::max_align_t> buffer(manager.bufferSize(512) / sizeof(std::max_align_t) + 1);
    manager.init(buffer.data(), manager.bufferSize(512));
    int runs = 0;
    Task* work = manager.createRootTask(0, "gtfWork", 80000, 1, ::work, &runs);
    Task* render = manager.createRootTask(0, "gtfRender", 80000, -1, ::work, &runs);
    // 30 resident tasks under each root with 7 children each (480), the
    // rest as a chain of grandchildren under the first one.
    std::vector<Task*> residents;
    for (int i = 0; i < 30; ++i) {
        residents.push_back(manager.createTask(work, 0, "resident", 0, i % 7, ::work, &runs));
        residents.push_back(manager.createTask(render, 0, "pass", 0, i % 5, ::work, &runs));
    }
    for (Task* resident : residents)
        for (int j = 0; j < 7; ++j)
            manager.createTask(resident, 0, "child", 0, j, ::work, &runs);
    Task* parent = residents[0];
    while (manager.createTask(parent, 0, "deep", 0, 0, ::work, &runs) != nullptr)
        parent = manager.getChild(parent, manager.getChildCount(parent) - 1);
    int used = 0;
    manager.getUsage(&used, nullptr);
    if (used != 512)
        state.SkipWithError("the pool is not full");
    // New tasks wait for the first walk of their list.
    for (int i = 0; i < 8; ++i)
        manager.execute(nullptr, kTaskPhaseExecute);

    runs = 0;
    for (auto _ : state)
        manager.execute(nullptr, kTaskPhaseExecute);
    state.counters["tasks_run_per_walk"] =
        benchmark::Counter(static_cast<double>(runs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TaskWalk512)->Unit(benchmark::kMicrosecond);

} // namespace
