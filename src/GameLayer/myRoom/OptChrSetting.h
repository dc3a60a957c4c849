// The companion setting ("devilset.CL3") chooses which of the owned
// companions go into the player's party of up to 5. The party's capacity
// costs together may not pass the player's CAP. The party slots stand on one
// side, the owned companions on the other: a slot is chosen, then a
// companion for it (or the take-out entry); a slot's companion can also be
// taken out at once. The town menu and the prepare menu open it.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/window/MenuCursor.h"

class OptChrStock;
struct TiLayout;
struct TiListControl;

inline constexpr int kOptChrPartySlots = 5;
inline constexpr int kOptChrOwnedRows = 8;
// The take-out entry and every kind the owned stock can hold.
inline constexpr int kOptChrOwnedEntries = 51;

enum OptChrStateNumber : std::uint32_t {
    kOptChrParty = 0,
    kOptChrOwned = 1,
    kOptChrApply = 2,
    kOptChrLeave = 3,
};

struct OptChrOwnedEntry {
    std::int32_t id; // -1 the take-out entry
    std::int32_t count;
    std::int32_t flag;
};

struct OptChrSettingWork {
    ScreenLink* link;
    ScreenLink infoLink; // the companion information popup; the owned list ignores input while it is open
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor partyCursor; // row = party slot 0-4
    std::int32_t previousPartyIndex;
    MenuCursor ownedCursor;
    std::int32_t previousOwnedIndex;
    OptChrStock* party;
    OptChrStock* owned;
    std::int32_t chosenSlot;
    std::int32_t chosenEntry; // 0 = take out
    OptChrOwnedEntry ownedEntries[kOptChrOwnedEntries];
    std::int32_t ownedEntryCount; // counting the take-out entry
    std::int16_t partyCost;
    std::int32_t playerCap;
    TiListControl* partyList;
    std::int32_t partyItemCount;
    TiListControl* ownedList;
    std::int32_t ownedItemCount;
    std::int32_t layoutAnimation; // 1 to the owned list, 0 back to the party
    std::uint8_t layoutAnimationRequest;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens, then the layout's load. False when
// refused or when the layout cannot be loaded (the link then reads done).
bool mrOptChrSettingOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
OptChrSettingWork* mrOptChrSettingGetWork();

// The rules on their own, over a work record whose stocks are set:
// the owned list: the take-out entry, then the owned stock sorted, the
// companion of the party slot under the cursor moved to the front;
void optChrBuildOwnedList(OptChrSettingWork* work);
// the party's cost (entries with a valid id);
std::int16_t optChrPartyCost(const OptChrSettingWork* work);
// whether the owned entry fits the chosen slot: the player's CAP at open is
// at least the party's cost with the entry in place of the slot's companion.
bool optChrFits(const OptChrSettingWork* work, std::int32_t entry);
// the apply step: the entry (0 takes out) into the chosen slot, the slot's
// companion back to the owned stock; both stocks compacted. False when the
// owned stock cannot take the companion back (nothing changes).
bool optChrApply(OptChrSettingWork* work);
