/*
 * Scans the fixed array of map character slots to answer the turn order's questions, to reset or
 * empty slots, and to advance hit reactions. Nearly all of it is loops over mapGetChrSlot that
 * keep nothing between calls; the exception is fastEnemy, which mapNoteFastEnemy writes and
 * mapIsFastEnemy reads later. In the enemy phase mapEnemiesBegin starts the active enemies and
 * mapEnemiesDone is then polled until it answers true. chrHitReactionStep handles one character
 * per call and keeps its progress in that character's hitState and hitFrames.
 */
#include "GameLayer/dungeon/MapChrSlots.h"

#include <climits>
#include <cstdint>

#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

// Result of the last mapNoteFastEnemy call, 0 or 1; it does not follow later changes in the slots.
int fastEnemy = 0;

// Goes by the map-object kind, while mapRemoveEnemies goes by GetKind, so the two need not pick
// the same slots.
bool isActiveEnemy(const CHR_BASE* chr)
{
    return chr->IsActive() && chr->GetObjKind() == 3;
}

void hideModel(const CHR_BASE* chr)
{
    if (CModel* model = chrGetModel(chr))
        model->setVisible(0);
}

// The model whose motion shows the hit: the player's and a support's avatar
// body, any other character's own model.
CModel* reactionModel(const CHR_BASE& chr)
{
    switch (chr.GetObjKind()) {
    case 1:
        return getPlayerAvatar()->getModel(0);
    case 2: {
        // A support's avatar may be missing; the null is passed up to motionEnded, which reads it
        // as a motion that has not ended.
        CAvatarOpt* avatar = getOptAvatar(chr.GetModelValue());
        return avatar != nullptr ? avatar->getModel(0) : nullptr;
    }
    default:
        return chrGetModel(&chr);
    }
}

// A model that plays motions and has come to the end of the one it plays.
bool motionEnded(const CHR_BASE& chr)
{
    CModel* model = reactionModel(chr);
    // The tests depend on their order: the object is asked for only once the model has one. A
    // model without animation banks never counts as ended, so its character leaves state 3 by the
    // frame count alone.
    return model != nullptr && model->hasObject() && ism2ObjGetAnimationBankCount(model->object()) > 0 &&
           model->isAnimationStopped();
}

// The hurt voice of a character just struck.
void hurtVoice(CHR_BASE& chr)
{
    const std::uint64_t maxHp = chr.GetMaxHp();
    if (chrIsVorlanthEnemy(&chr) && chr.GetHp() == 0)
        return;
    // A character without maximum hit points counts as 0 %.
    const std::uint64_t percent = maxHp == 0 ? 0 : chr.GetHp() * 100 / maxHp;
    // The division above has already rounded down: 299 of 1000 hit points gives 29, so a threshold
    // of 29 would still choose the low cue.
    const bool low = static_cast<double>(percent) <= static_cast<double>(paramGetFloat(246));
    battle_rules::characterVoice(&chr, low ? 15 : 12);
}

void resetSlot(int i)
{
    CHR_BASE* chr = mapGetChrSlot(i);
    chr->ResetForCycle();
    // Written after the reset, so the group and turnKind hold whatever ResetForCycle leaves in
    // those fields.
    chr->SetHitGroup(i + 9);
    chr->turnKind = 3;
}

} // namespace

int mapFindFreeChrSlot(int first, int end)
{
    // An empty range, with first at or past end, passes this test and ends at the -1 below. The
    // slot found is not reserved: until the caller activates it, the same search gives the same
    // index again.
    if (first < 0 || end > kMapChrSlots)
        return -1;
    for (int i = first; i < end; ++i)
        if (!mapGetChrSlot(i)->IsActive())
            return i;
    return -1;
}

int mapCountActiveOfKind(int kind)
{
    int n = 0;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->IsActive() && chr->GetObjKind() == kind)
            ++n;
    }
    return n;
}

int mapCountInUse()
{
    int n = 0;
    for (int i = 0; i < kMapChrSlots; ++i)
        if (mapGetChrSlot(i)->IsActive() == 1)
            ++n;
    return n;
}

// Compares the cell under the world position, not cellX and cellZ, so the answer can differ from
// those fields. When several characters share a cell the lowest slot index wins, whatever its
// kind.
CHR_BASE* mapFindChrAtCell(int column, int row)
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->IsActive() && dunWorldToCell(chr->position[0]) == column &&
            dunWorldToCell(chr->position[2]) == row)
            return chr;
    }
    return nullptr;
}

void mapResetChrSlots()
{
    for (int i = 0; i < kMapChrSlots; ++i)
        resetSlot(i);
}

void mapReleaseChrSlots()
{
    // Hiding comes first, because the reset makes the slots unused and the active test would then
    // pass over their models.
    for (int i = 0; i < kMapChrSlots; ++i)
        if (mapGetChrSlot(i)->IsActive())
            hideModel(mapGetChrSlot(i));
    mapResetChrSlots();
}

void mapReleaseAllChrSlots()
{
    // Unlike resetSlot, this sets neither the hit group nor turnKind, and it hides no model.
    for (int i = 0; i < kMapChrSlots; ++i)
        *mapGetChrSlot(i) = CHR_BASE();
}

void mapRemoveEnemies()
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->GetKind() != kChrEnemy || chrIsVorlanthEnemy(chr))
            continue;
        // Needs cellX and cellZ as the enemy left them, so it runs before the reset. It also runs
        // for an enemy whose active flag is 0.
        mapClearChrBody(chr->cellX, chr->cellZ, *chr);
        if (chr->IsActive())
            hideModel(chr);
        chr->ResetForCycle();
        chr->turnKind = 3;
    }
}

void mapNoteFastEnemy()
{
    const int playerCarry = chrGetPlayer()->prevMode;
    fastEnemy = 0;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        // Strictly below: with the player's value at 40, an enemy at 39 sets the note and one at
        // 40 does not.
        if (isActiveEnemy(chr) && chr->prevMode < playerCarry)
            fastEnemy = 1;
    }
}

int mapIsFastEnemy()
{
    return fastEnemy;
}

void mapEnemiesBegin()
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (isActiveEnemy(chr))
            turnBegin(*chr);
    }
}

bool mapEnemiesDone()
{
    int enemies = 0;
    int finished = 0;
    // The first pass only counts, so no state changes until the last enemy has finished. Three
    // finished enemies in states 0, 3 and 8 make 3 of 3, and then only the one in 3 is set to 0.
    // With no active enemy the answer is true at once.
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        if (!isActiveEnemy(chr))
            continue;
        ++enemies;
        const int state = chr->GetState();
        if (chr->IsTurnActive() && turnIsCounting(*chr) == 0 &&
            (state == 0 || state == 3 || state == 6 || state == 8))
            ++finished;
    }
    if (finished < enemies)
        return false;
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (isActiveEnemy(chr) && chr->GetState() == 3)
            chr->SetState(0);
    }
    return true;
}

void mapEnemiesTickEffects()
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (isActiveEnemy(chr))
            chr->TickEffects(2);
    }
}

bool mapNoEnemyInRoom(int room)
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        // The record is looked up by row first, then column.
        if (isActiveEnemy(chr) && dunGetCellRecord(chr->cellZ, chr->cellX)->room == room)
            return false;
    }
    return true;
}

bool enemyListIdle()
{
    for (int i = 0; i < enemyPhaseOrderedCount(); ++i) {
        const CHR_BASE* chr = enemyPhaseOrdered(i);
        // Empty and inactive entries do not hold the step back, and an empty list is idle.
        if (chr != nullptr && chr->IsActive() != 0 && (chr->GetState() == 1 || chr->GetState() == 2))
            return false;
    }
    return true;
}

int chrHitReactionLength(const CHR_BASE* chr)
{
    if (chr == nullptr)
        return -1;
    // 0 and -1 differ for chrHitReactionStep: a length of 0 ends state 3 on its first call, while
    // -1 never ends it.
    switch (chr->GetObjKind()) {
    case 1:
        return motionTimingGetFrames(0, 4);
    case 2:
        return motionTimingGetFrames(2, 4);
    case 3:
        return chrGetMotionFrames(chr, 3);
    case 6:
        return 10;
    default:
        return -1;
    }
}

int chrHitReactionStep(CHR_BASE* chr)
{
    if (chr == nullptr || chr->IsActive() == 0)
        return 0;
    // For a length of 10 starting in state 1, the first call moves to 3 and answers 0, the next
    // ten answer 1, and the twelfth finds hitFrames at 10 and answers 2, unless the motion stops
    // sooner.
    const int before = chr->hitState;
    const int length = chrHitReactionLength(chr);
    int result = 0;
    switch (before) {
    case 1:
        hurtVoice(*chr);
        chr->hitState = 3;
        break;
    // A reaction that starts here reaches 3 without the hurt voice. With a length of 10 the wait
    // ends on the call that finds hitFrames at 4, counted from whatever value it held on entry.
    case 2:
        // A length of 0 (or none) has passed at once; no division by it.
        if (length <= 0 || static_cast<double>(chr->hitFrames) / length >= 0.4)
            chr->hitState = 3;
        break;
    case 3:
        // A kind without a length waits here until something else ends it.
        if (length >= 0 && (chr->hitFrames >= length || motionEnded(*chr))) {
            chr->hitState = 0;
            result = 2;
        } else {
            result = 1;
        }
        break;
    default:
        break;
    }
    // Comparing with the state on entry restarts the count in one place for each transition. The
    // stop at INT_MAX keeps the counter from overflowing in a character that stays in one state
    // without end.
    if (chr->hitState != before)
        chr->hitFrames = 0;
    else if (chr->hitFrames < INT_MAX)
        ++chr->hitFrames;
    return result;
}
