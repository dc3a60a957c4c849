// EnemyProcDeath: a dead enemy's last frames, its revival and its removal.
#include <string>

#include "GameLayer/AI/EnemyProc.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrEnmity.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

// Frames a dying ordinary enemy blinks before it goes.
constexpr int kBlinkFirst = 10;
constexpr int kBlinkLast = 15;
constexpr int kOrdinaryWait = 15;

std::string enemyProcDeathNameOf(const CHR_BASE* chr)
{
    return chr != nullptr ? std::string(chr->GetName()) : std::string();
}

void logWindow(int text, const std::string& name)
{
    presentLogLine(text, {name});
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(90);
}

// Program 9's explosion on the party around it; false while it must wait.
bool explode(CHR_BASE* enemy)
{
    // While the player's action is 1 or 2, zeroing the timer and returning false makes
    // enemyDeathStep leave at frame 1 before any effect is cleared, so the explosion is tried
    // again when the timer next reads 1.
    const int action = playerGetAction();
    if (action == 1 || action == 2) {
        enemy->stateTimer = 0;
        return false;
    }
    // Targets and their cells are gathered before the first blow, so one battle's results cannot
    // change who else is struck. The eight neighbours are scanned and the enemy's own cell is
    // skipped.
    BattleTargetCellList& hits = enemyHitList();
    hits.Clear();
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dz == 0)
                continue;
            const int x = enemy->cellX + dx;
            const int z = enemy->cellZ + dz;
            const int kind = dunGetCellOccupantKind(z, x);
            CHR_BASE* chr = dunGetCellChr(z, x);
            if (chr != nullptr && (kind == 1 || kind == 2))
                hits.Push(chr, x, z);
        }
    // With nobody beside it the enemy dies without a message, and true lets the death go on.
    if (hits.Count() == 0)
        return true;
    logWindow(291, enemyProcDeathNameOf(enemy));
    CBattle& battle = battleGet();
    for (int i = 0; i < hits.Count(); ++i) {
        const BattleTargetCellList::Entry& entry = hits.Get(i);
        battle.SetParticipants(enemy, entry.chr, enemy->cellX, enemy->cellZ, entry.x, entry.z);
        battle.SetAttackKind(kBattleSpecial);
        battle.SetActive(1);
        battle.Resolve();
        battle.ApplyResults(1);
        battle.SetActive(0);
    }
    return true;
}

// had tells whether ConsumeWait returned 1 for this enemy: if so it ends its own turn, otherwise
// throwerSetDone is told instead.
void endTurnOrTellThrower(CHR_BASE* enemy, bool had)
{
    if (had)
        enemy->SetTurnActive(1);
    else
        throwerSetDone(enemy);
}

} // namespace

// Works from stateTimer. An ordinary enemy clears its effects at frame 1, blinks from 10 to 15 and
// reaches enemyDeathRun at 15; a great boss does the clearing and the removal in the same call at
// frame 1.
void enemyDeathStep(CHR_BASE* enemy)
{
    const int frames = enemy->stateTimer;
    const bool greatBoss = chrIsVorlanthEnemy(enemy);
    if (frames == 1) {
        if (enemy->GetAiProgram() == 9 && !explode(enemy))
            return;
        const int effect = chrGetStatusRecord(enemy->GetChrId()).u16(98);
        if (effect != 0)
            presentation().efcRequestOnChr(effect, enemy);
        chrClearAllEffects(*enemy);
    }
    // Odd frames (11, 13, 15) use draw type 1 and even ones (10, 12, 14) type 2, which makes the
    // blink.
    if (!greatBoss && frames >= kBlinkFirst && frames <= kBlinkLast) {
        if (CModel* model = chrGetModel(enemy); model != nullptr && model->hasObject())
            ism2ObjSetDrawType(model->object(), (frames & 1) != 0 ? 1 : 2);
    }
    // The walk starts at the next part, so the enemy itself keeps its state for enemyDeathRun.
    if (greatBoss) {
        for (CHR_BASE* part = enemy->GetNextPart(); part != nullptr; part = part->GetNextPart()) {
            part->SetActive(0);
            part->SetActionPhase(0);
            part->SetState(0);
        }
    }
    // A great boss goes at once after its death start; others after their blink.
    if (frames >= (greatBoss ? 1 : kOrdinaryWait))
        enemyDeathRun(enemy);
}

void enemyDeathRun(CHR_BASE* enemy)
{
    // The wait is consumed before the outcome is known, because revival and removal both need the
    // answer to finish the turn.
    const bool had = TurnPhaseCtrl::ConsumeWait(enemy, 0) == 1;
    // Removing effect 27 pays for the revival: hit points return to the maximum, state goes back
    // to 0, and none of the removal below runs.
    if (enemy->RemoveEffect(27)) {
        enemy->SetHp(enemy->GetMaxHp(), 0);
        enemy->CureEffects();
        presentation().efcPlayOnChr(31, enemy);
        logWindow(56, enemyProcDeathNameOf(enemy));
        enemy->SetState(0);
        endTurnOrTellThrower(enemy, had);
        return;
    }
    enmityRemoveEverywhere(enemy);
    if (enemy->GetActionWork() == 1)
        presentation().debugLine("Mine is Dead");
    enemy->CChrRegEfc::StopAll();
    enemy->ResetEffects();
    // A great boss skips this block, so its active flag, model and map cells are not touched here.
    if (!chrIsVorlanthEnemy(enemy)) {
        if (chrIsOrdinaryId(enemy->GetChrId()))
            mapClearChrCells(enemy->cellX, enemy->cellZ, enemy->GetObjKind(), enemy);
        enemy->SetActive(0);
        if (CModel* model = chrGetModel(enemy))
            model->release();
        enemy->modelSlot = -1;
    }
    endTurnOrTellThrower(enemy, had);
    // A part with a parent cannot clear the floor. The tests run in this order, so
    // floorClearByDefeat is called just for a parentless object of kind 3.
    if (enemy->GetObjKind() == 3 && enemy->GetParentPart() == nullptr && floorClearByDefeat(enemy) != 0) {
        dunLoopSetState(59);
        dunLoopSetReturnState(28);
        dunLoopClearValue();
        enemy->SetState(100);
        enemy->stateTimer = 0;
        // The drop needs flag 459 and a nonzero dropItemId. A prepared itemRecord is used as it
        // is, and one with id 0 is built from the id. Without room in storage nothing is added.
        if (progTestFlag(459) != 0 && enemy->dropItemId != 0) {
            ItemRecord item = enemy->itemRecord;
            if (item.id == 0)
                item.InitFromId(static_cast<std::uint16_t>(enemy->dropItemId));
            if (itemGetStorage()->CanAdd(item, 1))
                itemGetStorage()->Add(item, false, 1);
        }
    }
    enemy->SetActionPhase(0);
    // Clears the role's part pointer so that it no longer leads to this dead character.
    if (chrIsRoleChr(enemy))
        chrSetVorlanthPart(chrGetRole(enemy), nullptr);
}
