/*
 * Runs full-screen colour fades in a fixed set of slots, whose alpha moves in a straight line to a
 * target over a number of frames. The start functions only write slot state; the draw task's
 * execute phase calls fadeDrawFrame, which advances the slots and draws those with alpha above 0,
 * later slots over earlier ones. A screenshot fade first waits until the capture hooks report
 * ready. Slots, hooks and task pointer share one record, and fadeTaskStart needs the task manager
 * to exist.
 */
#include "SystemLayer/window/Fade.h"

#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"

namespace {

struct FadeWork {
    FadeSlot slots[kFadeSlotCount];
    Task* task;
    FadeCaptureHooks capture;
};
FadeWork g_fade{};

bool validSlot(std::int32_t slot) { return slot >= 0 && slot < kFadeSlotCount; }

// Starts from the current values, so a fade begun halfway through another does not jump: from
// alpha 0.4 it runs from 0.4 to the new target. The colour target equals the current colour, so
// only alpha changes.
void startSlot(FadeSlot& slot, std::int32_t frames, float alpha)
{
    slot.frame = 0;
    slot.duration = frames;
    for (int c = 0; c < 4; ++c)
        slot.start[c] = slot.current[c];
    for (int c = 0; c < 3; ++c)
        slot.target[c] = slot.current[c];
    slot.target[3] = alpha;
    if (frames <= 0) {
        // No frames to run: the slot is at its target at once.
        slot.state = kFadeIdle;
        slot.current[3] = alpha;
        return;
    }
    slot.state = kFadeRunning;
}

void startScreen(std::int32_t frames, float red, float green, float blue, float alpha)
{
    FadeSlot& slot = g_fade.slots[kFadeScreenSlot];
    // The colour must be set before startSlot, which copies it into both start and target.
    slot.current[0] = red;
    slot.current[1] = green;
    slot.current[2] = blue;
    startSlot(slot, frames, alpha);
}

void advance(FadeSlot& slot)
{
    if (slot.state == kFadeWaitingForCapture) {
        if (g_fade.capture.request != nullptr)
            g_fade.capture.request();
        // Without a ready hook the capture counts as ready. Otherwise the slot stays as it is and
        // request is called again next frame.
        if (g_fade.capture.ready != nullptr && !g_fade.capture.ready())
            return;
        // A zero-frame fade has already reached its target: it only waited for the capture.
        slot.state = slot.duration > 0 ? kFadeRunning : kFadeIdle;
    }
    if (slot.state != kFadeRunning)
        return;
    // A slot released from waiting gets here in the same call, so its first step is taken in that
    // frame.
    ++slot.frame;
    if (slot.frame >= slot.duration) {
        slot.state = kFadeIdle;
        // Copying the target ends the fade on the exact values, without rounding left over.
        for (int c = 0; c < 4; ++c)
            slot.current[c] = slot.target[c];
        return;
    }
    // Over 10 frames from alpha 0 to 1, the third call gives t = 0.3 and alpha 0.3. The duration
    // is above 0 here because shorter fades never reach the running state.
    float t = static_cast<float>(slot.frame) / static_cast<float>(slot.duration);
    for (int c = 0; c < 4; ++c)
        slot.current[c] = slot.start[c] + (slot.target[c] - slot.start[c]) * t;
}

void draw(const FadeSlot& slot)
{
    GptVertex quad[4] = {};
    quadSetRect(quad, sizeof(quad), 0.0f, 0.0f, 1.0f, 1920.0f, 1080.0f);
    for (GptVertex& v : quad) {
        v.r = slot.current[0];
        v.g = slot.current[1];
        v.b = slot.current[2];
        v.a = slot.current[3];
    }
    gptDrawPrim(2, quad, 2, nullptr);
}

} // namespace

void fadeSetCaptureHooks(const FadeCaptureHooks& hooks) { g_fade.capture = hooks; }

void fadeTaskStart()
{
    if (g_fade.task != nullptr || TaskRoots::manager == nullptr)
        return;
    g_fade.task =
        TaskRoots::manager->createTask(TaskRoots::work, 0, "FADE_DRAW_TASK", 0, -5100, fadeDrawTaskProc, nullptr);
}

std::int32_t fadeDrawTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    // Forgetting the destroyed task lets fadeTaskStart create a new one.
    if (phase == kTaskPhaseDestroy)
        g_fade.task = nullptr;
    if (phase == kTaskPhaseExecute)
        fadeDrawFrame();
    return kTaskResultContinue;
}

void fadeDrawFrame()
{
    gptResetWorldMatrix();
    gptSetPrimShader(0);
    gptSetCullMode(0);
    gptSetDepthMode(8, 1);
    for (FadeSlot& slot : g_fade.slots) {
        advance(slot);
        if (slot.current[3] > 0.0f)
            draw(slot);
    }
}

void fadeInScreen(std::int32_t frames, float red, float green, float blue)
{
    startScreen(frames, red, green, blue, 0.0f);
}

void fadeOutScreen(std::int32_t frames, float red, float green, float blue)
{
    startScreen(frames, red, green, blue, 1.0f);
}

std::int32_t fadeStart(std::int32_t slot, std::int32_t frames, float alpha)
{
    if (!validSlot(slot))
        return 0;
    startSlot(g_fade.slots[slot], frames, alpha);
    return 1;
}

// Meant for a slot at rest: a running one recalculates its colour from start and target at the
// next advance.
std::int32_t fadeSetColor(std::int32_t slot, float red, float green, float blue)
{
    if (!validSlot(slot))
        return 0;
    FadeSlot& s = g_fade.slots[slot];
    s.current[0] = red;
    s.current[1] = green;
    s.current[2] = blue;
    return 1;
}

std::int32_t fadeStartScreenshot(std::int32_t slot, std::int32_t frames, float alpha)
{
    if (!validSlot(slot))
        return 0;
    startSlot(g_fade.slots[slot], frames, alpha);
    // Set after startSlot so that it replaces the running or idle state. With 0 frames the alpha
    // is already at its target while the slot waits.
    g_fade.slots[slot].state = kFadeWaitingForCapture;
    return 1;
}

// An invalid slot is reported as not idle, so a loop that waits for idle needs a valid number.
bool fadeIsIdle(std::int32_t slot) { return validSlot(slot) && g_fade.slots[slot].state == kFadeIdle; }

bool fadeAlphaAbove(std::int32_t slot, float x) { return validSlot(slot) && g_fade.slots[slot].current[3] > x; }

bool fadeIsOpaque(std::int32_t slot)
{
    return validSlot(slot) && g_fade.slots[slot].state == kFadeIdle && g_fade.slots[slot].current[3] >= 1.0f;
}

const FadeSlot* fadeGetSlot(std::int32_t slot) { return validSlot(slot) ? &g_fade.slots[slot] : nullptr; }

void fadeResetAll()
{
    if (g_fade.task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(g_fade.task);
    // Also clears the capture hooks, so after a reset both the hooks and the task have to be set
    // up again.
    g_fade = FadeWork{};
}

std::int32_t quadSetRect(GptVertex* vertices, std::uint32_t bufferSize, float x, float y, float z, float width,
                         float height)
{
    if (vertices == nullptr || bufferSize < 4 * sizeof(GptVertex))
        return -1;
    // The corners go round the rectangle, not in the zigzag order of a triangle strip.
    const float xs[4] = {x, x + width, x + width, x};
    const float ys[4] = {y, y, y + height, y + height};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = xs[i];
        vertices[i].y = ys[i];
        vertices[i].z = z;
        vertices[i].w = 1.0f;
    }
    return 2;
}
