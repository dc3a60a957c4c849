// Road 6 on the sample data: the town's facilities played with keys, each
// changing what the player holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SampleContent.h"
#include "SampleDungeon.h"
#include "SampleRoad.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/myRoom/ItemConsumption.h"
#include "GameLayer/town/Shop.h"
#include "GameLayer/town/Town.h"
#include "SystemLayer/window/Fade.h"
#include "support/TestSupport.h"

namespace {

using namespace sampleroad;
using sampledata::SampleTown;

constexpr int kTownShopEntryRow = 6;
constexpr int kTownItemsEntryRow = 5;
constexpr int kTownHelpEntry = 2;
constexpr int kTownSettingsEntry = 3;

// The help list shows its rows, its layout still.
bool helpListReady()
{
    const GameHelpWork* work = gamehelpGetWork();
    if (work == nullptr || work->layout == nullptr || work->state != kGameHelpList || popupAnimIsBusy(&work->anim) ||
        work->frames < 2 || !fadeIsIdle(6))
        return false;
    road().settle = 4;
    return true;
}

// What the road saw of the town.
struct TownSeen {
    bool shopOpenFlag = false;
    std::int64_t moneyBefore = -1, moneyAtFirst = -1;
    std::int64_t moneyAfterBuying = -1, moneyAfterSelling = -1;
    int herbsAfterBuying = -1, herbsAfterSelling = -1;
    int flowersBought = -1, flowersAfterGiving = -1;
    int heartBefore = -1, heartAfter = -1;
    std::int64_t omoiBefore = -1, omoiAfter = -1;
    int helpRows = -1, helpFirstTopic = -1;
    bool helpNewBefore = false, helpNewAfter = true, optionsOpened = false;
};
TownSeen g_townSeen;

int townStored(int item)
{
    const ItemBox* storage = itemGetStorage();
    const int at = storage->FindById(static_cast<std::uint16_t>(item));
    return at >= 0 ? storage->GetCount(at) : 0;
}

int townStoredHerbs() { return townStored(sampledata::kHerb); }

// The item screen shows its list, its layout still.
bool townItemsIn(std::uint32_t state)
{
    const ItemConsumptionWork* items = mrItemConsumptionGetWork();
    return items != nullptr && items->layout != nullptr && items->state == state && !popupAnimIsBusy(&items->anim) &&
           items->frames > 2;
}

// The shop shows its state, its introduction over and its layout still.
bool townShopIn(std::uint32_t state)
{
    const ShopWork* shop = shopGetWork();
    return shop != nullptr && shop->layout != nullptr && shop->state == state && shop->introductionDone != 0 &&
           !popupAnimIsBusy(&shop->anim) && shop->frames > 2;
}

// The number box has opened and takes keys.
bool townNumberBoxReady()
{
    const VxNumberBoxWork* box = VxNumberBoxGetWork();
    return box != nullptr && box->ready != 0 && box->closed == 0 && !popupAnimIsBusy(&box->anim);
}

// In a shop list (pictured), the first row is bought or sold: the number
// box's one piece (pictured), then yes to the question; the list again.
std::vector<Step> townTradeFirstRow(const char* what, std::uint32_t list, const std::string& picture)
{
    return {
        {std::string(what) + ": the list", [list] { return townShopIn(list); }},
        {std::string(what) + ": a picture of the list", [picture] {
             snap(picture + "_list");
             return true;
         }},
        {std::string(what) + ": the first row", [] {
             press(kReturn);
             return true;
         }},
        {std::string(what) + ": the number box", [] {
             if (!townNumberBoxReady())
                 return false;
             road().settle = 6;
             return true;
         }},
        {std::string(what) + ": a picture of the number box", [picture] {
             snap(picture);
             return true;
         }},
        {std::string(what) + ": one", [] {
             press(kReturn);
             return true;
         }},
        {std::string(what) + ": yes", AnswerYes{}},
        {std::string(what) + ": the list again", [list] { return townShopIn(list); }},
    };
}

std::vector<Step> townFacilitiesRoad()
{
    std::vector<Step> steps = newGameIntoTown(false);
    const std::vector<Step> town = {
        {"what the town's set-up gave",
         [] {
             g_townSeen.shopOpenFlag = progTestFlag(SampleTown::kShopOpenFlag) != 0;
             g_townSeen.moneyBefore = getMoneyCounter()->GetAmount();
             return true;
         }},
        {"the town's shop entry", [] { return townListTo(kTownListMain, kTownShopEntryRow); }},
        {"the shop's top menu", [] { return townShopIn(kShopTop); }},
        {"what the shop's welcome gave",
         [] {
             g_townSeen.moneyAtFirst = getMoneyCounter()->GetAmount();
             return true;
         }},
        {"a picture of the shop", [] {
             snap("sample_town_shop");
             return true;
         }},
        {"buy", [] {
             press(kReturn);
             return true;
         }},
    };
    steps.insert(steps.end(), town.begin(), town.end());
    for (Step& step : townTradeFirstRow("buying", kShopBuyList, "sample_town_shop_buy"))
        steps.push_back(std::move(step));
    const std::vector<Step> sell = {
        {"what buying changed",
         [] {
             g_townSeen.moneyAfterBuying = getMoneyCounter()->GetAmount();
             g_townSeen.herbsAfterBuying = townStoredHerbs();
             return true;
         }},
        {"back to the top menu", [] {
             press(kBackspace);
             return true;
         }},
        {"down to sell", [] {
             if (!townShopIn(kShopTop))
                 return false;
             press(kDown);
             return true;
         }},
        {"sell", [] {
             const ShopWork* shop = shopGetWork();
             if (shop->menu.top + shop->menu.row != 1)
                 return false;
             press(kReturn);
             return true;
         }},
    };
    steps.insert(steps.end(), sell.begin(), sell.end());
    for (Step& step : townTradeFirstRow("selling", kShopSellList, "sample_town_shop_sell"))
        steps.push_back(std::move(step));
    const std::vector<Step> leave = {
        {"what selling changed",
         [] {
             g_townSeen.moneyAfterSelling = getMoneyCounter()->GetAmount();
             g_townSeen.herbsAfterSelling = townStoredHerbs();
             return true;
         }},
        {"back to the top menu again", [] {
             press(kBackspace);
             return true;
         }},
        {"up to buy", [] {
             if (!townShopIn(kShopTop))
                 return false;
             const ShopWork* shop = shopGetWork();
             if (shop->menu.top + shop->menu.row == 0)
                 return true;
             press(kUp);
             return false;
         }},
        {"buy again", [] {
             press(kReturn);
             return true;
         }},
        {"down to the wildflowers", [] {
             if (!townShopIn(kShopBuyList))
                 return false;
             const ShopWork* shop = shopGetWork();
             if (shop->list.top + shop->list.row == 2)
                 return true;
             press(kDown);
             road().settle = 2;
             return false;
         }},
        {"the wildflowers", [] {
             press(kReturn);
             return true;
         }},
        {"the wildflowers: the number box", townNumberBoxReady},
        {"the wildflowers: one", [] {
             press(kReturn);
             return true;
         }},
        {"the wildflowers: yes", AnswerYes{}},
        {"the wildflowers bought", [] {
             if (!townShopIn(kShopBuyList))
                 return false;
             g_townSeen.flowersBought = townStored(sampledata::kWildflowers);
             return true;
         }},
        {"out of the shop", [] {
             if (townIn(kTownStateMainMenu) && shopGetWork() == nullptr)
                 return true;
             const ShopWork* shop = shopGetWork();
             if (shop != nullptr && !popupAnimIsBusy(&shop->anim) && shop->frames > 2 &&
                 (shop->state == kShopTop || shop->state == kShopBuyList))
                 press(kBackspace);
             road().settle = 4;
             return false;
         }},
        {"the town's items entry", [] { return townListTo(kTownListMain, kTownItemsEntryRow); }},
        {"the item screen's presents",
         [] {
             if (!townItemsIn(kConsumptionList) || mrItemConsumptionGetWork()->tab != 0)
                 return false;
             g_townSeen.heartBefore = chrGetPlayer()->GetHeart();
             g_townSeen.omoiBefore = static_cast<std::int64_t>(chrGetPlayer()->GetOmoi());
             return true;
         }},
        {"a picture of the presents", [] {
             snap("sample_town_items");
             return true;
         }},
        {"give the wildflowers", [] {
             press(kReturn);
             return true;
         }},
        {"give: yes", AnswerYes{}},
        {"the reaction's message", [] {
             if (!townItemsIn(kConsumptionWait) || !questionBoxReady())
                 return false;
             road().settle = 4;
             return true;
         }},
        {"a picture of the reaction", [] {
             snap("sample_town_present");
             return true;
         }},
        {"its OK", [] {
             press(kReturn);
             return true;
         }},
        {"what the present changed",
         [] {
             if (!townItemsIn(kConsumptionList))
                 return false;
             g_townSeen.heartAfter = chrGetPlayer()->GetHeart();
             g_townSeen.omoiAfter = static_cast<std::int64_t>(chrGetPlayer()->GetOmoi());
             g_townSeen.flowersAfterGiving = townStored(sampledata::kWildflowers);
             return true;
         }},
        {"out of the item screen", [] {
             if (townIn(kTownStateMainMenu) && mrItemConsumptionGetWork() == nullptr)
                 return true;
             if (townItemsIn(kConsumptionList))
                 press(kBackspace);
             road().settle = 4;
             return false;
         }},
        // The system list's help and settings.
        {"the town's system entry", [] { return townListTo(kTownListMain, kTownSystemEntry); }},
        {"the system list's help",
         [] { return townIn(kTownStateSystemList) && townListTo(kTownListSystem, kTownHelpEntry); }},
        {"the help list", [] {
             if (!helpListReady())
                 return false;
             g_townSeen.helpRows = gamehelpGetWork()->rowCount;
             g_townSeen.helpFirstTopic = gamehelpGetWork()->rows[0].topic;
             g_townSeen.helpNewBefore = helpShowsNew(0);
             return true;
         }},
        {"a picture of the help list", [] {
             snap("sample_town_help");
             return true;
         }},
        {"the first topic is read", [] {
             press(kReturn);
             road().settle = 4;
             return true;
         }},
        {"back in the help list", [] {
             if (!helpListReady())
                 return false;
             g_townSeen.helpNewAfter = helpShowsNew(0);
             press(kBackspace);
             return true;
         }},
        {"the system list's settings",
         [] { return townIn(kTownStateSystemList) && townListTo(kTownListSystem, kTownSettingsEntry); }},
        {"the options screen", [] {
             const OptionWork* work = optionGetWork();
             if (work == nullptr || work->layout == nullptr || work->state != kOptionList ||
                 popupAnimIsBusy(&work->anim) || !fadeIsIdle(6))
                 return false;
             g_townSeen.optionsOpened = true;
             road().settle = 10;
             return true;
         }},
        {"a picture of the options screen", [] {
             snap("sample_town_options");
             return true;
         }},
        {"out of the options screen", [] {
             press(kBackspace);
             return true;
         }},
        {"back in the system list", [] { return townIn(kTownStateSystemList) && optionGetWork() == nullptr; }},
        {"the end", [] {
             libWinRequestQuit();
             return true;
         }},
    };
    steps.insert(steps.end(), leave.begin(), leave.end());
    return steps;
}

// The town's first visit opens the shop, whose first visit fills the purse.
// In the shop a herb is bought (the money falls by its price, the storage
// holds it) and sold again (the money rises by what the shop pays, the
// storage is empty); wildflowers bought there are given on the item screen
// as a present, which the traveller likes (heart and omoi rise, the flowers
// are gone).
TEST(SampleRoad, TheTownsShopBuysAndSellsAndAPresentIsGiven)
{
    g_townSeen = TownSeen{};
    testsupport::TempDir root;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), townFacilitiesRoad(), &exitCode));
    EXPECT_EQ(exitCode, 0);

    EXPECT_TRUE(g_townSeen.shopOpenFlag);
    EXPECT_EQ(g_townSeen.moneyBefore, 0);
    EXPECT_EQ(g_townSeen.moneyAtFirst, SampleTown::kPurse);
    EXPECT_EQ(g_townSeen.moneyAfterBuying, SampleTown::kPurse - SampleTown::kHerbPrice);
    EXPECT_EQ(g_townSeen.herbsAfterBuying, 1);
    EXPECT_EQ(g_townSeen.moneyAfterSelling, SampleTown::kPurse - SampleTown::kHerbPrice + SampleTown::kHerbSellPrice);
    EXPECT_EQ(g_townSeen.herbsAfterSelling, 0);
    EXPECT_EQ(g_townSeen.flowersBought, 1);
    EXPECT_EQ(g_townSeen.flowersAfterGiving, 0);
    EXPECT_EQ(g_townSeen.heartAfter, g_townSeen.heartBefore + SampleTown::kLikedHeart);
    EXPECT_EQ(g_townSeen.omoiAfter, g_townSeen.omoiBefore + SampleTown::kLikedOmoi);
    // The system list's help lists the sample's topics, open from the
    // first, each new until it is read; its settings open the options screen.
    EXPECT_EQ(g_townSeen.helpRows, 6);
    EXPECT_EQ(g_townSeen.helpFirstTopic, 1);
    EXPECT_TRUE(g_townSeen.helpNewBefore);
    EXPECT_FALSE(g_townSeen.helpNewAfter);
    EXPECT_TRUE(g_townSeen.optionsOpened);
    expectPictures(32);
}

} // namespace
