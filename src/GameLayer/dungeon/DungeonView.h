// The dungeon's view: the four states in which the player moves the camera
// (33 free look, 34 and 35 turning the view in the command state, 36 turning
// it while aiming a skill), and the view work of every frame after the
// state's handler -- the action-sequence player, the quick turn, the zoom,
// the camera, the great boss's models hidden while the camera is inside its
// area -- and the display work after the character updates: the overlays on
// the grid (the player's ranges, the goal line, the boss's markers, the
// attack order of its parts, the summons' and the enemies' danger areas),
// the turn markers and highlights, the minimap and the map icons.
#pragma once

struct DunOverlayWork {
    int master = 1;        // every overlay
    int orderDisplay = 0;  // the attack order alone
    int goalDisplay = 0;   // the goal line alone
    int bossRangeTest = 1; // the great boss's models hide while the camera is in its area
    int rangeMarkers = 0;  // the enemies' turn markers and the highlights
    float markerAngle = 0.0f; // radians
    int markerValue = 0;
};

struct DunViewWork {
    // The turn preset step of states 35 and 36.
    int presetSub = 0; // 0 start, 1 done, 2 waiting for input, 3 blending
    int presetFrames = 0;
    int presetRow = 0;
    float blendStart[2] = {}; // pitch value, yaw in degrees
    float blendTarget[2] = {};
    int presetCurrent = 0;
    int presetTarget = 0;
    int direction = 1;
    // The quick turn.
    int quickActive = 0;
    int quickFrame = 0;
    float quickStartYaw = 0.0f; // degrees
    float quickTargetYaw = 0.0f;
    int quickRow = 0;
    // The zoom toggle (game-mode bit 41) and the minimap's view mode.
    int zoomToggle = 0;
    int minimapViewMode = 0;
    // The debug sequence: 0 idle, 1 loading, 2 playing.
    int debugSequence = 0;
    // The floor's area light: switched on by the floor's set-up, off as the
    // run's end banner opens. Kept for the view; nothing is lit by it.
    int areaLight = 0;
};

DunOverlayWork& dunOverlayWork();
DunViewWork& dunViewWork();
// Back to the state at program start.
void dunViewReset();
// Floor start: master on, order and goal displays off, boss range test on.
void dunOverlaySwitchesSetAll();
// Off around events and endings, on again after them.
void dunOverlaySetMaster(int on);
void dunSetAreaLight(int on);

// ---- the view states; each answers the next loop state ----
int dunFreeCamera();             // 33
int dunWaitQuickTurn();          // 34
int dunTurnPresetStep();         // 35, 28 when done
int dunTurnPresetStepInSkill();  // 36, 50 when done
// +1 or -1, stored before entering 35 or 36.
void dunSetTurnDirection(int direction);

// ---- the frame's view and display work ----
// After each handler: the sequence player's frame, then (in the run's
// states) the quick turn, the zoom, the camera and the boss's visibility.
void dunViewFrame();
// After the character updates: overlays, turn markers and highlights, the
// minimap, the map icons and (game-mode bit 39) the memory graph, for the
// state the frame began with.
void dunUpdateDisplay(int previousState);
// Whether the player's range overlay is shown this frame.
bool dunRangeOverlayWanted();

// The camera tables of the dungeon settings record: the quick-turn rows
// (2 rows of 16 (angle, offset) pairs from byte 8; the count in the i32 at
// byte 0) and the turn presets (the common entry count in the i32 at byte
// 264, rows of 12 (yaw, pitch) pairs from byte 268).
int dunQuickTurnCount();
void dunQuickTurnEntry(int row, int i, float* angle, float* offset);
int dunPresetCount();
void dunPresetEntry(int row, int i, float* yaw, float* pitch);
