#include "GameLayer/AI/EnemySeams.h"

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/Directions.h"

bool enemyPickAdjacentTarget(CHR_BASE* chr, const ChrTargetList& candidates)
{
    if (!chr || candidates.count <= 0 || !candidates.chr[0])
        return false;
    CHR_BASE* target = candidates.chr[0];
    chr->SetTarget(target);
    chr->facing = angleFromDelta(static_cast<float>(target->cellX - chr->cellX),
                                 static_cast<float>(target->cellZ - chr->cellZ));
    return true;
}

int enemyCollectBossAttackCells(CHR_BASE* part, int direction, ChrTargetList* out)
{
    if (!part || !out)
        return 0;
    out->Clear();
    const BodyPattern cells = bodyPattern(part->GetRangeTable(), part->GetTriggerCount(), direction);
    for (int i = 0; i < cells.count; ++i) {
        const int x = part->cellX + cells.dx[i];
        const int z = part->cellZ + cells.dz[i];
        const int kind = dunGetCellOccupantKind(z, x);
        if (kind == 1 || kind == 2)
            out->Add(dunGetCellChr(z, x));
    }
    return out->count;
}

bool enemyTryAdjacentAttack(CHR_BASE*, int)
{
    return false;
}

CHR_BASE* enemyRayTarget(CHR_BASE*, int, int*)
{
    return nullptr;
}

int dirOppositeFacing(const CHR_BASE* chr)
{
    return chr ? (dirFromAngle(chr->facing) + 4) % 8 : 0;
}

int enemyMotionLength(const CHR_BASE*)
{
    return 30;
}

void bossResetActions(CHR_BASE*) {}

void bossDetachHeldParts(CHR_BASE*) {}
