/*
 * Carries the scene core's requests to the hub's managers and holds the table of their tasks. A
 * caller goes through advManagers(), which picks the installed object or g_defaults; the default
 * methods keep no state and forward to the functions of the single managers. The talk helpers keep
 * the talk window, the current line and the backlog in step, and expect the speaker first, then
 * the text, then polling until the line has closed. advPlainManagerTaskProc serves the managers in
 * the table that need only a work block and no step of their own.
 */
#include "GameLayer/adv/AdvManagers.h"

#include "GameLayer/adv/AdvBg.h"
#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvEffect.h"
#include "GameLayer/adv/AdvFade.h"
#include "GameLayer/adv/AdvIcon.h"
#include "GameLayer/adv/AdvInfoWindow.h"
#include "GameLayer/adv/AdvManagerTasks.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSe.h"
#include "GameLayer/adv/AdvSelect2.h"
#include "GameLayer/adv/AdvStill.h"
#include "GameLayer/adv/AdvTalk.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

AdvManagers g_defaults;
// Null means that g_defaults answers. The pointer is borrowed, so an installed object must outlive
// its installation.
AdvManagers* g_installed = nullptr;

} // namespace

// Creation order; every manager runs each frame in this order (flags 0,
// type 0, priority 0).
const AdvManagerPlan kAdvManagerPlan[kAdvManagerPlanCount] = {
    {"AdvSeManage", kAdvSlotSe, advSeManageTaskProc},
    {"AdvIcon-Work", kAdvSlotIcon, advIconTaskProc},
    {"AdvBgManage", kAdvSlotBg, advBgManageTaskProc},
    {"AdvCharaManage", kAdvSlotChara, advCharaManageTaskProc},
    {"AdvLipsync-Work", kAdvSlotLipsync, advPlainManagerTaskProc},
    {"AdvStillManage", kAdvSlotStill, advPlainManagerTaskProc},
    {"AdvFade-Work", kAdvSlotFade, advFadeTaskProc},
    {"AdvEffectManage", kAdvSlotEffect, advPlainManagerTaskProc},
    {"AdvTalk", kAdvSlotTalk, advTalkTaskProc},
    {"AdvInfoManage", kAdvSlotInfo, advPlainManagerTaskProc},
};

std::uint32_t AdvManagers::busy(std::uint32_t mask)
{
    // Only managers named in the mask are asked. With mask 0x3, backgrounds idle and characters
    // busy, the result is 0x2, and effects and stills are not queried.
    std::uint32_t bits = 0;
    if ((mask & kAdvBusyBackground) != 0 && advBgBusy())
        bits |= kAdvBusyBackground;
    if ((mask & kAdvBusyCharacter) != 0 && advCharaBusy())
        bits |= kAdvBusyCharacter;
    if ((mask & kAdvBusyEffect) != 0 && advEffectBusy())
        bits |= kAdvBusyEffect;
    if ((mask & kAdvBusyStill) != 0 && advStillBusy())
        bits |= kAdvBusyStill;
    return bits;
}

namespace {

void setManagerActive(AdvManagerSlot slot, bool active)
{
    // A manager that has no task, or a task tree that is already gone, makes this a no-op, so
    // pause and resume can be called without a hub.
    if (Task* task = advGetManagerTask(slot); task != nullptr && TaskRoots::manager != nullptr) {
        if (active)
            TaskRoots::manager->activateTask(task);
        else
            TaskRoots::manager->deactivateTask(task);
    }
}

} // namespace

void AdvManagers::pause()
{
    setManagerActive(kAdvSlotBg, false);
    setManagerActive(kAdvSlotStill, false);
    advCharaSetActive(false);
    advSeSetPaused(true);
    advEffectSetRun(false, true);
}

// Undoes pause() step by step; a manager added to one of the two must be added to the other, or it
// stays stopped.
void AdvManagers::resume()
{
    setManagerActive(kAdvSlotBg, true);
    setManagerActive(kAdvSlotStill, true);
    advCharaSetActive(true);
    advSeSetPaused(false);
    advEffectSetRun(false, false);
}

void AdvManagers::setSkip(bool skipping)
{
    advBgSetFast(skipping);
    advStillSetFast(skipping);
    // Characters are only ever switched to fast here. Their bit outlasts the end of skipping until
    // clearCharacterSkip() drops it.
    if (skipping)
        advCharaSetFast(true);
}

void AdvManagers::removeBackgrounds() { advBgRemove(-1, 0.0f); }

void AdvManagers::removeEffects() { advEffectRemove(-1); }

void AdvManagers::clearCharacterSkip() { advCharaSetFast(false); }

void AdvManagers::setIndicator(std::int32_t kind) { advIconShow(advIconWork(), kind); }

void AdvManagers::hubReady(GptTexture* partsTexture)
{
    advIconSetTexture(advIconWork(), partsTexture);
    advTalkSetTexture(partsTexture);
}

void AdvManagers::setVisibility(bool hideScene, bool hideWindows)
{
    advCharaSetHidden(hideScene);
    advEffectSetRun(hideScene, hideScene);
    // One alpha serves all the windows: hiding only the windows gives 0 here while characters and
    // effects stay visible, and hiding the scene takes the windows with it.
    const float alpha = hideScene || hideWindows ? 0.0f : 1.0f;
    advInfoSetAlpha(alpha);
    if (AdvResourceWork* hub = advGetResource())
        advChoiceSetAlpha(hub->choice, alpha);
    advSelect2SetAlpha(alpha);
    advTalkSetAlpha(alpha);
}

bool AdvManagers::windowPending()
{
    AdvResourceWork* hub = advGetResource();
    // Without a hub there is no choice block to ask, so that part counts as not pending.
    const bool choosing = hub != nullptr && advChoiceInput(hub->choice) == 0;
    // Read into a local before the return, so the list choice is asked even while a choice window
    // is open; advInfoWaiting() is asked only when neither of the two holds.
    const bool listing = advSelect2Input();
    return choosing || listing || advInfoWaiting();
}

AdvTalkPort* AdvManagers::talk() { return &advTalkWindow(); }

bool AdvManagers::runBacklogWindow()
{
    AdvSystemWork* work = advGetSystemWork();
    return work != nullptr && advLogStep(*work);
}

void AdvManagers::closeBacklogWindow()
{
    if (AdvSystemWork* work = advGetSystemWork())
        advLogClose(*work);
}

int AdvManagers::motionTargets(AdvMotionKind kind, std::int32_t key, AdvMotionTarget* out, int capacity)
{
    switch (kind) {
    case kAdvMotionBackground:
        return advBgMotionTargets(out, capacity);
    case kAdvMotionCharacter:
        return advCharaMotionTargets(key, out, capacity);
    case kAdvMotionStill:
        return advStillMotionTargets(out, capacity);
    default:
        return 0;
    }
}

AdvManagers& advManagers() { return g_installed != nullptr ? *g_installed : g_defaults; }

// Returns null when the defaults were in force, so passing the result back later restores exactly
// the earlier state.
AdvManagers* advSetManagers(AdvManagers* managers)
{
    AdvManagers* previous = g_installed;
    g_installed = managers;
    return previous;
}

void advTalkSetSpeaker(AdvTalkPort& talk, const char* name)
{
    talk.setName(name);
    advCurrentLineSetName(name);
}

// The speaker has to be set before this call, because the backlog record takes its name from the
// current line.
void advTalkShowLine(AdvTalkPort& talk, const char* text)
{
    talk.showText(text);
    advBacklogPushLine(text);
    // Comes after showText(), since there must be a text before it can be completed.
    if (advIsSkipping())
        talk.completeText();
}

// Meant to be polled: while the text is open nothing is touched, and voices and current line go
// only once it has closed.
int advTalkLineClosed(AdvTalkPort& talk)
{
    if (talk.textOpen())
        return 0;
    talk.clearVoices();
    advCurrentLineClear();
    return 1;
}

AdvTalkPort* advTalk() { return advGetManagerTask(kAdvSlotTalk) != nullptr ? advManagers().talk() : nullptr; }

std::int32_t advPlainManagerTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    struct PlainManagerWork {
        Task* task;
    };
    auto* work = static_cast<PlainManagerWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<PlainManagerWork*>(
            GameMemory::allocInterfaceTop(sizeof(PlainManagerWork), manager->getTaskName(task)));
        if (work != nullptr)
            work->task = task;
        // Set even when the allocation failed: the data is then null, and advManagerTaskWithWork()
        // treats the manager as absent.
        manager->setTaskData(task, work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (work != nullptr) {
            // The task lets go of the block before it is freed, so a lookup through the task
            // cannot reach freed memory.
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        return kTaskResultContinue;
    }
}
