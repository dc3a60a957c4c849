/*
 * Small helpers for the enemy AI: they aim a character at a target, gather the characters standing
 * on a boss part's attack cells, and turn a facing round.
 */
#include "GameLayer/AI/AiEnemyLinks.h"

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/Directions.h"

bool aiLinkPickTarget(CHR_BASE* chr, const ChrTargetList& candidates)
{
    if (!chr || candidates.count <= 0 || !candidates.chr[0])
        return false;
    // The first candidate is taken, so the order of the list decides.
    CHR_BASE* target = candidates.chr[0];
    chr->SetTarget(target);
    chr->facing = angleFromDelta(static_cast<float>(target->cellX - chr->cellX),
                                 static_cast<float>(target->cellZ - chr->cellZ));
    return true;
}

int aiLinkCollectBossCells(CHR_BASE* part, int direction, ChrTargetList* out)
{
    if (!part || !out)
        return 0;
    out->Clear();
    // The part's trigger count is the row number in its range table.
    const BodyPattern cells = bodyPattern(part->GetRangeTable(), part->GetTriggerCount(), direction);
    for (int i = 0; i < cells.count; ++i) {
        const int x = part->cellX + cells.dx[i];
        const int z = part->cellZ + cells.dz[i];
        const int kind = dunGetCellOccupantKind(z, x);
        // Occupants of kinds 1 and 2 are collected and others ignored; a full list takes no more,
        // so the result is at most 30.
        if (kind == 1 || kind == 2)
            out->Add(dunGetCellChr(z, x));
    }
    return out->count;
}

bool aiLinkTryAdjacentAttack(CHR_BASE*)
{
    return false;
}

CHR_BASE* aiLinkRayTarget(CHR_BASE*, int, int*)
{
    return nullptr;
}

int aiLinkOppositeFacing(const CHR_BASE* chr)
{
    // Four of eight steps make a half turn: direction 6 gives (6 + 4) % 8 = 2.
    return chr ? (dirFromAngle(chr->facing) + 4) % 8 : 0;
}

int aiLinkMotionLength(const CHR_BASE*)
{
    return 30;
}

void aiLinkResetBossActions(CHR_BASE*) {}

void aiLinkDetachHeldParts(CHR_BASE*) {}
