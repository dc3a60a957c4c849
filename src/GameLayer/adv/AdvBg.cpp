/*
 * Shows the event scenes' backgrounds as layers, each a child task of one manager task with its
 * record as task data and a separate draw task that reads it. The background opcode looks layers
 * up by key to create, fade, colour or remove them. A layer's own task loads its picture, waits
 * for it, then advances fade and motion each frame and, when being removed, ends itself once the
 * fade has finished. The manager task rumbles the pad while a layer is shaking, and without its
 * work record the opcode does nothing.
 */
#include "GameLayer/adv/AdvBg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "GameLayer/adv/AdvManagerTasks.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSpace.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr int kDone = kStcm2Advance;
constexpr int kAgain = kStcm2Yield;

constexpr std::int32_t kDrawPriority = 160;
constexpr std::int32_t kPictureArchive = 2;
constexpr float kLayerScale = 1.1f;
constexpr float kFastFactor = 4.0f;
constexpr float kRumbleLimit = 180.0f;
constexpr float kRumbleStrength = 0.6f;
constexpr float kRumbleSeconds = 0.1f;

struct AdvBgManageWork {
    Task* task;
    float rumble; // frames' worth of time the pad has rumbled for the running shake
};

TaskManager* tasks() { return TaskRoots::manager; }

Task* managerTask() { return advGetManagerTask(kAdvSlotBg); }

AdvBgManageWork* managerWork()
{
    Task* task = managerTask();
    return task != nullptr ? static_cast<AdvBgManageWork*>(tasks()->getTaskData(task)) : nullptr;
}

AdvBgLayer* layerOf(const Task* task)
{
    return task != nullptr ? static_cast<AdvBgLayer*>(tasks()->getTaskData(task)) : nullptr;
}

template <typename F>
void forEachLayer(F&& f)
{
    advForEachRecord<AdvBgLayer>(kAdvSlotBg, f);
}

void resetLayer(AdvBgLayer& layer)
{
    // Everything but the owning task is put back to a start value. Opacity begins at 0, so a layer
    // stays invisible until operation 1 or 401 fades it in.
    Task* task = layer.task;
    layer = AdvBgLayer{};
    layer.task = task;
    layer.key = -1;
    spriteDrawParamInit(&layer.sprite, 0.0f, 0.0f);
    layer.red.set(1.0f);
    layer.green.set(1.0f);
    layer.blue.set(1.0f);
    layer.opacity.set(0.0f);
    layer.motion.a.clear();
    layer.motion.b.clear();
}

std::int32_t drawTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseExecute)
        if (const auto* layer = static_cast<const AdvBgLayer*>(manager->getTaskData(task)))
            advBgDraw(*layer);
    return kTaskResultContinue;
}

bool textureLoading(const GptTexture* texture)
{
    return texture != nullptr && !gptTextureIsDrawable(texture) && !gptTextureIsFailed(texture);
}

// One frame of a layer; true when it ends.
bool layerStep(AdvBgLayer& layer)
{
    // Fades and motion stand still until loading is done. The fast factor speeds up the opacity
    // alone, and while the opacity runs the state below is not looked at.
    if ((layer.flags & kAdvBgLoaded) != 0) {
        layer.opacity.advanceScaled((layer.flags & kAdvBgFast) != 0 ? kFastFactor : 1.0f);
        layer.motion.a.step();
        layer.motion.b.step();
        if (layer.opacity.running())
            return false;
    }
    switch (layer.state) {
    case kAdvBgLoad:
        // Picture 0 is a plain colour layer with no file; picture 42 is read from
        // /EVENT/BG/000042.tid.
        if (layer.picture != 0) {
            char path[32];
            std::snprintf(path, sizeof path, "/EVENT/BG/%06u.tid", layer.picture);
            layer.texture = gptCreateTextureLoadTid(kPictureArchive, path, path, 0, 0, 0);
            if (layer.texture == nullptr)
                return true;
        }
        // Falling through lets a colour layer, which has nothing to wait for, become shown in its
        // first frame.
        layer.state = kAdvBgWait;
        [[fallthrough]];
    case kAdvBgWait: {
        if (layer.picture != 0 && textureLoading(layer.texture))
            return false;
        // A picture whose load failed draws nothing; a colour layer covers
        // the whole double space.
        const bool drawable = gptTextureIsDrawable(layer.texture);
        const float w = drawable ? static_cast<float>(layer.texture->low.width) : kAdvSpaceWidth;
        const float h = drawable ? static_cast<float>(layer.texture->low.height) : kAdvSpaceHeight;
        spriteDrawParamInit(&layer.sprite, w, h);
        spriteDrawParamSetTexture(&layer.sprite, drawable ? layer.texture : nullptr, 0, 0, 0, 0);
        layer.sprite.scaleX = layer.sprite.scaleY = kLayerScale;
        // Half of the extra size lies beyond each edge, as room for motion: a picture 1000 wide is
        // drawn 1100 wide, giving a margin of 50.
        layer.marginX = (w * kLayerScale - w) / 2.0f;
        layer.marginY = (h * kLayerScale - h) / 2.0f;
        layer.flags |= kAdvBgLoaded;
        layer.state = kAdvBgShown;
        return false;
    }
    case kAdvBgRemoving:
        return layer.opacity.finished();
    default:
        return false;
    }
}

std::int32_t layerTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* layer = static_cast<AdvBgLayer*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        layer = static_cast<AdvBgLayer*>(GameMemory::allocInterfaceTop(sizeof(AdvBgLayer), manager->getTaskName(task)));
        if (layer == nullptr)
            return kTaskResultContinue; // without a record it ends on its first frame
        // resetLayer reads the task back out of the record, so it has to be stored in the fresh
        // memory first.
        layer->task = task;
        resetLayer(*layer);
        layer->state = kAdvBgLoad;
        manager->setTaskData(task, layer);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (layer != nullptr) {
            // The draw task has this record as its data, so it is killed before the texture and
            // the record go.
            if (layer->drawTask != nullptr)
                manager->killTask(layer->drawTask);
            gptReleaseTexture(layer->texture);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(layer);
        }
        return kTaskResultContinue;
    default:
        return layer == nullptr || layerStep(*layer) ? kTaskResultEnd : kTaskResultContinue;
    }
}

void rumbleStep(AdvBgManageWork& work)
{
    if (!advBgShaking()) {
        work.rumble = 0.0f;
        return;
    }
    // The short rumble is renewed each frame until 180 units of frame time have passed, which is
    // 180 frames at a factor of 1. The count restarts only when no layer is shaking, so shakes
    // that overlap share one limit.
    if (work.rumble < kRumbleLimit) {
        VxPad_SetVibration(0, kRumbleStrength, kRumbleSeconds);
        work.rumble += advFrameFactor();
    }
}

} // namespace

AdvBgLayer* advBgFind(std::int32_t key) { return advFindRecord<AdvBgLayer>(kAdvSlotBg, key); }

AdvBgLayer* advBgCreate(std::int32_t key, std::uint32_t picture)
{
    Task* manager = managerTask();
    if (manager == nullptr || managerWork() == nullptr)
        return nullptr;
    // Loops until the key is free, relying on killTask to take the layer out of advBgFind's reach
    // at once. Layers already fading out carry key -1, so a new layer with their old key leaves
    // them alone.
    while (AdvBgLayer* old = advBgFind(key))
        tasks()->killTask(old->task);
    char name[32];
    std::snprintf(name, sizeof name, "ADV_BG-Work_%d_%d", key, static_cast<std::int32_t>(picture));
    // The record is read straight after createTask, so this depends on the create phase running
    // inside that call. The key is set afterwards because the reset there made it -1.
    AdvBgLayer* layer = layerOf(tasks()->createTask(manager, 0, name, 0, 0, layerTaskProc, nullptr));
    if (layer == nullptr)
        return nullptr;
    layer->key = key;
    layer->picture = picture;
    layer->drawTask = advCreateScreenDrawTask("ADV_BG-DRAW", kDrawPriority, drawTaskProc, layer);
    return layer;
}

void advBgRemove(std::int32_t key, float seconds)
{
    // Tasks are gathered and killed after the walk, since killing one frees the very record being
    // visited. With a key, a null entry only marks that its first layer has been dealt with.
    std::vector<Task*> doomed;
    forEachLayer([&](AdvBgLayer& layer) {
        if (key >= 0 && layer.key != key)
            return;
        if (key >= 0 && !doomed.empty())
            return; // the first layer of the key
        if (seconds > 0.0f) {
            // A layer already fading out keeps its own timing. Key -1 hides it from later lookups
            // by its old key.
            if (layer.state != kAdvBgRemoving) {
                layer.opacity.move(0.0f, seconds);
                layer.key = -1;
                layer.state = kAdvBgRemoving;
            }
            if (key >= 0)
                doomed.push_back(nullptr);
        } else {
            doomed.push_back(layer.task);
        }
    });
    for (Task* task : doomed)
        if (task != nullptr)
            tasks()->killTask(task);
}

void advBgDraw(const AdvBgLayer& layer)
{
    if ((layer.flags & kAdvBgLoaded) == 0)
        return;
    advBeginDoubleSpace();
    gptSetPrimShader(0);
    gptSetCullMode(0);
    // A copy, because colour and opacity are set for this draw alone. Pictures are drawn in white
    // and follow the motion; colour layers use their own channels and stay centred.
    SpriteDrawParam sprite = layer.sprite;
    const float cx = kAdvSpaceWidth / 2.0f, cy = kAdvSpaceHeight / 2.0f;
    if (layer.picture != 0) {
        if (sprite.texture != nullptr) {
            sprite.r = sprite.g = sprite.b = 1.0f;
            sprite.a = layer.opacity.current;
            gptDrawSprite(&sprite, cx + layer.motion.a.output, cy + layer.motion.b.output, 0.0f);
        }
    } else {
        sprite.r = layer.red.current;
        sprite.g = layer.green.current;
        sprite.b = layer.blue.current;
        sprite.a = layer.opacity.current;
        gptDrawSprite(&sprite, cx, cy, 0.0f);
    }
    advEndDoubleSpace();
}

bool advBgBusy()
{
    bool busy = false;
    forEachLayer([&](AdvBgLayer& layer) { busy = busy || layer.opacity.running(); });
    return busy;
}

bool advBgShaking()
{
    bool shaking = false;
    forEachLayer([&](AdvBgLayer& layer) { shaking = shaking || layer.motion.a.running() || layer.motion.b.running(); });
    return shaking;
}

void advBgSetFast(bool fast)
{
    forEachLayer([&](AdvBgLayer& layer) {
        if (fast)
            layer.flags |= kAdvBgFast;
        else
            layer.flags &= ~std::uint32_t{kAdvBgFast};
    });
}

int advBgMotionTargets(AdvMotionTarget* out, int capacity)
{
    if (managerWork() == nullptr)
        return -1;
    int count = 0;
    // Layers beyond the capacity are left out silently. Each target points into its layer's
    // record, so it must not be used after that layer ends.
    forEachLayer([&](AdvBgLayer& layer) {
        if (count < capacity)
            out[count++] = {&layer.motion, layer.marginX, layer.marginY, nullptr};
    });
    return count;
}

float advBgRumbleTime()
{
    const AdvBgManageWork* work = managerWork();
    return work != nullptr ? work->rumble : 0.0f;
}

int advOpBackground(Stcm2Vm* vm)
{
    if (!advHasResource() || managerWork() == nullptr)
        return kDone;
    const std::int32_t key = stcm2GetArgInt(vm, 0);
    const auto f = [vm](int n) { return stcm2GetArgFloat(vm, n); };
    const auto i = [vm](int n) { return stcm2GetArgInt(vm, n); };
    switch (stcm2GetArgInt(vm, 1)) {
    case 0:
        advBgCreate(key, static_cast<std::uint32_t>(i(2)));
        return kDone;
    case 1: {
        AdvBgLayer* layer = advBgFind(key);
        if (layer == nullptr)
            return kDone;
        // The script repeats this opcode until the picture is ready. If the layer ends meanwhile,
        // the lookup above fails and the script moves on.
        if (layer->state != kAdvBgShown)
            return kAgain;
        layer->opacity.move(1.0f, f(6));
        return kDone;
    }
    case 301:
        if (AdvBgLayer* layer = advBgFind(key)) {
            layer->red.move(f(6), f(9));
            layer->green.move(f(7), f(9));
            layer->blue.move(f(8), f(9));
        }
        return kDone;
    case 302:
        if (AdvBgLayer* layer = advBgFind(key)) {
            // Integer channels are clamped, then scaled: 51 becomes 0.2 and 300 becomes 1.
            // Operation 301 takes its floats as they are.
            const auto channel = [&](int n) { return static_cast<float>(std::clamp(i(n), 0, 255)) / 255.0f; };
            layer->red.move(channel(2), f(6));
            layer->green.move(channel(3), f(6));
            layer->blue.move(channel(4), f(6));
        }
        return kDone;
    case 401:
        if (AdvBgLayer* layer = advBgFind(key))
            layer->opacity.move(f(6), f(7));
        return kDone;
    case -1:
        // A negative key applies to every layer; a time of 0 or less removes at once instead of
        // fading.
        advBgRemove(key, f(6));
        return kDone;
    default:
        return kDone;
    }
}

std::int32_t advBgManageTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvBgManageWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvBgManageWork*>(
            GameMemory::allocInterfaceTop(sizeof(AdvBgManageWork), manager->getTaskName(task)));
        if (work != nullptr)
            *work = AdvBgManageWork{task, 0.0f};
        // Stored even when null, so managerWork answers null and the opcode and advBgCreate turn
        // into no-ops.
        manager->setTaskData(task, work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        // The layers are children: they end before the manager.
        if (work != nullptr) {
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        if (work != nullptr)
            rumbleStep(*work);
        return kTaskResultContinue;
    }
}
