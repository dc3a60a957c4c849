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
#include "GameLayer/blacksmith/Blacksmith.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/SystemMessageBox.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/mainMenu/Status.h"
#include "GameLayer/myRoom/EquipSetting.h"
#include "GameLayer/myRoom/ItemConsumption.h"
#include "GameLayer/training/TrainingResult.h"
#include "GameLayer/town/GachaPopups.h"
#include "GameLayer/myRoom/MainItemBox.h"
#include "GameLayer/town/Shop.h"
#include "GameLayer/town/Town.h"
#include "SystemLayer/window/Fade.h"
#include "support/TestSupport.h"

namespace {

using namespace sampleroad;
using sampledata::SampleTown;

constexpr int kTownShopEntryRow = 6;
constexpr int kTownItemsEntryRow = 5;
constexpr int kTownCompanionsEntryRow = 4;
constexpr int kCompanionsStatus = 1, kCompanionsEquipment = 2, kCompanionsItemBox = 3; // the companions list's rows
constexpr int kRightHandSlot = 2;
constexpr int kSemicolon = 51; // the pad's 0x200: the shop's next tab, the status's skill list
constexpr int kDetailsKey = 12; // I, the pad's 0x8000: an item's details
constexpr int kTownHelpEntry = 2;
constexpr int kTownSettingsEntry = 3;
constexpr int kTownTrainingEntry = 0;
constexpr int kTownBlacksmithEntry = 7;
constexpr int kStrengthTraining = 1; // the training list's first training
constexpr int kMindTraining = 2;
constexpr int kTrainingCutinStep = 2; // the daily training's step that plays its cut-in
constexpr int kGachaDraw = 4;        // the rest list's draw
constexpr int kGachaRarityDelay = 128; // frames from the guide's close to the capsule's show
constexpr int kEmberStoneRow = 3;    // the shop's fourth ware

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
    // The training, the day's end, the gacha and the blacksmith.
    int strengthBefore = -1, strengthAfter = -1, strengthShown = -1;
    std::int64_t omoiBeforeTraining = -1, omoiAfterTraining = -1, omoiShown = -1;
    int staminaBefore = -1, staminaAfter = -1;
    int ticketsBefore = -1, ticketsAfterDay = -1, ticketsAfterDraw = -1;
    int prizesBefore = -1, prizesAfter = -1;
    std::int64_t moneyAtSmith = -1, moneyAfterSmith = -1;
    int weaponLevelBefore = -1, weaponLevelAfter = -1;
    int weaponAtkBefore = -1, weaponAtkAfter = -1;
    int stonesBought = -1, stonesAfterSmith = -1;
    int abilityBefore = -1, abilityAfter = -1;
    int playerAtkBefore = -1, playerAtkAfter = -1;
    // The companions' screens.
    int ringsBought = -1, ringsStoredAfterWearing = -1, ringWorn = -1;
    int atkBefore = -1, spdBefore = -1, atkPreviewed = -1, atkAfter = -1, spdAfter = -1;
    bool statusOpened = false, skillListOpened = false, itemBoxOpened = false, detailsOpened = false;
    int activeSkills = -1; // the skill page's active list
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

// The equipment shows the state, its layout still.
bool townEquipmentIn(std::uint32_t state)
{
    const EquipSettingWork* work = mrEquipSettingGetWork();
    return work != nullptr && work->layout != nullptr && work->state == state && !popupAnimIsBusy(&work->anim) &&
           work->frames > 2;
}

// A list's entry chosen with Left or Right (the shorter way, wrapping
// nowhere), then Return, while the town shows that list.
bool townListStepTo(std::uint32_t state, int list, int entry)
{
    if (!townIn(state))
        return false;
    const MenuCursor& cursor = townGetWork()->lists[list].cursor;
    const int at = cursor.top + cursor.row;
    press(at == entry ? kReturn : at < entry ? kRight : kLeft);
    road().settle = 2;
    return at == entry;
}

// Backspace until the companions list shows again, the screen `open` closed.
std::function<bool()> backToTheCompanionsList(std::function<bool()> open)
{
    return [open] {
        if (townIn(kTownStateCharacterList) && !open())
            return true;
        if (open() && road().settle == 0) {
            press(kBackspace);
            road().settle = 10;
        }
        return false;
    };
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

// The gacha's prizes the storage holds, together.
int townStoredPrizes()
{
    return townStored(sampledata::kHerb) + townStored(sampledata::kPotion) + townStored(sampledata::kWildflowers);
}

// The training result has counted up and names the day's work.
bool trainingResultCounted()
{
    const TrainingResultWork* work = trainingResultGetWork();
    return work != nullptr && work->state == kTrainingResultSupporters && !popupAnimIsBusy(&work->anim) &&
           work->frames > 2;
}

// A gacha popup shown and still.
bool gachaPopupShown(const GachaPopupWork* work)
{
    return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
}

// The system message box shown and still.
bool systemBoxReady()
{
    const SystemMessageBoxWork* box = systemMessageBoxGetWork();
    return box != nullptr && box->layout != nullptr && box->result == 0 && !popupAnimIsBusy(&box->anim);
}

// The blacksmith in the state, past his introduction, his layout still.
bool smithIn(std::uint32_t state)
{
    const BlacksmithWork* smith = blacksmithGetWork();
    return smith != nullptr && smith->layout != nullptr && smith->introductionDone != 0 && smith->state == state &&
           !popupAnimIsBusy(&smith->anim) && smith->frames > 2;
}

// A picture once the condition holds, the frames after it settled.
Step pictureWhen(const std::string& name, std::function<bool()> ready)
{
    auto stage = std::make_shared<int>(0);
    return {"a picture of " + name, [=] {
                if (*stage == 0) {
                    if (!ready())
                        return false;
                    *stage = 1;
                    road().settle = 6;
                    return false;
                }
                snap(name);
                return true;
            }};
}

// Takes one of the chosen row of the shop's buy list (decide, one, yes),
// notes how many of the item the storage then holds, and leaves the shop.
std::vector<Step> townBuyOneAndLeave(const std::string& what, int item, int TownSeen::*held)
{
    return {
        {what, [] {
             press(kReturn);
             return true;
         }},
        {what + ": the number box", townNumberBoxReady},
        {what + ": one", [] {
             press(kReturn);
             return true;
         }},
        {what + ": yes", AnswerYes{}},
        {what + " bought", [item, held] {
             if (!townShopIn(kShopBuyList))
                 return false;
             g_townSeen.*held = townStored(item);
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
    };
}

// From the system list: a day's training (Strength) from the training list
// (its plate and its grade's cut-in pictured), its result, the day's end
// with its gacha ticket and the daybreak (pictured); a draw from the rest
// list with that ticket (the capsule's plate pictured); an ember stone from
// the shop; the blacksmith strengthens the weapon and sets the stone in its
// slot.
std::vector<Step> townWorkshopsRoad()
{
    std::vector<Step> steps = {
        {"back to the main menu", [] {
             if (townIn(kTownStateMainMenu))
                 return true;
             if (townIn(kTownStateSystemList))
                 press(kBackspace);
             road().settle = 4;
             return false;
         }},
        {"what the traveller holds before training",
         [] {
             PC_CHR* player = chrGetPlayer();
             g_townSeen.strengthBefore = player->GetStrength();
             g_townSeen.omoiBeforeTraining = static_cast<std::int64_t>(player->GetOmoi());
             g_townSeen.staminaBefore = player->GetStamina();
             g_townSeen.ticketsBefore = runGetTownStock();
             return true;
         }},
        {"the training list", [] { return townListTo(kTownListMain, kTownTrainingEntry); }},
        // The list, its second training chosen: its picture shows above.
        {"mind", [] {
             if (!townIn(kTownStateTrainingList))
                 return false;
             const MenuCursor& cursor = townGetWork()->lists[kTownListTraining].cursor;
             if (cursor.top + cursor.row == kMindTraining)
                 return true;
             press(kRight);
             road().settle = 2;
             return false;
         }},
        pictureWhen("sample_town_training_list", [] { return townIn(kTownStateTrainingList); }),
        {"strength", [] { return townListTo(kTownListTraining, kStrengthTraining); }},
        // The training's animation and its cut-in go on with decide: the
        // training's plate, then its grade's cut-in below it (pictured once
        // it has slid in, before decide may move it on).
        {"the training's cut-in", [] {
             const TownWork* work = townGetWork();
             return townIn(kTownStateTrainingAnimation) && work->activityStep == kTrainingCutinStep &&
                    work->activity.phase == 0 && work->activity.phaseFrames >= 24;
         }},
        {"a picture of the training", [] {
             snap("sample_town_training");
             return true;
         }},
        {"the training", [] {
             if (trainingResultGetWork() != nullptr)
                 return true;
             if (townIn(kTownStateTrainingAnimation) && road().frames % 20 == 0)
                 press(kReturn);
             return false;
         }},
        {"what the training result shows",
         [] {
             if (!trainingResultCounted())
                 return false;
             const TrainingResultWork* work = trainingResultGetWork();
             g_townSeen.strengthShown = static_cast<int>(work->shown[0]);
             g_townSeen.omoiShown = work->shown[kTrainingResultCounters - 1];
             g_townSeen.strengthAfter = chrGetPlayer()->GetStrength();
             g_townSeen.omoiAfterTraining = static_cast<std::int64_t>(chrGetPlayer()->GetOmoi());
             g_townSeen.staminaAfter = chrGetPlayer()->GetStamina();
             road().settle = 6;
             return true;
         }},
        {"a picture of the training result", [] {
             snap("sample_town_training_result");
             return true;
         }},
        {"the result's messages", [] {
             if (trainingResultGetWork() == nullptr)
                 return true;
             if (road().frames % 20 == 0)
                 press(kReturn);
             return false;
         }},
        pictureWhen("sample_town_day_end", [] { return townIn(kTownStateDayEndMessage) && questionBoxReady(); }),
        {"the day's ticket", [] {
             g_townSeen.ticketsAfterDay = runGetTownStock();
             press(kReturn);
             return true;
         }},
        // The daybreak's plate over the town, its sun risen.
        pictureWhen("sample_town_daybreak",
                    [] {
                        const TownWork* work = townGetWork();
                        return townIn(kTownStateDaybreak) && work->animationA.started != 0 && work->frames >= 50;
                    }),
        {"the next morning", decideUntil([] { return townIn(kTownStateMainMenu); })},
        // The gacha, from the rest list.
        {"the rest list", [] { return townListTo(kTownListMain, kTownRestEntry); }},
        {"the draw", [] {
             if (!townIn(kTownStateRestList))
                 return false;
             g_townSeen.prizesBefore = townStoredPrizes();
             return townListTo(kTownListRest, kGachaDraw);
         }},
        pictureWhen("sample_town_gacha_select", [] {
            const GachaSelectWork* select = gachaSelectGetWork();
            return select != nullptr && select->layout != nullptr && !popupAnimIsBusy(&select->anim);
        }),
        {"draw once", [] {
             press(kReturn);
             return true;
         }},
        pictureWhen("sample_town_gacha_guide", [] { return gachaPopupShown(gachaGuideGetWork()); }),
        {"open the capsule", [] {
             press(kReturn);
             return true;
         }},
        // The capsule's plate, slid in over the machine's 30 frames into its show.
        pictureWhen("sample_town_gacha_capsule", [] {
            const TownWork* work = townGetWork();
            return townIn(kTownStateGachaDraws) && work->animationB.started != 0 &&
                   work->activityFrames >= work->activity.guideClosedAt + kGachaRarityDelay + 30;
        }),
        pictureWhen("sample_town_gacha_prize", [] { return gachaPopupShown(gachaItemGetWork()) && systemBoxReady(); }),
        {"take the prize", [] {
             press(kReturn);
             return true;
         }},
        {"what the draw gave", [] {
             if (!townIn(kTownStateRestList))
                 return false;
             g_townSeen.ticketsAfterDraw = runGetTownStock();
             g_townSeen.prizesAfter = townStoredPrizes();
             press(kBackspace);
             return true;
         }},
        // An ember stone, a material, from the shop.
        {"the shop again", [] {
             if (!townIn(kTownStateMainMenu))
                 return false;
             return townListTo(kTownListMain, kTownShopEntryRow);
         }},
        {"buy", [] {
             if (!townShopIn(kShopTop))
                 return false;
             press(kReturn);
             return true;
         }},
        {"down to the ember stone", [] {
             if (!townShopIn(kShopBuyList))
                 return false;
             const ShopWork* shop = shopGetWork();
             if (shop->list.top + shop->list.row == kEmberStoneRow)
                 return true;
             press(kDown);
             road().settle = 2;
             return false;
         }},
    };
    const std::vector<Step> stone =
        townBuyOneAndLeave("the ember stone", sampledata::kEmberStone, &TownSeen::stonesBought);
    steps.insert(steps.end(), stone.begin(), stone.end());
    const std::vector<Step> smith = {
        // The blacksmith.
        {"the blacksmith", [] {
             if (!townIn(kTownStateMainMenu))
                 return false;
             return townListTo(kTownListMain, kTownBlacksmithEntry);
         }},
        {"the weapon before", [] {
             if (!smithIn(kBlacksmithTop))
                 return false;
             const ItemRecord& weapon = chrGetPlayer()->GetWeapon();
             g_townSeen.moneyAtSmith = getMoneyCounter()->GetAmount();
             g_townSeen.weaponLevelBefore = weapon.GetLevel();
             g_townSeen.weaponAtkBefore = weapon.GetAtk();
             road().settle = 6;
             return true;
         }},
        {"a picture of the blacksmith", [] {
             snap("sample_town_blacksmith");
             return true;
         }},
        {"strengthen the weapon", [] {
             press(kReturn);
             return true;
         }},
        pictureWhen("sample_town_blacksmith_question", [] { return smithIn(kBlacksmithStrengthenAsk) && questionBoxReady(); }),
        {"strengthen: yes", AnswerYes{}},
        pictureWhen("sample_town_blacksmith_strengthened",
                    [] { return smithIn(kBlacksmithStrengthenResult) && questionBoxReady(); }),
        {"its OK", [] {
             press(kReturn);
             return true;
         }},
        {"the weapon after", [] {
             if (!smithIn(kBlacksmithTop))
                 return false;
             const ItemRecord& weapon = chrGetPlayer()->GetWeapon();
             g_townSeen.moneyAfterSmith = getMoneyCounter()->GetAmount();
             g_townSeen.weaponLevelAfter = weapon.GetLevel();
             g_townSeen.weaponAtkAfter = weapon.GetAtk();
             g_townSeen.abilityBefore = weapon.GetAbility(0, false);
             g_townSeen.playerAtkBefore = chrGetPlayer()->GetAtk();
             return true;
         }},
        // The ember stone into the weapon's slot.
        {"down to the slot", [] {
             const BlacksmithWork* smith = blacksmithGetWork();
             if (smith->top.top + smith->top.row == 1)
                 return true;
             press(kDown);
             road().settle = 2;
             return false;
         }},
        pictureWhen("sample_town_blacksmith_slot", [] { return smithIn(kBlacksmithTop); }),
        {"the slot's materials", [] {
             press(kReturn);
             return true;
         }},
        pictureWhen("sample_town_blacksmith_materials", [] { return smithIn(kBlacksmithMaterials); }),
        {"the ember stone as the material", [] {
             press(kReturn);
             return true;
         }},
        {"set it: yes", AnswerYes{}},
        pictureWhen("sample_town_blacksmith_edge", [] { return smithIn(kBlacksmithAttachResult) && questionBoxReady(); }),
        {"the edge's OK", [] {
             press(kReturn);
             return true;
         }},
        {"the weapon with its edge", [] {
             if (smithIn(kBlacksmithPartyNotice) && questionBoxReady())
                 press(kReturn);
             if (!smithIn(kBlacksmithTop))
                 return false;
             g_townSeen.abilityAfter = chrGetPlayer()->GetWeapon().GetAbility(0, false);
             g_townSeen.playerAtkAfter = chrGetPlayer()->GetAtk();
             g_townSeen.stonesAfterSmith = townStored(sampledata::kEmberStone);
             press(kBackspace);
             return true;
         }},
        {"back in the town", [] { return townIn(kTownStateMainMenu) && blacksmithGetWork() == nullptr; }},
    };
    steps.insert(steps.end(), smith.begin(), smith.end());
    return steps;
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
        {"the accessories' tab", [] {
             press(kSemicolon);
             road().settle = 2;
             return true;
         }},
        {"the accessories", [] {
             if (!townShopIn(kShopBuyList) || shopGetWork()->tab != kShopTabAccessories)
                 return false;
             road().settle = 6;
             return true;
         }},
        {"a picture of the accessories", [] {
             snap("sample_town_shop_accessories");
             return true;
         }},
    };
    steps.insert(steps.end(), leave.begin(), leave.end());
    const std::vector<Step> ring = townBuyOneAndLeave("the ring", sampledata::kCopperRing, &TownSeen::ringsBought);
    steps.insert(steps.end(), ring.begin(), ring.end());
    const std::vector<Step> items = {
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
        // The reaction's plate at the top right, its emblem's hops over.
        pictureWhen("sample_town_reaction", [] {
            const ItemConsumptionWork* work = mrItemConsumptionGetWork();
            return work != nullptr && work->reactionAnim.step == 2 && work->reactionAnim.frames >= 40;
        }),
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
        // The companions' screens: the item box (the ring in the storage),
        // the ring worn on the right hand, the status with it.
        {"the town's companions entry",
         [] { return townListStepTo(kTownStateMainMenu, kTownListMain, kTownCompanionsEntryRow); }},
        {"the companions list's item box",
         [] { return townListStepTo(kTownStateCharacterList, kTownListCharacter, kCompanionsItemBox); }},
        {"the item box", [] {
             const MainItemBoxWork* work = mainItemBoxGetWork();
             if (work == nullptr || work->layout == nullptr || work->state != kItemBoxSide ||
                 popupAnimIsBusy(&work->anim) || work->frames < 2)
                 return false;
             g_townSeen.itemBoxOpened = true;
             road().settle = 6;
             return true;
         }},
        {"a picture of the item box", [] {
             snap("sample_town_item_box");
             return true;
         }},
        {"out of the item box", backToTheCompanionsList([] { return mainItemBoxGetWork() != nullptr; })},
        {"the companions list's equipment",
         [] { return townListStepTo(kTownStateCharacterList, kTownListCharacter, kCompanionsEquipment); }},
        {"the equipment's slots", [] {
             if (!townEquipmentIn(kEquipSlots))
                 return false;
             g_townSeen.atkBefore = chrGetPlayer()->GetAtk();
             g_townSeen.spdBefore = chrGetPlayer()->GetSpd();
             road().settle = 4;
             return true;
         }},
        {"a picture of the equipment", [] {
             snap("sample_town_equipment");
             return true;
         }},
        {"down to the right hand", [] {
             if (mrEquipSettingGetWork()->slotCursor.row == kRightHandSlot)
                 return true;
             press(kDown);
             road().settle = 2;
             return false;
         }},
        {"the right hand's candidates", [] {
             press(kReturn);
             return true;
         }},
        {"down to the ring", [] {
             if (!townEquipmentIn(kEquipCandidates))
                 return false;
             const EquipSettingWork* work = mrEquipSettingGetWork();
             if (work->listCursor.top + work->listCursor.row == 1) {
                 g_townSeen.atkPreviewed = work->previewValues[0];
                 road().settle = 6;
                 return true;
             }
             press(kDown);
             road().settle = 2;
             return false;
         }},
        {"a picture of the ring's preview", [] {
             snap("sample_town_equipment_ring");
             return true;
         }},
        {"the ring's details", [] {
             press(kDetailsKey);
             return true;
         }},
        {"the details shown", [] {
             if (mrEquipSettingGetWork()->infoLink.open == 0)
                 return false;
             g_townSeen.detailsOpened = true;
             road().settle = 20;
             return true;
         }},
        {"a picture of the ring's details", [] {
             snap("sample_town_equipment_details");
             return true;
         }},
        {"the details closed", [] {
             if (mrEquipSettingGetWork()->infoLink.open == 0 && townEquipmentIn(kEquipCandidates))
                 return true;
             if (road().settle == 0) {
                 press(kBackspace);
                 road().settle = 10;
             }
             return false;
         }},
        {"wear the ring", [] {
             press(kReturn);
             road().settle = 4;
             return true;
         }},
        {"what wearing it changed",
         [] {
             if (!townEquipmentIn(kEquipSlots))
                 return false;
             const ItemRecord* worn = chrGetPlayer()->GetAccessory(kRightHandSlot);
             g_townSeen.ringWorn = worn != nullptr ? worn->id : 0;
             g_townSeen.atkAfter = chrGetPlayer()->GetAtk();
             g_townSeen.spdAfter = chrGetPlayer()->GetSpd();
             g_townSeen.ringsStoredAfterWearing = townStored(sampledata::kCopperRing);
             road().settle = 4;
             return true;
         }},
        {"a picture of the ring worn", [] {
             snap("sample_town_equipment_worn");
             return true;
         }},
        {"out of the equipment", backToTheCompanionsList([] { return mrEquipSettingGetWork() != nullptr; })},
        {"the companions list's status",
         [] { return townListStepTo(kTownStateCharacterList, kTownListCharacter, kCompanionsStatus); }},
        {"the status screen", [] {
             const StatusWork* work = statusGetWork();
             if (work == nullptr || work->layout == nullptr || work->state != kStatusOverview ||
                 popupAnimIsBusy(&work->anim) || work->frames < 2)
                 return false;
             g_townSeen.statusOpened = true;
             road().settle = 6;
             return true;
         }},
        {"a picture of the status screen", [] {
             snap("sample_town_status");
             return true;
         }},
        {"the skills' page", [] {
             press(kSemicolon);
             return true;
         }},
        {"the skill list", [] {
             const StatusWork* work = statusGetWork();
             if (work->state != kStatusSkillList || popupAnimIsBusy(&work->anim) || work->frames < 2)
                 return false;
             g_townSeen.skillListOpened = true;
             return true;
         }},
        // The other list, the active skills, where the traveller's Mend stands.
        {"the active skills", [] {
             const StatusWork* work = statusGetWork();
             if (work->shownList == 1) {
                 g_townSeen.activeSkills = work->activeSkills.count;
                 road().settle = 6;
                 return true;
             }
             press(kSemicolon);
             road().settle = 4;
             return false;
         }},
        {"a picture of the skill list", [] {
             snap("sample_town_status_skills");
             return true;
         }},
        {"back to the status", [] {
             press(kBackspace);
             return true;
         }},
        {"the status again", [] {
             const StatusWork* work = statusGetWork();
             return work->state == kStatusOverview && !popupAnimIsBusy(&work->anim) && work->frames > 2;
         }},
        {"out of the status screen", backToTheCompanionsList([] { return statusGetWork() != nullptr; })},
        {"back to the main menu", [] {
             if (townIn(kTownStateMainMenu))
                 return true;
             if (townIn(kTownStateCharacterList) && road().settle == 0) {
                 press(kBackspace);
                 road().settle = 10;
             }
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
    };
    steps.insert(steps.end(), items.begin(), items.end());
    for (Step& step : townWorkshopsRoad())
        steps.push_back(std::move(step));
    steps.push_back({"the end", [] {
                         libWinRequestQuit();
                         return true;
                     }});
    return steps;
}

// The town's first visit opens the shop, whose first visit fills the purse.
// In the shop a herb is bought (the money falls by its price, the storage
// holds it) and sold again (the money rises by what the shop pays, the
// storage is empty); wildflowers bought there are given on the item screen
// as a present, which the traveller likes (its reaction pictured; heart and
// omoi rise, the flowers are gone). A day's training raises the strength by what its result shows;
// the day's gacha ticket draws a prize into the storage; the blacksmith
// strengthens the weapon for his price and sets an ember stone bought in
// the shop into its slot. A ring bought in the shop is worn on the
// equipment screen.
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
    // A day's training raises the strength by the gain its result shows
    // (the training's value, more for a training that went well), adds its
    // omoi and tires the traveller; the day's end gives a gacha ticket.
    EXPECT_GE(g_townSeen.strengthShown, sampledata::SampleWorkshops::kTrainingGain);
    EXPECT_EQ(g_townSeen.strengthAfter, g_townSeen.strengthBefore + g_townSeen.strengthShown);
    EXPECT_GT(g_townSeen.omoiShown, 0);
    EXPECT_EQ(g_townSeen.omoiAfterTraining, g_townSeen.omoiBeforeTraining + g_townSeen.omoiShown);
    EXPECT_EQ(g_townSeen.staminaAfter, g_townSeen.staminaBefore + sampledata::SampleWorkshops::kTrainingTiredness);
    EXPECT_EQ(g_townSeen.ticketsAfterDay, g_townSeen.ticketsBefore + 1);
    // A draw takes the ticket and stores one prize.
    EXPECT_EQ(g_townSeen.ticketsAfterDraw, g_townSeen.ticketsAfterDay - 1);
    EXPECT_EQ(g_townSeen.prizesAfter, g_townSeen.prizesBefore + 1);
    // The blacksmith's first level costs its price and adds a point of ATK.
    EXPECT_EQ(g_townSeen.moneyAfterSmith, g_townSeen.moneyAtSmith - sampledata::SampleWorkshops::kStrengthenPrice);
    EXPECT_EQ(g_townSeen.weaponLevelBefore, 0);
    EXPECT_EQ(g_townSeen.weaponLevelAfter, 1);
    EXPECT_EQ(g_townSeen.weaponAtkAfter, g_townSeen.weaponAtkBefore + 1);
    // The ember stone bought in the shop goes into the weapon's slot: the
    // stone is used up and its edge adds to the traveller's ATK.
    EXPECT_EQ(g_townSeen.stonesBought, 1);
    EXPECT_EQ(g_townSeen.stonesAfterSmith, 0);
    EXPECT_EQ(g_townSeen.abilityBefore, 0);
    EXPECT_EQ(g_townSeen.abilityAfter, sampledata::SampleWorkshops::kEmberEdge);
    EXPECT_EQ(g_townSeen.playerAtkAfter, g_townSeen.playerAtkBefore + sampledata::SampleWorkshops::kEmberEdgeAtk);
    // Where the supporters stand on the training list is drawn each morning,
    // and with them the training's gains; the prize is drawn too.
    lookOnly({"sample_town_training_list", "sample_town_training_result", "sample_town_gacha_capsule",
              "sample_town_gacha_prize"});
    // The companions' screens: the ring bought in the shop, previewed and
    // worn on the right hand, leaves the storage and raises the attack and
    // the speed by its values; the status (pictured) opens with them.
    EXPECT_TRUE(g_townSeen.statusOpened);
    EXPECT_TRUE(g_townSeen.skillListOpened);
    EXPECT_EQ(g_townSeen.activeSkills, 1) << "the traveller's Mend on the skill page's active list";
    EXPECT_EQ(g_townSeen.ringsBought, 1);
    EXPECT_EQ(g_townSeen.atkPreviewed, g_townSeen.atkBefore + SampleTown::kRingAtk);
    EXPECT_EQ(g_townSeen.ringWorn, sampledata::kCopperRing);
    EXPECT_EQ(g_townSeen.ringsStoredAfterWearing, 0);
    EXPECT_EQ(g_townSeen.atkAfter, g_townSeen.atkBefore + SampleTown::kRingAtk);
    EXPECT_EQ(g_townSeen.spdAfter, g_townSeen.spdBefore + SampleTown::kRingSpd);
    EXPECT_TRUE(g_townSeen.itemBoxOpened);
    EXPECT_TRUE(g_townSeen.detailsOpened);
    expectPictures(32);
}

} // namespace
