// Start-up in this process, the frame loop's turns on an injected clock, and
// the pause, resume and quit rules.
#include <gtest/gtest.h>

#include "StartUpTest.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "SystemLayer/core/TaskTree.h"
#include "support/BootArchives.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class RecordingFramework final : public CFramework {
public:
    void beginFrame() override
    {
        g_log.push_back("begin");
        CFramework::beginFrame();
    }
    bool isRunning() override
    {
        g_log.push_back("running");
        return CFramework::isRunning();
    }
    void updateInput() override
    {
        g_log.push_back("input");
        CFramework::updateInput();
    }
};

int g_taskRuns = 0;
int g_quitAfter = 0;

std::int32_t countingTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute) {
        g_log.push_back("task");
        if (++g_taskRuns == g_quitAfter)
            libWinRequestQuit();
    }
    return 0;
}

class FrameLoop : public StartUpTest {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_taskRuns = 0;
        StartUpTest::SetUp();
    }
};

TEST_F(FrameLoop, StartUpRunsPacedFramesInTheFixedOrderUntilTheQuitFlag)
{
    // The boot runs beside the counter: it needs archives to mount.
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data", {}));
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    EXPECT_EQ(appStartupFailedStep(), nullptr);
    EXPECT_EQ(TaskRoots::init(), -1) << "start-up made the task roots";

    RecordingFramework framework;
    ASSERT_TRUE(framework.start());
    EXPECT_EQ(TaskRoots::manager->findTask(TaskRoots::work, "GameStarter", 0, 0, gameStarterTaskProc), 1);
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "Counter", 0, 5, countingTask, nullptr), nullptr);
    g_quitAfter = 5;

    frameLoopRun(framework);

    EXPECT_TRUE(libWinIsQuitRequested());
    EXPECT_EQ(g_taskRuns, 5);
    // New tasks wait one walk of their list: the roots skip frame 1, the
    // counter frame 2; it runs from frame 3 to frame 7.
    std::vector<std::string> frame = {"begin", "running", "input"};
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i) {
        expected.insert(expected.end(), frame.begin(), frame.end());
        if (i >= 2)
            expected.push_back("task");
    }
    EXPECT_EQ(g_log, expected);
    // Seven frames and the turn that saw the quit flag, each one period after the last.
    ASSERT_EQ(clock_.sleeps.size(), 8u);
    for (std::uint64_t sleep : clock_.sleeps)
        EXPECT_EQ(sleep, 16666u);
    EXPECT_EQ(g_timeFPS.period(), 16666u);
    framework.shutdown();
}

TEST_F(FrameLoop, StartUpFailsWithoutTheDataFolderNamingItAndTheSampleData)
{
    EXPECT_FALSE(appStartup(nullptr, u"", 1));
    ASSERT_NE(appStartupFailedStep(), nullptr);
    const std::string failure = appStartupFailedStep();
    EXPECT_NE(failure.find("\"data\""), std::string::npos) << failure;
    EXPECT_NE(failure.find("scripts/play --sample"), std::string::npos) << failure;
}

TEST_F(FrameLoop, PausedTurnsRunNoFrameAndTheResumeHoldsTenTurns)
{
    ASSERT_EQ(TaskRoots::init(), 0);
    RecordingFramework framework;
    g_timeFPS.setFPS(60.0f);
    bool keepRunning = true;

    post(platform::WindowMessageType::KillFocus); // windowed: pauses
    EXPECT_EQ(frameLoopTurn(framework, keepRunning), FrameTurn::Paused);
    EXPECT_EQ(frameLoopTurn(framework, keepRunning), FrameTurn::Paused);
    EXPECT_TRUE(g_log.empty()) << "nothing of the frame body runs while paused";

    // The turn whose pump handles the activation is the first of ten held turns.
    post(platform::WindowMessageType::Activate);
    for (int turn = 1; turn <= 10; ++turn)
        EXPECT_EQ(frameLoopTurn(framework, keepRunning), FrameTurn::Holding) << "turn " << turn;
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(frameLoopTurn(framework, keepRunning), FrameTurn::Ran);
    EXPECT_EQ(g_log.front(), "begin");

    // A quit request during a pause still ends the loop.
    post(platform::WindowMessageType::Activate, true); // minimised
    EXPECT_EQ(frameLoopTurn(framework, keepRunning), FrameTurn::Paused);
    libWinRequestQuit();
    EXPECT_EQ(frameLoopTurn(framework, keepRunning), FrameTurn::Quit);
}

TEST_F(FrameLoop, OneWindowMessagePerTurnSoABurstDrainsAtSixtyATurnsPerSecond)
{
    ASSERT_EQ(TaskRoots::init(), 0);
    RecordingFramework framework;
    g_timeFPS.wait(false);
    g_timeFPS.setFPS(60.0f);
    for (int i = 0; i < 120; ++i)
        post(platform::WindowMessageType::Activate); // not paused: no hold either
    std::uint64_t start = clock_.now;
    bool keepRunning = true;
    int turns = 0;
    while (platform::pendingWindowMessages() > 0) {
        EXPECT_EQ(frameLoopTurn(framework, keepRunning), FrameTurn::Ran);
        ++turns;
    }
    EXPECT_EQ(turns, 120);
    EXPECT_EQ(clock_.now - start, 120u * 16666u) << "two seconds of turns";
}

} // namespace
