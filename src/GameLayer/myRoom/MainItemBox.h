// The item box ("itemset.CL3") moves items between the bag (24 entries, on
// the left) and the storage (800, on the right), eight rows of each shown.
// The player chooses a side, then moves a whole stack with one button or a
// chosen number through the number popup, and can open the item information
// popup on the entry under the cursor. No entry holds more than 9 of one
// item; equipped items stay in the bag and presents, materials and
// accessories (kinds 21 to 27) stay in the storage. The town menu and the
// prepare menu open it.
#pragma once

#include <cstdint>

#include "GameLayer/item/ItemListView.h"
#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/window/MenuCursor.h"

struct TiLayout;
struct TiListControl;

inline constexpr int kItemBoxRows = 8;

enum ItemBoxStateNumber : std::uint32_t {
    kItemBoxSide = 0,
    kItemBoxBagList = 1,
    kItemBoxStorageList = 2,
    kItemBoxNumber = 3,
    kItemBoxMessage = 4,
    kItemBoxLeave = 5,
};

struct MainItemBoxWork {
    ScreenLink* link;
    ScreenLink infoLink; // the item information popup; the lists ignore input while it is open
    PopupAnim anim;
    std::uint32_t state;
    std::int32_t frames;
    std::uint8_t closing;
    ItemListView bagView;
    ItemListView storageView;
    MenuCursor sideCursor; // row 0 the bag, 1 the storage
    std::int32_t previousSide;
    MenuCursor bagCursor;
    MenuCursor storageCursor;
    TiListControl* bagList;
    std::int32_t bagItemCount;
    TiListControl* storageList;
    std::int32_t storageItemCount;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens, then the layout's load. False when
// refused or when the layout cannot be loaded (the link then reads done).
bool mainItemBoxOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
MainItemBoxWork* mainItemBoxGetWork();

// A move of one entry checked on its own, from the bag (fromBag) or from the
// storage: nothing at all while the storage is full (from the bag) or for an
// empty record; refused (sound 6) for an equipped item leaving the bag, for
// presents, materials and accessories (kinds 21 to 27) leaving the storage,
// and when the other side cannot take one more (with system text 718/721
// from the bag, 719/720 from the storage, by whether its stack is full);
// else possible, with the room left in the other side's stack (9 less what
// it holds of the item).
struct ItemBoxMove {
    enum Result : std::int32_t { kNothing = 0, kRefused = 1, kPossible = 2 };
    Result result;
    std::int32_t text; // the refusal's system text, 0 for none
    std::int32_t room;
};
ItemBoxMove mainItemBoxCheckMove(bool fromBag, const ItemRecord& record);
