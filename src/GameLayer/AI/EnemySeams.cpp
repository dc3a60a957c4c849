#include "GameLayer/AI/EnemySeams.h"

namespace enemyseam {

namespace {
SeamState state;
}

SeamState& seams()
{
    return state;
}

void resetSeams()
{
    state = SeamState{};
}

int dunFastForward()
{
    return state.fastForward;
}
int dunEnemyStepGate()
{
    return state.enemyStepGate;
}
bool dunEventHoldsFloor()
{
    return state.eventHoldsFloor;
}
bool dunHasRoomEvents()
{
    return state.roomEvents;
}
int roomEveRoomAt(int, int)
{
    return state.playerRoom;
}
int dunRoomTest(int)
{
    return state.roomClear ? 1 : 0;
}
void dunRoomRefresh(int)
{
    ++state.roomRefreshes;
}
int dunMotionHint(const CHR_BASE*)
{
    return state.motionHint;
}
void dunHighlightColour(float* r, float* g, float* b)
{
    *r = state.highlight[0];
    *g = state.highlight[1];
    *b = state.highlight[2];
}
bool dunScaleOption(float* scale)
{
    if (state.scaleOption)
        *scale = state.scaleOptionValue;
    return state.scaleOption;
}
void mapObjectUpdate(CHR_BASE* object)
{
    state.objectUpdates.push_back(object);
}

} // namespace enemyseam
