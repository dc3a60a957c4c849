// The marks of the card being placed: one or two pulsing frames over the
// cells its ability would reach from the field cursor. Areas are not clipped
// to the field and follow the grid's drawn (smoothed) origin and cell size.
#include <cstdint>

#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/system/database/DataBaseRecords.h"

namespace {

// An area of columns c0..c1 and rows r0..r1 (inclusive).
struct MarkArea {
    // Both ends count, so a single cell has c0 == c1 and r0 == r1, and the size in cells is the
    // difference plus one.
    int c0, c1, r0, r1;
};

constexpr int kAllRows0 = 0;
constexpr int kAllRows1 = kBattleRows - 1;

void drawArea(const BattleFieldView* view, const MarkArea& a, float r, float g, float b)
{
    const float d = view->drawnCell;
    const float x = view->drawnX + a.c0 * d, y = view->drawnY + a.r0 * d;
    const float w = (a.c1 - a.c0 + 1) * d, h = (a.r1 - a.r0 + 1) * d;
    // The frame is inset 8 at the left and top and 10 at the right and bottom. A single cell drawn
    // 100 wide gets a frame from 8 to 90, which is 82 wide.
    uiPulseHighlight(x + 8.0f, y + 8.0f, 0.0f, w - 18.0f, h - 18.0f, 1.0f, r, g, b);
}

// The areas of a target index around cursor (c, r): up to two; 0 for an unused index.
int markAreas(int index, int c, int r, MarkArea out[2])
{
    auto column = [](int i) { return MarkArea{i, i, kAllRows0, kAllRows1}; };
    // Three columns centred on the cursor; with the cursor in column 0 this gives -1 to 1, one
    // column outside the field.
    auto rowSpan = [&](int r0, int r1) { return MarkArea{c - 1, c + 1, r0, r1}; };
    switch (index) {
    case 1: out[0] = {c + 1, c + 1, r, r}; return 1;
    case 2: out[0] = {c, c, r, r}; return 1;
    case 3: out[0] = {c - 1, c - 1, r, r}; return 1;
    case 4: out[0] = {c - 1, c - 1, r, r}; out[1] = {c + 1, c + 1, r, r}; return 2;
    case 5: out[0] = column(c + 1); return 1;
    case 6: out[0] = column(c); return 1;
    case 7: out[0] = column(c - 1); return 1;
    case 8: out[0] = column(c - 1); out[1] = column(c + 1); return 2;
    case 9: out[0] = {c, c + 1, kAllRows0, kAllRows1}; return 1;
    case 10: out[0] = {c - 1, c, kAllRows0, kAllRows1}; return 1;
    case 11: out[0] = rowSpan(r - 1, r - 1); return 1;
    case 12: out[0] = rowSpan(r, r); return 1;
    case 13: out[0] = rowSpan(r + 1, r + 1); return 1;
    case 14: out[0] = rowSpan(r - 1, r - 1); out[1] = rowSpan(r + 1, r + 1); return 2;
    case 15: out[0] = rowSpan(r - 1, r); return 1;
    case 16: out[0] = rowSpan(r, r + 1); return 1;
    // The same 3 by 3 block as index 23; batDrawCellMarkArea tells them apart by the extra frame.
    case 17: out[0] = rowSpan(r - 1, r + 1); return 1; // and the cursor cell's enlarged frame
    case 18: out[0] = {0, kBattleColumns - 1, r, r}; return 1;
    case 19: out[0] = {0, kBattleColumns - 1, r - 1, r - 1}; out[1] = {0, kBattleColumns - 1, r + 1, r + 1}; return 2;
    case 20: out[0] = {0, kBattleColumns - 1, kAllRows0, kAllRows1}; return 1;
    // Indexes 20 to 22 are fixed parts of the field and ignore the cursor.
    case 21: out[0] = {0, 2, kAllRows0, kAllRows1}; return 1;
    case 22: out[0] = {4, 6, kAllRows0, kAllRows1}; return 1;
    case 23: out[0] = rowSpan(r - 1, r + 1); return 1;
    default: return 0;
    }
}

} // namespace

// An index without areas gives n = 0, so the unfilled entries of areas are not read.
void batDrawCellMarkArea(const BattleFieldView* view, int index, float r, float g, float b)
{
    if (view == nullptr)
        return;
    MarkArea areas[2];
    const int n = markAreas(index, view->cursorColumn, view->cursorRow, areas);
    for (int i = 0; i < n; ++i)
        drawArea(view, areas[i], r, g, b);
    if (index == 17) {
        const float d = view->drawnCell;
        const float x = view->drawnX + view->cursorColumn * d, y = view->drawnY + view->cursorRow * d;
        // Reaches 18 past the cell on each side, hence the size of d + 36, so it stands out around
        // the cursor cell within the larger block.
        uiPulseHighlight(x - 18.0f, y - 18.0f, 0.0f, d + 36.0f, d + 36.0f, 1.0f, r, g, b);
    }
}

// Draws just while a hand card with an ability is being dragged and the cursor is on the field.
// The cursor has to be inside, though the areas around it may reach out.
void batDrawCellMark()
{
    const BattleFieldView* view = batGetFieldView();
    const BattleHandList* hand = batGetHandList();
    if (view == nullptr || hand == nullptr || (hand->flags & kHandListDragging) == 0 || hand->draggedAbility == nullptr)
        return;
    const std::uint32_t flags = dbGetAbilityTargetFlags(hand->draggedAbility);
    const std::uint32_t index = dbGetAbilityTargetIndex(hand->draggedAbility);
    // The range matches the cases of markAreas; a new target index has to be added in both places.
    if ((flags & kAbilityTargetCell) == 0 || index < 1 || index > 23)
        return;
    if (view->cursorColumn < 0 || view->cursorColumn >= kBattleColumns || view->cursorRow < 0 ||
        view->cursorRow >= kBattleRows)
        return;
    const bool own = (flags & kAbilityTargetOwn) != 0, opponent = (flags & kAbilityTargetOpponent) != 0;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    // The colour tells whose units the ability targets: yellow for both sides, blue for the own
    // side, red for the opponent's. With neither flag it stays black.
    if (own && opponent) {
        r = 1.0f;
        g = 1.0f;
    } else if (own) {
        g = 0.75f;
        b = 1.0f;
    } else if (opponent) {
        r = 1.0f;
        g = 0.25f;
        b = 0.25f;
    }
    batDrawCellMarkArea(view, static_cast<int>(index), r, g, b);
}
