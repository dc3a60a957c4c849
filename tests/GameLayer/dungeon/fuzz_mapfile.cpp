// Fuzzes the map file: the input is the file. An accepted file is built into
// the grid, and every cell is then read through the accessors, the step and
// placement tests and a flood fill.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dunMapReset();
    if (!dunBuildGridFromMapFile(data, size, 1.0f))
        return 0;
    unsigned sum = 0;
    for (int row = -1; row <= 50; ++row)
        for (int column = -1; column <= 50; ++column) {
            const DunCell* cell = dunGetCellRecord(row, column);
            sum += cell->flags + static_cast<unsigned>(cell->kind) + cell->param0 + cell->param3;
            sum += static_cast<unsigned>(dunGetTerrainClass(row, column, 0));
            sum += static_cast<unsigned>(dunGetTileShape(row, column) + dunGetWallSides(row, column));
            sum += mapCanStep(column, row, column - 1, row - 1, row % 4, 0, 0, 0) ? 1u : 0u;
            sum += dunCanPlaceObject(row, column) ? 1u : 0u;
        }
    for (int i = -1; i <= dunGetPointCount(); ++i)
        sum += static_cast<unsigned>(dunGetPointColumn(i) + dunGetPointRow(i));
    for (int i = 0; i < dunGetMarkedCount(); ++i)
        sum += static_cast<unsigned>(dunGetMarkedColumn(i) + dunGetMarkedRow(i));
    std::vector<std::int32_t> grid(2500, 0);
    dunFloodFill(grid.data(), 1, 1);
    for (std::int32_t v : grid)
        sum += static_cast<unsigned>(v);
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
