// The target context's record and its accessors; the aiming steps, which
// read the pad, are in SkillTargetAim.cpp.
#include "GameLayer/battle/SkillTarget.h"

#include <algorithm>
#include <iterator>

#include "GameLayer/chr/ChrBase.h"

namespace {

// Holds the one record that describes the aiming of a skill and gives the rest of the game access
// to it. Target cell and cursor are separate: setting the cell leaves the shown cursor where it
// was until Begin or ResetCursor copies the cell over. The target cell therefore has to be set
// before Begin, which also fixes the user's cell as the origin of the aim.
SkillTargetRecord record;

} // namespace

SkillTargetRecord& skillTargetRecord()
{
    return record;
}

void SkillTargetContext::Clear()
{
    record.skillId = 0;
    record.targetZ = 0;
    std::fill(std::begin(record.candidateX), std::end(record.candidateX), 0);
    std::fill(std::begin(record.candidateZ), std::end(record.candidateZ), 0);
    record.candidateCount = 0;
    std::fill(std::begin(record.hitX), std::end(record.hitX), 0);
    std::fill(std::begin(record.hitZ), std::end(record.hitZ), 0);
    record.hitCount = 0;
    // Resolve returns at once while this is 1, so a new aim depends on it being cleared.
    record.active = 0;
    record.locked = 0;
}

void SkillTargetContext::SetSkill(int id)
{
    record.skillId = static_cast<std::uint16_t>(id);
}

int SkillTargetContext::GetSkill()
{
    return record.skillId;
}

void SkillTargetContext::SetEntryIndex(int index)
{
    record.entryIndex = static_cast<std::int16_t>(index);
}

int SkillTargetContext::GetEntryIndex()
{
    return record.entryIndex;
}

void SkillTargetContext::SetTargetCell(int x, int z)
{
    record.targetX = x;
    record.targetZ = z;
}

void SkillTargetContext::GetTargetCell(int* x, int* z)
{
    if (!x)
        return;
    *x = record.targetX;
    if (z)
        *z = record.targetZ;
}

void SkillTargetContext::Begin(CHR_BASE* user)
{
    record.user = user;
    // A null user gives the origin (0, 0).
    record.userX = user ? user->cellX : 0;
    record.userZ = user ? user->cellZ : 0;
    record.candidateCount = 0;
    record.hitCount = 0;
    ResetCursor();
}

void SkillTargetContext::ResetCursor()
{
    record.cursorState = 0;
    record.cursorFrame = 0;
    record.cursorX = record.startX = record.goalX = static_cast<float>(record.targetX);
    record.cursorZ = record.startZ = record.goalZ = static_cast<float>(record.targetZ);
}

int SkillTargetContext::GetHitCount()
{
    return record.hitCount;
}

int SkillTargetContext::GetHitX(int i)
{
    // The index is checked against the array size, not hitCount. Begin resets only the count, so
    // entries past it can still hold cells of an earlier aim.
    return record.hitX[i >= 0 && i < SkillTargetRecord::kHits ? i : 0];
}

int SkillTargetContext::GetHitZ(int i)
{
    return record.hitZ[i >= 0 && i < SkillTargetRecord::kHits ? i : 0];
}

bool SkillTargetContext::IsActive()
{
    return record.active != 0;
}

void SkillTargetContext::SetActive(int value)
{
    record.active = value;
}

bool SkillTargetContext::IsResolvedByScan()
{
    return record.resolvedByScan != 0;
}

void SkillTargetContext::Lock()
{
    // A flag, not a counter: one Unlock undoes several calls.
    record.locked = 1;
}

void SkillTargetContext::Unlock()
{
    record.locked = 0;
}

void SkillTargetContext::GetTargetPos(float* x, float* z)
{
    if (x)
        *x = record.cursorX;
    if (z)
        *z = record.cursorZ;
}

void SkillTargetContext::SetCursorPos(float x, float z)
{
    // Moves only the shown cursor; a running glide overwrites it on its next frame.
    record.cursorX = x;
    record.cursorZ = z;
}

const SkillTargetRecord& SkillTargetContext::Record()
{
    return record;
}

void SkillTargetContext::ResetAll()
{
    record = SkillTargetRecord{};
}
