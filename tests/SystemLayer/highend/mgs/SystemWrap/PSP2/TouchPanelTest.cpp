/*
 * Exercises the touch panels through the cycle a frame goes through: reports go in,
 * touchPanelUpdate turns them into a gesture state, and the getters read the result. An update
 * with no report before it counts as a release, which is how these tests end a touch or a pinch.
 * The panels and vxRotatedView are shared by the whole program, so the fixture sets both up before
 * a test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/Device/HumanInterface/HumanInterfaceDevice.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

class TouchPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vxRotatedView = 0;
        ASSERT_EQ(touchPanelInit(), 1);
        panel = touchPanelGet(0);
        ASSERT_NE(panel, nullptr);
        touchPanelUpdate(); // points become free after their first update
    }
    void TearDown() override
    {
        touchPanelTerm();
        vxRotatedView = 0;
    }

    TouchPanel* panel = nullptr;
};

} // namespace

TEST_F(TouchPanelTest, PanelsExistBetweenInitAndTerm)
{
    EXPECT_NE(touchPanelGet(1), nullptr);
    EXPECT_EQ(touchPanelGet(2), nullptr);
    EXPECT_EQ(touchPanelGet(-1), nullptr);
    EXPECT_EQ(touchPanelInit(), 1); // a second init reuses and clears them
    EXPECT_EQ(touchPanelGet(0), panel);
    // The last init below gives TearDown panels to terminate again. It does not refresh the
    // fixture's panel pointer, so nothing after this term may read through it.
    touchPanelTerm();
    EXPECT_EQ(touchPanelGet(0), nullptr);
    EXPECT_EQ(touchPanelGetState(nullptr), 0);
    EXPECT_EQ(touchPanelInit(), 1);
}

TEST_F(TouchPanelTest, MovesOfMoreThanFiveUnitsMakeTheGestureMove)
{
    touchPanelReport(*panel, 100, 100, 1.0f, 7);
    touchPanelUpdate();
    EXPECT_EQ(touchPanelGetState(panel), kTouchBegan);
    EXPECT_EQ(touchPanelGetTouchFrames(panel, 0), 1);

    // 105 − 100 is not above the limit, so the gesture stays still, while the point's own frame
    // count goes on rising.
    touchPanelReport(*panel, 105, 100, 1.0f, 7); // exactly 5
    touchPanelUpdate();
    EXPECT_EQ(touchPanelGetState(panel), kTouchStill);
    EXPECT_EQ(touchPanelGetTouchFrames(panel, 0), 2);

    touchPanelReport(*panel, 106, 100, 1.0f, 7); // 6 from where the gesture last moved
    touchPanelUpdate();
    EXPECT_EQ(touchPanelGetState(panel), kTouchMoving);
    float swipe[2];
    // Swipe and drag both measure from 100, where the gesture began: 106 − 100 = 6. The still
    // frame at 105 did not move that origin.
    touchPanelGetSwipePoints(panel, swipe);
    EXPECT_EQ(swipe[0], 6.0f);
    float drag[2];
    touchPanelGetDrag(panel, drag);
    EXPECT_EQ(drag[0], 6.0f);
    EXPECT_EQ(touchPanelGetValue(panel), 2);
    float delta[2];
    // The touch's own delta is the last frame's step, 106 − 105 = 1, not the gesture's 6.
    EXPECT_FLOAT_EQ(touchPanelGetTouchDelta(panel, 0, delta), 1.0f);

    // Released: the gesture ends, then goes idle.
    touchPanelUpdate();
    EXPECT_EQ(touchPanelGetState(panel), kTouchEnded);
    // 0 marks the frame of the release and −1 the idle frame after it, so the two can be told
    // apart.
    EXPECT_EQ(touchPanelGetTouchFrames(panel, 0), 0);
    float flick[2];
    EXPECT_EQ(touchPanelGetFlick(panel, flick), 0); // a 6-unit flick is too short
    touchPanelUpdate();
    EXPECT_EQ(touchPanelGetState(panel), kTouchIdle);
    EXPECT_EQ(touchPanelGetTouchFrames(panel, 0), -1);
}

TEST_F(TouchPanelTest, AFastReleaseIsAFlick)
{
    touchPanelReport(*panel, 100, 100, 1.0f, 1);
    touchPanelUpdate();
    touchPanelReport(*panel, 130, 140, 1.0f, 1);
    touchPanelUpdate();
    // No report came in, so this update is the release; the flick is read after it, as the way
    // from (100, 100) to (130, 140).
    touchPanelUpdate();
    float flick[2];
    EXPECT_EQ(touchPanelGetFlick(panel, flick), 1);
    EXPECT_EQ(flick[0], 30.0f);
    EXPECT_EQ(flick[1], 40.0f);
}

TEST_F(TouchPanelTest, SevenPointsAtMostAndBadIndicesAnswerZeros)
{
    // All eight come before any update, so each needs a point of its own. Point 6 holds x = 60,
    // and id 7 with x = 70 is dropped.
    for (int id = 0; id < 8; ++id)
        touchPanelReport(*panel, 10.0f * id, 0, 1.0f, id);
    EXPECT_EQ(panel->reports, 7); // the eighth finds no free point
    // Filled with 5 so that the zero below shows the failing call clears its output as well as
    // returning −1.
    float pos[2] = {5, 5};
    EXPECT_EQ(touchPanelGetTouchPos(panel, 7, pos, false), -1);
    EXPECT_EQ(pos[0], 0.0f);
    EXPECT_EQ(touchPanelGetTouchPos(panel, 6, pos, false), 1);
    EXPECT_EQ(pos[0], 60.0f);
    // A bad index answers 0 here, the same as a point in its release frame, so the count alone
    // does not tell a caller which it was.
    EXPECT_EQ(touchPanelGetTouchFrames(panel, 9), 0);
}

TEST_F(TouchPanelTest, PinchEndsTheGestureAndMeasuresTheSpread)
{
    touchPanelReport(*panel, 100, 100, 1.0f, 1);
    touchPanelUpdate();
    ASSERT_EQ(touchPanelGetState(panel), kTouchBegan);
    // Both ends move out by 10 a frame: the spread goes 100, 120, 140, 160, so the last delta is
    // 20. The centre stays at 150 throughout.
    for (int frame = 0; frame < 4; ++frame) {
        touchPanelPinchReport(*panel, 100.0f - frame * 10, 100, 200.0f + frame * 10, 100, 1.0f + frame);
        touchPanelUpdate();
        if (frame == 0) {
            // The first pinch frame already ends the single touch's gesture, just as lifting the
            // finger would.
            EXPECT_EQ(touchPanelGetState(panel), kTouchEnded);
        }
    }
    EXPECT_EQ(touchPanelGetState(panel), kTouchIdle);
    EXPECT_EQ(panel->pinchFrames, 4);
    EXPECT_FLOAT_EQ(touchPanelGetPinchDelta(panel), 20.0f);
    EXPECT_EQ(touchPanelGetExtraTouchCount(panel), 3);
    float centre[2];
    touchPanelGetPinchCenter(panel, centre);
    EXPECT_FLOAT_EQ(centre[0], 150.0f); // from the start points
    touchPanelUpdate();
    EXPECT_EQ(panel->pinchFrames, 0);
    // The last reported value was 4 (1 + 3); without a pinch it falls back to 1, not 0.
    EXPECT_EQ(panel->pinchValue, 1.0f);
}

TEST_F(TouchPanelTest, MessagesFromThePadListFeedThePanels)
{
    HidParameters parameters;
    parameters.words[0] = 306;
    ASSERT_TRUE(hidCreate(&parameters));
    TouchReportRecord touch{3, 0.5f, 0.25f, 0.5f};
    // The record travels as an integer holding its address, so it must outlive the call. Its
    // position is a fraction of a 1920 × 1080 screen: 0.25 × 1920 = 480 and 0.5 × 1080 = 540.
    VxPad_DispatchMessage(6, 0, 0, reinterpret_cast<std::uintptr_t>(&touch));
    TouchPanel* back = touchPanelGet(1);
    EXPECT_EQ(back->points[0].frames, 1);
    EXPECT_EQ(back->points[0].x, 480.0f);
    EXPECT_EQ(back->points[0].y, 540.0f);
    EXPECT_EQ(back->points[0].id, 3);

    MotionReportRecord motion{};
    motion.values[0] = 3.0f;
    motion.values[1] = 4.0f;
    // Steps of 5 hit the diagonal of a 4 × 4 matrix (0, 5, 10, 15), making the orientation the
    // identity. The values 3, 4, 0 give the length 5 checked below.
    for (int i = 0; i < 16; i += 5)
        motion.orientation[i] = 1.0f;
    VxPad_DispatchMessage(9, 0, 0, reinterpret_cast<std::uintptr_t>(&motion));
    float result[3];
    touchPanelGetMotion(panel, result);
    EXPECT_EQ(result[2], -1.0f);
    EXPECT_EQ(panel->motionLength, 5.0f);
}

TEST_F(TouchPanelTest, RotatedViewTurnsTouchesAQuarterTurn)
{
    // A touch is kept where the turned layouts show it: the layout point that
    // the quarter turn brings to the touched screen point.
    vxRotatedView = 1;
    touchPanelReport(*panel, 960, 540, 1.0f, 1);
    EXPECT_NEAR(panel->points[0].x, 960.0f, 0.01f);
    EXPECT_NEAR(panel->points[0].y, 540.0f, 0.01f);
    // 540 below the centre becomes 960 to its right: the turn also stretches by 16/9, so that
    // screen edges land on screen edges.
    touchPanelReport(*panel, 960, 1080, 1.0f, 2);
    EXPECT_NEAR(panel->points[1].x, 1920.0f, 0.05f) << "the right edge's middle shows at the bottom's";
    EXPECT_NEAR(panel->points[1].y, 540.0f, 0.05f);
    touchPanelReport(*panel, 300, 200, 1.0f, 3);
    float layout[2] = {panel->points[2].x, panel->points[2].y};
    Vec4 shown;
    // Checks the stored point against the matrix itself: turning it must lead back to the touch at
    // (300, 200). The w of 1 lets the matrix's translation take part.
    mgsMatrixTransformXYZW(&shown, getScreenRotate90Matrix(), layout[0], layout[1], 0.0f, 1.0f);
    EXPECT_NEAR(shown.x, 300.0f, 0.05f);
    EXPECT_NEAR(shown.y, 200.0f, 0.05f);

    // Read with the view, a touch is back on the screen where it was made.
    float pos[2];
    touchPanelGetTouchPos(panel, 2, pos, true);
    EXPECT_NEAR(pos[0], 300.0f, 0.05f);
    EXPECT_NEAR(pos[1], 200.0f, 0.05f);
    touchPanelGetTouchPos(panel, 1, pos, false);
    EXPECT_NEAR(pos[0], 1920.0f, 0.05f) << "without the view: as the layouts see it";
    // The turn was applied when the touch was reported, so the stored point stays at 1920; the
    // flag is looked at again on reading.
    vxRotatedView = 0;
    touchPanelGetTouchPos(panel, 1, pos, true);
    EXPECT_NEAR(pos[0], 1920.0f, 0.05f) << "the view is off: nothing turns";
}
