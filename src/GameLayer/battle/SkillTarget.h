// The player's skill-use target context: one static record that the dungeon
// drives while the player aims a skill on the grid.
//
//   Clear; SetSkill (id); SetTargetCell (the user's own cell); Begin (user)
//   Update                    once per frame while aiming
//   CanConfirm / Resolve      on the frame the player confirms
//   IsActive, GetHit*         read by the battle and the skill states
//
// The cursor starts on the user's cell and moves one cell per pad step, but
// only onto offsets of the skill's aiming row (range table 1, row `aimRow`,
// the column of the player's facing) taken from where the user stood when
// aiming began. Each accepted step glides the shown cursor to the new cell
// over 5 frames; confirming is refused while it glides or while the dungeon
// has locked the context. Resolving hands every enemy standing on the cells
// of the skill's hit row around the target to the battle object.
//
// Skill record bytes read: +167 hitRow, +168 aimRow (4: no target needed,
// 20: the candidate list, which is never filled), +170 aimFree, +171
// aimCheck, +178/+180 placeA/placeB, +358 the ability key.
#pragma once

#include <cstdint>

class CHR_BASE;

struct SkillTargetRecord {
    static constexpr int kCandidates = 100;
    static constexpr int kHits = 50;

    std::uint16_t skillId = 0;
    std::int16_t entryIndex = 0;
    std::int32_t targetX = 0, targetZ = 0;
    std::int32_t userX = 0, userZ = 0;
    // Only ever emptied: no step fills it.
    std::int32_t candidateX[kCandidates] = {}, candidateZ[kCandidates] = {};
    std::int32_t candidateCount = 0;
    std::int32_t hitX[kHits] = {}, hitZ[kHits] = {};
    std::int32_t hitCount = 0;
    std::int32_t active = 0;
    std::int32_t resolvedByScan = 0;
    CHR_BASE* user = nullptr;
    std::int32_t cursorState = 0; // 0 idle, 1 gliding
    std::uint8_t locked = 0;
    std::int32_t cursorFrame = 0;
    float cursorX = 0.0f, cursorZ = 0.0f; // the shown position, in cell units
    float startX = 0.0f, startZ = 0.0f;
    float goalX = 0.0f, goalZ = 0.0f;
};

struct SkillTargetContext {
    // The frames one cursor glide lasts.
    static constexpr int kGlideFrames = 5;

    // skillId and targetZ 0; the candidate and hit lists, hitCount, active
    // and locked cleared.
    static void Clear();
    static void SetSkill(int id);
    static int GetSkill();
    static void SetEntryIndex(int index);
    static int GetEntryIndex();
    static void SetTargetCell(int x, int z);
    // Nothing is written when x is null.
    static void GetTargetCell(int* x, int* z);
    // Takes the user and its cell, empties the candidate and hit counts and
    // puts the cursor, still, on the target cell.
    static void Begin(CHR_BASE* user);
    // The cursor still, on the target cell.
    static void ResetCursor();
    // One frame of aiming: a pad step or the glide, then the highlight of
    // the characters the skill would hit.
    static void Update();
    // Whether the player's confirmation this frame is taken; a failed
    // placement test writes text 662 and keeps the player aiming.
    static bool CanConfirm();
    // Fixes the hit list and hands its enemies to the battle object (at
    // most 40, the battle's capacity). Nothing once active.
    static void Resolve();

    static int GetHitCount();
    // Entry 0 for an index outside 0..49.
    static int GetHitX(int i);
    static int GetHitZ(int i);
    static bool IsActive();
    static void SetActive(int value);
    static bool IsResolvedByScan();
    static void Lock();
    static void Unlock();
    // The shown cursor position (either out may be null).
    static void GetTargetPos(float* x, float* z);
    static void SetCursorPos(float x, float z);

    // The record, for the dungeon's skill states and the tests.
    static const SkillTargetRecord& Record();
    // Back to the state at program start.
    static void ResetAll();
};

// The one record (the aiming steps share it with the accessors).
SkillTargetRecord& skillTargetRecord();
