/*
 * Runs one state function per frame and times it; entering a state, directly or from the pending
 * slot, sets the timer back to 0.
 */
#include "GameLayer/cards/SysState.h"

#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

void sysStateSet(SysState* state, SysStateFn fn)
{
    state->state = fn;
    state->timer = 0.0f;
}

// Only records fn: the current state and its timer go on until sysStateApplyNext.
void sysStateSetNext(SysState* state, SysStateFn fn) { state->next = fn; }

bool sysStateApplyNext(SysState* state)
{
    if (state->next == nullptr)
        return false;
    state->state = state->next;
    state->next = nullptr;
    state->timer = 0.0f;
    return true;
}

std::int32_t sysStateRun(SysState* state, void* user)
{
    // Stored before the call, so the state already sees this frame's pad.
    state->pad = VxPad_Get(0);
    return state->state != nullptr ? state->state(user) : 0;
}

// Before the device runs its frame clock the factor reads 0: a frame is then one step.
void sysStateTimerStep(SysState* state)
{
    const float factor = gfxGetFrameFactor();
    // A factor of 0.5 still adds 1, while 2 adds 2.
    state->timer += factor < 1.0f ? 1.0f : factor;
}

std::int32_t sysStateTimerGet(const SysState* state) { return static_cast<std::int32_t>(state->timer); }

void sysStateTouchBegin(SysState* state) { sysTouchStart(&state->touch); }

void sysStateTouchEnd(SysState* state)
{
    // Another part's block may be the active one, and its tracking must go on.
    if (sysTouchGetActive() == &state->touch)
        sysTouchStop();
}

VxPadState* sysStateGetPad(const SysState* state) { return state->pad; }

std::int32_t sysStateRunPartFrame(SysState* state, void* user)
{
    sysTouchFrameBegin();
    const std::int32_t result = sysStateRun(state, user);
    sysTouchFrameEnd();
    return result != 0 ? kTaskResultEnd : kTaskResultContinue;
}
