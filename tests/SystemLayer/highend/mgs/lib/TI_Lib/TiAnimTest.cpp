// Keyframe animation blocks: selection rules, advancing through loops both
// ways, evaluation of every interpolation kind, cross-fades, status and the
// channel ranges; blocks whose tables leave the data are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiAnim.h"
#include "support/TiLayoutWriter.h"

using namespace testsupport;

namespace {

// Interpolation bits of a key; with neither set the curve is linear. The bits on a key govern the
// stretch that ends at it, so the first key of a track needs none.
constexpr std::uint32_t kHold = 0x2;
constexpr std::uint32_t kLagrange = 0x1;

// One channel that cross-fades, animated by the given animations.
struct Block {
    std::vector<std::uint8_t> bytes;
    TiAnimState state{};

    // Builds a block of two channels, of which the tests animate only channel 0. The range values
    // 100 and 20 are read back by the range test. The check uses EXPECT because the fatal ASSERT
    // macros cannot be used in a constructor.
    explicit Block(std::vector<TiAnimationPlan> animations, std::uint32_t channelFlags = 0, float defaultValue = 7.0f)
    {
        TiAnimBlockPlan plan;
        plan.channels.resize(2);
        plan.channels[0].flags = channelFlags;
        plan.channels[0].defaultValue = defaultValue;
        plan.channels[0].first[0] = 100;
        plan.channels[0].second[0] = 20;
        plan.animations = std::move(animations);
        bytes = buildTiAnimBlock(plan);
        EXPECT_TRUE(tiAnimCheckBlock(bytes.data(), bytes.size()));
        tiAnimInit(bytes.data(), &state);
    }
    const std::uint8_t* data() const { return bytes.data(); }
    std::int32_t select(std::int32_t n) { return tiAnimSelect(data(), &state, n); }
    std::int32_t advance(float step) { return tiAnimAdvance(data(), &state, step); }
    float value(std::int32_t channel = 0)
    {
        // Filled with -1 so that a component the evaluation leaves alone does not pass for a real
        // value. Only the first component is returned.
        float out[4] = {-1, -1, -1, -1};
        tiAnimEvaluate(data(), &state, channel, out);
        return out[0];
    }
    float at(float frame)
    {
        // Places the frame directly instead of advancing, so neither loops nor the decay of a
        // cross-fade come into play.
        tiAnimSetFrame(&state, frame);
        return value();
    }
};

TiAnimationPlan ramp(std::int32_t from, float a, std::int32_t to, float b, std::uint32_t interpolation = 0)
{
    TiAnimationPlan animation;
    // The interpolation goes on the second key, since that is the key that governs the stretch
    // between the two.
    animation.tracks.push_back({{tiKey(from, a), tiKey(to, b, 0, 0, 0, interpolation)}});
    return animation;
}

TiAnimationPlan looping(std::uint32_t start, std::uint32_t end)
{
    // The value equals the frame from 0 to 100, and the loop bounds lie within that span. A loop
    // end of 0xFFFFFFFF means that there is no loop.
    TiAnimationPlan animation = ramp(0, 0, 100, 100);
    animation.loopStart = start;
    animation.loopEnd = end;
    return animation;
}

} // namespace

TEST(TiAnim, InitialStateHoldsTheChannelDefaults)
{
    Block block({ramp(0, 0, 10, 10)});
    EXPECT_EQ(block.state.animation, -1);
    // A weight of -1 means that no cross-fade is running; while one runs, the weight falls from 1
    // towards 0.
    EXPECT_EQ(block.state.weight, -1.0f);
    EXPECT_EQ(block.state.speed, 1.0f);
    for (float v : block.state.channels[0].current)
        EXPECT_EQ(v, 7.0f);
    for (float v : block.state.channels[0].previous)
        EXPECT_EQ(v, 7.0f);
    // No animation: the default, and no key.
    float out[4];
    // The null result says that no key was used, yet the output is still filled, with the default
    // in all four components.
    EXPECT_EQ(tiAnimEvaluate(block.data(), &block.state, 0, out), nullptr);
    EXPECT_EQ(out[3], 7.0f);
    EXPECT_EQ(tiAnimStatus(block.data(), &block.state), kTiAnimNone);
}

TEST(TiAnim, SelectionRules)
{
    TiAnimationPlan keepOnReselect = ramp(0, 0, 10, 10);
    keepOnReselect.flags = 0x1;
    TiAnimationPlan keepOnEmpty = ramp(0, 0, 10, 10);
    keepOnEmpty.flags = 0x2;
    TiAnimationPlan locked = ramp(0, 0, 10, 10);
    locked.flags = 0x10;
    TiAnimationPlan empty;
    // One track without a single key, which is what makes an animation count as empty.
    empty.tracks.resize(1);
    Block block({ramp(0, 0, 10, 10), keepOnReselect, keepOnEmpty, locked, empty});

    // A selection returns 1 when the animation was taken and -1 when it was not. The -1 alone does
    // not tell whether the current animation was kept or cleared, so the state is checked as well.
    EXPECT_EQ(block.select(0), 1);
    block.advance(4);
    EXPECT_EQ(block.select(0), 1) << "the running animation restarts";
    EXPECT_EQ(block.state.frame, 0.0f);

    EXPECT_EQ(block.select(1), 1);
    block.advance(4);
    EXPECT_EQ(block.select(1), -1) << "flag 0x1 keeps it running";
    EXPECT_EQ(block.state.frame, 4.0f);

    EXPECT_EQ(block.select(3), -1) << "flag 0x10 cannot be selected";
    EXPECT_EQ(block.state.animation, 1);

    EXPECT_EQ(block.select(4), -1) << "no keys: nothing current";
    EXPECT_EQ(block.state.animation, -1);

    EXPECT_EQ(block.select(2), 1);
    EXPECT_EQ(block.select(4), -1);
    EXPECT_EQ(block.state.animation, 2) << "flag 0x2 keeps the current one over an empty one";
    EXPECT_EQ(block.select(99), -1);
    EXPECT_EQ(block.state.animation, 2);

    // Selecting -1 clears the current animation even though flag 0x2 has just kept it over an
    // empty one.
    EXPECT_EQ(block.select(-1), -1);
    EXPECT_EQ(block.state.animation, -1);
    EXPECT_EQ(tiAnimSelect(nullptr, &block.state, 0), -1);
}

TEST(TiAnim, AdvanceThroughLoops)
{
    struct Case {
        const char* what;
        std::uint32_t loopStart, loopEnd;
        float from, step;
        float expected;
    };
    // Backward crossing, in numbers: 11 - 3 = 8 lies 2 below the start, which leaves 1 of the
    // step, counted back from the end: 20 - 1 = 19. Landing exactly on a bound jumps to the other
    // one, so 18 + 2 gives 10 and 12 - 2 gives 20.
    const Case cases[] = {
        {"no loop", 0, 0xFFFFFFFFu, 5, 2.5f, 7.5f},
        {"inside the loop", 10, 20, 12, 3, 15},
        // Overshoot 2; what goes on is the step less the overshoot (1), from the loop start.
        {"forward crossing", 10, 20, 19, 3, 11},
        {"forward landing on the end", 10, 20, 18, 2, 10},
        {"end equal to start holds", 10, 10, 9, 3, 10},
        {"backward crossing", 10, 20, 11, -3, 19},
        {"backward landing on the start", 10, 20, 12, -2, 20},
    };
    for (const Case& c : cases) {
        Block block({looping(c.loopStart, c.loopEnd)});
        ASSERT_EQ(block.select(0), 1);
        // Must follow the selection, which puts the frame back to 0.
        tiAnimSetFrame(&block.state, c.from);
        const std::int32_t result = block.advance(c.step);
        EXPECT_FLOAT_EQ(block.state.frame, c.expected) << c.what;
        // The returned frame is cut to a whole number: 7.5 comes back as 7.
        EXPECT_EQ(result, static_cast<std::int32_t>(c.expected)) << c.what;
    }

    Block held({looping(10, 10)});
    held.select(0);
    tiAnimSetFrame(&held.state, 10);
    for (int i = 0; i < 5; ++i)
        held.advance(1);
    EXPECT_EQ(held.state.frame, 10.0f) << "held once reached";
}

TEST(TiAnim, TinyStepsFreezeTheFrameAndCrossFadesLastFiftyFrames)
{
    // Both animations are constant, 10 and 50, so a change in the value can come only from the
    // cross-fade. The fade is set up with flag 0x4 on the new animation and flag 0x2 on the
    // channel.
    TiAnimationPlan fadeIn = ramp(0, 50, 100, 50);
    fadeIn.flags = 0x4;
    Block block({ramp(0, 10, 100, 10), fadeIn}, 0x2);
    block.select(0);
    EXPECT_EQ(block.value(), 10.0f);
    EXPECT_EQ(block.select(1), 1);
    EXPECT_EQ(block.state.weight, 1.0f);
    EXPECT_EQ(block.value(), 10.0f) << "fully the previous value at first";

    // With speed 0 the step comes to nothing: the call returns -1, and neither the frame nor the
    // weight moves.
    block.state.speed = 0.0f;
    EXPECT_EQ(block.advance(1), -1);
    EXPECT_EQ(block.state.frame, 0.0f);
    block.state.speed = 1.0f;
    EXPECT_EQ(block.advance(0.0005f), -1);
    // The decay is 0.02 per frame, so a step of 0.0005 takes off 0.02 * 0.0005 = 0.00001.
    EXPECT_NEAR(block.state.weight, 1.0f - 0.00001f, 1e-7f) << "the weight decays by the tiny step only";

    // 0.02 a frame: after 50 frames nothing of the previous value is left
    // (bar float rounding), and the next frame ends the fade.
    block.state.weight = 1.0f;
    for (int i = 0; i < 50; ++i)
        block.advance(1);
    EXPECT_NEAR(block.state.weight, 0.0f, 1e-5f);
    EXPECT_NEAR(block.value(), 50.0f, 1e-3f);
    block.advance(1);
    EXPECT_EQ(block.state.weight, -1.0f);
    EXPECT_EQ(block.value(), 50.0f);
}

TEST(TiAnim, EvaluationOfEachInterpolation)
{
    // Keys at 0, 10, 20, 30 along a parabola y = x^2 / 10: the Lagrange curve
    // through four of its points is the parabola itself.
    TiAnimationPlan curve;
    curve.tracks.push_back({{tiKey(0, 0), tiKey(10, 10, 0, 0, 0, kLagrange), tiKey(20, 40, 0, 0, 0, kLagrange),
                             tiKey(30, 90, 0, 0, 0, kLagrange)}});
    Block lagrange({curve});
    lagrange.select(0);
    // 15 * 15 / 10 = 22.5, whereas a straight line between the keys at 10 and 20 would give 25. At
    // frame 5 the curve gives 2.5 and a line would give 5, so linear interpolation cannot pass.
    EXPECT_NEAR(lagrange.at(15), 22.5f, 1e-3f);
    EXPECT_NEAR(lagrange.at(5), 2.5f, 1e-3f);

    Block hold({ramp(0, 1, 10, 5, kHold)});
    hold.select(0);
    EXPECT_EQ(hold.at(9.5f), 1.0f);

    Block linear({ramp(10, 0, 20, 100)});
    linear.select(0);
    EXPECT_EQ(linear.at(0), 0.0f) << "before the first key";
    // Frame 12.5 is a quarter of the way from 10 to 20, hence 25 of 100. Outside the keys the
    // nearest key's value is held and nothing is extrapolated.
    EXPECT_FLOAT_EQ(linear.at(12.5f), 25.0f);
    EXPECT_EQ(linear.at(50), 100.0f) << "past the last key";

    // At a key's own frame every kind gives that key.
    for (std::uint32_t interpolation : {0u, kHold, kLagrange}) {
        TiAnimationPlan three;
        three.tracks.push_back({{tiKey(0, 3), tiKey(10, 8, 0, 0, 0, interpolation),
                                 tiKey(20, -4, 0, 0, 0, interpolation)}});
        Block block({three});
        block.select(0);
        // Frame 10 ends one stretch and begins the next, so the comparison is exact: either side
        // has to yield the key's own value.
        EXPECT_EQ(block.at(10), 8.0f) << interpolation;
        EXPECT_EQ(block.at(20), -4.0f) << interpolation;
    }
}

TEST(TiAnim, LagrangeOverKeysOfOneFrameStaysFinite)
{
    // Lagrange weights divide by differences between key frames, and here these are 0 within each
    // pair of keys. The test asks only for a finite result, not for a particular one of the two
    // values.
    TiAnimationPlan twins;
    twins.tracks.push_back({{tiKey(0, 0), tiKey(0, 5), tiKey(10, 10, 0, 0, 0, kLagrange),
                             tiKey(10, 20, 0, 0, 0, kLagrange)}});
    Block block({twins});
    block.select(0);
    for (float frame : {0.0f, 2.0f, 9.0f, 10.0f, 11.0f}) {
        const float v = block.at(frame);
        EXPECT_TRUE(std::isfinite(v)) << frame;
    }
}

TEST(TiAnim, StatusAndRanges)
{
    Block block({ramp(0, 0, 10, 10), looping(0, 5)});
    block.select(0);
    EXPECT_EQ(tiAnimStatus(block.data(), &block.state), kTiAnimPlaying);
    // Ten frames reach the last key, at frame 10, which is enough to count as finished.
    block.advance(10);
    EXPECT_EQ(tiAnimStatus(block.data(), &block.state), kTiAnimFinished);
    block.select(1);
    EXPECT_EQ(tiAnimStatus(block.data(), &block.state), kTiAnimLooping);

    float out[4];
    EXPECT_EQ(tiAnimGetRangeFirst(block.data(), 0, out), 1);
    EXPECT_EQ(out[0], 100.0f);
    EXPECT_EQ(tiAnimGetRangeSecond(block.data(), 0, out), 1);
    EXPECT_EQ(out[0], 20.0f);
    // The block has channels 0 and 1, so 2 is out of range. The output still held 20 from the call
    // before, so the 0 shows that a refused call clears it.
    EXPECT_EQ(tiAnimGetRangeFirst(block.data(), 2, out), -1);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(TiAnim, BlocksLeavingTheirDataAreRefused)
{
    TiAnimBlockPlan plan;
    plan.channels.resize(2);
    plan.animations.push_back(ramp(0, 0, 10, 10));
    const std::vector<std::uint8_t> good = buildTiAnimBlock(plan);
    ASSERT_TRUE(tiAnimCheckBlock(good.data(), good.size()));
    // Cut anywhere, the last key (or an earlier table) leaves the data.
    for (std::size_t size : {std::size_t{0}, std::size_t{19}, std::size_t{100}, good.size() - 1})
        EXPECT_FALSE(tiAnimCheckBlock(good.data(), size)) << size;

    struct Patch {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Offsets and values of 32-bit fields, large enough to overflow careless arithmetic:
    // 0xFFFFFFF0 plus 16 is already 0 in 32 bits, which would look like an offset inside the data.
    const Patch patches[] = {
        {"animation count", 4, 0x10000000},
        {"channel table", 8, 0xFFFFFFF0},
        {"channel stride", 16, 0x40000000},
    };
    for (const Patch& patch : patches) {
        // A fresh copy for each patch, so just one field is wrong at a time. The value is stored
        // low byte first: 0x10000000 at offset 4 puts 0x10 into byte 7.
        std::vector<std::uint8_t> bad = good;
        for (int i = 0; i < 4; ++i)
            bad[patch.at + i] = static_cast<std::uint8_t>(patch.value >> (8 * i));
        EXPECT_FALSE(tiAnimCheckBlock(bad.data(), bad.size())) << patch.what;
    }
}
