// The floor banner step in the real frame loop beside the boot: a task steps
// it once a frame from the frame the floor starts until the battle start
// banner reports it has closed. The banner's layout comes from the GAME
// archive and plays one five-frame animation.
#include "StartUpTest.h"

#include <gmock/gmock.h>

#include <chrono>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/TaskTree.h"
#include "support/BootArchives.h"
#include "support/Cl3Writer.h"
#include "support/PresentationRecorder.h"
#include "support/TiLayoutWriter.h"

namespace {

constexpr int kBannerFrames = 5;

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

// "battle_start": one part whose animation 0 runs five frames.
std::vector<std::uint8_t> bannerContainer()
{
    testsupport::TiLayoutPlan plan;
    testsupport::TiPartPlan& part = plan.part("start");
    part.width = 400;
    part.height = 100;
    testsupport::TiAnimBlockPlan animation;
    animation.channels = testsupport::tiPartChannels();
    testsupport::TiAnimationPlan fade;
    fade.tracks.resize(5);
    fade.tracks[4].keys = {testsupport::tiKey(0, 0), testsupport::tiKey(kBannerFrames, 1)};
    animation.animations = {fade};
    part.animation = animation;
    testsupport::Cl3Writer w;
    w.kind(4);
    w.addFile("battle_start.til", testsupport::buildTiLayout(plan));
    return w.build();
}

class DungeonBannerFrameLoop : public StartUpTest {};

TEST_F(DungeonBannerFrameLoop, TheStepRunsUntilTheBannerCloses)
{
    // The boot runs beside the test's task: it needs archives to mount.
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data",
                                               {{2, "vorlanth/TI_GUI/battle_start.CL3", bannerContainer()}}));
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    CFramework framework;
    ASSERT_TRUE(framework.start());

    testsupport::PresentationRecorder shown;
    runSetDungeonKind(1);
    dunBannerInit();
    floorBitSet(3);
    dunBannerReset(12);
    g_banner = BannerStory{};
    g_banner.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "FloorBanner", 0, 100, bannerTask, nullptr), nullptr);

    frameLoopRun(framework);
    framework.shutdown();

    EXPECT_EQ(g_banner.finalResult, 0);
    // The layout loads over a few frames, then its animation runs out.
    EXPECT_GE(g_banner.running, kBannerFrames);
    EXPECT_EQ(g_banner.frames, g_banner.running + 1) << "the frame that sees it closed ends the step";
    int opens = 0;
    for (const std::string& line : shown.lines())
        opens += line == "se 49" ? 1 : 0;
    EXPECT_EQ(opens, 1) << "opened on the first frame only";
    EXPECT_EQ(floorState().showing, 0);
    EXPECT_EQ(floorState().frames, g_banner.running);
    EXPECT_EQ(floorState().lastLook, 12);
    EXPECT_FALSE(floorBitTest(3)) << "a floor load clears the condition bits";
    runSetDungeonKind(0);
}

} // namespace
