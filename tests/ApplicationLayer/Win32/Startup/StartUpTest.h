// Start-up in the test's own process: a game folder with "data" to start in,
// remote storage in a private folder and the frame pacer on a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "Platform/Events.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/TimeFPS.h"
#include "support/FakeFrameClock.h"
#include "support/TestSupport.h"

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::remoteStorageSetFolder(dir_ / "storage");
        g_timeFPS.setClock(&clock_);
    }
    void TearDown() override
    {
        g_timeFPS.setClock(nullptr);
        platform::remoteStorageSetFolder({});
        if (!previous_.empty()) {
            EXPECT_EQ(::chdir(previous_.c_str()), 0);
        }
    }

    // The game folder, whose "data" start-up requires.
    std::filesystem::path gameFolder() const { return dir_ / "game"; }

    // Start-up as the program runs it, in the game folder. The picture is
    // drawn at 640 x 360 into a window of that size, a third of 1920 x 1080
    // each way, as in the booted-game tests: the software renderer shades a
    // ninth of the pixels, and the window's screen metrics still map the
    // pointer and the captures onto the 1920 x 1080 screen.
    bool startUp(const char16_t* commandLine = u"")
    {
        std::filesystem::create_directories(gameFolder() / "data");
        testsupport::writeFile(dir_ / "storage" / "Vorlanth.ini", "[GRAPHICS]\r\nWidth=640\r\nHeight=360\r\n");
        libWinSetRenderScale(640.0f / 1920.0f);
        previous_ = std::filesystem::current_path();
        EXPECT_EQ(::chdir(gameFolder().c_str()), 0);
        return appStartup(nullptr, commandLine, 1);
    }

    static void post(platform::WindowMessageType type, bool minimized = false)
    {
        platform::WindowMessage message;
        message.type = type;
        message.minimized = minimized;
        platform::postWindowMessage(message);
    }

    testsupport::TempDir dir_;
    std::filesystem::path previous_;
    testsupport::FakeFrameClock clock_{5000000};
};
