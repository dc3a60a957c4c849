/*
 * Shows one card picture over the whole screen, with pan and zoom, under a layout of buttons.
 * Opening allocates a single zeroed work and passes it to the layout loader as the callback's user
 * value; from then on the layout's events drive the view. The built event stores the layout,
 * before-draw runs the steps (wait for the texture, view, close), touch serves the buttons, and
 * destroyed frees the work. The poll just asks whether that work still exists, so it turns 0 with
 * the destroyed event and not when the closing step begins.
 */
#include "GameLayer/cards/SuperBigView/SuperBigView.h"

#include <cstring>

#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr const char* kLayoutFile = "/TI_GUI/SuperBigView.CL3";
constexpr std::int32_t kPriority = -4510;
constexpr std::uint32_t kPadToggleLayout = 0x8000;
constexpr std::uint32_t kPadToggleHelp = 0x4000;
constexpr std::int32_t kLeaveSound = 64;
constexpr std::int32_t kToggleSound = 211;
constexpr std::int32_t kPlainBlend = 1; // the plain primitive shader: alpha blending
// Drag, stick-0 pan, two-finger zoom, bounds.
constexpr std::uint32_t kViewFlags = kVxZoomDrag | kVxZoomStick0Pan | kVxZoomPinch | kVxZoomBounds;

// The one open view, null when there is none. It is both the open flag for the poll and the value
// the callback checks its user argument against.
SuperBigViewWork* g_work = nullptr;

// The two panels exclude each other, so both are switched together. helpShown mirrors the choice,
// which lets the pad key flip it.
void showHelp(SuperBigViewWork* work, bool shown)
{
    if (shown) {
        tiHidePart(tiFindLayoutPart(work->layout, "ViewHide"));
        tiShowPart(tiFindLayoutPart(work->layout, "ViewHelp"));
    } else {
        tiShowPart(tiFindLayoutPart(work->layout, "ViewHide"));
        tiHidePart(tiFindLayoutPart(work->layout, "ViewHelp"));
    }
    work->helpShown = shown ? 1 : 0;
    systemSoundPlay(kToggleSound);
}

// Until this has run work->layout is null and the callback skips before-draw. The rotated flag
// raised here stays up until finish clears it.
void ready(SuperBigViewWork* work, TiLayout* layout)
{
    work->layout = layout;
    work->step = kSuperBigWaiting;
    work->helpShown = 0;
    vxRotatedView = 1;
}

void drawPicture(const SuperBigViewWork* work)
{
    const VxZoomView& view = work->view;
    const float s = view.scale;
    GptTexture* texture = work->texture;
    // The layout's parts have not set a shader yet this frame.
    wndGraphics().setPrimShader(kPlainBlend);
    // view.x and view.y are the picture point at the screen's top left. With x 100 and scale 0.5
    // the left edge lands at -50 and the right at (1097 - 100) * 0.5 = 498.5. The texture
    // coordinates stop at the picture's share of the texture: for one 2048 wide, u ends at about
    // 0.536.
    sysDrawUV(texture, -view.x * s, -view.y * s, (kSuperBigPictureWidth - view.x) * s,
              (kSuperBigPictureHeight - view.y) * s, 0.0f, 0.0f,
              kSuperBigPictureWidth / static_cast<float>(texture->low.width),
              kSuperBigPictureHeight / static_cast<float>(texture->low.height), 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

void view(SuperBigViewWork* work)
{
    // Updated before drawing, so the picture follows this frame's input.
    VxZoomViewUpdate(&work->view);
    drawPicture(work);
    const VxPadState* pad = VxPad_Get(0);
    // Cancel is tested first and returns, so a toggle pressed in the same frame has no effect.
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        systemSoundPlay(kLeaveSound);
        tiCloseLayoutNow(work->layout);
        work->step = kSuperBigClosing;
        return;
    }
    // The state is read once. Only a fully open or fully closed layout is toggled; a press in
    // between changes nothing but still sounds.
    const std::int32_t state = tiGetLayoutState(work->layout);
    if (VxPad_IsTriggered(pad, kPadToggleLayout) != 0) {
        if (state == kTiLayoutOpen)
            tiLayoutClose(work->layout);
        else if (state == kTiLayoutClosed)
            tiLayoutOpen(work->layout);
        systemSoundPlay(kToggleSound);
    } else if (VxPad_IsTriggered(pad, kPadToggleHelp) != 0 && state == kTiLayoutOpen) {
        showHelp(work, work->helpShown == 0);
    }
}

void beforeDraw(SuperBigViewWork* work)
{
    switch (work->step) {
    case kSuperBigWaiting:
        // Tested before the drawable check, which a failed texture would otherwise keep waiting
        // on.
        if (work->texture == nullptr || gptTextureIsFailed(work->texture)) {
            // No picture will ever come: leave rather than wait for it.
            diagPrint("SuperBigView : Texture Error !!\n");
            work->result = kSuperBigClosed;
            work->step = kSuperBigClosing;
            tiCloseLayoutNow(work->layout);
            return;
        }
        if (!gptTextureIsDrawable(work->texture))
            return;
        // Set up once, on the change of step, so later frames keep the user's pan and zoom.
        VxZoomViewInit(&work->view, kViewFlags, kSuperBigPictureWidth, kSuperBigPictureHeight, 1920.0f, 1080.0f,
                       113.0f, 0.0f, 2.0f, 0.625f);
        VxZoomViewSetRate(&work->view, 0.15f);
        work->step = kSuperBigViewing;
        return;
    case kSuperBigViewing:
        view(work);
        return;
    case kSuperBigClosing:
        // Replaces a hidden result left by "Hide".
        work->result = kSuperBigClosed;
        return;
    default:
        return;
    }
}

void press(SuperBigViewWork* work, const TiTouchRecord* touch)
{
    if (touch->phase == kTiTouchPressed)
        tiSetPartColor(touch->part, 0.5f, 0.5f, 0.5f);
    else if (touch->phase == kTiTouchEnded)
        tiSetPartColor(touch->part, 1.0f, 1.0f, 1.0f);
    if (touch->phase != kTiTouchTapped)
        return;
    if (tiPartNameIs(touch->part, "Hide")) {
        systemSoundPlay(kToggleSound);
        // The step is left alone, so the picture stays and can still be moved; the pad can open
        // the layout again.
        work->result = kSuperBigHidden;
        tiLayoutClose(work->layout);
    } else if (tiPartNameIs(touch->part, "Help")) {
        showHelp(work, true);
    } else if (tiPartNameIs(touch->part, "HelpHide")) {
        showHelp(work, false);
    }
}

// Serves both the destroyed event and a failed layout load. The texture is left to the opener.
void finish(SuperBigViewWork* work)
{
    work->done = 1;
    vxRotatedView = 0;
    mgsMemFree(work);
    g_work = nullptr;
}

} // namespace

void VxSuperBigViewOpen(GptTexture* texture)
{
    // A second open is ignored, along with its texture.
    if (g_work != nullptr)
        return;
    g_work = static_cast<SuperBigViewWork*>(
        mgsMemAlloc(sizeof(SuperBigViewWork), 0, 0, "Root\\GameLayer\\Member\\kavrell\\SuperBigView\\SuperBigView"));
    if (g_work == nullptr)
        return;
    // Zero also means the waiting step and no layout yet, and the callback relies on both.
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    g_work->texture = texture;
    if (tilLoad(kArchivePatch, kLayoutFile, kPriority, SuperBigView_CallbackFunc,
                reinterpret_cast<std::intptr_t>(g_work)) == nullptr) {
        diagPrint("VxSuperBigViewOpen : Layout Load Error !!\n");
        // Frees the work at once, so the poll answers 0 instead of reporting a view that has no
        // layout.
        finish(g_work);
    }
}

std::int32_t VxSuperBigViewPoll() { return g_work != nullptr ? 1 : 0; }

SuperBigViewWork* VxSuperBigViewGetWork() { return g_work; }

std::int32_t SuperBigView_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart*)
{
    auto* work = reinterpret_cast<SuperBigViewWork*>(user);
    // An event that carries a work other than the open one is dropped before the pointer is
    // followed.
    if (work == nullptr || work != g_work)
        return 0;
    // Handled ahead of the common events, so that nothing there can keep the work from being
    // freed.
    if (event == kTiEventDestroyed) {
        finish(work);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    switch (event) {
    case kTiEventTouch:
        if (argument != nullptr)
            press(work, static_cast<const TiTouchRecord*>(argument));
        break;
    case kTiEventBuilt:
        ready(work, layout);
        break;
    case kTiEventBeforeDraw:
        if (work->layout != nullptr)
            beforeDraw(work);
        break;
    default:
        break;
    }
    return 0;
}
