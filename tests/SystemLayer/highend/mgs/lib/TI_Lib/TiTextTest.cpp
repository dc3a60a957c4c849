// Text windows on a font of box glyphs installed in the window system
// (cells 24 x 24, glyphs 16 wide, font size 24: a size factor of 1), with
// the window tests' recording graphics: markup, glyph positions, lines,
// alignment, ruby, vertical writing, reveal, fit and text parts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiFontAccess.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "TiLayoutFixture.h"
#include "TiTestFont.h"
#include "WindowFixture.h"

using namespace testsupport;

namespace {

class TiTextTest : public windowtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        for (std::int32_t slot = 0; slot < 4; ++slot)
            ASSERT_TRUE(install(slot, tiTestBoxFont()));
        tiTextSystemInit(&system_);
        tiTextSetIcon(&system_, 7, reinterpret_cast<GptTexture*>(&iconTexture_), 0, 0, 1, 1, 40, 30);
        setup_.fontSize = 24;
    }
    void TearDown() override
    {
        for (TiTextWindow* window : windows_)
            tiTextFreeWindow(window);
        tiSetTextSystem(nullptr);
        tiTextSystemTerm(&system_);
        WindowTest::TearDown();
    }

    TiTextWindow* window(const char* text, float boxWidth = 0, float boxHeight = 0)
    {
        TiTextWindow* w = tiTextCreateWindow(&system_, &setup_, "test");
        windows_.push_back(w);
        tiTextSetBox(w, boxWidth, boxHeight);
        EXPECT_EQ(tiTextSetText(w, text), 1);
        return w;
    }

    static std::string codes(const TiTextWindow* w)
    {
        std::string out;
        for (std::int32_t i = 0; i < w->glyphCount; ++i)
            out += w->glyphs[i].icon ? '@' : static_cast<char>(w->glyphs[i].code);
        return out;
    }

    int iconTexture_ = 0;
    TiTextSystem system_{};
    TiTextSetup setup_;
    std::vector<TiTextWindow*> windows_;
};

} // namespace

TEST_F(TiTextTest, MarkupGivesTheseGlyphs)
{
    struct Case {
        const char* text;
        const char* glyphs;
        std::int32_t lines;
    };
    const Case cases[] = {
        {"AB", "AB", 1},
        {"##", "#", 1},
        {"#q#", "#q#", 1},
        {"A#nB", "AB", 2},
        {"A\\nB\r\nC\rD\nE", "ABCDE", 5},
        {"#Color[3]A#FC[99]B#FontColor[4]C", "ABC", 1},
        {"#Scale[2]A#ScaleX[1]B#ScaleY[3]C", "ABC", 1},
        {"#Type[7]A#FontType[2]B#Effect[3]C#Speed[2]D", "ABCD", 1},
        {"#Icon[7]#Icon[8]#Icon[300]x", "@x", 1},
        {"#Ruby[AB,cd]E", "ABcdE", 1},
        {"#Ruby[AB,cd", "ABcd", 1},       // the ruby's text ends before ']'
        {"#Ruby[AB", "AB", 1},            // and before ','
        {"A#Color[3", "A", 1},            // a command with no ']' ends with the text
        {"\x82\xa0\x82\xa2", "\x82\xa2", 1}, // two Shift-JIS characters
        {"", "", 0},
    };
    for (const Case& c : cases) {
        TiTextWindow* w = window(c.text);
        std::string expected = c.glyphs;
        if (std::string(c.text).rfind("\x82", 0) == 0)
            EXPECT_EQ(w->glyphCount, 2) << c.text;
        else
            EXPECT_EQ(codes(w), expected) << c.text;
        EXPECT_EQ(w->lineCount, c.lines) << c.text;
    }
    setup_.flags = kTiTextNoMarkup;
    EXPECT_EQ(codes(window("#n#Color[1]")), "#n#Color[1]");
}

TEST_F(TiTextTest, GlyphPositions)
{
    TiTextWindow* w = window("AB#nC");
    ASSERT_EQ(w->glyphCount, 3);
    // Centre: pen + width x factor (the quad, twice the width, starts at the
    // pen); y: pen - band top + 15 + height / 2.
    EXPECT_FLOAT_EQ(w->glyphs[0].centreX, 16.0f);
    EXPECT_FLOAT_EQ(w->glyphs[0].centreY, 27.0f);
    // The pen moves 49.5 x width / cell height.
    EXPECT_FLOAT_EQ(w->glyphs[1].centreX, 33.0f + 16.0f);
    // The next line: twice the factor x scale x (pitch + cell height) below.
    EXPECT_FLOAT_EQ(w->glyphs[2].centreX, 16.0f);
    EXPECT_FLOAT_EQ(w->glyphs[2].centreY, 27.0f + 48.0f);
    EXPECT_FLOAT_EQ(w->glyphs[0].sizeX, 2.0f);
    EXPECT_FLOAT_EQ(w->glyphs[0].x1, 8.0f);

    TiTextWindow* moved = window("A#Pos[100,50]B#PosX[300]C");
    EXPECT_FLOAT_EQ(moved->glyphs[1].centreX, 116.0f);
    EXPECT_FLOAT_EQ(moved->glyphs[1].centreY, 50.0f + 27.0f);
    EXPECT_FLOAT_EQ(moved->glyphs[2].centreX, 316.0f);
    EXPECT_FLOAT_EQ(moved->glyphs[2].centreY, 50.0f + 27.0f);

    TiTextWindow* scaled = window("#Scale[2]A");
    EXPECT_FLOAT_EQ(scaled->glyphs[0].centreX, 32.0f);
    EXPECT_FLOAT_EQ(scaled->glyphs[0].sizeY, 4.0f);
    setup_.flags = kTiTextNoScale;
    EXPECT_FLOAT_EQ(window("#Scale[2]A")->glyphs[0].sizeX, 2.0f);
}

TEST_F(TiTextTest, EachGlyphStartsAtThePenAndTheLineFitsItsAdvance)
{
    // In the box as drawn: the glyphs' edges plus the anchor the drawing adds
    // (the box's right edge for alignment 1, its middle for 2). Glyphs are 32
    // wide (16 x the size factor 2) and the pen moves 33 a glyph.
    struct Case {
        const char* text;
        std::int32_t alignment;
        float left;  // of the first glyph, in the box
        float right; // of the last glyph
    };
    const Case cases[] = {
        {"A", 0, 0.0f, 32.0f},
        {"ABCD", 0, 0.0f, 3 * 33.0f + 32.0f},
        {"#Pos[50,0]AB", 0, 50.0f, 50.0f + 33.0f + 32.0f},
        {"ABCD", 1, 200.0f - 4 * 33.0f, 200.0f - 1.0f},         // ends at the box's right edge
        {"ABCD", 2, 100.0f - 2 * 33.0f, 100.0f + 2 * 33.0f - 1.0f}, // centred on the box's middle
    };
    for (const Case& c : cases) {
        setup_.alignment = c.alignment;
        TiTextWindow* w = window(c.text, 200, 48);
        ASSERT_GT(w->glyphCount, 0) << c.text;
        const float anchor = c.alignment == 1 ? 200.0f : c.alignment == 2 ? 100.0f : 0.0f;
        auto left = [&](std::int32_t i) { return w->glyphs[i].centreX + w->glyphs[i].x0 * w->glyphs[i].sizeX + anchor; };
        auto right = [&](std::int32_t i) { return w->glyphs[i].centreX + w->glyphs[i].x1 * w->glyphs[i].sizeX + anchor; };
        EXPECT_FLOAT_EQ(left(0), c.left) << c.text << " " << c.alignment;
        EXPECT_FLOAT_EQ(right(w->glyphCount - 1), c.right) << c.text << " " << c.alignment;
        for (std::int32_t i = 1; i < w->glyphCount; ++i) {
            EXPECT_FLOAT_EQ(left(i), left(i - 1) + 33.0f) << c.text << ": glyph " << i << " starts at the pen";
            EXPECT_LE(right(i - 1), left(i)) << c.text << ": glyph " << i << " overlaps the one before";
        }
        // The bounds the fit scales use are the drawn glyphs'.
        EXPECT_FLOAT_EQ(w->minX + anchor, c.left) << c.text;
        EXPECT_FLOAT_EQ(w->maxX + anchor, c.right) << c.text;
    }
}

TEST_F(TiTextTest, AlignmentMovesEachLineWhenItCloses)
{
    TiTextWindow* right = window("AB#nA#Align[2]B#nC#Align[99]", 200, 100);
    ASSERT_EQ(right->glyphCount, 5);
    EXPECT_FLOAT_EQ(right->glyphs[0].centreX, 16.0f) << "left";
    EXPECT_FLOAT_EQ(right->glyphs[2].centreX, 16.0f - 33.0f) << "centred by half its length (the command applies at the close)";
    EXPECT_FLOAT_EQ(right->glyphs[4].centreX, 16.0f) << "99: the setup's alignment again";
    setup_.alignment = 1;
    TiTextWindow* w = window("AB");
    EXPECT_FLOAT_EQ(w->glyphs[0].centreX, 16.0f - 66.0f);
}

TEST_F(TiTextTest, VerticalWriting)
{
    struct Case {
        std::int32_t alignment;
        float firstY; // of the first glyph's centre, lines of two glyphs 24 apart
    };
    // Lines close relative to the anchor the drawing adds (right edge, and
    // top, bottom or middle): from the top, less the length, less half of it.
    for (const Case& c : {Case{3, 27.0f}, Case{4, 27.0f - 48.0f}, Case{5, 27.0f - 24.0f}}) {
        setup_.alignment = c.alignment;
        TiTextWindow* w = window("AB#nC", 300, 400);
        ASSERT_EQ(w->glyphCount, 3);
        EXPECT_FLOAT_EQ(w->glyphs[0].centreX, 16.0f);
        EXPECT_FLOAT_EQ(w->glyphs[0].centreY, c.firstY) << c.alignment;
        // Down by factor x (line pitch + band), the band being the cell width here.
        EXPECT_FLOAT_EQ(w->glyphs[1].centreY - w->glyphs[0].centreY, 24.0f);
        // The next column: left by factor x (column pitch + cell width).
        EXPECT_FLOAT_EQ(w->glyphs[2].centreX, 16.0f - 24.0f);
    }
}

TEST_F(TiTextTest, RubySitsCentredARowAboveItsBase)
{
    TiTextWindow* w = window("#Ruby[AB,c]D");
    ASSERT_EQ(w->glyphCount, 4);
    const TiGlyph& ruby = w->glyphs[2];
    EXPECT_FLOAT_EQ(ruby.sizeX, 1.0f) << "ruby scale 0.5";
    // The pen goes back to the middle of the base (33); the ruby's advance
    // (33, the scale does not enter) is taken off by half.
    EXPECT_FLOAT_EQ(ruby.centreX, 33.0f + 8.0f - 16.5f);
    EXPECT_FLOAT_EQ(ruby.centreY, 15.0f + 6.0f - 12.0f);
    EXPECT_FLOAT_EQ(w->glyphs[3].centreX, 66.0f + 16.0f) << "the pen returns to the end of the base";
}

TEST_F(TiTextTest, RevealTimesAndKeepingTheSameText)
{
    setup_.revealSpeed = 2.0f;
    TiTextWindow* w = window("ABCDEFGH");
    for (std::int32_t k = 0; k < 8; ++k)
        EXPECT_EQ(w->glyphs[k].revealStart, 2.0f * k);
    w->time = 5.0f; // five frames drawn
    tiTextSetFlags(w, kTiTextKeepSame);
    EXPECT_EQ(tiTextSetText(w, "ABCDEFGH"), 1);
    EXPECT_EQ(w->time, 5.0f) << "the same text keeps the reveal";
    EXPECT_EQ(tiTextSetText(w, "ABC"), 1);
    EXPECT_EQ(w->time, 0.0f);
    EXPECT_EQ(tiTextSetText(w, nullptr), 1);
    EXPECT_EQ(w->glyphCount, 0);
    EXPECT_EQ(tiTextDraw(w, 1, 1, 1, 1, 0, nullptr), -1) << "no glyphs";
    EXPECT_EQ(tiTextSetText(nullptr, "A"), -1);
}

TEST_F(TiTextTest, FitScalesOnlyWhereTheFlagsAllow)
{
    // "ABCD" spans 3 x 33 + 32 = 131 units, 48 high.
    struct Case {
        std::uint32_t flags;
        float box;
        float fitX;
    };
    const Case cases[] = {
        {0, 65.5f, 1.0f},
        {kTiTextShrinkWidth, 65.5f, 0.5f},
        {kTiTextShrinkWidth, 262, 1.0f},
        {kTiTextGrowWidth, 262, 2.0f},
    };
    for (const Case& c : cases) {
        setup_.flags = c.flags;
        TiTextWindow* w = window("ABCD", c.box, 48);
        EXPECT_FLOAT_EQ(w->maxX - w->minX, 131.0f);
        EXPECT_FLOAT_EQ(w->fitX, c.fitX) << c.flags << " " << c.box;
    }
    setup_.flags = kTiTextGrowWidth | kTiTextGrowHeight;
    TiTextWindow* empty = window("", 100, 100);
    EXPECT_EQ(empty->fitX, 1.0f);
    EXPECT_EQ(empty->fitY, 1.0f);
}

TEST_F(TiTextTest, SystemBorrowsFontsAndIcons)
{
    EXPECT_EQ(system_.fonts[0].font, wndGetFontSlot(0));
    EXPECT_EQ(system_.fonts[3].kind, 5);
    EXPECT_EQ(system_.icons[8].texture, nullptr) << "nothing registered";
    wndFontUninstall(0);
    TiTextWindow* w = window("AB");
    EXPECT_EQ(tiTextDraw(w, 1, 1, 1, 1, 0, nullptr), -1) << "no fonts, nothing drawn";
    EXPECT_EQ(tiGetTextSystem(), &system_);
    EXPECT_EQ(tiTextSetFont(&system_, 4, nullptr), -1);
    EXPECT_EQ(tiTextSetIcon(&system_, 256, reinterpret_cast<GptTexture*>(&iconTexture_), 0, 0, 1, 1, 8, 8), -1);
    EXPECT_EQ(tiTextSetIcon(&system_, 3, nullptr, 0, 0, 1, 1, 8, 8), -1);
    EXPECT_EQ(tiTextSetIcon(&system_, 3, reinterpret_cast<GptTexture*>(&iconTexture_), 0, 0, 1, 1, 8, 8), 1);
}

TEST_F(TiTextTest, TextPartsMakeAWindowPerRow)
{
    TiLayoutPlan plan;
    TiTextSetupPlan setup;
    setup.fontSize = 24;
    TiPartPlan& text = plan.part("text", 1);
    text.params = tiTextParams("Hello", setup);
    text.width = 200;
    text.height = 40;
    plan.part("short", 1).params = tiTextParams("Hi", std::nullopt);
    TiTestLayout made(plan, nullptr);
    ASSERT_NE(made.layout, nullptr);
    TiTextWindow* first = tiPartTextWindow(made.part("text"), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tiPartTextWindow(made.part("text"), 1), nullptr);
    EXPECT_EQ(first->glyphCount, 5);
    EXPECT_EQ(first->boxWidth, 200.0f);
    tiSetPartText(made.part("text"), "Bye", 0);
    EXPECT_EQ(first->glyphCount, 3);
    tiSetPartText(made.part("text"), "Bye!", 1); // no window 1: refused
    EXPECT_EQ(first->glyphCount, 3);
    tiPrintPartText(made.part("text"), "%d/%d", 12, 345);
    EXPECT_STREQ(first->text, "12/345");

    // Made before any text system: stays empty.
    tiSetTextSystem(nullptr);
    TiTestLayout before(plan, nullptr);
    EXPECT_EQ(before.part("text")->kindWork, nullptr);
    tiSetPartText(before.part("text"), "x", 0);
    before.frame();
}

TEST_F(TiTextTest, FontsInstalledAfterTheSystemStartsServeIt)
{
    for (std::int32_t slot = 0; slot < 4; ++slot)
        wndFontUninstall(slot);
    tiTextSystemInit(&system_);
    EXPECT_EQ(window("AB")->glyphCount, 0) << "no font yet";
    ASSERT_TRUE(install(0, tiTestBoxFont()));
    EXPECT_EQ(window("AB")->glyphCount, 2);
}
