// The enemy phase on a 50 x 50 floor with 40 enemies of mixed AI programs
// and movement: microseconds per enemyPhase frame, the time of a whole enemy
// round (every enemy thinks, moves or attacks, and ends its turn; the goal is
// under 2 ms) and AI decisions (think steps that did work) per second.
//
// The floor is the enemy tests' fixture world (status records, range tables,
// the grid, the turn order's enemy phase); the presentation port records
// what is shown, as in the tests. Every 8 rounds the floor is built afresh
// (outside the timing) so that the enemies do not all end up round the
// player.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/EnemyFloor.h"

namespace {

class AiBenchWorld : public EnemyFloorWorld {
public:
    AiBenchWorld()
    {
        // Programs that only pick a target, attack with a chance, refuse
        // two turns in a row and charge down rows; movement that chases,
        // keeps away, wanders and jumps.
        kind('a', {.program = 0, .moveAi = 3, .moveAiEngaged = 3, .search = 8});
        kind('b', {.program = 1, .moveAi = 5, .moveAiEngaged = 3, .search = 6});
        kind('c', {.program = 7, .moveAi = 4, .moveAiEngaged = 4, .search = 10, .speed = 5});
        kind('d', {.program = 8, .moveAi = 3, .moveAiEngaged = 3, .search = 255});
        kind('e', {.program = 5, .moveAi = 8, .moveAiEngaged = 8, .search = 12});
        build();
    }
    void TestBody() override {}

    void build()
    {
        std::vector<std::string> rows(50, std::string(50, '.'));
        for (int i = 0; i < 50; ++i) {
            rows[0][static_cast<std::size_t>(i)] = rows[49][static_cast<std::size_t>(i)] = '#';
            rows[static_cast<std::size_t>(i)][0] = rows[static_cast<std::size_t>(i)][49] = '#';
        }
        // A few wall runs so that searches and paths have corners to go round.
        for (int z = 10; z < 40; z += 10)
            for (int x = 5; x < 45; ++x)
                if (x % 12 != 0)
                    rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)] = '#';
        rows[25][25] = 'P';
        const char kinds[] = "abcde";
        int placed = 0;
        for (int z = 3; z < 49 && placed < 40; z += 6)
            for (int x = 3; x < 49 && placed < 40; x += 9) {
                if (rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)] != '.')
                    continue;
                rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)] = kinds[placed % 5];
                ++placed;
            }
        std::vector<std::string_view> views(rows.begin(), rows.end());
        floor(views);
        chrGetPlayer()->SetBaseMaxHp(1000000000);
        chrGetPlayer()->SetHp(1000000000, 0);
        rounds = 0;
        shown.clear();
    }

    // Starts a new round when the last one is over (and rebuilds the floor
    // every 8 rounds); the caller pauses the timing around it.
    void nextRoundIfOver()
    {
        if (!roundOver())
            return;
        if (++rounds % 8 == 0)
            build();
        startRound();
    }

    static long thinks()
    {
        long n = 0;
        for (int slot = 0; slot < 50; ++slot)
            n += mapGetChrSlot(slot)->GetThinkCount();
        return n;
    }

    using EnemyFloorWorld::frame;
    using EnemyFloorWorld::round;
    int rounds = 0;
};

void BM_EnemyPhaseFrame(benchmark::State& state)
{
    AiBenchWorld world;
    long decisions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.nextRoundIfOver();
        const long before = AiBenchWorld::thinks();
        state.ResumeTiming();
        AiBenchWorld::frame();
        state.PauseTiming();
        const long after = AiBenchWorld::thinks();
        decisions += after >= before ? after - before : 0;
        state.ResumeTiming();
    }
    state.counters["decisions/s"] = benchmark::Counter(static_cast<double>(decisions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnemyPhaseFrame)->Unit(benchmark::kMicrosecond);

// A whole enemy round of 40 enemies; the goal is 2 ms.
void BM_EnemyRound(benchmark::State& state)
{
    AiBenchWorld world;
    long frames = 0;
    long rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++rounds % 8 == 0)
            world.build();
        state.ResumeTiming();
        frames += AiBenchWorld::round();
    }
    state.counters["frames/round"] = static_cast<double>(frames) / static_cast<double>(rounds > 0 ? rounds : 1);
    state.counters["goal_ms"] = 2.0;
}
BENCHMARK(BM_EnemyRound)->Unit(benchmark::kMillisecond);

} // namespace
