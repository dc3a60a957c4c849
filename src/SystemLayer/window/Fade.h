// Screen fades: seven slots of full-screen coloured quads drawn every frame
// by one task, FADE_DRAW_TASK, over what the frame has drawn so far (later
// slots over earlier ones). Slot 6 is the screen fade with its own start
// functions; slots 0 to 5 are general fade layers (flashes, blackouts).
//
// A slot keeps its colour when it goes idle and is drawn while its alpha is
// above 0, so a screen faded out stays covered until it is faded in again.
// A start on a running slot restarts from the slot's current colour and
// alpha, so a fade can turn round midway without a jump.
#pragma once

#include <cstdint>

class TaskManager;
struct Task;
struct GptVertex;

inline constexpr int kFadeSlotCount = 7;
inline constexpr int kFadeScreenSlot = 6;

enum FadeState : std::int32_t {
    kFadeIdle = 0,
    kFadeRunning = 2,
    kFadeWaitingForCapture = 5,
};

struct FadeSlot {
    std::int32_t frame;    // frames run since the start
    std::int32_t duration; // frames
    std::int32_t state;    // FadeState
    float target[4];       // red, green, blue, alpha at the end
    float start[4];        // at the start
    float current[4];      // drawn this frame
};

// The screen capture that fadeStartScreenshot waits for (the part-transition
// effect owns it): request asks for a new capture of the next frame, ready
// tells when it can be drawn. Without hooks a capture counts as ready.
struct FadeCaptureHooks {
    void (*request)() = nullptr;
    bool (*ready)() = nullptr;
};
void fadeSetCaptureHooks(const FadeCaptureHooks& hooks);

// Creates FADE_DRAW_TASK under the work root (priority -5100) once.
void fadeTaskStart();
std::int32_t fadeDrawTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
// One frame of the task's work: advance every slot and draw the visible ones
// into the current 2D pass.
void fadeDrawFrame();

// Slot 6 from its current alpha to 0 (in) or 1 (out), in the given colour.
void fadeInScreen(std::int32_t frames, float red, float green, float blue);
void fadeOutScreen(std::int32_t frames, float red, float green, float blue);
// From the slot's current colour and alpha to the target alpha; 1, or 0 for a
// slot outside 0..6 (nothing changes).
std::int32_t fadeStart(std::int32_t slot, std::int32_t frames, float alpha);
std::int32_t fadeSetColor(std::int32_t slot, float red, float green, float blue);
// As fadeStart, after a capture of the current screen.
std::int32_t fadeStartScreenshot(std::int32_t slot, std::int32_t frames, float alpha);

bool fadeIsIdle(std::int32_t slot);
bool fadeAlphaAbove(std::int32_t slot, float x);
bool fadeIsOpaque(std::int32_t slot);

// The slot record (null outside 0..6), and every slot back to transparent and
// idle with no task (tests).
const FadeSlot* fadeGetSlot(std::int32_t slot);
void fadeResetAll();

// Positions four 40-byte vertices at (x, y), (x + w, y), (x + w, y + h),
// (x, y + h) with z and w = 1, leaving colour and texture coordinates; 2, or
// -1 (nothing written) when the buffer holds less than 160 bytes.
std::int32_t quadSetRect(GptVertex* vertices, std::uint32_t bufferSize, float x, float y, float z, float width,
                         float height);
