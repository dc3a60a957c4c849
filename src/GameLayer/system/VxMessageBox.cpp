/*
 * Runs a single modal popup from one heap record, g_work, whose address travels through the layout
 * loader as the callback's user value. Opening fills the record and starts the load; after that
 * the layout's events drive everything: built prepares the parts, after-draw handles input and
 * animation, destroyed ends the box. The player's answer waits in the record while the layout
 * closes and reaches g_lastResult only in end(), which also frees the record. A caller therefore
 * opens the box, adjusts its default or sound if needed, and polls the result until it is no
 * longer 0.
 */
#include "GameLayer/system/VxMessageBox.h"

#include <cstdarg>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr std::int32_t kLayoutPriority = -100002;
constexpr std::uint32_t kPadLeft = 0x4;
constexpr std::uint32_t kPadRight = 0x8;

VxMessageBoxWork* g_work = nullptr;
std::int32_t g_lastResult = 0;

// What a box that never showed leaves for its caller: the answer that
// changes nothing (no), or the acknowledgement of an OK box.
std::int32_t failedResult(const VxMessageBoxWork* work)
{
    return work->kind == kVxMessageBoxOk ? kVxMessageBoxYes : kVxMessageBoxNo;
}

// Publishes the answer and gives up the record. The result is passed by value, so it outlives the
// record it was read from; the work pointer must not be used after this call.
void end(VxMessageBoxWork* work, std::int32_t result)
{
    g_lastResult = result;
    if (work == g_work)
        g_work = nullptr;
    mgsMemFree(work);
}

// Shared body of both open functions, which own the va_list and end it themselves. A second open
// while a box exists leaves that box and its result untouched.
void openV(std::int32_t kind, const char* format, std::va_list arguments)
{
    if (g_work != nullptr)
        return;
    auto* work = static_cast<VxMessageBoxWork*>(
        mgsMemAlloc(sizeof(VxMessageBoxWork), 0, 0, "Root\\GameLayer\\halvane\\system\\VxMessageBox"));
    if (work == nullptr)
        return;
    *work = VxMessageBoxWork{};
    g_work = work;
    // Set before the load starts, because a failed load calls end() at once and its answer must
    // replace this value, not be overwritten by it.
    g_lastResult = kVxMessageBoxUndecided;
    if (kind == kVxMessageBoxOk) {
        work->buttonCount = 1;
        work->selection = 1;
    } else if (kind == kVxMessageBoxYesNo) {
        work->buttonCount = 2;
    }
    work->kind = kind;
    textFormatBounded(work->message, sizeof work->message, format, arguments);
    work->decideSound = 1;
    // The record's address becomes the callback's user value, so the record has to stay allocated
    // until the destroyed event.
    if (tilLoad(kArchiveGame, "/vorlanth/TI_GUI/popup.CL3", kLayoutPriority, VxMessageBoxLayoutCallback,
                reinterpret_cast<std::intptr_t>(work)) == nullptr)
        end(work, failedResult(work));
}

void requestClose(VxMessageBoxWork* work) { popupAnimRequestClose(&work->anim); }

// Steps 1 to 7 of a frame; the caller steps the animation after them.
void frame(TiLayout* layout, VxMessageBoxWork* work)
{
    tiSetPartText(tiFindLayoutPart(layout, "text"), work->message, 0);
    if (popupAnimIsBusy(&work->anim))
        return;
    VxPadState* pad = VxPad_Get(0);
    if (work->buttonCount >= 2) {
        if (VxPad_IsTriggered(pad, kPadLeft) != 0) {
            // The sound is skipped when the step runs off the end: from 1 the selection goes to 0
            // and sounds, from 0 it goes to -1 silently and the clamp below restores 0. Right
            // mirrors this at 2.
            if (--work->selection != -1)
                systemSoundPlay(2);
        }
        if (VxPad_IsTriggered(pad, kPadRight) != 0) {
            if (++work->selection != 2)
                systemSoundPlay(2);
        }
        // This also turns a selection of -1 into 0 on a yes/no box, once the animation is no
        // longer busy.
        work->selection = work->selection < 0 ? 0 : work->selection > 1 ? 1 : work->selection;
    }
    VxMessageBoxShowButtons(layout, work, work->selection);
    const std::int32_t state = tiGetLayoutState(layout);
    // The buttons are already up to date at this point; only cancel, mouse and decide input wait
    // until the layout has finished opening.
    if (state == kTiLayoutOpening || state == kTiLayoutClosingState)
        return;

    if (work->kind != kVxMessageBoxOk && VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        requestClose(work);
        systemSoundPlay(3);
        work->result = kVxMessageBoxNo;
    }

    const MouseState& mouse = mouseStateGet();
    bool clicked = false;
    auto hover = [&](const std::int32_t* rect, std::int32_t selection) {
        if (!mouseInRect(rect[0], rect[1], rect[2], rect[3]))
            return;
        // The selection follows the pointer only on frames in which it moved, so a pointer resting
        // on one button does not undo a choice made with the pad.
        if (mouse.moved != 0) {
            if (work->selection != selection)
                systemSoundPlay(2);
            work->selection = selection;
            VxMessageBoxShowButtons(layout, work, work->selection);
        }
        if (mouse.clicked[0] != 0)
            clicked = true;
    };
    if (work->kind == kVxMessageBoxYesNo) {
        hover(kVxMessageBoxYesRect, 0);
        hover(kVxMessageBoxNoRect, 1);
    } else if (work->kind == kVxMessageBoxOk) {
        const std::int32_t* ok = kVxMessageBoxOkRect;
        // There is just one button here, so no movement test is needed; VxMessageBoxShowButtons
        // ignores the selection for this kind apart from -1, which hides a part.
        if (mouseInRect(ok[0], ok[1], ok[2], ok[3])) {
            work->selection = 0;
            VxMessageBoxShowButtons(layout, work, work->selection);
            if (mouse.clicked[0] != 0)
                clicked = true;
        }
    }
    if (VxPad_IsTriggered(pad, vxPadDecideMask) == 0 && !clicked)
        return;
    requestClose(work);
    // An OK box answers 1 whatever its selection is. On a yes/no box selection 0 gives result 1
    // with the box's own decide sound, and selection 1 gives result 6 with sound 1.
    if (work->kind == kVxMessageBoxOk || (work->kind == kVxMessageBoxYesNo && work->selection == 0)) {
        systemSoundPlay(work->decideSound);
        work->result = kVxMessageBoxYes;
    } else if (work->kind == kVxMessageBoxYesNo) {
        systemSoundPlay(1);
        work->result = kVxMessageBoxNo;
    }
}

} // namespace

void VxMessageBoxOpen(std::int32_t kind, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    openV(kind, format, arguments);
    va_end(arguments);
}

void VxMessageBoxOpenEx(std::int32_t kind, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    openV(kind, format, arguments);
    va_end(arguments);
}

std::int32_t VxMessageBoxResult() { return g_lastResult; }

// Acts on the open box only, so it has to follow the open call. The accepted values include the
// result codes: 1 (yes) selects the first button and 6 (no) the second. An OK box always gets -1.
// The return value is true in every case.
bool VxMessageBoxSetDefault(std::int32_t button)
{
    if (g_work == nullptr)
        return true;
    g_work->selection = -1;
    if (g_work->kind == kVxMessageBoxYesNo) {
        if (button == 1 || button == 2)
            g_work->selection = 0;
        else if (button == 3 || button == 6)
            g_work->selection = 1;
    }
    return true;
}

// Replaces the default of 1 that opening sets, so it too has to come after the open call. The
// sound is used for OK and for yes, not for no.
void VxMessageBoxSetDecideSound(std::int32_t sound)
{
    if (g_work != nullptr)
        g_work->decideSound = static_cast<std::int16_t>(sound);
}

VxMessageBoxWork* VxMessageBoxGetWork() { return g_work; }

void VxMessageBoxShowButtons(TiLayout* layout, VxMessageBoxWork* work, std::int32_t selection)
{
    if (selection == -1)
        tiHidePart(tiFindLayoutPart(layout, "popup_block"));
    // The order carries meaning: positions 0 and 1 are compared with the selection of a yes/no
    // box, and position 2 is the OK button.
    static const char* const kButtons[3] = {"button_yes", "button_no", "button_OK"};
    for (std::int32_t index = 0; index < 3; ++index) {
        TiPart* button = tiFindLayoutPart(layout, kButtons[index]);
        TiPart* on = tiFindPart(button, "on");
        TiPart* off = tiFindPart(button, "off");
        TiPart* select = tiFindPart(button, "select");
        // Every button gets an explicit state for the box's kind, because the one layout contains
        // all three. The OK button is drawn as chosen at all times.
        if (work->kind == kVxMessageBoxOk) {
            const bool ok = index == 2;
            tiShowPartIf(button, ok);
            tiShowPartIf(on, ok);
            tiHidePart(off);
            tiShowPartIf(select, ok);
        } else if (work->kind == kVxMessageBoxYesNo) {
            if (index == 2) {
                tiHidePart(button);
                continue;
            }
            const bool chosen = index == selection;
            tiShowPart(button);
            tiShowPartIf(on, chosen);
            tiShowPartIf(off, !chosen);
            tiShowPartIf(select, chosen);
        }
    }
}

// The loader hands back the record through user, and the events move it through its life. Built
// marks the record ready, after-draw runs one frame of input, and destroyed frees it.
std::int32_t VxMessageBoxLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                        TiPart*)
{
    auto* work = reinterpret_cast<VxMessageBoxWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventTouch: {
        const auto* touch = static_cast<const TiTouchRecord*>(argument);
        if (touch == nullptr)
            break;
        // A pressed part is darkened to half colour; any other phase puts it back to full colour.
        if (touch->phase == kTiTouchPressed)
            tiSetPartColor(touch->part, 0.5f, 0.5f, 0.5f);
        else
            tiSetPartColor(touch->part, 1.0f, 1.0f, 1.0f);
        break;
    }
    case kTiEventBuilt:
        work->result = kVxMessageBoxUndecided;
        work->anim = PopupAnim{};
        work->ready = 1;
        tiHidePart(tiFindLayoutPart(layout, "menu"));
        // The per-frame event that keeps the message and the buttons runs
        // after each frame's drawing: set now, the first frame drawn shows
        // the box whole, not every button of the layout over an empty text.
        tiSetPartText(tiFindLayoutPart(layout, "text"), work->message, 0);
        VxMessageBoxShowButtons(layout, work, work->selection);
        break;
    case kTiEventAfterDraw:
        frame(layout, work);
        // Stepped after the input, so a close requested in this frame is already in the animation
        // record when it advances.
        popupAnimStep(&work->anim, layout);
        break;
    case kTiEventDestroyed:
        // A layout that was never built leaves the failure's answer.
        end(work, work->ready != 0 ? work->result : failedResult(work));
        break;
    default: break;
    }
    return 0;
}
