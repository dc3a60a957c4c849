// The town's workshops: the training result with its gains by name, the
// gacha's draw window, guide and prize, and the blacksmith at his forge.
// Their layouts draw from one sheet of their own ("workshop": the digits,
// plates, marks, the result's grades, the capsule, the weapon's picture and
// the smith); their words are the font's, in the layouts' text parts. The
// training menus, the gacha's prizes, the weapons the partners carry and the
// words of the three screens come with them.
#include "SampleContent.h"
#include "SampleDungeon.h"
#include "SampleTownSheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "support/ChrTableWriters.h"
#include "support/Cl3Writer.h"
#include "support/GrowthTableWriter.h"
#include "support/ItemTableWriter.h"
#include "support/PartTreeLayout.h"
#include "support/PixelCanvas.h"
#include "support/TextureText.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

namespace {

using testsupport::Canvas;
using testsupport::HudLayoutBuilder;
using testsupport::HudNode;
using testsupport::rgb;
using testsupport::TiLayoutPlan;
using testsupport::TiPartPlan;
using B = HudLayoutBuilder;
using testsupport::kTiGroupKind;

constexpr const char* kSheetName = "workshop";
constexpr int kSheetWidth = 512, kSheetHeight = 512;
constexpr std::uint32_t kPlate = Canvas::kPanel, kGold = Canvas::kGold;
constexpr std::uint32_t kWhite = 0xFFF0F0F0u, kPale = 0xFFE0C8A0u;

using townsheet::Piece;
// Digit k at (16 k, 0), 16 x 32, where every layout's number parts look.
constexpr Piece kPanel{0, 40, 150, 100};
constexpr Piece kButton{160, 40, 270, 65};
constexpr Piece kChosenButton{280, 40, 390, 65};
constexpr Piece kArrow{400, 40, 432, 104};  // a gold point to the right
constexpr Piece kRule{440, 40, 456, 56};    // gold
constexpr Piece kDark{460, 40, 476, 56};    // the black of the training's backdrop
// Digits on a clear ground at (256 + 16 k, 0), for numbers the screens tint.
constexpr Piece clearDigit(int k) { return {256 + 16 * k, 0, 272 + 16 * k, 32}; }
// Rows of parchment (plain and chosen), for lists whose names are written dark.
constexpr Piece kLightRow{160, 70, 270, 95};
constexpr Piece kLightChosenRow{280, 70, 390, 95};
// The training's grades, best first (the result shows grade 3 - outcome).
constexpr Piece grade(int k) { return {0, 110 + 44 * k, 220, 150 + 44 * k}; }
constexpr const char* kGrades[4] = {"Superb!", "Great!", "Good", "Missed"};
constexpr Piece kCapsule{240, 110, 304, 174};
constexpr Piece kSword{320, 110, 384, 174};
constexpr Piece kLock{400, 110, 436, 146};
constexpr Piece kOpenSlot{440, 110, 476, 146};
constexpr Piece kSmith{0, 300, 150, 500};
// The blacksmith's key guides, one word a row.
constexpr Piece guide(int k) { return {180, 320 + 30 * k, 500, 348 + 30 * k}; }
constexpr const char* kGuides[4] = {"Return: strengthen", "Return: choose a material", "Return: add a slot",
                                    "I: the ability's item"};
// Guide k as the screen draws it: its words with two texels of plate round
// them (the words stand in the middle of their row, 22 rows of font from its
// third), kGuideHeight units high and as wide as that scale makes them.
constexpr float kGuideHeight = 40;
std::pair<Piece, std::pair<float, float>> guideImage(const testsupport::FfuFont& face, int k)
{
    const Piece row = guide(k);
    const int words = face.width(kGuides[k]);
    const int left = row.u0 + (row.u1 - row.u0 - words) / 2 - 2;
    const Piece piece{left, row.v0 + 1, left + words + 4, row.v0 + 27};
    const float scale = kGuideHeight / static_cast<float>(piece.v1 - piece.v0);
    return {piece, {scale * static_cast<float>(piece.u1 - piece.u0), kGuideHeight}};
}

void drawSheet(Canvas& c, const testsupport::FfuFont& face)
{
    for (int k = 0; k < 10; ++k) {
        c.rect(16 * k, 0, 16 * k + 16, 32, kPlate);
        c.cellDigit(face, k, 16 * k, 0, kWhite);
    }
    for (int k = 0; k < 10; ++k) {
        // The clear digit: drawn white on black, its brightness then its cover.
        const Piece clear = clearDigit(k);
        c.rect(clear.u0, clear.v0, clear.u1, clear.v1, 0xFF000000u);
        c.cellDigit(face, k, clear.u0, clear.v0, kWhite);
        for (int y = clear.v0; y < clear.v1; ++y)
            for (int x = clear.u0; x < clear.u1; ++x) {
                std::uint32_t& pixel = c.pixels[static_cast<std::size_t>(y) * kSheetWidth + x];
                pixel = ((pixel & 0xFFu) << 24) | 0x00FFFFFFu;
            }
    }
    c.rect(kLightRow.u0, kLightRow.v0, kLightRow.u1, kLightRow.v1, rgb(236, 222, 190));
    c.frame(kLightRow.u0, kLightRow.v0, kLightRow.u1, kLightRow.v1, 1, rgb(170, 150, 110));
    c.rect(kLightChosenRow.u0, kLightChosenRow.v0, kLightChosenRow.u1, kLightChosenRow.v1, rgb(250, 236, 170));
    c.frame(kLightChosenRow.u0, kLightChosenRow.v0, kLightChosenRow.u1, kLightChosenRow.v1, 2, rgb(200, 150, 40));
    c.rect(kPanel.u0, kPanel.v0, kPanel.u1, kPanel.v1, kPlate);
    c.frame(kPanel.u0, kPanel.v0, kPanel.u1, kPanel.v1, 2, kGold);
    c.rect(kButton.u0, kButton.v0, kButton.u1, kButton.v1, kPlate);
    c.frame(kButton.u0, kButton.v0, kButton.u1, kButton.v1, 1, rgb(110, 100, 90));
    c.rect(kChosenButton.u0, kChosenButton.v0, kChosenButton.u1, kChosenButton.v1, rgb(110, 60, 30));
    c.frame(kChosenButton.u0, kChosenButton.v0, kChosenButton.u1, kChosenButton.v1, 2, kGold);
    for (int y = 0; y < 48; ++y) {
        const int reach = 24 - (y < 24 ? 24 - y : y - 24);
        c.rect(kArrow.u0 + 4, kArrow.v0 + 8 + y, kArrow.u0 + 4 + reach, kArrow.v0 + 9 + y, kGold);
    }
    c.rect(kRule.u0, kRule.v0, kRule.u1, kRule.v1, kGold);
    c.rect(kDark.u0, kDark.v0, kDark.u1, kDark.v1, rgb(12, 10, 16));
    const std::uint32_t gradeInks[4] = {rgb(255, 200, 60), rgb(250, 230, 140), rgb(200, 230, 200), rgb(170, 170, 190)};
    for (int k = 0; k < 4; ++k) {
        const Piece p = grade(k);
        c.rect(p.u0, p.v0, p.u1, p.v1, kPlate);
        c.frame(p.u0, p.v0, p.u1, p.v1, 2, gradeInks[k]);
        c.words(face, kGrades[k], p.u0, p.v0, p.u1, p.v1, gradeInks[k]);
    }
    // The capsule: a red top over a white bottom, a gold band between.
    for (int y = -28; y <= 28; ++y)
        for (int x = -28; x <= 28; ++x)
            if (x * x + y * y <= 28 * 28)
                c.rect(kCapsule.u0 + 32 + x, kCapsule.v0 + 32 + y, kCapsule.u0 + 33 + x, kCapsule.v0 + 33 + y,
                       y < -2 ? rgb(220, 60, 60) : y <= 2 ? kGold : rgb(240, 236, 228));
    c.disc(kCapsule.u0 + 22, kCapsule.v0 + 18, 5, rgb(250, 150, 150));
    // The sword: a steel blade, a gold guard and a leather grip, upright.
    c.rect(kSword.u0 + 28, kSword.v0 + 4, kSword.u0 + 36, kSword.v0 + 42, rgb(210, 215, 225));
    c.rect(kSword.u0 + 31, kSword.v0 + 6, kSword.u0 + 33, kSword.v0 + 40, rgb(150, 160, 175));
    c.rect(kSword.u0 + 16, kSword.v0 + 42, kSword.u0 + 48, kSword.v0 + 47, kGold);
    c.rect(kSword.u0 + 29, kSword.v0 + 47, kSword.u0 + 35, kSword.v0 + 58, rgb(110, 70, 40));
    c.disc(kSword.u0 + 32, kSword.v0 + 60, 4, kGold);
    // A padlock and an open ring.
    c.rect(kLock.u0 + 6, kLock.v0 + 16, kLock.u0 + 30, kLock.v0 + 34, rgb(150, 140, 120));
    c.frame(kLock.u0 + 10, kLock.v0 + 3, kLock.u0 + 26, kLock.v0 + 18, 3, rgb(150, 140, 120));
    c.rect(kLock.u0 + 16, kLock.v0 + 22, kLock.u0 + 20, kLock.v0 + 30, rgb(60, 50, 40));
    c.disc(kOpenSlot.u0 + 18, kOpenSlot.v0 + 18, 14, kGold);
    c.disc(kOpenSlot.u0 + 18, kOpenSlot.v0 + 18, 10, kPlate);
    for (int k = 0; k < 4; ++k) {
        const Piece p = guide(k);
        c.rect(p.u0, p.v0, p.u1, p.v1, kPlate);
        c.words(face, kGuides[k], p.u0, p.v0, p.u1, p.v1, kPale);
    }
    // The smith: broad, bearded, in a leather apron, a hammer on his shoulder.
    const int x = kSmith.u0, y = kSmith.v0;
    const std::uint32_t skin = rgb(220, 170, 130);
    c.rect(x + 25, y + 80, x + 125, y + 200, rgb(90, 80, 75));   // shirt
    c.rect(x + 40, y + 95, x + 110, y + 200, rgb(120, 75, 40));  // apron
    c.rect(x + 8, y + 85, x + 30, y + 165, skin);                 // bare arms
    c.rect(x + 120, y + 85, x + 142, y + 165, skin);
    c.disc(x + 75, y + 48, 32, skin);                             // head
    c.rect(x + 45, y + 14, x + 105, y + 28, rgb(60, 40, 30));     // hair
    c.disc(x + 75, y + 70, 24, rgb(80, 50, 35));                  // beard
    c.disc(x + 75, y + 52, 14, skin);
    c.disc(x + 63, y + 44, 4, rgb(30, 25, 25));
    c.disc(x + 87, y + 44, 4, rgb(30, 25, 25));
    c.rect(x + 132, y + 10, x + 138, y + 95, rgb(120, 80, 50));   // the hammer's haft
    c.rect(x + 118, y + 2, x + 150, y + 22, rgb(110, 110, 120));  // and its head
}

// Parts whose images are pieces of the sheet (the sheet's words are not used).
using Pictures = townsheet::Drawn;

using townsheet::digits;

// A text part that says `words` from the start; `flags` may let it shrink
// to its box.
HudNode words(const std::string& name, float x, float y, float w, float h, std::int32_t size, const std::string& text,
              std::uint32_t flags = 0)
{
    HudNode n = B::node(name, kTiKindText, x, y, w, h);
    testsupport::TiTextSetupPlan setup;
    setup.flags = flags;
    setup.fontSize = size;
    n.params = testsupport::tiTextParams(text, setup);
    return n;
}

// The money and omoi held, on plates at the top right.
std::vector<HudNode> purse(Pictures& p)
{
    return {B::group("money", 1380, 24,
                     {p.picture("money panel", kPanel, 0, 0, 500, 84), words("money word", 24, 20, 160, 44, 26, "Money"),
                      digits("number", 190, 14, 7, 56)}),
            B::group("omoi_gauge", 1380, 112,
                     {p.picture("omoi panel", kPanel, 0, 0, 500, 84), words("omoi word", 24, 20, 160, 44, 26, "Omoi"),
                      digits("omoi_number", 190, 14, 7, 56)})};
}

// ---- the training result ----------------------------------------------------------------------------

// Over the town's black: a panel with the title, the six training values by
// the names of the training list with their gains and the omoi gained, the
// grade beside them, and the message window below with the keys.
TiLayoutPlan trainingResultPlan()
{
    HudLayoutBuilder b(kSheetName);
    Pictures p;
    HudNode result = B::group("result", 460, 90,
                              {p.picture("panel", kPanel, 0, 0, 1000, 620),
                               words("title", 40, 47, 700, 56, 26, "Training result"),
                               p.picture("rule", kRule, 40, 96, 920, 4)});
    // The counters' parts in the order of the gains, named by what each shows.
    const std::pair<const char*, const char*> counters[7] = {
        {"fight", "Strength"}, {"magic", "Mind"},     {"technique", "Technique"}, {"sense", "Charm"},
        {"reaction", "Sense"}, {"charm", "Agility"}, {"omoi", "Omoi"}};
    for (int i = 0; i < 7; ++i) {
        const float y = 120.0f + 64.0f * static_cast<float>(i) + (i == 6 ? 16.0f : 0.0f);
        result.children.push_back(B::group(counters[i].first, 60, y,
                                           {words("name", 0, 20, 300, 48, 26, counters[i].second),
                                            words("plus", 300, 20, 40, 48, 26, "+"),
                                            digits("exp", 340, 0, i == 6 ? 6 : 4, 56)}));
    }
    result.children.push_back(B::group("score", 680, 150,
                                       {words("grade word", 0, 6, 260, 44, 26, "Grade"),
                                        p.part("icon", kTiKindPattern, 0, 56,
                                               {{grade(0), {260, 64}}, {grade(1), {260, 64}}, {grade(2), {260, 64}},
                                                {grade(3), {260, 64}}})}));
    HudNode window = B::group("textwindow", 360, 750,
                              {p.picture("frame", kPanel, 0, 0, 1200, 230),
                               B::group("systemwindow", 40, 28, {B::text("text", 0, 9, 1120, 150, 26)}),
                               words("keys", 1000, 240, 200, 36, 24, "Return: next")});
    TiLayoutPlan plan = b.build({result, window});
    p.bind(plan);
    return plan;
}

// ---- the gacha --------------------------------------------------------------------------------------------

// The number of draws: the tickets held, three choices at the window's
// pointer rows (the chosen one lit, with its mark), each its draws and what
// they take on one line (two lines overran the bar's rim), and the keys.
TiLayoutPlan gachaSelectPlan()
{
    HudLayoutBuilder b(kSheetName);
    Pictures p;
    HudNode popup = B::group("popup", 0, 0,
                             {p.picture("panel", kPanel, 461, 230, 961, 640),
                              words("title", 521, 277, 470, 56, 26, "Draw with tickets"),
                              B::group("money", 1010, 252,
                                       {words("tickets word", 0, 21, 180, 44, 26, "Tickets"), digits("number", 200, 0, 3, 56)}),
                              // The keys' line is longer than the window is wide (the pen's
                              // advance does not shrink with the size): it shrinks to the
                              // box, across and down alike (a line of 26 is 52 high).
                              words("keys", 521, 792, 841, 40, 26, "Up / Down: choose    Return: draw    Backspace: back",
                                    kTiTextShrinkWidth | kTiTextShrinkHeight)});
    for (int i = 1; i <= 3; ++i)
        popup.children.push_back(B::group(std::to_string(i), 521, 379.0f + 120.0f * static_cast<float>(i - 1),
                                          {p.picture("base", kButton, 0, 0, 841, 100),
                                           p.picture("base_on", kChosenButton, 0, 0, 841, 100),
                                           p.picture("cursol", kArrow, -44, 18, 32, 64),
                                           B::text("text1", 30, lineTop(100, 26), 220, 44, 26),
                                           B::text("text2", 250, lineTop(100, 24), 560, 44, 24)}));
    TiLayoutPlan plan = b.build({popup});
    p.bind(plan);
    return plan;
}

// The guide over the town: the capsule at the spot a click opens it, and
// what to do.
TiLayoutPlan gachaGuidePlan()
{
    HudLayoutBuilder b(kSheetName);
    Pictures p;
    TiLayoutPlan plan = b.build({B::group("hint", 560, 420,
                                          {p.picture("panel", kPanel, 0, 0, 800, 110),
                                           words("text", 40, 39, 720, 50, 26, "A capsule! Return: open it")}),
                                 B::group("guid", 893, 563, {p.picture("capsule", kCapsule, 0, 0, 128, 128)})});
    p.bind(plan);
    return plan;
}

// The prize: a framed card with its title and the prize's picture, drawn
// from "item" at its own size (248 x 278) by the popup, above the message
// that names it.
TiLayoutPlan gachaItemPlan()
{
    HudLayoutBuilder b(kSheetName);
    Pictures p;
    HudNode item = B::node("item", kTiGroupKind, -248, -278, 248, 278);
    TiLayoutPlan plan = b.build({B::group("Block1", 760, 16,
                                          {p.picture("frame", kPanel, 0, 0, 400, 380),
                                           words("title", 40, 31, 320, 50, 26, "Your prize")}),
                                 B::group("Block2", 1084, 382, {item})});
    p.bind(plan);
    return plan;
}

// A prize's picture, 124 x 139 on a plate: the herb, the potion or the
// wildflowers.
std::vector<std::uint8_t> prizePicture(int item)
{
    Canvas c(124, 139, kPlate);
    c.frame(0, 0, 124, 139, 3, kGold);
    if (item == kHerb) {
        c.rect(60, 60, 64, 128, rgb(60, 110, 40));
        c.disc(46, 52, 26, rgb(90, 190, 70));
        c.disc(80, 62, 22, rgb(70, 170, 60));
    } else if (item == kPotion) {
        c.disc(62, 88, 38, rgb(210, 50, 60));
        c.rect(48, 20, 76, 54, rgb(220, 225, 235));
        c.rect(50, 8, 74, 22, rgb(150, 100, 60));
        c.disc(48, 78, 8, rgb(250, 150, 150));
    } else { // a bunch of wildflowers in a paper wrap
        c.rect(60, 70, 64, 120, rgb(60, 120, 50));
        const std::uint32_t petals[4] = {rgb(230, 90, 140), rgb(250, 210, 80), rgb(170, 120, 230), rgb(250, 250, 250)};
        for (int k = 0; k < 4; ++k)
            c.disc(38 + 16 * k, 52 + (k % 2) * 14, 12, petals[k]);
        for (int y = 0; y < 40; ++y)
            c.rect(44 + y / 3, 90 + y, 80 - y / 3, 91 + y, rgb(235, 225, 200));
    }
    return c.tid("gacha_item");
}

// ---- the blacksmith ---------------------------------------------------------------------------------------

// The forge behind the smith: the screen shows texels (4, 30) to (124, 98)
// of this 128 x 128 sheet: a stone wall, the hearth's fire, the anvil and
// tools on their rack.
std::vector<std::uint8_t> forgeBackdrop()
{
    Canvas c(128, 128, rgb(70, 62, 58));
    for (int y = 0; y < 128; y += 8)
        for (int x = (y / 8) % 2 * 6; x < 128; x += 12)
            c.frame(x, y, x + 12, y + 8, 1, rgb(52, 46, 44));
    c.rect(70, 52, 118, 98, rgb(40, 30, 28)); // the hearth
    c.frame(68, 50, 120, 98, 3, rgb(110, 90, 80));
    c.disc(94, 88, 12, rgb(230, 90, 30));
    c.disc(94, 90, 7, rgb(255, 200, 60));
    c.rect(14, 80, 50, 86, rgb(60, 60, 70)); // the anvil
    c.rect(24, 86, 40, 98, rgb(50, 50, 60));
    for (int k = 0; k < 4; ++k) // tongs and hammers on the rack
        c.rect(12 + 10 * k, 36, 14 + 10 * k, 58, rgb(120, 110, 100));
    c.rect(8, 34, 52, 37, rgb(100, 70, 40));
    c.rect(4, 96, 124, 128, rgb(80, 60, 45)); // the floor boards
    return c.tid("102400");
}

// The blacksmith: the smith by his forge with his words, the weapon's block
// (its name with its level, its picture, ATK now and after one more level,
// the price), its eight slots at their pointer places (locked ones with a
// padlock), the material list, the help line and the keys.
TiLayoutPlan blacksmithPlan(const testsupport::FfuFont& face)
{
    HudLayoutBuilder b(kSheetName);
    Pictures p;
    std::vector<HudNode> top;
    top.push_back(B::node("bg_obj1", kTiGroupKind, 0, 0, 1920, 1080));
    top.push_back(p.part("chara", kTiKindImages, 1340, 300, {{kSmith, {450, 600}}}));
    top.push_back(B::group("comment", 40, 40,
                           {p.picture("comment panel", kPanel, -16, -10, 1000, 150), B::text("name", 0, 31, 300, 40, 26),
                            B::text("text", 0, 78, 900, 40, 24)}));
    for (HudNode& part : purse(p))
        top.push_back(std::move(part));
    HudNode weapon = B::group(
        "window", 130, 246,
        {B::group("base", 0, 0,
                  {p.picture("frame", kPanel, 0, 0, 981, 236), B::text("itemname1", 170, 45, 600, 50, 26),
                   B::group("Attachment_flame1", 170, 120,
                            {B::group("1", 0, 0, {words("atk word", 0, 19, 100, 44, 26, "ATK"), digits("atk_paramater", 90, 0, 3, 56)}),
                             B::group("2", 270, 0, {digits("atk_paramater", 0, 0, 3, 56)})}),
                   B::group("icon1", 30, 46, {p.part("weapon", kTiKindPattern, 0, 0, std::vector(12, std::pair{kSword, std::pair{110.0f, 110.0f}}))}),
                   p.picture("cursol", kArrow, -44, 86, 32, 64), p.picture("arrow_anime", kArrow, 350, 124, 24, 48)})});
    top.push_back(weapon);
    top.push_back(B::group("total_money", 780, 370,
                           {words("cost word", 0, 16, 120, 44, 26, "Price"), digits("common_number", 120, 0, 6, 56),
                            p.picture("-", kRule, 170, 26, 60, 6)}));
    HudNode slots = B::group("base", 0, 0, {words("slots word", 168, 555, 300, 48, 26, "Slots")});
    for (int n = 1; n <= 8; ++n)
        slots.children.push_back(B::group(
            std::to_string(n), 168.0f + 503.0f * static_cast<float>((n - 1) / 4),
            604.0f + 83.0f * static_cast<float>((n - 1) % 4),
            {B::group("off", 0, 0,
                      {p.picture("frame", kButton, 0, 0, 491, 76),
                       p.part("unlock", kTiKindPattern, 440, 20, {{kLock, {36, 36}}, {kOpenSlot, {36, 36}}})}),
             p.picture("on", kChosenButton, 0, 0, 491, 76), p.part("icon1", kTiKindPattern, 8, 18, std::vector(8, std::pair{kOpenSlot, std::pair{40.0f, 40.0f}})),
             B::text("text", 60, 20, 360, 40, 26), p.picture("cursol1", kArrow, -40, 10, 28, 56),
             p.picture("cursol2", kRule, 0, 72, 491, 4)}));
    top.push_back(B::group("window2", 0, 0, {slots}));
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 572, 76);
    // The count, in clear digits the screen tints.
    std::vector<std::pair<Piece, std::pair<float, float>>> clearDigits;
    for (int k = 0; k < 10; ++k)
        clearDigits.push_back({clearDigit(k), {22, 44}});
    HudNode count = p.part("common_number", kTiKindNumber, 0, 0, clearDigits);
    count.w = 44;
    testsupport::TiNumberPlan countPlan;
    countPlan.flags = 0x100;
    countPlan.digits = 2;
    count.params = testsupport::tiNumberParams(countPlan);
    item.children = {p.picture("frame", kLightRow, 0, 0, 572, 66), p.picture("frame_select", kLightChosenRow, 0, 0, 572, 66),
                     p.part("categoryicon", kTiKindPattern, 8, 13, std::vector(4, std::pair{kOpenSlot, std::pair{40.0f, 40.0f}})),
                     B::text("item_name", 60, 18, 380, 40, 26), B::group("possession", 480, 10, {count}),
                     p.picture("cursol_item", kArrow, -36, 8, 24, 48)};
    HudNode list = B::node("list", kTiKindList, 1239, 223, 572, 532);
    {
        testsupport::TiListPlan plan;
        plan.flags = 0x200;
        plan.axis = 2;
        plan.visibleRows = 7;
        list.params = testsupport::tiListParams(plan);
        list.children = {item};
    }
    top.push_back(B::group("window3", 0, 0,
                           {p.picture("materials panel", kPanel, 1210, 190, 670, 590),
                            B::group("list2", 0, 0, {B::group("list window", 0, 0, {list})})}));
    top.push_back(b.gauge("scroll_bar", testsupport::kCellYellow, 1831, 262, 16, 432, 1));
    top.push_back(B::group("help", 40, 976,
                           {p.picture("help panel", kPanel, -16, 0, 1080, 72), B::text("text", 0, lineTop(72, 26), 1040, 40, 26)}));
    top.push_back(B::group("infomation", 1120, 800,
                           {p.picture("information panel", kPanel, -16, 0, 780, 110), B::text("text", 0, 32, 740, 60, 22)}));
    top.push_back(B::group("guid", 1120, 996,
                           {B::group("guid2", 0, 0,
                                     {p.part("text", kTiKindPattern, 0, 0, {guideImage(face, 0), guideImage(face, 1)})}),
                            p.part("guid3", kTiKindImages, 0, 0, {guideImage(face, 2)}),
                            p.part("guid4", kTiKindImages, 0, 0, {guideImage(face, 3)}),
                            words("leave", 420, 4, 360, 40, 24, "Backspace: leave")}));
    TiLayoutPlan plan = b.build(top);
    p.bind(plan);
    return plan;
}

} // namespace

void addWorkshopItems(std::vector<testsupport::ItemDefinitionFields>& items)
{
    if (items.size() <= static_cast<std::size_t>(kEmberStone))
        items.resize(static_cast<std::size_t>(kEmberStone) + 1);
    const std::pair<int, const char*> named[] = {{3, "Sabre"}, {5, "Hunting knife"}, {6, "Oak staff"}};
    for (int character = 1; character <= 11; ++character) {
        testsupport::ItemDefinitionFields& weapon = items[static_cast<std::size_t>(character)];
        weapon.name = "Short sword";
        for (const auto& [id, name] : named)
            if (id == character)
                weapon.name = name;
        weapon.kind = 1;
        weapon.text = "The weapon you set out with.";
        weapon.baseSlots = 1;
        weapon.strengthenPrice = SampleWorkshops::kStrengthenPrice;
    }
    testsupport::ItemDefinitionFields& stone = items[static_cast<std::size_t>(kEmberStone)];
    stone.text = "Gives a blade an ember edge.";
    stone.defaultAbility = static_cast<std::uint16_t>(SampleWorkshops::kEmberEdge); // the ability it carries
    stone.price = SampleWorkshops::kEmberStonePrice;
    stone.price2 = SampleWorkshops::kEmberStonePrice / 2;
}

void addWorkshops(ArchiveFiles& game, std::map<int, std::vector<std::uint8_t>>& rows, std::map<int, float>& params,
                  std::map<int, std::string>& texts, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    Canvas sheet(kSheetWidth, kSheetHeight, 0);
    drawSheet(sheet, face);
    const std::vector<std::uint8_t> sheetFile = sheet.tid(kSheetName);
    const auto screen = [&game, &sheetFile](const std::string& name, const TiLayoutPlan& plan) {
        testsupport::Cl3Writer container;
        container.kind(4);
        container.addFile(name + ".til", testsupport::buildTiLayout(plan));
        container.addFile(std::string(kSheetName) + ".tid", sheetFile);
        game["vorlanth/TI_GUI/" + name + ".CL3"] = container.build();
    };
    screen("traning_result", trainingResultPlan());
    screen("gacha_select", gachaSelectPlan());
    screen("gacha_guid", gachaGuidePlan());
    screen("gacha_item", gachaItemPlan());
    screen("composition", blacksmithPlan(face));
    game["vorlanth/Texture/BG/102400.tid"] = forgeBackdrop();
    for (int item : {kHerb, kPotion, kWildflowers}) {
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/Texture/gacha_item_L/item%03d.tid", item);
        game[path] = prizePicture(item);
    }

    // The ember stone is a material: it carries the ember edge, which a
    // weapon's slot takes (ATK + tuning 185); the shop sells it.
    std::vector<testsupport::AbilityFields> abilities(SampleWorkshops::kEmberEdge + 1);
    // Its icon group (1) gives the material pouch of the lists' icons.
    abilities[SampleWorkshops::kEmberEdge] = {"Ember edge", 1, 0, 1};
    rows[1] = testsupport::abilityFile(abilities);
    // The linked items stand at their abilities' places (entry k for
    // ability k); an ability past them reads entry 0, which carries none.
    std::vector<testsupport::LinkedItemFields> linked(SampleWorkshops::kEmberEdge + 1);
    for (std::size_t k = 0; k < linked.size(); ++k)
        linked[k].value = static_cast<std::uint16_t>(k);
    linked[SampleWorkshops::kEmberEdge].itemId = static_cast<std::uint16_t>(kEmberStone);
    rows[26] = testsupport::linkedItems(linked);
    params[185] = static_cast<float>(SampleWorkshops::kEmberEdgeAtk);
    const std::vector<std::uint8_t> stone = testsupport::shopItemLineupFile({{static_cast<std::uint16_t>(kEmberStone), 0, 5}});
    rows[10].insert(rows[10].end(), stone.begin(), stone.end());

    // The training list's rows 1 to 7 each raise their value (row 7, the
    // rest day, a little of each); a training tires the traveller.
    std::vector<testsupport::TrainingMenuFields> menus(8);
    for (int row = 1; row <= 6; ++row) {
        menus[static_cast<std::size_t>(row)].staminaChange = SampleWorkshops::kTrainingTiredness;
        const auto gain = static_cast<std::int16_t>(SampleWorkshops::kTrainingGain);
        menus[static_cast<std::size_t>(row)].gains[static_cast<std::size_t>(row - 1)] = {gain, gain};
    }
    menus[7].staminaChange = SampleWorkshops::kTrainingTiredness / 2;
    for (auto& range : menus[7].gains)
        range = {1, 1};
    rows[14] = testsupport::trainingMenuFile(menus);
    // A fresh traveller's training always goes well (outcome 2: no roll of a
    // superb one at no tiredness), and never hurts: no tiredness is at an
    // injury's tier.
    params[328] = 0.0f;
    // The supporters on a training's row add to its gains: one, two or three.
    params[142] = 1.5f;
    params[143] = 2.0f;
    params[144] = 2.5f;
    for (int n = 149; n <= 152; ++n)
        params[n] = 1000.0f;
    params[16] = static_cast<float>(SampleWorkshops::kTrainingOmoi); // omoi of a training that went well
    params[230] = 9.0f; // the tickets a traveller can hold
    params[27] = 2.0f;  // omoi of a strengthening
    // The gacha's prizes: herbs often, a potion now and then, wildflowers
    // seldom.
    rows[25] = testsupport::gachaPrizeFile({{static_cast<std::uint16_t>(kHerb), 0, 0},
                                            {static_cast<std::uint16_t>(kHerb), 60, 0},
                                            {static_cast<std::uint16_t>(kPotion), 90, 1},
                                            {static_cast<std::uint16_t>(kWildflowers), 100, 2}});

    const std::map<int, std::string> words = {
        // The training result.
        {591, "Hut points +%s: %s now %s."},
        {592, "You pulled a muscle: rest before you train again."},
        {593, "You twisted an ankle: rest before you train again."},
        {594, "A good day's work."},
        {595, "#n%s helped you train."},
        {596, "#n%s and %s helped you train."},
        {597, "#n%s, %s and %s helped you train."},
        {681, "That makes the %s hut points for a trip to the valley!"},
        // The day's end.
        {736, "A gacha ticket for the day: %s, now %s."},
        {737, "You hold all the tickets you can."},
        // The gacha.
        {749, "You have no gacha ticket. Each day brings one."},
        {750, "Draw %s"},
        {751, "Takes %s ticket(s)"},
        {579, "You drew: %s!"},
        {580, "The storage is full: the prize stays here."},
        // The blacksmith.
        {229, "Blacksmith"},
        {263, "Bring me your blade and I will make it keener."},
        {537, "Strengthen your weapon: a level more"},
        {538, "Put an ability into this slot"},
        {539, "Add a slot to your weapon"},
        {541, "It takes no further slot."},
        {542, "You do not have enough money for a slot."},
        {543, "Strengthen it for %s gold?"},
        {544, "It cannot be made any stronger."},
        {545, "You do not have enough money."},
        {547, "The %s is keener: ATK %s, now %s."},
        {552, "You have no material for this slot."},
        {553, "Put %s into the slot?"},
        {554, "Clear the slot?"},
        {555, "The ability's item goes back to the storage."},
        {556, "The storage is full: the ability's item is lost."},
        {557, "%s is in the slot."},
        {558, "The slot is clear."},
        {559, "Add a slot for %s gold?"},
        {560, "A slot was added."},
        {563, "Your party can take one more companion."},
    };
    for (const auto& [number, text] : words)
        texts[number] = text;
}

} // namespace sampledata
