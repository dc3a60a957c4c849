/*
 * Turns the reach and area rows a skill names into a list of filled cells, then hands those cells
 * out one at a time as dots to draw. Building paints into a temporary 15 x 15 array, where later
 * layers overwrite earlier ones, and then collects the non-empty cells. The draw position lives in
 * the caller's grid, so skillRangeGridBuild has to fill it before skillRangeGridNextDot steps
 * through it.
 */
#include "GameLayer/chr/SkillRangeGrid.h"

#include <algorithm>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/system/DataTables.h"

namespace {

constexpr int kRangeTable = 1;
// The count is the row's first direction's; the cells are read facing up
// (direction 4). Every direction of a row holds the same cells turned.
constexpr int kCountLine = 0;
constexpr int kCellLine = 4;
constexpr int kCentre = 7;

struct Offset {
    int column = 0;
    int row = 0;
};

// Only the first count entries are valid; later ones may be left from an earlier read.
struct RowCells {
    Offset cells[kSkillGridCells];
    int count = 0;
};

void readRow(int row, RowCells& out)
{
    const DataTableHeader* table = dataTableGet(kRangeTable);
    // The cap keeps a longer row from overrunning the 225-entry cell array.
    const int filled = std::min(dataTableCountFilled(table, static_cast<std::uint32_t>(row), kCountLine), kSkillGridCells);
    out.count = 0;
    for (int j = 0; j < filled; ++j) {
        std::int16_t column = 0, rowOffset = 0;
        dataTableGetCell(table, static_cast<std::uint32_t>(row), kCellLine, static_cast<std::uint32_t>(j), &column,
                         &rowOffset);
        out.cells[out.count++] = {column, rowOffset};
    }
}

// One axis of the origin: 7, moved right when the area reaches further left
// than 7, moved left when it reaches further right than the origin.
int originOf(int smallest, int largest)
{
    int origin = kCentre;
    bool moved = false;
    if (smallest < -kCentre) {
        origin = -smallest;
        moved = true;
    }
    // Offsets 0 to 10 give 14 - 10 = 4, so the furthest cell lands on 14, the last column. With -9
    // to 10 the origin first moves to 9, still short of 10, and falls back to 7.
    if (origin < largest)
        origin = moved ? kCentre : kSkillGridSide - 1 - largest;
    return origin;
}

bool inside(int column, int row)
{
    return column >= 0 && column < kSkillGridSide && row >= 0 && row < kSkillGridSide;
}

} // namespace

void skillRangeGridBuild(const SkillRecord& skill, SkillRangeGrid* grid)
{
    if (grid == nullptr)
        return;
    // This storage is reused by every call, so builds must not overlap.
    static RowCells reach, area;
    readRow(skill.u8(168), reach);
    readRow(skill.u8(167), area);

    Offset smallest, largest;
    for (int i = 0; i < area.count; ++i) {
        smallest.column = std::min(smallest.column, area.cells[i].column);
        smallest.row = std::min(smallest.row, area.cells[i].row);
        largest.column = std::max(largest.column, area.cells[i].column);
        largest.row = std::max(largest.row, area.cells[i].row);
    }
    // The strict comparison keeps the first of several cells that share the smallest row offset.
    Offset aim;
    for (int i = 0; i < reach.count; ++i)
        if (reach.cells[i].row < 0 && reach.cells[i].row < aim.row)
            aim = reach.cells[i];
    const Offset origin{originOf(smallest.column, largest.column), originOf(smallest.row, largest.row)};

    std::int32_t kinds[kSkillGridSide][kSkillGridSide] = {};
    // Every cell is placed only inside the grid: an origin pushed outside by
    // a far-reaching row marks nothing there either.
    auto place = [&](int column, int row, std::int32_t kind) {
        if (inside(column, row))
            kinds[column][row] = kind;
    };
    // The painting order decides which kind survives: area over reach, the user over both, marks
    // over everything.
    for (int i = 0; i < reach.count; ++i)
        place(origin.column + reach.cells[i].column, origin.row + reach.cells[i].row, kSkillGridReach);
    for (int i = 0; i < area.count; ++i)
        place(origin.column + aim.column + area.cells[i].column, origin.row + aim.row + area.cells[i].row,
              kSkillGridArea);
    place(origin.column, origin.row, kSkillGridUser);
    if (skill.u8(171) == 1)
        place(origin.column + skill.s16(178), origin.row + skill.s16(180), kSkillGridMarked);
    // When no aim cell was found this lands on the origin, so the user's cell becomes a marked
    // one.
    if (skill.u8(172) == 1)
        place(origin.column + aim.column, origin.row + aim.row, kSkillGridMarked);

    grid->count = 0;
    grid->drawIndex = 0;
    // Each cell is visited once, so at most 225 entries are written, exactly the array's size.
    for (int column = 0; column < kSkillGridSide; ++column)
        for (int row = 0; row < kSkillGridSide; ++row)
            if (kinds[column][row] != kSkillGridEmpty)
                grid->cells[grid->count++] = {column, row, kinds[column][row]};
}

SkillGridDot skillRangeGridNextDot(SkillRangeGrid* grid, float offsetY)
{
    if (grid == nullptr || grid->count <= 0)
        return {false, 0, 0.0f, 0.0f};
    if (grid->drawIndex < 0 || grid->drawIndex >= grid->count)
        grid->drawIndex = 0;
    const SkillGridCell cell = grid->cells[grid->drawIndex];
    grid->drawIndex = grid->drawIndex + 1 >= grid->count ? 0 : grid->drawIndex + 1;
    std::int32_t pattern = 0;
    switch (cell.kind) {
    case kSkillGridReach: pattern = 1; break;
    case kSkillGridMarked: pattern = 2; break;
    case kSkillGridUser: pattern = 3; break;
    case kSkillGridArea: pattern = 0; break;
    default: return {false, 0, 0.0f, 0.0f};
    }
    // Cell (7, 4) with offsetY 20 is placed at x 112, y 84.
    return {true, pattern, 16.0f * static_cast<float>(cell.column), 16.0f * static_cast<float>(cell.row) + offsetY};
}
