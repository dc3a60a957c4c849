// List windows (rows, selection, the selection bar), paged windows, and the
// scroll marks of lists and of scrolling text.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "SystemLayer/window/WndWork.h"

namespace {

constexpr float kBarInputColor[3] = {64.0f / 255.0f, 72.0f / 255.0f, 82.0f / 255.0f};
constexpr float kBarIdleGrey = 0.1f;
constexpr float kBarIdleAlpha = 0.3f;

bool isList(const Wnd* window) { return window != nullptr && (window->style & kWndStyleList) != 0; }
bool isPaged(const Wnd* window) { return window != nullptr && (window->style & kWndStylePaged) != 0; }

// Rows and pages hang off mainItem as a chain. mainItem itself is not counted, so a window without
// extra items gives 0.
std::int32_t extraItemCount(const Wnd* window)
{
    std::int32_t count = 0;
    for (const WndItem* item = window->mainItem.next; item != nullptr; item = item->next)
        ++count;
    return count;
}

// Counts from 1: n = 1 is the item right after mainItem. Past the end of the chain, or for n below
// 1, the result is null.
WndItem* extraItem(Wnd* window, std::int32_t n)
{
    WndItem* item = window->mainItem.next;
    for (std::int32_t i = 1; item != nullptr && i < n; ++i)
        item = item->next;
    return n >= 1 ? item : nullptr;
}

// Decimal digits of n, at most 4: 57 gives 2, 12345 gives 4, and 0 or a negative count gives 0.
std::int32_t digits(std::int32_t n)
{
    if (n <= 0)
        return 0;
    std::int32_t count = 0;
    for (; n > 0 && count < 4; n /= 10)
        ++count;
    return count;
}

// marksOf fills in the position, the width and T; the list or text function then adds the thumb
// and the lit flags before drawMarks.
struct Marks {
    float x, y, width;     // track position and width
    float trackLength;     // T
    float thumbOffset;     // O
    float thumbLength;     // L
    bool upLit, downLit;
};

// Flat marks, or the frame kind's images when it has them.
void drawMarks(Wnd* window, const Marks& m)
{
    float alpha = window->frame.alpha;
    std::int32_t kind = window->frame.frameKind;
    // Frame kinds from 4 up index the skin tables from 0. A lower kind, a missing scroll record or
    // a missing texture leads to the flat marks below.
    const WndSkinScroll* scroll = kind >= 4 ? wndGetSkinScroll(kind - 4) : nullptr;
    GptTexture* texture = scroll != nullptr ? wndGetSkinTexture(scroll->texture) : nullptr;
    if (texture != nullptr) {
        const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
        float top = m.y, bottom = m.y + m.trackLength + 2.0f;
        wndDrawTexturedRect(m.x, top + scroll->upHeight, m.x + scroll->trackWidth, bottom - scroll->downHeight, texture,
                            scroll->track, white);
        // The thumb is placed along the whole length T, not just between the arrows, so the arrow
        // images are drawn after it and cover any overlap.
        wndDrawTexturedRect(m.x, m.y + 1.0f + m.thumbOffset, m.x + scroll->trackWidth,
                            m.y + 1.0f + m.thumbOffset + m.thumbLength, texture, scroll->thumb, white);
        wndDrawTexturedRect(m.x, top, m.x + scroll->upWidth, top + scroll->upHeight, texture,
                            m.upLit ? scroll->upLit : scroll->upDim, white);
        wndDrawTexturedRect(m.x, bottom - scroll->downHeight, m.x + scroll->downWidth, bottom, texture,
                            m.downLit ? scroll->downLit : scroll->downDim, white);
        return;
    }
    const float outer[4] = {0.9f, 0.9f, 0.9f, alpha};
    const float track[4] = {0.2f, 0.2f, 0.2f, alpha};
    const float thumb[4] = {0.6f, 0.6f, 0.6f, alpha};
    // Painted back to front: the outer box shows as a border of 2 pixels at the sides and 1 at top
    // and bottom. Flat marks have no arrows and ignore the lit flags.
    wndDrawRect(m.x, m.y, m.width - 2.0f, m.trackLength + 2.0f, outer);
    wndDrawRect(m.x + 2.0f, m.y + 1.0f, m.width - 6.0f, m.trackLength, track);
    wndDrawRect(m.x + 2.0f, m.y + 1.0f + m.thumbOffset, m.width - 6.0f, m.thumbLength, thumb);
}

// Whole rows of rowHeight in the truncated height less the margins, as an
// integer division would count them; in doubles, since a height grown from a
// huge font is beyond the 32-bit range.
double rowsWithin(float height, std::int32_t marginsHeight, std::int32_t rowHeight)
{
    // For example, height 100.7 with margins of 8 and rows of 20 gives (100 - 8) / 20 = 4.6, so 4
    // rows. A height well below the margins gives a negative count, which callers must test for.
    return std::trunc((std::trunc(static_cast<double>(height)) - marginsHeight) / rowHeight);
}

Marks marksOf(const Wnd* window)
{
    const float* margins = wndKindMargins(window->frame.frameKind);
    float w = wndGetKindScrollWidth(window->frame.frameKind);
    Marks m{};
    m.width = w;
    // The 2 pixels left out are the border above and below the track, which drawMarks adds back.
    m.trackLength = wndGetContentHeight(window) - 2.0f;
    m.x = window->frame.x + window->frame.w - (w - 2.0f) - margins[2];
    m.y = window->frame.y + margins[1];
    return m;
}

} // namespace

// ---- layout and selection ----------------------------------------------------------------

void wndListLayout(Wnd* window)
{
    if (!isList(window))
        return;
    WndListState& list = window->list;
    const WndTextState& t = window->text;
    const float* m = wndKindMargins(window->frame.frameKind);
    // A fixed-row window has no items to count: its rowCount is left as it was set.
    if ((window->style & kWndStyleFixedRows) == 0)
        list.rowCount = extraItemCount(window);
    // At least one pixel a row: a font size of 0 or a negative spacing must
    // not divide by zero below. A text's font size can be as large as its
    // commands allow: products of the row height are worked in floats.
    list.rowHeight = std::max(wndTruncPixels(t.glyphHeight * window->mainItem.scale + t.lineSpacing + 2.0f), 1);
    std::int32_t marginsHeight = static_cast<std::int32_t>(m[1] + m[3]);
    if (window->style & kWndStyleAutoHeight) {
        std::int32_t rows = list.rowCount;
        // A negative rowsToShow fits the rows into the requested height, up to rowCount, and takes
        // all rows if none fits. A positive one is used as it is, even beyond rowCount, and 0
        // means all rows.
        if (list.rowsToShow < 0) {
            const double fit = rowsWithin(window->frame.requestedHeight, marginsHeight, list.rowHeight);
            rows = fit > 0 ? static_cast<std::int32_t>(std::min(fit, static_cast<double>(list.rowCount)))
                           : list.rowCount;
        } else if (list.rowsToShow > 0) {
            rows = list.rowsToShow;
        }
        // With margins of 8 and 8, rows of 20 and 5 rows, the frame becomes 116 high. visibleRows
        // is worked out from this height next, so the order matters.
        window->frame.h = m[1] + m[3] + static_cast<float>(list.rowHeight) * static_cast<float>(rows);
    }
    const double visible = rowsWithin(window->frame.h, marginsHeight, list.rowHeight);
    list.visibleRows =
        visible > 0 ? static_cast<std::int32_t>(std::min(visible, static_cast<double>(std::max(list.rowCount, 0)))) : 0;
    // With no visible row the cursor must be 0, as visibleRows - 1 would be negative.
    if (list.visibleRows == 0)
        list.cursorRow = 0;
    else if (list.cursorRow >= list.visibleRows)
        list.cursorRow = list.visibleRows - 1;
    list.cursorRow = std::max(list.cursorRow, 0);
    // The last page stays full: 10 rows with 4 visible allow a topRow of 6 at most.
    if (list.topRow > list.rowCount - list.visibleRows)
        list.topRow = list.rowCount - list.visibleRows;
    list.topRow = std::max(list.topRow, 0);
    // The selection is derived from cursorRow and topRow, so code that moves it must change those
    // two; a value written to selected alone is lost here.
    list.selected = list.cursorRow + list.topRow;
    list.numberWidth = digits(list.rowCount);
    window->runtime |= kWndContentDirty;
}

void wndSetListCursor(Wnd* window, std::int32_t row)
{
    if (!isList(window))
        return;
    // Brings rowCount and visibleRows up to date before the row is compared with them.
    wndListLayout(window);
    WndListState& list = window->list;
    // The upper bound is one past the last row, and the layout at the end pulls it back. With 10
    // rows and 4 visible, row 10 gives cursorRow 3 and topRow 7, which is lowered to 6 and selects
    // row 9.
    row = std::clamp(row, 0, std::max(list.rowCount, 0));
    // Scrolls no further than needed to show the row. With rows 3 to 6 visible, row 8 puts the
    // cursor on the bottom row, 3, and topRow at 5; a row already visible moves the cursor alone.
    if (row < list.topRow) {
        list.topRow = row;
        list.cursorRow = 0;
    } else if (row > list.topRow + list.visibleRows - 1) {
        list.cursorRow = list.visibleRows - 1;
        list.topRow = row - list.visibleRows + 1;
    } else {
        list.cursorRow = row - list.topRow;
    }
    wndListLayout(window);
    window->runtime |= kWndContentDirty;
}

bool wndListSelectFirst(Wnd* window)
{
    if (!isList(window))
        return false;
    wndSetListCursor(window, 0);
    return true;
}

bool wndListSelectLast(Wnd* window)
{
    if (!isList(window))
        return false;
    // For an empty list this passes -1, which is clamped to 0.
    wndSetListCursor(window, window->list.rowCount - 1);
    return true;
}

// Counts from 0, and a window that is no list also gives 0. wndGetListSelection below counts from
// 1 and keeps 0 for nothing selected.
std::int32_t wndListGetSelection(const Wnd* window) { return isList(window) ? window->list.selected : 0; }

std::int32_t wndGetListSelection(const Wnd* window)
{
    return window != nullptr && window->list.visibleRows > 0 ? window->list.selected + 1 : 0;
}

bool wndListAtFirst(const Wnd* window)
{
    // An empty list has selected 0 too, hence the test for visible rows. wndListAtLast needs none,
    // since a rowCount of 0 does not equal 0 + 1.
    return isList(window) && window->list.selected == 0 && window->list.visibleRows > 0;
}

bool wndListAtLast(const Wnd* window)
{
    return isList(window) && window->list.rowCount == window->list.selected + 1;
}

void wndListSaveState(const Wnd* window, WndListState* out) { *out = window->list; }

void wndListRestoreState(Wnd* window, const WndListState* saved)
{
    window->list = *saved;
    // Puts the bar directly on its row, so that smooth scrolling does not glide there: cursorRow 3
    // with rows of 20 gives 60.
    if (saved->selected != 0)
        window->list.drawOffset =
            static_cast<float>(window->list.rowHeight) * static_cast<float>(window->list.cursorRow);
    // The rows may have changed since the state was saved, so the cursor and top row are clamped
    // again.
    wndListLayout(window);
}

// ---- pages -----------------------------------------------------------------------------

void wndCountPages(Wnd* window)
{
    if (!isPaged(window))
        return;
    window->pageCount = extraItemCount(window);
    // Pages run from 1 to pageCount, and pageCount + 1 means that the last page has been left. A
    // page of 0 has not started yet and becomes 1.
    if (window->page > window->pageCount)
        window->page = window->pageCount + 1;
    if (window->page == 0)
        window->page = 1;
}

void wndNextPage(Wnd* window)
{
    // A turn sets kWndContentDirty itself, so further calls do nothing until that flag has been
    // cleared.
    if (!isPaged(window) || (window->runtime & kWndContentDirty))
        return;
    if (window->page < window->pageCount) {
        ++window->page;
        // kWndInputHeld makes wndProcessInput refuse the window while it is set; kWndLayoutDirty
        // makes it recount the pages and lay out the lines before it reads input again.
        window->runtime |= kWndContentDirty | kWndLayoutDirty | kWndInputHeld;
        wndSend(window, kWndMsgPage, window->page, 0);
    } else {
        window->page = window->pageCount + 1;
        window->runtime |= kWndDecided | kWndInputHeld;
        wndSend(window, kWndMsgDecided);
    }
}

void wndSkipTyping(Wnd* window)
{
    if (!isPaged(window) || (window->runtime & kWndContentDirty))
        return;
    // Just raises a request flag; the letters still pending are not touched here.
    window->runtime |= kWndSkipping;
}

std::int32_t wndLettersPending(const Wnd* window)
{
    // While the content is dirty, at least one letter counts as pending, so pagedInput does not
    // take a newly turned page for fully typed and turn it again.
    if (window->runtime & kWndContentDirty)
        return std::max(window->text.delaySum, 1);
    return window->text.delaySum;
}

// ---- drawing -----------------------------------------------------------------------------

void wndDrawSelectionBar(Wnd* window, float frameRate)
{
    if (!isList(window) || (window->style & kWndStyleDimmed) || (window->runtime & kWndInputHeld))
        return;
    WndListState& list = window->list;
    float x = wndGetContentX(window) + window->mainItem.x;
    float y = wndGetContentY(window) + window->mainItem.y;
    float width = wndGetContentWidth(window) - window->mainItem.x;
    float height = static_cast<float>(list.rowHeight);
    float alpha = wndGetCursorPulse() * window->frame.alpha;
    float target = static_cast<float>(list.cursorRow) * static_cast<float>(list.rowHeight);
    // Covers a quarter of the remaining way per step: at a step of 1, a target of 40 takes the bar
    // from 0 to 10, then to 17.5.
    if (window->style & kWndStyleSmoothScroll)
        list.drawOffset += (target - list.drawOffset) * 0.25f * wndStepOf(frameRate);
    else
        list.drawOffset = target;
    std::int32_t kind = window->frame.frameKind;
    if (const WndSkinKind* skin = kind >= 4 ? wndGetSkinKind(kind - 4) : nullptr; skin && skin->barFunc) {
        // A skin's bar function returning false leaves the plain bar to be drawn.
        if (skin->barFunc(window, x, y + list.drawOffset, wndGetDrawZ(), width, height, alpha))
            return;
    }
    // The bar pulses in the input colour when the window has run its input; otherwise it is a
    // steady, faint grey that leaves the pulse out.
    if (window->runtime & kWndInputRan) {
        const float color[4] = {kBarInputColor[0], kBarInputColor[1], kBarInputColor[2], alpha};
        wndDrawRect(x, y + list.drawOffset, width, height, color);
    } else {
        const float color[4] = {kBarIdleGrey, kBarIdleGrey, kBarIdleGrey, window->frame.alpha * kBarIdleAlpha};
        wndDrawRect(x, y + list.drawOffset, width, height, color);
    }
}

void wndDrawListRows(Wnd* window)
{
    if (!isList(window))
        return;
    WndListState& list = window->list;
    // One shared record is refilled for each row, so a handler that needs a row's values later
    // must copy them.
    WndListRow& row = wndWork()->listRow;
    float x = window->mainItem.x;
    float y = window->mainItem.y;
    // Used as a divisor below, so it must not be 0.
    std::int32_t rh = std::max(list.rowHeight, 1);
    if (window->style & kWndStyleSmoothScroll) {
        float d = list.smoothPosition - static_cast<float>(list.topRow) * static_cast<float>(rh);
        // The remainder keeps the sign of d, so a negative one is wrapped into 0 to rh - 1. With
        // rows of 20, topRow 3 and a smoothPosition of 55, d is -5 and the rows are drawn 15
        // pixels higher.
        std::int32_t remainder = wndTruncPixels(d) % rh;
        if (remainder < 0)
            remainder += rh;
        y -= static_cast<float>(remainder);
    }
    // An empty list still sends one row, numbered 0 with the main item, between the begin and end
    // messages. Real rows are numbered from 1.
    if (list.visibleRows <= 0) {
        wndSend(window, kWndMsgRowsBegin, 0, 0);
        row = {x, y, 0, 0, &window->mainItem};
        wndSend(window, kWndMsgRow, 0, reinterpret_cast<std::intptr_t>(&row));
        wndSend(window, kWndMsgRowsEnd);
        return;
    }
    bool fixed = (window->style & kWndStyleFixedRows) != 0;
    wndSend(window, kWndMsgRowsBegin, list.visibleRows, 0);
    for (std::int32_t i = 0; i < list.visibleRows; ++i, y += static_cast<float>(rh)) {
        // Fixed rows carry a null item, and their handler has to go by the row number. A missing
        // item is skipped, but y still advances, so later rows keep their places.
        WndItem* item = fixed ? nullptr : extraItem(window, list.topRow + i + 1);
        if (!fixed && item == nullptr)
            continue;
        row = {x, y, list.topRow + i + 1, i, item};
        wndSend(window, kWndMsgRow, 0, reinterpret_cast<std::intptr_t>(&row));
    }
    wndSend(window, kWndMsgRowsEnd);
}

void wndDrawListScrollMarks(Wnd* window)
{
    const WndListState& list = window->list;
    if (!isList(window) || (window->style & kWndStyleScrollMarks) == 0 || list.visibleRows == list.rowCount ||
        list.rowCount <= 0)
        return;
    Marks m = marksOf(window);
    float count = static_cast<float>(list.rowCount);
    // With a track of 100 and 5 of 20 rows visible from topRow 10, the thumb is 25 long at offset
    // 50. The minimum of 2 keeps it visible in very long lists.
    m.thumbLength = std::max(m.trackLength * static_cast<float>(list.visibleRows) / count, 2.0f);
    m.thumbOffset = m.trackLength / count * static_cast<float>(list.topRow);
    m.upLit = list.topRow > 0;
    m.downLit = list.topRow + list.visibleRows < list.rowCount;
    drawMarks(window, m);
}

void wndDrawTextScrollMarks(Wnd* window)
{
    const WndTextState& t = window->text;
    if (!isPaged(window) || (window->style & kWndStyleScrollMarks) == 0 || t.scrollLimit >= 0.0f || t.extentY <= 0.0f)
        return;
    Marks m = marksOf(window);
    float lineHeight = wndLineHeight(t);
    // viewOffset runs from 0 down to scrollLimit - lineHeight. For a track of 150, extentY 300,
    // scrollLimit -100 and lines of 20, the thumb is 150 * 180 / 300 = 90 long; at the lowest
    // offset, -120, it starts at 60 and so ends exactly at 150.
    m.thumbLength = std::max(m.trackLength * (t.scrollLimit + t.extentY - lineHeight) / t.extentY, 2.0f);
    m.thumbOffset = m.trackLength * (-t.viewOffset) / t.extentY;
    m.upLit = t.viewOffset < 0.0f;
    m.downLit = t.viewOffset > t.scrollLimit - lineHeight;
    drawMarks(window, m);
}
