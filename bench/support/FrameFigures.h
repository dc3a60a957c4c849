// Figures a frame benchmark prints beside its time: the process's minor page
// faults per frame (every thread's; a steady frame should take none) and the
// machine's load over the last minute, read when the measurement ends, since
// other work on the machine moves every timing.
#pragma once

#include <cstdint>
#include <vector>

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

// A screen's frames timed beside its bare frame (the frame's start and the
// present alone), taking turns: each frame's wall time and the CPU time of
// the thread that runs it, which is the game's main thread. The software
// rasteriser works on threads of its own and decides the wall time; the
// thread's CPU time is what the screen's own code costs there, with the GL
// calls it makes.
class FrameTimes {
public:
    // Runs frame once and notes its costs among the screen's frames
    // (screen true) or the bare frame's.
    void time(bool screen, const auto& frame)
    {
        const double wallStart = wallMs();
        const double cpuStart = threadCpuMs();
        frame();
        note(screen, wallMs() - wallStart, threadCpuMs() - cpuStart);
    }
    void clear();
    // Sets the medians: "<name>_ms" and "baseline_ms" (wall), "<name>_cpu_ms"
    // and "baseline_cpu_ms" (the thread's CPU), "cpu_over_baseline_ms" (the
    // difference of the two CPU medians) beside "cpu_budget_ms", the eighth
    // of a 60 Hz frame a screen may spend beyond the bare frame, and
    // "target_ms", half a frame of wall time at 60 Hz.
    void report(benchmark::State& state, const char* name = "frame") const;

    static double threadCpuMs();
    static double wallMs();

private:
    void note(bool screen, double wall, double cpu);

    struct Series {
        std::vector<double> wall, cpu;
    };
    Series screen_, bare_;
};
