/*
 * Runs the area and opponent choice as a chain of small state functions that one task steps frame
 * by frame. tryTrainingPartMain makes the work and the task; a state returns 0 to go on, and the
 * last one returns the outcome. The task's destroy phase then releases the work and shifts to the
 * battle or back. Two blocks are shared: g_work lives for one run, while g_memory outlives a run
 * that ends in a fight, so the next run can reopen the same opponent list.
 */
#include "GameLayer/cards/battle/TryPart.h"

#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/system/FrameworkHelpers.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/sound/GameSound.h"

namespace {

constexpr const char* kTitleFile = "/TrainingPart/training.tid";
constexpr int kTryBgm = 23;
constexpr std::int32_t kAreaSelectMode = 1;

// Made by tryTrainingPartMain and freed in the task's destroy phase, so it is null between
// completed runs.
TryWork* g_work = nullptr;
// Freed only when the part ends without a fight; a fight keeps it for the run that follows.
TryMemory* g_memory = nullptr;

TryWork* tryPartWorkOf(void* user) { return static_cast<TryWork*>(user); }

// Returns 0, the value of a waiting state, so a state can switch and end its frame in one return.
std::int32_t tryPartGo(void* user, SysStateFn next)
{
    sysStateSet(&tryPartWorkOf(user)->state, next);
    return 0;
}

// A texture that is loaded, or that will never be (none asked for, failed).
bool settled(GptTexture* texture) { return texture == nullptr || gptTextureIsFailed(texture) || sysTextureReady(texture, false); }

// The background does not wait for the title: a plate that is absent or still loading is left out.
void drawBackground(TryWork* w)
{
    if (w == nullptr)
        return;
    vxDrawLayoutBackground(w->background);
    if (w->title == nullptr || !sysTextureReady(w->title, false))
        return;
    vxLayoutDrawBegin();
    sysDrawTexels(w->title, 0, 0, 384, 64, 0, 0, 384, 63, 0.0f, 1, 1, 1, 1);
    vxLayoutDrawEnd();
}

std::int32_t bgTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase >= kTaskPhaseExecute)
        drawBackground(static_cast<TryWork*>(manager->getTaskData(task)));
    return kTaskResultContinue;
}

// The draw task uses the title too, so task and background are handed back before the title goes.
// The cleared pointer makes a second call skip the title.
void tryPartReleaseBackground(TryWork* w)
{
    vxReleaseBackground(&w->bgTask, &w->background);
    if (w->title != nullptr)
        gptReleaseTexture(w->title);
    w->title = nullptr;
}

// Waits until the transition started in try11 is steady. A fight first sets the battle rule from
// the opponent's root record; then the outcome, 1 or 2, goes back as a result that is no longer 0.
std::int32_t try12(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    if (!partShiftEffectIsSteady())
        return 0;
    if (w->outcome == kTryOutcomeFight)
        setBattleInitPlayerRule(BattleEnemyRecord{dbGetEnemyRootData(w->opponent)});
    return w->outcome;
}

// The outcome must be set by now, as it picks the effect: strips for a fight, black for leaving.
std::int32_t try11(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    partShiftEffectStart(w->outcome == kTryOutcomeFight ? kPartShiftStrips : kPartShiftBlack);
    gameStopBGM(true);
    return tryPartGo(user, try12);
}

// Both ways out meet here: an opponent chosen in try9 and a cancelled area list in try8.
std::int32_t try10(void* user) { return tryPartGo(user, try11); }

std::int32_t try6(void* user);

// Cancelling goes one level up to the area list, not out of the part. The leave outcome set there
// is provisional, since both roads to try10 set it again.
std::int32_t try9(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    switch (VxLinkResult(&w->enemySelect.header)) {
    case kAreaSelectChosen:
        w->outcome = kTryOutcomeFight;
        w->opponent = static_cast<std::uint32_t>(w->enemySelect.chosen);
        // Copied at once, because the work is freed before the battle and only the memory carries
        // the choice over.
        if (g_memory != nullptr)
            g_memory->opponent = w->opponent;
        return tryPartGo(user, try10);
    case kAreaSelectCancelled:
        w->outcome = kTryOutcomeLeave;
        return tryPartGo(user, try6);
    default:
        return 0;
    }
}

std::int32_t try8(void* user);

// The record is cleared first so that no result of an earlier opening can be read by try9.
std::int32_t try7(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    std::memset(static_cast<void*>(&w->enemySelect), 0, sizeof w->enemySelect);
    VxEnemySelectOpen(&w->enemySelect, 0, w->area, static_cast<std::int32_t>(w->opponent));
    return tryPartGo(user, try9);
}

std::int32_t try8(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    switch (VxLinkResult(&w->areaSelect.header)) {
    case kAreaSelectChosen:
        w->area = static_cast<std::uint32_t>(w->areaSelect.chosen);
        if (g_memory != nullptr)
            g_memory->area = w->area;
        return tryPartGo(user, try7);
    case kAreaSelectCancelled:
        w->outcome = kTryOutcomeLeave;
        return tryPartGo(user, try10);
    default:
        return 0;
    }
}

// Also reached again from a cancelled opponent list, with w->area still holding the area last
// chosen.
std::int32_t try6(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    std::memset(static_cast<void*>(&w->areaSelect), 0, sizeof w->areaSelect);
    VxAreaSelectOpen(&w->areaSelect, kAreaSelectMode, static_cast<std::int32_t>(w->area));
    return tryPartGo(user, try8);
}

std::int32_t try5(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    if (!partShiftEffectIsSteady())
        return 0;
    // The flag is set only when a run ended in a fight. The area list is then skipped and the
    // remembered pair goes straight to the opponent list.
    if (g_memory != nullptr && g_memory->returnFlag == 1) {
        w->area = g_memory->area;
        w->opponent = g_memory->opponent;
        return tryPartGo(user, try7);
    }
    w->area = w->opponent = 0;
    return tryPartGo(user, try6);
}

// Uncovers the screen only after try3 has settled the pictures and made the draw task.
std::int32_t try4(void* user)
{
    partShiftEffectEnd();
    gamePlayBGM(kTryBgm);
    return tryPartGo(user, try5);
}

std::int32_t try3(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    // A texture that failed is passed over; a load that never ends is waited for a while only.
    if (!(settled(w->background) && settled(w->title)) && ++w->waitFrames < kWaitLimitFrames)
        return 0;
    // The count grows only on frames with an unsettled picture, so reaching the limit means the
    // wait was given up.
    if (w->waitFrames >= kWaitLimitFrames)
        diagPrint("tryTrainingPartMain : background wait time out !!\n");
    if (w->bgTask == nullptr)
        w->bgTask = frameworkCreatePassTask("DrawSolidBG", "tryDrawBgTask", 0, bgTaskProc, w);
    return tryPartGo(user, try4);
}

std::int32_t try2(void* user)
{
    TryWork* w = tryPartWorkOf(user);
    char path[64];
    // Without a path the background stays null, which settled() accepts, so try3 does not wait for
    // it.
    if (dbPathGetDefaultBg(path, sizeof path))
        w->background = gptCreateTextureLoadTid(kArchiveGame, path, path, 0, 0, 0);
    w->title = gptCreateTextureLoadTid(kArchiveGame, kTitleFile, kTitleFile, 0, 0, 0);
    return tryPartGo(user, try3);
}

std::int32_t try1(void* user) { return tryPartGo(user, try2); }

// The order matters: tryGetStateNumber reports index + 1, so try1 is 1 and try12 is 12.
constexpr SysStateFn kTryStates[] = {try1, try2, try3, try4, try5, try6, try7, try8, try9, try10, try11, try12};

} // namespace

bool tryTrainingPartMain()
{
    if (g_work != nullptr && g_work->task != nullptr)
        return false; // one run at a time: its task owns the work
    if (g_memory == nullptr) {
        g_memory = static_cast<TryMemory*>(GameMemory::allocInterface(sizeof(TryMemory), "memTryBattle"));
        if (g_memory == nullptr)
            return false;
        // Zeroed so that returnFlag is 0 and a first visit begins at the area list.
        std::memset(static_cast<void*>(g_memory), 0, sizeof *g_memory);
    }
    // A work whose task could not be created is still held here; it is released before a new one
    // is made.
    if (g_work != nullptr) {
        tryPartReleaseBackground(g_work);
        GameMemory::freeInterface(g_work);
    }
    g_work = static_cast<TryWork*>(GameMemory::allocInterface(sizeof(TryWork), "memTryData"));
    if (g_work == nullptr || TaskRoots::manager == nullptr)
        return false;
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    g_work->task =
        TaskRoots::manager->createTask(TaskRoots::work, 0, "tryTrainingPartMain", 0, 0, tryTrainingTaskProc, g_work);
    return g_work->task != nullptr;
}

bool tryTrainingPartEntry(std::int32_t, void*) { return tryTrainingPartMain(); }

void tryRegisterPart() { partRegisterEntry(kPartTryBattle, tryTrainingPartEntry); }

std::int32_t tryTrainingTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    TryWork* w = g_work;
    switch (phase) {
    case kTaskPhaseCreate:
        if (w != nullptr) {
            sysStateTouchBegin(&w->state);
            sysStateSet(&w->state, try1);
        }
        return kTaskResultContinue;
    case kTaskPhaseDestroy: {
        // Read before the work is freed, as it decides below where to go.
        const std::int32_t outcome = w != nullptr ? w->outcome : kTryOutcomeLeave;
        if (w != nullptr) {
            sysStateTouchEnd(&w->state);
            tryPartReleaseBackground(w);
        }
        // Freed and cleared before the shift, so a start that follows finds no running work.
        GameMemory::freeInterface(g_work);
        g_work = nullptr;
        if (outcome == kTryOutcomeFight && g_memory != nullptr) {
            g_memory->returnFlag = 1;
            partShift(kPartCardBattle, 0, nullptr);
        } else {
            // Leaving forgets the choice: the next visit gets a new zeroed memory.
            GameMemory::freeInterface(g_memory);
            g_memory = nullptr;
            partReturn();
        }
        return kTaskResultContinue;
    }
    default:
        break;
    }
    return w != nullptr ? sysStateRunPartFrame(&w->state, w) : kTaskResultEnd;
}

TryWork* tryGetWork() { return g_work; }
TryMemory* tryGetMemory() { return g_memory; }

// Finds the number by comparing the current state function with the table; 0 also stands for a
// state that is not in it.
std::int32_t tryGetStateNumber()
{
    if (g_work == nullptr)
        return 0;
    for (std::size_t i = 0; i < sizeof kTryStates / sizeof kTryStates[0]; ++i)
        if (g_work->state.state == kTryStates[i])
            return static_cast<std::int32_t>(i + 1);
    return 0;
}
