/*
 * Runs scrolling lists of rows and columns: it keeps the items, the cursor and the scroll
 * position, and draws the rows by sending one template part the same message once per item. Items
 * sit in fixed slots chained in insertion order, and a grid from cell to item is derived from that
 * chain when it is next needed. Input and setters move a target scroll, the list's message 1 eases
 * the displayed scroll towards it, and drawing reads the displayed one. A screen obtains the
 * control once with tiGetListControl, fills it, and hears of cursor moves and pad scrolling
 * through the layout callback. The control hangs on the part's kindWork until message 2 or
 * tiListFree releases it.
 */
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"

namespace {

// Bits of the word at offset 0 of the list's own parameter block. The other words read from that
// block are the axis at 4, visible rows at 8, first and last frame at 12 and 16, item and cursor
// template at 24 and 28, columns at 36 and the column pitch at 40 and 44.
enum : std::uint32_t {
    kUseColumns = 0x4,
    kSnapRow = 0x8,
    kDrag = 0x40,
    kPadCursor = 0x80,
    kPadPaging = 0x100,
    kAlongSize = 0x200,
    kPadScrolls = 0x400,
    kNoTouchCursor = 0x800,
};
// Suppresses event 7 value 0 on cursor moves; event 8 is still sent.
constexpr std::uint32_t kOptionQuietCursor = 0x1;
// Set whenever the chain of items changes; rows, columns, the grid and the highest row and column
// may be stale until rebuild has run.
constexpr std::uint32_t kStateRebuild = 0x2;
// A template fainter than this does not take the touch that moves the cursor.
constexpr float kTiListDrawnAlpha = 0.05f;
// A touch that has travelled this far or more no longer moves the cursor.
constexpr float kTapDrag = 64.0f;
// Most items a list holds, after rounding up to whole rows: a column count
// read from the layout block must not turn a small list into gigabytes.
constexpr std::int32_t kMaxCapacity = 1 << 16;

// Every part below `part` gets `count` text windows (one per drawn row).
void setWindowCount(TiPart* part, std::uint32_t count)
{
    for (TiPart* child = part->firstChild; child; child = child->next) {
        child->textWindowCount = count;
        setWindowCount(child, count);
    }
}

// Lays the chain out row by row: with 3 columns the eighth item (i = 7) gets row 2, column 1.
// Adding and removing only raise the flag, so a run of plain adds costs one pass at the next read.
// Code that reads an item's row or the highest row has to call this first.
void rebuild(TiListControl* control)
{
    if (!(control->state & kStateRebuild))
        return;
    std::fill(control->grid, control->grid + control->capacity, nullptr);
    // An empty list keeps -1 here, which makes the row count 0 and lets the row move return early.
    control->highestRow = -1;
    control->highestColumn = -1;
    std::int32_t i = 0;
    for (TiListItem* item = control->first; item; item = item->next, ++i) {
        item->row = i / control->columns;
        item->column = i % control->columns;
        if (i < control->capacity)
            control->grid[i] = item;
        control->highestRow = std::max(control->highestRow, item->row);
        control->highestColumn = std::max(control->highestColumn, item->column);
    }
    control->state &= ~kStateRebuild;
}

// Null for a cell outside the grid as well as for an empty one, so searches may probe past the
// edges without checking first.
TiListItem* cell(TiListControl* control, std::int32_t row, std::int32_t column)
{
    rebuild(control);
    if (row < 0 || column < 0 || row >= control->rows || column >= control->columns)
        return nullptr;
    return control->grid[static_cast<std::size_t>(row) * control->columns + column];
}

// The value lives on this stack frame, so a callback that wants to keep it has to copy it during
// the call.
void notifyCursor(TiListControl* control)
{
    std::int32_t value = 8;
    tiLayoutEvent(control->layout, kTiEventCursor, &value, control->part);
    if (!(control->options & kOptionQuietCursor)) {
        value = kTiChangeCursor;
        tiLayoutEvent(control->layout, kTiEventChange, &value, control->part);
    }
}

// Cursor changes go through here, except the reset in tiListClear, so an unchanged position raises
// no event. The new position is stored before the events go out, and a callback therefore already
// reads the new cursor.
void moveCursorTo(TiListControl* control, std::int32_t row, std::int32_t column)
{
    if (row == control->cursorRow && column == control->cursorColumn)
        return;
    control->cursorRow = row;
    control->cursorColumn = column;
    notifyCursor(control);
}

// The item of the row nearest the column (c - k before c + k), or null.
TiListItem* nearestInRow(TiListControl* control, std::int32_t row, std::int32_t column)
{
    // From column 2 the order is 2, 1, 3, 0, 4. In a list of 7 items and 3 columns the last row
    // holds only column 0, so a cursor coming down in column 2 lands there.
    for (std::int32_t k = 0; k <= std::max(control->highestColumn, 0) + column; ++k) {
        if (TiListItem* item = cell(control, row, column - k))
            return item;
        if (TiListItem* item = cell(control, row, column + k))
            return item;
        // Both sides have left the occupied columns, so a wider search cannot find anything.
        if (column - k < 0 && column + k > control->highestColumn)
            break;
    }
    return nullptr;
}

// With 10 rows and 4 visible the highest row is 9 and the answer is 6, which puts rows 6 to 9 on
// view. Lists that fit, and empty ones, give 0.
std::int32_t largestScroll(TiListControl* control)
{
    rebuild(control);
    return std::max(0, control->highestRow - control->visibleRows + 1);
}

// The rows the cursor may stand on, both ends included. It works from the target scroll, so the
// cursor follows where the list is heading and not the easing picture. Target 2 with 4 visible
// rows and a margin of 1 gives rows 2 to 5.
void visibleRange(TiListControl* control, std::int32_t& top, std::int32_t& bottom)
{
    rebuild(control);
    const std::int32_t highest = std::max(control->highestRow, 0);
    top = std::clamp(static_cast<std::int32_t>(control->targetScroll), 0, highest);
    bottom = std::clamp(top + control->visibleRows - control->bottomMargin, 0, highest);
}

// Pulls the cursor to the nearer edge of the visible range when a scroll has left it behind. It
// moves the cursor and not the scroll, the reverse of scrollToCursor.
void keepCursorVisible(TiListControl* control)
{
    std::int32_t top;
    std::int32_t bottom;
    visibleRange(control, top, bottom);
    std::int32_t row = control->cursorRow;
    if (row < top)
        row = top;
    else if (row > bottom)
        row = bottom;
    if (row == control->cursorRow)
        return;
    // The edge row may have no item in the cursor's column, or none at all; in the latter case the
    // cursor rests on an empty cell and the cursor getters answer null or -1.
    if (TiListItem* item = nearestInRow(control, row, control->cursorColumn))
        moveCursorTo(control, item->row, item->column);
    else
        moveCursorTo(control, row, control->cursorColumn);
}

// Scrolls just far enough to bring the cursor to the edge it passed: with rows 2 to 5 visible and
// the cursor on 7, the scroll is +2 and rows 4 to 7 show. The cursor must already be in its new
// place, because tiListScroll ends by pulling it into the visible range.
void scrollToCursor(TiListControl* control)
{
    std::int32_t top;
    std::int32_t bottom;
    visibleRange(control, top, bottom);
    if (control->cursorRow <= top)
        tiListScroll(control, control->cursorRow - top);
    else if (control->cursorRow >= bottom)
        tiListScroll(control, control->cursorRow - bottom);
}

void clampTarget(TiListControl* control)
{
    control->targetScroll = std::clamp(control->targetScroll, 0.0, static_cast<double>(largestScroll(control)));
}

// Unlinks the item and returns its slot to the pool. The neighbours are joined first, since wiping
// the item also clears its links.
void freeSlot(TiListControl* control, TiListItem* item)
{
    if (item->previous)
        item->previous->next = item->next;
    else
        control->first = item->next;
    if (item->next)
        item->next->previous = item->previous;
    else
        control->last = item->previous;
    *item = TiListItem{};
    // The wipe cleared the slot number too; it must stay equal to the index, because
    // tiListGetItemData finds the item's data by it.
    item->slot = static_cast<std::int32_t>(item - control->items);
    --control->count;
    control->state |= kStateRebuild;
}

// Adds event 7 value 1 to a scroll that really moved the target. tiListScroll sends no scroll
// event itself, though it may send cursor events, and those arrive before this one.
bool scrollChanged(TiListControl* control, std::int32_t rows)
{
    if (tiListScroll(control, rows) != 1)
        return false;
    std::int32_t value = kTiChangeScroll;
    tiLayoutEvent(control->layout, kTiEventChange, &value, control->part);
    return true;
}

// One frame of pad input; true when any pad action happened.
bool padInput(TiListControl* control, std::uint32_t flags, int axis)
{
    const VxPadState* pad = VxPad_Get(0);
    if (!pad)
        return false;
    // The row and column masks trade places with the axis. Paging further down reads the same pair
    // as the column step, so a list with both flags set can do both in one frame.
    const std::uint32_t columnBack = axis == 0 ? 0x1 : 0x4;
    const std::uint32_t columnForward = axis == 0 ? 0x2 : 0x8;
    const std::uint32_t rowBack = axis == 0 ? 0x4 : 0x1;
    const std::uint32_t rowForward = axis == 0 ? 0x8 : 0x2;
    bool acted = false;
    if ((flags & kPadCursor) && tiPartSelectable(control->part)) {
        if (flags & kPadScrolls) {
            if (VxPad_IsRepeat(pad, rowBack)) {
                scrollChanged(control, -1);
                acted = true;
            } else if (VxPad_IsRepeat(pad, rowForward)) {
                scrollChanged(control, 1);
                acted = true;
            }
        } else {
            // A fresh press may wrap round the end, while a held button passes noWrap and stops
            // there. The press is tested first so that it wins when both tests hold. At most one
            // direction of each pair acts, back before forward.
            auto step = [&](std::uint32_t back, std::uint32_t forward, auto move) {
                for (std::int32_t direction : {-1, 1}) {
                    const std::uint32_t mask = direction < 0 ? back : forward;
                    if (VxPad_IsTriggered(pad, mask)) {
                        move(false, control, direction);
                        // Counts as an action even if the cursor could not move, which is enough
                        // to stop a coasting drag in the caller.
                        acted = true;
                        return;
                    }
                    if (VxPad_IsRepeat(pad, mask)) {
                        move(true, control, direction);
                        acted = true;
                        return;
                    }
                }
            };
            step(columnBack, columnForward, tiListMoveCursorColumn);
            step(rowBack, rowForward, tiListMoveCursorRow);
        }
    }
    // Paging does not ask whether the part is selectable; only the cursor and row scrolling above
    // do.
    if (flags & kPadPaging) {
        const std::uint32_t back = axis == 0 ? 0x1 : 0x4;
        const std::uint32_t forward = axis == 0 ? 0x2 : 0x8;
        if (VxPad_IsRepeat(pad, back)) {
            scrollChanged(control, -control->visibleRows);
            acted = true;
        } else if (VxPad_IsRepeat(pad, forward)) {
            scrollChanged(control, control->visibleRows);
            acted = true;
        }
    }
    return acted;
}

TiPart* templateOf(TiListControl* control, std::size_t offset)
{
    return tiPartChild(control->part, ti::s32(tiPartOwnParams(control->part), offset));
}

// While a moving touch is inside the list the target follows the swipe; otherwise the last speed
// coasts on and fades. Speeds are in rows per call.
void dragInput(TiListControl* control, std::uint32_t flags, int axis)
{
    const TouchPanel* panel = touchPanelGet(0);
    float current[2] = {0.0f, 0.0f};
    touchPanelGetPointA(panel, current);
    if (panel && touchPanelGetState(panel) == kTouchMoving && tiPartContains(control->part, current[0], current[1])) {
        float rowLength = 0.0f;
        if (flags & kAlongSize) {
            // Units of travel per row. A list 400 long with 4 visible rows gives 80, so a swipe of
            // 40 makes the speed -0.5 row: the scroll runs against the swipe.
            rowLength = control->part->evaluated.size[axis] / static_cast<float>(control->visibleRows + 1);
        } else if (TiPart* item = templateOf(control, 24); item && item->animBlock) {
            // Without the size flag the rows are placed by the item template's animation, so the
            // row length comes from the two ends of its range along the axis.
            float first[4];
            float second[4];
            tiAnimGetRangeFirst(item->animBlock, 0, first);
            tiAnimGetRangeSecond(item->animBlock, 0, second);
            rowLength = (first[axis] - second[axis]) / static_cast<float>(control->visibleRows + 1);
        }
        // Keeps the division below defined when no length could be found; a swipe of 8 then moves
        // 8 rows.
        if (rowLength == 0.0f)
            rowLength = -1.0f;
        float delta[2];
        touchPanelGetSwipePoints(panel, delta);
        // Smaller movements neither scroll nor clear the speed, so the last larger swipe still
        // decides how the list coasts afterwards.
        if (std::fabs(delta[axis]) > 3.0f) {
            control->dragSpeed = delta[axis] / -rowLength;
            control->targetScroll += control->dragSpeed;
        }
    } else if (std::fabs(control->dragSpeed) > 0.01f) {
        control->targetScroll += control->dragSpeed;
        control->dragSpeed *= 0.95f;
        control->dragSpeedSecond *= 0.95f;
        if (std::fabs(control->dragSpeed) <= 0.01f) {
            control->dragSpeed = control->dragSpeedSecond = 0.0f;
            // Snapping waits until the coasting has ended, as rounding earlier would fight the
            // movement: 3.4 settles on row 3.
            if (flags & kSnapRow)
                control->targetScroll = std::round(control->targetScroll);
        }
    }
    // Clamp first: the visible range that holds the cursor is computed from the target.
    clampTarget(control);
    keepCursorVisible(control);
}

void drawRow(TiListControl* control, const TiDrawContext* context, TiPart* tpl, std::uint32_t flags, TiListItem* item,
             std::int32_t row, std::int32_t message, void* argument)
{
    // A copy, so the row flags set here do not reach the list's other children through the shared
    // context. A null context starts with no flags and no clip.
    TiDrawContext local = context ? *context : TiDrawContext{};
    const bool isCursor = item->row == control->cursorRow && item->column == control->cursorColumn;
    local.flags |= kTiDrawListRow | kTiDrawNotCursorRow;
    if (isCursor)
        local.flags &= ~kTiDrawNotCursorRow;
    // The template was last placed for another row; it is evaluated again so that the alpha and
    // the touch test below belong to this one.
    tiEvaluatePart(tpl);
    if (!(flags & kNoTouchCursor) && tiPartTouchable(control->part) && tpl->evaluated.alpha >= kTiListDrawnAlpha) {
        const TouchPanel* panel = touchPanelGet(0);
        float current[2] = {0.0f, 0.0f};
        touchPanelGetPointA(panel, current);
        if (panel && touchPanelGetState(panel) == kTouchBegan && touchPanelGetDragLength(panel) < kTapDrag &&
            tiPartContains(tpl, current[0], current[1]))
            moveCursorTo(control, item->row, item->column);
    }
    // The row passed on counts drawn rows from 0, not list rows, and stays below the window count
    // given out at message 0.
    tiSendMessage(&local, tpl, message, argument, row, tiListGetItemData(control, item), 0, 0);
}

} // namespace

// ---- the handler ---------------------------------------------------------------------------

std::int32_t tiKindList(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void* argument,
                        std::uint8_t* own, std::uint8_t*, std::int32_t, const TiDrawContext* context)
{
    if (!own)
        return 0;
    if (message == kTiMsgInit) {
        // The control does not exist yet at message 0, so the visible rows are read from the
        // parameters with the same minimum of 1. The two extra windows cover the partly scrolled
        // rows: 4 visible rows draw at most 6.
        setWindowCount(part, static_cast<std::uint32_t>(std::max(1, ti::s32(own, 8))) + 2);
        return 0;
    }
    auto* control = static_cast<TiListControl*>(part->kindWork);
    if (message == kTiMsgDestroy) {
        tiListFree(control);
        return 0;
    }
    if (message != kTiMsgUpdate)
        return 0;
    if (!control)
        return 1;

    // At a frame factor of 1 a fifth of the remaining distance is covered, so a scroll from 0 to 5
    // shows 1, then 1.8. The cap at 1 stops a long frame from overshooting the target.
    const float k = std::min(1.0f, tiFrameFactor() * 0.2f);
    control->displayedScroll += (control->targetScroll - control->displayedScroll) * k;
    control->displayedSecond += (control->targetSecond - control->displayedSecond) * k;
    control->fraction = static_cast<float>(control->displayedScroll - std::floor(control->displayedScroll));
    rebuild(control);

    const std::uint32_t flags = ti::u32(own, 0);
    const std::int32_t axisWord = ti::s32(own, 4);
    // Hidden lists keep easing towards their target but take no input and draw nothing.
    if (tiPartHidden(part))
        return 1;
    if (axisWord != 0) {
        const int axis = axisWord == 2 ? 1 : 0;
        if (padInput(control, flags, axis)) {
            // A pad action cancels coasting, which would otherwise carry the target away from
            // where the pad put it.
            control->dragSpeed = control->dragSpeedSecond = 0.0f;
        } else if ((flags & kDrag) && tiPartTouchable(part)) {
            dragInput(control, flags, axis);
        }
    }

    TiPart* itemTemplate = templateOf(control, 24);
    TiPart* cursorTemplate = templateOf(control, 28);
    const float first = ti::f32(own, 12);
    const float last = ti::f32(own, 16);
    const float f = control->fraction;
    const std::int32_t r = control->visibleRows;
    const std::int32_t firstRow = tiListGetFirstVisibleRow(control);
    // Two rows beyond the visible ones, for those entering and leaving while the scroll stands
    // between rows.
    const std::int32_t rows = std::min(control->count, r + 2);
    const bool alongSize = (flags & kAlongSize) && (axisWord == 1 || axisWord == 2);
    for (std::int32_t i = 0; i < rows; ++i) {
        float frame = 0.0f;
        float t = 0.0f;
        if (alongSize) {
            // Gives the row's centre as a share of the list's size. With 4 visible rows and no
            // fraction the centres are 0.125, 0.375, 0.625 and 0.875; the fraction shifts them
            // back by up to one row.
            const float e = 1.0f / static_cast<float>(r);
            t = -f * e + e * 0.5f + static_cast<float>(i) * e;
        } else {
            // Spreads the rows over the template's frames. Frames 0 to 60 with 4 visible rows make
            // g 12, and a fraction of 0.25 puts the rows at 9, 21, 33, 45 and 57; the sixth would
            // be at 69 and is skipped. When the fraction passes 1 the first visible row steps on,
            // and the next row takes over without a jump.
            const float g = (last - first) / static_cast<float>(r + 1);
            const float h = g - f * g + static_cast<float>(i) * g;
            if (!(h >= 0.0f && first + h <= last))
                continue;
            frame = first + h;
        }
        for (std::int32_t j = 0; j < control->columns; ++j) {
            TiListItem* item = cell(control, firstRow + i, j);
            if (!item)
                continue;
            const bool isCursor = item->row == control->cursorRow && item->column == control->cursorColumn;
            // The cursor's item uses its own template when the list has one, otherwise the common
            // one.
            TiPart* tpl = isCursor && cursorTemplate ? cursorTemplate : itemTemplate;
            if (!tpl)
                continue;
            if (alongSize) {
                // The template's current size is needed to centre it: in a list 400 wide, t =
                // 0.125 and a template 80 wide give x = 10 in column 0.
                tiEvaluateIfDirty(tpl);
                const float x = static_cast<float>(j) * control->pitchX;
                const float y = static_cast<float>(j) * control->pitchY;
                if (axisWord == 1)
                    tiSetPartPosition(tpl, part->evaluated.size[0] * t + x - tpl->evaluated.size[0] * 0.5f, y, 0.0f);
                else
                    tiSetPartPosition(tpl, x, part->evaluated.size[1] * t + y - tpl->evaluated.size[1] * 0.5f, 0.0f);
            } else {
                // One template stands for many items, so its frame and position have to be set
                // again before each item is drawn.
                tiSendMessage(nullptr, tpl, kTiMsgFrame, &frame, 0, nullptr, 0, 0);
                tiSetPartPosition(tpl, static_cast<float>(j) * control->pitchX, static_cast<float>(j) * control->pitchY,
                                  0.0f);
            }
            drawRow(control, context, tpl, flags, item, i, message, argument);
        }
    }

    for (TiPart* child = part->firstChild; child; child = child->next) {
        if (tiDefKind(tiPartDefinition(child)) != kTiKindGauge)
            continue;
        // An empty list has no rows to divide by, so the gauge gets fixed values.
        if (control->count == 0) {
            tiSetPartGauge(child, 1.0f, 0.5f);
        } else {
            const float total = static_cast<float>(control->highestRow + 1);
            const float range = total - static_cast<float>(r);
            // With 10 rows, 4 visible and a displayed scroll of 3 the gauge gets 0.4 and 0.5. A
            // range below 1 means everything fits, and the position is then 0 instead of a
            // division by zero.
            tiSetPartGauge(child, static_cast<float>(r) / total,
                           range < 1.0f ? 0.0f : static_cast<float>(control->displayedScroll) / range);
        }
        tiSendMessage(context, child, kTiMsgUpdate, argument, 0, nullptr, 0, 0);
    }
    return 1;
}

// ---- the control ----------------------------------------------------------------------------

TiListControl* tiGetListControl(TiPart* part, std::int32_t capacity, std::int32_t dataSize)
{
    if (!tiPartValid(part) || tiDefKind(tiPartDefinition(part)) != kTiKindList)
        return nullptr;
    if (part->kindWork)
        return static_cast<TiListControl*>(part->kindWork);
    const std::uint8_t* own = tiPartOwnParams(part);
    if (!own || capacity < 0 || capacity > kMaxCapacity || dataSize < 0 || dataSize > kMaxCapacity)
        return nullptr;
    const std::uint32_t flags = ti::u32(own, 0);
    // Fewer than one column or visible row would divide by zero below.
    const std::int32_t columns = (flags & kUseColumns) ? std::max(1, ti::s32(own, 36)) : 1;
    if (columns > kMaxCapacity)
        return nullptr;
    // Rounds up to whole rows: 10 items in 3 columns become 12, in 4 rows. Both operands were
    // limited before this, so the sum cannot overflow, and the result is checked again because
    // rounding can pass the limit.
    const std::int32_t rounded = (capacity + columns - 1) / columns * columns;
    if (rounded > kMaxCapacity)
        return nullptr;
    // Control, items, grid and item data share one allocation, so a single hookFree releases them
    // all. The data area starts on a 16-byte boundary, but the slots follow each other without
    // padding: with 24 bytes each, the second starts 8 bytes past one.
    const std::size_t itemsAt = (sizeof(TiListControl) + 15) & ~std::size_t{15};
    const std::size_t gridAt = itemsAt + sizeof(TiListItem) * static_cast<std::size_t>(rounded);
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers: one pointer's size per entry
    const std::size_t dataAt = (gridAt + sizeof(TiListItem*) * static_cast<std::size_t>(rounded) + 15) & ~std::size_t{15};
    const std::size_t total = dataAt + static_cast<std::size_t>(rounded) * static_cast<std::size_t>(dataSize);
    auto* memory = static_cast<std::uint8_t*>(hookAllocAligned(total, 16, "TiListControl"));
    if (!memory)
        return nullptr;
    std::memset(memory, 0, total);
    auto* control = new (memory) TiListControl{};
    control->layout = part->layout;
    control->part = part;
    control->options = (flags & kPadScrolls) ? kOptionQuietCursor : 0;
    control->capacity = rounded;
    control->dataSize = dataSize;
    control->items = reinterpret_cast<TiListItem*>(memory + itemsAt);
    control->grid = reinterpret_cast<TiListItem**>(memory + gridAt);
    control->data = memory + dataAt;
    control->columns = columns;
    control->rows = rounded / columns;
    control->highestRow = -1;
    control->highestColumn = -1;
    control->visibleRows = std::max(1, ti::s32(own, 8));
    control->layoutColumns = columns;
    control->pitchX = ti::f32(own, 40);
    control->pitchY = ti::f32(own, 44);
    control->bottomMargin = 1;
    for (std::int32_t i = 0; i < rounded; ++i)
        control->items[i].slot = i;
    part->kindWork = control;
    return control;
}

// Works from inside a row, since the search climbs from the part to its nearest list. Null when
// there is no list, no control, no item under the cursor or no item data.
void* tiGetListCursorDataOfPart(TiPart* part)
{
    TiPart* list = tiFindAncestorByKind(part, kTiKindList);
    return list ? tiListGetCursorData(static_cast<TiListControl*>(list->kindWork)) : nullptr;
}

// Returns the new item's zeroed data, or null when the list is full. With a data size of 0 the
// item is added and the answer is still null. Keys are not checked for duplicates.
void* tiListAddItem(TiListControl* control, std::int32_t key, std::int32_t row, std::int32_t column)
{
    if (!control || control->capacity == 0)
        return nullptr;
    TiListItem* item = nullptr;
    for (std::int32_t tries = 0; tries < control->capacity; ++tries) {
        // The search goes round from the slot after the last one handed out. With 4 slots, three
        // in use and slot 1 then freed, the next add takes slot 3 and the one after it slot 1.
        TiListItem* candidate = &control->items[control->nextFree];
        control->nextFree = (control->nextFree + 1) % control->capacity;
        if (!candidate->inUse) {
            item = candidate;
            break;
        }
    }
    if (!item)
        return nullptr;
    item->inUse = 1;
    item->key = key;
    item->next = nullptr;
    item->previous = control->last;
    if (control->last)
        control->last->next = item;
    else
        control->first = item;
    control->last = item;
    ++control->count;
    control->state |= kStateRebuild;
    if (row >= 0 && column >= 0 && row < control->rows && column < control->columns) {
        rebuild(control);
        // The item's own cell replaces its place in the insertion order.
        if (item->row >= 0 && item->row < control->rows)
            control->grid[static_cast<std::size_t>(item->row) * control->columns + item->column] = nullptr;
        item->row = row;
        item->column = column;
        control->grid[static_cast<std::size_t>(row) * control->columns + column] = item;
        control->highestRow = std::max(control->highestRow, row);
        control->highestColumn = std::max(control->highestColumn, column);
    }
    void* data = tiListGetItemData(control, item);
    // A reused slot still holds the data of its former item.
    if (data)
        std::memset(data, 0, static_cast<std::size_t>(control->dataSize));
    return data;
}

// Removes every item with the key. The cursor goes to the follower of the removed item wherever it
// stood before, or to the previous item when the last one goes.
void tiListRemoveItem(TiListControl* control, std::int32_t key)
{
    if (!control)
        return;
    for (TiListItem* item = control->first; item;) {
        // Read before freeSlot, which wipes the links.
        TiListItem* next = item->next;
        if (item->inUse && item->key == key) {
            TiListItem* follower = item->next ? item->next : item->previous;
            freeSlot(control, item);
            // The follower's row and column shift with the removal, so they must be renewed before
            // the cursor uses them.
            rebuild(control);
            if (follower) {
                moveCursorTo(control, follower->row, follower->column);
                scrollToCursor(control);
            } else {
                moveCursorTo(control, 0, 0);
            }
        }
        item = next;
    }
}

// Empties the list without any event and sets both scrolls to 0 at once, so nothing eases back.
// Item data is left as it is, because tiListAddItem zeroes a slot when it hands it out.
void tiListClear(TiListControl* control)
{
    if (!control)
        return;
    for (std::int32_t i = 0; i < control->capacity; ++i) {
        control->items[i] = TiListItem{};
        control->items[i].slot = i;
    }
    control->first = control->last = nullptr;
    control->count = 0;
    control->nextFree = 0;
    control->cursorRow = control->cursorColumn = 0;
    control->targetScroll = control->targetSecond = 0.0;
    control->displayedScroll = control->displayedSecond = 0.0;
    control->dragSpeed = control->dragSpeedSecond = 0.0f;
    control->fraction = 0.0f;
    control->state |= kStateRebuild;
}

void tiListFree(TiListControl* control)
{
    if (!control)
        return;
    // Without this the part would keep a pointer to freed memory. With it message 1 draws nothing,
    // and tiGetListControl can make a new control.
    if (control->part && control->part->kindWork == control)
        control->part->kindWork = nullptr;
    // The control was built in raw memory by placement new, so its destructor has to be called by
    // hand before the block is freed.
    control->~TiListControl();
    hookFree(control);
}

// Walks the chain in insertion order; of several items with the same key the earliest added is
// found.
TiListItem* tiListFindItem(TiListControl* control, std::int32_t key)
{
    if (!control)
        return nullptr;
    for (TiListItem* item = control->first; item; item = item->next)
        if (item->key == key)
            return item;
    return nullptr;
}

TiListItem* tiListGetFirstItem(TiListControl* control) { return control ? control->first : nullptr; }

void* tiListGetItemData(TiListControl* control, const TiListItem* item)
{
    if (!control || !item || item->slot < 0 || item->slot >= control->capacity || control->dataSize == 0)
        return nullptr;
    return control->data + static_cast<std::size_t>(item->slot) * static_cast<std::size_t>(control->dataSize);
}

TiListItem* tiListGetCursorItem(TiListControl* control)
{
    return control ? cell(control, control->cursorRow, control->cursorColumn) : nullptr;
}

void* tiListGetCursorData(TiListControl* control) { return tiListGetItemData(control, tiListGetCursorItem(control)); }

// An item whose key is -1 cannot be told from having no item here.
std::int32_t tiListGetCursorKey(TiListControl* control)
{
    const TiListItem* item = tiListGetCursorItem(control);
    return item ? item->key : -1;
}

// Steps along the insertion order, not the grid, and wraps at both ends: of 5 items, 4 steps from
// the third end on the second. The scroll is left alone, and an empty cursor cell counts as
// standing on the first item.
void tiListMoveCursor(TiListControl* control, std::int32_t n)
{
    if (!control || !control->first)
        return;
    TiListItem* item = tiListGetCursorItem(control);
    if (!item)
        item = control->first;
    const std::int32_t steps = n > 0 ? n : -n;
    for (std::int32_t i = 0; i < steps; ++i) {
        if (n > 0)
            item = item->next ? item->next : control->first;
        else
            item = item->previous ? item->previous : control->last;
    }
    moveCursorTo(control, item->row, item->column);
}

// Moves one row per call; only the sign of step counts. The column is kept where possible,
// otherwise the nearest item in the row is taken.
void tiListMoveCursorRow(bool noWrap, TiListControl* control, std::int32_t step)
{
    if (!control)
        return;
    rebuild(control);
    if (control->highestRow < 0)
        return;
    const std::int32_t direction = step < 0 ? -1 : 1;
    std::int32_t row = control->cursorRow;
    TiListItem* found = nullptr;
    // Rows without items are skipped; one full turn ends the search.
    for (std::int32_t tries = 0; tries <= control->highestRow && !found; ++tries) {
        row += direction;
        if (row < 0) {
            if (noWrap)
                return;
            row = control->highestRow;
        } else if (row > control->highestRow) {
            if (noWrap)
                return;
            row = 0;
            // Going round to the top resets the target here; going round to the bottom leaves the
            // scrolling to scrollToCursor.
            control->targetScroll = 0.0;
        }
        found = nearestInRow(control, row, control->cursorColumn);
    }
    if (!found || (found->row == control->cursorRow && found->column == control->cursorColumn))
        return;
    // The cursor moves before the scroll, which would otherwise pull the old position along to the
    // edge of the window.
    moveCursorTo(control, found->row, found->column);
    scrollToCursor(control);
    keepCursorVisible(control);
}

// Takes step columns within the cursor's row and skips empty cells. With items in columns 0, 1 and
// 3 of 4, one step from 1 reaches 3 and another wraps to 0.
void tiListMoveCursorColumn(bool noWrap, TiListControl* control, std::int32_t step)
{
    if (!control)
        return;
    rebuild(control);
    const std::int32_t direction = step < 0 ? -1 : 1;
    const std::int32_t count = step < 0 ? -step : step;
    std::int32_t column = control->cursorColumn;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t c = column;
        bool moved = false;
        for (std::int32_t tries = 0; tries < control->columns; ++tries) {
            c += direction;
            if (c < 0 || c >= control->columns) {
                if (noWrap)
                    break;
                c = c < 0 ? control->columns - 1 : 0;
            }
            if (cell(control, control->cursorRow, c)) {
                // After a full turn the search meets the starting cell again, which means the row
                // has no other item, and the remaining steps are dropped.
                moved = c != column;
                break;
            }
        }
        if (!moved)
            break;
        column = c;
    }
    moveCursorTo(control, control->cursorRow, column);
}

// Answers 1 when the target changed and -1 otherwise, which includes a null control and a list
// with fewer rows than fit. The cursor is pulled along into the new range.
std::int32_t tiListScroll(TiListControl* control, std::int32_t rows)
{
    if (!control)
        return -1;
    rebuild(control);
    if (control->highestRow + 1 < control->visibleRows) {
        control->targetScroll = 0.0;
        return -1;
    }
    const double before = control->targetScroll;
    // Lands on a whole row even from the middle of a drag: 2.6 plus 1 becomes 3, and 2.6 minus 1
    // becomes 1.
    control->targetScroll = std::trunc(control->targetScroll + rows);
    clampTarget(control);
    keepCursorVisible(control);
    return control->targetScroll != before ? 1 : -1;
}

void tiListSetCursorToItem(TiListControl* control, TiListItem* item)
{
    if (!control || !item || !item->inUse)
        return;
    // The item's row and column may be out of date after adds or removals.
    rebuild(control);
    moveCursorTo(control, item->row, item->column);
    scrollToCursor(control);
    keepCursorVisible(control);
}

bool tiListSetCursorByKey(TiListControl* control, std::int32_t key)
{
    TiListItem* item = tiListFindItem(control, key);
    if (!item)
        return false;
    tiListSetCursorToItem(control, item);
    return true;
}

bool tiListGetCursorPosition(TiListControl* control, TiListPosition* out)
{
    if (!out)
        return false;
    // Cleared first, so a failed call still leaves a record that tiListRestoreCursor accepts and
    // finds nothing in.
    tiListClearPosition(out);
    const TiListItem* item = tiListGetCursorItem(control);
    if (!item)
        return false;
    const std::int32_t before = item->previous ? item->previous->key : -1;
    out->keys[0] = before;
    out->keys[1] = item->key;
    out->keys[2] = before;
    return true;
}

bool tiListRestoreCursor(TiListControl* control, const TiListPosition* saved)
{
    if (!control || !saved)
        return false;
    // The item's own key is tried first, and the others only matter once that item is gone. An
    // entry of -1 means no key and is skipped.
    for (int which : {1, 2, 0})
        if (saved->keys[which] != -1 && tiListSetCursorByKey(control, saved->keys[which]))
            return true;
    return false;
}

void tiListClearPosition(TiListPosition* position)
{
    if (position)
        position->keys[0] = position->keys[1] = position->keys[2] = -1;
}

// Ends the easing at once, so the next draw shows the target position. The fraction is renewed
// with it because the row placement uses both.
void tiListSnapScroll(TiListControl* control)
{
    if (!control)
        return;
    control->displayedScroll = control->targetScroll;
    control->displayedSecond = control->targetSecond;
    control->fraction = static_cast<float>(control->displayedScroll - std::floor(control->displayedScroll));
}

// Rows up to the last occupied one, not the rows the grid could hold: 7 items in 3 columns give 3.
std::int32_t tiListGetRowCount(TiListControl* control)
{
    if (!control)
        return 0;
    rebuild(control);
    return control->highestRow + 1;
}

// The whole part of the displayed scroll; tiListGetFraction gives the rest. At 3.25 the first row
// is 3 and the fraction 0.25. During easing this differs from the row the target points to.
std::int32_t tiListGetFirstVisibleRow(TiListControl* control)
{
    return control ? static_cast<std::int32_t>(control->displayedScroll) : 0;
}

float tiListGetFraction(TiListControl* control) { return control ? control->fraction : 0.0f; }

TiListItem* tiListGetCell(TiListControl* control, std::int32_t row, std::int32_t column)
{
    return control ? cell(control, row, column) : nullptr;
}
