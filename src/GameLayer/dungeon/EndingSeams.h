// Stand-ins for the services the dungeon's event and ending states call and
// whose own code is not in the program yet: the finishing steps of two
// last-resort skills.
// Each records what it was asked (endingSeams(), which tests read and
// script) and is replaced by the real service when its code is built; the
// names are the services' own, inside this namespace so that they never
// clash.
#pragma once

#include <vector>

namespace endingseam {

struct EndingSeamState {
    // The finishing steps of skills 497 and 498: the skills stepped, and the
    // frames each takes before it reports done.
    std::vector<int> finishingSteps;
    int finishingFrames = 0;
};

EndingSeamState& endingSeams();
void resetEndingSeams();

// One frame of the finishing step of last-resort skill 497 or 498; true when
// done.
bool lastResortFinishStep(int skill, int frame);

} // namespace endingseam
