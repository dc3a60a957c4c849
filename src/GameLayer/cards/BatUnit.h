// What the card faces read of the card battle beside a unit's figures (the
// unit getters of the battle): the ability figures of a card outside battle.
//
// The card abilities are not built yet: until they are, batGetCardAbilityInfo
// answers as it does for a card without a summon ability. The abilities
// replace it behind this header.
#pragma once

#include <cstdint>

// The ability figure a card face shows outside battle, -1 when the card has
// none; first and second are set to 0 and 999 before anything else (the
// face is dimmed when second is below first).
std::int32_t batGetCardAbilityInfo(const std::uint8_t* card, std::int32_t* first, std::int32_t* second);

// Tests stand in for the battle's answer (null: no card has an ability).
using BatCardAbilityInfoFn = std::int32_t (*)(const std::uint8_t* card, std::int32_t* first, std::int32_t* second);
BatCardAbilityInfoFn batSetCardAbilityInfoStandIn(BatCardAbilityInfoFn fn);
