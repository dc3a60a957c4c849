// The pan-and-zoom view on a clock the test moves: sticks set on pad 0, and
// touches, drags, flicks and pinches reported on touch panel 0 and stepped
// by the panel's own update, at 30 and 60 frames a second.
#include <gtest/gtest.h>

#include <cmath>

#include "CardKitFixture.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/cards/VxZoomView.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace cardkit {
namespace {

std::uint64_t g_zoomNowUs = 1000000;

class VxZoomViewTest : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GE(VxPad_Init(2), 0);
        ASSERT_EQ(touchPanelInit(), 1);
        panel = touchPanelGet(0);
        previousClock = VxZoomViewSetClock([] { return g_zoomNowUs; });
        g_zoomNowUs = 1000000;
    }
    void TearDown() override
    {
        vxRotatedView = 0;
        VxZoomViewSetClock(previousClock);
        touchPanelTerm();
        CardKitTest::TearDown();
    }
    static void setStick(int stick, float x, float y)
    {
        VxPad_Get(0)->sticks[stick].x = x;
        VxPad_Get(0)->sticks[stick].y = y;
    }
    // One frame of the given length: the panel's update, then the view's.
    void step(VxZoomView& view, std::uint64_t frameUs = 16666)
    {
        g_zoomNowUs += frameUs;
        touchPanelUpdateOne(*panel);
        VxZoomViewUpdate(&view);
    }
    // The full-screen view's camera: 1097 x 1536 at 0.625 at most 2.0.
    static VxZoomView fullView(std::uint32_t flags)
    {
        VxZoomView view;
        VxZoomViewInit(&view, flags, 1097, 1536, 1920, 1080, 113, 0, 2.0f, 0.625f);
        return view;
    }

    TouchPanel* panel = nullptr;
    VxZoomViewClock previousClock = nullptr;
};

TEST_F(VxZoomViewTest, InitSetsBothPositionsAndScalesAndAWholeStep)
{
    const VxZoomView view = fullView(0x4d);
    EXPECT_EQ(view.flags, 0x4du);
    EXPECT_EQ(view.x, 113.0f);
    EXPECT_EQ(view.targetX, 113.0f);
    EXPECT_EQ(view.scale, 0.625f);
    EXPECT_EQ(view.targetScale, 0.625f);
    EXPECT_EQ(view.rate, 1.0f);
    EXPECT_EQ(view.lastTimeUs, 0u);
}

// A full stick for one second pans as far at 30 frames a second as at 60.
TEST_F(VxZoomViewTest, StickPanCoversTheSameGroundPerSecondAtAnyFrameRate)
{
    struct Case {
        int framesPerSecond;
        std::uint32_t flags;
        int stick;
    };
    for (const Case c : {Case{60, kVxZoomStick0Pan, 0}, Case{30, kVxZoomStick0Pan, 0}, Case{60, kVxZoomStick1Pan, 1},
                         Case{30, kVxZoomStick1Pan | kVxZoomStick0Pan, 1}}) {
        VxZoomView view;
        VxZoomViewInit(&view, c.flags, 4000, 4000, 1920, 1080, 0, 0, 3.0f, 1.0f);
        VxZoomViewSetRate(&view, 0.1f);
        setStick(0, 0, 0);
        setStick(1, 0, 0);
        step(view); // the first update measures nothing
        const float startX = view.targetX;
        setStick(c.stick, 1.0f, 0.5f);
        const std::uint64_t frameUs = 1000000 / c.framesPerSecond;
        for (int i = 0; i < c.framesPerSecond; ++i)
            step(view, frameUs);
        const float perSecond = 32.0f * 60.0f;
        EXPECT_NEAR(view.targetX - startX, perSecond, perSecond * 0.01f) << c.framesPerSecond;
        EXPECT_NEAR(view.targetY, perSecond * 0.5f, perSecond * 0.01f) << c.framesPerSecond;
        // The smoothing trails by about the same distance at either rate.
        EXPECT_NEAR(view.targetX - view.x, 32.0f * 0.9f / 0.1f, 288.0f * 0.12f) << c.framesPerSecond;
    }
    setStick(0, 0, 0);
    setStick(1, 0, 0);
}

TEST_F(VxZoomViewTest, AStickWithinTheDeadZoneDoesNothing)
{
    VxZoomView view;
    VxZoomViewInit(&view, kVxZoomStick0Pan | kVxZoomStick0Zoom, 4000, 4000, 1920, 1080, 100, 100, 3.0f, 1.0f);
    setStick(0, 0.001f, -0.001f);
    for (int i = 0; i < 10; ++i)
        step(view);
    EXPECT_EQ(view.targetX, 100.0f);
    EXPECT_EQ(view.targetY, 100.0f);
    EXPECT_EQ(view.targetScale, 1.0f);
    setStick(0, 0.002f, 0);
    step(view);
    EXPECT_GT(view.targetX, 100.0f);
    setStick(0, 0, 0);
}

TEST_F(VxZoomViewTest, StickZoomKeepsTheCentreAndStopsAtTheLimits)
{
    VxZoomView view;
    VxZoomViewInit(&view, kVxZoomStick1Zoom, 4000, 2000, 1920, 1080, 1000, 500, 1.5f, 1.0f);
    step(view); // an idle stick puts the anchor at the centre
    EXPECT_EQ(view.anchorX, 1000.0f + 960.0f);
    setStick(1, 1.0f, 0);
    step(view);
    EXPECT_FLOAT_EQ(view.targetScale, 1.1f);
    for (int i = 0; i < 20; ++i)
        step(view);
    EXPECT_FLOAT_EQ(view.targetScale, 1.5f) << "the maximum";
    setStick(1, -1.0f, 0);
    for (int i = 0; i < 40; ++i)
        step(view);
    EXPECT_FLOAT_EQ(view.targetScale, 1080.0f / 2000.0f) << "the minimum: view height over content height";
    setStick(1, 0, 0);
}

TEST_F(VxZoomViewTest, SetScaleKeepsThePointAtTheScreenCentre)
{
    VxZoomView view;
    VxZoomViewInit(&view, 0, 1632, 2285, 1920, 1080, 100, 300, 3.0f, 0.5f);
    const float centreX = 100 + 960 / 0.5f, centreY = 300 + 540 / 0.5f;
    VxZoomViewSetScale(&view, 0.8f);
    EXPECT_FLOAT_EQ(view.scale, 0.8f);
    EXPECT_FLOAT_EQ(view.targetScale, 0.8f);
    EXPECT_FLOAT_EQ(view.x + 960 / 0.8f, centreX);
    EXPECT_FLOAT_EQ(view.targetY + 540 / 0.8f, centreY);
    EXPECT_EQ(view.anchorFractionX, 0.5f);
}

TEST_F(VxZoomViewTest, ANarrowPictureStaysCentredWhateverTheInput)
{
    VxZoomView view = fullView(0x4d);
    setStick(0, 1.0f, 1.0f);
    for (int i = 0; i < 30; ++i)
        step(view);
    setStick(0, 0, 0);
    // 1097 x 0.625 is narrower than 1920 and 1536 x 0.625 shorter than 1080.
    EXPECT_FLOAT_EQ(view.x, (1097 - 1920 / 0.625f) * 0.5f);
    EXPECT_FLOAT_EQ(view.targetX, view.x);
    EXPECT_FLOAT_EQ(view.y, (1536 - 1080 / 0.625f) * 0.5f);
}

TEST_F(VxZoomViewTest, SmoothingCoversItsRateAndALongPauseJumps)
{
    VxZoomView view;
    VxZoomViewInit(&view, 0, 4000, 4000, 1920, 1080, 0, 0, 3.0f, 1.0f);
    VxZoomViewSetRate(&view, 0.25f);
    view.targetX = 100;
    view.targetScale = 2.0f;
    step(view); // first update: f = 1
    EXPECT_FLOAT_EQ(view.x, 25.0f);
    EXPECT_FLOAT_EQ(view.scale, 1.0f + 1.0f * 0.25f * 0.8f);
    step(view, 16666 * 2); // f = 2
    EXPECT_FLOAT_EQ(view.x, 25.0f + 75.0f * 0.5f);
    step(view, 16666 * 10); // f >= 1 / rate: there at once
    EXPECT_EQ(view.x, 100.0f);
    EXPECT_FLOAT_EQ(view.scale, 1.52f + 0.48f * 0.8f) << "the scale covers 0.8 of its step";
}

TEST_F(VxZoomViewTest, ADragMovesThePictureWithTheFingerAndAFlickGlidesToTheBounds)
{
    VxZoomView view;
    VxZoomViewInit(&view, kVxZoomDrag | kVxZoomBounds, 4000, 3000, 1920, 1080, 1000, 1000, 3.0f, 2.0f);
    step(view);
    touchPanelReport(*panel, 500, 500, 1, 0);
    step(view); // the touch begins
    touchPanelReport(*panel, 500, 500, 1, 0);
    step(view); // its first gesture frame stores the start
    EXPECT_EQ(view.dragStartX, 1000.0f);
    float x = 500;
    for (int i = 0; i < 5; ++i) {
        x -= 40;
        touchPanelReport(*panel, x, 500, 1, 0);
        step(view);
    }
    EXPECT_FLOAT_EQ(view.targetX, 1000.0f + 200.0f / 2.0f) << "the picture follows the finger leftwards";
    EXPECT_EQ(view.inertiaX, 0.0f);
    step(view); // let go while moving 40 a frame: a flick
    EXPECT_FLOAT_EQ(view.inertiaX, 40.0f * 0.9f);
    const float afterFlick = view.targetX;
    step(view);
    EXPECT_FLOAT_EQ(view.targetX, afterFlick + 36.0f) << "it glides on";
    EXPECT_FLOAT_EQ(view.inertiaX, 40.0f * 0.81f) << "losing a tenth a frame";
    view.targetX = view.x = 4000 - 1920 / 2.0f - 1;
    step(view);
    EXPECT_FLOAT_EQ(view.x, 4000 - 1920 / 2.0f) << "and stops at the bounds";
    EXPECT_FLOAT_EQ(view.targetX, view.x);
}

TEST_F(VxZoomViewTest, UnderTheTurnedViewADragStillFollowsTheMouse)
{
    vxRotatedView = 1;
    VxZoomView view;
    VxZoomViewInit(&view, kVxZoomDrag, 4000, 3000, 1920, 1080, 1000, 1000, 3.0f, 1.0f);
    step(view);
    // The panel keeps what the turned layouts see; the view turns it back.
    auto reportScreen = [this](float sx, float sy) { touchPanelReport(*panel, sx, sy, 1, 0); };
    reportScreen(900, 500);
    step(view);
    reportScreen(900, 500);
    step(view);
    reportScreen(900, 600);
    step(view);
    EXPECT_NEAR(view.targetX, 1000.0f, 0.05f);
    EXPECT_NEAR(view.targetY, 900.0f, 0.05f) << "dragged down 100 on the screen";
}

TEST_F(VxZoomViewTest, TwoFingersSetTheAnchorAndThenZoomAboutIt)
{
    VxZoomView view;
    VxZoomViewInit(&view, kVxZoomPinch, 4000, 3000, 1920, 1080, 1000, 1000, 3.0f, 1.0f);
    auto pinch = [this](float spread) { touchPanelPinchReport(*panel, 600 - spread, 400, 600 + spread, 400, 1); };
    pinch(100);
    step(view); // one pinch frame: no extra touch yet
    EXPECT_EQ(view.anchorX, 0.0f);
    pinch(100);
    step(view);
    pinch(100);
    step(view); // extra touches 2: the anchor under the centre
    EXPECT_FLOAT_EQ(view.anchorFractionX, 600.0f / 1920.0f);
    EXPECT_FLOAT_EQ(view.anchorX, 1600.0f);
    EXPECT_FLOAT_EQ(view.anchorY, 1400.0f);
    pinch(150);
    step(view); // 100 wider: + 0.5, the anchor kept at the scale shown
    EXPECT_FLOAT_EQ(view.targetScale, 1.5f);
    EXPECT_FLOAT_EQ(view.targetX, 1000.0f);
    const float shown = view.scale;
    EXPECT_FLOAT_EQ(shown, 1.4f);
    pinch(200);
    step(view);
    EXPECT_FLOAT_EQ(view.targetScale, 2.0f);
    EXPECT_FLOAT_EQ(view.targetX, 1600.0f - 600.0f / shown);
    EXPECT_FLOAT_EQ(view.targetY, 1400.0f - 400.0f / shown);
}

} // namespace
} // namespace cardkit
