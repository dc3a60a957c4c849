// Touch tracking: gestures posted as pad messages 7 and 8 (as a gesture
// source would post them) sorted into the per-frame lists of both panels.
#include "SystemLayer/window/SysTouch.h"

#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "support/TouchGestures.h"

namespace {

using testsupport::GesturePlan;
using testsupport::GestureRecord;
using testsupport::gestureRecord;
using testsupport::post;

// The block is a member and the active collector, so it has to be stopped before the fixture is
// destroyed. That stop also runs after a test that has already stopped collecting, so repeating it
// must do no harm. The left button is cleared because sysTouchAnyActive reads it.
class SysTouchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mouseStateGet().pressed[0] = 0;
        ASSERT_TRUE(sysTouchStart(&block));
    }
    void TearDown() override { sysTouchStop(); }
    static void frame(std::initializer_list<std::pair<int, GesturePlan>> gestures) { testsupport::touchFrame(gestures); }

    SysTouch block{};
};

} // namespace

TEST_F(SysTouchTest, GesturesOfBothPanelsFillTheirListsAndReadInScreenUnits)
{
    // Positions go in as fractions of the panel and come back in pixels of a 1920 x 1080 screen:
    // 0.5 and 0.25 become 960 and 270. The touch and the drag carry the same id so that they meet
    // in one record.
    frame({{kSysTouchFront, {.kind = kSysTouchTouch, .id = 3, .x = 0.5f, .y = 0.25f, .word = 0xABCD}},
           {kSysTouchFront,
            {.kind = kSysTouchDrag, .id = 3, .x = 0.5f, .y = 0.25f, .startX = 0.25f, .startY = 0.5f, .dx = 6, .dy = -2}},
           {kSysTouchFront, {.kind = kSysTouchTap, .id = 4, .x = 0.75f, .y = 1.0f, .tapCount = 2}},
           {kSysTouchFront, {.kind = kSysTouchPinch, .id = 6, .x = 0.25f, .y = 0.25f, .bx = 0.75f, .by = 0.75f, .value = 1.5f}},
           {kSysTouchBack, {.kind = kSysTouchTouch, .id = 9, .x = 0.5f, .y = 1.0f}},
           {kSysTouchBack, {.kind = kSysTouchValue, .id = 9, .value = 0.125f}}});

    EXPECT_EQ(sysTouchEventCount(kSysTouchTouch, kSysTouchFront), 1);
    EXPECT_EQ(sysTouchEventCount(kSysTouchDrag, kSysTouchFront), 1);
    EXPECT_EQ(sysTouchEventCount(kSysTouchTap, kSysTouchFront), 1);
    EXPECT_EQ(sysTouchEventCount(kSysTouchTouch, kSysTouchBack), 1);
    EXPECT_EQ(sysTouchEventCount(kSysTouchValue, kSysTouchBack), 1);
    EXPECT_EQ(sysTouchEventCount(kSysTouchDrag, kSysTouchBack), 0);

    // One record per touch: the touch and the drag of id 3 share it.
    TouchRecord* touch = sysTouchGetEvent(kSysTouchTouch, kSysTouchFront, 0);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(sysTouchGetEvent(kSysTouchDrag, kSysTouchFront, 0), touch);
    EXPECT_EQ(sysTouchGetId(touch), 3);
    EXPECT_EQ(touch->touchValue, 0xABCDu);
    float x = 0, y = 0;
    sysTouchGetTouchPos(touch, &x, &y);
    EXPECT_FLOAT_EQ(x, 960.0f);
    EXPECT_FLOAT_EQ(y, 270.0f);
    sysTouchGetStartPos(touch, &x, &y);
    EXPECT_FLOAT_EQ(x, 480.0f);
    EXPECT_FLOAT_EQ(y, 540.0f);
    sysTouchGetDragStep(touch, &x, &y);
    EXPECT_FLOAT_EQ(x, 6.0f) << "steps are pixels, unscaled";
    EXPECT_FLOAT_EQ(y, -2.0f);

    TouchRecord* tap = sysTouchGetEvent(kSysTouchTap, kSysTouchFront, 0);
    EXPECT_EQ(sysTouchGetTapCount(tap), 2);
    sysTouchGetTapPos(tap, &x, &y);
    EXPECT_FLOAT_EQ(x, 1440.0f);
    EXPECT_FLOAT_EQ(y, 1080.0f);
    TouchRecord* pinch = sysTouchGetEvent(kSysTouchPinch, kSysTouchFront, 0);
    sysTouchGetPinchCenter(pinch, &x, &y);
    // The pinch points are (480, 270) and (1440, 810) on the screen, and the centre is halfway
    // between them.
    EXPECT_FLOAT_EQ(x, 960.0f);
    EXPECT_FLOAT_EQ(y, 540.0f);
    EXPECT_FLOAT_EQ(sysTouchGetPinchValue(pinch), 1.5f);
    EXPECT_FLOAT_EQ(sysTouchGetEvent(kSysTouchValue, kSysTouchBack, 0)->kind7Value, 0.125f);

    // Points: the front panel covers the screen, the back a strip of it.
    EXPECT_EQ(sysTouchGetPoint(kSysTouchFront, &x, &y, -1, false), 3);
    EXPECT_FLOAT_EQ(y, 270.0f);
    EXPECT_EQ(sysTouchGetPoint(kSysTouchBack, &x, &y, 9, false), 9);
    EXPECT_FLOAT_EQ(x, 960.0f);
    // On the back panel y 1.0 lands at 445 instead of 1080, while x still spans the full width.
    // With true as the last argument the call gives the posted fraction instead.
    EXPECT_FLOAT_EQ(y, 445.0f);
    EXPECT_EQ(sysTouchGetPoint(kSysTouchBack, &x, &y, -1, true), 9);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_EQ(sysTouchGetPoint(kSysTouchBack, &x, &y, 4, false), -1) << "no touch of that id there";
    EXPECT_EQ(sysTouchGetPoint(kSysTouchFront, &x, &y, 4, false), -1) << "id 4 only tapped";
}

TEST_F(SysTouchTest, ATouchLivesWhileItIsReportedEveryFrame)
{
    // The hold time depends on the measured frame rate, so the exact counts of 3 and 1 below hold
    // only under this condition.
    ASSERT_LE(gfxGetAverageFps(), 1.0f) << "no device runs: a hold adds one frame per report";
    const GesturePlan hold{.kind = kSysTouchHold, .id = 2, .x = 0.5f, .y = 0.5f};
    frame({{kSysTouchFront, hold}});
    frame({{kSysTouchFront, hold}});
    frame({{kSysTouchFront, hold}});
    // The pointer leads into the block's own records. It can still be read in the next frame, but
    // once the record is freed another touch may take it, so a caller should not keep it longer.
    TouchRecord* held = sysTouchGetEvent(kSysTouchHold, kSysTouchFront, 0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(sysTouchGetHoldTime(held), 3);

    // A frame without a report: listed nowhere, and freed at that frame's end.
    frame({});
    EXPECT_EQ(sysTouchEventCount(kSysTouchHold, kSysTouchFront), 0);
    EXPECT_EQ(sysTouchGetId(held), 2) << "its data stays until the frame ends";
    frame({{kSysTouchFront, hold}});
    TouchRecord* again = sysTouchGetEvent(kSysTouchHold, kSysTouchFront, 0);
    ASSERT_NE(again, nullptr);
    // Had the old record lived on, this fourth report would have made the time 4.
    EXPECT_EQ(sysTouchGetHoldTime(again), 1) << "the same id starts a fresh record";

    // A drag that ended is gone from the drag list: taking it answers null.
    frame({{kSysTouchFront, {.kind = kSysTouchDrag, .id = 7}}});
    // Taking by id searches the list of one kind. In the next frame id 7 still touches the panel
    // but has no drag entry, so the same call finds nothing.
    EXPECT_NE(sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, 7), nullptr);
    frame({{kSysTouchFront, {.kind = kSysTouchTouch, .id = 7}}});
    EXPECT_EQ(sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, 7), nullptr);
}

TEST_F(SysTouchTest, TakenEntriesAreSkippedButStillCounted)
{
    frame({{kSysTouchFront, {.kind = kSysTouchTap, .id = 1}},
           {kSysTouchFront, {.kind = kSysTouchTap, .id = 2}},
           {kSysTouchFront, {.kind = kSysTouchTap, .id = 3}}});
    // Taking id 2 out of turn makes sysTouchTakeNext step over it: 1, then 3, then null. The
    // entries stay listed, so the count does not tell how many are left to take.
    EXPECT_EQ(sysTouchGetId(sysTouchTakeEvent(kSysTouchTap, kSysTouchFront, 2)), 2);
    EXPECT_EQ(sysTouchGetId(sysTouchTakeNext(kSysTouchTap, kSysTouchFront)), 1);
    EXPECT_EQ(sysTouchGetId(sysTouchTakeNext(kSysTouchTap, kSysTouchFront)), 3) << "2 was taken";
    EXPECT_EQ(sysTouchTakeNext(kSysTouchTap, kSysTouchFront), nullptr);
    EXPECT_EQ(sysTouchEventCount(kSysTouchTap, kSysTouchFront), 3);
    EXPECT_EQ(sysTouchTakeEvent(kSysTouchTap, kSysTouchFront, 9), nullptr);

    // The next frame's lists start untaken.
    frame({{kSysTouchFront, {.kind = kSysTouchTap, .id = 1}}});
    // The taken mark belongs to one frame's lists and not to the id: 1 was taken in the frame
    // before and is offered again.
    EXPECT_EQ(sysTouchGetId(sysTouchTakeNext(kSysTouchTap, kSysTouchFront)), 1);
}

TEST_F(SysTouchTest, WhatIsDropped)
{
    // Eight touches per panel; a ninth is dropped.
    sysTouchFrameEnd();
    // Ids 10 to 18 make nine posts for eight records, so 18, the last one posted, is the one that
    // finds no place.
    for (std::int16_t id = 10; id < 19; ++id)
        post(kSysTouchFront, {.kind = kSysTouchTouch, .id = id});
    sysTouchFrameBegin();
    EXPECT_EQ(sysTouchEventCount(kSysTouchTouch, kSysTouchFront), kSysTouchRecords);
    EXPECT_EQ(sysTouchTakeEvent(kSysTouchTouch, kSysTouchFront, 18), nullptr);

    // Other messages and kinds 0 and 6 are ignored.
    GestureRecord r = gestureRecord({.kind = kSysTouchTouch, .id = 30});
    // The touches above still hold their records. Ending the frame twice lets them run out, so the
    // zero counts below show that the new messages were ignored.
    sysTouchFrameEnd();
    sysTouchFrameEnd();
    // Each of the three calls differs from a good post in one thing: the message number, kind 0 or
    // kind 6. The record is passed as an address, so r has to live through them.
    VxPad_DispatchMessage(5, 0, kSysTouchTouch, reinterpret_cast<std::uintptr_t>(r.data()));
    VxPad_DispatchMessage(kSysTouchMessageFront, 0, 0, reinterpret_cast<std::uintptr_t>(r.data()));
    VxPad_DispatchMessage(kSysTouchMessageFront, 0, 6, reinterpret_cast<std::uintptr_t>(r.data()));
    sysTouchFrameBegin();
    for (int kind = 0; kind < kSysTouchKinds; ++kind)
        EXPECT_EQ(sysTouchEventCount(kind, kSysTouchFront), 0) << kind;

    // The last block started is the one that collects; after a stop nothing does.
    SysTouch second{};
    // Only one block collects at a time, so this start also detaches the fixture's block. The new
    // block is a local variable and has to be stopped before the test returns.
    ASSERT_TRUE(sysTouchStart(&second));
    EXPECT_EQ(block.listener, nullptr);
    frame({{kSysTouchFront, {.kind = kSysTouchTouch, .id = 1}}});
    EXPECT_EQ(second.lists[kSysTouchFront][kSysTouchTouch].count, 1);
    EXPECT_EQ(block.lists[kSysTouchFront][kSysTouchTouch].count, 0);
    sysTouchStop();
    EXPECT_EQ(second.listener, nullptr);
    post(kSysTouchFront, {.kind = kSysTouchTouch, .id = 2});
    // Entry 0 went to id 1 in the frame above, so a collected id 2 would have landed in entry 1;
    // -1 marks that entry as free.
    EXPECT_EQ(second.touches[kSysTouchFront][1].id, -1);

    // Queries without an active block.
    float x = 5, y = 5;
    // With no active block the queries give their empty answers, 0, null or -1, so callers need
    // not check first whether touch tracking runs.
    EXPECT_EQ(sysTouchEventCount(kSysTouchTouch, kSysTouchFront), 0);
    EXPECT_EQ(sysTouchGetEvent(kSysTouchTouch, kSysTouchFront, 0), nullptr);
    EXPECT_EQ(sysTouchTakeNext(kSysTouchTouch, kSysTouchFront), nullptr);
    EXPECT_EQ(sysTouchGetPoint(kSysTouchFront, &x, &y, -1, false), -1);
    EXPECT_EQ(sysTouchGetId(nullptr), -1);
    EXPECT_FALSE(sysTouchStart(nullptr));
}

TEST_F(SysTouchTest, AnyActiveSeesAFrontTouchOrALeftPress)
{
    frame({{kSysTouchBack, {.kind = kSysTouchTouch, .id = 1}}});
    EXPECT_FALSE(sysTouchAnyActive()) << "the back panel does not count";
    frame({{kSysTouchFront, {.kind = kSysTouchTap, .id = 1}}});
    EXPECT_FALSE(sysTouchAnyActive()) << "a tap is not a touch event";
    frame({{kSysTouchFront, {.kind = kSysTouchTouch, .id = 1}}});
    EXPECT_TRUE(sysTouchAnyActive());
    // The first empty frame lists no touch, and the second goes past the frame end at which the
    // record is freed.
    frame({});
    frame({});
    EXPECT_FALSE(sysTouchAnyActive());
    mouseStateGet().pressed[0] = 1;
    EXPECT_TRUE(sysTouchAnyActive());
    // TearDown does not touch the mouse record here, so the press is taken back by hand and cannot
    // reach tests of other fixtures.
    mouseStateGet().pressed[0] = 0;
}
