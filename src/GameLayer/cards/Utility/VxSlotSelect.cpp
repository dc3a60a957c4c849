/*
 * Drives two list dialogs from layout callbacks. An open call resets the caller's record and
 * starts a layout load with the record's address as user value; what follows arrives as events on
 * the matching callback. The built event fills the list and attaches the row callbacks, a tap (or,
 * for decks, the pad) writes a result and closes the layout, and the destroyed event sets done.
 * The result is therefore written before the dialog counts as ended, and the record has to stay at
 * its address until the layout is gone, because the callbacks write through that pointer.
 */
#include "GameLayer/cards/Utility/VxSlotSelect.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/Utility/VxCardList.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr const char* kSlotLayout = "/TI_GUI/SoltSelect.cl3";
constexpr const char* kDeckLayout = "/TI_GUI/DeckSelect.cl3";
constexpr std::int32_t kSlotPriority = -100002;
constexpr std::int32_t kDeckPriority = -4510;
constexpr std::int32_t kSlotCapacity = 100;
constexpr std::int32_t kDeckCapacity = 3000;
// First of a run of system texts, one per slot: slot 3 reads text 107.
constexpr std::int32_t kSortNameText = 104;

// ---- slot select ------------------------------------------------------------------------------------

std::int32_t slotRowText(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                         std::int32_t row)
{
    if (message != kTiMsgUpdate || item == nullptr)
        return 0;
    const auto* entry = static_cast<const VxSlotListItem*>(item);
    // Just the value 1 means ascending; other values read as descending, in step with slotPress,
    // which turns anything but 1 into 1.
    const bool ascending = entry->flag == 1;
    const char* sortName = dbGetStrSystem(kSortNameText + entry->slot);
    const char* direction = dbGetStrVx(ascending ? 124 : 126);
    char text[256];
    // Name and direction share one part, so the colour change travels inside the text: an
    // ascending slot 0 gives text 104, the markup with colour 20, then text 124. A missing text
    // becomes an empty string because %s must not get null, and longer output is cut at 255
    // characters.
    std::snprintf(text, sizeof text, "%s#FontColor[%d]%s", sortName != nullptr ? sortName : "", ascending ? 20 : 21,
                  direction != nullptr ? direction : "");
    tiSetPartText(tiFindPart(part, "Txt2"), text, row);
    const char* label = dbGetStrVx(ascending ? 125 : 127);
    tiSetPartText(tiFindPart(part, "Txt"), label != nullptr ? label : "", row);
    return 0;
}

// The row's button shows pressed only on the row the press is on.
std::int32_t slotPressShade(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || part == nullptr)
        return 0;
    const TiTouchCapture& touch = part->layout->touch;
    // The callback is set once per named part and learns its row from item, so comparing the part
    // alone could not tell the rows apart.
    const bool pressed = (touch.flags & kTiCaptured) != 0 && touch.captured == part && touch.capturedItem == item;
    const float shade = pressed ? 0.5f : 1.0f;
    // Set on each update, also when nothing is pressed, so that the button returns to full
    // brightness after the release.
    tiSetPartColor(part, shade, shade, shade);
    return 0;
}

// The row under the cursor is found by comparing addresses: the list's cursor data is the very
// item the row is drawn from.
std::int32_t slotCursor(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                        std::int32_t)
{
    if (message == kTiMsgUpdate && item != nullptr && tiGetListCursorDataOfPart(part) == item)
        VxDrawCursorHighlight(part);
    return 0;
}

// Handles the built event. The layout is stored before anything else because slotPress and
// VxSlotSelectClose close it through the record.
void slotReady(VxSlotSelectRecord* record, TiLayout* layout)
{
    record->layout = layout;
    // VxSlotSelectClose may have run before the layout existed and could then leave just this
    // result behind; the layout is closed here instead of being filled.
    if (record->header.result == kSlotSelectCancelled) {
        tiCloseLayoutNow(layout);
        return;
    }
    record->list = tiGetListControl(tiFindLayoutPart(layout, "List"), kSlotCapacity, sizeof(VxSlotListItem));
    if (record->list != nullptr)
        for (std::int32_t slot = 0; slot < kVxSlotCount; ++slot) {
            // The slot is also the key. A null item ends the filling, and the rows added so far
            // stay.
            auto* item = static_cast<VxSlotListItem*>(tiListAddItem(record->list, slot, -1, -1));
            if (item == nullptr)
                break;
            item->slot = slot;
            item->flag = dbGetConfigFlag(slot);
        }
    tiSetPartCallback(tiFindLayoutPart(layout, "Item"), slotRowText);
    tiSetPartCallback(tiFindLayoutPart(layout, "Bak1"), slotPressShade);
    tiSetPartCallback(tiFindLayoutPart(layout, "Bak2"), slotPressShade);
    tiSetPartCallback(tiFindLayoutPart(layout, "cursor"), slotCursor);
}

// Acts on completed taps. The parts are told apart by name, and the two row buttons also need the
// row the tap fell on.
void slotPress(VxSlotSelectRecord* record, const TiTouchRecord* touch)
{
    if (touch->phase != kTiTouchTapped)
        return;
    auto* row = static_cast<VxSlotListItem*>(touch->item);
    if (tiPartNameIs(touch->part, "cancel")) {
        record->header.result = kSlotSelectCancelled;
        tiCloseLayoutNow(record->layout);
    } else if (tiPartNameIs(touch->part, "Bak1") && row != nullptr) {
        // The new setting is stored at once and the dialog stays open, so cancelling afterwards
        // does not take it back. The row's text follows on its next update, since slotRowText
        // reads the flag from this same item.
        row->flag = row->flag == 1 ? 0 : 1;
        dbSetConfigFlag(row->slot, row->flag);
    } else if (tiPartNameIs(touch->part, "Bak2") && row != nullptr) {
        // Copied out before the close, because the row belongs to the list and the record's list
        // pointer is dropped with the layout.
        record->slot = row->slot;
        record->flag = row->flag;
        record->header.result = kSlotSelectDecided;
        systemSoundPlay(31);
        tiCloseLayoutNow(record->layout);
    }
}

// The layout is gone, or could never be built: the dialog ends cancelled.
void dialogEnded(VxScreenHeader* header, TiLayout** layout, TiListControl** list, bool built, std::int32_t cancel)
{
    // A built layout keeps the result that a press or a close call left. Otherwise the caller's
    // own cancel code goes in, as the two dialogs number it differently: 3 for slots, 2 for decks.
    if (!built)
        header->result = cancel;
    // VxSlotSelectPoll waits for this, so the result has to be final by now.
    header->done = 1;
    *layout = nullptr;
    *list = nullptr;
}

// ---- deck select -------------------------------------------------------------------------------------

std::int32_t deckRow(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                     std::int32_t row)
{
    if (VxListItemCommon(part, message, item, 0) != 0 || item == nullptr)
        return 0;
    const auto* entry = static_cast<const VxDeckListItem*>(item);
    if (message == kVxItemAfterChildren) {
        // Read anew for each draw, so the mark moves to another row as soon as deckFrame has
        // changed the current deck. Drawing after the children puts it over the row's own parts.
        if (entry->index != dbGetCurrentDeckIndex())
            return 0;
        float position[3] = {};
        tiGetPartWorldPosition(part, position);
        // A source of 32 by 32 texels is drawn 29 by 31 units large, starting 16 units left of and
        // above the part's position. Using the part's alpha makes the mark fade with its row.
        sysDrawTexels(sysPlateSheet(), position[0] - 16.0f, position[1] - 16.0f, position[0] + 13.0f,
                      position[1] + 15.0f, 454, 208, 486, 240, 0.0f, 1.0f, 1.0f, 1.0f, tiGetPartAlpha(part));
        return 0;
    }
    if (message != kVxItemUpdate)
        return 0;
    // Outside scratch mode deckReady sets usable to 1, so rows are dimmed in scratch mode alone.
    if (entry->usable <= 0)
        VxListItemDim(part);
    const DeckRecord* deck = entry->deck;
    // The copy has one zeroed byte more than the name field, so the text ends even when the name
    // fills the field completely.
    char name[sizeof deck->name + 1] = {};
    std::memcpy(name, deck->name, sizeof deck->name);
    tiSetPartText(tiFindPart(part, "Name"), name, row);
    tiSetPartNumber(tiFindPart(part, "Cost"), dbGetDeckTotalMana(deck), 0);
    static constexpr const char* kTypeParts[4] = {"A", "ST", "D", "BS"};
    // Deck types count from 1 and the part table from 0: type 1 goes to "A", type 4 to "BS".
    for (std::int32_t type = 1; type <= 4; ++type)
        tiSetPartNumber(tiFindPart(part, kTypeParts[type - 1]), dbGetDeckTypeCount(deck, type), 0);
    tiSetPartNumber(tiFindPart(part, "Count"), dbGetDeckCardCount(deck), 0);
    TiPart* level = tiFindPart(part, "LV");
    const std::uint32_t averageRarity = dbGetDeckAverageRarity(deck);
    // An average of 0 has no pattern and clears the part. The patterns start at 0, so an average
    // of 3 selects pattern 2.
    if (averageRarity == 0)
        tiClearPattern(level);
    else
        tiSelectPattern(level, static_cast<std::int32_t>(averageRarity) - 1);
    return 0;
}

// Handles the built event: one row for each deck in use, the cursor on the wanted deck, then the
// parts that depend on the mode.
void deckReady(VxDeckSelectRecord* record, TiLayout* layout)
{
    record->layout = layout;
    record->list = tiGetListControl(tiFindLayoutPart(layout, "List"), kDeckCapacity, sizeof(VxDeckListItem));
    if (record->list != nullptr) {
        for (std::int32_t index = 0; index < kVxDeckCount; ++index) {
            DeckRecord* deck = dbGetDeckData(index);
            // Skipped decks leave gaps in the keys but not in the rows: with decks 0 and 2 listed,
            // the second row has key 2. Deck numbers therefore come from a row's index, not from
            // its place in the list.
            if (deck == nullptr || !dbDeckFlagBit1(deck))
                continue;
            auto* item = static_cast<VxDeckListItem*>(tiListAddItem(record->list, index, -1, -1));
            if (item == nullptr)
                break;
            item->deck = deck;
            item->index = index;
            item->usable = record->mode == kDeckSelectScratch ? VxDeckHasTransformable(index) : 1;
        }
        // The cursor is set by key, so the rows have to be in the list first.
        tiListSetCursorByKey(record->list, record->initialKey);
    }
    tiSetPartCallback(tiFindLayoutPart(layout, "Item"), deckRow);
    TiPart* title = tiFindLayoutPart(layout, "Title");
    if (record->mode == kDeckSelectScratch) {
        tiSelectPattern(title, 0);
    } else {
        tiHidePart(tiFindLayoutPart(layout, "stock"));
        tiClearPattern(title);
    }
    record->chosen = 0;
}

// A tap on a row and the decide button both end here. The index is copied before the close, while
// the row still exists.
void deckChoose(VxDeckSelectRecord* record, const VxDeckListItem* row)
{
    wndPlaySound(0);
    record->chosen = row->index;
    record->header.result = kDeckSelectChosen;
    tiCloseLayoutNow(record->layout);
}

void deckPress(VxDeckSelectRecord* record, const TiTouchRecord* touch)
{
    if (touch->phase != kTiTouchTapped)
        return;
    if (tiPartNameIs(touch->part, "cancel")) {
        record->header.result = kDeckSelectCancelled;
        tiCloseLayoutNow(record->layout);
    } else if (tiPartNameIs(touch->part, "stock")) {
        wndPlaySound(0);
        record->header.result = kDeckSelectStock;
        tiCloseLayoutNow(record->layout);
    } else if (tiPartNameIs(touch->part, "Item") && touch->item != nullptr) {
        deckChoose(record, static_cast<const VxDeckListItem*>(touch->item));
    }
}

// Pad input, once per after-draw event. It counts only while the layout is open and no result is
// set, so a press during the closing cannot replace the answer already given.
void deckFrame(VxDeckSelectRecord* record)
{
    if (tiGetLayoutState(record->layout) != kTiLayoutOpen || record->header.result != 0)
        return;
    const VxPadState* pad = VxPad_Get(0);
    const auto* row = static_cast<const VxDeckListItem*>(tiListGetCursorData(record->list));
    // This button leaves the dialog open; sound 6 tells that dbSelectDeck refused.
    if (VxPad_IsTriggered(pad, kVxPadMakeCurrent) != 0 && row != nullptr)
        wndPlaySound(dbSelectDeck(row->index) ? 0 : 6);
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0) {
        if (row != nullptr && row->index >= 0 && row->usable >= 0) {
            deckChoose(record, row);
            return;
        }
        wndPlaySound(6);
    }
    // Requested again on each frame that takes input; the return after a choice leaves them out.
    keyGuideRequest(0);
    keyGuideRequest(10);
    keyGuideRequest(18);
}

} // namespace

// ---- slot select ------------------------------------------------------------------------------------

TI_LOAD_HANDLE* VxSlotSelectOpen(VxSlotSelectRecord* record, std::int32_t)
{
    if (record == nullptr)
        return nullptr;
    *record = VxSlotSelectRecord{};
    // Set before the load starts, because slotReady looks at the result when the layout is built.
    record->header.result = kSlotSelectOpen;
    record->handle = tilLoad(kArchiveGame, kSlotLayout, kSlotPriority, SoltSelect_CallbackFunc,
                             reinterpret_cast<std::intptr_t>(record));
    // Without a load no event would come to end the dialog, so it ends here and the next poll
    // answers 3.
    if (record->handle == nullptr) {
        diagPrint("VxSlotSelectOpen : Layout Load Error !!\n");
        dialogEnded(&record->header, &record->layout, &record->list, false, kSlotSelectCancelled);
    }
    return record->handle;
}

// After a decision the record already holds 2 while the layout is still closing; the poll keeps
// answering 1 until done is set. A null record also reads as open.
std::int32_t VxSlotSelectPoll(const VxSlotSelectRecord* record)
{
    return record != nullptr && record->header.done == 1 ? record->header.result : 1;
}

// Overwrites whatever result is there, so a decision whose layout has not gone yet becomes a
// cancel as well.
void VxSlotSelectClose(VxSlotSelectRecord* record)
{
    if (record == nullptr)
        return;
    record->header.result = kSlotSelectCancelled;
    tiCloseLayoutNow(record->layout);
}

// Slot 0 is a real slot and also the answer before a decision, so the state has to be checked
// first.
std::int32_t VxSlotSelectGetSlot(const VxSlotSelectRecord* record) { return record != nullptr ? record->slot : 0; }
std::uint8_t VxSlotSelectGetFlag(const VxSlotSelectRecord* record) { return record != nullptr ? record->flag : 0; }

std::int32_t SoltSelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart*)
{
    auto* record = reinterpret_cast<VxSlotSelectRecord*>(user);
    if (record == nullptr)
        return 0;
    // Handled ahead of the common events so that they cannot swallow the one event that sets done.
    if (event == kTiEventDestroyed) {
        // Both pointers are set only if the built event came through; a layout that vanished
        // earlier ends as cancelled.
        dialogEnded(&record->header, &record->layout, &record->list, layout != nullptr && record->layout != nullptr,
                    kSlotSelectCancelled);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    if (event == kTiEventBuilt)
        slotReady(record, layout);
    else if (event == kTiEventTouch && argument != nullptr && record->layout != nullptr)
        slotPress(record, static_cast<const TiTouchRecord*>(argument));
    return 0;
}

// ---- deck select -------------------------------------------------------------------------------------

void VxDeckSelectOpen(VxDeckSelectRecord* record, std::int32_t mode, std::int32_t initialKey)
{
    if (record == nullptr)
        return;
    // The record is whole before the load starts: nothing it holds is cleared later.
    *record = VxDeckSelectRecord{};
    record->mode = mode;
    record->initialKey = initialKey;
    record->handle = tilLoad(kArchiveGame, kDeckLayout, kDeckPriority, DeckSelect_CallbackFunc,
                             reinterpret_cast<std::intptr_t>(record));
    if (record->handle == nullptr) {
        diagPrint("VxDeckSelectOpen : Layout Load Error !!\n");
        dialogEnded(&record->header, &record->layout, &record->list, false, kDeckSelectCancelled);
    }
}

// Deck 0 is a real deck and also the answer when none was chosen; the header's result tells the
// two apart.
std::int32_t VxDeckSelectGetDeck(const VxDeckSelectRecord* record) { return record != nullptr ? record->chosen : 0; }

// Follows the order of SoltSelect_CallbackFunc and adds the after-draw event, which gives
// deckFrame its turn.
std::int32_t DeckSelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart*)
{
    auto* record = reinterpret_cast<VxDeckSelectRecord*>(user);
    if (record == nullptr)
        return 0;
    if (event == kTiEventDestroyed) {
        dialogEnded(&record->header, &record->layout, &record->list, layout != nullptr && record->layout != nullptr,
                    kDeckSelectCancelled);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    switch (event) {
    case kTiEventBuilt:
        deckReady(record, layout);
        break;
    case kTiEventTouch:
        if (argument != nullptr && record->layout != nullptr)
            deckPress(record, static_cast<const TiTouchRecord*>(argument));
        break;
    case kTiEventAfterDraw:
        if (record->layout != nullptr)
            deckFrame(record);
        break;
    default:
        break;
    }
    return 0;
}
