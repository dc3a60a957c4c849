// The random floor generator: cuts the map into at most four ranges, places
// a room in each, joins the rooms with straight and bent corridors, adds
// dead-end passages towards the border, stamps room templates, rejects
// layouts with badly shaped walls, and places the start cell and the stairs
// (a 2x2 exit on dungeon kind 3) as objects.
//
// Terrain values of the generator grid: 0 open, 1 wall, 2 floor of a second
// class, 3 floor; any other value reads as a wall. The generator writes only
// 1 and 3; 0 and 2 come from room templates.
//
// Room templates (table.cl3 sub-file 12), records of 1616 bytes:
//   0     100 cells of 16 bytes, 10 per row; byte 6 of a cell is its terrain
//   1600  i32 room width the template fits
//   1604  i32 room height
//   1608  i32 weight, in thousandths
//   1612  4 bytes, not read
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kGenRangeCapacity = 30;
inline constexpr int kGenLinkCapacity = 30;
inline constexpr int kGenPendingCapacity = 32;
inline constexpr int kRoomTemplateSize = 1616;
inline constexpr int kRoomTemplateCapacity = 64;
inline constexpr int kRoomTemplateSide = 10;

// One rectangle of the split and its room; bounds are [start, end).
struct GenRange {
    std::int32_t colStart, rowStart, colEnd, rowEnd;
    std::int32_t roomColStart, roomRowStart, roomColEnd, roomRowEnd;
    std::int32_t rowsDone, colsDone;
    std::int32_t index;
    std::int32_t hasStairs, hasStart;
    std::int32_t unused;
};

struct GenLink {
    std::int32_t kind; // 0 one above the other, 1 side by side
    std::int32_t first;
    std::int32_t second;
};

// A corridor run tested but not drawn yet; start..end inclusive.
struct GenSegment {
    std::int32_t at; // the column of a vertical run, the row of a horizontal one
    std::int32_t start;
    std::int32_t end;
    std::int32_t horizontal;
};

struct GenObjectCell {
    std::int32_t kind; // 0 none, 1 start, 2 stairs, 8 exit
    std::uint16_t values[4];
};

struct GenObjectGrid {
    GenObjectCell cells[50 * 50];
    GenObjectCell fallback;
    std::int32_t rows;
    std::int32_t columns;
};

struct FloorGenerator {
    std::int32_t rows = 50;
    std::int32_t columns = 50;
    std::int32_t minRoom = 4;
    std::int32_t wantRanges = 0;
    GenRange ranges[kGenRangeCapacity] = {};
    std::int32_t rangeCount = 0;
    GenLink links[kGenLinkCapacity] = {};
    std::int32_t linkCount = 0;
    GenSegment pending[kGenPendingCapacity] = {};
    std::int32_t pendingCount = 0;
    std::int32_t grid[50 * 50] = {};
    GenObjectGrid* objects = nullptr;
};

// Clears ranges, links and the grid and stores the parameters; the object
// grid, when given, is reset to 50 x 50 with nothing on it. Rows and columns
// are kept to minRoom + 2..50 (smaller spans cannot be cut into a room).
void genInit(FloorGenerator& generator, GenObjectGrid* objects, int rows, int columns, int minRoom, int wantRanges);
// Generates until a layout is accepted.
void dunGenerateFloor(FloorGenerator& generator);

// Master-table handler of the templates: keeps the first 64 records; true.
bool dunSetRoomTemplates(const void* image, std::int32_t size);
int dunGetRoomTemplateCount();

// Queries of the grid build.
int genCellClass(const FloorGenerator& generator, int row, int column);
int genRoomOfCell(const FloorGenerator& generator, int row, int column);
bool genCellInRoom(const FloorGenerator& generator, int row, int column);

// The object grid; cells outside it read and write its fallback cell.
void genObjReset(GenObjectGrid& grid, int rows, int columns);
GenObjectCell& genObjCell(GenObjectGrid& grid, int row, int column);
const GenObjectCell& genObjCell(const GenObjectGrid& grid, int row, int column);
bool genObjOccupied(const GenObjectGrid& grid, int row, int column);
void genObjSet(GenObjectGrid& grid, int row, int column, int kind, const std::uint16_t values[4]);
