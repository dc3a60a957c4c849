/*
 * Answers the dungeon, run and map services from one in-memory record: queries return what was
 * last stored there, and calls that would do work only raise a counter.
 */
#include "GameLayer/dungeon/PlayerSeams.h"

namespace playerseam {

namespace {
SeamState state;
}

SeamState& seams()
{
    return state;
}

void resetSeams()
{
    // Assigning a fresh record restores the declared defaults, so cellMark goes back to 2, not 0.
    state = SeamState{};
}

void mapSlotTurnStartChecks(CHR_BASE*)
{
    ++state.turnStartChecks;
}

void dunMotionOffset(const CHR_BASE*, float* dx, float* dz)
{
    // Either pointer may be null; that component is then skipped.
    if (dx)
        *dx = state.hintOffset[0];
    if (dz)
        *dz = state.hintOffset[1];
}

bool dunLoopRefusesInput()
{
    return state.inputRefused;
}

int dunLoopModelScaleFlag()
{
    return state.modelScaleFlag;
}

int runGetWaitCounter()
{
    return state.waitCounter;
}

void runSetWaitCounter(int value)
{
    state.waitCounter = value;
}

void runReportStepWrap(bool wrapped)
{
    if (wrapped)
        ++state.wrapReports;
}

int cellRuntimeMark(int, int)
{
    return state.cellMark;
}

void floorPrepareTarget()
{
    ++state.floorPrepares;
}

} // namespace playerseam
