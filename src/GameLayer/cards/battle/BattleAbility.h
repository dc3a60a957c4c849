// Card abilities in battle. A card carries up to three mAbilityRoot records;
// one fires at a moment of the battle (its trigger kind), is paid from its
// owner's mana, announces itself (name windows, cut-in, up to four effects
// with camera moves) and changes the battle through the executor its type
// chooses:
//   0..286    unit types, on the units the target pattern hits;
//   287..303  player types (life, mana, aura chain, result bonuses);
//   304..314  card-list types (hands, discard piles, decks), some with a
//             card choice by player 0.
// Types outside 0..314 do nothing.
//
// One ability runs at a time in the battle's AbilityWork. The battle state
// that starts it clears the work, takes the ability (batGetUnitAbility or an
// item's), fills side, trigger, source unit and cell, and calls
// batAbilityRun once per frame until it answers true, then batAbilityRelease.
//
// Cells in an ability's own terms are (column, row) in the owner's
// orientation: column 0 is the owner's back column, column 6 the
// opponent's. Everything answers none, 0 or false without a battle or a
// record. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/battle/BattleData.h"

// Trigger kinds (ability record word 2).
enum : std::int32_t {
    kAbilitySummon = 1,
    kAbilityDestruction = 2,
    kAbilityCastleMarch = 3,
    kAbilityItem = 4,
};

// Where an effect slot plays (DB_ABI_EFF_PLACE).
enum : std::uint32_t {
    kAbilityPlaceNone = 0,
    kAbilityPlaceCenter = 1,
    kAbilityPlaceUnit = 2,
    kAbilityPlaceMyArea = 3,
    kAbilityPlaceEnemyArea = 4,
    kAbilityPlaceMyCastle = 5,
    kAbilityPlaceEnemyCastle = 6,
};

// Target flags (ability record word 8).
inline constexpr std::uint32_t kAbilityTargetOwn = 0x1;
inline constexpr std::uint32_t kAbilityTargetOpponent = 0x2;
inline constexpr std::uint32_t kAbilityTargetCell = 0x400; // marked cells while the card is placed
inline constexpr std::uint32_t kAbilityTargetDeck = 0x2000;
inline constexpr std::uint32_t kAbilityTargetHand = 0x4000;
inline constexpr std::uint32_t kAbilityTargetDiscard = 0x8000;

// Executor results.
inline constexpr int kAbilityNothing = 0;
inline constexpr int kAbilityHappened = 1;
inline constexpr int kAbilityMoved = 2;

inline constexpr int kAbilityStepCount = 18;
inline constexpr int kAbilityLastType = 314;
inline constexpr int kAbilityUnitTypes = 287; // 0..286
inline constexpr int kAbilityTargetPatterns = 24;

// ---- choosing the ability ----------------------------------------------------------------------

// The unit's first ability of the trigger kind its side can pay, slots 0, 1,
// 2 in order (a slot that costs too much is passed over); its cost is taken
// from the side's mana. None for a missing unit or under rule flag 6.
const std::uint8_t* batGetUnitAbility(std::int32_t trigger, int side, BattleUnit* unit);
// The card's first summon ability whatever its cost; none in a running
// battle under player 0's rule flag 6.
const std::uint8_t* batGetCardSummonAbility(const std::uint8_t* card);
// (batGetCardAbilityInfo, what a card face shows, is in GameLayer/cards/BatUnit.h.)

// The ability record the work holds: its target index, target flags, and
// its type with parameters 1..3 (0 and none without one).
std::int32_t batAbilityWorkTargetIndex(const AbilityWork* work);
std::uint32_t batAbilityWorkTargetFlags(const AbilityWork* work);
std::int32_t batAbilityWorkParams(const AbilityWork* work, std::int32_t* p1, std::int32_t* p2, std::int32_t* p3);

// ---- running it ----------------------------------------------------------------------------------

// Every field zero, and no unit of either field left marked as a target.
void batAbilityClear(AbilityWork* work);
// One step of the running ability for this frame; state is the battle
// state that runs it (its timer counts the frames since it began). True
// once the ability is finished.
bool batAbilityRun(SysState* state);
// Releases the four effect slots and closes the ability-name windows.
void batAbilityRelease();
// The executor of the work's type: 0 nothing happened, 1 something did, 2
// units moved.
int batAbilityExec(AbilityWork* work);
// Walks the target pattern, marks each target (0x1000) and leaves the last
// one's position as the camera's look-at; the number of targets.
int batAbilityCountTargets(AbilityWork* work);

// ---- targets -------------------------------------------------------------------------------------

// One walk of a target pattern. own and other are the owner's and the
// opponent's fields, each in its own orientation.
struct AbilityTargetIter {
    BattleField* own;
    BattleField* other;
    BattleUnit* current; // the last hit
    std::int32_t side;   // the player owning current
    std::int32_t counter;
};

// A walk over the work owner's fields from the pattern's first position.
AbilityTargetIter batAbilityTargetIter(const AbilityWork* work);
// The next target in visiting order 0 (plain operations, push, row up),
// order 1 (Back: pull) or order 2 (Low: row down): 1 with the target in
// iter->current, -1 at the end of the pattern.
int batAbilityNextTarget(AbilityWork* work, AbilityTargetIter* iter);
int batAbilityNextTargetBack(AbilityWork* work, AbilityTargetIter* iter);
int batAbilityNextTargetLow(AbilityWork* work, AbilityTargetIter* iter);
// The unit a cell holds for the ability: the owner's with flag 0x1, else the
// opponent's at the mirrored column with flag 0x2; none off the field or for
// an ability-immune unit (skill 4) unless the trigger is an item or that
// unit's player's rule flag 7 is set.
BattleUnit* batAbilityResolveCell(AbilityWork* work, AbilityTargetIter* iter, int column, int row);
// Moves iter->current up to n cells (at least one when free): the cells moved.
int batAbilityMovePush(AbilityWork* work, AbilityTargetIter* iter, int n);
int batAbilityMovePull(AbilityWork* work, AbilityTargetIter* iter, int n);
int batAbilityMoveRowUp(AbilityWork* work, AbilityTargetIter* iter, int n);
int batAbilityMoveRowDown(AbilityWork* work, AbilityTargetIter* iter, int n);
// Fill the work's cell list: parameter 1 of the marked targets, or of the
// owner's units that are not targets, picked at random.
void batProcAbiUnitSelectRandomTarget(AbilityWork* work);
void batAbilityPickOwnUnits(AbilityWork* work);
// The unit at a cell of the work's cell list (row x 7 + column, owner's
// orientation): the owner's there, else the opponent's; none off the field.
BattleUnit* batAbilityUnitAtCell(const AbilityWork* work, std::int32_t cell);

// ---- executors -----------------------------------------------------------------------------------

int batProcAbiUnitExec(AbilityWork* work);
int batProcAbiUnitExecNon(AbilityWork* work, AbilityTargetIter* iter);
int batProcAbiPlayerExec(AbilityWork* work);
int batProcAbiHandExec(AbilityWork* work);
int batProcAbiDiscardExec(AbilityWork* work);
int batProcAbiDeckExec(AbilityWork* work);
int batProcAbiDeckExecDiscard(AbilityWork* work);

// ---- card choice ----------------------------------------------------------------------------------

// Random choices of the work's card list from the affected player's hand,
// discard pile or the top of the deck.
void batProcAbiHandSelectRandom(AbilityWork* work);
void batProcAbiDiscardSelectRandom(AbilityWork* work);
void batProcAbiDeckSelectRandom(AbilityWork* work);
// Offers player 0 (a human) the choice; true when its window opened, else
// the choice was taken at random.
bool batProcAbiHandCreateSelect(AbilityWork* work);
bool batProcAbiDiscardCreateSelect(AbilityWork* work);
// Per frame while the choice is open: true once decided.
bool batAbilityChooseHandPoll(AbilityWork* work);
bool batAbilityChooseDiscardPoll(AbilityWork* work);
// The chosen cards, in list order, become the work's card list.
void batProcAbiHandDecisionSelect(AbilityWork* work);
void batProcAbiDiscardDecisionSelect(AbilityWork* work);
