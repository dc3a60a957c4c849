// The one pointer record of the program: the mouse position in the 1920x1080
// virtual screen and, per button, the held, pressed, released, click,
// double-click, tap, long-press and hold-repeat flags that screens read
// directly. Updated once per frame by the input sampling, on the main thread.
#pragma once

#include <cstdint>

class ksMouse;

constexpr int kMouseButtonCount = 8;

struct MouseState {
    float x = -1.0f, y = -1.0f; // virtual-screen units; -1, -1 while the pointer is absent
    float previousX = 0.0f, previousY = 0.0f;
    float deltaX = 128.0f, deltaY = 128.0f; // raw movement of the last read
    std::uint8_t leftRaw = 0, rightRaw = 0;
    std::int32_t wheel = 0; // wheel steps of this frame
    std::int32_t previousWheel = 0;
    std::uint8_t held[kMouseButtonCount] = {};
    std::uint8_t up[kMouseButtonCount] = {};
    std::uint8_t pressed[kMouseButtonCount] = {};
    std::uint8_t released[kMouseButtonCount] = {};
    std::uint8_t clicked[kMouseButtonCount] = {};
    std::uint32_t lastClickTime[kMouseButtonCount] = {}; // milliseconds
    std::uint8_t doubleClicked[kMouseButtonCount] = {};
    std::int32_t framesSincePress[kMouseButtonCount] = {};
    std::int32_t holdCount[kMouseButtonCount] = {};
    std::uint8_t tap[kMouseButtonCount] = {};
    std::uint8_t longPress[kMouseButtonCount] = {};
    std::uint8_t holdRepeat[kMouseButtonCount] = {};
    std::uint8_t holding[kMouseButtonCount] = {};
    float pressX[kMouseButtonCount] = {};
    float pressY[kMouseButtonCount] = {};
    std::uint8_t clickAsDecide = 0; // a list row was clicked: counts as the decide button this frame
    std::uint8_t moved = 0;
    std::uint8_t dragging = 0; // button 0 held past its press frame
    float button0PressX = -1.0f, button0PressY = -1.0f;
    std::int32_t presenceFrames = 0;
    std::uint32_t doubleClickTime = 500; // milliseconds
    std::int32_t pressOrder[kMouseButtonCount] = {};
    std::int32_t pressCounter = 1;
};

// The program's pointer record.
MouseState& mouseStateGet();

// Where the 1920x1080 picture is drawn in the window, in window pixels: the
// window layer's present placement (centre and drawn size).
struct PointerViewport {
    int fullScreenMode = 0; // 0 windowed, 1 exclusive, 2 borderless
    float centreX = 0.0f, centreY = 0.0f;
    float drawWidth = 0.0f, drawHeight = 0.0f;
};

// Maps a cursor position in window pixels onto the virtual screen through the
// drawn picture, so that a click lands where the picture shows it in every
// mode, letterboxed or not. Positions off the picture give -1, -1.
void pointerToVirtualScreen(float cursorX, float cursorY, const PointerViewport& viewport, float& x, float& y);

// What one sample sees of the mouse and the window.
struct PointerInput {
    bool windowActive = false;
    float x = -1.0f, y = -1.0f;    // already mapped; -1, -1 when not over the picture
    std::uint8_t* buttons = nullptr; // the mouse's 8 button state bytes; presses are marked consumed
    std::int32_t deltaX = 0, deltaY = 0;
    std::int32_t wheelTotal = 0, previousWheelTotal = 0;
    std::uint32_t now = 0; // millisecond timer
};

// One sample of the pointer record.
void mouseStateStep(MouseState& state, const PointerInput& input);

// The sampling step's update from the current mouse (reads the window layer
// for activity, mode and placement).
void mouseStateUpdate(ksMouse& mouse);
