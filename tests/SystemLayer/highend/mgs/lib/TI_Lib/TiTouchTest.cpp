// Touch and pad input of layouts, with the mouse fed to the front panel the
// way the framework's input step does and pad buttons set on pad 0.
#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "TiLayoutFixture.h"

using namespace testsupport;

namespace {

using Events = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Each test gets freshly opened panels and a zeroed mouse. It builds its own TiTestLayout, then
// steps it with frame() and reads the events from a TiEventLog.
class TiTouchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pad first: its start clears the pad message list the panels register in.
        touchPanelTerm();
        // A pad that does not start is only noted here, not failed, so the mouse tests still run
        // and the pad test can skip itself.
        padReady_ = VxPad_Init(2) >= 0 && VxPad_Get(0) != nullptr;
        ASSERT_EQ(touchPanelInit(), 1);
        // The mouse state is global, so a button left held by an earlier test would otherwise show
        // up as a press in this one.
        mouseStateGet() = MouseState{};
    }
    void TearDown() override
    {
        mouseStateGet() = MouseState{};
        touchPanelTerm();
        VxPad_Term();
    }

    // One frame: the mouse (held at x, y, or released) through the input
    // step's feed, the panels' update, then the layout.
    void frame(TiTestLayout& made, bool held, float x = 0, float y = 0, std::uint32_t padTriggered = 0)
    {
        // The mouse is rewritten in full on every call: a released frame with the default position
        // also moves it to (0, 0).
        MouseState& mouse = mouseStateGet();
        mouse.held[0] = held ? 1 : 0;
        mouse.x = x;
        mouse.y = y;
        if (VxPadState* pad = VxPad_Get(0)) {
            // Both masks get the same bits, so a button counts as newly pressed in every frame
            // that passes it, and the default of 0 lets it go again.
            pad->triggered = padTriggered;
            pad->held = padTriggered;
        }
        // The order matters: the panels must have taken in this frame's pointer before the layout
        // runs, or its events would come a frame late.
        touchPanelReportPointer(mouse);
        touchPanelUpdate();
        made.frame();
    }

    // Two touchable 100 x 100 buttons, "under" at (0, 0) and "over" at (50, 0), drawn in that order.
    static TiLayoutPlan buttons()
    {
        // The two overlap for x from 50 to 100. So (20, 20) lies in "under" alone, while (75, 50)
        // lies in both.
        TiLayoutPlan plan;
        TiPartPlan& under = plan.part("under");
        under.width = under.height = 100;
        // This bit makes the part touchable; PartsThatTakeNoTouchAreSkipped sets the flags of
        // "over" to 0 to take it out of the search.
        under.flags = 0x4;
        TiPartPlan& over = plan.part("over");
        over.x = 50;
        over.width = over.height = 100;
        over.flags = 0x4;
        return plan;
    }

    // Set in SetUp() and read by PadNumbersTapTheirParts, which skips when there is no pad.
    bool padReady_ = false;
};

} // namespace

TEST(TiHitTest, QuadsAsTheirMatrixPlacesThem)
{
    TiLayoutPlan plan;
    TiPartPlan& part = plan.part("turned");
    part.x = 100;
    part.y = 100;
    part.width = 40;
    part.height = 20;
    TiTestLayout made(plan, nullptr);
    TiPart* p = made.part("turned");
    struct Case {
        float x, y;
        bool inside;
    };
    // Unturned, the part spans x 100 to 140 and y 100 to 120. The first corner counts as inside,
    // (139, 119) is just short of the far one, and 141 and 99 miss by one on either side.
    for (const Case& c : {Case{100, 100, true}, Case{139, 119, true}, Case{141, 110, false}, Case{99, 110, false}})
        EXPECT_EQ(tiPartContains(p, c.x, c.y), c.inside) << c.x << "," << c.y;
    // A quarter turn about its origin: x runs down, y runs left.
    p->rotation[2] = 1.570796f;
    // The rotation was written straight into the part, so the flag has to be raised by hand for
    // tiEvaluatePart() to work out the placement anew.
    p->flags |= kTiPartDirty;
    tiEvaluatePart(p);
    // A local point (x, y) now lands at (100 - y, 100 + x), so the part covers x 80 to 100 and y
    // 100 to 140. (90, 130) is local (30, 10), inside; (110, 130) has local y -10; (90, 141) has
    // local x 41, past the width of 40.
    for (const Case& c : {Case{90, 130, true}, Case{110, 130, false}, Case{90, 141, false}})
        EXPECT_EQ(tiPartContains(p, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(TiTouchTest, ATapPressesReleasesInsideAndEnds)
{
    TiEventLog log;
    TiTestLayout made(buttons(), &log);
    // A released frame first, so that the next one is a fresh press; the clear then drops whatever
    // was logged up to here.
    frame(made, false);
    log.clear();
    frame(made, true, 20, 20);
    EXPECT_EQ(log.notable(), (Events{{kTiEventTouch, kTiTouchPressed}}));
    ASSERT_EQ(log.touches.size(), 1u);
    EXPECT_EQ(log.touches[0].part, made.part("under"));
    EXPECT_STREQ(log.touches[0].name, "under");
    EXPECT_EQ(log.touches[0].x, 20.0f);
    frame(made, true, 22, 21);
    EXPECT_EQ(tiIsPartHeld(made.part("under")), 1);
    log.clear();
    // A single released frame yields both events, the tap before the end.
    frame(made, false);
    EXPECT_EQ(log.notable(), (Events{{kTiEventTouch, kTiTouchTapped}, {kTiEventTouch, kTiTouchEnded}}));
    EXPECT_EQ(tiIsPartHeld(made.part("under")), 0);
}

TEST_F(TiTouchTest, ThePartDrawnLastTakesThePress)
{
    TiEventLog log;
    TiTestLayout made(buttons(), &log);
    frame(made, false);
    log.clear();
    frame(made, true, 75, 50); // inside both
    ASSERT_EQ(log.touches.size(), 1u);
    EXPECT_STREQ(log.touches[0].name, "over");
}

TEST_F(TiTouchTest, SlidingOffEndsWithoutATap)
{
    TiEventLog log;
    TiTestLayout made(buttons(), &log);
    frame(made, false);
    frame(made, true, 20, 20);
    log.clear();
    // Still held but far below the 100 high button: the end comes from the slide itself, so the
    // later release has nothing left to report.
    frame(made, true, 20, 400);
    EXPECT_EQ(log.notable(), (Events{{kTiEventTouch, kTiTouchEnded}}));
    log.clear();
    frame(made, false);
    EXPECT_TRUE(log.touches.empty());
}

TEST_F(TiTouchTest, ACapturedPartThatHidesLosesTheCaptureQuietly)
{
    TiEventLog log;
    TiTestLayout made(buttons(), &log);
    frame(made, false);
    frame(made, true, 20, 20);
    tiHidePart(made.part("under"));
    log.clear();
    // The mouse stays where it was, so only the hiding can have cost the part its capture.
    frame(made, true, 20, 20);
    EXPECT_EQ(log.notable(), Events{});
    EXPECT_FALSE(made.layout->touch.flags & kTiCaptured);
    // Shown again before the release, so that a capture wrongly kept would find its part visible
    // and log an end.
    tiShowPart(made.part("under"));
    frame(made, false);
    EXPECT_EQ(log.notable(), Events{}) << "no end for a touch it lost";
}

TEST_F(TiTouchTest, PartsThatTakeNoTouchAreSkipped)
{
    TiLayoutPlan plan = buttons();
    plan.parts[1].flags = 0; // "over" takes no touch
    TiEventLog log;
    TiTestLayout made(plan, &log);
    // Both ways of refusing touch are covered: "over" by its plan's flags, "under" by a call on
    // the built part.
    tiDisablePartTouch(made.part("under"));
    frame(made, false);
    frame(made, true, 75, 50);
    EXPECT_TRUE(log.touches.empty());
    // This gives "under" its touch back, while "over" still has no touch flag. The same point (75,
    // 50) therefore goes to "under" although "over" is drawn above it.
    tiEnableLayoutInput(made.layout);
    frame(made, false); // the touch ends
    frame(made, false); // the panel is idle again
    frame(made, true, 75, 50);
    ASSERT_EQ(log.touches.size(), 1u);
    EXPECT_STREQ(log.touches[0].name, "under");
}

TEST_F(TiTouchTest, FlicksByDirection)
{
    struct Case {
        float dx, dy;
        std::int32_t direction; // -1: none
    };
    // The longer axis decides: 0 is right, 1 left, 2 up and 3 down. A move of 25 is enough and one
    // of 14 is not, so the limit lies somewhere between them.
    const Case cases[] = {{40, 5, 0}, {-25, 5, 1}, {5, -40, 2}, {5, 40, 3}, {14, 2, -1}};
    for (const Case& c : cases) {
        TiEventLog log;
        TiTestLayout made(buttons(), &log);
        frame(made, false);
        frame(made, true, 30, 50);
        // All the end points stay within "under", for example (5, 55) and (35, 10), so the touch
        // lasts until the release that completes the flick.
        frame(made, true, 30 + c.dx, 50 + c.dy);
        frame(made, false);
        if (c.direction < 0) {
            EXPECT_TRUE(log.flicks.empty()) << c.dx;
            continue;
        }
        ASSERT_EQ(log.flicks.size(), 1u) << c.dx << "," << c.dy;
        EXPECT_EQ(log.flicks[0].direction, c.direction);
        EXPECT_EQ(log.flicks[0].dx, c.dx);
        // The panels live on across the cases, so an idle frame is run before the next press. The
        // case without a flick skips this, which is fine only while it stays last.
        frame(made, false);
    }
}

TEST_F(TiTouchTest, PadNumbersTapTheirParts)
{
    if (!padReady_)
        GTEST_SKIP() << "no pad";
    struct Case {
        std::int32_t number;
        std::uint32_t pressed;
        bool fires;
    };
    // Number 2 stays silent because 0x1 is not its button. The numbers 0, 20 and -3 stay silent
    // with all bits set, so no button is bound to them.
    const Case cases[] = {
        {1, 0x1, true},       {3, 0x8, true},   {4, 0x4, true},     {5, 0x1000, true},   {6, 0x2000, true},
        {12, 0x200, true},    {16, 0x40, true}, {17, 0x1000, true}, {19, 0x20, true},    {2, 0x1, false},
        {0, 0xFFFFFFFF, false}, {20, 0xFFFFFFFF, false}, {-3, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        TiLayoutPlan plan = buttons();
        plan.parts[0].padButton = c.number;
        TiEventLog log;
        TiTestLayout made(plan, &log);
        frame(made, false);
        log.clear();
        // The mouse is released, so any touch logged here comes from the pad. Press, tap and end
        // all fall into this one frame.
        frame(made, false, 0, 0, c.pressed);
        if (!c.fires) {
            EXPECT_TRUE(log.touches.empty()) << c.number;
            continue;
        }
        EXPECT_EQ(log.notable(), (Events{{kTiEventTouch, kTiTouchPressed},
                                         {kTiEventTouch, kTiTouchTapped},
                                         {kTiEventTouch, kTiTouchEnded}}))
            << c.number;
        for (const TiTouchRecord& record : log.touches)
            EXPECT_EQ(record.value, 1);
    }
}

TEST_F(TiTouchTest, NoCallbackNoInput)
{
    TiTestLayout made(buttons(), nullptr);
    frame(made, false);
    // The same press captures "under" when there is a callback; without one the layout leaves the
    // touch alone.
    frame(made, true, 20, 20);
    EXPECT_FALSE(made.layout->touch.flags & kTiCaptured);
}
