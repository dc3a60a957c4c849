/*
 * Turns page faults, machine load and frame timings into counters on a benchmark's state. One
 * class remembers the fault count at its construction and reports the growth since then; the other
 * collects wall and CPU samples in two series and reduces them to medians when it reports.
 * Reporting leaves the samples in place, so they pile up until they are cleared.
 */
#include "FrameFigures.h"

#include <algorithm>
#include <ctime>
#include <string>

#include <benchmark/benchmark.h>

#include "Platform/ProcessHeap.h"

FrameFigures::FrameFigures() : faultsAtStart_(platform::minorPageFaults())
{
}

void FrameFigures::report(benchmark::State& state, int framesPerIteration) const
{
    const std::uint64_t faults = platform::minorPageFaults() - faultsAtStart_;
    const auto frames = static_cast<double>(state.iterations()) * framesPerIteration;
    // A loop that ran no frames reports 0 instead of dividing by zero.
    state.counters["minor_faults_per_frame"] = frames > 0 ? static_cast<double>(faults) / frames : 0.0;
    double load = 0.0;
    if (platform::loadAverage(load))
        state.counters["load_1min"] = load;
}

namespace {

// Works on a copy, so the caller's samples keep their order. An even count gives the upper middle
// value: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double toMs(const timespec& time)
{
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1.0e6;
}

} // namespace

double FrameTimes::threadCpuMs()
{
    // Counts the calling thread alone, so both readings of a frame must come from the thread that
    // runs it.
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return toMs(now);
}

double FrameTimes::wallMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return toMs(now);
}

void FrameTimes::note(bool screen, double wall, double cpu)
{
    Series& series = screen ? screen_ : bare_;
    series.wall.push_back(wall);
    series.cpu.push_back(cpu);
}

void FrameTimes::clear()
{
    screen_ = {};
    bare_ = {};
}

void FrameTimes::report(benchmark::State& state, const char* name) const
{
    const std::string prefix = name;
    const double screenCpu = median(screen_.cpu);
    const double bareCpu = median(bare_.cpu);
    state.counters[prefix + "_ms"] = median(screen_.wall);
    state.counters["baseline_ms"] = median(bare_.wall);
    state.counters[prefix + "_cpu_ms"] = screenCpu;
    state.counters["baseline_cpu_ms"] = bareCpu;
    state.counters["cpu_over_baseline_ms"] = screenCpu - bareCpu;
    // About 2.08 ms.
    state.counters["cpu_budget_ms"] = 1000.0 / 60.0 / 8.0;
    state.counters["target_ms"] = 1000.0 / 120.0;
}
