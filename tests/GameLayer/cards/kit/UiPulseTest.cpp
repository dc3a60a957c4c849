// The pulse frame and the gauge on recording graphics.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/UiPulse.h"

namespace cardkit {
namespace {

// Time in microseconds that the pulse code sees through fixedClock; tests set it to choose the
// frame.
std::uint64_t g_now = 0;
std::uint64_t fixedClock() { return g_now; }

class UiPulse : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        // The setter returns the clock it replaces, which TearDown puts back so that later tests
        // do not run on the frozen one.
        previous_ = uiPulseSetClock(fixedClock);
        g_now = 0;
    }
    void TearDown() override
    {
        uiPulseSetClock(previous_);
        CardKitTest::TearDown();
    }

private:
    UiPulseClock previous_ = nullptr;
};

// A negative channel follows 0.75 + 0.25 * cos, between 0.5 and 1, while a channel of zero or more
// is used as given. Red repeats after 128 frames, green after 96, blue after 112 and the alpha
// after 40; the alpha's wave is multiplied by the alpha passed in, hence 0.8 at frame 0.
TEST_F(UiPulse, ANegativeChannelPulsesOverItsPeriodAndTheAlphaAlwaysPulses)
{
    float c[4];
    // Frame 0: every wave at its top.
    uiPulseColour(0, 0.8f, -1, 0.5f, 0.5f, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_FLOAT_EQ(c[2], 0.5f);
    EXPECT_FLOAT_EQ(c[3], 0.8f);
    // Half-way through each period: red at its floor 0.5 after 64 frames, the alpha after 20.
    uiPulseColour(64, 1, -1, 0.5f, 0.5f, c);
    EXPECT_NEAR(c[0], 0.5f, 1e-4);
    uiPulseColour(20, 1, -1, -1, -1, c);
    EXPECT_NEAR(c[3], 0.5f, 1e-4);
    EXPECT_NEAR(c[1], 0.75f + 0.25f * std::cos(3.14159f * 20 / 48), 1e-5);
    EXPECT_NEAR(c[2], 0.75f + 0.25f * std::cos(3.14159f * 20 / 56), 1e-5);
    uiPulseColour(128, 1, -1, 0.5f, 0.5f, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f) << "one whole red period";
    EXPECT_FLOAT_EQ(c[3], 0.75f + 0.25f * std::cos(3.14159f * 8 / 20)) << "128 mod 40 = 8";
    // 256 frames are two whole red periods. The lower bound leaves a little room for float
    // rounding at the floor.
    for (std::uint64_t frame = 0; frame < 256; ++frame) {
        uiPulseColour(frame, 1, -1, 0.5f, 0.5f, c);
        EXPECT_GE(c[0], 0.5f - 1e-4f);
        EXPECT_LE(c[0], 1.0f);
    }
}

TEST_F(UiPulse, TheFrameFollowsTheMicrosecondClockInFramesOf16666)
{
    // This is the last microsecond before frame 21: 349985 / 16666 rounds down to 20, half of the
    // alpha's 40 frame period, so the alpha sits at its floor of 0.5.
    g_now = 20 * 16666 + 16665; // still frame 20
    uiPulseHighlight(0, 0, 0, 20, 20, 1, 1, 1, 1);
    ASSERT_EQ(graphics.prims.size(), 1u);
    EXPECT_NEAR(colour(graphics.prims[0])[3], 0.5f, 1e-4);
}

TEST_F(UiPulse, SmallHighlightsStretchTheWholeCellLargeOnesDrawEightPieces)
{
    // The height of 40 is above 32 but the width is not, and that is enough to keep the single
    // stretched quad.
    uiPulseHighlight(10, 20, 4, 32, 40, 1, 1, 1, 1);
    std::vector<Primitive> quads = quadsOf(parts);
    ASSERT_EQ(quads.size(), 1u) << "32 wide is not above 32";
    EXPECT_TRUE(sameBox(screen(quads[0]), {10, 20, 42, 60}));
    EXPECT_TRUE(sameBox(texels(quads[0]), {0, 320, 32, 352}));
    EXPECT_EQ(quads[0].vertices[0].z, 4.0f);

    graphics.clear();
    uiPulseHighlight(100, 200, 0, 100, 60, 1, 1, 1, 1);
    quads = quadsOf(parts);
    ASSERT_EQ(quads.size(), 8u);
    // The four 16 pixel corners come first, then the top and bottom edges, then the sides; the
    // middle stays open. The right corners start at 100 + 100 - 16 = 184.
    const Box expectedScreen[8] = {{100, 200, 116, 216}, {184, 200, 200, 216}, {100, 244, 116, 260},
                                   {184, 244, 200, 260}, {116, 200, 184, 216}, {116, 244, 184, 260},
                                   {100, 216, 116, 244}, {184, 216, 200, 244}};
    // The edges stretch a strip four texels wide from the middle of the 32 x 32 cell, 14 to 18
    // across and 334 to 338 down.
    const Box expectedTexels[8] = {{0, 320, 16, 336},  {16, 320, 32, 336}, {0, 336, 16, 352},  {16, 336, 32, 352},
                                   {14, 320, 18, 336}, {14, 336, 18, 352}, {0, 334, 16, 338}, {16, 334, 32, 338}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(sameBox(screen(quads[i]), expectedScreen[i])) << "piece " << i;
        EXPECT_TRUE(sameBox(texels(quads[i]), expectedTexels[i])) << "piece " << i;
    }

    parts->ready = false;
    graphics.clear();
    uiPulseHighlight(100, 200, 0, 100, 60, 1, 1, 1, 1);
    EXPECT_TRUE(graphics.prims.empty());
}

TEST_F(UiPulse, AGaugeHidesWhenFullOnlyWithItsFlag)
{
    uiGaugeDraw(0, 0, 0, 16, 200, 1.0f, 0, kUiGaugeHideWhenFull);
    EXPECT_TRUE(graphics.prims.empty());
    uiGaugeDraw(0, 0, 0, 16, 200, 0.99f, 0, kUiGaugeHideWhenFull);
    EXPECT_FALSE(graphics.prims.empty());
    graphics.clear();
    uiGaugeDraw(0, 0, 0, 16, 200, 1.0f, 0, 0);
    EXPECT_FALSE(graphics.prims.empty());
    graphics.clear();
    // A nonzero first argument suppresses the gauge, even though its value of 0.5 would otherwise
    // be drawn.
    uiGaugeDrawUnlessHidden(1, 0, 0, 0, 16, 200, 0.5f, 0, 0);
    EXPECT_TRUE(graphics.prims.empty());
}

TEST_F(UiPulse, AGaugeLaysOutTrackCapsAndFillBar)
{
    // Centred on (400, 300), 200 long, caps inside: the track runs 224-376.
    uiGaugeDraw(400, 300, 2, 99, 200, 0.5f, 0.25f, kUiGaugeCentred | kUiGaugeCapsInside);
    std::vector<Primitive> quads = quadsOf(skin);
    // One track, two caps and three bar pieces, recorded in that order.
    ASSERT_EQ(quads.size(), 6u);
    // The width passed was 99, yet the track is 16 pixels wide and centred on x 400. Each 24 pixel
    // cap takes its length from the 200, which leaves 152 for the track.
    EXPECT_TRUE(sameBox(screen(quads[0]), {392, 224, 408, 376}));
    EXPECT_TRUE(sameBox(texels(quads[0]), {2, 196, 18, 212}));
    EXPECT_TRUE(sameBox(screen(quads[1]), {392, 200, 408, 224}));
    EXPECT_TRUE(sameBox(texels(quads[1]), {2, 167, 18, 191}));
    EXPECT_TRUE(sameBox(screen(quads[2]), {392, 376, 408, 400}));
    EXPECT_TRUE(sameBox(texels(quads[2]), {2, 215, 18, 239}));
    // The bar: from 224 + 152 / 4 = 262 for 76 pixels, in three pieces.
    EXPECT_TRUE(sameBox(screen(quads[3]), {398, 262, 402, 268}));
    EXPECT_TRUE(sameBox(screen(quads[4]), {398, 268, 402, 332}));
    EXPECT_TRUE(sameBox(screen(quads[5]), {398, 332, 402, 338}));
    EXPECT_EQ(quads[0].vertices[0].z, 2.0f);

    // Not centred, no caps inside, a short bar cut at the track's end.
    graphics.clear();
    // Without the inside flag the track keeps its full 40 pixels. The bar starts at 20 + 0.75 * 40
    // = 50 and would be 20 long, reaching 70, but is cut at 60.
    uiGaugeDraw(10, 20, 0, 16, 40, 0.5f, 0.75f, 0);
    quads = quadsOf(skin);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_TRUE(sameBox(screen(quads[0]), {10, 20, 26, 60}));
    EXPECT_TRUE(sameBox(screen(quads[3]), {16, 50, 20, 60})) << "one piece up to 24 pixels, ending at the track";

    skin->ready = false;
    graphics.clear();
    uiGaugeDraw(10, 20, 0, 16, 40, 0.5f, 0, 0);
    EXPECT_TRUE(graphics.prims.empty());
}

} // namespace
} // namespace cardkit
