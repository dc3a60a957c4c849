// Item abilities that the statistics and the status-effect rules consult:
// the summed statistic bonuses of an item's abilities and the guard against
// status effects. An item "holds" an ability code when one of its first
// ItemRecord::CountAbilities slots (read without raw) equals it.
#pragma once

#include <cstdint>

struct ItemRecord;

// Whether the item holds the code; false for a null item.
bool itemHoldsAbility(const ItemRecord* item, int code);

// The statistic bonus of an item's abilities for sum index (0 max HP, 1 max
// MP, 3 ATK, 4 INT, 5 DEF, 6 RES, 7 SPD, 8 CAP), the all-statistics sum
// included: each bonus code adds a truncated tuning parameter. 0 for a null
// item or an index outside 0..8.
std::int64_t itemSumAbilityBonus(const ItemRecord* item, int index);

// Whether the item guards against status effect 3 (code 9), 6 (code 10) or 5
// (code 11): at the first slot holding the matching code, a roll
// mgsRandInt (0, 100) below tuning parameter 183 guards. False otherwise.
bool itemGuardsEffect(const ItemRecord* item, int effect);
