// The world map's route search: one FindRoute across a 64-point world (an
// 8 x 8 grid, every point linked to its four neighbours, all shown) from a
// corner to the opposite one, against its goal of 1 ms; beside it, as the
// peer, the walk over every simple path the route is defined by, on a
// 16-point (4 x 4) world (on 64 points it would not end).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameLayer/cards/VxMapBaseData.h"
#include "support/MapWorldFixture.h"

namespace {

constexpr double kTargetUs = 1000.0;

std::vector<std::vector<std::int32_t>> gridLinks(int side)
{
    std::vector<std::vector<std::int32_t>> links(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            auto& out = links[static_cast<std::size_t>(y * side + x)];
            if (x + 1 < side)
                out.push_back(y * side + x + 1);
            if (y + 1 < side)
                out.push_back((y + 1) * side + x);
            if (x > 0)
                out.push_back(y * side + x - 1);
            if (y > 0)
                out.push_back((y - 1) * side + x);
        }
    return links;
}

template <typename Search>
void routes(benchmark::State& state, int side, Search search)
{
    VxMapBaseData table{};
    testsupport::buildMapGraph(table, gridLinks(side), std::vector<bool>(static_cast<std::size_t>(side * side), true));
    const std::int32_t goal = side * side - 1;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::int64_t steps = 0;
    for (auto _ : state)
        steps += search(table, 0, goal);
    benchmark::DoNotOptimize(steps);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    double load[1] = {0.0};
    getloadavg(load, 1);
    state.counters["target_us"] = kTargetUs;
    state.counters["load_1min"] = load[0];
    state.counters["page_faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt);
    testsupport::freeMapGraph(table);
}

std::int32_t breadthFirst(VxMapBaseData& table, std::int32_t from, std::int32_t goal)
{
    std::int32_t next = -1, slot = -1;
    return table.FindRoute(from, goal, &next, &slot);
}
std::int32_t everySimplePath(VxMapBaseData& table, std::int32_t from, std::int32_t goal)
{
    return testsupport::exhaustiveMapRoute(table, from, goal).steps;
}

void FindRoute64Points(benchmark::State& state) { routes(state, 8, breadthFirst); }
void FindRoute16Points(benchmark::State& state) { routes(state, 4, breadthFirst); }
void EverySimplePath16Points(benchmark::State& state) { routes(state, 4, everySimplePath); }

BENCHMARK(FindRoute64Points)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FindRoute16Points)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(EverySimplePath16Points)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
