// Playing cards: a player's life, mana and aura chain, placing a hand card
// on an empty own cell as a new unit or fusing it onto an own unit of its
// race, the playability of the selected hand card, the mark under a dragged
// card, and the network main-start message (filled, never sent).
//
// A refused play changes nothing (field, hand, mana, chain) and answers false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/battle/BattleData.h"

// Cell marks under a dragged card.
inline constexpr std::uint32_t kCellMarkNone = 0;
inline constexpr std::uint32_t kCellMarkPlace = 1;
inline constexpr std::uint32_t kCellMarkFuse = 2;

// Rule flag bit 8: only level-1 cards may be played.
inline constexpr std::uint32_t kRuleLevelOneOnly = 1u << 8;

inline constexpr std::size_t kNetMessageSize = 108;
inline constexpr std::uint32_t kNetDataTypeMainStart = 12; // NET_DATA_TYPE_MAIN_START

// ---- status --------------------------------------------------------------------------------------

// Fills the status from player p's rule; the ability mark stays as it was.
void batInitStatus(BattleStatus* status, int p);
int batGetLife(const BattleStatus* status);
int batGetMana(const BattleStatus* status);
int batGetLastAura(const BattleStatus* status); // signed
int batGetAuraChain(const BattleStatus* status);
int batGetAbilityMark(const BattleStatus* status);
void batSetAbilityMark(BattleStatus* status, int value);
void batSetLastAura(BattleStatus* status, int value);
void batSetAuraChain(BattleStatus* status, int value);
void batClearAuraChain(BattleStatus* status);
// Nothing once the battle is over; life stays within 0..99.
void batAddLife(BattleStatus* status, int delta);
// Mana becomes old + delta (or the value), at most 99, then at most the
// maximum, and never below 0.
void batAddMana(BattleStatus* status, int delta);
void batGainTurnMana(BattleStatus* status);
void batSetMana(BattleStatus* status, int value);
// Life 0 or less ends the battle with this status's player as the loser.
void batCheckLifeOut(BattleStatus* status);
// Feeds the aura chain with a card placed or fused by the status's player.
void batApplyAuraChain(BattleStatus* status, const std::uint8_t* card, BattleField* field);
// Every unit in use gains amount (1 or more) on its base Atk and HP, with two popups.
void batBoostUnits(BattleField* field, int amount);

// ---- playing cards (for the current player) -----------------------------------------------------

bool batProcFieldSetUnit(const BattleCardEntry* card);
bool batProcFieldFusion(BattleUnit* unit, const BattleCardEntry* card);
// Plays the hand list's dragged card at the cursor cell; true when it left the hand.
bool batPlayCardAtCursor();
bool batIsSelectedCardPlayable();
void batUpdateCellMark();

// ---- network message -----------------------------------------------------------------------------

void batClearNetMessage(std::uint8_t* message);
void batFillMainStartMessage(std::uint8_t* message);
