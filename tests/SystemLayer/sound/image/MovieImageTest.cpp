// A movie frame through the multimedia layer into a texture of the pool and
// onto the screen: the frames are R, G, B, A and a red frame shows red.
#include "GptTestFixture.h"
#include "MultimediaFixture.h"
#include "Platform/SoundDevice.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/LowMovie.h"
#include "SystemLayer/sound/MoviePlayer.h"
#include "SystemLayer/sound/Multimedia.h"

namespace {

class MovieImage : public GptTest {
protected:
    MovieImage() : GptTest(32, 16) {}

    void TearDown() override
    {
        mmShutdown();
        platform::soundDeviceClose();
        lowMovieReset();
        GptTest::TearDown();
    }

    soundtest::GameFolder folder_;
};

TEST_F(MovieImage, ARedFrameShowsRed)
{
    soundtest::startFileLayer();
    soundtest::writeBanks(folder_);
    MmAllocatorPair heaps = {&GameMemory::interfaceHeap(), &GameMemory::resourceHeap()};
    ASSERT_TRUE(mmInit(&heaps));
    // The clip is red and a little green: a swap of red and blue would show
    // purple-blue.
    mmHandle* movie = mmPlayMOVIE(kArchiveMovie, soundtest::kMoviePath, -1, false);
    ASSERT_NE(movie, nullptr);
    GptTexture* texture = nullptr;
    // Until the first picture is in the texture (the ring's first, empty
    // frame does not count).
    testsupport::waitFor([&] {
        const bool decoded = lowMovieObject()->renderer().framesRendered() > 0;
        mmUpdateMovies(60.0f);
        mmUpdateSystem();
        texture = static_cast<GptTexture*>(mmMovieGetFrame(movie, nullptr, nullptr, nullptr, nullptr));
        return decoded && texture != nullptr;
    });
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->low.texture, nullptr);
    testsupport::Image image = drawFullScreen(texture->low.texture);
    const std::uint8_t* centre = image.pixel(16, 8);
    EXPECT_NEAR(centre[0], soundtest::kMovieColour[0], 6);
    EXPECT_NEAR(centre[1], soundtest::kMovieColour[1], 6);
    EXPECT_NEAR(centre[2], soundtest::kMovieColour[2], 6);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/sound", "movie_red_frame"));
}

} // namespace
