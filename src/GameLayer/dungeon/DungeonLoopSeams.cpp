/*
 * One shared record backs these calls: model load starts are counted, and both ready checks read
 * the same hold switch.
 */
#include "GameLayer/dungeon/DungeonLoopSeams.h"

#include <atomic>

namespace dunloopseam {

namespace {
LoopSeamState state;
} // namespace

LoopSeamState& loopSeams()
{
    return state;
}

void resetLoopSeams()
{
    state = LoopSeamState{};
}

void floorModelsStart() { ++state.modelLoads; }
bool floorModelsLoaded() { return !state.holdModels; }
void playerAvatarReload() {}
bool playerAvatarReady() { return !state.holdModels; }

} // namespace dunloopseam
