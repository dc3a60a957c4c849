// The ability query as far as the card faces need it, until the card
// abilities are built.
#include "GameLayer/cards/BatUnit.h"

namespace {
BatCardAbilityInfoFn g_abilityInfo = nullptr;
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
