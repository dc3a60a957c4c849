// The valley trips' cockpit HUD, with words: a framed panel in the top left
// corner holds the hero's HP and MP by name, each as "current / max" over a
// framed bar; the turn count and the money held read under their names in
// the top right corner; the guide names the place and the key assignment
// the keys. Every part the HUD fills
// keeps its name, and the skill list, its tabs and the skill's information
// keep their slide of the tests' cockpit, on panels, the tabs named; the
// digits and every word are drawn with the sample font into the layout's own
// texture, large enough to read in a 640 x 360 window. The battle menu that I
// opens over it is a ring of word plates of its own (below).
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
constexpr int kWidth = 512, kHeight = 768;
// Where the texture's pieces lie: digit k at (16 k, 0), 16 x 32, and the
// colour cells at (16 c, 64), 16 x 16, as in the tests' sheet (the parts
// this layout leaves plain draw from them); a bar's frame at (0, 96), 160 x
// 20; the panel at (192, 96), 150 x 60; the hero's portrait at (352, 96),
// 48 x 48; the words from row 160, one a row, 26 high; the skill list's
// tabs from (0, 530), 168 x 54, a row each (plain, then lit); the skill
// list's tall panel at (340, 530), 140 x 110; the skill icons from (340,
// 650), 48 x 48 (attack, recovery, support).
constexpr int kBarFrameLeft = 0, kBarFrameTop = 96, kBarFrameWidth = 160, kBarFrameHeight = 20;
constexpr int kPanelLeft = 192, kPanelTop = 96, kPanelWidth = 150, kPanelHeight = 60;
constexpr int kFaceLeft = 352, kFaceTop = 96, kFaceSize = 48;
constexpr int kWordsTop = 160, kWordHeight = 26;
constexpr int kTabsTop = 530, kTabWidth = 168, kTabHeight = 54;
constexpr int kIconsLeft = 340, kIconsTop = 650, kIconSize = 48;
constexpr int kTallPanelLeft = 340, kTallPanelTop = 530, kTallPanelWidth = 140, kTallPanelHeight = 110;
// The skill list's tabs, by the HUD's category.
constexpr const char* kTabNames[3] = {"atk", "recovery", "support"};
constexpr const char* kTabWords[3] = {"Attack", "Recovery", "Support"};
constexpr std::uint32_t kWhite = 0xFFF0F0F0u, kGold = testsupport::Canvas::kGold, kPale = 0xFFE0C8A0u;
constexpr std::uint32_t kPlate = testsupport::Canvas::kPanel, kTrough = 0xFF201410u;

struct Word {
    const char* text;
    std::uint32_t colour;
};
// In texture order; the part of each is named "label" + its index.
constexpr Word kWords[] = {
    {"HP", kGold}, {"MP", kGold}, {"/", kPale}, {"Turn", kGold}, {"Money", kGold},
    {"Valley hut", kGold}, {"Arrows: move   Return: strike   I: menu", kPale}, {"One more move!", kGold},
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
        canvas.cellDigit(face, k, 16 * k, 0, kWhite);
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
    // Tab c plain at (0, row c), lit beside it.
    for (int c = 0; c < 3; ++c) {
        const int top = kTabsTop + c * kTabHeight;
        canvas.rect(0, top, kTabWidth, top + kTabHeight, kTrough);
        canvas.frame(0, top, kTabWidth, top + kTabHeight, 2, kPale);
        canvas.words(face, kTabWords[c], 0, top, kTabWidth, top + kTabHeight, kPale);
        canvas.button(face, kTabWords[c], kTabWidth, top, kTabWidth, kTabHeight);
    }
    // The skill icons on their plates: a sword, a green cross, a star.
    for (int i = 0; i < 3; ++i) {
        const int left = kIconsLeft + i * kIconSize, top = kIconsTop;
        canvas.rect(left, top, left + kIconSize, top + kIconSize, kTrough);
        canvas.frame(left, top, left + kIconSize, top + kIconSize, 2, kGold);
    }
    canvas.rect(kIconsLeft + 22, kIconsTop + 8, kIconsLeft + 26, kIconsTop + 34, testsupport::rgb(220, 225, 235));
    canvas.rect(kIconsLeft + 14, kIconsTop + 32, kIconsLeft + 34, kIconsTop + 36, kGold);
    canvas.rect(kIconsLeft + 22, kIconsTop + 36, kIconsLeft + 26, kIconsTop + 42, testsupport::rgb(110, 70, 40));
    canvas.rect(kIconsLeft + kIconSize + 20, kIconsTop + 10, kIconsLeft + kIconSize + 28, kIconsTop + 38,
                testsupport::rgb(80, 200, 90));
    canvas.rect(kIconsLeft + kIconSize + 10, kIconsTop + 20, kIconsLeft + kIconSize + 38, kIconsTop + 28,
                testsupport::rgb(80, 200, 90));
    canvas.disc(kIconsLeft + 2 * kIconSize + 24, kIconsTop + 24, 12, kGold);
    canvas.disc(kIconsLeft + 2 * kIconSize + 24, kIconsTop + 24, 5, kWhite);
    canvas.rect(kTallPanelLeft, kTallPanelTop, kTallPanelLeft + kTallPanelWidth, kTallPanelTop + kTallPanelHeight, kPlate);
    canvas.frame(kTallPanelLeft, kTallPanelTop, kTallPanelLeft + kTallPanelWidth, kTallPanelTop + kTallPanelHeight, 2, kGold);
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
    // cockpit has them (they slide in from beyond the right edge), the list
    // and the information on panels, the tabs named.
    testsupport::addCockpitSkillParts(b, top, number("Lv", 520, 10, 2));
    for (HudNode& node : top) {
        HudNode panel = B::node(node.name + " panel", kTiKindImages, 0, 0);
        panel.imageCount = 1;
        // The list's panel lies under its tabs too; the information stands
        // on the left, clear of the message window along the bottom.
        if (node.name == "skill_list") {
            panel.x = 20, panel.y = -8, panel.w = 700, panel.h = 608;
            node.children.insert(node.children.begin(), panel);
        } else if (node.name == "information") {
            node.x = 80, node.y = 420;
            panel.x = -20, panel.y = -14, panel.w = 700, panel.h = 180;
            node.children.insert(node.children.begin(), panel);
        }
    }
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
        if (part.name == "icon") {
            // Pattern k: the icon of kind k % 3.
            part.firstImage = static_cast<std::int32_t>(plan.images.size());
            for (int k = 0; k < part.imageCount; ++k) {
                const int left = kIconsLeft + (k % 3) * kIconSize;
                image = tiImage(0, left, kIconsTop, left + kIconSize, kIconsTop + kIconSize);
                image.x1 = part.width;
                image.y1 = part.height;
                plan.images.push_back(image);
            }
            continue;
        }
        if (part.kind == kTiKindPattern && part.imageCount == 2) {
            // A tab: plain, then lit, as high as the tab's pointer rectangle.
            int c = 0;
            while (c < 3 && part.name != kTabNames[c])
                ++c;
            if (c == 3)
                continue;
            part.height = kTabHeight;
            part.firstImage = static_cast<std::int32_t>(plan.images.size());
            for (int lit = 0; lit < 2; ++lit) {
                const int top = kTabsTop + c * kTabHeight;
                image = tiImage(0, lit * kTabWidth, top, (lit + 1) * kTabWidth, top + kTabHeight);
                image.x1 = part.width;
                image.y1 = part.height;
                plan.images.push_back(image);
            }
            continue;
        }
        if (part.name == "skill_list panel") {
            image = tiImage(0, kTallPanelLeft, kTallPanelTop, kTallPanelLeft + kTallPanelWidth,
                            kTallPanelTop + kTallPanelHeight);
        } else if (part.name == "cockpit panel" || part.name == "information panel") {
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

// ---- the battle menu ----------------------------------------------------------------------------
//
// A ring of word plates over a dark panel: the entry in front large in the
// middle, the others smaller beside it, the entry's name as a caption over
// the ring and the keys under it. The plates lie in the texture by the
// game's pattern of each entry.

constexpr const char* kMenuTexture = "battle_menu_words";
constexpr int kMenuTextureWidth = 1024, kMenuTextureHeight = 512;
constexpr int kPlateWidth = 150, kPlateHeight = 48;
// The panel, a quarter of its size on the screen.
constexpr int kMenuPanelLeft = 160, kMenuPanelTop = 0, kMenuPanelWidth = 330, kMenuPanelHeight = 98;
constexpr int kMenuKeysTop = 400;
// Pattern p of an entry: 0 status, 1 skills, 2 items, 3 leave, 4 options,
// 5 help, 6 give up, 7 leave (its second look).
constexpr const char* kMenuWords[8] = {"Status", "Skills", "Items", "Leave", "Options", "Help", "Give up", "Leave"};
constexpr const char* kMenuKeys = "Left, Right: turn   Return: take   Backspace: close";

int plateTop(int p) { return p * (kPlateHeight + 2); }

std::vector<std::uint8_t> battleMenuTexture(const std::vector<std::uint8_t>& font, int& keysWidth)
{
    testsupport::Canvas canvas(kMenuTextureWidth, kMenuTextureHeight, 0);
    const testsupport::FfuFont face(font);
    for (int p = 0; p < 8; ++p)
        canvas.button(face, kMenuWords[p], 0, plateTop(p), kPlateWidth, kPlateHeight);
    const int panelRight = kMenuPanelLeft + kMenuPanelWidth, panelBottom = kMenuPanelTop + kMenuPanelHeight;
    canvas.rect(kMenuPanelLeft, kMenuPanelTop, panelRight, panelBottom, 0xD0201410u);
    canvas.frame(kMenuPanelLeft, kMenuPanelTop, panelRight, panelBottom, 2, kGold);
    keysWidth = face.width(kMenuKeys) + 8;
    canvas.rect(0, kMenuKeysTop, keysWidth, kMenuKeysTop + kWordHeight, kPlate);
    canvas.words(face, kMenuKeys, 0, kMenuKeysTop, keysWidth, kMenuKeysTop + kWordHeight, kPale);
    return canvas.tid(kMenuTexture);
}

TiLayoutPlan battleMenuPlan(int keysWidth)
{
    HudLayoutBuilder b(kMenuTexture);
    using B = HudLayoutBuilder;
    // Slot k (1 to 8) shows the entry at its offset from the cursor (0, -1,
    // +1, -2, +2, -3, +3, -4): the middle, then alternately left and right
    // along a gentle arc; the last one lies beyond the left edge.
    const int offsets[8] = {0, -1, 1, -2, 2, -3, 3, -4};
    HudNode ring = B::group("menu_list", 0, 0);
    for (int k = 1; k <= 8; ++k) {
        const int offset = offsets[k - 1];
        const float scale = k == 1 ? 2.2f : 1.7f;
        const float w = scale * kPlateWidth, h = scale * kPlateHeight;
        const float x = 960.0f + 300.0f * static_cast<float>(offset);
        const float y = 560.0f + 12.0f * static_cast<float>(offset * offset);
        ring.children.push_back(b.pattern(std::to_string(k), x - w / 2, y - h / 2, w, h, 8));
    }
    HudNode panel = B::node("menu panel", kTiKindImages, 0, 340, 1920, 440);
    panel.imageCount = 1;
    HudNode keys = B::node("menu keys", kTiKindImages, 960 - 0.9f * keysWidth, 700, 1.8f * keysWidth, 1.8f * kWordHeight);
    keys.imageCount = 1;
    // The caption over the ring names the entry in front.
    HudNode caption = b.pattern("corsol_light", 960 - 1.3f * kPlateWidth, 360, 2.6f * kPlateWidth, 2.6f * kPlateHeight, 8);
    TiLayoutPlan plan = b.build({panel, ring, caption, keys});
    for (TiPartPlan& part : plan.parts) {
        if (part.kind == kTiKindPattern && part.imageCount == 8) {
            part.firstImage = static_cast<std::int32_t>(plan.images.size());
            for (int p = 0; p < 8; ++p) {
                TiImagePlan image = tiImage(0, 0, plateTop(p), kPlateWidth, plateTop(p) + kPlateHeight);
                image.x1 = part.width;
                image.y1 = part.height;
                plan.images.push_back(image);
            }
            continue;
        }
        TiImagePlan image;
        if (part.name == "menu panel")
            image = tiImage(0, kMenuPanelLeft, kMenuPanelTop, kMenuPanelLeft + kMenuPanelWidth,
                            kMenuPanelTop + kMenuPanelHeight);
        else if (part.name == "menu keys")
            image = tiImage(0, 0, kMenuKeysTop, keysWidth, kMenuKeysTop + kWordHeight);
        else
            continue;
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
    TiLayoutPlan plan = testsupport::cockpitWithSkillListSlide(cockpitPlan(widths));
    // The information stands on the left: it slides in from beyond the left
    // edge and back out there.
    for (TiPartPlan& part : plan.parts) {
        if (part.parent != -1 || part.name != "information" || !part.animation)
            continue;
        for (testsupport::TiAnimationPlan& animation : part.animation->animations)
            for (testsupport::TiKeyPlan& key : animation.tracks[0].keys)
                if (key.value[0] != part.x)
                    key.value[0] = part.x - 900.0f;
    }
    w.addFile("battle_senjin.til", testsupport::buildTiLayout(plan));
    w.addFile(std::string(kTexture) + ".tid", texture);
    game["vorlanth/TI_GUI/battle_senjin.CL3"] = w.build();

    int keysWidth = 0;
    const std::vector<std::uint8_t> menuTexture = battleMenuTexture(font, keysWidth);
    testsupport::Cl3Writer menu;
    menu.kind(4);
    menu.addFile("battle_menu.til", testsupport::buildTiLayout(battleMenuPlan(keysWidth)));
    menu.addFile(std::string(kMenuTexture) + ".tid", menuTexture);
    game["vorlanth/TI_GUI/battle_menu.CL3"] = menu.build();
}

} // namespace sampledata
