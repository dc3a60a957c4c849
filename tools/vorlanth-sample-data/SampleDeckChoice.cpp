// The deck choice of the card game with words, over the screen beneath it
// dimmed: a header plate "Choose a deck", a "Back" button that the cancel key presses too, a strip naming the
// columns over the rows (the deck's name, its cost, its cards of each kind,
// its card count and level), each row a framed plate with its figures in the
// sample font's digits, and a line with the keys at the bottom. The parts the
// dialog fills are those of the tests' layout; every word and digit is drawn
// with the sample font into the layout's own texture.
#include "SampleContent.h"
#include "SamplePlates.h"

#include <cstdint>
#include <map>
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

constexpr const char* kTexture = "deck_choice";
constexpr int kWidth = 1024, kHeight = 1024;
// Texture pieces (as the layout builder's texture): digit k at (16 k, 0),
// 16 x 32; colour cells at (16 c, 64), 16 x 16 (the plate, its rim, the
// veil over the screen beneath); the
// words from row 96, one a row of 26.
constexpr int kVeilCell = 2;
constexpr std::uint32_t kPlate = 0xFF3C2A1Eu, kRim = 0xFF50C8F0u; // 0xAABBGGRR
constexpr std::uint32_t kVeil = 0xB4140C08u;                          // the screen under the dialog dimmed
constexpr std::uint32_t kWhite = 0xFFF0F0F0u, kGold = 0xFF50C8F0u, kPale = 0xFFE0C8A0u;

struct Word {
    const char* text;
    std::uint32_t colour;
};
// In texture order.
constexpr Word kWords[] = {
    {"Choose a deck", kGold}, {"Back", kWhite},    {"Loose cards", kWhite}, {"Scratch from a deck", kGold},
    {"Deck", kPale},          {"Cost", kPale},     {"Fight", kPale},        {"Guard", kPale},
    {"Heal", kPale},          {"Boost", kPale},    {"Cards", kPale},        {"Level", kPale},
    {"Lv 1", kGold},          {"Lv 2", kGold},     {"Lv 3", kGold},         {"Lv 4", kGold},
    {"Lv 5", kGold},
    {"Return: open the deck    I: use it in duels    Backspace: back", kPale},
};
enum WordIndex : int {
    kHeader, kBack, kLoose, kScratchTitle, kDeckHead, kCostHead, kFightHead, kGuardHead, kHealHead, kBoostHead,
    kCardsHead, kLevelHead, kLevel1, kKeys = kLevel1 + 5,
};
constexpr int kWordCount = static_cast<int>(sizeof kWords / sizeof kWords[0]);


std::vector<std::uint8_t> texture(const testsupport::FfuFont& face, std::vector<int>& widths)
{
    // Everything stands on the plate's colour (the font keeps what it draws
    // over opaque), so that the scaled words and digits blend into the
    // plates they are drawn on.
    testsupport::Canvas canvas(kWidth, kHeight, kPlate);
    std::vector<std::uint32_t>& pixels = canvas.pixels;
    for (int k = 0; k < 10; ++k)
        canvas.cellDigit(face, k, 16 * k, 0, kWhite);
    for (int y = 64; y < 80; ++y)
        for (int x = 0; x < 16; ++x) {
            pixels[static_cast<std::size_t>(y) * kWidth + 16 * kRimCell + x] = kRim;
            pixels[static_cast<std::size_t>(y) * kWidth + 16 * kVeilCell + x] = kVeil;
        }
    widths.clear();
    for (int k = 0; k < kWordCount; ++k) {
        widths.push_back(face.width(kWords[k].text));
        face.draw(kWords[k].text, pixels, kWidth, 0, wordTop(k) + (kWordHeight - face.cellHeight()) / 2,
                  kWords[k].colour);
    }
    return testsupport::buildPixelTid(kTexture, kWidth, kHeight, pixels);
}

using Images = PlateImages;

constexpr float kDigitW = 36, kDigitH = 72; // the rows' figures, digits half as wide as high

// The columns of a row: the number part's name, its left and digits, its header word.
struct Column {
    const char* part;
    float x;
    int digits;
    int header;
};
constexpr float kListX = 200, kListY = 270, kListW = 1520, kRowH = 90, kRowPitch = 100;
constexpr int kRows = 6;
constexpr Column kColumns[] = {{"Cost", 580, 3, kCostHead}, {"A", 730, 2, kFightHead},   {"ST", 860, 2, kGuardHead},
                               {"D", 990, 2, kHealHead},    {"BS", 1120, 2, kBoostHead}, {"Count", 1250, 2, kCardsHead}};
constexpr float kLevelX = 1370, kLevelW = 120;

TiLayoutPlan plan(const std::vector<int>& widths)
{
    HudLayoutBuilder b(kTexture);
    using B = HudLayoutBuilder;
    Images images(widths);
    constexpr std::uint32_t kTouch = kTiDefTouch;
    std::vector<HudNode> top;

    top.push_back(imagesPart(images, "veil", 0, 0, 1920, 1080, {Images::colour(kVeilCell, 0, 0, 1920, 1080)}));

    std::vector<TiImagePlan> header = Images::plate(720, 110);
    header.push_back(images.wordCentred(kHeader, 0, 720, 16, 3.0f));
    top.push_back(imagesPart(images, "header", 120, 40, 720, 110, header));

    // The scratch mode's title (the dialog clears it in other modes).
    HudNode title = HudLayoutBuilder::node("Title", kTiKindPattern, 880, 60, 460, 70);
    title.imageCount = 2;
    images.byPart["Title"] = {images.word(kScratchTitle, 0, 10, 2.0f), images.word(kScratchTitle, 0, 10, 2.0f)};
    top.push_back(title);

    std::vector<TiImagePlan> stock = Images::plate(300, 100);
    stock.push_back(images.wordCentred(kLoose, 0, 300, 24, 2.0f));
    top.push_back(imagesPart(images, "stock", 1220, 45, 300, 100, stock, kTouch));

    std::vector<TiImagePlan> back = Images::plate(220, 100);
    back.push_back(images.wordCentred(kBack, 0, 220, 17, 2.5f));
    HudNode cancel = imagesPart(images, "cancel", 1560, 45, 220, 100, back, kTouch);
    cancel.padButton = 6; // the cancel key presses it
    top.push_back(cancel);

    // The columns' names over the rows.
    std::vector<TiImagePlan> heads = Images::plate(kListW, 70);
    heads.push_back(images.word(kDeckHead, 30, 9, 2.0f));
    for (const Column& c : kColumns)
        heads.push_back(images.wordCentred(c.header, c.x, kDigitW * static_cast<float>(c.digits), 9, 2.0f));
    heads.push_back(images.wordCentred(kLevelHead, kLevelX, kLevelW, 9, 2.0f));
    top.push_back(imagesPart(images, "columns", kListX, kListY - 80, kListW, 70, heads));

    // The rows.
    HudNode item = imagesPart(images, "Item", 0, 0, kListW, kRowH, Images::plate(kListW, kRowH), kTouch);
    item.children.push_back(B::text("Name", 30, 26, 560, 50, 26));
    for (const Column& c : kColumns)
        item.children.push_back(digitsPart(c.part, c.x, (kRowH - kDigitH) / 2, c.digits, kDigitH));
    HudNode level = HudLayoutBuilder::node("LV", kTiKindPattern, kLevelX, 21, kLevelW, 48);
    level.imageCount = 5;
    for (int k = 0; k < 5; ++k)
        images.byPart["LV"].push_back(images.wordCentred(kLevel1 + k, 0, kLevelW, 0, 1.8f));
    item.children.push_back(level);
    HudNode list = HudLayoutBuilder::node("List", kTiKindList, kListX, kListY, kListW, kRowPitch * kRows);
    testsupport::TiListPlan p;
    p.flags = 0x80 | 0x200; // the pad moves the cursor; rows along the list's size
    p.axis = 2;
    p.visibleRows = kRows;
    p.itemTemplate = 0;
    p.cursorTemplate = -1;
    list.params = testsupport::tiListParams(p);
    list.children = {item};
    top.push_back(list);

    std::vector<TiImagePlan> keys = Images::plate(kListW, 70);
    keys.push_back(images.wordCentred(kKeys, 0, kListW, 9, 2.0f));
    top.push_back(imagesPart(images, "keys", kListX, 980, kListW, 70, keys));

    TiLayoutPlan out = b.build(top);
    images.attachTo(out);
    return out;
}

} // namespace

void addDeckChoice(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    std::vector<int> widths;
    const std::vector<std::uint8_t> pixels = texture(face, widths);
    testsupport::Cl3Writer w;
    w.kind(4);
    w.addFile("DeckSelect.til", testsupport::buildTiLayout(plan(widths)));
    w.addFile(std::string(kTexture) + ".tid", pixels);
    game["TI_GUI/DeckSelect.cl3"] = w.build();
}

} // namespace sampledata
