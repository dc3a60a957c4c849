// TFADE_TASK: while the game waits on the save service, the screen shows
// resident texture 1 over the whole 1920 x 1080 screen, dimmed by a black
// rectangle of alpha 0.6, drawn every frame by a task of priority -5000. The
// town's training uses the same task name for an opaque black screen.
#pragma once

#include <cstdint>

struct Task;

// Creates the task; null when it cannot be made.
Task* dimTaskStart();
// The opaque black screen, drawn by a task of the given priority; null when
// it cannot be made.
Task* blackTaskStart(std::int32_t priority);
// Ends the task when there is one and clears the handle.
void dimTaskEnd(Task*& task);
// One frame's drawing (the task's work; image tests).
void dimTaskDraw();
