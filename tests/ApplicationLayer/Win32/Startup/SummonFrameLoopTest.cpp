// Summoned enemies in the real frame loop after the real start-up: a task
// steps their appearance once a frame, on a fixture floor, until the step
// reports that every appearance has ended.
#include "StartUpTest.h"

#include <chrono>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/TaskTree.h"
#include "support/BootArchives.h"
#include "support/ChrTableWriters.h"
#include "support/ItemTableWriter.h"
#include "support/MapFileWriter.h"
#include "support/PresentationRecorder.h"

namespace {

// Runs the summon step inside the frame loop and counts the frames it takes. The test lays the
// floor and the tables, summons four enemies and hands control to frameLoopRun, which returns once
// summonTask has asked for the quit. Task and test share g_summon, which has to be reset and given
// its deadline before the task is created.
struct SummonStory {
    int frames = 0;
    bool ended = false;
    std::chrono::steady_clock::time_point deadline;
};
SummonStory g_summon;

std::int32_t summonTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    // Counted before the step, so the frame whose step reports the end is in the total as well.
    ++g_summon.frames;
    const bool running = dunSummonStep();
    // The deadline keeps an appearance that never ends from holding the loop for good. The ended
    // flag follows the step alone, so it stays false when time runs out first.
    if (!running || std::chrono::steady_clock::now() > g_summon.deadline) {
        g_summon.ended = !running;
        libWinRequestQuit();
        return kTaskResultEnd;
    }
    return kTaskResultContinue;
}

class SummonFrameLoop : public StartUpTest {};

TEST_F(SummonFrameLoop, AppearancesRunUntilEveryOneEnds)
{
    // The boot runs beside the test's task: it needs archives to mount.
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data", {}));
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    CFramework framework;
    ASSERT_TRUE(framework.start());

    // A floor of open room cells, enemy 2 in floor 1's list.
    testsupport::MapFilePlan plan = testsupport::asciiMap({"#######", "#.....#", "#.....#", "#.....#", "#.....#",
                                                           "#.....#", "#######"});
    std::vector<std::uint8_t> map = testsupport::mapFile(plan);
    dunMapReset();
    ASSERT_TRUE(dunBuildGridFromMapFile(map.data(), map.size(), 1.0f));
    testsupport::StatusRecordFields grunt;
    grunt.hpLow = 100;
    std::vector<std::uint8_t> status = testsupport::statusTable({grunt, grunt, grunt});
    ASSERT_TRUE(chrLoadStatusRecords(status.data(), status.size()));
    std::vector<std::uint8_t> lists = testsupport::enemyListFile({{1, {2}}});
    ASSERT_TRUE(groupLoadEnemyLists(lists.data(), static_cast<std::int32_t>(lists.size())));
    runSetFloorId(1);
    // With the slots emptied, the four summons land in slots 0 to 3, where the checks below look
    // for them.
    for (int i = 0; i < kMapChrSlots; ++i)
        *mapGetChrSlot(i) = CHR_BASE();

    testsupport::PresentationRecorder shown;
    shown.appearFrames = 3;
    ASSERT_EQ(dunSummonAround(3, 3), 4);
    g_summon = SummonStory{};
    // Taken from the real steady clock, as the frame pacer runs on the fixture's fake one.
    g_summon.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "SummonStep", 0, 100, summonTask, nullptr), nullptr);

    frameLoopRun(framework);
    framework.shutdown();

    EXPECT_TRUE(g_summon.ended);
    // The appearances run one after another: 4 x (1 + 3) = 16 frames, where side by side they
    // would be over in 4.
    EXPECT_EQ(g_summon.frames, 4 * (1 + 3)) << "each appearance: its start and three frames of waiting";
    EXPECT_EQ(shown.lines("appear").size(), 4u);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(mapGetChrSlot(slot)->GetObjKind(), 3);
    // Slots, map and tables outlive the fixture, so they are cleared for later tests in the same
    // process.
    for (int i = 0; i < kMapChrSlots; ++i)
        *mapGetChrSlot(i) = CHR_BASE();
    dunMapReset();
    chrClearTables();
}

} // namespace
