// Displacements (knock-backs, pushing aside, a great-boss part's row slide),
// the counters of a character that survived a hit, the follow-ups of a
// dying enemy, and the wear and timing of great-boss parts.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/BattleActSlots.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

// The direction an attacker's area is laid in: its facing turned half round.
int patternDirection(const CHR_BASE* chr)
{
    return dirOppositeFacing(chr->facing);
}

// The origin passed is the character's current cell, so the answer holds for a move that starts
// there. SlideRow relies on this by asking again after each step, while the line walks ask from
// the unmoved target's cell.
bool canMove(CHR_BASE* chr, int x, int z)
{
    return mapCanMoveChr(x, z, chr->cellX, chr->cellZ, *chr, 0, 0, 0);
}

// The knock-back record and the occupancy; the move itself is animated later.
void knockTo(CHR_BASE* t, int x, int z)
{
    // The origin must hold the cell the target stood on, so it is stored before mapMoveChrCells is
    // called. Setting pending to 1 is also what KnockBackByKind reads to tell its caller that a
    // move was found.
    t->CChr::knockback.pending = 1;
    t->CChr::knockback.destX = x;
    t->CChr::knockback.destZ = z;
    t->CChr::knockback.originX = t->cellX;
    t->CChr::knockback.originZ = t->cellZ;
    mapMoveChrCells(x, z, t->cellX, t->cellZ, t->GetObjKind(), t);
}

CellLine lineOverGrid(int x0, int z0, int x1, int z1, int count)
{
    // The bounds are set before the build because cellLineBuild receives the line with them in
    // place. The count is passed through unchanged; callers give -1 or 100.
    CellLine line{};
    line.lowColumn = 0;
    line.lowRow = 0;
    line.columnEnd = kMapSide;
    line.rowEnd = kMapSide;
    cellLineBuild(line, x0, z0, x1, z1, count);
    return line;
}

// A character's cell taken from its world position for a test, and put back after.
class CellFromPosition {
public:
    // The stored cell is kept in x_ and z_ and comes back in the destructor, so early returns
    // restore it too. Any change made to the character's cell while this object lives is
    // overwritten when it ends.
    explicit CellFromPosition(CHR_BASE* chr) : chr_(chr), x_(chr->cellX), z_(chr->cellZ)
    {
        chr->cellX = static_cast<std::int16_t>(dunWorldToCell(chr->position[0]));
        chr->cellZ = static_cast<std::int16_t>(dunWorldToCell(chr->position[2]));
    }
    ~CellFromPosition()
    {
        chr_->cellX = static_cast<std::int16_t>(x_);
        chr_->cellZ = static_cast<std::int16_t>(z_);
    }
    // A second object for the same restore would write the cell back twice, perhaps over a later
    // move, so copying is ruled out.
    CellFromPosition(const CellFromPosition&) = delete;
    CellFromPosition& operator=(const CellFromPosition&) = delete;

private:
    CHR_BASE* chr_;
    int x_;
    int z_;
};

// Whether chr reaches other with row `row` of range table 1.
bool reaches(const CHR_BASE* chr, const CHR_BASE* other, int row)
{
    return chrHitTest(chr, other, 1, row, 4);
}

// A copy of chr on the first placeable cell of the 3x3 block around it
// (column by column), queued in action slot 0 in action state 18. The new
// enemy, or none without a slot or a cell.
CHR_BASE* spawnCopyAround(CHR_BASE* chr, bool skipOwnCell)
{
    // The slot is looked up before any cell, so with no slot free nothing is created and the
    // caller gets null.
    const int slot = mapFindFreeChrSlot(0, 50);
    if (slot < 0)
        return nullptr;
    // For a character at (10, 10) the order is (9, 9), (9, 10), (9, 11), (10, 9) and so on. The
    // first placeable cell wins, so the choice is fixed by the map and not random.
    for (int x = chr->cellX - 1; x <= chr->cellX + 1; ++x)
        for (int z = chr->cellZ - 1; z <= chr->cellZ + 1; ++z) {
            if (skipOwnCell && x == chr->cellX && z == chr->cellZ)
                continue;
            if (!dunCellIsPlaceable(x, z))
                continue;
            dunCreateEnemy(x, z, chr->GetChrId(), slot, slot + 7, 0, 0, 0);
            CHR_BASE* copy = mapGetChrSlot(slot);
            battleActSlotSet(battleActSlotGet(0), 0, slot, 0);
            copy->SetState(18);
            return copy;
        }
    return nullptr;
}

} // namespace

// ---- displacements ------------------------------------------------------------------------------

int CBattle::KnockBack(CHR_BASE* attacker, CHR_BASE* target)
{
    // This return comes before KnockBackByKind clears the pending mark, so a great-boss enemy
    // hitting another leaves the target's knock-back record as it was.
    if (chrIsVorlanthEnemy(attacker) && chrIsVorlanthEnemy(target))
        return 0;
    return KnockBackByKind(attacker, target);
}

int CBattle::KnockBackByKind(CHR_BASE* attacker, CHR_BASE* target)
{
    // Clearing the mark first makes the final return speak for this call alone: it is 1 just when
    // one of the three movers below reached knockTo. Ability 42 on the target stops the move
    // unless the attacker is a great-boss enemy.
    target->CChr::knockback.pending = 0;
    if (!chrIsVorlanthEnemy(attacker) && ability(target, 42))
        return 0;
    if (chrGetEnemyEventFlag(attacker) == 0)
        return 0;
    switch (attacker->GetMoveKind()) {
    case 1: KnockAlongPattern(attacker, target); break;
    case 2: KnockAlongLine(attacker, target); break;
    case 3: KnockTowardAttacker(attacker, target); break;
    default: break;
    }
    return target->CChr::knockback.pending == 1 ? 1 : 0;
}

// A great-boss enemy in area mode 0 lays its area around the cell it targets; every other case
// uses the part's cell. KnockAlongPattern needs the same anchor for its range tests.
void CBattle::GetAnchorCell(const CHR_BASE* chr, int* x, int* z)
{
    if (chrIsVorlanthEnemy(chr) && chr->GetAreaMode() == 0) {
        chr->GetTarget(x, z);
        return;
    }
    chr->GetPartCell(x, z);
}

bool CBattle::IsInRangePattern(int table, int row, int direction, int anchorX, int anchorZ, int x, int z)
{
    return chrCellInPattern(x, z, anchorX, anchorZ, table, row, direction);
}

// The target is moved along its own column towards higher z, out of the attacker's pattern. The
// run of covered cells is counted from the target's cell, then a landing cell is looked for beyond
// it and, failing that, back along the column.
void CBattle::KnockAlongPattern(CHR_BASE* attacker, CHR_BASE* target)
{
    int ax = 0;
    int az = 0;
    GetAnchorCell(attacker, &ax, &az);
    const int dir = patternDirection(attacker);
    const int x = target->cellX;
    const int z = target->cellZ;
    int n = 0;
    while (n < kMapSide &&
           IsInRangePattern(attacker->GetRangeTable(), attacker->GetSkillId(), dir, ax, az, x, z + n))
        ++n;
    // A count of zero means the target's own cell is not covered, so there is nothing to leave.
    if (n == 0)
        return;
    int found = -1;
    // With the target at z 10 and cells 10 to 12 covered, n is 3 and rows 14 to 18 are tried
    // first, nearest first. If none can be entered, the next loop goes down from row 13 to row 3.
    for (int row = z + n + 1; row <= z + n + 5 && found < 0; ++row)
        if (canMove(target, x, row))
            found = row;
    for (int k = 0; k < 11 && found < 0; ++k)
        if (canMove(target, x, z + n - k))
            found = z + n - k;
    // The value -1 means no cell was found; row 0 is turned down by the same test, so the target
    // then stays where it is.
    if (found <= 0)
        return;
    knockTo(target, x, found);
}

// The target is carried along the line from the attack's start cell through its own cell, until
// the first enterable cell outside the pattern. If the line ends earlier, the last enterable cell
// is taken.
void CBattle::KnockAlongLine(CHR_BASE* attacker, CHR_BASE* target)
{
    int sx = 0;
    int sz = 0;
    if (attacker->GetAreaMode() == 0)
        attacker->GetTarget(&sx, &sz);
    else if (attacker->GetAreaMode() == 1)
        attacker->GetPartCell(&sx, &sz);
    else
        return; // no start cell: no move
    int tx = target->cellX;
    int tz = target->cellZ;
    // A start cell equal to the target's cell would give a line without direction, so the end is
    // put one row further and the push goes towards higher z.
    const CellLine line = lineOverGrid(sx, sz, tx, sx == tx && sz == tz ? tz + 1 : tz, -1);
    const int dir = patternDirection(attacker);
    int from = cellLineFind(line, tx, tz);
    if (from < 0)
        from = 0;
    int destX = tx;
    int destZ = tz;
    // Blocked cells are passed over, not treated as walls. If the target is at index 4, cells 4 to
    // 6 are covered and cell 6 is blocked, the destination becomes 5, then 6 is skipped, and a
    // free cell 7 outside the pattern ends the walk as the destination.
    for (int i = from; i < cellLineCount(line); ++i) {
        int cx = 0;
        int cz = 0;
        cellLineGet(line, i, &cx, &cz);
        // A block mark is also a step barrier: it is tested first so that it
        // ends the walk instead of being passed over as a blocked cell.
        if (dunHasBlockMark(cz, cx))
            break;
        if (!canMove(target, cx, cz))
            continue;
        destX = cx;
        destZ = cz;
        if (!IsInRangePattern(attacker->GetRangeTable(), attacker->GetMoveRow(), dir, sx, sz, cx, cz))
            break;
    }
    // The destination starts as the target's own cell, so an unchanged value means no move. The
    // pending mark then stays 0 and KnockBackByKind returns 0.
    if (destX != tx || destZ != tz)
        knockTo(target, destX, destZ);
}

void CBattle::KnockTowardAttacker(CHR_BASE* attacker, CHR_BASE* target)
{
    if (attacker->cellX == target->cellX && attacker->cellZ == target->cellZ)
        return;
    // Index 0 is the attacker's own cell, so the walk starts at 1 and takes the enterable cell
    // nearest the attacker. With the attacker at (5, 5) and the target at (5, 9), rows 6, 7 and 8
    // are tried in that order. If the target is next to the attacker, the loop has no cell to try.
    const CellLine line = lineOverGrid(attacker->cellX, attacker->cellZ, target->cellX, target->cellZ, -1);
    const int end = cellLineFind(line, target->cellX, target->cellZ);
    for (int i = 1; i < end; ++i) {
        int cx = 0;
        int cz = 0;
        cellLineGet(line, i, &cx, &cz);
        if (canMove(target, cx, cz)) {
            knockTo(target, cx, cz);
            return;
        }
    }
}

// Pushes the target straight away from the attacker by up to the given number of cells. Unlike
// KnockAlongLine it stops at the first cell that cannot be entered, and it goes through moveChrTo
// instead of knockTo.
void CBattle::KnockBackLine(CHR_BASE* attacker, CHR_BASE* target, int cells)
{
    if (ability(target, 42) && !chrIsVorlanthEnemy(attacker)) {
        target->CChr::knockback.pending = 0;
        return;
    }
    if (attacker->cellX == target->cellX && attacker->cellZ == target->cellZ)
        return;
    const CellLine line = lineOverGrid(attacker->cellX, attacker->cellZ, target->cellX, target->cellZ, 100);
    const int from = cellLineFind(line, target->cellX, target->cellZ);
    if (from < 0)
        return;
    int destX = target->cellX;
    int destZ = target->cellZ;
    // With the target at index 2 and three cells asked for, indices 3, 4 and 5 are tried; if 5 is
    // blocked, the target lands on 4. The line's own length is a second limit.
    for (int i = from + 1; i <= from + cells && i < cellLineCount(line); ++i) {
        int cx = 0;
        int cz = 0;
        cellLineGet(line, i, &cx, &cz);
        if (!canMove(target, cx, cz))
            break;
        destX = cx;
        destZ = cz;
    }
    if (destX == target->cellX && destZ == target->cellZ)
        return;
    // The record is filled before moveChrTo, which changes the target's cell; afterwards the
    // origin could no longer be read from it.
    target->CChr::knockback.pending = 1;
    target->CChr::knockback.destX = destX;
    target->CChr::knockback.destZ = destZ;
    target->CChr::knockback.originX = target->cellX;
    target->CChr::knockback.originZ = target->cellZ;
    moveChrTo(target, destX, destZ, target->GetObjKind());
}

// Moves the target one step off its cell, trying all eight directions, and leaves both where they
// are if none is free. A large target counts as a 2x2 block reaching from its cell towards higher
// x and z.
void CBattle::PushAside(CHR_BASE* attacker, CHR_BASE* target)
{
    const bool large = target->GetBodySize() != 0;
    auto covers = [&](int x, int z) {
        const int size = large ? 2 : 1;
        return attacker->cellX >= x && attacker->cellX < x + size && attacker->cellZ >= z && attacker->cellZ < z + size;
    };
    // The first direction tried is the one opposite the target's facing, half of eight steps
    // round. The rest follow in rising order and wrap after 7: facing 6 gives 2, 3 and so on up to
    // 1.
    const int first = (facingDir(target) + 4) % 8;
    for (int k = 0; k < 8; ++k) {
        const int d = (first + k) % 8;
        int x = target->cellX + dirGetDx(d);
        int z = target->cellZ + dirGetDy(d);
        // One step may leave a 2x2 block still lying over the attacker. With both at (10, 10), a
        // step to x 9 covers columns 9 and 10, so a second step is added and the block covers 8
        // and 9.
        if (large && covers(x, z)) {
            x += dirGetDx(d);
            z += dirGetDy(d);
        }
        if (!canMove(target, x, z))
            continue;
        moveChrTo(target, x, z, target->GetObjKind());
        // Both cell pairs are the attacker's own cell, so it does not move. The call enters its
        // occupancy again once the target has moved off, so the order of the two calls matters.
        mapMoveChrCells(attacker->cellX, attacker->cellZ, attacker->cellX, attacker->cellZ, attacker->GetObjKind(), attacker);
        return;
    }
}

// The root's signed knock-back value gives both direction and length along z. The given part walks
// it cell by cell, and the rest of the chain is then set to the row it reached.
void CBattle::SlideRow(CHR_BASE* chr)
{
    if (!chr)
        return;
    CHR_BASE* root = chr->GetParentPart() ? linkRoot(chr) : chr;
    const int s = root->GetKnockback();
    if (s == 0)
        return;
    const int step = s > 0 ? 1 : -1;
    int moved = 0;
    // With a value of -3 from z 12 and row 9 blocked, the part steps to 11 and 10 and stops. Each
    // test starts from the cell reached by the step before, so moveChrTo must run inside the loop.
    for (int k = 0; k < std::abs(s); ++k) {
        const int z = chr->cellZ + step;
        if (!canMove(chr, chr->cellX, z))
            break;
        moveChrTo(chr, chr->cellX, z, chr->GetObjKind());
        ++moved;
    }
    if (moved == 0)
        return;
    // The walk starts at the root, so the root is lined up as well. Cell and world z are copied
    // together to keep them in step, while x is left alone so the parts keep their columns.
    for (CHR_BASE* part = root; part; part = part->GetNextPart()) {
        if (part == chr)
            continue;
        part->cellZ = chr->cellZ;
        part->position[2] = chr->position[2];
    }
}

// ---- counters of a survivor ---------------------------------------------------------------------

void CBattle::PlayCounterEffect(CHR_BASE* chr)
{
    presentation().counterEffect(chr);
}

void CBattle::Counter(CHR_BASE* from, CHR_BASE* to, std::int64_t amount, int text, bool scaled)
{
    const std::int64_t hp = static_cast<std::int64_t>(to->GetHp());
    // The subtraction is done in signed numbers and held at 0, since HP is stored unsigned: 50 HP
    // less 80 gives 0 instead of a huge value. The scaled flag changes the text alone; the
    // recorded damage and the popup use the plain amount.
    to->SetHp(static_cast<std::uint64_t>(std::max<std::int64_t>(hp - amount, 0)), 1);
    say(text, {nameOf(from), nameOf(to), withCommas(scaled ? mulSat(amount, 10000) : amount)});
    to->RecordDamage(amount, false);
    presentation().dmgPopupAtChr(to, amount, 0);
}

void CBattle::SurvivorCounters(CHR_BASE* attacker, CHR_BASE* target, std::int64_t damage)
{
    CHR_BASE* a = attacker;
    CHR_BASE* t = target;
    if (t->GetKind() == kChrPlayer) {
        if (ability(t, 60) && chrIsMapEnemySpecial(a) == 0 && reaches(t, a, 3)) {
            const int crit = RollCritical(t, a, 0) ? 1 : 0;
            // The player's counter is half the calculated damage, rounded down, so 101 gives 50.
            // Counter just writes the HP, which is why the zero test and KillCharacter follow
            // here.
            const std::int64_t c = CalcDamage(t, a, crit, 0, 0, GetAttackSide(a, t)) / 2;
            Counter(t, a, c, 813, false);
            PlayCounterEffect(t);
            if (a->GetHp() == 0) {
                KillCharacter(t, a, 1);
                if (a->GetObjKind() == 3)
                    TurnPhaseCtrl::RestorePhase();
            }
        }
        return;
    }
    if (t->GetKind() != kChrEnemy)
        return;
    // The copy takes over the HP left after this hit. Both lose the skill that gave the ability,
    // so neither splits through it again; when no copy could be placed, the target keeps it and
    // may split on a later hit.
    if (Ability split = ability(t, 95)) {
        if (CHR_BASE* copy = spawnCopyAround(t, false)) {
            copy->SetHp(t->GetHp(), 0);
            copy->RemoveSkill(static_cast<std::uint16_t>(split.skillId));
            t->RemoveSkill(static_cast<std::uint16_t>(split.skillId));
        }
    }
    // From here to the end of the function the target's cell follows its world position, for the
    // reach tests. This comes after the split, whose cell search uses the stored cell.
    CellFromPosition cell(t);
    if (ability(t, 105) && reaches(t, a, 3)) {
        const int crit = RollCritical(t, a, 0) ? 1 : 0;
        std::int64_t c = CalcDamage(t, a, crit, 0, 0, GetAttackSide(a, t));
        if (a->GetKind() == kChrSupport && !a->IsGhost())
            c = 1;
        Counter(t, a, c, 813, true);
        characterVoice(a, 12);
    }
    if (Ability thorns = ability(t, 106)) {
        if (reaches(t, a, 3)) {
            // A player's damage is divided by 10,000 first, and the text multiplies it again. With
            // 250,000 damage and a value of 20, base is 25 and the counter is 5, shown as 50,000.
            // A support that is not a ghost takes 1 instead.
            const std::int64_t base = damage / (a->GetKind() == kChrPlayer ? 10000 : 1);
            std::int64_t c = truncToInt64(static_cast<double>(base) * thorns.v() / 100.0);
            if (a->GetKind() == kChrSupport && !a->IsGhost())
                c = 1;
            Counter(t, a, c, 828, true);
        }
    }
}

// ---- death follow-ups ---------------------------------------------------------------------------

void CBattle::DeathCurse(CHR_BASE* chr, int key, int effect, int text)
{
    // The roll runs from 1 to 100, so a w of 30 gives a 30 percent chance, 0 never works and 100
    // always does. Without the ability no random number is drawn.
    Ability curse = ability(chr, key);
    if (!curse || mgsRandInt(1, 100) > curse.w())
        return;
    {
        // The inner block ends the borrowed cell before the effect is started on the character.
        // The effect and the text come after it whether or not anyone was in reach.
        CellFromPosition cell(chr);
        auto give = [&](CHR_BASE* victim) {
            victim->AddEffect(effect, static_cast<std::int16_t>(curse.v()), static_cast<std::int16_t>(curse.turns()),
                              static_cast<std::int16_t>(curse.clearKey()));
        };
        if (reaches(chr, chrGetPlayer(), curse.rangeRow()))
            give(chrGetPlayer());
        for (int i = 0; i < kSupportSlots; ++i) {
            SUP_CHR* support = chrGetSupport(i);
            if (support->GetHp() > 0 && reaches(chr, support, curse.rangeRow()))
                give(support);
        }
    }
    presentation().efcStartOnChr(curse.effect(), chr);
    say(text, {nameOf(chr)});
}

// Acts for object kind 3 only. The three curses roll separately, so one death can give several of
// them; the blast needs no roll, and the copy is tried last.
void CBattle::DeathFollowUps(CHR_BASE*, CHR_BASE* target)
{
    CHR_BASE* t = target;
    if (t->GetObjKind() != 3)
        return;
    DeathCurse(t, 96, 3, 831);
    DeathCurse(t, 97, 6, 830);
    DeathCurse(t, 98, 5, 829);
    if (Ability blast = ability(t, 104)) {
        {
            CellFromPosition cell(t);
            PC_CHR* player = chrGetPlayer();
            if (reaches(t, player, blast.rangeRow())) {
                // The loss is a share of maximum HP, and the player dies when HP and Omoi together
                // do not exceed it. With maximum 1,000, value 50, HP 300 and Omoi 100, the loss is
                // 500 against 400, so the player is killed.
                const std::int64_t c = mulSat(static_cast<std::int64_t>(player->GetMaxHp()), blast.v()) / 100;
                const std::int64_t hp = static_cast<std::int64_t>(player->GetHp());
                if (static_cast<std::int64_t>(player->GetOmoi()) + hp <= c)
                    KillCharacter(t, player, 1);
                else
                    player->SetHp(static_cast<std::uint64_t>(hp - c), 1);
                player->RecordDamage(c, false);
                presentation().dmgPopupAtChr(player, c, 0);
            }
            for (int i = 0; i < kSupportSlots; ++i) {
                SUP_CHR* support = chrGetSupport(i);
                if (support->GetHp() == 0 || !reaches(t, support, blast.rangeRow()))
                    continue;
                // Supports lose a flat 1 instead of a share, and one whose HP and Omoi add up to 1
                // is killed. Those already at 0 HP are skipped above.
                const std::int64_t hp = static_cast<std::int64_t>(support->GetHp());
                if (static_cast<std::int64_t>(support->GetOmoi()) + hp <= 1)
                    KillCharacter(t, support, 1);
                else
                    support->SetHp(static_cast<std::uint64_t>(hp - 1), 1);
            }
        }
        say(827, {nameOf(t)});
        presentation().efcStartOnChr(blast.effect(), t);
    }
    // The slot test stands before the roll, so a full map draws no random number. The dying
    // enemy's own cell is left out of the search, and the text appears only if a copy was placed.
    if (ability(t, 149) && mapFindFreeChrSlot(0, 50) >= 0 && mgsRandInt(0, 100) < truncParam(526)) {
        if (spawnCopyAround(t, true))
            say(833, {nameOf(t)});
    }
}

// ---- great-boss parts ---------------------------------------------------------------------------

int CBattle::WearBossPart(CHR_BASE* attacker, int part)
{
    // Each hit wears a part by 1, plus the value of ability 4: a value of 2 takes 3 off. The
    // result is held at 0, which BreakBossPart reads as broken.
    VorlanthRecord& record = runGet().head;
    int wear = 1;
    if (Ability a = ability(attacker, 4))
        wear = a.v() + 1;
    const int value = std::max(record.GetPartValue(part) - wear, 0);
    record.SetPartValue(part, value);
    return value;
}

CHR_BASE* CBattle::FindPartObject(CHR_BASE* boss, int part)
{
    // The chain is searched for great-boss index 1 alone. In the other cases, or when no part
    // carries the number, the boss itself is returned, so callers need no null test for a valid
    // boss.
    if (chrGetVorlanthIndexOf(boss) == 1)
        for (CHR_BASE* p = boss->GetNextPart(); p; p = p->GetNextPart())
            if (p->GetEnemyWork(2) == part)
                return p;
    return boss;
}

void CBattle::EndPartActions(CHR_BASE* attacker, CHR_BASE* partObject)
{
    if (attacker->GetActKind() == 13)
        return;
    // Going to the root first makes the result the same for whichever part is passed in. The walk
    // starts after the root, so the root's own action is not ended here.
    CHR_BASE* root = linkRoot(partObject);
    for (CHR_BASE* p = root->GetNextPart(); p; p = p->GetNextPart())
        if (!bossListsPart(p))
            bossEndAction(p);
}

void CBattle::BreakBossPart(CHR_BASE* attacker, CHR_BASE* target)
{
    if (chrGetVorlanthValue(target->GetChrId()) == 2)
        return;
    const int part = GetHitBossPart(attacker, target);
    // A part already at 0 is left alone, so the breaking text and its follow-ups run once, on the
    // hit that brings the value down to 0.
    if (part < 0 || runGet().head.GetPartValue(part) == 0)
        return;
    CHR_BASE* root = linkRoot(target);
    CHR_BASE* object = FindPartObject(root, part);
    const int value = WearBossPart(attacker, part);
    const int index = chrGetVorlanthIndexOf(root);
    RecordBytes nameBytes = chrGetVorlanthBlock2Data(index, part);
    std::string partName;
    // The name ends at the first zero byte or at the end of the record, whichever comes first, so
    // a name that fills the whole record is still read within bounds.
    for (std::size_t i = 0; i < nameBytes.size() && nameBytes.u8(i) != 0; ++i)
        partName.push_back(static_cast<char>(nameBytes.u8(i)));
    if (value > 0) {
        say(654, {partName, static_cast<std::int64_t>(value)});
        return;
    }
    if (mapObjGroupAttached(part)) {
        bool listed = false;
        // The list holds each part number once and stops growing at kBrokenParts; a part beyond
        // that is still announced and its actions ended.
        for (int i = 0; i < brokenPartCount_; ++i)
            listed = listed || brokenParts_[i] == part;
        if (!listed && brokenPartCount_ < kBrokenParts)
            brokenParts_[brokenPartCount_++] = part;
    }
    say(655, {partName});
    if (attacker->GetKind() == kChrPlayer && runGetDungeonKind() == 1) {
        int skillUsed = 0;
        // hitCount_ is the index of the entry being applied, hence the +1 to include it. If the
        // target was hit several times, the flag of the latest entry wins.
        for (std::uint32_t i = 0; i < hitCount_ + 1 && i < kEntries; ++i)
            if (hits_.target[i] == target)
                skillUsed = static_cast<int>(hits_.skillFlag[i]);
        progSetPartySlot(attacker->GetChrId(), part, skillUsed);
        characterVoice(attacker, 24);
    }
    EndPartActions(attacker, object);
    bossComputeActionFlags();
}

// Counts hits by object kind 1 on the root of a great boss with AI pattern 0. Body hits stop at
// the limit from the table, while the floor tally goes on rising with every such hit.
void CBattle::CountBossHit(CHR_BASE* attacker, CHR_BASE* target)
{
    if (attacker->GetObjKind() != 1 || !chrIsVorlanthEnemy(target) || target->GetParentPart() ||
        target->GetAiPattern() != 0)
        return;
    const int limit = vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(target)).GetBlock4().s32(36);
    bossSetBodyHits(target, std::min(bossGetBodyHits(target) + 1, limit));
    runSetFloorTally(runGetFloorTally() + 1);
}

void CBattle::EndTimedParts()
{
    CHR_BASE* boss = chrGetVorlanth();
    if (!boss || chrGetVorlanthIndexOf(boss) != 1)
        return;
    for (CHR_BASE* part = boss->GetNextPart(); part; part = part->GetNextPart()) {
        if (part->GetState() != 6 && part->GetState() != 7)
            continue;
        // The +1 ends the action one count early: with a limit of 3, it ends when the count stands
        // at 2. A limit of 0 means no time limit. The count is reset here but not advanced here.
        if (part->GetTurnLimit() > 0 && part->GetTurnCount() + 1 >= part->GetTurnLimit()) {
            bossEndAction(part);
            part->SetTurnCount(0);
        }
    }
}
