#include "GameLayer/dungeon/EndingSeams.h"

namespace endingseam {

namespace {
EndingSeamState state;
} // namespace

EndingSeamState& endingSeams()
{
    return state;
}

void resetEndingSeams()
{
    state = EndingSeamState{};
}

bool reqEveStart(int kind, int id)
{
    state.requestEvents.emplace_back(kind, id);
    if (!state.requestEventStarts)
        return false;
    state.requestEventRemaining = state.requestEventFrames;
    return true;
}

int reqEveUpdate()
{
    if (state.requestEventRemaining <= 0)
        return 0;
    --state.requestEventRemaining;
    return 1;
}

bool lastResortFinishStep(int skill, int frame)
{
    if (frame == 0)
        state.finishingSteps.push_back(skill);
    return frame >= state.finishingFrames;
}

} // namespace endingseam
