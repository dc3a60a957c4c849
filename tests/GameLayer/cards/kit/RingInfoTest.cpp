// The ring window on recording graphics: its caption, its one window per
// record, and the stones it draws.
#include <gtest/gtest.h>

#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/RingInfo.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/system/database/DataBaseSave.h"

namespace cardkit {
namespace {

// Each test starts from a ring record in mode 1, placed at (480, 100), over a database whose two
// strings supply the default caption. A test changes fields of the record, opens the window and
// runs a frame, and only that frame produces quads. The quads are then told apart by texture:
// plate for the panel, skin for the stones and parts for the highlight. Opening reads the record's
// mode for the caption, while the mask and highlight show up in the drawing.
class RingInfoTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the ring would be set up on a half-built fixture.
        if (HasFatalFailure())
            return;
        installDb({}, {{181, "Rings"}, {182, "Wins "}});
        ringInfoInit(&ring, 1);
        ringInfoSetPos(&ring, 480, 100);
    }
    void TearDown() override
    {
        // The window is closed while the base fixture's window system still stands. This also runs
        // after tests that never opened one.
        ringInfoWindowClose(&ring);
        CardKitDbTest::TearDown();
    }
    // Stone quads (skin texture rows 960-1024), in drawing order.
    std::vector<Primitive> stones() const
    {
        std::vector<Primitive> found;
        // Element 1 of a texel box is its top row. The small tolerance absorbs rounding when
        // texture coordinates are scaled back to texels.
        for (const Primitive& prim : quadsOf(skin))
            if (std::abs(texels(prim)[1] - 960) < 0.01f)
                found.push_back(prim);
        return found;
    }

    RingInfo ring{};
};

TEST_F(RingInfoTest, InitTakesThePrizeBitsOnlyInModeZero)
{
    // Bits 0 and 4 give 1 + 16 = 0x11. The second init, in mode 1, must also wipe that mask from
    // the same record.
    dbSetPrizeBit(0);
    dbSetPrizeBit(4);
    RingInfo fresh;
    ringInfoInit(&fresh, 0);
    EXPECT_EQ(fresh.stoneMask, 0x11u);
    EXPECT_EQ(fresh.highlighted, kRingNoHighlight);
    EXPECT_EQ(fresh.window, nullptr);
    ringInfoInit(&fresh, 1);
    EXPECT_EQ(fresh.stoneMask, 0u);
    EXPECT_EQ(fresh.mode, 1);
}

TEST_F(RingInfoTest, CaptionsByMode)
{
    // The 4 stored here ends the caption: string 181, then "#n", string 182 and the number. The
    // name passed in is not used in mode 1.
    dbSetSystemParam(2, 4);
    ringInfoWindowOpen(&ring, "ignored", nullptr, 0);
    ASSERT_NE(ring.window, nullptr);
    EXPECT_STREQ(ring.caption, "Rings#nWins 4");
    EXPECT_NE(ring.window->text.textFlags & kWndTextKerning, 0u) << "proportional letters";
    EXPECT_STREQ(wndGetName(ring.window), "draw_master_ring");
    EXPECT_EQ(ring.window->style & 0x800080u, 0x800080u);

    // Mode 2 takes the caller's name on the same record. With a null name it falls back to string
    // 181 alone, without the wins.
    ring.mode = 2;
    ringInfoWindowOpen(&ring, "Ring of Ash", nullptr, 0);
    EXPECT_STREQ(ring.caption, "Ring of Ash");
    EXPECT_EQ(ring.window->text.textFlags & kWndTextKerning, 0u) << "fixed-width letters";
    ringInfoWindowOpen(&ring, nullptr, nullptr, 0);
    EXPECT_STREQ(ring.caption, "Rings");
}

TEST_F(RingInfoTest, OpeningTwiceLeavesOneWindow)
{
    std::int32_t free0 = 0, used0 = 0, total = 0;
    wndPoolStats(&free0, &used0, &total);
    ringInfoWindowOpen(&ring, nullptr, nullptr, 0);
    // A frame runs before each later pool count, so the result does not depend on a closed window
    // being returned to the pool at once.
    frame();
    ringInfoWindowOpen(&ring, nullptr, nullptr, 0);
    frame();
    std::int32_t free1 = 0, used1 = 0;
    wndPoolStats(&free1, &used1, &total);
    EXPECT_EQ(used1, used0 + 1);
    ringInfoWindowClose(&ring);
    EXPECT_EQ(ring.window, nullptr);
    frame();
    wndPoolStats(&free1, &used1, &total);
    EXPECT_EQ(used1, used0);
}

TEST_F(RingInfoTest, TheWindowDrawsAPanelAndSixStonesOwnedOnesInFullColour)
{
    ring.stoneMask = 0x5; // stones 0 and 2
    ring.highlighted = 4;
    ringInfoWindowOpen(&ring, nullptr, nullptr, 0);
    graphics.clear();
    frame();
    ASSERT_EQ(quadsOf(plate).size(), 9u) << "the panel";
    EXPECT_TRUE(sameBox(texels(quadsOf(plate)[0]), {5, 245, 27, 267})) << "style 0 below mode 2";
    const std::vector<Primitive> drawn = stones();
    // Stones that are not owned are drawn too. The mask changes their shade, not their number.
    ASSERT_EQ(drawn.size(), 6u);
    // Centred on x 480: the 240-wide window starts at 360.
    const float x = wndGetContentX(ring.window), y = wndGetContentY(ring.window);
    EXPECT_EQ(x, 360.0f);
    EXPECT_EQ(y, 100.0f);
    for (int i = 0; i < 6; ++i) {
        // The sums are done in integers before the cast, so i / 3 gives a whole row. Stone 4 is
        // column 1, row 1: offset 80 + 8 = 88 across and 80 + 72 = 152 down.
        const float sx = x + static_cast<float>(i % 3 * 80 + 8), sy = y + static_cast<float>(i / 3 * 80 + 72);
        EXPECT_TRUE(sameBox(screen(drawn[i]), {sx, sy, sx + 64, sy + 64})) << "stone " << i;
        EXPECT_TRUE(sameBox(texels(drawn[i]), {i * 64.0f, 960, i * 64.0f + 64, 1024})) << "stone " << i;
        const float shade = (i == 0 || i == 2) ? 1.0f : 0.5f;
        EXPECT_EQ(colour(drawn[i])[0], shade) << "stone " << i;
    }
    const std::vector<Primitive> pulse = quadsOf(parts);
    ASSERT_EQ(pulse.size(), 8u) << "the highlighted stone's frame";
    // Quad 0 holds the frame's top left corner and quad 3 its bottom right. Around stone 4 at (88,
    // 152) the frame reaches 4 units past the 64-unit stone on each side, hence -4 and +68.
    EXPECT_TRUE(sameBox({pulse[0].left(), pulse[0].top(), pulse[3].right(), pulse[3].bottom()},
                        {x + 88 - 4, y + 152 - 4, x + 88 + 68, y + 152 + 68}));
}

TEST_F(RingInfoTest, AStoneDrawsItsCellAndMinusOneNothing)
{
    ringStoneDraw(10, 20, 0.5f, 3);
    ASSERT_EQ(graphics.prims.size(), 1u);
    // Cell 3 starts at 3 * 64 = 192 in the stone row. The third argument of the draw comes back as
    // the quad's alpha.
    EXPECT_TRUE(sameBox(texels(graphics.prims[0]), {192, 960, 256, 1024}));
    EXPECT_TRUE(sameBox(screen(graphics.prims[0]), {10, 20, 74, 84}));
    EXPECT_EQ(colour(graphics.prims[0])[3], 0.5f);
    graphics.clear();
    ringStoneDraw(10, 20, 1, -1);
    EXPECT_TRUE(graphics.prims.empty());
}

} // namespace
} // namespace cardkit
