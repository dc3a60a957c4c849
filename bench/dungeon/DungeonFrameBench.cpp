// One headless dungeon frame: the loop in the player's turn flow with the
// player, six supports and 40 enemies on a 50 x 50 floor, the turn order
// cycling through its phases. Reports the median and the worst of 600
// frames (microseconds) against the goal of 2 ms a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "FrameFigures.h"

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

} // namespace

