#include "GameLayer/front/LogoPart.h"

#include <cstdio>

#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/PartShift.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/TexturedRect.h"

const LogoRow kLogoTable[kLogoRows] = {
    {kLogoMovies[0], kLogoRowMovie}, {kLogoMovies[1], kLogoRowMovie}, {kLogoMovies[2], kLogoRowMovie},
    {kLogoMovies[3], kLogoRowMovie}, {"", kLogoRowEnd},
};

namespace {

constexpr std::int32_t kPartOpening = 59;
constexpr std::uint32_t kStartWordDebug = 1;
// The logo picture's rectangle, in texels and on the screen.
constexpr float kLogoWidth = 960.0f;
constexpr float kLogoHeight = 544.0f;

const LogoRow* g_table = kLogoTable;

struct LogoDrawState {
    GptTexture* texture = nullptr;
    Task* task = nullptr;
};
LogoDrawState g_logo;

std::int32_t logoDrawTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseExecute)
        logoDraw(static_cast<GptTexture*>(manager->getTaskData(task)));
    return kTaskResultContinue;
}

void screenOpaque() { fadeOutScreen(0, 0.0f, 0.0f, 0.0f); }
void screenClear() { fadeInScreen(0, 0.0f, 0.0f, 0.0f); }

std::int32_t nextRow(LogoPartWork* work)
{
    ++work->row;
    return kLogoReadRow;
}

// The state the step moves to this frame.
std::int32_t logoStep(LogoPartWork* work)
{
    const PartStepState& step = work->step;
    const LogoRow& row = g_table[work->row];
    switch (step.state) {
    case kLogoStart:
        return kLogoReadRow;
    case kLogoReadRow:
        switch (row.kind) {
        case kLogoRowImage:
            return kLogoImage;
        case kLogoRowMovie:
            return kLogoMovie;
        default:
            return kLogoEnd;
        }
    case kLogoImage:
        if (step.frame == 0) {
            // An image that cannot be loaded leaves the screen empty for its
            // frames.
            LOGO_DRAW_TASK(row.name);
            fadeInScreen(kLogoFadeFrames, 0.0f, 0.0f, 0.0f);
        } else if (step.frame == kLogoFadeOutFrame) {
            fadeOutScreen(kLogoFadeFrames, 0.0f, 0.0f, 0.0f);
        } else if (step.frame == kLogoReleaseFrame) {
            logoRelease();
            return nextRow(work);
        }
        return step.state;
    case kLogoMovie:
        if (step.frame == 0) {
            screenClear();
            // A movie that cannot start ends at once: the utility has
            // nothing to play.
            VxMovieUtyStart(row.name);
            return step.state;
        }
        if (!VxMovieUtyExec())
            return step.state;
        screenOpaque();
        return nextRow(work);
    case kLogoSkip:
        if (!VxMovieUtyExec())
            return step.state;
        logoRelease();
        screenOpaque();
        return nextRow(work);
    default:
        return step.state;
    }
}

std::int32_t logoPartStep(void* data)
{
    auto* work = static_cast<LogoPartWork*>(data);
    if (work->step.state == kLogoEnd) {
        if (!VxMovieUtyExec())
            return kPartStepContinue;
        logoRelease();
        screenClear();
        return kPartOpening;
    }
    // The state's own step first: a movie playing sees the same press and
    // stops itself.
    partStepSet(work->step, logoStep(work));
    if (work->step.state != kLogoEnd && VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0) {
        screenOpaque();
        partStepSet(work->step, gameModeGetStartWord() == kStartWordDebug ? kLogoEnd : kLogoSkip);
    }
    partStepTick(work->step);
    return kPartStepContinue;
}

const PartTaskPlan kLogoPartPlan = {"CESAPart", -5000, sizeof(LogoPartWork), "mem_CESA", nullptr, logoPartStep};

bool logoPartEntry(std::int32_t, void*) { return CESAPart(); }

} // namespace

static_assert(sizeof(LogoPartWork) == 16);

bool CESAPart() { return partTaskStart(kLogoPartPlan); }

const LogoPartWork* logoPartGetWork() { return static_cast<const LogoPartWork*>(partTaskWork(kLogoPartPlan)); }

void logoPartSetTable(const LogoRow* rows) { g_table = rows != nullptr ? rows : kLogoTable; }

bool LOGO_DRAW_TASK(const char* name)
{
    logoRelease();
    char path[256];
    const int length = std::snprintf(path, sizeof(path), "/vorlanth/Texture/%s", name != nullptr ? name : "");
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof(path))
        return false;
    g_logo.texture = gptCreateTextureLoadTid(kArchiveGame, path, name, 2, 0, 1);
    if (g_logo.texture == nullptr)
        return false;
    // A task of the solid-background pass's priority, made after the pass
    // task, runs right after it and its children: it draws in that pass
    // (2D, behind everything else of the frame).
    if (TaskRoots::manager != nullptr)
        g_logo.task = TaskRoots::manager->createTask(TaskRoots::work, 0, "LOGO_DRAW_TASK", 0, -1500,
                                                     logoDrawTaskProc, g_logo.texture);
    return true;
}

void logoRelease()
{
    if (g_logo.task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(g_logo.task);
    g_logo.task = nullptr;
    if (g_logo.texture != nullptr)
        gptReleaseTexture(g_logo.texture);
    g_logo.texture = nullptr;
}

GptTexture* logoGetTexture() { return g_logo.texture; }
Task* logoGetDrawTask() { return g_logo.task; }

void logoDraw(GptTexture* texture)
{
    // drawTexturedRect resets the world matrix and selects primitive shader
    // 0, no culling and depth mode (4, 1) before it draws.
    drawTexturedRect(0.0f, 0.0f, kLogoWidth, kLogoHeight, 0.0f, 0.0f, kLogoWidth, kLogoHeight, 255, 255, 255, 255,
                     texture);
}

void logoRegisterParts() { partRegisterEntry(58, logoPartEntry); }
