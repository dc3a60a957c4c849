// The C heap of a process that runs frames, and the figures a frame
// benchmark prints beside its time.
#pragma once

#include <cstdint>

namespace platform {

// Keeps memory the C heap has once touched with the process: blocks up to
// 32 MiB come from the heap instead of fresh mappings, and free space at the
// top of a heap is not handed back below 256 MiB. Without it glibc trims the
// heap's top after a frame (and unmaps large blocks on free), and the next
// frame faults every page of it in again. Called first by every program's
// main (the game, the test and the benchmark programs) before anything
// allocates much; false when the C library refused a setting.
bool heapKeepBetweenFrames();

// Minor page faults of the whole process so far (every thread's).
std::uint64_t minorPageFaults();

// The system's load average over the last minute; false when it cannot be read.
bool loadAverage(double& oneMinute);

} // namespace platform
