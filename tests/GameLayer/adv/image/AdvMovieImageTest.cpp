// The event scenes' movie object drawing a movie's frame full screen: the red
// and blue clip shows red on top, and the fade and the colour value scale it.
#include "GameLayer/adv/AdvMoviePlayer.h"

#include <atomic>

#include "GptTestFixture.h"
#include "MultimediaFixture.h"
#include "Platform/SoundDevice.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/LowMovie.h"
#include "SystemLayer/sound/MoviePlayer.h"
#include "SystemLayer/sound/Multimedia.h"

namespace {

class AdvMovieImage : public GptTest {
protected:
    AdvMovieImage() : GptTest(64, 36) {}

    void SetUp() override
    {
        GptTest::SetUp();
        if (HasFatalFailure())
            return;
        soundtest::startFileLayer();
        soundtest::writeBanks(folder_);
        MmAllocatorPair heaps = {&GameMemory::interfaceHeap(), &GameMemory::resourceHeap()};
        ASSERT_TRUE(mmInit(&heaps));
        // The movie clock starts (its first reading, when the movie opens) and
        // then stands at 100 ms: the first frame (at 46 ms, after the sound's
        // encoder delay) shows and the movie never ends by itself.
        lowMovieObject()->setClockSource([this] { return readings_++ == 0 ? 0 : std::uint64_t{100000}; });
    }

    void TearDown() override
    {
        player_.release();
        mmShutdown();
        platform::soundDeviceClose();
        lowMovieReset();
        GptTest::TearDown();
    }

    // Runs the movie layer until the movie's first picture is in the texture
    // (the ring's first, empty frame does not count), then draws one frame of
    // the player and reads the screen back.
    testsupport::Image drawnFrame(float value)
    {
        testsupport::waitFor([&] {
            const bool decoded = lowMovieObject()->renderer().framesRendered() > 0;
            mmUpdateMovies(60.0f);
            mmUpdateSystem();
            return decoded && mmMovieGetFrame(player_.handle(), nullptr, nullptr, nullptr, nullptr) != nullptr;
        });
        gptBeginFrame();
        gptFrameReset();
        EXPECT_TRUE(player_.updateAndDraw(value));
        return replay({3});
    }

    soundtest::GameFolder folder_;
    AdvMoviePlayer player_;
    std::atomic<int> readings_{0};
};

TEST_F(AdvMovieImage, AFrameOfTheRedAndBlueClipShowsRedOnTop)
{
    ASSERT_TRUE(player_.start(kArchiveMovie, soundtest::kRedBlueMoviePath, 1.0f, false));
    EXPECT_TRUE(player_.isActive());
    testsupport::Image image = drawnFrame(1.0f);
    const std::uint8_t* top = image.pixel(32, 8);
    const std::uint8_t* bottom = image.pixel(32, 27);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "movie_red_blue_frame"));
}

TEST_F(AdvMovieImage, TheFadeAndTheValueDarkenTheFrame)
{
    ASSERT_TRUE(player_.start(kArchiveMovie, soundtest::kRedBlueMoviePath, 1.0f, false));
    // Half the value, then a fade of 0.5 s: after one step 29/30 of it is left.
    testsupport::Image half = drawnFrame(0.5f);
    EXPECT_NEAR(half.pixel(32, 8)[0], 127, 12);
    player_.stop(true, 0.5f);
    EXPECT_TRUE(player_.fading());
    player_.stop(true, 5.0f); // a fade under way goes on as it is
    testsupport::Image fading = drawnFrame(1.0f);
    EXPECT_NEAR(fading.pixel(32, 8)[0], 255.0 * 29 / 30, 12);
    // The fade runs out: the player lets the movie go.
    for (int frame = 0; frame < 40 && player_.isActive(); ++frame)
        player_.updateAndDraw(1.0f);
    EXPECT_FALSE(player_.isActive());
    EXPECT_FALSE(player_.updateAndDraw(1.0f));
}

TEST_F(AdvMovieImage, AMissingMovieGivesNoHandle)
{
    EXPECT_FALSE(player_.start(kArchiveMovie, "/movie/NONE.usm", 1.0f, false));
    EXPECT_FALSE(player_.isActive());
    EXPECT_FALSE(player_.updateAndDraw(1.0f));
}

} // namespace
