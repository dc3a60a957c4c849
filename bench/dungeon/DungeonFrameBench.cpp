// One headless dungeon frame: the loop in the player's turn flow with the
// player, six supports and 40 enemies on a 50 x 50 floor, the turn order
// cycling through its phases. Reports the median and the worst of 600
// frames (microseconds) against the goal of 2 ms a frame.
//
// Beside it, headless floor loads on their "Load" thread against the goal
// of 500 ms: a 50 x 50 generated floor as a trip's first floor (the full
// load) and as a next floor, and a 50 x 50 map file's own share of a load
// (grid, minimap and waypoints from the file; no archive is mounted here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "FrameFigures.h"
#include "support/FloorTableWriter.h"
#include "support/MapFileWriter.h"

namespace {

constexpr int kFrames = 600;
constexpr int kEnemies = 40;

void put(CHR_BASE& chr, int kind, int x, int z, int wait)
{
    chr.SetActive(1);
    chr.SetObjKind(kind);
    chr.turnKind = kind == 1 ? 1 : kind == 2 ? 2 : 3;
    chr.cellX = static_cast<std::int16_t>(x);
    chr.cellZ = static_cast<std::int16_t>(z);
    chr.position[0] = dunCellToWorld(x);
    chr.position[2] = dunCellToWorld(z);
    chr.prevMode = wait;
    turnSetWait(chr, wait);
    mapMoveChrCells(x, z, x, z, kind, &chr);
}

// The player and the party end the turn they get at once, so that every
// phase of the cycle passes through the frames; the enemies take theirs in
// the loop's enemy phase.
void endTurns()
{
    PC_CHR* player = chrGetPlayer();
    if (TurnPhaseCtrl::IsPhase(1))
        turnEnd(*player);
    for (int i = 0; i < kSupportSlots; ++i)
        if (TurnPhaseCtrl::IsPhase(2))
            turnEnd(*chrGetSupport(i));
}

void BM_DungeonFrame(benchmark::State& state)
{
    VxPad_Init(2); // the player update reads the pad
    dunMapReset();
    DungeonMap* map = dunGetMap();
    map->width = map->height = kMapSide;
    put(*chrGetPlayer(), 1, 25, 25, 10);
    for (int i = 0; i < kSupportSlots; ++i)
        put(*chrGetSupport(i), 2, 20 + i, 24, 10);
    for (int i = 0; i < kEnemies; ++i)
        put(*mapGetChrSlot(i), 3, 5 + (i % 10) * 4, 5 + (i / 10) * 10, 7 + i % 5);
    TurnPhaseCtrl::Init(turnDefaultCallbacks());
    TurnPhaseCtrl::Reset(false);
    std::vector<double> micros;
    micros.reserve(kFrames);
    const FrameFigures figures;
    for (auto _ : state) {
        micros.clear();
        dunLoopSetState(29);
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            dunMainLoop();
            endTurns();
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        benchmark::DoNotOptimize(TurnPhaseCtrl::GetTurnCount());
    }
    figures.report(state, kFrames);
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    state.counters["goal_us"] = 2000.0;
    state.counters["turns"] = TurnPhaseCtrl::GetTurnCount();
    VxPad_Term();
}
BENCHMARK(BM_DungeonFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// A generated 50 x 50 floor 9 in the floor table, the current floor.
void generatedFloor()
{
    std::vector<testsupport::FloorRecordPlan> floors(2);
    floors[1].id = 9;
    floors[1].randomFloor = 1;
    floors[1].rows = kMapSide;
    floors[1].columns = kMapSide;
    const std::vector<std::uint8_t> table = testsupport::floorTableFile(floors);
    dunLoadFloorTable(table.data(), static_cast<std::int32_t>(table.size()));
    runSetFloorId(9);
    floorTable().SetCurrent(9);
}

// Arg 0: the full load (the trip's first floor); 11: the next floor's load.
void BM_FloorLoad(benchmark::State& state)
{
    VxPad_Init(2);
    generatedFloor();
    const int first = static_cast<int>(state.range(0));
    std::vector<double> millis;
    const FrameFigures figures;
    for (auto _ : state) {
        dunMapReset();
        const auto start = std::chrono::steady_clock::now();
        dunStartFloorLoad(first);
        dunFloorLoadJoin();
        const auto end = std::chrono::steady_clock::now();
        millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        benchmark::DoNotOptimize(dunFloorLoadGetStep());
    }
    figures.report(state, static_cast<int>(millis.size()));
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["worst_ms"] = millis.back();
    state.counters["goal_ms"] = 500.0;
    floorTable().LoadRecords(nullptr, 0);
    VxPad_Term();
}
BENCHMARK(BM_FloorLoad)->Arg(0)->Arg(11)->Unit(benchmark::kMillisecond)->Iterations(9);

// A 50 x 50 map file of rooms and corridors: its grid, minimap and waypoints.
void BM_FloorLoadMapFile(benchmark::State& state)
{
    testsupport::MapFilePlan plan;
    plan.width = plan.height = kMapSide;
    plan.cells.resize(static_cast<std::size_t>(kMapSide * kMapSide));
    for (int row = 0; row < kMapSide; ++row)
        for (int column = 0; column < kMapSide; ++column) {
            const bool open = (row % 10 != 0 && column % 10 != 0) || row % 10 == 5 || column % 10 == 5;
            plan.at(row, column) = testsupport::asciiCell(open ? '.' : '#');
        }
    const std::vector<std::uint8_t> file = testsupport::mapFile(plan);
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        dunMapReset();
        dunBuildGridFromMapFile(file.data(), file.size(), 1.0f);
        minimapBuild(dunGetMap());
        wpBuildGraph();
        const auto end = std::chrono::steady_clock::now();
        millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        benchmark::DoNotOptimize(wpGraph().count);
    }
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["waypoints"] = wpGraph().count;
    state.counters["goal_ms"] = 500.0;
}
BENCHMARK(BM_FloorLoadMapFile)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

