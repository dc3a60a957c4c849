#include "GameLayer/dungeon/MapObjects.h"

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/item/ItemRecord.h"

namespace {

MapObjectsStandIn state;

int takeFront(std::deque<int>& queue)
{
    if (queue.empty())
        return 0;
    int value = queue.front();
    queue.pop_front();
    return value;
}

} // namespace

MapObjectsStandIn& mapObjectsStandIn()
{
    return state;
}

void dunMakeFloorItem(ItemRecord* out, int id)
{
    if (out)
        out->InitFromId(static_cast<std::uint16_t>(id));
}

int dunPickFloorItem(ItemRecord* out)
{
    int id = takeFront(state.floorItems);
    if (id != 0)
        dunMakeFloorItem(out, id);
    return id;
}

bool dunFindDropCell(int x, int z, int distance, int* outX, int* outZ)
{
    for (int ring = 0; ring <= distance && ring < kRingCount; ++ring) {
        for (int i = 0; i < ringGetCount(ring); ++i) {
            int dx = 0;
            int dz = 0;
            if (!ringGetCell(ring, i, &dx, &dz))
                continue;
            if (dunCanDropItem(z + dz, x + dx)) {
                *outX = x + dx;
                *outZ = z + dz;
                return true;
            }
        }
    }
    return false;
}

void dunApplyDropVariation(ItemRecord*)
{
    ++state.variations;
}

void dunPlaceItemObject(int slot, int x, int z, const ItemRecord& item)
{
    CHR_BASE* chr = mapGetChrSlot(slot);
    if (!chr || slot < 90)
        return;
    chr->SetActive(1);
    chr->SetObjKind(4);
    chr->SetState(0);
    chr->cellX = static_cast<std::int16_t>(x);
    chr->cellZ = static_cast<std::int16_t>(z);
    chr->position[0] = dunCellToWorld(x);
    chr->position[2] = dunCellToWorld(z);
    chr->itemRecord = item;
    mapPlaceItem(x, z, item.id, chr);
}

bool dunDropItemObject(int x, int z, const ItemRecord& item)
{
    int slot = mapFindFreeChrSlot(90, kMapChrSlots);
    if (slot < 0)
        return false;
    dunPlaceItemObject(slot, x, z, item);
    return true;
}

int trapPickKind()
{
    return takeFront(state.trapKinds);
}
