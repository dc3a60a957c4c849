// The full-screen card view in the booted game: a 1097 x 1536 picture from
// the PATCH archive under its quarter-turned layout, moved by the mouse, by
// pinches posted as pad messages and by stick 0's keys; its layout and help
// toggles, the turned buttons clicked where they show, and the ways out.
#include "BootedGame.h"
#include "CardGame.h"

#include <cmath>
#include <string>

#include "FrameCapture.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/cards/SuperBigView/SuperBigView.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/CardLayouts.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;
using namespace framecapture;

namespace {

constexpr int kUsageSpace = 44;   // pad 0x4000
constexpr int kUsageI = 12;       // pad 0x8000
constexpr int kUsageNumpad4 = 92; // stick 0 left

class SuperBigFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        frames(2);
    }
    void TearDown() override
    {
        if (SuperBigViewWork* work = VxSuperBigViewGetWork(); work != nullptr && work->layout != nullptr)
            tiCloseLayoutNow(work->layout);
        framesUntil([] { return VxSuperBigViewPoll() == 0; });
        if (texture != nullptr)
            gptReleaseTexture(texture);
        frames(2);
        EXPECT_EQ(VxSuperBigViewGetWork(), nullptr);
        EXPECT_EQ(vxRotatedView, 0);
    }
    static SuperBigViewWork& work() { return *VxSuperBigViewGetWork(); }
    // The picture loaded first, as the card help view does, then the view.
    void openLoaded()
    {
        const std::string path = std::string("/CardSuperBig/") + kCardGameSuperBigName + ".tid";
        texture = gptCreateTextureLoadTid(kArchivePatch, path.c_str(), path.c_str(), 0, 0, 1);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(framesUntil([this] { return gptTextureIsDrawable(texture); }));
        VxSuperBigViewOpen(texture);
        ASSERT_NE(VxSuperBigViewGetWork(), nullptr);
        ASSERT_TRUE(framesUntil([] {
            return work().step == kSuperBigViewing && tiGetLayoutState(work().layout) == kTiLayoutOpen;
        }));
    }
    // Where a layout point shows on the turned screen.
    static void shownAt(float lx, float ly, float* sx, float* sy)
    {
        Vec4 p;
        mgsMatrixTransformXYZW(&p, getScreenRotate90Matrix(), lx, ly, 0.0f, 1.0f);
        *sx = p.x;
        *sy = p.y;
    }
    static void clickLayoutRect(const float* r)
    {
        float sx = 0, sy = 0;
        shownAt(r[0] + r[2] / 2, r[1] + r[3] / 2, &sx, &sy);
        pointTo(sx, sy);
        click(sx, sy);
    }
    // A two-finger pinch as the platform posts it: n frames of message 7
    // with the fingers `spread` apart about the screen point, each frame
    // wider by `grow`.
    static void pinch(float cx, float cy, float spread, float grow, int n)
    {
        for (int i = 0; i < n; ++i, spread += grow) {
            PinchReportRecord record{(cx - spread / 2) / 1920.0f, cy / 1080.0f, (cx + spread / 2) / 1920.0f,
                                     cy / 1080.0f, 1.0f};
            VxPad_DispatchMessage(7, 0, 0, reinterpret_cast<std::uintptr_t>(&record));
            frame();
        }
        frames(2);
    }
    static std::uint32_t pictureShade(float sx, float sy)
    {
        g_capture.wanted = true;
        frame();
        const std::uint8_t* p = g_capture.picture.pixel(static_cast<int>(sx * kPictureWidth / 1920.0f),
                                                        static_cast<int>(sy * kPictureHeight / 1080.0f));
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }

    GptTexture* texture = nullptr;
};

TEST_F(SuperBigFrame, ShowsThePictureStandingAtItsStartViewUnderItsTurnedLayout)
{
    CaptureInstalled capture;
    openLoaded();
    EXPECT_EQ(vxRotatedView, 1);
    frames(4);
    // 0.625 of the picture is smaller than the screen both ways: centred.
    EXPECT_NEAR(work().view.x, (1097 - 1920 / 0.625f) * 0.5f, 0.01f);
    EXPECT_NEAR(work().view.y, (1536 - 1080 / 0.625f) * 0.5f, 0.01f);
    EXPECT_EQ(work().view.flags, 0x4du);
    EXPECT_FLOAT_EQ(work().view.rate, 0.15f);
    g_capture.wanted = true;
    frame();
    ASSERT_EQ(g_capture.picture.width, kPictureWidth) << "no frame was presented";
    EXPECT_TRUE(testsupport::matchesExpectedImage(g_capture.picture, "GameLayer/cards/frame", "super_big_view", 16));
    EXPECT_EQ(VxSuperBigViewPoll(), 1);
}

TEST_F(SuperBigFrame, PinchZoomsTheMouseDragsAndStickZeroPans)
{
    openLoaded();
    pinch(960, 540, 200, 40, 30);
    const float zoomed = work().view.targetScale;
    EXPECT_FLOAT_EQ(zoomed, 2.0f) << "zoomed in to the maximum";
    frames(30);
    const float x0 = work().view.targetX, y0 = work().view.targetY;

    // The mouse drags the picture with it, leftwards and up, on the screen.
    pointTo(1200, 700);
    int wx = 0, wy = 0;
    toWindow(1200, 700, &wx, &wy);
    platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
    frames(3);
    for (int i = 1; i <= 5; ++i) {
        toWindow(1200 - 20.0f * i, 700 - 10.0f * i, &wx, &wy);
        platform::injectMouseMotion(wx, wy, -20, -10);
        frame();
    }
    frames(2);
    EXPECT_NEAR(work().view.targetX - x0, 100.0f / zoomed, 2.0f) << "the picture moved left with the mouse";
    EXPECT_NEAR(work().view.targetY - y0, 50.0f / zoomed, 2.0f);
    platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
    frames(20);

    const float x1 = work().view.targetX;
    platform::injectKey(kUsageNumpad4, true);
    frames(10);
    platform::injectKey(kUsageNumpad4, false);
    frame();
    EXPECT_LT(work().view.targetX, x1 - 100.0f) << "stick 0 pans left";
}

TEST_F(SuperBigFrame, HelpTogglesOnlyWhileTheLayoutShowsAndCancelLeavesEvenWhenHidden)
{
    openLoaded();
    TiPart* help = tiFindLayoutPart(work().layout, "ViewHelp");
    TiPart* buttons = tiFindLayoutPart(work().layout, "ViewHide");
    press({kUsageSpace});
    EXPECT_EQ(work().helpShown, 1);
    EXPECT_EQ(tiIsPartHidden(help), 0);
    EXPECT_NE(tiIsPartHidden(buttons), 0);
    // "HelpHide", clicked where the turned layout shows it.
    clickLayoutRect(testsupport::kSuperBigHelpHideRect);
    EXPECT_EQ(work().helpShown, 0);
    EXPECT_NE(tiIsPartHidden(help), 0);

    press({kUsageI});
    ASSERT_TRUE(framesUntil([] { return tiGetLayoutState(work().layout) == kTiLayoutClosed; }));
    press({kUsageSpace});
    EXPECT_EQ(work().helpShown, 0) << "the layout is hidden";
    press({kUsageI});
    ASSERT_TRUE(framesUntil([] { return tiGetLayoutState(work().layout) == kTiLayoutOpen; }));

    // "Hide", clicked on the turned screen: the layout goes, the picture stays.
    clickLayoutRect(testsupport::kSuperBigHideRect);
    EXPECT_EQ(work().result, kSuperBigHidden);
    ASSERT_TRUE(framesUntil([] { return tiGetLayoutState(work().layout) == kTiLayoutClosed; }));
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return VxSuperBigViewPoll() == 0; }));
    EXPECT_EQ(vxRotatedView, 0);
}

TEST_F(SuperBigFrame, NothingIsDrawnBeforeThePictureLoadsAndNoPictureClosesTheView)
{
    CaptureInstalled capture;
    // A record still loading: the view waits and draws nothing.
    GptTexture loading;
    VxSuperBigViewOpen(&loading);
    ASSERT_TRUE(framesUntil([] { return work().layout != nullptr; }));
    frames(5);
    EXPECT_EQ(work().step, kSuperBigWaiting);
    EXPECT_EQ(work().view.lastTimeUs, 0u);
    const std::uint32_t centre = pictureShade(960, 540);
    EXPECT_NE(centre, 0xFFFFFFu) << "no picture's cross";
    tiCloseLayoutNow(work().layout);
    ASSERT_TRUE(framesUntil([] { return VxSuperBigViewPoll() == 0; }));

    // No picture, or one that failed: the view closes by itself.
    GptTexture failed;
    failed.flags = kGptTextureFailed;
    for (GptTexture* picture : {static_cast<GptTexture*>(nullptr), &failed}) {
        VxSuperBigViewOpen(picture);
        ASSERT_EQ(VxSuperBigViewPoll(), 1);
        ASSERT_TRUE(framesUntil([] { return VxSuperBigViewPoll() == 0; }));
        EXPECT_EQ(vxRotatedView, 0);
    }
}

TEST_F(SuperBigFrame, ASecondOpenWhileOpenDoesNothing)
{
    openLoaded();
    SuperBigViewWork* first = VxSuperBigViewGetWork();
    VxSuperBigViewOpen(nullptr);
    EXPECT_EQ(VxSuperBigViewGetWork(), first);
    EXPECT_EQ(first->texture, texture);
}

} // namespace
