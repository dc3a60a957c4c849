#include "GameLayer/dungeon/TurnPhaseCtrl.h"

namespace {
TurnPhaseStandIn state;
}

TurnPhaseStandIn& turnPhaseStandIn()
{
    return state;
}

bool TurnPhaseCtrl::IsPhase(int n)
{
    return state.phase == n;
}

void TurnPhaseCtrl::SavePhase()
{
    if (state.saved)
        return;
    state.saved = true;
    state.savedPhase = state.phase;
    state.phase = 0;
}

void TurnPhaseCtrl::RestorePhase()
{
    ++state.restores;
    if (!state.saved)
        return;
    state.phase = state.savedPhase;
    state.saved = false;
}
