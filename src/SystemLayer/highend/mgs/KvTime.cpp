/*
 * Holds the one time step; a requested change waits for the next kvTimeStepUpdate, so the step
 * stays constant within a frame.
 */
#include "SystemLayer/highend/mgs/KvTime.h"

namespace {

KvTimeStep timeStep = {1.0f, 1.0f, 1.0f, 0, 0, 1.0f};

} // namespace

KvTimeStep& kvGetTimeStep()
{
    return timeStep;
}

void kvTimeStepReset(float baseRate)
{
    timeStep = {1.0f, 1.0f, 1.0f, 0, 0, baseRate};
}

void kvTimeStepUpdate()
{
    KvTimeStep& t = timeStep;
    if (t.flags & kKvTimeChangePending) {
        if (t.current == 0.0f) {
            t.flags = kKvTimeChanged | 8u; // changed, and the old step was zero
        } else {
            t.flags = kKvTimeChanged;
            t.previous = t.current;
        }
        t.current = t.requested;
        if (t.current == 0.0f)
            t.flags |= kKvTimeStopped;
        // A negative countdown keeps the new step for good. A countdown of 3 keeps it for three
        // updates; the fourth applies baseRate, capped at 1.
        if (t.countdown < 0) {
            t.countdown = 0;
            return;
        }
    } else {
        t.flags = 0;
    }
    if (t.countdown != 0) {
        t.countdown -= 1;
        if (t.countdown == 0) {
            t.flags |= kKvTimeChangePending;
            t.requested = t.baseRate < 1.0f ? t.baseRate : 1.0f;
        }
    }
}
