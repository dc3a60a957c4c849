// The card shop of the sample's card game: the base map that the world map's
// "Base" button opens, with the card shop as its one entry, and the shop with
// its shopkeeper, its buy menu and the card pack list, on which one pack of
// one series is on sale. The pictures are our own, drawn with the sample
// font; the facility frame stretches the background to the screen.
#include "SampleContent.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameLayer/system/database/DataBase.h"
#include "support/CardDataBaseWriter.h"
#include "support/KvEffects.h"
#include "support/PixelCanvas.h"
#include "support/TidWriter.h"

namespace sampledata {

namespace {

using testsupport::Canvas;
using testsupport::FfuFont;
using testsupport::rgb;

constexpr std::uint32_t kTransparent = 0;

// A plate of the title corner, 384 x 64 at the sheet's top left.
void titlePlate(Canvas& c, const FfuFont& face, const std::string& text)
{
    c.rect(0, 0, 384, 64, Canvas::kPanel);
    c.frame(0, 0, 384, 64, 3, Canvas::kGold);
    c.words(face, text, 0, 0, 384, 64, Canvas::kGold);
}

// An arrow of the given size pointing right, up, left or down (0-3), drawn
// in steps of one pixel.
void arrow(Canvas& c, int left, int top, int w, int h, int direction, std::uint32_t colour)
{
    const bool across = direction == 0 || direction == 2;
    const int length = across ? w : h, breadth = across ? h : w;
    for (int i = 0; i < length; ++i) {
        // The arrow is broadest at its back and comes to a point at its tip.
        const int along = direction == 0 || direction == 3 ? i : length - 1 - i;
        const int half = breadth / 2 * (length - along) / length;
        const int lo = breadth / 2 - half, hi = breadth / 2 + half;
        if (across)
            c.rect(left + i, top + lo, left + i + 1, top + hi, colour);
        else
            c.rect(left + lo, top + i, left + hi, top + i + 1, colour);
    }
}

// The buttons and plates of the screens' corners stand inside their cells,
// so that a cell placed against the screen's edge is not cut there.
constexpr int kInset = 8;

// A button whose plate stands kInset inside its cell of w x h.
void insetButton(Canvas& c, const FfuFont& face, const char* text, int left, int top, int w, int h)
{
    c.button(face, text, left + kInset, top + kInset, w - 2 * kInset, h - 2 * kInset);
}

// The facility frame's sheet: the back button and its second kind at (0, 0)
// and (0, 64), the extra button at (0, 128), each 160 x 64; the money plate
// at (161, 0) and the second currency's at (161, 48), 287 x 48, whose left
// part carries the label and whose right part the counter's digits.
std::vector<std::uint8_t> frameSheet(const FfuFont& face)
{
    Canvas c(512, 256, kTransparent);
    insetButton(c, face, "Back", 0, 0, 160, 64);
    insetButton(c, face, "Back", 0, 64, 160, 64);
    insetButton(c, face, "Menu", 0, 128, 160, 64);
    for (const auto& [top, label] : {std::pair{0, "Money"}, std::pair{48, "Points"}}) {
        c.button(face, "", 161 + kInset, top + 4, 287 - 2 * kInset, 40);
        c.words(face, label, 161 + kInset, top, 161 + 129, top + 48, Canvas::kGold);
    }
    return c.tid("shop_sheet");
}

// The command list's frame, a nine-piece of 16-pixel pieces at (0, 0), and
// its cursor at (72, 0), 48 x 48.
std::vector<std::uint8_t> menuSheet()
{
    Canvas c(128, 64, kTransparent);
    c.rect(0, 0, 48, 48, 0xC0301810u);
    c.frame(0, 0, 48, 48, 3, Canvas::kGold);
    arrow(c, 84, 10, 24, 28, 0, Canvas::kGold);
    return c.tid("shop_menu");
}

// The base map's sheet: its title plate and the main menu's rows, 224 x 48
// at the left edge, in the order of their texel tops.
std::vector<std::uint8_t> basemapSheet(const FfuFont& face)
{
    Canvas c(512, 512, kTransparent);
    titlePlate(c, face, "Base");
    const std::pair<int, const char*> rows[] = {{64, "Card Gym"},  {112, "Net Room"}, {160, "Card Shop"},
                                                {256, "Transfer"}, {304, "Museum"},   {352, "Item Room"}};
    for (const auto& [top, name] : rows)
        c.button(face, name, 0, top, 224, 48);
    return c.tid("basemap_sheet");
}

// The card shop's sheet: its title plate; the main menu's rows at the left
// edge (buy, sell, the online shop) and the sub-menus' at x 224 (packs and
// items to buy, cards to sell; the items' row serves buying and selling).
std::vector<std::uint8_t> shopSheet(const FfuFont& face)
{
    Canvas c(512, 256, kTransparent);
    titlePlate(c, face, "Card Shop");
    c.button(face, "Buy", 0, 64, 224, 48);
    c.button(face, "Sell", 0, 112, 224, 48);
    c.button(face, "Online Shop", 0, 160, 224, 48);
    c.button(face, "Card Packs", 224, 64, 224, 48);
    c.button(face, "Items", 224, 112, 224, 48);
    c.button(face, "Cards", 224, 160, 224, 48);
    return c.tid("cardshop_sheet");
}

// The pack screens' title plate.
std::vector<std::uint8_t> packTitleSheet(const FfuFont& face)
{
    Canvas c(512, 64, kTransparent);
    titlePlate(c, face, "Card Packs");
    return c.tid("card_open");
}

// The pack list's sheet: the four arrows (up and down 158 x 30 at (1, 0)
// and (1, 33), left and right 30 x 158 at (1, 65) and (33, 65)), the back
// button (160, 0, 160 x 64) and the caption plates, which the captions
// stretch between their 16-pixel ends: price (64, 64, 176 x 48), series
// (64, 112, 384 x 48), and name, money and "no pack" (64, 160, 288 x 48).
std::vector<std::uint8_t> packListSheet(const FfuFont& face)
{
    Canvas c(512, 256, kTransparent);
    arrow(c, 1, 0, 158, 30, 1, Canvas::kGold);
    arrow(c, 1, 33, 158, 30, 3, Canvas::kGold);
    arrow(c, 1, 65, 30, 158, 2, Canvas::kGold);
    arrow(c, 33, 65, 30, 158, 0, Canvas::kGold);
    insetButton(c, face, "Back", 160, 0, 160, 64);
    // The plates' ends are their 16-texel caps; the money's plate stands
    // against the screen's bottom right corner.
    c.button(face, "", 64 + 4, 64 + 4, 176 - 8, 40);
    c.button(face, "", 64 + 4, 112 + 4, 384 - 8, 40);
    c.button(face, "", 64 + kInset, 160 + 4, 288 - 2 * kInset, 40);
    return c.tid("cardpack_sel");
}

// The pack opening's sheet: its "open another" button at (0, 64), 256 x 64.
std::vector<std::uint8_t> packOpenSheet(const FfuFont& face)
{
    Canvas c(256, 128, kTransparent);
    c.button(face, "Open another", 0, 64, 256, 64);
    return c.tid("cardpack_open");
}

// The valley pack: a wrapper of 176 x 224 at the picture's top left, green
// with a gold edge, the valley's sun and its name.
std::vector<std::uint8_t> packPicture(const FfuFont& face)
{
    Canvas c(256, 256, kTransparent);
    for (int y = 0; y < 224; ++y)
        c.rect(0, y, 176, y + 1, rgb(40, static_cast<std::uint8_t>(150 - y / 4), 70));
    c.frame(0, 0, 176, 224, 6, Canvas::kGold);
    c.rect(6, 150, 170, 156, Canvas::kGold);
    c.disc(88, 84, 34, rgb(250, 220, 110));
    c.disc(88, 84, 26, rgb(240, 170, 60));
    c.words(face, "Valley", 0, 160, 176, 188, Canvas::kGold);
    c.words(face, "Pack", 0, 186, 176, 214, Canvas::kGold);
    return c.tid("pack");
}

// The shop's room, drawn at half of the 960 x 544 screen: a timbered wall
// with shelves of packs, a counter and a plank floor.
std::vector<std::uint8_t> shopRoom()
{
    constexpr int kW = 480, kH = 272;
    Canvas c(kW, kH, rgb(150, 110, 70));
    for (int x = 0; x < kW; x += 60)
        c.rect(x, 0, x + 6, 200, rgb(100, 70, 40));
    for (int shelf = 0; shelf < 3; ++shelf) {
        const int y = 40 + shelf * 50;
        c.rect(20, y, 300, y + 6, rgb(90, 60, 35));
        for (int box = 0; box < 10; ++box) {
            const std::uint32_t colours[] = {rgb(60, 140, 80), rgb(190, 80, 60), rgb(70, 110, 190), rgb(220, 190, 80)};
            c.rect(28 + box * 27, y - 30, 48 + box * 27, y, colours[(box + shelf) % 4]);
        }
    }
    c.rect(0, 200, kW, kH, rgb(120, 85, 50));
    for (int y = 206; y < kH; y += 12)
        c.rect(0, y, kW, y + 2, rgb(95, 65, 38));
    c.rect(0, 190, kW, 204, rgb(80, 50, 30));
    return c.tid("shop_room");
}

// A picture drawn at a quarter of its size, each pixel a 4 x 4 block of
// the texture, as DXT1 blocks of one colour; a clear pixel (alpha 0) is a
// block of the punch-through colour.
std::vector<std::uint8_t> dxt1QuarterPicture(const std::string& name, const Canvas& c)
{
    testsupport::TidTextureLayout texture = testsupport::dxt1Texture(
        name, static_cast<std::uint32_t>(c.width * 4), static_cast<std::uint32_t>(c.height * 4));
    for (std::uint32_t p : c.pixels) {
        // Colour 0 at or below colour 1 makes index 3 clear; above it, the
        // four-colour blocks, whose index 0 is colour 0 itself.
        std::uint16_t c0 = 0, c1 = 1;
        std::uint32_t indices = 0xFFFFFFFFu;
        if ((p >> 24) != 0) {
            c0 = testsupport::rgb565(p);
            c1 = 0;
            indices = 0;
        }
        testsupport::appendDxt1Block(texture, c0, c1, indices);
    }
    return testsupport::buildExtendedTid(std::move(texture));
}

// The shopkeeper: the frame draws the picture's 1024 x 640 top left from 32
// units left of the screen, so a figure in an apron stands at x 660 of the
// 960-wide screen, right of the talk's name plate (which ends near x 530)
// and under the menu.
std::vector<std::uint8_t> shopkeeper()
{
    Canvas c(256, 160, kTransparent);
    constexpr int x = 173; // (660 + 32) / 4
    c.rect(x - 22, 62, x + 22, 160, rgb(60, 90, 140));   // coat
    c.rect(x - 30, 70, x - 22, 120, rgb(60, 90, 140));   // arms
    c.rect(x + 22, 70, x + 30, 120, rgb(60, 90, 140));
    c.rect(x - 13, 74, x + 13, 160, rgb(230, 220, 190)); // apron
    c.disc(x, 44, 16, rgb(240, 200, 160));               // head
    c.rect(x - 16, 26, x + 16, 36, rgb(90, 60, 40));     // hair
    c.rect(x - 7, 42, x - 4, 46, rgb(40, 30, 20));       // eyes
    c.rect(x + 4, 42, x + 7, 46, rgb(40, 30, 20));
    c.rect(x - 5, 52, x + 5, 54, rgb(150, 80, 60));      // smile
    return dxt1QuarterPicture("keeper", c);
}

} // namespace

void addCardShop(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    using S = SampleCardShop;
    const FfuFont face(font);
    game["Shop/shop_sheet00.tid"] = frameSheet(face);
    game["Shop/shop_menu00.tid"] = menuSheet();
    game["Shop/basemap_sheet00.tid"] = basemapSheet(face);
    game["Shop/cardshop_sheet00.tid"] = shopSheet(face);
    game["Shop/card_open00.tid"] = packTitleSheet(face);
    game["Shop/cardpack_sel00.tid"] = packListSheet(face);
    game["Shop/cardpack_open00.tid"] = packOpenSheet(face);
    game["EVENT/BG/101202.tid"] = shopRoom();
    game["EVENT/CHARA/PICT/214201.tid"] = shopkeeper();
    game["Effect/0101.CL3"] = testsupport::blinkEffectPackage();
    char picture[32];
    std::snprintf(picture, sizeof picture, "CardPackage/%04u.tid", S::kPackPicture);
    game[picture] = packPicture(face);

    // One series of one pack, always on sale: five cards of the starter
    // cards, each at the same rate, at most two alike.
    testsupport::PackPlan pack;
    pack.id = S::kPack;
    pack.name = "Valley Pack";
    pack.price = S::kPackPrice;
    pack.draws = 5;
    pack.dupLimit = 2;
    pack.seriesNumber = S::kPackPicture;
    for (std::uint32_t n = 0; n < SampleCardGame::kStarterKinds; ++n)
        pack.pairs.emplace_back(SampleCardGame::starterCard(n), 10);
    testsupport::Tables t;
    t.packs = {pack};
    t.series = {{.id = 0, .name = "Valley Series"}};
    game[std::string("DATABASE/") + kDbTableNames[kDbCardPacRoot] + ".gbin"] = t.table(kDbCardPacRoot);
    game[std::string("DATABASE/") + kDbTableNames[kDbCardPacSeries] + ".gbin"] = t.table(kDbCardPacSeries);

    // The world texts of the shop and the pack list.
    std::map<int, std::string> world;
    for (int n = 0; n <= 27; ++n)
        world[n] = "";
    world[12] = "Leave the card game?";
    world[13] = "No pack is on sale.";
    world[15] = " gold";
    world[16] = "Sale: ";
    world[17] = " held";
    world[18] = "Shopkeeper Wren";
    world[19] = "Welcome! Fresh packs from the valley.";
    world[20] = "Come again!";
    world[21] = "Buy card packs and items.";
    world[22] = "Sell cards and items.";
    world[23] = "Shop online.";
    world[24] = "Card packs of the valley.";
    world[25] = "Items for your travels.";
    world[26] = "Sell the cards you can spare.";
    world[27] = "Sell the items you can spare.";
    game["StringData/strWorld.gstr"] = testsupport::stringTable(world);
}

} // namespace sampledata
