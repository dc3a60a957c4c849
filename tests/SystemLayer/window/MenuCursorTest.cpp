// The menu cursor: one navigation step per frame from the pad, and the decide
// and cancel tests with their sounds.
#include <gtest/gtest.h>

#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/MenuCursor.h"
#include "SystemLayer/window/SystemSound.h"

namespace {

// One bit per direction, so a case can press two keys at once; kUp | kDown and kUp | kRight check
// which key wins.
constexpr std::uint32_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8;

// recordSound is given nothing but the sound number, so what it hears is kept at namespace scope.
// The checks compare the whole vector, so it must be cleared before a group of calls whose sounds
// are counted.
std::vector<std::int32_t> g_played;
void recordSound(std::int32_t n) { g_played.push_back(n); }

// The sound function and the mouse record are global and outlive a test. Both are reset before and
// after, because the decide and cancel calls read the mouse as well as the pad, and a click left
// over would make them answer true.
class MenuCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_played.clear();
        uiSetSystemSoundFunc(recordSound);
        mouseStateGet() = MouseState{};
    }
    void TearDown() override
    {
        uiSetSystemSoundFunc(nullptr);
        mouseStateGet() = MouseState{};
    }
    // A pad whose keys were pressed this frame, or only repeat.
    static VxPadState pad(std::uint32_t pressed, std::uint32_t repeat = 0)
    {
        VxPadState p;
        p.valid = 1;
        p.triggered = pressed;
        // A key passed as repeat is held but not triggered, so a move that looked at triggered
        // alone would fail the key repeat case.
        p.held = pressed | repeat;
        p.repeat = repeat;
        return p;
    }
};

TEST_F(MenuCursorTest, EachFlagCombinationTurnsKeysIntoStepsAndWindowTurns)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        // lowestTop also chooses the function under test: 0 runs menuCursorMove, and another value
        // goes to menuCursorMoveBounded as its limit.
        std::int32_t visible, count, lowestTop;
        MenuCursor start;
        std::uint32_t pressed, repeat;
        MenuCursor expected;
        bool sound;
    };
    // A cursor is {top, row} and selects item top + row. With 20 items and 6 visible rows the last
    // top is 20 - 6 = 14, so {14, 5} is item 19 and a step down from it gives {0, 0}. A window
    // turn moves the top by 6: 3 becomes 9, while 12 + 6 = 18 is cut to 14. The row jumps to the
    // end of the list only when the top can go no further.
    const Case cases[] = {
        // Vertical list 0x114.
        {"down steps", 0x114, 6, 20, 0, {0, 2}, kDown, 0, {0, 3}, true},
        {"down at the last visible row scrolls", 0x114, 6, 20, 0, {0, 5}, kDown, 0, {1, 5}, true},
        {"down past the last item wraps to the start", 0x114, 6, 20, 0, {14, 5}, kDown, 0, {0, 0}, true},
        {"up at the start wraps to the last window", 0x114, 6, 20, 0, {0, 0}, kUp, 0, {14, 5}, true},
        {"up at the first visible row scrolls", 0x114, 6, 20, 0, {3, 0}, kUp, 0, {2, 0}, true},
        {"a key repeat counts as a press", 0x114, 6, 20, 0, {0, 2}, 0, kDown, {0, 3}, true},
        {"left and right take no part", 0x114, 6, 20, 0, {0, 2}, kRight, 0, {0, 2}, false},
        {"up wins over down", 0x114, 6, 20, 0, {0, 2}, kUp | kDown, 0, {0, 1}, true},
        {"short list: up from the first selects the last", 0x114, 6, 3, 0, {0, 0}, kUp, 0, {0, 2}, true},
        {"short list: down from the last returns to the first", 0x114, 6, 3, 0, {0, 2}, kDown, 0, {0, 0}, true},
        {"empty list: down", 0x114, 6, 0, 0, {0, 0}, kDown, 0, {0, 0}, true},
        {"empty list: up", 0x114, 6, 0, 0, {0, 0}, kUp, 0, {0, 0}, true},
        // Vertical list whose left and right turn windows 0x134.
        {"right turns a window forward", 0x134, 6, 20, 0, {3, 2}, kRight, 0, {9, 2}, true},
        {"right stops at the last window", 0x134, 6, 20, 0, {12, 2}, kRight, 0, {14, 2}, true},
        {"right on the last window selects its last row", 0x134, 6, 20, 0, {14, 2}, kRight, 0, {14, 5}, true},
        {"right on a short list selects the last item", 0x134, 6, 3, 0, {0, 0}, kRight, 0, {0, 2}, true},
        {"left turns a window back", 0x134, 6, 20, 0, {9, 2}, kLeft, 0, {3, 2}, true},
        {"left stops at the start", 0x134, 6, 20, 0, {3, 2}, kLeft, 0, {0, 2}, true},
        {"left at the start selects the first row and still sounds", 0x134, 6, 20, 0, {0, 2}, kLeft, 0, {0, 0}, true},
        {"left at the first row changes nothing and still sounds", 0x134, 6, 20, 0, {0, 0}, kLeft, 0, {0, 0}, true},
        {"up beats right", 0x134, 6, 20, 0, {3, 2}, kUp | kRight, 0, {3, 1}, true},
        // Horizontal row 0x224: up and down take no part.
        {"row: right steps", 0x224, 3, 3, 0, {0, 0}, kRight, 0, {0, 1}, true},
        {"row: left from the first wraps", 0x224, 3, 3, 0, {0, 0}, kLeft, 0, {0, 2}, true},
        {"row: up does nothing", 0x224, 3, 3, 0, {0, 1}, kUp, 0, {0, 1}, false},
        // Horizontal pair, reversed 0x2A4.
        {"pair: left selects the later choice", 0x2A4, 2, 2, 0, {0, 0}, kLeft, 0, {0, 1}, true},
        {"pair: right selects the earlier choice, wrapping", 0x2A4, 2, 2, 0, {0, 0}, kRight, 0, {0, 1}, true},
        {"pair: right from the later one", 0x2A4, 2, 2, 0, {0, 1}, kRight, 0, {0, 0}, true},
        // Neither 0x100 nor 0x200: no action, no later key tried.
        {"no step kind: nothing", 0x34, 6, 20, 0, {0, 2}, kDown | kRight, 0, {0, 2}, false},
        // Bounded: one visible row over 11 items, lowest top 10.
        {"bounded: down from 10 wraps to 0", 0x114, 1, 11, 10, {10, 0}, kDown, 0, {0, 0}, true},
        {"bounded: up from 0 goes to 10", 0x114, 1, 11, 10, {0, 0}, kUp, 0, {10, 0}, true},
        {"bounded: up from 10 stays at 10", 0x114, 1, 11, 10, {10, 0}, kUp, 0, {10, 0}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        g_played.clear();
        MenuCursor cursor = test.start;
        VxPadState p = pad(test.pressed, test.repeat);
        if (test.lowestTop != 0)
            menuCursorMoveBounded(&cursor, test.visible, test.count, test.lowestTop, test.flags, &p);
        else
            menuCursorMove(&cursor, test.visible, test.count, test.flags, &p);
        EXPECT_EQ(cursor.top, test.expected.top);
        EXPECT_EQ(cursor.row, test.expected.row);
        // Comparing the whole vector also checks that one call makes one step: two keys at once
        // must still give a single sound 2.
        EXPECT_EQ(g_played, test.sound ? std::vector<std::int32_t>{2} : std::vector<std::int32_t>{});
    }
}

TEST_F(MenuCursorTest, RemovingRowsBringsTheCursorBackIntoTheList)
{
    struct Case {
        MenuCursor start;
        std::int32_t count;
        MenuCursor expected;
    };
    // The count is the number of items left. {2, 3} selects item 5, which is the last of 6 and
    // stays; with 5 left the last is item 4, so the row drops to 2.
    const Case cases[] = {
        {{2, 3}, 6, {2, 3}},  // still inside
        {{2, 3}, 5, {2, 2}},  // the last item, window unchanged
        {{0, 4}, 0, {0, 0}},  // an empty list at the top
        {{5, 0}, 5, {3, 0}},  // the window moves up past the end
        {{5, 2}, 5, {4, 1}},
        {{1, 0}, 0, {0, 0}},  // the top stays at least 0
    };
    for (const Case& test : cases) {
        MenuCursor cursor = test.start;
        menuCursorRemoveRow(&cursor, 6, test.count);
        EXPECT_EQ(cursor.top, test.expected.top) << test.start.top << "," << test.start.row << " -> " << test.count;
        EXPECT_EQ(cursor.row, test.expected.row) << test.start.top << "," << test.start.row << " -> " << test.count;
    }
}

TEST_F(MenuCursorTest, SettersKeepTheCursorInsideTheList)
{
    MenuCursor cursor{7, 3};
    // A negative row is taken off the top and becomes 0: 5 - 2 gives top 3, and 1 - 4 would give
    // -3, which is cut to 0.
    menuCursorSet(&cursor, 5, -2);
    EXPECT_EQ(cursor.top, 3);
    EXPECT_EQ(cursor.row, 0);
    menuCursorSet(&cursor, 1, -4);
    EXPECT_EQ(cursor.top, 0);
    menuCursorSetRow(&cursor, -1);
    EXPECT_EQ(cursor.row, 0);
    EXPECT_EQ(menuCursorSetTop(&cursor, 4), 4);
    menuCursorClear(&cursor);
    EXPECT_EQ(cursor.top, 0);
    EXPECT_EQ(cursor.row, 0);
}

TEST_F(MenuCursorTest, DecideAndCancelPlayTheirSoundsWhenAsked)
{
    VxPadState decide = pad(vxPadDecideMask);
    VxPadState cancel = pad(vxPadCancelMask);
    VxPadState none = pad(0);
    EXPECT_TRUE(menuCursorDecidePressed(&decide, true));
    EXPECT_TRUE(menuCursorDecidePressed(&decide, false));
    EXPECT_FALSE(menuCursorDecidePressed(&none, true));
    // The record covers all three calls above: the press without sound still answers true but adds
    // no entry, and neither does the empty pad.
    EXPECT_EQ(g_played, std::vector<std::int32_t>{1});

    struct Case {
        std::int32_t kind;
        bool withSound;
        std::vector<std::int32_t> played;
    };
    // The kind picks the sound: 0 plays 3, 1 plays 6, and 2 is silent although a sound was asked
    // for. The answer is true in all four cases, so silence does not mean that cancel was not
    // pressed.
    const Case cases[] = {{0, true, {3}}, {1, true, {6}}, {2, true, {}}, {0, false, {}}};
    for (const Case& test : cases) {
        g_played.clear();
        EXPECT_TRUE(menuCursorCancelPressed(&cancel, test.kind, test.withSound));
        EXPECT_EQ(g_played, test.played) << "kind " << test.kind;
    }
    g_played.clear();
    EXPECT_FALSE(menuCursorCancelPressed(&none, 0, true));
    // Nothing but the mouse changes between this call and the one before, so the true answer comes
    // from the right button. The refused call left no sound, so the single 3 checked below belongs
    // to this one.
    mouseStateGet().pressed[1] = 1;
    EXPECT_TRUE(menuCursorCancelPressed(&none, 0, true)) << "a right click cancels";
    EXPECT_EQ(g_played, std::vector<std::int32_t>{3});

    g_played.clear();
    // The pad is empty, so the answer comes from the mouse record. The flag and the right press
    // stay set until TearDown replaces the record.
    mouseStateGet().clickAsDecide = 1;
    EXPECT_TRUE(menuCursorDecidePressed(&none, true)) << "a click that decided a list row";
    EXPECT_EQ(g_played, std::vector<std::int32_t>{1});
}

} // namespace
