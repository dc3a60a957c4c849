/*
 * Builds the record that holds the game camera and creates the tasks that give a frame its order.
 * gameCoreSetup comes first: it makes the record, ties it to the KV system and the map camera
 * through function hooks, then creates the pass tasks before the draw tasks that hang under them.
 * In a frame the pass tasks select render passes, and modules add their drawing through the
 * gameCreateDraw functions. The camera setters write to the shared g_core, and the edge pass hands
 * pending values to the scene camera. While g_core is null, the camera functions do nothing or
 * answer zero or false.
 */
#include "ApplicationLayer/Win32/Startup/GameCore.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"

namespace {

// Only gameCoreSetup assigns it; a non-null value is also what makes a second setup answer false.
GameCore* g_core = nullptr;

constexpr std::int32_t kPassTaskType = 70000;
constexpr float kDegreesToRadians = 3.14159f / 180.0f;

// The stage a pass task selects: mode and pass, or none (-1).
struct PassStage {
    std::int32_t mode;
    std::int32_t pass;
};

// One function is generated for each stage, so the stage travels in the callback itself and the
// pass tasks need no data pointer. Phases other than execute select nothing.
template <PassStage stage>
std::int32_t passTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute && stage.pass >= 0)
        gptSetRenderPass(stage.mode, stage.pass);
    return kTaskResultContinue;
}

// Gives the 3D scene camera what gameSetCameraParams marked pending.
void applyPendingCamera()
{
    GameCore* core = g_core;
    if (core == nullptr || core->paramsPending == 0)
        return;
    // Without a camera the flag stays set, so the values are tried again at the next DrawSolidEdge
    // instead of being lost.
    CCameraNode* camera = getRenderEnv3DCamera();
    if (camera == nullptr)
        return;
    // The field of view is kept in degrees and turned into radians here: the default 45 becomes
    // about 0.785.
    camera->setPerspective(core->fov * kDegreesToRadians, core->aspect, core->nearZ, core->farZ);
    camera->setLookAt(core->target[0], core->target[1], core->target[2], core->extras[0], core->extras[1],
                      core->vector[0], core->vector[1], core->vector[2], core->vector[3]);
    core->paramsPending = 0;
}

std::int32_t drawSolidEdgeTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute) {
        // Of the passes that select 3D mode this one has the highest priority, so the camera is up
        // to date before DrawSolid and DrawEffect run in the same frame.
        gptSetRenderPass(kGptMode3D, 1);
        applyPendingCamera();
    }
    return kTaskResultContinue;
}

// An entry's index must equal its GamePassTask value, because gameCoreSetup stores task i in
// passTasks[i]. Creation order is not running order: DrawSolidBG is entry 5 and DrawSolidEdge
// entry 6, yet the edge task runs first since -1100 is above -1500.
struct PassTaskPlan {
    const char* name;
    std::int32_t priority;
    TaskCallback callback;
};

constexpr PassStage kNoStage{kGptMode3D, -1};

// Creation order; equals of priority run in this order.
const PassTaskPlan kPassTasks[kGamePassTaskCount] = {
    {"IsmAnmStart", -10, passTaskProc<kNoStage>},
    {"IsmAnmEnd", -999, passTaskProc<kNoStage>},
    {"FaceAnmStart", -10, passTaskProc<kNoStage>},
    {"FaceAnmEnd", -998, passTaskProc<kNoStage>},
    {"DrawShadow", -1000, passTaskProc<kNoStage>},
    {"DrawSolidBG", -1500, passTaskProc<PassStage{kGptMode2D, 0}>},
    {"DrawSolidEdge", -1100, drawSolidEdgeTaskProc},
    {"DrawSolid", -2000, passTaskProc<PassStage{kGptMode3D, 2}>},
    {"DrawEffect", -3000, passTaskProc<PassStage{kGptMode3D, 2}>},
    {"DrawPostEffect", -4000, passTaskProc<PassStage{kGptMode2D, 3}>},
    {"DrawScreen", -5000, passTaskProc<PassStage{kGptMode2D, 3}>},
    {"DrawWinFront", -120000, passTaskProc<PassStage{kGptMode2D, 4}>},
};

void setCameraDefaults(GameCore& core)
{
    core.screenWidth = 1920;
    // 1080, not 1920: the aspect below and the size the camera query reports
    // are those of the 1920 × 1080 screen.
    core.screenHeight = 1080;
    core.target[0] = core.target[1] = core.target[2] = 0.0f;
    core.angles[0] = -0.34906578f; // -20 degrees
    core.angles[1] = 0.0f;
    core.angles[2] = 0.0f;
    core.distance = 100.0f;
    core.nearZ = 0.1f;
    core.fov = 45.0f;
    core.farZ = 1000.0f;
    // 1920 / 1080 gives about 1.778. It is worked out once, so code that changes the screen size
    // must set the aspect as well.
    core.aspect = static_cast<float>(core.screenWidth) / static_cast<float>(core.screenHeight);
}

// A draw task under a pass task; no create or destroy call.
Task* createDrawTask(GamePassTask parent, const char* name, std::int32_t priority, TaskCallback callback, void* data)
{
    // The parent pass task has to exist already. If it was not created, the result is null and
    // nothing is hung elsewhere in the tree.
    Task* pass = g_core != nullptr ? g_core->passTasks[parent] : nullptr;
    if (pass == nullptr || TaskRoots::manager == nullptr)
        return nullptr;
    return TaskRoots::manager->createTask(pass, kTaskCreateNoCreateCall | kTaskCreateNoDestroyCall, name, 0,
                                          priority, callback, data);
}

} // namespace

bool gameCoreSetup()
{
    // A repeated call leaves the record, its camera values and its tasks as they are.
    if (g_core != nullptr)
        return false;
    void* block = GameMemory::allocInterface(sizeof(GameCore), "memGameCore");
    if (block == nullptr)
        return false;
    // Value-initialised, so paramsPending, the vector and the pass-task pointers start at zero;
    // createDrawTask relies on null to tell a missing parent.
    g_core = new (block) GameCore{};

    gameSoundCoreInit(); // its result is not needed here
    setCameraDefaults(*g_core);

    kvSystemInit();
    kvSetCameraHooks(gameCameraQuery, gameCameraSet);
    MapCamGameCamera mapCamera;
    mapCamera.setFov = gameSetCameraFov;
    mapCamera.setNear = gameSetCameraNear;
    mapCamera.setFar = gameSetCameraFar;
    mapCamera.setParams = gameSetCameraParams;
    mapCamSetGameCamera(mapCamera);

    // Must come before gameCreateCoreTasks, whose draw tasks look up their parents in passTasks.
    // Without a task manager the entries stay null and setup still returns true.
    if (TaskRoots::manager != nullptr)
        for (int i = 0; i < kGamePassTaskCount; ++i)
            g_core->passTasks[i] = TaskRoots::manager->createTask(TaskRoots::work, 0, kPassTasks[i].name,
                                                                  kPassTaskType, kPassTasks[i].priority,
                                                                  kPassTasks[i].callback, nullptr);
    gameCreateCoreTasks();

    gameScriptRegister(stcm2GetSystem());
    GameScriptHooks hooks{};
    hooks.advStartEvent = advStartEvent;
    hooks.advIsActive = advIsActive;
    hooks.keyGuideHide = keyGuideHide;
    hooks.keyGuideShow = keyGuideShow;
    gameScriptSetHooks(&hooks);
    advInit();
    return true;
}

GameCore* gameCoreGet() { return g_core; }

void gameCreateCoreTasks()
{
    TaskManager* manager = TaskRoots::manager;
    if (manager == nullptr)
        return;
    constexpr std::int32_t kCoreTaskType = 80000;
    // The priorities place these around the passes: -6 runs before the first markers at -10,
    // -99999 after DrawScreen at -5000, and -199999 after DrawWinFront at -120000.
    manager->createTask(TaskRoots::work, 0, "MgsCoreStart", kCoreTaskType, -6, kvCoreStartTaskProc, nullptr);
    manager->createTask(TaskRoots::work, 0, "MgsCoreEnd", kCoreTaskType, -99999, kvCoreEndTaskProc, nullptr);
    manager->createTask(TaskRoots::work, 0, "MgsCoreSound", kCoreTaskType, -199999, kvCoreSoundTaskProc, nullptr);
    // The KV draw layers, each inside its stage.
    createDrawTask(kGamePassDrawEffect, "MgsExecBegin3D", 0, kvExecBegin3DTaskProc, nullptr);
    // It has the same parent and priority as MgsExecBegin3D, so being created second is what makes
    // it run second.
    createDrawTask(kGamePassDrawEffect, "MgsExec3D", 0, kvExec3DTaskProc, nullptr);
    createDrawTask(kGamePassDrawSolidBG, "MgsExecBG", 0, kvExecBGTaskProc, nullptr);
    createDrawTask(kGamePassDrawScreen, "MgsExec2D", 0, kvExec2DTaskProc, nullptr);
    createDrawTask(kGamePassDrawWinFront, "MgsExecWinFront", 0, kvExecWinFrontTaskProc, nullptr);
}

Task* gameCreateDrawScreenTask(const char* name, std::int32_t priority, TaskCallback callback, void* data)
{
    return createDrawTask(kGamePassDrawScreen, name, priority, callback, data);
}

Task* gameCreateDrawSolidTask(const char* name, std::int32_t priority, TaskCallback callback, void* data)
{
    return createDrawTask(kGamePassDrawSolid, name, priority, callback, data);
}

Task* gameCreateDrawSolidBGTask(const char* name, std::int32_t priority, TaskCallback callback, void* data)
{
    return createDrawTask(kGamePassDrawSolidBG, name, priority, callback, data);
}

float gameGetFrameRate() { return gfxGetAverageFps(); }

float gameGetCameraFov() { return g_core != nullptr ? g_core->fov : 0.0f; }

void gameSetCameraFov(float degrees)
{
    if (g_core != nullptr)
        g_core->fov = degrees;
}

void gameSetCameraNear(float value)
{
    if (g_core != nullptr)
        g_core->nearZ = value;
}

void gameSetCameraFar(float value)
{
    if (g_core != nullptr)
        g_core->farZ = value;
}

void gameSetCameraParams(float x, float y, float z, float extra1, float extra2, const float vector[4])
{
    GameCore* core = g_core;
    if (core == nullptr)
        return;
    core->target[0] = x;
    core->target[1] = y;
    core->target[2] = z;
    core->extras[0] = extra1;
    core->extras[1] = extra2;
    // A null vector keeps the four values of the last call, or the zeros from setup if there was
    // none.
    if (vector != nullptr)
        std::copy(vector, vector + 4, core->vector);
    core->paramsPending = 1;
}

bool gameCameraQuery(float eye[3], float angles[3], float* fovRadians, float* nearZ, float* farZ,
                     std::int32_t* screenWidth, std::int32_t* screenHeight)
{
    const GameCore* core = g_core;
    if (core == nullptr)
        return false;
    // With the defaults (target at the origin, pitch -20 degrees, yaw 0, distance 100) the eye
    // comes out at about (0, 34.2, 94.0): a negative pitch lifts the eye above the target. Each
    // output may be null when the caller does not need it.
    const float pitch = core->angles[0];
    const float yaw = core->angles[1];
    if (eye != nullptr) {
        eye[0] = core->target[0] + core->distance * std::cos(pitch) * std::sin(yaw);
        eye[1] = core->target[1] + core->distance * -std::sin(pitch);
        eye[2] = core->target[2] + core->distance * std::cos(pitch) * std::cos(yaw);
    }
    if (angles != nullptr)
        std::copy(core->angles, core->angles + 3, angles);
    if (fovRadians != nullptr)
        *fovRadians = core->fov * kDegreesToRadians;
    if (nearZ != nullptr)
        *nearZ = core->nearZ;
    if (farZ != nullptr)
        *farZ = core->farZ;
    if (screenWidth != nullptr)
        *screenWidth = core->screenWidth;
    if (screenHeight != nullptr)
        *screenHeight = core->screenHeight;
    return true;
}

// A null argument leaves its field unchanged. Nothing is marked pending, so gameCameraQuery
// reports the new values at once while the scene camera node is not touched.
void gameCameraSet(const float target[3], const float angles[3], const float* record)
{
    GameCore* core = g_core;
    if (core == nullptr)
        return;
    if (target != nullptr)
        std::copy(target, target + 3, core->target);
    if (angles != nullptr)
        std::copy(angles, angles + 3, core->angles);
    // A distance of 0 is stored as 0.01, which keeps the eye from falling onto the target.
    if (record != nullptr)
        core->distance = std::max(record[0], 0.01f);
}
