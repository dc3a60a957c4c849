// Stand-ins for the services the enemy procedures call whose own subsystems
// are not in the program yet: the dungeon loop's per-frame values (an event
// holding the floor, the highlight colour, the display option that
// overrides model scale). Each keeps its state in memory (seams(), which
// tests set) and is replaced by the real service when its subsystem is
// built; the names are the services' own, inside this namespace so that
// they never clash.
#pragma once

namespace enemyseam {

struct SeamState {
    // The dungeon loop.
    bool eventHoldsFloor = false;
    float highlight[3] = {1.0f, 0.5f, 0.5f};
    bool scaleOption = false;
    float scaleOptionValue = 1.0f;
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

bool dunEventHoldsFloor();
void dunHighlightColour(float* r, float* g, float* b);
// The display option's model scale; false when the option is off.
bool dunScaleOption(float* scale);

} // namespace enemyseam
