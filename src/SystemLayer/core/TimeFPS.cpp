#include "SystemLayer/core/TimeFPS.h"

#include "Platform/Clock.h"

namespace {

class SystemFrameClock final : public FrameClock {
public:
    std::uint64_t nowMicroseconds() override { return platform::clockMicroseconds(); }
    void sleepUntilMicroseconds(std::uint64_t deadline) override { platform::sleepUntilMicroseconds(deadline); }
};

} // namespace

FrameClock& systemFrameClock()
{
    static SystemFrameClock clock;
    return clock;
}

CTimeFPS g_timeFPS;

CTimeFPS::CTimeFPS() : clock_(nullptr) {}

CTimeFPS::~CTimeFPS() = default;

void CTimeFPS::setClock(FrameClock* clock) { clock_ = clock; }

void CTimeFPS::wait(bool doWait)
{
    FrameClock& clock = clock_ != nullptr ? *clock_ : systemFrameClock();
    std::uint64_t now = clock.nowMicroseconds();
    if (doWait && period_ != 0) {
        std::uint64_t target = lastTime_ + period_;
        if (target > now) {
            // Sleeps to the microsecond, up to the deadline itself: a sleep in
            // whole milliseconds would start frames up to a millisecond early,
            // and a relative sleep would add any preemption since the clock
            // was read.
            clock.sleepUntilMicroseconds(target);
            now = target;
        }
    }
    lastTime_ = now;
}

void CTimeFPS::setFPS(float fps)
{
    if (!(fps > 0.0f)) {
        period_ = 0;
        return;
    }
    double period = 1000000.0 / static_cast<double>(fps);
    period_ = period < 4294967295.0 ? static_cast<std::uint32_t>(period) : 0xFFFFFFFFu;
}
