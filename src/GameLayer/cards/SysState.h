// The step machine every card-layer part runs once per frame: the current
// state is a function of the part's work that answers the part task's
// result; a change of state restarts a frame timer. The record also holds the
// part's touch tracking block and the pad its last run saw.
//
// A part's frame: sysTouchFrameBegin, result = sysStateRun(state, work),
// sysTouchFrameEnd, and its task answers the result. A part starts with
// sysStateTouchBegin and sysStateSet(first state) and ends its tracking with
// sysStateTouchEnd. Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/window/SysTouch.h"

struct VxPadState;

using SysStateFn = std::int32_t (*)(void* user);

struct SysState {
    SysStateFn state;     // the current state
    SysStateFn next;      // pending, applied by sysStateApplyNext
    VxPadState* pad;      // pad 0 as the last run saw it
    SysTouch touch;       // the part's touch tracking block
    float timer;          // frames since the state was entered
};

// Current state = fn, timer 0.
void sysStateSet(SysState* state, SysStateFn fn);
void sysStateSetNext(SysState* state, SysStateFn fn);
// Makes the pending state current (timer 0, pending cleared); false when none is pending.
bool sysStateApplyNext(SysState* state);
// Stores pad 0 in the record and answers the current state's result for
// user (0 while there is no state).
std::int32_t sysStateRun(SysState* state, void* user);
// Advances the timer by the frame factor (1 at 60 frames per second).
void sysStateTimerStep(SysState* state);
// Whole frames since the state was entered.
std::int32_t sysStateTimerGet(const SysState* state);
// Starts or stops touch tracking in the record's block.
void sysStateTouchBegin(SysState* state);
void sysStateTouchEnd(SysState* state);
// The pad stored by the last run.
VxPadState* sysStateGetPad(const SysState* state);
// A part task's frame: the state run between the touch frame's begin and
// end; the task's result (end once the state answers non-zero).
std::int32_t sysStateRunPartFrame(SysState* state, void* user);
