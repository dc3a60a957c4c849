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

bool turnPhaseIsPhase(int n)
{
    return state.turnPhase == n;
}

bool dunLoopIsRunning()
{
    return state.dungeonLoopRunning;
}

void playerExtraAction(PC_CHR& player)
{
    // With an extra action left the turn stays open for it: the effect on the
    // player, the turn held, one action spent, the dash state set.
    if (player.extraActions > 0) {
        presentation().efcPlayOnChr(104, &player);
        player.SetTurnActive(0);
        player.hold = 1;
        --player.extraActions;
        player.dashState = 1;
    } else {
        player.dashState = 0;
        player.extraActions = 0;
    }
}

} // namespace chrseam
