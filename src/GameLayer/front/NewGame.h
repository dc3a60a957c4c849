// The new-game reset: showing the title puts the whole game state into its
// new-game form, so that a new game starts clean and a continued game is
// loaded over it; a new cycle after a cleared game starts from it too.
#pragma once

// Empties the item boxes and the support-character stocks, sets the money to
// 0, makes the player character a new player, marks characters 1 to 11
// available and resets the town counters and the dungeon run state.
void newGameClearHoldings();

// newGameClearHoldings, then (unless the debug start word is set) a clean
// progress record, the start floor, the default roster and great-boss
// records, the cycle, day and money from the tuning parameters, the sound
// volumes from the options, and the player placed.
void newGameSetup();
