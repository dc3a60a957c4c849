// One frame of window input: list movement, decide, paged text and the guards.
#include "WindowFixture.h"

#include <algorithm>

namespace {

using namespace windowtest;

// The bits the scripted input function hands out, and how often it ran.
std::uint32_t g_bits = 0;
int g_inputCalls = 0;
std::uint32_t scriptedInput(Wnd*)
{
    ++g_inputCalls;
    return g_bits;
}

std::vector<std::int32_t> g_sounds;
void recordSound(std::int32_t id, std::int32_t argument)
{
    EXPECT_EQ(argument, 0);
    g_sounds.push_back(id);
}

class WndInput : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(install(3, blockFont()));
        wndSetSoundFunc(recordSound);
        g_sounds.clear();
        g_bits = 0;
        g_inputCalls = 0;
    }

    // A list of n rows of 22 pixels showing v of them, drawn once so that it takes input.
    Wnd* list(int n, int v, std::uint32_t style = 0)
    {
        WndDesc d = desc(10, 20, 300, 22.0f * static_cast<float>(v), kWndStyleList | style, 0);
        d.proc = recordingProc;
        d.anim = openAtOnce;
        Wnd* w = wndCreate(&d);
        wndSetFont(w, 3, 20, 20);
        WndItem* items = newItems(n);
        for (int i = 0; i < n; ++i)
            wndAddTextItem(w, &items[i], 0, 0, "Row", 0, i);
        frame();
        return w;
    }

    // A paged window of the given pages typing one letter every `speed` frames.
    Wnd* paged(int pages, std::uint32_t style, std::int32_t speed)
    {
        WndDesc d = desc(0, 0, 400, 100, kWndStylePaged | style, 0);
        d.proc = recordingProc;
        d.anim = openAtOnce;
        Wnd* w = wndCreate(&d);
        wndSetFont(w, 3, 20, 20);
        wndSetLetterSpeed(w, speed);
        WndItem* items = newItems(pages);
        for (int i = 0; i < pages; ++i)
            wndAddTextItem(w, &items[i], 0, 0, "Some page text", 0, 0);
        frame();
        return w;
    }

    // One frame: the owner's input run, then the window passes.
    void input(Wnd* w, std::uint32_t bits)
    {
        g_bits = bits;
        wndProcessInput(w, scriptedInput);
        frame();
    }

    // Items live as long as the test: each window gets its own.
    WndItem* newItems(int n)
    {
        items_.push_back(std::make_unique<WndItem[]>(static_cast<std::size_t>(n)));
        return items_.back().get();
    }

    std::vector<std::unique_ptr<WndItem[]>> items_;
};

TEST_F(WndInput, ListMovesOnceAFrameAsEachStepSays)
{
    struct Frame {
        std::uint32_t bits;
        std::int32_t selected, top, cursor;
    };
    struct Case {
        const char* what;
        int rows, visible;
        std::uint32_t style;
        std::int32_t start;
        std::vector<Frame> frames;
        int sounds;
    };
    const std::uint32_t firstUp = kWndInUpFirst | kWndInUp;
    const std::uint32_t firstDown = kWndInDownFirst | kWndInDown;
    const Case cases[] = {
        {"a first press of up wraps to the last row, holding stops at row 0", 5, 3, 0, 0,
         {{firstUp, 4, 2, 2}, {kWndInUp, 3, 2, 1}, {kWndInUp, 2, 2, 0}, {kWndInUp, 1, 1, 0},
          {kWndInUp, 0, 0, 0}, {kWndInUp, 0, 0, 0}},
         5},
        {"no wrap: up at row 0 does nothing", 5, 3, kWndStyleNoWrapCursor, 0, {{firstUp, 0, 0, 0}}, 0},
        {"a first press of down wraps to the first row, holding stops at the last", 5, 3, 0, 4,
         {{firstDown, 0, 0, 0}, {kWndInDown, 1, 0, 1}, {kWndInDown, 2, 0, 2}, {kWndInDown, 3, 1, 2},
          {kWndInDown, 4, 2, 2}, {kWndInDown, 4, 2, 2}},
         5},
        {"no wrap: down at the last row does nothing", 5, 3, kWndStyleNoWrapCursor, 4, {{firstDown, 4, 2, 2}}, 0},
        {"page down scrolls a page, caps at count - visible, then goes to the last visible row", 10, 4, 0, 0,
         {{kWndInPageDown, 4, 4, 0}, {kWndInPageDown, 6, 6, 0}, {kWndInPageDown, 9, 6, 3},
          {kWndInPageDown, 9, 6, 3}},
         3},
        {"page up scrolls a page, stops at 0, then goes to the first visible row", 10, 4, 0, 9,
         {{kWndInPageUp, 5, 2, 3}, {kWndInPageUp, 3, 0, 3}, {kWndInPageUp, 0, 0, 0}}, 3},
        {"no paging: page bits do nothing", 10, 4, kWndStyleNoPaging, 0,
         {{kWndInPageDown, 0, 0, 0}, {kWndInPageUp, 0, 0, 0}}, 0},
        {"a first press wins over the repeat bit in the same frame", 5, 3, 0, 0,
         {{firstUp | kWndInDown, 4, 2, 2}}, 1},
        {"pointer rows scroll and move the cursor to the edge", 10, 4, 0, 5,
         {{kWndInRowDown, 6, 3, 3}, {kWndInRowUp, 2, 2, 0}, {kWndInRowUp, 1, 1, 0}}, 3},
        {"pointer rows at the ends only move the cursor", 10, 4, 0, 2,
         {{kWndInRowUp, 0, 0, 0}}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        g_sounds.clear();
        Wnd* w = list(test.rows, test.visible, test.style);
        ASSERT_EQ(w->list.visibleRows, test.visible);
        wndSetListCursor(w, test.start);
        frame();
        for (std::size_t i = 0; i < test.frames.size(); ++i) {
            const Frame& f = test.frames[i];
            input(w, f.bits);
            EXPECT_EQ(wndListGetSelection(w), f.selected) << "frame " << i;
            EXPECT_EQ(w->list.topRow, f.top) << "frame " << i;
            EXPECT_EQ(w->list.cursorRow, f.cursor) << "frame " << i;
        }
        EXPECT_EQ(g_sounds.size(), static_cast<std::size_t>(test.sounds));
        EXPECT_TRUE(std::all_of(g_sounds.begin(), g_sounds.end(), [](std::int32_t id) { return id == 3; }));
        wndDestroy(w);
        frame();
    }
}

TEST_F(WndInput, MovementReportsTheCursorMovedAndLeavesTheOtherBitsForTheOwner)
{
    Wnd* w = list(5, 3);
    g_messages.clear();
    g_bits = kWndInDown | kWndInDecide | kWndInFinishTyping;
    wndProcessInput(w, scriptedInput);
    EXPECT_TRUE(wndCursorMoved(w));
    EXPECT_FALSE(wndIsDecided(w)) << "decide together with a movement only moves";
    ASSERT_EQ(messagesOf(w), std::vector<std::int32_t>{kWndMsgInput});
    EXPECT_EQ(g_messages.back().a, static_cast<std::intptr_t>(kWndInDecide | kWndInFinishTyping));
    EXPECT_EQ(g_messages.back().b, reinterpret_cast<std::intptr_t>(&scriptedInput));
    frame();
    EXPECT_FALSE(wndCursorMoved(w)) << "cleared once drawn";

    g_messages.clear();
    input(w, kWndInDecide | kWndInDown | kWndInDownFirst);
    EXPECT_EQ(wndListGetSelection(w), 2);
    g_messages.clear();
    g_bits = kWndInDecide | kWndInLeft;
    wndProcessInput(w, scriptedInput);
    EXPECT_TRUE(wndIsDecided(w));
    EXPECT_EQ(messagesOf(w), (std::vector<std::int32_t>{kWndMsgDecided, kWndMsgInput}));
    EXPECT_EQ(g_messages.back().a, static_cast<std::intptr_t>(kWndInDecide | kWndInLeft))
        << "bits pass on untouched when nothing moved";
}

TEST_F(WndInput, WindowsThatCannotTakeInputArePassedOver)
{
    Wnd* w = list(5, 3);

    g_bits = kWndInDown;
    wndProcessInput(w, scriptedInput);
    wndProcessInput(w, scriptedInput);
    EXPECT_EQ(g_inputCalls, 1) << "once a frame";
    EXPECT_EQ(wndListGetSelection(w), 1);
    EXPECT_TRUE(wndInputDone(w));
    frame();

    wndDisableInput(w);
    wndProcessInput(w, scriptedInput);
    wndEnableInput(w);
    EXPECT_EQ(g_inputCalls, 1) << "input off";

    wndProcessInput(w, nullptr);
    EXPECT_FALSE(wndInputDone(w)) << "no function given and none registered";
    wndSetInputFunc(scriptedInput);
    wndProcessInput(w, nullptr);
    EXPECT_EQ(g_inputCalls, 2) << "the registered function";
    frame();

    WndDesc d = desc(0, 0, 300, 66, kWndStyleList, 0);
    d.anim = openAtOnce;
    Wnd* created = wndCreate(&d);
    wndProcessInput(created, scriptedInput);
    EXPECT_EQ(g_inputCalls, 2) << "a window created this frame waits until it is drawn";
    frame();
    wndProcessInput(created, scriptedInput);
    EXPECT_EQ(g_inputCalls, 3);

    WndDesc animated = desc(0, 0, 300, 66, kWndStyleList, 0);
    Wnd* opening = wndCreate(&animated); // the default animation takes several frames
    frame();
    wndProcessInput(opening, scriptedInput);
    EXPECT_EQ(g_inputCalls, 3) << "opening";
    wndProcessInput(nullptr, scriptedInput);
    EXPECT_EQ(g_inputCalls, 3);
}

TEST_F(WndInput, PagedTextShowsThePageOnTheFirstDecideAndTurnsItOnTheNext)
{
    Wnd* w = paged(2, 0, 4);
    ASSERT_NE(wndLettersPending(w), 0);
    g_messages.clear();
    input(w, kWndInFinishTyping | kWndInDecide);
    EXPECT_EQ(wndLettersPending(w), 0) << "the whole page is shown";
    EXPECT_EQ(w->page, 1);
    EXPECT_EQ(messagesOf(w).front(), kWndMsgInput);

    input(w, kWndInFinishTyping | kWndInDecide);
    EXPECT_EQ(w->page, 2);
    frame();
    input(w, kWndInFinishTyping | kWndInDecide); // typing the second page: shown
    EXPECT_EQ(w->page, 2);
    EXPECT_FALSE(wndIsDecided(w));
    g_messages.clear();
    g_bits = kWndInFinishTyping | kWndInDecide;
    wndProcessInput(w, scriptedInput);
    EXPECT_TRUE(wndIsDecided(w)) << "the last page finishes";
    EXPECT_EQ(messagesOf(w), (std::vector<std::int32_t>{kWndMsgDecided, kWndMsgInput}));
}

TEST_F(WndInput, FastTextFinishesAndTurnsPagesWhileAdvanceIsHeld)
{
    Wnd* w = paged(3, kWndStyleFastText, 4);
    ASSERT_NE(wndLettersPending(w), 0);
    std::vector<std::int32_t> pages;
    for (int i = 0; i < 12 && !wndIsDecided(w); ++i) {
        input(w, kWndInAdvance);
        pages.push_back(w->page);
    }
    EXPECT_TRUE(wndIsDecided(w)) << "all three pages turned while held";
    EXPECT_LE(pages.size(), 8u);

    // A decide press while typing is remembered: the page turns once shown.
    Wnd* remembered = paged(2, kWndStyleFastText, 4);
    input(remembered, kWndInFinishTyping);
    EXPECT_NE(remembered->runtime & kWndFastPress, 0u);
    input(remembered, 0);
    EXPECT_EQ(remembered->page, 2);
    EXPECT_EQ(remembered->runtime & kWndFastPress, 0u);
}

TEST_F(WndInput, TextScrollsTwoPixelsAFrameWithinWhatRunsBelow)
{
    WndDesc d = desc(0, 0, 300, 62, kWndStylePaged | kWndStyleScrollMarks | kWndStyleWrap, 0);
    d.anim = openAtOnce;
    Wnd* w = wndCreate(&d);
    wndSetFont(w, 3, 20, 20);
    WndItem page; // six lines in a window with room for three
    wndAddTextItem(w, &page, 0, 0, "A\nB\nC\nD\nE\nF", 0, 0);
    frame();
    const float limit = w->text.scrollLimit;
    ASSERT_LT(limit, 0.0f);
    input(w, kWndInScrollTextDown);
    EXPECT_FLOAT_EQ(w->text.viewOffset, -2.0f);
    for (int i = 0; i < 100; ++i)
        input(w, kWndInScrollTextDown);
    const float line = 20.0f; // glyphs 20 high, no line spacing
    EXPECT_FLOAT_EQ(w->text.viewOffset, limit - line) << "one line past the end at most";
    input(w, kWndInScrollTextUp);
    EXPECT_FLOAT_EQ(w->text.viewOffset, limit - line + 2.0f);
    for (int i = 0; i < 100; ++i)
        input(w, kWndInScrollTextUp);
    EXPECT_FLOAT_EQ(w->text.viewOffset, 0.0f);
}

} // namespace
