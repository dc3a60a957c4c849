/*
 * Keeps two independent integers in memory, both 0 until set and gone when the program ends.
 */
#include "GameLayer/system/ProgressSeams.h"

namespace {
std::int32_t value1058 = 0;
int enemyCount = 0;
}

void progSetValue1058(std::int32_t value)
{
    value1058 = value;
}

std::int32_t progGetValue1058()
{
    return value1058;
}

void runSetEnemyCount(int n)
{
    enemyCount = n;
}

int runGetEnemyCount()
{
    return enemyCount;
}
