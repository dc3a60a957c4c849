/*
 * Runs the hub as a task whose work is published in g_work, through which the lookup functions
 * below answer. Creation makes the managers and requests the font and the texture in the same
 * call; later calls only poll until both have settled or the wait gives up, and then announce the
 * hub once through hubReady. Destruction takes everything down in a fixed order, managers before
 * the resources they may use, and frees the work last.
 */
#include "GameLayer/adv/AdvResource.h"

#include <cstring>

#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/system/FrameworkHelpers.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr const char* kHubName = "AdvResource";
constexpr std::int32_t kHubPriority = 2;
constexpr std::int32_t kPartsTexturePriority = 2;
constexpr std::int32_t kFontPageCount = 1;
constexpr const char* kScreenPassName = "DrawScreen";

AdvResourceWork* g_work = nullptr;

// The texture still loads: neither drawable nor failed. A missing texture
// (no record) is not waited for.
bool textureLoading(const GptTexture* texture)
{
    return texture != nullptr && !gptTextureIsDrawable(texture) && !gptTextureIsFailed(texture);
}

// At least one glyph page, each with its texture.
bool fontReady()
{
    const FontSlot* slot = wndGetFontSlot(kAdvFontSlot);
    const std::int32_t pages = wndGetFontPageCount(slot);
    if (!wndFontInstalled(slot) || pages < 1)
        return false;
    for (std::int32_t page = 0; page < pages; ++page)
        if (wndGetFontPage(slot, page) == nullptr)
            return false;
    return true;
}

void stepLoad(AdvResourceWork& work)
{
    std::int32_t archive = 0;
    char path[128] = {};
    // Without a path, or when the load is refused, fontLoad stays null; the hub still enters the
    // wait, which then ends as soon as the texture has settled.
    if (dbPathGetAdvSysFont(&archive, path, sizeof path) &&
        !wndInstFontLoad(kAdvFontSlot, kAdvFontPageSize, kAdvFontPageSize, kFontPageCount, archive, path,
                         &work.fontLoad))
        diagPrint("AdvResource : the event font %s cannot be loaded\n", path);
    if (work.partsTexture[0] == nullptr)
        work.partsTexture[0] =
            gptCreateTextureLoadTid(kAdvPartsArchive, kAdvPartsTexturePath, kAdvPartsTexturePath, kPartsTexturePriority, 0, 0);
    work.waitFrames = 0;
    work.state = kAdvResourceWait;
}

// The wait for the parts texture and the font's pages. A font whose load
// was refused or failed never gets pages, and one whose load never ends
// would hold every waiter of the scene: the wait ends without it once its
// load has ended, and after kWaitLimitFrames in any case.
void stepWait(AdvResourceWork& work)
{
    const bool textureWait = textureLoading(work.partsTexture[0]);
    const bool fontWait = !fontReady();
    if (textureWait || fontWait) {
        const bool fontGaveUp = !textureWait && work.fontLoad == nullptr;
        // One counter covers both waits. It is raised only while something can still arrive, and a
        // limit of 3 would return on counts 1 and 2 and go on at 3. A font still missing after its
        // load has ended skips the counter.
        if (!fontGaveUp && ++work.waitFrames < kWaitLimitFrames)
            return;
        diagPrint("AdvResource : %s did not arrive%s; the scene goes on without it\n",
                  textureWait ? kAdvPartsTexturePath : "the event font",
                  fontGaveUp ? "" : " within the wait limit");
    }
    // The texture is passed on as it stands, which after a given-up wait can be null, failed or
    // still loading.
    advManagers().hubReady(work.partsTexture[0]);
    work.state = kAdvResourceReady;
}

void step(AdvResourceWork& work)
{
    switch (work.state) {
    case kAdvResourceLoad:
        stepLoad(work);
        return;
    case kAdvResourceWait:
        stepWait(work);
        return;
    default:
        return;
    }
}

void killManagers(AdvResourceWork& work)
{
    for (Task*& manager : work.managers) {
        if (manager != nullptr && TaskRoots::manager != nullptr)
            TaskRoots::manager->killTask(manager);
        // Emptying the slot through the reference lets this run twice: advCloseResource calls it
        // first, and endHub then finds nothing left to kill.
        manager = nullptr;
    }
}

void endHub(TaskManager* manager, Task* task, AdvResourceWork* work)
{
    manager->setTaskData(task, nullptr);
    if (work == nullptr)
        return;
    // The backlog window belongs to the system work, which outlives the hub, so it is closed here
    // while the managers, the texture and the font still exist.
    if (AdvSystemWork* system = advGetSystemWork(); system != nullptr && system->backlogWindow != nullptr)
        advManagers().closeBacklogWindow();
    // From here advHasResource and advResourceReady answer false, while advGetResource still
    // returns the work, so code that runs during the managers' end can reach it but no longer
    // takes the hub for usable.
    work->hubTask = nullptr;
    killManagers(*work);
    advManagers().hubEnding();
    advChoiceRelease(work->choice);
    if (work->listChoice != nullptr)
        work->listChoice = wndDestroy(work->listChoice);
    // A font load still under way would install the font after the hub is
    // gone: it is aborted (its end frees the file) before the slot is emptied.
    if (work->fontLoad != nullptr)
        fsoLoadAbort(work->fontLoad, true);
    gptReleaseTexture(work->partsTexture[0]);
    work->partsTexture[0] = nullptr;
    wndFontUninstall(kAdvFontSlot);
    // With hubTask null, AdvResource may already have made another hub; its pointer must not be
    // wiped by the end of this one.
    if (g_work == work)
        g_work = nullptr;
    // Has to come last: the font load was given the address of work->fontLoad, so the load must be
    // over before that memory goes.
    GameMemory::freeInterface(work);
}

} // namespace

std::int32_t advResourceTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvResourceWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvResourceWork*>(GameMemory::allocInterface(sizeof(AdvResourceWork), kHubName));
        if (work == nullptr)
            return kTaskResultEnd;
        *work = AdvResourceWork{};
        advChoiceInit(work->choice);
        // Set before the managers are created, together with hubTask, so that a manager looking up
        // the hub during its own creation finds it.
        g_work = work;
        manager->setTaskData(task, work);
        work->hubTask = task;
        advCreateManagers(work, task);
        work->state = kAdvResourceLoad;
        step(*work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        endHub(manager, task, work);
        return kTaskResultContinue;
    default:
        if (work != nullptr)
            step(*work);
        return kTaskResultContinue;
    }
}

Task* AdvResource(Task* parent)
{
    // A second call returns the running hub and ignores the parent passed with it.
    if (g_work != nullptr && g_work->hubTask != nullptr)
        return g_work->hubTask;
    if (TaskRoots::manager == nullptr)
        return nullptr;
    return TaskRoots::manager->createTask(parent != nullptr ? parent : TaskRoots::work, 0, kHubName, 0, kHubPriority,
                                          advResourceTaskProc, nullptr);
}

void advCloseResource()
{
    if (g_work == nullptr || TaskRoots::manager == nullptr)
        return;
    killManagers(*g_work);
    // Tested again in case the end of the managers has already taken the hub with it. Killing the
    // hub leads to endHub, which releases the rest.
    if (g_work != nullptr && g_work->hubTask != nullptr)
        TaskRoots::manager->killTask(g_work->hubTask);
}

AdvResourceWork* advGetResource() { return g_work; }

bool advHasResource() { return g_work != nullptr && g_work->hubTask != nullptr; }

bool advResourceReady()
{
    return advHasResource() && (g_work->state == 0 || g_work->state == kAdvResourceReady);
}

Task* advGetManagerTask(AdvManagerSlot slot)
{
    // kAdvManagerSlotCount is itself a value of the enum and would index one past the array.
    if (g_work == nullptr || slot < 0 || slot >= kAdvManagerSlotCount)
        return nullptr;
    return g_work->managers[slot];
}

void* advGetSeManageWork()
{
    Task* task = advGetManagerTask(kAdvSlotSe);
    return task != nullptr ? TaskRoots::manager->getTaskData(task) : nullptr;
}

bool advCreateManagers(AdvResourceWork* work, Task* hub)
{
    if (hub == nullptr || work == nullptr || TaskRoots::manager == nullptr)
        return false;
    // The plan's order decides the order of creation and plan.slot the place of storage, so the
    // two can differ. A task that could not be made leaves null in its slot, and the result is
    // still true, so users of a slot must test it.
    for (const AdvManagerPlan& plan : kAdvManagerPlan)
        work->managers[plan.slot] =
            TaskRoots::manager->createTask(hub, 0, plan.name, 0, 0, plan.callback, nullptr);
    return true;
}

Task* advCreateScreenDrawTask(const char* name, std::int32_t priority,
                              std::int32_t (*callback)(TaskManager* manager, std::int32_t phase, Task* task), void* data)
{
    return frameworkCreatePassTask(kScreenPassName, name, priority, callback, data);
}
