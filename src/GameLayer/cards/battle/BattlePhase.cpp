// The set-up chain, the rule choice, the dice, the turn's start, draw and
// controller, the action dispatch with the summon, fusion and item roads, and
// the end sequence. The field phases of a turn are in BattlePhaseField.cpp,
// the result states in BattleResultStates.cpp.
#include "GameLayer/cards/battle/BattlePhase.h"

#include <cstring>

#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleDeathScan.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleNpc.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleResult.h"
#include "GameLayer/cards/battle/BattleResultWindows.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleStage.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Battle sounds and preloaded effects the chain names.
constexpr int kSoundRuleEffect = 168;
constexpr int kSoundDice = 25;
constexpr int kSoundBanner = 103;
constexpr int kSoundDraw = 75;
constexpr int kSoundTurnEnd = 20;
constexpr int kSoundSummon = 43;
constexpr int kSoundFusion = 9;
constexpr int kEffectBanner = 11;
constexpr int kEffectTurnEnd = 13;
constexpr int kPopupFrames = 80;
constexpr int kRuleChoiceDelay = 60;
constexpr int kRuleDisplayFrames = 600;
constexpr int kCameraFrames = 40;

// The turn work's words: the rule choice's selection, its used choices and
// the chosen one; the castle march's row counter.
enum : int { kWordSelection = 0, kWordUsed = 1, kWordChosen = 2, kWordCastleRow = 3 };

// Null means that batAutoSaveStep falls back on mcAutoSaveSystemData.
BattleAutoSave g_autoSave = nullptr;

std::int32_t go(void* user, SysStateFn next)
{
    // The successor is stored and not called, so whatever the caller set up is in place before it
    // runs. The 0 keeps the battle running.
    batSetNextProc(user, next);
    return 0;
}

std::uint32_t& turnWord(int i)
{
    // Without turn work every index shares this one word. It keeps the returned reference valid,
    // but what is written to it does not belong to a battle. The index itself is not checked.
    static std::uint32_t none = 0;
    BattleTurnWork* work = batGetTurnWork();
    return work != nullptr ? work->words[i] : none;
}

// A wait on something that reports no failure of its own: true once the
// state has waited the project's limit (reported).
bool waitedTooLong(const char* what)
{
    // Asking also advances the state timer, so a state should ask once a frame. The callers put it
    // behind a failed readiness test with &&, which means the count moves only while they are
    // really waiting, and they carry on once it answers true.
    if (batStepStateTimer() < kWaitLimitFrames)
        return false;
    diagPrint("%s : still waiting after %d frames !!\n", what, kWaitLimitFrames);
    return true;
}

bool decidePressed() { return VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0; }

BattlePlayEvent emptyEvent{};
BattlePlayEvent& event()
{
    BattlePlayEvent* e = batGetPlayEvent();
    // With no play event a spare one is blanked on each call, so reads see an empty event and
    // writes to it are gone by the next call.
    return e != nullptr ? *e : (emptyEvent = BattlePlayEvent{});
}

// True only while the turn number and the half-turn flag are both 0; batDrawStep uses it to leave
// out the battle's first draw.
bool firstTurnOfBattle() { return batGetTurnNumber() == 0 && batGetHalfTurnFlag() == 0; }

int battlePhaseCurrentPlayer() { return static_cast<int>(batGetCurrentPlayer()); }

// ---- set-up chain --------------------------------------------------------------------------------

std::int32_t setupStopMusic(void* user);
std::int32_t setupWaitCapture(void* user);
std::int32_t setupLoadStage(void* user);
std::int32_t setupSheets(void* user);
std::int32_t setupEffects(void* user);
std::int32_t setupWaitEffects(void* user);
std::int32_t setupPictures(void* user);
std::int32_t setupDeal(void* user);
std::int32_t setupCapture(void* user);
std::int32_t setupTo2D(void* user);
std::int32_t setupShow(void* user);
std::int32_t setupWaitSteady(void* user);
std::int32_t setupRule(void* user);
std::int32_t setupWaitRuleEffect(void* user);
std::int32_t setupWaitRuleEffectEnd(void* user);
std::int32_t setupToDice(void* user);

std::int32_t setupStopMusic(void* user)
{
    // Head of the set-up chain. The steps run in the order they are declared above, each naming
    // the next, so a new step is inserted by changing what its predecessor passes to go.
    gameStopBGM(true);
    return go(user, setupWaitCapture);
}

std::int32_t setupWaitCapture(void* user)
{
    // Either the capture is ready or the wait limit has run out; the chain goes on in both cases,
    // so a lost capture cannot hold up the battle.
    if (!partShiftEffectIsCaptureReady() && !waitedTooLong("batProcStart : capture"))
        return 0;
    return go(user, setupLoadStage);
}

std::int32_t setupLoadStage(void* user)
{
    batSetNextProc(user, batProcLoadStage);
    // Works like a call: batProcLoadStage runs as the next state and setupSheets is stored as the
    // state to resume afterwards. ruleClose shows the other half, batResumeProc.
    batSetReturnProc(user, setupSheets);
    return 0;
}

std::int32_t setupSheets(void* user)
{
    batCreateScreenCapture();
    batLoadBattleSheet();
    batLoadNumberSheet();
    return go(user, setupEffects);
}

std::int32_t setupEffects(void* user)
{
    batLoadBattleEffects();
    return go(user, setupWaitEffects);
}

std::int32_t setupWaitEffects(void* user)
{
    // The sounds and pictures are not requested until the effects are in, or until the limit has
    // passed.
    if (!batAreBattleEffectsLoaded() && !waitedTooLong("batProcStart : effects"))
        return 0;
    batLoadBattleSound();
    return go(user, setupPictures);
}

std::int32_t setupPictures(void* user)
{
    batLoadAllPictures();
    return go(user, setupDeal);
}

std::int32_t setupDeal(void* user)
{
    // Statuses and hands are filled before the draw tasks below exist, so their first frame
    // already has something to show.
    batStartDeal();
    batCreateDrawFieldTask();
    batCreateDrawParamTask();
    batCreateDrawCardTask();
    batSetPostEffect(true);
    return go(user, setupCapture);
}

std::int32_t setupCapture(void* user)
{
    // The picture is taken in a state of its own, before setupTo2D turns off the stage and the
    // unit models.
    batCaptureScreen();
    return go(user, setupTo2D);
}

std::int32_t setupTo2D(void* user)
{
    // False, because setupCapture has just taken the picture.
    batScreenTo2D(false);
    return go(user, setupShow);
}

std::int32_t setupShow(void* user)
{
    keyGuideShow();
    batOpenInfoWindow();
    // Ends the transition that battlePartMain started in its create phase. The key guide and info
    // window are opened before it, so they are there when the screen appears.
    partShiftEffectEnd();
    batPlayBattleBGM();
    if (batIsNetworkBattle())
        batSetNamePlatesEnabled(true);
    return go(user, setupWaitSteady);
}

std::int32_t setupWaitSteady(void* user)
{
    if (!partShiftEffectIsSteady() && !waitedTooLong("batProcStart : transition"))
        return 0;
    // The field stays a flat picture until the transition is steady, and only then do the stage
    // and units draw again.
    batScreenTo3D();
    // The orbit goes on through the rule display; batProcPhaseFastSetFastPlayer switches it off.
    batSetCameraOrbit(true, 0.25f);
    return go(user, setupRule);
}

std::int32_t setupRule(void* user)
{
    batLoadAbilityEffect(0);
    batSetNextProc(user, batProcRule);
    // The rule steps run as a sub-chain and come back here through batResumeProc. The network road
    // is the exception: it ends in batProcIdle and does not resume.
    batSetReturnProc(user, setupWaitRuleEffect);
    return 0;
}

std::int32_t setupWaitRuleEffect(void* user)
{
    if (!batStartAbilityEffect() && !waitedTooLong("batProcStart : ability effect"))
        return 0;
    batPlaySE(kSoundRuleEffect);
    return go(user, setupWaitRuleEffectEnd);
}

std::int32_t setupWaitRuleEffectEnd(void* user)
{
    // One call both asks and releases: it answers false while the effect still plays. This wait
    // has no frame limit.
    if (!batReleaseAbilityEffectIfDone())
        return 0;
    return go(user, setupToDice);
}

std::int32_t setupToDice(void* user)
{
    if (batIsNetworkBattle())
        return 0;
    return go(user, batProcDice);
}

// ---- pre-battle rules ------------------------------------------------------------------------------

std::int32_t ruleEffectStarted(void* user);
std::int32_t ruleOpenChoice(void* user);
std::int32_t ruleChoose(void* user);
std::int32_t ruleApply(void* user);
std::int32_t ruleWaitEffectEnd(void* user);
std::int32_t ruleShowResults(void* user);
std::int32_t ruleWaitOk(void* user);
std::int32_t ruleClose(void* user);
std::int32_t ruleNetworkWait(void* user);
std::int32_t ruleNetworkSave(void* user);

bool ruleChoiceOf(EnemyRuleChoice* choice)
{
    // The choice always comes from player 1's rule record, that is, from the opponent.
    return dbGetEnemyRootRuleChoice(batGetRuleRecord(batGetPlayerData(1)), choice);
}

int usedChoices(const EnemyRuleChoice& choice)
{
    int used = 0;
    // Minus one marks an unused slot: the values 3, -1, 5 count as two used choices.
    for (std::int32_t value : choice.values)
        used += value != -1 ? 1 : 0;
    return used;
}

std::int32_t ruleStart(void* user)
{
    EnemyRuleChoice choice{};
    // Without a rule record or choice data the caller is resumed at once, and not even the rule
    // results are shown.
    if (batGetRuleRecord(batGetPlayerData(1)) == nullptr || !ruleChoiceOf(&choice)) {
        batResumeProc(user);
        return 0;
    }
    const int used = usedChoices(choice);
    // Nothing to choose, so the effect and the choice window are left out. The results open in
    // this same step, because the state is called directly and not through go.
    if (choice.kind == 0 || used == 0)
        return ruleShowResults(user);
    // The words carry the choice from state to state: the number of used slots is written here,
    // and ruleChoose checks the answer against it.
    turnWord(kWordSelection) = 0;
    turnWord(kWordUsed) = static_cast<std::uint32_t>(used);
    batLoadAbilityEffect(8);
    return go(user, ruleEffectStarted);
}

std::int32_t ruleEffectStarted(void* user)
{
    if (!batStartAbilityEffect() && !waitedTooLong("batProcRule : ability effect"))
        return 0;
    batSetAbilityEffectPos(0.0f, -160.0f, 0.0f);
    return go(user, ruleOpenChoice);
}

std::int32_t ruleOpenChoice(void* user)
{
    // Gives the effect 60 frames before the window covers the screen.
    if (batStepStateTimer() < kRuleChoiceDelay)
        return 0;
    EnemyRuleChoice choice{};
    ruleChoiceOf(&choice);
    // The text follows whose rule the choice changes, as in ruleApply: kind 1 is player 0 alone,
    // kind 2 player 1 alone, and other kinds change both.
    const int text = choice.kind == 1 ? 21 : choice.kind == 2 ? 22 : 20;
    batOpenRuleChoice(dbGetStrBattle(text), &choice, static_cast<int>(turnWord(kWordUsed)),
                      static_cast<int>(turnWord(kWordSelection)));
    return go(user, ruleChoose);
}

std::int32_t ruleChoose(void* user)
{
    const int chosen = batRuleChoiceInput();
    // A negative answer means no button yet. The upper bound keeps the chosen number within the
    // used choices, which ruleApply relies on to find a slot.
    if (chosen < 0 || chosen >= static_cast<int>(turnWord(kWordUsed)))
        return 0;
    turnWord(kWordChosen) = static_cast<std::uint32_t>(chosen);
    batCloseRuleChoice();
    batSetAbilityEffectFlag(0, 1);
    return go(user, ruleApply);
}

std::int32_t ruleApply(void* user)
{
    EnemyRuleChoice choice{};
    ruleChoiceOf(&choice);
    // The chosen button is the n-th used choice.
    int n = static_cast<int>(turnWord(kWordChosen));
    int slot = 0;
    // Unused slots must not count down n, hence the order of the two tests. With the values -1, 4,
    // 7 and button 1, slot 0 is passed, slot 1 lowers n from 1 to 0, and slot 2 matches, giving 7.
    for (; slot < 3; ++slot)
        if (choice.values[slot] != -1 && n-- == 0)
            break;
    if (slot < 3) {
        const int item = static_cast<int>(choice.ruleItem);
        // Each test excludes one kind: kind 1 leaves player 1's rule alone, kind 2 leaves player
        // 0's, and any other kind writes both.
        if (choice.kind != 2)
            dbSetRuleValue(batGetRule0(), item, choice.values[slot]);
        if (choice.kind != 1)
            dbSetRuleValue(batGetRule1(), item, choice.values[slot]);
        // batStartDeal initialised both statuses before this choice was made, so they are set up
        // again now that a rule value has changed.
        batInitStatus(batGetStatus0(), 0);
        batInitStatus(batGetStatus1(), 1);
        // Taken by slot, like the value, and not by button number: button 1 in a list with an
        // unused first slot reads bonus 2.
        batSetRuleBonus(choice.bonuses[slot]);
    }
    return go(user, ruleWaitEffectEnd);
}

std::int32_t ruleWaitEffectEnd(void* user)
{
    if (!batReleaseAbilityEffectIfDone() && !waitedTooLong("batProcRule : ability effect end"))
        return 0;
    return ruleShowResults(user);
}

std::int32_t ruleShowResults(void* user)
{
    batOpenRuleResult(0, 0);
    batOpenRuleResult(1, 2);
    batOpenOkButton();
    keyGuideSetPrefix(dbGetStrBattle(23));
    return go(user, ruleWaitOk);
}

// The rule display waits for OK, the decide button, or 600 frames.
bool ruleDisplayDone()
{
    // Requested on each frame of the wait. The timer is stepped last in the test below, so it
    // advances only on frames without a press, and the display ends once the count has passed 600.
    keyGuideRequest(0);
    if (!batOkButtonHit() && !decidePressed() && batStepStateTimer() <= kRuleDisplayFrames)
        return false;
    // The sound is played for the time-out as well as for a press.
    wndPlaySound(0);
    return true;
}

std::int32_t ruleWaitOk(void* user) { return ruleDisplayDone() ? go(user, ruleClose) : 0; }

std::int32_t ruleClose(void* user)
{
    // Also the road of the battle kinds without a rule display, where batProcRule calls it
    // directly; the closing calls are then made with nothing opened by this chain.
    batCloseRuleChoice();
    batCloseRuleResults();
    batCloseOkButton();
    keyGuideClearPrefix();
    batResumeProc(user);
    return 0;
}

std::int32_t ruleNetwork(void* user)
{
    batOpenOkButton();
    keyGuideSetPrefix(dbGetStrBattle(23));
    // Only player 0's result is opened on this road, where ruleShowResults opens one for each
    // side.
    batOpenRuleResult(0, 1);
    return go(user, ruleNetworkWait);
}

std::int32_t ruleNetworkWait(void* user)
{
    if (!ruleDisplayDone())
        return 0;
    batCloseRuleResults();
    batCloseOkButton();
    return go(user, ruleNetworkSave);
}

std::int32_t ruleNetworkSave(void* user)
{
    // Called once a frame while the save reports busy. Any other answer moves on, so a failed save
    // does not stop the chain.
    if (batAutoSaveStep() == kMcBusy)
        return 0;
    return go(user, batProcIdle);
}

// ---- dice --------------------------------------------------------------------------------------------

std::int32_t diceCapture(void* user);
std::int32_t diceOpening(void* user);
std::int32_t diceEffectStarted(void* user);
std::int32_t diceEffectStopped(void* user);
std::int32_t diceCutinLoad(void* user);
std::int32_t diceFirstEffect(void* user);
std::int32_t diceFirstEffectStarted(void* user);
std::int32_t diceCutinStarted(void* user);
std::int32_t diceFirstEffectStopped(void* user);
std::int32_t diceCutinFinished(void* user);

std::int32_t diceCapture(void* user)
{
    // Waits for the screen shot that batProcPhaseFastSetFastPlayer asked for.
    if (!partShiftEffectIsCaptureReady() && !waitedTooLong("batProcPhaseFastSetFastPlayer : capture"))
        return 0;
    partShiftEffectStartNoCapture(0);
    return go(user, diceOpening);
}

std::int32_t diceOpening(void* user)
{
    // The camera jumps back to its defaults between the start and the end of the transition, so
    // the jump falls within it.
    batResetCamera();
    partShiftEffectEnd();
    return go(user, diceEffectStarted);
}

std::int32_t diceEffectStarted(void* user)
{
    // The effect was loaded in batProcPhaseFastSetFastPlayer, as number 1 or 2 depending on who
    // won the roll.
    if (!batStartAbilityEffect() && !waitedTooLong("batProcPhaseFastSetFastPlayer : ability effect"))
        return 0;
    batPlaySE(kSoundDice);
    batCameraHome(50);
    return go(user, diceEffectStopped);
}

std::int32_t diceEffectStopped(void* user) { return batReleaseAbilityEffectIfDone() ? go(user, diceCutinLoad) : 0; }

std::int32_t diceCutinLoad(void* user)
{
    // A cut-in that cannot be loaded is passed over.
    if (!batLoadEffectCutin(batGetCutin(battlePhaseCurrentPlayer()), 1))
        diagPrint("batProcPhaseFastSetFastPlayer : cut-in not loaded !!\n");
    return go(user, diceFirstEffect);
}

std::int32_t diceFirstEffect(void* user)
{
    // The second effect also tells who begins: 6 for player 0, 7 for player 1.
    batLoadAbilityEffect(battlePhaseCurrentPlayer() == 1 ? 7 : 6);
    return go(user, diceFirstEffectStarted);
}

std::int32_t diceFirstEffectStarted(void* user)
{
    if (!batStartAbilityEffect() && !waitedTooLong("batProcPhaseFastSetFastPlayer : first effect"))
        return 0;
    return go(user, diceCutinStarted);
}

std::int32_t diceCutinStarted(void* user)
{
    if (!batStartCutins() && !waitedTooLong("batProcPhaseFastSetFastPlayer : cut-in"))
        return 0;
    return go(user, diceFirstEffectStopped);
}

std::int32_t diceFirstEffectStopped(void* user) { return batReleaseAbilityEffectIfDone() ? go(user, diceCutinFinished) : 0; }

// The first turn starts only when the cut-ins have finished; this wait and the one for the effect
// above have no frame limit.
std::int32_t diceCutinFinished(void* user) { return batFinishCutins() ? go(user, batProcFirstTurn) : 0; }

// ---- turn start ---------------------------------------------------------------------------------------

std::int32_t turnNetworkWait(void* user);
std::int32_t turnBannerEnd(void* user);
std::int32_t turnMana(void* user);
std::int32_t turnCommandWindows(void* user);
std::int32_t turnWaitHandStrip(void* user);
std::int32_t turnToController(void* user);

std::int32_t turnNetworkWait(void* user) { return batIsNetworkBattle() ? 0 : go(user, turnBannerEnd); }

std::int32_t turnBannerEnd(void* user)
{
    // batProcTurnBanner starts this effect only in the first half of a turn. In the second half
    // this tests an effect that was not started for it.
    if (!batIsEffectStopped(kEffectBanner))
        return 0;
    batSetTurnBanner(false);
    return go(user, turnMana);
}

std::int32_t turnMana(void* user)
{
    BattleStatus* status = batGetStatusCurrent();
    const int before = batGetMana(status);
    batGainTurnMana(status);
    // Shows the difference and not a fixed amount: mana going from 3 to 5 shows 2, so a smaller
    // real gain also shows as such.
    batShowManaChange(battlePhaseCurrentPlayer(), batGetMana(status) - before);
    return go(user, batProcTurnDraw);
}

std::int32_t turnCommandWindows(void* user)
{
    // False, because batProcTurnDraw took the picture one state earlier.
    batScreenTo2D(false);
    batOpenCommandWindows();
    return go(user, turnWaitHandStrip);
}

std::int32_t turnWaitHandStrip(void* user)
{
    const BattleHandList* list = batGetHandList();
    // A missing hand list skips the wait altogether; otherwise the opened flag or the wait limit
    // ends it.
    if (list != nullptr && (list->flags & kHandListOpened) == 0 && !waitedTooLong("batProcTurnDraw : hand strip"))
        return 0;
    // A network player goes round batProcDraw, so batDrawStep does not run for that side.
    return go(user, batGetController(batGetPlayerData(battlePhaseCurrentPlayer())) == kBattleNetwork ? turnToController : batProcDraw);
}

std::int32_t turnToController(void* user) { return batIsNetworkBattle() ? 0 : go(user, batProcTurnController); }

// ---- the human turn ------------------------------------------------------------------------------------

std::int32_t humanPreview(void* user);
std::int32_t humanToCommand(void* user);

std::int32_t humanPreview(void* user)
{
    // This state is also where batProcNextTurn brings a human back after an item, so it must not
    // assume a fresh turn.
    batTurnTimeCheck(false);
    batUpdateCardPreview();
    return go(user, humanToCommand);
}

std::int32_t humanToCommand(void* user) { return batIsNetworkBattle() ? 0 : go(user, batProcCommandLoop); }

// ---- action dispatch ------------------------------------------------------------------------------------

std::int32_t actionScan(void* user);
std::int32_t summonWaitPicture(void* user);
std::int32_t summonWaitModel(void* user);
std::int32_t summonWaitDropIn(void* user);
std::int32_t summonShow(void* user);
std::int32_t summonWaitLeave(void* user);
std::int32_t summonWaitAnime(void* user);
std::int32_t summonAbility(void* user);
std::int32_t summonAbilityRun(void* user);
std::int32_t fusionWaitPicture(void* user);
std::int32_t fusionShow(void* user);
std::int32_t fusionWaitLeave(void* user);
std::int32_t itemAbilityRun(void* user);
std::int32_t itemReturn(void* user);

std::int32_t actionScan(void* user)
{
    // Every action of the dispatch ends up here. The ability scan runs as a sub-chain, and
    // batProcActionResolve then decides where the turn goes.
    batSetNextProc(user, batProcAbilityScan);
    batSetReturnProc(user, batProcActionResolve);
    return 0;
}

// The summon: the camera to the new unit, its big picture, its model and
// the pop-up, the placement effect, then its summon ability.
std::int32_t summonStart(void* user)
{
    batCameraToEventUnit();
    // The previous big picture is let go before the next one is loaded; the fusion road does the
    // same.
    batReleaseBigPicture();
    batLoadBigPicture(event().card);
    return go(user, summonWaitPicture);
}

std::int32_t summonWaitPicture(void* user)
{
    // A picture that has no path or failed is passed over.
    if (!batIsBigPictureSettled() && !waitedTooLong("batProcActionDispatch : big picture"))
        return 0;
    // The model is requested only after the picture has settled, and the pop-up begins while it is
    // still loading.
    batLoadUnitModel(event().unit);
    batPlayEventBegin(false);
    return go(user, summonWaitModel);
}

std::int32_t summonWaitModel(void* user)
{
    if (!batWaitUnitModel(event().unit))
        return 0;
    // Needs the model, which has just arrived. The load runs on behind the pop-up, and
    // summonWaitAnime collects it afterwards.
    batLoadUnitAnime(event().unit);
    batPlaySE(kSoundSummon);
    return go(user, summonWaitDropIn);
}

std::int32_t summonWaitDropIn(void* user)
{
    // The same question is asked twice on this road: here for the pop-up's arrival after
    // batPlayEventBegin, and in summonWaitLeave for its departure after batPlayEventDone.
    if (!batPlayEventFlag3())
        return 0;
    batShowPlayEvent();
    return go(user, summonShow);
}

std::int32_t summonShow(void* user)
{
    // The 80 frames are counted in this state, after the drop-in, so a slow arrival does not
    // shorten the time the card can be read.
    if (batStepStateTimer() < kPopupFrames)
        return 0;
    batPlayEventDone();
    return go(user, summonWaitLeave);
}

std::int32_t summonWaitLeave(void* user)
{
    if (!batPlayEventFlag3())
        return 0;
    batPlayEventReset();
    return go(user, summonWaitAnime);
}

std::int32_t summonWaitAnime(void* user)
{
    // The effect and the big picture stay up until the animation is there, because batPlayUnitIdle
    // may follow after the ability.
    if (!batWaitUnitLoadAnime(event().unit))
        return 0;
    batStopPlayEventEffect();
    batReleaseBigPicture();
    return go(user, summonAbility);
}

std::int32_t summonAbility(void* user)
{
    AbilityWork* work = batGetAbilityWork();
    BattleUnit* unit = event().unit;
    batAbilityClear(work);
    const std::uint8_t* ability = batGetUnitAbility(kAbilitySummon, battlePhaseCurrentPlayer(), unit);
    // A unit without a summon ability goes straight to the scan, leaving the work cleared.
    if (work == nullptr || ability == nullptr || unit == nullptr)
        return go(user, actionScan);
    // The work record is how the ability learns its task: who acts, what triggered it, the unit it
    // comes from and the cell it starts at. It has to be complete before batAbilityRun is first
    // called.
    work->side = battlePhaseCurrentPlayer();
    work->trigger = kAbilitySummon;
    work->source = unit;
    work->ability = ability;
    work->column = unit->column;
    work->row = unit->row;
    return go(user, summonAbilityRun);
}

std::int32_t summonAbilityRun(void* user)
{
    BattlePartState* part = batGetPartState();
    // The ability advances one step per call and answers true when it has finished; until then
    // this state repeats.
    if (part == nullptr || !batAbilityRun(&part->state))
        return 0;
    // The unit goes back to its idle animation before the ability's resources are released.
    batPlayUnitIdle(event().unit);
    batAbilityRelease();
    return go(user, actionScan);
}

// The fusion: the camera to the unit, the fused card's big picture and pop-up.
std::int32_t fusionStart(void* user)
{
    batCameraToEventUnit();
    batReleaseBigPicture();
    batLoadBigPicture(event().card);
    return go(user, fusionWaitPicture);
}

std::int32_t fusionWaitPicture(void* user)
{
    if (!batIsBigPictureSettled() && !waitedTooLong("batProcActionDispatch : big picture"))
        return 0;
    // Unlike a summon, no unit model or animation is loaded on this road, so the pop-up can be
    // shown in the same step as it begins.
    batPlayEventBegin(true);
    batShowPlayEvent();
    return go(user, fusionShow);
}

std::int32_t fusionShow(void* user)
{
    // The timer is stepped before the flag is looked at, so arrival and reading time overlap: the
    // pop-up stays for 80 frames, or longer if it has not arrived by then.
    const std::int32_t frames = batStepStateTimer();
    if (frames < kPopupFrames || !batPlayEventFlag3())
        return 0;
    batPlaySE(kSoundFusion);
    batPlayEventDone();
    return go(user, fusionWaitLeave);
}

std::int32_t fusionWaitLeave(void* user)
{
    if (!batPlayEventFlag3())
        return 0;
    batPlayEventReset();
    batStopPlayEventEffect();
    batReleaseBigPicture();
    // Counted for player 0 alone; a fusion by the other side unlocks nothing.
    if (battlePhaseCurrentPlayer() == 0)
        VxTrophyUnlock29();
    return go(user, actionScan);
}

// An item: its ability at the chosen cell, then the same player acts again.
std::int32_t itemStart(void* user)
{
    AbilityWork* work = batGetAbilityWork();
    batAbilityClear(work);
    // For an item event, value holds the item id, while a and b hold the column and row of the
    // chosen cell.
    const std::uint8_t* ability = dbGetItemAbility(dbGetItemRootById(event().value));
    if (work == nullptr || ability == nullptr)
        return go(user, actionScan);
    work->side = battlePhaseCurrentPlayer();
    work->trigger = kAbilityItem;
    // An item does not come from a unit, so the ability has only the cell to work from.
    work->source = nullptr;
    work->ability = ability;
    work->column = event().a;
    work->row = event().b;
    return go(user, itemAbilityRun);
}

std::int32_t itemAbilityRun(void* user)
{
    BattlePartState* part = batGetPartState();
    if (part == nullptr || !batAbilityRun(&part->state))
        return 0;
    batAbilityRelease();
    return go(user, actionScan);
}

std::int32_t itemReturn(void* user)
{
    // The 3D view is captured here and then replaced by the flat picture, which is why
    // batScreenTo2D gets false. batProcNextTurn does not change the player or draw a card.
    batCaptureScreen();
    batScreenTo2D(false);
    batOpenCommandWindows();
    return go(user, batProcNextTurn);
}

std::int32_t networkReturn(void* user)
{
    batReopenInfoWindows();
    batClearPlayEvent();
    batUpdateCardPreview();
    return go(user, batProcNetwork);
}

// ---- end sequence ------------------------------------------------------------------------------------------

std::int32_t endCutinsStarted(void* user);
std::int32_t endEffectStopped(void* user);
std::int32_t endClose(void* user);
std::int32_t endTo2D(void* user);

std::int32_t endCutinsStarted(void* user)
{
    if (!batStartCutins() && !waitedTooLong("batProcEndMessage : cut-in"))
        return 0;
    return go(user, endEffectStopped);
}

// Has no frame limit: the closing steps wait until the end effect has been played and released.
std::int32_t endEffectStopped(void* user) { return batReleaseAbilityEffectIfDone() ? go(user, endClose) : 0; }

std::int32_t endClose(void* user)
{
    batCloseInfoWindow();
    keyGuideHide();
    // The field has to be captured now, as endTo2D shows this picture and then releases the models
    // behind it.
    batCaptureScreen();
    batCloseAllWindows();
    return go(user, endTo2D);
}

std::int32_t endTo2D(void* user)
{
    batScreenTo2D(false);
    batSetPostEffect(false);
    // Released only after batScreenTo2D has stopped them being drawn. batReleaseAll makes both
    // model releases again on the way out, so they have to bear a second call.
    batReleaseUnitModels();
    batReleaseStageModels();
    keyGuideClearPrefix();
    keyGuideSetLayout(0);
    batSetNextProc(user, batProcResultCompute);
    // The result states run as a sub-chain, and the battle leaves through batProcExit when they
    // resume.
    batSetReturnProc(user, batProcExit);
    return 0;
}

} // namespace

// ---- shared steps ----------------------------------------------------------------------------------------

void batScreenTo2D(bool capture)
{
    // The capture has to come first: the lines below take the stage and the units off the screen.
    if (capture)
        batCaptureScreen();
    batFieldSetFlag1();
    batSetStageDrawType(false);
    batSetUnitModelsDrawType(false);
    batSetPostEffect(false);
}

void batScreenTo3D()
{
    // Undoes batScreenTo2D switch by switch; a switch added to one of the two belongs in the other
    // as well.
    batFieldClearFlag1();
    batSetStageDrawType(true);
    batSetUnitModelsDrawType(true);
    batSetPostEffect(true);
}

int batAutoSaveStep() { return g_autoSave != nullptr ? g_autoSave() : mcAutoSaveSystemData(); }

BattleAutoSave batSetAutoSave(BattleAutoSave step)
{
    // The previous step is handed back so that a caller can restore it later; setting null brings
    // back the default save.
    const BattleAutoSave previous = g_autoSave;
    g_autoSave = step;
    return previous;
}

void batDrawStep()
{
    if (firstTurnOfBattle())
        return;
    const int p = battlePhaseCurrentPlayer();
    BattleCardList* deck = batGetDeckCurrent();
    BattleCardList* hand = batGetHandCurrent();
    // Without a deck or hand nothing is drawn and nobody loses for it.
    if (deck == nullptr || hand == nullptr)
        return;
    BattleCardEntry card{};
    bool drawn = batDrawCard(deck, &card);
    const BattleRule* rule = batGetRuleCurrent();
    // Rule flag bit 4 lets an empty deck be refilled from the discard pile once per draw.
    if (!drawn && rule != nullptr && (rule->flags & (1u << 4)) != 0) {
        // The discard pile becomes the deck, each card shuffled in.
        BattleCardList* pile = batGetDiscardCurrent();
        const int count = batGetCardCount(pile);
        // The count is fixed before the loop because the pile shrinks as it runs. Slot 0 is always
        // the one taken, and compacting moves the next card into it: three cards give three
        // rounds. An entry with id 0 is dropped and not returned.
        for (int i = 0; i < count; ++i) {
            const BattleCardEntry first = pile->cards[0];
            if (first.id != 0)
                batReturnDeckCard(deck, &first, true);
            batRemoveCardAt(pile, 0);
            batCompactCards(pile);
        }
        // An empty pile fails this second draw too, and the player then falls through to the
        // outcomes below.
        drawn = batDrawCard(deck, &card);
    }
    if (drawn) {
        // The sound is heard for player 0's draws only.
        if (p == 0)
            batPlaySE(kSoundDraw);
        batInsertHandCard(hand, &card);
        return;
    }
    // Rule flag bit 3 settles a failed draw by comparing life; without it, the player who could
    // not draw is the loser.
    if (rule != nullptr && (rule->flags & (1u << 3)) != 0) {
        batDecideByLife();
        return;
    }
    batSetResultCode(kBattleResultDecided);
    batSetResultReason(kBattleReasonByLife);
    // batProcTurnController comes after the draw and asks batIsBattleOver before it gives the
    // player control, so the outcome stored here is met before another action.
    batSetLoser(static_cast<std::uint32_t>(p));
    event().kind = kPlayEventByLife;
}

int batEndTextNumber()
{
    if (batGetResultCode() == kBattleResultDraw)
        return 18;
    const bool lost = batIsPlayer0Lost() != 0;
    const std::uint32_t reason = batGetResultReason();
    const BattleRule* rule = batGetRule0();
    const bool byLife = rule != nullptr && (rule->flags & (1u << 3)) != 0;
    // The recorded reason is tested before the rule flag: a life-out in a battle with bit 3 set
    // still gives 12 or 15, not 16 or 17.
    if (reason == 1)
        return lost ? 10 : 13;
    if (reason == kBattleReasonLifeOut)
        return lost ? 12 : 15;
    if (byLife)
        return lost ? 16 : 17;
    return lost ? 11 : 14;
}

int batEndJingle()
{
    // A draw shares the jingle of a loss, 29; only a win for player 0 gets 28.
    if (batGetResultCode() == kBattleResultDraw)
        return 29;
    return batIsPlayer0Lost() != 0 ? 29 : 28;
}

// ---- states --------------------------------------------------------------------------------------------

std::int32_t batProcIdle(void*) { return 0; }

std::int32_t batProcStart(void* user)
{
    keyGuideHide();
    return go(user, setupStopMusic);
}

std::int32_t batProcRule(void* user)
{
    switch (batGetBattleKind()) {
    case kBattleKindMapEvent:
    case kBattleKindSolo:
    case kBattleKindTry:
        return ruleStart(user);
    case kBattleKindNetwork4:
    case kBattleKindNetwork5:
        return ruleNetwork(user);
    default:
        // Reached by kinds not named above, such as kBattleKindNpcOnly: no rule is shown and the
        // caller is resumed in this same step.
        return ruleClose(user);
    }
}

std::int32_t batProcDice(void* user)
{
    // Both dice are settled here, before the next state compares them and picks the effect to
    // match.
    batSetEffectDiceRandom();
    return go(user, batProcPhaseFastSetFastPlayer);
}

std::int32_t batProcPhaseFastSetFastPlayer(void* user)
{
    const int die0 = batGetDie(0);
    const int die1 = batGetDie(1);
    // Player 0 needs the strictly higher die. 5 against 3 gives player 0 the start, while 4
    // against 4 is logged and goes to player 1.
    if (die1 < die0) {
        batSetCurrentPlayer(0);
        batLoadAbilityEffect(1);
    } else {
        if (die1 == die0)
            diagPrint("batProcPhaseFastSetFastPlayer : dice same value !!! (%d)\n", die0);
        batSetCurrentPlayer(1);
        batLoadAbilityEffect(2);
    }
    batSetCameraOrbit(false, 0.0f);
    // Only asks for the screen shot; diceCapture waits until it is ready before it starts the
    // transition.
    partScreenShotTexture();
    return go(user, diceCapture);
}

std::int32_t batProcFirstTurn(void* user)
{
    if (batIsNetworkBattle())
        VxTrophyUnlock17And35();
    else
        VxTrophyUnlock17();
    return go(user, batProcTurnStart);
}

std::int32_t batProcTurnStart(void* user)
{
    batClearHandList();
    // Both fields are reset, not just that of the player whose turn begins.
    batFieldResetAttacks(batGetField0());
    batFieldResetAttacks(batGetField1());
    batClearItemButtonUsed();
    batMarkTurnStart();
    batCloseSubWindows();
    batCameraDefault(kCameraFrames);
    return go(user, batProcTurnBanner);
}

std::int32_t batProcTurnBanner(void* user)
{
    // Holds the turn until the camera move begun in batProcTurnStart has come to rest.
    if (!batIsCameraIdle())
        return 0;
    // The half-turn flag is 0 for the first of the two players, so one banner serves the whole
    // turn.
    if (batGetHalfTurnFlag() == 0) {
        batSetTurnBanner(true);
        batPlaySE(kSoundBanner);
        batStartEffect(kEffectBanner, 0.0f, 0.0f, 0.0f);
    }
    return go(user, turnNetworkWait);
}

std::int32_t batProcTurnDraw(void* user)
{
    if (batGetController(batGetPlayerData(battlePhaseCurrentPlayer())) == kBattleNpc) {
        // The NPC's hand closes the holes its plays left (in an NPC-only
        // battle player 0 is an NPC too).
        batCompactCards(batGetHandCurrent());
        return go(user, batProcDraw);
    }
    // This is player 0's hand and not the current player's: it is closed up on a network
    // opponent's turn as well.
    batCompactCards(batGetHand0());
    batCaptureScreen();
    return go(user, turnCommandWindows);
}

std::int32_t batProcDraw(void* user)
{
    batDrawStep();
    return go(user, turnToController);
}

std::int32_t batProcTurnController(void* user)
{
    // Asked before control is given, because the draw that has just run may have decided the
    // battle.
    if (batIsBattleOver())
        return go(user, batProcBattleEnd);
    switch (batGetController(batGetPlayerData(battlePhaseCurrentPlayer()))) {
    case kBattleHuman:
        return go(user, batProcHumanTurn);
    case kBattleNpc:
        return go(user, batProcNpcAi);
    case kBattleNetwork:
        return go(user, batProcNetwork);
    default:
        return 0;
    }
}

std::int32_t batProcHumanTurn(void* user)
{
    batClearPlayEvent();
    batStopTurnTimer();
    // The timer is stopped in any case and started again only under a time limit. batProcNextTurn
    // skips this state, so using an item does not give the player fresh time.
    if (batIsTurnTimeLimited())
        batStartTurnTimer();
    return go(user, humanPreview);
}

std::int32_t batProcNetwork(void* user)
{
    batClearHandList();
    std::uint8_t message[kNetMessageSize];
    batClearNetMessage(message);
    batFillMainStartMessage(message);
    return go(user, batProcIdle);
}

std::int32_t batProcActionDispatch(void* user)
{
    batTurnTimeCheck(false);
    batCloseSubWindows();
    // The branches take different roads but meet again in actionScan; an unknown kind goes there
    // directly.
    switch (event().kind) {
    case kPlayEventPlaced:
        return summonStart(user);
    case kPlayEventFused:
        return fusionStart(user);
    case kPlayEventTurnEnd:
        batPlaySE(kSoundTurnEnd);
        batStartEffect(kEffectTurnEnd, 0.0f, 0.0f, 0.0f);
        return go(user, actionScan);
    case kPlayEventItem:
        return itemStart(user);
    default:
        return go(user, actionScan);
    }
}

std::int32_t batProcActionResolve(void* user)
{
    // Tested before the item branch, so an item that decides the battle leads to the end and not
    // back to the command windows.
    if (batIsBattleOver())
        return go(user, batProcBattleEnd);
    // An item does not use up the turn: the same player goes on. Any other action moves on to the
    // march.
    if (event().kind == kPlayEventItem)
        return go(user, itemReturn);
    return go(user, batProcMarch);
}

std::int32_t batProcNextTurn(void* user)
{
    switch (batGetController(batGetPlayerData(battlePhaseCurrentPlayer()))) {
    case kBattleHuman:
        batClearPlayEvent();
        // Goes back to the preview state and not to batProcHumanTurn, which would restart the turn
        // timer.
        return go(user, humanPreview);
    case kBattleNpc:
        return go(user, batProcNpcAi);
    case kBattleNetwork:
        return networkReturn(user);
    default:
        return go(user, batProcMarch);
    }
}

std::int32_t batProcBattleEnd(void* user)
{
    // Cut-ins and both voice channels have to fall silent first, so that the end cut-in does not
    // cut them off. There is no frame limit here.
    if (!batFinishCutins() || gameIsVoicePlaying(0) != 0 || gameIsVoicePlaying(1) != 0)
        return 0;
    return go(user, batProcEndCutin);
}

std::int32_t batProcEndCutin(void* user)
{
    batCloseAllWindows();
    if (batGetResultCode() == kBattleResultDraw) {
        batLoadEffectCutin(batGetCutin(0), 4);
        batLoadAbilityEffect(9);
    } else {
        // The cut-in belongs to the winner: player 1's when player 0 lost, otherwise player 0's.
        // The effect is 5 for a loss and 4 for a win.
        const bool lost = batIsPlayer0Lost() != 0;
        batLoadEffectCutin(batGetCutin(lost ? 1 : 0), 9);
        batLoadAbilityEffect(lost ? 5 : 4);
    }
    return go(user, batProcEndMessage);
}

std::int32_t batProcEndMessage(void* user)
{
    if (!batStartAbilityEffect() && !waitedTooLong("batProcEndMessage : ability effect"))
        return 0;
    // The result text appears in the key guide's prefix, which endTo2D clears again.
    keyGuideSetPrefix(dbGetStrBattle(batEndTextNumber()));
    gamePlayBGM(batEndJingle());
    return go(user, endCutinsStarted);
}

std::int32_t batProcExit(void* user)
{
    // The halted battle also leaves through here, by way of batProcHaltEnd, so the releases below
    // cannot count on the end sequence having run.
    if (!partShiftEffectIsSteady() && !waitedTooLong("batProcExit : transition"))
        return 0;
    keyGuideClearPrefix();
    batCloseNamePlates();
    batReleaseAll();
    return go(user, batProcEnd);
}

// The non-zero answer makes battlePartMain kill its task, whose destroy phase deletes the battle
// record. Everything loaded has to be released before this state, as batProcExit does.
std::int32_t batProcEnd(void*) { return 1; }
