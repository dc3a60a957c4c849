// The card layer's scroll list: a window-less scroll model of equal items in
// a row or a column inside a view rectangle. The pad moves a cursor (with
// wrap-around on a press, stopping at the ends on a repeat) and turns pages;
// a touch drags the list, a quick one flicks it on with inertia, a short one
// is a tap. The owner draws the items where the model puts them:
//
//   item i at (view start + i x pitch + drawn scroll) along the axis
//
// Per frame: sysScrollListTouch (or the pad calls), then
// sysScrollListSmoothPos for the drawn position. The view and the items are
// in the card layer's layout units; touches are mapped into them
// (LayoutSpace.h). Main thread only.
#pragma once

#include <cstdint>

struct TouchRecord;
struct VxPadState;

struct SysScrollList {
    std::int32_t horizontal;  // 1 a row, 0 a column
    float minimumScroll;      // <= 0, from sysScrollListCalcRange
    std::int32_t viewX0, viewY0, viewX1, viewY1;
    std::int32_t itemExtent;  // item size along the axis
    std::int32_t count;
    std::int32_t pitch;       // distance between items (the extent when not given)
    float scroll;             // minimumScroll .. 0
    float drawnScroll;        // eased towards scroll
    float dragStartScroll;
    float largestMove;        // of the followed touch from its start
    float velocity;
    float flick;
    std::int32_t touchId;     // -2 idle, -1 armed, else the followed touch
    std::int32_t cursor;
};

// Zeroed and idle.
void sysScrollListInit(SysScrollList* list);
// The view's corners, put in order.
void sysScrollListSetRect(SysScrollList* list, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
// A pitch of 0 or less is the extent.
void sysScrollListSetItemSize(SysScrollList* list, std::int32_t extent, std::int32_t pitch);
void sysScrollListSetCount(SysScrollList* list, std::int32_t horizontal, std::int32_t count);
// The scroll that shows the last item at the view's end; with byPitch the
// last item takes a pitch, else its extent.
void sysScrollListCalcRange(SysScrollList* list, bool byPitch);
std::int32_t sysScrollListGetItemExtent(const SysScrollList* list);
std::int32_t sysScrollListGetPitch(const SysScrollList* list);

// min(cursor, count).
std::int32_t sysScrollListGetCursor(const SysScrollList* list);
// Back (up, or left in a row) and forward (down or right) keys; true when
// the cursor moved (then it is scrolled into view).
bool sysScrollListMoveByPad(SysScrollList* list, const VxPadState* pad);
// Scrolls the least that shows the cursor's pitch; the cursor's position
// without the scroll.
float sysScrollListScrollToCursor(SysScrollList* list);
// Steps the cursor one item back into the view when less than a quarter of
// it is visible; the cursor's position without the scroll.
float sysScrollListKeepCursorVisible(SysScrollList* list);
// A view length back or forward on a press; true when it paged. Inertia,
// range and cursor are then brought up to date.
bool sysScrollListPageByPad(SysScrollList* list, const VxPadState* pad);

// Once per frame with the front panel's drags: 0, 1 while a drag is
// followed, 2 when a touch was released as a tap.
int sysScrollListTouch(SysScrollList* list);
// The item under the point (layout units) becomes the cursor (clamped); true
// when the point lay on an item.
bool sysScrollListPick(SysScrollList* list, float x, float y);
// One step of a followed drag; false when it left the view.
bool sysScrollListDrag(SysScrollList* list, const TouchRecord* touch);
// A pending flick above 0.2 becomes the velocity; the scroll moves by it and
// it decays by 0.9.
void sysScrollListInertia(SysScrollList* list);
bool sysScrollListIsTap(const SysScrollList* list);

// drawn scroll = (scroll + drawn scroll) / 2, returned.
float sysScrollListSmoothPos(SysScrollList* list);
float sysScrollListGetDrawPos(const SysScrollList* list);
std::int32_t sysScrollListViewWidth(const SysScrollList* list);
std::int32_t sysScrollListViewHeight(const SysScrollList* list);
// The part of an item at (x, y, w, h) inside the view along the axis, 0..1.
float sysScrollListVisibleFraction(const SysScrollList* list, float x, float y, float w, float h);
// The scroll bar's size and position as fractions; false (1 and 0) when
// everything fits or there is no list.
bool sysScrollListBarMetrics(const SysScrollList* list, float* size, float* position);
