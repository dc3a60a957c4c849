/*
 * Runs one town visit around a single allocated work, g_town, which outlives the layout that shows
 * it. townOpen allocates it and starts a set-up task; that task plays the opening event, may
 * divert to another part, and otherwise loads the layout, whose callback drives the
 * initialisation, the frames and the closing. When the layout goes, onDestroyed either shifts to
 * another part and ends the visit, or keeps the work for townReopen, which starts the set-up task
 * again. The day and cycle rules near the end use only the progress and run records and need no
 * visit.
 */
#include "GameLayer/town/Town.h"

#include <algorithm>
#include <cstdio>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/town/TownInternal.h"
#include "GameLayer/town/TownMenuParts.h"
#include "GameLayer/town/TownParts.h"
#include "GameLayer/town/townAction/TownFeverAndRevenge.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"

namespace {

constexpr std::int32_t kRequestEventTown = 30;
constexpr std::int32_t kFlagEnding = 226;
constexpr std::int32_t kFlagGameOver = 227;
constexpr std::int32_t kFlagFinalTrip = 62;
constexpr std::int32_t kPartEndingMovie = 74;
constexpr std::int32_t kPartGameOver = 75;
constexpr std::int32_t kPartPrepareMenu = 81;
constexpr std::int32_t kPartLoadingScreen = 83;
constexpr std::int32_t kTownBgmScene = 2;
constexpr std::int32_t kDefaultDaysPerCycle = 7;
constexpr float kSlideDistance = 700.0f;
constexpr const char* kBackgroundPath = "/vorlanth/Texture/bg00.tid";
constexpr const char* kCharacterPath = "/vorlanth/Texture/mainmenu_body/mainmenu_chr";

// The visit's work, its layout while one exists, the two textures and the
// set-up task's step.
TownWork* g_town = nullptr;
TiLayout* g_layout = nullptr;
GptTexture* g_townBackground = nullptr;
GptTexture* g_character = nullptr;
std::int32_t g_setUpStep = 0;

enum SetUpStep : std::int32_t {
    kSetUpFade = 0,
    kSetUpEvent = 1,
    kSetUpEventWait = 2,
    kSetUpFlags = 3,
    kSetUpValleyTrip = 4,
    kSetUpLoad = 5,
    kSetUpLoaded = 6,
    kSetUpEnd = 7,
};

// A texture replaces the one in its slot only when it could be requested.
void loadTexture(GptTexture*& slot, const char* path)
{
    if (GptTexture* texture = gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1)) {
        gptReleaseTexture(slot);
        slot = texture;
    }
}

void releaseTextures()
{
    gptReleaseTexture(g_townBackground);
    gptReleaseTexture(g_character);
    // onDestroyed releases the textures and endVisit then does so again, so the slots must be null
    // after the first pass or the same texture would be released twice.
    g_townBackground = nullptr;
    g_character = nullptr;
}

void loadTextures()
{
    loadTexture(g_townBackground, kBackgroundPath);
    const PC_CHR* player = chrGetPlayer();
    int character = player != nullptr ? player->GetChrId() : 1;
    // Character 11 shares the picture of character 1, which also stands in when there is no
    // player. The number is padded to two digits, so id 3 loads mainmenu_chr03.tid.
    if (character == 11)
        character = 1;
    char path[96];
    std::snprintf(path, sizeof path, "%s%02d.tid", kCharacterPath, character);
    loadTexture(g_character, path);
}

// The screens the visit opened keep their links in its work: those still
// open are detached, so that none of them reaches the work once it is freed.
// Each goes on by itself; its close reopens nothing.
void detachScreens(TownWork* work)
{
    for (ScreenLink& link : work->screens)
        screenLinkDetach(&link);
    screenLinkDetach(&work->valleyHut.link);
    screenLinkDetach(&work->fever.link);
    screenLinkDetach(&work->trainingResult.link);
}

// The visit ends: its screens are detached, textures and work go.
void endVisit()
{
    releaseTextures();
    if (g_town != nullptr) {
        // The links are members of the work and the activities are released through it, so both
        // have to be dealt with before the memory is freed.
        detachScreens(g_town);
        townActivitiesRelease(g_town);
        mgsMemFree(g_town);
    }
    // The null pointer is what lets townOpen accept another visit, and what makes a set-up task
    // still running end itself.
    g_town = nullptr;
}

// A town event or the valley hut sends the party off: the run starts its
// floor load and the loading screen follows.
void startTrip()
{
    dunStart(0);
    dunFloorLoadUpdate();
}

void townInit(TownWork* work)
{
    msgWindowCloseAfter(0);
    textLogClear();
    // A non-zero subScreen means the layout is back from a sub-screen of the same visit: cursors,
    // state, frame count and party are then kept, so the player returns to where they left.
    if (work->subScreen == 0) {
        for (TownListCursor& list : work->lists)
            list = TownListCursor{};
        work->zukanCursor = TownListCursor{};
        work->albumCursor = TownListCursor{};
        if (runGetTownEntryFlag() == 1) {
            runSetTownEntryFlag(0);
            work->state = kTownStateMainMenu;
        } else {
            work->state = kTownStateNotices;
            // townOnBuilt has just put the character part's own x into characterX, so the sum
            // places the picture 700 units away from its resting position.
            work->characterX += kSlideDistance;
        }
        work->frames = 0;
        work->partyCount = 0;
        // Ids 2 to 10 are nine candidates, as many as partyIds has room for. The list must be
        // complete before townAssignSupporters spreads the party over the training entries.
        for (int id = 2; id <= 10; ++id) {
            const int flag = progIsCharaFlagSet(id);
            if ((flag == 1 || flag == 3) && work->partyCount < kTownPartyCapacity)
                work->partyIds[work->partyCount++] = static_cast<std::uint16_t>(id);
        }
        townAssignSupporters(work);
    }
    // Comes after the block above so that it overrides the state chosen there: the first visit
    // after an event trip starts at the day's end, with no notices.
    if (runGetEventTripFlag() != 0) {
        runSetEventTripFlag(0);
        work->characterX = 0.0f;
        work->state = kTownStateDayEnd;
        work->frames = 0;
    }
    // Cleared only after the test above has used it; the next build counts as a fresh one unless
    // another sub-screen sets it again.
    work->subScreen = 0;
    work->quitToTitle = 0;
    work->subScreenOpen = 0;
    work->showCharacter = 1;
    loadTextures();
    // Cycle 0 with day 0 means the time is up, so a new limit is needed here. Without it,
    // onDestroyed would take its time-up branch the next time the town closes.
    if (progGetCycle() == 0 && progGetDay() == 0)
        townStartTimeLimit();
    townHealPlayer();
    if (progIsCleared())
        sndPlayBgm(sndGetSceneBgm(kTownBgmScene));
    else
        townEnsureBgm();
    runClearCuredConditions();
    fadeInScreen(10, 0.0f, 0.0f, 0.0f);
}

void townOnBuilt(TiLayout* layout, TownWork* work)
{
    g_layout = layout;
    townAttachNodeCallbacks(layout);
    if (TiPart* character = tiFindLayoutPart(layout, "character")) {
        work->characterBaseX = character->position[0];
        // The base position is kept apart because characterX moves during the slide.
        work->characterX = character->position[0];
        work->characterY = character->position[1];
        work->characterZ = character->position[2];
    }
    if (TiPart* text = tiFindPart(tiFindLayoutPart(layout, "help"), "text"))
        tiSetPartPosition(text, text->position[0], text->position[1] - 15.0f, text->position[2]);
    townInit(work);
    // On a reload the work still holds the animation record that closed the previous layout, so
    // the new layout gets a fresh one.
    work->anim = PopupAnim{};
}

void onFrame(TiLayout* layout, TownWork* work)
{
    // The state machine rests while the popup moves and once closing is set, so townMenuStep is
    // not called again after it has returned 0.
    if (!popupAnimIsBusy(&work->anim) && work->closing == 0) {
        if (work->bgCutRequest != 0) {
            work->bgCutRequest = 0;
            // bgCut is 16 bits wide, while the message is given a pointer to a 32-bit value, so it
            // is widened into a local first.
            std::int32_t animation = work->bgCut;
            tiSendMessage(nullptr, tiFindLayoutPart(layout, "BG_cut"), kTiMsgAnimation, &animation, 0, nullptr, 0, 0);
            float start = 1.0f;
            tiSendLayoutMessage(layout, kTiMsgFrame, &start);
        }
        if (townMenuStep(work) == 0) {
            if (PC_CHR* player = chrGetPlayer()) {
                // Both counters take the same speed value, and they do so at each closing, whether
                // for a sub-screen or for the end of the visit.
                const int speed = chrGetSpeedValue(*player);
                runSetCounter(0, speed);
                runSetCounter(1, speed);
            }
            popupAnimRequestClose(&work->anim);
            // Besides stopping the state machine, this tells onDestroyed that the town asked for
            // the closing itself.
            work->closing = 1;
        }
    }
    // Runs even while the state machine is held; otherwise the popup would stay busy and the town
    // would never go on or close.
    popupAnimStep(&work->anim, layout);
}

void onDestroyed(TownWork* work)
{
    // Done before any early return, because the set-up task waits in kSetUpLoad until this pointer
    // is null.
    g_layout = nullptr;
    // A layout that goes without the town having asked for it decides nothing: no part is shifted
    // to and the work stays.
    if (work->closing == 0)
        return;
    // townInit does not reset this, so left at 1 it would keep the reloaded layout from ever
    // running the state machine.
    work->closing = 0;
    if (work->link != nullptr) {
        work->link->open = 0;
        work->link->done = 1;
    }
    releaseTextures();
    // The order of these tests is a ranking: quitting to the title wins over the time running out,
    // which in turn wins over a boss or event trip chosen on the last day.
    if (work->quitToTitle == 1) {
        partShift(kPartPreTitle, 0, nullptr);
        endVisit();
    } else if (progGetCycle() == 0 && progGetDay() == 0) {
        // The time is up: the final trip.
        if (progTestFlag(kFlagFinalTrip) != 0) {
            runSetDungeonKind(5);
        } else {
            runSetDungeonKind(1);
            // Only this branch raises the clear count; with flag 62 set, the trip starts without
            // it.
            progSetClearCount(progGetClearCount() + 1);
        }
        progAddLevel(1);
        partShift(kPartPrepareMenu, 0, nullptr);
        endVisit();
    } else if (work->state == kTownStateBossTrip) {
        runSetDungeonKind(2);
        progAddLevel(1);
        progSetBossTripCount(progGetBossTripCount() + 1);
        progAddLevel2(1);
        partShift(kPartPrepareMenu, 0, nullptr);
        endVisit();
    } else if (work->state == kTownStateEventTrip) {
        // The work is freed below, so the run record has to carry the event trip over to the next
        // visit, where townInit reads and clears it.
        runSetEventTripFlag(1);
        startTrip();
        work->state = kTownStateDayEnd;
        partShift(kPartLoadingScreen, 0, nullptr);
        endVisit();
    }
    // Otherwise a sub-screen closed the layout: the work stays for the reload.
}

std::int32_t setUpStep()
{
    TownWork* work = g_town;
    // The visit may have been ended from elsewhere while this task was waiting.
    if (work == nullptr)
        return kTaskResultEnd;
    switch (g_setUpStep) {
    case kSetUpFade:
        if (fadeIsIdle(6))
            fadeInScreen(0, 0.0f, 0.0f, 0.0f);
        g_setUpStep = kSetUpEvent;
        return kTaskResultContinue;
    case kSetUpEvent:
        // When no event starts, the wait step is skipped, since there is nothing to update.
        g_setUpStep = reqEveStart(0, kRequestEventTown) ? kSetUpEventWait : kSetUpFlags;
        return kTaskResultContinue;
    case kSetUpEventWait:
        if (!reqEveUpdate())
            g_setUpStep = kSetUpFlags;
        return kTaskResultContinue;
    case kSetUpFlags:
        // The story may end the game here; flag 226 wins over 227, which stays set.
        if (progTestFlag(kFlagEnding) != 0) {
            progClearFlag(kFlagEnding);
            partShift(kPartEndingMovie, 0, nullptr);
        } else if (progTestFlag(kFlagGameOver) != 0) {
            setGameOverKind(2);
            partShift(kPartGameOver, 0, nullptr);
        } else {
            g_setUpStep = kSetUpValleyTrip;
            return kTaskResultContinue;
        }
        g_setUpStep = kSetUpLoaded;
        endVisit();
        return kTaskResultEnd;
    case kSetUpValleyTrip:
        // The hut sets this in the work that stayed behind while it was open, and its closing
        // leads here through townReopen. Testing it before kSetUpLoad lets the trip begin without
        // showing the town again.
        if (work->valleyHut.depart == 1) {
            startTrip();
            runSetTripTotal(1);
            work->valleyHut.depart = 0;
            runSetDungeonKind(3);
            work->state = kTownStateDayEnd;
            partShift(kPartLoadingScreen, 0, nullptr);
            g_setUpStep = kSetUpLoaded;
            endVisit();
            return kTaskResultEnd;
        }
        g_setUpStep = kSetUpLoad;
        return kTaskResultContinue;
    case kSetUpLoad:
        // A layout of this visit still closing (a sub-screen that closed at
        // once) goes first: both would share the work.
        if (g_layout != nullptr)
            return kTaskResultContinue;
        if (screenLoadLayout(kTownLayout, kScreenPriorityFull, townLayoutCallback, work) == nullptr) {
            screenFailFatal("town", "/vorlanth/TI_GUI/main_menu.CL3");
            endVisit();
            return kTaskResultEnd;
        }
        g_setUpStep = kSetUpLoaded;
        return kTaskResultContinue;
    case kSetUpLoaded:
        g_setUpStep = kSetUpEnd;
        return kTaskResultContinue;
    default:
        return kTaskResultEnd;
    }
}

bool townEntry(std::int32_t, void*) { return townOpen(nullptr); }

} // namespace

bool townOpen(ScreenLink* link)
{
    // One visit at a time: the work, layout, textures and set-up step are single file-wide
    // variables that a second visit would overwrite.
    if (g_town != nullptr)
        return false;
    auto* work = static_cast<TownWork*>(screenEntryAllocate(link, sizeof(TownWork), "town/town"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    g_town = work;
    // Makes townInit treat the first build as a fresh visit and fill in the lists and the party.
    work->subScreen = 0;
    runSetTripTotal(0);
    townEventBuildLists();
    if (screenCreateSetUpTask("TownSetUpSub", townSetUpTask) == nullptr) {
        // Undoes the opening: a pointer left here would refer to a work already given up and make
        // later calls of townOpen fail.
        g_town = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

void townReopen()
{
    // A sub-screen's close that arrives when no visit exists starts nothing. If the task cannot be
    // made, the work is kept.
    if (g_town != nullptr && screenCreateSetUpTask("TownSetUpSub", townSetUpTask) == nullptr)
        diagPrint("town: the set-up task cannot be made; the town is not shown again\n");
}

std::int32_t townSetUpTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseCreate) {
        // The step lives outside the task, so each new task has to rewind it; after a first load
        // it would otherwise still stand at its end value.
        g_setUpStep = kSetUpFade;
        return kTaskResultContinue;
    }
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    return setUpStep();
}

std::int32_t townLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<TownWork*>(user);
    if (work == nullptr)
        return 0;
    // With no layout there would be no destroy event to finish the visit through onDestroyed, so
    // it is ended here.
    if (screenLayoutNeverBuilt(layout, event, kTownLayout)) {
        screenFailFatal("town", "/vorlanth/TI_GUI/main_menu.CL3");
        endVisit();
        return 0;
    }
    switch (event) {
    case kTiEventBuilt: townOnBuilt(layout, work); break;
    case kTiEventBeforeDraw: {
        // Sent before each draw in both directions, so clearing hideAll is enough to bring the
        // parts back.
        const std::int32_t message = work->hideAll != 0 ? kTiMsgHide : kTiMsgShow;
        tiSendLayoutMessage(layout, message, nullptr);
        break;
    }
    case kTiEventAfterDraw: onFrame(layout, work); break;
    case kTiEventDestroyed: onDestroyed(work); break;
    default: break;
    }
    return 0;
}

void townEnsureBgm()
{
    if (sndIsBgmPlaying())
        return;
    sndPlayBgm(sndGetSceneBgm(kTownBgmScene));
    if (sndGetBgmPlayingCount() == 0)
        sndPlayBgm(sndGetSceneBgm(kTownBgmScene));
}

void townRegisterParts()
{
    partRegisterEntry(kPartTown, townEntry);
    townFepRegisterPart();
}

TownWork* townGetWork() { return g_town; }
TiLayout* townGetLayout() { return g_layout; }

void townEndVisit()
{
    // The layout is only forgotten, not closed. A pointer left set would make the next visit wait
    // in kSetUpLoad without end.
    g_layout = nullptr;
    endVisit();
}

std::int32_t townDaysPerCycle()
{
    const int days = runGetDaysPerCycle();
    // A save may hold 0, which every rule divides by.
    return days > 0 ? days : kDefaultDaysPerCycle;
}

void townStartTimeLimit()
{
    const std::int32_t days = townDaysPerCycle();
    std::int32_t cycles = runGetTimeLimitCycles();
    std::int32_t day = days;
    if (progGetTripResult() == 4) {
        // With 7 days per cycle and 3 cycles, the plain limit is cycle 3, day 7. After trip result
        // 4 the total is 7 x (3 + 4) = 49 days, stored as cycle 7, day 0.
        const std::int32_t total = days * (cycles + 4);
        cycles = total / days;
        day = total % days;
    }
    progSetDay(day);
    progSetCycle(cycles);
}

void townAdvanceDay()
{
    const std::int32_t days = townDaysPerCycle();
    // Cycle and day are joined into one count of days before one is taken off: cycle 2, day 3 of 7
    // gives 14 + 3 - 1 = 16, which splits back into cycle 2, day 2.
    const std::int32_t total = progGetCycle() * days + progGetDay() - 1;
    std::int32_t cycle = 0;
    std::int32_t day = 0;
    if (total < days) {
        day = std::max(total, 0); // no day below 0: the time is already up
    } else {
        day = total % days;
        cycle = total / days;
        // A remainder of 0 is written as the last day of the cycle below: cycle 1, day 1 of 7
        // gives 7, which becomes cycle 0, day 7. Cycle 0 with day 0 is thus left to mean that the
        // time is up.
        if (day == 0 && cycle != 0) {
            day = days;
            --cycle;
        }
    }
    progSetDay(day);
    progSetCycle(cycle);
}

TownWork* townInternalWork() { return g_town; }
GptTexture* townBackgroundTexture() { return g_townBackground; }
GptTexture* townCharacterTexture() { return g_character; }
