// What item effects need of the minimap: whether it has been revealed (its
// work value) and forgetting what it shows.
//
// Stand-in until the minimap is built: the values live in memory
// (minimapStandIn(), which tests set and read).
#pragma once

// The minimap's work value; non-zero once the floor has been revealed.
int minimapGetWork();
// Forgets what the minimap shows; 1 when it did.
int minimapForget();

struct MinimapStandIn {
    int work = 0;
    int forgetResult = 0;
    int forgets = 0;
};
MinimapStandIn& minimapStandIn();
