// Hit points, magic points, omoi points and the derived statistics.
//
// Every reader of a statistic goes through these: the stored value, the
// status effects, the skill abilities and (for the player and the support
// characters) the equipment, clamped. Tuning parameter 249 caps every derived
// statistic, in percent of the stored one. Products are taken in 64 bits and
// float-to-integer conversions saturate: data and loaded records can hold any
// value.
#include <algorithm>
#include <cmath>
#include <set>

#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/AchievementTriggers.h"

namespace {

constexpr int kOmoiBrokenFlag = 315;
// Only a condition here: breakOmoi sets flag 97 when this flag is set and the dungeon kind is 1.
constexpr int kOmoiLostInKind1Flag = 314;
constexpr int kOmoiLostMarkFlag = 97;

// Statistic kinds of the skill values.
enum : int { kKindMaxHp = 2, kKindMaxMp = 3, kKindAtk = 4, kKindDef = 5, kKindInt = 6, kKindRes = 7, kKindSpd = 8, kKindCap = 9 };

// The derived statistics in the order of DerivedStatistic's index.
struct Derived {
    int kind;       // statistic kind of the skill values
    int upEffect;   // raises the rate by its value
    int downEffect; // lowers it, when the up effect is not active
    int boundIndex; // PARAM_BASE bound index
    int itemSum;    // itemSumAbilityBonus index
};
// Their stored values in the statistics block.
constexpr std::int32_t PARAM_BASE::*kStoredStatistic[6] = {&PARAM_BASE::atk, &PARAM_BASE::intel, &PARAM_BASE::def,
                                                            &PARAM_BASE::res, &PARAM_BASE::spd, &PARAM_BASE::cap};
// Row s must match kStoredStatistic[s] and the index that GetAtk to GetCap pass. This is not the
// order of the kinds: row 1 is kKindInt (6) and row 2 is kKindDef (5), so a row moved here has to
// move in the other places too.
constexpr Derived kDerived[6] = {
    {kKindAtk, 10, 11, 2, 3}, {kKindInt, 12, 13, 3, 4}, {kKindDef, 14, 15, 4, 5},
    {kKindRes, 16, 17, 5, 6}, {kKindSpd, 18, 19, 6, 7}, {kKindCap, 33, 34, 7, 8},
};

// Tests objKind, not kind, so the callers check for kChrEnemy themselves. Such an enemy skips the
// skill modifiers in GetMaxHp but, unlike other enemies, gets them in GetMaxMp.
bool isGreatBossEnemy(const CHR_BASE& chr)
{
    return chr.objKind == 3 && chrIsVorlanth(chr.chrId);
}

// The omoi points have run out: mark it, and in dungeon kind 1 with flag 314
// note the loss.
void breakOmoi(CHR_BASE& chr)
{
    // CollectSkillModifiers reads this mark and then adds abilities 65 and 66 to the rate.
    chr.omoiBroken = 1;
    if (chr.kind == kChrPlayer)
        progSetFlag(kOmoiBrokenFlag);
    if (runGetDungeonKind() == 1 && progTestFlag(kOmoiLostInKind1Flag))
        progSetFlag(kOmoiLostMarkFlag);
}

// An item's statistic by skill-value kind.
std::int64_t itemStatistic(const ItemRecord& item, int kind)
{
    switch (kind) {
    case kKindAtk:
        return item.GetAtk();
    case kKindDef:
        return item.GetDef();
    case kKindInt:
        return item.GetInt();
    case kKindRes:
        return item.GetRes();
    case kKindSpd:
        return item.GetSpd();
    case kKindCap:
        return item.GetCap();
    }
    // The two maxima, kinds 2 and 3, end here as well, so GetMasteryBonus gives nothing for them.
    return 0;
}

std::int32_t clampToInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- ability values ----------------------------------------------------------------

std::int16_t CHR_BASE::GetSkillStatValue(int k, int skillId) const
{
    // Does not ask whether the character holds the skill. An id outside the table reads the zero
    // record and a k outside 0..9 gives 0, so no check is needed here.
    return skillGetRecord(skillId).value(k);
}

std::int16_t CHR_BASE::GetHeldSkillStatValue(int k, int skillId) const
{
    // HasSkill ignores the entry's state, so a skill that was replaced and is kept as held still
    // gives its value.
    return HasSkill(static_cast<std::uint16_t>(skillId)) ? GetSkillStatValue(k, skillId) : 0;
}

std::int32_t CHR_BASE::GetAbilityValue(int a, int k) const
{
    std::uint16_t id = FindByAbility(a);
    // A result of 0 can mean either no such ability or a value of 0; code that must tell them
    // apart calls FindByAbility itself.
    return id != 0 ? skillGetRecord(id).value(k) : 0;
}

std::int32_t CHR_BASE::GetMasteryBonus(int k, const ItemRecord& item) const
{
    int ability;
    switch (itemGetDefinition(item.id).GetKind()) {
    case 23:
        ability = 54;
        break;
    case 24:
        ability = 57;
        break;
    case 25:
    case 26:
    case 27:
        ability = 55;
        break;
    default:
        return 0;
    }
    // The ability value is a percentage of the item's own statistic: value 20 on an item with
    // attack 45 gives 20 * 45 / 100 = 9.
    return clampToInt32(static_cast<std::int64_t>(GetAbilityValue(ability, k)) * itemStatistic(item, k) / 100);
}

// Adds percent to rate and points to add without clearing either, so a caller can put its own
// share in first, as GetMaxHp does with the 30 percent of skill 91. The caller applies both sums
// and the cap.
void CHR_BASE::CollectSkillModifiers(int k, std::int64_t& rate, std::int64_t& add)
{
    auto value = [this, k](int a) -> std::int64_t { return GetAbilityValue(a, k); };
    // A counted ability: its value per count, up to the skill's bonus cap.
    auto counted = [this, k](int a, std::int64_t count) -> std::int64_t {
        std::uint16_t id = FindByAbility(a);
        if (id == 0)
            return 0;
        SkillRecord r = skillGetRecord(id);
        // With value 3 and cap 30, a count of 5 gives 15 and a count of 12 gives 30 instead of 36.
        // The cap limits only the upper side; a negative product passes unchanged.
        return std::min<std::int64_t>(r.bonusCap(), r.value(k) * count);
    };

    // These need no test for being held, since GetAbilityValue gives 0 for an ability the
    // character lacks.
    for (int a : {50, 49, 79, 80, 61, 81, 83})
        rate += value(a);
    rate += counted(1, stayCounters[0]);
    rate += counted(3, stayCounters[2]);
    if (k != kKindMaxHp && k != kKindMaxMp) {
        // Abilities 10 and 11 grow with the turns taken.
        for (int a : {10, 11}) {
            std::uint16_t id = FindByAbility(a);
            if (id == 0)
                continue;
            SkillRecord r = skillGetRecord(id);
            // Value 0 is the start and value 1 the step per turn, whatever statistic k is, so all
            // six derived statistics get the same share. With start -10 and step 5, one turn gives
            // -5, which ability 10 raises to 0 and ability 11 keeps; six turns give 20, if the cap
            // allows it.
            std::int64_t d = r.value(0) + static_cast<std::int64_t>(r.value(1)) * holdCount;
            if (a == 10 && d < 0)
                d = 0;
            rate += std::min<std::int64_t>(r.bonusCap(), d);
        }
    }
    rate += counted(6, stayCounters[1]);
    rate += counted(19, chainCounter);
    rate += counted(20, comboCounter);

    if (FindByAbility(27) != 0 && dunLoopIsRunning()) {
        // Looks at the eight surrounding cells and stops at the first character found. Its kind
        // does not matter: an ally next to the holder ends the bonus just as an enemy does.
        bool alone = true;
        for (int dz = -1; dz <= 1 && alone; ++dz)
            for (int dx = -1; dx <= 1 && alone; ++dx)
                if ((dx != 0 || dz != 0) && dunGetCellChr(cellZ + dz, cellX + dx))
                    alone = false;
        if (alone)
            rate += value(27);
    }
    if (FindByAbility(21) != 0) {
        // Every cell of the floor: the player's side counts the enemies (each
        // once; great bosses together once), an enemy the cells holding the
        // player's side.
        std::set<const CHR_BASE*> enemies;
        // Great bosses are kept out of the set and counted by this one mark, so several of them,
        // or one seen in many cells, still add 1. Three other enemies and a great boss make 4, and
        // with value 5 the rate rises by 20.
        bool greatBoss = false;
        std::int64_t sideCells = 0;
        for (int row = 0; row < 50; ++row)
            for (int column = 0; column < 50; ++column) {
                const CHR_BASE* c = dunGetCellChr(row, column);
                if (!c)
                    continue;
                if (c->kind == kChrEnemy) {
                    if (isGreatBossEnemy(*c))
                        greatBoss = true;
                    else if (c->chrId != 0)
                        enemies.insert(c);
                } else if (c->kind == kChrPlayer || c->kind == kChrSupport) {
                    // Counts cells, not characters: there is no set here to merge cells that give
                    // the same character.
                    ++sideCells;
                }
            }
        if (kind == kChrPlayer || kind == kChrSupport)
            rate += value(21) * (static_cast<std::int64_t>(enemies.size()) + (greatBoss ? 1 : 0));
        else if (kind == kChrEnemy)
            rate += value(21) * sideCells;
    }
    if (FindByAbility(28) != 0 && dunLoopIsRunning())
        rate += value(28);
    if ((kind == kChrPlayer || kind == kChrSupport) && FindByAbility(90) != 0 &&
        chrEnemyNearbyHasAbility(this, 90))
        rate += value(90);
    // Read from the player's abilities, not the support's own, and added as points rather than
    // percent.
    if (kind == kChrSupport)
        add += chrGetPlayer()->GetAbilityValue(64, k);
    if (kind == kChrEnemy) {
        std::int64_t kills = chrSumComboCounters();
        // No bonus cap applies here: values 2 and 3 with 10 kills raise the rate by 20 + 30 = 50.
        rate += value(101) * kills + value(112) * kills;
        rate += value(19) * chainCounter;
    }
    // The part below calls GetHp and GetMaxHp, and GetMaxHp calls this method with kKindMaxHp.
    // Without this return the calls would never end. It also means that abilities 65, 66 and 30
    // never change the maximum hit points.
    if (k == kKindMaxHp)
        return;

    std::uint64_t h = GetHp();
    std::uint64_t m = GetMaxHp();
    if (omoiBroken == 1)
        rate += value(65) + value(66);
    if (FindByAbility(30) != 0 && static_cast<std::int64_t>(m) > 0) {
        // The percentage of hit points lost; a maximum of 0 adds nothing.
        double lost = (1.0 - static_cast<double>(static_cast<std::int64_t>(h)) / static_cast<double>(static_cast<std::int64_t>(m))) * 100.0;
        // Only holding ability 30 matters; its own value is not used. At 30 of 120 hit points the
        // rate rises by 75.
        rate += truncToInt64(lost);
    }
}

// ---- hit points ---------------------------------------------------------------------

std::uint64_t CHR_BASE::GetHp()
{
    // Reading can write: when the maximum has dropped below the stored hit points, the excess is
    // cut off for good and does not return if the maximum rises again.
    std::uint64_t m = GetMaxHp();
    if (static_cast<std::int64_t>(hp) > static_cast<std::int64_t>(m))
        hp = m;
    return hp;
}

// Returns the maximum hit points, not the new value. The steps build on each other: the omoi
// points reduce the loss, great boss damage is recorded, a protected support gets its old value
// back, and only then is the result clamped and stored.
std::uint64_t CHR_BASE::SetHp(std::uint64_t value, std::int32_t absorb)
{
    // A value is read as signed: a hit may leave it below 0, and all of that
    // loss is offered to the omoi points.
    const bool loses = static_cast<std::int64_t>(value) < static_cast<std::int64_t>(hp);
    if (kind == kChrPlayer && absorb == 1 && loses) {
        // The omoi points take the loss first (ability 61 scales it by p percent).
        std::int64_t loss = static_cast<std::int64_t>(hp) - static_cast<std::int64_t>(value);
        std::int64_t p = 0;
        std::uint16_t shield = FindByAbility(61);
        if (shield != 0) {
            p = skillGetRecord(shield).value(1);
            // Example with 100 hit points, a new value of 60 and p = 50: the loss of 40 becomes 20
            // omoi points. With 20 or more of them the hit points stay at 100. With 15, the
            // missing 5 are scaled back to 5 * 100 / 50 = 10 and 90 hit points remain.
            loss = loss * p / 100;
        }
        if (static_cast<std::int64_t>(omoi) >= loss) {
            // The notify argument of 1 matters when the loss uses up the points exactly: SetOmoi
            // then calls breakOmoi, as the other branch does directly.
            SetOmoi(static_cast<std::uint64_t>(static_cast<std::int64_t>(omoi) - loss), 1);
            value = hp;
        } else {
            std::int64_t rest = loss - static_cast<std::int64_t>(omoi);
            omoi = 0;
            breakOmoi(*this);
            if (shield != 0)
                rest = rest * 100 / p; // p > 0 here: a loss above the omoi points is positive
            value = static_cast<std::uint64_t>(static_cast<std::int64_t>(hp) - rest);
        }
    }
    // Comes before the clamp, so damage beyond the remaining hit points counts in full: from 50 to
    // -30 records 80.
    if (kind == kChrEnemy && isGreatBossEnemy(*this) && static_cast<std::int64_t>(value) < static_cast<std::int64_t>(hp))
        runAddDamageTaken(hp - value);
    // Puts back the old value for gains as well as losses; the clamp to the maximum below still
    // applies.
    if (kind == kChrSupport && objKind == 2 && isGhost == 0 && chrGetPlayer()->HasEffect(35))
        value = hp;
    std::uint64_t m = GetMaxHp();
    // The value is unsigned, so without the signed reading a result below 0 would look huge and
    // end up as the maximum.
    if (static_cast<std::int64_t>(value) < 0)
        value = 0;
    else if (static_cast<std::int64_t>(value) > static_cast<std::int64_t>(m))
        value = m;
    hp = value;
    return m;
}

// Repeats the omoi arithmetic of SetHp with absorb 1 but stores nothing and sets no flags. A
// change to one has to be made in the other. The result is not clamped and may be negative when
// read as signed.
std::uint64_t CHR_BASE::PreviewHpAfterLoss(std::uint64_t value) const
{
    if (kind != kChrPlayer || static_cast<std::int64_t>(value) >= static_cast<std::int64_t>(hp))
        return value;
    std::int64_t loss = static_cast<std::int64_t>(hp) - static_cast<std::int64_t>(value);
    std::int64_t p = 0;
    std::uint16_t shield = FindByAbility(61);
    if (shield != 0) {
        p = skillGetRecord(shield).value(1);
        loss = loss * p / 100;
    }
    if (static_cast<std::int64_t>(omoi) >= loss)
        return hp;
    std::int64_t rest = loss - static_cast<std::int64_t>(omoi);
    if (shield != 0)
        rest = rest * 100 / p;
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(hp) - rest);
}

std::uint64_t CHR_BASE::GetMaxHp()
{
    std::int64_t total = static_cast<std::int64_t>(baseMaxHp) + maxHpBonus;
    // Effect 29 wins when both are active; effect 30 then takes nothing away.
    std::int64_t add = HasEffect(29) ? GetEffectValue(29) : HasEffect(30) ? -GetEffectValue(30) : 0;
    std::int64_t rate = kind == kChrSupport && HasSkill(91) ? 30 : 0;
    // Leaves before the modifiers and the cap, so effects 29 and 30 do not change a great boss's
    // maximum either.
    if (kind == kChrEnemy && isGreatBossEnemy(*this))
        return WithGearMaximum(0, total);
    CollectSkillModifiers(kKindMaxHp, rate, add);
    // The percentage applies to baseMaxHp alone, not to the bonus. Base 200, bonus 50, rate 30 and
    // add 10 give 250 + 60 + 10 = 320.
    total += truncToInt64(static_cast<double>(baseMaxHp) * static_cast<double>(rate) / 100.0) + add;
    std::int64_t cap = truncToInt64(paramGetFloat(249) / 100.0f * static_cast<float>(baseMaxHp));
    // The cap is a share of baseMaxHp and comes before the equipment: at parameter value 150 a
    // base of 200 is held to 300, and gear can still lift the result above that.
    return WithGearMaximum(0, std::min(total, cap));
}

// ---- magic points ----------------------------------------------------------------------

std::int32_t CHR_BASE::GetMp()
{
    // As in GetHp, a stored value above the current maximum is cut down for good.
    std::int32_t m = GetMaxMp();
    if (mp > m)
        mp = m;
    return mp;
}

// Follows SetHp with magic points: the omoi points pay first, and the maximum is returned, not the
// new value.
std::int32_t CHR_BASE::SetMp(std::int32_t value, std::int32_t absorb)
{
    std::int64_t v = value;
    if (kind == kChrPlayer && absorb == 1 && value < mp) {
        std::int64_t loss = static_cast<std::int64_t>(mp) - value;
        std::int64_t p = 0;
        std::uint16_t shield = FindByAbility(61);
        if (shield != 0) {
            p = skillGetRecord(shield).value(1);
            loss = p * loss / 100;
        }
        std::int64_t oldOmoi = static_cast<std::int32_t>(omoi & 0xFFFFFFFFu);
        if (oldOmoi < loss) {
            omoi = 0;
            breakOmoi(*this);
            // From 50 to 20 magic points with p = 50, the loss of 30 becomes 15. With 5 omoi
            // points, 10 are missing, which scale back to 20, leaving 30. Without ability 61 the
            // result is 50 + 5 - 30 = 25.
            v = shield != 0 ? mp - (loss - oldOmoi) * 100 / p : mp + oldOmoi - loss;
        } else {
            SetOmoi(static_cast<std::uint64_t>(static_cast<std::int64_t>(omoi) - loss), 1);
            v = mp;
        }
    }
    std::int32_t m = GetMaxMp();
    mp = static_cast<std::int32_t>(std::min<std::int64_t>(m, std::max<std::int64_t>(0, v)));
    return m;
}

std::int32_t CHR_BASE::GetMaxMp()
{
    std::int64_t total = static_cast<std::int64_t>(baseMaxMp) + maxMpBonus;
    // The reverse of GetMaxHp: here ordinary enemies skip the skill modifiers and the cap, and
    // great bosses go through them.
    if (kind == kChrEnemy && !isGreatBossEnemy(*this))
        return clampToInt32(static_cast<std::int64_t>(WithGearMaximum(1, total)));
    std::int64_t rate = 0;
    std::int64_t add = 0;
    CollectSkillModifiers(kKindMaxMp, rate, add);
    total += truncToInt64(static_cast<float>(rate) / 100.0f * static_cast<float>(baseMaxMp)) + add;
    std::int64_t cap = truncToInt64(paramGetFloat(249) / 100.0f * static_cast<float>(baseMaxMp));
    return clampToInt32(static_cast<std::int64_t>(WithGearMaximum(1, std::min(total, cap))));
}

// ---- omoi points ---------------------------------------------------------------------

void CHR_BASE::SetOmoi(std::uint64_t value, std::int32_t notify)
{
    if (static_cast<std::int64_t>(value) < 0)
        value = 0;
    // The stored value stays within 0..kMaxOmoi, which keeps it positive when other code reads it
    // as signed.
    omoi = std::min(value, kMaxOmoi);
    // With any notify value other than 1 the points can be set to 0 without marking them as
    // broken.
    if (notify == 1 && omoi == 0)
        breakOmoi(*this);
}

void CHR_BASE::AddOmoi(std::uint64_t amount, bool playSound)
{
    // Records the whole amount, even when SetOmoi below cuts the total at kMaxOmoi.
    runAddOmoiGained(static_cast<std::int64_t>(amount));
    achTrigger08();
    if (playSound)
        presentation().sndPlaySe(9);
    SetOmoi(omoi + amount, 1);
}

// ---- regeneration ------------------------------------------------------------------------

std::int32_t CHR_BASE::GetRegenAmount()
{
    std::int32_t r = std::clamp(hpRegen + GetEffectValue(4), 0, 9999);
    float* fraction = RegenFraction();
    float x = static_cast<float>(r) + regenBonus + (fraction ? *fraction : 0.0f);
    // Keeps the part that the whole-number result drops, for the next call. With a steady 0.4 per
    // call the sums are 0.4, 0.8 and 1.2, so the third call gives 1 and carries 0.2. When
    // RegenFraction gives null, the part is lost.
    if (fraction)
        *fraction = x - std::trunc(x);
    // The small offset carries a sum that rounding left just short of a whole number over it. A
    // support's negative sum is moved downwards for the same reason, since truncation goes towards
    // zero.
    if (kind == kChrSupport && x < 0.0f)
        return truncToInt32(x - 0.000001f);
    return truncToInt32(x + 0.000001f);
}

void CHR_BASE::RegenMpByAbility70()
{
    std::int64_t m = GetMp();
    // The ability value is a percentage of the maximum: value 10 with a maximum of 80 restores 8.
    if (FindByAbility(70) != 0)
        m += static_cast<std::int64_t>(GetAbilityValue(70, 0)) * GetMaxMp() / 100;
    // The clamp keeps the conversion in range, and SetMp then limits the value to the maximum. A
    // negative ability value makes this a loss, which the player's omoi points take first because
    // absorb is 1.
    SetMp(static_cast<std::int32_t>(std::clamp<std::int64_t>(m, 0, 9999)), 1);
}

// ---- derived statistics --------------------------------------------------------------------

std::int32_t CHR_BASE::DerivedStatistic(int s)
{
    const Derived& d = kDerived[s];
    std::int64_t v = this->*kStoredStatistic[s];
    std::int64_t rate = 0;
    std::int64_t add = 0;
    // Either effect adds 100 percent, which doubles the stored attack; both together still add
    // 100.
    if (s == 0 && (HasEffect(1) || HasEffect(2)))
        rate = 100;
    // The two do not cancel out: with an up effect of 20 and a down effect of 30 active, the rate
    // rises by 20.
    rate += HasEffect(d.upEffect) ? GetEffectValue(d.upEffect) : -GetEffectValue(d.downEffect);
    if (d.kind == kKindDef && HasEffect(35))
        rate -= GetEffectValue(35);
    if (d.kind == kKindSpd && HasEffect(31))
        add = -GetEffectValue(31);
    if (d.kind == kKindAtk) {
        if (kind == kChrSupport && HasSkill(90))
            rate += 50;
        if (kind == kChrEnemy && HasSkill(155)) {
            // Stronger as the hit points fall: 80 at full health, 100 at a
            // quarter, more below. No hit points (or no maximum) saturate
            // the rate, and the parameter-249 cap bounds the statistic.
            std::int64_t h = static_cast<std::int64_t>(GetHp());
            std::int64_t m = static_cast<std::int64_t>(GetMaxHp());
            float percent = m > 0 ? static_cast<float>(h) / static_cast<float>(m) * 100.0f : 0.0f;
            // Replaces the rate gathered so far, including the effects above; the skill modifiers
            // below are still added to it. At an eighth of the hit points, 25 / 12.5 gives a rate
            // of 200.
            rate = percent > 0.0f ? truncToInt32(100.0f * std::max(0.8f, 25.0f / percent)) : INT32_MAX;
        }
    }
    CollectSkillModifiers(d.kind, rate, add);
    // A stored value of 80 with rate 25 and add -5 gives 80 + 20 - 5 = 95. The division drops
    // fractions, so 7 at rate 10 gains nothing.
    std::int64_t x = v + v * rate / 100 + add;
    std::int64_t cap = truncToInt64(paramGetFloat(249) * static_cast<float>(v) / 100.0f);
    x = std::min(x, cap);
    return static_cast<std::int32_t>(s == 0 ? Clamp(d.boundIndex, x) : std::clamp<std::int64_t>(x, 0, 999));
}

std::int32_t CHR_BASE::GetAtk()
{
    // The parameter 249 cap is already applied inside DerivedStatistic, so equipment comes on top
    // of it and is limited only by WithGear's own range. The five getters below work the same way.
    return WithGear(0, DerivedStatistic(0));
}

std::int32_t CHR_BASE::GetInt()
{
    return WithGear(1, DerivedStatistic(1));
}

std::int32_t CHR_BASE::GetDef()
{
    return WithGear(2, DerivedStatistic(2));
}

std::int32_t CHR_BASE::GetRes()
{
    return WithGear(3, DerivedStatistic(3));
}

std::int32_t CHR_BASE::GetSpd()
{
    return WithGear(4, DerivedStatistic(4));
}

std::int32_t CHR_BASE::GetCap()
{
    return WithGear(5, DerivedStatistic(5));
}

// ---- the player's and the support's equipment -------------------------------------------

namespace {

std::uint64_t clampGearMaximum(std::int64_t v)
{
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(v, 1, 9999));
}

} // namespace

std::uint64_t CHR_BASE::WithGearMaximum(int sum, std::int64_t base) const
{
    CharacterGear gear = Gear();
    // Without gear the base is returned without the 1..9999 limit. It may be 0 or negative, which
    // is why callers read the result as signed.
    if (gear.count == 0)
        return static_cast<std::uint64_t>(base);
    for (int i = 0; i < gear.count; ++i)
        base += itemSumAbilityBonus(gear.items[i], sum);
    return clampGearMaximum(base);
}

std::int32_t CHR_BASE::WithGear(int s, std::int32_t base)
{
    CharacterGear gear = Gear();
    if (gear.count == 0)
        return base;
    const Derived& d = kDerived[s];
    // Ability 50 works from the stored statistic, not from base, so effects and skills do not
    // enlarge its share.
    std::int64_t v = this->*kStoredStatistic[s];
    std::int64_t sum = base;
    for (int i = 0; i < gear.count; ++i) {
        const ItemRecord& item = *gear.items[i];
        sum += itemStatistic(item, d.kind) + GetMasteryBonus(d.kind, item) + itemSumAbilityBonus(&item, d.itemSum);
        if (itemHoldsAbility(&item, 50))
            sum += static_cast<std::int64_t>(gear.ability50Count) * (v / 10);
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, 999));
}

CharacterGear PC_CHR::Gear() const
{
    CharacterGear gear;
    // The weapon goes in without a test of its id, unlike the accessories, so the list is not
    // empty and the player's statistics pass through the gear limits even with nothing worn. The
    // pointers refer to this character's own records and must not outlive it.
    gear.items[gear.count++] = &weapon;
    for (const ItemRecord& accessory : accessories)
        if (accessory.id != 0)
            gear.items[gear.count++] = &accessory;
    gear.ability50Count = ability50Count;
    return gear;
}

CharacterGear SUP_CHR::Gear() const
{
    CharacterGear gear;
    // Added without a test of its id too, so a support's maxima stay within 1..9999 and its
    // statistics within 0..999.
    gear.items[gear.count++] = &item;
    return gear;
}
