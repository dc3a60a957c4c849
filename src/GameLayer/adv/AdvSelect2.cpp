/*
 * Shows a list of options with a detail panel and lets the player pick one by touch, pointer or
 * pad. Script commands append options to the main window kept in the resource hub, then poll until
 * it is decided. That window's work owns the options, the list window, the panel and the touch
 * handler. The list window lays out rows and holds the cursor, while what is seen of a row is a
 * separate item window placed from the list's row messages. advSelect2Input has to run regularly,
 * because it turns input into a current option and then into a decision.
 */
#include "GameLayer/adv/AdvSelect2.h"

#include <algorithm>
#include <cmath>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvParts.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr const char* kMainName = "AdvWndSelect2";
constexpr const char* kItemLabel = "ADV_UI_SELECT2_ITEM";
constexpr std::uint32_t kListStyle = 0x10089A;
constexpr std::uint32_t kItemStyle = 0x8000A0;
constexpr int kShownRows = 5;
constexpr float kRowPitch = 70.0f;
constexpr float kListCentreY = 183.0f;
// Offset of the current row: it slides 24 units to the left of the others.
constexpr float kSlide = -24.0f;
constexpr float kSlideSeconds = 0.15f;
constexpr std::int32_t kColourCurrent = 34, kColourOther = 36, kColourDetail = 43;
constexpr std::uint32_t kPadUp = 1, kPadDown = 2;
// Messages of the pad message list: the end of the input frame, a front-panel touch.
constexpr int kPadMessageFrameEnd = 1;
constexpr int kPadMessageTouch = 5;
// Where the pointer's moving selects the cursor row while none is current (1920 x 1080 units).
constexpr float kPointerLeft = 531.0f, kPointerTop = 28.0f, kPointerWidth = 756.0f, kPointerHeight = 662.0f;

bool noAnimation(Wnd*, std::int32_t) { return true; }

Wnd* mainWindow()
{
    AdvResourceWork* hub = advGetResource();
    return hub != nullptr ? hub->listChoice : nullptr;
}

AdvSelect2Work* workOf(Wnd* window)
{
    return window != nullptr ? static_cast<AdvSelect2Work*>(wndGetWork(window)) : nullptr;
}

// Options are numbered from 1, so 0 and the initial -1 both give null, as does a number past the
// end. For n = 2 the loop follows one link.
AdvSelect2Item* itemAt(AdvSelect2Work& work, std::int32_t n)
{
    AdvSelect2Item* item = work.first;
    for (std::int32_t i = 1; item != nullptr && i < n; ++i)
        item = item->next;
    return n >= 1 ? item : nullptr;
}

// Makes option n the current one: the old row slides back, the new one slides out and the panel
// takes its text. Choosing the same row again returns early, so its slide does not start over.
void makeCurrent(AdvSelect2Work& work, std::int32_t n)
{
    if (n == work.current)
        return;
    if (AdvSelect2Item* old = itemAt(work, work.current))
        old->slide.move(0.0f, kSlideSeconds);
    work.current = n;
    AdvSelect2Item* item = itemAt(work, n);
    // A number without an option still becomes current, but the panel keeps its former text.
    if (item == nullptr)
        return;
    item->slide.move(kSlide, kSlideSeconds);
    textCopyBounded(work.detailText, sizeof work.detailText, item->detail);
    if (work.detail != nullptr) {
        wndSetText(work.detail, work.detailText);
        wndRefresh(work.detail);
    }
}

// ---- the item windows: a bar under each row's name -----------------------------------------------

void drawItemBar(Wnd* window)
{
    if (advPartsTexture() == nullptr)
        return;
    const auto* item = static_cast<const AdvSelect2Item*>(wndGetWork(window));
    const WndFrameRecord& frame = *wndGetFrameRecord(window);
    // listPerFrame sets this value to 1 for the current row and 0 for the others.
    const bool current = wndGetValue(window) == 1;
    const float h = current ? 68.0f : 61.0f;
    const float row = current ? 284.0f : 16.0f;
    const float width = item != nullptr && item->contentWidth > 0.0f ? item->contentWidth : 260.0f;
    // The bar is two end pieces of 130 units with a middle piece stretched to fill the rest. A
    // width of 300 gives d = 40: the left end runs from x - 150 to x - 20, the middle to x + 20
    // and the right end to x + 150. At 260 or less d is 0 and the ends meet without a middle.
    const float d = std::max(width - 260.0f, 0.0f);
    const float x = frame.x + frame.w / 2.0f;
    const float y = frame.y + (current ? 0.0f : 3.0f);
    const float alpha = frame.alpha;
    // The texture holds the art at four times the window units: 130 units wide come from 520
    // texels, and the height is scaled alike.
    advDrawParts(x - d / 2.0f - 130.0f, y, 130.0f, h, 2072.0f, row, 520.0f, 4.0f * h, alpha);
    if (d > 0.0f)
        advDrawParts(x - d / 2.0f, y, d, h, 2520.0f, row, 24.0f, 4.0f * h, alpha);
    advDrawParts(x + d / 2.0f, y, 130.0f, h, 2840.0f, row, 520.0f, 4.0f * h, alpha);
}

std::int32_t itemProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrameDrawn)
        drawItemBar(window);
    return 0;
}

Wnd* makeItemWindow(AdvSelect2Item& item)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvWndSelect2-Item";
    desc.style = kItemStyle;
    desc.frameKind = 0;
    desc.x = item.rowX;
    desc.y = item.rowY;
    desc.w = 0.0f;
    desc.h = 68.0f;
    desc.proc = itemProc;
    desc.anim = noAnimation;
    desc.halfResolution = 1;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    // drawItemBar reads the bar's width from the item through this pointer.
    wndSetWork(window, &item);
    // Invisible until a row message of the list has placed the row and passed on the list's alpha.
    wndSetAlpha(window, 0.0f);
    wndSetFontHeight(window, 0, 26.0f);
    wndSetSpacing(window, -3.0f, 0.0f);
    wndSetText(window, item.name);
    wndSetTextPos(window, 0.0f, 20.0f);
    return window;
}

void dropItemWindow(AdvSelect2Item& item)
{
    if (item.itemWindow != nullptr) {
        // Unhooked before the window is destroyed, so that a message still sent to it cannot reach
        // an item that may be about to be freed.
        wndSetWork(item.itemWindow, nullptr);
        wndDestroy(item.itemWindow);
    }
    item.itemWindow = nullptr;
}

// ---- the list --------------------------------------------------------------------------------------

void listPerFrame(Wnd* list, AdvSelect2Work& work)
{
    float w = 0.0f, h = 0.0f;
    wndGetSize(list, &w, &h);
    // A width of 0 means the list has not been measured yet, since makeList creates it that way.
    // The widest name sets it: 200 units give a list 480 wide and bars of 480 - 20 = 460.
    if (w <= 0.0f) {
        float widest = 0.0f;
        for (AdvSelect2Item* item = work.first; item != nullptr; item = item->next)
            if (item->itemWindow != nullptr)
                widest = std::max(widest, wndGetContentWidth(item->itemWindow));
        wndSetSize(list, widest + 280.0f, h);
        wndGetSize(list, &w, &h);
    }
    std::int32_t n = 1;
    for (AdvSelect2Item* item = work.first; item != nullptr; item = item->next, ++n) {
        // The flag is set by a row message and cleared at the end of this pass, so 0 means the
        // list did not lay the row out since the last pass. Its window is dropped and its slide
        // jumps to the final position, so that nothing is left to animate when the row comes back.
        if (item->dirty == 0) {
            dropItemWindow(*item);
            item->slide.set(n == work.current ? kSlide : 0.0f);
            continue;
        }
        // Rows that return to view get a new window here.
        if (item->itemWindow == nullptr)
            item->itemWindow = makeItemWindow(*item);
        item->slide.advance();
        item->contentWidth = w - 20.0f;
        if (Wnd* window = item->itemWindow) {
            // With a row at x = 100, a current row that has finished sliding stands at 100 - 24 -
            // 20 = 56, and the others at 80.
            wndSetPos(window, item->slide.current + item->rowX - 20.0f, item->rowY, false);
            const bool current = n == work.current;
            wndSetTextColor(window, current ? kColourCurrent : kColourOther);
            wndSetValue(window, current ? 1 : 0);
        }
        item->dirty = 0;
    }
}

std::int32_t listProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t b)
{
    AdvSelect2Work* work = workOf(window);
    // The work is null for messages sent while wndCreate runs, before makeList attaches it, and
    // again after freeWork has detached it.
    if (work == nullptr)
        return 0;
    switch (message) {
    case kWndMsgLayoutBegin:
        window->list.rowCount = work->count;
        break;
    case kWndMsgRow: {
        const auto* row = reinterpret_cast<const WndListRow*>(b);
        if (row == nullptr || row->rowNumber <= 0)
            break;
        AdvSelect2Item* item = itemAt(*work, row->rowNumber);
        if (item == nullptr)
            break;
        // The row's position is relative to the list's content area, while the item window is
        // placed with the content origin added.
        item->rowX = row->x + wndGetContentX(window);
        item->rowY = row->y + wndGetContentY(window);
        // Stays hidden until listPerFrame has given the item a width, as the bar would otherwise
        // show at its fallback size.
        if (item->itemWindow != nullptr)
            wndSetAlpha(item->itemWindow, item->contentWidth > 0.0f ? wndGetAlpha(window) : 0.0f);
        // Tells the next listPerFrame that this row is in view.
        item->dirty = 1;
        break;
    }
    case kWndMsgEveryFrame:
        listPerFrame(window, *work);
        break;
    case kWndMsgInput:
        // The list counts its selection from 0, the options from 1.
        makeCurrent(*work, wndListGetSelection(window) + 1);
        break;
    default:
        break;
    }
    return 0;
}

Wnd* makeList(AdvSelect2Work& work)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvWndSelect2-List";
    desc.style = kListStyle;
    desc.frameKind = 0;
    desc.x = 960.0f;
    desc.y = 540.0f;
    // Both sizes start at 0: addOption sets the height from the number of options, and
    // listPerFrame sets the width.
    desc.w = 0.0f;
    desc.h = 0.0f;
    desc.anim = noAnimation;
    desc.halfResolution = 1;
    desc.proc = listProc;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    wndSetWork(window, &work);
    wndSetAlpha(window, 0.0f);
    wndSetFontHeight(window, 0, 68.0f);
    wndSetSpacing(window, -3.0f, 0.0f);
    wndKerningOn(window);
    return window;
}

// ---- the detail panel ------------------------------------------------------------------------------

std::int32_t detailProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    // Nothing is drawn while the panel is transparent, which is how mainProc hides it as long as
    // no option is current.
    if (message != kWndMsgFrameDrawn || wndGetAlpha(window) <= 0.0f || advPartsTexture() == nullptr)
        return 0;
    float x = 0.0f, y = 0.0f;
    wndGetPos(window, &x, &y);
    const float alpha = wndGetAlpha(window);
    // The background comes in two halves of 477 units side by side, the right one 36 units lower
    // and less high. Their source areas are again four times as large, as in 477 x 4 = 1908.
    advDrawParts(x, y, 477.0f, 198.0f, 0.0f, 628.0f, 1908.0f, 792.0f, alpha);
    advDrawParts(x + 477.0f, y + 36.0f, 477.0f, 157.0f, 4.0f, 1420.0f, 1908.0f, 628.0f, alpha);
    return 0;
}

Wnd* makeDetail()
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvWndSelect2-Detail";
    desc.frameKind = 0;
    desc.x = 3.0f;
    desc.y = 346.0f;
    desc.w = 954.0f;
    desc.h = 198.0f;
    desc.anim = noAnimation;
    desc.halfResolution = 1;
    desc.proc = detailProc;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    wndSetAlpha(window, 0.0f);
    wndSetFontHeight(window, 0, 26.0f);
    wndSetSpacing(window, -3.0f, 0.0f);
    wndSetTextPos(window, 160.0f, 72.0f);
    wndSetTextColor(window, kColourDetail);
    wndKerningOn(window);
    return window;
}

// ---- the main window -------------------------------------------------------------------------------

int touchMessage(int message, std::uintptr_t context, std::uintptr_t, std::uintptr_t b)
{
    auto* work = reinterpret_cast<AdvSelect2Work*>(context);
    if (work == nullptr)
        return 0;
    if (message == kPadMessageTouch) {
        // The record's coordinates are scaled up to 1920 x 1080, so 0.5 and 0.5 become 960 and
        // 540.
        if (const auto* record = reinterpret_cast<const TouchReportRecord*>(b))
            advTouchPress(work->touch, record->x * 1920.0f, record->y * 1080.0f);
    } else if (message == kPadMessageFrameEnd) {
        advTouchEndFrame(work->touch);
    }
    return 0;
}

// Frees everything the main window owns. The touch handler goes first because it carries the raw
// work pointer and would otherwise be called with freed memory.
void freeWork(Wnd* main, AdvSelect2Work* work)
{
    if (work->touchHandler != nullptr)
        VxPad_RemoveMessageFunction(work->touchHandler);
    for (Wnd* part : {work->detail, work->list})
        if (part != nullptr) {
            // listProc finds its options through this pointer, so it is cleared before the window
            // goes and the options are freed below.
            wndSetWork(part, nullptr);
            wndDestroy(part);
        }
    for (AdvSelect2Item* item = work->first; item != nullptr;) {
        // Read before the item is freed.
        AdvSelect2Item* next = item->next;
        dropItemWindow(*item);
        GameMemory::freeInterface(item);
        item = next;
    }
    wndSetWork(main, nullptr);
    GameMemory::freeInterface(work);
}

std::int32_t mainProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    // Handled while wndCreate is still running; makeMain checks right afterwards whether a work
    // was attached.
    if (message == kWndMsgCreated) {
        wndSetSpacing(window, -3.0f, 0.0f);
        wndKerningOn(window);
        wndSetClip(window, false);
        wndSetEdging(window, false);
        wndSetShadow(window, false);
        auto* work = static_cast<AdvSelect2Work*>(GameMemory::allocInterface(sizeof(AdvSelect2Work), kMainName));
        if (work == nullptr)
            return 0;
        *work = AdvSelect2Work{};
        // No option is current at first, and both the panel and the input handling depend on that.
        work->current = -1;
        wndSetWork(window, work);
        work->touchHandler = VxPad_AddMessageFunction(touchMessage, reinterpret_cast<std::uintptr_t>(work));
        work->detail = makeDetail();
        work->list = makeList(*work);
        return 0;
    }
    AdvSelect2Work* work = workOf(window);
    if (work == nullptr)
        return 0;
    switch (message) {
    // The work lives until this message, which comes after the command that closes the window has
    // let go of it.
    case kWndMsgUnlinked:
        freeWork(window, work);
        break;
    case kWndMsgFrameDrawn:
        if (work->detail != nullptr)
            wndSetAlpha(work->detail, work->current >= 1 ? wndGetAlpha(window) : 0.0f);
        // The list takes the main window's alpha once it has content to show.
        if (work->list != nullptr && wndGetContentWidth(work->list) > 0.0f)
            wndSetAlpha(work->list, wndGetAlpha(window));
        break;
    case kWndMsgInput:
        if (work->list != nullptr) {
            // The list's input is handled first, as listProc may change the current row there. The
            // value read below then belongs to the new row.
            wndEnableInput(work->list);
            wndProcessInput(work->list, nullptr);
        }
        if (AdvSelect2Item* item = itemAt(*work, work->current))
            wndSetValue(window, item->value);
        break;
    default:
        break;
    }
    return 0;
}

Wnd* makeMain()
{
    advSetSkip(false);
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = kMainName;
    desc.frameKind = 0;
    desc.x = 960.0f;
    desc.y = 540.0f;
    desc.w = 0.0f;
    desc.h = 0.0f;
    desc.proc = mainProc;
    desc.anim = noAnimation;
    desc.halfResolution = 1;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    // A window whose work could not be allocated is useless, so it is destroyed and the next
    // option added tries again.
    if (workOf(window) == nullptr) {
        wndDestroy(window);
        return nullptr;
    }
    // Input stays off until choiceInput sees a tap on a row, an up or down press, or the pointer
    // moving over the list.
    wndDisableInput(window);
    return window;
}

void addOption(Wnd* main, const char* name, const char* detail, std::int32_t value)
{
    AdvSelect2Work* work = workOf(main);
    auto* item = static_cast<AdvSelect2Item*>(GameMemory::allocInterface(sizeof(AdvSelect2Item), kItemLabel));
    // Either one may be missing, and the option is then dropped without a message to the script.
    if (work == nullptr || item == nullptr) {
        GameMemory::freeInterface(item);
        return;
    }
    *item = AdvSelect2Item{};
    // Options are appended, so their numbers follow the order in which the script adds them.
    item->previous = work->last;
    if (work->last != nullptr)
        work->last->next = item;
    else
        work->first = item;
    work->last = item;
    ++work->count;
    textCopyBounded(item->name, sizeof item->name, name != nullptr ? name : "");
    textCopyBounded(item->detail, sizeof item->detail, detail != nullptr ? detail : "");
    item->value = value;
    if (Wnd* list = work->list) {
        wndAddTextItem(list, &item->listItem, 0.0f, 0.0f, item->name, 0, value);
        wndSetRowCount(list, work->count);
        // The list grows up to five rows and keeps its centre. Three options give a height of 210
        // and a top of 183 - 105 = 78; seven give 350 and a top of 8.
        const float height = static_cast<float>(std::min(work->count, kShownRows)) * kRowPitch;
        float w = 0.0f, h = 0.0f;
        // The present width is read back so that only the height changes.
        wndGetSize(list, &w, &h);
        wndSetSize(list, w, height);
        wndSetPos(list, 480.0f, kListCentreY - std::floor(height / 2.0f), false);
        wndRefresh(list);
    }
    if (item->itemWindow == nullptr)
        item->itemWindow = makeItemWindow(*item);
}

bool triggered(std::uint32_t mask) { return VxPad_IsTriggered(VxPad_Get(0), mask) != 0; }

// Handles one source of input per call: a finished tap first, then the step that makes a first
// option current, then the pad. A tap ends the call even when it hits no row.
void choiceInput(Wnd* main, AdvSelect2Work& work)
{
    Wnd* list = work.list;
    if (work.touch.tapReported != 0) {
        // Consumed at once, so that one tap acts once.
        work.touch.tapReported = 0;
        // The tap in the windows' half-resolution units.
        const float tx = work.touch.x / 2.0f, ty = work.touch.y / 2.0f;
        std::int32_t n = 1;
        for (AdvSelect2Item* item = work.first; item != nullptr; item = item->next, ++n) {
            // Rows out of view have no window and cannot be hit, but the loop still counts them,
            // so n stays the option's number.
            if (item->itemWindow == nullptr)
                continue;
            WndRect rect{};
            wndGetContentRect(item->itemWindow, &rect);
            if (tx < rect.left || tx >= rect.right || ty < rect.top || ty >= rect.bottom)
                continue;
            // The first tap on a row makes it current and a second tap on the same row decides.
            // This is read before makeCurrent changes the current number.
            const bool again = n == work.current;
            wndEnableInput(main);
            // Keeps the list's own cursor, counted from 0, in step with the current option.
            if (list != nullptr)
                wndSetListCursor(list, n - 1);
            makeCurrent(work, n);
            if (again) {
                wndSetValue(main, item->value);
                wndSetDecided(main);
            }
            return;
        }
        return;
    }
    // While a finger is down the pad and the pointer are ignored, until it is known whether this
    // becomes a tap.
    if (work.touch.touching != 0)
        return;
    // With nothing current yet, an up or down press just reveals the row under the cursor. The
    // return below keeps that press from moving the cursor as well.
    if (work.current < 1) {
        const MouseState& mouse = mouseStateGet();
        const bool moved = mouse.moved != 0;
        // The far edges are excluded: x runs from 531 to below 1287 and y from 28 to below 690.
        const bool inside = mouse.x >= kPointerLeft && mouse.x < kPointerLeft + kPointerWidth && mouse.y >= kPointerTop &&
                            mouse.y < kPointerTop + kPointerHeight;
        if (triggered(kPadUp | kPadDown) || (moved && inside)) {
            wndEnableInput(main);
            const std::int32_t n = list != nullptr ? wndListGetSelection(list) + 1 : 1;
            makeCurrent(work, n);
            if (AdvSelect2Item* item = itemAt(work, n); item != nullptr && !triggered(kPadUp | kPadDown))
                wndSetValue(main, item->value);
        }
        return;
    }
    // Reaches the list through mainProc, so a cursor move has been applied before the decide
    // button is tested.
    wndProcessInput(main, nullptr);
    if (triggered(vxPadDecideMask)) {
        // Set before the decision, because the script's poll takes the window's value as the
        // result once it is decided.
        if (AdvSelect2Item* item = itemAt(work, work.current))
            wndSetValue(main, item->value);
        wndSetDecided(main);
    }
}

} // namespace

void advTouchPress(AdvTouchTap& touch, float x, float y)
{
    // The first press of a touch fixes the starting point and counts as a tap until it moves too
    // far.
    if (touch.touching == 0) {
        touch.startX = touch.x = x;
        touch.startY = touch.y = y;
        touch.stillTap = 1;
    }
    touch.x = x;
    touch.y = y;
    // Measured from the starting point, not from the last position: from (100, 100) to (103, 104)
    // is 5 units. Once past the limit the touch stays a drag, even if the finger comes back.
    if (std::hypot(x - touch.startX, y - touch.startY) > kAdvTapSlop)
        touch.stillTap = 0;
    touch.pressedThisFrame = 1;
    touch.touching = 1;
}

// Finds the release by its absence: a frame without a press after frames with one means that the
// finger has left. A tap thus takes two frame ends, one that clears the press mark and one that
// reports the tap.
void advTouchEndFrame(AdvTouchTap& touch)
{
    if (touch.pressedThisFrame != 0) {
        // Still pressed: no tap yet.
    } else if (touch.stillTap != 0 && touch.touching != 0) {
        touch.tapReported = 1;
        touch.stillTap = 0;
        touch.touching = 0;
    } else {
        // Idle touches and ended drags are reset, while a report not yet read is carried over. The
        // position is cleared too, so a tap has to be read before the next frame end.
        const std::uint8_t reported = touch.tapReported;
        touch = AdvTouchTap{};
        touch.tapReported = reported;
    }
    touch.pressedThisFrame = 0;
}

// Returns 1 when the script may go on and 0 when it has to ask again. Command 10 adds an option
// and command 100 collects the decision.
int advSelect2Command(std::int32_t command, const char* name, const char* detail, std::int32_t value,
                      std::int32_t* chosen, bool* decided)
{
    AdvResourceWork* hub = advGetResource();
    if (hub == nullptr || !advHasResource())
        return 1;
    switch (command) {
    case 10:
        // The window is made with the first option and shared by those that follow, until command
        // 100 closes it.
        if (hub->listChoice == nullptr)
            hub->listChoice = makeMain();
        if (hub->listChoice != nullptr)
            addOption(hub->listChoice, name, detail, value);
        return 1;
    case 100: {
        Wnd* main = hub->listChoice;
        // With no list open there is nothing to wait for; chosen and decided are left as the
        // caller set them.
        if (main == nullptr)
            return 1;
        if (!wndIsDecided(main))
            return 0;
        if (chosen != nullptr)
            *chosen = wndGetValue(main);
        if (decided != nullptr)
            *decided = true;
        // The value is read before the window closes, and clearing the hub's pointer lets the next
        // option start a new list.
        wndClose(main);
        hub->listChoice = nullptr;
        return 1;
    }
    default:
        return 1;
    }
}

// Returns true for as long as a list is open, even when it takes no input.
bool advSelect2Input()
{
    Wnd* main = mainWindow();
    AdvSelect2Work* work = workOf(main);
    if (main == nullptr)
        return false;
    // After the decision input is ignored, so the value cannot change before the script collects
    // it.
    if (work != nullptr && !wndIsDecided(main))
        choiceInput(main, *work);
    return true;
}

AdvSelect2Work* advSelect2Work() { return workOf(mainWindow()); }

// Only the main window is set here; mainProc hands the alpha on to the list and the panel, and the
// list to its rows.
void advSelect2SetAlpha(float alpha)
{
    if (Wnd* main = mainWindow())
        wndSetAlpha(main, alpha);
}
