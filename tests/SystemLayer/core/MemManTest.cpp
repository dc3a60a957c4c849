// The scratch block manager.
#include <gtest/gtest.h>

#include <vector>

#include "SystemLayer/core/memory/MemMan.h"

namespace {

// Keeps the record count handed to the exhaustion hook; a toldCount still at 0 means the hook has
// not run.
class CountingManager : public CMemMan {
public:
    using CMemMan::CMemMan;
    std::uint32_t toldCount = 0;

protected:
    void onRecordsExhausted(std::uint32_t recordCount) override { toldCount = recordCount; }
};

} // namespace

TEST(MemMan, TheGlobalInstanceHandsOutNothing)
{
    EXPECT_EQ(memManInstance().allocate(16), nullptr);
    int something = 0;
    EXPECT_FALSE(memManInstance().free(&something));
    EXPECT_EQ(memManInstance().getUsedSize(), 0u);
    EXPECT_EQ(memManInstance().highWaterMark(), -1);
}

TEST(MemMan, PlacesBlocksFirstFitInWholePages)
{
    std::vector<std::uint8_t> region(10 * 4096);
    MemManBlock records[3];
    CountingManager m(region.data(), region.size(), records, 3);
    // 5000 bytes round up to two pages (8192) and 1 byte to one page, so b starts at offset 8192
    // and c, below, at page 3. Offsets count from the start of the region, which is a plain
    // vector's memory.
    auto* a = static_cast<std::uint8_t*>(m.allocate(5000));
    auto* b = static_cast<std::uint8_t*>(m.allocate(1));
    ASSERT_EQ(a, region.data());
    ASSERT_EQ(b, region.data() + 8192);
    EXPECT_EQ(m.getUsedSize(), 3u * 4096);
    EXPECT_EQ(m.allocate(8 * 4096), nullptr); // only 7 pages are left
    auto* c = static_cast<std::uint8_t*>(m.allocate(7 * 4096));
    EXPECT_EQ(c, region.data() + 3 * 4096);
    EXPECT_EQ(m.allocate(10), nullptr);
    EXPECT_EQ(m.toldCount, 3u); // every record in use
    EXPECT_EQ(m.highWaterMark(), 3);

    EXPECT_TRUE(m.free(a));
    EXPECT_FALSE(m.free(a));
    EXPECT_FALSE(m.free(b + 1));
    EXPECT_EQ(m.allocate(3 * 4096), nullptr); // the hole before b holds two pages
    // Freeing a gave back one record and the two pages at the front, so a one-page request
    // succeeds again and lands on the first byte.
    EXPECT_EQ(m.allocate(4096), region.data());
    EXPECT_EQ(m.liveCount(), 3u);
    EXPECT_EQ(m.getTotalSize(), region.size());
}
