// The program's one time base: a monotonic microsecond clock and sleeps.
#pragma once

#include <cstdint>

namespace platform {

// Microseconds since an arbitrary start, from a monotonic clock: it never
// goes backwards and, being 64 bits wide, never wraps in practice.
std::uint64_t clockMicroseconds();

// Sleeps at least the given number of microseconds; 0 returns at once.
void sleepMicroseconds(std::uint64_t microseconds);

// Sleeps until clockMicroseconds() reaches the deadline (at once when it has
// passed). Being woken late never adds the time spent before the call.
void sleepUntilMicroseconds(std::uint64_t deadline);

} // namespace platform
