#include "GameLayer/dungeon/MapChrSlots.h"

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"

namespace {

int fastEnemy = 0;

bool isActiveEnemy(const CHR_BASE* chr)
{
    return chr->IsActive() && chr->GetObjKind() == 3;
}

void hideModel(const CHR_BASE* chr)
{
    if (CModel* model = chrGetModel(chr))
        model->setVisible(0);
}

void resetSlot(int i)
{
    CHR_BASE* chr = mapGetChrSlot(i);
    chr->ResetForCycle();
    chr->SetHitGroup(i + 9);
    chr->turnKind = 3;
}

} // namespace

int mapFindFreeChrSlot(int first, int end)
{
    if (first < 0 || end > kMapChrSlots)
        return -1;
    for (int i = first; i < end; ++i)
        if (!mapGetChrSlot(i)->IsActive())
            return i;
    return -1;
}

int mapCountActiveOfKind(int kind)
{
    int n = 0;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->IsActive() && chr->GetObjKind() == kind)
            ++n;
    }
    return n;
}

int mapCountInUse()
{
    int n = 0;
    for (int i = 0; i < kMapChrSlots; ++i)
        if (mapGetChrSlot(i)->IsActive() == 1)
            ++n;
    return n;
}

CHR_BASE* mapFindChrAtCell(int column, int row)
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->IsActive() && dunWorldToCell(chr->position[0]) == column &&
            dunWorldToCell(chr->position[2]) == row)
            return chr;
    }
    return nullptr;
}

void mapResetChrSlots()
{
    for (int i = 0; i < kMapChrSlots; ++i)
        resetSlot(i);
}

void mapReleaseChrSlots()
{
    for (int i = 0; i < kMapChrSlots; ++i)
        if (mapGetChrSlot(i)->IsActive())
            hideModel(mapGetChrSlot(i));
    mapResetChrSlots();
}

void mapReleaseAllChrSlots()
{
    for (int i = 0; i < kMapChrSlots; ++i)
        *mapGetChrSlot(i) = CHR_BASE();
}

void mapRemoveEnemies()
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->GetKind() != kChrEnemy || chrIsVorlanthEnemy(chr))
            continue;
        mapClearChrBody(chr->cellX, chr->cellZ, *chr);
        if (chr->IsActive())
            hideModel(chr);
        chr->ResetForCycle();
        chr->turnKind = 3;
    }
}

void mapNoteFastEnemy()
{
    const int playerCarry = chrGetPlayer()->prevMode;
    fastEnemy = 0;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        if (isActiveEnemy(chr) && chr->prevMode < playerCarry)
            fastEnemy = 1;
    }
}

int mapIsFastEnemy()
{
    return fastEnemy;
}

void mapEnemiesBegin()
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (isActiveEnemy(chr))
            turnBegin(*chr);
    }
}

bool mapEnemiesDone()
{
    int enemies = 0;
    int finished = 0;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        if (!isActiveEnemy(chr))
            continue;
        ++enemies;
        const int state = chr->GetState();
        if (chr->IsTurnActive() && turnIsCounting(*chr) == 0 &&
            (state == 0 || state == 3 || state == 6 || state == 8))
            ++finished;
    }
    if (finished < enemies)
        return false;
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (isActiveEnemy(chr) && chr->GetState() == 3)
            chr->SetState(0);
    }
    return true;
}

void mapEnemiesTickEffects()
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (isActiveEnemy(chr))
            chr->TickEffects(2);
    }
}
