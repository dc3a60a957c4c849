#include "GameLayer/dungeon/DungeonLoop.h"

namespace {
DungeonLoopStandIn state;
}

DungeonLoopStandIn& dungeonLoopStandIn()
{
    return state;
}

int dunLoopGetState()
{
    return state.state;
}

void dunLoopSetState(int value)
{
    state.state = value;
}

void dunLoopSetReturnState(int value)
{
    state.returnState = value;
}

void dunLoopClearValue()
{
    state.loopValue = 0;
}

void dunGrantExtraMove()
{
    ++state.extraMoves;
}

bool dunIsResuming()
{
    return state.resuming;
}

int bossAreaReachesGoal()
{
    return state.bossAtGoal;
}

bool roomEveGetActiveArea(int* x0, int* z0, int* x1, int* z1)
{
    if (!state.roomArea)
        return false;
    *x0 = state.area[0];
    *z0 = state.area[1];
    *x1 = state.area[2];
    *z1 = state.area[3];
    return true;
}

void dunSetEscapeMove(int value)
{
    state.escapeMove = value;
}

int dunGetEscapeMove()
{
    return state.escapeMove;
}

void dunSetItemSummon(int value)
{
    state.itemSummon = value;
}

int dunGetItemSummon()
{
    return state.itemSummon;
}

void dunSetLoopFlagWord(int value)
{
    state.flagWord = value;
}

int dunGetLoopFlagWord()
{
    return state.flagWord;
}
