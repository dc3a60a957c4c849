// Floor generation and grid build, each against a tenth of a 60 Hz frame
// (1.67 ms); the waypoint graph of a 300-waypoint floor against the
// half-second floor-load budget; and the turn rules of one frame with all 110
// map slots in use (the turn order's update with the enemies' callbacks, and
// every slot's hit reaction) against 0.1 ms, beside the same frame with the
// three updates the loop used to run (the baseline).
//
// Compare the variants interleaved, with repetitions and medians:
//   bench_dungeon --benchmark_filter=TurnRules --benchmark_enable_random_interleaving=true
//                 --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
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

// ---- the turn rules of one frame ----

// Every enemy ends its turn as its phase begins, so that each update walks
// the whole cycle: the enemies' begin, done and tick over the 110 slots, the
// step, the round start's occupancy purge over the grid.
void enemiesBeginAndAct()
{
    mapEnemiesBegin();
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        chr->further[0] = 0;
        chr->SetTurnActive(1);
    }
}

void setUpTurnRules()
{
    dunMapReset();
    DungeonMap* map = dunGetMap();
    map->width = map->height = kMapSide;
    *chrGetPlayer() = PC_CHR();
    turnSetWait(*chrGetPlayer(), 10);
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE& chr = *mapGetChrSlot(i);
        chr = CHR_BASE();
        chr.SetActive(1);
        chr.SetObjKind(3);
        chr.SetKind(kChrEnemy);
        chr.turnKind = 3;
        chr.SetBaseMaxHp(100);
        chr.cellX = static_cast<std::int16_t>(i % 50);
        chr.cellZ = static_cast<std::int16_t>(i / 50 * 10);
        chr.prevMode = 5 + i % 7;
        turnSetWait(chr, 5 + i % 7);
        mapMoveChrCells(chr.cellX, chr.cellZ, chr.cellX, chr.cellZ, 3, &chr);
    }
    TurnCallbacks callbacks = turnDefaultCallbacks();
    callbacks.playerDone = [] { return true; };
    callbacks.partyDone = [] { return true; };
    callbacks.enemiesBegin = enemiesBeginAndAct;
    TurnPhaseCtrl::Init(callbacks);
    TurnPhaseCtrl::Reset(false);
}

// The system's load and this process's page faults, beside the figures.
void addMachineContext(benchmark::State& state, long faultsBefore)
{
    double load[1] = {};
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["page_faults"] = static_cast<double>(usage.ru_minflt + usage.ru_majflt - faultsBefore);
}

// Arg: the turn order's updates a frame (1 now, 3 the baseline).
void BM_TurnRulesFrame(benchmark::State& state)
{
    const int updates = static_cast<int>(state.range(0));
    setUpTurnRules();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long faultsBefore = usage.ru_minflt + usage.ru_majflt;
    for (auto _ : state) {
        for (int u = 0; u < updates; ++u)
            TurnPhaseCtrl::Update();
        for (int i = 0; i < kMapChrSlots; ++i) {
            CHR_BASE* chr = mapGetChrSlot(i);
            // Every slot is struck again as its reaction ends.
            if (chrHitReactionStep(chr) == 2 || chr->hitState == 0)
                chr->hitState = 2;
        }
        benchmark::DoNotOptimize(TurnPhaseCtrl::GetStep());
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["target_us"] = 100.0;
    addMachineContext(state, faultsBefore);
}
BENCHMARK(BM_TurnRulesFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace
