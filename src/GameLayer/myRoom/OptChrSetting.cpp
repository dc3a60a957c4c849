/*
 * Moves companions between the owned stock and the party, using one work record shared by the
 * input steps and the drawing. The layout callback fills the record once the layout is built and
 * hands it to the step function after a draw. The states run from party to owned to apply and back
 * to party; decide in the owned list only notes the choice, and the apply step then changes the
 * stocks. The node callbacks reach the record through g_setting to fill the cells, so the entry
 * list, the party cost and the grids must be rebuilt after a stock changes.
 */
#include "GameLayer/myRoom/OptChrSetting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/DevilInfo.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/screen/Screen.h"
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

constexpr const char* kOptChrSettingLayout = "devilset.CL3";
constexpr int kOptChrSettingSoundDecide = 1, kOptChrSettingSoundCursor = 2, kOptChrSettingSoundCancel = 3, kSoundSet = 37;
constexpr std::uint32_t kButtonTakeOut = 0x4000, kOptChrSettingButtonInformation = 0x8000;
constexpr int kOptChrSettingMouseLeftButton = 0, kOptChrSettingMouseRightButton = 1, kOptChrSettingMouseMiddleButton = 2;
constexpr int kOptChrSettingTextEmptySlot = 265, kTextTakeOut = 195, kTextNothingSet = 198;
constexpr int kColourFits = 42, kColourTooCostly = 36;
constexpr std::size_t kOptChrSettingDescriptionAt = 88, kOptChrSettingDescriptionSize = 128;

// The node callbacks take the work from here, as they ignore their own data arguments. It also
// marks the screen as open: mrOptChrSettingOpen refuses while it is set.
OptChrSettingWork* g_setting = nullptr;
// Written by the scroll bar's callback while drawing and read by ownedStep for dragging, so a drag
// works with the size last drawn.
float g_optChrSettingPageFraction = 1.0f;

// Turns a cursor into an absolute index: top 3 and row 2 give entry 5.
std::int32_t optChrSettingEntryOf(const MenuCursor& cursor) { return cursor.top + cursor.row; }

// An id outside the record table costs 0, so an empty slot (0) and the take-out entry (-1) can go
// through the sums without a check of their own.
std::int32_t costOf(int id)
{
    return id > 0 && id < chrGetSupRecordCount() ? chrGetSupRecord(id).capacityCost() : 0;
}

// The companion of the party slot, 0 when empty.
int slotCompanion(const OptChrSettingWork* work, std::int32_t slot)
{
    const int id = work->party->GetId(slot);
    return id > 0 ? id : 0;
}

// Reads the text straight from a copy of the companion's raw record. An id of 0 or less gives an
// empty string, which blanks the text part.
std::string description(int id)
{
    if (id <= 0)
        return "";
    std::uint8_t record[kSupRecordSize];
    chrCopySupRecord(record, id);
    // The first two bytes are a little-endian signed number; a record where it is 0 or negative
    // counts as having no text.
    if (static_cast<std::int16_t>(record[0] | record[1] << 8) <= 0)
        return "";
    const char* text = reinterpret_cast<const char*>(record + kOptChrSettingDescriptionAt);
    // The length is capped at the field's 128 bytes, so a text that fills the field without a zero
    // does not run on into the bytes behind it.
    return std::string(text, strnlen(text, kOptChrSettingDescriptionSize));
}

// Each list item carries an index for its cell callback: a party item its slot, an owned item its
// absolute entry. With top 3, the first owned cell stores 3, so the owned grid has to be filled
// again when top changes.
void optChrSettingRefillGrids(OptChrSettingWork* work)
{
    tiListClear(work->partyList);
    work->partyItemCount = 0;
    for (std::int32_t row = 0; row < kOptChrPartySlots; ++row)
        if (void* data = tiListAddItem(work->partyList, row, -1, -1)) {
            std::memcpy(data, &row, sizeof row);
            ++work->partyItemCount;
        }
    tiListClear(work->ownedList);
    work->ownedItemCount = 0;
    for (std::int32_t row = 0; row < kOptChrOwnedRows; ++row) {
        const std::int32_t entry = work->ownedCursor.top + row;
        // Skips rows past the end of the list. The take-out entry passes because its id is -1, not
        // 0.
        if (entry >= work->ownedEntryCount || work->ownedEntries[entry].id == 0)
            continue;
        if (void* data = tiListAddItem(work->ownedList, row, -1, -1)) {
            std::memcpy(data, &entry, sizeof entry);
            ++work->ownedItemCount;
        }
    }
}

// Needed after every change to a stock. The entry list comes before the grids because filling them
// reads ownedEntries and ownedEntryCount.
void rebuild(OptChrSettingWork* work)
{
    optChrBuildOwnedList(work);
    work->partyCost = optChrPartyCost(work);
    optChrSettingRefillGrids(work);
}

// Only notes the animation; optChrSettingAfterDraw plays it once the popup animation is idle. A
// second request before then replaces the first.
void optChrSettingRequestAnimation(OptChrSettingWork* work, std::int32_t animation)
{
    work->layoutAnimation = animation;
    work->layoutAnimationRequest = 1;
}

// ---- the steps ------------------------------------------------------------------------------------------

std::uint32_t optChrSettingPartyStep(OptChrSettingWork* work)
{
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    // Besides the filled slots, the first empty one can be chosen, so a companion can be added: 2
    // companions give 3 rows, while 5 stay at 5.
    const std::int32_t rows = std::min(work->party->GetLength() + 1, kOptChrPartySlots);
    menuCursorMove(&work->partyCursor, rows, rows, 0x134, pad);
    bool pointerDecide = false;
    for (std::int32_t i = 0; i < rows; ++i) {
        if (!mouseInRect(226, 267 + 104 * i, 593, 77))
            continue;
        // The pointer takes the cursor only when it has moved; otherwise a mouse resting on a slot
        // would undo each move made with the pad.
        if (mouse.moved != 0 && work->partyCursor.row != i) {
            systemSoundPlay(kOptChrSettingSoundCursor);
            work->partyCursor.row = i;
        }
        // A click sets the row itself, so the decision applies to the slot under the pointer even
        // when the mouse did not move in this frame.
        if (mouse.clicked[kOptChrSettingMouseLeftButton] != 0) {
            work->partyCursor.row = i;
            pointerDecide = true;
        }
    }
    // Read after both the pad and the pointer had their turn, so the buttons below act on the
    // final cursor position.
    const std::int32_t slot = optChrSettingEntryOf(work->partyCursor);
    std::uint32_t next = kOptChrParty;
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0 || pointerDecide) {
        // The owned step, optChrFits and optChrApply all work on this slot, not on the party
        // cursor.
        work->chosenSlot = slot;
        optChrSettingRequestAnimation(work, 1);
        systemSoundPlay(kOptChrSettingSoundDecide);
        next = kOptChrOwned;
    } else if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouse.pressed[kOptChrSettingMouseRightButton] != 0) {
        systemSoundPlay(kOptChrSettingSoundCancel);
        next = kOptChrLeave;
    } else if (VxPad_IsTriggered(pad, kButtonTakeOut) != 0 || mouse.pressed[kOptChrSettingMouseMiddleButton] != 0) {
        const int id = slotCompanion(work, slot);
        if (id != 0) {
            // Asked before either stock is touched, so a refusal leaves both as they were. An
            // empty slot does nothing and makes no sound.
            if (work->owned->CanAdd(id, 1)) {
                systemSoundPlay(kSoundSet);
                work->owned->Add(id, 1);
                work->party->Remove(slot, false, 1);
                work->party->Compact();
                work->owned->Compact();
                rebuild(work);
            } else {
                systemSoundPlay(kOptChrSettingSoundCancel);
            }
        }
    }
    // The owned list puts the companion of the slot under the cursor first, so it depends on the
    // party cursor and is built again when that moves.
    if (optChrSettingEntryOf(work->partyCursor) != work->previousPartyIndex) {
        optChrBuildOwnedList(work);
        optChrSettingRefillGrids(work);
    }
    work->previousPartyIndex = optChrSettingEntryOf(work->partyCursor);
    return next;
}

// Chooses the entry for chosenSlot. A decision changes no stock here: it stores chosenEntry and
// moves on to the apply state, while a refusal plays the cancel sound and stays in the list.
std::uint32_t ownedStep(OptChrSettingWork* work)
{
    if (work->infoLink.open != 0)
        return kOptChrOwned;
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    const std::int32_t count = work->ownedEntryCount;
    menuCursorMove(&work->ownedCursor, kOptChrOwnedRows, count, 0x134, pad);
    bool pointerDecide = false;
    // Only rows that hold an entry react to the pointer: with 10 entries and top 5, that is 5 rows
    // rather than 8.
    for (std::int32_t j = 0; j < std::min(count - work->ownedCursor.top, kOptChrOwnedRows); ++j) {
        if (!mouseInRect(1041, 355 + 76 * j, 812, 66))
            continue;
        if (mouse.moved != 0 && work->ownedCursor.row != j) {
            systemSoundPlay(kOptChrSettingSoundCursor);
            work->ownedCursor.row = j;
        }
        if (mouse.clicked[kOptChrSettingMouseLeftButton] != 0) {
            work->ownedCursor.row = j;
            pointerDecide = true;
        }
    }
    const std::int32_t steps =
        mouseScrollBarDrag(818, 306, 16, 511, g_optChrSettingPageFraction, count, optChrSettingEntryOf(work->ownedCursor), true);
    // A drag of the scroll bar goes through the cursor, so the change check at the end of the step
    // refills the grid for it too.
    if (steps != 0) {
        screenScrollCursor(&work->ownedCursor, kOptChrOwnedRows, count, steps);
        systemSoundPlay(kOptChrSettingSoundCursor);
    }
    const std::int32_t entry = optChrSettingEntryOf(work->ownedCursor);
    std::uint32_t next = kOptChrOwned;
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0 || pointerDecide) {
        // The companion now in the slot has to go back to the owned stock, so room for it is
        // checked before the choice is accepted. An empty slot needs no room.
        const int previous = slotCompanion(work, work->chosenSlot);
        // Entry 0 takes out and adds no cost, so it skips the capacity test.
        const bool companion = entry > 0 && entry < count;
        // NOLINTNEXTLINE(bugprone-branch-clone): a companion that does not fit and a full storage are two refusals with one sound
        if (companion && !optChrFits(work, entry)) {
            systemSoundPlay(kOptChrSettingSoundCancel);
        } else if (previous == 0 || work->owned->CanAdd(previous, 1)) {
            work->chosenEntry = entry;
            systemSoundPlay(kSoundSet);
            next = kOptChrApply;
        } else {
            systemSoundPlay(kOptChrSettingSoundCancel);
        }
    } else if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouse.pressed[kOptChrSettingMouseRightButton] != 0) {
        // Sends the list back to the take-out entry. If the cursor stood elsewhere, the check at
        // the end of this step sees the change and refills the grid from the top.
        menuCursorSet(&work->ownedCursor, 0, 0);
        optChrSettingRequestAnimation(work, 0);
        systemSoundPlay(kOptChrSettingSoundCancel);
        next = kOptChrParty;
    } else if ((VxPad_IsTriggered(pad, kOptChrSettingButtonInformation) != 0 || mouse.pressed[kOptChrSettingMouseMiddleButton] != 0) &&
               entry > 0 && entry < count) {
        systemSoundPlay(kOptChrSettingSoundDecide);
        // The link is put into its starting state before the popup gets it; its open field is what
        // pauses this step on later frames.
        work->infoLink.open = 0;
        work->infoLink.ready = 1;
        work->infoLink.done = 0;
        devilInfoOpen(&work->infoLink, work->ownedEntries[entry].id);
    }
    // Cells hold absolute entry numbers, so a scrolled list needs new items. The test compares the
    // whole index, so a move within the page refills as well.
    if (optChrSettingEntryOf(work->ownedCursor) != work->previousOwnedIndex)
        optChrSettingRefillGrids(work);
    work->previousOwnedIndex = optChrSettingEntryOf(work->ownedCursor);
    return next;
}

// Carries out the choice stored by ownedStep. Whether or not it succeeds, the lists are rebuilt
// from the stocks and control returns to the party side.
std::uint32_t optChrSettingApplyStep(OptChrSettingWork* work)
{
    if (!optChrApply(work))
        systemSoundPlay(kOptChrSettingSoundCancel);
    rebuild(work);
    optChrSettingRequestAnimation(work, 0);
    menuCursorSet(&work->ownedCursor, 0, 0);
    return kOptChrParty;
}

// Runs the function of the current state and stores the state it answers, so a new state takes
// effect with the next call. False, given in the leave state, ends the screen.
bool optChrSettingStep(OptChrSettingWork* work)
{
    std::uint32_t next = work->state;
    switch (work->state) {
    case kOptChrParty: next = optChrSettingPartyStep(work); break;
    case kOptChrOwned: next = ownedStep(work); break;
    case kOptChrApply: next = optChrSettingApplyStep(work); break;
    case kOptChrLeave: return false;
    default: break;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks ------------------------------------------------------------------------------------------

#define OPT_CHR_NODE(name)                                                                                         \
    std::int32_t name(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,          \
                      std::int32_t drawnRow)

// Without a companion the pattern is cleared, so a reused cell does not keep the icon it showed
// before.
void setIcon(TiPart* icon, int id)
{
    if (id > 0)
        layoutSelectPattern(icon, devilIconPattern(id));
    else
        layoutClearPattern(icon);
}

OPT_CHR_NODE(partyCellCallback)
{
    if (message != kTiMsgUpdate || g_setting == nullptr || item == nullptr)
        return 0;
    std::int32_t row = 0;
    // The item holds the slot number that optChrSettingRefillGrids copied in.
    std::memcpy(&row, item, sizeof row);
    // Does not look at the state, so the chosen slot stays marked while the player is in the owned
    // list.
    const bool selected = row == g_setting->partyCursor.row;
    tiShowPartIf(tiFindPart(part, "frame_select"), selected);
    tiShowPartIf(tiFindPart(part, "cursol_item"), selected);
    const int id = slotCompanion(g_setting, row);
    setIcon(tiFindPart(part, "icon"), id);
    if (id > 0) {
        tiSetPartText(tiFindPart(part, "item_name"), chrGetSupName(id), drawnRow);
    } else {
        const char* text = getTextDataString(kOptChrSettingTextEmptySlot);
        tiSetPartText(tiFindPart(part, "item_name"), text != nullptr ? text : "", drawnRow);
    }
    layoutSetNumber(tiFindPart(tiFindPart(part, "cost"), "common_number"), costOf(id));
    return 0;
}

// The total is the sum stored by rebuild, whereas the maximum is asked from the player on each
// update; optChrFits compares with playerCap, taken when the layout was built.
OPT_CHR_NODE(capacityCallback)
{
    if (message != kTiMsgUpdate || g_setting == nullptr)
        return 0;
    layoutSetNumber(tiFindPart(tiFindPart(part, "total"), "common_number"), g_setting->partyCost);
    PC_CHR* player = chrGetPlayer();
    layoutSetNumber(tiFindPart(tiFindPart(part, "max"), "common_number"), player != nullptr ? player->GetCap() : 0);
    return 0;
}

// Follows the side that has control: the party slot's companion or the owned entry under the
// cursor. The id stays 0 in the other states and on the take-out entry, which blanks the text.
OPT_CHR_NODE(optChrSettingDescriptionCallback)
{
    if (message != kTiMsgUpdate || g_setting == nullptr)
        return 0;
    int id = 0;
    if (g_setting->state == kOptChrParty) {
        id = slotCompanion(g_setting, optChrSettingEntryOf(g_setting->partyCursor));
    } else if (g_setting->state == kOptChrOwned) {
        const std::int32_t entry = optChrSettingEntryOf(g_setting->ownedCursor);
        id = entry > 0 && entry < g_setting->ownedEntryCount ? g_setting->ownedEntries[entry].id : 0;
    }
    tiSetPartText(part, description(id).c_str(), 0);
    return 0;
}

OPT_CHR_NODE(ownedCellCallback)
{
    if (message != kTiMsgUpdate || g_setting == nullptr || item == nullptr)
        return 0;
    std::int32_t entry = 0;
    std::memcpy(&entry, item, sizeof entry);
    // The number dates from the last refill, so it is checked against the present list before it
    // is used as an index.
    if (entry < 0 || entry >= g_setting->ownedEntryCount)
        return 0;
    const OptChrOwnedEntry& owned = g_setting->ownedEntries[entry];
    const bool selected = g_setting->state == kOptChrOwned && entry == optChrSettingEntryOf(g_setting->ownedCursor);
    tiShowPartIf(tiFindPart(part, "selectframe"), selected);
    tiShowPartIf(tiFindPart(part, "cursol_item"), selected);
    tiHidePart(tiFindPart(part, "Eicon"));
    TiPart* count = tiFindPart(tiFindPart(part, "possession"), "common_number");
    TiPart* cost = tiFindPart(tiFindPart(part, "cap"), "common_number");
    char text[192];
    // The take-out entry has neither icon, count nor cost, and its wording depends on whether the
    // slot under the party cursor is empty.
    if (entry == 0) {
        setIcon(tiFindPart(part, "categoryicon"), 0);
        const bool empty = slotCompanion(g_setting, optChrSettingEntryOf(g_setting->partyCursor)) == 0;
        const char* name = getTextDataString(empty ? kTextNothingSet : kTextTakeOut);
        std::snprintf(text, sizeof text, "#Color[%d]%s", kColourFits, name != nullptr ? name : "");
        tiHidePart(count);
        tiHidePart(cost);
    } else {
        setIcon(tiFindPart(part, "categoryicon"), owned.id);
        // The colour tells in advance whether ownedStep would accept the entry, as both ask
        // optChrFits.
        std::snprintf(text, sizeof text, "#Color[%d]%s", optChrFits(g_setting, entry) ? kColourFits : kColourTooCostly,
                      chrGetSupName(owned.id));
        // Shown explicitly because the take-out branch hides these parts, and the list may draw
        // another entry in the same cell.
        tiShowPart(count);
        tiShowPart(cost);
        layoutSetNumber(count, owned.count);
        layoutSetNumber(cost, costOf(owned.id));
        tiSetPartColor(count, 0.24313726f, 0.15686275f, 0.13333334f);
        tiSetPartColor(cost, 0.24313726f, 0.15686275f, 0.13333334f);
    }
    tiSetPartText(tiFindPart(part, "item_name"), text, drawnRow);
    return 0;
}

// Sizes the bar from the cursor's entry and keeps the fill for the drag test in ownedStep.
OPT_CHR_NODE(optChrSettingScrollCallback)
{
    if (message != kTiMsgUpdate || g_setting == nullptr)
        return 0;
    const ScreenScrollBar bar =
        screenScrollBar(kOptChrOwnedRows, optChrSettingEntryOf(g_setting->ownedCursor), g_setting->ownedEntryCount - 1);
    g_optChrSettingPageFraction = bar.fill;
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

OPT_CHR_NODE(optChrSettingGuideCallback)
{
    // The guide changes only when the owned grid holds more than one cell, and is then shown for
    // entries past the take-out one, which are those with information to open.
    if (message == kTiMsgUpdate && g_setting != nullptr && g_setting->ownedItemCount > 1)
        tiShowPartIf(tiFindPart(part, "guid2"), optChrSettingEntryOf(g_setting->ownedCursor) > 0);
    return 0;
}

#undef OPT_CHR_NODE

// ---- the layout ----------------------------------------------------------------------------------------------

void optChrSettingOnBuilt(TiLayout* layout, OptChrSettingWork* work)
{
    work->layout = layout;
    TiPart* partyWindow = tiFindLayoutPart(layout, "equipment_devil");
    TiPart* partyGrid = tiFindPart(partyWindow, "Elist");
    work->partyList = tiGetListControl(partyGrid, kOptChrPartySlots, 36);
    TiPart* ownedWindow = tiFindPart(tiFindLayoutPart(layout, "devillist"), "list window");
    TiPart* ownedGrid = tiFindPart(ownedWindow, "list");
    work->ownedList = tiGetListControl(ownedGrid, kOptChrOwnedRows, 40);
    // Pairs each part with the callback that fills it. The cell callbacks sit on the "item" part
    // of their grid and run with that item's data.
    const struct {
        TiPart* part;
        TiPartCallback callback;
    } callbacks[] = {
        {tiFindLayoutPart(layout, "heart_gauge"), layoutHeartCallback},
        {tiFindLayoutPart(layout, "omoi_gauge"), layoutOmoiCallback},
        {tiFindPart(partyGrid, "item"), partyCellCallback},
        {tiFindLayoutPart(layout, "CAP"), capacityCallback},
        {tiFindPart(tiFindPart(partyWindow, "window02"), "text"), optChrSettingDescriptionCallback},
        {tiFindPart(ownedGrid, "item"), ownedCellCallback},
        {tiFindPart(ownedWindow, "scroll_bar"), optChrSettingScrollCallback},
        {tiFindLayoutPart(layout, "guid"), optChrSettingGuideCallback},
    };
    for (const auto& entry : callbacks)
        tiSetPartCallback(entry.part, entry.callback);
    TiPart* categoryBase = tiFindPart(tiFindPart(tiFindLayoutPart(layout, "devillist"), "category"), "base");
    layoutSelectPattern(tiFindPart(categoryBase, "category_icon"), 0);
    layoutSelectPattern(tiFindPart(categoryBase, "category_text"), 0);
    menuCursorSet(&work->partyCursor, 0, 0);
    menuCursorSet(&work->ownedCursor, 0, 0);
    work->state = kOptChrParty;
    work->frames = 0;
    // The stocks and both cursors must be set before rebuild, which sorts the owned stock, sums
    // the party and reads the cursor positions.
    work->party = optChrGetPartyStock();
    work->owned = optChrGetOwnedStock();
    PC_CHR* player = chrGetPlayer();
    // Taken once for the whole visit. Without a player it is 0, so a change that leaves the party
    // with a cost above 0 does not fit.
    work->playerCap = player != nullptr ? player->GetCap() : 0;
    rebuild(work);
    work->anim = PopupAnim{};
}

// Clears the global before the memory is freed, so no node callback can reach the old record and
// the screen can be opened again.
void optChrSettingEnd(OptChrSettingWork* work)
{
    if (g_setting == work)
        g_setting = nullptr;
    mgsMemFree(work);
}

void optChrSettingAfterDraw(TiLayout* layout, OptChrSettingWork* work)
{
    // A request waits here while the popup animation runs or the screen closes. The flag is
    // cleared as the animation starts, so each request plays once.
    if (work->layoutAnimationRequest != 0 && !popupAnimIsBusy(&work->anim) && work->closing == 0) {
        work->layoutAnimationRequest = 0;
        screenPlayLayoutAnimation(layout, work->layoutAnimation);
    }
    screenRunStep(layout, work, optChrSettingStep);
}

std::int32_t optChrSettingLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<OptChrSettingWork*>(user);
    if (work == nullptr)
        return 0;
    // Handles a layout that closes before it was built; the end function is passed along for the
    // work record.
    if (screenClosedUnbuilt(layout, event, kOptChrSettingLayout, work, optChrSettingEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: optChrSettingOnBuilt(layout, work); break;
    case kTiEventAfterDraw: optChrSettingAfterDraw(layout, work); break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, optChrSettingEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

void optChrBuildOwnedList(OptChrSettingWork* work)
{
    // Clears the whole table first, so entries past the count have id 0, which the grid treats as
    // no entry.
    std::fill(std::begin(work->ownedEntries), std::end(work->ownedEntries), OptChrOwnedEntry{});
    work->ownedEntries[0] = {-1, -1, 0};
    work->owned->Sort();
    std::int32_t count = 1;
    // Stops at the table's 51 entries, one of them used by the take-out entry, which leaves room
    // for 50 companions.
    for (int i = 0; i < work->owned->GetLength() && count < kOptChrOwnedEntries; ++i)
        work->ownedEntries[count++] = {work->owned->GetId(i), work->owned->GetCount(i), 0};
    work->ownedEntryCount = count;
    const int inSlot = slotCompanion(work, optChrSettingEntryOf(work->partyCursor));
    // Starts at 2 because a companion found at entry 1 is already in front. With an empty slot the
    // loop does not run.
    for (std::int32_t d = 2; inSlot != 0 && d < count; ++d) {
        if (work->ownedEntries[d].id != inSlot)
            continue;
        const OptChrOwnedEntry moved = work->ownedEntries[d];
        // Shifts the entries before the match back by one and keeps their sorted order. For d = 4,
        // entries 1 to 3 move to 2 to 4 and the saved one goes to 1.
        std::memmove(&work->ownedEntries[2], &work->ownedEntries[1],
                     sizeof(OptChrOwnedEntry) * static_cast<std::size_t>(d - 1));
        work->ownedEntries[1] = moved;
        break;
    }
}

std::int16_t optChrPartyCost(const OptChrSettingWork* work)
{
    std::int32_t sum = 0;
    for (int i = 0; i < work->party->GetLength(); ++i)
        sum += costOf(work->party->GetId(i));
    return static_cast<std::int16_t>(sum);
}

bool optChrFits(const OptChrSettingWork* work, std::int32_t entry)
{
    // The take-out entry and indexes past the list always fit, since they bring no companion and
    // no cost.
    if (entry <= 0 || entry >= work->ownedEntryCount)
        return true;
    // The slot's present companion is subtracted because it leaves. With a CAP of 20, a party cost
    // of 18 and a companion of cost 5 in the slot, a cost of 7 gives 20 and fits, while 8 gives 21
    // and does not.
    const std::int32_t cost =
        work->partyCost + costOf(work->ownedEntries[entry].id) - costOf(slotCompanion(work, work->chosenSlot));
    return work->playerCap >= cost;
}

bool optChrApply(OptChrSettingWork* work)
{
    const int previous = slotCompanion(work, work->chosenSlot);
    // Comes first, so that a full owned stock stops the exchange before anything has moved.
    if (previous != 0 && !work->owned->CanAdd(previous, 1))
        return false;
    if (work->chosenEntry > 0 && work->chosenEntry < work->ownedEntryCount) {
        const int id = work->ownedEntries[work->chosenEntry].id;
        // Looked up by id because the entry number is no index into the stock: entry 0 is the
        // take-out entry and one companion may have been moved to the front.
        const int at = work->owned->Find(id);
        if (at < 0)
            return false;
        // A filled slot is overwritten in place, while the empty one after the last companion
        // means adding to the end.
        if (work->chosenSlot < work->party->GetLength())
            work->party->SetId(work->chosenSlot, static_cast<std::uint16_t>(id));
        else if (!work->party->Add(id, 1))
            return false;
        work->owned->Remove(at, false, 1);
    } else if (previous != 0) {
        work->party->Remove(work->chosenSlot, false, 1);
    }
    // Returned after the removal above, so the index found for the new companion was still valid
    // when it was used.
    if (previous != 0)
        work->owned->Add(previous, 1);
    work->party->Compact();
    work->owned->Compact();
    return true;
}

bool mrOptChrSettingOpen(ScreenLink* link)
{
    if (g_setting != nullptr)
        return false;
    auto* work = static_cast<OptChrSettingWork*>(
        screenEntryAllocate(link, sizeof(OptChrSettingWork), "myRoom/mrOptChrSetting"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    // Set before the load, which is given the callback, and cleared again if the load fails;
    // otherwise the screen would count as open and refuse every later try.
    g_setting = work;
    if (screenLoadLayout(kOptChrSettingLayout, kScreenPriorityFull, optChrSettingLayoutCallback, work) == nullptr) {
        g_setting = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

OptChrSettingWork* mrOptChrSettingGetWork() { return g_setting; }
