// A dungeon run is framed by three parts: part 71 prepares the floor record
// and shifts to part 70, the dungeon part whose task runs the loop frame by
// frame, and part 72 decides where the game goes when the run is over.
// Beside them: the run's start and stop, the placement of the player and the
// party on the entry cell, and the preparation of the map characters' models
// during a floor load.
#pragma once

#include "SystemLayer/core/WaitLimit.h"

class CHR_BASE;

// Registers parts 70, 71 and 72 with the part shift.
void dunRegisterParts();

// Part 70: opens the cockpit HUD and the six popups (miss, the two damage
// pools, critical, extra move, skill name), then starts the dungeon's task.
bool dungeonPartEnter();
// Creates the task "dungeonPartMain"; its creation starts the run, its
// frames run the loop, its end stops the run. When the loop reports the run
// over the task ends and the game shifts to part 72, or to part 60 when the
// run was suspended.
bool dungeonPartMainStart();
// Part 71: the task "DunFepPart" (the floor record of the start floor, then
// part 70); the bag is kept in the trip copy box.
bool DunFepPartStart();
// Part 72: the task "DunBepPart" (the next part, see dunNextPart).
bool DunBepPartStart();

// The part after a run, first rule that applies: 84 in the prologue; 60 when
// the run returns to the title; 80 for dungeon kinds other than 1 and 5; 74
// after the last great boss; after a death 75 when no partner is left (game
// over kind 1), else 76 for kind 5; a kind-5 run that ended alive goes on as
// a kind-1 run (83); else 82.
int dunNextPart();
// After a kind-1 run that felled a great boss: the next boss class.
void dunSetNextBossClass();

// The run's start (once until dunStop; loading 1 opens the loading screen)
// and stop.
int dunStart(int loading);
void dunStop();
// The main loading screen over the floor's load (its group and display
// number); the floor load closes it.
void dunOpenFloorLoading(int floorId);
// Ends the run's loader threads and joins them: the floor's "Load" (told to
// stop at its next wait), the icon models' "LoadMdl", the avatars' "Load
// Avatar" threads, the action sequence's loader and the effect loaders
// ("Load Effect", "Load NonresidentEffect") (those finish their loads). At
// the run's stop, and when the game ends.
void dunJoinLoaders();
bool dunIsStarted();

// The player on the floor's entry cell, the party around it.
void dunPlacePlayer();
void dunPlaceParty();

// One frame of the model preparation of a floor load: true while it runs.
bool dunModelPrepStep();
// Starts the map-model load of a character; false without a model.
bool dunLoadChrModel(CHR_BASE* chr);
// One frame of the great boss's part models (main thread): for each used
// entry of the boss's row in the character slot table a map-object model,
// loaded, placed and hung on the boss at its node; then the map-object groups
// and the scripted camera's target. True while busy. The floor load's
// preparation runs it, and the boss's change of form.
bool dunBossPartModelsStep();
// The part effects of the run's boss record whose flag is set (main thread).
void dunBossPartEffectsStart();
// The preparation waits kWaitLimitFrames for one model before it skips it.
// The models skipped because their load did not end in time (since dunStart).
int dunModelPrepSkipped();

// The great boss whose defeat cleared the floor (-1 none).
int dunGetDefeatedBossId();
void dunSetDefeatedBossId(int chrId);

// The run's suspend and return-to-title words and its next boss class.
int dunGetSuspendFlag();
void dunSetSuspendFlag(int value);
int dunGetReturnToTitle();
void dunSetReturnToTitle(int value);
int dunGetNextBossClass();
