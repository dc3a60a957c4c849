/*
 * Runs the application window: its settings, size and mode, its messages, the pause state, frame
 * presentation and a few services for the graphics device. All of it works on one shared state
 * record, g_win. libWinInit loads the settings, creates a windowed window, applies the saved mode
 * and then creates the GL context; libWinSetAppParams has to run earlier for the title to be used.
 * After that libWinPumpMessage feeds libWinProc, which changes the active, paused and quit flags
 * that the frame loop reads back through the getters.
 */
#include "ApplicationLayer/Win32/LibWin.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Gamepad.h"
#include "ApplicationLayer/Win32/Ime/ImeTextInput.h"
#include "ApplicationLayer/Win32/Ini.h"
#include "SystemLayer/sound/SoundPause.h"
#include "Platform/Clock.h"
#include "Platform/CodePage.h"
#include "Platform/Events.h"
#include "Platform/MessageBox.h"
#include "Platform/SystemInfo.h"
#include "Platform/Window.h"
#include "SystemLayer/core/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Sorted so that neither width nor height ever decreases. The usable count relies on this: the
// entries that fit a desktop are then a prefix of the table.
const LibWinResolution kLibWinResolutions[kLibWinResolutionCount] = {
    {640, 360},   {720, 405},   {800, 450},   {1024, 576}, {1152, 648},
    {1280, 720},  {1360, 765},  {1366, 768},  {1600, 900}, {1920, 1080},
};

namespace {

// Turns of libWinResumeWait after a pause ends, about 10 ms in all at 1000 microseconds each.
constexpr int kResumeHoldTurns = 10;
// Counted in calls of libWinReportMemory, not in time.
constexpr unsigned kMemoryReportInterval = 10800;

// The window layer's state (one set for the process).
struct WindowState {
    LibWinAppWindow app;
    int iconId = kLibWinIconId;
    int fullScreenMode = 0;
    // The size that was asked for and is saved to the settings file. It can differ from the client
    // size, which full screen and fitWindowedToDesktop change on their own.
    float settingsWidth = 1920.0f, settingsHeight = 1080.0f;
    float renderScale = 1.0f;
    // The size of the display mode in use: the desktop's, or the table entry's when exclusive mode
    // had to fall back to one.
    int screenWidth = 0, screenHeight = 0;
    // Kept equal to the client size wherever it is set here.
    float outerWidth = 0.0f, outerHeight = 0.0f;
    float clientWidth = 0.0f, clientHeight = 0.0f;
    // Length of the usable prefix of kLibWinResolutions; it may be 0 on a desktop smaller than 640
    // x 360.
    int usableResolutions = kLibWinResolutionCount;
    bool active = false;
    bool paused = false;
    // Turns left before the frame body may run again; set by libWinSetPause and counted down by
    // libWinResumeWait.
    int resumeHold = 0;
    bool quit = false;
    // One fence per frame in flight, used in turn by libWinPresent.
    void* fences[2] = {nullptr, nullptr};
    int currentFence = 0;
    bool fencesStarted = false;
    unsigned memoryReportCalls = 0;
    LibWinGraphEventHandler graphEventHandler = nullptr;
    std::vector<LibWinShaderResource> shaderResources;
};

// No lock guards this record, so its users must stay on one thread.
WindowState g_win;

// The name is filled in on the first call and kept, so the returned pointer stays valid for the
// whole run.
const char16_t* settingsFile()
{
    static char16_t name[kIniPathLength];
    if (name[0] == u'\0')
        iniGetFileName(name);
    return name;
}

// The runtime's decimal conversion: leading blanks, a sign, then digits up to
// the first other character; no digits give 0.
int decimalValue(const char16_t* text)
{
    // Trailing text is ignored: " 1920px" gives 1920.
    while (*text == u' ' || *text == u'\t')
        ++text;
    bool negative = false;
    if (*text == u'+' || *text == u'-')
        negative = *text++ == u'-';
    long long value = 0;
    while (*text >= u'0' && *text <= u'9') {
        // Clamped after each digit, so that the next multiplication cannot overflow. "99999999999"
        // ends as 2147483647, and with a minus sign as -2147483648.
        value = value * 10 + (*text++ - u'0');
        if (value > 0x7FFFFFFFLL)
            value = 0x7FFFFFFFLL + (negative ? 1 : 0);
    }
    return static_cast<int>(negative ? -value : value);
}

// The longest value, "-2147483648", needs 12 bytes with its terminator. The digits are ASCII, so
// each char widens directly to a UTF-16 unit.
std::u16string decimalText(int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

bool writeGraphicsValue(const char16_t* key, int value)
{
    return iniWriteString(u"GRAPHICS", key, decimalText(value).c_str(), settingsFile());
}

// Stops movies and sound as well as the frame body, whereas libWinSetPause(true) only sets the
// flag.
void libWinPause()
{
    sysPauseMovies(1);
    sysPauseSound(1);
    g_win.paused = true;
}

void centreWindow()
{
    platform::DisplaySize desktop = platform::desktopSize();
    // Half the desktop less half the window: 1920 and 1280 give 960 - 640 = 320. A window larger
    // than the desktop gets a negative position.
    int x = desktop.width / 2 - static_cast<int>(g_win.outerWidth) / 2;
    int y = desktop.height / 2 - static_cast<int>(g_win.outerHeight) / 2;
    platform::windowPlace(x, y, static_cast<int>(g_win.clientWidth), static_cast<int>(g_win.clientHeight));
}

// A windowed window whose frame reaches past the usable area of the desktop
// (its panels and docks left out) takes the largest table size that fits
// there with its frame, centred in that area.
void fitWindowedToDesktop()
{
    if (g_win.fullScreenMode != 0)
        return;
    const platform::DisplayArea area = platform::usableArea();
    const platform::WindowFrame frame = platform::windowFrame();
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    const int width = static_cast<int>(g_win.clientWidth);
    const int height = static_cast<int>(g_win.clientHeight);
    // An empty area means there is nothing to fit into, and a window that already fits keeps its
    // exact size, even one missing from the table.
    if (area.width <= 0 || area.height <= 0 || (width + frameWidth <= area.width && height + frameHeight <= area.height))
        return;
    const int index = libWinFitWindowedIn(libWinFindResolutionIndex(width, height), area.width, area.height,
                                          frameWidth, frameHeight);
    const LibWinResolution& fitted = kLibWinResolutions[index];
    // The settings size is left alone, so the size the user chose is still the one saved.
    g_win.clientWidth = g_win.outerWidth = static_cast<float>(fitted.width);
    g_win.clientHeight = g_win.outerHeight = static_cast<float>(fitted.height);
    // Centres the framed window, then steps over the frame to the client area. With an area of
    // 1920, a fitted width of 1600 and borders of 1 each side, (1920 - 1600 - 2) / 2 + 1 = 160.
    // The max keeps an oversized window starting inside the area.
    const int x = area.x + std::max(0, (area.width - fitted.width - frameWidth) / 2) + frame.left;
    const int y = area.y + std::max(0, (area.height - fitted.height - frameHeight) / 2) + frame.top;
    platform::windowPlace(x, y, fitted.width, fitted.height);
}

// Records a mode that is already set; the outer size is overwritten too, and
// libWinSetFullScreenMode(0) starts from it.
void fullScreenPlacement(int width, int height)
{
    g_win.screenWidth = width;
    g_win.screenHeight = height;
    g_win.outerWidth = g_win.clientWidth = static_cast<float>(width);
    g_win.outerHeight = g_win.clientHeight = static_cast<float>(height);
    platform::windowShow();
}

void exclusiveFullScreen()
{
    platform::DisplaySize desktop = platform::desktopSize();
    // The desktop's own size is tried first, and need not be in the table.
    if (platform::windowSetMode(platform::WindowMode::Exclusive, desktop.width, desktop.height)) {
        fullScreenPlacement(desktop.width, desktop.height);
        return;
    }
    // Falls back from the largest entry downwards, so the first mode accepted is the biggest
    // available one no wider than the desktop.
    for (int i = kLibWinResolutionCount - 1; i >= 0; --i) {
        const LibWinResolution& entry = kLibWinResolutions[i];
        if (entry.width > desktop.width)
            continue;
        if (platform::windowSetMode(platform::WindowMode::Exclusive, entry.width, entry.height)) {
            fullScreenPlacement(entry.width, entry.height);
            return;
        }
    }
    platform::MessageBoxRequest warning;
    warning.caption = "testname";
    warning.text = "Could not set fullscreen mode.\n\t\t\t\t\t\t\t\t\t              \t"
                   "Your video card may not support the requested mode.";
    warning.icon = platform::MessageBoxIcon::Warning;
    warning.ownedByWindow = true;
    platform::showMessageBox(warning);
    // Nothing changed on the screen: the window is still windowed, and the
    // recorded mode says so, so that a later switch is not refused as a no-op.
    g_win.fullScreenMode = 0;
}

} // namespace

// ---- start-up and settings ---------------------------------------------------------

bool libWinSetAppParams(void* instance, const char16_t* commandLine, int showCommand, int iconId,
                        const char16_t* title)
{
    (void)commandLine;
    g_win.app.instance = instance;
    g_win.app.showCommand = showCommand;
    g_win.iconId = iconId;
    std::size_t n = 0;
    // Cut to kLibWinTitleLength - 1 characters to leave room for the terminator; a null title
    // gives an empty one.
    if (title != nullptr)
        for (; n < kLibWinTitleLength - 1 && title[n] != u'\0'; ++n)
            g_win.app.title[n] = title[n];
    g_win.app.title[n] = u'\0';
    return true;
}

void libWinIniLoad()
{
    char16_t value[32];
    iniReadString(u"GRAPHICS", u"FullScreen", u"0", value, 32, settingsFile());
    int mode = decimalValue(value);
    // Anything other than 1 or 2, including a value that is not a number, means windowed.
    g_win.fullScreenMode = mode == 1 || mode == 2 ? mode : 0;
    iniReadString(u"GRAPHICS", u"Width", u"1920", value, 32, settingsFile());
    g_win.settingsWidth = static_cast<float>(decimalValue(value));
    iniReadString(u"GRAPHICS", u"Height", u"1080", value, 32, settingsFile());
    g_win.settingsHeight = static_cast<float>(decimalValue(value));
}

// Each value is a separate read and possible rewrite of the file; values that have not changed
// cost no write.
bool libWinSaveGraphicsIni()
{
    writeGraphicsValue(u"FullScreen", g_win.fullScreenMode);
    writeGraphicsValue(u"Width", static_cast<int>(g_win.settingsWidth));
    return writeGraphicsValue(u"Height", static_cast<int>(g_win.settingsHeight));
}

bool libWinInit(int fallbackWidth, int fallbackHeight, int, int)
{
    libWinIniLoad();
    if (!platform::videoInit())
        return false;
    // Needs the video system running, and must come before the index lookup, which searches only
    // the usable entries.
    libwinCheckMaxResolution();

    int index = libWinFindResolutionIndex(static_cast<int>(g_win.settingsWidth), static_cast<int>(g_win.settingsHeight));
    // The fallback size survives only when no table entry is usable, because
    // libWinGetResolutionSize then leaves both values untouched.
    float width = static_cast<float>(fallbackWidth), height = static_cast<float>(fallbackHeight);
    libWinGetResolutionSize(index, &width, &height);
    g_win.settingsWidth = g_win.clientWidth = g_win.outerWidth = width;
    g_win.settingsHeight = g_win.clientHeight = g_win.outerHeight = height;
    // Saved after the size was snapped to the table and while fullScreenMode still holds the
    // wanted mode, which is set to 0 for a moment below.
    libWinSaveGraphicsIni();

    platform::DisplaySize desktop = platform::desktopSize();
    g_win.screenWidth = desktop.width;
    g_win.screenHeight = desktop.height;

    std::string title;
    platform::utf16ToUtf8(g_win.app.title, title);
    int x = (desktop.width - static_cast<int>(g_win.outerWidth)) / 2;
    int y = (desktop.height - static_cast<int>(g_win.outerHeight)) / 2;
    if (!platform::windowCreate(title, x, y, static_cast<int>(width), static_cast<int>(height)))
        return false;
    g_win.app.window = platform::windowHandle();
    // A window shown with the normal show command is activated at once; the
    // system reports only later changes of focus.
    g_win.active = true;

    int wanted = g_win.fullScreenMode;
    if (wanted != 0) {
        // The window was created windowed. Without this reset, libWinSetFullScreenMode would see
        // the wanted mode as already set and do nothing.
        g_win.fullScreenMode = 0;
        libWinSetFullScreenMode(wanted);
    } else {
        fitWindowedToDesktop();
    }
    return platform::glContextCreate();
}

// ---- resolution table ------------------------------------------------------------

int libWinUsableResolutionCount(int desktopWidth, int desktopHeight)
{
    // Each entry too wide or too high takes one off: a 1366 x 768 desktop loses 1600 x 900 and
    // 1920 x 1080, leaving 8.
    int usable = kLibWinResolutionCount;
    for (int i = kLibWinResolutionCount - 1; i >= 0; --i)
        if (kLibWinResolutions[i].width > desktopWidth || kLibWinResolutions[i].height > desktopHeight)
            --usable;
    return usable;
}

int libWinFitWindowedIn(int index, int areaWidth, int areaHeight, int frameWidth, int frameHeight)
{
    // Searches downwards only, so the window never grows past the given index. From index 9 with
    // an area of 1920 x 1040 and a frame of 2 x 32, 1922 is too wide, while 1602 x 932 fits and
    // gives 8.
    for (int i = std::min(index, kLibWinResolutionCount - 1); i > 0; --i)
        if (kLibWinResolutions[i].width + frameWidth <= areaWidth &&
            kLibWinResolutions[i].height + frameHeight <= areaHeight)
            return i;
    // The smallest entry is the last resort and is returned without a test.
    return 0;
}

// Nearest width wins, and height only breaks ties: 1363 x 768 is 3 away from both 1360 and 1366,
// and the height picks 1366 x 768, index 7. On a full tie the lower index stays. A count of 0 also
// returns 0, so the caller must still check that index.
int libWinFindResolutionIn(int usableCount, int width, int height)
{
    int best = 0;
    int bestWidth = 0, bestHeight = 0;
    for (int i = 0; i < usableCount && i < kLibWinResolutionCount; ++i) {
        int dw = std::abs(kLibWinResolutions[i].width - width);
        int dh = std::abs(kLibWinResolutions[i].height - height);
        if (i == 0 || dw < bestWidth || (dw == bestWidth && dh < bestHeight)) {
            best = i;
            bestWidth = dw;
            bestHeight = dh;
        }
    }
    return best;
}

void libwinCheckMaxResolution()
{
    platform::DisplaySize desktop = platform::desktopSize();
    g_win.usableResolutions = libWinUsableResolutionCount(desktop.width, desktop.height);
}

int libWinFindResolutionIndex(int width, int height)
{
    return libWinFindResolutionIn(g_win.usableResolutions, width, height);
}

int libWinGetCurrentResolutionIndex()
{
    // Looks up the requested size, not the client size, so the answer also holds in full screen.
    return libWinFindResolutionIndex(static_cast<int>(g_win.settingsWidth), static_cast<int>(g_win.settingsHeight));
}

bool libWinGetResolutionSize(int index, float* width, float* height)
{
    // Entries beyond the desktop's size are refused like invalid ones, and the outputs are not
    // written.
    if (index < 0 || index >= g_win.usableResolutions)
        return false;
    if (width != nullptr)
        *width = static_cast<float>(kLibWinResolutions[index].width);
    if (height != nullptr)
        *height = static_cast<float>(kLibWinResolutions[index].height);
    return true;
}

int libWinGetResolutionCount() { return g_win.usableResolutions; }

// ---- window modes --------------------------------------------------------------------

void libWinSetWindowSize(float clientWidth, float clientHeight, bool centre)
{
    // Remembered even in full screen, where the window itself must not be resized.
    g_win.settingsWidth = clientWidth;
    g_win.settingsHeight = clientHeight;
    if (g_win.fullScreenMode != 0)
        return;
    // The window manager draws the frame around the client area, so the
    // outer size is the client size here.
    g_win.clientWidth = g_win.outerWidth = clientWidth;
    g_win.clientHeight = g_win.outerHeight = clientHeight;
    if (centre)
        centreWindow();
    else
        platform::windowPlace(0, 0, static_cast<int>(clientWidth), static_cast<int>(clientHeight));
    // Comes last because it corrects the placement just made if the frame does not fit.
    fitWindowedToDesktop();
}

int libWinSetFullScreenMode(int mode)
{
    if (mode == g_win.fullScreenMode)
        return 0;
    int previous = g_win.fullScreenMode;
    // Stored before the switch for two reasons: libWinSetWindowSize acts only when the mode is 0,
    // and exclusiveFullScreen puts it back to 0 on failure, which a later store would overwrite.
    g_win.fullScreenMode = mode;
    if (mode == 0) {
        platform::windowSetMode(platform::WindowMode::Windowed, 0, 0);
        platform::windowShow();
        platform::DisplaySize desktop = platform::desktopSize();
        g_win.screenWidth = desktop.width;
        g_win.screenHeight = desktop.height;
        // fitWindowedToDesktop, called from there, brings a display-sized window down to a table
        // size that leaves room for the frame.
        libWinSetWindowSize(g_win.outerWidth, g_win.outerHeight, true);
    } else if (mode == 1) {
        exclusiveFullScreen();
    } else {
        // Borderless covers the desktop in its own mode; leaving an exclusive
        // mode first gives the display its desktop mode back.
        if (previous == 1)
            platform::windowSetMode(platform::WindowMode::Windowed, 0, 0);
        platform::DisplaySize desktop = platform::desktopSize();
        platform::windowSetMode(platform::WindowMode::Borderless, desktop.width, desktop.height);
        fullScreenPlacement(desktop.width, desktop.height);
    }
    return 0;
}

int libWinGetFullScreenMode() { return g_win.fullScreenMode; }

const LibWinAppWindow* libWinGetAppWindow() { return &g_win.app; }

// ---- frame loop ----------------------------------------------------------------------

bool libWinIsActive() { return g_win.active; }

void libWinSetPause(bool paused)
{
    if (paused) {
        g_win.paused = true;
        return;
    }
    // The hold starts only on a real change from paused to running, so repeated resume calls do
    // not restart it.
    if (g_win.paused)
        g_win.resumeHold = kResumeHoldTurns;
    g_win.paused = false;
}

bool libWinIsPaused() { return g_win.paused; }

int libWinGetResumeHold() { return g_win.resumeHold; }

void libWinPauseWait() { platform::sleepMicroseconds(1000); }

// Called once per turn while the hold lasts; it stops at 0 and still sleeps then.
void libWinResumeWait()
{
    if (g_win.resumeHold > 0)
        --g_win.resumeHold;
    platform::sleepMicroseconds(1000);
}

void libWinRequestQuit() { g_win.quit = true; }

bool libWinIsQuitRequested() { return g_win.quit; }

int libWinPumpMessage()
{
    // Must come first: it gathers the events that the two calls below take out.
    platform::pumpEvents();
    // Keys and text go to the text entry while it is open (and are dropped
    // otherwise), every turn, like the keyboard messages of the window.
    imeProcessEvents();
    platform::WindowMessage message;
    // Handles at most one window message per call; others wait for the next turn.
    if (!platform::takeWindowMessage(message))
        return 0;
    return libWinProc(message);
}

// Window procedure:
// - a device change re-enumerates the input devices;
// - activation marks the window active; minimised it pauses, otherwise it
//   resumes movies, sound and (after the 10-turn hold) the frame body;
// - focus loss marks it inactive and pauses a windowed game only;
// - the close button asks first in windowed mode, then sets the quit flag;
//   the end of the session sets it at once;
// - the movie player's graph events go to its handler.
int libWinProc(const platform::WindowMessage& message)
{
    switch (message.type) {
    case platform::WindowMessageType::DeviceChange:
        // Every device change repeats the whole input set-up, including the bindings and pad port
        // 0.
        hidInitPort(2);
        return 0;

    case platform::WindowMessageType::Activate:
        g_win.active = true;
        // A minimised window counts as active but paused, so both flags have to be looked at
        // before running a frame.
        if (message.minimized) {
            libWinPause();
            return 0;
        }
        sysPauseMovies(0);
        sysPauseSound(0);
        libWinSetPause(false);
        return 0;

    case platform::WindowMessageType::KillFocus:
        g_win.active = false;
        if (g_win.fullScreenMode == 0)
            libWinPause();
        return 0;

    case platform::WindowMessageType::Close:
        // Full screen quits without asking. In a window, any answer but Ok leaves the quit flag
        // unset, and Cancel is the default button.
        if (g_win.fullScreenMode == 0) {
            platform::MessageBoxRequest ask;
            ask.caption = "Game Exit";
            ask.text = "Quit the game?\nGame progress will be lost if you have not saved your game.";
            ask.buttons = platform::MessageBoxButtons::OkCancel;
            ask.cancelIsDefault = true;
            ask.icon = platform::MessageBoxIcon::Question;
            ask.ownedByWindow = true;
            if (platform::showMessageBox(ask) != platform::MessageBoxResult::Ok)
                return 0;
        }
        g_win.quit = true;
        return 0;

    case platform::WindowMessageType::Destroy:
        g_win.quit = true;
        return 0;

    case platform::WindowMessageType::GraphEvent:
        // The event is dropped when it carries no object or no handler is set.
        if (message.object != nullptr && g_win.graphEventHandler != nullptr)
            g_win.graphEventHandler(message.object);
        return 0;
    }
    return 0;
}

void libWinSetGraphEventHandler(LibWinGraphEventHandler handler) { g_win.graphEventHandler = handler; }

// Lets the program run at most one frame ahead of the graphics card. Call 1 fills slot 0 and waits
// for nothing; call 2 fills slot 1 and waits for slot 0; call 3 fills slot 0 and waits for slot 1.
void libWinPresent()
{
    int current = g_win.currentFence;
    // Inserted before the swap, so it marks the end of this frame's drawing commands.
    g_win.fences[current] = platform::glFenceInsert();
    platform::glSwapBuffers();
    if (g_win.fencesStarted) {
        int other = current ^ 1;
        platform::glFenceWait(g_win.fences[other]);
        // Emptied here, so the slot holds no old fence when the next call writes to it.
        g_win.fences[other] = nullptr;
    }
    g_win.currentFence = current ^ 1;
    g_win.fencesStarted = true;
}

// ---- services to the graphics device ---------------------------------------------------

LibWinScreenMetrics libWinComputeScreenMetrics(int fullScreenMode, float clientWidth, float clientHeight,
                                               float screenWidth, float screenHeight)
{
    LibWinScreenMetrics m{};
    // In a window the drawing area and the screen are both the client area, whatever its shape.
    if (fullScreenMode == 0) {
        m.centreX = clientWidth / 2.0f;
        m.centreY = clientHeight / 2.0f;
        m.drawWidth = m.screenWidth = clientWidth;
        m.drawHeight = m.screenHeight = clientHeight;
        return m;
    }
    float w = screenWidth, h = screenHeight;
    float drawHeight;
    // The draw height follows from the width and one of three shapes. 1920 x 1200 lies between 1.5
    // and 2 and gives 1920 / 1280 * 720 = 1080; 2560 x 1080 is wider and gives 1080; 1280 x 1024
    // is narrower and gives 1280 / 640 * 480 = 960.
    if (1.5f * h <= w && w <= 2.0f * h)
        drawHeight = w / 1280.0f * 720.0f;
    else if (w > 2.0f * h)
        drawHeight = w / 2560.0f * 1080.0f;
    else
        drawHeight = w / 640.0f * 480.0f;
    m.centreX = w / 2.0f;
    // The centre is that of the whole screen, so a lower drawing area can be placed with equal
    // bars above and below.
    m.centreY = h / 2.0f;
    m.drawWidth = w;
    m.drawHeight = drawHeight;
    m.screenWidth = w;
    m.screenHeight = h;
    return m;
}

void libWinGetClientSize(float* width, float* height)
{
    if (width != nullptr)
        *width = g_win.clientWidth;
    if (height != nullptr)
        *height = g_win.clientHeight;
}

void libWinGetScreenMetrics(float* centreX, float* centreY, float* drawWidth, float* drawHeight,
                            float* screenWidth, float* screenHeight)
{
    // Computed anew from the current window state on each call, so a mode or size change shows at
    // once. Any output may be null.
    LibWinScreenMetrics m =
        libWinComputeScreenMetrics(g_win.fullScreenMode, g_win.clientWidth, g_win.clientHeight,
                                   static_cast<float>(g_win.screenWidth), static_cast<float>(g_win.screenHeight));
    if (centreX != nullptr)
        *centreX = m.centreX;
    if (centreY != nullptr)
        *centreY = m.centreY;
    if (drawWidth != nullptr)
        *drawWidth = m.drawWidth;
    if (drawHeight != nullptr)
        *drawHeight = m.drawHeight;
    if (screenWidth != nullptr)
        *screenWidth = m.screenWidth;
    if (screenHeight != nullptr)
        *screenHeight = m.screenHeight;
}

void libWinSetShaderResources(const LibWinShaderResource* resources, std::size_t count)
{
    // Replaces the whole list; a null pointer empties it whatever the count. Only the records are
    // copied, so the data they point to must outlive their use.
    g_win.shaderResources.assign(resources, resources + (resources != nullptr ? count : 0));
}

int libWinLoadShaderResource(std::uint32_t id, const void** data, std::uint32_t* size)
{
    // Cleared first, so a failed lookup leaves null and 0 rather than old values.
    if (data != nullptr)
        *data = nullptr;
    if (size != nullptr)
        *size = 0;
    for (const LibWinShaderResource& resource : g_win.shaderResources) {
        // Only the low 16 bits of the id count: 0x10065 finds the record with id 0x65.
        if (resource.id != (id & 0xFFFFu))
            continue;
        // The first record with the id decides; an empty one fails without looking for a second.
        if (resource.data == nullptr || resource.size == 0)
            return -1;
        if (data != nullptr)
            *data = resource.data;
        if (size != nullptr)
            *size = resource.size;
        return 0;
    }
    return -1;
}

float libWinGetRenderScale() { return g_win.renderScale; }

void libWinSetRenderScale(float scale)
{
    // Values outside the range above 0 up to 1 are ignored and the old scale stays; NaN fails both
    // comparisons and is ignored too.
    if (scale > 0.0f && scale <= 1.0f)
        g_win.renderScale = scale;
}

void libWinReportMemory()
{
    // The counter goes up before the test, so the first report comes on call 10800, not on the
    // first call.
    if (++g_win.memoryReportCalls % kMemoryReportInterval != 0)
        return;
    std::uint64_t total = 0, available = 0;
    if (platform::physicalMemory(total, available))
        diagPrint("memory: physical %llu MiB, available %llu MiB\n",
                  static_cast<unsigned long long>(total >> 20), static_cast<unsigned long long>(available >> 20));
}
