#include "GameLayer/dungeon/DungeonLoopSeams.h"

#include <atomic>

namespace dunloopseam {

namespace {
LoopSeamState state;
std::atomic<bool> chrModelDone{true};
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
bool mapMdlLoadStart(CHR_BASE*)
{
    ++state.chrModelLoads;
    chrModelDone = !state.chrModelHangs;
    return true;
}

bool mapMdlLoadDone() { return chrModelDone.load(); }
void mapModelStart(int number, int) { state.mapModelNumber = number; }
bool mapModelLoaded() { return !state.holdModels; }

} // namespace dunloopseam
