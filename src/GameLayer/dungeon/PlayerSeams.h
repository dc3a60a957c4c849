// Stand-ins for the dungeon services that the player update and the party's
// turns call and that no issue has built yet. Each keeps its state in memory
// (seams(), which tests set and read) and is replaced by the real service
// when its owner lands; the names are the services' own, inside this
// namespace so that they never clash.
#pragma once

#include <vector>

class CHR_BASE;

namespace playerseam {

struct SeamState {
    // The map slots: the turn-start checks run, a character's display
    // offset.
    int turnStartChecks = 0;
    float hintOffset[2] = {};
    // The dungeon loop: whether it refuses input, the model-scale flag.
    bool inputRefused = false;
    int modelScaleFlag = 0;
    // The run: the wait counter and the wrap reports.
    int waitCounter = 0;
    int wrapReports = 0;
    // The scripted camera's request and the character it looks at.
    // The runtime mark of every cell (a summon needs 2 or 3 in its area).
    int cellMark = 2;
    // Calls of the floor table's preparation of a stairs' target floor.
    int floorPrepares = 0;
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

// The map slots' checks at the start of a character's turn.
void mapSlotTurnStartChecks(CHR_BASE* chr);
// The display offset of a character's model.
void dunMotionOffset(const CHR_BASE* chr, float* dx, float* dz);
// Whether the dungeon loop refuses pad input.
bool dunLoopRefusesInput();
// The dungeon loop's model-scale flag (1: characters take their own model scale).
int dunLoopModelScaleFlag();
// The run's wait counter.
int runGetWaitCounter();
void runSetWaitCounter(int value);
// The run's report of a step or wait count that wrapped.
void runReportStepWrap(bool wrapped);
// The runtime mark of a cell that a summon's area asks for.
int cellRuntimeMark(int x, int z);
// The floor table's preparation of a stairs' target floor.
void floorPrepareTarget();

} // namespace playerseam
