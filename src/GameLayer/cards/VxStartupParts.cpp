/*
 * Runs the logo movies, the opening movie, the auto-save and the version-up report as parts. A
 * part's entry function allocates a work struct into a file-level pointer and creates a task,
 * whose procedure reaches the work through that pointer and not through its Task argument. The
 * procedure advances the work a step per call; its destroy phase frees the work, clears the
 * pointer and shifts to the following part. When the work cannot be allocated, the entry shifts on
 * by itself, since there will be no task to do it.
 */
#include "GameLayer/cards/VxStartupParts.h"

#include "GameLayer/cards/CommerceCheck/CommerceCheck.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/Utility/VxLogWork.h"
#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// No row of kLogoSteps starts or waits at this value, so stepLogo returns it unchanged and the
// task can test for it. The opening movie uses it as its finished state too.
constexpr std::int32_t kLogoEnd = 1000;

// Set by the part's entry, freed and nulled in the task's destroy phase. Null therefore means that
// the part is not running, which is how the getters at the end of the file read it.
VxTitleLogoWork* g_logo = nullptr;
VxTitleOpWork* g_op = nullptr;
VxAutoSaveWork* g_autoSave = nullptr;
VxVersionupWork* g_versionup = nullptr;
bool g_openingLeadsToCardTitle = false;

// The packs the version-up report adds to the stock, one each.
constexpr std::uint32_t kVersionupPacks[2] = {40, 49};
constexpr std::int32_t kVersionupBoxKind = 4; // no button: decide closes it

// Logo movie n starts at state 10 n (0 for the first) and waits at state
// 10 n + 5 (10 for the first); the table gives (start state, wait state, next).
struct LogoStep {
    std::int32_t start;
    std::int32_t wait;
    std::int32_t next;
};
// Each row's next is the start of the row after it, so the states run 0, 10, 50, 60, 70, 75, 80,
// 85, 1000. Row i plays kLogoMovies[i], so the two tables must keep the same length and order.
constexpr LogoStep kLogoSteps[4] = {{0, 10, 50}, {50, 60, 70}, {70, 75, 80}, {80, 85, kLogoEnd}};

// Makes at most one transition per call. From 50 a successful start gives 60; VxMovieUtyExec is
// first asked on the next call, and once it answers true the state becomes 70, from which the
// third movie is started one call later.
std::int32_t stepLogo(std::int32_t state)
{
    for (int i = 0; i < 4; ++i) {
        const LogoStep& step = kLogoSteps[i];
        if (state == step.start)
            // A movie that cannot start now is tried again next frame.
            return VxMovieUtyStart(kLogoMovies[i]) ? step.wait : state;
        if (state == step.wait)
            return VxMovieUtyExec() ? step.next : state;
    }
    return state;
}

} // namespace

bool GTS_VxTitleLogo(std::int32_t, void*)
{
    g_logo = static_cast<VxTitleLogoWork*>(GameMemory::allocInterface(sizeof(VxTitleLogoWork), "VX_TITLE_LOGO_WORK"));
    if (g_logo == nullptr) {
        partShift(4, 0, nullptr);
        return true;
    }
    *g_logo = VxTitleLogoWork{};
    if (TaskRoots::manager != nullptr)
        TaskRoots::manager->createTask(TaskRoots::work, 0, "GTS_VxTitleLogo", 0, -5000, vxTitleLogoTaskProc, g_logo);
    return true;
}

bool GTS_VxTitleMovieOp(std::int32_t, void*)
{
    g_op = static_cast<VxTitleOpWork*>(GameMemory::allocInterface(sizeof(VxTitleOpWork), "VX_TITLE_OP_WORK"));
    if (g_op == nullptr) {
        partShift(kPartCardTitle, 0, nullptr);
        return true;
    }
    // The state is written explicitly because 0 is the one that starts the movie; nothing here
    // relies on the allocator clearing the memory.
    g_op->state = 0;
    if (TaskRoots::manager != nullptr)
        TaskRoots::manager->createTask(TaskRoots::work, 0, "GTS_VxTitleMovieOp", 0, -4500, vxTitleOpTaskProc, g_op);
    return true;
}

bool VxExecAutoSave(std::int32_t, void*)
{
    // A work that is still there is reused instead of allocating a second one. The assignment
    // further down resets it in both cases, so the busy count starts at 0.
    if (g_autoSave == nullptr)
        g_autoSave = static_cast<VxAutoSaveWork*>(
            GameMemory::allocInterface(sizeof(VxAutoSaveWork), "Root\\GameLayer\\Member\\kavrell\\Part_AutoSave"));
    if (g_autoSave == nullptr) {
        partShift(kPartVersionupReport, 0, nullptr);
        return true;
    }
    *g_autoSave = VxAutoSaveWork{};
    if (TaskRoots::manager != nullptr)
        TaskRoots::manager->createTask(TaskRoots::work, 0, "VxExecAutoSave", 0, -4500, vxAutoSaveTaskProc, g_autoSave);
    return true;
}

bool VxVersionupReport(std::int32_t, void*)
{
    // With the report already shown, the part goes straight on and creates no work, task or box.
    if (dbGetSystemFlag(kVersionupReportedFlag)) {
        partShift(kPartContentsReceive, 0, nullptr);
        return true;
    }
    if (g_versionup == nullptr)
        g_versionup = static_cast<VxVersionupWork*>(GameMemory::allocInterface(
            sizeof(VxVersionupWork), "Root\\GameLayer\\Member\\kavrell\\Part_VersionupReport"));
    if (g_versionup == nullptr) {
        partShift(kPartContentsReceive, 0, nullptr);
        return true;
    }
    *g_versionup = VxVersionupWork{};
    if (TaskRoots::manager != nullptr)
        TaskRoots::manager->createTask(TaskRoots::work, 0, "VxVersionupReport", 0, -4500, vxVersionupTaskProc,
                                       g_versionup);
    return true;
}

// The opening task reads this in its destroy phase, so a change still counts up to the moment that
// part ends.
void vxSetOpeningLeadsToCardTitle(bool cardTitle) { g_openingLeadsToCardTitle = cardTitle; }

bool vxOpeningLeadsToCardTitle() { return g_openingLeadsToCardTitle; }

void vxRegisterStartupParts()
{
    partRegisterEntry(kPartLogo, GTS_VxTitleLogo);
    partRegisterEntry(kPartOpeningMovie, GTS_VxTitleMovieOp);
    partRegisterEntry(kPartAutoSave, VxExecAutoSave);
    partRegisterEntry(kPartVersionupReport, VxVersionupReport);
    partSetContentsReceiveEntry(VxContentsReceivePart);
}

// Create and destroy return from the switch; what follows it is the frame step. The shift comes
// last in the destroy phase, after the work is freed and the pointer cleared.
std::int32_t vxTitleLogoTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    switch (phase) {
    case kTaskPhaseCreate:
        partShiftEffectReset();
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        GameMemory::freeInterface(g_logo);
        g_logo = nullptr;
        partShift(kPartContentsReceive, 0, nullptr);
        return kTaskResultContinue;
    default:
        break;
    }
    // The end of the last movie sets 1000 on one call and the task ends on the next. A missing
    // work also ends it, before the state is read.
    if (g_logo == nullptr || g_logo->state == kLogoEnd)
        return kTaskResultEnd;
    g_logo->state = stepLogo(g_logo->state);
    return kTaskResultContinue;
}

std::int32_t vxTitleOpTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    switch (phase) {
    case kTaskPhaseCreate:
        partShiftEffectReset();
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        GameMemory::freeInterface(g_op);
        g_op = nullptr;
        partShift(g_openingLeadsToCardTitle ? kPartCardTitle : kPartPreTitle, 0, nullptr);
        return kTaskResultContinue;
    default:
        break;
    }
    if (g_op == nullptr)
        return kTaskResultEnd;
    switch (g_op->state) {
    // Unlike the logos, a movie that does not start is not tried again: 100 has no case of its
    // own, so the next call falls to the default and ends the part.
    case 0:
        // The opening movie counts as seen once it starts; the museum's movie
        // flags come with the card layer's database.
        g_op->state = VxMovieUtyStart(kOpeningMovie) ? 10 : 100;
        return kTaskResultContinue;
    case 10:
        if (VxMovieUtyExec())
            g_op->state = kLogoEnd;
        return kTaskResultContinue;
    default:
        // Done, or the movie could not be started: the part ends and goes on
        // to 60 (or to the card title, see vxSetOpeningLeadsToCardTitle).
        return kTaskResultEnd;
    }
}

std::int32_t vxAutoSaveTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    switch (phase) {
    case kTaskPhaseCreate:
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        GameMemory::freeInterface(g_autoSave);
        g_autoSave = nullptr;
        partShift(kPartVersionupReport, 0, nullptr);
        return kTaskResultContinue;
    default:
        break;
    }
    // The null test comes first, so no save is requested without a work. The save is polled by
    // calling it again: 0 means busy, and any other answer ends the task without a look at whether
    // the save succeeded.
    if (g_autoSave == nullptr || mcAutoSaveSystemData() != 0)
        return kTaskResultEnd;
    // Without the memory card's work the save answers busy for ever: past
    // the wait limit the part goes on as after a failed save.
    if (++g_autoSave->busyFrames < kWaitLimitFrames)
        return kTaskResultContinue;
    // The count is raised before it is tested, so the call that brings it up to the limit gives
    // up. With a limit of 3, two busy answers would wait and the third would end here.
    diagPrint("VxExecAutoSave : AutoSave Timeout !!\n");
    return kTaskResultEnd;
}

std::int32_t vxVersionupTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    switch (phase) {
    case kTaskPhaseCreate:
        if (g_versionup == nullptr)
            return kTaskResultContinue;
        g_versionup->log = VxLogWorkCreate(kVersionupLogSize);
        VxLogClear(g_versionup->log);
        VxLogAddConverted(dbGetStrSystem(195), g_versionup->log);
        // The box shows text 194; the report's lines are made for it but it shows no detail.
        VxMessageBoxOpenEx(kVersionupBoxKind, 0, 0, 0, 0, 0, 0, "%s",
                           dbGetStrSystem(194) != nullptr ? dbGetStrSystem(194) : "");
        // The entry has tested this flag as well. Testing it again beside the adds, and setting it
        // right after them, ties the gift to the flag: running this phase again adds nothing.
        if (!dbGetSystemFlag(kVersionupReportedFlag)) {
            // The array holds the two ends of a range, not two single packs: the loop runs from 40
            // up to and including 49, which makes ten packs.
            for (std::uint32_t pack = kVersionupPacks[0]; pack <= kVersionupPacks[1]; ++pack)
                vxPackStockAdd(pack, 1);
            dbSetSystemFlagOn(kVersionupReportedFlag);
        }
        g_versionup->word = 0;
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        // The log pointer lives inside the work, so the log has to be freed before the work is,
        // and reading that pointer needs the null test.
        if (g_versionup != nullptr)
            VxLogFree(g_versionup->log);
        GameMemory::freeInterface(g_versionup);
        g_versionup = nullptr;
        partShift(kPartContentsReceive, 0, nullptr);
        return kTaskResultContinue;
    default:
        break;
    }
    // The box has no button that answers: it ends once it is closed.
    if (g_versionup == nullptr || VxMessageBoxGetWork() == nullptr)
        return kTaskResultEnd;
    return kTaskResultContinue;
}

// The -1 keeps a part that is not running apart from state 0, which is a real state: the first
// movie has yet to start.
std::int32_t vxTitleLogoState() { return g_logo != nullptr ? g_logo->state : -1; }
std::int32_t vxTitleOpState() { return g_op != nullptr ? g_op->state : -1; }
VxVersionupWork* vxVersionupGetWork() { return g_versionup; }
VxAutoSaveWork* vxAutoSaveGetWork() { return g_autoSave; }
