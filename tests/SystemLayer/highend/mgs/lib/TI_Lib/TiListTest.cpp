// List controls: the grid, the cursor with its wrapping rows and columns,
// scrolling and its limits, removal, saved positions and the events every
// cursor change sends; number and gauge setters on shared blocks.
#include <gtest/gtest.h>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "TiLayoutFixture.h"

using namespace testsupport;

namespace {

// A list part with an item template, `visible` rows and `columns` columns.
TiLayoutPlan listLayout(std::int32_t visible, std::int32_t columns = 1, std::uint32_t flags = 0)
{
    TiLayoutPlan plan;
    TiListPlan list;
    list.visibleRows = visible;
    list.columns = columns;
    // More than one column also sets bit 0x4; with one column the caller's flags pass unchanged.
    list.flags = flags | (columns > 1 ? 0x4u : 0u);
    plan.part("list", 24).params = tiListParams(list);
    plan.part("row", kTiGroupKind, 0);
    return plan;
}

// Members are built in declaration order, and made is given the address of log, so log must stay
// declared before it; on destruction log then also outlives the layout that reports to it.
struct List {
    TiEventLog log;
    TiTestLayout made;
    TiListControl* control;

    List(std::int32_t visible, std::int32_t items, std::int32_t columns = 1, std::uint32_t flags = 0)
        : made(listLayout(visible, columns, flags), &log)
    {
        control = tiGetListControl(made.part("list"), 32, sizeof(std::int32_t));
        // Item i gets key 100 + i and the payload i, so key 104 carries 4. Row and column -1 leave
        // the choice of cell to the list, which fills them in insertion order.
        for (std::int32_t i = 0; i < items; ++i)
            *static_cast<std::int32_t*>(tiListAddItem(control, 100 + i, -1, -1)) = i;
        // Drops whatever filling the list logged, so tests count only the events of their own
        // calls.
        log.clear();
    }
    std::int32_t cursor() { return tiListGetCursorKey(control); }
    std::int32_t cursorEvents() const
    {
        std::int32_t n = 0;
        for (const TiEventRecord& record : log.events)
            n += record.event == kTiEventCursor;
        return n;
    }
};

} // namespace

TEST(TiList, ControlIsMadeOnceFromTheParameterBlock)
{
    List list(3, 0, 4);
    EXPECT_EQ(tiGetListControl(list.made.part("list"), 99, 1), list.control) << "made on first use only";
    EXPECT_EQ(list.control->columns, 4);
    EXPECT_EQ(list.control->capacity, 32);
    // 32 items in 4 columns make 32 / 4 = 8 rows.
    EXPECT_EQ(list.control->rows, 8);
    EXPECT_EQ(tiGetListControl(list.made.part("row"), 4, 4), nullptr) << "not a list";

    // Zero visible rows and columns would divide by zero: taken as 1.
    TiLayoutPlan plan;
    TiListPlan params;
    params.visibleRows = 0;
    params.columns = 0;
    // Set by hand, since listLayout adds this bit only above one column and the case here has
    // none.
    params.flags = 0x4;
    plan.part("list", 24).params = tiListParams(params);
    TiTestLayout made(plan, nullptr);
    TiListControl* control = tiGetListControl(made.part("list"), 5, 0);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->columns, 1);
    EXPECT_EQ(control->visibleRows, 1);

    // A column count that would round a small list up to millions of items is refused.
    TiLayoutPlan wide;
    // The block still has 0 visible rows and flags 0x4 from above; only the column count changes.
    // Rounding 8 items up to one whole row would ask for 268,435,456 of them.
    params.columns = 0x10000000;
    wide.part("list", 24).params = tiListParams(params);
    TiTestLayout wideMade(wide, nullptr);
    EXPECT_EQ(tiGetListControl(wideMade.part("list"), 8, 4), nullptr);
}

// Counts the blocks the layout library holds through the allocator hooks.
struct CountedHooks {
    // The hook lambdas capture nothing, so the count and the saved hooks must be static for them
    // to reach.
    static inline std::int32_t live = 0;
    static inline AllocatorHooks saved{};
    CountedHooks()
    {
        // Must come before setAllocatorHooks: the new hooks forward to the saved ones, and saving
        // afterwards would make them call themselves.
        saved = allocatorHooks();
        live = 0;
        setAllocatorHooks(
            [](std::size_t size, const char* label) {
                ++live;
                return saved.alloc(size, label);
            },
            [](std::size_t size, std::size_t alignment, const char* label) {
                ++live;
                return saved.allocAligned(size, alignment, label);
            },
            [](void* block) {
                // The comparison gives 0 or 1, so freeing null, which matches no allocation,
                // leaves the count alone.
                live -= block != nullptr;
                saved.free(block);
            });
    }
    ~CountedHooks() { setAllocatorHooks(saved.alloc, saved.allocAligned, saved.free); }
};

TEST(TiList, AListOnAPageNotShownGoesWithTheLayout)
{
    // The page selector shows page 1; the list is on page 2, so the
    // messages of the walk pass it over.
    TiListPlan params;
    params.visibleRows = 2;
    TiLayoutPlan plan;
    plan.part("pages", 34).params = tiPageSelectorParams(true, 1);
    TiPartPlan& list = plan.part("list", 24, 0);
    list.page = 2;
    list.params = tiListParams(params);
    // Installed before the layout is made and kept past the inner scope, so the layout's
    // allocations and its frees go through the same counter.
    CountedHooks hooks;
    {
        TiTestLayout made(plan, nullptr);
        ASSERT_NE(made.layout, nullptr);
        TiListControl* control = tiGetListControl(made.part("list"), 8, 4);
        ASSERT_NE(control, nullptr);
        tiListAddItem(control, 1, -1, -1);
        // Shows that the hooks do see the allocations; without it the zero below could pass with
        // nothing counted.
        EXPECT_GT(CountedHooks::live, 0);
    }
    EXPECT_EQ(CountedHooks::live, 0) << "the layout and its list control are freed";
}

TEST(TiList, ItemsFillTheGridInInsertionOrder)
{
    List list(3, 7, 3);
    EXPECT_EQ(tiListGetRowCount(list.control), 3);
    // With 3 columns the cell at row r, column c holds key 100 + 3r + c: row 1, column 2 gives
    // 105. The seventh item, 106, is alone in row 2.
    EXPECT_EQ(tiListGetCell(list.control, 1, 2)->key, 105);
    EXPECT_EQ(tiListGetCell(list.control, 2, 0)->key, 106);
    EXPECT_EQ(tiListGetCell(list.control, 2, 1), nullptr);
    EXPECT_EQ(tiListGetCell(list.control, 9, 0), nullptr);
    EXPECT_EQ(*static_cast<std::int32_t*>(tiListGetItemData(list.control, tiListFindItem(list.control, 104))), 4);
    EXPECT_EQ(tiListGetFirstItem(list.control)->key, 100);

    // Full: no slot left.
    List full(3, 32);
    // With one column the 32 items take up the whole capacity given in the List constructor, and a
    // further add returns null.
    EXPECT_EQ(tiListAddItem(full.control, 1, -1, -1), nullptr);
    // An explicit cell.
    List placed(3, 2, 3);
    // The two earlier items are both in row 0, so row 1 stays empty. The row count is still 3: it
    // runs to the last row in use, gaps included.
    tiListAddItem(placed.control, 7, 2, 2);
    EXPECT_EQ(tiListGetCell(placed.control, 2, 2)->key, 7);
    EXPECT_EQ(tiListGetRowCount(placed.control), 3);
}

TEST(TiList, RowMovesWrapAndScroll)
{
    List list(3, 6);
    // The first argument marks an auto-repeated press: false lets the move wrap, true stops it at
    // the end.
    tiListMoveCursorRow(false, list.control, -1);
    EXPECT_EQ(list.cursor(), 105) << "up from the first row wraps to the last";
    // The cursor is on row 5 and 3 rows are visible, so the first row shown must be 5 - 3 + 1 = 3.
    EXPECT_EQ(list.control->targetScroll, 3.0) << "scrolled to show it";
    EXPECT_EQ(list.cursorEvents(), 1);
    tiListMoveCursorRow(true, list.control, 1);
    EXPECT_EQ(list.cursor(), 105) << "auto-repeat stays at the end";
    tiListMoveCursorRow(false, list.control, 1);
    EXPECT_EQ(list.cursor(), 100) << "down from the last row wraps to the first";
    EXPECT_EQ(list.control->targetScroll, 0.0);
    // Event 8 then event 7 value 0 for each change.
    ASSERT_GE(list.log.events.size(), 2u);
    const TiEventRecord& last = list.log.events.back();
    EXPECT_EQ(last.event, kTiEventChange);
    EXPECT_EQ(last.value, kTiChangeCursor);
    EXPECT_EQ(last.part, "list");
}

TEST(TiList, ColumnMovesSkipEmptyCellsAndRowMovesFindTheNearestColumn)
{
    List list(3, 0, 4);
    // The last two arguments are row and column. Row 0 has items in columns 0 and 3, row 1 only in
    // column 1.
    tiListAddItem(list.control, 1, 0, 0);
    tiListAddItem(list.control, 2, 0, 3);
    tiListAddItem(list.control, 3, 1, 1);
    tiListMoveCursorColumn(false, list.control, 1);
    EXPECT_EQ(list.cursor(), 2);
    tiListMoveCursorColumn(false, list.control, 1);
    EXPECT_EQ(list.cursor(), 1) << "wrapped";
    tiListMoveCursorColumn(true, list.control, -1);
    EXPECT_EQ(list.cursor(), 1) << "no wrap";
    tiListSetCursorByKey(list.control, 2);
    // Starts from key 2 in column 3; the next row has nothing there, so the cursor lands two
    // columns away.
    tiListMoveCursorRow(false, list.control, 1);
    EXPECT_EQ(list.cursor(), 3) << "the nearest item of the next row";
}

TEST(TiList, CursorMovesEndWithNoItemAnywhere)
{
    List list(3, 0, 2);
    // With no item to land on, a search for the next filled cell has to be bounded; returning at
    // all is part of what is tested here. Key -1 means there is no cursor item.
    tiListMoveCursorRow(false, list.control, 1);
    tiListMoveCursorColumn(false, list.control, 5);
    EXPECT_EQ(list.cursor(), -1);
    tiListMoveCursor(list.control, 3);
    EXPECT_EQ(list.cursor(), -1);
}

TEST(TiList, ScrollLimits)
{
    List shortList(5, 3);
    EXPECT_EQ(tiListScroll(shortList.control, 1), -1) << "3 rows in 5 visible cannot scroll";
    List list(3, 10);
    // Rows 4 to 6 become visible, so the cursor on row 0 is pulled to row 4, key 104. The result
    // is 1 when the list scrolls and -1 when it cannot.
    EXPECT_EQ(tiListScroll(list.control, 4), 1);
    EXPECT_EQ(list.control->targetScroll, 4.0);
    EXPECT_EQ(list.cursor(), 104) << "the cursor is kept visible";
    // 10 rows less 3 visible limit the scroll to 7. A step that is cut short still returns 1, and
    // only the next one, already at the limit, returns -1.
    EXPECT_EQ(tiListScroll(list.control, 100), 1);
    EXPECT_EQ(list.control->targetScroll, 7.0) << "at most the rows less the visible ones";
    EXPECT_EQ(tiListScroll(list.control, 1), -1);
    // The moves above are checked on targetScroll; the snap comes before the reads of the first
    // visible row and the fraction, which then show the list at rest on row 7.
    tiListSnapScroll(list.control);
    EXPECT_EQ(tiListGetFirstVisibleRow(list.control), 7);
    EXPECT_EQ(tiListGetFraction(list.control), 0.0f);
}

TEST(TiList, MovingAlongInsertionOrderWraps)
{
    List list(3, 4);
    tiListMoveCursor(list.control, -1);
    EXPECT_EQ(list.cursor(), 103);
    // From 103, the last of four, two steps on pass 100 and end on 101.
    tiListMoveCursor(list.control, 2);
    EXPECT_EQ(list.cursor(), 101);
}

TEST(TiList, RemovingTheCursorItemMovesTheCursorOn)
{
    List list(3, 4);
    tiListSetCursorByKey(list.control, 101);
    tiListRemoveItem(list.control, 101);
    EXPECT_EQ(list.cursor(), 102) << "the item that followed";
    tiListSetCursorByKey(list.control, 103);
    tiListRemoveItem(list.control, 103);
    EXPECT_EQ(list.cursor(), 102) << "the last one: the item before";
    // Keys 100 and 102 remain. Row 1 was emptied, yet the count is 2 and not 3, so the items after
    // a removed one move up.
    EXPECT_EQ(tiListGetRowCount(list.control), 2);
    EXPECT_EQ(tiListFindItem(list.control, 103), nullptr);
    tiListClear(list.control);
    EXPECT_EQ(tiListGetRowCount(list.control), 0);
    EXPECT_EQ(list.cursor(), -1);
}

TEST(TiList, SavedPositionsRestoreByKey)
{
    List list(3, 5);
    tiListSetCursorByKey(list.control, 103);
    TiListPosition saved;
    EXPECT_TRUE(tiListGetCursorPosition(list.control, &saved));
    // A saved position holds the key before the cursor in keys[0] and the cursor's own in keys[1].
    // Restoring prefers keys[1] and falls back to keys[0] once that item is gone.
    EXPECT_EQ(saved.keys[0], 102);
    EXPECT_EQ(saved.keys[1], 103);
    tiListSetCursorByKey(list.control, 100);
    EXPECT_TRUE(tiListRestoreCursor(list.control, &saved));
    EXPECT_EQ(list.cursor(), 103);
    tiListRemoveItem(list.control, 103);
    tiListSetCursorByKey(list.control, 100);
    EXPECT_TRUE(tiListRestoreCursor(list.control, &saved)) << "the key before it";
    EXPECT_EQ(list.cursor(), 102);
    tiListClearPosition(&saved);
    EXPECT_FALSE(tiListRestoreCursor(list.control, &saved));
    EXPECT_FALSE(tiListSetCursorByKey(list.control, 999));
    // The row template is a child of the list part, and the lookup from it reaches the cursor data
    // of the list it belongs to.
    EXPECT_EQ(tiGetListCursorDataOfPart(list.made.part("row")), tiListGetCursorData(list.control));
}

TEST(TiList, DrawingGivesEachRowTemplateItsItem)
{
    // Static so that the callback, which captures nothing, can use it; cleared next because it
    // would keep its values if the test ran again in the same process.
    static std::vector<std::int32_t> seen;
    seen.clear();
    List list(3, 5);
    tiSetPartCallback(list.made.part("row"),
                      [](TiPart*, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t, std::int32_t) {
                          if (message == kTiMsgUpdate && item)
                              seen.push_back(*static_cast<std::int32_t*>(item));
                          return 0;
                      });
    EXPECT_EQ(list.made.part("row")->textWindowCount, 5u) << "visible rows + 2";
    tiLayoutUpdate(list.made.layout);
    // Rows on the path 0..40 at frames 10, 20, 30, 40: the fifth would lie past its end.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

TEST(TiKindSetters, NumbersAndGaugesWriteTheSharedBlock)
{
    TiLayoutPlan plan;
    plan.part("score", 30).params = tiNumberParams({});
    plan.part("bar", 20).params = tiGaugeParams(0, 0, 0, 0);
    plan.part("group");
    // This local does not hide the namespace used below as bytes::load_le64, because a name before
    // :: is looked up only among namespaces and types.
    const std::vector<std::uint8_t> bytes = buildTiLayout(plan);
    // Both layouts work directly on this vector's storage, so it must not be resized or destroyed
    // before they are.
    std::vector<std::uint8_t> shared = bytes;
    const TiBlock block{shared.data(), static_cast<std::uint32_t>(shared.size()), 0, nullptr};
    TiLayout* first = tiCreateLayoutOnBlock(block, 0, nullptr, 0);
    TiLayout* second = tiCreateLayoutOnBlock(block, 0, nullptr, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The low and high halves are passed separately and stored as one 64-bit value, read back
    // through the second layout.
    EXPECT_EQ(tiSetPartNumber(tiFindLayoutPart(first, "score"), 0xFFFFFFFF, 0x7FFFFFFF), 1);
    const std::uint8_t* params = tiGetPartParams(tiFindLayoutPart(second, "score"));
    EXPECT_EQ(bytes::load_le64(params + 152), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(tiSetPartNumber(tiFindLayoutPart(first, "group"), 1, 0), 0) << "another kind";
    // Both values are clamped to 0..1: 1.5 is stored as 1 and -1 as 0.
    EXPECT_EQ(tiSetPartGauge(tiFindLayoutPart(first, "bar"), 1.5f, -1), 1);
    const std::uint8_t* gauge = tiGetPartParams(tiFindLayoutPart(second, "bar"));
    EXPECT_EQ(bytes::loadFloat(gauge + 8, false), 1.0f);
    EXPECT_EQ(bytes::loadFloat(gauge + 12, false), 0.0f);
    EXPECT_EQ(tiSetPartGauge(nullptr, 1, 1), 0);
    // A gauge part has no pattern bits to set, so the setter returns 0, as the number setter did
    // for the group.
    EXPECT_EQ(tiSetPatternBit(tiFindLayoutPart(first, "bar"), 1, true), 0);
    tiDestroyLayout(first);
    tiDestroyLayout(second);
}
