#include "GameLayer/cards/VxMain.h"

#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"

namespace {

VxMainWork* g_work = nullptr;

// The card layer's per-frame hooks; its screens hang their work under them.
std::int32_t cardFrameTaskProc(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

} // namespace

void VxMain()
{
    if (g_work != nullptr)
        return;
    g_work = static_cast<VxMainWork*>(GameMemory::allocInterface(sizeof(VxMainWork), "VxMainWork"));
}

VxMainWork* VxMainGetWork() { return g_work; }

void VxMainSetupLayout()
{
    if (g_work == nullptr || TaskRoots::manager == nullptr || g_work->fastTask != nullptr)
        return;
    TaskManager* manager = TaskRoots::manager;
    g_work->fastTask = manager->createTask(TaskRoots::work, 0, "VxMdGameFast", 0, 1, cardFrameTaskProc, nullptr);
    g_work->slowTask =
        manager->createTask(TaskRoots::work, 0, "VxMdGameSlow", 0, -200000, cardFrameTaskProc, nullptr);
}

void VxMainRelease()
{
    if (g_work == nullptr)
        return;
    if (TaskRoots::manager != nullptr) {
        TaskRoots::manager->killTask(g_work->fastTask);
        TaskRoots::manager->killTask(g_work->slowTask);
    }
    for (GptTexture*& texture : g_work->textures) {
        if (texture != nullptr)
            gptReleaseTexture(texture);
        texture = nullptr;
    }
    GameMemory::freeInterface(g_work);
    g_work = nullptr;
}

void VxQueueCardShine(int pair, float a, float b)
{
    if (g_work == nullptr || pair < 0 || pair > 1)
        return;
    gptDrawHoloEffect(g_work->textures[kVxShineNormalSlot + pair], g_work->textures[kVxShineColourSlot + pair], a, b);
}
