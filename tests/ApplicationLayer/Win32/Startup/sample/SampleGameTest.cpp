// The whole program on the sample data, as a player runs it: appMain starts
// the game, boots it through the start-up parts to the title, and a player
// opens the menu, moves to "Exit" and decides it with the keyboard (keys
// injected through the platform's event queue). The game saves the system
// data and ends with exit code 0.
//
// The test sees the game through a system callback registered before
// appMain: it runs once in every frame, after the task tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameCapture.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "SampleData.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/window/Fade.h"
#include "support/TestSupport.h"

#include <chrono>
#include <unistd.h>

namespace {

constexpr int kUsageReturn = 40;
constexpr int kUsageDown = 81;
constexpr int kExitRow = 4;

enum class Step { WaitForTitle, OpenMenu, ToExitRow, Picture, Decide, Quitting };

struct Player {
    Step step = Step::WaitForTitle;
    std::vector<int> parts; // the current part at the end of each frame, without repeats
    int releaseKey = 0;     // a key pressed in the last frame, released in this one
    int settle = 0;         // frames to wait before the next step
    bool timedOut = false;
    std::chrono::steady_clock::time_point deadline;
    bool captureInstalled = false;
    int systemFlag0 = -1; // system flag 0 as the opening movie part began
};
Player g_player;

void press(int usage)
{
    platform::injectKey(usage, true);
    g_player.releaseKey = usage;
}

std::int32_t titleState()
{
    const TitleWork* work = titleGetWork();
    return work != nullptr ? work->state : -1;
}

std::int32_t titleCursor()
{
    const TitleWork* work = titleGetWork();
    return work != nullptr ? work->cursor.top + work->cursor.row : -1;
}

// The player's hands, once a frame. It never ends its registration: its node
// came from the heap before start-up replaced the allocator.
std::int32_t playFrame(void*)
{
    if (!g_player.captureInstalled) {
        framecapture::g_capture = framecapture::Capture{};
        framecapture::g_capture.previous = gfxSetPresentCallback(framecapture::capturingPresent, 0, 0);
        g_player.captureInstalled = true;
    }
    const int part = partGetCurrent();
    if (g_player.parts.empty() || g_player.parts.back() != part) {
        g_player.parts.push_back(part);
        if (part == kPartOpeningMovie)
            g_player.systemFlag0 = dbGetSystemFlag(0) ? 1 : 0;
    }
    if (std::chrono::steady_clock::now() > g_player.deadline && !g_player.timedOut) {
        g_player.timedOut = true;
        libWinRequestQuit();
    }
    if (g_player.releaseKey != 0) {
        platform::injectKey(g_player.releaseKey, false);
        g_player.releaseKey = 0;
        return 0;
    }
    if (g_player.settle > 0) {
        --g_player.settle;
        return 0;
    }
    switch (g_player.step) {
    case Step::WaitForTitle:
        // The title waits for a key once its slot scan and fade-in are done.
        if (titleState() == kTitlePressKey && fadeIsIdle(6)) {
            press(kUsageReturn);
            g_player.step = Step::OpenMenu;
        }
        break;
    case Step::OpenMenu:
        if (titleState() == kTitleMenu) {
            g_player.step = Step::ToExitRow;
            g_player.settle = 1; // the menu's first frame takes no input
        }
        break;
    case Step::ToExitRow:
        if (titleCursor() == kExitRow) {
            g_player.step = Step::Picture;
            g_player.settle = 2;
        } else {
            press(kUsageDown);
        }
        break;
    case Step::Picture:
        framecapture::g_capture.wanted = true; // this frame's present
        g_player.step = Step::Decide;
        break;
    case Step::Decide:
        press(kUsageReturn);
        g_player.step = Step::Quitting;
        break;
    case Step::Quitting:
        break;
    }
    return 0;
}

TEST(SampleGame, BootsToTheTitleWhoseExitSavesTheSystemDataAndEndsWithExitCode0)
{
    testsupport::TempDir root;
    const std::filesystem::path game = root / "game";
    std::string error;
    ASSERT_TRUE(sampledata::writeSampleData(game / "data", &error)) << error;
    // A lock, settings and storage of its own.
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1), 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_EQ(::chdir(game.c_str()), 0);

    g_player = Player{};
    g_player.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    ASSERT_TRUE(systemCallbackAdd("SampleGamePlayer", playFrame, nullptr));
    const int exitCode = appMain(nullptr, nullptr, u"", 1);
    EXPECT_EQ(::chdir(previous.c_str()), 0);

    ASSERT_FALSE(g_player.timedOut) << "the player's last step: " << static_cast<int>(g_player.step)
                                    << ", part " << int(partGetCurrent()) << ", title state " << titleState();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_EQ(titleGetFailure(), nullptr);
    // Frame by frame: before the database, the logos, the opening movie (the
    // contents check, 5, passes on to it within the frame the logos end, as
    // system flag 0 is clear), the pre-title slot scan and the title.
    EXPECT_EQ(g_player.parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle, kPartTitle}));
    EXPECT_EQ(g_player.systemFlag0, 0);

    // The menu with the cursor on "Exit", as the window showed it.
    ASSERT_EQ(framecapture::g_capture.picture.width, framecapture::kPictureWidth) << "no picture was taken";
    EXPECT_TRUE(testsupport::matchesExpectedImage(framecapture::g_capture.picture, "ApplicationLayer/Win32/Startup",
                                                  "sample_title_menu_on_exit", 16));

    // The system data pair in the player's storage (read as files: the
    // storage service ended with the program).
    const std::filesystem::path storage = platform::remoteStorageFolder();
    ASSERT_TRUE(std::filesystem::exists(storage / "systemData_0000.sav")) << storage;
    EXPECT_EQ(std::filesystem::file_size(storage / "systemData_0000.sav"), kSystemDataBlockSize);
    EXPECT_TRUE(std::filesystem::exists(storage / "systemData_0000.savslot"));
}

} // namespace
