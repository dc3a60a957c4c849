// What the card faces read of the card battle: a battle unit (it holds its
// card record and the unit's current figures) through the unit getters, and
// the ability figures of a card outside battle.
//
// The card battle itself is not built yet: until it is, a unit is the plain
// record below and batGetCardAbilityInfo answers as it does for a card
// without a summon ability. The battle replaces both behind this header.
#pragma once

#include <cstdint>

struct BatUnit {
    const std::uint8_t* card;      // its card record
    std::int32_t fusionCount;      // signed
    std::int32_t hp, maxHp;
    std::int32_t intel, maxInt;
    std::int32_t atk, mana, range;
    std::int32_t skillType[4];
    std::int32_t skillValue[4];
};

// Every getter answers 0 for a null unit; slots above 3 answer 0.
const std::uint8_t* batGetUnitCard(const BatUnit* unit);
std::int32_t batGetUnitFusionCount(const BatUnit* unit);
std::int32_t batGetUnitHp(const BatUnit* unit);
std::int32_t batGetUnitMaxHp(const BatUnit* unit);
std::int32_t batGetUnitInt(const BatUnit* unit);
std::int32_t batGetUnitMaxInt(const BatUnit* unit);
std::int32_t batGetUnitAtk(const BatUnit* unit);
std::int32_t batGetUnitMana(const BatUnit* unit);
std::int32_t batGetUnitRange(const BatUnit* unit);
std::int32_t batGetUnitSkillType(const BatUnit* unit, std::int32_t slot);
std::int32_t batGetUnitSkillValue(const BatUnit* unit, std::int32_t slot);

// The ability figure a card face shows outside battle, -1 when the card has
// none; first and second are set to 0 and 999 before anything else (the
// face is dimmed when second is below first).
std::int32_t batGetCardAbilityInfo(const std::uint8_t* card, std::int32_t* first, std::int32_t* second);

// Tests stand in for the battle's answer (null: no card has an ability).
using BatCardAbilityInfoFn = std::int32_t (*)(const std::uint8_t* card, std::int32_t* first, std::int32_t* second);
BatCardAbilityInfoFn batSetCardAbilityInfoStandIn(BatCardAbilityInfoFn fn);
