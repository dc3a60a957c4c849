// The game core without a window: the record and its camera defaults, the
// frame skeleton of pass and core tasks under "gtfWork", the draw-task
// creators and the camera hooks handed to the KV system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// Brings up the game memory and then the task roots before each test, and turns a task's children
// into name and priority pairs that can be compared as whole lists. The tests then make the core
// record with gameCoreSetup and read it back through gameCoreGet, the camera query or the task
// tree. Creating a draw task or setting the camera before that comparison shows what each call
// changes in the record. No test runs a frame: they check the tree's shape and the stored values.
class GameCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test goes on to
        // use memory or task roots that did not come up.
        ASSERT_EQ(GameMemory::init(), 0);
        ASSERT_EQ(TaskRoots::init(), 0);
    }

    // (name, priority) of the children of a task, in sibling order.
    static std::vector<std::pair<std::string, std::int32_t>> childrenOf(const Task* parent)
    {
        std::vector<std::pair<std::string, std::int32_t>> children;
        TaskManager* manager = TaskRoots::manager;
        for (int i = 0; i < manager->getChildCount(parent); ++i) {
            const Task* child = manager->getChild(parent, i);
            children.emplace_back(manager->getTaskName(child), child->priority);
        }
        return children;
    }
};

// Stands in wherever a creator needs a callback; the tests only look at the task that was made.
std::int32_t idleTask(TaskManager*, std::int32_t, Task*) { return 0; }

TEST_F(GameCoreTest, SetUpMakesTheRecordOnceWithTheCameraDefaults)
{
    // Checked before the set-up, since the record stays for the rest of the test once it is made.
    EXPECT_EQ(gameCoreGet(), nullptr);
    ASSERT_TRUE(gameCoreSetup());
    EXPECT_FALSE(gameCoreSetup()) << "a second set-up is refused";

    const GameCore& core = *gameCoreGet();
    EXPECT_EQ(core.screenWidth, 1920);
    EXPECT_EQ(core.screenHeight, 1080);
    EXPECT_FLOAT_EQ(core.aspect, 1920.0f / 1080.0f);
    EXPECT_EQ(core.paramsPending, 0);
    // This getter answers in degrees, while the query below gives the same angle in radians, about
    // 0.7854.
    EXPECT_FLOAT_EQ(gameGetCameraFov(), 45.0f);

    // Pitch -20 degrees, distance 100: the eye above and behind the target.
    float eye[3], angles[3], fov = 0, nearZ = 0, farZ = 0;
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(gameCameraQuery(eye, angles, &fov, &nearZ, &farZ, &width, &height));
    EXPECT_NEAR(eye[0], 0.0f, 1e-4f);
    // Pitch is negative when looking down, so the eye rises: about 34.2 up and 94.0 along +z,
    // which fits a target at the origin. The tolerance is wider here because the values went
    // through sine and cosine.
    EXPECT_NEAR(eye[1], 100.0f * std::sin(0.34906578f), 1e-3f);
    EXPECT_NEAR(eye[2], 100.0f * std::cos(0.34906578f), 1e-3f);
    EXPECT_FLOAT_EQ(angles[0], -0.34906578f);
    EXPECT_FLOAT_EQ(fov, 45.0f * 3.14159f / 180.0f);
    EXPECT_FLOAT_EQ(nearZ, 0.1f);
    EXPECT_FLOAT_EQ(farZ, 1000.0f);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

// Siblings stand from the highest priority to the lowest, from 0 down to -199999. The whole list
// is compared, so a task added, dropped or moved fails the test. IsmAnmStart and FaceAnmStart
// share -10, which leaves their order to the order they were made in.
TEST_F(GameCoreTest, PassAndCoreTasksFixTheFramesOrderUnderTheWorkRoot)
{
    ASSERT_TRUE(gameCoreSetup());
    using Children = std::vector<std::pair<std::string, std::int32_t>>;
    // The event scenes' system task comes first: it is made with the game
    // script's opcodes at the end of the set-up, at priority 0.
    EXPECT_EQ(childrenOf(TaskRoots::work), (Children{{"AdvSystem", 0},
                                                      {"MgsCoreStart", -6},
                                                      {"IsmAnmStart", -10},
                                                      {"FaceAnmStart", -10},
                                                      {"FaceAnmEnd", -998},
                                                      {"IsmAnmEnd", -999},
                                                      {"DrawShadow", -1000},
                                                      {"DrawSolidEdge", -1100},
                                                      {"DrawSolidBG", -1500},
                                                      {"DrawSolid", -2000},
                                                      {"DrawEffect", -3000},
                                                      {"DrawPostEffect", -4000},
                                                      {"DrawScreen", -5000},
                                                      {"MgsCoreEnd", -99999},
                                                      {"DrawWinFront", -120000},
                                                      {"MgsCoreSound", -199999}}));

    const GameCore& core = *gameCoreGet();
    for (const Task* pass : core.passTasks) {
        // Stops at an empty entry before the next line reads through it.
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->type, 70000) << TaskRoots::manager->getTaskName(pass);
    }
    // Both children have priority 0, so MgsExecBegin3D comes first only because it was made first.
    EXPECT_EQ(childrenOf(core.passTasks[kGamePassDrawEffect]), (Children{{"MgsExecBegin3D", 0}, {"MgsExec3D", 0}}));
    EXPECT_EQ(childrenOf(core.passTasks[kGamePassDrawScreen]), (Children{{"MgsExec2D", 0}}));
    EXPECT_EQ(childrenOf(core.passTasks[kGamePassDrawSolidBG]), (Children{{"MgsExecBG", 0}}));
    EXPECT_EQ(childrenOf(core.passTasks[kGamePassDrawWinFront]), (Children{{"MgsExecWinFront", 0}}));
    EXPECT_EQ(childrenOf(core.passTasks[kGamePassDrawSolid]), Children{});
}

TEST_F(GameCoreTest, DrawTasksHangUnderTheirStageAfterEqualsMadeEarlier)
{
    // Must come before the set-up, which makes the stage tasks the creators hang their tasks
    // under.
    EXPECT_EQ(gameCreateDrawScreenTask("Early", 0, idleTask, nullptr), nullptr) << "no stage before the set-up";
    ASSERT_TRUE(gameCoreSetup());

    int data = 0;
    Task* first = gameCreateDrawScreenTask("ScreenA", 0, idleTask, &data);
    ASSERT_NE(first, nullptr);
    // Same priority as ScreenA, so it must land behind both ScreenA and the MgsExec2D task made by
    // the set-up.
    ASSERT_NE(gameCreateDrawScreenTask("ScreenB", 0, idleTask, nullptr), nullptr);
    ASSERT_NE(gameCreateDrawSolidTask("Solid", 3, idleTask, nullptr), nullptr);
    ASSERT_NE(gameCreateDrawSolidBGTask("Background", -1, idleTask, nullptr), nullptr);

    const GameCore& core = *gameCoreGet();
    using Children = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(childrenOf(core.passTasks[kGamePassDrawScreen]),
              (Children{{"MgsExec2D", 0}, {"ScreenA", 0}, {"ScreenB", 0}}));
    EXPECT_EQ(childrenOf(core.passTasks[kGamePassDrawSolid]), (Children{{"Solid", 3}}));
    EXPECT_EQ(childrenOf(core.passTasks[kGamePassDrawSolidBG]), (Children{{"MgsExecBG", 0}, {"Background", -1}}));
    EXPECT_EQ(first->type, 0);
    // The caller's pointer is kept as it is, so the task sees the same object.
    EXPECT_EQ(first->data, &data);
    // Masking with both flags leaves other bits free to differ, yet fails if either of the two is
    // missing.
    EXPECT_EQ(first->flags & (kTaskFlagNoCreateCall | kTaskFlagNoDestroyCall),
              kTaskFlagNoCreateCall | kTaskFlagNoDestroyCall);
}

TEST_F(GameCoreTest, TheKvCameraSetterKeepsADistanceOfAtLeastOneHundredth)
{
    ASSERT_TRUE(gameCoreSetup());
    // Angles 0: the eye lies the distance behind the target along +z.
    const float target[3] = {1, 2, 3};
    const float angles[3] = {0, 0, 0.5f};
    struct Case {
        float given;
        float stored;
    };
    // Zero, a negative and a too small distance are all raised to 0.01; exactly 0.01 and 7.5 pass
    // unchanged. With 7.5 the eye's z is 3 + 7.5 = 10.5.
    for (const Case c : {Case{0.0f, 0.01f}, Case{-4.0f, 0.01f}, Case{0.005f, 0.01f}, Case{0.01f, 0.01f},
                         Case{7.5f, 7.5f}}) {
        // The setter takes the distance through a pointer, so a single float is passed as an array
        // of one.
        const float record[1] = {c.given};
        kvSetCamera(target, angles, record);
        float eye[3], stored[3];
        // Outputs the caller does not want may be null.
        ASSERT_TRUE(gameCameraQuery(eye, stored, nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_FLOAT_EQ(eye[0], 1.0f) << c.given;
        EXPECT_FLOAT_EQ(eye[1], 2.0f) << c.given;
        EXPECT_FLOAT_EQ(eye[2], 3.0f + c.stored) << c.given;
        // Read from the record as well, because adding the target's 3 to 0.01 rounds away some of
        // its low digits.
        EXPECT_FLOAT_EQ(gameCoreGet()->distance, c.stored) << c.given;
        EXPECT_FLOAT_EQ(stored[2], 0.5f) << "roll is stored but does not move the eye";
    }
    EXPECT_EQ(gameCoreGet()->paramsPending, 0) << "the KV setter marks nothing pending";
}

} // namespace
