/*
 * Draws items from a floor's item table, fills item records and turns character slots into item
 * objects lying on cells. The floor id leads to one table row, which serves both the item choice
 * and the money bounds. Laying an item takes two calls: dunFindDropCell looks for a cell in
 * widening rings and changes nothing, then dunDropItemObject takes a slot and enters it on the
 * grid.
 */
#include "GameLayer/dungeon/MapObjects.h"

#include <initializer_list>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/item/ItemRecord.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

constexpr int kItemSlotFirst = 90;
constexpr int kItemSlotEnd = 110;
constexpr int kFloorlessItemRow = 8;

int itemRowOf(int floorId)
{
    return floorId < 0 ? kFloorlessItemRow : floorTable().GetItemTableIndex(floorId);
}

} // namespace

int dunDropDamagedFlag(const ItemRecord*)
{
    return 0;
}

int dunPickFloorItem(int floorId, ItemRecord* out)
{
    std::int32_t money = 0;
    const int id = groupChooseItem(itemRowOf(floorId), &money);
    if (id <= 0)
        return 0;
    if (out) {
        out->InitFromId(static_cast<std::uint16_t>(id));
        // An amount of 0 or less is not written, so the record keeps what InitFromId gave it.
        if (id == ItemRecord::kMoneyItemId && money > 0)
            out->SetMoneyAmount(money);
    }
    return 1;
}

// The result is an id or an amount, so the caller has to compare itemId with the money id to know
// which. Money draws its amount even when out is null.
int dunMakeFloorItem(int floorId, int itemId, ItemRecord* out)
{
    if (out)
        out->InitFromId(static_cast<std::uint16_t>(itemId));
    if (itemId != ItemRecord::kMoneyItemId)
        return itemId;
    const int row = itemRowOf(floorId);
    const int amount = mgsRandInt(groupGetMoneyMin(row), groupGetMoneyMax(row));
    if (out)
        out->SetMoneyAmount(amount);
    return amount;
}

int dunDropItemObject(int z, int x, const ItemRecord& item, int slot, int valueA, int valueB)
{
    if (slot == -1)
        slot = mapFindFreeChrSlot(kItemSlotFirst, kItemSlotEnd);
    CHR_BASE* chr = mapGetChrSlot(slot);
    if (slot < 0 || !chr)
        return -1;
    if (chr->IsActive())
        return 0;
    const float wx = dunCellToWorld(x);
    const float wz = dunCellToWorld(z);
    // A start or end point left from the slot's former use would differ from where the item lies.
    for (float* p : {chr->position, chr->moveFrom, chr->moveTo}) {
        p[0] = wx;
        p[1] = 0.0f;
        p[2] = wz;
    }
    chr->cellX = static_cast<std::int16_t>(x);
    chr->cellZ = static_cast<std::int16_t>(z);
    chr->SetState(0);
    chr->dropItemId = item.id;
    chr->itemRecord = item;
    chr->stateTimer = 0;
    chr->SetObjKind(4);
    chr->SetActive(1);
    chr->attackerWork[0] = valueA;
    chr->attackerWork[1] = valueB;
    chr->damageWork[0] = 0;
    chr->damageWork[1] = 0;
    // An active object keeps the cell. The new one is then active in its slot without being
    // entered there, and the slot is still returned.
    const CHR_BASE* onCell = dunGetCellObject(z, x);
    if (!onCell || !onCell->IsActive())
        mapPlaceItem(x, z, item.id, chr);
    return slot;
}

bool dunItemSlotFree(int slot)
{
    if (slot == -1)
        return mapFindFreeChrSlot(kItemSlotFirst, kItemSlotEnd) >= 0;
    const CHR_BASE* chr = mapGetChrSlot(slot);
    return chr && !chr->IsActive();
}

bool dunFindDropCell(int x, int z, int distance, int* outX, int* outZ)
{
    // Distance 0 tests ring 0 alone; the outputs are written only on success.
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
