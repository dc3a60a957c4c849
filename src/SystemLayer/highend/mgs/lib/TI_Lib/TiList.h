// List parts (kind 24): a TiListControl holds the caller's items in a grid
// of rows and columns with a cursor and a smooth scroll; the list part draws
// one template part per visible item, moving it along the template's
// animation path (or along the part's size) and handing the item's data to
// the template's callbacks and text parts. Pad, paging and drag input run in
// the list's own message 1.
//
// List parameter block (48 bytes):
//   0 u32 flags: 0x4 column count at 36 used, 0x8 snap to a row when drag
//     inertia ends, 0x40 drag by touch, 0x80 pad cursor, 0x100 pad paging,
//     0x200 rows placed along the part's size, 0x400 pad scrolls instead of
//     moving the cursor (and cursor moves send no event 7), 0x800 a touch on a
//     row does not move the cursor
//   4 s32 axis: 0 no input, 1 or 3 along x, 2 along y     8 s32 visible rows
//  12 f32 first and 16 f32 last frame of the row path
//  24 s32 item template and 28 s32 cursor template: child numbers (-1 none)
//  36 s32 column count   40 f32 column pitch x   44 f32 column pitch y
//
// Every cursor change sends layout event 8 (value 8) with the list part,
// then event 7 value 0 unless the control's option bit 0 is set.
#pragma once

#include <cstddef>
#include <cstdint>

struct TiLayout;
struct TiPart;

struct TiListItem {
    std::int32_t inUse;
    std::int32_t key;
    TiListItem* next;     // insertion order
    TiListItem* previous;
    std::int32_t slot;
    std::int32_t row;
    std::int32_t column;
};

struct TiListControl {
    TiLayout* layout;
    TiPart* part;
    std::uint32_t options; // bit 0: cursor moves send no event 7
    std::uint32_t state;   // bit 1: the grid must be rebuilt
    std::int32_t capacity;
    std::int32_t dataSize;
    TiListItem* items;
    std::uint8_t* data;
    TiListItem** grid;     // rows x columns, row-major
    std::int32_t rows;
    std::int32_t columns;
    std::int32_t highestRow;    // -1 while empty
    std::int32_t highestColumn; // -1 while empty
    TiListItem* first;
    TiListItem* last;
    std::int32_t nextFree;
    std::int32_t count;
    std::int32_t visibleRows;
    std::int32_t layoutColumns;
    float pitchX, pitchY;
    std::int32_t bottomMargin;
    std::int32_t cursorRow;
    std::int32_t cursorColumn;
    double targetScroll, targetSecond;
    double displayedScroll, displayedSecond;
    float dragSpeed, dragSpeedSecond;
    float fraction;
};

// A saved cursor: keys of the item before the cursor, the cursor item, and
// the one before again (-1 each when absent).
struct TiListPosition {
    std::int32_t keys[3];
};

// The part's control, made on first use from its parameter block; null for
// another kind or when memory runs out.
TiListControl* tiGetListControl(TiPart* part, std::int32_t capacity, std::int32_t dataSize);
// The cursor item's data of the nearest list at or above the part.
void* tiGetListCursorDataOfPart(TiPart* part);

// The item's data record, zeroed; null when the list is full. With row and
// column inside the grid the item is placed there, else after the others.
void* tiListAddItem(TiListControl* control, std::int32_t key, std::int32_t row, std::int32_t column);
// Removes every item with the key; after each the cursor moves to the item
// that followed it (or preceded it) and is scrolled into view.
void tiListRemoveItem(TiListControl* control, std::int32_t key);
void tiListClear(TiListControl* control);
void tiListFree(TiListControl* control);

TiListItem* tiListFindItem(TiListControl* control, std::int32_t key);
TiListItem* tiListGetFirstItem(TiListControl* control);
void* tiListGetItemData(TiListControl* control, const TiListItem* item);
TiListItem* tiListGetCursorItem(TiListControl* control);
void* tiListGetCursorData(TiListControl* control);
std::int32_t tiListGetCursorKey(TiListControl* control);

// n items along the insertion order (backwards for n <= 0), wrapping.
void tiListMoveCursor(TiListControl* control, std::int32_t n);
// One row up (step < 0) or down, to the nearest item of that row, skipping
// empty rows; past either end wraps (down from the last row also scrolls to
// the top) unless noWrap, which then keeps the cursor.
void tiListMoveCursorRow(bool noWrap, TiListControl* control, std::int32_t step);
// |step| columns within the cursor row, skipping empty cells, wrapping
// unless noWrap. No scrolling.
void tiListMoveCursorColumn(bool noWrap, TiListControl* control, std::int32_t step);
// 1 when the scroll changed, else -1.
std::int32_t tiListScroll(TiListControl* control, std::int32_t rows);
void tiListSetCursorToItem(TiListControl* control, TiListItem* item);
bool tiListSetCursorByKey(TiListControl* control, std::int32_t key);
bool tiListGetCursorPosition(TiListControl* control, TiListPosition* out);
bool tiListRestoreCursor(TiListControl* control, const TiListPosition* saved);
void tiListClearPosition(TiListPosition* position);
void tiListSnapScroll(TiListControl* control);
std::int32_t tiListGetRowCount(TiListControl* control);
std::int32_t tiListGetFirstVisibleRow(TiListControl* control);
float tiListGetFraction(TiListControl* control);
TiListItem* tiListGetCell(TiListControl* control, std::int32_t row, std::int32_t column);
