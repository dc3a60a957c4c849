// Window text: the '#' markup, composing, parsing into glyph nodes, line
// layout, automatic size, items and the text setters.
#include "WindowFixture.h"

#include <string>

#include "SystemLayer/core/Diagnostics.h"

namespace {

using namespace windowtest;

// Feeds marked-up text to windows and checks the composed string, the glyph nodes parsed from it,
// and their positions, colours and flags. show() builds a window with no margins, sets 20 x 20
// glyphs with kerning off, so a one-byte character advances 10 pixels and a two-byte one 20, and
// runs a frame that composes, parses and lays out the text. nodesOf() and textOf() then read the
// result. Tests of the string itself use composeRecorder, which copies it into g_composed. All
// windows draw from one glyph pool and one compose buffer, so some tests destroy windows before
// going on.
class WndText : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(install(3, blockFont()));
    }

    // A frameless window showing the text in 20 x 20 glyphs with kerning off.
    Wnd* show(const char* text, std::uint32_t style = 0, float w = 400, float h = 200)
    {
        WndDesc d = desc(0, 0, w, h, style, 0);
        d.proc = recordingProc;
        d.anim = openAtOnce;
        Wnd* window = wndCreate(&d);
        // The font and kerning are set before the text and the frame, because they decide the
        // positions that the tests spell out.
        wndSetFont(window, 3, 20, 20);
        wndKerningOff(window);
        wndSetText(window, text);
        frame();
        return window;
    }

    // Packs a palette entry the way glyph nodes store colours, so a node can be compared with an
    // index.
    static std::uint32_t palette(std::int32_t index, bool edge = false)
    {
        float rgba[4];
        if (edge)
            wndGetFontEdgeColor(index, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
        else
            wndGetFontFaceColor(index, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
        return wndPackColor(rgba);
    }
};

std::vector<std::string> g_composed;

std::int32_t composeRecorder(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b)
{
    recordingProc(window, message, a, b);
    // The second argument points at the composed text. It is copied because a list composes once
    // for each row, and each string has to be kept.
    if (message == kWndMsgComposed)
        g_composed.push_back(reinterpret_cast<const char*>(b));
    return 0;
}

TEST_F(WndText, ColourCommandsPushAndPopFourDeep)
{
    float d[4] = {1.0f, 0.0f, 0.5f, 1.0f};
    // Entry 4 gets an edge unlike its face, so a mix-up of the two palettes would show.
    wndSetFontEdgeColor(4, 0.0f, 0.0f, 1.0f);
    // The composed text starts with the window's own #FontColor[0]: with the
    // four below, five nested colour commands.
    Wnd* w = show("#FC[1]#FontColor[2]#FC[3]#FC[4]A#FontColorBB#FontColorB#FontColorB#FontColorB#FontColorBC"
                  "#FontColorD[1,0,0.5]D#FontColor[64]#FC[-1]E");
    std::vector<GlyphNode*> nodes = nodesOf(w);
    ASSERT_EQ(textOf(w), "ABCDE");
    EXPECT_EQ(nodes[0]->faceColor, palette(4));
    EXPECT_EQ(nodes[0]->secondColor, palette(4, true)) << "the second colour from the edge palette";
    EXPECT_EQ(nodes[1]->faceColor, palette(2)) << "the colours before the fourth: the fifth push was not saved";
    EXPECT_EQ(nodes[2]->faceColor, palette(0)) << "popping an empty stack changes nothing";
    EXPECT_EQ(nodes[3]->faceColor, wndPackColor(d));
    EXPECT_EQ(nodes[3]->secondColor, wndPackColor(d));
    EXPECT_EQ(nodes[4]->faceColor, wndPackColor(d)) << "palette entries outside 0-63 change nothing";
    EXPECT_EQ(w->text.colorDepth, 1);
}

TEST_F(WndText, PositionScaleAndSizeCommands)
{
    // '@' alone keeps an axis, and '@' before a number multiplies the current value. The pen
    // starts at 100 + 10 = 110; B, C and D stand at 110, 120 and 130 on the second line, and E at
    // 140, 5 pixels lower.
    Wnd* w = show("#FontPos[100,@]#FontMove[10,0]A\nB#FontScale[2]#FontScale[@0.5]C#FontSize[@,@]D"
                  "#FontSize[30,10]#FontMove[@,5]E");
    std::vector<GlyphNode*> n = nodesOf(w);
    ASSERT_EQ(textOf(w), "ABCDE");
    EXPECT_FLOAT_EQ(n[0]->x, 110);
    EXPECT_FLOAT_EQ(n[0]->y, 0);
    EXPECT_FLOAT_EQ(n[1]->x, 110) << "the line start followed the pen";
    EXPECT_FLOAT_EQ(n[1]->y, 20);
    EXPECT_FLOAT_EQ(n[2]->height, 20) << "2 x 0.5";
    EXPECT_FLOAT_EQ(n[3]->advance, 10) << "the font's cell: 20 wide, half of it for one byte";
    EXPECT_FLOAT_EQ(n[4]->advance, 15);
    EXPECT_FLOAT_EQ(n[4]->height, 10);
    EXPECT_FLOAT_EQ(n[4]->y, 25);
    EXPECT_FLOAT_EQ(n[4]->x, n[3]->x + 10) << "'@' keeps the axis";
}

TEST_F(WndText, NumEndsAtThePenWhichDoesNotMove)
{
    // Digits are laid from the pen to the left, last digit first: 305 becomes 5 at 50, 0 at 40 and
    // 3 at 30, hence \"503\" in node order. X then starts at the untouched pen, 60.
    Wnd* w = show("#KerningOn#FontPos[60,@]#Num[305]X#FontPos[200,@]#Num[-7]#Num");
    std::vector<GlyphNode*> n = nodesOf(w);
    ASSERT_EQ(textOf(w), "503X7-0");
    EXPECT_FLOAT_EQ(n[0]->x, 50);
    EXPECT_FLOAT_EQ(n[1]->x, 40);
    EXPECT_FLOAT_EQ(n[2]->x, 30);
    EXPECT_EQ(n[0]->flags & kWndTextKerning, 0u) << "digits are set with a fixed advance";
    EXPECT_FLOAT_EQ(n[3]->x, 60);
    EXPECT_NE(n[3]->flags & kWndTextKerning, 0u) << "the text flags come back";
    // Both later numbers end at pen 200, so the 7 and the 0 share x 190.
    EXPECT_FLOAT_EQ(n[6]->x, 190) << "#Num without an argument draws 0";
}

// A null in shown means the text is expected to use up the whole glyph pool instead of matching a
// string.
struct MarkupCase {
    const char* text;
    const char* shown;
};

TEST_F(WndText, UnknownAndCutCommandsAndCharacterClasses)
{
    const MarkupCase cases[] = {
        {"##", "#"},
        {"#Zzz", "Zzz"},
        {"A#", "A"},
        {"#FontPos", "A"},            // a command without '[' does nothing (the text below adds the A)
        {"#FontPos[10", ""},          // no ']': the argument runs to the end and does nothing
        {"#FontPos[10]BC", ""},       // no ',': likewise
        {"#FontColorD[1,0", ""},
        {"#FontScale[", ""},
        {"A\tB", "AB"},
        {"#Space[3]A", "   A"},
        {"#Space[99999]", nullptr},   // as many as the pool holds
    };
    for (const MarkupCase& c : cases) {
        std::string text = c.text;
        if (text == "#FontPos")
            text += "A";
        Wnd* w = show(text.c_str());
        if (c.shown != nullptr)
            EXPECT_EQ(textOf(w), c.shown) << c.text;
        else
            EXPECT_EQ(nodesOf(w).size(), static_cast<std::size_t>(kWndGlyphPoolSize)) << c.text;
        // The window's nodes go back to the pool here. The last case counts on finding it full.
        wndDestroy(w);
    }
}

TEST_F(WndText, FontTypeChangesOnlyToASlotThatHoldsAFont)
{
    ASSERT_TRUE(install(1, blockFont(16, 8)));
    // Slot 2 is empty and slot 9 does not exist, so both commands leave the current font alone: B
    // keeps slot 3 and D keeps slot 1.
    Wnd* w = show("A#FontType[2]B#FontType[1]C#FontType[9]D");
    std::vector<GlyphNode*> n = nodesOf(w);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0]->fontSlot, 3);
    EXPECT_EQ(n[1]->fontSlot, 3) << "slot 2 holds no font";
    EXPECT_EQ(n[2]->fontSlot, 1);
    EXPECT_EQ(n[3]->fontSlot, 1);
}

TEST_F(WndText, IconsOfIdsOutsideTheTableAddNothingAndUnregisteredOnesAreEmpty)
{
    GptTexture* sheet = graphics.loadTexture(0, "icons");
    graphics.finishLoad(sheet, 256, 256);
    // The sheet is placed in the slot directly and already loaded, as wndSkinSetIcon needs its
    // size.
    wndWork()->skinTextures[1] = sheet;
    ASSERT_TRUE(wndSkinSetIcon(7, 1, 32, 0, 32, 24));
    // Ids 0 and 600 add no node; id 300 adds one of zero width. That gives five nodes: A, the
    // empty icon, B, icon 7 and C.
    Wnd* w = show("A#Icon[0]#Icon[600]#Icon[300]B#Icon[7]C");
    std::vector<GlyphNode*> n = nodesOf(w);
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[1]->flags & kWndGlyphCustom, kWndGlyphCustom) << "the empty glyph of id 300";
    EXPECT_EQ(n[1]->nativeWidth, 0);
    EXPECT_FLOAT_EQ(n[2]->x, 10) << "an empty icon does not move the pen";
    EXPECT_EQ(n[3]->value, 7);
    EXPECT_EQ(n[3]->nativeWidth, 32);
    // An icon moves the pen by its own width, 20 + 32 = 52.
    EXPECT_FLOAT_EQ(n[4]->x, n[3]->x + 32);
}

TEST_F(WndText, PlainComposeWritesEveryItemAtItsPlaceAndColour)
{
    g_composed.clear();
    WndDesc d = desc(0, 0, 400, 200, 0, 0);
    d.proc = composeRecorder;
    Wnd* w = wndCreate(&d);
    // Positions lose their fractions in the composed command: 3.7 and 4.2 become 3 and 4.
    wndSetTextEx(w, "Main", 3.7f, 4.2f, 0);
    WndItem items[3];
    wndAddTextItem(w, &items[0], 5, 20, "One", 0, 0);
    wndAddTextItem(w, &items[1], 5, 40, "Two", 3, 0);
    wndAddTextItem(w, &items[2], 5, 60, nullptr, 3, 0);
    frame();
    ASSERT_FALSE(g_composed.empty());
    // Item colour 0 writes no colour command, as \"One\" shows. An item without text still writes
    // its position but no colour, even though its colour is 3.
    EXPECT_EQ(g_composed.back(), "#FontPos[3,4]#FontColor[0]Main#FontPos[5,20]One#FontPos[5,40]#FontColor[3]Two"
                                 "#FontPos[5,60]");
    EXPECT_EQ(wndWork()->compose.row.rowNumber, 0);
    EXPECT_EQ(textOf(w), "MainOneTwo");
}

TEST_F(WndText, PagedComposeShowsTheCurrentPageAtTheMainItemsPlace)
{
    g_composed.clear();
    WndDesc d = desc(0, 0, 400, 200, kWndStylePaged, 0);
    d.proc = composeRecorder;
    Wnd* w = wndCreate(&d);
    wndSetFont(w, 3, 20, 20);
    wndSetTextPos(w, 30, 8);
    WndItem pages[2];
    wndAddTextItem(w, &pages[0], 0, 0, "First", 0, 0);
    wndAddTextItem(w, &pages[1], 0, 0, "Second", 0, 0);
    frame();
    EXPECT_EQ(g_composed.back(), "First");
    EXPECT_EQ(w->page, 1);
    EXPECT_EQ(w->pageCount, 2);
    // The pages sit at 0,0 themselves; the glyphs land at 30,8, the main item's place.
    EXPECT_EQ(wndWork()->compose.row.item, &pages[0]);
    EXPECT_FLOAT_EQ(nodesOf(w)[0]->x, 30);
    EXPECT_FLOAT_EQ(nodesOf(w)[0]->y, 8);
    // wndNextPage ignores the call while this flag is set.
    w->runtime &= ~kWndContentDirty;
    wndNextPage(w);
    frame();
    EXPECT_EQ(g_composed.back(), "Second");
}

TEST_F(WndText, NumberedListOfTwelveRowsPrefixesRightAlignedNumbersInTheMainColour)
{
    g_composed.clear();
    WndDesc d = desc(0, 0, 400, 600, kWndStyleList | kWndStyleNumbered, 0);
    d.proc = composeRecorder;
    Wnd* w = wndCreate(&d);
    wndSetFont(w, 3, 20, 20);
    // The main item and the rows get different colours, so the number and the row text can be told
    // apart.
    wndSetTextColor(w, 2);
    static const char* names[12] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
    WndItem items[12];
    for (int i = 0; i < 12; ++i)
        wndAddTextItem(w, &items[i], 0, 0, names[i], 4, i);
    frame();
    ASSERT_EQ(w->list.visibleRows, 12);
    std::string expected;
    // Twelve rows need two digits, so rows 1 to 9 get a leading space: \" 1:A\", then \"10:J\".
    for (int i = 0; i < 12; ++i)
        expected += std::string(i < 9 ? " " : "") + std::to_string(i + 1) + ":" + names[i];
    EXPECT_EQ(textOf(w), expected);
    std::vector<GlyphNode*> n = nodesOf(w);
    // Each row gives four nodes, here space, 1, colon and A. Index 1 is thus the digit, 3 the row
    // text and 4 the start of the next row.
    EXPECT_EQ(n[1]->faceColor, palette(2)) << "the number in the main item's colour";
    EXPECT_EQ(n[3]->faceColor, palette(4)) << "the row text in the item's colour";
    EXPECT_FLOAT_EQ(n[4]->y - n[0]->y, 22) << "row height: glyph height + 2";
    ASSERT_EQ(g_composed.size(), 12u) << "message 9 once a row";
    // Kerning is off around the number so that digits and padding have equal widths and the colons
    // line up; it comes back on before the row text.
    EXPECT_EQ(g_composed[0], "#FontPos[0,0]#KerningOff#FontColor[2] 1:#FontColorB#KerningOn#FontColor[4]A");
}

TEST_F(WndText, ListOfNoRowsComposesTheMainItemAsItsOnlyRow)
{
    g_composed.clear();
    WndDesc d = desc(0, 0, 400, 100, kWndStyleList | kWndStyleNumbered | kWndStyleRuled, 0);
    d.proc = composeRecorder;
    Wnd* w = wndCreate(&d);
    wndSetText(w, "Empty");
    frame();
    ASSERT_EQ(g_composed.size(), 1u);
    // The main item is numbered 1 without padding, and the rule command goes between the prefix
    // and the text.
    EXPECT_EQ(g_composed[0], "#FontPos[0,0]#KerningOff#FontColor[0]1:#FontColorB#KerningOn#FontColor[0]#-Empty");
    EXPECT_EQ(wndWork()->compose.row.item, &w->mainItem);
}

TEST_F(WndText, WrappedTextOfFiveLinesInThreeLinesScrollsByTwo)
{
    Wnd* w = show("A\nB\nC\nD\nE", kWndStyleWrap, 400, 60);
    // Five lines of 20 make 100 pixels in a height of 60, so the text can move up by 40, written
    // as a negative offset.
    EXPECT_FLOAT_EQ(w->text.scrollLimit, -40);
    EXPECT_FLOAT_EQ(nodesOf(w)[4]->y, 80);

    Wnd* wrapped = show("ABCDEFGHIJ", kWndStyleWrap, 45, 200);
    std::vector<GlyphNode*> n = nodesOf(wrapped);
    EXPECT_FLOAT_EQ(n[3]->x, 30);
    EXPECT_FLOAT_EQ(n[4]->x, 0) << "40 + 10 reaches the content width 45: the fifth wraps";
    EXPECT_FLOAT_EQ(n[4]->y, 20);
    EXPECT_EQ(n[4]->line, 0) << "a wrap does not count as a new line";
}

TEST_F(WndText, RuledWindowsRuleEveryLineOnceAndWrapMovesTheRules)
{
    Wnd* w = show("AB\nCD", kWndStyleRuled);
    std::vector<GlyphNode*> n = nodesOf(w);
    // Each line has one extra node for its rule, placed after the first character: A, rule, B, C,
    // rule, D.
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[1]->customDraw, wndDrawRuleNode) << "the rule follows the line's first character";
    EXPECT_FLOAT_EQ(n[1]->y, 20) << "pen y + glyph height + spacing 1 x 0.5 - 0.5";
    EXPECT_FLOAT_EQ(n[1]->height, 1);
    EXPECT_EQ(n[4]->customDraw, wndDrawRuleNode);
    // The second line starts at 20 + 1 = 21, so its rule lies at 21 + 20 + 0.5 - 0.5 = 41.
    EXPECT_FLOAT_EQ(n[4]->y, 41);

    // C would end at 20 + 10 = 30, past the width of 25, so it wraps and the new line needs a rule
    // of its own.
    Wnd* wrapped = show("ABCD", kWndStyleRuled | kWndStyleWrap, 25, 200);
    int rules = 0;
    for (GlyphNode* node : nodesOf(wrapped))
        rules += node->customDraw == wndDrawRuleNode;
    EXPECT_EQ(rules, 2) << "one a line after the layout wraps ABCD into AB / CD";
}

TEST_F(WndText, CentredLinesAreLaidOutEdgeToEdge)
{
    Wnd* w = show("AB\nCDEF", kWndStyleCentreLines, 200, 200);
    std::vector<GlyphNode*> n = nodesOf(w);
    // AB is 20 wide and starts at (200 - 20) / 2 = 90; CDEF is 40 wide and starts at 80.
    EXPECT_FLOAT_EQ(n[0]->x, 90);
    EXPECT_FLOAT_EQ(n[1]->x, 100);
    EXPECT_FLOAT_EQ(n[2]->x, 80);
    EXPECT_FLOAT_EQ(n[5]->x, 110);

    // A window sized to its text centres in the width it was just given
    // (kind 0 has no margins: the content is the text's 40 + 2 pixels).
    Wnd* sized = show("AB\nCDEF", kWndStyleCentreLines | kWndStyleAutoWidth, 0, 200);
    ASSERT_FLOAT_EQ(wndGetContentWidth(sized), 42);
    n = nodesOf(sized);
    // The centring has to use the new width: (42 - 20) / 2 = 11 and (42 - 40) / 2 = 1. The
    // requested width of 0 would give negative positions.
    EXPECT_FLOAT_EQ(n[0]->x, 11);
    EXPECT_FLOAT_EQ(n[2]->x, 1);
}

TEST_F(WndText, AutomaticSizeFollowsTheTextAndKeepsACentre)
{
    WndDesc d = desc(500, 300, 10, 10, kWndStyleAutoWidth | kWndStyleAutoHeight | kWndStyleCentreX, 2);
    d.anim = openAtOnce;
    Wnd* w = wndCreate(&d);
    wndSetFont(w, 3, 20, 20);
    wndKerningOff(w);
    wndSetText(w, "ABCD\nEF");
    frame();
    // Margins of 8 on both sides, four characters of 10 and 2 pixels extra make 58; the height is
    // the same with two lines of 20.
    EXPECT_FLOAT_EQ(w->frame.w, 16 + 40 + 2);
    EXPECT_FLOAT_EQ(w->frame.h, 16 + 40 + 2);
    float x;
    wndGetPos(w, &x, nullptr);
    // With the centring style the position is the window's centre, so it stays at 500 while the
    // frame grows from the requested 10 to 58.
    EXPECT_FLOAT_EQ(x, 500);
}

TEST_F(WndText, KerningDividesTheFontsWidthByTheWidestHalfGlyphOrTheCell)
{
    ffuwriter::Font font = blockFont();
    // One narrow letter is needed, since with equal widths kerning would give the same advance for
    // each one-byte character.
    for (ffuwriter::Glyph& glyph : font.glyphs)
        if (glyph.code == 'i')
            glyph.width = 4;
    ASSERT_TRUE(install(0, font));
    Wnd* w = show("#FontType[0]#KerningOn Wi\x88\x9F");
    std::vector<GlyphNode*> n = nodesOf(w);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_FLOAT_EQ(n[1]->advance, 20) << "10 / 10 x 20";
    EXPECT_FLOAT_EQ(n[2]->advance, 8) << "4 / 10 x 20";
    EXPECT_FLOAT_EQ(n[3]->advance, 20) << "20 / 20 x 20";
    // Node 0 is the space after #KerningOn, which takes a node but is marked blank.
    EXPECT_NE(n[0]->flags & kWndGlyphBlank, 0u);
    wndKerningOn(w);
    EXPECT_FLOAT_EQ(wndMeasureText(w, "Wi"), 20 + 8);
    wndSetSpacing(w, 2, 0);
    // Spacing is counted before each character, the first one included: 2 + 20 + 2 + 8 = 32.
    EXPECT_FLOAT_EQ(wndMeasureText(w, "Wi"), 2 + 20 + 2 + 8);
    wndKerningOff(w);
    EXPECT_FLOAT_EQ(wndMeasureText(w, "W\x88\x9F"), 2 + 10 + 2 + 20);
}

TEST_F(WndText, FullWidthSpaceIsBlankAndLettersGetTypingDelays)
{
    // The literal is split after \\x40 because a hexadecimal escape takes in all hex digits that
    // follow, and the B would become part of it.
    Wnd* w = show("#LetterSpeed[3]A\x81\x40" "B #FontFade[0.25]C");
    std::vector<GlyphNode*> n = nodesOf(w);
    ASSERT_EQ(n.size(), 5u);
    EXPECT_NE(n[1]->flags & kWndGlyphBlank, 0u);
    EXPECT_EQ(n[0]->flags & kWndGlyphBlank, 0u);
    // Delays 3, 6, 9, 12, 15, then the first tick took one frame off.
    EXPECT_FLOAT_EQ(n[0]->delay, 2);
    EXPECT_FLOAT_EQ(n[4]->delay, 14);
    // The fade speed applies from its command on, so C carries it. The plain space before it is a
    // node too, which makes C the fifth.
    EXPECT_FLOAT_EQ(n[4]->fadeSpeed, 0.25f);
}

TEST_F(WndText, GlyphPoolRunsOutWithoutMovingThePen)
{
    // Ten characters more than the pool holds. They get no node and do not advance the pen, so it
    // stops at 10 pixels times the pool size.
    std::string text(kWndGlyphPoolSize + 10, 'A');
    Wnd* w = show(text.c_str(), 0, 100000, 200);
    EXPECT_EQ(nodesOf(w).size(), static_cast<std::size_t>(kWndGlyphPoolSize));
    EXPECT_FLOAT_EQ(w->text.penX, 10.0f * kWndGlyphPoolSize);
    std::int32_t free = -1;
    wndGlyphPoolStats(&free, nullptr, nullptr);
    EXPECT_EQ(free, 0);
    wndDestroy(w);
    // Destroying the window returns its whole share, shown by the free count being back at the
    // full pool.
    wndGlyphPoolStats(&free, nullptr, nullptr);
    EXPECT_EQ(free, kWndGlyphPoolSize);
}

std::vector<std::string> g_reports;

TEST_F(WndText, ComposeCutsOverlongTextAtAWholeCharacterAndReportsIt)
{
    g_reports.clear();
    // The sink is shared by the whole process, so the old one is kept and put back at the end.
    DiagnosticSink previous = diagSetSink([](const char* text) { g_reports.push_back(text); });
    std::string kanji;
    while (kanji.size() < 20000)
        kanji += "\x88\x9F";
    Wnd* w = show(kanji.c_str());
    const char* buffer = wndWork()->compose.text;
    std::size_t length = std::strlen(buffer);
    EXPECT_EQ(length, 16382u) << "#FontPos[0,0]#FontColor[0] is 26 bytes, then whole two-byte characters";
    // The 16356 bytes after the two commands make 8178 whole characters. An odd remainder would
    // mean that a lead byte was left without its second byte.
    EXPECT_EQ((length - 26) % 2, 0u);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("cut"), std::string::npos);

    // A procedure that fills the whole buffer at message 9 without a terminator.
    g_reports.clear();
    WndDesc d = desc(0, 0, 100, 100, 0, 0);
    d.proc = [](Wnd*, std::int32_t message, std::intptr_t, std::intptr_t b) -> std::int32_t {
        // Overwrites the buffer to its last byte, terminator included, as a window procedure is
        // able to do.
        if (message == kWndMsgComposed)
            std::memset(reinterpret_cast<char*>(b), 'Q', kWndComposeSize);
        return 0;
    };
    Wnd* filler = wndCreate(&d);
    frame();
    // A terminator has to be put back in the last byte, or the parser would run past the buffer.
    // strnlen keeps the check itself inside it.
    EXPECT_EQ(strnlen(wndWork()->compose.text, kWndComposeSize), kWndComposeSize - 1);
    EXPECT_EQ(g_reports.size(), 1u);
    wndDestroy(filler);
    wndDestroy(w);
    diagSetSink(previous);
}

TEST_F(WndText, ComposeCutsUtf8TextAfterItsLastWholeCharacter)
{
    // The cuts are reported here as well, but the reports are not what is checked, so the sink
    // drops them.
    DiagnosticSink previous = diagSetSink([](const char*) {});
    struct Case {
        const char* character;
        std::size_t bytes;
    } cases[] = {{"\xC3\xA9", 2}, {"\xE3\x81\x82", 3}, {"\xF0\x9F\x98\x80", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string text;
        while (text.size() < 20000)
            text += c.character;
        Wnd* w = show(text.c_str());
        const std::string composed = wndWork()->compose.text;
        const std::size_t kept = composed.size() - 26; // after #FontPos[0,0]#FontColor[0]
        EXPECT_EQ(kept % c.bytes, 0u);
        // The lower bound says that less than one more character would have fitted, so the cut
        // drops no more than it must.
        EXPECT_GT(kept, kWndComposeSize - 26 - 1 - c.bytes);
        EXPECT_EQ(composed.substr(composed.size() - c.bytes), c.character);
        wndDestroy(w);
    }
    diagSetSink(previous);
}

TEST_F(WndText, ItemsAreAddedUnlessRefusedOrLinkedAndRemovedWithMessages)
{
    WndDesc d = desc(0, 0, 100, 100, 0, 0);
    d.proc = [](Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b) -> std::int32_t {
        recordingProc(window, message, a, b);
        // A result other than 0 to the add message refuses the item; value 99 marks the one to
        // turn away.
        return message == kWndMsgAddItem && reinterpret_cast<WndItem*>(b)->value == 99;
    };
    Wnd* w = wndCreate(&d);
    WndItem a, b, refused;
    // Set first, so that the next add can be seen to clear it.
    wndSetDecided(w);
    EXPECT_TRUE(wndAddTextItem(w, &a, 1, 2, "a", 3, 10));
    EXPECT_FALSE(wndIsDecided(w)) << "adding clears the decided flag";
    EXPECT_TRUE(wndAddTextItem(w, &b, 1, 2, "b", 3, 11));
    EXPECT_FALSE(wndAddItem(w, &a)) << "already linked";
    EXPECT_FALSE(wndAddTextItem(w, &refused, 0, 0, "x", 0, 99));
    // Index 0 is the main item and added items count from 1, so two items end at index 2 and index
    // 3 gives null.
    EXPECT_EQ(wndGetItem(w, 0), &w->mainItem);
    EXPECT_EQ(wndGetItem(w, 2), &b);
    EXPECT_EQ(wndGetItem(w, 3), nullptr);
    EXPECT_EQ(wndGetItemValue(w, 1), 10);
    EXPECT_EQ(wndItemGetValue(nullptr), 0);
    EXPECT_FLOAT_EQ(wndItemGetY(&a), 2);
    // A null callback just counts the items. A callback that returns 0 ends the walk early, which
    // gives 1 instead of 2.
    EXPECT_EQ(wndForEachItem(w, nullptr), 2);
    EXPECT_EQ(wndForEachItem(w, [](WndItem*, std::int32_t n) -> std::int32_t { return n < 1; }), 1);
    // Once a is unlinked, b moves up to index 1, and removing the rest sends a single message, for
    // b.
    wndItemUnlink(&a);
    EXPECT_EQ(wndGetItem(w, 1), &b);
    g_messages.clear();
    wndRemoveItems(w);
    EXPECT_EQ(messagesOf(w), std::vector<std::int32_t>({kWndMsgRemoveItem}));
    EXPECT_EQ(wndGetItem(w, 1), nullptr);
}

TEST_F(WndText, FontSettersTakeTheCellSizeAndFallBackToSlotZero)
{
    ASSERT_TRUE(install(1, blockFont(16, 8)));
    WndDesc d = desc(0, 0, 100, 100);
    Wnd* w = wndCreate(&d);
    // A size of 0 means the font's own cell, so the width becomes 16.
    wndSetFont(w, 1, 0, 0);
    EXPECT_EQ(w->text.fontSlot, 1);
    EXPECT_FLOAT_EQ(w->text.glyphWidth, 16);
    // An empty slot falls back to slot 0 even though that holds no font here either; the requested
    // size is kept.
    wndSetFont(w, 2, 30, 40);
    EXPECT_EQ(w->text.fontSlot, 0) << "slot 2 holds no font";
    EXPECT_FLOAT_EQ(w->text.glyphHeight, 40);
    // Setting just the height also sets the width, and a height of 0 takes it from the cell, 20
    // for slot 3.
    wndSetFontHeight(w, 1, 32);
    EXPECT_FLOAT_EQ(w->text.glyphWidth, 32);
    wndSetFontHeight(w, 3, 0);
    EXPECT_FLOAT_EQ(w->text.glyphHeight, 20);
    // A null window has to be accepted quietly; the check is that the call returns.
    wndSetSpacing(nullptr, 1, 1);
}

} // namespace
