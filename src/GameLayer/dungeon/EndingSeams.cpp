/*
 * Notes the skill on frame 0 and reports the step done once the frame reaches finishingFrames.
 */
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

bool lastResortFinishStep(int skill, int frame)
{
    if (frame == 0)
        state.finishingSteps.push_back(skill);
    return frame >= state.finishingFrames;
}

} // namespace endingseam
