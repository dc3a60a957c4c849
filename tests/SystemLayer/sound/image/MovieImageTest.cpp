// A movie frame through the multimedia layer into a texture of the pool and
// onto the screen: the frames are R, G, B, A and a red frame shows red.
#include "GptTestFixture.h"
#include "MultimediaFixture.h"
#include "Platform/SoundDevice.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/LowMovieStandIn.h"
#include "SystemLayer/sound/Multimedia.h"

namespace {

class MovieImage : public GptTest {
protected:
    MovieImage() : GptTest(32, 16) {}

    void TearDown() override
    {
        mmShutdown();
        platform::soundDeviceClose();
        lowMovieStandInReset();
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
    // Red and a little green: a swap of red and blue would show purple-blue.
    MovieStandInClip clip{8, 4, 3, rgba(230, 40, 0)};
    lowMovieStandInSetClip(&clip);
    mmHandle* movie = mmPlayMOVIE(kArchiveMovie, soundtest::kMoviePath, -1, false);
    ASSERT_NE(movie, nullptr);
    GptTexture* texture = nullptr;
    for (int frame = 0; frame < 20 && texture == nullptr; ++frame) {
        mmUpdateMovies(60.0f);
        mmUpdateSystem();
        texture = static_cast<GptTexture*>(mmMovieGetFrame(movie, nullptr, nullptr, nullptr, nullptr));
    }
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->low.texture, nullptr);
    testsupport::Image image = drawFullScreen(texture->low.texture);
    const std::uint8_t* centre = image.pixel(16, 8);
    EXPECT_NEAR(centre[0], 230, 2);
    EXPECT_NEAR(centre[1], 40, 2);
    EXPECT_NEAR(centre[2], 0, 2);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/sound", "movie_red_frame"));
}

} // namespace
