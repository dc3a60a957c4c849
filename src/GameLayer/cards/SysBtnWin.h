// The card layer's button: a window "sys_btn_win" of the window system that
// draws a face (a cell of an image, or a plate when it has none), an optional
// caption and a pulsing focus frame, and reacts to pointer clicks and to
// touches of the front panel.
//
// A button follows one touch at a time: it is idle (touch id -2) after its
// creation and after every release, armed (-1) from the first test that sees
// no drag on the panel, and then follows the first drag that starts and stays
// inside it. So a touch that was already down when the button appeared never
// presses it. Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/window/Wnd.h"

struct GptTexture;

// Drawn over the face: (x, y, z, w, h, shade, user, image).
using SysBtnDrawFn = void (*)(float x, float y, float z, float w, float h, float shade, void* user, GptTexture* image);

enum SysBtnFlags : std::uint32_t {
    kSysBtnFocused = 0x1,      // focus frame drawn
    kSysBtnToggle = 0x2,
    kSysBtnToggledOn = 0x4,
    kSysBtnShaded = 0x8,
    kSysBtnNoFace = 0x10,
    kSysBtnNoFocusFrame = 0x20,
    kSysBtnPressedCell = 0x40, // the image has a pressed face
    kSysBtnDrawFnAlways = 0x80, // the draw callback also runs in own-draw-only calls
};

constexpr std::int32_t kSysBtnIdle = -2;
constexpr std::int32_t kSysBtnArmed = -1;

struct SysBtnWin {
    std::uint32_t flags;
    Wnd* window;                  // null while closed
    std::int32_t x, y, w, h;      // given to the window at creation
    SysBtnDrawFn drawFn;
    void* user;
    std::int32_t value;
    GptTexture* image;            // null: a plate
    std::int32_t cellU, cellV;    // the face, a cell of the button's size
    std::int32_t pressedU, pressedV;
    std::int32_t touchId;         // -2 idle, -1 armed, else the touch followed
    std::int32_t fontSlot, fontHeight;
    float textX, textY;
};

// Results of the tests.
enum SysBtnHit : std::int32_t {
    kSysBtnNone = 0,
    kSysBtnPressed = 1, // a followed touch is inside
    kSysBtnClicked = 2,
};

// The open and close animation of windows that have none: both end at once
// and nothing is drawn while they run.
bool sysWndAnimNone(Wnd* window, std::int32_t phase);

// Touch id -2; the rest is the caller's zeroing.
void sysBtnWinInit(SysBtnWin* button);
// (Re)creates the window at the button's rectangle: the style, frame kind 0,
// the animation (null: none, opening and closing at once), the value; with a
// text, a caption in font colour 22 shown at once, clipped, shadowed and
// kerned, in the button's font at its text position. The touch id becomes -2.
void sysBtnWinCreate(SysBtnWin* button, std::int32_t value, WndAnimFunc anim, std::uint32_t style, const char* text);
void sysBtnWinClose(SysBtnWin* button);
// Flags 0, no image, touch id -2, no draw callback; closes the window.
void sysBtnWinReset(SysBtnWin* button);
// Reset, then the preset kind 1-6: 160 x 64, the plate sheet's cell of that
// kind, no focus frame. Other kinds are only reset.
void sysBtnWinPreset(SysBtnWin* button, std::int32_t kind);

void sysBtnWinSetPos(SysBtnWin* button, std::int32_t x, std::int32_t y);
void sysBtnWinSetSize(SysBtnWin* button, std::int32_t w, std::int32_t h);
void sysBtnWinSetImage(SysBtnWin* button, GptTexture* image, std::int32_t u, std::int32_t v);
void sysBtnWinSetCell(SysBtnWin* button, std::int32_t u, std::int32_t v);
// The pressed cell; sets flag 0x40.
void sysBtnWinSetPressedImage(SysBtnWin* button, std::int32_t u, std::int32_t v);
void sysBtnWinSetDrawFn(SysBtnWin* button, SysBtnDrawFn fn, void* user);
void sysBtnWinSetTextStyle(SysBtnWin* button, std::int32_t slot, std::int32_t height, float textX, float textY);
void sysBtnWinSetFocus(SysBtnWin* button, bool on);
void sysBtnWinSetToggle(SysBtnWin* button, bool on);
// Only on toggle buttons.
void sysBtnWinSetToggled(SysBtnWin* button, bool on);
void sysBtnWinSetShaded(SysBtnWin* button, bool on);
void sysBtnWinSetNoFace(SysBtnWin* button, bool on);
void sysBtnWinSetNoFocusFrame(SysBtnWin* button, bool on);
void sysBtnWinSetFlag80(SysBtnWin* button, bool on);
// Draws the button right after the window.
void sysBtnWinDrawAfter(SysBtnWin* button, Wnd* window);

// 0, 1 pressed inside, 2 clicked (a left click inside this frame, or the
// release of the followed touch).
std::int32_t sysBtnWinHitTest(SysBtnWin* button);
// 2 when a front-panel touch inside the button has been held longer than
// frames (the button then goes idle), else 0.
std::int32_t sysBtnWinHoldTest(SysBtnWin* button, std::int32_t frames);

// The face over (x, y, w, h): a plate without an image (half shade when
// highlighted); with an image that is loaded, the pressed cell when
// highlighted and there is one, else the normal cell (half shade when
// highlighted). Highlighted: pressed, shaded, or a toggle that is on. Then
// the draw callback, unless ownDrawOnly without flag 0x80.
void sysBtnWinDrawFace(float x, float y, float z, float w, float h, float alpha, const SysBtnWin* button,
                       bool pressed, bool ownDrawOnly);
