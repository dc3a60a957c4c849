// Buttons following touches of the front panel: drags posted as the
// platform's gesture messages, sorted by the active touch block.
#include <gtest/gtest.h>

#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "CardKitFixture.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/SysTouch.h"
#include "support/TouchGestures.h"

namespace cardkit {
namespace {

using testsupport::GesturePlan;

// Drags and holds of the front panel, positions as fractions of the screen.
void postDrag(std::int16_t id, float startX, float startY, float x, float y)
{
    // Each message carries both where the drag began and where it is now, and the button depends
    // on both: a drag that began outside is refused even once it is inside. The id ties messages
    // of later frames to the same touch.
    GesturePlan g;
    g.kind = kSysTouchDrag;
    g.id = id;
    g.startX = startX;
    g.startY = startY;
    g.x = x;
    g.y = y;
    testsupport::post(kSysTouchFront, g);
}

void postHold(std::int16_t id, float x, float y)
{
    // A hold sets only its current position. The start fields keep the plan's defaults.
    GesturePlan g;
    g.kind = kSysTouchHold;
    g.id = id;
    g.x = x;
    g.y = y;
    testsupport::post(kSysTouchFront, g);
}

// Gestures are posted as messages, sorted into the active touch block at the start of a frame,
// tested against one button and cleared at the end. The button moves between idle, armed and
// following a touch id, and that state lasts from frame to frame. A touch has to be posted again
// every frame to stay down, so a frame without its message is its release. Every test therefore
// depends on the exact sequence of frames.
class SysBtnTouch : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        // Neither member has an initialiser, so both are zeroed before any call reads them.
        std::memset(&button, 0, sizeof button);
        std::memset(&block, 0, sizeof block);
        // The mouse state is shared by the whole process, and a click left in it could reach the
        // button through the pointer half of the hit test.
        mouseStateGet() = MouseState{};
        VxPad_MessageFunctionClear();
        ASSERT_TRUE(sysTouchStart(&block));
        // The button covers layout x 480-576, y 272-326, shown at screen x
        // 960-1152, y 540-648: fractions 0.5-0.6, 0.5-0.6.
        sysBtnWinSetPos(&button, 480, 272);
        // The tests touch at about 0.55, the middle of the button, well clear of its edges at 0.5
        // and 0.6.
        sysBtnWinSetSize(&button, 96, 54);
    }
    void TearDown() override
    {
        sysBtnWinClose(&button);
        sysTouchStop();
        CardKitTest::TearDown();
    }
    // One frame: the posted gestures sorted, the button tested, the events cleared.
    template <typename Post>
    std::int32_t frameWith(Post post)
    {
        // The order matters: messages must be posted before the frame begins to be sorted in it,
        // and the button must be tested before the frame's end clears the events.
        post();
        sysTouchFrameBegin();
        const std::int32_t result = sysBtnWinHitTest(&button);
        sysTouchFrameEnd();
        return result;
    }

    SysBtnWin button;
    SysTouch block;
};

TEST_F(SysBtnTouch, ADragInsideIsFollowedAndItsReleaseClicks)
{
    sysBtnWinCreate(&button, 0, nullptr, 0, nullptr);
    // A new button is idle. This first frame without a touch arms it, and only then can a drag
    // press it.
    EXPECT_EQ(frameWith([] {}), kSysBtnNone);
    EXPECT_EQ(button.touchId, kSysBtnArmed);
    EXPECT_EQ(frameWith([] { postDrag(3, 0.55f, 0.55f, 0.56f, 0.55f); }), kSysBtnPressed);
    EXPECT_EQ(button.touchId, 3);
    EXPECT_EQ(frameWith([] { postDrag(3, 0.55f, 0.55f, 0.58f, 0.59f); }), kSysBtnPressed);
    // No message for touch 3 arrives in this frame, which counts as its release. Its last position
    // was inside, so the button answers with a click.
    EXPECT_EQ(frameWith([] {}), kSysBtnClicked) << "the touch ended";
    EXPECT_EQ(button.touchId, kSysBtnIdle);
}

TEST_F(SysBtnTouch, ADragThatLeavesOrStartedOutsideDoesNothing)
{
    sysBtnWinCreate(&button, 0, nullptr, 0, nullptr);
    frameWith([] {});
    EXPECT_EQ(frameWith([] { postDrag(1, 0.2f, 0.2f, 0.55f, 0.55f); }), kSysBtnNone) << "started outside";
    // Touch 2 presses at once, without an empty frame in between, so the refused drag left the
    // button armed.
    EXPECT_EQ(frameWith([] { postDrag(2, 0.55f, 0.55f, 0.55f, 0.55f); }), kSysBtnPressed);
    // 0.7 lies past the right edge at 0.6. The button drops the touch and goes idle, so the next
    // empty frame can only arm it.
    EXPECT_EQ(frameWith([] { postDrag(2, 0.55f, 0.55f, 0.7f, 0.55f); }), kSysBtnNone) << "left the button";
    EXPECT_EQ(button.touchId, kSysBtnIdle);
    EXPECT_EQ(frameWith([] {}), kSysBtnNone) << "re-armed, and the release of the lost touch is no click";
}

TEST_F(SysBtnTouch, AButtonCreatedWhileATouchIsDownIgnoresThatTouch)
{
    // The touch is already under way in a frame before the button is created.
    postDrag(5, 0.55f, 0.55f, 0.55f, 0.55f);
    sysTouchFrameBegin();
    sysTouchFrameEnd();
    sysBtnWinCreate(&button, 0, nullptr, 0, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frameWith([] { postDrag(5, 0.55f, 0.55f, 0.56f, 0.56f); }), kSysBtnNone);
        EXPECT_EQ(button.touchId, kSysBtnIdle) << "not armed while a drag is under way";
    }
    EXPECT_EQ(frameWith([] {}), kSysBtnNone);
    EXPECT_EQ(button.touchId, kSysBtnArmed);
}

TEST_F(SysBtnTouch, AHoldInsideLongerThanTheFramesAnswersTwo)
{
    sysBtnWinCreate(&button, 0, nullptr, 0, nullptr);
    frameWith([] {});
    int answeredAt = -1;
    // Hold tests on frames 1 to 10 give no answer because the count must exceed 10, so frame 11 is
    // the first. The limit of 12 ends the loop if none comes.
    for (int frame = 1; frame <= 12 && answeredAt < 0; ++frame) {
        postHold(4, 0.55f, 0.55f);
        // A second hold outside the button runs alongside and must neither answer nor disturb the
        // first.
        postHold(6, 0.1f, 0.1f); // outside
        sysTouchFrameBegin();
        if (sysBtnWinHoldTest(&button, 10) == kSysBtnClicked)
            answeredAt = frame;
        sysTouchFrameEnd();
    }
    EXPECT_EQ(answeredAt, 11) << "held above 10 frames";
    EXPECT_EQ(button.touchId, kSysBtnIdle);
    // The same hold goes on, but the answer has put the button back to idle, so it does not answer
    // again.
    postHold(4, 0.55f, 0.55f);
    sysTouchFrameBegin();
    EXPECT_EQ(sysBtnWinHoldTest(&button, 10), kSysBtnNone) << "an idle button is not held";
    sysTouchFrameEnd();
}

} // namespace
} // namespace cardkit
