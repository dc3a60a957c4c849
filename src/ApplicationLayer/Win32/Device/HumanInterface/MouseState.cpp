/*
 * Turns raw mouse samples into per-button state such as clicks, double clicks, taps and hold
 * repeats. mouseStateUpdate maps the cursor into a 1920 x 1080 space, gathers the sample and
 * passes it with the one shared state to mouseStateStep. Each step compares the sample with what
 * the previous one left in that state, so durations are counted in calls, except for the
 * double-click test, which uses milliseconds.
 */
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/KeyCodes.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "Platform/Clock.h"
#include "Platform/KeyCodeTable.h"

namespace {

constexpr float kVirtualWidth = 1920.0f;
constexpr float kVirtualHeight = 1080.0f;

// Runs once, on the first mouseStateGet call, so the platform's double-click time is read only
// then.
MouseState makeInitialState()
{
    MouseState state;
    state.doubleClickTime = platform::doubleClickMilliseconds();
    return state;
}

} // namespace

MouseState& mouseStateGet()
{
    static MouseState state = makeInitialState();
    return state;
}

void pointerToVirtualScreen(float cursorX, float cursorY, const PointerViewport& viewport, float& x, float& y)
{
    // The pair (-1, -1) means no position and stays in place on every early return below.
    x = -1.0f;
    y = -1.0f;
    // Written as negated comparisons so that NaN is rejected along with zero and negative sizes,
    // before the divisions.
    if (!(viewport.drawWidth > 0.0f) || !(viewport.drawHeight > 0.0f))
        return;
    // The viewport is given by its centre. With centreX 640 and drawWidth 1280, left is 0 and
    // cursor 320 maps to 320 * 1920 / 1280 = 480.
    const float left = viewport.centreX - viewport.drawWidth * 0.5f;
    const float top = viewport.centreY - viewport.drawHeight * 0.5f;
    float vx = (cursorX - left) * kVirtualWidth / viewport.drawWidth;
    float vy = (cursorY - top) * kVirtualHeight / viewport.drawHeight;
    // Full screen has the tighter limit: x 1919.5 is refused here but accepted in a window.
    if (viewport.fullScreenMode != 0 && (vx < 0.0f || vx > kVirtualWidth - 1.0f || vy < 0.0f || vy > kVirtualHeight - 1.0f))
        return;
    if (vx < 0.0f || vx >= kVirtualWidth || vy < 0.0f || vy > kVirtualHeight)
        return;
    x = vx;
    y = vy;
}

void mouseStateStep(MouseState& s, const PointerInput& input)
{
    // Done before the early return, so an absent pointer reports neither wheel nor movement.
    s.previousWheel = s.wheel;
    s.wheel = 0;
    s.moved = 0;

    // Presence: after the window becomes active the pointer waits for button 0
    // to be up once, then three more samples, so the click that activated the
    // window never reaches the game.
    const bool button0Down = input.buttons && inputByteIsDown(input.buttons[0]);
    if (!input.windowActive) {
        s.presenceFrames = 0;
    } else if (s.presenceFrames == 0) {
        if (!button0Down)
            s.presenceFrames = 1;
    } else if (s.presenceFrames < 1000) {
        ++s.presenceFrames;
    }
    // Counts 1 to 3 are still blanked; the first live sample is the one that raises the count to
    // 4.
    if (!input.windowActive || s.presenceFrames <= 3 || !input.buttons) {
        s.x = -1.0f;
        s.y = -1.0f;
        for (int i = 0; i < kMouseButtonCount; ++i) {
            s.held[i] = 0;
            s.up[i] = 0;
            s.pressed[i] = 0;
        }
        return;
    }

    s.x = input.x;
    s.y = input.y;
    s.moved = (s.x != s.previousX || s.y != s.previousY) ? 1 : 0;
    s.previousX = s.x;
    s.previousY = s.y;

    for (int i = 0; i < kMouseButtonCount; ++i) {
        // A reference, because the consumed bit set below must reach the caller's buffer.
        std::uint8_t& byte = input.buttons[i];
        const bool down = inputByteIsDown(byte);
        const bool wasDown = s.up[i] == 0; // also after an absence, which clears up[]

        s.clicked[i] = 0;
        s.doubleClicked[i] = 0;
        if (wasDown && !down) {
            s.clicked[i] = 1;
            // With a limit of 500, releases at 1000 and 1300 make a double click, provided the
            // pointer did not move in this sample.
            if (input.now - s.lastClickTime[i] <= s.doubleClickTime && !s.moved) {
                s.doubleClicked[i] = 1;
                s.lastClickTime[i] = 0; // a third click starts over
            } else {
                s.lastClickTime[i] = input.now;
            }
        }
        s.released[i] = (wasDown && !down) ? 1 : 0;
        s.held[i] = down ? 1 : 0;
        s.up[i] = down ? 0 : 1;
        // The consumed bit limits a press to one report: while it stays set in the byte, later
        // samples count as held but not pressed.
        s.pressed[i] = (down && !(byte & kInputConsumedBit)) ? 1 : 0;
        if (s.pressed[i]) {
            byte |= kInputConsumedBit;
            s.framesSincePress[i] = 0;
            s.pressOrder[i] = s.pressCounter++;
            s.pressX[i] = s.x;
            s.pressY[i] = s.y;
        }
        if (s.held[i]) {
            ++s.framesSincePress[i];
            ++s.holdCount[i];
            // Repeats begin at the 20th held sample and then come every fifth: 20, 25, 30.
            s.holdRepeat[i] = (s.holdCount[i] >= 20 && s.holdCount[i] % 5 == 0) ? 1 : 0;
            s.tap[i] = 0;
            s.longPress[i] = 0;
        } else {
            s.holdRepeat[i] = 0;
            // holdCount still holds the length of the hold that just ended. One or two samples
            // make a tap, four or more a long press, three neither. Clearing it afterwards keeps
            // both flags to a single sample.
            s.tap[i] = (s.holdCount[i] == 1 || s.holdCount[i] == 2) ? 1 : 0;
            s.longPress[i] = s.holdCount[i] > 3 ? 1 : 0;
            s.holdCount[i] = 0;
        }
        s.holding[i] = (s.held[i] && !s.pressed[i]) ? 1 : 0;
    }

    if (s.pressed[0]) {
        s.button0PressX = s.x;
        s.button0PressY = s.y;
    }
    s.dragging = (s.held[0] && !s.pressed[0]) ? 1 : 0;

    s.deltaX = static_cast<float>(input.deltaX);
    s.deltaY = static_cast<float>(input.deltaY);
    s.leftRaw = input.buttons[0];
    s.rightRaw = input.buttons[1];
    // A falling total gives a positive step: previous 512 and current 256 give 2 - 1 = 1.
    s.wheel = input.previousWheelTotal / 256 - input.wheelTotal / 256;
}

void mouseStateUpdate(ksMouse& mouse)
{
    PointerInput input;
    input.windowActive = libWinIsActive();

    PointerViewport viewport;
    viewport.fullScreenMode = libWinGetFullScreenMode();
    float screenWidth = 0.0f, screenHeight = 0.0f;
    libWinGetScreenMetrics(&viewport.centreX, &viewport.centreY, &viewport.drawWidth, &viewport.drawHeight, &screenWidth,
                           &screenHeight);
    // A windowed game sees the pointer only while it is the foreground window
    // and the cursor is over its client area.
    if (viewport.fullScreenMode != 0 || (input.windowActive && mouse.cursorInside))
        pointerToVirtualScreen(static_cast<float>(mouse.cursorX), static_cast<float>(mouse.cursorY), viewport, input.x,
                               input.y);

    input.buttons = mouse.current.buttons;
    input.deltaX = mouse.current.x;
    input.deltaY = mouse.current.y;
    input.wheelTotal = mouse.wheelTotal;
    input.previousWheelTotal = mouse.previousWheelTotal;
    // Microseconds become milliseconds, the unit of doubleClickTime.
    input.now = static_cast<std::uint32_t>(platform::clockMicroseconds() / 1000);
    mouseStateStep(mouseStateGet(), input);
}
