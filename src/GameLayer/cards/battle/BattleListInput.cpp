// The card help view of the battle, the discard viewer's input (browsing and
// choosing) and the item list's input.
#include <cmath>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/SysSelectBox.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysScrollList.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// ---- card help view -------------------------------------------------------------------------------------

VxCardHelpRecord g_help{};
// True from openHelp until batPollCardHelp sees the view gone or batForceCloseCardHelp ends it.
// While it is true openHelp refuses another card, so g_help is never reset under an open view.
bool g_helpOpen = false;
std::uint32_t g_helpCardId = 0;
// Borrowed pointer, null when the help was opened by card id alone. It is not cleared on closing;
// the next openHelp overwrites it.
const BattleUnit* g_helpUnit = nullptr;

// Callback handed to VxCardHelpOpen. The user pointer is passed as null, so the card and unit come
// from g_helpCardId and g_helpUnit. If no item could be added, the unit is simply not attached.
void fillHelp(VxCardHelpRecord* record, void*)
{
    if (VxCardHelpItem* item = VxCardHelpAddCard(record, g_helpCardId))
        item->unit = g_helpUnit;
}

bool openHelp(std::uint32_t cardId, const BattleUnit* unit)
{
    if (g_helpOpen || cardId == 0 || batGetMainData() == nullptr)
        return false;
    // Both globals must be set before VxCardHelpOpen, because fillHelp has no other source for
    // them.
    g_helpCardId = cardId;
    g_helpUnit = unit;
    g_help = VxCardHelpRecord{};
    VxCardHelpOpen(&g_help, 0, fillHelp, nullptr);
    g_helpOpen = true;
    return true;
}

// ---- discard viewer -------------------------------------------------------------------------------------

constexpr float kTapLimitX = 32.0f;
// Layout units, measured from where the touch began. The test is strict, so a vertical move of
// exactly 45 is still a tap and 46 is a drag.
constexpr float kTapLimitY = 45.0f;
// Layout units of vertical movement between two successive calls, not per second.
constexpr float kFlickSpeed = 10.0f;

// The followed touch of the viewer: whether it moved beyond the tap limits,
// whether it was pressed on an entry, and its last y.
struct DiscardTouch {
    // Stays true until the next press, so a finger that wanders off and returns to its start does
    // not count as a tap.
    bool moved;
    bool onEntry;
    float lastY;
};
DiscardTouch g_discardTouch{};

WndRect gridRect(const SysSelectBox& grid)
{
    WndRect r{};
    if (grid.window != nullptr)
        wndGetContentRect(grid.window, &r);
    return r;
}

// Rectangle and point must both be in layout units; callers convert screen positions first.
bool insideRect(const WndRect& r, float x, float y) { return pointInBox(x, y, r.left, r.top, r.right, r.bottom); }

// An entry of the pile at the screen point, else -1.
std::int32_t entryAt(const SysSelectBox& grid, float sx, float sy)
{
    // The window rectangle is in layout units while sysSelectBoxHit takes the raw screen point, so
    // the position is converted for this test only.
    if (!insideRect(gridRect(grid), screenToLayoutX(sx), screenToLayoutY(sy)))
        return -1;
    const std::int32_t index = sysSelectBoxHit(&grid, sx, sy, false);
    // Cells past the end of the pile count as empty: with 5 cards, a hit on cell 6 gives -1.
    return index >= 0 && index < grid.count ? index : -1;
}

void moveCursor(BattleDiscardViewer& viewer, std::int32_t index)
{
    if (index == sysSelectBoxGetSelection(&viewer.grid))
        return;
    sysSelectBoxSelect(&viewer.grid, index);
    wndPlaySound(3);
}

// A second tap on an entry: 4.
int discardTapInput(BattleDiscardViewer& viewer)
{
    const int taps = sysTouchEventCount(kSysTouchTap, kSysTouchFront);
    for (int i = 0; i < taps; ++i) {
        const TouchRecord* t = sysTouchGetEvent(kSysTouchTap, kSysTouchFront, i);
        // Single taps are left to discardDragInput, which reports them when the touch is released.
        if (sysTouchGetTapCount(t) <= 1)
            continue;
        float x = 0.0f, y = 0.0f;
        sysTouchGetTapPos(t, &x, &y);
        const std::int32_t index = entryAt(viewer.grid, x, y);
        if (index < 0)
            continue;
        sysSelectBoxSelect(&viewer.grid, index);
        return 4;
    }
    return 0;
}

// Dragging the grid: 1 while a touch is followed, 2 when one was released as
// a tap on an entry, else 0.
int discardDragInput(BattleDiscardViewer& viewer)
{
    SysSelectBox& b = viewer.grid;
    DiscardTouch& touch = g_discardTouch;
    // A negative id means no touch is followed: -1 is ready to take one, -2 waits for a frame
    // without drags.
    if (b.touchId < 0) {
        const int drags = sysTouchEventCount(kSysTouchDrag, kSysTouchFront);
        if (b.touchId == -2 && drags == 0)
            b.touchId = -1; // a touch already down when the viewer opened is not followed
        if (b.touchId == -1) {
            for (int n = 0; n < drags; ++n) {
                const TouchRecord* drag = sysTouchGetEvent(kSysTouchDrag, kSysTouchFront, n);
                float sx = 0.0f, sy = 0.0f;
                // The start position decides, so a drag that began outside the grid does not grab
                // it by sliding in.
                sysTouchGetStartPos(drag, &sx, &sy);
                if (!insideRect(gridRect(b), screenToLayoutX(sx), screenToLayoutY(sy)))
                    continue;
                // Kept because sysSelectBoxTouch may change the selection; a press on an empty
                // cell puts the old one back, and the sound plays only when the entry really
                // changes.
                const std::int32_t before = sysSelectBoxGetSelection(&b);
                const std::int32_t index = entryAt(b, sx, sy);
                sysSelectBoxTouch(&b, sysTouchGetId(drag), sx, sy);
                // lastY starts at the press point, so the first speed is measured from there.
                touch = DiscardTouch{false, index >= 0, screenToLayoutY(sy)};
                if (index < 0)
                    b.selection = before;
                else if (index != before)
                    wndPlaySound(3);
                return 1;
            }
        }
        sysSelectBoxScrollStep(&b);
        return 0;
    }
    const TouchRecord* drag = sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, b.touchId);
    // No drag event for the followed id means the finger has lifted. The result is 2 only if the
    // touch began on an entry and never passed the tap limits; the id is freed for the next touch
    // either way.
    if (drag == nullptr) {
        sysSelectBoxRelease(&b);
        b.touchId = -1;
        return !touch.moved && touch.onEntry ? 2 : 0;
    }
    float sx = 0.0f, sy = 0.0f, x = 0.0f, y = 0.0f;
    sysTouchGetStartPos(drag, &sx, &sy);
    sysTouchGetPos(drag, &x, &y);
    x = screenToLayoutX(x), y = screenToLayoutY(y);
    const float dx = x - screenToLayoutX(sx), dy = y - screenToLayoutY(sy);
    if (std::fabs(dx) > kTapLimitX || std::fabs(dy) > kTapLimitY)
        touch.moved = true;
    // Computed from the scroll at the press rather than added up per frame. A touch that started
    // at y 200 and is now at 260 gives dy 60: the scroll is dragStartScroll + 60, and the touch no
    // longer counts as a tap.
    b.scroll = b.dragStartScroll + dy;
    const float speed = y - touch.lastY;
    touch.lastY = y;
    sysSelectBoxSettle(&b);
    // Slower frames leave the flick value alone: moving from 200 to 212 stores 12, moving from 200
    // to 206 stores nothing here.
    if (std::fabs(speed) > kFlickSpeed)
        b.flick = speed;
    return 1;
}

// The pointer: a double click on an entry 4, a click on the entry under the
// cursor 2, a click on another entry moves the cursor there (0).
int discardMouseInput(BattleDiscardViewer& viewer)
{
    const MouseState& mouse = mouseStateGet();
    if (mouse.clicked[0] == 0 && mouse.doubleClicked[0] == 0)
        return 0;
    const std::int32_t index = entryAt(viewer.grid, mouse.x, mouse.y);
    if (index < 0)
        return 0;
    // Tested before the single click, so a frame that reports both opens the help instead of
    // deciding the entry.
    if (mouse.doubleClicked[0] != 0) {
        sysSelectBoxSelect(&viewer.grid, index);
        return 4;
    }
    if (index == sysSelectBoxGetSelection(&viewer.grid))
        return 2;
    moveCursor(viewer, index);
    return 0;
}

// Shared by browsing and choosing. Sources are asked in the order tap, drag, mouse, OK button,
// pad, and the first non-zero code wins. Only the key guides and the OK button's result depend on
// the mode; code 4 can come out in both.
int discardInput(bool choose)
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->discardViewer.grid.window == nullptr)
        return 0;
    BattleDiscardViewer& viewer = screen->discardViewer;
    for (int entry : {choose ? 0 : 9, choose ? 11 : 16, 28})
        keyGuideRequest(entry);
    if (batIsNetworkBattle())
        keyGuideRequest(44);
    int code = discardTapInput(viewer);
    if (code == 0) {
        const int drag = discardDragInput(viewer);
        code = drag == 2 ? 2 : 0;
        // A followed touch blocks mouse, OK button and pad for this frame, and viewer.cursor keeps
        // its previous value until the release.
        if (drag == 1)
            return 0;
    }
    if (code == 0)
        code = discardMouseInput(viewer);
    if (code == 0 && batOkButtonHit())
        code = choose ? kDiscardChooseOk : kDiscardChooseCancel;
    if (code == 0) {
        // Cancel is tested before decide, so pressing both cancels. On an empty pile decide and
        // help give 0, as there is no card to act on.
        const VxPadState* pad = batGetStatePad();
        if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0)
            code = kDiscardChooseCancel;
        else if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0)
            code = viewer.grid.count > 0 ? kDiscardChooseCard : 0;
        else if (VxPad_IsTriggered(pad, 0x8000) != 0)
            code = viewer.grid.count > 0 ? 4 : 0;
        else if (sysSelectBoxMoveByPad(&viewer.grid, pad))
            wndPlaySound(3);
    }
    // Copied after all input, so a returned 2 or 4 goes with the entry it was made on.
    viewer.cursor = sysSelectBoxGetSelection(&viewer.grid);
    return code;
}

} // namespace

// ---- card help view -------------------------------------------------------------------------------------

bool batOpenCardHelpById(std::uint32_t cardId) { return openHelp(cardId, nullptr); }

bool batOpenUnitHelp(const BattleUnit* unit)
{
    // The view is opened by the card's root id; the unit goes along so that fillHelp can attach
    // it.
    return unit != nullptr && unit->card != nullptr && openHelp(dbGetCardRootId(unit->card), unit);
}

// Must be polled after opening: apart from the forced close, this is the only place that clears
// g_helpOpen and lets another view open.
bool batPollCardHelp()
{
    if (!g_helpOpen)
        return true;
    if (VxCardHelpPoll(&g_help, nullptr) == kCardHelpOpen)
        return false;
    g_helpOpen = false;
    return true;
}

bool batIsCardHelpOpen() { return g_helpOpen; }

void batForceCloseCardHelp()
{
    if (!g_helpOpen)
        return;
    VxCardHelpClose(&g_help);
    g_helpOpen = false;
}

void batBlockButtonTouches()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    // The buttons are listed by hand; one added to the battle screen is not blocked until it is
    // added here.
    for (SysBtnWin* button : {&screen->discardButtons[0], &screen->discardButtons[1], &screen->turnEndButton,
                              &screen->items.button, &screen->sortButton, &screen->detailButton, &screen->okButton})
        button->touchId = kSysBtnIdle;
}

// ---- discard viewer -------------------------------------------------------------------------------------

int batDiscardListInput() { return discardInput(false); }
int batDiscardChooseInput() { return discardInput(true); }

// ---- item list ------------------------------------------------------------------------------------------

std::int32_t batGetItemCursor()
{
    const BattleScreenData* screen = batGetScreenData();
    return screen != nullptr ? sysScrollListGetCursor(&screen->items.list) : 0;
}

std::uint32_t batGetCursorItem()
{
    const ItemSet* set = dbGetItemSet();
    // Without a battle screen the cursor counts as 0, so slot 0 of the set is read.
    return set != nullptr ? dbItemSetGet(set, batGetItemCursor()) : 0;
}

int batItemListInput()
{
    BattleScreenData* screen = batGetScreenData();
    // Reports closed rather than 0, so a caller waiting for a result is not left waiting without a
    // battle.
    if (screen == nullptr)
        return 2;
    BattleItemBlock& items = screen->items;
    if (items.rowCount <= 0 || batOkButtonHit())
        return 2;
    // Compared at the end, so a cursor change by touch, mouse or pad is handled in one place.
    const std::int32_t before = sysScrollListGetCursor(&items.list);
    int code = 0;
    const int touch = sysScrollListTouch(&items.list);
    if (touch == 2)
        code = 1;
    const MouseState& mouse = mouseStateGet();
    // Mouse and pad are read only when the touch gave 0, so a touch in progress cannot be combined
    // with a click or a button.
    if (code == 0 && touch == 0 && mouse.clicked[0] != 0) {
        const float x = screenToLayoutX(mouse.x), y = screenToLayoutY(mouse.y);
        for (std::int32_t i = 0; i < items.rowCount && code == 0; ++i) {
            if (items.rows[i] == nullptr)
                continue;
            WndRect r;
            wndGetContentRect(items.rows[i], &r);
            // The click must lie in a row's rectangle and also be accepted by the list; the loop
            // stops at the first such row.
            if (insideRect(r, x, y) && sysScrollListPick(&items.list, x, y))
                code = 1;
        }
    }
    const VxPadState* pad = batGetStatePad();
    if (code == 0 && touch == 0) {
        if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0) {
            code = 1;
        } else if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
            // Leaves at once: the rows and the information window are not updated for a list that
            // is being closed.
            wndPlaySound(2);
            return 2;
        } else {
            sysScrollListMoveByPad(&items.list, pad);
        }
    }
    // Runs after the input, so the rows follow this frame's scroll.
    batUpdateItemList();
    if (sysScrollListGetCursor(&items.list) != before) {
        batShowItemInfo();
        // Silent when an item was chosen in the same frame; the information window is still
        // refreshed.
        if (code == 0)
            wndPlaySound(3);
    }
    return code;
}
