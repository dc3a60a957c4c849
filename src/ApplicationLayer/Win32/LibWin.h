// The window layer: the single application window, its OpenGL context, the
// window procedure with the pause, quit and focus rules, one window message
// per frame-loop turn, and the presentation of each frame behind a GPU fence.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
struct WindowMessage;
}

constexpr int kLibWinIconId = 101;
constexpr std::size_t kLibWinTitleLength = 256;

// The application record; window is an opaque handle, null until the window exists.
struct LibWinAppWindow {
    void* window = nullptr;
    void* instance = nullptr;
    int showCommand = 0;
    char16_t title[kLibWinTitleLength] = {};
};

// ---- start-up and settings ---------------------------------------------------

// Keeps the module handle, show command, icon id and title (the command line is not kept).
bool libWinSetAppParams(void* instance, const char16_t* commandLine, int showCommand, int iconId,
                        const char16_t* title);

// Reads the graphics settings, fits the size to the resolution table (the
// fallback size when no entry fits the desktop), writes the fitted settings
// back, creates the window centred on the desktop, switches to the full-screen
// mode the settings ask for and creates the OpenGL context. False when the
// video system, the window or the context cannot be made.
bool libWinInit(int fallbackWidth, int fallbackHeight, int unused1, int unused2);

// Section GRAPHICS: FullScreen ("1" exclusive, "2" borderless, else
// windowed), Width and Height (default 1920 x 1080, read as decimal).
void libWinIniLoad();
// Writes FullScreen, Width and Height; the result of the last write.
bool libWinSaveGraphicsIni();

// ---- resolution table ----------------------------------------------------------
// Ten sixteen-by-nine sizes from 640 x 360 to 1920 x 1080; the entries larger
// than the desktop in either direction are not usable.

constexpr int kLibWinResolutionCount = 10;
struct LibWinResolution {
    int width;
    int height;
};
extern const LibWinResolution kLibWinResolutions[kLibWinResolutionCount];

// The usable count for a desktop: 10, less one for each entry from the last
// down whose width or height exceeds the desktop's.
int libWinUsableResolutionCount(int desktopWidth, int desktopHeight);
// Among the first usableCount entries, the one with the smallest width
// difference, then the smallest height difference, then the earlier; 0 when none is usable.
int libWinFindResolutionIn(int usableCount, int width, int height);
// A windowed window's size when its frame must fit the desktop's usable
// area: entry index when it fits there with the frame around it, else the
// largest earlier entry that does, else 0.
int libWinFitWindowedIn(int index, int areaWidth, int areaHeight, int frameWidth, int frameHeight);

// The same rules on the current desktop and usable count.
void libwinCheckMaxResolution();
int libWinFindResolutionIndex(int width, int height);
int libWinGetCurrentResolutionIndex();
// False outside the usable entries; either output may be null.
bool libWinGetResolutionSize(int index, float* width, float* height);
int libWinGetResolutionCount();

// ---- window modes --------------------------------------------------------------

// Windowed: sizes the client area and centres the window on the desktop (or
// puts it at 0, 0). In a full-screen mode only the settings size is recorded.
// A windowed window whose frame would reach past the desktop's usable area
// (a 1920 x 1080 client area on a 1920 x 1080 desktop) takes the largest
// table size that fits there with its frame, centred in that area; the
// settings keep the size asked for.
void libWinSetWindowSize(float clientWidth, float clientHeight, bool centre);
// 0 windowed, 1 exclusive (display mode change), 2 borderless; returns 0.
// A refused exclusive switch tries the table's smaller sizes, and when all
// are refused warns and stays windowed.
int libWinSetFullScreenMode(int mode);
int libWinGetFullScreenMode();
// The window's client area as last recorded (the screen's size in the
// full-screen modes); either output may be null.
void libWinGetClientSize(float* width, float* height);
const LibWinAppWindow* libWinGetAppWindow();

// ---- frame loop ------------------------------------------------------------------

bool libWinIsActive();
// false clears the paused flag and, when it was set, holds the frame body for 10 turns.
void libWinSetPause(bool paused);
bool libWinIsPaused();
int libWinGetResumeHold();
void libWinPauseWait();  // sleeps 1 ms
void libWinResumeWait(); // counts the hold down by one, then sleeps 1 ms
void libWinRequestQuit();
bool libWinIsQuitRequested();

// Pumps the system events, then hands at most one window message to the
// window procedure; its result, or 0 when no message waited.
int libWinPumpMessage();

// The window procedure (see LibWin.cpp for the rules).
int libWinProc(const platform::WindowMessage& message);

// Handler of the movie player's graph events (its renderer is the message's object).
using LibWinGraphEventHandler = void (*)(void* renderer);
void libWinSetGraphEventHandler(LibWinGraphEventHandler handler);

// Fence, buffer swap, then wait until the previous frame's commands are
// done: at most one frame is in flight. The caller unbinds the shader set first.
void libWinPresent();

// ---- services to the graphics device ---------------------------------------------

struct LibWinScreenMetrics {
    float centreX, centreY;
    float drawWidth, drawHeight;
    float screenWidth, screenHeight;
};
// Windowed: the client area. Full screen on a W x H screen: the draw height is
// W / 1280 x 720 for 1.5 H <= W <= 2 H, W / 2560 x 1080 for W > 2 H, else
// W / 640 x 480, centred on the screen.
LibWinScreenMetrics libWinComputeScreenMetrics(int fullScreenMode, float clientWidth, float clientHeight,
                                               float screenWidth, float screenHeight);
// The present-rectangle hook of the graphics device.
void libWinGetScreenMetrics(float* centreX, float* centreY, float* drawWidth, float* drawHeight,
                            float* screenWidth, float* screenHeight);

// The program's embedded "SHADER" resources, registered by whoever builds them.
struct LibWinShaderResource {
    std::uint32_t id;
    const void* data;
    std::uint32_t size;
};
void libWinSetShaderResources(const LibWinShaderResource* resources, std::size_t count);
// The shader-source hook: 0 with the data and size of the resource whose id
// is the low 16 bits of id, -1 when it is missing or empty (both outputs are
// cleared first; either may be null).
int libWinLoadShaderResource(std::uint32_t id, const void** data, std::uint32_t* size);

// The scale of the picture the game draws: 1920 x 1080 times it. 1.0 unless
// set otherwise before the start-up (tests that run the whole game on the
// software renderer draw at a third, a ninth of the pixels).
float libWinGetRenderScale();
void libWinSetRenderScale(float scale);

// Every 10800th call (three minutes at 60 frames per second) reports the
// memory figures to the diagnostic output.
void libWinReportMemory();
