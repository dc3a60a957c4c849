// The dungeon's view: the switches of the overlays drawn on the grid (the
// player's ranges, the enemies' danger areas, the attack order, the goal
// line) that the event and ending states turn off and on.
#pragma once

struct DunOverlayWork {
    int master = 1;        // every overlay
    int orderDisplay = 0;  // the attack order alone
    int goalDisplay = 0;   // the goal line alone
    int bossRangeTest = 1; // the great boss's models hide while the camera is in its area
    int rangeMarkers = 0;  // the enemies' turn markers and the highlights
    float markerAngle = 0.0f;
    int markerValue = 0;
};

DunOverlayWork& dunOverlayWork();
// Floor start: master on, order and goal displays off, boss range test on.
void dunOverlaySwitchesSetAll();
// Off around events and endings, on again after them.
void dunOverlaySetMaster(int on);
