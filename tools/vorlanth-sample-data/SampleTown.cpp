// The town's own content: its main menu's panels with words (the time
// left, the money, the traveller's stamina, heart and omoi, the keys), the
// town's backdrop and the traveller's picture; the shop opens on the first
// visit (the town's set-up event marks it open), greets a new traveller with
// a purse to spend there, sells the valley's herbs and potions, and the
// town's lists, notices and shop have their words.
#include "SampleContent.h"
#include "SampleDungeon.h"
#include "SampleTownSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "support/Cl3Writer.h"
#include "support/EvtWriter.h"
#include "support/ItemTableWriter.h"
#include "support/LibraryTableWriters.h"
#include "support/PartTreeLayout.h"
#include "support/PixelCanvas.h"
#include "support/TextureText.h"
#include "support/TiLayoutWriter.h"
#include "support/TownLayouts.h"

namespace sampledata {

namespace {

using namespace townsheet;

// A heart of two discs over a point.
void drawHeart(Canvas& c, int left, int top, std::uint32_t colour)
{
    c.disc(left + 10, top + 11, 7, colour);
    c.disc(left + 21, top + 11, 7, colour);
    for (int y = 0; y < 13; ++y)
        c.rect(left + 3 + y, top + 13 + y, left + 29 - y, top + 14 + y, colour);
}

// A leaf on its stalk, a red flask, a gift box, a gold ring, a pouch, a cap
// and a pendant, each 32 x 32 on the plate.
void drawItemPicture(Canvas& c, int k)
{
    const Piece p = itemPicture(k);
    const int x = p.u0, y = p.v0;
    c.rect(x, y, x + 32, y + 32, kPlate);
    switch (k) {
    case kPotionPicture:
        c.disc(x + 16, y + 20, 10, rgb(210, 50, 60));
        c.rect(x + 12, y + 4, x + 20, y + 12, rgb(220, 225, 235));
        c.rect(x + 13, y + 1, x + 19, y + 5, rgb(150, 100, 60));
        break;
    case kHerbPicture:
        c.rect(x + 15, y + 16, x + 17, y + 31, rgb(60, 110, 40));
        c.disc(x + 16, y + 12, 10, rgb(90, 190, 70));
        c.rect(x + 15, y + 4, x + 17, y + 20, rgb(60, 140, 50));
        break;
    case kGiftPicture:
        c.rect(x + 5, y + 10, x + 27, y + 30, rgb(200, 60, 90));
        c.rect(x + 14, y + 10, x + 18, y + 30, rgb(250, 220, 90));
        c.rect(x + 5, y + 17, x + 27, y + 21, rgb(250, 220, 90));
        c.disc(x + 12, y + 7, 4, rgb(250, 220, 90));
        c.disc(x + 20, y + 7, 4, rgb(250, 220, 90));
        break;
    case kRingPicture:
        c.disc(x + 16, y + 18, 11, kGold);
        c.disc(x + 16, y + 18, 7, kPlate);
        c.disc(x + 16, y + 6, 5, rgb(120, 200, 255));
        break;
    case kCapPicture: // a green hunter's cap with a feather
        c.disc(x + 16, y + 20, 11, rgb(60, 120, 70));
        c.rect(x + 3, y + 20, x + 29, y + 31, kPlate);
        c.rect(x + 3, y + 20, x + 30, y + 24, rgb(40, 90, 50));
        c.rect(x + 21, y + 4, x + 24, y + 18, rgb(230, 80, 60));
        break;
    case kPendantPicture: // an amber stone on its chain
        for (int link = 0; link < 12; ++link) {
            c.rect(x + 4 + link, y + 2 + link, x + 6 + link, y + 4 + link, kGold);
            c.rect(x + 26 - link, y + 2 + link, x + 28 - link, y + 4 + link, kGold);
        }
        c.disc(x + 16, y + 21, 8, rgb(230, 140, 30));
        c.disc(x + 14, y + 19, 3, rgb(255, 220, 140));
        break;
    default:
        c.disc(x + 16, y + 20, 11, rgb(150, 110, 70));
        c.rect(x + 11, y + 5, x + 21, y + 11, rgb(130, 95, 60));
        c.rect(x + 9, y + 10, x + 23, y + 12, rgb(90, 60, 30));
        break;
    }
}

void drawShopPieces(Canvas& c)
{
    // Tabs: items (a leaf), accessories (a ring), companions (a small figure);
    // the current one gold-edged on the plate, the others dim.
    for (int kind = 0; kind < 5; ++kind)
        for (bool current : {true, false}) {
            const Piece p = tab(kind, current);
            c.rect(p.u0, p.v0, p.u1, p.v1, current ? kPlate : 0xFF301C14u);
            c.frame(p.u0, p.v0, p.u1, p.v1, 2, current ? kGold : rgb(110, 100, 90));
            const std::uint32_t ink = current ? kGold : rgb(130, 120, 110);
            const int cx = p.u0 + 22, cy = p.v0 + 20;
            if (kind == 0) {
                c.disc(cx, cy - 2, 9, ink);
                c.rect(cx - 1, cy, cx + 1, cy + 14, ink);
            } else if (kind == 1) {
                c.disc(cx, cy + 2, 10, ink);
                c.disc(cx, cy + 2, 6, current ? kPlate : 0xFF301C14u);
            } else if (kind == 2) {
                c.disc(cx, cy - 7, 6, ink);
                c.rect(cx - 7, cy, cx + 7, cy + 14, ink);
            } else if (kind == 3) {
                c.rect(cx - 10, cy - 6, cx + 10, cy + 12, ink); // a gift
                c.rect(cx - 1, cy - 6, cx + 1, cy + 12, current ? kPlate : 0xFF301C14u);
            } else {
                c.disc(cx, cy + 3, 10, ink); // a pouch of materials
                c.rect(cx - 5, cy - 10, cx + 5, cy - 4, ink);
            }
        }
    for (int k = 0; k < kItemPictureCount; ++k)
        drawItemPicture(c, k);
    c.rect(kButton.u0, kButton.v0, kButton.u1, kButton.v1, kPlate);
    c.frame(kButton.u0, kButton.v0, kButton.u1, kButton.v1, 1, rgb(110, 100, 90));
    c.rect(kLightRow.u0, kLightRow.v0, kLightRow.u1, kLightRow.v1, rgb(236, 222, 190));
    c.frame(kLightRow.u0, kLightRow.v0, kLightRow.u1, kLightRow.v1, 1, rgb(170, 150, 110));
    c.rect(kLightChosenRow.u0, kLightChosenRow.v0, kLightChosenRow.u1, kLightChosenRow.v1, rgb(250, 236, 170));
    c.frame(kLightChosenRow.u0, kLightChosenRow.v0, kLightChosenRow.u1, kLightChosenRow.v1, 2, rgb(200, 150, 40));
    c.rect(kChosenButton.u0, kChosenButton.v0, kChosenButton.u1, kChosenButton.v1, rgb(110, 60, 30));
    c.frame(kChosenButton.u0, kChosenButton.v0, kChosenButton.u1, kChosenButton.v1, 2, kGold);
    // The keeper: a round man in a green apron behind his counter.
    const int x = kKeeper.u0, y = kKeeper.v0;
    const std::uint32_t skin = rgb(235, 195, 160);
    c.rect(x + 30, y + 90, x + 120, y + 200, rgb(200, 200, 190));   // shirt
    c.rect(x + 45, y + 110, x + 105, y + 200, rgb(60, 130, 70));    // apron
    c.rect(x + 15, y + 95, x + 35, y + 170, rgb(200, 200, 190));    // arms
    c.rect(x + 115, y + 95, x + 135, y + 170, rgb(200, 200, 190));
    c.disc(x + 25, y + 172, 10, skin);
    c.disc(x + 125, y + 172, 10, skin);
    c.disc(x + 75, y + 55, 36, skin);                               // head
    c.rect(x + 42, y + 22, x + 108, y + 34, rgb(90, 60, 40));       // hair
    c.disc(x + 62, y + 52, 4, rgb(40, 30, 30));
    c.disc(x + 88, y + 52, 4, rgb(40, 30, 30));
    c.rect(x + 58, y + 66, x + 92, y + 73, rgb(90, 60, 40));        // moustache
    c.rect(x + 0, y + 190, x + 150, y + 250, rgb(120, 80, 45));     // the counter
    c.rect(x + 0, y + 190, x + 150, y + 196, rgb(160, 110, 60));
    for (const auto& [piece, up] : {std::pair{kUpArrow, true}, std::pair{kDownArrow, false}}) {
        c.rect(piece.u0, piece.v0, piece.u1, piece.v1, kPlate);
        for (int row = 0; row < 16; ++row) {
            const int y0 = up ? piece.v0 + 8 + row : piece.v0 + 23 - row;
            c.rect(piece.u0 + 16 - row, y0, piece.u0 + 16 + row, y0 + 1, kGold);
        }
    }
}

// A character's look: the tunic's colour and the hair's.
struct Look {
    std::uint32_t tunic, hair;
};
Look lookOf(int character)
{
    const std::uint32_t tunics[5] = {rgb(50, 80, 200), rgb(40, 140, 90), rgb(150, 60, 160), rgb(200, 140, 40),
                                     rgb(60, 150, 170)};
    // The hunter (5) is dark-haired, the scholar (6) grey; the others brown.
    const std::uint32_t hair = character == 5 ? rgb(45, 35, 30) : character == 6 ? rgb(170, 170, 180) : rgb(110, 70, 40);
    return {tunics[(character + 4) % 5], hair};
}

// The training list's supporters: a face for each of characters 2 to 10
// (pattern = id - 2) in the character's colours, and a gold mark for the
// bonus marks after them.
constexpr int kSupporterPictures = 14;
constexpr Piece supporterFace(int k) { return {240 + 34 * (k % 7), 1100 + 36 * (k / 7), 272 + 34 * (k % 7), 1132 + 36 * (k / 7)}; }

void drawSupporterFaces(Canvas& c)
{
    for (int k = 0; k < kSupporterPictures; ++k) {
        const Piece p = supporterFace(k);
        c.rect(p.u0, p.v0, p.u1, p.v1, kPlate);
        if (k >= 9) { // a bonus mark
            c.disc(p.u0 + 16, p.v0 + 16, 12, kGold);
            c.disc(p.u0 + 16, p.v0 + 16, 6, rgb(255, 250, 200));
            continue;
        }
        const Look look = lookOf(k + 2);
        c.disc(p.u0 + 16, p.v0 + 34, 14, look.tunic);
        c.disc(p.u0 + 16, p.v0 + 13, 11, look.hair);
        c.disc(p.u0 + 16, p.v0 + 16, 9, rgb(240, 205, 170));
        c.rect(p.u0 + 12, p.v0 + 15, p.u0 + 14, p.v0 + 17, rgb(50, 40, 40));
        c.rect(p.u0 + 18, p.v0 + 15, p.u0 + 20, p.v0 + 17, rgb(50, 40, 40));
    }
}

// The training list's pictures of the trainings 2 to 6 (mind, technique,
// charm, sense, agility), shown above the list while one is chosen: a book,
// crossed blades, a flower, an eye and a winged boot, each on a plate.
constexpr Piece trainingPicture(int k) { return {240 + 54 * k, 1180, 290 + 54 * k, 1214}; }

void drawTrainingPictures(Canvas& c)
{
    for (int k = 0; k < 5; ++k) {
        const Piece p = trainingPicture(k);
        const int x = p.u0, y = p.v0;
        c.rect(x, y, p.u1, p.v1, kPlate);
        c.frame(x, y, p.u1, p.v1, 1, kGold);
        switch (k) {
        case 0: // a book
            c.rect(x + 10, y + 7, x + 25, y + 28, rgb(150, 60, 50));
            c.rect(x + 25, y + 7, x + 40, y + 28, rgb(170, 70, 60));
            c.rect(x + 12, y + 9, x + 24, y + 26, rgb(240, 230, 200));
            c.rect(x + 26, y + 9, x + 38, y + 26, rgb(240, 230, 200));
            break;
        case 1: // crossed blades
            for (int i = 0; i < 22; ++i) {
                c.rect(x + 14 + i, y + 6 + i, x + 17 + i, y + 8 + i, rgb(210, 215, 225));
                c.rect(x + 35 - i, y + 6 + i, x + 38 - i, y + 8 + i, rgb(210, 215, 225));
            }
            break;
        case 2: // a flower
            c.rect(x + 24, y + 17, x + 26, y + 31, rgb(60, 140, 50));
            for (int i = 0; i < 5; ++i)
                c.disc(x + 25 + (i % 2 == 0 ? (i - 2) * 4 : 0), y + 12 + (i % 2 == 0 ? 0 : (i - 2) * 3), 5,
                       rgb(230, 100, 150));
            c.disc(x + 25, y + 12, 3, rgb(250, 220, 80));
            break;
        case 3: // an eye
            c.disc(x + 25, y + 17, 11, rgb(240, 240, 235));
            c.disc(x + 25, y + 17, 6, rgb(60, 120, 200));
            c.disc(x + 25, y + 17, 3, rgb(20, 20, 30));
            break;
        default: // a winged boot
            c.rect(x + 18, y + 8, x + 28, y + 26, rgb(130, 85, 50));
            c.rect(x + 18, y + 22, x + 36, y + 28, rgb(130, 85, 50));
            for (int i = 0; i < 4; ++i)
                c.rect(x + 8 + 2 * i, y + 8 + 3 * i, x + 18, y + 10 + 3 * i, rgb(245, 245, 250));
            break;
        }
    }
}

std::vector<std::uint8_t> townSheet(const testsupport::FfuFont& face_, std::vector<int>& widths)
{
    Canvas c(kSheetWidth, kSheetHeight, 0);
    const std::vector<std::uint32_t> cells = testsupport::hudTexturePixels();
    for (int y = 64; y < 80; ++y)
        for (int x = 0; x < 128; ++x)
            c.pixels[static_cast<std::size_t>(y) * kSheetWidth + x] = cells[static_cast<std::size_t>(y) * 256 + x];
    // Digits and words stand on the plate's colour (the font keeps what it
    // draws over opaque), so that their scaled edges blend into the panels.
    for (int k = 0; k < 10; ++k) {
        c.rect(16 * k, 0, 16 * k + 16, 32, kPlate);
        c.cellDigit(face_, k, 16 * k, 0, kWhite);
        // The clear digit: drawn white on black, its brightness then its cover.
        const Piece clear = clearDigit(k);
        c.rect(clear.u0, clear.v0, clear.u1, clear.v1, 0xFF000000u);
        c.cellDigit(face_, k, clear.u0, clear.v0, kWhite);
        for (int y = clear.v0; y < clear.v1; ++y)
            for (int x = clear.u0; x < clear.u1; ++x) {
                std::uint32_t& pixel = c.pixels[static_cast<std::size_t>(y) * kSheetWidth + x];
                pixel = ((pixel & 0xFFu) << 24) | 0x00FFFFFFu;
            }
    }
    widths.clear();
    for (int k = 0; k < kWordCount; ++k) {
        const int width = face_.width(kWords[k].text) + 2 * kWordMargin;
        widths.push_back(width);
        c.rect(wordLeft(k), wordTop(k), wordLeft(k) + width, wordTop(k) + kWordHeight, kPlate);
        c.words(face_, kWords[k].text, wordLeft(k), wordTop(k), wordLeft(k) + width, wordTop(k) + kWordHeight,
                kWords[k].colour);
    }
    c.rect(kPanel.u0, kPanel.v0, kPanel.u1, kPanel.v1, kPlate);
    c.frame(kPanel.u0, kPanel.v0, kPanel.u1, kPanel.v1, 2, kGold);
    c.rect(kBarFrame.u0, kBarFrame.v0, kBarFrame.u1, kBarFrame.v1, 0xFF201410u);
    c.frame(kBarFrame.u0, kBarFrame.v0, kBarFrame.u1, kBarFrame.v1, 3, kGold);
    // The stamina faces, from fresh to worn out: a face whose mouth falls.
    const std::uint32_t skins[4] = {rgb(250, 210, 120), rgb(240, 200, 140), rgb(220, 180, 150), rgb(190, 170, 170)};
    for (int k = 0; k < 4; ++k) {
        const Piece p = face(k);
        c.rect(p.u0, p.v0, p.u1, p.v1, kPlate);
        c.disc(p.u0 + 16, p.v0 + 16, 14, skins[k]);
        c.rect(p.u0 + 9, p.v0 + 10, p.u0 + 13, p.v0 + 14, rgb(40, 30, 30));
        c.rect(p.u0 + 19, p.v0 + 10, p.u0 + 23, p.v0 + 14, rgb(40, 30, 30));
        const int mouth = p.v0 + 20 + 2 * k / 2;
        c.rect(p.u0 + 10, mouth, p.u0 + 22, mouth + 2, rgb(120, 40, 40));
        if (k == 0) {
            c.rect(p.u0 + 8, mouth - 2, p.u0 + 10, mouth, rgb(120, 40, 40));
            c.rect(p.u0 + 22, mouth - 2, p.u0 + 24, mouth, rgb(120, 40, 40));
        } else if (k == 3) {
            c.rect(p.u0 + 8, mouth + 2, p.u0 + 10, mouth + 4, rgb(120, 40, 40));
            c.rect(p.u0 + 22, mouth + 2, p.u0 + 24, mouth + 4, rgb(120, 40, 40));
        }
    }
    // The hearts, from cold to warm.
    const std::uint32_t hearts[5] = {rgb(120, 120, 140), rgb(170, 120, 160), rgb(220, 110, 150), rgb(235, 70, 110),
                                     rgb(250, 40, 80)};
    for (int k = 0; k < 5; ++k) {
        const Piece p = heart(k);
        c.rect(p.u0, p.v0, p.u1, p.v1, kPlate);
        drawHeart(c, p.u0, p.v0, hearts[k]);
    }
    // The lamps: a flame and a blue spark.
    for (const auto& [piece, outer, inner] : {std::tuple{kFeverLamp, rgb(240, 110, 30), rgb(255, 220, 80)},
                                               std::tuple{kRevengeLamp, rgb(60, 90, 230), rgb(170, 210, 255)}}) {
        c.rect(piece.u0, piece.v0, piece.u1, piece.v1, kPlate);
        c.disc(piece.u0 + 16, piece.v0 + 18, 12, outer);
        c.disc(piece.u0 + 16, piece.v0 + 20, 6, inner);
    }
    // The menu's arrows: gold points on the plate.
    for (const auto& [piece, left] : {std::pair{kLeftArrow, true}, std::pair{kRightArrow, false}}) {
        c.rect(piece.u0, piece.v0, piece.u1, piece.v1, kPlate);
        for (int y = 0; y < 48; ++y) {
            const int reach = 24 - std::abs(y - 24);
            if (left)
                c.rect(piece.u0 + 28 - reach, piece.v0 + 8 + y, piece.u0 + 28, piece.v0 + 9 + y, kGold);
            else
                c.rect(piece.u0 + 4, piece.v0 + 8 + y, piece.u0 + 4 + reach, piece.v0 + 9 + y, kGold);
        }
    }
    drawShopPieces(c);
    drawSupporterFaces(c);
    drawTrainingPictures(c);
    return c.tid("town");
}



// The main menu of the tests with the sample's panels in place of the plain
// gauges, numbers and marks.
TiLayoutPlan mainMenuPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    std::vector<HudNode> top = testsupport::townMainMenuParts(b);
    constexpr float kWord = 2.2f;  // words 57 units high
    constexpr float kDigits = 56;  // digits as high

    // The time left, top left: "3 Cycles 7 Days left".
    HudNode time = B::group("limit_time", 40, 24, {d.picture("time panel", kPanel, 0, 0, 760, 100)});
    float x = 24;
    time.children.push_back(digits("period_number", x, 22, 2, kDigits));
    x += kDigits + 12;
    // The plural's "s" follows its word without the margins the sheet
    // leaves round each word (they stood as a gap inside "Cycles").
    const auto plural = [&] {
        auto piece = d.word(kPlural, kWord);
        piece.first.u0 += kWordMargin;
        piece.second.first -= kWordMargin * kWord;
        return piece;
    };
    time.children.push_back(d.label("cycle word", kCycle, x, 22, kWord));
    x += d.wordWidth(kCycle, kWord) - kWordMargin * kWord;
    time.children.push_back(d.part("Cycles", kTiKindPattern, x, 22, {plural()}));
    x += d.wordWidth(kPlural, kWord) + 28;
    time.children.push_back(digits("day_number", x, 22, 2, kDigits));
    x += kDigits + 12;
    time.children.push_back(d.label("day word", kDay, x, 22, kWord));
    x += d.wordWidth(kDay, kWord) - kWordMargin * kWord;
    time.children.push_back(d.part("Days", kTiKindPattern, x, 22, {plural()}));
    x += d.wordWidth(kPlural, kWord) + 24;
    time.children.push_back(B::group("moji", x, 22,
                                     {d.part("moji_tex", kTiKindPattern, 0, 0,
                                             {d.word(kLeft, kWord), d.word(kTimeUp, kWord), d.word(kRevenge, kWord),
                                              d.word(kFever, kWord)})}));
    // The fever and revenge lamps beside it.
    HudNode lamps = B::group("feverlamp", 820, 30);
    for (const auto& [name, piece, y] : {std::tuple{"fever", kFeverLamp, 0.0f}, std::tuple{"revenge", kRevengeLamp, 48.0f}}) {
        HudNode group = B::group(name, 0, y);
        for (int i = 1; i <= 3; ++i)
            group.children.push_back(d.picture(std::to_string(i), piece, 48.0f * static_cast<float>(i - 1), 0, 44, 44));
        lamps.children.push_back(group);
    }
    // The money, top right.
    HudNode money = B::group("money", 1380, 24,
                             {d.picture("money panel", kPanel, 0, 0, 500, 100),
                              d.label("money word", kMoneyWord, 24, 22, kWord), digits("number", 180, 22, 8, kDigits)});
    // The traveller's values, left, over the lists.
    std::vector<HudNode> values = travellerValues(b, d, 40, 500);
    // The keys, bottom right, beside the help line.
    const float keysScale = std::min(1.4f, 720.0f / static_cast<float>(widths[kKeys]));
    HudNode keys = d.label("guid", kKeys, 1170, 1000, keysScale);
    // The menu's arrows: gold points.
    HudNode arrows = B::group("main_menu", 0, 0,
                              {d.picture("l_arrow", kLeftArrow, 8, 845, 37, 125),
                               d.picture("r_arrow", kRightArrow, 1868, 845, 44, 125)});
    // The training list's supporters: up to three faces on a plate at the
    // foot of each training's tile.
    HudNode faces = B::group("chara_icon", 70, 905);
    for (int k = 1; k <= 8; ++k) {
        // Row k stands under the list's tile k (training k - 1).
        HudNode row = B::group(std::to_string(k), 222.0f * static_cast<float>(k - 1), 0,
                               {d.picture("base", kPanel, 0, 0, 200, 64)});
        const char* slots[3] = {"left", "center", "right"};
        for (int s = 0; s < 3; ++s) {
            std::vector<std::pair<Piece, std::pair<float, float>>> pictures;
            for (int f = 0; f < kSupporterPictures; ++f)
                pictures.push_back({supporterFace(f), {56, 56}});
            row.children.push_back(B::group(slots[s], 6.0f + 64.0f * static_cast<float>(s), 4,
                                            {d.part("icon", kTiKindPattern, 0, 0, pictures)}));
        }
        faces.children.push_back(row);
    }
    // The chosen training's picture, above the traveller's panel.
    std::vector<std::pair<Piece, std::pair<float, float>>> trainings;
    for (int k = 0; k < 5; ++k)
        trainings.push_back({trainingPicture(k), {300, 204}});
    HudNode cut = B::group("BG_cut", 600, 190, {d.part("Block27", kTiKindPattern, 0, 0, trainings)});
    // The help line stands in the middle of its bar (the town lifts the
    // line 15 when it builds the layout).
    HudNode help = B::group("help", 40, 976,
                            {d.picture("frame", kPanel, 0, 0, 1100, 72), B::text("text", 20, lineTop(72, 26) + 15, 1060, 40, 26)});

    std::vector<HudNode> parts;
    for (HudNode& part : top)
        if (part.name == "BG") {
            parts.push_back(part);
            parts.push_back(values[0]); // the panel: over the backdrop, under everything else
        }
    for (HudNode& part : top) {
        if (part.name == "BG")
            continue;
        if (part.name == "limit_time")
            part = time;
        else if (part.name == "feverlamp")
            part = lamps;
        else if (part.name == "money")
            part = money;
        else if (part.name == "sutamina_gauge2")
            part = values[1];
        else if (part.name == "heart_gauge")
            part = values[2];
        else if (part.name == "omoi_gauge")
            part = values[3];
        else if (part.name == "guid")
            part = keys;
        else if (part.name == "main_menu")
            part = arrows;
        else if (part.name == "help")
            part = help;
        else if (part.name == "chara_icon")
            part = faces;
        else if (part.name == "BG_cut")
            part = cut;
        parts.push_back(std::move(part));
    }
    TiLayoutPlan plan = b.build(parts);
    d.bind(plan);
    return plan;
}

// The town's backdrop: the screen shows the top-left 240 x 135 texels of
// the sheet (as it would the top-left 1920 x 1080 of a 2048 x 2048 one): a
// sky over green hills, a row of houses with red and slate roofs, and the
// town square's paving.
std::vector<std::uint8_t> townBackdrop()
{
    Canvas c(256, 256, rgb(90, 140, 80));
    for (int y = 0; y < 70; ++y)
        c.rect(0, y, 256, y + 1, rgb(static_cast<std::uint8_t>(120 + y), static_cast<std::uint8_t>(170 + y / 2), 230));
    c.disc(196, 22, 10, rgb(255, 236, 150));
    for (int x = 0; x < 256; ++x) {
        const int hill = 58 + (x * 7 % 23) / 4 - (x > 120 ? (x - 120) / 10 : 0);
        c.rect(x, hill, x + 1, 80, rgb(80, 140, 70));
    }
    // Houses: walls, a door and a window each, under their roofs.
    const std::uint32_t roofs[3] = {rgb(170, 60, 50), rgb(80, 90, 110), rgb(150, 90, 50)};
    for (int h = 0; h < 7; ++h) {
        const int left = 4 + 34 * h, width = 26 + (h % 2) * 4, wall = 70 - (h % 3) * 4;
        c.rect(left, wall, left + width, 96, rgb(225, 210, 180));
        for (int y = 0; y < 12; ++y)
            c.rect(left - 3 + y, wall - 12 + y, left + width + 3 - y, wall - 11 + y, roofs[h % 3]);
        c.rect(left + width / 2 - 3, 86, left + width / 2 + 3, 96, rgb(110, 70, 40));
        c.rect(left + 4, wall + 5, left + 10, wall + 11, rgb(120, 170, 220));
    }
    // The square's paving, in rows of stones.
    for (int y = 96; y < 136; ++y)
        for (int x = 0; x < 256; x += 8)
            c.rect(x, y, x + 7, y + 1, ((x / 8 + y / 6) % 2 == 0) ? rgb(176, 160, 134) : rgb(160, 146, 122));
    return c.tid("bg00");
}

// The traveller, whole, in a 300 x 600 frame at (x, y) drawn `scale` times
// its size: a figure in a tunic of the character's colour with a travelling
// cape.
void drawTraveller(Canvas& c, int x, int y, float scale, const Look& look)
{
    const auto at = [&](int v) { return static_cast<int>(std::lround(static_cast<float>(v) * scale)); };
    const auto box = [&](int left, int top, int right, int bottom, std::uint32_t colour) {
        c.rect(x + at(left), y + at(top), x + at(right), y + at(bottom), colour);
    };
    const auto disc = [&](int cx, int cy, int r, std::uint32_t colour) { c.disc(x + at(cx), y + at(cy), at(r), colour); };
    const std::uint32_t skin = rgb(240, 205, 170), cape = rgb(120, 40, 50);
    const std::uint32_t boots = rgb(70, 45, 30), belt = rgb(90, 60, 30);
    box(70, 150, 230, 470, cape);                 // the cape behind
    box(105, 450, 140, 560, rgb(80, 70, 90));     // legs
    box(160, 450, 195, 560, rgb(80, 70, 90));
    box(98, 540, 145, 580, boots);
    box(155, 540, 202, 580, boots);
    box(95, 150, 205, 460, look.tunic);           // the tunic
    box(95, 330, 205, 348, belt);
    box(143, 332, 157, 346, kGold);
    box(60, 160, 95, 380, look.tunic);            // arms
    box(205, 160, 240, 380, look.tunic);
    disc(77, 395, 18, skin);                      // hands
    disc(222, 395, 18, skin);
    box(132, 118, 168, 152, skin);                // neck, hair and face
    disc(150, 70, 54, look.hair);
    disc(150, 90, 44, skin);
    disc(132, 88, 6, rgb(50, 40, 40));            // eyes and smile
    disc(168, 88, 6, rgb(50, 40, 40));
    box(136, 110, 164, 114, rgb(160, 70, 70));
}

// The traveller, whole, on a clear ground.
std::vector<std::uint8_t> travellerPicture(int character)
{
    Canvas c(300, 600, 0);
    drawTraveller(c, 0, 0, 1.0f, lookOf(character));
    return c.tid("mainmenu_chr");
}

// The shop: the top menu's three buttons with their words, the keeper
// behind the counter with his words, the mode's title, the tabs, the list of
// wares (picture, name, a "NEW" mark, price and the count held), the money
// and omoi held and the help and description lines on plates. Parts stand
// where the shop's pointer areas are.
TiLayoutPlan shopPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    constexpr float kWord = 2.0f;
    std::vector<HudNode> top;
    top.push_back(B::node("bg_obj1", kTiGroupKind, 0, 0, 1920, 1080));
    HudNode menu = B::group("menu", 0, 0);
    const int words[3] = {kBuy, kSell, kLeave};
    for (int i = 0; i < 3; ++i) {
        const float w = d.wordWidth(words[i], 2.4f);
        menu.children.push_back(B::group("item" + std::to_string(i + 1), 141.0f + 62.0f * static_cast<float>(i),
                                         598.0f + 126.0f * static_cast<float>(i),
                                         {d.picture("flame_off", kButton, 0, 0, 439, 100),
                                          d.picture("flame_on", kChosenButton, 0, 0, 439, 100),
                                          d.picture("cursol", kRightArrow, -44, 18, 32, 64),
                                          d.label("word", words[i], (439 - w) / 2, 19, 2.4f)}));
    }
    top.push_back(menu);
    top.push_back(d.part("chara", kTiKindPattern, 1320, 160, {{kKeeper, {450, 750}}, {kKeeper, {450, 750}}}));
    top.push_back(B::group("comment", 40, 40,
                           {d.picture("comment panel", kPanel, -16, -10, 1000, 150), B::text("name", 0, 31, 300, 40, 26),
                            B::text("text", 0, 78, 900, 40, 24)}));
    top.push_back(B::group("midashi_bg", 40, 170,
                           {d.part("titletext", kTiKindPattern, 0, 0,
                                   {d.word(kBuy, 2.6f), d.word(kSell, 2.6f), d.word(kLeave, 2.6f)})}));
    // The chosen tab's name, under the tabs and clear of the list's headings
    // (at the words' size it ran into "Price").
    HudNode tabs = B::group("tab", 0, 0,
                            {d.part("category_text", kTiKindPattern, 660, 248,
                                    {d.word(kItems, 1.8f), d.word(kAccessories, 1.8f), d.word(kCompanions, 1.8f)})});
    for (int i = 0; i < 3; ++i)
        tabs.children.push_back(d.part("category" + std::to_string(i + 1), kTiKindPattern,
                                       643.0f + 108.0f * static_cast<float>(i), 163,
                                       {{tab(i, true), {87, 81}}, {tab(i, false), {87, 81}}}));
    top.push_back(tabs);
    top.push_back(B::group("headings", 133, 300,
                           {d.label("price word", kPrice, 700, 0, 1.6f), d.label("held word", kHeld, 880, 0, 1.6f)}));
    std::vector<std::pair<Piece, std::pair<float, float>>> icons;
    for (int k = 0; k < 32; ++k) {
        const int picture = iconPicture(k);
        icons.push_back({itemPicture(picture), {50, 50}});
    }
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 963, 72);
    item.children = {d.picture("frame", kButton, 0, 0, 963, 65),
                     d.picture("frame2", kChosenButton, 0, 0, 963, 65),
                     d.part("icon", kTiKindPattern, 8, 8, icons),
                     B::text("item_name", 70, lineTop(65, 26), 500, 40, 26),
                     d.label("new", kNew, 580, 14, 1.4f),
                     B::group("price", 660, 10, {digits("common_number", 0, 0, 6, 44)}),
                     B::group("possession", 880, 10, {digits("common_number", 0, 0, 2, 44)}),
                     d.picture("cursol_item", kRightArrow, -34, 8, 24, 48)};
    HudNode lineup = verticalList("lineup", 133, 355, 963, 576, 8, item);
    top.push_back(B::group("itemlist", 0, 0, {lineup}));
    top.push_back(b.gauge("scroll_bar", testsupport::kCellYellow, 1118, 380, 16, 511, 1));
    top.push_back(B::group("money", 1380, 24,
                           {d.picture("money panel", kPanel, 0, 0, 500, 84), d.label("money word", kMoneyWord, 20, 16, kWord),
                            digits("number", 190, 14, 7, 56)}));
    top.push_back(B::group("omoi_gauge", 1380, 112,
                           {d.picture("omoi panel", kPanel, 0, 0, 500, 84), d.label("omoi word", kOmoi, 20, 16, kWord),
                            digits("omoi_number", 190, 14, 7, 56)}));
    top.push_back(B::group("help", 40, 976,
                           {d.picture("help panel", kPanel, -16, 0, 880, 72), B::text("text", 0, lineTop(72, 26), 850, 40, 26)}));
    top.push_back(B::group("infomation", 920, 976,
                           {d.picture("information panel", kPanel, -16, 0, 1006, 72), B::text("text", 0, lineTop(72, 22), 980, 40, 22)}));
    for (const char* name : {"information_devil", "information_acc"}) {
        HudNode panel = B::group(name, 1160, 800, {d.picture("frame", kPanel, 0, 0, 600, 200)});
        const char* names[7] = {"HP", "ATK", "DEF", "CAP", "INT", "RES", "SPD"};
        for (int i = 0; i < 7; ++i)
            panel.children.push_back(B::group(names[i], 20.0f + 190.0f * static_cast<float>(i % 3),
                                              20.0f + 60.0f * static_cast<float>(i / 3),
                                              {B::text("text", 0, 20, 60, 40, 24), digits("common_number", 70, 0, 4, 44)}));
        top.push_back(panel);
    }
    // The details' key word stands on the information bar's right end, above
    // it (it hung across the bar's lower edge).
    top.push_back(d.label("guid2", kDetails, 1790, 938, 1.4f));
    TiLayoutPlan plan = b.build(top);
    d.bind(plan);
    // The wares' parts show with the lists and not over the top menu, its
    // buttons the other way round: the shop plays animation 0 after its
    // welcome, 1 for a list and 2 for the top menu; each sets their alpha.
    for (TiPartPlan& part : plan.parts) {
        const bool buttons = part.name == "menu";
        if (part.parent >= 0 || (!buttons && part.name != "tab" && part.name != "headings" &&
                                 part.name != "itemlist" && part.name != "scroll_bar"))
            continue;
        testsupport::TiAnimBlockPlan block;
        block.channels = testsupport::tiPartChannels();
        block.animations.resize(3);
        const float alphas[3] = {buttons ? 1.0f : 0.0f, buttons ? 0.0f : 1.0f, buttons ? 1.0f : 0.0f};
        for (int a = 0; a < 3; ++a) {
            block.animations[static_cast<std::size_t>(a)].tracks.resize(5);
            block.animations[static_cast<std::size_t>(a)].tracks[4].keys = {testsupport::tiKey(0, alphas[a]),
                                                                            testsupport::tiKey(1, alphas[a])};
        }
        part.animation = block;
    }
    return plan;
}


// The item screen: the list of what the traveller holds by tab (presents,
// items, accessories, materials, companions) with pictures, names and
// counts, the traveller's picture and values, the tab's title and the
// description of the chosen entry. Parts stand where its pointer areas are.
TiLayoutPlan itemScreenPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    std::vector<HudNode> top;
    std::vector<std::pair<Piece, std::pair<float, float>>> icons;
    for (int k = 0; k < 32; ++k) {
        const int picture = iconPicture(k);
        icons.push_back({itemPicture(picture), {50, 50}});
    }
    // The count, in clear digits the screen tints.
    std::vector<std::pair<Piece, std::pair<float, float>>> clearDigits;
    for (int k = 0; k < 10; ++k)
        clearDigits.push_back({clearDigit(k), {22, 44}});
    HudNode count = d.part("common_number", kTiKindNumber, 0, 0, clearDigits);
    count.w = 44;
    testsupport::TiNumberPlan countPlan;
    countPlan.flags = 0x100;
    countPlan.digits = 2;
    count.params = testsupport::tiNumberParams(countPlan);
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 700, 70);
    item.children = {d.picture("frame", kLightRow, 0, 0, 700, 62),
                     d.picture("frame2", kLightChosenRow, 0, 0, 700, 62),
                     d.part("icon", kTiKindPattern, 8, 6, icons),
                     B::text("item_name", 70, lineTop(62, 26), 500, 40, 26),
                     B::group("possession", 620, 8, {count}),
                     B::group("cursol_item", -30, 8, {d.picture("cursolicon", kRightArrow, 0, 0, 24, 48)})};
    HudNode lineup = verticalList("lineup", 175, 360, 700, 560, 8, item);
    top.push_back(B::group("itemlist", 0, 0, {d.picture("window", kPanel, 150, 340, 790, 590), lineup}));
    top.push_back(b.gauge("scroll_bar", testsupport::kCellYellow, 905, 395, 10, 490, 1));
    top.push_back(b.cell("chara", testsupport::kCellBlue, 900, 300, 300, 600));
    // Tab parts 1 to 5 hold items, presents, accessories, materials and companions.
    HudNode tabs = B::group("tab", 0, 0,
                            {d.part("category_text", kTiKindPattern, 170, 184,
                                    {d.word(kPresents, 1.8f), d.word(kItems, 1.8f), d.word(kAccessories, 1.8f),
                                     d.word(kMaterials, 1.8f), d.word(kCompanions, 1.8f)})});
    const int tabKinds[5] = {0, 3, 1, 4, 2};
    for (int n = 1; n <= 5; ++n)
        tabs.children.push_back(d.part("category" + std::to_string(n), kTiKindPattern,
                                       450.0f + 97.0f * static_cast<float>(n - 1), 166,
                                       {{tab(tabKinds[n - 1], true), {90, 80}}, {tab(tabKinds[n - 1], false), {90, 80}}}));
    top.push_back(tabs);
    top.push_back(d.picture("midashi_bg", kPanel, 150, 40, 1000, 100));
    top.push_back(B::group("midashi", 170, 50, {B::text("text", 0, 15, 960, 40, 26)}));
    top.push_back(B::group("infomation", 160, 960,
                           {d.picture("information panel", kPanel, -10, 0, 790, 72), B::text("text", 10, lineTop(72, 22), 760, 40, 22)}));
    HudNode accessory = B::group("information_acc", 1450, 600);
    const char* values[] = {"ATK", "DEF", "CAP", "INT", "RES", "SPD"};
    for (int i = 0; i < 6; ++i)
        accessory.children.push_back(B::group(values[i], 0, 50.0f * static_cast<float>(i), {digits("common_number", 0, 0, 3, 44)}));
    top.push_back(accessory);
    HudNode devil = B::group("information_devil", 1310, 860, {d.picture("frame", kPanel, 0, 0, 600, 200)});
    const char* names[7] = {"HP", "ATK", "DEF", "CAP", "INT", "RES", "SPD"};
    for (int i = 0; i < 7; ++i)
        devil.children.push_back(B::group(names[i], 20.0f + 190.0f * static_cast<float>(i % 3), 20.0f + 60.0f * static_cast<float>(i / 3),
                                          {B::text("text", 0, 20, 60, 40, 24), digits("common_number", 70, 0, 4, 44)}));
    top.push_back(devil);
    for (HudNode& part : travellerValues(b, d, 1260, 300))
        top.push_back(std::move(part));
    top.push_back(d.label("guid2", kDetails, 1100, 1000, 1.4f));
    HudNode conditions = B::group("status", 1380, 600);
    for (int n = 1; n <= 7; ++n)
        conditions.children.push_back(B::group(std::to_string(n), 60.0f * static_cast<float>(n - 1), 0,
                                               {b.pattern("icon", 0, 0, 48, 48, 6), digits("common_number2", 4, 50, 2, 32)}));
    top.push_back(conditions);
    TiLayoutPlan plan = b.build(top);
    d.bind(plan);
    return plan;
}

// The number popup of the shop and the item screens: its title, the item's
// picture and name, the count between its arrows, and in shop use the total
// and the money held by name.
TiLayoutPlan numberPopupPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    std::vector<std::pair<Piece, std::pair<float, float>>> icons;
    for (int k = 0; k < 32; ++k) {
        const int picture = iconPicture(k);
        icons.push_back({itemPicture(picture), {72, 72}});
    }
    std::vector<HudNode> top;
    top.push_back(d.picture("panel", kPanel, 560, 300, 800, 420));
    top.push_back(B::text("text", 600, 349, 720, 60, 26));
    top.push_back(B::text("item_name", 690, 459, 520, 60, 26));
    top.push_back(B::group("popup", 0, 0,
                           {d.part("icon", kTiKindPattern, 600, 440, icons),
                            d.picture("arrow1", kUpArrow, 1238, 434, 42, 35),
                            d.picture("arrow2", kDownArrow, 1238, 548, 42, 35),
                            digits("common_number", 1231, 478, 2, 56),
                            B::group("total", 600, 560,
                                     {B::group("money", 0, 0,
                                               {d.label("total word", kTotal, 0, 4, 2.0f),
                                                digits("common_number", 200, 0, 7, 52)})}),
                            B::group("wallet", 600, 630,
                                     {d.label("money word", kMoneyWord, 0, 4, 2.0f),
                                      digits("common_number", 200, 0, 7, 52)})}));
    TiLayoutPlan plan = b.build(top);
    d.bind(plan);
    return plan;
}


// The help list: its title, six rows of topics (numbered by the screen)
// at the list's pointer areas with a mark on the chosen row and NEW on the
// unread ones, the chosen topic's text on a panel beside them, and the keys.
TiLayoutPlan helpListPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    std::vector<HudNode> top;
    top.push_back(d.picture("backdrop", Piece{kPanel.u0 + 4, kPanel.v0 + 4, kPanel.u1 - 4, kPanel.v1 - 4}, 0, 0, 1920, 1080));
    top.push_back(B::group("BG", 0, 0));
    top.push_back(B::group("title", 118, 90,
                           {d.picture("title panel", kPanel, 0, 0, 520, 100),
                            fixedText("title text", 30, 31, 460, 60, 26, "Help")}));
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 960, 99);
    item.children = {d.picture("frame", kButton, 0, 0, 960, 99),
                     d.picture("frame_select", kChosenButton, 0, 0, 960, 99),
                     B::text("item_name", 70, 27, 740, 40, 26),
                     d.picture("cursol_item", kRightArrow, 16, 26, 28, 56),
                     d.label("NEW", kNew, 840, 28, 1.6f)};
    top.push_back(verticalList("list", 118, 250, 960, 114.0f * 6, 6, item));
    top.push_back(b.gauge("scroll_bar", testsupport::kCellYellow, 1113, 243, 33, 685, 1));
    top.push_back(B::group("help", 1210, 250,
                           {d.picture("help panel", kPanel, -30, -7, 710, 690), B::text("text", 0, 16, 660, 640, 26)}));
    top.push_back(B::group("keys", 118, 980,
                           {d.picture("keys panel", kPanel, 0, 0, 1760, 70),
                            fixedText("keys text", 30, 7, 1700, 40, 26,
                                      "Up / Down: choose a topic    Return: read it    Backspace: back")}));
    TiLayoutPlan out = b.build(top);
    d.bind(out);
    return out;
}

// The valley hut: the hut points held on a panel at the top right, the
// keeper's words on a panel, the two entries as buttons with their words
// (setting out shows the trips the points pay for) and the help line.
TiLayoutPlan valleyHutPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    HudNode menu = B::group("menu", 0, 0);
    const char* entries[2] = {"Set out", "Back to town"};
    for (int i = 1; i <= 2; ++i) {
        const float y = i == 1 ? 615.0f : 756.0f;
        HudNode item = B::group(i == 1 ? "item1" : "item2", 100, y,
                                {d.part("flame_off", kTiKindPattern, 0, 0, {{kButton, {437, 96}}, {kChosenButton, {437, 96}}}),
                                 fixedText("words", 40, 29, 280, 50, 26, entries[i - 1]),
                                 d.picture("cursol", kRightArrow, -40, 20, 28, 56)});
        if (i == 1) {
            item.children.push_back(digits("times", 320, 24, 2, 48));
            item.children.push_back(fixedText("+", 372, 29, 30, 50, 26, "+"));
        }
        menu.children.push_back(item);
    }
    std::vector<HudNode> top = {
        B::node("bg_obj1", kTiGroupKind, 0, 0, 1920, 1088),
        B::group("medal", 1340, 40,
                 {d.picture("frame", kPanel, 0, 0, 540, 90), fixedText("words", 24, 27, 300, 50, 26, "Hut points"),
                  digits("number", 300, 13, 4, 64)}),
        B::group("comment", 700, 200,
                 {d.picture("frame", kPanel, 0, 0, 1000, 200), B::text("name", 30, 33, 940, 40, 26),
                  B::text("text", 30, 103, 940, 40, 26)}),
        B::group("help", 300, 990,
                 {d.picture("frame", kPanel, 0, 0, 1320, 70), B::text("text", 30, 7, 1260, 40, 26)}),
        menu};
    TiLayoutPlan out = b.build(top);
    d.bind(out);
    return out;
}

// The shop's backdrop: the screen shows texels (4, 30) to (124, 98) of this
// 128 x 128 sheet (as it would (32, 240) to (992, 784) of a 1024 x 1024 one),
// twice its size: a plank wall with shelves of jars and sacks.
std::vector<std::uint8_t> shopBackdrop()
{
    Canvas c(128, 128, rgb(110, 75, 45));
    for (int x = 0; x < 128; x += 10)
        c.rect(x, 0, x + 1, 128, rgb(90, 60, 35));
    const std::uint32_t jars[4] = {rgb(80, 140, 200), rgb(200, 90, 70), rgb(120, 180, 90), rgb(220, 190, 90)};
    for (int shelf = 0; shelf < 3; ++shelf) {
        const int y = 44 + 18 * shelf;
        c.rect(4, y, 124, y + 2, rgb(70, 45, 25));
        for (int j = 0; j < 10; ++j) {
            const int x = 8 + 11 * j + shelf * 3;
            if (j % 3 == 2)
                c.rect(x, y - 9, x + 8, y, rgb(190, 170, 120)); // a sack
            else
                c.rect(x + 1, y - 8, x + 7, y, jars[(j + shelf) % 4]);
        }
    }
    return c.tid("101200");
}

} // namespace

std::vector<std::uint8_t> characterPortrait(int character)
{
    // A framed card 280 x 400: a backdrop of the tunic's colour darkened,
    // lighter towards the floor, and the figure standing on it.
    const Look look = lookOf(character);
    Canvas c(280, 400, 0);
    const auto shade = [&](int percent) {
        const auto part = [&](int shift) {
            return static_cast<std::uint8_t>(((look.tunic >> shift) & 0xFF) * static_cast<unsigned>(percent) / 100);
        };
        return rgb(part(0), part(8), part(16));
    };
    for (int y = 0; y < 400; ++y)
        c.rect(0, y, 280, y + 1, shade(20 + y * 25 / 400));
    c.frame(0, 0, 280, 400, 6, kGold);
    drawTraveller(c, 50, 24, 0.6f, look);
    return c.tid("chr_select");
}

void addTown(ArchiveFiles& game, std::map<int, std::vector<std::uint8_t>>& rows, std::map<int, float>& params,
             std::map<int, std::string>& texts, const std::vector<std::uint8_t>& font)
{
    using namespace testsupport;
    {
        const FfuFont face_(font);
        std::vector<int> widths;
        std::vector<std::uint8_t> sheet = townSheet(face_, widths);
        ArchiveFiles town = townLayoutFilesWithWords(font, mainMenuPlan(widths), sheet);
        const std::string mainMenu = "vorlanth/TI_GUI/main_menu.CL3";
        game[mainMenu] = std::move(town[mainMenu]);
        game.merge(town); // the town's other screens, where nothing else stands
        // A screen of its own: its layout over the town's texture sheet.
        const auto screen = [&game, &sheet](const std::string& name, const TiLayoutPlan& plan) {
            testsupport::Cl3Writer container;
            container.kind(4);
            container.addFile(name + ".til", testsupport::buildTiLayout(plan));
            container.addFile("town.tid", sheet);
            game["vorlanth/TI_GUI/" + name + ".CL3"] = container.build();
        };
        screen("shop", shopPlan(widths));
        screen("popup2", numberPopupPlan(widths));
        screen("tutorial", helpListPlan(widths));
        screen("item", itemScreenPlan(widths));
        screen("senjin", valleyHutPlan(widths));
        addCompanionScreens(game, texts, widths, sheet);
    }
    game["vorlanth/Texture/BG/101200.tid"] = shopBackdrop();
    game["vorlanth/Texture/bg00.tid"] = townBackdrop();
    for (int character = 1; character <= 10; ++character) {
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/Texture/mainmenu_body/mainmenu_chr%02d.tid", character);
        game[path] = travellerPicture(character);
    }
    // The town's set-up event, run each time the town shows, opens the shop.
    game[evtPath(0, SampleTown::kSetUpEvent)] =
        EvtWriter().op(kHvStart).op(kHvFlagOn, {SampleTown::kShopOpenFlag}).op(kHvFlagOn, {SampleTown::kHelpFlag}).end().build();
    // The help's topics, open once the town has shown.
    {
        // Their texts in lines that fit the panel beside the list.
        const std::pair<const char*, const char*> topics[] = {
            {"The town",
                 "The town is where each\n"
                 "day begins. Choose a\n"
                 "place on the menu at the\n"
                 "bottom with Left and\n"
                 "Right and enter it with\n"
                 "Return."},
            {"Days and cycles",
                 "Each visit to a place\n"
                 "spends time. When the\n"
                 "days of a cycle run out,\n"
                 "the party sets out to\n"
                 "face the golem of the\n"
                 "valley."},
            {"Training",
                 "Training raises one of\n"
                 "your abilities and costs\n"
                 "stamina. Rest when your\n"
                 "stamina runs low."},
            {"The shop",
                 "The shop sells herbs,\n"
                 "potions and presents,\n"
                 "and buys what you found\n"
                 "in the valley."},
            {"Presents",
                 "Give a present on the\n"
                 "item screen. A liked\n"
                 "present warms your\n"
                 "partner's heart and adds\n"
                 "omoi."},
            {"The valley hut",
                 "From the valley hut the\n"
                 "party sets out into the\n"
                 "valley's floors. Come\n"
                 "home with what you found\n"
                 "before your strength is\n"
                 "gone."},
        };
        std::vector<testsupport::HelpFields> records;
        std::int16_t n = 1;
        for (const auto& [title, text] : topics) {
            records.push_back({n, static_cast<std::uint16_t>(SampleTown::kHelpEvents + n),
                               static_cast<std::int16_t>(SampleTown::kHelpFlag), 1, title, text});
            ++n;
        }
        rows[17] = testsupport::helpFile(records);
    }
    // The shop's own, run each time it opens: on the first visit the keeper
    // gives a new traveller a purse to spend there.
    game[evtPath(0, SampleTown::kShopEvent)] = EvtWriter()
                                                   .op(kHvStart)
                                                   .op(kHvIfOr, {SampleTown::kPurseFlag})
                                                   .op(kHvElse)
                                                   .op(kHvAddMoney, {SampleTown::kPurse})
                                                   .op(kHvFlagOn, {SampleTown::kPurseFlag})
                                                   .op(kHvEndIf)
                                                   .end()
                                                   .build();
    // What the shop sells from the start.
    rows[10] = shopItemLineupFile({{static_cast<std::uint16_t>(kHerb), 0, 1},
                                   {static_cast<std::uint16_t>(kPotion), 0, 2},
                                   {static_cast<std::uint16_t>(kWildflowers), 0, 3},
                                   {static_cast<std::uint16_t>(kCopperRing), 0, 4}});
    // Presents: every character likes the wildflowers (the first record
    // also answers for any present not listed).
    PresentFields flowers;
    flowers.key = static_cast<std::uint16_t>(kWildflowers);
    for (std::uint16_t& reaction : flowers.values)
        reaction = 2;
    const std::int32_t omoi[5] = {1, 2, SampleTown::kLikedOmoi, SampleTown::kLikedOmoi, 10};
    for (int k = 0; k < 5; ++k)
        flowers.longValues[k] = omoi[k];
    rows[33] = presentFile({flowers});
    // The heart a present moves, by reaction (bad to very liked), and the
    // presents a day.
    const float hearts[5] = {-5.0f, 2.0f, static_cast<float>(SampleTown::kLikedHeart),
                             static_cast<float>(SampleTown::kLikedHeart), 10.0f};
    for (int k = 0; k < 5; ++k)
        params[136 + k] = hearts[k];
    params[259] = 3.0f;

    const std::map<int, std::string> words = {
        // The shop.
        {79, "Back again? Take your time."},
        {80, "Buy: wares for the road"},
        {81, "Sell: what you found"},
        {82, "Leave the shop"},
        {822, "Buy: wares or a companion"},
        {823, "Sell: wares or a companion"},
        {83, "Buy %s x%s for %s gold?"},
        {84, "Sell %s x%s for %s gold?"},
        {85, "Take %s along for %s gold?"},
        {86, "Part with %s for %s gold?"},
        {87, "You do not have enough money."},
        {230, "Shopkeeper"},
        {840, "Welcome, traveller. Herbs and potions, fresh today."},
        {577, "How many will you buy?"},
        {578, "How many will you sell?"},
        {814, "Shop: not open yet"},
        // The help list.
        {709, "Not yet known."},
        // The item screen.
        {522, "Items: use one on yourself"},
        {524, "Presents: give one to your partner"},
        {534, "Materials for the blacksmith"},
        {535, "Accessories you hold"},
        {536, "Companions who travel with you"},
        {523, "Use the %s?"},
        {525, "Give the %s?"},
        {526, " did not care for it, omoi +"},
        {527, " took it politely, omoi +"},
        {528, " liked it, omoi +"},
        {529, " liked it, omoi +"},
        {530, " loved it, omoi +"},
        {531, "."},
        {533, "Traveller"},
        {754, "That is %s presents today: give more tomorrow."},
        {6, "It had no effect."},
        {40, "%s feels well again."},
        {815, "Shop: buy and sell"},
        // The town's lists.
        {481, "Strength: train with the sword"},
        {482, "Mind: study the old spells"},
        {483, "Technique: practise the forms"},
        {484, "Charm: meet the townsfolk"},
        {485, "Sense: read the tracks"},
        {486, "Agility: run the hills"},
        {487, "Rest day: train lightly"},
        {488, "Rest: sleep and get your strength back"},
        {489, "Talk: spend time with your partner"},
        {490, "Work: earn money in the town"},
        {491, "Draw: try your luck with a ticket"},
        {492, "Status: your partner's abilities"},
        {493, "Item box: what the storage holds"},
        {494, "Equipment: choose what to wear"},
        {495, "Companions: who comes along"},
        {496, "Galleries: pictures and films"},
        {497, "Dictionaries: presents and monsters"},
        {498, "Sound test: the music of the valley"},
        {499, "Sound test: opens once the valley is cleared"},
        {500, "Foes: what the valley holds"},
        {501, "Pictures: the scenes you have seen"},
        {502, "Films: the films you have seen"},
        {503, "Presents: what your partner likes"},
        {504, "Monsters: the foes you have met"},
        {512, "A new cycle: the party sets out to face the golem."},
        // The day's notices.
        {772, "You feel well again."},
        {773, "The poison has left you."},
        {774, "You can move freely again."},
        {775, "Your head is clear again."},
        {776, "Your strength is back."},
        {777, "You slept well."},
        {778, "A new day begins."},
    };
    for (const auto& [number, text] : words)
        texts[number] = text;
}

} // namespace sampledata
