#include "GameLayer/front/DimTask.h"

#include "GameLayer/system/LayoutUtil.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/window/Fade.h"

namespace {

constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;
constexpr float kDimAlpha = 0.6f;

// A black quad over the screen at that alpha, drawn in front of what the
// frame drew before it.
void drawBlack(float alpha)
{
    gptResetWorldMatrix();
    gptSetPrimShader(0);
    gptSetCullMode(0);
    gptSetDepthMode(8, 1);
    GptVertex quad[4] = {};
    quadSetRect(quad, sizeof(quad), 0.0f, 0.0f, 1.0f, kScreenWidth, kScreenHeight);
    for (GptVertex& v : quad)
        v.a = alpha;
    gptDrawPrim(2, quad, 2, nullptr);
}

std::int32_t dimTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute)
        dimTaskDraw();
    return kTaskResultContinue;
}

std::int32_t blackTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute)
        drawBlack(1.0f);
    return kTaskResultContinue;
}

} // namespace

void dimTaskDraw()
{
    drawResidentSprite(1, 0.0f, 0.0f, kScreenWidth, kScreenHeight, 0.0f, 0.0f, kScreenWidth, kScreenHeight);
    // The sprite leaves its own depth test behind, under which the black
    // quad (farther than the sprite) would not draw: the quad's state is set
    // after it.
    drawBlack(kDimAlpha);
}

Task* dimTaskStart()
{
    if (TaskRoots::manager == nullptr)
        return nullptr;
    return TaskRoots::manager->createTask(TaskRoots::work, 0, "TFADE_TASK", 0, -5000, dimTaskProc, nullptr);
}

Task* blackTaskStart(std::int32_t priority)
{
    if (TaskRoots::manager == nullptr)
        return nullptr;
    return TaskRoots::manager->createTask(TaskRoots::work, 0, "TFADE_TASK", 0, priority, blackTaskProc, nullptr);
}

void dimTaskEnd(Task*& task)
{
    if (task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(task);
    task = nullptr;
}
