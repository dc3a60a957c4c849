// Float-to-integer truncation that saturates: a value beyond the target's
// range gives its nearest end and NaN gives 0, where a plain conversion would
// be undefined. Tuning parameters and ratios come from data and can be
// anything.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

template <typename Int>
Int saturatingTrunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // The largest 64-bit values are not representable as doubles: compare
    // against 2^63 (or 2^64) exactly.
    // NOLINTNEXTLINE(bugprone-integer-division): max / 2 + 1 is a power of two: the division is exact
    constexpr double upper = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (value >= upper)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

inline std::int32_t truncToInt32(double value)
{
    return saturatingTrunc<std::int32_t>(value);
}
inline std::int64_t truncToInt64(double value)
{
    return saturatingTrunc<std::int64_t>(value);
}
inline std::uint64_t truncToUint64(double value)
{
    return saturatingTrunc<std::uint64_t>(value);
}
