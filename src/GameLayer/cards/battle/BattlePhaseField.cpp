// The field phases of a turn after the action: the march, support, the
// castle march, attack and counter-attack, the per-turn skills and the turn
// end with its skill countdown. Each leaves through the death scan where
// units may have died.
#include <algorithm>

#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleDeathScan.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "SystemLayer/core/WaitLimit.h"

namespace {

constexpr int kSoundMarch = 73;
constexpr int kSoundSupport = 59;
constexpr int kSoundAttack = 8;
constexpr int kSoundCastle = 90;
constexpr int kEffectCastle = 8;
constexpr int kCellEffectLeave = 2;
constexpr int kCellEffectHealer = 3;
constexpr int kCellEffectHealed = 4;
constexpr int kCellEffectRaiser = 5;
constexpr int kCellEffectRaised = 6;
constexpr int kCellEffectHit = 7;
// The gap between starting an attack motion and applying its damage. castleLeave also holds the
// unit for this long before taking it off the field.
constexpr int kStrikeFrames = 16;
constexpr int kBattlePhaseFieldCameraFrames = 40;
// Timed skills count down only from 1 to 9998 turns. A slot holding 0, or 9999 and above, is
// passed over by batCountDownSkills, so it does not run out there.
constexpr std::uint16_t kSkillTurnsMax = 9998;
// Index of the turn work word that keeps the castle march's row from one state to the next.
constexpr int kCastleRowWord = 3;

// Every change of state below ends in this call or in scanThen. A state that answers 0 without
// either has set no successor, so it runs again on the next frame; that is how the waiting states
// wait.
std::int32_t battlePhaseFieldGo(void* user, SysStateFn next)
{
    batSetNextProc(user, next);
    return 0;
}

int battlePhaseFieldCurrentPlayer() { return static_cast<int>(batGetCurrentPlayer()); }
BattleField* ownField() { return batGetFieldCurrent(); }
BattleField* opposingField() { return batGetFieldOf(static_cast<int>(batGetOpponentIndex())); }

bool ruleFlag7(int p)
{
    const BattleRule* rule = batGetRuleOf(p);
    return rule != nullptr && (rule->flags & (1u << 7)) != 0;
}

// Hands out a reference so that the row can be both read and assigned. Without a turn work it
// refers to a static local, which spares the callers a null check.
std::int32_t& castleRow()
{
    static std::int32_t none = 0;
    BattleTurnWork* work = batGetTurnWork();
    return work != nullptr ? reinterpret_cast<std::int32_t&>(work->words[kCastleRowWord]) : none;
}

// The ability scan with a continuation.
std::int32_t scanThen(void* user, SysStateFn next)
{
    // The scan is stored as the state that runs next, and the return proc names the phase that
    // follows it. Callers return straight after this; setting another next state afterwards would
    // skip the scan.
    batSetNextProc(user, batProcAbilityScan);
    batSetReturnProc(user, next);
    return 0;
}

// Every unit of a field with the state takes its attack word as damage.
void strike(BattleField* field, bool onlyHit)
{
    if (field == nullptr)
        return;
    for (BattleUnit& unit : field->units) {
        if ((unit.flags & kUnitInUse) == 0 || !batUnitWasAttacked(&unit))
            continue;
        const int damage = batGetUnitAttackWord(&unit);
        batAddUnitDamage(&unit, damage);
        // With onlyHit set, a target that takes 0 damage shows neither the hit motion nor the
        // effect. The attack passes true and the counter-attack false, so a countered unit reacts
        // even to 0 damage.
        if (!onlyHit || damage > 0) {
            batPlayUnitMotion(&unit, kMotionHit);
            batStartCellEffect(&unit, kCellEffectHit, 0.0f, 0.5f, 0.0f);
        }
    }
}

// ---- march ---------------------------------------------------------------------------------------

std::int32_t marchMove(void* user);
std::int32_t marchWait(void* user);
std::int32_t marchScan(void* user);

// All moves are decided and entered in the grid in this one frame; marchWait then plays the
// slides. Support must not start before the slides end.
std::int32_t marchMove(void* user)
{
    if (batMarchUnits())
        batPlaySE(kSoundMarch);
    return battlePhaseFieldGo(user, marchWait);
}

std::int32_t marchWait(void* user)
{
    // The step call stands to the left of the || so that it runs for each unit. The other way
    // round, the first unit still sliding would short-circuit the rest and they would move one
    // after another.
    bool sliding = false;
    if (BattleField* field = ownField())
        for (BattleUnit& unit : field->units)
            sliding = batStepUnitSlide(&unit) || sliding;
    return sliding ? 0 : battlePhaseFieldGo(user, marchScan);
}

std::int32_t marchScan(void* user) { return scanThen(user, batProcSupport); }

// ---- support -------------------------------------------------------------------------------------

std::int32_t supportStep(void* user)
{
    // When nobody helped, no support motion was started, and the current player's units are sent
    // to idle instead.
    if (batSupportStep())
        batPlaySE(kSoundSupport);
    else
        batFieldIdleUnits(ownField());
    return battlePhaseFieldGo(user, batProcCastleMarch);
}

// ---- castle march --------------------------------------------------------------------------------

std::int32_t castleCutins(void* user);
std::int32_t castleNext(void* user);
std::int32_t castleCamera(void* user);
std::int32_t castleStrike(void* user);
std::int32_t castleAbility(void* user);
std::int32_t castleAbilityRun(void* user);
std::int32_t castleLeave(void* user);
std::int32_t castleOpponentCutin(void* user);
std::int32_t castleDone(void* user);

// Looks the unit up by the stored row each time instead of keeping a pointer across frames. It is
// valid from castleNext until castleLeave removes the unit.
BattleUnit* castleUnit() { return batGetOwnCellUnit(ownField(), kBattleColumns - 1, castleRow()); }

std::int32_t castleCutins(void* user)
{
    // Polls until the cut-ins start, but gives up at kWaitLimitFrames so that one that never gets
    // ready can't hold up the battle. The timer is stepped only while the start still fails.
    if (!batStartCutins() && batStepStateTimer() < kWaitLimitFrames)
        return 0;
    return battlePhaseFieldGo(user, castleNext);
}

std::int32_t castleNext(void* user)
{
    // The search begins at the stored row itself, not the one after it, and relies on castleLeave
    // having emptied that cell. With units in rows 0 and 1, the first pass takes row 0; the second
    // finds row 0 empty and takes row 1. A unit left in place would strike again and again.
    for (int r = std::max(castleRow(), 0); r < kBattleRows; ++r) {
        BattleUnit* unit = batGetOwnCellUnit(ownField(), kBattleColumns - 1, r);
        if (unit == nullptr)
            continue;
        castleRow() = r;
        batCameraToUnitFromSide(unit);
        return battlePhaseFieldGo(user, castleCamera);
    }
    return battlePhaseFieldGo(user, castleOpponentCutin);
}

std::int32_t castleCamera(void* user)
{
    if (!batIsCameraIdle())
        return 0;
    batPlayUnitMotion(castleUnit(), kMotionAttack);
    batPlaySE(kSoundAttack);
    return battlePhaseFieldGo(user, castleStrike);
}

std::int32_t castleStrike(void* user)
{
    if (batStepStateTimer() < kStrikeFrames)
        return 0;
    BattleStatus* opponent = batGetStatusOf(static_cast<int>(batGetOpponentIndex()));
    // Each unit in the last column costs the opponent one life. The life check must follow the
    // loss, but the battle is not left here: the remaining units still strike, and
    // batProcGameOverCheck decides once all are done.
    batAddLife(opponent, -1);
    batCheckLifeOut(opponent);
    batStartBaseEffect(static_cast<int>(batGetOpponentIndex()), kEffectCastle, castleRow());
    batPlaySE(kSoundCastle);
    return battlePhaseFieldGo(user, castleAbility);
}

std::int32_t castleAbility(void* user)
{
    AbilityWork* work = batGetAbilityWork();
    BattleUnit* unit = castleUnit();
    batAbilityClear(work);
    const std::uint8_t* ability = batGetUnitAbility(kAbilityCastleMarch, battlePhaseFieldCurrentPlayer(), unit);
    // The unit is marked on both paths, with or without an ability. It stays on the field until
    // castleLeave because the ability work points to it as its source.
    batMarkUnitLeave(unit);
    if (work == nullptr || ability == nullptr)
        return battlePhaseFieldGo(user, castleLeave);
    work->side = battlePhaseFieldCurrentPlayer();
    work->trigger = kAbilityCastleMarch;
    work->source = unit;
    work->ability = ability;
    // The ability is given the unit's cell in the current player's own column count, where the
    // last column is the one at the opposing castle.
    work->column = kBattleColumns - 1;
    work->row = static_cast<std::int16_t>(castleRow());
    return battlePhaseFieldGo(user, castleAbilityRun);
}

std::int32_t castleAbilityRun(void* user)
{
    BattlePartState* part = batGetPartState();
    // Called once a frame until the ability reports that it has finished; its progress is kept in
    // the part state. The release may come only after that.
    if (part == nullptr || !batAbilityRun(&part->state))
        return 0;
    batAbilityRelease();
    return battlePhaseFieldGo(user, castleLeave);
}

std::int32_t castleLeave(void* user)
{
    if (batStepStateTimer() < kStrikeFrames)
        return 0;
    BattleUnit* unit = castleUnit();
    // The effect is placed by the unit, so it has to start before the unit is removed.
    batStartCellEffect(unit, kCellEffectLeave, 0.0f, 0.0f, 0.0f);
    batRemoveUnit(unit);
    // Back to the search with the row unchanged; the cell just emptied makes it move on.
    return battlePhaseFieldGo(user, castleNext);
}

std::int32_t castleOpponentCutin(void* user)
{
    // Reached once no unit is left in the last column. The opponent's cut-in is loaded here and
    // started by castleDone.
    batLoadEffectCutin(batGetCutin(static_cast<int>(batGetOpponentIndex())), 8);
    return battlePhaseFieldGo(user, castleDone);
}

std::int32_t castleDone(void* user)
{
    if (!batStartCutins() && batStepStateTimer() < kWaitLimitFrames)
        return 0;
    return battlePhaseFieldGo(user, batProcGameOverCheck);
}

// ---- attack and counter-attack ---------------------------------------------------------------------

std::int32_t attackStrike(void* user);
std::int32_t attackScanDeaths(void* user);
std::int32_t counterStrike(void* user);
std::int32_t counterScanDeaths(void* user);
std::int32_t effectsReset(void* user);
std::int32_t effectsEnd(void* user);

std::int32_t attackStrike(void* user)
{
    if (batStepStateTimer() < kStrikeFrames)
        return 0;
    strike(opposingField(), true);
    return battlePhaseFieldGo(user, attackScanDeaths);
}

// The scan comes between attack and counter-attack, so units that fell to the attack are dealt
// with before batPairCounterAttackers looks for defenders.
std::int32_t attackScanDeaths(void* user) { return scanThen(user, batProcCounterScan); }

std::int32_t counterStrike(void* user)
{
    if (batStepStateTimer() < kStrikeFrames)
        return 0;
    // The counter-attack lands on the current player's own units, the ones that attacked a moment
    // ago.
    strike(ownField(), false);
    return battlePhaseFieldGo(user, counterScanDeaths);
}

std::int32_t counterScanDeaths(void* user) { return scanThen(user, batProcTurnEffects); }

std::int32_t effectsReset(void* user)
{
    batFieldResetUnitStates(batGetField0());
    batFieldResetUnitStates(batGetField1());
    return battlePhaseFieldGo(user, effectsEnd);
}

// In a network battle this state sets no successor and keeps answering 0, so the player switch and
// the skill countdown in batProcTurnEnd are not reached from here.
std::int32_t effectsEnd(void* user) { return batIsNetworkBattle() ? 0 : battlePhaseFieldGo(user, batProcTurnEnd); }

} // namespace

// ---- shared steps ------------------------------------------------------------------------------------

bool batMarchUnits()
{
    BattleField* own = ownField();
    BattleField* other = opposingField();
    if (own == nullptr || other == nullptr)
        return false;
    const bool skillsOff = ruleFlag7(battlePhaseFieldCurrentPlayer());
    bool moved = false;
    // Going from the highest column down lets a unit ahead clear its cell before the one behind it
    // looks. With units in columns 2 and 3 and a move of 1 each, 3 goes to 4 and then 2 goes to 3;
    // in rising order the unit in 2 would be blocked. It also keeps a moved unit from being
    // visited twice.
    for (int c = kBattleColumns - 1; c >= 0; --c)
        for (int r = 0; r < kBattleRows; ++r) {
            BattleUnit* unit = batGetOwnCellUnit(own, c, r);
            if (unit == nullptr)
                continue;
            const int n = batGetUnitMove(unit, skillsOff);
            int to = c;
            // The path is tested cell by cell, so a unit can't jump over one of either side. From
            // column 1 with a move of 3 and an opposing unit at column 4, it reaches 2, then 3,
            // and stops there. The opposing field is read mirrored, in the current player's
            // columns.
            for (int step = 0; step < n; ++step) {
                const int next = to + 1;
                if (next >= kBattleColumns || batGetOwnCellUnit(own, next, r) != nullptr ||
                    batGetMirroredCellUnit(other, next, r) != nullptr)
                    break;
                to = next;
            }
            if (to == c)
                continue;
            // The grid is indexed column by column, and 0 marks an empty cell. Both cells are
            // updated within this pass because the units still to come test the grid, not the
            // slides.
            own->grid[c * kBattleRows + r] = 0;
            batStartUnitSlide(unit, to, r);
            own->grid[to * kBattleRows + r] = static_cast<std::uint8_t>(batGetUnitNumber(unit));
            batPlayUnitMotion(unit, kMotionMarch);
            moved = true;
        }
    return moved;
}

bool batSupportStep()
{
    BattleField* own = ownField();
    if (own == nullptr)
        return false;
    bool any = false;
    for (int r = 0; r < kBattleRows; ++r)
        for (int c = 0; c <= 5; ++c) {
            BattleUnit* p = batGetOwnCellUnit(own, c, r);
            // Only unit types 3 and 4 support: type 4 raises attack, type 3 heals. Column 5 is the
            // last one tried, and help goes only to units further ahead in the same row.
            if (p == nullptr || (!batIsUnitType(p, 3) && !batIsUnitType(p, 4)))
                continue;
            const int reach = batGetUnitSupportReach(p);
            const int d = batGetUnitInt(p);
            // A supporter without reach or without Int left does nothing, since Int is the
            // strength of its help.
            if (reach < 1 || d < 1)
                continue;
            bool helped = false;
            int largestHeal = 0;
            // Unlike an attack, support doesn't stop at the first unit: everyone within reach is
            // helped, each with the full Int value.
            for (int k = c + 1; k <= std::min(c + reach, kBattleColumns - 1); ++k) {
                BattleUnit* q = batGetOwnCellUnit(own, k, r);
                if (q == nullptr)
                    continue;
                if (batIsUnitType(p, 4)) {
                    // The raise is added to the bonus, so several raisers in one row add up. It
                    // costs the raiser no Int.
                    cardParamAddAtk(&q->bonus, d);
                    p->state |= kUnitRaisedAtk;
                    batStartCellEffect(p, kCellEffectRaiser, 0.0f, 0.0f, 0.0f);
                    batStartCellEffect(q, kCellEffectRaised, 0.0f, 0.0f, 0.0f);
                    helped = true;
                } else {
                    const int f = batGetUnitDamage(q);
                    // An undamaged unit is passed over, so a healer with nobody to heal plays no
                    // motion and loses no Int.
                    if (f <= 0)
                        continue;
                    const int heal = std::min(d, f);
                    batAddUnitDamage(q, -heal);
                    p->state |= kUnitHealed;
                    batStartCellEffect(p, kCellEffectHealer, 0.0f, 0.0f, 0.0f);
                    batStartCellEffect(q, kCellEffectHealed, 0.0f, 0.0f, 0.0f);
                    largestHeal = std::max(largestHeal, heal);
                    helped = true;
                }
            }
            if (!helped)
                continue;
            // Healing costs the largest single heal, not the sum. With Int 5 and two units at
            // damage 2 and 4, it heals 2 and 4 and loses 4 Int, not 6.
            if (batIsUnitType(p, 3))
                batAddUnitIntLoss(p, largestHeal);
            batPlayUnitMotion(p, kMotionSupport);
            any = true;
        }
    return any;
}

bool batPairAttackers()
{
    BattleField* own = ownField();
    BattleField* other = opposingField();
    if (own == nullptr || other == nullptr)
        return false;
    // Old attack marks must go before pairing, even if no pair follows, because both strike and
    // the counter scan pick out units by them.
    batFieldResetAttacks(other);
    bool any = false;
    for (int c = 0; c <= 5; ++c)
        for (int r = 0; r < kBattleRows; ++r) {
            BattleUnit* u = batGetOwnCellUnit(own, c, r);
            if (u == nullptr)
                continue;
            const int n = batGetUnitRange(u);
            // Only opposing units are looked at, so own units in between don't block. From column
            // 2 with range 3 the cells 3, 4 and 5 are tried, and the nearest target ends the
            // search. Several attackers may share one target.
            for (int k = c + 1; k <= std::min(c + n, kBattleColumns - 1); ++k) {
                BattleUnit* target = batGetMirroredCellUnit(other, k, r);
                if (target == nullptr)
                    continue;
                batUnitAttack(u, target);
                any = true;
                break;
            }
        }
    return any;
}

bool batPairCounterAttackers()
{
    BattleField* own = ownField();
    BattleField* other = opposingField();
    // Striking back is a skill of the opposing units, so the opponent's rule flag switches it off,
    // not the current player's.
    if (own == nullptr || other == nullptr || ruleFlag7(static_cast<int>(batGetOpponentIndex())))
        return false;
    bool any = false;
    for (int c = 1; c < kBattleColumns; ++c)
        for (int r = 0; r < kBattleRows; ++r) {
            BattleUnit* v = batGetMirroredCellUnit(other, c, r);
            // The attacked mark still comes from batPairAttackers. It must survive until here,
            // which is why batProcCounterScan resets only the current player's field.
            if (v == nullptr || !batUnitHasSkill(v, kSkillCounter) || !batUnitWasAttacked(v))
                continue;
            const int n = batGetUnitRange(v);
            // Defenders face the other way, so the search runs down the columns: from column 5
            // with range 2 it tries 4, then 3. Column 0 has nothing beyond it, hence the outer
            // loop's start at 1.
            for (int k = c - 1; k >= std::max(c - n, 0); --k) {
                BattleUnit* target = batGetOwnCellUnit(own, k, r);
                if (target == nullptr)
                    continue;
                batUnitAttack(v, target);
                batPlayUnitMotion(v, kMotionAttack);
                any = true;
                break;
            }
        }
    return any;
}

void batApplyTurnSkills()
{
    BattleField* own = ownField();
    if (own == nullptr || ruleFlag7(battlePhaseFieldCurrentPlayer()))
        return;
    for (BattleUnit& unit : own->units) {
        if ((unit.flags & kUnitInUse) == 0)
            continue;
        // The three skills are independent. A unit with both poison and HP regeneration takes 1
        // damage and gets 1 back.
        if (batUnitHasSkill(&unit, kSkillPoison))
            batAddUnitDamage(&unit, 1);
        // Regeneration is entered as negative damage, and Int regeneration below as a negative
        // loss.
        if (batUnitHasSkill(&unit, kSkillHpRegen))
            batAddUnitDamage(&unit, -1);
        if (batUnitHasSkill(&unit, kSkillIntRegen))
            batAddUnitIntLoss(&unit, -1);
    }
}

void batCountDownSkills()
{
    for (int p = 0; p < 2; ++p) {
        BattleField* field = batGetFieldOf(p);
        if (field == nullptr)
            continue;
        for (BattleUnit& unit : field->units) {
            if ((unit.flags & kUnitInUse) == 0)
                continue;
            // A removed slot's place is taken by the next one, which is counted in its turn.
            for (int i = 0; i < 4;) {
                // Type 0 is an empty slot. The turn count is read before the slot changes, and
                // both tests below use that value.
                const std::uint16_t turns = unit.skills[i].turns;
                if (unit.skills[i].type == 0 || turns < 1 || turns > kSkillTurnsMax) {
                    ++i;
                    continue;
                }
                // A slot in its last turn is removed rather than set to 0, since a count of 0
                // would never be counted down again. The index stays where it is; a slot with 3
                // turns just goes to 2.
                if (turns == 1) {
                    batRemoveUnitSkill(&unit, i);
                    continue;
                }
                batSetUnitSkillTurns(&unit, i, static_cast<std::uint16_t>(turns - 1));
                ++i;
            }
        }
        BattleStatus* status = batGetStatusOf(p);
        // The mark stops at 0 and never goes negative here.
        if (status != nullptr && status->abilityMark > 0)
            --status->abilityMark;
    }
}

// ---- states ------------------------------------------------------------------------------------------

std::int32_t batProcMarch(void* user)
{
    batCameraDefault(kBattlePhaseFieldCameraFrames);
    batResetFieldCursor();
    return battlePhaseFieldGo(user, marchMove);
}

std::int32_t batProcSupport(void* user)
{
    batCameraDefault(kBattlePhaseFieldCameraFrames);
    // Bonuses must be cleared before supportStep adds this turn's raises, or old ones would pile
    // up under them.
    batFieldClearBonuses(batGetField0());
    batFieldClearBonuses(batGetField1());
    return battlePhaseFieldGo(user, supportStep);
}

std::int32_t batProcCastleMarch(void* user)
{
    bool any = false;
    for (int r = 0; r < kBattleRows; ++r)
        any = batGetOwnCellUnit(ownField(), kBattleColumns - 1, r) != nullptr || any;
    if (!any)
        return battlePhaseFieldGo(user, batProcGameOverCheck);
    // castleNext starts at the stored row, so a value left from an earlier castle march would make
    // it miss the rows below.
    castleRow() = 0;
    // Called once for a castle march, however many units take part; the player index decides which
    // call is made.
    if (battlePhaseFieldCurrentPlayer() == 1)
        VxTrophyCountBattleParam10();
    else
        VxTrophyUnlock28();
    batLoadEffectCutin(batGetCutin(battlePhaseFieldCurrentPlayer()), 7);
    return battlePhaseFieldGo(user, castleCutins);
}

std::int32_t batProcGameOverCheck(void* user)
{
    if (batIsBattleOver())
        return battlePhaseFieldGo(user, batProcBattleEnd);
    return battlePhaseFieldGo(user, batProcAttackScan);
}

std::int32_t batProcAttackScan(void* user)
{
    // Without any pair the motions and the strike are skipped, but the scan and the counter state
    // still run.
    if (!batPairAttackers())
        return battlePhaseFieldGo(user, attackScanDeaths);
    batCameraDefault(kBattlePhaseFieldCameraFrames);
    return battlePhaseFieldGo(user, batProcAttack);
}

std::int32_t batProcAttack(void* user)
{
    // Only the motions start here. The damage follows in attackStrike once the motion has had its
    // frames.
    if (BattleField* own = ownField())
        for (BattleUnit& unit : own->units)
            if ((unit.flags & kUnitInUse) != 0 && batUnitHasAttacked(&unit))
                batPlayUnitMotion(&unit, kMotionAttack);
    batPlaySE(kSoundAttack);
    return battlePhaseFieldGo(user, attackStrike);
}

std::int32_t batProcCounterScan(void* user)
{
    // Support raises hold for the attack only, so they are cleared before the counter-attack. The
    // own field's marks are reset so that its strike hits only units paired by the counter scan.
    batFieldClearBonuses(batGetField0());
    batFieldClearBonuses(batGetField1());
    batFieldResetAttacks(ownField());
    if (!batPairCounterAttackers())
        return battlePhaseFieldGo(user, counterScanDeaths);
    batPlaySE(kSoundAttack);
    return battlePhaseFieldGo(user, counterStrike);
}

std::int32_t batProcTurnEffects(void* user)
{
    // Skills are applied before the scan so that a unit brought down by poison is found in the
    // same turn.
    batApplyTurnSkills();
    return scanThen(user, effectsReset);
}

std::int32_t batProcTurnEnd(void* user)
{
    // The countdown covers both fields in one go, so it runs only when the switch answers true and
    // not at each turn end regardless.
    if (batSwitchTurnPlayer())
        batCountDownSkills();
    return battlePhaseFieldGo(user, batProcTurnStart);
}
