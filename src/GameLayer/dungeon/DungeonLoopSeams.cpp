#include "GameLayer/dungeon/DungeonLoopSeams.h"

#include <atomic>

#include "GameLayer/dungeon/DungeonLoop.h"

namespace dunloopseam {

namespace {
LoopSeamState state;
std::atomic<bool> chrModelDone{true};

int turnState(int current)
{
    return state.turnStateResult != 0 ? state.turnStateResult : current;
}
} // namespace

LoopSeamState& loopSeams()
{
    return state;
}

void resetLoopSeams()
{
    state = LoopSeamState{};
}

void enemiesThink() { ++state.enemiesThink; }
void enemiesClearPhaseRecords() { ++state.phaseRecordsCleared; }

int dunCommandInput() { return turnState(28); }
int dunTurnFlow() { return turnState(dunLoopGetState()); }
int dunMenuResult() { return turnState(29); }
int dunArrival() { return turnState(29); }
int dunSkillUse() { return turnState(29); }
int dunSkillSequence() { return turnState(29); }
int dunSkill53Motion() { return turnState(29); }

void playerAvatarUpdate() { ++state.avatarUpdates; }
void playerTurnStartReset() { ++state.turnStartResets; }
void playerSetMarkerSwitch(int value) { state.markerSwitch = value; }
void partyTurnUpdate() { ++state.partyUpdates; }
void partyModelsUpdate() { ++state.partyModelUpdates; }
void partySetupForFloor() { ++state.partyFloorSetups; }

void dunUpdateBgm() {}

void floorModelsStart() { ++state.modelLoads; }
bool floorModelsLoaded() { return !state.holdModels; }
void playerAvatarReload() {}
bool playerAvatarReady() { return !state.holdModels; }
void floorEffectsStart() {}
bool floorEffectsLoaded() { return !state.holdModels; }
bool mapMdlLoadStart(CHR_BASE*)
{
    ++state.chrModelLoads;
    chrModelDone = !state.chrModelHangs;
    return true;
}

bool mapMdlLoadDone() { return chrModelDone.load(); }
bool bossPartModelsStep() { return false; }
void mapModelStart(int number, int) { state.mapModelNumber = number; }
bool mapModelLoaded() { return !state.holdModels; }

} // namespace dunloopseam
