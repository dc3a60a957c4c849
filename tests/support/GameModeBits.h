// Game-mode bits for tests: nothing in the game sets them, so tests that
// follow a road behind a bit set it here (and reset the record after).
#pragma once

#include <cstdint>

#include "GameLayer/system/GameMode.h"

namespace testsupport {

inline void setGameModeBit(int n, bool on)
{
    if (n < 0 || n >= 64)
        return;
    std::uint8_t& byte = gameModeGet().modeBits[n >> 3];
    const auto bit = static_cast<std::uint8_t>(1u << (n & 7));
    byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
}

} // namespace testsupport
