/*
 * Holds the handlers and checks by which a dungeon run ends or breaks off: death and revival,
 * leaving, giving up, suspending, the goals, the floor retry, the last-resort skill and the great
 * boss's defeat. A handler is called frame after frame and answers the number of the loop state to
 * be in next, its own number meaning that it is not finished; frame count 0 marks the call that
 * does the setup. Most ways out set a run outcome and answer 47. Progress between calls sits in
 * static records, and one sequence request is shared by several handlers, so two of them must not
 * have a sequence running at the same time. dunEndingsReset clears those records.
 */
#include "GameLayer/dungeon/DungeonEndings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/NumberText.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrEnmity.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/front/AddonState.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"

namespace {

// The effect that plays on a great boss as it reaches its goal line.
constexpr int kBossGoalEffect = 114;

// A multi-step handler's place: its sub-state and the frames spent in it
// (0 on the sub-state's first frame, saturating).
struct SubStep {
    int sub = 0;
    int frames = 0;
    // Tells tick() that go() ran in this frame, so that the frame of the change is not counted for
    // the new sub-state.
    bool changed = false;

    // Unlike go(), this leaves the change mark off, so a tick() in the same frame already counts
    // and the next call sees frames 1.
    void restart()
    {
        sub = 0;
        frames = 0;
        changed = false;
    }
    // After go(1) and the closing tick(), the next call sees sub 1 with frames 0 and the one after
    // it frames 1. Setup guarded by frames == 0 relies on this.
    void go(int next)
    {
        sub = next;
        frames = 0;
        changed = true;
    }
    // Called once at the end of a handler's frame.
    void tick()
    {
        if (!changed && frames < INT_MAX)
            ++frames;
        changed = false;
    }
};

// What the handlers keep between frames. Handlers with a sub-state restart it on their frame 0,
// while reviveUsed lasts until dunEndingsReset.
struct EndingWork {
    // Set by dunCheckPlayerDeath when the revive skill is spent; it works once until the next
    // reset.
    bool reviveUsed = false;
    SubStep leave;
    SubStep giveUp;
    SubStep roomExit;
    SubStep death;
    // Whether the screen fade was visible (alpha above 0.01) when the death event was about to
    // start. It decides if the white cover is used, and is kept because the event changes the fade
    // itself.
    bool deathFaded = false;
    // Keeps dunDeathEvent from starting its event again should the loop's frame count read 0 while
    // the event still runs.
    bool deathEventRuns = false;
    SubStep goal;
    SubStep bossGoal;
    SubStep retry;
    // Shared by the entry, goal, boss goal, last-resort and boss defeat sequences. Each start
    // assigns a fresh request first, or the done mark of the previous sequence would end the new
    // one at once.
    ChrEveRequest request;
};

EndingWork work;

DunQuestionPort gameBox;
// Not null at any time: dunQuestionInstall puts the game's box back when it is given null, so the
// handlers call through it unchecked.
DunQuestionPort* question = &gameBox;

// Used twice: as the time after which the death motion counts as finished, and as the time
// dunPlayerFalls holds its state.
constexpr int kPlayerDeathMotionFrames = 45;
// First and last kind, both included, of the items whose whole stacks go to the storage at the
// goal.
constexpr int kKeyItemKindFirst = 21;
constexpr int kKeyItemKindLast = 27;

bool prologue()
{
    return progTestFlag(0) != 0;
}

std::int64_t signedHp(CHR_BASE* chr)
{
    // Signed, so that tests such as <= 0 and differences such as hp - damage do not run in
    // unsigned arithmetic.
    return static_cast<std::int64_t>(chr->GetHp());
}

void logWithWindow(int text, int closeAfter)
{
    presentLogLine(text);
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(closeAfter);
}

void clearBagDamage()
{
    ItemBox* bag = itemGetBag();
    for (int i = 0; i < bag->GetLength(); ++i)
        if (ItemRecord* item = bag->GetItem(i))
            item->SetDamaged(false);
}

// The ways out that give the bag back as the run found it.
void restoreBagAndMoney()
{
    itemRefillBag();
    runClearMoneyPicked();
}

bool playerDeathMotionDone(const PC_CHR& player)
{
    // Both parts are needed: the state timer is used in other states as well, so its value alone
    // does not tell that the player is dying.
    return player.GetState() == 99 && player.stateTimer >= kPlayerDeathMotionFrames;
}

// The revive skill (ability 13) when it may still save the player.
int availableReviveSkill(PC_CHR& player)
{
    const int skill = player.FindByAbility(13);
    // FindByAbility answers 0 when no such skill is there, and 0 is also what the callers take as
    // "no revival".
    if (skill == 0 || work.reviveUsed)
        return 0;
    // In this case dunCheckBossGoal sends the loop to state 72, so a revival is not offered
    // either.
    if (runGetDungeonKind() == 1 && player.GetReviveCount() == 0 && dunBossReachesGoal())
        return 0;
    return skill;
}

void showPlayerAvatar()
{
    getPlayerAvatar()->showAll(0);
}

void hidePlayerAvatar()
{
    getPlayerAvatar()->hideAll();
}

void stopDash(PC_CHR& player)
{
    player.SetDashing(0);
}

// The death penalty of a run that ended in death.
void deathPenalty()
{
    PC_CHR* player = chrGetPlayer();
    ItemBox* bag = itemGetBag();
    const int kind = runGetDungeonKind();
    // Kinds 1 and 5 take the real loss. Other kinds get the bag refilled and lose the money picked
    // up, which is cleared for all kinds further down.
    if (kind == 1 || kind == 5) {
        // The statistics are taken before LoseItems, since afterwards the bag no longer tells what
        // the player carried. Empty slots, with no record or id 0, are skipped.
        for (int i = 0; i < bag->GetLength(); ++i)
            if (const ItemRecord* item = bag->GetItem(i); item && item->id != 0)
                statAddByKey(item->id, bag->GetCount(i));
        SUP_CHR* support = chrGetCurrentSupport();
        // A support counts as standing when it is active and has hit points left; LoseItems takes
        // this into account. The pointer is used unchecked, so a current support object has to
        // exist.
        const bool supportStands = support->IsActive() != 0 && signedHp(support) > 0;
        bag->LoseItems(supportStands, true);
        player->GrantWeaponAbility52();
        player->ClearAccessories();
        // dunRunOver has looped over the character flags before it calls this function; moving the
        // penalty ahead of that loop could change the state it chooses.
        progSetCharaFlag(player->GetChrId(), 0);
        player->SetReviveCount(0);
        OptChrStock* party = optChrGetPartyStock();
        OptChrStock* owned = optChrGetOwnedStock();
        // One of each party entry with an id above 0 goes to the owned stock before DecrementAll
        // lowers the party's counts. An entry the owned stock cannot take is skipped.
        for (int i = 0; i < party->GetLength(); ++i) {
            const int id = party->GetId(i);
            if (id > 0 && owned->CanAdd(id, 1))
                owned->Add(id, 1);
        }
        party->DecrementAll();
        owned->Sort();
    } else {
        itemRefillBag();
    }
    bag->ClearMarks();
    runClearMoneyPicked();
    clearBagDamage();
    // Kind 2 also records how it ended: 1 from dunBossDefeat, 2 here, 3 from dunLeaveConfirm.
    if (kind == 2)
        runSetExitKind(2);
    // Outcomes set by these handlers: 0 for the goal, the event move and a boss defeat, 1 for
    // death, 2 for leaving, 3 for the room event exit, 4 for the boss reaching its goal.
    runSetOutcome(1);
    progSetFlag(228);
}

// Moves up to n of an item's excess to the storage as plain records of its
// id. The storage keeps one stack of a record, of at most 9: what a stack
// already at 9 cannot take stays in the bag. Answers how many moved.
int moveExcessToStorage(std::uint16_t id, int n)
{
    ItemBox* storage = itemGetStorage();
    ItemRecord plain;
    plain.InitFromId(id);
    const int index = storage->FindRecord(plain);
    // With 7 already stored and n = 5 the room is 9 - 7 = 2, so 2 move and 3 stay. An id the
    // storage does not hold yet has room for 9.
    const int room = ItemBox::kStackLimit - (index >= 0 ? storage->GetCount(index) : 0);
    const int take = std::min(n, room);
    // A full stack gives take 0 and is not tried. A refused Add also answers 0, so the caller
    // takes nothing out of the bag and no item is lost.
    if (take <= 0 || !storage->Add(plain, false, take))
        return 0;
    return take;
}

} // namespace

void DunQuestionPort::open(int kind, const char* text)
{
    // The text goes through "%s", so a percent sign in it is printed and not read as a format.
    VxMessageBoxOpen(kind == 1 ? kVxMessageBoxYesNo : kVxMessageBoxOk, "%s", text);
    // Answer 6 becomes the default, which dunGiveUp reads as staying in the run; 1 is the yes.
    if (kind == 1)
        VxMessageBoxSetDefault(6);
}

// The handlers poll this each frame and take 0 as "not answered yet".
int DunQuestionPort::result()
{
    return VxMessageBoxResult();
}

DunQuestionPort* dunQuestionInstall(DunQuestionPort* port)
{
    // Answers null when the game's own box was in place. Handing the answer back to this function
    // therefore restores the earlier port in either case.
    DunQuestionPort* previous = question == &gameBox ? nullptr : question;
    question = port ? port : &gameBox;
    return previous;
}

bool dunReviveSkillUsed()
{
    return work.reviveUsed;
}


// ---- the checks after every handler ----

void dunCheckPlayerDeath()
{
    const int state = dunLoopGetState();
    // Death is acted on in states 28 and 29 alone. In other states a player without hit points
    // stays as is until the loop is back in one of these.
    if (state != 28 && state != 29)
        return;
    PC_CHR* player = chrGetPlayer();
    if (signedHp(player) > 0)
        return;

    const int kind = runGetDungeonKind();
    // The last resort needs a great boss in a run of kind 1. Effect 27 rules it out, because that
    // effect revives the player further down.
    bool lastResort = chrGetVorlanth() != nullptr && kind == 1 && !player->HasEffect(27);
    const int revive = availableReviveSkill(*player);
    // A usable revive skill comes before the last resort.
    if (revive != 0 && !(kind == 2 && progTestFlag(366)))
        lastResort = false;
    const bool motionDone = playerDeathMotionDone(*player);

    // The prologue knows no revival: once the motion is over and the turn phase is 1 the loop goes
    // to state 49, and until then nothing happens.
    if (prologue()) {
        if (motionDone && TurnPhaseCtrl::IsPhase(1))
            dunLoopSetState(49);
        return;
    }
    // Tested before the motion check below, so the last resort starts at once and does not wait
    // for the 45 frames.
    if (lastResort) {
        dunLoopSetState(53);
        return;
    }
    if (!motionDone)
        return;
    if (revive != 0) {
        work.reviveUsed = true;
        const std::int64_t percent = std::max<std::int64_t>(0, skillGetRecord(revive).value(0));
        // Multiplied before dividing, so that small percentages do not vanish: 55 maximum hit
        // points at 50 percent give 2750 / 100 = 27. The line above turns a negative percentage
        // into 0.
        player->SetHp(player->GetMaxHp() * static_cast<std::uint64_t>(percent) / 100, 0);
        player->CureEffects();
        presentation().efcRequestAtPos(static_cast<int>(paramGetFloat(537)), player->position[0], player->position[1],
                                       player->position[2], player->facing, 1.0f);
    } else if (player->HasEffect(27)) {
        // The effect is used up by the revival, which gives full hit points where the skill gives
        // a percentage.
        player->RemoveEffect(27);
        player->SetHp(player->GetMaxHp(), 0);
        player->CureEffects();
        presentation().efcPlayOnChr(31, player);
    } else {
        // No revival is left: the player is dropped from the enmity records and the loop goes to
        // state 39. The return skips the recovery below, which belongs to the two revivals.
        enmityRemoveEverywhere(player);
        dunLoopSetState(39);
        player->ResetEffects();
        return;
    }
    logWithWindow(56, 90);
    showPlayerAvatar();
    // Takes the player out of state 99, the one playerDeathMotionDone looks for.
    player->SetState(0);
    playerSetAction(kActIdle);
}

void dunCheckBossGoal()
{
    // While a floor loads, its thread sets the goal route up: it is left
    // alone until the load is done (it shows only once the floor has begun).
    if (dunFloorLoadDone() == 0)
        return;
    dunGoalRouteSetShown(dunLoopGetState() > 21);
    if (dunLoopGetState() != 28)
        return;
    PC_CHR* player = chrGetPlayer();
    const int kind = runGetDungeonKind();
    CHR_BASE* boss = chrGetVorlanth();
    // The boss must be in state 0 or 1 and not hold its turn, so its goal does not cut into
    // something it is still doing.
    if (boss && dunBossReachesGoal() && boss->GetState() < 2 && !bossHoldsTurn(boss) &&
        chrEveGetState(chrEveGetPlayer()) != 0) {
        // With no revive count left the loop goes to 72, where dunBossGoal plays the boss's
        // sequence. Otherwise it goes to 71, where dunBossGoalMessage shows a message and ends the
        // run with outcome 4.
        if (kind == 1 && player->GetReviveCount() == 0) {
            stopDash(*player);
            dunLoopSetState(72);
        } else {
            dunLoopSetState(71);
        }
        return;
    }
    // dunBossGoal repeats this condition and the two must agree. If only this one held, that
    // handler would answer 28 at once and this check would send the loop straight back to 72.
    const bool tallyLimit = (prologue() && kind == 1) || (kind == 2 && progTestFlag(366));
    if (!tallyLimit)
        return;
    // Parameter 270 is the limit for kind 1 and 271 for kind 2, cut to a whole number. Reaching
    // the limit is enough.
    const int limit = static_cast<int>(paramGetFloat(kind == 1 ? 270 : 271));
    if (runGetFloorTally() >= limit) {
        stopDash(*player);
        dunLoopSetState(72);
    }
}

// ---- the event view ----

void dunEventViewEnter()
{
    // The overlay stays off until dunEventViewLeave turns it on again, so each enter needs a leave
    // or another call that sets the master back to 1.
    dunOverlaySetMaster(0);
    textLogClear();
    presentation().msgWindowCloseAfter(0);
}

void dunEventViewLeave() { dunOverlaySetMaster(1); }

// The floor load sets the stashed mark when the worn keeper took the omoi.
void dunOmoiStashNotice()
{
    if (chrGetPlayer()->GetOmoiArmedMark() != 0)
        logWithWindow(839, 90);
}

// ---- handlers ----

int dunEntrySequence()
{
    // With this mode bit set, the entry sequence and the banner are both skipped.
    if (gameModeTestBit(56))
        return 28;
    PC_CHR* player = chrGetPlayer();
    playerUpdate(1);
    if (dunLoopGetFrames() == 0) {
        dunOverlaySwitchesSetAll();
        const char* name = prologue() && runGetDungeonKind() == 1 ? chrEveFloorDefaultFile()
                                                                  : chrEveFloorFile(runGetFloorId());
        work.request = ChrEveRequest{};
        chrEveSeqRequest(&work.request, name, player, 2);
        dunLoopSetEntrySubStep(1);
    }
    // The sub-step is kept by the dungeon loop: 1 while the sequence plays, 2 during the banner.
    // When the sequence ends, the banner gets its first step in the same frame.
    if (dunLoopGetEntrySubStep() == 1) {
        chrEveSeqPoll(&work.request);
        if (work.request.done == 0)
            return 24;
        dunLoopSetEntrySubStep(2);
    }
    // dunBannerStep answers 0 when the banner is finished; until then the state stays 24.
    return dunBannerStep() == 0 ? 28 : 24;
}

int dunFloorStartEvent()
{
    // An event for this floor takes the loop to state 60. Without one the code below runs and the
    // loop goes on to the stored return state.
    if (reqEveStart(3, runGetFloorId())) {
        // Only a fully covered screen is brought back, in 0 frames; a fade that is partly through
        // is left alone.
        if (fadeIsOpaque(kFadeScreenSlot))
            fadeInScreen(0, 0.0f, 0.0f, 0.0f);
        hidePlayerAvatar();
        playerArm(0);
        dunMenuSlideOut();
        dunEventViewEnter();
        return 60;
    }
    // Read before it is put back to 28, so a special return state holds for one use.
    const int next = dunLoopGetReturnState();
    dunLoopSetReturnState(28);
    // dunBossDefeat can use this id to pick its event; -1 keeps an earlier boss from being taken
    // for the one just beaten.
    dunSetDefeatedBossId(-1);
    dunMenuSlideIn();
    return next;
}

int dunDeathState()
{
    runSetOutcome(1);
    // Frames 0 to 59 stay here, so the death is seen for 60 frames before the loop moves on.
    if (dunLoopGetFrames() < 60)
        return 39;
    const int kind = runGetDungeonKind();
    return kind == 1 || kind == 5 ? 64 : 66;
}

int dunDeathEvent()
{
    // Staying means answering whatever state the loop is in, so this handler does not depend on
    // its own number.
    const int state = dunLoopGetState();
    SubStep& step = work.death;
    if (dunLoopGetFrames() == 0 && !work.deathEventRuns) {
        step.restart();
        work.deathFaded = fadeAlphaAbove(kFadeScreenSlot, 0.01f);
        CHR_BASE* boss = chrGetVorlanth();
        // When the last great boss, index 3, has fallen as well, no death event is started.
        const bool lastBossDown = boss && signedHp(boss) <= 0 && runGetBossIndex() == 3;
        if (lastBossDown || !reqEveStart(8, 2)) {
            // No event will bring the screen back, so a faded screen is cleared here through white
            // in 30 frames.
            if (work.deathFaded) {
                fadeSetColor(kFadeScreenSlot, 1.0f, 1.0f, 1.0f);
                fadeInScreen(30, 1.0f, 1.0f, 1.0f);
            }
            return 66;
        }
        work.deathEventRuns = true;
    }
    // Also reached on the frame that started the event. Once the event is over the overlay is
    // turned on and the white cover removed; removing it does nothing when none was put up.
    if (reqEveUpdate() == 0) {
        work.deathEventRuns = false;
        dunOverlaySetMaster(1);
        dunDeadSkillFadeEnd();
        return 66;
    }
    if (work.deathFaded) {
        // Under a faded screen the event shows over a white cover, which
        // goes once the screen has come back and 120 frames have passed.
        switch (step.sub) {
        case 0:
            // The cover goes up before the screen fade is dropped in 0 frames, or the scene behind
            // would show for a moment.
            dunDeadSkillFadeStart();
            fadeInScreen(0, 1.0f, 1.0f, 1.0f);
            step.go(1);
            break;
        case 1:
            if (fadeIsIdle(kFadeScreenSlot) && step.frames >= 120) {
                dunDeadSkillFadeEnd();
                step.go(2);
            }
            break;
        default:
            break;
        }
    }
    step.tick();
    return state;
}

// Chooses the state after a death first and applies the penalty last, because the choice reads
// progress that the penalty changes.
int dunRunOver()
{
    PC_CHR* player = chrGetPlayer();
    const int kind = runGetDungeonKind();
    CHR_BASE* boss = chrGetVorlanth();
    int next = 0;
    if (kind != 1) {
        next = kind == 5 ? 48 : 47;
    } else if (boss && signedHp(boss) <= 0 && runGetBossIndex() == 3) {
        next = 82;
    } else {
        // The boss alive -- and also a boss other than the last brought to 0
        // hit points, or no boss at all: the penalty runs once and the run
        // ends by the partners that are left.
        bool anyFlag = false;
        for (int c = 1; c <= 11; ++c)
            anyFlag = anyFlag || progIsCharaFlagSet(c) != 0;
        // With none of the flags 1 to 11 set the answer is 82. Otherwise the prologue goes to 49
        // and a normal run to 48.
        next = !anyFlag ? 82 : prologue() ? 49 : 48;
    }
    // Character 11 with flag 96 gets the floor again, whatever was chosen above: 81 is the state
    // of dunFloorRetry. The return comes before deathPenalty, so the bag and the flags are kept.
    if (player->GetChrId() == 11 && progTestFlag(96)) {
        for (int i = 0; i < 6; ++i)
            getOptAvatar(i)->showAll(0);
        return 81;
    }
    optAvatarsReset();
    deathPenalty();
    return next;
}

void dunMoveKeyItemsToStorage()
{
    // Works in two passes: first whole stacks of kinds 21 to 27 go to the storage, then whatever
    // the bag holds beyond the copy made for the run.
    ItemBox* bag = itemGetBag();
    ItemBox* storage = itemGetStorage();
    for (int i = 0; i < bag->GetLength(); ++i) {
        const ItemRecord* item = bag->GetItem(i);
        if (!item || item->id == 0)
            continue;
        const int kind = itemGetDefinition(item->id).kind;
        if (kind < kKeyItemKindFirst || kind > kKeyItemKindLast)
            continue;
        const int count = bag->GetCount(i);
        // The stack leaves the bag only after the storage has taken it; a refused one stays where
        // it is.
        if (storage->CanAdd(*item, count) && storage->Add(*item, false, count))
            bag->RemoveCount(i, false, count);
    }
    // Compacting waits until the loop is over, so that it does not shift slots under the running
    // index.
    bag->Compact();
    bag->Sort();
    storage->Sort();

    ItemBox* tripCopy = itemGetRunCopy();
    for (int i = 0; i < bag->GetLength(); ++i) {
        const ItemRecord* item = bag->GetItem(i);
        if (!item || item->id == 0)
            continue;
        const int copyIndex = tripCopy->FindRecord(*item);
        // A record the copy does not have counts as 0 there, so its whole count is excess. With 2
        // in the copy and 5 in the bag, the excess is 3.
        const int had = copyIndex >= 0 ? tripCopy->GetCount(copyIndex) : 0;
        const int excess = bag->GetCount(i) - had;
        if (excess <= 0)
            continue;
        // Less than the excess may move when the storage stack fills up, so the answer and not the
        // excess is taken out of the bag.
        const int moved = moveExcessToStorage(item->id, excess);
        if (moved > 0)
            bag->RemoveCount(i, false, moved);
    }
    bag->Compact();
    bag->Sort();
    storage->Compact();
    storage->Sort();
}

int dunGoalSequence()
{
    PC_CHR* player = chrGetPlayer();
    // The request is made on the first frame and polled in that same frame; the rewards below wait
    // until it is done.
    if (dunLoopGetFrames() == 0) {
        work.request = ChrEveRequest{};
        chrEveSeqRequest(&work.request, chrEveFile049001(), player, 2);
    }
    chrEveSeqPoll(&work.request);
    if (work.request.done == 0)
        return 40;
    player->CureEffects();
    dunMoveKeyItemsToStorage();
    clearBagDamage();
    progSetFlag(216);
    runSetOutcome(0);
    return 47;
}

int dunLeaveConfirm()
{
    SubStep& step = work.leave;
    if (dunLoopGetFrames() == 0)
        step.restart();
    const int kind = runGetDungeonKind();
    if (step.sub == 0) {
        // Flag 197 passes over the question and sends the loop back to 29, with the floor music
        // started again if none plays.
        if (progTestFlag(197)) {
            mapMdlSetKind(1);
            if (!dunIsMusicPlaying())
                dunChooseFloorMusic();
            return 29;
        }
        // Indexed by the dungeon kind: kind 4 gives 347 and kind 5 gives 346. Entry 0 is not
        // reached, as kinds outside 1 to 5 take 343 directly.
        static constexpr int kTexts[6] = {343, 343, 344, 345, 347, 346};
        const int text = kind >= 1 && kind <= 5 ? kTexts[kind] : 343;
        question->open(1, getTextDataString(text));
        step.go(1);
        step.tick();
        return 43;
    }
    const int answer = question->result();
    if (answer == 0) {
        step.tick();
        return 43;
    }
    // Any answer but 1 counts as a no here, whereas dunGiveUp tests for 6 by name.
    const bool yes = answer == 1;
    // Once the leave event has played, the answer is not acted on here: flag 18 carries a yes and
    // flag 19 a no to dunLeaveEvent, which finishes the matter.
    if (progTestFlag(17) && (kind == 1 || kind == 5)) {
        if (yes) {
            progSetFlag(18);
        } else {
            progSetFlag(19);
            mapMdlSetKind(1);
        }
        return 62;
    }
    if (!yes) {
        mapMdlSetKind(1);
        return 29;
    }
    if (kind == 2)
        runSetExitKind(3);
    achTrigger34();
    runSetOutcome(2);
    chrGetPlayer()->CureEffects();
    restoreBagAndMoney();
    return 47;
}

int dunLeaveEvent()
{
    const int state = dunLoopGetState();
    if (dunLoopGetFrames() == 0) {
        // When no event starts, the code goes straight on to the flags in the same frame instead
        // of waiting for one.
        if (reqEveStart(8, 3))
            return state;
    } else if (reqEveUpdate() != 0) {
        return state;
    }
    // From now on dunLeaveConfirm hands its answer to this handler for kinds 1 and 5.
    progSetFlag(17);
    // The answer flag is cleared once it is used, so it cannot decide a later question. With
    // neither flag set the player has not been asked yet, and 43 opens the question.
    if (progTestFlag(18)) {
        achTrigger34();
        runSetOutcome(2);
        restoreBagAndMoney();
        progClearFlag(18);
        return 47;
    }
    if (progTestFlag(19)) {
        progClearFlag(19);
        return 29;
    }
    return 43;
}

int dunSuspendSave()
{
    // The record has to be built before the save is requested. If either step fails, play goes on
    // in state 29.
    if (dunLoopGetFrames() == 0)
        return saveBuildRecord() && smpSaveDataUtility(4, 0, 0) ? 44 : 29;
    if (!smpIsFinished())
        return 44;
    // Both values must be 0 for the save to count. On anything else the run continues and is not
    // left for the title.
    if (smpGetResult() != 0 || smpGetResultValue() != 0)
        return 29;
    dunSetReturnToTitle(1);
    return 82;
}

int dunGiveUp()
{
    SubStep& step = work.giveUp;
    if (dunLoopGetFrames() == 0) {
        step.restart();
        question->open(1, getTextDataString(508));
        step.go(1);
        step.tick();
        return 45;
    }
    int next = 45;
    switch (step.sub) {
    case 1: {
        // Answer 6 returns to play and 1 starts the fade; any other value, such as 0 for no
        // answer, keeps waiting.
        const int answer = question->result();
        if (answer == 6)
            return 29;
        if (answer == 1) {
            fadeSetColor(kFadeScreenSlot, 0.0f, 0.0f, 0.0f);
            fadeOutScreen(10, 0.0f, 0.0f, 0.0f);
            step.go(2);
        }
        break;
    }
    case 2:
        if (fadeIsIdle(kFadeScreenSlot))
            step.go(3);
        break;
    case 3:
        // 10 frames under the faded screen.
        if (step.frames >= 10) {
            dunSetReturnToTitle(1);
            next = 82;
        }
        break;
    default:
        break;
    }
    step.tick();
    return next;
}

int dunRoomEventExit()
{
    if (dunLoopGetFrames() == 0 && runGetDungeonKind() == 3)
        sndPlayJingle(142);
    // The wait covers any jingle that is playing, not just the one started for kind 3. Without one
    // the run ends on the first frame.
    if (sndIsJinglePlaying())
        return 46;
    chrGetPlayer()->CureEffects();
    restoreBagAndMoney();
    runSetOutcome(3);
    return 47;
}

int dunEventMove()
{
    PC_CHR* player = chrGetPlayer();
    // The player's update carries the rise on (its action runs without input).
    playerUpdate(0);
    // 99 marks the end of the rise. Until then the state is set to 3 if it holds something else,
    // and left alone once it is 3 so that the movement is not disturbed.
    if (player->moveState != 99) {
        if (player->moveState != 3)
            player->moveState = 3;
        return 70;
    }
    player->CureEffects();
    clearBagDamage();
    runSetOutcome(0);
    return 47;
}

int dunBossGoalMessage()
{
    if (dunLoopGetFrames() == 0) {
        presentation().sndPlaySe(74);
        question->open(0, getTextDataString(685));
        return 71;
    }
    if (question->result() == 0)
        return 71;
    runSetOutcome(4);
    return 47;
}

int dunBossGoal()
{
    const int kind = runGetDungeonKind();
    const bool tallyLimit = (prologue() && kind == 1) || (kind == 2 && progTestFlag(366));
    // Nothing to play in these kinds, so the loop goes back to normal play at once.
    if (kind != 1 && !tallyLimit)
        return 28;
    CHR_BASE* boss = chrGetVorlanth();
    if (dunLoopGetFrames() == 0) {
        work.request = ChrEveRequest{};
        chrEveSeqRequest(&work.request, boss ? chrEveBossEntryFile(boss) : nullptr, boss, 2);
        presentation().efcPlayOnChr(kBossGoalEffect, boss);
        // Switched on for the length of the sequence and off again when it is done; a new early
        // return in between would leave it on.
        dunOverlayWork().goalDisplay = 1;
    }
    chrEveSeqPoll(&work.request);
    if (work.request.done == 0)
        return 72;
    dunOverlayWork().goalDisplay = 0;
    // Where the tally limit applies the player falls next, in state 77; in an ordinary run of kind
    // 1 play goes on in 28.
    return tallyLimit ? 77 : 28;
}

int dunPlayerFalls()
{
    PC_CHR* player = chrGetPlayer();
    if (dunLoopGetFrames() == 0) {
        // State and timer are set by hand, so when the loop is back in 28 the player has been in
        // the death state for as long as playerDeathMotionDone asks.
        player->SetState(99);
        player->stateTimer = 0;
    }
    return dunLoopGetFrames() >= kPlayerDeathMotionFrames ? 28 : 77;
}

namespace {

// Every other character back on the cell it was moving to, idle with its
// turn open and not held.
void settleCharacter(CHR_BASE& chr)
{
    if (!chr.IsActive())
        return;
    // moveTo is where the step was heading, so a character caught between two cells is put on its
    // target and not back where it came from.
    const bool moved = chr.position[0] != chr.moveTo[0] || chr.position[1] != chr.moveTo[1] ||
                       chr.position[2] != chr.moveTo[2];
    if (moved)
        for (int i = 0; i < 3; ++i)
            chr.position[i] = chr.moveFrom[i] = chr.moveTo[i];
    chr.SetState(0);
    chr.stateTimer = 0;
    if (!chr.IsTurnActive())
        chr.SetTurnActive(1);
    // Naming the base class calls its own SetHold, whatever a derived class may put in its place.
    chr.CChrTurn::SetHold(0);
}

// The first cell of kind 3 that names the run's great boss (999), by rows.
bool bossStartCell(int* x, int* z)
{
    // The outputs are written only when a cell is found, so the caller has to check the answer
    // first.
    const DungeonMap* map = dunGetMap();
    for (int row = 0; row < kMapSide; ++row)
        for (int column = 0; column < kMapSide; ++column) {
            const MapFileCell& cell = map->fileCells[row * kMapSide + column];
            if (cell.kind == 3 && cell.param[0] == 999) {
                *x = column;
                *z = row;
                return true;
            }
        }
    return false;
}

void returnBossToStart()
{
    CHR_BASE* boss = nullptr;
    for (int i = 0; i < kMapChrSlots && !boss; ++i) {
        CHR_BASE* slot = mapGetChrSlot(i);
        if (slot->IsActive() && chrIsVorlanthEnemy(slot))
            boss = slot;
    }
    int x = 0, z = 0;
    // Without a start cell on the floor the boss stays where it is.
    if (!boss || !bossStartCell(&x, &z))
        return;
    // The grid is told first, because the call needs the old cell that the next two lines
    // overwrite.
    mapMoveChrCells(x, z, boss->cellX, boss->cellZ, boss->GetObjKind(), boss);
    boss->cellX = static_cast<std::int16_t>(x);
    boss->cellZ = static_cast<std::int16_t>(z);
    boss->position[0] = dunCellToWorld(x);
    boss->position[1] = 0.0f;
    boss->position[2] = dunCellToWorld(z);
    // Start and target of the move are set to the new place as well; an old target would still
    // point to where the boss stood.
    for (int i = 0; i < 3; ++i)
        boss->moveFrom[i] = boss->moveTo[i] = boss->position[i];
}

} // namespace

int dunFloorRetry()
{
    SubStep& step = work.retry;
    // Frame 0 only starts the fade to black. The reset below waits until the screen is covered, so
    // the characters are not seen jumping.
    if (dunLoopGetFrames() == 0) {
        step.restart();
        fadeSetColor(kFadeScreenSlot, 0.0f, 0.0f, 0.0f);
        fadeOutScreen(10, 0.0f, 0.0f, 0.0f);
        step.go(1);
        step.tick();
        return 81;
    }
    if (step.sub == 1) {
        if (!fadeIsIdle(kFadeScreenSlot)) {
            step.tick();
            return 81;
        }
        PC_CHR* player = chrGetPlayer();
        showPlayerAvatar();
        // The retry follows a death: the player starts again with full hit
        // points, or the next frame's death check would end it once more.
        player->SetHp(player->GetMaxHp(), 0);
        player->SetState(0);
        player->SetCurrentSkill(0);
        playerSetAction(kActIdle);
        dunChooseFloorMusic();
        dunSetMusicOn(1);
        chrEveRestoreCamera();
        dunMenuSlideIn();
        mapMdlSetKind(1);
        // Has to come before the avatar is moved, since the avatar copies the position the player
        // is given here.
        dunPlacePlayer();
        getPlayerAvatar()->setPosition(player->position[0], player->position[1], player->position[2]);
        for (int i = 0; i < kMapChrSlots; ++i)
            settleCharacter(*mapGetChrSlot(i));
        for (int i = 0; i < kSupportSlots; ++i)
            settleCharacter(*chrGetSupport(i));
        // The reverse of settleCharacter: the player begins with the turn closed and the hold on,
        // while the others have theirs open and released.
        if (player->IsTurnActive())
            player->SetTurnActive(0);
        player->CChrTurn::SetHold(1);
        player->SetDashState(1);
        returnBossToStart();
        fadeInScreen(10, 0.0f, 0.0f, 0.0f);
        return 29;
    }
    step.tick();
    return 81;
}

// ---- the white cover ----

namespace {
// Set while the cover exists. It keeps a second cover from being created and is what
// dunDeadSkillFadeRunning answers from.
Task* deadSkillFadeTask = nullptr;

std::int32_t deadSkillFadeProc(TaskManager*, std::int32_t phase, Task*)
{
    // The task may also be destroyed by something other than dunDeadSkillFadeEnd; clearing the
    // pointer here keeps it from outliving the task.
    if (phase == kTaskPhaseDestroy) {
        deadSkillFadeTask = nullptr;
        return kTaskResultContinue;
    }
    dunDeadSkillFadeDraw();
    return kTaskResultContinue;
}
} // namespace

void dunDeadSkillFadeStart()
{
    if (deadSkillFadeTask != nullptr || TaskRoots::manager == nullptr)
        return;
    deadSkillFadeTask =
        TaskRoots::manager->createTask(TaskRoots::work, 0, "drawDeadSkillFade", 0, -4520, deadSkillFadeProc, nullptr);
}

void dunDeadSkillFadeEnd()
{
    if (deadSkillFadeTask == nullptr || TaskRoots::manager == nullptr)
        return;
    Task* task = deadSkillFadeTask;
    // Cleared before the kill, so the cover counts as gone at once even if the destroy phase runs
    // later.
    deadSkillFadeTask = nullptr;
    TaskRoots::manager->killTask(task);
}

bool dunDeadSkillFadeRunning()
{
    return deadSkillFadeTask != nullptr;
}

void dunDeadSkillFadeDraw()
{
    gptResetWorldMatrix();
    gptSetPrimShader(0);
    gptSetCullMode(0);
    // A 1920 by 1080 rectangle with colour and alpha at 1, so it hides what was drawn before it.
    GptVertex quad[4] = {};
    quadSetRect(quad, sizeof quad, 0.0f, 0.0f, 0.9f, 1920.0f, 1080.0f);
    for (GptVertex& v : quad)
        v.r = v.g = v.b = v.a = 1.0f;
    gptDrawPrim(2, quad, 2, nullptr);
}

// ---- the last-resort skill ----

namespace {

struct LastResortWork {
    // False makes the next call of dunLastResortSkill begin from fresh values. It is cleared when
    // the skill ends.
    bool active = false;
    SubStep step;
    // The camera distance before the skill. The part break sets three times this value each frame;
    // tripling the current distance instead would grow without end.
    float savedDistance = 0.0f;
    bool eventRuns = false;
    bool enemiesRemoved = false;
    bool sequenceStarted = false;
    bool voiced = false;
    int skill = 0;
    int group = 0;
    // Worked out on frame 0 of dunLastResortDamage and printed on frame 2, so it has to outlive
    // the call.
    std::int64_t damage = 0;
    // The part break: the frame its parts came off (-1 before).
    int brokeAt = -1;
    bool breakStarted = false;
};

LastResortWork lastResort;

constexpr int kLastResortSkills[5] = {495, 496, 497, 498, 499};

void partyAvatarsHide()
{
    for (int i = 0; i < 6; ++i)
        getOptAvatar(i)->hideAll();
}

// Whether any part of the great boss is in its attack state.
bool bossPartAttacking(CHR_BASE* boss)
{
    // Walks the chain of parts until it ends; without a boss the loop does not run and the answer
    // is no.
    for (CHR_BASE* part = boss; part; part = part->GetNextPart())
        if (part->GetState() == 4)
            return true;
    return false;
}

// The set skills after a rebuild; skill 495 is learned when none is set.
int chooseLastResortSkill(PC_CHR& player)
{
    player.RebuildSetSkills();
    if (player.GetSetCount() == 0)
        player.AddSkill(495);
    int first = 0;
    for (int i = 0; i < CHR_SKILL::kSetSlots; ++i) {
        const int skill = player.GetSetSkill(i);
        if (skill < 495 || skill > 499)
            continue;
        if (first == 0)
            first = skill;
        // Each skill has its own flag, 181 for 495 up to 185 for 499, so 497 looks at 183. The
        // first set skill with its flag wins; failing that the first one in the range, and failing
        // that 495.
        if (progTestFlag(181 + skill - 495))
            return skill;
    }
    return first != 0 ? first : 495;
}

bool fadeCleared()
{
    return !fadeAlphaAbove(kFadeScreenSlot, 0.01f);
}

bool finishingStep(int skill, int frame)
{
    // The frame is 0 on the first call of a finishing step, where each of them does its one-time
    // work. The default takes skill 499, the only other value chooseLastResortSkill can give.
    switch (skill) {
    case 495: return dunLastResortDamage(frame);
    case 496: return dunLastResortBreakPart(frame);
    case 497: return bossSkillFinale497(frame);
    case 498: return bossSkillFinale498(frame);
    default: return dunLastResortVow(frame);
    }
}

} // namespace

int dunLastResortChosenSkill()
{
    return lastResort.skill;
}

int dunLastResortPartGroup()
{
    return lastResort.group;
}

int dunLastResortSkill()
{
    PC_CHR* player = chrGetPlayer();
    CHR_BASE* boss = chrGetVorlanth();
    SubStep& step = lastResort.step;
    // The setup runs on the first call. The camera distance must be saved here, before the
    // sequences and the finishing steps change it.
    if (!lastResort.active) {
        lastResort = LastResortWork{};
        lastResort.active = true;
        lastResort.savedDistance = mapCamGetDistance();
        dunOverlaySetMaster(0);
        chrClearAllEffects(*player);
        bossReleaseHold();
    }
    switch (step.sub) {
    case 0:
        // Waits until no part of the boss is attacking, so that a blow is not cut off halfway.
        if (!boss || !bossPartAttacking(boss))
            step.go(1);
        break;
    case 1:
        logWithWindow(513, 60);
        step.go(2);
        break;
    case 2:
        if (step.frames >= 60) {
            dunMenuSlideOut();
            mapMdlSetKind(0);
            dunOverlayWork().rangeMarkers = 0;
            step.go(3);
        }
        break;
    case 3:
        if (!lastResort.eventRuns) {
            // If the event does not start, its whole sub-state is skipped, with the removal of the
            // enemies and the white cover.
            if (!reqEveStart(8, 1)) {
                step.go(4);
                break;
            }
            lastResort.eventRuns = true;
            break;
        }
        if (step.frames >= 121 && !lastResort.enemiesRemoved) {
            mapRemoveEnemies();
            dunDeadSkillFadeStart();
            lastResort.enemiesRemoved = true;
        }
        if (reqEveUpdate() == 0)
            step.go(4);
        break;
    case 4: {
        const int skill = chooseLastResortSkill(*player);
        lastResort.skill = skill;
        runSetMarker(skill);
        player->SetCurrentSkill(skill);
        bossResetMotion();
        player->SetEventControlled(1);
        getPlayerAvatar()->playMotion(0, 2, 1.0f);
        partyAvatarsHide();
        if (skill == 497)
            getOptAvatar(5)->reset();
        // Skill 496 takes the extra step 5, which finds the part group to break.
        step.go(skill == 496 ? 5 : 6);
        break;
    }
    case 5:
        lastResort.group = 0;
        // The first set flag from 177 to 180 gives group 0 to 3, so flag 179 means group 2. With
        // none set the group stays 0.
        for (int flag = 177; flag <= 180; ++flag)
            if (progTestFlag(flag)) {
                lastResort.group = flag - 177;
                break;
            }
        step.go(6);
        break;
    case 6:
        // The screen itself turns white in 0 frames before the cover is taken away, so the white
        // is not interrupted.
        fadeSetColor(kFadeScreenSlot, 1.0f, 1.0f, 1.0f);
        fadeOutScreen(0, 1.0f, 1.0f, 1.0f);
        dunDeadSkillFadeEnd();
        step.go(7);
        break;
    case 7:
        if (fadeIsIdle(kFadeScreenSlot))
            step.go(8);
        break;
    case 8: {
        const int skill = lastResort.skill;
        if (!lastResort.sequenceStarted) {
            lastResort.sequenceStarted = true;
            skillNameSetId(skill);
            work.request = ChrEveRequest{};
            chrEveSeqRequest(&work.request, chrEveSkillSeqFile(skill, 1), player, 0);
            chrEveSetPendingId(skill);
            dunOverlayWork().bossRangeTest = 0;
        }
        // The voice waits until the white has cleared, and voiced keeps it to one play. Skill 497
        // uses voice 31 + 2 = 33.
        if (!lastResort.voiced && fadeCleared()) {
            lastResort.voiced = true;
            presentation().voice(VoiceSource::Speaker, player->GetChrId(), 31 + (skill - 495), 1000);
            if (!dunIsMusicPlaying()) {
                dunSetAltMusic(1);
                dunPlayAltMusic();
            }
        }
        chrEveSeqPoll(&work.request);
        if (work.request.done != 0) {
            partyAvatarsHide();
            if (fadeCleared()) {
                dunMenuSlideIn();
                mapMdlSetKind(1);
            }
            dunOverlayWork().rangeMarkers = 1;
            step.go(9);
        }
        break;
    }
    case 9:
        if (finishingStep(lastResort.skill, step.frames))
            step.go(10);
        break;
    default:
        // The camera goes back to the player unless the sequence player keeps hold of it.
        if (chrEveIsCameraKept(chrEveGetPlayer()) == 0) {
            mapCamSetDistance(lastResort.savedDistance);
            mapCamSetTarget(player->position[0], player->position[1], player->position[2]);
        }
        achTrigger12();
        lastResort.active = false;
        // The skill does not save the player: 39 is the state of dunDeathState, and the death
        // takes its course.
        return 39;
    }
    step.tick();
    return 53;
}

std::int64_t dunLastResortDamageAmount()
{
    PC_CHR* player = chrGetPlayer();
    // Six values of 10 give 60 + 6 = 66, and 66 times 9,999,999 is 659,999,934 before the
    // percentages.
    const std::uint64_t sum = static_cast<std::uint64_t>(player->GetAtk()) + player->GetInt() + player->GetDef() +
                              player->GetRes() + player->GetSpd() + player->GetCap() + 6;
    // Products wrap at 64 bits like the game's arithmetic; the cap follows.
    std::uint64_t damage = sum * 9'999'999ull;
    auto scale = [&damage](std::int64_t percent) {
        damage = damage * static_cast<std::uint64_t>(percent) / 100u;
    };
    const int repeats = progGetKind1Repeats();
    // The percentage grows with the repeats: a base of 100 and a step of 10 would give 130 percent
    // after 3 repeats.
    if (repeats > 0)
        scale(static_cast<int>(paramGetFloat(251) * static_cast<float>(repeats) + paramGetFloat(250)));
    // This is a single value, so at most one of the three percentages below applies.
    const int previous = progGetPrevTripResult();
    if (previous == 5)
        scale(static_cast<int>(paramGetFloat(257)));
    if (previous == 3)
        scale(static_cast<int>(paramGetFloat(255)));
    if (previous == 2)
        scale(static_cast<int>(paramGetFloat(253) * static_cast<float>(progCountPartyState2()) + paramGetFloat(252)));
    // A wrapped product can come out negative here; dunLastResortDamage takes that as more than
    // the boss has.
    return static_cast<std::int64_t>(damage);
}

bool dunLastResortDamage(int frame)
{
    if (frame == 0) {
        // The finishing steps record 1 to 5 here, for skills 495 to 499 in that order.
        progSetTripResult(1, 1);
        std::int64_t damage = dunLastResortDamageAmount();
        CHR_BASE* boss = chrGetVorlanth();
        if (boss) {
            const std::int64_t hp = signedHp(boss);
            // A boss with 500 hit points loses 500 at most, and one already below 0 loses nothing.
            if (damage < 0 || damage > hp)
                damage = std::max<std::int64_t>(hp, 0);
            // An invulnerable boss ignores a blow that would bring it down, but a smaller one
            // still counts.
            if (CBattle::IsInvulnerable(boss) && damage >= hp)
                damage = 0;
            boss->SetHp(static_cast<std::uint64_t>(hp - damage), 1);
            if (signedHp(boss) <= 0)
                battleGet().KillCharacter(chrGetPlayer(), boss, 1);
        } else {
            damage = 0;
        }
        lastResort.damage = damage;
    }
    if (frame == 2) {
        char number[32] = {};
        fmtAppendNumberWithCommas(lastResort.damage, number, sizeof number);
        presentLogLine(14, {std::string(number)});
        presentation().msgWindowOpen();
        presentation().msgWindowCloseAfter(60);
    }
    return frame >= 4;
}

bool dunLastResortBreakPart(int frame)
{
    PC_CHR* player = chrGetPlayer();
    CHR_BASE* boss = chrGetVorlanth();
    const int group = lastResort.group;
    if (frame == 0) {
        progSetTripResult(2, 1);
        lastResort.brokeAt = -1;
        // The count is checked before model 0 is asked for. Without a boss or a loaded part there
        // is nothing to break, and the step ends on its first frame.
        CModel* part = mapObjGroupGetCount(group) > 0 ? mapObjGroupGetModel(group, 0) : nullptr;
        if (!boss || !part || !part->hasObject()) {
            achTrigger19();
            return true;
        }
        static constexpr float kSparks[4][3] = {{-2, 2, -2}, {2, 2, -2}, {-2, 2, -1}, {2, 2, -1}};
        for (const auto& offset : kSparks)
            presentation().efcStartAtPos(34, player->position[0] + offset[0], player->position[1] + offset[1],
                                         player->position[2] + offset[2], 1.0f);
        return false;
    }
    if (lastResort.brokeAt < 0) {
        // The sparks play on while the first model's attach state is not 1; the whole group comes
        // off in the frame it is.
        if (mapObjGroupGetModel(group, 0)->getAttachState() != 1)
            return false;
        for (int i = 0; i < mapObjGroupGetCount(group); ++i)
            mapObjGroupGetModel(group, i)->detach();
        for (CHR_BASE* part = boss; part; part = part->GetNextPart())
            if (part->GetNoGridFlag() == 1 && part->GetAiPattern() == group)
                runGet().head.SetPartValue(group, 0);
        progSetPartySlot(player->GetChrId(), group, 2);
        presentLogLine(514, {std::string(boss ? boss->GetName() : "")});
        presentation().msgWindowOpen();
        presentation().msgWindowCloseAfter(60);
        // The wait below counts from this frame: a break on frame 50 ends the step on frame 230.
        lastResort.brokeAt = frame;
    }
    // The camera stands back and follows the boss while the message shows.
    mapCamSetDistance(lastResort.savedDistance * 3.0f);
    if (boss)
        mapCamSetTarget(boss->position[0], boss->position[1], boss->position[2]);
    if (frame - lastResort.brokeAt < 180)
        return false;
    achTrigger19();
    return true;
}

namespace {

// The finales of skills 497 and 498: a step a call, with a frame counter
// that restarts on every step change.
struct FinaleWork {
    int step = 0;
    int frames = 0;
};
FinaleWork finale497, finale498;

// Steps 0 to 3 take one call each and step 4 waits, so with frames counted from 0 the answer
// becomes true on frame 184.
bool finaleStep(FinaleWork& w, int frame, int skill)
{
    if (frame == 0)
        w = FinaleWork{};
    PC_CHR* player = chrGetPlayer();
    int next = w.step;
    switch (w.step) {
    // Skill 497 needs music behind its finale and restarts it when none plays; 498 goes on without
    // that.
    case 0:
        if (skill == 497 && !sndIsBgmPlaying())
            dunRestartMusic();
        next = 1;
        break;
    case 1:
        if (skill == 497) {
            progSetTripResult(3, 1);
            progSetPcChr(*player);
        } else {
            progSetTripResult(4, 1);
        }
        next = 2;
        break;
    case 2: next = 3; break;
    case 3:
        if (skill == 497)
            presentLogLine(517, {std::string(player->GetName())});
        else
            presentLogLine(518);
        presentation().msgWindowOpen();
        presentation().msgWindowCloseAfter(60);
        next = 4;
        break;
    case 4:
        if (w.frames >= 180)
            next = 5;
        break;
    default: return true;
    }
    if (next != w.step) {
        w.step = next;
        w.frames = 0;
    } else if (w.frames < 0x7fffffff) {
        ++w.frames;
    }
    // Tested after the step has changed, so the call that reaches step 5 already answers true.
    return w.step == 5;
}

} // namespace

bool bossSkillFinale497(int frame) { return finaleStep(finale497, frame, 497); }
bool bossSkillFinale498(int frame) { return finaleStep(finale498, frame, 498); }

bool dunLastResortVow(int frame)
{
    if (frame == 0) {
        progSetTripResult(5, 1);
        logWithWindow(519, 60);
    }
    return frame >= 180;
}

// ---- the great boss's defeat ----

namespace {

struct BossDefeatWork {
    bool active = false;
    SubStep step;
    // Progress inside bossFinishStep, apart from the sub-state that dunBossDefeat keeps in step.
    int phase = 0;
    bool asked = false;
};

struct BossFormWork {
    int step = 0;
    // Polls spent waiting for the new model, limited by kWaitLimitFrames.
    int waited = 0;
};

BossDefeatWork defeat;
BossFormWork form;

// With start set, a new request replaces the shared one and is polled in the same call. Without it
// the other arguments are ignored and the running request is polled.
bool requestPolled(const char* name, CHR_BASE* data, int mode, bool start)
{
    if (start) {
        work.request = ChrEveRequest{};
        chrEveSeqRequest(&work.request, name, data, mode);
    }
    chrEveSeqPoll(&work.request);
    return work.request.done != 0;
}

// The boss's end when it is not the last: the enemies go, its defeat
// sequence plays, the floor music changes, it takes its next form and its
// second sequence plays.
bool bossFinishStep(CHR_BASE* boss)
{
    PC_CHR* player = chrGetPlayer();
    const int bossIndex = boss ? chrGetVorlanthIndexOf(boss) : 0;
    SubStep& step = defeat.step;
    // The phases fall through on purpose: when one is done the next starts in the same call,
    // leaving no empty frame between the sequences.
    switch (defeat.phase) {
    case 0:
        dunOverlaySetMaster(0);
        textLogClear();
        presentation().msgWindowCloseAfter(0);
        for (int i = 0; i < kMapChrSlots; ++i) {
            CHR_BASE* slot = mapGetChrSlot(i);
            // Sends the ordinary enemies, object kind 3, to state 99; the great boss is left out
            // because it still has to change form.
            if (slot->IsActive() && slot->GetObjKind() == 3 && !chrIsVorlanthEnemy(slot))
                slot->SetState(99);
        }
        // The answer is not used here, as phase 1 polls the same request right after.
        requestPolled(chrEveBossIntroFile(bossIndex), player, 4, true);
        defeat.phase = 1;
        [[fallthrough]];
    case 1:
        if (!requestPolled(nullptr, nullptr, 0, false))
            return false;
        dunSetForce3(1);
        dunPlayMusic3();
        dunBossFormReset();
        defeat.phase = 2;
        [[fallthrough]];
    case 2:
        if (!dunBossFormStep())
            return false;
        dunResetSlotModels(0, 50);
        requestPolled(chrEveBossFile990(bossIndex), player, 4, true);
        defeat.phase = 3;
        [[fallthrough]];
    default:
        if (!requestPolled(nullptr, nullptr, 0, false))
            return false;
        progClearPartySlots();
        (void)step;
        return true;
    }
}

} // namespace

int dunBossDefeat()
{
    PC_CHR* player = chrGetPlayer();
    CHR_BASE* boss = chrGetVorlanth();
    const int kind = runGetDungeonKind();
    SubStep& step = defeat.step;
    if (!defeat.active) {
        defeat = BossDefeatWork{};
        defeat.active = true;
        // Counted in the setup, so once per defeat however many frames this handler runs. A
        // counter of -1 is left as it is.
        if (kind == 2 && progGetTripCounter() != -1)
            progSetTripCounter(progGetTripCounter() + 1);
    }
    switch (step.sub) {
    case 0:
        bossReleaseHold();
        if (kind == 1) {
            // Without a boss there is nothing to show. The last one, index 3, gets its sequence
            // alone, and an earlier one goes through bossFinishStep to its next form.
            step.go(!boss ? 6 : runGetBossIndex() == 3 ? 3 : 2);
            break;
        }
        if (!defeat.asked) {
            // This sub-state repeats until the message is answered; the mark keeps the box from
            // being opened each frame.
            defeat.asked = true;
            if (kind == 2)
                runSetExitKind(1);
            question->open(0, getTextDataString(kind == 2 ? 686 : 753));
            break;
        }
        if (question->result() != 0)
            step.go(kind == 4 || kind == 5 ? 4 : 6);
        break;
    case 2:
        if (bossFinishStep(boss))
            step.go(6);
        break;
    case 3:
        // The frame count is 0 only on the first call in this sub-state, so the request is made
        // once and then just polled.
        if (requestPolled(chrEveBossIntroFile(boss ? chrGetVorlanthIndexOf(boss) : 0), player, 4, step.frames == 0))
            step.go(6);
        break;
    case 4: {
        if (step.frames == 0) {
            FloorTable& table = floorTable();
            const int floor = runGetFloorId();
            // A floor whose own event is of kind 2 supplies the id; otherwise it is the id of the
            // boss last recorded as defeated.
            const int id = (kind == 4 || kind == 5) && table.GetEventKind(floor) == 2 ? table.GetEventId(floor)
                                                                                      : dunGetDefeatedBossId();
            if (!reqEveStart(4, id)) {
                step.go(6);
                break;
            }
        } else if (reqEveUpdate() == 0) {
            step.go(6);
        }
        break;
    }
    // Sub-state 6, where all the routes above meet.
    default:
        runSetOutcome(0);
        defeat.active = false;
        return 47;
    }
    step.tick();
    return dunLoopGetState();
}

void dunBossFormReset()
{
    form = BossFormWork{};
}

bool dunBossFormStep()
{
    // Without a boss the change counts as done, so bossFinishStep does not wait for it.
    CHR_BASE* boss = chrGetVorlanth();
    if (!boss)
        return true;
    switch (form.step) {
    case 0: {
        mapObjModelsReleaseAll();
        // The next form has the id right after the current one, and its status record supplies
        // scale, model value and range.
        const int id = boss->GetChrId() + 1;
        boss->SetChrId(id);
        const ChrStatusRecord record = chrGetStatusRecord(id);
        boss->SetModelScale(static_cast<float>(record.s32(184)));
        boss->SetModelValue(record.u16(64));
        // Only a boss without a model slot gets one, worked out from the id it had before the
        // change.
        if (boss->modelSlot == -1)
            boss->modelSlot = static_cast<std::int16_t>(chrOffsetId7(id - 1));
        // The old model is released before step 1 loads the new one for the same boss.
        if (CModel* model = getCharaModel(boss->modelSlot))
            model->release();
        vorlanthRecordTable().CopyOut(id, &runGet().head);
        boss->SetRangeTable(record.s16(204));
        boss->SetRangeRow(record.s16(206));
        form.step = 1;
        return false;
    }
    case 1:
        // Asked once, on the first poll; if the load cannot start there is nothing to wait for.
        if (form.waited == 0 && !dunLoadChrModel(boss)) {
            form.step = 2;
            return false;
        }
        ++form.waited;
        if (!mapObjectModelLoaded()) {
            if (form.waited < kWaitLimitFrames)
                return false;
            // A model that never loads counts as loaded, reported.
            presentation().debugLine("boss form: the new model did not load in time; going on without it");
        }
        form.step = 2;
        return false;
    case 2:
        // Answers true while part models are still to be done, so this step repeats until none is
        // left.
        if (dunBossPartModelsStep())
            return false;
        form.step = 3;
        [[fallthrough]];
    default:
        return true;
    }
}

// Drops what a broken-off handler left behind. The finales of 497 and 498 are not cleared here
// because they restart themselves on frame 0, and an installed question port stays in place.
void dunEndingsReset()
{
    work = EndingWork{};
    lastResort = LastResortWork{};
    defeat = BossDefeatWork{};
    form = BossFormWork{};
}
