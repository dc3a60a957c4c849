/*
 * Keeps the selection and scroll of a list of equal cells and draws it through a window procedure.
 * Pad moves work out a target cell, pass it to moveTo and scroll just enough to show it; touch
 * works the other way round, as the scroll steps move the content and edgeScroll takes the
 * selection along. Scroll runs from 0 down to negative values on one axis. Drawing uses
 * drawnScroll, a smoothed copy that hits and moves ignore. The window holds a pointer to the box,
 * so the box must outlive it.
 */
#include "GameLayer/cards/SysSelectBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GameLayer/cards/UiPulse.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr std::uint32_t kPadUp = 0x1, kPadDown = 0x2, kSysSelectBoxPadLeft = 0x4, kSysSelectBoxPadRight = 0x8;
constexpr float kFlickThreshold = 0.2f;
// Share of the velocity left after each step. A velocity of 10 moves 10, 9, 8.1 and so on, about
// 100 in all unless clampScroll stops it at an end.
constexpr float kInertiaDecay = 0.9f;

// Picks the scroll axis everywhere below: more than one visible row scrolls vertically, otherwise
// all cells stand in one row.
bool isGrid(const SysSelectBox& b) { return b.rows > 1; }
// Columns of the moves and hits: a grid of fewer than one column is one column.
std::int32_t columnsOf(const SysSelectBox& b) { return std::max<std::int32_t>(b.columns, 1); }
// Rows of cells the count fills.
std::int32_t rowCount(const SysSelectBox& b)
{
    // Rounds up so that a partial last row counts: 8 cells in 3 columns give (8 + 2) / 3 = 3 rows.
    const std::int32_t c = b.columns < 2 ? 1 : b.columns;
    return b.count > 0 ? (b.count + c - 1) / c : 0;
}

// Next multiple of 32 for sizes from 0 up: 100 gives 131 / 32 = 4, so 128, while 96 stays 96.
std::int32_t roundUp32(std::int32_t v) { return (v + 31) / 32 * 32; }

float boxWidth(const SysSelectBox& b)
{
    // Only the scrolling axis is rounded up: the width of a single row here, the height of a grid
    // in boxHeight.
    const std::int32_t w = b.columns * b.cellWidth;
    return static_cast<float>(isGrid(b) ? w : roundUp32(w));
}

float boxHeight(const SysSelectBox& b)
{
    const std::int32_t h = b.rows * b.cellHeight;
    return static_cast<float>(isGrid(b) ? roundUp32(h) : h);
}

// The content rectangle: the window's, or where the window would put it.
WndRect content(const SysSelectBox& b)
{
    WndRect r{};
    // Without a window the rectangle is the one sysSelectBoxOpen would ask for, so hits and scroll
    // limits also work before opening.
    if (b.window != nullptr) {
        wndGetContentRect(b.window, &r);
        return r;
    }
    r.left = static_cast<float>(b.x) * 32.0f;
    r.top = static_cast<float>(b.y) * 32.0f;
    r.right = r.left + boxWidth(b);
    r.bottom = r.top + boxHeight(b);
    return r;
}

// Limits scroll so that no gap opens at either end of the cells. A view of 320 over 10 rows of 64
// allows -320 to 0; when the cells fit the view, std::min makes the lower limit 0 and scroll can
// only be 0.
void clampScroll(SysSelectBox& b)
{
    const WndRect r = content(b);
    const float view = isGrid(b) ? r.bottom - r.top : r.right - r.left;
    const float total = isGrid(b) ? static_cast<float>(rowCount(b) * b.cellHeight)
                                  : static_cast<float>(b.count * b.cellWidth);
    b.scroll = std::clamp(b.scroll, std::min(view - total, 0.0f), 0.0f);
}

// Scrolls the least that shows the selected cell, then stops any motion.
void keepSelectionVisible(SysSelectBox& b)
{
    const WndRect r = content(b);
    if (isGrid(b)) {
        const float cell = static_cast<float>(b.cellHeight);
        // NOLINTNEXTLINE(bugprone-integer-division): the row of the selection
        const float a = static_cast<float>(b.selection / columnsOf(b)) * cell + b.scroll;
        const float view = r.bottom - r.top;
        // a is where the cell starts in the view. With cells of 64, a view of 320 and scroll 0,
        // row 7 runs from 448 to 512, so scroll drops by 192 and the row ends flush with the view.
        if (a + cell > view)
            b.scroll -= a + cell - view;
        if (a < 0.0f)
            b.scroll -= a;
    } else {
        const float cell = static_cast<float>(b.cellWidth);
        const float a = static_cast<float>(b.selection) * cell + b.scroll;
        const float view = r.right - r.left;
        if (a + cell > view)
            b.scroll -= a + cell - view;
        if (a < 0.0f)
            b.scroll -= a;
    }
    clampScroll(b);
    // Leftover motion would carry the chosen cell out of view again on the next scroll step.
    b.velocity = 0.0f;
    b.flick = 0.0f;
}

// Applies a move's target; true when the selection changed.
bool moveTo(SysSelectBox& b, std::int32_t target)
{
    // Needs count above 0, since std::clamp requires a low bound no greater than the high one. The
    // clamp also handles a partial last row: with 8 cells in 3 columns, down from 5 asks for 8 and
    // gets 7.
    target = std::clamp(target, 0, b.count - 1);
    if (target == b.selection)
        return false;
    b.selection = target;
    keepSelectionVisible(b);
    return true;
}

// The geometry of one move in a grid: c columns, row r, column k, R rows,
// and the length of the selection's row (the last row may be partial).
struct GridPlace {
    std::int32_t c, r, k, rows, rowLength;
};

// Needs count above 0, as hasCells checks. Selection 7 of 8 cells in 3 columns gives r 2, k 1,
// rows 3 and rowLength 2.
GridPlace placeOf(const SysSelectBox& b)
{
    GridPlace p{};
    p.c = columnsOf(b);
    p.r = b.selection / p.c;
    p.k = b.selection % p.c;
    p.rows = (b.count + p.c - 1) / p.c;
    const std::int32_t rest = b.count % p.c;
    p.rowLength = (p.r == p.rows - 1 && rest != 0) ? rest : p.c;
    return p;
}

// Every move needs cells: without any there is nothing to move between (and
// the wrapping forms would divide by zero).
bool hasCells(const SysSelectBox* box) { return box != nullptr && box->count > 0; }

// A selection moved by touch scrolling: the cell that left the view by most
// of its size hands the selection to its neighbour.
bool edgeScroll(SysSelectBox& b)
{
    if (b.count <= 0)
        return false;
    const WndRect r = content(b);
    const bool grid = isGrid(b);
    const float cell = static_cast<float>(grid ? b.cellHeight : b.cellWidth);
    const float view = grid ? r.bottom - r.top : r.right - r.left;
    const std::int32_t step = grid ? columnsOf(b) : 1;
    const float f = static_cast<float>(grid ? b.selection / columnsOf(b) : b.selection) * cell + b.scroll;
    std::int32_t target = b.selection;
    // f is the selected cell's leading edge in the view. With cells of 64 and a view of 320, the
    // next cell takes over below -48 and the previous one above 304. One call moves at most one
    // step, so a fast scroll needs several calls to catch up.
    if (f < -0.75f * cell)
        target += step;
    else if (f > view - 0.25f * cell)
        target -= step;
    target = std::clamp(target, 0, b.count - 1);
    if (target == b.selection)
        return false;
    b.selection = target;
    return true;
}

void drawCells(Wnd* window, SysSelectBox& b)
{
    WndRect r{};
    wndGetContentRect(window, &r);
    const float z = wndGetDrawZ();
    // Halves the distance to the real scroll on each draw: with scroll at -100, drawnScroll goes
    // from 0 to -50, then -75.
    b.drawnScroll = (b.scroll + b.drawnScroll) * 0.5f;
    const float cw = static_cast<float>(b.cellWidth), ch = static_cast<float>(b.cellHeight);
    // The highlight is drawn before the scissor is reset, so it is clipped to the content like the
    // cells.
    layoutSpaceSetScissor(r.left, r.top, r.right, r.bottom);
    for (std::int32_t i = 0; i < b.count; ++i) {
        float ox, oy;
        if (!isGrid(b)) {
            ox = cw * static_cast<float>(i) + b.drawnScroll;
            oy = 0.0f;
        } else if (b.columns < 2) {
            ox = 0.0f;
            oy = ch * static_cast<float>(i) + b.drawnScroll;
        } else {
            ox = cw * static_cast<float>(i % b.columns);
            // NOLINTNEXTLINE(bugprone-integer-division): the row of entry i
            oy = ch * static_cast<float>(i / b.columns) + b.drawnScroll;
        }
        const float x = r.left + std::trunc(ox), y = r.top + std::trunc(oy);
        auto inside = [&](float px, float py) {
            return px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
        };
        // cellFn runs only for entries whose top left or bottom right corner lies in the content,
        // borders included.
        if (!inside(x, y) && !inside(x + cw, y + ch))
            continue;
        if (b.cellFn != nullptr)
            b.cellFn(x, y, z, cw, ch, i, b.cellUser);
        if (i == b.selection) {
            // The frame stands 3 units outside the cell on each side. It is stored only when the
            // selected cell is drawn, so while that cell is out of view the last place stays in
            // use.
            b.highlight[0] = x - 3.0f;
            b.highlight[1] = y - 3.0f;
            b.highlight[2] = cw + 6.0f;
            b.highlight[3] = ch + 6.0f;
        }
    }
    if ((b.flags & kSysSelectHighlightHidden) == 0)
        uiPulseHighlight(b.highlight[0], b.highlight[1], z, b.highlight[2], b.highlight[3], 1.0f, b.highlightColor[0],
                         b.highlightColor[1], b.highlightColor[2]);
    gptResetScissor();
}

void drawGauge(Wnd* window, const SysSelectBox& b)
{
    if (!isGrid(b))
        return; // a single row has no gauge
    WndRect r{};
    wndGetContentRect(window, &r);
    const float length = r.bottom - r.top;
    const float total = static_cast<float>(rowCount(b) * b.cellHeight);
    float fill = 1.0f, start = 0.0f;
    // An empty box has a total of 0; the test avoids dividing by it and leaves a full bar.
    if (total > 1.0f) {
        fill = length / total;
        // drawnScroll runs negative, hence the sign: a view of 320 over 640 with drawnScroll -160
        // gives fill 0.5 and start 0.25.
        start = -b.drawnScroll / total;
    }
    // The highlight flag hides the gauge as well. The closing 2 is kUiGaugeCapsInside.
    uiGaugeDrawUnlessHidden(static_cast<std::int32_t>(b.flags & kSysSelectHighlightHidden), r.right, r.top,
                            wndGetDrawZ(), 0.0f, length, fill, start, 2);
}

} // namespace

void sysSelectBoxInit(SysSelectBox* box)
{
    if (box == nullptr)
        return;
    // Forgets the window pointer without closing the window, so this belongs before
    // sysSelectBoxOpen.
    std::memset(box, 0, sizeof *box);
    box->touchId = -2;
    // A channel of 0 would count as a fixed colour value; -1 makes it pulse.
    sysSelectBoxResetHighlight(box);
}

// Read when the window is created and by content while there is none, so a change does not move an
// open window.
void sysSelectBoxSetPos(SysSelectBox* box, std::int32_t x, std::int32_t y)
{
    if (box == nullptr)
        return;
    box->x = static_cast<std::int16_t>(x);
    box->y = static_cast<std::int16_t>(y);
}

// The cells change at once, while the window is given its new size only by the next
// sysSelectBoxOpen.
void sysSelectBoxSetCellSize(SysSelectBox* box, std::int32_t w, std::int32_t h)
{
    if (box == nullptr)
        return;
    box->cellWidth = static_cast<std::int16_t>(w);
    box->cellHeight = static_cast<std::int16_t>(h);
}

void sysSelectBoxSetGrid(SysSelectBox* box, std::int32_t columns, std::int32_t rows)
{
    if (box == nullptr)
        return;
    box->columns = static_cast<std::int16_t>(columns);
    box->rows = static_cast<std::int16_t>(rows);
}

void sysSelectBoxSetFrameFn(SysSelectBox* box, SysSelectFrameFunc fn, void* user, void* extra)
{
    if (box == nullptr)
        return;
    box->frameFn = fn;
    box->frameUser = user;
    box->frameExtra = extra;
}

void sysSelectBoxSetCellFn(SysSelectBox* box, SysSelectCellFunc fn, void* user)
{
    if (box == nullptr)
        return;
    box->cellFn = fn;
    box->cellUser = user;
}

void sysSelectBoxSetHighlight(SysSelectBox* box, float r, float g, float b)
{
    if (box == nullptr)
        return;
    box->highlightColor[0] = r;
    box->highlightColor[1] = g;
    box->highlightColor[2] = b;
}

void sysSelectBoxResetHighlight(SysSelectBox* box) { sysSelectBoxSetHighlight(box, -1.0f, -1.0f, -1.0f); }

void sysSelectBoxShowHighlight(SysSelectBox* box, bool on)
{
    if (box == nullptr)
        return;
    if (on)
        box->flags &= ~kSysSelectHighlightHidden;
    else
        box->flags |= kSysSelectHighlightHidden;
}

bool sysSelectBoxOpen(SysSelectBox* box)
{
    if (box == nullptr)
        return false;
    if (box->window != nullptr)
        box->window = wndClose(box->window);
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "sys_select_box";
    desc.style = 0;
    desc.frameKind = 0;
    desc.x = static_cast<float>(box->x) * 32.0f;
    desc.y = static_cast<float>(box->y) * 32.0f;
    desc.w = boxWidth(*box);
    desc.h = boxHeight(*box);
    desc.proc = sysSelectBoxProc;
    desc.layoutSpace = 1;
    box->window = wndCreate(&desc);
    if (box->window != nullptr) {
        // With no window the box still keeps its selection and scroll, and the call returns true
        // all the same.
        box->window->anim = box->anim; // null: none
        wndSetWork(box->window, box);
    }
    return true;
}

bool sysSelectBoxClose(SysSelectBox* box)
{
    if (box != nullptr && box->window != nullptr)
        box->window = wndClose(box->window);
    return true;
}

std::int32_t sysSelectBoxGetSelection(const SysSelectBox* box) { return box != nullptr ? box->selection : 0; }

void sysSelectBoxSelect(SysSelectBox* box, std::int32_t index)
{
    if (box == nullptr || index < 0 || index >= box->count)
        return;
    // Sets the index only. Unlike moveTo it does not scroll, so the cell may be out of view.
    box->selection = index;
}

void sysSelectBoxClampSelection(SysSelectBox* box)
{
    if (box == nullptr)
        return;
    // Serves a count that has shrunk: selection 9 with 4 cells becomes 3. The inner std::max keeps
    // the range valid for an empty box, which gives 0.
    box->selection = std::clamp(box->selection, 0, std::max(box->count - 1, 0));
}

bool sysSelectBoxDown(SysSelectBox* box)
{
    if (!hasCells(box) || !isGrid(*box))
        return false;
    const GridPlace p = placeOf(*box);
    if (p.r >= p.rows - 1)
        return false;
    return moveTo(*box, p.k + p.c * (p.r + 1));
}

bool sysSelectBoxDownWrap(SysSelectBox* box)
{
    if (!hasCells(box) || !isGrid(*box))
        return false;
    const GridPlace p = placeOf(*box);
    // The last row wraps to row 0 in the same column: with 3 columns, 7 goes to 1.
    return moveTo(*box, p.r >= p.rows - 1 ? p.k : p.k + p.c * (p.r + 1));
}

bool sysSelectBoxUp(SysSelectBox* box)
{
    if (!hasCells(box) || !isGrid(*box))
        return false;
    const GridPlace p = placeOf(*box);
    if (p.r == 0)
        return false;
    return moveTo(*box, p.k + p.c * (p.r - 1));
}

bool sysSelectBoxUpWrap(SysSelectBox* box)
{
    if (!hasCells(box) || !isGrid(*box))
        return false;
    const GridPlace p = placeOf(*box);
    // The bottom row may lack this column: with 8 cells in 3 columns, up from 2 asks for 8 and
    // moveTo settles on 7.
    return moveTo(*box, p.r == 0 ? p.k + p.c * (p.rows - 1) : p.k + p.c * (p.r - 1));
}

bool sysSelectBoxLeft(SysSelectBox* box)
{
    if (!hasCells(box))
        return false;
    const bool atEdge = isGrid(*box) ? placeOf(*box).k == 0 : box->selection == 0;
    return !atEdge && moveTo(*box, box->selection - 1);
}

bool sysSelectBoxLeftWrap(SysSelectBox* box)
{
    if (!hasCells(box))
        return false;
    // Adding count before the modulo keeps the value from going negative at selection 0.
    if (!isGrid(*box))
        return moveTo(*box, (box->selection + box->count - 1) % box->count);
    // Within the selection's row, which on a partial last row is shorter
    // than the columns: wrapping never leaves the cells.
    const GridPlace p = placeOf(*box);
    // With 8 cells in 3 columns, left from 6 gives 6 + (0 + 2 - 1) % 2 = 7.
    return moveTo(*box, p.c * p.r + (p.k + p.rowLength - 1) % p.rowLength);
}

bool sysSelectBoxRight(SysSelectBox* box)
{
    if (!hasCells(box))
        return false;
    // On a partial last row the last cell is not in the edge column, but its target lies past the
    // end, so moveTo clamps it back and returns false.
    const bool atEdge = isGrid(*box) ? placeOf(*box).k == columnsOf(*box) - 1 : box->selection == box->count - 1;
    return !atEdge && moveTo(*box, box->selection + 1);
}

bool sysSelectBoxRightWrap(SysSelectBox* box)
{
    if (!hasCells(box))
        return false;
    if (!isGrid(*box))
        return moveTo(*box, (box->selection + 1) % box->count);
    const GridPlace p = placeOf(*box);
    return moveTo(*box, p.c * p.r + (p.k + 1) % p.rowLength);
}

bool sysSelectBoxMoveByPad(SysSelectBox* box, const VxPadState* pad)
{
    if (box == nullptr)
        return false;
    struct Direction {
        std::uint32_t key;
        bool (*wrap)(SysSelectBox*);
        bool (*edge)(SysSelectBox*);
    };
    static constexpr Direction kGrid[] = {{kPadUp, sysSelectBoxUpWrap, sysSelectBoxUp},
                                          {kPadDown, sysSelectBoxDownWrap, sysSelectBoxDown},
                                          {kSysSelectBoxPadLeft, sysSelectBoxLeftWrap, sysSelectBoxLeft},
                                          {kSysSelectBoxPadRight, sysSelectBoxRightWrap, sysSelectBoxRight}};
    const Direction* begin = isGrid(*box) ? kGrid : kGrid + 2; // a row takes left and right only
    // The first key that answers decides, in table order, so up wins over right on a diagonal. Its
    // result is returned even when the selection did not move.
    for (const Direction* d = begin; d != kGrid + 4; ++d) {
        if (VxPad_IsTriggered(pad, d->key) != 0)
            return d->wrap(box);
        if (VxPad_IsRepeat(pad, d->key) != 0)
            return d->edge(box);
    }
    return false;
}

std::int32_t sysSelectBoxHit(const SysSelectBox* box, float x, float y, bool clamp)
{
    // A cell size of 0 would divide by zero below, so this gives -1 even with clamp.
    if (box == nullptr || box->cellWidth <= 0 || box->cellHeight <= 0)
        return -1;
    const SysSelectBox& b = *box;
    const WndRect r = content(b);
    // The point comes in screen units, the box in layout units.
    const float rx = screenToLayoutX(x) - r.left, ry = screenToLayoutY(y) - r.top;
    std::int32_t index;
    if (isGrid(b)) {
        // Subtracting the negative scroll adds what has scrolled off: with scroll -64 and cells of
        // 64, a point 10 below the top gives 74 / 64, row 1. std::floor keeps points above the
        // first row negative, where a plain cast would turn -0.3 into 0.
        const auto row = static_cast<std::int32_t>(std::floor((ry - b.scroll) / static_cast<float>(b.cellHeight)));
        if (b.columns < 2) {
            index = row;
        } else {
            auto column = static_cast<std::int32_t>(std::floor(rx / static_cast<float>(b.cellWidth)));
            if (column < 0 || column >= b.columns) {
                if (!clamp)
                    return -1;
                column = std::clamp<std::int32_t>(column, 0, b.columns - 1);
            }
            // Row -1 gives at most -1 even in the last column, as in -1 * 3 + 2, so the range test
            // at the end still rejects it.
            index = row * b.columns + column;
        }
    } else {
        index = static_cast<std::int32_t>(std::floor((rx - b.scroll) / static_cast<float>(b.cellWidth)));
    }
    if (clamp)
        return std::clamp(index, 0, std::max(b.count - 1, 0));
    return index >= 0 && index < b.count ? index : -1;
}

std::int32_t sysSelectBoxTouch(SysSelectBox* box, std::int32_t touch, float x, float y)
{
    if (box == nullptr)
        return 0;
    box->touchId = touch;
    box->dragStartScroll = box->scroll;
    box->selection = sysSelectBoxHit(box, x, y, true);
    // A new touch stops the inertia, including a flick not yet taken up.
    box->velocity = 0.0f;
    box->flick = 0.0f;
    return box->selection;
}

bool sysSelectBoxScrollStep(SysSelectBox* box)
{
    if (box == nullptr)
        return false;
    SysSelectBox& b = *box;
    // A flick is used once: it replaces the velocity and is cleared, so later steps only decay.
    if (std::fabs(b.flick) > kFlickThreshold) {
        b.velocity = b.flick;
        b.flick = 0.0f;
    }
    b.scroll += b.velocity;
    b.velocity *= kInertiaDecay;
    // Clamped first, so that edgeScroll judges the selection by a scroll within the limits.
    clampScroll(b);
    return edgeScroll(b);
}

bool sysSelectBoxRelease(SysSelectBox* box)
{
    if (box == nullptr)
        return false;
    box->touchId = -2;
    // The step runs at once, so a pending flick takes effect in this call.
    return sysSelectBoxScrollStep(box);
}

bool sysSelectBoxSettle(SysSelectBox* box)
{
    if (box == nullptr)
        return false;
    clampScroll(*box);
    const bool moved = edgeScroll(*box);
    box->velocity = 0.0f;
    // Skips the smoothing, so the next draw shows the final place.
    box->drawnScroll = box->scroll;
    return moved;
}

void sysSelectBoxClearVelocity(SysSelectBox* box)
{
    if (box == nullptr)
        return;
    box->velocity = 0.0f;
    // A flick left here could restart the motion on the next step.
    box->flick = 0.0f;
}

std::int32_t sysSelectBoxProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* box = static_cast<SysSelectBox*>(wndGetWork(window));
    if (box == nullptr)
        return 0;
    // Each message paints one layer: the owner's frame, the cells with their highlight, or the
    // gauge. The answer is 0 whether or not the message is handled.
    switch (message) {
    case kWndMsgFrameDrawn:
        drawCells(window, *box);
        break;
    case kWndMsgDrawEnd:
        drawGauge(window, *box);
        break;
    case kWndMsgFrame:
        if (box->frameFn != nullptr) {
            WndRect r{};
            wndGetContentRect(window, &r);
            box->frameFn(r.left, r.top, wndGetDrawZ(), r.right - r.left, r.bottom - r.top, box->frameUser,
                         box->frameExtra);
        }
        break;
    default:
        break;
    }
    return 0;
}
