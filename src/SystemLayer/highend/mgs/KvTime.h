// The KV time step: how far KV animations and KV-time waits move per frame.
#pragma once

#include <cstdint>

enum : std::uint32_t {
    kKvTimeChangePending = 1u << 0,
    kKvTimeChanged = 1u << 1,   // the step changed this frame
    kKvTimeStopped = 1u << 4,   // the step is 0
};

struct KvTimeStep {
    float current;
    float requested;
    float previous;
    std::int32_t countdown;
    std::uint32_t flags;
    float baseRate;
};

KvTimeStep& kvGetTimeStep();
// Start values: every step 1.0, countdown 0, no flags, the given base rate.
void kvTimeStepReset(float baseRate);
// The update at the start of each frame's core pass.
void kvTimeStepUpdate();
