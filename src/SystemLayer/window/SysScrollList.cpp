/*
 * Keeps a scroll offset between minimumScroll and 0 and a cursor for equal items along one axis,
 * and moves them by pad, drag and inertia. The setters only store the view, item size and count;
 * sysScrollListCalcRange turns them into the scroll range, so it must run after them. Each frame a
 * touch or a page press changes the scroll, then settle applies inertia, clamps and pulls the
 * cursor along. The drawn position trails the real one and moves on with each
 * sysScrollListSmoothPos call. Touch tracking hangs on touchId, which goes from idle to armed to
 * the followed id and back to idle.
 */
#include "SystemLayer/window/SysScrollList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"

namespace {

// The touches come in screen units, the list's rectangle in layout units.
void toLayout(float* x, float* y)
{
    *x = screenToLayoutX(*x);
    *y = screenToLayoutY(*y);
}

constexpr std::uint32_t kPadUp = 0x1, kPadDown = 0x2, kPadLeft = 0x4, kPadRight = 0x8;
constexpr float kFlickThreshold = 0.2f;
constexpr float kDragFlickStep = 10.0f;
constexpr float kInertiaDecay = 0.9f;

// The axis is chosen in these helpers, so the maths below serves rows and columns alike.
std::int32_t viewStart(const SysScrollList& l) { return l.horizontal != 0 ? l.viewX0 : l.viewY0; }
std::int32_t viewEnd(const SysScrollList& l) { return l.horizontal != 0 ? l.viewX1 : l.viewY1; }
float viewLength(const SysScrollList& l) { return static_cast<float>(viewEnd(l) - viewStart(l)); }
std::uint32_t backKey(const SysScrollList& l) { return l.horizontal != 0 ? kPadLeft : kPadUp; }
std::uint32_t forwardKey(const SysScrollList& l) { return l.horizontal != 0 ? kPadRight : kPadDown; }

// std::clamp needs its lower bound not above the upper one, so a positive minimumScroll is cut to
// 0 first.
void clampScroll(SysScrollList& l) { l.scroll = std::clamp(l.scroll, std::min(l.minimumScroll, 0.0f), 0.0f); }

bool inView(const SysScrollList& l, float x, float y)
{
    return x >= static_cast<float>(l.viewX0) && x <= static_cast<float>(l.viewX1) &&
           y >= static_cast<float>(l.viewY0) && y <= static_cast<float>(l.viewY1);
}

// What every frame without a followed drag does.
void settle(SysScrollList& l)
{
    // The order matters: inertia may push the scroll out of range, the clamp brings it back, and
    // the cursor is then checked against the final scroll.
    sysScrollListInertia(&l);
    clampScroll(l);
    sysScrollListKeepCursorVisible(&l);
}

// The cursor item's place along the axis before scrolling; adding the scroll gives its place in
// the view.
float cursorPosition(const SysScrollList& l)
{
    return static_cast<float>(l.cursor) * static_cast<float>(l.pitch) + static_cast<float>(viewStart(l));
}

} // namespace

void sysScrollListInit(SysScrollList* list)
{
    if (list == nullptr)
        return;
    std::memset(list, 0, sizeof *list);
    // Set after the zeroing, because 0 would count as the id of a followed touch.
    list->touchId = -2;
}

void sysScrollListSetRect(SysScrollList* list, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    if (list == nullptr)
        return;
    list->viewX0 = std::min(x0, x1);
    list->viewX1 = std::max(x0, x1);
    list->viewY0 = std::min(y0, y1);
    list->viewY1 = std::max(y0, y1);
}

void sysScrollListSetItemSize(SysScrollList* list, std::int32_t extent, std::int32_t pitch)
{
    if (list == nullptr)
        return;
    list->itemExtent = extent;
    list->pitch = pitch > 0 ? pitch : extent;
}

void sysScrollListSetCount(SysScrollList* list, std::int32_t horizontal, std::int32_t count)
{
    if (list == nullptr)
        return;
    list->horizontal = horizontal != 0 ? 1 : 0;
    list->count = count > 0 ? count : 0;
}

// Takes the view length less the whole item run. With a view of 300, extent 90, pitch 100 and 5
// items the minimum is 300 - 90 - 400 = -190, or -200 by pitch, which keeps the gap after the last
// item. A list shorter than its view gets 0 and cannot scroll.
void sysScrollListCalcRange(SysScrollList* list, bool byPitch)
{
    if (list == nullptr)
        return;
    const float last = static_cast<float>(byPitch ? list->pitch : list->itemExtent);
    const float minimum =
        viewLength(*list) - last - static_cast<float>(std::max(list->count - 1, 0)) * static_cast<float>(list->pitch);
    list->minimumScroll = minimum > 0.0f ? 0.0f : minimum;
}

std::int32_t sysScrollListGetItemExtent(const SysScrollList* list) { return list != nullptr ? list->itemExtent : 0; }
std::int32_t sysScrollListGetPitch(const SysScrollList* list) { return list != nullptr ? list->pitch : 0; }

std::int32_t sysScrollListGetCursor(const SysScrollList* list)
{
    return list != nullptr ? std::min(list->cursor, list->count) : 0;
}

// A press is tested before a repeat, so one frame moves at most one step, and back wins over
// forward. With 5 items a press back at item 0 gives (0 + 5 - 1) % 5 = 4. The count check also
// guards the modulo against zero.
bool sysScrollListMoveByPad(SysScrollList* list, const VxPadState* pad)
{
    if (list == nullptr || list->count <= 0)
        return false;
    SysScrollList& l = *list;
    const std::int32_t before = l.cursor;
    if (VxPad_IsTriggered(pad, backKey(l)) != 0)
        l.cursor = (l.cursor + l.count - 1) % l.count;
    else if (VxPad_IsRepeat(pad, backKey(l)) != 0 && l.cursor > 0)
        l.cursor -= 1;
    else if (VxPad_IsTriggered(pad, forwardKey(l)) != 0)
        l.cursor = (l.cursor + 1) % l.count;
    else if (VxPad_IsRepeat(pad, forwardKey(l)) != 0 && l.cursor < l.count - 1)
        l.cursor += 1;
    // In a list of one item the wrap lands on the same item, which counts as no move.
    if (l.cursor == before)
        return false;
    sysScrollListScrollToCursor(list);
    return true;
}

float sysScrollListScrollToCursor(SysScrollList* list)
{
    if (list == nullptr)
        return 0.0f;
    SysScrollList& l = *list;
    const float p = cursorPosition(l);
    const float f = p + l.scroll;
    const float start = static_cast<float>(viewStart(l));
    const float end = static_cast<float>(viewEnd(l));
    const float pitch = static_cast<float>(l.pitch);
    // With a view of 0 to 300, pitch 100, scroll 0 and cursor 4, f is 400, so the scroll drops by
    // 200. A range of -190 then clamps it to -190, and a last item of extent 90 ends exactly at
    // 300.
    if (f + pitch > end)
        l.scroll -= f + pitch - end;
    if (f < start)
        l.scroll -= f - start;
    clampScroll(l);
    return p;
}

// The reverse of sysScrollListScrollToCursor: the scroll stays and the cursor gives way. It moves
// one item per call, so after a long jump the cursor catches up over several calls.
float sysScrollListKeepCursorVisible(SysScrollList* list)
{
    if (list == nullptr)
        return 0.0f;
    SysScrollList& l = *list;
    const float start = static_cast<float>(viewStart(l));
    const float end = static_cast<float>(viewEnd(l));
    const float extent = static_cast<float>(l.itemExtent);
    const float f = cursorPosition(l) + l.scroll;
    const bool inside = f >= start && f + extent <= end;
    const float visible = std::min(f + extent, end) - std::max(f, start);
    // For extent 40 the limit is 10 units. An item at -32 in a view starting at 0 shows only 8, so
    // the cursor moves on to the next item.
    const bool mostlyShown = extent >= 1.0f && visible >= 0.25f * extent;
    if (!inside && !mostlyShown) {
        if (f < start)
            l.cursor = std::min(l.cursor + 1, std::max(l.count - 1, 0));
        else if (f + extent > end)
            l.cursor = std::max(l.cursor - 1, 0);
    }
    return cursorPosition(l);
}

bool sysScrollListPageByPad(SysScrollList* list, const VxPadState* pad)
{
    if (list == nullptr)
        return false;
    SysScrollList& l = *list;
    bool paged = false;
    // Only presses page, and only while there is room on that side. The jump may overshoot: from
    // -50 a view of 300 leads to 250, which settle clamps to 0.
    if (VxPad_IsTriggered(pad, backKey(l)) != 0 && l.scroll < 0.0f) {
        l.scroll += viewLength(l);
        paged = true;
    } else if (VxPad_IsTriggered(pad, forwardKey(l)) != 0 && l.scroll > l.minimumScroll) {
        l.scroll -= viewLength(l);
        paged = true;
    }
    settle(l);
    return paged;
}

// Follows one touch at a time. After a release the state is idle again, and it takes a frame
// without front drags to arm it, so a finger still resting on the panel cannot start a new drag.
int sysScrollListTouch(SysScrollList* list)
{
    if (list == nullptr)
        return 0;
    SysScrollList& l = *list;
    const int drags = sysTouchEventCount(kSysTouchDrag, kSysTouchFront);
    if (l.touchId == -2) {
        if (drags == 0)
            l.touchId = -1; // armed: a touch already down when the list appeared is not followed
        settle(l);
        return 0;
    }
    if (l.touchId == -1) {
        for (int n = 0; n < drags; ++n) {
            const TouchRecord* touch = sysTouchGetEvent(kSysTouchDrag, kSysTouchFront, n);
            float sx = 0, sy = 0;
            sysTouchGetStartPos(touch, &sx, &sy);
            toLayout(&sx, &sy);
            // The start point is tested, not the present one, so a finger sliding in from outside
            // does not grab the list. The pick also puts the cursor on the touched item, which is
            // the one a later tap refers to.
            if (!inView(l, sx, sy) || !sysScrollListPick(list, sx, sy))
                continue;
            l.touchId = sysTouchGetId(touch);
            // The scroll at the grab is the base for the whole drag, and clearing velocity and
            // flick stops a list that is still gliding.
            l.dragStartScroll = l.scroll;
            l.largestMove = 0.0f;
            l.velocity = 0.0f;
            l.flick = 0.0f;
            return 1;
        }
        settle(l);
        return 0;
    }
    // No drag event for the followed id this frame means that the touch has ended.
    const TouchRecord* touch = sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, l.touchId);
    if (touch == nullptr) {
        // Released: a touch that hardly moved was a tap.
        const bool tap = l.largestMove < static_cast<float>(l.itemExtent) * 0.5f;
        l.touchId = -2;
        settle(l);
        return tap ? 2 : 0;
    }
    return sysScrollListDrag(list, touch) ? 1 : 0;
}

bool sysScrollListPick(SysScrollList* list, float x, float y)
{
    if (list == nullptr || list->pitch <= 0 || list->count <= 0)
        return false;
    SysScrollList& l = *list;
    const float coordinate = l.horizontal != 0 ? x : y;
    // std::floor keeps a point just before the first item at -1, where a plain cast would give 0.
    // With view start 100, scroll -120 and pitch 50, coordinate 130 gives (130 - 100 + 120) / 50 =
    // item 3. Gaps between items belong to the item before them.
    const float index = std::floor((coordinate - static_cast<float>(viewStart(l)) - l.scroll) / static_cast<float>(l.pitch));
    const bool inside = index >= 0.0f && index < static_cast<float>(l.count);
    l.cursor = static_cast<std::int32_t>(std::clamp(index, 0.0f, static_cast<float>(l.count - 1)));
    return inside;
}

bool sysScrollListDrag(SysScrollList* list, const TouchRecord* touch)
{
    if (list == nullptr || touch == nullptr)
        return false;
    SysScrollList& l = *list;
    float x = 0, y = 0, sx = 0, sy = 0, dx = 0, dy = 0;
    sysTouchGetPos(touch, &x, &y);
    sysTouchGetStartPos(touch, &sx, &sy);
    sysTouchGetDragStep(touch, &dx, &dy);
    toLayout(&x, &y);
    toLayout(&sx, &sy);
    dx /= kLayoutSpaceScale;
    dy /= kLayoutSpaceScale;
    const float moved = l.horizontal != 0 ? x - sx : y - sy;
    const float step = l.horizontal != 0 ? dx : dy;
    // Measured from the start of the drag and not summed per frame, so a clamp at an end does not
    // shift the list against the finger.
    l.scroll = l.dragStartScroll + moved;
    // Rewritten on each step, so only the speed of the last one counts: a finger that slows down
    // before release leaves no flick.
    l.flick = std::fabs(step) > kDragFlickStep ? step : 0.0f;
    l.largestMove = std::max(l.largestMove, std::fabs(moved));
    if (inView(l, x, y)) {
        clampScroll(l);
        sysScrollListKeepCursorVisible(list);
        // Skips the easing, so the list sticks to the finger.
        l.drawnScroll = l.scroll;
        l.velocity = 0.0f;
        return true;
    }
    // Dragged out of the view: let go, and the last step flies on.
    l.touchId = -2;
    // The id is already dropped, so leaving the view is never reported as a tap. settle turns a
    // pending flick into velocity.
    settle(l);
    return false;
}

void sysScrollListInertia(SysScrollList* list)
{
    if (list == nullptr)
        return;
    SysScrollList& l = *list;
    // The flick is cleared once used, so it launches the list a single time. A flick of 20 moves
    // the scroll by 20, 18, 16.2 and so on, close to 200 in all unless an end stops it.
    if (std::fabs(l.flick) > kFlickThreshold) {
        l.velocity = l.flick;
        l.flick = 0.0f;
    }
    l.scroll += l.velocity;
    l.velocity *= kInertiaDecay;
}

// Tells during the touch whether a release now would count as a tap; the limit is the one
// sysScrollListTouch applies.
bool sysScrollListIsTap(const SysScrollList* list)
{
    return list != nullptr && list->touchId >= 0 && list->largestMove < static_cast<float>(list->itemExtent) * 0.5f;
}

// Each call halves the remaining distance, so a second call in a frame would speed up the easing.
// sysScrollListGetDrawPos reads the value without advancing it.
float sysScrollListSmoothPos(SysScrollList* list)
{
    if (list == nullptr)
        return 0.0f;
    list->drawnScroll = list->scroll * 0.5f + list->drawnScroll * 0.5f;
    return list->drawnScroll;
}

float sysScrollListGetDrawPos(const SysScrollList* list) { return list != nullptr ? list->drawnScroll : 0.0f; }

std::int32_t sysScrollListViewWidth(const SysScrollList* list)
{
    return list != nullptr ? list->viewX1 - list->viewX0 : 0;
}

std::int32_t sysScrollListViewHeight(const SysScrollList* list)
{
    return list != nullptr ? list->viewY1 - list->viewY0 : 0;
}

float sysScrollListVisibleFraction(const SysScrollList* list, float x, float y, float w, float h)
{
    if (list == nullptr)
        return 0.0f;
    const SysScrollList& l = *list;
    const float a = l.horizontal != 0 ? x : y;
    const float size = l.horizontal != 0 ? w : h;
    const float start = static_cast<float>(viewStart(l));
    const float end = static_cast<float>(viewEnd(l));
    // Tested before the size check, so an item of size 0 inside the view counts as fully visible
    // and the division below never sees it.
    if (a >= start && a + size <= end)
        return 1.0f;
    if (a + size <= start || a >= end || size < 1.0f)
        return 0.0f;
    // An item of size 80 at 280 in a view ending at 300 shows 20 / 80 = 0.25.
    return (std::min(a + size, end) - std::max(a, start)) / size;
}

bool sysScrollListBarMetrics(const SysScrollList* list, float* size, float* position)
{
    float barSize = 1.0f, barPosition = 0.0f;
    const bool scrolls = list != nullptr && list->minimumScroll < 0.0f;
    if (scrolls) {
        // View length plus scroll range is the content length. For a view of 300 and a minimum of
        // -190 it is 490, so the bar takes 300 / 490, about 0.61, and at the end starts at 190 /
        // 490, about 0.39, which together fill the track.
        const float total = viewLength(*list) - list->minimumScroll;
        barSize = viewLength(*list) / total;
        barPosition = -list->drawnScroll / total;
    }
    if (size != nullptr)
        *size = barSize;
    if (position != nullptr)
        *position = barPosition;
    return scrolls;
}
