// Allocation and free of small and large blocks in both game heaps against
// the C library's malloc/free (and calloc, since the game heaps zero-fill).
// Each case allocates a batch of 64 blocks and frees them, so the heaps work
// with several live blocks as they do in the game.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "SystemLayer/core/memory/GameMemory.h"

namespace {

constexpr int kBatch = 64;

bool ready()
{
    static const bool built = GameMemory::init() == 0;
    return built;
}

template <typename Allocate, typename Release>
void run(benchmark::State& state, Allocate allocate, Release release)
{
    if (!ready()) {
        state.SkipWithError("the game heaps could not be built");
        return;
    }
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = allocate(size);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
            release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void Malloc(benchmark::State& state)
{
    run(state, [](std::size_t s) { return std::malloc(s); }, [](void* p) { std::free(p); });
}

void Calloc(benchmark::State& state)
{
    run(state, [](std::size_t s) { return std::calloc(1, s); }, [](void* p) { std::free(p); });
}

void SmallStorageHook(benchmark::State& state)
{
    run(state, [](std::size_t s) { return customSmallStrageAlloc(s, "GpuMemSmallStorage"); }, customSmallStrageFree);
}

void InterfaceWork(benchmark::State& state)
{
    run(state, [](std::size_t s) { return GameMemory::allocInterface(s, "memBattleData"); }, GameMemory::freeInterface);
}

void ResourceHook(benchmark::State& state)
{
    run(state, [](std::size_t s) { return customMamAlloc(s, "ShaderSetNativeInstance"); }, customMemFree);
}

void ResourceWork(benchmark::State& state)
{
    run(state, [](std::size_t s) { return GameMemory::allocResource(s, "memDataBaseCore"); }, GameMemory::freeResource);
}

} // namespace

BENCHMARK(Malloc)->Arg(64)->Arg(64 * 1024);
BENCHMARK(Calloc)->Arg(64)->Arg(64 * 1024);
BENCHMARK(SmallStorageHook)->Arg(64)->Arg(64 * 1024);
BENCHMARK(InterfaceWork)->Arg(64)->Arg(64 * 1024);
BENCHMARK(ResourceHook)->Arg(64)->Arg(64 * 1024);
BENCHMARK(ResourceWork)->Arg(64)->Arg(64 * 1024);
