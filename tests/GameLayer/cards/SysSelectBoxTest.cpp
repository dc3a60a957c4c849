// The select box: its window's size, moves by pad on grids and rows (with
// their wrap-around and edge stops), hits, touch scrolling with inertia and
// the cells it has drawn, on the window system with recording graphics.
#include "GameLayer/cards/SysSelectBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WindowFixture.h"

namespace {

constexpr std::uint32_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8;

struct CellDrawn {
    float x, y;
    std::int32_t index;
};
// Filled by recordCell in drawing order. It is emptied after each test, and by hand where one test
// draws two boxes.
std::vector<CellDrawn> g_cells;

void recordCell(float x, float y, float, float, float, std::int32_t index, void*) { g_cells.push_back({x, y, index}); }

// columns x rows of 40 x 40 cells, count cells, at (2, 3) in 32-pixel units.
SysSelectBox boxOf(int columns, int rows, int count)
{
    // Init comes first because it sets the defaults that the later calls replace. The box is
    // returned closed: sysSelectBoxProc is given only the window and reaches the box through it,
    // so a box needs its final address before it is opened.
    SysSelectBox box;
    sysSelectBoxInit(&box);
    sysSelectBoxSetPos(&box, 2, 3);
    sysSelectBoxSetCellSize(&box, 40, 40);
    sysSelectBoxSetGrid(&box, columns, rows);
    box.count = count;
    sysSelectBoxSetCellFn(&box, recordCell, nullptr);
    return box;
}

class SysSelectBoxTest : public windowtest::WindowTest {
protected:
    void TearDown() override
    {
        g_cells.clear();
        windowtest::WindowTest::TearDown();
    }
    // Tests measure from this rectangle, in layout units, so their numbers do not depend on where
    // the window puts its content.
    static WndRect contentOf(const SysSelectBox& box)
    {
        WndRect r{};
        wndGetContentRect(box.window, &r);
        return r;
    }
};

} // namespace

TEST_F(SysSelectBoxTest, InitAndTheWindowsSize)
{
    SysSelectBox box = boxOf(5, 1, 5);
    // -2 stands for no touch held; a release puts it back.
    EXPECT_EQ(box.touchId, -2);
    EXPECT_FLOAT_EQ(box.highlightColor[0], -1.0f) << "pulsing by default";
    EXPECT_EQ(box.anim, nullptr);

    struct Case {
        const char* what;
        int columns, rows;
        float w, h;
    };
    // Only the scrolling axis is rounded up: 5 x 40 = 200 becomes 224, and 2 x 40 = 80 becomes 96,
    // while the row's height of 40 and the grid's width of 120 stay. 160 is already 5 x 32.
    const Case cases[] = {
        {"a row of 5 x 40 is raised to a multiple of 32 in width", 5, 1, 224, 40},
        {"a grid is raised in height", 3, 2, 120, 96},
        {"whole multiples stay", 4, 4, 160, 160},
    };
    for (const Case& c : cases) {
        // Overwriting the box is fine only while it is closed, which the end of each round checks;
        // an open one would lose its window pointer.
        box = boxOf(c.columns, c.rows, 7);
        ASSERT_TRUE(sysSelectBoxOpen(&box));
        ASSERT_NE(box.window, nullptr) << c.what;
        float x = 0, y = 0, w = 0, h = 0;
        wndGetPos(box.window, &x, &y);
        wndGetSize(box.window, &w, &h);
        // The position is given in units of 32, so 2 and 3 become 64 and 96.
        EXPECT_FLOAT_EQ(x, 64.0f) << c.what;
        EXPECT_FLOAT_EQ(y, 96.0f) << c.what;
        EXPECT_FLOAT_EQ(w, c.w) << c.what;
        EXPECT_FLOAT_EQ(h, c.h) << c.what;
        EXPECT_STREQ(wndGetName(box.window), "sys_select_box");
        EXPECT_EQ(box.window->anim, nullptr) << "no open or close animation";
        EXPECT_TRUE(sysSelectBoxClose(&box));
        EXPECT_EQ(box.window, nullptr);
    }
}

TEST_F(SysSelectBoxTest, MovesOnAGridOfSevenAndOnARow)
{
    struct Case {
        const char* what;
        bool (*move)(SysSelectBox*);
        int columns, rows, count;
        int from, to;
    };
    // The 2 is the number of rows in view; the 7 cells make three. A target is found by row and
    // column and then clamped to the last cell: down from 5 aims at 8 and lands on 6, and up with
    // wrap from 1 aims at 7 and lands on 6.
    const Case cases[] = {
        // A 3-column grid of 7: rows 0-2, 3-5 and a last row of cell 6 alone.
        {"right, wrap, on a last row of one", sysSelectBoxRightWrap, 3, 2, 7, 6, 6},
        {"right, wrap, within a full row", sysSelectBoxRightWrap, 3, 2, 7, 5, 3},
        {"down, wrap, clamped into the last row", sysSelectBoxDownWrap, 3, 2, 7, 5, 6},
        {"down, wrap, from the last row", sysSelectBoxDownWrap, 3, 2, 7, 6, 0},
        {"up, wrap, from the first row, clamped", sysSelectBoxUpWrap, 3, 2, 7, 1, 6},
        {"up, wrap, inside", sysSelectBoxUpWrap, 3, 2, 7, 4, 1},
        {"down stops on the last row", sysSelectBoxDown, 3, 2, 7, 6, 6},
        {"down, clamped", sysSelectBoxDown, 3, 2, 7, 4, 6},
        {"up stops on the first row", sysSelectBoxUp, 3, 2, 7, 1, 1},
        {"left stops at column 0", sysSelectBoxLeft, 3, 2, 7, 3, 3},
        {"left", sysSelectBoxLeft, 3, 2, 7, 4, 3},
        {"left, wrap, to the row's end", sysSelectBoxLeftWrap, 3, 2, 7, 3, 5},
        {"left, wrap, on a last row of one stays in the cells", sysSelectBoxLeftWrap, 3, 2, 7, 6, 6},
        {"right stops at the last column", sysSelectBoxRight, 3, 2, 7, 5, 5},
        {"right stops at the last cell", sysSelectBoxRight, 3, 2, 7, 6, 6},
        // A row of 5.
        {"row: left stops at 0", sysSelectBoxLeft, 5, 1, 5, 0, 0},
        {"row: left, wrap", sysSelectBoxLeftWrap, 5, 1, 5, 0, 4},
        {"row: right stops at the end", sysSelectBoxRight, 5, 1, 5, 4, 4},
        {"row: right, wrap", sysSelectBoxRightWrap, 5, 1, 5, 4, 0},
        {"row: no vertical moves", sysSelectBoxDownWrap, 5, 1, 5, 2, 2},
        // Without cells nothing moves (the wrapping forms would divide by zero).
        {"no cells: right, wrap", sysSelectBoxRightWrap, 3, 2, 0, 0, 0},
        {"no cells: down, wrap", sysSelectBoxDownWrap, 3, 2, 0, 0, 0},
        {"no cells: row left, wrap", sysSelectBoxLeftWrap, 5, 1, 0, 0, 0},
        {"no columns: one column", sysSelectBoxDownWrap, 0, 3, 4, 3, 0},
    };
    for (const Case& c : cases) {
        SysSelectBox box = boxOf(c.columns, c.rows, c.count);
        box.selection = c.from;
        box.velocity = 5.0f;
        // The answer tells whether the selection changed, so a blocked move and a wrap back to the
        // same cell are both false.
        EXPECT_EQ(c.move(&box), c.to != c.from) << c.what;
        EXPECT_EQ(sysSelectBoxGetSelection(&box), c.to) << c.what;
        if (c.to != c.from) {
            EXPECT_FLOAT_EQ(box.velocity, 0.0f) << c.what << ": a move stops the scrolling";
        }
    }
}

TEST_F(SysSelectBoxTest, PadPressesWrapRepeatsStopAndTheSelectionStaysInView)
{
    struct Case {
        const char* what;
        int columns, rows;
        int from;
        std::uint32_t triggered, repeat;
        int to;
    };
    // A press uses the wrapping moves and a repeat the stopping ones, so a held direction rests at
    // the edge until it is pressed again. From cell 4 up gives 1 and down would give 6, which
    // shows the order of the tests.
    const Case cases[] = {
        {"pressed right wraps", 3, 2, 5, kRight, 0, 3},
        {"repeated right stops", 3, 2, 5, 0, kRight, 5},
        {"pressed up wraps", 3, 2, 1, kUp, 0, 6},
        {"up is tested before down", 3, 2, 4, kUp | kDown, 0, 1},
        {"a row ignores up and down", 5, 1, 2, kUp | kDown, 0, 2},
        {"a row takes left", 5, 1, 0, kLeft, 0, 4},
    };
    for (const Case& c : cases) {
        SysSelectBox box = boxOf(c.columns, c.rows, c.columns == 3 ? 7 : 5);
        box.selection = c.from;
        VxPadState pad;
        pad.triggered = c.triggered;
        // A fresh press has its bit in both masks, so the press must be looked at first: taken as
        // a repeat, right from cell 5 would stay there instead of wrapping to 3.
        pad.repeat = c.repeat | c.triggered;
        EXPECT_EQ(sysSelectBoxMoveByPad(&box, &pad), c.to != c.from) << c.what;
        EXPECT_EQ(box.selection, c.to) << c.what;
    }

    // Two rows of 40 show in a 96-high grid of three rows: the third scrolls
    // in by the least, and back.
    SysSelectBox box = boxOf(3, 2, 7);
    // The selection runs 0, 3, 6, 3, 0. Row 2 spans 80 to 120 and overhangs 96 by 24, hence -24.
    // Back on cell 3, its row shows at 16 to 56 and nothing scrolls; cell 0, at -24, brings the
    // scroll back to 0.
    ASSERT_TRUE(sysSelectBoxOpen(&box));
    ASSERT_TRUE(sysSelectBoxDown(&box));
    ASSERT_TRUE(sysSelectBoxDown(&box));
    EXPECT_FLOAT_EQ(box.scroll, -24.0f);
    ASSERT_TRUE(sysSelectBoxUpWrap(&box));
    ASSERT_TRUE(sysSelectBoxUp(&box));
    EXPECT_FLOAT_EQ(box.scroll, 0.0f);
    sysSelectBoxClose(&box);

    sysSelectBoxSelect(&box, 9);
    EXPECT_EQ(box.selection, 0) << "out of range: ignored";
    // Unlike selecting, clamping does act on an index out of range and pulls it to the last cell.
    box.selection = 12;
    sysSelectBoxClampSelection(&box);
    EXPECT_EQ(box.selection, 6);
}

TEST_F(SysSelectBoxTest, HitsFindTheCellUnderAPoint)
{
    SysSelectBox grid = boxOf(3, 2, 7);
    ASSERT_TRUE(sysSelectBoxOpen(&grid));
    const WndRect g = contentOf(grid);
    // Hits take screen coordinates, so content points are converted first. The point 50, 45 is
    // column 1 of row 1: 1 x 3 + 1 = 4. The last argument asks for the nearest cell where there
    // would be none.
    EXPECT_EQ(sysSelectBoxHit(&grid, layoutToScreenX(g.left + 50), layoutToScreenY(g.top + 45), false), 4);
    EXPECT_EQ(sysSelectBoxHit(&grid, layoutToScreenX(g.left - 5), layoutToScreenY(g.top + 45), false), -1) << "left of the cells";
    EXPECT_EQ(sysSelectBoxHit(&grid, layoutToScreenX(g.left - 5), layoutToScreenY(g.top + 45), true), 3);
    grid.scroll = -40.0f;
    // With the scroll at -40, a height of 45 is 85 within the cells, so row 2. Its column 1 would
    // be cell 7; the clamped hit falls back to 6.
    EXPECT_EQ(sysSelectBoxHit(&grid, layoutToScreenX(g.left + 50), layoutToScreenY(g.top + 45), false), -1) << "cell 7 does not exist";
    EXPECT_EQ(sysSelectBoxHit(&grid, layoutToScreenX(g.left + 50), layoutToScreenY(g.top + 45), true), 6);
    EXPECT_EQ(sysSelectBoxHit(&grid, layoutToScreenX(g.left + 5), layoutToScreenY(g.top + 45), false), 6);
    sysSelectBoxClose(&grid);

    SysSelectBox row = boxOf(5, 1, 10);
    ASSERT_TRUE(sysSelectBoxOpen(&row));
    const WndRect r = contentOf(row);
    EXPECT_EQ(sysSelectBoxHit(&row, layoutToScreenX(r.left + 130), layoutToScreenY(r.top + 10), false), 3);
    row.scroll = -80.0f;
    // 130 + 80 = 210, and 210 / 40 rounds down to 5.
    EXPECT_EQ(sysSelectBoxHit(&row, layoutToScreenX(r.left + 130), layoutToScreenY(r.top + 10), false), 5);
    // The clamp goes to the last cell, not to the last one in view: the right edge, 224 + 80 =
    // 304, would be cell 7.
    EXPECT_EQ(sysSelectBoxHit(&row, layoutToScreenX(r.left + 999), layoutToScreenY(r.top + 10), true), 9);
    sysSelectBoxClose(&row);
}

TEST_F(SysSelectBoxTest, ATouchSelectsAndAFlickScrollsOnCarryingTheSelection)
{
    SysSelectBox row = boxOf(5, 1, 10); // 224 wide, 400 of cells: scroll -176 .. 0
    ASSERT_TRUE(sysSelectBoxOpen(&row));
    const WndRect r = contentOf(row);
    EXPECT_EQ(sysSelectBoxTouch(&row, 9, layoutToScreenX(r.left + 10), layoutToScreenY(r.top + 10)), 0);
    EXPECT_EQ(row.touchId, 9);

    row.flick = 0.15f;
    EXPECT_FALSE(sysSelectBoxScrollStep(&row));
    EXPECT_FLOAT_EQ(row.scroll, 0.0f) << "0.15 is no flick";
    // The flick moves the scroll at once and leaves nine tenths of itself as velocity, -54. Cell 0
    // then lies at -60, so the selection passes to cell 1 at -20, half of which still shows.
    row.flick = -60.0f;
    EXPECT_TRUE(sysSelectBoxScrollStep(&row)) << "cell 0 left by more than three quarters";
    EXPECT_FLOAT_EQ(row.scroll, -60.0f);
    EXPECT_FLOAT_EQ(row.velocity, -54.0f);
    EXPECT_EQ(row.selection, 1);
    // The release itself runs one more step: -60 - 54 = -114. Cell 1 is then at -74, and the
    // selection goes on to cell 2.
    EXPECT_TRUE(sysSelectBoxRelease(&row));
    EXPECT_EQ(row.touchId, -2);
    EXPECT_FLOAT_EQ(row.scroll, -114.0f);
    EXPECT_EQ(row.selection, 2);
    // The next step reaches -162.6 and picks cell 3; the one after is held at -176 and picks cell
    // 4. That cell lies at -16, less than three quarters hidden, so further steps leave it
    // selected.
    for (int i = 0; i < 20; ++i)
        sysSelectBoxScrollStep(&row);
    EXPECT_FLOAT_EQ(row.scroll, -176.0f) << "stops at the end";
    EXPECT_EQ(row.selection, 4) << "one cell a step, while cells leave the view";
    row.scroll = -300.0f;
    // Settling brings the scroll into range and sets the drawn scroll to it without easing.
    sysSelectBoxSettle(&row);
    EXPECT_FLOAT_EQ(row.scroll, -176.0f);
    EXPECT_FLOAT_EQ(row.drawnScroll, -176.0f);
    EXPECT_FLOAT_EQ(row.velocity, 0.0f);

    // The far edge hands the selection back.
    row.selection = 9;
    row.scroll = -100.0f; // cell 9 at 260, past 224 - 10
    // Cell 8, at 220, is past 214 as well, yet one call moves the selection by a single cell.
    EXPECT_TRUE(sysSelectBoxSettle(&row));
    EXPECT_EQ(row.selection, 8);
    sysSelectBoxClose(&row);
}

TEST_F(SysSelectBoxTest, CellsAreDrawnWhereTheyShowWithTheFrameUnder)
{
    SysSelectBox row = boxOf(5, 1, 10);
    struct Frame {
        float x, y, w, h;
        void* user;
    } frame{};
    // The function has no captures and reaches its target through the first user pointer.
    sysSelectBoxSetFrameFn(
        &row,
        [](float x, float y, float, float w, float h, void* user, void*) {
            *static_cast<Frame*>(user) = {x, y, w, h, user};
        },
        &frame, nullptr);
    ASSERT_TRUE(sysSelectBoxOpen(&row));
    const WndRect r = contentOf(row);
    row.scroll = -50.0f;
    row.selection = 2;
    // Cells are placed by drawnScroll, not by scroll. At -25 cell 0 ends at 15 and cell 6 starts
    // at 215, inside 224, while cell 7 would start at 255.
    EXPECT_EQ(sysSelectBoxProc(row.window, kWndMsgFrameDrawn, 0, 0), 0);
    EXPECT_FLOAT_EQ(row.drawnScroll, -25.0f) << "eased half way";
    std::vector<std::int32_t> drawn;
    for (const CellDrawn& c : g_cells)
        drawn.push_back(c.index);
    EXPECT_EQ(drawn, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6})) << "cell 0 shows its far corner, 7 none";
    EXPECT_FLOAT_EQ(g_cells[0].x, r.left - 25.0f);
    EXPECT_FLOAT_EQ(g_cells[0].y, r.top);
    // Cell 2 starts at 80 - 25 = 55. The highlight reaches 3 beyond it on both sides, so its width
    // is 40 + 6 = 46.
    EXPECT_FLOAT_EQ(row.highlight[0], r.left + 55.0f - 3.0f);
    EXPECT_FLOAT_EQ(row.highlight[2], 46.0f);

    // The frame has its own message, apart from the one that draws the cells, and it spans the
    // content width without moving with the scroll.
    sysSelectBoxProc(row.window, kWndMsgFrame, 0, 0);
    EXPECT_EQ(frame.user, &frame);
    EXPECT_FLOAT_EQ(frame.x, r.left);
    EXPECT_FLOAT_EQ(frame.w, r.right - r.left);
    sysSelectBoxClose(&row);

    // A grid lays its cells out in rows.
    g_cells.clear();
    SysSelectBox grid = boxOf(3, 2, 7);
    ASSERT_TRUE(sysSelectBoxOpen(&grid));
    const WndRect g = contentOf(grid);
    sysSelectBoxProc(grid.window, kWndMsgFrameDrawn, 0, 0);
    ASSERT_EQ(g_cells.size(), 7u) << "row 2 starts at 80, inside the 96-high box";
    // Cell 4 is column 1 of row 1, and nothing is scrolled, so it lies one cell right of and one
    // below the content corner.
    EXPECT_FLOAT_EQ(g_cells[4].x, g.left + 40.0f);
    EXPECT_FLOAT_EQ(g_cells[4].y, g.top + 40.0f);
    sysSelectBoxClose(&grid);
}
