// The game core in the real frame loop: the pass tasks run in their order and
// each selects its gpt pass for the tasks under it; the 3D scene camera takes
// the game camera only once parameters are pending; draw tasks under four
// stages compose one frame, read from the back buffer as it is presented.
#include "StartUpTest.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptInternal.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "support/BootArchives.h"
#include "support/image/ImageTest.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// The composed frame is kept at one pixel in 30 of the screen.
constexpr int kSampleStep = 30;

struct CameraSeen {
    float fov;
    float eye[3];
};

// What the tasks saw and what the last frame looked like.
struct CoreStory {
    int frame = 0;
    std::vector<std::string> firstFrame; // "task mode/pass" as each recorder ran
    std::vector<CameraSeen> cameras;     // the 3D scene camera at the start of frames 2 to 4
    std::vector<int> pending;            // the pending flag at the start of frames 2 to 4, and once set
    bool capture = false;
    testsupport::Image picture;
    PresentCallback previousPresent = nullptr;
    std::chrono::steady_clock::time_point deadline;
};
CoreStory g_coreStory;

constexpr int kFrames = 4;

const char* const kPassNames[kGamePassTaskCount] = {
    "IsmAnmStart", "IsmAnmEnd",  "FaceAnmStart", "FaceAnmEnd",     "DrawShadow", "DrawSolidBG",
    "DrawSolidEdge", "DrawSolid", "DrawEffect",  "DrawPostEffect", "DrawScreen", "DrawWinFront",
};

// Runs first under its pass task (highest priority among the children) and
// notes, in the first frame it runs in, the mode and pass the pass task left
// selected. (A task runs from the frame after the one it was made in.)
std::int32_t recorderTask(TaskManager*, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseExecute && g_coreStory.firstFrame.size() < kGamePassTaskCount) {
        const int index = static_cast<int>(reinterpret_cast<std::intptr_t>(task->data));
        const GptContext* context = gptContext();
        g_coreStory.firstFrame.push_back(std::string(kPassNames[index]) + " " + std::to_string(context->mode) + "/" +
                                     std::to_string(context->pass));
    }
    return kTaskResultContinue;
}

CameraSeen cameraNow()
{
    CameraSeen seen{};
    CCameraNode* camera = getRenderEnv3DCamera();
    seen.fov = camera->getFov();
    camera->getEye(seen.eye);
    return seen;
}

// Runs before every pass task and steers the story frame by frame.
std::int32_t directorTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    CoreStory& story = g_coreStory;
    ++story.frame;
    if (story.frame >= 2) {
        story.cameras.push_back(cameraNow());
        story.pending.push_back(gameCoreGet()->paramsPending);
    }
    if (story.frame == 1) {
        // Written to the record only: nothing is pending.
        gameSetCameraFov(60.0f);
    } else if (story.frame == 2) {
        const float vector[4] = {0, 0, 1, 0};
        gameSetCameraParams(0, 0, 5, 0, 0, vector); // eye (0, 0, 5), target (0, 0, 0), up +y
        story.pending.push_back(gameCoreGet()->paramsPending);
    } else if (story.frame == kFrames) {
        story.capture = true;
    }
    if (story.frame >= kFrames || std::chrono::steady_clock::now() > story.deadline)
        libWinRequestQuit();
    return kTaskResultContinue;
}

GptVertex vertex(float x, float y, float z, const std::array<float, 4>& c)
{
    return {x, y, z, 1.0f, c[0], c[1], c[2], c[3], 0.0f, 0.0f};
}

void drawRect(float x0, float y0, float x1, float y1, const std::array<float, 4>& c, float z = 0.0f)
{
    const GptVertex quad[4] = {vertex(x0, y0, z, c), vertex(x1, y0, z, c), vertex(x1, y1, z, c),
                               vertex(x0, y1, z, c)};
    gptDrawPrim(kGptTriangleFan, quad, 2, nullptr);
}

void screenSpace()
{
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
}

// The stages select the passes; the tasks only draw.
std::int32_t backgroundTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute) {
        screenSpace();
        drawRect(0, 0, kScreenWidth, kScreenHeight, {0, 0, 0.4f, 1});
        drawRect(120, 120, 900, 960, {0, 0.8f, 0, 1});
    }
    return kTaskResultContinue;
}

// A red square of side 2 at the origin, seen by the 3D scene camera.
std::int32_t solidTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute) {
        gptResetWorldMatrix();
        gptSetPrimShader(kGptBlendMix);
        drawRect(-1, 1, 1, -1, {1, 0, 0, 1});
    }
    return kTaskResultContinue;
}

std::int32_t screenTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute) {
        screenSpace();
        drawRect(1080, 240, 1560, 600, {0, 1, 1, 1});
    }
    return kTaskResultContinue;
}

std::int32_t windowFrontTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute) {
        screenSpace();
        drawRect(1380, 420, 1800, 900, {1, 0, 1, 1});
    }
    return kTaskResultContinue;
}

// Reads the finished picture before it is presented, one sample in the
// middle of every 30 × 30 square of the 1920 × 1080 screen, wherever the
// window shows it.
int capturingPresent(std::uint32_t a, std::uint32_t b)
{
    CoreStory& story = g_coreStory;
    if (story.capture) {
        float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, windowWidth = 0, windowHeight = 0;
        libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &windowWidth, &windowHeight);
        const testsupport::Image window = testsupport::readFramebuffer(0, 0, static_cast<int>(windowWidth),
                                                                        static_cast<int>(windowHeight));
        story.picture = testsupport::Image(kScreenWidth / kSampleStep, kScreenHeight / kSampleStep);
        const float left = centreX - drawWidth / 2.0f, top = centreY - drawHeight / 2.0f;
        for (int y = 0; y < story.picture.height; ++y)
            for (int x = 0; x < story.picture.width; ++x) {
                const float screenX = static_cast<float>(x * kSampleStep + kSampleStep / 2);
                const float screenY = static_cast<float>(y * kSampleStep + kSampleStep / 2);
                const std::uint8_t* from = window.pixel(static_cast<int>(left + screenX * drawWidth / kScreenWidth),
                                                        static_cast<int>(top + screenY * drawHeight / kScreenHeight));
                std::copy(from, from + 4, story.picture.pixel(x, y));
            }
        story.capture = false;
    }
    return story.previousPresent != nullptr ? story.previousPresent(a, b) : 0;
}

class GameCoreFrameLoop : public StartUpTest {};

TEST_F(GameCoreFrameLoop, PassTasksOrderTheFrameAndComposeItsPicture)
{
    // The boot runs beside the test's tasks: it needs archives to mount.
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data", {}));
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    CFramework framework;
    ASSERT_TRUE(framework.start());
    ASSERT_TRUE(gameCoreSetup());

    g_coreStory = CoreStory{};
    g_coreStory.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    g_coreStory.previousPresent = gfxSetPresentCallback(capturingPresent, 0, 0);

    TaskManager* manager = TaskRoots::manager;
    const GameCore& core = *gameCoreGet();
    ASSERT_NE(manager->createTask(TaskRoots::work, 0, "Director", 0, 100, directorTask, nullptr), nullptr);
    constexpr std::uint32_t kDrawFlags = kTaskCreateNoCreateCall | kTaskCreateNoDestroyCall;
    for (int i = 0; i < kGamePassTaskCount; ++i)
        ASSERT_NE(manager->createTask(core.passTasks[i], kDrawFlags, "Recorder", 0, 100, recorderTask,
                                      reinterpret_cast<void*>(static_cast<std::intptr_t>(i))),
                  nullptr);
    ASSERT_NE(gameCreateDrawSolidBGTask("Background", 0, backgroundTask, nullptr), nullptr);
    ASSERT_NE(gameCreateDrawSolidTask("Solid", 0, solidTask, nullptr), nullptr);
    ASSERT_NE(gameCreateDrawScreenTask("Screen", 0, screenTask, nullptr), nullptr);
    ASSERT_NE(manager->createTask(core.passTasks[kGamePassDrawWinFront], kDrawFlags, "WindowFront", 0, 0,
                                  windowFrontTask, nullptr),
              nullptr);

    frameLoopRun(framework);
    gfxSetPresentCallback(g_coreStory.previousPresent, 0, 0);
    framework.shutdown();

    const CoreStory& story = g_coreStory;
    ASSERT_EQ(story.frame, kFrames);
    // Mode 1 is 2D, 0 3D; the markers and the shadow stage leave the pass the
    // frame began with.
    EXPECT_EQ(story.firstFrame, (std::vector<std::string>{"IsmAnmStart 1/0", "FaceAnmStart 1/0", "FaceAnmEnd 1/0",
                                                          "IsmAnmEnd 1/0", "DrawShadow 1/0", "DrawSolidEdge 0/1",
                                                          "DrawSolidBG 1/0", "DrawSolid 0/2", "DrawEffect 0/2",
                                                          "DrawPostEffect 1/3", "DrawScreen 1/3",
                                                          "DrawWinFront 1/4"}));

    // Frame 1 changed only the record's field of view; frame 2 marked the
    // parameters pending, and that frame's "DrawSolidEdge" gave them to the
    // camera and cleared the flag.
    ASSERT_EQ(story.cameras.size(), 3u);
    constexpr float kStartFov = 0.7853982f;
    EXPECT_FLOAT_EQ(story.cameras[0].fov, kStartFov) << "the field of view alone does not reach the camera";
    EXPECT_FLOAT_EQ(story.cameras[0].eye[2], -0.1f);
    EXPECT_EQ(story.pending, (std::vector<int>{0, 1, 0, 0}));
    for (int frame = 1; frame < 3; ++frame) {
        EXPECT_FLOAT_EQ(story.cameras[frame].fov, 60.0f * 3.14159f / 180.0f);
        EXPECT_FLOAT_EQ(story.cameras[frame].eye[2], 5.0f);
    }

    // Navy and green behind, the red square in front of them, cyan over it
    // and magenta over the cyan.
    ASSERT_EQ(story.picture.width, kScreenWidth / kSampleStep);
    EXPECT_TRUE(testsupport::matchesExpectedImage(story.picture, "ApplicationLayer/Win32/Startup", "game_core_frame"));
}

} // namespace
