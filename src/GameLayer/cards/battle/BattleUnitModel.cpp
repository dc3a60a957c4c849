// A unit's model: loading it and its eight motions, standing it in the
// scene, playing motions and sliding it to a new cell.
//
// Per unit, once a frame until done: batLoadUnitModel, then batWaitUnitModel
// until true, batLoadUnitAnime, then batWaitUnitLoadAnime until true. Every
// wait ends: a model that is absent or failed is marked unusable (the unit
// stands without it), an animation that failed to load or cannot be bound is
// given up, and a unit with nothing requested stands at once. A model whose
// load cannot start leaves the unit without one.

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "SystemLayer/core/Diagnostics.h"
#include "GameLayer/cards/battle/BattleClock.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr std::int32_t kUnitArchive = 2;
constexpr float kQuarterTurn = 1.570795f;

// Loop value of each motion: appearance, attack, support, hit and death play once.
std::int32_t loopValueOf(std::uint32_t motion)
{
    switch (motion) {
    case kMotionAppear:
    case kMotionAttack:
    case kMotionSupport:
    case kMotionHit:
    case kMotionDeath:
        return 1;
    default:
        return 2;
    }
}

BattleUnitModel* usableSlot(const BattleUnit* unit)
{
    if (unit == nullptr || unit->model == nullptr)
        return nullptr;
    BattleUnitModel* slot = unit->model;
    if ((slot->flags & kModelLoaded) == 0 || slot->model.obj == nullptr)
        return nullptr;
    return slot;
}

} // namespace

void batLoadUnitModel(BattleUnit* unit)
{
    if (unit == nullptr || unit->card == nullptr)
        return;
    BattleUnitModel* slot = batGetFreeModelData();
    if (slot == nullptr)
        return;
    slot->flags = kModelInUse;
    char folder[64];
    dbPathGetUnitFolder(unit->card, folder, sizeof folder);
    char file[16];
    dbPathGetUnitModelName(file, sizeof file);
    if (!sys3dLoadModel(-1, &slot->model, kUnitArchive, folder, file, false)) {
        batReleaseUnitModel(slot); // the unit goes on without a model
        return;
    }
    slot->flags |= kModelLoading;
    unit->model = slot;
}

bool batWaitUnitModel(BattleUnit* unit)
{
    if (unit == nullptr || unit->model == nullptr)
        return true;
    BattleUnitModel* slot = unit->model;
    if ((slot->flags & (kModelLoaded | kModelUnusable)) != 0)
        return true;
    if (!sys3dCheckLoadModel(&slot->model))
        return false;
    slot->flags &= ~kModelLoading;
    if ((slot->model.flags & kSys3dComplete) != 0 && slot->model.obj != nullptr)
        slot->flags |= kModelLoaded;
    else
        slot->flags |= kModelUnusable; // absent or failed: the unit stands without a model
    return true;
}

void batLoadUnitAnime(BattleUnit* unit)
{
    BattleUnitModel* slot = usableSlot(unit);
    if (slot == nullptr) {
        diagPrint("batLoadUnitAnime : can not load model !\n");
        return;
    }
    if (!ism2ObjCreateAnimationBank(slot->model.obj, 8))
        return;
    slot->animationBank = 8;
    slot->requestedMask = 0;
    slot->boundMask = 0;
    for (int i = 0; i < 8; ++i) {
        char path[kSys3dPathSize];
        dbPathGetUnitAnime(i, unit->card, path, sizeof path);
        if (sys3dLoadAnime(&slot->anime[i], kUnitArchive, path)) {
            slot->flags |= kModelAnimeRequested;
            slot->requestedMask = static_cast<std::uint8_t>(slot->requestedMask | (1u << i));
        }
    }
}

bool batWaitUnitLoadAnime(BattleUnit* unit)
{
    BattleUnitModel* slot = unit != nullptr ? unit->model : nullptr;
    if (slot == nullptr || (slot->flags & kModelAnimeRequested) == 0) {
        diagPrint("batWaitUnitLoadAnime : can not load anime !\n");
        return true;
    }
    if ((slot->flags & kModelInScene) != 0)
        return true;
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
        if ((slot->requestedMask & bit) == 0 || (slot->boundMask & bit) != 0)
            continue;
        Sys3dAnime& anime = slot->anime[i];
        if (!sys3dCloseAnimeThread(&anime))
            continue;
        // A load that failed, or an animation the bank refuses, is given up
        // rather than waited for: the unit stands without that motion.
        if ((anime.flags & kSys3dComplete) == 0 || anime.data == nullptr ||
            !ism2ObjSetAnimation(slot->model.obj, static_cast<std::uint32_t>(i), anime.data, anime.size))
            diagPrint("batWaitUnitLoadAnime : can not load bank !\n");
        slot->boundMask = static_cast<std::uint8_t>(slot->boundMask | bit);
    }
    if (slot->boundMask != slot->requestedMask)
        return false;
    diagPrint("batWaitUnitLoadAnime : load bank all finish !\n");
    if (!sys3dAddModelToScene(&slot->model))
        return false;
    batPlaceUnitModel(unit);
    slot->flags |= kModelInScene;
    diagPrint("batWaitUnitLoadAnime : set unit !\n");
    return true;
}

void batPlaceUnitModel(BattleUnit* unit)
{
    BattleUnitModel* slot = usableSlot(unit);
    if (slot == nullptr)
        return;
    sys3dSetModelPosition(&slot->model, batGetUnitX(unit), 0.0f, batGetUnitZ(unit));
    ism2ObjSetRotation(slot->model.obj, 0.0f, batIsUnitOfPlayer1(unit) ? -kQuarterTurn : kQuarterTurn, 0.0f);
    sys3dSetModelScale(&slot->model, 1.0f, 1.0f, 1.0f);
    batPlayUnitMotion(unit, kMotionAppear);
}

void batPlayUnitMotion(BattleUnit* unit, std::uint32_t motion)
{
    BattleUnitModel* slot = usableSlot(unit);
    if (slot == nullptr || motion > kMotionDeath)
        return;
    ism2ObjPlayAnimation(slot->model.obj, motion, loopValueOf(motion), 0.0f, 0, 0.0f);
    batSetUnitModelAnime(slot, motion);
}

void batPlayUnitIdle(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    // A unit that moves more than one cell idles in its march motion.
    const int move = unit->base.byte6 + unit->bonus.byte6;
    batPlayUnitMotion(unit, move > 1 ? kMotionMarch : kMotionIdle);
}

bool batStepUnitSlide(BattleUnit* unit)
{
    if (unit == nullptr || (unit->state & kUnitSliding) == 0)
        return false;
    unit->slideTimer += batFrameFactor();
    BattleUnitModel* slot = usableSlot(unit);
    if (unit->slideTimer >= kUnitSlideFrames) {
        if (slot != nullptr)
            sys3dSetModelPosition(&slot->model, batGetUnitX(unit), 0.0f, batGetUnitZ(unit));
        unit->state &= ~kUnitSliding;
        batPlayUnitIdle(unit);
        return false;
    }
    if (slot != nullptr) {
        const float x = easeValue(batGetUnitPrevX(unit), batGetUnitX(unit), unit->slideTimer, kUnitSlideFrames, 2);
        const float z = easeValue(batGetUnitPrevZ(unit), batGetUnitZ(unit), unit->slideTimer, kUnitSlideFrames, 2);
        sys3dSetModelPosition(&slot->model, x, 0.0f, z);
    }
    return true;
}
