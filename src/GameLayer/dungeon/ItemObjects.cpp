/*
 * Runs dropped and thrown items as a small state machine on the map's character records.
 * itemThrowFrom makes the object and fills in its thrower and step; from then on itemObjUpdate,
 * called frame by frame, handles the current state, moves the object, places its icon and
 * registers it in its grid cell. A flight ends in takeNextCell when the way is blocked, or at the
 * end of itemObjUpdate when a character is struck. Argument order differs between the grid calls:
 * mapPlaceItem takes x first, the cell queries take z first.
 */
#include "GameLayer/dungeon/ItemObjects.h"

#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/system/Directions.h"

namespace {

constexpr int kFlying = 2;
constexpr int kBetweenCells = 3;
constexpr int kLanded = 10;
constexpr int kTaken = 99;

bool onGrid(int x, int z)
{
    const DungeonMap* map = dunGetMap();
    return x >= 0 && z >= 0 && x < map->width && z < map->height;
}

void setCell(CHR_BASE* object, int x, int z)
{
    object->cellX = static_cast<std::int16_t>(x);
    object->cellZ = static_cast<std::int16_t>(z);
    // Current position, start and end of the move all become the cell's own point, so nothing of
    // the flight is left to interpolate.
    object->position[0] = object->moveFrom[0] = object->moveTo[0] = dunCellToWorld(x);
    object->position[2] = object->moveFrom[2] = object->moveTo[2] = dunCellToWorld(z);
    object->position[1] = object->moveFrom[1] = object->moveTo[1] = 0.0f;
}

void makeModel(CHR_BASE* object)
{
    ItemDefinition definition;
    itemCopyDefinition(&definition, object->dropItemId);
    const int icon = itemIconFindFree();
    object->modelSlot = static_cast<std::int16_t>(icon);
    if (CMdlIcon* model = itemIconGet(icon))
        model->iconSetup(itemIconTexture(definition.GetModel()), 0.0f, 0.0f, 1.0f, 1.0f);
}

// The flying object takes the next cell; false when it is gone.
bool takeNextCell(CHR_BASE* object)
{
    object->SetState(kBetweenCells);
    const int fromX = object->cellX, fromZ = object->cellZ;
    // The cell is cleared when it holds this very object; while flying over another item's cell,
    // that item must stay registered.
    if (onGrid(fromX, fromZ) && dunGetCellObject(fromZ, fromX) == object)
        mapPlaceItem(fromX, fromZ, 0, nullptr);
    for (int i = 0; i < 3; ++i)
        object->moveFrom[i] = object->position[i];
    object->moveTo[0] = object->position[0] + static_cast<float>(object->throwStep[0]) * dunGetCellSize();
    object->moveTo[2] = object->position[2] + static_cast<float>(object->throwStep[1]) * dunGetCellSize();
    // The cell moves on at once while the position follows over two frames, so the stop and hit
    // tests look at the cell ahead. From cell (5, 5) with step (1, 0) they already see (6, 5).
    object->cellX = static_cast<std::int16_t>(fromX + object->throwStep[0]);
    object->cellZ = static_cast<std::int16_t>(fromZ + object->throwStep[1]);
    object->throwDirection = dirFromDelta(object->throwStep[0], object->throwStep[1]);
    if (!itemObjStopHere(object))
        return true;

    // It stops: it lands near the cell it was leaving.
    actionLogItemUse();
    if (object->thrower != nullptr)
        object->thrower->throwDone = 1;
    object->SetState(kLanded);
    int x = fromX, z = fromZ;
    // The search starts from the cell being left, because the one ahead is blocked or outside the
    // grid.
    const bool found = ringFindPlaceable(&x, &z, fromX, fromZ, 0, 2);
    if (found)
        setCell(object, x, z);
    // A throw from the bag uses up one of its entry here; an item from the floor, or index -1, has
    // no entry to reduce.
    if (object->throwFromFloor == 0 && object->throwBagIndex >= 0)
        itemGetBag()->RemoveCount(object->throwBagIndex, true, 1);
    object->throwFromFloor = 0;
    object->attackerWork[0] = 1;
    object->attackerWork[1] = 0;
    // Without a free cell the object still stands on the blocked one, perhaps off the grid, so
    // found is tested before the terrain is asked for. False tells itemObjUpdate to leave the
    // removed object alone.
    if (!found || dunGetTerrainClass(object->cellZ, object->cellX, 0) == 2) {
        itemObjRemove(object);
        return false;
    }
    return true;
}

} // namespace

void itemObjUpdate(CHR_BASE* object)
{
    if (object == nullptr || !object->IsActive())
        return;
    const int start = object->GetState();
    switch (start) {
    case 0:
        makeModel(object);
        // The thrower must be set before the first update, since it decides here between flying
        // and lying.
        object->SetState(object->thrower != nullptr ? kFlying : 1);
        break;
    case kFlying:
        if (!takeNextCell(object))
            return;
        break;
    case kLanded:
        object->thrower = nullptr;
        object->SetState(1);
        break;
    case kTaken:
        object->itemRecord = ItemRecord();
        itemObjRemove(object);
        return;
    default:
        break;
    }
    if (object->GetState() != start)
        object->stateTimer = 0;
    else
        ++object->stateTimer;

    bool moved = false;
    if (object->GetState() == kBetweenCells) {
        // Timer 0 gives w = 1 and t = 0.5, halfway; timer 1 gives w = 2 and t = 1, where the
        // object is put exactly on the cell and may take the next one.
        const int w = object->stateTimer + 1;
        const float t = static_cast<float>(w) / 2.0f;
        object->position[0] = object->moveFrom[0] + (object->moveTo[0] - object->moveFrom[0]) * t;
        object->position[2] = object->moveFrom[2] + (object->moveTo[2] - object->moveFrom[2]) * t;
        if (w >= 2) {
            object->SetState(kFlying);
            for (int i = 0; i < 3; ++i)
                object->position[i] = object->moveFrom[i] = object->moveTo[i];
            object->stateTimer = 0;
        }
        moved = true;
    }

    if (CMdlIcon* model = itemIconGet(object->modelSlot)) {
        model->setPosition(object->position[0], object->position[1], object->position[2]);
        model->shown = 1;
    }
    const int x = object->cellX, z = object->cellZ;
    if (!onGrid(x, z))
        return;
    // An active object already in the cell keeps it; this one passes over without registering.
    if (dunCellObjectActive(z, x) == 0)
        mapPlaceItem(x, z, static_cast<int>(object->dropItemId), object);

    // Only an object that moved in this frame can strike, so a lying or just landed item does
    // nothing to a character on its cell.
    if (!moved)
        return;
    const int occupant = dunGetCellOccupantKind(z, x);
    CHR_BASE* struck = dunGetCellChr(z, x);
    if ((occupant != 2 && occupant != 3) || struck == nullptr)
        return;
    struck->SetState(occupant == 2 ? 10 : 11);
    struck->stateTimer = 0;
    struck->facing = dirGetAngle(dirReverse(object->throwDirection));
    // The thrower and item id are copied to the struck character because the object is removed
    // next; throwerSetDone later follows this pointer to end the throw.
    struck->thrower = object->thrower;
    struck->thrownItemId = static_cast<std::int32_t>(object->dropItemId);
    itemObjRemove(object);
}

bool itemObjStopHere(const CHR_BASE* object)
{
    const int x = object->cellX, z = object->cellZ;
    if (!onGrid(x, z))
        return true;
    const DunCell* cell = dunGetCellKindRecord(z, x);
    if (cell != nullptr && cell->kind == 2 && static_cast<std::int16_t>(cell->param3) <= 1)
        return true;
    if (dunGetTerrainClass(z, x, 0) == 1)
        return true;
    return dunGetCellOccupantKind(z, x) == 5;
}

void itemObjRemove(CHR_BASE* object)
{
    const int x = object->cellX, z = object->cellZ;
    if (onGrid(x, z) && dunGetCellObject(z, x) == object)
        mapPlaceItem(x, z, 0, nullptr);
    if (CMdlIcon* model = itemIconGet(object->modelSlot))
        model->release();
    object->modelSlot = -1;
    object->SetActive(0);
}

int itemObjGetValueA(const CHR_BASE* object)
{
    return object->attackerWork[0];
}

int itemObjGetValueB(const CHR_BASE* object)
{
    return object->attackerWork[1];
}

void itemObjSetFromFloor(CHR_BASE* object, int flag)
{
    object->throwFromFloor = flag;
}

int itemThrowFrom(CHR_BASE& thrower, const ItemRecord& item, int direction, int bagIndex)
{
    const int slot = dunDropItemObject(thrower.cellZ, thrower.cellX, item, -1, 1, 0);
    if (slot <= 0)
        return -1;
    CHR_BASE* object = mapGetChrSlot(slot);
    object->thrower = &thrower;
    object->throwStep[0] = dirGetDx(direction);
    object->throwStep[1] = dirGetDy(direction);
    object->throwDirection = direction;
    object->throwBagIndex = bagIndex;
    // The flag is reset here, so itemObjSetFromFloor has to come after this call. throwDone stays
    // 0 until a landing or throwerSetDone raises it.
    object->throwFromFloor = 0;
    thrower.throwDone = 0;
    return slot;
}

void throwerSetDone(CHR_BASE* struck)
{
    if (struck != nullptr && struck->thrower != nullptr)
        struck->thrower->throwDone = 1;
}
