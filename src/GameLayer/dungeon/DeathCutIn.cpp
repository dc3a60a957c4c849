#include "GameLayer/dungeon/DeathCutIn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"

namespace {

struct CutInRecord {
    CHR_BASE* character = nullptr;
    int entries[kCutInEntries] = {};
    int count = 0;
    bool queued = false;
    int returnState = 28;
    CMapCam savedCamera;
    bool cameraSaved = false;
};

CutInRecord record;

int tunedInt(int index) { return static_cast<int>(paramGetFloat(index)); }
float field(int row, int f) { return paramGetFloat(kCutInFirstParam + row * kCutInFields + f); }
float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// Whether a part of the character's link chain (from its root) is of the kind.
bool chainHasPartKind(CHR_BASE* chr, int kind)
{
    for (CHR_BASE* part = chrGetLinkRoot(chr); part != nullptr; part = part->GetNextPart())
        if (part != chrGetLinkRoot(chr) && chrHasAiPattern(part, kind))
            return true;
    return false;
}

// The camera class of the character: the great boss's class; others 0.
int cameraClassOf(const CHR_BASE* chr)
{
    return chr != nullptr ? chrGetVorlanthClassOf(chr->GetChrId()) : 0;
}

void placeCamera(int row)
{
    const CHR_BASE* chr = record.character;
    const float x = chr != nullptr ? chr->position[0] : 0.0f;
    const float y = chr != nullptr ? chr->position[1] : 0.0f;
    const float z = chr != nullptr ? chr->position[2] : 0.0f;
    CMapCamEx* camera = mapCamGet();
    camera->followed = nullptr;
    mapCamSetMode(2);
    mapCamSetTarget(x + field(row, 0), y + field(row, 1), z + field(row, 2));
    mapCamSetElevation(radians(field(row, 3)));
    mapCamSetYaw(radians(field(row, 4)));
    mapCamSetDistance(field(row, 5));
}

void takeFirstEntry()
{
    const int group = record.count > 0 ? record.entries[0] : 0;
    for (int i = 0; i < mapObjGroupGetCount(group); ++i)
        mapObjGroupGetModel(group, i)->detach();
    if (record.count > 0) {
        std::copy(record.entries + 1, record.entries + record.count, record.entries);
        --record.count;
    }
}

} // namespace

void dunCutInReset() { record = CutInRecord{}; }
void dunCutInSetCharacter(CHR_BASE* chr) { record.character = chr; }
CHR_BASE* dunCutInGetCharacter() { return record.character; }

void dunCutInQueue(const int* groups, int count)
{
    record.count = std::clamp(count, 0, kCutInEntries);
    for (int i = 0; i < record.count; ++i)
        record.entries[i] = groups != nullptr ? groups[i] : 0;
    record.queued = true;
}

bool dunCutInQueued() { return record.queued; }
int dunCutInEntriesLeft() { return record.count; }
void dunCutInSetReturnState(int state) { record.returnState = state; }
int dunCutInGetReturnState() { return record.returnState; }

int dunCutInRow(int cameraClass, int left, CHR_BASE* chr)
{
    left = std::clamp(left, 0, 3);
    if (cameraClass == 2 || cameraClass == 5)
        return left;
    if (cameraClass == 3)
        return 4 + left;
    if (left == 1 && chainHasPartKind(chr, 4))
        return 12;
    if (left == 2 && chainHasPartKind(chr, 9))
        return 13;
    return 8 + left;
}

// 78: the effect the shots play is loaded first (an effect that does not
// come within the wait limit is given up and the cut-in ends at once); then
// the camera as it stands is kept.
int dunStateCutInStart()
{
    const int row = tunedInt(341);
    const int frames = dunLoopGetFrames();
    if (frames == 0) {
        record.queued = false;
        if (!efcIsNonresidentRequested(row))
            efcLoadNonresidentOne(row);
    }
    if (efcNonresidentIsLoaded() == 0) {
        if (frames < kWaitLimitFrames)
            return 78;
        diagPrint("dunStateCutInStart: effect row %d did not load in time; no cut-in\n", row);
        record.count = 0;
        return record.returnState;
    }
    record.savedCamera = *mapCamGet();
    record.cameraSaved = true;
    return 79;
}

// 79: one shot: the camera placed by the row of the character's class and
// the entries left, the effect played at the tuned frame, the part's models
// taken off at the next tuned frame.
int dunStateCutInShot()
{
    const int frames = dunLoopGetFrames();
    if (frames == 0)
        placeCamera(dunCutInRow(cameraClassOf(record.character), record.count, record.character));
    if (frames == tunedInt(342) && record.character != nullptr) {
        const int row = dunCutInRow(cameraClassOf(record.character), record.count, record.character);
        const CHR_BASE* chr = record.character;
        effectMgr().RequestAtPos(tunedInt(341), chr->position[0] + field(row, 6), chr->position[1] + field(row, 7),
                                 chr->position[2] + field(row, 8), 0.0f, field(row, 9), 0.0f);
    }
    if (frames >= tunedInt(343)) {
        takeFirstEntry();
        achTrigger19();
        return 80;
    }
    return 79;
}

// 80: after 60 frames the next shot, or the effects let go, the camera back
// and the state the cut-in came from.
int dunStateCutInNext()
{
    if (dunLoopGetFrames() < 60)
        return 80;
    if (record.count > 0)
        return 79;
    efcReleaseNonresident();
    if (record.cameraSaved)
        static_cast<CMapCam&>(*mapCamGet()) = record.savedCamera;
    record.cameraSaved = false;
    return record.returnState;
}
