#include "SystemLayer/window/WndTasks.h"

#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/window/Wnd.h"

namespace {

constexpr std::int32_t kResidentTaskType = 80000;
constexpr std::uint32_t kNoCalls = kTaskCreateNoCreateCall | kTaskCreateNoDestroyCall;

} // namespace

std::int32_t wndExecTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute)
        wndUpdateAll(gfxGetAverageFps());
    return kTaskResultContinue;
}

std::int32_t wndExecMsgTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute)
        wndSendFrameMessage();
    return kTaskResultContinue;
}

std::int32_t wndRenderTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute) {
        gptSetRenderPass(kGptMode2D, -1);
        gptSetWorldMatrix(nullptr);
        wndDrawAll(gfxGetAverageFps());
        gptFlush();
        // The flush's full reset leaves pass 0, the background behind the 3D
        // scene, selected. The tasks after the window task (the popups at
        // -100001 and -100002, the card layer's draw tasks at -110000) are
        // to show over the windows and every screen, so the 2D screen pass
        // is selected again for them; "DrawWinFront" switches on to pass 4.
        gptSetRenderPass(kGptMode2D, -1);
    }
    return kTaskResultContinue;
}

bool wndCreateTasks(TaskManager* manager, Task* windowTask)
{
    if (manager == nullptr || windowTask == nullptr)
        return false;
    bool exec = manager->createTask(TaskRoots::work, kNoCalls, "WindowExec", kResidentTaskType, -900, wndExecTaskProc,
                                    nullptr) != nullptr;
    bool message = manager->createTask(TaskRoots::work, kNoCalls, "WindowExecMsg", kResidentTaskType, -1,
                                       wndExecMsgTaskProc, nullptr) != nullptr;
    bool render = manager->createTask(windowTask, kNoCalls, "WindowRender", kResidentTaskType, 0, wndRenderTaskProc,
                                      nullptr) != nullptr;
    return exec && message && render;
}
