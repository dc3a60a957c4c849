#include "Platform/Window.h"

#include "Platform/WindowInternal.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

bool g_videoReady = false;
std::string g_videoFailure;
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

// True when the driver is one of the comma-separated names the
// SDL_VIDEODRIVER setting (environment or hint) lists.
bool driverAskedFor(const char* driver)
{
    const char* list = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (list == nullptr)
        return false;
    const std::size_t length = SDL_strlen(driver);
    for (const char* item = list; *item != '\0';) {
        const char* end = SDL_strchr(item, ',');
        const std::size_t itemLength = end != nullptr ? static_cast<std::size_t>(end - item) : SDL_strlen(item);
        if (itemLength == length && SDL_strncasecmp(item, driver, length) == 0)
            return true;
        if (end == nullptr)
            break;
        item = end + 1;
    }
    return false;
}

// The drivers that draw into memory only: nobody would see the game.
bool drawsUnseen(const char* driver)
{
    return driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

} // namespace

namespace internal {
SDL_Window* sdlWindow() { return g_window; }
} // namespace internal

bool videoInit()
{
    if (g_videoReady)
        return true;
    // The close button is a window message the game answers itself; it must
    // not turn into a second, unconditional quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Controllers are read while the window is in the background as well;
    // the input layer decides whether inactive input counts.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Mesa runs our OpenGL calls on a thread of its own: with the software
    // rasteriser the driver's vertex work and triangle binning otherwise
    // cost the main thread as much as the whole of the game's drawing code
    // (a 10,000-quad batch: about 4 ms of the driver per frame). Read when
    // the driver loads, so before the video driver starts; a value already
    // in the environment ("false" to turn it off) is left as it is.
    // The driver announces every option set through the environment on
    // standard error ("ATTENTION: default value of option mesa_glthread
    // overridden by environment.") unless MESA_DEBUG holds "silent", and the
    // environment is the only way in for a program: its configuration files
    // are the system's and the user's. A release build of Mesa prints its
    // debug output only when MESA_DEBUG is set, so "silent" quiets just those
    // notes; a MESA_DEBUG of the user's own is kept.
    if (::getenv("mesa_glthread") == nullptr) {
        ::setenv("mesa_glthread", "true", 0);
        ::setenv("MESA_DEBUG", "silent", 0);
    }
    g_videoFailure.clear();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        g_videoFailure = std::string("the video driver could not be started: ") + SDL_GetError();
        return false;
    }
    // Without a display (or with one that refuses us) SDL falls back to a
    // driver that draws into memory, and the game would run unseen until
    // killed. Only a run that asks for such a driver gets it (the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (drawsUnseen(driver) && !driverAskedFor(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        g_videoFailure = "no display was found (set DISPLAY or WAYLAND_DISPLAY to one; "
                         "SDL_VIDEODRIVER=offscreen runs the game without one, unseen)";
        return false;
    }
    // Without controller support the keyboard and mouse still work.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    g_videoReady = true;
    return true;
}

bool videoReady() { return g_videoReady; }

const char* videoFailure() { return g_videoFailure.empty() ? nullptr : g_videoFailure.c_str(); }

DisplaySize desktopSize()
{
    SDL_DisplayMode mode{};
    if (!g_videoReady || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {};
    return {mode.w, mode.h};
}

DisplayArea usableArea()
{
    SDL_Rect bounds{};
    if (g_videoReady && SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        return {bounds.x, bounds.y, bounds.w, bounds.h};
    const DisplaySize desktop = desktopSize();
    return {0, 0, desktop.width, desktop.height};
}

std::vector<DisplaySize> displayModes()
{
    std::vector<DisplaySize> sizes;
    if (!g_videoReady)
        return sizes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
            continue;
        bool known = std::any_of(sizes.begin(), sizes.end(),
                                 [&](const DisplaySize& s) { return s.width == mode.w && s.height == mode.h; });
        if (!known)
            sizes.push_back({mode.w, mode.h});
    }
    // A driver that lists no real mode still has its desktop.
    if (sizes.empty()) {
        DisplaySize desktop = desktopSize();
        if (desktop.width > 0 && desktop.height > 0)
            sizes.push_back(desktop);
    }
    std::sort(sizes.begin(), sizes.end(), [](const DisplaySize& a, const DisplaySize& b) {
        return a.width != b.width ? a.width > b.width : a.height > b.height;
    });
    return sizes;
}

bool windowCreate(const std::string& titleUtf8, int x, int y, int clientWidth, int clientHeight)
{
    if (!g_videoReady || g_window != nullptr)
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    g_window = SDL_CreateWindow(titleUtf8.c_str(), x, y, std::max(clientWidth, 1), std::max(clientHeight, 1),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    return g_window != nullptr;
}

bool windowExists() { return g_window != nullptr; }

void* windowHandle() { return g_window; }

void windowPlace(int x, int y, int clientWidth, int clientHeight)
{
    if (g_window == nullptr)
        return;
    SDL_SetWindowSize(g_window, std::max(clientWidth, 1), std::max(clientHeight, 1));
    SDL_SetWindowPosition(g_window, x, y);
}

DisplaySize windowClientSize()
{
    DisplaySize size;
    if (g_window != nullptr)
        SDL_GetWindowSize(g_window, &size.width, &size.height);
    return size;
}

WindowFrame windowFrame()
{
    WindowFrame frame;
    if (g_window == nullptr ||
        SDL_GetWindowBordersSize(g_window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        return {};
    return frame;
}

void windowShow()
{
    if (g_window == nullptr)
        return;
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
}

bool windowSetMode(WindowMode mode, int width, int height)
{
    if (g_window == nullptr)
        return false;
    switch (mode) {
    case WindowMode::Windowed:
        SDL_SetWindowFullscreen(g_window, 0);
        SDL_SetWindowBordered(g_window, SDL_TRUE);
        return true;
    case WindowMode::Exclusive: {
        // Only a mode the display lists, of exactly that size, in true colour.
        // A listed mode of size 0 x 0 and unknown format (the offscreen
        // driver's) stands for any mode.
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(0, i, &mode) != 0)
                continue;
            bool any = mode.w == 0 && mode.h == 0 && mode.format == SDL_PIXELFORMAT_UNKNOWN;
            if (any) {
                mode.w = width;
                mode.h = height;
            } else if (mode.w != width || mode.h != height || SDL_BITSPERPIXEL(mode.format) < 24) {
                continue;
            }
            if (SDL_SetWindowDisplayMode(g_window, &mode) != 0)
                return false;
            return SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN) == 0;
        }
        return false;
    }
    case WindowMode::Borderless:
        return SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    return false;
}

void cursorSetVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool glContextCreate()
{
    if (g_window == nullptr)
        return false;
    if (g_context != nullptr)
        return true;
    SDL_GL_MakeCurrent(g_window, nullptr);
    g_context = SDL_GL_CreateContext(g_window);
    if (g_context == nullptr)
        return false;
    if (SDL_GL_MakeCurrent(g_window, g_context) != 0) {
        SDL_GL_DeleteContext(g_context);
        g_context = nullptr;
        return false;
    }
    // Debian's GLEW looks for a GLX display first; on an EGL context (the
    // offscreen and Wayland drivers) it answers GLEW_ERROR_NO_GLX_DISPLAY
    // after it has loaded every entry point, so that result counts too.
    glewExperimental = GL_TRUE;
    GLenum loaded = glewInit();
    if ((loaded != GLEW_OK && loaded != GLEW_ERROR_NO_GLX_DISPLAY) || !GLEW_VERSION_3_3) {
        SDL_GL_DeleteContext(g_context);
        g_context = nullptr;
        return false;
    }
    // Some drivers refuse a swap interval; the frame pacer still holds the rate.
    SDL_GL_SetSwapInterval(1);
    return true;
}

bool glContextReady() { return g_context != nullptr; }

void glSwapBuffers()
{
    if (g_window != nullptr && g_context != nullptr)
        SDL_GL_SwapWindow(g_window);
}

void* glFenceInsert()
{
    if (g_context == nullptr)
        return nullptr;
    return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void glFenceWait(void* fence)
{
    if (fence == nullptr || g_context == nullptr)
        return;
    auto sync = static_cast<GLsync>(fence);
    glWaitSync(sync, 0, GL_TIMEOUT_IGNORED);
    glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(sync);
}

} // namespace platform
