/*
 * Runs buttons that are records owned by the caller, each tied to a window while open. The setters
 * change just the record; creation hands its rectangle, font and caption position to a new window,
 * and the window's frame-drawn message paints the face from the record's current flags and image.
 * The hit and hold tests, called by the owner, move the touch id between idle, armed and
 * following, and the drawing reads that id for the pressed look. The window keeps a pointer to the
 * record, so the record must stay in place while the window is open.
 */
#include "GameLayer/cards/SysBtnWin.h"

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiPulse.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

// A toggle needs both bits to light: flags 0x6 do, 0x4 alone does not. That matters because
// turning the toggle flag off leaves the on bit standing.
bool highlighted(const SysBtnWin* button, bool pressed)
{
    return pressed || (button->flags & kSysBtnShaded) ||
           ((button->flags & (kSysBtnToggle | kSysBtnToggledOn)) == (kSysBtnToggle | kSysBtnToggledOn));
}

void setFlag(SysBtnWin* button, std::uint32_t flag, bool on)
{
    if (button == nullptr)
        return;
    if (on)
        button->flags |= flag;
    else
        button->flags &= ~flag;
}

std::int32_t buttonProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrameDrawn)
        return 0;
    // The record is attached after the window has been created, so a window without one draws
    // nothing.
    auto* button = static_cast<SysBtnWin*>(wndGetWork(window));
    if (button == nullptr)
        return 0;
    WndRect rect;
    wndGetContentRect(window, &rect);
    const float x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    const float z = wndGetDrawZ();
    // Idle (-2) and armed (-1) are negative, so zero and above means a touch is being followed.
    const bool pressed = button->touchId >= 0;
    if (!(button->flags & kSysBtnNoFace))
        sysBtnWinDrawFace(x, y, z, w, h, wndGetAlpha(window), button, pressed, false);
    // This flag also suppresses the frame of a pressed button, not just of a focused one.
    if (button->flags & kSysBtnNoFocusFrame)
        return 0;
    if (!pressed && !(button->flags & kSysBtnFocused))
        return 0;
    // Image buttons get the frame just outside their edges; plates reach
    // 20 pixels beyond their rectangle on either side, and 16 above and below.
    const float dx = button->image != nullptr ? 2.0f : 20.0f;
    const float dy = button->image != nullptr ? 2.0f : 16.0f;
    // For a 160 x 64 button at (100, 200) an image gets a frame at (98, 198) of 164 x 68, a plate
    // one at (80, 184) of 200 x 96.
    uiPulseHighlight(x - dx, y - dy, z, w + 2 * dx, h + 2 * dy, 1.0f, -1.0f, -1.0f, -1.0f);
    return 0;
}

// Touch events the buttons follow, on the front panel.
constexpr int kTouchHold = 3;
constexpr int kTouchDrag = 4;
constexpr int kFrontPanel = 0;

// Points exactly on an edge count as inside.
bool inside(const WndRect& rect, float x, float y) { return pointInBox(x, y, rect.left, rect.top, rect.right, rect.bottom); }

// The button's position, then the top left texel of its cell.
struct Preset {
    std::int32_t x, y, u, v;
};
// Indexed by kind - 1. Kinds 1 and 4 start at x 800 and, being 160 wide, end at 960; the others
// start at 0.
constexpr Preset kPresets[6] = {{800, 480, 856, 8},  {0, 480, 856, 80}, {0, 480, 856, 152},
                                {800, 480, 856, 224}, {0, 480, 501, 51}, {0, 480, 0, 101}};

} // namespace

bool sysWndAnimNone(Wnd*, std::int32_t phase) { return phase == 0 || phase == 1; }

void sysBtnWinInit(SysBtnWin* button)
{
    if (button != nullptr)
        button->touchId = kSysBtnIdle;
}

void sysBtnWinCreate(SysBtnWin* button, std::int32_t value, WndAnimFunc anim, std::uint32_t style, const char* text)
{
    if (button == nullptr)
        return;
    // Any earlier window goes first. The record must therefore be zeroed before its first use, or
    // a stray pointer would be closed here.
    sysBtnWinClose(button);
    button->touchId = kSysBtnIdle;
    button->value = value;

    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "sys_btn_win";
    desc.style = style;
    desc.frameKind = 0;
    desc.x = static_cast<float>(button->x);
    desc.y = static_cast<float>(button->y);
    desc.w = static_cast<float>(button->w);
    desc.h = static_cast<float>(button->h);
    desc.proc = buttonProc;
    desc.anim = anim != nullptr ? anim : sysWndAnimNone;
    desc.layoutSpace = 1;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return;
    button->window = window;
    // The way back from the window to the record, which buttonProc needs to draw.
    wndSetWork(window, button);
    wndSetValue(window, value);
    if (text == nullptr)
        return;
    wndSetTextColor(window, 22);
    wndSetLetterSpeed(window, 0);
    wndSetClip(window, true);
    wndSetShadow(window, true);
    wndKerningOn(window);
    // Font and caption position are read here once, so the text style has to be set before
    // creation; a later change shows after the next one.
    wndSetFontHeight(window, button->fontSlot, static_cast<float>(button->fontHeight));
    wndSetTextEx(window, text, button->textX, button->textY, 0);
}

void sysBtnWinClose(SysBtnWin* button)
{
    // The pointer takes what wndClose returns, so closing a button that has no window does
    // nothing.
    if (button != nullptr && button->window != nullptr)
        button->window = wndClose(button->window);
}

// The rectangle, the cells, the value and the text style survive a reset. Clearing the flags also
// drops the pressed cell.
void sysBtnWinReset(SysBtnWin* button)
{
    if (button == nullptr)
        return;
    button->flags = 0;
    button->image = nullptr;
    button->touchId = kSysBtnIdle;
    button->drawFn = nullptr;
    button->user = nullptr;
    sysBtnWinClose(button);
}

void sysBtnWinPreset(SysBtnWin* button, std::int32_t kind)
{
    if (button == nullptr)
        return;
    sysBtnWinReset(button);
    // The reset has already happened, so a kind out of range leaves a closed, bare button.
    if (kind < 1 || kind > 6)
        return;
    const Preset& preset = kPresets[kind - 1];
    button->x = preset.x;
    button->y = preset.y;
    button->w = 160;
    button->h = 64;
    // The sheet is looked up now and stored. Before the main work exists this is null, and the
    // button counts as a plate.
    button->image = sysPlateSheet();
    button->cellU = preset.u;
    button->cellV = preset.v;
    button->flags |= kSysBtnNoFocusFrame;
}

// An open window keeps its place until the next creation. Unlike the flag setters, this and the
// setters down to the text style need a button that is not null.
void sysBtnWinSetPos(SysBtnWin* button, std::int32_t x, std::int32_t y)
{
    button->x = x;
    button->y = y;
}

// The face is drawn at the window's size, so the new size, too, waits for the next creation.
void sysBtnWinSetSize(SysBtnWin* button, std::int32_t w, std::int32_t h)
{
    button->w = w;
    button->h = h;
}

void sysBtnWinSetImage(SysBtnWin* button, GptTexture* image, std::int32_t u, std::int32_t v)
{
    button->image = image;
    button->cellU = u;
    button->cellV = v;
}

// Read at each draw, so an open button changes its face at once.
void sysBtnWinSetCell(SysBtnWin* button, std::int32_t u, std::int32_t v)
{
    button->cellU = u;
    button->cellV = v;
}

void sysBtnWinSetPressedImage(SysBtnWin* button, std::int32_t u, std::int32_t v)
{
    button->pressedU = u;
    button->pressedV = v;
    // Stays set until a reset; later calls just move the cell.
    button->flags |= kSysBtnPressedCell;
}

// The user pointer is passed back as it is and must stay valid as long as the button can draw.
void sysBtnWinSetDrawFn(SysBtnWin* button, SysBtnDrawFn fn, void* user)
{
    button->drawFn = fn;
    button->user = user;
}

void sysBtnWinSetTextStyle(SysBtnWin* button, std::int32_t slot, std::int32_t height, float textX, float textY)
{
    button->fontSlot = slot;
    button->fontHeight = height;
    button->textX = textX;
    button->textY = textY;
}

void sysBtnWinSetFocus(SysBtnWin* button, bool on) { setFlag(button, kSysBtnFocused, on); }
void sysBtnWinSetToggle(SysBtnWin* button, bool on) { setFlag(button, kSysBtnToggle, on); }

void sysBtnWinSetToggled(SysBtnWin* button, bool on)
{
    // The toggle flag has to be set first, otherwise the call is ignored.
    if (button != nullptr && (button->flags & kSysBtnToggle))
        setFlag(button, kSysBtnToggledOn, on);
}

void sysBtnWinSetShaded(SysBtnWin* button, bool on) { setFlag(button, kSysBtnShaded, on); }
void sysBtnWinSetNoFace(SysBtnWin* button, bool on) { setFlag(button, kSysBtnNoFace, on); }
void sysBtnWinSetNoFocusFrame(SysBtnWin* button, bool on) { setFlag(button, kSysBtnNoFocusFrame, on); }
// buttonProc draws with ownDrawOnly false, so this flag matters only to other callers of
// sysBtnWinDrawFace.
void sysBtnWinSetFlag80(SysBtnWin* button, bool on) { setFlag(button, kSysBtnDrawFnAlways, on); }

void sysBtnWinDrawAfter(SysBtnWin* button, Wnd* window)
{
    if (button != nullptr && button->window != nullptr)
        wndMoveAfter(button->window, window);
}

std::int32_t sysBtnWinHitTest(SysBtnWin* button)
{
    if (button == nullptr || button->window == nullptr)
        return kSysBtnNone;
    // Counts drags anywhere on the panel, so a finger elsewhere also delays the arming.
    const int drags = sysTouchEventCount(kTouchDrag, kFrontPanel);
    if (button->touchId == kSysBtnIdle) {
        // Armed only once no drag is under way: a touch that was down when
        // the button appeared never presses it.
        if (drags == 0)
            button->touchId = kSysBtnArmed;
        return kSysBtnNone;
    }
    WndRect rect;
    wndGetContentRect(button->window, &rect);
    // The pointer and the touches come in screen units, the button in layout units.
    float x = 0.0f, y = 0.0f;
    // A pointer click wins over the touches and leaves the touch id as it is. It is not seen by
    // the call that arms the button, which has returned by now.
    const bool clicked = pointerGetState(0, &x, &y) != 0;
    wndPointToWindow(button->window, &x, &y);
    if (clicked && inside(rect, x, y))
        return kSysBtnClicked;
    if (button->touchId >= 0) {
        const TouchRecord* drag = sysTouchTakeEvent(kTouchDrag, kFrontPanel, button->touchId);
        // The followed touch was inside at the last test, or it would have been dropped below, so
        // its end counts as a click.
        if (drag == nullptr) { // released
            button->touchId = kSysBtnIdle;
            return kSysBtnClicked;
        }
        sysTouchGetPos(drag, &x, &y);
        wndPointToWindow(button->window, &x, &y);
        if (inside(rect, x, y))
            return kSysBtnPressed;
        // Sliding out cancels the press. Idle again, the button needs a call without drags before
        // it can follow a touch, so sliding back in does nothing.
        button->touchId = kSysBtnIdle;
        return kSysBtnNone;
    }
    for (int n = 0; n < drags; ++n) {
        const TouchRecord* drag = sysTouchGetEvent(kTouchDrag, kFrontPanel, n);
        float startX = 0.0f, startY = 0.0f;
        sysTouchGetStartPos(drag, &startX, &startY);
        sysTouchGetPos(drag, &x, &y);
        wndPointToWindow(button->window, &startX, &startY);
        wndPointToWindow(button->window, &x, &y);
        // Both the start and the present position must be inside, so a finger that slides in from
        // elsewhere does not press.
        if (inside(rect, startX, startY) && inside(rect, x, y)) {
            button->touchId = sysTouchGetId(drag);
            return kSysBtnPressed;
        }
    }
    return kSysBtnNone;
}

std::int32_t sysBtnWinHoldTest(SysBtnWin* button, std::int32_t frames)
{
    // An idle button is refused, and only the hit test arms it again, so the owner must call that
    // as well. This keeps one long hold from firing repeatedly.
    if (button == nullptr || button->window == nullptr || button->touchId == kSysBtnIdle)
        return kSysBtnNone;
    WndRect rect;
    wndGetContentRect(button->window, &rect);
    const int holds = sysTouchEventCount(kTouchHold, kFrontPanel);
    for (int n = 0; n < holds; ++n) {
        const TouchRecord* hold = sysTouchGetEvent(kTouchHold, kFrontPanel, n);
        float x = 0.0f, y = 0.0f;
        sysTouchGetHoldPos(hold, &x, &y);
        wndPointToWindow(button->window, &x, &y);
        // Strictly longer: with frames 30 the first hold time that fires is 31. Going idle also
        // stops the hit test from reporting the release as a second click.
        if (inside(rect, x, y) && sysTouchGetHoldTime(hold) > frames) {
            button->touchId = kSysBtnIdle;
            return kSysBtnClicked;
        }
    }
    return kSysBtnNone;
}

void sysBtnWinDrawFace(float x, float y, float z, float w, float h, float alpha, const SysBtnWin* button,
                       bool pressed, bool ownDrawOnly)
{
    if (button == nullptr)
        return;
    const bool lit = highlighted(button, pressed);
    const float shade = lit ? 0.5f : 1.0f;
    if (button->image == nullptr) {
        sysDrawPlate(x, y, z, w, h, shade, 1.0f);
    } else {
        std::uint32_t width = 0, height = 0;
        // An image that is not loaded ends the call, so the draw callback does not run either.
        if (!wndGraphics().textureReady(button->image))
            return;
        wndGraphics().textureSize(button->image, &width, &height);
        if (width == 0 || height == 0)
            return;
        const bool pressedCell = lit && (button->flags & kSysBtnPressedCell);
        const auto u = static_cast<float>(pressedCell ? button->pressedU : button->cellU);
        const auto v = static_cast<float>(pressedCell ? button->pressedV : button->cellV);
        // The pressed cell shows the state by itself and keeps full brightness; the normal cell is
        // halved instead.
        const float cellShade = pressedCell ? 1.0f : shade;
        // The cell is as large in texels as the button is in units, so it is not stretched.
        sysDrawTexels(button->image, x, y, x + w, y + h, u, v, u + w, v + h, z, cellShade, cellShade, cellShade, alpha);
    }
    // The callback receives the halved shade of a lit button even when the pressed cell was drawn
    // at full brightness.
    if (button->drawFn != nullptr && (!ownDrawOnly || (button->flags & kSysBtnDrawFnAlways)))
        button->drawFn(x, y, z, w, h, shade, button->user, button->image);
}
