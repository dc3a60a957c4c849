// The pacer at 60 frames per second on the system clock: 600 frames with a
// frame body of 1 to 5 ms; how far each measured frame period strays from
// 16666 microseconds.
#include <benchmark/benchmark.h>

#include "Platform/Clock.h"
#include "SystemLayer/core/TimeFPS.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void spinFor(std::uint64_t microseconds)
{
    std::uint64_t end = platform::clockMicroseconds() + microseconds;
    while (platform::clockMicroseconds() < end) {
    }
}

// Takes its own copy, so sorting leaves the caller's samples in order. The rank is cut down, not
// interpolated: with 600 values, 0.95 * 599 = 569.05 picks index 569. The vector must hold at
// least one value, or size() - 1 wraps.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_PacerPeriodError600(benchmark::State& state)
{
    std::vector<double> errors;
    for (auto _ : state) {
        CTimeFPS pacer;
        pacer.wait(false);
        pacer.setFPS(60.0f);
        std::uint64_t previous = 0;
        std::uint32_t seed = 12345;
        // 601 passes give 600 periods, since the first has no predecessor and only sets previous.
        for (int frame = 0; frame <= 600; ++frame) {
            pacer.wait(true);
            std::uint64_t start = platform::clockMicroseconds();
            if (frame > 0)
                errors.push_back(std::fabs(static_cast<double>(start - previous) - 16666.0));
            previous = start;
            // The fixed seed repeats the same sequence of body lengths each run. Taking the bits
            // above 16 avoids the generator's short-cycled low bits, and the result spans 1000 to
            // 4999 microseconds.
            seed = seed * 1103515245u + 12345u;
            spinFor(1000 + (seed >> 16) % 4000);
        }
    }
    state.counters["median_error_us"] = percentile(errors, 0.5);
    state.counters["p95_error_us"] = percentile(errors, 0.95);
    state.counters["max_error_us"] = *std::max_element(errors.begin(), errors.end());
}
BENCHMARK(BM_PacerPeriodError600)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
