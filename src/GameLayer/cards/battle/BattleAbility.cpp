// The ability frame: which ability fires, the working record of the running
// one, the 18 steps that announce and run it, its effect slots and camera,
// and the dispatch of its type.
#include "GameLayer/cards/battle/BattleAbility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "GameLayer/cards/BatUnit.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"

namespace {

constexpr std::int32_t kGameArchive = 2;
constexpr int kCutinVariant = 6;
constexpr int kSoundAbility = 175;
constexpr int kSoundItem = 59;
constexpr int kEffectAbilitySource = 10;
constexpr int kAnnounceFrames = 40;
constexpr int kSlotCameraFrames = 20;
constexpr float kEffectLift = 0.025f;

// A range test, so a trigger value placed between these two counts as well. Steps 0 and 9 of
// batAbilityRun must both use it: the first starts the source's cell effect, the second sets the
// flag on that same effect.
bool ownsTrigger(std::int32_t trigger) { return trigger >= kAbilitySummon && trigger <= kAbilityCastleMarch; }

// The camera pose of the work's current effect slot over 20 frames; false
// (no camera, the effect sequence ends) past the fourth slot or for a slot
// without a place.
bool cameraForSlot(AbilityWork* work)
{
    // A false result ends the whole sequence, not just this slot: with places unit, none, center,
    // only the first slot plays.
    if (work->effectSlot < 0 || work->effectSlot >= kBattleSubEffects)
        return false;
    const std::uint32_t place = dbGetAbilityEffectPlace(work->ability, work->effectSlot);
    // Mirrors the x positions for side 1: its own area is looked at from x 2.375, that of side 0
    // from -2.375.
    const float toward = work->side == 1 ? -1.0f : 1.0f; // the opponent's side of the owner's view
    float* cam = work->camera;
    auto pose = [cam](float ex, float ey, float ez, float lx, float ly, float lz, float zoom) {
        cam[0] = ex, cam[1] = ey, cam[2] = ez, cam[3] = lx, cam[4] = ly, cam[5] = lz, cam[6] = zoom;
    };
    switch (place) {
    case kAbilityPlaceCenter: pose(0, 4, 7.5f, 0, 0, 0, 1); break;
    case kAbilityPlaceUnit:
        // In the first slot cam[3] to cam[5] still hold what batAbilityCountTargets stored. That
        // is the last target visited, so it is a useful look-at only when there is exactly one;
        // otherwise the view takes the middle of the field.
        if (work->targetCount == 1)
            pose(0, 3, 5.5f, cam[3], cam[4], cam[5], 0.55f); // the target's position stays the look-at
        else
            pose(0, 4, 5.5f, 0, 0, 0, 1);
        break;
    case kAbilityPlaceMyArea: pose(0, 3.5f, 5.5f, -2.375f * toward, 0, 0, 1); break;
    case kAbilityPlaceEnemyArea: pose(0, 3.5f, 5.5f, 2.375f * toward, 0, 0, 1); break;
    case kAbilityPlaceMyCastle: pose(0, 5, 1.5f, -4 * toward, 0.5f, 0, 0.75f); break;
    case kAbilityPlaceEnemyCastle: pose(0, 5, 1.5f, 4 * toward, 0.5f, 0, 0.75f); break;
    default: return false;
    }
    batSetCameraEye(cam[0], cam[1], cam[2], kSlotCameraFrames, 0);
    batSetCameraLookAt(cam[3], cam[4], cam[5], kSlotCameraFrames, 0);
    batSetCameraZoom(cam[6], kSlotCameraFrames, 0);
    return true;
}

void playSlotSound(const AbilityWork* work)
{
    const std::uint32_t sound = dbGetAbilityEffectSound(work->ability, work->effectSlot);
    // A number at or above the limit plays nothing, so an effect without a usable sound simply
    // stays silent.
    if (sound < static_cast<std::uint32_t>(kBattleSoundLimit))
        batPlaySE(static_cast<int>(sound));
}

// A UNIT effect plays on every marked target at its own cell (and with none
// nothing plays, its sound neither); any other place at the look-at point.
void startSlot(AbilityWork* work)
{
    const int i = work->effectSlot;
    if (dbGetAbilityEffectPlace(work->ability, i) == kAbilityPlaceUnit) {
        // The marks read here are set earlier by batAbilityCountTargets or by the choosing calls,
        // and both players' fields are searched because a target can stand on either side.
        bool any = false;
        for (int p = 0; p < 2; ++p) {
            BattleField* field = batGetFieldOf(p);
            for (BattleUnit& unit : field->units)
                if ((unit.flags & kUnitInUse) != 0 && batIsUnitAbilityTarget(&unit)) {
                    batStartCellSubEffect(&unit, i);
                    any = true;
                }
        }
        if (!any)
            return;
    } else {
        sysEffectStart(batGetAbilitySubEffect(i), work->camera[3], work->camera[4] + kEffectLift, work->camera[5]);
    }
    playSlotSound(work);
}

void loadSlots(const AbilityWork* work)
{
    // Released first, so a slot this ability leaves out does not keep the previous ability's
    // effect.
    batReleaseAbilitySubEffects();
    for (int i = 0; i < kBattleSubEffects; ++i) {
        if (dbGetAbilityEffectPlace(work->ability, i) == kAbilityPlaceNone)
            continue;
        char path[32];
        // Number 7 becomes /Effect/0007.CL3. The width is only a minimum, yet even a ten-digit
        // number needs 23 bytes with its terminator and fits.
        std::snprintf(path, sizeof path, "/Effect/%04u.CL3", dbGetAbilityEffectNumber(work->ability, i));
        sysEffectLoad(batGetAbilitySubEffect(i), kGameArchive, path);
    }
}

// The camera back to the battle's home view (eye (0, 4, 5.5), look-at 0, zoom 1).
void cameraHome(int frames)
{
    batSetCameraEye(0, 4, 5.5f, frames, kCameraEaseOut);
    batSetCameraLookAt(0, 0, 0, frames, kCameraEaseOut);
    batSetCameraUp(0, 1, 0, frames, kCameraEaseOut);
    batSetCameraZoom(1, frames, kCameraEaseOut);
}

// Random and automatic picks are made at once and go on to step 5. Types 305, 306, 309 and 310 may
// open a selection instead; when that succeeds, step 3 or 4 polls it until the choice is made, and
// when it does not, the run goes straight on to step 5.
void prepareChoice(AbilityWork* work)
{
    switch (work->type) {
    case 272: case 274: case 280: batProcAbiUnitSelectRandomTarget(work); break;
    case 281: case 284: batAbilityPickOwnUnits(work); break;
    case 304: case 307: batProcAbiHandSelectRandom(work); break;
    case 311: batProcAbiDiscardSelectRandom(work); break;
    case 314: batProcAbiDeckSelectRandom(work); break;
    case 305: case 306:
        if (batProcAbiHandCreateSelect(work)) {
            work->step = 3;
            return;
        }
        break;
    case 309: case 310:
        if (batProcAbiDiscardCreateSelect(work)) {
            work->step = 4;
            return;
        }
        break;
    default: break;
    }
    work->step = 5;
}

bool anySlotPlays()
{
    for (int i = 0; i < kBattleSubEffects; ++i)
        if (batIsAbilitySubEffectPlaying(i))
            return true;
    return false;
}

} // namespace

// ---- choosing the ability ----------------------------------------------------------------------

const std::uint8_t* batGetUnitAbility(std::int32_t trigger, int side, BattleUnit* unit)
{
    // Not a mere query: a match is paid for before it is returned, so call this only when the
    // ability is really going to fire.
    BattleStatus* status = batGetStatusOf(side);
    if (unit == nullptr || status == nullptr || batRuleFlag6(side))
        return nullptr;
    const std::uint8_t* card = batGetUnitCard(unit);
    for (int slot = 0; slot < 3; ++slot) {
        const std::uint8_t* ability = dbGetCardAbility(card, slot);
        if (ability == nullptr || dbGetAbilityKind(ability) != static_cast<std::uint32_t>(trigger))
            continue;
        const std::uint32_t cost = dbGetAbilityCost(ability);
        // The sign is tested before the cast, as a mana of -1 would turn into a huge unsigned
        // number and afford anything. A match that costs too much is passed over and later slots
        // still get their chance: with mana 3 and costs 5 and 2, the second fires and leaves 1.
        if (status->mana < 0 || cost > static_cast<std::uint32_t>(status->mana))
            continue;
        batAddMana(status, -static_cast<int>(cost));
        return ability;
    }
    return nullptr;
}

const std::uint8_t* batGetCardSummonAbility(const std::uint8_t* card)
{
    // The rule is asked only while a battle exists, so the lookup also works outside one. Unlike
    // batGetUnitAbility it neither checks nor spends mana.
    if (batGetMainData() != nullptr && batRuleFlag6(0))
        return nullptr;
    for (int slot = 0; slot < 3; ++slot) {
        const std::uint8_t* ability = dbGetCardAbility(card, slot);
        if (ability != nullptr && dbGetAbilityKind(ability) == kAbilitySummon)
            return ability;
    }
    return nullptr;
}

std::int32_t batGetCardAbilityInfo(const std::uint8_t* card, std::int32_t* total, std::int32_t* mana)
{
    // The outputs are filled before any return, so the caller can read them even when the answer
    // is -1. Outside a battle the mana stays at 999.
    if (total != nullptr)
        *total = 0;
    if (mana != nullptr)
        *mana = 999;
    if (batGetMainData() != nullptr) {
        if (mana != nullptr)
            *mana = batGetMana(batGetStatus0());
        if (batRuleFlag6(0))
            return -1;
    }
    const std::uint8_t* ability = batGetCardSummonAbility(card);
    // -1 means there is no ability to show, which differs from 0, an ability that costs nothing.
    if (ability == nullptr)
        return -1;
    // A cost is a record's word: kept within what the figures can show.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Worked in 64 bits, so neither the cost nor the sum can wrap before being cut to the largest
    // 32-bit value. Root mana 3 and cost 4 return 4, with a total of 7.
    const std::int64_t cost = std::min<std::int64_t>(dbGetAbilityCost(ability), kMax);
    if (total != nullptr)
        *total = static_cast<std::int32_t>(std::min(dbGetCardRootMana(card) + cost, kMax));
    return static_cast<std::int32_t>(cost);
}

std::int32_t batAbilityWorkTargetIndex(const AbilityWork* work)
{
    return work != nullptr && work->ability != nullptr ? static_cast<std::int32_t>(dbGetAbilityTargetIndex(work->ability)) : 0;
}

std::uint32_t batAbilityWorkTargetFlags(const AbilityWork* work)
{
    return work != nullptr && work->ability != nullptr ? dbGetAbilityTargetFlags(work->ability) : 0;
}

std::int32_t batAbilityWorkParams(const AbilityWork* work, std::int32_t* p1, std::int32_t* p2, std::int32_t* p3)
{
    // Zeroed first, so without an ability the caller gets type 0 and three zeros instead of
    // leftovers. An output passed as null is skipped.
    std::uint32_t a[3] = {0, 0, 0};
    const std::uint32_t type = work != nullptr && work->ability != nullptr
                                   ? dbGetAbilityRecordArgs(work->ability, &a[0], &a[1], &a[2])
                                   : 0;
    std::int32_t* outs[3] = {p1, p2, p3};
    for (int i = 0; i < 3; ++i)
        if (outs[i] != nullptr)
            *outs[i] = static_cast<std::int32_t>(a[i]);
    return static_cast<std::int32_t>(type);
}

// ---- running it ----------------------------------------------------------------------------------

void batAbilityClear(AbilityWork* work)
{
    if (work == nullptr)
        return;
    // Leaves the step at 0 and the ability null, and batAbilityRun reports such a work as finished
    // at once. Clearing by memset requires AbilityWork to stay a plain data type.
    std::memset(work, 0, sizeof *work);
    for (int p = 0; p < 2; ++p)
        batFieldClearFlag12(batGetFieldOf(p));
}

int batAbilityCountTargets(AbilityWork* work)
{
    if (work == nullptr)
        return 0;
    AbilityTargetIter iter = batAbilityTargetIter(work);
    int count = 0;
    while (batAbilityNextTarget(work, &iter) == 1) {
        // The mark is what startSlot later looks for, so this has to run before the unit effects
        // start. Each target overwrites the look-at point, and the last one remains.
        batSetUnitAbilityTarget(iter.current, true);
        work->camera[3] = batGetUnitX(iter.current);
        work->camera[4] = 0.5f;
        work->camera[5] = batGetUnitZ(iter.current);
        ++count;
    }
    work->targetCount = count;
    return count;
}

int batAbilityExec(AbilityWork* work)
{
    if (work == nullptr || work->type < 0 || work->type > kAbilityLastType)
        return kAbilityNothing;
    // Each test relies on those above having taken the lower types, so their order matters: 306
    // fails the first two and goes to the hand, 310 to the discard pile, 312 and up to the deck.
    if (work->type < kAbilityUnitTypes)
        return batProcAbiUnitExec(work);
    if (work->type <= 303)
        return batProcAbiPlayerExec(work);
    if (work->type <= 308)
        return batProcAbiHandExec(work);
    if (work->type <= 311)
        return batProcAbiDiscardExec(work);
    return batProcAbiDeckExec(work);
}

bool batAbilityRun(SysState* state)
{
    // Meant to be called once a frame until it returns true. Each call handles one step at most,
    // and a step that has to wait leaves work->step alone so the next call tries it again.
    AbilityWork* work = batGetAbilityWork();
    if (work == nullptr || work->ability == nullptr)
        return true;
    if (state != nullptr)
        sysStateTimerStep(state);
    switch (work->step) {
    case 0:
        batOpenAbilityName(work->ability, work->side);
        if (work->trigger == kAbilityItem) {
            batPlaySE(kSoundItem);
        } else {
            batPlaySE(kSoundAbility);
            batLoadEffectCutin(batGetCutin(work->side), kCutinVariant);
        }
        // Loading is requested at the start so that it can go on behind the announcement; step 9
        // is where the run waits for it.
        loadSlots(work);
        if (work->trigger == kAbilitySummon)
            batPlayUnitMotion(work->source, kMotionSupport);
        if (ownsTrigger(work->trigger))
            batStartCellEffect(work->source, kEffectAbilitySource, 0, 0, 0);
        work->step = 1;
        break;
    case 1:
        if (batStartCutins())
            work->step = 2;
        break;
    case 2:
        // The announcement is held for 40 timer frames. Without a state there is no timer to read,
        // and the step goes on at once.
        if (state != nullptr && sysStateTimerGet(state) < kAnnounceFrames)
            break;
        work->type = batAbilityWorkParams(work, &work->params[0], &work->params[1], &work->params[2]);
        // Only unit types look for targets on the field; for the others targetCount keeps its
        // earlier value. The type has to be read first, since both this test and prepareChoice
        // depend on it.
        if (work->type >= 0 && work->type < kAbilityUnitTypes)
            batAbilityCountTargets(work);
        prepareChoice(work);
        break;
    case 3:
        if (batAbilityChooseHandPoll(work))
            work->step = 5;
        break;
    case 4:
        if (batAbilityChooseDiscardPoll(work))
            work->step = 5;
        break;
    case 5: case 6: case 7: case 8:
        // A network battle would hold here for its peer; there is none.
        work->step = 9;
        break;
    case 9:
        // One effect still loading holds the run here. Everything below therefore happens once,
        // after the last slot is ready.
        for (int i = 0; i < kBattleSubEffects; ++i)
            if (!sysEffectIsLoaded(batGetAbilitySubEffect(i)))
                return false;
        if (ownsTrigger(work->trigger))
            batSetCellEffectFlag(work->source, 0, 1);
        work->effectSlot = 0;
        work->step = cameraForSlot(work) ? 10 : 12;
        break;
    case 10:
        // The effect starts only when the camera has arrived, so its beginning is not missed
        // during the move.
        if (!batIsCameraIdle())
            break;
        startSlot(work);
        work->step = 11;
        break;
    case 11:
        // The next slot follows without waiting for this one to finish playing, so effects may
        // overlap; step 12 waits for them all together.
        ++work->effectSlot;
        work->step = cameraForSlot(work) ? 10 : 12;
        break;
    case 12: {
        // Frames are counted only while something plays. At the limit the run goes on regardless,
        // so an effect that never ends cannot hold up the battle.
        if (anySlotPlays() && ++work->waitFrames < kWaitLimitFrames)
            break;
        if (work->waitFrames >= kWaitLimitFrames)
            diagPrint("batAbilityRun : effects still playing after %d frames !!\n", kWaitLimitFrames);
        // The ability takes effect only here, after its effects have been shown. The result sets
        // the pace of the camera's return, 20 frames for nothing, 40 for happened and 30
        // otherwise, and sends moved units to step 14.
        const int result = batAbilityExec(work);
        cameraHome(result == kAbilityNothing ? 20 : result == kAbilityHappened ? 40 : 30);
        work->step = result == kAbilityMoved ? 14 : 13;
        break;
    }
    case 13:
        if (batIsCameraIdle())
            work->step = 15;
        break;
    case 14:
        // The slides must be the first operand: batStepUnitSlides advances them on each call, and
        // with the camera test in front they would stand still until the camera had stopped.
        if (!batStepUnitSlides() && batIsCameraIdle())
            work->step = 15;
        break;
    case 15: case 16:
        work->step = 17;
        break;
    default:
        // Step 17 ends here and stays here, so a further call returns true again. The name window
        // remains open until batAbilityRelease closes it.
        batReleaseAbilitySubEffects();
        work->step = 17;
        return true;
    }
    return false;
}

void batAbilityRelease()
{
    // Releases the slots again even after a finished run, which also covers a run given up before
    // step 17.
    batReleaseAbilitySubEffects();
    batCloseAbilityName();
}
