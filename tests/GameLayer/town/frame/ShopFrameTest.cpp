// The shop in the booted game, opened from the town: its request event, the
// buy list with its "new" marks and the discounted prices against their
// picture, a purchase through the number box charged the price shown with
// the day's omoi (its number, hidden while there is none, shows in the
// open shop), a refusal for want of money, and the sale of the storage's
// last entry, after which the cursor stays on the list's first row.
#include "TownGame.h"

#include "FrameCapture.h"

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/MasterTable.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "GameLayer/town/Shop.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ItemTableWriter.h"

using namespace towngame;

namespace {

constexpr const char* kShopFolder = "GameLayer/town/frame";
constexpr int kShopTolerance = 16;

// Potions 1 and 2 (kind 4, 100 to buy, 50 to sell) and ring 5 (kind 24) on
// the lineup at level 0; potion 2 was seen on an earlier visit. The shop is
// open (progress flag 15); the discount runs at 30 %.
class ShopScreen : public TownTest {
protected:
    void SetUp() override
    {
        TownTest::SetUp();
        std::vector<ItemDefinitionFields> definitions(10);
        definitions[1] = {.name = "potion", .text = "<potion>", .kind = 4, .price = 100, .price2 = 50};
        definitions[2] = {.name = "ether", .text = "<ether>", .kind = 4, .price = 300, .price2 = 150};
        definitions[5] = {.name = "ring", .text = "<ring>", .kind = 24, .price = 1000, .price2 = 400};
        definitions_ = itemDefinitionFile(definitions);
        ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
        lineup_ = shopItemLineupFile({{1, 0, 10}, {2, 0, 11}, {5, 0, 12}});
        ASSERT_TRUE(masterTableGetHandler(10)(lineup_.data(), static_cast<std::int32_t>(lineup_.size())));
        progSetShopBitA(11, true);
        progSetFlag(15);
        progSetCounterA(1);
        itemGetStorage()->Clear();
        getMoneyCounter()->Set(1000);
        std::map<int, float> values = townTuning();
        values[23] = 10.0f;
        values[24] = 3.0f;
        values[223] = 30.0f;
        ASSERT_TRUE(loadTuningParams(values));
        chrGetPlayer()->SetOmoi(0, 0);
        runSetShopPurchaseCount(0);
    }
    void TearDown() override
    {
        shopClearLineupTables();
        itemGetStorage()->Clear();
        getMoneyCounter()->Set(0);
        itemResetTables();
        progSetCounterA(0);
        TownTest::TearDown();
    }
    static ShopWork& work() { return *shopGetWork(); }
    static bool untilState(std::uint32_t state)
    {
        return framesUntil([state] { return shopGetWork() != nullptr && work().state == state; });
    }
    static ::testing::AssertionResult picture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, kShopFolder, name, kShopTolerance);
    }
    // Waits for the number box, sets its count with up presses from 1 and decides.
    static bool numberBox(int ups)
    {
        if (!framesUntil([] { return VxNumberBoxGetWork() != nullptr && VxNumberBoxGetWork()->ready != 0; }))
            return false;
        frame();
        for (int i = 0; i < ups; ++i)
            press({kUsageUp});
        press({kUsageReturn});
        return framesUntil([] { return VxNumberBoxGetWork() == nullptr; });
    }
    std::vector<std::uint8_t> definitions_, lineup_;
};

TEST_F(ShopScreen, BuysByTheNumberBoxAtThePriceShownAndSellsTheLastEntry)
{
    ASSERT_TRUE(enterTown());
    chooseMainEntry(6);
    ASSERT_TRUE(framesUntil([] {
        const ShopWork* shop = shopGetWork();
        return shop != nullptr && shop->layout != nullptr && !popupAnimIsBusy(&shop->anim) &&
               tiGetLayoutState(shop->layout) != kTiLayoutOpening;
    }));
    EXPECT_EQ(startedEvents().back(), (std::pair<int, int>{0, 6}));
    frame();
    EXPECT_EQ(work().state, kShopTop);
    TiPart* omoi = tiFindLayoutPart(work().layout, "omoi_number");
    ASSERT_NE(omoi, nullptr);
    EXPECT_NE(tiIsPartHidden(omoi), 0) << "no omoi yet";
    press({kUsageReturn}); // buy; it also ends the introduction
    ASSERT_EQ(work().state, kShopBuyList);
    EXPECT_EQ(work().introductionDone, 1);
    ASSERT_EQ(work().shown.count, 2) << "items; the ring is on the accessory tab";
    frame();
    EXPECT_EQ(work().rows[0].isNew, 1);
    EXPECT_EQ(work().rows[1].isNew, 0) << "seen before";
    EXPECT_EQ(work().rows[0].price, 70) << "30 % off";
    EXPECT_TRUE(picture("shop_buy_list"));

    // Three potions for 3 x 70, the first purchase of the day: 10 omoi.
    press({kUsageReturn});
    ASSERT_TRUE(numberBox(2));
    EXPECT_EQ(boxText(), "<83 potion 3 210>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kShopBuyList));
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 1000 - 210);
    EXPECT_EQ(itemGetStorage()->GetCount(itemGetStorage()->FindById(1)), 3);
    EXPECT_EQ(chrGetPlayer()->GetOmoi(), 10u);
    EXPECT_EQ(runGetShopPurchaseCount(), 1);
    frame();
    EXPECT_EQ(tiIsPartHidden(omoi), 0) << "the purchase's omoi shows in the open shop";

    // Short of money: the keeper's notice, then the list again.
    getMoneyCounter()->Set(10);
    press({kUsageDown});
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "<87>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kShopBuyList));
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 10);

    // Sell all three: the storage's last entry; the cursor stays on row 0.
    press({kUsageBackspace});
    ASSERT_TRUE(untilState(kShopTop));
    press({kUsageDown});
    press({kUsageReturn});
    ASSERT_EQ(work().state, kShopSellList);
    ASSERT_EQ(work().shown.count, 1);
    press({kUsageReturn});
    ASSERT_TRUE(numberBox(2));
    EXPECT_EQ(boxText(), "<84 potion 3 150>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kShopSellList));
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 10 + 150);
    EXPECT_EQ(itemGetStorage()->FindById(1), -1);
    EXPECT_EQ(work().shown.count, 0);
    EXPECT_EQ(work().list.top, 0);
    EXPECT_EQ(work().list.row, 0);
    EXPECT_EQ(chrGetPlayer()->GetOmoi(), 13u);

    press({kUsageBackspace});
    ASSERT_TRUE(untilState(kShopTop));
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return shopGetWork() == nullptr; }));
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr && townState() == kTownStateMainMenu; }));
}

} // namespace
