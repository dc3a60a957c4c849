// Map-object models and their groups, the weapons on the great bosses with
// their glints, and a character's pool model.
#include "GameLayer/model/ModelPools.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr float kPi = 3.14159f;

struct MapObjects {
    MapObjModel entries[kMapObjModels];
    MapObjModel fallback;
    MapObjGroups groups;
    MapObjGroups fallbackGroups;
};
MapObjects g_mapObjects;

// The registry of slots whose weapons glint in turn.
struct WeaponRegistry {
    // registered is indexed by slot, list holds pool entry indices in order of registration, with
    // -1 in the free places.
    std::int32_t registered[kWeaponPoolEntries] = {};
    // The ten values are written out: with a larger pool the added places would start at 0, which
    // is a valid entry, and not at -1.
    std::int32_t list[kWeaponPoolEntries] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t length = 0;
    std::int32_t effectTimer = 0;
    // Starts one before the first place, so the first glint falls on place 0.
    std::int32_t glint = -1;
};

struct WeaponPool {
    WeaponPoolEntry entries[kWeaponPoolEntries];
    WeaponPoolEntry fallback;
    WeaponRegistry registry;
};
WeaponPool g_weapons;

bool validMapObj(int i) { return i >= 0 && i < kMapObjModels; }

// A slot is listed once: a second entry for a slot already registered is left out, as is a slot
// outside the pool's range. The list has no gaps, so the first -1 is at its end: {4, 7} plus entry
// 2 becomes {4, 7, 2} with length 3.
void registerSlot(int slot, int entry)
{
    WeaponRegistry& r = g_weapons.registry;
    if (slot < 0 || slot >= kWeaponPoolEntries || entry < 0 || r.registered[slot] != 0)
        return;
    for (int place = 0; place < kWeaponPoolEntries; ++place)
        if (r.list[place] == -1) {
            r.list[place] = entry;
            r.length = place + 1;
            r.registered[slot] = 1;
            return;
        }
}

// Searches by entry, so an entry that shares its slot with a listed one but was never listed
// itself leaves the registration alone.
void unregisterSlot(int slot, int entry)
{
    WeaponRegistry& r = g_weapons.registry;
    if (slot < 0 || slot >= kWeaponPoolEntries || entry < 0 || r.registered[slot] == 0)
        return;
    for (int place = 0; place < r.length; ++place)
        if (r.list[place] == entry) {
            r.registered[slot] = 0;
            // Closes the gap to keep the glint order: {4, 7, 2} without 7 becomes {4, 2}. The last
            // place is then set to -1, because the shift has nothing to bring into it.
            for (int later = place; later + 1 < kWeaponPoolEntries; ++later)
                r.list[later] = r.list[later + 1];
            r.list[kWeaponPoolEntries - 1] = -1;
            --r.length;
            return;
        }
}

// The model comes off its parent before it is released. Owner, slot and kind stay in the entry;
// state 0 alone makes it free.
void releaseEntry(int i)
{
    WeaponPoolEntry& e = g_weapons.entries[i];
    e.model.detach();
    e.model.release();
    unregisterSlot(e.slot, i);
    e.state = 0;
}

float hundredths(std::int16_t v) { return static_cast<float>(v) / 100.0f; }
float radians(std::int16_t degrees) { return static_cast<float>(degrees) * kPi / 180.0f; }

// State 2: on the owner's model at the slot's joint, placed by the offsets.
void placeWeapon(WeaponPoolEntry& e)
{
    CModel* parent = e.owner != nullptr ? e.owner->parent : nullptr;
    const CHR_BASE* chr = e.owner != nullptr ? e.owner->character : nullptr;
    e.model.attach(parent, jointTableGetName(e.jointRow, e.slot));
    // The character id picks the boss's table, the slot its record and the kind the placement in
    // it; without a character the id is 0.
    const WeaponPlacement p = weaponOffsetGet(chr != nullptr ? chr->GetChrId() : 0, e.slot, e.kind);
    Ism2Obj* obj = e.model.object();
    ism2ObjSetScale(obj, hundredths(p.scale[0]), hundredths(p.scale[1]), hundredths(p.scale[2]));
    ism2ObjSetRotation(obj, radians(p.rotation[0]), radians(p.rotation[1]), radians(p.rotation[2]));
    ism2ObjSetPosition(obj, hundredths(p.position[0]), hundredths(p.position[1]), hundredths(p.position[2]));
    e.model.setVisible(1);
}

// Runs at most one state per call, so loading and placing fall on different frames: 1 starts the
// load, 2 waits and places, 3 watches the owner.
void stepEntry(int i)
{
    WeaponPoolEntry& e = g_weapons.entries[i];
    const std::int32_t before = e.state;
    switch (e.state) {
    case 1:
        e.model.init();
        e.model.loadModel(3, kArchiveGame, weaponModelFolder(e.kind), weaponModelFile(e.kind), 0);
        e.state = 2;
        break;
    case 2:
        if (e.model.isModelLoaded()) {
            placeWeapon(e);
            e.state = 3;
        } else if (e.model.isModelSettled()) {
            // The model could not be had: the entry goes instead of waiting.
            releaseEntry(i);
        }
        break;
    case 3:
        if (e.owner != nullptr && e.owner->character != nullptr && e.owner->character->GetState() == 99)
            releaseEntry(i);
        break;
    default:
        break;
    }
    e.frames = e.state == before ? e.frames + 1 : 0;
}

// Every 30 frames the next registered weapon glints: effect 21 on its owner
// at the weapon's joint.
void glint()
{
    WeaponRegistry& r = g_weapons.registry;
    if (r.length <= 0)
        return;
    if (++r.effectTimer < 30)
        return;
    r.effectTimer = 0;
    // The place wraps at the current length, with length 3 from 2 to 0, and also comes back into
    // range when the list has shrunk since.
    r.glint = (r.glint + 1) % r.length;
    const int index = r.list[r.glint];
    if (index < 0 || index >= kWeaponPoolEntries)
        return;
    WeaponPoolEntry& e = g_weapons.entries[index];
    CHR_BASE* chr = e.owner != nullptr ? e.owner->character : nullptr;
    const CModel* parent = e.owner != nullptr ? e.owner->parent : nullptr;
    int slot = -1;
    effectMgr().StartOnChr(21, chr, 1.0f, 1.0f, &slot);
    const float* joint = parent != nullptr && parent->hasObject()
                             ? ism2ObjGetNodeMatrix(parent->object(), jointTableGetName(e.jointRow, e.slot))
                             : nullptr;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (joint != nullptr)
        std::memcpy(m, joint, sizeof m);
    if (const CHR_BASE* boss = chrGetVorlanth()) {
        const float scale = boss->GetModelScale();
        // Scales rows 0 to 2 only; m[12] to m[14], the position, keep their values.
        for (int k = 0; k < 12; ++k)
            m[k] *= scale;
    }
    if (chr != nullptr && chrGetVorlanthIndexOf(chr) == 3 && e.kind >= 0 && e.kind <= 3) {
        // Three parameters in a row per kind, for x, y and z: kind 2 reads 544, 545 and 546. They
        // are added after the scaling and so are not scaled.
        const int first = 538 + 3 * e.kind;
        m[12] += paramGetFloat(first);
        m[13] += paramGetFloat(first + 1);
        m[14] += paramGetFloat(first + 2);
    }
    if (slot >= 0)
        kvControlSetMatrix(&effectMgr().GetSlot(slot)->control.control, m);
}

} // namespace

CModel* chrGetModel(const CHR_BASE* chr) { return chr != nullptr ? getCharaModel(chr->modelSlot) : nullptr; }

// ---- map objects ------------------------------------------------------------------------------

void mapObjModelsInit()
{
    for (MapObjModel& e : g_mapObjects.entries) {
        e.model.init();
        e.state = 0;
        e.inUse = 0;
        e.owner = nullptr;
        e.ownerData = nullptr;
    }
}

void mapObjModelsReleaseAll()
{
    for (MapObjModel& e : g_mapObjects.entries) {
        e.model.detach();
        e.model.release();
        e.inUse = 0;
    }
}

int mapObjModelTake(void* owner, void* ownerData, int value)
{
    for (int i = 0; i < kMapObjModels; ++i) {
        MapObjModel& e = g_mapObjects.entries[i];
        if (e.inUse != 0)
            continue;
        // Clears whatever the last use left in the entry, in the order detach, release, init.
        e.model.detach();
        e.model.release();
        e.model.init();
        e.value = value;
        e.owner = owner;
        e.ownerData = ownerData;
        e.inUse = 1;
        e.state = 0;
        return i;
    }
    return -1;
}

MapObjModel* mapObjModelGet(int i) { return validMapObj(i) ? &g_mapObjects.entries[i] : &g_mapObjects.fallback; }

bool mapObjModelIsFree(int i) { return validMapObj(i) && g_mapObjects.entries[i].inUse == 0; }

void mapObjModelIsDetached(int i, int* out)
{
    if (out != nullptr)
        *out = mapObjModelGet(i)->model.getAttachState() == 0 ? 1 : 0;
}

MapObjGroups* mapObjModelGroups() { return &g_mapObjects.groups; }

void mapObjGroupsClear() { g_mapObjects.groups = MapObjGroups{}; }

// A snapshot: entries taken or released later show up in the groups only after another build.
void mapObjGroupsBuild(int chrKind)
{
    mapObjGroupsClear();
    MapObjGroups& groups = g_mapObjects.groups;
    groups.chrKind = chrKind;
    for (int i = 0; i < kMapObjModels; ++i) {
        const MapObjModel& e = g_mapObjects.entries[i];
        if (e.inUse == 0)
            continue;
        // A value or kind outside the slot table reads an all-zero entry, so such a model joins
        // group 0.
        const int group = chrSlotTableGetEntry(chrKind, e.value)[1];
        if (group >= kMapObjGroups)
            continue;
        groups.members[group][groups.counts[group]++] = static_cast<std::uint8_t>(i);
    }
}

CModel* mapObjGroupGetModel(int group, int i)
{
    const MapObjGroups& groups = g_mapObjects.groups;
    if (group < 0 || group >= kMapObjGroups || i < 0 || i >= groups.counts[group])
        return &g_mapObjects.fallback.model;
    return &g_mapObjects.entries[groups.members[group][i]].model;
}

int mapObjGroupGetCount(int group)
{
    return group >= 0 && group < kMapObjGroups ? g_mapObjects.groups.counts[group] : 0;
}

// Only attach state 1 counts here, while mapObjModelIsDetached tests for 0, so a model in some
// other state is neither.
bool mapObjGroupAttached(int group)
{
    for (int i = 0; i < mapObjGroupGetCount(group); ++i)
        if (mapObjGroupGetModel(group, i)->getAttachState() == 1)
            return true;
    return false;
}

// Goes over the entries not in use as well; with no current boss, chrGetModel gives null and that
// part is left out.
void mapObjModelsSetVisible(int on)
{
    if (CModel* boss = chrGetModel(chrGetVorlanth()))
        boss->setVisible(on);
    for (MapObjModel& e : g_mapObjects.entries)
        e.model.setVisible(on);
}

// ---- weapons ----------------------------------------------------------------------------------

const char* weaponModelFolder(int kind)
{
    // Kinds 0 and 1 share pc01. The row numbers must match those in weaponModelFile, since
    // stepEntry joins folder and file of the same kind.
    static const char* const kFolders[11] = {
        "/vorlanth/ModelPC/pc01", "/vorlanth/ModelPC/pc01", "/vorlanth/ModelPC/pc02", "/vorlanth/ModelPC/pc03",
        "/vorlanth/ModelPC/pc04", "/vorlanth/ModelPC/pc05", "/vorlanth/ModelPC/pc06", "/vorlanth/ModelPC/pc07",
        "/vorlanth/ModelPC/pc08", "/vorlanth/ModelPC/pc09", "/vorlanth/ModelPC/pc10"};
    return kFolders[kind >= 0 && kind <= 10 ? kind : 0];
}

const char* weaponModelFile(int kind)
{
    static const char* const kFiles[11] = {
        "pc01_weapon_add.ism2",       "pc01_weapon_add.ism2",   "pc02_weapon_close_add.ism2",
        "pc03_weapon_add.ism2",       "pc04_r_weapon_add.ism2", "pc05_r_weapon_add.ism2",
        "pc06_weapon_add.ism2",       "pc07_r_weapon_add.ism2", "pc08_weapon_close_add.ism2",
        "pc09_weapon_add.ism2",       "pc10_weapon.ism2"};
    return kFiles[kind >= 0 && kind <= 10 ? kind : 0];
}

void weaponPoolInit()
{
    for (int i = 0; i < kWeaponPoolEntries; ++i) {
        WeaponPoolEntry& e = g_weapons.entries[i];
        e.model.init();
        e.frames = 0;
        e.state = 0;
        e.owner = nullptr;
        e.ownerData = nullptr;
        e.slot = -1;
        e.kind = 0;
        e.jointRow = 0;
        e.poolIndex = -1;
    }
    g_weapons.registry = WeaponRegistry{};
}

void weaponPoolReleaseAll()
{
    for (int i = 0; i < kWeaponPoolEntries; ++i)
        releaseEntry(i);
}

int weaponPoolAdd(WeaponOwner* owner, void* ownerData, int slot, int kind, int jointRow)
{
    for (int i = 0; i < kWeaponPoolEntries; ++i) {
        WeaponPoolEntry& e = g_weapons.entries[i];
        if (e.state != 0)
            continue;
        e.model.detach();
        e.model.release();
        // Must run while e.slot still holds the old slot, which is overwritten below.
        unregisterSlot(e.slot, i);
        e.model.init();
        // The pointer is kept and read again in later frames, so the owner must live until the
        // entry is released.
        e.owner = owner;
        e.ownerData = ownerData;
        e.slot = slot;
        e.kind = kind;
        e.jointRow = jointRow;
        e.poolIndex = i;
        e.frames = 0;
        e.state = 1;
        // Registered before the model has loaded. If the slot is taken or out of range the entry
        // still runs, but stays out of the glint list.
        registerSlot(slot, i);
        return i;
    }
    return -1;
}

WeaponPoolEntry* weaponPoolGet(int i)
{
    return i >= 0 && i < kWeaponPoolEntries ? &g_weapons.entries[i] : &g_weapons.fallback;
}

void weaponPoolGetInfo(int i, std::int32_t out[3])
{
    const WeaponPoolEntry* e = weaponPoolGet(i);
    // Slot and kind keep their old values after a release, so they mean something only while this
    // is 1.
    out[0] = e->state != 0 ? 1 : 0;
    out[1] = e->slot;
    out[2] = e->kind;
}

void weaponPoolUpdate()
{
    // The entries go first, so one released in this frame has left the registry before glint picks
    // a place.
    for (int i = 0; i < kWeaponPoolEntries; ++i)
        stepEntry(i);
    glint();
}

int weaponPoolRegisteredCount() { return g_weapons.registry.length; }

int weaponPoolRegistered(int place)
{
    return place >= 0 && place < g_weapons.registry.length ? g_weapons.registry.list[place] : -1;
}

int weaponPoolGlintPosition() { return g_weapons.registry.glint; }
