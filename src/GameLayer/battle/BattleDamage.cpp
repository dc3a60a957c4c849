// The damage chain: one landed strike of an attacker on a target becomes a
// signed 64-bit amount. A formula by the skill's damage category (plain,
// category 1 on ATK and DEF + RES, category 2 on INT and RES), the abilities
// of both sides and the great-boss rules, then the special rules that may set
// 0 with a text, and the cap.
//
// Statistic products are worked in 64 bits (the same results wherever 32
// bits did not overflow); factors are single-precision floats; the modifier
// stages work on a double; every float-to-integer conversion saturates.
#include <algorithm>
#include <cmath>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/model/ModelTables.h"

using namespace battle_rules;

namespace {

// Skill id 0 stands for a strike without a skill and reads no record, so it counts as sub-kind 0
// in the tests below.
int skillSubKind(int skillId)
{
    return skillId != 0 ? skillGetRecord(skillId).subKind() : 0;
}

int skillValue(int skillId)
{
    return skillId != 0 ? skillGetRecord(skillId).value(0) : 0;
}

bool isPlayerSide(const CHR_BASE* chr)
{
    return chr->GetKind() == kChrPlayer || chr->GetObjKind() == 2;
}

// The boss defence factor trunc((level x parameter 117 + 1) x 100).
std::int64_t bossDefenceFactor()
{
    return truncToInt32((static_cast<float>(progGetLevel()) * paramGetFloat(117) + 1.0f) * 100.0f);
}

// The critical factor in percent: 100, parameter 285 on a critical strike,
// plus the attacker's ability 47.
int criticalPercent(const CHR_BASE* attacker, int isCritical)
{
    // Values of isCritical other than 1 give a plain 100, and ability 47 then adds nothing. On a
    // critical strike with parameter 285 at 150 and an ability value of 20 the result is 170,
    // which the formulas divide by 100.
    if (isCritical != 1)
        return 100;
    int crit = truncParam(285);
    if (Ability a = ability(attacker, 47))
        crit = truncToInt32(static_cast<float>(a.v()) + static_cast<float>(crit));
    return crit;
}

} // namespace

// Picks the formula in CalcDamage. A record whose menu is not 2, or whose sub-kind is neither 1
// nor 2, falls back to the plain formula. CheckImmunity and the modifier stages read the sub-kind
// without the menu test, so their view of a skill can differ from this category.
int CBattle::GetDamageCategory(int skillId)
{
    if (skillId == 0)
        return 0;
    SkillRecord record = skillGetRecord(skillId);
    if (record.menu() != 2)
        return 0;
    int c = record.subKind();
    return c == 1 || c == 2 ? c : 0;
}

// Fills both flags on each call: blockA covers sub-kinds 0 and 1 through effect 23, blockB covers
// sub-kind 2 through effect 24. CalcDamage reads the flag that belongs to its category.
void CBattle::CheckImmunity(const CHR_BASE*, const CHR_BASE* target, bool* blockA, bool* blockB, int skillId) const
{
    const int c = skillSubKind(skillId);
    *blockA = c <= 1 && target->HasEffect(23);
    *blockB = c == 2 && target->HasEffect(24);
    // An enemy running AI program 10 blocks sub-kind 2 without needing effect 24.
    if (c == 2 && target->GetKind() == kChrEnemy && target->GetAiProgram() == 10)
        *blockB = true;
}

// Runs the whole chain for one strike. The order matters: formula, boss streak, minimum of 1, then
// the special rules, each of which may overwrite the amount of the one before, and the cap last.
// The call also changes state (boss streaks, hit marks, texts and effects), so it cannot be
// repeated as a mere preview.
std::int64_t CBattle::CalcDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId, int, int side)
{
    const int category = GetDamageCategory(skillId);
    bool blockA = false;
    bool blockB = false;
    CheckImmunity(attacker, target, &blockA, &blockB, skillId);
    std::int64_t damage = 0;
    if (category == 0)
        damage = blockA ? 0 : CalcBaseDamage(attacker, target, isCritical, skillId);
    else if (category == 1)
        damage = blockA ? 0 : CalcSkillDamage1(attacker, target, isCritical, skillId);
    else
        damage = blockB ? 0 : CalcSkillDamage2(attacker, target, isCritical, skillId);
    // This runs even when the amount is 0, so a blocked strike still moves the boss's streak. A
    // blocked strike, or one whose defence exceeds its attack, then leaves the next step as 1; a 0
    // comes from the rules after it.
    damage = BossComboScale(attacker, target, damage);
    if (damage <= 0)
        damage = 1;

    // Front guard.
    if (ability(target, 86) && side == kSideFront) {
        damage = 0;
        say(832, {nameOf(target)});
    }
    // Mine guard.
    if (ability(target, 62) && attacker->IsMine()) {
        damage = 0;
        say(269, {nameOf(target)});
    }
    // Guard by a neighbouring enemy.
    if (skillId == 0 && !attacker->IsMine() && attacker->GetKind() != kChrEnemy &&
        chrEnemyNearbyHasAbility(attacker, 91)) {
        // Skill strikes, mines and enemy attackers do not reach this guard. The neighbour is
        // looked for around the attacker, not around the target.
        damage = 0;
        presentation().efcStartOnChr(skillGetRecord(401).u16(350), attacker);
        say(838, {nameOf(attacker), nameOf(chrFindNearbyEnemyWithAbility(attacker, 91))});
    }
    // Back-attack minimum (kept as it stands: v x 1000, as the rule's own example gives).
    if (target->GetKind() != kChrEnemy && facingDir(attacker) == facingDir(target)) {
        if (Ability a = ability(attacker, 148)) {
            // The value itself is compared with the damage, and the result is a thousand times
            // that value: with v = 5, damage 3 becomes 5000 while damage 6 stays 6. A 0 set by a
            // guard above is also below a positive v, so this rule can replace it.
            if (a.v() > damage) {
                damage = static_cast<std::int64_t>(a.v()) * 1000;
                say(826, {nameOf(attacker)});
                presentation().efcStartOnChr(a.effect(), target);
            }
        }
    }
    // Mine mark.
    if (target->GetKind() == kChrEnemy && ability(target, 111) && attacker->IsMine()) {
        // The mark is kept on the target under skill 480's ability key. The first mine strike
        // finds no mark, sets it and keeps its damage; later mine strikes give 0 for as long as
        // the mark stands.
        int key = skillGetRecord(480).abilityKey();
        if (target->GetHitMark(key)) {
            damage = 0;
            say(780, {skillName(480)});
        } else {
            target->SetHitMark(key, 1);
        }
    }
    // The cap is built from two parameters because a float holds consecutive whole numbers exactly
    // only up to 16,777,216. With 999999 and 999, for example, it would be 999,999,999.
    const std::int64_t cap = truncToInt64(paramGetFloat(164)) + mulSat(truncToInt64(paramGetFloat(165)), 1000000);
    return std::min(damage, cap);
}

// The first matching branch decides. An attacker that fits none of them keeps x at 0, which
// CalcDamage raises to 1.
std::int64_t CBattle::CalcBaseDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId)
{
    double x = 0.0;
    // A support with object kind 3 takes its ATK times parameter 283, with no defence subtracted
    // and no side modifiers; the ability and boss-part stages still apply to it.
    if (attacker->GetKind() == kChrPlayer || attacker->GetObjKind() == 2)
        x = PlayerDamageModifiers(attacker, target,
                                  static_cast<double>(PlayerBaseDamage(attacker, target, isCritical, 0, skillId)), skillId);
    else if (attacker->GetKind() == kChrSupport && attacker->GetObjKind() == 3)
        x = static_cast<double>(attacker->GetAtk()) * paramGetFloat(283);
    else if (attacker->GetKind() == kChrEnemy)
        x = EnemyDamageModifiers(attacker, target,
                                 static_cast<double>(EnemyBaseDamage(attacker, target, isCritical, 0, skillId)), skillId);
    // The stages hand on a double and the fraction is cut once at the end, so small percentages
    // are not lost between them.
    x = BossPartMultiplier(attacker, target, AbilityMultipliers(0, attacker, target, x));
    return truncToInt64(x);
}

// Same path as the plain strike with kind 1, except that every attacker not on the player side
// takes the enemy formula, supports of object kind 3 included.
std::int64_t CBattle::CalcSkillDamage1(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId)
{
    double x = isPlayerSide(attacker)
                   ? PlayerDamageModifiers(attacker, target,
                                           static_cast<double>(PlayerBaseDamage(attacker, target, isCritical, 1, skillId)),
                                           skillId)
                   : EnemyDamageModifiers(attacker, target,
                                          static_cast<double>(EnemyBaseDamage(attacker, target, isCritical, 1, skillId)),
                                          skillId);
    return truncToInt64(BossPartMultiplier(attacker, target, AbilityMultipliers(1, attacker, target, x)));
}

// The player side has a formula of its own here, while the others share EnemyBaseDamage with kind
// 2.
std::int64_t CBattle::CalcSkillDamage2(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId)
{
    double x = isPlayerSide(attacker)
                   ? PlayerDamageModifiers(attacker, target,
                                           static_cast<double>(PlayerMagicDamage(attacker, target, isCritical, skillId)),
                                           skillId)
                   : EnemyDamageModifiers(attacker, target,
                                          static_cast<double>(EnemyBaseDamage(attacker, target, isCritical, 2, skillId)),
                                          skillId);
    return truncToInt64(BossPartMultiplier(attacker, target, AbilityMultipliers(2, attacker, target, x)));
}

// Computes attack factors minus defence for kinds 0 and 1. The result may be negative; the minimum
// is applied later, in CalcDamage. Figures are first read from the characters passed in, then
// replaced for the player and for ghosts, whose values come from the player object and support
// slot 5.
std::int64_t CBattle::PlayerBaseDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int kind, int skillId)
{
    std::int64_t atk = attacker->GetAtk();
    // Defence is scaled by 100 to match the attack side. A boss uses the level factor instead,
    // which equals 100 at level 0 and grows with the level if parameter 117 is positive.
    std::int64_t def = static_cast<std::int64_t>(target->GetDef()) * 100;
    if (isBoss(target))
        def = static_cast<std::int64_t>(target->GetDef()) * bossDefenceFactor();
    std::int64_t w = truncParam(284);
    std::int64_t b = 1;
    std::int64_t h = 0;
    // The sum of stat grades 2 to 7 counts for the player alone; other attackers keep h at 0 and b
    // at 1.
    PC_CHR* player = chrGetPlayer();
    if (attacker->GetKind() == kChrPlayer)
        for (int i = 2; i < 8; ++i)
            h += player->GetStatGrade(i);
    std::int64_t g = truncParam(kind == 0 ? 49 : 64);
    std::int64_t f = truncParam(kind == 0 ? 53 : 68);
    std::int64_t s = kind == 0 ? 100 : skillValue(skillId);
    // With an item equipped, w is its level plus one; without one, parameter 284 stands in.
    if (attacker->GetKind() == kChrPlayer) {
        if (player->GetWeapon().id != 0)
            w = player->GetWeapon().GetLevel() + 1;
        atk = player->GetAtk();
        b = player->GetStatGrade(2);
    } else if (isGhost(attacker)) {
        SUP_CHR* slot5 = chrGetSupportSlot5();
        if (slot5->GetItem().id != 0)
            w = slot5->GetItem().GetLevel() + 1;
        atk = slot5->GetAtk();
    }
    // This replaces the scaled figure, so a player or ghost target defends with the bare DEF, not
    // DEF times 100.
    if (target->GetKind() == kChrPlayer)
        def = player->GetDef();
    else if (isGhost(target))
        def = chrGetSupportSlot5()->GetDef();
    // Must follow the replacement above, otherwise the RES share of a player or ghost would be
    // overwritten. Bosses get no RES share, as their level factor already stands for the whole
    // defence.
    if (kind == 1 && !isBoss(target))
        def += static_cast<std::int64_t>(target->GetRes()) * 100;
    // Must come after every change to def, because ability 29 sets it to 0 and a later addition
    // would bring defence back.
    AbilityStatAdjust(kind, attacker, target, &atk, &def);
    const int crit = criticalPercent(attacker, isCritical);
    // The attack enters almost squared: with atk 50 and w 5, q is 55 x 50 / 10 = 275.
    const std::int64_t q = mulSat(w + atk, atk) / 10;
    // With h 20, g 1, q 275, f 2, b 3, crit 150, s 100 and def 2000: 3 x 275 x 2 x 1.3 x 1.5 =
    // 3217.5, less 2000, gives 1217 after the cut.
    float result = (static_cast<float>(h) / 10.0f + static_cast<float>(g)) * static_cast<float>(q) * static_cast<float>(f) *
                   (1.0f + 0.1f * static_cast<float>(b)) * (static_cast<float>(crit) / 100.0f) *
                   (static_cast<float>(s) / 100.0f) -
                   static_cast<float>(def);
    return truncToInt64(result);
}

// The counterpart of PlayerBaseDamage for category 2. INT is the main figure and enters twice, RES
// counts half, and stat grade 4 is the player's bonus.
std::int64_t CBattle::PlayerMagicDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId)
{
    std::int64_t matk = attacker->GetInt();
    std::int64_t mres = attacker->GetRes();
    std::int64_t tint = static_cast<std::int64_t>(target->GetInt()) * 100;
    std::int64_t tres = static_cast<std::int64_t>(target->GetRes()) * 100;
    std::int64_t b = 1;
    const float p78 = paramGetFloat(78);
    const float l = paramGetFloat(83) * static_cast<float>(skillValue(skillId));
    PC_CHR* player = chrGetPlayer();
    if (attacker->GetKind() == kChrPlayer) {
        matk = player->GetInt();
        mres = player->GetRes();
        b = player->GetStatGrade(4);
    } else if (isGhost(attacker)) {
        matk = chrGetSupportSlot5()->GetInt();
        mres = chrGetSupportSlot5()->GetRes();
    }
    // As in PlayerBaseDamage, a player or ghost target uses bare figures without the factor 100.
    if (target->GetKind() == kChrPlayer) {
        tint = player->GetInt();
        tres = player->GetRes();
    } else if (isGhost(target)) {
        tint = chrGetSupportSlot5()->GetInt();
        tres = chrGetSupportSlot5()->GetRes();
    }
    std::int64_t def = tint + tres;
    // A boss's INT and RES are dropped here; it defends with DEF times the level factor in this
    // category too.
    if (isBoss(target))
        def = static_cast<std::int64_t>(target->GetDef()) * bossDefenceFactor();
    AbilityStatAdjust(2, attacker, target, &matk, &def);
    const int crit = criticalPercent(attacker, isCritical);
    // Halving RES is an integer division, so 31 counts as 15. Parameter 78 and l lose their
    // fraction before they multiply: parameter 83 at 0.5 with a skill value of 25 gives 12, and an
    // l below 1 brings the whole attack side to 0.
    const std::int64_t product = mulSat(mulSat(mres / 2 + matk, truncToInt32(p78)), matk);
    float result = static_cast<float>(product) * (static_cast<float>(crit) / 100.0f) *
                   static_cast<float>(truncToInt32(l)) * (1.0f + 0.1f * static_cast<float>(b)) - static_cast<float>(def);
    return truncToInt64(result);
}

// Serves all three kinds for attackers off the player side. Defence is not scaled by 100 as it is
// in the player's formulas.
std::int64_t CBattle::EnemyBaseDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int kind, int skillId)
{
    std::int64_t m = 1;
    std::int64_t atk = 0;
    std::int64_t sec = 0;
    const bool bossAttacker = isBoss(attacker);
    const int attackType = attacker->GetAttackType();
    // A boss's plain strike carries its scale in atk (level factor times 100) and leaves m at 1.
    // Attack type 0 uses ATK and type 1 uses INT; any other type leaves atk at 0.
    if (kind == 0 && bossAttacker) {
        float factor = static_cast<float>(progGetLevel()) * paramGetFloat(117) + 1.0f;
        if (attackType == 0)
            atk = truncToInt32(static_cast<float>(attacker->GetAtk()) * factor * 100.0f);
        else if (attackType == 1)
            atk = truncToInt32(static_cast<float>(attacker->GetInt()) * factor * 100.0f);
    } else if (kind == 0) {
        m = truncParam(95);
        atk = attacker->GetAtk();
    } else if (kind == 1) {
        m = truncParam(95);
        atk = attacker->GetAtk();
        sec = attacker->GetInt();
    } else {
        m = truncParam(95);
        atk = attacker->GetInt();
        sec = attacker->GetRes();
    }

    auto defenceOf = [kind](CHR_BASE* chr) -> std::int64_t {
        if (kind == 0)
            return chr->GetDef();
        if (kind == 1)
            return static_cast<std::int64_t>(chr->GetDef()) + chr->GetRes();
        return static_cast<std::int64_t>(chr->GetInt()) + chr->GetRes();
    };
    std::int64_t def = 0;
    if (target->GetKind() == kChrPlayer) {
        PC_CHR* player = chrGetPlayer();
        if (kind == 0 && bossAttacker) {
            // Against a boss's plain strike the player's matching stat grade multiplies the
            // defence: grade 3 with DEF for attack type 0, grade 5 with RES for type 1. Other
            // targets use the plain sum from defenceOf.
            if (attackType == 0)
                def = truncToInt32(static_cast<float>(static_cast<std::int64_t>(player->GetStatGrade(3)) * player->GetDef()) *
                                   paramGetFloat(118));
            else if (attackType == 1)
                def = truncToInt32(static_cast<float>(static_cast<std::int64_t>(player->GetStatGrade(5)) * player->GetRes()) *
                                   paramGetFloat(119));
        } else {
            def = defenceOf(player);
        }
    } else if (isGhost(target)) {
        def = defenceOf(chrGetSupportSlot5());
    } else {
        def = defenceOf(target);
    }
    AbilityStatAdjust(kind, attacker, target, &atk, &def);
    // The ability adjustment has reached atk but not sec, so on a skill only half of its gain
    // arrives here. Example: atk 40, sec 20 and value 15 give 45; with m 3, no critical and def 35
    // the result is 100.
    const std::int64_t base = kind == 0 ? atk : (atk + sec) / 2 + skillValue(skillId);
    const int crit = criticalPercent(attacker, isCritical);
    float result = static_cast<float>(mulSat(base, m)) * (static_cast<float>(crit) / 100.0f) - static_cast<float>(def);
    return truncToInt64(result);
}

// Changes the caller's atk and def in place, before the formula is worked out. The steps compound:
// ability 17 raises atk first, and 25 or 26 then works on the raised figure.
void CBattle::AbilityStatAdjust(int kind, const CHR_BASE* attacker, const CHR_BASE* target, std::int64_t* atk,
                                std::int64_t* def) const
{
    auto wOf = [kind](const Ability& a) -> int {
        if (kind == 0 || kind == 1)
            return a.record.u16(328);
        if (kind == 2)
            return a.record.u16(332);
        return 0;
    };
    // Category 2 keeps its defence even when the attacker has ability 29.
    if ((kind == 0 || kind == 1) && ability(attacker, 29))
        *def = 0;
    if (Ability a = ability(attacker, 17)) {
        int d = cellDistance(attacker, target);
        // The bonus starts at distance 2 and grows with each cell: a percentage of 10 at distance
        // 3 turns atk 200 into 260.
        if (d > 1)
            *atk = truncToInt32(static_cast<double>(*atk) * static_cast<float>(wOf(a) * d + 100) / 100.0);
    }
    const int n = GetTargetCount();
    if (Ability a = ability(attacker, 25))
        if (n < 2)
            *atk = truncToInt32(static_cast<double>(*atk) * static_cast<float>(wOf(a) + 100) / 100.0);
    // Abilities 25 and 26 exclude each other by target count: 25 wants fewer than two targets, 26
    // at least two. With 26, four targets and a percentage of 5 give 120 percent.
    if (Ability a = ability(attacker, 26))
        if (n > 1)
            *atk = truncToInt32(static_cast<double>(*atk) * static_cast<float>(n * wOf(a) + 100) / 100.0);
}

// Holds the target-side halvings, and serves both sides because EnemyDamageModifiers ends by
// calling it. Halvings stack: a support with skills 93 and 95 takes a quarter of a plain strike.
double CBattle::PlayerDamageModifiers(const CHR_BASE*, const CHR_BASE* target, double x, int skillId) const
{
    const int c = skillSubKind(skillId);
    if (target->GetKind() == kChrSupport && c <= 2) {
        if ((c <= 1 && target->HasSkill(93)) || (c == 2 && target->HasSkill(94)))
            x *= 0.5;
        if (target->HasSkill(95))
            x *= 0.5;
    }
    if (target->GetKind() == kChrEnemy && target->GetAiProgram() == 8 && c <= 1)
        x *= 0.5;
    return x;
}

double CBattle::EnemyDamageModifiers(const CHR_BASE* attacker, const CHR_BASE* target, double x, int skillId) const
{
    const int c = skillSubKind(skillId);
    int elements = 0;
    if (attacker->GetKind() == kChrEnemy) {
        elements = chrGetStatusRecord(attacker->GetChrId()).u8(103);
    } else if (attacker->GetKind() == kChrSupport) {
        // Skills 104 to 108 map to bits 16 down to 1, so the mask can be compared with the
        // weakness byte of an enemy's status record.
        const int bits[5] = {16, 8, 4, 2, 1};
        for (int i = 0; i < 5; ++i)
            if (attacker->HasSkill(static_cast<std::uint16_t>(104 + i)))
                elements |= bits[i];
    }
    const int weakness = target->GetKind() == kChrEnemy ? chrGetStatusRecord(target->GetChrId()).u8(104) : 0;
    if (attacker->GetKind() == kChrSupport && attacker->HasSkill(103)) {
        bool anyEffect = false;
        for (int id = 1; id <= 35 && !anyEffect; ++id)
            anyEffect = target->HasEffect(id);
        if (anyEffect)
            x *= 1.75f;
    }
    // One shared bit is enough and further matches add nothing: elements 18 against weakness 2
    // give 1.25 once.
    if (target->GetKind() == kChrEnemy && (weakness & elements) != 0)
        x *= 1.25f;
    const ItemRecord* armour = nullptr;
    if (target->GetKind() == kChrPlayer) {
        armour = &chrGetPlayer()->GetWeapon();
    } else if (target->GetKind() == kChrSupport) {
        // A support target has an item to check only when it is the ghost in slot 5; the character
        // id ties the target to that slot.
        const SUP_CHR* slot5 = chrGetSupportSlot5();
        if (slot5->IsGhost() && slot5->GetChrId() == target->GetChrId())
            armour = &slot5->GetItem();
    }
    if (armour) {
        // Of an amount of 800, ability 7 leaves 700 for sub-kinds 0 and 1, and ability 8 leaves
        // 640 for sub-kind 2.
        if (c <= 1 && itemHasAbility7(armour))
            x = x - x * 0.125f;
        else if (c == 2 && itemHasAbility8(armour))
            x = x - x * 0.2f;
    }
    return PlayerDamageModifiers(attacker, target, x, skillId);
}

double CBattle::AbilityMultipliers(int kind, const CHR_BASE* attacker, const CHR_BASE* target, double x) const
{
    if (Ability a = ability(attacker, 2)) {
        int k = attacker->GetStayCounter(1);
        if (k != 0) {
            // The bonus is value times stay counter, held to the ability's cap: value 5 with
            // counter 4 gives 20, and a cap of 15 makes the factor 1.15.
            int m = std::min(static_cast<int>(static_cast<std::int16_t>(a.v() * k)), a.cap());
            x *= static_cast<float>(m + 100) / 100.0f;
        }
    }
    if (kind == 1)
        if (Ability a = ability(attacker, 14))
            x *= static_cast<float>(a.v() + 100) / 100.0f;
    if (kind == 2)
        if (Ability a = ability(attacker, 15))
            x *= static_cast<float>(a.v() + 100) / 100.0f;
    // These belong to the target and reduce: a value of 30 multiplies by 0.7.
    if (kind == 0 || kind == 1) {
        if (Ability a = ability(target, 31))
            x *= static_cast<float>(100 - a.v()) / 100.0f;
    } else if (kind == 2) {
        if (Ability a = ability(target, 32))
            x *= static_cast<float>(100 - a.v()) / 100.0f;
    }
    return x;
}

// Returns -1 for a target that is not this boss, a cell outside its area or an entry without a
// part. The cell tested is the battle's target cell, so targetX_ and targetZ_ must be set for the
// strike beforehand.
int CBattle::GetHitBossPart(const CHR_BASE*, const CHR_BASE* target) const
{
    if (!chrIsVorlanthEnemy(target))
        return -1;
    // The boss's current range row in column 4: entry i covers the boss's cell
    // plus its offset, and the part-slot table's row i names its part.
    BodyPattern area = bodyPattern(target->GetRangeTable(), target->GetRangeRow(), 4);
    const int index = chrGetVorlanthIndexOf(target);
    for (int i = 0; i < area.count; ++i) {
        if (target->cellX + area.dx[i] != targetX_ || target->cellZ + area.dz[i] != targetZ_)
            continue;
        // The first entry covering the cell decides; a zero first byte means no part there, and
        // the search does not go on.
        const std::uint8_t* row = chrSlotTableGetEntry(index, i);
        return row[0] ? row[1] : -1;
    }
    return -1;
}

double CBattle::BossPartMultiplier(const CHR_BASE* attacker, const CHR_BASE* target, double x) const
{
    if (!chrIsVorlanthEnemy(target))
        return x;
    int part = GetHitBossPart(attacker, target);
    // The factor needs a part with a value above 0 in the run state. Attackers with ability 29 do
    // not get it.
    if (part >= 0 && runGet().head.GetPartValue(part) > 0 && !ability(attacker, 29))
        x *= paramGetFloat(222);
    return x;
}

int CBattle::GetAtkRangeIdx(const CHR_BASE* attacker, const CHR_BASE* target) const
{
    // The slot of the boss's area that the battle's target cell lies in.
    if (!attacker || attacker->GetObjKind() != 1 || !chrIsVorlanthEnemy(target))
        return -1;
    return bossSlotOfCell(target, targetX_, targetZ_);
}

// Scales by the streak built before this strike, then stores the new count. With a count of 4 the
// factor is 1.2, so 100 becomes 120.
std::int64_t CBattle::BossComboScale(CHR_BASE* attacker, CHR_BASE* target, std::int64_t amount)
{
    const int i = GetAtkRangeIdx(attacker, target);
    if (i == -1)
        return amount;
    const int c = bossGetStreak(target, i);
    // A strike on a slot without a streak clears the boss's streaks, so changing slots starts
    // again. It must come before the new count is stored, or that count would be lost.
    if (c == 0)
        bossClearStreaks(target);
    // From 1.0 after no earlier hit to 1.5 after ten.
    const float f = 1.0f + (1.5f - 1.0f) * (static_cast<float>(c) - 0.0f) / (10.0f - 0.0f);
    amount = truncToInt64(static_cast<double>(amount) * f);
    // The count stops at 10, which holds the factor at 1.5; a locked slot goes back to 0 and
    // starts again from 1.0.
    bossSetStreak(target, i, bossSlotLocked(target, i) ? 0 : std::min(c + 1, 10));
    return amount;
}
