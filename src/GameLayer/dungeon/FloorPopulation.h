// Floor population: when a floor starts, the map character slots are filled
// with the floor's characters and objects -- first what the map places on
// fixed cells, then random enemies, breakable objects, treasure boxes, floor
// items and panel objects within the floor record's limits -- and the enemy
// creation routine that summons, room events and the AI also use.
//
// Slots by use: 0..49 enemies (summons 0..15), 50..69 breakable, panel and
// gate objects, 70..89 treasure boxes, 90..109 item objects. A slot's model
// slot is its index plus 7.
//
// The random draws of one population come from one seed: the generator is
// seeded once when the population starts (mgsRandSeed), not before every
// cell pick, so picks made within one millisecond do not start alike.
#pragma once

#include <cstdint>

class CHR_BASE;
struct ItemRecord;

// Runs the passes in order (nothing while a suspended run is restored) and
// allows spawns everywhere again.
void dunSpawnFloor();
// Creates an enemy from its status record (group 0 by id, or the great-boss
// part's record) on a slot that is not active.
void dunCreateEnemy(int x, int z, int enemyId, int slot, int modelSlot, int isFollower, int bossIndex, int bossPart);
// 777 and 888: companions of the current great boss; 999: the run's great
// boss; -1 when they cannot be resolved. Other ids stand for themselves.
int dunResolveEnemyId(int id);
// The enemy of a group cell and its parts; the number of extra slots used.
int dunSpawnEnemyGroup(int x, int z, int param0, int slotIndex);
// The great boss's parts after it; the number of parts + 1.
int dunSpawnBossParts(int x, int z, int slotIndex, CHR_BASE* boss);
// A random free cell in the rectangle: bounded draws, then a scan; false when none.
bool dunPickRandomCell(int* x, int* z, int x0, int z0, int x1, int z1);
// As dunPickRandomCell, with the pinch test of breakable objects.
bool dunPickObjectCell(int* x, int* z, int x0, int z0, int x1, int z1);
// The pinch test over the 3x3 block around a cell.
bool dunPinchTestOk(int x, int z);
// False for an enemy of ids 81 to 85 on a cell beside (left, right, above,
// below) another enemy of those ids; else true.
bool dunCellSuitsEnemy(int x, int z, int enemyId);
// The item as the item object of slot 90 + index on the cell, when the cell
// can take it and the item is one; whether it was placed.
bool dunPlaceItemObject(int index, int x, int z, const ItemRecord& item);
bool dunHasFreeCell();
bool dunCellIsPlaceable(int x, int z);
// The enemies that appear around a cell; the number summoned.
int dunSummonAround(int x, int z);
// One frame of the summon appearance; true while it runs.
bool dunSummonStep();
bool dunEnemyLimitOk(int enemyId);
// The models of the active slots first .. first + count - 1 stand in the
// scene at their characters' places, unturned at scale 1, playing motion 0;
// each character's motion becomes 0, a panel's (kind 7) stays.
void dunResetSlotModels(int first, int count);
// One map character's model stands in the scene at its place, unturned at
// scale 1, playing motion 0 looped at the character's pace (a model out of
// the scene, one just loaded, joins it there); false when the character has
// no loaded model. Main thread.
bool dunStandSlotModel(const CHR_BASE* chr);
void dunMakeBreakable(int counter, int x, int z, int definition);
void dunMakeItemBreakable(int counter, int x, int z, int itemId, int look);
void dunMakeBox(int floorId, int counter, int x, int z, int treasureRow, int trapFlag);
// The slot index, -1 when the slot is missing or active.
int dunMakePanelObject(int counter, int x, int z, int look);
int dunMakeGateObject(int counter, int x, int z, int look);
int dunBoxItem(int floorId, int treasureRow);
// Fills the bag from the floor's enemy list.
void dunFillEnemyBag(int floorId);
// An id from the bag: shuffled, then drawn until it differs from the last;
// the same id again when no other is left, 0 from an empty bag.
int dunTakeFromBag(int count);
// The floor's characters, models and effects released.
void dunReleaseFloor();

// The enemy bag and the summon list.
struct EnemyBag {
    std::int32_t ids[12] = {};
    std::int32_t lastId = 0;
    std::int32_t summons[4] = {-1, -1, -1, -1};
    std::int32_t summonCount = 0;
    std::int32_t summonPos = 0;
    std::int32_t summonState = 0;
};
EnemyBag& dunGetEnemyBag();
