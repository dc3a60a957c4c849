// The KV animations of the town's activities (packages under
// "/vorlanth/KV_GUI/"): loaded, started on a control, steered through the
// package's global flags (0 skip to the end, 1 the next stage, 2 the variant
// branch; 3 set by the animation when it has finished) and stopped and
// released at the end of the activity.
//
// An animation that cannot be had (missing, failed, or not loaded within
// kWaitLimitFrames) is reported once and reads as finished: its flag 3 is
// set, so that no activity waits for a picture that never comes.
#pragma once

#include <cstdint>

#include "SystemLayer/highend/loader/KvLoader.h"

struct TownAnimation {
    KvLoaderControl control;
    KvFileWork* file;
    std::int32_t waited;  // frames spent waiting for the load
    std::uint8_t loading; // a load was asked for and not given up
    std::uint8_t started;
    std::uint8_t failed;
};

// Starts loading the package (archive 2, priority 2) and resets the control.
void townAnimationLoad(TownAnimation* animation, const char* path);
// Once a frame while waiting: true when loaded, or failed (then finished).
bool townAnimationReady(TownAnimation* animation);
// Starts the loaded package on its control (once); a failed one starts nothing.
void townAnimationStart(TownAnimation* animation);
std::int32_t townAnimationFlag(const TownAnimation* animation, int n);
void townAnimationSetFlag(TownAnimation* animation, int n, std::int32_t value);
// Flag 3: the animation has finished (always for a failed one).
bool townAnimationFinished(const TownAnimation* animation);
// Stops the control with its sounds, releases the package, clears the record.
void townAnimationRelease(TownAnimation* animation);
