/*
 * Checks the layers a movie file is read through: CMemStream over an open archive entry,
 * CMemReader over the stream, and StreamOnAsyncReader as the seekable adapter on top. Each test
 * builds the layers it needs from the bottom up, and each layer points to the one below, so the
 * lower ones must live longer. The file is 1000 patterned bytes, which lets a read be compared
 * with the place it should come from. Time comes from a clock moved by hand, so the rate limit can
 * be checked to the millisecond without real waiting.
 */
#include "SystemLayer/sound/MovieStreams.h"

#include <gtest/gtest.h>

#include "MovieTestArchive.h"
#include "SystemLayer/core/PackArchive.h"
#include "support/TestSupport.h"

namespace {

using testsupport::patternedBytes;

constexpr std::uint32_t kLength = 1000;

// A stream's clock the test moves by hand; sleeps are recorded and pass the
// time they ask for.
struct HandClock {
    // Not zero, so a stream that counted from zero instead of from its own start would let bytes
    // through at once and fail the rate test.
    std::uint32_t now = 5000;
    std::vector<std::uint32_t> sleeps;

    MovieStreamClock clock()
    {
        MovieStreamClock c;
        // Both callbacks hold this object's address, so it must stay in place for as long as a
        // stream uses the clock.
        c.milliseconds = [this] { return now; };
        c.sleep = [this](std::uint32_t ms) {
            sleeps.push_back(ms);
            now += ms;
        };
        return c;
    }
};

class MovieStreamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data_ = patternedBytes(kLength, 7);
        archive_ = movietest::packAndMount(folder_, {{"movie/file.usm", data_}});
        ASSERT_NE(archive_, nullptr);
    }

    // Each call opens a handle of its own on the shared archive, and the stream's time starts at
    // the clock's present value.
    std::unique_ptr<CMemStream> openStream(std::uint32_t rate = CMemStream::kNoRateLimit)
    {
        int handle = -1;
        EXPECT_TRUE(archive_->open("movie/file.usm", &handle));
        return std::make_unique<CMemStream>(archive_.get(), handle, rate, clock_.clock());
    }

    // The archive is destroyed before the folder it was mounted from. Keep this order.
    testsupport::TempDir folder_;
    std::vector<std::uint8_t> data_;
    std::unique_ptr<PackArchive> archive_;
    HandClock clock_;
};

TEST_F(MovieStreamsTest, SetPointerAcceptsPositionsUpToTheLength)
{
    auto stream = openStream();
    struct Case {
        std::int64_t position;
        MovieResult expected;
    } cases[] = {{0, kS_OK}, {kLength, kS_OK}, {kLength + 1, kS_FALSE}, {-1, kS_FALSE}, {500, kS_OK}};
    for (const Case& c : cases)
        EXPECT_EQ(stream->SetPointer(c.position), c.expected) << c.position;
}

TEST_F(MovieStreamsTest, ReadsAreCutAtTheEndOfTheFile)
{
    auto stream = openStream();
    // The filler makes a write past the returned count visible at buffer[10].
    std::vector<std::uint8_t> buffer(100, 0xEE);
    std::uint32_t read = 0;
    ASSERT_EQ(stream->SetPointer(kLength - 10), kS_OK);
    EXPECT_EQ(stream->Read(buffer.data(), 100, false, &read), kS_OK);
    ASSERT_EQ(read, 10u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 10, data_.end() - 10));
    EXPECT_EQ(buffer[10], 0xEE) << "nothing is written past the bytes read";

    // The read above left the stream at the end. Reading there is a success with a count of 0, not
    // an error.
    EXPECT_EQ(stream->Read(buffer.data(), 100, false, &read), kS_OK);
    EXPECT_EQ(read, 0u) << "a read at the end gives nothing";
}

TEST_F(MovieStreamsTest, TheRateLimitLetsBytesThroughByTheMillisecond)
{
    // The rate is in bytes per millisecond, so 3 ms let 300 bytes through.
    auto limited = openStream(100);
    std::int64_t available = -1;
    EXPECT_EQ(limited->Size(&available), kLength);
    EXPECT_EQ(available, 0);
    clock_.now += 3;
    limited->Size(&available);
    EXPECT_EQ(available, 300);

    // Reading the first 500 bytes is due at 5 ms: the stream sleeps the 2 ms
    // that are missing.
    std::vector<std::uint8_t> buffer(500);
    std::uint32_t read = 0;
    // 500 bytes at 100 a millisecond are due at 5 ms and only 3 have passed. The recorded sleep
    // also moves the clock on by those 2 ms.
    limited->Read(buffer.data(), 500, false, &read);
    EXPECT_EQ(read, 500u);
    EXPECT_EQ(clock_.sleeps, std::vector<std::uint32_t>{2});
    // Now 105 ms in, the rate alone would allow 10500 bytes, so the file's length is the smaller
    // bound.
    clock_.now += 100;
    limited->Size(&available);
    EXPECT_EQ(available, kLength) << "never more than the file";

    clock_.sleeps.clear();
    auto unlimited = openStream();
    clock_.now += 1;
    unlimited->Size(&available);
    EXPECT_EQ(available, kLength) << "without a limit the whole file is there from the first millisecond";
    unlimited->Read(buffer.data(), 500, false, &read);
    EXPECT_TRUE(clock_.sleeps.empty());
}

TEST_F(MovieStreamsTest, TheAdapterSeeksFromEachOriginAndRefusesPositionsBeforeTheStart)
{
    auto stream = openStream();
    CMemReader reader(stream.get());
    EXPECT_EQ(reader.mediaType().major, MovieMajorType::Stream);
    EXPECT_EQ(reader.mediaType().sub, MovieSubType::Asf);

    // Origin 0 counts from the start, 1 from the current position and 2 from the end; 3 is
    // refused. A refused seek leaves the position at 100, as with origin 1 and -101, which would
    // land on -1.
    struct Case {
        int origin;
        std::int64_t move;
        MovieResult result;
        std::int64_t position; // after the seek, from position 100
    } cases[] = {
        {0, 40, kS_OK, 40},
        {1, 40, kS_OK, 140},
        {1, -16, kS_OK, 84},
        {2, -16, kS_OK, kLength - 16},
        {2, 0, kS_OK, kLength},
        {3, 0, kE_INVALIDARG, 100},
        {0, -1, kE_INVALIDARG, 100},
        {1, -101, kE_INVALIDARG, 100},
        {2, -static_cast<std::int64_t>(kLength) - 1, kE_INVALIDARG, 100},
    };
    for (const Case& c : cases) {
        // A new adapter for each case, so no case starts from where the last one ended.
        StreamOnAsyncReader adapter(&reader);
        ASSERT_EQ(adapter.Seek(100, 0, nullptr), kS_OK);
        std::int64_t reported = -1;
        EXPECT_EQ(adapter.Seek(c.move, c.origin, &reported), c.result) << c.origin << " " << c.move;
        EXPECT_EQ(adapter.position(), c.position) << c.origin << " " << c.move;
        // The reported position is checked only after a successful seek.
        if (c.result == kS_OK) {
            EXPECT_EQ(reported, c.position);
        }
    }
}

TEST_F(MovieStreamsTest, TheAdapterReadsToTheEndAndStatsTheLength)
{
    auto stream = openStream();
    CMemReader reader(stream.get());
    StreamOnAsyncReader adapter(&reader);
    std::int64_t size = 0;
    EXPECT_EQ(adapter.Stat(&size), kS_OK);
    EXPECT_EQ(size, kLength);

    std::vector<std::uint8_t> buffer(64);
    std::uint32_t read = 0;
    // Moves to 984, so of the 64 bytes asked for only 16 are left.
    adapter.Seek(-16, 2, nullptr);
    EXPECT_EQ(adapter.Read(buffer.data(), 64, &read), kS_OK);
    EXPECT_EQ(read, 16u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 16, data_.end() - 16));
    EXPECT_EQ(adapter.position(), kLength);
    EXPECT_EQ(adapter.Read(buffer.data(), 64, &read), kS_OK);
    EXPECT_EQ(read, 0u);

    // A position past the end reads nothing; a clone reads on from its own.
    adapter.Seek(10, 2, nullptr);
    // The seek to 1010 is accepted although the stream itself refuses positions beyond its length,
    // so the adapter has to answer this read with 0 bytes.
    EXPECT_EQ(adapter.Read(buffer.data(), 64, &read), kS_OK);
    EXPECT_EQ(read, 0u);
    adapter.Seek(200, 0, nullptr);
    auto clone = adapter.Clone();
    EXPECT_EQ(clone->Read(buffer.data(), 8, &read), kS_OK);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 8, data_.begin() + 200));
    // The clone started at 200 and read 8 bytes, and the original has not moved with it.
    EXPECT_EQ(adapter.position(), 200);
}

} // namespace
