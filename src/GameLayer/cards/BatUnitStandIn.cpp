// The battle unit and the ability query as far as the card faces need them,
// until the card battle is built.
#include "GameLayer/cards/BatUnit.h"

namespace {
BatCardAbilityInfoFn g_abilityInfo = nullptr;
}

const std::uint8_t* batGetUnitCard(const BatUnit* unit) { return unit != nullptr ? unit->card : nullptr; }
std::int32_t batGetUnitFusionCount(const BatUnit* unit) { return unit != nullptr ? unit->fusionCount : 0; }
std::int32_t batGetUnitHp(const BatUnit* unit) { return unit != nullptr ? unit->hp : 0; }
std::int32_t batGetUnitMaxHp(const BatUnit* unit) { return unit != nullptr ? unit->maxHp : 0; }
std::int32_t batGetUnitInt(const BatUnit* unit) { return unit != nullptr ? unit->intel : 0; }
std::int32_t batGetUnitMaxInt(const BatUnit* unit) { return unit != nullptr ? unit->maxInt : 0; }
std::int32_t batGetUnitAtk(const BatUnit* unit) { return unit != nullptr ? unit->atk : 0; }
std::int32_t batGetUnitMana(const BatUnit* unit) { return unit != nullptr ? unit->mana : 0; }
std::int32_t batGetUnitRange(const BatUnit* unit) { return unit != nullptr ? unit->range : 0; }

std::int32_t batGetUnitSkillType(const BatUnit* unit, std::int32_t slot)
{
    return unit != nullptr && slot >= 0 && slot < 4 ? unit->skillType[slot] : 0;
}

std::int32_t batGetUnitSkillValue(const BatUnit* unit, std::int32_t slot)
{
    return unit != nullptr && slot >= 0 && slot < 4 ? unit->skillValue[slot] : 0;
}

std::int32_t batGetCardAbilityInfo(const std::uint8_t* card, std::int32_t* first, std::int32_t* second)
{
    if (first != nullptr)
        *first = 0;
    if (second != nullptr)
        *second = 999;
    return g_abilityInfo != nullptr ? g_abilityInfo(card, first, second) : -1;
}

BatCardAbilityInfoFn batSetCardAbilityInfoStandIn(BatCardAbilityInfoFn fn)
{
    BatCardAbilityInfoFn previous = g_abilityInfo;
    g_abilityInfo = fn;
    return previous;
}
