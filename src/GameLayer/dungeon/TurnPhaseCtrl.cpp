#include "GameLayer/dungeon/TurnPhaseCtrl.h"

#include "GameLayer/chr/ChrBase.h"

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

int TurnPhaseCtrl::ConsumeWait(CHR_BASE* chr, int doubled)
{
    ++state.consumed;
    if (doubled)
        ++state.doubledWaits;
    auto queued = state.waits.find(chr);
    if (queued != state.waits.end() && !queued->second.empty()) {
        const int answer = queued->second.front();
        queued->second.erase(queued->second.begin());
        if (answer == 1 && chr != nullptr)
            chr->hold = 1;
        return answer;
    }
    const int phase = chr != nullptr && chr->GetObjKind() == 1 ? 1 : chr != nullptr && chr->GetObjKind() == 2 ? 2 : 3;
    if (state.phase != phase)
        return 0;
    // The character now holds its turn.
    if (chr != nullptr)
        chr->hold = 1;
    return 1;
}

int TurnPhaseCtrl::GetStep()
{
    return state.step;
}
