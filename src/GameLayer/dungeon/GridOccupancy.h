// Whether a character may stand on or step to a cell of the grid, which
// character occupies which cells (one cell, or every cell of a large body's
// pattern), rings of cells around a centre, the player's dash watch, and
// straight lines of cells. Coordinates here are (x = column, z = row).
//
// A large character's body pattern is the direction-4 line (or the facing's
// line where said) of its range table's row: data table GetRangeTable(),
// group GetRangeRow(); cells whose values hold 9999 are empty.
#pragma once

#include <cstdint>

class CHR_BASE;

inline constexpr int kBodyCellCapacity = 64;
inline constexpr int kRingCount = 50; // rings 0..49
inline constexpr int kCellLineCapacity = 100;

struct BodyPattern {
    int count = 0;
    int dx[kBodyCellCapacity] = {};
    int dz[kBodyCellCapacity] = {};
};

// The filled cells of (table, row) in a direction's line.
BodyPattern bodyPattern(int table, int row, int direction);
// A character's own pattern in a direction.
BodyPattern chrBodyPattern(const CHR_BASE& chr, int direction);
bool chrIsLarge(const CHR_BASE& chr);

// ---- step tests ---------------------------------------------------------------------------------
// The general step test; mover kind 1 is the player.
bool mapCanStep(int x, int z, int fromX, int fromZ, int moverKind, int flyer, int floater, int ignoreTerrain);
bool mapCanEnterCell(int x, int z, int moverKind);
// The step test for a character, its body included; the grid is left as found.
bool mapCanMoveChr(int x, int z, int fromX, int fromZ, CHR_BASE& chr, int flyer, int floater, int ignoreTerrain);
bool mapCanCutCorner(int x, int z, int fromX, int fromZ);
// Whether the player's dash stops on the cell.
bool mapDashStopsAt(int x, int z);
bool mapCellHasActiveObject(int x, int z);

// ---- occupancy ------------------------------------------------------------------------------------
void mapPlaceItem(int x, int z, int itemId, CHR_BASE* object);
void mapClearCell(int x, int z);
void mapClearChrCells(int x, int z, int kind, CHR_BASE* chr);
void mapClearBodyCells(int x, int z, int table, int row, int direction);
void mapClearChrBody(int x, int z, CHR_BASE& chr);
void mapMoveSmallChr(int x, int z, int fromX, int fromZ, int kind, CHR_BASE* chr);
void mapMoveChrCells(int x, int z, int fromX, int fromZ, int kind, CHR_BASE* chr);
void mapMoveChrBody(int x, int z, int fromX, int fromZ, CHR_BASE& chr);
// Empties cells that hold a character which no longer stands there.
void mapPurgeStaleOccupants();

// ---- placement tests on (z, x) ----------------------------------------------------------------
bool dunCanPlaceItem(int z, int x, int mode);
bool dunCanDropItem(int z, int x);
bool dunCanPlaceObject(int z, int x);
// A random cell other than (fromX, fromZ) where an object may be placed and
// a character may enter, each such cell of the 50 x 50 grid alike likely;
// false when there is none.
bool mapPickWarpCell(int fromX, int fromZ, int* x, int* z);

// ---- rings ----------------------------------------------------------------------------------------
// Builds the ring tables (once at boot) and resets the search state.
void ringTableBuild();
int ringGetCount(int ring);
// Offset i of the ring; false outside it.
bool ringGetCell(int ring, int i, int* dx, int* dz);
// The first cell of rings firstRing..lastRing (at most 49) around (x0, z0)
// where an object may be placed.
bool ringFindPlaceable(int* x, int* z, int x0, int z0, int firstRing, int lastRing);

// ---- the player's dash watch ------------------------------------------------------------------
void dashWatchReset(int x, int z);
// Sets and returns the stop result of a dash arriving on (x, z) in direction d.
int dashWatchCheck(int x, int z, int d);

// ---- lines of cells ------------------------------------------------------------------------------
struct CellLine {
    std::int8_t count;
    std::int8_t columns[kCellLineCapacity];
    std::int8_t rows[kCellLineCapacity];
    // Set by the line's owner.
    std::int8_t lowColumn;
    std::int8_t lowRow;
    std::int8_t columnEnd;
    std::int8_t rowEnd;
};

extern CellLine cellLineGlobal;

// Walks cells from (x0, z0) towards (x1, z1) within the line's bounds: up to
// count cells running on past the target, or (count < 0) up to the target.
// At most 100 cells are stored; the result is their number.
int cellLineWalk(const CellLine& line, int x0, int z0, int x1, int z1, std::int8_t* outColumns, std::int8_t* outRows,
                 int count);
// The walk into the line itself (count < 0 means 100).
void cellLineBuild(CellLine& line, int x0, int z0, int x1, int z1, int count);
// Entry i, limited to the line; false when the line is empty.
void cellLineGet(const CellLine& line, int i, int* x, int* z);
int cellLineCount(const CellLine& line);
int cellLineFind(const CellLine& line, int x, int z);
