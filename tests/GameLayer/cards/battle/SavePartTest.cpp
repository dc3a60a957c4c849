// The save part's choice of slot: the first of 1-50 that no existence test
// found, slot 1 when every one is taken; and the card parts' memory-card
// wait, which gives up at the wait limit.
#include "GameLayer/cards/battle/SavePart.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "GameLayer/system/MemoryCard.h"
#include "SystemLayer/core/WaitLimit.h"
#include "support/ReportCapture.h"

namespace {
std::uint64_t slotsTaken(int first, int last, std::initializer_list<int> more = {})
{
    std::uint64_t used = 0;
    for (int slot = first; slot <= last; ++slot)
        used |= std::uint64_t{1} << slot;
    for (int slot : more)
        used |= std::uint64_t{1} << slot;
    return used;
}
} // namespace

TEST(SavePartSlot, TheFirstFreeSlotOrSlotOneWhenAllAreTaken)
{
    struct Case {
        std::uint64_t used;
        std::uint32_t slot;
    };
    const Case cases[] = {
        {slotsTaken(1, 0, {1, 2, 4}), 3},
        {0, 1},
        {slotsTaken(1, 40), 41},
        {slotsTaken(1, 50), 1},
        {slotsTaken(1, 49), 50},
        {slotsTaken(2, 50), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(savePartChooseSlot(c.used), c.slot) << std::hex << c.used;
}

TEST(CardPartWait, ARequestWithoutAnswerCountsAsFailedAtTheWaitLimitAndIsReported)
{
    // No memory card here: every poll answers busy, as a request that never ends.
    mcDestroy();
    for (const char* part : {"scSystemCheckMain", "savePartMain", "titlePartMain"}) {
        SCOPED_TRACE(part);
        testsupport::ReportCapture report;
        std::int32_t frames = 0;
        for (int i = 1; i < kWaitLimitFrames; ++i)
            ASSERT_EQ(cardPartPollResult(&frames, part), kMcBusy) << "frame " << i;
        EXPECT_TRUE(report.text().empty()) << report.text();
        EXPECT_EQ(cardPartPollResult(&frames, part), kMcFailed) << "frame " << kWaitLimitFrames;
        EXPECT_EQ(report.text(), std::string(part) + " : memory card wait time out !!\n");
        EXPECT_EQ(frames, 0) << "the next wait counts afresh";

        // A request that cannot be started is given up at the same limit.
        frames = 0;
        int expiredAt = 0;
        for (int i = 1; i <= kWaitLimitFrames + 1 && expiredAt == 0; ++i)
            if (cardPartWaitExpired(&frames, part))
                expiredAt = i;
        EXPECT_EQ(expiredAt, kWaitLimitFrames);
    }
}
