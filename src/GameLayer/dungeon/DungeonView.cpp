#include "GameLayer/dungeon/DungeonView.h"

namespace {
DunOverlayWork overlays;
} // namespace

DunOverlayWork& dunOverlayWork()
{
    return overlays;
}

void dunOverlaySwitchesSetAll()
{
    overlays.master = 1;
    overlays.orderDisplay = 0;
    overlays.goalDisplay = 0;
    overlays.bossRangeTest = 1;
}

void dunOverlaySetMaster(int on)
{
    overlays.master = on;
}
