// Figures a frame benchmark prints beside its time: the process's minor page
// faults per frame (every thread's; a steady frame should take none) and the
// machine's load over the last minute, read when the measurement ends, since
// other work on the machine moves every timing.
#pragma once

#include <cstdint>

namespace benchmark {
class State;
}

class FrameFigures {
public:
    // Starts counting: make it just before the timed loop.
    FrameFigures();
    // Sets the counters "minor_faults_per_frame" and "load_1min" on state,
    // the faults divided by the frames the loop ran (framesPerIteration a
    // pass of the loop).
    void report(benchmark::State& state, int framesPerIteration = 1) const;

private:
    std::uint64_t faultsAtStart_;
};
