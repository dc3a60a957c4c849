// The item room of the card game with words, and the two screens it opens:
// the battle item set (the items carried into duels, slot by slot, with the
// help of the item in the chosen slot) and the item choice (the items held
// with their counts and help, the item in the slot being filled, "Remove" and
// "Back"). Each stands on a backdrop of its own under a header plate, with a
// line of keys at the bottom. The parts the screens fill are those of the
// tests' layouts; every word and digit is drawn with the sample font into
// the screens' one texture.
#include "SampleContent.h"
#include "SamplePlates.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/CardDataBaseWriter.h"
#include "support/Cl3Writer.h"
#include "support/PartTreeLayout.h"
#include "support/TextureText.h"
#include "support/TidWriter.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

namespace {

using testsupport::HudLayoutBuilder;
using testsupport::HudNode;
using testsupport::TiImagePlan;
using testsupport::TiLayoutPlan;
using B = HudLayoutBuilder;
using Images = PlateImages;

constexpr const char* kTexture = "item_room";
constexpr int kWidth = 1024, kHeight = 1024;
// Colour cells after the plate and its rim: the backdrop and its bands.
constexpr int kBackdropCell = 2, kBandCell = 3;
constexpr std::uint32_t kPlate = 0xFF3C2A1Eu, kRim = 0xFF50C8F0u; // 0xAABBGGRR
constexpr std::uint32_t kBackdrop = 0xFF2A1A10u, kBand = 0xFF3E2818u;
constexpr std::uint32_t kWhite = 0xFFF0F0F0u, kGold = 0xFF50C8F0u, kPale = 0xFFE0C8A0u;

struct Word {
    const char* text;
    std::uint32_t colour;
};
// In texture order.
constexpr Word kWords[] = {
    {"Item Room", kGold},
    {"Back", kWhite},
    {"Battle items", kGold},
    {"Use an item", kGold},
    {"Choose a battle item", kGold},
    {"Remove", kWhite},
    {"In the slot:", kPale},
    {"Held", kPale},
    {"Stones held", kPale},
    {"Red stones", kWhite},
    {"Blue stones", kWhite},
    {"Green stones", kWhite},
    {"Gold stones", kWhite},
    {"White stones", kWhite},
    {"Up, Down: choose    Return or a click: open    Backspace: back", kPale},
    {"Up, Down: choose a slot    Return or a click: fill it    Backspace: back", kPale},
    {"Up, Down: choose    Return or a click: take it    Click Remove: empty the slot    Backspace: back", kPale},
};
enum WordIndex : int {
    kRoomTitle, kBack, kBattleTitle, kUseTitle, kChooseTitle, kRemove, kInSlot, kHeld, kStonesHeld, kStone1,
    kRoomKeys = kStone1 + 5, kBattleKeys, kSelectKeys,
};
constexpr int kWordCount = static_cast<int>(sizeof kWords / sizeof kWords[0]);

// The item room's four rows, each a whole plate with its words (the row's
// picture pattern is one image): 320 x 48 texels from (0, kRowPlatesTop + 50 k).
constexpr const char* kMainRows[4] = {"Battle items", "Use an item", "Rings", "Stones"};
constexpr int kRowPlatesTop = 96 + 26 * kWordCount + 8;
constexpr int kRowPlateW = 320, kRowPlateH = 48;

std::vector<std::uint8_t> texture(const testsupport::FfuFont& face, std::vector<int>& widths)
{
    // Everything stands on the plate's colour, so that the scaled words and
    // digits blend into the plates they are drawn on.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, kPlate);
    auto fill = [&pixels](int left, int top, int right, int bottom, std::uint32_t colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                pixels[static_cast<std::size_t>(y) * kWidth + x] = colour;
    };
    for (int k = 0; k < 10; ++k) {
        const std::string digit(1, static_cast<char>('0' + k));
        face.draw(digit, pixels, kWidth, 16 * k + (16 - face.width(digit)) / 2, (32 - face.cellHeight()) / 2, kWhite);
    }
    fill(16 * kRimCell, 64, 16 * kRimCell + 16, 80, kRim);
    fill(16 * kBackdropCell, 64, 16 * kBackdropCell + 16, 80, kBackdrop);
    fill(16 * kBandCell, 64, 16 * kBandCell + 16, 80, kBand);
    widths.clear();
    for (int k = 0; k < kWordCount; ++k) {
        widths.push_back(face.width(kWords[k].text));
        face.draw(kWords[k].text, pixels, kWidth, 0, wordTop(k) + (kWordHeight - face.cellHeight()) / 2,
                  kWords[k].colour);
    }
    for (int k = 0; k < 4; ++k) {
        const int top = kRowPlatesTop + 50 * k;
        fill(0, top, kRowPlateW, top + kRowPlateH, kRim);
        fill(2, top + 2, kRowPlateW - 2, top + kRowPlateH - 2, kPlate);
        face.draw(kMainRows[k], pixels, kWidth, 20, top + (kRowPlateH - face.cellHeight()) / 2, kWhite);
    }
    return testsupport::buildPixelTid(kTexture, kWidth, kHeight, pixels);
}

// A list of one column whose rows the pad's cursor moves through.
HudNode list(const std::string& name, float x, float y, float w, int rows, float pitch, HudNode row)
{
    HudNode n = B::node(name, kTiKindList, x, y, w, pitch * static_cast<float>(rows));
    testsupport::TiListPlan p;
    p.flags = 0x80 | 0x200; // the pad moves the cursor; rows along the list's size
    p.axis = 2;
    p.visibleRows = rows;
    p.itemTemplate = 0;
    p.cursorTemplate = -1;
    n.params = testsupport::tiListParams(p);
    n.children = {std::move(row)};
    return n;
}

constexpr std::uint32_t kTouch = kTiDefTouch;
// The size names and help are written at: the pen's advance does not grow
// with the size, so larger letters would crowd together.
constexpr std::int32_t kTextSize = 24;
// The pad button that presses a list's row under its cursor: decide.
constexpr std::int32_t kDecideButton = 5;
constexpr float kListX = 200, kListY = 230, kListW = 760;
constexpr float kPanelX = 1020, kPanelW = 700;

// What every screen has: the backdrop with a band under the header, the
// header plate with its title, the "Back" button the cancel key presses and
// the keys at the bottom. The title is a word or, when `titlePattern`, a
// pattern of the use and the battle item titles (the item choice's "title").
std::vector<HudNode> frame(Images& images, int title, int keys, bool titlePattern = false)
{
    std::vector<HudNode> top;
    top.push_back(imagesPart(images, "backdrop", 0, 0, 1920, 1080,
                             {Images::colour(kBackdropCell, 0, 0, 1920, 1080),
                              Images::colour(kBandCell, 0, 20, 1920, 150), Images::colour(kBandCell, 0, 960, 1920, 110)}));
    std::vector<TiImagePlan> header = Images::plate(720, 110);
    if (!titlePattern)
        header.push_back(images.wordCentred(title, 0, 720, 16, 3.0f));
    top.push_back(imagesPart(images, "header", 120, 40, 720, 110, header));
    if (titlePattern) {
        HudNode pattern = B::node("title", kTiKindPattern, 120, 40, 720, 110);
        pattern.imageCount = 2;
        images.byPart["title"] = {images.wordCentred(kUseTitle, 0, 720, 22, 2.5f),
                                  images.wordCentred(kChooseTitle, 0, 720, 22, 2.5f)};
        top.push_back(pattern);
    }
    std::vector<TiImagePlan> back = Images::plate(220, 100);
    back.push_back(images.wordCentred(kBack, 0, 220, 17, 2.5f));
    HudNode cancel = imagesPart(images, "cancel", 1560, 45, 220, 100, back, kTouch);
    cancel.padButton = 6; // the cancel key presses it
    top.push_back(cancel);
    std::vector<TiImagePlan> line = Images::plate(1520, 70);
    // The longest line is drawn smaller, to stay inside its plate.
    const float scale = std::min(2.0f, 1440.0f / images.wordWidth(keys, 1.0f));
    line.push_back(images.wordCentred(keys, 0, 1520, 35.0f - 13.0f * scale, scale));
    top.push_back(imagesPart(images, "keys", 200, 975, 1520, 70, line));
    return top;
}

// The images each part names, appended to the plan once its parts are built.
TiLayoutPlan build(std::vector<HudNode> top, Images& images)
{
    B b(kTexture);
    TiLayoutPlan out = b.build(top);
    images.attachTo(out);
    return out;
}

// The help of the chosen item on a plate right of the list.
std::vector<HudNode> helpPanel(Images& images, float y, float h)
{
    return {imagesPart(images, "helpPanel", kPanelX, y, kPanelW, h, Images::plate(kPanelW, h)),
            B::text("ItemHelp", kPanelX + 30, y + 30, kPanelW - 60, h - 60, kTextSize)};
}

// The item room: its four rows ("MainItem", a picture pattern of the four
// plates); beside them the items carried into duels ("SetItemList", shown
// on the first row) or the stones held ("stone", on the last).
TiLayoutPlan roomPlan(const std::vector<int>& widths)
{
    Images images(widths);
    std::vector<HudNode> top = frame(images, kRoomTitle, kRoomKeys);
    HudNode row = B::node("MainItem", kTiKindPattern, 0, 0, 640, 96);
    row.flags = kTouch;
    row.padButton = kDecideButton;
    row.imageCount = 4;
    for (int k = 0; k < 4; ++k) {
        TiImagePlan plate = testsupport::tiImage(0, 0, kRowPlatesTop + 50 * k, kRowPlateW,
                                                 kRowPlatesTop + 50 * k + kRowPlateH, 0, 0);
        plate.x1 = 640;
        plate.y1 = 96;
        images.byPart["MainItem"].push_back(plate);
    }
    top.push_back(list("MainList", kListX, kListY, 640, 4, 120, row));

    HudNode setRow = imagesPart(images, "SetRow", 0, 0, kPanelW, 96, Images::plate(kPanelW, 96));
    setRow.children = {B::text("SetName", 30, 23, kPanelW - 60, 50, kTextSize)};
    top.push_back(list("SetItemList", kPanelX, kListY, kPanelW, 3, 120, setRow));

    HudNode stone = B::group("stone", kPanelX, kListY);
    std::vector<TiImagePlan> board = Images::plate(kPanelW, 500);
    board.push_back(images.word(kStonesHeld, 30, 20, 2.0f));
    for (int k = 0; k < 5; ++k)
        board.push_back(images.word(kStone1 + k, 40, 100.0f + 76.0f * static_cast<float>(k), 2.0f));
    stone.children.push_back(imagesPart(images, "stoneBoard", 0, 0, kPanelW, 500, board));
    for (int k = 0; k < 5; ++k)
        stone.children.push_back(
            digitsPart("Count" + std::to_string(k + 1), kPanelW - 150, 96.0f + 76.0f * static_cast<float>(k), 3, 60));
    top.push_back(stone);
    return build(std::move(top), images);
}

// The battle item set: a row per slot with the name of its item ("Item"),
// the help of the item in the chosen slot beside them.
TiLayoutPlan battleSetPlan(const std::vector<int>& widths)
{
    Images images(widths);
    std::vector<HudNode> top = frame(images, kBattleTitle, kBattleKeys);
    HudNode row = imagesPart(images, "Item", 0, 0, kListW, 96, Images::plate(kListW, 96), kTouch);
    row.padButton = kDecideButton;
    row.children = {B::text("Name", 30, 23, kListW - 60, 50, kTextSize)};
    top.push_back(list("SetItemList", kListX, kListY, kListW, 3, 120, row));
    for (HudNode& part : helpPanel(images, kListY, 340))
        top.push_back(std::move(part));
    return build(std::move(top), images);
}

// The item choice: the items held, each with its count ("Item"); the slot's
// item under "In the slot:" beside the "Remove" button (both go with the
// button, which the use of an item hides), and the chosen item's help.
TiLayoutPlan selectPlan(const std::vector<int>& widths)
{
    Images images(widths);
    std::vector<HudNode> top = frame(images, kUseTitle, kSelectKeys, true);
    std::vector<TiImagePlan> remove = Images::plate(220, 100);
    remove.push_back(images.wordCentred(kRemove, 0, 220, 17, 2.5f));
    HudNode removeButton = imagesPart(images, "remove", 1300, 45, 220, 100, remove, kTouch);
    std::vector<TiImagePlan> slot = Images::plate(kPanelW, 150);
    slot.push_back(images.word(kInSlot, 30, 14, 2.0f));
    // Placed in the button's own space: the panel stands right of the list.
    removeButton.children = {imagesPart(images, "slotPanel", kPanelX - 1300, kListY - 45, kPanelW, 150, slot)};
    top.push_back(removeButton);
    top.push_back(B::text("SetItem", kPanelX + 30, kListY + 75, kPanelW - 60, 50, kTextSize));

    std::vector<TiImagePlan> rowImages = Images::plate(kListW, 96);
    rowImages.push_back(images.word(kHeld, kListW - 230, 29, 1.5f));
    HudNode row = imagesPart(images, "Item", 0, 0, kListW, 96, rowImages, kTouch);
    row.padButton = kDecideButton;
    row.children = {B::text("Name", 30, 23, 480, 50, kTextSize), digitsPart("Num", kListW - 110, 16, 2, 64)};
    top.push_back(list("List", kListX, kListY, kListW, 6, 110, row));
    for (HudNode& part : helpPanel(images, kListY + 180, 300))
        top.push_back(std::move(part));
    return build(std::move(top), images);
}

std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan,
                                    const std::vector<std::uint8_t>& pixels)
{
    testsupport::Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", testsupport::buildTiLayout(plan));
    w.addFile(std::string(kTexture) + ".tid", pixels);
    return w.build();
}

} // namespace

void addItemRoom(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    std::vector<int> widths;
    const std::vector<std::uint8_t> pixels = texture(face, widths);
    game["TI_GUI/ItemRoom.cl3"] = container("ItemRoom", roomPlan(widths), pixels);
    game["TI_GUI/BattleSet.cl3"] = container("BattleSet", battleSetPlan(widths), pixels);
    game["TI_GUI/ItemSelect.cl3"] = container("ItemSelect", selectPlan(widths), pixels);

    // The item screens' notices: an item that is not for use here, and the
    // refusals of a battle slot (the item's name stands between each pair).
    std::map<int, std::string> vx;
    for (int n = 0; n <= 111; ++n)
        vx[n] = "";
    vx[83] = " is for duels: set it among the battle items.";
    vx[108] = ": none is held.";
    vx[109] = " is not for duels.";
    vx[111] = " is in another slot already.";
    game["StringData/strVx.gstr"] = testsupport::stringTable(vx);
}

} // namespace sampledata
