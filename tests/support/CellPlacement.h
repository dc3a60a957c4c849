// Stands a test's character on a grid cell the way the game's moves leave
// it: the occupancy moved from its old cell, its cell and its world position.
#pragma once

#include <cstdint>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"

namespace testsupport {

inline void placeOnCell(CHR_BASE& chr, int x, int z)
{
    mapMoveChrCells(x, z, chr.cellX, chr.cellZ, chr.GetObjKind(), &chr);
    chr.cellX = static_cast<std::int16_t>(x);
    chr.cellZ = static_cast<std::int16_t>(z);
    chr.position[0] = dunCellToWorld(x);
    chr.position[2] = dunCellToWorld(z);
}

} // namespace testsupport
