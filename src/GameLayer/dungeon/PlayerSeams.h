// Stand-ins for the dungeon services that the player update and the party's
// turns call and that no issue has built yet. Each keeps its state in memory
// (seams(), which tests set and read) and is replaced by the real service
// when its owner lands; the names are the services' own, inside this
// namespace so that they never clash.
#pragma once

#include <vector>

class CHR_BASE;

namespace playerseam {

struct MarkerMove {
    int handle;
    float x, y, z;
    float facing;
};

struct SeamState {
    // The map slots: the reaction step's answer, the turn-start checks run,
    // the motion hint with its display offset.
    int reaction = 0;
    int turnStartChecks = 0;
    int motionHint = 0;
    float hintOffset[2] = {};
    // The dungeon loop: whether it refuses input, the model-scale flag,
    // whether a room event waits on a cell.
    bool inputRefused = false;
    int modelScaleFlag = 0;
    bool roomEvent = false;
    // The run: the wait counter and the wrap reports.
    int waitCounter = 0;
    int wrapReports = 0;
    // The scripted camera's request and the character it looks at.
    bool cameraScript = false;
    CHR_BASE* cameraTarget = nullptr;
    // The room events' state for the turn flow's state (0 none).
    int roomEventState = 0;
    // The runtime mark of every cell (a summon needs 2 or 3 in its area).
    int cellMark = 2;
    // Calls of the floor table's preparation of a stairs' target floor.
    int floorPrepares = 0;
    // Effect moves of registered effects, in order.
    std::vector<MarkerMove> markerMoves;
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

// The map slots' hit reaction of a character: 0, 1 while it waits, 2 as it ends.
int chrHitReactionStep(CHR_BASE* chr);
// The map slots' checks at the start of a character's turn.
void mapSlotTurnStartChecks(CHR_BASE* chr);
// The dungeon's motion hint for a character's model (0, 1 or 2) and its display offset.
int dunMotionHint(const CHR_BASE* chr, float* dx, float* dz);
// Whether the dungeon loop refuses pad input.
bool dunLoopRefusesInput();
// The dungeon loop's model-scale flag (1: characters take their own model scale).
int dunLoopModelScaleFlag();
// Whether a room event waits on the cell.
bool roomEveAtCell(int x, int z);
// The run's wait counter.
int runGetWaitCounter();
void runSetWaitCounter(int value);
// The run's report of a step or wait count that wrapped.
void runReportStepWrap(bool wrapped);
// Whether a scripted camera is requested.
bool cameraScriptRequested();
// The character the scripted camera looks at.
void cameraScriptSetTarget(CHR_BASE* chr);
// The room events' state for the turn flow's state (0 none).
int roomEveStateFor(int state);
// The runtime mark of a cell that a summon's area asks for.
int cellRuntimeMark(int x, int z);
// The floor table's preparation of a stairs' target floor.
void floorPrepareTarget();
// Moves an effect of the effect manager to a position with a facing.
void efcMove(int handle, float x, float y, float z, float facing);

} // namespace playerseam
