/*
 * Runs the hut screen as a small state machine driven by layout events. Opening it allocates the
 * work, prepares the run and creates a set-up task, which may play a first-visit event before it
 * loads the layout. After each draw the layout callback steps the state until it reaches the close
 * state; the popup animation then closes and the layout's destroyed event frees the work. The
 * file-level work pointer admits one hut at a time and is read by the set-up task and the menu
 * drawing, so it is cleared before the memory goes. The town learns the result from the depart
 * mark on its link.
 */
#include "GameLayer/town/ValleyHut.h"

#include <string>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

constexpr const char* kValleyHutLayout = "senjin.CL3";
constexpr const char* kValleyHutBackground = "/vorlanth/Texture/BG/102000.tid";
constexpr int kTripCostParam = 135;
constexpr int kTimesPlusParam = 340;
constexpr int kOmoiParam = 21;
constexpr int kFlagVisited = 379;
constexpr int kModeBitFreeTrips = 44;
constexpr ScreenRowRects kMenuRows = {100, 615, 437, 96, 130, 141};

ValleyHutWork* g_hut = nullptr;
GptTexture* g_valleyHutBackground = nullptr;
// Progress of setUpTask: 0 decides on the event, 1 runs it, 2 loads the layout, 3 is done. The
// create phase resets it, so a reopened hut starts from 0.
std::int32_t g_setUpStep = 0;

// The town's departure mark; nothing once the town has detached the hut.
void setDepart(ValleyHutWork* work, std::uint8_t depart)
{
    if (work->link != nullptr)
        work->link->depart = depart;
}

// The parameter is a float; the fraction is cut off, so that the price shown, compared and
// deducted is the same whole number.
std::int32_t tripCost() { return static_cast<std::int32_t>(paramGetFloat(kTripCostParam)); }

void valleyHutReleaseBackground()
{
    gptReleaseTexture(g_valleyHutBackground);
    // Cleared so that neither the background callback nor a later release gets the stale pointer.
    g_valleyHutBackground = nullptr;
}

std::uint32_t menu(ValleyHutWork* work)
{
    // Frame 0 comes round again when the player returns from the departure state, so `greeted`
    // keeps the voice to once per visit.
    if (work->frames == 0) {
        work->menu.lastPosition = -1;
        if (work->greeted == 0) {
            voiceUsePlacePlayShared(42);
            work->greeted = 1;
        }
    }
    switch (screenListInput(&work->menu.cursor, 2, 2, 0x134, kMenuRows)) {
    case kScreenListDecided:
        // Top plus row is the entry's index: 0 goes, 1 leaves. No sound is played for going,
        // because departure() picks one by whether the trip can be paid.
        if (work->menu.cursor.top + work->menu.cursor.row == 0)
            return kValleyHutDeparture;
        systemSoundPlay(1);
        return kValleyHutLeave;
    case kScreenListCancelled: systemSoundPlay(3); return kValleyHutLeave;
    default: return kValleyHutMenu;
    }
}

// The first frame opens either the question or the refusal notice, and later frames poll that box.
// `asking` remembers which one is open, since both answer through screenBoxAnswer().
std::uint32_t departure(ValleyHutWork* work)
{
    GrowthState& growth = growthGetState();
    const std::int32_t counter = growth.GetHutCounter();
    const std::int32_t cost = tripCost();
    if (work->frames == 0) {
        if (counter >= cost || gameModeTestBit(kModeBitFreeTrips)) {
            runSetTrainCount(runGetTrainCount() + 1);
            systemSoundPlay(1);
            // The box gets the points before and after the trip: with 250 points and a cost of 100
            // it receives 250 and 150.
            screenAsk(678, std::to_string(counter).c_str(), std::to_string(counter - cost).c_str());
            VxMessageBoxSetDecideSound(44);
            // The mark goes up while the question is still open. A refusal takes it back at the
            // end of this function; on consent it stays up through the close.
            setDepart(work, 1);
            work->asking = 1;
        } else {
            systemSoundPlay(6);
            setDepart(work, 0);
            screenNotice(680);
            work->asking = 0;
        }
        return kValleyHutDeparture;
    }
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 0)
        return kValleyHutDeparture;
    // The notice offers no choice, so whichever answer closes it leads back to the menu.
    if (work->asking == 0)
        return kValleyHutMenu;
    if (answer == 1) {
        // Points are taken on consent, not when the question opens, so a refusal costs none.
        growth.SetHutCounter(counter - cost);
        if (PC_CHR* player = chrGetPlayer())
            player->AddOmoi(static_cast<std::uint64_t>(paramGetFloat(kOmoiParam)), false);
        return kValleyHutDeparted;
    }
    setDepart(work, 0);
    return kValleyHutMenu;
}

// Runs one frame of the current state and stores the state that follows. The close state has no
// case of its own: it falls to the default, and the false returned there makes layoutCallback
// close the screen.
bool step(ValleyHutWork* work)
{
    std::uint32_t next = 0; // every case below sets it
    switch (work->state) {
    case kValleyHutMenu: next = menu(work); break;
    case kValleyHutDeparture: next = departure(work); break;
    case kValleyHutLeave:
        // Leaving without a trip sets the floor load's abort mark; the departed path does not
        // touch it.
        dunFloorLoadSetAbort(1);
        next = kValleyHutClose;
        break;
    case kValleyHutDeparted:
        if (const PC_CHR* player = chrGetPlayer())
            voiceUsePlacePick(player->GetChrId(), 42);
        progSetTownVisits(progGetTownVisits() + 1);
        achTrigger35();
        next = kValleyHutClose;
        break;
    default: return false;
    }
    // The frame count goes along with the state because menu() and departure() recognise their
    // first frame by a count of 0.
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks ------------------------------------------------------------------------------

std::int32_t medalCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    // Read anew at each update, so the number follows the deduction made on departure.
    if (message == kTiMsgUpdate)
        layoutSetNumber(tiFindPart(part, "number"), growthGetState().GetHutCounter());
    return 0;
}

std::int32_t valleyHutCommentCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (message == kTiMsgUpdate) {
        screenSetSystemText(tiFindPart(part, "name"), 675);
        screenSetSystemText(tiFindPart(part, "text"), 676);
    }
    return 0;
}

std::int32_t valleyHutHelpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message == kTiMsgUpdate)
        screenSetSystemText(tiFindPart(part, "text"), 677);
    return 0;
}

std::int32_t valleyHutMenuCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    // The cursor is reached through the global work, which is null once the hut has ended.
    if (message != kTiMsgUpdate || g_hut == nullptr)
        return 0;
    const std::int32_t selected = g_hut->menu.cursor.top + g_hut->menu.cursor.row;
    const std::int32_t cost = tripCost();
    // Trips the counter pays for; none to show without a cost to divide by.
    const std::int32_t trips = cost > 0 ? growthGetState().GetHutCounter() / cost : 0;
    for (std::int32_t i = 0; i < 2; ++i) {
        TiPart* item = layoutFindNumbered(part, "item%d", i + 1);
        if (i == 0) {
            TiPart* times = tiFindPart(item, "times");
            tiShowPartIf(times, trips >= 1);
            layoutSetNumber(times, trips);
            // With 350 points and a cost of 100, trips is 3 and the number shows; the "+" joins it
            // when trips also exceeds the parameter.
            tiShowPartIf(tiFindPart(item, "+"), trips >= 1 && trips > paramGetFloat(kTimesPlusParam));
        }
        layoutSelectPattern(tiFindPart(item, "flame_off"), i == selected ? 1 : 0);
        tiShowPartIf(tiFindPart(item, "cursol"), i == selected);
    }
    return 0;
}

std::int32_t valleyHutBackgroundCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    // This callback acts on the Updated message, where the others use Update, and draws nothing
    // for a hidden part.
    if (message == kTiMsgUpdated && tiIsPartHidden(part) == 0)
        screenDrawBackgroundPicture(part, g_valleyHutBackground);
    return 0;
}

// The order matters: the link is read out of the work before the work is freed, and the global is
// cleared first so that no callback finds freed memory through it.
void end(ValleyHutWork* work)
{
    screenLinkClosed(screenLinkOf(work->link));
    if (g_hut == work)
        g_hut = nullptr;
    mgsMemFree(work);
    valleyHutReleaseBackground();
}

std::int32_t layoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<ValleyHutWork*>(user);
    if (work == nullptr)
        return 0;
    // The layout failed to come up, so the normal close cannot run. The depart mark is lowered so
    // the town does not take this for a trip, and the work is freed here.
    if (screenLayoutNeverBuilt(layout, event, kValleyHutLayout)) {
        setDepart(work, 0);
        end(work);
        return 0;
    }
    switch (event) {
    case kTiEventBuilt: {
        const struct {
            const char* name;
            TiPartCallback callback;
        } callbacks[] = {{"medal", medalCallback}, {"comment", valleyHutCommentCallback}, {"help", valleyHutHelpCallback},
                         {"menu", valleyHutMenuCallback},   {"bg_obj1", valleyHutBackgroundCallback}};
        for (const auto& entry : callbacks)
            tiSetPartCallbackByName(layout, entry.name, entry.callback);
        work->anim = PopupAnim{};
        break;
    }
    case kTiEventAfterDraw:
        // The state rests while the popup animation is busy. `closing` stops further steps once
        // step() has returned false, so the close is requested once.
        if (!popupAnimIsBusy(&work->anim) && work->closing == 0 && !step(work)) {
            popupAnimRequestClose(&work->anim);
            work->closing = 1;
        }
        popupAnimStep(&work->anim, layout);
        break;
    case kTiEventDestroyed:
        // The work is freed here if the hut itself asked for the close.
        if (work->closing != 0)
            end(work);
        break;
    default: break;
    }
    return 0;
}

std::int32_t setUpTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseCreate) {
        g_setUpStep = 0;
        return kTaskResultContinue;
    }
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    // The work may already be gone, for instance after the failed load below; the task then ends
    // without touching it.
    if (g_hut == nullptr)
        return kTaskResultEnd;
    switch (g_setUpStep) {
    case 0:
        // The event is passed over when the flag is set or when the event cannot start; both go
        // straight to loading.
        if (progTestFlag(kFlagVisited) != 0)
            g_setUpStep = 2;
        else
            g_setUpStep = reqEveStart(0, 2) ? 1 : 2;
        return kTaskResultContinue;
    case 1:
        // The first visit's event grants one trip's worth of points.
        if (reqEveUpdate())
            return kTaskResultContinue;
        townEnsureBgm();
        growthAddHutCounter(tripCost());
        g_setUpStep = 2;
        return kTaskResultContinue;
    case 2:
        // Advanced before the load, so the layout is requested once whatever the outcome.
        g_setUpStep = 3;
        if (screenLoadLayout(kValleyHutLayout, kScreenPriorityFull, layoutCallback, g_hut) == nullptr) {
            // Nothing to show: the town comes back as after a close.
            setDepart(g_hut, 0);
            end(g_hut);
        }
        return kTaskResultContinue;
    default:
        return kTaskResultEnd;
    }
}

} // namespace

bool valleyHutOpen(ValleyHutLink* link)
{
    if (link == nullptr || g_hut != nullptr)
        return false;
    auto* work = static_cast<ValleyHutWork*>(screenEntryAllocate(&link->link, sizeof(ValleyHutWork), "town/valleyHut"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    work->state = kValleyHutMenu;
    menuCursorSet(&work->menu.cursor, 0, 0);
    runSetDungeonKind(3);
    runSetStartFloorId(dunGetStartFloor());
    runSetEntryPoint(0);
    if (GptTexture* texture = gptCreateTextureLoadTid(kArchiveGame, kValleyHutBackground, nullptr, 2, 0, 1)) {
        valleyHutReleaseBackground();
        g_valleyHutBackground = texture;
    }
    // Set before the task is created, because setUpTask ends at once when it finds no work. A
    // failed creation undoes it again.
    g_hut = work;
    if (screenCreateSetUpTask("ValleyHutSetUp", setUpTask) == nullptr) {
        g_hut = nullptr;
        valleyHutReleaseBackground();
        screenEntryFailed(&link->link, work);
        return false;
    }
    return true;
}

ValleyHutWork* valleyHutGetWork() { return g_hut; }
