// Stand-ins for the services of neighbouring subsystems that the character
// code calls and that are not in the program yet: the dungeon's loop flag.
// Each keeps its state in memory (standIns(), which tests set) and is
// replaced by the real service when its subsystem is built: the names are
// the services' own, inside this namespace so that they never clash with the
// real ones.
#pragma once

#include <array>
#include <cstdint>

class CHR_BASE;
class PC_CHR;

namespace chrseam {

struct StandInState {
    // Dungeon.
    bool dungeonLoopRunning = false;
};

StandInState& standIns();
// Back to the state at program start.
void resetStandIns();

// Dungeon: whether the dungeon loop runs.
bool dunLoopIsRunning();


} // namespace chrseam
