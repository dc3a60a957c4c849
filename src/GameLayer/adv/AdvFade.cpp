/*
 * Keeps one full-screen fade in a task-owned block and draws it from a second task. advFadeStart
 * picks the kind and aims the level, the manager task's ordinary frames move the level through
 * advFadeStep, and the draw task reads the same block to paint it with advFadeDraw. Colour and
 * level are kept apart, so either may change while the other stands. The block must exist before
 * the draw task is made and must outlive it.
 */
#include "GameLayer/adv/AdvFade.h"

#include <algorithm>

#include "GameLayer/adv/AdvResource.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

constexpr float kDoubleWidth = 3840.0f;
constexpr float kDoubleHeight = 2160.0f;
constexpr std::int32_t kAdvFadeDrawPriority = 110; // over the stills (120), under the KV effects
constexpr std::int32_t kLastLevelKind = 7;  // kinds above move no level
constexpr float kSkipSpeed = 4.0f;

enum FadeKind : std::int32_t {
    kFadeColour = 0,
    kFadeWipeCentre = 1,
    kFadeWipeDown = 2,
    kFadeWipeUp = 3,
    kFadeWipeRight = 4, // from the left
    kFadeWipeLeft = 5,  // from the right
    kFadeColourPlain = 7,
};

std::int32_t advFadeDrawTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseExecute)
        if (const auto* work = static_cast<const AdvFadeWork*>(manager->getTaskData(task)))
            advFadeDraw(*work);
    return kTaskResultContinue;
}

GptVertex corner(float x, float y, const AdvFadeWork& fade, float alpha)
{
    return {x, y, 0.0f, 1.0f, fade.red, fade.green, fade.blue, alpha, 0.0f, 0.0f};
}

void drawState()
{
    gptResetWorldMatrix();
    gptSetPrimShader(kGptBlendMix);
    gptSetCullMode(0);
    gptSetDepthMode(0, 0);
}

// The wipes: A turns opaque over the first half of the level, B over the
// second; the alpha is interpolated across each triangle.
void drawWipe(const AdvFadeWork& fade)
{
    // For example, level 0.25 gives a = 0.5 and b = 0, level 0.5 gives 1 and 0, and level 0.75
    // gives 1 and 0.5. The clamps hold b at 0 in the first half and a at 1 in the second.
    const float level = fade.level.current;
    const float a = std::clamp(2.0f * level, 0.0f, 1.0f);
    const float b = std::clamp(2.0f * level - 1.0f, 0.0f, 1.0f);
    const float w = kDoubleWidth;
    const float h = kDoubleHeight;
    // Corner alphas: top-left, top-right, bottom-right, bottom-left.
    float tl = a, tr = a, br = b, bl = b;
    switch (fade.kind) {
    case kFadeWipeCentre: {
        const GptVertex centre = corner(w / 2.0f, h / 2.0f, fade, a);
        const GptVertex tlv = corner(0, 0, fade, b), trv = corner(w, 0, fade, b);
        const GptVertex brv = corner(w, h, fade, b), blv = corner(0, h, fade, b);
        // Four triangles share the centre, which takes a while the corners take b, so the middle
        // covers the scene first.
        const GptVertex fan[12] = {centre, tlv, trv, centre, trv, brv, centre, brv, blv, centre, blv, tlv};
        gptDrawPrim(kGptTriangles, fan, 4, nullptr);
        return;
    }
    // The initial values already put a on the top corners and b on the bottom ones.
    case kFadeWipeDown:
        break;
    case kFadeWipeUp:
        tl = tr = b;
        br = bl = a;
        break;
    case kFadeWipeRight:
        tl = bl = a;
        tr = br = b;
        break;
    default: // kFadeWipeLeft
        tl = bl = b;
        tr = br = a;
        break;
    }
    const GptVertex tlv = corner(0, 0, fade, tl), trv = corner(w, 0, fade, tr);
    const GptVertex brv = corner(w, h, fade, br), blv = corner(0, h, fade, bl);
    const GptVertex quad[6] = {tlv, trv, brv, tlv, brv, blv};
    gptDrawPrim(kGptTriangles, quad, 2, nullptr);
}

} // namespace

std::int32_t advFadeTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvFadeWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvFadeWork*>(GameMemory::allocInterfaceTop(sizeof(AdvFadeWork), manager->getTaskName(task)));
        if (work == nullptr) {
            diagPrint("Err taskAdvFadeWork mliRearAlloc\n");
            return kTaskResultEnd;
        }
        *work = AdvFadeWork{};
        work->kind = kFadeColour;
        spriteDrawParamInit(&work->sprite, kDoubleWidth, kDoubleHeight);
        work->sprite.pivotX = work->sprite.pivotY = 0.0f;
        work->level.set(0.0f);
        manager->setTaskData(task, work);
        // The draw task borrows the block as its data; ownership stays with this task.
        work->drawTask = advCreateScreenDrawTask("AdvFadeDraw", kAdvFadeDrawPriority, advFadeDrawTaskProc, work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (work != nullptr) {
            // The draw task goes first, since it would otherwise read the block after it is freed.
            manager->killTask(work->drawTask);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        if (work != nullptr)
            advFadeStep(*work);
        return kTaskResultContinue;
    }
}

AdvFadeWork* advGetFadeWork()
{
    Task* task = advGetManagerTask(kAdvSlotFade);
    return task != nullptr && TaskRoots::manager != nullptr
               ? static_cast<AdvFadeWork*>(TaskRoots::manager->getTaskData(task))
               : nullptr;
}

void advFadeSetColour(AdvFadeWork& fade, float red, float green, float blue)
{
    if (red >= 0.0f)
        fade.red = red;
    if (green >= 0.0f)
        fade.green = green;
    if (blue >= 0.0f)
        fade.blue = blue;
}

// The kind changes at once, the level over the seconds. Kind 6 moves the level though nothing is
// drawn for it; a kind of 8 or more leaves the level's current move as it is, and nothing is drawn
// until a drawable kind is set.
void advFadeStart(AdvFadeWork& fade, std::int32_t kind, float level, float seconds)
{
    fade.kind = kind;
    if (kind <= kLastLevelKind)
        fade.level.move(level, seconds);
}

void advFadeStep(AdvFadeWork& fade)
{
    // Frozen wins over skipping: with both bits set the level stays put.
    if ((fade.flags & kAdvFadeFrozen) != 0)
        return;
    fade.level.advanceScaled((fade.flags & kAdvFadeSkipping) != 0 ? kSkipSpeed : 1.0f);
}

void advFadeDraw(const AdvFadeWork& fade)
{
    switch (fade.kind) {
    case kFadeColour:
    case kFadeColourPlain: {
        // Kind 7 keeps the screen space that is in force at the call, with the same sprite size.
        if (fade.kind == kFadeColour)
            gptSetDoubleScreenSpace();
        drawState();
        // A copy takes the present colour and level, so the stored sprite keeps its initial
        // values.
        SpriteDrawParam sprite = fade.sprite;
        sprite.r = fade.red;
        sprite.g = fade.green;
        sprite.b = fade.blue;
        sprite.a = fade.level.current;
        sprite.texture = nullptr;
        gptDrawSprite(&sprite, 0.0f, 0.0f, 0.0f);
        return;
    }
    case kFadeWipeCentre:
    case kFadeWipeDown:
    case kFadeWipeUp:
    case kFadeWipeRight:
    case kFadeWipeLeft:
        gptSetDoubleScreenSpace();
        drawState();
        drawWipe(fade);
        return;
    default:
        return;
    }
}
