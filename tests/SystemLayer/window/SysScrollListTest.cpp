// The scroll list: pad moves and pages, drags, flicks with inertia and taps
// from posted gestures, and the metrics the owner draws with.
#include "SystemLayer/window/SysScrollList.h"

#include <gtest/gtest.h>

#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "support/TouchGestures.h"

namespace {

using testsupport::GesturePlan;
using testsupport::touchFrame;

constexpr std::uint32_t kListUp = 0x1, kListDown = 0x2, kListLeft = 0x4, kListRight = 0x8;

// A column of ten 40-pixel items in a view 200 high: (100, 200) to (500, 400).
void columnOfTen(SysScrollList& list)
{
    sysScrollListInit(&list);
    // The far corner comes before the near one: right, bottom, left, top.
    sysScrollListSetRect(&list, 500, 400, 100, 200);
    sysScrollListSetItemSize(&list, 40, 0);
    sysScrollListSetCount(&list, 0, 10);
    // The range follows from the rectangle, item size and count, so it is calculated after all
    // three are set: 10 x 40 = 400 in a view of 200 gives a lowest scroll of -200.
    sysScrollListCalcRange(&list, true);
}

// A press has its bit in both fields and a repeat has it in repeat alone. That separates a press,
// which wraps at the ends of the list, from a repeat, which stops there.
VxPadState padWith(std::uint32_t triggered, std::uint32_t repeat)
{
    VxPadState pad;
    pad.triggered = triggered;
    pad.repeat = repeat | triggered; // a press repeats on its own frame
    return pad;
}

// A drag of one touch on the front panel at layout positions (the list's
// units), posted where the screen shows them; dy, the frame's step, in layout
// units too.
GesturePlan drag(float startX, float startY, float x, float y, float dy = 0.0f)
{
    // Positions are posted as fractions of the panel, so layout units become screen pixels first
    // and are then divided by 1920 or 1080. Steps are posted in pixels, so dy takes only the
    // scale. The fixed id 5 makes the drags of successive frames one touch.
    return {.kind = kSysTouchDrag, .id = 5, .x = layoutToScreenX(x) / 1920.0f, .y = layoutToScreenY(y) / 1080.0f,
            .startX = layoutToScreenX(startX) / 1920.0f, .startY = layoutToScreenY(startY) / 1080.0f,
            .dy = dy * kLayoutSpaceScale};
}

// sysTouchStart makes the member block the active collector, so TearDown has to stop it before the
// fixture is destroyed.
class SysScrollListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        columnOfTen(list);
        ASSERT_TRUE(sysTouchStart(&touch));
    }
    void TearDown() override { sysTouchStop(); }

    SysScrollList list{};
    SysTouch touch{};
};

} // namespace

TEST_F(SysScrollListTest, RangeAndViewFollowTheItems)
{
    EXPECT_EQ(list.viewX0, 100);
    EXPECT_EQ(list.viewY1, 400);
    EXPECT_EQ(sysScrollListGetPitch(&list), 40) << "the extent when no pitch is given";
    EXPECT_EQ(sysScrollListViewHeight(&list), 200);
    EXPECT_FLOAT_EQ(list.minimumScroll, -200.0f);
    sysScrollListSetItemSize(&list, 30, 40);
    sysScrollListCalcRange(&list, false);
    // Nine pitches of 40 and one extent of 30 make 390, and 200 - 390 = -190.
    EXPECT_FLOAT_EQ(list.minimumScroll, -190.0f) << "the last item ends at the view's end";

    // A list that fits has no bar.
    sysScrollListSetCount(&list, 0, 3);
    sysScrollListCalcRange(&list, true);
    EXPECT_FLOAT_EQ(list.minimumScroll, 0.0f);
    float size = 0, position = 0;
    EXPECT_FALSE(sysScrollListBarMetrics(&list, &size, &position));
    EXPECT_FLOAT_EQ(size, 1.0f);
    EXPECT_FLOAT_EQ(position, 0.0f);
    EXPECT_FALSE(sysScrollListBarMetrics(nullptr, &size, &position));

    columnOfTen(list);
    // The bar follows drawnScroll, which is set here without touching scroll. Its size is 200 /
    // 400, and its position is 100 / 400: a share of the whole content, not of the 200 units that
    // can scroll.
    list.drawnScroll = -100.0f;
    EXPECT_TRUE(sysScrollListBarMetrics(&list, &size, &position));
    EXPECT_FLOAT_EQ(size, 0.5f);
    EXPECT_FLOAT_EQ(position, 0.25f);

    // x 0 lies left of the view and the answer is still 1, so a vertical list measures only y and
    // height. The view spans 200 to 400: an item at 380 shows 20 of its 40 units, and one at 190
    // shows 30.
    EXPECT_FLOAT_EQ(sysScrollListVisibleFraction(&list, 0, 220, 0, 40), 1.0f);
    EXPECT_FLOAT_EQ(sysScrollListVisibleFraction(&list, 0, 380, 0, 40), 0.5f);
    EXPECT_FLOAT_EQ(sysScrollListVisibleFraction(&list, 0, 190, 0, 40), 0.75f);
    EXPECT_FLOAT_EQ(sysScrollListVisibleFraction(&list, 0, 400, 0, 40), 0.0f);
    EXPECT_FLOAT_EQ(sysScrollListVisibleFraction(&list, 0, 399.5f, 0, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(sysScrollListVisibleFraction(&list, 0, 399.5f, 0, 0.9f), 0.0f) << "below one pixel";
}

TEST_F(SysScrollListTest, PadMovesWrapOnAPressAndStopOnARepeat)
{
    struct Case {
        const char* what;
        int horizontal;
        int from;
        std::uint32_t triggered, repeat;
        int to;
        // Five items fit, so item 9, at 360 to 400, needs scroll -200 and item 5, at 200 to 240,
        // needs -40. A cursor that does not move leaves the scroll alone: the repeat at item 9
        // keeps 0 although that item is out of view.
        float scroll; // afterwards
    };
    const Case cases[] = {
        {"down", 0, 0, kListDown, 0, 1, 0.0f},
        {"down from the last wraps", 0, 9, kListDown, 0, 0, 0.0f},
        {"up from the first wraps and scrolls to it", 0, 0, kListUp, 0, 9, -200.0f},
        {"a repeat stops at the first", 0, 0, 0, kListUp, 0, 0.0f},
        {"a repeat stops at the last", 0, 9, 0, kListDown, 9, 0.0f},
        {"a repeat moves inside", 0, 4, 0, kListDown, 5, -40.0f},
        {"a row takes left", 1, 3, kListLeft, 0, 2, 0.0f},
        {"a row ignores down", 1, 3, kListDown, 0, 3, 0.0f},
    };
    for (const Case& c : cases) {
        columnOfTen(list);
        sysScrollListSetCount(&list, c.horizontal, 10);
        list.cursor = c.from;
        VxPadState pad = padWith(c.triggered, c.repeat);
        EXPECT_EQ(sysScrollListMoveByPad(&list, &pad), c.to != c.from) << c.what;
        EXPECT_EQ(sysScrollListGetCursor(&list), c.to) << c.what;
        EXPECT_FLOAT_EQ(list.scroll, c.scroll) << c.what;
    }
    sysScrollListSetCount(&list, 0, 0);
    VxPadState pad = padWith(kListDown, 0);
    EXPECT_FALSE(sysScrollListMoveByPad(&list, &pad)) << "no items";
}

TEST_F(SysScrollListTest, PagesAndTheCursorFollowsIntoView)
{
    VxPadState down = padWith(kListDown, 0), up = padWith(kListUp, 0);
    EXPECT_TRUE(sysScrollListPageByPad(&list, &down));
    EXPECT_FLOAT_EQ(list.scroll, -200.0f);
    // The view now shows items 5 to 9, but one call moves the cursor by a single item, so it needs
    // several calls to catch up.
    EXPECT_EQ(list.cursor, 1) << "the cursor steps back towards the view";
    EXPECT_FALSE(sysScrollListPageByPad(&list, &down)) << "at the end";
    EXPECT_TRUE(sysScrollListPageByPad(&list, &up));
    EXPECT_FLOAT_EQ(list.scroll, 0.0f);

    // Less than a quarter showing moves the cursor one item; a quarter keeps it.
    struct Case {
        int cursor;
        float scroll;
        int expected;
    };
    // A quarter of an item is 10 units. Item 0 shows 15 at scroll -25 and stays, but only 5 at
    // -35, so the cursor moves to 1. Item 5 is just below the view at scroll 0 and shows 5 at -5,
    // so both cases go back to 4.
    for (const Case& c : {Case{0, -25.0f, 0}, Case{0, -35.0f, 1}, Case{4, 0.0f, 4}, Case{5, 0.0f, 4},
                          Case{5, -30.0f, 5}, Case{5, -5.0f, 4}, Case{9, -200.0f, 9}}) {
        list.cursor = c.cursor;
        list.scroll = c.scroll;
        sysScrollListKeepCursorVisible(&list);
        EXPECT_EQ(list.cursor, c.expected) << "cursor " << c.cursor << " at scroll " << c.scroll;
    }
}

TEST_F(SysScrollListTest, OnlyAFlickAboveTheThresholdScrollsOnWithDecay)
{
    list.scroll = -100.0f;
    list.flick = 0.15f;
    EXPECT_EQ(sysScrollListTouch(&list), 0);
    EXPECT_FLOAT_EQ(list.scroll, -100.0f) << "0.15 is ignored";
    EXPECT_FLOAT_EQ(list.velocity, 0.0f);

    list.flick = 0.3f;
    // The velocity is added before it decays, so the first frame moves by the full 0.3 and leaves
    // 0.27. A start at -100 is far from both ends, so no clamp disturbs the sum.
    float expected = -100.0f, velocity = 0.3f;
    for (int frame = 0; frame < 4; ++frame) {
        touchFrame({});
        sysScrollListTouch(&list);
        expected += velocity;
        velocity *= 0.9f;
        EXPECT_FLOAT_EQ(list.scroll, expected) << "frame " << frame;
        EXPECT_FLOAT_EQ(list.velocity, velocity) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(list.flick, 0.0f) << "taken once";
}

TEST_F(SysScrollListTest, ATouchDragsFlicksOrTaps)
{
    // The empty frame takes touchId to -1, ready for a touch. Without it the first drag below
    // would count as already down and be ignored until the panel is clear.
    touchFrame({});
    EXPECT_EQ(sysScrollListTouch(&list), 0);
    EXPECT_EQ(list.touchId, -1) << "armed once no drag is down";

    // A tap: the touch moves 15 pixels (under half an item) and lifts.
    touchFrame({{kSysTouchFront, drag(300, 290, 300, 290)}});
    EXPECT_EQ(sysScrollListTouch(&list), 1);
    // The touch is 290 - 200 = 90 units into the view, and 90 / 40 = 2.25, so it is on item 2.
    EXPECT_EQ(list.cursor, 2) << "the touched item";
    touchFrame({{kSysTouchFront, drag(300, 290, 300, 275)}});
    EXPECT_EQ(sysScrollListTouch(&list), 1);
    EXPECT_TRUE(sysScrollListIsTap(&list));
    touchFrame({});
    // The call answers 1 while it follows a touch and 2 in the frame where a tap lifts. touchId
    // then stays at -2 until an empty frame arms the list again.
    EXPECT_EQ(sysScrollListTouch(&list), 2);
    EXPECT_EQ(list.touchId, -2);

    // A drag: the list follows the finger, and the last quick step flies on.
    list.scroll = 0.0f;
    touchFrame({});
    sysScrollListTouch(&list);
    touchFrame({{kSysTouchFront, drag(300, 380, 300, 380)}});
    EXPECT_EQ(sysScrollListTouch(&list), 1);
    touchFrame({{kSysTouchFront, drag(300, 380, 300, 280, -25.0f)}});
    EXPECT_EQ(sysScrollListTouch(&list), 1);
    EXPECT_FALSE(sysScrollListIsTap(&list));
    EXPECT_NEAR(list.scroll, -100.0f, 0.01f);
    EXPECT_FLOAT_EQ(list.drawnScroll, list.scroll) << "drawn where the finger is";
    EXPECT_FLOAT_EQ(list.flick, -25.0f);
    touchFrame({});
    EXPECT_EQ(sysScrollListTouch(&list), 0) << "released after a long move: no tap";
    // On release the stored flick becomes the velocity and already moves the list in the same
    // frame: -100 - 25 = -125, and -25 x 0.9 leaves -22.5.
    EXPECT_NEAR(list.scroll, -125.0f, 0.01f);
    EXPECT_FLOAT_EQ(list.velocity, -22.5f);

    // A slow step is no flick; a finger that leaves the view lets go.
    list.velocity = 0.0f;
    list.scroll = 0.0f;
    list.touchId = -1;
    touchFrame({{kSysTouchFront, drag(300, 380, 300, 380)}});
    EXPECT_EQ(sysScrollListTouch(&list), 1);
    touchFrame({{kSysTouchFront, drag(300, 380, 300, 330, -8.0f)}});
    EXPECT_EQ(sysScrollListTouch(&list), 1);
    // A step of 8 units stores no flick, while the step of 25 above did.
    EXPECT_FLOAT_EQ(list.flick, 0.0f);
    touchFrame({{kSysTouchFront, drag(300, 380, 300, 150, -30.0f)}});
    EXPECT_EQ(sysScrollListTouch(&list), 0);
    EXPECT_EQ(list.touchId, -2);
    // The finger went from 380 to 150, which is 230 units and more than the 200 the list can
    // scroll, so it ends at its limit.
    EXPECT_NEAR(list.scroll, -200.0f, 0.01f) << "clamped after the flick";

    // A drag that starts outside the view is not followed.
    touchFrame({});
    sysScrollListTouch(&list);
    touchFrame({{kSysTouchFront, drag(50, 300, 50, 200)}});
    EXPECT_EQ(sysScrollListTouch(&list), 0);
    // The start at x 50 is left of the view, which begins at 100. The list stays armed at -1
    // instead of going to -2, so it need not wait for a clear panel.
    EXPECT_EQ(list.touchId, -1);
}

TEST_F(SysScrollListTest, ADragAlreadyDownIsNotFollowed)
{
    touchFrame({{kSysTouchFront, drag(300, 290, 300, 290)}});
    EXPECT_EQ(sysScrollListTouch(&list), 0);
    // No empty frame came before this drag, unlike in the test above, so a finger that was down
    // before the list first looked cannot move it.
    EXPECT_EQ(list.touchId, -2);
    touchFrame({{kSysTouchFront, drag(300, 290, 300, 250)}});
    EXPECT_EQ(sysScrollListTouch(&list), 0) << "idle until the panel is clear";
}
