// The valley trips' cockpit HUD, with words: a framed panel in the top left
// corner holds the hero's HP and MP by name, each as "current / max" over a
// framed bar; the turn count and the money held read under their names in
// the top right corner; the guide names the place and the key assignment
// the keys. Every part the HUD fills
// keeps its name, and the skill list, its tabs and the skill's information
// keep their slide of the tests' cockpit; the digits and every word are drawn
// with the sample font into the layout's own texture, large enough to read in
// a 640 x 360 window.
#include "SampleContent.h"

#include <cstdint>
#include <string>
#include <vector>

#include "support/Cl3Writer.h"
#include "support/HudLayouts.h"
#include "support/PartTreeLayout.h"
#include "support/PixelCanvas.h"
#include "support/TextureText.h"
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

constexpr const char* kTexture = "cockpit_words";
constexpr int kWidth = 512, kHeight = 448;
// Where the texture's pieces lie: digit k at (16 k, 0), 16 x 32, and the
// colour cells at (16 c, 64), 16 x 16, as in the tests' sheet (the parts
// this layout leaves plain draw from them); a bar's frame at (0, 96), 160 x
// 20; the panel at (192, 96), 150 x 60; the hero's portrait at (352, 96),
// 48 x 48; the words from row 160, one a row, 26 high.
constexpr int kBarFrameLeft = 0, kBarFrameTop = 96, kBarFrameWidth = 160, kBarFrameHeight = 20;
constexpr int kPanelLeft = 192, kPanelTop = 96, kPanelWidth = 150, kPanelHeight = 60;
constexpr int kFaceLeft = 352, kFaceTop = 96, kFaceSize = 48;
constexpr int kWordsTop = 160, kWordHeight = 26;
constexpr std::uint32_t kWhite = 0xFFF0F0F0u, kGold = testsupport::Canvas::kGold, kPale = 0xFFE0C8A0u;
constexpr std::uint32_t kPlate = testsupport::Canvas::kPanel, kTrough = 0xFF201410u;

struct Word {
    const char* text;
    std::uint32_t colour;
};
// In texture order; the part of each is named "label" + its index.
constexpr Word kWords[] = {
    {"HP", kGold}, {"MP", kGold}, {"/", kPale}, {"Turn", kGold}, {"Money", kGold},
    {"Valley hut", kGold}, {"Arrows: move   Return: strike", kPale}, {"One more move!", kGold},
};
constexpr int kHp = 0, kMp = 1, kSlash = 2, kTurn = 3, kMoney = 4, kGuide = 5, kKeys = 6, kOneMore = 7;
constexpr int kWordCount = static_cast<int>(sizeof kWords / sizeof kWords[0]);

int wordTop(int k) { return kWordsTop + k * kWordHeight; }

std::vector<std::uint8_t> cockpitTexture(const std::vector<std::uint8_t>& font, std::vector<int>& widths)
{
    testsupport::Canvas canvas(kWidth, kHeight, 0);
    const std::vector<std::uint32_t> cells = testsupport::hudTexturePixels();
    for (int y = 64; y < 80; ++y)
        for (int x = 0; x < 128; ++x)
            canvas.pixels[static_cast<std::size_t>(y) * kWidth + x] = cells[static_cast<std::size_t>(y) * 256 + x];
    const testsupport::FfuFont face(font);
    // Digits and words stand on the plate's colour (the font keeps what it
    // draws over opaque), so that their scaled edges blend into it.
    for (int k = 0; k < 10; ++k) {
        canvas.rect(16 * k, 0, 16 * k + 16, 32, kPlate);
        canvas.words(face, std::string(1, static_cast<char>('0' + k)), 16 * k, 0, 16 * k + 16, 32, kWhite);
    }
    canvas.rect(kBarFrameLeft, kBarFrameTop, kBarFrameLeft + kBarFrameWidth, kBarFrameTop + kBarFrameHeight, kTrough);
    canvas.frame(kBarFrameLeft, kBarFrameTop, kBarFrameLeft + kBarFrameWidth, kBarFrameTop + kBarFrameHeight, 3, kGold);
    canvas.rect(kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight, kPlate);
    canvas.frame(kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight, 2, kGold);
    // The traveller every playable character is: a head over a blue tunic.
    canvas.rect(kFaceLeft, kFaceTop, kFaceLeft + kFaceSize, kFaceTop + kFaceSize, kTrough);
    canvas.rect(kFaceLeft + 10, kFaceTop + 32, kFaceLeft + 38, kFaceTop + kFaceSize, testsupport::rgb(50, 80, 200));
    canvas.disc(kFaceLeft + 24, kFaceTop + 20, 11, testsupport::rgb(240, 210, 170));
    canvas.rect(kFaceLeft + 13, kFaceTop + 8, kFaceLeft + 35, kFaceTop + 13, testsupport::rgb(110, 70, 40));
    canvas.frame(kFaceLeft, kFaceTop, kFaceLeft + kFaceSize, kFaceTop + kFaceSize, 2, kGold);
    widths.clear();
    for (int k = 0; k < kWordCount; ++k) {
        const int width = face.width(kWords[k].text) + 8;
        widths.push_back(width);
        canvas.rect(0, wordTop(k), width, wordTop(k) + kWordHeight, kPlate);
        canvas.words(face, kWords[k].text, 0, wordTop(k), width, wordTop(k) + kWordHeight, kWords[k].colour);
    }
    return canvas.tid(kTexture);
}

// Word k's part at (x, y), its glyphs `scale` times their texel size; the
// image is given after the tree is built.
HudNode word(int k, float x, float y, float scale)
{
    HudNode n = HudLayoutBuilder::node("label" + std::to_string(k), kTiKindImages, x, y, 0, scale * kWordHeight);
    n.imageCount = 1;
    return n;
}

// A number of `digits` digits 64 high (the digits scaled to the part's
// height), right-aligned or left-aligned.
HudNode number(const std::string& name, float x, float y, int digits, bool left = false)
{
    HudNode n = HudLayoutBuilder::node(name, kTiKindNumber, x, y, 32.0f * static_cast<float>(digits), 64);
    TiNumberPlan p;
    p.flags = 0x100;
    p.alignment = left ? 2 : 0;
    p.digits = digits;
    n.params = tiNumberParams(p);
    n.firstImage = 0;
    n.imageCount = 10;
    return n;
}

// A gauge along x whose bar of the colour lies in a gold frame over a dark
// trough (the frame's image is given after the tree is built).
HudNode framedGauge(HudLayoutBuilder& b, const std::string& name, int colour, float x, float y, float w, float h)
{
    HudNode n = HudLayoutBuilder::node(name, kTiKindGauge, x, y, w, h);
    n.params = testsupport::tiGaugeParams(0x1, 0, 1.0f, 0.0f);
    HudNode frame = HudLayoutBuilder::node(name + " frame", kTiKindImages, -9, -9, w + 18, h + 18);
    frame.imageCount = 1;
    n.children = {frame, b.cell(name + " bar", colour, 0, 0, w, h)};
    return n;
}

TiLayoutPlan cockpitPlan(const std::vector<int>& widths)
{
    using testsupport::kCellBlue;
    using testsupport::kCellGreen;
    using testsupport::kCellMagenta;
    using testsupport::kCellRed;
    using testsupport::kCellWhite;
    using testsupport::kCellYellow;
    HudLayoutBuilder b(kTexture);
    using B = HudLayoutBuilder;
    constexpr float kLabel = 2.4f;
    std::vector<HudNode> top;

    // The hero's values in the top left corner, clear of the message window
    // along the bottom of the screen.
    HudNode panel = B::node("cockpit panel", kTiKindImages, -20, -16, 640, 300);
    panel.imageCount = 1;
    top.push_back(B::group("cockpit", 50, 40,
                           {panel,
                            B::group("HP", 0, 0,
                                     {word(kHp, 0, 0, kLabel), number("HPcurrent", 110, 0, 5), word(kSlash, 280, 0, kLabel),
                                      number("HPmax", 336, 0, 5, true)}),
                            framedGauge(b, "HPber", kCellGreen, 10, 80, 480, 24),
                            B::group("MP", 0, 140,
                                     {word(kMp, 0, 0, kLabel), number("MPcurrent", 110, 0, 5), word(kSlash, 280, 0, kLabel),
                                      number("MPmax", 336, 0, 5, true)}),
                            framedGauge(b, "MPber", kCellBlue, 10, 220, 480, 24),
                            b.pattern("chara_face", 510, 0, 96, 96, 16)}));
    // The turn count and the money held in the top right corner.
    top.push_back(B::group("turn", 1440, 40,
                           {word(kTurn, 0, 0, kLabel), number("number3", 260, 0, 1), number("number2", 296, 0, 1),
                            number("number1", 332, 0, 1)}));
    top.push_back(B::group("money", 1440, 120, {word(kMoney, 0, 0, kLabel), number("common_number2", 180, 0, 8)}));
    top.push_back(B::group("omoi gage2", 50, 360,
                           {number("point", 0, 0, 6), b.cell("gage", kCellMagenta, 0, 70, 300, 10),
                            b.cell("fire", kCellRed, 310, 0, 64, 64)}));
    HudNode devils = B::group("devil", 40, 460);
    for (int i = 1; i <= 5; ++i)
        devils.children.push_back(B::group("devil" + std::to_string(i), 0, 90.0f * static_cast<float>(i - 1),
                                           {b.pattern("face", 0, 0, 64, 64, 16), framedGauge(b, "HP", kCellGreen, 80, 24, 200, 16)}));
    top.push_back(devils);
    HudNode ghosts = B::group("ghost", 40, 460);
    for (int i = 1; i <= 6; ++i)
        ghosts.children.push_back(B::group("ghost" + std::to_string(i), 0, 90.0f * static_cast<float>(i - 1),
                                           {b.pattern("face", 0, 0, 64, 64, 16), number("count", 80, 0, 2)}));
    top.push_back(ghosts);

    // The skill list, its tabs and the skill's information as the tests'
    // cockpit has them (they slide in from beyond the right edge).
    testsupport::addCockpitSkillParts(b, top, number("Lv", 520, 10, 2));
    // The guide names the place at the top; the key assignment names the
    // keys along the bottom edge, under the message window.
    HudNode guide = word(kGuide, 800, 30, 2.4f);
    guide.name = "guid";
    top.push_back(guide);
    HudNode keys = word(kKeys, 1180, 1026, 1.8f);
    keys.name = "key assign";
    top.push_back(keys);
    top.push_back(b.cell("map", kCellBlue, 1600, 700, 200, 200));
    HudNode oneMore = word(kOneMore, 760, 110, 2.4f);
    oneMore.name = "1more";
    top.push_back(oneMore);
    TiLayoutPlan plan = b.build(top);

    // The panel and the bars' frames take their pieces, the words their images.
    const auto wordIndex = [](const std::string& name) -> int {
        if (name.rfind("label", 0) == 0)
            return std::stoi(name.substr(5));
        if (name == "guid")
            return kGuide;
        if (name == "key assign")
            return kKeys;
        if (name == "1more")
            return kOneMore;
        return -1;
    };
    for (TiPartPlan& part : plan.parts) {
        TiImagePlan image;
        const int k = part.kind == kTiKindImages ? wordIndex(part.name) : -1;
        if (part.name == "chara_face") {
            // Every character's pattern shows the traveller.
            part.firstImage = static_cast<std::int32_t>(plan.images.size());
            for (int k = 0; k < part.imageCount; ++k) {
                image = tiImage(0, kFaceLeft, kFaceTop, kFaceLeft + kFaceSize, kFaceTop + kFaceSize);
                image.x1 = part.width;
                image.y1 = part.height;
                plan.images.push_back(image);
            }
            continue;
        }
        if (part.name == "cockpit panel") {
            image = tiImage(0, kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight);
        } else if (part.name.size() > 6 && part.name.compare(part.name.size() - 6, 6, " frame") == 0 &&
                   part.imageCount == 1 && part.firstImage == 0) {
            image = tiImage(0, kBarFrameLeft, kBarFrameTop, kBarFrameLeft + kBarFrameWidth, kBarFrameTop + kBarFrameHeight);
        } else if (k >= 0) {
            const int width = widths[static_cast<std::size_t>(k)];
            const float scale = part.height / static_cast<float>(kWordHeight);
            image = tiImage(0, 0, wordTop(k), width, wordTop(k) + kWordHeight);
            part.width = scale * static_cast<float>(width);
        } else {
            continue;
        }
        image.x1 = part.width;
        image.y1 = part.height;
        plan.images.push_back(image);
        part.firstImage = static_cast<std::int32_t>(plan.images.size()) - 1;
    }
    return plan;
}

} // namespace

void addCockpit(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    std::vector<int> widths;
    const std::vector<std::uint8_t> texture = cockpitTexture(font, widths);
    testsupport::Cl3Writer w;
    w.kind(4);
    w.addFile("battle_senjin.til", testsupport::buildTiLayout(testsupport::cockpitWithSkillListSlide(cockpitPlan(widths))));
    w.addFile(std::string(kTexture) + ".tid", texture);
    game["vorlanth/TI_GUI/battle_senjin.CL3"] = w.build();
}

} // namespace sampledata
