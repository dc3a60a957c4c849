/*
 * Shows one mode image through a window whose frame-drawn message calls advIconDraw.
 * advIconTaskProc makes the work and the window and ties them together; advIconShow then builds
 * the sprite that later draws use. A sprite with no texture is the state for drawing nothing. The
 * texture has to be set before advIconShow, which takes it over into the sprite.
 */
#include "GameLayer/adv/AdvIcon.h"

#include "GameLayer/adv/AdvResource.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/window/Wnd.h"

namespace {

struct IconImage {
    float width, height;
    std::int32_t x, y, w, h; // in the parts texture
};
// By kind: hidden windows, skip, auto.
constexpr IconImage kImages[3] = {
    {625.0f, 220.0f, 1930, 900, 625, 220},
    {623.0f, 220.0f, 860, 4, 623, 220},
    {623.0f, 220.0f, 860, 228, 623, 220},
};

void resetSprite(AdvIconWork& work)
{
    // advIconDraw takes the null texture as the sign to draw nothing.
    spriteDrawParamInit(&work.sprite, 0.0f, 0.0f);
    work.sprite.texture = nullptr;
}

bool advIconNoAnimation(Wnd*, std::int32_t phase) { return phase == 0 || phase == 1; }

std::int32_t iconWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* work = static_cast<AdvIconWork*>(wndGetWork(window));
    switch (message) {
    case kWndMsgFrameDrawn:
        if (work != nullptr) {
            float x = 0.0f, y = 0.0f;
            wndGetPos(window, &x, &y);
            advIconDraw(*work, x, y);
        }
        return 0;
    // Creation also clears the pointer, which is why the task attaches its work after wndCreate
    // has returned. Once it is cleared on unlinking or closing, a draw message does nothing.
    case kWndMsgCreated:
    case kWndMsgUnlinked:
    case kWndMsgClosing:
        wndSetWork(window, nullptr);
        return 0;
    default:
        return 0;
    }
}

} // namespace

// An image already shown keeps its old texture until the next advIconShow.
void advIconSetTexture(AdvIconWork* work, GptTexture* texture)
{
    if (work != nullptr)
        work->texture = texture;
}

void advIconShow(AdvIconWork* work, std::int32_t kind)
{
    if (work == nullptr)
        return;
    // The test also keeps kind within the three entries of kImages.
    if (kind < kAdvIconHidden || kind > kAdvIconAuto) {
        resetSprite(*work);
        work->kind = kAdvIconNone;
        work->mode = kAdvIconNone;
        return;
    }
    const IconImage& image = kImages[kind];
    spriteDrawParamInit(&work->sprite, image.width, image.height);
    spriteDrawParamSetTexture(&work->sprite, work->texture, image.x, image.y, image.w, image.h);
    work->sprite.pivotX = work->sprite.pivotY = 0.0f;
    work->kind = kind;
    work->mode = kind;
}

void advIconDraw(const AdvIconWork& work, float x, float y)
{
    if (work.sprite.texture == nullptr)
        return;
    gptSetDoubleScreenSpace();
    // Tint and alpha are set on a copy at each draw, so a change of work.alpha shows without
    // another advIconShow.
    SpriteDrawParam sprite = work.sprite;
    sprite.r = sprite.g = sprite.b = 1.0f;
    sprite.a = work.alpha;
    // A window at (0, 0) puts the image at (-1, 3).
    gptDrawSprite(&sprite, x - 1.0f, y + 3.0f, 0.0f);
    gptSetDefaultScreenSpace();
}

AdvIconWork* advIconWork()
{
    Task* task = advGetManagerTask(kAdvSlotIcon);
    return task != nullptr ? static_cast<AdvIconWork*>(TaskRoots::manager->getTaskData(task)) : nullptr;
}

std::int32_t advIconTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvIconWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvIconWork*>(GameMemory::allocInterfaceTop(sizeof(AdvIconWork), manager->getTaskName(task)));
        if (work == nullptr)
            return kTaskResultContinue; // without work it ends on its first frame
        *work = AdvIconWork{};
        resetSprite(*work);
        work->kind = kAdvIconNone;
        work->alpha = 1.0f;
        {
            WndDesc desc;
            wndDescInit(&desc);
            desc.name = "ADV_ICON";
            desc.frameKind = 0;
            desc.proc = iconWindowProc;
            desc.anim = advIconNoAnimation;
            work->window = wndCreate(&desc);
            // Without a window the task still runs, and no image is drawn.
            if (work->window != nullptr)
                wndSetWork(work->window, work);
        }
        manager->setTaskData(task, work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (work != nullptr) {
            // The window holds a pointer to the work, so it goes before the block is freed.
            if (work->window != nullptr)
                wndDestroy(work->window);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        return work == nullptr ? kTaskResultEnd : kTaskResultContinue;
    }
}
