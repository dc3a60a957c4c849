/*
 * Holds one global mode record and a separate second block of bits, each cleared by its own
 * function. The record starts zeroed, so its factor is 0 until gameModeReset makes it 1.
 */
#include "GameLayer/system/GameMode.h"

#include <cstring>

namespace {

GameModeRecord g_mode{};
std::uint8_t g_secondModeBits[8] = {};

} // namespace

GameModeRecord& gameModeGet() { return g_mode; }

void gameModeReset()
{
    std::memset(g_mode.modeBits, 0, sizeof g_mode.modeBits);
    g_mode.modeByte = 0;
    g_mode.factor = 1.0f;
    g_mode.values[0] = 0;
    g_mode.values[1] = 1;
    g_mode.values[2] = 0;
}

void gameModeBitsClear() { std::memset(g_secondModeBits, 0, sizeof g_secondModeBits); }

bool gameModeTestBit(int n)
{
    if (n < 0 || n >= 64)
        return false;
    // Bit 53 is byte 6, bit 5.
    return (g_mode.modeBits[n >> 3] >> (n & 7) & 1) != 0;
}

std::uint32_t gameModeGetStartWord()
{
    const std::uint8_t* bits = gameModeGet().modeBits;
    // Put together byte by byte, so the result doesn't depend on the host's byte order, and bit n
    // of the word is mode bit n.
    return static_cast<std::uint32_t>(bits[0]) | static_cast<std::uint32_t>(bits[1]) << 8 |
           static_cast<std::uint32_t>(bits[2]) << 16 | static_cast<std::uint32_t>(bits[3]) << 24;
}

void gameModeSetStartWord(std::uint32_t value)
{
    std::uint8_t* bits = gameModeGet().modeBits;
    for (int i = 0; i < 4; ++i)
        bits[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
