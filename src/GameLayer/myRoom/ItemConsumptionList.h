// The item consumption screen's rules on their own: the list of one tab
// (what the storage and the bag hold of the tab's kinds, one entry per id,
// or the owned companions) and a present given to the player character.
//
// Tabs: 0 presents (kind 21), 1 consumables (kinds 4 and 28; usable when
// their effect code is one the screen applies), 2 accessories (23 to 27),
// 3 materials (22), 4 the owned companions.
#pragma once

#include <cstdint>

class ItemBox;
class OptChrStock;
class PC_CHR;

inline constexpr int kConsumptionListCapacity = 800;
inline constexpr std::uint16_t kConsumptionNone = 0xFFFF;

enum ConsumptionSource : std::uint16_t { kConsumptionStorage = 0, kConsumptionBag = 1 };

// Every field all ones while empty.
struct ConsumptionEntry {
    std::uint16_t id; // item id, or companion id in tab 4
    std::uint16_t source;
    std::uint16_t index; // in its box
    std::uint16_t count;
    std::uint8_t usable;
    std::uint8_t spare;
};

struct ConsumptionList {
    ConsumptionEntry entries[kConsumptionListCapacity];
    std::int32_t count;
};

// Whether definition kind `kind` belongs to tab 0..3.
bool consumptionKindInTab(int tab, int kind);
// Tab 1: whether the effect code is one the screen applies (13, 45, 69-72).
bool consumptionEffectUsable(std::uint16_t effectCode);
// The first word of an item's effect block.
std::uint16_t consumptionEffectCode(std::uint16_t id);

// The storage's items of the tab, then the bag's; a bag item whose id is
// listed adds its count to that entry. The list holds 800 entries: what
// would go beyond is left out (reported). Sorted by definition kind, then
// id, equal entries keeping their order. Tab 4 lists the owned stock, sorted.
void consumptionBuildList(ConsumptionList* list, int tab, ItemBox* storage, ItemBox* bag, OptChrStock* owned);

// The day's presents have reached the limit (tuning 259).
bool consumptionPresentLimitReached();

struct PresentOutcome {
    std::int32_t reaction; // 0 bad .. 4 very like; another value gives nothing
    std::int64_t omoiGain;
    bool given;
};
// Gives one of item `index` of `box` to the player: the reaction of the
// present table for the player's character, the heart moved by tuning
// 136 + reaction (kept in 0..100), the table's signed omoi amount for the
// reaction added to the points (kept in their range), the item taken and counted, the present dictionary's bit for characters 2 to
// 10 and presents 36 to 135 that have a table row, the favourite present on
// a reaction of 4, the day's count raised. A reaction outside 0..4 changes
// nothing and takes nothing.
PresentOutcome consumptionGivePresent(PC_CHR* player, ItemBox* box, int index);

struct ItemUseOutcome {
    bool used;          // the item's effect is one for the user and was tried
    bool applied;       // the effect happened
    bool consumed;      // taken from its box
    std::int32_t text;  // the system text of the message (6: no effect), -1 none
};
// Uses item `index` of `box` on the player by its effect code: an effect
// block whose area is not the user's own (4) does nothing; cures (13 any of
// conditions 1-4, 45 condition 1, 70 condition 3, 72 condition 2, 71
// conditions 3 and 4) and the stamina effect (69) apply when they can. An
// applied item is used up unless an owned skill of ability key 72 saves it
// (a draw of 1 to 100 not above its percent), and tuning 31 omoi is given;
// one that did not apply stays with text 6.
ItemUseOutcome consumptionUseItem(PC_CHR* player, ItemBox* box, int index);
