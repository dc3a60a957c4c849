// The battle screen's timers and view state, run frame by frame through the
// draw tasks' steps without a graphics device: the field grid's smoothing
// and fade, the turn banner, the card pop-up's drop-in and leave, the
// number popups' delays and lives, and the screen capture's failure.
#include <vector>

#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "SystemLayer/graphics/GptTexture.h"

namespace battletest {
namespace {

class BattleScreenTest : public BattleTest {
protected:
    void TearDown() override
    {
        // The pop-up's picture is the test's own record.
        if (BattlePictureCache* cache = batGetPictureCache())
            cache->big = nullptr;
        BattleTest::TearDown();
    }
    static std::vector<std::uint32_t> popupKinds()
    {
        std::vector<std::uint32_t> kinds;
        BattlePopupPool* pool = batGetPopupPool();
        for (BattlePopup* p = pool->head.next; p != nullptr && p != &pool->tail; p = p->next)
            kinds.push_back(p->kind);
        return kinds;
    }
    GptTexture picture_{};
};

TEST_F(BattleScreenTest, TheGridEasesHalfWayEachFrameAndFadesOutOverFourFrames)
{
    startBattle();
    batResetFieldView();
    const BattleFieldView* view = batGetFieldView();
    batShowFieldZoomed();
    EXPECT_EQ(view->targetX, kFieldZoomedX);
    EXPECT_EQ(view->targetCell, kFieldZoomedCell);
    const float expectedX[5] = {74.0f, 39.0f, 21.5f, 12.75f, 8.375f};
    for (float x : expectedX) {
        batDrawField();
        EXPECT_FLOAT_EQ(view->drawnX, x);
    }
    EXPECT_EQ(view->fadeAlpha, 1.0f) << "in after four frames";
    batShowFieldNormal();
    batDrawField();
    EXPECT_FLOAT_EQ(view->drawnX, (144.0f + 8.375f) / 2.0f);

    // Hidden: the alpha falls 0.25 a frame and the grid (with its easing) stops at 0.
    BattleFieldView* edit = batGetFieldView();
    edit->flags &= ~kFieldViewGrid;
    for (int frame = 1; frame <= 4; ++frame) {
        batDrawField();
        EXPECT_FLOAT_EQ(view->fadeAlpha, 1.0f - 0.25f * frame);
    }
    const float frozen = view->drawnX;
    batDrawField();
    EXPECT_EQ(view->drawnX, frozen) << "no grid is drawn at alpha 0";

    // The cursor is clamped into the field by either view.
    edit->cursorColumn = 9;
    edit->cursorRow = -2;
    batShowFieldNormal();
    EXPECT_EQ(view->cursorColumn, 6);
    EXPECT_EQ(view->cursorRow, 0);
    batResetFieldView();
    EXPECT_EQ(view->flags, 0u);
    EXPECT_EQ(view->drawnX, kFieldNormalX);
    EXPECT_EQ(view->panTouch, -1);
}

TEST_F(BattleScreenTest, TheBannerFadesInOverEightFramesAndOutOverSixteen)
{
    startBattle();
    const BattleScreenData* screen = batGetScreenData();
    batSetTurnBanner(true);
    for (int frame = 1; frame <= 8; ++frame) {
        batDrawCards();
        EXPECT_FLOAT_EQ(screen->bannerAlpha, 0.125f * frame);
    }
    batDrawCards();
    EXPECT_EQ(screen->bannerAlpha, 1.0f);
    batSetTurnBanner(false);
    for (int frame = 1; frame <= 15; ++frame)
        batDrawCards();
    EXPECT_GT(screen->bannerAlpha, 0.0f);
    batDrawCards();
    EXPECT_EQ(screen->bannerAlpha, 0.0f);
}

TEST_F(BattleScreenTest, ThePopUpDropsInOverTwelveFramesAndLeavesOverSixteen)
{
    startBattle();
    batResetCamera();
    BattlePlayEvent* event = batGetPlayEvent();
    // Without the big picture the pop-up is finished at once.
    batPlayEventBegin(false);
    batDrawCards();
    EXPECT_TRUE(batPlayEventFlag3());

    batGetPictureCache()->big = &picture_; // loading: nothing drawn, the timers run
    struct Case {
        bool closing;
        int frames; // frames until finished
    };
    for (const Case c : {Case{false, 13}, Case{true, 16}}) {
        if (c.closing)
            batPlayEventDone();
        else
            batPlayEventBegin(true);
        for (int frame = 1; frame < c.frames; ++frame) {
            batDrawCards();
            ASSERT_FALSE(batPlayEventFlag3()) << "closing " << c.closing << " frame " << frame;
        }
        batDrawCards();
        EXPECT_TRUE(batPlayEventFlag3()) << "closing " << c.closing;
        EXPECT_EQ(event->timer, static_cast<float>(c.frames));
    }

    // While the camera moves the pop-up waits.
    batPlayEventBegin(false);
    batCameraHome(10);
    batDrawCards();
    EXPECT_EQ(event->timer, 0.0f);
    EXPECT_FALSE(batPlayEventFlag3());
}

TEST_F(BattleScreenTest, NumberPopupsWaitTheirDelayThenLiveSeventeenOrTwentyFiveFrames)
{
    startBattle();
    BattleUnit* unit = placeUnit(0, kFire1, 1, 1);
    batCreateDrawParamTask(); // clears the pool
    ASSERT_TRUE(batAddPopup(unit, 1, 12, 0));
    ASSERT_TRUE(batAddPopup(unit, 5, 0, 0));
    ASSERT_TRUE(batAddPopup(unit, 21, 0, 0));
    ASSERT_TRUE(batAddPopup(unit, 7, 3, 40));
    const float startY = batGetPopupPool()->head.next->y;
    // They keep the order they were added in.
    batDrawParams();
    EXPECT_EQ(popupKinds(), (std::vector<std::uint32_t>{1, 5, 21, 7}));
    EXPECT_FLOAT_EQ(batGetPopupPool()->head.next->y, startY + 1.0f / 32.0f);
    for (int frame = 2; frame <= 17; ++frame)
        batDrawParams();
    EXPECT_EQ(popupKinds(), (std::vector<std::uint32_t>{5, 21, 7})) << "kind 1 removed after its 17th frame";
    for (int frame = 18; frame <= 25; ++frame)
        batDrawParams();
    EXPECT_EQ(popupKinds(), (std::vector<std::uint32_t>{7})) << "kinds 5 and 21 after their 25th";
    BattlePopup* late = batGetPopupPool()->head.next;
    EXPECT_EQ(late->age, 0u) << "still waiting";
    for (int frame = 26; frame <= 40; ++frame)
        batDrawParams();
    EXPECT_EQ(late->age, 0u) << "waited 40 frames";
    batDrawParams();
    EXPECT_EQ(late->age, 1u) << "first drawn 41 frames after it was added";
    for (int frame = 42; frame <= 65; ++frame)
        batDrawParams();
    EXPECT_EQ(popupKinds(), (std::vector<std::uint32_t>{})) << "after its 25 drawn frames";
    EXPECT_EQ(batPopupLife(0), 0u);
    EXPECT_EQ(batPopupLife(4), 16u);
    EXPECT_EQ(batPopupLife(20), 24u);
    batKillDrawParamTask();
}

TEST_F(BattleScreenTest, AFailedCaptureKeepsNothingAndLaterRequestsDoNothing)
{
    startBattle();
    // No graphics device here: the render target cannot be made.
    EXPECT_FALSE(batCreateScreenCapture());
    const BattleScreenData* screen = batGetScreenData();
    EXPECT_EQ(screen->captureTexture, nullptr);
    EXPECT_EQ(screen->captureTarget, nullptr);
    batCaptureScreen();
    batGetFieldView()->flags |= kFieldViewCaptureBackdrop;
    batDrawField();
    EXPECT_TRUE(batReleaseScreenTexture());
    batDeleteMainData();
    EXPECT_FALSE(batCreateScreenCapture());
    EXPECT_FALSE(batReleaseScreenTexture());
}

} // namespace
} // namespace battletest
