// Frame pacing on an injected clock: the anchored timeline, late frames, rates.
#include <gtest/gtest.h>

#include "SystemLayer/core/TimeFPS.h"
#include "support/FakeFrameClock.h"

#include <vector>

namespace {

using testsupport::FakeFrameClock;

TEST(TimeFPS, RatesGivePeriodsInWholeMicroseconds)
{
    CTimeFPS pacer;
    const std::pair<float, std::uint32_t> cases[] = {{60.0f, 16666}, {30.0f, 33333}, {0.0f, 0}, {-5.0f, 0},
                                                     {1000000.0f, 1}, {1e-9f, 0xFFFFFFFFu}};
    for (auto [fps, period] : cases) {
        pacer.setFPS(fps);
        EXPECT_EQ(pacer.period(), period) << fps;
    }
}

TEST(TimeFPS, EarlyFramesStartOnePeriodApartOnTheAnchoredTimeline)
{
    FakeFrameClock clock;
    clock.oversleep = 180; // the system wakes us a little late each time
    CTimeFPS pacer;
    pacer.setClock(&clock);
    pacer.wait(false);
    pacer.setFPS(60.0f);
    std::uint64_t anchor = pacer.lastTime();
    for (int frame = 1; frame <= 600; ++frame) {
        clock.now += 2500; // the frame body
        pacer.wait(true);
        ASSERT_EQ(pacer.lastTime(), anchor + 16666u * static_cast<unsigned>(frame)) << "frame " << frame;
    }
    // Oversleeping does not drift the timeline; each sleep makes up for the last one.
    EXPECT_EQ(clock.sleeps.front(), 16666u - 2500u);
    EXPECT_EQ(clock.sleeps.back(), 16666u - 2500u - 180u);
}

TEST(TimeFPS, ALateFrameIsNotMadeUpAndReanchorsTheTimeline)
{
    FakeFrameClock clock;
    CTimeFPS pacer;
    pacer.setClock(&clock);
    pacer.setFPS(60.0f);
    pacer.wait(false);
    std::uint64_t start = clock.now;
    clock.now += 40000; // a long frame
    pacer.wait(true);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(pacer.lastTime(), start + 40000);
    clock.now += 1000;
    pacer.wait(true);
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], 15666u);
    EXPECT_EQ(pacer.lastTime(), start + 40000 + 16666);
}

TEST(TimeFPS, PeriodZeroOrNoWaitNeverSleeps)
{
    FakeFrameClock clock;
    CTimeFPS pacer;
    pacer.setClock(&clock);
    pacer.setFPS(0.0f);
    pacer.wait(true);
    pacer.setFPS(60.0f);
    pacer.wait(false);
    EXPECT_EQ(pacer.lastTime(), clock.now);
    EXPECT_TRUE(clock.sleeps.empty());
    // Re-pacing the way other subsystems do: wait(false), setFPS, wait(true).
    pacer.wait(false);
    pacer.setFPS(30.0f);
    pacer.wait(true);
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], 33333u);
}

TEST(TimeFPS, TheSystemClockIsTheDefault)
{
    CTimeFPS pacer;
    pacer.wait(false);
    std::uint64_t before = pacer.lastTime();
    pacer.setFPS(1000.0f);
    pacer.wait(true);
    EXPECT_GE(pacer.lastTime(), before + 1000);
    EXPECT_EQ(&systemFrameClock(), &systemFrameClock());
}

} // namespace
