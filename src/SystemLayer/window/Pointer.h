// Mouse control for screens built for the pad. Two groups:
// - layout screens that keep their selection in a MenuCursor and place their
//   lists in the 1920x1080 screen: a rectangle test, slot hit tests that move
//   the cursor on hover and report a click, and a scroll bar with two arrows,
//   click-to-step and thumb dragging;
// - the pointer hook of list windows (hover moves the cursor, a click on the
//   selected row decides it, the scroll marks can be clicked and held), and
//   pointer queries on windows.
// Nothing here draws; every function reads the pointer record of this frame.
// Main thread only.
#pragma once

#include <cstdint>

struct MenuCursor;
struct Wnd;

// ---- layout screens (1920x1080 units) ------------------------------------------------
// The pointer lies in the rectangle, edges included.
bool mouseInRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
// A vertical list of slots, slot i at (x, y + i * step, w, h): hovering a slot
// that holds an item selects its row (with the sound when the row changes);
// true when an item's slot was clicked this frame. The cursor's top is kept.
bool mouseListHitTest(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t slots,
                      std::int32_t step, MenuCursor* cursor, std::int32_t count, std::int32_t unused,
                      std::int32_t sound);
// The same for a horizontal row of slots, slot i at (x + i * step, y, w, h).
bool mouseListHitTestRows(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t slots,
                          std::int32_t step, MenuCursor* cursor, std::int32_t count, std::int32_t unused,
                          std::int32_t sound);
// Steps to move from the scroll bar in (x, y, w, h) (negative towards the
// start) for a list of count positions at position, visibleFraction of it
// shown; arrows adds the two arrow buttons above and below the bar. A thumb
// drag carries over frames (one drag at a time for all bars).
std::int32_t mouseScrollBarDrag(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                float visibleFraction, std::int32_t count, std::int32_t position, bool arrows);
// The scroll bar applied to a cursor over visibleRows rows: arrows page,
// steps move the selection (with the cursor sound).
void mouseListScroll(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, float visibleFraction,
                     std::int32_t count, std::int32_t position, MenuCursor* cursor, std::int32_t visibleRows,
                     bool arrows);
// A click on the upper or lower half of the rectangle pages the cursor.
void mouseListScrollArrows(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, MenuCursor* cursor,
                           std::int32_t visibleRows, std::int32_t count);

// ---- windows ---------------------------------------------------------------------------
// The hook the input run calls for windows that take the pointer: may move
// the cursor row and change the frame's input bits. True.
bool wndListMouse(Wnd* window, std::int32_t* cursorRow, std::uint32_t* bits);
// The visible row under the pointer (-1 none) of a list laid out in the
// 960x540 space; false when the window cannot say (no rows, no list, the
// pointer still while needMove, a drag under way).
bool wndListRowUnderPointer(Wnd* window, std::int32_t* row, bool needMove);
// A click (or a hold) on the list's scroll marks: 1 towards the start, 2
// towards the end, 0 none.
std::int32_t wndListArrowUnderPointer(Wnd* window);
// The row under the pointer in 1920x1080 units, and where across it (0-101)
// the pointer clicked and is held (-1 when not); true when a row was found.
bool wndListRowAtPointer(Wnd* window, std::int32_t* row, std::int32_t* clickPosition, std::int32_t* heldPosition,
                         bool needMove);
// The pointer is over the window and clicked (or moved, with hover). A
// window of width 0 is a 29 x 29 square at its position.
bool wndPointerInside(Wnd* window, bool hover);
// The pointer position (either may be null) and whether the button 0-7 was
// pressed this frame.
std::uint8_t pointerGetState(std::int32_t button, float* x, float* y);
// A point of the 1920 x 1080 screen (the pointer's, a touch's) in the units
// the window is given in: layout units for a layout-space window, doubled for
// a double-space one, else as it stands.
void wndPointToWindow(const Wnd* window, float* x, float* y);
