/*
 * Runs a small state machine for each background slot, stepped by one task. VxSetBgEffect only
 * stores a name and raises the pending flag; the task procedure carries the change out over later
 * frames, so the caller does not wait for the load. Everything goes through g_work, which
 * VxBgEffectStart makes and VxReleaseBgEffects frees; without it a request returns -1.
 */
#include "GameLayer/cards/BgEffect.h"

#include <cstring>

#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/KvLoader.h"

namespace {

constexpr std::int32_t kTaskPriority = -4000;
constexpr std::int32_t kLoadPriority = 1;

BgEffectWork* g_work = nullptr;

void stopAnimation(BgEffectSlot& slot)
{
    if (slot.animation != nullptr)
        kvlStop(slot.animation, true);
}
// Clears the pointer too, because the idle step picks its path by whether an animation is held.
void releaseAnimation(BgEffectSlot& slot)
{
    if (slot.animation != nullptr)
        kvlRelease(slot.animation);
    slot.animation = nullptr;
}

// Handles one state a call. Replacing a held animation runs 0, 50, 60, 100, 110 and back to 0; a
// slot holding none goes from 0 straight to 100.
void step(BgEffectSlot& slot)
{
    switch (slot.state) {
    case kBgEffectIdle:
        if ((slot.flags & kBgEffectPending) == 0)
            return;
        // Cleared before the change starts, so a request made while the later states run raises it
        // again and is taken up at the next idle step.
        slot.flags &= ~kBgEffectPending;
        if (slot.name[0] != '\0')
            slot.state = slot.animation != nullptr ? kBgEffectStopBeforeLoad : kBgEffectLoad;
        else
            slot.state = kBgEffectStop;
        return;
    case kBgEffectStopBeforeLoad:
        stopAnimation(slot);
        slot.state = kBgEffectReleaseBeforeLoad;
        return;
    case kBgEffectReleaseBeforeLoad:
        releaseAnimation(slot);
        slot.state = kBgEffectLoad;
        return;
    case kBgEffectLoad:
        slot.animation = kvlLoad(kArchiveGame, slot.name, kLoadPriority, false, true);
        slot.state = kBgEffectStartWhenLoaded;
        return;
    case kBgEffectStartWhenLoaded:
        if (!kvlIsLoaded(slot.animation))
            return;
        kvlStartDefault(slot.animation, nullptr, nullptr);
        slot.state = kBgEffectIdle;
        return;
    case kBgEffectStop:
        stopAnimation(slot);
        slot.state = kBgEffectRelease;
        return;
    case kBgEffectRelease:
        releaseAnimation(slot);
        slot.state = kBgEffectIdle;
        return;
    default:
        return;
    }
}

} // namespace

void VxBgEffectStart()
{
    if (g_work != nullptr)
        return;
    g_work = static_cast<BgEffectWork*>(GameMemory::allocInterface(sizeof(BgEffectWork), "BgEffect"));
    if (g_work == nullptr)
        return;
    // Zero bytes mean idle, without flags and without animation, so the slots need no other setup.
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    if (TaskRoots::manager != nullptr)
        TaskRoots::manager->createTask(TaskRoots::work, 0, "VxExecBgEffect", 0, kTaskPriority,
                                       vxExecBgEffectTaskProc, nullptr);
}

BgEffectWork* VxBgEffectGetWork() { return g_work; }

std::int32_t VxSetBgEffect(std::int32_t slot, const char* name)
{
    if (g_work == nullptr || slot < 0 || slot >= kBgEffectSlots)
        return -1;
    BgEffectSlot& s = g_work->slots[slot];
    if (name != nullptr) {
        // Names are kept to 511 characters: a longer one equals its kept form.
        if (std::strncmp(s.name, name, kBgEffectNameSize - 1) == 0)
            return -1;
        std::strncpy(s.name, name, kBgEffectNameSize - 1);
        s.name[kBgEffectNameSize - 1] = '\0';
        s.flags |= kBgEffectNamed | kBgEffectPending;
        return 1;
    }
    // The named flag survives emptying, so a second null request also returns 1; the stop and
    // release states then find no animation and pass through.
    if ((s.flags & kBgEffectNamed) == 0)
        return -1;
    s.name[0] = '\0';
    s.flags |= kBgEffectPending;
    return 1;
}

std::int32_t VxReleaseBgEffects()
{
    if (g_work == nullptr)
        return 1;
    for (BgEffectSlot& slot : g_work->slots) {
        stopAnimation(slot);
        releaseAnimation(slot);
    }
    GameMemory::freeInterface(g_work);
    g_work = nullptr;
    return 1;
}

std::int32_t vxExecBgEffectTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseCreate || phase == kTaskPhaseDestroy)
        return kTaskResultContinue;
    // VxReleaseBgEffects does not end the task itself; the task ends here on its next run after
    // the work is gone.
    if (g_work == nullptr)
        return kTaskResultEnd;
    for (BgEffectSlot& slot : g_work->slots)
        step(slot);
    return kTaskResultContinue;
}
