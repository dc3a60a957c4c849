// Hit application: a recorded entry changes the target's hit points and runs
// the texts, voices, popups and side effects of the hit, in a fixed order.
#include <algorithm>
#include <limits>
#include <vector>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

// "amount x 10,000": the shown number of a hit on the player's side.
std::int64_t shownAmount(std::int64_t damage)
{
    return mulSat(damage, 10000);
}

// The survival rule of ability 12: whether the lethal hit may be survived;
// stop is set when the hit is not applied at all.
bool survivalAllowed(bool* stop)
{
    *stop = false;
    // The two results are opposites on every path: the function returns true exactly when stop is
    // false. Dungeon kind 1 refuses when the player has no revives left and the boss test holds;
    // kind 2 refuses while flag 366 is set.
    bool allowed = true;
    if (runGetDungeonKind() == 1 && chrGetPlayer()->GetReviveCount() == 0 && dunBossReachesGoal())
        allowed = false;
    if (runGetDungeonKind() == 2 && progTestFlag(366))
        *stop = true;
    if (!allowed)
        *stop = true;
    return allowed && !*stop;
}

} // namespace

// Applies the entry at index hitCount_ without advancing the index, so moving on is left to the
// caller. An index past the end or an empty target means nothing was hit; the attacker's stay
// counter rises and its row slide runs instead.
void CBattle::ApplyHit()
{
    if (!attacker_)
        return;
    const int i = static_cast<int>(hitCount_);
    if (i >= kEntries || !hits_.target[i]) {
        attacker_->SetStayCounter(2, attacker_->GetStayCounter(2) + 1);
        SlideRow(attacker_);
        return;
    }
    ApplyAttackHit();
    // The target is read from the entry again because ApplyAttackHit swaps a great-boss part for
    // its root. BreakBossPart needs the part that was struck, while the HP test needs the root.
    CHR_BASE* t = hits_.target[i];
    if (chrIsVorlanthEnemy(t)) {
        CHR_BASE* root = linkRoot(t);
        if (root && root->GetHp() > 0) {
            BreakBossPart(attacker_, t);
            CountBossHit(attacker_, t);
            EndTimedParts();
        }
    }
}

void CBattle::MoveToRandomCell(CHR_BASE* t)
{
    // Candidates are gathered first and one is drawn, so each free cell is equally likely. A cell
    // is packed as z times the side plus x: if the side were 50, x 7 and z 3 would give 157, and
    // the remainder and quotient bring back 7 and 3.
    std::vector<int> cells;
    for (int z = 0; z < kMapSide; ++z)
        for (int x = 0; x < kMapSide; ++x)
            if ((x != t->cellX || z != t->cellZ) && dunCellIsPlaceable(x, z) && mapCanEnterCell(x, z, 0))
                cells.push_back(z * kMapSide + x);
    // Without a free cell the character survives where it stands.
    if (cells.empty())
        return;
    const int pick = cells[static_cast<std::size_t>(mgsRandInt(0, static_cast<int>(cells.size()) - 1))];
    // moveChrTo changes the character's cell, so the old one is saved first for the effect shown
    // where it stood.
    const int oldX = t->cellX;
    const int oldZ = t->cellZ;
    moveChrTo(t, pick % kMapSide, pick / kMapSide, 1);
    presentation().efcStartAtCell(truncParam(286), oldX, oldZ);
    presentation().efcStartAtCell(truncParam(287), t->cellX, t->cellZ);
}

// The numbered steps depend on their order. An early return leaves all later steps undone, so what
// stands before a return, such as the turn flag or the end of dashing, also happens for hits that
// change no HP.
void CBattle::ApplyAttackHit()
{
    const int i = static_cast<int>(hitCount_);
    CHR_BASE* a = attacker_;
    CHR_BASE* t = hits_.target[i];
    if (!a || !t)
        return;
    std::int64_t damage = hits_.damage[i];
    const int critical = hits_.critical[i];
    const int skillFlag = static_cast<int>(hits_.skillFlag[i]);
    const int skillId = hits_.skillId[i];
    const int hits = hits_.hits[i];
    const bool heal = hits_.heal[i] != 0;
    // A plain hit reads record 0 and gets ability key 0, so later tests on the key or the record
    // need no separate check for a missing skill.
    const SkillRecord skill = skillGetRecord(skillFlag ? skillId : 0);
    const int abilityKey = skillFlag ? skill.abilityKey() : 0;

    // 1
    attackerX_ = hits_.attackerX[i];
    attackerZ_ = hits_.attackerZ[i];
    targetX_ = hits_.targetX[i];
    targetZ_ = hits_.targetZ[i];
    // Cleared before the first return, so a hit that is ignored or missed does not leave the
    // numbers of an earlier one behind.
    t->lastDamage = 0;
    t->lastCritical = 0;
    a->SetTurnFlag(1);
    // 2
    if (a->GetObjKind() == 3 && !skillFlag)
        dataVoice(a, 0);
    // 3
    if (CanTurn(t) && abilityKey != 146)
        t->facing = angleFromDelta(a->cellX - t->cellX, a->cellZ - t->cellZ);
    // 4
    if (t->GetObjKind() == 1 || t->GetObjKind() == 2) {
        chrGetPlayer()->SetDashing(0);
        chrGetPlayer()->SetDashCount(0);
    }
    // 5
    if (t->GetKind() == kChrEnemy) {
        // With ability 111, a skill whose key is already marked on the enemy is refused with a
        // text. Otherwise the skill is put on the marked list together with this target; a skill
        // id already listed is not added again.
        if (skillFlag && ability(t, 111)) {
            if (t->GetHitMark(abilityKey)) {
                say(780, {skillName(skillId)});
                return;
            }
            bool listed = false;
            for (std::uint32_t m = 0; m < markedCount_; ++m)
                listed = listed || markedSkills_[m] == skillId;
            if (!listed && markedCount_ < static_cast<std::uint32_t>(kEntries)) {
                markedSkills_[markedCount_] = static_cast<std::int16_t>(skillId);
                markedTargets_[markedCount_] = t;
                ++markedCount_;
            }
        }
        if (t->HasEffect(32))
            return;
    }
    // 6
    if (chrGetPlayer()->HasEffect(35) && t->GetKind() == kChrSupport && t->GetObjKind() == 2 && !t->IsGhost()) {
        say(825);
        return;
    }
    // 7
    if (a->GetObjKind() == 1 && skillFlag && abilityKey == 146)
        PushAside(a, t);
    // 8: survival
    if (!heal && ability(t, 12) && static_cast<std::int64_t>(t->GetHp()) - damage <= 0 && t->GetStayCounter(4) == 0) {
        bool stop = false;
        if (!survivalAllowed(&stop))
            return;
        t->SetStayCounter(4, t->GetStayCounter(4) + 1);
        t->SetSurvivalFlag(1);
        MoveToRandomCell(t);
        presentLogLine(808, {nameOf(t)});
        presentation().msgWindowOpen();
        return;
    }
    // 9
    if (hits_.missed[i]) {
        say(268, {nameOf(a), nameOf(t)});
        presentation().missPopup(a, t, skillId);
        a->SetStayCounter(2, a->GetStayCounter(2) + 1);
        return;
    }
    // 10
    if (chrIsVorlanthEnemy(t))
        t = linkRoot(t);
    // 11
    std::int64_t newHp;
    const std::int64_t hp = static_cast<std::int64_t>(t->GetHp());
    if (heal) {
        // The room left is tested before adding, since a signed overflow would be undefined; a
        // heal too large ends at the highest 64-bit value. Chain work grows by damage alone, but
        // the chain counter below also counts heals.
        newHp = damage > std::numeric_limits<std::int64_t>::max() - hp ? std::numeric_limits<std::int64_t>::max() : hp + damage;
    } else {
        newHp = hp - damage;
        t->SetChainWork(t->GetChainWork() + static_cast<std::uint64_t>(damage));
    }
    t->SetChainCounter(t->GetChainCounter() + 1);
    // 12
    if (a->GetObjKind() == 3 && skillFlag && (skillId == 158 || skillId == 194)) {
        // The target is moved one cell in the direction the attacker faces, or stays if that cell
        // cannot be entered. No knock-back record is written on this path.
        int d = facingDir(a);
        int x = t->cellX + dirGetDx(d);
        int z = t->cellZ + dirGetDy(d);
        if (mapCanMoveChr(x, z, t->cellX, t->cellZ, *t, 0, 0, 0))
            moveChrTo(t, x, z, t->GetObjKind());
    }
    // 13
    if ((a->GetKind() == kChrSupport || a->GetKind() == kChrEnemy) && skillFlag && skillId == 523 &&
        !chrIsVorlanthEnemy(t) && damage > 0 && battleKindRelation(1, a->GetObjKind(), t->GetObjKind()) == 1)
        KnockBackLine(a, t, truncParam(535));
    // 14, 15
    newHp = KeepHpWhenInvulnerable(t, newHp);
    if (ability(a, 41) && t->GetObjKind() == 3 && chrGetStatusRecord(t->GetChrId()).u8(102) == 8)
        newHp = 0;
    // 16
    const std::uint64_t stored = static_cast<std::uint64_t>(newHp);
    const bool dead = static_cast<std::int64_t>(t->PreviewHpAfterLoss(stored)) <= 0;
    t->SetBattleValue(static_cast<std::uint32_t>(stored), static_cast<std::uint32_t>(stored >> 32));
    // In deferred mode the new HP stays in the battle value until ApplyDeferredHit writes it.
    // KillCharacter is left to that function too, and no item drop is marked here.
    if (!deferredHp_)
        t->SetHp(stored, 1);
    // 17, 18
    bool dropDue = false;
    // Effects are given at once but their texts must follow the hit's own line, so these flags
    // carry the outcome down to step 25.
    bool effect9Due = false;
    bool effect6Due = false;
    int plainEffectsDue[3] = {};
    if (dead) {
        if (skillFlag && skillId == 511)
            t->SetSpecialDrop(1);
        if (!deferredHp_) {
            KillCharacter(a, t, 0);
            dropDue = true;
        }
    } else {
        t->attackHit = 10; // hit reaction frames
        // The map slots' hit reaction begins: an enemy's hurt voice plays
        // here, so its reaction starts past the voice with the short wait.
        t->hitState = t->GetKind() == kChrEnemy ? 2 : 1;
        t->hitFrames = 0;
        if (t->GetKind() == kChrEnemy) {
            if (!chrIsVorlanthEnemy(t)) {
                dataVoice(t, 12);
            } else if (!bossVoice_) {
                // A great boss cries out once while bossVoice_ is set, however many hits land on
                // it; ordinary enemies do so on each hit they survive.
                dataVoice(t, 12);
                bossVoice_ = 1;
            }
        }
        if (!skillFlag)
            characterVoice(a, critical ? 5 : 0);
        // The roll runs from 0 to 99, so 15 of 100 values pass and the chance is 15 percent.
        if (a->GetKind() == kChrSupport && a->HasSkill(100) && mgsRandInt(0, 99) < 15)
            effect9Due = t->AddEffect(9, 1, 1, 3) || effect9Due;
    }
    // 19
    if (a->GetKind() == kChrPlayer && chrGetPlayer()->GetWeapon().id != 0 &&
        itemHoldsAbility(&chrGetPlayer()->GetWeapon(), 6) && mgsRandInt(0, 100) < truncParam(182) &&
        !chrIsVorlanthEnemy(t) && damage > 0 && battleKindRelation(1, a->GetObjKind(), t->GetObjKind()) == 1)
        KnockBackLine(a, t, 1);
    // 20: reflect
    std::int64_t reflected = 0;
    if (t->HasEffect(21)) {
        // The reflected share is at least 1: 30 damage at 2 percent rounds down to 0 and becomes
        // 1, while 400 at 25 percent gives 100. It may kill the attacker, yet the rest of the
        // steps still run.
        reflected = std::max<std::int64_t>(mulSat(damage, t->GetEffectValue(21)) / 100, 1);
        presentation().dmgPopupAtChr(a, reflected, 0);
        const std::int64_t ahp = static_cast<std::int64_t>(a->GetHp());
        if (ahp - reflected > 0) {
            a->SetHp(static_cast<std::uint64_t>(ahp - reflected), 1);
        } else {
            KillSelf(a, t);
            DropItem(a);
        }
    }
    // 21
    if (a->GetKind() == kChrPlayer && skillFlag) {
        switch (skill.effectKind()) {
        case 5:
            a->SetHp(static_cast<std::uint64_t>(static_cast<std::int64_t>(a->GetHp()) + damage), 1);
            break;
        case 38:
            if (chrIsVorlanthEnemy(t)) {
                // For a great boss, the third argument comes from the skill id, 1 for 69 up to 5
                // for 73, and other ids give it nothing. Other targets take it from the skill
                // record.
                if (skillId >= 69 && skillId <= 73)
                    effect9Due = t->AddEffect(9, skill.value(0), static_cast<std::int16_t>(skillId - 68), 2) || effect9Due;
            } else {
                effect9Due = t->AddEffect(9, skill.value(0), skill.s16(340), 3) || effect9Due;
            }
            break;
        case 40:
            effect6Due = t->AddEffect(6, skill.value(0), skill.s16(340), 2);
            break;
        default:
            break;
        }
    }
    // 22
    if (!skillFlag) {
        // The arrays are matched by position, also with plainTexts in step 25: ability 43 gives
        // effect 11 and text 759, 44 gives 15 and 758, and 45 gives 31 and 757. A w of 30 means 30
        // percent.
        const int keys[3] = {43, 44, 45};
        const int effects[3] = {11, 15, 31};
        for (int k = 0; k < 3; ++k) {
            Ability ab = ability(a, keys[k]);
            if (ab && mgsRandInt(1, 100) <= ab.w())
                plainEffectsDue[k] =
                    t->AddEffect(effects[k], static_cast<std::int16_t>(ab.v()), static_cast<std::int16_t>(ab.turns()),
                                 static_cast<std::int16_t>(ab.clearKey()))
                        ? 1
                        : 0;
        }
        if (Ability ab = ability(a, 59))
            if (!chrIsVorlanthEnemy(t) && damage > 0 && battleKindRelation(1, a->GetObjKind(), t->GetObjKind()) == 1)
                KnockBackLine(a, t, ab.v());
    }
    // 23
    ShowGuardText(t);
    // 24
    if (damage == 0 && hits > 0) {
        say(269, {nameOf(t)});
        presentation().missPopup(a, t, skillId);
        return;
    }
    // 25: texts
    const int tKind = t->GetObjKind();
    if (tKind == 6) {
        if (t->GetHp() > 0)
            presentLogLine(273, {static_cast<std::int64_t>(t->GetHp())});
    } else if (tKind == 5) {
        if (t->GetHp() > 0)
            presentLogLine(275, {static_cast<std::int64_t>(t->GetHp())});
        else
            presentLogLine(276, {nameOf(a)});
    } else if (a->GetObjKind() == 3) {
        if (skillFlag) {
            if (hits_.strikes[i] > 1)
                presentLogLine(287, {nameOf(a), skillName(skillId), static_cast<std::int64_t>(hits), nameOf(a), nameOf(t)});
            else
                presentLogLine(288, {nameOf(a), skillName(skillId), nameOf(a), nameOf(t)});
        } else {
            const int k = t->GetKind();
            // Targets of kinds 1, 2 and 4 have their damage shown 10,000 times larger; for other
            // kinds the figure is printed as it is.
            const std::int64_t amount = k == 1 || k == 2 || k == 4 ? shownAmount(damage) : damage;
            if (a->GetActKind() == 18)
                presentLogLine(820, {nameOf(t), withCommas(amount)});
            else
                presentLogLine(a->IsMine() ? 278 : 277, {nameOf(a), nameOf(t), withCommas(amount)});
        }
        if (critical)
            presentLogLine(271);
    } else {
        // The size of the number decides the scaling: 250 is printed as 2,500,000, but 25,000 is
        // printed as 25,000.
        const std::int64_t amount = damage < 10000 ? shownAmount(damage) : damage;
        if (skillFlag) {
            presentLogLine(skill.subKind() == 1 ? 146 : 147, {skillName(skillId), nameOf(a), nameOf(t), withCommas(amount)});
        } else {
            if (hits_.strikes[i] > 1)
                presentLogLine(279, {static_cast<std::int64_t>(hits_.strikes[i])});
            presentLogLine(277, {nameOf(a), nameOf(t), withCommas(amount)});
        }
        if (critical)
            presentLogLine(271);
        if (hits_.weakPoint[i])
            presentLogLine(666);
    }
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(90);
    if (reflected > 0)
        say(362, {withCommas(reflected)});
    if (effect9Due)
        say(364, {nameOf(t)});
    if (effect6Due)
        say(366, {nameOf(t)});
    // Same order as the keys and effects of step 22; changing one array alone would announce the
    // wrong effect.
    const int plainTexts[3] = {759, 758, 757};
    for (int k = 0; k < 3; ++k)
        if (plainEffectsDue[k])
            say(plainTexts[k], {nameOf(t)});
    if (heal)
        say(280, {nameOf(t)});
    // 26: theft
    if (a->GetKind() == kChrEnemy && t->GetKind() == kChrPlayer) {
        ItemBox* bag = itemGetBag();
        if (skillFlag && skillId == 163) {
            // Counting first makes sure there is something to take before drawing; an empty or
            // fully equipped bag ends the theft without a draw.
            int unequipped = 0;
            for (int b = 0; b < bag->GetLength(); ++b)
                if (!bag->GetItem(b)->IsEquipped())
                    ++unequipped;
            if (unequipped > 0) {
                int pick = mgsRandInt(0, bag->GetLength() - 1);
                // Redraws are capped at 100, so a bag of mostly equipped items can still end on an
                // equipped one. The test after the loop then lets nothing be stolen.
                for (int redraw = 0; redraw < 100 && bag->GetItem(pick)->IsEquipped(); ++redraw)
                    pick = mgsRandInt(0, bag->GetLength() - 1);
                if (!bag->GetItem(pick)->IsEquipped()) {
                    char itemName[128] = {};
                    // The name is written out before the removal, because the bag entry may no
                    // longer hold this item afterwards.
                    bag->GetItem(pick)->FormatName(itemName, sizeof itemName);
                    bag->RemoveCount(pick, true, 1);
                    say(289, {nameOf(a), nameOf(t), std::string(itemName)});
                }
            }
        } else if (!skillFlag && a->GetAiProgram() == 11) {
            // The weapon (class 1) or the accessory (class 2), the first one tried by a coin.
            const int first = mgsRandInt(0, 1);
            for (int tryIndex = 0; tryIndex < 2; ++tryIndex) {
                // A coin of 0 tries class 1 and then 2, a coin of 1 tries class 2 and then 1. An
                // empty class moves on to the other, but a cell that cannot take a drop ends the
                // theft.
                const int itemClass = (first + tryIndex) % 2 + 1;
                const int index = bag->FindEquippedIndex(itemClass);
                if (index < 0)
                    continue;
                if (!dunCanDropItem(t->cellZ, t->cellX))
                    break;
                // The drop and the text work from this copy, so they still have the item once the
                // bag entry is gone. Both records are unequipped before the item is dropped and
                // removed.
                ItemRecord taken = *bag->GetItem(index);
                taken.Unequip(true);
                bag->GetItem(index)->Unequip(true);
                // Dropped where it may be picked up again (value A 1).
                dunDropItemObject(t->cellZ, t->cellX, taken, -1, 1, 0);
                if (presentation().avatarRefresh())
                    dunLoopSetState(54);
                char itemName[128] = {};
                taken.FormatName(itemName, sizeof itemName);
                bag->RemoveCount(index, true, 1);
                say(290, {nameOf(a), nameOf(t), std::string(itemName)});
                break;
            }
        }
    }
    // 27
    t->RecordDamage(damage, critical != 0);
    achTrigger07(a, t);
    // Chooses the effect for the popup: -1 for a plain hit, the context's skill if the entry has
    // one, otherwise the skill id. Two enemy skills replace it by the stored roll; for 207, a roll
    // of 40 gives 10.
    int e = -1;
    if (hits_.skillContext[i])
        e = SkillTargetContext::GetSkill();
    else if (skillFlag)
        e = skillId;
    if (a->GetKind() == kChrEnemy && skillFlag && skillId == 207) {
        const int roll = hits_.roll[i];
        e = roll < 33 ? 5 : roll < 66 ? 10 : 15;
    } else if (a->GetKind() == kChrEnemy && skillFlag && skillId == 213) {
        const int roll = hits_.roll[i];
        e = roll < 20 ? 1 : roll < 40 ? 6 : roll < 60 ? 11 : roll < 80 ? 21 : 16;
    }
    // A plain hit by an attacker with IsMine set shows the enemy's running total instead of this
    // hit alone.
    const std::int64_t shown = !skillFlag && a->IsMine() && t->GetKind() == kChrEnemy ? t->damageTotal : damage;
    PlayHitPopup(shown, critical, a, t, e);
    // 28
    if (!dead && damage > 0 && hits > 0) {
        if (Ability ab = ability(t, 38)) {
            // With a value of 10, 200 damage returns 20 MP. The sum is made in 64 bits and
            // clamped, so the cast to 32 bits cannot wrap.
            std::int64_t gain = mulSat(damage, ab.v()) / 100;
            std::int64_t mp = static_cast<std::int64_t>(t->GetMp()) + gain;
            t->SetMp(static_cast<std::int32_t>(std::clamp<std::int64_t>(mp, INT32_MIN, INT32_MAX)), 1);
            say(811, {withCommas(shownAmount(gain)), nameOf(t)});
        }
        if (Ability ab = ability(t, 39)) {
            std::int64_t gain = truncToInt64(static_cast<double>(damage) * ab.v() / 100.0);
            if (gain > 0)
                t->AddOmoi(static_cast<std::uint64_t>(gain), false);
            say(812, {withCommas(shownAmount(gain)), nameOf(t)});
        }
    }
    // 29, 30
    if (!dead)
        a->turnToFace = 0;
    // Follow-ups go by the verdict of step 16, so they run in deferred mode even though HP is not
    // yet written. The item drop waits until the dying target has finished its follow-ups.
    if (dead)
        DeathFollowUps(a, t);
    else
        SurvivorCounters(a, t, damage);
    if (dropDue)
        DropItem(t);
}

// Decides whether a hit is shown now. A great boss's hits are added up for its attack sequence, a
// player's skill hits are not shown here, and a ghost shows plain hits or skills of menu kind 2.
void CBattle::PlayHitPopup(std::int64_t damage, int critical, CHR_BASE* attacker, CHR_BASE* target, int effect)
{
    if (chrIsVorlanthEnemy(attacker)) {
        // The boss's attack sequence shows the pending total.
        const std::int32_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(damage));
        // Damage adds up over the hits, while the critical mark and the effect keep just the
        // latest hit's values.
        attacker->damageWork[0] += low;
        attacker->damageWork[1] = critical;
        attacker->attackerWork[0] = effect;
        return;
    }
    if (attacker->GetKind() == kChrPlayer && effect > 0)
        return;
    if (isGhost(attacker) && !(effect == -1 || skillGetRecord(effect).menu() == 2))
        return;
    presentation().efcPlaySkillHit(damage, critical, attacker, target, effect);
}

void CBattle::ShowGuardText(CHR_BASE* target)
{
    if (hitAbilityBits_ & 1)
        say(866, {nameOf(target)});
}

// Answers ahead of time whether a hit will be stopped, without changing anything, using the rules
// of steps 5, 6 and 8. The full flag marks hits that do nothing at all; a hit answered by the
// survival rule returns 1 with full left at 0.
int CBattle::IsBlocked(CHR_BASE* attacker, CHR_BASE* target, std::int64_t damage, int skillFlag, int skillId, int* full)
{
    *full = 0;
    if (target->GetKind() == kChrEnemy) {
        bool marked = skillFlag && ability(target, 111) && target->GetHitMark(skillGetRecord(skillId).abilityKey());
        if (marked || target->HasEffect(32)) {
            *full = 1;
            return 1;
        }
    }
    if (chrGetPlayer()->HasEffect(35) && target->GetKind() == kChrSupport && target->GetObjKind() == 2 && !target->IsGhost()) {
        *full = 1;
        return 1;
    }
    (void)attacker;
    if (ability(target, 12) && static_cast<std::int64_t>(target->GetHp()) - damage <= 0 && target->GetStayCounter(4) == 0) {
        bool stop = false;
        if (survivalAllowed(&stop))
            return 1;
    }
    return 0;
}

bool CBattle::CanTurn(const CHR_BASE* target) const
{
    // Faction 0 does not turn. The player turns only when turnToFace is 1, while other kinds turn
    // freely.
    return target->GetFaction() != 0 && (target->turnToFace == 1 || target->GetKind() != kChrPlayer);
}

bool CBattle::IsInvulnerable(const CHR_BASE* chr)
{
    struct Row {
        int bit;
        int objKind;
        bool greatBoss;
    };
    // Each row links a mode bit to an object kind, and greatBoss divides kind 3. With bit 7 alone
    // set, an ordinary enemy of that kind is invulnerable and a great boss is not.
    static constexpr Row rows[4] = {{5, 1, false}, {6, 2, false}, {7, 3, false}, {8, 3, true}};
    for (const Row& row : rows)
        if (gameModeTestBit(row.bit) && row.objKind == chr->GetObjKind())
            return row.greatBoss == chrIsVorlanthEnemy(chr);
    return false;
}

std::int64_t CBattle::KeepHpWhenInvulnerable(CHR_BASE* chr, std::int64_t newHp)
{
    // Hits that leave HP above zero still count: with 50 HP, 30 damage passes as 20, while 80
    // would give -30 and is answered with the current 50.
    if (IsInvulnerable(chr) && newHp < 0)
        return static_cast<std::int64_t>(chr->GetHp());
    return newHp;
}

void CBattle::ReportMiss(CHR_BASE* attacker, CHR_BASE* target, int skillId, int missOrder)
{
    // Order 0 means the entry is not a miss. Order 1 plays both voices and the popup; higher
    // orders add just the text line, so a row of misses is not voiced again and again. An attacker
    // with IsMine set gets the voices alone.
    if (missOrder == 0 || !attacker || !target)
        return;
    if (missOrder == 1) {
        characterVoice(attacker, 6);
        characterVoice(target, 14);
    }
    if (attacker->IsMine())
        return;
    say(268, {nameOf(attacker), nameOf(target)});
    if (missOrder == 1)
        presentation().missPopup(attacker, target, skillId);
}

void CBattle::ReportMissAt(int i)
{
    if (i < 0 || i >= kEntries)
        return;
    ReportMiss(attacker_, hits_.target[i], hits_.skillId[i], hits_.missOrder[i]);
}

int CBattle::ApplyDeferredHit(int i)
{
    // Both flags are cleared first, since they describe this call only. The attacker's flag is set
    // before the entry is checked, so it is valid even when 0 is returned for an empty entry.
    attackerDead_ = 0;
    targetDead_ = 0;
    CHR_BASE* a = attacker_;
    if (a && a->GetHp() == 0)
        attackerDead_ = 1;
    if (i < 0 || i >= kEntries || !hits_.target[i])
        return 0;
    CHR_BASE* t = hits_.target[i];
    if (deferredHp_) {
        // Writes the HP that ApplyAttackHit left in the battle value and kills the target if
        // nothing remains. Without deferred mode that was done during the hit, and this call just
        // reports the deaths.
        t->SetHp(t->GetBattleValue(), 1);
        if (t->GetHp() == 0)
            KillCharacter(a, t, 1);
    }
    // A great boss is not reported as dead here, so its fall does not grant the extra move that
    // object kind 1 gets for killing object kind 3.
    if (!chrIsVorlanthEnemy(t) && t->GetHp() == 0)
        targetDead_ = 1;
    if (a && a->GetObjKind() == 1 && t->GetObjKind() == 3 && targetDead_)
        dunGrantExtraMove();
    return static_cast<int>(targetDead_);
}
