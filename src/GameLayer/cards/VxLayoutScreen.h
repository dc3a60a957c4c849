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
#include <cstring>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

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

// The open form of a single-instance screen: refused while one is open; the
// work is allocated under its label, zeroed, made the open one and set up
// (`setup(work)`), and its layout loads. A failed allocation or load is
// reported under `name` and answers null; after a failed load `fail(work)`
// gives the work back (by default: no screen open, the work freed).
template <typename Work, typename Setup, typename Fail>
TI_LOAD_HANDLE* VxOpenLayoutScreen(Work*& open, const char* label, const char* name, std::int32_t archive,
                                   const char* layoutFile, std::int32_t priority, TiScreenCallback callback,
                                   Setup setup, Fail fail)
{
    if (open != nullptr)
        return nullptr;
    auto* work = static_cast<Work*>(mgsMemAlloc(sizeof(Work), 0, 0, label));
    if (work == nullptr) {
        diagPrint("%s : Memory Error !!\n", name);
        return nullptr;
    }
    std::memset(static_cast<void*>(work), 0, sizeof(Work));
    open = work;
    setup(work);
    work->handle = tilLoad(archive, layoutFile, priority, callback, reinterpret_cast<std::intptr_t>(work));
    if (work->handle == nullptr) {
        diagPrint("%s : Layout Load Error !!\n", name);
        fail(work);
        return nullptr;
    }
    return work->handle;
}
template <typename Work, typename Setup>
TI_LOAD_HANDLE* VxOpenLayoutScreen(Work*& open, const char* label, const char* name, std::int32_t archive,
                                   const char* layoutFile, std::int32_t priority, TiScreenCallback callback,
                                   Setup setup)
{
    return VxOpenLayoutScreen(open, label, name, archive, layoutFile, priority, callback, setup, [&open](Work* work) {
        open = nullptr;
        mgsMemFree(work);
    });
}

// What a single-instance screen does with its layout's events, `open` being
// the screen open now (events of another are ignored): the layout gone ends
// it (`finish(work)`); then the common events; ready, presses (once built)
// and the frame go to the screen's own functions.
template <typename Work, typename Finish>
std::int32_t VxLayoutScreenEvent(Work* work, const Work* open, TiLayout* layout, std::int32_t event, void* argument,
                                 Finish finish, void (*ready)(Work*, TiLayout*),
                                 void (*press)(Work*, const TiTouchRecord*), void (*frame)(Work*))
{
    if (work == nullptr || work != open)
        return 0;
    if (event == kTiEventDestroyed) {
        finish(work);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    switch (event) {
    case kTiEventBuilt:
        ready(work, layout);
        break;
    case kTiEventTouch:
        if (argument != nullptr && work->layout != nullptr)
            press(work, static_cast<const TiTouchRecord*>(argument));
        break;
    case kTiEventAfterDraw:
        if (work->layout != nullptr)
            frame(work);
        break;
    default:
        break;
    }
    return 0;
}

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
