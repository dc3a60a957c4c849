// The player's input while a scene runs interactively, the mode switches,
// the managers' pause and resume and the windows' visibility.
//
// ADV_PART::Input, once a frame (scene state 6, mode 0, hub present), in
// this order; whether the scene skips is read once at the start:
//   1 the skip mode goes to every manager
//   2 the quit prompt: its answer, or pad 0x20 held with cancel opens it
//   3 the backlog: opens on pad 0x8000 or the wheel; runs while open
//   4 the hide toggle: cancel or a right click (not with 0x20 held)
//   5 hidden windows: only the auto and skip toggles are read
//   6 a window that waits for the player ends the input
//   7 the auto toggle: pad 0x10, or a right click with the left held
//   8 the skip toggle: pad 0x4000 or a middle click
//   9 the scene waits of opcode 3005 count down
//  10 the talk line: typed out, ended by decide, auto or skip
// Steps 3, 5, 6, 7 and 8 may end the frame's input; a locked toggle takes
// its button and changes nothing.
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/adv/AdvFade.h"
#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::uint32_t kPadAuto = 0x10;
constexpr std::uint32_t kPadView = 0x20;
constexpr std::uint32_t kPadSkip = 0x4000;
constexpr std::uint32_t kPadBacklog = 0x8000;
constexpr std::int32_t kQuitText = 508;
constexpr std::int32_t kBoxNoButton = 3;
constexpr std::int32_t kAdvInputSoundDecide = 0;
constexpr std::int32_t kSoundCancel = 2;
constexpr int kMouseLeft = 0;
constexpr int kMouseRight = 1;
constexpr int kMouseMiddle = 2;

enum Indicator : std::int32_t {
    kIndicatorNone = -1,
    kIndicatorHidden = 0,
    kIndicatorSkip = 1,
    kIndicatorAuto = 2,
};

bool triggered(std::uint32_t mask) { return VxPad_IsTriggered(VxPad_Get(0), mask) != 0; }
bool held(std::uint32_t mask) { return VxPad_IsHeld(VxPad_Get(0), mask) != 0; }
MouseState& pointer() { return mouseStateGet(); }
bool mousePressed(int button) { return pointer().pressed[button] != 0; }

// Step 7: true when a press was handled (also a locked one).
bool autoToggle(ADV_PART& part)
{
    if (!triggered(kPadAuto) && !(mousePressed(kMouseRight) && pointer().held[kMouseLeft] != 0))
        return false;
    if ((part.sceneFlags & kAdvSceneAuto) != 0) {
        advModeReset();
        wndPlaySound(kSoundCancel);
    } else if ((part.lockFlags & kAdvLockAuto) == 0) {
        advAutoOn();
        wndPlaySound(kAdvInputSoundDecide);
    }
    return true;
}

// Step 8.
bool skipToggle(ADV_PART& part)
{
    if (!triggered(kPadSkip) && !mousePressed(kMouseMiddle))
        return false;
    if ((part.sceneFlags & kAdvSceneSkip) != 0) {
        advModeReset();
        reqEveSetFlag(0);
        wndPlaySound(kSoundCancel);
    } else if ((part.lockFlags & kAdvLockSkip) == 0) {
        advSkipOn();
        wndPlaySound(kAdvInputSoundDecide);
    }
    return true;
}

// Step 2. The prompt never ends the frame's input.
void quitPrompt(ADV_PART& part)
{
    if ((part.sceneFlags & kAdvSceneQuitPrompt) != 0) {
        const std::int32_t answer = VxMessageBoxResult();
        if (answer == kVxMessageBoxYes)
            libWinRequestQuit();
        else if (answer == kBoxNoButton || answer == kVxMessageBoxNo)
            part.sceneFlags &= ~kAdvSceneQuitPrompt;
    }
    if (held(kPadView) && triggered(vxPadCancelMask)) {
        const char* text = getTextDataString(kQuitText);
        VxMessageBoxOpen(kVxMessageBoxYesNo, "%s", text != nullptr ? text : "");
        VxMessageBoxSetDefault(kBoxNoButton);
        part.sceneFlags |= kAdvSceneQuitPrompt;
        wndPlaySound(kAdvInputSoundDecide);
    }
}

// Step 3: true when the frame's input ends here.
bool backlog(ADV_PART& part)
{
    if ((part.sceneFlags & kAdvSceneBacklogOpen) == 0) {
        MouseState& mouse = pointer();
        if (!triggered(kPadBacklog) && mouse.wheel == 0)
            return false;
        mouse.wheel = 0;
        if ((part.lockFlags & kAdvLockBacklog) == 0) {
            part.sceneFlags |= kAdvSceneBacklogOpen;
            wndPlaySound(kAdvInputSoundDecide);
        }
        return true;
    }
    if (advManagers().runBacklogWindow()) {
        if ((part.sceneFlags & kAdvSceneHiddenByBacklog) == 0) {
            advPauseManagers();
            part.sceneFlags |= kAdvSceneHiddenByBacklog;
        } else {
            advApplyWindowVisibility();
        }
        advStopTalkVoices();
        return true;
    }
    part.sceneFlags &= ~(kAdvSceneBacklogOpen | kAdvSceneHiddenByBacklog);
    advApplyWindowVisibility();
    if ((part.sceneFlags & kAdvSceneWindowsHidden) != 0)
        advPauseManagers();
    else
        advResumeManagers();
    return true;
}

// Step 4.
void hideToggle(ADV_PART& part)
{
    if (held(kPadView) || (!triggered(vxPadCancelMask) && !mousePressed(kMouseRight)))
        return;
    if ((part.sceneFlags & kAdvSceneWindowsHidden) != 0) {
        advModeReset();
        advResumeManagers();
        wndPlaySound(kSoundCancel);
        advApplyWindowVisibility();
    } else if ((part.lockFlags & kAdvLockHide) == 0) {
        advHideOn();
        advPauseManagers();
        wndPlaySound(kAdvInputSoundDecide);
        advApplyWindowVisibility();
    }
}

// Step 10.
void advance(ADV_PART& part, bool skipping)
{
    AdvTalkPort* talk = advTalk();
    if (talk == nullptr)
        return;
    talk->tickWaits();
    if (!talk->textOpen())
        return;
    if (skipping) {
        talk->completeText();
        advStopTalkVoices();
        talk->clearLongWait();
        if (talk->ready())
            talk->endLine();
    } else if ((part.sceneFlags & kAdvSceneAuto) != 0) {
        if (talk->ready())
            talk->endLine();
    } else if (triggered(vxPadDecideMask) || mousePressed(kMouseLeft)) {
        if (talk->typing()) {
            talk->showRest();
        } else {
            advStopTalkVoices();
            talk->endLine();
        }
    }
}

void setIndicator(std::int32_t kind) { advManagers().setIndicator(kind); }

} // namespace

void ADV_PART::Input()
{
    const bool skipping = (sceneFlags & kAdvSceneSkip) != 0;
    if (advHasResource()) {
        advManagers().setSkip(skipping);
        if (AdvFadeWork* fade = advGetFadeWork()) {
            if (skipping)
                fade->flags |= kAdvFadeSkipping;
            else
                fade->flags &= ~kAdvFadeSkipping;
        }
    }
    quitPrompt(*this);
    if (backlog(*this))
        return;
    hideToggle(*this);
    if ((sceneFlags & kAdvSceneWindowsHidden) != 0) {
        advStopTalkVoices();
        if (autoToggle(*this) || skipToggle(*this)) {
            advResumeManagers();
            advApplyWindowVisibility();
        }
        return;
    }
    if (choicePending != 0 || advManagers().windowPending())
        return;
    if (autoToggle(*this) || skipToggle(*this))
        return;
    advSceneWaitStep(*this, skipping);
    advance(*this, skipping);
}

void advSceneWaitStep(ADV_PART& part, bool skipping)
{
    if (skipping) {
        part.waitRamp.set(0.0f);
        part.waitFrames = 0;
        return;
    }
    part.waitRamp.advance();
    if (part.waitFrames > 0)
        --part.waitFrames;
}

// ---- mode switches --------------------------------------------------------------------------------

void advModeReset()
{
    if (ADV_PART* part = advGetPart())
        part->sceneFlags &= ~kAdvSceneModeBits;
    setIndicator(kIndicatorNone);
    advManagers().clearCharacterSkip();
}

void advAutoOn()
{
    advModeReset();
    if (ADV_PART* part = advGetPart())
        part->sceneFlags |= kAdvSceneAuto;
    setIndicator(kIndicatorAuto);
}

void advSkipOn()
{
    advModeReset();
    if (ADV_PART* part = advGetPart())
        part->sceneFlags |= kAdvSceneSkip;
    setIndicator(kIndicatorSkip);
    reqEveSetFlag(1);
}

void advHideOn()
{
    advModeReset();
    if (ADV_PART* part = advGetPart())
        part->sceneFlags |= kAdvSceneWindowsHidden;
    setIndicator(kIndicatorHidden);
}

void advSetSkip(bool on)
{
    if (on) {
        advSkipOn();
        return;
    }
    advModeReset();
    reqEveSetFlag(0);
}

// ---- pause, resume, visibility ------------------------------------------------------------------------

void advPauseManagers()
{
    advManagers().pause();
    if (AdvResourceWork* hub = advGetResource())
        hub->flags |= kAdvResourcePaused;
}

void advResumeManagers()
{
    advManagers().resume();
    if (AdvResourceWork* hub = advGetResource())
        hub->flags &= ~kAdvResourcePaused;
    if (AdvFadeWork* fade = advGetFadeWork())
        fade->flags &= ~kAdvFadeFrozen;
}

void advApplyWindowVisibility()
{
    const ADV_PART* part = advGetPart();
    const std::uint32_t flags = part != nullptr ? part->sceneFlags : 0;
    advManagers().setVisibility((flags & kAdvSceneHiddenByBacklog) != 0, (flags & kAdvSceneWindowsHidden) != 0);
}

void advStopTalkVoices()
{
    advManagers().releaseLipSync();
    if (AdvTalkPort* talk = advTalk())
        talk->stopVoices();
}
