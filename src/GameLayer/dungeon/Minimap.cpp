#include "GameLayer/dungeon/Minimap.h"

namespace {
MinimapStandIn state;
}

MinimapStandIn& minimapStandIn()
{
    return state;
}

int minimapGetWork()
{
    return state.work;
}

int minimapForget()
{
    ++state.forgets;
    return state.forgetResult;
}
