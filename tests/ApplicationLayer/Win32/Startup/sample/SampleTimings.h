// What scripts/timings reads from a road: with VORLANTH_TIMINGS naming a file,
// every frame of the road is noted (its time, the main thread's CPU time, the
// part and screen, whether a file load was under way, a fade ran or the hands
// pressed something), and when the program ends the road appends to that file
// the steps of the timing table it played and every screen's main-thread CPU
// a frame at rest and while it moves. Without the variable nothing is noted.
#pragma once

#include <string>

namespace sampletimings {

// True when the road's frames are noted.
bool recording();
// Before the program starts: its start is the boot's input.
void programStarts();
// Once a frame, from the player, after the step was tried; stepDone when the
// step said it was done, pressed when the hands pressed a key or a button.
void frame(const std::string& step, bool stepDone, bool pressed);
// When the program has ended: appends the road's rows to the file.
void programEnded(const std::string& roadName);

} // namespace sampletimings
