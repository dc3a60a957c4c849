#include "ApplicationLayer/Win32/Startup/FrameLoop.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/HumanInterfaceDevice.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "ApplicationLayer/Win32/Store/StoreClient.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/MessageManager.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/TimeFPS.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/SceneGraph.h"

bool frameRunBody(CFramework& framework)
{
    // Loads started by the last frame's pump have had the frame's wait to
    // come in: finishing them here, before the tasks run, lets a task that
    // waits for a file see it a frame sooner, and a task that loads files
    // one after another start the next one in this frame.
    fsoPump();
    framework.beginFrame();
    bool keepRunning = framework.isRunning();
    framework.updateInput();
    if (TaskRoots::manager != nullptr)
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    systemCallbackRunAll();
    sceneGraphUpdate();
    renderEnvSwap();
    sceneGraphRender();
    gfxEndFrame();
    gfxUnbindShaderSet(); // the first step of presenting
    libWinPresent();
    hidUpdate();
    messageManagerDispatch();
    gptUpdateTextures();
    fsoPump();
    libWinReportMemory();
    St_RunCallbacks();
    return keepRunning;
}

FrameTurn frameLoopTurn(CFramework& framework, bool& keepRunning)
{
    g_timeFPS.wait(true);
    libWinPumpMessage();
    // Quit comes first, so a quit request during a pause still ends the loop.
    if (libWinIsQuitRequested())
        return FrameTurn::Quit;
    if (libWinIsPaused()) {
        libWinPauseWait();
        return FrameTurn::Paused;
    }
    if (libWinGetResumeHold() > 0) {
        libWinResumeWait();
        return FrameTurn::Holding;
    }
    keepRunning = frameRunBody(framework);
    return FrameTurn::Ran;
}

void frameLoopRun(CFramework& framework)
{
    g_timeFPS.wait(false);
    g_timeFPS.setFPS(60.0f);
    bool keepRunning = true;
    while (keepRunning && frameLoopTurn(framework, keepRunning) != FrameTurn::Quit) {
    }
}
