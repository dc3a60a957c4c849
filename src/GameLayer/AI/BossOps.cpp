/*
 * Carries out the great boss's actions on the map: ending them, growing parts, laying grid marks,
 * pushing the player, spawning enemies and dealing damage on marked cells. A part leads through
 * its link root to one shared BossAiState, so a counter changed through one part is seen through
 * the others. Marks have to be laid before the threat checks can find them, and a part is grown
 * before its sweep part is added, because the sweep takes over the grown part's cell and id.
 * Attack counting keeps its own record by character id and feeds the boss's miss counter.
 */
#include "GameLayer/AI/BossOps.h"

#include <algorithm>
#include <cstdlib>

#include "GameLayer/AI/BossAi.h"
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
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/system/BattleActSlots.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"

using battle_rules::nameOf;
using battle_rules::say;

namespace {

constexpr int kBlockBit = 1;
constexpr int kBossHoldBit = 1;
// Ids 0 to 149 have an entry in the attack record. bossCountHit checks this range before it
// indexes and judges an id outside it without memory.
constexpr int kIds = 150;
// Offsets as {x, z}, the centre first and then the ring around it. bossSpawnOnHit takes the first
// placeable cell, so this order decides where a spawn lands.
constexpr int kNeighbourOrder[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The per-id attack record, kept for the whole run.
struct AttackRecord {
    // Becomes 1 once an attack by this id has counted, not at its first attempt.
    std::int32_t firstAttack[kIds] = {};
    // Stays 1 after a hit by this id until the record is cleared, so a later miss by the same id
    // is still treated as a hit.
    std::int32_t hitFlag[kIds] = {};
    bool counted = false;
};

AttackRecord& attacks()
{
    static AttackRecord record;
    return record;
}

// What a parameter means depends on the caller: p0 is a range row in bossGrowParts, a character id
// in bossSpawnOnHit and a signed number of cells in bossGuardPush.
int param(const CHR_BASE* chr, int i)
{
    return chr->GetParams()[i];
}

BossAiState& stateOf(const CHR_BASE* part)
{
    return bossAiState(bossRootOf(part));
}

// The route-mark bits a marking character lays: the opponents' kinds.
void routeBits(const CHR_BASE* chr, int* bits, int* count)
{
    *count = 0;
    // A mark carries the kind it threatens, not the kind that laid it, so a victim can test a cell
    // with its own kind. A character of another kind gets a count of 0 and lays no route marks.
    if (chr->GetKind() == kChrPlayer || chr->GetKind() == kChrSupport) {
        bits[(*count)++] = kChrEnemy;
    } else if (chr->GetKind() == kChrEnemy) {
        bits[(*count)++] = kChrPlayer;
        bits[(*count)++] = kChrSupport;
    }
}

// The cells come from the character's present cell and skill id and the given direction. Lifting
// marks therefore needs the same three values as laying them, or marks stay behind on the old
// cells. The grid calls take z before x.
void markCells(const CHR_BASE* chr, int direction, bool block, bool on)
{
    const BodyPattern cells = bodyPattern(chr->GetRangeTable(), chr->GetSkillId(), direction);
    int bits[2] = {};
    int count = 0;
    routeBits(chr, bits, &count);
    for (int i = 0; i < cells.count; ++i) {
        const int x = chr->cellX + cells.dx[i];
        const int z = chr->cellZ + cells.dz[i];
        // Block marks do not depend on the character's kind, so each cell is set or cleared once
        // and the loop over the opponents' bits is skipped.
        if (block) {
            if (on)
                dunSetBlockMark(z, x, kBlockBit);
            else
                dunClearBlockMark(z, x, kBlockBit);
            continue;
        }
        for (int b = 0; b < count; ++b) {
            if (on)
                dunSetRouteMark(z, x, bits[b]);
            else
                dunClearRouteMark(z, x, bits[b]);
        }
    }
}

// The marks are worked out again from the cell, facing, skill id and spawn kind, so a caller must
// not change these before removing the character.
void removeFromMap(CHR_BASE* chr)
{
    bossMarkArea(chr, 0);
    mapClearChrBody(chr->cellX, chr->cellZ, *chr);
    chr->SetActive(0);
}

// Appends at the end of the whole chain, whichever part the source is. When the part is already
// the last one the links stay as they are, which keeps it from being linked to itself.
void attachAfterLast(CHR_BASE* source, CHR_BASE* part)
{
    CHR_BASE* last = chrGetLastPart(bossRootOf(source));
    if (!last || last == part)
        return;
    last->SetNextPart(part);
    part->SetParentPart(last);
    part->SetNextPart(nullptr);
}

// Phase 0 also takes away the free pass that bossPartMayAct gives to a part in phase 2.
void endAsOne(CHR_BASE* part)
{
    part->SetState(3);
    part->SetActionFrame(0);
    part->SetActionPhase(0);
}

// The sweep variants by AI pattern: {skill offset, action number, value}.
struct SweepVariant {
    // Added to both p1 (trigger count) and p2 (skill id), so the two stay in step for a variant.
    int offset;
    int action;
    int value;
};
// The row is the AI pattern and the columns are tried from left to right. Pattern 1 begins with
// offset 0 and pattern 2 with offset 2, while offset 3 comes last in both.
constexpr SweepVariant kSweeps[3][4] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {{0, 4, 2}, {1, 5, 3}, {2, 6, 4}, {3, 7, 5}},   // inner, middle, outer, back
    {{2, 9, 6}, {1, 10, 7}, {0, 11, 8}, {3, 12, 9}},
};

} // namespace

// ---- slots and streaks ------------------------------------------------------------------------------

int bossSlotOfCell(const CHR_BASE* part, int x, int z)
{
    if (!part)
        return -1;
    // Column 0 gives the number of slots, as it does in aiLoadRules, so the index returned here
    // fits the slots stored in the boss's state. With the part at (10, 5), an offset of (1, -1)
    // matches x 11 and z 4.
    const int count = bodyPattern(part->GetRangeTable(), part->GetRangeRow(), 0).count;
    const BodyPattern body = bodyPattern(part->GetRangeTable(), part->GetRangeRow(), 4);
    for (int i = 0; i < count && i < body.count; ++i)
        if (part->cellX + body.dx[i] == x && part->cellZ + body.dz[i] == z)
            return i;
    return -1;
}

int bossGetStreak(const CHR_BASE* boss, int i)
{
    return boss ? bossActionSlot(boss, i).streak : 0;
}

void bossSetStreak(CHR_BASE* boss, int i, int value)
{
    if (!boss)
        return;
    // For an index outside the boss's slots this is a spare slot that is reset at the next such
    // request, so the write has no lasting effect.
    BossActionSlot& slot = bossActionSlot(boss, i);
    // The streak is held within 0 to 10: 12 is stored as 10 and -1 as 0.
    slot.streak = static_cast<std::uint8_t>(slot.state == 1 ? 0 : std::clamp(value, 0, 10));
}

void bossClearStreaks(CHR_BASE* boss)
{
    if (!boss)
        return;
    BossAiState& state = stateOf(boss);
    for (BossActionSlot& slot : state.slots)
        slot.streak = 0;
}

bool bossSlotLocked(const CHR_BASE* boss, int i)
{
    return boss && bossActionSlot(boss, i).state == 1;
}

int bossGetBodyHits(const CHR_BASE* boss)
{
    return boss ? stateOf(boss).bodyHits : 0;
}

void bossSetBodyHits(CHR_BASE* boss, int value)
{
    if (boss)
        stateOf(boss).bodyHits = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// ---- ending actions ---------------------------------------------------------------------------------

void bossEndAction(CHR_BASE* part)
{
    if (!part)
        return;
    BossAiState& s = stateOf(part);
    // Read before the switch because endAsOne sets the phase to 0, and the kind 13 test after the
    // switch still needs the phase in which the action ended.
    const bool phase2 = part->GetActionPhase() == 2;
    const int kind = part->GetActKind();
    switch (kind) {
    case 5:
        // Kind 5 goes through all map slots and removes each active character with the follower
        // byte set, whoever called it. The part's own state, frame and phase are left alone.
        for (int i = 0; i < kMapChrSlots; ++i) {
            CHR_BASE* c = mapGetChrSlot(i);
            if (c->IsActive() && chrLifeByte(c, kCalledFollowerByte) != 0)
                removeFromMap(c);
        }
        break;
    case 8:
        // Outside phase 2 a kind 8 action is not reset here; just its turn count goes up.
        if (phase2) {
            part->SetSpawnKind(0);
            part->SetActionPhase(0);
        }
        break;
    case 9:
        bossEscortEnd(part);
        break;
    case 10:
        s.bodyHits = 0;
        endAsOne(part);
        break;
    case 11:
        s.missCounter = 0;
        endAsOne(part);
        break;
    case 14:
    case 16:
        endAsOne(part);
        // Another part of kind 14 or 16 ends itself without touching the guard. The holder is
        // recognised by its action index, not by its pointer.
        if (s.guardHolder && s.guardHolder->GetActionIndex() == part->GetActionIndex()) {
            BossPartWork& work = bossPartWork(s.guardHolder);
            if (work.effectRunning != 0) {
                // The stop needs the stored handle, so the work entry is reset after it.
                presentation().efcStop(work.effectHandle);
                work = BossPartWork{};
            }
            s.chargeCounter = 0;
            s.guardValue = 0;
            bossSetActionNumber(part, 0);
        }
        break;
    case 15:
        s.summonCountdown = 0;
        endAsOne(part);
        break;
    case 18:
        // While breakMark is set, bossPartMayAct holds back parts of other kinds unless one of its
        // early passes applies. The mark is therefore dropped when the action ends in phase 2 with
        // the break step back at 0, and not on an earlier call.
        if (phase2 && s.breakStep == 0) {
            endAsOne(part);
            s.breakMark = 0;
            s.summonCountdown = 0;
        }
        break;
    default:
        endAsOne(part);
        break;
    }
    if (phase2 && kind == 13)
        s.pauseMark = 0;
    // Counts for each kind, even when its branch above changed nothing.
    part->SetTurnCount(part->GetTurnCount() + 1);
}

bool bossListsPart(const CHR_BASE* part)
{
    if (!part)
        return false;
    const int bodyPart = part->GetEnemyWork(2);
    if (bodyPart < 0 || bodyPart >= VorlanthDataEntry::kMaxParts)
        return true;
    return runGet().head.GetPartValue(bodyPart) > 0;
}

int bossGuardSign(const CHR_BASE* part)
{
    if (!part)
        return 1;
    // The result keeps its size and is not just a sign: p0 of -3 gives -3 for kind 14 and 3 for
    // other kinds, and p0 of 0 gives -1 or 1.
    const int p0 = std::abs(param(part, 0));
    const int sign = p0 == 0 ? 1 : p0;
    return part->GetActKind() == 14 ? -sign : sign;
}

// ---- area marks and threat -------------------------------------------------------------------------

void bossMarkArea(CHR_BASE* chr, int on)
{
    if (!chr)
        return;
    const int kind = chr->GetSpawnKind();
    // The direction is taken from the facing at the time of the call, so a character must not turn
    // between laying its marks and removing them.
    if (kind == 1 || kind == 2)
        markCells(chr, dirOppositeFacing(chr->facing), kind == 1, on != 0);
}

void bossMarkRow(CHR_BASE* chr, int direction, int on)
{
    if (chr)
        markCells(chr, direction, false, on != 0);
}

bool chrInThreatArea(const CHR_BASE* chr)
{
    if (!chr)
        return false;
    // One marked body cell is enough. The test uses the character's own kind, which matches the
    // marks its opponents lay.
    const BodyPattern cells = bodyPattern(chr->GetRangeTable(), chr->GetRangeRow(), 4);
    for (int i = 0; i < cells.count; ++i)
        if (dunTestRouteMark(chr->cellZ + cells.dz[i], chr->cellX + cells.dx[i], chr->GetKind()))
            return true;
    return false;
}

void chrApplyThreatDamage(CHR_BASE* chr, std::int64_t d)
{
    // The damage given is per marked cell. It is reduced first and multiplied by the number of
    // cells at the end.
    if (!chr || d <= 0)
        return;
    const bool bossPart = chrIsVorlanthEnemy(chr);
    // The body supplies the cells and the ability check, while the status byte and the hp are
    // those of the character passed in.
    CHR_BASE* body = bossPart ? bossRootOf(chr) : chr;
    if (bossPart) {
        BossAiState& s = stateOf(chr);
        // One such hit per enemy phase.
        if (s.directHitDone != 0)
            return;
        // Set before the break step is tested, so a hit that steps 2 to 4 swallow still uses up
        // this phase's hit.
        s.directHitDone = 1;
        if (s.breakStep >= 2 && s.breakStep <= 4)
            return;
    }
    // An enemy whose body has ability 111 and the hit mark of skill 477 takes no damage; the
    // message and the popup replace it.
    if (chr->GetKind() == kChrEnemy && body->FindByAbility(111) != 0 &&
        body->GetHitMark(skillGetRecord(477).abilityKey()) != 0) {
        say(780, {battle_rules::skillName(477)});
        presentation().dmgPopupAtChr(chr, 0, 6);
        return;
    }
    if (const int skill63 = chr->FindByAbility(63)) {
        const std::int64_t value = skillGetRecord(skill63).s16(320);
        // The value is a percentage to take off, and the division drops the fraction: 99 with a
        // value of 30 loses 29 and leaves 70.
        d += d * value / -100;
    }
    if (d < 1)
        d = 1;
    if (chr->GetKind() == kChrEnemy) {
        // The factor comes after the minimum of 1, and the product is cut to a whole number. Then
        // status 0 cancels the damage and status 2 sets it to 1 per cell, whatever the factor
        // gave.
        d = static_cast<std::int64_t>(static_cast<double>(d) * paramGetFloat(283));
        const int rule = chrGetStatusByte251(*chr);
        if (rule == 0)
            return;
        if (rule == 2)
            d = 1;
    }

    int n = 0;
    const BodyPattern cells = bodyPattern(body->GetRangeTable(), body->GetRangeRow(), 4);
    if (cells.count == 0) {
        // Without a body pattern there are no cells to count, so the damage applies once.
        n = 1;
    } else {
        const VorlanthDataEntry& entry = vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(body));
        for (int i = 0; i < cells.count; ++i) {
            if (!dunTestRouteMark(body->cellZ + cells.dz[i], body->cellX + cells.dx[i], body->GetKind()))
                continue;
            // On a boss, cell i goes through block 3, whose low byte picks a word of block 2. A
            // word of 0 keeps that cell out of the count even if it is marked.
            if (bossPart && entry.GetBlock2Word(entry.GetBlock3Value(i) & 0xFF) == 0)
                continue;
            ++n;
        }
    }
    // A damage of 40 on three counted cells makes 120.
    const std::int64_t total = d * n;
    const std::int64_t hp = static_cast<std::int64_t>(chr->GetHp());
    std::int64_t next = hp - total;
    // Invulnerability steps in just where the total would use up the hp: with 50 hp a total of 60
    // leaves 50, but a total of 40 still leaves 10.
    if (next <= 0 && CBattle::IsInvulnerable(chr))
        next = hp;
    chr->SetHp(static_cast<std::uint64_t>(next), 1);
    if (next <= 0)
        chr->SetState(99);
    presentation().dmgPopupAtChr(chr, total, 6);
    presentation().efcPlayOnChr(90, chr);
    if (chr->GetKind() == kChrPlayer) {
        // The message shows the total times 10000, while the popup gets the plain total.
        say(661, {battle_rules::withCommas(total * 10000)});
        if (static_cast<std::int64_t>(chr->GetHp()) < 1)
            playerSetAction(99);
    }
}

// ---- counting attacks --------------------------------------------------------------------------------

void bossCountHit(CHR_BASE* attacker, CHR_BASE* player, int playerWasHit)
{
    AttackRecord& record = attacks();
    // Cleared before the early returns, so a rejected call does not leave the answer of the
    // previous attack behind.
    record.counted = false;
    if (!attacker || !player || attacker->GetObjKind() != 3 || player->GetObjKind() != 1)
        return;
    CHR_BASE* boss = chrGetVorlanth();
    if (!boss)
        return;
    const BossAiState& guard = stateOf(boss);
    // While a guard is up with a negative value, or with a positive one and a running charge,
    // attacks leave both the record and the miss counter alone.
    if (guard.guardValue < 0 || (guard.chargeCounter > 0 && guard.guardValue > 0))
        return;
    const int id = attacker->GetChrId();
    const bool known = id >= 0 && id < kIds;
    const ChrStatusRecord status = chrGetStatusRecord(id);
    int hit = playerWasHit != 0 ? 1 : 0;
    // The flag is updated before it is known whether the attack counts, so a hit that does not
    // count still affects later attacks by this id.
    if (known) {
        hit |= record.hitFlag[id];
        record.hitFlag[id] = hit;
    }
    bool counts = false;
    switch (status.u8(240)) {
    case 1: counts = true; break;
    // An attack of this type counts the first time for its id, and after that if the id has ever
    // hit since the record was cleared.
    case 2: counts = (known && record.firstAttack[id] == 0) || hit == 1; break;
    default: break;
    }
    if (status.u8(239) != 0 && chrGetAiRangeValue(attacker) > 0)
        counts = true;
    if (!counts)
        return;
    if (known)
        record.firstAttack[id] = 1;
    BossAiState& s = stateOf(boss);
    // A hit puts the counter back to 0 and a miss adds 1. The limit of 127 is the largest value an
    // std::int8_t holds.
    s.missCounter = static_cast<std::int8_t>(hit == 1 ? 0 : std::min(s.missCounter + 1, 127));
    record.counted = true;
}

bool bossAttackCounted()
{
    return attacks().counted;
}

void bossClearAttackRecord()
{
    attacks() = AttackRecord{};
}

// ---- grown and sweep parts ---------------------------------------------------------------------------

CHR_BASE* bossGrowParts(CHR_BASE* part)
{
    if (!part)
        return nullptr;
    const int slot = mapFindFreeChrSlot(0, kMapChrSlots);
    if (slot < 0)
        return nullptr;
    int x = part->cellX, z = part->cellZ;
    // In area mode 0 the new part appears at the attack's target cell, otherwise at the cell
    // GetPartCell gives.
    if (part->GetAreaMode() == 0)
        part->CChrAtk::GetTarget(&x, &z);
    else
        part->GetPartCell(&x, &z);
    dunCreateEnemy(x, z, part->GetChrId(), slot, slot + 7, 0, 0, 0);
    CHR_BASE* grown = mapGetChrSlot(slot);
    grown->SetName(part->GetName());
    // One parameter serves as range row, trigger count and skill id of the new part.
    const int p0 = param(part, 0);
    grown->SetRangeRow(p0);
    grown->SetTriggerCount(p0);
    grown->SetSkillId(p0);
    grown->CChrAtk::SetTarget(x, z);
    grown->SetAiPattern(part->GetAiPattern());
    grown->SetAreaMode(part->GetAreaMode());
    grown->SetFixedDir(part->GetFixedDir());
    grown->SetNoGridFlag(1);
    grown->SetAiRangeBase(0);
    chrSetLifeByte(grown, kHoldFlag1Byte, 1);
    attachAfterLast(part, grown);
    // Phase 2 lets the part pass bossPartMayAct without an action flag, as long as no guard or
    // break rule overrides it.
    grown->SetActionPhase(2);
    if (CHR_BASE* boss = chrGetVorlanth()) {
        grown->SetBaseMaxHp(boss->GetMaxHp());
        grown->SetHp(boss->GetHp(), 0);
    }
    mapMoveChrBody(x, z, x, z, *grown);
    return grown;
}

void bossAddSweepPart(CHR_BASE* grown, CHR_BASE* source)
{
    if (!grown || !source)
        return;
    const int slot = mapFindFreeChrSlot(0, kMapChrSlots);
    if (slot < 0)
        return;
    dunCreateEnemy(grown->cellX, grown->cellZ, grown->GetChrId(), slot, slot + 7, 0, chrGetVorlanthIndexOf(source),
                   source->GetActionIndex() + 1);
    CHR_BASE* sweep = mapGetChrSlot(slot);
    sweep->SetAiPattern(source->GetAiPattern());
    sweep->SetRangeTable(source->GetRangeTable());
    chrSetLifeByte(sweep, kHoldFlag2Byte, 1);
    attachAfterLast(source, sweep);
    sweep->SetTarget(chrGetPlayer());
    // A part with an AI range above 0 gets a turn wait and state 6; one without goes straight to
    // state 5.
    if (chrGetAiRangeValue(sweep) <= 0) {
        sweep->SetState(5);
    } else {
        sweep->SetState(6);
        chrSetAiTurnWait(sweep, 0, 1);
    }
    sweep->SetActionPhase(2);
    // Comes last because the choice reads the AI pattern set above and the facing.
    bossChooseSweep(sweep, 1);
}

void bossChooseSweep(CHR_BASE* part, int fromGrow)
{
    if (!part)
        return;
    // A pattern outside the table reads pattern 0.
    const int pattern = part->GetAiPattern() >= 0 && part->GetAiPattern() <= 2 ? part->GetAiPattern() : 0;
    const SweepVariant* variants = kSweeps[pattern];
    int chosen = -1;
    for (int v = 0; v < 4 && chosen < 0; ++v) {
        // The trigger count is changed for the test, since the readiness check is made on the part
        // itself, and a result of 8 rejects the variant. With p1 at 20, pattern 2 tries 22, 21, 20
        // and 23.
        part->SetTriggerCount(param(part, 1) + variants[v].offset);
        if (bossWaitReady(part, 0) != 8)
            chosen = v;
    }
    if (chosen < 0)
        chosen = 0;
    // Right after growing, a cell that does not report the player overrides the choice with the
    // second variant, even if the first was ready.
    if (fromGrow == 1) {
        const CHR_BASE* player = chrGetPlayer();
        const CHR_BASE* there = dunGetCellChr(player->cellZ, player->cellX);
        if (!there || there->GetObjKind() != 1)
            chosen = 1;
    }
    const SweepVariant& v = variants[chosen];
    // Set again because the tests may have left the count of another variant.
    part->SetTriggerCount(param(part, 1) + v.offset);
    part->SetSkillId(param(part, 2) + v.offset);
    // Values 2 to 9 give sequences 100 to 107, and pattern 0 gives 98.
    part->SetAttackSeq(v.value + 98);
    part->SetActFlag(v.value);
    part->SetFaceDir(dirOppositeFacing(part->facing));
    bossSetActionNumber(part, v.action);
}

// ---- guard ---------------------------------------------------------------------------------------------

void bossGuardPush(CHR_BASE* chr)
{
    CHR_BASE* boss = chrGetVorlanth();
    if (!boss || !chr)
        return;
    BossAiState& s = stateOf(boss);
    CHR_BASE* holder = s.guardHolder;
    if (!holder)
        return;
    const int a = param(holder, 0);
    PC_CHR* player = chrGetPlayer();
    // A player on the holder's own cell gives no line to follow, so the push is skipped but the
    // charge below still runs.
    if (a != 0 && (holder->cellX != player->cellX || holder->cellZ != player->cellZ)) {
        // The straight line from the holder through the player, on to the edge.
        CellLine line{};
        line.lowColumn = 0;
        line.lowRow = 0;
        line.columnEnd = kMapSide;
        line.rowEnd = kMapSide;
        std::int8_t columns[kCellLineCapacity];
        std::int8_t rows[kCellLineCapacity];
        const int count = cellLineWalk(line, holder->cellX, holder->cellZ, player->cellX, player->cellZ, columns, rows,
                                       kCellLineCapacity);
        int at = -1;
        for (int i = 0; i < count && at < 0; ++i)
            if (columns[i] == player->cellX && rows[i] == player->cellZ)
                at = i;
        if (at >= 0) {
            // The index grows away from the holder, so a positive value pushes the player off and
            // a negative one pulls nearer. From index 3 with -2, free cells lead to index 1.
            const int step = a > 0 ? 1 : -1;
            int reached = at;
            for (int n = 0; n < std::abs(a); ++n) {
                const int next = reached + step;
                if (next < 0 || next >= count)
                    break;
                // The first closed or occupied cell ends the movement, and the player keeps the
                // cells already gained.
                if (!mapCanEnterCell(columns[next], rows[next], 1) ||
                    dunGetCellOccupantKind(rows[next], columns[next]) != 0)
                    break;
                reached = next;
            }
            if (reached != at) {
                const int x = columns[reached];
                const int z = rows[reached];
                // The map is told first, while cellX and cellZ still hold the cell being left.
                mapMoveChrCells(x, z, player->cellX, player->cellZ, 1, player);
                player->cellX = static_cast<std::int16_t>(x);
                player->cellZ = static_cast<std::int16_t>(z);
                player->position[0] = dunCellToWorld(x);
                player->position[2] = dunCellToWorld(z);
            }
            say(a < 0 ? 668 : 671);
        }
    }
    // A step by another character can move the player as well, but the charge runs down on the
    // player's own calls. A counter of 3 ends the guard at the third.
    if (chr != player)
        return;
    if (s.chargeCounter > 1) {
        --s.chargeCounter;
    } else {
        s.chargeCounter = 0;
        BossPartWork& work = bossPartWork(holder);
        if (work.effectRunning != 0) {
            presentation().efcStop(work.effectHandle);
            work = BossPartWork{};
        }
        boss->SetFlag(kBossHoldBit, false);
        // A negative value turns the end of the charge into an attack, and the part stays the
        // guard holder during it. Otherwise the holder is marked as having acted and the guard is
        // dropped at once.
        if (a < 0) {
            holder->SetState(5);
            holder->SetTarget(player);
            holder->CChrAtk::SetTarget(holder->cellX, holder->cellZ);
            holder->SetActionPhase(2);
            holder->SetActionFrame(0);
            holder->SetAttackSeq(param(holder, 1));
            bossSetActionNumber(holder, 2);
        } else {
            bossMarkActed(holder->GetActionIndex(), 1);
            s.guardHolder = nullptr;
            s.guardValue = 0;
            say(672);
            bossSetActionNumber(holder, 0);
        }
    }
    presentation().efcPlayOnChr(static_cast<int>(paramGetFloat(533)), player);
}

void bossStartGuardEffect(CHR_BASE* part)
{
    // With p2 at 0 the part does not become the guard holder either, so bossGuardPush finds none
    // through it.
    if (!part || param(part, 2) == 0)
        return;
    stateOf(part).guardHolder = part;
    presentation().efcStartOnChr(param(part, 2), part);
    BossPartWork& work = bossPartWork(part);
    work.effectHandle = param(part, 2);
    work.effectRunning = 1;
}

void bossClearGuard(CHR_BASE* part)
{
    if (!part)
        return;
    // The charge counter and the effect are not touched; bossGuardPush has dealt with both before
    // it starts the attack.
    BossAiState& s = stateOf(part);
    s.guardHolder = nullptr;
    s.guardValue = 0;
}

bool bossHoldsTurn(const CHR_BASE* root)
{
    return root && root->TestFlag(kBossHoldBit);
}

// ---- spawns and followers -------------------------------------------------------------------------

void bossSpawnOnHit(CHR_BASE* part)
{
    if (!part || part->GetActKind() != 19)
        return;
    int x = part->cellX, z = part->cellZ;
    if (part->GetAreaMode() == 0)
        part->CChrAtk::GetTarget(&x, &z);
    else
        part->GetPartCell(&x, &z);
    const int slot = mapFindFreeChrSlot(0, 50);
    if (slot < 0)
        return;
    // One enemy at most is created, on the first placeable cell. If none of the nine will do,
    // nothing is spawned.
    for (const auto& offset : kNeighbourOrder) {
        const int cx = x + offset[0];
        const int cz = z + offset[1];
        if (!dunCellIsPlaceable(cx, cz))
            continue;
        dunCreateEnemy(cx, cz, param(part, 0), slot, slot + 7, 0, 0, 0);
        CHR_BASE* spawned = mapGetChrSlot(slot);
        chrSetLifeByte(spawned, kLifeCounterByte, 0);
        chrSetLifeByte(spawned, kLifeLimitByte, param(part, 1));
        spawned->SetLifeLimit(1);
        const int actSlot = battleActSlotFindFree();
        // The result is stored even when it is negative; the act slot is filled just for a valid
        // index.
        part->SetSlotIndex(actSlot);
        if (actSlot >= 0)
            battleActSlotSet(battleActSlotGet(actSlot), 0, slot, 1);
        return;
    }
}

int chrFollowerTurn(CHR_BASE* chr)
{
    if (!chr || chr->GetSpawnKind() != 2 || chr->GetTurnLimit() <= 0)
        return 0;
    chr->SetTurnCount(chr->GetTurnCount() + 1);
    // With a limit of 3 the third call reaches it. A limit of 0 or less is turned away above, so
    // such a follower does not expire here.
    if (chr->GetTurnCount() < chr->GetTurnLimit())
        return 0;
    const int kind = chr->GetKind();
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* c = mapGetChrSlot(i);
        // The end of one follower's time removes all active ones of the same kind with spawn kind
        // 2, not just the one whose turn it is.
        if (c->IsActive() && c->GetSpawnKind() == 2 && c->GetKind() == kind) {
            removeFromMap(c);
            c->SetTurnCount(0);
        }
    }
    return 1;
}

void bossResetMotion()
{
    if (CHR_BASE* boss = chrGetVorlanth())
        boss->SetMotion(0);
}

void bossReleaseHold()
{
    CHR_BASE* boss = chrGetVorlanth();
    if (!boss)
        return;
    bossResetActions(boss);
    bossDetachHeldParts(boss);
    // The hold bit goes last, so bossHoldsTurn stays true until the actions are reset and the held
    // parts detached.
    boss->SetFlag(kBossHoldBit, false);
}
