// The map event runner: the handler of each event kind on the world map's
// work record (a battle introduced by the opponent's picture and words, a
// script scene, and the reward kinds that show an effect and a message and
// add the reward), and the closing step that runs the event's actions,
// saves, and goes on on the map or leaves it.
//
// Every wait on a load ends: a picture or effect that failed counts as
// loaded (it draws nothing), and a load that never ends is given up after
// kWaitLimitFrames, reported. An event whose script never starts, or a
// battle whose opponent cannot be set up, is passed over for the rest of
// the run, unplayed: the map never meets it again.
#include <cstdio>

#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/VxWorldmap.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/facility/VxEventList.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kEventMusic = 19;
constexpr std::int32_t kVxWorldmapEventsSoundDecide = 0;
constexpr int kRewardSound = 83;
// Values for nextPart: battleHandler writes kPartBattle into the work itself, the other two go
// through VxWorldmapLeave in the closing step.
constexpr std::int32_t kPartBattle = 39, kVxWorldmapEventsPartBaseMap = 34, kPartScratchOnly = 11;
// Compared with the first little-endian word of the record dbRunEventActions returns. Another
// value, or a null record, keeps the player on the map.
constexpr std::uint32_t kActionBaseMap = 4, kActionWorldPoint = 5, kActionScratchOnly = 7;

// The kinds as dbGetEventRecordArgs returns them, so the values belong to the data and must not be
// renumbered. A value outside this list falls to the default case in VxWorldmapStartEvent and goes
// straight to the closing step.
enum EventKind : std::uint32_t {
    kBattle = 1,
    kScript = 2,
    kMoney = 3,
    kCard = 4,
    kPack = 5,
    kItem = 6,
    kSecondCurrency = 7,
    kStones = 8,
};

// The effect slot's kind for an event kind, -1 none.
std::int32_t effectOf(std::uint32_t kind)
{
    // The slot kinds do not follow the order of the event kinds: kSecondCurrency (7) takes slot
    // kind 1 and kMoney (3) takes 2. Scripts and stones have no effect and give -1, which
    // rewardHandler allows for by not starting one for stones.
    switch (kind) {
    case kBattle: return 0;
    case kSecondCurrency: return 1;
    case kMoney: return 2;
    case kCard: return 3;
    case kPack: return 4;
    case kItem: return 5;
    default: return -1;
    }
}

// Events passed over (their script never started, their battle could not
// be set up), the oldest forgotten first.
constexpr int kPassedOverCount = 16;
// A ring of record addresses; null marks an empty slot. Events are compared by pointer and not by
// content, so an entry matches only while the event data stays at the same address.
const std::uint8_t* g_passedOver[kPassedOverCount] = {};
int g_passedOverNext = 0;

// Writes at the next slot and wraps: the 17th event goes into slot 0 over the first one, which can
// then be met again.
void rememberPassedOver(const std::uint8_t* event)
{
    g_passedOver[g_passedOverNext] = event;
    g_passedOverNext = (g_passedOverNext + 1) % kPassedOverCount;
}

bool isPassedOver(const std::uint8_t* event)
{
    for (const std::uint8_t* passed : g_passedOver)
        if (passed != nullptr && passed == event)
            return true;
    return false;
}

// A null texture counts as settled, so a picture that was not requested does not hold up the wait.
bool textureSettled(const GptTexture* texture)
{
    return texture == nullptr || wndGraphics().textureReady(texture) || wndGraphics().textureFailed(texture);
}

// With no effect requested there is nothing to wait for, so the loaded test is asked only when
// effectLoaded is set.
bool effectSettled(VxWorldmapWork* work)
{
    return work->effectLoaded == 0 || VxWorldmapEffectIsLoaded(work);
}

// A wait on loads: true once they have ended, or after the wait limit (reported).
bool loadsDone(VxWorldmapWork* work, bool settled, const char* what)
{
    // All load waits share eventWaitFrames, so it goes back to zero on both ways out; otherwise
    // the next wait would start with part of its limit used up.
    if (settled) {
        work->eventWaitFrames = 0;
        return true;
    }
    // The call that brings the count to kWaitLimitFrames is the one that gives up, so an unsettled
    // load holds its step for kWaitLimitFrames - 1 calls. Callers put VxWorldmapShowStep first in
    // an || test, so frames spent uncovering the map are not counted.
    if (++work->eventWaitFrames < kWaitLimitFrames)
        return false;
    diagPrint("VxWorldmapEvent : %s Wait Limit !!\n", what);
    work->eventWaitFrames = 0;
    return true;
}

bool confirmed(VxWorldmapWork* work)
{
    // The key guide is asked for again on each frame of the wait. The touch side looks for a press
    // here, while the battle's talk window looks for a tap.
    keyGuideRequest(0);
    return VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) || VxWorldmapFindPress(work) >= 0;
}

// Message windows are placed in screen units, while the handlers think in layout units; the card
// and pack positions are passed on unconverted.
float screenX(float layoutX) { return layoutToScreenX(layoutX); }
float screenY(float layoutY) { return layoutToScreenY(layoutY); }

// Passing null to %s is undefined, so database text goes through here before it reaches snprintf.
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

void closingStep(VxWorldmapWork* work);

// Relies on a state change starting the new state at step 0: handlers arrive here from steps such
// as 30 or 60, for which closingStep has no case.
void toClosing(VxWorldmapWork* work) { VxWorldmapSetState(work, closingStep); }

// A shown event's first step: its effect loads and the event music plays.
void startShowing(VxWorldmapWork* work, std::uint32_t kind)
{
    // The load is only requested here. The caller's step 10 waits for it, so each handler that
    // uses this function must keep its load wait at that step.
    VxWorldmapEffectLoad(work, effectOf(kind));
    gamePlayBGM(kEventMusic);
    VxWorldmapSetStep(work, 10, 0);
}

// The event's message until decide or a press: then it closes with window
// sound 0 and the walker's marker hides; true from then on.
bool messageClosed(VxWorldmapWork* work)
{
    // The true result comes with side effects, closing the window and hiding the marker, so the
    // caller has to change step or state in the same frame or a further press would repeat them.
    if (!confirmed(work))
        return false;
    wndPlaySound(kVxWorldmapEventsSoundDecide);
    work->text.Close();
    work->walker.HideMarker();
    return true;
}

// The message of a card or pack shown grown, under it.
void openGrownMessage(VxWorldmapWork* work)
{
    // Step 50 is fixed here for both cardHandler and packHandler; each must keep its wait for the
    // message under that number.
    work->text.Open(screenX(480), screenY(360), work->message);
    VxWorldmapSetStep(work, 50, 0);
}

// ---- closing step ----------------------------------------------------------------------------

void closingStep(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
        keyGuideHide();
        // Runs once, because the step changes in the same frame. The returned record is read two
        // steps later, after the save, so the pointer has to stay valid over those frames.
        work->eventResult = dbRunEventActions(work->event);
        VxWorldmapSetStep(work, 10, 0);
        return;
    case 10:
        // Called again each frame until it returns non-zero. Neither leaving the map nor the
        // continuation happens before that, and this wait has no frame limit.
        if (mcAutoSaveSystemData() == 0)
            return;
        VxWorldmapSetStep(work, 20, 0);
        return;
    case 20: {
        const std::uint8_t* action = work->eventResult;
        const std::uint32_t type = action != nullptr ? bytes::load_le32(action) : 0;
        switch (type) {
        case kActionBaseMap: VxWorldmapLeave(work, kVxWorldmapEventsPartBaseMap); return;
        // The record holds the action type at byte 0, the world id at 4 and the point id at 8.
        // Both ids are stored before the leave is requested, and the next part is the world map
        // itself, entered anew.
        case kActionWorldPoint:
            dbSetWorldId(static_cast<std::int32_t>(bytes::load_le32(action + 4)));
            dbSetPointId(static_cast<std::int32_t>(bytes::load_le32(action + 8)));
            VxWorldmapLeave(work, kPartWorldMap);
            return;
        case kActionScratchOnly: VxWorldmapLeave(work, kPartScratchOnly); return;
        default: break;
        }
        // Reached only when the map goes on. The actions may have changed which events are open,
        // so the list is rebuilt first and the table's events are read again before the
        // continuation looks for one.
        VxRebuildEventList();
        work->table.ReadEvents();
        // The continuation was given to VxWorldmapStartEvent by the map state that met the event.
        // The event pointer is cleared first, so that state starts with no event in play.
        VxWorldmapStateFn next = work->continuation;
        work->event = nullptr;
        VxWorldmapSetState(work, next);
        return;
    }
    default: return;
    }
}

// The event is passed over: nothing played, no action run.
void passOver(VxWorldmapWork* work)
{
    // Must come before the event pointer is cleared. Without the entry, the continuation could
    // find the same event at the same place and start it again at once.
    rememberPassedOver(work->event);
    work->walker.HideMarker();
    VxWorldmapStateFn next = work->continuation;
    work->event = nullptr;
    VxWorldmapSetState(work, next);
}

// ---- rewards ---------------------------------------------------------------------------------

// Adds the reward and writes its message; false when there is none to give.
bool grantReward(VxWorldmapWork* work)
{
    // The arguments mean different things by kind: for the two currencies a0 is the amount, for
    // stones and items a0 is the id and a1 the count. An item event with arguments 12 and 3 names
    // item 12 and shows the number 3, not 12.
    const std::int32_t a0 = work->eventArgs[0], a1 = work->eventArgs[1];
    const char* prefix = nullptr;
    const char* suffix = nullptr;
    std::int32_t number = a0;
    switch (work->eventKind) {
    case kMoney:
        prefix = dbGetStrWorld(3);
        suffix = dbGetStrWorld(6);
        dbAddMoney(a0);
        break;
    case kSecondCurrency:
        prefix = dbGetStrWorld(4);
        suffix = dbGetStrWorld(10);
        dbAddRubp(a0);
        break;
    case kStones:
        prefix = dbGetStrWorld(5);
        suffix = dbGetStrWorld(11);
        number = a1;
        dbAddStone(a0, a1);
        break;
    case kItem: {
        const std::uint8_t* item = dbGetItemRootById(static_cast<std::uint32_t>(a0));
        prefix = dbGetItemRootName(item);
        suffix = dbGetStrWorld(9);
        number = a1;
        // Some item ids stand for stones. Those are added through the stone functions and not to
        // the owned item count, matching the room test made in VxWorldmapStartEvent.
        if (VxIsStoneItem(a0))
            VxStoneAdd(a0, a1);
        else
            dbAddOwnedCount(static_cast<std::uint32_t>(a0), a1);
        break;
    }
    // The message is left as it was. VxWorldmapStartEvent sends only the four kinds above to
    // rewardHandler, so they do not come this way.
    default: return false;
    }
    // The order is name, string 1, number, unit, string 2. Text beyond the 128-byte buffer is cut
    // off and still terminated.
    std::snprintf(work->message, sizeof work->message, "%s%s%d%s%s", orEmpty(prefix), orEmpty(dbGetStrWorld(1)),
                  static_cast<int>(number), orEmpty(suffix), orEmpty(dbGetStrWorld(2)));
    return true;
}

void rewardHandler(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
        startShowing(work, work->eventKind);
        return;
    case 10:
        if (!VxWorldmapShowStep(work) || !loadsDone(work, effectSettled(work), "Effect"))
            return;
        // Stones have no effect of their own, so neither the effect nor the reward sound is
        // started; step 20 is still used for the release, the grant and the message.
        if (work->eventKind == kStones) {
            VxWorldmapSetStep(work, 20, 0);
            return;
        }
        VxWorldmapEffectStart(work);
        vxPlaySystemSound(kRewardSound);
        VxWorldmapSetStep(work, 20, 0);
        return;
    case 20:
        if (VxWorldmapEffectIsPlaying(work))
            return;
        VxWorldmapEffectRelease(work);
        // The reward is added once, since the step changes in this frame, and before the closing
        // step's save. It comes after the effect has ended, so a map left earlier would have given
        // nothing.
        grantReward(work);
        work->text.Open(screenX(480), screenY(270), work->message);
        VxWorldmapSetStep(work, 30, 0);
        return;
    case 30:
        if (messageClosed(work))
            toClosing(work);
        return;
    default: return;
    }
}

// ---- card show -------------------------------------------------------------------------------

void cardHandler(VxWorldmapWork* work)
{
    VxCardView& view = work->cardView;
    switch (work->step) {
    case 0:
        startShowing(work, kCard);
        return;
    case 10:
        // Both the card picture and the effect must have settled, as the effect starts later
        // without another wait.
        if (!VxWorldmapShowStep(work) || !loadsDone(work, view.IsSettled() && effectSettled(work), "Card"))
            return;
        // The start values are set before the card is shown, so it does not appear opaque or in
        // the wrong place for a frame. The fade takes 15 frames, the move from y 232 to 272 takes
        // 40 and the flip 60, all begun together.
        view.SetAlpha(0.0f);
        view.FadeTo(1.0f, 15);
        view.SetPos(480, 232);
        view.MoveTo(480, 272, 40);
        view.SetScale(1.0f, 3);
        view.SetFace(1);
        view.FlipTo(0, 60);
        view.SetShown(true);
        VxWorldmapSetStep(work, 20, 0);
        return;
    case 20:
        // Waits for the fade alone: the effect starts after about 15 frames, while the card is
        // still moving and turning over.
        if (view.IsFading())
            return;
        VxWorldmapEffectStart(work);
        VxWorldmapSetStep(work, 30, 0);
        return;
    case 30:
        // The three run side by side with different lengths, so the slowest one decides when the
        // card may grow.
        if (view.IsMoving() || view.IsFlipping() || VxWorldmapEffectIsPlaying(work))
            return;
        VxWorldmapEffectRelease(work);
        view.ScaleTo(2.0f, 10, 3);
        VxWorldmapSetStep(work, 40, 0);
        return;
    case 40: {
        if (view.IsScaling())
            return;
        const std::uint8_t* card = dbGetCardRootById(static_cast<std::uint32_t>(work->eventArgs[0]));
        std::snprintf(work->message, sizeof work->message, "%s %s", orEmpty(dbGetCardRootName(card)),
                      orEmpty(dbGetStrWorld(2)));
        openGrownMessage(work);
        return;
    }
    case 50:
        if (!messageClosed(work))
            return;
        // The card is released only after this fade ends, at step 60; releasing it here would make
        // it vanish at once.
        view.FadeTo(0.0f, 15);
        VxWorldmapSetStep(work, 60, 0);
        return;
    case 60:
        if (view.IsFading())
            return;
        view.Release();
        toClosing(work);
        return;
    default: return;
    }
}

// ---- pack gain -------------------------------------------------------------------------------

bool packIdle(const VxPackPicture& pack) { return pack.zoom.active == 0 && pack.fade.active == 0; }

// Runs like cardHandler, with the same step numbers for the message and the release, but the
// effect starts together with the picture.
void packHandler(VxWorldmapWork* work)
{
    VxPackPicture& pack = work->pack;
    switch (work->step) {
    case 0:
        startShowing(work, kPack);
        return;
    case 10:
        if (!VxWorldmapShowStep(work) ||
            !loadsDone(work, effectSettled(work) && textureSettled(pack.texture), "Pack"))
            return;
        // Fade and zoom both last 20 frames, so step 20 can test the fade alone. The scale goes
        // from 0 to 1.2, back to 1.0 over 5 frames, and then to 2.0 over 10 once the effect has
        // ended.
        pack.SetAlpha(0.0f);
        pack.FadeTo(1.0f, 20);
        pack.SetPosition(480, 272);
        pack.SetScale(0.0f);
        pack.ZoomTo(1.2f, 20);
        pack.SetVisible(true);
        VxWorldmapEffectStart(work);
        VxWorldmapSetStep(work, 20, 0);
        return;
    case 20:
        if (pack.IsFading())
            return;
        pack.ZoomTo(1.0f, 5);
        VxWorldmapSetStep(work, 30, 0);
        return;
    case 30:
        if (!packIdle(pack) || VxWorldmapEffectIsPlaying(work))
            return;
        VxWorldmapEffectRelease(work);
        pack.ZoomTo(2.0f, 10);
        VxWorldmapSetStep(work, 40, 0);
        return;
    case 40: {
        if (!packIdle(pack))
            return;
        const std::uint32_t id = static_cast<std::uint32_t>(work->eventArgs[0]);
        const std::uint8_t* record = dbGetCardPacRootData(id);
        std::snprintf(work->message, sizeof work->message, "%s%s%s%d%s%s",
                      orEmpty(dbGetRecordText(kDbCardPacRoot, record, 4)), orEmpty(dbGetStrWorld(54)),
                      orEmpty(dbGetStrWorld(1)), static_cast<int>(work->eventArgs[1]), orEmpty(dbGetStrWorld(8)),
                      orEmpty(dbGetStrWorld(2)));
        // Argument 0 is the pack id and argument 1 the number of packs. They are added exactly
        // once, because openGrownMessage moves on to step 50 in the same frame.
        vxPackStockAdd(id, work->eventArgs[1]);
        openGrownMessage(work);
        return;
    }
    case 50:
        if (!messageClosed(work))
            return;
        pack.FadeTo(0.0f, 15);
        VxWorldmapSetStep(work, 60, 0);
        return;
    case 60:
        if (pack.IsFading())
            return;
        pack.Release();
        toClosing(work);
        return;
    default: return;
    }
}

// ---- battle introduction ---------------------------------------------------------------------

void battleHandler(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0: {
        const std::uint8_t* enemy = dbGetEventEnemy(work->event);
        char path[128];
        // The null test has to stand first, since the calls after it take the record. Without a
        // usable picture the introduction is skipped, music and talk included, and the plunge into
        // the battle starts at once.
        if (enemy == nullptr || !dbEventHasBattlePic(enemy) || !dbGetEventBattlePicPath(enemy, path, sizeof path)) {
            VxWorldmapSetStep(work, 100, 0);
            return;
        }
        work->slide.Load(path);
        work->talk.SetMessage(orEmpty(dbGetEnemyRootWords(enemy)));
        work->talk.SetName(orEmpty(dbGetEnemyRootName(enemy)));
        // Requested together with the picture but waited for only at step 30, so it can load while
        // the player reads the opponent's words.
        VxWorldmapEffectLoad(work, effectOf(kBattle));
        gamePlayBGM(kEventMusic);
        VxWorldmapSetStep(work, 5, 0);
        return;
    }
    case 5:
        // Only the picture holds up the slide-in. A picture that failed or timed out does not
        // block the words or the battle.
        if (!VxWorldmapShowStep(work) || !loadsDone(work, textureSettled(work->slide.texture), "Picture"))
            return;
        work->slide.SlideIn(20);
        VxWorldmapSetStep(work, 10, 0);
        return;
    case 10:
        if (work->slide.IsBusy())
            return;
        work->talk.OpenMessage(true);
        work->talk.OpenName(true);
        VxWorldmapSetStep(work, 20, 0);
        return;
    case 20: {
        keyGuideRequest(0);
        const bool pressed = VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) || VxWorldmapFindTap(work) >= 0;
        if (!pressed)
            return;
        // The first press completes the text that is still being typed, and the next one closes
        // the window. A press during typing therefore cannot skip words the player has not seen.
        if (!work->talk.IsTypingDone()) {
            work->talk.SkipTyping();
            return;
        }
        wndPlaySound(kVxWorldmapEventsSoundDecide);
        work->talk.CloseMessage();
        work->talk.CloseName();
        keyGuideHide();
        VxWorldmapSetStep(work, 30, 0);
        return;
    }
    case 30:
        if (!loadsDone(work, effectSettled(work), "Effect"))
            return;
        VxWorldmapEffectStart(work);
        VxWorldmapSetStep(work, 40, 0);
        return;
    case 40:
        if (VxWorldmapEffectIsPlaying(work))
            return;
        VxWorldmapEffectRelease(work);
        work->slide.FadeOut(30);
        VxWorldmapSetStep(work, 50, 0);
        return;
    case 50:
        if (work->slide.IsBusy())
            return;
        work->slide.Release();
        VxWorldmapSetStep(work, 100, 0);
        return;
    case 100:
        // The plunge, the pan to the walker and the black cover start in the same frame. Steps 0
        // and 50 both lead here, so a battle with and without an introduction ends alike.
        work->camera.StartPlunge(30);
        VxWorldmapFollowWalker(work, 30);
        partShiftEffectStart(kPartShiftBlack);
        VxWorldmapSetStep(work, 110, 0);
        return;
    case 110:
        // The part may end only once the cover is holding; otherwise the map would be cut off in
        // view.
        if (!partShiftEffectIsHolding())
            return;
        // Ends the part directly instead of through VxWorldmapLeave, because the cover has already
        // been started here. This path does not enter closingStep, so the handler runs no event
        // actions and makes no save.
        work->fadePending = 0;
        work->screenShown = 0;
        work->nextPart = kPartBattle;
        work->done = 1;
        return;
    default: return;
    }
}

// ---- script scene ----------------------------------------------------------------------------

void scriptHandler(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
        if (!VxWorldmapHideStep(work))
            return;
        // The count starts afresh once the map is hidden, so the frames of hiding do not count
        // against the script's limit.
        work->eventWaitFrames = 0;
        VxWorldmapSetStep(work, 10, 0);
        return;
    case 10:
        if (!scrCheckScriptReady()) {
            // Does not use loadsDone, because reaching the limit has another outcome here: the
            // event is given up, where a late picture or effect would just be done without.
            if (++work->eventWaitFrames < kWaitLimitFrames)
                return;
            diagPrint("VxWorldmapEvent : Script Wait Limit !!\n");
            scrRelease();
            passOver(work);
            return;
        }
        // A script that does not start now never will: the event is not played.
        if (!scrStartMain()) {
            diagPrint("VxWorldmapEvent : Script Start Error !!\n");
            scrRelease();
            passOver(work);
            return;
        }
        VxWorldmapSetStep(work, 20, 0);
        return;
    case 20:
        if (scrIsRunning())
            return;
        // The script is released before the closing step, so the event's actions run after the
        // scene has ended.
        scrRelease();
        work->walker.HideMarker();
        toClosing(work);
        return;
    default: return;
    }
}

} // namespace

// Decodes the event into the work and picks its first state. The work has room for one event, so a
// second call would overwrite the arguments, the event and the continuation of the first.
void VxWorldmapStartEvent(VxWorldmapWork* work, const std::uint8_t* event, VxWorldmapStateFn continuation)
{
    work->eventResult = nullptr;
    std::uint32_t a[3] = {0, 0, 0};
    work->eventKind = dbGetEventRecordArgs(event, &a[0], &a[1], &a[2]);
    // The record's words are unsigned and are kept as signed, so 0xFFFFFFFF becomes -1.
    for (int i = 0; i < 3; ++i)
        work->eventArgs[i] = static_cast<std::int32_t>(a[i]);
    work->event = event;
    work->continuation = continuation;
    work->eventWaitFrames = 0;
    vxWorldmapSetReturningFromEvent(true);
    switch (work->eventKind) {
    case kBattle:
        // Without an opponent no battle is set up: part 39 hands straight
        // back, and the map must not meet the event again on its return.
        if (!setBattleInitPlayerRule(event)) {
            diagPrint("VxWorldmapEvent : No Battle !!\n");
            // Only the entry is made, not a full passOver: the state still changes to
            // battleHandler and the map is left for part 39 as usual.
            rememberPassedOver(event);
        }
        VxWorldmapSetState(work, battleHandler);
        return;
    case kScript:
        if (!scrSetEventScript(event)) {
            diagPrint("VxWorldmapEvent : Event Refused !!\n");
            passOver(work);
            return;
        }
        VxWorldmapSetState(work, scriptHandler);
        return;
    default: break;
    }
    // An event already done shows nothing and gives no reward, but its actions still run in the
    // closing step. Battles and scripts were dealt with above, so this test does not stop them
    // from playing again.
    if (dbIsEventDone(event)) {
        work->walker.HideMarker();
        toClosing(work);
        return;
    }
    switch (work->eventKind) {
    case kMoney:
    case kSecondCurrency:
    case kStones: VxWorldmapSetState(work, rewardHandler); return;
    case kItem: {
        // No record, or a stone without room: nothing to show.
        const std::uint8_t* item = dbGetItemRootById(static_cast<std::uint32_t>(work->eventArgs[0]));
        // The room is asked only for stone items. With a room of 0 the event goes straight to its
        // closing step, so no message announces a stone that was not added.
        if (item == nullptr || (VxIsStoneItem(work->eventArgs[0]) && VxStoneRoom(work->eventArgs[0]) <= 0)) {
            toClosing(work);
            return;
        }
        VxWorldmapSetState(work, rewardHandler);
        return;
    }
    case kCard: {
        const std::uint8_t* card = dbGetCardRootById(static_cast<std::uint32_t>(work->eventArgs[0]));
        if (card == nullptr) {
            toClosing(work);
            return;
        }
        // Has to come before cardHandler runs, whose step 10 waits for this view to settle.
        work->cardView.SetCard(card, -1);
        VxWorldmapSetState(work, cardHandler);
        return;
    }
    case kPack: {
        const std::uint8_t* pack = dbGetCardPacRootData(static_cast<std::uint32_t>(work->eventArgs[0]));
        if (pack == nullptr) {
            toClosing(work);
            return;
        }
        work->pack.LoadFromRecord(pack);
        VxWorldmapSetState(work, packHandler);
        return;
    }
    default:
        // A kind without a handler shows nothing; its actions still run.
        toClosing(work);
        return;
    }
}

const std::uint8_t* VxWorldmapEventAt(VxWorldmapWork* work, std::int32_t place)
{
    const std::uint8_t* event = nullptr;
    if (place == 1 || place == 2) {
        event = dbGetEventAtPlace(place);
    } else if (place == 8 || place == 9) {
        // The walker may stand on no point, and the table may hold fewer points than the index, so
        // both ends are checked before the record is read.
        const std::int32_t index = work->walker.current;
        if (index >= 0 && index < work->table.GetCount())
            event = work->table.GetEventRecord(index);
    }
    // The filter covers every place, so a passed-over event looks to callers just like no event.
    return event != nullptr && isPassedOver(event) ? nullptr : event;
}

// On false the state is untouched and the caller carries on. On true the state has already been
// replaced, even when the event was passed over at once, so the caller should return without
// setting a state of its own.
bool VxWorldmapTryEvent(VxWorldmapWork* work, std::int32_t place, VxWorldmapStateFn continuation)
{
    const std::uint8_t* event = VxWorldmapEventAt(work, place);
    if (event == nullptr)
        return false;
    VxWorldmapStartEvent(work, event, continuation);
    return true;
}

void vxWorldmapForgetPassedOver()
{
    for (const std::uint8_t*& passed : g_passedOver)
        passed = nullptr;
    // The write position goes back too, so the ring fills again from slot 0.
    g_passedOverNext = 0;
}
