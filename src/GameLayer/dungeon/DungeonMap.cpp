/*
 * Holds one dungeon floor in a single global record and answers questions about its cells. A floor
 * comes from a parsed map file or a generator; both fill the stored cells first, then derive
 * runtime cells, links, room numbers and the marked list. Stored cells keep the floor as built,
 * while play changes the runtime cells. Reads off the floor answer a shared fallback or a fixed
 * value, and cell writes there are dropped. Call dunMapReset before a build, which leaves old
 * spawn blocks in place; a generated floor also needs dunAddRoomGates or dunBuildTileShapes for
 * its tiles.
 */
#include "GameLayer/dungeon/DungeonMap.h"

#include <cmath>
#include <cstring>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

DungeonMap g_map{};
// Changes only when dunParseMapFile accepts a file; a refused file leaves the previous header
// here.
MapFileHeader g_lastHeader{};
// Shared by all reads off the floor, so a write to it would show up at every outside position. The
// setters go through writableCell to avoid that.
DunCell g_fallback{};

// The four orthogonal steps in direction order 0, 2, 4, 6, as (column, row).
constexpr int kOrthoColumn[4] = {0, 1, 0, -1};
// The index into these tables is itself stored: buildCellLinks writes k + 1 into param0 and the
// wall sides use bit k, so reordering the steps changes the data.
constexpr int kOrthoRow[4] = {1, 0, -1, 0};

// Map file layout (little-endian):
//   0                 "MAP "
//   4                 i16 version, 1 or more
//   6                 i16 second field, 0 or more
//   8                 i16 width W, 1..50
//   10                i16 height H, 1..50
//   12                W * H cells of 16 bytes, row by row
//   12 + 16 W H       W * H cell bytes
//   12 + 17 W H       u32 N
//   16 + 17 W H       N (column, row) byte pairs
constexpr std::size_t kMapHeaderSize = 12;
constexpr std::size_t kMapCellSize = 16;

// Tests against the size of the current floor, not the full grid. After dunMapReset both sizes are
// 0 and no cell passes.
bool inMap(int row, int column)
{
    return row >= 0 && row < g_map.height && column >= 0 && column < g_map.width;
}

// The stride is the grid side whatever the floor's width: row 2, column 3 is index 103 even on a
// floor 10 wide. Nothing is checked here, so callers test inMap first or loop within the floor.
int cellIndex(int row, int column)
{
    return row * kMapSide + column;
}

DunCell& cellAt(int row, int column)
{
    return inMap(row, column) ? g_map.cells[cellIndex(row, column)] : g_fallback;
}

// The cell a writer may change, or null for the fallback cell.
DunCell* writableCell(int row, int column)
{
    return inMap(row, column) ? &g_map.cells[cellIndex(row, column)] : nullptr;
}

void resetFallback()
{
    g_fallback = DunCell{};
    g_fallback.readOnly = 1;
}

// A version-1 file stores a bit number where later files store the set.
std::uint16_t convertFlags(std::uint16_t stored, std::uint16_t version)
{
    // In a version-1 file a stored 3 becomes 1 << 3 = 8. A stored 0 means no flag, so bit 0 is
    // reached only by a multiple of 32, and remainders of 16 to 31 give no flag.
    if (version >= 2 || stored == 0)
        return stored;
    unsigned bit = stored % 32u;
    return bit < 16 ? static_cast<std::uint16_t>(1u << bit) : 0;
}

// Needs 16 readable bytes at p, which dunParseMapFile has checked for every cell. The four
// parameters sit at offsets 8, 10, 12 and 14.
MapFileCell readFileCell(const std::uint8_t* p)
{
    MapFileCell cell{};
    std::memcpy(cell.reserved, p, 4);
    cell.flags = bytes::load_le16(p + 4);
    cell.terrain = p[6];
    cell.kind = static_cast<std::int8_t>(p[7]);
    for (int i = 0; i < 4; ++i)
        cell.param[i] = bytes::load_le16(p + 8 + 2 * i);
    return cell;
}

void buildRuntimeCells()
{
    // Clears the whole grid, not just the floor, so nothing of a larger earlier floor remains.
    // Occupants, items and marks go too, and room becomes 0, which is why both builders set the
    // room numbers after this.
    std::memset(g_map.cells, 0, sizeof g_map.cells);
    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            const MapFileCell& stored = g_map.fileCells[cellIndex(row, column)];
            DunCell& cell = g_map.cells[cellIndex(row, column)];
            cell.flags = stored.flags;
            cell.terrain = stored.terrain;
            cell.kind = stored.kind;
            cell.param0 = stored.param[0];
            cell.param1 = stored.param[1];
            cell.param2 = stored.param[2];
            cell.param3 = stored.param[3];
        }
    // Matches storedTerrain, which also answers 1 for a position off the floor.
    g_fallback.terrain = 1;
}

// Kind-2 flags, entrance flags and stairs pairing, over the runtime cells.
void buildCellLinks()
{
    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            DunCell& cell = g_map.cells[cellIndex(row, column)];
            if (cell.kind == kCellKindStairs)
                cell.flags |= kCellStairs;
        }
    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            DunCell& cell = g_map.cells[cellIndex(row, column)];
            if ((cell.flags & kCellRoom) == 0)
                continue;
            // Only the first passage in step order is linked; the break leaves further passages
            // beside this cell to other room cells. Diagonal contact does not make an entrance.
            for (int k = 0; k < 4; ++k) {
                int r = row + kOrthoRow[k];
                int c = column + kOrthoColumn[k];
                if (inMap(r, c) && (g_map.cells[cellIndex(r, c)].flags & kCellPassage) != 0) {
                    cell.flags |= kCellRoomEntrance;
                    g_map.cells[cellIndex(r, c)].flags |= kCellPassageEnd;
                    break;
                }
            }
        }
    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            DunCell& cell = g_map.cells[cellIndex(row, column)];
            // A param3 other than 0 keeps a stairs cell out of pairing. That covers special stairs
            // as well as cells already taken as a partner.
            if (cell.kind != kCellKindStairs || cell.param3 != 0)
                continue;
            for (int k = 0; k < 4; ++k) {
                int r = row + kOrthoRow[k];
                int c = column + kOrthoColumn[k];
                if (!inMap(r, c))
                    continue;
                DunCell& other = g_map.cells[cellIndex(r, c)];
                if (other.kind == kCellKindStairs && other.param3 == 0) {
                    // Marks the partner as taken, so the scan skips it later and no other stairs
                    // cell can claim it.
                    other.param3 = 0xFFFF;
                    // The high byte records where the partner lies, and the low byte is kept. With
                    // param0 5 and the partner at column + 1, k is 1 and the result is 0x0205.
                    // Stairs without a partner keep param0 unchanged.
                    cell.param0 = static_cast<std::uint16_t>((cell.param0 & 0xFF) | ((k + 1) << 8));
                    break;
                }
            }
        }
}

// Works from the runtime flags, so it must follow buildRuntimeCells. It is a snapshot: a later
// dunSetCellFlagBit or dunClearCellFlagBit does not update the list.
void rebuildMarkedList()
{
    g_map.markedCount = 0;
    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            if ((g_map.cells[cellIndex(row, column)].flags & kCellMarked) == 0)
                continue;
            // The header check refuses files that mark more than the list holds.
            if (g_map.markedCount >= kMapMarkedCapacity)
                return;
            g_map.markedCells[g_map.markedCount][0] = static_cast<std::uint8_t>(column);
            g_map.markedCells[g_map.markedCount][1] = static_cast<std::uint8_t>(row);
            ++g_map.markedCount;
        }
}

int storedTerrain(int row, int column)
{
    return inMap(row, column) ? g_map.fileCells[cellIndex(row, column)].terrain : 1;
}

// The shape of a wall cell from the floor around it.
int wallShape(int row, int column)
{
    // Neighbour steps k0..k7 as (column, row) and the wall value of each.
    static constexpr int kColumn[8] = {0, 0, -1, 1, -1, 1, -1, 1};
    // Steps 0 to 3 are the straight neighbours and 4 to 7 the diagonals. The choice below relies
    // on this order.
    static constexpr int kRow[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    static constexpr int kValue[8] = {32, 20, 28, 24, 39, 38, 37, 36};
    // Values are kept in step order, so a diagonal value can come first only when no straight
    // neighbour is floor.
    int listed[8];
    int count = 0;
    for (int k = 0; k < 8; ++k) {
        int r = row + kRow[k];
        int c = column + kColumn[k];
        int t = storedTerrain(r, c);
        if (inMap(r, c) && (t == 2 || t == 3))
            listed[count++] = kValue[k];
    }
    if (count == 0)
        return 2;
    int d = listed[0];
    // A corner: floor on one row side and, next in the list, on a column side. Floor at row - 1
    // and column - 1 lists 32 and 28, giving 40 + 2 + 1 = 43. With floor on both row sides the
    // second value is 20, so the wall counts as straight.
    if ((d == 20 || d == 32) && count > 1 && (listed[1] == 24 || listed[1] == 28))
        return 40 + (d == 32 ? 2 : 0) + (listed[1] == 28 ? 1 : 0);
    // The straight bases lie 4 apart, which leaves room for the random variant added to each. The
    // draw makes the shape differ between builds of the same floor.
    if (d == 20 || d == 24 || d == 28 || d == 32)
        return d + mgsRandInt(0, 3);
    // Only diagonal floor was found; these shapes have no variants.
    return d;
}

} // namespace

// The argument is ignored: every caller shares the same record, and the pointer stays valid across
// resets and builds.
DungeonMap* dunGetMap(int)
{
    return &g_map;
}

MapFileHeader dunGetLastMapHeader()
{
    return g_lastHeader;
}

// ---- accessors ------------------------------------------------------------------------------

DunCell* dunGetCellRecord(int row, int column)
{
    // Never null. Off the floor it answers the shared fallback, which dunMapReset marks readOnly;
    // floor cells are built with that field 0, so test it before writing through the pointer.
    return &cellAt(row, column);
}

int dunGetCellOccupantKind(int row, int column)
{
    return cellAt(row, column).occupantKind;
}

CHR_BASE* dunGetCellChr(int row, int column)
{
    return cellAt(row, column).occupant;
}

CHR_BASE* dunGetCellObject(int row, int column)
{
    return cellAt(row, column).mapObject;
}

// Answers the object's dropItemId rather than a plain 0 or 1; a cell without an object gives 0.
int dunCellObjectActive(int row, int column)
{
    const CHR_BASE* object = cellAt(row, column).mapObject;
    return object != nullptr ? static_cast<int>(object->dropItemId) : 0;
}

const DunCell* dunGetCellKindRecord(int row, int column)
{
    return &cellAt(row, column);
}

int dunGetTerrainClass(int row, int column, int fromFile)
{
    if (fromFile == 1) {
        if (!inMap(row, column))
            return 1;
        const MapFileCell& stored = g_map.fileCells[cellIndex(row, column)];
        // Packs the kind above the terrain: terrain 3 with kind 2 gives 0x0203. The unsigned cast
        // keeps a negative kind within its own byte. A position off the floor gives a bare 1, with
        // no kind.
        return stored.terrain | (static_cast<std::uint8_t>(stored.kind) << 8);
    }
    const DunCell& cell = cellAt(row, column);
    // Class 4 exists only in this answer, never in the cell: terrain 0 reads as 4 while a positive
    // item id lies there, and as 0 again once the item is gone.
    if (cell.terrain == 0 && cell.itemId > 0)
        return 4;
    return cell.terrain;
}

void dunSetCellOccupant(int row, int column, int occupantKind, CHR_BASE* object)
{
    DunCell* cell = writableCell(row, column);
    if (cell == nullptr)
        return;
    // Kind 4 goes to the map object slot and leaves occupantKind and occupant alone, so a
    // character and an object can share a cell.
    if (occupantKind == 4) {
        cell->mapObject = object;
        return;
    }
    cell->occupantKind = static_cast<std::int8_t>(occupantKind);
    cell->occupant = object;
}

void dunSetCellItem(int row, int column, int itemId, CHR_BASE* object)
{
    DunCell* cell = writableCell(row, column);
    if (cell == nullptr)
        return;
    // The id, the object and the item flag change together here. Taking an item away needs id 0
    // and a null object, because the pointer is stored as given whatever the id.
    cell->itemId = static_cast<std::int16_t>(itemId);
    cell->mapObject = object;
    if (itemId != 0)
        cell->flags |= kCellItem;
    else
        cell->flags &= static_cast<std::uint16_t>(~kCellItem);
}

void dunSetCellFlagBit(int row, int column, int bit)
{
    DunCell* cell = writableCell(row, column);
    // The argument is a bit number, not a mask: 3 sets the value 8. Numbers outside the 16-bit
    // field are ignored.
    if (cell != nullptr && bit >= 0 && bit < 16)
        cell->flags |= static_cast<std::uint16_t>(1u << bit);
}

void dunClearCellFlagBit(int row, int column, int bit)
{
    DunCell* cell = writableCell(row, column);
    if (cell != nullptr && bit >= 0 && bit < 16)
        cell->flags &= static_cast<std::uint16_t>(~(1u << bit));
}

bool dunTestCellFlagBit(int row, int column, int bit)
{
    return bit >= 0 && bit < 16 && (cellAt(row, column).flags & (1u << bit)) != 0;
}

void dunSetBlockMark(int row, int column, int bit)
{
    DunCell* cell = writableCell(row, column);
    // Each bit is a separate mark, so several can lie on one cell, and dunHasBlockMark stays true
    // until the last one is cleared.
    if (cell != nullptr && bit >= 0 && bit < 8)
        cell->blockMarks |= static_cast<std::uint8_t>(1u << bit);
}

void dunClearBlockMark(int row, int column, int bit)
{
    DunCell* cell = writableCell(row, column);
    if (cell != nullptr && bit >= 0 && bit < 8)
        cell->blockMarks &= static_cast<std::uint8_t>(~(1u << bit));
}

bool dunHasBlockMark(int row, int column)
{
    return cellAt(row, column).blockMarks != 0;
}

void dunSetRouteMark(int row, int column, int bit)
{
    DunCell* cell = writableCell(row, column);
    // Route marks have their own byte, so setting or clearing them never disturbs the block marks.
    if (cell != nullptr && bit >= 0 && bit < 8)
        cell->routeMarks |= static_cast<std::uint8_t>(1u << bit);
}

void dunClearRouteMark(int row, int column, int bit)
{
    DunCell* cell = writableCell(row, column);
    if (cell != nullptr && bit >= 0 && bit < 8)
        cell->routeMarks &= static_cast<std::uint8_t>(~(1u << bit));
}

bool dunTestRouteMark(int row, int column, int bit)
{
    return bit >= 0 && bit < 8 && (cellAt(row, column).routeMarks & (1u << bit)) != 0;
}

bool dunHasRouteMark(int row, int column)
{
    return cellAt(row, column).routeMarks != 0;
}

// A position off the floor is never free. The block grid lies beside the cells, so dunSaveCells
// and dunRestoreCells do not carry it.
bool dunIsSpawnFree(int row, int column)
{
    return inMap(row, column) && g_map.spawnBlock[cellIndex(row, column)] == 0;
}

void dunSetSpawnBlock(int row0, int column0, int row1, int column1, int allow)
{
    // Pulls a corner back onto the floor: on a floor 20 wide, column 25 becomes 19. Both ends are
    // included in the fill, and the first corner must not exceed the second or nothing is written.
    auto clamp = [](int v, int limit) { return v < 0 ? 0 : (v > limit - 1 ? limit - 1 : v); };
    row0 = clamp(row0, g_map.height);
    row1 = clamp(row1, g_map.height);
    column0 = clamp(column0, g_map.width);
    column1 = clamp(column1, g_map.width);
    // On an empty floor the clamp yields -1 for a corner of 0 or more, so this return must stand
    // before the loops, which would index in front of the grid.
    if (g_map.height <= 0 || g_map.width <= 0)
        return;
    for (int row = row0; row <= row1; ++row)
        for (int column = column0; column <= column1; ++column)
            g_map.spawnBlock[cellIndex(row, column)] = allow == 0 ? 1 : 0;
}

namespace {

void setGates(int id, std::uint16_t closed)
{
    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            DunCell& cell = g_map.cells[cellIndex(row, column)];
            // For a gate, param0 is its id and param1 is 1 when closed. A negative id matches
            // every gate. The stored cells are left alone.
            if (cell.kind == kCellKindGate && (id < 0 || cell.param0 == id))
                cell.param1 = closed;
        }
}

} // namespace

void dunCloseGates(int id)
{
    setGates(id, 1);
}

void dunOpenGates(int id)
{
    setGates(id, 0);
}

int dunGetSwitch(int i)
{
    return i >= 0 && i < kMapSwitches ? g_map.switches[i][0] : 0;
}

// Switches only turn on one at a time; they go off together in dunResetSwitches.
void dunSetSwitch(int i)
{
    if (i >= 0 && i < kMapSwitches)
        g_map.switches[i][0] = 1;
}

void dunResetSwitches()
{
    // dunMapReset leaves the switches and the selection alone, so this call is needed as well to
    // clear them for another floor.
    std::memset(g_map.switches, 0, sizeof g_map.switches);
    g_map.selection = -1;
}

int dunGetSelection()
{
    return g_map.selection;
}

void dunSetSelection(int value)
{
    g_map.selection = value;
}

int dunGetTileShape(int row, int column)
{
    return inMap(row, column) ? g_map.tileShapes[cellIndex(row, column)] : 0;
}

int dunGetDecoration(int row, int column)
{
    return inMap(row, column) ? g_map.decorations[cellIndex(row, column)] : 0;
}

int dunGetWallSides(int row, int column)
{
    return inMap(row, column) ? g_map.wallSides[cellIndex(row, column)] : 0;
}

int dunGetPointCount()
{
    return g_map.pointCount;
}

int dunGetPointColumn(int i)
{
    return i >= 0 && i < g_map.pointCount ? g_map.pointList[i][0] : -1;
}

int dunGetPointRow(int i)
{
    return i >= 0 && i < g_map.pointCount ? g_map.pointList[i][1] : -1;
}

int dunGetMarkedCount()
{
    return g_map.markedCount;
}

int dunGetMarkedColumn(int i)
{
    return i >= 0 && i < g_map.markedCount ? g_map.markedCells[i][0] : -1;
}

int dunGetMarkedRow(int i)
{
    return i >= 0 && i < g_map.markedCount ? g_map.markedCells[i][1] : -1;
}

float dunGetCellSize()
{
    return g_map.cellSize;
}

// Gives the middle of the cell, not its edge: index 3 at size 2 is 3 * 2 + 1 = 7, and
// dunWorldToCell(7) leads back to 3.
float dunCellToWorld(int index)
{
    return static_cast<float>(index) * g_map.cellSize + g_map.cellSize * 0.5f;
}

int dunWorldToCell(float x)
{
    float size = g_map.cellSize;
    // Written as a negated test so that a size that is not a number is caught too, along with 0
    // and negative sizes.
    if (!(size > 0.0f) || !std::isfinite(x))
        return 0;
    // Truncation goes toward zero, which would put -0.5 in cell 0 together with 0.5. At size 1 the
    // shift makes it -1.5, which truncates to -1.
    if (x < 0.0f)
        x -= size;
    float cells = std::trunc(x / size);
    // Far outside the grid either way: keep the value representable.
    if (cells > 1.0e6f)
        return 1000000;
    if (cells < -1.0e6f)
        return -1000000;
    return static_cast<int>(cells);
}

// There is one saved copy, and a second save overwrites it. It covers the runtime cells only, not
// the marked list or the switches.
void dunSaveCells()
{
    std::memcpy(g_map.savedCells, g_map.cells, sizeof g_map.cells);
}

void dunRestoreCells()
{
    // Occupant and object pointers come back as they were saved, so those characters must still
    // exist. Changes made to cells since the save are lost.
    std::memcpy(g_map.cells, g_map.savedCells, sizeof g_map.cells);
}

void dunFloodFill(std::int32_t* grid, int column, int row)
{
    if (grid == nullptr || column < 0 || column >= kMapSide || row < 0 || row >= kMapSide)
        return;
    // This grid is indexed by column first, the opposite of cellIndex, and must hold the full 50 x
    // 50 entries.
    std::int32_t& start = grid[column * kMapSide + row];
    ++start;
    // Only an entry that was 0 spreads. A start already reached is still counted up, from 2 to 3,
    // which lets a caller see the repeat. The start cell itself is not tested for being a room.
    if (start != 1)
        return;
    // Spreading in waves gives what repeated passes over the grid give: every
    // room cell joined to the start through entries of 0 ends with 2.
    static int queue[kMapCells];
    // An entry is set to 2 before its cell is queued, so a cell enters at most once and the queue
    // cannot outgrow the grid. Being static, the queue allows one fill at a time.
    int head = 0;
    int tail = 0;
    start = 2;
    queue[tail++] = column * kMapSide + row;
    static constexpr int kRowStep[4] = {-1, 0, 1, 0};
    static constexpr int kColumnStep[4] = {0, 1, 0, -1};
    while (head < tail) {
        int at = queue[head++];
        int c0 = at / kMapSide;
        int r0 = at % kMapSide;
        for (int k = 0; k < 4; ++k) {
            int r = r0 + kRowStep[k];
            int c = c0 + kColumnStep[k];
            if (!inMap(r, c) || (g_map.cells[cellIndex(r, c)].flags & kCellRoom) == 0)
                continue;
            std::int32_t& entry = grid[c * kMapSide + r];
            if (entry != 0)
                continue;
            entry = 2;
            queue[tail++] = c * kMapSide + r;
        }
    }
}

// ---- building ---------------------------------------------------------------------------------

void dunMapReset()
{
    // Leaves the saved cells, switches, selection and last header in place, and keeps a cell size
    // that is already set.
    std::memset(g_map.fileCells, 0, sizeof g_map.fileCells);
    std::memset(g_map.cells, 0, sizeof g_map.cells);
    std::memset(g_map.fileBytes, 0, sizeof g_map.fileBytes);
    std::memset(g_map.tileShapes, 0, sizeof g_map.tileShapes);
    std::memset(g_map.decorations, 0, sizeof g_map.decorations);
    std::memset(g_map.wallSides, 0, sizeof g_map.wallSides);
    std::memset(g_map.spawnBlock, 0, sizeof g_map.spawnBlock);
    std::memset(g_map.listArea, 0, sizeof g_map.listArea);
    g_map.listCount = 0;
    g_map.generated = 0;
    g_map.pointCount = 0;
    g_map.markedCount = 0;
    // Until a build succeeds every cell reads as the fallback wall.
    g_map.width = 0;
    g_map.height = 0;
    if (g_map.cellSize == 0.0f)
        g_map.cellSize = 1.0f;
    resetFallback();
}

// Accepts or refuses as a whole: the view and the last header are written only after every check,
// and dunBuildFromFile then reads without checks of its own. The view points into the caller's
// buffer, which must live until the build is done.
bool dunParseMapFile(const std::uint8_t* file, std::size_t size, MapFileView* view)
{
    if (file == nullptr || view == nullptr || size < kMapHeaderSize) {
        diagPrint("map file: missing or shorter than its header");
        return false;
    }
    if (std::memcmp(file, "MAP ", 4) != 0) {
        diagPrint("map file: bad magic");
        return false;
    }
    auto version = static_cast<std::int16_t>(bytes::load_le16(file + 4));
    auto second = static_cast<std::int16_t>(bytes::load_le16(file + 6));
    auto width = static_cast<std::int16_t>(bytes::load_le16(file + 8));
    auto height = static_cast<std::int16_t>(bytes::load_le16(file + 10));
    if (version < 1 || second < 0 || width <= 0 || height <= 0) {
        diagPrint("map file: bad header values");
        return false;
    }
    // The grid holds 50 x 50 cells; a larger floor does not fit it.
    if (width > kMapSide || height > kMapSide) {
        diagPrint("map file: %d x %d is larger than the grid", width, height);
        return false;
    }
    std::size_t cellCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Each cell takes 16 bytes plus one byte in the second block: a 10 x 10 floor has its point
    // count at 12 + 17 * 100 = 1712.
    std::size_t countAt = kMapHeaderSize + (kMapCellSize + 1) * cellCount;
    // The first test must come first, since the unsigned subtraction in the second would wrap on a
    // file that is too short.
    if (countAt > size || 4 > size - countAt) {
        diagPrint("map file: cut inside its cells");
        return false;
    }
    std::uint32_t points = bytes::load_le32(file + countAt);
    // Divides the bytes left instead of doubling the count, so a huge count cannot overflow and
    // slip through.
    if (points > (size - countAt - 4) / 2) {
        diagPrint("map file: point list of %u runs past the file", points);
        return false;
    }
    // The marked list holds 50 cells: a file that marks more is refused.
    int marked = 0;
    for (std::size_t i = 0; i < cellCount; ++i) {
        // Version-1 values must be converted before the test, so the count sees the same flags as
        // the build.
        std::uint16_t flags = convertFlags(bytes::load_le16(file + kMapHeaderSize + kMapCellSize * i + 4),
                                           static_cast<std::uint16_t>(version));
        if ((flags & kCellMarked) != 0 && ++marked > kMapMarkedCapacity) {
            diagPrint("map file: more than %d marked cells", kMapMarkedCapacity);
            return false;
        }
    }
    g_lastHeader = MapFileHeader{version, second, width, height};
    view->width = width;
    view->height = height;
    view->version = static_cast<std::uint16_t>(version);
    view->secondField = static_cast<std::uint16_t>(second);
    view->scale = 1.0f;
    view->cells = file + kMapHeaderSize;
    view->file = file;
    view->size = size;
    return true;
}

void dunBuildFromFile(const MapFileView& view, float cellSize)
{
    std::size_t cellCount = static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
    for (int row = 0; row < view.height; ++row)
        for (int column = 0; column < view.width; ++column) {
            // The file packs its rows at the floor's width while the grid uses its own stride: at
            // width 10, row 2 and column 3 is file cell 23 but grid cell 103.
            std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(view.width) +
                            static_cast<std::size_t>(column);
            MapFileCell cell = readFileCell(view.cells + kMapCellSize * i);
            cell.flags = convertFlags(cell.flags, view.version);
            g_map.fileCells[cellIndex(row, column)] = cell;
            g_map.fileBytes[cellIndex(row, column)] = view.cells[kMapCellSize * cellCount + i];
        }
    const std::uint8_t* tail = view.cells + (kMapCellSize + 1) * cellCount;
    std::uint32_t points = bytes::load_le32(tail);
    // The parse only proves that the points lie inside the file; those beyond the list's capacity
    // are dropped here.
    g_map.pointCount = static_cast<std::int32_t>(points > kMapPointCapacity ? kMapPointCapacity : points);
    for (int i = 0; i < g_map.pointCount; ++i) {
        g_map.pointList[i][0] = static_cast<std::int8_t>(tail[4 + 2 * i]);
        g_map.pointList[i][1] = static_cast<std::int8_t>(tail[5 + 2 * i]);
    }
    g_map.width = view.width;
    g_map.height = view.height;
    g_map.cellSize = cellSize;

    // Needs the stored cells and the size set above. The links and the marked list work on runtime
    // cells, so they follow it, while the tile shapes read stored cells only.
    buildRuntimeCells();
    dunBuildTileShapes();
    buildCellLinks();
    for (DunCell& cell : g_map.cells)
        cell.room = -1;
    g_map.generated = 0;
    std::memset(g_map.buildMarks, 0, sizeof g_map.buildMarks);
    rebuildMarkedList();
}

bool dunBuildGridFromMapFile(const std::uint8_t* file, std::size_t size, float cellSize)
{
    MapFileView view{};
    // A refused file leaves the current floor untouched.
    if (!dunParseMapFile(file, size, &view))
        return false;
    dunBuildFromFile(view, cellSize);
    return true;
}

void dunBuildFromGenerator(const FloorGenerator& generator, const GenObjectGrid& objects, float cellSize)
{
    // The size is taken without a check, so the generator's floor must fit the 50 x 50 grid.
    g_map.width = generator.columns;
    g_map.height = generator.rows;
    g_map.cellSize = cellSize;
    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            MapFileCell& stored = g_map.fileCells[cellIndex(row, column)];
            // Starts from an empty cell so that no flags of an earlier floor survive; below, only
            // class 3 receives any.
            stored = MapFileCell{};
            int value = genCellClass(generator, row, column);
            const GenObjectCell& object = genObjCell(objects, row, column);
            stored.terrain = static_cast<std::uint8_t>(value);
            stored.kind = static_cast<std::int8_t>(object.kind);
            for (int i = 0; i < 4; ++i)
                stored.param[i] = object.values[i];
            if (value == 3)
                stored.flags = genCellInRoom(generator, row, column) ? kCellRoom : kCellPassage;
        }
    buildRuntimeCells();
    buildCellLinks();
    // Runs over the whole grid, turning each index back into row and column, and gives cells off
    // the floor -1. It must follow buildRuntimeCells, whose clear would wipe the numbers.
    for (int i = 0; i < kMapCells; ++i)
        g_map.cells[i].room = inMap(i / kMapSide, i % kMapSide)
                                  ? genRoomOfCell(generator, i / kMapSide, i % kMapSide)
                                  : -1;
    g_map.generated = 1;
    std::memset(g_map.buildMarks, 0, sizeof g_map.buildMarks);
    rebuildMarkedList();
}

void dunAddRoomGates()
{
    // The offset table of the house doors, as (column, row).
    static constexpr int kColumn[4] = {0, 1, 0, -1};
    static constexpr int kRow[4] = {-1, 0, 1, 0};
    // One draw decides for the whole floor: either every passage cell beside the house becomes a
    // gate or none does.
    if (mgsRandInt(0, 1000) <= 100) {
        for (int row = 0; row < g_map.height; ++row)
            for (int column = 0; column < g_map.width; ++column) {
                if (!roomEveMonsterHouse().Contains(column, row))
                    continue;
                for (int k = 0; k < 4; ++k) {
                    int r = row + kRow[k];
                    int c = column + kColumn[k];
                    if (!inMap(r, c))
                        continue;
                    DunCell& cell = g_map.cells[cellIndex(r, c)];
                    if ((cell.flags & kCellPassage) == 0)
                        continue;
                    // Gates start open with id 0, so dunCloseGates(0) closes them. Only the
                    // runtime cell changes: dunGetTerrainClass with fromFile 1 still reports the
                    // old kind.
                    cell.kind = kCellKindGate;
                    cell.param0 = 0;
                    cell.param1 = 0;
                    cell.param2 = 0;
                }
            }
    }
    // Runs whether or not gates were placed, because dunBuildFromGenerator makes no tile shapes.
    dunBuildTileShapes();
}

void dunBuildTileShapes()
{
    // Three passes in a fixed order: shapes, then decorations on shape 2, then the sides of shape
    // 19. The later passes look at neighbours ahead of the scan, so all shapes must be done first.
    // Another call draws new random variants.
    std::memset(g_map.tileShapes, 0, sizeof g_map.tileShapes);
    std::memset(g_map.decorations, 0, sizeof g_map.decorations);
    std::memset(g_map.wallSides, 0, sizeof g_map.wallSides);
    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            const MapFileCell& stored = g_map.fileCells[cellIndex(row, column)];
            int shape = 2;
            switch (stored.terrain) {
            case 0:
                shape = 45;
                break;
            case 1:
                shape = wallShape(row, column);
                break;
            case 2:
                shape = 19;
                break;
            case 3:
                // Tests the stored parameters, so the 0xFFFF that buildCellLinks puts in a runtime
                // param3 has no effect here.
                if ((stored.kind == kCellKindStairs && stored.param[3] == 2) ||
                    (stored.kind == kCellKindExit && stored.param[0] == 2))
                    shape = 0;
                else
                    shape = 16 + mgsRandInt(0, 2);
                break;
            default:
                break;
            }
            g_map.tileShapes[cellIndex(row, column)] = static_cast<std::int8_t>(shape);
        }

    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            int i = cellIndex(row, column);
            if (g_map.tileShapes[i] != 2 || g_map.decorations[i] != 0)
                continue;
            bool block = false;
            if (mgsRandInt(0, 10000) < 1000) {
                // The neighbours in direction steps 0, 1, 2: up, up-right, right.
                static constexpr int kColumn[3] = {0, 1, 1};
                static constexpr int kRow[3] = {1, 1, 0};
                // Holds only if all three neighbours are on the floor with shape 2, so cells in
                // the last row or last column never qualify.
                block = true;
                for (int k = 0; k < 3; ++k) {
                    int r = row + kRow[k];
                    int c = column + kColumn[k];
                    if (!inMap(r, c) || g_map.tileShapes[cellIndex(r, c)] != 2 ||
                        g_map.decorations[cellIndex(r, c)] != 0)
                        block = false;
                }
            }
            // A second draw decides whether there is a decoration at all; 44 needs both draws to
            // succeed and the three neighbours to fit, and otherwise the cell gets 45.
            if (mgsRandInt(0, 10000) <= 1000)
                g_map.decorations[i] = static_cast<std::int8_t>(block ? 44 : 45);
        }

    for (int row = 0; row < g_map.height; ++row)
        for (int column = 0; column < g_map.width; ++column) {
            if (g_map.tileShapes[cellIndex(row, column)] != 19)
                continue;
            int sides = 0;
            for (int k = 0; k < 4; ++k) {
                int r = row + kOrthoRow[k];
                int c = column + kOrthoColumn[k];
                // Bits 1, 2, 4 and 8 stand for row + 1, column + 1, row - 1 and column - 1. Other
                // shapes at column + 1 and row - 1 give 2 + 4 = 6. The floor's outer edge sets no
                // bit.
                if (inMap(r, c) && g_map.tileShapes[cellIndex(r, c)] != 19)
                    sides |= 1 << k;
            }
            g_map.wallSides[cellIndex(row, column)] = static_cast<std::int8_t>(sides);
        }
}
