// The event stage as drawn, on the graphics device: background layers and
// stills in the 3840 x 2160 double space. 192 x 108 target (20 double-space
// units a pixel).
#include "GameLayer/adv/AdvBg.h"
#include "GameLayer/adv/AdvStill.h"

#include "GptTestFixture.h"

namespace {

class AdvStageImage : public GptTest {
protected:
    AdvStageImage() : GptTest(192, 108) {}
};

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

} // namespace
