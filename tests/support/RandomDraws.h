// Scripted random draws for tests of code that rolls with mgsRandInt.
#pragma once

#include <utility>
#include <vector>

#include "SystemLayer/core/math/MgsRandom.h"

namespace testsupport {

// Queues the draws so that mgsRandInt (lo, hi) returns each value in turn.
inline void queueDraws(const std::vector<std::pair<int, int>>& valuesFromLo)
{
    std::vector<int> raw;
    for (auto [value, lo] : valuesFromLo)
        raw.push_back(value - lo);
    mgsRandTestQueue(raw.data(), raw.size());
}

} // namespace testsupport
