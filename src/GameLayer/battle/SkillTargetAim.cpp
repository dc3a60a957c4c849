// The aiming steps of the skill target context: the cursor's moves and
// glide, confirmation with its placement tests, and the hand-over of the hit
// enemies to the battle object.
#include "GameLayer/battle/SkillTarget.h"

#include <algorithm>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/NumberText.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

using namespace battle_rules;

namespace {

// Moves the aim, checks the confirmation and fixes the targets, all on the record shared with the
// accessors. Update turns pad input into steps of the target cell, which the shown cursor then
// follows. CanConfirm decides whether this frame's press is accepted, and Resolve asks it again
// before it scans the hit row and passes the enemies found to the battle object. Begin must have
// run first, because the steps are measured from the user's cell it stored and the hits are
// appended from the count it reset.
SkillTargetRecord& aimRecord = skillTargetRecord();

constexpr int kSkillTable = 1;
constexpr int kNoTargetRow = 4;
constexpr int kCandidateRow = 20;
constexpr int kEnemyOccupant = 3;
constexpr int kCursorSound = 2;
constexpr int kPlacementText = 662;
constexpr int kPushAsideAbility = 146;
constexpr int kPlayerMover = 1;
// Walls stop the line to the target; marks do not.
constexpr int kLineWalkType = 1;

struct AimBytes {
    int hitRow;
    int aimRow;
    int aimFree;
    int aimCheck;
    int placeA;
    int placeB;
    int abilityKey;
};

AimBytes aimBytes()
{
    SkillRecord skill = skillGetRecord(aimRecord.skillId);
    return {skill.u8(167), skill.u8(168), skill.u8(170), skill.u8(171), skill.s16(178), skill.s16(180),
            skill.abilityKey()};
}

// Offset i of range table 1 at (row, line); false when it is not there.
bool rowOffset(int row, int line, int i, int* dx, int* dz)
{
    std::int16_t first = 0;
    std::int16_t second = 0;
    if (!dataTableGetCell(dataTableGet(kSkillTable), static_cast<std::uint32_t>(row), line,
                          static_cast<std::uint32_t>(i), &first, &second))
        return false;
    // A row can have empty cells, marked by a sentinel in either half; callers skip these and go
    // on with the next index.
    if (first == kDataTableEmptyCell || second == kDataTableEmptyCell)
        return false;
    *dx = first;
    *dz = second;
    return true;
}

int rowCount(int row, int line)
{
    return dataTableCountFilled(dataTableGet(kSkillTable), static_cast<std::uint32_t>(row), line);
}

bool rowHolds(int row, int line, int dx, int dz)
{
    const int n = rowCount(row, line);
    for (int i = 0; i < n; ++i) {
        int ox = 0;
        int oz = 0;
        // The lookup must succeed before the comparison, otherwise the zeroes in ox and oz would
        // pass for a real offset (0, 0).
        if (rowOffset(row, line, i, &ox, &oz) && ox == dx && oz == dz)
            return true;
    }
    return false;
}

int playerFacing()
{
    return dirFromAngle(chrGetPlayer()->facing);
}

bool confirmPressed()
{
    if (VxPad_IsTriggered(nullptr, controlSchemeButtonA()))
        return true;
    // A pointer press counts only if neither of these two pad bits was triggered in the same
    // frame.
    return VxPad_GetPointer()->pressed[0] != 0 && !VxPad_IsTriggered(nullptr, 0x200) &&
           !VxPad_IsTriggered(nullptr, 0x100);
}

// The push-aside skill may aim at a small enemy next to a cell it could be
// pushed to: the eight neighbours in order, a 2x2 body stepped on (at most
// twice) until its block no longer covers the target cell.
bool pushAsideRoom()
{
    CHR_BASE* enemy = dunGetCellOccupantKind(aimRecord.targetZ, aimRecord.targetX) == kEnemyOccupant
                          ? dunGetCellChr(aimRecord.targetZ, aimRecord.targetX)
                          : nullptr;
    if (!enemy || chrIsVorlanthEnemy(enemy) || enemy->HasEffect(32))
        return false;
    const bool large = enemy->GetBodySize() != 0;
    auto covers = [&](int x, int z) {
        // A large body fills x..x + 1 and z..z + 1 from its own cell. For a small enemy this is
        // always false, so only the adjacent cell itself is tried.
        return large && aimRecord.targetX >= x && aimRecord.targetX <= x + 1 && aimRecord.targetZ >= z && aimRecord.targetZ <= z + 1;
    };
    static constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& step : kNeighbours) {
        int x = enemy->cellX + step[0];
        int z = enemy->cellZ + step[1];
        // With a large enemy at (5, 5) and the target at (6, 6), the step (1, 0) first gives (6,
        // 5), which still covers the target, and then (7, 5), which does not.
        for (int extra = 0; extra < 2 && covers(x, z); ++extra) {
            x += step[0];
            z += step[1];
        }
        if (covers(x, z))
            continue;
        if (mapCanMoveChr(x, z, x, z, *enemy, 0, 0, 0))
            return true;
    }
    return false;
}

} // namespace

void SkillTargetContext::Update()
{
    const AimBytes aim = aimBytes();
    // The pad is read only while the cursor is idle. A step accepted on one frame glides during
    // the next five, so the following step can be taken on the sixth.
    if (aimRecord.cursorState == 0) {
        int dx = 0;
        int dz = 0;
        padDirectionStep(VxPad_IsHeld(nullptr, 0xF), &dx, &dz);
        const int x = aimRecord.targetX + dx;
        const int z = aimRecord.targetZ + dz;
        // The new cell is judged by its offset from the user's cell, not from the current target.
        // With the user at (10, 10) and the target at (10, 12), a step of +1 in z needs the offset
        // (0, 3) in the row. A refused step changes nothing and makes no sound.
        if ((dx != 0 || dz != 0) && rowHolds(aim.aimRow, playerFacing(), x - aimRecord.userX, z - aimRecord.userZ)) {
            aimRecord.startX = static_cast<float>(aimRecord.targetX);
            aimRecord.startZ = static_cast<float>(aimRecord.targetZ);
            // The target cell jumps at once while the shown cursor lags behind, so the highlight
            // below already uses the new cell.
            aimRecord.targetX = x;
            aimRecord.targetZ = z;
            aimRecord.goalX = static_cast<float>(x);
            aimRecord.goalZ = static_cast<float>(z);
            aimRecord.cursorFrame = 0;
            presentation().sndPlaySe(kCursorSound);
            aimRecord.cursorState = 1;
        }
    } else {
        ++aimRecord.cursorFrame;
        const float frame = static_cast<float>(aimRecord.cursorFrame);
        aimRecord.cursorX = lerpByRange(aimRecord.startX, aimRecord.goalX, 0.0f, kGlideFrames, frame);
        aimRecord.cursorZ = lerpByRange(aimRecord.startZ, aimRecord.goalZ, 0.0f, kGlideFrames, frame);
        if (aimRecord.cursorFrame >= kGlideFrames)
            aimRecord.cursorState = 0;
    }

    // The characters the skill would hit are drawn as targets.
    const int n = rowCount(aim.hitRow, 0);
    for (int i = 0; i < n; ++i) {
        int dx = 0;
        int dz = 0;
        if (!rowOffset(aim.hitRow, 0, i, &dx, &dz))
            continue;
        // Whoever stands on the cell is highlighted, not only enemies, and the value is written
        // again on every call.
        if (CHR_BASE* chr = dunGetCellChr(aimRecord.targetZ + dz, aimRecord.targetX + dx))
            chr->CChrCurCtrl::value = 30;
    }
}

bool SkillTargetContext::CanConfirm()
{
    const AimBytes aim = aimBytes();
    // Such a skill needs no aim, so it passes before the glide, the lock and even the button are
    // looked at.
    if (rowCount(aim.aimRow, 0) == 0 && aim.aimFree != 0)
        return true;
    if (aimRecord.cursorState != 0 || aimRecord.locked)
        return false;
    // The button is tested before the placement, so the refusal text appears only on a press and
    // not on every frame of aiming.
    if (!confirmPressed())
        return false;
    if (aim.aimCheck == 0)
        return true;

    const PC_CHR* player = chrGetPlayer();
    bool placeable = false;
    // A value of 100 or more in either field accepts only the player's own cell. Otherwise the
    // cell must be enterable and the line to it clear.
    if (aim.placeA >= 100 || aim.placeB >= 100) {
        placeable = aimRecord.targetX == player->cellX && aimRecord.targetZ == player->cellZ;
    } else {
        placeable = mapCanEnterCell(aimRecord.targetX, aimRecord.targetZ, kPlayerMover) &&
                    wpLineClear(player->cellX, player->cellZ, aimRecord.targetX, aimRecord.targetZ, kLineWalkType, 0);
    }
    // A second chance for the push-aside ability when a field is exactly 100: aiming at an enemy's
    // cell fails the own-cell test above, but passes if that enemy has somewhere to go.
    if (!placeable && aim.abilityKey == kPushAsideAbility && (aim.placeA == 100 || aim.placeB == 100))
        placeable = pushAsideRoom();
    if (placeable)
        return true;
    say(kPlacementText);
    return false;
}

void SkillTargetContext::Resolve()
{
    // Keeps a second call from appending the same targets again.
    if (aimRecord.active == 1)
        return;
    aimRecord.resolvedByScan = 0;
    const AimBytes aim = aimBytes();
    // Finishes with no hits and without asking for a confirmation.
    if (aim.aimRow == kNoTargetRow) {
        aimRecord.hitCount = 0;
        aimRecord.active = 1;
        return;
    }
    if (aim.aimRow == kCandidateRow) {
        for (int i = 0; i < aimRecord.candidateCount && aimRecord.hitCount < SkillTargetRecord::kHits; ++i) {
            if (dunGetCellOccupantKind(aimRecord.candidateZ[i], aimRecord.candidateX[i]) != kEnemyOccupant)
                continue;
            aimRecord.hitX[aimRecord.hitCount] = aimRecord.candidateX[i];
            aimRecord.hitZ[aimRecord.hitCount] = aimRecord.candidateZ[i];
            ++aimRecord.hitCount;
        }
        aimRecord.active = 1;
        return;
    }
    // This reads the pad again, so Resolve has to be called on the same frame as the press. On a
    // refusal active stays unset and the aim continues.
    if (!CanConfirm())
        return;

    // A row may list more enemy cells than the battle object takes: the
    // hit list stops at its 40 targets.
    CBattle& battle = battleGet();
    const int limit = std::min(SkillTargetRecord::kHits, CBattle::kEntries);
    // The hit row is read in the column of the player's facing, so the pattern depends on the way
    // the player is turned.
    const int facing = playerFacing();
    const int n = rowCount(aim.hitRow, facing);
    for (int i = 0; i < n && aimRecord.hitCount < limit; ++i) {
        int dx = 0;
        int dz = 0;
        if (!rowOffset(aim.hitRow, facing, i, &dx, &dz))
            continue;
        const int x = aimRecord.targetX + dx;
        const int z = aimRecord.targetZ + dz;
        if (dunGetCellOccupantKind(z, x) != kEnemyOccupant)
            continue;
        // The running hit count serves as the slot in both the battle object and the hit list,
        // which keeps the two parallel; it may only go up after all of them are written.
        battle.SetTarget(aimRecord.hitCount, dunGetCellChr(z, x));
        battle.SetTargetIndex(aimRecord.hitCount, aimRecord.hitCount);
        aimRecord.hitX[aimRecord.hitCount] = x;
        aimRecord.hitZ[aimRecord.hitCount] = z;
        ++aimRecord.hitCount;
    }
    // A confirmed aim that hits nobody still ends here, with a target count of 0 and the context
    // active.
    battle.SetTargetCount(aimRecord.hitCount);
    aimRecord.active = 1;
    // Set on this path alone, so IsResolvedByScan tells a scanned hit list from the two early
    // endings above.
    aimRecord.resolvedByScan = 1;
}

