// EnemyThink: the enemy phase and the think step of one enemy.
#include "GameLayer/AI/EnemyThink.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/AI/AiPrograms.h"
#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/AI/EnemyMove.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/Traps.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/NumberText.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// The work lists of the phase, rebuilt every frame.
struct PhaseLists {
    int orderedCount = 0;
    CHR_BASE* ordered[kMapChrSlots] = {};
    int enemyCount = 0;
    CHR_BASE* enemies[kMapChrSlots] = {};
};
// Filled by enemyPhase and left standing afterwards, so the enemyPhase... accessors read the
// latest phase's result. enemies is the kind 3 subset of ordered, in the same nearest-first order.
PhaseLists lists;

// A search range n walks the diamond around the enemy; larger ranges than
// the grid can hold add nothing.
constexpr int kReachEverywhereReachable = 255;
constexpr int kReachWholeGrid = 2147483647;
constexpr int kMaxDiamond = 98;

std::string enemyThinkNameOf(const CHR_BASE* chr)
{
    return chr != nullptr ? std::string(chr->GetName()) : std::string();
}

bool isDead(const CHR_BASE* chr)
{
    return chr->GetState() == 99;
}

// The square is enough for ordering by distance, and 64-bit integers keep the comparison exact.
std::int64_t squaredDistanceToPlayer(const CHR_BASE* chr)
{
    const PC_CHR* player = chrGetPlayer();
    const std::int64_t dx = chr->cellX - player->cellX;
    const std::int64_t dz = chr->cellZ - player->cellZ;
    return dx * dx + dz * dz;
}

// Ability 111 marks skill record 477's key once the threat is gone.
void markThreatLeft(CHR_BASE* chr)
{
    if (chr->FindByAbility(111) == 0)
        return;
    const int key = skillGetRecord(477).abilityKey();
    // An existing mark is kept, whatever its value; just a zero one becomes 1.
    if (chr->GetHitMark(key) == 0)
        chr->SetHitMark(key, 1);
}

// Whether a character found by the search may join the enmity list.
bool isSearchCandidate(const CHR_BASE* searcher, const CHR_BASE* other)
{
    // A support character whose status byte 235 is set hunts enemies. Every other searcher looks
    // for the player and support characters.
    const bool alliedSearcher =
        searcher->GetKind() == kChrSupport && chrGetStatusRecord(searcher->GetChrId()).s8(235) != 0;
    if (alliedSearcher)
        return other->GetKind() == kChrEnemy;
    return other->GetKind() == kChrPlayer || other->GetKind() == kChrSupport;
}

void considerCell(CHR_BASE* enemy, int x, int z)
{
    CHR_BASE* other = dunGetCellChr(z, x);
    if (other == nullptr || other == enemy || !isSearchCandidate(enemy, other))
        return;
    // Skips characters already listed, so repeated searches add no duplicates; the reach test
    // comes last and runs just for newcomers.
    for (int i = 0; i < enemy->TARGET_ENMITY::GetCount(); ++i)
        if (enemy->TARGET_ENMITY::Get(i) == other)
            return;
    if (enemyCanReach(*enemy, *other))
        enemy->TARGET_ENMITY::Add(other);
}

void searchRange(CHR_BASE* enemy)
{
    // The range picks one of three searches: 255 takes the cells a flood fill reaches, the largest
    // int takes the whole grid, and anything else is a diamond radius. Both special values must be
    // tested before the clamp below.
    const int range = chrGetStatusRecord(enemy->GetChrId()).s32(116);
    if (range == kReachEverywhereReachable) {
        // The buffer is static and keeps the previous search's values, so it is zeroed before each
        // fill. The fill is indexed x first.
        static std::int32_t fill[kMapCells];
        for (std::int32_t& v : fill)
            v = 0;
        dunFloodFill(fill, enemy->cellX, enemy->cellZ);
        for (int x = 0; x < kMapSide; ++x)
            for (int z = 0; z < kMapSide; ++z)
                if (fill[x * kMapSide + z] > 0)
                    considerCell(enemy, x, z);
        return;
    }
    if (range == kReachWholeGrid) {
        for (int x = 0; x < kMapSide; ++x)
            for (int z = 0; z < kMapSide; ++z)
                considerCell(enemy, x, z);
        return;
    }
    const int n = range < kMaxDiamond ? range : kMaxDiamond;
    for (int dx = -n; dx <= n; ++dx) {
        // What dx uses up of the radius is taken from dz. With n = 2, dx = -2 leaves dz = 0 and dx
        // = -1 leaves -1 to 1, giving 12 cells without the centre. A range of 0 or less visits
        // nothing.
        const int rest = n - std::abs(dx);
        for (int dz = -rest; dz <= rest; ++dz) {
            const int x = enemy->cellX + dx;
            const int z = enemy->cellZ + dz;
            if ((dx == 0 && dz == 0) || x < 0 || x >= kMapSide || z < 0 || z >= kMapSide)
                continue;
            considerCell(enemy, x, z);
        }
    }
}

bool failsCleanUp(CHR_BASE* entry)
{
    // The null test must stay first, since the later tests read through the pointer.
    return entry == nullptr || entry->HasEffect(22) || isDead(entry) ||
           static_cast<std::int64_t>(entry->GetHp()) <= 0;
}

// Kinds 4 to 8: item objects, breakables, boxes, shrines and gates.
void mapObjectUpdate(CHR_BASE* object)
{
    switch (object->GetObjKind()) {
    case 4:
        itemObjUpdate(object);
        break;
    case 5:
        mapObjKind5Update(object);
        break;
    case 6:
        boxUpdate(object);
        break;
    case 7:
        mapObjKind7Update(object);
        break;
    case 8:
        mapObjKind8Update(object);
        break;
    default:
        break;
    }
}

} // namespace

void AdjacentCandidates::Add(CHR_BASE* c, int d)
{
    // Candidates past the capacity are dropped, so the earliest ones found are kept.
    if (count < kCapacity) {
        chr[count] = c;
        direction[count] = d;
        ++count;
    }
}

int chrGetPrevState(const CHR_BASE* chr)
{
    // The previous state lives in the enemy step work and the threatened flag in the enemy phase
    // work, so other writes to those fields change them too.
    return chr->GetEnemyStepWork();
}
void chrSetPrevState(CHR_BASE* chr, int state)
{
    chr->SetEnemyStepWork(state);
}
int chrGetThreatened(const CHR_BASE* chr)
{
    return chr->GetEnemyPhaseWork();
}
void chrSetThreatened(CHR_BASE* chr, int on)
{
    chr->SetEnemyPhaseWork(on);
}
int chrGetWaitTurns(const CHR_BASE* chr)
{
    // lead[0] counts the turns waited in state 8 and lead[1] holds the limit; enemyThinkRun
    // compares the two.
    return chr->lead[0];
}
void chrSetWaitTurns(CHR_BASE* chr, int n)
{
    chr->lead[0] = n;
}
int chrGetWaitTurnLimit(const CHR_BASE* chr)
{
    return chr->lead[1];
}
void chrSetWaitTurnLimit(CHR_BASE* chr, int n)
{
    chr->lead[1] = n;
}

int enemyPhaseOrderedCount()
{
    return lists.orderedCount;
}
CHR_BASE* enemyPhaseOrdered(int i)
{
    return i >= 0 && i < lists.orderedCount ? lists.ordered[i] : nullptr;
}
int enemyPhaseEnemyCount()
{
    return lists.enemyCount;
}
CHR_BASE* enemyPhaseEnemy(int i)
{
    return i >= 0 && i < lists.enemyCount ? lists.enemies[i] : nullptr;
}

// Runs in separate passes: sort the active characters, let each enemy think, then move them and
// settle their turns, then refresh threat flags and update everything. All thinking is done before
// the first step is taken, so no enemy decides on a half-moved group.
void enemyPhase()
{
    lists.orderedCount = 0;
    lists.enemyCount = 0;
    for (int slot = 0; slot < kMapChrSlots; ++slot) {
        CHR_BASE* chr = mapGetChrSlot(slot);
        if (chr->IsActive() == 1)
            lists.ordered[lists.orderedCount++] = chr;
    }
    // A bubble sort that swaps only when the first is strictly farther, so
    // characters at equal distance keep slot order.
    std::int64_t distance[kMapChrSlots];
    // Distances are worked out once and swapped together with the pointers, so both arrays must
    // stay in step. Distances 9, 4, 4 become 4, 4, 9 with the two equal characters still in slot
    // order.
    for (int i = 0; i < lists.orderedCount; ++i)
        distance[i] = squaredDistanceToPlayer(lists.ordered[i]);
    for (int pass = 0; pass + 1 < lists.orderedCount; ++pass) {
        bool swapped = false;
        for (int i = 0; i + 1 < lists.orderedCount - pass; ++i) {
            if (distance[i] > distance[i + 1]) {
                std::swap(distance[i], distance[i + 1]);
                std::swap(lists.ordered[i], lists.ordered[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
    bool bossSeen = false;
    for (int i = 0; i < lists.orderedCount; ++i) {
        CHR_BASE* chr = lists.ordered[i];
        if (chr->GetObjKind() != 3)
            continue;
        lists.enemies[lists.enemyCount++] = chr;
        // Several parts may pass this test, so bossSeen limits the reset of directHitDone to the
        // nearest one, before any enemy thinks.
        if (!bossSeen && chrIsVorlanthEnemy(chr)) {
            bossSeen = true;
            bossAiState(chr).directHitDone = 0;
        }
    }
    for (int i = 0; i < lists.enemyCount; ++i)
        enemyThinkRun(lists.enemies[i]);
    for (int i = 0; i < lists.enemyCount; ++i) {
        CHR_BASE* enemy = lists.enemies[i];
        // Thinking or an earlier enemy's step may have switched this one off since the list was
        // built.
        if (enemy->IsActive() == 0)
            continue;
        if (enemy->GetMoveAi() == 8)
            enemyJumpStep(enemy);
        else
            enemyWalkStep(enemy);
        // State 2 is what enemyThinkRun sets after choosing a goal. It lasts through one movement
        // step and becomes 3 here, before the switch reads it.
        if (enemy->GetState() == 2)
            enemy->SetState(3);
        switch (enemy->GetState()) {
        case 0:
            // An idle enemy ends its turn here unless its motion is 3.
            if (enemy->GetMotion() != 3)
                enemy->SetTurnActive(1);
            break;
        case 18:
        case 20:
        case 21:
            break;
        case 17:
            enemyEndTurnAuras(enemy);
            break;
        default:
            // Other states end their turn here just when hold is 1, and the auras then run at
            // once.
            if (enemy->hold == 1) {
                enemy->SetTurnActive(1);
                enemyEndTurnAuras(enemy);
            }
            break;
        }
    }
    CHR_BASE* boss = chrGetVorlanth();
    int bossWasThreatened = 0;
    if (boss != nullptr) {
        // The old flag is saved and cleared before the loop because any part inside the area may
        // raise it again. The comparison after the loop therefore judges the boss as a whole: 1
        // before and 0 after means the threat has gone.
        bossWasThreatened = chrGetThreatened(boss);
        chrSetThreatened(boss, 0);
    }
    for (int i = 0; i < lists.orderedCount; ++i) {
        CHR_BASE* chr = lists.ordered[i];
        if (chr->IsActive() == 0)
            continue;
        if (chrIsVorlanthEnemy(chr)) {
            // Parts report to their link root, so one threatened part is enough, and a part
            // outside the area does not lower the flag.
            CHR_BASE* root = chrGetLinkRoot(chr);
            if (root != nullptr && chrInThreatArea(root))
                chrSetThreatened(root, 1);
        } else if (chrInThreatArea(chr)) {
            chrSetThreatened(chr, 1);
        } else {
            // The old flag must be read before it is cleared, so that the mark is made just on the
            // change from 1 to 0.
            if (chrGetThreatened(chr) == 1)
                markThreatLeft(chr);
            chrSetThreatened(chr, 0);
        }
        if (chr->GetObjKind() == 3)
            enemyUpdate(chr);
        else
            mapObjectUpdate(chr);
        // State 5 leaves the phase with its turn flag cleared, even if the hold case above or the
        // update set it.
        if (chr->GetState() == 5)
            chr->SetTurnActive(0);
    }
    if (boss != nullptr && bossWasThreatened == 1 && chrGetThreatened(boss) == 0)
        markThreatLeft(boss);
}

bool enemyTakeTurn(CHR_BASE* enemy)
{
    // Result 1 grants a turn and lets the caller think. Result 2 spends the turn without thinking.
    // Both reduce the turn value by the current step; other results change nothing here.
    const int result = TurnPhaseCtrl::ConsumeWait(enemy, enemy->FindByAbility(94) != 0 ? 1 : 0);
    if (result == 1) {
        chrReduceTurnValue(enemy, TurnPhaseCtrl::GetStep());
        return true;
    }
    if (result == 2) {
        enemy->SetTurnActive(1);
        chrReduceTurnValue(enemy, TurnPhaseCtrl::GetStep());
    }
    return false;
}

// Returns 0 when the enemy may not think now and 1 once its turn has been dealt with. The checks
// form a ladder in which the first that applies ends the think, so their order is their priority.
int enemyThinkRun(CHR_BASE* enemy)
{
    if (!enemyTakeTurn(enemy))
        return 0;
    const int loopState = dunLoopGetState();
    // The turn value has already been reduced by this point, so an enemy stopped here has still
    // paid for its turn.
    if (enemy->IsTurnActive() != 0 || (loopState != 27 && loopState != 28 && loopState != 29) ||
        dunEventHoldsFloor())
        return 0;
    if (enemy->IsImmobilized()) {
        enemy->SetState(3);
        return 1;
    }
    const bool greatBoss = chrIsVorlanthEnemy(enemy);
    if (greatBoss) {
        if (enemy->GetActKind() == 8 && bossRushTurn(enemy))
            bossRushEnd(enemy);
        if (enemy->GetActKind() == 9 && bossEscortTurn(enemy))
            bossEscortEnd(enemy);
        // A reference, so the countdown persists between turns. A value of 3 skips two turns (3 to
        // 2, 2 to 1), and on the next it drops to 0 and the boss thinks; a value of 1 skips none.
        int& skip = bossPartWork(enemy).skipCountdown;
        if (!bossActionUnderWay(enemy) && skip > 0) {
            if (skip >= 2) {
                --skip;
                enemy->SetTurnActive(1);
                return 1;
            }
            skip = 0;
        }
    }
    const int state = enemy->GetState();
    // Only states 0, 5, 6 and 8 go on; in any other state the enemy is left alone.
    if (state != 0 && state != 5 && state != 6 && state != 8)
        return 0;
    if (state == 6) {
        enemyAdvanceCharge(enemy);
    } else if (state == 8) {
        // With a limit of 2, the calls that find 0 and 1 return early. The call that finds 2
        // resets the counter, returns to state 0 and goes on thinking in the same turn.
        const int waited = chrGetWaitTurns(enemy);
        chrSetWaitTurns(enemy, waited + 1);
        if (waited < chrGetWaitTurnLimit(enemy))
            return 1;
        enemy->SetState(0);
        chrSetWaitTurns(enemy, 0);
    }
    if (!greatBoss && enemy->GetMotion() >= 2 && enemy->GetMotion() <= 7)
        return 1;
    const int program = enemy->GetAiProgram();
    if (program == 12) {
        bossPartThink(enemy);
        return 1;
    }
    // These programs try a recorded action first; a result of 0 lets the ordinary think continue.
    if ((program == 18 || program == 19 || program == 21) && aiTryRecordAction(enemy) != 0)
        return 1;
    if (enemy->GetSpawnKind() != 0) {
        chrFollowerTurn(enemy);
        return 1;
    }
    // Must come before the decisions below, since the adjacent attack reads the enmity list that
    // this call cleans and refills.
    enemyRefreshTarget(enemy);
    if (chrHasLink(enemy))
        return 1;
    // Effect 9 suppresses the program's own action, but the enemy may still attack a neighbour or
    // choose a goal.
    if (!enemy->HasEffect(9) && aiEnemyThink(enemy) != 0) {
        enemy->SetState(10);
        return 1;
    }
    if (enemyTryAdjacentAttack(enemy)) {
        // A range value of 0 means there is nothing to charge, so the attack starts directly in
        // state 5.
        if (enemy->GetState() == 6 && chrGetAiRangeValue(enemy) == 0)
            enemy->SetState(5);
        return 1;
    }
    std::uint8_t* life = enemy->GetLifeWork();
    if (enemy->IsMine() != 0) {
        // Counts the thinks that get this far; from 0, the fifth sets state 99. The timer is
        // zeroed because enemyDeathStep counts its frames from it.
        ++life[0];
        if (life[0] >= 5) {
            presentation().debugLine("Mine self Distruction!");
            enemy->SetState(99);
            enemy->stateTimer = 0;
            return 1;
        }
    }
    if (enemy->HasLifeLimit() != 0) {
        // Uses the same counter byte as the mine, with life[1] as the limit: a limit of 3 is
        // reached on the third count.
        ++life[0];
        if (life[0] >= life[1]) {
            enemy->SetState(99);
            enemy->stateTimer = 0;
            return 1;
        }
    }
    // States 5, 6 and 8 are kept, so a charge or attack in progress is not replaced by a walk.
    const int now = enemy->GetState();
    if (now != 5 && now != 6 && now != 8) {
        enemyChooseGoal(enemy);
        enemy->SetState(2);
    }
    return 1;
}

void enemyRefreshTarget(CHR_BASE* enemy)
{
    // Cells are derived again from the world position, because the searches and distances below
    // start from them.
    enemy->cellX = static_cast<std::int16_t>(dunWorldToCell(enemy->position[0]));
    enemy->cellZ = static_cast<std::int16_t>(dunWorldToCell(enemy->position[2]));
    if (enemy->FindByAbility(88) != 0 && !enemy->HasEffect(32)) {
        enemy->AddEffect(32, 0, 1, 3);
        if (CModel* model = chrGetModel(enemy); model != nullptr && model->isVisible())
            model->setVisible(0);
    }
    chrSetPrevState(enemy, enemy->GetState());
    enemy->SetThinkCount(enemy->GetThinkCount() + 1);

    const ChrStatusRecord record = chrGetStatusRecord(enemy->GetChrId());
    int switchTo = record.u16(110);
    int row = record.u16(112);
    const int program = static_cast<std::uint16_t>(enemy->GetAiProgram());
    // Fields 108 and 110 hold a pair of programs, 112 and 114 the condition rows for changing. If
    // the pair is 4 and 7, an enemy on 4 tests row 112 to become 7, and one on 7 tests row 114 to
    // return to 4. A target of 0 means no change.
    if (program != record.u16(108) && program == record.u16(110)) {
        switchTo = record.u16(108);
        row = record.u16(114);
    }
    if (switchTo != 0) {
        ChrTargetList context;
        context.Add(chrGetPlayer());
        if (aiEvalConditionRow(enemy, &context, row))
            enemy->SetAiProgram(switchTo);
    }

    // Entries that are dead, hidden or without hit points leave the list;
    // the entry that moves into a removed one's place is examined too.
    for (int i = 0; i < enemy->TARGET_ENMITY::GetCount();) {
        // A successful removal keeps the index. If RemoveAt fails, the index still advances, so
        // the loop cannot hang on one entry.
        if (failsCleanUp(enemy->TARGET_ENMITY::Get(i)) && enemy->RemoveAt(i))
            continue;
        ++i;
    }
    // Programs 18 and 19 forget earlier enmity on each refresh, so their list holds just what the
    // following search finds.
    const int dispatched = aiProgramOf(enemy);
    if (dispatched == 18 || dispatched == 19)
        enemy->TARGET_ENMITY::Clear();

    searchRange(enemy);

    CHR_BASE* best = nullptr;
    float bestDistance = 0.0f;
    bool taunted = false;
    for (int i = 0; i < enemy->TARGET_ENMITY::GetCount(); ++i) {
        CHR_BASE* entry = enemy->TARGET_ENMITY::Get(i);
        if (entry == nullptr)
            continue;
        if (best == nullptr) {
            best = entry;
            bestDistance = enemyPathDistance(*enemy, *entry, 0, 0);
            continue;
        }
        const bool taunts = entry->FindByAbility(58) != 0;
        if (!taunted && taunts) {
            best = entry;
            bestDistance = enemyPathDistance(*enemy, *entry, 0, 0);
            taunted = true;
            continue;
        }
        // Once taunted is set, entries without ability 58 are passed over, and another taunting
        // entry wins only with a strictly shorter path.
        if (taunted && !taunts)
            continue;
        const float d = enemyPathDistance(*enemy, *entry, 0, 0);
        if (d < bestDistance) {
            best = entry;
            bestDistance = d;
        }
    }
    if (best != nullptr) {
        enemy->CHR_BASE::SetTarget(best);
        // The movement program is replaced just when engagement begins, from field 122, so a
        // change made to it during the fight survives later refreshes. Field 120 is restored when
        // the target is lost.
        if (enemy->IsEngaged() == 0) {
            enemy->SetEngaged(1);
            enemy->SetMoveAi(record.u16(122));
        }
    } else {
        enemy->CHR_BASE::SetTarget(nullptr);
        if (enemy->IsEngaged() != 0) {
            enemy->SetEngaged(0);
            enemy->SetMoveAi(record.u16(120));
        }
        // With an empty list, a player with ability 58 is still targeted, without any range or
        // reach test.
        PC_CHR* player = chrGetPlayer();
        if (player->FindByAbility(58) != 0) {
            enemy->CHR_BASE::SetTarget(player);
            if (enemy->IsEngaged() == 0) {
                enemy->SetEngaged(1);
                enemy->SetMoveAi(record.u16(122));
            }
        }
    }
    // Start and end of the move both become the present position, so no old movement is left over
    // for this turn.
    for (int i = 0; i < 3; ++i)
        enemy->moveFrom[i] = enemy->moveTo[i] = enemy->position[i];
}

void enemyCollectBossCandidates(CHR_BASE* part, int direction, AdjacentCandidates& out)
{
    enemyForEachRowCell(part->GetRangeTable(), part->GetTriggerCount(), direction, part->cellX, part->cellZ,
                        [&](int x, int z) {
                            const int kind = dunGetCellOccupantKind(z, x);
                            if (kind == 1 || kind == 2)
                                out.Add(dunGetCellChr(z, x), dirFindOpenDir(part->cellX, part->cellZ, kind, 0, 0));
                        });
}

void enemyCollectAdjacentCandidates(CHR_BASE* enemy, AdjacentCandidates& out)
{
    for (int i = 0; i < enemy->TARGET_ENMITY::GetCount(); ++i) {
        CHR_BASE* entry = enemy->TARGET_ENMITY::Get(i);
        if (entry == nullptr)
            continue;
        const int d = dirFindOpenDir(enemy->cellX, enemy->cellZ, entry->GetObjKind(), 0, 1);
        // A negative direction means none was found. The corner test then drops targets that
        // cannot be struck diagonally.
        if (d >= 0 && enemyCanHitDiagonal(enemy, entry))
            out.Add(entry, d);
    }
}

bool enemyPickAdjacentTarget(CHR_BASE* enemy, const AdjacentCandidates& candidates)
{
    int picked = -1;
    // Kind outranks list order: for kinds 2, 1, 1 the second candidate is picked, being the first
    // of kind 1. Characters with effect 22 are passed over.
    for (int kind = 1; kind <= 3 && picked < 0; ++kind)
        for (int i = 0; i < candidates.count && picked < 0; ++i)
            if (candidates.chr[i] != nullptr && candidates.chr[i]->GetKind() == kind && !candidates.chr[i]->HasEffect(22))
                picked = i;
    if (picked < 0)
        return false;
    // Program 8 attacks on rolls 0 to 49 and declines on 50 to 99. The roll comes before any
    // target is written, so declining leaves the enemy unchanged.
    if (enemy->GetAiProgram() == 8 && mgsRand() % 100 >= 50)
        return false;
    CHR_BASE* chr = candidates.chr[picked];
    enemy->CHR_BASE::SetTarget(chr);
    enemy->SetLinkedChr(chr);
    enemy->facing = dirGetAngle(candidates.direction[picked]);
    // Not the same setter as above: CHR_BASE holds the target character, while CChrAtk is given
    // the cell to strike.
    enemy->CChrAtk::SetTarget(chr->cellX, chr->cellZ);
    return true;
}

bool enemyTryAdjacentAttack(CHR_BASE* enemy)
{
    // An enemy with an action already under way, or with a life limit, makes no adjacent attack.
    if (enemy->GetActionTurnCount() >= 1 || enemy->GetActionFrame() >= 1 || enemy->HasLifeLimit() != 0)
        return false;
    const int program = enemy->GetAiProgram();
    if (program == 18 || program == 19 || program == 21)
        return false;
    AdjacentCandidates candidates;
    if (chrIsVorlanthEnemy(enemy)) {
        enemyCollectBossCandidates(enemy, dirOppositeFacing(enemy->facing), candidates);
        if (!enemyPickAdjacentTarget(enemy, candidates))
            return false;
        // A positive range value starts a charge in state 6, whose turns enemyAdvanceCharge counts
        // from the frame zeroed below; otherwise the attack starts in state 5.
        enemy->SetState(chrGetAiRangeValue(enemy) <= 0 ? 5 : 6);
        enemy->SetActionPhase(2);
        enemy->SetActionFrame(0);
        return true;
    }
    enemyCollectAdjacentCandidates(enemy, candidates);
    if (!enemyPickAdjacentTarget(enemy, candidates))
        return false;
    enemy->SetState(5);
    return true;
}

bool enemyCanHitDiagonal(CHR_BASE* enemy, CHR_BASE* other)
{
    if (isDead(other))
        return false;
    if (chrGetStatusRecord(enemy->GetChrId()).u16(126) == 3)
        return true;
    // Uses the cell the other character is moving to, not the one it may still be leaving.
    const int ox = dunWorldToCell(other->moveTo[0]);
    const int oz = dunWorldToCell(other->moveTo[2]);
    if (ox == enemy->cellX || oz == enemy->cellZ)
        return true;
    // Both cells beside the diagonal must be free of terrain class 1. From x 5, z 5 to x 6, z 6
    // these are x 6, z 5 and x 5, z 6.
    return dunGetTerrainClass(enemy->cellZ, ox, 1) != 1 && dunGetTerrainClass(oz, enemy->cellX, 1) != 1;
}

void enemyAdvanceCharge(CHR_BASE* enemy)
{
    CHR_BASE* root = chrGetLinkRoot(enemy);
    // While the root is sealed, a class 1 part's charge stands still unless its act kind is 13.
    if (chrIsVorlanthEnemy(enemy) && chrGetVorlanthClassOf(enemy->GetChrId()) == 1 && enemy->GetActKind() != 13 &&
        bossAiState(root).sealed != 0)
        return;
    // With a range value of 3 the frame goes 0, 1, 2. The step to 2 is the last before release and
    // may choose a sweep; the next one completes, enters state 5 and stores 0. A value of 1 or
    // less completes at once.
    int n = enemy->GetActionFrame() + 1;
    const int r = chrGetAiRangeValue(enemy);
    const bool complete = n >= r;
    if (complete)
        n = r;
    if (n == r - 1 && chrLifeByte(enemy, kHoldFlag2Byte) != 0) {
        bossChooseSweep(enemy, 0);
        enemy->SetActionPhase(2);
    }
    if (complete) {
        enemy->SetState(5);
        enemy->SetTurnActive(0);
        n = 0;
    }
    enemy->SetActionFrame(n);
    // Tests the saved complete flag, because n has already been reset to 0.
    if (complete && enemy->GetActKind() == 13 && enemy->GetParams()[3] == 1)
        bossAiState(root).pauseMark = 1;
}

void enemyEndTurnAuras(CHR_BASE* enemy)
{
    if (isDead(enemy))
        return;
    // The two arrays run in parallel: each aura ability has its message at the same index.
    static constexpr int kAuras[3] = {99, 107, 108};
    static constexpr int kTexts[3] = {834, 835, 836};
    for (int a = 0; a < 3; ++a) {
        const int skill = enemy->FindByAbility(kAuras[a]);
        if (skill == 0)
            continue;
        const SkillRecord record = skillGetRecord(skill);
        const std::int64_t amount = record.s16(320);
        const int row = record.u8(167);
        // Aura 99 needs the cell updated before its hit tests, and the matching restore after the
        // targets must stay paired with this call.
        if (kAuras[a] == 99)
            chrUpdateCell(enemy);
        // The player is listed without a hit point check; support characters join only with hit
        // points left.
        std::vector<CHR_BASE*> targets{chrGetPlayer()};
        for (int i = 0; i < kSupportSlots; ++i)
            if (static_cast<std::int64_t>(chrGetSupport(i)->GetHp()) > 0)
                targets.push_back(chrGetSupport(i));
        for (CHR_BASE* target : targets) {
            if (!chrHitTest(enemy, target, 1, row, 4))
                continue;
            std::int64_t loss = 0;
            // Aura 108 drains MP; the other two take hit points and also play a hit effect.
            if (kAuras[a] == 108) {
                const std::int32_t before = target->GetMp();
                target->SetMp(static_cast<std::int32_t>(before - amount), 1);
                // The loss is read back after the write, so RecordDamage receives what the target
                // really lost, not the amount asked for.
                loss = before - target->GetMp();
            } else {
                const std::int64_t before = static_cast<std::int64_t>(target->GetHp());
                target->SetHp(static_cast<std::uint64_t>(before - amount), 1);
                loss = before - static_cast<std::int64_t>(target->GetHp());
                presentation().efcPlaySkillHit(loss, 0, enemy, target, -1);
            }
            target->RecordDamage(loss, false);
            char text[64] = {};
            // The message shows the skill's amount scaled by 10000, so 12 appears as 120,000.
            fmtAppendNumberWithCommas(amount * 10000, text, sizeof text);
            presentLogLine(kTexts[a], {enemyThinkNameOf(target), enemyThinkNameOf(enemy), std::string(text)});
            presentation().msgWindowOpen();
            presentation().msgWindowCloseAfter(90);
        }
        if (kAuras[a] == 99)
            chrRestorePrevCell(enemy);
    }
}
