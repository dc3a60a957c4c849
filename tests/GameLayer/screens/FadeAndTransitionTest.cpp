// Screen fades and the part-transition effect: their frame counts and
// phases, and what they draw over a white screen (128 x 72 pixels for the
// 1920 x 1080 screen).
#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/cards/VxMain.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GptTestFixture.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr GptColour kClearWhite{1, 1, 1, 1};

class Fades : public GptTest {
protected:
    void SetUp() override
    {
        GptTest::SetUp();
        fadeResetAll();
    }
    void TearDown() override
    {
        fadeResetAll();
        GptTest::TearDown();
    }
    // One frame of the fade task into a fresh 2D pass.
    static void frame()
    {
        gptBeginFrame();
        gptFrameReset();
        begin2D();
        fadeDrawFrame();
    }
    static float alpha(int slot) { return fadeGetSlot(slot)->current[3]; }
};

TEST_F(Fades, AScreenFadeOutRunsItsFramesAndThenStaysOpaque)
{
    fadeOutScreen(30, 0, 0, 0);
    frame();
    EXPECT_FLOAT_EQ(alpha(6), 1.0f / 30.0f);
    for (int i = 2; i <= 30; ++i)
        frame();
    EXPECT_FLOAT_EQ(alpha(6), 1.0f);
    EXPECT_TRUE(fadeIsIdle(6));
    EXPECT_TRUE(fadeIsOpaque(6));
    frame();
    EXPECT_TRUE(fadeIsOpaque(6)) << "an idle slot keeps its colour";
}

TEST_F(Fades, AFadeTurnedRoundMidwayStartsFromWhereItWas)
{
    fadeOutScreen(30, 0, 0, 0);
    for (int i = 0; i < 10; ++i)
        frame();
    fadeInScreen(30, 0, 0, 0);
    EXPECT_FLOAT_EQ(fadeGetSlot(6)->start[3], 1.0f / 3.0f);
    EXPECT_TRUE(fadeAlphaAbove(6, 0.3f));
    frame();
    EXPECT_NEAR(alpha(6), 1.0f / 3.0f * 29.0f / 30.0f, 1e-6);
}

TEST_F(Fades, ZeroFramesReachTheTargetAtOnceAndBadSlotsAreRefused)
{
    fadeOutScreen(30, 0, 0, 0);
    for (int i = 0; i < 30; ++i)
        frame();
    fadeInScreen(0, 0, 0, 0);
    EXPECT_TRUE(fadeIsIdle(6));
    EXPECT_FLOAT_EQ(alpha(6), 0.0f);

    EXPECT_EQ(fadeStart(7, 10, 1.0f), 0);
    EXPECT_EQ(fadeSetColor(7, 1, 0, 0), 0);
    EXPECT_EQ(fadeStartScreenshot(-1, 10, 1.0f), 0);
    EXPECT_EQ(fadeGetSlot(7), nullptr);
    GptVertex small[3] = {};
    EXPECT_EQ(quadSetRect(small, sizeof(small), 0, 0, 0, 10, 10), -1);
    GptVertex quad[4] = {};
    EXPECT_EQ(quadSetRect(quad, sizeof(quad), 10, 20, 0.5f, 30, 40), 2);
    EXPECT_FLOAT_EQ(quad[2].x, 40.0f);
    EXPECT_FLOAT_EQ(quad[2].y, 60.0f);
    EXPECT_FLOAT_EQ(quad[3].w, 1.0f);
}

bool g_captureReady = false;
int g_captureRequests = 0;

TEST_F(Fades, AScreenshotFadeWaitsForItsCapture)
{
    FadeCaptureHooks hooks;
    hooks.request = [] { ++g_captureRequests; };
    hooks.ready = [] { return g_captureReady; };
    fadeSetCaptureHooks(hooks);
    fadeSetColor(2, 1, 1, 1);
    ASSERT_EQ(fadeStartScreenshot(2, 4, 1.0f), 1);
    frame();
    frame();
    EXPECT_EQ(g_captureRequests, 2) << "asked again every frame";
    EXPECT_EQ(fadeGetSlot(2)->state, kFadeWaitingForCapture);
    EXPECT_FLOAT_EQ(alpha(2), 0.0f);
    g_captureReady = true;
    frame();
    EXPECT_FLOAT_EQ(alpha(2), 0.25f) << "the capture came: the fade runs in the same frame";

    // Zero frames: the slot still waits one frame for the capture, then is idle at its target.
    ASSERT_EQ(fadeStartScreenshot(3, 0, 1.0f), 1);
    EXPECT_FALSE(fadeIsIdle(3));
    frame();
    EXPECT_TRUE(fadeIsIdle(3));
    EXPECT_FLOAT_EQ(alpha(3), 1.0f);
    fadeSetCaptureHooks(FadeCaptureHooks{});
}

TEST_F(Fades, HalfAlphaSlotsBlendOverTheFrameWithTheScreenFadeLast)
{
    fadeSetColor(0, 1, 0, 0);
    fadeStart(0, 2, 1.0f);
    fadeOutScreen(2, 0, 0, 1);
    frame(); // both at 0.5 now
    ASSERT_FLOAT_EQ(alpha(0), 0.5f);
    ASSERT_FLOAT_EQ(alpha(6), 0.5f);
    testsupport::Image image = replay({3}, kClearWhite);
    // White, then red at half, then blue at half: (0.5, 0.25, 0.75).
    const std::uint8_t* p = image.pixel(64, 36);
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_NEAR(p[1], 64, 2);
    EXPECT_NEAR(p[2], 191, 2);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/screens", "fade_half_alpha"));
}

TEST_F(Fades, ATexturedRectangleShowsItsTexelRectangleInItsColour)
{
    GptTexture* quadrants = quadrantTexture(); // 4 x 4: red, green / blue, white
    begin2D();
    // The green quarter (texels 2..4, 0..2) over the screen's top-left quarter;
    // the white one at half alpha below it; the whole picture at the right.
    drawTexturedRect(0, 0, 960, 540, 2, 0, 2, 2, 255, 255, 255, 255, quadrants);
    drawTexturedRectF(0, 540, 960, 1080, 2, 2, 4, 4, 1.0f, 0.0f, 0.0f, 0.5f, quadrants);
    drawTexturedRect(960, 0, 960, 1080, 0, 0, 4, 4, 255, 255, 255, 255, quadrants);
    drawTexturedRect(0, 0, 1920, 1080, 0, 0, 4, 4, 255, 255, 255, 255, nullptr); // no texture: nothing
    testsupport::Image image = replay({3}, kClearWhite);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/screens", "textured_rects"));
    gptReleaseTexture(quadrants);

    // The background layer has no texture to show: it never switches.
    texBgTaskStart();
    EXPECT_EQ(texBgGetMode(), kTexBgOff);
    EXPECT_FALSE(texBgRequest(true));
    EXPECT_FALSE(texBgRequest(false));
}

class Transition : public GptTest {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(GameMemory::init(), 0); }
    void SetUp() override
    {
        GptTest::SetUp();
        ASSERT_NE(partShiftEffectDrawTask(), nullptr);
        work_ = partShiftEffectGetWork();
    }
    void TearDown() override
    {
        partShiftEffectRelease();
        VxMainRelease();
        GptTest::TearDown();
    }
    static void frame()
    {
        gptBeginFrame();
        gptFrameReset();
        begin2D();
        partShiftEffectFrame();
    }
    // Frames until the phase changes (at most limit); the number run.
    int framesUntilPhaseLeaves(std::int32_t phase, int limit = 500)
    {
        int n = 0;
        while (work_->phase == phase && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    PartShiftEffectWork* work_ = nullptr;
};

TEST_F(Transition, AFadeCoversInSixteenFramesAndHoldsUntilItsEnd)
{
    partShiftEffectStart(kPartShiftBlack);
    EXPECT_FALSE(partShiftEffectIsSteady());
    EXPECT_EQ(framesUntilPhaseLeaves(kPartShiftCover), 16);
    EXPECT_TRUE(partShiftEffectIsHolding());
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_TRUE(partShiftEffectIsHolding());

    // A start while running is ignored.
    partShiftEffectStart(kPartShiftPink);
    EXPECT_EQ(work_->type, kPartShiftBlack);

    partShiftEffectEnd();
    EXPECT_EQ(work_->phase, kPartShiftUncover);
    EXPECT_EQ(framesUntilPhaseLeaves(kPartShiftUncover), 16);
    EXPECT_TRUE(partShiftEffectIsOff());
}

TEST_F(Transition, AnEndAskedDuringTheCoverUncoversRightAfterOneHeldFrame)
{
    partShiftEffectStart(kPartShiftWhite);
    frame();
    partShiftEffectEnd();
    EXPECT_EQ(work_->phase, kPartShiftCover);
    EXPECT_EQ(framesUntilPhaseLeaves(kPartShiftCover), 15);
    frame(); // the held frame, which starts the uncover
    EXPECT_EQ(work_->phase, kPartShiftUncover);
    EXPECT_EQ(work_->counter, 0u);
    partShiftEffectEnd(); // repeated ends are harmless
    EXPECT_EQ(framesUntilPhaseLeaves(kPartShiftUncover), 16);
    EXPECT_TRUE(partShiftEffectIsOff());

    partShiftEffectStartNoCapture(kPartShiftBlack);
    EXPECT_TRUE(partShiftEffectIsHolding());
    partShiftEffectReset();
    EXPECT_TRUE(partShiftEffectIsOff());
}

TEST_F(Transition, TheStripWipeCoversAndUncoversIn103Frames)
{
    partShiftEffectStart(kPartShiftStrips);
    EXPECT_EQ(framesUntilPhaseLeaves(kPartShiftCover), 103);
    partShiftEffectEnd();
    EXPECT_EQ(framesUntilPhaseLeaves(kPartShiftUncover), 103);
    EXPECT_TRUE(partShiftEffectIsOff());
}

TEST_F(Transition, MidWipeStripsGrowOneAfterAnother)
{
    partShiftEffectStart(kPartShiftStrips);
    for (int i = 0; i < 40; ++i)
        frame();
    testsupport::Image image = replay({3}, kClearWhite);
    // Strip 0 is whole (0..24), strip 30 has grown 10 of its 24 pixels (720..730), strip 40 not at all.
    EXPECT_LT(image.pixel(1, 36)[0], 10);
    EXPECT_GT(image.pixel(127, 36)[0], 245);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/screens", "transition_mid_wipe"));
}

TEST_F(Transition, AHeldCaptureShowsTheFrozenScreenAtFullColour)
{
    partScreenShotTexture();
    ASSERT_NE(work_->capture, nullptr);
    ASSERT_TRUE(partShiftEffectIsCaptureReady());
    // Stand in for the render environment's copy: the quadrants picture.
    GptTexture* picture = quadrantTexture();
    ASSERT_NE(picture, nullptr);
    gptReleaseTexture(work_->capture);
    work_->capture = picture;

    partShiftEffectStart(kPartShiftBlack);
    EXPECT_EQ(framesUntilPhaseLeaves(kPartShiftCover), 16);
    frame();
    testsupport::Image image = replay({3}, kClearWhite);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/screens", "transition_held_capture"));

    // The capture goes when the uncover is done.
    partShiftEffectEnd();
    framesUntilPhaseLeaves(kPartShiftUncover);
    EXPECT_EQ(work_->capture, nullptr);
    EXPECT_EQ(work_->flags & kPartShiftFlagCapture, 0u);
}

TEST_F(Transition, TheSaveIndicatorShowsWhileOnAndFadesOutOverSixteenFrames)
{
    VxMain();
    VxMainWork* cards = VxMainGetWork();
    ASSERT_NE(cards, nullptr);
    // Skin texture 0 in the skin's reference of 1024 texels at 64 texels: the
    // indicator's cell (from texel 52, 59) is red, the rest green.
    std::vector<std::uint32_t> skin(64 * 64, rgba(0, 255, 0));
    for (int y = 59; y < 64; ++y)
        for (int x = 52; x < 64; ++x)
            skin[static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)] = rgba(255, 0, 0);
    cards->textures[kVxSkinTextureSlot] = poolTexture("skin", 64, 64, skin);

    partShiftEffectSetIndicator(true);
    frame();
    EXPECT_FLOAT_EQ(work_->indicatorAlpha, 1.0f);
    testsupport::Image image = replay({3}, kClearWhite);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/screens", "save_indicator"));

    partShiftEffectSetIndicator(false);
    std::vector<float> alphas;
    for (int i = 0; i < 17; ++i) {
        frame();
        alphas.push_back(work_->indicatorAlpha);
    }
    EXPECT_FLOAT_EQ(alphas[0], 15.0f / 16.0f);
    EXPECT_FLOAT_EQ(alphas[14], 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(alphas[15], 0.0f);
    EXPECT_TRUE(draws(3).empty()) << "nothing is drawn once faded out";
}

} // namespace
