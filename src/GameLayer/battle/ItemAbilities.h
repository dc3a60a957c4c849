// Item abilities that the statistics, the battle and the dungeon consult:
// the summed statistic bonuses of an item's abilities, the extra cells a
// weapon's abilities give the player's plain attack, the guard against
// status effects and the small tests of the damage chain. An item "holds" an
// ability code when one of its first ItemRecord::CountAbilities slots (read
// without raw) equals it. A null item gives false, 0 or the value unchanged.
#pragma once

#include <cstdint>

class CHR_BASE;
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

// Whether the item widens the plain attack (codes 1, 2, 3, 4 or 53).
bool itemHasAttackAreaAbility(const ItemRecord* item);

// A cell of the plain attack's extra area.
struct ItemAttackCell {
    int x = 0;
    int z = 0;
};
inline constexpr int kItemAttackCells = 8;

// The extra cells of the attacker's plain attack with the weapon, slot by
// slot, none twice, each kept only when an enemy, breakable object or box
// stands on it (or a support while the player is confused by effect 8):
// code 1 the front and both front diagonals; code 2 up to three cells ahead,
// stopping at a listed cell, after a character or at a wall; codes 3 and 53
// the front and the cell behind; code 4 the two cells ahead. The count (at
// most 8) goes to *count.
void itemWeaponAttackCells(const CHR_BASE* attacker, ItemAttackCell cells[kItemAttackCells], const ItemRecord* weapon,
                          int* count);

// Codes 7 and 8: the armour cuts of the damage chain.
bool itemHasAbility7(const ItemRecord* item);
bool itemHasAbility8(const ItemRecord* item);
// Code 5: the damage cut while moving, tuning parameter 171 at the first
// slot holding it (a zero parameter looks on); 0 without it.
int itemAbility5Value(const ItemRecord* item);
// Code 6: one roll mgsRandInt (0, 100), drawn whatever the item holds; true
// when the item holds code 6 and the roll is below tuning parameter 182.
bool itemRollAbility6(const ItemRecord* item);
// Code 12: the chance lowered by tuning parameter 184; otherwise unchanged.
int itemAdjustHitChance(const ItemRecord* item, int chance);
// The zero bonus several rules take as their default.
float returnZeroFloat();
