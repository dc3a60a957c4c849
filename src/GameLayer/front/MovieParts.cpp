/*
 * Plays the opening or the ending movie with one step machine shared by two plans. An entry stores
 * the mode in g_mode and starts its plan; init copies the mode into the work and picks the first
 * state, and from then on the step goes by the work alone. The opening begins at the movie, the
 * ending at its event, and the last state answers the next part.
 */
#include "GameLayer/front/MovieParts.h"

#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/front/PartTask.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/PartShift.h"

namespace {

constexpr std::int32_t kEndingEventKind = 10;
constexpr std::int32_t kPartFinalSave = 86;

// Carries the mode from an entry to init, which is handed nothing but the zeroed work, so it must
// be set before partTaskStart.
std::int32_t g_mode = 0;

void init(void* data)
{
    auto* work = static_cast<MoviePartWork*>(data);
    work->mode = g_mode;
    work->state = g_mode == 1 ? kMoviePartStartEvent : kMoviePartStartMovie;
}

std::int32_t moviePartsStep(void* data)
{
    auto* work = static_cast<MoviePartWork*>(data);
    switch (work->state) {
    case kMoviePartStartEvent:
        // An ending event that cannot start is passed over.
        work->state = reqEveStart(kEndingEventKind, 1) ? kMoviePartRunEvent : kMoviePartStartMovie;
        return kPartStepContinue;
    case kMoviePartRunEvent:
        if (reqEveUpdate() == 0)
            work->state = kMoviePartStartMovie;
        return kPartStepContinue;
    case kMoviePartStartMovie:
        // A movie still running is waited for: the start is tried again.
        if (VxMovieUtyStart(work->mode == 1 ? kEndingMovieName : kOpeningMovie))
            work->state = kMoviePartPlaying;
        return kPartStepContinue;
    case kMoviePartPlaying:
        // The done state is handled on the following frame, not in the one where the movie ends.
        if (VxMovieUtyExec())
            work->state = kMoviePartDone;
        return kPartStepContinue;
    default:
        if (work->mode == 1) {
            // Reached once per run, because answering a part id ends the task.
            achTrigger03_04();
            achTrigger01();
            return kPartFinalSave;
        }
        return kPartPreTitle;
    }
}

const PartTaskPlan kOpeningPlan = {"OpeningMoviePart", 0, sizeof(MoviePartWork), "mem_OP", init, moviePartsStep};
const PartTaskPlan kEndingPlan = {"EndingMoviePart", 0, sizeof(MoviePartWork), "mem_OP", init, moviePartsStep};

bool openingEntry(std::int32_t, void*) { return OpeningMoviePart(); }
bool endingEntry(std::int32_t, void*) { return EndingMoviePart(); }

} // namespace

static_assert(sizeof(MoviePartWork) == 12);

bool OpeningMoviePart()
{
    g_mode = 0;
    return partTaskStart(kOpeningPlan);
}

bool EndingMoviePart()
{
    g_mode = 1;
    return partTaskStart(kEndingPlan);
}

const MoviePartWork* moviePartGetWork()
{
    // The opening is looked up first; null comes back when neither plan has a running task.
    if (const void* work = partTaskWork(kOpeningPlan))
        return static_cast<const MoviePartWork*>(work);
    return static_cast<const MoviePartWork*>(partTaskWork(kEndingPlan));
}

void moviePartsRegister()
{
    partRegisterEntry(59, openingEntry);
    partRegisterEntry(74, endingEntry);
}
