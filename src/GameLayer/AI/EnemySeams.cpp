#include "GameLayer/AI/EnemySeams.h"

#include <algorithm>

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

bool chrEveStart(const char* path, int mode)
{
    if (path == nullptr || !chrEveFileExists(path))
        return false;
    state.started.emplace_back(path);
    state.startMode = mode;
    state.playing = state.sequenceFrames;
    return true;
}

void chrEveUpdate()
{
    ++state.updates;
    if (state.playing > 0)
        --state.playing;
}

int chrEveFinished()
{
    if (state.playing != 0)
        return 0;
    state.playing = -1;
    return 1;
}

bool chrEveFileExists(const char* path)
{
    return path != nullptr && std::find(state.files.begin(), state.files.end(), path) != state.files.end();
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
void throwerSetDone(CHR_BASE* struck)
{
    state.throwerDone.push_back(struck);
}
int playerGetStepFrames()
{
    return state.playerStepFrames;
}
int playerGetSeqState()
{
    return state.playerSeqState;
}

} // namespace enemyseam
