#include "Platform/ProcessHeap.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>

namespace platform {

namespace {

// Measured with the renderer benchmark's frame of 10,000 quads drawn one at a
// time, alone in its process (Mesa's software rasteriser frees and asks again
// for some 5 MB of binning memory every frame): with glibc's defaults the top
// of the heap is trimmed after each frame and the next faults it back in,
// about 1,300 minor faults and 4 to 6 times the CPU a frame; with a trim
// threshold of 16 MiB or more, or a top pad of 16 MiB alone, none. The
// values leave room for heavier frames than that one:
// - trim threshold 256 MiB: free space at the top of a heap up to this stays;
// - top pad 16 MiB: a heap grows, and keeps when it trims, this much beyond
//   what is asked;
// - mmap threshold 32 MiB (the largest glibc accepts on 64-bit): blocks below
//   it are served and given back within the heap, where glibc would map a
//   fresh block above its adaptive threshold, fault all of it in and unmap
//   it again on free. Setting it also ends glibc's adjustment of both
//   thresholds; on its own it leaves the trim threshold at the default
//   128 KiB, which measured no better than the defaults.
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 256 << 20;
constexpr int kTopPad = 16 << 20;

} // namespace

bool heapKeepBetweenFrames()
{
    bool ok = ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    ok = ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1 && ok;
    ok = ::mallopt(M_TOP_PAD, kTopPad) == 1 && ok;
    return ok;
}

std::uint64_t minorPageFaults()
{
    struct rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return static_cast<std::uint64_t>(usage.ru_minflt);
}

bool loadAverage(double& oneMinute)
{
    double loads[1] = {};
    if (::getloadavg(loads, 1) != 1)
        return false;
    oneMinute = loads[0];
    return true;
}

} // namespace platform
