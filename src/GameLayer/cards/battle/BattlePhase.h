// The course of one card battle: the chain of states batProcStart begins
// once the battle is set up, through loading, the pre-battle rule choice, the
// dice for the first player and the turns, to the end sequence and the
// result states that end the battle task.
//
// A turn: start (mana, banner), draw, the controller's action phase (human
// command loop, NPC script, network), the action (placement, fusion, end of
// turn, item), the death scan, the march, support, the castle march, attack
// and counter-attack, per-turn skills, turn end. Any check point that finds
// the battle over leaves for batProcBattleEnd. States take the battle record
// and answer 0; the end state answers 1.
#pragma once

#include <cstdint>

// Header flag bit 2 (the turn timer runs) and the field view's capture backdrop.
inline constexpr std::uint32_t kFieldViewCaptureBackdrop = 0x2;
inline constexpr std::uint32_t kHandListOpened = 0x1;

// ---- set-up chain --------------------------------------------------------------------------------
std::int32_t batProcStart(void* user);
std::int32_t batProcRule(void* user);
std::int32_t batProcDice(void* user);
std::int32_t batProcPhaseFastSetFastPlayer(void* user);
std::int32_t batProcFirstTurn(void* user);

// ---- turns ---------------------------------------------------------------------------------------
std::int32_t batProcTurnStart(void* user);
std::int32_t batProcTurnBanner(void* user);
std::int32_t batProcTurnDraw(void* user);
std::int32_t batProcDraw(void* user);
std::int32_t batProcTurnController(void* user);
std::int32_t batProcHumanTurn(void* user);
std::int32_t batProcNetwork(void* user);
std::int32_t batProcActionDispatch(void* user);
std::int32_t batProcActionResolve(void* user);
std::int32_t batProcNextTurn(void* user);
std::int32_t batProcMarch(void* user);
std::int32_t batProcSupport(void* user);
std::int32_t batProcCastleMarch(void* user);
std::int32_t batProcGameOverCheck(void* user);
std::int32_t batProcAttackScan(void* user);
std::int32_t batProcAttack(void* user);
std::int32_t batProcCounterScan(void* user);
std::int32_t batProcTurnEffects(void* user);
std::int32_t batProcTurnEnd(void* user);
// A state that answers 0 every frame (where a network battle stays).
std::int32_t batProcIdle(void* user);

// ---- end -----------------------------------------------------------------------------------------
std::int32_t batProcBattleEnd(void* user);
std::int32_t batProcEndCutin(void* user);
std::int32_t batProcEndMessage(void* user);
std::int32_t batProcExit(void* user);
// The state the battle ends in: answers 1.
std::int32_t batProcEnd(void* user);

// ---- result states -------------------------------------------------------------------------------
std::int32_t batProcResultCompute(void* user);
std::int32_t batProcResultScreen(void* user);
std::int32_t batProcResultWait(void* user);
std::int32_t batProcResultSave(void* user);
inline constexpr int kResultWaitFrames = 2400;

// ---- shared steps --------------------------------------------------------------------------------
// The draw step of the current player (nothing in the battle's very first turn).
void batDrawStep();
// The current player's units advance (front columns first); true when any moved.
bool batMarchUnits();
// The support step; true when any unit helped another.
bool batSupportStep();
// Pairs the current player's attackers with the first opposing unit in range;
// true when any pair was made.
bool batPairAttackers();
// The opposing units with skill 1 that were attacked strike back; true when any did.
bool batPairCounterAttackers();
// The per-turn skills of the current player's units (poison, Int and HP regeneration).
void batApplyTurnSkills();
// Counts down every timed skill slot of both fields and both ability marks.
void batCountDownSkills();
// The end text and jingle of the battle's result (battle text numbers).
int batEndTextNumber();
int batEndJingle();
// The 3D scene copied into the capture and the command phase's 2D screen, or back.
void batScreenTo2D(bool capture);
void batScreenTo3D();
// The system save's autosave step the battle waits on (0 busy, 1 done, 2 failed).
int batAutoSaveStep();
// What runs the autosave step: null restores the memory card's (headless runs
// install one that is done at once). Answers the previous one.
using BattleAutoSave = int (*)();
BattleAutoSave batSetAutoSave(BattleAutoSave step);
