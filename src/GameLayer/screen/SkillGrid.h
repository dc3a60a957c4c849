// What the training screen's skill overview and the status screen's skill
// list share: the two lists of skills a character owns (one skill per
// ability key, grouped by category) and the grid of 3 columns by 8 visible
// rows that shows one of them, with its cursor {top row, cell 0..23 of the
// page}, its pointer cells, its scroll bar and its direction keys.
//
// Skill record fields read: +0 name (32 bytes), +160 level, +161 mastered
// mark, +163 category (1..4), +165 kind (1 passive, 2 active), +184 icon
// number (i16; the icon pattern is the number minus 1).
#pragma once

#include <cstdint>
#include <string>

class CHR_SKILL;
class SkillRecord;
struct MenuCursor;
struct TiPart;

inline constexpr int kOwnedSkillCapacity = 300;
inline constexpr int kOwnedSkillBucket = 40;

struct OwnedSkillList {
    std::uint16_t ids[kOwnedSkillCapacity];
    std::int16_t count;
};

// Skill record fields by role.
std::int32_t skillCategoryOf(const SkillRecord& record);
std::int32_t skillKindOf(const SkillRecord& record);
std::int32_t skillIconOf(const SkillRecord& record);
std::int32_t skillLevelOf(const SkillRecord& record);
bool skillMasteredOf(const SkillRecord& record);
std::string skillNameOf(const SkillRecord& record);

// The owned lists of a skill list: each entry whose skill is the one its
// ability key resolves to (a skill shadowed by another of the same key is
// left out), by kind (2 active, 1 passive; other kinds left out) and
// category (1..4, others left out), at most 40 per category and kind in
// entry order, then the categories 2, 1, 3, 4 one after the other; ids of 0
// are never listed. A null list gives two empty lists.
void ownedSkillListsBuild(const CHR_SKILL* skills, OwnedSkillList* active, OwnedSkillList* passive);

// ---- the grid --------------------------------------------------------------------------------------
inline constexpr int kSkillGridColumns = 3;
inline constexpr int kSkillGridRows = 8;
inline constexpr int kSkillGridPage = kSkillGridColumns * kSkillGridRows;

// The list index of the cursor's cell: top x 3 + cell.
std::int32_t skillGridIndex(const MenuCursor& cursor);
// Rows of a list of count ids: ceil(count / 3).
std::int32_t skillGridRowCount(std::int32_t count);

enum SkillGridDirection : std::int32_t { kSkillGridUp, kSkillGridDown, kSkillGridLeft, kSkillGridRight };
// One move of the cursor over count ids. Up: a row up, the page scrolling on
// its first row (not past the first row). Down: a row down unless on the
// list's last row, the page scrolling past its eighth row; a cell below that
// holds nothing takes the list's last cell. Left: a column left, from column
// 0 to column 2 of the same row, or the list's last cell when that is empty.
// Right: a column right, back to column 0 after column 2 or when the next
// cell is empty.
void skillGridMove(MenuCursor* cursor, std::int32_t count, std::int32_t direction);
// Steps from the scroll bar: down moves a row down (scrolling on the last
// visible row) until the last row that holds an id; up a row up (scrolling
// on the first) until the first row. The cell keeps its column.
void skillGridScroll(MenuCursor* cursor, std::int32_t count, std::int32_t steps);

// One frame of the grid's pointer, scroll bar and direction keys (with key
// repeat), each move with the cursor sound:
//  1. the pointer over cell j (x 108 + 572 (j mod 3), y 318 + 80 (j div 3),
//     559 x 70) that holds an id: a move selects it, a left press chooses it;
//  2. the scroll bar drag at (1833, 343, 16, 581) with the page fraction;
//  3. the direction keys.
// True when a left press chose a cell.
bool skillGridInput(MenuCursor* cursor, std::int32_t count, float pageFraction);
// Cell 0..23 of the page drawn by its part: hidden past the list's end;
// else its frame, or its selected frame and cursor, the skill's name (in the
// text window of its row, which the cells of a grid row share: each sets it
// just before it is drawn), level, mastered mark and icon pattern.
void skillGridDrawCell(TiPart* part, const OwnedSkillList& list, const MenuCursor& cursor, std::int32_t cell,
                       std::int32_t textWindow);
// The list tabs by pointer: 1 on the first list's (222, 180, 318, 76), 2 on
// the second's (545, 180, 324, 76), 3 on either switch button (144, 195, 77,
// 45) and (870, 195, 77, 45); 0 without a left press there.
std::int32_t skillGridTabPressed();
