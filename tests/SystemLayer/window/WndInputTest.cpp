// One frame of window input: list movement, decide, paged text and the guards.
#include "WindowFixture.h"

#include <algorithm>

#include "PointerScript.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Pointer.h"

namespace {

using namespace windowtest;

// The bits the scripted input function hands out, and how often it ran.
std::uint32_t g_bits = 0;
// Counted in the script function itself, so a test can tell a frame in which input was refused
// from one in which the function ran and returned no bits.
int g_inputCalls = 0;
std::uint32_t scriptedInput(Wnd*)
{
    ++g_inputCalls;
    return g_bits;
}

// Sound ids in the order they were requested. Tests clear the list just before the step they
// measure, so its size is the number of cursor movements that made a sound.
std::vector<std::int32_t> g_sounds;
void recordSound(std::int32_t id, std::int32_t argument)
{
    EXPECT_EQ(argument, 0);
    g_sounds.push_back(id);
}

// Fixture that drives wndProcessInput with scripted bits instead of a real pad. The script bits,
// sound log and mouse state are globals that outlive a test, so SetUp puts each of them back to a
// known start.
class WndInput : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Slot 3 is the slot that list() and paged() select with wndSetFont, so the font has to be
        // in place before either helper runs.
        ASSERT_TRUE(install(3, blockFont()));
        wndSetSoundFunc(recordSound);
        g_sounds.clear();
        g_bits = 0;
        g_inputCalls = 0;
        mouseStateGet() = MouseState{};
    }
    void TearDown() override
    {
        // Clicks and drags leave marks in the process-wide mouse state, such as clickAsDecide and
        // dragging. Resetting it here keeps them from reaching the next fixture, which may not
        // know about the pointer.
        mouseStateGet() = MouseState{};
        WindowTest::TearDown();
    }

    // A list of n rows of 22 pixels showing v of them, drawn once so that it takes input.
    Wnd* list(int n, int v, std::uint32_t style = 0)
    {
        // The height is given as whole rows: v = 3 gives 66 pixels, which shows exactly three rows
        // of 22. Tests assert visibleRows against this before they rely on it.
        WndDesc d = desc(10, 20, 300, 22.0f * static_cast<float>(v), kWndStyleList | style, 0);
        d.proc = recordingProc;
        // Without this the window would play the default opening animation, and a window that is
        // still opening takes no input.
        d.anim = openAtOnce;
        Wnd* w = wndCreate(&d);
        wndSetFont(w, 3, 20, 20);
        WndItem* items = newItems(n);
        for (int i = 0; i < n; ++i)
            wndAddTextItem(w, &items[i], 0, 0, "Row", 0, i);
        // A window takes no input in the frame it was created, so one frame has to pass before the
        // caller can send bits.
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
        // The text added below has 14 letters. At a speed of 4 a page needs around 56 frames to
        // type out, so letters are still pending when the helper returns.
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
        // The bits must be set before wndProcessInput, which calls scriptedInput at once. The
        // frame that follows ends this input turn and clears the cursor-moved flag, so tests that
        // check that flag call wndProcessInput themselves and look before frame().
        g_bits = bits;
        wndProcessInput(w, scriptedInput);
        frame();
    }

    // Items live as long as the test: each window gets its own.
    WndItem* newItems(int n)
    {
        // Each array is a separate allocation. When the vector grows it moves only the owning
        // pointers, so item addresses already handed to a window stay valid.
        items_.push_back(std::make_unique<WndItem[]>(static_cast<std::size_t>(n)));
        return items_.back().get();
    }

    std::vector<std::unique_ptr<WndItem[]>> items_;
};

// Runs each script one input per frame and checks the whole list position after every step. The
// sound count shows that a step which changes nothing is also silent.
TEST_F(WndInput, ListMovesOnceAFrameAsEachStepSays)
{
    // The state expected after one frame of input. In each row selected equals top + cursor:
    // selection 4 with top row 2 means the cursor is on the third visible row, 2.
    struct Frame {
        std::uint32_t bits;
        std::int32_t selected, top, cursor;
    };
    // The start row is set with wndSetListCursor, which also scrolls the list: row 9 of 10 with 4
    // visible starts at top row 6, so one page up gives top 2 and selection 5.
    struct Case {
        const char* what;
        int rows, visible;
        std::uint32_t style;
        std::int32_t start;
        std::vector<Frame> frames;
        int sounds;
    };
    // A fresh press carries both the first-press bit and the repeat bit, while a held key carries
    // the repeat bit alone. Only the first-press bit may wrap, which is why holding up stops at
    // row 0.
    const std::uint32_t firstUp = kWndInUpFirst | kWndInUp;
    const std::uint32_t firstDown = kWndInDownFirst | kWndInDown;
    // In the page-down case the top row goes 0, 4, then 6 instead of 8, because 10 rows less 4
    // visible is the limit. The third press cannot scroll, so it moves the cursor to row 9, and
    // the fourth does nothing and makes no sound.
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
        // Cleared before the list is built, so the count checked at the end also proves that
        // creating the list and placing its cursor make no sound.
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
        // Id 3 is the one sound expected for stepping, wrapping, paging and pointer rows alike.
        EXPECT_TRUE(std::all_of(g_sounds.begin(), g_sounds.end(), [](std::int32_t id) { return id == 3; }));
        wndDestroy(w);
        frame();
    }
}

// The owner gets the frame's bits in the kWndMsgInput message, with the input function as second
// argument. A movement removes its own bit from them; the others still arrive, even a decide that
// the list did not act on.
TEST_F(WndInput, MovementReportsTheCursorMovedAndLeavesTheOtherBitsForTheOwner)
{
    Wnd* w = list(5, 3);
    g_messages.clear();
    g_bits = kWndInDown | kWndInDecide | kWndInFinishTyping;
    // Called directly instead of through input(), because the frame that input() runs would clear
    // the cursor-moved flag before it could be checked.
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
    // Left does not move this list, so decide is acted on this time. The decided message comes
    // before the input message, and an owner sees them in that order.
    g_bits = kWndInDecide | kWndInLeft;
    wndProcessInput(w, scriptedInput);
    EXPECT_TRUE(wndIsDecided(w));
    EXPECT_EQ(messagesOf(w), (std::vector<std::int32_t>{kWndMsgDecided, kWndMsgInput}));
    EXPECT_EQ(g_messages.back().a, static_cast<std::intptr_t>(kWndInDecide | kWndInLeft))
        << "bits pass on untouched when nothing moved";
}

// g_inputCalls is the measure here: a window that is passed over must not even call the input
// function. The count therefore stays put at each refusal and rises by one at each accepted turn.
TEST_F(WndInput, WindowsThatCannotTakeInputArePassedOver)
{
    Wnd* w = list(5, 3);

    g_bits = kWndInDown;
    wndProcessInput(w, scriptedInput);
    // The second call in the same frame is ignored. Otherwise the selection would be 2 and not 1.
    wndProcessInput(w, scriptedInput);
    EXPECT_EQ(g_inputCalls, 1) << "once a frame";
    EXPECT_EQ(wndListGetSelection(w), 1);
    EXPECT_TRUE(wndInputDone(w));
    frame();

    wndDisableInput(w);
    wndProcessInput(w, scriptedInput);
    wndEnableInput(w);
    EXPECT_EQ(g_inputCalls, 1) << "input off";

    // With no function to call, the window's turn is not used up. That is why the call after
    // wndSetInputFunc can still succeed within the same frame.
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

    // The anim field is left as desc() set it, so this window is still opening after one frame,
    // unlike the one above.
    WndDesc animated = desc(0, 0, 300, 66, kWndStyleList, 0);
    Wnd* opening = wndCreate(&animated); // the default animation takes several frames
    frame();
    wndProcessInput(opening, scriptedInput);
    EXPECT_EQ(g_inputCalls, 3) << "opening";
    wndProcessInput(nullptr, scriptedInput);
    EXPECT_EQ(g_inputCalls, 3);
}

// One press does one thing: while letters are pending it completes the page, and only with the
// page complete does it turn it. Pages count from 1, and on the last page the turn becomes a
// decide.
TEST_F(WndInput, PagedTextShowsThePageOnTheFirstDecideAndTurnsItOnTheNext)
{
    Wnd* w = paged(2, 0, 4);
    ASSERT_NE(wndLettersPending(w), 0);
    g_messages.clear();
    input(w, kWndInFinishTyping | kWndInDecide);
    EXPECT_EQ(wndLettersPending(w), 0) << "the whole page is shown";
    EXPECT_EQ(w->page, 1);
    // The first message is the input message, so completing the text did not report a decide to
    // the owner.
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

// Holding advance has to skip the typing. Three pages of 14 letters at 4 frames a letter would
// take about 168 frames, so finishing within 8 shows that the letters were not waited for.
TEST_F(WndInput, FastTextFinishesAndTurnsPagesWhileAdvanceIsHeld)
{
    Wnd* w = paged(3, kWndStyleFastText, 4);
    ASSERT_NE(wndLettersPending(w), 0);
    std::vector<std::int32_t> pages;
    // The limit of 12 only ends the loop if the window never decides; the checks below then fail
    // instead of the test hanging.
    for (int i = 0; i < 12 && !wndIsDecided(w); ++i) {
        input(w, kWndInAdvance);
        pages.push_back(w->page);
    }
    EXPECT_TRUE(wndIsDecided(w)) << "all three pages turned while held";
    EXPECT_LE(pages.size(), 8u);

    // A decide press while typing is remembered: the page turns once shown.
    Wnd* remembered = paged(2, kWndStyleFastText, 4);
    // The press completes nothing by itself but is kept in runtime as kWndFastPress. The next
    // frame has no bits at all, yet it turns the page and uses up the flag, so one press cannot
    // turn two pages.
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
    // The limit is negative because the view offset falls as the reader scrolls down; 0 is the top
    // of the text.
    const float limit = w->text.scrollLimit;
    ASSERT_LT(limit, 0.0f);
    input(w, kWndInScrollTextDown);
    EXPECT_FLOAT_EQ(w->text.viewOffset, -2.0f);
    // 100 frames at 2 pixels would move 200 pixels, more than the 120 pixels of all six lines, so
    // it is the clamp that stops the text and not the number of frames.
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

// ---- the pointer ------------------------------------------------------------------------

// The pointer over the middle of a visible row of a list (lists are laid out
// in the 960x540 space: the pointer is twice the list's coordinates).
PointerFrame overRow(const Wnd* w, int row, bool moved, bool pressed = false)
{
    WndRect content;
    wndGetContentRect(w, &content);
    // Half a row is added to aim at the middle, well away from the neighbouring rows: row 2 with
    // rows of 22 is 2.5 x 22 = 55 pixels below the content top.
    float y = content.top + (static_cast<float>(row) + 0.5f) * static_cast<float>(w->list.rowHeight);
    return {2.0f * (content.left + 10.0f), 2.0f * y, moved, pressed};
}

// Hovering selects and clicking decides, but a click counts only on the row already selected. The
// steps share one list, so each starts from the selection the last one left: 0, then 2 to the end.
TEST_F(WndInput, HoverMovesTheCursorOnlyWhenThePointerMovesAndAClickOnTheSelectedRowDecides)
{
    Wnd* w = list(5, 3);
    setPointer(overRow(w, 2, false));
    input(w, 0);
    EXPECT_EQ(wndListGetSelection(w), 0) << "a still pointer over another row";

    setPointer(overRow(w, 2, true));
    g_messages.clear();
    // Down alone would select row 1. The selection of 2 shows that the hovered row wins, and the
    // single sound shows that the two did not both move the cursor.
    g_bits = kWndInDown | kWndInCancel | kWndInLeft | kWndInDecide | kWndInScrollTextUp;
    wndProcessInput(w, scriptedInput);
    EXPECT_EQ(wndListGetSelection(w), 2);
    EXPECT_FALSE(wndIsDecided(w));
    EXPECT_EQ(g_sounds, std::vector<std::int32_t>{3});
    EXPECT_EQ(g_messages.back().a, static_cast<std::intptr_t>(kWndInDecide | kWndInScrollTextUp))
        << "hover drops the pad's movement, paging, decide-edge and cancel bits";
    frame();

    setPointer(overRow(w, 2, false, true));
    g_messages.clear();
    g_bits = kWndInLeft;
    wndProcessInput(w, scriptedInput);
    EXPECT_TRUE(wndIsDecided(w));
    EXPECT_EQ(messagesOf(w), (std::vector<std::int32_t>{kWndMsgDecided, kWndMsgInput}));
    EXPECT_EQ(g_messages.back().a,
              static_cast<std::intptr_t>(kWndInFinishTyping | kWndInDecide | kWndInDecideEdge | kWndInLeft));
    // The click is also visible through the pad query, so code that polls the pad instead of
    // reading window messages sees a decide, but no cancel.
    EXPECT_NE(VxPad_IsTriggered(nullptr, vxPadDecideMask), 0u) << "the list click counts as decide";
    EXPECT_EQ(VxPad_IsTriggered(nullptr, vxPadCancelMask), 0u);
    frame();

    setPointer(overRow(w, 1, false, true));
    // Cleared because the click before left it set. Only then does the later check for 0 show that
    // this click did not set it again.
    mouseStateGet().clickAsDecide = 0;
    g_messages.clear();
    g_bits = 0;
    wndProcessInput(w, scriptedInput);
    EXPECT_EQ(wndListGetSelection(w), 2) << "a click on another row with the pointer still does nothing";
    EXPECT_EQ(messagesOf(w), std::vector<std::int32_t>{kWndMsgInput});
    EXPECT_EQ(mouseStateGet().clickAsDecide, 0);
    frame();

    setPointer(overRow(w, 1, true));
    mouseStateGet().dragging = 1;
    input(w, 0);
    EXPECT_EQ(wndListGetSelection(w), 2) << "not while the button drags";

    w->pointerInput = 0;
    setPointer(overRow(w, 0, true));
    input(w, 0);
    EXPECT_EQ(wndListGetSelection(w), 2) << "a window that does not take the pointer";
}

// The pointer is 45 pixels below the content top: 45 / 22 gives row 2, and with a pitch of 30 it
// gives row 1. Beyond the hit width the call still returns true but sets the row to -1, so callers
// must check both.
TEST_F(WndInput, RowHitWidthAndPitchReplaceTheContentWidthAndRowHeight)
{
    Wnd* w = list(5, 3);
    WndRect content;
    wndGetContentRect(w, &content);
    std::int32_t row = 7;
    setPointer({2.0f * (content.left + 50.0f), 2.0f * (content.top + 45.0f), true});
    ASSERT_TRUE(wndListRowUnderPointer(w, &row, true));
    EXPECT_EQ(row, 2) << "rows of 22";
    w->rowPitch = 30.0f;
    ASSERT_TRUE(wndListRowUnderPointer(w, &row, true));
    EXPECT_EQ(row, 1);
    w->rowHitWidth = 40.0f;
    ASSERT_TRUE(wndListRowUnderPointer(w, &row, true));
    EXPECT_EQ(row, -1) << "past the hit width";
    setPointer({2.0f * (content.left + 20.0f), 2.0f * (content.top + 45.0f), false});
    EXPECT_FALSE(wndListRowUnderPointer(w, &row, true)) << "the pointer did not move";
    EXPECT_TRUE(wndListRowUnderPointer(w, &row, false));
    EXPECT_EQ(row, 1);
}

// The track of the list's drawn scroll marks.
Primitive drawnTrack(RecordingGraphics& graphics, Wnd* w)
{
    graphics.clear();
    wndDrawListScrollMarks(w);
    EXPECT_EQ(graphics.prims.size(), 3u);
    // EXPECT does not stop this function, and ASSERT cannot be used in one that returns a value,
    // so the size is tested again before indexing. The track is the second of the three
    // primitives.
    return graphics.prims.size() == 3 ? graphics.prims[1] : Primitive{};
}

// The column the marks take clicks in: 12 pixels from 10 left of the track
// (the marks of the built-in frames are drawn 2 pixels right of the column's
// start, the skins' track images where it starts).
float markColumn(const Primitive& track) { return track.left() - 4.0f; }

// With 20 rows and 4 shown the last top row is 16. From there a page up gives 12 and a row up 15;
// from the top, a page down gives 4 and a row down 1.
TEST_F(WndInput, ClicksOnTheScrollMarksPageOrStepAndHoldingScrollsUntilTheThumbArrives)
{
    struct Case {
        const char* what;
        std::uint32_t style;
        std::int32_t start; // selected row
        float at;           // click position down the track, 0-1
        std::int32_t top;   // top row after the click
    };
    // 20 rows, 4 shown.
    const Case cases[] = {
        {"above the thumb pages up", 0, 19, 0.1f, 12},
        {"above the thumb with style 0x400 scrolls a row", kWndStyleNoPaging, 19, 0.1f, 15},
        {"below the thumb pages down", 0, 0, 0.9f, 4},
        {"below the thumb with style 0x400 scrolls a row", kWndStyleNoPaging, 0, 0.9f, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Wnd* w = list(20, 4, kWndStyleScrollMarks | test.style);
        wndSetListCursor(w, test.start);
        frame();
        const Primitive track = drawnTrack(graphics, w);
        float y = track.top() + test.at * (track.bottom() - track.top());
        setPointer({2.0f * markColumn(track), 2.0f * y, true, true});
        input(w, 0);
        EXPECT_EQ(w->list.topRow, test.top);
        wndDestroy(w);
        frame();
    }

    // Held half way down the track: a row a frame until the thumb reaches the pointer.
    Wnd* w = list(20, 4, kWndStyleScrollMarks | kWndStyleNoPaging);
    const Primitive track = drawnTrack(graphics, w);
    // The top and bottom are added without halving on purpose: the middle of the track is half
    // their sum, and the pointer space is twice the list's, so the two factors cancel.
    PointerFrame hold{2.0f * markColumn(track), track.top() + track.bottom(), true, true};
    std::vector<std::int32_t> tops;
    for (int f = 0; f < 20; ++f) {
        setPointer(hold);
        input(w, 0);
        tops.push_back(w->list.topRow);
        // Only the first frame is a press. From then on the button is held and the pointer rests,
        // so further scrolling comes from the hold alone.
        hold.pressed = false;
        hold.held = true;
        hold.moved = false;
    }
    EXPECT_EQ(tops[0], 1);
    // Finds the first top row that repeats, which is where scrolling stopped. Before it each frame
    // must add exactly one row, and after it nothing may change.
    const auto stop = std::adjacent_find(tops.begin(), tops.end());
    ASSERT_NE(stop, tops.end());
    for (auto it = tops.begin(); it != stop; ++it)
        EXPECT_EQ(*(it + 1), *it + 1);
    // The bounds are loose because the exact stop depends on the thumb's size. They only require a
    // stop clearly inside the range of 0 to 16.
    EXPECT_GT(*stop, 5);
    EXPECT_LT(*stop, 16) << "stopped before the end of the list";
    EXPECT_TRUE(std::all_of(stop, tops.end(), [&](std::int32_t top) { return top == *stop; }));

    // 200 pointer units are 100 list pixels, well outside the 12-pixel column. The button is still
    // held, so this shows that a hold scrolls only while the pointer is over the marks.
    setPointer({hold.x + 200.0f, hold.y, false, false, true});
    std::int32_t before = w->list.topRow;
    input(w, 0);
    EXPECT_EQ(w->list.topRow, before) << "a drag that left the marks";
}

TEST_F(WndInput, ListsWithoutDrawnMarksTakeNoClicksThere)
{
    Wnd* w = list(20, 4); // no style 0x8
    WndRect content;
    wndGetContentRect(w, &content);
    float x = w->frame.x + w->frame.w - 10.0f;
    // Aims at the lower right, where marks would be drawn, so the 0 comes from the missing style
    // and not from a click elsewhere.
    setPointer({2.0f * x, 2.0f * (content.bottom - 2.0f), true, true});
    EXPECT_EQ(wndListArrowUnderPointer(w), 0);
}

// The click and held results are the position across the row from 0 to 100, or -1 when there was
// no such button state. A press sets both, a hold only the second. The pointer is given in the
// list's own coordinates here, not doubled as for the row tests above.
TEST_F(WndInput, SlidersReadTheRowAndThePositionAcrossIt)
{
    Wnd* w = list(5, 3);
    WndRect content;
    wndGetContentRect(w, &content);
    const float width = content.right - content.left;
    struct Case {
        PointerFrame pointer;
        bool needMove;
        bool found;
        std::int32_t row, click, held;
    };
    const float y1 = content.top + 22.0f * 1.5f;
    // Without needMove a press or hold is required, so a pointer that merely moved finds nothing.
    // With needMove a movement is enough and a resting pointer finds nothing.
    const Case cases[] = {
        {{content.left + 0.1f, y1, false, true}, false, true, 1, 0, 0},
        {{content.left + width / 2, y1, false, true}, false, true, 1, 50, 50},
        {{content.right - 0.01f, y1, false, false, true}, false, true, 1, -1, 100},
        {{content.left + width / 4, y1, true}, true, true, 1, -1, -1},
        {{content.left + width / 4, y1, false}, true, false, -1, -1, -1},
        {{content.left + width / 4, y1, true}, false, false, -1, -1, -1},
        {{content.left - 1.0f, y1, false, true}, false, false, -1, -1, -1},
    };
    for (const Case& test : cases) {
        setPointer(test.pointer);
        // Started at 9, a value no case expects, so a result that the call failed to write shows
        // up, also when it returns false.
        std::int32_t row = 9, click = 9, held = 9;
        EXPECT_EQ(wndListRowAtPointer(w, &row, &click, &held, test.needMove), test.found) << test.pointer.x;
        EXPECT_EQ(row, test.row) << test.pointer.x;
        EXPECT_EQ(click, test.click) << test.pointer.x;
        EXPECT_EQ(held, test.held) << test.pointer.x;
    }
}

// The window covers x from 100 to 400 and both ends are outside: 100 and 400 miss, 399.5 hits.
// These pointer positions are in window coordinates, not doubled.
TEST_F(WndInput, PointerInsideAWindowIsStrictAndAWindowWithoutWidthIsASquare)
{
    WndDesc d = desc(100, 200, 300, 50, 0, 0);
    d.anim = openAtOnce;
    Wnd* w = wndCreate(&d);
    WndDesc squareDesc = desc(500, 600, 0, 0, 0, 0);
    squareDesc.anim = openAtOnce;
    Wnd* square = wndCreate(&squareDesc);
    frame();
    // The zero width has to survive the frame, or the square cases would be testing an ordinary
    // window.
    ASSERT_EQ(square->frame.w, 0.0f);
    struct Case {
        Wnd* window;
        PointerFrame pointer;
        bool hover;
        bool inside;
    };
    // A window of zero size still takes the pointer near its origin at (500, 600): 28 to the right
    // and 28 down is inside, 29.5 to the right is not. The null window gives false even with both
    // a move and a press.
    const Case cases[] = {
        {w, {101, 201, false, true}, false, true},
        {w, {100, 220, false, true}, false, false}, // on the edge
        {w, {399.5f, 249.5f, false, true}, false, true},
        {w, {400, 220, false, true}, false, false},
        {w, {200, 220, false, false}, false, false}, // no click
        {w, {200, 220, true, false}, true, true},     // hover
        {w, {200, 220, false, false}, true, false},   // hover needs a move
        {square, {528, 628, false, true}, false, true},
        {square, {529.5f, 615, false, true}, false, false},
        {nullptr, {200, 220, true, true}, true, false},
    };
    for (const Case& test : cases) {
        setPointer(test.pointer);
        EXPECT_EQ(wndPointerInside(test.window, test.hover), test.inside) << test.pointer.x << "," << test.pointer.y;
    }
}

} // namespace
