/*
 * Loads, places and releases the 3D models of the battle's backdrop. Four states run in order:
 * batProcLoadStage starts the stage models, batProcWaitStage polls them and adds the finished ones
 * to the scene, and batProcLoadBases and batProcWaitBases do the same for the players' bases. All
 * of them work on the one stage block, whose area, variant and base numbers must be stored before
 * the load states build their folders from them. The last state hands control back to the stored
 * continuation.
 */
#include "GameLayer/cards/battle/BattleStage.h"

#include <cstdio>

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"

namespace {

constexpr std::int32_t kStageArchive = 2;
constexpr std::int32_t kStageModelKind = 2;
constexpr std::int32_t kBaseModelKind = 3;
constexpr float kBaseX = 5.6f;

// True once every model of the list has finished loading; past the wait
// limit the stragglers are released and count as failed.
bool waitModels(Sys3dModel* const* models, int count, const char* what)
{
    bool done = true;
    // The check stands before "&& done" so that every model is polled on every call, even after
    // one has answered that it is still loading.
    for (int i = 0; i < count; ++i)
        done = sys3dCheckLoadModel(models[i]) && done;
    if (done)
        return true;
    // The timer is stepped only here, once per call that finds something unfinished. Entering a
    // state restarts it, so the stage models and the bases each get the full wait.
    if (batStepStateTimer() < kWaitLimitFrames)
        return false;
    diagPrint("%s : models still loading after %d frames !!\n", what, kWaitLimitFrames);
    // Returning true after this lets the sequence go on; the callers then look at each model's
    // kSys3dComplete flag to leave out those that did not arrive.
    for (int i = 0; i < count; ++i)
        if (!sys3dCheckLoadModel(models[i]))
            sys3dReleaseModel(models[i]);
    return true;
}

} // namespace

void batFormatStageFolder(char* out, std::size_t size, std::uint32_t area, std::uint32_t variant)
{
    // Area 3 and variant 12 give "/MODEL/BG/BATTLE/03_012".
    std::snprintf(out, size, "/MODEL/BG/BATTLE/%02u_%03u", area, variant);
}

void batFormatBaseFolder(char* out, std::size_t size, std::uint32_t a, std::uint32_t b)
{
    std::snprintf(out, size, "/MODEL/BG/BASE/%02u_%03u", a, b);
}

std::int32_t batProcLoadStage(void* user)
{
    BattleStageData* stage = batGetStageData();
    if (stage == nullptr)
        return 0;
    char folder[64];
    batFormatStageFolder(folder, sizeof folder, stage->area, stage->variant);
    // File names count from 1 and the array from 0: model01.ism2 goes to entry 0 and model16.ism2
    // to entry 15.
    for (int i = 1; i <= kStageModels; ++i) {
        Sys3dModel* model = &stage->stageModels[i - 1];
        sys3dClearModelWork(model);
        char name[32];
        std::snprintf(name, sizeof name, "model%02d.ism2", i);
        sys3dLoadModel(kStageModelKind, model, kStageArchive, folder, name, false);
    }
    // The loads are started once; moving on at once keeps the next frame from clearing and loading
    // the same models again.
    batSetNextProc(user, batProcWaitStage);
    return 0;
}

std::int32_t batProcWaitStage(void* user)
{
    BattleStageData* stage = batGetStageData();
    if (stage == nullptr)
        return 0;
    Sys3dModel* models[kStageModels];
    for (int i = 0; i < kStageModels; ++i)
        models[i] = &stage->stageModels[i];
    if (!waitModels(models, kStageModels, "batProcWaitStage"))
        return 0;
    // The wait also ends for failed models, so the flag has to be tested for each one.
    for (Sys3dModel* model : models)
        if ((model->flags & kSys3dComplete) != 0)
            sys3dAddModelToScene(model);
    batSetNextProc(user, batProcLoadBases);
    return 0;
}

std::int32_t batProcLoadBases(void* user)
{
    BattleStageData* stage = batGetStageData();
    if (stage == nullptr)
        return 0;
    for (BattleStageBase& base : stage->bases) {
        sys3dClearModelWork(&base.model);
        char folder[64];
        batFormatBaseFolder(folder, sizeof folder, base.modelNumbers[0], base.modelNumbers[1]);
        sys3dLoadModel(kBaseModelKind, &base.model, kStageArchive, folder, "base.ism2", false);
    }
    batSetNextProc(user, batProcWaitBases);
    return 0;
}

std::int32_t batProcWaitBases(void* user)
{
    BattleStageData* stage = batGetStageData();
    if (stage == nullptr)
        return 0;
    Sys3dModel* models[2] = {&stage->bases[0].model, &stage->bases[1].model};
    if (!waitModels(models, 2, "batProcWaitBases"))
        return 0;
    for (int p = 0; p < 2; ++p) {
        Sys3dModel* model = models[p];
        // A base that failed or could not be added is skipped without holding back the other
        // player's.
        if ((model->flags & kSys3dComplete) == 0 || !sys3dAddModelToScene(model))
            continue;
        // Player 0's base stands at x -5.6 turned by 90 degrees, player 1's at 5.6 turned by -90.
        sys3dSetModelPosition(model, p == 0 ? -kBaseX : kBaseX, 0.0f, 0.0f);
        sys3dSetModelRotationDegrees(model, 0.0f, p == 0 ? 90.0f : -90.0f, 0.0f);
        sys3dSetModelScale(model, 1.0f, 1.0f, 1.0f);
    }
    // A continuation must be held by now. Without one batResumeProc changes nothing, and this
    // state stays current and runs again next frame.
    batResumeProc(user);
    return 0;
}

Sys3dModel* batGetBaseModel(int p)
{
    BattleStageData* stage = batGetStageData();
    return stage != nullptr && (p == 0 || p == 1) ? &stage->bases[p].model : nullptr;
}

const std::uint32_t* batGetBaseModelNumbers(int p)
{
    BattleStageData* stage = batGetStageData();
    return stage != nullptr && (p == 0 || p == 1) ? stage->bases[p].modelNumbers : nullptr;
}

Sys3dModel* batGetStageModel(int i)
{
    BattleStageData* stage = batGetStageData();
    return stage != nullptr && i >= 0 && i < kStageModels ? &stage->stageModels[i] : nullptr;
}

void batGetStageNumbers(std::uint32_t* area, std::uint32_t* variant)
{
    const BattleStageData* stage = batGetStageData();
    // Either pointer may be null when the caller wants just one of the numbers.
    if (area != nullptr)
        *area = stage != nullptr ? stage->area : 0;
    if (variant != nullptr)
        *variant = stage != nullptr ? stage->variant : 0;
}

// Only the numbers change; models already loaded stay until the load states run again.
// batBattleBGMNumber picks the music from the same two numbers.
void batStoreStageNumbers(std::uint32_t area, std::uint32_t variant)
{
    if (BattleStageData* stage = batGetStageData()) {
        stage->area = area;
        stage->variant = variant;
    }
}

void batStoreBaseModelNumbers(int p, std::uint32_t a, std::uint32_t b)
{
    BattleStageData* stage = batGetStageData();
    if (stage == nullptr || (p != 0 && p != 1))
        return;
    stage->bases[p].modelNumbers[0] = a;
    stage->bases[p].modelNumbers[1] = b;
}

void batReleaseStageModels()
{
    BattleStageData* stage = batGetStageData();
    if (stage == nullptr)
        return;
    for (BattleStageBase& base : stage->bases) {
        // Taken out of the scene first, so that the scene does not hold a model that is already
        // released.
        sys3dRemoveModelFromScene(&base.model);
        sys3dReleaseModel(&base.model);
    }
    for (Sys3dModel& model : stage->stageModels) {
        sys3dRemoveModelFromScene(&model);
        sys3dReleaseModel(&model);
    }
}

void batSetStageDrawType(bool on)
{
    BattleStageData* stage = batGetStageData();
    if (stage == nullptr)
        return;
    const std::int32_t type = on ? 1 : 2;
    for (BattleStageBase& base : stage->bases)
        sys3dSetModelDrawType(&base.model, type);
    for (Sys3dModel& model : stage->stageModels)
        sys3dSetModelDrawType(&model, type);
}
