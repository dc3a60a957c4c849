// Items on the dungeon floor: the floor's random item, items made for the
// floor, and item objects -- map character slots 90..109 of map-object kind
// 4 that carry an item record and lie on a cell.
#pragma once

struct ItemRecord;

// The damaged flag an item laid on the map receives: always 0, so items on
// the map are never damaged.
int dunDropDamagedFlag(const ItemRecord* item);
// A random item of the floor's item-drop row (row 8 for a floor below 0)
// into out (when given; money with its amount); 1 when an item was chosen.
int dunPickFloorItem(int floorId, ItemRecord* out);
// Item itemId made for the floor into out (when given): money gets a random
// amount within the floor's bounds. The money amount for money, else the id.
int dunMakeFloorItem(int floorId, int itemId, ItemRecord* out);
// Makes slot (or, for -1, the first free of 90..109) an item object of the
// item on (x, z) and lays it on the cell unless an active map object lies
// there. The slot index; -1 when no slot is free, 0 when the slot given is
// in use.
int dunDropItemObject(int z, int x, const ItemRecord& item, int slot, int valueA, int valueB);
// Whether the slot (or, for -1, some slot of 90..109) is not active.
bool dunItemSlotFree(int slot);
// The first cell within distance rings of (x, z) where an item may be
// dropped (the cell itself first); false when none.
bool dunFindDropCell(int x, int z, int distance, int* outX, int* outZ);
