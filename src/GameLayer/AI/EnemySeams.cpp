/*
 * Answers the enemy code's queries from one in-memory state, which seams() exposes for writing and
 * resetSeams() puts back to its defaults; dunScaleOption leaves the caller's value untouched when
 * off.
 */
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

bool dunEventHoldsFloor()
{
    return state.eventHoldsFloor;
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

} // namespace enemyseam
