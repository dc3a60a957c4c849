// Floor generation and grid build, each against a tenth of a 60 Hz frame
// (1.67 ms), and the waypoint graph of a 300-waypoint floor against the
// half-second floor-load budget.
#include <benchmark/benchmark.h>

#include <memory>

#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

struct Floor {
    std::unique_ptr<FloorGenerator> generator = std::make_unique<FloorGenerator>();
    std::unique_ptr<GenObjectGrid> objects = std::make_unique<GenObjectGrid>();
};

void BM_GenerateFloor(benchmark::State& state)
{
    runSetDungeonKind(2);
    Floor floor;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        mgsRandTestSeed(seed++);
        genInit(*floor.generator, floor.objects.get(), 50, 50, 4, 0);
        dunGenerateFloor(*floor.generator);
        benchmark::DoNotOptimize(floor.generator->grid[1275]);
    }
    mgsRandTestReset();
    state.counters["floors/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateFloor)->Unit(benchmark::kMicrosecond);

void BM_BuildGridFromGenerator(benchmark::State& state)
{
    runSetDungeonKind(2);
    Floor floor;
    mgsRandTestSeed(9);
    genInit(*floor.generator, floor.objects.get(), 50, 50, 4, 0);
    dunGenerateFloor(*floor.generator);
    for (auto _ : state) {
        dunMapReset();
        dunBuildFromGenerator(*floor.generator, *floor.objects, 1.0f);
        dunAddRoomGates();
        benchmark::DoNotOptimize(dunGetMap()->cells[1275].flags);
    }
    mgsRandTestReset();
    state.counters["builds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildGridFromGenerator)->Unit(benchmark::kMicrosecond);

// A 50 x 50 floor of wall teeth: the cell above each gap is a waypoint, far
// more than the 300 the graph holds, and most lines between them are clear.
void BM_BuildWaypointGraph300(benchmark::State& state)
{
    Floor floor;
    mgsRandTestSeed(3);
    genInit(*floor.generator, floor.objects.get(), 50, 50, 4, 0);
    for (int row = 0; row < 50; ++row)
        for (int column = 0; column < 50; ++column)
            floor.generator->grid[row * 50 + column] = row % 3 == 2 && column % 2 == 0 ? 1 : 3;
    dunMapReset();
    dunBuildFromGenerator(*floor.generator, *floor.objects, 1.0f);
    for (auto _ : state) {
        wpBuildGraph();
        benchmark::DoNotOptimize(wpGraph().count);
    }
    mgsRandTestReset();
    state.counters["waypoints"] = wpGraph().count;
}
BENCHMARK(BM_BuildWaypointGraph300)->Unit(benchmark::kMillisecond);

} // namespace
