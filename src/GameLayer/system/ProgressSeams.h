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
