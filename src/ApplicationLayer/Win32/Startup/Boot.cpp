#include "ApplicationLayer/Win32/Startup/Boot.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "SystemLayer/window/KeyGuide.h"
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/CardGallery/CardGallery.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/battle/CardParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/prepareMenu/LoadingScreen.h"
#include "GameLayer/prepareMenu/PrepareMenu.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/GamePresentation.h"
#include "GameLayer/front/FrontParts.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/BootSteps.h"
#include "GameLayer/system/GameFramework.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/RecordServices.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/town/TownParts.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/highend/loader/KvLoader.h"
#include "SystemLayer/highend/loader/ScriptLoader.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndTasks.h"

const BootArchive kBootArchives[kBootArchiveCount] = {
    {kArchiveSystem, "data/SYSTEM.cpk"}, {kArchiveGame, "data/GAME.cpk"},   {kArchiveMovie, "data/MOVIE.cpk"},
    {kArchiveSound, "data/SOUND.cpk"},   {kArchiveScript, "data/SCRIPT.cpk"}, {kArchivePatch, "data/PATCH.cpk"},
    {kArchiveMa, "data/MA.cpk"},
};

const BootFont kBootFonts[kBootFontCount] = {
    {0, "/window/font/adv_sysfont.ffu"},
    {1, "/window/font/msgfont.ffu"},
    {3, "/window/font/sysfont.ffu"},
};

namespace {

constexpr std::int32_t kResidentType = 80000;
constexpr int kMountThreadPriority = 128; // above normal

// Shared by "GameStarter" and its mount thread. The thread writes failed
// (when a mount fails) before it clears busy, once; the task reads busy once
// per frame. The task's end sets stop before it joins the thread: a game
// that quits during the mount pumps the file layer no more, so the fonts the
// thread waits for would never arrive.
struct MountState {
    std::atomic<std::int32_t> busy{0};
    std::uint32_t threadId = 0;
    std::atomic<std::int32_t> failedArchive{-1};
    std::atomic<bool> stop{false};
};

struct GameSystemState {
    bool ready = false;
    bool layoutSetUp = false;
};

char g_failure[160] = {};
bool g_failed = false;
// The archive mount's task while it lives (main thread).
Task* g_starterTask = nullptr;

std::int32_t archiveEntryThread(std::int32_t, void* argument)
{
    MountState* state = argument != nullptr ? *static_cast<MountState**>(argument) : nullptr;
    if (state == nullptr)
        return 1;
    for (int i = 0; i < kBootArchiveCount; ++i) {
        if (state->stop.load(std::memory_order_acquire))
            return 1;
        if (!fsoEntryArchive(kBootArchives[i].id, kBootArchives[i].indexPath, nullptr, 0, 0)) {
            // The remaining archives and the fonts would be missing too: the
            // boot cannot go on, and the task says why.
            state->failedArchive.store(i, std::memory_order_relaxed);
            state->busy.store(0, std::memory_order_release);
            return 1;
        }
    }
    for (const BootFont& font : kBootFonts)
        wndInstFontLoad(font.slot, 1024, 512, 1, kArchiveSystem, font.path);
    // The fonts arrive through the main thread's file pump.
    while (fsoIsBusy()) {
        if (state->stop.load(std::memory_order_acquire))
            return 1;
        threadSleep(100);
    }
    state->busy.store(0, std::memory_order_release);
    return 0;
}

void failBoot(const char* format, const char* detail)
{
    std::snprintf(g_failure, sizeof(g_failure), format, detail);
    g_failed = true;
    std::fprintf(stderr, "vorlanth: boot failed: %s\n", g_failure);
    libWinRequestQuit();
}

void createResidentTasks(TaskManager* manager)
{
    Task* work = TaskRoots::work;
    // Creation results are not checked: a missing resident task is simply absent.
    manager->createTask(work, 0, "Window", kResidentType, -100000, windowTaskProc, nullptr);
    manager->createTask(work, 0, "Multimedia", kResidentType, -200000, multimediaTaskProc, nullptr);
    manager->createTask(work, 0, "KelvoraLoader", kResidentType, -4, kvLoaderTaskProc, nullptr);
    manager->createTask(work, 0, "ScriptLoader", kResidentType, -5, scriptLoaderTaskProc, nullptr);
    gameCoreSetup();
    // The model runtime's global set-up, before any model exists; the task
    // ends in its created phase.
    manager->createTask(work, 0, "Ism2Global", kResidentType, 0, ism2GlobalTaskProc, nullptr);
    manager->createTask(nullptr, 0, "GameSystemInitialize", 0, 0, gameSystemInitializeTaskProc, nullptr);
}

// The parts that are in the program and what the game records ask of the
// framework.
void registerGameParts()
{
    vxRegisterStartupParts();
    cardRegisterParts();
    vxRegisterFacilityParts();
    cardGalleryRegisterParts();
    achRegisterPart();
    dunRegisterParts();
    loadingScreenRegisterPart();
    prepareMenuRegisterPart();
    progressMapRegisterPart();
    // What the rules present reaches the sound, the text log, the popups
    // and the effects from here on.
    presentationSetStanding(&gamePresentation());
    frontRegisterParts();
    townRegisterParts();
}

} // namespace

const char* bootGetFailure() { return g_failed ? g_failure : nullptr; }

std::int32_t gameStarterTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* state = static_cast<MountState*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate: {
        state = new (std::nothrow) MountState;
        if (state == nullptr)
            return kTaskResultEnd;
        state->busy.store(1, std::memory_order_relaxed);
        // The thread gets a copy of the pointer to the state. One that was
        // made but could not start is joined before the state goes.
        if (!threadCreate(&state->threadId, "ArchiveEntryThread", archiveEntryThread, nullptr,
                          kMountThreadPriority) ||
            // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
            !threadStart(state->threadId, sizeof(MountState*), &state)) {
            threadJoin(state->threadId);
            delete state;
            failBoot("the %s could not be started", "archive mount thread");
            return kTaskResultEnd;
        }
        manager->setTaskData(task, state);
        g_starterTask = task;
        return kTaskResultContinue;
    }
    case kTaskPhaseDestroy:
        if (g_starterTask == task)
            g_starterTask = nullptr;
        if (state != nullptr) {
            state->stop.store(true, std::memory_order_release);
            threadJoin(state->threadId);
            delete state;
            manager->setTaskData(task, nullptr);
        }
        return kTaskResultContinue;
    default:
        break;
    }
    if (state == nullptr || state->busy.load(std::memory_order_acquire) != 0)
        return kTaskResultContinue;
    std::int32_t failed = state->failedArchive.load(std::memory_order_relaxed);
    if (failed >= 0) {
        failBoot("the archive %s could not be mounted", kBootArchives[failed].indexPath);
        return kTaskResultEnd;
    }
    createResidentTasks(manager);
    return kTaskResultEnd;
}

std::int32_t gameSystemInitializeTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* state = static_cast<GameSystemState*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        wndSkinLoadTexture(0, kArchiveGame, "/OnMemory/CommonLayout1.tid");
        wndSkinLoadTexture(1, kArchiveSystem, "/window/icon01.tid");
        dbCreateCore();
        VxMain();
        registerGameParts();
        state = new (std::nothrow) GameSystemState;
        if (state == nullptr)
            return kTaskResultEnd; // without its state the boot cannot be stepped
        manager->setTaskData(task, state);
        bootStepsReset();
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        delete state;
        manager->setTaskData(task, nullptr);
        return kTaskResultContinue;
    default:
        break;
    }
    if (state == nullptr)
        return kTaskResultEnd;
    if (!state->ready) {
        if (fsoIsLoadBusy(2))
            return kTaskResultContinue;
        dbCoreSetup();
        gameSkinSetup();
        partShiftEffectDrawTask();
        mcCreate();
        keyGuideInit();
        keyGuideHide();
        state->ready = true;
        return kTaskResultContinue;
    }
    // The card layer's frame tasks are made once, not on every boot frame.
    if (!state->layoutSetUp) {
        VxMainSetupLayout();
        state->layoutSetUp = true;
    }
    if (bootStepRun() != 0)
        return kTaskResultContinue;
    partShift(kPartLogo, 0, nullptr);
    return kTaskResultEnd;
}

std::int32_t windowTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseCreate) {
        gameWindowHooksSetup();
        wndCreateTasks(manager, task);
    } else if (phase == kTaskPhaseDestroy) {
        wndFontUninstall(0);
    }
    return kTaskResultContinue;
}

void gameShutdown()
{
    // A game closed while its archives still mount ends the mount's task,
    // whose end joins the mount thread.
    if (g_starterTask != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(g_starterTask);
    // A game closed during a run or a load leaves no loader thread behind:
    // the floor's map model goes too, its "Load MapMdl" thread joined (it is
    // otherwise joined when the model enters the scene, or leaves it).
    dunJoinLoaders();
    dunDestroyMapModels();
    presentationSetStanding(nullptr);
    efcShutdown();
    dbCoreRelease();
    partShiftEffectRelease();
    mcDestroy();
    keyGuideTerm();
    VxReleaseBgEffects();
    VxMainRelease();

    // An exit chosen right after a settings change finds the system data
    // save still on its worker: give it a bounded time to finish, so the
    // file is complete. A save that does not end in time is left to the
    // process exit (the previous file stays whole: saves replace files only
    // when complete).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sysDataPoll() == kSysDataRunning && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (sysDataPoll() != kSysDataRunning)
        sysDataShutdown();
    else
        diagPrint("gameShutdown: the system data save did not finish in time\n");
}
