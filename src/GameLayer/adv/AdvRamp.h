// The value ramp every event-scene manager animates with (positions, alphas,
// scales, waits), and the shake channel that the layer motion drives with it.
//
// A ramp moves its current value towards its target by a step per frame of
// 60 frames a second; the step is scaled by 60 / the graphics frame rate, so
// a ramp takes the same time at any rate. It is "running" while its step is
// not 0 and "finished" when current equals target.
#pragma once

#include <cstdint>

// 60 / the graphics frame rate; 1 when the rate is not above 0.
float advFrameFactor();

struct AdvRamp {
    float current;
    float target;
    float step; // per frame at 60 frames a second; 0 = at rest
    float start; // the value when the ramp was last started or finished

    // current = target = value, at rest.
    void set(float value);
    // Set to from, then move to `to` over the seconds.
    void begin(float from, float to, float seconds);
    // From the current value to `to` over the seconds; 0 seconds or less
    // jumps there at once.
    void move(float to, float seconds);
    // Moves by delta over the seconds.
    void add(float delta, float seconds);
    // Towards `to` at |speed| a frame, with no end time.
    void runToward(float to, float speed);
    // One frame; scaled advances x frames' worth.
    void advance();
    void advanceScaled(float x);

    bool running() const { return step != 0.0f; }
    bool finished() const { return current == target; }
};
static_assert(sizeof(AdvRamp) == 16);

// One channel of a layer's shake: the motion opcode fills its amplitudes,
// the swing interval and the progress ramp (0 to 1 over the motion's time;
// with time 0 it has no step and never ends); the layer steps it once a frame
// and adds its output to its drawing position.
struct AdvShakeChannel {
    float minimum;   // amplitude range of a swing
    float maximum;
    float interval;  // seconds of one swing
    AdvRamp progress;
    AdvRamp swing;
    float lastTarget;
    float output;

    void clear();
    // Amplitudes, swing interval and the motion's time in seconds; the
    // running values start from rest.
    void fill(float minimumAmplitude, float maximumAmplitude, float intervalSeconds, float seconds);
    // One frame: the progress first (an arrived channel keeps its last
    // output until it is cleared), then the swing, which picks its next
    // amplitude, alternating in sign, each time it arrives.
    void step();
    // The progress ramp still moves.
    bool running() const { return progress.running(); }
};

// The two channels of a background layer, a character or a still: A moves
// it horizontally, B vertically.
struct AdvMotion {
    AdvShakeChannel a;
    AdvShakeChannel b;
};
