// The event scene's mode indicator as drawn: the hidden-windows, skip and
// auto images cut from the parts texture, each at its window's place in the
// 3840 × 2160 space. 192 × 108 target (20 double-space units a pixel).
#include "GameLayer/adv/AdvIcon.h"

#include <vector>

#include "GptTestFixture.h"

namespace {

class AdvIconImage : public GptTest {
protected:
    AdvIconImage() : GptTest(192, 108) {}

    // A parts texture whose three icon rectangles are red, green and blue
    // with a white left quarter; grey elsewhere.
    GptTexture* partsTexture()
    {
        constexpr int kWidth = 2560, kHeight = 1136;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, rgba(90, 90, 90));
        const struct {
            int x, y, w, h;
            std::uint32_t colour;
        } rects[] = {{1930, 900, 625, 220, rgba(220, 40, 40)},
                     {860, 4, 623, 220, rgba(40, 200, 60)},
                     {860, 228, 623, 220, rgba(50, 80, 230)}};
        for (const auto& r : rects)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    pixels[static_cast<std::size_t>(y) * kWidth + x] = x < r.x + r.w / 4 ? rgba(255, 255, 255) : r.colour;
        return poolTexture("parts1", kWidth, kHeight, pixels);
    }
};

TEST_F(AdvIconImage, TheThreeModeImagesAreCutFromThePartsTextureAtTheWindowsPlace)
{
    GptTexture* parts = partsTexture();
    ASSERT_NE(parts, nullptr);
    AdvIconWork icons[3] = {};
    begin2D();
    auto screen = gptQuad(0, 0, 1920, 1080, {0, 0, 0, 1});
    gptDrawPrim(kGptTriangleFan, screen.data(), 2, nullptr);
    for (std::int32_t kind = 0; kind < 3; ++kind) {
        AdvIconWork& work = icons[kind];
        work.alpha = 1.0f;
        advIconShow(&work, kind);
        EXPECT_EQ(work.sprite.texture, nullptr) << "no parts texture yet: nothing to draw";
        advIconSetTexture(&work, parts);
        advIconShow(&work, kind);
        EXPECT_EQ(work.mode, kind);
        advIconDraw(work, 200.0f + 1000.0f * static_cast<float>(kind), 400.0f + 500.0f * static_cast<float>(kind));
    }
    testsupport::Image image = replay({3});
    // Hidden windows at (199, 403): white then red; skip green; auto blue.
    EXPECT_GT(image.pixel(12, 25)[0], 240);
    EXPECT_GT(image.pixel(30, 25)[0], 200);
    EXPECT_LT(image.pixel(30, 25)[1], 80);
    EXPECT_GT(image.pixel(80, 50)[1], 180);
    EXPECT_GT(image.pixel(130, 75)[2], 200);
    EXPECT_LT(image.pixel(150, 10)[0], 10) << "nothing outside the images";
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "icons_three_modes"));

    // A mode reset removes the image.
    advIconShow(&icons[1], kAdvIconNone);
    EXPECT_EQ(icons[1].sprite.texture, nullptr);
    EXPECT_EQ(icons[1].mode, kAdvIconNone);
}

} // namespace
