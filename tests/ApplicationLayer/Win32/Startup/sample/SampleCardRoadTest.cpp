// Road 5 on the sample data: the card layer, from its title to a deck built
// from the starter cards, two duels against the ferryman, one lost and one
// won, and a look at the card shop's packs. The program starts with its
// switch "--cards", as a player starts the card game: the boot leads to the
// card title.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleContent.h"
#include "SampleRoad.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/adv/AdvTalk.h"
#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxWorldmap.h"
#include "GameLayer/cards/battle/DeckEditor.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/DeckPart.h"
#include "GameLayer/cards/battle/SavePart.h"
#include "GameLayer/cards/battle/TitlePart.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/facility/VxBasemap.h"
#include "GameLayer/cards/facility/VxCardshop.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardScreenLayouts.h"
#include "support/TestSupport.h"

namespace {

using namespace sampleroad;
using sampledata::SampleCardGame;
using sampledata::SampleCardShop;

constexpr int kSpace = 44; // the pad's 0x4000: the world map's deck button, the editor's add
constexpr int kKeyB = 5;    // the pad's start: the battle's surrender
constexpr int kKeyI = 12;   // the pad's 0x8000: the world map's base button

std::vector<std::string> g_notices;
std::vector<std::string> g_lines;       // the starter scene's lines
std::int32_t g_ownedAfterScene = -1;    // copies of each starter card held after the scene (-1: not all alike)
std::uint32_t g_savedDeckCount = 0;     // deck 0's cards once back on the world map

bool worldMapTakesInput()
{
    return partGetCurrent() == kPartWorldMap && vxWorldmapGetWork() != nullptr &&
           vxWorldmapGetWork()->inputEnabled != 0;
}

bool deckIn(const char* state) { return deckGetWork() != nullptr && std::string(deckPartStateName()) == state; }

bool cardTitleIn(const char* state)
{
    return titlePartGetWork() != nullptr && std::string(titlePartStateName()) == state;
}

// The notice the card title's message box shows, "" for none.
std::string cardTitleBox()
{
    const TitleMainData* title = titlePartGetWork();
    const SysMessBox& box = title->box;
    return box.window != nullptr ? std::string(box.window->mainItem.text) : std::string();
}

std::vector<Step> cardTitleToWorldMap()
{
    return {
        {"the card title asks for start",
         [] {
             if (!cardTitleIn("PressStart"))
                 return false;
             road().settle = 10;
             return true;
         }},
        {"a picture of the card title", [] { snap("sample_card_title"); return true; }},
        {"start", [] { press(kReturn); return true; }},
        {"the first start's button",
         [] {
             if (!cardTitleIn("FirstWait"))
                 return false;
             road().settle = 10;
             return true;
         }},
        {"the new game", [] { press(kReturn); return true; }},
        {"the first notice",
         [] {
             if (!cardTitleIn("WaitNotice1") || cardTitleBox().empty())
                 return false;
             road().settle = 12;
             return true;
         }},
        {"a picture of the first notice",
         [] {
             g_notices.push_back(cardTitleBox());
             snap("sample_card_title_notice");
             return true;
         }},
        {"on to the second", [] { press(kReturn); return true; }},
        {"the second notice, then the world map",
         [] {
             if (partGetCurrent() == kPartWorldMap)
                 return true;
             if (cardTitleIn("WaitNotice2") && !cardTitleBox().empty()) {
                 if (g_notices.size() < 2)
                     g_notices.push_back(cardTitleBox());
                 press(kReturn);
                 road().settle = 15;
             }
             return false;
         }},
    };
}

// On the world map of the new game: the starter scene at the first point
// hands over the starter cards and opens the deck button; the deck editor
// fills the deck in use with all thirty and saves it.
std::vector<Step> starterCardsIntoTheDeck()
{
    return {
        {"the starter scene's line",
         [] {
             const char* line = shownLine();
             if (line == nullptr || std::string(line).find("starter") == std::string::npos)
                 return false;
             g_lines.push_back(line);
             if (advTalk()->typing())
                 press(kReturn);
             road().settle = 8;
             return true;
         }},
        // The line's next-line cursor bobs: the picture shows it at its top.
        {"a picture of the card keeper's line", [] { snapWhen("sample_card_keeper", cursorPulseAtTop); return true; }},
        {"the scene ends on the world map",
         [] {
             if (worldMapTakesInput())
                 return true;
             if (road().frames % 10 == 0)
                 press(kReturn);
             return false;
         }},
        {"the starter cards are held",
         [] {
             g_ownedAfterScene = dbGetOwnedEntry(SampleCardGame::starterCard(0)) != nullptr
                                     ? dbGetOwnedEntry(SampleCardGame::starterCard(0))->count
                                     : 0;
             for (std::uint32_t n = 1; n < SampleCardGame::kStarterKinds; ++n) {
                 const OwnedEntry* entry = dbGetOwnedEntry(SampleCardGame::starterCard(n));
                 if (entry == nullptr || entry->count != g_ownedAfterScene)
                     g_ownedAfterScene = -1;
             }
             road().settle = 20;
             return true;
         }},
        {"a picture of the world map",
         [] {
             // The walker's pin and the points' markers run their little
             // animations from whenever the scene's end let them start, so the
             // picture waits until no marker is still appearing or going and
             // sets each back to the start of its cycle.
             VxWorldmapWork* work = vxWorldmapGetWork();
             if (work == nullptr)
                 return false;
             VxMapWalker& walker = work->walker;
             std::vector<VxMapPointIcon*> markers{&walker.marker};
             if (walker.table != nullptr)
                 for (std::int32_t i = 0; i < walker.table->count; ++i)
                     markers.push_back(&walker.table->points[i].marker);
             for (const VxMapPointIcon* marker : markers)
                 if (marker->state == 1 || marker->state == 2)
                     return false;
             walker.animationEntry = 0;
             walker.animationCounter = 0;
             for (VxMapPointIcon* marker : markers)
                 if (marker->state == 3)
                     marker->timer = 0;
             snap("sample_card_world_map");
             return true;
         }},
        {"the deck button", [] { press(kSpace); return true; }},
        {"the deck choice",
         [] {
             if (!deckIn("DeckChoiceWait"))
                 return false;
             TiLayout* layout = deckGetWork()->deckSelect.layout;
             if (layout == nullptr || tiGetLayoutState(layout) != kTiLayoutOpen)
                 return false;
             road().settle = 4;
             return true;
         }},
        {"the deck in use", [] { press(kReturn); return true; }},
        {"the editor", [] {
             if (!deckIn("Editor"))
                 return false;
             road().settle = 26;
             return true;
         }},
        {"across into the stock",
         [] {
             if (deckGetWork()->focus == kDeckPanelStock)
                 return true;
             press(kRight);
             road().settle = 2;
             return false;
         }},
        {"every starter card into the deck",
         [] {
             if (deckGetWork()->edit.deck.count >= 30)
                 return true;
             press(kSpace);
             road().settle = 2;
             return false;
         }},
        {"the pictures in the panels", [] { road().settle = 12; return true; }},
        {"a picture of the deck screen", [] { snap("sample_card_deck"); return true; }},
        {"finish",
         [] {
             const SysBtnWin& finish = deckGetWork()->buttons[kDeckBtnFinish];
             click(layoutToScreenX(static_cast<float>(finish.x) + finish.w * 0.5f),
                   layoutToScreenY(static_cast<float>(finish.y) + finish.h * 0.5f));
             return true;
         }},
        {"the save question",
         [] {
             if (!deckIn("SaveAnswer") || deckGetWork()->box.window == nullptr)
                 return false;
             road().settle = 12; // the box opens before it takes keys
             return true;
         }},
        {"yes", [] { press(kLeft); return true; }},
        {"save it", [] { press(kReturn); return true; }},
        {"the deck choice again",
         [] {
             if (!deckIn("DeckChoiceWait"))
                 return false;
             TiLayout* layout = deckGetWork()->deckSelect.layout;
             if (layout == nullptr || tiGetLayoutState(layout) != kTiLayoutOpen)
                 return false;
             hover(960, 540);
             road().settle = 2;
             return true;
         }},
        {"left by its cancel button",
         [] {
             const testsupport::ScreenPoint cancel = testsupport::cardScreenButton(testsupport::button::kCancel);
             click(cancel.x, cancel.y);
             return true;
         }},
        {"back on the world map",
         [] {
             if (!worldMapTakesInput())
                 return false;
             g_savedDeckCount = dbGetDeckData(0) != nullptr ? dbGetDeckData(0)->cardCount : 0;
             road().settle = 10;
             return true;
         }},
    };
}

// A value in the card layer's full-width digits.
std::string fullWidth(std::int64_t value)
{
    char digits[24];
    VxFullWidthNumber(digits, static_cast<std::int32_t>(value));
    return digits;
}

bool battleOkButtonOpen() { return batGetScreenData() != nullptr && batGetScreenData()->okButton.window != nullptr; }

// What the road saw of the two duels.
struct Duel {
    std::uint32_t reason = 0;   // the result's reason
    std::uint32_t lost = 2;     // player 0 lost
    std::int32_t pointAfter = -1;
};
std::vector<Duel> g_duels;
constexpr std::uint32_t kDuelSeed = 78;
bool g_dealtBeforeTheSeed = false;

// A walk to the Duel Stone and the duel against the ferryman, given up
// (`win` false) or won by ending the turn until his first draw finds his deck
// empty; its result, and back on the world map.
std::vector<Step> duelAtTheStone(bool win)
{
    std::vector<Step> steps = {
        {"the cursor on the Duel Stone",
         [] {
             VxWorldmapWork* map = vxWorldmapGetWork();
             if (!worldMapTakesInput())
                 return false;
             if (map->cursor.snapped == 2)
                 return true;
             press(kRight);
             road().settle = 4;
             return false;
         }},
        {"walk there", [] { press(kReturn); return true; }},
        {"the duel",
         [] {
             if (partGetCurrent() != kPartCardBattle || batGetMainData() == nullptr)
                 return false;
             // The decks are shuffled once the duel's loads are done: from a
             // held seed, so that the picture of the hand is the same in every
             // run.
             g_dealtBeforeTheSeed = g_dealtBeforeTheSeed || batGetHandOf(0)->count != 0;
             mgsRandTestSeed(kDuelSeed);
             return true;
         }},
        {"the command loop, past the rules when they ask",
         [] {
             if (batGetMainData() == nullptr || batIsBattleOver())
                 return true;
             if (batGetCurrentProc() != batProcCommandLoop) {
                 if (battleOkButtonOpen()) {
                     click(160, 1020);
                     road().settle = 4;
                 }
                 return false;
             }
             road().settle = 20; // the strip and the buttons open
             return true;
         }},
    };
    if (win) {
        steps.push_back({"a picture of the duel", [] {
                             if (batGetMainData() != nullptr && !batIsBattleOver())
                                 snap("sample_card_duel");
                             return true;
                         }});
        steps.push_back({"turns ended until the ferryman draws from an empty deck",
                         [] {
                             if (batGetMainData() == nullptr || batIsBattleOver() ||
                                 batGetCurrentProc() == batProcResultWait)
                                 return true;
                             if (batGetCurrentProc() == batProcCommandLoop && batGetCurrentPlayer() == 0) {
                                 const SysBtnWin& end = batGetScreenData()->turnEndButton;
                                 if (end.window != nullptr) {
                                     click(layoutToScreenX(static_cast<float>(end.x) + end.w * 0.5f),
                                           layoutToScreenY(static_cast<float>(end.y) + end.h * 0.5f));
                                     road().settle = 10;
                                 }
                             }
                             return false;
                         }});
    } else {
        steps.push_back({"surrender", [] { press(kKeyB); road().settle = 12; return true; }});
        steps.push_back({"yes", [] { press(kLeft); return true; }});
        steps.push_back({"given up", [] { press(kReturn); return true; }});
    }
    steps.push_back({"the result",
                     [] {
                         if (batGetCurrentProc() != batProcResultWait || !battleOkButtonOpen())
                             return false;
                         g_duels.push_back({batGetResultReason(), batIsPlayer0Lost()});
                         road().settle = 10;
                         return true;
                     }});
    if (win) {
        // The money and points windows slide in over 16 and 20 frames and
        // show their figures once at rest.
        steps.push_back({"the result's windows at rest", [] { road().settle = 16; return true; }});
        steps.push_back({"a picture of the result", [] { snap("sample_card_duel_result"); return true; }});
    }
    steps.push_back({"the result closed",
                     [] {
                         if (batGetMainData() == nullptr)
                             return true;
                         if (battleOkButtonOpen())
                             click(1760, 1020);
                         road().settle = 4;
                         return false;
                     }});
    steps.push_back({"back on the world map",
                     [] {
                         if (!worldMapTakesInput())
                             return false;
                         g_duels.back().pointAfter = dbGetPointId();
                         road().settle = 10;
                         return true;
                     }});
    return steps;
}

// What the road saw at the card shop's pack list.
struct PackShelf {
    std::string name, price, money, series; // the captions' words
    std::int64_t moneyBefore = -1, moneyAfter = -1;
    std::int32_t stockAfter = -1;
    std::vector<std::int32_t> sounds;       // window sounds played after decide
    std::int32_t stateAfterDecide = -2;     // the list's state then
    bool taken = false;                     // the list handed a pack over
    bool leftToTheBuyMenu = false;
};
PackShelf g_shelf;
bool g_recording = false;

// The window sounds, recorded while the road asks, then played as ever.
void recordingSound(std::int32_t id, std::int32_t argument)
{
    if (g_recording)
        g_shelf.sounds.push_back(id);
    gameUiSoundFunc(id, argument);
}

// The facility's menu has opened and takes a choice.
bool facilityMenuReady(const ShopFrame& frame) { return ShopFrameMenuOpen(&frame) && frame.backShown != 0; }

bool basemapReady()
{
    return partGetCurrent() == kPartBasemap && vxBasemapGetWork() != nullptr &&
           facilityMenuReady(vxBasemapGetWork()->frame);
}

bool shopMenuReady(std::int32_t mode)
{
    const VxCardshopWork* shop = vxCardshopGetWork();
    return partGetCurrent() == kPartCardshop && shop != nullptr && shop->mode == mode &&
           facilityMenuReady(shop->frame);
}

std::string balloonText(const VxBalloon& balloon) { return balloon.state == kVxPlateShown ? balloon.text : ""; }

// From the world map by its base button to the base map, whose one entry is
// the card shop; its buy menu's first row opens the pack list, on which the
// valley pack is on sale. Decide plays the buzzer and takes nothing: the
// pack stock is empty. Back leaves the list, the shop and the base map, each
// the way it came, to the world map.
std::vector<Step> packsAtTheCardShop()
{
    return {
        {"the base button", [] { press(kKeyI); return true; }},
        {"the base map", [] {
             if (!basemapReady())
                 return false;
             press(kReturn);
             return true;
         }},
        {"the card shop", [] {
             if (!shopMenuReady(0))
                 return false;
             press(kReturn);
             return true;
         }},
        {"its buy menu", [] {
             if (!shopMenuReady(1))
                 return false;
             press(kReturn);
             return true;
         }},
        {"the pack list", [] {
             VxCardPackList& list = vxCardshopGetWork()->list;
             if (list.state != 1 || list.names[2].state != kVxPlateShown || list.moneyCaption.state != kVxPlateShown)
                 return false;
             g_shelf.name = balloonText(list.names[2]);
             g_shelf.price = balloonText(list.prices[2]);
             g_shelf.money = balloonText(list.moneyCaption);
             g_shelf.series = balloonText(list.seriesCaption);
             g_shelf.moneyBefore = dbGetMoney();
             road().settle = 6;
             return true;
         }},
        {"a picture of the pack list", [] { snap("sample_card_pack_list"); return true; }},
        {"decide on the pack", [] {
             wndSetSoundFunc(recordingSound);
             g_recording = true;
             press(kReturn);
             road().settle = 4;
             return true;
         }},
        {"it is not taken", [] {
             g_recording = false;
             const VxCardPackList& list = vxCardshopGetWork()->list;
             g_shelf.stateAfterDecide = list.state;
             g_shelf.taken = list.result == 2 || list.selected != nullptr;
             press(kBackspace);
             return true;
         }},
        {"back in the buy menu", [] {
             if (!shopMenuReady(1))
                 return false;
             g_shelf.leftToTheBuyMenu = true;
             g_shelf.moneyAfter = dbGetMoney();
             g_shelf.stockAfter = vxPackStockCount(SampleCardShop::kPack);
             press(kBackspace);
             return true;
         }},
        {"the shop's main menu", [] {
             if (!shopMenuReady(0))
                 return false;
             press(kBackspace);
             return true;
         }},
        {"out of the shop, on the base map", [] {
             if (!basemapReady())
                 return false;
             press(kBackspace);
             return true;
         }},
        {"back on the world map", [] {
             if (!worldMapTakesInput())
                 return false;
             wndSetSoundFunc(gameUiSoundFunc);
             road().settle = 10;
             return true;
         }},
    };
}

// The world map's system menu, its first row: the save list takes the first
// slot, and the map again.
std::vector<Step> savedFromTheSystemMenu()
{
    return {
        {"the system menu", [] { press(kKeyB); road().settle = 15; return true; }},
        {"save", [] { press(kReturn); road().settle = 30; return true; }},
        {"saved, back on the world map", decideUntil([] {
             const std::vector<int>& parts = road().parts;
             return parts.size() >= 2 && parts[parts.size() - 2] == kPartSave && worldMapTakesInput();
         })},
    };
}

// The card title waits for start, offers only the new game at a first start,
// saves the card layer's system data, shows its two notices and opens the
// world map of the new card game. The starter scene at its first point hands
// over three of each of the ten starter cards, 500 gold and the base map's
// card shop, and opens the deck button; the deck editor puts all thirty into
// the deck in use, which is saved. The card shop's pack list shows the valley
// pack, which the money would buy but the empty pack stock does not sell. At the
// Duel Stone the ferryman is met twice: the first duel is given up and its
// loss sends the player back to the bridge; in the second the player ends
// turns until the ferryman's first draw finds his deck empty, and wins. The
// map's system menu then saves the game under "CardSaveData", slot 1.
TEST(SampleRoad, ANewCardGamesStarterCardsBuildTheDeckThatLosesAndWinsADuel)
{
    testsupport::TempDir root;
    int exitCode = -1;
    // The focus frames pulse with the clock: held still, so that the pictures
    // are the same in every run.
    const UiPulseClock pulseClock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
    std::vector<Step> steps = cardTitleToWorldMap();
    for (Step& step : starterCardsIntoTheDeck())
        steps.push_back(std::move(step));
    for (Step& step : packsAtTheCardShop())
        steps.push_back(std::move(step));
    for (bool win : {false, true})
        for (Step& step : duelAtTheStone(win))
            steps.push_back(std::move(step));
    for (Step& step : savedFromTheSystemMenu())
        steps.push_back(std::move(step));
    steps.push_back({"the end", [] { libWinRequestQuit(); return true; }});
    playSampleGame(root.path(), std::move(steps), &exitCode, u"--cards");
    uiPulseSetClock(pulseClock);
    mgsRandTestReset();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(exitCode, 0);
    const std::vector<int>& parts = road().parts;
    EXPECT_EQ(parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartCardTitle, kPartWorldMap, kPartDeckEdit,
                                       kPartWorldMap, kPartBasemap, kPartCardshop, kPartBasemap, kPartWorldMap,
                                       kPartCardBattle, kPartWorldMap, kPartCardBattle, kPartWorldMap, kPartSave,
                                       kPartWorldMap}))
        << road().partList();
    EXPECT_EQ(g_lines, (std::vector<std::string>{"Ten kinds of starter cards,\nthree of each: build your deck."}));
    EXPECT_EQ(g_ownedAfterScene, SampleCardGame::kStarterCopies) << "three of every starter card";
    EXPECT_EQ(g_savedDeckCount, 30u) << "the deck in use holds all thirty";
    EXPECT_FALSE(g_dealtBeforeTheSeed) << "the hands were dealt before the road held the seed";
    ASSERT_EQ(g_duels.size(), 2u);
    EXPECT_EQ(g_duels[0].reason, 1u) << "given up";
    EXPECT_EQ(g_duels[0].lost, 1u);
    EXPECT_EQ(g_duels[0].pointAfter, 102) << "a lost duel sends the player back to the point walked from";
    EXPECT_EQ(g_duels[1].reason, kBattleReasonByLife) << "the ferryman's draw found his deck empty";
    EXPECT_EQ(g_duels[1].lost, 0u);
    EXPECT_EQ(g_duels[1].pointAfter, static_cast<std::int32_t>(SampleCardGame::kDuelPoint));
    EXPECT_EQ(g_notices, (std::vector<std::string>{"This mark shows while saving.",
                                                   "Welcome to the valley's card game!\nBuild a deck, then win a duel."}));
    // The pack list shows the valley pack, its price and the money held in
    // words; decide plays the buzzer (window sound 6) and takes nothing, and
    // back leaves the list with the money and the stock as they were.
    EXPECT_EQ(g_shelf.name, "Valley Pack");
    EXPECT_EQ(g_shelf.series, "Valley Series");
    EXPECT_EQ(g_shelf.price, fullWidth(SampleCardShop::kPackPrice) + " gold");
    EXPECT_EQ(g_shelf.money, fullWidth(g_shelf.moneyBefore) + " gold");
    EXPECT_EQ(g_shelf.moneyBefore, SampleCardShop::kStarterMoney) << "the money would buy the pack: the stock stops it";
    EXPECT_EQ(g_shelf.sounds, (std::vector<std::int32_t>{6})) << "the buzzer";
    EXPECT_EQ(g_shelf.stateAfterDecide, 1) << "the list stays open";
    EXPECT_FALSE(g_shelf.taken);
    EXPECT_TRUE(g_shelf.leftToTheBuyMenu);
    EXPECT_EQ(g_shelf.moneyAfter, g_shelf.moneyBefore);
    EXPECT_EQ(g_shelf.stockAfter, 0);
    expectPictures(32);
    const std::filesystem::path system = platform::remoteStorageFolder() / (std::string(kCardSystemDataName) + "_0000.sav");
    EXPECT_TRUE(std::filesystem::exists(system)) << "the card layer's system data is saved at a first start";
    const std::filesystem::path saved = platform::remoteStorageFolder() / (std::string(kCardSaveDataName) + "_0001.sav");
    ASSERT_TRUE(std::filesystem::exists(saved)) << "the game is saved under CardSaveData, slot 1";
    EXPECT_GT(std::filesystem::file_size(saved), 0u);
}

} // namespace

