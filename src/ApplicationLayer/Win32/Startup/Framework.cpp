#include "ApplicationLayer/Win32/Startup/Framework.h"

#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

CFramework::~CFramework() = default;

bool CFramework::start()
{
    VxPad_Init(2);
    // Layouts take the mouse as the front panel's touch.
    touchPanelInit();
    // Without its memories and texture pool nothing can be drawn: start-up stops.
    if (!gptInit())
        return false;
    if (TaskRoots::manager != nullptr)
        TaskRoots::manager->createTask(TaskRoots::work, 0, "GameStarter", 0, 0, gameStarterTaskProc, nullptr);
    return true;
}

void CFramework::shutdown()
{
    gameShutdown();
    kvSystemTerm();
    touchPanelTerm();
    VxPad_Term();
}

void CFramework::beginFrame() { gptFrameReset(); }

// The pad, then the touch panels: the mouse held over the picture is the
// front panel's touch, and the panels' gestures move on once a frame.
void CFramework::updateInput()
{
    VxPad_Update(60.0f, 0);
    touchPanelReportPointer(mouseStateGet());
    touchPanelUpdate();
}

bool CFramework::isRunning() { return true; }
