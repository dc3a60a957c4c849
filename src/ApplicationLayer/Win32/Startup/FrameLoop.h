// The main thread's fixed-rate loop, from the end of start-up until the quit
// flag is seen.
//
// Each turn: wait for the next 1/60-second period (g_timeFPS), hand at most
// one window message to the window procedure, then
//   quit flag set      -> leave the loop;
//   paused             -> sleep 1 ms, no frame;
//   resume hold left   -> count it down, sleep 1 ms, no frame;
//   otherwise          -> run one frame body, always in this order:
//     CFramework::beginFrame, CFramework::isRunning, CFramework::updateInput,
//     the whole task tree (phase 2: "gtfWork" then "gtfRender"), the system
//     callbacks, scene-graph update, render-environment swap, scene-graph
//     render, graphics end of frame, present (fence and swap), HID update,
//     message dispatch, texture-pool upkeep, file completions, the periodic
//     memory report, the store client's callbacks.
// Pausing stops everything in the frame body (input, tasks, drawing,
// presentation, file completions) but never the pacing or the message pump.
#pragma once

class CFramework;

enum class FrameTurn { Quit, Paused, Holding, Ran };

// One turn (pacing included); keepRunning takes CFramework::isRunning when a
// frame body ran.
FrameTurn frameLoopTurn(CFramework& framework, bool& keepRunning);

// Runs one frame body.
bool frameRunBody(CFramework& framework);

// Records the time, paces at 60 frames per second and runs turns until the
// quit flag (or isRunning false).
void frameLoopRun(CFramework& framework);
