// What growth and the town events ask of neighbours that are not in the
// program yet: the system flags, request events and the dungeon's start
// floor. A small in-memory stand-in (flags and a log of requests) answers,
// which tests set and read; the names are the services' own, inside this
// namespace, and go when the real ones exist.
#pragma once

#include <utility>
#include <vector>

namespace growth_seam {

bool dbGetSystemFlag(int n);
// The system value read with flag 53: which town-event category is forced.
int systemValueOfFlag53();
// Starts request event (kind, id); false when it cannot start.
bool reqEveStart(int kind, int id);
// Non-zero while the running request event has not finished.
int reqEveUpdate();
int dunGetStartFloor();

// ---- the stand-in's own ------------------------------------------------------------------------
struct StandIn {
    std::vector<bool> systemFlags = std::vector<bool>(2048);
    int flag53Value = 0;
    std::vector<std::pair<int, int>> requestEvents; // kind, id
    bool requestEventStarts = true;
    int requestEventRunning = 0;
    int startFloor = 1;
};

StandIn& standIn();
void standInReset();

} // namespace growth_seam
