// The battle's effects in the 3D scene (sixteen preloaded and re-used, one
// ability effect loaded on demand, one per field cell, three per player base,
// four ability sub-effects, two character cut-ins with voices), the dice that
// decide the first player, the record of the action being presented and the
// pool of number popups. Everything answers false, null or 0 without a
// battle unless it says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/battle/BattleData.h"

// Preloaded effects with a fixed use.
inline constexpr int kEffectPlace = 0;
inline constexpr int kEffectFusion = 9;
inline constexpr int kEffectManaGain = 12;
inline constexpr int kEffectSmallChain = 14;
inline constexpr int kEffectLargeChain = 15;
inline constexpr int kAbilityEffectKinds = 11;

// Play event kinds.
inline constexpr std::uint32_t kPlayEventPlaced = 1;
inline constexpr std::uint32_t kPlayEventFused = 2;
inline constexpr std::uint32_t kPlayEventTurnEnd = 3;
inline constexpr std::uint32_t kPlayEventSurrender = 4;
inline constexpr std::uint32_t kPlayEventByLife = 5;
inline constexpr std::uint32_t kPlayEventItem = 6;

// ---- effects -------------------------------------------------------------------------------------

bool batLoadBattleEffects();
bool batAreBattleEffectsLoaded();
bool batStartEffect(int index, float x, float y, float z);
bool batIsEffectStopped(int index); // true without a battle
// Loads the effect of an ability kind (0..10) from the patch archive, else
// from the game archive.
bool batLoadAbilityEffect(int kind);
// True once the ability effect has started; also for a load that failed, so
// a wait for it to start ends.
bool batStartAbilityEffect();
void batSetAbilityEffectPos(float x, float y, float z);
void batSetAbilityEffectFlag(int flag, std::int32_t value);
bool batReleaseAbilityEffectIfDone();
// The cell effect of a unit is the one of its cell on the combined field (c x 3 + r).
int batCellEffectIndex(const BattleUnit* unit); // -1 for a null unit
bool batStartCellEffect(BattleUnit* unit, int index, float dx, float dy, float dz);
void batSetCellEffectFlag(BattleUnit* unit, int flag, std::int32_t value);
void batStopCellEffect(BattleUnit* unit);
bool batStartBaseEffect(int player, int index, int row);
SysEffect* batGetAbilitySubEffect(int i);
// Plays ability sub-effect i's file on the unit's cell effect (at its cell, y 0.025).
bool batStartCellSubEffect(BattleUnit* unit, int i);
// True while sub-effect i plays, itself or on a cell.
bool batIsAbilitySubEffectPlaying(int i);
// Stops and releases the four sub-effects and the cell effects playing them.
void batReleaseAbilitySubEffects();
AbilityWork* batGetAbilityWork();
BattleDeathScan* batGetDeathScan();
BattleTurnWork* batGetTurnWork();
BattleCutin* batGetCutin(int player);
// The cut-in file of a character number, variant and player index, the three
// run together ("/Effect/cutin/%02u%02d%d.CL3"), and its voice for r 1..3.
void batFormatCutinPath(char* out, std::size_t size, std::uint32_t number, int variant, int player);
int batCutinVoiceNumber(std::uint32_t number, std::uint32_t variant, int r);
bool batLoadEffectCutin(BattleCutin* cutin, int variant);
bool batStartCutins();
bool batFinishCutins();
void batReleaseEffects();

// ---- dice ----------------------------------------------------------------------------------------

// Rolls both dice, never equal, each 1..6.
void batSetEffectDiceRandom();
std::int16_t* batGetDice();
int batGetDie(int p);

// ---- play event ----------------------------------------------------------------------------------

void batSetPlayEvent(std::uint32_t kind, BattleUnit* unit, const std::uint8_t* card);
BattlePlayEvent* batGetPlayEvent();
void batClearPlayEvent();
void batClearPlayEventValues();
void batSetPlayEventValue(std::uint32_t value);
void batSetPlayEventPair(std::int16_t a, std::int16_t b);
float batPlayEventTimer(bool advance);
void batPlayEventBegin(bool shrink);
void batPlayEventDone();
void batPlayEventReset();
bool batPlayEventFlag3(); // true without a battle
void batShowPlayEvent();
void batStopPlayEventEffect();

// ---- popups --------------------------------------------------------------------------------------

void batInitPopupPool();
bool batAddPopup(const BattleUnit* unit, std::uint32_t kind, std::int32_t value, std::uint32_t delay);
void batRemovePopup(BattlePopup* node);
std::uint32_t batAgePopup(BattlePopup* node);
void batGetPopupPos(const BattlePopup* node, float* x, float* y, float* z);
void batSetPopupPos(BattlePopup* node, float x, float y, float z);
