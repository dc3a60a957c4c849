/*
 * Holds the player's action number and a count of use motions in one shared record.
 */
#include "GameLayer/dungeon/PlayerActions.h"

namespace {
PlayerActionsStandIn state;
}

PlayerActionsStandIn& playerActionsStandIn()
{
    return state;
}

void playerSetAction(int action)
{
    state.action = action;
}

int playerGetAction()
{
    return state.action;
}

void playerPlayUseMotion()
{
    ++state.useMotions;
}
