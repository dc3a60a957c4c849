// Road 5 on the sample data: the card layer, from its title. The program
// enters the card layer only from the card title, which nothing in the
// dungeon game's boot leads to: the road starts the program into it, the
// boot's hand-over to the dungeon game's pre-title taken by the card title.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleRoad.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/battle/TitlePart.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "Platform/RemoteStorage.h"
#include "support/TestSupport.h"

namespace {

using namespace sampleroad;

bool g_bootHandedOver = false;
std::vector<std::string> g_notices;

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
        {"the boot hands over to the card title",
         [] {
             // Once the game's parts are registered: during the opening movie.
             if (partGetCurrent() != kPartOpeningMovie)
                 return false;
             partRegisterEntry(kPartPreTitle, [](std::int32_t, void*) {
                 g_bootHandedOver = true;
                 return true;
             });
             return true;
         }},
        {"the card title",
         [] { return g_bootHandedOver && partShift(kPartCardTitle, 0, nullptr); }},
        {"it asks for start",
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
        {"the world map settles", [] { road().settle = 20; return true; }},
        {"the end", [] { libWinRequestQuit(); return true; }},
    };
}

// The card title waits for start, offers only the new game at a first start,
// saves the card layer's system data, shows its two notices and opens the
// world map of the new card game.
TEST(SampleRoad, TheCardLayersTitleStartsANewCardGameOnTheWorldMap)
{
    testsupport::TempDir root;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), cardTitleToWorldMap(), &exitCode));
    EXPECT_EQ(exitCode, 0);
    const std::vector<int>& parts = road().parts;
    EXPECT_EQ(parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle, kPartCardTitle, kPartWorldMap}))
        << road().partList();
    EXPECT_EQ(g_notices, (std::vector<std::string>{"Welcome to the card game of the valley.",
                                                   "Build a deck from your starter cards and win a duel."}));
    expectPictures(32);
    const std::filesystem::path system = platform::remoteStorageFolder() / (std::string(kCardSystemDataName) + "_0000.sav");
    EXPECT_TRUE(std::filesystem::exists(system)) << "the card layer's system data is saved at a first start";
}

} // namespace
