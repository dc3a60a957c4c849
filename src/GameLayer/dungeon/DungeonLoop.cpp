#include "GameLayer/dungeon/DungeonLoop.h"

#include <climits>
#include <cstdint>

#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/front/LoadingScreen.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/window/Fade.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/DeathCutIn.h"
#include "GameLayer/dungeon/DungeonEndings.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapIcons.h"
#include "GameLayer/dungeon/PartyTurn.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/dungeon/result/DungeonResult.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/SysTouch.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/BattleActSlots.h"
#include "GameLayer/system/DunRunState.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

// The frame of dunMainLoop, in this order:
//   1. the state s and its frames at the frame's start; s is the state the
//      frame count is compared with;
//   2. in state 28 the command input answers a state first (a change
//      restarts the count and becomes the compared state); in state 50 the
//      turn button with an arrow, or a pointer drag, turns the view to the
//      next preset (state 36, likewise restarted and compared);
//   3. the floor load's step of the frame;
//   4. the handler of the state (21..82) answers the next state;
//   5. the checks after a handler, then the frame count (raised while the
//      state stayed, else 0), the view work and the character updates with
//      the compared state, and the area's post effect.
// State 82 ends the run: the frame ends there and the loop answers 0.

namespace {

struct DunLoop {
    int frames = 0;
    int entrySubStep = 0;
    int changeStep = 0;
};

struct RunWords {
    bool resuming = false;
    int escapeMove = 0;
    int itemSummon = 0;
    int flagWord = 0;
    int alternateSet = 0;
    int optionByte = 0;
};

DunLoop loop;
RunWords words;
int pendingRequestEventId = -1;
int loopState = 0;
int loopReturnState = 0;
int loopValue = 0;
bool loopRunning = false;

constexpr int kFirstHandled = 21;
constexpr int kLastHandled = 82;
constexpr int kRunOver = 82;
// The screen's fade to black as a floor is left.
constexpr int kChangeFadeFrames = 5;

int saturatingNext(int frames)
{
    return frames == INT_MAX ? frames : frames + 1;
}

// The view's turn asked for while a skill's target is chosen: the turn
// button held (or the pointer held) with the left or right arrow newly
// pressed (or a drag that way); right wins. 0 when none.
int skillTargetTurn()
{
    constexpr std::uint32_t kTurnButton = 0x4000, kLeft = 0x100, kRight = 0x200;
    const MouseState* pointer = VxPad_GetPointer();
    const bool pointerHolds = pointer != nullptr && pointer->dragging != 0;
    if (VxPad_IsHeld(nullptr, kTurnButton) == 0 && !pointerHolds)
        return 0;
    const float drag = pointerHolds ? pointer->x - pointer->button0PressX : 0.0f;
    if (VxPad_IsTriggered(nullptr, kRight) != 0 || drag > 0.0f)
        return 1;
    if (VxPad_IsTriggered(nullptr, kLeft) != 0 || drag < 0.0f)
        return -1;
    return 0;
}

// ---- the states handled by the loop itself ----

// 21: the floor is set up on the run's first frame.
int stateFloorSetUp()
{
    // The map view shows the floor's map model.
    mapMdlNotifyA();
    mapMdlShow(1);
    // The avatar the full load rebuilt, or the floor change took apart, is
    // put together; every floor shows it.
    CAvatar* avatar = getPlayerAvatar();
    if (avatar->isLoaded() && avatar->isAssembled() == 0)
        avatar->assemble(1.0f);
    avatar->showAll(0);
    // A floor reached by a floor change places its stairs and exits here (the
    // change freed every icon); one the loading screen entered has them.
    bool iconsPlaced = false;
    for (int i = 0; i < kMapIconCount; ++i)
        iconsPlaced = iconsPlaced || iconGet(i)->kind >= 0;
    if (!iconsPlaced)
        dunPlaceMapIcons();
    // The party's avatars, loaded with the floor, join the scene.
    if (partyModelsReady() != 0)
        partyModelsAttach();
    // The view's overlays and the blob shadows come on; the camera looks at
    // the player where the floor placed it.
    dunOverlaySetMaster(1);
    blobShadowsSetEnabled(1);
    const PC_CHR* player = chrGetPlayer();
    mapCamSetTarget(player->position[0], player->position[1], player->position[2]);
    playerUpdate(1);
    const FloorTable& table = floorTable();
    gfxSetClearColor(table.GetClearColour(0), table.GetClearColour(1), table.GetClearColour(2), 1.0f);
    // The map model places its view around the camera anew for this floor;
    // the floor's area light comes on.
    mapMdlNotifyC();
    dunSetAreaLight(1);
    return 22;
}

// 22: the turn order starts; on a fresh floor the omoi points of the run's
// start are kept.
int stateFloorStart()
{
    PC_CHR* player = chrGetPlayer();
    // The status auras come on with the floor: those of the player, the
    // current support and the enemies are shown again.
    efcEnableChrEffects(1);
    player->RefreshEffectVisuals();
    if (CHR_BASE* support = chrGetCurrentSupport(); support != nullptr && support->IsActive())
        support->RefreshEffectVisuals();
    for (int i = 0; i < 50; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr != nullptr && chr->IsActive() && chr->GetObjKind() == 3)
            chr->RefreshEffectVisuals();
    }
    if (!dunIsResuming())
        runSetOmoiAtStart(player->GetOmoi());
    TurnPhaseCtrl::Reset(dunIsResuming());
    playerUpdate(1);
    if (player->GetOmoi() == 0)
        player->SetOmoiBroken(1);
    dunOverlaySetMaster(1);
    fadeInScreen(5, 0.0f, 0.0f, 0.0f);
    // The enemies' routes go by the floor's waypoints; every wanderer starts
    // from the waypoint nearest to it.
    wpBuildGraph();
    wpResetWander();
    dunMenuRefresh();
    return 24;
}

int stateLoadAborted()
{
    return 23;
}

int stateTurnFlow()
{
    // The resumed floor is fully restored once the player's turn flows.
    if (loopState == 27 || loopState == 28)
        dunSetResuming(false);
    return dunTurnFlow();
}

// 32: the message log was asked for; the player's update goes on. The
// text log's mark of a close by the player is taken here.
int stateMessageLog()
{
    playerUpdate(1);
    TextLogState& log = textLogState();
    if (log.closedByPlayer == 1)
        log.closedByPlayer = 0;
    return 29;
}

int stateFloorChangeStart()
{
    loop.frames = 0;
    return 38;
}

// 38: the next floor loads after 30 frames of the change's fade.
int stateFloorChange()
{
    if (loop.frames <= 29)
        return 38;
    return dunChangeFloor() == 0 ? 11 : 38;
}

// 41, 42: a short wait before the end.
int stateEndWaitStart()
{
    loop.frames = 0;
    return 42;
}

int stateEndAfterWait()
{
    if (loop.frames < 10)
        return 42;
    runSetOutcome(0);
    return 47;
}

// 47: the end banner by the outcome; the floor's light goes off with it.
int stateEndBanner()
{
    if (loop.frames == 0) {
        dungeonEndEffectOpen(dunEndEffectTypeOfOutcome(runGetOutcome()));
        dunSetAreaLight(0);
    }
    if (dunEndEffectIsDone() == 0)
        return 47;
    return progTestFlag(0) != 0 ? 49 : 48;
}

// 48: the result screen (the floor record names no floor without one);
// the floor start banner goes back to floor 0.
int stateResultOpen()
{
    dungeonResultOpen();
    dunBannerReset(0);
    return 49;
}

// 49: the result's end; in the prologue's first trip at least 30 frames.
int stateResultWait()
{
    if (!dunResultIsDone())
        return 49;
    if (progTestFlag(0) != 0 && progTestFlag(2) != 0 && loop.frames < 30)
        return 49;
    return 75;
}

// 60, 61: a request event runs with the HUD out of view; after it the view
// comes back and the music goes on (at once when none plays, else after at
// most 60 frames).
int stateRequestEvent()
{
    playerUpdate(1);
    if (reqEveUpdate())
        return 60;
    dunEventViewLeave();
    return 61;
}

int stateRequestEventEnd()
{
    playerUpdate(1);
    if (sndIsBgmPlaying() && loop.frames < 60)
        return 61;
    dunRestartMusic();
    const int next = loopReturnState;
    loopReturnState = 28;
    pendingRequestEventId = -1;
    dunMenuSlideIn();
    dunOmoiStashNotice();
    return next;
}

// 75, 76: the request event the run left pending, then the end.
int statePendingEvent()
{
    if (pendingRequestEventId == -1 || !reqEveStart(4, pendingRequestEventId))
        return kRunOver;
    dunEventViewEnter();
    return 76;
}

int statePendingEventWait()
{
    if (reqEveUpdate())
        return 76;
    dunEventViewLeave();
    return kRunOver;
}

// 54, 55: the player's avatar is rebuilt; its turn flag is set after.
int stateAvatarReload()
{
    return 55;
}

int stateAvatarReady()
{
    chrGetPlayer()->SetTurnFlag(1);
    return 28;
}

int stateEscape()
{
    return 40;
}

// 51: the player's skill effect plays for 30 frames.
int stateSkillEffect()
{
    if (loop.frames == 0)
        efcPlayOnChr(105, chrGetPlayer());
    return loop.frames < 30 ? 51 : 29;
}

// 69: the end object takes the player: the warp's rise (phase 3) from its
// first frame; state 70 waits until the player has risen out of the floor.
int stateEventMoveStart()
{
    PC_CHR* player = chrGetPlayer();
    player->moveState = 3;
    player->stateTimer = 0;
    playerSetAction(kActWarp);
    return 70;
}

// 82: the run is over: the HUD slides out, a camera an action sequence
// still holds is given back, the music stops, a death is counted while the
// count is below 2.
void stateRunOver()
{
    dunMenuSlideOut();
    chrEveRestoreCamera();
    sndStopBgm();
    if (chrGetPlayer()->GetHp() == 0 && runGetCounter(0) < 2)
        runSetCounter(0, runGetCounter(0) + 1);
}

using Handler = int (*)();

Handler handlerOf(int state)
{
    switch (state) {
    case 21: return stateFloorSetUp;
    case 22: return stateFloorStart;
    case 23: return stateLoadAborted;
    case 24: return dunEntrySequence;
    case 25: return dunStateRoomEvent;
    case 26: return dunStateTripEvent;
    case 27:
    case 28:
    case 29: return stateTurnFlow;
    case 30: return dunMenuResult;
    case 31: return dunArrival;
    case 32: return stateMessageLog;
    case 33: return dunFreeCamera;
    case 34: return dunWaitQuickTurn;
    case 35: return dunTurnPresetStep;
    case 36: return dunTurnPresetStepInSkill;
    case 37: return stateFloorChangeStart;
    case 38: return stateFloorChange;
    case 39: return dunDeathState;
    case 40: return dunGoalSequence;
    case 41: return stateEndWaitStart;
    case 42: return stateEndAfterWait;
    case 43: return dunLeaveConfirm;
    case 44: return dunSuspendSave;
    case 45: return dunGiveUp;
    case 46: return dunRoomEventExit;
    case 47: return stateEndBanner;
    case 48: return stateResultOpen;
    case 49: return stateResultWait;
    case 50: return dunSkillUse;
    case 51: return stateSkillEffect;
    case 52: return dunSkillSequence;
    case 53: return dunLastResortSkill;
    case 54: return stateAvatarReload;
    case 55: return stateAvatarReady;
    case 56: return dunItemUse;
    case 57: return dunSkill53Motion;
    case 58: return dunFloorStartEvent;
    case 59: return dunBossDefeat;
    case 60: return stateRequestEvent;
    case 61: return stateRequestEventEnd;
    case 62:
    case 63: return dunLeaveEvent;
    case 64:
    case 65: return dunDeathEvent;
    case 66:
    case 67: return dunRunOver;
    case 68: return dunStateSwitchCell;
    case 69: return stateEventMoveStart;
    case 70: return dunEventMove;
    case 71: return dunBossGoalMessage;
    case 72: return dunBossGoal;
    case 73: return dunBossDefeat;
    case 74: return stateEscape;
    case 75: return statePendingEvent;
    case 76: return statePendingEventWait;
    case 77: return dunPlayerFalls;
    case 78: return dunStateCutInStart;
    case 79: return dunStateCutInShot;
    case 80: return dunStateCutInNext;
    case 81: return dunFloorRetry;
    default: return nullptr;
    }
}

} // namespace

// ---- the loop record ----

int dunLoopGetState() { return loopState; }

int dunLoopSetState(int state)
{
    loopState = state;
    return state;
}

int dunLoopGetFrames() { return loop.frames; }
void dunLoopSetFrames(int frames) { loop.frames = frames; }
int dunLoopGetReturnState() { return loopReturnState; }

int dunLoopSetReturnState(int state)
{
    loopReturnState = state;
    return state;
}

int dunLoopGetEntrySubStep() { return loop.entrySubStep; }
void dunLoopSetEntrySubStep(int step) { loop.entrySubStep = step; }
int dunGetPendingRequestEvent() { return pendingRequestEventId; }
void dunSetPendingRequestEvent(int id) { pendingRequestEventId = id; }
void dunLoopClearValue() { loopValue = 0; }
int dunLoopGetValue() { return loopValue; }
void dunLoopSetValue(int value) { loopValue = value; }

bool dunLoopIsRunning() { return loopRunning; }
void dunLoopSetRunning(bool on) { loopRunning = on; }

void dunLoopReset()
{
    loopRunning = false;
    loop = DunLoop{};
    loopState = loopReturnState = loopValue = 0;
    words = RunWords{};
    pendingRequestEventId = -1;
}

// ---- the frame ----

int dunMainLoop()
{
    loopRunning = true;
    int compared = loopState;
    if (loopState == 28) {
        const int next = dunCommandInput();
        if (next != 28) {
            loop.frames = 0;
            loopState = compared = next;
        }
    } else if (loopState == 50) {
        if (const int direction = skillTargetTurn(); direction != 0) {
            dunSetTurnDirection(direction);
            loop.frames = 0;
            loopState = compared = 36;
        }
    }
    dunFloorLoadUpdate();
    if (loopState == kRunOver) {
        stateRunOver();
        return 0;
    }
    if (loopState >= kFirstHandled && loopState <= kLastHandled)
        if (Handler handler = handlerOf(loopState))
            loopState = handler();
    dunCheckPlayerDeath();
    dunCheckBossGoal();
    dunUpdateMusic();
    loop.frames = loopState == compared ? saturatingNext(loop.frames) : 0;
    dunViewFrame();
    dunUpdateCharacters(compared);
    // The post effect of the area under the camera; the frame's touches last.
    postFxUpdate();
    sysTouchFrameEnd();
    return 1;
}

void dunUpdateCharacters(int previousState)
{
    // While a floor loads, its thread writes the characters and the grid:
    // nothing here touches them until the run's states begin.
    if (loopState < kFirstHandled)
        return;
    // The turn cycle moves once a frame, in the turn flow of states 27-29;
    // here the characters act on the phase it left.
    playerAvatarUpdate();
    partyTurnUpdate();
    partyModelsUpdate();
    // The battle actions' model reloads move on before the enemies look at
    // them; the great bosses' weapons follow the enemies' frame, so that the
    // weapon of one gone this frame goes with it.
    battleActSlotsUpdate();
    enemyPhase();
    weaponPoolUpdate();
    efcUpdateDelayed();
    effectMgr().Update();
    dunUpdateDisplay(previousState);
}

// ---- the floor change ----

int dunChangeFloor()
{
    switch (loop.changeStep) {
    case 0:
        gfxSetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        fadeOutScreen(kChangeFadeFrames, 0.0f, 0.0f, 0.0f);
        loop.changeStep = 1;
        return 1;
    case 1:
        dunSetResuming(false);
        // The great boss's state goes with the run to the next floor; it is
        // taken before its map slot is reset with the others.
        if (CHR_BASE* boss = chrGetVorlanth()) {
            runSetBossHp(boss->GetHp());
            vorlanthRecordTable().StoreRecord(runGet().head);
        }
        for (int i = 0; i < kMapChrSlots; ++i)
            mapGetChrSlot(i)->CChrRegEfc::StopAll();
        sndStopBgm();
        mmStopSE(false);
        getPlayerAvatar()->hideAll();
        optAvatarsHideAll();
        mapReleaseChrSlots();
        // The next floor's objects get models of their own from the same data.
        dunReleaseFollowerModels();
        iconReset();
        mapMdlShow(0);
        // The next floor keeps a map model of its own kind; another kind
        // makes a new one.
        if (floorTable().GetModelKind(runGetStartFloorId()) == floorTable().GetModelKind(runGetFloorId())) {
            mapMdlNotifyB();
        } else {
            mapViewReset();
            dunDestroyMapModels();
        }
        dunRoomEventFloorLeft();
        itemIconsInit(); // the items of the floor left go with it
        blobShadowsSetEnabled(0);
        loop.changeStep = 2;
        return 1;
    case 2:
        loop.changeStep = 3;
        return 1;
    default: {
        const int next = runGetStartFloorId();
        runSetFloorId(next);
        FloorTable& table = floorTable();
        runSetFloorParamA(table.GetFloorValue(next));
        runSetFloorParamB(table.GetLookNumber(next));
        table.SetCurrent(next);
        partySetupForFloor();
        mapObjModelsReleaseAll();
        dunMapReset();
        PC_CHR* player = chrGetPlayer();
        player->SetState(0);
        dunOpenFloorLoading(next);
        dunFloorLoadSetPartEntered(1);
        loop.changeStep = 0;
        return 0;
    }
    }
}

// ---- the run's words ----

void dunGrantExtraMove()
{
    PC_CHR* player = chrGetPlayer();
    player->SetExtraActions(player->GetExtraActions() + 1);
}

bool dunIsResuming() { return words.resuming; }
void dunSetResuming(bool on) { words.resuming = on; }
void dunSetEscapeMove(int value) { words.escapeMove = value; }
int dunGetEscapeMove() { return words.escapeMove; }
void dunSetItemSummon(int value) { words.itemSummon = value; }
int dunGetItemSummon() { return words.itemSummon; }
void dunSetLoopFlagWord(int value) { words.flagWord = value; }
int dunGetLoopFlagWord() { return words.flagWord; }
int dunGetAlternateSet() { return words.alternateSet; }
void dunSetAlternateSet(int value) { words.alternateSet = value; }
void dunClearOptionBytes() { words.optionByte = 0; }

bool dunEventHoldsFloor()
{
    if (chrEveGetState(chrEveGetPlayer()) == 0)
        return true;
    const ReqEveState& event = reqEveGetState();
    return event.block != nullptr || event.cursor != nullptr;
}
