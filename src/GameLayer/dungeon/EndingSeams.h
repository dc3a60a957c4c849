// Stand-ins for the services the dungeon's event and ending states call and
// whose own code is not in the program yet: the request events and the
// finishing steps of two last-resort skills.
// Each records what it was asked (endingSeams(), which tests read and
// script) and is replaced by the real service when its code is built; the
// names are the services' own, inside this namespace so that they never
// clash.
#pragma once

#include <utility>
#include <vector>

namespace endingseam {

struct EndingSeamState {
    // Request events: (kind, id) of every start; whether a start succeeds
    // (no event file exists yet: none does); how many further updates report
    // the started event as running.
    std::vector<std::pair<int, int>> requestEvents;
    bool requestEventStarts = false;
    int requestEventFrames = 0;
    int requestEventRemaining = 0;
    // The finishing steps of skills 497 and 498: the skills stepped, and the
    // frames each takes before it reports done.
    std::vector<int> finishingSteps;
    int finishingFrames = 0;
};

EndingSeamState& endingSeams();
void resetEndingSeams();

// Loads and starts the request event file of that kind and id; false when
// it cannot start.
bool reqEveStart(int kind, int id);
// Non-zero while the running request event has not finished.
int reqEveUpdate();
// One frame of the finishing step of last-resort skill 497 or 498; true when
// done.
bool lastResortFinishStep(int skill, int frame);

} // namespace endingseam
