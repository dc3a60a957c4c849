// The blob shadows' pool, spare record and layers, and the bucketed
// character list. Their drawing is in the image program.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/BlobShadows.h"

namespace {

// The pool, layers and enable switch are global, so they are reset on both sides of each test.
class BlobShadowsTest : public ::testing::Test {
protected:
    void SetUp() override { blobShadowsReset(); }
    void TearDown() override { blobShadowsReset(); }
};

TEST_F(BlobShadowsTest, TheHundredAndFirstShadowAndEveryLaterOneOverwriteTheSpare)
{
    // i % 2 splits the hundred shadows evenly over layers 0 and 1, leaving layer 2 to hold nothing
    // but the extra ones.
    for (int i = 0; i < kBlobShadowCount; ++i)
        mapAddBlobShadow(static_cast<float>(i), 0.0f, 0.0f, 1.0f, 1.0f, i % 2);
    EXPECT_EQ(blobShadows().used, kBlobShadowCount);
    mapAddBlobShadow(500.0f, 0.0f, 0.0f, 2.0f, 0.5f, 2);
    mapAddBlobShadow(600.0f, 0.0f, 0.0f, 3.0f, 0.25f, 2);
    EXPECT_EQ(blobShadows().used, kBlobShadowCount) << "the pool's count stops at 100";
    const BlobShadowLayer& layer = blobShadows().layers[2];
    ASSERT_EQ(layer.count, 2) << "both are still listed in their layer";
    // Both listings point at the one spare record, so the second extra shadow replaces the values
    // of the first: x reads 600, not 500, through either.
    EXPECT_EQ(layer.shadows[0], &blobShadows().spare);
    EXPECT_EQ(layer.shadows[1], &blobShadows().spare);
    EXPECT_FLOAT_EQ(layer.shadows[0]->x, 600.0f) << "both listings show the last extra shadow";
    EXPECT_FLOAT_EQ(layer.shadows[0]->alpha, 0.25f);
    EXPECT_EQ(blobShadows().layers[0].count, 50);
    // Layer 1 received the odd values of i, so its entry 49 is i = 2 * 49 + 1 = 99.
    EXPECT_FLOAT_EQ(blobShadows().layers[1].shadows[49]->x, 99.0f);
}

TEST_F(BlobShadowsTest, LayersOutsideZeroToThreeTakeARecordButAreNeverListed)
{
    struct Case {
        int layer;
        bool listed;
    };
    for (const Case& c : {Case{4, false}, Case{-1, false}, Case{3, true}, Case{0, true}}) {
        // SetUp runs once per test, not per case, so the pool is emptied here to make used and the
        // listings count this case alone.
        blobShadowsReset();
        mapAddBlobShadow(1.0f, 2.0f, 3.0f, 0.5f, 1.0f, c.layer);
        EXPECT_EQ(blobShadows().used, 1) << c.layer;
        int listed = 0;
        for (const BlobShadowLayer& layer : blobShadows().layers)
            listed += layer.count;
        EXPECT_EQ(listed, c.listed ? 1 : 0) << c.layer;
    }
}

TEST_F(BlobShadowsTest, ALayerTakesAHundredListingsAndTheDrawClearsTheFrameEvenWhenDisabled)
{
    // The last 50 requests find the pool already used up and the layer full, so its count stays at
    // 100.
    for (int i = 0; i < 150; ++i)
        mapAddBlobShadow(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1);
    EXPECT_EQ(blobShadows().layers[1].count, kBlobShadowCount);
    // Even switched off, the draw must empty the pool and layers; otherwise shadows would pile up
    // over the frames until the hundred records were gone.
    blobShadowsSetEnabled(0);
    blobShadowsDraw();
    EXPECT_EQ(blobShadows().used, 0);
    for (const BlobShadowLayer& layer : blobShadows().layers)
        EXPECT_EQ(layer.count, 0);
    EXPECT_EQ(blobShadows().enabled, 0) << "the draw leaves the switch alone";
    blobShadowsReset();
    EXPECT_EQ(blobShadows().enabled, 1) << "the reset switches them on again";
}

// ---- the bucketed character list ----

std::vector<std::pair<CHR_BASE*, int>>& walked()
{
    // The callback below captures nothing, so it records its calls in this static list. The list
    // outlives a walk and must be cleared before the next one.
    static std::vector<std::pair<CHR_BASE*, int>> calls;
    return calls;
}

TEST(ChrBucketList, TheWalkGoesFromBucketNineDownInAddingOrder)
{
    CHR_BASE a, b, c;
    chrBucketReset();
    chrBucketSetCallback(nullptr);
    chrBucketWalk(); // no callback: nothing
    // A successful add returns the count of its own bucket: bucket 9 gives 1 although bucket 2
    // already has an entry, and the second add to bucket 2 gives 2. A refused add returns the
    // total over the buckets instead, here 3.
    EXPECT_EQ(chrBucketAdd(2, &a, 20), 1);
    EXPECT_EQ(chrBucketAdd(9, &b, 90), 1);
    EXPECT_EQ(chrBucketAdd(2, &c, 21), 2);
    EXPECT_EQ(chrBucketAdd(10, &c, 99), 3) << "no bucket 10: nothing, the total";
    EXPECT_EQ(chrBucketAdd(-1, &c, 99), 3) << "no bucket -1: nothing, the total";
    walked().clear();
    chrBucketSetCallback([](ChrBucketEntry* entry, std::int32_t value) {
        walked().emplace_back(entry->character, value);
    });
    chrBucketWalk();
    // b was added second but comes first because bucket 9 is walked before bucket 2; within bucket
    // 2, a stays ahead of c.
    EXPECT_EQ(walked(), (std::vector<std::pair<CHR_BASE*, int>>{{&b, 90}, {&a, 20}, {&c, 21}}));

    // Fifty entries fill the list; a further one is refused with the total.
    chrBucketReset();
    for (int i = 0; i < kChrBucketEntries; ++i)
        EXPECT_EQ(chrBucketAdd(5, &a, i), i + 1);
    // The limit is shared by all the buckets: bucket 4 is empty, yet its add is refused because
    // bucket 5 has used every entry.
    EXPECT_EQ(chrBucketAdd(4, &b, 0), kChrBucketEntries);
    EXPECT_EQ(chrBucketList().counts[4], 0);
    walked().clear();
    chrBucketWalk();
    ASSERT_EQ(walked().size(), static_cast<std::size_t>(kChrBucketEntries));
    EXPECT_EQ(walked().back().second, 49);
    // The list is global and still points at characters on this test's stack, so it is emptied
    // before they go out of scope.
    chrBucketSetCallback(nullptr);
    chrBucketReset();
}

} // namespace
