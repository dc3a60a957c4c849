/*
 * Advances one enemy by a frame and builds the parts that this rests on: step speed, motion
 * choice, model pose and the links between boss parts. enemyUpdate first lets a waiting attack or
 * skill begin, then counts the state timer, runs the state's step in enemyActStep, takes the
 * turn-end losses when that step reports a finished turn, and poses the model last. The state, its
 * timer and the previous state tie these together: the steps read the timer to know their first
 * frame, and the motion is chosen from the previous state. Several states end by restoring the
 * turn phase, so leaving them by another way would keep the phase from coming back.
 */
#include "GameLayer/AI/EnemyUpdate.h"

#include <cmath>
#include <string>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/AI/AiPrograms.h"
#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/EnemyProc.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/BattleActSlots.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

// States 17-21 without a sequence or a model pass from this frame.
constexpr int kWaitWithoutModel = 30;

// Both callers test chrIsVorlanthEnemy first, since the entry is looked up by the boss index.
RecordBytes bossBlock4(const CHR_BASE* chr)
{
    return vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(chr)).GetBlock4();
}

void logWindow(int text, std::initializer_list<LogArg> args)
{
    presentLogLine(text, args);
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(90);
}

// The room check after a move: with room events, the player must stand in
// a room whose enemies are gone; without, only a great boss passes. A room
// the room event shut is cleared then: every gate opens again.
void roomCheck(CHR_BASE* enemy)
{
    bool pass = false;
    const bool roomEvents = dunHasRoomEvents();
    if (roomEvents) {
        const PC_CHR* player = chrGetPlayer();
        const int room = dunGetCellRecord(player->cellZ, player->cellX)->room;
        // The test for a negative room comes first, so that a cell outside the rooms fails the
        // check without its number reaching mapNoEnemyInRoom.
        pass = room >= 0 && mapNoEnemyInRoom(room);
    } else {
        pass = chrIsVorlanthEnemy(enemy);
    }
    if (!pass)
        return;
    if (roomEvents)
        dunOpenGates(-1);
    // The map model places its chips again.
    mapMdlNotifyC();
}

// Common exit of states 17 to 21. The action number is reset on the link root, as the parts of a
// boss share the one kept there.
void endWaitState(CHR_BASE* enemy)
{
    enemy->SetTurnActive(1);
    enemy->SetState(0);
    enemy->SetAiAction(0);
    if (chrIsVorlanthEnemy(enemy))
        bossSetActionNumber(chrGetLinkRoot(enemy), 0);
    TurnPhaseCtrl::RestorePhase();
}

// The wait of states 17 to 21: the attack sequence starts at frame 0; a
// sequence passes when the player reports it finished, a model when its
// animation ended, and without either from frame 30.
bool waitTest(CHR_BASE* enemy, int argument)
{
    const int frames = enemy->stateTimer;
    if (frames == 0) {
        // Only state 18 passes 1. The mark is cleared before the sequence starts, so that clearing
        // cannot wipe out one set by the new sequence.
        if (argument == 1)
            battleActSlotGet(0)->done = 0;
        enemyStartAttackSequence(enemy);
    }
    // A negative result means that there is no sequence, and the model or the timer decides below.
    // 0 keeps waiting and 1 passes.
    const int sequence = enemyAttackSequenceStep(enemy);
    if (sequence >= 0)
        return sequence == 1;
    CHR_BASE* root = chrGetLinkRoot(enemy);
    CModel* model = chrGetModel(root);
    // An object without animation banks has no animation that could end, so it falls through to
    // the frame count.
    if (model != nullptr && model->hasObject() && ism2ObjGetAnimationBankCount(model->object()) > 0)
        return model->isAnimationStopped();
    return frames >= kWaitWithoutModel;
}

bool slotReady(int index)
{
    // An idle slot counts as ready too, so an attack that put nothing in its slot does not wait
    // forever.
    const BattleActSlot* slot = battleActSlotGet(index);
    return battleActSlotIsIdle(slot) || battleActSlotIsDone(slot);
}

void freeSlot(int index)
{
    *battleActSlotGet(index) = BattleActSlot{};
}

// The great-boss rest rule at the end of an attack.
void restRule(CHR_BASE* enemy)
{
    // Applies to boss class 2 with work value 1, act kind 1 and program 12. The movement goal of
    // the current great boss, which may be another part than the enemy passed, is set to where it
    // stands.
    if (!chrIsVorlanthEnemy(enemy) || chrGetVorlanthClassOf(enemy->GetChrId()) != 2)
        return;
    if (enemy->GetAiWork3() != 1 || enemy->GetActKind() != 1 || enemy->GetAiProgram() != 12)
        return;
    if (CHR_BASE* boss = chrGetVorlanth())
        for (int i = 0; i < 3; ++i)
            boss->moveTo[i] = boss->position[i];
}

// Rises, changes cell, then comes down, one unit per frame after a wait of ten frames. From height
// 0 the timer values 10 to 19 lift it to 10, the cell changes at 19, and 20 to 29 bring it back to
// 0, where the state ends.
void warpStep(CHR_BASE* enemy, int* turnDone)
{
    if (enemy->stateTimer < 10)
        return;
    if (enemy->moveState == 1) {
        enemy->position[1] += 1.0f;
        if (enemy->position[1] < 10.0f)
            return;
        // Each cell is tried once, so the list can hold at most kMapSide * kMapSide entries. The
        // enemy's own cell is left out.
        int candidates[kMapCells];
        int count = 0;
        for (int z = 0; z < kMapSide; ++z)
            for (int x = 0; x < kMapSide; ++x)
                if ((x != enemy->cellX || z != enemy->cellZ) && dunCanPlaceObject(z, x) &&
                    mapCanMoveChr(x, z, enemy->cellX, enemy->cellZ, *enemy, 0, 0, 0))
                    candidates[count++] = z * kMapSide + x;
        // Without a candidate the enemy lands where it stood.
        if (count > 0) {
            // The cell was packed as z * kMapSide + x: x 5 and z 2 give 2 * kMapSide + 5, from
            // which the remainder returns 5 and the quotient 2.
            const int cell = candidates[mgsRandInt(0, count - 1)];
            const int x = cell % kMapSide;
            const int z = cell / kMapSide;
            // The occupancy moves first because the call needs the old cell, which the next two
            // lines overwrite.
            mapMoveChrCells(x, z, enemy->cellX, enemy->cellZ, 3, enemy);
            enemy->cellX = static_cast<std::int16_t>(x);
            enemy->cellZ = static_cast<std::int16_t>(z);
            // Position, start and goal are set together, so that no later step draws the enemy
            // back to its old place. The height is left alone, as the enemy is still in the air.
            enemy->position[0] = enemy->moveFrom[0] = enemy->moveTo[0] = dunCellToWorld(x);
            enemy->position[2] = enemy->moveFrom[2] = enemy->moveTo[2] = dunCellToWorld(z);
        }
        enemy->moveState = 2;
        return;
    }
    if (enemy->moveState == 2) {
        enemy->position[1] -= 1.0f;
        if (enemy->position[1] > 0.0f)
            return;
        enemy->position[1] = 0.0f;
        enemy->moveState = 0;
        enemy->SetState(0);
        throwerSetDone(enemy);
        roomCheck(enemy);
    }
    (void)turnDone;
}

// Puts the enemy on the goal already stored in moveTo in a single step, without gliding. The old
// cell is worked out from the world position, so it must be read before the position is
// overwritten.
void pulledStep(CHR_BASE* enemy)
{
    const int fromX = dunWorldToCell(enemy->position[0]);
    const int fromZ = dunWorldToCell(enemy->position[2]);
    const int toX = dunWorldToCell(enemy->moveTo[0]);
    const int toZ = dunWorldToCell(enemy->moveTo[2]);
    mapMoveChrCells(toX, toZ, fromX, fromZ, enemy->GetObjKind(), enemy);
    enemy->cellX = static_cast<std::int16_t>(toX);
    enemy->cellZ = static_cast<std::int16_t>(toZ);
    for (int i = 0; i < 3; ++i)
        enemy->position[i] = enemy->moveFrom[i] = enemy->moveTo[i];
    enemy->SetState(0);
}

} // namespace

// The turn goes through degrees with the directions' own pi: with another
// one, the turned angle of a direction lands a hair past the direction
// opposite and the search for the first angle not smaller takes the next.
int dirOppositeFacing(float angle)
{
    float degrees = angle * 180.0f / kDirPi + 180.0f;
    degrees = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its first operand. A facing of -270 degrees gives -90 after the half
    // turn, and adding 360 makes it 270, the opposite of 90.
    if (degrees < 0.0f)
        degrees += 360.0f;
    return dirFromAngle(degrees * kDirPi / 180.0f);
}

// The factor multiplies the frames of a step, so a smaller value means a faster enemy.
float enemyMoveSpeedFactor(const CHR_BASE* chr)
{
    if (chr->GetObjKind() != 3)
        return 1.0f;
    if (chrIsVorlanthEnemy(chr)) {
        // The boss value is a speed, hence the reciprocal: 2 halves the frames. 0 would divide by
        // zero and counts as normal speed.
        const float v = bossBlock4(chr).f32(8);
        return v == 0.0f ? 1.0f : 1.0f / v;
    }
    // The two halvings add up: a byte below 10 while the player's action is 2 gives 0.25, so a
    // step of 16 frames takes 16 * 0.25 + 1 = 5.
    float factor = chrGetStatusRecord(chr->GetChrId()).u8(176) < 10 ? 0.5f : 1.0f;
    if (playerGetAction() == 2)
        factor *= 0.5f;
    return factor;
}

int chrGetMotionFrames(const CHR_BASE* chr, int motion)
{
    return motionTimingGetFrames(chrGetStatusRecord(chr->GetChrId()).u8(105), motion);
}

float chrGetMotionSpeed(const CHR_BASE* chr, int motion)
{
    // A boss has one speed for every motion, so the motion number does not matter here.
    if (chrIsVorlanthEnemy(chr))
        return bossBlock4(chr).f32(16);
    return motionTimingGetSpeed(chrGetStatusRecord(chr->GetChrId()).u8(105), motion);
}

void enemyUpdate(CHR_BASE* enemy)
{
    // States 5 and 10 have no case in enemyActStep, so an enemy in them simply waits until the
    // player is idle, the phase is 3 and the enemy list is idle.
    if (playerGetAction() == 0 && TurnPhaseCtrl::IsPhase(3) && enemyListIdle()) {
        // Checked before the waiting attack, which is thereby dropped: state 13 turns to 0 in this
        // same update. A dying enemy, state 99, is left alone.
        if (enemy->GetState() != 99 && enemy->IsImmobilized())
            enemy->SetState(13);
        // Effect 32 ends and the model is shown again before the attack or skill begins.
        if ((enemy->GetState() == 5 || enemy->GetState() == 10) && enemy->HasEffect(32)) {
            enemy->RemoveEffect(32);
            if (CModel* model = chrGetModel(enemy))
                model->setVisible(1);
        }
        if (enemy->GetState() == 5) {
            CHR_BASE* root = chrGetLinkRoot(enemy);
            // A boss part whose root has no HP left gives up its prepared attack.
            if (chrIsVorlanthEnemy(enemy) && root != nullptr && root->GetHp() == 0) {
                enemy->SetState(0);
                enemy->SetActionPhase(0);
            } else {
                enemyStartAttack(enemy);
            }
        } else if (enemy->GetState() == 10) {
            if (aiEnemyCheck(enemy) == 1) {
                enemy->SetState(9);
                // The phase is saved before the skill runs, because state 9 restores it at its
                // end.
                TurnPhaseCtrl::SavePhase();
                if (enemy->GetKind() != kChrPlayer && enemy->IsGhost() == 0)
                    presentation().efcPlayOnChr(skillGetRecord(enemy->GetCurrentSkill()).u16(348), enemy);
                presentation().voice(VoiceSource::CharacterData, enemy->GetChrId(), 1, 1000);
                aiEnemyExecute(enemy);
                // An enemy that the skill sent to state 99 no longer reaches the end of state 9,
                // so the phase is restored here.
                if (enemy->GetState() == 99 || enemy->GetHp() == 0)
                    TurnPhaseCtrl::RestorePhase();
            } else {
                // A refused skill becomes the pause of state 3, which lasts about as long as a
                // step.
                enemy->SetState(3);
            }
        }
    }
    // Counting comes before the comparison, so a state that differs from the last one starts its
    // step with timer 0. A state set inside enemyActStep is noticed in the next update.
    ++enemy->stateTimer;
    if (enemy->GetState() != chrGetPrevState(enemy)) {
        enemy->stateTimer = 0;
        chrSetPrevState(enemy, enemy->GetState());
    }
    int turnDone = 0;
    enemyActStep(enemy, &turnDone);
    // State 14 can switch the enemy off and release its model, so neither losses nor pose may
    // follow.
    if (enemy->IsActive() == 0)
        return;
    if (turnDone == 1) {
        const std::uint64_t hp = enemy->GetHp();
        const std::uint64_t after = enemy->ApplyEffect3Loss(hp, static_cast<std::int32_t>(enemy->GetMaxHp()));
        // The values are unsigned, so the difference is taken only when HP really fell: 50 to 45
        // shows 5.
        if (after < hp) {
            enemy->SetHp(after, 1);
            presentation().dmgPopupAtChr(enemy, static_cast<std::int64_t>(hp - after), 0);
        }
        const std::int32_t threat = chrGetThreatDamage(enemy);
        if (chrInThreatArea(enemy) && threat > 0)
            chrApplyThreatDamage(enemy, threat);
    }
    enemyPoseModel(enemy, chrHitReactionStep(enemy));
}

// Runs one frame of the current state and returns 1 when the turn's action is complete. The same
// value goes to turnDone, which may be null.
int enemyActStep(CHR_BASE* enemy, int* turnDone)
{
    int done = 0;
    const int frames = enemy->stateTimer;
    const int stepFrames = playerGetMoveFrames();
    const bool fast = mapIsFastEnemy() != 0;
    const bool dash = stepFrames == 2;
    switch (enemy->GetState()) {
    case 0:
        // The mark works once: state 0 reports the turn done for it and clears it at the same
        // time.
        if (enemy->GetEnemyStepWork2() == 1)
            done = 1;
        enemy->SetEnemyStepWork2(0);
        break;
    case 1: {
        // With factor 1 and 16 step frames n is 17: timer 0 moves 1/17 of the way and timer 16
        // arrives. In fast mode n drops to 8, and in a dash w is set to n, so the enemy arrives at
        // once. The added 1 and the lower bound keep n from being 0.
        int n = static_cast<int>(enemyMoveSpeedFactor(enemy) * static_cast<float>(stepFrames)) + 1;
        int w = frames + 1;
        if (fast) {
            if (dash)
                w = n;
            else
                n = n / 2 > 0 ? n / 2 : 1;
        }
        const float t = static_cast<float>(w) / static_cast<float>(n);
        enemy->position[0] = enemy->moveFrom[0] + (enemy->moveTo[0] - enemy->moveFrom[0]) * t;
        enemy->position[2] = enemy->moveFrom[2] + (enemy->moveTo[2] - enemy->moveFrom[2]) * t;
        if (w >= n) {
            // Snaps to the exact goal, which removes rounding. The height takes its goal value
            // only here, since the glide covers x and z alone.
            for (int i = 0; i < 3; ++i)
                enemy->position[i] = enemy->moveFrom[i] = enemy->moveTo[i];
            enemy->SetState(0);
            // If the next move is set before the next update, the state still equals the previous
            // one and the comparison there does not reset the timer. Thanks to this line it begins
            // at 1 instead of running on from the old move.
            enemy->stateTimer = 0;
            done = 1;
            if (dunGetTerrainClass(enemy->cellZ, enemy->cellX, 1) != 3)
                roomCheck(enemy);
        }
        break;
    }
    case 3: {
        // The normal limit matches a step at factor 1: with 16 frames both end at timer 16. A fast
        // dash has limit 0 and leaves in its first frame.
        const int limit = fast ? (dash ? 0 : stepFrames / 2) : stepFrames;
        if (frames >= limit)
            enemy->SetState(0);
        break;
    }
    case 4:
        if (enemyAttackStep(enemy, &done)) {
            if (enemy->GetActKind() == 14)
                bossClearGuard(enemy);
            enemyAttackFinish(enemy);
            restRule(enemy);
        }
        break;
    // Marks the turn as taken in each frame and does not leave the state by itself; other code
    // must change it.
    case 8:
        enemy->SetTurnActive(1);
        break;
    case 9:
        aiEnemyFrame(enemy);
        if (aiEnemyEnd(enemy) == 1) {
            // A death that falls within the skill is put off until the skill has ended. This way
            // out does not report the turn as done, so a dying enemy takes no turn-end losses.
            if (enemy->IsPendingDeath() != 0) {
                enemy->SetState(99);
                enemy->stateTimer = 0;
                enemy->floatWork = 0.0f;
                enemy->SetPendingDeath(false);
            } else {
                enemy->SetState(0);
                done = 1;
            }
            TurnPhaseCtrl::RestorePhase();
        }
        break;
    case 11:
        if (frames == 0) {
            actionSetTarget(enemy);
            actionLogItemUse();
            actionExecute();
            // The item may have started a warp. State 15 then takes over and reports to the
            // thrower on landing, in place of the wait until frame 26.
            if (enemy->moveState > 0) {
                enemy->SetState(15);
                enemy->stateTimer = 0;
                break;
            }
        }
        if (frames >= 26) {
            if (enemy->GetHp() > 0) {
                enemy->SetState(0);
                throwerSetDone(enemy);
            } else {
                enemy->SetState(99);
                enemy->stateTimer = 0;
            }
        }
        break;
    case 12:
        if (frames == 0) {
            ItemRecord thrown;
            // The item is built anew from its id alone. With attack 30 against defence 12 the
            // damage is 18; an enemy with 10 HP ends at 0, while the full 18 is recorded.
            thrown.InitFromId(enemy->itemRecord.id);
            std::int64_t damage = static_cast<std::int64_t>(thrown.GetAtk()) - enemy->GetDef();
            if (damage < 0)
                damage = 0;
            std::int64_t left = static_cast<std::int64_t>(enemy->GetHp()) - damage;
            // The floor at 0 must come before the cast, or a negative rest would turn into a huge
            // unsigned HP value.
            enemy->SetHp(static_cast<std::uint64_t>(left < 0 ? 0 : left), 1);
            if (damage > 0)
                logWindow(272, {damage});
            else
                logWindow(270, {});
            enemy->RecordDamage(damage, false);
        }
        if (frames >= 20) {
            enemy->SetState(0);
            if (static_cast<std::int64_t>(enemy->GetHp()) <= 0) {
                enemy->SetState(99);
                enemy->stateTimer = 0;
            }
            throwerSetDone(enemy);
        }
        break;
    case 13:
        enemy->SetState(0);
        break;
    // Waits ten frames, rises, and is then taken off the map. From height 0 it reaches 10 at timer
    // 19 and goes at 20. The room check comes last, when the cell is cleared and the enemy
    // inactive.
    case 14:
        if (frames < 10)
            break;
        if (enemy->position[1] < 10.0f) {
            enemy->position[1] += 1.0f;
            break;
        }
        mapClearChrCells(enemy->cellX, enemy->cellZ, enemy->GetObjKind(), enemy);
        enemy->SetActive(0);
        if (CModel* model = chrGetModel(enemy))
            model->release();
        enemy->SetTurnActive(1);
        roomCheck(enemy);
        break;
    case 15:
        warpStep(enemy, &done);
        break;
    case 17:
        if (waitTest(enemy, 0))
            endWaitState(enemy);
        break;
    case 18: {
        // Called on its own line, ahead of the slot test, because its first call starts the attack
        // sequence. Behind a failed slot test it would be skipped.
        const bool passed = waitTest(enemy, 1);
        const int slot = enemy->GetSlotIndex();
        if (passed && slotReady(slot)) {
            freeSlot(slot);
            endWaitState(enemy);
        }
        break;
    }
    case 19:
        // The displacements are applied before waitTest starts the sequence in the same frame.
        if (frames == 0)
            enemyApplyDisplacements(enemy);
        if (waitTest(enemy, 0)) {
            if (enemy->GetActKind() == 9)
                bossEscortEffect(enemy);
            endWaitState(enemy);
        }
        break;
    case 20:
    case 21:
        if (waitTest(enemy, 0)) {
            bossStartGuardEffect(enemy);
            endWaitState(enemy);
        }
        break;
    case 22:
        pulledStep(enemy);
        break;
    case 23:
        // The cell and the occupancy are brought up to date before the death begins. pulledStep
        // leaves state 0, which the next line replaces.
        pulledStep(enemy);
        enemy->SetState(99);
        enemy->stateTimer = 0;
        break;
    case 99: {
        const int loop = dunLoopGetState();
        // In these five loop states the death step is held back, and the timer is set back so that
        // the waiting time does not count.
        if (loop == 53 || loop == 39 || loop == 64 || loop == 65 || loop == 66)
            enemy->stateTimer = 0;
        else
            enemyDeathStep(enemy);
        break;
    }
    default:
        break;
    }
    if (turnDone != nullptr)
        *turnDone = done;
    return done;
}

void enemyChooseMotion(CHR_BASE* enemy, CModel* model, int reaction)
{
    int motionClass = 0;
    int mode = kIsm2LoopRepeat;
    // The previous state is the one that this frame's step began with. The frame that ends a move
    // still shows walking, so a move that follows directly does not restart the animation.
    switch (chrGetPrevState(enemy)) {
    case 1:
        motionClass = 1;
        break;
    case 4:
        motionClass = 2;
        mode = kIsm2LoopOnce;
        break;
    case 9:
        motionClass = 4;
        mode = kIsm2LoopOnce;
        break;
    default:
        break;
    }
    // The hit reaction: the hurt motion while it waits, the idle one when
    // it ends on the hurt motion.
    const int hint = reaction;
    if (hint == 1) {
        motionClass = 3;
        mode = kIsm2LoopOnce;
    } else if (hint == 2 && enemy->GetMotion() == 4) {
        motionClass = 0;
        mode = kIsm2LoopRepeat;
    }
    int motion = motionClass;
    CHR_BASE* root = chrGetLinkRoot(enemy);
    // Only the root of a boss chooses its motion from the whole body: the first part found in
    // state 4 decides for it.
    if (chrIsVorlanthEnemy(enemy) && root == enemy) {
        CHR_BASE* acting = nullptr;
        for (CHR_BASE* part = root; part != nullptr; part = part->GetNextPart())
            if (part->GetState() == 4) {
                acting = part;
                break;
            }
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): enemy is no null pointer: chrIsVorlanthEnemy held for it.
        const int bossClass = chrGetVorlanthClassOf(enemy->GetChrId());
        if (acting != nullptr) {
            // Pairs of AI action and motion: action 7 plays motion 30 once. An action not listed
            // keeps the motion chosen above, and only action 2 repeats.
            static constexpr int kByAction[][2] = {{2, 0},   {4, 17},  {5, 16},  {6, 18},  {7, 30},  {9, 12},
                                                   {10, 11}, {27, 11}, {28, 11}, {11, 13}, {12, 29}, {13, 5},
                                                   {16, 5},  {14, 4},  {15, 4},  {17, 8},  {21, 20}, {22, 22},
                                                   {23, 24}, {24, 19}, {25, 21}, {26, 23}};
            const int action = acting->GetAiAction();
            for (const auto& entry : kByAction)
                if (entry[0] == action) {
                    motion = entry[1];
                    mode = action == 2 ? kIsm2LoopRepeat : kIsm2LoopOnce;
                }
            if (action == 17 && bossClass == 2)
                motion = 0;
        } else {
            // With no part attacking, the work value selects the pose, except under the held
            // action numbers, which keep the general motion.
            const int number = bossGetActionNumber(root);
            const bool held = (number >= 18 && number <= 20) || number == 29 || number == 30;
            const int pose = static_cast<int>(enemy->GetAiWork());
            const int current = enemy->GetMotion();
            if (!held && bossClass == 1) {
                if (pose == 9 || pose == 10) {
                    motion = 10;
                    mode = kIsm2LoopRepeat;
                } else if (pose == 11) {
                    motion = 11;
                    mode = kIsm2LoopOnce;
                } else if (pose == 14 || pose == 15) {
                    motion = 15;
                    mode = kIsm2LoopRepeat;
                }
            } else if (!held && bossClass == 2) {
                // For class 2 a pose of 0 depends on the motion now playing: 9 returns to 0, 11
                // chooses itself again and so stays, and 14 passes to the repeating 15.
                if (pose == 0 && current == 9) {
                    motion = 0;
                    mode = kIsm2LoopRepeat;
                } else if ((pose == 0 && current == 11) || pose == 11) {
                    motion = 11;
                    mode = kIsm2LoopOnce;
                } else if ((pose == 0 && current == 14) || pose == 14 || pose == 15) {
                    motion = 15;
                    mode = kIsm2LoopRepeat;
                } else if (pose == 9 || pose == 29) {
                    motion = 29;
                    mode = kIsm2LoopRepeat;
                }
            } else if (!held && bossClass == 3 && pose == 12) {
                motion = 29;
                mode = kIsm2LoopRepeat;
            }
        }
    }
    // An unchanged motion is not played again, otherwise it would start from its first frame in
    // every update. A change of loop mode alone has no effect.
    if (motion == enemy->GetMotion())
        return;
    if (model != nullptr && model->hasObject()) {
        ism2ObjPlayAnimation(model->object(), static_cast<std::uint32_t>(motion), mode, 0, kIsm2PlayReplace, 0);
        ism2ObjSetAnimationSpeed(model->object(), chrGetMotionSpeed(enemy, motion));
        ism2ObjSetAnimationFrame(model->object(), 0);
    }
    const int previous = enemy->GetMotion();
    // Recorded even without a model, as the comparison above and the choice of the next motion
    // rely on it.
    enemy->SetMotion(motion);
    if (previous == 3)
        enemy->StartListedEffects();
}

void enemyPoseModel(CHR_BASE* enemy, int reaction)
{
    // The registered effects follow the enemy, model or not: over the middle
    // of a 2 x 2 body at twice the size.
    const bool large = enemy->GetBodySize() == 1;
    const float shift = large ? 0.5f : 0.0f;
    // A negative handle marks an empty entry.
    for (const std::int32_t handle : enemy->handles)
        if (handle >= 0)
            effectMgr().SetGroupTransform(handle, enemy->position[0] + shift, enemy->position[1],
                                          enemy->position[2] + shift, enemy->facing, large ? 2.0f : 1.0f, 1.0f);
    CModel* model = chrGetModel(enemy);
    if (model == nullptr || !model->hasObject())
        return;
    Ism2Obj* obj = model->object();
    // The record's model offsets are whole world units.
    std::int32_t offsetX = 0;
    std::int32_t offsetZ = 0;
    chrGetStatusPair(*enemy, &offsetX, &offsetZ);
    // The offsets move the model and its shadow only; the effects above follow the plain position.
    const float x = enemy->position[0] + static_cast<float>(offsetX);
    const float z = enemy->position[2] + static_cast<float>(offsetZ);
    ism2ObjSetPosition(obj, x, enemy->position[1], z);
    // Under event control the rotation is left as it is, and the facing is not applied.
    if (enemy->IsEventControlled() == 0)
        ism2ObjSetRotation(obj, 0.0f, enemy->facing, 0.0f);
    const float scale = enemy->GetModelScale();
    ism2ObjSetScale(obj, scale, scale, scale);
    // The shadow is drawn at height 0, so it stays on the ground while the enemy rises in states
    // 14 and 15.
    if (enemy->HasShadow() != 0)
        mapAddBlobShadow(x, 0.0f, z, enemy->GetShadowSize(), 1.0f, 0);
    if (chrEveGetState(chrEveGetPlayer()) == 1)
        enemyChooseMotion(enemy, model, reaction);
    // A highlighted enemy flashes as the party's summoned support does:
    // (1, f, f) with f the grid overlay's pulse.
    const float flash = enemy->GetHighlight() == 1 ? overlayGetAlpha() : 1.0f;
    ism2ObjSetColor(obj, 1.0f, flash, flash);
    // The highlight lasts for one pose, so whoever wants it must set it again each frame.
    enemy->SetHighlight(0);
}

// Works on the current great boss whichever character is passed, and does nothing when there is
// none. The action number and the pause mark are cleared before the parts end their actions, and
// the escorts go last.
void bossResetActions(CHR_BASE* boss)
{
    (void)boss;
    CHR_BASE* current = chrGetVorlanth();
    if (current == nullptr)
        return;
    bossSetActionNumber(current, 0);
    bossAiState(current).pauseMark = 0;
    for (CHR_BASE* part = chrGetLinkRoot(current); part != nullptr; part = part->GetNextPart())
        bossEndAction(part);
    bossRemoveEscorts(current);
}

// Parts with a pattern other than 1 or 2 stay linked.
void bossDetachHeldParts(CHR_BASE* boss)
{
    bossDetachParts(boss, 1);
    bossDetachParts(boss, 2);
}

namespace {
// Takes a part out of the chain and joins its neighbours: from A, B, C without B, A and C point at
// each other. When the first part goes, the next one has no parent and becomes the root.
void unlink(CHR_BASE* part)
{
    CHR_BASE* parent = part->GetParentPart();
    CHR_BASE* next = part->GetNextPart();
    if (parent != nullptr)
        parent->SetNextPart(next);
    if (next != nullptr)
        next->SetParentPart(parent);
    part->SetParentPart(nullptr);
    part->SetNextPart(nullptr);
}
} // namespace

// Searches the whole chain from the root, whichever part is passed. A negative pattern matches
// every part, since each is then compared with its own; the hold flag must be set in both cases.
void bossDetachParts(CHR_BASE* part, int pattern)
{
    CHR_BASE* root = chrGetLinkRoot(part);
    for (CHR_BASE* p = root; p != nullptr;) {
        // Read before the part is unlinked, because unlink clears its next pointer and the walk
        // would stop there.
        CHR_BASE* next = p->GetNextPart();
        const int wanted = pattern < 0 ? p->GetAiPattern() : pattern;
        if (chrLifeByte(p, kHoldFlag1Byte) != 0 && p->GetAiPattern() == wanted) {
            // The body leaves the map while the part still has its cell, before PrepareSetup.
            mapClearChrBody(p->cellX, p->cellZ, *p);
            unlink(p);
            p->PrepareSetup();
        }
        p = next;
    }
}

// Detaches this one part if its second hold flag is set and tells whether it did. Unlike
// bossDetachParts it leaves the map occupancy as it is.
bool bossDetachSelf(CHR_BASE* part)
{
    if (chrLifeByte(part, kHoldFlag2Byte) == 0)
        return false;
    unlink(part);
    part->PrepareSetup();
    return true;
}
