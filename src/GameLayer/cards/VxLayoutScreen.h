// What every card-layer screen drawn from a TI layout shares: the header of
// its work, the reader of a dialog's result, the events every layout
// callback passes through first, the list item and cursor drawing, and the
// two item lists (the battle item set and the owned items).
//
// A screen: an open function allocates its work and starts the layout load
// (tilLoad); the layout's callback hears event 2 (ready), 3 and 4 every
// frame, 1 on presses, 7 on notifications and 5 when the layout is gone; a
// poll function hands the opener the result once. A layout that can never be
// built sends event 5 with a null layout (or tilLoad answers null): the
// screen then ends at once with its cancel result, so no opener waits for
// ever.
#pragma once

#include <cstdint>

#include "SystemLayer/core/memory/GameMemory.h"

struct TiLayout;
struct TiListControl;
struct TiPart;
struct TiTouchRecord;

// The first four words of a screen's own work and of a dialog record.
struct VxScreenHeader {
    std::int32_t reserved; // some screens keep their step here
    std::int32_t done;     // 1 once the layout is gone
    std::int32_t result;
    std::int32_t step;
};

// The result of a dialog record once done, else 0.
std::int32_t VxLinkResult(const VxScreenHeader* link);

// The poll of a single-instance screen, whose work (from mgsMemAlloc) holds
// a done word and a result: 0 without work, 1 until done, then the result
// once, the work freed and its pointer cleared.
template <typename Work>
std::int32_t VxScreenPoll(Work*& work, std::int32_t Work::*done, std::int32_t Work::*result)
{
    if (work == nullptr)
        return 0;
    if (work->*done != 1)
        return 1;
    const std::int32_t answer = work->*result;
    mgsMemFree(work);
    work = nullptr;
    return answer;
}

// The item record in battle item slot `slot` of the battle item set; null
// for a slot past the set's limit or an empty one.
const std::uint8_t* VxSetItemRecord(std::int32_t slot);

// Flags of VxLayoutCommonEvent.
inline constexpr std::uint32_t kVxLayoutOpenNotice = 0x1; // opening plays system sound 5
inline constexpr std::uint32_t kVxLayoutOpenSilent = 0x2; // no opening sound

// First call of every layout callback: true when the event is fully handled.
// Ready ends the part-shift transition effect; notifications play their
// sounds; a decided "cancel" plays UI sound 2 and a plain button darkens
// while held.
bool VxLayoutCommonEvent(std::int32_t event, void* record, std::uint32_t flags);

// A pressed part shows at the shade while held and at full brightness once let go.
void VxShadePress(const TiTouchRecord* touch, float shade);

// Part messages a list item callback hears.
inline constexpr std::int32_t kVxItemUpdate = 1;
inline constexpr std::int32_t kVxItemAfterChildren = 14;
// Flags of VxListItemCommon.
inline constexpr std::uint32_t kVxItemNoHighlight = 0x1;

// Common part of a list item's callback: 1 when the item part is hidden
// (the caller draws nothing), else 0. Update: the item darkens while
// pressed. After its children: the cursor item's highlight and the list's
// key-guide entries.
std::int32_t VxListItemCommon(TiPart* part, std::int32_t message, void* item, std::uint32_t flags);
// Grey 0.5 (0.3 while pressed): an item that cannot be chosen.
void VxListItemDim(TiPart* part);
// The pulsing highlight frame 4 units around the part.
void VxDrawCursorHighlight(TiPart* part);

// Battle item set list: 12-byte items {flags, slot, name}.
struct VxSetItemListItem {
    std::int32_t flags;
    std::int32_t slot;
    const char* name;
};
TiListControl* VxSetItemListCreate(TiPart* listPart, TiPart* itemPart);
void VxSetItemListFill(TiListControl* list);

// Owned item list: 16-byte items {flags (bit 0 choosable), index, count, name}.
struct VxItemListItem {
    std::int32_t flags;
    std::int32_t index;
    std::int32_t count;
    const char* name;
};
inline constexpr std::int32_t kVxItemListBattleOnly = 1; // only items whose kind word is 4
inline constexpr std::int32_t kVxItemListDimOthers = 2;  // kind words above 1 are listed dimmed
inline constexpr std::int32_t kVxItemListNoCursor = 3;
TiListControl* VxItemListCreate(TiPart* listPart, TiPart* itemPart, std::int32_t mode);
void VxItemListFill(TiListControl* list, std::int32_t mode);
