// The drawing kit on recording graphics: labels, quads, the plate, frame and
// panel drawers, easing and point tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/SysDraw.h"

namespace cardkit {
namespace {

using SysDraw = CardKitTest;

// The label's strip starts at texel (100, 40) with cells of 20 x 24, so the character with strip
// index i is cut from x 100 + 20 * i. The '%' of "12%" has index 15 and is expected at texels 400
// to 420.
TEST_F(SysDraw, LabelCharactersPickTheirCellsAndUnknownOnesOnlyAdvance)
{
    struct Case {
        const char* text;
        std::vector<int> cells; // strip indices of the drawn characters, in order
    };
    // Several characters share a cell: '*' and 'x' both take 16, 'c' and 'C' both take 17. The
    // space, 'a' and '?' have no cell, so "a?" must record no quad at all.
    const Case cases[] = {
        {"12%", {1, 2, 15}}, {"0.5", {0, 10, 5}}, {"3/4", {3, 11, 4}}, {"+-:", {12, 13, 14}},
        {"p*xcC", {15, 16, 16, 17, 17}}, {"1 2", {1, 2}}, {"a?", {}},
    };
    SysNumText label;
    sysNumTextInit(&label, asTexture(parts));
    sysNumTextSetCell(&label, 100, 40, 20, 24);
    for (const Case& c : cases) {
        // The recorder keeps adding to its list, so it is emptied before each label; otherwise the
        // quad count would include the previous text.
        graphics.clear();
        sysNumTextDraw(&label, c.text);
        const std::vector<Primitive> quads = quadsOf(parts);
        // This has to stop the test on a mismatch, because the loop below indexes c.cells by the
        // number of quads.
        ASSERT_EQ(quads.size(), c.cells.size()) << c.text;
        for (std::size_t i = 0; i < quads.size(); ++i)
            EXPECT_TRUE(sameBox(texels(quads[i]), {100.0f + 20 * c.cells[i], 40, 120.0f + 20 * c.cells[i], 64}))
                << c.text << " character " << i;
    }
    // The space of "1 2" still takes its place: the 2 is two advances on.
    graphics.clear();
    sysNumTextDraw(&label, "1 2");
    // The label was given no position and starts at x 0. One advance is 0.75 of the 20 pixel cell,
    // so the 2 lands at 2 * 15 = 30, and as the space made no quad it is the second one recorded.
    EXPECT_FLOAT_EQ(quadsOf(parts)[1].left(), 2 * 0.75f * 20);
}

// Alignment is worked out from the span of the whole text after scaling. At scale 2 the 50 pixels
// become 100, so the right-aligned label anchored at 200 starts at 100; centred at scale 1 it
// starts at 200 - 25 = 175.
TEST_F(SysDraw, LabelsAlignOnTheirAnchorAndScaleTheirCells)
{
    struct Case {
        std::uint32_t align;
        float scale;
        float firstLeft; // of "123" anchored at x 200
    };
    // Three cells 20 wide at spacing 0.75 span 2 x 15 + 20 = 50 pixels.
    const Case cases[] = {{kSysNumTextLeft, 1.0f, 200}, {kSysNumTextRight, 1.0f, 150}, {kSysNumTextCentre, 1.0f, 175},
                          {kSysNumTextRight, 2.0f, 100}};
    for (const Case& c : cases) {
        SysNumText label;
        sysNumTextInit(&label, asTexture(parts));
        sysNumTextSetCell(&label, 0, 0, 20, 10);
        // A depth of 5 is handed over on purpose: the last check of the loop expects the vertices
        // at 0 regardless.
        sysNumTextSetPos(&label, 200, 30, 5);
        sysNumTextSetAlign(&label, c.align);
        sysNumTextSetScale(&label, c.scale);
        graphics.clear();
        sysNumTextDrawInt(&label, 123);
        const std::vector<Primitive> quads = quadsOf(parts);
        ASSERT_EQ(quads.size(), 3u);
        // Only x depends on the alignment. The anchor's y stays the top edge, and the cell grows
        // down from it, to 40 at scale 1 and 50 at scale 2.
        EXPECT_TRUE(sameBox(screen(quads[0]), {c.firstLeft, 30, c.firstLeft + 20 * c.scale, 30 + 10 * c.scale}))
            << "align " << c.align << " scale " << c.scale;
        EXPECT_FLOAT_EQ(quads[1].left() - quads[0].left(), 15 * c.scale);
        EXPECT_FLOAT_EQ(quads[0].vertices[0].z, 0.0f) << "labels draw at depth 0";
    }
}

TEST_F(SysDraw, LabelsWriteFloatsWithTwoDecimalsAndNeedALoadedTexture)
{
    SysNumText label;
    sysNumTextInit(&label, asTexture(parts));
    sysNumTextSetCell(&label, 0, 0, 10, 10);
    // Colour and alpha have separate setters; the vertices are expected to carry both together as
    // one RGBA value.
    sysNumTextSetColor(&label, 1, 0.5f, 0.25f);
    sysNumTextSetAlpha(&label, 0.5f);
    sysNumTextDrawFloat(&label, -1.5f); // "-1.50"
    std::vector<Primitive> quads = quadsOf(parts);
    ASSERT_EQ(quads.size(), 5u);
    // The minus sign is strip index 13, and with cells 10 wide starting at u 0 that puts its left
    // edge at texel 130.
    EXPECT_FLOAT_EQ(texels(quads[0])[0], 130.0f);
    EXPECT_EQ(colour(quads[0]), (std::array<float, 4>{1, 0.5f, 0.25f, 0.5f}));

    // The label still points at the same texture here, so the draw has to ask whether it is loaded
    // each time instead of relying on the earlier successful draw.
    parts->ready = false;
    graphics.clear();
    sysNumTextDrawInt(&label, 7);
    EXPECT_TRUE(graphics.prims.empty());
    sysNumTextInit(&label, nullptr);
    sysNumTextDrawInt(&label, 7);
    EXPECT_TRUE(graphics.prims.empty());
}

// With a start of 10 and an end of 20, half-way gives 15 for type 0, 10 + 10 * 0.25 = 12.5 for
// type 1 and 10 + 10 * 0.75 = 17.5 for type 2. Type 7 gives the same 15 as type 0. A time past the
// duration stays at 20, and a zero or negative duration yields the end value at once, so nothing
// is divided by it.
TEST_F(SysDraw, EasingCurvesAndTheirEnds)
{
    struct Case {
        float t, duration;
        std::int32_t type;
        float expected;
    };
    const Case cases[] = {
        {5, 10, 0, 15}, {5, 10, 1, 12.5f}, {5, 10, 2, 17.5f}, {5, 10, 7, 15},
        {10, 10, 1, 20}, {12, 10, 2, 20}, {0, 0, 0, 20}, {3, -1, 1, 20}, {0, 10, 1, 10},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(easeValue(10, 20, c.t, c.duration, c.type), c.expected)
            << "t " << c.t << " duration " << c.duration << " type " << c.type;
}

TEST_F(SysDraw, PointTestsIncludeEveryEdge)
{
    // pointInBox takes the point and then two opposite corners, here (10, 20) and (30, 40).
    EXPECT_TRUE(pointInBox(10, 20, 10, 20, 30, 40));
    EXPECT_TRUE(pointInBox(30, 40, 10, 20, 30, 40));
    EXPECT_FALSE(pointInBox(30.01f, 40, 10, 20, 30, 40));
    EXPECT_FALSE(pointInBox(10, 19.99f, 10, 20, 30, 40));
    // pointInRect takes a corner and a size instead: 10 + 20 = 30 and 20 + 20 = 40, so this point
    // sits exactly on the far corner.
    EXPECT_TRUE(pointInRect(30, 40, 10, 20, 20, 20));
    EXPECT_FALSE(pointInRect(31, 40, 10, 20, 20, 20));
    // Without a texture the second argument is the answer; with one that is still loading the
    // answer is false even though that argument is true.
    EXPECT_TRUE(sysTextureReady(nullptr, true));
    EXPECT_FALSE(sysTextureReady(nullptr, false));
    parts->ready = false;
    EXPECT_FALSE(sysTextureReady(asTexture(parts), true));
}

TEST_F(SysDraw, QuadsNormaliseTexelsMirrorAndMeasureFromTheRightEdge)
{
    SysQuad quad{};
    // A fresh quad covers the whole 960 x 544 screen and the whole texture.
    sysQuadInit(&quad);
    EXPECT_TRUE(sameBox({quad.x0, quad.y0, quad.x1, quad.y1}, {0, 0, 960, 544}));
    EXPECT_TRUE(sameBox({quad.ul, quad.vt, quad.ur, quad.vb}, {0, 0, 1, 1}));

    sysQuadSetTexture(&quad, 0, 0);
    EXPECT_TRUE(sameBox({quad.ul, quad.vt, quad.ur, quad.vb}, {0, 0, 1, 1})) << "no size: the whole texture, normalised";
    // Giving a size switches the texture coordinates to texels and empties the screen rectangle,
    // so the rectangle has to be set after this call.
    sysQuadSetTexture(&quad, 1024, 512);
    EXPECT_TRUE(sameBox({quad.ul, quad.vt, quad.ur, quad.vb}, {0, 0, 1024, 512}));
    EXPECT_TRUE(sameBox({quad.x0, quad.y0, quad.x1, quad.y1}, {0, 0, 0, 0}));
    EXPECT_EQ(quad.a, 1.0f);

    sysQuadSetRect(&quad, 100, 50, 200, 80);
    // The four values are left, top, width and height in texels. Against the 1024 x 512 size set
    // above, the right edge is (256 + 512) / 1024 = 0.75 and the bottom (128 + 128) / 512 = 0.5.
    sysQuadSetUV(&quad, 256, 128, 512, 128);
    quad.z = 3;
    sysQuadSetColor(&quad, 0.5f, 0.25f, 1);
    sysQuadSetAlpha(&quad, 0.75f);
    struct Case {
        std::uint32_t flags;
        Box screenBox; // left and right as the quad's first and third corners give them
        Box uv;
    };
    // The mirror flags swap texture coordinates and leave the corners where they are.
    // kSysQuadFromRight does the reverse: x becomes 1920 - x, so 100 and 300 turn into 1820 and
    // 1620 while the texture coordinates stay.
    const Case cases[] = {
        {0, {100, 50, 300, 130}, {0.25f, 0.25f, 0.75f, 0.5f}},
        {kSysQuadMirrorU, {100, 50, 300, 130}, {0.75f, 0.25f, 0.25f, 0.5f}},
        {kSysQuadMirrorV, {100, 50, 300, 130}, {0.25f, 0.5f, 0.75f, 0.25f}},
        {kSysQuadFromRight, {1820, 50, 1620, 130}, {0.25f, 0.25f, 0.75f, 0.5f}},
    };
    for (const Case& c : cases) {
        graphics.clear();
        sysQuadDraw(&quad, asTexture(plate), c.flags);
        ASSERT_EQ(graphics.prims.size(), 1u);
        const Primitive& prim = graphics.prims[0];
        EXPECT_TRUE(sameBox(screen(prim), c.screenBox)) << "flags " << c.flags;
        EXPECT_TRUE(sameBox({prim.vertices[0].u, prim.vertices[0].v, prim.vertices[2].u, prim.vertices[2].v}, c.uv))
            << "flags " << c.flags;
        EXPECT_EQ(prim.vertices[0].z, 3.0f);
        EXPECT_EQ(colour(prim), (std::array<float, 4>{0.5f, 0.25f, 1, 0.75f}));
    }
    plate->ready = false;
    graphics.clear();
    sysQuadDraw(&quad, asTexture(plate), 0);
    EXPECT_TRUE(graphics.prims.empty()) << "a texture still loading draws nothing";
}

TEST_F(SysDraw, PlatesHaveThreeRowsAboveSixtyFourPixelsAndOneBelow)
{
    // The fractions are there to show the truncation, and the depth of 9 to show that it does not
    // reach the vertices, which are checked at 0 below.
    sysDrawPlate(100.7f, 200.2f, 9, 300.9f, 80, 0.5f, 0.75f);
    std::vector<Primitive> quads = quadsOf(plate);
    ASSERT_EQ(quads.size(), 9u);
    // Truncated to (100, 200, 300, 80): rows 184-216, 216-264, 264-296.
    const Box expectedScreen[9] = {{80, 184, 100, 216},  {100, 184, 400, 216}, {400, 184, 420, 216},
                                   {80, 216, 100, 264},  {100, 216, 400, 264}, {400, 216, 420, 264},
                                   {80, 264, 100, 296},  {100, 264, 400, 296}, {400, 264, 420, 296}};
    // The middle row samples a band two texels high around 608, where the top and bottom cells
    // meet, and stretches it over the 48 pixels between them.
    const Box expectedTexels[9] = {{0, 576, 20, 608},  {64, 576, 96, 608},  {140, 576, 160, 608},
                                   {0, 607, 20, 609},  {64, 607, 128, 609}, {140, 607, 160, 609},
                                   {0, 608, 20, 640},  {64, 608, 128, 640}, {140, 608, 160, 640}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(sameBox(screen(quads[i]), expectedScreen[i])) << "piece " << i;
        EXPECT_TRUE(sameBox(texels(quads[i]), expectedTexels[i])) << "piece " << i;
        // The single brightness of 0.5 goes to red, green and blue alike; 0.75 is the alpha.
        EXPECT_EQ(colour(quads[i]), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.75f}));
        EXPECT_EQ(quads[i].vertices[0].z, 0.0f);
    }

    graphics.clear();
    // A height of exactly 64 still takes the single row, which fills 200 to 264 and does not reach
    // past the given height as the three-row form does.
    sysDrawPlate(100, 200, 0, 160, 64, 1, 1); // centre row at 232
    quads = quadsOf(plate);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_TRUE(sameBox(screen(quads[1]), {100, 200, 260, 264}));
    EXPECT_TRUE(sameBox(texels(quads[0]), {0, 576, 20, 640}));
    EXPECT_TRUE(sameBox(texels(quads[1]), {64, 576, 96, 640}));
    EXPECT_TRUE(sameBox(texels(quads[2]), {140, 576, 160, 640}));
}

TEST_F(SysDraw, FramesShiftTheirCellsByStyleAndPanelsFallBackToStyleZero)
{
    // The corner pieces are 32 pixels square and centred on the frame's corners, so the first
    // covers 100 - 16 to 100 + 16. The centre is an 8 x 8 texel cell stretched to fill the 168 x
    // 68 pixels left between them.
    sysDrawFrame(100, 100, 0, 200, 100, 0.5f, 2);
    std::vector<Primitive> quads = quadsOf(plate);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_TRUE(sameBox(texels(quads[0]), {144, 480, 176, 512}));
    EXPECT_TRUE(sameBox(screen(quads[0]), {84, 84, 116, 116}));
    EXPECT_TRUE(sameBox(texels(quads[4]), {176, 512, 184, 520}));
    EXPECT_TRUE(sameBox(screen(quads[4]), {116, 116, 284, 184}));
    EXPECT_TRUE(sameBox(texels(quads[8]), {184, 520, 216, 552}));
    EXPECT_TRUE(sameBox(screen(quads[8]), {284, 184, 316, 216}));
    EXPECT_EQ(colour(quads[4]), (std::array<float, 4>{1, 1, 1, 0.5f}));

    struct Case {
        std::int32_t style;
        float e, f;
    };
    // Here e and f are the texel origin of a style's nine cells. Styles 7 and -1 lie outside the
    // table on either side and must give the origin of style 0.
    const Case cases[] = {{0, 5, 245}, {1, 104, 257}, {2, 209, 258}, {3, 321, 257}, {7, 5, 245}, {-1, 5, 245}};
    for (const Case& c : cases) {
        graphics.clear();
        sysDrawPanel(100, 100, 0, 200, 100, 0.8f, 1, c.style);
        quads = quadsOf(plate);
        ASSERT_EQ(quads.size(), 9u);
        EXPECT_TRUE(sameBox(texels(quads[0]), {c.e, c.f, c.e + 22, c.f + 22})) << "style " << c.style;
        EXPECT_TRUE(sameBox(texels(quads[4]), {c.e + 36, c.f + 35, c.e + 58, c.f + 57})) << "style " << c.style;
        EXPECT_TRUE(sameBox(texels(quads[8]), {c.e + 72, c.f + 71, c.e + 94, c.f + 93})) << "style " << c.style;
    }
    // These check the quads of the last style drawn. Unlike the frame's, a panel's 22 pixel
    // corners lie wholly outside the rectangle: 78 to 100 before it, 300 to 322 after it.
    EXPECT_TRUE(sameBox(screen(quads[0]), {78, 78, 100, 100}));
    EXPECT_TRUE(sameBox(screen(quads[4]), {100, 100, 300, 200}));
    EXPECT_TRUE(sameBox(screen(quads[8]), {300, 200, 322, 222}));
}

TEST_F(SysDraw, DrawersWaitForThePlateSheet)
{
    plate->ready = false;
    sysDrawPlate(0, 0, 0, 100, 100, 1, 1);
    sysDrawFrame(0, 0, 0, 100, 100, 1, 0);
    sysDrawPanel(0, 0, 0, 100, 100, 1, 1, 0);
    EXPECT_TRUE(graphics.prims.empty());
    // The drawers take no texture argument and look the sheet up in the shared work area, so an
    // empty slot has to be handled as well as a sheet that is still loading.
    VxMainGetWork()->textures[kVxSkinTextureSlot] = nullptr;
    sysDrawPanel(0, 0, 0, 100, 100, 1, 1, 0);
    EXPECT_TRUE(graphics.prims.empty());
}

} // namespace
} // namespace cardkit
