// The game-mode record: mode bits tested by the battle, dungeon and town
// code, and a few values beside them. The boot reset clears it and nothing
// sets the bits, so every test answers false in normal play.
#pragma once

#include <cstdint>

struct GameModeRecord {
    std::uint8_t modeBits[8];  // 64 bits: byte n >> 3, bit n & 7
    std::uint8_t modeByte;     // 0; with bit 53 the town-event category forced (0..3, 4 the story list)
    float factor;              // read as a factor by the battle code; 1.0
    std::int32_t values[3];    // 0, 1, 0: the first and third read by the dungeon and
                               // card-layer code, the third also set by it
};
// The third value: the one-shot map-model override the floor load takes
// when above 0, then clears.
inline constexpr int kGameModeMapModelOverride = 2;

GameModeRecord& gameModeGet();

// Clears the bits and the byte, factor 1.0, values 0, 1, 0.
void gameModeReset();
// Clears the second 8-byte mode area, which nothing reads.
void gameModeBitsClear();

// The start word: the first 32 bits of the mode bits as one little-endian
// word (1 after the debug start part, 0 after the normal one).
std::uint32_t gameModeGetStartWord();
void gameModeSetStartWord(std::uint32_t value);

// Mode bit n (0..63); false for any other number.
bool gameModeTestBit(int n);
