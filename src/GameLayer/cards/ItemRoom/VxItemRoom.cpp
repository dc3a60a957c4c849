/*
 * Runs the item room menu, the battle item slots, an item picker and the task that uses up one
 * item. The menu opens the slot screen or the picker, and the slot screen opens the picker too. A
 * parent closes its own layout, polls the child while the poll returns 1, then reopens its layout.
 * Layout events reach each screen through its callback, which passes them to finish, ready, press
 * and frame handlers sharing one work block. Using an item is a step machine of message boxes and
 * the card gallery; the save changes after a yes, and the item is taken once its effect is
 * written.
 */
#include "GameLayer/cards/ItemRoom/VxItemRoom.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/CardGallery/CardGallery.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kArchive = 2;
// One priority serves the three layouts and the item use task.
constexpr std::int32_t kScreenPriority = -4510;
constexpr const char* kItemRoomLayout = "/TI_GUI/ItemRoom.cl3";
constexpr const char* kBattleSetLayout = "/TI_GUI/BattleSet.cl3";
constexpr const char* kItemSelectLayout = "/TI_GUI/ItemSelect.cl3";
constexpr const char* kScreenBackground = "/Kosuri/MonsterSelectBG.CL3";
constexpr std::int32_t kItemMusic = 23;
constexpr std::int32_t kSoundDecide = 0, kSoundRefused = 6;
constexpr std::int32_t kMainRows = 4;
// The row number does three jobs: it is the list key, the data stored in the row and the pattern
// that mainRowDraw selects. Renumbering a row therefore also changes its picture. Rows 0 and 1
// open a screen when tapped; rows 2 and 3 just show their information while the cursor rests on
// them.
enum MainRow : std::int32_t { kRowBattleSet = 0, kRowUse = 1, kRowRing = 2, kRowStones = 3 };
constexpr std::int32_t kRingX = 373, kRingY = 150;
constexpr std::int32_t kStoneCounters = 5;
// System string for a slot without an item: the help line of the slot screen and the slot's name
// in the picker both use it.
constexpr std::int32_t kEmptySlotText = 6;
constexpr std::size_t kUseTextSize = 1024;
// Card status byte 1 (byte 29 of the record): the card may be scratched freely.
constexpr std::int32_t kFreeToScratchByte = 1;

// One pointer for each kind of work block. roomFinish, battleSetFinish (when run as a part) and
// the destroy phase of useTaskProc clear theirs after checking that it still names the same block.
// The picker, and a slot screen opened from the menu, are just marked closed, so the pointer is
// still there for the parent's poll.
VxItemRoomWork* g_room = nullptr;
VxBattleSetWork* g_battleSet = nullptr;
VxItemSelectWork* g_select = nullptr;
VxItemUseWork* g_use = nullptr;

// A missing string becomes empty because the results go straight into %s, where a null pointer is
// undefined behaviour.
const char* vxText(std::int32_t n)
{
    const char* text = dbGetStrVx(n);
    return text != nullptr ? text : "";
}
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The row template is the first child of the list part; a missing list gives null.
TiPart* listTemplate(TiPart* list) { return list != nullptr ? list->firstChild : nullptr; }

// The item id of an owned-item list row, 0 for none.
const std::uint8_t* listItemRecord(const void* item)
{
    // The row carries an index into the item table, which is turned into a record here. A null
    // row, as when the cursor is on nothing, gives null, and callers test for that.
    if (item == nullptr)
        return nullptr;
    return dbGetRecord(kDbItemRoot, static_cast<std::uint32_t>(static_cast<const VxItemListItem*>(item)->index));
}

// ---- item room ------------------------------------------------------------------------------------------

std::int32_t mainRowDraw(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                         std::int32_t)
{
    // The common row handler goes first, and a nonzero answer from it ends the work. What remains
    // is the update message, where the item data is the row number that roomReady stored.
    if (VxListItemCommon(part, message, item, 0) != 0 || item == nullptr || message != kVxItemUpdate)
        return 0;
    tiSelectPattern(part, *static_cast<const std::int32_t*>(item));
    return 0;
}

void closeRing(VxItemRoomWork* work)
{
    // ringShown makes repeated calls harmless. roomFrame calls this on each idle frame spent off
    // the ring row, so the window must be closed once for each opening.
    if (work->ringShown == 0)
        return;
    ringInfoWindowClose(&work->ring);
    work->ringShown = 0;
}

void roomReady(VxItemRoomWork* work, TiLayout* layout)
{
    work->layout = layout;
    TiPart* mainList = tiFindLayoutPart(layout, "MainList");
    work->mainList = tiGetListControl(mainList, 16, 8);
    tiSetPartCallback(tiFindLayoutPart(layout, "MainItem"), mainRowDraw);
    // Each added row hands back its data storage, which receives the row number. The key is the
    // same number, so roomFrame can compare the cursor key with MainRow directly.
    if (work->mainList != nullptr)
        for (std::int32_t row = 0; row < kMainRows; ++row)
            if (auto* value = static_cast<std::int32_t*>(tiListAddItem(work->mainList, row, -1, -1)); value != nullptr)
                *value = row;
    TiPart* setList = tiFindLayoutPart(layout, "SetItemList");
    work->setItemList = VxSetItemListCreate(setList, listTemplate(setList));
    // Both information panels start hidden; roomFrame shows the one that belongs to the row under
    // the cursor.
    tiHidePart(tiFindLayoutPart(layout, "stone"));
    tiHidePart(setList);
    // The set items are shown, not chosen.
    tiDisablePartSelect(setList);
    tiDisablePartTouch(setList);
    VxSetBgEffect(kBgEffectScreenSlot, kScreenBackground);
    gamePlayBGM(kItemMusic);
    work->state = kItemStateIdle;
}

void roomPress(VxItemRoomWork* work, const TiTouchRecord* touch)
{
    // Presses are dropped while the slot screen or the picker is up, so a second child cannot be
    // opened over the first.
    if (work->state != kItemStateIdle)
        return;
    if (tiPartNameIs(touch->part, "MainItem") && touch->item != nullptr) {
        // This happens for a touch in any phase on a main row; the actions below wait for the
        // completed tap.
        tiEnablePartSelect(tiFindLayoutPart(work->layout, "MainList"));
        if (touch->phase != kTiTouchTapped)
            return;
        const std::int32_t row = *static_cast<const std::int32_t*>(touch->item);
        if (row == kRowBattleSet) {
            wndPlaySound(kSoundDecide);
            // The ring window has to go before the state changes, because roomFrame looks after it
            // in the idle state alone.
            closeRing(work);
            tiLayoutClose(work->layout);
            // With 0 the slot screen is a child: on finishing it marks itself closed for the poll
            // instead of freeing its block and returning from the part.
            VxBattleSetOpen(0);
            work->state = kItemRoomInBattleSet;
        } else if (row == kRowUse) {
            wndPlaySound(kSoundDecide);
            closeRing(work);
            // Use mode has no battle slot, hence -1.
            VxItemSelectOpen(kItemSelectUse, -1);
            tiLayoutClose(work->layout);
            work->state = kItemRoomInSelect;
        }
        return;
    }
    if (touch->phase == kTiTouchTapped && tiPartNameIs(touch->part, "cancel")) {
        closeRing(work);
        tiCloseLayoutNow(work->layout);
    }
}

void roomFrame(VxItemRoomWork* work)
{
    TiLayout* layout = work->layout;
    // The idle state matches the side panels to the cursor row on every frame, so no cursor event
    // is needed. The other two states just wait for the child and bring the menu back.
    switch (work->state) {
    case kItemStateIdle: {
        keyGuideRequest(0);
        keyGuideRequest(11);
        const std::int32_t row = tiListGetCursorKey(work->mainList);
        TiPart* stone = tiFindLayoutPart(layout, "stone");
        TiPart* setList = tiFindLayoutPart(layout, "SetItemList");
        if (row == kRowBattleSet) {
            tiHidePart(stone);
            tiShowPart(setList);
        } else if (row == kRowStones) {
            tiShowPart(stone);
            tiHidePart(setList);
            static constexpr const char* kCounters[kStoneCounters] = {"Count1", "Count2", "Count3", "Count4",
                                                                      "Count5"};
            // Counter i shows stone i: Count1 takes dbGetStone(0) and Count5 takes dbGetStone(4).
            for (std::int32_t i = 0; i < kStoneCounters; ++i)
                tiSetPartNumber(tiFindLayoutPart(layout, kCounters[i]), static_cast<std::uint32_t>(dbGetStone(i)), 0);
        } else {
            tiHidePart(stone);
            tiHidePart(setList);
        }
        // The ring window waits until the layout reports itself open, and ringShown keeps later
        // frames from opening it again.
        if (row == kRowRing && work->ringShown == 0 && tiGetLayoutState(layout) == kTiLayoutOpen) {
            ringInfoInit(&work->ring, 0);
            ringInfoSetPos(&work->ring, kRingX, kRingY);
            ringInfoWindowOpen(&work->ring, nullptr, nullptr, 0);
            work->ringShown = 1;
        }
        if (row != kRowRing)
            closeRing(work);
        return;
    }
    case kItemRoomInBattleSet:
        // A poll of 1 means the child is still up; any other answer, whether done, cancelled or
        // not there, brings the menu back.
        if (VxBattleSetPoll() == 1)
            return;
        // The slots may have been changed in the child, so the rows are rebuilt before the layout
        // is shown.
        VxSetItemListFill(work->setItemList);
        tiLayoutOpen(layout);
        work->state = kItemStateIdle;
        return;
    case kItemRoomInSelect:
        if (VxItemSelectPoll() == 1)
            return;
        tiLayoutOpen(layout);
        work->state = kItemStateIdle;
        return;
    default:
        return;
    }
}

void roomFinish(VxItemRoomWork* work)
{
    // The ring data lies inside the work block, so its window is closed before the block is freed.
    // partReturn comes last, when nothing of the room remains in use.
    closeRing(work);
    VxSetBgEffect(kBgEffectScreenSlot, nullptr);
    if (g_room == work)
        g_room = nullptr;
    mgsMemFree(work);
    partReturn();
}

// ---- battle item set ---------------------------------------------------------------------------------------

void battleSetReady(VxBattleSetWork* work, TiLayout* layout)
{
    work->layout = layout;
    TiPart* list = tiFindLayoutPart(layout, "SetItemList");
    work->list = VxSetItemListCreate(list, tiFindLayoutPart(layout, "Item"));
    // The cursor goes to the slot remembered in savedSlot, which battleSetPress sets each time a
    // slot is opened.
    tiListSetCursorByKey(work->list, work->savedSlot);
    VxSetBgEffect(kBgEffectScreenSlot, kScreenBackground);
    gamePlayBGM(kItemMusic);
}

void battleSetPress(VxBattleSetWork* work, const TiTouchRecord* touch)
{
    if (touch->phase != kTiTouchTapped || work->state != kItemStateIdle)
        return;
    if (tiPartNameIs(touch->part, "cancel")) {
        // The result is stored before closing, since battleSetFinish marks the work closed and the
        // parent's poll is given both fields.
        work->result = kItemScreenDone;
        tiCloseLayoutNow(work->layout);
        return;
    }
    if (!tiPartNameIs(touch->part, "Item") || touch->item == nullptr)
        return;
    const std::int32_t slot = static_cast<const VxSetItemListItem*>(touch->item)->slot;
    // When the picker does not open, the slot list stays up in the idle state and can be pressed
    // again.
    if (VxItemSelectOpen(kItemSelectBattleSlot, slot) == nullptr)
        return;
    work->savedSlot = slot;
    wndPlaySound(kSoundDecide);
    tiLayoutClose(work->layout);
    work->state = kBattleSetInSelect;
}

void battleSetFrame(VxBattleSetWork* work)
{
    if (work->state == kItemStateIdle) {
        keyGuideRequest(0);
        keyGuideRequest(10);
        const auto* row = static_cast<const VxSetItemListItem*>(tiListGetCursorData(work->list));
        // A list without a cursor row and a slot without an item both give null here, and both
        // show the empty slot text.
        const std::uint8_t* record = row != nullptr ? VxSetItemRecord(row->slot) : nullptr;
        tiSetPartText(tiFindLayoutPart(work->layout, "ItemHelp"),
                      record != nullptr ? orEmpty(dbGetItemRootHelp(record)) : orEmpty(dbGetStrSystem(kEmptySlotText)),
                      0);
        return;
    }
    if (VxItemSelectPoll() == 1)
        return;
    // The picker may have filled or cleared the slot. The rows are rebuilt first, then the cursor
    // returns to the slot that was opened, and the layout is shown last.
    VxSetItemListFill(work->list);
    tiListSetCursorByKey(work->list, work->savedSlot);
    tiLayoutOpen(work->layout);
    work->state = kItemStateIdle;
}

void battleSetFinish(VxBattleSetWork* work)
{
    VxSetBgEffect(kBgEffectScreenSlot, nullptr);
    work->layout = nullptr;
    // Ownership differs by how the screen was opened. As a part it has no parent to poll it, so it
    // frees its own block and returns from the part. As a child it keeps the block and sets closed
    // for VxBattleSetPoll.
    if (work->asPart == 1) {
        if (g_battleSet == work)
            g_battleSet = nullptr;
        mgsMemFree(work);
        partReturn();
        return;
    }
    work->closed = 1;
}

// ---- item selection ------------------------------------------------------------------------------------------

void selectReady(VxItemSelectWork* work, TiLayout* layout)
{
    work->layout = layout;
    TiPart* list = tiFindLayoutPart(layout, "List");
    TiPart* item = tiFindLayoutPart(layout, "Item");
    TiPart* setItem = tiFindLayoutPart(layout, "SetItem");
    // Slot mode lists battle items, names the slot's present item and offers its removal. Use mode
    // fills the list with the dim-others setting and hides the slot parts. selectFrame must pass
    // that same setting when it refills the list.
    if (work->mode == kItemSelectBattleSlot) {
        work->list = VxItemListCreate(list, item, kVxItemListBattleOnly);
        tiSelectPattern(tiFindLayoutPart(layout, "title"), 1);
        const std::uint8_t* record = VxSetItemRecord(work->slot);
        tiSetPartText(setItem, record != nullptr ? orEmpty(dbGetItemRootName(record)) : orEmpty(dbGetStrSystem(kEmptySlotText)), 0);
        tiShowPart(tiFindLayoutPart(layout, "remove"));
    } else {
        work->list = VxItemListCreate(list, item, kVxItemListDimOthers);
        tiSelectPattern(tiFindLayoutPart(layout, "title"), 0);
        tiHidePart(setItem);
        tiHidePart(tiFindLayoutPart(layout, "remove"));
    }
}

void selectChooseSlotItem(VxItemSelectWork* work, const std::uint8_t* record)
{
    const char* name = orEmpty(dbGetItemRootName(record));
    // This call both checks and stores: the answers handled below are refusals, and any other
    // answer means that the slot now holds the item and the picker can close.
    const int answer = dbItemSetPut(dbGetItemSet(), work->slot, getRecordId(record));
    if (answer == kItemSetNotOwned) {
        VxMessageBoxOpen(kVxMessageBoxYesNo, "%s%s%s", vxText(107), name, vxText(108));
        return;
    }
    if (answer == kItemSetNotBattleItem || answer == kItemSetAlreadySet) {
        VxMessageBoxOpen(kVxMessageBoxOk, "%s%s%s", vxText(107), name,
                         vxText(answer == kItemSetNotBattleItem ? 109 : 111));
        // The list takes no input while the notice is up; selectFrame turns input back on once the
        // box is answered.
        tiDisableLayoutInput(work->layout);
        work->state = kItemSelectNotice;
        return;
    }
    wndPlaySound(kSoundDecide);
    tiListGetCursorPosition(work->list, &work->cursor);
    work->result = kItemScreenDone;
    tiCloseLayoutNow(work->layout);
}

void selectPress(VxItemSelectWork* work, const TiTouchRecord* touch)
{
    if (touch->phase != kTiTouchTapped || work->state != kItemStateIdle)
        return;
    if (tiPartNameIs(touch->part, "cancel")) {
        work->result = kItemScreenCancelled;
        tiCloseLayoutNow(work->layout);
        return;
    }
    if (tiPartNameIs(touch->part, "remove") && work->mode == kItemSelectBattleSlot) {
        ItemSet* set = dbGetItemSet();
        // An empty slot has nothing to remove, so just the refusal sound plays.
        if (VxSetItemRecord(work->slot) == nullptr) {
            wndPlaySound(kSoundRefused);
            return;
        }
        // Removal leaves the picker open, with the name label changed to the empty text, so
        // another item can be chosen at once.
        dbItemSetClear(set, work->slot);
        tiSetPartText(tiFindLayoutPart(work->layout, "SetItem"), orEmpty(dbGetStrSystem(kEmptySlotText)), 0);
        wndPlaySound(kSoundDecide);
        return;
    }
    if (!tiPartNameIs(touch->part, "Item"))
        return;
    const std::uint8_t* record = listItemRecord(touch->item);
    if (record == nullptr)
        return;
    if (work->mode == kItemSelectBattleSlot) {
        selectChooseSlotItem(work, record);
        return;
    }
    wndPlaySound(kSoundDecide);
    // 1 means that the use task is running. The cursor is then saved, because the list will be
    // refilled, and the layout closes to make way for the task's boxes or the gallery. On 0 the
    // picker stays as it is.
    if (VxItemUse(record) == 1) {
        tiListGetCursorPosition(work->list, &work->cursor);
        work->state = kItemSelectInUse;
        tiLayoutClose(work->layout);
    }
}

void selectFrame(VxItemSelectWork* work)
{
    switch (work->state) {
    case kItemStateIdle: {
        keyGuideRequest(0);
        keyGuideRequest(10);
        if (work->mode == kItemSelectBattleSlot)
            keyGuideRequest(19);
        const std::uint8_t* record = listItemRecord(tiListGetCursorData(work->list));
        tiSetPartText(tiFindLayoutPart(work->layout, "ItemHelp"),
                      record != nullptr ? orEmpty(dbGetItemRootHelp(record)) : "", 0);
        return;
    }
    case kItemSelectInUse:
        if (VxItemUseBusy())
            return;
        // The use may have taken the last copy of an item, so the list is rebuilt before the saved
        // cursor position is put back.
        VxItemListFill(work->list, kVxItemListDimOthers);
        tiListRestoreCursor(work->list, &work->cursor);
        tiSetPartText(tiFindLayoutPart(work->layout, "ItemHelp"), " ", 0);
        tiLayoutOpen(work->layout);
        work->state = kItemStateIdle;
        return;
    case kItemSelectNotice:
        // The notice has nothing to decide, so any answer ends it.
        if (VxMessageBoxResult() == kVxMessageBoxUndecided)
            return;
        tiEnableLayoutInput(work->layout);
        tiListRestoreCursor(work->list, &work->cursor);
        work->state = kItemStateIdle;
        return;
    default:
        return;
    }
}

void selectFinish(VxItemSelectWork* work)
{
    // The block is kept, since the parent still has to learn of the closing and the result through
    // VxItemSelectPoll.
    work->layout = nullptr;
    work->closed = 1;
}

// ---- item use ------------------------------------------------------------------------------------------------

std::int32_t useStep(VxItemUseWork* work)
{
    // Each task call runs one step and returns at once, so waiting for a box or the gallery means
    // staying in the same step. The return is 0 until the step is kItemUseEnd, which has no case
    // of its own and falls to the default, whose 1 ends the task.
    const char* name = work->item != nullptr ? orEmpty(dbGetItemRootName(work->item)) : "";
    switch (work->step) {
    case kItemUseStart: {
        std::uint32_t args[4] = {};
        if (work->item == nullptr || !dbGetItemRecordArgs(work->item, &args[0], &args[1], &args[2], &args[3])) {
            work->step = kItemUseEnd;
            return 0;
        }
        work->type = static_cast<std::int32_t>(args[0]);
        work->a = static_cast<std::int32_t>(args[1]);
        work->b = static_cast<std::int32_t>(args[2]);
        work->c = static_cast<std::int32_t>(args[3]);
        // The kind decides the path. Kind 0 asks and then applies the item, kind 1 needs a card
        // from the gallery first, and kinds 2 to 5 just show a message and consume nothing. Any
        // other kind ends without a message.
        switch (dbGetItemRootKind(work->item)) {
        case 0:
            VxMessageBoxOpen(kVxMessageBoxYesNo, "%s%s%s", vxText(76), name, vxText(77));
            work->step = kItemUseAsk;
            return 0;
        case 1:
            work->step = kItemUseGallery;
            return 0;
        case 2:
        case 5:
            VxMessageBoxOpen(kVxMessageBoxOk, "%s%s%s", vxText(78), name, vxText(79));
            break;
        case 3:
            VxMessageBoxOpen(kVxMessageBoxOk, "%s%s%s", vxText(80), name, vxText(81));
            break;
        case 4:
            VxMessageBoxOpen(kVxMessageBoxOk, "%s%s%s", vxText(82), name, vxText(83));
            break;
        default:
            work->step = kItemUseEnd;
            return 0;
        }
        work->step = kItemUseNotice;
        return 0;
    }
    case kItemUseAsk:
    case kItemUseAskCard: {
        const std::int32_t answer = VxMessageBoxResult();
        if (answer == kVxMessageBoxUndecided)
            return 0;
        char text[kUseTextSize];
        // The && keeps both apply calls from running unless the answer is yes. The text buffer is
        // read only when one of them returned true; a no or a failed use ends without a further
        // message.
        const bool used = answer == kVxMessageBoxYes &&
                          (work->step == kItemUseAsk ? VxItemUseApply(work->item, text, sizeof text)
                                                     : VxItemUseOnCard(work->item, work->card, text, sizeof text));
        if (used) {
            VxMessageBoxOpen(kVxMessageBoxOk, "%s", text);
            work->step = kItemUseNotice;
        } else {
            work->step = kItemUseEnd;
        }
        return 0;
    }
    case kItemUseGallery:
        // The gallery is given the address of card, so the work block must outlive it. Type 0 also
        // passes the item's first value, the voice that VxItemUseOnCard will write; other types
        // open the scratch gallery with 0.
        work->card = -1;
        if (work->type == 0)
            CardGalleryMain(kGalleryVoiceItem, &work->card, static_cast<std::uint32_t>(work->a));
        else
            CardGalleryMain(kGalleryScratchItem, &work->card, 0);
        work->step = kItemUseGalleryWait;
        return 0;
    case kItemUseGalleryWait: {
        const std::int32_t answer = CardGalleryPoll();
        // 1 means that the gallery is still open.
        if (answer == 1)
            return 0;
        if (answer != kGalleryChosen) {
            // Cancelled, or the gallery never opened: the use ends.
            work->step = kItemUseEnd;
            return 0;
        }
        const std::uint8_t* card = dbGetCardRootById(static_cast<std::uint32_t>(work->card));
        const char* cardName = orEmpty(dbGetCardRootName(card));
        // The voice question names the actor of the card's own voice entry. The result text in
        // VxItemUseOnCard names the actor of the item's voice instead.
        if (work->type == 0) {
            const std::uint8_t* voice = dbGetCardVoiceData(dbGetCardRootVoiceIndex(card));
            VxMessageBoxOpen(kVxMessageBoxYesNo, "%s%s%s%s%s%s%s", vxText(84), name, vxText(85), cardName, vxText(86),
                             orEmpty(dbGetCardVoiceActor(voice)), vxText(87));
        } else {
            VxMessageBoxOpen(kVxMessageBoxYesNo, "%s%s%s%s%s", vxText(88), name, vxText(89), cardName, vxText(90));
        }
        work->step = kItemUseAskCard;
        return 0;
    }
    case kItemUseNotice:
        if (VxMessageBoxResult() != kVxMessageBoxUndecided)
            work->step = kItemUseEnd;
        return 0;
    default:
        return 1;
    }
}

std::int32_t useTaskProc(TaskManager*, std::int32_t phase, Task* task)
{
    auto* work = task != nullptr ? static_cast<VxItemUseWork*>(task->data) : nullptr;
    if (work == nullptr)
        return kTaskResultEnd;
    if (phase == kTaskPhaseCreate)
        return kTaskResultContinue;
    // The block is freed here and nowhere else once the task exists. VxItemUseBusy therefore stays
    // true until the task is destroyed, which is what the waiting picker relies on.
    if (phase == kTaskPhaseDestroy) {
        if (g_use == work)
            g_use = nullptr;
        GameMemory::freeInterface(work);
        return kTaskResultContinue;
    }
    return useStep(work) == 1 ? kTaskResultEnd : kTaskResultContinue;
}

// One owned copy fewer of the item.
void consume(const std::uint8_t* item) { dbAddOwnedCount(getRecordId(item), -1); }

// ---- parts ---------------------------------------------------------------------------------------------------

// A part screen that cannot open would leave nothing running: the part returns.
bool itemRoomPart(std::int32_t, void*)
{
    // Whether the room was already open is noted before the call, because opening may set g_room.
    // A null handle with a room already running must not end the part; a null handle with none
    // must.
    const bool open = g_room != nullptr;
    if (VxItemRoomOpen() == nullptr && !open)
        partReturn();
    return true;
}

bool battleSetPart(std::int32_t, void*)
{
    const bool open = g_battleSet != nullptr;
    if (VxBattleSetOpen(1) == nullptr && !open)
        partReturn();
    return true;
}

} // namespace

TI_LOAD_HANDLE* VxItemRoomOpen()
{
    return VxOpenLayoutScreen(g_room, "Root\\GameLayer\\Member\\kavrell\\ItemRoom\\ItemRoom", "VxItemRoomOpen",
                              kArchive, kItemRoomLayout, kScreenPriority, ItemRoom_CallbackFunc,
                              [](VxItemRoomWork*) {});
}

TI_LOAD_HANDLE* VxBattleSetOpen(std::int32_t asPart)
{
    // asPart is reduced to 0 or 1, and battleSetFinish picks its way of cleaning up by comparing
    // it with 1.
    return VxOpenLayoutScreen(g_battleSet, "Root\\GameLayer\\Member\\kavrell\\ItemRoom\\BattleSet",
                              "VxBattleSetOpen", kArchive, kBattleSetLayout, kScreenPriority, BattleSet_CallbackFunc,
                              [asPart](VxBattleSetWork* work) { work->asPart = asPart == 1 ? 1 : 0; });
}

TI_LOAD_HANDLE* VxItemSelectOpen(std::int32_t mode, std::int32_t slot)
{
    return VxOpenLayoutScreen(g_select, "Root\\GameLayer\\Member\\kavrell\\ItemRoom\\ItemSelect",
                              "VxItemSelectOpen", kArchive, kItemSelectLayout, kScreenPriority,
                              ItemSelect_CallbackFunc, [mode, slot](VxItemSelectWork* work) {
                                  // mode and slot have to be in the block by the time selectReady
                                  // runs, as it picks the list and labels from them. The cursor
                                  // position starts cleared, so there is no old position to
                                  // restore.
                                  work->mode = mode;
                                  work->slot = slot;
                                  tiListClearPosition(&work->cursor);
                              });
}

// Both polls hand the shared helper the closed and result members of their own work type; callers
// take 1 as still open.
std::int32_t VxBattleSetPoll() { return VxScreenPoll(g_battleSet, &VxBattleSetWork::closed, &VxBattleSetWork::result); }
std::int32_t VxItemSelectPoll() { return VxScreenPoll(g_select, &VxItemSelectWork::closed, &VxItemSelectWork::result); }

std::int32_t VxItemUse(const std::uint8_t* item)
{
    // One use runs at a time, and without a task manager there is nothing to run it; either case
    // answers 0 and changes nothing.
    if (g_use != nullptr || TaskRoots::manager == nullptr)
        return 0;
    auto* work = static_cast<VxItemUseWork*>(
        GameMemory::allocInterface(sizeof(VxItemUseWork), "Root\\GameLayer\\Member\\kavrell\\Item\\ItemUse"));
    if (work == nullptr)
        return 0;
    // step is not set afterwards, so the first useStep call sees 0, and kItemUseStart has to keep
    // that value.
    std::memset(static_cast<void*>(work), 0, sizeof *work);
    work->item = item;
    work->one = 1;
    work->card = -1;
    work->task = TaskRoots::manager->createTask(TaskRoots::work, 0, "VxItemUse", 0, kScreenPriority, useTaskProc, work);
    // Without a task there is no destroy phase to free the block, so it is freed here. g_use is
    // set only after this point and so does not name a failed use.
    if (work->task == nullptr) {
        GameMemory::freeInterface(work);
        return 0;
    }
    g_use = work;
    return 1;
}

bool VxItemUseBusy() { return g_use != nullptr; }

bool VxItemUseApply(const std::uint8_t* item, char* text, std::size_t size)
{
    const char* name = orEmpty(dbGetItemRootName(item));
    // This text is written before any check, so a refusal leaves it in the buffer together with
    // the false return.
    std::snprintf(text, size, "%s%s%s", vxText(19), name, vxText(20));
    std::uint32_t type = 0, a = 0, b = 0, c = 0;
    // Only items used at once (kind 0) are applied here.
    if (item == nullptr || dbGetItemRootKind(item) != 0 || !dbGetItemRecordArgs(item, &type, &a, &b, &c))
        return false;
    const auto value = static_cast<std::int32_t>(a);
    // The first value is an amount for types 0 and 3, a bit number for type 4 and a stone index
    // for type 5, where the second value is the amount. With type 0 and value 500, system
    // parameter 1 rises by 500; with type 5, a = 2 and b = 10, stone 2 grows by 10.
    switch (type) {
    case 0:
        dbSetSystemParam(1, dbGetSystemParam(1) + value);
        std::snprintf(text, size, "%s%d%s", vxText(21), value, vxText(22));
        break;
    case 3:
        std::snprintf(text, size, "%s%d%s", vxText(23), value, vxText(24));
        dbAddRubp(value);
        break;
    case 4:
        std::snprintf(text, size, "%s%d%s", vxText(25), value, vxText(26));
        dbSetPrizeBit(value);
        break;
    case 5:
        std::snprintf(text, size, "%s%d%s%d%s", vxText(27), value, vxText(28), static_cast<int>(b), vxText(29));
        dbAddStone(value, static_cast<std::int32_t>(b));
        break;
    default:
        // An unlisted type leaves before consume, so the item is kept.
        return false;
    }
    consume(item);
    return true;
}

bool VxItemUseOnCard(const std::uint8_t* item, std::int32_t cardId, char* text, std::size_t size)
{
    std::uint32_t type = 0, a = 0, b = 0, c = 0;
    const std::uint8_t* chosen = dbGetCardRootById(static_cast<std::uint32_t>(cardId));
    if (item == nullptr || chosen == nullptr || !dbGetItemRecordArgs(item, &type, &a, &b, &c) || type > 1)
        return false;
    // The effect goes to every card record with the chosen card's picture that has a status, not
    // to the chosen record alone. If records 12 and 57 share picture 40, choosing either changes
    // both.
    const std::uint32_t picture = dbGetCardRootPicture(chosen);
    bool changed = false;
    const std::uint32_t count = dbGetTableCount(kDbCardRoot);
    // The scan starts at record 1, and j indexes both the card table and the card statuses.
    for (std::uint32_t j = 1; j < count; ++j) {
        const std::uint8_t* card = dbGetRecord(kDbCardRoot, j);
        CardStatus* status = dbGetCardStatus(static_cast<std::int32_t>(j));
        if (card == nullptr || status == nullptr || dbGetCardRootPicture(card) != picture)
            continue;
        // Type 0 stores the item's voice number in status word 0, and type 1 sets the
        // free-to-scratch byte; larger types were refused above.
        if (type == 0)
            dbSetCardStatusWord(status, 0, a);
        else
            dbSetCardStatusByte(status, kFreeToScratchByte, 1);
        changed = true;
    }
    // With no status written the item is not consumed and the text buffer is left untouched.
    if (!changed)
        return false;
    const char* name = orEmpty(dbGetItemRootName(item));
    const char* cardName = orEmpty(dbGetCardRootName(chosen));
    std::snprintf(text, size, "%s%s%s%s%s", vxText(30), name, vxText(31), cardName, vxText(32));
    // The later text replaces the earlier.
    if (type == 0)
        std::snprintf(text, size, "%s%s%s", vxText(33), orEmpty(dbGetCardVoiceActor(dbGetCardVoiceData(a))),
                      vxText(34));
    else
        std::snprintf(text, size, "%s%s%s", vxText(35), cardName, vxText(36));
    consume(item);
    return true;
}

std::int32_t ItemRoom_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user, TiPart*)
{
    // user carries the work block as an integer. The handlers are passed in the order finish,
    // ready, press, frame, which the other two callbacks must follow as well.
    return VxLayoutScreenEvent(reinterpret_cast<VxItemRoomWork*>(user), g_room, layout, event, argument, roomFinish,
                           roomReady, roomPress, roomFrame);
}

std::int32_t BattleSet_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user, TiPart*)
{
    return VxLayoutScreenEvent(reinterpret_cast<VxBattleSetWork*>(user), g_battleSet, layout, event, argument,
                           battleSetFinish, battleSetReady, battleSetPress, battleSetFrame);
}

std::int32_t ItemSelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart*)
{
    return VxLayoutScreenEvent(reinterpret_cast<VxItemSelectWork*>(user), g_select, layout, event, argument, selectFinish,
                           selectReady, selectPress, selectFrame);
}

VxItemRoomWork* VxItemRoomGetWork() { return g_room; }
VxBattleSetWork* VxBattleSetGetWork() { return g_battleSet; }
VxItemSelectWork* VxItemSelectGetWork() { return g_select; }
VxItemUseWork* VxItemUseGetWork() { return g_use; }

void vxRegisterItemRoomParts()
{
    // Just the room and the slot screen can be entered as parts; the picker and the item use are
    // started by calls from the screens above.
    partRegisterEntry(kPartItemRoom, itemRoomPart);
    partRegisterEntry(kPartBattleSet, battleSetPart);
}
