/*
 * Answers who may stand on, enter or leave a map cell, and keeps the cells' occupants in step with
 * the characters. Step tests combine map bounds, cell kind, terrain class and occupants; the
 * placement tests and the ring search build on them. Large characters cover several cells, taken
 * from a range table as offsets around their own cell. The player's dash watch compares the
 * surroundings of two successive cells, and the line walk lists the cells between two points.
 * Functions named map take (x, z), while the dun cell functions take (z, x), so the order swaps at
 * those calls.
 */
#include "GameLayer/dungeon/GridOccupancy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/Directions.h"
#include "SystemLayer/core/math/MgsRandom.h"

// While its bounds are still zero, a walk stores just the starting cell: any further column is
// either below lowColumn 0 or not below columnEnd 0.
CellLine cellLineGlobal{};

namespace {

// Walkability of terrain classes 0..4 (1 = walkable).
constexpr int kStepTable[5] = {0, 0, 0, 1, 1};
// Flyers pass classes 2 and 3 but not 4, which ordinary walkers can enter. Floaters pass class 0
// as well, and class 1 is closed in all the tables.
constexpr int kFlyerTable[5] = {0, 0, 1, 1, 0};
constexpr int kFloaterTable[5] = {1, 0, 1, 1, 0};
constexpr int kCornerTable[5] = {0, 0, 1, 1, 0};

// A class outside 0 to 4 counts as closed, which also keeps the index inside the table.
bool walkable(const int (&table)[5], int terrainClass)
{
    return terrainClass >= 0 && terrainClass < 5 && table[terrainClass] == 1;
}

bool inMap(int x, int z)
{
    const DungeonMap* map = dunGetMap();
    return x >= 0 && z >= 0 && x < map->width && z < map->height;
}

int terrainClassAt(int x, int z)
{
    return dunGetTerrainClass(z, x, 0);
}

// The cells of every ring, ring after ring, and where each ring starts.
struct RingTables {
    // Ring r has 8 * r cells, so rings 1 to 49 and the centre make 1 + 8 * 49 * 50 / 2 = 9801
    // entries. Offsets reach 49 at most and fit a signed byte.
    std::int8_t dx[1 + 8 * (kRingCount - 1) * kRingCount / 2];
    std::int8_t dz[1 + 8 * (kRingCount - 1) * kRingCount / 2];
    int first[kRingCount];
    int count[kRingCount];
    int multiplierIndex;
    int forwards;
    bool built;
};

RingTables g_rings{};

// The search starts at entry (multiplier * ring) and steps backwards.
constexpr int kRingMultipliers[8] = {5, 4, 3, 2, 1, 0, 7, 6};

DashCell readDashCell(int x, int z, bool centre)
{
    const DunCell* cell = dunGetCellRecord(z, x);
    DashCell snapshot;
    // The centre's terrain is stored as 0 because dashWatchCheck compares terrain on the diagonals
    // only.
    snapshot.terrain = centre ? 0 : static_cast<std::int16_t>(cell->terrain);
    snapshot.flags = cell->flags;
    snapshot.occupant = cell->occupantKind;
    return snapshot;
}

void takeDashSnapshot(CDashCtrl& ctrl, int x, int z)
{
    // Index 0 is the present cell and index 1 the one before. The shift has to come first, or the
    // older view would be overwritten.
    std::memcpy(ctrl.neighbours[1], ctrl.neighbours[0], sizeof ctrl.neighbours[0]);
    ctrl.centre[1] = ctrl.centre[0];
    for (int d = 0; d < 8; ++d)
        ctrl.neighbours[0][d] = readDashCell(x + dirGetDx(d), z + dirGetDy(d), false);
    ctrl.centre[0] = readDashCell(x, z, true);
}

} // namespace

BodyPattern bodyPattern(int table, int row, int direction)
{
    BodyPattern pattern;
    const DataTableHeader* header = dataTableGet(table);
    if (row < 0)
        return pattern;
    // The limit is on cells stored, not columns read: an empty column is skipped without using up
    // room, and the first column the table refuses ends the pattern.
    for (std::uint32_t column = 0; pattern.count < kBodyCellCapacity; ++column) {
        std::int16_t dx = 0;
        std::int16_t dz = 0;
        if (!dataTableGetCell(header, static_cast<std::uint32_t>(row), direction, column, &dx, &dz))
            break;
        if (dx == kDataTableEmptyCell || dz == kDataTableEmptyCell)
            continue;
        pattern.dx[pattern.count] = dx;
        pattern.dz[pattern.count] = dz;
        ++pattern.count;
    }
    return pattern;
}

BodyPattern chrBodyPattern(const CHR_BASE& chr, int direction)
{
    return bodyPattern(chr.GetRangeTable(), chr.GetRangeRow(), direction);
}

bool chrIsLarge(const CHR_BASE& chr)
{
    return chr.GetBodySize() != 0;
}

// ---- step tests ---------------------------------------------------------------------------------

bool mapCanStep(int x, int z, int fromX, int fromZ, int moverKind, int flyer, int floater, int ignoreTerrain)
{
    if (!inMap(x, z))
        return false;
    const DunCell* target = dunGetCellRecord(z, x);
    // Kind 1 is the player, who may step onto stairs, exits and blocked kinds as far as this test
    // goes. For the player the cell being left is tested instead, since it can end a dash.
    if (moverKind != 1) {
        if (target->kind == kCellKindStairs || target->kind == kCellKindExit || target->kind == kCellKindBlocked)
            return false;
    } else if (mapDashStopsAt(fromX, fromZ)) {
        return false;
    }
    if (x != fromX && z != fromZ) {
        const DunCell* origin = dunGetCellRecord(fromZ, fromX);
        if ((origin->flags & kCellRoom) == 0 || (target->flags & kCellRoom) == 0) {
            // The two corners beside a diagonal step and its target.
            int d = dirFromDelta(x - fromX, z - fromZ);
            static constexpr int kWanted[3] = {2, 3, 2};
            for (int k = 0; k < 3; ++k) {
                // Gives the directions d - 1, d and d + 1, wrapped to 0..7: for d = 0 they are 7,
                // 0 and 1. The target must be class 3 and both corners class 2. Two room cells
                // skip this test.
                int dir = (d + 7 + k) % 8;
                if (terrainClassAt(fromX + dirGetDx(dir), fromZ + dirGetDy(dir)) != kWanted[k])
                    return false;
            }
        }
    }
    // ignoreTerrain lifts this class test alone; block marks, occupants and gates still refuse the
    // step. When both flags are set, floater wins over flyer.
    if (ignoreTerrain == 0) {
        int c = terrainClassAt(x, z);
        const int(&table)[5] = floater != 0 ? kFloaterTable : (flyer != 0 ? kFlyerTable : kStepTable);
        if (!walkable(table, c))
            return false;
    }
    if (target->blockMarks != 0)
        return false;
    // The player swaps places with the support character.
    if (moverKind == 1 && target->occupantKind == 2)
        return true;
    if (target->occupantKind != 0)
        return false;
    // A gate cell lets a mover in only while its param1 is 0.
    return !(target->kind == kCellKindGate && target->param1 != 0);
}

bool mapCanEnterCell(int x, int z, int moverKind)
{
    // Origin and target are the same cell, so the diagonal test drops out and only the cell itself
    // is judged.
    return mapCanStep(x, z, x, z, moverKind, 0, 0, 0);
}

bool mapCanMoveChr(int x, int z, int fromX, int fromZ, CHR_BASE& chr, int flyer, int floater, int ignoreTerrain)
{
    if (!chrIsLarge(chr))
        return mapCanStep(x, z, fromX, fromZ, 0, flyer, floater, ignoreTerrain);
    // Direction 4 is also what mapClearChrCells uses. The two must agree, or the cells saved below
    // would not be the cells cleared.
    BodyPattern body = chrBodyPattern(chr, 4);
    if (x == fromX && z == fromZ) {
        for (int i = 0; i < body.count; ++i) {
            int bx = x + body.dx[i];
            int bz = z + body.dz[i];
            // A cell the character already holds counts as free; otherwise its own body would
            // block it from staying.
            bool own = dunGetCellChr(bz, bx) == &chr && dunGetCellOccupantKind(bz, bx) == chr.GetObjKind();
            if (!own && !mapCanStep(bx, bz, bx, bz, 0, flyer, floater, ignoreTerrain))
                return false;
        }
        return true;
    }
    // Lift the body off its cells, test the new ones, and put back exactly
    // what the origin cells held.
    struct Held {
        std::int8_t kind;
        CHR_BASE* occupant;
    } held[kBodyCellCapacity];
    // All cells are saved before any is cleared, because the old and new positions of a body
    // usually overlap.
    for (int i = 0; i < body.count; ++i) {
        const DunCell* cell = dunGetCellRecord(fromZ + body.dz[i], fromX + body.dx[i]);
        held[i] = {cell->occupantKind, cell->occupant};
    }
    mapClearChrCells(fromX, fromZ, dunGetCellOccupantKind(fromZ, fromX), &chr);
    bool ok = true;
    // Every body cell makes the same step as the whole body. The loop ends at the first refusal,
    // but the restore below runs either way.
    for (int i = 0; i < body.count && ok; ++i)
        ok = mapCanStep(x + body.dx[i], z + body.dz[i], fromX + body.dx[i], fromZ + body.dz[i], 0, flyer, floater,
                        ignoreTerrain);
    for (int i = body.count - 1; i >= 0; --i) {
        DunCell* cell = dunGetCellRecord(fromZ + body.dz[i], fromX + body.dx[i]);
        if (cell->readOnly == 0) {
            cell->occupantKind = held[i].kind;
            cell->occupant = held[i].occupant;
        }
    }
    return ok;
}

bool mapCanCutCorner(int x, int z, int fromX, int fromZ)
{
    if (!inMap(x, z))
        return false;
    if (x == fromX || z == fromZ)
        return true;
    // Going from (4, 4) to (5, 5), cells (4, 5) and (5, 4) must both be class 2 or 3. Occupants
    // are not looked at.
    return walkable(kCornerTable, terrainClassAt(fromX, z)) && walkable(kCornerTable, terrainClassAt(x, fromZ));
}

bool mapDashStopsAt(int x, int z)
{
    PC_CHR* player = chrGetPlayer();
    // A dash count of 0 does not stop, so a dash can begin on a cell with flag bit 7.
    if (player->IsDashing() != 1 || player->GetDashCount() <= 0 || !dunTestCellFlagBit(z, x, 7))
        return false;
    // Bit 3 of the dash state lets the dash run on where the cell also has flag bit 4.
    return !((player->GetDashState() & 0x8) != 0 && dunTestCellFlagBit(z, x, 4));
}

bool mapCellHasActiveObject(int x, int z)
{
    return dunCellObjectActive(z, x) > 0;
}

// ---- occupancy ------------------------------------------------------------------------------------

void mapPlaceItem(int x, int z, int itemId, CHR_BASE* object)
{
    dunSetCellItem(z, x, itemId, object);
}

void mapClearCell(int x, int z)
{
    dunSetCellOccupant(z, x, 0, nullptr);
}

void mapClearChrCells(int x, int z, int, CHR_BASE* chr)
{
    // Without a character, or with a one-cell one, just the named cell is cleared. Whoever stands
    // on the cells is not checked.
    if (chr == nullptr || !chrIsLarge(*chr)) {
        mapClearCell(x, z);
        return;
    }
    BodyPattern body = chrBodyPattern(*chr, 4);
    for (int i = 0; i < body.count; ++i)
        mapClearCell(x + body.dx[i], z + body.dz[i]);
}

void mapClearBodyCells(int x, int z, int table, int row, int direction)
{
    BodyPattern body = bodyPattern(table, row, direction);
    for (int i = 0; i < body.count; ++i)
        mapClearCell(x + body.dx[i], z + body.dz[i]);
}

void mapClearChrBody(int x, int z, CHR_BASE& chr)
{
    // Uses the pattern for the present facing, where mapClearChrCells uses direction 4. The facing
    // must still be the one the body was placed with, or other cells may be cleared.
    mapClearBodyCells(x, z, chr.GetRangeTable(), chr.GetRangeRow(), dirFromAngle(chr.facing));
}

void mapMoveSmallChr(int x, int z, int fromX, int fromZ, int kind, CHR_BASE* chr)
{
    const DunCell* origin = dunGetCellRecord(fromZ, fromX);
    // The origin is freed only if it still holds this character, so one that has moved in
    // meanwhile is not wiped. Kind 4 is looked up in the cell's separate map object field.
    bool holds = kind == 4 ? origin->mapObject == chr : (origin->occupantKind == kind && origin->occupant == chr);
    if (holds)
        dunSetCellOccupant(fromZ, fromX, kind == 4 ? 4 : 0, nullptr);
    // An inactive character leaves its origin but is not put on the target.
    if (chr == nullptr || chr->IsActive() != 0)
        dunSetCellOccupant(z, x, kind, chr);
}

void mapMoveChrCells(int x, int z, int fromX, int fromZ, int kind, CHR_BASE* chr)
{
    if (chr == nullptr || !chrIsLarge(*chr)) {
        mapMoveSmallChr(x, z, fromX, fromZ, kind, chr);
        return;
    }
    // The old cells are cleared before the new ones are set; the other way round, cells shared by
    // both positions would end up empty.
    mapClearChrCells(fromX, fromZ, kind, chr);
    BodyPattern body = chrBodyPattern(*chr, 4);
    for (int i = 0; i < body.count; ++i) {
        int bx = x + body.dx[i];
        int bz = z + body.dz[i];
        dunSetCellOccupant(bz, bx, kind, chr);
        // Origin and target are the same cell here: the mark just set is taken off and put back
        // only if the character is active, so an inactive one leaves no cells behind.
        mapMoveSmallChr(bx, bz, bx, bz, kind, chr);
    }
}

void mapMoveChrBody(int x, int z, int fromX, int fromZ, CHR_BASE& chr)
{
    int direction = dirFromAngle(chr.facing);
    mapClearBodyCells(fromX, fromZ, chr.GetRangeTable(), chr.GetRangeRow(), direction);
    BodyPattern body = chrBodyPattern(chr, direction);
    for (int i = 0; i < body.count; ++i)
        dunSetCellOccupant(z + body.dz[i], x + body.dx[i], chr.GetObjKind(), &chr);
}

// Clears cells whose occupant now stands elsewhere. A character at (5, 5) still noted on (4, 5)
// loses that cell unless its body covers it. Occupants with hit group 0 or the no-grid flag are
// passed over and keep their cells.
void mapPurgeStaleOccupants()
{
    const DungeonMap* map = dunGetMap();
    for (int z = 0; z < map->height; ++z)
        for (int x = 0; x < map->width; ++x) {
            CHR_BASE* occupant = dunGetCellChr(z, x);
            if (occupant == nullptr || occupant->GetHitGroup() == 0 || occupant->GetNoGridFlag() != 0)
                continue;
            bool keep = x == occupant->cellX && z == occupant->cellZ;
            if (!keep && chrIsLarge(*occupant)) {
                BodyPattern body = chrBodyPattern(*occupant, 4);
                for (int i = 0; i < body.count && !keep; ++i)
                    keep = x == occupant->cellX + body.dx[i] && z == occupant->cellZ + body.dz[i];
            }
            if (!keep)
                mapClearCell(x, z);
        }
}

// ---- placement tests on (z, x) ----------------------------------------------------------------

bool dunCanPlaceItem(int z, int x, int mode)
{
    if (mapCellHasActiveObject(x, z) || !mapCanEnterCell(x, z, 0))
        return false;
    const DunCell* cell = dunGetCellRecord(z, x);
    // Mode 1 asks for cell kind 7 and skips the room and spawn tests that the other modes need.
    if (mode == 1)
        return cell->kind == 7;
    return cell->kind == 0 && (cell->flags & kCellRoom) != 0 && dunIsSpawnFree(z, x);
}

bool dunCanDropItem(int z, int x)
{
    // Neither occupants nor block marks are tested, so an item may drop where a character stands.
    // Unlike dunCanPlaceItem, it needs no room, but only terrain class 3 will do.
    return !mapCellHasActiveObject(x, z) && dunGetTerrainClass(z, x, 0) == 3 && dunGetCellRecord(z, x)->kind == 0 &&
           dunIsSpawnFree(z, x);
}

bool dunCanPlaceObject(int z, int x)
{
    if (mapCellHasActiveObject(x, z) || !mapCanEnterCell(x, z, 0))
        return false;
    int kind = dunGetCellRecord(z, x)->kind;
    return (kind == 0 || kind == 1) && dunIsSpawnFree(z, x);
}

bool mapPickWarpCell(int fromX, int fromZ, int* x, int* z)
{
    const auto fits = [&](int cx, int cz) {
        return (cx != fromX || cz != fromZ) && dunCanPlaceObject(cz, cx) && mapCanEnterCell(cx, cz, 0);
    };
    int candidates = 0;
    for (int cz = 0; cz < 50; ++cz)
        for (int cx = 0; cx < 50; ++cx)
            candidates += fits(cx, cz) ? 1 : 0;
    if (candidates == 0)
        return false;
    // One draw picks among the counted cells, and the second scan counts down to it: with 3
    // candidates, a pick of 2 takes the third. Because of the &&, pick falls only on cells that
    // fit.
    int pick = mgsRandInt(0, candidates - 1);
    for (int cz = 0; cz < 50; ++cz)
        for (int cx = 0; cx < 50; ++cx)
            if (fits(cx, cz) && pick-- == 0) {
                *x = cx;
                *z = cz;
                return true;
            }
    return false;
}

// ---- rings ----------------------------------------------------------------------------------------

void ringTableBuild()
{
    int at = 0;
    g_rings.first[0] = 0;
    g_rings.count[0] = 1;
    g_rings.dx[0] = 0;
    g_rings.dz[0] = 0;
    at = 1;
    auto put = [&](int dx, int dz) {
        g_rings.dx[at] = static_cast<std::int8_t>(dx);
        g_rings.dz[at] = static_cast<std::int8_t>(dz);
        ++at;
    };
    // Each ring starts at corner (-r, -r) and runs along the -z side, the +x side, the +z side and
    // back. The sides give 2r + 1, 2r, 2r and 2r - 1 cells, which makes 8r without counting a
    // corner twice.
    for (int r = 1; r < kRingCount; ++r) {
        g_rings.first[r] = at;
        g_rings.count[r] = 8 * r;
        for (int x = -r; x <= r; ++x)
            put(x, -r);
        for (int z = -r + 1; z <= r; ++z)
            put(r, z);
        for (int x = r - 1; x >= -r; --x)
            put(x, r);
        for (int z = r - 1; z >= -r + 1; --z)
            put(-r, z);
    }
    g_rings.multiplierIndex = 0;
    g_rings.forwards = 0;
    g_rings.built = true;
}

int ringGetCount(int ring)
{
    if (!g_rings.built)
        ringTableBuild();
    return ring >= 0 && ring < kRingCount ? g_rings.count[ring] : 0;
}

bool ringGetCell(int ring, int i, int* dx, int* dz)
{
    if (i < 0 || i >= ringGetCount(ring))
        return false;
    *dx = g_rings.dx[g_rings.first[ring] + i];
    *dz = g_rings.dz[g_rings.first[ring] + i];
    return true;
}

bool ringFindPlaceable(int* x, int* z, int x0, int z0, int firstRing, int lastRing)
{
    if (!g_rings.built)
        ringTableBuild();
    // Rings end at 49, enough to cover the grid from any cell.
    firstRing = std::max(firstRing, 0);
    lastRing = std::min(lastRing, kRingCount - 1);
    int multiplier = kRingMultipliers[g_rings.multiplierIndex];
    for (int c = firstRing; c <= lastRing; ++c) {
        int n = g_rings.count[c];
        for (int i = 0; i < n; ++i) {
            int step = g_rings.forwards != 0 ? i : -i;
            // Multiplier 5 starts straight towards +z: in ring 1 entry 5 is (0, 1), and the next
            // is 4, the corner (1, 1). Stepping back below 0 gives a negative remainder, so n is
            // added and the remainder taken again: -1 becomes 7.
            int entry = ((multiplier * c + step) % n + n) % n;
            int cx = x0 + g_rings.dx[g_rings.first[c] + entry];
            int cz = z0 + g_rings.dz[g_rings.first[c] + entry];
            if (dunCanPlaceObject(cz, cx)) {
                *x = cx;
                *z = cz;
                return true;
            }
        }
    }
    return false;
}

// ---- the player's dash watch ------------------------------------------------------------------

void dashWatchReset(int x, int z)
{
    CDashCtrl& ctrl = *chrGetPlayer();
    ctrl = CDashCtrl{};
    // Taken twice so that the present and previous views are equal and the first check finds no
    // terrain change.
    takeDashSnapshot(ctrl, x, z);
    takeDashSnapshot(ctrl, x, z);
}

int dashWatchCheck(int x, int z, int d)
{
    CDashCtrl& ctrl = *chrGetPlayer();
    ctrl.stopResult = 0;
    // Returns before the snapshot, so the previous view is still that of another cell while the
    // player stands in place.
    if (x == ctrl.lastCellX && z == ctrl.lastCellZ)
        return 0;
    takeDashSnapshot(ctrl, x, z);
    auto around = [d](int k) { return ((d + k) % 8 + 8) % 8; };
    constexpr std::uint16_t kFrontStops = kCellItem | kCellStairs | kCellDashFeature;
    bool stop = false;

    const DashCell& front = ctrl.neighbours[0][around(0)];
    if ((front.flags & kFrontStops) != 0)
        stop = true;
    // The player can swap places with the support character, so it stops the dash only when its HP
    // is 0.
    if (front.occupant == 2) {
        CHR_BASE* support = dunGetCellChr(z + dirGetDy(around(0)), x + dirGetDx(around(0)));
        if (support != nullptr && support->GetHp() == 0)
            stop = true;
    }
    for (int k : {-1, 1}) {
        const DashCell& diagonal = ctrl.neighbours[0][around(k)];
        const DashCell& before = ctrl.neighbours[1][around(k)];
        if ((diagonal.flags & kFrontStops) != 0 || diagonal.occupant != 0)
            stop = true;
        // A changed diagonal stops the dash unless it is now class 3. From 2 to 1 stops, from 2 to
        // 3 does not.
        if (diagonal.terrain != 3 && diagonal.terrain != before.terrain)
            stop = true;
    }
    for (int k : {-2, 2}) {
        const DashCell& side = ctrl.neighbours[0][around(k)];
        if ((side.flags & kCellPassage) != 0 || (side.occupant != 0 && side.occupant != 2))
            stop = true;
    }
    const DashCell& centre = ctrl.centre[0];
    if ((centre.flags & (kCellRoomEntrance | kCellDashFeature)) != 0)
        stop = true;
    // A passage end stops the dash, except on a cell that is itself passage and was entered from a
    // room; otherwise leaving a room would stop it at once.
    if ((centre.flags & kCellPassageEnd) != 0 &&
        !((centre.flags & kCellPassage) != 0 && (ctrl.centre[1].flags & kCellRoom) != 0))
        stop = true;

    // Recorded even when the dash stops, which is why the tests above set a flag and do not return
    // early.
    ctrl.lastCellX = x;
    ctrl.lastCellZ = z;
    ctrl.lastDir = d;
    if (padSchemeButtonReleased())
        stop = true;
    ctrl.stopResult = stop ? 1 : 0;
    return ctrl.stopResult;
}

// ---- lines of cells ------------------------------------------------------------------------------

int cellLineWalk(const CellLine& line, int x0, int z0, int x1, int z1, std::int8_t* outColumns, std::int8_t* outRows,
                 int count)
{
    int limit = count < 0 ? kCellLineCapacity : std::min(count, kCellLineCapacity);
    if (limit == 0)
        return 0;
    int sx = x1 >= x0 ? 1 : -1;
    int sz = z1 >= z0 ? 1 : -1;
    int dx = std::abs(x1 - x0);
    int dz = std::abs(z1 - z0);
    int x = x0;
    int z = z0;
    int stored = 0;
    auto store = [&] {
        outColumns[stored] = static_cast<std::int8_t>(x);
        outRows[stored] = static_cast<std::int8_t>(z);
        ++stored;
    };
    store();
    bool rowMajor = dx < dz;
    // Integer line stepping along the longer axis, where e decides when the shorter one moves too.
    // From (0, 0) to (4, 2), e runs 0, -4, 0, -4 and the cells are (0, 0), (1, 1), (2, 1), (3, 2),
    // (4, 2).
    int e = rowMajor ? 2 * dx - dz : 2 * dz - dx;
    while (stored < limit) {
        // Only a negative count ends the walk at the target; with a given count it runs on past
        // it.
        if (count < 0 && (rowMajor ? z == z1 : x == x1))
            break;
        bool stepped = e >= 0;
        if (rowMajor) {
            if (stepped)
                x += sx;
            if (x < line.lowColumn)
                break;
            z += sz;
        } else {
            x += sx;
            if (x < line.lowColumn)
                break;
            if (stepped)
                z += sz;
        }
        // The low bounds are inside and the end bounds outside. A cell beyond them ends the walk
        // unstored, but the starting cell is stored without this test.
        if (z < line.lowRow || x >= line.columnEnd || z >= line.rowEnd)
            break;
        store();
        if (rowMajor)
            e += 2 * dx - (stepped ? 2 * dz : 0);
        else
            e += 2 * dz - (stepped ? 2 * dx : 0);
    }
    return stored;
}

void cellLineBuild(CellLine& line, int x0, int z0, int x1, int z1, int count)
{
    // A negative count becomes the full capacity here, so the line does not end at the target as
    // in a direct walk, but at the bounds or when full.
    line.count = static_cast<std::int8_t>(
        cellLineWalk(line, x0, z0, x1, z1, line.columns, line.rows, count < 0 ? kCellLineCapacity : count));
}

void cellLineGet(const CellLine& line, int i, int* x, int* z)
{
    // An index past the line answers its last cell: with 5 cells, 9 reads entry 4. An empty line
    // reads entry 0, so callers should check the count first.
    int index = std::clamp(i, 0, std::max(line.count - 1, 0));
    *x = line.columns[index];
    *z = line.rows[index];
}

int cellLineCount(const CellLine& line)
{
    return line.count;
}

int cellLineFind(const CellLine& line, int x, int z)
{
    for (int i = 0; i < line.count; ++i)
        if (line.columns[i] == x && line.rows[i] == z)
            return i;
    return -1;
}
