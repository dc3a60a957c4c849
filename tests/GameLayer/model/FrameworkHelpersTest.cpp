// The table cursor and the memory report's figures.
#include "GameLayer/system/FrameworkHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "SystemLayer/core/memory/MemMan.h"

namespace {

TEST(FrameworkHelpers, ACursorOverATableOfItsOwnLength)
{
    // The first four bytes hold the length, low byte first, and count themselves: 12 puts the end
    // at table + 12, not 12 bytes past the header.
    const std::uint8_t table[12] = {12, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    RangeCursor cursor = rangeInit(table);
    EXPECT_EQ(cursor.start, table);
    EXPECT_EQ(cursor.current, table);
    EXPECT_EQ(cursor.end, table + 12);
    rangeClear(&cursor);
    EXPECT_EQ(cursor.start, nullptr);
    EXPECT_EQ(cursor.current, nullptr);
    EXPECT_EQ(cursor.end, nullptr);
    EXPECT_EQ(rangeInit(nullptr).end, nullptr);
}

TEST(FrameworkHelpers, TheMemoryReportsFigures)
{
    std::vector<std::uint8_t> region(16 * CMemManBase::kSizeUnit);
    std::vector<MemManBlock> records(8);
    CMemMan manager(region.data(), region.size(), records.data(), static_cast<std::uint32_t>(records.size()));
    EXPECT_EQ(memStatTotal(manager), region.size());
    EXPECT_EQ(memStatListSum(manager), 0u);
    // Blocks take whole units: 5000 bytes need two and 100 bytes one, so the list sums to three.
    // Freeing the first leaves one.
    void* a = manager.allocate(5000);
    void* b = manager.allocate(100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memStatListSum(manager), 3 * CMemManBase::kSizeUnit);
    // The sum covers blocks in use only, so it drops as soon as one is freed.
    manager.free(a);
    EXPECT_EQ(memStatListSum(manager), CMemManBase::kSizeUnit);
}

} // namespace
