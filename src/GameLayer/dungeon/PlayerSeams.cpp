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
    state = SeamState{};
}

int chrHitReactionStep(CHR_BASE*)
{
    return state.reaction;
}

void mapSlotTurnStartChecks(CHR_BASE*)
{
    ++state.turnStartChecks;
}

int dunMotionHint(const CHR_BASE*, float* dx, float* dz)
{
    if (dx)
        *dx = state.hintOffset[0];
    if (dz)
        *dz = state.hintOffset[1];
    return state.motionHint;
}

bool dunLoopRefusesInput()
{
    return state.inputRefused;
}

int dunLoopModelScaleFlag()
{
    return state.modelScaleFlag;
}

bool roomEveAtCell(int, int)
{
    return state.roomEvent;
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

void efcMove(int handle, float x, float y, float z, float facing)
{
    state.markerMoves.push_back({handle, x, y, z, facing});
}

bool cameraScriptRequested()
{
    return state.cameraScript;
}

void cameraScriptSetTarget(CHR_BASE* chr)
{
    state.cameraTarget = chr;
}

int roomEveStateFor(int)
{
    return state.roomEventState;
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
