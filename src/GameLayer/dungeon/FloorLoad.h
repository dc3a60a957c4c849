// The floor load: before a floor is played its models, the player's avatar,
// the effects, the map file, the grid, the map-effect file, the map model
// and the floor's characters must be ready. The work runs on a one-shot
// thread "Load" as a step machine while the dungeon loop keeps drawing; the
// loop side (dunFloorLoadUpdate) starts it, waits for it and hands the loop
// over to the floor-start event.
#pragma once

#include <cstdint>

// Once per frame by the loop, and once by the parts that start a run: drives
// the loop's load states (0 start, 1 wait, 2 wait for the part, 11 next
// floor, 23 aborted). Answers 1.
int dunFloorLoadUpdate();
// Starts the "Load" thread at step 0 (the full load) or 11 (the next floor).
void dunStartFloorLoad(int firstStep);
// One step of the machine: 1 when finished (or aborted).
int dunFloorLoadStep();
void dunFloorLoadSetAbort(int flag);
int dunFloorLoadAborted();
int dunFloorLoadDone();
void dunFloorLoadSetPartEntered(int flag);
int dunFloorLoadGetStep();
// Waits for a running "Load" thread to end (the next floor load, tests). The
// dungeon's stop does not wait: the loop only reports a run over once its
// floor has loaded. While it waits it serves the main-thread work the load
// asks for.
void dunFloorLoadJoin();

// The loader of the common model data (4..8) that step 0 starts and step 1
// waits for (both on the main thread): the preload. Tests put their own in
// place; null goes back to the preload. Returns the previous one (null for
// the preload).
struct FloorModelListLoader {
    bool (*start)(const int* compositions, int count);
    bool (*done)();
};
const FloorModelListLoader* dunSetFloorModelListLoader(const FloorModelListLoader* list);

// Step 15's start of the floor's map model (main thread): the one-shot
// map-model override of the game-mode record when above 0 (then cleared),
// else the floor's map model number, with the floor's model set.
void dunStartMapModelLoad();

// The map file of a floor into memory (a generated floor reads none), and
// the grid built from it or from the generator.
void dunReadMapFile(int floorId);
void dunBuildFloorGrid(int floorId);
// The floor's map-effect file (absent for most floors) and its first record.
void dunReadMapEffectFile(int floorId);
void dunApplyMapEffect();
inline constexpr int kMapEffectRecordSize = 264;
const std::uint8_t* dunGetMapEffectRecord();

// ---- the loading screen's companions ----
// "OptChrLoad": the party placed beside the player (step 18), the six
// support avatars' load started (step 5, on the main thread), then their
// end awaited (step 6, at most kWaitLimitFrames' worth of 1 ms polls, then
// reported and given up). Done is set last.
void dunStartOptChrLoad();
bool dunOptChrLoadDone();
// Joins a finished or running "OptChrLoad" (the run's stop).
void dunOptChrLoadJoin();
// The models of the map objects in slots 50..89 (breakables, panels and
// gates, then treasure boxes), main thread: each slot in use has its model
// in the character model pool reset and built from the preloaded common
// model data of its model number (the compositions step 0 preloads), then
// put into the scene at the object's place. An object whose composition
// was not preloaded or cannot be built stays without a model. The floor
// load runs it once its characters are placed; the loading screen once
// the load is done. Answers how many were built.
int dunRegisterFollowerModels();
// The floor's object models released (the floor change, the run's stop);
// the preloaded data stay for the next floor of the run.
void dunReleaseFollowerModels();

// One step of the map icons' placement: 0 places an icon on every cell of
// event kind 2 (stairs), 8 or 12 whose icon number is not negative, 1
// starts the icon models, 2 waits for them; 0 once done, else 1.
int dunMapIconStep();
// The placement of that step alone: an icon on every such cell of the grid.
// A floor reached by a floor change (which frees every icon) places its own
// at its set-up; the floor the loading screen entered has them already.
void dunPlaceMapIcons();
