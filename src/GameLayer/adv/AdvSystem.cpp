// The "AdvSystem" task, the "AdvPart" task and its state machine, and the
// start of a scene.
//
// ADV_PART::Proc, once a frame from the "AdvPart" task:
//   state 1  no script work: the scene ends this frame; otherwise the talk
//            data task "AdvBin" (under the scene) and the hub are made
//   state 2  waits for the script's load, the talk data and the hub; then
//            every voice without the system flag stops
//   state 3  waits while file loads of priority 3 or lower are pending
//   state 4  starts the script at "main"
//   state 5  runs until the script ends (the ADV screen not open yet)
//   state 6  the same with the player's input read (hub present, mode 0)
//   state 7  releases script, talk data and hub; Proc answers 1 and the task ends
// The scene waits of opcode 3005 (102 frames, 103 seconds) count down in the
// input step; in the frames without it (state 5, modes 1 and 2, no hub) they
// count down here, so that a script never waits for ever on an input that
// is not read.
#include "GameLayer/adv/AdvPart.h"

#include <cstdio>

#include "GameLayer/adv/AdvBin.h"
#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSound.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/ScriptLoader.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

constexpr const char* kSystemName = "AdvSystem";
constexpr const char* kPartName = "AdvPart";
constexpr std::int32_t kSystemPriority = 0;
constexpr std::int32_t kPartPriority = 1;
constexpr std::int32_t kScriptPriority = 2;
constexpr std::uint32_t kScriptOptions = 2;
constexpr std::int32_t kFileWaitPriority = 3;

enum SystemState : std::int8_t {
    kSystemIdle = 1,
    kSystemCreated = 2,
    kSystemEndRequested = 3,
};

Task* g_systemTask = nullptr;
AdvSystemWork* g_system = nullptr;
ADV_PART* g_part = nullptr;

TaskManager* advSystemTasks() { return TaskRoots::manager; }

void ensureSystem()
{
    if (g_systemTask == nullptr && advSystemTasks() != nullptr)
        advSystemTasks()->createTask(TaskRoots::work, 0, kSystemName, 0, kSystemPriority, advSystemTaskProc, nullptr);
}

void releaseScript(ADV_PART& part)
{
    if (part.script != nullptr)
        sclFreeScript(part.script);
    part.script = nullptr;
}

void releaseTalkData(ADV_PART& part)
{
    if (part.talkDataTask != nullptr && advSystemTasks() != nullptr)
        advSystemTasks()->killTask(part.talkDataTask);
    part.talkDataTask = nullptr;
}

} // namespace

// ---- ADV_PART ------------------------------------------------------------------------------------

bool ADV_PART::LoadScript(std::uint32_t n)
{
    char path[64];
    std::snprintf(path, sizeof path, "/EVENT/SCRIPT/%04u/main.CL3", n);
    script = sclLoadScript(kAdvScriptArchive, path, kScriptPriority, kScriptOptions);
    archiveId = kAdvScriptArchive;
    eventNo = n;
    return script != nullptr;
}

void ADV_PART::RunScript()
{
    if (script == nullptr)
        return;
    const int result = sclRunScript(script, "main", 0);
    if (result < 0)
        diagPrint("[Err]ADV_PART::RunScript[ret:%d][EventNo:%u]\n", result, eventNo);
}

int ADV_PART::Proc()
{
    if (state == kAdvPartInteractive && advHasResource() && mode == 0)
        Input();
    else if ((state == kAdvPartRunning || state == kAdvPartInteractive) &&
             (sceneFlags & (kAdvSceneBacklogOpen | kAdvSceneHiddenBits)) == 0)
        advSceneWaitStep(*this, (sceneFlags & kAdvSceneSkip) != 0);

    switch (state) {
    case kAdvPartOpen: {
        if (script == nullptr) {
            diagPrint("Err AdvPart NotEvent[No:%u]\n", eventNo);
            state = kAdvPartEnd;
            break;
        }
        char path[128];
        std::snprintf(path, sizeof path, "/EVENT/SCRIPT/DATA/%04u.gbin", eventNo);
        talkDataTask = AdvBin(task, archiveId, path);
        AdvResource(nullptr);
        state = kAdvPartWaitResources;
        break;
    }
    case kAdvPartWaitResources: {
        if (!sclIsLoaded(script))
            break;
        const std::int32_t talkData = advBinStatus(talkDataTask);
        if (talkData != 0 && talkData != 2)
            break;
        if (advHasResource() && !advResourceReady())
            break;
        mmStopAllVOICE(false);
        state = kAdvPartWaitFiles;
        [[fallthrough]];
    }
    case kAdvPartWaitFiles:
        if (!fsoIsLoadBusy(kFileWaitPriority))
            state = kAdvPartRun;
        break;
    case kAdvPartRun:
        RunScript();
        state = kAdvPartRunning;
        break;
    case kAdvPartRunning:
    case kAdvPartInteractive:
        if (script != nullptr && !sclIsEnd(script))
            break;
        state = kAdvPartEnd;
        [[fallthrough]];
    case kAdvPartEnd:
        releaseScript(*this);
        releaseTalkData(*this);
        advCloseResource();
        break;
    default:
        break;
    }
    return state == kAdvPartEnd ? 1 : 0;
}

// ---- the tasks -------------------------------------------------------------------------------------

std::int32_t advPartTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* part = static_cast<ADV_PART*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        part = static_cast<ADV_PART*>(GameMemory::allocInterface(sizeof(ADV_PART), manager->getTaskName(task)));
        if (part == nullptr)
            return kTaskResultEnd;
        *part = ADV_PART{};
        part->task = task;
        manager->setTaskData(task, part);
        g_part = part;
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (g_part == part)
            g_part = nullptr;
        VxPad_ResetVibration();
        if (g_system != nullptr && g_system->backlogWindow != nullptr)
            advManagers().closeBacklogWindow();
        advCloseResource();
        if (part != nullptr) {
            advMovieClose(*part);
            releaseScript(*part);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(part);
        }
        return kTaskResultContinue;
    default:
        return part != nullptr && part->Proc() == 1 ? kTaskResultEnd : kTaskResultContinue;
    }
}

std::int32_t advSystemTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvSystemWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvSystemWork*>(GameMemory::allocInterface(sizeof(AdvSystemWork), kSystemName));
        if (work == nullptr)
            return kTaskResultEnd;
        *work = AdvSystemWork{};
        manager->setTaskData(task, work);
        g_systemTask = task;
        g_system = work;
        advBacklogClearAll(work->backlog);
        advBacklogRecordClear(work->currentLine);
        advLogReset(*work);
        work->state = kSystemCreated;
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (g_systemTask == task) {
            g_systemTask = nullptr;
            g_system = nullptr;
        }
        if (work != nullptr) {
            advLogClose(*work);
            advBacklogClearAll(work->backlog);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        if (work == nullptr)
            return kTaskResultContinue;
        switch (work->state) {
        case kSystemCreated:
            work->state = kSystemIdle;
            return kTaskResultContinue;
        case kSystemEndRequested:
            return kTaskResultEnd;
        default:
            // A data holder from here on: it costs nothing per frame.
            manager->deactivateTask(task);
            return kTaskResultContinue;
        }
    }
}

// ---- the calls --------------------------------------------------------------------------------------

void advInit()
{
    ensureSystem();
    // The game's voices take the channels that the event scene's current
    // line does not reserve.
    SndGameHooks hooks = sndGetGameHooks();
    hooks.findFreeVoiceChannel = advFindFreeVoiceChannel;
    sndSetGameHooks(&hooks);
    // The machine refuses a number it holds already: the opcodes stay registered once.
    if (Stcm2Vm* vm = stcm2GetSystem())
        advRegisterOpcodes(vm);
}

ADV_PART* advPartCreate()
{
    ensureSystem();
    if (g_part != nullptr)
        return g_part;
    if (advSystemTasks() == nullptr)
        return nullptr;
    Task* task = advSystemTasks()->createTask(TaskRoots::work, 0, kPartName, 0, kPartPriority, advPartTaskProc, nullptr);
    if (task != nullptr && g_part == nullptr)
        advSystemTasks()->killTask(task);
    return g_part;
}

bool advStartEvent(std::int32_t n)
{
    if (n < 1)
        return false;
    if (ADV_PART* part = g_part) {
        if (part->state == kAdvPartRunning) {
            part->state = kAdvPartInteractive;
            return true;
        }
        if (part->state == kAdvPartInteractive)
            return true;
        // A restart: the hub of the earlier request stays and is found again in state 1.
        part->mode = 0;
        part->lockFlags = 0;
        part->sceneFlags = 0;
        releaseScript(*part);
        releaseTalkData(*part);
    } else if (advPartCreate() == nullptr) {
        return false;
    }
    g_part->LoadScript(static_cast<std::uint32_t>(n));
    g_part->state = kAdvPartOpen;
    return true;
}

bool advIsActive() { return g_part != nullptr; }

ADV_PART* advGetPart() { return g_part; }
AdvSystemWork* advGetSystemWork() { return g_system; }
Task* advGetSystemTask() { return g_systemTask; }

bool advIsSkipping() { return g_part != nullptr && (g_part->sceneFlags & kAdvSceneSkip) != 0; }
bool advIsWindowHidden() { return g_part != nullptr && (g_part->sceneFlags & kAdvSceneHiddenBits) != 0; }
bool advIsSystemReady() { return g_systemTask != nullptr; }
