/*
 * Runs the screen that moves items between the bag and the storage. mainItemBoxOpen allocates the
 * work and loads the layout; the layout's events then drive the rest: the built event binds parts
 * and fills the lists, each after-draw event runs one step of the state machine, and the destroyed
 * event leads to the release. A step picks a side, then an entry, then moves a whole stack or asks
 * for a number, with mainItemBoxCheckMove deciding beforehand whether the move may happen. The
 * node callbacks draw from the same work through g_box, so it must be set while the layout lives
 * and cleared before the work is freed.
 */
#include "GameLayer/myRoom/MainItemBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/item/ItemInfo.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kMainItemBoxLayout = "itemset.CL3";
constexpr int kMainItemBoxSoundDecide = 1, kMainItemBoxSoundCursor = 2, kMainItemBoxSoundCancel = 3, kMainItemBoxSoundRefused = 6;
constexpr std::uint32_t kButtonWholeStack = 0x4000, kMainItemBoxButtonInformation = 0x8000;
constexpr int kMainItemBoxMouseLeftButton = 0, kMainItemBoxMouseRightButton = 1, kMainItemBoxMouseMiddleButton = 2;
constexpr int kTextBagStackFull = 718, kTextStorageStackFull = 719, kTextStorageRefused = 720,
              kTextBagRefused = 721, kTextBagTitle = 755, kTextStorageTitle = 756;
constexpr int kColourPlain = 30, kColourKept = 36;

// The node callbacks are handed no work pointer and reach it here. A value other than null also
// means the screen is open, which makes mainItemBoxOpen refuse a second one.
MainItemBoxWork* g_box = nullptr;
// The row on which the left button was last pressed, per list (-1 none),
// and the page fraction of each scroll bar.
std::int32_t g_pressedRow[2] = {-1, -1};
// Written by scrollBar when the bar is drawn and read by mainItemBoxListStep for the drag, so the
// drag uses the bar size last shown.
float g_mainItemBoxPageFraction[2] = {1.0f, 1.0f};

// Kinds 21 to 27 may not go from the storage to the bag. The same test colours their rows in the
// storage list, so the look and the refusal agree.
bool keptInStorage(const ItemRecord& record)
{
    const int kind = itemGetDefinition(record.id).GetKind();
    return kind >= 21 && kind <= 27;
}

// Side 0 is the bag, 1 the storage.
ItemListView& viewOf(MainItemBoxWork* work, std::int32_t which) { return which == 0 ? work->bagView : work->storageView; }
MenuCursor& cursorOf(MainItemBoxWork* work, std::int32_t which)
{
    return which == 0 ? work->bagCursor : work->storageCursor;
}
// The cursor is a window start plus a row within it: top 5 and row 2 mean entry 7.
std::int32_t mainItemBoxEntryOf(const MenuCursor& cursor) { return cursor.top + cursor.row; }

std::uint32_t listState(std::int32_t which) { return which == 0 ? kItemBoxBagList : kItemBoxStorageList; }

// ---- the grids ------------------------------------------------------------------------------------

void mainItemBoxRefillGrids(MainItemBoxWork* work)
{
    // Each grid item holds just its row number; fillCell looks up the record when the cell is
    // drawn, so scrolling shows new entries without a refill. The bag grid gets all its rows, and
    // those past the last item show the "empty" part.
    tiListClear(work->bagList);
    work->bagItemCount = 0;
    for (std::int32_t row = 0; row < kItemBoxRows; ++row)
        if (void* data = tiListAddItem(work->bagList, row, -1, -1)) {
            std::memcpy(data, &row, sizeof row);
            ++work->bagItemCount;
        }
    tiListClear(work->storageList);
    work->storageItemCount = 0;
    for (std::int32_t row = 0; row < kItemBoxRows; ++row) {
        // The storage grid ends at its last entry: with 5 items and top 0, rows 0 to 4 are added.
        if (work->storageCursor.top + row >= work->storageView.GetLength())
            break;
        if (void* data = tiListAddItem(work->storageList, row, -1, -1)) {
            std::memcpy(data, &row, sizeof row);
            ++work->storageItemCount;
        }
    }
}

void buildViews(MainItemBoxWork* work)
{
    // Each box is sorted before its view is set up on it, so the view starts from the final order.
    itemGetBag()->Sort();
    work->bagView.Init(itemGetBag(), 0, 0, kItemBoxRows, nullptr, nullptr);
    itemGetStorage()->Sort();
    work->storageView.Init(itemGetStorage(), 0, 0, kItemBoxRows, nullptr, nullptr);
}

// ---- moves -------------------------------------------------------------------------------------------

// n of the entry under the side's cursor to the other side.
void transfer(MainItemBoxWork* work, std::int32_t which, std::int32_t n)
{
    ItemListView& source = viewOf(work, which);
    ItemListView& destination = viewOf(work, 1 - which);
    MenuCursor& cursor = cursorOf(work, which);
    const std::int32_t entry = mainItemBoxEntryOf(cursor);
    ItemRecord record;
    // A copy, because the boxes are changed and sorted below while the record is still needed.
    source.CopyItem(&record, entry);
    // Adding comes before removing, so a refused add leaves the source untouched and no item is
    // lost.
    if (!destination.Add(record, n)) {
        systemSoundPlay(kMainItemBoxSoundRefused);
        return;
    }
    destination.SortSource();
    source.Remove(entry, false, n);
    source.SortSource();
    const std::int32_t length = source.GetLength();
    // Keeps the cursor on an entry after the list has shrunk. With 11 entries, top 3 and row 7,
    // moving the last one leaves 10, and top becomes 2, so the cursor stands on entry 9. When the
    // window is already at the top, the row steps back instead: row 4 of 5 entries becomes row 3.
    // Moving part of a stack keeps the length, so a list that fills the window leaves the cursor
    // where it was.
    if (length < cursor.top + kItemBoxRows) {
        if (cursor.top > 0)
            --cursor.top;
        else if (entry >= length && cursor.row > 0)
            --cursor.row;
    }
    mainItemBoxRefillGrids(work);
}

// The whole stack (button 0x4000) or a chosen number (decide) of the entry
// under the side's cursor.
std::uint32_t move(MainItemBoxWork* work, std::int32_t which, bool wholeStack)
{
    // The return value is the next state: the same list, the message wait or the number box.
    const std::uint32_t self = listState(which);
    ItemListView& source = viewOf(work, which);
    const std::int32_t entry = mainItemBoxEntryOf(cursorOf(work, which));
    // The list can be emptied while its state is still active, leaving the cursor on row 0 with no
    // entry under it.
    if (entry >= source.GetLength())
        return self;
    ItemRecord record;
    source.CopyItem(&record, entry);
    const std::int32_t count = source.GetCount(entry);
    const ItemBoxMove check = mainItemBoxCheckMove(which == 0, record);
    if (check.result == ItemBoxMove::kNothing)
        return self;
    if (check.result == ItemBoxMove::kRefused) {
        systemSoundPlay(kMainItemBoxSoundRefused);
        // A refusal with text 0 has no message to wait for, so the list stays active after the
        // sound.
        if (check.text == 0)
            return self;
        screenNotice(check.text);
        return kItemBoxMessage;
    }
    systemSoundPlay(kMainItemBoxSoundDecide);
    if (wholeStack) {
        // A whole stack moves in full or not at all: 50 items against room for 30 are refused,
        // while the number box would still offer up to 30.
        if (check.room < count) {
            systemSoundPlay(kMainItemBoxSoundRefused);
            screenNotice(which == 0 ? kTextBagStackFull : kTextStorageStackFull);
            return kItemBoxMessage;
        }
        transfer(work, which, count);
        return self;
    }
    // A single item leaves nothing to choose, so the number box is skipped.
    if (count == 1) {
        transfer(work, which, 1);
        return self;
    }
    char name[160];
    record.FormatName(name, sizeof name);
    const ItemDefinition& definition = itemGetDefinition(record.id);
    const ItemBox* bag = itemGetBag();
    const ItemBox* storage = itemGetStorage();
    // FindRecord gives a negative index when a box does not hold the item; the number box then
    // shows 0 for that side.
    const int inBag = bag->FindRecord(record), inStorage = storage->FindRecord(record);
    // The upper limit is the smaller of the free room and the stack: room 30 and a stack of 50
    // allow 30. The later transfer therefore asks for no more than the check found room for.
    VxNumberBoxOpen(getTextDataString(which == 0 ? kTextBagTitle : kTextStorageTitle), name, definition.GetKind(),
                    definition.defaultAbility, std::min(check.room, count), 0,
                    inBag >= 0 ? bag->GetCount(inBag) : 0, inStorage >= 0 ? storage->GetCount(inStorage) : 0);
    return kItemBoxNumber;
}

void openInformation(MainItemBoxWork* work, std::int32_t which)
{
    const ItemRecord* record = viewOf(work, which).GetItem(mainItemBoxEntryOf(cursorOf(work, which)));
    if (record == nullptr || record->id == 0)
        return;
    systemSoundPlay(kMainItemBoxSoundDecide);
    // The link is reset before each use, so values from an earlier information window do not carry
    // over. While its open field is set, mainItemBoxListStep holds back cursor keys and moves.
    work->infoLink.open = 0;
    work->infoLink.ready = 1;
    work->infoLink.done = 0;
    itemInfo(&work->infoLink, record);
}

// ---- the steps ----------------------------------------------------------------------------------------

std::uint32_t sideStep(MainItemBoxWork* work)
{
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    menuCursorMove(&work->sideCursor, 2, 2, 0x2a4, pad);
    bool pointerDecide = false;
    // Left, top, width and height of the bag area and the storage area, in the order of the side
    // numbers.
    const std::int32_t areas[2][4] = {{140, 274, 714, 586}, {1104, 338, 793, 607}};
    for (std::int32_t i = 0; i < 2; ++i) {
        if (!mouseInRect(areas[i][0], areas[i][1], areas[i][2], areas[i][3]))
            continue;
        // The pointer takes the side only when it moves, so a mouse at rest over one area does not
        // undo a choice made with the pad.
        if (mouse.moved != 0 && work->sideCursor.row != i) {
            systemSoundPlay(kMainItemBoxSoundCursor);
            work->sideCursor.row = i;
        }
        if (mouse.clicked[kMainItemBoxMouseLeftButton] != 0) {
            work->sideCursor.row = i;
            pointerDecide = true;
        }
    }
    if (menuCursorDecidePressed(pad, false) || pointerDecide) {
        // The button that chose the side may be released a step later, inside the list. Clearing
        // the remembered rows keeps that release from matching an old press and deciding an entry.
        g_pressedRow[0] = g_pressedRow[1] = -1;
        const std::int32_t which = work->sideCursor.row;
        // An empty side cannot be entered, so a list state begins with at least one entry.
        if (viewOf(work, which).GetLength() > 0) {
            systemSoundPlay(kMainItemBoxSoundDecide);
            return listState(which);
        }
        systemSoundPlay(kMainItemBoxSoundRefused);
        return kItemBoxSide;
    }
    if (menuCursorCancelPressed(pad, 0, true))
        return kItemBoxLeave;
    return kItemBoxSide;
}

std::uint32_t mainItemBoxListStep(MainItemBoxWork* work, std::int32_t which)
{
    const std::uint32_t self = listState(which);
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    ItemListView& view = viewOf(work, which);
    MenuCursor& cursor = cursorOf(work, which);
    const std::int32_t length = view.GetLength();
    // While the information window is open the state remains this list. Cursor keys, moves and
    // cancel are ignored here, so a button meant for the window does not also act on the list.
    const bool informing = work->infoLink.open != 0;
    const std::int32_t gridItems = which == 0 ? work->bagItemCount : work->storageItemCount;
    if (gridItems > 0 && length > 1 && !informing)
        menuCursorMove(&cursor, kItemBoxRows, length, 0x134, pad);
    // Pointer rows: a press and a release on the same row decide.
    const ScreenRowRects rows = which == 0 ? ScreenRowRects{146, 274, 653, 70, 0, 72}
                                           : ScreenRowRects{1113, 357, 744, 70, 0, 74};
    bool clickDecide = false;
    // Just the rows that hold an entry react: with 10 entries and top 5, rows 0 to 4 do. An empty
    // list gives none.
    for (std::int32_t i = 0; i < std::min(length - cursor.top, kItemBoxRows); ++i) {
        if (!mouseInRect(rows.x, rows.y + rows.stepY * i, rows.width, rows.height))
            continue;
        if (mouse.moved != 0 && cursor.row != i) {
            systemSoundPlay(kMainItemBoxSoundCursor);
            cursor.row = i;
        }
        if (mouse.pressed[kMainItemBoxMouseLeftButton] != 0)
            g_pressedRow[which] = i;
        if (mouse.released[kMainItemBoxMouseLeftButton] != 0 && g_pressedRow[which] == i)
            clickDecide = true;
    }
    // Cleared after the loop, which still needs the value to recognise a click. A release on
    // another row or outside the list drops the press.
    if (mouse.released[kMainItemBoxMouseLeftButton] != 0)
        g_pressedRow[which] = -1;
    if (length > 0) {
        // Each bar is described by its position and size, the page fraction last drawn, the length
        // and the current entry. The result is a number of steps, with 0 for no movement, which
        // screenScrollCursor turns into a new top and row.
        const std::int32_t steps = which == 0
                                       ? mouseScrollBarDrag(818, 306, 16, 511, g_mainItemBoxPageFraction[0], length,
                                                            mainItemBoxEntryOf(cursor), true)
                                       : mouseScrollBarDrag(1860, 393, 16, 508, g_mainItemBoxPageFraction[1], length,
                                                            mainItemBoxEntryOf(cursor), true);
        if (steps != 0) {
            screenScrollCursor(&cursor, kItemBoxRows, length, steps);
            systemSoundPlay(kMainItemBoxSoundCursor);
        }
    }
    const bool middle = mouse.pressed[kMainItemBoxMouseMiddleButton] != 0;
    // The middle button with the left one held moves the whole stack. This must be tested before
    // the middle button alone, which opens the information window below.
    if (VxPad_IsTriggered(pad, kButtonWholeStack) != 0 || (middle && mouse.held[kMainItemBoxMouseLeftButton] != 0))
        return informing ? self : move(work, which, true);
    if (VxPad_IsTriggered(pad, kMainItemBoxButtonInformation) != 0 || middle) {
        openInformation(work, which);
        return self;
    }
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouse.pressed[kMainItemBoxMouseRightButton] != 0) {
        // The cancel press is swallowed here while the information window is open; otherwise it
        // would also leave the list.
        if (informing)
            return self;
        systemSoundPlay(kMainItemBoxSoundCancel);
        return kItemBoxSide;
    }
    if (menuCursorDecidePressed(pad, false) || clickDecide)
        return informing ? self : move(work, which, false);
    return self;
}

std::uint32_t numberStep(MainItemBoxWork* work)
{
    // sideStep enters the list named by sideCursor.row, and the list steps do not change that row,
    // so it still names the side the number box was opened from.
    const std::int32_t which = work->sideCursor.row;
    std::int32_t n = 0;
    const std::int32_t result = VxNumberBoxResult(&n, nullptr, nullptr);
    std::uint32_t next = kItemBoxNumber;
    if (result == kVxNumberBoxDecided) {
        // Deciding on 0 closes the box and returns to the list without a move.
        if (n > 0)
            transfer(work, which, n);
        next = listState(which);
    } else if (result == kVxNumberBoxCancelled) {
        next = listState(which);
    }
    // Runs on every step of this state, also while the box is still waiting for an answer.
    mainItemBoxRefillGrids(work);
    return next;
}

// Runs one step of the current state and stores the state that follows. False, given in
// kItemBoxLeave, tells screenRunStep that the screen is finished; nothing is stored then.
bool mainItemBoxStep(MainItemBoxWork* work)
{
    std::uint32_t next = work->state;
    switch (work->state) {
    case kItemBoxSide: next = sideStep(work); break;
    case kItemBoxBagList: next = mainItemBoxListStep(work, 0); break;
    case kItemBoxStorageList: next = mainItemBoxListStep(work, 1); break;
    case kItemBoxNumber: next = numberStep(work); break;
    case kItemBoxMessage:
        // Any other answer keeps waiting. Afterwards the list that raised the message is active
        // again, with its cursor unchanged.
        if (screenBoxAnswer() == 1)
            next = listState(work->sideCursor.row);
        break;
    case kItemBoxLeave: return false;
    default: break;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks -------------------------------------------------------------------------------------

#define ITEM_BOX_NODE(name)                                                                                        \
    std::int32_t name(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,          \
                      std::int32_t drawnRow)

// One cell of either grid; the item's value is its row.
void fillCell(TiPart* part, void* item, std::int32_t drawnRow, std::int32_t which)
{
    if (g_box == nullptr || item == nullptr)
        return;
    std::int32_t row = 0;
    // The item data is raw bytes written by mainItemBoxRefillGrids, so it is copied out the same
    // way, without relying on alignment.
    std::memcpy(&row, item, sizeof row);
    const MenuCursor& cursor = cursorOf(g_box, which);
    const ItemRecord* record = viewOf(g_box, which).GetItem(cursor.top + row);
    // A bag row past the last item and a record with id 0 both count as empty; icon and number are
    // then hidden and the name is blank.
    const bool present = record != nullptr && record->id != 0;
    TiPart* icon = which == 0 ? tiFindPart(tiFindPart(part, "icon"), "categoryicon") : tiFindPart(part, "categoryicon");
    tiShowPartIf(icon, present);
    if (which == 0)
        tiShowPartIf(tiFindPart(part, "empty"), !present);
    const bool kept = present && keptInStorage(*record);
    char name[160] = "";
    if (present)
        record->FormatName(name, sizeof name);
    char text[192];
    // The colour is a tag in front of the text: a storage item that may not go to the bag gets
    // "#Color[36]" before its name, any other row "#Color[30]".
    std::snprintf(text, sizeof text, "#Color[%d]%s", which == 1 && kept ? kColourKept : kColourPlain, name);
    tiSetPartText(tiFindPart(part, "item_name"), text, drawnRow);
    TiPart* count = tiFindPart(tiFindPart(part, "possession"), "common_number");
    tiShowPartIf(count, present);
    if (present) {
        const ItemDefinition& definition = itemGetDefinition(record->id);
        layoutSelectPattern(icon, itemDefIconNumber(&definition));
        layoutSetNumber(count, viewOf(g_box, which).GetCount(cursor.top + row));
        // The number has no text tag, so its colour is set directly, again setting apart the items
        // that stay in the storage.
        if (which == 1 && kept)
            tiSetPartColor(count, 0.5098039f, 0.49803922f, 0.5764706f);
        else
            tiSetPartColor(count, 0.24313726f, 0.15686275f, 0.13333334f);
    }
    const std::uint32_t state = g_box->state;
    const bool chosen = g_box->sideCursor.row == which;
    // The cursor marks stay visible while the number box or a message is open, so the player still
    // sees which entry it concerns. During the choice of a side neither list shows them.
    const bool active = which == 0 ? chosen && (state == kItemBoxBagList || state == kItemBoxNumber ||
                                                state == kItemBoxMessage)
                                   : chosen && state != kItemBoxSide;
    const bool selected = active && row == cursor.row;
    tiShowPartIf(tiFindPart(tiFindPart(part, "cursol_item"), "cursolicon"), selected);
    tiShowPartIf(tiFindPart(tiFindPart(part, "frame_select"), "selectframe"), selected);
}

ITEM_BOX_NODE(bagCellCallback)
{
    if (message == kTiMsgUpdate)
        fillCell(part, item, drawnRow, 0);
    return 0;
}

ITEM_BOX_NODE(storageCellCallback)
{
    if (message == kTiMsgUpdate)
        fillCell(part, item, drawnRow, 1);
    return 0;
}

void scrollBar(TiPart* part, std::int32_t which)
{
    if (g_box == nullptr)
        return;
    const MenuCursor& cursor = cursorOf(g_box, which);
    // The bar is given the last entry's index, length - 1, rather than the length; for an empty
    // list that is -1.
    const ScreenScrollBar bar =
        screenScrollBar(kItemBoxRows, mainItemBoxEntryOf(cursor), viewOf(g_box, which).GetLength() - 1);
    g_mainItemBoxPageFraction[which] = bar.fill;
    tiSetPartGauge(part, bar.fill, bar.offset);
}

ITEM_BOX_NODE(bagScrollCallback)
{
    if (message == kTiMsgUpdate)
        scrollBar(part, 0);
    return 0;
}

ITEM_BOX_NODE(storageScrollCallback)
{
    if (message == kTiMsgUpdate)
        scrollBar(part, 1);
    return 0;
}

ITEM_BOX_NODE(mainItemBoxDescriptionCallback)
{
    if (message != kTiMsgUpdate || g_box == nullptr)
        return 0;
    // The text follows the bag's cursor, also while the storage list is the active one.
    const ItemRecord* record = g_box->bagView.GetItem(mainItemBoxEntryOf(g_box->bagCursor));
    std::string text;
    // The std::string keeps the text alive and terminated until tiSetPartText has read it. Without
    // an item it stays empty and clears the old description.
    if (record != nullptr && record->id != 0)
        text = std::string(itemGetDefinition(record->id).GetText());
    tiSetPartText(tiFindPart(part, "text"), text.c_str(), 0);
    return 0;
}

ITEM_BOX_NODE(mainItemBoxGuideCallback)
{
    if (message != kTiMsgUpdate || g_box == nullptr)
        return 0;
    const std::uint32_t state = g_box->state;
    // Indexed by the number in the part's name, "guid2" to "guid8"; entries 0 and 1 are unused.
    bool shown[9] = {};
    switch (state) {
    case kItemBoxSide:
    case kItemBoxLeave:
        shown[7] = g_box->sideCursor.row == 0;
        shown[8] = !shown[7];
        break;
    case kItemBoxBagList: shown[2] = shown[3] = shown[4] = true; break;
    case kItemBoxStorageList: shown[2] = shown[5] = shown[6] = true; break;
    // The number box and the message change nothing, so the guide of the list before them stays on
    // screen.
    default: return 0;
    }
    for (std::int32_t n = 2; n <= 8; ++n)
        tiShowPartIf(layoutFindNumbered(part, "guid%d", n), shown[n]);
    return 0;
}

#undef ITEM_BOX_NODE

// ---- the layout ---------------------------------------------------------------------------------------------

void startSideAnimation(TiLayout* layout, std::int32_t animation)
{
    // Each part is told its animation first and then set to frame 1, so the chosen animation plays
    // from its start. A part the layout lacks is skipped.
    float start = 1.0f;
    for (const char* name : {"status_window", "list", "windowselect"}) {
        TiPart* part = tiFindLayoutPart(layout, name);
        if (part == nullptr)
            continue;
        tiSendMessage(nullptr, part, kTiMsgAnimation, &animation, 0, nullptr, 0, 0);
        tiSendMessage(nullptr, part, kTiMsgFrame, &start, 0, nullptr, 0, 0);
    }
}

void mainItemBoxOnBuilt(TiLayout* layout, MainItemBoxWork* work)
{
    // Parts are bound first, then state and cursors are reset, then the views are built and the
    // grids filled. mainItemBoxRefillGrids needs both list controls, the storage cursor and the
    // length of the storage view, so it has to come after all of them.
    work->layout = layout;
    TiPart* bagWindow = tiFindLayoutPart(layout, "status_window");
    TiPart* bagGrid = tiFindPart(bagWindow, "list1");
    work->bagList = tiGetListControl(bagGrid, kItemBoxRows, 130);
    tiSetPartCallback(tiFindPart(bagGrid, "item"), bagCellCallback);
    tiSetPartCallback(tiFindPart(bagWindow, "scroll_bar"), bagScrollCallback);
    tiSetPartCallback(tiFindPart(bagWindow, "window02"), mainItemBoxDescriptionCallback);
    TiPart* storageWindow = tiFindLayoutPart(layout, "list window");
    TiPart* storageGrid = tiFindPart(storageWindow, "list");
    work->storageList = tiGetListControl(storageGrid, kItemBoxRows, 130);
    tiSetPartCallback(tiFindPart(storageGrid, "item"), storageCellCallback);
    tiSetPartCallback(tiFindPart(storageWindow, "scroll_bar"), storageScrollCallback);
    TiPart* categoryBase = tiFindPart(tiFindLayoutPart(layout, "category"), "base");
    layoutSelectPattern(tiFindPart(categoryBase, "category_icon"), 0);
    layoutSelectPattern(tiFindPart(categoryBase, "category_text"), 0);
    tiSetPartCallback(tiFindLayoutPart(layout, "heart_gauge"), layoutHeartCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "omoi_gauge"), layoutOmoiCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "guid"), mainItemBoxGuideCallback);
    work->state = kItemBoxSide;
    work->frames = 0;
    menuCursorSet(&work->sideCursor, 0, 0);
    // Equal to the side cursor's start, so the side animation is not started by the first step but
    // by the first change of side.
    work->previousSide = 0;
    menuCursorSet(&work->bagCursor, 0, 0);
    menuCursorSet(&work->storageCursor, 0, 0);
    buildViews(work);
    mainItemBoxRefillGrids(work);
    work->anim = PopupAnim{};
}

void mainItemBoxEnd(MainItemBoxWork* work)
{
    // g_box is cleared before the memory goes, so no node callback can reach a freed work. The
    // comparison leaves it alone if it points to another work.
    if (g_box == work)
        g_box = nullptr;
    // The work comes from raw memory and the views were made by placement new, so their
    // destructors must be called by hand before mgsMemFree.
    work->bagView.~ItemListView();
    work->storageView.~ItemListView();
    mgsMemFree(work);
}

void mainItemBoxAfterDraw(TiLayout* layout, MainItemBoxWork* work)
{
    // While the popup animation holds the input or the screen is closing, just the animation
    // advances; no button is read and no state changes.
    if (popupAnimHoldsInput(&work->anim, layout) || work->closing != 0) {
        popupAnimStep(&work->anim, layout);
        return;
    }
    // Compares with the side of the previous frame, so the animation starts once per change
    // instead of on every frame.
    if (work->state == kItemBoxSide && work->sideCursor.row != work->previousSide &&
        (work->sideCursor.row == 0 || work->sideCursor.row == 1))
        startSideAnimation(layout, work->sideCursor.row);
    work->previousSide = work->sideCursor.row;
    screenRunStep(layout, work, mainItemBoxStep);
}

std::int32_t mainItemBoxLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<MainItemBoxWork*>(user);
    if (work == nullptr)
        return 0;
    // A layout can go away before its built event. That case is handled first, and the switch
    // below is then skipped so that the work is not touched again.
    if (screenClosedUnbuilt(layout, event, kMainItemBoxLayout, work, mainItemBoxEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: mainItemBoxOnBuilt(layout, work); break;
    case kTiEventAfterDraw: mainItemBoxAfterDraw(layout, work); break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, mainItemBoxEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

ItemBoxMove mainItemBoxCheckMove(bool fromBag, const ItemRecord& record)
{
    ItemBox* destination = fromBag ? itemGetStorage() : itemGetBag();
    // For a move to the storage, a length at its capacity ends the check here, before any stack is
    // searched. The caller gets kNothing and gives neither sound nor message.
    if (record.id == 0 || (fromBag && destination->GetLength() >= destination->GetCapacity()))
        return {ItemBoxMove::kNothing, 0, 0};
    // An equipped item may not leave the bag, and kinds 21 to 27 may not leave the storage. Text 0
    // makes the caller play the refusal sound alone.
    if (fromBag ? record.IsEquipped() : keptInStorage(record))
        return {ItemBoxMove::kRefused, 0, 0};
    const int held = destination->FindRecord(record);
    // Room is what the matching stack in the destination can still take. If it holds 40, that is
    // kStackLimit less 40; if there is no such stack, it is the full limit.
    const std::int32_t room = ItemBox::kStackLimit - (held >= 0 ? destination->GetCount(held) : 0);
    if (!destination->CanAdd(record, 1)) {
        // CanAdd may refuse for more than one reason, so room chooses the message: below 1 the
        // stack itself is full, otherwise the general refusal text is shown.
        const std::int32_t text = fromBag ? (room < 1 ? kTextBagStackFull : kTextBagRefused)
                                          : (room < 1 ? kTextStorageStackFull : kTextStorageRefused);
        return {ItemBoxMove::kRefused, text, room};
    }
    return {ItemBoxMove::kPossible, 0, room};
}

bool mainItemBoxOpen(ScreenLink* link)
{
    if (g_box != nullptr)
        return false;
    auto* work = static_cast<MainItemBoxWork*>(
        screenEntryAllocate(link, sizeof(MainItemBoxWork), "myRoom/mainItemBox"));
    if (work == nullptr)
        return false;
    // Must come before the layout is loaded, because mainItemBoxEnd destroys both views whenever
    // the layout goes away.
    new (&work->bagView) ItemListView();
    new (&work->storageView) ItemListView();
    screenLinkHold(work->link, link);
    // Set before the load as well, so callbacks find the work from their first call.
    g_box = work;
    if (screenLoadLayout(kMainItemBoxLayout, kScreenPriorityFull, mainItemBoxLayoutCallback, work) == nullptr) {
        // Undoes the steps above: g_box is cleared so a later open is possible, the views are
        // destroyed, and screenEntryFailed takes the link and the work.
        g_box = nullptr;
        work->bagView.~ItemListView();
        work->storageView.~ItemListView();
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

// Null while the screen is not open. The pointer must not be kept, since the work is freed when
// the layout is destroyed.
MainItemBoxWork* mainItemBoxGetWork() { return g_box; }
