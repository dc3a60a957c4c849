// The map camera's clamp, view factor, timed glide, zoom and plunge, and the
// zoom sound machine, with the system sounds recorded.
#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxUiDraw.h"

namespace {

// Global because the recorder is a plain function without access to the fixture. It is emptied
// before each test.
std::vector<int> g_cameraSounds;
bool recordCameraSound(int n)
{
    g_cameraSounds.push_back(n);
    return true;
}

class VxMapCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The earlier function is kept and put back in TearDown, so the recorder does not stay
        // installed for other tests.
        previous_ = vxSetSystemSoundFn(recordCameraSound);
        g_cameraSounds.clear();
        camera.Reset();
        camera.SetBounds(1920, 1080);
    }
    void TearDown() override { vxSetSystemSoundFn(previous_); }

    VxMapCamera camera{};

private:
    VxSystemSoundFn previous_ = nullptr;
};

TEST_F(VxMapCameraTest, TheCentreIsKeptSoTheViewStaysOnTheMap)
{
    // The map size and zoom asked for, the centre asked for, and the centre the camera should
    // settle on.
    struct Case {
        float mapW, mapH, zoom, setX, setY;
        float centreX, centreY;
    };
    // The view factor is 0.64 / zoom, and half the view is that factor times 960 x 540. At zoom
    // 1.0 this is 614.4 x 345.6, so x stays within 614.4 and 1920 - 614.4 = 1305.6. On the
    // 1000-wide map the lower limit 960 lies above the upper one, 1000 - 960 = 40, and the upper
    // one wins.
    const Case cases[] = {
        {1920, 1080, 0.64f, 0, 0, 960, 540},        // the whole map fills the view
        {1920, 1080, 0.64f, 5000, 5000, 960, 540},
        {1920, 1080, 1.0f, 0, 0, 614.4f, 345.6f},   // the view covers 0.64 of it
        {1920, 1080, 1.0f, 5000, 5000, 1305.6f, 734.4f},
        {1920, 1080, 1.0f, 900, 500, 900, 500},
        {1000, 1080, 0.64f, 500, 0, 40, 540},       // narrower than the view: max - half
        {1920, 1080, 2.0f, 0, 0, 614.4f, 345.6f},   // zoom kept within 0.64-1.0
        {1920, 1080, 0.1f, 0, 0, 960, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mapW << " x " << c.mapH << " at " << c.zoom);
        camera.Reset();
        camera.SetBounds(c.mapW, c.mapH);
        camera.SetZoom(c.zoom);
        camera.SetCentre(c.setX, c.setY);
        EXPECT_NEAR(camera.GetCentreX(), c.centreX, 1e-3f);
        EXPECT_NEAR(camera.GetCentreY(), c.centreY, 1e-3f);
        // Read back from the camera, so the edges of the view rectangle are tested against the
        // factor the camera itself reports.
        const float f = camera.GetViewFactor();
        EXPECT_NEAR(camera.GetViewRect()[0], c.centreX - f * 960, 1e-3f);
        EXPECT_NEAR(camera.GetViewRect()[3], c.centreY + f * 540, 1e-3f);
    }
    camera.SetZoom(1.0f);
    camera.SetCentre(700, 400);
    // The axes are kept within bounds separately: x would be -300 and stops at 614.4, while y
    // moves freely from 400 to 420.
    camera.ScrollBy(-1000, 20);
    EXPECT_NEAR(camera.GetCentreX(), 614.4f, 1e-3f);
    EXPECT_NEAR(camera.GetCentreY(), 420.0f, 1e-3f);
}

TEST_F(VxMapCameraTest, ReachesItsTargetsOnTheLastFrameAndPlungesToAFactorOf014)
{
    // At zoom 1.0 the centre has room to move. At 0.64 it would be fixed at the middle and the
    // glide could not be seen.
    camera.SetZoom(1.0f);
    camera.SetCentre(700, 400);
    // Four equal steps: (1200 - 700) / 4 = 125 map pixels in x per update.
    camera.GlideTo(1200, 600, 4);
    camera.GlideTo(620, 350, 2); // ignored while the first one runs
    const float expectedX[] = {825, 950, 1075, 1200};
    for (float x : expectedX) {
        // Asked before each update: the glide still counts as running ahead of the last step and
        // has ended directly after it.
        EXPECT_TRUE(camera.IsGliding());
        camera.Update();
        EXPECT_NEAR(camera.GetCentreX(), x, 1e-3f);
    }
    EXPECT_FALSE(camera.IsGliding());
    EXPECT_NEAR(camera.GetCentreY(), 600, 1e-3f);

    camera.StartPlunge(30);
    for (int i = 0; i < 30; ++i)
        camera.Update();
    EXPECT_FLOAT_EQ(camera.plunge, 0.5f);
    // The plunge is taken off the view factor: 0.64 at zoom 1.0 less 0.5 leaves 0.14.
    EXPECT_NEAR(camera.GetViewFactor(), 0.14f, 1e-5f);
    camera.Update();
    EXPECT_FLOAT_EQ(camera.plunge, 0.5f) << "the plunge stays until Reset";
    camera.Reset();
    EXPECT_FLOAT_EQ(camera.plunge, 0.0f);
}

TEST_F(VxMapCameraTest, ToggleZoomRunsFourFramesAndASecondToggleIsIgnored)
{
    // Between the two end values, from where the first toggle goes to 0.64. The one after it
    // starts at 0.64 and goes to 1.0.
    camera.SetZoom(0.8f);
    camera.ToggleZoom();
    camera.Update();
    camera.ToggleZoom(); // ignored: zooming
    // One of four equal steps: 0.16 x 0.25 = 0.04, so the zoom stands at 0.76. A second toggle
    // that was accepted would have changed the target or the number of frames left.
    EXPECT_NEAR(camera.zoom, 0.8f - 0.16f * 0.25f, 1e-5f);
    for (int i = 0; i < 3; ++i)
        camera.Update();
    EXPECT_FALSE(camera.IsZooming());
    EXPECT_FLOAT_EQ(camera.zoom, 0.64f);
    EXPECT_EQ(g_cameraSounds, (std::vector<int>{0})) << "the zoom out is announced once";
    camera.ToggleZoom();
    for (int i = 0; i < 4; ++i)
        camera.Update();
    EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
    EXPECT_EQ(g_cameraSounds.size(), 2u);
    // A plunge is refused while zooming.
    camera.ToggleZoom();
    // ToggleZoom was called without an Update after it, so the zoom has started but not moved yet,
    // and that already refuses the plunge.
    camera.StartPlunge(30);
    EXPECT_FALSE(camera.plunging);
}

TEST_F(VxMapCameraTest, AZoomGestureIsAnnouncedOnceAndAgainWhenItTurns)
{
    camera.SetZoom(0.8f);
    camera.ZoomBy(0.004f);
    camera.Update();
    EXPECT_TRUE(g_cameraSounds.empty()) << "a step below 0.005 announces nothing";
    // The small step still changes the zoom. The threshold concerns the sound and the direction,
    // which stays at -1 for none.
    EXPECT_NEAR(camera.zoom, 0.804f, 1e-6f);
    EXPECT_EQ(camera.zoomDirection, -1);

    camera.ZoomBy(0.01f);
    camera.Update();
    EXPECT_EQ(g_cameraSounds.size(), 1u);
    // The value announced is -1 for nothing yet, 0 after zooming in and 1 after zooming out. A
    // sound is due when the direction of the gesture differs from it.
    EXPECT_EQ(camera.announced, 0);
    // Zooming on every frame plays nothing more...
    for (int i = 0; i < 5; ++i) {
        // Five steps bring the zoom from 0.814 to 0.864, clear of the upper limit of 1.0, so each
        // of them really moves it.
        camera.ZoomBy(0.01f);
        camera.Update();
    }
    EXPECT_EQ(g_cameraSounds.size(), 1u);
    // ...until it turns round within the gesture,
    camera.ZoomBy(-0.01f);
    camera.Update();
    EXPECT_EQ(g_cameraSounds.size(), 2u);
    EXPECT_EQ(camera.announced, 1);
    // or a frame without a step ends the gesture and the next one is announced again.
    camera.Update();
    camera.Update();
    // Direction and announcement both fall back to -1, which is why the next step is heard even
    // though it zooms out like the last one.
    EXPECT_EQ(camera.zoomDirection, -1);
    EXPECT_EQ(camera.announced, -1);
    camera.ZoomScale(0.9f);
    camera.Update();
    EXPECT_EQ(g_cameraSounds.size(), 3u);
    EXPECT_EQ(g_cameraSounds.back(), 0);
}

} // namespace
