/*
 * Plays keyed animation effects for the event scenes, each as a child task of the effect manager
 * with an AdvEffect record as its data. advOpEffect creates, starts, adjusts and removes them by
 * key. Each frame effectStep takes the place of a followed character, copies the transform for
 * placing, lets kvStep carry the file through load, start, run and release, and then moves the
 * ramps on. When the task ends, its destroy phase releases both file and record.
 */
#include "GameLayer/adv/AdvEffect.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvManagerTasks.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/Stcm2.h"

namespace {

constexpr int kAdvEffectDone = kStcm2Advance;
constexpr std::int32_t kEffectArchive = 2;
constexpr std::int32_t kEffectPriority = 2;
constexpr float kShownScale = 2.0f;
constexpr float kLifeEnd = 2.0f;
// The event-character record: its key and its two floats.
constexpr std::uint32_t kAdvEffectEventCharaKey = 0, kEventCharaFloatX = 16, kEventCharaFloatY = 20;

TaskManager* advEffectTasks() { return TaskRoots::manager; }

Task* advEffectManagerTask() { return advGetManagerTask(kAdvSlotEffect); }

bool managerReady() { return advManagerTaskWithWork(kAdvSlotEffect) != nullptr; }

AdvEffect* effectOf(const Task* task)
{
    return task != nullptr ? static_cast<AdvEffect*>(advEffectTasks()->getTaskData(task)) : nullptr;
}

template <typename F>
void forEachEffect(F&& f)
{
    advForEachRecord<AdvEffect>(kAdvSlotEffect, f);
}

void resetEffect(AdvEffect& effect)
{
    // The task pointer is the one field kept, so it must be set before this runs; removal kills
    // the task through it.
    Task* task = effect.task;
    effect = AdvEffect{};
    effect.task = task;
    effect.key = -1;
    effect.archive = kEffectArchive;
    kvControlInit(&effect.control);
    effect.transform.base[3] = 1.0f;
    for (AdvRamp& ramp : effect.transform.offset)
        ramp.set(0.0f);
    for (AdvRamp& ramp : effect.transform.scale)
        ramp.set(0.0f);
    effect.transform.opacity.set(1.0f);
    effect.follow = -1;
    effect.life.set(0.0f);
}

// The two floats of the event-character record with the key, doubled; false when none.
bool eventCharaFloats(std::int32_t key, float& fx, float& fy)
{
    const std::uint32_t count = dbGetEventCharaCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = dbGetEventCharaData(i);
        if (record == nullptr || static_cast<std::int32_t>(bytes::load_le32(record + kAdvEffectEventCharaKey)) != key)
            continue;
        std::uint32_t bits = bytes::load_le32(record + kEventCharaFloatX);
        std::memcpy(&fx, &bits, 4);
        bits = bytes::load_le32(record + kEventCharaFloatY);
        std::memcpy(&fy, &bits, 4);
        fx *= 2.0f;
        fy *= 2.0f;
        return true;
    }
    return false;
}

void releaseFile(AdvEffect& effect)
{
    if (effect.file != nullptr)
        kvlRelease(effect.file);
    // Cleared so that the task's destroy phase cannot release the file a second time.
    effect.file = nullptr;
}

// The KV state step; true when the effect has finished.
bool kvStep(AdvEffect& effect)
{
    switch (effect.kvState) {
    case kAdvEffectLoad:
        // A refused load falls into the release below and ends the effect in the same frame.
        effect.file = kvlLoad(effect.archive, effect.path, kEffectPriority, false, false);
        effect.kvState = effect.file != nullptr ? kAdvEffectWaitFile : kAdvEffectRelease;
        if (effect.file != nullptr)
            return false;
        [[fallthrough]];
    case kAdvEffectRelease:
        releaseFile(effect);
        effect.kvState = kAdvEffectIdle;
        return true;
    case kAdvEffectWaitFile:
        // A load that failed is never loaded: it ends as a refused request does.
        if ((effect.file->flags & kKvWorkFailed) != 0) {
            effect.kvState = kAdvEffectRelease;
            return kvStep(effect);
        }
        if (kvlIsLoaded(effect.file))
            effect.kvState = kAdvEffectWaitStart;
        return false;
    case kAdvEffectWaitStart:
        // The start bit may be set while the file is still loading; it is kept and taken up here
        // afterwards.
        if ((effect.startFlag & 1u) == 0)
            return false;
        kvlStartDefault(effect.file, &effect.control, nullptr);
        effect.kvState = kAdvEffectRunning;
        return false;
    case kAdvEffectRunning: {
        for (int axis = 0; axis < 3; ++axis)
            effect.control.position[axis] = effect.placement.base[axis] + effect.placement.offset[axis].current;
        if (!advEffectKeepsScale(effect.path))
            for (float& scale : effect.control.scale)
                scale = kShownScale;
        kvControlUpdateMatrix(&effect.control, nullptr, false);
        // The release waits for the next frame, and advEffectBusy counts the effect as busy until
        // then.
        if (kvlIsEnd(effect.file))
            effect.kvState = kAdvEffectRelease;
        return false;
    }
    default:
        return false;
    }
}

// One frame of an effect; true when it ends.
bool effectStep(AdvEffect& effect)
{
    // When the character is not found, the base stays where it last was.
    if (effect.follow >= 0)
        if (const ADV_CHARA* chara = advCharaFind(effect.follow)) {
            float x = 0.0f, y = 0.0f;
            advEffectAnchor(*chara, effect, x, y);
            effect.transform.base[0] = x;
            effect.transform.base[1] = y;
            effect.transform.base[2] = 0.0f;
        }
    if (effect.kind != kAdvEffectKv)
        return true;
    // Copied before the ramps advance, so a ramp's starting value is used for one frame.
    effect.placement = effect.transform;
    if (kvStep(effect))
        return true;
    // The ramps and the life stand still while the file loads, so none of them runs out before the
    // effect can start. They do run while it waits for its start.
    if (effect.kvState == kAdvEffectIdle || effect.kvState == kAdvEffectWaitStart ||
        effect.kvState == kAdvEffectRunning) {
        for (AdvRamp& ramp : effect.transform.offset)
            ramp.advance();
        for (AdvRamp& ramp : effect.transform.scale)
            ramp.advance();
        effect.transform.opacity.advance();
        effect.life.advance();
        // Command 201 aims the life at 2, while a reset leaves it at 0. The test against 1 tells
        // the two apart, so an effect without a set life stays until its animation ends or it is
        // removed.
        if (effect.life.finished() && effect.life.target >= 1.0f)
            return true;
    }
    return false;
}

std::int32_t effectTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* effect = static_cast<AdvEffect*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        effect = static_cast<AdvEffect*>(GameMemory::allocInterfaceTop(sizeof(AdvEffect), manager->getTaskName(task)));
        if (effect == nullptr)
            return kTaskResultContinue; // without a record it ends on its first frame
        effect->task = task;
        resetEffect(*effect);
        manager->setTaskData(task, effect);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        // Reached both when the effect ends by itself and when it is killed; the record is freed
        // here and nowhere else.
        if (effect != nullptr) {
            releaseFile(*effect);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(effect);
        }
        return kTaskResultContinue;
    default:
        return effect == nullptr || effectStep(*effect) ? kTaskResultEnd : kTaskResultContinue;
    }
}

void removeAtOnce(AdvEffect& effect)
{
    // Drawing and updating are switched off first. After killTask the record has to be taken as
    // gone.
    if (effect.kind == kAdvEffectKv && effect.file != nullptr)
        kvlSetEnables(effect.file, true, true);
    advEffectTasks()->killTask(effect.task);
}

void createEffect(std::int32_t key, std::int32_t kind, std::int32_t number)
{
    // Negative keys are refused because advEffectRemove reads them as every effect.
    if (key < 0)
        return;
    // An effect already under the key is removed first, so a key names one effect at a time.
    advEffectRemove(key);
    char name[32];
    std::snprintf(name, sizeof name, "advEffect_%d_%d_%u", key, kind, static_cast<std::uint32_t>(number));
    // The record is read straight back, which relies on the create phase having run inside
    // createTask.
    AdvEffect* effect = effectOf(advEffectTasks()->createTask(advEffectManagerTask(), 0, name, 0, 0, effectTaskProc, nullptr));
    if (effect == nullptr)
        return;
    effect->key = key;
    effect->kind = kind;
    effect->transform.opacity.set(1.0f);
    if (kind == kAdvEffectKv) {
        std::snprintf(effect->path, sizeof effect->path, "/EVENT/EFFECT/%04u.CL3", static_cast<std::uint32_t>(number));
        effect->kvState = kAdvEffectLoad;
    }
}

} // namespace

// Looks anywhere in the path, so the numbers 0020, 1205 and 2013 match but 0210 does not.
bool advEffectKeepsScale(const char* path) { return std::strstr(path, "20") != nullptr; }

void advEffectAnchor(const ADV_CHARA& chara, const AdvEffect& effect, float& x, float& y)
{
    const float anchorX = chara.x.current + chara.motion.a.output;
    const float anchorY = chara.y.current + chara.motion.b.output;
    x = anchorX;
    y = anchorY;
    float fx = 0.0f, fy = 0.0f;
    // The record key is the pose code without its last three digits, times ten: 12345 looks for
    // 120. The floats come back doubled, and a positive one is taken from the screen centre: 500
    // in the record becomes 1000 and adds 40 to x. Zero or less is added as it is.
    if (chara.kind == kAdvCharaAnimation && eventCharaFloats(chara.poseCode / 1000 * 10, fx, fy)) {
        x += fx > 0.0f ? fx - 960.0f : fx;
        y += fy > 0.0f ? fy - 540.0f : fy;
    }
    if (effect.kind == kAdvEffectKv)
        x -= 960.0f;
    if (advEffectKeepsScale(effect.path)) {
        // The comparisons are exact, so a shift in x applies only while the character, shake
        // included, is right on that position. At 600 a KV effect gets 600 - 960 + 110 = -250,
        // before any event-character floats.
        if (anchorX == 600.0f) {
            x += 110.0f;
            y += 100.0f;
        } else if (anchorX == 1320.0f) {
            x -= 240.0f;
            y += 100.0f;
        } else if (anchorX == 1560.0f) {
            x -= 410.0f;
            y += 150.0f;
        } else {
            y += 100.0f;
        }
        return;
    }
    struct Beside {
        float anchor, shift;
    };
    // The same reckoning with a longer table: at 600 a KV effect gets 600 - 960 + 750 = 390. At a
    // position not listed only y is moved.
    constexpr Beside kBeside[] = {{960, 1050}, {600, 750}, {480, 620}, {1320, 1450}, {360, 500}, {1560, 1700}};
    for (const Beside& beside : kBeside)
        if (anchorX == beside.anchor) {
            x += beside.shift;
            break;
        }
    y += 325.0f;
}

AdvEffect* advEffectFind(std::int32_t key) { return advFindRecord<AdvEffect>(kAdvSlotEffect, key); }

void advEffectRemove(std::int32_t key)
{
    if (key >= 0) {
        if (AdvEffect* effect = advEffectFind(key))
            removeAtOnce(*effect);
        return;
    }
    // Collected first and removed afterwards, so that killing tasks does not disturb the walk over
    // them.
    std::vector<AdvEffect*> all;
    forEachEffect([&](AdvEffect& effect) { all.push_back(&effect); });
    for (AdvEffect* effect : all)
        removeAtOnce(*effect);
}

bool advEffectBusy()
{
    bool busy = false;
    forEachEffect([&](AdvEffect& effect) {
        // Waiting for the start does not count as busy, so a script can wait for the loading to
        // finish and only then send command 1.
        busy = busy || effect.kvState == kAdvEffectLoad || effect.kvState == kAdvEffectWaitFile ||
               effect.kvState == kAdvEffectRelease;
    });
    return busy;
}

void advEffectSetRun(bool noDraw, bool noUpdate)
{
    forEachEffect([&](AdvEffect& effect) {
        // The flags go to files held now and are not stored, so an effect that loads later does
        // not get them.
        if (effect.kind == kAdvEffectKv && effect.file != nullptr)
            kvlSetEnables(effect.file, noDraw, noUpdate);
    });
}

int advOpEffect(Stcm2Vm* vm)
{
    if (!advHasResource() || !managerReady())
        return kAdvEffectDone;
    const std::int32_t key = stcm2GetArgInt(vm, 0);
    const auto f = [vm](int n) { return stcm2GetArgFloat(vm, n); };
    const std::int32_t command = stcm2GetArgInt(vm, 1);
    if (command == 0) {
        createEffect(key, stcm2GetArgInt(vm, 2), stcm2GetArgInt(vm, 3));
        return kAdvEffectDone;
    }
    // Handled before the lookup, since a negative key here means every effect and not a single
    // record.
    if (command == -1) {
        advEffectRemove(key);
        return kAdvEffectDone;
    }
    AdvEffect* effect = advEffectFind(key);
    if (effect == nullptr)
        return kAdvEffectDone;
    switch (command) {
    case 1:
        if (effect->kind == kAdvEffectKv)
            effect->startFlag |= 1u;
        break;
    case 101:
        // Any negative number stops the following; the base then keeps its last place.
        effect->follow = stcm2GetArgInt(vm, 2) < 0 ? -1 : stcm2GetArgInt(vm, 2);
        break;
    case 201:
        // With a time the effect ends when the ramp is through. Without one it ends on its next
        // step, or as soon as the file has loaded if it is still loading.
        if (f(6) > 0.0f)
            effect->life.begin(0.0f, kLifeEnd, f(6));
        else
            effect->life.set(kLifeEnd);
        break;
    case 10101:
        for (int axis = 0; axis < 3; ++axis)
            effect->transform.offset[axis].set(f(6 + axis));
        break;
    case 10301:
        for (int axis = 0; axis < 3; ++axis)
            effect->transform.scale[axis].set(f(6 + axis));
        break;
    case 10401:
        effect->transform.opacity.move(f(6), f(7));
        break;
    default:
        break;
    }
    return kAdvEffectDone;
}
