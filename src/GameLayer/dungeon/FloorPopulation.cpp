/*
 * Fills a new dungeon floor with enemies, breakables, boxes, items and panels, then releases it
 * when the run leaves. Spawning first walks the map cells and builds what each cell prescribes,
 * then random passes add more within the floor table's limits. Everything placed lives in a
 * character slot, and each sort of object has its own slot range. The fixed pass hands out indices
 * from zero upward, while the random passes search for slots still free, so the fixed pass has to
 * run first. The enemy bag is shared between the random spawns and the summon routines, which keep
 * their progress in it between calls.
 */
#include "GameLayer/dungeon/FloorPopulation.h"

#include <algorithm>
#include <cstdlib>

#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/battle/BodyShapeTable.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapIcons.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/Traps.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/Preload.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/Sys3d.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

// The fallback item: it stands in wherever a box or an item-bearing breakable gets no item id of
// its own.
constexpr int kMoneyItem = 276;
constexpr int kEnemySlots = 50;
// Object, box and item ranges are 20 slots each, giving 50 to 69, 70 to 89 and 90 to 109. Panels
// and gates share the first of these with the breakables. Makers take an index inside the range
// and add the base themselves.
constexpr int kObjectFirst = 50;
constexpr int kBoxFirst = 70;
constexpr int kItemFirst = 90;
constexpr int kRangeSize = 20;
// Bounded random draws before a cell pick falls back to a scan.
constexpr int kRandomCellDraws = 64;

// One instance for the whole program. Filling it for a new floor leaves lastId alone, so the rule
// against drawing the same enemy twice in a row carries over from one floor to the next.
EnemyBag bag;

// Breakable object definitions: hit mode (0 cannot be struck), hit points,
// model offset.
struct BreakableDefinition {
    int hitMode;
    int hp;
    int modelOffset;
};
// Random breakables use only the first three rows, with 1, 2 and 3 hit points. The last three rows
// have hit mode 0 and can come only from a map cell that asks for them.
constexpr BreakableDefinition kBreakables[6] = {{2, 1, 0}, {2, 2, 1}, {2, 3, 2}, {0, 1, 3}, {0, 1, 4}, {0, 1, 5}};

// Status record fields read by enemy creation.
namespace field {
// Byte offsets into the record. From stats come six consecutive 16-bit values. From skills come
// twelve entries of 4 bytes each, of which only the first two bytes are read, so they end at 176,
// where turnValue starts.
constexpr std::size_t hpHigh = 68, hpLow = 72, stats = 76, recordParam = 96, aiProgram = 108, moveAi = 120, skills = 128;
constexpr std::size_t turnValue = 176, faction = 177, bodyRow = 178, shadow = 180, scale = 184, rangeTable = 204;
constexpr std::size_t rangeRow = 206, triggerCount = 208, skillId = 210, moveKind = 218, moveRow = 228, attackSeq = 230;
constexpr std::size_t bodyKind = 219, role = 239, model = 64;
} // namespace field

float cellCentre(int index)
{
    return dunCellToWorld(index);
}

// Sets the cell and all three world positions to the same point, so a reused slot has no leftover
// movement between an old start and an old target.
void placeAt(CHR_BASE* chr, int x, int z)
{
    chr->cellX = static_cast<std::int16_t>(x);
    chr->cellZ = static_cast<std::int16_t>(z);
    const float wx = cellCentre(x);
    const float wz = cellCentre(z);
    for (float* p : {chr->position, chr->moveFrom, chr->moveTo}) {
        p[0] = wx;
        p[1] = 0.0f;
        p[2] = wz;
    }
}

// A cell a random pick may take: kind 0, room floor, spawn-free, enterable, no map object.
bool freeCell(int x, int z)
{
    // The cell lookups take z before x, while mapCanEnterCell and mapCellHasActiveObject take x
    // first. Swapping them compiles without complaint and tests the wrong cell.
    const DunCell* cell = dunGetCellRecord(z, x);
    return cell->readOnly == 0 && cell->kind == 0 && (cell->flags & kCellRoom) != 0 && dunIsSpawnFree(z, x) &&
           mapCanEnterCell(x, z, 0) && !mapCellHasActiveObject(x, z) && cell->occupant == nullptr;
}

// Tries random cells first, then scans the whole rectangle, so false means that no cell in it was
// accepted, not just bad luck. On false the outputs are left untouched. Both corners belong to the
// rectangle.
template <typename Accept>
bool pickCell(int* x, int* z, int x0, int z0, int x1, int z1, int draws, Accept accept)
{
    for (int i = 0; i < draws; ++i) {
        int cx = mgsRandInt(x0, x1);
        int cz = mgsRandInt(z0, z1);
        if (accept(cx, cz)) {
            *x = cx;
            *z = cz;
            return true;
        }
    }
    // The scan takes the first accepted cell, lowest z and then lowest x, so on a crowded floor
    // the picks gather toward that corner instead of being spread evenly.
    for (int cz = std::min(z0, z1); cz <= std::max(z0, z1); ++cz)
        for (int cx = std::min(x0, x1); cx <= std::max(x0, x1); ++cx)
            if (accept(cx, cz)) {
                *x = cx;
                *z = cz;
                return true;
            }
    return false;
}

// Passages count as open here, whereas freeCell wants room floor. The pinch test needs that,
// because the openings it protects usually lead into a passage.
bool blockedForPinch(int x, int z)
{
    const DunCell* cell = dunGetCellRecord(z, x);
    return cell->readOnly != 0 || cell->kind != 0 || (cell->flags & (kCellRoom | kCellPassage)) == 0 ||
           !dunIsSpawnFree(z, x) || !mapCanEnterCell(x, z, 0);
}

// valueA 0 makes an item the player cannot pick up and valueB 1 one the
// enemies' item search passes over: a map cell chooses both for its item,
// every other item lies as a dropped one does (1, 0).
void makeItemObject(int slot, int x, int z, ItemRecord item, int valueA = 1, int valueB = 0)
{
    // The item came in by value, so the damaged flag is set on this copy and the caller's record
    // stays as it was.
    item.SetDamaged(dunDropDamagedFlag(&item) != 0);
    dunDropItemObject(z, x, item, slot, valueA, valueB);
}

bool isId81To85(int id)
{
    return id >= 81 && id <= 85;
}

// ---- the passes ---------------------------------------------------------------------------------

struct Counters {
    // The next index to use in each range during the fixed pass. These are positions, not totals
    // of what exists: an index can be used up even when its maker placed nothing.
    int enemy = 0;
    int object = 0;
    int box = 0;
    int item = 0;
};

// The item room: 5 to 10 items on free cells inside it, until the floor has
// no item to give.
void spawnRoomEventItems(Counters& counters)
{
    // Runs before the map walk, so its items take the first item indices. Floor bit 6 turns off
    // these items as well as the random ones.
    const CMapEveIHouse& room = roomEveItemHouse();
    if (floorBitTest(6) || !room.IsActive())
        return;
    int area[4];
    room.GetInnerRect(area);
    const int n = mgsRandInt(5, 10);
    for (int i = 0; i < n; ++i) {
        int x = 0;
        int z = 0;
        if (!dunPickRandomCell(&x, &z, area[0], area[1], area[2], area[3]))
            return;
        ItemRecord item;
        if (dunPickFloorItem(runGetFloorId(), &item) == 0)
            return;
        if (counters.item >= kRangeSize)
            return;
        // The index advances only on success, so a refused placement leaves it for the next round.
        if (dunPlaceItemObject(counters.item, x, z, item))
            ++counters.item;
    }
}

void spawnFixed(Counters& counters)
{
    spawnRoomEventItems(counters);
    const int floorId = runGetFloorId();
    for (int z = 0; z < kMapSide; ++z) {
        for (int x = 0; x < kMapSide; ++x) {
            DunCell* cell = dunGetCellRecord(z, x);
            if (cell->readOnly)
                continue;
            switch (cell->kind) {
            case 3:
                // The return value is the number of slots used, which is more than one for a boss
                // with parts. With the counter at 4 and three parts, slots 4 to 7 are filled and
                // the next group starts at 8.
                if (counters.enemy < kEnemySlots)
                    counters.enemy += dunSpawnEnemyGroup(x, z, cell->param0, counters.enemy);
                break;
            case 4:
                if (counters.object < kRangeSize && cell->param0 < 6)
                    dunMakeBreakable(counters.object++, x, z, cell->param0);
                break;
            case 5:
                if (counters.box < kRangeSize) {
                    int row = cell->param0;
                    // A second row in param2 is an alternative to param0. The draw has 10000
                    // outcomes and 5000 of them choose it, so each row gets half.
                    if (cell->param2 != 0 && mgsRandInt(0, 9999) >= 5000)
                        row = cell->param2;
                    dunMakeBox(floorId, counters.box++, x, z, row, 0);
                }
                break;
            case 6:
                if (counters.object < kRangeSize)
                    dunMakeItemBreakable(counters.object++, x, z, cell->param0 == 0 ? kMoneyItem : cell->param0, 4);
                break;
            case 7: {
                if (counters.item >= kRangeSize)
                    break;
                ItemRecord item;
                dunMakeFloorItem(floorId, cell->param0, &item);
                if (dunCanPlaceItem(z, x, 1) && cell->param0 != 0)
                    makeItemObject(kItemFirst + counters.item, x, z, item, cell->param1, cell->param2);
                // Advances even if the cell refused the item or named none. The slot skipped that
                // way stays inactive, and the random item pass can still find it.
                ++counters.item;
                break;
            }
            case 9:
                if (counters.object < kRangeSize) {
                    int slot = dunMakePanelObject(counters.object++, x, z, 5);
                    // The cell remembers which slot holds its object: a panel cell in param1, a
                    // gate cell in param2. A failed creation returns -1, which must not reach
                    // these unsigned fields.
                    if (slot >= 0)
                        cell->param1 = static_cast<std::uint16_t>(slot);
                }
                break;
            case 10:
                if (counters.object < kRangeSize) {
                    int slot = dunMakeGateObject(counters.object++, x, z, 4);
                    if (slot >= 0)
                        cell->param2 = static_cast<std::uint16_t>(slot);
                }
                break;
            default:
                break;
            }
        }
    }
}

// Draws a count from the floor's range, caps it, then gives each enemy an id from the bag, a free
// slot and a cell. Enemies from the fixed pass reduce the room left but are not removed from the
// drawn count.
void spawnRandomEnemies(const Counters& counters)
{
    const int floorId = runGetFloorId();
    const int existing = mapCountActiveOfKind(3);
    dunFillEnemyBag(floorId);
    const int c = groupGetEnemyCount(floorId);
    FloorTable& floors = floorTable();
    int n = mgsRandInt(floors.GetEnemyMin(floorId), floors.GetEnemyMax(floorId));
    // Floor bit 4 makes the count two and a half times as large, rounded down: 5 becomes 2 + 10 =
    // 12, and 7 becomes 3 + 14 = 17, which the next line cuts to 16.
    if (floorBitTest(4))
        n = n / 2 + 2 * n;
    n = std::min(n, 16);
    n = std::max(std::min(n, kEnemySlots - existing), 0);
    // This is the planned number, stored before the loop. An enemy that later finds no id, slot or
    // cell is not subtracted from it.
    runSetEnemyCount(n + counters.enemy);
    for (int i = 0; i < n; ++i) {
        const int id = dunTakeFromBag(c);
        if (id == 0)
            continue;
        const int slot = mapFindFreeChrSlot(0, kEnemySlots);
        if (slot < 0)
            return;
        if (!dunHasFreeCell())
            continue;
        // A new cell is drawn only when the last one does not suit this id. After 16 unsuitable
        // cells this enemy is given up and the loop goes on to the next.
        for (int attempt = 0; attempt < 16; ++attempt) {
            int x = 0;
            int z = 0;
            if (!dunPickRandomCell(&x, &z, 0, 0, kMapSide - 1, kMapSide - 1))
                break;
            if (!dunCellSuitsEnemy(x, z, id))
                continue;
            dunCreateEnemy(x, z, id, slot, slot + 7, 0, 0, 0);
            break;
        }
    }
}

// The count of a random object pass: within the floor's range, at most 20 with those already there.
int objectPassCount(int kind, int low, int high)
{
    // With 15 objects present and 8 drawn, the total of 23 passes the limit and the count becomes
    // 5. If the range is already full or overfull, it becomes 0.
    const int existing = mapCountActiveOfKind(kind);
    int n = mgsRandInt(low, high);
    if (existing + n >= kRangeSize)
        n = std::max(kRangeSize - existing, 0);
    runSetSpawnRoom(n);
    return n;
}

// A random object pass: each object in a free slot of its range, on a cell
// the picker gives anywhere on the floor; make(index in the range, x, z)
// places it. The pass ends at the first slot or cell it cannot find.
template <typename Make>
void spawnRandomObjects(int kind, int low, int high, int firstSlot, bool (*pick)(int*, int*, int, int, int, int),
                        Make make)
{
    const int n = objectPassCount(kind, low, high);
    for (int i = 0; i < n; ++i) {
        const int slot = mapFindFreeChrSlot(firstSlot, firstSlot + kRangeSize);
        if (slot < 0)
            return;
        int x = 0;
        int z = 0;
        if (!pick(&x, &z, 0, 0, kMapSide - 1, kMapSide - 1))
            return;
        // The makers expect an index inside their range, so the base is taken off the slot here
        // and added again there.
        make(slot - firstSlot, x, z);
    }
}

void spawnRandomBreakables()
{
    // Breakables stand in the way, so their cells come from dunPickObjectCell, which also refuses
    // spots where they would close a gap. The definition is drawn from the three that can be
    // struck.
    const int floorId = runGetFloorId();
    spawnRandomObjects(5, floorTable().GetBreakableMin(floorId), floorTable().GetBreakableMax(floorId), kObjectFirst,
                       dunPickObjectCell, [](int index, int x, int z) { dunMakeBreakable(index, x, z, mgsRandInt(0, 2)); });
}

void spawnRandomBoxes()
{
    // Row 0 tells dunMakeBox to draw one of the floor's drop rows, and trap flag 1 lets it pick a
    // trap. Boxes from map cells pass 0 for the flag and so carry none.
    const int floorId = runGetFloorId();
    spawnRandomObjects(6, floorTable().GetBoxMin(floorId), floorTable().GetBoxMax(floorId), kBoxFirst,
                       dunPickRandomCell, [floorId](int index, int x, int z) { dunMakeBox(floorId, index, x, z, 0, 1); });
}

void spawnRandomItems()
{
    const int floorId = runGetFloorId();
    const int existing = mapCountActiveOfKind(4);
    int n = mgsRandInt(0, floorTable().GetExtraItemLimit(floorId));
    if (floorBitTest(6))
        n = 0;
    if (existing + n >= kRangeSize)
        n = std::max(kRangeSize - existing, 0);
    for (int i = 0; i < n; ++i) {
        const int slot = mapFindFreeChrSlot(kItemFirst, kItemFirst + kRangeSize);
        if (slot < 0)
            return;
        int x = 0;
        int z = 0;
        if (!dunPickRandomCell(&x, &z, 0, 0, kMapSide - 1, kMapSide - 1))
            return;
        ItemRecord item;
        // When the floor gives no item, this round is simply skipped. The room event pass stops
        // altogether in the same case.
        if (dunPickFloorItem(floorId, &item) != 0)
            dunPlaceItemObject(slot - kItemFirst, x, z, item);
    }
}

void spawnRandomPanels()
{
    const int floorId = runGetFloorId();
    // Counts kind 5, the breakables that share the slot range. Panels are kind 7 and gates kind 8,
    // so those already present are not counted; the slot search below ends the pass once the range
    // is full.
    const int n = objectPassCount(5, floorTable().GetPanelMin(floorId), floorTable().GetPanelMax(floorId));
    for (int i = 0; i < n; ++i) {
        const int slot = mapFindFreeChrSlot(kObjectFirst, kObjectFirst + kRangeSize);
        if (slot < 0)
            return;
        int x = 0;
        int z = 0;
        if (!dunPickRandomCell(&x, &z, 0, 0, kMapSide - 1, kMapSide - 1))
            return;
        dunMakePanelObject(slot - kObjectFirst, x, z, 5);
        DunCell* cell = dunGetCellRecord(z, x);
        if (cell->kind != 0)
            continue;
        const int type = mgsRandInt(1, 11);
        // Turns the plain cell into a panel cell like those the map defines, with its slot in
        // param1. Kind 9 also makes freeCell refuse the cell, so a later panel cannot land on it.
        cell->kind = 9;
        cell->param0 = 0;
        cell->param1 = static_cast<std::uint16_t>(slot);
        cell->param2 = static_cast<std::uint16_t>(type);
        int look = 0;
        if (type == 2 || type == 6)
            look = 2;
        else if (type == 1 || type == 3 || type == 5)
            look = 1;
        // About half the panels get motion 0 whatever their type, and types 4 and 7 to 11 have it
        // in any case. Motion 0 therefore does not tell the type; that is read from param2.
        mapGetChrSlot(slot)->SetMotion(mgsRandInt(0, 1000) <= 500 ? 0 : look);
    }
}

// The setup shared by breakables, boxes, panels and gates. It clears dropItemId, so a maker that
// stores a drop must do so after this call. Hit points, hit mode and the entry in the map cells
// are left to the caller.
void activateObject(CHR_BASE* chr, int x, int z, int kind, int modelSlot, int model)
{
    chr->SetActive(1);
    chr->SetState(0);
    chr->stateTimer = 0;
    placeAt(chr, x, z);
    chr->modelSlot = static_cast<std::int16_t>(modelSlot);
    chr->SetObjKind(kind);
    chr->SetModelValue(model);
    chr->dropItemId = 0;
}

} // namespace

EnemyBag& dunGetEnemyBag()
{
    return bag;
}

// ---- population -----------------------------------------------------------------------------------

void dunSpawnFloor()
{
    // On a resumed floor nothing is spawned and the random generator is not reseeded.
    if (dunIsResuming())
        return;
    mgsRandSeed();
    Counters counters;
    spawnFixed(counters);
    spawnRandomEnemies(counters);
    spawnRandomBreakables();
    spawnRandomBoxes();
    spawnRandomItems();
    spawnRandomPanels();
    // Covers the whole map, and comes after the passes because their cell picks depend on
    // dunIsSpawnFree.
    dunSetSpawnBlock(0, 0, kMapSide, kMapSide, 1);
}

// Turns the placeholder ids 777, 888 and 999 into a real character id for the current run; other
// ids pass through unchanged. A result of -1 means there is nobody to place, and the caller then
// uses no slot.
int dunResolveEnemyId(int id)
{
    // These two stand for the companions of boss index 2 or 5. With index 2, id 777 gives role 1
    // and 888 gives role 2; with index 5 they give roles 3 and 4. The boss must already be
    // registered, otherwise the answer is -1.
    if (id == 777 || id == 888) {
        const CHR_BASE* boss = chrGetVorlanth();
        if (!boss || gameModeTestBit(57))
            return -1;
        const int index = chrGetVorlanthIndexOf(boss);
        int role = 0;
        if (index == 2)
            role = id == 777 ? 1 : 2;
        else if (index == 5)
            role = id == 777 ? 3 : 4;
        else
            return -1;
        return chrGetRoleChr(role);
    }
    if (id == 999) {
        const int kind = runGetDungeonKind();
        if (kind == 1 || kind == 2)
            return runGet().head.GetChrId();
        if (kind == 5)
            return chrGetMarkedChrA();
        return -1;
    }
    return id;
}

// Creates one enemy and, if it is the boss, its parts in the slots right after it. Returns how
// many slots were taken, by which the caller advances its counter.
int dunSpawnEnemyGroup(int x, int z, int param0, int slotIndex)
{
    const int id = dunResolveEnemyId(param0);
    if (id < 0 || slotIndex < 0 || slotIndex >= kEnemySlots)
        return 0;
    dunCreateEnemy(x, z, id, slotIndex, slotIndex + 7, 0, 0, 0);
    CHR_BASE* enemy = mapGetChrSlot(slotIndex);
    // A nonzero role in the status record registers this enemy in that role in addition to its
    // normal setup.
    const int role = chrGetStatusRecord(id).role();
    if (role != 0)
        chrSetVorlanthPart(role, enemy);
    if (chrIsVorlanth(id)) {
        chrSetVorlanth(enemy);
        return dunSpawnBossParts(x, z, slotIndex, enemy);
    }
    return 1;
}

// Completes a boss that dunCreateEnemy has just set up: saved hit points replace those of the
// table, and the parts are created and linked behind it in a chain. Returns the boss and its parts
// together.
int dunSpawnBossParts(int x, int z, int slotIndex, CHR_BASE* boss)
{
    const int index = chrGetVorlanthIndex(boss->GetChrId());
    boss->SetBaseMaxHp(chrGetPhaseHpSaved(index));
    boss->SetAiPattern(0);
    boss->SetTriggerMode(1);
    // Creation has already entered the boss in the map cells. The cell is cleared and the boss
    // entered again, with start and target being the same cell.
    mapClearCell(x, z);
    mapMoveChrCells(x, z, x, z, 3, boss);
    int parts = 0;
    CHR_BASE* previous = boss;
    for (int i = 0; i < bossPartListCount(index); ++i) {
        const BossPartEntry entry = bossPartListEntry(index, i);
        // A negative threshold means no condition. With threshold 3 the part is left out at trip
        // count 2 and present from 3 on. Entries left out use no slot, so the parts stay in
        // consecutive slots.
        if (!entry.enabled || (entry.tripThreshold >= 0 && entry.tripThreshold > progGetTripCounter()))
            continue;
        const int slot = slotIndex + 1 + parts;
        // The parts stay among the enemy slots.
        if (slot >= kEnemySlots)
            break;
        // Parts share the boss's cell and character id. The follower flag keeps them out of the
        // map cells, and the boss index with the part number selects their own status record.
        dunCreateEnemy(x, z, boss->GetChrId(), slot, slot + 7, 1, index, entry.partNumber);
        CHR_BASE* part = mapGetChrSlot(slot);
        part->SetParentPart(previous);
        // The chain is closed at each new part before it is linked, so it ends properly even if
        // the loop stops early.
        part->SetNextPart(nullptr);
        previous->SetNextPart(part);
        part->SetEnemyWork(2, entry.partNumber);
        bossLoadPartAction(part, entry.actionIndex);
        // Depends on the act kind that bossLoadPartAction has just loaded, since creation leaves
        // it at 1. These two kinds take their sign as the first parameter.
        if (part->GetActKind() == 14 || part->GetActKind() == 16)
            part->GetParams()[0] = static_cast<std::int16_t>(bossGuardSign(part));
        previous = part;
        ++parts;
    }
    aiLoadRules(boss);
    boss->SetBaseMaxHp(chrGetPhaseHpSaved(index));
    // The current hit points come from the run, where dunReleaseFloor put them on leaving the last
    // floor, so damage to the boss lasts between floors.
    boss->SetHp(runGetBossHp(), 0);
    return parts + 1;
}

// Builds an enemy from its status record in an inactive slot. If the slot is missing or in use it
// returns without a sign, so callers have to choose a free one. Callers that change triggers,
// enemy work or actions must do so afterwards, because this sets them all.
void dunCreateEnemy(int x, int z, int enemyId, int slot, int modelSlot, int isFollower, int bossIndex, int bossPart)
{
    CHR_BASE* chr = mapGetChrSlot(slot);
    if (!chr || chr->IsActive())
        return;
    // A nonzero boss index reads the part's record from that boss's table; otherwise the enemy id
    // selects a record in table 0.
    const ChrStatusRecord record = bossIndex != 0 ? chrGetStatusRecordIn(bossIndex, bossPart) : chrGetStatusRecordIn(0, enemyId);
    const std::int64_t percent = floorBitTest(5) ? 125 : 100;

    chr->PrepareSetup();
    chr->SetActive(1);
    char name[CHR_BASE::kNameSize] = {};
    // Copies at most one byte less than the buffer holds. The buffer starts zeroed, so the name is
    // terminated even when the record fills its field.
    for (std::size_t i = 0; i + 1 < sizeof name && record.u8(i) != 0; ++i)
        name[i] = static_cast<char>(record.u8(i));
    chr->SetName(name);
    chr->SetKind(kChrEnemy);
    chr->minStat[2] = 0;
    chr->maxStat[2] = 99999;

    // Hit points are split into millions and a remainder: 3 and 250000 give 3250000, which floor
    // bit 5 raises by a quarter to 4062500. The calculation needs 64 bits, and a negative result
    // is stored as zero.
    const std::int64_t hp = static_cast<std::int64_t>(record.s32(field::hpHigh) % 1000000) * 1000000 +
                            record.s32(field::hpLow) % 1000000;
    const std::int64_t scaledHp = hp * percent / 100;
    chr->SetBaseMaxHp(static_cast<std::uint64_t>(std::max<std::int64_t>(scaledHp, 0)));
    chr->maxHpBonus = 0;
    chr->SetHp(static_cast<std::uint64_t>(std::max<std::int64_t>(scaledHp, 0)), 1);

    // The same percentage applies to the six stats, with the fraction dropped: 90 at 125 percent
    // is 112.
    auto stat = [&](int i) { return static_cast<std::int32_t>(record.s16(field::stats + 2 * static_cast<std::size_t>(i)) * percent / 100); };
    chr->SetAtk(stat(0));
    chr->SetInt(stat(1));
    chr->SetDef(stat(2));
    chr->SetRes(stat(3));
    chr->SetSpd(stat(4));
    chr->SetCap(stat(5));

    chr->SetShadowSize(static_cast<float>(record.s32(field::shadow)));
    chr->SetModelScale(static_cast<float>(record.s32(field::scale)));
    chr->SetChrId(enemyId);
    chr->ClearAll();
    chr->SetCapacity(12);
    for (int i = 0; i < 12; ++i) {
        const std::uint16_t skill = record.u16(field::skills + 4 * static_cast<std::size_t>(i));
        // Zero marks an empty entry. The loop still goes on, as a later entry may hold a skill.
        if (skill != 0)
            chr->AddSkill(skill);
    }

    chr->SetState(0);
    placeAt(chr, x, z);
    chr->hitMode = 1;
    chr->SetObjKind(3);
    chr->SetTarget(nullptr);
    chr->SetAiSubMode(1);
    // Starts as -1, meaning unset. For a boss part, entry 2 is overwritten with the part number
    // once creation is done.
    for (int i = 0; i < 3; ++i)
        chr->SetEnemyWork(i, -1);
    chr->SetEnemyPhaseWork(-1);
    chr->facing = 0.0f;
    chr->SetAiProgram(record.s16(field::aiProgram));
    chr->SetMoveAi(record.s32(field::moveAi));

    // The body's width and height from its shape row in the facing direction.
    const int shapeRow = record.u8(field::bodyRow);
    const int cells = bodyShapeTable().GetCellCount(shapeRow);
    int minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    // Lets the first cell found set the limits. Starting from zero instead would pull the origin
    // in: a shape covering only x 1 to 2 would come out 3 wide rather than 2. Without any cell the
    // size stays 0.
    bool any = false;
    for (int i = 0; i < cells; ++i) {
        int cx = 0;
        int cz = 0;
        if (!bodyShapeTable().GetCell(shapeRow, 0, i, &cx, &cz))
            continue;
        minX = any ? std::min(minX, cx) : cx;
        maxX = any ? std::max(maxX, cx) : cx;
        minZ = any ? std::min(minZ, cz) : cz;
        maxZ = any ? std::max(maxZ, cz) : cz;
        any = true;
    }
    chr->SetModelVector(any ? static_cast<float>(maxX - minX + 1) : 0.0f, 0.0f,
                        any ? static_cast<float>(maxZ - minZ + 1) : 0.0f);
    chr->SetBodySize(record.u8(field::bodyKind));

    if (chr->GetAiProgram() == 9 || chr->GetAiProgram() == 20)
        chr->AddEffect(5, 1, 1, 3);

    chr->SetTurnValue(record.u8(field::turnValue));
    chr->CChrTurn::value = record.u8(field::turnValue);
    chr->hold = 0;
    chr->turnState = 0;

    // Model slots run 7 ahead of character slots. The object makers keep the same distance with 57
    // and 77 for bases 50 and 70.
    chr->modelSlot = static_cast<std::int16_t>(modelSlot);
    chr->dropItemId = 0;
    chr->SetRecordParam(record.s16(field::recordParam));
    chr->SetModelValue(record.u16(field::model));
    chr->SetMotion(0);
    presentation().sndLoadCharacterCueSheet(enemyId);

    chr->SetTriggerMode(1);
    chr->SetRangeTable(record.s16(field::rangeTable));
    chr->SetRangeRow(record.s16(field::rangeRow));
    chr->SetTriggerCount(record.s16(field::triggerCount));
    chr->SetSkillId(record.s16(field::skillId));
    chr->SetMoveKind(record.s16(field::moveKind));
    chr->SetMoveRow(record.s16(field::moveRow));
    chr->SetAreaMode(1);
    chr->SetActKind(1);
    // Ends the setup in mode 0 after the 1 set above. dunSpawnBossParts puts the boss itself back
    // to 1 afterwards.
    chr->SetTriggerMode(0);
    chr->SetAttackSeq(record.s8(field::attackSeq));

    // A follower stands in its boss's cell; entering it here would compete with the boss for that
    // cell.
    if (!isFollower)
        mapMoveChrCells(x, z, x, z, 3, chr);
    chr->SetFaction(record.u8(field::faction));
}

// ---- cells ----------------------------------------------------------------------------------------

bool dunPickRandomCell(int* x, int* z, int x0, int z0, int x1, int z1)
{
    return pickCell(x, z, x0, z0, x1, z1, kRandomCellDraws, freeCell);
}

// Keeps ids 81 to 85 from standing side by side, in any mix of the five. Only the four straight
// neighbours count, so diagonal ones are allowed. Other ids suit any cell.
bool dunCellSuitsEnemy(int x, int z, int enemyId)
{
    if (!isId81To85(enemyId))
        return true;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
        const CHR_BASE* chr = dunGetCellChr(z + step[1], x + step[0]);
        if (chr && chr->IsActive() && chr->GetObjKind() == 3 && isId81To85(chr->GetChrId()))
            return false;
    }
    return true;
}

// The index is relative to the item range. On false nothing has been placed, and the caller may
// use the same index again.
bool dunPlaceItemObject(int index, int x, int z, const ItemRecord& item)
{
    if (index < 0 || index >= kRangeSize || item.id == 0 || !dunCanPlaceItem(z, x, 0))
        return false;
    makeItemObject(kItemFirst + index, x, z, item);
    return true;
}

// Tells whether an object on this cell would leave the ways around it open. The neighbourhood
// becomes a nine-bit mask of blocked cells: bits 0 to 2 are the row at z - 1, bit 4 is the cell
// itself, bits 6 to 8 the row at z + 1, each with x rising.
bool dunPinchTestOk(int x, int z)
{
    int mask = 0;
    int bit = 0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx, ++bit)
            if (blockedForPinch(x + dx, z + dz))
                mask |= 1 << bit;
    // The four corners of a room, each with two full walls meeting: 295 is bits 0, 1, 2, 5 and 8.
    // The tests below would refuse them, though an object in a corner blocks no way through.
    if (mask == 295 || mask == 484 || mask == 457 || mask == 79)
        return true;
    auto b = [mask](int i) { return (mask >> i & 1) != 0; };
    // An open side neighbour is a gap if a blocked corner next to it faces another blocked cell
    // across the way. Mask 5, bits 0 and 2, is a doorway and is refused; mask 7, a plain wall,
    // passes because bit 1 is closed.
    if (!b(1) && ((b(0) && (b(2) || b(5) || b(8))) || (b(2) && (b(0) || b(3) || b(6)))))
        return false;
    if (!b(5) && ((b(2) && (b(6) || b(7) || b(8))) || (b(8) && (b(0) || b(1) || b(2)))))
        return false;
    // The same rule for the two remaining sides, z + 1 and x - 1.
    const bool lowOk = b(7) || !((b(6) && (b(2) || b(5) || b(8))) || (b(8) && (b(0) || b(3) || b(6))));
    const bool leftOk = b(3) || !((b(0) && (b(6) || b(7) || b(8))) || (b(6) && (b(0) || b(1) || b(2))));
    return lowOk && leftOk;
}

bool dunPickObjectCell(int* x, int* z, int x0, int z0, int x1, int z1)
{
    // freeCell is asked first, so the nine lookups of the pinch test are spent only on cells that
    // could be used at all.
    return pickCell(x, z, x0, z0, x1, z1, 50, [](int cx, int cz) { return freeCell(cx, cz) && dunPinchTestOk(cx, cz); });
}

bool dunHasFreeCell()
{
    for (int z = 0; z < kMapSide; ++z)
        for (int x = 0; x < kMapSide; ++x)
            if (freeCell(x, z))
                return true;
    return false;
}

// The looser test for summoned enemies. It does not ask for room floor, so passages qualify. An
// occupant of kind 4, the kind the random item pass counts, does not bar the cell.
bool dunCellIsPlaceable(int x, int z)
{
    const DunCell* cell = dunGetCellRecord(z, x);
    if (cell->readOnly)
        return false;
    if (cell->kind >= 4 && cell->kind <= 6)
        return false;
    if (cell->occupantKind >= 1 && cell->occupantKind <= 6 && cell->occupantKind != 4)
        return false;
    return cell->terrain != 1 && cell->terrain != 2;
}

// ---- objects --------------------------------------------------------------------------------------

void dunMakeBreakable(int counter, int x, int z, int definition)
{
    // The slot is looked up before the counter is checked, but the pointer is used only once both
    // have passed. An active slot is left as it is.
    CHR_BASE* chr = mapGetChrSlot(kObjectFirst + counter);
    if (counter < 0 || counter >= kRangeSize || !chr || chr->IsActive() || definition < 0 || definition >= 6)
        return;
    const BreakableDefinition& d = kBreakables[definition];
    activateObject(chr, x, z, 5, 57 + counter, d.modelOffset + 4);
    chr->SetBaseMaxHp(static_cast<std::uint64_t>(d.hp));
    chr->SetHp(static_cast<std::uint64_t>(d.hp), 0);
    chr->hitMode = static_cast<std::uint32_t>(d.hitMode);
    mapMoveChrCells(x, z, x, z, 5, chr);
}

void dunMakeItemBreakable(int counter, int x, int z, int itemId, int look)
{
    CHR_BASE* chr = mapGetChrSlot(kObjectFirst + counter);
    if (counter < 0 || counter >= kRangeSize || !chr || chr->IsActive())
        return;
    activateObject(chr, x, z, 5, 57 + counter, look);
    chr->SetBaseMaxHp(3);
    chr->SetHp(3, 0);
    chr->hitMode = 2;
    // Both the id and the complete record are kept, and both are written after activateObject,
    // which resets the id.
    chr->dropItemId = static_cast<std::uint32_t>(itemId);
    dunMakeFloorItem(runGetFloorId(), itemId, &chr->itemRecord);
    mapMoveChrCells(x, z, x, z, 5, chr);
}

// Rolls the treasure slots in order and takes the first that succeeds, so earlier slots reduce the
// odds of later ones: two slots of 50 give 50 and 25 percent. If none succeeds, the result is the
// money item.
int dunBoxItem(int floorId, int treasureRow)
{
    (void)floorId;
    for (int slot = 0; slot < kTreasureSlots; ++slot) {
        // The draw runs from 1 to 100 and wins when it does not exceed the chance, so 30 wins on 1
        // to 30 and 100 wins every time. A zero chance is passed over without a draw.
        const int chance = static_cast<int>(groupGetTreasureChance(treasureRow, slot));
        if (chance == 0 || chance < mgsRandInt(1, 100))
            continue;
        // The first eight slots name a fixed item. Later ones only set the chance, and the item is
        // then chosen from the floor's own item table.
        if (slot < 8) {
            const int id = groupGetTreasureItem(treasureRow, slot);
            return id <= 0 ? kMoneyItem : id;
        }
        std::int32_t money = 0;
        const int id = groupChooseItem(floorTable().GetItemTableIndex(floorId), &money);
        return id <= 0 ? kMoneyItem : id;
    }
    return kMoneyItem;
}

// Creates a box with its contents already decided, so what it holds is fixed at spawn time and not
// when it is opened.
void dunMakeBox(int floorId, int counter, int x, int z, int row, int trapFlag)
{
    CHR_BASE* chr = mapGetChrSlot(kBoxFirst + counter);
    if (counter < 0 || counter >= kRangeSize || !chr || chr->IsActive())
        return;
    // Zero is not a row of its own but a request to draw from the floor's drop rows. With no rows
    // listed, index 0 is asked for.
    if (row == 0) {
        const int rows = floorTable().GetDropRowCount(floorId);
        row = floorTable().GetDropRow(floorId, rows > 0 ? mgsRandInt(0, rows - 1) : 0);
    }
    constexpr int kLooks[3] = {6, 7, 8};
    const int kind = groupGetChestKind(row);
    const int look = kLooks[kind >= 0 && kind <= 2 ? kind : 0];
    // At least one hit point, even if the table gives zero or less.
    const int hp = std::max(groupGetChestValue(row), 1);
    const int itemId = dunBoxItem(floorId, row);
    ItemRecord item;
    dunMakeFloorItem(floorId, itemId, &item);
    item.SetDamaged(dunDropDamagedFlag(&item) != 0);
    activateObject(chr, x, z, 6, 77 + counter, look);
    chr->hitMode = 2;
    chr->SetBaseMaxHp(static_cast<std::uint64_t>(hp));
    chr->SetHp(static_cast<std::uint64_t>(hp), 0);
    chr->dropItemId = static_cast<std::uint32_t>(itemId);
    chr->itemRecord = item;
    chr->SetActionWork(trapFlag == 1 ? trapPickKind() : 0);
    mapMoveChrCells(x, z, x, z, 6, chr);
}

namespace {

// Makes a panel or gate and returns its slot, or -1 if none was made. Unlike the other makers it
// does not enter the object in the map cells; the link is the slot number that the caller writes
// into the cell.
int makeFlatObject(int counter, int x, int z, int look, int kind)
{
    if (counter < 0 || counter >= kRangeSize)
        return -1;
    const int slot = kObjectFirst + counter;
    CHR_BASE* chr = mapGetChrSlot(slot);
    if (!chr || chr->IsActive())
        return -1;
    activateObject(chr, x, z, kind, 57 + counter, look);
    chr->SetBaseMaxHp(1);
    chr->hp = 0;
    return slot;
}

} // namespace

int dunMakePanelObject(int counter, int x, int z, int look)
{
    return makeFlatObject(counter, x, z, look, 7);
}

int dunMakeGateObject(int counter, int x, int z, int look)
{
    return makeFlatObject(counter, x, z, look, 8);
}

// ---- the enemy bag and summons --------------------------------------------------------------------

void dunFillEnemyBag(int floorId)
{
    // Unused places are set to zero, so ids from a previous floor with more enemies cannot be
    // drawn.
    const int count = groupGetEnemyCount(floorId);
    for (int i = 0; i < 12; ++i)
        bag.ids[i] = i < count ? groupGetEnemyId(floorId, i) : 0;
}

// Returns a random id from the bag, avoiding the one returned last if there is another. Nothing is
// removed: the bag is only shuffled. Zero means it has nothing to give.
int dunTakeFromBag(int count)
{
    count = std::clamp(count, 0, 12);
    if (count == 0)
        return 0;
    for (int i = 0; i < count; ++i)
        std::swap(bag.ids[i], bag.ids[mgsRandInt(0, count - 1)]);
    // These two flags guarantee that the draw below can end. If only zeros were present, or the
    // last id were barred while being the only one, it would loop forever.
    bool other = false;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        any = any || bag.ids[i] != 0;
        other = other || (bag.ids[i] != 0 && bag.ids[i] != bag.lastId);
    }
    if (!any)
        return 0;
    int id;
    // With ids 4, 7 and 0 and 4 drawn last, only 7 can come out. With 4 alone, it is allowed to
    // repeat.
    do
        id = bag.ids[mgsRandInt(0, count - 1)];
    while (id == 0 || (other && id == bag.lastId));
    bag.lastId = id;
    return id;
}

// Creates up to four enemies on the straight neighbours of a cell and returns how many. The new
// slots are listed for dunSummonStep, which then lets them appear one after another.
int dunSummonAround(int x, int z)
{
    for (int& s : bag.summons)
        s = -1;
    bag.summonCount = 0;
    bag.summonPos = 0;
    bag.summonState = 0;
    const int floorId = runGetFloorId();
    const int c = groupGetEnemyCount(floorId);
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
        const int cx = x + step[0];
        const int cz = z + step[1];
        if (!dunCellIsPlaceable(cx, cz) || c == 0)
            continue;
        // Draws straight from the floor's table and not from the bag, so the same enemy may come
        // several times and lastId is not affected.
        const int id = groupGetEnemyId(floorId, mgsRandInt(0, c - 1));
        const int slot = mapFindFreeChrSlot(0, 16);
        if (id == 0 || slot < 0)
            continue;
        dunCreateEnemy(cx, cz, id, slot, slot + 7, 0, 0, 0);
        // The list is filled from the front without gaps, and the places after it keep the -1 set
        // at the start.
        bag.summons[bag.summonCount++] = slot;
    }
    return bag.summonCount;
}

// To be called repeatedly until it returns false. State 1 starts the next enemy's appearance and
// state 2 waits for it to finish, so only one is shown at a time. At the end it resets its
// position but not the list, so a further call would show the same enemies again.
bool dunSummonStep()
{
    switch (bag.summonState) {
    case 0:
        bag.summonPos = 0;
        bag.summonState = 1;
        [[fallthrough]];
    case 1:
        while (bag.summonPos < 4 && bag.summons[bag.summonPos] < 0)
            ++bag.summonPos;
        if (bag.summonPos >= 4)
            break;
        presentation().summonAppear(mapGetChrSlot(bag.summons[bag.summonPos]));
        bag.summonState = 2;
        return true;
    case 2:
        if (!presentation().summonAppearDone())
            return true;
        ++bag.summonPos;
        bag.summonState = 1;
        if (bag.summonPos < 4)
            return true;
        break;
    default:
        break;
    }
    bag.summonState = 0;
    bag.summonPos = 0;
    return false;
}

// Asked before adding an enemy: ids 51 to 55 may have one other of their group present, making two
// in all, while 111 to 115 allow none. Active slots across the whole table are counted, not just
// the enemy range.
bool dunEnemyLimitOk(int enemyId)
{
    auto countIn = [](int low, int high) {
        int n = 0;
        for (int i = 0; i < kMapChrSlots; ++i) {
            const CHR_BASE* chr = mapGetChrSlot(i);
            if (chr->IsActive() && chr->GetChrId() >= low && chr->GetChrId() <= high)
                ++n;
        }
        return n;
    };
    if (enemyId >= 51 && enemyId <= 55)
        return countIn(51, 55) <= 1;
    if (enemyId >= 111 && enemyId <= 115)
        return countIn(111, 115) == 0;
    return true;
}

// Puts the slot's model back at its character's position, unrotated, at scale 1 and looping
// animation 0. Returns false when there is no model object to work on.
bool dunStandSlotModel(const CHR_BASE* chr)
{
    CModel* model = chrGetModel(chr);
    if (model == nullptr || !model->hasObject())
        return false;
    model->detach();
    model->attach(nullptr, nullptr);
    Sys3dModel* work = model->getModelWork();
    sys3dSetModelPosition(work, chr->position[0], chr->position[1], chr->position[2]);
    sys3dSetModelRotationDegrees(work, 0.0f, 0.0f, 0.0f);
    sys3dSetModelScale(work, 1.0f, 1.0f, 1.0f);
    ism2ObjPlayAnimation(model->object(), 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 0);
    ism2ObjSetAnimationSpeed(model->object(), chrGetMotionSpeed(chr, 0));
    return true;
}

namespace {

// Fits the function to the job signature and drops its result, so a slot without a model is passed
// over quietly.
void resetSlotModelJob(void* argument) { dunStandSlotModel(static_cast<const CHR_BASE*>(argument)); }

} // namespace

void dunResetSlotModels(int first, int count)
{
    for (int i = std::max(first, 0); i < first + count && i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (!chr || !chr->IsActive())
            continue;
        // The model is changed through a main thread job, which receives the slot's character by
        // pointer.
        modelRunOnMainThread(resetSlotModelJob, chr);
        // A panel keeps the motion it is in; every other slot starts over.
        if (chr->GetObjKind() != 7)
            chr->SetMotion(0);
    }
}

// ---- teardown -------------------------------------------------------------------------------------

void dunReleaseFloor()
{
    // Must happen while the boss's slot is still alive: its hit points go to the run, from which
    // the next floor's boss is set up.
    if (CHR_BASE* boss = chrGetVorlanth()) {
        VorlanthRecord& head = runGet().head;
        runSetBossHp(boss->GetHp());
        vorlanthRecordTable().StoreRecord(head);
    }
    mapObjModelsReleaseAll();
    // The map objects' models and the common model data they were built from.
    preloadReleaseAll();
    CAvatar* avatar = getPlayerAvatar();
    avatar->setExpression(1, 0);
    presentation().avatarSetColor(1.0f, 1.0f, 1.0f, 1.0f);
    avatar->hideAll();
    // The player and the support character outlive the floor, so their running activity is stopped
    // here instead of ending with the slots.
    chrGetPlayer()->StopAll();
    chrGetCurrentSupport()->StopAll();
    for (int i = 0; i < kOptAvatars; ++i) {
        getOptAvatar(i)->setExpression(1, 0);
        getOptAvatar(i)->hideAll();
    }
    mapReleaseChrSlots();
    mapReleaseAllChrSlots();
    // The boss pointer refers to one of the slots just released. Clearing it also makes
    // dunResolveEnemyId report no companions until a new boss is registered.
    chrSetVorlanth(nullptr);
    iconRelease();
    dunDestroyMapModels();
    sndUnloadAllCueSheets();
    overlayRelease();
    chrGetPlayer()->SetDashing(0);
    chrGetPlayer()->SetDashCount(0);
    presentation().msgWindowCloseAfter(0);
    // The floor's clear colour goes with it: the screens after the run clear to black.
    gfxSetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}
