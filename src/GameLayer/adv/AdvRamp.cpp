/*
 * Moves values by steps corrected for the frame rate, and builds the shake from two such ramps:
 * one measures how long the shake lasts, the other swings between random amplitudes. A timed start
 * only stores a target and a step; advanceScaled does the moving and the stopping, so it has to be
 * called once a frame.
 */
#include "GameLayer/adv/AdvRamp.h"

#include <cmath>

#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/GraphicsDevice.h"

namespace {

constexpr float kAdvRampStepsPerSecond = 60.0f;

} // namespace

float advFrameFactor()
{
    const float rate = gfxGetAverageFps();
    // At 30 frames a second this gives 2, so each step counts double.
    return rate > 0.0f ? kAdvRampStepsPerSecond / rate : 1.0f;
}

void AdvRamp::set(float value)
{
    current = value;
    target = value;
    step = 0.0f;
}

void AdvRamp::begin(float from, float to, float seconds)
{
    set(from);
    move(to, seconds);
}

void AdvRamp::move(float to, float seconds)
{
    if (seconds > 0.0f) {
        start = current;
        step = (to - current) / (seconds * kAdvRampStepsPerSecond);
    } else {
        step = 0.0f;
    }
    target = to;
    // Also reached by a timed move to the value already held, whose step comes out as 0.
    if (step == 0.0f)
        current = to;
}

void AdvRamp::add(float delta, float seconds) { move(current + delta, seconds); }

void AdvRamp::runToward(float to, float speed)
{
    target = to;
    step = std::fabs(speed);
    if (to < current)
        step = -step;
}

void AdvRamp::advance() { advanceScaled(1.0f); }

void AdvRamp::advanceScaled(float x)
{
    if (step == 0.0f)
        return;
    current += step * advFrameFactor() * x;
    // A step past the target is cut back: 0.9 plus 0.2 towards 1 ends at exactly 1, which the
    // equality test in finished() relies on.
    if ((step > 0.0f && current >= target) || (step < 0.0f && current <= target)) {
        current = target;
        step = 0.0f;
        start = target;
    }
}

// ---- shake channel -----------------------------------------------------------------------------

void AdvShakeChannel::clear() { *this = AdvShakeChannel{}; }

void AdvShakeChannel::fill(float minimumAmplitude, float maximumAmplitude, float intervalSeconds, float seconds)
{
    clear();
    minimum = minimumAmplitude;
    maximum = maximumAmplitude;
    interval = intervalSeconds;
    // With no time the progress has a target it never moves to: the shake
    // runs until it is cleared.
    progress.set(0.0f);
    progress.target = 1.0f;
    if (seconds > 0.0f)
        progress.move(1.0f, seconds);
}

void AdvShakeChannel::step()
{
    progress.advance();
    if (progress.finished())
        return;
    swing.advance();
    if (swing.finished()) {
        float next = minimum == maximum ? maximum : mgsRandFloat(minimum, maximum);
        // With both amplitudes 4 the swings go to 4, -4, 4; the cleared lastTarget of 0 makes the
        // first one positive.
        if (lastTarget > 0.0f)
            next = -next;
        swing.move(next, interval);
        lastTarget = next;
    }
    output = swing.current;
}
