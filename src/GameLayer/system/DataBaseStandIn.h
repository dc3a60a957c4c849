// Stand-in for the card layer's game database core until it is built: the
// boot creates, sets up and releases it, and the part shift keeps its stack
// in the game save area. It holds only the game save area and the system
// flags, in memory; the tables and their loads come with the real core,
// which replaces this file under the same names.
#pragma once

#include <cstddef>
#include <cstdint>

struct PartStack;

inline constexpr std::size_t kSaveDataGameSize = 60824;

// False when the core exists already.
bool dbCreateCore();
// The game save area as a new game has it: zeroed, with the shift flag set.
void dbCoreSetup();
// False without a core.
bool dbCoreRelease();
bool dbCoreExists();

// The game save area; null without a core.
std::uint8_t* dbGetSaveDataGame();
// The part stack inside the game save area; null without a core.
PartStack* dbGetPartState();

// System flag n of the card layer's system save area (false without a core
// or for a number outside 0..8191).
bool dbGetSystemFlag(std::int32_t n);
void dbSetSystemFlag(std::int32_t n, bool on);
