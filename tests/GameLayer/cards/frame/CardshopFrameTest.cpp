// The card shop in the booted game's real frame loop: a pack bought through
// the pack list and the quantity dialog (its largest count by room and
// money), then opened on the card pack screen; an item bought and sold
// through the item list; cards sold through the card selection panel; the
// sub-menus and back; the online shop's row. The
// pack stock is the tests' (the game's holds none).
#include "BootedGame.h"
#include "CardGame.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/ShopBuy/CardSerectRight.h"
#include "GameLayer/cards/ShopBuy/ShopBuy.h"
#include "GameLayer/cards/Utility/VxCardList.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/cards/facility/VxCardshop.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardScreenLayouts.h"

using namespace bootedgame;

namespace {

// The shop tests run whole purchases and sales with injected keys and clicks, then compare stock,
// money and owned counts with the amounts worked out by hand. The fixture starts each test with no
// money, an empty pack stock and the shop's flags on, and replaces parts 34 and 16 with recorders
// that append to this list. A typical path goes from the main menu to a sub-menu, a list and the
// quantity dialog, and each stage is waited for before the next input is sent. Two tests need no
// open shop: one checks the limit arithmetic, the other drives the quantity dialog directly.
std::vector<std::int32_t> g_shopShifts;
bool recordShopShift34(std::int32_t, void*) { return g_shopShifts.push_back(34), true; }
bool recordShopShift16(std::int32_t, void*) { return g_shopShifts.push_back(16), true; }

std::map<std::uint32_t, std::int32_t> g_shopStock;
// The three functions give the packs held, the room left and the change of stock. Room is counted
// down from 6: with one held it is 5. The reads test count() first because operator[] on a map
// would insert an entry for an unknown id. The lambdas can become plain function pointers because
// they capture nothing and reach the map as a global.
const VxPackStock kShopStock = {
    [](std::uint32_t id) { return g_shopStock.count(id) ? g_shopStock[id] : 0; },
    [](std::uint32_t id) { return 6 - (g_shopStock.count(id) ? g_shopStock[id] : 0); },
    [](std::uint32_t id, std::int32_t n) { g_shopStock[id] += n; },
};

constexpr std::uint32_t kShopFlags[] = {227, 228, 229};

TEST(VxShopLimits, TheLargestCountIsTheRoomOrWhatTheMoneyAllows)
{
    struct Case {
        std::int32_t room;
        std::int64_t price, money;
        std::int32_t limit;
    };
    // 1000 at 300 each pays for three, below the room of 5. At 100 the money would pay for ten, so
    // the room decides. A price of 0 leaves the room as the only bound, even with no money. No
    // room, or one coin short of a single price, gives 0.
    const Case buys[] = {{5, 300, 1000, 3}, {5, 100, 1000, 5}, {5, 0, 0, 5}, {0, 300, 1000, 0}, {5, 300, 299, 0}};
    for (const Case& c : buys)
        EXPECT_EQ(vxShopBuyLimit(c.room, c.price, c.money), c.limit) << c.room << " " << c.price << " " << c.money;
    // Selling: 3 held at 5, the money 9 below its limit: one.
    EXPECT_EQ(vxShopSellLimit(3, 5, 99999999 - 9), 1);
    // Three sales bring in 15, far below the money's limit, so the count held decides.
    EXPECT_EQ(vxShopSellLimit(3, 5, 0), 3);
    // The money is already full here, but a price of 0 adds nothing to it, so all three may go.
    EXPECT_EQ(vxShopSellLimit(3, 0, 99999999), 3) << "a sale for nothing";
}

class CardshopFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        stackBefore_ = *dbGetPartState();
        restingPart_ = partCurrentStartsNothing() ? partGetCurrent() : -1;
        partRegisterEntry(34, recordShopShift34);
        partRegisterEntry(16, recordShopShift16);
        ASSERT_TRUE(partShift(34, 0, nullptr));
        platform::injectMouseInWindow(true);
        // Unlike the gym's fixture, this one turns the flags on, so each test meets the full main
        // menu of three rows.
        for (std::uint32_t flag : kShopFlags)
            dbSetSystemFlagOn(flag);
        std::fill(vxCardshopSavedWords(), vxCardshopSavedWords() + 3, 0);
        // Taking away the present balance gives exactly zero, so later checks can compare absolute
        // sums.
        dbAddMoney(-dbGetMoney());
        g_shopStock.clear();
        // The former stock is kept for TearDown. The exchange happens before a test enters the
        // shop, so its lists read this stock from the start.
        previousStock_ = vxSetPackStock(&kShopStock);
        frames(2);
        // Drops the entry that the shift to 34 above has recorded.
        g_shopShifts.clear();
    }
    void TearDown() override
    {
        // The shop must be gone before the part stack and the stock it uses are replaced. A failed
        // wait is reported without skipping the cleanup.
        EXPECT_TRUE(framesUntil([] { return vxCardshopGetWork() == nullptr; }));
        *dbGetPartState() = stackBefore_;
        // The game rests again in the part that starts nothing, as the later tests expect.
        if (restingPart_ >= 0)
            partShiftMain(restingPart_, 0, nullptr);
        for (std::int32_t part : {34, 16})
            partRegisterEntry(part, nullptr);
        // Runs after both recorders are removed, so the entries it registers stay in place.
        vxRegisterFacilityParts();
        for (std::uint32_t flag : kShopFlags)
            dbSetSystemFlagOff(flag);
        vxSetPackStock(previousStock_);
        dbAddMoney(-dbGetMoney());
        frames(3);
    }
    // Waits until the menu is open with its back button shown and no tap pending, then returns the
    // frame, or null when the wait runs out. Tests call it after each change of menu, both to wait
    // and to renew their pointer.
    static ShopFrame* shopMenu()
    {
        ShopFrame* frame = nullptr;
        const bool ready = framesUntil([&] {
            frame = vxCardshopGetWork() != nullptr ? &vxCardshopGetWork()->frame : nullptr;
            return frame != nullptr && ShopFrameMenuOpen(frame) && frame->backShown && frame->tapped < 0;
        });
        return ready ? frame : nullptr;
    }
    static void clickRow(const ShopFrame* frame, std::int32_t row)
    {
        const VxTouchSlot& slot = frame->panel.slots[frame->menu.ids[frame->menu.top + row]];
        const float x = layoutToScreenX(slot.left + slot.width / 2), y = layoutToScreenY(slot.top + slot.height / 2);
        pointTo(x, y);
        click(x, y);
    }
    // The helper's point is already in screen units, so it needs none of the mapping that clickRow
    // does.
    static void clickDialog(int button)
    {
        const testsupport::ScreenPoint p = testsupport::cardScreenButton(button);
        pointTo(p.x, p.y);
        click(p.x, p.y);
    }
    // The tests order short-circuit: the layout's state is asked for only once both the work and
    // its layout exist. Tests wait for this before sending keys or clicks to the dialog, since the
    // work exists before the layout is open.
    static bool dialogReady()
    {
        return framesUntil([] {
            return VxShopBuyGetWork() != nullptr && VxShopBuyGetWork()->layout != nullptr &&
                   tiGetLayoutState(VxShopBuyGetWork()->layout) == kTiLayoutOpen;
        });
    }

    PartStack stackBefore_{};
    std::int32_t restingPart_ = -1;
    const VxPackStock* previousStock_ = nullptr;
};

TEST_F(CardshopFrame, APackBoughtForWhatTheMoneyAllowsIsOpenedOnThePackScreen)
{
    // Set up so that the money is the tighter bound: 1000 pays for three packs at 300, while the
    // stock has room for 5.
    dbAddMoney(1000);
    g_shopStock[40] = 1; // room 5
    ASSERT_TRUE(partShift(kPartCardshop, 0, nullptr));
    ShopFrame* frame = shopMenu();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->menu.count, 3);
    EXPECT_TRUE(frame->money.shown);
    EXPECT_FALSE(frame->second.shown);
    // The first click opens the sub-menu and the second, after the menu is ready again, opens the
    // pack list.
    clickRow(frame, 0);
    ASSERT_NE(frame = shopMenu(), nullptr);
    EXPECT_STREQ(frame->helpTexts[0], "W24");
    clickRow(frame, 0);
    VxCardshopWork* work = vxCardshopGetWork();
    ASSERT_TRUE(framesUntil([work] { return work->list.state == 1; }));
    ASSERT_EQ(getRecordId(static_cast<const VxCardPackEntry*>(work->list.CurrentSeries()->row.GetCurrent())->pack),
              40u);
    press({kUsageReturn});
    ASSERT_TRUE(dialogReady());
    EXPECT_EQ(VxShopBuyGetWork()->maximum, 3) << "1000 buys three of 300, the room is 5";
    EXPECT_STREQ(VxShopBuyGetWork()->text, "How many Pack do you want?");
    // A single Up already ends at the maximum of 3, so the second one tests the upper bound.
    press({kUsageUp});
    EXPECT_EQ(VxShopBuyGetWork()->count, 3);
    press({kUsageUp});
    EXPECT_EQ(VxShopBuyGetWork()->count, 3) << "past the maximum: held";
    clickDialog(testsupport::button::kBuyOk);
    ASSERT_TRUE(framesUntil([] { return VxShopBuyGetWork() == nullptr; }));
    // The stock and money are read two frames after the dialog's work has gone, which leaves the
    // shop time to act on the answer.
    frames(2);
    // One pack held plus the three bought.
    EXPECT_EQ(g_shopStock[40], 4);
    // 1000 less three times 300.
    EXPECT_EQ(dbGetMoney(), 100);

    // The pack screen lists the held packs behind the cover; leaving it brings the list back.
    ASSERT_TRUE(framesUntil([work] { return work->packs.mode == 1 && work->packs.list.state == 1; }));
    EXPECT_EQ(frame->titleIndex, 1);
    EXPECT_TRUE(work->packs.list.HasItems());
    // Each Backspace goes up one level: pack screen, pack list, sub-menu, main menu, then out to
    // part 34. The test waits for each level before the next key, so no press lands on a screen
    // that is still closing.
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([work, frame] { return work->list.state == 1 && frame->titleIndex == 0; }));
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);
    EXPECT_EQ(vxCardshopGetWork()->mode, 1) << "the sub-menu";
    EXPECT_EQ(VxShopGetCommandCursor(frame), 0);
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);
    EXPECT_EQ(vxCardshopGetWork()->mode, 0);
    EXPECT_EQ(VxShopGetCommandCursor(frame), 0) << "on the kind it came from";
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return vxCardshopGetWork() == nullptr; }));
    EXPECT_EQ(g_shopShifts, (std::vector<std::int32_t>{34}));
}

TEST_F(CardshopFrame, AnItemBoughtIsSoldAgainAndTheOnlineShopRowLeavesForPart16)
{
    // An item that was never owned has no entry, which counts as zero. The later checks are
    // relative to this number, so the test does not depend on what the game already holds.
    const std::int32_t before = dbGetOwnedEntry(kCardGamePotion) != nullptr ? dbGetOwnedEntry(kCardGamePotion)->count : 0;
    // SetUp leaves the money at zero and nothing is added here, so the purchase below has to go
    // through without any.
    ASSERT_TRUE(partShift(kPartCardshop, 0, nullptr));
    ShopFrame* frame = shopMenu();
    ASSERT_NE(frame, nullptr);
    clickRow(frame, 0);
    ASSERT_NE(frame = shopMenu(), nullptr);
    clickRow(frame, 1); // item purchase
    VxCardshopWork* work = vxCardshopGetWork();
    ASSERT_TRUE(framesUntil([work] { return work->items.state == 1; }));
    ASSERT_EQ(getRecordId(work->items.ItemAt(0)), kCardGamePotion);
    press({kUsageReturn});
    ASSERT_TRUE(dialogReady());
    // Confirmed without a step, so the dialog's opening count of one is what is bought.
    clickDialog(testsupport::button::kBuyOk);
    ASSERT_TRUE(framesUntil([] { return VxShopBuyGetWork() == nullptr; }));
    // The list must be back in state 1 after the dialog closes, or the Backspace below could come
    // too early.
    ASSERT_TRUE(framesUntil([work] { return work->items.state == 1; }));
    EXPECT_EQ(dbGetOwnedEntry(kCardGamePotion)->count, before + 1);
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);
    EXPECT_EQ(VxShopGetCommandCursor(frame), 1) << "back on the item row";
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);

    // Sell: the potion is listed, one is offered and sold.
    clickRow(frame, 1);
    ASSERT_NE(frame = shopMenu(), nullptr);
    EXPECT_STREQ(frame->helpTexts[0], "W26");
    clickRow(frame, 1); // item sale
    ASSERT_TRUE(framesUntil([work] { return work->items.state == 1; }));
    ASSERT_EQ(getRecordId(work->items.ItemAt(0)), kCardGamePotion);
    press({kUsageReturn});
    ASSERT_TRUE(dialogReady());
    // For a sale the bound is the count held, which is one more than before the purchase.
    EXPECT_EQ(VxShopBuyGetWork()->maximum, before + 1);
    EXPECT_STREQ(VxShopBuyGetWork()->text, "How many Potion do you want to sell?");
    clickDialog(testsupport::button::kBuyOk);
    ASSERT_TRUE(framesUntil([] { return VxShopBuyGetWork() == nullptr; }));
    ASSERT_TRUE(framesUntil([work] { return work->items.state == 1; }));
    EXPECT_EQ(dbGetOwnedEntry(kCardGamePotion)->count, before);
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);

    // The online shop: no farewell, part 16.
    clickRow(frame, 2);
    ASSERT_TRUE(framesUntil([] { return vxCardshopGetWork() == nullptr; }));
    // A lone 16 shows that the shop left directly, without passing through part 34.
    EXPECT_EQ(g_shopShifts, (std::vector<std::int32_t>{16}));
    // The row it was left from, still readable after the shop's work is gone.
    EXPECT_EQ(vxCardshopSavedWords()[1], 2);
}

// A stone item whose counter stands at 150 has no room: its row buzzes and no
// quantity is asked.
TEST_F(CardshopFrame, AStoneWhoseCounterIsAt150BuzzesInThePurchaseList)
{
    // Static, so the lambda below can use it without a capture and still convert to a plain
    // function pointer.
    static std::vector<std::int32_t> sounds;
    wndSetSoundFunc([](std::int32_t kind, std::int32_t) { sounds.push_back(kind); });
    const std::int32_t stones = dbGetStone(0);
    // Adds just the difference, and the line near the end takes the same amount off: from 20
    // stones it is +130 here and -130 there.
    dbAddStone(0, 150 - stones);
    dbAddMoney(1000);
    ASSERT_TRUE(partShift(kPartCardshop, 0, nullptr));
    ShopFrame* frame = shopMenu();
    ASSERT_NE(frame, nullptr);
    clickRow(frame, 0);
    ASSERT_NE(frame = shopMenu(), nullptr);
    clickRow(frame, 1); // item purchase
    VxCardshopWork* work = vxCardshopGetWork();
    ASSERT_TRUE(framesUntil([work] { return work->items.state == 1; }));
    std::int32_t at = -1;
    // Finds the stone's place among the first 16 entries and stops at the first match. ItemAt can
    // answer null, so that is tested before the id is read.
    for (std::int32_t i = 0; i < 16 && at < 0; ++i)
        if (work->items.ItemAt(i) != nullptr && getRecordId(work->items.ItemAt(i)) == kCardGameStone)
            at = i;
    ASSERT_GE(at, 0) << "the stone is listed";
    // One Down for each row above the stone, counted from the list's first row, with ten frames
    // between presses for the cursor to arrive.
    for (std::int32_t i = 0; i < at; ++i) {
        press({kUsageDown});
        frames(10);
    }
    // Drops the sounds made on the way down, so a buzzer found below can only come after Return.
    sounds.clear();
    press({kUsageReturn});
    frames(5);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 6), sounds.end()) << "the buzzer";
    EXPECT_EQ(VxShopBuyGetWork(), nullptr) << "no quantity dialog";
    EXPECT_EQ(dbGetStone(0), 150);
    EXPECT_EQ(dbGetMoney(), 1000);
    // TearDown does not restore the sound function, so the test has to.
    wndSetSoundFunc(gameUiSoundFunc);
    dbAddStone(0, stones - 150);
    // Three steps back: to the sub-menu, to the main menu and out of the shop. The last needs no
    // wait here because TearDown waits for the work to go.
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);
    press({kUsageBackspace});
}

// The count after a step: into 1..maximum, with the cursor sound or the
// buzzer; past the maximum of a scratch with a limit message, the message.
TEST_F(CardshopFrame, AStepOfTheQuantityBringsTheCountBackWithinOneToTheMaximum)
{
    // Static for the same reason as in the stone test: the sound function takes no capture.
    static std::vector<std::int32_t> sounds;
    wndSetSoundFunc([](std::int32_t kind, std::int32_t) { sounds.push_back(kind); });
    struct Case {
        std::int32_t kind, maximum;
        const char* message;
        std::int32_t count;
        std::int32_t after, sound, step;
    };
    // A count of 3 within 5 stays and gives sound 3; 6 comes down to 5 with the buzzer, 6. With a
    // maximum of 0 the lower bound wins and the count is 1. Step 100 needs all three conditions: a
    // scratch, a message that is not empty and a count above the maximum. So the same scratch at
    // -4 only goes up to 1, and a money dialog with a message just buzzes.
    const Case cases[] = {
        {kShopBuyMoney, 5, "", 3, 3, 3, 0},          {kShopBuyMoney, 5, "", 6, 5, 6, 0},
        {kShopBuyMoney, 5, "", 0, 1, 6, 0},          {kShopBuyMoney, 0, "", 1, 1, 6, 0},
        {kShopBuyScratch, 2, "Limit", 3, 2, 6, 100}, {kShopBuyScratch, 2, "", 3, 2, 6, 0},
        {kShopBuyMoney, 2, "Limit", 3, 2, 6, 0},     {kShopBuyScratch, 2, "Limit", -4, 1, 6, 0},
    };
    for (const Case& c : cases) {
        ASSERT_NE(VxShopBuyOpen(c.kind, 10, c.maximum, "Text", c.message), nullptr);
        ASSERT_TRUE(dialogReady());
        ShopBuyWork* work = VxShopBuyGetWork();
        sounds.clear();
        // The count is written straight into the work, so values such as -4 can be tried without
        // finding keys that lead there.
        work->count = c.count;
        VxShopBuyStepCount(work->layout);
        EXPECT_EQ(work->count, c.after) << c.kind << " " << c.maximum << " " << c.count;
        // Exactly one sound: a corrected count must not give the cursor sound as well as the
        // buzzer.
        EXPECT_EQ(sounds, (std::vector<std::int32_t>{c.sound})) << c.kind << " " << c.maximum << " " << c.count;
        EXPECT_EQ(work->step, c.step) << c.kind << " " << c.maximum << " " << c.count;
        // The message case leaves the step at 100, so the step is reset and the input enabled
        // again before Cancel is clicked.
        work->step = 0;
        tiEnableLayoutInput(work->layout);
        clickDialog(testsupport::button::kCancel);
        // No shop is open in this test to collect the dialog's answer, so the test polls for it
        // itself before the next case opens another dialog.
        ASSERT_TRUE(framesUntil([] { return VxShopBuyPoll(nullptr, nullptr) == kShopBuyCancelled; }));
    }
    wndSetSoundFunc(gameUiSoundFunc);
}

TEST_F(CardshopFrame, TheCardSalePanelSellsCardsUntilACardIsSoldOutAndGoesBackToTheSubMenu)
{
    // A card without an entry counts as none held.
    const auto owned = [](std::uint32_t row) {
        const OwnedEntry* entry = dbGetOwnedEntry(screenCardId(row));
        return entry != nullptr ? entry->count : 0;
    };
    // Brings the count of every screen card to zero, so that the panel lists only the two rows
    // added below.
    for (std::uint32_t row = 1; row <= kScreenCardCount; ++row)
        dbAddOwnedCount(screenCardId(row), -owned(row));
    dbAddOwnedCount(screenCardId(3), 2);
    dbAddOwnedCount(screenCardId(4), 1);
    const std::int32_t price3 = dbCardValue(dbGetCardRootData(3));
    // With a price of 0 the money checks below would pass even if the sale paid nothing.
    ASSERT_GT(price3, 0);

    ASSERT_TRUE(partShift(kPartCardshop, 0, nullptr));
    ShopFrame* frame = shopMenu();
    ASSERT_NE(frame, nullptr);
    clickRow(frame, 1);
    ASSERT_NE(frame = shopMenu(), nullptr);
    clickRow(frame, 0); // card sale
    ASSERT_TRUE(framesUntil([] {
        const CardSerectRightWork* w = VxCardSerectRightGetWork();
        return w != nullptr && w->layout != nullptr && tiGetLayoutState(w->layout) == kTiLayoutOpen;
    }));
    CardSerectRightWork* panel = VxCardSerectRightGetWork();
    EXPECT_EQ(panel->mode, kCardSerectSell);
    // Walks the list anew at each call, so the same helper shows the rows before and after a card
    // is sold out.
    const auto listed = [panel] {
        std::vector<std::int32_t> rows;
        for (TiListItem* item = tiListGetFirstItem(panel->list); item != nullptr; item = item->next)
            rows.push_back(static_cast<const VxCardListItem*>(tiListGetItemData(panel->list, item))->card);
        return rows;
    };
    std::vector<std::int32_t> rows = listed();
    ASSERT_EQ(rows.size(), 2u);
    const auto clickCard = [](int n) {
        const testsupport::ScreenPoint p = testsupport::galleryCard(n);
        pointTo(p.x, p.y);
        click(p.x, p.y);
    };

    // Both copies of row 3: the dialog offers what is held at the card's price.
    const int at3 = rows[0] == 3 ? 0 : 1;
    // The click goes to whichever place row 3 was found at, as the panel's order of the two cards
    // is not assumed.
    clickCard(at3);
    ASSERT_TRUE(dialogReady());
    EXPECT_EQ(VxShopBuyGetWork()->kind, kShopBuyMoney);
    EXPECT_EQ(VxShopBuyGetWork()->maximum, 2);
    EXPECT_EQ(VxShopBuyGetWork()->unitPrice, price3);
    // One Up takes the count to the maximum of 2, so this sale empties row 3.
    press({kUsageUp});
    clickDialog(testsupport::button::kBuyOk);
    ASSERT_TRUE(framesUntil([] { return VxShopBuyGetWork() == nullptr; }));
    frames(3);
    // SetUp left no money, so the balance is just the two sales.
    EXPECT_EQ(dbGetMoney(), 2 * price3);
    EXPECT_EQ(owned(3), 0);
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{4})) << "the sold-out card leaves the list";
    EXPECT_EQ(VxCardSerectRightGetWork(), panel) << "the panel stays open";

    // A cancelled sale sells nothing.
    clickCard(0);
    ASSERT_TRUE(dialogReady());
    clickDialog(testsupport::button::kCancel);
    ASSERT_TRUE(framesUntil([] { return VxShopBuyGetWork() == nullptr; }));
    frames(3);
    EXPECT_EQ(owned(4), 1);
    EXPECT_EQ(dbGetMoney(), 2 * price3);

    // Back: the sub-menu on the card sale's row.
    clickDialog(testsupport::button::kCancel);
    // No dialog is open any more, so this time the Cancel button belongs to the panel and closes
    // it.
    ASSERT_NE(frame = shopMenu(), nullptr);
    EXPECT_EQ(VxCardSerectRightGetWork(), nullptr);
    EXPECT_EQ(vxCardshopGetWork()->mode, 1);
    EXPECT_EQ(VxShopGetCommandCursor(frame), 0);
    // Takes off the copy that was not sold, so none of the screen cards stays owned after the
    // test.
    dbAddOwnedCount(screenCardId(4), -1);
    press({kUsageBackspace});
    ASSERT_NE(frame = shopMenu(), nullptr);
    press({kUsageBackspace});
}

} // namespace
