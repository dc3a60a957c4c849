// The event stage as drawn, on the graphics device: background layers and
// stills in the 3840 x 2160 double space. 192 x 108 target (20 double-space
// units a pixel).
#include <utility>
#include <vector>

#include "GameLayer/adv/AdvBg.h"
#include "GameLayer/adv/AdvStill.h"

#include "AdvImageFixture.h"
#include "support/MaWriter.h"

namespace {

class AdvStageImage : public AdvImageTest {};

TEST_F(AdvStageImage, APictureLayerHalfSeenMidShakeOverAColourLayerThatCoversTheScreen)
{
    GptTexture* picture = quadrantTexture("bg");
    ASSERT_NE(picture, nullptr);
    AdvBgLayer colour{};
    colour.flags = kAdvBgLoaded;
    spriteDrawParamInit(&colour.sprite, 3840.0f, 2160.0f);
    colour.sprite.scaleX = colour.sprite.scaleY = 1.1f;
    colour.red.set(0.2f);
    colour.green.set(0.4f);
    colour.blue.set(0.8f);
    colour.opacity.set(1.0f);
    colour.motion.a.output = 400.0f; // a colour layer does not shake
    AdvBgLayer layer{};
    layer.picture = 5;
    layer.flags = kAdvBgLoaded;
    spriteDrawParamInit(&layer.sprite, 1920.0f, 1080.0f);
    spriteDrawParamSetTexture(&layer.sprite, picture, 0, 0, 0, 0);
    layer.sprite.scaleX = layer.sprite.scaleY = 1.1f;
    layer.red.set(0.0f); // colour commands do not tint a picture
    layer.opacity.set(0.5f);
    layer.motion.a.output = 100.0f;
    layer.motion.b.output = -50.0f;
    begin2D();
    advBgDraw(colour);
    advBgDraw(layer);
    testsupport::Image image = replay({3});
    // The colour layer everywhere; the picture's 2112 x 1188 centred on (2020, 1030), half seen.
    EXPECT_NEAR(image.pixel(2, 2)[2], 204, 3) << "the colour layer reaches the corner";
    EXPECT_NEAR(image.pixel(70, 40)[0], (255 + 51) / 2, 4) << "red quadrant at half over the colour";
    EXPECT_NEAR(image.pixel(70, 40)[2], 204 / 2, 4);
    EXPECT_NEAR(image.pixel(150, 70)[1], 255 / 2 + 51, 4) << "white quadrant at half";
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "stage_picture_mid_shake"));
}

TEST_F(AdvStageImage, StillsZoomedAboutTheirAnchorAndPicture701AtDoubleScaleAndFourTimesItsPlace)
{
    GptTexture* picture = quadrantTexture("still");
    ASSERT_NE(picture, nullptr);
    const auto still = [&](std::uint32_t number, float x, float y, float scale) {
        AdvStillWork work{};
        work.kind = kAdvStillPicture;
        work.picture = number;
        work.pictureState = kAdvStillPictShown;
        for (float& c : work.colour)
            c = 1.0f;
        spriteDrawParamInit(&work.sprite, 400.0f, 400.0f);
        spriteDrawParamSetTexture(&work.sprite, picture, 0, 0, 0, 0);
        const float twice = number == 701 ? 2.0f : 1.0f;
        work.sprite.pivotX = work.sprite.pivotY = 0.0f; // anchor (0, 0)
        work.sprite.scaleX = work.sprite.scaleY = scale * twice;
        work.ramps[kAdvStillPosX].set(x);
        work.ramps[kAdvStillPosY].set(y);
        work.ramps[kAdvStillOpacity].set(1.0f);
        return work;
    };
    AdvStillWork zoomed = still(12, 400.0f, 400.0f, 2.0f);
    AdvStillWork large = still(701, 600.0f, 100.0f, 1.0f);
    begin2D();
    advStillDraw(zoomed);
    advStillDraw(large);
    testsupport::Image image = replay({3});
    // The zoomed still: 800 x 800 from (400, 400), pixels 20-60; 701: 800 x 800 from (2400, 400), pixels 120-160.
    EXPECT_GT(image.pixel(25, 25)[0], 240) << "zoomed: red quadrant";
    EXPECT_GT(image.pixel(55, 55)[1], 240) << "zoomed: white quadrant";
    EXPECT_LT(image.pixel(65, 30)[0], 10) << "nothing beyond 800 wide";
    EXPECT_GT(image.pixel(125, 25)[0], 240) << "701 at four times its position";
    EXPECT_GT(image.pixel(155, 55)[2], 240) << "701 doubled: 800 wide";
    EXPECT_LT(image.pixel(100, 30)[0], 10);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "stage_stills_zoomed_and_701"));
}

TEST_F(AdvStageImage, AnAnimatedStillFadingOutIsDrawnAtItsOpacityAndNotOnceItsAnimationIsReleased)
{
    // One 800 x 800 layer, its texture red with a green right half, placed
    // as the still's step places it: anchor (0, 0), at (800, 400), scale 1.
    // Like a picture still it is given in the 3840 x 2160 units: its left
    // edge at pixel 40, its top at 20, 40 pixels on a side.
    testsupport::MaPlan plan;
    plan.textures = {{64, 64}};
    plan.textureNames = {"000001.png"};
    plan.groups.push_back({});
    plan.groups[0].layers.push_back(testsupport::maGridLayer(1, 1));
    plan.groups[0].layers[0].scale[0] = 800.0f;
    plan.groups[0].layers[0].scale[1] = 800.0f;
    const std::vector<std::uint8_t> bytes = testsupport::buildMa(plan);

    AdvStillWork still{};
    still.kind = kAdvStillAnimation;
    maWorkReset(&still.player);
    maWorkTakeFile(&still.player, bytes.data(), bytes.size());
    ASSERT_NE(still.player.instance, nullptr);
    std::vector<std::uint32_t> pixels(64 * 64, rgba(220, 40, 40));
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            pixels[static_cast<std::size_t>(y) * 64 + x] = rgba(40, 200, 60);
    GptTexture* texture = poolTexture("still layer", 64, 64, pixels);
    still.player.layerTextures[0] = still.player.drawTextures[0] = texture;
    maFileSetTexture(still.player.data, 0, texture);
    maUpdate(still.player.instance);
    still.animFlags = kAdvStillReady;
    still.animState = kAdvStillAnimFading;
    still.player.position[0] = 800.0f;
    still.player.position[1] = 400.0f;
    still.player.alpha = 0.5f; // half way through its removal

    const auto frame = [&] {
        gptBeginFrame();
        gptFrameReset();
        begin2D();
        auto screen = gptQuad(0, 0, 1920, 1080, kWhite);
        gptDrawPrim(kGptTriangleFan, screen.data(), 2, nullptr);
        advStillDraw(still);
        return replay({3});
    };
    testsupport::Image image = frame();
    const std::uint8_t* red = image.pixel(50, 40);
    EXPECT_NEAR(red[0], (255 + 220) / 2, 4) << "half way between the screen and the layer";
    EXPECT_NEAR(red[1], (255 + 40) / 2, 4);
    const std::uint8_t* green = image.pixel(70, 40);
    EXPECT_NEAR(green[0], (255 + 40) / 2, 4);
    EXPECT_NEAR(green[1], (255 + 200) / 2, 4);
    // The layer's edges: pixels 40 to 79 across, 20 to 59 down.
    for (auto [x, y] : {std::pair{39, 40}, {80, 40}, {50, 19}, {50, 60}})
        EXPECT_GT(image.pixel(x, y)[1], 250) << "outside the layer at " << x << ", " << y;
    for (auto [x, y] : {std::pair{40, 40}, {79, 40}, {50, 20}, {50, 59}})
        EXPECT_LT(image.pixel(x, y)[1], 250) << "inside the layer at " << x << ", " << y;
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "stage_animated_still_fading"));

    // Released at the fade's end: the ready flag goes with it and nothing is drawn.
    still.player.layerTextures[0] = still.player.drawTextures[0] = nullptr; // the pool's, released with it
    maWorkRelease(&still.player);
    still.animFlags &= ~std::uint32_t{kAdvStillReady};
    testsupport::Image after = frame();
    for (int x : {50, 70})
        EXPECT_GT(after.pixel(x, 40)[1], 250) << x;
}

} // namespace
