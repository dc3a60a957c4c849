// The result screen of a valley trip, with words: a panel over the screen
// with its title, the six training values by name with their gains and new
// totals, and the money found and held. The parts the screen fills are those
// of the tests' result layout; their digits and every label are drawn with
// the sample font into the layout's own texture.
#include "SampleContent.h"

#include <cstdint>
#include <string>
#include <vector>

#include "support/Cl3Writer.h"
#include "support/PartTreeLayout.h"
#include "support/PixelCanvas.h"
#include "support/TextureText.h"
#include "support/TidWriter.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

namespace {

using testsupport::HudLayoutBuilder;
using testsupport::HudNode;
using testsupport::tiImage;
using testsupport::TiImagePlan;
using testsupport::TiLayoutPlan;
using testsupport::TiNumberPlan;
using testsupport::tiNumberParams;
using testsupport::TiPartPlan;

constexpr const char* kTexture = "result_words";
constexpr int kWidth = 512, kHeight = 256;
// Where the texture's pieces lie: digit k at (16 k, 0), 16 x 32 (as the
// tests' digits); the panel's colour at (0, 64) and its rule at (32, 64),
// 16 x 16 (each image cuts the middle of its cell, away from the
// neighbours); the words from row 96 in two columns of six, 256 x 26 each.
constexpr int kWordsTop = 96, kWordHeight = 26, kWordColumn = 256;
constexpr std::uint32_t kPanel = 0xFF3C1E14u, kRule = 0xFF50C8F0u; // 0xAABBGGRR
constexpr std::uint32_t kWhite = 0xFFF0F0F0u, kGold = 0xFF50C8F0u, kPale = 0xFFE0C8A0u;

struct Word {
    const char* text;
    std::uint32_t colour;
};
// In texture order; the part of each is named "label" + its index.
constexpr Word kWords[] = {
    {"Trip result", kGold}, {"Gained", kPale},   {"Now", kPale},       {"Strength", kWhite},
    {"Mind", kWhite},       {"Technique", kWhite}, {"Charm", kWhite}, {"Sense", kWhite},
    {"Agility", kWhite},    {"Money found", kWhite}, {"Money held", kWhite}, {"Return: on to the town", kPale},
};
constexpr int kTitle = 0, kGainedHeader = 1, kNowHeader = 2, kFirstValue = 3, kMoneyFound = 9, kMoneyHeld = 10,
              kGoOn = 11;
constexpr int kWordCount = static_cast<int>(sizeof kWords / sizeof kWords[0]);

int wordLeft(int k) { return (k / 6) * kWordColumn; }
int wordTop(int k) { return kWordsTop + (k % 6) * kWordHeight; }

std::vector<std::uint8_t> wordTexture(const std::vector<std::uint8_t>& font, std::vector<int>& widths)
{
    // Everything stands on the panel's colour (the font keeps what it draws
    // over opaque), so that the scaled words and digits blend into the panel.
    testsupport::Canvas canvas(kWidth, kHeight, kPanel);
    std::vector<std::uint32_t>& pixels = canvas.pixels;
    const testsupport::FfuFont face(font);
    for (int k = 0; k < 10; ++k)
        canvas.cellDigit(face, k, 16 * k, 0, kWhite);
    for (int y = 64; y < 80; ++y)
        for (int x = 32; x < 48; ++x)
            pixels[static_cast<std::size_t>(y) * kWidth + x] = kRule;
    widths.clear();
    for (int k = 0; k < kWordCount; ++k) {
        widths.push_back(face.width(kWords[k].text));
        face.draw(kWords[k].text, pixels, kWidth, wordLeft(k), wordTop(k) + (kWordHeight - face.cellHeight()) / 2,
                  kWords[k].colour);
    }
    return testsupport::buildPixelTid(kTexture, static_cast<std::uint32_t>(kWidth), static_cast<std::uint32_t>(kHeight), pixels);
}

// Word k's part at (x, y), its glyphs `scale` times their texel size; the
// image is given after the tree is built.
HudNode word(int k, float x, float y, float scale)
{
    HudNode n = HudLayoutBuilder::node("label" + std::to_string(k), kTiKindImages, x, y, 0, scale * kWordHeight);
    n.imageCount = 1;
    return n;
}

// A number of `digits` digits 64 high (the digits scaled to the part's height).
HudNode number(const std::string& name, float x, float y, int digits)
{
    HudNode n = HudLayoutBuilder::node(name, kTiKindNumber, x, y, 32.0f * static_cast<float>(digits), 64);
    TiNumberPlan p;
    p.flags = 0x100;
    p.digits = digits;
    n.params = tiNumberParams(p);
    n.firstImage = 0;
    n.imageCount = 10;
    return n;
}

TiLayoutPlan resultPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b(kTexture);
    using B = HudLayoutBuilder;
    constexpr float kLabelScale = 2.5f;
    std::vector<HudNode> top;
    // The panel covers the screen: nothing of the floor shows through.
    top.push_back(b.cell("panel", testsupport::kCellRed, 0, 0, 1920, 1080)); // painted below
    top.push_back(b.cell("rule", testsupport::kCellGreen, 240, 230, 1440, 6));
    top.push_back(word(kTitle, 240, 110, 4.0f));
    top.push_back(word(kGainedHeader, 820, 250, kLabelScale));
    top.push_back(word(kNowHeader, 1180, 250, kLabelScale));
    HudNode exp = B::group("Exp", 240, 330);
    const char* rows[6] = {"fight", "magic", "technique", "sence", "reaction", "charm"};
    for (int i = 0; i < 6; ++i)
        exp.children.push_back(B::group(rows[i], 0, 80.0f * static_cast<float>(i),
                                        {word(kFirstValue + i, 0, 0, kLabelScale), number("getexp_number", 560, 0, 4),
                                         number("exp_number", 880, 0, 5)}));
    top.push_back(exp);
    top.push_back(B::group("money", 240, 820,
                           {B::group("getmoney", 0, 0, {word(kMoneyFound, 0, 0, kLabelScale), number("getmoney_number", 400, 0, 7)}),
                            B::group("Possession_money", 0, 80,
                                     {word(kMoneyHeld, 0, 0, kLabelScale), number("money_number", 400, 0, 7)})}));
    top.push_back(word(kGoOn, 1180, 920, 2.0f));
    TiLayoutPlan plan = b.build(top);

    // The panel and its rule in their own colours, the words their images.
    for (TiPartPlan& part : plan.parts) {
        if (part.name == "panel" || part.name == "rule") {
            const int u = part.name == "panel" ? 0 : 32;
            TiImagePlan image = tiImage(0, u + 4, 68, u + 12, 76);
            image.x1 = part.width;
            image.y1 = part.height;
            plan.images.push_back(image);
            part.firstImage = static_cast<std::int32_t>(plan.images.size()) - 1;
        } else if (part.name.rfind("label", 0) == 0) {
            const int k = std::stoi(part.name.substr(5));
            const float scale = part.height / static_cast<float>(kWordHeight);
            TiImagePlan image =
                tiImage(0, wordLeft(k), wordTop(k), wordLeft(k) + widths[static_cast<std::size_t>(k)], wordTop(k) + kWordHeight);
            image.x1 = scale * static_cast<float>(widths[static_cast<std::size_t>(k)]);
            image.y1 = part.height;
            part.width = image.x1;
            plan.images.push_back(image);
            part.firstImage = static_cast<std::int32_t>(plan.images.size()) - 1;
        }
    }
    return plan;
}

} // namespace

void addResultScreen(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    std::vector<int> widths;
    const std::vector<std::uint8_t> texture = wordTexture(font, widths);
    testsupport::Cl3Writer w;
    w.kind(4);
    w.addFile("result_senjin.til", testsupport::buildTiLayout(resultPlan(widths)));
    w.addFile(std::string(kTexture) + ".tid", texture);
    game["vorlanth/TI_GUI/result_senjin.CL3"] = w.build();
}

} // namespace sampledata
