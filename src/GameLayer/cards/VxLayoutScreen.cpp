/*
 * Gives card screens built from layout parts their common behaviour: sounds and press shades for
 * events, the look of list rows, and two ready-made lists, one of item set slots and one of owned
 * items. A create function sizes the list control, attaches a draw callback to the row part and
 * fills the list, and the fill functions can be called again to renew the contents. The callback
 * then receives messages for each row, passes them through VxListItemCommon first and writes the
 * row's texts on an update. List items keep pointers to names, not copies.
 */
#include "GameLayer/cards/VxLayoutScreen.h"

#include <cstring>

#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kTextPartKind = 1;
constexpr std::int32_t kNumberPartKind = 30;
constexpr std::int32_t kListPartKind = 24;

// The list parameter block: flags at 0, axis at 4.
constexpr std::uint32_t kListKeyGuide = 0x80;
// Takes precedence over the axis: a list with this flag asks for guide 28 and nothing else.
constexpr std::uint32_t kListKeyGuideSingle = 0x4;
constexpr std::uint32_t kListKeyGuidePaging = 0x100;
constexpr std::uint32_t kListKeyGuideScroll = 0x400;

// Copies the bytes because the block is a plain byte pointer with no promise of alignment.
std::uint32_t loadWord(const std::uint8_t* p)
{
    std::uint32_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Asks for the key guides that suit the list's flags and axis. Flags 0x180 with axis 2 request 30
// and 37, flags 0x480 with axis 2 request 33, and without 0x80 nothing is requested.
void requestListKeyGuide(TiPart* listPart)
{
    const std::uint8_t* params = tiGetPartParams(listPart);
    if (params == nullptr)
        return;
    const std::uint32_t flags = loadWord(params);
    if ((flags & kListKeyGuide) == 0)
        return;
    if (flags & kListKeyGuideSingle) {
        keyGuideRequest(28);
        return;
    }
    const std::int32_t axis = static_cast<std::int32_t>(loadWord(params + 4));
    if (axis == 2) {
        keyGuideRequest((flags & kListKeyGuideScroll) != 0 ? 33 : 30);
        if (flags & kListKeyGuidePaging)
            keyGuideRequest(37);
    } else if (axis == 1) {
        keyGuideRequest(34);
    }
}

// A row's texts go to the text window of its row: each row shows its own.
std::int32_t setItemDraw(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                         std::int32_t row)
{
    // The common part sees each message, since it also draws the highlight after the children;
    // only the update goes on to the text.
    if (VxListItemCommon(part, message, item, 0) != 0 || item == nullptr || message != kVxItemUpdate)
        return 0;
    tiSetPartText(tiFindPartByKind(part, kTextPartKind), static_cast<VxSetItemListItem*>(item)->name, row);
    return 0;
}

void drawOwnedItem(TiPart* part, std::int32_t message, void* item, std::uint32_t flags, std::int32_t row)
{
    if (VxListItemCommon(part, message, item, flags) != 0 || item == nullptr || message != kVxItemUpdate)
        return;
    const auto* entry = static_cast<VxItemListItem*>(item);
    // Dimming has to follow VxListItemCommon, which sets the row to its normal shade on each
    // update and would undo it.
    if ((entry->flags & 1) == 0)
        VxListItemDim(part);
    tiSetPartText(tiFindPartByKind(part, kTextPartKind), entry->name, row);
    tiSetPartNumber(tiFindPartByKind(part, kNumberPartKind), static_cast<std::uint32_t>(entry->count), 0);
}

std::int32_t itemListDraw(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                          std::int32_t row)
{
    drawOwnedItem(part, message, item, 0, row);
    return 0;
}
// The list shown beside another cursor draws no highlight of its own.
std::int32_t itemListDrawNoCursor(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                                  std::int32_t row)
{
    drawOwnedItem(part, message, item, kVxItemNoHighlight, row);
    return 0;
}

} // namespace

// A missing link and one that is not done both give 0, so a caller cannot tell them from a
// finished link whose result is 0.
std::int32_t VxLinkResult(const VxScreenHeader* link)
{
    return link != nullptr && link->done == 1 ? link->result : 0;
}

// Turns a slot of the current item set into its item record. Null means no set or a slot outside 0
// to the limit, or no record for the stored id.
const std::uint8_t* VxSetItemRecord(std::int32_t slot)
{
    const ItemSet* set = dbGetItemSet();
    if (set == nullptr || slot < 0 || static_cast<std::uint32_t>(slot) >= dbItemSetLimit(set))
        return nullptr;
    return dbGetItemRootById(dbItemSetGet(set, slot));
}

// Only a change event is answered with true; the built and touch events are acted on here and
// still answered with false. The type behind record depends on the event: an integer for a change,
// a touch record for a touch.
bool VxLayoutCommonEvent(std::int32_t event, void* record, std::uint32_t flags)
{
    switch (event) {
    case kTiEventBuilt:
        partShiftEffectEnd();
        return false;
    case kTiEventChange: {
        const std::int32_t value = record != nullptr ? *static_cast<const std::int32_t*>(record) : -1;
        if (value == kTiChangeCursor)
            wndPlaySound(3);
        else if (value == kTiChangeScroll)
            wndPlaySound(4);
        else if (value == kTiChangeOpening && (flags & kVxLayoutOpenNotice) != 0)
            systemSoundPlay(5);
        else if (value == kTiChangeOpening && (flags & kVxLayoutOpenSilent) == 0)
            systemSoundPlay(211);
        return true;
    }
    case kTiEventTouch: {
        const auto* touch = static_cast<const TiTouchRecord*>(record);
        if (touch == nullptr)
            return false;
        if (touch->phase == kTiTouchTapped && tiPartNameIs(touch->part, "cancel"))
            wndPlaySound(2);
        // Touches that belong to a list item are not shaded here; VxListItemCommon shades rows by
        // whether they are held.
        if (touch->item == nullptr) {
            if (touch->phase == kTiTouchPressed)
                tiSetPartColor(touch->part, 0.3f, 0.3f, 0.3f);
            else if (touch->phase == kTiTouchEnded)
                tiSetPartColor(touch->part, 1.0f, 1.0f, 1.0f);
        }
        return false;
    }
    default:
        return false;
    }
}

// First step of the row callbacks. It returns 1 when the part is missing or hidden and the caller
// should stop, otherwise 0, even for a null item, which callers check themselves.
std::int32_t VxListItemCommon(TiPart* part, std::int32_t message, void* item, std::uint32_t flags)
{
    if (part == nullptr || tiIsPartHidden(part) != 0)
        return 1;
    if (message == kVxItemUpdate) {
        // Set anew on each update, so a released or formerly dimmed row gets its full colour back.
        const float shade = tiIsPartHeld(part) != 0 ? 0.3f : 1.0f;
        tiSetPartColor(part, shade, shade, shade);
    } else if (message == kVxItemAfterChildren) {
        // Only a selectable part shows the cursor and asks for key guides. The row under the
        // cursor is found by comparing item pointers.
        const bool decides = tiIsPartSelectable(part) != 0;
        if ((flags & kVxItemNoHighlight) == 0 && decides && item != nullptr && tiGetListCursorDataOfPart(part) == item)
            VxDrawCursorHighlight(part);
        if (decides)
            requestListKeyGuide(tiFindAncestorByKind(part, kListPartKind));
    }
    return 0;
}

// Press feedback with a shade of the caller's choice. Unlike the touch case of
// VxLayoutCommonEvent, it does not look at the touched item.
void VxShadePress(const TiTouchRecord* touch, float shade)
{
    if (touch == nullptr)
        return;
    if (touch->phase == kTiTouchPressed)
        tiSetPartColor(touch->part, shade, shade, shade);
    else if (touch->phase == kTiTouchEnded)
        tiSetPartColor(touch->part, 1.0f, 1.0f, 1.0f);
}

// Half brightness for a row that is listed but unavailable; while held it takes the same 0.3 as
// other rows.
void VxListItemDim(TiPart* part)
{
    const float shade = tiIsPartHeld(part) != 0 ? 0.3f : 0.5f;
    tiSetPartColor(part, shade, shade, shade);
}

// Draws a frame 4 units larger than the part on each side, so a part 200 wide gets a highlight of
// 208. It fades with the part's alpha.
void VxDrawCursorHighlight(TiPart* part)
{
    if (part == nullptr)
        return;
    float position[3] = {};
    tiGetPartWorldPosition(part, position);
    // Negative channels pulse: the highlight's own colour cycle.
    uiPulseHighlight(position[0] - 4.0f, position[1] - 4.0f, position[2], tiGetPartWidth(part) + 8.0f,
                     tiGetPartHeight(part) + 8.0f, tiGetPartAlpha(part), -1.0f, -1.0f, -1.0f);
}

// Without an item set the list is still created, with no rows. A null list control is passed
// through to the caller, as the fill step accepts it.
TiListControl* VxSetItemListCreate(TiPart* listPart, TiPart* itemPart)
{
    const ItemSet* set = dbGetItemSet();
    const std::int32_t slots = set != nullptr ? static_cast<std::int32_t>(dbItemSetLimit(set)) : 0;
    TiListControl* list = tiGetListControl(listPart, slots + 1, sizeof(VxSetItemListItem));
    tiSetPartCallback(itemPart, setItemDraw);
    VxSetItemListFill(list);
    return list;
}

// Adds one row per slot, empty slots included, so the row order matches the slot numbers.
void VxSetItemListFill(TiListControl* list)
{
    if (list == nullptr)
        return;
    tiListClear(list);
    const ItemSet* set = dbGetItemSet();
    const std::int32_t slots = set != nullptr ? static_cast<std::int32_t>(dbItemSetLimit(set)) : 0;
    for (std::int32_t slot = 0; slot < slots; ++slot) {
        auto* item = static_cast<VxSetItemListItem*>(tiListAddItem(list, slot, -1, -1));
        if (item == nullptr)
            return;
        const std::uint8_t* record = VxSetItemRecord(slot);
        item->flags = 0;
        item->slot = slot;
        // An empty slot shows a system string in place of an item name.
        item->name = record != nullptr ? dbGetItemRootName(record) : dbGetStrSystem(6);
    }
}

// Sized by the whole item table, so the fill cannot run out of room however many items are owned.
// The mode picks the callback here and the filter in VxItemListFill.
TiListControl* VxItemListCreate(TiPart* listPart, TiPart* itemPart, std::int32_t mode)
{
    const std::int32_t count = static_cast<std::int32_t>(dbGetTableCount(kDbItemRoot));
    TiListControl* list = tiGetListControl(listPart, count + 1, sizeof(VxItemListItem));
    tiSetPartCallback(itemPart, mode == kVxItemListNoCursor ? itemListDrawNoCursor : itemListDraw);
    VxItemListFill(list, mode);
    return list;
}

// Lists the items the player holds at least one of, in table order. Record 0 is passed over.
void VxItemListFill(TiListControl* list, std::int32_t mode)
{
    if (list == nullptr)
        return;
    tiListClear(list);
    const std::uint32_t count = dbGetTableCount(kDbItemRoot);
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint8_t* record = dbGetRecord(kDbItemRoot, i);
        if (record == nullptr)
            continue;
        const std::uint32_t kind = dbGetItemRootKind(record);
        const std::uint32_t id = getRecordId(record);
        // In this mode only items of kind 4 remain.
        if ((mode == kVxItemListBattleOnly && kind != 4) || id == 0)
            continue;
        const OwnedEntry* owned = dbGetOwnedEntry(id);
        if (owned == nullptr || owned->count == 0)
            continue;
        auto* item = static_cast<VxItemListItem*>(tiListAddItem(list, static_cast<std::int32_t>(i), -1, -1));
        if (item == nullptr)
            return;
        item->flags = 1;
        // The record's place in the table, not its id.
        item->index = static_cast<std::int32_t>(i);
        item->count = owned->count;
        item->name = dbGetItemRootName(record);
        // Kinds 0 and 1 stay bright; a higher kind remains in the list but loses bit 0, on which
        // drawOwnedItem dims the row.
        if (mode == kVxItemListDimOthers && kind > 1)
            item->flags &= ~1;
    }
}
