// Ability targets: the 24 target patterns in their three visiting orders,
// the cell a pattern position names, the moves of the move types and the
// random picks some types prepare.
#include <algorithm>
#include <array>

#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// One position of a pattern: a column and a row, each either relative to
// the source cell or absolute; a gap yields nothing (pattern 17's centre).
struct PatternPos {
    std::int8_t column;
    std::int8_t row;
    std::uint8_t mode;
};
constexpr std::uint8_t kAbsColumn = 0x1, kAbsRow = 0x2, kGap = 0x4;

struct PatternList {
    int count = 0;
    PatternPos pos[kBattleCells]{};
    void add(int column, int row, std::uint8_t mode)
    {
        pos[count++] = PatternPos{static_cast<std::int8_t>(column), static_cast<std::int8_t>(row), mode};
    }
};

using Patterns = std::array<std::array<PatternList, 3>, kAbilityTargetPatterns>;

// Relative columns: front (c + 1) first is +1, 0, -1.
constexpr int kFrontFirst[3] = {1, 0, -1};
constexpr int kBackFirst[3] = {-1, 0, 1};

// Whole columns dc... with rows 0, 1, 2 (or 2, 1, 0).
void columns(PatternList& list, std::initializer_list<int> dcs, bool rowsDown)
{
    for (int dc : dcs)
        for (int k = 0; k < 3; ++k)
            list.add(dc, rowsDown ? 2 - k : k, kAbsRow);
}

// Rows dr... each over the three columns around the source.
void rows(PatternList& list, std::initializer_list<int> drs, const int (&dcs)[3], bool gapAtSource = false)
{
    for (int dr : drs)
        for (int dc : dcs)
            list.add(dc, dr, gapAtSource && dc == 0 && dr == 0 ? kGap : 0);
}

// Rows (relative, or absolute when absRow) each over absolute columns.
void fullRows(PatternList& list, std::initializer_list<int> rs, bool absRow, std::initializer_list<int> cols)
{
    for (int r : rs)
        for (int c : cols)
            list.add(c, r, static_cast<std::uint8_t>(kAbsColumn | (absRow ? kAbsRow : 0)));
}

Patterns buildPatterns()
{
    Patterns p{};
    const std::initializer_list<int> down = {6, 5, 4, 3, 2, 1, 0};
    const std::initializer_list<int> up = {0, 1, 2, 3, 4, 5, 6};
    for (int o = 0; o < 3; ++o) {
        p[1][o].add(1, 0, 0);
        p[2][o].add(0, 0, 0);
        p[3][o].add(-1, 0, 0);
        for (int i = 0; i < 3; ++i)
            columns(p[5 + i][o], {1 - i}, o == 2);
        for (int i = 0; i < 3; ++i)
            rows(p[11 + i][o], {i - 1}, o == 1 ? kBackFirst : kFrontFirst);
    }
    // 4: in front and behind.
    p[4][0].add(1, 0, 0), p[4][0].add(-1, 0, 0);
    p[4][1].add(-1, 0, 0), p[4][1].add(1, 0, 0);
    p[4][2] = p[4][0];
    // 8..10: two columns.
    const int pairs[3][2] = {{1, -1}, {1, 0}, {0, -1}};
    for (int i = 0; i < 3; ++i) {
        const int a = pairs[i][0], b = pairs[i][1];
        columns(p[8 + i][0], {a, b}, false);
        columns(p[8 + i][1], {b, a}, false);
        columns(p[8 + i][2], {a, b}, true);
    }
    // 14..16: two rows.
    const int rowPairs[3][2] = {{-1, 1}, {-1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        const int a = rowPairs[i][0], b = rowPairs[i][1];
        rows(p[14 + i][0], {a, b}, kFrontFirst);
        rows(p[14 + i][1], {a, b}, kBackFirst);
        rows(p[14 + i][2], {b, a}, kFrontFirst);
    }
    // 17 and 23: the 3 x 3 block, 17 without its centre.
    for (int i = 0; i < 2; ++i) {
        const bool gap = i == 0;
        Patterns::value_type& block = p[i == 0 ? 17 : 23];
        rows(block[0], {-1, 0, 1}, kFrontFirst, gap);
        rows(block[1], {-1, 0, 1}, kBackFirst, gap);
        rows(block[2], {1, 0, -1}, kFrontFirst, gap);
    }
    // 18, 19: whole rows about the source.
    fullRows(p[18][0], {0}, false, down);
    fullRows(p[18][1], {0}, false, up);
    p[18][2] = p[18][0];
    fullRows(p[19][0], {-1, 1}, false, down);
    fullRows(p[19][1], {-1, 1}, false, up);
    fullRows(p[19][2], {1, -1}, false, down);
    // 20..22: the field and the two areas.
    fullRows(p[20][0], {0, 1, 2}, true, down);
    fullRows(p[20][1], {0, 1, 2}, true, up);
    fullRows(p[20][2], {2, 1, 0}, true, down);
    fullRows(p[21][0], {0, 1, 2}, true, {2, 1, 0});
    fullRows(p[21][1], {0, 1, 2}, true, {0, 1, 2});
    fullRows(p[21][2], {2, 1, 0}, true, {2, 1, 0});
    fullRows(p[22][0], {0, 1, 2}, true, {6, 5, 4});
    fullRows(p[22][1], {0, 1, 2}, true, {4, 5, 6});
    fullRows(p[22][2], {2, 1, 0}, true, {6, 5, 4});
    return p;
}

const Patterns& patterns()
{
    static const Patterns table = buildPatterns();
    return table;
}

bool onField(int c, int r) { return c >= 0 && c < kBattleColumns && r >= 0 && r < kBattleRows; }

// One iterator entry: 1 hit, 0 nothing at this position, -1 past the pattern's end.
int iterate(AbilityWork* work, AbilityTargetIter* iter, int order)
{
    iter->current = nullptr;
    const std::int32_t index = batAbilityWorkTargetIndex(work);
    if (index < 1 || index >= kAbilityTargetPatterns)
        return -1; // entry 0 ends at once; an index outside the table names no target
    const PatternList& list = patterns()[index][order];
    if (iter->counter < 0 || iter->counter >= list.count)
        return -1;
    const PatternPos& pos = list.pos[iter->counter];
    if ((pos.mode & kGap) != 0)
        return 0;
    const int c = (pos.mode & kAbsColumn) != 0 ? pos.column : work->column + pos.column;
    const int r = (pos.mode & kAbsRow) != 0 ? pos.row : work->row + pos.row;
    return batAbilityResolveCell(work, iter, c, r) != nullptr ? 1 : 0;
}

int next(AbilityWork* work, AbilityTargetIter* iter, int order)
{
    if (work == nullptr || iter == nullptr)
        return -1;
    for (;;) {
        const int result = iterate(work, iter, order);
        ++iter->counter;
        if (result != 0)
            return result;
    }
}

int battleAbilityTargetOwnerOf(const AbilityWork* work) { return work->side == 1 ? 1 : 0; }

BattleField* fieldOfUnit(const BattleUnit* unit) { return batGetFieldOf(batIsUnitOfPlayer1(unit) ? 1 : 0); }

// The owner's unit at an owner-orientation cell, else the opponent's there.
BattleUnit* unitAtOwnerCell(const AbilityWork* work, int c, int r)
{
    if (BattleUnit* unit = batGetOwnCellUnit(batGetFieldOf(battleAbilityTargetOwnerOf(work)), c, r))
        return unit;
    return batGetMirroredCellUnit(batGetFieldOf(1 - battleAbilityTargetOwnerOf(work)), c, r);
}

int move(AbilityTargetIter* iter, int n, int dc, int dr)
{
    BattleUnit* unit = iter != nullptr ? iter->current : nullptr;
    if (unit == nullptr)
        return 0;
    BattleField* own = fieldOfUnit(unit);
    BattleField* other = batGetFieldOf(batIsUnitOfPlayer1(unit) ? 0 : 1);
    const int steps = std::max(n, 1);
    int c = unit->column, r = unit->row, moved = 0;
    while (moved < steps) {
        const int nc = c + dc, nr = r + dr;
        if (!onField(nc, nr) || batGetOwnCellUnit(own, nc, nr) != nullptr || batGetMirroredCellUnit(other, nc, nr) != nullptr)
            break;
        c = nc;
        r = nr;
        ++moved;
    }
    if (moved == 0)
        return 0;
    own->grid[unit->column * kBattleRows + unit->row] = 0;
    batStartUnitSlide(unit, c, r);
    batPlayUnitMotion(unit, kMotionSupport);
    own->grid[c * kBattleRows + r] = static_cast<std::uint8_t>(batGetUnitNumber(unit));
    return moved;
}

// Toward the opponent's side of the owner's view: +1 in the owner's own
// columns, -1 in the opponent's.
int pushStep(const AbilityWork* work, const BattleUnit* unit)
{
    return (batIsUnitOfPlayer1(unit) ? 1 : 0) == battleAbilityTargetOwnerOf(work) ? 1 : -1;
}

// Shuffles the first count cells (each position in turn swapped with one
// drawn from all) and keeps min(take, count) of them.
void shuffleInto(AbilityWork* work, const std::int32_t* cells, int count, int take)
{
    std::int32_t pool[kBattleCells];
    std::copy(cells, cells + count, pool);
    for (int k = 0; k < count; ++k)
        std::swap(pool[k], pool[mgsRandInt(0, count - 1)]);
    work->cellCount = std::clamp(take, 0, count);
    std::copy(pool, pool + work->cellCount, work->cells);
}

} // namespace

AbilityTargetIter batAbilityTargetIter(const AbilityWork* work)
{
    AbilityTargetIter iter{};
    if (work != nullptr) {
        iter.own = batGetFieldOf(battleAbilityTargetOwnerOf(work));
        iter.other = batGetFieldOf(1 - battleAbilityTargetOwnerOf(work));
    }
    return iter;
}

int batAbilityNextTarget(AbilityWork* work, AbilityTargetIter* iter) { return next(work, iter, 0); }
int batAbilityNextTargetBack(AbilityWork* work, AbilityTargetIter* iter) { return next(work, iter, 1); }
int batAbilityNextTargetLow(AbilityWork* work, AbilityTargetIter* iter) { return next(work, iter, 2); }

BattleUnit* batAbilityResolveCell(AbilityWork* work, AbilityTargetIter* iter, int column, int row)
{
    if (work == nullptr || iter == nullptr || !onField(column, row))
        return nullptr;
    const std::uint32_t flags = batAbilityWorkTargetFlags(work);
    BattleUnit* unit = nullptr;
    if ((flags & kAbilityTargetOwn) != 0) {
        unit = batGetOwnCellUnit(iter->own, column, row);
        iter->side = battleAbilityTargetOwnerOf(work);
    }
    if (unit == nullptr && (flags & kAbilityTargetOpponent) != 0) {
        unit = batGetMirroredCellUnit(iter->other, column, row);
        iter->side = 1 - battleAbilityTargetOwnerOf(work);
    }
    // Skill 4 shields a unit from abilities, but not from items, and not
    // while its player's rule switches skills off.
    if (unit != nullptr && batUnitHasSkill(unit, kSkillAbilityImmune) && work->trigger != kAbilityItem &&
        !batRuleFlag7(batIsUnitOfPlayer1(unit) ? 1 : 0))
        unit = nullptr;
    iter->current = unit;
    return unit;
}

int batAbilityMovePush(AbilityWork* work, AbilityTargetIter* iter, int n)
{
    if (work == nullptr || iter == nullptr || iter->current == nullptr)
        return 0;
    return move(iter, n, pushStep(work, iter->current), 0);
}

int batAbilityMovePull(AbilityWork* work, AbilityTargetIter* iter, int n)
{
    if (work == nullptr || iter == nullptr || iter->current == nullptr)
        return 0;
    return move(iter, n, -pushStep(work, iter->current), 0);
}

int batAbilityMoveRowUp(AbilityWork* work, AbilityTargetIter* iter, int n) { return work != nullptr ? move(iter, n, 0, -1) : 0; }
int batAbilityMoveRowDown(AbilityWork* work, AbilityTargetIter* iter, int n) { return work != nullptr ? move(iter, n, 0, 1) : 0; }

void batProcAbiUnitSelectRandomTarget(AbilityWork* work)
{
    if (work == nullptr)
        return;
    work->cellCount = 0;
    if (work->targetCount == 0)
        return;
    std::int32_t found[kBattleCells];
    int count = 0;
    for (int r = 0; r < kBattleRows; ++r)
        for (int c = 0; c < kBattleColumns; ++c) {
            const BattleUnit* unit = batGetFieldUnit(c, r);
            if (unit != nullptr && batIsUnitAbilityTarget(unit))
                found[count++] = r * kBattleColumns + (battleAbilityTargetOwnerOf(work) == 1 ? kBattleColumns - 1 - c : c);
        }
    if (count != work->targetCount) {
        diagPrint("batProcAbiUnitSelectRandomTarget : target number error !!\n");
        return;
    }
    shuffleInto(work, found, count, work->params[0]);
}

void batAbilityPickOwnUnits(AbilityWork* work)
{
    if (work == nullptr)
        return;
    work->cellCount = 0;
    BattleField* own = batGetFieldOf(battleAbilityTargetOwnerOf(work));
    std::int32_t found[kBattleCells];
    int count = 0;
    for (int r = 0; r < kBattleRows; ++r)
        for (int c = 0; c < kBattleColumns; ++c) {
            const BattleUnit* unit = batGetOwnCellUnit(own, c, r);
            if (unit != nullptr && !batIsUnitAbilityTarget(unit))
                found[count++] = r * kBattleColumns + c;
        }
    shuffleInto(work, found, count, work->params[0]);
}

// Used by the executors that read the picked cells.
BattleUnit* batAbilityUnitAtCell(const AbilityWork* work, std::int32_t cell)
{
    if (work == nullptr || cell < 0 || cell >= kBattleCells)
        return nullptr;
    return unitAtOwnerCell(work, cell % kBattleColumns, cell / kBattleColumns);
}
