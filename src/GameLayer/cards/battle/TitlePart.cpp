/*
 * Runs the title screen as one task driving a chain of small state functions, each doing one step
 * and naming its successor through titlePartGo. The chain loads the pictures, reveals the logo and
 * waits for a touch; system flag 0 then chooses between the one-button first start and the
 * four-entry menu, which first searches the memory card for a save. Notices, delete questions and
 * the idle limit branch off from there, and the ways out meet in stateLeave. The shared work
 * carries the choice in its selection field, which shiftBySelection turns into the next part once
 * the destroy phase has freed the work.
 */
#include "GameLayer/cards/battle/TitlePart.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/VxWorldMapZoom.h"
#include "GameLayer/cards/battle/SavePart.h"
#include "GameLayer/system/FrameworkHelpers.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// The states get this work as their user pointer; the window procedures and the task procedure
// read it here. It is set by titlePartMain and freed in the destroy phase.
TitleMainData* g_title = nullptr;

constexpr std::int32_t kTitlePartArchiveGame = 2;
constexpr std::uint32_t kTitlePartPadLeft = 0x4, kTitlePartPadRight = 0x8;
constexpr int kTitleBgm = 1;
constexpr float kFontHeight = 38.0f;
// Slot 0 is the logo and slots 1 to 4 go with the menu entries of the same number. The file
// numbers do not follow the slots: slot 1 plays 0003.
constexpr const char* kEffectFiles[5] = {"/Effect/0001.CL3", "/Effect/0003.CL3", "/Effect/0002.CL3",
                                         "/Effect/0004.CL3", "/Effect/0005.CL3"};
constexpr std::int32_t kButtonX[5] = {0, 16, 272, 528, 784};
constexpr std::int32_t kButtonY = 328;
constexpr std::int32_t kButtonSide = 160;
// These are the centres of the buttons. Entry 1 begins at x 16 and is 160 wide, so its effect
// stands at 16 + 80 = 96, and 328 + 80 gives the 408 below. Move a button and its effect together,
// or the touch area leaves the picture.
constexpr float kEffectX[5] = {480, 96, 352, 608, 864};
constexpr float kEffectY = 408;

// UI sounds.
constexpr std::int32_t kTitlePartSoundOk = 0, kSoundDecide = 1, kTitlePartSoundCancel = 2, kTitlePartSoundCursor = 3, kTitlePartSoundNotice = 5,
                       kTitlePartSoundRefused = 6;
// Message box button kinds and answers.
constexpr std::int32_t kAnswerYes = 1, kAnswerNo = 2;

TitleMainData* titleOf(void* user) { return static_cast<TitleMainData*>(user); }

// A text the database does not have comes out as an empty string, so the box is not handed a null
// pointer.
const char* titlePartSystemText(int n)
{
    const char* text = dbGetStrSystem(n);
    return text != nullptr ? text : "";
}

// ---- states, named for the tests --------------------------------------------------------------

struct NamedState {
    SysStateFn fn;
    const char* name;
};

// State changes go through here so that each state begins its memory-card wait at zero. With
// sysStateSet alone a state would inherit the frames its predecessor had waited and give up too
// early.
void titlePartGo(TitleMainData* w, SysStateFn fn)
{
    w->waitFrames = 0;
    sysStateSet(&w->state, fn);
}

// Frames since the state began, counting this one.
std::int32_t stepTimer(TitleMainData* w)
{
    // The frame is counted before the timer is read, so a state that returns while the result is
    // below 40 lets 39 frames pass and acts on the 40th.
    sysStateTimerStep(&w->state);
    return sysStateTimerGet(&w->state);
}

bool decidePressed() { return VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0; }

// A texture that is loaded, failed, or was never asked for (no record) counts
// as ready: one that cannot load is simply not drawn.
bool textureSettled(const GptTexture* texture)
{
    return texture == nullptr || gptTextureIsFailed(texture) || sysTextureReady(texture, false);
}

// ---- drawing ---------------------------------------------------------------------------------------

void drawPartsCell(Wnd* window, float left, float top, float right, float bottom)
{
    TitleMainData* w = g_title;
    if (w == nullptr || w->partsTexture == nullptr)
        return;
    WndRect r{};
    wndGetContentRect(window, &r);
    sysDrawTexels(w->partsTexture, r.left, r.top, r.right, r.bottom, left, top, right, bottom, wndGetDrawZ(), 1, 1, 1,
                  1);
}

std::int32_t copyrightProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrame)
        drawPartsCell(window, 20, 7, 592, 27);
    return 0;
}

std::int32_t promptProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrame)
        drawPartsCell(window, 6, 35, 330, 70);
    return 0;
}

// The first notice's picture: 192 x 80 of the window skin, centred, 32 below the box's top.
void noticePicture(float x, float y, float z, float width, float, void*, void*)
{
    // The texels 832 to 1024 by 944 to 1024 are the same 192 x 80 as the target, so nothing is
    // scaled. In a box 500 wide the picture begins (500 - 192) / 2 = 154 from its left edge.
    const VxMainWork* main = VxMainGetWork();
    GptTexture* skin = main != nullptr ? main->textures[kVxSkinTextureSlot] : nullptr;
    const float left = x + (width - 192.0f) * 0.5f;
    sysDrawTexels(skin, left, y + 32.0f, left + 192.0f, y + 112.0f, 832, 944, 1024, 1024, z, 1, 1, 1, 1);
}

Wnd* openWindow(const char* name, std::uint32_t style, float x, float y, float width, float height, WndProc proc,
                WndAnimFunc anim)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = name;
    desc.style = style;
    desc.frameKind = 0;
    desc.x = x;
    desc.y = y;
    desc.w = width;
    desc.h = height;
    desc.proc = proc;
    desc.anim = anim;
    desc.layoutSpace = 1;
    return wndCreate(&desc);
}

// The number is in hundredths: 105 is shown as "Ver. 1.05".
void setVersionText(TitleMainData* w)
{
    // Without the version table the line stays empty.
    w->versionText[0] = '\0';
    if (dbGetRecord(kDbVersionData, 0) != nullptr)
        std::snprintf(w->versionText, sizeof w->versionText, "Ver. %.2f",
                      static_cast<double>(dbGetVersionNumber()) * 0.01);
}

void openTitleWindows(TitleMainData* w)
{
    // A window is opened only where its pointer is null, since stateReveal runs a second time when
    // a delete question is answered with no.
    if (w->copyright == nullptr)
        w->copyright = openWindow("title_copyright", 0, 194, 508, 572, 20, copyrightProc, sysWndAnimNone);
    if (w->version == nullptr) {
        w->version = openWindow("title_version", 0x60, 834, 517, 0, 0, nullptr, nullptr);
        if (w->version != nullptr) {
            wndSetTextColor(w->version, 22);
            wndSetLetterSpeed(w->version, 0);
            wndSetShadow(w->version, true);
            wndKerningOn(w->version);
            wndSetFontHeight(w->version, 1, 28.0f);
            setVersionText(w);
            wndSetTextEx(w->version, w->versionText, 0, 0, 0);
        }
    }
}

// Entry colour: disabled red, pressed grey, else white.
void setEntryColour(TitleMainData* w, std::uint32_t entry, bool pressed)
{
    // Disabled is tested before pressed, so an entry that would be refused stays red under the
    // finger.
    if (w->enabled[entry] == 0)
        sysEffectSetColor(&w->effects[entry], 0.5f, 0.0f, 0.0f);
    else if (pressed)
        sysEffectSetColor(&w->effects[entry], 0.5f, 0.5f, 0.5f);
    else
        sysEffectSetColor(&w->effects[entry], 1.0f, 1.0f, 1.0f);
}

void startEffect(TitleMainData* w, int slot, float x, float y)
{
    // Callers give places counted from the top left of a 960 x 544 screen, while the effect counts
    // from the centre. Entry 1 at (96, 408) thus starts at (-384, 136), and the logo at (480, 180)
    // starts at (0, -92).
    sysEffectStart(&w->effects[slot], x - 480.0f, y - 272.0f, 0.0f);
}

void makeButton(TitleMainData* w, std::uint32_t entry, std::int32_t x, bool focused)
{
    SysBtnWin* button = &w->buttons[entry];
    sysBtnWinReset(button);
    sysBtnWinSetPos(button, x, kButtonY);
    sysBtnWinSetSize(button, kButtonSide, kButtonSide);
    // The button only takes touches and focus; what the player sees of the entry is the effect
    // placed at its centre.
    sysBtnWinSetNoFace(button, true);
    sysBtnWinSetFocus(button, focused);
    sysBtnWinCreate(button, static_cast<std::int32_t>(entry), nullptr, 0, nullptr);
}

// Effects stopped, the three windows, the box and the five buttons closed.
void closeTitleScreen(TitleMainData* w)
{
    // Textures, background and loaded effects are kept on purpose: a no to a delete question goes
    // back to stateReveal, which shows the screen again without loading anything. Giving those up
    // is left to releaseTitle.
    for (SysEffect& effect : w->effects)
        sysEffectStop(&effect);
    // The pointers take what wndClose returns, because openTitleWindows and stateWaitPrompt look
    // at them to decide whether a window must be opened.
    for (Wnd** window : {&w->copyright, &w->version, &w->prompt})
        if (*window != nullptr)
            *window = wndClose(*window);
    sysMessBoxClose(&w->box);
    for (SysBtnWin& button : w->buttons)
        sysBtnWinClose(&button);
    w->flags &= ~kTitleButtonsMade;
}

// Runs twice on the usual way out: from stateLeaveWait, and again in the destroy phase, which also
// covers a task destroyed before it got that far. That is why partsTexture is cleared once
// released.
void releaseTitle(TitleMainData* w)
{
    closeTitleScreen(w);
    for (SysEffect& effect : w->effects)
        sysEffectRelease(&effect);
    vxReleaseBackground(&w->bgTask, &w->bgTexture);
    if (w->partsTexture != nullptr)
        gptReleaseTexture(w->partsTexture);
    w->partsTexture = nullptr;
}

// Replaces whatever box is open. With 1 button there is only a yes, with 2 a yes and a no, and
// with 0 the box has no button, so the state that opened it must move on by itself.
void openBox(TitleMainData* w, int text, int buttons)
{
    sysMessBoxClose(&w->box);
    sysMessBoxClear(&w->box);
    if (buttons == 1) {
        sysMessBoxSetButton(&w->box, 0, kAnswerYes);
    } else if (buttons == 2) {
        sysMessBoxSetButton(&w->box, 0, kAnswerYes);
        sysMessBoxSetButton(&w->box, 1, kAnswerNo); // the default
    }
    sysMessBoxOpen(&w->box, titlePartSystemText(text), kFontHeight, 0);
}

std::int32_t stateLeave(void* user);

// The idle limit: 106 s after the reveal the opening movie takes over.
bool idleExpired(TitleMainData* w)
{
    // The clock runs from revealTime, which only stateWaitReveal sets, so moving the cursor does
    // not put the movie off. The save search and the message boxes do not call this and cannot be
    // cut short by it.
    if (gfxGetFrameTimeUs() - w->revealTime <= kTitleIdleLimitUs)
        return false;
    w->selection = kTitleOpeningMovie;
    titlePartGo(w, stateLeave);
    return true;
}

// ---- leaving --------------------------------------------------------------------------------------

std::int32_t stateLeaveEnd(void* user)
{
    if (stepTimer(titleOf(user)) < 16)
        return 0;
    // Undoes the keyGuideHide of stateStart. The 1 returned next is the only state result other
    // than 0: the machine is finished, and the hand-over follows in the destroy phase.
    keyGuideShow();
    return 1;
}

std::int32_t stateLeaveWait(void* user)
{
    TitleMainData* w = titleOf(user);
    // The pictures are released only when the black effect has settled; released sooner, they
    // would vanish while the screen is still being covered.
    if (!partShiftEffectIsSteady())
        return 0;
    releaseTitle(w);
    titlePartGo(w, stateLeaveEnd);
    return 0;
}

// The selection must be set before this state is entered, since shiftBySelection reads nothing
// else to find the next part.
std::int32_t stateLeave(void* user)
{
    gameStopBGM(true);
    partShiftEffectStart(kPartShiftBlack);
    titlePartGo(titleOf(user), stateLeaveWait);
    return 0;
}

// ---- deleting everything ----------------------------------------------------------------------------

std::int32_t stateReveal(void* user);
std::int32_t stateDeleteExist(void* user);

std::int32_t stateDeleteDone(void* user)
{
    TitleMainData* w = titleOf(user);
    sysMessBoxClose(&w->box);
    titlePartGo(w, stateLeave);
    return 0;
}

// Goes through slots 0 to kMcGameSlotCount inclusive, one more than the save search, which begins
// at 1. With 50 game slots that makes 51 rounds.
std::int32_t stateDeleteNext(void* user)
{
    TitleMainData* w = titleOf(user);
    ++w->deleteSlot;
    titlePartGo(w, w->deleteSlot <= static_cast<std::uint32_t>(kMcGameSlotCount) ? stateDeleteExist : stateDeleteDone);
    return 0;
}

std::int32_t stateDeleteSlotWait(void* user)
{
    TitleMainData* w = titleOf(user);
    // Done, failed and timed out all lead to the next slot, so one slot that cannot be deleted
    // does not hold up the rest.
    if (mcGetResult() != kMcBusy || cardPartWaitExpired(&w->waitFrames, "titlePartMain"))
        titlePartGo(w, stateDeleteNext);
    return 0;
}

std::int32_t stateDeleteSlot(void* user)
{
    TitleMainData* w = titleOf(user);
    // While mcDelete answers false the state stays and asks again each frame. Once the wait limit
    // is reached, the slot is passed over.
    if (mcDelete(static_cast<std::int32_t>(w->deleteSlot)))
        titlePartGo(w, stateDeleteSlotWait);
    else if (cardPartWaitExpired(&w->waitFrames, "titlePartMain"))
        titlePartGo(w, stateDeleteNext);
    return 0;
}

std::int32_t stateDeleteExistWait(void* user)
{
    TitleMainData* w = titleOf(user);
    // An expired wait arrives here as kMcFailed, so a missing slot and a silent card take the same
    // way on. Only a slot found present is deleted.
    switch (cardPartPollResult(&w->waitFrames, "titlePartMain")) {
    case kMcDone:
        titlePartGo(w, stateDeleteSlot);
        break;
    case kMcFailed:
        titlePartGo(w, stateDeleteNext);
        break;
    default:
        break;
    }
    return 0;
}

// One round per slot: ask whether it exists, wait, delete it, wait, step on. Each of these states
// has a wait limit of its own because titlePartGo clears the count between them.
std::int32_t stateDeleteExist(void* user)
{
    TitleMainData* w = titleOf(user);
    if (mcExistCheck(static_cast<std::int32_t>(w->deleteSlot)))
        titlePartGo(w, stateDeleteExistWait);
    else if (cardPartWaitExpired(&w->waitFrames, "titlePartMain"))
        titlePartGo(w, stateDeleteNext);
    return 0;
}

std::int32_t stateDeleting(void* user)
{
    TitleMainData* w = titleOf(user);
    // Leaves a gap of 40 frames after the second question closes, so the next box is seen as a new
    // one.
    if (stepTimer(w) < 40)
        return 0;
    openBox(w, kTitleTextDeleting, 0); // nothing waits for an answer
    w->deleteSlot = 0;
    wndPlaySound(kTitlePartSoundNotice);
    titlePartGo(w, stateDeleteExist);
    return 0;
}

// A delete question's answer: yes goes on to `yes`, no back to the title.
void deleteQuestionAnswer(TitleMainData* w, SysStateFn yes)
{
    // Any other poll result means no answer yet; the state stays and polls again next frame.
    switch (sysMessBoxPoll(&w->box)) {
    case kAnswerYes:
        wndPlaySound(kTitlePartSoundOk);
        sysMessBoxClose(&w->box);
        titlePartGo(w, yes);
        break;
    case kAnswerNo:
        wndPlaySound(kTitlePartSoundCancel);
        sysMessBoxClose(&w->box);
        // The screen was closed before the question but its textures and effects are still loaded,
        // so the title can be built again from the reveal. The player then passes the touch prompt
        // and the save search once more.
        titlePartGo(w, stateReveal);
        break;
    default:
        break;
    }
}

std::int32_t stateDeleteAnswer2(void* user)
{
    deleteQuestionAnswer(titleOf(user), stateDeleting);
    return 0;
}

std::int32_t stateDeleteConfirm2(void* user)
{
    TitleMainData* w = titleOf(user);
    // The pause separates the two questions, so that the press answering the first is less likely
    // to answer the second as well.
    if (stepTimer(w) < 40)
        return 0;
    openBox(w, kTitleTextDelete2, 2);
    wndPlaySound(kTitlePartSoundNotice);
    titlePartGo(w, stateDeleteAnswer2);
    return 0;
}

std::int32_t stateDeleteAnswer1(void* user)
{
    deleteQuestionAnswer(titleOf(user), stateDeleteConfirm2);
    return 0;
}

std::int32_t stateDeleteConfirm(void* user)
{
    TitleMainData* w = titleOf(user);
    // No pause is needed here: stateMenuOut has already waited 80 frames and closed the screen.
    openBox(w, kTitleTextDelete1, 2);
    wndPlaySound(kTitlePartSoundNotice);
    titlePartGo(w, stateDeleteAnswer1);
    return 0;
}

// ---- the notices of a new game ---------------------------------------------------------------------

std::int32_t stateWaitNotice2(void* user)
{
    TitleMainData* w = titleOf(user);
    // The box has the one button, so there is no way back from here: the new game follows.
    if (sysMessBoxPoll(&w->box) != kAnswerYes)
        return 0;
    wndPlaySound(kTitlePartSoundOk);
    sysMessBoxClose(&w->box);
    titlePartGo(w, stateLeave);
    return 0;
}

std::int32_t stateNotice2(void* user)
{
    TitleMainData* w = titleOf(user);
    if (stepTimer(w) < 20)
        return 0;
    openBox(w, kTitleTextNotice2, 1);
    titlePartGo(w, stateWaitNotice2);
    return 0;
}

std::int32_t stateWaitNotice1(void* user)
{
    TitleMainData* w = titleOf(user);
    if (sysMessBoxPoll(&w->box) != kAnswerYes)
        return 0;
    wndPlaySound(kTitlePartSoundOk);
    sysMessBoxClose(&w->box);
    titlePartGo(w, stateNotice2);
    return 0;
}

// Does by hand what openBox does for one button, because the picture function has to be set after
// the box is cleared and before it is opened.
std::int32_t stateNewGameNotice(void* user)
{
    TitleMainData* w = titleOf(user);
    sysMessBoxClose(&w->box);
    sysMessBoxClear(&w->box);
    sysMessBoxSetButton(&w->box, 0, kAnswerYes);
    sysMessBoxSetDrawFn(&w->box, noticePicture, nullptr, nullptr);
    sysMessBoxOpen(&w->box, titlePartSystemText(kTitleTextNotice1), kFontHeight, 0);
    titlePartGo(w, stateWaitNotice1);
    return 0;
}

// ---- the menu -----------------------------------------------------------------------------------------

std::int32_t stateMenuOut(void* user)
{
    TitleMainData* w = titleOf(user);
    if (stepTimer(w) < 80)
        return 0;
    // A new game and deleting everything still have boxes to show, so the title screen is closed
    // for them first. The other choices leave at once and keep the screen up until the black
    // effect covers it.
    switch (w->selection) {
    case kTitleNewGame:
        closeTitleScreen(w);
        titlePartGo(w, stateNewGameNotice);
        break;
    case kTitleDeleteAll:
        gameStopBGM(true);
        closeTitleScreen(w);
        titlePartGo(w, stateDeleteConfirm);
        break;
    default:
        titlePartGo(w, stateLeave);
        break;
    }
    return 0;
}

std::int32_t stateMenuDecided(void* user)
{
    TitleMainData* w = titleOf(user);
    // Control value 2 goes to the chosen entry and 0 to the others; while the menu runs, 1 marks
    // the entry under the cursor. All four are set because menuInput returns on a choice before it
    // updates them.
    for (std::uint32_t entry = 1; entry <= 4; ++entry)
        sysEffectSetControlFlag(&w->effects[entry], 0, entry == w->selection ? 2 : 0);
    titlePartGo(w, stateMenuOut);
    return 0;
}

// One frame of the menu's input; true when the choice was made.
bool menuInput(TitleMainData* w)
{
    // Kept to notice a move at the end of the frame, whichever of touch or pad caused it.
    const std::uint32_t before = w->selection;
    bool touched = false;
    for (std::uint32_t entry = 1; entry <= 4; ++entry) {
        const std::int32_t hit = sysBtnWinHitTest(&w->buttons[entry]);
        if (hit == kSysBtnClicked) {
            // The selection moves even to a disabled entry, which then answers with the refusal
            // sound instead of a choice.
            w->selection = entry;
            if (w->enabled[entry] != 0) {
                wndPlaySound(kSoundDecide);
                return true;
            }
            wndPlaySound(kTitlePartSoundRefused);
        } else if (hit == kSysBtnPressed) {
            setEntryColour(w, entry, true);
            w->selection = entry;
            touched = true;
        } else {
            setEntryColour(w, entry, false);
            sysBtnWinSetFocus(&w->buttons[entry], false);
        }
    }
    // A finger resting on an entry shuts out the pad for this frame, so the two cannot pull the
    // cursor in different directions.
    if (!touched) {
        const VxPadState* pad = VxPad_Get(0);
        if (decidePressed()) {
            if (w->enabled[w->selection] != 0) {
                wndPlaySound(kSoundDecide);
                return true;
            }
            wndPlaySound(kTitlePartSoundRefused);
        } else if (VxPad_IsRepeat(pad, kTitlePartPadLeft) != 0) {
            // The cursor wraps around: left from entry 1 goes to 4, right from 4 goes to 1.
            // Disabled entries are not skipped; they are refused when decided on.
            w->selection = w->selection <= 1 ? 4 : w->selection - 1;
        } else if (VxPad_IsRepeat(pad, kTitlePartPadRight) != 0) {
            w->selection = w->selection >= 4 ? 1 : w->selection + 1;
        }
    }
    if (w->selection != before) {
        wndPlaySound(kTitlePartSoundCursor);
        // Effect 0 is the logo, so a previous selection outside 1 to 4 must not be switched off
        // here.
        if (before >= 1 && before <= 4) {
            sysBtnWinSetFocus(&w->buttons[before], false);
            sysEffectSetControlFlag(&w->effects[before], 0, 0);
        }
        sysEffectSetControlFlag(&w->effects[w->selection], 0, 1);
    }
    // The loop above takes the focus from each entry it finds untouched, the selected one
    // included, so it has to be given back every frame.
    sysBtnWinSetFocus(&w->buttons[w->selection], true);
    return false;
}

std::int32_t stateMenu(void* user)
{
    TitleMainData* w = titleOf(user);
    // Input comes first: a choice made in the very frame the idle limit runs out still counts.
    if (menuInput(w)) {
        titlePartGo(w, stateMenuDecided);
        return 0;
    }
    idleExpired(w);
    return 0;
}

std::int32_t stateMenuButtons(void* user)
{
    TitleMainData* w = titleOf(user);
    // Disabled entries get a button and an effect as well; they show in red and can be selected,
    // but not chosen.
    for (std::uint32_t entry = 1; entry <= 4; ++entry) {
        const bool selected = entry == w->selection;
        makeButton(w, entry, kButtonX[entry], selected);
        startEffect(w, static_cast<int>(entry), kEffectX[entry], kEffectY);
        setEntryColour(w, entry, false);
        sysEffectSetControlFlag(&w->effects[entry], 0, selected ? 1 : 0);
    }
    w->flags |= kTitleButtonsMade;
    titlePartGo(w, stateMenu);
    return 0;
}

std::int32_t stateExistCheck(void* user);

// No save in any slot: the load entry stays disabled and the cursor starts on the new game.
void noSaveFound(TitleMainData* w)
{
    // Takes back what stateMenuSetup had assumed, namely that a save exists and the load entry is
    // the one to start on.
    w->enabled[kTitleLoad] = 0;
    w->selection = kTitleNewGame;
    titlePartGo(w, stateMenuButtons);
}

std::int32_t stateExistWait(void* user)
{
    TitleMainData* w = titleOf(user);
    // The result is kept in a variable so that an expired wait can be turned into a failure and
    // share the path of a missing slot.
    int result = mcGetResult();
    if (result == kMcBusy && cardPartWaitExpired(&w->waitFrames, "titlePartMain"))
        result = kMcFailed;
    if (result == kMcDone) {
        titlePartGo(w, stateMenuButtons);
    } else if (result == kMcFailed) {
        // The search ends at the first save found. If only slot 3 holds one, slots 1 and 2 fail
        // and step on, slot 3 answers done, and the menu opens with the load entry enabled and
        // selected.
        ++w->searchSlot;
        if (w->searchSlot <= static_cast<std::uint32_t>(kMcGameSlotCount))
            titlePartGo(w, stateExistCheck);
        else
            noSaveFound(w);
    }
    return 0;
}

std::int32_t stateExistCheck(void* user)
{
    TitleMainData* w = titleOf(user);
    if (mcExistCheck(static_cast<std::int32_t>(w->searchSlot))) {
        titlePartGo(w, stateExistWait);
    } else if (cardPartWaitExpired(&w->waitFrames, "titlePartMain")) {
        // As a slot found missing.
        ++w->searchSlot;
        // Here the state does not change, so titlePartGo does not clear the count. Without the
        // reset the next slot would be given up at its first refused request.
        if (w->searchSlot > static_cast<std::uint32_t>(kMcGameSlotCount))
            noSaveFound(w);
        else
            w->waitFrames = 0;
    }
    return 0;
}

std::int32_t stateMenuSetup(void* user)
{
    TitleMainData* w = titleOf(user);
    // The load entry is enabled in advance; only a search that ends without a save turns it off.
    // The menu buttons are made after the search, so the player does not see the entry change.
    w->enabled[kTitleLoad] = w->enabled[kTitleNewGame] = w->enabled[kTitleDeleteAll] = 1;
    w->enabled[kTitleBaseMap] = dbGetSystemFlag(kTitleBaseMapFlag) ? 1 : 0;
    w->selection = kTitleLoad;
    w->searchSlot = 1;
    titlePartGo(w, stateExistCheck);
    return 0;
}

// ---- the first start -------------------------------------------------------------------------------

std::int32_t stateNewSystemData(void* user);

// Calls the auto save once a frame until it answers done or failed. The new game's notices appear
// only after the system data has been saved.
std::int32_t stateSaveSystemData(void* user)
{
    TitleMainData* w = titleOf(user);
    switch (mcAutoSaveSystemData()) {
    case kMcDone:
        titlePartGo(w, stateNewGameNotice);
        break;
    case kMcFailed:
        // Saved again from the start until it succeeds.
        dbSetSystemFlagOff(0);
        titlePartGo(w, stateNewSystemData);
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t stateNewSystemData(void* user)
{
    // The player starts anew: this area is the one to keep, whatever the
    // system check could or could not load.
    mcSetSystemDataCurrent();
    // Play time and flag 0 are set before the save so that they are in memory when it is written.
    // Flag 0 is what sends later starts to the full menu in statePressStart.
    dbResetPlayTime();
    dbStartPlayClock();
    dbSetSystemFlagOn(0);
    titlePartGo(titleOf(user), stateSaveSystemData);
    return 0;
}

std::int32_t stateFirstOut(void* user)
{
    TitleMainData* w = titleOf(user);
    if (stepTimer(w) < 80)
        return 0;
    closeTitleScreen(w);
    titlePartGo(w, stateNewSystemData);
    return 0;
}

std::int32_t stateFirstDecide(void* user)
{
    TitleMainData* w = titleOf(user);
    dbProfileClearName();
    dbProfileSetValue(dbGetConfig6());
    sysEffectSetControlFlag(&w->effects[kTitleNewGame], 0, 2);
    titlePartGo(w, stateFirstOut);
    return 0;
}

std::int32_t stateFirstWait(void* user)
{
    TitleMainData* w = titleOf(user);
    // There is only one entry, always enabled here, so a click or the decide button is enough and
    // no selection has to be checked.
    const std::int32_t hit = sysBtnWinHitTest(&w->buttons[kTitleNewGame]);
    if (hit == kSysBtnClicked || decidePressed()) {
        wndPlaySound(kSoundDecide);
        titlePartGo(w, stateFirstDecide);
        return 0;
    }
    setEntryColour(w, kTitleNewGame, hit == kSysBtnPressed);
    idleExpired(w);
    return 0;
}

std::int32_t stateFirstButton(void* user)
{
    TitleMainData* w = titleOf(user);
    // The one button of a first start stands where the first entry's does.
    makeButton(w, kTitleNewGame, kButtonX[1], true);
    // The effect and button are those of index kTitleNewGame, but the place is that of entry 1.
    // Index and place agree only in the full menu.
    startEffect(w, kTitleNewGame, kEffectX[1], kEffectY);
    setEntryColour(w, kTitleNewGame, false);
    sysEffectSetControlFlag(&w->effects[kTitleNewGame], 0, 1);
    w->flags |= kTitleButtonsMade;
    titlePartGo(w, stateFirstWait);
    return 0;
}

std::int32_t stateFirstSetup(void* user)
{
    TitleMainData* w = titleOf(user);
    // With the other entries at 0, only the new game is on offer, and the selection set here later
    // leads shiftBySelection to the world map.
    std::memset(w->enabled, 0, sizeof w->enabled);
    w->enabled[kTitleNewGame] = 1;
    w->selection = kTitleNewGame;
    titlePartGo(w, stateFirstButton);
    return 0;
}

// ---- the reveal -----------------------------------------------------------------------------------

std::int32_t statePressStart(void* user)
{
    TitleMainData* w = titleOf(user);
    if (sysTouchAnyActive() || decidePressed()) {
        wndPlaySound(kSoundDecide);
        if (w->prompt != nullptr)
            w->prompt = wndClose(w->prompt);
        // Flag 0 is off until a first start has gone through stateNewSystemData, and the failure
        // branch of the save switches it off again.
        titlePartGo(w, dbGetSystemFlag(0) ? stateMenuSetup : stateFirstSetup);
        return 0;
    }
    idleExpired(w);
    return 0;
}

std::int32_t stateWaitPrompt(void* user)
{
    TitleMainData* w = titleOf(user);
    if (stepTimer(w) < 40)
        return 0;
    if (w->prompt == nullptr)
        w->prompt = openWindow("title_plz_touch", 0, 318, 390, 324, 35, promptProc, sysWndAnimNone);
    titlePartGo(w, statePressStart);
    return 0;
}

std::int32_t stateLogo(void* user)
{
    TitleMainData* w = titleOf(user);
    startEffect(w, 0, 480, 180);
    titlePartGo(w, stateWaitPrompt);
    return 0;
}

std::int32_t stateWaitReveal(void* user)
{
    TitleMainData* w = titleOf(user);
    if (!partShiftEffectIsSteady())
        return 0;
    // The idle limit counts from the moment the picture is fully visible, not from the start of
    // loading. Coming back from a delete question sets it anew.
    w->revealTime = gfxGetFrameTimeUs();
    titlePartGo(w, stateLogo);
    return 0;
}

// Entered after loading and again from a refused delete question, so what it does must suit a
// second run: the music, stopped before the question, starts again, and only closed windows are
// opened.
std::int32_t stateReveal(void* user)
{
    TitleMainData* w = titleOf(user);
    partShiftEffectEnd();
    gamePlayBGM(kTitleBgm);
    openTitleWindows(w);
    titlePartGo(w, stateWaitReveal);
    return 0;
}

std::int32_t stateWaitEffects(void* user)
{
    TitleMainData* w = titleOf(user);
    // The later states start these effects without asking whether they are loaded, so all five
    // must be ready before the reveal.
    for (const SysEffect& effect : w->effects)
        if (!sysEffectIsLoaded(&effect))
            return 0;
    titlePartGo(w, stateReveal);
    return 0;
}

std::int32_t stateLoadEffects(void* user)
{
    TitleMainData* w = titleOf(user);
    for (int i = 0; i < 5; ++i)
        sysEffectLoad(&w->effects[i], kTitlePartArchiveGame, kEffectFiles[i]);
    titlePartGo(w, stateWaitEffects);
    return 0;
}

std::int32_t stateWaitTextures(void* user)
{
    TitleMainData* w = titleOf(user);
    if (!textureSettled(w->bgTexture) || !textureSettled(w->partsTexture))
        return 0;
    // The drawing task is given the address of the bgTexture field, not the texture. It reads
    // inside the work, so vxReleaseBackground has to run before the work is freed.
    if (w->bgTask == nullptr)
        w->bgTask = frameworkCreatePassTask("DrawSolidBG", "titleDrawBgTask", 0, vxDrawBackgroundTask, &w->bgTexture);
    titlePartGo(w, stateLoadEffects);
    return 0;
}

std::int32_t stateLoadTextures(void* user)
{
    TitleMainData* w = titleOf(user);
    w->bgTexture = gptCreateTextureLoadTid(kTitlePartArchiveGame, "/TitlePart/title_back.tid", "title_back", 0, 0, 0);
    w->partsTexture = gptCreateTextureLoadTid(kTitlePartArchiveGame, "/TitlePart/copy.tid", "copy", 0, 0, 0);
    titlePartGo(w, stateWaitTextures);
    return 0;
}

std::int32_t stateStart(void* user)
{
    // The black cover goes up before the first texture is requested and stays until stateReveal
    // ends it, so loading is not seen.
    partShiftEffectStartNoCapture(kPartShiftBlack);
    keyGuideHide();
    titlePartGo(titleOf(user), stateLoadTextures);
    return 0;
}

// Adding 5 to the string skips the leading "state": stateLogo is listed as "Logo". A state left
// out of the table would be reported as "?".
#define TITLE_STATE(fn) {fn, #fn + 5}
constexpr NamedState kStates[] = {
    TITLE_STATE(stateStart),        TITLE_STATE(stateLoadTextures),   TITLE_STATE(stateWaitTextures),
    TITLE_STATE(stateLoadEffects),  TITLE_STATE(stateWaitEffects),    TITLE_STATE(stateReveal),
    TITLE_STATE(stateWaitReveal),   TITLE_STATE(stateLogo),           TITLE_STATE(stateWaitPrompt),
    TITLE_STATE(statePressStart),   TITLE_STATE(stateFirstSetup),     TITLE_STATE(stateFirstButton),
    TITLE_STATE(stateFirstWait),    TITLE_STATE(stateFirstDecide),    TITLE_STATE(stateFirstOut),
    TITLE_STATE(stateNewSystemData), TITLE_STATE(stateSaveSystemData), TITLE_STATE(stateNewGameNotice),
    TITLE_STATE(stateWaitNotice1),  TITLE_STATE(stateNotice2),        TITLE_STATE(stateWaitNotice2),
    TITLE_STATE(stateMenuSetup),    TITLE_STATE(stateExistCheck),     TITLE_STATE(stateExistWait),
    TITLE_STATE(stateMenuButtons),  TITLE_STATE(stateMenu),           TITLE_STATE(stateMenuDecided),
    TITLE_STATE(stateMenuOut),      TITLE_STATE(stateDeleteConfirm),  TITLE_STATE(stateDeleteAnswer1),
    TITLE_STATE(stateDeleteConfirm2), TITLE_STATE(stateDeleteAnswer2), TITLE_STATE(stateDeleting),
    TITLE_STATE(stateDeleteExist),  TITLE_STATE(stateDeleteExistWait), TITLE_STATE(stateDeleteSlot),
    TITLE_STATE(stateDeleteSlotWait), TITLE_STATE(stateDeleteNext),   TITLE_STATE(stateDeleteDone),
    TITLE_STATE(stateLeave),        TITLE_STATE(stateLeaveWait),      TITLE_STATE(stateLeaveEnd),
};
#undef TITLE_STATE

// Where the title hands over, by the selection.
void shiftBySelection(std::uint32_t selection)
{
    // A selection of 0, as in a task destroyed before any choice was made, falls to the default
    // and returns to the calling part.
    switch (selection) {
    case kTitleLoad:
        partShift(kPartLoad, 0, nullptr);
        break;
    case kTitleNewGame:
        // The game data is reset only here, once the title has ended, so backing out earlier
        // leaves the data in memory untouched.
        dbInitSaveDataGame();
        VxResetWorldMapZoom();
        dbStartPlayClock();
        partShift(kPartWorldMap, 0, nullptr);
        break;
    case kTitleDeleteAll:
        // The card slots have been gone through by now; clearing the copies in memory as well
        // keeps the old data from being saved back. The system check then starts over.
        dbInitSaveDataSystem();
        dbInitSaveDataGame();
        partShift(kPartSystemCheck, 0, nullptr);
        break;
    case kTitleBaseMap:
        dbStartPlayClock();
        partShift(kPartBaseMap, 0, nullptr);
        break;
    case kTitleOpeningMovie:
        partShift(kPartOpeningMovie, 0, nullptr);
        break;
    default:
        partReturn();
        break;
    }
}

} // namespace

bool titlePartMain()
{
    if (g_title != nullptr && g_title->task != nullptr)
        return false; // the running title owns the work
    // A work whose task could not be created stays in g_title with a null task; the next start
    // frees it here.
    GameMemory::freeInterface(g_title);
    g_title = static_cast<TitleMainData*>(GameMemory::allocInterface(sizeof(TitleMainData), "memTitleMainData"));
    if (g_title == nullptr || TaskRoots::manager == nullptr)
        return false;
    // The states rely on the zeroes: null window pointers make the windows open, and a null bgTask
    // makes the background task be created. The buttons are initialised after this, as the
    // clearing would wipe them.
    std::memset(static_cast<void*>(g_title), 0, sizeof *g_title);
    for (SysBtnWin& button : g_title->buttons)
        sysBtnWinInit(&button);
    g_title->task = TaskRoots::manager->createTask(TaskRoots::work, 0, "titlePartMain", 0, 0, titlePartTaskProc, g_title);
    return g_title->task != nullptr;
}

bool titlePartEntry(std::int32_t, void*) { return titlePartMain(); }

std::int32_t titlePartTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    TitleMainData* w = g_title;
    switch (phase) {
    case kTaskPhaseCreate:
        if (w != nullptr) {
            sysStateTouchBegin(&w->state);
            titlePartGo(w, stateStart);
        }
        return kTaskResultContinue;
    case kTaskPhaseDestroy: {
        // The selection is copied out because the work is gone by the time it is needed. g_title
        // must be null before the shift, or a title started from there would take the old one for
        // still running and refuse.
        std::uint32_t selection = 0;
        if (w != nullptr) {
            sysStateTouchEnd(&w->state);
            releaseTitle(w);
            selection = w->selection;
        }
        GameMemory::freeInterface(g_title);
        g_title = nullptr;
        shiftBySelection(selection);
        return kTaskResultContinue;
    }
    default:
        break;
    }
    // Without a work there is nothing to run, so the task ends itself.
    return w != nullptr ? sysStateRunPartFrame(&w->state, w) : kTaskResultEnd;
}

TitleMainData* titlePartGetWork() { return g_title; }

const char* titlePartStateName()
{
    if (g_title == nullptr)
        return "";
    // Looks the current state up by its function address, so the names need no field in the work.
    for (const NamedState& s : kStates)
        if (s.fn == g_title->state.state)
            return s.name;
    return "?";
}
