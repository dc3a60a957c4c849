// The window system in the real frame loop after the real start-up: a font
// installs from a pack archive through wndInstFontLoad (asked from a thread,
// as the archive mount thread does), the three window tasks run the passes,
// a text types letter by letter into the frame, and a list window follows a
// controller through the pad update and the game's input function.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "Platform/CodePage.h"
#include "Platform/Events.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/graphics/Win32RenderTarget.h"
#include "SystemLayer/window/AnswerCheck.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndTasks.h"
#include "SystemLayer/window/WndWork.h"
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
        std::filesystem::path font = testsupport::windowFixture("gothic22.ffu");
        writeArchive(dir.path() / "game" / "data", "SYSTEM", {{"window/font/sysfont.ffu", readFile(font), true, 0}});
        if (!fsoEntryArchive(kArchiveSystem, "data/SYSTEM.cpk", nullptr, 0, 0))
            return;
        bool queued = false;
        std::thread mount([&] {
            queued = wndInstFontLoad(3, 1024, 512, 1, kArchiveSystem, "/window/font/sysfont.ffu") &&
                     wndInstFontLoad(0, 1024, 512, 1, kArchiveSystem, "/window/font/sysfont.ffu");
        });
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

// What the popup layouts at -100002 stand for: a task under the work root
// that runs after the "Window" task and draws an opaque red square over the
// left half of the window's area.
std::int32_t squareAfterWindowsTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    const float x0 = kLeft, y0 = kTop, x1 = kLeft + kWidth / 2.0f, y1 = kTop + kHeight;
    const GptVertex square[4] = {{x0, y0, 0, 1, 1, 0, 0, 1, 0, 0},
                                 {x1, y0, 0, 1, 1, 0, 0, 1, 0, 0},
                                 {x1, y1, 0, 1, 1, 0, 0, 1, 0, 0},
                                 {x0, y1, 0, 1, 1, 0, 0, 1, 0, 0}};
    gptSetWorldMatrix(nullptr);
    gptSetPrimShader(kGptBlendMix);
    gptDrawPrim(kGptTriangleFan, square, 2, nullptr);
    gptFlushPending();
    return kTaskResultContinue;
}

// The window task leaves the 2D screen pass selected: a task after it
// draws there, after the windows, so its square covers the window it
// overlaps (and is not left in the background pass under every screen).
TEST(WindowFrames, ATaskAfterTheWindowTaskDrawsOverTheWindows)
{
    ASSERT_TRUE(game().ready) << appStartupFailedStep();
    WndDesc desc = windowtest::windowDesc(kLeft, kTop, kWidth, kHeight, 0, 2);
    desc.anim = windowtest::openAtOnce;
    Wnd* window = wndCreate(&desc);
    ASSERT_NE(window, nullptr);
    Task* popup = TaskRoots::manager->createTask(TaskRoots::work, 0, "PopupStandIn", 0, -100002,
                                                 squareAfterWindowsTask, nullptr);
    ASSERT_NE(popup, nullptr);
    for (int f = 0; f < 3; ++f)
        frame();
    g_capture = true;
    frame();
    g_capture = false;
    TaskRoots::manager->killTask(popup);
    wndClose(window);
    frame();

    ASSERT_EQ(g_captured.width, kWidth);
    auto red = [](const std::uint8_t* p) { return p[0] > 240 && p[1] < 16 && p[2] < 16; };
    EXPECT_TRUE(red(g_captured.pixel(kWidth / 4, kHeight / 2))) << "the square over the window";
    EXPECT_FALSE(red(g_captured.pixel(kWidth * 3 / 4, kHeight / 2))) << "the window beside it";
    EXPECT_TRUE(matchesExpectedImage(g_captured, "SystemLayer/window", "window_frame_under_popup"));
}

// A frame as the loop runs it, with the window's messages pumped first
// (input counts only in an active window), then the owner's poll of the
// overwrite question.
std::int32_t questionFrame()
{
    platform::pumpEvents();
    while (platform::pendingWindowMessages() > 0)
        libWinPumpMessage();
    frame();
    return confirmOverwritePoll();
}

// Where a point of the 960 x 540 dialog space lies in the window's pixels:
// through the picture as the window layer draws it (letterboxed or not).
void windowPixel(float x, float y, int* px, int* py)
{
    float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, screenWidth = 0, screenHeight = 0;
    libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &screenWidth, &screenHeight);
    *px = static_cast<int>(centreX + (x / 960.0f - 0.5f) * drawWidth);
    *py = static_cast<int>(centreY + (y / 540.0f - 0.5f) * drawHeight);
}

// Runs frames until the font of the slot has installed, then activates the
// window (input counts only in an active window).
void readyForInput(std::int32_t fontSlot)
{
    ASSERT_TRUE(game().ready) << appStartupFailedStep();
    for (int frames = 0; !wndFontInstalled(wndGetFontSlot(fontSlot)) && frames < 600; ++frames)
        frame();
    ASSERT_TRUE(wndFontInstalled(wndGetFontSlot(fontSlot)));
    platform::WindowMessage activate;
    activate.type = platform::WindowMessageType::Activate;
    libWinProc(activate);
}

TEST(WindowFrames, TheOverwriteQuestionTakesKeysAndTheMouseInEveryWindowMode)
{
    readyForInput(0);
    ASSERT_FALSE(HasFatalFailure());

    // The keyboard: Return decides the answer selected first, "CANCEL".
    constexpr int kUsageReturn = 40;
    confirmOverwriteOpen();
    for (int f = 0; f < 15; ++f)
        ASSERT_EQ(questionFrame(), 1);
    platform::injectKey(kUsageReturn, true);
    EXPECT_EQ(questionFrame(), 3);
    platform::injectKey(kUsageReturn, false);
    EXPECT_EQ(questionFrame(), 0);

    // The mouse, windowed and in full screen: hovering "OK" selects it, a
    // click on it decides it.
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode == 0 ? "windowed" : "full screen");
        libWinSetFullScreenMode(mode);
        for (int f = 0; f < 3; ++f)
            questionFrame();
        confirmOverwriteOpen();
        for (int f = 0; f < 15; ++f)
            ASSERT_EQ(questionFrame(), 1);
        const UI_AnswerCheckWindowData* data = nullptr;
        for (Wnd* w = wndWork()->head; w != nullptr; w = w->next)
            if (std::strcmp(w->name, "AnswerCheckWindow") == 0)
                data = static_cast<const UI_AnswerCheckWindowData*>(wndGetWork(w));
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->answers[0].box, nullptr);
        const WndFrameRecord& ok = data->answers[0].box->frame;
        int x = 0, y = 0;
        windowPixel(ok.x + 30.0f, ok.y + ok.h / 2, &x, &y);
        platform::injectMouseInWindow(true);
        platform::injectMouseMotion(x, y, 1, 1);
        EXPECT_EQ(questionFrame(), 1);
        EXPECT_EQ(wndGetListSelection(data->selectWindow), 1) << "hovered";
        EXPECT_EQ(questionFrame(), 1);
        platform::injectMouseButton(platform::kMouseLeft, true, x, y);
        EXPECT_EQ(questionFrame(), 2) << "clicked";
        platform::injectMouseButton(platform::kMouseLeft, false, x, y);
        questionFrame();
    }
    libWinSetFullScreenMode(0);
}

// The owner of a list window as a task of the frame: it asks for the
// window's input once a frame through the registered input function.
Wnd* g_owned = nullptr;
std::int32_t listOwnerTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute && g_owned != nullptr)
        wndProcessInput(g_owned, nullptr);
    return kTaskResultContinue;
}

std::vector<std::int32_t> g_sounds;
void recordSound(std::int32_t id, std::int32_t) { g_sounds.push_back(id); }

// A frame with the window's messages and the devices pumped first.
void controllerFrame()
{
    platform::pumpEvents();
    while (platform::pendingWindowMessages() > 0)
        libWinPumpMessage();
    frame();
}

class ListFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        readyForInput(3);
        ASSERT_FALSE(HasFatalFailure());
        // The game's own input function, as the "Window" task registers it;
        // the sounds it asks for are recorded.
        gameWindowHooksSetup();
        wndSetSoundFunc(recordSound);
        // No input device chosen in the settings, so that the controller
        // takes over when it arrives.
        char16_t settings[kIniPathLength];
        iniGetFileName(settings);
        ASSERT_TRUE(iniWriteString(u"System", u"Controller", u"", settings));
        pad_ = platform::virtualControllerAttach(true, 0, 0, 0);
        ASSERT_GE(pad_, 0);
        owner_ = TaskRoots::manager->createTask(TaskRoots::work, 0, "ListOwner", 0, 100, listOwnerTask, nullptr);
        ASSERT_NE(owner_, nullptr);
        controllerFrame(); // the controller arrives and takes over the pad
    }
    void TearDown() override
    {
        if (g_owned != nullptr)
            wndDestroy(g_owned);
        g_owned = nullptr;
        if (owner_ != nullptr)
            TaskRoots::manager->killTask(owner_);
        if (pad_ >= 0)
            platform::virtualControllerDetach(pad_);
        controllerFrame();
        wndSetSoundFunc(nullptr);
        wndSetInputFunc(nullptr);
    }

    // A list of n rows showing v, opened at once; it takes input from the
    // frame after the one it is drawn in.
    Wnd* list(int n, int v, std::uint32_t style = 0)
    {
        if (g_owned != nullptr)
            wndDestroy(g_owned);
        WndDesc d = windowtest::windowDesc(100, 100, 300, 22.0f * static_cast<float>(v), kWndStyleList | style, 0);
        d.anim = windowtest::openAtOnce;
        Wnd* w = wndCreate(&d);
        wndSetFont(w, 3, 20, 20);
        items_.push_back(std::make_unique<WndItem[]>(static_cast<std::size_t>(n)));
        for (int i = 0; i < n; ++i)
            wndAddTextItem(w, &items_.back()[static_cast<std::size_t>(i)], 0, 0, "Row", 0, static_cast<std::int16_t>(i));
        g_owned = w;
        controllerFrame();
        controllerFrame();
        g_sounds.clear();
        return w;
    }

    void button(platform::PadButton which, bool down)
    {
        platform::virtualControllerButton(pad_, static_cast<int>(which), down);
    }

    // Holds a button for the given frames and gives back the selection seen
    // after each of them; released after.
    std::vector<std::int32_t> hold(platform::PadButton which, int frames)
    {
        std::vector<std::int32_t> selections;
        button(which, true);
        for (int f = 0; f < frames; ++f) {
            controllerFrame();
            selections.push_back(wndListGetSelection(g_owned));
        }
        button(which, false);
        controllerFrame();
        return selections;
    }

    // The selections a run of frames went through, without repeats.
    static std::vector<std::int32_t> steps(const std::vector<std::int32_t>& selections)
    {
        std::vector<std::int32_t> distinct;
        for (std::int32_t s : selections)
            if (distinct.empty() || distinct.back() != s)
                distinct.push_back(s);
        return distinct;
    }

    int pad_ = -1;
    Task* owner_ = nullptr;
    std::vector<std::unique_ptr<WndItem[]>> items_;
};

TEST_F(ListFrames, TheDpadMovesAListThroughTheFirstPressAndTheRepeatOfAHeldButton)
{
    using platform::PadButton;
    struct Case {
        const char* what;
        int rows, visible;
        std::uint32_t style;
        std::int32_t start;
        PadButton button;
        int frames;
        std::vector<std::int32_t> steps;
        std::int32_t top;
    };
    const Case cases[] = {
        {"a first press of up wraps to the last row, holding stops at row 0", 5, 3, 0, 0, PadButton::DpadUp, 90,
         {4, 3, 2, 1, 0}, 0},
        {"without wrapping, up at row 0 stays", 5, 3, kWndStyleNoWrapCursor, 0, PadButton::DpadUp, 40, {0}, 0},
        {"a first press of down wraps to row 0, holding stops at the last row", 5, 3, 0, 4, PadButton::DpadDown, 90,
         {0, 1, 2, 3, 4}, 2},
        {"the right shoulder pages down a page at a time, then to the last row", 10, 4, 0, 0,
         PadButton::RightShoulder, 90, {4, 6, 9}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wnd* w = list(c.rows, c.visible, c.style);
        wndSetListCursor(w, c.start);
        controllerFrame();
        ASSERT_EQ(wndListGetSelection(w), c.start);
        EXPECT_EQ(steps(hold(c.button, c.frames)), c.steps);
        EXPECT_EQ(w->list.topRow, c.top);
        const std::size_t moves = c.steps.size() - (c.steps.front() == c.start ? 1 : 0);
        EXPECT_EQ(g_sounds, std::vector<std::int32_t>(moves, 3)) << "one cursor sound a move";
    }
}

TEST_F(ListFrames, DecideFinishesAListOnlyWhenNothingMovesInTheSameFrame)
{
    using platform::PadButton;
    Wnd* w = list(5, 3, kWndStyleNoWrapCursor);
    // The frame in which held down first repeats (its first press moved to row 1).
    const std::vector<std::int32_t> held = hold(PadButton::DpadDown, 40);
    const auto repeat = static_cast<int>(std::find(held.begin(), held.end(), 2) - held.begin());
    ASSERT_LT(repeat, 40);

    // Decide pressed in that frame only moves.
    wndSetListCursor(w, 0);
    controllerFrame();
    button(PadButton::DpadDown, true);
    for (int f = 0; f <= repeat; ++f) {
        if (f == repeat)
            button(PadButton::South, true);
        controllerFrame();
    }
    EXPECT_EQ(wndListGetSelection(w), 2);
    EXPECT_FALSE(wndIsDecided(w)) << "decide together with a movement only moves";
    button(PadButton::DpadDown, false);
    button(PadButton::South, false);
    controllerFrame();

    // Decide alone, while down is still held without repeating, decides.
    button(PadButton::DpadDown, true);
    controllerFrame();
    EXPECT_EQ(wndListGetSelection(w), 3);
    button(PadButton::South, true);
    controllerFrame();
    EXPECT_TRUE(wndIsDecided(w));
    EXPECT_EQ(wndListGetSelection(w), 3);
    button(PadButton::DpadDown, false);
    button(PadButton::South, false);
    controllerFrame();
}

} // namespace
