// The item selection list on recording graphics with a fixture item table:
// the items each mode lists, what can be taken (money, room, the sale's
// limit), the empty list, the rows along their arc and the pad moving the
// cursor, gliding the rows and wrapping only on a fresh press.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxItemSelectList.h"
#include "GameLayer/cards/VxScreenPlates.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace cardkit {
namespace {

// Filled by the sound function from SetUp. openList clears it after the opening, so that a test
// sees only the sounds of its own input.
std::vector<std::int32_t> g_itemListSounds;
constexpr std::uint32_t kItemPadUp = 0x1, kItemPadDown = 0x2;

class VxItemSelectListTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself before it builds on a database that is not there.
        if (HasFatalFailure())
            return;
        ASSERT_GE(VxPad_Init(2), 0);
        wndSetSoundFunc([](std::int32_t id, std::int32_t) { g_itemListSounds.push_back(id); });
        g_itemListSounds.clear();
    }
    void TearDown() override
    {
        // The list must be released before the base class takes down the database and the
        // graphics. The sheet has to be gone once its list is.
        list.Release();
        EXPECT_EQ(vxItemSelectSheet(), nullptr);
        wndSetSoundFunc(nullptr);
        CardKitDbTest::TearDown();
    }
    // Items 1-n of sale kind 0 (price 100 x id), then the others given.
    void installItems(std::int32_t plain, std::vector<testsupport::ItemPlan> more = {})
    {
        // Replaces the database that the base SetUp made. The core is released and created anew,
        // the tables and strings go in, and only then are the indexes built and the core set up,
        // as both work on the installed data.
        testsupport::Tables t;
        t.cards = {testsupport::drawnCardPlan()};
        // Record 0 comes first and is never expected in a list. With it in place the plain items
        // sit at the positions equal to their ids.
        t.items.push_back({.id = 0, .name = "none"});
        for (std::int32_t i = 1; i <= plain; ++i)
            t.items.push_back({.id = static_cast<std::uint32_t>(i), .name = "Item" + std::to_string(i),
                               .price = 100u * static_cast<std::uint32_t>(i), .help = "Help" + std::to_string(i)});
        for (testsupport::ItemPlan& item : more)
            t.items.push_back(item);
        t.strings[kDbStrWorld] = {{15, "G"}, {16, "Sale "}};
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        for (int id = 0; id < kDbTableCount; ++id) {
            // The vector dies at the end of each turn, so the image is installed from a heap copy
            // that outlives it.
            const std::vector<std::uint8_t> file = t.table(id);
            ASSERT_TRUE(dbInstallTableImage(id, dbtest::heapCopy(file), file.size()));
        }
        const std::vector<std::uint8_t> texts = testsupport::stringTable(t.strings[kDbStrWorld]);
        ASSERT_TRUE(dbInstallStringImage(kDbStrWorld, dbtest::heapCopy(texts), texts.size()));
        dbBuildIndexes();
        dbCoreSetup();
    }
    void openList(std::int32_t mode)
    {
        // The sheet's load is ended before Open. The opening then takes eight frames, each
        // returning 0, after which state 1 means that the list takes input.
        list.Init();
        list.Load();
        graphics.finishLoad(vxItemSelectSheet(), 1024, 512);
        list.Open(mode);
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(frame(), 0);
        ASSERT_EQ(list.state, 1);
        g_itemListSounds.clear();
    }
    // Runs one update with pad 0's buttons set for that update alone. A trigger also counts as a
    // repeat, while a held button is given as repeat only. The result stays 0 while the list runs,
    // and the closed list gives 1 after cancel and 2 after a decision.
    std::int32_t frame(std::uint32_t triggered = 0, std::uint32_t repeat = 0)
    {
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = triggered;
        pad->repeat = repeat | triggered;
        const std::int32_t result = list.Update();
        pad->triggered = pad->repeat = 0;
        return result;
    }
    std::vector<std::uint32_t> listed() const
    {
        std::vector<std::uint32_t> ids;
        for (std::int32_t i = 0; i < list.scroll.GetCount(); ++i)
            ids.push_back(getRecordId(list.ItemAt(i)));
        return ids;
    }
    // The cursor counts from the first visible row, so both are added to find the item.
    std::uint32_t cursorItem() const { return getRecordId(list.ItemAt(list.scroll.GetFirst() + list.scroll.GetCursor())); }

    VxItemSelectList list{};
};

TEST_F(VxItemSelectListTest, EachModeListsItsItemsAndTakesWhatItCan)
{
    // One item for each rule: item 3 is listed only while flag 310 is on, item 4 only in mode 2,
    // item 5 can be bought but not sold, and item 38 serves the stone counter.
    installItems(2, {{.id = 3, .name = "Flagged", .price = 50, .saleKind = 1, .flagNo = 310},
                     {.id = 4, .name = "Special", .price = 50, .saleKind = 2},
                     {.id = 5, .name = "Kept", .flags = 1, .price = 80},
                     {.id = 38, .name = "Stone", .price = 10, .saleKind = 3}});
    list.Init();
    list.Load();
    // Mode 1 lists what is owned. Items 2 and 5 both are, but item 5 has its flag set and is left
    // out, so only item 2 remains.
    dbAddOwnedCount(2, 3);
    dbAddOwnedCount(5, 1);
    struct Case {
        std::int32_t mode;
        bool flag;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {
        {0, false, {1, 2, 5}}, {0, true, {1, 2, 3, 5}}, {2, true, {4}}, {1, false, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        if (c.flag)
            dbSetSystemFlagOn(310);
        else
            dbSetSystemFlagOff(310);
        // The mode is set directly and the list rebuilt without being opened, so no frames have to
        // run between the cases.
        list.mode = c.mode;
        list.Rebuild();
        EXPECT_EQ(listed(), c.ids);
    }

    // Buying needs the price and room; selling keeps the money within 99999999.
    list.mode = 0;
    dbAddMoney(150);
    EXPECT_TRUE(list.CanTake(dbGetItemRootById(1)));
    EXPECT_FALSE(list.CanTake(dbGetItemRootById(2))) << "200 of 150";
    // The money still covers item 1's price of 100, so the refusal can only come from the 99
    // already owned.
    dbAddOwnedCount(1, 99);
    EXPECT_FALSE(list.CanTake(dbGetItemRootById(1))) << "no room";
    dbAddStone(0, 98);
    EXPECT_TRUE(list.CanTake(dbGetItemRootById(38))) << "stone counter 98: room for one";
    dbAddStone(0, 52);
    EXPECT_FALSE(list.CanTake(dbGetItemRootById(38))) << "a counter of 150 has no room, never less";
    list.mode = 1;
    // Together with the 150 from before this makes 99999990. Item 2 sells for 20, a tenth of its
    // price of 200, and would pass the limit, while item 5 brings 0 and still fits.
    dbAddMoney(99999999 - 150 - 9);
    EXPECT_EQ(vxItemSellValue(dbGetItemRootById(2)), 20);
    EXPECT_FALSE(list.CanTake(dbGetItemRootById(2))) << "9 below the limit, 20 for it";
    EXPECT_EQ(vxItemSellValue(dbGetItemRootById(5)), 0) << "not for sale";
    EXPECT_TRUE(list.CanTake(dbGetItemRootById(5)));
    list.mode = 2;
    EXPECT_TRUE(list.CanTake(dbGetItemRootById(4)));
}

TEST_F(VxItemSelectListTest, AnEmptyListShowsItsFrameAndLeavesOnCancel)
{
    // Only record 0 is in the table, and it is not listed, so the list opens without a single row.
    installItems(0);
    openList(0);
    EXPECT_EQ(list.rows[0].nameWindow, nullptr) << "no rows without items";
    EXPECT_EQ(list.helpWindow, nullptr);
    EXPECT_EQ(list.money.state, kVxPlateShown);
    graphics.clear();
    list.Draw();
    // Only quads from the sheet are kept, in the order they were drawn, so the picture frame is
    // first and the header second. The size is asserted before they are indexed.
    std::vector<Primitive> sheet;
    for (const Primitive& prim : graphics.prims)
        if (prim.texture == windowtest::asFake(vxItemSelectSheet()))
            sheet.push_back(prim);
    ASSERT_GE(sheet.size(), 3u) << "the picture frame, the header, the money plate";
    EXPECT_TRUE(sameBox(screen(sheet[0]), {16, 168, 368, 360}));
    EXPECT_TRUE(sameBox(screen(sheet[1]), {376, 76, 956, 116}));
    EXPECT_EQ(frame(vxPadDecideMask), 0);
    EXPECT_TRUE(g_itemListSounds.empty()) << "decide does nothing";
    frame(vxPadCancelMask);
    // Cancel starts the closing, and the result appears only when that has run. The limit of 12
    // frames keeps the loop from running on if it never does.
    std::int32_t result = 0;
    for (int i = 0; i < 12 && result == 0; ++i)
        result = frame();
    EXPECT_EQ(result, 1);
}

TEST_F(VxItemSelectListTest, RowsFollowTheArcAndTheFourthRowGlidesWithoutWrappingWhileHeld)
{
    installItems(6);
    // Enough for the dearest item at 600, so that the decision at the end is not refused for lack
    // of money.
    dbAddMoney(10000);
    openList(0);
    // Row 1 of the arc: centre 168, x 696 - sin(pi / 5) x 60 + 48; the cursor row at 1.1.
    const VxItemSelectRow& first = list.rows[1];
    EXPECT_FLOAT_EQ(first.scale, 1.1f);
    const float x = 696.0f - std::sin(3.14159265f / 5.0f) * 60.0f + 48.0f;
    // sin(pi / 5) x 60 is about 35.27, so x is about 708.73. The row is 527 wide and grows by 52.7
    // at scale 1.1. All of that goes to the left, which gives about 392.53 and keeps the right
    // edge where it was.
    EXPECT_NEAR(first.left, x - 263.5f - (527.0f * 1.1f - 527.0f), 0.01f);
    EXPECT_NEAR(first.top, 168.0f - 24.0f * 1.1f, 0.01f);
    // The hit test counts visible rows from 0, so rows[1] answers as row 0.
    EXPECT_EQ(list.HitRow(first.left + 10 - 48, 168), 0) << "the hit test is the arc without the 48";
    ASSERT_NE(first.nameWindow, nullptr);
    EXPECT_STREQ(first.name, "Item1");
    // The price is padded on the left to seven characters, which lines up the digits of the rows.
    EXPECT_STREQ(first.price, "    100");
    EXPECT_STREQ(list.help, "Help1");

    for (int i = 0; i < 3; ++i)
        frame(kItemPadDown);
    EXPECT_EQ(list.scroll.GetCursor(), 3);
    EXPECT_EQ(cursorItem(), 4u);
    g_itemListSounds.clear();
    // With the cursor on row 3 and more items below, the press glides the rows instead of moving
    // the cursor down.
    frame(kItemPadDown);
    EXPECT_EQ(list.scroll.motion, VxScrollList::kMotionGlide);
    int glide = 1; // the press's frame glides its first step

    // The bound of 20 ends the loop if the glide never stops. Eight frames are expected, including
    // the one of the press.
    while (list.scroll.motion != VxScrollList::kMotionNone && glide < 20) {
        frame();
        ++glide;
    }
    EXPECT_EQ(glide, 8);
    EXPECT_EQ(cursorItem(), 5u);
    // Held: on to the last item and no further.
    for (int i = 0; i < 30; ++i)
        frame(0, kItemPadDown);
    // Only one item follows the fifth, so 30 held frames are far more than needed, and any wrap
    // would show as another item.
    EXPECT_EQ(cursorItem(), 6u);
    // A fresh press at the end wraps to the top.
    frame(kItemPadDown);
    // The wrap is given ten frames to come to rest before the cursor item and its help text are
    // read.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(cursorItem(), 1u);
    EXPECT_STREQ(list.help, "Help1");

    // Decide takes the cursor item; the list closes with result 2.
    frame(vxPadDecideMask);
    std::int32_t result = 0;
    for (int i = 0; i < 12 && result == 0; ++i)
        result = frame();
    EXPECT_EQ(result, 2);
    // The chosen item can still be read after the list has closed, which is when the caller learns
    // of the decision.
    EXPECT_EQ(getRecordId(list.GetChosen()), 1u);
}

} // namespace
} // namespace cardkit
