// The model pools the dungeon shows besides the avatars: 32 map-object
// models grouped by the character slot table, ten weapons hung on the great
// bosses with their glints, and chrGetModel for a character's pool model.
// The reload slots of battle actions are in system/BattleActSlots.h.
#pragma once

#include <cstdint>

#include "GameLayer/model/Model.h"

class CHR_BASE;

constexpr int kMapObjModels = 32;
constexpr int kMapObjGroups = 10;
constexpr int kWeaponPoolEntries = 10;

// The character's model in the character model pool; null without one.
CModel* chrGetModel(const CHR_BASE* chr);

// ---- map objects ------------------------------------------------------------------------------

struct MapObjModel {
    std::int32_t state = 0;
    std::int32_t inUse = 0;
    void* owner = nullptr;
    void* ownerData = nullptr;
    CModel model;
    std::int32_t value = 0; // the entry's place in the character slot table
};

struct MapObjGroups {
    std::int32_t chrKind = 0;
    std::uint8_t counts[kMapObjGroups] = {};
    std::uint8_t members[kMapObjGroups][kMapObjModels] = {};
};

void mapObjModelsInit();
void mapObjModelsReleaseAll();
// The first entry not in use, cleared and taken; -1 when all 32 are.
int mapObjModelTake(void* owner, void* ownerData, int value);
// Entry i, the fallback entry outside 0..31.
MapObjModel* mapObjModelGet(int i);
bool mapObjModelIsFree(int i);
// out = 1 when the entry's model is not attached.
void mapObjModelIsDetached(int i, int* out);
MapObjGroups* mapObjModelGroups();
// Every entry in use, in index order, joins the group that byte 1 of its
// slot-table entry (character kind, value) names; groups above 9 are ignored.
void mapObjGroupsBuild(int chrKind);
// The model of member i, the fallback's model for a bad group or member.
CModel* mapObjGroupGetModel(int group, int i);
int mapObjGroupGetCount(int group);
// Whether some model of the group is attached (hung on its owner); false for
// an empty or bad group. A great boss's part p shows while group p is.
bool mapObjGroupAttached(int group);
void mapObjGroupsClear();
// The current great boss's model and all 32 entry models.
void mapObjModelsSetVisible(int on);

// ---- weapons on the great bosses ------------------------------------------------------------

// Who carries a weapon: the character and the model the weapon hangs on.
struct WeaponOwner {
    CHR_BASE* character = nullptr;
    CModel* parent = nullptr;
};

struct WeaponPoolEntry {
    std::int32_t frames = 0; // in the current state
    std::int32_t state = 0;  // 0 free, 1 load, 2 wait for the model, 3 placed
    WeaponOwner* owner = nullptr;
    void* ownerData = nullptr;
    CModel model;
    std::int32_t slot = -1;     // joint row entry and offset row
    std::int32_t kind = 0;      // 0..10
    std::int32_t jointRow = 0;  // row of the joint table
    std::int32_t poolIndex = -1;
};

// Folder and file of a weapon kind (kinds outside 0..10 read 0).
const char* weaponModelFolder(int kind);
const char* weaponModelFile(int kind);

void weaponPoolInit();
void weaponPoolReleaseAll();
// Takes the first free entry for the owner (state 1) and registers its
// slot; its index, -1 when all ten are in use.
int weaponPoolAdd(WeaponOwner* owner, void* ownerData, int slot, int kind, int jointRow);
// Entry i, the fallback outside 0..9.
WeaponPoolEntry* weaponPoolGet(int i);
// out = {active, slot, kind}.
void weaponPoolGetInfo(int i, std::int32_t out[3]);
// Every frame: the entries' steps, then the glints.
void weaponPoolUpdate();
// The registry: slots registered in order, and the glint's place (-1 none).
int weaponPoolRegisteredCount();
int weaponPoolRegistered(int place);
int weaponPoolGlintPosition();
