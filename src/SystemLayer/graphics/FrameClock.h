// The device's frame clock: the last frame's duration, the frame factor that
// per-frame motion scales by (1.0 = 16 ms, one frame at 60 frames per second)
// and the average frames per second over the last 16 frames.
//
// Times come from the millisecond system timer; the arithmetic on them is
// 32-bit as the timer is, so a frame that spans the timer's wrap still
// measures right.
#pragma once

#include <cstdint>

struct FrameClock {
    std::uint64_t frameStartUs = 0;   // start of the frame being measured
    std::uint64_t lastEndUs = 0;      // time stamp of the last end of frame
    std::uint64_t durationUs = 0;     // duration of the last frame
    float averageFps = 60.0f;
    float frameFactor = 1.0f;
    float samples[16] = {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60};
    std::uint32_t ringIndex = 0;

    // End of frame at nowMs: duration, frame factor and the average. A frame
    // slower than 3 per second counts as factor 20 (320 ms), so callers that
    // multiply by the factor never jump more than 20 frames after a stall.
    void measure(std::uint32_t nowMs)
    {
        const std::uint32_t startMs = static_cast<std::uint32_t>(frameStartUs / 1000);
        std::uint32_t duration = (nowMs - startMs) * 1000u;
        lastEndUs = static_cast<std::uint64_t>(nowMs) * 1000u;
        float factor = static_cast<float>(duration) * (1.0f / 16000.0f);
        float sample = 60.0f / factor;
        if (sample < 3.0f) {
            factor = 20.0f;
            duration = 320000;
            sample = 3.0f;
        }
        durationUs = duration;
        frameFactor = factor;
        samples[ringIndex] = sample;
        ringIndex = (ringIndex + 1) % 16;
        float sum = 0.0f;
        for (float s : samples)
            sum += s;
        averageFps = sum * 0.0625f;
    }

    // The next frame starts now.
    void restart(std::uint32_t nowMs) { frameStartUs = static_cast<std::uint64_t>(nowMs) * 1000u; }
};
