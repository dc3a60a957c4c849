// Stand-ins for the services the enemy procedures call whose own subsystems
// are not in the program yet: the dungeon loop's per-frame values
// (fast-forward, the enemy-step gate, an event holding the floor, room
// events and the view refresh, the motion hint, the highlight colour, the
// display option that overrides model scale), the map objects of kinds 5,
// 7 and 8. Each keeps its state in memory (seams(), which tests set) and
// is replaced by the real service when its subsystem is built; the names
// are the services' own, inside this namespace so that they never clash.
#pragma once

#include <vector>

class CHR_BASE;

namespace enemyseam {

struct SeamState {
    // The dungeon loop.
    int fastForward = 0;
    int enemyStepGate = 1;
    bool eventHoldsFloor = false;
    bool roomEvents = false;
    int playerRoom = -1;     // the room-event room of the player's cell
    bool roomClear = true;   // the room test's answer
    int roomRefreshes = 0;
    int motionHint = 0;
    float highlight[3] = {1.0f, 0.5f, 0.5f};
    bool scaleOption = false;
    float scaleOptionValue = 1.0f;
    // Map objects of kinds 5, 7 and 8 updated.
    std::vector<const CHR_BASE*> objectUpdates;
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

int dunFastForward();
int dunEnemyStepGate();
bool dunEventHoldsFloor();
bool dunHasRoomEvents();
// The room-event room whose cells hold (x, z); -1 when none.
int roomEveRoomAt(int x, int z);
// 1 when no active enemy stands in the room.
int dunRoomTest(int room);
void dunRoomRefresh(int room);
// The motion hint of a character: 0, 1 or 2.
int dunMotionHint(const CHR_BASE* chr);
void dunHighlightColour(float* r, float* g, float* b);
// The display option's model scale; false when the option is off.
bool dunScaleOption(float* scale);

// The per-frame update of a map object of kind 5, 7 or 8.
void mapObjectUpdate(CHR_BASE* object);

} // namespace enemyseam
