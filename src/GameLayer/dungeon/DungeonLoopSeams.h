// Stand-ins for the services that the dungeon loop, its floor load and the
// turn order call and whose own code is not in the program yet:
//   what the enemies do when their phase begins,
//   the BGM update after each handler,
//   the floor load's model, avatar, effect and map-model loaders, and the
//   great boss's part models.
// Each records its calls (loopSeams(), which tests read and script) and is
// replaced by the real service when its code is built; the names are the
// services' own, inside this namespace so that they never clash.
#pragma once

class CHR_BASE;

namespace dunloopseam {

struct LoopSeamState {
    // The enemies' phase begins.
    int enemiesThink = 0;
    int phaseRecordsCleared = 0;
    // Loaders: each is done at once unless held.
    bool holdModels = false;
    int modelLoads = 0;
    int mapModelNumber = -1;
    // Map-model loads of characters: how many started, and whether the
    // loader never ends (the preparation's time-out then skips them).
    int chrModelLoads = 0;
    bool chrModelHangs = false;
};

LoopSeamState& loopSeams();
void resetLoopSeams();

// ---- what the enemies do when their phase begins ----
// The enemies' preparation and the clearing of their per-phase records: no
// code of the enemy side defines either yet.
void enemiesThink();
void enemiesClearPhaseRecords();

// ---- the BGM update after each handler ----
void dunUpdateBgm();

// ---- floor-load loaders ----
// The common model list, the player's avatar, the effects: started, then
// polled until loaded.
void floorModelsStart();
bool floorModelsLoaded();
void playerAvatarReload();
bool playerAvatarReady();
void floorEffectsStart();
bool floorEffectsLoaded();
// The "Load MapMdl" loader of a character's map model: false when the
// character has no model; its done flag (atomic: the loader thread sets it).
bool mapMdlLoadStart(CHR_BASE* chr);
bool mapMdlLoadDone();
// One frame of the great boss's part models and effects: true while busy.
bool bossPartModelsStep();
// The floor's map model by number and variant.
void mapModelStart(int number, int variant);
bool mapModelLoaded();

} // namespace dunloopseam
