// Achievement triggers: where the game decides that one of the store
// client's 36 achievements ("ACHIEVEMENT_000" to "ACHIEVEMENT_035") is
// earned. The dungeon game keeps its own record of unlocked achievements in
// the progress record's achievement bits; each trigger tests its condition
// and, while the bit is clear, asks the store client to unlock and sets the
// bit once the store has taken the request (a refused request leaves the
// bit clear, so a later trigger asks again). Achievement 0 follows when 1 to
// 35 are all set.
//
// The card-battle layer counts its events in its own system parameters and
// asks for unlocks at thresholds, without touching the progress bits.
#pragma once

#include "SystemLayer/core/WaitLimit.h"

#include <cstdint>

class CHR_BASE;

inline constexpr int kAchievementIdCount = 36;
// Part 2 waits kWaitLimitFrames for the store client before it goes on
// without it.

// Queues achievement n for the store client's unlock worker, sets it by its
// name and applies the store's all-clear rule. True when the store took the
// request; ids outside 0..35 are dropped and reported.
bool VxTrophyUnlock(int n);

// Unlocks 0 when 1..35 are all set and 0 is not.
void achCheckAllUnlocked();

// ---- the dungeon game's triggers, each with the condition the game tests --------------------
void achTrigger01();                  // ending movie over: flags 367..375 all set
void achTrigger02();                  // not cleared, player is character 3, 5 or 6
void achTrigger03_04();               // ending movie over: cleared (3), then flag 305 (4)
void achTrigger05();                  // clear-game mode choice 1
void achTrigger06();                  // growth event 108
void achTrigger07(const CHR_BASE* attacker, const CHR_BASE* target); // the player's hit of at least parameter 272
void achTrigger08();                  // omoi gained at least parameter 273
void achOnCharacterDefeated(const CHR_BASE* character); // enemy dictionary; great bosses 1..3 unlock 9..11
void achTrigger12();                  // all five markers set
// Before a battle's results: a kind-2 trip, the great boss of character
// slot 1 of index 4 or 5, at full HP.
bool achBossAtFullHp();
void achTrigger13(const CHR_BASE* target, bool fullHpMark); // that boss felled by one blow
void achCheckRunTotals();             // learned skills of kind 1 (14) and kind 2 (15) over parameters 274, 275
void achTrigger16();                  // a gift from the town
void achTrigger17(int percent);       // share of listed items obtained at least parameter 276
void achTrigger18();                  // a strengthening of result kind 3
void achTrigger19();                  // a trip of dungeon kind 1 closes
void achTrigger21_20(int value);      // strengthened value over parameter 277 (21), then 278 (20)
void achTrigger22(std::uint64_t amount); // money after an add at least parameter 279
void achTrigger23();
void achTrigger24();
void achTrigger25();                  // flag 61 set
void achTrigger26();
void achTrigger27();
void achTrigger28();
void achTrigger29();
void achTrigger30();
void achTrigger31();
void achTrigger32();
void achTrigger33();
void achTrigger34();
void achTrigger35();                  // dungeon kind 3 and flag 0 clear

// ---- the card layer's counters (its system parameters) -------------------------------------
void VxTrophyUnlock28();
void VxTrophyUnlock29();
void VxTrophyAddRubp(std::int32_t gain);
void VxTrophyCountParam2();
void VxTrophyCheckParams4And5();
void VxTrophyCountParam5();
void VxTrophyCountParam4();
void VxTrophyUnlock19();
void VxTrophyCountBattleParam10();
void VxTrophyUnlock17();
void VxTrophyUnlock17And35();
void VxTrophyUnlock18();
void VxTrophyCountParam6();

// ---- part 2 ------------------------------------------------------------------------------------
// Starts the achievement layer: the task "VxTrophyInit" makes the store
// client's achievement object, waits until it reports ready (at most
// kWaitLimitFrames frames) and then shifts to part 4. False when the
// task cannot be made.
bool VxTrophyInit();
// Registers VxTrophyInit as the entry of part 2 with the part shift.
void achRegisterPart();
