// The scroll list's glides, flings, snaps and taps, driven by drags posted
// as gesture messages (and by the mouse) through the lists' shared table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxScrollList.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "support/TouchGestures.h"

namespace cardkit {
namespace {

// Drives one list through whole gestures and checks its first row, cursor and offset along with
// the callbacks it makes. The callbacks write into a ListEvents held by the fixture, which they
// receive as their context pointer. Drags reach the list through a table shared by the lists, and
// a frame is the list's update followed by that table's ageing. A drag that is not posted again
// ages out over the next frames, and this is how the list learns of a release. Where a test needs
// a certain state it sets the list's fields directly.
struct ListEvents {
    std::vector<std::int32_t> edges; // one per on-change call
    std::vector<std::pair<float, float>> tapTests;
    bool tapAnswer = true;
};

void listChanged(void* context, std::int32_t edge) { static_cast<ListEvents*>(context)->edges.push_back(edge); }
// Notes where the list asked and answers with tapAnswer, which stays true in these tests.
std::uint8_t listTapTest(void* context, float x, float y)
{
    auto* events = static_cast<ListEvents*>(context);
    events->tapTests.emplace_back(x, y);
    return events->tapAnswer ? 1 : 0;
}

// A drag of id 1 between layout points, posted as the platform would.
void postListDrag(float startX, float startY, float x, float y, float velocityY)
{
    // The fixed id makes repeated posts update one touch instead of starting new ones.
    testsupport::postLayoutDrag(1, startX, startY, x, y, velocityY);
}

// 20 items, 4 rows of 80, the item selection list's zone (376, 144)-(956, 432).
class VxScrollListTest : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        // Cleared before the list is set up; a later clear would take the list's own hook away
        // too.
        VxPad_MessageFunctionClear();
        list.Init();
        list.Alloc(20);
        list.Setup(4, 80);
        list.SetZone(376, 144, 956, 432);
        list.SetOnChange(listChanged, &events);
        list.SetTapTest(listTapTest, &events);
        // The items are the numbers 1 to 20 cast to pointers and must not be dereferenced.
        // Starting at 1 keeps the first item distinct from the null given for a bad index.
        for (std::intptr_t i = 0; i < 20; ++i)
            list.Add(reinterpret_cast<void*>(i + 1));
        list.SetEnabled(true);
    }
    void TearDown() override
    {
        list.Release();
        // The hook is shared, so a use left over here would carry into the next test.
        EXPECT_EQ(vxScrollListHookUses(), 0);
        CardKitTest::TearDown();
    }
    // One frame of the owner: the list's update, then the table's ageing.
    std::int32_t frame()
    {
        // The update has to come first: ageing marks a drag as no longer fresh, and the list would
        // then take a drag posted this frame for a released one.
        const std::int32_t tapped = list.Update();
        VxScrollList::AgeDrags();
        return tapped;
    }

    VxScrollList list{};
    ListEvents events;
};

TEST_F(VxScrollListTest, ItemsAndRowsAsAdded)
{
    EXPECT_EQ(list.GetCount(), 20);
    // With 20 items and 4 rows showing, the last possible first row is 20 - 4 = 16.
    EXPECT_EQ(list.lastFirst, 16);
    EXPECT_EQ(list.GetItem(0), reinterpret_cast<void*>(1));
    EXPECT_EQ(list.GetItem(20), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    list.Add(nullptr);
    EXPECT_EQ(list.GetCount(), 20) << "full";
    list.offset = -100;
    // An offset of -100 is one whole row of 80 and 20 more, so the phase is -20 and the first row
    // shown is 1.
    EXPECT_FLOAT_EQ(list.GetRowPhase(), -20.0f);
    EXPECT_EQ(list.GetFirstShown(), 1);
}

TEST_F(VxScrollListTest, AnEightFrameGlideMovesByOneToEightThirtySixths)
{
    list.rowHeight = 72; // 2 units a thirty-sixth
    // Negative rows go towards the end of the list. The first row changes at once and the offset
    // holds the picture back by a full row, then runs down to 0.
    ASSERT_TRUE(list.ScrollBy(-1, 8, false));
    EXPECT_EQ(list.GetFirst(), 1);
    EXPECT_FLOAT_EQ(list.GetOffset(), 72.0f) << "it starts from the whole amount";
    EXPECT_FALSE(list.ScrollBy(-1, 8, false)) << "not while a motion runs";
    std::vector<float> steps;
    float before = list.GetOffset();
    for (int i = 0; i < 8; ++i) {
        frame();
        steps.push_back(before - list.GetOffset());
        before = list.GetOffset();
    }
    // The eight steps add up to 2 * 36 = 72, so the glide ends on exactly 0.
    EXPECT_EQ(steps, (std::vector<float>{2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(list.motion, VxScrollList::kMotionNone);
    EXPECT_EQ(events.edges, (std::vector<std::int32_t>{0})) << "told once, at the end";
}

TEST_F(VxScrollListTest, ScrollingStopsAtTheEndsOrWraps)
{
    struct Case {
        const char* name;
        std::int32_t first, cursor, rows;
        bool wrap;
        bool moved;
        std::int32_t firstAfter, cursorAfter;
    };
    // Rows are negative towards the end. From 14, three rows would give 17, past the limit of 16,
    // so only two are moved and the call still counts as a move. A wrap also puts the cursor on
    // the outermost row, 0 or 3.
    const Case cases[] = {
        {"last row, no wrap", 16, 3, -1, false, false, 16, 3},
        {"last row, wrap to the top", 16, 3, -1, true, true, 0, 0},
        {"first row, no wrap", 0, 0, 1, false, false, 0, 0},
        {"first row, wrap to the end", 0, 0, 1, true, true, 16, 3},
        {"three rows cut at the end", 14, 1, -3, false, true, 16, 1},
        {"zero rows", 5, 1, 0, true, false, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A glide started by the previous case would make ScrollBy refuse this one.
        list.StopMotion();
        list.first = c.first;
        list.cursor = c.cursor;
        EXPECT_EQ(list.ScrollBy(c.rows, 8, c.wrap), c.moved);
        EXPECT_EQ(list.GetFirst(), c.firstAfter);
        EXPECT_EQ(list.GetCursor(), c.cursorAfter);
    }
    // Stopped first so that the refusal below comes from being disabled and not from a running
    // motion.
    list.StopMotion();
    list.SetEnabled(false);
    EXPECT_FALSE(list.ScrollBy(1, 8, false)) << "disabled";
}

TEST_F(VxScrollListTest, AShortTouchOnARowIsATapAndALongOneIsNot)
{
    postListDrag(600, 200, 600, 204, 0);
    EXPECT_EQ(frame(), 0);
    ASSERT_EQ(events.tapTests.size(), 1u);
    EXPECT_NEAR(events.tapTests[0].first, 600.0f, 1e-3f);
    EXPECT_NEAR(events.tapTests[0].second, 200.0f, 1e-3f) << "asked with the start in layout units";
    postListDrag(600, 200, 600, 208, 0);
    // This frame uses the posted drag and ages it. The next finds it not updated and ageing frees
    // it, and the one after finds it gone, so the tap is returned two frames after the last post.
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(frame(), 0) << "released: not updated this frame";
    EXPECT_EQ(frame(), 1) << "gone: the tap completes";
    EXPECT_EQ(frame(), 0);

    // Ten units or more make it a drag; outside the zone nothing starts.
    postListDrag(600, 200, 600, 200, 0);
    frame();
    postListDrag(600, 200, 600, 211, 0);
    frame();
    EXPECT_EQ(list.moved, 1);
    // Three frames are enough for the drag to age out as the tap did, yet no tap is returned once
    // moved is set.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), 0);
    events.tapTests.clear();
    // x 300 is left of the zone's edge at 376, so the tap test is not even asked.
    postListDrag(300, 200, 300, 200, 0);
    frame();
    EXPECT_TRUE(events.tapTests.empty());
    EXPECT_EQ(list.trackedDrag, -1);
}

TEST_F(VxScrollListTest, ADragMovesTheRowsAndStopsAtTheTop)
{
    // Downward at the first row: held at 0.
    postListDrag(600, 200, 600, 200, 0);
    frame();
    for (float y : {215.0f, 260.0f, 330.0f}) {
        postListDrag(600, 200, 600, y, 0);
        frame();
        EXPECT_EQ(list.GetFirst(), 0);
        EXPECT_FLOAT_EQ(list.GetOffset(), 0.0f);
    }
    // Lets the first drag age out. The next posts use the same id and would otherwise carry on
    // with it.
    frame();
    frame();
    frame();

    // Upward: the rows follow and pass a row once half of it has gone.
    list.SetCursor(2);
    postListDrag(600, 400, 600, 400, 0);
    frame();
    // The movement that passes the ten-unit limit does not shift the rows; they follow from 385
    // on, so 355 gives -30.
    postListDrag(600, 400, 600, 385, 0); // moved
    frame();
    postListDrag(600, 400, 600, 355, 0); // 30 up
    frame();
    EXPECT_NEAR(list.GetOffset(), -30.0f, 1e-3f);
    postListDrag(600, 400, 600, 335, 0); // 50 up: a row crossed
    frame();
    EXPECT_EQ(list.GetFirst(), 1);
    // The cursor goes from 2 to 1 as the first row goes from 0 to 1, so it stays on item 2.
    EXPECT_EQ(list.GetCursor(), 1);
    // From 385 to 335 is 50 up, more than half of 80, so a row is passed and the offset becomes
    // -50 + 80 = 30.
    EXPECT_NEAR(list.GetOffset(), 30.0f, 1e-3f);
    EXPECT_EQ(events.edges, (std::vector<std::int32_t>{0}));
    // Outside the zone's columns the rows wait; the first frame back only re-enters.
    postListDrag(600, 400, 300, 300, 0);
    frame();
    EXPECT_EQ(list.inZone, 0);
    postListDrag(600, 400, 600, 325, 0);
    frame();
    EXPECT_NEAR(list.GetOffset(), 30.0f, 1e-3f);
    // Let go slowly inside: it snaps back over 8 frames.
    postListDrag(600, 400, 600, 320, 2);
    frame();
    // Only the 5 units from 325 to 320 count, so 30 goes down to 25.
    EXPECT_NEAR(list.GetOffset(), 25.0f, 1e-3f);
    frame();
    frame();
    EXPECT_EQ(list.motion, VxScrollList::kMotionSnapBack);
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_EQ(list.motion, VxScrollList::kMotionNone);
    EXPECT_FLOAT_EQ(list.GetOffset(), 0.0f);
    EXPECT_EQ(list.GetFirst(), 1);
}

TEST_F(VxScrollListTest, AFlingLosesAQuarterAtEachRowAndStopsOnABoundary)
{
    list.motion = VxScrollList::kMotionFling;
    list.flingVelocity = -40;
    std::vector<float> speeds;
    // The limit of 400 makes a fling that does not end fail the assertion below instead of looping
    // on.
    for (int i = 0; i < 400 && list.motion == VxScrollList::kMotionFling; ++i) {
        const std::int32_t first = list.GetFirst();
        // Read before the frame because the crossing itself cuts the speed: the values noted are
        // -40, -30, -22.5 and so on.
        const float speed = list.flingVelocity;
        frame();
        if (list.GetFirst() != first)
            speeds.push_back(speed);
    }
    ASSERT_EQ(list.motion, VxScrollList::kMotionNone);
    EXPECT_FLOAT_EQ(list.GetOffset(), 0.0f);
    ASSERT_GE(speeds.size(), 2u);
    for (std::size_t k = 0; k < speeds.size(); ++k)
        EXPECT_NEAR(speeds[k], -40.0f * std::pow(0.75f, static_cast<float>(k)), 1e-3f) << "crossing " << k;
    // Ten losses leave 2.25 and eleven about 1.69, so the fling can die out before it reaches 16,
    // the last first row.
    EXPECT_LE(std::fabs(list.flingVelocity), 2.0f) << "it stopped once its step was 2 or less";
    // It began at row 0 and each row crossed gives one on-change call, so the two numbers agree.
    EXPECT_EQ(static_cast<std::int32_t>(events.edges.size()), list.GetFirst());

    // A fling towards the first row stops there.
    list.first = 1;
    list.cursor = 1;
    list.offset = 0;
    list.motion = VxScrollList::kMotionFling;
    // A positive speed goes towards the first row. One row of 80 is used up within two frames at
    // 60, and the rest is cut off at the top.
    list.flingVelocity = 60;
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(list.GetFirst(), 0);
    EXPECT_FLOAT_EQ(list.GetOffset(), 0.0f);
    EXPECT_EQ(list.motion, VxScrollList::kMotionNone);
}

TEST_F(VxScrollListTest, AQuickReleaseFlingsAndTheMouseDragsToo)
{
    postListDrag(600, 400, 600, 400, 0);
    frame();
    postListDrag(600, 400, 600, 380, -50);
    frame();
    postListDrag(600, 400, 600, 360, -50);
    frame();
    frame();
    frame();
    EXPECT_EQ(list.motion, VxScrollList::kMotionFling);
    // The posted velocity is brought to layout units and a quarter of it becomes the fling's
    // speed.
    EXPECT_FLOAT_EQ(list.flingVelocity, -50.0f / kLayoutSpaceScale * 0.25f);
    list.StopMotion();

    // The mouse: button 0 held is touch 0, its movement the velocity.
    CardPointer mouse;
    const float sx = layoutToScreenX(600);
    mouse.sample(sx, layoutToScreenY(400), true);
    frame();
    // The first move, from 400 to 390, is just the ten units that make it a drag. The last, from
    // 330 to 270, gives the speed of 60.
    for (float y : {390.0f, 370.0f, 330.0f, 270.0f}) {
        mouse.sample(sx, layoutToScreenY(y), true);
        frame();
    }
    EXPECT_GE(list.GetFirst(), 1) << "the rows followed the pointer";
    // The release sample adds no record, so its frame is already the one without an update and a
    // second frame is enough to start the fling.
    mouse.sample(sx, layoutToScreenY(270), false);
    frame();
    frame();
    EXPECT_EQ(list.motion, VxScrollList::kMotionFling) << "let go while moving 60 a frame";
}

} // namespace
} // namespace cardkit
