// What the battle and the floor population need of the map's item objects
// and traps: items made for the floor, the floor's random item, drop cells,
// laying an item object on the grid, and the trap kind of a new box.
//
// Stand-in until traps, treasure boxes and item objects are built: items are
// made plainly from their id, the random floor item and the trap kind come
// from queues a test fills (mapObjectsStandIn()), drop cells are searched in
// rings with dunCanDropItem, and an item object takes a slot of 90..109 and
// lies on its cell.
#pragma once

#include <deque>

struct ItemRecord;

// The item of id as the floor gives it.
void dunMakeFloorItem(ItemRecord* out, int id);
// A random item of the current floor into out; its id, 0 when none.
int dunPickFloorItem(ItemRecord* out);
// The first cell within distance rings of (x, z) where an item may be
// dropped (the cell itself first); false when none.
bool dunFindDropCell(int x, int z, int distance, int* outX, int* outZ);
// The variation a dropped item gets.
void dunApplyDropVariation(ItemRecord* item);
// Lays the item on the cell as an item object in the first free slot of
// 90..109; false when no slot is free.
bool dunDropItemObject(int x, int z, const ItemRecord& item);
// Makes slot (90..109) an item object of the item on the cell.
void dunPlaceItemObject(int slot, int x, int z, const ItemRecord& item);
// The trap kind of a new treasure box.
int trapPickKind();

struct MapObjectsStandIn {
    std::deque<int> floorItems; // ids dunPickFloorItem gives in turn (0 when empty)
    std::deque<int> trapKinds;  // kinds trapPickKind gives in turn (0 when empty)
    int variations = 0;
};
MapObjectsStandIn& mapObjectsStandIn();
