// The card tables of the headless battles: eight cards of four races and
// types (a counter-striker, a healer, a raiser, a poisoner), five opponents
// and four NPC programs, shared by the battle tests, the battle benchmark and
// vorlanth-battle. The opponents pair up for each way a battle can end.
#pragma once

#include <cstdint>

#include "support/CardDataBaseWriter.h"

namespace testsupport {

// mEnemyRoot rows.
enum : std::uint32_t {
    kHeadlessNorth = 0,      // life 3, 40 cards
    kHeadlessSouth = 1,      // life 3, 40 cards, another program
    kHeadlessShort = 2,      // life 9, a deck of 6: its deck runs out first
    kHeadlessShortByLife = 3, // the same under rule flag 3 (an empty deck compares lives)
    kHeadlessRefill = 4,     // life 3, a deck of 6 under rule flag 4 (the discard pile refills it)
    kHeadlessEnemyCount = 5,
};
// Card rows.
inline constexpr std::uint32_t kHeadlessCardCount = 8;

Tables headlessBattleTables();
// The tables into the database core (the save areas initialised as at boot);
// for programs without the test fixture. False when a table is refused.
bool installHeadlessBattleTables();

} // namespace testsupport
