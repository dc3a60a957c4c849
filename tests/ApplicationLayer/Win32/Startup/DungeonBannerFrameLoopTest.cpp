// The floor banner step in the real frame loop beside the boot: a task steps
// it once a frame from the frame the floor starts until the banner reports it
// has closed.
#include "StartUpTest.h"

#include <chrono>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "GameLayer/dungeon/DungeonSeams.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "SystemLayer/core/TaskTree.h"
#include "support/BootArchives.h"

namespace {

struct BannerStory {
    int frames = 0;
    int running = 0; // frames in which the step reported 1
    int finalResult = -1;
    std::chrono::steady_clock::time_point deadline;
};
BannerStory g_banner;

std::int32_t bannerTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    ++g_banner.frames;
    int result = dunBannerStep();
    if (result == 1)
        ++g_banner.running;
    if (result == 0 || std::chrono::steady_clock::now() > g_banner.deadline) {
        g_banner.finalResult = result;
        libWinRequestQuit();
        return kTaskResultEnd;
    }
    return kTaskResultContinue;
}

class DungeonBannerFrameLoop : public StartUpTest {};

TEST_F(DungeonBannerFrameLoop, TheStepRunsUntilTheBannerCloses)
{
    // The boot runs beside the test's task: it needs archives to mount.
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data", {}));
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    CFramework framework;
    ASSERT_TRUE(framework.start());

    dunseam::resetSeams();
    dunseam::seams().bannerFrames = 5;
    dunBannerInit();
    floorBitSet(3);
    dunBannerReset(12);
    g_banner = BannerStory{};
    g_banner.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "FloorBanner", 0, 100, bannerTask, nullptr), nullptr);

    frameLoopRun(framework);
    framework.shutdown();

    EXPECT_EQ(g_banner.finalResult, 0);
    EXPECT_EQ(g_banner.frames, 6) << "five frames open, then the frame that sees it closed";
    EXPECT_EQ(g_banner.running, 5);
    EXPECT_EQ(dunseam::seams().bannerOpens, 1) << "opened on the first frame only";
    EXPECT_EQ(dunseam::seams().bannerValue, 0);
    EXPECT_EQ(floorState().showing, 0);
    EXPECT_EQ(floorState().frames, 5);
    EXPECT_EQ(floorState().lastLook, 12);
    EXPECT_FALSE(floorBitTest(3)) << "a floor load clears the condition bits";
}

} // namespace
