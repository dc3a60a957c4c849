// One navigation step of a list selection, and the decide and cancel tests
// that go with it.
//
// A key becomes one of four actions by the flags (0x100: up/down step and
// left/right turn a window; 0x200: the other way round; 0x80 with 0x200
// reverses both pairs). Stepping wraps at both ends of the list; turning a
// window never wraps.
#include "SystemLayer/window/MenuCursor.h"

#include <algorithm>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/SystemSound.h"

namespace {

constexpr std::uint32_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8;

constexpr std::int32_t kMenuCursorSoundDecide = 1;
constexpr std::int32_t kSoundCursor = 2;
constexpr std::int32_t kMenuCursorSoundCancel = 3;
constexpr std::int32_t kSoundCancelSecond = 6;

enum class Action { None, StepBack, StepForward, WindowBack, WindowForward };

// A key counts when it was pressed this frame or its key repeat fired.
bool keyDown(const VxPadState* pad, std::uint32_t key)
{
    return VxPad_IsTriggered(pad, key) != 0 || VxPad_IsRepeat(pad, key) != 0;
}

// Turns the pad state into at most one action. 0x114 lets up and down step and ignores left and
// right; 0x2A4 takes left and right alone, and there left steps forward because of 0x80.
Action decode(std::uint32_t flags, const VxPadState* pad)
{
    // The first enabled key that is down decides; up, down, left, right.
    struct Key {
        std::uint32_t bit, axis;
        int column; // 0 up, 1 down, 2 left, 3 right
    };
    const Key keys[] = {{kUp, kMenuCursorVertical, 0},
                        {kDown, kMenuCursorVertical, 1},
                        {kLeft, kMenuCursorHorizontal, 2},
                        {kRight, kMenuCursorHorizontal, 3}};
    for (const Key& key : keys) {
        if ((flags & key.axis) == 0 || !keyDown(pad, key.bit))
            continue;
        // Tested before 0x200, so when both step flags are set this one wins and the reversed flag
        // has no effect.
        if (flags & kMenuCursorUpDownSteps) {
            static constexpr Action table[] = {Action::StepBack, Action::StepForward, Action::WindowBack,
                                               Action::WindowForward};
            return table[key.column];
        }
        if (flags & kMenuCursorLeftRightSteps) {
            static constexpr Action plain[] = {Action::WindowBack, Action::WindowForward, Action::StepBack,
                                               Action::StepForward};
            static constexpr Action reversed[] = {Action::WindowForward, Action::WindowBack, Action::StepForward,
                                                  Action::StepBack};
            return (flags & kMenuCursorReversed) ? reversed[key.column] : plain[key.column];
        }
        // An enabled key is down but neither step flag is set: the search ends here without trying
        // the remaining keys.
        return Action::None;
    }
    return Action::None;
}

// v is the number of visible rows and n the number of items. The examples below use v = 5 and n =
// 12.
void apply(MenuCursor* cursor, Action action, std::int32_t v, std::int32_t n, std::int32_t lowestTop)
{
    std::int32_t& top = cursor->top;
    std::int32_t& row = cursor->row;
    switch (action) {
    case Action::StepBack:
        if (row > 0)
            --row;
        else
            --top;
        // From top 0, row 0 the top falls to -1, and the selection wraps to top 7, row 4, which is
        // item 11. A list shorter than the window wraps to its last item instead, and an empty one
        // to row 0.
        if (top < lowestTop) {
            if (n >= v) {
                top = n - v;
                row = v - 1;
            } else {
                top = 0;
                row = std::max(n - 1, 0);
            }
        }
        break;
    case Action::StepForward:
        if (row < v - 1)
            ++row;
        else
            ++top;
        // From top 7, row 4 the top becomes 8, and 8 + 4 passes the last item 11, so the selection
        // returns to item 0. An empty list ends up here too and stays at 0.
        if (top + row > n - 1) {
            top = 0;
            row = 0;
        }
        break;
    case Action::WindowBack:
        // Tested before the top moves: a turn from top 3 reaches top 0 and keeps the row, and the
        // next turn moves the row to 0.
        if (top == 0)
            row = 0;
        top = std::max(top - v, 0);
        break;
    case Action::WindowForward:
        // The row jumps to the last item when the list is shorter than the window or already
        // stands at its last full window. This has to look at the top before it is advanced.
        if (n < v)
            row = std::max(n - 1, 0);
        else if (top == n - v)
            row = v - 1;
        // Top 0 goes to 5, then to 10, which is cut to 7 so that the window stays full.
        top += v;
        if (top + v > n)
            top = n < v ? 0 : n - v;
        break;
    case Action::None:
        break;
    }
}

void move(MenuCursor* cursor, std::int32_t v, std::int32_t n, std::int32_t lowestTop, std::uint32_t flags,
          const VxPadState* pad)
{
    if (cursor == nullptr)
        return;
    if (pad == nullptr)
        pad = VxPad_Get(0);
    Action action = decode(flags, pad);
    if (action == Action::None)
        return;
    apply(cursor, action, v, n, lowestTop);
    uiPlaySystemSound(kSoundCursor);
}

} // namespace

void menuCursorClear(MenuCursor* cursor)
{
    if (cursor != nullptr)
        *cursor = MenuCursor{};
}

void menuCursorSet(MenuCursor* cursor, std::int32_t top, std::int32_t row)
{
    if (cursor == nullptr)
        return;
    // Top 10 with row -3 becomes top 7, row 0; top 2 with row -5 would be -3 and is raised to 0.
    if (row < 0) {
        top += row;
        row = 0;
    }
    cursor->top = std::max(top, 0);
    cursor->row = row;
}

void menuCursorSetRow(MenuCursor* cursor, std::int32_t row)
{
    if (cursor != nullptr)
        cursor->row = std::max(row, 0);
}

std::int32_t menuCursorSetTop(MenuCursor* cursor, std::int32_t top)
{
    // Stored as given, without the lower limit that menuCursorSet applies.
    if (cursor != nullptr)
        cursor->top = top;
    return top;
}

void menuCursorMove(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count, std::uint32_t flags,
                    const VxPadState* pad)
{
    move(cursor, visibleRows, count, 0, flags, pad);
}

void menuCursorMoveBounded(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count, std::int32_t lowestTop,
                           std::uint32_t flags, const VxPadState* pad)
{
    move(cursor, visibleRows, count, lowestTop, flags, pad);
}

void menuCursorRemoveRow(MenuCursor* cursor, std::int32_t, std::int32_t count)
{
    if (cursor == nullptr)
        return;
    std::int32_t& top = cursor->top;
    std::int32_t& row = cursor->row;
    // The selected item still exists, so neither value changes.
    if (top + row + 1 <= count)
        return;
    // The top item still exists, so the window stays and the row moves up to the last item: top 3,
    // row 4 with 7 items left becomes row 3, item 6.
    if (count - top - 1 >= 0) {
        row = count - top - 1;
    } else if (top == 0) {
        row = 0;
    } else {
        --top;
        --row;
        if (row < 0) {
            row = 0;
            --top;
        }
        top = std::max(top, 0);
    }
}

bool menuCursorDecidePressed(const VxPadState* pad, bool withSound)
{
    if (pad == nullptr)
        pad = VxPad_Get(0);
    if (VxPad_IsTriggered(pad, vxPadDecideMask) == 0)
        return false;
    if (withSound)
        uiPlaySystemSound(kMenuCursorSoundDecide);
    return true;
}

bool menuCursorCancelPressed(const VxPadState* pad, std::int32_t soundKind, bool withSound)
{
    if (pad == nullptr)
        pad = VxPad_Get(0);
    // The mouse button is read apart from the pad, so it counts whichever pad the caller passed.
    bool pressed = VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || VxPad_GetPointer()->pressed[1] != 0;
    if (pressed && withSound) {
        // Other kinds stay silent, but the press is still reported.
        if (soundKind == 0)
            uiPlaySystemSound(kMenuCursorSoundCancel);
        else if (soundKind == 1)
            uiPlaySystemSound(kSoundCancelSecond);
    }
    return pressed;
}
