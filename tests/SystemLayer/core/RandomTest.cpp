// The runtime's 15-bit generator and the ranges drawn from it.
#include <gtest/gtest.h>

#include <thread>

#include "SystemLayer/core/math/MgsRandom.h"

namespace {

class RandomTest : public ::testing::Test {
protected:
    // Drops the seed or queued values after each test, so the next one does not inherit them.
    void TearDown() override { mgsRandTestReset(); }
};

} // namespace

TEST_F(RandomTest, GivesTheDocumentedSequenceForAKnownSeed)
{
    mgsRandTestSeed(1);
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464})
        EXPECT_EQ(mgsRand(), expected);
    mgsRandSeed(); // the clock reseed is ignored while the test holds the seed
    mgsRandTestSeed(12345);
    const int first = mgsRand();
    mgsRandSetSeed(12345);
    EXPECT_EQ(mgsRand(), first);
}

TEST_F(RandomTest, EachThreadStartsFromSeedOne)
{
    mgsRandTestSeed(777);
    int other = -1;
    std::thread worker([&] { other = mgsRand(); });
    // join must come before other is read. Its value, 41, is the first one for seed 1, so the 777
    // set on this thread did not reach the worker.
    worker.join();
    EXPECT_EQ(other, 41);
}

TEST_F(RandomTest, IntegersCoverBothEndsWhicheverOrderTheyCome)
{
    const int raw[] = {7, 7, 0, 32767, 100};
    mgsRandTestQueue(raw, 5);
    // Each call takes one queued value, and the bounds are put in order first. For 0 to 100 the
    // range has 101 values, so 32767 gives 43; for 0 to 0 it has one, and 100 mod 1 is 0.
    EXPECT_EQ(mgsRandInt(5, 3), 4); // 3 + 7 mod 3
    EXPECT_EQ(mgsRandInt(3, 5), 4);
    EXPECT_EQ(mgsRandInt(-1, 1), -1);
    EXPECT_EQ(mgsRandInt(0, 100), 32767 % 101);
    EXPECT_EQ(mgsRandInt(0, 0), 0);
    mgsRandTestSeed(99);
    for (int i = 0; i < 1000; ++i) {
        const int v = mgsRandInt(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
    }
}

TEST_F(RandomTest, FloatsReachTheWholeRange)
{
    const int raw[] = {0, 32767, 16383};
    mgsRandTestQueue(raw, 3);
    EXPECT_EQ(mgsRandFloat(0.0f, 1.0f), 1.0f); // c = 0 gives b
    EXPECT_EQ(mgsRandFloat(0.0f, 1.0f), 0.0f); // c = 1 gives a
    // 16383 / 32767 is just under one half, hence the tolerance.
    EXPECT_NEAR(mgsRandFloat(0.0f, 1.0f), 0.5f, 1e-4f);
    mgsRandTestSeed(5);
    // The bounds alone would also pass for a generator stuck on one value; seeing both halves
    // rules that out.
    bool lowHalf = false, highHalf = false;
    for (int i = 0; i < 1000; ++i) {
        const float v = mgsRandFloat(10.0f, 20.0f);
        ASSERT_GE(v, 10.0f);
        ASSERT_LE(v, 20.0f);
        lowHalf = lowHalf || v < 15.0f;
        highHalf = highHalf || v > 15.0f;
    }
    EXPECT_TRUE(lowHalf);
    EXPECT_TRUE(highHalf);
}
