/*
 * Time reads and sleeps share CLOCK_MONOTONIC, so a deadline computed from clockMicroseconds() can
 * go straight to sleepUntilMicroseconds().
 */
#include "Platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

std::uint64_t clockMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

void sleepMicroseconds(std::uint64_t microseconds)
{
    if (microseconds == 0)
        return;
    timespec remaining{};
    // tv_nsec must stay below one second, hence the split: 1500000 gives 1 s and 500000000 ns.
    remaining.tv_sec = static_cast<time_t>(microseconds / 1000000u);
    remaining.tv_nsec = static_cast<long>((microseconds % 1000000u) * 1000u);
    // A signal (SDL's quit handler, a debugger) must not cut the sleep short.
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &remaining, &remaining) == EINTR) {
    }
}

void sleepUntilMicroseconds(std::uint64_t deadline)
{
    timespec at{};
    at.tv_sec = static_cast<time_t>(deadline / 1000000u);
    at.tv_nsec = static_cast<long>((deadline % 1000000u) * 1000u);
    // The deadline is absolute, so an interrupted wait resumes with the same value and needs no
    // remainder.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

} // namespace platform
