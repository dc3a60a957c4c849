// The save part's choice of slot: the first of 1-50 that no existence test
// found, slot 1 when every one is taken.
#include "GameLayer/cards/battle/SavePart.h"

#include <gtest/gtest.h>

#include <initializer_list>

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
