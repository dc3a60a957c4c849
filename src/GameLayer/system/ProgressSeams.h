// Progress values the battle writes whose place in the progress record is
// not settled yet. Stand-in: the value is kept in memory.
#pragma once

#include <cstdint>

// The 32-bit progress value the special drop sets (to 459).
void progSetValue1058(std::int32_t value);
std::int32_t progGetValue1058();

// The run's enemy count of the floor (random and fixed enemies).
void runSetEnemyCount(int n);
int runGetEnemyCount();

// The use counters of the fourteen key items (ids 303..313, 325, 326, 327,
// in that order): adds n to the item's counter and returns its index, or 14
// for any other item. Stand-in until the add-on state is built.
int statAddByKey(int itemId, int n);
// Counter i (0..13) of the key items; 0 for other indices.
int statGetKeyCount(int i);
void statResetKeyCounts();
