// The PCM stream voice on the dummy driver: what it accepts, its queue,
// pause and flush, and a device that closes under it. (What it sounds like is
// recorded in the sound layer's output tests.)
#include <gtest/gtest.h>

#include "Platform/SoundDevice.h"
#include "Platform/SoundStream.h"
#include "support/TestSupport.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::SoundStream;

class SoundStreamTest : public ::testing::Test {
protected:
    // The streams are locals of the test bodies, so they are destroyed before this runs and the
    // device goes last. In the closing test it ends the second device, the one opened for the new
    // stream.
    void TearDown() override { platform::soundDeviceClose(); }

    // 10 ms of quiet noise at 48 kHz stereo.
    std::vector<std::int16_t> block_ = std::vector<std::int16_t>(2 * 480, 3);
};

TEST_F(SoundStreamTest, FormatsOutsideItsRangeAreRefused)
{
    struct Case {
        int channels;
        int rate;
        bool made;
    };
    // The limits are inclusive and tested from both sides: 1000 Hz passes and 999 does not, 192000
    // passes and 192001 does not.
    const Case cases[] = {{1, 22050, true}, {2, 48000, true}, {2, 1000, true},   {2, 192000, true},
                          {0, 48000, false}, {3, 48000, false}, {2, 999, false}, {2, 192001, false}};
    for (const Case& c : cases) {
        std::unique_ptr<SoundStream> stream = SoundStream::create(c.channels, c.rate);
        EXPECT_EQ(stream != nullptr, c.made) << c.channels << " channels at " << c.rate;
        if (stream != nullptr) {
            EXPECT_EQ(stream->channels(), c.channels);
            EXPECT_EQ(stream->sampleRate(), c.rate);
        }
    }
}

TEST_F(SoundStreamTest, APausedStreamHoldsItsQueueUpToTheLimit)
{
    std::unique_ptr<SoundStream> stream = SoundStream::create(2, 48000);
    ASSERT_NE(stream, nullptr);
    // Pausing before the first submit keeps the voice from using up blocks during the fill, so the
    // counts below are exact.
    stream->setPaused(true);
    // Neither refused call may take a place in the queue, or the loop below would reach the limit
    // early.
    EXPECT_FALSE(stream->submit(block_.data(), 0));
    EXPECT_FALSE(stream->submit(nullptr, 480));
    for (int i = 0; i < SoundStream::kMaxQueued; ++i)
        ASSERT_TRUE(stream->submit(block_.data(), 480)) << i;
    EXPECT_FALSE(stream->submit(block_.data(), 480));
    // 50 ms is time enough for five 10 ms blocks, so a voice that ignored the pause would show in
    // both counters.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stream->queued(), SoundStream::kMaxQueued);
    EXPECT_EQ(stream->framesPlayed(), 0u);

    // Resumed, the 320 ms queue plays out in order and room comes back.
    stream->setPaused(false);
    ASSERT_TRUE(testsupport::waitFor([&] { return stream->queued() == 0; }, 5.0));
    // queued() counts blocks while framesPlayed() counts frames, hence the factor of 480.
    EXPECT_EQ(stream->framesPlayed(), static_cast<std::uint64_t>(SoundStream::kMaxQueued) * 480);
    EXPECT_TRUE(stream->submit(block_.data(), 480));
}

TEST_F(SoundStreamTest, FlushDropsTheQueueAndRestartsTheCount)
{
    std::unique_ptr<SoundStream> stream = SoundStream::create(2, 48000);
    ASSERT_NE(stream, nullptr);
    stream->setVolume(0.25f);
    ASSERT_TRUE(stream->submit(block_.data(), 480));
    // The count has to leave zero first, or the zero after the flush would prove nothing.
    ASSERT_TRUE(testsupport::waitFor([&] { return stream->framesPlayed() == 480; }, 5.0));
    stream->setPaused(true);
    // Paused, these four blocks cannot drain by themselves, so an empty queue must come from
    // flush().
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(stream->submit(block_.data(), 480));
    stream->flush();
    EXPECT_EQ(stream->queued(), 0);
    EXPECT_EQ(stream->framesPlayed(), 0u);
    // The new voice keeps the volume and the pause.
    EXPECT_FLOAT_EQ(stream->volume(), 0.25f);
    EXPECT_TRUE(stream->paused());
    stream->setPaused(false);
    ASSERT_TRUE(stream->submit(block_.data(), 480));
    ASSERT_TRUE(testsupport::waitFor([&] { return stream->framesPlayed() == 480; }, 5.0));
    stream->setVolume(7.0f);
    EXPECT_FLOAT_EQ(stream->volume(), 1.0f);
    stream->setVolume(-1.0f);
    EXPECT_FLOAT_EQ(stream->volume(), 0.0f);
}

TEST_F(SoundStreamTest, ADeviceThatClosesSilencesItsStreams)
{
    std::unique_ptr<SoundStream> stream = SoundStream::create(1, 22050);
    ASSERT_NE(stream, nullptr);
    // In mono the 960 samples of block_ are 960 frames, about 43 ms at 22050 Hz.
    ASSERT_TRUE(stream->submit(block_.data(), 960));
    platform::soundDeviceClose();
    EXPECT_FALSE(stream->alive());
    EXPECT_FALSE(stream->submit(block_.data(), 960));
    EXPECT_EQ(stream->queued(), 0);
    EXPECT_EQ(stream->framesPlayed(), 0u);
    // On a live device flush() sets up a new voice; here neither it nor the pause may bring the
    // stream back.
    stream->flush();
    stream->setPaused(true);
    EXPECT_FALSE(stream->alive());
    // A new device serves new streams.
    std::unique_ptr<SoundStream> next = SoundStream::create(1, 22050);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->submit(block_.data(), 960));
}

} // namespace
