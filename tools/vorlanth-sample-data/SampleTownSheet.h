// The town's texture sheet ("town") as the sample's town screens draw from
// it: where its digits, words and pictures stand, and the helpers that build
// layout parts over its pieces. SampleTown.cpp draws the sheet and builds the
// main menu, the shop and the item screens; SampleCompanions.cpp builds the
// companions' screens over the same sheet; SampleWorkshops.cpp builds its
// screens over a sheet of its own with the same pieces, parts and digits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/PartTreeLayout.h"
#include "support/PixelCanvas.h"
#include "support/TiLayoutWriter.h"

namespace sampledata::townsheet {

using testsupport::Canvas;
using testsupport::HudLayoutBuilder;
using testsupport::HudNode;
using testsupport::rgb;
using testsupport::TiImagePlan;
using testsupport::TiLayoutPlan;
using testsupport::TiPartPlan;
using B = HudLayoutBuilder;
using testsupport::kTiGroupKind;

// The main menu's texture, "town": digit k at (16 k, 0), 16 x 32, and the
// colour cells at (16 c, 64), 16 x 16, where the tests' sheet has them (the
// lists and the parts this menu leaves plain draw from them); the words from
// row 96, one a row, 26 high, in two columns (the second from x 360, for
// short words); the pictures from row kPicturesTop.
constexpr int kSheetWidth = 512, kSheetHeight = 1344;
constexpr int kWordsTop = 96, kWordHeight = 26;
constexpr int kPicturesTop = 780; // after the words
constexpr int kWordsInAColumn = (kPicturesTop - kWordsTop) / kWordHeight;
constexpr int kSecondWordColumn = 360;
constexpr int kWordMargin = 2; // texels of plate left and right of each word's glyphs
constexpr std::uint32_t kWhite = 0xFFF0F0F0u, kGold = Canvas::kGold, kPale = 0xFFE0C8A0u, kPlate = Canvas::kPanel;
constexpr std::uint32_t kDim = 0xFF6E7882u, kWornBlue = 0xFFFFC878u;

struct Word {
    const char* text;
    std::uint32_t colour;
};
constexpr Word kWords[] = {
    {"Cycle", kGold},  {"s", kGold},       {"Day", kGold},   {"left", kPale},  {"Time is up!", kGold},
    {"Revenge!", kGold}, {"Fever!", kGold}, {"Money", kGold}, {"Stamina", kGold}, {"Heart", kGold},
    {"%", kPale},      {"Omoi", kGold},
    {"Return: decide   Backspace: back", kPale},
    // The shop's.
    {"Buy", kGold}, {"Sell", kGold}, {"Leave", kGold}, {"Items", kGold}, {"Accessories", kGold},
    {"Companions", kGold}, {"NEW", rgb(255, 120, 90)}, {"Price", kPale}, {"Held", kPale}, {"Details", kPale},
    {"Total", kGold}, {"Presents", kGold}, {"Materials", kGold},
    // The companions' screens: the equipment's slots, the screens' titles,
    // the skill list's tabs (chosen and not) and the worn mark.
    {"Head", kGold}, {"Neck", kGold}, {"Right hand", kGold}, {"Left hand", kGold}, {"Status", kGold},
    {"Skills", kGold}, {"Active", kGold}, {"Passive", kGold}, {"Active", kDim}, {"Passive", kDim},
    {"Worn", kWornBlue}, {"Item box", kGold}, {"Equipment", kGold},
};
enum WordIndex : int { kCycle, kPlural, kDay, kLeft, kTimeUp, kRevenge, kFever, kMoneyWord, kStamina, kHeart,
                       kPercent, kOmoi, kKeys, kBuy, kSell, kLeave, kItems, kAccessories, kCompanions, kNew,
                       kPrice, kHeld, kDetails, kTotal, kPresents, kMaterials, kHeadWord, kNeckWord,
                       kRightHandWord, kLeftHandWord, kStatusWord, kSkillsWord, kActiveWord, kPassiveWord,
                       kActiveDimWord, kPassiveDimWord, kWornWord, kItemBoxWord, kEquipmentWord, kWordCount };

constexpr int wordLeft(int k) { return k < kWordsInAColumn ? 0 : kSecondWordColumn; }
constexpr int wordTop(int k) { return kWordsTop + (k % kWordsInAColumn) * kWordHeight; }
static_assert(kWordCount <= 2 * kWordsInAColumn, "the words run into the pictures");

// The pictures' places in the sheet.
struct Piece {
    int u0, v0, u1, v1;
};
constexpr Piece kPanel{0, kPicturesTop, 150, kPicturesTop + 60};
constexpr Piece kBarFrame{160, kPicturesTop, 320, kPicturesTop + 20};
constexpr Piece face(int k) { return {32 * k, kPicturesTop + 72, 32 * k + 32, kPicturesTop + 104}; }
constexpr Piece heart(int k) { return {128 + 32 * k, kPicturesTop + 72, 160 + 32 * k, kPicturesTop + 104}; }
constexpr Piece kFeverLamp{288, kPicturesTop + 72, 320, kPicturesTop + 104};
constexpr Piece kRevengeLamp{320, kPicturesTop + 72, 352, kPicturesTop + 104};
constexpr Piece kLeftArrow{352, kPicturesTop + 72, 384, kPicturesTop + 136};
constexpr Piece kRightArrow{384, kPicturesTop + 72, 416, kPicturesTop + 136};
// The shop's: a tab of each kind (current and other), the item pictures, the
// buttons (plain and chosen) and the keeper.
constexpr Piece tab(int kind, bool current)
{
    return {44 * (2 * kind + (current ? 0 : 1)), kPicturesTop + 144, 44 * (2 * kind + (current ? 0 : 1)) + 44,
            kPicturesTop + 184};
}
enum ItemPicture : int { kPotionPicture, kHerbPicture, kGiftPicture, kRingPicture, kPouchPicture, kCapPicture,
                         kPendantPicture, kItemPictureCount };
constexpr Piece itemPicture(int k) { return {32 * k, kPicturesTop + 192, 32 * k + 32, kPicturesTop + 224}; }
// The picture of item icon pattern k: a potion (0), a present (1), an
// accessory of the head, the neck or a hand (2 to 4), a material (5: the
// ember stone's) and the herb's for the others.
constexpr int iconPicture(int k)
{
    return k == 0   ? kPotionPicture
           : k == 1 ? kGiftPicture
           : k == 2 ? kCapPicture
           : k == 3 ? kPendantPicture
           : k == 4 ? kRingPicture
           : k == 5 ? kPouchPicture
                    : kHerbPicture;
}
constexpr Piece kButton{0, kPicturesTop + 232, 110, kPicturesTop + 257};
constexpr Piece kChosenButton{120, kPicturesTop + 232, 230, kPicturesTop + 257};
// Rows of parchment (plain and chosen), for lists whose names are written dark.
constexpr Piece kLightRow{240, kPicturesTop + 232, 350, kPicturesTop + 257};
constexpr Piece kLightChosenRow{360, kPicturesTop + 232, 470, kPicturesTop + 257};
// Digits on a clear ground at (256 + 16 k, 0), for numbers the screens tint.
constexpr Piece clearDigit(int k) { return {256 + 16 * k, 0, 272 + 16 * k, 32}; }
constexpr Piece kKeeper{0, 1048, 150, 1298};
// The number popup's arrows, up and down.
constexpr Piece kUpArrow{160, 1048, 192, 1080};
constexpr Piece kDownArrow{200, 1048, 232, 1080};

// Parts whose images are pieces of the sheet: the builder's image list gets
// them after the tree is built, so each such part carries a mark.
struct Drawn {
    std::vector<std::vector<std::pair<Piece, std::pair<float, float>>>> images; // per mark: piece and drawn size
    const std::vector<int>* widths = nullptr;

    HudNode part(const std::string& name, std::int32_t kind, float x, float y,
                 std::vector<std::pair<Piece, std::pair<float, float>>> pieces)
    {
        float w = 0, h = 0;
        for (const auto& [piece, size] : pieces) {
            w = std::max(w, size.first);
            h = std::max(h, size.second);
        }
        HudNode n = B::node(name, kind, x, y, w, h);
        n.firstImage = -1 - static_cast<std::int32_t>(images.size());
        n.imageCount = static_cast<std::int32_t>(pieces.size());
        images.push_back(std::move(pieces));
        return n;
    }
    std::pair<Piece, std::pair<float, float>> word(int k, float scale) const
    {
        const int width = (*widths)[static_cast<std::size_t>(k)];
        return {Piece{wordLeft(k), wordTop(k), wordLeft(k) + width, wordTop(k) + kWordHeight},
                {scale * static_cast<float>(width), scale * static_cast<float>(kWordHeight)}};
    }
    float wordWidth(int k, float scale) const { return scale * static_cast<float>((*widths)[static_cast<std::size_t>(k)]); }
    HudNode label(const std::string& name, int k, float x, float y, float scale)
    {
        return part(name, kTiKindImages, x, y, {word(k, scale)});
    }
    HudNode picture(const std::string& name, const Piece& piece, float x, float y, float w, float h)
    {
        return part(name, kTiKindImages, x, y, {{piece, {w, h}}});
    }

    void bind(TiLayoutPlan& plan) const
    {
        for (TiPartPlan& part : plan.parts) {
            if (part.firstImage >= 0)
                continue;
            const auto& pieces = images[static_cast<std::size_t>(-1 - part.firstImage)];
            part.firstImage = static_cast<std::int32_t>(plan.images.size());
            for (const auto& [piece, size] : pieces) {
                TiImagePlan image = testsupport::tiImage(0, piece.u0, piece.v0, piece.u1, piece.v1);
                image.x1 = size.first;
                image.y1 = size.second;
                plan.images.push_back(image);
            }
        }
    }
};

// A number of `digits` digits `height` high (the digits scaled to it), from the right.
inline HudNode digits(const std::string& name, float x, float y, int count, float height)
{
    HudNode n = B::node(name, kTiKindNumber, x, y, height / 2.0f * static_cast<float>(count), height);
    testsupport::TiNumberPlan p;
    p.flags = 0x100;
    p.digits = count;
    n.params = testsupport::tiNumberParams(p);
    n.firstImage = 0;
    n.imageCount = 10;
    return n;
}

// A vertical list part of `rows` rows shown at once, whose one child is the
// row it repeats.
inline HudNode verticalList(const std::string& name, float x, float y, float w, float h, int rows, HudNode row)
{
    HudNode list = HudLayoutBuilder::node(name, kTiKindList, x, y, w, h);
    testsupport::TiListPlan plan;
    plan.flags = 0x200;
    plan.axis = 2;
    plan.visibleRows = rows;
    list.params = testsupport::tiListParams(plan);
    list.children = {std::move(row)};
    return list;
}


// A text part that says `words` from the start.
inline HudNode fixedText(const std::string& name, float x, float y, float w, float h, std::int32_t size,
                         const std::string& words, std::int32_t colour = 0)
{
    HudNode n = B::node(name, kTiKindText, x, y, w, h);
    testsupport::TiTextSetupPlan setup;
    setup.fontSize = size;
    setup.colour = colour;
    n.params = testsupport::tiTextParams(words, setup);
    return n;
}

// The traveller's stamina, heart and omoi by name on a panel at (x, y).
inline std::vector<HudNode> travellerValues(HudLayoutBuilder& b, Drawn& d, float x, float y)
{
    constexpr float kWord = 2.2f, kDigits = 56;
    const float gaugeLeft = d.wordWidth(kStamina, kWord) + 48;
    HudNode stamina = B::group("sutamina_gauge2", x, y, {d.label("stamina word", kStamina, 0, 0, kWord)});
    HudNode bar = B::node("sutamina_bar", kTiKindGauge, gaugeLeft, 16, 260, 26);
    bar.params = testsupport::tiGaugeParams(0x1, 0, 1.0f, 0.0f);
    bar.children = {d.picture("sutamina_bar frame", kBarFrame, -8, -8, 276, 42),
                    b.cell("sutamina_bar bar", testsupport::kCellGreen, 0, 0, 260, 26)};
    stamina.children.push_back(bar);
    stamina.children.push_back(d.part("staminaface", kTiKindPattern, gaugeLeft + 280, -4,
                                      {{face(0), {64, 64}}, {face(1), {64, 64}}, {face(2), {64, 64}}, {face(3), {64, 64}}}));
    HudNode heartGauge = B::group("heart_gauge", x, y + 80, {d.label("heart word", kHeart, 0, 0, kWord)});
    heartGauge.children.push_back(d.part("heart_symbols", kTiKindPattern, gaugeLeft, -4,
                                         {{heart(0), {64, 64}}, {heart(1), {64, 64}}, {heart(2), {64, 64}},
                                          {heart(3), {64, 64}}, {heart(4), {64, 64}}}));
    heartGauge.children.push_back(digits("%", gaugeLeft + 84, 0, 3, kDigits));
    heartGauge.children.push_back(d.label("percent word", kPercent, gaugeLeft + 84 + 1.5f * kDigits + 8, 0, kWord));
    HudNode omoi = B::group("omoi_gauge", x, y + 160,
                            {d.label("omoi word", kOmoi, 0, 0, kWord), digits("omoi_number", gaugeLeft, 0, 8, kDigits)});
    return {B::group("values", 0, 0, {d.picture("values panel", kPanel, x - 20, y - 20, gaugeLeft + 420, 252)}), stamina,
            heartGauge, omoi};
}

// The item pictures by the screens' icon number, each drawn `size` a side.
inline std::vector<std::pair<Piece, std::pair<float, float>>> itemIcons(float size)
{
    std::vector<std::pair<Piece, std::pair<float, float>>> icons;
    for (int k = 0; k < 32; ++k)
        icons.push_back({itemPicture(iconPicture(k)), {size, size}});
    return icons;
}

} // namespace sampledata::townsheet

namespace sampledata {

// The status, equipment and item box screens, the item details and the
// dungeon's battle item set over the town's sheet (its bytes and its words'
// widths), and the texts they show (SampleCompanions.cpp).
void addCompanionScreens(std::map<std::string, std::vector<std::uint8_t>>& game, std::map<int, std::string>& texts,
                         const std::vector<int>& widths, const std::vector<std::uint8_t>& sheet);

} // namespace sampledata
