// Part 40, the event part, and the event hook of the part shift. The
// scratch shop (10), the scratch-only part (11), the deck editing part (18)
// and the two rooms behind the net room (24, 25) can hold a story event at
// their place (5, 6, 4, 7, 7): asked for one of them, the part shift asks
// the hook, which rebuilds the event list and answers the event waiting
// there; the shift then pushes part 40 above the part asked for. Part 40
// plays the event's script, runs its actions, saves the system data and
// returns, which starts the part asked for.
//
// An event the script runner refuses, whose script never becomes ready
// (within kWaitLimitFrames, reported) or never starts, ends the part at
// once: nothing plays, no action runs and the event stays unplayed. Main
// thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/SysState.h"

class TaskManager;
struct Task;

struct EventPartWork {
    Task* task;
    SysState state;
    const std::uint8_t* event;   // the mEventRoot record being played
    std::int32_t waitFrames;     // frames the script's data has been waited for
};

// The place of an event for a part, 0 for a part without one.
std::int32_t eventPartPlace(std::int32_t part);
// For the five parts with a place: rebuilds the event list and answers the
// event placed there (null for none); null without rebuilding for any
// other part.
void* eventPartHook(std::int32_t part);
// Starts part 40 with the event; false when its work cannot be allocated.
bool eventPartMain(const std::uint8_t* event);
std::int32_t eventPartTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
// Registers part 40 and installs the hook.
void eventPartRegister();
// The running event part's work, null when none (tests).
EventPartWork* eventPartGetWork();
