// The window layer: resolution fitting, screen metrics, start-up with the
// settings file, and the window procedure driven by injected SDL events.
#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/LibWin.h"
#include "Platform/Events.h"
#include "Platform/MessageBox.h"
#include "Platform/RemoteStorage.h"
#include "Platform/Window.h"
#include "SystemLayer/core/Diagnostics.h"
#include "support/TestSupport.h"

#include <SDL.h>

#include <string>

namespace {

TEST(LibWinResolution, UsableEntriesFitTheDesktop)
{
    // The last usable index is one below the count: on 1280 x 1024 the largest fitting entry is
    // 1280 x 720 at index 5, so six are usable. At 639 wide even the smallest entry, 640 wide, is
    // one pixel too much.
    const struct {
        int width, height, usable;
    } cases[] = {{1920, 1080, 10}, {2560, 1440, 10}, {1366, 768, 8}, {1280, 1024, 6},
                 {1024, 768, 4},   {800, 600, 3},    {639, 2000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(libWinUsableResolutionCount(c.width, c.height), c.usable) << c.width << "x" << c.height;
}

TEST(LibWinResolution, NearestWidthThenHeightThenTheEarlierEntry)
{
    // usable bounds the search to the first entries of the table. With none usable the result is
    // still index 0, so only the count tells a caller whether entry 0 really fits.
    const struct {
        int usable, width, height, index;
    } cases[] = {
        {10, 1300, 700, 5},  // 1280 x 720: width distance 20 beats 60
        {8, 1366, 768, 7},   // kept on a 1366 x 768 desktop
        {6, 1920, 1080, 5},  // a 1280 x 1024 desktop fits it to 1280 x 720
        {10, 1363, 766, 6},  // equal width distance to 1360 and 1366: the height decides
        {10, 1363, 768, 7},  // ... either way
        {10, 0, 0, 0},       // "abc" read as 0
        {0, 1920, 1080, 0},  // nothing usable
    };
    for (const auto& c : cases)
        EXPECT_EQ(libWinFindResolutionIn(c.usable, c.width, c.height), c.index) << c.width << "x" << c.height;
}

// The result is the largest entry, at or below the chosen one, whose size plus frame fits both
// ways. With a 2 x 30 frame, 1920 x 1080 needs 1922 x 1110 and falls to 1600 x 900, which needs
// 1602 x 930. Index 0 is the floor, returned even when it does not fit.
TEST(LibWinResolution, AWindowedWindowFitsTheUsableAreaWithItsFrame)
{
    const struct {
        int index, areaWidth, areaHeight, frameWidth, frameHeight, fitted;
    } cases[] = {
        {9, 1920, 1080, 0, 0, 9},      // no frame: the whole desktop
        {9, 1920, 1080, 2, 30, 8},     // a framed 1920 x 1080 on a 1920 x 1080 desktop: 1600 x 900
        {9, 1920, 1040, 2, 30, 8},     // ... with a panel as well
        {9, 2560, 1410, 2, 30, 9},     // room enough for the frame
        {5, 1920, 1050, 2, 30, 5},     // a smaller choice that fits stays
        {7, 1366, 728, 2, 30, 4},      // 1366 x 768 under a 40-pixel panel: 1280 x 720 is 30 too tall, 1152 x 648 fits
        {3, 800, 600, 10, 40, 1},      // 800 x 450 is 10 too wide with its frame: 720 x 405
        {2, 600, 300, 0, 0, 0},        // nothing fits: the smallest entry
        {12, 1920, 1080, 0, 0, 9},     // an index past the table is its last entry
    };
    for (const auto& c : cases)
        EXPECT_EQ(libWinFitWindowedIn(c.index, c.areaWidth, c.areaHeight, c.frameWidth, c.frameHeight), c.fitted)
            << c.index << " in " << c.areaWidth << "x" << c.areaHeight << " with a frame of " << c.frameWidth << "x"
            << c.frameHeight;
}

TEST(LibWinScreenMetrics, WindowedUsesTheClientAreaFullScreenKeepsTheAspectBand)
{
    LibWinScreenMetrics windowed = libWinComputeScreenMetrics(0, 1280, 720, 1920, 1080);
    EXPECT_FLOAT_EQ(windowed.centreX, 640);
    EXPECT_FLOAT_EQ(windowed.centreY, 360);
    EXPECT_FLOAT_EQ(windowed.drawWidth, 1280);
    EXPECT_FLOAT_EQ(windowed.screenHeight, 720);

    // Full screen limits only drawHeight. 1280 x 1024 draws 960 rows, three quarters of the width,
    // and 1920 x 1200 draws 1080, nine sixteenths of it; screenHeight stays the desktop's.
    const struct {
        float width, height, drawHeight;
    } cases[] = {{1920, 1080, 1080}, {2560, 1080, 1080}, {1024, 768, 768}, {1280, 1024, 960}, {1920, 1200, 1080}};
    for (const auto& c : cases) {
        // Both full-screen modes must agree. The client size passed, 640 x 360, matches none of
        // the desktops, so metrics taken from it would fail the checks.
        for (int mode : {1, 2}) {
            LibWinScreenMetrics m = libWinComputeScreenMetrics(mode, 640, 360, c.width, c.height);
            EXPECT_FLOAT_EQ(m.drawHeight, c.drawHeight) << c.width << "x" << c.height;
            EXPECT_FLOAT_EQ(m.drawWidth, c.width);
            EXPECT_FLOAT_EQ(m.centreX, c.width / 2);
            EXPECT_FLOAT_EQ(m.centreY, c.height / 2);
            EXPECT_FLOAT_EQ(m.screenHeight, c.height);
        }
    }
}

TEST(LibWinShaders, ResourcesAreFoundByTheLow16BitsOfTheId)
{
    static const char source[] = "void main() {}";
    const LibWinShaderResource table[] = {{1000, source, sizeof source - 1}, {1001, source, 0}};
    libWinSetShaderResources(table, 2);
    // Both outputs start with wrong values, so the checks prove that a hit sets them. The failing
    // call for 1001 must then clear them, so no caller is left with an earlier shader's pointer.
    const void* data = &table;
    std::uint32_t size = 99;
    EXPECT_EQ(libWinLoadShaderResource(1000, &data, &size), 0);
    EXPECT_EQ(data, source);
    EXPECT_EQ(size, sizeof source - 1);
    // The low 16 bits are still 1000. The data pointer may be null when only the size is wanted.
    EXPECT_EQ(libWinLoadShaderResource(0x30000u | 1000u, nullptr, &size), 0);
    EXPECT_EQ(libWinLoadShaderResource(1001, &data, &size), -1) << "empty";
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(libWinLoadShaderResource(1208, &data, &size), -1) << "missing";
    EXPECT_EQ(libWinGetRenderScale(), 1.0f);
}

TEST(LibWinPause, ResumingHoldsTheFrameBodyForTenTurns)
{
    // The hold comes from the change from paused to running, not from the call itself. The state
    // belongs to the library, so this check relies on no earlier test in the process having left
    // the game paused.
    libWinSetPause(false);
    EXPECT_EQ(libWinGetResumeHold(), 0) << "no hold without a pause";
    libWinSetPause(true);
    EXPECT_TRUE(libWinIsPaused());
    libWinSetPause(false);
    EXPECT_FALSE(libWinIsPaused());
    EXPECT_EQ(libWinGetResumeHold(), 10);
    // Twelve turns are two more than the hold, so the count must stop at 0 and not run below it.
    for (int i = 0; i < 12; ++i)
        libWinResumeWait();
    EXPECT_EQ(libWinGetResumeHold(), 0);
}

int g_reports = 0;

TEST(LibWinMemoryReport, ReportsEveryThreeMinutesOfFrames)
{
    diagSetSink([](const char*) { ++g_reports; });
    // Three minutes at 60 frames a second are 3 x 60 x 60 = 10800 calls, so 10799 stay silent and
    // the next one reports. This holds only if nothing earlier in the process has advanced the
    // library's count.
    for (int i = 0; i < 10799; ++i)
        libWinReportMemory();
    EXPECT_EQ(g_reports, 0);
    libWinReportMemory();
    EXPECT_EQ(g_reports, 1);
    diagSetSink(nullptr);
}

// ---- with the window ----------------------------------------------------------------

class LibWinWindow : public ::testing::Test {
protected:
    // Has to come before libWinInit, which reads Vorlanth.ini from this folder. A fresh folder per
    // test keeps settings from carrying over.
    void SetUp() override { platform::remoteStorageSetFolder(storage_.path()); }
    void TearDown() override
    {
        // The tests' handlers capture locals by reference, and those are gone once the test body
        // returns. Removing the handler keeps a later message box from calling into them.
        platform::setMessageBoxHandler({});
        platform::remoteStorageSetFolder({});
    }

    // The settings must be on disk before libWinInit runs. An empty string writes no file, so the
    // test runs on the defaults, which are windowed.
    void start(const std::string& settings = "")
    {
        if (!settings.empty()) {
            ASSERT_TRUE(testsupport::writeFile(storage_ / "Vorlanth.ini", settings));
        }
        libWinSetAppParams(nullptr, u"", 1, kLibWinIconId, u"Vorlanth");
        ASSERT_TRUE(libWinInit(1280, 720, 0, 0));
        // Creating the window can raise events of its own. Handling them here lets a test start
        // with an empty queue and see only the messages it causes.
        platform::pumpEvents();
        while (platform::pendingWindowMessages() > 0)
            libWinPumpMessage();
    }

    std::string settingsText()
    {
        auto bytes = testsupport::readFile(storage_ / "Vorlanth.ini");
        return std::string(bytes.begin(), bytes.end());
    }

    static void push(Uint8 windowEvent)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = windowEvent;
        SDL_PushEvent(&event);
    }

    // Pumps until the window procedure has handled every queued message.
    static void handleAll()
    {
        // The first pump is unconditional: a pushed SDL event is not a window message until a pump
        // takes it in, so the pending count may still be 0 and the loop alone would do nothing.
        libWinPumpMessage();
        while (platform::pendingWindowMessages() > 0)
            libWinPumpMessage();
    }

    testsupport::TempDir storage_;
};

TEST_F(LibWinWindow, FitsTheSettingsToTheDesktopAndWritesThemBack)
{
    // The offscreen driver's desktop is 1024 x 768: four entries fit, and
    // 1920 x 1080 becomes the nearest of them.
    start("[GRAPHICS]\r\nFullScreen=0\r\nWidth=1920\r\nHeight=1080\r\n[SYSTEM]\r\nlogDetail=1\r\n");
    platform::DisplaySize desktop = platform::desktopSize();
    // Expected values are worked out from the real desktop, so the test also holds at another
    // size. On 1024 x 768 the count is 4 and the nearest entry is the last of them, index 3.
    int usable = libWinUsableResolutionCount(desktop.width, desktop.height);
    EXPECT_EQ(libWinGetResolutionCount(), usable);
    int index = libWinFindResolutionIn(usable, 1920, 1080);
    EXPECT_EQ(libWinGetCurrentResolutionIndex(), index);
    const LibWinResolution& fitted = kLibWinResolutions[index];

    std::string text = settingsText();
    EXPECT_NE(text.find("Width = " + std::to_string(fitted.width)), std::string::npos) << text;
    EXPECT_NE(text.find("Height = " + std::to_string(fitted.height)), std::string::npos) << text;
    EXPECT_NE(text.find("logDetail"), std::string::npos) << "other sections stay: " << text;
    EXPECT_EQ(platform::windowClientSize().width, fitted.width);
    EXPECT_EQ(platform::windowClientSize().height, fitted.height);
    EXPECT_NE(libWinGetAppWindow()->window, nullptr);
    EXPECT_EQ(std::u16string(libWinGetAppWindow()->title), u"Vorlanth");
    EXPECT_TRUE(platform::glContextReady());
    EXPECT_TRUE(libWinIsActive()) << "a new window starts active";

    float width = 0, height = 0;
    // Valid indexes end at usable - 1, so the count itself is the first one refused.
    EXPECT_FALSE(libWinGetResolutionSize(usable, &width, &height)) << "beyond the usable entries";
    EXPECT_TRUE(libWinGetResolutionSize(0, &width, nullptr));
    EXPECT_EQ(width, 640.0f);

    // Presenting keeps one frame in flight; nothing else to see here.
    libWinPresent();
    libWinPresent();
    libWinPresent();
}

TEST_F(LibWinWindow, UnreadableSizesFitTheSmallestEntryAndFullScreenIsTakenFromTheSettings)
{
    start("[GRAPHICS]\nFullScreen=2\nWidth=abc\nHeight=\n");
    EXPECT_EQ(libWinGetFullScreenMode(), 2);
    EXPECT_EQ(libWinGetCurrentResolutionIndex(), 0);
    std::string text = settingsText();
    EXPECT_NE(text.find("Width = 640"), std::string::npos) << text;
    EXPECT_NE(text.find("FullScreen = 2"), std::string::npos) << text;
    platform::DisplaySize desktop = platform::desktopSize();
    EXPECT_EQ(platform::windowClientSize().width, desktop.width) << "borderless covers the desktop";

    // In a full-screen mode a new size is only recorded.
    libWinSetWindowSize(800, 450, true);
    EXPECT_EQ(platform::windowClientSize().width, desktop.width);
    // Back in windowed mode the same call does resize the window, and the metrics follow the new
    // client area: the centre is 800 / 2 = 400 and the draw height 450.
    libWinSetFullScreenMode(0);
    libWinSetWindowSize(800, 450, true);
    EXPECT_EQ(platform::windowClientSize().width, 800);
    EXPECT_EQ(platform::windowClientSize().height, 450);
    float cx = 0, cy = 0, dw = 0, dh = 0, sw = 0, sh = 0;
    libWinGetScreenMetrics(&cx, &cy, &dw, &dh, &sw, &sh);
    EXPECT_EQ(cx, 400.0f);
    EXPECT_EQ(dh, 450.0f);

    libWinSetFullScreenMode(1);
    EXPECT_EQ(libWinGetFullScreenMode(), 1);
    libWinGetScreenMetrics(&cx, &cy, &dw, &dh, &sw, &sh);
    EXPECT_EQ(sw, static_cast<float>(desktop.width));
    EXPECT_EQ(sh, static_cast<float>(desktop.height));
}

TEST_F(LibWinWindow, AWindowedGamePausesOnFocusLossAndResumesTenTurnsAfterActivation)
{
    start();
    ASSERT_EQ(libWinGetFullScreenMode(), 0);
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    handleAll();
    EXPECT_TRUE(libWinIsPaused());
    EXPECT_FALSE(libWinIsActive());

    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    handleAll();
    EXPECT_FALSE(libWinIsPaused());
    EXPECT_TRUE(libWinIsActive());
    EXPECT_EQ(libWinGetResumeHold(), 10);

    // Minimising pauses too; a second activation while not paused adds no hold.
    push(SDL_WINDOWEVENT_MINIMIZED);
    handleAll();
    EXPECT_TRUE(libWinIsPaused());
    push(SDL_WINDOWEVENT_RESTORED);
    handleAll();
    EXPECT_FALSE(libWinIsPaused());
    for (int i = 0; i < 4; ++i)
        libWinResumeWait();
    // Four of the ten turns have passed. The game is already running, so 6 remain; a hold started
    // anew would read 10.
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    handleAll();
    EXPECT_EQ(libWinGetResumeHold(), 6);
}

TEST_F(LibWinWindow, AFullScreenGamePausesOnlyWhileMinimised)
{
    start("[GRAPHICS]\nFullScreen=2\n");
    // Mode 2 separates the two flags: losing the focus clears the active one but does not pause.
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    handleAll();
    EXPECT_FALSE(libWinIsPaused());
    EXPECT_FALSE(libWinIsActive());
    push(SDL_WINDOWEVENT_MINIMIZED);
    handleAll();
    EXPECT_TRUE(libWinIsPaused());
    push(SDL_WINDOWEVENT_RESTORED);
    handleAll();
    EXPECT_FALSE(libWinIsPaused());
    EXPECT_EQ(libWinGetResumeHold(), 10);
}

TEST_F(LibWinWindow, TheCloseButtonAsksInWindowedModeAndQuitsOnOk)
{
    start();
    int asked = 0;
    platform::MessageBoxResult answer = platform::MessageBoxResult::Cancel;
    // answer is captured by reference, so the test can change the reply between two close events
    // without a new handler. Cancel leaves the game running, so the second event asks again.
    platform::setMessageBoxHandler([&](const platform::MessageBoxRequest& request) {
        ++asked;
        EXPECT_EQ(request.caption, "Game Exit");
        EXPECT_EQ(request.text, "Quit the game?\nGame progress will be lost if you have not saved your game.");
        EXPECT_EQ(request.buttons, platform::MessageBoxButtons::OkCancel);
        EXPECT_TRUE(request.cancelIsDefault);
        return answer;
    });
    push(SDL_WINDOWEVENT_CLOSE);
    handleAll();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(libWinIsQuitRequested());

    answer = platform::MessageBoxResult::Ok;
    push(SDL_WINDOWEVENT_CLOSE);
    handleAll();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(libWinIsQuitRequested());
}

TEST_F(LibWinWindow, TheCloseButtonQuitsWithoutAskingInFullScreen)
{
    start("[GRAPHICS]\nFullScreen=2\n");
    int asked = 0;
    platform::setMessageBoxHandler([&](const platform::MessageBoxRequest&) {
        ++asked;
        return platform::MessageBoxResult::Cancel;
    });
    push(SDL_WINDOWEVENT_CLOSE);
    handleAll();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(libWinIsQuitRequested());
}

TEST_F(LibWinWindow, TheEndOfTheSessionQuits)
{
    start();
    // In windowed mode the close button would ask first; SDL_QUIT requests the quit although no
    // handler is installed to answer.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    handleAll();
    EXPECT_TRUE(libWinIsQuitRequested());
}

void* g_graphEventObject = nullptr;

TEST_F(LibWinWindow, OneWindowMessagePerPumpAndGraphEventsReachTheirHandler)
{
    start();
    libWinSetGraphEventHandler([](void* renderer) { g_graphEventObject = renderer; });
    int renderer = 0;
    platform::WindowMessage graph;
    graph.type = platform::WindowMessageType::GraphEvent;
    platform::postWindowMessage(graph); // no renderer: ignored
    graph.object = &renderer;
    platform::postWindowMessage(graph);
    // The two graph messages are already in the window queue, while this event waits in SDL's and
    // lands behind them at the next pump. That makes three messages, and each pump handles one: 2,
    // 1, then 0 are left.
    push(SDL_WINDOWEVENT_FOCUS_GAINED);

    libWinPumpMessage(); // takes in the SDL event, handles the first message
    EXPECT_EQ(platform::pendingWindowMessages(), 2u);
    EXPECT_EQ(g_graphEventObject, nullptr);
    libWinPumpMessage();
    EXPECT_EQ(g_graphEventObject, &renderer);
    EXPECT_EQ(platform::pendingWindowMessages(), 1u);
    libWinPumpMessage();
    EXPECT_EQ(platform::pendingWindowMessages(), 0u);
    EXPECT_EQ(libWinPumpMessage(), 0) << "empty queue";
}

} // namespace
