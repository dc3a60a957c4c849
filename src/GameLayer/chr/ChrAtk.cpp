/*
 * Clears part of the action record; triggerMode becomes 1, though new records hold 0.
 */
#include "GameLayer/chr/ChrAtk.h"

void CChrAtk::Reset()
{
    rangeRow = areaMode = fixedDir = triggerCount = skillId = 0;
    moveKind = moveRow = targetX = targetY = 0;
    knockback = actFlag = attackSeq = 0;
    slotIndex = 0;
    triggerMode = 1;
}
