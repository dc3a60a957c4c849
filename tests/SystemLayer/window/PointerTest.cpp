// Mouse control of layout screens: the rectangle test, slot hit tests and the
// scroll bar, over a pointer record set frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "PointerScript.h"
#include "SystemLayer/window/MenuCursor.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/SystemSound.h"

namespace {

std::vector<std::int32_t> g_pointerSounds;
void recordPointerSound(std::int32_t n) { g_pointerSounds.push_back(n); }

using Pointer = windowtest::PointerFrame;

// The pointer record is global, and mouseScrollBarDrag also remembers a thumb drag from one call
// to the next. release runs last in SetUp and first in TearDown, so a test starts with the button
// up and no drag, and leaves none behind.
class PointerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pointerSounds.clear();
        uiSetSystemSoundFunc(recordPointerSound);
        mouseStateGet() = MouseState{};
        release();
    }
    void TearDown() override
    {
        release();
        uiSetSystemSoundFunc(nullptr);
        mouseStateGet() = MouseState{};
    }
    static void set(const Pointer& p) { windowtest::setPointer(p); }
    // Ends any thumb drag a test left (the drag record is shared).
    static void release()
    {
        set({0, 0});
        // The drag ends when the bar is called with the button up, so changing the pointer record
        // alone is not enough. Two positions with half the list shown make this a bar that can
        // scroll; one with a single position or everything shown takes no steps.
        mouseScrollBarDrag(0, 0, 10, 10, 0.5f, 2, 0, false);
    }
};

TEST_F(PointerTest, RectanglesIncludeTheirEdges)
{
    struct Case {
        float x, y;
        bool inside;
    };
    // The rectangle runs from 100 to 150 across and from 200 to 240 down, both ends included, so
    // half a unit beyond a side is already outside.
    const Case cases[] = {{100, 200, true},   {150, 240, true},  {125, 220, true},   {99.5f, 220, false},
                          {150.5f, 220, false}, {125, 199.5f, false}, {125, 240.5f, false}, {-1, -1, false}};
    for (const Case& test : cases) {
        set({test.x, test.y});
        EXPECT_EQ(mouseInRect(100, 200, 50, 40), test.inside) << test.x << "," << test.y;
    }
}

TEST_F(PointerTest, SlotsFollowTheMovingPointerAndTakeClicksOnItemsOnly)
{
    struct Case {
        const char* what;
        Pointer pointer;
        bool rows; // the horizontal variant
        std::int32_t rowBefore;
        bool result;
        std::int32_t rowAfter;
        std::vector<std::int32_t> sounds;
    };
    // Slots 200 x 40 at (100, 100), one every 50, five slots; three items.
    const Case cases[] = {
        {"hover moves the cursor with the sound", {150, 160, true}, false, 0, false, 1, {7}},
        {"a still pointer does not", {150, 160, false}, false, 0, false, 0, {}},
        {"hovering the selected row is silent", {150, 160, true}, false, 1, false, 1, {}},
        {"between slots nothing", {150, 145, true}, false, 0, false, 0, {}},
        {"a click selects and reports", {150, 210, false, true}, false, 0, true, 2, {}},
        {"a moving click sounds, selects and reports", {150, 210, true, true}, false, 0, true, 2, {7}},
        {"a slot past the items ignores hover", {150, 260, true}, false, 0, false, 0, {}},
        {"a slot past the items ignores a click", {150, 310, false, true}, false, 1, false, 1, {}},
        {"a row of slots: the second", {175, 120, true, true}, true, 0, true, 1, {7}},
        {"a row of slots: past the items", {275, 120, true, true}, true, 0, false, 0, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        g_pointerSounds.clear();
        set(test.pointer);
        // The vertical slots start at y 100, 150, 200, 250 and 300 and are 40 high, so 160 is in
        // slot 1, 145 in a gap and 260 in slot 3, past the three items. Rows 1 and 2 are accepted
        // although the top is 4, so the item count is compared with the slot alone and not with
        // top + slot.
        MenuCursor cursor{4, test.rowBefore};
        bool result = test.rows ? mouseListHitTestRows(100, 100, 40, 40, 5, 50, &cursor, 3, 0, 7)
                                : mouseListHitTest(100, 100, 200, 40, 5, 50, &cursor, 3, 0, 7);
        EXPECT_EQ(result, test.result);
        EXPECT_EQ(cursor.row, test.rowAfter);
        EXPECT_EQ(cursor.top, 4) << "the top is never changed";
        EXPECT_EQ(g_pointerSounds, test.sounds);
    }
}

// A bar 20 x 400 at (1000, 100) over 5 positions with a fifth of the list
// shown: a step is 80 pixels and the thumb 80 pixels long at 80 x position.
constexpr std::int32_t kBarX = 1000, kBarY = 100, kBarW = 20, kBarH = 400, kCount = 5;
constexpr float kShown = 0.2f;

// The answer is a number of steps and nothing is moved here, so the caller passes the new position
// in its next call, as the drag test does.
std::int32_t bar(std::int32_t position, bool arrows = true)
{
    return mouseScrollBarDrag(kBarX, kBarY, kBarW, kBarH, kShown, kCount, position, arrows);
}

TEST_F(PointerTest, ClicksOnTheBarStepWithinTheList)
{
    struct Case {
        const char* what;
        std::int32_t position;
        float y;
        std::int32_t steps;
    };
    // At position 2 the thumb covers 100 + 160 = 260 to 340, so 150 is above it and 450 below. At
    // position 0 it starts at 100 and at position 4 it ends at 500, so those edges of the bar are
    // on the thumb. The arrows lie outside the bar, around 80 and 520.
    const Case cases[] = {
        {"above the thumb", 2, 150, -1},
        {"below the thumb", 2, 450, 1},
        {"on the thumb", 2, 300, 0},
        {"the top edge at the first position", 0, 100, 0},
        {"the bottom edge at the last position", 4, 500, 0},
        {"the up arrow", 2, 80, -1},
        {"the up arrow at the first position", 0, 80, 0},
        {"the down arrow", 2, 520, 1},
        {"the down arrow at the last position", 4, 520, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        set({1010, test.y, false, true});
        EXPECT_EQ(bar(test.position), test.steps);
        // A press on the thumb starts a drag that would otherwise carry into the next case.
        release();
    }
    set({1010, 80, false, true});
    EXPECT_EQ(bar(2, false), 0) << "no arrows asked for";
}

TEST_F(PointerTest, ADraggedThumbStepsByWholeStepLengthsAndKeepsTheRest)
{
    set({1010, 120, false, true});
    EXPECT_EQ(bar(0), 0) << "the press on the thumb starts the drag";
    set({1010, 320, true, false, true});
    // From 120 to 320 is 200 units: two steps of 80, with 40 kept. The 40 units of the next frame
    // then complete a third step.
    EXPECT_EQ(bar(0), 2) << "2.5 step lengths in one frame";
    set({1010, 360, true, false, true});
    EXPECT_EQ(bar(2), 1) << "the kept half step and another half";
    set({1010, 700, true, false, true});
    EXPECT_EQ(bar(3), 0) << "outside the enlarged rectangle the drag pauses";
    set({1010, 530, true, false, true});
    // The paused frame used up no movement: 530 - 360 = 170 is more than two step lengths, but
    // position 4 is the last, so the answer is cut to 1.
    EXPECT_EQ(bar(3), 1) << "back inside: 170 pixels, but only one position is left";
    set({1010, 100, true, false, true});
    EXPECT_EQ(bar(4), -4) << "and back to the start, never past it";
    set({1010, 20, true, false, true});
    EXPECT_EQ(bar(0), 0);
    set({1010, 100, true});
    EXPECT_EQ(bar(0), 0) << "released: the drag ends";
    set({1010, 300, true, false, true});
    // The thumb at position 0 covers 100 to 180, and the button did not go down in this frame; a
    // drag starts with a press on the thumb.
    EXPECT_EQ(bar(0), 0) << "holding elsewhere starts nothing";
}

TEST_F(PointerTest, BarsThatShowEverythingOrHaveNoHeightTakeNoSteps)
{
    set({1010, 450, false, true});
    // A press at 450 is below the thumb and would step by 1 on an ordinary bar at position 0, so
    // these zeros come from the single position, the full share and the negative position.
    EXPECT_EQ(mouseScrollBarDrag(kBarX, kBarY, kBarW, kBarH, 0.2f, 1, 0, true), 0) << "one position";
    EXPECT_EQ(mouseScrollBarDrag(kBarX, kBarY, kBarW, kBarH, 1.0f, 5, 0, true), 0) << "all shown";
    EXPECT_EQ(mouseScrollBarDrag(kBarX, kBarY, kBarW, kBarH, 0.2f, 5, -1, true), 0) << "no position";

    // A bar of height 0: the press at its top is on the thumb; dragging far
    // makes no steps (the step length is 0) and returns.
    set({1010, 100, false, true});
    EXPECT_EQ(mouseScrollBarDrag(kBarX, kBarY, kBarW, 0, 0.2f, 5, 2, false), 0);
    set({1010, 120, true, false, true});
    EXPECT_EQ(mouseScrollBarDrag(kBarX, kBarY, kBarW, 0, 0.2f, 5, 2, false), 0);
}

TEST_F(PointerTest, TheScrollBarMovesACursorAndItsArrowsPage)
{
    struct Case {
        const char* what;
        Pointer pointer;
        // The position only places the thumb and is independent of the cursor. With 20 positions a
        // step is 20 units and the thumb is 100 long, so at position 10 it covers 300 to 400 and a
        // press at 101 is above it.
        std::int32_t position;
        MenuCursor before, after;
        bool sound;
    };
    // 20 items, 5 rows shown; the bar over 20 positions with a quarter shown.
    const Case cases[] = {
        {"the up arrow pages back", {1010, 80, false, true}, 8, {8, 2}, {3, 2}, false},
        {"the up arrow at the start still pages", {1010, 80, false, true}, 0, {2, 1}, {0, 0}, false},
        {"the down arrow pages forward", {1010, 520, false, true}, 3, {3, 2}, {8, 2}, false},
        {"the down arrow stops at the last window", {1010, 520, false, true}, 12, {12, 1}, {15, 4}, false},
        {"below the thumb steps the selection", {1010, 450, false, true}, 0, {0, 4}, {1, 4}, true},
        {"above the thumb steps back", {1010, 101, false, true}, 10, {10, 0}, {9, 0}, true},
        {"the last item stays selected", {1010, 450, false, true}, 0, {15, 4}, {15, 4}, true},
        {"a click on the thumb does nothing", {1010, 105, false, true}, 0, {0, 3}, {0, 3}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        g_pointerSounds.clear();
        set(test.pointer);
        MenuCursor cursor = test.before;
        // A press on the bar steps the selection by one with sound 2 and, unlike a pad step, does
        // not wrap at the last item. An arrow silently moves the top by the 5 visible rows, even
        // when the thumb is at position 0. 12 + 5 = 17 is past the last top of 15, so the cursor
        // goes to {15, 4}, the last item.
        mouseListScroll(kBarX, kBarY, kBarW, kBarH, 0.25f, 20, test.position, &cursor, 5, true);
        EXPECT_EQ(cursor.top, test.after.top);
        EXPECT_EQ(cursor.row, test.after.row);
        EXPECT_EQ(g_pointerSounds, test.sound ? std::vector<std::int32_t>{2} : std::vector<std::int32_t>{});
        release();
    }
}

TEST_F(PointerTest, ArrowHalvesPageTheCursor)
{
    struct Case {
        Pointer pointer;
        MenuCursor before, after;
    };
    // A rectangle 40 x 100 at (0, 200); 20 items, 5 rows shown.
    const Case cases[] = {
        {{20, 220, false, true}, {8, 3}, {3, 3}},
        {{20, 220, false, true}, {2, 3}, {0, 0}},
        {{20, 280, false, true}, {8, 3}, {13, 3}},
        {{20, 280, false, true}, {13, 3}, {15, 4}},
        {{20, 250, false, true}, {8, 3}, {8, 3}},  // the middle line
        {{20, 220, true, false}, {8, 3}, {8, 3}},  // no click
        {{60, 220, false, true}, {8, 3}, {8, 3}},  // outside
    };
    for (const Case& test : cases) {
        set(test.pointer);
        MenuCursor cursor = test.before;
        // The halves meet at y 250: above it the top goes back by 5, below it forward by 5, and
        // the row is kept. A page that would overshoot selects the end of the list instead: 2 - 5
        // gives {0, 0} and 13 + 5 gives {15, 4}.
        mouseListScrollArrows(0, 200, 40, 100, &cursor, 5, 20);
        EXPECT_EQ(cursor.top, test.after.top) << test.pointer.x << "," << test.pointer.y;
        EXPECT_EQ(cursor.row, test.after.row) << test.pointer.x << "," << test.pointer.y;
    }
    EXPECT_TRUE(g_pointerSounds.empty());

    // A list shorter than its window keeps its top at 0.
    set({20, 280, false, true});
    MenuCursor cursor{0, 0};
    mouseListScrollArrows(0, 200, 40, 100, &cursor, 5, 3);
    // The last top would be 3 - 5 = -2, so it is held at 0 and the row goes to item 2, the last
    // one, rather than to row 4.
    EXPECT_EQ(cursor.top, 0);
    EXPECT_EQ(cursor.row, 2);
}

TEST_F(PointerTest, PointerStateReportsThePositionAndTheButtonsPress)
{
    set({640, 360, false, true});
    float x = 0, y = 0;
    EXPECT_EQ(pointerGetState(0, &x, &y), 1);
    EXPECT_EQ(x, 640.0f);
    EXPECT_EQ(y, 360.0f);
    // Null is accepted for both outputs or for x alone, so a caller can ask about a button without
    // taking the position.
    EXPECT_EQ(pointerGetState(1, nullptr, nullptr), 0);
    EXPECT_EQ(pointerGetState(8, nullptr, &y), 0);
}

} // namespace
