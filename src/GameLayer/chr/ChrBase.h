// The character record shared by the player, the support characters and the
// enemies, and its three roles.
//
// Every character is a static record, never allocated: the player, six
// support slots, the ghost and the 110 map character slots (ChrStatics.h).
// A character's life is a sequence of set-ups and resets on the same record,
// and characters move between these records by member-wise copies.
//
// CHR_BASE derives, in this order, from the statistics block (PARAM_BASE),
// the status effects (CHR_STATUS_PARAM, the one base with virtual
// operations), the skill list (CHR_SKILL), the enmity list (TARGET_ENMITY),
// the map-object part (CChr), the action record (CChrAtk), the turn record
// (CChrTurn), the registered effects (CChrRegEfc), the movement data
// (CMoveData) and the cursor control (CChrCurCtrl). PC_CHR adds the dash
// control, the equipment and the player's own values; SUP_CHR one held item;
// ENEMY_CHR nothing.
#pragma once

#include <cstdint>

#include "GameLayer/chr/ChrAtk.h"
#include "GameLayer/chr/ChrEnmity.h"
#include "GameLayer/chr/ChrParts.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatusEffects.h"
#include "GameLayer/item/ItemRecord.h"

class ItemBox;

// ChrKind
enum : std::uint8_t { kChrNone = 0, kChrPlayer = 1, kChrSupport = 2, kChrEnemy = 3 };

// The items whose statistics a character adds to its own: the player's
// weapon and the accessories it wears, a support's held item, nothing for an
// enemy.
struct CharacterGear {
    const ItemRecord* items[5] = {};
    int count = 0;
    std::int32_t ability50Count = 0; // supports fallen during the run, for item ability 50
};

class CHR_BASE : public PARAM_BASE,
                 public CHR_STATUS_PARAM,
                 public CHR_SKILL,
                 public TARGET_ENMITY,
                 public CChr,
                 public CChrAtk,
                 public CChrTurn,
                 public CChrRegEfc,
                 public CMoveData,
                 public CChrCurCtrl {
public:
    static constexpr std::size_t kNameSize = 64;
    static constexpr int kStayCounters = 6;
    static constexpr int kHitMarks = 150;
    static constexpr std::size_t kTargetDataSize = 124;
    static constexpr std::size_t kAiScratchSize = 828;
    static constexpr std::size_t kLifeWorkSize = 512;
    static constexpr int kAiShorts = 22;
    static constexpr std::uint64_t kMaxBaseHp = 1000000000000ull;
    static constexpr std::uint64_t kMaxOmoi = 99999999;

    CHR_BASE();
    ~CHR_BASE() override = default;
    CHR_BASE(const CHR_BASE&) = default;
    CHR_BASE& operator=(const CHR_BASE&) = default;

    // ---- status effects with the character's rules ----
    // Removes the effect, stops its visual on this character, and drops the
    // id from the pending visuals in every case.
    bool RemoveEffect(int id) override;
    // The resistance rules of the character's kind first, then the voice of
    // a new ailment; an added effect starts its visual on this character.
    bool AddEffect(int id, std::int16_t value, std::int16_t turns, std::int16_t clearKey) override;
    // Ticks with this character current; the end of its last ailment plays voice 22.
    void TickEffects(int clearKey) override;
    bool CureEffects() override;
    bool AddDownEffects(std::int16_t value, std::int16_t turns, std::int16_t clearKey) override;
    bool AddUpEffects(std::int16_t value, std::int16_t turns, std::int16_t clearKey) override;
    // As AddEffect, but the visual waits in the pending list.
    bool AddEffectListed(int id, std::int16_t value, std::int16_t turns, std::int16_t clearKey);
    // Starts the pending visuals in list order and empties the list.
    void StartListedEffects();
    // Empties the pending visuals without starting them (a phase of the
    // turn order begins).
    void ClearStatusEffects();
    // UpdateEffectChanges, then the visual of every icon effect, lowest first.
    void RefreshEffectVisuals();

    // ---- hit points, magic points, statistics ----
    // Stores the hit points within 0..GetMaxHp (the player's losses with
    // absorb 1 are taken from the omoi points first); returns the maximum.
    // The value is read as signed, so a hit may pass a value below 0.
    virtual std::uint64_t SetHp(std::uint64_t value, std::int32_t absorb);
    virtual std::int32_t SetMp(std::int32_t value, std::int32_t absorb);
    // The hit points, lowered to the maximum when above it.
    virtual std::uint64_t GetHp();
    // With gear, the items' bonuses are added and the result kept to 1..9999.
    virtual std::uint64_t GetMaxHp();
    virtual std::int32_t GetMp();
    virtual std::int32_t GetMaxMp();
    // With gear, the items' statistics, masteries and bonuses are added and
    // the result kept to 0..999.
    virtual std::int32_t GetAtk();
    virtual std::int32_t GetInt();
    virtual std::int32_t GetDef();
    virtual std::int32_t GetRes();
    virtual std::int32_t GetSpd();
    virtual std::int32_t GetCap();

    std::uint64_t GetOmoi() const { return omoi; }
    // Stores the omoi points within 0..99,999,999; with notify 1 a store of 0
    // breaks them.
    void SetOmoi(std::uint64_t value, std::int32_t notify);
    void AddOmoi(std::uint64_t amount, bool playSound);
    // The hit points the player would keep after SetHp (value, 1); value for
    // others. Read as signed like SetHp.
    std::uint64_t PreviewHpAfterLoss(std::uint64_t value) const;
    // Hit points regained this turn; the player's and a support's fraction carries.
    std::int32_t GetRegenAmount();
    void RegenMpByAbility70();
    // Value k of a skill record; the same only when the skill is held.
    std::int16_t GetSkillStatValue(int k, int skillId) const;
    std::int16_t GetHeldSkillStatValue(int k, int skillId) const;
    // The value for statistic kind k of the character's ability a (0 without it).
    std::int32_t GetAbilityValue(int a, int k) const;
    // The weapon-mastery part of an item's statistic k.
    std::int32_t GetMasteryBonus(int k, const ItemRecord& item) const;
    // The skill-ability modifiers of statistic kind k, added to rate and add.
    void CollectSkillModifiers(int k, std::int64_t& rate, std::int64_t& add);

    // ---- trivial accessors ----
    const char* GetName() const { return name; }
    // Copies at most 63 bytes and terminates; null is ignored.
    void SetName(const char* text);
    int GetKind() const { return kind; }
    // 5 and above store 0.
    void SetKind(int value);
    void SetRegenBonus(float value);
    float GetRegenBonus() const { return regenBonus; }
    std::uint64_t GetBaseMaxHp() const { return baseMaxHp; }
    // 0 stores 1; above 1,000,000,000,000 stores that.
    void SetBaseMaxHp(std::uint64_t value);
    std::int32_t GetBaseMaxMp() const { return baseMaxMp; }
    // At most 0 stores 1; above 9999 stores 9999.
    void SetBaseMaxMp(std::int32_t value);
    std::uint32_t GetFloorWork() const { return floorWork; }
    void SetFloorWork(std::uint32_t value) { floorWork = value; }
    int GetStayCounter(int i) const { return i >= 0 && i < kStayCounters ? stayCounters[i] : 0; }
    void SetStayCounter(int i, int v)
    {
        if (i >= 0 && i < kStayCounters)
            stayCounters[i] = static_cast<std::int16_t>(v);
    }
    int GetSurvivalFlag() const { return survivalFlag; }
    void SetSurvivalFlag(int v) { survivalFlag = static_cast<std::uint8_t>(v); }
    int GetChainCounter() const { return chainCounter; }
    void SetChainCounter(int v) { chainCounter = static_cast<std::uint16_t>(v); }
    std::uint64_t GetChainWork() const;
    void SetChainWork(std::uint64_t v);
    int GetComboCounter() const { return comboCounter; }
    void SetComboCounter(int v) { comboCounter = static_cast<std::uint16_t>(v); }
    int GetTurnFlag() const { return turnFlag; }
    void SetTurnFlag(int v) { turnFlag = static_cast<std::uint8_t>(v); }
    // Mark i (0 outside 0..149; a store outside is ignored).
    int GetHitMark(int i) const { return i >= 0 && i < kHitMarks ? hitMarks[i] : 0; }
    void SetHitMark(int i, int v)
    {
        if (i >= 0 && i < kHitMarks)
            hitMarks[i] = static_cast<std::uint8_t>(v);
    }
    float GetShadowSize() const { return shadowSize; }
    void SetShadowSize(float v) { shadowSize = v; }
    int HasShadow() const { return hasShadow; }
    void SetHasShadow(int v) { hasShadow = v; }
    float GetModelScale() const { return modelScale[0]; }
    void GetModelScale3(float* x, float* y, float* z) const;
    void SetModelScale(float x) { modelScale[0] = x; }
    // Each out may be null.
    void GetModelOffset(float* x, float* y, float* z) const;
    void SetModelOffset(float x, float y, float z);
    void GetColor(float* r, float* g, float* b, float* a) const;
    int GetMotion() const { return motion; }
    void SetMotion(int v) { motion = v; }
    int GetChrId() const { return chrId; }
    void SetChrId(int v) { chrId = static_cast<std::uint16_t>(v); }
    void GetModelVector(float* x, float* y, float* z) const;
    void SetModelVector(float x, float y, float z);
    int GetBodySize() const { return static_cast<std::uint16_t>(bodySize); }
    // Stores the 16-bit value sign-extended.
    void SetBodySize(int v) { bodySize = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(v))); }
    int GetState() const { return state; }
    void SetState(int v) { state = static_cast<std::int16_t>(v); }
    int GetAiProgram() const { return aiProgram; }
    void SetAiProgram(int v) { aiProgram = static_cast<std::int16_t>(v); }
    CHR_BASE* GetTarget() const { return target; }
    void SetTarget(CHR_BASE* chr) { target = chr; }
    // The action record's target cell (CChrAtk) beside the target character.
    using CChrAtk::GetTarget;
    using CChrAtk::SetTarget;
    void* GetTargetPtr() const { return targetRef; }
    void SetTargetPtr(void* p) { targetRef = p; }
    int GetAiSubMode() const { return aiSubMode; }
    void SetAiSubMode(int v) { aiSubMode = v; }
    int GetThinkCount() const { return thinkCount; }
    void SetThinkCount(int v) { thinkCount = v; }
    int GetMoveAi() const { return moveAi; }
    void SetMoveAi(int v) { moveAi = v; }
    int IsEngaged() const { return engaged; }
    void SetEngaged(int v) { engaged = static_cast<std::int16_t>(v); }
    const std::uint8_t* GetTargetData() const { return targetData; }
    std::uint8_t* GetTargetData() { return targetData; }
    // Copies 124 bytes; null is ignored.
    void SetTargetData(const std::uint8_t* block);
    CHR_BASE* GetLinkedChr() const { return linkedChr; }
    void SetLinkedChr(CHR_BASE* chr) { linkedChr = chr; }
    // Stored from 16 bits zero-extended, read as 16 bits signed.
    int GetCurrentSkill() const { return static_cast<std::int16_t>(currentSkill); }
    void SetCurrentSkill(int v) { currentSkill = static_cast<std::uint16_t>(v); }
    int GetNoGridFlag() const { return noGrid; }
    void SetNoGridFlag(int v) { noGrid = static_cast<std::uint8_t>(v); }
    int GetCycleWork() const { return cycleWork; }
    void SetCycleWork(int v) { cycleWork = static_cast<std::int16_t>(v); }
    int GetMaxHpBonus() const { return maxHpBonus; }
    // Adds, then clamps to -9999..9999.
    void AddMaxHpBonus(int n);
    int GetHpRegen() const { return hpRegen; }
    void SetHpRegen(int v) { hpRegen = static_cast<std::int16_t>(v); }
    int GetMaxMpBonus() const { return maxMpBonus; }
    void SetMaxMpBonus(int v) { maxMpBonus = static_cast<std::int16_t>(v); }
    int IsPendingDeath() const { return pendingDeath ? 1 : 0; }
    void SetPendingDeath(bool v) { pendingDeath = v ? 1 : 0; }

    // Training parameters: the setters clamp to 0..9999.
    int GetStrength() const { return training[0]; }
    int GetMind() const { return training[1]; }
    int GetTechnique() const { return training[2]; }
    int GetCharm() const { return training[3]; }
    int GetSense() const { return training[4]; }
    int GetAgility() const { return training[5]; }
    void SetStrength(int v) { SetTraining(0, v); }
    void SetMind(int v) { SetTraining(1, v); }
    void SetTechnique(int v) { SetTraining(2, v); }
    void SetCharm(int v) { SetTraining(3, v); }
    void SetSense(int v) { SetTraining(4, v); }
    void SetAgility(int v) { SetTraining(5, v); }
    // Add n, cap at 9999 (no lower clamp), and report the gain to the
    // progress record as growth index 0..5.
    void AddStrength(int n) { AddTraining(0, n); }
    void AddMind(int n) { AddTraining(1, n); }
    void AddTechnique(int n) { AddTraining(2, n); }
    void AddCharm(int n) { AddTraining(3, n); }
    void AddSense(int n) { AddTraining(4, n); }
    void AddAgility(int n) { AddTraining(5, n); }
    int GetTraining(int j) const { return j >= 0 && j < 6 ? training[j] : 0; }
    void SetTraining(int j, int v);
    void AddTraining(int j, int n);
    int GetStamina() const { return stamina; }
    void SetStamina(int v);
    void AddStamina(int n);
    void ReduceStamina(int n);
    int GetOmoiBroken() const { return omoiBroken; }
    // For the player, 1 also sets game flag 315 and anything else clears it.
    void SetOmoiBroken(int v);
    int GetHeart() const { return heart; }
    // Below 0 stores 0; 100 and more store 100 after achievement trigger 24.
    void SetHeart(int n);
    void AddHeart(int n);
    void ReduceHeart(int n);
    int GetEnemyWork(int i) const { return i >= 0 && i < 3 ? enemyWork[i] : 0; }
    void SetEnemyWork(int i, int v)
    {
        if (i >= 0 && i < 3)
            enemyWork[i] = v;
    }
    int GetActionPhase() const { return aiActionPhase; }
    void SetActionPhase(int v) { aiActionPhase = static_cast<std::int16_t>(v); }
    int GetRangeTable() const { return rangeTable; }
    void SetRangeTable(int v) { rangeTable = static_cast<std::int16_t>(v); }
    std::uint8_t* GetAiScratch() { return aiScratch; }
    int IsEventControlled() const { return eventControlled; }
    void SetEventControlled(int v) { eventControlled = v; }
    int GetActionWork() const { return actionWork; }
    void SetActionWork(int v) { actionWork = v; }
    int IsMine() const { return isMine; }
    void SetMine(int v) { isMine = v; }
    int HasLifeLimit() const { return hasLifeLimit; }
    void SetLifeLimit(int v) { hasLifeLimit = v; }
    int GetAiFlag() const { return aiFlag; }
    void SetAiFlag(int v) { aiFlag = v; }
    CHR_BASE* GetParentPart() const { return parentPart; }
    void SetParentPart(CHR_BASE* chr) { parentPart = chr; }
    CHR_BASE* GetNextPart() const { return nextPart; }
    void SetNextPart(CHR_BASE* chr) { nextPart = chr; }
    int IsGhost() const { return isGhost; }
    int GetTurnValue() const { return turnValue; }
    void SetTurnValue(int v) { turnValue = static_cast<std::int16_t>(v); }
    int GetSpecialDrop() const { return specialDrop; }
    void SetSpecialDrop(int v) { specialDrop = v; }
    int GetEnemyPhaseWork() const { return enemyPhaseWork; }
    void SetEnemyPhaseWork(int v) { enemyPhaseWork = v; }
    int GetEnemyStepWork() const { return enemyStepWork; }
    void SetEnemyStepWork(int v) { enemyStepWork = v; }
    std::uint32_t GetAiWork() const { return aiWork; }
    void SetAiWork(std::uint32_t v) { aiWork = v; }
    int GetRecordParam() const { return recordParam; }
    void SetRecordParam(int v) { recordParam = static_cast<std::int16_t>(v); }
    int GetAiWork2() const { return aiWork2; }
    void SetAiWork2(int v) { aiWork2 = static_cast<std::int16_t>(v); }
    int GetEnemyStepWork2() const { return enemyStepWork2; }
    void SetEnemyStepWork2(int v) { enemyStepWork2 = v; }
    int GetBattleByte() const { return battleByte; }
    void SetBattleByte(int v) { battleByte = static_cast<std::uint8_t>(v); }
    int GetFaction() const { return faction; }
    void SetFaction(int v) { faction = static_cast<std::uint8_t>(v); }
    int GetHitGroup() const { return hitGroup; }
    void SetHitGroup(int v) { hitGroup = static_cast<std::uint8_t>(v); }
    std::uint64_t GetBattleValue() const;
    void SetBattleValue(std::uint32_t lo, std::uint32_t hi);
    std::uint8_t* GetLifeWork() { return lifeWork; }
    const std::uint8_t* GetLifeWork() const { return lifeWork; }
    int GetAiShort(int i) const { return i >= 0 && i < kAiShorts ? aiShorts[i] : 0; }
    void SetAiShort(int i, int v)
    {
        if (i >= 0 && i < kAiShorts)
            aiShorts[i] = static_cast<std::int16_t>(v);
    }
    // The last four AI counters.
    int GetActionTurnCount() const { return aiShorts[18]; }
    void SetActionTurnCount(int v) { aiShorts[18] = static_cast<std::int16_t>(v); }
    int GetActionTurnWork() const { return aiShorts[19]; }
    void SetActionTurnWork(int v) { aiShorts[19] = static_cast<std::int16_t>(v); }
    int GetActionFrame() const { return aiShorts[20]; }
    void SetActionFrame(int v) { aiShorts[20] = static_cast<std::int16_t>(v); }
    int GetAiRangeBase() const { return aiShorts[21]; }
    void SetAiRangeBase(int v) { aiShorts[21] = static_cast<std::int16_t>(v); }
    int GetEnemyStepWork3() const { return enemyStepWork3; }
    void SetEnemyStepWork3(int v) { enemyStepWork3 = v; }
    int GetHighlight() const { return highlight; }
    void SetHighlight(int v) { highlight = v; }
    // The map-object cell plus the part offset; each out may be null.
    void GetPartCell(int* x, int* y) const;
    void SetPartOffset(int x, int y);
    int GetAiWork3() const { return aiWork3; }
    void SetAiWork3(int v) { aiWork3 = v; }
    int GetAiWork4() const { return aiWork4; }
    void SetAiWork4(int v) { aiWork4 = v; }
    int GetAiAction() const { return aiAction; }
    void SetAiAction(int v) { aiAction = v; }
    int GetAiPattern() const { return aiPattern; }
    void SetAiPattern(int v) { aiPattern = v; }
    // The map-object kind (1 player, 2 support, 3 enemy, 4..8 objects).
    int GetObjKind() const { return objKind; }
    void SetObjKind(int v) { objKind = static_cast<std::uint16_t>(v); }
    int IsActive() const { return active; }
    void SetActive(int v) { active = v; }
    int GetModelValue() const { return modelValue; }
    void SetModelValue(int v) { modelValue = static_cast<std::int16_t>(v); }

    // The turn record's active flag.
    int IsTurnActive() const { return turnState; }
    // Activating (1) first ends the chain of the last turn when turnFlag is
    // set and regains magic points by ability 70 while the turn is held.
    virtual void SetTurnActive(int a);
    // The action record's spawn kind is 2 (a summoned follower).
    bool IsSummoned() const { return spawnKind == 2; }
    // Bytes of this character's status record.
    int GetStatusByte233() const;
    int GetStatusByte236() const;
    int GetAttackType() const;

    // ---- set-up, reset and clears ----
    // The full state reset every set-up starts with.
    void ResetState();
    // maxHpBonus 0, hpRegen clamped, the set-skill block cleared, ResetState.
    void PrepareSetup();
    // Empty name, kind 0, the bonuses doubled, the skill list zeroed, ResetState.
    virtual void ResetForCycle();
    // Clears the counters of a dungeon run.
    void ClearRunCounters();
    // Re-initialises this record as a new player (it must be a PC_CHR).
    void InitAsPlayer();

    // Own fields, in order. Widths are those of the stored character.
    char name[kNameSize] = {};
    std::uint8_t kind = 0;
    float regenBonus = 0.0f;
    std::uint64_t baseMaxHp = 1;
    std::uint64_t hp = 0;
    std::int32_t baseMaxMp = 1;
    std::int32_t mp = 0;
    std::uint32_t floorWork = 0;
    std::int16_t stayCounters[kStayCounters] = {};
    std::uint8_t survivalFlag = 0;
    std::uint16_t chainCounter = 0;
    std::int32_t chainWork[2] = {};
    std::uint16_t comboCounter = 0;
    std::uint8_t turnFlag = 0;
    std::uint8_t hitMarks[kHitMarks] = {};
    float shadowSize = 0.0f;
    std::int32_t hasShadow = 1;
    float modelScale[3] = {1.0f, 1.0f, 1.0f};
    float modelOffset[3] = {};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t motion = 0;
    std::uint16_t chrId = 0;
    float modelVector[3] = {};
    std::uint32_t bodySize = 0;
    std::int16_t aiProgram = 0;
    CHR_BASE* target = nullptr;
    void* targetRef = nullptr;
    std::int32_t aiSubMode = 0;
    std::int32_t thinkCount = 0;
    std::int32_t moveAi = 0;
    std::int16_t engaged = 0;
    std::uint8_t targetData[kTargetDataSize] = {};
    CHR_BASE* linkedChr = nullptr;
    std::int32_t currentSkill = 0;
    std::uint8_t noGrid = 0;
    std::int16_t cycleWork = 0;
    std::int16_t maxHpBonus = 0;
    std::int16_t hpRegen = 0;
    std::int16_t maxMpBonus = 0;
    std::uint8_t pendingDeath = 0;
    std::int32_t training[6] = {}; // strength, mind, technique, charm, sense, agility
    std::int32_t stamina = 0;
    std::uint64_t omoi = 0;
    std::int32_t omoiBroken = 0;
    std::int16_t heart = 0;
    std::int32_t enemyWork[3] = {};
    std::int16_t aiActionPhase = 0;
    std::int16_t rangeTable = 0;
    std::uint8_t aiScratch[kAiScratchSize] = {};
    std::int32_t eventControlled = 0;
    std::int32_t actionWork = 0;
    std::int32_t isMine = 0;
    std::int32_t hasLifeLimit = 0;
    std::int32_t aiFlag = 0;
    CHR_BASE* parentPart = nullptr;
    CHR_BASE* nextPart = nullptr;
    std::int32_t isGhost = 0;
    std::int16_t turnValue = 0;
    std::int32_t specialDrop = 0;
    std::int32_t enemyPhaseWork = 0;
    std::int32_t enemyStepWork = 0;
    std::uint32_t aiWork = 0;
    std::int16_t recordParam = 0;
    std::int16_t aiWork2 = 0;
    std::int32_t enemyStepWork2 = 0;
    std::uint8_t battleByte = 0;
    std::uint8_t faction = 0;
    std::uint8_t hitGroup = 0;
    std::int32_t battleValue[2] = {};
    std::uint8_t lifeWork[kLifeWorkSize] = {};
    std::int16_t aiShorts[kAiShorts] = {};
    std::int32_t enemyStepWork3 = 0;
    std::int32_t highlight = 0;
    std::int32_t partOffset[2] = {};
    std::int32_t aiWork3 = 0;
    std::int32_t aiWork4 = 0;
    std::int32_t aiAction = 0;
    std::int32_t aiPattern = 0;
    // Thrown items. On a flying item object: the character that threw it,
    // its one-cell step and direction, and whether it was picked up from the
    // floor (then the bag loses nothing when it lands) or else its bag entry. On a character an
    // item struck: the thrower and the item id. On a thrower: the done flag,
    // cleared by the throw and set when the item has landed or acted.
    CHR_BASE* thrower = nullptr;
    std::int32_t thrownItemId = 0;
    std::int32_t throwDone = 0;
    std::int32_t throwStep[2] = {};
    std::int32_t throwDirection = 0;
    std::int32_t throwFromFloor = 0;
    std::int32_t throwBagIndex = -1;

protected:
    // The status-effect rules shared by AddEffect and AddEffectListed.
    bool AddEffectWithRules(int id, std::int16_t value, std::int16_t turns, std::int16_t clearKey, bool listVisual);
    // The player's equipment, for the rules that read it (none for others).
    virtual const ItemRecord* EquippedWeapon() const { return nullptr; }
    // The regeneration fraction carried between turns (none for enemies).
    virtual float* RegenFraction() { return nullptr; }
    // The items this character adds to its statistics.
    virtual CharacterGear Gear() const { return {}; }
    // Statistic s of the derived statistics (0 ATK, 1 INT, 2 DEF, 3 RES, 4 SPD, 5 CAP).
    std::int32_t DerivedStatistic(int s);
    // Statistic s (or maximum sum 0 HP, 1 MP) with the gear's parts added.
    std::int32_t WithGear(int s, std::int32_t base);
    std::uint64_t WithGearMaximum(int sum, std::int64_t base) const;
};

// The player.
class PC_CHR : public CHR_BASE, public CDashCtrl {
public:
    static constexpr int kAccessories = 4;
    static constexpr int kConditions = 7;

    PC_CHR() = default;
    PC_CHR(const PC_CHR&) = default;
    PC_CHR& operator=(const PC_CHR&) = default;

    // Runs the extra-action step first; a dash state of 1 keeps the turn closed.
    void SetTurnActive(int a) override;
    void ResetForCycle() override;

    // Sets up the player from player record id.
    void Setup(int id);
    // statGrade[i] from the growth table (i 0..7: HP, MP, ATK, DEF, INT, RES, SPD, CAP).
    void RecomputeStatGrade(int i);

    // Equipment.
    const ItemRecord& GetWeapon() const { return weapon; }
    ItemRecord& GetWeapon() { return weapon; }
    void CopyWeapon(ItemRecord* out) const;
    // Accessory i (0 head, 1 neck, 2 right hand, 3 left hand); null outside.
    ItemRecord* GetAccessory(int i);
    const ItemRecord* GetAccessory(int i) const;
    bool CanUnequipAccessory(int i, ItemBox& box);
    bool UnequipAccessory(int i, ItemBox& box);
    bool CanEquipAccessory(int i, int index, ItemBox& box);
    // Equips the box's item at index on accessory i; an occupied slot swaps,
    // and a swap whose old item the box could not take back is refused.
    bool EquipAccessory(int i, int index, ItemBox& box);
    // Resets every accessory slot that holds an item.
    void ClearAccessories();
    // One linked item per weapon ability 52, to the storage or else the bag.
    void GrantWeaponAbility52();

    // Conditions 0..6 with a counter each.
    bool HasCondition(int n) const;
    int GetConditionCount(int n) const;
    void SetCondition(int n, int count);
    void ClearCondition(int n);
    void ClearConditions();
    void TickConditions();

    int GetStatGrade(int i) const { return i >= 0 && i < 8 ? statGrade[i] : 0; }
    int IsDashing() const { return isDashing; }
    void SetDashing(int v) { isDashing = v; }
    int GetDashCount() const { return dashCount; }
    void SetDashCount(int v) { dashCount = v; }
    // Pushes v as the newest of three.
    void PushMoveHistory(int v);
    int GetMoveHistory(int i) const { return i >= 0 && i < 3 ? moveHistory[i] : 0; }
    int GetDashState() const { return dashState; }
    void SetDashState(int v) { dashState = v; }
    int GetReviveCount() const { return reviveCount; }
    void SetReviveCount(int v) { reviveCount = static_cast<std::int16_t>(v); }
    int GetExtraActions() const { return extraActions; }
    void SetExtraActions(int v) { extraActions = v; }
    int GetAbility50Count() const { return ability50Count; }
    void SetAbility50Count(int v) { ability50Count = v; }
    int GetPlayerFlag(int i) const { return i >= 0 && i < 2 ? playerFlags[i] : 0; }
    void SetPlayerFlag(int i, int v)
    {
        if (i >= 0 && i < 2)
            playerFlags[i] = static_cast<std::int16_t>(v);
    }
    float GetUpdateWork(int i) const { return i >= 0 && i < 2 ? updateWork[i] : 0.0f; }
    void SetUpdateWork(int i, float v)
    {
        if (i >= 0 && i < 2)
            updateWork[i] = v;
    }
    std::uint8_t* GetDashBlock() { return dashBlock; }
    int GetFloorWork2() const { return floorWork2; }
    void SetFloorWork2(int v) { floorWork2 = v; }
    int GetOmoiSavedMark() const { return omoiSavedMark; }
    void SetOmoiSavedMark(int v) { omoiSavedMark = static_cast<std::uint8_t>(v); }
    int GetOmoiArmedMark() const { return omoiArmedMark; }
    void SetOmoiArmedMark(int v) { omoiArmedMark = static_cast<std::uint8_t>(v); }
    std::uint64_t GetOmoiSaved() const { return omoiSaved; }
    void SetOmoiSaved(std::uint64_t v) { omoiSaved = v; }
    int GetFloorWork3(int i) const { return i >= 0 && i < 6 ? floorWork3[i] : 0; }
    void SetFloorWork3(int i, int v)
    {
        if (i >= 0 && i < 6)
            floorWork3[i] = v;
    }
    int GetFloorWork4() const { return floorWork4; }
    void SetFloorWork4(int v) { floorWork4 = static_cast<std::uint8_t>(v); }
    int GetFloorWork5() const { return floorWork5; }
    void SetFloorWork5(int v) { floorWork5 = v; }
    float GetRegenFraction() const { return regenFraction; }

    // Own fields after the dash control, in order.
    std::int16_t playerFlags[2] = {};
    float regenFraction = 0.0f;
    std::int32_t isDashing = 0;
    std::int32_t dashCount = 0;
    float updateWork[2] = {};
    std::int32_t moveHistory[3] = {}; // newest first
    std::uint8_t dashBlock[168] = {};
    std::int32_t extraActions = 0;
    std::int32_t floorWork2 = 0;
    ItemRecord weapon;
    ItemRecord accessories[kAccessories];
    std::uint8_t conditions = 0;
    std::uint8_t conditionCounters[kConditions] = {};
    std::int32_t ability50Count = 0;
    std::int16_t reviveCount = 0;
    std::int16_t statGrade[8] = {};
    std::uint8_t omoiSavedMark = 0; // 1 while item 295 is worn as an accessory
    std::uint8_t omoiArmedMark = 0;
    std::uint64_t omoiSaved = 0;
    std::int32_t floorWork3[6] = {}; // element 5: the arrival value
    std::uint8_t floorWork4 = 0;     // 1 once the exit prompt of the cell was shown
    std::int32_t dashState = 0;
    std::int32_t floorWork5 = 0; // forced-wait turns

protected:
    const ItemRecord* EquippedWeapon() const override { return &weapon; }
    float* RegenFraction() override { return &regenFraction; }
    CharacterGear Gear() const override;
};

// A support character.
class SUP_CHR : public CHR_BASE {
public:
    SUP_CHR() = default;
    SUP_CHR(const SUP_CHR&) = default;
    SUP_CHR& operator=(const SUP_CHR&) = default;

    // Sets up the support from support record id; the name stays.
    void Setup(int id);
    // Rebuilds this record from a stored player (mode 1: the progress
    // record's, mode 0: the current player).
    void SetupAsGhost(int mode);

    const ItemRecord& GetItem() const { return item; }
    ItemRecord& GetItem() { return item; }
    int GetSupFlag(int i) const { return i >= 0 && i < 2 ? supFlags[i] : 0; }
    int GetSupWork() const { return supWork; }
    void SetSupWork(int v) { supWork = v; }
    float GetRegenFraction() const { return regenFraction; }

    std::int16_t supFlags[2] = {};
    float regenFraction = 0.0f;
    std::int32_t supWork = 0;
    std::int16_t supWork2 = 0;
    std::uint8_t supWork3 = 0;
    ItemRecord item; // the held item
    std::uint8_t supFlag = 0;

protected:
    float* RegenFraction() override { return &regenFraction; }
    CharacterGear Gear() const override;
};

// An enemy: CHR_BASE's operations exactly.
class ENEMY_CHR : public CHR_BASE {};
