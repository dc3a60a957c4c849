// The booted game of the card frame tests: the card layouts, item, pack and
// store tables, the card layer's strings and the common work's sheets on
// fixture archives. Every suite of the program fills the options first, so
// whichever runs first boots the same game.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "BootedGame.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/system/database/DataBase.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardLayouts.h"

namespace bootedgame {

inline constexpr std::uint32_t kCardGamePotion = 1;
inline constexpr std::uint32_t kCardGameCoins = 10; // 1000 of the second currency a unit
inline constexpr const char* kCardGameSuperBigName = "m00_001_0";

inline void fillCardGameOptions()
{
    GameOptions& options = gameOptions();
    if (!options.files.empty())
        return; // the game of this program is made once
    for (auto& [path, bytes] : testsupport::cardLayoutFiles())
        options.files.push_back({2, path, bytes});
    // The full-screen card view and a card's full-size picture (PATCH archive).
    options.files.push_back({5, "TI_GUI/SuperBigView.CL3", testsupport::superBigViewLayout()});
    options.files.push_back({5, std::string("CardSuperBig/") + kCardGameSuperBigName + ".tid",
                             testsupport::superBigPicture()});
    testsupport::Tables t;
    t.items = {{.id = 0, .name = "none"},
               {.id = kCardGamePotion, .name = "Potion", .kind = 1},
               {.id = kCardGameCoins, .name = "Coins", .kind = 2, .args = {3, 1000, 0, 0}}};
    for (std::uint32_t pack = 40; pack < 50; ++pack)
        t.packs.push_back({.id = pack, .name = "Pack", .seriesNumber = pack});
    t.storeItems = {{.id = 0, .name = "none"},
                    {.id = 1, .name = "potions", .listA = {{kCardGamePotion, 3}}, .packageName = "Potions"},
                    {.id = 2, .name = "coins", .listA = {{kCardGameCoins, 1}}, .packageName = "Coins"}};
    for (int id : {kDbItemRoot, kDbCardPacRoot, kDbStoreItem})
        options.files.push_back({2, std::string("DATABASE/") + kDbTableNames[id] + ".gbin", t.table(id)});
    std::map<int, std::string> vx;
    for (int n = 0; n < 70; ++n)
        vx[n] = "[" + std::to_string(n) + "]";
    options.files.push_back({2, "StringData/strVx.gstr", testsupport::stringTable(vx)});
    options.files.push_back({2, "StringData/strSystem.gstr",
                             testsupport::stringTable({{6, "(empty)"}, {194, "Updated!"}, {195, "New<br>packs"}})});
    // The common work's sheets, and the pack pictures: 4 x 4 of one colour each.
    for (const VxTextureFile& file : kVxTextureFiles)
        options.files.push_back({2, file.path + 1, testsupport::buildArgbTid("sheet", 4, 4, 255, 200, 200, 200)});
    for (std::uint32_t pack = 40; pack < 50; ++pack) {
        char path[32];
        std::snprintf(path, sizeof path, "CardPackage/%04u.tid", pack);
        options.files.push_back(
            {2, path, testsupport::buildArgbTid("pack", 64, 64, 255, 40, static_cast<std::uint8_t>(pack * 5), 220)});
    }
}

} // namespace bootedgame
