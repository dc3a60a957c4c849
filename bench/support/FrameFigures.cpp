#include "FrameFigures.h"

#include <benchmark/benchmark.h>

#include "Platform/ProcessHeap.h"

FrameFigures::FrameFigures() : faultsAtStart_(platform::minorPageFaults())
{
}

void FrameFigures::report(benchmark::State& state, int framesPerIteration) const
{
    const std::uint64_t faults = platform::minorPageFaults() - faultsAtStart_;
    const auto frames = static_cast<double>(state.iterations()) * framesPerIteration;
    state.counters["minor_faults_per_frame"] = frames > 0 ? static_cast<double>(faults) / frames : 0.0;
    double load = 0.0;
    if (platform::loadAverage(load))
        state.counters["load_1min"] = load;
}
