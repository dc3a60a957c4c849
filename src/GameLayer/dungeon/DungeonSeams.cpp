/*
 * Backs the room-event cell queries with one in-memory state, so whatever is set through seams()
 * is what both queries answer until resetSeams replaces it.
 */
#include "GameLayer/dungeon/DungeonSeams.h"

namespace dunseam {

namespace {

SeamState state;

} // namespace

SeamState& seams()
{
    return state;
}

void resetSeams()
{
    state = SeamState{};
}

bool roomEveIsHouseCell(int row, int column)
{
    if (row < 0 || row >= 50 || column < 0 || column >= 50)
        return false;
    // Row 2, column 3 reads entry 103.
    return state.houseCells[static_cast<std::size_t>(row * 50 + column)];
}

bool roomEveIsAreaBarCell(int row, int column)
{
    if (row < 0 || row >= 50 || column < 0 || column >= 50)
        return false;
    return state.areaBarCells[static_cast<std::size_t>(row * 50 + column)];
}

} // namespace dunseam
