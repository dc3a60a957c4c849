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
#include "support/KosuriFixtures.h"

namespace bootedgame {

inline constexpr std::uint32_t kCardGamePotion = 1;
inline constexpr std::uint32_t kCardGameCoins = 10; // 1000 of the second currency a unit
inline constexpr const char* kCardGameSuperBigName = "m00_001_0";
// Scratch cards: picture codes 10 (everything), 20 (no rule), 30 (no hit
// map), 40 (no scratch picture); the first has voice number 7.
inline constexpr std::uint32_t kScratchCard = 50;
inline constexpr std::uint32_t kScratchNoRule = 51;
inline constexpr std::uint32_t kScratchNoHitMap = 52;
inline constexpr std::uint32_t kScratchNoPicture = 53;

// The scratch rules of picture codes 10, 30 and 40: the quarters map's
// region 1 taps for 10, region 2 strokes for 5, region 3 takes anything for
// 4, region 4 taps for 8; a target of 100.
inline testsupport::RabCardPlan scratchRulePlan(std::uint32_t pictureCode)
{
    testsupport::RabCardPlan p;
    p.id = pictureCode;
    p.pictureCode = pictureCode;
    p.target = 100;
    for (auto& table : p.tables)
        table = {testsupport::RabRulePlan{1, 10, {1, 0, 0, 0}}, testsupport::RabRulePlan{2, 5, {0, 0, 0, 1}},
                 testsupport::RabRulePlan{3, 4, {1, 1, 1, 1}}, testsupport::RabRulePlan{4, 8, {1, 0, 0, 0}},
                 testsupport::RabRulePlan{}};
    return p;
}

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
    t.cards = {{.key = kScratchCard, .id = kScratchCard, .name = "Scratch", .voiceIndex = 1, .picture = 10},
               {.key = kScratchNoRule, .id = kScratchNoRule, .name = "NoRule", .picture = 20},
               {.key = kScratchNoHitMap, .id = kScratchNoHitMap, .name = "NoHitMap", .picture = 30},
               {.key = kScratchNoPicture, .id = kScratchNoPicture, .name = "NoPicture", .picture = 40}};
    t.rabCards = {scratchRulePlan(10), scratchRulePlan(30), scratchRulePlan(40)};
    t.wordTables[kDbCardVoice] = {12, {{0, 0, 0}, {1, 7, 0}}};
    for (int id : {kDbCardRoot, kDbCardVoice, kDbRabCard})
        options.files.push_back({2, std::string("DATABASE/") + kDbTableNames[id] + ".gbin", t.table(id)});
    options.files.push_back({2, "TI_GUI/KosuriPlay.cl3", testsupport::kosuriLayout(false)});
    options.files.push_back({2, "TI_GUI/KosuriInfinity.cl3", testsupport::kosuriLayout(true)});
    for (const char* name : {"m00_001_0", "m00_003_0"})
        options.files.push_back({2, std::string("MonsterMA/") + name + ".CL3", testsupport::kosuriPicturePackage()});
    for (const char* name : {"m00_001_0", "m00_004_0"})
        options.files.push_back({2, std::string("MonsterCollision/") + name + ".tid",
                                 testsupport::kosuriQuartersHitMap()});
    for (auto& [path, bytes] : testsupport::kosuriEffectFiles())
        options.files.push_back({2, path, bytes});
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
