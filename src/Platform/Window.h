// The game window, its OpenGL context and the display it sits on.
//
// One window per process. The context is OpenGL 3.3 with the compatibility
// profile (client-side arrays, alpha test and the other fixed-function state
// the renderer uses), double-buffered, 32-bit colour, 24-bit depth, no
// stencil, presented with a swap interval of 1. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DisplaySize {
    int width = 0;
    int height = 0;
};

// Starts the video, event, joystick and game-controller services once.
// False when no video driver can be started, or when the only one that
// starts draws into memory (no display was found) and SDL_VIDEODRIVER did
// not ask for it.
bool videoInit();
bool videoReady();
// Why the last videoInit() failed, one line; null when it has not failed.
const char* videoFailure();

// Size of the main display's desktop mode (0 x 0 before videoInit).
DisplaySize desktopSize();

// The part of the main display's desktop that windows may cover: without the
// panels and docks the system keeps free. The whole desktop when the system
// does not say (0 x 0 before videoInit).
struct DisplayArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
DisplayArea usableArea();

// The distinct full-screen sizes the main display offers, largest first.
std::vector<DisplaySize> displayModes();

// Creates the window at (x, y) with the given client size, windowed, not
// resizable, and shows it. False when it exists already or cannot be made.
bool windowCreate(const std::string& titleUtf8, int x, int y, int clientWidth, int clientHeight);
bool windowExists();
// An opaque handle of the window, null before it exists.
void* windowHandle();

// Places a windowed window: client area size and its position on the desktop.
void windowPlace(int x, int y, int clientWidth, int clientHeight);
DisplaySize windowClientSize();
// The frame the window manager draws around the client area, each side in
// pixels; zeros without a window, without a frame, or while the window
// manager has not said.
struct WindowFrame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
WindowFrame windowFrame();
void windowShow();

enum class WindowMode { Windowed, Exclusive, Borderless };

// Windowed: normal decorated window. Exclusive: switches the display to
// width x height at 32 bits per pixel, false when the display refuses that
// mode. Borderless: covers the desktop without changing the display mode.
bool windowSetMode(WindowMode mode, int width, int height);

void cursorSetVisible(bool visible);

// Creates the context on the window, makes it current, loads the OpenGL
// entry points and sets the swap interval. False when any of the first three
// fails or the driver offers less than OpenGL 3.3.
bool glContextCreate();
bool glContextReady();

void glSwapBuffers();

// GPU fences: insert one after the frame's commands, later wait until the GPU
// has passed it (then it is deleted). Null fences are ignored.
void* glFenceInsert();
void glFenceWait(void* fence);

} // namespace platform
