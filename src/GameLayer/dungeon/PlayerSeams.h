// Stand-ins for the dungeon services that the player update and the party's
// turns call and that no issue has built yet: the map slots' hit-reaction
// step, turn-start checks and motion hint, the flash value, the loop's input
// refusal and model-scale flag, the room events at a cell and their state for
// the turn flow, the run's wait counter and wrap report, the effect moves of
// the status markers, the map model kind, the view turn and the scripted
// camera's request, prologue mode, the cells' runtime marks and the floor
// table's preparation of a stairs' target floor. Each keeps its state in
// memory (seams(), which tests set and read) and is replaced by the real
// service when its owner lands; the names are the services' own, inside this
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
    // The dungeon's flash value.
    float flash = 0.5f;
    // The dungeon loop: whether it refuses input, the model-scale flag,
    // whether a room event waits on a cell.
    bool inputRefused = false;
    int modelScaleFlag = 0;
    bool roomEvent = false;
    // The run: the wait counter and the wrap reports.
    int waitCounter = 0;
    int wrapReports = 0;
    // The map model kind (1 while the skill list is open).
    int mapModelKind = 0;
    // The view: whether a view turn runs; the scripted camera's request.
    bool viewTurn = false;
    bool cameraScript = false;
    // The room events' state for the turn flow's state (0 none).
    int roomEventState = 0;
    // Prologue mode (the skill list's drag does not count).
    bool prologue = false;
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

int chrHitReactionStep(CHR_BASE* chr);
void mapSlotTurnStartChecks(CHR_BASE* chr);
int dunMotionHint(const CHR_BASE* chr, float* dx, float* dz);
float dunFlashValue();
bool dunLoopRefusesInput();
int dunLoopModelScaleFlag();
bool roomEveAtCell(int x, int z);
int runGetWaitCounter();
void runSetWaitCounter(int value);
void runReportStepWrap(bool wrapped);
void mapModelSetKind(int kind);
bool viewTurnRunning();
bool cameraScriptRequested();
int roomEveStateFor(int state);
bool prologueMode();
int cellRuntimeMark(int x, int z);
void floorPrepareTarget();
// Moves an effect of the effect manager to a position with a facing.
void efcMove(int handle, float x, float y, float z, float facing);

} // namespace playerseam
