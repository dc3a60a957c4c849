// The logo picture and the dimmed screen, drawn into a 128 x 72 target (the
// 1920 x 1080 screen at 15 units a pixel) over a black screen.
#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/front/DimTask.h"
#include "GameLayer/front/LogoPart.h"
#include "GptTestFixture.h"
#include "SystemLayer/window/TexturedRect.h"
#include "support/image/ImageTest.h"

namespace {

// Four quadrants, red and green over blue and white, of a texture this
// size.
GptTexture* quadrants(int width, int height)
{
    const std::uint32_t r = rgba(255, 0, 0), g = rgba(0, 255, 0), b = rgba(0, 0, 255), w = rgba(255, 255, 255);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            pixels.push_back(bottom ? (right ? w : b) : (right ? g : r));
        }
    return testsupport::poolTextureOf("quadrants", width, height, pixels);
}

void expectPixel(const testsupport::Image& image, int x, int y, int r, int g, int b)
{
    const std::uint8_t* p = image.pixel(x, y);
    EXPECT_NEAR(p[0], r, 2) << x << "," << y;
    EXPECT_NEAR(p[1], g, 2) << x << "," << y;
    EXPECT_NEAR(p[2], b, 2) << x << "," << y;
}

using FrontDraw = GptTest;

TEST_F(FrontDraw, TheLogoShowsItsWholePictureOnThe960By544Rectangle)
{
    GptTexture* logo = quadrants(960, 544);
    ASSERT_NE(logo, nullptr);
    begin2D(0);
    logoDraw(logo);
    const testsupport::Image image = replay({0});
    // The picture covers (0, 0) to (960, 544) of the screen: 64 x 36 pixels
    // here, one quadrant 32 x 18.
    expectPixel(image, 16, 9, 255, 0, 0);
    expectPixel(image, 48, 9, 0, 255, 0);
    expectPixel(image, 16, 27, 0, 0, 255);
    expectPixel(image, 48, 27, 255, 255, 255);
    expectPixel(image, 100, 50, 0, 0, 0);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/front/draw", "logo"));
    logoDraw(nullptr); // nothing to draw: nothing happens
}

TEST_F(FrontDraw, TheSaveWaitDimsTheWholeScreenToTwoFifths)
{
    GptTexture* picture = quadrants(4, 4);
    ASSERT_NE(picture, nullptr);
    begin2D();
    drawTexturedRect(0, 0, 1920, 1080, 0, 0, 4, 4, 255, 255, 255, 255, picture);
    // The resident backdrop is not loaded here: only the dimming shows.
    dimTaskDraw();
    const testsupport::Image image = replay({3});
    expectPixel(image, 32, 18, 102, 0, 0);
    expectPixel(image, 96, 18, 0, 102, 0);
    expectPixel(image, 32, 54, 0, 0, 102);
    expectPixel(image, 96, 54, 102, 102, 102);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/front/draw", "save_wait_dim"));
}

} // namespace
