// The selection of every vertical or horizontal list of the game: the first
// visible item (top) and the selected row inside the visible window, moved
// once a frame from the pad by one shared routine so that all lists repeat,
// wrap and sound alike. The selected item is top + row.
#pragma once

#include <cstdint>

struct VxPadState;

struct MenuCursor {
    std::int32_t top;
    std::int32_t row;
};

// Navigation flags; screens pass 0x114, 0x134, 0x224 or 0x2A4.
enum MenuCursorFlags : std::uint32_t {
    kMenuCursorList = 0x4,          // the visible window scrolls over the items
    kMenuCursorVertical = 0x10,     // up and down take part
    kMenuCursorHorizontal = 0x20,   // left and right take part
    kMenuCursorReversed = 0x80,     // with 0x200: both pairs act the other way round
    kMenuCursorUpDownSteps = 0x100, // up/down step, left/right turn a window
    kMenuCursorLeftRightSteps = 0x200, // left/right step, up/down turn a window
};

void menuCursorClear(MenuCursor* cursor);
// A negative row moves the top back by that much (the top stays at least 0).
void menuCursorSet(MenuCursor* cursor, std::int32_t top, std::int32_t row);
void menuCursorSetRow(MenuCursor* cursor, std::int32_t row);
// Stores the top and returns it.
std::int32_t menuCursorSetTop(MenuCursor* cursor, std::int32_t top);

// One navigation step from this frame's keys (pad null: pad 0); plays the
// cursor sound whenever a key made an action, even one that changes nothing.
void menuCursorMove(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count, std::uint32_t flags,
                    const VxPadState* pad);
// The same, except that stepping back wraps once the top would fall below lowestTop.
void menuCursorMoveBounded(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count, std::int32_t lowestTop,
                           std::uint32_t flags, const VxPadState* pad);
// Brings the cursor back into a list that now holds count items.
void menuCursorRemoveRow(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count);

// Decide pressed this frame (a click that decided a list row counts); the
// decide sound when asked.
bool menuCursorDecidePressed(const VxPadState* pad, bool withSound);
// Cancel pressed or the right mouse button clicked this frame; with sound,
// kind 0 plays the cancel sound, kind 1 the second cancel sound.
bool menuCursorCancelPressed(const VxPadState* pad, std::int32_t soundKind, bool withSound);
