#include "GameLayer/system/ProgressSeams.h"

namespace {
std::int32_t value1058 = 0;
int enemyCount = 0;
constexpr int kKeyItems[14] = {303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 325, 326, 327};
std::uint8_t keyCounts[14] = {};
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

int statAddByKey(int itemId, int n)
{
    for (int i = 0; i < 14; ++i) {
        if (kKeyItems[i] == itemId) {
            keyCounts[i] = static_cast<std::uint8_t>(keyCounts[i] + n);
            return i;
        }
    }
    return 14;
}

int statGetKeyCount(int i)
{
    return i >= 0 && i < 14 ? keyCounts[i] : 0;
}

void statResetKeyCounts()
{
    for (std::uint8_t& count : keyCounts)
        count = 0;
}
