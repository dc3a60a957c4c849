// Frame pacing: CTimeFPS holds the loop to a fixed rate by sleeping until the
// next period of an anchored timeline begins.
//
// wait(true) sleeps until last + period and then counts the frame as starting
// exactly there (the clock is not read again), so successive frames start one
// period apart on the timeline however long each sleep really took. A frame
// that runs late is not made up: the next turn runs at once and the timeline
// re-anchors to the late time.
#pragma once

#include <cstdint>

// The time source of the pacer: the platform clock, or a test's own.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual std::uint64_t nowMicroseconds() = 0;
    // Returns once nowMicroseconds() has reached the deadline.
    virtual void sleepUntilMicroseconds(std::uint64_t deadline) = 0;
};

// The monotonic platform clock with its microsecond sleep.
FrameClock& systemFrameClock();

class CTimeFPS {
public:
    CTimeFPS();
    virtual ~CTimeFPS();

    // Records the time; with doWait and a period, first sleeps until the
    // next period of the timeline begins.
    void wait(bool doWait);

    // Period = 1,000,000 / fps microseconds, truncated (16666 for 60); 0 or
    // a negative rate sets period 0, which never waits.
    void setFPS(float fps);

    std::uint32_t period() const { return period_; }
    std::uint64_t lastTime() const { return lastTime_; }

    // Null restores the system clock.
    void setClock(FrameClock* clock);

private:
    std::uint32_t period_ = 0;
    std::uint64_t lastTime_ = 0;
    FrameClock* clock_;
};

// The loop's pacer. Other subsystems re-pace it with wait(false),
// setFPS(rate), wait(true).
extern CTimeFPS g_timeFPS;
