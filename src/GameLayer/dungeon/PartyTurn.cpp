/*
 * Plays the support characters' part of the dungeon turn as a state machine advanced one step per
 * update. partyTurnUpdate makes each active slot the current support and runs supportTurnStep,
 * which takes the turn, advances the state, releases the turn, moves the body and updates the
 * avatar. An idle support with the turn refreshes its target, then tries a skill, a blow and a
 * step, in that order. The support functions without a parameter work on the current support, so
 * it has to be selected first. Ghosts choose and run skills through functions of their own.
 */
#include "GameLayer/dungeon/PartyTurn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "GameLayer/AI/AiPrograms.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/EnemyMove.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// A skill runs through 100, 102 and 103 and back to idle; a ghost passes 101 on the way.
// supportTurnStep sets stateTimer to 0 when a step ends in another state, so the timer counts the
// steps spent in the present one.
constexpr int kIdle = 0, kMoving = 1, kAfterAttack = 2, kWaiting = 3, kItem = 10, kRevived = 11, kAfterItem = 12,
              kWarp = 21, kDead = 99, kSkillChosen = 100, kSkillLoading = 101, kSkillStarting = 102,
              kSkillRunning = 103;

// Set by partyModelsAttach and cleared at floor setup; while it is false partyModelsUpdate leaves
// the avatars alone.
bool modelsAttached = false;

bool immobilised(const CHR_BASE& chr)
{
    return chr.HasEffect(5) || chr.HasEffect(6) || chr.HasEffect(25);
}

// Reads the map without a null test, so a floor has to exist. The limits are the map's own width
// and height.
bool onGrid(int x, int z)
{
    const DungeonMap* map = dunGetMap();
    return x >= 0 && z >= 0 && x < map->width && z < map->height;
}

void logWithWindow(int text, std::initializer_list<LogArg> args)
{
    presentLogLine(text, args);
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(90);
}

// The support record's range (+220), movement AI while engaged (+226) and
// walk type (+230); the ghost searches 12 cells with its current AI.
int recordRange(const SUP_CHR& s)
{
    return s.IsGhost() ? 12 : chrGetSupRecord(s.GetChrId()).s32(220);
}
int recordMoveAi(const SUP_CHR& s, bool engaged)
{
    // Ghosts get their present movement AI back, so gaining or losing an enemy does not change how
    // they move.
    if (s.IsGhost())
        return s.GetMoveAi();
    return chrGetSupRecord(s.GetChrId()).u16(engaged ? 226 : 224);
}

// The support's part in the phase is over: its turn is released.
void releaseTurn(SUP_CHR& s)
{
    // Qualified on purpose: a plain SetState would change the action state and not the turn.
    s.CChrTurn::SetState(1);
    s.hold = 0;
}

void tellThrower(SUP_CHR& s)
{
    throwerSetDone(&s);
}

// A lying item object (valueB 0) on the cell.
CHR_BASE* lyingItemAt(int x, int z)
{
    if (!onGrid(x, z))
        return nullptr;
    CHR_BASE* object = dunGetCellObject(z, x);
    if (object == nullptr || !object->IsActive() || object->GetObjKind() != 4 || itemObjGetValueB(object) != 0)
        return nullptr;
    return object;
}

bool holdsSkill(const CHR_BASE& chr, int skillId)
{
    return chr.HasSkill(static_cast<std::uint16_t>(skillId));
}

// Starts a walk. The support owns the new cell at once, on the grid and in cellX and cellZ, while
// its position follows over the next steps in supportTurnStep.
void moveTo(SUP_CHR& s, int x, int z)
{
    s.SetState(kMoving);
    s.stateTimer = 0;
    for (int i = 0; i < 3; ++i)
        s.moveFrom[i] = s.position[i];
    s.moveTo[0] = dunCellToWorld(x);
    s.moveTo[1] = 0.0f;
    s.moveTo[2] = dunCellToWorld(z);
    // Has to come before cellX and cellZ change, because it needs the cell being left.
    mapMoveSmallChr(x, z, s.cellX, s.cellZ, 2, &s);
    s.cellX = static_cast<std::int16_t>(x);
    s.cellZ = static_cast<std::int16_t>(z);
}

// The outcome of an item action on the support: a warp, death or revival.
void itemOutcome(SUP_CHR& s, std::uint64_t hpBefore)
{
    // The action leaves moveState non-zero when it has begun a warp, and that is looked at before
    // HP. If none of the three cases applies the state stays kItem, which stepState uses to tell
    // that the item reaction can end normally.
    if (s.moveState != 0) {
        s.SetState(kWarp);
        s.stateTimer = 0;
    } else if (static_cast<std::int64_t>(s.GetHp()) <= 0) {
        tellThrower(s);
        s.SetState(kDead);
        s.stateTimer = 0;
    } else if (static_cast<std::int64_t>(hpBefore) <= 0) {
        s.SetState(kRevived);
        s.stateTimer = 0;
    }
}

// Warps the support: it rises, moves to a random free cell other than its
// own and comes down; without such a cell it comes down where it rose.
bool warpStep(SUP_CHR& s)
{
    // moveState is the phase: 1 rises by one unit a call up to height 10 and then changes cell, 2
    // sinks by one unit a call to the ground. True comes once, on landing, with moveState back at
    // 0 so that itemOutcome does not see a warp again.
    if (s.moveState == 0)
        s.moveState = 1;
    if (s.moveState == 1) {
        s.position[1] += 1.0f;
        if (s.position[1] < 10.0f)
            return false;
        chrWarpToFreeCell(&s, 2);
        s.moveState = 2;
        return false;
    }
    s.position[1] -= 1.0f;
    if (s.position[1] > 0.0f)
        return false;
    s.position[1] = 0.0f;
    s.moveFrom[1] = s.moveTo[1] = 0.0f;
    s.moveState = 0;
    return true;
}

// Picks the motion from the state at the start of the step, then lets stronger causes replace it:
// the hit reaction, then walking, then status effect 5, which wins over all the others.
void chooseMotion(SUP_CHR& s, int startState, bool moved, int reaction)
{
    int motion = 0, mode = 2;
    float factor = 1.0f;
    const bool piercing = holdsSkill(s, 82) || holdsSkill(s, 83);
    switch (startState) {
    case kIdle:
        break;
    case kMoving:
        motion = 1;
        // Doubles the walking motion's speed while the player dashes.
        if (chrGetPlayer()->IsDashing())
            factor = 2.0f;
        break;
    case kAfterAttack:
        motion = piercing ? 10 : (s.IsGhost() ? 2 : 3);
        mode = 1;
        break;
    case kWaiting:
    case kItem:
        motion = 2;
        mode = 1;
        break;
    case kRevived:
        motion = 6;
        mode = 1;
        break;
    case kAfterItem:
        motion = 9;
        mode = 1;
        break;
    case kDead:
        motion = s.IsGhost() ? 0 : 5;
        mode = 1;
        break;
    case kSkillStarting:
        motion = s.IsGhost() ? skillGetRecord(s.GetCurrentSkill()).s16(346) : 8;
        mode = 1;
        break;
    default:
        break;
    }
    // The hit reaction: the hurt motion while it waits, the idle one when
    // it ends on the hurt motion.
    const int hint = reaction;
    if (hint == 1) {
        motion = 4;
        mode = 1;
    } else if (hint == 2 && s.GetMotion() == 4) {
        motion = 0;
        mode = 2;
    }
    if (moved) {
        motion = 1;
        mode = 2;
    }
    if (s.HasEffect(5)) {
        motion = 7;
        mode = 1;
    }
    // An unchanged motion is left running. Without this return it would start again at every step,
    // and the effects below would be played each time.
    if (motion == s.GetMotion())
        return;
    if (motion == 10)
        presentation().efcPlayOnChr(holdsSkill(s, 83) ? 54 : 53, &s);
    if (motion == 9)
        presentation().efcPlayOnChr(106, &s);
    const int previous = s.GetMotion();
    CAvatarOpt* avatar = getOptAvatar(s.GetModelValue());
    avatar->playMotion(motion, mode, motionTimingGetSpeed(2, motion) * factor);
    avatar->setExpression(1, static_cast<int>(motionTimingGetWord(2, motion) & 0xFFFF));
    s.SetMotion(motion);
    // The listed effects are started as the hurt motion gives way to another.
    if (previous == 4)
        s.StartListedEffects();
}

// Advances the state by one step and reports through two flags that the caller passes in as false.
// moved asks supportTurnStep to carry the body towards moveTo; over asks it to release the turn.
void stepState(SUP_CHR& s, bool hasTurn, bool immob, bool& moved, bool& over)
{
    PC_CHR& player = *chrGetPlayer();
    const int frames = s.stateTimer;
    switch (s.GetState()) {
    case kIdle: {
        // Sharing the player's cell is resolved before the turn is looked at, so the support steps
        // aside even without one, and over stays false.
        if (s.cellX == player.cellX && s.cellZ == player.cellZ) {
            moved = supportStepOffPlayer();
            break;
        }
        const int loop = dunLoopGetState();
        // Acting needs the turn, a dungeon loop state from 27 to 29, no event holding the floor
        // and none of the immobilising effects. Otherwise the support stays idle and asks again at
        // the next step.
        if (!hasTurn || loop < 27 || loop > 29 || dunEventHoldsFloor() || immob)
            break;
        // Has to run before the choice below, which depends on the target it sets.
        supportRefreshTarget();
        const CHR_BASE* target = s.GetTarget();
        if (target != nullptr && target->GetObjKind() == 3) {
            const bool chosen = s.IsGhost() ? ghostChooseSkill(s) : aiSupportThink(&s) != 0;
            if (chosen)
                s.SetState(kSkillChosen);
            else if (supportCanHitTarget())
                supportAttack();
            else
                moved = supportMove();
        } else {
            moved = supportMove();
        }
        // A chosen skill keeps the turn until it has run. A blow or a step gives it up here, and
        // the rest of its motion plays without the turn.
        over = s.GetState() != kSkillChosen;
        // The cell is already the new one, so this looks at the place the support is walking to.
        if (moved && !immob && holdsSkill(s, 101) && lyingItemAt(s.cellX, s.cellZ) != nullptr)
            over = false; // the item is taken on arrival
        break;
    }
    case kMoving:
        moved = true;
        break;
    case kAfterAttack:
        if (frames >= 10)
            s.SetState(kIdle);
        break;
    case kWaiting:
        if (frames >= 10) {
            tellThrower(s);
            over = hasTurn;
            s.SetState(kIdle);
        }
        break;
    case kItem: {
        if (frames == 0) {
            actionSetTarget(&s);
            actionLogItemUse();
            // Without the turn the item acts on the first step; the remaining steps up to 10 just
            // let the reaction be seen.
            if (!hasTurn) {
                const std::uint64_t before = s.GetHp();
                actionExecute();
                itemOutcome(s, before);
                // Consumed by supportMove, which gives up one move for it.
                s.supFlag = 1; // the next move is skipped
                break;
            }
        }
        if (hasTurn) {
            // While both work words are set the action waits, with the timer kept past the step
            // that writes the log.
            if (s.supWork2 != 0 && s.supWork3 != 0) {
                s.stateTimer = 1;
                break;
            }
            // Lets the test below succeed in this same step, so the action runs once and the turn
            // ends with it.
            s.stateTimer = 10;
            const std::uint64_t before = s.GetHp();
            actionExecute();
            itemOutcome(s, before);
            if (s.GetState() != kItem)
                break;
        }
        if (s.stateTimer >= 10) {
            tellThrower(s);
            over = hasTurn;
            s.SetState(kIdle);
        }
        break;
    }
    case kRevived:
        if (frames >= 30) {
            logWithWindow(385, {std::string(s.GetName())});
            tellThrower(s);
            over = hasTurn;
            s.SetState(kIdle);
        }
        break;
    case kAfterItem:
        if (frames >= 30) {
            tellThrower(s);
            over = hasTurn;
            s.SetState(kIdle);
        }
        break;
    case kWarp:
        if (warpStep(s)) {
            tellThrower(s);
            over = hasTurn;
            s.SetState(kIdle);
        }
        break;
    // After 10 steps status effect 27 is used up to bring the support back with full HP. Without
    // it the support leaves the grid, the enmity lists and its effects; being inactive, it is not
    // stepped any more.
    case kDead:
        if (frames < 10)
            break;
        if (s.RemoveEffect(27)) {
            s.SetHp(s.GetMaxHp(), 0);
            s.CureEffects();
            presentation().efcPlayOnChr(31, &player);
            logWithWindow(56, {std::string(s.GetName())});
            over = hasTurn;
            s.SetState(kIdle);
        } else if (s.IsActive()) {
            // Cleared while the support still has its cell, so that no grid entry keeps pointing
            // at a support that has gone.
            mapClearChrCells(s.cellX, s.cellZ, 2, &s);
            s.SetActive(0);
            enmityRemoveEverywhere(&s);
            s.CChrRegEfc::StopAll();
            s.ResetEffects();
            over = hasTurn;
        }
        break;
    case kSkillChosen:
        // The situation may have changed since the skill was chosen, so it is checked again. A
        // failed check costs the turn.
        if (s.IsGhost() ? ghostCheckSkill(s) : aiSupportCheck(&s) != 0) {
            // The ghost's skill sequence: the sequence player ends it at once.
            s.SetState(s.IsGhost() ? kSkillLoading : kSkillStarting);
        } else {
            s.SetState(kIdle);
            over = true;
        }
        break;
    case kSkillLoading:
        s.SetState(kSkillStarting);
        break;
    case kSkillStarting: {
        const int skillId = s.GetCurrentSkill();
        if (s.IsGhost()) {
            ghostSkillExecute(s);
        } else {
            aiSupportExecute(&s);
            presentation().efcPlaySkillEffects(&s, s.GetTarget(), skillId);
        }
        s.SetState(kSkillRunning);
        break;
    }
    case kSkillRunning: {
        // The comma runs the skill's frame before asking whether it has ended.
        const bool ended = s.IsGhost() ? ghostSkillEnd(s) : (aiSupportFrame(&s), aiSupportEnd(&s) != 0);
        if (ended) {
            over = true;
            s.SetState(kIdle);
        }
        break;
    }
    default:
        break;
    }
}

// Regeneration and poison when the turn was released this frame.
void endOfTurnHitPoints(SUP_CHR& s)
{
    // Regeneration comes first, cut at the maximum: 95 of 100 HP with 10 regained gives 100. The
    // loss from status effect 3 is then worked out from that raised value.
    const std::uint64_t hp = s.GetHp();
    std::uint64_t regained = hp + static_cast<std::uint64_t>(std::max(0, s.GetRegenAmount()));
    if (regained > s.GetMaxHp())
        regained = s.GetMaxHp();
    if (hp > 0 && regained < 1)
        regained = 1;
    s.SetHp(regained, 1);
    const std::uint64_t before = s.GetHp();
    const std::uint64_t after = s.ApplyEffect3Loss(before, 0);
    s.SetHp(after, 1);
    // Shown for a real loss only; unsigned subtraction would wrap if the value had not fallen.
    if (before > after)
        presentation().dmgPopupAtChr(&s, static_cast<std::int64_t>(before - after), 0);
}

} // namespace

// Turns d0 by the triangular numbers 0, 1, 3, 6, 10, 15, 21, 28. Modulo 8 these are 0, 1, 3, 6, 2,
// 7, 5, 4, so k from 0 to 7 covers all eight directions once. From d0 = 6 the order is 6, 7, 1, 4,
// 0, 5, 3, 2.
int supportStepOffDirection(int d0, int k)
{
    return (d0 + k * (k + 1) / 2) % 8;
}

// Both parts lose their fraction separately: if parameter 256 were 1.5, a run of 3 would add 4,
// not 4.5.
int partySlot5TurnLimit()
{
    return static_cast<int>(paramGetFloat(247)) +
           static_cast<int>(static_cast<float>(progGetKind3Run()) * paramGetFloat(256));
}

// Red stays full while green and blue follow the pulse, so at 1 the colour is plain and at 0 it is
// pure red. Leaves support 0 current, whichever was selected before.
void partySlot5Flash()
{
    chrSetCurrentSupport(5);
    SUP_CHR& s = *chrGetCurrentSupport();
    if (s.IsActive()) {
        // The grid overlay's pulse: the flash follows the overlays' beat.
        const float f = overlayGetAlpha();
        s.color[0] = 1.0f;
        s.color[1] = f;
        s.color[2] = f;
        getOptAvatar(5)->setSlotColor(0, 1.0f, f, f, 1.0f);
    }
    chrSetCurrentSupport(0);
}

void partyTurnUpdate()
{
    for (int i = 0; i < kSupportSlots; ++i) {
        chrSetCurrentSupport(i);
        if (chrGetCurrentSupport()->IsActive())
            supportTurnStep();
    }
    // Callers find support 0 selected afterwards, not the last slot stepped.
    chrSetCurrentSupport(0);

    SUP_CHR& slot5 = *chrGetSupport(5);
    const int turns = slot5.holdCount;
    const int limit = partySlot5TurnLimit();
    // The limit itself belongs to both ranges. With a start of 7 and a limit of 10, slot 5 flashes
    // from 7 to 10 and is sent to its death at 10.
    if (static_cast<int>(paramGetFloat(248)) <= turns && turns <= limit)
        partySlot5Flash();
    if (turns >= limit && slot5.IsActive() && slot5.GetState() != kDead) {
        presentation().efcPlayOnChr(80, &slot5);
        slot5.SetState(kDead);
        // Skips the 10 steps kDead would wait. The support is thus removed, or revived by status
        // effect 27, at its next step.
        slot5.stateTimer = 10;
    }
}

// One step of the current support. The order matters: the state decides whether there is movement,
// movement may start an item use, and the avatar is placed last so that it shows the final
// position.
void supportTurnStep()
{
    SUP_CHR& s = *chrGetCurrentSupport();
    if (!s.IsActive()) {
        if (!s.IsTurnActive())
            s.CHR_BASE::SetTurnActive(1);
        return;
    }
    // The turn flag is read as finished when non-zero; an inactive support is given that value
    // above so that it counts as done.
    const bool wasDone = s.IsTurnActive() != 0;
    bool immob = false;
    // Asked of an idle support alone, so one already under way finishes its step.
    if (s.GetState() == kIdle)
        immob = immobilised(s);

    const int turn = TurnPhaseCtrl::ConsumeWait(&s, 0);
    const bool hasTurn = turn == 1;

    const int start = s.GetState();
    bool moved = false, over = false;
    stepState(s, hasTurn, immob, moved, over);
    if (s.GetState() != start)
        s.stateTimer = 0;
    else if (s.stateTimer < 0xFFFF)
        ++s.stateTimer;

    if (over) {
        releaseTurn(s);
        // Threat damage falls when the turn is released, so a support takes it at most once for a
        // turn.
        if (chrInThreatArea(&s)) {
            const std::int32_t threat = chrGetThreatDamage(&s);
            if (threat >= 1)
                chrApplyThreatDamage(&s, threat);
        }
    }

    // Interpolates between moveFrom and moveTo. The timer rises once above and once more below, so
    // with 8 move frames the shares are 1/8, 3/8, 5/8 and 7/8, and the fifth step arrives.
    if (moved) {
        const float dx = s.moveTo[0] - s.moveFrom[0], dz = s.moveTo[2] - s.moveFrom[2];
        // A move without distance has no direction, so the old facing is kept.
        if (dx != 0.0f || dz != 0.0f)
            s.facing = angleFromDelta(dx, dz);
        const int n = playerGetMoveFrames();
        const int w = s.stateTimer + 1;
        if (w < n) {
            const float t = static_cast<float>(w) / static_cast<float>(n);
            s.position[0] = s.moveFrom[0] + dx * t;
            s.position[2] = s.moveFrom[2] + dz * t;
            ++s.stateTimer; // twice the player's pace
        } else {
            s.SetState(kIdle);
            s.stateTimer = 0;
            // Copies the exact end point, leaving no rounding from the interpolation for the next
            // move to start from.
            for (int i = 0; i < 3; ++i)
                s.position[i] = s.moveFrom[i] = s.moveTo[i];
            CHR_BASE* object = lyingItemAt(s.cellX, s.cellZ);
            // Takes the item on arrival: the cell is emptied, the object put into state 99 and the
            // item used by the support on itself through the kItem state. This is why stepState
            // held the turn back.
            if (!immob && object != nullptr && holdsSkill(s, 101)) {
                char name[128] = {};
                object->itemRecord.FormatName(name, sizeof name);
                logWithWindow(352, {std::string(name), std::string(s.GetName())});
                mapPlaceItem(s.cellX, s.cellZ, 0, nullptr);
                object->SetState(99);
                itemObjSetFromFloor(object, 1);
                // Copied before the action context is set, which is given the address of the
                // support's own record and not that of the object.
                s.itemRecord = object->itemRecord;
                actionSetContext(kActionUse, &s, &s.itemRecord, -1, &s, nullptr, 0, 0);
                s.SetState(kItem);
                s.stateTimer = 0;
            }
        }
    }

    // The flag was clear at the start of the step and is set now, so this runs once for each
    // released turn.
    if (!wasDone && s.IsTurnActive())
        endOfTurnHitPoints(s);

    // Walking shows at once; another state entered in this step shows its motion at the next one.
    const int startForMotion = moved ? kMoving : start;
    const int reaction = chrHitReactionStep(&s);
    CAvatarOpt* avatar = getOptAvatar(s.GetModelValue());
    avatar->setPosition(s.position[0], s.position[1], s.position[2]);
    // While an event controls the support its rotation is left to the event. The facing is in
    // radians and the avatar takes degrees.
    if (!s.IsEventControlled())
        avatar->setRotation(0.0f, s.facing * 180.0f / kDirPi, 0.0f);
    chooseMotion(s, startForMotion, moved, reaction);
    chrRegEfcPlace(s);
}

namespace {

// Hidden (status effect 22), dead and 0-HP characters are never a target.
bool eligible(CHR_BASE& chr)
{
    return !chr.HasEffect(22) && chr.GetState() != 99 && static_cast<std::int64_t>(chr.GetHp()) > 0;
}

} // namespace

// Drops enemies that no longer qualify, adds reachable ones within range and targets the one with
// the shortest path. Afterwards the target is either such an enemy or the player, and the movement
// AI has been switched if the support became engaged or stopped being so.
void supportRefreshTarget()
{
    SUP_CHR& s = *chrGetCurrentSupport();
    // After a removal the next entry stands at the same index, so i advances only past entries
    // that are kept.
    for (int i = 0; i < s.TARGET_ENMITY::GetCount();) {
        CHR_BASE* entry = s.Get(i);
        if (entry != nullptr && !eligible(*entry)) {
            s.RemoveAt(i);
            continue;
        }
        ++i;
    }
    // Program 4 starts from an empty list each time and thus considers just the enemies found by
    // the scan below.
    if (aiSupportProgramOf(&s) == 4)
        s.TARGET_ENMITY::Clear();

    const int range = recordRange(s);
    const DungeonMap* map = dunGetMap();
    for (int z = 0; z < map->height; ++z)
        for (int x = 0; x < map->width; ++x) {
            // Range counts columns plus rows: at range 2 the diagonal neighbour is in, while a
            // cell 2 across and 1 down is out. The values 255 and 2147483647 mean no limit.
            if (range != 255 && range != 2147483647 && std::abs(x - s.cellX) + std::abs(z - s.cellZ) > range)
                continue;
            CHR_BASE* chr = dunGetCellChr(z, x);
            if (chr == nullptr || chr->GetKind() != kChrEnemy || !chr->IsActive())
                continue;
            if (enemyCanReach(s, *chr))
                s.Add(chr);
        }

    CHR_BASE* best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < s.TARGET_ENMITY::GetCount(); ++i) {
        CHR_BASE* entry = s.Get(i);
        if (entry == nullptr || !eligible(*entry))
            continue;
        const float d = enemyPathDistance(s, *entry, 0, 0);
        // A strict comparison, so at equal distance the earlier entry keeps its place.
        if (best == nullptr || d < bestDistance) {
            best = entry;
            bestDistance = d;
        }
    }
    if (best != nullptr) {
        s.SetTarget(best);
        // The movement AI is set only when engagement changes, not at every refresh.
        if (!s.IsEngaged()) {
            s.SetEngaged(1);
            s.SetMoveAi(recordMoveAi(s, true));
        }
    } else {
        s.SetTarget(chrGetPlayer());
        if (s.IsEngaged()) {
            s.SetEngaged(0);
            s.SetMoveAi(recordMoveAi(s, false));
        }
    }
}

// Tries the eight directions beginning behind the player and takes the first open one. When none
// is open it returns false, and the idle support tries again at its next step.
bool supportStepOffPlayer()
{
    SUP_CHR& s = *chrGetCurrentSupport();
    const PC_CHR& player = *chrGetPlayer();
    s.SetTarget(chrGetPlayer());
    const int d0 = dirReverse(dirFromAngle(player.facing));
    for (int k = 0; k < 8; ++k) {
        const int d = supportStepOffDirection(d0, k);
        const int x = s.cellX + dirGetDx(d), z = s.cellZ + dirGetDy(d);
        if (!mapCanStep(x, z, s.cellX, s.cellZ, 0, 0, 1, 0))
            continue;
        // A support standing inside the monster house does not step onto a cell of kind 10.
        if (dunGetCellKindRecord(z, x)->kind == 10 && roomEveMonsterHouse().Contains(s.cellX, s.cellZ))
            continue;
        moveTo(s, x, z);
        return true;
    }
    return false;
}

bool supportCanHitTarget()
{
    SUP_CHR& s = *chrGetCurrentSupport();
    // Program 4 goes on for remainders 0 to 9, about one time in ten; otherwise it moves instead
    // of striking.
    if (aiSupportProgramOf(&s) == 4 && mgsRand() % 100 > 9)
        return false;
    const CHR_BASE* t = s.GetTarget();
    if (t == nullptr)
        return false;
    const int dx = t->cellX - s.cellX, dz = t->cellZ - s.cellZ;
    if (std::abs(dx) > 1 || std::abs(dz) > 1 || (dx == 0 && dz == 0))
        return false;
    // No blow goes round a corner. From (5, 5) to (6, 6) both (6, 5) and (5, 6) must not be wall,
    // class 1 in the low byte.
    return dunGetTerrainClass(s.cellZ, s.cellX + dx, 1) % 256 != 1 &&
           dunGetTerrainClass(s.cellZ + dz, s.cellX, 1) % 256 != 1;
}

// Strikes the target and, with skill 82 or 83, whoever stands on the line behind it. It relies on
// supportCanHitTarget having found the target on a neighbouring cell: the offset to it is the step
// of the line, and an offset of 0 would not advance.
void supportAttack()
{
    SUP_CHR& s = *chrGetCurrentSupport();
    CHR_BASE* t = s.GetTarget();
    if (t == nullptr)
        return;
    s.facing = angleFromDelta(static_cast<float>(t->cellX - s.cellX), static_cast<float>(t->cellZ - s.cellZ));
    CBattle& battle = battleGet();
    // One complete battle per victim: participants and kind are set before Resolve, and the
    // results applied before the battle is made inactive again.
    const auto strike = [&](CHR_BASE* target, int x, int z) {
        battle.SetParticipants(&s, target, s.cellX, s.cellZ, x, z);
        battle.SetAttackKind(kBattleAttack);
        battle.SetActive(1);
        battle.Resolve();
        battle.ApplyResults(1);
        battle.SetActive(0);
    };
    strike(t, t->cellX, t->cellZ);
    const bool through82 = holdsSkill(s, 82), through83 = holdsSkill(s, 83);
    if (through82 || through83) {
        const int sx = t->cellX - s.cellX, sz = t->cellZ - s.cellZ;
        int x = t->cellX, z = t->cellZ;
        for (int i = 0; i < dunGetMap()->width; ++i) {
            x += sx;
            z += sz;
            if (!onGrid(x, z))
                break;
            // Skill 82 ends at a wall, while 83 passes through it. With both, 83 decides.
            if (!through83 && dunGetTerrainClass(z, x, 0) == 1)
                break;
            CHR_BASE* chr = dunGetCellChr(z, x);
            // The line is not limited to enemies: any active character on it other than the
            // attacker is struck.
            if (chr != nullptr && chr != &s && chr->IsActive())
                strike(chr, x, z);
        }
    }
    s.SetState(kAfterAttack);
    s.stateTimer = 0;
}

// Chooses a goal by movement AI, turns it into one step and starts the walk. False means the
// support stays where it is.
bool supportMove()
{
    SUP_CHR& s = *chrGetCurrentSupport();
    const PC_CHR& player = *chrGetPlayer();
    const CHR_BASE* target = s.GetTarget();
    // The goal by the movement AI, as an enemy chooses it; other values keep
    // the goal the support had.
    switch (s.GetMoveAi()) {
    case 3:
        moveChase(&s);
        break;
    case 4:
        moveKeepAway(&s, 0);
        break;
    case 5:
        moveWander(&s);
        break;
    case 6:
        moveSeekItems(&s, 0);
        break;
    case 8:
        moveDirect(&s, 1);
        break;
    default:
        break;
    }
    const int goalX = chrGetGoalX(&s);
    const int goalZ = chrGetGoalZ(&s);

    // Movement AI 8 goes straight to the goal cell. Cell and positions change together and the
    // state stays idle, so there is nothing to interpolate.
    if (s.GetMoveAi() == 8) {
        if (goalX == s.cellX && goalZ == s.cellZ)
            return false;
        // Uses up the skip left by an item that acted outside the support's turn.
        if (s.supFlag != 0) {
            s.supFlag = 0;
            return false;
        }
        if (!mapCanMoveChr(goalX, goalZ, s.cellX, s.cellZ, s, 0, 0, 0))
            return false;
        mapMoveSmallChr(goalX, goalZ, s.cellX, s.cellZ, 2, &s);
        s.cellX = static_cast<std::int16_t>(goalX);
        s.cellZ = static_cast<std::int16_t>(goalZ);
        s.SetState(kIdle);
        s.stateTimer = 0;
        s.position[0] = s.moveFrom[0] = s.moveTo[0] = dunCellToWorld(goalX);
        s.position[2] = s.moveFrom[2] = s.moveTo[2] = dunCellToWorld(goalZ);
        return true;
    }

    int dx = 0, dz = 0;
    bool behind = false;
    // When following the player the support wants the cell behind the player's back, once that is
    // within one cell. Already standing there gives a step of 0, and it stays.
    if (target == &player) {
        const int back = dirReverse(dirFromAngle(player.facing));
        const int bx = player.cellX + dirGetDx(back), bz = player.cellZ + dirGetDy(back);
        if (std::abs(bx - s.cellX) <= 1 && std::abs(bz - s.cellZ) <= 1) {
            dx = bx - s.cellX;
            dz = bz - s.cellZ;
            behind = true;
        }
    }
    if (!behind) {
        // Reduces the distance to its sign: from (5, 5) to a goal at (9, 2) the step is 1, -1.
        dx = (goalX > s.cellX) - (goalX < s.cellX);
        dz = (goalZ > s.cellZ) - (goalZ < s.cellZ);
    }
    // Near the player the ghost drifts: the step on each axis is kept, dropped or reversed at
    // random. Status effect 8 below does the same to any support.
    if (s.IsGhost() && target == &player && std::abs(player.cellX - s.cellX) <= 2 &&
        std::abs(player.cellZ - s.cellZ) <= 2) {
        dx *= mgsRandInt(-1, 1);
        dz *= mgsRandInt(-1, 1);
    }
    if (s.HasEffect(8)) {
        dx *= mgsRandInt(-1, 1);
        dz *= mgsRandInt(-1, 1);
    }

    int x = s.cellX + dx, z = s.cellZ + dz;
    bool passed = (dx != 0 || dz != 0) && mapCanStep(x, z, s.cellX, s.cellZ, 0, 0, 1, 0);
    if (!passed && (dx != 0 || dz != 0)) {
        const int base = dirFromDelta(dx, dz);
        // Looks for a way round by turning further and further to both sides. From direction 2 the
        // order is 3, 1, 4, 0, 5, 7, 6.
        for (const int turn : {1, -1, 2, -2, 3, -3, 4}) {
            // Adding 8 before the second modulo is needed because the remainder of a negative
            // number is negative in C++.
            const int d = ((base + turn) % 8 + 8) % 8;
            x = s.cellX + dirGetDx(d);
            z = s.cellZ + dirGetDy(d);
            if (mapCanStep(x, z, s.cellX, s.cellZ, 0, 0, 1, 0)) {
                passed = true;
                break;
            }
        }
    }
    // Stands after the search, so the skip is used up even when no step was possible.
    if (s.supFlag != 0) {
        s.supFlag = 0;
        return false;
    }
    if (!passed)
        return false;
    moveTo(s, x, z);
    return true;
}

// ---- the ghost's skills --------------------------------------------------------------------------

namespace {

// The cells of the skill's area laid from the ghost (or from the target with
// the aim row set) in the facing direction; the visit sees each enemy once.
template <typename Visit>
void forEachEnemyInArea(SUP_CHR& ghost, const SkillRecord& record, Visit&& visit)
{
    // A negative row means the skill has no area, and nothing is visited.
    const int row = record.s8(167);
    if (row < 0)
        return;
    const CHR_BASE* origin = record.u8(168) != 0 && ghost.GetTarget() != nullptr ? ghost.GetTarget() : &ghost;
    const int direction = dirFromAngle(ghost.facing);
    // Stops at slot 49, so the item objects in 90 to 109 are not looked at.
    for (int slot = 0; slot < 50; ++slot) {
        CHR_BASE* chr = mapGetChrSlot(slot);
        if (!chr->IsActive() || chr->GetKind() != kChrEnemy)
            continue;
        if (chrHitTest(origin, chr, 1, row, direction))
            visit(chr);
    }
}

} // namespace

// Draws a single skill at random and accepts it only if it can be used now; a refusal leaves the
// ghost to strike or walk. The skill is stored on success alone, but the ghost has turned to its
// target either way.
bool ghostChooseSkill(SUP_CHR& ghost)
{
    CHR_BASE* target = ghost.GetTarget();
    if (target == nullptr)
        return false;
    ghost.facing =
        angleFromDelta(static_cast<float>(target->cellX - ghost.cellX), static_cast<float>(target->cellZ - ghost.cellZ));
    // An index equal to the count reads past the list: it chooses nothing.
    const int count = ghost.CHR_SKILL::GetCount();
    // The upper bound is included: with 3 skills the draw is 0 to 3, and 3 means no skill this
    // time. An empty list yields 0, which also equals its count.
    const int index = mgsRandInt(0, count);
    if (index >= count)
        return false;
    SkillEntry entry;
    ghost.GetEntry(index, &entry);
    const int skillId = entry.id;
    if (skillId == 0)
        return false;
    const SkillRecord record = skillGetRecord(skillId);
    if (record.abilityKey() == 143 || record.menu() != 2)
        return false;
    // The aim row comes before the area row when it is set, since the target then has to lie in
    // reach of the aim.
    const int row = record.u8(168) != 0 ? record.u8(168) : record.s8(167);
    if (row <= 0)
        return false;
    const int direction = dirFromDelta(target->cellX - ghost.cellX, target->cellZ - ghost.cellZ);
    const bool hit = chrIsVorlanthEnemy(target) ? chrHitTestBoss(&ghost, target, 1, row, direction)
                                                : chrHitTest(&ghost, target, 1, row, direction);
    if (!hit)
        return false;
    const int mark = record.effectKind();
    // Effect kinds 42 and 43 are refused while an active support has a skill of the same kind
    // under way. Kind 42 is also refused when a summoned character of the ghost's kind is on the
    // map, and 43 when the character named by the record is there already.
    if (mark == 42 || mark == 43) {
        for (int i = 0; i < kSupportSlots; ++i) {
            const SUP_CHR* other = chrGetSupport(i);
            if (other->IsActive() && skillGetRecord(other->GetCurrentSkill()).effectKind() == mark &&
                other->GetCurrentSkill() != 0)
                return false;
        }
        for (int slot = 0; slot < kMapChrSlots; ++slot) {
            const CHR_BASE* chr = mapGetChrSlot(slot);
            if (!chr->IsActive() || chr->GetKind() != ghost.GetKind())
                continue;
            if (mark == 42 && chr->IsSummoned())
                return false;
            if (mark == 43 && chr->GetChrId() == record.s16(322))
                return false;
        }
    }
    ghost.SetTargetPtr(target);
    ghost.SetCurrentSkill(skillId);
    return true;
}

// Runs between choosing and executing. It turns the ghost, gathers the enemies in the area as
// battle targets and confirms that the main target is alive and at least one enemy was found.
bool ghostCheckSkill(SUP_CHR& ghost)
{
    CHR_BASE* target = ghost.GetTarget();
    if (target == nullptr)
        return false;
    // Measured from the cell the ghost is moving to, not from its drawn position.
    ghost.facing = angleFromDelta(static_cast<float>(target->cellX - dunWorldToCell(ghost.moveTo[0])),
                                  static_cast<float>(target->cellZ - dunWorldToCell(ghost.moveTo[2])));
    CBattle& battle = battleGet();
    battle.ClearTargets();
    const SkillRecord record = skillGetRecord(ghost.GetCurrentSkill());
    SkillTargetContext::SetCursorPos(static_cast<float>(ghost.cellX), static_cast<float>(ghost.cellZ));
    int found = 0;
    forEachEnemyInArea(ghost, record, [&](CHR_BASE* chr) {
        // The battle receives at most 40 targets; the count runs on, and is cut to 40 before it is
        // handed over.
        if (found < 40)
            battle.SetTarget(found, chr);
        ++found;
    });
    battle.SetTargetCount(std::min(found, 40));
    if (target->GetState() == 99 || static_cast<std::int64_t>(target->GetHp()) <= 0 || found == 0)
        return false;
    return true;
}

void ghostSkillExecute(SUP_CHR& ghost)
{
    CHR_BASE* target = ghost.GetTarget();
    if (target != nullptr)
        ghost.facing = angleFromDelta(static_cast<float>(target->cellX - ghost.cellX),
                                      static_cast<float>(target->cellZ - ghost.cellZ));
    const SkillRecord record = skillGetRecord(ghost.GetCurrentSkill());
    CBattle& battle = battleGet();
    const int code = record.effectKind();
    // Goes through the area anew and fights one battle per enemy, instead of reading the target
    // list from ghostCheckSkill.
    const auto strikeArea = [&](int kind) {
        forEachEnemyInArea(ghost, record, [&](CHR_BASE* chr) {
            battle.SetActive(1);
            battle.SetParticipants(&ghost, chr, ghost.cellX, ghost.cellZ, chr->cellX, chr->cellZ);
            battle.SetAttackKind(kind);
            battle.Resolve();
            battle.ApplyResults(1);
            battle.SetActive(0);
        });
    };
    if (dunSkillKindAttacks(code)) {
        strikeArea(kBattleAttack);
    } else if (code == 3 || code == 4) {
        battle.SetActive(1);
        // Recovery is a single battle without a target, so the area is not searched.
        battle.SetParticipants(&ghost, nullptr, ghost.cellX, ghost.cellZ, 0, 0);
        battle.SetAttackKind(kBattleRecovery);
        battle.Resolve();
        battle.ApplyResults(1);
        battle.SetActive(0);
    } else if (dunSkillKindIsSpecial(code)) {
        strikeArea(kBattleSpecial);
    }
    // The ghost speaks its skills as the player does.
    const int voice = dunSkillVoiceCue(record);
    if (voice >= 0)
        presentation().voice(VoiceSource::SupportSpeaker, ghost.GetChrId(), voice, 1000);
}

// The skill lasts as long as its motion. Clearing the current skill tells ghostChooseSkill in the
// other slots that this effect kind is no longer under way.
bool ghostSkillEnd(SUP_CHR& ghost)
{
    if (ghost.stateTimer < motionTimingGetFrames(2, ghost.GetMotion()))
        return false;
    ghost.SetCurrentSkill(0);
    return true;
}

// ---- models --------------------------------------------------------------------------------------

void partyModelsUpdate()
{
    // The supports have to wait for partyModelsAttach before their avatars are touched.
    if (!modelsAttached)
        return;
    for (int i = 0; i < kSupportSlots; ++i) {
        SUP_CHR& s = *chrGetSupport(i);
        CAvatarOpt* avatar = getOptAvatar(i);
        if (!s.IsActive()) {
            avatar->hideAll();
            continue;
        }
        // An avatar hidden until now begins with motion 0 before it is shown, so it does not
        // appear in the pose it was hidden in.
        if (avatar->shownWord() == 0) {
            avatar->playMotion(0, 2, motionTimingGetSpeed(2, 0));
            avatar->showAll(1);
        }
        const float scale = s.GetModelScale();
        avatar->setScaleAll(scale, scale, scale);
        if (s.IsGhost()) {
            // The ghost's weapons (parts 1..4) follow a stored player's
            // build, which after a kind-5 trip is drawn at that character's
            // own model scale.
            const float parts = progGetPrevTripResult() == 5 ? scale * paramGetFloat(233 + s.GetChrId()) : scale;
            for (int part = 1; part <= 4; ++part)
                avatar->setSlotScale(part, parts, parts, parts);
        }
        if (s.HasShadow())
            mapAddBlobShadow(s.position[0], 0.0f, s.position[2], s.GetShadowSize(), 1.0f, 3);
    }
}

// Slot 0 gets hit group 3, slot 1 group 4 and so on. Model updates stop here until the models are
// attached again.
void partySetupForFloor()
{
    for (int i = 0; i < kSupportSlots; ++i)
        chrGetSupport(i)->SetHitGroup(i + 3);
    modelsAttached = false;
}

void partyModelsAttach()
{
    // No fixed motion has the number -1, so the next chooseMotion sees a change and starts a
    // motion on the new model.
    for (int i = 0; i < kSupportSlots; ++i)
        chrGetSupport(i)->SetMotion(-1);
    modelsAttached = true;
}

int partyModelsReady()
{
    return optAvatarsChangeDone() ? 1 : 0;
}

void partyModelsReload()
{
    optAvatarsChange();
}

bool partyModelsAttached()
{
    return modelsAttached;
}
