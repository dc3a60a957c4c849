/*
 * Clears dying units off the field as a chain of states, in which a state names its successor
 * through batSetNextProc and may be entered over many frames. A round starts the death motions,
 * walks the field for one dying unit at a time, runs its destruction ability if it has one, then
 * shows the effects and removes the handled units together. Rounds repeat until a scan finds
 * nobody dying, and batResumeProc then gives control back. The walk's position lives in the battle
 * record's BattleDeathScan, so it survives between frames. The last functions mark the cells an
 * ability may target and answer with a code whether it can be used.
 */
#include "GameLayer/cards/battle/BattleDeathScan.h"

#include <cstring>

#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleUnit.h"

namespace {

constexpr int kEffectDeath = 1;
constexpr int kSoundDeath = 114;
// Frames held before the death effects start; kWaitFrames is the hold between them and the
// removal.
constexpr int kFinishFrames = 16;
constexpr int kWaitFrames = 32;

// Every unit of both fields whose death has been handled.
template <typename Fn>
void eachHandled(Fn fn)
{
    // Walks the unit arrays and not the grids, so a callback that takes units off the field does
    // not disturb the loop.
    for (int p = 0; p < 2; ++p)
        if (BattleField* field = batGetFieldOf(p))
            for (BattleUnit& unit : field->units)
                if ((unit.flags & kUnitInUse) != 0 && batIsUnitDeathHandled(&unit))
                    fn(&unit);
}

// The test of a candidate by the ability's type range against parameter 1.
bool candidatePasses(std::uint32_t type, std::int32_t p, const BattleUnit* unit)
{
    // Each tested range spans 26 types. The no-skill, no-ability and fusion tests ignore the
    // parameter, and a type outside the ranges, such as 82 or 265, accepts every unit.
    if (type >= 83 && type <= 108)
        return batUnitHasSkill(unit, p);
    if (type >= 109 && type <= 134)
        return batUnitHasNoSkill(unit);
    if (type >= 135 && type <= 160)
        return batUnitHasNoAbility(unit);
    if (type >= 161 && type <= 186)
        return batIsUnitRace(unit, p);
    if (type >= 187 && type <= 212)
        return batIsUnitType(unit, p);
    if (type >= 213 && type <= 238)
        return batIsUnitAura(unit, p);
    if (type >= 239 && type <= 264)
        return batGetUnitFusionCount(unit) > 0;
    return true;
}

// The unit on a combined cell: player 0's own there (when own is asked),
// else player 1's at the mirrored cell (when opponent is asked); side tells
// whose it is.
BattleUnit* combinedCellUnit(int c, int r, bool own, bool opponent, std::uint32_t* side)
{
    BattleUnit* unit = own ? batGetOwnCellUnit(batGetField0(), c, r) : nullptr;
    *side = 0;
    // Player 0's unit wins when both sides are asked. The side becomes 1 even if this lookup finds
    // nothing, so it has meaning only beside a non-null unit.
    if (unit == nullptr && opponent) {
        unit = batGetMirroredCellUnit(batGetField1(), c, r);
        *side = 1;
    }
    return unit;
}

} // namespace

// ---- death scan ----------------------------------------------------------------------------------

std::int32_t batProcAbilityScan(void* user)
{
    batTurnTimeCheck(false);
    BattleDeathScan* scan = batGetDeathScan();
    if (scan == nullptr) {
        batResumeProc(user);
        return 0;
    }
    // The walk must be rewound for each round: the previous one left the row at 3, which would
    // send batDeathScanNext straight to the finish.
    scan->column = batGetCurrentPlayer() == 1 ? kBattleColumns - 1 : 0;
    scan->row = 0;
    scan->unit = nullptr;
    int dying = 0;
    for (int c = 0; c < kBattleColumns; ++c)
        for (int r = 0; r < kBattleRows; ++r) {
            BattleUnit* unit = batGetFieldUnit(c, r);
            if (unit != nullptr && batCheckUnitDeath(unit)) {
                batPlayUnitMotion(unit, kMotionDeath);
                ++dying;
            }
        }
    if (dying == 0) {
        batResumeProc(user);
        return 0;
    }
    batCameraDefault(40);
    batSetNextProc(user, batDeathScanNext);
    return 0;
}

// From the scan position on, the next dying unit not yet handled; the walk
// goes row by row, each row from the current player's own side.
std::int32_t batDeathScanNext(void* user)
{
    batTurnTimeCheck(false);
    BattleDeathScan* scan = batGetDeathScan();
    if (scan == nullptr)
        return 0;
    const bool fromRight = batGetCurrentPlayer() == 1;
    // A hit leaves the position where it is; the next entry tests the same cell again and moves on
    // because that unit is handled by then. Cells already passed are not revisited, so a unit that
    // starts dying there waits for the next round.
    while (scan->row >= 0 && scan->row < kBattleRows) {
        std::uint32_t side = 0;
        BattleUnit* unit = combinedCellUnit(scan->column, scan->row, true, true, &side);
        if (unit != nullptr && batIsUnitDyingUnhandled(unit)) {
            scan->unit = unit;
            scan->side = side;
            batSetNextProc(user, batDeathAbility);
            return 0;
        }
        // For player 1 the columns run 6, 5 ... 0; the step to -1 wraps to 6 and moves to the next
        // row.
        scan->column = static_cast<std::int16_t>(scan->column + (fromRight ? -1 : 1));
        if (scan->column < 0 || scan->column >= kBattleColumns) {
            scan->column = fromRight ? kBattleColumns - 1 : 0;
            ++scan->row;
        }
    }
    batSetNextProc(user, batDeathFinish);
    return 0;
}

std::int32_t batDeathAbility(void* user)
{
    batTurnTimeCheck(false);
    BattleDeathScan* scan = batGetDeathScan();
    AbilityWork* work = batGetAbilityWork();
    if (scan == nullptr || work == nullptr)
        return 0;
    batAbilityClear(work);
    const int side = scan->side == 1 ? 1 : 0;
    const std::uint8_t* ability = batGetUnitAbility(kAbilityDestruction, side, scan->unit);
    // Marked before the ability is tested, so a unit without one is also passed over by the walk
    // and still gets its effect and removal.
    batMarkUnitDeathHandled(scan->unit);
    if (ability == nullptr) {
        batSetNextProc(user, batDeathScanNext);
        return 0;
    }
    work->side = side;
    work->trigger = kAbilityDestruction;
    work->source = scan->unit;
    work->ability = ability;
    // The ability works in the owner's orientation: combined column 2 becomes 4 for player 1,
    // while the row stays the same.
    work->column = static_cast<std::int16_t>(side == 1 ? kBattleColumns - 1 - scan->column : scan->column);
    work->row = scan->row;
    batSetNextProc(user, batDeathAbilityRun);
    return 0;
}

std::int32_t batDeathAbilityRun(void* user)
{
    batTurnTimeCheck(false);
    BattlePartState* part = batGetPartState();
    if (part == nullptr)
        return 0;
    // Entered again until the ability reports its end; its work is released before the walk looks
    // for the next unit.
    if (batAbilityRun(&part->state)) {
        batAbilityRelease();
        batSetNextProc(user, batDeathScanNext);
    }
    return 0;
}

std::int32_t batDeathFinish(void* user)
{
    batTurnTimeCheck(false);
    if (batStepStateTimer() < kFinishFrames)
        return 0;
    // All handled units burst in the same frame, with one sound for the lot.
    eachHandled([](BattleUnit* unit) { batStartCellEffect(unit, kEffectDeath, 0, 0, 0); });
    batPlaySE(kSoundDeath);
    batSetNextProc(user, batDeathWait);
    return 0;
}

std::int32_t batDeathWait(void* user)
{
    batTurnTimeCheck(false);
    if (batStepStateTimer() >= kWaitFrames)
        batSetNextProc(user, batDeathRemove);
    return 0;
}

std::int32_t batDeathRemove(void* user)
{
    batTurnTimeCheck(false);
    eachHandled([](BattleUnit* unit) { batRemoveUnit(unit); });
    // Another full scan follows, since abilities run in this round may have left more units dying.
    batSetNextProc(user, batProcAbilityScan);
    return 0;
}

// ---- target marks ------------------------------------------------------------------------------

bool batMarkAbilityTargets(const std::uint8_t* ability)
{
    BattleFieldView* view = batGetFieldView();
    if (view == nullptr)
        return false;
    // Wiped before the target test, so an ability that needs no cell leaves no old marks behind.
    std::memset(view->targetMarks, 0, sizeof view->targetMarks);
    view->targetIndex = 0;
    const std::uint32_t flags = dbGetAbilityTargetFlags(ability);
    if ((flags & kAbilityTargetCell) == 0)
        return false;
    view->targetIndex = static_cast<std::uint8_t>(dbGetAbilityTargetIndex(ability));
    std::uint32_t p1 = 0;
    const std::uint32_t type = dbGetAbilityRecordArgs(ability, &p1, nullptr, nullptr);
    bool any = false;
    for (int r = 0; r < kBattleRows; ++r)
        for (int c = 0; c < kBattleColumns; ++c) {
            std::uint32_t side = 0;
            const BattleUnit* unit = combinedCellUnit(c, r, (flags & kAbilityTargetOwn) != 0,
                                                      (flags & kAbilityTargetOpponent) != 0, &side);
            if (unit == nullptr || !candidatePasses(type, static_cast<std::int32_t>(p1), unit))
                continue;
            // Marks use the combined cell for both sides: column 2, row 1 is entry 7.
            view->targetMarks[c * kBattleRows + r] |= 1;
            any = true;
        }
    return any;
}

// Answers 1 when no cell has to be chosen, 16 when no unit qualifies, 0 for target indexes 20 to
// 22 and 3 for the others. Except in the first case, the field view's marks are rebuilt on the
// way.
int batAbilityTargetCheck(const std::uint8_t* ability)
{
    if ((dbGetAbilityTargetFlags(ability) & kAbilityTargetCell) == 0)
        return 1;
    if (!batMarkAbilityTargets(ability))
        return 16;
    const std::uint32_t index = dbGetAbilityTargetIndex(ability);
    return index >= 20 && index <= 22 ? 0 : 3;
}

int batCheckItemUse(std::uint32_t itemId)
{
    const std::uint8_t* ability = dbGetItemAbility(dbGetItemRootById(itemId));
    // 32 means the item leads to no ability; otherwise the answer and the marks are those of
    // batAbilityTargetCheck.
    return ability != nullptr ? batAbilityTargetCheck(ability) : 32;
}
