// The window system's three per-frame tasks, made under the platform's
// "Window" task when it is created:
//   "WindowExecMsg" (work root, priority -1): the frame message pass;
//   "WindowExec"    (work root, priority -900): the update pass;
//   "WindowRender"  (child of "Window", priority 0): the draw pass inside the
//                   2D pass 3 with the identity world matrix, then a flush;
//                   pass 3 stays selected for the tasks after "Window".
// Each runs its pass in the execute phase with the device's frame rate and
// returns 0; they are made without create and destroy calls.
#pragma once

#include <cstdint>

class TaskManager;
struct Task;

std::int32_t wndExecTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t wndExecMsgTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t wndRenderTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

// Makes the three tasks (work root from TaskRoots, "WindowRender" under the
// given "Window" task); false when any of them cannot be made.
bool wndCreateTasks(TaskManager* manager, Task* windowTask);
