/*
 * Turns a character's skills into an active and a passive id list, then lets the player walk one
 * of them through a three-column page. The lists are built first; after that, input and drawing
 * meet only in the MenuCursor, which skillGridInput moves and skillGridDrawCell reads. In that
 * cursor, top counts grid rows while row holds a cell of the page, not a row, so the two must
 * change together. Moves by key and scroll bar go through placeAt, which keeps the selected cell
 * on the page; the pointer sets row directly, since it can only reach visible cells.
 */
#include "GameLayer/screen/SkillGrid.h"

#include <algorithm>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/MenuCursor.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr std::size_t kNameAt = 0, kNameLength = 32;
constexpr std::size_t kLevelAt = 160, kMasteredAt = 161, kCategoryAt = 163, kKindAt = 165, kIconAt = 184;
constexpr std::int32_t kKindPassive = 1, kKindActive = 2;
// The order in which the categories follow one another in a list.
constexpr std::int32_t kCategoryOrder[4] = {2, 1, 3, 4};

void append(OwnedSkillList* list, const std::uint16_t* ids, std::int32_t count)
{
    // The lists built here stay below the capacity: four categories of at most 40 ids make 160.
    for (std::int32_t i = 0; i < count && list->count < kOwnedSkillCapacity; ++i)
        if (ids[i] != 0)
            list->ids[list->count++] = ids[i];
}

// The cell below the pointer that holds an id, -1 when none.
std::int32_t pointerCell(const MenuCursor& cursor, std::int32_t count)
{
    for (std::int32_t cell = 0; cell < kSkillGridPage; ++cell) {
        // Cells are tried in list order, so the first one past the end means the rest are empty
        // too.
        if (cursor.top * kSkillGridColumns + cell >= count)
            break;
        // Cells lie 572 by 80 apart but measure 559 by 70, so a pointer in the gaps hits nothing.
        // Cell 4 is column 1, row 1, at (680, 398).
        if (mouseInRect(108 + 572 * (cell % kSkillGridColumns), 318 + 80 * (cell / kSkillGridColumns), 559, 70))
            return cell;
    }
    return -1;
}

// The cursor at list index, the page scrolled as little as it takes.
void placeAt(MenuCursor* cursor, std::int32_t index)
{
    // With top 0, index 25 lies in row 8, just below the page: top becomes 1 and the cell (8 - 1)
    // * 3 + 1 = 22, and 1 * 3 + 22 gives 25 again.
    const std::int32_t row = index / kSkillGridColumns;
    std::int32_t top = cursor->top;
    if (row < top)
        top = row;
    else if (row >= top + kSkillGridRows)
        top = row - kSkillGridRows + 1;
    cursor->top = top;
    cursor->row = (row - top) * kSkillGridColumns + index % kSkillGridColumns;
}

} // namespace

std::int32_t skillCategoryOf(const SkillRecord& record) { return record.s8(kCategoryAt); }
std::int32_t skillKindOf(const SkillRecord& record) { return record.s8(kKindAt); }
std::int32_t skillIconOf(const SkillRecord& record) { return record.s16(kIconAt); }
std::int32_t skillLevelOf(const SkillRecord& record) { return record.u8(kLevelAt); }
// Only the value 1 counts as mastered; any other value reads as not mastered.
bool skillMasteredOf(const SkillRecord& record) { return record.u8(kMasteredAt) == 1; }
std::string skillNameOf(const SkillRecord& record) { return record.text(kNameAt, kNameLength); }

void ownedSkillListsBuild(const CHR_SKILL* skills, OwnedSkillList* active, OwnedSkillList* passive)
{
    // Cleared before the null check, so that a null skill list still leaves both lists empty. Ids
    // past count are not written.
    active->count = 0;
    passive->count = 0;
    if (skills == nullptr)
        return;
    // Buckets [kind - 1][category - 1].
    std::uint16_t buckets[2][4][kOwnedSkillBucket] = {};
    std::int32_t counts[2][4] = {};
    const std::int32_t entries = std::min(skills->GetCount(), CHR_SKILL::kMaxEntries);
    for (std::int32_t i = 0; i < entries; ++i) {
        SkillEntry entry;
        skills->GetEntry(i, &entry);
        if (entry.id == 0 || skills->FindByAbility(entry.abilityKey) != entry.id)
            continue;
        const SkillRecord record = skillGetRecord(entry.id);
        const std::int32_t kind = skillKindOf(record);
        const std::int32_t category = skillCategoryOf(record);
        // Must come before the buckets are touched: kind and category, each less 1, are used as
        // subscripts below.
        if ((kind != kKindPassive && kind != kKindActive) || category < 1 || category > 4)
            continue;
        std::int32_t& count = counts[kind - 1][category - 1];
        // Further skills of a full bucket are dropped and its count stays at 40, so append never
        // reads past the bucket.
        if (count < kOwnedSkillBucket)
            buckets[kind - 1][category - 1][count++] = entry.id;
    }
    for (std::int32_t category : kCategoryOrder) {
        append(active, buckets[kKindActive - 1][category - 1], counts[kKindActive - 1][category - 1]);
        append(passive, buckets[kKindPassive - 1][category - 1], counts[kKindPassive - 1][category - 1]);
    }
}

std::int32_t skillGridIndex(const MenuCursor& cursor) { return cursor.top * kSkillGridColumns + cursor.row; }

std::int32_t skillGridRowCount(std::int32_t count) { return count > 0 ? (count + kSkillGridColumns - 1) / kSkillGridColumns : 0; }

void skillGridMove(MenuCursor* cursor, std::int32_t count, std::int32_t direction)
{
    // An empty list has no cell to move to, and count - 1 below would be negative.
    if (count <= 0)
        return;
    const std::int32_t index = skillGridIndex(*cursor);
    const std::int32_t row = index / kSkillGridColumns;
    const std::int32_t column = index % kSkillGridColumns;
    const std::int32_t lastRow = (count - 1) / kSkillGridColumns;
    switch (direction) {
    case kSkillGridUp:
        if (row > 0)
            placeAt(cursor, index - kSkillGridColumns);
        break;
    case kSkillGridDown:
        // With 7 ids, down from index 5 aims at the empty index 8 and lands on 6, the last one.
        if (row < lastRow)
            placeAt(cursor, std::min(index + kSkillGridColumns, count - 1));
        break;
    case kSkillGridLeft:
        if (column > 0)
            placeAt(cursor, index - 1);
        else
            placeAt(cursor, std::min(index + kSkillGridColumns - 1, count - 1));
        break;
    case kSkillGridRight:
        // With 7 ids, index 6 stands alone in its row: right finds no neighbour and returns to
        // column 0, which is 6 itself.
        if (column < kSkillGridColumns - 1 && index + 1 < count)
            placeAt(cursor, index + 1);
        else
            placeAt(cursor, index - column);
        break;
    default: break;
    }
}

void skillGridScroll(MenuCursor* cursor, std::int32_t count, std::int32_t steps)
{
    for (; steps > 0; --steps) {
        const std::int32_t index = skillGridIndex(*cursor);
        // Unlike the down key, a step never falls back to the last cell: it stops when the cell
        // straight below is past the end, which keeps the column.
        if (index + kSkillGridColumns >= count)
            break;
        placeAt(cursor, index + kSkillGridColumns);
    }
    for (; steps < 0; ++steps) {
        const std::int32_t index = skillGridIndex(*cursor);
        if (index < kSkillGridColumns)
            break;
        placeAt(cursor, index - kSkillGridColumns);
    }
}

bool skillGridInput(MenuCursor* cursor, std::int32_t count, float pageFraction)
{
    const MouseState& mouse = mouseStateGet();
    bool chosen = false;
    const std::int32_t cell = pointerCell(*cursor, count);
    if (cell >= 0) {
        // Hovering selects only while the mouse moves, so a resting pointer does not undo moves
        // made with the pad.
        if (mouse.moved != 0 && cursor->row != cell) {
            systemSoundPlay(2);
            cursor->row = cell;
        }
        if (mouse.clicked[0] != 0) {
            // A click can come without movement, so the cell is set here too; the caller then
            // finds the chosen skill under the cursor.
            cursor->row = cell;
            chosen = true;
        }
    }
    const std::int32_t rows = skillGridRowCount(count);
    const std::int32_t steps =
        mouseScrollBarDrag(1833, 343, 16, 581, pageFraction, rows, skillGridIndex(*cursor) / kSkillGridColumns, false);
    if (steps != 0) {
        const MenuCursor before = *cursor;
        skillGridScroll(cursor, count, steps);
        // Steps at either end of the list may change nothing; the sound is kept for a real change.
        if (before.top != cursor->top || before.row != cursor->row)
            systemSoundPlay(2);
    }
    const VxPadState* pad = VxPad_Get(0);
    // Indexed by SkillGridDirection, so the masks must keep the order up, down, left, right. The
    // first repeating key in that order wins, one move a frame.
    const std::uint32_t keys[4] = {0x1, 0x2, 0x4, 0x8};
    for (std::int32_t direction = kSkillGridUp; direction <= kSkillGridRight; ++direction) {
        if (VxPad_IsRepeat(pad, keys[direction]) != 0) {
            skillGridMove(cursor, count, direction);
            systemSoundPlay(2);
            break;
        }
    }
    return chosen;
}

std::int32_t skillGridTabPressed()
{
    if (mouseStateGet().clicked[0] == 0)
        return 0;
    // The four rectangles do not overlap, so the order of these tests does not affect the answer.
    if (mouseInRect(222, 180, 318, 76))
        return 1;
    if (mouseInRect(545, 180, 324, 76))
        return 2;
    if (mouseInRect(144, 195, 77, 45) || mouseInRect(870, 195, 77, 45))
        return 3;
    return 0;
}

void skillGridDrawCell(TiPart* part, const OwnedSkillList& list, const MenuCursor& cursor, std::int32_t cell,
                       std::int32_t textWindow)
{
    const std::int32_t index = cursor.top * kSkillGridColumns + cell;
    // With 25 ids and top 1, cell 21 shows the last id, index 24, and cells 22 and 23 are hidden.
    if (index < 0 || index >= list.count) {
        tiHidePart(part);
        return;
    }
    // The part may have been hidden while an earlier page left this cell empty, so it is shown
    // again each time.
    tiShowPart(part);
    const bool selected = cell == cursor.row;
    const SkillRecord record = skillGetRecord(list.ids[index]);
    // Both frames are set on every draw, because the same part serves as selected and unselected
    // when the cursor moves.
    tiShowPartIf(tiFindPart(part, "frame_select"), selected);
    tiShowPartIf(tiFindPart(part, "frame"), !selected);
    tiShowPartIf(tiFindPart(part, "cursol_item"), selected);
    tiSetPartText(tiFindPart(part, "item_name"), skillNameOf(record).c_str(), textWindow);
    layoutSetNumber(tiFindPart(tiFindPart(part, "LV"), "common_number"), skillLevelOf(record));
    tiShowPartIf(tiFindPart(part, "master"), skillMasteredOf(record));
    layoutSelectPattern(tiFindPart(part, "icon"), skillIconOf(record) - 1);
}
