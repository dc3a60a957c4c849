// Stand-in for a neighbour the front-end parts call whose own subsystem is
// not in the program yet: the script machine's suspend request. It keeps its
// state in memory (seams(), which tests set and read); the names are the
// service's own, inside this namespace, and go when the real one exists.
// Request events go through the growth stand-in's runner.
#pragma once

namespace frontseam {

struct SeamState {
    bool suspendRequest = false;
};

SeamState& seams();
void resetSeams();

void stcm2SetSuspendRequest(bool on);
bool stcm2IsSuspendRequested();

} // namespace frontseam
