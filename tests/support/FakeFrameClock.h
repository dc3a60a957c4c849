// A frame clock that only moves when told to: sleeps are recorded and jump
// straight to their deadline (plus a chosen oversleep), so pacing can be
// tested without waiting.
#pragma once

#include "SystemLayer/core/TimeFPS.h"

#include <cstdint>
#include <vector>

namespace testsupport {

class FakeFrameClock final : public FrameClock {
public:
    explicit FakeFrameClock(std::uint64_t start = 1000000) : now(start) {}

    std::uint64_t nowMicroseconds() override { return now; }
    void sleepUntilMicroseconds(std::uint64_t deadline) override
    {
        sleeps.push_back(deadline - now);
        now = deadline + oversleep;
    }

    std::uint64_t now;
    std::uint64_t oversleep = 0;
    std::vector<std::uint64_t> sleeps;
};

} // namespace testsupport
