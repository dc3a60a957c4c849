// EnemyProcAttack: an enemy's attack from its start to its results.
#include <cstdio>
#include <string>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/AI/AiPrograms.h"
#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/AI/EnemyProc.h"
#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

// Shared by the attack and the displacement preview, each of which refills it; after
// enemyStartAttack it holds the preview's selection, not the attack's.
BattleTargetCellList hitList;

// The request of the attack sequence playing for an enemy (one plays at a
// time), polled once a frame by the attack step or the wait test, and the
// enemy it plays for until its end has been seen. The end is told by the
// request, not by `eventControlled`: the player's own end releases the
// sequence's characters and clears that flag a frame before the request
// reports done.
ChrEveRequest attackSequence;
const CHR_BASE* sequenceEnemy = nullptr;

// Character ids whose once-per-floor sequence has played.
constexpr int kIdMarks = 150;
bool sequencePlayed[kIdMarks] = {};

// The great boss's attack effect, scheduled at the end of an attack and
// started on the matching frame of a later attack step, once.
struct ScheduledEffect {
    bool pending = false;
    int frame = 0;
    float x = 0.0f;
    float z = 0.0f;
};
ScheduledEffect scheduled;

// Frames an attack lasts at least before its animation is asked whether it has stopped.
constexpr int kMotionWait = 30;

std::string enemyProcAttackNameOf(const CHR_BASE* chr)
{
    return chr != nullptr ? std::string(chr->GetName()) : std::string();
}

// The attack's sequence file exists in either archive the loader reads.
bool hasOwnSequenceFile(const CHR_BASE* enemy)
{
    const char* name = chrEveBossAttackFile(enemy);
    return name != nullptr &&
           (chrEveFileExists(kChrEveArchivePatch, name) || chrEveFileExists(kChrEveArchiveGame, name));
}

// Schedules the attack effect of great boss 1 when it has no sequence file.
void scheduleBossEffect(CHR_BASE* enemy)
{
    // Limited to the boss with index 1 and to attacks without a sequence file of their own.
    if (!chrIsVorlanthEnemy(enemy) || chrGetVorlanthIndexOf(enemy) != 1 || hasOwnSequenceFile(enemy))
        return;
    const int action = enemy->GetAiAction();
    if ((action >= 4 && action <= 7) || (action >= 9 && action <= 12))
        return;
    float x = dunCellToWorld(enemy->cellX);
    float z = dunCellToWorld(enemy->cellZ);
    // These actions place the effect on the targeted cell; the others start from the attacker's
    // own cell.
    if (action == 3 || action == 8 || (action >= 21 && action <= 26)) {
        int tx = 0;
        int tz = 0;
        enemy->CChrAtk::GetTarget(&tx, &tz);
        x = dunCellToWorld(tx);
        z = dunCellToWorld(tz);
    }
    int frame = 0;
    switch (enemy->GetAiPattern()) {
    case 0: {
        // Pattern 0 depends on the boss's action number, so this has to run before
        // enemyAttackFinish sets that number to 0. Number 14, for example, shifts the effect by
        // (1, 6) and delays it to frame 60.
        const int number = bossGetActionNumber(chrGetLinkRoot(enemy));
        if (number >= 13 && number <= 16) {
            x += 1.0f;
            if (number == 14 || number == 15) {
                z += 6.0f;
                frame = 60;
            } else {
                z += 1.0f;
                frame = 20;
            }
        } else {
            // Other action numbers show their effect at once and schedule nothing.
            presentation().efcStartAtPos(54, x, 0.1f, z, 2.0f);
            return;
        }
        break;
    }
    case 1:
    case 2:
        frame = 21;
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        frame = 40;
        break;
    default:
        return;
    }
    // There is one slot, so a new schedule replaces one that has not been shown yet.
    scheduled = ScheduledEffect{true, frame, x, z};
}

void runScheduledEffect(const CHR_BASE* enemy)
{
    // Compares for the exact frame, so the effect waits for an attack whose timer reaches that
    // value; clearing pending keeps it from playing again.
    if (scheduled.pending && enemy->stateTimer == scheduled.frame) {
        presentation().efcStartAtPos(94, scheduled.x, 0.0f, scheduled.z, 1.0f);
        scheduled.pending = false;
    }
}

// Decides the end of an attack that has no sequence, from the animation of the root's model, so a
// linked part follows its body. Without a model object or animation banks the minimum wait alone
// ends it, so the turn cannot hang.
bool motionFinished(CHR_BASE* enemy)
{
    if (enemy->stateTimer < kMotionWait)
        return false;
    CModel* model = chrGetModel(chrGetLinkRoot(enemy));
    if (model != nullptr && model->hasObject() && ism2ObjGetAnimationBankCount(model->object()) > 0)
        return model->isAnimationStopped();
    return true;
}

} // namespace

BattleTargetCellList& enemyHitList()
{
    return hitList;
}

// Besides the once-per-floor marks this drops a scheduled effect and the running request, so that
// nothing begun on the old floor is carried on to the new one.
void enemyProcResetFloor()
{
    for (bool& played : sequencePlayed)
        played = false;
    scheduled = ScheduledEffect{};
    attackSequence = ChrEveRequest{};
    sequenceEnemy = nullptr;
}

// On success the enemy becomes the owner of the single sequence request, which
// enemyAttackSequenceStep then polls. On failure there is no owner, and the attack is timed by its
// motion.
bool enemyStartAttackSequence(CHR_BASE* enemy)
{
    const int n = enemy->GetAttackSeq();
    bool started = false;
    if (n > 0) {
        const int id = enemy->GetChrId();
        const bool once = chrGetStatusRecord(id).u8(241) != 0;
        // Ids of 150 and more have no mark, so their sequence plays each time even when the record
        // says once.
        if (!once || id >= kIdMarks || !sequencePlayed[id]) {
            // Flag 1: the skill-name window stays hidden while it plays.
            attackSequence = ChrEveRequest{};
            sequenceEnemy = nullptr;
            started = chrEveSeqRequest(&attackSequence, chrEveBossAttackFile(enemy), enemy, 1) != 0;
            if (started) {
                sequenceEnemy = enemy;
                runSetBombFlag(1);
                // Marked after a successful request, so a sequence that failed to start may still
                // play later on this floor.
                if (once && id < kIdMarks)
                    sequencePlayed[id] = true;
            }
        }
    }
    // Written in both cases, so a flag left from an earlier attack is cleared when no sequence
    // starts.
    enemy->SetEventControlled(started ? 1 : 0);
    return started;
}

int enemyAttackSequenceStep(CHR_BASE* enemy)
{
    if (enemy == nullptr || sequenceEnemy != enemy)
        return -1;
    chrEveSeqPoll(&attackSequence);
    if (attackSequence.done != 1)
        return 0;
    // The owner is dropped as soon as the end is seen, so 1 is returned for a single frame and
    // later calls give -1.
    sequenceEnemy = nullptr;
    enemy->SetEventControlled(0);
    presentation().dmgPopupEnable(1);
    return 1;
}

// Resolves the hits at the start of the attack; enemyAttackFinish applies them, so damage shows
// when the motion is over. The phase saved here is put back by enemyAttackRun.
void enemyStartAttack(CHR_BASE* enemy)
{
    enemy->SetState(4);
    TurnPhaseCtrl::SavePhase();
    if (!chrIsVorlanthEnemy(enemy)) {
        // A body of size 1 has its effect moved by half a unit on both axes.
        const float shift = enemy->GetBodySize() == 1 ? 0.5f : 0.0f;
        presentation().efcRequestAtPos(enemy->GetRecordParam(), enemy->position[0] + shift, enemy->position[1],
                                       enemy->position[2] + shift, enemy->facing, 1.0f);
    }
    enemy->attackHit = 0;
    const bool any = enemyCollectTargets(enemy, 1, 0, 1);
    enemy->attackHit = any ? 1 : 0;
    if (any) {
        CBattle& battle = battleGet();
        // Each target is resolved on its own, with the cell it was hit on, and the battle is
        // active just around that call.
        for (int i = 0; i < hitList.Count(); ++i) {
            const BattleTargetCellList::Entry& entry = hitList.Get(i);
            battle.SetParticipants(enemy, entry.chr, enemy->cellX, enemy->cellZ, entry.x, entry.z);
            battle.SetAttackKind(kBattleAttack);
            battle.SetActive(1);
            battle.Resolve();
            battle.SetActive(0);
        }
    }
    // Comes after the hits are resolved, because the preview clears and refills the hit list used
    // above.
    enemyPreviewDisplacements(enemy);
}

bool enemyAttackStep(CHR_BASE* enemy, int* turnDone)
{
    // The request has to go out before the poll below, or frame 0 would count as an attack without
    // a sequence.
    if (enemy->stateTimer == 0)
        enemyStartAttackSequence(enemy);
    enemy->damageWork[0] = enemy->damageWork[1] = 0;
    bool finished = false;
    const int sequence = enemyAttackSequenceStep(enemy);
    // A sequence takes over the timing completely: while it runs, neither the scheduled effect nor
    // the motion test is consulted.
    if (sequence >= 0) {
        finished = sequence == 1;
    } else {
        runScheduledEffect(enemy);
        finished = motionFinished(enemy);
    }
    // An action work of 1 ends the attack at once, without waiting for sequence or motion.
    if (enemy->GetActionWork() == 1 || finished) {
        enemyAttackRun(enemy, turnDone);
        return true;
    }
    return false;
}

// The state is set in rising priority: 0 for an ordinary end, 8 when the enemy has turns to wait,
// and 99 when its action work is 1, whichever came before.
void enemyAttackRun(CHR_BASE* enemy, int* turnDone)
{
    TurnPhaseCtrl::RestorePhase();
    enemy->SetState(0);
    if (turnDone != nullptr)
        *turnDone = 1;
    if (chrGetWaitTurnLimit(enemy) > 0) {
        enemy->SetState(8);
        if (enemy->GetActKind() == 13)
            if (CHR_BASE* grown = bossGrowParts(enemy))
                bossAddSweepPart(grown, enemy);
    }
    enemy->SetAiAction(0);
    if (enemy->GetActionWork() == 1) {
        presentation().debugLine("Mine attack bomb");
        enemy->SetState(99);
        enemy->stateTimer = 0;
    }
    runSetBombFlag(0);
}

// Applies what enemyStartAttack resolved, then the displacements, then the boss bookkeeping. The
// order matters: the boss effect reads action values that are reset further down, and the battle
// is finished last because the steps before it use its lists.
void enemyAttackFinish(CHR_BASE* enemy)
{
    CBattle& battle = battleGet();
    bool playerHit = false;
    bool attackerDied = false;
    CHR_BASE* lastHit = nullptr;
    if (enemy->attackHit != 0) {
        if (enemy->GetKind() != kChrPlayer && enemy->IsGhost() == 0)
            presentation().efcPlayOnChr(skillGetRecord(enemy->GetCurrentSkill()).u16(348), enemy);
        presentation().dmgPopupEnable(1);
        const CBattle::HitList& hits = battle.GetHits();
        // Misses and empty entries are skipped, so lastHit is the last target really hit, or null
        // when there was none, and playerHit needs one hit on object kind 1.
        for (int i = 0; i < battle.GetHitCount(); ++i) {
            if (hits.missed[i] != 0 || hits.target[i] == nullptr)
                continue;
            lastHit = hits.target[i];
            if (hits.target[i]->GetObjKind() == 1)
                playerHit = true;
        }
        battle.SetActive(1);
        battle.ApplyAllHits();
        // A great boss's (or a status-236 attacker's) hits only recorded
        // their targets' new hit points: they take effect here, entry by
        // entry (an attacker that died of its own blow has already ended the
        // battle and emptied the list).
        if (battle.IsDeferredHp() != 0)
            for (int i = 0; i < battle.GetHitCount(); ++i)
                if (hits.missed[i] == 0 && hits.target[i] != nullptr)
                    battle.ApplyDeferredHit(i);
        battle.SetActive(0);
        // Read after both the direct and the deferred hit points have been applied, so that a blow
        // which also killed the attacker is noticed.
        attackerDied = enemy->GetHp() == 0;
        enemy->attackerWork[0] = enemy->attackerWork[1] = 0;
    }
    enemyApplyDisplacements(enemy);
    bossCountHit(enemy, chrGetPlayer(), playerHit ? 1 : 0);
    scheduleBossEffect(enemy);
    enemy->SetActionPhase(0);
    enemy->SetLinkedChr(nullptr);
    bossOnHit(enemy, lastHit);
    // Parts with the second hold flag live for one attack: the parts linked to them are detached
    // first, then the part itself.
    if (chrLifeByte(enemy, kHoldFlag2Byte) != 0) {
        bossDetachParts(enemy, enemy->GetAiPattern());
        bossDetachSelf(enemy);
    }
    if (chrIsVorlanthEnemy(enemy)) {
        enemy->SetAiAction(0);
        bossSetActionNumber(chrGetLinkRoot(enemy), 0);
    }
    presentation().dmgPopupEnable(1);
    battle.Finish();
    // An attacker that died here has the saved turn phase put back at this point as well.
    if (attackerDied)
        TurnPhaseCtrl::RestorePhase();
}

// Walks the cells of the attack's range row, filters the characters standing there and copies the
// result to the battle's target list. The hit list is cleared first, so earlier results are lost.
bool enemyCollectTargets(CHR_BASE* attacker, int fromTargetCell, int relationIndex, int wholeCells)
{
    hitList.Clear();
    const int areaMode = attacker->GetAreaMode();
    // The range row is normally the skill's; the great boss takes its own range row in area modes
    // other than 0 and 1.
    int row = attacker->GetSkillId();
    if (chrIsVorlanth(attacker->GetChrId()) && areaMode != 0 && areaMode != 1)
        row = attacker->GetRangeRow();
    int ox = 0;
    int oz = 0;
    // Area mode 0 centres the range on the targeted cell when the caller asks for it; otherwise it
    // starts at the attacker's own part cell.
    if (fromTargetCell != 0 && areaMode == 0)
        attacker->CChrAtk::GetTarget(&ox, &oz);
    else
        attacker->GetPartCell(&ox, &oz);
    // The great boss uses the direction opposite to its facing, and programs 18, 19 and 21 replace
    // either result with a fixed direction.
    int direction = chrIsVorlanthEnemy(attacker) ? dirOppositeFacing(attacker->facing) : dirFromAngle(attacker->facing);
    const int program = attacker->GetAiProgram();
    if (program == 18 || program == 19 || program == 21)
        direction = attacker->GetFixedDir();
    enemyForEachRowCell(attacker->GetRangeTable(), row, direction, ox, oz, [&](int x, int z) {
        CHR_BASE* target = dunGetCellChr(z, x);
        if (target == nullptr)
            return;
        // Leaves out the attacker itself and others of the same object kind and character id.
        if (target->GetObjKind() == attacker->GetObjKind() && target->GetChrId() == attacker->GetChrId())
            return;
        const int targetKind = target->GetObjKind();
        if (attacker->GetObjKind() == 3 && attacker->GetKind() == kChrSupport && (targetKind == 1 || targetKind == 2))
            return;
        // A relation of 0 rules a target out, except that a support character may still hit object
        // kind 3.
        if (CBattle::GetKindRelation(relationIndex, attacker->GetObjKind(), targetKind) == 0 &&
            !(attacker->GetKind() == kChrSupport && targetKind == 3))
            return;
        int ax = 0;
        int az = 0;
        CBattle::GetAnchorCell(target, &ax, &az);
        // With wholeCells 0 a large character counts on its anchor cell alone. With 1 each covered
        // cell counts: a body of four cells inside the range is pushed four times instead of once.
        if (wholeCells == 0 && (ax != x || az != z))
            return;
        if (program == 12 && target->GetAiProgram() == 18 && x == 12)
            return;
        hitList.Push(target, x, z);
    });
    CBattle& battle = battleGet();
    for (int i = 0; i < hitList.Count(); ++i) {
        battle.SetTarget(i, hitList.Get(i).chr);
        battle.SetTargetIndex(i, i);
    }
    battle.SetTargetCount(hitList.Count());
    return hitList.Count() > 0;
}

// Works out where the targets would be knocked to without moving them yet. The results stay in
// each character's knockback record and in the battle's displacement list until
// enemyApplyDisplacements carries them out.
void enemyPreviewDisplacements(CHR_BASE* enemy)
{
    CBattle& battle = battleGet();
    // The grid is saved before the trial knocks and restored after them, so cells changed by
    // KnockBack do not remain.
    dunSaveCells();
    BattleTargetCellList& displaced = battle.GetDisplacementList();
    displaced.Clear();
    // Collects anchor cells, so a large target is knocked back once and not once for each covered
    // cell.
    enemyCollectTargets(enemy, 1, enemy->GetAiWork3(), 0);
    battle.SetParticipants(enemy, nullptr, enemy->cellX, enemy->cellZ, 0, 0);
    for (int i = 0; i < hitList.Count(); ++i) {
        const BattleTargetCellList::Entry& entry = hitList.Get(i);
        battle.SetParticipants(enemy, entry.chr, enemy->cellX, enemy->cellZ, entry.x, entry.z);
        if (battle.KnockBack(enemy, entry.chr) != 0)
            displaced.Push(entry.chr, entry.x, entry.z);
    }
    dunRestoreCells();
    // Restoring the grid does not restore the characters' own cells, so those that differ are set
    // back to their origin here.
    for (int i = 0; i < displaced.Count(); ++i) {
        CHR_BASE* chr = displaced.Get(i).chr;
        const ChrKnockback& knock = chr->CChr::knockback;
        if (chr->cellX == knock.originX && chr->cellZ == knock.originZ)
            continue;
        // The cell is cleared just when it holds the character's own object kind, so an occupant
        // of another kind is not erased.
        if (dunGetCellOccupantKind(chr->cellZ, chr->cellX) == chr->GetObjKind())
            mapClearCell(chr->cellX, chr->cellZ);
        chr->cellX = static_cast<std::int16_t>(knock.originX);
        chr->cellZ = static_cast<std::int16_t>(knock.originZ);
    }
}

// Works from the battle's displacement list, not from its parameter, and empties the list at the
// end so that a second call moves nobody.
bool enemyApplyDisplacements(CHR_BASE*)
{
    CBattle& battle = battleGet();
    BattleTargetCellList& displaced = battle.GetDisplacementList();
    bool moved = false;
    for (int i = 0; i < displaced.Count(); ++i) {
        CHR_BASE* chr = displaced.Get(i).chr;
        if (chr == nullptr)
            continue;
        ChrKnockback& knock = chr->CChr::knockback;
        // A character listed twice is moved once, because the first pass clears its pending mark.
        if (knock.pending == 0)
            continue;
        // Object kind 1 is not moved onto a cell held by kind 3. The mark is still cleared and the
        // message still shown, but this does not count as moved.
        const bool blocked = chr->GetObjKind() == 1 && dunGetCellOccupantKind(knock.destZ, knock.destX) == 3;
        if (!blocked) {
            mapMoveChrCells(knock.destX, knock.destZ, knock.originX, knock.originZ, chr->GetObjKind(), chr);
            chr->cellX = static_cast<std::int16_t>(knock.destX);
            chr->cellZ = static_cast<std::int16_t>(knock.destZ);
            // Start and destination are set along with the position, so the character is not
            // interpolated back toward its old cell.
            chr->position[0] = chr->moveFrom[0] = chr->moveTo[0] = dunCellToWorld(knock.destX);
            chr->position[2] = chr->moveFrom[2] = chr->moveTo[2] = dunCellToWorld(knock.destZ);
            moved = true;
        }
        knock.pending = 0;
        presentLogLine(chr->GetObjKind() == 3 ? 657 : 656, {enemyProcAttackNameOf(chr)});
        presentation().msgWindowOpen();
        presentation().msgWindowCloseAfter(90);
    }
    displaced.Clear();
    return moved;
}

// Takes the first match in direction order, not the nearest: a target five cells away in direction
// 0 beats one next to the character in direction 1. Without a match both outputs keep their
// values.
bool enemyRayTarget(CHR_BASE* chr, CHR_BASE** target, int* direction, int range)
{
    static constexpr int kSteps[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (int d = 0; d < 8; ++d) {
        int x = chr->cellX;
        int z = chr->cellZ;
        for (int step = 0; step < range; ++step) {
            x += kSteps[d][0];
            z += kSteps[d][1];
            // The bounds are tested before the terrain is read; the map edge or terrain class 1
            // ends this ray, and the search goes on with the next direction.
            if (x < 0 || x >= kMapSide || z < 0 || z >= kMapSide || dunGetTerrainClass(z, x, 0) == 1)
                break;
            CHR_BASE* other = dunGetCellChr(z, x);
            const int kind = dunGetCellOccupantKind(z, x);
            // A character with effect 22 or in state 99 is passed over without blocking the ray,
            // so one standing behind it can still be found.
            if (other != nullptr && (kind == 1 || kind == 2) && !other->HasEffect(22) && other->GetState() != 99) {
                if (target != nullptr)
                    *target = other;
                if (direction != nullptr)
                    *direction = d;
                return true;
            }
        }
    }
    return false;
}
