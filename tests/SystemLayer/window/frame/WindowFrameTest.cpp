// The window system in the real frame loop after the real start-up: a font
// installs from a pack archive through wndInstFontLoad (asked from a thread,
// as the archive mount thread does), the three window tasks run the passes,
// and a text types letter by letter into the frame.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "Platform/CodePage.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/graphics/Win32RenderTarget.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndTasks.h"
#include "SystemLayer/window/WindowDesc.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"
#include "support/image/ImageTest.h"

using namespace testsupport;

namespace {

// The part of the 1920 x 1080 frame the window covers.
constexpr int kLeft = 100, kTop = 100, kWidth = 520, kHeight = 80;

testsupport::Image g_captured;
bool g_capture = false;

// The device's frame clock runs on frames, 16 ms each: the window passes then
// see 60 frames a second whatever the machine's speed.
std::uint32_t g_milliseconds = 1000;
std::uint32_t frameTimer() { return g_milliseconds; }

// Stands in for the scene graph's command-list node (scenes are not built
// yet): at the end of the frame's tasks it replays the 2D pass 3 into the
// default target and, when asked, reads the window's part of it back.
std::int32_t replayTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    gfxSetRenderSurfaces(nullptr, nullptr);
    gfxSetClearColor(0.16f, 0.18f, 0.2f, 1.0f);
    gfxClear(0);
    gptRunPass(3);
    gfxUnbindShaderSet();
    if (g_capture) {
        CRenderTarget* target = graphicsDevicePair().native->defaultRenderTarget();
        auto* native = static_cast<IWin32RenderTarget*>(target->native());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, native->mainFramebuffer());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        int height = static_cast<int>(target->getHeight());
        g_captured = readFramebuffer(kLeft, height - kTop - kHeight, kWidth, kHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    return kTaskResultContinue;
}

// The platform's "Window" task as far as the window system needs it: its
// create phase makes the three window tasks; its end uninstalls font slot 0.
std::int32_t windowTask(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseCreate)
        return wndCreateTasks(manager, task) ? 0 : 1;
    if (phase == kTaskPhaseDestroy)
        wndFontUninstall(0);
    return kTaskResultContinue;
}

struct Game {
    TempDir dir;
    CFramework framework;
    bool ready = false;

    Game()
    {
        platform::remoteStorageSetFolder(dir / "storage");
        std::filesystem::create_directories(dir / "game" / "data");
        if (::chdir((dir / "game").c_str()) != 0 || !appStartup(nullptr, u"", 1) || !framework.start())
            return;
        gfxSetMillisecondTimer(frameTimer);
        std::filesystem::path font = std::filesystem::path(VORLANTH_WINDOW_FIXTURES) / "gothic22.ffu";
        writeArchive(dir.path() / "game" / "data", "SYSTEM", {{"window/font/sysfont.ffu", readFile(font), true, 0}});
        if (!fsoEntryArchive(kArchiveSystem, "data/SYSTEM.cpk", nullptr, 0, 0))
            return;
        bool queued = false;
        std::thread mount([&] { queued = wndInstFontLoad(3, 1024, 512, 1, kArchiveSystem, "/window/font/sysfont.ffu"); });
        mount.join();
        ready = queued &&
                TaskRoots::manager->createTask(TaskRoots::work, 0, "Window", 80000, -100000, windowTask, nullptr) &&
                TaskRoots::manager->createTask(TaskRoots::render, 0, "SceneReplay", 80000, -100, replayTask, nullptr);
    }
};

Game& game()
{
    static Game instance;
    return instance;
}

void frame()
{
    g_milliseconds += 16;
    frameRunBody(game().framework);
}

TEST(WindowFrames, FontInstallsThroughTheLoadAndATextTypesLetterByLetterIntoTheFrame)
{
    ASSERT_TRUE(game().ready) << appStartupFailedStep();
    // The font arrives in the completion pump of some frame; by the twentieth
    // the frame clock's average holds only frames of the frame timer.
    int frames = 0;
    while ((!wndFontInstalled(wndGetFontSlot(3)) || frames < 20) && frames < 600) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(wndFontInstalled(wndGetFontSlot(3)));

    std::string text;
    ASSERT_TRUE(platform::utf8ToCp932("#LetterSpeed[4]ようこそ、Vorlanthへ。", text));
    WndDesc desc = windowtest::windowDesc(kLeft, kTop, kWidth, kHeight, 0, 2);
    desc.anim = windowtest::openAtOnce;
    Wnd* window = wndCreate(&desc);
    ASSERT_NE(window, nullptr);
    wndSetShadow(window, true);
    wndSetText(window, text.c_str());
    wndSetTextPos(window, 8, 14);

    // Tasks made this frame run from the next walks on; the window then
    // rebuilds its text in its first update and types a letter every four
    // frames.
    std::vector<std::int32_t> pending;
    for (int f = 0; f < 24; ++f) {
        frame();
        pending.push_back(wndLettersPending(window));
    }
    for (std::size_t f = 1; f < pending.size(); ++f)
        EXPECT_LE(pending[f], pending[f - 1]) << "typing only goes forward";
    EXPECT_GT(pending.back(), 0) << "still typing";
    g_capture = true;
    frame();
    g_capture = false;
    EXPECT_TRUE(matchesExpectedImage(g_captured, "SystemLayer/window", "window_frame_typing"));

    for (int f = 0; f < 80; ++f)
        frame();
    EXPECT_EQ(wndLettersPending(window), 0);
    wndClose(window);
}

} // namespace
