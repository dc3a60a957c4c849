// One unit on the card battle's field: filling it from a card, the capped
// combat values the battle and the card faces read (never the raw blocks),
// damage and Int loss with their number popups, the four skill slots,
// fusion, the state flags the phases and abilities set and test, removal with
// the card going to the discard pile, hand or deck, and the unit's model:
// loading, placing, sliding to a new cell and playing its motions.
//
// Every operation tolerates a null unit: getters answer 0 or false,
// changers do nothing. Main thread only; models and animations load on the
// model loader and are polled here.
#pragma once

#include <cstdint>

#include "GameLayer/cards/battle/BattleData.h"

// State flags.
inline constexpr std::uint32_t kUnitEntered = 0x1;       // entered the field this turn
inline constexpr std::uint32_t kUnitSliding = 0x2;
inline constexpr std::uint32_t kUnitAttacked = 0x4;      // attacked in the current attack step
inline constexpr std::uint32_t kUnitWasAttacked = 0x8;
inline constexpr std::uint32_t kUnitRaisedAtk = 0x10;    // raised allies' Atk in the support step
inline constexpr std::uint32_t kUnitHealed = 0x20;       // healed allies in the support step
inline constexpr std::uint32_t kUnitDestroyPending = 0x40;
inline constexpr std::uint32_t kUnitDies = 0x80;
inline constexpr std::uint32_t kUnitDeathHandled = 0x100; // card to the discard pile on removal
inline constexpr std::uint32_t kUnitLeaves = 0x200;       // card to the discard pile on removal
inline constexpr std::uint32_t kUnitReturnHand = 0x400;
inline constexpr std::uint32_t kUnitReturnDeck = 0x800;
inline constexpr std::uint32_t kUnitAbilityTarget = 0x1000;

inline constexpr std::uint16_t kSkillPermanent = 9999;
inline constexpr float kUnitCellSize = 1.1875f;
inline constexpr float kUnitSlideFrames = 24.0f;

// Skill types the battle tests.
enum : std::uint16_t {
    kSkillCounter = 1,
    kSkillEarlyMarch = 2,
    kSkillNoMarch = 3,
    kSkillAbilityImmune = 4,
    kSkillPoison = 5,
    kSkillIntRegen = 6,
    kSkillHpRegen = 7,
    kSkillHidden = 8,
};

// Motions of the unit model (animation bank slots).
enum : std::uint32_t {
    kMotionAppear = 0,
    kMotionIdle = 1,
    kMotionMarch = 2,
    kMotionAttack = 3,
    kMotionSupport = 4,
    kMotionHit = 5,
    kMotionSkillLoss = 6,
    kMotionDeath = 7,
};

// ---- capped values -------------------------------------------------------------------------------

const std::uint8_t* batGetUnitCard(const BattleUnit* unit); // the card record, what a card face shows
std::int32_t batGetUnitHp(const BattleUnit* unit);
std::int32_t batGetUnitMaxHp(const BattleUnit* unit);
std::int32_t batGetUnitInt(const BattleUnit* unit);
std::int32_t batGetUnitMaxInt(const BattleUnit* unit);
std::int32_t batGetUnitAtk(const BattleUnit* unit);
std::int32_t batGetUnitRange(const BattleUnit* unit);
std::int32_t batGetUnitMana(const BattleUnit* unit);
std::int32_t batGetUnitSupportReach(const BattleUnit* unit);
// The cells the unit advances in the march; skillsOff is its owner's rule flag 7.
std::int32_t batGetUnitMove(const BattleUnit* unit, bool skillsOff);

// ---- plain getters -----------------------------------------------------------------------------

std::int32_t batGetUnitDamage(const BattleUnit* unit);
std::int32_t batGetUnitAttackWord(const BattleUnit* unit);
std::int32_t batGetUnitFusionCount(const BattleUnit* unit);
std::int32_t batGetUnitNumber(const BattleUnit* unit); // 0 when not in use
void batGetUnitCell(const BattleUnit* unit, int* column, int* row);
std::int32_t batGetUnitSkillType(const BattleUnit* unit, std::int32_t i);  // 0 for i outside 0..3
std::int32_t batGetUnitSkillValue(const BattleUnit* unit, std::int32_t i);
float batGetUnitX(const BattleUnit* unit);
float batGetUnitPrevX(const BattleUnit* unit);
float batGetUnitZ(const BattleUnit* unit);
float batGetUnitPrevZ(const BattleUnit* unit);

// ---- tests -------------------------------------------------------------------------------------

bool batIsUnitFree(const BattleUnit* unit);
bool batIsUnitOfPlayer1(const BattleUnit* unit);
bool batIsUnitType(const BattleUnit* unit, int type);
bool batIsUnitRace(const BattleUnit* unit, int race);
bool batIsUnitAura(const BattleUnit* unit, int aura);
bool batUnitHasSkill(const BattleUnit* unit, int type);
bool batUnitHasNoSkill(const BattleUnit* unit);
bool batUnitHasNoAbility(const BattleUnit* unit);
bool batUnitHasAttacked(const BattleUnit* unit);
bool batUnitWasAttacked(const BattleUnit* unit);
bool batIsUnitDeathHandled(const BattleUnit* unit);
bool batIsUnitMarkedHand(const BattleUnit* unit);
bool batIsUnitMarkedDeck(const BattleUnit* unit);
bool batIsUnitDyingUnhandled(const BattleUnit* unit);
// The ability system's marks live in the state word (the flag word holds
// only in-use and side).
bool batIsUnitDestroyPending(const BattleUnit* unit);
void batSetUnitDestroyPending(BattleUnit* unit, bool on);
bool batIsUnitAbilityTarget(const BattleUnit* unit);
void batSetUnitAbilityTarget(BattleUnit* unit, bool on);

// ---- changers ----------------------------------------------------------------------------------

void batAddUnitDamage(BattleUnit* unit, int n);
void batAddUnitIntLoss(BattleUnit* unit, int n);
bool batAddUnitSkill(BattleUnit* unit, std::uint16_t type, std::uint16_t turns);
void batRemoveUnitSkill(BattleUnit* unit, int i);
void batSetUnitSkillTurns(BattleUnit* unit, int i, std::uint16_t turns);
void batClearUnitSkills(BattleUnit* unit);
void batIncUnitFusionCount(BattleUnit* unit);
void batFuseUnitCard(BattleUnit* unit, const std::uint8_t* card);
void batSwapUnitAtkHp(BattleUnit* unit);
void batUnitAttack(BattleUnit* attacker, BattleUnit* target);
bool batCheckUnitDeath(BattleUnit* unit);
bool batMarkUnitDeathHandled(BattleUnit* unit);
void batMarkUnitLeave(BattleUnit* unit);
void batMarkUnitReturnHand(BattleUnit* unit);
void batMarkUnitReturnDeck(BattleUnit* unit);
void batClearUnitStates(BattleUnit* unit);
void batClearUnitAttack(BattleUnit* unit);
void batSetUnitSide(BattleUnit* unit, int player);
void batSetUnitNumber(BattleUnit* unit, int n);
void batSetUnitCell(BattleUnit* unit, int column, int row, bool keepPrevious);
void batStartUnitSlide(BattleUnit* unit, int column, int row);
// Fills a free record from a card entry; false, changing nothing, when the
// entry's card index names no card.
bool batSetUnitFromCard(BattleUnit* unit, const BattleCardEntry* entry);
void batSetUnitBaseParams(BattleUnit* unit);
void batClearUnit(BattleUnit* unit);
void batRemoveUnit(BattleUnit* unit);

// ---- model and motions ------------------------------------------------------------------------------

void batLoadUnitModel(BattleUnit* unit);
// True once the model is ready, or when it never will be (no slot, absent or
// failed): the unit then stands without it.
bool batWaitUnitModel(BattleUnit* unit);
void batLoadUnitAnime(BattleUnit* unit);
// True when the unit stands in the scene, or nothing was requested; an
// animation that failed to load or cannot be bound is given up, so the unit
// stands without it.
bool batWaitUnitLoadAnime(BattleUnit* unit);
void batPlaceUnitModel(BattleUnit* unit);
void batPlayUnitMotion(BattleUnit* unit, std::uint32_t motion);
void batPlayUnitIdle(BattleUnit* unit);
bool batStepUnitSlide(BattleUnit* unit);
