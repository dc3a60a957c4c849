// One frame of input for a window: a paged text scrolls, finishes its typing
// and turns its pages; a list moves its cursor and scrolls.
//
// List state: selected row s, row count n, cursor row c within the visible
// rows, top row t, visible rows v. After a movement s = t + c. The list steps
// run in a fixed order and the first one that takes effect removes every
// movement bit, so a frame holding both a first press and its repeat bit
// (the default input function reports both) moves once.
#include <algorithm>
#include <cstdint>

#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/WndWork.h"

namespace {

constexpr std::int32_t kCursorSound = 3;

bool canTakeInput(const Wnd* window)
{
    if (window == nullptr || window->runtime == 0)
        return false;
    if (window->runtime & (kWndInputRan | kWndInputHeld))
        return false;
    return (window->style & (kWndStyleInputOff | kWndStyleAnimating)) == 0;
}

void sendInput(Wnd* window, std::uint32_t bits, WndInputFunc fn)
{
    wndSend(window, kWndMsgInput, static_cast<std::intptr_t>(bits), reinterpret_cast<std::intptr_t>(fn));
}

// The text scrolls 2 pixels a frame while a scroll bit is held, within the
// part of the text that runs below the content area.
void scrollText(Wnd* window, std::uint32_t bits)
{
    WndTextState& text = window->text;
    if ((window->style & kWndStyleScrollMarks) == 0 || text.scrollLimit >= 0.0f)
        return;
    if (bits & kWndInScrollTextDown)
        text.viewOffset = std::max(text.viewOffset - 2.0f, text.scrollLimit - wndLineHeight(text));
    else if (bits & kWndInScrollTextUp)
        text.viewOffset = std::min(text.viewOffset + 2.0f, 0.0f);
}

// Returns false when the input run ends here (message 8 already sent).
bool pagedInput(Wnd* window, std::uint32_t bits, WndInputFunc fn)
{
    const bool fast = (window->style & kWndStyleFastText) != 0;
    scrollText(window, bits);
    if (wndLettersPending(window) != 0) {
        if (bits & kWndInFinishTyping) {
            wndSkipTyping(window);
            // A fast-text window turns the page by itself once the page is shown.
            if (fast)
                window->runtime |= kWndFastPress;
        }
        if (!fast) {
            sendInput(window, bits, fn);
            return false;
        }
        if (bits & kWndInAdvance)
            wndSkipTyping(window);
        return true;
    }
    if (window->runtime & kWndFastPress) {
        wndNextPage(window);
        window->runtime &= ~kWndFastPress;
    } else if ((bits & kWndInDecide) || (fast && (bits & kWndInAdvance))) {
        wndNextPage(window);
    }
    return true;
}

std::uint32_t listInput(Wnd* window, std::uint32_t bits)
{
    WndListState& list = window->list;
    const std::int32_t n = list.rowCount;
    const std::int32_t v = list.visibleRows;
    const std::int32_t lastTop = n - v;
    std::int32_t& c = list.cursorRow;
    std::int32_t& t = list.topRow;
    const bool wraps = (window->style & kWndStyleNoWrapCursor) == 0;
    const bool pages = (window->style & kWndStyleNoPaging) == 0;
    bool moved = false;
    auto scrolled = [window] { window->runtime |= kWndScrolled | kWndContentDirty; };

    if ((bits & kWndInUpFirst) && wraps && list.selected == 0 && v > 0) {
        c = v - 1;
        t = lastTop;
        scrolled();
        moved = true;
    } else if ((bits & kWndInPageUp) && pages) {
        if (t > 0) {
            t = std::max(t - v, 0);
            scrolled();
        } else {
            c = 0;
        }
        moved = true;
    } else if ((bits & kWndInUp) && (c > 0 || t > 0)) {
        if (c > 0) {
            --c;
        } else {
            --t;
            scrolled();
        }
        moved = true;
    } else if ((bits & kWndInDownFirst) && wraps && list.selected == n - 1) {
        c = 0;
        t = 0;
        scrolled();
        moved = true;
    } else if ((bits & kWndInPageDown) && pages) {
        if (t < lastTop) {
            t = std::min(t + v, lastTop);
            scrolled();
        } else {
            c = std::max(v - 1, 0);
        }
        moved = true;
    } else if ((bits & kWndInDown) && (c < v - 1 || t < lastTop)) {
        if (c < v - 1) {
            ++c;
        } else {
            ++t;
            scrolled();
        }
        moved = true;
    }
    if (!moved && (bits & kWndInRowUp)) {
        c = 0;
        if (t > 0) {
            --t;
            scrolled();
            moved = true;
        }
    }
    if (!moved && (bits & kWndInRowDown)) {
        c = v - 1;
        if (t < lastTop) {
            ++t;
            scrolled();
            moved = true;
        }
    }
    if (moved)
        bits &= ~kWndInMovementBits;

    if (t + c != list.selected) {
        wndCallSoundFunc(kCursorSound, 0);
        window->runtime |= kWndCursorMoved | kWndContentDirty;
        list.selected = t + c;
    } else if (bits & kWndInDecide) {
        window->runtime |= kWndDecided;
        wndSend(window, kWndMsgDecided);
    }
    return bits;
}

} // namespace

void wndProcessInput(Wnd* window, WndInputFunc fn)
{
    if (!canTakeInput(window))
        return;
    if (fn == nullptr)
        fn = wndGetInputFunc();
    if (fn == nullptr)
        return;
    window->runtime |= kWndInputRan;

    if (window->runtime & kWndLayoutDirty) {
        wndSend(window, kWndMsgLayoutBegin);
        wndListLayout(window);
        wndCountPages(window);
        wndLayoutLines(window);
    }

    std::uint32_t bits = fn(window);
    if (window->pointerInput)
        wndListMouse(window, &window->list.cursorRow, &bits);

    if (window->style & kWndStylePaged) {
        if (!pagedInput(window, bits, fn))
            return;
    } else if (window->style & kWndStyleList) {
        bits = listInput(window, bits);
    }
    sendInput(window, bits, fn);
}
