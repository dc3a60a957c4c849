// The card battle as part 39 of the part shift. A caller sets the battle up
// from a rule source (setBattleInitPlayerRule), which creates the battle
// record, fills both players and stores the first state; part 39's start
// function then creates the task "battlePartMain", which runs the battle's
// state machine once a frame until a state answers the end. The task then
// ends, the battle record is freed and the part returns to its caller.
//
// States are functions of the battle record answering 0 to keep the battle
// running; a state names its successor with batSetNextProc (BattleState.h).
#pragma once

#include <cstdint>

#include "GameLayer/cards/battle/BattleData.h"

class TaskManager;
struct Task;
struct VxPadState;

inline constexpr std::int32_t kPartCardBattle = 39;

// One player of a set-up.
struct BattleSetupPlayer {
    const char* name;
    std::uint32_t character;
    std::uint32_t baseModels[2];
    BattleCardEntry cards[kBattleListCapacity];
    BattleRule rule;
    const std::uint8_t* ruleRecord;
};

// A battle to set up: built by the caller and handed to batApplySetup.
struct BattleSetup {
    std::uint32_t kind;
    const std::uint8_t* source; // the event record of a map-event battle
    std::uint32_t area;
    std::uint32_t variant;
    BattleSetupPlayer players[2];
};

// An mEnemyRoot record, for the set-up's opponent form.
struct BattleEnemyRecord {
    const std::uint8_t* record;
};

// A battle of kind 1 against the enemy an event of kind 1 names; false (no
// battle) when the event names none or the record cannot be made.
bool setBattleInitPlayerRule(const std::uint8_t* event);
// A battle of kind 3 against an opponent record, without a source record.
bool setBattleInitPlayerRule(BattleEnemyRecord enemy);
// The common road of a set-up: a new record, the first state, the camera's
// defaults, the set-up applied and the picture cache built from both decks.
bool batSetUpBattle(const BattleSetup* setup);

// Player entry 0 from the player's selected deck, profile name and rule.
void batSetupOwnPlayer(BattleSetup* setup, bool useConfiguredCharacter);
// Player entry index from an opponent record and its NPC deck.
void batSetupEnemyPlayer(BattleSetup* setup, int index, const std::uint8_t* enemy);
// Copies a set-up into the battle: controllers by kind (6: two NPCs), the
// progress reset, the stage and base numbers, each player's name,
// character, rule and deck of its non-empty cards; false without a battle or
// set-up.
bool batApplySetup(const BattleSetup* setup);
void batMarkSetupComplete();

// Part 39's start function: creates the battle task when a battle exists.
bool shiftBattlePart();
// The entry registered with the part shift. Without a battle nothing starts
// and the part returns to its caller at once.
bool battlePartEntry(std::int32_t arg, void* object);
void batRegisterPart();
std::int32_t battlePartMain(TaskManager* manager, std::int32_t phase, Task* task);

VxPadState* batGetStatePad();
void batStateTouchBegin();
void batStateTouchEnd();
// The screen post-effect chain on or off; on, at the chain's starting levels
// (SPFX::kStartLuminance, kStartThreshold), whatever levels another scene set.
void batSetPostEffect(bool on);
void batPostEffectOff();

// Both players' status, decks and hands at the battle's start.
void batStartDeal();
// Releases everything the battle loaded, in order.
void batReleaseAll();

// The halt: drops the hand drag, closes the screen's windows and ends the
// battle as its exit does.
std::int32_t batProcHalt(void* user);
std::int32_t batProcHaltClose(void* user);
std::int32_t batProcHaltEnd(void* user);
