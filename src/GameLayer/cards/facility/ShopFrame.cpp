/*
 * Carries the screen the facilities share and the task that runs a facility. ShopFacilityStart
 * creates the task; its create phase makes the zeroed work and calls the facility's setup, later
 * frames call ShopFrameUpdate on the ShopFrame inside that work, and the destroy phase releases it
 * and goes to the next part. ShopFrameUpdate handles list, touch, fades and pad, then calls the
 * facility's step function, which moves itself on through stepNo and wait. A separate draw task
 * calls ShopFrameDraw. ShopFrameInit resets the whole frame, so it must come before the other
 * calls.
 */
#include "GameLayer/cards/facility/ShopFrame.h"

#include <algorithm>
#include <cstdio>

#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr std::int32_t kArchive = 2;
constexpr const char* kSheetPath = "/Shop/shop_sheet00.tid";
constexpr float kButtonWidth = 160.0f, kButtonHeight = 64.0f;
constexpr float kBackX = 80.0f, kExtraX = 880.0f, kButtonY = 512.0f;
constexpr float kMenuX = 720.0f, kMenuWideX = 704.0f, kMenuY = 48.0f;
constexpr std::int32_t kMenuWidth = 240;
// From five entries on, placeMenu puts the list at x 704 instead of 720.
constexpr std::int32_t kMenuWideFrom = 5;
constexpr std::uint32_t kPadExtraMask = 0x10;
constexpr std::int32_t kShopkeeperFadeFrames = 15;
constexpr std::int32_t kCounterColour = 18;
constexpr float kCounterGlyph = 24.0f;
constexpr float kCounterPlateX = 409.0f, kCounterPlateRise = 13.0f;

// Key guide lines of the frame's buttons.
constexpr std::int32_t kGuideDecide = 0, kGuideBack = 13, kGuideBackAlt = 9, kGuideExtra = 48, kGuideMove = 30;

// Takes the pointer by reference and clears it, so releasing twice does nothing the second time.
void releaseTexture(GptTexture*& texture)
{
    if (texture != nullptr)
        wndGraphics().releaseTexture(texture);
    texture = nullptr;
}

// A null path gives no texture, which pictureLoading does not wait for.
GptTexture* loadTexture(const char* path)
{
    return path != nullptr ? wndGraphics().loadTexture(kArchive, path) : nullptr;
}

// A picture that was asked for and has not ended its load holds the frame.
// One whose load failed counts as ended: it draws as nothing, and the
// facility goes on without it.
bool pictureLoading(const GptTexture* texture)
{
    if (texture == nullptr)
        return false;
    return !wndGraphics().textureReady(texture) && !wndGraphics().textureFailed(texture);
}

void textureSize(const GptTexture* texture, float* w, float* h)
{
    std::uint32_t tw = 0, th = 0;
    wndGraphics().textureSize(texture, &tw, &th);
    *w = static_cast<float>(tw);
    *h = static_cast<float>(th);
}

// The task's data is the frame itself, so the frame must stay alive until ShopFrameRelease has
// killed this task.
std::int32_t shopBackgroundTaskProc(TaskManager*, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseExecute && task != nullptr)
        ShopFrameDraw(static_cast<ShopFrame*>(task->data));
    return kTaskResultContinue;
}

std::int32_t shopScreenTaskProc(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

void killTask(Task*& task)
{
    if (task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(task);
    task = nullptr;
}

// The counter windows' frame: their plate from the sheet, behind the text.
std::int32_t shopTextProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* frame = static_cast<ShopFrame*>(wndGetWork(window));
    if (frame == nullptr)
        return 0;
    // The window's value picks the plate: 1 for the second counter, otherwise money. The plate
    // sits 13 units higher than the window, so a window at y 62 has its plate at 49.
    if (message == kWndMsgFrameDrawn) {
        float x = 0.0f, y = 0.0f;
        wndGetPos(window, &x, &y);
        VxShopDrawHeader(frame, wndGetValue(window) == 1, kCounterPlateX, y - kCounterPlateRise, wndGetDrawZ(),
                         wndGetAlpha(window));
        // The plate ends on the screen's matrix; the window goes on in layout units.
        wndGraphics().setWorldMatrix(kLayoutSpaceMatrix);
    } else if (message == kWndMsgUnlinked || message == kWndMsgClosing) {
        // A window that goes away by itself is forgotten here. Otherwise VxShopCloseTextWindows
        // would destroy it again, and ShopFrameShowCounters would take it for still open.
        if (frame->money.window == window)
            frame->money.window = nullptr;
        if (frame->second.window == window)
            frame->second.window = nullptr;
        wndSetWork(window, nullptr);
    }
    return 0;
}

// Depends on the number of entries, so it is called after each change to the list.
void placeMenu(ShopFrame* frame)
{
    const float x = frame->menu.count >= kMenuWideFrom ? kMenuWideX : kMenuX;
    frame->menu.SetPosition(x, kMenuY, 0.0f);
}

void openCounter(ShopFrame* frame, ShopCounter& counter, const char* name, float y, std::int32_t value,
                 std::int32_t amount)
{
    // Right-aligned to nine places: 1234 becomes five spaces and the digits. The amount is taken
    // once, when the window opens.
    std::snprintf(counter.text, sizeof counter.text, "%9d", amount);
    counter.window = VxShopOpenTextWindow(frame, "", 538.0f, y, 128.0f, 32.0f, 0, kCounterGlyph, name);
    if (counter.window == nullptr)
        return;
    counter.shown = 1;
    // Tells shopTextProc which plate to draw behind this window.
    wndSetValue(counter.window, value);
    wndSetText(counter.window, counter.text);
    wndSetLetterSpeed(counter.window, 0);
    wndKerningOff(counter.window);
}

} // namespace

// ---- set-up and teardown ----------------------------------------------------------------

void ShopFrameInit(ShopFrame* frame)
{
    *frame = ShopFrame{};
    // -1 means no button tapped, no next part and no help shown yet. With lastHelp at -1, the
    // first selected row counts as a change and gets its text.
    frame->tapped = -1;
    frame->nextPart = -1;
    frame->lastHelp = -1;
    frame->backgroundTask = gameCreateDrawSolidBGTask("SHOP_BG_DRAW_TASK", 0, shopBackgroundTaskProc, frame);
    frame->screenTask = gameCreateDrawScreenTask("SHOP_UI_DRAW_TASK", 0, shopScreenTaskProc, frame);
    frame->sheet = loadTexture(kSheetPath);
    frame->panel.Init();
    // The list works on the frame's panel, so the panel is initialised before it.
    frame->menu.Init(kArchive, &frame->panel);
    frame->menu.SetPosition(kMenuX, kMenuY, 0.0f);
    frame->menu.SetWidth(kMenuWidth);
    // Slots 0-2, before any row: the two back buttons and the extra button.
    for (int i = 0; i < 3; ++i) {
        // The three pictures lie one below the other in the sheet, at texel rows 0, 64 and 128.
        const std::int32_t slot =
            frame->panel.AddSlot(0.0f, 64.0f * static_cast<float>(i), kButtonWidth, kButtonHeight, frame->sheet);
        frame->panel.SetSlotCentre(slot, i == kShopExtraSlot ? kExtraX : kBackX, kButtonY, 0.0f);
    }
    frame->talk.Init();
    frame->talk.LoadTexture();
    // The screen starts covered, and ShopFrameOpeningChain uncovers it.
    partShiftEffectStartNoCapture(kPartShiftBlack);
    frame->active = 1;
}

void ShopFrameRelease(ShopFrame* frame)
{
    // The list goes before the panel it was given, and the draw tasks go before the textures they
    // draw. Title plate textures are not released here; they stay with the facility that supplied
    // them.
    frame->menu.Release();
    frame->panel.Release();
    frame->talk.Release();
    VxShopCloseTextWindows(frame);
    killTask(frame->backgroundTask);
    killTask(frame->screenTask);
    releaseTexture(frame->shopkeeper.texture);
    releaseTexture(frame->background);
    releaseTexture(frame->sheet);
    frame->active = 0;
}

void ShopFrameSetBackground(ShopFrame* frame, const char* path)
{
    // The old picture is released before the new load starts. ShopFrameUpdate then holds the frame
    // until the new one has loaded or failed.
    releaseTexture(frame->background);
    frame->background = loadTexture(path);
}

void ShopFrameReleaseBackground(ShopFrame* frame) { releaseTexture(frame->background); }

void ShopFrameSetShopkeeper(ShopFrame* frame, const char* path)
{
    releaseTexture(frame->shopkeeper.texture);
    frame->shopkeeper.texture = loadTexture(path);
}

// Switches at once, without a fade: mode 3 is shown and 0 hidden, and a running fade count is
// dropped.
void ShopFrameSetShopkeeperShown(ShopFrame* frame, bool shown)
{
    frame->shopkeeper.counter = 0;
    frame->shopkeeper.mode = shown ? 3 : 0;
}

// Mode 2 fades in and mode 1 fades out, both with a count of 15.
void ShopFrameFadeShopkeeper(ShopFrame* frame, bool in)
{
    frame->shopkeeper.counter = kShopkeeperFadeFrames;
    frame->shopkeeper.mode = in ? 2 : 1;
}

void ShopFrameSetShopkeeperPos(ShopFrame* frame, float x, float y)
{
    frame->shopkeeper.x = x;
    frame->shopkeeper.y = y;
}

// Only the pointer is kept, so the texture must outlive its use as a plate. An index other than 0
// or 1 is ignored, which also keeps titleIndex valid for drawing.
void ShopFrameSetTitlePlate(ShopFrame* frame, std::int32_t index, std::int32_t texelLeft, std::int32_t texelTop,
                            std::int32_t width, std::int32_t height, GptTexture* texture)
{
    if (index < 0 || index > 1)
        return;
    frame->titles[index] = ShopTitlePlate{texelLeft, texelTop, width, height, texture};
}

void ShopFrameSelectTitlePlate(ShopFrame* frame, std::int32_t index)
{
    if (index == 0 || index == 1)
        frame->titleIndex = index;
}

// The hook draws over the shopkeeper but under the command list, buttons and title plate.
void ShopFrameSetDrawHook(ShopFrame* frame, ShopDrawHookFn fn, void* arg)
{
    frame->drawHook = fn;
    frame->drawHookArg = arg;
}

// ---- steps --------------------------------------------------------------------------------

void ShopFrameSetStep(ShopFrame* frame, ShopStepFn fn, void* arg)
{
    frame->step = fn;
    frame->stepArg = arg;
    // A new step function begins at its step 0 with no wait left over from the one before.
    frame->stepNo = 0;
    frame->wait = 0;
}

// The wait delays the next step call: set to 3 inside a step, three updates only count down and
// the fourth runs the step. With 0 the step runs on the next update.
void ShopFrameSetStepNo(ShopFrame* frame, std::int32_t step, std::int32_t wait)
{
    frame->stepNo = step;
    frame->wait = wait;
}

std::int32_t ShopFrameGetStepNo(const ShopFrame* frame) { return frame->stepNo; }
// ShopFrameUpdate returns this flag, and the facility's task ends when it is 1.
void ShopFrameLeave(ShopFrame* frame) { frame->leave = 1; }
void ShopFrameSetActive(ShopFrame* frame, bool flag) { frame->active = flag ? 1 : 0; }
// A negative part, as set by ShopFrameInit, means going back to the part before.
void ShopFrameSetNextPart(ShopFrame* frame, std::int32_t part) { frame->nextPart = part; }
std::int32_t ShopFrameGetNextPart(const ShopFrame* frame) { return frame->nextPart; }
// Set by VxShopStartFade and cleared by ShopFrameUpdate, so a step that waits on it must return
// and let frames pass.
bool ShopFrameFadeBusy(const ShopFrame* frame) { return frame->transitionWait != 0; }

// ---- command list and talk --------------------------------------------------------------

std::int32_t ShopFrameAddMenuEntry(ShopFrame* frame, std::int32_t texelLeft, std::int32_t texelTop,
                                   std::int32_t width, std::int32_t height, GptTexture* texture)
{
    const std::int32_t slot =
        frame->menu.Add(static_cast<float>(texelLeft), static_cast<float>(texelTop), static_cast<float>(width),
                        static_cast<float>(height), texture);
    // One more entry can cross the limit for the wide position.
    placeMenu(frame);
    return slot;
}

void ShopFrameSetMenuCursor(ShopFrame* frame, std::int32_t row, std::int32_t top)
{
    // Kept for the opening too: an emptied list has no visible rows to check against yet.
    frame->cursorRow = row;
    frame->cursorTop = top;
    frame->menu.SetCursor(row, top);
}

void ShopFrameOpenMenu(ShopFrame* frame, std::int32_t visibleRows)
{
    // The visible rows come first, because the cursor is checked against them; only then does the
    // list open.
    frame->menu.SetVisibleRows(visibleRows);
    frame->menu.SetCursor(frame->cursorRow, frame->cursorTop);
    frame->menu.Open();
}

void ShopFrameCloseMenu(ShopFrame* frame) { frame->menu.Close(); }
bool ShopFrameMenuClosed(const ShopFrame* frame) { return frame->menu.IsClosed(); }
bool ShopFrameMenuOpen(const ShopFrame* frame) { return frame->menu.IsOpen(); }

// Kept as a pointer, so the text must stay valid while the frame can show it. The index is that of
// the list entry; others are ignored.
void ShopFrameSetHelpText(ShopFrame* frame, std::int32_t index, const char* text)
{
    if (index >= 0 && index < kShopHelpTexts)
        frame->helpTexts[index] = text;
}

void ShopFrameSetOneShotText(ShopFrame* frame, const char* text) { frame->oneShotText = text; }
// The one-shot text takes the place of the next help text, once.
void ShopFrameArmOneShot(ShopFrame* frame) { frame->oneShot = 1; }
void ShopFrameSetTalkName(ShopFrame* frame, const char* text) { frame->talk.SetName(text); }
void ShopFrameSetTalkMessage(ShopFrame* frame, const char* text) { frame->talk.SetMessage(text); }
void ShopFrameOpenTalkName(ShopFrame* frame) { frame->talk.OpenName(true); }
void ShopFrameOpenTalkMessage(ShopFrame* frame) { frame->talk.OpenMessage(true); }
bool ShopFrameTalkDone(const ShopFrame* frame) { return frame->talk.IsTypingDone(); }

// ---- counters and buttons ---------------------------------------------------------------

void ShopFrameShowCounters(ShopFrame* frame, bool money, bool second)
{
    bool moneyMade = false;
    // A window that is already open is left alone, so a repeated call makes no second one.
    if (money && frame->money.window == nullptr) {
        openCounter(frame, frame->money, "shop_money", 54.0f, 0, dbGetMoney());
        moneyMade = frame->money.window != nullptr;
    }
    // Opened together, the counters stand at y 54 and 118. When money is not asked for or its
    // window cannot be made, the second moves up to 54.
    if (second && frame->second.window == nullptr)
        openCounter(frame, frame->second, "shop_rubp", moneyMade ? 118.0f : 54.0f, 1, dbGetRubp());
}

void ShopFrameSetKeyGuideVariant(ShopFrame* frame, std::int32_t variant) { frame->keyGuideVariant = variant; }

// extraShown also enables the pad button and its key guide line, so it has to change together with
// the slot.
void ShopFrameShowExtra(ShopFrame* frame)
{
    frame->panel.SetSlotShown(kShopExtraSlot, true);
    frame->panel.SetSlotTouchable(kShopExtraSlot, true);
    frame->extraShown = 1;
}

void ShopFrameHideExtra(ShopFrame* frame)
{
    frame->panel.SetSlotShown(kShopExtraSlot, false);
    frame->panel.SetSlotTouchable(kShopExtraSlot, false);
    frame->extraShown = 0;
}

// ---- per frame ----------------------------------------------------------------------------

std::int32_t ShopFrameUpdate(ShopFrame* frame)
{
    // While a picture loads, the list, touch, fades and steps all stand still; a leave flag
    // already set still gets through.
    if (pictureLoading(frame->sheet) || pictureLoading(frame->background))
        return frame->leave;

    VxCommandList& menu = frame->menu;
    menu.Update();
    if (menu.IsOpen()) {
        const std::int32_t selected = menu.GetSelectedIndex();
        // Acts only when the selection changes, so a message is not set anew on every frame and a
        // step's own message stays until the cursor moves.
        if (selected != frame->lastHelp) {
            frame->lastHelp = selected;
            if (frame->oneShot) {
                frame->oneShot = 0;
                frame->talk.SetMessage(frame->oneShotText);
            } else if (selected >= 0 && selected < kShopHelpTexts && frame->helpTexts[selected] != nullptr) {
                frame->talk.SetMessage(frame->helpTexts[selected]);
            }
        }
    }

    // Polled before the step runs, so the step sees this frame's tap.
    frame->tapped = frame->panel.Poll();

    if (frame->transitionWait) {
        // Kind 1 covers the screen and ends when the cover holds; kind 0 uncovers and ends when
        // the effect is off. This runs before the step, which therefore sees the end in the same
        // frame.
        const bool reached = frame->transitionKind == 1 ? partShiftEffectIsHolding() : partShiftEffectIsOff();
        if (reached)
            frame->transitionWait = 0;
    }

    if (menu.IsOpen()) {
        keyGuideRequest(kGuideDecide);
        if (frame->backShown)
            keyGuideRequest(frame->keyGuideVariant == 0 ? kGuideBack : kGuideBackAlt);
        if (frame->extraShown)
            keyGuideRequest(kGuideExtra);
        keyGuideRequest(kGuideMove);
        // Pad buttons are turned into panel presses, so a step handles pad and touch alike through
        // `tapped`. Cancel wins when both are triggered, and a button that is not shown cannot be
        // pressed.
        const VxPadState* pad = VxPad_Get(0);
        if (VxPad_IsTriggered(pad, vxPadCancelMask) && frame->backShown)
            frame->panel.Press(frame->backVariant == 0 ? kShopBackSlot : kShopBackAltSlot);
        else if (VxPad_IsTriggered(pad, kPadExtraMask) && frame->extraShown)
            frame->panel.Press(kShopExtraSlot);
    }

    // Steps run only when no wait is left; the update that takes the wait to 0 does not run the
    // step yet.
    if (frame->wait > 0)
        --frame->wait;
    else if (frame->step != nullptr)
        frame->step(frame->stepArg);

    // The panel's frame ends with its poll: a program press made above is
    // reported by the next one.
    return frame->leave;
}

void ShopFrameDraw(ShopFrame* frame)
{
    // ShopFrameLeavingChain clears `active` under the cover, and nothing of the frame is drawn
    // from then on.
    if (frame == nullptr || !frame->active)
        return;
    WndGraphics& graphics = wndGraphics();
    // Sets the matrix, shader, cull and depth states itself, so the result does not depend on what
    // was drawn before.
    graphics.setWorldMatrix(nullptr);
    graphics.setPrimShader(0);
    graphics.setCullMode(0);
    graphics.setDepthMode(4, true);
    vxLayoutDrawBegin();
    if (sysTextureReady(frame->background, false)) {
        float w = 0.0f, h = 0.0f;
        textureSize(frame->background, &w, &h);
        // The whole picture is stretched over the layout space, whatever its own size.
        sysDrawTexels(frame->background, 0, 0, kLayoutSpaceWidth, kLayoutSpaceHeight, 0, 0, w, h, 0, 1, 1, 1, 1);
    }
    vxLayoutDrawEnd();
    frame->shopkeeper.Draw(0.0f, 1.0f);
    if (frame->drawHook != nullptr)
        frame->drawHook(frame->drawHookArg);
    frame->menu.Draw();
    frame->panel.Draw();
    // Drawn last, so the plate lies over everything else of the frame.
    const ShopTitlePlate& title = frame->titles[frame->titleIndex];
    if (sysTextureReady(title.texture, false)) {
        vxLayoutDrawBegin();
        const auto w = static_cast<float>(title.width), h = static_cast<float>(title.height);
        const auto left = static_cast<float>(title.texelLeft), top = static_cast<float>(title.texelTop);
        sysDrawTexels(title.texture, 0, 0, w, h, left, top, left + w, top + h, 0, 1, 1, 1, 1);
        vxLayoutDrawEnd();
    }
}

// ---- shop frame operations ---------------------------------------------------------------

void VxShopHideHeaderButtons(ShopFrame* frame)
{
    for (std::int32_t slot : {kShopBackSlot, kShopBackAltSlot}) {
        frame->panel.SetSlotShown(slot, false);
        frame->panel.SetSlotTouchable(slot, false);
    }
    // Also stops ShopFrameUpdate from turning the cancel key into a press of a hidden button.
    frame->backShown = 0;
}

// `n` is both the slot and the variant the cancel key presses. The other back button is not
// hidden, and both stand at the same place, so call VxShopHideHeaderButtons first when changing
// from one to the other.
void VxShopShowHeaderButton(ShopFrame* frame, std::int32_t n)
{
    if (n != 0 && n != 1)
        return;
    frame->panel.SetSlotShown(n, true);
    frame->panel.SetSlotTouchable(n, true);
    frame->backVariant = n;
    frame->backShown = 1;
    frame->headerChanged = 1;
}

void VxShopClearCommands(ShopFrame* frame)
{
    frame->menu.Clear();
    frame->cursorRow = frame->cursorTop = 0;
    // Makes the first row of the refilled list count as a change, even when its index is the same
    // as before.
    frame->lastHelp = -1;
    placeMenu(frame);
}

void VxShopCloseTalkName(ShopFrame* frame) { frame->talk.CloseName(); }
void VxShopCloseTalkMessage(ShopFrame* frame) { frame->talk.CloseMessage(); }

void VxShopCloseTextWindows(ShopFrame* frame)
{
    for (ShopCounter* counter : {&frame->money, &frame->second}) {
        if (counter->window != nullptr) {
            // With its work cleared, shopTextProc returns at once, so messages sent during the
            // destroy cannot reach the frame.
            wndSetWork(counter->window, nullptr);
            wndDestroy(counter->window);
        }
        counter->window = nullptr;
        counter->shown = 0;
    }
}

void VxShopCloseAllText(ShopFrame* frame)
{
    VxShopCloseTalkName(frame);
    VxShopCloseTalkMessage(frame);
    VxShopCloseTextWindows(frame);
}

Wnd* VxShopOpenTextWindow(ShopFrame* frame, const char* text, float x, float y, float w, float h,
                          std::int32_t letterDelay, float glyphSize, const char* name)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = name;
    desc.frameKind = 0; // the plate is the frame
    // The caller gives the outer box, and the text is inset by 16 at the sides and 8 above and
    // below. A counter at 538, 54 of 128 x 32 becomes a window at 554, 62 of 96 x 16.
    desc.x = x + 16.0f;
    desc.y = y + 8.0f;
    desc.w = w - 32.0f;
    desc.h = h - 16.0f;
    desc.proc = shopTextProc;
    desc.layoutSpace = 1;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    // Messages that arrive before this find no work and are ignored by shopTextProc.
    wndSetWork(window, frame);
    wndSetTextColor(window, kCounterColour);
    wndSetLetterSpeed(window, letterDelay);
    wndSetShadow(window, false);
    wndKerningOn(window);
    wndSetFont(window, 0, glyphSize, glyphSize);
    wndSetText(window, text != nullptr ? text : "");
    return window;
}

// Starts the effect and marks the frame as waiting; ShopFrameUpdate must keep running for
// ShopFrameFadeBusy to turn false.
void VxShopStartFade(ShopFrame* frame, bool on)
{
    frame->transitionWait = 1;
    frame->transitionKind = on ? 1 : 0;
    if (on)
        partShiftEffectStart(kPartShiftBlack);
    else
        partShiftEffectEnd();
}

std::int32_t VxShopGetCommandCursor(const ShopFrame* frame) { return frame->menu.GetCursorRow(); }

// ---- the facility part pattern -----------------------------------------------------------

namespace {

// Ties a facility's description to its work. The facility keeps its slot after a run, and `work`
// is null while it is not running.
struct RunningFacility {
    const ShopFacility* facility;
    void* work;
};
// At most a few facilities are registered; one runs at a time.
RunningFacility g_running[8];

// Searches all slots for the facility before taking an empty one, so it does not get two. Null
// when it has no slot and none may be made, or all eight are taken.
RunningFacility* runningOf(const ShopFacility* facility, bool make)
{
    for (RunningFacility& slot : g_running)
        if (slot.facility == facility)
            return &slot;
    if (make)
        for (RunningFacility& slot : g_running)
            if (slot.facility == nullptr) {
                slot.facility = facility;
                return &slot;
            }
    return nullptr;
}

// Each facility has its own work layout; frameOffset is the byte distance from its start to the
// ShopFrame in it.
ShopFrame* frameOf(const ShopFacility* facility, void* work)
{
    return reinterpret_cast<ShopFrame*>(static_cast<std::uint8_t*>(work) + facility->frameOffset);
}

std::int32_t shopFacilityTaskProc(TaskManager*, std::int32_t phase, Task* task)
{
    auto* running = task != nullptr ? static_cast<RunningFacility*>(task->data) : nullptr;
    if (running == nullptr || running->facility == nullptr)
        return kTaskResultEnd;
    const ShopFacility* facility = running->facility;
    switch (phase) {
    case kTaskPhaseCreate: {
        void* work = GameMemory::allocInterface(facility->workSize, facility->taskName);
        if (work == nullptr)
            return kTaskResultContinue; // reported by the first frame
        // The work is raw memory, so it is zeroed before setup sees it.
        std::fill_n(static_cast<std::uint8_t*>(work), facility->workSize, std::uint8_t{0});
        running->work = work;
        facility->setup(work);
        return kTaskResultContinue;
    }
    case kTaskPhaseDestroy: {
        void* work = running->work;
        // Cleared before the release, so ShopFacilityWork already returns null while the facility
        // is being taken down.
        running->work = nullptr;
        std::int32_t next = -1;
        if (work != nullptr) {
            // The next part is stored in the frame inside the work, so it is read before the work
            // is freed.
            next = ShopFrameGetNextPart(frameOf(facility, work));
            partShiftEffectReset();
            facility->release(work);
            GameMemory::freeInterface(work);
        } else {
            partShiftEffectReset();
        }
        // A facility with its own finish function decides itself where to go; the others use
        // ShopFacilityGoTo.
        if (facility->finish != nullptr)
            facility->finish(next);
        else
            ShopFacilityGoTo(next);
        return kTaskResultContinue;
    }
    default:
        break;
    }
    if (running->work == nullptr) {
        // No work: nothing would ever run on the covered screen. Go back.
        diagPrint("%s : Memory Error !!\n", facility->taskName);
        return kTaskResultEnd;
    }
    return ShopFrameUpdate(frameOf(facility, running->work)) == 1 ? kTaskResultEnd : kTaskResultContinue;
}

} // namespace

bool ShopFacilityStart(const ShopFacility* facility)
{
    RunningFacility* running = runningOf(facility, true);
    if (running == nullptr || TaskRoots::manager == nullptr)
        return true;
    // The task's data is the static slot, not the work, because the work is made only in the
    // task's create phase.
    TaskRoots::manager->createTask(TaskRoots::work, 0, facility->taskName, 0, 0, shopFacilityTaskProc, running);
    return true;
}

// Looks up without taking a slot: null for a facility that was never started or is not running.
void* ShopFacilityWork(const ShopFacility* facility)
{
    const RunningFacility* running = runningOf(facility, false);
    return running != nullptr ? running->work : nullptr;
}

// A negative number, or a part that partShift refuses, ends in partReturn.
void ShopFacilityGoTo(std::int32_t nextPart)
{
    if (nextPart >= 0) {
        if (partShift(nextPart, 0, nullptr))
            return;
        // A refused part would leave nothing running: go back instead.
        diagPrint("ShopFacility : Part %d Refused !!\n", static_cast<int>(nextPart));
    }
    partReturn();
}

// ---- shared step chains -----------------------------------------------------------------

bool ShopFrameOpeningChain(ShopFrame* frame, const char* greeting)
{
    switch (frame->stepNo) {
    case 0:
        VxShopStartFade(frame, false);
        ShopFrameSetStepNo(frame, 10, 0);
        return false;
    case 10:
        if (ShopFrameFadeBusy(frame))
            return false;
        // Armed as the one-shot text, the greeting appears in place of the first help text when
        // the list opens.
        if (greeting != nullptr) {
            ShopFrameSetOneShotText(frame, greeting);
            ShopFrameArmOneShot(frame);
        }
        // The step number stays at 10, so the caller sets its next step once this returns true.
        return true;
    default:
        return false;
    }
}

void ShopFrameRestoreCursor(ShopFrame* frame, const std::int32_t* ids, std::int32_t count, std::int32_t savedEntry,
                            std::int32_t savedRow)
{
    // Counts the shown entries before the saved one, as negative ids have no row. With ids 0, -1,
    // 2, 3, saved entry 3 and saved row 1, the place is 2 and the top row 2 - 1 = 1, so the cursor
    // stands on the same entry again.
    std::int32_t place = 0;
    for (std::int32_t i = 0; i < count && i < savedEntry; ++i)
        if (ids[i] >= 0)
            ++place;
    ShopFrameSetMenuCursor(frame, savedRow, place - savedRow);
}

void ShopFrameLeavingChain(ShopFrame* frame, const char* farewellName, const char* farewellMessage)
{
    switch (frame->stepNo) {
    case 0:
        // Only waits for the list; the caller has to close it before or while running this chain.
        if (!ShopFrameMenuClosed(frame))
            return;
        // The farewell is spoken only when going back; a chosen next part skips to the fade at
        // step 10.
        if (frame->nextPart == -1 && farewellMessage != nullptr) {
            ShopFrameSetTalkName(frame, farewellName);
            ShopFrameSetTalkMessage(frame, farewellMessage);
            ShopFrameSetStepNo(frame, 5, 0);
        } else {
            ShopFrameSetStepNo(frame, 10, 0);
        }
        return;
    case 5:
        // The pause counts from the end of the typing, so the whole message can be read however
        // long it is.
        if (ShopFrameTalkDone(frame))
            ShopFrameSetStepNo(frame, 10, kShopFarewellFrames);
        return;
    case 10:
        VxShopCloseAllText(frame);
        VxShopStartFade(frame, true);
        ShopFrameSetStepNo(frame, 20, 0);
        return;
    case 20:
        if (ShopFrameFadeBusy(frame))
            return;
        // Done only under the full cover, so the frame does not vanish in view of the player.
        ShopFrameSetActive(frame, false);
        ShopFrameSetStepNo(frame, 30, 0);
        return;
    case 30:
        // A frame later than the cover, as the part's task ends on the leave flag.
        ShopFrameLeave(frame);
        return;
    default:
        return;
    }
}
