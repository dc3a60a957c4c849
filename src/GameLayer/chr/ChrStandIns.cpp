/*
 * Holds one shared state object that callers change through standIns(), dunLoopIsRunning() reads
 * and resetStandIns() overwrites with defaults.
 */
#include "GameLayer/chr/ChrStandIns.h"

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/system/Presentation.h"

namespace chrseam {

namespace {

StandInState state;

} // namespace

StandInState& standIns()
{
    return state;
}

void resetStandIns()
{
    state = StandInState{};
}

bool dunLoopIsRunning()
{
    return state.dungeonLoopRunning;
}

} // namespace chrseam
