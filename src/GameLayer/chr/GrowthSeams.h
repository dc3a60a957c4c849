// What growth and the town events ask of a neighbour that is not in the
// program yet: the request events. A small in-memory stand-in (a log of the
// requests and whether one runs) answers, which tests set and read; the names
// are the service's own, inside this namespace, and go when the real ones
// exist.
#pragma once

#include <utility>
#include <vector>

namespace growth_seam {

// Starts request event (kind, id); false when it cannot start.
bool reqEveStart(int kind, int id);
// Non-zero while the running request event has not finished.
int reqEveUpdate();

// ---- the stand-in's own ------------------------------------------------------------------------
struct StandIn {
    std::vector<std::pair<int, int>> requestEvents; // kind, id
    bool requestEventStarts = true;
    int requestEventRunning = 0;
};

StandIn& standIn();
void standInReset();

} // namespace growth_seam
