#include "GameLayer/dungeon/MapChrSlots.h"

#include "GameLayer/chr/ChrStatics.h"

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

void mapReleaseAllChrSlots()
{
    for (int i = 0; i < kMapChrSlots; ++i)
        *mapGetChrSlot(i) = CHR_BASE();
}
