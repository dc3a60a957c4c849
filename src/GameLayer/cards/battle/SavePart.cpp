/*
 * Runs two memory card jobs as tasks made of numbered state functions: a check that looks for
 * stored system data and loads it, and a screen that saves or loads one game. States hand on
 * through scSet or saveSet, and only the last of each chain returns 1. Card requests are started
 * in one state and polled in a later one. A save first scans the game slots into a bit mask and
 * picks a free one, while a load goes straight to its dialog. Each job has its own global work,
 * allocated at the start and freed in the task's destroy phase.
 */
#include "GameLayer/cards/battle/SavePart.h"

#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/VxWorldMapZoom.h"
#include "GameLayer/system/FrameworkHelpers.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/SaveWriteDone.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"

namespace {

// A block whose task is set means that job is running; the start functions test this and refuse a
// second one.
SystemCheckWork* g_check = nullptr;
SavePartWork* g_save = nullptr;

constexpr float kScFontHeight = 38.0f;
constexpr int kSaveBgm = 23;
constexpr std::int32_t kSavePartArchiveGame = 2;

// Gives an empty string for a missing text, so the message box calls here never pass null.
const char* savePartSystemText(int n)
{
    const char* text = dbGetStrSystem(n);
    return text != nullptr ? text : "";
}

// ---- system check ------------------------------------------------------------------------------

SystemCheckWork* checkOf(void* user) { return static_cast<SystemCheckWork*>(user); }

// Clears the wait count on each change of state, so every state has the full frame limit to
// itself.
void scSet(SystemCheckWork* w, SysStateFn fn)
{
    w->waitFrames = 0;
    sysStateSet(&w->state, fn);
}

// Common exit of the check: success, failure and timeout all end here, so the volume is applied in
// each case. A timeout in sc2 arrives before a box was shown.
std::int32_t sc7(void* user)
{
    sysMessBoxClose(&checkOf(user)->box);
    VxApplySoundVolume();
    return 1;
}

std::int32_t sc6(void* user)
{
    SystemCheckWork* w = checkOf(user);
    sysStateTimerStep(&w->state);
    if (sysStateTimerGet(&w->state) > kScTextFrames)
        scSet(w, sc7);
    return 0;
}

std::int32_t sc5(void* user)
{
    SystemCheckWork* w = checkOf(user);
    switch (cardPartPollResult(&w->waitFrames, "scSystemCheckMain")) {
    case kMcDone:
        sysMessBoxShow(&w->box, savePartSystemText(kScTextLoaded), kScFontHeight);
        scSet(w, sc6);
        break;
    case kMcFailed:
        // Unlike the failure in sc3, this one does not call mcSetSystemDataCurrent: the search did
        // find stored data, and it has not been loaded.
        scSet(w, sc7);
        break;
    default:
        break;
    }
    return 0;
}

// A request that is not accepted is tried again on the next run until the wait limit; the loading
// text appears only once it is accepted.
std::int32_t sc4(void* user)
{
    SystemCheckWork* w = checkOf(user);
    if (mcLoadSystemData()) {
        sysMessBoxShow(&w->box, savePartSystemText(kScTextLoading), kScFontHeight);
        scSet(w, sc5);
    } else if (cardPartWaitExpired(&w->waitFrames, "scSystemCheckMain")) {
        scSet(w, sc7);
    }
    return 0;
}

std::int32_t sc3(void* user)
{
    SystemCheckWork* w = checkOf(user);
    sysStateTimerStep(&w->state);
    // The text stays up at least 16 frames before the answer is read; the
    // request runs meanwhile.
    if (sysStateTimerGet(&w->state) > kScTextFrames) {
        switch (mcGetResult()) {
        case kMcDone:
            scSet(w, sc4);
            return 0;
        case kMcFailed:
            // Nothing stored (or nothing a load could read): the area as it
            // stands is the one to keep.
            mcSetSystemDataCurrent();
            scSet(w, sc7);
            return 0;
        default:
            break;
        }
    }
    // Counts the frames of the minimum display too, so the limit runs from entry into this state
    // and not from the first look at the answer.
    if (cardPartWaitExpired(&w->waitFrames, "scSystemCheckMain"))
        scSet(w, sc7);
    return 0;
}

std::int32_t sc2(void* user)
{
    SystemCheckWork* w = checkOf(user);
    // Index 0 is the system data that sc4 then loads; the game slots scanned by save7 start at 1.
    if (mcExistCheck(0)) {
        sysMessBoxShow(&w->box, savePartSystemText(kScTextLooking), kScFontHeight);
        scSet(w, sc3);
    } else if (cardPartWaitExpired(&w->waitFrames, "scSystemCheckMain")) {
        scSet(w, sc7);
    }
    return 0;
}

std::int32_t sc1(void* user)
{
    // Until the stored data is loaded, or known to be absent, the area must
    // not be saved over it: a load given up at the wait limit may only have
    // been slow.
    mcSetSystemDataNotLoaded();
    scSet(checkOf(user), sc2);
    return 0;
}

// Keep this in running order: stateNumber reports the position plus one, so sc3 at index 2 is
// state 3.
constexpr SysStateFn kCheckStates[] = {sc1, sc2, sc3, sc4, sc5, sc6, sc7};

// ---- save and load ------------------------------------------------------------------------------

SavePartWork* saveOf(void* user) { return static_cast<SavePartWork*>(user); }
bool saving(const SavePartWork* w) { return w->part == kPartSave; }

void saveSet(SavePartWork* w, SysStateFn fn)
{
    w->waitFrames = 0;
    sysStateSet(&w->state, fn);
}

// Runs twice on a normal end, in save16 and in the destroy phase; the second call covers a task
// that is ended before save16.
void savePartReleaseBackground(SavePartWork* w) { vxReleaseBackground(&w->bgTask, &w->bgTexture); }

// Shows the key guide that save1 hid, so both the save and the load route must pass through here.
std::int32_t save16(void* user)
{
    savePartReleaseBackground(saveOf(user));
    keyGuideShow();
    dbStartPlayClock();
    return 1;
}

std::int32_t save15(void* user)
{
    if (partShiftEffectIsSteady())
        saveSet(saveOf(user), save16);
    return 0;
}

// The save and load routes join here. Only a save starts a transition, matching the one it ended
// in save4; a load goes on with the effect untouched.
std::int32_t save14(void* user)
{
    if (saving(saveOf(user)))
        partShiftEffectStart(kPartShiftBlack);
    saveSet(saveOf(user), save15);
    return 0;
}

// Done and failed go the same way, so a load that fails also resets the zoom and leaves the part.
std::int32_t save13(void* user)
{
    const int result = mcPollDialog();
    if (result == kMcDone || result == kMcFailed) {
        VxResetWorldMapZoom();
        saveSet(saveOf(user), save14);
    }
    return 0;
}

std::int32_t save12(void* user)
{
    const int result = mcPollDialog();
    if (result == kMcDone || result == kMcFailed)
        saveSet(saveOf(user), save14);
    return 0;
}

std::int32_t save11(void* user)
{
    if (mcLoadGameData())
        saveSet(saveOf(user), save13);
    return 0;
}

std::int32_t save10(void* user)
{
    SavePartWork* w = saveOf(user);
    // Chosen again if the save is not accepted, with the same result, because the scan is over and
    // usedSlots no longer changes.
    w->slot = savePartChooseSlot(w->usedSlots);
    if (mcSaveGameData(static_cast<std::int32_t>(w->slot)))
        saveSet(w, save12);
    return 0;
}

// Declared ahead because save9 loops back to it for the next slot.
std::int32_t save7(void* user);

// Steps the scan. The last slot is included: with a count of 3, slots 1, 2 and 3 go to save7, and
// reaching 4 leads to save10.
std::int32_t save9(void* user)
{
    SavePartWork* w = saveOf(user);
    ++w->slot;
    saveSet(w, w->slot <= static_cast<std::uint32_t>(kMcGameSlotCount) ? save7 : save10);
    return 0;
}

std::int32_t save8(void* user)
{
    SavePartWork* w = saveOf(user);
    switch (cardPartPollResult(&w->waitFrames, "savePartMain")) {
    case kMcDone:
        // Slot 3 sets the mask to 0x8 when no other is used. The 64-bit one is needed for slots
        // above 31, and slot numbers must stay below 64. A failed or timed-out check leaves the
        // bit clear, which savePartChooseSlot reads as free.
        w->usedSlots |= std::uint64_t{1} << w->slot;
        saveSet(w, save9);
        break;
    case kMcFailed:
        saveSet(w, save9);
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t save7(void* user)
{
    SavePartWork* w = saveOf(user);
    if (mcExistCheck(static_cast<std::int32_t>(w->slot)))
        saveSet(w, save8);
    else if (cardPartWaitExpired(&w->waitFrames, "savePartMain"))
        saveSet(w, save9);
    return 0;
}

// Every answer but busy goes on, so a failed system save does not stop the game save.
std::int32_t save6(void* user)
{
    if (mcAutoSaveSystemData() != kMcBusy)
        saveSet(saveOf(user), save7);
    return 0;
}

// The two routes split here once the transition is steady. A save runs 6, then 7, 8 and 9 for each
// slot, then 10, 12 and 14; a load runs 11, 13 and 14.
std::int32_t save5(void* user)
{
    SavePartWork* w = saveOf(user);
    if (!partShiftEffectIsSteady())
        return 0;
    if (saving(w)) {
        w->usedSlots = 0;
        w->slot = 1;
        saveSet(w, save6);
    } else {
        saveSet(w, save11);
    }
    return 0;
}

std::int32_t save4(void* user)
{
    if (saving(saveOf(user))) {
        partShiftEffectEnd();
        gamePlayBGM(kSaveBgm);
    }
    saveSet(saveOf(user), save5);
    return 0;
}

std::int32_t save3(void* user)
{
    SavePartWork* w = saveOf(user);
    // A texture that failed, or could not be asked for, is passed over and
    // not drawn: waiting for it would hold the part for ever.
    if (w->bgTexture != nullptr && !gptTextureIsFailed(w->bgTexture) && !sysTextureReady(w->bgTexture, false))
        return 0;
    // The draw task gets the address of the work's field, not the texture itself, so it must be
    // released before the work is freed.
    if (w->bgTask == nullptr)
        w->bgTask = frameworkCreatePassTask("DrawSolidBG", "saveDrawBgTask", 0, vxDrawBackgroundTask, &w->bgTexture);
    saveSet(w, save4);
    return 0;
}

std::int32_t save2(void* user)
{
    SavePartWork* w = saveOf(user);
    char path[64];
    // Without a path bgTexture stays null from the zeroed work, and save3 goes on without waiting.
    if (dbPathGetDefaultBg(path, sizeof path))
        w->bgTexture = gptCreateTextureLoadTid(kSavePartArchiveGame, path, path, 0, 0, 0);
    saveSet(w, save3);
    return 0;
}

std::int32_t save1(void* user)
{
    keyGuideHide();
    saveSet(saveOf(user), save2);
    return 0;
}

constexpr SysStateFn kSaveStates[] = {save1, save2,  save3,  save4,  save5,  save6,  save7, save8,
                                      save9, save10, save11, save12, save13, save14, save15, save16};

// Takes the table by reference so that its length is deduced for both chains. Gives 0 when the
// current state is not in the table, as before the create phase sets one.
template <std::size_t N>
std::int32_t stateNumber(const SysState& state, const SysStateFn (&states)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (state.state == states[i])
            return static_cast<std::int32_t>(i + 1);
    return 0;
}

// Frees the old block first, so the caller must make sure no task still uses it. The zeroing
// matters: a null task marks the job as not running, and null background fields tell save3 there
// is nothing yet.
template <typename Work>
Work* allocWork(Work*& global, const char* label)
{
    GameMemory::freeInterface(global);
    global = static_cast<Work*>(GameMemory::allocInterface(sizeof(Work), label));
    if (global != nullptr)
        std::memset(static_cast<void*>(global), 0, sizeof(Work));
    return global;
}

} // namespace

// Adds one frame to the caller's count, so call it once per run at most. At the limit it abandons
// the card request and restarts the count; the caller must then move on instead of polling that
// request.
bool cardPartWaitExpired(std::int32_t* frames, const char* part)
{
    if (++*frames < kWaitLimitFrames)
        return false;
    diagPrint("%s : memory card wait time out !!\n", part);
    mcAbandon();
    *frames = 0;
    return true;
}

// Reports a timeout as kMcFailed, so callers need no separate case for it. The count advances only
// while the answer is busy.
int cardPartPollResult(std::int32_t* frames, const char* part)
{
    const int result = mcGetResult();
    if (result == kMcBusy && cardPartWaitExpired(frames, part))
        return kMcFailed;
    return result;
}

// Takes the lowest slot whose bit is clear: with slots 1 and 2 used (mask 0x6) it gives 3. When
// all are used it falls back to slot 1. Bit 0 is never looked at.
std::uint32_t savePartChooseSlot(std::uint64_t usedSlots)
{
    for (std::uint32_t slot = 1; slot <= static_cast<std::uint32_t>(kMcGameSlotCount); ++slot)
        if ((usedSlots & (std::uint64_t{1} << slot)) == 0)
            return slot;
    return 1;
}

bool scSystemCheckMain()
{
    if (g_check != nullptr && g_check->task != nullptr)
        return false; // one check at a time: its task owns the work
    SystemCheckWork* w = allocWork(g_check, "memSystemCheckData");
    if (w == nullptr || TaskRoots::manager == nullptr)
        return false;
    w->task = TaskRoots::manager->createTask(TaskRoots::work, 0, "scSystemCheckMain", 0, 0, scSystemCheckTaskProc, w);
    return w->task != nullptr;
}

bool savePartMain(std::int32_t part)
{
    if (g_save != nullptr && g_save->task != nullptr)
        return false;
    // A block left by a start that got no task passes the test above; its background goes first,
    // because allocWork frees the block that holds the fields.
    if (g_save != nullptr)
        savePartReleaseBackground(g_save);
    SavePartWork* w = allocWork(g_save, "memSavePartData");
    if (w == nullptr || TaskRoots::manager == nullptr)
        return false;
    saveClearWriteDone();
    // Set before the task is created, since saving() picks the route from it.
    w->part = static_cast<std::uint32_t>(part);
    w->task = TaskRoots::manager->createTask(TaskRoots::work, 0, "savePartMain", 0, 0, savePartTaskProc, w);
    return w->task != nullptr;
}

bool scSystemCheckEntry(std::int32_t, void*) { return scSystemCheckMain(); }
bool savePartEntry(std::int32_t, void*) { return savePartMain(kPartSave); }
bool loadPartEntry(std::int32_t, void*) { return savePartMain(kPartLoad); }

void cardRegisterSaveParts()
{
    partRegisterEntry(kPartSystemCheck, scSystemCheckEntry);
    partRegisterEntry(kPartSave, savePartEntry);
    partRegisterEntry(kPartLoad, loadPartEntry);
}

std::int32_t scSystemCheckTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    SystemCheckWork* w = g_check;
    switch (phase) {
    case kTaskPhaseCreate:
        if (w != nullptr) {
            sysStateTouchBegin(&w->state);
            scSet(w, sc1);
        }
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (w != nullptr) {
            sysStateTouchEnd(&w->state);
            // Covers a task ended before sc7 could close the box.
            sysMessBoxClose(&w->box);
        }
        GameMemory::freeInterface(g_check);
        g_check = nullptr;
        // The logo part follows whatever the check found, after the work is gone.
        partShift(kPartLogo, 0, nullptr);
        return kTaskResultContinue;
    default:
        break;
    }
    return w != nullptr ? sysStateRunPartFrame(&w->state, w) : kTaskResultEnd;
}

std::int32_t savePartTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    SavePartWork* w = g_save;
    switch (phase) {
    case kTaskPhaseCreate:
        if (w != nullptr) {
            sysStateTouchBegin(&w->state);
            saveSet(w, save1);
        }
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (w != nullptr) {
            sysStateTouchEnd(&w->state);
            // Must come before the free below: the draw task holds an address inside this work.
            savePartReleaseBackground(w);
        }
        GameMemory::freeInterface(g_save);
        g_save = nullptr;
        // Back to the part beneath: after a load, the loaded stack's.
        partReturn();
        return kTaskResultContinue;
    default:
        break;
    }
    return w != nullptr ? sysStateRunPartFrame(&w->state, w) : kTaskResultEnd;
}

SystemCheckWork* scSystemCheckGetWork() { return g_check; }
SavePartWork* savePartGetWork() { return g_save; }
std::int32_t scSystemCheckState() { return g_check != nullptr ? stateNumber(g_check->state, kCheckStates) : 0; }
std::int32_t savePartState() { return g_save != nullptr ? stateNumber(g_save->state, kSaveStates) : 0; }
