// List windows, pages, the rows pass, the selection bar and the scroll marks.
#include "WindowFixture.h"

#include <algorithm>

namespace {

using namespace windowtest;

// Drives list and paged windows through layout, cursor moves, page turns and drawing, and compares
// the results with pixel positions worked out by hand. SetUp puts a block font in slot 3; list()
// then builds a window over rows kept in the fixture and runs one frame, so the layout fields can
// be read as soon as it returns. Two logs carry the results: g_messages, filled by recordingProc
// and filtered by rowMessages(), and graphics.prims, filled by the drawing calls. Both keep
// growing, so a test clears the one it needs just before the step it measures.
class WndList : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the font whose sizes it counts on.
        ASSERT_TRUE(install(3, blockFont()));
    }

    // A list of n item rows of 22 pixels (glyph height 20 + 2) in a window
    // of the given height (frame kind 0: no margins).
    Wnd* list(int n, float height, std::uint32_t style = 0, std::int32_t kind = 0)
    {
        WndDesc d = desc(10, 20, 300, height, kWndStyleList | style, kind);
        d.proc = recordingProc;
        d.anim = openAtOnce;
        Wnd* w = wndCreate(&d);
        wndSetFont(w, 3, 20, 20);
        // The vector gets its full size before the first address is handed out. The window is
        // given pointers to these elements, and a later growth would move them.
        items_.resize(64);
        // The index goes in as the item's value, so a test can tell from item->value which row it
        // was given. Counts above 64 are cut to the size of the store.
        for (int i = 0; i < n && i < 64; ++i)
            wndAddTextItem(w, &items_[static_cast<std::size_t>(i)], 0, 0, "Row", 0, i);
        frame();
        return w;
    }

    // Keeps one window's begin, row and end messages in the order they arrived, so front() is the
    // begin message when the log was cleared before the frame.
    std::vector<Message> rowMessages(const Wnd* w)
    {
        std::vector<Message> rows;
        for (const Message& m : g_messages)
            if (m.window == w && (m.id == kWndMsgRowsBegin || m.id == kWndMsgRow || m.id == kWndMsgRowsEnd))
                rows.push_back(m);
        return rows;
    }

    std::vector<WndItem> items_;
};

TEST_F(WndList, ListOfNoRowsSelectsNothingAndItsRowsPassShowsTheMainItem)
{
    // Static because the procedure below is a plain function pointer, and a lambda that captures
    // cannot be converted to one. The clear() matters when the test is repeated in one process.
    static std::vector<WndListRow> rows;
    rows.clear();
    WndDesc d = desc(0, 0, 300, 100, kWndStyleList, 0);
    d.anim = openAtOnce;
    // The call is passed on to recordingProc first, since rowMessages() reads the log that it
    // fills.
    d.proc = [](Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b) -> std::int32_t {
        recordingProc(window, message, a, b);
        // The row is copied while the message is being handled, so the checks after the frame do
        // not depend on what the sender later does with its structure.
        if (message == kWndMsgRow)
            rows.push_back(*reinterpret_cast<WndListRow*>(b));
        return 0;
    };
    Wnd* w = wndCreate(&d);
    wndSetTextPos(w, 4, 6);
    g_messages.clear();
    frame();
    EXPECT_EQ(w->list.visibleRows, 0);
    // The two getters count differently: with ten rows and the last one selected,
    // wndListGetSelection gives 9 and wndGetListSelection gives 10. Without rows both give 0, so 0
    // alone does not prove that a row is selected.
    EXPECT_EQ(wndListGetSelection(w), 0);
    EXPECT_EQ(wndGetListSelection(w), 0);
    EXPECT_FALSE(wndListAtFirst(w));
    std::vector<Message> pass = rowMessages(w);
    // Even without items the pass sends begin, one row and end. That row stands for the main item,
    // carries number 0 where real rows count from 1, and takes its place from wndSetTextPos.
    ASSERT_EQ(pass.size(), 3u);
    EXPECT_EQ(pass[0].id, kWndMsgRowsBegin);
    EXPECT_EQ(pass[0].a, 0);
    EXPECT_EQ(pass[2].id, kWndMsgRowsEnd);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rowNumber, 0);
    EXPECT_EQ(rows[0].item, &w->mainItem);
    EXPECT_FLOAT_EQ(rows[0].x, 4);
    EXPECT_FLOAT_EQ(rows[0].y, 6);
}

TEST_F(WndList, RowsPassNamesEachVisibleRowWithItsItem)
{
    static std::vector<WndListRow> rows;
    rows.clear();
    Wnd* w = list(10, 66);
    // The procedure is swapped after list() has run its frame, so rows collects nothing from the
    // set-up.
    w->proc = [](Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b) -> std::int32_t {
        recordingProc(window, message, a, b);
        if (message == kWndMsgRow)
            rows.push_back(*reinterpret_cast<WndListRow*>(b));
        return 0;
    };
    // Three rows fit, 66 / 22. Row 5 has to be the lowest of them, which puts the top row at 5 - 2
    // = 3.
    wndSetListCursor(w, 5);
    g_messages.clear();
    frame();
    ASSERT_EQ(w->list.visibleRows, 3);
    // The begin message carries the top row in its first argument.
    EXPECT_EQ(rowMessages(w).front().a, 3);
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // For i = 1 the row is item 4: its number is 5 because numbers count from 1 over the whole
        // list, its visible index is 1 and its y is 22.
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].rowNumber, 3 + i + 1) << i;
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].visibleIndex, i);
        EXPECT_FLOAT_EQ(rows[static_cast<std::size_t>(i)].y, 22.0f * i);
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].item->value, 3 + i);
    }
}

TEST_F(WndList, LayoutCountsRowsNumberWidthsAndVisibleRows)
{
    struct Case {
        std::int32_t rows;
        std::int32_t width;
    };
    // The width is the digit count of the row total, held at 4: 999 needs 3, while 12345 has five
    // digits and still gets 4. No rows give 0.
    for (Case c : {Case{0, 0}, Case{9, 1}, Case{10, 2}, Case{12, 2}, Case{999, 3}, Case{12345, 4}}) {
        // With the fixed-rows style the count comes from wndSetRowCount, so no items are needed.
        WndDesc d = desc(0, 0, 300, 100, kWndStyleList | kWndStyleFixedRows, 0);
        Wnd* w = wndCreate(&d);
        wndSetRowCount(w, c.rows);
        wndListLayout(w);
        EXPECT_EQ(w->list.numberWidth, c.width) << c.rows;
        // No font is set here, so rows are 24 pixels high and 100 / 24 = 4 fit. Nine rows
        // therefore show 4, and an empty list shows 0.
        EXPECT_EQ(w->list.visibleRows, std::min(c.rows, 100 / 24)) << "row height 22 + 2 for the 22-pixel font";
        wndDestroy(w);
    }
}

TEST_F(WndList, AutomaticHeightShowsRowsByTheRowsToShowRule)
{
    // Seven rows of 22 pixels in frame kind 2 (margins 8 on every side).
    struct Case {
        // Zero asks for all rows, -1 for as many as the requested height holds, and a positive
        // number for exactly that many, even when fewer exist.
        std::int32_t rowsToShow;
        float requestedHeight;
        std::int32_t heightRows; // rows the window is made tall for
        std::int32_t visible;
    };
    const Case cases[] = {
        {0, 500, 7, 7},   // all rows
        {-1, 50, 1, 1},   // as many as fit: (50 - 16) / 22
        {-1, 10, 7, 7},   // a requested height below the margins: all rows
        {3, 500, 3, 3},
        {12, 500, 12, 7}, // more than there are: the height of 12, the rows that exist
    };
    for (const Case& c : cases) {
        WndDesc d = desc(0, 0, 300, c.requestedHeight, kWndStyleList | kWndStyleAutoHeight, 2);
        Wnd* w = wndCreate(&d);
        wndSetFont(w, 3, 20, 20);
        w->list.rowsToShow = c.rowsToShow;
        // The items live inside the loop body, so the window has to be destroyed at the end of the
        // same pass, before they go out of scope.
        WndItem rows[7];
        for (WndItem& item : rows)
            wndAddTextItem(w, &item, 0, 0, "Row", 0, 0);
        wndListLayout(w);
        // The 16 is the top and bottom margin of 8 each. Twelve rows give 16 + 264 = 280 although
        // seven exist, which is why height and visible rows are checked apart.
        EXPECT_FLOAT_EQ(w->frame.h, 16 + 22.0f * c.heightRows) << c.rowsToShow << " " << c.requestedHeight;
        EXPECT_EQ(w->list.visibleRows, c.visible) << c.rowsToShow << " " << c.requestedHeight;
        wndDestroy(w);
    }
}

TEST_F(WndList, SetCursorClampsAndScrollsTheRowIntoView)
{
    Wnd* w = list(10, 88); // 4 visible
    struct Step {
        std::int32_t row;
        std::int32_t selected, top, cursor;
    };
    // Each step starts from the state the one before left, so the order matters. Row 6 lies below
    // rows 0 to 3 and pulls the top to 3; row 4 is already in view and moves just the cursor; row
    // 1 lies above and becomes the top. After each step the selected row equals top plus cursor.
    const Step steps[] = {
        {-5, 0, 0, 0},
        {6, 6, 3, 3},
        {4, 4, 3, 1},
        {1, 1, 1, 0},
        {99, 9, 6, 3},  // past the end: the last row, top at count - visible
        {10, 9, 6, 3},
    };
    for (const Step& s : steps) {
        wndSetListCursor(w, s.row);
        EXPECT_EQ(wndListGetSelection(w), s.selected) << s.row;
        EXPECT_EQ(w->list.topRow, s.top) << s.row;
        EXPECT_EQ(w->list.cursorRow, s.cursor) << s.row;
    }
    EXPECT_TRUE(wndListAtLast(w));
    EXPECT_EQ(wndGetListSelection(w), 10);
    EXPECT_TRUE(wndListSelectFirst(w));
    EXPECT_TRUE(wndListAtFirst(w));
    WndListState saved;
    wndListSelectLast(w);
    wndListSaveState(w, &saved);
    wndListSelectFirst(w);
    // The offset is put somewhere else by hand, so the value checked after the restore must come
    // from wndListRestoreState. It is measured from the top visible row: cursor row 3 x 22 = 66,
    // not 9 x 22.
    w->list.drawOffset = 0;
    wndListRestoreState(w, &saved);
    EXPECT_EQ(wndListGetSelection(w), 9);
    EXPECT_FLOAT_EQ(w->list.drawOffset, 22.0f * 3) << "the bar jumps to the restored row";

    WndDesc plain = desc(0, 0, 100, 100);
    // A window without the list style refuses the list calls and reports selection 0.
    Wnd* notList = wndCreate(&plain);
    EXPECT_FALSE(wndListSelectFirst(notList));
    EXPECT_EQ(wndListGetSelection(notList), 0);
}

TEST_F(WndList, PagesTurnToTheLastAndThenFinish)
{
    // In a paged window each added item is one page, and the first frame opens page 1.
    WndDesc d = desc(0, 0, 300, 100, kWndStylePaged, 0);
    d.proc = recordingProc;
    d.anim = openAtOnce;
    Wnd* w = wndCreate(&d);
    WndItem pages[3];
    for (WndItem& item : pages)
        wndAddTextItem(w, &item, 0, 0, "Page", 0, 0);
    frame();
    EXPECT_EQ(w->page, 1);
    g_messages.clear();
    wndNextPage(w);
    EXPECT_EQ(w->page, 2);
    EXPECT_EQ(g_messages.back().id, kWndMsgPage);
    EXPECT_EQ(g_messages.back().a, 2);
    // Turning a page holds input off, and the page message carries the new page number.
    EXPECT_NE(w->runtime & kWndInputHeld, 0u);
    wndNextPage(w);
    EXPECT_EQ(w->page, 2) << "nothing while the content is dirty";
    // A frame has to run between two turns, because wndNextPage ignores calls until the new
    // content has been composed.
    frame();
    wndNextPage(w);
    frame();
    // The page is 3 here, the last one. One more turn goes to 4, past the end, and marks the
    // window decided instead of showing anything.
    wndNextPage(w);
    EXPECT_EQ(w->page, 4) << "page count + 1";
    EXPECT_TRUE(wndIsDecided(w));
    EXPECT_EQ(g_messages.back().id, kWndMsgDecided);
    // Counting the pages again must not pull the finished window back to page 3.
    wndCountPages(w);
    EXPECT_EQ(w->page, 4);
    wndSkipTyping(w);
    EXPECT_TRUE(wndIsSkipping(w));

    Wnd* listWindow = list(3, 100);
    wndNextPage(listWindow);
    wndSkipTyping(listWindow);
    EXPECT_EQ(listWindow->page, 0) << "pages are for paged windows only";
    EXPECT_FALSE(wndIsSkipping(listWindow));
}

TEST_F(WndList, SelectionBarPulsesWhileTheListTookInputAndIsFaintOtherwise)
{
    Wnd* w = list(5, 110);
    wndSetListCursor(w, 2);
    graphics.clear();
    frame();
    ASSERT_FALSE(graphics.prims.empty());
    // This is a reference into graphics.prims, so its checks have to come before the next clear().
    const Primitive& idle = graphics.prims[0];
    // The window's y of 20 plus two rows of 22 puts the bar for row 2 at 64. It spans the full
    // window width, from 10 to 310.
    EXPECT_FLOAT_EQ(idle.top(), 20 + 44);
    EXPECT_FLOAT_EQ(idle.bottom() - idle.top(), 22);
    EXPECT_FLOAT_EQ(idle.left(), 10);
    EXPECT_FLOAT_EQ(idle.right(), 310);
    EXPECT_FLOAT_EQ(idle.vertices[0].r, 0.1f);
    EXPECT_FLOAT_EQ(idle.vertices[0].a, 0.3f);

    // The flag is set by hand, so the lit bar can be drawn without feeding the window real input.
    w->runtime |= kWndInputRan;
    graphics.clear();
    wndDrawSelectionBar(w, 60.0f);
    ASSERT_EQ(graphics.prims.size(), 1u);
    EXPECT_FLOAT_EQ(graphics.prims[0].vertices[0].r, 64.0f / 255);
    EXPECT_FLOAT_EQ(graphics.prims[0].vertices[0].a, wndGetCursorPulse());

    graphics.clear();
    // The window is undimmed again before the second draw, so there the held input alone has to
    // suppress the bar. Nothing is cleared in between, and the final check covers both draws.
    wndDim(w);
    wndDrawSelectionBar(w, 60.0f);
    wndUndim(w);
    w->runtime |= kWndInputHeld;
    wndDrawSelectionBar(w, 60.0f);
    EXPECT_TRUE(graphics.prims.empty()) << "dimmed, or input held off: no bar";
}

TEST_F(WndList, SkinBarFunctionDrawsTheBarInstead)
{
    static int calls = 0;
    calls = 0;
    // The result doubles as the argument check: it is true only for y 20 and height 22, which is
    // row 0 of a window placed at y 20.
    wndSkinSetBarFunc(0, [](Wnd*, float, float y, float, float, float height, float) {
        ++calls;
        return y == 20 && height == 22;
    });
    // Frame kinds from 4 up belong to skins, kind 4 + n to skin n, so kind 4 picks the function
    // set for skin 0.
    Wnd* w = list(3, 100, 0, 4);
    graphics.clear();
    wndDrawSelectionBar(w, 60.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(graphics.prims.empty());
}

TEST_F(WndList, ScrollMarksShowOnlyWhenRowsAreHiddenWithAThumbOfAtLeastTwoPixels)
{
    // Three rows take 66 of the 100 pixels, so nothing is hidden and no marks are drawn.
    Wnd* fits = list(3, 100, kWndStyleScrollMarks);
    graphics.clear();
    wndDrawListScrollMarks(fits);
    EXPECT_TRUE(graphics.prims.empty());

    Wnd* w = list(10, 88, kWndStyleScrollMarks); // 4 of 10
    // Selecting the last row moves the top to 10 - 4 = 6, which the thumb position below is worked
    // out from.
    wndSetListCursor(w, 9);
    graphics.clear();
    wndDrawListScrollMarks(w);
    // The order is the outer track, the inner track and the thumb.
    ASSERT_EQ(graphics.prims.size(), 3u);
    // W = 16: X = 10 + 300 - 14; T = 88 - 2.
    EXPECT_FLOAT_EQ(graphics.prims[0].left(), 296);
    EXPECT_FLOAT_EQ(graphics.prims[0].bottom() - graphics.prims[0].top(), 88);
    EXPECT_FLOAT_EQ(graphics.prims[0].vertices[0].r, 0.9f);
    EXPECT_FLOAT_EQ(graphics.prims[1].left(), 298);
    EXPECT_FLOAT_EQ(graphics.prims[1].right() - graphics.prims[1].left(), 10);
    // Height is 86 x 4 / 10 = 34.4 and top is 21 + 8.6 x 6 = 72.6. The thumb thus ends at 107, one
    // pixel above the track's bottom edge at 108, as it should on the last row.
    const Primitive& thumb = graphics.prims[2];
    EXPECT_FLOAT_EQ(thumb.bottom() - thumb.top(), 86.0f * 4 / 10);
    EXPECT_FLOAT_EQ(thumb.top(), 20 + 1 + 86.0f / 10 * 6);
    EXPECT_FLOAT_EQ(thumb.vertices[0].r, 0.6f);

    WndDesc d = desc(0, 0, 300, 30, kWndStyleList | kWndStyleFixedRows | kWndStyleScrollMarks, 0);
    Wnd* tall = wndCreate(&d);
    wndSetFont(tall, 3, 20, 20);
    wndSetRowCount(tall, 1000);
    // One row of 22 fits in 30 pixels, so the thumb would be 28 / 1000 = 0.028 pixels high without
    // the lower limit of 2.
    wndListLayout(tall);
    graphics.clear();
    wndDrawListScrollMarks(tall);
    ASSERT_EQ(graphics.prims.size(), 3u);
    EXPECT_FLOAT_EQ(graphics.prims[2].bottom() - graphics.prims[2].top(), 2.0f) << "28 x 1 / 1000 is below 2";
}

TEST_F(WndList, RowHeightIsAtLeastOnePixel)
{
    Wnd* w = list(6, 30);
    // The sum is -8, and the limit of 1 keeps the division that counts visible rows from using
    // zero or a negative height. All six rows then fit.
    wndSetSpacing(w, 0, -30); // 20 - 30 + 2 < 1
    wndListLayout(w);
    EXPECT_EQ(w->list.rowHeight, 1);
    EXPECT_EQ(w->list.visibleRows, 6);
    wndSetFont(w, 3, 0, 0);
    wndSetFontHeight(w, 3, 0);
    // A height of 0 passed to the font setters means the font's own cell size, so a real 0 has to
    // be written into the field. With spacing -2 the sum is 0 - 2 + 2 = 0, which the limit raises
    // to 1.
    w->text.glyphHeight = 0;
    wndSetSpacing(w, 0, -2);
    frame();
    EXPECT_EQ(w->list.rowHeight, 1) << "#FontSize 0 with a negative spacing";
}

TEST_F(WndList, SkinScrollMarksAreDrawnFromTheSkinsCells)
{
    GptTexture* sheet = graphics.loadTexture(0, "marks");
    graphics.finishLoad(sheet, 64, 64);
    // The sheet goes into its slot with its load finished before any cell is set, since the cell
    // setters fail without a texture and need its size to turn pixels into texture coordinates.
    wndWork()->skinTextures[2] = sheet;
    ASSERT_TRUE(wndSkinSetScrollTexture(0, 2, 0));
    // The second argument of the mark setters picks the state: cell 0 is the lit mark and cell 1
    // the dim one. For the bar setter, 0 is the track and 1 the thumb.
    ASSERT_TRUE(wndSkinSetScrollUpCell(0, 0, 0, 0, 16, 8));
    ASSERT_TRUE(wndSkinSetScrollUpCell(0, 1, 16, 0, 16, 8));
    ASSERT_TRUE(wndSkinSetScrollDownCell(0, 0, 0, 8, 16, 8));
    ASSERT_TRUE(wndSkinSetScrollDownCell(0, 1, 16, 8, 16, 8));
    ASSERT_TRUE(wndSkinSetScrollBarCell(0, 0, 32, 0, 8, 32));
    ASSERT_TRUE(wndSkinSetScrollBarCell(0, 1, 40, 0, 8, 32));
    wndSkinSetScrollUpSize(0, 12, 8);
    wndSkinSetScrollDownSize(0, 12, 8);
    wndSkinSetScrollBarSize(0, 12, 60);
    wndSkinSetScrollWidth(0, 16);
    Wnd* w = list(10, 88, kWndStyleScrollMarks, 4); // 4 of 10 rows, top row 0
    graphics.clear();
    wndDrawListScrollMarks(w);
    ASSERT_EQ(graphics.prims.size(), 4u) << "track, thumb, up and down marks";
    for (const Primitive& p : graphics.prims)
        EXPECT_EQ(p.texture, asFake(sheet));
    // The top row is 0, so nothing is hidden above and the dim cell at x 16 is used: 16 / 64 =
    // 0.25. Six rows are hidden below, so the down mark uses the lit cell at x 0.
    EXPECT_FLOAT_EQ(graphics.prims[2].vertices[0].u, 16.0f / 64) << "at the top: the up mark is dim";
    EXPECT_FLOAT_EQ(graphics.prims[3].vertices[0].u, 0.0f) << "rows below: the down mark is lit";
    EXPECT_FLOAT_EQ(graphics.prims[3].bottom(), 20 + 88) << "at the bottom of the track";
}

TEST_F(WndList, PagedTextWithScrollMarksShowsHowFarItHasScrolled)
{
    WndDesc d = desc(0, 0, 300, 62, kWndStylePaged | kWndStyleScrollMarks | kWndStyleWrap, 0);
    d.anim = openAtOnce;
    Wnd* w = wndCreate(&d);
    wndSetFont(w, 3, 20, 20);
    WndItem page;
    wndAddTextItem(w, &page, 0, 0, "A\nB\nC\nD\nE\nF", 0, 0);
    frame();
    // Six lines of 20 pixels do not fit in 62, so the limit must be negative; otherwise the offset
    // set next would lie outside the scroll range.
    ASSERT_LT(w->text.scrollLimit, 0.0f);
    // Offsets are negative when the text has moved up, so -40 means two lines scrolled.
    w->text.viewOffset = -40;
    graphics.clear();
    wndDrawTextScrollMarks(w);
    ASSERT_EQ(graphics.prims.size(), 3u);
    const WndTextState& t = w->text;
    // The window's 62 pixels less one at the top and one at the bottom.
    float track = 60.0f;
    EXPECT_FLOAT_EQ(graphics.prims[2].bottom() - graphics.prims[2].top(),
                    track * (t.scrollLimit + t.extentY - 20) / t.extentY);
    EXPECT_FLOAT_EQ(graphics.prims[2].top(), 1 + track * 40 / t.extentY);
}

TEST_F(WndList, RowsOfAHugeFontAreLaidOutScrolledAndDrawnWithoutOverflow)
{
    // A text's commands may set a font a billion pixels high and scale it
    // further: the row height saturates at the 32-bit range, and the window
    // height, the scroll and the bar are its products worked out in floats.
    struct Case {
        float glyphHeight, scale;
        std::int32_t rowHeight;
    };
    // In the first case the 2 normally added to the glyph height vanishes, because floats near
    // 1.0e9 lie 64 apart. The other two products, 4.0e9 and 1.0e18, exceed the 32-bit range and
    // stop at 2147483647.
    for (const Case c : {Case{1.0e9f, 1.0f, 1000000000}, Case{1.0e9f, 4.0f, 2147483647},
                         Case{1.0e9f, 1.0e9f, 2147483647}}) {
        WndDesc d = desc(0, 0, 300, 100, kWndStyleList | kWndStyleAutoHeight | kWndStyleSmoothScroll, 2);
        d.anim = openAtOnce;
        Wnd* w = wndCreate(&d);
        wndSetFont(w, 3, 20, c.glyphHeight);
        w->mainItem.scale = c.scale;
        WndItem rows[7];
        for (WndItem& item : rows)
            wndAddTextItem(w, &item, 0, 0, "Row", 0, 0);
        w->list.rowsToShow = 12; // taller than the rows there are
        // No frame or layout call follows before the checks, so setting the cursor has to bring
        // row height, window height and visible rows up to date itself.
        wndSetListCursor(w, 6);
        EXPECT_EQ(w->list.rowHeight, c.rowHeight) << c.scale;
        EXPECT_FLOAT_EQ(w->frame.h, 16 + static_cast<float>(c.rowHeight) * 12) << c.scale;
        EXPECT_EQ(w->list.visibleRows, 7) << c.scale;
        EXPECT_EQ(wndListGetSelection(w), 6) << c.scale;
        for (int f = 0; f < 100; ++f) // the bar and the rows glide there
            frame();
        EXPECT_FLOAT_EQ(w->list.drawOffset, static_cast<float>(c.rowHeight) * 6) << c.scale;
        EXPECT_FLOAT_EQ(w->list.smoothPosition, 0.0f) << c.scale << ": all seven rows show, the top row is 0";
        wndDestroy(w);
    }
}

TEST_F(WndList, SmoothScrollingGlidesTowardsTheTopRowAndComposesAnExtraRow)
{
    Wnd* w = list(10, 88, kWndStyleSmoothScroll);
    wndSetListCursor(w, 9); // top row 6
    std::vector<float> positions;
    for (int f = 0; f < 4; ++f) {
        frame();
        positions.push_back(w->list.smoothPosition);
    }
    // Each frame covers a quarter of the distance left. The target is 132, so the first frame
    // reaches 33 and the second 33 + 99 / 4 = 57.75.
    float target = 22.0f * 6;
    EXPECT_FLOAT_EQ(positions[0], target * 0.25f);
    EXPECT_FLOAT_EQ(positions[1], target * (1 - 0.75f * 0.75f));
    EXPECT_LT(positions[3], target);
    for (int f = 0; f < 200; ++f)
        frame();
    EXPECT_NEAR(w->list.smoothPosition, target, 0.01);
    // The bar's offset is relative to the visible rows: row 9 is the fourth of them, 3 x 22 = 66.
    EXPECT_FLOAT_EQ(w->list.drawOffset, 22.0f * 3);
}

} // namespace
