/*
 * Runs the turns of a multi-part boss: bossPartThink tries to start or continue one part's action
 * and lets the root step one cell along z after enough idle turns. Data records fill the part's
 * action; bossWaitReady tests the trigger, aiSelectAction starts kinds 1 and 13, and aiRunAction
 * passes further kinds to their own functions. The parts share one BossAiState found through the
 * root, so a mark set by one part steers the others. Actions lasting several turns stay in phase 2
 * or in such a mark between calls. Rush and escort actions add partner characters until they end.
 */
#include "GameLayer/AI/BossAi.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/system/BattleActSlots.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/math/MgsRandom.h"

using battle_rules::nameOf;
using battle_rules::say;

namespace {

// Action numbers by AI pattern index (an index of 10 or more reads entry 0).
constexpr int kPatternActions[10] = {2, 3, 8, 17, 21, 22, 23, 24, 25, 26};
// The neighbour order of summons and spawns: the cell itself first.
constexpr int kNeighbourOrder[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
// Upper bound given to the free-slot search for summoned followers and partners.
constexpr int kEnemySlots = 50;
// Flag on the root part. While it is set, bossPartThink does not let the boss advance.
constexpr int kBossHoldBit = 1;

// The state hangs on the root, so whichever part is passed in, its caller reads and writes the
// same marks as the other parts of that boss.
BossAiState& stateOf(const CHR_BASE* part)
{
    return bossAiState(bossRootOf(part));
}

// The index is not checked here and must stay below CChrAtk::kParamCount. What a parameter means
// depends on the action kind that reads it.
int param(const CHR_BASE* part, int i)
{
    return part->GetParams()[i];
}

// The part chain may end in null or lead back to the root; both stop the walk. The guard limits it
// to kMapChrSlots visits should the chain loop without passing the root.
template <typename F>
void forEachPart(CHR_BASE* root, F&& visit)
{
    int guard = 0;
    for (CHR_BASE* p = root; p && guard < kMapChrSlots; p = p->GetNextPart(), ++guard) {
        visit(p);
        if (p->GetNextPart() == root)
            break;
    }
}

template <typename F>
int countActive(F&& test)
{
    int n = 0;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* c = mapGetChrSlot(i);
        if (c && c->IsActive() && test(c))
            ++n;
    }
    return n;
}

// State 99 is left out here and in liveMines, so the two counts can be compared.
int liveCalledFollowers()
{
    return countActive([](const CHR_BASE* c) { return chrLifeByte(c, kCalledFollowerByte) != 0 && c->GetState() != 99; });
}

int liveMines()
{
    return countActive([](const CHR_BASE* c) { return c->IsMine() != 0 && c->GetState() != 99; });
}

// Summons and the rush do not start while battle act slot 0 is in use.
bool battleSlot0Pending()
{
    return !battleActSlotIsIdle(battleActSlotGet(0));
}

std::int64_t turnRatio(const CHR_BASE* part)
{
    return chrGetTurnRatio(part, chrGetPlayer());
}

// The bit goes on the root whichever part sets it, so one part's action can hold the whole boss in
// place.
void setHoldBit(CHR_BASE* part, bool on)
{
    if (CHR_BASE* root = bossRootOf(part))
        root->SetFlag(kBossHoldBit, on);
}

bool holdBit(const CHR_BASE* part)
{
    const CHR_BASE* root = bossRootOf(part);
    return root && root->TestFlag(kBossHoldBit);
}

// Phase 2 marks an action as started. The kind functions test it to tell a first call, which
// checks conditions, from a later call, which only counts on.
void startAction(CHR_BASE* part)
{
    part->SetActionPhase(2);
    part->SetActionFrame(0);
    chrSetAiTurnWait(part, 0, 1);
}

void markActed(const CHR_BASE* part)
{
    bossMarkActed(part->GetActionIndex(), 1);
}

// A ratio of zero or less gives no message.
void text818(const CHR_BASE* part)
{
    const std::int64_t ratio = turnRatio(part);
    if (ratio > 0)
        say(818, {nameOf(part), ratio});
}

// The part's attack-range row `row` in its own direction has cells.
bool rowHasCells(const CHR_BASE* part, int row)
{
    return bodyPattern(part->GetRangeTable(), row, dirOppositeFacing(part->facing)).count > 0;
}

// A row without cells marks the end of the pattern, so the part stays on its last filled row
// instead of moving to an empty one.
void advanceRow(CHR_BASE* part)
{
    if (rowHasCells(part, part->GetSkillId() + 1))
        part->SetSkillId(part->GetSkillId() + 1);
}

const RecordBytes ownActionRecord(const CHR_BASE* part)
{
    return vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(part)).GetActionRecord(part->GetActionIndex());
}

// The root is passed on, so this reaches beyond the calling part: starting a guard, escort or
// break action also resets what the boss's other parts had begun.
void resetBossActions(CHR_BASE* part)
{
    CHR_BASE* root = bossRootOf(part);
    bossResetActions(root);
    bossDetachHeldParts(root);
}

// The live enemies of the character's family (status byte 268), great-boss
// parts left out.
int liveFamily(int chrId)
{
    const int key = chrGetStatusRecord(chrId).tallyKey();
    return countActive([&](const CHR_BASE* c) {
        return c->GetObjKind() == 3 && c->GetState() != 99 && !chrIsVorlanthEnemy(c) &&
               chrGetStatusRecord(c->GetChrId()).tallyKey() == key;
    });
}

// Places up to `limit` followers of character p2 around the target cell; the
// number placed.
int summonFollowers(CHR_BASE* part, int limit)
{
    const int chrId = param(part, 2);
    // The pattern is read in fixed direction 4, not in the part's facing. The number to place is
    // the smallest of 10, the cells in the row and the limit: 7 cells with a limit of 3 give 3
    // followers.
    const BodyPattern row = bodyPattern(part->GetRangeTable(), part->GetSkillId(), 4);
    const int count = std::min({10, row.count, limit});
    const int actSlot = battleActSlotFindFree();
    part->SetSlotIndex(actSlot);
    // With no free act slot the followers are still placed, but they are not recorded for the
    // battle.
    BattleActSlot* slotRecord = actSlot >= 0 ? battleActSlotGet(actSlot) : nullptr;
    int tx = 0, tz = 0;
    part->CChrAtk::GetTarget(&tx, &tz);
    const ChrStatusRecord record = chrGetStatusRecord(chrId);
    int placed = 0;
    for (int h = 0; h < count; ++h) {
        const int slot = mapFindFreeChrSlot(0, kEnemySlots);
        if (slot < 0)
            break;
        bool done = false;
        // Each wanted cell is tried first, then its neighbours. With the target at (10, 12) and a
        // row offset of (1, 0), the order is (11, 12), (10, 11), (11, 11) and so on until a
        // placeable cell is found.
        for (const auto& offset : kNeighbourOrder) {
            const int x = tx + row.dx[h] + offset[0];
            const int z = tz + row.dz[h] + offset[1];
            if (!dunCellIsPlaceable(x, z))
                continue;
            CHR_BASE* follower = mapGetChrSlot(slot);
            // The slot may carry data of an earlier character, so its life work and boss state are
            // wiped before the new enemy is created in it. The life byte below must be set after
            // this, or it would be lost.
            std::fill(follower->GetLifeWork(), follower->GetLifeWork() + CHR_BASE::kLifeWorkSize, std::uint8_t{0});
            bossAiState(follower) = BossAiState{};
            dunCreateEnemy(x, z, chrId, slot, slot + 7, 0, 0, 0);
            chrSetLifeByte(follower, kCalledFollowerByte, record.byte235() != 0 || record.byte236() != 0 ? 1 : 0);
            follower->SetMine(record.byte235());
            if (record.byte235() == 1) {
                follower->SetActionPhase(2);
                follower->SetSpawnKind(2);
                chrSetAiTurnWait(follower, 0, record.rangeClass() > 0 ? 1 : 0);
            }
            follower->SetTurnActive(1);
            if (slotRecord)
                battleActSlotSet(slotRecord, h, slot, 0);
            ++placed;
            done = true;
            break;
        }
        // When none of the nine cells is placeable the slot is given back as inactive, and the
        // loop goes on with the next pattern cell.
        if (!done)
            mapGetChrSlot(slot)->SetActive(0);
    }
    return placed;
}

// Ends a summon of kinds 4 and 6 after the wait.
bool finishSummon(CHR_BASE* part, int limit)
{
    // Placing happens here, after the wait, so cells that were blocked or freed since the action
    // started are judged as they are now. Failure returns the part to state 0, yet it still counts
    // as having acted and its cooldown restarts, so it does not retry at once.
    const int placed = summonFollowers(part, limit);
    if (placed > 0) {
        CHR_BASE* follower = nullptr;
        const int actSlot = part->GetSlotIndex();
        if (actSlot >= 0)
            follower = mapGetChrSlot(battleActSlotGet(actSlot)->chrSlots[0]);
        say(631, {nameOf(part), nameOf(follower)});
        part->SetState(18);
        bossSetActionNumber(part, 19);
    } else {
        part->SetState(0);
        bossSetActionNumber(part, 0);
    }
    part->SetActionPhase(0);
    markActed(part);
    chrRestartCooldown(part);
    if (placed > 0)
        TurnPhaseCtrl::SavePhase();
    return placed > 0;
}

// Area mode 0 aims at the cell the player stands on at this moment; the target does not follow the
// player afterwards. Other modes centre on the part.
void setTargetByAreaMode(CHR_BASE* part)
{
    const CHR_BASE* player = chrGetPlayer();
    if (part->GetAreaMode() == 0)
        part->CChrAtk::SetTarget(player->cellX, player->cellZ);
    else
        part->CChrAtk::SetTarget(part->cellX, part->cellZ);
}

// Signed: positive when the player stands at a higher z than the part, which is the direction
// bossAdvance moves in.
int playerDy(const CHR_BASE* part)
{
    return chrGetPlayer()->cellZ - part->cellZ;
}

bool kind4(CHR_BASE* part)
{
    BossAiState& s = stateOf(part);
    const int slot = std::clamp(part->GetActionIndex(), 0, kBossActionSlots - 1);
    if (part->GetActionPhase() != 2) {
        const int dy = playerDy(part);
        const int chrId = param(part, 2);
        if (battleSlot0Pending() || dy < param(part, 0) || dy > param(part, 1) || chrId <= 0)
            return false;
        const int recorded = s.summons[slot].chrId == chrId ? s.summons[slot].count : 0;
        // Followers recorded for this action slot and live members of the same family both count
        // against the quota. With parameter 4 at 5, two recorded and one alive, 5 - 2 - 1 = 2 are
        // summoned. A record for another character id counts as zero.
        const int toSummon = param(part, 4) - recorded - liveFamily(chrId);
        if (toSummon <= 0)
            return false;
        s.summons[slot] = BossSummonRecord{chrId, toSummon};
        startAction(part);
        part->SetSkillId(param(part, 3));
        setTargetByAreaMode(part);
        text818(part);
    }
    // The starting call runs on into this count, so a short action can finish in the same turn it
    // started.
    if (!bossAdvanceTurn(part))
        return false;
    return finishSummon(part, s.summons[slot].count);
}

bool kind5(CHR_BASE* part)
{
    const CHR_BASE* player = chrGetPlayer();
    // Called followers must not outnumber mines, which cancels out followers that are mines
    // themselves: three called and two mines block a new throw, two and two do not. The player
    // must also be at least parameter 0 rows away, on either side.
    if (liveCalledFollowers() > liveMines() || battleSlot0Pending() || std::abs(playerDy(part)) < param(part, 0))
        return false;
    const BodyPattern row = bodyPattern(part->GetRangeTable(), param(part, 3), dirOppositeFacing(part->facing));
    int placed = 0;
    for (int n = 0; n < param(part, 2); ++n) {
        const int slot = mapFindFreeChrSlot(0, kEnemySlots);
        if (slot < 0 || row.count == 0)
            break;
        // Cells are drawn at random around the player and may repeat. A draw that hits an
        // unplaceable cell is used up without a second try, so fewer than parameter 2 followers
        // can appear. The test for an empty row above keeps this range valid.
        const int pick = mgsRandInt(0, row.count - 1);
        const int x = player->cellX + row.dx[pick];
        const int z = player->cellZ + row.dz[pick];
        if (!dunCellIsPlaceable(x, z))
            continue;
        dunCreateEnemy(x, z, param(part, 1), slot, slot + 7, 0, 0, 0);
        CHR_BASE* f = mapGetChrSlot(slot);
        chrSetLifeByte(f, kCalledFollowerByte, 1);
        f->CChrAtk::SetTarget(x, z);
        f->SetFixedDir(4);
        // The follower starts as if its action were already chosen: kind 1, phase 2 and state 6,
        // aimed at its own cell, with the range base taken from the part that called it.
        f->SetActKind(1);
        f->SetAiRangeBase(part->GetAiRangeBase());
        f->SetState(6);
        f->SetTurnActive(1);
        f->SetActionPhase(2);
        f->SetSpawnKind(2);
        chrSetAiTurnWait(f, 0, 1);
        ++placed;
    }
    if (placed > 0) {
        say(628, {turnRatio(part)});
        part->SetState(18);
        bossSetActionNumber(part, 19);
        TurnPhaseCtrl::SavePhase();
    } else {
        part->SetState(0);
        bossSetActionNumber(part, 0);
    }
    chrRestartCooldown(part);
    // Returns false even after placing followers, so bossPartThink goes on to its closing steps
    // instead of leaving early.
    return false;
}

bool kind6(CHR_BASE* part)
{
    if (part->GetActionPhase() != 2) {
        const int dy = playerDy(part);
        if (liveMines() > 0 || battleSlot0Pending() || dy < param(part, 0) || dy > param(part, 1) || param(part, 2) <= 0)
            return false;
        BossAiState& s = stateOf(part);
        // The count is stored as 0 because kind 6 has no quota: it needs a field without live
        // mines, and finishSummon gets a flat limit of 10.
        s.summons[std::clamp(part->GetActionIndex(), 0, kBossActionSlots - 1)] = BossSummonRecord{param(part, 2), 0};
        startAction(part);
        part->SetSkillId(param(part, 3));
        const CHR_BASE* player = chrGetPlayer();
        part->CChrAtk::SetTarget(player->cellX, player->cellZ);
        if (chrGetAiRangeValue(part) > 0)
            say(632, {nameOf(part), turnRatio(part)});
    }
    if (!bossAdvanceTurn(part))
        return false;
    return finishSummon(part, 10);
}

bool kind7(CHR_BASE* part)
{
    if (part->GetActionPhase() != 2) {
        if (bossWaitReady(part, 1) == 8)
            return false;
        startAction(part);
        text818(part);
    }
    if (!bossAdvanceTurn(part))
        return false;
    PC_CHR* player = chrGetPlayer();
    // The hit is tested when the wait is over, not when the action starts, so a player who has
    // left the area by then gets message 639. Hit or miss, the action ends the same way.
    if (chrHitTest(part, player, part->GetRangeTable(), part->GetSkillId(), dirOppositeFacing(part->facing))) {
        say(636, {nameOf(part)});
        say(637, {nameOf(player)});
        player->AddEffectListed(6, 0, static_cast<std::int16_t>(part->CChrTurn::value + 1), 2);
        battle_rules::characterVoice(player, 21);
    } else {
        say(639);
    }
    markActed(part);
    chrRestartCooldown(part);
    part->SetActionPhase(0);
    part->SetState(17);
    bossSetActionNumber(part, 18);
    TurnPhaseCtrl::SavePhase();
    return true;
}

// Creates a second character on the part's own cell that carries the area of a rush or escort. Its
// act kind 0 matches no case in aiSelectAction or aiRunAction, so it starts no action through
// them. Returns null when no slot is free, which callers must test.
CHR_BASE* createPartner(CHR_BASE* part, int spawnKind, int skillId)
{
    const int slot = mapFindFreeChrSlot(0, kEnemySlots);
    if (slot < 0)
        return nullptr;
    dunCreateEnemy(part->cellX, part->cellZ, part->GetChrId(), slot, slot + 7, 0, chrGetVorlanthIndexOf(part),
                   part->GetActionIndex());
    CHR_BASE* c = mapGetChrSlot(slot);
    c->SetSpawnKind(spawnKind);
    c->SetActKind(0);
    c->SetParentPart(part);
    c->SetRangeTable(part->GetRangeTable());
    c->SetSkillId(skillId);
    // Parameters are copied because kind8 later reads parameter 4 from the partner, not from the
    // part.
    std::copy(part->GetParams(), part->GetParams() + CChrAtk::kParamCount, c->GetParams());
    return c;
}

bool kind8(CHR_BASE* part)
{
    BossAiState& s = stateOf(part);
    // While a rush is marked, a call only widens or moves the partner's area by one row. The old
    // area is unmarked before the row number changes, since bossMarkArea is told the character and
    // not the row.
    if (s.rushMark != 0) {
        CHR_BASE* partner = s.rushPartner;
        if (partner && param(partner, 4) != 0 && rowHasCells(partner, partner->GetSkillId() + 1)) {
            bossMarkArea(partner, 0);
            partner->SetSkillId(partner->GetSkillId() + 1);
            bossMarkArea(partner, 1);
        }
        return false;
    }
    if (part->GetActionPhase() != 2) {
        // The trigger is only looked at here, with clear 0. The counter is used up further down,
        // once the HP condition has passed too; clearing it here would waste the count when the
        // boss still has too much HP.
        if (battleSlot0Pending() || bossWaitReady(part, 0) == 8)
            return false;
        CHR_BASE* boss = chrGetVorlanth();
        const std::uint64_t maxHp = boss ? boss->GetMaxHp() : 0;
        // Integer division rounds down: 309 of 1000 HP is 30 percent and passes a limit of 30,
        // while 310 gives 31 and does not. With no boss or a maximum of 0 the value is 100, which
        // also avoids dividing by zero.
        const std::int64_t hpPercent = maxHp == 0 ? 100 : static_cast<std::int64_t>(boss->GetHp() * 100 / maxHp);
        if (hpPercent > param(part, 0))
            return false;
        bossWaitReady(part, 1);
        startAction(part);
        part->SetSpawnKind(0);
        part->SetSkillId(param(part, 2));
        if (chrGetAiRangeValue(part) == 1 && part->GetAiRangeBase() == 1)
            part->SetActionFrame(-1);
        text818(part);
    } else {
        const int frame = part->GetActionFrame();
        // On waiting turns between the first and the last, the warning area may grow by a row if
        // parameter 3 asks for it and the next row has cells.
        if (frame > 0 && frame < chrGetAiRangeValue(part) - 1 && param(part, 3) != 0 &&
            rowHasCells(part, part->GetSkillId() + 1)) {
            part->SetSkillId(part->GetSkillId() + 1);
            bossMarkRow(part, dirOppositeFacing(part->facing), 1);
        }
    }
    if (!bossAdvanceTurn(part))
        return false;
    // From here on the rush lives in the shared state instead of phase 2. bossRushTurn counts its
    // turns only for the part stored as rushPart, and bossRushEnd clears the mark.
    s.rushMark = 1;
    s.rushSlot = static_cast<std::int8_t>(part->GetActionIndex());
    s.rushPart = part;
    part->SetState(19);
    bossSetActionNumber(part, 20);
    s.spareByte = 0;
    s.rushPartner = createPartner(part, 2, part->GetSkillId());
    if (s.rushPartner)
        bossMarkArea(s.rushPartner, 1);
    part->SetActionPhase(0);
    markActed(part);
    say(629);
    TurnPhaseCtrl::SavePhase();
    return true;
}

bool kind9(CHR_BASE* part)
{
    BossAiState& s = stateOf(part);
    if (part->GetActionPhase() != 2) {
        // Escort and rush exclude each other in this direction: neither may be marked when an
        // escort starts.
        if (s.escortMark != 0 || s.rushMark != 0 || bossWaitReady(part, 1) == 8)
            return false;
        startAction(part);
        part->SetSpawnKind(0);
        // Held from the first waiting turn, so the boss does not walk on while the escort is
        // prepared. bossEscortEnd releases it.
        setHoldBit(part, true);
        text818(part);
    }
    if (!bossAdvanceTurn(part))
        return false;
    resetBossActions(part);
    setHoldBit(part, true);
    part->SetState(19);
    bossSetActionNumber(part, 20);
    s.spareByte = 0;
    s.escortA = createPartner(part, 1, part->GetSkillId());
    if (s.escortA)
        bossMarkArea(s.escortA, 1);
    s.escortB = nullptr;
    // The second escort is optional and uses the row in parameter 2; without cells in that row
    // only the first one appears.
    if (rowHasCells(part, param(part, 2))) {
        s.escortB = createPartner(part, 2, param(part, 2));
        if (s.escortB)
            bossMarkArea(s.escortB, 1);
    }
    s.escortMark = 1;
    s.escortSlot = static_cast<std::int8_t>(part->GetActionIndex());
    s.escortPart = part;
    part->SetActionPhase(0);
    markActed(part);
    part->lead[0] = 0;
    say(864);
    if (s.escortB)
        say(629);
    return true;
}

// Shared start of kinds 14 and 16. The sign of parameter 0 picks the variant and is kept in
// guardValue: -3 gives state 20, message 667 and action number 29; 3 gives state 21, message 670
// and number 30. A charge counter still running makes the call do nothing.
void guard(CHR_BASE* part)
{
    BossAiState& s = stateOf(part);
    if (s.chargeCounter != 0)
        return;
    const int p0 = param(part, 0);
    resetBossActions(part);
    setHoldBit(part, true);
    chrRestartCooldown(part);
    s.chargeCounter = static_cast<std::int8_t>(part->GetAiRangeBase());
    s.guardValue = static_cast<std::int8_t>(p0);
    if (p0 < 0) {
        part->SetActionPhase(2);
        chrSetAiTurnWait(part, 0, 1);
    }
    part->lead[0] = 0;
    part->SetState(p0 < 0 ? 20 : 21);
    part->SetAttackSeq(ownActionRecord(part).u8(boss_action::kAttackSeq));
    say(p0 < 0 ? 667 : 670);
    bossSetActionNumber(part, p0 <= 0 ? 29 : 30);
    TurnPhaseCtrl::SavePhase();
}

// The guard belongs to a holder and its action index. Without a holder the answer is false, so an
// unowned guard is not treated as someone else's.
bool heldByOtherSlot(const CHR_BASE* part)
{
    const BossAiState& s = stateOf(part);
    return s.guardHolder && s.guardHolder->GetActionIndex() != part->GetActionIndex();
}

// The charge counter must be zeroed before guard is called, since guard returns at once while it
// is non-zero.
void resetOtherGuard(CHR_BASE* part)
{
    BossAiState& s = stateOf(part);
    if (!heldByOtherSlot(part))
        return;
    s.chargeCounter = 0;
    s.guardHolder = nullptr;
    s.guardValue = 0;
    markActed(part);
}

// Kind 14 works with the negative guard value. It gives way to a running positive guard, and needs
// its trigger unless a negative guard that no other slot holds is already set.
bool kind14(CHR_BASE* part)
{
    const BossAiState& s = stateOf(part);
    if (s.chargeCounter > 0 && s.guardValue > 0)
        return false;
    if (heldByOtherSlot(part) || s.guardValue >= 0) {
        if (bossWaitReady(part, 1) == 8)
            return false;
        resetOtherGuard(part);
    }
    guard(part);
    return true;
}

// Counterpart of kind14 for the positive guard value: a negative guard blocks it outright, and the
// trigger is skipped only while a positive guard that no other slot holds is running.
bool kind16(CHR_BASE* part)
{
    const BossAiState& s = stateOf(part);
    if (s.guardValue < 0)
        return false;
    if (heldByOtherSlot(part) || !(s.chargeCounter > 0 && s.guardValue > 0)) {
        if (bossWaitReady(part, 1) == 8)
            return false;
        resetOtherGuard(part);
    }
    guard(part);
    return true;
}

bool kind15(CHR_BASE* part)
{
    BossAiState& s = stateOf(part);
    // The trigger is asked only before the start. In phase 2 it is skipped, so a running countdown
    // neither needs the trigger again nor uses up its counter.
    if (part->GetActionPhase() != 2 && bossWaitReady(part, 1) == 8)
        return false;
    if (s.summonCountdown == 0) {
        setHoldBit(part, true);
        part->SetSkillId(param(part, 0));
        if (part->GetAreaMode() == 0) {
            setTargetByAreaMode(part);
        } else if (part->GetAreaMode() == 1) {
            int x = 0, z = 0;
            part->GetPartCell(&x, &z);
            part->CChrAtk::SetTarget(x, z);
        } else {
            part->CChrAtk::SetTarget(part->cellX, part->cellZ);
        }
        chrRestartCooldown(part);
        // The countdown starts at the range value and drops by one on later calls. With 3, the
        // following calls leave 2, 1 and 0; the first two move the area on a row and the third
        // strikes.
        s.summonCountdown = static_cast<std::int8_t>(chrGetAiRangeValue(part));
        startAction(part);
        text818(part);
        bossSetActionNumber(part, 29);
        return false;
    }
    s.summonCountdown = static_cast<std::int8_t>(s.summonCountdown <= 1 ? 0 : s.summonCountdown - 1);
    bossAdvanceTurn(part);
    if (s.summonCountdown == 0) {
        setHoldBit(part, false);
        // The strike: the hold is lifted, the player becomes the target and state 5 begins.
        // Returning true ends the part's thinking for this turn.
        part->SetState(5);
        part->SetTarget(chrGetPlayer());
        part->SetActionPhase(2);
        part->SetActionFrame(0);
        bossSetActionNumber(part, 2);
        return true;
    }
    advanceRow(part);
    return false;
}

// Every character stands again on its own cells of the grid.
void replaceEveryone(CHR_BASE* part)
{
    // Start and destination are the same cell, so nobody changes place; only the grid entries are
    // written again. Null and inactive characters are skipped.
    auto put = [](CHR_BASE* c) {
        if (c && c->IsActive())
            mapMoveChrCells(c->cellX, c->cellZ, c->cellX, c->cellZ, c->GetObjKind(), c);
    };
    put(chrGetPlayer());
    for (int i = 0; i < kSupportSlots; ++i)
        put(chrGetSupport(i));
    for (int i = 0; i < kMapChrSlots; ++i)
        put(mapGetChrSlot(i));
    (void)part;
}

// A staged action kept in breakStep: 0 starts it, 1 waits and strikes, 2 stays away for parameter
// 0 turns, 3 waits at the new place and strikes again, 4 waits for state 0 and cleans up. The
// trigger is asked only while breakMark is 0, so the later stages are not cut off by it.
bool kind18(CHR_BASE* part)
{
    BossAiState& s = stateOf(part);
    if (s.breakMark == 0 && bossWaitReady(part, 1) == 8)
        return false;
    const int range = chrGetAiRangeValue(part);
    switch (s.breakStep) {
    case 0:
        resetBossActions(part);
        setHoldBit(part, true);
        startAction(part);
        s.breakMark = 1;
        text818(part);
        s.breakStep = 1;
        return false;
    case 1:
    case 3:
        // Counted here instead of through bossAdvanceTurn, so pauseMark has no effect. With a
        // range of 3 the strike comes on the third call after the start.
        part->SetActionFrame(part->GetActionFrame() + 1);
        if (part->GetActionFrame() < range)
            return false;
        part->SetState(5);
        part->SetTarget(chrGetPlayer());
        if (s.breakStep == 1) {
            part->SetPartOffset(0, 0);
            replaceEveryone(part);
            dunSetLoopFlagWord(0);
            bossSetActionNumber(part, 27);
            say(633, {nameOf(part)});
            s.breakStep = 2;
            s.breakCounter = 0;
        } else {
            chrRestartCooldown(part);
            say(634, {nameOf(part)});
            bossSetActionNumber(part, 28);
            s.breakStep = 4;
        }
        return true;
    case 2: {
        // Loads another action record over the part's name, skill and range. Parameters and action
        // index are left alone by that, so parameters 0 and 2 still belong to this action and the
        // last step can find its own record again.
        if (s.breakCounter == 0)
            bossLoadBlockAction(part, param(part, 2));
        if (++s.breakCounter < param(part, 0))
            return false;
        CHR_BASE* root = bossRootOf(part);
        // The boss comes back on the player's row, but not below row 10. With the player at z 7
        // and the part at z 20, the row is 10 and dz is -10; adding the same dz to all linked
        // parts keeps their spacing along z.
        const int row = std::max<int>(chrGetPlayer()->cellZ, 10);
        const int dz = row - part->cellZ;
        forEachPart(root, [&](CHR_BASE* p) {
            p->cellZ = static_cast<std::int16_t>(p->cellZ + dz);
            p->position[2] = dunCellToWorld(p->cellZ);
        });
        bossLoadBlockAction(part, param(part, 2));
        startAction(part);
        s.breakStep = 3;
        return false;
    }
    default:
        // Cleanup waits until the second strike has brought the part back to state 0. bossOnHit
        // can end this stage earlier.
        if (part->GetState() != 0)
            return false;
        s.breakMark = 0;
        s.breakStep = 0;
        setHoldBit(part, false);
        bossLoadBlockAction(part, part->GetActionIndex());
        return false;
    }
}

bool kind19(CHR_BASE* part)
{
    // Caps the number of characters with a life limit: at parameter 2 the action may still run,
    // above it not.
    const int alive = countActive([](const CHR_BASE* c) { return c->HasLifeLimit() != 0; });
    if (alive > param(part, 2))
        return false;
    const int direction = bossWaitReady(part, 1);
    if (direction == 8)
        return false;
    stateOf(part).rememberedDir = direction;
    AdjacentCandidates candidates;
    enemyCollectAdjacentCandidates(part, candidates);
    if (!enemyPickAdjacentTarget(part, candidates))
        return false;
    part->SetState(5);
    chrSetAiTurnWait(part, 0, 1);
    chrRestartCooldown(part);
    text818(part);
    return true;
}

// Used for the root's idle test: one busy part is enough to stop the boss from advancing.
bool partBusy(CHR_BASE* part)
{
    const int state = part->GetState();
    return state == 5 || state == 6 || state == 7 || state == 8 || part->GetActionPhase() == 2 ||
           bossActionUnderWay(part);
}

// Holds a part back while the boss is tied up by a held part or by certain action numbers. Kinds
// 14, 15, 16 and 18 are exempt because they must be called again to carry on; kind15 sets number
// 29 itself and would otherwise block its own countdown.
bool mustWait(CHR_BASE* part, CHR_BASE* root)
{
    const int kind = part->GetActKind();
    if (part == root || kind == 14 || kind == 15 || kind == 16 || kind == 18)
        return false;
    bool held = false;
    forEachPart(root, [&](CHR_BASE* p) { held = held || chrHoldsPart(p); });
    if (held)
        return true;
    switch (stateOf(part).actionNumber) {
    case 13: case 14: case 15: case 16: case 18: case 19: case 20: case 29: return true;
    default: return false;
    }
}

// The boss's advance when no part is busy: true while it stays in place.
bool bossAdvance(CHR_BASE* root, int sound)
{
    BossAiState& s = bossAiState(root);
    ++s.idleCounter;
    s.directHitDone = 0;
    const int limit = vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(root)).GetBlock4().s32(0);
    // With a limit of 3 the boss stays for two idle turns and tries to move on the third. If the
    // cell ahead is blocked the counter is not reset, so it tries again on the next idle turn.
    if (s.idleCounter < limit)
        return true;
    if (!mapCanMoveChr(root->cellX, root->cellZ + 1, root->cellX, root->cellZ, *root, 0, 0, 0))
        return true;
    root->SetState(2);
    root->CChrAtk::SetTarget(root->cellX, root->cellZ + 1);
    s.idleCounter = 0;
    bossSetActionNumber(root, 1);
    presentation().sndPlaySe(sound);
    return false;
}

} // namespace

int bossGetActionNumber(const CHR_BASE* part)
{
    return part ? stateOf(part).actionNumber : 0;
}

// The number is written twice: into the state shared by the boss, which mustWait reads, and into
// the part itself. The latest caller wins in the shared copy.
void bossSetActionNumber(CHR_BASE* part, int number)
{
    if (!part)
        return;
    stateOf(part).actionNumber = static_cast<std::uint8_t>(number);
    part->SetAiAction(number);
}

// Loads only part of an action record. Parameters, action index, act kind and trigger count stay
// as they are, which kind18 relies on when it swaps records in the middle of its action.
void bossLoadBlockAction(CHR_BASE* part, int n)
{
    if (!part)
        return;
    const RecordBytes record = vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(part)).GetActionRecord(n);
    char name[CHR_BASE::kNameSize] = {};
    // Stops at a zero byte, at the end of the record or one short of the buffer, so the name keeps
    // a terminating zero.
    for (std::size_t i = 0; i + 1 < sizeof name && i < record.size() && record.u8(i) != 0; ++i)
        name[i] = static_cast<char>(record.u8(i));
    part->SetName(name);
    part->SetSkillId(record.u8(boss_action::kSkillId));
    part->SetAiRangeBase(record.u8(boss_action::kRangeBase));
    part->SetMoveKind(record.u8(boss_action::kMoveKind));
    part->SetMoveRow(record.u8(boss_action::kMoveRow));
    part->SetTriggerMode(record.s8(boss_action::kTriggerMode));
    part->SetAttackSeq(record.u8(boss_action::kAttackSeq));
}

// Full load of action n. It runs the partial load first, then sets the remaining fields and clears
// target, spawn kind and hit count left from the previous action.
void bossLoadPartAction(CHR_BASE* part, int n)
{
    if (!part)
        return;
    bossLoadBlockAction(part, n);
    const RecordBytes record = vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(part)).GetActionRecord(n);
    part->SetRangeRow(record.u8(boss_action::kRangeRow));
    part->SetAreaMode(record.s8(boss_action::kAreaMode));
    part->SetTriggerCount(record.u8(boss_action::kTriggerCount));
    part->CChrAtk::SetTarget(0, 0);
    part->SetSpawnKind(0);
    part->SetActionIndex(n);
    part->SetActKind(record.u8(boss_action::kActKind));
    part->SetKnockback(record.s8(boss_action::kKnockback));
    part->SetHitCycle(record.s8(boss_action::kHitCycle));
    part->SetHitCount(0);
    part->SetFaceDir(4);
    part->SetActFlag(1);
    // Parameters are signed 16-bit values stored one after another, hence the step of 2 bytes;
    // negative values matter, for example to guard.
    for (int p = 0; p < CChrAtk::kParamCount; ++p)
        part->GetParams()[p] = record.s16(boss_action::kParams + 2 * static_cast<std::size_t>(p));
    part->SetPartOffset(record.s8(boss_action::kPartOffsetX), record.s8(boss_action::kPartOffsetZ));
}

// Several kinds outlast phase 2 and are judged by their shared marks or counters instead. Kinds 14
// and 16 share one guard value and are told apart by its sign. A new lasting kind needs its own
// case here, or it counts as finished once phase 2 is left.
bool bossActionUnderWay(const CHR_BASE* part)
{
    if (!part)
        return false;
    const BossAiState& s = stateOf(part);
    const int slot = part->GetActionIndex();
    switch (part->GetActKind()) {
    case 5: return liveCalledFollowers() > liveMines();
    case 8: return s.rushMark != 0 || (part->GetActionPhase() == 2 && s.rushSlot == slot);
    case 9: return s.escortMark != 0 || (part->GetActionPhase() == 2 && s.escortSlot == slot);
    case 14: return s.guardValue < 0;
    case 15: return s.summonCountdown > 0;
    case 16: return s.chargeCounter > 0 && s.guardValue > 0;
    case 18: return s.breakMark != 0;
    default: return part->GetActionPhase() == 2;
    }
}

// Returns the first direction that has candidates and yields a target, or 8 for none. Area mode
// below 0 tries direction 0, modes 0 and 1 try the direction opposite to the facing, and higher
// modes try 4, 2, 0 and 6 in that order.
int bossDirectionSearch(CHR_BASE* part)
{
    if (!part)
        return 8;
    int order[4] = {0, 0, 0, 0};
    int tries = 1;
    const int mode = part->GetAreaMode();
    if (mode < 0) {
        order[0] = 0;
    } else if (mode == 0 || mode == 1) {
        order[0] = dirOppositeFacing(part->facing);
    } else {
        const int all[4] = {4, 2, 0, 6};
        std::copy(std::begin(all), std::end(all), order);
        tries = 4;
    }
    for (int i = 0; i < tries; ++i) {
        AdjacentCandidates candidates;
        enemyCollectBossCandidates(part, order[i], candidates);
        if (candidates.count > 0 && enemyPickAdjacentTarget(part, candidates))
            return order[i];
    }
    return 8;
}

// Returns a direction when the trigger is met and 8 when it is not. Mode 3 compares body hits and
// mode 4 misses with the trigger count: two hits against a count of 3 give 8. Pass clear 1 to use
// up the counter, 0 to only look; mode 0 searches for a target and has no counter.
int bossWaitReady(CHR_BASE* part, int clear)
{
    if (!part)
        return 8;
    BossAiState& s = stateOf(part);
    switch (part->GetTriggerMode()) {
    case 3:
        if (s.bodyHits < part->GetTriggerCount())
            return 8;
        if (clear == 1)
            s.bodyHits = 0;
        return dirOppositeFacing(part->facing);
    case 4:
        if (s.missCounter < part->GetTriggerCount())
            return 8;
        if (clear == 1)
            s.missCounter = 0;
        return dirOppositeFacing(part->facing);
    case 0:
        return bossDirectionSearch(part);
    default:
        return 8;
    }
}

bool bossAdvanceTurn(CHR_BASE* part)
{
    if (!part || stateOf(part).pauseMark != 0)
        return false;
    const int range = chrGetAiRangeValue(part);
    part->SetActionFrame(std::min(part->GetActionFrame() + 1, range));
    // True one turn before the frame would reach the range. From frame 0, a range of 3 gives false
    // at frame 1 and true at frame 2; ranges of 2 or less finish on the first call. The frame is
    // capped at the range.
    return part->GetActionFrame() + 1 >= range;
}

int aiSelectAction(CHR_BASE* part, int start)
{
    if (!part || (part->GetActKind() != 1 && part->GetActKind() != 13))
        return 8;
    const int direction = bossWaitReady(part, 1);
    if (direction == 8)
        return 8;
    // For boss index 3, these four skills also need party slot 3 or 1 to be in state 2; otherwise
    // the action is refused.
    if (runGetBossIndex() == 3) {
        const int skill = part->GetSkillId();
        int partySlot = -1;
        if (skill == 143 || skill == 144)
            partySlot = 3;
        else if (skill == 150 || skill == 151)
            partySlot = 1;
        if (partySlot >= 0) {
            int chrId = 0;
            int state = 0;
            progGetPartySlot(partySlot, &chrId, &state);
            if (state != 2)
                return 8;
        }
    }
    if (ownActionRecord(part).u8(boss_action::kResetMark) == 1)
        resetBossActions(part);
    // A range of zero or less goes straight to state 5, anything longer waits in state 6. Callers
    // passing another start value get the direction, turn wait and message without the state
    // change.
    if (start == 1) {
        part->SetState(chrGetAiRangeValue(part) <= 0 ? 5 : 6);
        part->SetActionPhase(2);
        part->SetActionFrame(0);
        part->SetFixedDir(direction);
        chrRestartCooldown(part);
        const int pattern = part->GetAiPattern();
        bossSetActionNumber(part, kPatternActions[pattern >= 0 && pattern < 10 ? pattern : 0]);
    }
    chrSetAiTurnWait(part, 0, 1);
    if (chrIsVorlanthEnemy(part))
        say(818, {nameOf(part), turnRatio(part)});
    return direction;
}

// True means the part's turn is settled and bossPartThink returns at once. False covers more than
// a refusal: an action that has just started or is still waiting also returns it.
bool aiRunAction(CHR_BASE* part)
{
    if (!part)
        return false;
    switch (part->GetActKind()) {
    case 4: return kind4(part);
    case 5: return kind5(part);
    case 6: return kind6(part);
    case 7: return kind7(part);
    case 8: return kind8(part);
    case 9: return kind9(part);
    case 10: {
        // Kinds 10 and 11 answer to counters directly: body hits here, misses in the next case.
        // The counter is zeroed on release, so a full count is needed again before the next one.
        BossAiState& s = stateOf(part);
        if (s.bodyHits < part->GetTriggerCount())
            return false;
        bossSetActionNumber(part, 14);
        s.bodyHits = 0;
        part->SetState(6);
        part->SetActionFrame(0);
        part->SetActionPhase(2);
        say(635, {nameOf(part)});
        return true;
    }
    case 11: {
        BossAiState& s = stateOf(part);
        if (s.missCounter < part->GetTriggerCount())
            return false;
        bossSetActionNumber(part, 15);
        s.missCounter = 0;
        part->SetState(6);
        part->SetActionFrame(0);
        part->SetActionPhase(2);
        say(648, {turnRatio(part)});
        return true;
    }
    case 14: return kind14(part);
    case 15: return kind15(part);
    case 16: return kind16(part);
    case 18: return kind18(part);
    case 19: return kind19(part);
    default: return false;
    }
}

// Called for one part at a time. Paths that set turn active to 1 finish the part here; the early
// returns after a settled action or a boss step leave that flag untouched.
void bossPartThink(CHR_BASE* part)
{
    if (!part)
        return;
    CHR_BASE* root = bossRootOf(part);
    BossAiState& s = bossAiState(root);
    if (chrHoldsPart(part)) {
        part->SetTurnActive(1);
        return;
    }
    // While this flag is set, kind 17 takes over the boss: such a part starts if it is not already
    // running, and other parts just pass their turn. bossOnHit clears the flag.
    if (s.kind17Flag != 0) {
        if (part->GetActKind() == 17 && !bossActionUnderWay(part)) {
            int direction = bossDirectionSearch(part);
            if (direction == 8)
                direction = dirOppositeFacing(part->facing);
            part->SetState(chrGetAiRangeValue(part) <= 0 ? 5 : 6);
            part->SetActionPhase(2);
            part->SetActionFrame(0);
            part->SetFixedDir(direction);
            chrRestartCooldown(part);
            const int pattern = part->GetAiPattern();
            bossSetActionNumber(part, kPatternActions[pattern >= 0 && pattern < 10 ? pattern : 0]);
            chrSetAiTurnWait(part, 0, 1);
        }
        part->SetTurnActive(1);
        return;
    }
    // Action flags are computed when the root's turn comes, before any check of whether it may
    // act.
    if (part == root)
        bossComputeActionFlags();
    const int index = chrGetVorlanthIndexOf(root);
    const int sound = index == 2 || index == 5 ? 71 : index == 3 ? 72 : 70;

    const int state = part->GetState();
    const bool idle = state == 0 || state == 7 || part->GetActKind() == 17;
    if (idle && !mustWait(part, root) && bossPartMayAct(part)) {
        aiSelectAction(part, 1);
        if (aiRunAction(part))
            return;
        // The root decides on the advance after its own action gave no result. A busy part resets
        // the idle counter; a set hold bit merely stops it, because bossAdvance, which counts it
        // up, is then not called.
        if (part == root) {
            root->SetAiFlag(1);
            bool busy = false;
            forEachPart(root, [&](CHR_BASE* p) { busy = busy || partBusy(p); });
            if (busy)
                s.idleCounter = 0;
            if (!busy && !holdBit(root) && !bossAdvance(root, sound))
                return;
        }
    }
    part->SetTurnActive(1);
}

void bossOnHit(CHR_BASE* part, CHR_BASE* lastHit)
{
    if (!part)
        return;
    const int program = part->GetAiProgram();
    // Characters with these programs only turn towards whoever hit them last and skip the boss
    // handling below.
    if (program == 18 || program == 19 || program == 21) {
        if (lastHit)
            part->facing = angleFromDelta(static_cast<float>(lastHit->cellX - part->cellX),
                                          static_cast<float>(lastHit->cellZ - part->cellZ));
        return;
    }
    BossAiState& s = stateOf(part);
    const int kind = part->GetActKind();
    if (kind == 13 && param(part, 3) == 0)
        s.releaseMark = 1;
    markActed(part);
    if (kind == 17)
        s.kind17Flag = 0;
    // A hit in the last stage of kind18 ends it early: the parts are gathered on the root's cell,
    // the marks and hold are cleared, and the record before the part's own is loaded. kind18
    // itself reloads the part's own record when it ends unhit.
    if (kind == 18 && s.breakStep == 4 && s.breakMark != 0) {
        CHR_BASE* root = bossRootOf(part);
        forEachPart(root, [&](CHR_BASE* p) {
            p->cellX = root->cellX;
            p->cellZ = root->cellZ;
        });
        s.breakMark = 0;
        s.breakStep = 0;
        setHoldBit(part, false);
        bossLoadBlockAction(part, part->GetActionIndex() - 1);
        dunSetLoopFlagWord(1);
        bossSetActionNumber(part, 0);
    }
    if (kind == 19)
        bossSpawnOnHit(part);
}

namespace {

// One turn of a marked action (rush or escort) on the part that runs it:
// true when its turns are used up, and the count starts again.
bool countActionTurn(CHR_BASE* part, int kind, std::int8_t BossAiState::*mark, CHR_BASE* BossAiState::*owner)
{
    if (!part || part->GetActKind() != kind)
        return false;
    const BossAiState& s = stateOf(part);
    // The mark and owner members are passed in so that rush and escort share this count. The owner
    // test keeps another part of the same kind from adding turns.
    if (s.*mark == 0 || s.*owner != part)
        return false;
    // With a turn limit of 3, two calls return false and the third returns true and zeroes the
    // count for the next use.
    part->SetTurnCount(part->GetTurnCount() + 1);
    if (part->GetTurnCount() < part->GetTurnLimit())
        return false;
    part->SetTurnCount(0);
    return true;
}

} // namespace

bool bossRushTurn(CHR_BASE* part)
{
    return countActionTurn(part, 8, &BossAiState::rushMark, &BossAiState::rushPart);
}

namespace {

// Area mark, effect and body cells are cleared before the character is set inactive, so nothing of
// it stays behind on the map. Null is accepted because a partner may not have been created.
void removePartner(CHR_BASE* c)
{
    if (!c)
        return;
    bossMarkArea(c, 0);
    BossPartWork& work = bossPartWork(c);
    if (work.effectRunning != 0) {
        presentation().efcStop(work.effectHandle);
        work = BossPartWork{};
    }
    mapClearChrBody(c->cellX, c->cellZ, *c);
    c->SetActive(0);
}

} // namespace

void bossRushEnd(CHR_BASE* part)
{
    if (!part)
        return;
    // Also cancels a rush that is still in its waiting turns, when no partner exists yet.
    if (part->GetActionPhase() == 2) {
        part->SetActionPhase(0);
        part->SetSpawnKind(0);
    }
    BossAiState& s = stateOf(part);
    if (s.rushMark != 0 && s.rushPartner) {
        s.rushMark = 0;
        s.rushPart = nullptr;
        say(630, {nameOf(part)});
        removePartner(s.rushPartner);
        s.rushPartner = nullptr;
    }
}

bool bossEscortTurn(CHR_BASE* part)
{
    return countActionTurn(part, 9, &BossAiState::escortMark, &BossAiState::escortPart);
}

// Phase and hold bit are cleared even without an escort mark, because kind9 sets the hold at its
// first waiting turn, before the mark exists.
void bossEscortEnd(CHR_BASE* part)
{
    if (!part)
        return;
    BossAiState& s = stateOf(part);
    if (s.escortMark != 0) {
        s.escortMark = 0;
        say(630, {nameOf(part)});
        s.escortPart = nullptr;
        removePartner(s.escortA);
        removePartner(s.escortB);
        s.escortA = s.escortB = nullptr;
    }
    part->SetActionPhase(0);
    setHoldBit(part, false);
}

// Removes rush and escort partners together and without a message. Action phase and hold bit are
// left as they are.
void bossRemoveEscorts(CHR_BASE* boss)
{
    if (!boss)
        return;
    BossAiState& s = stateOf(boss);
    removePartner(s.rushPartner);
    removePartner(s.escortA);
    removePartner(s.escortB);
    s.rushPartner = s.escortA = s.escortB = nullptr;
    s.rushMark = 0;
    s.rushPart = nullptr;
    s.escortMark = 0;
    s.escortPart = nullptr;
}

// Starts the effect in parameter 5 on the first escort; 0 means none. The effect number doubles as
// the handle, and removePartner uses it to stop the effect when the escort goes.
void bossEscortEffect(CHR_BASE* part)
{
    if (!part)
        return;
    BossAiState& s = stateOf(part);
    const int effect = param(part, 5);
    if (effect == 0 || !s.escortA)
        return;
    BossPartWork& work = bossPartWork(s.escortA);
    presentation().efcStartOnChr(effect, s.escortA);
    work.effectHandle = effect;
    work.effectRunning = 1;
}
