// Mouse control for lists and scroll bars.
//
// The pointer record is already mapped through the drawn picture onto the
// 1920x1080 screen in every window mode, so the pointer itself is the test
// point: no window-size correction is added here.
//
// List windows are laid out in the 960x540 space of the half-resolution
// dialogs, so their hook halves the pointer.
#include "SystemLayer/window/Pointer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/MenuCursor.h"
#include "SystemLayer/window/SystemSound.h"
#include "SystemLayer/window/WndWork.h"

namespace {

constexpr std::int32_t kPointerSoundCursor = 2;
constexpr std::uint32_t kKeepOnHover = 0xFFF000FF; // drops movement, paging, decide edge, cancel and row bits
constexpr std::uint32_t kClickDecide = kWndInFinishTyping | kWndInDecide | kWndInDecideEdge;

// The one thumb drag of all scroll bars.
struct ScrollBarDrag {
    bool dragging;
    float distance;     // pointer travel not yet turned into steps
    std::int32_t lastY;
    std::int32_t arrowClick; // this call's: -1 up arrow, +1 down arrow
};
// Lives between frames, which is what lets a drag continue from call to call. arrowClick is reset
// on each call of mouseScrollBarDrag and read by mouseListScroll straight afterwards.
ScrollBarDrag g_drag{};

const MouseState& mouse() { return mouseStateGet(); }
bool clicked() { return mouse().pressed[0] != 0; }

bool pointInRect(float px, float py, float x, float y, float w, float h)
{
    // All four edges count as inside, so two rectangles that touch both contain their shared edge.
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

// Tests a run of equal slots, each offset from the one before by (stepX, stepY). The slot number
// is written to the row and the top is left alone. True means an occupied slot was clicked.
bool slotHitTest(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t slots,
                 std::int32_t stepX, std::int32_t stepY, MenuCursor* cursor, std::int32_t count, std::int32_t sound)
{
    if (cursor == nullptr)
        return false;
    for (std::int32_t i = 0; i < slots; ++i) {
        if (!mouseInRect(x + i * stepX, y + i * stepY, w, h))
            continue;
        // A slot without an item neither follows the pointer nor takes a
        // click: the screens act on the selected item.
        if (i >= count)
            continue;
        // Following the pointer requires movement, so a resting mouse does not take the selection
        // back from the pad. The sound plays just when the row changes.
        if (mouse().moved) {
            if (i != cursor->row)
                uiPlaySystemSound(sound);
            cursor->row = i;
        }
        // A click selects its slot even if the pointer did not move in this frame.
        if (clicked()) {
            cursor->row = i;
            return true;
        }
    }
    return false;
}

// Pages the cursor by a window: back stops at the list start, forward at the
// last full window (a list shorter than the window keeps its top at 0).
void pageBack(MenuCursor* cursor, std::int32_t visibleRows)
{
    // With 5 visible rows, top 7 goes to 2 and keeps its row; top 3 would go to -2, so both top
    // and row become 0.
    cursor->top -= visibleRows;
    if (cursor->top < 0) {
        cursor->top = 0;
        cursor->row = 0;
    }
}

void pageForward(MenuCursor* cursor, std::int32_t top, std::int32_t visibleRows, std::int32_t count)
{
    // With 12 items and 5 visible rows the limit is 7. Top 2 goes to 7 and keeps its row; top 5
    // would go to 10, so it becomes 7 with row 4, the last item. With 3 items the limit is 0 and
    // the row becomes 2.
    std::int32_t maxTop = std::max(count - visibleRows, 0);
    cursor->top = top + visibleRows;
    if (cursor->top > maxTop) {
        cursor->top = maxTop;
        cursor->row = std::max(std::min(visibleRows, count) - 1, 0);
    }
}

// The list scroll marks of a window in the 960x540 space.
struct MarkGeometry {
    float trackX;  // X
    float top;     // Y
    float height;  // the content height
    float thumbTop, thumbLength;
};

// Tells whether the list has scroll marks at all. The test for a positive row count also protects
// markGeometry, which divides by it.
bool drawsListMarks(const Wnd* window)
{
    const WndListState& list = window->list;
    return (window->style & kWndStyleList) != 0 && (window->style & kWndStylePaged) == 0 &&
           (window->style & kWndStyleScrollMarks) != 0 && list.rowCount > 0 && list.visibleRows != list.rowCount;
}

// Computes where the marks lie from the window's frame and list state. The caller must have passed
// drawsListMarks first.
MarkGeometry markGeometry(const Wnd* window)
{
    const WndListState& list = window->list;
    const std::int32_t kind = window->frame.frameKind;
    const float* margins = wndKindMargins(kind);
    const WndSkinScroll* scroll = kind >= 4 ? wndGetSkinScroll(kind - 4) : nullptr;
    const float rows = static_cast<float>(list.rowCount);
    const float shown = static_cast<float>(list.visibleRows) / rows;
    const float top = static_cast<float>(list.topRow);
    MarkGeometry g{};
    g.height = wndGetContentHeight(window);
    // A skin whose texture is present supplies the sizes; otherwise the plain marks of the frame
    // kind are used.
    if (scroll != nullptr && wndGetSkinTexture(scroll->texture) != nullptr) {
        float track = g.height - (scroll->downHeight + scroll->upHeight);
        g.thumbLength = std::max(track * shown, 2.0f);
        g.top = window->frame.y + margins[1] + scroll->trackHeight;
        g.trackX = window->frame.x + window->frame.w - scroll->upWidth - margins[2] + scroll->trackWidth;
        g.thumbTop = scroll->upHeight + g.top + track / rows * top;
    } else {
        // A content height of 202 leaves a track of 200. With 20 rows, 5 visible and the top row
        // at 10, the thumb is 50 long and starts 100 below the track top, before the shift at the
        // end. The lower limit of 2 keeps a thumb in very long lists.
        float track = g.height - 2.0f;
        g.thumbLength = std::max(track * shown, 2.0f);
        g.top = window->frame.y + margins[1];
        g.trackX = window->frame.x + window->frame.w - (wndGetKindScrollWidth(kind) - 2.0f) - margins[2];
        g.thumbTop = g.top + track / rows * top;
        if (scroll != nullptr)
            g.thumbTop += scroll->upHeight;
    }
    g.thumbTop -= 20.0f;
    return g;
}

} // namespace

// ---- layout screens ------------------------------------------------------------------------

bool mouseInRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    return pointInRect(mouse().x, mouse().y, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                       static_cast<float>(h));
}

bool mouseListHitTest(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t slots,
                      std::int32_t step, MenuCursor* cursor, std::int32_t count, std::int32_t, std::int32_t sound)
{
    // The slots lie below one another, step apart.
    return slotHitTest(x, y, w, h, slots, 0, step, cursor, count, sound);
}

bool mouseListHitTestRows(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t slots,
                          std::int32_t step, MenuCursor* cursor, std::int32_t count, std::int32_t, std::int32_t sound)
{
    // The slots lie side by side, step apart.
    return slotHitTest(x, y, w, h, slots, step, 0, cursor, count, sound);
}

// Returns how many positions to move, negative towards the start. The caller applies the result
// and passes the new position next time. While a drag runs, clicks on the arrows and the track are
// not looked at.
std::int32_t mouseScrollBarDrag(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                float visibleFraction, std::int32_t count, std::int32_t position, bool arrows)
{
    // Cleared ahead of the early returns, so mouseListScroll cannot see an arrow click from an
    // earlier call.
    g_drag.arrowClick = 0;
    // A count of 1 would also make the division by count - 1 below a division by zero.
    if (count <= 1 || position < 0)
        return 0;
    const float f = std::clamp(visibleFraction, 0.0f, 1.0f);
    if (f >= 1.0f)
        return 0;
    // The free part of the track is shared among the moves between positions. With half the list
    // visible, 9 positions and a height of 320, one step is 0.5 / 8 = 0.0625 of the track, or 20
    // units.
    const float stepFraction = (1.0f - f) / static_cast<float>(count - 1);
    const float stepLength = static_cast<float>(h) * stepFraction;
    const std::int32_t last = count - 1;

    if (g_drag.dragging) {
        if (!mouse().held[0]) {
            g_drag.dragging = false;
            return 0;
        }
        // The pointer may stray 32 units from the bar. lastY is not updated outside that margin,
        // so the travel made there is added in one go on return.
        if (!mouseInRect(x - 32, y - 32, w + 64, h + 64))
            return 0; // the drag pauses outside and goes on when the pointer returns
        g_drag.distance += mouse().y - static_cast<float>(g_drag.lastY);
        g_drag.lastY = static_cast<std::int32_t>(mouse().y);
        // A bar without height has no step length: no steps at all.
        if (!(stepLength > 0.0f))
            return 0;
        // Each step keeps the position inside the list, the travel is spent either way.
        std::int32_t steps = 0;
        // With a step of 20, a travel of 45 gives two steps and keeps 5 for the next call. Travel
        // past the end of the list is used up without a step, so reversing direction responds at
        // once instead of first undoing the excess.
        while (g_drag.distance <= -stepLength) {
            g_drag.distance += stepLength;
            if (position + steps > 0)
                --steps;
        }
        while (g_drag.distance >= stepLength) {
            g_drag.distance -= stepLength;
            if (position + steps < last)
                ++steps;
        }
        return steps;
    }

    std::int32_t result = 0;
    if (clicked() && arrows) {
        // Centres the 32-unit arrow boxes on the bar: x 100 and w 20 give 94 to 126 around the
        // middle 110. The boxes sit 2 units above and below the track.
        const std::int32_t cx = x - 16 + w / 2;
        if (mouseInRect(cx, y - 34, 32, 32)) {
            // Noted even at the start of the list, where the result stays 0, because
            // mouseListScroll still pages on it and can move the row to the first item.
            g_drag.arrowClick = -1;
            if (position > 0)
                result = -1;
        }
        if (mouseInRect(cx, y + h + 2, 32, 32)) {
            g_drag.arrowClick += 1;
            if (position < last)
                result += 1;
        }
    }
    // Continuing the example, position 4 puts the thumb at 80 with length 160, and 80 units of
    // track remain below it. Position 8 puts it at 160, so its end meets the end of the track.
    const float hf = static_cast<float>(h);
    const auto thumbTop = static_cast<std::int32_t>(static_cast<float>(position) * stepFraction * hf);
    const auto thumbLength = static_cast<std::int32_t>(hf * f);
    const auto below = static_cast<std::int32_t>(hf * (1.0f - f)) - thumbTop;
    // A click on the bare track moves one position towards the pointer, unless the list already
    // ends there.
    if (clicked()) {
        if (mouseInRect(x, y, w, thumbTop) && position + result > 0)
            --result;
        if (mouseInRect(x, y + thumbLength + thumbTop, w, below) && position + result < last)
            ++result;
    }
    // Takes a held button, not just a fresh press, so a pointer that slides onto the thumb while
    // held also starts the drag. Steps from it come with the next call.
    if (mouse().held[0] && mouseInRect(x, y + thumbTop, w, thumbLength)) {
        g_drag.dragging = true;
        g_drag.distance = 0.0f;
        g_drag.lastY = static_cast<std::int32_t>(mouse().y);
    } else {
        g_drag.dragging = false;
    }
    return result;
}

void mouseListScroll(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, float visibleFraction,
                     std::int32_t count, std::int32_t position, MenuCursor* cursor, std::int32_t visibleRows,
                     bool arrows)
{
    const std::int32_t n = mouseScrollBarDrag(x, y, w, h, visibleFraction, count, position, arrows);
    if (cursor == nullptr)
        return;
    // An arrow click pages by a whole window, and the single step in n is dropped.
    if (g_drag.arrowClick < 0) {
        pageBack(cursor, visibleRows);
        return;
    }
    if (g_drag.arrowClick > 0) {
        pageForward(cursor, cursor->top, visibleRows, count);
        return;
    }
    if (n == 0)
        return;
    const std::int32_t maxTop = std::max(count - visibleRows, 0);
    std::int32_t top = cursor->top, row = cursor->row;
    // The selection stays on an item: it stops at the first and at the last.
    for (std::int32_t i = 0; i < std::abs(n); ++i) {
        if (n < 0) {
            if (row + top <= 0)
                break;
            if (row > 0)
                --row;
            else if (top > 0)
                --top;
        } else {
            if (row + top >= count - 1)
                break;
            if (row < visibleRows - 1)
                ++row;
            else
                top = std::min(top + 1, maxTop);
        }
    }
    // Sounds once per call, however many items were passed.
    uiPlaySystemSound(kPointerSoundCursor);
    cursor->top = top;
    cursor->row = row;
}

void mouseListScrollArrows(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, MenuCursor* cursor,
                           std::int32_t visibleRows, std::int32_t count)
{
    if (cursor == nullptr || !mouseInRect(x, y, w, h) || !clicked())
        return;
    const float py = mouse().y;
    // One box holds both arrows: the upper half pages back, the lower half forward. The
    // comparisons are strict, so a click exactly on the middle or on the outer edge does nothing.
    const std::int32_t mid = y + h / 2;
    if (static_cast<float>(y) < py && py < static_cast<float>(mid))
        pageBack(cursor, visibleRows);
    else if (static_cast<float>(mid) < py && py < static_cast<float>(y + h))
        pageForward(cursor, cursor->top, visibleRows, count);
}

// ---- windows -------------------------------------------------------------------------------

bool wndListMouse(Wnd* window, std::int32_t* cursorRow, std::uint32_t* bits)
{
    // The return value is true on every path, so a caller learns of changes through cursorRow and
    // bits.
    if (window == nullptr || cursorRow == nullptr || bits == nullptr)
        return true;
    std::int32_t row = -1;
    if (!mouse().dragging && wndListRowUnderPointer(window, &row, false) && row >= 0) {
        // A click decides just on the row that already holds the cursor. On another row, pointer
        // movement first brings the cursor there, and a later click decides.
        if (row == *cursorRow) {
            if (clicked()) {
                *bits |= kClickDecide;
                mouseStateGet().clickAsDecide = 1;
            }
        } else if (mouse().moved) {
            *cursorRow = row;
            *bits &= kKeepOnHover;
        }
    }
    // Handled after the hover mask, so the arrow bits set here are not removed by it. Windows
    // without paging move by a single row instead.
    const bool stepRows = (window->style & kWndStyleNoPaging) != 0;
    switch (wndListArrowUnderPointer(window)) {
    case 1: *bits |= stepRows ? kWndInRowUp : kWndInPageUp; break;
    case 2: *bits |= stepRows ? kWndInRowDown : kWndInPageDown; break;
    default: break;
    }
    return true;
}

// True means the list could be tested, not that a row was found. Callers must also check that row
// is not -1, as wndListMouse does.
bool wndListRowUnderPointer(Wnd* window, std::int32_t* row, bool needMove)
{
    if (row != nullptr)
        *row = -1;
    if (window == nullptr || row == nullptr || window->list.visibleRows <= 0 || window->list.rowCount <= 0)
        return false;
    if ((needMove && !mouse().moved) || mouse().dragging || (window->style & kWndStyleList) == 0)
        return false;
    const float px = mouse().x / 2.0f, py = mouse().y / 2.0f;
    WndRect content;
    wndGetContentRect(window, &content);
    // A window can replace the content width and the row height with its own hit sizes; zero means
    // it did not.
    const float width = window->rowHitWidth != 0.0f ? window->rowHitWidth : content.right - content.left;
    const float pitch = window->rowPitch != 0.0f ? window->rowPitch : static_cast<float>(window->list.rowHeight);
    if (!(content.left < px && px < content.left + width))
        return true;
    for (std::int32_t i = 0; i < window->list.visibleRows; ++i) {
        const float rowTop = content.top + static_cast<float>(i) * pitch;
        // With the content top at 100 and a pitch of 24, a screen y of 260 is halved to 130 and
        // falls in row 1, from 124 to 148. A point exactly on a border belongs to no row.
        if (rowTop < py && py < rowTop + pitch) {
            *row = i;
            break;
        }
    }
    return true;
}

// Returns 1 to scroll up, 2 to scroll down and 0 for neither.
std::int32_t wndListArrowUnderPointer(Wnd* window)
{
    // Only marks that are drawn can be clicked.
    if (window == nullptr || window->list.visibleRows <= 0 || !drawsListMarks(window))
        return 0;
    const MarkGeometry g = markGeometry(window);
    const float px = mouse().x / 2.0f, py = mouse().y / 2.0f;
    const float bx = std::trunc(g.trackX - 8.0f);
    const float thumbEnd = g.thumbTop + g.thumbLength;
    auto side = [&] { return py < g.thumbTop ? 1 : py > thumbEnd ? 2 : 0; };
    if (mouse().dragging) {
        // Held above or below the thumb: the list scrolls every frame until
        // the thumb reaches the pointer.
        if (!mouse().held[0] || !(bx - 10.0f <= px && px <= bx + 22.0f && g.top - 10.0f <= py &&
                                  py <= g.top + g.height + 10.0f))
            return 0;
        return side();
    }
    // Outside a drag the scroll needs a click, so one press gives one move.
    if (!(bx <= px && px <= bx + 12.0f && g.top <= py && py <= g.top + g.height) || !clicked())
        return 0;
    if (py >= g.thumbTop && py <= thumbEnd)
        return 0;
    // Clicks on the thumb have already returned, so comparing with its middle just tells above
    // from below.
    return py < g.thumbTop + g.thumbLength / 2.0f ? 1 : 2;
}

// Compares the pointer without halving it, unlike wndListRowUnderPointer, and measures rows by
// rowHeight alone. The three outputs are written on every path, with -1 for nothing found, and
// each may be null.
bool wndListRowAtPointer(Wnd* window, std::int32_t* row, std::int32_t* clickPosition, std::int32_t* heldPosition,
                         bool needMove)
{
    std::int32_t found = -1, click = -1, held = -1;
    bool result = false;
    if (window != nullptr && !(needMove && !mouse().moved)) {
        const float px = mouse().x, py = mouse().y;
        WndRect content;
        wndGetContentRect(window, &content);
        const float pitch = static_cast<float>(window->list.rowHeight);
        for (std::int32_t i = 0; i < window->list.visibleRows; ++i) {
            const float rowTop = content.top + static_cast<float>(i) * pitch;
            if (!(content.left < px && px < content.right && rowTop < py && py < rowTop + pitch))
                continue;
            // Gives the place across the row as 0 to 100. With the content from 100 to 300, x 200
            // gives 50.5, cut to 50, and x 299 gives 100. The factor 101 makes 100 reachable
            // although the right edge itself is excluded.
            const auto m = static_cast<std::int32_t>((px - content.left) / (content.right - content.left) * 101.0f);
            // Without needMove a row is reported just while the button is clicked or held; mere
            // hovering finds nothing.
            if (needMove)
                found = i;
            if (clicked()) {
                found = i;
                click = m;
            }
            if (mouse().held[0]) {
                found = i;
                held = m;
            }
        }
        result = found != -1;
    }
    if (row != nullptr)
        *row = found;
    if (clickPosition != nullptr)
        *clickPosition = click;
    if (heldPosition != nullptr)
        *heldPosition = held;
    return result;
}

// With hover set the pointer must have moved in this frame; without it the left button must have
// been clicked.
bool wndPointerInside(Wnd* window, bool hover)
{
    if (window == nullptr || (hover && !mouse().moved))
        return false;
    if (!clicked() && !hover)
        return false;
    const WndFrameRecord& frame = window->frame;
    // A frame of zero width is tested as a 29 by 29 square, whatever its height says.
    const float w = frame.w == 0.0f ? 29.0f : frame.w;
    const float h = frame.w == 0.0f ? 29.0f : frame.h;
    float px = mouse().x, py = mouse().y;
    // The frame is stored in the window's own space, so local copies of the pointer are converted
    // before the comparison.
    wndPointToWindow(window, &px, &py);
    return frame.x < px && px < frame.x + w && frame.y < py && py < frame.y + h;
}

void wndPointToWindow(const Wnd* window, float* x, float* y)
{
    if (window == nullptr || window->layoutSpace == kWndSpaceScreen)
        return;
    // Screen (100, 50) becomes (200, 100) here. The remaining spaces use the layout mapping below,
    // where screen (200, 196) becomes (100, 100). Either coordinate may be null.
    if (window->layoutSpace == kWndSpaceDouble) {
        if (x != nullptr)
            *x *= 2.0f;
        if (y != nullptr)
            *y *= 2.0f;
        return;
    }
    if (x != nullptr)
        *x = screenToLayoutX(*x);
    if (y != nullptr)
        *y = screenToLayoutY(*y);
}

std::uint8_t pointerGetState(std::int32_t button, float* x, float* y)
{
    if (x != nullptr)
        *x = mouse().x;
    if (y != nullptr)
        *y = mouse().y;
    // Checked after the position is written, so an invalid button still delivers the pointer and
    // reports no press.
    if (button < 0 || button >= kMouseButtonCount)
        return 0;
    return mouse().pressed[button];
}
