/*
 * Covers the screen with a fade or a strip wipe, holds it covered until told to go on, and
 * uncovers it again, one step a frame. A single work record carries the phase, the frame counter,
 * the colour and the optional capture; the start and end calls change this record, and the frame
 * function reads it and draws. A table picks the step functions by effect type, and a cover or
 * uncover step that answers true moves the phase on. partShiftEffectDrawTask has to make the
 * record first; until then the other calls do nothing or report the effect as off.
 */
#include "GameLayer/system/PartShiftEffect.h"

#include <algorithm>

#include "GameLayer/cards/VxMain.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/window/Fade.h"

namespace {

constexpr std::uint32_t kFadeFrames = 16;
constexpr float kStripWidth = 24.0f;
constexpr int kStripCount = 80; // 1920 / 24
// The save indicator's cell of skin texture 0, in the skin's 1024-texel
// reference (the skin texture may be stored at any multiple of it).
constexpr float kIndicatorCell[4] = {832.0f / 1024.0f, 944.0f / 1024.0f, 1.0f, 1.0f};

PartShiftEffectWork* g_partShiftEffectWork = nullptr;

using Step = bool (*)(PartShiftEffectWork& work); // true when the step is done
using Handler = void (*)(PartShiftEffectWork& work);

void drawQuad(PartShiftEffectWork& work, float x0, float y0, float x1, float y1, float alpha)
{
    GptTexture* texture = nullptr;
    // Without a texture the quad is plain colour. With one, each call lifts the channels by an
    // eighth, so black needs eight calls to reach full colour; in a strip wipe every strip drawn
    // is a call.
    if (work.capture != nullptr && work.capture->low.texture != nullptr) {
        // The frozen picture comes up to full colour whatever the effect's colour.
        for (float& c : work.colour)
            c = std::min(1.0f, c + 0.125f);
        texture = work.capture;
    }
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    GptVertex quad[4];
    // Texture coordinates follow the screen position, so each strip shows its own slice of the
    // capture: x from 480 to 504 takes u from 0.25 to 0.2625.
    for (int i = 0; i < 4; ++i)
        quad[i] = {xs[i], ys[i], 0.0f, 1.0f, work.colour[0], work.colour[1], work.colour[2], alpha,
                   xs[i] / 1920.0f, ys[i] / 1080.0f};
    gptDrawPrim(2, quad, 2, texture);
}

void drawFull(PartShiftEffectWork& work, float alpha) { drawQuad(work, 0.0f, 0.0f, 1920.0f, 1080.0f, alpha); }

bool fadeCover(PartShiftEffectWork& work)
{
    // With a duration of 16, alpha runs from 0 to 15/16; the full cover comes from the hold that
    // follows.
    drawFull(work, static_cast<float>(work.counter) / static_cast<float>(work.duration));
    ++work.counter;
    return work.counter >= work.duration;
}

bool fadeUncover(PartShiftEffectWork& work)
{
    // Starts at alpha 1, level with the hold before it, and ends on 1/16.
    drawFull(work, 1.0f - static_cast<float>(work.counter) / static_cast<float>(work.duration));
    ++work.counter;
    return work.counter >= work.duration;
}

// Never done by itself: the hold lasts until partShiftEffectEnd, a reset or a new start changes
// the phase.
bool hold(PartShiftEffectWork& work)
{
    drawFull(work, 1.0f);
    return false;
}

// Each strip grows one pixel a frame, starting one frame after its left neighbour.
bool stripCover(PartShiftEffectWork& work)
{
    // Counted before drawing, so strip 0 is one pixel wide in the first frame. Strip 79 reaches
    // its 24 pixels at count 103, which ends the cover; duration plays no part here.
    ++work.counter;
    float last = 0.0f;
    for (int i = 0; i < kStripCount; ++i) {
        // Widened to a signed type before subtracting, as an unsigned counter smaller than i would
        // wrap to a huge width. The result falls from strip to strip, so the first one not yet
        // started ends the loop.
        auto grown = static_cast<float>(static_cast<std::int64_t>(work.counter) - i);
        if (grown <= 0.0f)
            break;
        float x = work.stripWidth * static_cast<float>(i);
        drawQuad(work, x, 0.0f, x + std::min(grown, work.stripWidth), 1080.0f, 1.0f);
        last = grown;
        if (i == kStripCount - 1)
            return last >= work.stripWidth;
    }
    return false;
}

bool stripUncover(PartShiftEffectWork& work)
{
    ++work.counter;
    float shrunk = 0.0f;
    for (int i = 0; i < kStripCount; ++i) {
        // A strip loses its left side first while its right edge stays put: at count 10, strip 0
        // covers x from 10 to 24 and strip 10 is still whole.
        shrunk = static_cast<float>(static_cast<std::int64_t>(work.counter) - i);
        float x = work.stripWidth * static_cast<float>(i);
        if (shrunk <= 0.0f)
            drawQuad(work, x, 0.0f, x + work.stripWidth, 1080.0f, 1.0f);
        else if (shrunk < work.stripWidth)
            drawQuad(work, x + shrunk, 0.0f, x + work.stripWidth, 1080.0f, 1.0f);
    }
    // After the loop, shrunk belongs to the rightmost strip, which is the last to go; once it has
    // lost its full width nothing is left to draw.
    return shrunk >= work.stripWidth;
}

void setColour(PartShiftEffectWork& work, float r, float g, float b)
{
    work.colour[0] = r;
    work.colour[1] = g;
    work.colour[2] = b;
}

void startBlack(PartShiftEffectWork& work) { setColour(work, 0.0f, 0.0f, 0.0f); }
void startWhite(PartShiftEffectWork& work) { setColour(work, 1.0f, 1.0f, 1.0f); }
void startPink(PartShiftEffectWork& work) { setColour(work, 1.0f, 0.4f, 0.9f); }
void startStrips(PartShiftEffectWork& work)
{
    setColour(work, 0.0f, 0.0f, 0.0f);
    work.stripWidth = kStripWidth;
}

// Cover and uncover count through the same field, so it must go back to 0 here.
void beginEnd(PartShiftEffectWork& work)
{
    work.phase = kPartShiftUncover;
    work.counter = 0;
    work.duration = kFadeFrames;
}

struct HandlerSet {
    Handler start;
    Handler end;
    Step cover;
    Step uncover;
    Step hold;
};
// Indexed by the effect type, so the rows must stay in the order of PartShiftEffectType. The three
// fades differ only in their start colour.
constexpr HandlerSet kHandlers[4] = {
    {startBlack, beginEnd, fadeCover, fadeUncover, hold},
    {startWhite, beginEnd, fadeCover, fadeUncover, hold},
    {startPink, beginEnd, fadeCover, fadeUncover, hold},
    {startStrips, beginEnd, stripCover, stripUncover, hold},
};

const HandlerSet& handlersOf(const PartShiftEffectWork& work)
{
    return kHandlers[work.type >= 0 && work.type < 4 ? work.type : 0];
}

void initRecord(PartShiftEffectWork& work)
{
    work.phase = kPartShiftCover;
    work.counter = 0;
    work.duration = kFadeFrames;
    setColour(work, 1.0f, 1.0f, 1.0f);
}

void startEffect(PartShiftEffectWork& work, std::int32_t type)
{
    // A request left over from an earlier effect would end the new hold on its first frame.
    work.flags &= ~kPartShiftFlagEndRequested;
    // Stored before handlersOf is called, which picks the row from it; a type outside 0 to 3
    // becomes black.
    work.type = type >= 0 && type < 4 ? type : 0;
    initRecord(work);
    handlersOf(work).start(work);
    // A capture already taken is shown at full colour from its first frame, so white replaces the
    // colour the start handler has just set.
    if (work.capture != nullptr)
        setColour(work, 1.0f, 1.0f, 1.0f);
}

// Pointer and flag are cleared together, so a second call finds nothing to release.
void releaseCapture(PartShiftEffectWork& work)
{
    if (work.capture != nullptr)
        gptReleaseTexture(work.capture);
    work.capture = nullptr;
    work.flags &= ~kPartShiftFlagCapture;
}

void drawIndicator(PartShiftEffectWork& work)
{
    // Alpha stays at 1 while the flag is set. After that it loses a sixteenth a frame: 15/16 in
    // the first frame, 0 in the sixteenth, and the clamp below keeps it there.
    work.indicatorAlpha = (work.flags & kPartShiftFlagIndicator) != 0 ? 1.0f : work.indicatorAlpha - 0.0625f;
    if (work.indicatorAlpha < 0.0f) {
        work.indicatorAlpha = 0.0f;
        return;
    }
    if (work.indicatorAlpha <= 0.0f)
        return;
    VxMainWork* cards = VxMainGetWork();
    GptTexture* skin = cards != nullptr ? cards->textures[kVxSkinTextureSlot] : nullptr;
    // Alpha has already moved by now, so the fade-out runs on even while the skin cannot be drawn.
    if (skin == nullptr || skin->low.texture == nullptr || skin->low.width == 0 || skin->low.height == 0)
        return;
    // The cell is 192 x 80 reference texels and the rectangle 384 x 160 pixels, so it is drawn at
    // twice its reference size.
    const float* r = kIndicatorRect;
    const float xs[4] = {r[0], r[2], r[2], r[0]};
    const float ys[4] = {r[1], r[1], r[3], r[3]};
    const float us[4] = {kIndicatorCell[0], kIndicatorCell[2], kIndicatorCell[2], kIndicatorCell[0]};
    const float vs[4] = {kIndicatorCell[1], kIndicatorCell[1], kIndicatorCell[3], kIndicatorCell[3]};
    GptVertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = {xs[i], ys[i], 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, work.indicatorAlpha, us[i], vs[i]};
    gptDrawPrim(2, quad, 2, skin);
}

} // namespace

CRenderTarget* partShiftEffectDrawTask()
{
    if (g_partShiftEffectWork != nullptr)
        return g_partShiftEffectWork->target;
    g_partShiftEffectWork = static_cast<PartShiftEffectWork*>(
        GameMemory::allocResource(sizeof(PartShiftEffectWork), "memPartShiftEffect"));
    if (g_partShiftEffectWork == nullptr)
        return nullptr;
    // Without a task manager the work and the target are still made, but no task runs the frames.
    if (TaskRoots::manager != nullptr)
        g_partShiftEffectWork->task = TaskRoots::manager->createTask(TaskRoots::work, kTaskCreateNoCreateCall | kTaskCreateNoDestroyCall,
                                                      "partShiftEffectDrawTask", 80000, -150000,
                                                      partShiftEffectTaskProc, nullptr);
    RenderTargetDesc desc = {kCaptureWidth, kCaptureHeight, 0, 0, 0};
    g_partShiftEffectWork->target = createRenderTarget(&desc);
    // partScreenShotTexture tests this flag, so a failed target means no captures while the plain
    // colour effects still work.
    if (g_partShiftEffectWork->target != nullptr)
        g_partShiftEffectWork->flags |= kPartShiftFlagTarget;
    // The screen fades take their captures through this effect.
    FadeCaptureHooks capture;
    capture.request = partScreenShotTexture;
    capture.ready = partShiftEffectIsCaptureReady;
    fadeSetCaptureHooks(capture);
    return g_partShiftEffectWork->target;
}

void partShiftEffectRelease()
{
    if (g_partShiftEffectWork == nullptr)
        return;
    // The task goes before the record that its frames read. Capture and target are released while
    // the record still holds their pointers, and the record itself is freed after them.
    if (g_partShiftEffectWork->task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(g_partShiftEffectWork->task);
    releaseCapture(*g_partShiftEffectWork);
    releaseRenderTarget(&g_partShiftEffectWork->target);
    GameMemory::freeResource(g_partShiftEffectWork);
    g_partShiftEffectWork = nullptr;
    fadeSetCaptureHooks(FadeCaptureHooks{});
}

PartShiftEffectWork* partShiftEffectGetWork() { return g_partShiftEffectWork; }

std::int32_t partShiftEffectTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute)
        partShiftEffectFrame();
    return kTaskResultContinue;
}

void partShiftEffectFrame()
{
    if (g_partShiftEffectWork == nullptr)
        return;
    PartShiftEffectWork& work = *g_partShiftEffectWork;
    gptResetWorldMatrix();
    gptSetPrimShader(0);
    gptSetCullMode(0);
    gptSetDepthMode(4, 1);
    const HandlerSet& handlers = handlersOf(work);
    switch (work.phase) {
    case kPartShiftCover:
        // Readiness is tested first, so a capture still without its texture keeps the counter
        // still and the cover undrawn. The hold draws from the next frame on.
        if (partShiftEffectIsCaptureReady() && handlers.cover(work))
            work.phase = kPartShiftHold;
        break;
    case kPartShiftHold:
        handlers.hold(work);
        // Looked at after drawing, so a request made during the cover still gets one fully covered
        // frame before the uncover starts.
        if ((work.flags & kPartShiftFlagEndRequested) != 0)
            partShiftEffectEnd();
        break;
    case kPartShiftUncover:
        if (handlers.uncover(work)) {
            // The capture is kept up to this point because the uncover steps draw with it.
            work.phase = kPartShiftOff;
            partShiftEffectDropCapture();
        }
        break;
    default:
        break;
    }
    // Outside the switch, so the indicator also shows while the effect is off, and lies over the
    // cover when it is not.
    drawIndicator(work);
}

void partShiftEffectStart(std::int32_t type)
{
    if (g_partShiftEffectWork != nullptr && g_partShiftEffectWork->phase == kPartShiftOff)
        startEffect(*g_partShiftEffectWork, type);
}

void partShiftEffectStartNoCapture(std::int32_t type)
{
    if (g_partShiftEffectWork == nullptr)
        return;
    // Restarts the record even in the middle of another effect. A capture that already exists is
    // kept, and the hold then shows it.
    startEffect(*g_partShiftEffectWork, type);
    g_partShiftEffectWork->phase = kPartShiftHold; // covered at once
}

void partShiftEffectEnd()
{
    if (g_partShiftEffectWork == nullptr)
        return;
    if (g_partShiftEffectWork->phase == kPartShiftHold) {
        handlersOf(*g_partShiftEffectWork).end(*g_partShiftEffectWork);
        g_partShiftEffectWork->flags &= ~kPartShiftFlagEndRequested;
    } else {
        // Only noted for the hold to find. A request made while the effect is off comes to
        // nothing, as the next start clears it.
        g_partShiftEffectWork->flags |= kPartShiftFlagEndRequested;
    }
}

void partShiftEffectReset()
{
    // Just the phase changes. The capture stays until it is dropped, replaced or released with the
    // work.
    if (g_partShiftEffectWork != nullptr)
        g_partShiftEffectWork->phase = kPartShiftOff;
}

// Without the work the effect counts as off, and so as steady too, which lets code that waits for
// it go on.
bool partShiftEffectIsOff() { return g_partShiftEffectWork == nullptr || g_partShiftEffectWork->phase == kPartShiftOff; }
bool partShiftEffectIsHolding() { return g_partShiftEffectWork != nullptr && g_partShiftEffectWork->phase == kPartShiftHold; }
bool partShiftEffectIsSteady() { return partShiftEffectIsOff() || partShiftEffectIsHolding(); }

bool partShiftEffectIsCaptureReady()
{
    // Having no capture counts as ready; otherwise a plain colour cover would never begin.
    return g_partShiftEffectWork == nullptr || g_partShiftEffectWork->capture == nullptr || g_partShiftEffectWork->capture->low.texture != nullptr;
}

void partScreenShotTexture()
{
    if (g_partShiftEffectWork == nullptr)
        return;
    PartShiftEffectWork& work = *g_partShiftEffectWork;
    // The old capture goes even when no new one can be made, so a later effect does not show an
    // outdated screen.
    releaseCapture(work);
    if ((work.flags & kPartShiftFlagTarget) == 0)
        return;
    // The same 720 x 408 as the target; drawQuad stretches it over the full 1920 x 1080.
    work.capture = gptCreateTexture("partScreenShotTexture", kCaptureWidth, kCaptureHeight);
    if (work.capture == nullptr)
        return;
    work.flags |= kPartShiftFlagCapture;
    if (work.capture->low.texture != nullptr)
        renderEnvRequestScreenShot(work.target, work.capture->low.texture);
}

void partShiftEffectDropCapture()
{
    if (g_partShiftEffectWork != nullptr)
        releaseCapture(*g_partShiftEffectWork);
}

void partShiftEffectSetIndicator(bool on)
{
    if (g_partShiftEffectWork == nullptr)
        return;
    if (on)
        g_partShiftEffectWork->flags |= kPartShiftFlagIndicator;
    else
        g_partShiftEffectWork->flags &= ~kPartShiftFlagIndicator;
}
