// Typing, ticker and caret, the drawing of glyphs, rules and icons, and the
// frames of the built-in and skin kinds, on recording graphics.
#include "WindowFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace windowtest;

// Checks text and frame drawing by running frames on the recorder and measuring the primitives
// that come out. The fixture puts the block font into slot 3 and opens windows whose glyphs lie on
// a fixed grid, so expected positions follow from simple sums. Quads are told apart by texture:
// font page, none, or skin. Primitives pile up until cleared, so a test clears the recorder before
// the frame it measures. A second fixture adds a loaded skin texture and the border rectangles cut
// from it.
class WndDraw : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(install(3, blockFont()));
        page = asFake(wndGetFontPage(wndGetFontSlot(3), 0));
        ASSERT_NE(page, nullptr);
    }

    // Opens a window at (100, 50) in the block font. With size 20 equal to the font's cell and
    // kerning off, half-width glyphs advance by exactly 10, so in a frameless window the third
    // letter starts at x 120. The text is laid out in the next frame's update, not here.
    Wnd* show(const char* text, std::uint32_t style = 0, std::int32_t kind = 0, float w = 400, float h = 200)
    {
        WndDesc d = desc(100, 50, w, h, style, kind);
        // Without this the built-in opening animation would run during the first frames and
        // disturb the measurements.
        d.anim = openAtOnce;
        d.proc = recordingProc;
        Wnd* window = wndCreate(&d);
        wndSetFont(window, 3, 20, 20);
        wndKerningOff(window);
        wndSetText(window, text);
        return window;
    }

    // Glyph quads drawn from the font's pages in the last frame.
    std::vector<Primitive> glyphQuads() const
    {
        // Matches names that begin with "Tex", as the font pages' do; the skin, icon and pattern
        // textures here are named differently and drop out. The result holds copies, so it
        // survives a clear.
        std::vector<Primitive> quads;
        for (const Primitive& p : graphics.prims)
            if (p.texture != nullptr && p.texture->name.rfind("Tex", 0) == 0)
                quads.push_back(p);
        return quads;
    }
    std::vector<Primitive> untextured() const
    {
        // Collects fills, border bands, rules and the caret alike, in drawing order; a test tells
        // them apart by position in the list or by colour.
        std::vector<Primitive> flat;
        for (const Primitive& p : graphics.prims)
            if (p.texture == nullptr && p.kind == kWndPrimQuad)
                flat.push_back(p);
        return flat;
    }

    // How many glyphs show (drawn with an alpha above 0) in each of n frames.
    std::vector<int> shownPerFrame(int frames)
    {
        std::vector<int> shown;
        for (int f = 0; f < frames; ++f) {
            graphics.clear();
            frame();
            // A glyph still waiting is drawn too, with alpha 0, so the number of quads alone would
            // not tell how many show.
            int count = 0;
            for (const Primitive& p : glyphQuads())
                count += p.vertices[0].a > 0.0f;
            shown.push_back(count);
        }
        return shown;
    }

    FakeTexture* page = nullptr;
};

// At speed 2 the letters wait 2, 4 and 6 ticks. A letter becomes visible one tick after its wait
// ends: X runs out in frame 1 and shows in frame 2.
TEST_F(WndDraw, LettersAppearTwoFramesApartAndPendingEndsWithTheLast)
{
    Wnd* w = show("#LetterSpeed[2]XYZ");
    std::vector<int> pending;
    std::vector<int> shown;
    for (int f = 0; f < 8; ++f) {
        graphics.clear();
        frame();
        pending.push_back(wndLettersPending(w));
        int count = 0;
        for (const Primitive& p : glyphQuads())
            count += p.vertices[0].a > 0.0f;
        shown.push_back(count);
    }
    // Frame 0 rebuilds the text; X shows in frame 2, Y in 4, Z in 6.
    EXPECT_EQ(shown, std::vector<int>({0, 0, 1, 1, 2, 2, 3, 3}));
    // The sum of the waits left after the frame's tick: 1 + 3 + 5 = 9 in frame 0, then 0 + 2 + 4 =
    // 6, 1 + 3 = 4, 2, 1 and 0. It reaches 0 in frame 5, a frame before Z is visible.
    EXPECT_EQ(pending, std::vector<int>({9, 6, 4, 2, 1, 0, 0, 0}))
        << "the delays left, each to the next whole frame; 0 once Z's has run out";
}

TEST_F(WndDraw, FadeSpeedBringsAGlyphToFullOpacityTenFramesAfterItsDelay)
{
    Wnd* w = show("#LetterSpeed[1]#FontFade[0.1]A");
    std::vector<float> alphas;
    for (int f = 0; f < 12; ++f) {
        graphics.clear();
        frame();
        // The -1 marks a frame without any glyph quad, which must not pass for a glyph drawn with
        // alpha 0.
        alphas.push_back(glyphQuads().empty() ? -1.0f : glyphQuads()[0].vertices[0].a);
    }
    // The delay of 1 runs out in frame 0's tick; the fade rises from the next tick on.
    EXPECT_FLOAT_EQ(alphas[0], 0.0f);
    EXPECT_NEAR(alphas[1], 0.1f, 1e-5);
    EXPECT_NEAR(alphas[9], 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(alphas[10], 1.0f);
    // The fade stops at 1 instead of rising further.
    EXPECT_FLOAT_EQ(alphas[11], 1.0f);
    wndSetAlpha(w, 0.5f);
    graphics.clear();
    frame();
    EXPECT_FLOAT_EQ(glyphQuads()[0].vertices[0].a, 0.5f) << "glyph alpha = fade x window alpha";
}

// Uses a paged window whose text arrives as an item, so it cannot go through show().
TEST_F(WndDraw, SkippingShowsTheWholePageAtTheNextUpdate)
{
    WndDesc d = desc(0, 0, 400, 200, kWndStylePaged, 0);
    d.anim = openAtOnce;
    Wnd* w = wndCreate(&d);
    wndSetFont(w, 3, 20, 20);
    WndItem pageItem;
    wndAddTextItem(w, &pageItem, 0, 0, "#LetterSpeed[10]ABC", 0, 0);
    frame();
    EXPECT_GT(wndLettersPending(w), 0);
    // This call only puts the window into the skipping state; the waits are dropped when the next
    // frame updates it.
    wndSkipTyping(w);
    EXPECT_TRUE(wndIsSkipping(w));
    graphics.clear();
    frame();
    EXPECT_EQ(glyphQuads().size(), 3u);
    EXPECT_EQ(wndLettersPending(w), 0);
}

// Text scrolls only when it is wider than the content: 3 x 10 = 30 fits into 100 and stays put, 16
// x 10 = 160 does not.
TEST_F(WndDraw, TickerTextWaitsScrollsPastItsWidthAndWrapsAround)
{
    Wnd* narrow = show("ABC", kWndStyleTicker, 0, 100, 40);
    Wnd* wide = show("ABCDEFGHIJKLMNOP", kWndStyleTicker, 0, 100, 40); // 160 wide
    std::vector<float> offsets;
    // One round is 60 frames of waiting, 160 of scrolling and one that sets the offset back to 0,
    // so the second start falls in frame 281 and needs a run this long.
    for (int f = 0; f < 300; ++f) {
        frame();
        offsets.push_back(wide->text.tickerOffset);
        EXPECT_FLOAT_EQ(narrow->text.tickerOffset, 0.0f);
    }
    // The wait counts down in frames 0 to 59 (the text is built in frame 0's update).
    EXPECT_FLOAT_EQ(offsets[59], 0.0f);
    EXPECT_FLOAT_EQ(offsets[60], 1.0f);
    // The offset may equal the text's width; it goes back to 0 on the step that would pass it.
    EXPECT_FLOAT_EQ(offsets[60 + 159], 160.0f);
    EXPECT_FLOAT_EQ(offsets[60 + 160], 0.0f) << "past its width: back to 0";
    EXPECT_FLOAT_EQ(offsets[60 + 160 + 60], 0.0f) << "and waits again";
    EXPECT_FLOAT_EQ(offsets[60 + 160 + 61], 1.0f);

    // While scrolled, a glyph that leaves on the left comes back on the right.
    wide->text.tickerOffset = 25.0f;
    graphics.clear();
    wndDrawWindow(wide, 60.0f);
    std::vector<Primitive> quads = glyphQuads();
    ASSERT_EQ(quads.size(), 16u);
    // A spans -25 to -15 and is moved by the text's width to 135. D starts at 30 - 25 = 5 and
    // stays where it is.
    EXPECT_FLOAT_EQ(quads[0].left(), 100 + 0 - 25 + 160) << "A ends left of the content: drawn after the text";
    EXPECT_FLOAT_EQ(quads[3].left(), 100 + 30 - 25) << "D is still inside";
}

TEST_F(WndDraw, CaretBlinksFiftyFramesOfAHundredAfterTheThirdCharacter)
{
    Wnd* w = show("ABC", kWndStyleCaret);
    wndSetCaret(w, 3);
    std::vector<int> visible;
    float x = 0, y = 0;
    for (int f = 0; f < 200; ++f) {
        graphics.clear();
        frame();
        int bars = 0;
        for (const Primitive& p : untextured()) {
            // The caret has no texture, so its colour identifies it: strong green with hardly any
            // red.
            if (p.vertices[0].g > 0.7f && p.vertices[0].r < 0.2f) {
                ++bars;
                x = p.left();
                y = p.top();
                EXPECT_FLOAT_EQ(p.right() - p.left(), 2.0f);
                EXPECT_FLOAT_EQ(p.bottom() - p.top(), 16.0f);
            }
        }
        visible.push_back(bars);
    }
    // Two rounds of the blink: frames 0 to 48, 99 to 148 and 199 show the bar, which is 49 + 50 +
    // 1 = 100.
    EXPECT_EQ(std::count(visible.begin(), visible.end(), 1), 100);
    EXPECT_EQ(visible[0], 1);
    EXPECT_EQ(visible[48], 1);
    EXPECT_EQ(visible[49], 0) << "the timer, taken up to the next whole frame, reached 50";
    EXPECT_EQ(visible[99], 1);
    EXPECT_FLOAT_EQ(x, 100 + 30) << "the right edge of the third glyph";
    EXPECT_FLOAT_EQ(y, 50);

    wndSetCaret(w, 1);
    EXPECT_FLOAT_EQ(w->caretTimer, 0.0f) << "moving the caret restarts the blink";
    graphics.clear();
    frame();
    // Stops the test here if nothing was drawn, since back() on an empty vector is undefined.
    ASSERT_FALSE(untextured().empty());
    EXPECT_FLOAT_EQ(untextured().back().left(), 100 + 10) << "at the left edge of the second glyph";
    // The next window opens at the same place, so the first one has to go or its caret would be
    // recorded as well.
    wndDestroy(w);
    show("", kWndStyleCaret);
    graphics.clear();
    frame();
    bool atCorner = false;
    for (const Primitive& p : untextured())
        atCorner |= p.left() == 100 && p.top() == 50 && p.vertices[0].g > 0.7f;
    EXPECT_TRUE(atCorner) << "no glyphs: the content's corner";
}

// The copies are drawn from back to front: the shadow at (2, 2), four edge copies one pixel out on
// the diagonals, then the face over them. B, after both effects are switched off, takes a single
// quad.
TEST_F(WndDraw, ShadowAndEdgingDrawAGlyphSixTimesWithAGradientFace)
{
    wndSetFontColor(20, 1.0f, 0.5f, 0.0f);
    wndSetFontEdgeColor(20, 0.0f, 0.0f, 1.0f);
    Wnd* w = show("#ShadowOn#EdgingOnA#ShadowOff#EdgingOffB");
    wndSetTextColor(w, 20);
    frame();
    graphics.clear();
    frame();
    std::vector<Primitive> quads = glyphQuads();
    ASSERT_EQ(quads.size(), 7u) << "six for A, one for B";
    // The shadow is a tenth of the face colour at alpha 0.8; the four edge copies use the same
    // colour.
    const float shadow[4] = {0.1f * 1.0f, 0.1f * 0.5f, 0.0f, 0.8f};
    const float offsets[5][2] = {{2, 2}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(quads[i].left(), 100 + offsets[i][0]) << i;
        EXPECT_FLOAT_EQ(quads[i].top(), 50 + offsets[i][1]) << i;
        EXPECT_NEAR(quads[i].vertices[0].r, shadow[0], 1e-2) << i;
        EXPECT_NEAR(quads[i].vertices[0].g, shadow[1], 1e-2) << i;
        EXPECT_FLOAT_EQ(quads[i].vertices[3].a, shadow[3]) << i;
    }
    const Primitive& face = quads[5];
    EXPECT_FLOAT_EQ(face.vertices[0].r, 1.0f) << "top vertices in the face colour";
    EXPECT_FLOAT_EQ(face.vertices[1].r, 1.0f);
    // The colour set with wndSetFontEdgeColor is the lower end of the face's gradient, not the
    // colour of the edge copies.
    EXPECT_FLOAT_EQ(face.vertices[2].b, 1.0f) << "bottom vertices in the second colour";
    EXPECT_FLOAT_EQ(face.vertices[3].r, 0.0f);
    // The glyph's rectangle in its 256-pixel-wide half-width page.
    EXPECT_FLOAT_EQ((face.vertices[1].u - face.vertices[0].u) * 256, 10);
    EXPECT_FLOAT_EQ(face.right() - face.left(), 10) << "10 texels x size scale 1 fills the advance";
    EXPECT_FLOAT_EQ(face.bottom() - face.top(), 20);
}

// The content is 400 x 200. A spans -5 to 5 and keeps its right half, B fits, C starts at 195 and
// keeps 5 of its 20 rows, and D starts at 500, beyond the right edge, so it gives no quad.
TEST_F(WndDraw, ClippedGlyphsAreCutToTheContentWithTheirTextureCoordinates)
{
    Wnd* w = show("#FontPos[-5,0]AB#FontPos[0,195]C#FontPos[500,0]D", 0, 0, 400, 200);
    wndSetClip(w, true);
    wndRefresh(w);
    frame();
    graphics.clear();
    frame();
    std::vector<Primitive> quads = glyphQuads();
    ASSERT_EQ(quads.size(), 3u) << "D lies wholly outside";
    const Primitive& a = quads[0];
    EXPECT_FLOAT_EQ(a.left(), 100);
    EXPECT_FLOAT_EQ(a.right(), 105);
    float rightU = a.vertices[1].u; // the right edge is unchanged
    EXPECT_NEAR((rightU - a.vertices[0].u) * 256, 5, 1e-4) << "half of the glyph cut: half of its 10 texels";
    const Primitive& c = quads[2];
    EXPECT_FLOAT_EQ(c.bottom(), 250);
    EXPECT_FLOAT_EQ(c.top(), 245);
}

// A rule's fade drives both its length and its alpha. It is drawn in three pieces: rising over the
// first 10 % of the current length, level up to 90 %, then falling to 0.
TEST_F(WndDraw, RulesDrawOutAsTheyFadeInAndIconsAreCentredOnTheirGlyph)
{
    GptTexture* sheet = graphics.loadTexture(0, "icons");
    graphics.finishLoad(sheet, 128, 64);
    // The sheet is put straight into skin slot 1, the slot that the icon below names.
    wndWork()->skinTextures[1] = sheet;
    ASSERT_TRUE(wndSkinSetIcon(3, 1, 64, 32, 32, 24));
    show("#FontFade[0.5]A#-#Icon[3]", 0, 0, 200, 100);
    graphics.clear();
    frame();
    // The rule: three one-pixel quads after the glyph A (the icon comes last).
    auto rule = [&] {
        std::vector<Primitive> quads;
        for (const Primitive& p : graphics.prims)
            if (p.texture == nullptr && p.kind == kWndPrimQuad)
                quads.push_back(p);
        return quads;
    };
    std::vector<Primitive> segments = rule();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_FLOAT_EQ(segments[0].left(), 100) << "from the content's left edge";
    EXPECT_FLOAT_EQ(segments[0].vertices[0].a, 0.0f);
    // At fade 0.5 the rule is 100 long: the pieces end at 110, 190 and 200. One frame later, at
    // fade 1, they end at 120, 280 and 300.
    EXPECT_FLOAT_EQ(segments[2].right(), 100 + 200 * 0.5f) << "content width x fade 0.5";
    EXPECT_FLOAT_EQ(segments[0].right(), 100 + 10) << "full alpha from 10 %";
    EXPECT_FLOAT_EQ(segments[0].vertices[1].a, 0.5f);
    EXPECT_FLOAT_EQ(segments[2].vertices[1].a, 0.0f);
    // The line is centred on 50 + 20 - 0.5 = 69.5 and reaches half a pixel each way, so it covers
    // 69 to 70.
    EXPECT_FLOAT_EQ(segments[1].top(), 50 + 20 - 0.5f - 0.5f) << "one pixel about glyph height + half the spacing - 0.5";
    EXPECT_FLOAT_EQ(segments[1].bottom(), 50 + 20);
    graphics.clear();
    frame();
    segments = rule();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_FLOAT_EQ(segments[2].right(), 300);
    EXPECT_FLOAT_EQ(segments[1].right(), 100 + 180) << "to 90 %";
    EXPECT_FLOAT_EQ(segments[1].vertices[1].a, 1.0f);
    // Points into the recorded primitives, so it is valid only until the next clear or draw.
    const Primitive* icon = nullptr;
    for (const Primitive& p : graphics.prims)
        if (p.texture == asFake(sheet))
            icon = &p;
    ASSERT_NE(icon, nullptr);
    // The icon glyph sits at x 10 with the advance of one glyph (20) and height 20.
    EXPECT_FLOAT_EQ(icon->left(), 100 + 10 - (32 - 20) / 2.0f);
    // An icon larger than its glyph box hangs over equally on both sides: 32 against 20 gives 6
    // left and right, 24 against 20 gives 2 above and below.
    EXPECT_FLOAT_EQ(icon->top(), 50 - (24 - 20) / 2.0f);
    EXPECT_FLOAT_EQ(icon->right() - icon->left(), 32);
    EXPECT_FLOAT_EQ(icon->vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(icon->vertices[2].v, 56.0f / 64);
}

// ---- frames ------------------------------------------------------------------------

TEST_F(WndDraw, SoftBorderFadesFromTheContentEdgeToNothingAtTheOuterEdge)
{
    // For this kind the given rectangle is the outer edge and the border takes 8 on each side: the
    // fill runs from 108 across and ends at 110 - 8 = 102 below.
    Wnd* w = show("", 0, 2, 100, 60);
    wndSetAlpha(w, 0.5f);
    graphics.clear();
    frame();
    std::vector<Primitive> flat = untextured();
    ASSERT_EQ(flat.size(), 5u) << "the fill, then four bands after the text";
    const Primitive& fill = flat[0];
    EXPECT_FLOAT_EQ(fill.left(), 108);
    EXPECT_FLOAT_EQ(fill.bottom(), 102);
    EXPECT_FLOAT_EQ(fill.vertices[0].a, 0.5f);
    const Primitive& left = flat[1];
    EXPECT_FLOAT_EQ(left.vertices[0].x, 100);
    EXPECT_FLOAT_EQ(left.vertices[0].a, 0.0f) << "outer edge";
    EXPECT_FLOAT_EQ(left.vertices[1].x, 108);
    EXPECT_FLOAT_EQ(left.vertices[1].a, 0.5f) << "content edge";
    EXPECT_FLOAT_EQ(flat[4].vertices[2].y, 110);
    EXPECT_FLOAT_EQ(flat[4].vertices[2].a, 0.0f);
}

// The shades are multiples of the colour, capped at 1. For red at 0.5, light is x 1.4 = 0.7,
// bright x 1.5 = 0.75 and dark x 0.7 = 0.35; the dimmed light is 0.3 of the light, 0.21.
TEST_F(WndDraw, BevelShadesTheBodyAndBandsFromColourA)
{
    WndKind3Shades shades;
    const float color[4] = {0.5f, 0.8f, 0.2f, 1.0f};
    wndKind3Shades(color, &shades);
    EXPECT_FLOAT_EQ(shades.light[1], 1.0f) << "0.8 x 1.4 capped";
    EXPECT_FLOAT_EQ(shades.light[0], 0.7f);
    EXPECT_FLOAT_EQ(shades.bright[0], 0.75f);
    EXPECT_FLOAT_EQ(shades.dark[0], 0.35f);
    EXPECT_FLOAT_EQ(shades.shadow[1], 0.48f);
    EXPECT_FLOAT_EQ(shades.lightDim[0], 0.21f);

    Wnd* w = show("", 0, 3, 100, 60);
    graphics.clear();
    frame();
    std::vector<Primitive> flat = untextured();
    ASSERT_EQ(flat.size(), 3u) << "body, top band, bottom band";
    // Worked out again from the window's own colour, so the checks below hold whatever colour a
    // new window starts with.
    wndKind3Shades(w->frame.colorA, &shades);
    EXPECT_FLOAT_EQ(flat[0].top(), 58) << "the body covers the content";
    EXPECT_NEAR(flat[0].vertices[0].r, shades.lightDim[0], 1e-6);
    EXPECT_NEAR(flat[0].vertices[1].r, shades.light[0], 1e-6);
    EXPECT_NEAR(flat[0].vertices[2].r, shades.dark[0], 1e-6);
    EXPECT_NEAR(flat[1].vertices[1].r, shades.bright[0], 1e-6);
    EXPECT_FLOAT_EQ(flat[1].top(), 50);
    EXPECT_FLOAT_EQ(flat[1].bottom(), 58);
    EXPECT_NEAR(flat[2].vertices[3].r, shades.shadowDim[0], 1e-6);
}

class WndSkin : public WndDraw {
protected:
    void SetUp() override
    {
        WndDraw::SetUp();
        ASSERT_TRUE(wndSkinLoadTexture(0, 2, "/OnMemory/CommonLayout1.tid"));
        // The slot holds the handle from the moment loading starts, while wndGetSkinTexture gives
        // null until the texture is ready.
        GptTexture* loading = wndWork()->skinTextures[0];
        EXPECT_EQ(wndGetSkinTexture(0), nullptr) << "still loading";
        EXPECT_FALSE(wndSkinSetKindCorner(0, 0, 0, 0, 8, 8)) << "no frame texture yet";
        graphics.finishLoad(loading, 512, 512);
        skin = asFake(loading);
        wndSkinSetKindTexture(0, 0, "CommonLayOut1");
        wndSkinSetKindMargins(0, 33, 33, 33, 33);
        // Clockwise from the top left, in texels. With 33 x 33 corners the gap between them runs
        // from 35 to 68 across and from 274 to 307 down; the edges and body are derived from it,
        // so all four corners must be set first.
        const float corners[4][2] = {{2, 241}, {68, 241}, {68, 307}, {2, 307}};
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(wndSkinSetKindCorner(0, c, corners[c][0], corners[c][1], 33, 33));
        wndSkinDeriveEdges(0);
        wndSkinDeriveBody(0);
    }
    std::vector<Primitive> skinQuads() const
    {
        std::vector<Primitive> quads;
        for (const Primitive& p : graphics.prims)
            if (p.texture == skin)
                quads.push_back(p);
        return quads;
    }
    FakeTexture* skin = nullptr;
};

// Besides the stored rectangles this checks the order of the skin's quads: the body comes first,
// then the border starting with the top-left corner. The body's left edge is 100 + 33 = 133.
TEST_F(WndSkin, BodyRectangleIsStoredAtAQuarterAndDrawnFourTimesAsLarge)
{
    const WndSkinKind* kind = wndGetSkinKind(0);
    EXPECT_FLOAT_EQ(kind->body.ul, 35.0f / 512);
    EXPECT_FLOAT_EQ(kind->body.vt, 274.0f / 512);
    EXPECT_FLOAT_EQ(kind->body.ur, 68.0f / 512);
    EXPECT_FLOAT_EQ(kind->body.vb, 307.0f / 512);
    EXPECT_FLOAT_EQ(kind->edges[0].vt, 274.0f / 512) << "left edge between the left corners";
    EXPECT_FLOAT_EQ(kind->edges[1].ul, 35.0f / 512) << "top edge between the top corners";

    Wnd* w = show("Skin", 0, 4, 200, 120);
    // A skin frame is drawn only for a window with this set.
    w->halfResolution = 1;
    graphics.clear();
    frame();
    std::vector<Primitive> quads = skinQuads();
    ASSERT_EQ(quads.size(), 9u) << "the body and eight border cells";
    EXPECT_FLOAT_EQ(quads[0].left(), 133);
    EXPECT_FLOAT_EQ(quads[0].bottom(), 170 - 33);
    EXPECT_FLOAT_EQ(quads[0].vertices[0].u, 4 * 35.0f / 512);
    EXPECT_FLOAT_EQ(quads[0].vertices[2].v, 4 * 307.0f / 512);
    EXPECT_FLOAT_EQ(quads[1].right(), 133) << "the top-left corner";
    EXPECT_FLOAT_EQ(quads[0].vertices[0].r, 1.0f) << "untinted: white";
    EXPECT_TRUE(wndKindUsesOwnColor(w));
}

TEST_F(WndSkin, SkinFramesAreDrawnOnlyForHalfResolutionWindowsAndByOverlayOrder)
{
    Wnd* w = show("Skin", 0, 4, 200, 120);
    graphics.clear();
    frame();
    EXPECT_TRUE(skinQuads().empty()) << "not half resolution: text, no frame";
    EXPECT_FALSE(glyphQuads().empty());

    w->halfResolution = 1;
    wndSkinSetKindBorderOrder(0, 1);
    graphics.clear();
    frame();
    ASSERT_EQ(skinQuads().size(), 9u);
    auto firstGlyph = std::find_if(graphics.prims.begin(), graphics.prims.end(),
                                   [&](const Primitive& p) { return p.texture != nullptr && p.texture != skin; });
    // The search starts one past the beginning because the first primitive is the body, which also
    // uses the skin texture.
    auto secondSkin = std::find_if(graphics.prims.begin() + 1, graphics.prims.end(),
                                   [&](const Primitive& p) { return p.texture == skin; });
    EXPECT_LT(firstGlyph - graphics.prims.begin(), secondSkin - graphics.prims.begin())
        << "order 1: border cells after the text";

    // With order 2 the nine quads are split: the normal draw makes the body, and the overlay call
    // makes the other eight.
    wndSkinSetKindBorderOrder(0, 2);
    graphics.clear();
    frame();
    EXPECT_EQ(skinQuads().size(), 1u) << "order 2: no border cells in the normal draw";
    graphics.clear();
    EXPECT_TRUE(wndDrawKindOverlay(w, 4, wndGetFrameRecord(w)));
    EXPECT_EQ(skinQuads().size(), 8u);
    // Both calls return false for a kind they do not draw, here 2 for the frame and 3 for the
    // overlay.
    EXPECT_FALSE(wndDrawKindFrame(w, 2, wndGetFrameRecord(w)));
    EXPECT_FALSE(wndDrawKindOverlay(w, 3, wndGetFrameRecord(w)));

    wndSkinSetKindTint(0, 1);
    wndSetAlpha(w, 0.5f);
    graphics.clear();
    wndDrawKindFrame(w, 4, wndGetFrameRecord(w));
    EXPECT_FLOAT_EQ(skinQuads()[0].vertices[0].r, w->frame.colorA[0]) << "tinted: colour A";
    EXPECT_FLOAT_EQ(skinQuads()[0].vertices[0].a, 0.5f);
}

// Created without show(), so the built-in opening animation runs. With the timer at 3 of 9, the
// skin is still 10 x 6/9 = 6.67 short of its place on both axes and has alpha 3/9.
TEST_F(WndSkin, OpenAnimationSlidesTheSkinInFromTheUpperLeftWithItsBorder)
{
    wndSkinSetKindBorderOrder(0, 2);
    WndDesc d = desc(100, 50, 200, 120, 0, 4);
    d.halfResolution = 1;
    wndCreate(&d);
    frame();
    frame();
    frame();
    graphics.clear();
    frame(); // drawn with the timer at 3: d = 2/3
    std::vector<Primitive> quads = skinQuads();
    ASSERT_EQ(quads.size(), 9u) << "the animation draws the border whatever the order";
    EXPECT_NEAR(quads[0].left(), 133 - 10 * (6.0f / 9), 1e-4);
    EXPECT_NEAR(quads[0].top(), 83 - 10 * (6.0f / 9), 1e-4);
    EXPECT_NEAR(quads[0].vertices[0].a, 3.0f / 9, 1e-5);
}

// The pattern's slot may be empty, in which case the frame is drawn without the layer. Once
// filled, the layer is the first primitive of the frame, beneath the skin's body.
TEST_F(WndSkin, PatternLayerIsDrawnOnlyFromALoadedPatternTexture)
{
    wndSkinSetKindPattern(0, 1, 5);
    Wnd* w = show("", 0, 4, 200, 120);
    w->halfResolution = 1;
    graphics.clear();
    frame();
    EXPECT_EQ(skinQuads().size(), 9u) << "an empty pattern slot draws nothing";
    GptTexture* pattern = graphics.loadTexture(0, "pattern");
    graphics.finishLoad(pattern, 64, 32);
    wndWork()->skinTextures[5] = pattern;
    wndSetAlpha(w, 0.5f);
    graphics.clear();
    frame();
    ASSERT_FALSE(graphics.prims.empty());
    const Primitive& layer = graphics.prims[0];
    ASSERT_EQ(layer.texture, asFake(pattern));
    EXPECT_FLOAT_EQ(layer.vertices[0].a, 0.1f * 0.0625f) << "0.1 x alpha to the fourth power";
    EXPECT_FLOAT_EQ(layer.vertices[0].u, 133 * 2 / 64.0f) << "one texel a pixel of the 1920 x 1080 screen";
    // Window coordinates are half those of the screen, hence the factor 2: the body is 200 - 66 =
    // 134 wide, which covers 268 texels or 4.1875 widths of the 64-texel pattern.
    EXPECT_FLOAT_EQ(layer.vertices[1].u - layer.vertices[0].u, (200 - 66) * 2 / 64.0f);
    EXPECT_NEAR(layer.vertices[2].v - layer.vertices[1].v, (120 - 66) * 2 / 32.0f, 1e-5);
}

} // namespace
