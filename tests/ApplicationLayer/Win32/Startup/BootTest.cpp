// The boot in the real frame loop: fixture archives mount on the archive
// thread, the resident tasks come up, the boot steps run one a frame (the
// master table and the system texts load on the way), the boot shifts to
// part 3 and the start-up parts lead on to the pre-title part.
#include "StartUpTest.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "GameLayer/system/BootSteps.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Ism2SceneParams.h"
#include "SampleData.h"
#include "support/BootArchives.h"
#include "support/CardDataBaseWriter.h"
#include "support/MasterTableWriter.h"
#include "support/SystemTextWriter.h"
#include "support/TuningParamTable.h"

namespace {

struct BootStory {
    std::vector<std::int32_t> stepAtFrame; // the boot step as each frame began
    int frames = 0;
    std::vector<int> parts; // the current part as frames began, without repeats
    int logoFrame = -1;
    std::chrono::steady_clock::time_point deadline;
};
BootStory g_story;

int countTasks(const char* name)
{
    int count = 0;
    for (int i = 0; i < TaskRoots::manager->getChildCount(TaskRoots::work); ++i)
        count += std::string(TaskRoots::manager->getTaskName(TaskRoots::manager->getChild(TaskRoots::work, i))) ==
                 name;
    return count;
}

std::int32_t watcherTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return 0;
    ++g_story.frames;
    g_story.stepAtFrame.push_back(bootGetStep());
    std::uint8_t part = partGetCurrent();
    if (g_story.parts.empty() || g_story.parts.back() != part)
        g_story.parts.push_back(part);
    if (part == kPartLogo && g_story.logoFrame < 0)
        g_story.logoFrame = g_story.frames;
    if (part == kPartPreTitle || std::chrono::steady_clock::now() > g_story.deadline)
        libWinRequestQuit();
    return 0;
}

class Boot : public StartUpTest {
protected:
    void SetUp() override
    {
        StartUpTest::SetUp();
        g_story = BootStory{};
        g_story.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    }
    // Starts up in the game folder and runs the real frame loop until the
    // pre-title part (or the deadline).
    void runBoot()
    {
        ASSERT_TRUE(startUp()) << appStartupFailedStep();
        ASSERT_TRUE(framework_.start());
        started_ = true;
        ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "BootWatcher", 0, 10, watcherTask, nullptr),
                  nullptr);
        frameLoopRun(framework_);
    }
    void TearDown() override
    {
        if (started_)
            framework_.shutdown();
        StartUpTest::TearDown();
    }

    CFramework framework_;
    bool started_ = false;
};

TEST_F(Boot, TheFrameLoopBootsTheFixtureArchivesThroughTheStartUpParts)
{
    std::vector<std::uint8_t> table =
        testsupport::masterTable({{39, testsupport::tuningParamRecords({{1, 2.5f}}, 40)}});
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(
        gameFolder() / "data",
        {{2, "vorlanth/table.cl3", table},
         {2, "vorlanth/TextData.bin", testsupport::textDataFile({{0, "zero"}, {3, "three"}})}},
        &error))
        << error;
    runBoot();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(bootGetFailure(), nullptr);
    // No part before the database exists (0), then the logos, the contents
    // check going on to the opening movie, and the pre-title part (the
    // movies end at once without a movie player).
    EXPECT_EQ(g_story.parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle}))
        << "frames run: " << g_story.frames;

    // The steps in order, never more than one a frame, eight frames at least.
    const std::vector<std::int32_t> order = {0, 1, 2, 3, 4, 5, 6, kBootStepDone};
    std::vector<std::int32_t> seen;
    for (std::int32_t step : g_story.stepAtFrame)
        if (seen.empty() || seen.back() != step)
            seen.push_back(step);
    EXPECT_EQ(seen, order);
    // Step 0 ran in the last frame that began at step 0 (frames count from 1).
    auto resetFrame = static_cast<int>(std::find(g_story.stepAtFrame.begin(), g_story.stepAtFrame.end(), 1) -
                                       g_story.stepAtFrame.begin());
    EXPECT_GE(g_story.logoFrame - resetFrame + 1, 8);

    // What step 0 requested arrived, and the resident tasks exist once each.
    EXPECT_EQ(paramGetFloat(1), 2.5f);
    ASSERT_NE(getTextDataString(3), nullptr);
    EXPECT_STREQ(getTextDataString(3), "three");
    EXPECT_TRUE(bootOnMemoryTexturesReady());
    for (const char* name : {"Window", "Multimedia", "KelvoraLoader", "ScriptLoader", "VxMdGameFast", "VxMdGameSlow"})
        EXPECT_EQ(countTasks(name), 1) << name;
    EXPECT_EQ(countTasks("GameStarter"), 0);
    // The model runtime was set up once, by a task that ended as it was made.
    EXPECT_NE(ism2GetGlobalParameter(), nullptr);
    EXPECT_EQ(countTasks("Ism2Global"), 0);
}

TEST_F(Boot, DamagedDatabaseFilesEndTheirLoadsAndTheBootGoesOn)
{
    std::vector<std::uint8_t> damaged(200, 0x47);
    testsupport::WorldPlan first;
    first.id = 1;
    first.name = "first";
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(
        gameFolder() / "data",
        {{2, "vorlanth/table.cl3", testsupport::masterTable({})},
         {2, "DATABASE/mCardRoot.gbin", damaged},
         {2, "DATABASE/mWorldRoot.gbin", testsupport::worldTable({{}, first})},
         {5, "StringData/strSystem.gstr", damaged},
         {2, "StringData/strBattle.gstr", testsupport::stringTable({{40, "Deck"}})}},
        &error))
        << error;
    runBoot();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_EQ(g_story.parts.back(), kPartPreTitle) << "frames run: " << g_story.frames;
    EXPECT_EQ(dbGetTableCount(kDbCardRoot), 0u);
    EXPECT_EQ(dbGetStrSystem(0), nullptr);
    EXPECT_EQ(dbGetWorldRootCount(), 2u);
    EXPECT_STREQ(dbGetDeckData(0)->name, "Deck") << "the system area was set up";
}

TEST_F(Boot, TheSampleDataBootsThroughTheStartUpParts)
{
    std::string error;
    ASSERT_TRUE(sampledata::writeSampleData(gameFolder() / "data", &error)) << error;
    runBoot();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_EQ(g_story.parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle}))
        << "frames run: " << g_story.frames;
    EXPECT_EQ(paramGetFloat(280), 120.0f);
    ASSERT_NE(getTextDataString(394), nullptr);
    EXPECT_STREQ(getTextDataString(394), "\x82\x4f");
}

} // namespace
