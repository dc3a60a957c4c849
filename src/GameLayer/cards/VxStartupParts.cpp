#include "GameLayer/cards/VxStartupParts.h"

#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

constexpr std::int32_t kLogoEnd = 1000;

VxTitleLogoWork* g_logo = nullptr;
VxTitleOpWork* g_op = nullptr;

// Logo movie n starts at state 10 n (0 for the first) and waits at state
// 10 n + 5 (10 for the first); the table gives (start state, wait state, next).
struct LogoStep {
    std::int32_t start;
    std::int32_t wait;
    std::int32_t next;
};
constexpr LogoStep kLogoSteps[4] = {{0, 10, 50}, {50, 60, 70}, {70, 75, 80}, {80, 85, kLogoEnd}};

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
    g_op->state = 0;
    if (TaskRoots::manager != nullptr)
        TaskRoots::manager->createTask(TaskRoots::work, 0, "GTS_VxTitleMovieOp", 0, -4500, vxTitleOpTaskProc, g_op);
    return true;
}

void vxRegisterStartupParts()
{
    partRegisterEntry(kPartLogo, GTS_VxTitleLogo);
    partRegisterEntry(kPartOpeningMovie, GTS_VxTitleMovieOp);
}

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
        partShift(kPartPreTitle, 0, nullptr);
        return kTaskResultContinue;
    default:
        break;
    }
    if (g_op == nullptr)
        return kTaskResultEnd;
    switch (g_op->state) {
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
        // Done, or the movie could not be started: the part ends and goes on to 60.
        return kTaskResultEnd;
    }
}

std::int32_t vxTitleLogoState() { return g_logo != nullptr ? g_logo->state : -1; }
std::int32_t vxTitleOpState() { return g_op != nullptr ? g_op->state : -1; }
