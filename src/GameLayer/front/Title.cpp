/*
 * Runs the title from layout events: the built event fills the work, the after-draw event lets
 * step run one state handler, and the destroyed event shifts to the next part and frees the work.
 * step keeps frame at 0 for the first call in a new state, which is how handlers do their one-time
 * work. Handlers only request animations; onFrame sends them. Sub-screen and menu part callbacks
 * reach the work through g_title and check it for null. The choice is kept in g_titleMode instead,
 * because gameSetStep reads it after the work has been freed.
 */
#include "GameLayer/front/Title.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Store/Achievements.h"
#include "GameLayer/front/AddonState.h"
#include "GameLayer/front/DimTask.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "GameLayer/front/NewGame.h"
#include "GameLayer/front/PartTask.h"
#include "GameLayer/mainMenu/AddOnList.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr std::int32_t kLayoutPriority = -4510;
constexpr std::int32_t kOpeningMoviePart = 59;
constexpr std::int32_t kPartGameSet = 62;
// The pad buttons that leave "press a key".
constexpr std::uint32_t kPressKeyMasks[] = {0x8000, 0x2000, 0x1000, 0x4000, 0x10};

std::int32_t g_titleMode = kTitleModeNone;
TitleWork* g_title = nullptr;
std::uint8_t g_openedOptions = 0;
std::uint8_t g_openedAddOn = 0;
void fail(const char* path) { screenFailFatal("title", path); }

// ---- animation requests ---------------------------------------------------------------

void clearAnimation(TitleWork* work)
{
    work->animState = 0;
    work->animRequest = 0;
    work->animStarted = 0;
}

void requestAnimation(TitleWork* work, std::int32_t animation)
{
    // onFrame sends the request once no track is playing and then sets animStarted, so a handler
    // can tell a request that is still waiting from one that has been sent.
    work->animState = animation;
    work->animRequest = 1;
    work->animStarted = 0;
}

// ---- the menu ---------------------------------------------------------------------------

std::int32_t decide(TitleWork* work, std::int32_t row)
{
    switch (row) {
    case 0:
        g_titleMode = kTitleModeNewGame;
        return kTitleNewGame;
    case 1:
        if (work->savePresent == 0) {
            systemSoundPlay(3);
            return kTitleMenu;
        }
        systemSoundPlay(1);
        work->continueState = 0;
        work->continueFrame = 0;
        g_titleMode = kTitleModeContinue;
        return kTitleContinue;
    case 2:
        systemSoundPlay(1);
        g_titleMode = kTitleModeSettings;
        return kTitleOptions;
    case 3:
        systemSoundPlay(1);
        g_titleMode = kTitleModeAddOn;
        return kTitleAddOnList;
    case 4:
        // The system data goes out before the game quits: the quit waits for
        // the save to end (bounded).
        if (work->exiting == 0) {
            // Set once, so a second press cannot start another save; from then on stepMenu polls
            // the save instead of reading input. If the save does not start, the quit is requested
            // at once.
            work->exiting = 1;
            work->exitFrames = 0;
            if (!sysDataSave())
                libWinRequestQuit();
        }
        return kTitleMenu;
    default:
        return kTitleMenu;
    }
}

std::int32_t stepMenu(TitleWork* work)
{
    g_openedOptions = 0;
    g_openedAddOn = 0;
    // The first frame only places the cursor and reads no input. The cursor starts on row 1
    // (continue) with a save, else on row 0. The clear loses no waiting animation, since onFrame
    // sends it before it calls step.
    if (work->frame == 0) {
        clearAnimation(work);
        menuCursorSet(&work->cursor, 0, work->savePresent != 0 ? 1 : 0);
        return kTitleMenu;
    }
    if (work->exiting != 0) {
        if (sysDataPoll() != kSysDataRunning || ++work->exitFrames >= kWaitLimitFrames)
            libWinRequestQuit();
        return kTitleMenu;
    }
    VxPadState* pad = VxPad_Get(0);
    menuCursorMove(&work->cursor, kTitleMenuRows, kTitleMenuRows, 0x114, pad);

    const MouseState& mouse = mouseStateGet();
    bool clicked = false;
    for (std::int32_t row = 0; row < kTitleMenuRows; ++row) {
        // Row 2, for example, starts at y = 655 + 72 * 2 = 799 and is 70 high, which leaves a gap
        // of 2 units before row 3 at 871.
        if (!mouseInRect(kTitleRowX, kTitleRowY + kTitleRowStep * row, kTitleRowWidth, kTitleRowHeight))
            continue;
        // Hovering takes the cursor only when the mouse has moved; otherwise a resting pointer
        // would pull it back after each pad move.
        if (mouse.moved != 0 && work->cursor.top + work->cursor.row != row) {
            systemSoundPlay(2);
            menuCursorSet(&work->cursor, 0, row);
        }
        if (mouse.clicked[0] != 0) {
            menuCursorSet(&work->cursor, 0, row);
            clicked = true;
        }
    }
    if (clicked || VxPad_IsTriggered(pad, vxPadDecideMask) != 0)
        return decide(work, work->cursor.top + work->cursor.row);
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouse.clicked[1] != 0) {
        systemSoundPlay(3);
        requestAnimation(work, 3);
        return kTitlePressKey;
    }
    return kTitleMenu;
}

// ---- the continue flow ----------------------------------------------------------------------

void openBox(std::int32_t kind, std::int32_t text)
{
    const char* message = getTextDataString(text);
    VxMessageBoxOpen(kind, "%s", message != nullptr ? message : "");
}

bool titleBoxAnswered() { return VxMessageBoxResult() != kVxMessageBoxUndecided; }

// The sub-state after a frame of the continue flow; kTitleContinueLoaded in
// *titleState when the save was applied, kTitleMenu when the flow is over.
std::int32_t stepContinue(TitleWork* work, std::int32_t* titleState)
{
    // The numbers are steps of the flow. A good load goes 0, 1 and is done. A result value of 1
    // goes 1, 100, 101; from there Yes leads through 200, 201, 202 and 203 to 1000, and No through
    // 500 and 501 to 1000. From 1000 the slots are scanned again and the menu returns. The caller
    // stores the returned step and sets continueFrame to 0 whenever it changes.
    const std::int32_t sub = work->continueState;
    const bool first = work->continueFrame == 0;
    switch (sub) {
    case 0:
        if (work->dimTask == nullptr)
            work->dimTask = dimTaskStart();
        // A load that does not start counts as a failed one.
        return smpSaveDataUtility(3, 0, 0) ? 1 : 1000;
    case 1:
        if (!smpIsFinished())
            return 1;
        // saveApplyLoaded stands last so that it runs only after the three checks before it have
        // passed. If it fails with a result value of 0, the flow goes to 1000 without a message
        // box.
        if (smpGetResult() == 0 && smpLoadedIsSave() && smpGetResultValue() == 0 && saveApplyLoaded()) {
            if (progGetSaveKind() == 0)
                runGet().townEntryFlag = 1;
            progSetSaveSlot(smpGetChosenSlot());
            *titleState = kTitleContinueLoaded;
            return 1;
        }
        return smpGetResultValue() == 1 ? 100 : 1000;
    case 100:
        openBox(kVxMessageBoxYesNo, 323);
        return 101;
    case 101: {
        const std::int32_t answer = VxMessageBoxResult();
        if (answer == kVxMessageBoxYes)
            return 200;
        if (answer == 3 || answer == kVxMessageBoxNo)
            return 500;
        return 101;
    }
    case 200:
        // A delete that does not start has nothing to wait for.
        return smpSaveDataUtility(7, smpGetChosenSlot(), 0) ? 201 : 202;
    case 201:
        return smpIsFinished() ? 202 : 201;
    case 202:
        openBox(kVxMessageBoxOk, 324);
        return 203;
    case 500:
        openBox(kVxMessageBoxOk, 325);
        return 501;
    case 203:
    case 501:
        return first || !titleBoxAnswered() ? sub : 1000;
    case 1000:
        // A failed load and a finished delete both end here. Step 1002 is the same ending as 1001
        // without the wait, for a scan that did not start.
        return smpSaveDataUtility(9, 0, 0) ? 1001 : 1002;
    case 1001:
    case 1002:
        if (sub == 1001 && !smpIsFinished())
            return sub;
        dimTaskEnd(work->dimTask);
        *titleState = kTitleMenu;
        // The step returned here no longer matters: the change to kTitleMenu makes step() reset
        // continueState and continueFrame, so the next continue starts at 0.
        return sub;
    default:
        return sub;
    }
}

// ---- the state machine ----------------------------------------------------------------------

std::int32_t fadeOutState(TitleWork* work, std::int32_t state)
{
    if (work->frame == 0)
        fadeOutScreen(10, 0.0f, 0.0f, 0.0f);
    return fadeIsOpaque(6) ? kTitleEnd : state;
}

bool anyPressKey()
{
    VxPadState* pad = VxPad_Get(0);
    for (std::uint32_t mask : kPressKeyMasks)
        if (VxPad_IsTriggered(pad, mask) != 0)
            return true;
    return mouseStateGet().clicked[0] != 0;
}

void onSubScreenClose();
void onSubScreenLeave();

std::int32_t openSubScreen(TitleWork* work, TitleScreenLink& link, bool (*open)(ScreenLink*, int),
                           std::uint8_t* openedFlag, std::int32_t state)
{
    // The screen is opened on the first frame; after that the state holds until onSubScreenClose
    // or onSubScreenLeave changes it. The link lies inside the work, so the work must live as long
    // as the screen uses the link. A refused open falls back to the menu with the flag still 0.
    if (work->frame != 0)
        return state;
    screenLinkPrepare(&link.link, onSubScreenClose);
    link.onLeave = onSubScreenLeave;
    if (!open(&link.link, 0))
        return kTitleMenu;
    *openedFlag = 1;
    return state;
}

std::int32_t handle(TitleWork* work)
{
    switch (work->state) {
    case kTitleIntro:
        if (work->frame == 0)
            clearAnimation(work);
        // Frames 0 to 30 pass with nothing requested. From frame 31 on, animations 1, 2 and 3 are
        // requested in turn, each after the one before has been sent. onFrame sends nothing while
        // a track plays, so each also waits for the end of its predecessor.
        if (work->frame < 31)
            return kTitleIntro;
        if (work->animState == 0 && work->animRequest == 0)
            requestAnimation(work, 1);
        else if (work->animState == 1 && work->animStarted != 0)
            requestAnimation(work, 2);
        else if (work->animState == 2 && work->animStarted != 0) {
            requestAnimation(work, 3);
            return kTitlePressKey;
        }
        return kTitleIntro;
    case kTitlePressKey:
        if (work->frame == 0) {
            clearAnimation(work);
            work->idleFrames = 0;
        }
        if (anyPressKey()) {
            stcm2SetSuspendRequest(false);
            systemSoundPlay(1);
            requestAnimation(work, 4);
            return kTitleMenu;
        }
        // The count reaches 1800 after that many steps without a press. onFrame skips step while a
        // track plays in this state, so those frames do not count.
        if (work->idleFrames >= kTitleIdleFrames) {
            work->idleTimeout = 1;
            g_titleMode = kTitleModeNone;
            return kTitleIdleTimeout;
        }
        ++work->idleFrames;
        return kTitlePressKey;
    case kTitleMenu:
        return stepMenu(work);
    case kTitleNewGame:
    case kTitleContinueLoaded:
    case kTitleIdleTimeout:
        return fadeOutState(work, work->state);
    case kTitleContinue: {
        std::int32_t next = kTitleContinue;
        const std::int32_t sub = stepContinue(work, &next);
        if (sub != work->continueState) {
            work->continueState = sub;
            work->continueFrame = 0;
        } else if (work->continueFrame < 0x7FFFFFFF) {
            ++work->continueFrame;
        }
        return next;
    }
    case kTitleOptions:
        return openSubScreen(work, work->optionsLink, optionOpen, &g_openedOptions, kTitleOptions);
    case kTitleAddOnList:
        return openSubScreen(work, work->addOnLink, addOnListOpen, &g_openedAddOn, kTitleAddOnList);
    default:
        return kTitleEnd;
    }
}

// One step: the handler, then the state's frame counter. True at the end.
bool step(TitleWork* work)
{
    const std::int32_t next = handle(work);
    if (next != work->state) {
        work->state = next;
        work->frame = 0;
        work->continueState = 0;
        work->continueFrame = 0;
    } else if (work->frame < 0x7FFFFFFF) {
        // The counter stops at the largest value: overflow would be undefined, and a return to 0
        // would run the state's first-frame work again.
        ++work->frame;
    }
    return work->state == kTitleEnd;
}

// A screen opened from the title has closed: back to the menu at once.
void onSubScreenClose()
{
    if (g_title == nullptr)
        return;
    g_title->state = kTitleMenu;
    g_title->frame = 0;
    // Spends the menu's first frame here, the one that resets the cursor and reads no input. The
    // result can be ignored because that frame cannot reach kTitleEnd.
    step(g_title);
}

// A screen opened from the title leaves it: the title fades out and closes,
// and its close frees the work once.
void onSubScreenLeave()
{
    if (g_title == nullptr)
        return;
    fadeOutScreen(10, 0.0f, 0.0f, 0.0f);
    // handle answers kTitleEnd with itself, so the next step returns true and onFrame starts the
    // close without waiting for the fade. g_titleMode still holds settings or add-on, which
    // gameSetStep sends back to the pre-title part.
    g_title->state = kTitleEnd;
    g_title->frame = 0;
}

// ---- drawing -------------------------------------------------------------------------------------

constexpr const char* kRowParts[kTitleMenuRows][3] = {
    {"new_game_on", "new_game_off", "cursolicon1"}, {"continue_on", "continue_off", "cursolicon2"},
    {"settings_on", "settings_off", "cursolicon3"}, {"Add-on_on", "Add-on_off", "cursolicon4"},
    {"exit_on", "exit_off", "cursolicon5"}};

// Sets the menu's look on the layout's update message, apart from step, and only reads the work.
// In states other than kTitlePressKey and kTitleMenu the parts stay as they were last set, so the
// menu keeps its look during the continue flow.
std::int32_t menuPartCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    TitleWork* work = g_title;
    if (message != kTiMsgUpdate || work == nullptr)
        return 0;
    if (work->state == kTitlePressKey) {
        for (const auto& row : kRowParts)
            for (const char* name : row)
                tiHidePart(tiFindPart(part, name));
        tiHidePart(tiFindPart(part, "cursol1"));
        return 0;
    }
    if (work->state != kTitleMenu)
        return 0;
    const std::int32_t cursor = work->cursor.top + work->cursor.row;
    for (std::int32_t row = 0; row < kTitleMenuRows; ++row) {
        const bool selected = row == cursor;
        tiShowPartIf(tiFindPart(part, kRowParts[row][0]), selected);
        tiShowPartIf(tiFindPart(part, kRowParts[row][2]), selected);
        tiShowPartIf(tiFindPart(part, kRowParts[row][1]), !selected);
    }
    const float shade = work->savePresent != 0 ? 1.0f : 0.5f;
    tiSetPartColor(tiFindPart(part, "continue_on"), shade, shade, shade);
    tiSetPartColor(tiFindPart(part, "continue_off"), shade, shade, shade);
    TiPart* cursorPart = tiFindPart(part, "cursol1");
    tiShowPart(cursorPart);
    // Row 2 gives an offset of 72 * 2 = 144. The mouse areas use the same row step, so drawing and
    // hit test have to change together.
    tiSetPartPosition(cursorPart, 0.0f, static_cast<float>(kTitleRowStep * cursor), 0.0f);
    return 0;
}

// ---- layout events ---------------------------------------------------------------------------

void onBuilt(TiLayout* layout, TitleWork* work)
{
    work->layout = layout;
    work->ready = 1;
    tiSetPartCallbackByName(layout, "menu", menuPartCallback);
    work->state = kTitleIntro;
    work->frame = 0;
    work->continueState = 0;
    work->continueFrame = 0;
    work->idleFrames = 0;
    // Looked up once per build; the cursor's start, the dimmed continue row and the refusal in
    // decide all go by this value.
    work->savePresent = smpSlotSetExists(0) ? 1 : 0;
    menuCursorSet(&work->cursor, 0, work->savePresent != 0 ? 1 : 0);
    newGameClearHoldings();
    if (fadeIsOpaque(6))
        fadeInScreen(5, 0.0f, 0.0f, 0.0f);
    sndPlayBgm(sndGetSceneBgm(0));
    addonRefreshSwitches();
    trophyUnlockAllClear();
    newGameSetup();
    work->anim = PopupAnim{};
}

void onFrame(TiLayout* layout, TitleWork* work)
{
    // In these two states step also waits for the running track, so input is ignored until it
    // ends. The other states go on stepping while a track plays.
    const bool waitsForTrack = work->state == kTitlePressKey || work->state == kTitleMenu;
    if (!popupAnimIsBusy(&work->anim) && !(waitsForTrack && tiIsAnimPlaying(layout, true))) {
        if (work->animRequest != 0 && !tiIsAnimPlaying(layout, true)) {
            std::int32_t animation = work->animState;
            tiSendLayoutMessage(layout, kTiMsgAnimation, &animation);
            float start = 1.0f;
            tiSendLayoutMessage(layout, kTiMsgFrame, &start);
            work->animRequest = 0;
            work->animStarted = 1;
        }
        // closeDone keeps step from running again once the title has ended, so the close is
        // requested only once.
        if (work->closeDone == 0 && step(work)) {
            work->closeDone = 1;
            popupAnimRequestClose(&work->anim);
        }
    }
    // Stands outside the test above because that test waits for this animation; stepping it only
    // when idle would leave a busy one stuck.
    popupAnimStep(&work->anim, layout);
}

void onClosed(TitleWork* work)
{
    if (work->ready == 0) {
        // Nothing was ever shown: there is no title to come back to.
        fail(kTitleLayoutPath);
    } else {
        sndStopBgm();
        dimTaskEnd(work->dimTask);
        fadeInScreen(0, 0.0f, 0.0f, 0.0f);
        // Once the layout was built, the shift is made whether or not the title asked to close;
        // the link is told only after the title's own close.
        partShift(work->idleTimeout != 0 ? kOpeningMoviePart : kPartGameSet, 0, nullptr);
        if (work->closeDone != 0)
            screenLinkClosed(work->link);
    }
    // Cleared before the free, so late callbacks find null instead of freed memory. The comparison
    // spares a title other than this one.
    if (g_title == work)
        g_title = nullptr;
    mgsMemFree(work);
}

// ---- the parts around the title ---------------------------------------------------------------------

struct PreTitleWork {
    std::int32_t frame;
};

void preTitleInit(void*) {}

std::int32_t preTitleStep(void* data)
{
    auto* work = static_cast<PreTitleWork*>(data);
    // The first call starts the scan and later calls poll it, so the title is entered only after a
    // started scan has finished.
    if (work->frame++ == 0) {
        // A scan that does not start leaves nothing found; the title still shows.
        if (!smpSaveDataUtility(9, 0, 0))
            return kPartTitle;
        return kPartStepContinue;
    }
    return smpIsFinished() ? kPartTitle : kPartStepContinue;
}

std::int32_t gameSetStep(void*)
{
    sysDataStartClock();
    switch (titleGetMode()) {
    case kTitleModeNewGame:
        newGameSetup();
        return 89;
    case kTitleModeContinue:
        return 66;
    case 3:
        return 67;
    default:
        // A mode with no road of its own goes back to the title.
        return kPartPreTitle;
    }
}

const PartTaskPlan kPreTitlePlan = {"PreTitlePart", 0, 8, "mem_GSL", preTitleInit, preTitleStep};
const PartTaskPlan kGameSetPlan = {"GSSetPart", 0, 8, "mem_GSL", nullptr, gameSetStep};

bool preTitleEntry(std::int32_t, void*) { return PreTitlePart(); }
bool titleEntry(std::int32_t, void*) { return title(nullptr); }
bool gameSetEntry(std::int32_t, void*) { return GSSetPart(); }

} // namespace

bool PreTitlePart() { return partTaskStart(kPreTitlePlan); }

bool title(ScreenLink* link)
{
    if (!screenLinkAccepts(link) || g_title != nullptr)
        return false;
    // The allocation is raw memory filled by the assignment below, and it is released without a
    // destructor call, so TitleWork must not gain members that need one.
    auto* work = static_cast<TitleWork*>(mgsMemAlloc(sizeof(TitleWork), 0, 0, "Root\\GameLayer\\front\\Title"));
    if (work == nullptr) {
        fail(kTitleLayoutPath);
        return false;
    }
    *work = TitleWork{};
    screenLinkHold(work->link, link);
    screenLinkOpened(link);
    g_titleMode = kTitleModeNone;
    g_title = work;
    if (tilLoad(kArchiveGame, kTitleLayoutPath, kLayoutPriority, titleLayoutCallback,
                reinterpret_cast<std::intptr_t>(work)) == nullptr) {
        // After a good load the destroyed event frees the work; here no layout came back, so it is
        // taken out of g_title and freed directly.
        g_title = nullptr;
        mgsMemFree(work);
        fail(kTitleLayoutPath);
        return false;
    }
    return true;
}

bool GSSetPart() { return partTaskStart(kGameSetPlan); }

std::int32_t titleGetMode() { return g_titleMode; }
TitleWork* titleGetWork() { return g_title; }
bool titleOpenedOptions() { return g_openedOptions != 0; }
bool titleOpenedAddOnList() { return g_openedAddOn != 0; }
const char* titleGetFailure() { return screenGetFatalFailure(); }

void titleRegisterParts()
{
    partRegisterEntry(kPartPreTitle, preTitleEntry);
    partRegisterEntry(kPartTitle, titleEntry);
    partRegisterEntry(kPartGameSet, gameSetEntry);
}

std::int32_t titleLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    // user is the work pointer that title passed to tilLoad. After the destroyed event it points
    // to freed memory, so nothing may use it past onClosed.
    auto* work = reinterpret_cast<TitleWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        onBuilt(layout, work);
        break;
    case kTiEventAfterDraw:
        onFrame(layout, work);
        break;
    case kTiEventDestroyed:
        onClosed(work);
        break;
    default:
        break;
    }
    return 0;
}
