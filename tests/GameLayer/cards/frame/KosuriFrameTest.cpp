// The scratch game in the booted game: a card's scratch through its load
// states, the reveal and play, the clock, taps by mouse clicks at picture
// points under the turned view, the free mode's pad shortcuts, the turned
// "cancel" button, the refused and failed starts, and the picture after the
// reveal; on fixture archives with the quarters hit map and blink effects.
#include "BootedGame.h"
#include "CardGame.h"

#include <cmath>

#include "FrameCapture.h"
#include "GameLayer/cards/Kosuri/KosuriInternal.h"
#include "GameLayer/cards/Kosuri/KosuriPlay.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/GameSound.h"
#include "support/KosuriFixtures.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;
using namespace framecapture;

namespace {

constexpr int kScratchKeyI = 12;         // pad 0x8000
constexpr int kScratchKeyJ = 13;         // pad 0x0100
constexpr int kScratchKeySemicolon = 51; // pad 0x0200

VxKosuriWork g_scratch;

class KosuriFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        frames(2);
    }
    void TearDown() override
    {
        // A scratch a failed test left running is cancelled.
        if (g_scratch.task != nullptr && g_scratch.loadState == kKosuriPlaying)
            g_scratch.loadState = kKosuriStopping;
        framesUntil([] { return g_scratch.task == nullptr; });
        dbSetSystemParam(1, 0);
        vxRotatedView = 0;
        frames(3);
    }
    static std::int32_t start(std::uint32_t card, std::uint32_t mode)
    {
        return VxExecKosuri(&g_scratch, dbGetCardRootById(card), mode);
    }
    static bool playing()
    {
        return framesUntil([] { return g_scratch.loadState == kKosuriPlaying || g_scratch.task == nullptr; }) &&
               g_scratch.loadState == kKosuriPlaying;
    }
    // Past the three seconds of the reveal into play, the layout shown.
    static bool revealed()
    {
        g_frameMilliseconds += 3000;
        return framesUntil([] { return g_scratch.phase >= 3; }) &&
               framesUntil([] { return tiGetLayoutState(g_scratch.layout) == kTiLayoutOpen; });
    }
    static std::int32_t finalResult()
    {
        framesUntil([] { return g_scratch.finalResult != 0; });
        return g_scratch.finalResult;
    }
    // Where a picture point shows on the screen now.
    static void screenOf(KosuriPoint p, float* sx, float* sy)
    {
        const VxKosuriWork& w = g_scratch;
        const float breath = kosuriBreath(&w);
        const float k = w.view.scale + breath;
        *sx = (p.x + kosuriShakeX(&w) - breath * 816.0f) * k - w.view.x * w.view.scale;
        *sy = (p.y - breath * 1142.5f) * k - w.view.y * w.view.scale;
    }
    static void tapPicture(KosuriPoint p)
    {
        float sx = 0, sy = 0;
        screenOf(p, &sx, &sy);
        pointTo(sx, sy);
        click(sx, sy);
        frames(2);
    }
    static void clickLayoutRect(const float* r)
    {
        Vec4 p;
        mgsMatrixTransformXYZW(&p, getScreenRotate90Matrix(), r[0] + r[2] / 2, r[1] + r[3] / 2, 0.0f, 1.0f);
        pointTo(p.x, p.y);
        click(p.x, p.y);
    }
};

TEST_F(KosuriFrame, LoadsRevealsAndWithParameterOneAtThirtyPlaysNinetySecondsThenFails)
{
    dbSetSystemParam(1, 30);
    ASSERT_EQ(start(kScratchCard, 0), 1);
    EXPECT_EQ(g_scratch.remainingUs, 90000000);
    ASSERT_TRUE(playing());
    EXPECT_EQ(vxRotatedView, 1);
    EXPECT_EQ(g_scratch.view.flags, static_cast<std::uint32_t>(kVxZoomBounds));
    // The reveal: the whole card, the clock standing.
    frames(3);
    EXPECT_EQ(g_scratch.view.flags, static_cast<std::uint32_t>(kVxZoomBounds)) << "no stick while input is off";
    EXPECT_EQ(g_scratch.phase, 1);
    EXPECT_NE(g_scratch.mode & kKosuriClockStopped, 0u);
    g_frameMilliseconds += 1000;
    frames(2);
    EXPECT_EQ(g_scratch.remainingUs, 90000000) << "no clock before the layout shows";
    ASSERT_TRUE(revealed());
    EXPECT_EQ(gameCurrentBGM(), 22u);
    EXPECT_EQ(g_scratch.view.flags, static_cast<std::uint32_t>(kVxZoomBounds) | 0x44u) << "stick 0 pans in play";
    EXPECT_FLOAT_EQ(g_scratch.view.targetScale, 0.5625f) << "the start view";
    const std::int64_t before = g_scratch.remainingUs;
    frames(10);
    EXPECT_LT(g_scratch.remainingUs, before);

    g_frameMilliseconds += 81000;
    ASSERT_TRUE(framesUntil([] { return g_scratch.phase >= 4; })) << "the ten-seconds warning";
    g_frameMilliseconds += 10000;
    ASSERT_TRUE(framesUntil([] { return g_scratch.phase == 6; }));
    EXPECT_EQ(g_scratch.result, -1);
    EXPECT_EQ(g_scratch.lastVoiceType, 29) << "the failure voice";
    EXPECT_EQ(gameCurrentBGM(), 27u);
    EXPECT_EQ(finalResult(), -1);
    EXPECT_EQ(g_scratch.ma, nullptr) << "released";
    EXPECT_EQ(g_scratch.picture, nullptr);
    EXPECT_EQ(g_scratch.hitMap, nullptr);
}

TEST_F(KosuriFrame, TheClockStandsInUntimedFreeAndExtremeMode)
{
    for (std::uint32_t mode : {kKosuriUntimed, kKosuriFree}) {
        ASSERT_EQ(start(kScratchCard, mode), 1);
        ASSERT_TRUE(playing());
        ASSERT_TRUE(revealed());
        const std::int64_t before = g_scratch.remainingUs;
        g_frameMilliseconds += 5000;
        frames(5);
        EXPECT_EQ(g_scratch.remainingUs, before) << mode;
        g_scratch.loadState = kKosuriStopping;
        EXPECT_EQ(finalResult(), -1);
    }
    ASSERT_EQ(start(kScratchCard, 0), 1);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(revealed());
    VxKosuriExtremeStart(&g_scratch);
    const std::int64_t before = g_scratch.remainingUs;
    g_frameMilliseconds += 2000;
    frames(3);
    EXPECT_EQ(g_scratch.remainingUs, before) << "extreme mode";
    g_frameMilliseconds += 5000;
    ASSERT_TRUE(framesUntil([] { return (g_scratch.mode & kKosuriExtreme) == 0; })) << "six seconds of it";
    EXPECT_EQ(g_scratch.level, 0);
    frames(3);
    EXPECT_LT(g_scratch.remainingUs, before) << "the clock runs again";
}

TEST_F(KosuriFrame, ClicksOnThePictureUnderTheTurnedViewTapItsRegionsUntilTheGaugeIsFull)
{
    ASSERT_EQ(start(kScratchCard, 0), 1);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(revealed());
    frames(30); // the view settles on the start view
    tapPicture({400, 400}); // region 1: taps for 10
    EXPECT_FLOAT_EQ(g_scratch.score, 35.0f);
    EXPECT_EQ(g_scratch.lastRegion, 1);
    EXPECT_EQ(g_scratch.lastVoiceType, 23);
    tapPicture({1300, 400}); // region 2 takes no tap: its 5 points, once
    EXPECT_FLOAT_EQ(g_scratch.score, 40.0f);
    EXPECT_EQ(g_scratch.lastRegion, 1);
    // Within 30 frames a tap near the first is a repeated tap, which region 1
    // does not take: the next ones wait.
    for (int n = 0; n < 2 && g_scratch.phase != 6; ++n) {
        frames(31);
        tapPicture({400, 400});
    }
    ASSERT_TRUE(framesUntil([] { return g_scratch.phase == 6; }));
    EXPECT_EQ(g_scratch.result, 1);
    EXPECT_EQ(g_scratch.lastVoiceType, 28) << "the success voice on slot 1";
    EXPECT_EQ(gameCurrentBGM(), 26u);
    EXPECT_EQ(finalResult(), 1);
}

TEST_F(KosuriFrame, FreeModeTakesItsPadShortcutsAndCancelSucceeds)
{
    ASSERT_EQ(start(kScratchCard, kKosuriFree), 1);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(revealed());
    EXPECT_EQ(g_scratch.zoomIndex, 0);
    press({kScratchKeySemicolon});
    EXPECT_EQ(g_scratch.zoomIndex, 1);
    EXPECT_FLOAT_EQ(g_scratch.view.targetScale, 0.8f);
    press({kScratchKeyI});
    EXPECT_NE(g_scratch.mode & kKosuriLayoutHidden, 0u);
    press({kScratchKeyI});
    EXPECT_EQ(g_scratch.mode & kKosuriLayoutHidden, 0u);
    press({kScratchKeyJ});
    EXPECT_NE(g_scratch.mode & kKosuriExtreme, 0u);
    press({kUsageBackspace});
    EXPECT_EQ(finalResult(), 1);
}

TEST_F(KosuriFrame, TheTurnedCancelButtonEndsThePlayWithFailure)
{
    ASSERT_EQ(start(kScratchCard, 0), 1);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(revealed());
    clickLayoutRect(testsupport::kKosuriCancelRect);
    EXPECT_EQ(finalResult(), -1);
    EXPECT_EQ(g_scratch.effects[0], nullptr) << "every effect released";
}

TEST_F(KosuriFrame, ARefusedStartAndScratchesThatCannotLoadEndWithFailure)
{
    EXPECT_EQ(VxExecKosuri(nullptr, dbGetCardRootById(kScratchCard), 0), -1);
    EXPECT_EQ(start(kScratchNoRule, 0), -1);
    EXPECT_EQ(g_scratch.finalResult, -1) << "refused, yet the opener learns it";
    EXPECT_EQ(g_scratch.task, nullptr);
    for (std::uint32_t card : {kScratchNoHitMap, kScratchNoPicture}) {
        ASSERT_EQ(start(card, 0), 1);
        EXPECT_EQ(finalResult(), -1) << card;
        EXPECT_EQ(g_scratch.picture, nullptr);
        EXPECT_EQ(g_scratch.hitMap, nullptr);
    }
    frames(30); // a layout that came late is closed again
}

TEST_F(KosuriFrame, ShowsTheCardAfterTheReveal)
{
    CaptureInstalled capture;
    ASSERT_EQ(start(kScratchCard, 0), 1);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(revealed());
    frames(40);
    // The picture's slow pulse scales it by up to 1%: its phase depends on
    // how many frames the layout took to open, so the captured frame starts
    // from a set one.
    g_scratch.breath = 0.0f;
    g_capture.wanted = true;
    frame();
    ASSERT_EQ(g_capture.picture.width, kPictureWidth) << "no frame was presented";
    EXPECT_TRUE(testsupport::matchesExpectedImage(g_capture.picture, "GameLayer/cards/frame", "kosuri_revealed", 24));
}

} // namespace
