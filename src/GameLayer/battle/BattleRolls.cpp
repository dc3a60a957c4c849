// Strikes, hit and critical rolls, and the abilities that change a hit's sum.
#include <algorithm>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/GameMode.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

// Two facings are opposite when they lie four of the eight directions apart: with a facing 1 and b
// facing 5, (5 + 4) % 8 is 1. Just the facings are compared, not where the two stand.
bool faceEachOther(const CHR_BASE* a, const CHR_BASE* b)
{
    return facingDir(a) == (facingDir(b) + 4) % 8;
}

bool faceSameWay(const CHR_BASE* a, const CHR_BASE* b)
{
    return facingDir(a) == facingDir(b);
}

// The player, or support slot 5 while it is the active ghost: their
// critical chances read the player's or slot 5's statistics and item.
bool isPlayerOrGhostSlot(const CHR_BASE* chr)
{
    if (chr->GetKind() == kChrPlayer)
        return true;
    // The pointer comparison below comes first, so a null slot 5 is not dereferenced: chr was
    // already used above and cannot equal it.
    const SUP_CHR* slot5 = chrGetSupportSlot5();
    return chr == slot5 && slot5->IsGhost();
}

// The least cell distance from a to any cell the great boss occupies.
int distanceToBody(const CHR_BASE* a, const CHR_BASE* boss)
{
    BodyPattern body = chrBodyPattern(*boss, 4);
    // The boss's own cell is the starting value, so an empty pattern gives the plain cell
    // distance.
    int best = cellDistance(a, boss);
    for (int i = 0; i < body.count; ++i) {
        double dx = a->cellX - (boss->cellX + body.dx[i]);
        double dz = a->cellZ - (boss->cellZ + body.dz[i]);
        // Truncates like cellDistance: a body cell 2 away on both axes is sqrt(8) = 2.83, which
        // counts as 2.
        best = std::min(best, static_cast<int>(std::sqrt(dx * dx + dz * dz)));
    }
    return best;
}

} // namespace

// Compares the direction from attacker to target with the target's facing. When both point roughly
// the same way the blow lands from behind. Back covers three of the eight differences (7, 0, 1),
// front just the exact opposite (4), and side the other four.
int CBattle::GetAttackSide(const CHR_BASE* attacker, const CHR_BASE* target) const
{
    int a = dirFromDelta(target->cellX - attacker->cellX, target->cellZ - attacker->cellZ);
    int b = facingDir(target);
    // C++ % keeps the sign of the dividend, so the extra + 8 is needed: facing 1 and attack
    // direction 2 give -1, then 7, which is a back attack.
    int d = ((b - a) % 8 + 8) % 8;
    if (d == 7 || d == 0 || d == 1)
        return kSideBack;
    if (d == 4)
        return kSideFront;
    return kSideSide;
}

// Starts from one strike. Certain skills have fixed counts, and a plain attack takes its count
// from ability 8 or 87 by object kind. The ability's value replaces the 1 and is not added to it.
int CBattle::GetStrikeCount(CHR_BASE* attacker, int skillFlag, int skillId) const
{
    int n = 1;
    if (attacker->GetObjKind() == 1) {
        if (skillFlag && (skillId == 60 || skillId == 61))
            n = 5;
        else if (skillFlag && skillId == 62)
            n = 6;
        else if (!skillFlag)
            if (Ability a = ability(attacker, 8))
                n = a.v();
    } else if (attacker->GetObjKind() == 3) {
        if (skillFlag && skillId == 166)
            n = 2;
        else if (skillFlag && skillId == 167)
            n = 4;
        else if (skillFlag && skillId == 169)
            n = 3;
        else if (!skillFlag)
            if (Ability a = ability(attacker, 87))
                n = a.v();
    }
    // Comes last, so the mode bit overrides skills and abilities alike: skill 62's six strikes
    // also become 3.
    if (gameModeTestBit(36))
        n = 3;
    return n;
}

// Rolls the strikes one by one, adds up the damage of those that land and then scales the total.
// Returns the number that landed; both outputs are written even when it is 0.
int CBattle::RollStrikes(CHR_BASE* attacker, CHR_BASE* target, int strikes, int skillFlag, int skillId, int roll,
                         std::int64_t* damage, int* critical)
{
    // Worked out once, so all strikes of one attack share the same side.
    const int side = GetAttackSide(attacker, target);
    std::int64_t sum = 0;
    int hits = 0;
    int lastCritical = 0;
    for (int s = 0; s < strikes; ++s) {
        bool landed;
        if (skillFlag) {
            int c = 100;
            if (Ability a48 = ability(attacker, 48))
                c = 100 - a48.w();
            // Skill strikes bypass RollHit, so facing, distance and speed play no part. Without
            // ability 48 c is 100 and covers the whole roll range; with w() = 20, rolls up to 80
            // land.
            landed = mgsRandInt(0, 100) <= c;
        } else {
            landed = RollHit(attacker, target, skillId, side);
        }
        if (!landed)
            continue;
        ++hits;
        // Rolled after the miss check, so a missed strike draws no random number for its critical.
        int crit = RollCritical(attacker, target, skillId) ? 1 : 0;
        // Hit mode 1 adds calculated damage and mode 2 a flat 1 per landed strike. In other modes
        // the strike still counts as a hit but adds nothing.
        if (target->hitMode == 1)
            sum += CalcDamage(attacker, target, crit, skillFlag ? skillId : 0, roll, side);
        else if (target->hitMode == 2)
            sum += 1;
        attacker->SetStayCounter(2, 0);
        // The last landed strike decides the reported flag: a critical followed by a normal hit
        // reports 0.
        lastCritical = crit;
    }
    // Limits the total of all strikes, not each strike; a sum of 0 stays 0.
    if (gameModeTestBit(28) && sum > 0)
        sum = 1;
    // Hit mode 2 is left out so that its count of 1 per strike is not scaled.
    if (hits > 0 && target->hitMode != 2) {
        float factor = 1.0f;
        if (skillFlag) {
            switch (skillId) {
            case 60:
            case 61:
            case 62: factor = 0.57f; break;
            case 166: factor = 0.8f; break;
            case 167: factor = 0.6f; break;
            case 169: factor = 0.78f; break;
            case 170:
            case 171:
            case 172: factor = 1.5f; break;
            default: break;
            }
        } else if (hits > 1 && strikes == 2) {
            factor = 0.8f;
        }
        // Skipping a factor of 1 keeps large sums exact, because a float holds whole numbers
        // exactly only up to 2^24. The product is truncated: 101 at 1.5 gives 151.
        if (factor != 1.0f)
            sum = truncToInt64(static_cast<float>(sum) * factor);
    }
    *damage = sum;
    *critical = lastCritical;
    return hits;
}

// Picks a base chance from who attacks whom, lowers it by effect 31, passes it through
// HitChanceAbilities and compares it with one roll.
bool CBattle::RollHit(CHR_BASE* attacker, CHR_BASE* target, int skillId, int side)
{
    // Returns before the roll is drawn, so this case uses no random number.
    if (target->hitMode == 2)
        return true;
    const int r = mgsRandInt(0, 100);
    std::int64_t chance = target->GetKind() == kChrEnemy && target->GetAiProgram() == 1 ? 80 : 95;
    if (attacker->GetKind() == kChrPlayer) {
        // Not yet a sure hit: effect 31 and the abilities below can still lower it.
        chance = 100;
    } else if (target->GetKind() == kChrPlayer) {
        int category = GetDamageCategory(skillId);
        if (category == 1 || category == 2) {
            chance = 100;
        } else {
            int base = truncParam(side == kSideFront ? 88 : side == kSideSide ? 89 : 90);
            int divisor = truncParam(91);
            // A divisor of 0 in the data counts as 1.
            int q = divisor == 0 ? 1 : static_cast<std::int16_t>(target->GetSpd() / divisor);
            if (q < 1)
                q = 1;
            // The speed quotient is cut to a whole number before the multiplication, so the chance
            // moves in steps of 100. With base 90 and q = 30, attacker speed 25 gives -10, clamped
            // to 10; speed 50 gives 90; speed 60 gives 190, clamped to 95.
            chance = static_cast<std::int64_t>(base) - 100 + static_cast<std::int64_t>(attacker->GetSpd() / q) * 100;
            chance = std::clamp<std::int64_t>(chance, 10, 95);
            const PC_CHR* player = chrGetPlayer();
            // Runs after the clamp, so the weapon's result is not held to 10..95 again.
            if (target == player)
                chance = itemAdjustHitChance(&player->GetWeapon(), static_cast<int>(chance));
        }
    }
    if (attacker->HasEffect(31))
        chance -= attacker->GetEffectValue(31);
    int adjusted = HitChanceAbilities(attacker, target, static_cast<int>(std::clamp<std::int64_t>(chance, INT32_MIN, INT32_MAX)));
    // The roll starts at 0 and the comparison includes equality, so an adjusted chance of 0 still
    // lands on a roll of 0.
    return r <= adjusted;
}

// Applies the abilities in a fixed order, truncating after each percentage step. Reordering them
// changes results, since some multiply, one sets the chance outright and the last two subtract.
int CBattle::HitChanceAbilities(CHR_BASE* attacker, CHR_BASE* target, int chance) const
{
    double a = chance;
    if (Ability ab = ability(attacker, 18)) {
        int k = attacker->GetStayCounter(0);
        // A counter of 0 leaves the chance alone. With v() = 5 and a counter of 5 the factor is
        // 1.25, so 80 becomes 100.
        if (k != 0)
            a = truncToInt32(a * static_cast<float>(ab.v() * k + 100) / 100.0f);
    }
    if (Ability ab = ability(target, 33)) {
        int k = target->GetStayCounter(0);
        // The floor of 0 stops a long stay from turning the factor negative: v() = 10 gives 0.5 at
        // a counter of 5 and 0 from 10 on.
        if (k != 0)
            a = truncToInt32(a * std::max(static_cast<float>(100 - ab.v() * k) / 100.0f, 0.0f));
    }
    if (Ability ab = ability(target, 34))
        if (faceEachOther(attacker, target))
            a = truncToInt32(a * static_cast<float>(100 - ab.v()) / 100.0f);
    // Abilities 35 and 36 split on this value. A diagonal neighbour is sqrt(2), truncated to 1, so
    // it counts as near.
    const int distance = cellDistance(attacker, target);
    if (Ability ab = ability(target, 35))
        if (distance <= 1)
            a = truncToInt32(a * static_cast<float>(100 - ab.v()) / 100.0f);
    if (Ability ab = ability(target, 36))
        if (distance > 1)
            a = truncToInt32(a * static_cast<float>(100 - ab.v()) / 100.0f);
    // Discards every change made above, but the subtractions for abilities 68 and 48 still follow.
    if (ability(attacker, 40))
        a = 100;
    if (Ability ab = ability(target, 68))
        if (target->GetOmoiBroken() == 1)
            a -= ab.v();
    if (Ability ab = ability(attacker, 48))
        a -= ab.w();
    return static_cast<int>(a);
}

bool CBattle::RollCritical(CHR_BASE* attacker, CHR_BASE* target, int skillId)
{
    // Drawn before the early returns, so a call uses up this number even when no critical is
    // possible.
    const int r = mgsRandInt(1, 100);
    if (!attacker || (target && target->GetObjKind() == 6))
        return false;
    std::int64_t chance = 0;
    const int category = GetDamageCategory(skillId);
    if (isPlayerOrGhostSlot(attacker)) {
        // These skills return at once, without consulting CriticalChanceAbilities.
        if (skillId == 66 || skillId == 67 || skillId == 68)
            return true;
        const bool player = attacker->GetKind() == kChrPlayer;
        CHR_BASE* stats = player ? static_cast<CHR_BASE*>(chrGetPlayer()) : chrGetSupportSlot5();
        const ItemRecord* item = player ? &chrGetPlayer()->GetWeapon() : &chrGetSupportSlot5()->GetItem();
        float c = attacker->HasEffect(28) ? static_cast<float>(attacker->GetEffectValue(28)) : 0.0f;
        float p = 0.0f;
        // Divides a statistic by a tuning parameter, so a larger parameter weakens that
        // statistic's share.
        auto over = [](double value, int param) { return static_cast<float>(value / paramGetFloat(param)); };
        switch (category) {
        case 0:
            // The item level is raised by one so that a level 0 item still adds to the chance.
            p = paramGetFloat(54) + over(stats->GetSpd(), 55) + over(stats->GetCap(), 56) + over(item->GetLevel() + 1, 57);
            break;
        case 1:
            p = paramGetFloat(69) + over(stats->GetAtk(), 70) + over(stats->GetCap(), 71) + over(stats->GetInt(), 72);
            break;
        case 2:
            p = paramGetFloat(84) + over(stats->GetRes(), 85) + over(stats->GetCap(), 86) + over(stats->GetInt(), 87);
            break;
        default:
            break;
        }
        chance = truncToInt32(c + p);
        chance += itemAbility5Value(item);
    } else if (attacker->GetKind() == kChrEnemy) {
        if (attacker->GetAiProgram() == 2 || attacker->GetAiProgram() == 7) {
            chance = 15;
        } else if (chrIsVorlanthEnemy(attacker)) {
            chance = 0;
        } else if (category >= 0 && category <= 2) {
            const int params[3] = {96, 106, 116};
            // Works out attacker speed times the parameter over target speed. With parameter 10,
            // target speed 40 gives t = 4, and attacker speed 60 gives 15; speed 200 would give 50
            // and is held to 30.
            float t = static_cast<float>(target->GetSpd()) / paramGetFloat(params[category]);
            // A divisor of 0 gives the highest chance.
            float u = t == 0.0f ? 30.0f : static_cast<float>(attacker->GetSpd()) / t;
            chance = truncToInt32(std::clamp(u, 5.0f, 30.0f));
        }
    }
    int limit = CriticalChanceAbilities(attacker, target, static_cast<int>(std::clamp<std::int64_t>(chance, INT32_MIN, INT32_MAX)), skillId);
    // A strict comparison with a roll that starts at 1: a limit of 15 is met by rolls 1 to 14, and
    // a limit of 1 or less by none.
    return r < limit;
}

// Abilities 24, 9 and 48 replace the chance, and the later ones win. Ability 67 adds afterwards,
// so the result may pass 100.
int CBattle::CriticalChanceAbilities(CHR_BASE* attacker, CHR_BASE* target, int chance, int skillId) const
{
    std::int64_t a = chance;
    if (Ability ab = ability(attacker, 24)) {
        // This boss covers several cells, so the distance goes to its nearest body cell, not its
        // centre.
        int d = chrIsVorlanthEnemy(target) ? distanceToBody(attacker, target) : cellDistance(attacker, target);
        if (d == 2 || d == 3)
            a = ab.v();
    }
    if (skillId <= 0 && ability(attacker, 9) && faceSameWay(attacker, target))
        a = 100;
    if (ability(attacker, 48))
        a = 100;
    if (Ability ab = ability(attacker, 67))
        if (attacker->GetOmoiBroken() == 1)
            a += ab.v();
    return static_cast<int>(std::clamp<std::int64_t>(a, INT32_MIN, INT32_MAX));
}

// Adjusts the summed damage of a whole attack in place. The target's and attacker's abilities
// scale it first, then the chain bonus is added, and last the attacker gains hit points from the
// final figure.
void CBattle::ApplyHitAbilities(CHR_BASE* attacker, CHR_BASE* target, std::int64_t* damage, int hits)
{
    hitAbilityBits_ = 0;
    if (hits > 0) {
        if (Ability ab = ability(target, 7)) {
            // Counter 3 holds how many attacks were cancelled so far. With v() = 2 two calls are
            // reduced to 0 and a third passes; a five-strike attack uses up one, not five.
            if (target->GetStayCounter(3) < ab.v()) {
                target->SetStayCounter(3, target->GetStayCounter(3) + 1);
                *damage = 0;
                hitAbilityBits_ |= 1;
            }
        }
        if (Ability ab = ability(target, 5)) {
            int k = target->GetStayCounter(0);
            if (k != 0) {
                // The reduction grows with the stay counter up to cap(): v() = 5, counter 10 and
                // cap 25 give m = 25, so 200 damage becomes 150.
                int m = std::min(static_cast<int>(static_cast<std::int16_t>(ab.v() * k)), ab.cap());
                *damage = truncToInt64(static_cast<float>(*damage) * std::max(static_cast<float>(100 - m) / 100.0f, 0.0f));
            }
        }
        if (Ability ab = ability(attacker, 16))
            if (faceEachOther(attacker, target))
                *damage = truncToInt64(static_cast<float>(ab.v() + 100) / 100.0f * static_cast<float>(*damage));
        if (Ability ab = ability(target, 37)) {
            // Tests the attacker's own hit points, not the target's. The half is truncated: with a
            // maximum of 101, 50 hit points qualify and 51 do not.
            std::int32_t half = truncToInt32(static_cast<double>(attacker->GetMaxHp()) * 0.5);
            if (static_cast<std::int64_t>(attacker->GetHp()) <= half)
                *damage = truncToInt64(static_cast<float>(100 - ab.v()) / 100.0f * static_cast<float>(*damage));
        }
    }
    if (attacker->GetKind() == kChrPlayer && hits >= 1 && ability(attacker, 23)) {
        std::uint64_t taken = attacker->GetChainWork();
        // Added after the percentage steps, so they do not scale it, and it applies even when
        // ability 7 set the damage to 0. A chain work of 3 adds 30000.
        std::int64_t bonus = mulSat(static_cast<std::int64_t>(std::min<std::uint64_t>(taken, INT64_MAX)), 10000);
        // The room left is tested before adding, because signed overflow is undefined in C++.
        if (bonus > 0)
            *damage = *damage > INT64_MAX - bonus ? INT64_MAX : *damage + bonus;
    }
    // Has to stay last so that the gain includes the chain bonus.
    if (hits > 0 && ability(attacker, 85)) {
        std::int64_t hp = static_cast<std::int64_t>(attacker->GetHp());
        attacker->SetHp(static_cast<std::uint64_t>(hp + *damage), 1);
    }
}
