/*
 * Runs a two-state menu over the carried bag: a scrolling list picks an entry, then a two-row
 * choice uses it or takes the second action. itemMenuOpen allocates the work record, publishes it
 * in g_menu and loads the layout, whose callback prepares the states once built, steps them after
 * a draw and frees the work at the end. The step functions move the cursors and choose the next
 * state, while the node callbacks paint the parts from g_menu. Mouse hits found at the end of one
 * step wait in g_listHit and g_actionHit for a later step to act on them.
 */
#include "GameLayer/mainMenu/ItemMenu.h"

#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/BattleMenu.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemInfo.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kItemMenuLayout = "itemset_battle.CL3";
constexpr int kItemMenuSoundDecide = 1, kItemMenuSoundCursor = 2, kSoundRefused = 3;
constexpr std::uint32_t kButtonInformation = 0x8000;
constexpr std::uint32_t kCursorFlags = 0x114;
constexpr int kMouseMiddleButton = 2;
constexpr int kTextUse = 193, kTextSecond = 197;
// The two colours go into different text tags: plain into #Color for the cells, refused into
// #FontColor for the use row.
constexpr int kColourPlain = 30, kColourRefused = 36;
constexpr std::int32_t kActionKindUse = 3, kActionKindSecond = 4;

// The one open menu. itemMenuOpen refuses while it is set, and the node callbacks do nothing while
// it is null.
ItemMenuWork* g_menu = nullptr;
// Clicks the pointer hit tests reported on the list and on the action rows.
bool g_listHit = false;
bool g_actionHit = false;

// Turns the window position into a bag index: top 5 with row 2 is entry 7.
std::int32_t entryOf(const MenuCursor& cursor) { return cursor.top + cursor.row; }

// A missing bag, a null slot and a record with id 0 all count as no item, so callers need a single
// null check.
ItemRecord* bagItem(ItemMenuWork* work, std::int32_t index)
{
    ItemRecord* item = work->bag != nullptr ? work->bag->GetItem(index) : nullptr;
    return item != nullptr && item->id != 0 ? item : nullptr;
}

std::int32_t bagLength(const ItemMenuWork* work) { return work->bag != nullptr ? work->bag->GetLength() : 0; }

// Rebuilds the visible cells from the cursor's top. With top 5 and a bag of 10, rows 0 to 4 get
// indices 5 to 9 and rows 5 to 7 get no list item.
void refillGrid(ItemMenuWork* work)
{
    tiListClear(work->listControl);
    work->listItemCount = 0;
    for (std::int32_t row = 0; row < kItemMenuRows; ++row) {
        work->listItems[row] = nullptr;
        const std::int32_t index = work->listCursor.top + row;
        if (index >= bagLength(work))
            continue;
        if (void* data = tiListAddItem(work->listControl, row, -1, -1)) {
            // The list data is sized for a 16-bit index, so the value is narrowed before the copy;
            // cellCallback reads it back at the same width.
            const auto shown = static_cast<std::int16_t>(index);
            std::memcpy(data, &shown, sizeof shown);
            work->listItems[row] = data;
            ++work->listItemCount;
        }
    }
    // listStep compares against this entry to decide whether the grid has to be filled again.
    work->shownEntry = entryOf(work->listCursor);
}

// Only leaves a request. afterDraw plays it ahead of the next step it runs, so a step never
// touches the layout animation itself.
void itemMenuRequestAnimation(ItemMenuWork* work, std::int16_t animation)
{
    work->layoutAnimation = animation;
    work->layoutAnimationRequest = 1;
}

// The battle menu learns the chosen action; its menu is over.
void report(ItemMenuWork* work, std::int16_t kind)
{
    DunMenuRequest& request = dunMenuRequest();
    request.itemUseDecided = 1;
    request.itemUseKind = kind;
    battleMenuSetClosedFlag();
    if (work->link != nullptr)
        work->actionReported = 1;
}

// ---- the states -----------------------------------------------------------------------------------------

std::int32_t listStep(ItemMenuWork* work)
{
    // Zero frames mark the first step in the state, so the grid is filled on opening and again on
    // coming back from the action choice.
    if (work->frames == 0)
        refillGrid(work);
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    const std::int32_t length = bagLength(work);
    if (length > 1)
        menuCursorMove(&work->listCursor, kItemMenuRows, length, kCursorFlags, pad);
    ItemRecord* item = bagItem(work, entryOf(work->listCursor));
    // While the information popup is open the cursor still moves and the popup is given the entry
    // under it, which may be null. Cancel, decide and the list's mouse handling wait until it
    // closes.
    if (work->infoLink.open != 0) {
        itemInfoSetItem(item);
        return kItemMenuList;
    }
    // The popup needs a real item. Returning here keeps a cancel or decide press in the same step
    // from acting as well.
    if (item != nullptr && (VxPad_IsTriggered(pad, kButtonInformation) != 0 || mouse.pressed[kMouseMiddleButton] != 0)) {
        systemSoundPlay(kItemMenuSoundDecide);
        screenLinkPrepare(&work->infoLink, nullptr);
        itemInfo(&work->infoLink, item);
        return kItemMenuList;
    }
    // Tested before decide, so cancel wins when both are pressed in one step.
    if (menuCursorCancelPressed(pad, 0, true))
        return kItemMenuLeave;
    // The hit test further down sets this flag and is handed the cursor, so the click is acted on
    // in a later step, after the item under the cursor has been looked up afresh. Clearing it
    // makes one hit give one decision.
    const bool clicked = g_listHit;
    g_listHit = false;
    if (item != nullptr && (menuCursorDecidePressed(pad, false) || clicked)) {
        work->chosenIndex = entryOf(work->listCursor);
        systemSoundPlay(kItemMenuSoundDecide);
        return kItemMenuAction;
    }
    // Runs before the mouse calls below, so a cursor change made by them reaches the grid in the
    // next step.
    if (entryOf(work->listCursor) != work->shownEntry)
        refillGrid(work);
    // The count passed is what remains from top on: 10 entries with top 5 leave 5, fewer than the
    // eight rows drawn.
    g_listHit = mouseListHitTest(144, 276, 657, 61, kItemMenuRows, 73, &work->listCursor,
                                 length - work->listCursor.top, 0, kItemMenuSoundCursor);
    mouseListScrollArrows(819, 280, 21, 561, &work->listCursor, kItemMenuRows, length);
    return kItemMenuList;
}

// Prepares the battle and the action context, then reports the choice. A refused item plays the
// refusal sound and leaves the player in the action choice with nothing changed.
std::int32_t useChosen(ItemMenuWork* work, ItemRecord* item)
{
    if (!itemMenuCanUse(*item)) {
        systemSoundPlay(kSoundRefused);
        return kItemMenuAction;
    }
    systemSoundPlay(kItemMenuSoundDecide);
    PC_CHR* player = chrGetPlayer();
    int x = 0, z = 0;
    // The player does not pick a target: it is whatever character the map has in the cell in
    // front.
    chrGetFrontCell(player, &x, &z);
    CHR_BASE* target = mapFindChrAtCell(x, z);
    CBattle& battle = battleGet();
    battle.SetParticipants(player, target, player->cellX, player->cellZ, x, z);
    battle.SetActive(0);
    actionSetContext(kActionKindUse, player, item, work->chosenIndex, nullptr, nullptr, 0, 0);
    report(work, kItemMenuReportUse);
    return kItemMenuLeave;
}

std::int32_t actionStep(ItemMenuWork* work)
{
    if (work->frames == 0)
        itemMenuRequestAnimation(work, 1);
    const VxPadState* pad = VxPad_Get(0);
    menuCursorMove(&work->actionCursor, 2, 2, kCursorFlags, pad);
    if (menuCursorCancelPressed(pad, 0, true)) {
        // The index goes back to its none value, while the list cursor keeps its place for the
        // return to the list.
        work->chosenIndex = -1;
        itemMenuRequestAnimation(work, 0);
        return kItemMenuList;
    }
    const bool clicked = g_actionHit;
    g_actionHit = false;
    if (menuCursorDecidePressed(pad, false) || clicked) {
        // The item is fetched again by index, since the work record keeps the bag position and not
        // a pointer.
        ItemRecord* item = bagItem(work, work->chosenIndex);
        if (work->actionCursor.row == kItemMenuSecond) {
            if (item != nullptr) {
                systemSoundPlay(kItemMenuSoundDecide);
                actionSetContext(kActionKindSecond, chrGetPlayer(), item, work->chosenIndex, nullptr, nullptr, 0, 0);
            }
            report(work, kItemMenuReportSecond);
            return kItemMenuLeave;
        }
        // Without an item the use row does nothing and the choice stays open.
        if (item != nullptr)
            return useChosen(work, item);
        return kItemMenuAction;
    }
    g_actionHit = mouseListHitTest(1218, 628, 522, 86, 2, 143, &work->actionCursor, 2, 0, kItemMenuSoundCursor);
    return kItemMenuAction;
}

// kItemMenuLeave has no case of its own. The default returns false for it, so leaving takes effect
// one step after listStep or actionStep asked for it.
bool itemMenuStep(ItemMenuWork* work)
{
    std::int32_t next = 0; // every case below sets it
    switch (work->state) {
    case kItemMenuList: next = listStep(work); break;
    case kItemMenuAction: next = actionStep(work); break;
    default: return false;
    }
    // The work keeps a signed state and screenStepStore updates an unsigned one, hence the copy
    // out and back.
    std::uint32_t state = static_cast<std::uint32_t>(work->state);
    screenStepStore(state, work->frames, static_cast<std::uint32_t>(next));
    work->state = static_cast<std::int32_t>(state);
    return true;
}

// ---- node callbacks ---------------------------------------------------------------------------------------

#define ITEM_MENU_NODE(name)                                                                                       \
    std::int32_t name(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,          \
                      std::int32_t drawnRow)

ITEM_MENU_NODE(cellCallback)
{
    if (message != kTiMsgUpdate || g_menu == nullptr)
        return 0;
    // A cell without list data keeps -1 and is painted as empty.
    std::int16_t index = -1;
    if (item != nullptr)
        std::memcpy(&index, item, sizeof index);
    const ItemRecord* record = index >= 0 ? bagItem(g_menu, index) : nullptr;
    const bool present = record != nullptr;
    tiShowPartIf(tiFindPart(part, "frame"), present);
    tiShowPartIf(tiFindPart(part, "empty"), !present);
    // Compares bag indices and not rows, so the highlight stays right when the list is scrolled.
    const bool selected = bagLength(g_menu) > 0 && index == entryOf(g_menu->listCursor);
    tiShowPartIf(tiFindPart(part, "frame_select"), selected);
    tiShowPartIf(tiFindPart(tiFindPart(part, "cursol_item"), "cursolicon"), selected);
    TiPart* icon = tiFindPart(part, "icon");
    tiShowPartIf(icon, present);
    // An empty cell still sends an empty name, which clears the text of the item it showed before.
    char name[160] = "";
    if (present)
        record->FormatName(name, sizeof name);
    // Room for the tag and a full name: 10 characters of "#Color[30]", up to 159 of name and the
    // terminator make 170.
    char text[192];
    std::snprintf(text, sizeof text, "#Color[%d]%s", kColourPlain, name);
    tiSetPartText(tiFindPart(part, "item_name"), text, drawnRow);
    TiPart* count = tiFindPart(tiFindPart(part, "possession"), "common_number");
    tiShowPartIf(count, present);
    if (present) {
        const ItemDefinition& definition = itemGetDefinition(record->id);
        layoutSelectPattern(icon, itemDefIconNumber(&definition));
        layoutSetNumber(count, g_menu->bag->GetCount(index));
        tiSetPartColor(count, 0.243f, 0.157f, 0.133f);
    }
    return 0;
}

ITEM_MENU_NODE(descriptionCallback)
{
    if (message != kTiMsgUpdate || g_menu == nullptr)
        return 0;
    const ItemRecord* record = bagItem(g_menu, entryOf(g_menu->listCursor));
    char text[512] = "";
    if (record != nullptr) {
        const std::string_view description = itemGetDefinition(record->id).GetText();
        // A string_view need not end in a zero, so the length is passed as the precision; text
        // beyond 511 characters is cut.
        std::snprintf(text, sizeof text, "%.*s", static_cast<int>(description.size()), description.data());
    }
    tiSetPartText(tiFindPart(part, "text"), text, 0);
    return 0;
}

ITEM_MENU_NODE(scrollBarCallback)
{
    if (message != kTiMsgUpdate || g_menu == nullptr)
        return 0;
    // The last argument is the last valid index: 9 for a bag of 10, -1 for an empty one.
    const ScreenScrollBar bar = screenScrollBar(kItemMenuRows, entryOf(g_menu->listCursor), bagLength(g_menu) - 1);
    g_menu->pageFraction = bar.fill;
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

ITEM_MENU_NODE(actionsCallback)
{
    if (message != kTiMsgUpdate || g_menu == nullptr)
        return 0;
    for (std::int32_t entry = 0; entry < 2; ++entry) {
        // The layout numbers its rows from 1, the cursor from 0.
        TiPart* row = layoutFindNumbered(part, "%d", entry + 1);
        const bool current = g_menu->actionCursor.row == entry;
        tiShowPartIf(tiFindPart(row, "select_flame"), current);
        tiShowPartIf(tiFindPart(row, "cursol"), current);
    }
    const char* use = getTextDataString(kTextUse);
    const ItemRecord* chosen = bagItem(g_menu, g_menu->chosenIndex);
    char text[256];
    // Uses the same test as useChosen, so the row is coloured as refused exactly when deciding on
    // it would be refused.
    if (chosen != nullptr && !itemMenuCanUse(*chosen))
        std::snprintf(text, sizeof text, "#FontColor[%d]%s", kColourRefused, use != nullptr ? use : "");
    else
        std::snprintf(text, sizeof text, "%s", use != nullptr ? use : "");
    tiSetPartText(tiFindPart(layoutFindNumbered(part, "%d", 1), "text"), text, 0);
    screenSetSystemText(tiFindPart(layoutFindNumbered(part, "%d", 2), "text"), kTextSecond);
    return 0;
}

ITEM_MENU_NODE(guideCallback)
{
    if (message != kTiMsgUpdate || g_menu == nullptr)
        return 0;
    // Shown while the list is active with a real item under the cursor, which is when there is an
    // item for the information button to open.
    tiShowPartIf(part, g_menu->state == kItemMenuList && bagItem(g_menu, entryOf(g_menu->listCursor)) != nullptr);
    return 0;
}

#undef ITEM_MENU_NODE

// ---- the layout ------------------------------------------------------------------------------------------------

void itemMenuOnBuilt(TiLayout* layout, ItemMenuWork* work)
{
    work->layout = layout;
    menuCursorSet(&work->listCursor, 0, 0);
    menuCursorSet(&work->actionCursor, 0, 0);
    work->state = kItemMenuList;
    // With zero frames the first listStep fills the grid, so nothing is added to the list here.
    work->frames = 0;
    TiPart* window = tiFindLayoutPart(layout, "status_window");
    TiPart* grid = tiFindPart(window, "list1");
    // Each item holds the 16-bit bag index it shows.
    work->listControl = tiGetListControl(grid, kItemMenuRows, sizeof(std::int16_t));
    tiSetPartCallback(tiFindLayoutPart(layout, "heart_gauge"), layoutHeartCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "omoi_gauge"), layoutOmoiCallback);
    tiSetPartCallback(tiFindPart(window, "window02"), descriptionCallback);
    tiSetPartCallback(tiFindPart(window, "scroll_bar"), scrollBarCallback);
    tiSetPartCallback(tiFindPart(grid, "item"), cellCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "menu"), actionsCallback);
    tiSetPartCallback(tiFindPart(tiFindLayoutPart(layout, "guid"), "guid2"), guideCallback);
    work->anim = PopupAnim{};
}

void itemMenuEnd(ItemMenuWork* work)
{
    // The pointer is cleared before the memory goes, because the node callbacks rely on it to tell
    // whether a menu exists.
    if (g_menu == work)
        g_menu = nullptr;
    mgsMemFree(work);
}

void afterDraw(TiLayout* layout, ItemMenuWork* work)
{
    // While the popup animation holds input or the screen is closing, just that animation
    // advances; steps and any pending layout animation wait.
    if (popupAnimHoldsInput(&work->anim, layout) || work->closing != 0) {
        popupAnimStep(&work->anim, layout);
        return;
    }
    // Handled ahead of the step, so an animation requested by a step starts on a later draw.
    if (work->layoutAnimationRequest != 0) {
        work->layoutAnimationRequest = 0;
        screenPlayLayoutAnimation(layout, work->layoutAnimation);
    }
    screenRunStep(layout, work, itemMenuStep);
}

void destroyed(ItemMenuWork* work)
{
    // After a chosen action the battle menu is over: it must not come back.
    if (work->closing != 0 && work->link != nullptr && (work->actionReported != 0 || battleMenuClosedFlag()))
        work->link->onClose = nullptr;
    // Has to come last: it is given itemMenuEnd, which frees the work whose link was just edited.
    screenLayoutDestroyed(work, itemMenuEnd);
}

std::int32_t itemMenuLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<ItemMenuWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kItemMenuLayout, work, itemMenuEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: itemMenuOnBuilt(layout, work); break;
    case kTiEventAfterDraw: afterDraw(layout, work); break;
    case kTiEventDestroyed: destroyed(work); break;
    default: break;
    }
    return 0;
}

} // namespace

bool itemMenuCanUse(const ItemRecord& item)
{
    const ItemDefinition& definition = itemGetDefinition(item.id);
    const int kind = definition.GetKind();
    if (kind != 4 && kind != 28)
        return false;
    // Kind 4 with effect code 47 is refused in dungeon kind 1 and allowed in kind 3; with another
    // code it passes in both.
    return definition.GetEffectCode() != 47 || runGetDungeonKind() == 3;
}

bool itemMenuOpen(ScreenLink* link)
{
    if (g_menu != nullptr)
        return false;
    auto* work = static_cast<ItemMenuWork*>(screenEntryAllocate(link, sizeof(ItemMenuWork), "mainMenu/itemMenu"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    work->chosenIndex = -1;
    work->bag = itemGetBag();
    // Sorted before any index is taken. The list data and chosenIndex are plain bag positions, so
    // a sort while the menu is open would make them point at other items.
    work->bag->Sort();
    // Drops hits left over from an earlier menu, which would otherwise decide on the first entry
    // at once.
    g_listHit = g_actionHit = false;
    g_menu = work;
    if (screenLoadLayout(kItemMenuLayout, kScreenPriorityBattleItemSet, itemMenuLayoutCallback, work) == nullptr) {
        // Undone before the work is handed to screenEntryFailed, so a later open is not refused
        // because of a menu that never loaded.
        g_menu = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

ItemMenuWork* itemMenuGetWork() { return g_menu; }
