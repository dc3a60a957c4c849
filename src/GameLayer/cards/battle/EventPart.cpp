/*
 * Plays one waiting story event as a chain of state functions on a task: bind the script, wait
 * until it can start, let it run, apply the event's actions, then save. A state returns 0 to carry
 * on and names its successor through sysStateSet; eventEnd alone returns 1. The states share the
 * block in g_eventPart, which eventPartMain allocates before it creates the task and the destroy
 * phase frees. The hook only finds the event and starts nothing itself.
 */
#include "GameLayer/cards/battle/EventPart.h"

#include <cstring>

#include "GameLayer/cards/facility/VxEventList.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

EventPartWork* g_eventPart = nullptr;

EventPartWork* workOf(void* user) { return static_cast<EventPartWork*>(user); }

std::int32_t eventEnd(void*) { return 1; }

std::int32_t eventSaving(void* user)
{
    // 0 busy, 1 done, 2 error: the part ends either way.
    if (mcAutoSaveSystemData() != 0)
        sysStateSet(&workOf(user)->state, eventEnd);
    return 0;
}

std::int32_t eventPlaying(void* user)
{
    EventPartWork* w = workOf(user);
    if (scrIsRunning())
        return 0;
    scrRelease();
    dbRunEventActions(w->event);
    partShiftEffectStartNoCapture(0);
    sysStateSet(&w->state, eventSaving);
    return 0;
}

// Both failure exits release the script here, because eventEnd does no clean-up of its own.
std::int32_t eventStarting(void* user)
{
    EventPartWork* w = workOf(user);
    if (!scrCheckScriptReady()) {
        // The count goes up before the test, so with a limit of N the first N-1 unready runs wait
        // and the Nth gives up.
        if (++w->waitFrames < kWaitLimitFrames)
            return 0;
        diagPrint("eventPartMain : Script Wait Limit !!\n");
        scrRelease();
        sysStateSet(&w->state, eventEnd);
        return 0;
    }
    // A script that does not start now never will: the event is not played.
    if (!scrStartMain()) {
        diagPrint("eventPartMain : Script Start Error !!\n");
        scrRelease();
        sysStateSet(&w->state, eventEnd);
        return 0;
    }
    partShiftEffectReset();
    sysStateSet(&w->state, eventPlaying);
    return 0;
}

std::int32_t eventBinding(void* user)
{
    EventPartWork* w = workOf(user);
    if (scrSetEventScript(w->event)) {
        w->waitFrames = 0;
        sysStateSet(&w->state, eventStarting);
    } else {
        sysStateSet(&w->state, eventEnd);
    }
    return 0;
}

bool eventPartEntry(std::int32_t, void* object) { return eventPartMain(static_cast<const std::uint8_t*>(object)); }

} // namespace

std::int32_t eventPartPlace(std::int32_t part)
{
    switch (part) {
    case 10: return 5;
    case 11: return 6;
    case 18: return 4;
    case 24:
    case 25: return 7;
    default: return 0;
    }
}

void* eventPartHook(std::int32_t part)
{
    const std::int32_t place = eventPartPlace(part);
    if (place == 0)
        return nullptr;
    VxRebuildEventList();
    // The const is dropped only to fit the hook's void* result; eventPartEntry puts it back when
    // it receives the event.
    return const_cast<std::uint8_t*>(dbGetEventAtPlace(place));
}

bool eventPartMain(const std::uint8_t* event)
{
    GameMemory::freeInterface(g_eventPart);
    g_eventPart = static_cast<EventPartWork*>(GameMemory::allocInterface(sizeof(EventPartWork), "memEventPartData"));
    if (g_eventPart == nullptr || TaskRoots::manager == nullptr)
        return false;
    std::memset(static_cast<void*>(g_eventPart), 0, sizeof(EventPartWork));
    // Stored before the task is created, since the states read the event from this work. The task
    // gets no user pointer: its callback finds the work through g_eventPart.
    g_eventPart->event = event;
    g_eventPart->task = TaskRoots::manager->createTask(TaskRoots::work, 0, "eventPartMain", 0, 0, eventPartTaskProc,
                                                       nullptr);
    return g_eventPart->task != nullptr;
}

std::int32_t eventPartTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    EventPartWork* w = g_eventPart;
    switch (phase) {
    case kTaskPhaseCreate:
        if (w != nullptr) {
            sysStateTouchBegin(&w->state);
            sysStateSet(&w->state, eventBinding);
        }
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (w != nullptr)
            sysStateTouchEnd(&w->state);
        GameMemory::freeInterface(g_eventPart);
        g_eventPart = nullptr;
        // Comes last, so that the work is freed and the global is null before the part beneath is
        // returned to.
        partReturn();
        return kTaskResultContinue;
    default:
        break;
    }
    return w != nullptr ? sysStateRunPartFrame(&w->state, w) : kTaskResultEnd;
}

void eventPartRegister()
{
    partRegisterEntry(kPartEvent, eventPartEntry);
    partSetEventHook(eventPartHook);
}

EventPartWork* eventPartGetWork() { return g_eventPart; }
