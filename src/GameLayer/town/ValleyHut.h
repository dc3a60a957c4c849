// The valley hut ("senjin.CL3"), the town facility of main-menu entry 2: a
// trip into the valley (dungeon kind 3) that costs hut points, which daily
// training earns. When the player departs, the hut marks the town's link and
// closes; the town's set-up task then starts the run and shifts to the
// loading screen.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/town/Town.h"

struct ValleyHutWork {
    ValleyHutLink* link; // the town's link, whose `depart` the hut sets; null once the town detached the hut
    PopupAnim anim;
    std::int32_t closing;
    std::uint32_t state;
    std::int32_t frames;
    TownListCursor menu; // the two entries: go, leave
    std::int32_t greeted; // the greeting voice played in this visit
    std::uint8_t asking;  // the departure question is open (else its notice)
};

enum ValleyHutState : std::uint32_t {
    kValleyHutMenu = 0,
    kValleyHutDeparture = 1,
    kValleyHutLeave = 2,
    kValleyHutDeparted = 3,
    kValleyHutClose = 4,
};

// Refusal rule of the screens; the run is set up for a valley trip (kind 3,
// its start floor, entry 0), the background requested and "ValleyHutSetUp"
// created. False when refused or when the set-up task cannot be made.
bool valleyHutOpen(ValleyHutLink* link);
// The open hut's work, null when none (tests).
ValleyHutWork* valleyHutGetWork();
