// The battle object of the dungeon: one static CBattle through which every
// attack, skill, counter and item hit of one character on its targets passes.
//
// One step, in this order:
//   SetParticipants (attacker, target, cells) [and the target list]
//   SetAttackKind (kind) or SetActive (1)
//   Resolve, once per target (SetParticipants in between changes the target)
//   ApplyResults (finish) -- or ApplyAllHits and the deferred entries one by one
//   SetActive (0)
// Resolve records one hit entry per target without changing hit points: the
// strikes and their rolls, the damage chain, the abilities of both sides. The
// result loop applies the entries: hit points, texts, voices, popups, the
// side effects of skills and abilities, deaths and drops, displacements,
// counters and the wear of great-boss parts.
//
// Damage is a signed 64-bit amount (a negative amount heals); statistic
// products are worked in 64 bits and float results saturate when they are
// turned into integers.
#pragma once

#include <cstdint>

class CHR_BASE;
struct ItemRecord;

enum BattleActionKind : std::uint32_t { kBattleAttack = 0, kBattleRecovery = 1, kBattleMessage = 2, kBattleSpecial = 3 };

enum AttackSide : std::int32_t { kSideFront = 0, kSideSide = 1, kSideBack = 2 };

// Characters on cells: the enemy attack procedures' list and the battle's
// displacement list. A push beyond 32 entries is ignored; reading an index
// of 32 or more yields a spare entry that clearing zeroes.
class BattleTargetCellList {
public:
    static constexpr int kCapacity = 32;
    struct Entry {
        CHR_BASE* chr = nullptr;
        std::int32_t x = 0;
        std::int32_t z = 0;
    };

    void Clear();
    int Count() const { return static_cast<int>(count_); }
    void Push(CHR_BASE* chr, int x, int z);
    const Entry& Get(int i) const;

private:
    Entry entries_[kCapacity];
    Entry spare_;
    std::uint32_t count_ = 0;
};

// Whether an attacker of one map-object kind may act on a target of another:
// relation 0 hostility, relation 1 knock-back allowed. Kinds outside 0..8 read 0.
int battleKindRelation(int relation, int attackerKind, int targetKind);

class CBattle {
public:
    static constexpr int kEntries = 40;
    static constexpr int kBrokenParts = 10;

    // The recorded hits of a step, as parallel arrays.
    struct HitList {
        std::uint32_t skillContext[kEntries];
        std::int32_t skillId[kEntries];
        std::uint32_t skillFlag[kEntries];
        std::int32_t roll[kEntries];
        std::int32_t strikes[kEntries];
        std::int32_t critical[kEntries];
        std::int64_t damage[kEntries];
        std::int32_t hits[kEntries];
        std::int32_t weakPoint[kEntries];
        std::uint8_t missed[kEntries];
        std::uint8_t noDamage[kEntries];
        std::uint8_t heal[kEntries];
        std::int8_t attackerX[kEntries];
        std::int8_t attackerZ[kEntries];
        std::int8_t targetX[kEntries];
        std::int8_t targetZ[kEntries];
        std::uint8_t missOrder[kEntries];
        CHR_BASE* target[kEntries];
    };

    // ---- the calling protocol ---------------------------------------------------------------
    void SetParticipants(CHR_BASE* attacker, CHR_BASE* target, int attackerX, int attackerZ, int targetX, int targetZ);
    // Ignored for i of 40 or more.
    void SetTarget(int i, CHR_BASE* chr);
    // A count above 40 is stored as 40.
    void SetTargetCount(int n);
    // Target i is used and sits at position pos (index-map entry min(pos, 39));
    // ignored for i of 40 or more.
    void SetTargetIndex(int pos, int i);
    // Stores the action kind and makes the battle active.
    void SetAttackKind(int kind);
    void SetActive(int active);
    // Resolves the current target by the action kind. An attack records a hit
    // entry and returns the new hit count (0 when none was recorded);
    // recovery, message and special actions apply at once, record nothing
    // and return 0.
    int Resolve();
    // Applies every entry; finish 1 also runs Finish.
    void ApplyResults(int finish);
    // The enemy procedures' application: every entry that did not miss, then
    // Finish only when the attacker fell.
    void ApplyAllHits();
    // Marks, damage records, participants and the hit list back to none.
    void Finish();

    // ---- accessors and resets ---------------------------------------------------------------
    CHR_BASE* GetAttacker() const { return attacker_; }
    CHR_BASE* GetTarget() const { return target_; }
    CHR_BASE* GetTargetAt(int i) const { return i >= 0 && i < kEntries ? targets_[i] : nullptr; }
    int GetTargetFlag(int i) const { return i >= 0 && i < kEntries ? static_cast<int>(targetUsed_[i]) : 0; }
    int GetTargetIndex(int i) const { return i >= 0 && i < kEntries ? static_cast<int>(targetIndex_[i]) : 0; }
    int GetTargetCount() const { return static_cast<int>(targetCount_); }
    int IsActive() const { return static_cast<int>(active_); }
    int GetActionKind() const { return static_cast<int>(actionKind_); }
    int GetAttackerDead() const { return static_cast<int>(attackerDead_); }
    int GetTargetDead() const { return static_cast<int>(targetDead_); }
    int IsDeferredHp() const { return static_cast<int>(deferredHp_); }
    int IsStatus236Attacker() const { return static_cast<int>(status236_); }
    void SetDeferredHp(int v) { deferredHp_ = static_cast<std::uint32_t>(v); }
    void SetStatus236Attacker(int v) { status236_ = static_cast<std::uint32_t>(v); }
    int GetHitCount() const { return static_cast<int>(hitCount_); }
    void SetHitCount(int n) { hitCount_ = static_cast<std::uint32_t>(n < 0 ? 0 : n > kEntries ? kEntries : n); }
    CHR_BASE* GetHitTarget(int i) const { return i >= 0 && i < kEntries ? hits_.target[i] : nullptr; }
    // Entry 0's for i of 40 or more.
    int IsNoDamage(int i) const { return hits_.noDamage[i >= 0 && i < kEntries ? i : 0]; }
    const HitList& GetHits() const { return hits_; }
    int GetMarkedCount() const { return static_cast<int>(markedCount_); }
    std::uint32_t GetHitAbilityBits() const { return hitAbilityBits_; }
    BattleTargetCellList& GetDisplacementList() { return displacements_; }
    int GetBrokenPartCount() const { return brokenPartCount_; }
    int GetBrokenPart(int i) const { return i >= 0 && i < brokenPartCount_ ? brokenParts_[i] : -1; }

    void ClearTargets();
    void Reset();
    void ClearAll();
    // i of 40 or more is ignored.
    void ClearHit(int i);
    void ClearHitList();
    // The whole object back to its state at program start.
    void ResetAll();

    // ---- strikes and rolls ------------------------------------------------------------------
    int GetAttackSide(const CHR_BASE* attacker, const CHR_BASE* target) const;
    int GetStrikeCount(CHR_BASE* attacker, int skillFlag, int skillId) const;
    // The landed strikes; the summed damage and the last landed strike's critical flag out.
    int RollStrikes(CHR_BASE* attacker, CHR_BASE* target, int strikes, int skillFlag, int skillId, int roll,
                    std::int64_t* damage, int* critical);
    bool RollHit(CHR_BASE* attacker, CHR_BASE* target, int skillId, int side);
    int HitChanceAbilities(CHR_BASE* attacker, CHR_BASE* target, int chance) const;
    bool RollCritical(CHR_BASE* attacker, CHR_BASE* target, int skillId);
    bool RollCriticalPlain(CHR_BASE* attacker, CHR_BASE* target) { return RollCritical(attacker, target, 0); }
    int CriticalChanceAbilities(CHR_BASE* attacker, CHR_BASE* target, int chance, int skillId) const;
    void ApplyHitAbilities(CHR_BASE* attacker, CHR_BASE* target, std::int64_t* damage, int hits);

    // ---- the damage chain -------------------------------------------------------------------
    std::int64_t CalcDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId, int roll, int side);
    std::int64_t CalcDamageSimple(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId)
    {
        return CalcDamage(attacker, target, isCritical, skillId, 0, 0);
    }
    static int GetDamageCategory(int skillId);
    std::int64_t CalcBaseDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId);
    std::int64_t CalcSkillDamage1(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId);
    std::int64_t CalcSkillDamage2(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId);
    std::int64_t PlayerBaseDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int kind, int skillId);
    std::int64_t PlayerMagicDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int skillId);
    std::int64_t EnemyBaseDamage(CHR_BASE* attacker, CHR_BASE* target, int isCritical, int kind, int skillId);
    void AbilityStatAdjust(int kind, const CHR_BASE* attacker, const CHR_BASE* target, std::int64_t* atk,
                           std::int64_t* def) const;
    double PlayerDamageModifiers(const CHR_BASE* attacker, const CHR_BASE* target, double x, int skillId) const;
    double EnemyDamageModifiers(const CHR_BASE* attacker, const CHR_BASE* target, double x, int skillId) const;
    double AbilityMultipliers(int kind, const CHR_BASE* attacker, const CHR_BASE* target, double x) const;
    double BossPartMultiplier(const CHR_BASE* attacker, const CHR_BASE* target, double x) const;
    std::int64_t BossComboScale(CHR_BASE* attacker, CHR_BASE* target, std::int64_t amount);
    // blockA: immune to categories 0 and 1; blockB: immune to category 2.
    void CheckImmunity(const CHR_BASE* attacker, const CHR_BASE* target, bool* blockA, bool* blockB, int skillId) const;
    // The boss part of the great boss's range entry on the battle's target cell; -1 when none.
    int GetHitBossPart(const CHR_BASE* attacker, const CHR_BASE* target) const;
    int GetAtkRangeIdx(const CHR_BASE* attacker, const CHR_BASE* target) const;

    // ---- hit application --------------------------------------------------------------------
    void ApplyHit();
    void ApplyAttackHit();
    // Sets entry i's pending hit points on its target when hit points are
    // deferred; returns the target-dead flag.
    int ApplyDeferredHit(int i);
    void ReportMiss(CHR_BASE* attacker, CHR_BASE* target, int skillId, int missOrder);
    void ReportMissAt(int i);
    // 1 when the hit is blocked; *full 1 when it is nullified.
    int IsBlocked(CHR_BASE* attacker, CHR_BASE* target, std::int64_t damage, int skillFlag, int skillId, int* full);
    bool CanTurn(const CHR_BASE* target) const;
    static bool IsInvulnerable(const CHR_BASE* chr);
    static std::int64_t KeepHpWhenInvulnerable(CHR_BASE* chr, std::int64_t newHp);
    void PlayHitPopup(std::int64_t damage, int critical, CHR_BASE* attacker, CHR_BASE* target, int effect);
    void ShowGuardText(CHR_BASE* target);

    // ---- summoned followers and mines -------------------------------------------------------
    // Releases the support followers, then summons one at (x, z) for the
    // skill; 1 when it was created, 0 without a free slot.
    int SummonFollower(int x, int z, int skillId);
    // Kills the supports of the skill's data id, then places that enemy as a
    // mine at (x, z) with an action slot; 1 when it was created, 0 without a
    // free slot or a placeable cell.
    int PlaceMine(int x, int z, int skillId);

    // ---- deaths and drops -------------------------------------------------------------------
    void KillCharacter(CHR_BASE* killer, CHR_BASE* victim, int dropNow);
    void KillSelf(CHR_BASE* chr, CHR_BASE* other);
    void DropItem(CHR_BASE* chr);
    void DropItemAlias(CHR_BASE* chr) { DropItem(chr); }
    // The drop kind: 0 none, 1 item group, 2 rare item, 3 treasure row, 4 special item.
    int DecideEnemyDrop(CHR_BASE* chr, int roll);
    void ChooseDropItem(ItemRecord* out, CHR_BASE* chr, int kind);

    // ---- displacements, counters, death follow-ups, great-boss parts ------------------------
    int KnockBack(CHR_BASE* attacker, CHR_BASE* target);
    int KnockBackByKind(CHR_BASE* attacker, CHR_BASE* target);
    void KnockAlongPattern(CHR_BASE* attacker, CHR_BASE* target);
    void KnockAlongLine(CHR_BASE* attacker, CHR_BASE* target);
    void KnockTowardAttacker(CHR_BASE* attacker, CHR_BASE* target);
    static void GetAnchorCell(const CHR_BASE* chr, int* x, int* z);
    static bool IsInRangePattern(int table, int row, int direction, int anchorX, int anchorZ, int x, int z);
    void PushAside(CHR_BASE* attacker, CHR_BASE* target);
    void KnockBackLine(CHR_BASE* attacker, CHR_BASE* target, int cells);
    void SlideRow(CHR_BASE* chr);
    static int GetKindRelation(int relation, int attackerKind, int targetKind)
    {
        return battleKindRelation(relation, attackerKind, targetKind);
    }
    void SurvivorCounters(CHR_BASE* attacker, CHR_BASE* target, std::int64_t damage);
    void DeathFollowUps(CHR_BASE* attacker, CHR_BASE* target);
    void DeathCurse(CHR_BASE* chr, int ability, int effect, int text);
    void PlayCounterEffect(CHR_BASE* chr);
    void BreakBossPart(CHR_BASE* attacker, CHR_BASE* target);
    // The part value after the wear.
    int WearBossPart(CHR_BASE* attacker, int part);
    CHR_BASE* FindPartObject(CHR_BASE* boss, int part);
    void EndPartActions(CHR_BASE* attacker, CHR_BASE* partObject);
    void CountBossHit(CHR_BASE* attacker, CHR_BASE* target);
    void EndTimedParts();

private:
    void CountMisses();
    void ComputeMissOrder();
    void ApplyEntries(bool applyMissed);
    int ResolveAttack();
    void ResolveRecovery();
    void ResolveSpecial();
    void SpecialByPlayer(CHR_BASE* a, CHR_BASE* t);
    void SpecialByEnemyProgram(CHR_BASE* a, CHR_BASE* t);
    void SpecialSummon(CHR_BASE* a, CHR_BASE* t);
    void SpecialCall(CHR_BASE* a, CHR_BASE* t);
    void SpecialPull(CHR_BASE* a, CHR_BASE* t);
    bool CheckTarget(const CHR_BASE* target) const;
    std::int64_t LimitDamage(const CHR_BASE* target, std::int64_t damage) const;
    void MoveToRandomCell(CHR_BASE* chr);
    void Counter(CHR_BASE* from, CHR_BASE* to, std::int64_t amount, int text, bool scaled);

    // Marked hits: (skill id, target) pairs whose marks Finish sets.
    std::int16_t markedSkills_[kEntries] = {};
    CHR_BASE* markedTargets_[kEntries] = {};
    std::uint32_t markedCount_ = 0;
    std::uint32_t hitAbilityBits_ = 0;
    std::uint32_t bossVoice_ = 0;
    CHR_BASE* targets_[kEntries] = {};
    std::uint32_t targetCount_ = 0;
    std::uint32_t targetUsed_[kEntries] = {};
    std::uint32_t targetIndex_[kEntries] = {};
    CHR_BASE* attacker_ = nullptr;
    CHR_BASE* target_ = nullptr;
    std::uint32_t active_ = 0;
    std::uint32_t actionKind_ = 0;
    std::uint32_t attackerDead_ = 0;
    std::uint32_t targetDead_ = 0;
    std::int32_t attackerX_ = 0;
    std::int32_t attackerZ_ = 0;
    std::int32_t targetX_ = 0;
    std::int32_t targetZ_ = 0;
    std::uint32_t deferredHp_ = 0;
    std::uint32_t status236_ = 0;
    HitList hits_{};
    std::uint32_t hitCount_ = 0;
    BattleTargetCellList displacements_;
    // Great-boss parts broken in this run, each once.
    std::int32_t brokenParts_[kBrokenParts] = {};
    int brokenPartCount_ = 0;
};

// The one battle object.
CBattle& battleGet();

// The cell in front of a character (its cell plus the step of its facing).
void chrGetFrontCell(const CHR_BASE* chr, int* x, int* z);
