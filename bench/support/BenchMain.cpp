// The benchmark programs' main: the game's process start (its heap
// settings), then Google Benchmark with the variants of every comparison
// interleaved unless the command line says otherwise. The load average at
// start goes into the context printed before the results.
//
// "--heap=system" leaves glibc's heap settings as they are: the figure the
// settings are measured against.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/ProcessHeap.h"

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    bool systemHeap = false;
    bool interleavingGiven = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--heap=system") == 0) {
            systemHeap = true;
            continue;
        }
        if (std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0)
            interleavingGiven = true;
        arguments.push_back(argv[i]);
    }
    if (!systemHeap)
        platform::heapKeepBetweenFrames();
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!interleavingGiven)
        arguments.push_back(interleave);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::AddCustomContext("heap", systemHeap ? "glibc defaults" : "kept between frames");
    double load = 0.0;
    if (platform::loadAverage(load)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", load);
        benchmark::AddCustomContext("load_1min_at_start", text);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
