// The 15 x 15 range grid of an active skill, as the skill popups and the
// training screen show it: the cells its user can reach, the area it strikes
// from the aimed cell, marked cells and the user's own cell. The cells come
// from the skill's reach row and area row of data table 1 (the range rows),
// each a list of (column offset, row offset) pairs, read facing up.
//
// Skill record fields read: +167 area row, +168 reach row, +171 and +172 the
// two mark flags, +178 and +180 the mark offset (column, row; i16).
#pragma once

#include <cstdint>

class SkillRecord;

inline constexpr int kSkillGridSide = 15;
inline constexpr int kSkillGridCells = kSkillGridSide * kSkillGridSide;

// Cell kinds.
enum SkillGridKind : std::int32_t {
    kSkillGridEmpty = 0,
    kSkillGridReach = 1,
    kSkillGridArea = 2,
    kSkillGridMarked = 3,
    kSkillGridUser = 4,
};

struct SkillGridCell {
    std::int32_t column;
    std::int32_t row;
    std::int32_t kind;
};

struct SkillRangeGrid {
    SkillGridCell cells[kSkillGridCells]; // the filled cells, column by column, row by row within
    std::int32_t count;
    std::int32_t drawIndex; // the cell the next dot shows
};

// Builds the grid of a skill:
//  1. the area row's smallest and largest offsets (from 0) and the reach
//     row's aim cell (its cell with the smallest row offset below 0; (0, 0)
//     when none); at most 225 cells of a row are read;
//  2. the origin column 7, or minus the smallest column offset when that is
//     below -7; when the origin is then below the largest column offset, 7
//     if it was moved, else 14 minus that offset (the row the same way);
//  3. reach cells at origin + offset (kind 1), then area cells at origin +
//     aim + offset (kind 2, over them), each only inside the grid;
//  4. the origin kind 4, the mark offset's cell (first flag) and the aim cell
//     (second flag) kind 3, each only inside the grid.
void skillRangeGridBuild(const SkillRecord& skill, SkillRangeGrid* grid);

// The dot of the next list row: the cell at the draw index (the index then
// moves on, back to 0 at the count). Shown for a filled cell with pattern 1
// (reach), 2 (marked), 3 (user) or 0 (area) at (16 x column, 16 x row +
// offsetY); hidden otherwise.
struct SkillGridDot {
    bool shown;
    std::int32_t pattern;
    float x, y;
};
SkillGridDot skillRangeGridNextDot(SkillRangeGrid* grid, float offsetY);
