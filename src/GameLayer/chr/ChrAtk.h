// The action record of a character: what it is about to do or is doing as an
// attacker (its attack area rows, the chosen skill or pattern row, the action
// kind the AI switch runs, the target cell, timed-behaviour counters, the
// knock-back distance, great-boss part hit cycles and action-record index).
// A plain record of 16- and 8-bit members with one-line accessors.
#pragma once

#include <cstdint>

class CChrAtk {
public:
    static constexpr int kParamCount = 8;

    // Clears the area, skill, move, target, knock-back, flag, sequence and
    // slot members and sets triggerMode 1; the action kind, cooldown, spawn,
    // turn, action-index, face, hit-cycle members and the parameters stay.
    void Reset();

    int GetRangeRow() const { return rangeRow; }
    void SetRangeRow(int v) { rangeRow = static_cast<std::int16_t>(v); }
    int GetAreaMode() const { return areaMode; }
    void SetAreaMode(int v) { areaMode = static_cast<std::int16_t>(v); }
    int GetFixedDir() const { return fixedDir; }
    void SetFixedDir(int v) { fixedDir = static_cast<std::int16_t>(v); }
    int GetTriggerCount() const { return triggerCount; }
    void SetTriggerCount(int v) { triggerCount = static_cast<std::int16_t>(v); }
    int GetSkillId() const { return skillId; }
    void SetSkillId(int v) { skillId = static_cast<std::int16_t>(v); }
    // Read and written as a signed byte.
    int GetTriggerMode() const { return static_cast<std::int8_t>(triggerMode & 0xFF); }
    void SetTriggerMode(std::int8_t v) { triggerMode = v; }
    int GetActKind() const { return actKind; }
    void SetActKind(int v) { actKind = static_cast<std::int16_t>(v); }
    int GetMoveKind() const { return moveKind; }
    void SetMoveKind(int v) { moveKind = static_cast<std::int16_t>(v); }
    int GetMoveRow() const { return moveRow; }
    void SetMoveRow(int v) { moveRow = static_cast<std::int16_t>(v); }
    // Either out may be null.
    void GetTarget(int* x, int* y) const
    {
        if (x)
            *x = targetX;
        if (y)
            *y = targetY;
    }
    void SetTarget(int x, int y)
    {
        targetX = static_cast<std::int16_t>(x);
        targetY = static_cast<std::int16_t>(y);
    }
    int GetCooldown() const { return cooldown; }
    void SetCooldown(int v) { cooldown = static_cast<std::int16_t>(v); }
    int GetCooldownLength() const { return cooldownLength; }
    void SetCooldownLength(int v) { cooldownLength = static_cast<std::int16_t>(v); }
    int GetSpawnKind() const { return spawnKind; }
    void SetSpawnKind(int v) { spawnKind = static_cast<std::int16_t>(v); }
    int GetTurnCount() const { return turnCount; }
    void SetTurnCount(int v) { turnCount = static_cast<std::int16_t>(v); }
    int GetTurnLimit() const { return turnLimit; }
    void SetTurnLimit(int v) { turnLimit = static_cast<std::int16_t>(v); }
    int GetKnockback() const { return knockback; }
    void SetKnockback(int v) { knockback = static_cast<std::int8_t>(v); }
    int GetActionIndex() const { return actionIndex; }
    void SetActionIndex(int v) { actionIndex = static_cast<std::int8_t>(v); }
    int GetFaceDir() const { return faceDir; }
    void SetFaceDir(int v) { faceDir = static_cast<std::int8_t>(v); }
    int GetActFlag() const { return actFlag; }
    void SetActFlag(int v) { actFlag = static_cast<std::int8_t>(v); }
    int GetAttackSeq() const { return attackSeq; }
    void SetAttackSeq(int v) { attackSeq = static_cast<std::int8_t>(v); }
    int GetSlotIndex() const { return slotIndex; }
    void SetSlotIndex(int v) { slotIndex = static_cast<std::int16_t>(v); }
    int GetHitCycle() const { return hitCycle; }
    void SetHitCycle(int v) { hitCycle = static_cast<std::int8_t>(v); }
    int GetHitCount() const { return hitCount; }
    void SetHitCount(int v) { hitCount = static_cast<std::int8_t>(v); }
    std::int16_t* GetParams() { return params; }
    const std::int16_t* GetParams() const { return params; }

    // Member order and widths are those of the stored character.
    std::int16_t rangeRow = 0;
    std::int16_t areaMode = 0;
    std::int16_t fixedDir = 0;
    std::int16_t triggerCount = 0;
    std::int16_t skillId = 0;
    std::int16_t triggerMode = 0;
    std::int16_t actKind = 0;
    std::int16_t moveKind = 0;
    std::int16_t moveRow = 0;
    std::int16_t targetX = 0;
    std::int16_t targetY = 0;
    std::int16_t cooldown = 0;
    std::int16_t cooldownLength = 0;
    std::int16_t spawnKind = 0;
    std::int16_t turnCount = 0;
    std::int16_t turnLimit = 0;
    std::int8_t knockback = 0;
    std::int8_t actionIndex = 0;
    std::int8_t faceDir = 0;
    std::int8_t actFlag = 0;
    std::int8_t attackSeq = 0;
    std::int16_t slotIndex = 0;
    std::int8_t hitCycle = 0;
    std::int8_t hitCount = 0;
    std::int16_t params[kParamCount] = {};
};
