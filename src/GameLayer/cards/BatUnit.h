// What the card faces read of the card battle beside a unit's figures (the
// unit getters of the battle): the ability figures of a card.
#pragma once

#include <cstdint>

// The cost of the card's summon ability, or -1 when it has none or player
// 0's rule forbids abilities in a running battle. total becomes the card's
// mana cost plus that cost (0 first), mana the mana the player has to pay
// with: 999 outside a battle, player 0's current mana in one. The face is
// dimmed when mana is below total.
std::int32_t batGetCardAbilityInfo(const std::uint8_t* card, std::int32_t* total, std::int32_t* mana);
