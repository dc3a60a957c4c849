#include "GameLayer/chr/ChrStandIns.h"

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/system/Presentation.h"

namespace chrseam {

namespace {

StandInState state;

bool inRange(int n, std::size_t size)
{
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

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

int chrSlotTableGetCount(int)
{
    return 32;
}

void chrSlotTableGetEntry(int bossIndex, int row, std::uint8_t out[2])
{
    out[0] = out[1] = 0;
    if (inRange(bossIndex, state.bossSlotRows.size()) && inRange(row, 32)) {
        out[0] = state.bossSlotRows[static_cast<std::size_t>(bossIndex)][static_cast<std::size_t>(row)][0];
        out[1] = state.bossSlotRows[static_cast<std::size_t>(bossIndex)][static_cast<std::size_t>(row)][1];
    }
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
