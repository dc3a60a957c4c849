// The card game of the sample: ten starter cards of our own, the valley's
// world map with three points, the starter scene at the first point that
// hands the cards over and opens the deck button, the card screens' layouts
// shared with the card frame tests, and the pictures and words the world map
// and the deck screen show.
#include "SampleContent.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "GameLayer/system/database/DataBase.h"
#include "support/AdvSceneFixture.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardGameFiles.h"
#include "support/Ism2ModelWriter.h"
#include "support/KvEffects.h"
#include "support/PixelCanvas.h"
#include "support/TextureText.h"
#include "support/TidWriter.h"

namespace sampledata {

namespace {

using testsupport::Canvas;
using testsupport::rgb;

// ---- the starter cards ----

struct StarterCard {
    const char* name;
    std::uint8_t race, aura, type, rarity;
    std::uint8_t atk, intelligence, hp, range, mana;
    std::uint8_t move;    // cells a march goes forward
    std::uint32_t colour; // the picture's sky
    std::uint32_t ability = 0;
};

// Races 1 (beasts) and 2 (folk); picture code 10010 + 10 n, m01_00n_0. The
// valley's fields are short: most cards march two cells a turn and the quick
// ones three, so a unit reaches the far castle in its second or third march.
const StarterCard kStarterCards[SampleCardGame::kStarterKinds] = {
    {"Moss Sprite", 1, 1, 1, 2, 12, 4, 18, 1, 1, 2, rgb(70, 140, 80)},
    {"Ember Fox", 1, 2, 1, 2, 16, 2, 14, 1, 2, 3, rgb(200, 90, 50), SampleCardGame::kEmberCall},
    {"River Otter", 1, 3, 2, 3, 10, 6, 20, 2, 2, 2, rgb(60, 120, 190)},
    {"Wind Hawk", 1, 4, 3, 3, 14, 3, 12, 3, 2, 3, rgb(150, 190, 220)},
    {"Thorn Boar", 1, 1, 1, 4, 20, 1, 26, 1, 3, 2, rgb(110, 80, 50)},
    {"Reed Archer", 2, 3, 3, 2, 11, 5, 14, 3, 1, 2, rgb(170, 170, 90)},
    {"Valley Guard", 2, 1, 2, 2, 9, 4, 30, 1, 2, 2, rgb(120, 120, 140)},
    {"Hill Sage", 2, 4, 4, 3, 6, 14, 16, 2, 3, 2, rgb(130, 90, 160)},
    {"Lantern Boy", 2, 2, 1, 2, 8, 8, 12, 2, 1, 3, rgb(230, 180, 70), SampleCardGame::kEmberCall},
    {"Stone Mason", 2, 1, 2, 4, 15, 3, 28, 1, 3, 2, rgb(150, 140, 120)},
};

std::uint32_t starterPicture(std::uint32_t n) { return 10010 + 10 * n; }

// The ferryman's deck, ten kinds in this order, three times over: his
// opening hand holds the Ember Fox and two fighters.
const std::uint32_t kFerrymanDeckOrder[SampleCardGame::kStarterKinds] = {1, 4, 6, 0, 9, 2, 3, 5, 7, 8};

// ---- the world map ----

struct MapPoint {
    std::uint32_t id;
    const char* name;
    std::uint16_t kind, x, y;
    std::array<std::uint32_t, 4> neighbours; // right, down, left, up
};
const MapPoint kPoints[] = {
    {SampleCardGame::kHomePoint, "Home Hill", 4, 420, 720, {102, 0, 0, 0}},
    {102, "Old Bridge", 1, 960, 560, {103, 0, 101, 0}},
    {103, "Duel Stone", 3, 1480, 380, {0, 0, 102, 0}},
};

// A picture of 0xAABBGGRR pixels as DXT1 blocks: each 4 x 4 block takes
// its first pixel's colour and the one farthest from it, and every pixel the
// nearer of the two, so that words on a plain ground stay sharp.
std::vector<std::uint8_t> dxt1Picture(const std::string& name, const Canvas& c)
{
    using testsupport::rgb565;
    auto distance = [](std::uint32_t a, std::uint32_t b) {
        int sum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            sum += d * d;
        }
        return sum;
    };
    testsupport::TidTextureLayout texture =
        testsupport::dxt1Texture(name, static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(c.height));
    for (int by = 0; by < c.height / 4; ++by)
        for (int bx = 0; bx < c.width / 4; ++bx) {
            auto at = [&](int i) { return c.pixels[static_cast<std::size_t>(by * 4 + i / 4) * c.width + bx * 4 + i % 4]; };
            const std::uint32_t first = at(0);
            std::uint32_t second = first;
            for (int i = 1; i < 16; ++i)
                if (distance(at(i), first) > distance(second, first))
                    second = at(i);
            std::uint16_t c0 = rgb565(first), c1 = rgb565(second);
            // Two colours with index 1 for the second need colour 0 above colour 1.
            bool swapped = false;
            if (c0 < c1) {
                std::swap(c0, c1);
                swapped = true;
            } else if (c0 == c1) {
                c1 = 0;
            }
            std::uint32_t indices = 0;
            for (int i = 0; i < 16; ++i) {
                const bool nearSecond = distance(at(i), second) < distance(at(i), first);
                const std::uint32_t index = (nearSecond != swapped) ? 1u : 0u;
                indices |= index << (2 * i);
            }
            if (rgb565(first) == rgb565(second))
                indices = 0;
            testsupport::appendDxt1Block(texture, c0, c1, indices);
        }
    return testsupport::buildExtendedTid(std::move(texture));
}

// The valley seen from above, the map's 1920 x 1080 drawn at half size and
// doubled: meadows, a river under the bridge, woods in the north, and the
// points' names under them.
std::vector<std::uint8_t> valleyMap(const testsupport::FfuFont& face)
{
    constexpr int kW = 960, kH = 540;
    Canvas c(kW, kH, rgb(110, 170, 90));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if ((x * 7 + y * 13) % 97 < 3)
                c.pixels[static_cast<std::size_t>(y) * kW + x] = rgb(95, 150, 75);
            const int river = 480 + (y - 270) / 3;
            if (std::abs(x - river) < 12)
                c.pixels[static_cast<std::size_t>(y) * kW + x] = rgb(70, 130, 200);
        }
    for (int tree = 0; tree < 60; ++tree)
        c.disc(20 + (tree * 53) % 920, 16 + (tree * 29) % 90, 14, rgb(40, 100, 50));
    for (const MapPoint& p : kPoints)
        c.words(face, p.name, p.x / 2 - 80, p.y / 2 + 24, p.x / 2 + 80, p.y / 2 + 52, rgb(40, 30, 20));
    Canvas doubled(kW * 2, kH * 2, 0);
    for (int y = 0; y < kH * 2; ++y)
        for (int x = 0; x < kW * 2; ++x)
            doubled.pixels[static_cast<std::size_t>(y) * kW * 2 + x] = c.pixels[static_cast<std::size_t>(y / 2) * kW + x / 2];
    return dxt1Picture("map", doubled);
}

// The points' icons (kinds 1-2 at 0,0 and done at 32,0; kind 3 at 0,32 and
// 48,32; kinds 4 and 5 at 0,80 and 64,80) and the road between them (72,8).
std::vector<std::uint8_t> mapIcons()
{
    Canvas c(256, 256, 0);
    c.disc(16, 16, 12, rgb(240, 200, 80));
    c.disc(48, 16, 12, rgb(170, 160, 140));
    c.disc(24, 56, 20, rgb(200, 70, 60));
    c.disc(72, 56, 20, rgb(170, 160, 140));
    c.disc(32, 112, 28, rgb(80, 120, 220));
    c.disc(96, 112, 28, rgb(80, 120, 220));
    c.rect(72, 8, 88, 16, rgb(180, 140, 90));
    return c.tid("icons");
}

// The map's sheet: the walker's marker pictures along v 143, the buttons
// "Base" (0, 320), "Deck" (0, 384) and "Back" (160, 384), each a cell of
// 160 x 64 whose plate stands 8 texels inside it: "Base" and "Back" are
// centred 32 above the screen's bottom edge and 80 from its side, so a plate
// filling its cell would be cut there.
std::vector<std::uint8_t> mapSheet(const testsupport::FfuFont& face)
{
    Canvas c(1024, 512, 0);
    c.button(face, "Base", 8, 328, 144, 48);
    c.button(face, "Deck", 8, 392, 144, 48);
    c.button(face, "Back", 168, 392, 144, 48);
    return c.tid("sheet");
}

// The walker's markers (48 x 64 along v 143, and at 143 and 191 on v 79): a pin.
std::vector<std::uint8_t> markerSheet()
{
    Canvas c(256, 256, 0);
    for (int x : {0, 48, 96, 144, 191}) {
        c.disc(x + 24, 143 + 22, 16, rgb(220, 60, 60));
        c.rect(x + 21, 143 + 34, x + 27, 143 + 62, rgb(80, 50, 30));
    }
    for (int x : {143, 191})
        c.disc(x + 24, 79 + 30, 16, rgb(250, 220, 90));
    return c.tid("markers");
}

// The system menu's rows, 224 x 48 each down the sheet: save, load,
// tutorials, settings, quit.
std::vector<std::uint8_t> systemMenuSheet(const testsupport::FfuFont& face)
{
    Canvas c(256, 256, 0);
    const char* rows[] = {"Save", "Load", "Tutorials", "Settings", "Quit"};
    for (int i = 0; i < 5; ++i)
        c.button(face, rows[i], 0, 48 * i, 224, 48);
    return c.tid("system_menu");
}

// The map's title plate: the world's name.
std::vector<std::uint8_t> mapTitle(const testsupport::FfuFont& face)
{
    Canvas c(256, 48, Canvas::kPanel);
    c.frame(0, 0, 256, 48, 3, Canvas::kGold);
    c.words(face, "Green Valley", 0, 0, 256, 48, Canvas::kGold);
    return c.tid("title");
}

// ---- the starter scene ----

testsupport::AdvSceneScript starterScene()
{
    testsupport::AdvSceneScript s;
    s.open();
    s.op(3020, {200, 1, SampleCardGame::kLineStarter, 0});
    for (std::uint32_t n = 0; n < SampleCardGame::kStarterKinds; ++n)
        s.op(1526, {static_cast<std::int32_t>(SampleCardGame::starterCard(n)), SampleCardGame::kStarterCopies});
    s.op(1502, {SampleCardGame::kDeckButtonFlag, 1});
    s.op(1502, {SampleCardGame::kMenuFlag, 1});
    s.op(1502, {SampleCardGame::kSaveEntryFlag, 1});
    s.op(1526, {static_cast<std::int32_t>(SampleCardGame::kSpringWater), SampleCardGame::kSpringWaterCount});
    s.op(1502, {SampleCardGame::kItemRoomFlag, 1});
    s.op(1502, {SampleCardGame::kDuelItemsFlag, 1});
    for (std::int32_t flag : SampleCardShop::kOpenedFlags)
        s.op(1502, {flag, 1});
    s.op(1528, {SampleCardShop::kStarterMoney});
    s.close();
    return s;
}

// The duel's small field: a stage of grass (stage 01_002), two stone bases
// and the battle's effects. The grass is a flat slab under the whole board
// (seven columns of 1.1875 and the castles at 4 either side), its top at
// the units' feet, so the field's cells lie on a meadow.
void addDuelField(ArchiveFiles& game)
{
    game["MODEL/BG/BATTLE/01_002/MODEL/model01.ism2"] =
        testsupport::writeIsm2Model(testsupport::texturedBox(6.0f, 3.0f, -0.2f, 0.0f, {"ground"}));
    game["MODEL/BG/BATTLE/01_002/TEXTURE/ground.tid"] = testsupport::buildDxt1Tid("ground", 0x2B05);
    const std::vector<std::uint8_t> base = testsupport::writeIsm2Model(testsupport::texturedSquare(1.0f, {"base"}));
    for (const char* folder : {"MODEL/BG/BASE/01_001", "MODEL/BG/BASE/01_002"}) {
        game[std::string(folder) + "/MODEL/base.ism2"] = base;
        game[std::string(folder) + "/TEXTURE/base.tid"] = testsupport::buildDxt1Tid("base", 0x8410);
    }
    // The battle screen's two sheets are the card faces' (SampleCardFaces.cpp).
    for (const char* number : {"0401", "0455"})
        game[std::string("Effect/") + number + ".CL3"] = testsupport::blinkEffectPackage();
}

void add(ArchiveFiles& archive, const testsupport::AdvSceneFile& file) { archive[file.path] = file.data; }

std::string tablePath(const char* name) { return std::string("DATABASE/") + name + ".gbin"; }

} // namespace

std::uint32_t SampleCardGame::starterCard(std::uint32_t n)
{
    return std::uint32_t{kStarterCards[n].race} * 100000u + n + 1;
}

void addCardGame(ArchiveFiles& game, ArchiveFiles& script, const std::vector<std::uint8_t>& font)
{
    using C = SampleCardGame;
    const testsupport::FfuFont face(font);
    for (testsupport::CardScreenLayoutFile& file : testsupport::cardGameLayoutFiles())
        if (file.archive == 2)
            game[file.path] = std::move(file.bytes);

    testsupport::Tables t;
    t.cards.push_back({});
    for (std::uint32_t n = 0; n < C::kStarterKinds; ++n) {
        const StarterCard& s = kStarterCards[n];
        testsupport::CardPlan c;
        c.key = n + 1;
        c.id = C::starterCard(n);
        c.name = s.name;
        c.race = s.race;
        c.rarity = s.rarity;
        c.aura = s.aura;
        c.type = s.type;
        c.level = 1;
        c.param = {s.atk, 0, s.intelligence, s.hp, s.range, 1, s.move, s.mana};
        c.abilities = {s.ability, 0, 0};
        c.picture = starterPicture(n);
        t.cards.push_back(c);
        char path[48];
        const SampleCardLook look{s.name, s.colour, s.aura, n};
        std::snprintf(path, sizeof path, "CardSmall/m01_%03u_0.tid", n + 1);
        game[path] = smallCardPicture(font, look);
        std::snprintf(path, sizeof path, "CardBig/m01_%03u_0.tid", n + 1);
        game[path] = bigCardPicture(font, look);
    }
    t.worlds = {{}, {.id = 1, .name = "Green Valley", .startPoint = C::kHomePoint, .width = 1920, .height = 1080}};
    for (const MapPoint& p : kPoints)
        t.mapPoints.push_back({.id = p.id, .world = 1, .name = p.name, .kind = p.kind, .x = p.x, .y = p.y,
                               .neighbours = p.neighbours});
    // The starter scene waits at the first point; its marker shows.
    testsupport::EventPlan starter;
    starter.id = C::kStarterEvent;
    starter.kind = 2;
    starter.args = {C::kStarterScene, 0, 2};
    starter.place = 8;
    starter.world = 1;
    starter.point = C::kHomePoint;
    // The ferryman waits at the Duel Stone (opponent row 1, no picture): a
    // loss sends the player back to the point walked from.
    testsupport::EventPlan duel;
    duel.id = C::kDuelEvent;
    duel.kind = 1;
    duel.args = {1, 0, 2};
    duel.place = 8;
    duel.world = 1;
    duel.point = C::kDuelPoint;
    t.events = {{}, starter, duel};
    // The ferryman plays a deck of his own, three of each starter card, with
    // a program of three stages, the same whatever his life: in the first
    // turn a card that calls the embers on the player's castle when he can
    // pay for it; a fighter set in the lane of the player's nearest unit to
    // strike it; else whatever card his mana buys, placed where it stands
    // best. His castle holds two lives to the player's three.
    testsupport::EnemyPlan ferryman;
    ferryman.key = 2;
    ferryman.name = "Ferryman Tam";
    ferryman.area = 1;
    ferryman.variant = 2;
    ferryman.number = 1;
    ferryman.aiId = C::kFerrymanProgram;
    ferryman.ruleBytes = {C::kFerrymanLife, 3, 25, 3};
    ferryman.moneyBase = 300;
    testsupport::EnemyPlan nobody;
    nobody.name = "Nobody";
    t.enemies = {nobody, ferryman};
    testsupport::EnemyAIPlan program;
    program.id = C::kFerrymanProgram;
    for (auto& block : program.blocks) {
        block[0] = {.action = 12, .actionValue = static_cast<std::int32_t>(C::kEmberCall), .condition1 = 2};
        block[1] = {.action = 4, .actionValue = 1};
        block[2] = {.action = 7, .actionValue = 25};
    }
    // His opening hand is the deck's first five, the rest shuffled.
    for (std::uint32_t i = 0; i < C::kFerrymanCards; ++i)
        program.deck[i] = {C::starterCard(kFerrymanDeckOrder[i % C::kStarterKinds]), 0};
    t.enemyAIs = {program};
    // The embers' call: a summon's ability that takes one life of the
    // opposing castle for one mana.
    testsupport::AbilityPlan ember;
    ember.key = C::kEmberCall;
    ember.name = "Ember Call";
    ember.kind = 1;
    ember.cost = 1;
    ember.type = 288;
    ember.args = {1, 0, 0};
    ember.targetFlags = 2;
    ember.text = "Embers fall on the far castle: it loses a life.";
    // Spring Water, the battle item: its ability brings the user's side
    // three mana, no cell to choose.
    testsupport::AbilityPlan spring;
    spring.key = C::kSpringGift;
    spring.name = "Spring's Gift";
    spring.kind = 4;
    spring.type = 290;
    spring.args = {static_cast<std::uint32_t>(C::kSpringMana), 0, 0};
    spring.targetFlags = 1;
    spring.text = "Fresh water: three mana at once.";
    t.abilities = {ember, spring};
    testsupport::ItemPlan water;
    water.id = C::kSpringWater;
    water.name = "Spring Water";
    water.kind = 4;
    water.args = {0, C::kSpringGift, 0, 0};
    water.help = "Drink it in a duel:\nthree mana at once.";
    t.items = {{}, water};
    t.ruleItems = {{1, "Life", 3, 0}, {1, "Mana", 4, 4}};
    game[tablePath("mCardRoot")] = t.table(kDbCardRoot);
    game[tablePath("mWorldRoot")] = t.table(kDbWorldRoot);
    game[tablePath("mMapPointRoot")] = t.table(kDbMapPointRoot);
    game[tablePath("mEventRoot")] = t.table(kDbEventRoot);
    game[tablePath("mEnemyRoot")] = t.table(kDbEnemyRoot);
    game[tablePath("mEnemyAI")] = t.table(kDbEnemyAI);
    game[tablePath("mRuleItem")] = t.table(kDbRuleItem);
    game[tablePath("mAbilityRoot")] = t.table(kDbAbilityRoot);
    game[tablePath("mItemRoot")] = t.table(kDbItemRoot);
    addDuelField(game);

    game["WorldMap/map001/map_big.tid"] = valleyMap(face);
    game["WorldMap/map001/map_icon.tid"] = mapIcons();
    game["WorldMap/map001/map_title.tid"] = mapTitle(face);
    game["Map/worldmap_sheet00.tid"] = mapSheet(face);
    game["Map/worldmap_icon00.tid"] = markerSheet();
    game["SysMenu/system_menu00.tid"] = systemMenuSheet(face);
    for (const char* number : {"0601", "0602", "0603", "0604", "0605", "0606", "0607"})
        game[std::string("Effect/") + number + ".CL3"] = testsupport::blinkEffectPackage();

    std::map<int, std::string> battle;
    for (int n = 38; n <= 56; ++n)
        battle[n] = "";
    battle[1] = "Give up the duel?";
    // The duel's items: the question before one is used, the refusals and
    // the name of a slot without an item.
    battle[3] = "Use it now?";
    battle[7] = "Nothing on the field for it.";
    battle[9] = "It cannot be used now.";
    battle[225] = "Empty";
    battle[38] = "Rename the deck";
    battle[39] = "A new deck";
    battle[40] = "Starter deck";
    battle[41] = "New deck";
    battle[45] = "The deck is empty.";
    battle[46] = "Save the deck?";
    battle[47] = "Delete the deck?";
    battle[48] = "The deck holds too many cards.";
    battle[49] = "The deck in use needs thirty cards.";
    battle[50] = "A deck holds three of a card at most.";
    battle[51] = "A deck holds three rare cards at most.";
    battle[52] = "No free copy of that card is left.";
    battle[53] = "That cannot be done.";
    battle[54] = "Give the deck a name.";
    battle[55] = "No free deck is left.";
    battle[56] = "The deck in use cannot be deleted.";
    game["StringData/strBattle.gstr"] = testsupport::stringTable(battle);

    add(script, starterScene().file(C::kStarterScene));
    add(script, testsupport::advTalkData(C::kStarterScene,
                                         {
                                             {C::kLineStarter, 0, 0, -1, "Card keeper", -1, 0,
                                              "Ten kinds of starter cards,\nthree of each: build your deck."},
                                         }));
}

} // namespace sampledata
