/*
 * Checks a list view that keeps an index list into an ItemBox, narrowed by an optional filter and
 * split into pages. The tests fill a box, call Init on a view over it and read entries by view
 * position, which differs from the box index once something is filtered out. Adding, removing and
 * sorting through the view change the box and rebuild the list, so both are checked side by side.
 * The fixture first builds the heaps that the index list comes from.
 */
#include <gtest/gtest.h>

#include "GameLayer/item/ItemListView.h"
#include "ItemFixture.h"
#include "SystemLayer/core/memory/GameMemory.h"

using namespace itemtest;

namespace {

class ItemListViewTest : public ItemTest {
protected:
    void SetUp() override
    {
        // The static makes the heap setup run once per process; later tests only check the
        // remembered result.
        static const int heaps = GameMemory::init();
        ASSERT_EQ(heaps, 0);
        ItemTest::SetUp();
        itemBoxResetAll();
    }
};

// A box of 16 entries holding the given number of distinct herbs.
struct LocalBoxForPaging : ItemBoxStorage<16> {
    explicit LocalBoxForPaging(int entries)
    {
        for (int i = 0; i < entries; ++i) {
            ItemRecord herb;
            herb.InitFromId(kHerb);
            // A different mark keeps the herbs unequal, so they take separate entries where equal
            // ones would stack: asking for 13 gives a length of 13.
            herb.mark = static_cast<std::uint8_t>(i);
            box.Add(herb, false, 1);
        }
    }
};

// The context points at the kind to keep. The view runs the filter again at a rebuild, so that int
// has to outlive the view.
bool onlyKind(void* context, const ItemRecord* record)
{
    return itemGetDefinition(record->id).GetKind() == *static_cast<int*>(context);
}

} // namespace

TEST_F(ItemListViewTest, ListsTheFilteredEntriesInOrder)
{
    ItemBox* bag = itemGetBag();
    bag->AddById(kSword, false, 1);
    bag->AddById(kHerb, false, 2);
    bag->AddById(kStaff, false, 1);
    bag->AddById(kFeather, false, 3);
    bag->AddById(kArmour, false, 1);
    bag->RemoveCount(2, false, 1); // a gap is never listed
    int herbs = 4;
    ItemListView view;
    // The box now holds sword, herb, gap, feather, armour. Kind 4 keeps box entries 1 and 3, which
    // become view positions 0 and 1.
    view.Init(bag, 0, 0, 6, onlyKind, &herbs);
    ASSERT_EQ(view.GetLength(), 2);
    EXPECT_EQ(view.GetCapacity(), 24);
    EXPECT_EQ(view.GetItem(0)->id, kHerb);
    EXPECT_EQ(view.GetItem(1)->id, kFeather);
    EXPECT_EQ(view.GetCount(1), 3);
    EXPECT_EQ(view.GetItem(2), nullptr);
    EXPECT_EQ(view.GetCount(-1), 0);
    // Starts as a sword so that an id of 0 proves the copy past the end overwrote it.
    ItemRecord out = make(kSword);
    view.CopyItem(&out, 2);
    EXPECT_EQ(out.id, 0);
    EXPECT_EQ(view.FindRecord(make(kFeather)), 3); // the source index

    ItemListView all;
    all.Init(bag, 0, 0, 6, nullptr, nullptr);
    EXPECT_EQ(all.GetLength(), 4);
    all.AddFlags(4);
    all.AddFlags(1);
    EXPECT_EQ(all.GetFlags(), 5u);

    // Adding through the view rebuilds it with its filter.
    ASSERT_TRUE(view.Add(make(kHerb), 1));
    EXPECT_EQ(view.GetCount(0), 3);
    ASSERT_TRUE(view.Add(make(kFeather), 1));
    // The feathers stand at 4 by now: 5 more make a stack of 9, which fits, while 6 more would
    // make 10.
    EXPECT_TRUE(view.CanAdd(make(kFeather), 5));
    EXPECT_FALSE(view.CanAdd(make(kFeather), 6));

    view.Release();
    EXPECT_EQ(view.GetLength(), 0);
    EXPECT_EQ(view.GetItem(0), nullptr);
}

TEST_F(ItemListViewTest, RemoveChecksTheViewsOwnLength)
{
    ItemBox* bag = itemGetBag();
    bag->AddById(kSword, false, 1);
    bag->AddById(kHerb, false, 2);
    bag->AddById(kFeather, false, 1);
    int herbs = 4;
    ItemListView view;
    view.Init(bag, 0, 0, 6, onlyKind, &herbs);
    ASSERT_EQ(view.GetLength(), 2);
    // Entry 2 is below the box's length but the view lists only two entries.
    EXPECT_FALSE(view.Remove(2, true, 1));
    EXPECT_EQ(bag->GetLength(), 3);

    // View position 0 is box entry 1, so the herb stack there drops from 2 to 1 and stays listed.
    ASSERT_TRUE(view.Remove(0, false, 1));
    EXPECT_EQ(bag->GetCount(1), 1);
    ASSERT_TRUE(view.Remove(1, true, 1)); // the feather goes; the view follows
    EXPECT_EQ(view.GetLength(), 1);
    EXPECT_EQ(view.GetItem(0)->id, kHerb);
    EXPECT_EQ(bag->GetLength(), 2);
}

TEST_F(ItemListViewTest, SortingTheSourceRebuilds)
{
    ItemBox* bag = itemGetBag();
    bag->AddById(kFeather, false, 1);
    bag->AddById(kSword, false, 1);
    bag->AddById(kHerb, false, 1);
    ItemListView view;
    view.Init(bag, 1, 2, 6, nullptr, nullptr);
    view.SortSource();
    ASSERT_EQ(view.GetLength(), 3);
    EXPECT_EQ(view.GetItem(0)->id, kSword);
    EXPECT_EQ(view.GetItem(2)->id, kFeather);
    int page = -1, cursor = -1;
    view.GetPaging(&page, &cursor);
    EXPECT_EQ(page, 0); // every build clears the paging
    EXPECT_EQ(cursor, 0);
}

TEST_F(ItemListViewTest, PagingPullsBackPastTheLastPageAndRow)
{
    struct Case {
        int entries, rows, page, cursor;
        int wantPage, wantCursor;
    };
    const Case cases[] = {
        {13, 6, 9, 9, 2, 0}, // past the last page: its last row, then its only row
        {13, 6, 1, 9, 1, 5},
        {13, 6, 2, 0, 2, 0},
        {12, 6, 3, 0, 1, 5},
        {12, 6, 1, 4, 1, 4},
        {0, 6, 2, 3, 0, 0},
        {13, 0, 1, 1, 0, 0}, // no rows per page: page 0, cursor 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, " << c.rows << " rows, page " << c.page);
        LocalBoxForPaging box(c.entries);
        ItemListView view;
        view.Init(&box.box, 0, 0, c.rows, nullptr, nullptr);
        // With 12 entries at 6 rows, page 3 falls back to page 1 and the cursor goes to that
        // page's last row, 5, although row 0 was asked for.
        view.SetPage(c.page, c.cursor);
        int page = -1, cursor = -1;
        view.GetPaging(&page, &cursor);
        EXPECT_EQ(page, c.wantPage);
        EXPECT_EQ(cursor, c.wantCursor);
        EXPECT_EQ(view.GetPageStart(), c.wantPage * c.rows);
    }
}

TEST(ItemListViewWithoutHeap, AFailedAllocationLeavesTheViewEmpty)
{
    // Run on its own (as the suite runs every test), the process has no
    // resource heap, so the index list cannot be allocated.
    if (GameMemory::resourceHeap().core())
        GTEST_SKIP() << "the resource heap was built by an earlier test in this process";
    // No fixture SetUp runs here, so the tables the sword needs are loaded by hand.
    itemtest::loadItemTables();
    ItemBox* bag = itemGetBag();
    bag->AddById(kSword, false, 1);
    ItemListView view;
    view.Init(bag, 0, 0, 6, nullptr, nullptr);
    EXPECT_EQ(view.GetLength(), 0);
    EXPECT_EQ(view.GetCapacity(), 0);
    EXPECT_EQ(view.GetItem(0), nullptr);
    EXPECT_FALSE(view.Remove(0, true, 1));
}
