/*
 * Answers questions about characters on the dungeon map from range tables, map slots and the
 * characters' turn fields, and changes some of those fields. The pattern tests build on
 * chrCellInPattern, and chrGetThreatDamage runs chrHitTest over the map slots. The turn functions
 * share one turn value: chrSetAiTurnWait sets it, chrReduceTurnValue lowers it and chrGetTurnRatio
 * divides it. The marks live in arrays private to this code, apart from any character, and keep
 * their values until set again or cleared.
 */
#include "GameLayer/chr/ChrMapQueries.h"

#include <algorithm>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/TuningParams.h"

namespace {

// Bound for all three arrays. An entry belongs to an id, so characters with the same id share it.
constexpr int kMarkEntries = 150;
std::int32_t firstEncounterMarks[kMarkEntries] = {};
std::int32_t aiIdFlags[kMarkEntries] = {};
std::int32_t aiIdValues[kMarkEntries] = {};

std::int32_t* markArray(ChrMarkArray array)
{
    // aiIdValues is not reachable through ChrMarkArray; it has its own pair of functions.
    return array == ChrMarkArray::FirstEncounter ? firstEncounterMarks : aiIdFlags;
}

bool markInRange(int i)
{
    return i >= 0 && i < kMarkEntries;
}

const CHR_BASE* linkRootOf(const CHR_BASE* chr)
{
    // Climbs to the topmost parent. The limit of 16 steps ends the loop even if the links form a
    // ring.
    for (int guard = 0; chr && chr->GetParentPart() && guard < 16; ++guard)
        chr = chr->GetParentPart();
    return chr;
}

} // namespace

// ---- hit tests ------------------------------------------------------------------------------------

bool chrCellInPattern(int x, int z, int ox, int oz, int table, int row, int col)
{
    BodyPattern pattern = bodyPattern(table, row, col);
    for (int i = 0; i < pattern.count; ++i)
        if (ox + pattern.dx[i] == x && oz + pattern.dz[i] == z)
            return true;
    return false;
}

bool chrHitTest(const CHR_BASE* attacker, const CHR_BASE* target, int table, int row, int col)
{
    if (!attacker || !target)
        return false;
    const int tx = target->cellX;
    const int tz = target->cellZ;
    // Body size 0 means one cell. For a larger target only the cells its body pattern lists count,
    // so its own cell is hit only if listed there.
    if (target->GetBodySize() == 0)
        return chrCellInPattern(tx, tz, attacker->cellX, attacker->cellZ, table, row, col);
    BodyPattern body = bodyPattern(target->GetRangeTable(), target->GetRangeRow(), 4);
    for (int i = 0; i < body.count; ++i)
        if (chrCellInPattern(tx + body.dx[i], tz + body.dz[i], attacker->cellX, attacker->cellZ, table, row, col))
            return true;
    return false;
}

bool chrHitTestBoss(const CHR_BASE* attacker, const CHR_BASE* target, int table, int row, int col)
{
    if (!chrIsVorlanthEnemy(target))
        return chrHitTest(attacker, target, table, row, col);
    // Here the body pattern is used even at body size 0, where chrHitTest would test the single
    // cell.
    BodyPattern pattern = bodyPattern(table, row, col);
    BodyPattern body = bodyPattern(target->GetRangeTable(), target->GetRangeRow(), 4);
    for (int i = 0; i < pattern.count; ++i)
        for (int j = 0; j < body.count; ++j)
            if (attacker->cellX + pattern.dx[i] == target->cellX + body.dx[j] &&
                attacker->cellZ + pattern.dz[i] == target->cellZ + body.dz[j])
                return true;
    return false;
}

// ---- threat and neighbourhood ---------------------------------------------------------------------

std::int32_t chrGetThreatDamage(CHR_BASE* chr)
{
    if (!chr || chr->GetKind() == kChrSupport)
        return 0;
    if (chr->GetObjKind() == 3 && chr->GetStatusByte236() != 0)
        return 0;
    const bool chrIsEnemy = chr->GetKind() == kChrEnemy;
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* p = mapGetChrSlot(i);
        // A follower that has gone keeps its spawn kind in its freed slot.
        if (p->IsActive() == 0 || p->GetSpawnKind() != 2)
            continue;
        // Attackers with objKind 3 read their pattern from column 4, others from column 0.
        const int col = p->GetObjKind() == 3 ? 4 : 0;
        if (!chrHitTest(p, chr, p->GetRangeTable(), p->GetSkillId(), col))
            continue;
        const bool pIsEnemy = p->GetKind() == kChrEnemy;
        if (pIsEnemy && !chrIsEnemy) {
            // For an enemy's attack atk is a percentage: atk 50 against 200 maximum hit points
            // gives 100. When parameter 338 is 1, GetOmoi is added first, so with 40 there the
            // result is 120.
            float f = static_cast<float>(chr->GetMaxHp());
            if (truncToInt32(paramGetFloat(338)) == 1)
                f += static_cast<float>(chr->GetOmoi());
            return truncToInt32(static_cast<float>(p->atk) / 100.0f * f);
        }
        // Against an enemy atk is the damage itself, except that 0 counts as 100 and a negative
        // value as 0. If both or neither are enemies, the scan goes on.
        if (!pIsEnemy && chrIsEnemy)
            return p->atk == 0 ? 100 : p->atk < 0 ? 0 : p->atk;
    }
    return 0;
}

CHR_BASE* chrFindNearbyEnemyWithAbility(const CHR_BASE* chr, int key)
{
    if (!chr)
        return nullptr;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
            // The map takes z before x. The centre cell is not skipped, so chr itself can be the
            // result.
            CHR_BASE* occupant = dunGetCellChr(chr->cellZ + dz, chr->cellX + dx);
            if (occupant && occupant->GetKind() == kChrEnemy && occupant->FindByAbility(key) != 0)
                return occupant;
        }
    return nullptr;
}

bool chrEnemyNearbyHasAbility(const CHR_BASE* chr, int key)
{
    return chrFindNearbyEnemyWithAbility(chr, key) != nullptr;
}

void chrReleaseFollowers()
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->GetKind() != kChrSupport || chr->GetSpawnKind() != 2)
            continue;
        // The area is given up before the character goes inactive. The spawn kind stays 2, so
        // afterwards only the active byte tells that it has gone.
        bossMarkArea(chr, 0);
        chr->SetActive(0);
        chr->SetTurnCount(0);
    }
}

void chrKillSupportsById(int id)
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->GetKind() != kChrSupport || chr->GetChrId() != id)
            continue;
        chr->SetHp(0, 0);
        chr->SetState(99);
        // The timer restarts with the new state, so time from the previous state is not counted
        // towards 99.
        chr->stateTimer = 0;
    }
}

// ---- turns and speed ------------------------------------------------------------------------------

std::int32_t chrGetTurnRatio(const CHR_BASE* a, const CHR_BASE* b)
{
    if (a->GetTurnValue() <= 0)
        return 0;
    // A step value of 0 divides as 1.
    const std::int32_t step = b->mode == 0 ? 1 : b->mode;
    // Integer division: turn value 7 over step 2 gives 3.
    return a->GetTurnValue() / step;
}

std::int32_t chrGetTurnRatioMin1(const CHR_BASE* a, const CHR_BASE* b)
{
    return std::max(chrGetTurnRatio(a, b), 1);
}

int chrGetRangeClass(const CHR_BASE* chr)
{
    // A Vorlanth enemy's record depends on its current action index, so its class can change
    // during a fight; others have one record for each id.
    if (chrIsVorlanthEnemy(chr))
        return chrGetStatusRecordIn(chrGetVorlanthIndexOf(chr), chr->GetActionIndex()).rangeClass();
    return chrGetStatusRecord(chr->GetChrId()).rangeClass();
}

std::int32_t chrGetAiRangeValue(const CHR_BASE* chr)
{
    const int a = chr->GetAiRangeBase();
    const int rangeClass = chrGetVorlanthClass(chrGetRangeClass(chr));
    const SpeedRow* row = chrGetSpeedRowPtr(chrGetSpeedRow(*chrGetPlayer()));
    const int offset = rangeClass >= 0 && rangeClass < 4 ? row->rangeOffset[rangeClass] : 0;
    const int v = a + offset;
    if (v > 0)
        return v;
    // The offset cannot push a positive base below 1: base 2 with offset -3 gives 1, while base 0
    // gives 0.
    return a > 0 ? 1 : 0;
}

void chrSetAiTurnWait(CHR_BASE* chr, int extra, int useRow)
{
    const std::int64_t c = useRow ? chrGetAiRangeValue(chr) : chr->GetAiRangeBase();
    const std::int64_t s = chr->mode;
    const std::int64_t o = chr->prevMode;
    // With s 2, c 3, extra 0 and o 1 this is 2 * 4 - 1 = 7. A player with ps 1 and po 0 is below s
    // and makes it 6; one with ps 3 and po 1 makes it 9. The sums are 64-bit and narrowed only at
    // the end.
    std::int64_t w = s * (c + extra + 1) - o;
    const PC_CHR* player = chrGetPlayer();
    const std::int64_t ps = player->mode;
    const std::int64_t po = player->prevMode;
    w = ps < s ? w + (po - ps) : w + (ps - po);
    chr->SetTurnValue(static_cast<int>(w));
}

int chrIsHoldingTurn(const CHR_BASE* chr)
{
    // The question goes to the root of the linked parts, so all parts of one body get the same
    // answer.
    if (chrGetVorlanthClassOf(chr->GetChrId()) == 1 && chr->GetActKind() != 13)
        return bossHoldsTurn(linkRootOf(chr)) ? 1 : 0;
    return 0;
}

void chrReduceTurnValue(CHR_BASE* chr, int n)
{
    if (chrIsHoldingTurn(chr) || chr->GetTurnValue() <= 0)
        return;
    // An aiWork2 of 1 drops the whole wait at once. Otherwise it stops at 0: 2 less 5 gives 0.
    if (chr->GetAiWork2() == 1)
        chr->SetTurnValue(0);
    else
        chr->SetTurnValue(std::max(0, chr->GetTurnValue() - n));
}

void chrRestartCooldown(CHR_BASE* chr)
{
    const int length = chr->GetCooldownLength();
    // The extra 1 makes up for chrTickCooldown answering after it has counted: length 3 starts at
    // 4, and the ticks leave 3, 2, 1 and 0, of which the first three return true.
    chr->SetCooldown(length > 0 ? length + 1 : length);
}

bool chrTickCooldown(CHR_BASE* chr, int skip)
{
    // A skipped tick returns false even while the cooldown is running, and leaves it unchanged.
    if (skip == 1 || chr->GetCooldown() <= 0)
        return false;
    chr->SetCooldown(chr->GetCooldown() - 1);
    return chr->GetCooldown() > 0;
}

// ---- tests and marks ------------------------------------------------------------------------------

bool chrIsSpecialEnemy(const CHR_BASE* chr)
{
    return chr && chr->GetKind() == kChrEnemy && chr->GetChrId() >= 52 && chr->GetChrId() <= 59;
}

int chrIsMapEnemySpecial(const CHR_BASE* chr)
{
    return chr && chr->GetObjKind() == 3 ? chr->GetStatusByte236() : 0;
}

std::int32_t chrGetActionValue(const CHR_BASE* chr)
{
    return chr->CChrTurn::value;
}

bool chrCheckFirstEncounter(CHR_BASE* chr)
{
    const int id = chr->GetChrId();
    // Ids without the byte are judged by their action value and leave no mark. For the others the
    // question itself sets the mark, so asking twice gives true, then false.
    if (chrGetStatusRecord(id).firstEncounter() == 0)
        return chrGetActionValue(chr) > 0;
    if (!chrMarkIsClear(ChrMarkArray::FirstEncounter, id))
        return false;
    chrMarkSet(ChrMarkArray::FirstEncounter, id, 1);
    return true;
}

float chrGetScaleFactor(const CHR_BASE* chr)
{
    if (chrIsVorlanthEnemy(chr)) {
        float v = vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(chr)).GetBlock4().f32(8);
        // The stored value is inverted, so 2 gives 0.5; 0 gives 1 and avoids the division.
        return v == 0.0f ? 1.0f : 1.0f / v;
    }
    if (chr->GetKind() == kChrEnemy) {
        // The two halvings multiply: a byte below 10 together with floor work 2 gives 0.25.
        float f = chrGetStatusRecord(chr->GetChrId()).u8(176) < 10 ? 0.5f : 1.0f;
        if (chrGetPlayer()->GetFloorWork3(0) == 2)
            f *= 0.5f;
        return f;
    }
    return 1.0f;
}

bool chrMarkIsClear(ChrMarkArray array, int i)
{
    return markInRange(i) && markArray(array)[i] == 0;
}

int chrMarkSet(ChrMarkArray array, int i, std::int32_t v)
{
    if (markInRange(i))
        markArray(array)[i] = v;
    // The index comes back even when it was out of range and nothing was written.
    return i;
}

std::int32_t chrMarkGetValue(int i)
{
    return markInRange(i) ? aiIdValues[i] : 0;
}

void chrMarkSetValue(int i, std::int32_t v)
{
    if (markInRange(i))
        aiIdValues[i] = v;
}

void chrMarksClear()
{
    // Leaves both AI arrays alone; chrMarksClear2 clears those, and not this one.
    std::fill(std::begin(firstEncounterMarks), std::end(firstEncounterMarks), 0);
}

void chrMarksClear2()
{
    std::fill(std::begin(aiIdFlags), std::end(aiIdFlags), 0);
    std::fill(std::begin(aiIdValues), std::end(aiIdValues), 0);
}
