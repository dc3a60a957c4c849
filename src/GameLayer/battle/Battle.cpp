// The battle object: the calling protocol, attack resolution and the result loop.
#include "GameLayer/battle/Battle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

CBattle theBattle;

// [relation][attacker kind][target kind]; every flag not listed is 0.
int kindRelation[2][9][9] = {};

// The constructor fills the table during static initialisation, so the flags are in place before
// main starts. The relation is not symmetric: battleKindRelation(0, 1, 5) is 1, while
// battleKindRelation(0, 5, 1) is 0.
struct KindRelationInit {
    KindRelationInit()
    {
        kindRelation[0][1][3] = kindRelation[0][1][5] = kindRelation[0][1][6] = 1;
        kindRelation[0][2][3] = 1;
        kindRelation[0][3][1] = kindRelation[0][3][2] = 1;
        // Under relation 1, attackers of kinds 1 to 3 share the same targets, their own kind
        // included. Kind 6 is absent, although relation 0 lets kind 1 act on it.
        for (int a = 1; a <= 3; ++a)
            for (int t : {1, 2, 3, 5})
                kindRelation[1][a][t] = 1;
    }
} kindRelationInit;

} // namespace

CBattle& battleGet()
{
    return theBattle;
}

int battleKindRelation(int relation, int attackerKind, int targetKind)
{
    if (relation < 0 || relation > 1 || attackerKind < 0 || attackerKind > 8 || targetKind < 0 || targetKind > 8)
        return 0;
    return kindRelation[relation][attackerKind][targetKind];
}

void chrGetFrontCell(const CHR_BASE* chr, int* x, int* z)
{
    // The facing angle is first turned into a direction index, so the step is always that of a
    // whole grid direction.
    int d = facingDir(chr);
    *x = chr->cellX + dirGetDx(d);
    *z = chr->cellZ + dirGetDy(d);
}

// ---- shared helpers -----------------------------------------------------------------------------

namespace battle_rules {

// Reads the name from the first bytes of the skill record, up to the first zero byte or 64
// characters; a name filling all 64 needs no terminator.
std::string skillName(int skillId)
{
    SkillRecord record = skillGetRecord(skillId);
    std::string name;
    for (std::size_t i = 0; i < 64 && record.u8(i) != 0; ++i)
        name.push_back(static_cast<char>(record.u8(i)));
    return name;
}

std::string withCommas(std::int64_t value)
{
    // The negation is done in unsigned arithmetic because the smallest 64-bit value has no
    // positive counterpart in the signed type.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 has 6
        // left at i = 1 and 3 left at i = 4, giving 1,234,567. The test on i keeps 123456 from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return value < 0 ? "-" + out : out;
}

int facingDir(const CHR_BASE* chr)
{
    return dirFromAngle(chr->facing);
}

int cellDistance(const CHR_BASE* a, const CHR_BASE* b)
{
    double dx = a->cellX - b->cellX;
    double dz = a->cellZ - b->cellZ;
    // The straight-line distance is cut down to a whole number, so a diagonal neighbour (1.41)
    // counts as 1 and an offset of (2, 2) (2.83) as 2.
    return static_cast<int>(std::sqrt(dx * dx + dz * dz));
}

CHR_BASE* linkRoot(CHR_BASE* chr)
{
    // Part chains are short; the bound only guards a damaged chain.
    for (int guard = 0; chr && chr->GetParentPart() && guard < 16; ++guard)
        chr = chr->GetParentPart();
    return chr;
}

bool isBoss(const CHR_BASE* chr)
{
    if (!chrIsVorlanthEnemy(chr))
        return false;
    int id = chr->GetChrId();
    // The two ends of the id range are ordered by min and max below, so the test does not depend
    // on which of them is larger.
    int low = chrGetVorlanthChrId(1);
    int high = chrGetVorlanthChrId(5);
    return id >= std::min(low, high) && id <= std::max(low, high);
}

float angleFromDelta(int dx, int dz)
{
    return dirGetAngle(dirFromDelta(dx, dz));
}

void moveChrTo(CHR_BASE* chr, int x, int z, int occupantKind)
{
    // The map is updated first because it needs the old cell, which the next lines overwrite. The
    // height, position[1], is left as it was.
    mapMoveChrCells(x, z, chr->cellX, chr->cellZ, occupantKind, chr);
    chr->cellX = static_cast<std::int16_t>(x);
    chr->cellZ = static_cast<std::int16_t>(z);
    chr->position[0] = dunCellToWorld(x);
    chr->position[2] = dunCellToWorld(z);
}

std::int64_t mulSat(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    // A product can only overflow when neither factor is zero, so the signs alone tell which limit
    // to return: differing signs give the minimum, equal signs the maximum.
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return out;
}

} // namespace battle_rules

// ---- the target-cell list -----------------------------------------------------------------------

void BattleTargetCellList::Clear()
{
    for (Entry& e : entries_)
        e = Entry{};
    spare_ = Entry{};
    count_ = 0;
}

void BattleTargetCellList::Push(CHR_BASE* chr, int x, int z)
{
    if (count_ >= kCapacity)
        return;
    entries_[count_] = Entry{chr, x, z};
    ++count_;
}

const BattleTargetCellList::Entry& BattleTargetCellList::Get(int i) const
{
    // An index from the count up to 31 reads an unused slot, which is empty after Clear because
    // Push fills the slots in order. Negative indices get the spare entry too.
    return i >= 0 && i < kCapacity ? entries_[i] : spare_;
}

// ---- protocol, accessors and resets -------------------------------------------------------------

void CBattle::SetParticipants(CHR_BASE* attacker, CHR_BASE* target, int attackerX, int attackerZ, int targetX,
                              int targetZ)
{
    attacker_ = attacker;
    target_ = target;
    attackerX_ = attackerX;
    attackerZ_ = attackerZ;
    targetX_ = targetX;
    targetZ_ = targetZ;
}

void CBattle::SetTarget(int i, CHR_BASE* chr)
{
    if (i >= 0 && i < kEntries)
        targets_[i] = chr;
}

void CBattle::SetTargetCount(int n)
{
    targetCount_ = static_cast<std::uint32_t>(std::clamp(n, 0, kEntries));
}

void CBattle::SetTargetIndex(int pos, int i)
{
    if (i < 0 || i >= kEntries)
        return;
    // The used flag is indexed by the target, the map by the position. Positions outside the range
    // are clamped, so those beyond 39 share the last map entry and the latest call wins.
    targetUsed_[i] = 1;
    targetIndex_[std::clamp(pos, 0, kEntries - 1)] = static_cast<std::uint32_t>(i);
}

void CBattle::SetAttackKind(int kind)
{
    actionKind_ = static_cast<std::uint32_t>(kind);
    active_ = 1;
}

void CBattle::SetActive(int active)
{
    // The action kind is not touched, so a step begun this way resolves by the kind last stored.
    active_ = static_cast<std::uint32_t>(active);
}

void CBattle::ClearTargets()
{
    std::fill(std::begin(targets_), std::end(targets_), nullptr);
    targetCount_ = 0;
    std::fill(std::begin(targetUsed_), std::end(targetUsed_), 0u);
    std::fill(std::begin(targetIndex_), std::end(targetIndex_), 0u);
}

// Drops the participants, the marks and the hit count, but leaves the target list and the contents
// of the hit entries in place.
void CBattle::Reset()
{
    attacker_ = nullptr;
    target_ = nullptr;
    active_ = 0;
    hitCount_ = 0;
    std::fill(std::begin(markedSkills_), std::end(markedSkills_), std::int16_t{0});
    std::fill(std::begin(markedTargets_), std::end(markedTargets_), nullptr);
    markedCount_ = 0;
}

// Unlike Reset, this also nulls the target pointers of the list and of the hit entries, but keeps
// the marks, the target count and the index map.
void CBattle::ClearAll()
{
    attacker_ = nullptr;
    target_ = nullptr;
    active_ = 0;
    hitCount_ = 0;
    std::fill(std::begin(targets_), std::end(targets_), nullptr);
    std::fill(std::begin(hits_.target), std::end(hits_.target), nullptr);
}

void CBattle::ClearHit(int i)
{
    if (i < 0 || i >= kEntries)
        return;
    hits_.skillContext[i] = 0;
    // No skill is stored as -1, and the strike count below starts at 1 rather than 0.
    hits_.skillId[i] = -1;
    hits_.skillFlag[i] = 0;
    hits_.roll[i] = 0;
    hits_.strikes[i] = 1;
    hits_.critical[i] = 0;
    hits_.damage[i] = 0;
    hits_.hits[i] = 0;
    hits_.weakPoint[i] = 0;
    hits_.missed[i] = hits_.noDamage[i] = hits_.heal[i] = 0;
    hits_.attackerX[i] = hits_.attackerZ[i] = hits_.targetX[i] = hits_.targetZ[i] = 0;
    hits_.missOrder[i] = 0;
    hits_.target[i] = nullptr;
}

void CBattle::ClearHitList()
{
    for (int i = 0; i < kEntries; ++i)
        ClearHit(i);
}

void CBattle::ResetAll()
{
    *this = CBattle();
    // A freshly constructed hit list is all zeros, so the entries still need their non-zero
    // defaults, skill -1 and one strike.
    ClearHitList();
}

// ---- resolution -------------------------------------------------------------------------------

bool CBattle::CheckTarget(const CHR_BASE* target) const
{
    return target && target->hitMode != 0 && target->GetState() != 99 && target->GetObjKind() != 4;
}

std::int64_t CBattle::LimitDamage(const CHR_BASE* target, std::int64_t damage) const
{
    // Only the sign of the amount survives for these targets: 5000 becomes 1 and -300 becomes -1.
    // This test comes first, so the zeroing below does not reach a target with a life limit.
    if (target->HasLifeLimit() || target->GetObjKind() == 2)
        return damage > 0 ? 1 : damage < 0 ? -1 : 0;
    if (target->GetObjKind() == 1 && runGetDungeonKind() == 3 && progTestFlag(0))
        return 0;
    return damage;
}

int CBattle::Resolve()
{
    attackerDead_ = 0;
    targetDead_ = 0;
    switch (actionKind_) {
    case kBattleAttack:
        return ResolveAttack();
    case kBattleRecovery:
        ResolveRecovery();
        return 0;
    case kBattleMessage:
        say(292);
        return 0;
    case kBattleSpecial:
        ResolveSpecial();
        return 0;
    default:
        return 0;
    }
}

// Works on entry n, the current hit count, and raises the count only at the end, so an early
// return records nothing. The amount passes through the strikes, weak point, abilities,
// plain-attack rates, limit and block in that order.
int CBattle::ResolveAttack()
{
    CHR_BASE* a = attacker_;
    CHR_BASE* t = target_;
    if (!a)
        return 0;
    // A step holds at most 40 entries: a further target records nothing.
    if (hitCount_ >= kEntries)
        return 0;
    const int n = static_cast<int>(hitCount_);
    // Clearing first lets the miss path fill in just a few fields; damage and landed strikes then
    // read 0.
    ClearHit(n);

    const int aKind = a->GetObjKind();
    const std::uint32_t context = aKind == 1 && SkillTargetContext::IsActive() ? 1 : 0;
    int skillId = -1;
    std::uint32_t skillFlag = 0;
    // A character of kind 3 uses its current skill only in state 9; otherwise its action resolves
    // as a plain attack.
    if (aKind == 1 || aKind == 2 || (aKind == 3 && a->GetState() == 9)) {
        int current = a->GetCurrentSkill();
        if (current != 0) {
            skillId = current;
            skillFlag = 1;
        }
    }
    // The roll is drawn before the target is checked, so a refused target still uses up a random
    // number. Moving it would shift the later results of the generator.
    const int roll = mgsRandInt(0, 99);
    if (aKind == 1 && !context)
        presentation().attackSwing(a);

    // The great-boss test comes first, so such an attacker defers hit points without setting
    // status236_, whatever its status byte holds.
    if (aKind == 3 && chrIsVorlanthEnemy(a)) {
        deferredHp_ = 1;
        status236_ = 0;
    } else if (aKind == 3 && a->GetStatusByte236() == 1) {
        deferredHp_ = 1;
        status236_ = 1;
    } else {
        deferredHp_ = 0;
        status236_ = 0;
    }
    // Popups go off only for the status 236 case and stay off until a later Resolve or Finish
    // turns them on again.
    presentation().dmgPopupEnable(status236_ == 1 ? 0 : 1);

    bool skipCheck = false;
    if (context) {
        int area = skillGetRecord(SkillTargetContext::GetSkill()).u8(167);
        skipCheck = area == 14 || (area >= 17 && area <= 21);
    }
    if (aKind == 3 && a->GetState() == 9 && skillFlag &&
        (skillId == 205 || skillId == 207 || skillId == 208 || skillId == 217))
        skipCheck = true;
    // The skip waives the state checks of CheckTarget but not the null check, since everything
    // below dereferences the target.
    if ((!skipCheck && !CheckTarget(t)) || !t) {
        if (!skillFlag)
            characterVoice(a, 0);
        return 0;
    }

    const int strikes = GetStrikeCount(a, static_cast<int>(skillFlag), skillId);
    std::int64_t damage = 0;
    int critical = 0;
    const int hits = RollStrikes(a, t, strikes, static_cast<int>(skillFlag), skillId, roll, &damage, &critical);
    // One landed strike is enough to remove effect 5, even if the damage is zero or is blocked
    // later.
    if (hits > 0)
        t->RemoveEffect(5);

    auto storeCommon = [&] {
        hits_.skillId[n] = skillId;
        hits_.skillFlag[n] = skillFlag;
        hits_.target[n] = t;
        hits_.attackerX[n] = static_cast<std::int8_t>(attackerX_);
        hits_.attackerZ[n] = static_cast<std::int8_t>(attackerZ_);
        hits_.targetX[n] = static_cast<std::int8_t>(targetX_);
        hits_.targetZ[n] = static_cast<std::int8_t>(targetZ_);
    };

    // A complete miss still takes up an entry, so that the result loop can order and report it.
    // With ability 146 the target is pushed aside even then.
    if (hits == 0) {
        hits_.missed[n] = 1;
        hits_.noDamage[n] = 1;
        if (skillFlag && skillGetRecord(skillId).abilityKey() == 146)
            PushAside(a, t);
        storeCommon();
        hitCount_ = static_cast<std::uint32_t>(n + 1);
        return static_cast<int>(hitCount_);
    }
    // Judged on the raw sum, before the multipliers, limits and blocking. A healing amount is
    // negative, so it sets this flag as well.
    if (damage <= 0)
        hits_.noDamage[n] = 1;

    // Weak point: a player's strike on a slot of the great boss's body.
    int weak = 0;
    if (aKind == 1 && chrIsVorlanthEnemy(t) && !t->GetParentPart()) {
        int slot = bossSlotOfCell(t, targetX_, targetZ_);
        if (slot >= 0) {
            int index = chrGetVorlanthIndexOf(t);
            // The weak-point value is bits 8 to 15 of the slot's word: 0x0102 yields 1.
            weak = (vorlanthDataTable().GetEntry(index).GetBlock3Value(slot) >> 8) & 0xFF;
        }
    }
    hits_.weakPoint[n] = weak;
    // Only the value 1 raises the damage, 100 becoming 150; other values are merely recorded in
    // the entry.
    if (weak == 1)
        damage = truncToInt64(static_cast<float>(damage) * 1.5f);

    ApplyHitAbilities(a, t, &damage, hits);

    if (!skillFlag) {
        if (progGetTripResult() == 5 && a->GetKind() == kChrPlayer) {
            // The rate is a percentage. With a run count of 2, a parameter of 10 and a record
            // value of 120 it is 140, so 200 damage becomes 280.
            std::int64_t rate = truncToInt64(static_cast<float>(progGetKind5Run()) * paramGetFloat(258) +
                                             static_cast<float>(skillGetRecord(499).value(0)));
            // The product saturates before the division, so a huge amount ends at a hundredth of
            // the 64-bit limit instead of wrapping round.
            damage = mulSat(damage, rate) / 100;
        } else if (progGetTripResult() == 3 && progGetPrevTripResult() == 5 && isGhost(a)) {
            damage = mulSat(damage, skillGetRecord(499).value(0)) / 100;
        }
    }

    // The limit follows every multiplier, so that a life-limited target still loses exactly 1, and
    // precedes the sign change below, because it works on signed amounts.
    damage = LimitDamage(t, damage);
    // From here on the amount is a magnitude and the heal flag carries the direction. The smallest
    // value cannot be negated, so it becomes the largest.
    if (damage < 0) {
        hits_.heal[n] = 1;
        damage = damage == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -damage;
    }
    int full = 0;
    // Only a full block clears the damage and the critical flag; a block without it leaves both
    // unchanged.
    if (IsBlocked(a, t, damage, static_cast<int>(skillFlag), skillId, &full) && full) {
        damage = 0;
        critical = 0;
    }
    t->RecordDamage(damage, critical != 0);

    hits_.skillContext[n] = context;
    hits_.roll[n] = roll;
    hits_.strikes[n] = strikes;
    hits_.critical[n] = critical;
    hits_.damage[n] = damage;
    hits_.hits[n] = hits;
    storeCommon();
    hitCount_ = static_cast<std::uint32_t>(std::min(n + 1, kEntries));
    return static_cast<int>(hitCount_);
}

// ---- the result loop ----------------------------------------------------------------------------

void CBattle::CountMisses()
{
    int landed = 0;
    for (std::uint32_t i = 0; i < hitCount_; ++i)
        landed += hits_.hits[i];
    // The attacker's counter 2 goes up once per step, and only when no strike landed on any
    // target; one hit among several misses is enough to prevent it.
    if (landed == 0 && attacker_)
        attacker_->SetStayCounter(2, attacker_->GetStayCounter(2) + 1);
}

// Numbers the misses within each hit group: 1 for the first, 2 for later ones, 0 if anything in
// the group landed. Misses on two targets of group 7 get 1 and 2; had the second landed, both
// would get 0. Entries without a target count as group 0.
void CBattle::ComputeMissOrder()
{
    const int n = static_cast<int>(hitCount_);
    for (int i = 0; i < n; ++i)
        hits_.missOrder[i] = 0;
    for (int i = 0; i < n; ++i) {
        const CHR_BASE* t = hits_.target[i];
        int group = t ? t->GetHitGroup() : 0;
        bool groupLanded = false;
        int earlier = 0;
        for (int j = 0; j < n; ++j) {
            const CHR_BASE* u = hits_.target[j];
            if ((u ? u->GetHitGroup() : 0) != group)
                continue;
            if (hits_.hits[j] > 0)
                groupLanded = true;
            else if (j < i)
                ++earlier;
        }
        if (!groupLanded && hits_.hits[i] == 0)
            hits_.missOrder[i] = earlier == 0 ? 1 : 2;
    }
}

void CBattle::ApplyEntries(bool reportMissed)
{
    // Read before the loop, because applying the entries changes hit points.
    const bool special = achBossAtFullHp();
    const std::uint32_t count = hitCount_;
    for (std::uint32_t p = 0; p < count; ++p) {
        CHR_BASE* t = hits_.target[p];
        if (hits_.missed[p]) {
            if (reportMissed)
                ReportMiss(attacker_, t, hits_.skillId[p], hits_.missOrder[p]);
            continue;
        }
        // While an entry is applied, hitCount_ holds its index instead of the total; ApplyHit
        // takes no argument. The loop runs on the saved count, which is put back at the end.
        hitCount_ = p;
        attackerDead_ = 0;
        targetDead_ = 0;
        if (actionKind_ == kBattleAttack)
            ApplyHit();
        achTrigger13(t, special);
        if (!reportMissed)
            continue;
        if (attacker_ && attacker_->GetHp() == 0)
            attackerDead_ = 1;
        // A great boss at zero hit points does not set the flag here, so it grants no extra move
        // below either.
        if (t && !chrIsVorlanthEnemy(t) && t->GetHp() == 0)
            targetDead_ = 1;
        if (attacker_ && t && attacker_->GetObjKind() == 1 && t->GetObjKind() == 3 && targetDead_)
            dunGrantExtraMove();
    }
    hitCount_ = count;
}

void CBattle::ApplyResults(int finish)
{
    bossVoice_ = 0;
    CountMisses();
    markedCount_ = 0;
    std::fill(std::begin(markedSkills_), std::end(markedSkills_), std::int16_t{0});
    // The order must be known before the entries are applied, since each miss is reported with it.
    ComputeMissOrder();
    ApplyEntries(true);
    if (finish == 1)
        Finish();
}

void CBattle::ApplyAllHits()
{
    bossVoice_ = 0;
    CountMisses();
    markedCount_ = 0;
    std::fill(std::begin(markedSkills_), std::end(markedSkills_), std::int16_t{0});
    ApplyEntries(false);
    // While the attacker lives, the entries and their count stay for the deferred application, and
    // a further Resolve would append after them.
    if (attacker_ && attacker_->GetHp() == 0)
        Finish();
}

// The marks and damage records are reached through the lists, so both loops must run before the
// hit list is cleared. The active flag and the target list are not touched.
void CBattle::Finish()
{
    for (std::uint32_t i = 0; i < markedCount_ && i < kEntries; ++i)
        if (markedTargets_[i])
            markedTargets_[i]->SetHitMark(skillGetRecord(markedSkills_[i]).abilityKey(), 1);
    for (std::uint32_t i = 0; i < hitCount_ && i < kEntries; ++i) {
        if (CHR_BASE* t = hits_.target[i]) {
            t->lastDamage = 0;
            t->lastCritical = 0;
        }
    }
    attacker_ = nullptr;
    target_ = nullptr;
    attackerX_ = attackerZ_ = targetX_ = targetZ_ = 0;
    ClearHitList();
    hitCount_ = 0;
    presentation().dmgPopupEnable(1);
}
