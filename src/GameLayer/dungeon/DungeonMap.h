// The grid of the current dungeon floor: up to 50 rows by 50 columns of
// cells, each holding what the map file or the floor generator said about it
// (terrain, kind, four parameters, flags) and what stands on it at run time
// (one character, one map object, marks).
//
// Cells are addressed by (row, column) everywhere in this header; the cell
// index is row * 50 + column whatever the floor's width. Row 0 / column 0 is
// the lowest world coordinate; the column maps to world x and the row to
// world z. Every accessor given a cell outside the floor reads one fallback
// cell (a wall), and every writer leaves it unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

class CHR_BASE;
struct FloorGenerator;
struct GenObjectGrid;

inline constexpr int kMapSide = 50;
inline constexpr int kMapCells = kMapSide * kMapSide;
inline constexpr int kMapPointCapacity = 256;
inline constexpr int kMapMarkedCapacity = 50;
inline constexpr int kMapSwitches = 8;

// Cell flags.
enum : std::uint16_t {
    kCellItem = 0x2,           // an item object lies here
    kCellRoom = 0x8,           // room floor
    kCellPassage = 0x10,       // passage floor
    kCellMarked = 0x20,        // listed among the marked cells
    kCellDashStop = 0x80,      // a dash stops here
    kCellRoomEntrance = 0x100, // room cell next to a passage
    kCellPassageEnd = 0x200,   // passage cell next to a room
    kCellStairs = 0x400,       // a cell of kind 2
    kCellDashFeature = 0x800,
};

// Cell kinds the grid itself acts on.
enum : std::int32_t { kCellKindStart = 1, kCellKindStairs = 2, kCellKindExit = 8, kCellKindGate = 10, kCellKindBlocked = 12 };

// A cell as the map file stores it (16 bytes, little-endian in the file).
struct MapFileCell {
    std::uint8_t reserved[4];
    std::uint16_t flags;  // a flag set; a bit number in files of version 1
    std::uint8_t terrain; // 0 open, 1 wall, 2 and 3 floor classes
    std::int8_t kind;
    std::uint16_t param[4];
};
static_assert(sizeof(MapFileCell) == 16);

// A cell at run time.
struct DunCell {
    std::int16_t itemId;
    std::uint16_t flags;
    std::int8_t occupantKind; // 0 none, 1 player, 2 support, 3 enemy, others by callers
    std::uint8_t terrain;
    CHR_BASE* occupant;
    CHR_BASE* mapObject; // a map character slot of kind 4
    std::int32_t kind;
    std::uint16_t param0; // a gate's id; the stairs' pairing direction in the high byte
    std::uint16_t param1; // 1 while a gate is closed
    std::uint16_t param2;
    std::uint16_t param3; // 0xFFFF on the second cell of a stairs pair
    std::int32_t room;    // the generator range whose room holds the cell, -1 none
    std::uint8_t blockMarks;
    std::uint8_t routeMarks;
    std::uint8_t readOnly; // 1 only in the fallback cell
};

struct DungeonMap {
    std::int8_t pointList[kMapPointCapacity][2]; // (column, row)
    std::int32_t pointCount;
    std::uint8_t buildMarks[kMapCells];
    std::uint8_t markedCells[kMapMarkedCapacity][2]; // (column, row)
    std::int32_t markedCount;
    std::uint8_t switches[kMapSwitches][2];
    std::int32_t selection;
    MapFileCell fileCells[kMapCells];
    DunCell cells[kMapCells];
    DunCell savedCells[kMapCells];
    std::int8_t tileShapes[kMapCells];
    std::int8_t decorations[kMapCells];
    std::int8_t wallSides[kMapCells];
    std::uint8_t spawnBlock[kMapCells];
    std::int32_t fileBytes[kMapCells];
    std::int32_t width;
    std::int32_t height;
    float cellSize;
    std::uint8_t listArea[512];
    std::int32_t listCount;
    std::int32_t generated;
};

// What the header check of a map file hands to the builder.
struct MapFileView {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t version;
    std::uint16_t secondField;
    float scale;
    const std::uint8_t* cells; // the first cell, file offset 12
    const std::uint8_t* file;
    std::size_t size;
};

// The header fields of the last map file the loader accepted (all 0 before
// the first).
struct MapFileHeader {
    std::int32_t version;
    std::int32_t reserved;
    std::int32_t width;
    std::int32_t height;
};
MapFileHeader dunGetLastMapHeader();

// The one grid (index 0; any index gives it).
DungeonMap* dunGetMap(int index = 0);

// ---- accessors ------------------------------------------------------------------------------
DunCell* dunGetCellRecord(int row, int column);
int dunGetCellOccupantKind(int row, int column);
CHR_BASE* dunGetCellChr(int row, int column);
CHR_BASE* dunGetCellObject(int row, int column);
// The item id the cell's map object holds; 0 without an object.
int dunCellObjectActive(int row, int column);
const DunCell* dunGetCellKindRecord(int row, int column);
// fromFile 1: the stored cell's terrain and kind bytes as one value (terrain
// low, kind high); otherwise the terrain, 4 for open ground with an item.
int dunGetTerrainClass(int row, int column, int fromFile);
// Kind 4 stores the object as the cell's map object; any other kind the
// occupant (0 and none clear it).
void dunSetCellOccupant(int row, int column, int occupantKind, CHR_BASE* object);
// The item id and its object; flag 0x2 follows the id.
void dunSetCellItem(int row, int column, int itemId, CHR_BASE* object);
void dunSetCellFlagBit(int row, int column, int bit);
void dunClearCellFlagBit(int row, int column, int bit);
bool dunTestCellFlagBit(int row, int column, int bit);
void dunSetBlockMark(int row, int column, int bit);
void dunClearBlockMark(int row, int column, int bit);
bool dunHasBlockMark(int row, int column);
void dunSetRouteMark(int row, int column, int bit);
void dunClearRouteMark(int row, int column, int bit);
bool dunTestRouteMark(int row, int column, int bit);
bool dunHasRouteMark(int row, int column);
bool dunIsSpawnFree(int row, int column);
// Writes !allow over the inclusive rectangle, its bounds clamped into the floor.
void dunSetSpawnBlock(int row0, int column0, int row1, int column1, int allow);
// Every gate of the id (every gate for id < 0) closes / opens.
void dunCloseGates(int id);
void dunOpenGates(int id);
int dunGetSwitch(int i);
void dunSetSwitch(int i);
void dunResetSwitches();
int dunGetSelection();
void dunSetSelection(int value);
int dunGetTileShape(int row, int column);
int dunGetDecoration(int row, int column);
int dunGetWallSides(int row, int column);
int dunGetPointCount();
int dunGetPointColumn(int i);
int dunGetPointRow(int i);
int dunGetMarkedCount();
int dunGetMarkedColumn(int i);
int dunGetMarkedRow(int i);
float dunGetCellSize();
float dunCellToWorld(int index);
int dunWorldToCell(float x);
void dunSaveCells();
void dunRestoreCells();

// Spreads from (column, row) over a caller's grid indexed column * 50 + row:
// the start entry is raised by one, and from a start of 0 every room-floor
// cell joined to it through entries of 0 ends with 2. Entries the caller set
// beforehand are walls to the fill.
void dunFloodFill(std::int32_t* grid, int column, int row);

// ---- building ---------------------------------------------------------------------------------
// Back to an empty floor (before each floor build).
void dunMapReset();
// Checks a map file; false (view untouched) when it is refused.
bool dunParseMapFile(const std::uint8_t* file, std::size_t size, MapFileView* view);
// Builds the floor from a checked file.
void dunBuildFromFile(const MapFileView& view, float cellSize);
// Parse and build in one; false (the grid as the reset left it) when refused.
bool dunBuildGridFromMapFile(const std::uint8_t* file, std::size_t size, float cellSize);
// Builds the floor from a finished generator and its object grid.
void dunBuildFromGenerator(const FloorGenerator& generator, const GenObjectGrid& objects, float cellSize);
// Gates at the doors of room-event houses now and then, then the tile shapes.
void dunAddRoomGates();
// Recomputes tile shapes, decorations and wall sides from the stored cells.
void dunBuildTileShapes();
