// Stand-ins for the dungeon services that the grid and the minimap call and
// whose own subsystem is not in the program yet: the room-event layer's house
// cells and area bar.
// Each keeps its state in memory (seams(), which tests set) and is replaced
// by the real service when its subsystem is built; the names are the
// services' own, inside this namespace so that they never clash.
#pragma once

#include <array>

namespace dunseam {

struct SeamState {
    // Room events: the house cells of the second room-event layer, by
    // row * 50 + column.
    std::array<bool, 2500> houseCells{};
    // Room events: the cells of the area bar, by row * 50 + column.
    std::array<bool, 2500> areaBarCells{};
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

// Whether the cell is a house cell of the second room-event layer.
bool roomEveIsHouseCell(int row, int column);
// Whether the cell belongs to the room-event area's bar.
bool roomEveIsAreaBarCell(int row, int column);

} // namespace dunseam
