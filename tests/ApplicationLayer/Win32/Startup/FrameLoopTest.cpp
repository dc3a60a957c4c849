// Start-up in this process, the frame loop's turns on an injected clock, and
// the pause, resume and quit rules.
#include <gtest/gtest.h>

#include "StartUpTest.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "support/BootArchives.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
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

// The thread of that name: its state letter ('S' asleep, 'R' running or
// woken and waiting for a processor) and how often it has gone to sleep; -1
// when there is no such thread.
struct ThreadLook {
    char state = '?';
    long sleeps = -1;
};
ThreadLook lookAtThread(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        if (!std::getline(comm, taskName) || taskName != name)
            continue;
        ThreadLook look;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("State:", 0) == 0 && line.size() > 7)
                look.state = line[line.find_first_not_of(" \t", 6)];
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                look.sleeps = std::stol(line.substr(line.find(':') + 1));
        }
        return look;
    }
    return {};
}

// The loader thread asleep in its wait for work: asleep at two looks 20 ms
// apart without having woken between them (a thread woken by a new load is
// running or waiting to run; one between two reading steps sleeps a
// millisecond and wakes).
bool loaderThreadIdle()
{
    const ThreadLook before = lookAtThread("ZrFsLoaderThrea");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const ThreadLook after = lookAtThread("ZrFsLoaderThrea");
    return before.sleeps >= 0 && before.state == 'S' && after.state == 'S' && after.sleeps == before.sleeps;
}

// A task that loads "chain/<n>.bin" of the game archive one after another,
// the next once the last is in, as the game's loaders do.
struct Chain {
    int files = 0;
    int queued = 0;
    int arrived = 0;
    FsoLoadHandle handle = nullptr;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(64);
};
Chain g_chain;

int chainFileArrived(void* data, FsoLoadRequest*)
{
    g_log.push_back(data != nullptr ? "arrived" : "failed");
    ++g_chain.arrived;
    return 1;
}

std::int32_t chainTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return 0;
    g_log.push_back("task");
    if (g_chain.queued < g_chain.files && g_chain.arrived == g_chain.queued) {
        const std::string path = "chain/" + std::to_string(g_chain.queued) + ".bin";
        FsoLoadParams params;
        params.endCallback = chainFileArrived;
        if (fsoLoadFileHandleSafe(&g_chain.handle, kArchiveGame, path.c_str(), g_chain.buffer.data(), &params, 0)) {
            g_log.push_back("queued");
            ++g_chain.queued;
        }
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

// A file read while the frame waits for its turn is handed over before that
// turn's tasks run: a task that loads files one after another starts one a
// frame, where it started one every other frame when loads were finished
// only after the frame's picture.
TEST_F(FrameLoop, AFileThatCameInWhileTheFrameWaitedReachesTheTasksOfThatFrame)
{
    std::vector<testsupport::ArchiveFile> files;
    for (int i = 0; i < 3; ++i)
        files.push_back({kArchiveGame, "chain/" + std::to_string(i) + ".bin", std::vector<std::uint8_t>(64, 7)});
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data", files));
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    RecordingFramework framework;
    ASSERT_TRUE(framework.start());
    // The boot's own loads go first: the game archive mounted and nothing
    // left to load.
    ASSERT_TRUE(testsupport::waitFor([&] {
        frameRunBody(framework);
        return fsoGetVolumeBinder(kArchiveGame) != nullptr && !fsoIsBusy();
    }));
    g_chain = Chain{};
    g_chain.files = 3;
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "Chain", 0, 5, chainTask, nullptr), nullptr);

    // Each frame ends once the loader thread has nothing left to read: the
    // frame's wait, however long a busy machine makes it.
    g_log.clear();
    for (int frame = 0; frame < 8; ++frame) {
        frameRunBody(framework);
        ASSERT_TRUE(testsupport::waitFor(loaderThreadIdle));
    }
    EXPECT_EQ(g_chain.arrived, 3);
    // The task runs once a frame: the frame after the one that queued a
    // file, the file is there when the task runs, which queues the next.
    std::vector<std::string> tasks;
    for (const std::string& entry : g_log)
        if (entry != "begin" && entry != "running" && entry != "input")
            tasks.push_back(entry);
    const std::vector<std::string> expected = {"task",    "queued", "arrived", "task",    "queued",
                                               "arrived", "task",   "queued",  "arrived", "task"};
    EXPECT_EQ(std::vector<std::string>(tasks.begin(), tasks.begin() + std::min(tasks.size(), expected.size())),
              expected);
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
