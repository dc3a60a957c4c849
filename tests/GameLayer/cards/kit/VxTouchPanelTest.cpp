// The touch panel on recording graphics with the pointer record driven
// sample by sample, the touch point table and the drag tables fed by posted
// messages and by the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "support/TouchGestures.h"

namespace cardkit {
namespace {

// Slots of 100 x 50 texels; slot 3 at layout (100, 100)-(200, 150), slot 4
// overlapping it at (150, 120)-(250, 170), slot 5 shown but not touchable,
// slot 6 touchable but not shown.
class VxTouchPanelTest : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        // Has to come before panel.Init(), which adds the touch point hook that this call would
        // take away.
        VxPad_MessageFunctionClear();
        sheet = graphics.make("buttons", 512, 256);
        panel.Init();
        // Indices are given out in order from 0. The sources differ only by 10 texels in x, so a
        // drawn quad shows which slot it came from.
        for (int i = 0; i < 7; ++i)
            ASSERT_EQ(panel.AddSlot(static_cast<float>(i) * 10.0f, 20.0f, 100.0f, 50.0f, asTexture(sheet)), i);
        // The slot's size comes from its source, so a centre of (150, 125) gives (100, 100)-(200,
        // 150). The last argument is the depth at which it is drawn.
        panel.SetSlotCentre(3, 150, 125, 0.5f);
        panel.SetSlotCentre(4, 200, 145, 0.5f);
        panel.SetSlotCentre(5, 400, 125, 0.5f);
        panel.SetSlotCentre(6, 600, 125, 0.5f);
        // Slots 5 and 6 each miss one of the two flags, to show that a touch needs both.
        for (int slot : {3, 4, 6})
            panel.SetSlotTouchable(slot, true);
        for (int slot : {3, 4, 5})
            panel.SetSlotShown(slot, true);
        panel.SetTouchEnabled(true);
        panel.SetVisible(true);
    }
    void TearDown() override
    {
        panel.Release();
        // The fixture's panel is the last user, so its release must bring the count to 0 and take
        // the hook out.
        EXPECT_EQ(vxTouchPointTable().useCount, 0);
        EXPECT_EQ(vxTouchPointTable().hook, nullptr);
        CardKitTest::TearDown();
    }
    // A sample at a layout point, then the frame's poll.
    std::int32_t pollAt(float lx, float ly, bool down)
    {
        // The pointer works in screen units and the slots in layout units, so the point is
        // converted first.
        pointer.sample(layoutToScreenX(lx), layoutToScreenY(ly), down);
        return panel.Poll();
    }

    FakeTexture* sheet = nullptr;
    VxTouchPanel panel{};
    CardPointer pointer;
};

TEST_F(VxTouchPanelTest, ATapIsReportedOnReleaseWhenThePressBeganOnAHittableSlot)
{
    struct Step {
        float x, y;
        bool down;
        std::int32_t expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A step expects what Poll returns: -1 while nothing is reported, else the slot in which the
    // press began, wherever the release is. Slots include their left edge and leave out their
    // right, so x 100 hits slot 3 and x 200 does not.
    const Case cases[] = {
        {"press in 3, leave it, release outside", {{120, 110, true, -1}, {500, 400, true, -1}, {500, 400, false, 3}, {500, 400, false, -1}}},
        {"press outside, move into 3, release", {{40, 40, true, -1}, {120, 110, true, -1}, {120, 110, false, -1}}},
        {"the lower index wins an overlap", {{180, 130, true, -1}, {180, 130, false, 3}}},
        {"only 4 is under this corner", {{240, 160, true, -1}, {240, 160, false, 4}}},
        {"shown but not touchable", {{400, 125, true, -1}, {400, 125, false, -1}}},
        {"touchable but not shown", {{600, 125, true, -1}, {600, 125, false, -1}}},
        {"the right edge is outside", {{200, 110, true, -1}, {200, 110, false, -1}}},
        {"the left edge is inside", {{100, 100, true, -1}, {100, 100, false, 3}}},
        {"hovering is no tap", {{120, 110, false, -1}, {120, 110, false, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An idle poll with the button up ends whatever the previous case left, so that each case
        // begins with a fresh press.
        pollAt(0, 0, false);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(pollAt(s.x, s.y, s.down), s.expected) << "step " << i;
        }
    }
}

TEST_F(VxTouchPanelTest, DisablingTouchCancelsATrackedPress)
{
    EXPECT_EQ(pollAt(120, 110, true), -1);
    // The pressed slot can be read during the hold, though Poll reports it only on release.
    EXPECT_EQ(panel.GetPressedSlot(), 3);
    panel.SetTouchEnabled(false);
    // The button is still down, but polling while touch is off drops the tracked slot.
    EXPECT_EQ(pollAt(120, 110, true), -1);
    EXPECT_EQ(panel.GetPressedSlot(), -1);
    panel.SetTouchEnabled(true);
    EXPECT_EQ(pollAt(120, 110, false), -1) << "the press was cancelled";
}

TEST_F(VxTouchPanelTest, AProgramPressIsReportedOnceAndOnlyWhileTouchIsOn)
{
    panel.SetTouchEnabled(false);
    panel.Press(5);
    EXPECT_EQ(pollAt(0, 0, false), -1) << "a disabled panel takes no press";
    panel.SetTouchEnabled(true);
    panel.Press(5);
    EXPECT_EQ(pollAt(0, 0, false), 5) << "not touchable, but in use";
    // Reporting a press uses it up, so the next poll has nothing left.
    EXPECT_EQ(pollAt(0, 0, false), -1);
    panel.Press(9);
    EXPECT_EQ(pollAt(0, 0, false), -1) << "slot 9 is not in use";
    // Both indices are outside the slots, one past the end and one before the start, and must be
    // ignored without a report.
    panel.Press(16);
    panel.Press(-1);
    EXPECT_EQ(pollAt(0, 0, false), -1);
}

TEST_F(VxTouchPanelTest, AFullPanelAnswersMinusOneAndBadIndicesAreIgnored)
{
    // SetUp took slots 0 to 6, so filling goes on from 7.
    for (int i = 7; i < kVxTouchSlotCount; ++i)
        EXPECT_EQ(panel.AddSlot(0, 0, 8, 8, asTexture(sheet)), i);
    EXPECT_EQ(panel.AddSlot(0, 0, 8, 8, asTexture(sheet)), -1);
    // A copy to compare with after the calls with bad indices, none of which may change a slot.
    const VxTouchPanel before = panel;
    for (std::int32_t bad : {-1, 16, 1000}) {
        panel.SetSlotCentre(bad, 1, 1, 1);
        panel.SetSlotAlpha(bad, 0.5f);
        panel.SetSlotShown(bad, true);
        panel.SetSlotTouchable(bad, true);
        panel.RemoveSlot(bad);
        // Reading with a bad index has a defined answer too: alpha 0 and no hit.
        EXPECT_EQ(panel.GetSlotAlpha(bad), 0.0f);
        EXPECT_FALSE(panel.HitTest(bad, 150, 125));
    }
    for (int i = 0; i < kVxTouchSlotCount; ++i) {
        const VxTouchSlot &a = before.slots[i], &b = panel.slots[i];
        EXPECT_TRUE(a.inUse == b.inUse && a.touchable == b.touchable && a.shown == b.shown && a.left == b.left &&
                    a.top == b.top && a.alpha == b.alpha)
            << "slot " << i << " changed";
    }
    panel.RemoveSlot(9);
    EXPECT_EQ(panel.AddSlot(0, 0, 8, 8, asTexture(sheet)), 9) << "a removed slot is taken again";
}

TEST_F(VxTouchPanelTest, DrawsShownSlotsInLayoutUnitsWithThePressedOneDarkened)
{
    panel.SetSlotAlpha(4, 0.25f);
    // This poll is what marks slot 3 as pressed; Draw only shows the state the last poll left.
    pollAt(120, 110, true); // slot 3 pressed
    graphics.clear();
    panel.Draw();
    // Slots are drawn in index order, so the primitives 0, 1 and 2 are slots 3, 4 and 5. Slot 5 is
    // drawn although it cannot be touched.
    ASSERT_EQ(graphics.prims.size(), 3u) << "slots 3, 4 and 5";
    EXPECT_EQ(graphics.log.front(), "world 2.000000 -4.000000");
    // The layout transform is taken off at the end, so whatever is drawn after the panel is not
    // scaled by it.
    EXPECT_EQ(graphics.log.back(), "world none");
    EXPECT_TRUE(sameBox(screen(graphics.prims[0]), {100, 100, 200, 150}));
    // Slot 3 was added with its source at 3 * 10 = 30, so it covers 30 to 130 of the sheet.
    EXPECT_TRUE(sameBox(texels(graphics.prims[0]), {30, 20, 130, 70}));
    // Darkening halves red, green and blue and leaves the slot's alpha alone.
    EXPECT_EQ(colour(graphics.prims[0]), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(colour(graphics.prims[1]), (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.25f}));
    EXPECT_EQ(graphics.prims[1].vertices[0].z, 0.5f);
    pollAt(120, 110, false);
    graphics.clear();
    panel.Draw();
    EXPECT_EQ(colour(graphics.prims[0])[0], 1.0f) << "after the release frame it is drawn normally";

    // A panel of a 1920 x 1080 owner draws in screen units; an invisible one draws nothing.
    panel.SetLayoutSpace(false);
    graphics.clear();
    panel.Draw();
    EXPECT_EQ(graphics.log.front(), "world none");
    panel.SetVisible(false);
    graphics.clear();
    panel.Draw();
    EXPECT_TRUE(graphics.prims.empty());
    // A slot whose texture is still loading is left out.
    panel.SetVisible(true);
    sheet->ready = false;
    graphics.clear();
    panel.Draw();
    EXPECT_TRUE(graphics.prims.empty());
}

// Touch points as messages 5 (the report record) and 7 (gesture sub-kind 1).
void postTouchPoint(std::int32_t id, float x, float y)
{
    // Positions are fractions of the screen. The record lives on the stack, so a message function
    // has to copy what it needs before the dispatch returns.
    TouchReportRecord record{id, 1.0f, x, y};
    VxPad_DispatchMessage(5, 0, 0, reinterpret_cast<std::uintptr_t>(&record));
}

// Ends a touch with a gesture message instead of a report record. The drag table test also uses it
// as a gesture that is no drag.
void postTouchEnded(std::int16_t id, float x, float y)
{
    testsupport::GesturePlan g;
    g.kind = kSysTouchTouch;
    g.id = id;
    g.x = x;
    g.y = y;
    testsupport::post(kSysTouchFront, g);
}

TEST_F(VxTouchPanelTest, TheTouchPointHookIsSharedAndTheTableAges)
{
    VxTouchPanel second{};
    second.Init();
    // The fixture's panel and this second one each count as a user of the single hook.
    EXPECT_EQ(vxTouchPointTable().useCount, 2);
    second.Release();
    ASSERT_NE(vxTouchPointTable().hook, nullptr) << "one panel still uses it";

    VxTouchPointTable& table = vxTouchPointTable();
    postTouchPoint(3, 0.5f, 0.25f);
    EXPECT_EQ(table.points[0].id, 3);
    EXPECT_EQ(table.points[0].phase, kVxTouchPhaseBegan);
    // Fractions are scaled to 1920 x 1080: 0.5 gives 960 and 0.25 gives 270.
    EXPECT_FLOAT_EQ(table.points[0].x, 960.0f);
    EXPECT_FLOAT_EQ(table.points[0].y, 270.0f);
    // The same id finds its own entry again, so the phase goes to moved and no second entry is
    // taken.
    postTouchPoint(3, 0.6f, 0.25f);
    EXPECT_EQ(table.points[0].phase, kVxTouchPhaseMoved);
    postTouchEnded(3, 0.75f, 0.5f);
    EXPECT_EQ(table.points[0].phase, kVxTouchPhaseEnded);
    // The end message also brings the last position: 0.75 * 1920 = 1440.
    EXPECT_FLOAT_EQ(table.points[0].x, 1440.0f);
    // The first pass only marks the point as seen, which leaves readers one more frame to find it
    // before the second pass frees it.
    VxTouchPointAge();
    EXPECT_EQ(table.points[0].phase, kVxTouchPhaseSeen);
    VxTouchPointAge();
    EXPECT_EQ(table.points[0].id, -1) << "two passes without a message free it";

    // Eight touches fill the table; a ninth is dropped.
    for (std::int32_t id = 10; id < 18; ++id)
        postTouchPoint(id, 0.1f, 0.1f);
    postTouchPoint(30, 0.2f, 0.2f);
    // The extra touch must be dropped and must not take over the entry of a running one.
    for (const VxTouchPoint& point : table.points)
        EXPECT_NE(point.id, 30);

    // Releasing the last panel removes the hook: messages no longer arrive.
    panel.Release();
    EXPECT_EQ(table.hook, nullptr);
    // The table is still full, and touch 40 would be left out for want of room alone. Two passes
    // empty it, so its absence shows that the hook is gone.
    VxTouchPointAge();
    VxTouchPointAge();
    postTouchPoint(40, 0.2f, 0.2f);
    for (const VxTouchPoint& point : table.points)
        EXPECT_NE(point.id, 40);
    panel.Init(); // TearDown releases it
}

// The velocities travel in the gesture's dx and dy. The table keeps them as velocities and works
// out its own movement from one position to the next.
testsupport::GesturePlan dragGesture(std::int16_t id, float startX, float startY, float x, float y, float vx, float vy)
{
    testsupport::GesturePlan g;
    g.kind = kSysTouchDrag;
    g.id = id;
    g.startX = startX;
    g.startY = startY;
    g.x = x;
    g.y = y;
    g.dx = vx;
    g.dy = vy;
    return g;
}

TEST_F(VxTouchPanelTest, ADragTableRecordsDragsAndTheMouse)
{
    VxDragTable table{};
    table.Clear();
    // The table is hooked in by hand with its own address as the argument, so the messages go
    // straight into this local object.
    VxPadMessageEntry* hook = VxPad_AddMessageFunction(VxDragTableMessage, reinterpret_cast<std::uintptr_t>(&table));
    testsupport::post(kSysTouchFront, dragGesture(2, 0.5f, 0.5f, 0.5f, 0.55f, 3.0f, -12.0f));
    // The reference stays on entry 0 for the whole test, including its later use by the mouse.
    VxDragEntry& e = table.entries[0];
    EXPECT_EQ(e.id, 2);
    EXPECT_EQ(e.phase, kVxTouchPhaseDragged);
    // 0.55 * 1080 = 594.
    EXPECT_FLOAT_EQ(e.y, 594.0f);
    EXPECT_FLOAT_EQ(e.startX, 960.0f);
    EXPECT_FLOAT_EQ(e.dy, 0.0f) << "the first record has no movement";
    EXPECT_FLOAT_EQ(e.velocityX, 3.0f);
    EXPECT_FLOAT_EQ(e.velocityY, -12.0f);
    testsupport::post(kSysTouchFront, dragGesture(2, 0.5f, 0.5f, 0.5f, 0.6f, 0.0f, 4.0f));
    // The movement is the change since the last record: (0.6 - 0.55) * 1080 = 54.
    EXPECT_NEAR(e.dy, 54.0f, 1e-3f);
    // Other gestures and other messages are not drags.
    postTouchEnded(5, 0.1f, 0.1f);
    postTouchPoint(6, 0.1f, 0.1f);
    EXPECT_EQ(table.entries[1].id, -1);
    // As with touch points, one pass clears the phase and a second without a new record frees the
    // entry.
    table.Age();
    EXPECT_EQ(e.phase, 0);
    table.Age();
    EXPECT_EQ(e.id, -1);
    // The hook holds the address of a local, so it must be removed before the table goes out of
    // scope.
    VxPad_RemoveMessageFunction(hook);

    // The mouse as touch 0: a record a frame while held, none after.
    pointer.sample(400, 300, true);
    table.FeedPointer(mouseStateGet());
    EXPECT_EQ(e.id, 0);
    // The mouse position is taken as it is, in screen units, and is not scaled like a gesture's
    // fractions.
    EXPECT_FLOAT_EQ(e.startX, 400.0f);
    EXPECT_FLOAT_EQ(e.velocityY, 0.0f);
    table.Age();
    pointer.sample(400, 340, true);
    table.FeedPointer(mouseStateGet());
    table.FeedPointer(mouseStateGet()); // a second reader in the same frame changes nothing
    EXPECT_EQ(e.phase, kVxTouchPhaseDragged);
    EXPECT_FLOAT_EQ(e.dy, 40.0f);
    // For the mouse the velocity is the movement of the last frame, 340 - 300 = 40, while the
    // start stays where the button went down.
    EXPECT_FLOAT_EQ(e.velocityY, 40.0f);
    EXPECT_FLOAT_EQ(e.startY, 300.0f);
    table.Age();
    pointer.sample(400, 340, false);
    table.FeedPointer(mouseStateGet());
    // The old entry is still there after the release, aged once but not yet freed.
    EXPECT_EQ(e.phase, 0) << "nothing after the release";
    pointer.sample(100, 100, true);
    table.FeedPointer(mouseStateGet());
    // The entry still holds y 340 from the last press; carrying on from it would give a movement
    // of 100 - 340 = -240.
    EXPECT_FLOAT_EQ(e.dy, 0.0f) << "a new press starts afresh while the last one ages";
    EXPECT_FLOAT_EQ(e.startX, 100.0f);
}

} // namespace
} // namespace cardkit
