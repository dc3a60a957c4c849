// The settings screens with words: the options screen ("option2.CL3") and
// the add-on list ("add_on.CL3"). Their parts are those of the tests' plain
// layouts, named and placed as the screens and their pointer zones want;
// here every row says what it is, every value and arrow is a word and the
// screens stand on a backdrop of their own. The words are drawn with the
// sample font into the layouts' texture, beside the colour cells of the
// cursors, gauges and panels; the help lines, the key names and the add-ons'
// contents are texts the screens set.
#include "SampleContent.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/Cl3Writer.h"
#include "support/PartTreeLayout.h"
#include "support/TextureText.h"
#include "support/TidWriter.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

namespace {

using testsupport::HudLayoutBuilder;
using testsupport::HudNode;
using testsupport::TiLayoutPlan;
using B = HudLayoutBuilder;

constexpr const char* kTexture = "settings_words";
constexpr int kWidth = 1024, kHeight = 1024;
// The colour cells and digits of the tests' HUD texture lie in the top left
// 256 x 128 (the builder's cells cut them); the words lie in slots of 256 x
// 26, three columns right of that corner, then four columns below it, and
// the lines of keys in whole rows at the bottom.
constexpr int kSlotWidth = 256, kSlotHeight = 26;
constexpr int kTopSlots = 3 * 4;
constexpr int kSlotCount = kTopSlots + 4 * 30;
constexpr int kLinesTop = 912, kLineCount = 4;

constexpr std::uint32_t kGold = 0xFF50C8F0u, kWhite = 0xFFF0F0F0u, kGrey = 0xFF787878u, kPale = 0xFFE0C8A0u;
constexpr std::uint32_t kBackdrop = 0xFF301810u; // 0xAABBGGRR: a dark blue
constexpr std::uint32_t kPanel = 0xFF603820u;    // a lighter blue
// Cells of the builder beyond the HUD's eight: the panel of a row and the
// backdrop under the whole screen, so that the screen stands on its own.
// Each stands in a block of its colour, so that a stretched cell does not
// take in its neighbours' colours at its edges.
constexpr int kCellPanel = 10, kCellBackdrop = 13;

struct Word {
    std::string text;
    std::uint32_t colour;
    int left = 0, top = 0, room = 0;
};

// The words drawn and where each goes.
class Words {
public:
    int add(const std::string& text, std::uint32_t colour)
    {
        const int slot = slots_++;
        if (slot >= kSlotCount)
            return place({text, colour, 0, 0, 0});
        const int left = slot < kTopSlots ? 256 + (slot % 3) * kSlotWidth : (slot - kTopSlots) % 4 * kSlotWidth;
        const int top = slot < kTopSlots ? (slot / 3) * kSlotHeight : 128 + (slot - kTopSlots) / 4 * kSlotHeight;
        return place({text, colour, left, top, kSlotWidth});
    }
    // A line as wide as the texture.
    int addLine(const std::string& text, std::uint32_t colour)
    {
        const int line = lines_++;
        return place({text, colour, 0, kLinesTop + line * kSlotHeight, line < kLineCount ? kWidth : 0});
    }
    const std::vector<Word>& all() const { return words_; }

private:
    int place(Word word)
    {
        words_.push_back(std::move(word));
        return static_cast<int>(words_.size()) - 1;
    }
    std::vector<Word> words_;
    int slots_ = 0, lines_ = 0;
};

// Everything stands on the backdrop's colour (the font keeps what it draws
// over opaque), so that the scaled words blend into the backdrop.
std::vector<std::uint8_t> wordTexture(const std::vector<std::uint8_t>& font, const Words& words,
                                      std::vector<int>& widths)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, kBackdrop);
    const std::vector<std::uint32_t> hud = testsupport::hudTexturePixels();
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            pixels[static_cast<std::size_t>(y) * kWidth + x] = hud[static_cast<std::size_t>(y) * 256 + x];
    // The panel's and the backdrop's cells beside the HUD's eight colour cells.
    for (int y = 48; y < 96; ++y)
        for (int x = 144; x < 256; ++x)
            pixels[static_cast<std::size_t>(y) * kWidth + x] = x < 192 ? kPanel : kBackdrop;
    const testsupport::FfuFont face(font);
    widths.clear();
    for (const Word& word : words.all()) {
        widths.push_back(std::min(face.width(word.text), word.room));
        if (word.room > 0)
            face.draw(word.text, pixels, kWidth, word.left, word.top + (kSlotHeight - face.cellHeight()) / 2,
                      word.colour);
    }
    return testsupport::buildPixelTid(kTexture, kWidth, kHeight, pixels);
}

// A part that shows words: a pattern of one image per word (or one image),
// each word `scale` times its texel size from the part's left, centred on
// its height. The images are made when the plan is built (wordImages).
struct WordPart {
    std::vector<int> words;
    float scale;
};

HudNode wordNode(std::vector<WordPart>& parts, const std::string& name, std::int32_t kind, float x, float y, float w,
                 float h, std::vector<int> words, float scale = 2.0f)
{
    HudNode n = B::node(name, kind, x, y, w, h);
    parts.push_back({std::move(words), scale});
    // A marker the plan's pass replaces with the first image.
    n.firstImage = -static_cast<std::int32_t>(parts.size());
    n.imageCount = static_cast<std::int32_t>(parts.back().words.size());
    return n;
}

void wordImages(TiLayoutPlan& plan, const std::vector<WordPart>& parts, const std::vector<Word>& all,
                const std::vector<int>& widths)
{
    for (testsupport::TiPartPlan& part : plan.parts) {
        if (part.firstImage >= 0 || part.firstImage < -static_cast<std::int32_t>(parts.size()))
            continue;
        const WordPart& words = parts[static_cast<std::size_t>(-part.firstImage - 1)];
        part.firstImage = static_cast<std::int32_t>(plan.images.size());
        for (int word : words.words) {
            const Word& w = all[static_cast<std::size_t>(word)];
            const int width = widths[static_cast<std::size_t>(word)];
            testsupport::TiImagePlan image =
                testsupport::tiImage(0, w.left, w.top, w.left + width, w.top + kSlotHeight);
            const float height = words.scale * kSlotHeight;
            image.x0 = 0;
            image.y0 = (part.height - height) / 2.0f;
            image.x1 = words.scale * static_cast<float>(width);
            image.y1 = image.y0 + height;
            plan.images.push_back(image);
        }
    }
}

// Text parts at the size at which the font's glyphs stand side by side
// (see the layouts' kTextSize): 50 units high.
HudNode textNode(const std::string& name, float x, float y, float w, float h)
{
    return B::text(name, x, y, w, h, 25);
}

std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan,
                                    const std::vector<std::uint8_t>& texture)
{
    testsupport::Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", testsupport::buildTiLayout(plan));
    w.addFile(std::string(kTexture) + ".tid", texture);
    return w.build();
}

// ---- the options screen ------------------------------------------------------------------------

// The arrows' words: "<" and ">", set once the words are known.
int g_leftArrow = -1, g_rightArrow = -1;

// An arrow beside a value or the tabs, `height` high.
HudNode arrow(std::vector<WordPart>& parts, const char* name, float x, float y, float height)
{
    const bool left = std::string(name).find("left") != std::string::npos;
    return wordNode(parts, name, kTiKindImages, x, y, 30, height, {left ? g_leftArrow : g_rightArrow});
}

// The row cursor (a bar left of the row), its frame line and the row's name.
std::vector<HudNode> rowMarks(B& b, std::vector<WordPart>& parts, const char* cursor, float y, int label)
{
    return {b.cell(cursor, testsupport::kCellYellow, 324, y - 8, 10, 71),
            b.cell("frame_cursol1", testsupport::kCellYellow, 324, y + 60, 1336, 3),
            wordNode(parts, "label", kTiKindImages, 360, y, 520, 55, {label})};
}

struct Choice {
    int chosen, other; // the word lit (pattern 0) and dimmed (pattern 1)
};

HudNode choiceRow(B& b, std::vector<WordPart>& parts, const char* name, int label, const char* first,
                  Choice firstWords, const char* second, Choice secondWords, float y)
{
    HudNode row = B::group(name, 0, 0, rowMarks(b, parts, "cursor1", y, label));
    row.children.push_back(B::group(first, 0, 0,
                                    {wordNode(parts, "text", kTiKindPattern, 933, y, 267, 58,
                                              {firstWords.chosen, firstWords.other})}));
    row.children.push_back(B::group(second, 0, 0,
                                    {wordNode(parts, "text", kTiKindPattern, 1311, y, 267, 58,
                                              {secondWords.chosen, secondWords.other})}));
    return row;
}

HudNode gaugeRow(B& b, std::vector<WordPart>& parts, const char* name, int label, float y)
{
    HudNode row = B::group(name, 0, 0, {B::group("base", 0, 0, rowMarks(b, parts, "cursor1", y, label))});
    HudNode gauge = B::group("gauge", 0, 0);
    for (int i = 1; i <= 6; ++i)
        gauge.children.push_back(b.cell("gauge" + std::to_string(i), testsupport::kCellGreen,
                                        1001.0f + 100.0f * static_cast<float>(i - 1), y + 5, 90, 45));
    row.children.push_back(gauge);
    row.children.push_back(arrow(parts, "arrow_left", 926, y, 55));
    row.children.push_back(arrow(parts, "arrow_right", 1536, y, 55));
    return row;
}

// A row of the video and device tabs: its value as a pattern between two arrows.
HudNode patternRow(B& b, std::vector<WordPart>& parts, const char* name, int label, const char* value, float y,
                   std::vector<int> values)
{
    HudNode row = B::group(name, 0, 0, rowMarks(b, parts, "cursorl1", y, label));
    row.children.push_back(wordNode(parts, value, kTiKindPattern, 980, y - 10, 560, 55, std::move(values)));
    row.children.push_back(arrow(parts, "arrow_left", 918, y - 10, 55));
    row.children.push_back(arrow(parts, "arrow_right", 1554, y - 10, 55));
    return row;
}

HudNode keyList(const char* box, float x, float width, HudNode item)
{
    HudNode list = B::node("list", kTiKindList, x, 475, width, 504);
    testsupport::TiListPlan plan;
    plan.flags = 0x200; // placed along its size
    plan.axis = 2;
    plan.visibleRows = 6;
    list.params = testsupport::tiListParams(plan);
    list.children = {std::move(item)};
    return B::group(box, 0, 0, {B::group("list_set", 0, 0, {list})});
}

// Animation n of the tab groups: the group of tab n opaque, the others clear.
void tabAnimations(TiLayoutPlan& plan)
{
    const char* groups[3] = {"set1", "set2", "option"};
    for (testsupport::TiPartPlan& part : plan.parts)
        for (int group = 0; group < 3; ++group) {
            if (part.name != groups[group] || part.parent >= 0)
                continue;
            testsupport::TiAnimBlockPlan block;
            block.channels = testsupport::tiPartChannels();
            block.animations.resize(3);
            for (int tab = 0; tab < 3; ++tab) {
                block.animations[tab].tracks.resize(5);
                block.animations[tab].tracks[4].keys = {testsupport::tiKey(0, tab == group ? 1.0f : 0.0f)};
            }
            part.animation = block;
        }
}

// The pad's twenty actions in the key list's order.
constexpr const char* kActions[20] = {"L stick up",  "L stick down",  "L stick left",  "L stick right",
                                      "R stick up",  "R stick down",  "R stick left",  "R stick right",
                                      "D-pad up",    "D-pad down",    "D-pad left",    "D-pad right",
                                      "X button",    "Y button",      "A button",      "B button",
                                      "LB button",   "RB button",     "BACK button",   "START button"};

TiLayoutPlan optionPlan(Words& words, std::vector<WordPart>& parts)
{
    B b(kTexture);
    auto lit = [&](const char* text) { return words.add(text, kGold); };
    auto dim = [&](const char* text) { return words.add(text, kGrey); };
    auto white = [&](const char* text) { return words.add(text, kWhite); };
    g_leftArrow = words.add("<", kWhite);
    g_rightArrow = words.add(">", kWhite);
    std::vector<HudNode> top;
    top.push_back(b.cell("backdrop", kCellBackdrop, 0, 0, 1920, 1080));
    top.push_back(B::node("bg1", testsupport::kTiGroupKind, 0, 0, 1920, 1080));
    top.push_back(wordNode(parts, "heading", kTiKindImages, 120, 60, 600, 80, {lit("Settings")}, 3.0f));
    top.push_back(wordNode(parts, "keys", kTiKindImages, 120, 935, 1700, 50,
                           {words.addLine("Arrows: choose and change   J / ;: tab   Space: defaults   Backspace: leave",
                                          kPale)},
                           1.6f));
    const int video = lit("Video"), videoDim = dim("Video");
    const int device = lit("Device"), deviceDim = dim("Device");
    const int sound = lit("Sound / Game"), soundDim = dim("Sound / Game");
    top.push_back(B::group(
        "list", 0, 0,
        {wordNode(parts, "Video", kTiKindPattern, 740, 160, 240, 78, {video, videoDim}),
         wordNode(parts, "Device", kTiKindPattern, 987, 160, 240, 78, {device, deviceDim}),
         wordNode(parts, "sound/Game", kTiKindPattern, 1224, 160, 240, 78, {sound, soundDim}, 1.6f),
         B::group("category", 0, 0,
                  {B::group("cursol", 0, 0,
                            {b.cell("1", testsupport::kCellWhite, 720, 240, 240, 6),
                             b.cell("2", testsupport::kCellWhite, 967, 240, 240, 6),
                             b.cell("3", testsupport::kCellWhite, 1214, 240, 240, 6)})}),
         arrow(parts, "tab_left", 665, 160, 78), arrow(parts, "tab_right", 1536, 160, 78)}));
    top.push_back(B::group("help", 0, 0, {textNode("text", 120, 1000, 1700, 60)}));

    const Choice on{lit("ON"), dim("ON")}, off{lit("OFF"), dim("OFF")};
    HudNode option = B::group("option", 0, 0);
    option.children.push_back(choiceRow(b, parts, "VoiceSwitch", white("Voice language"), "English",
                                        {lit("English"), dim("English")}, "Japanese", {lit("Japanese"), dim("Japanese")},
                                        288));
    option.children.push_back(gaugeRow(b, parts, "VOICE", white("Voice volume"), 372));
    option.children.push_back(gaugeRow(b, parts, "BGM", white("Music volume"), 454));
    option.children.push_back(gaugeRow(b, parts, "SE", white("Sound effects"), 536));
    const char* switches[4] = {"ikusei_SKIP", "GRID", "skill_SKIP", "Pskill_ON/OFF"};
    const char* switchNames[4] = {"Skip training scenes", "Floor grid", "Skip skill scenes", "Partner skills"};
    const float switchY[4] = {636, 729, 822, 915};
    for (int i = 0; i < 4; ++i)
        option.children.push_back(choiceRow(b, parts, switches[i], white(switchNames[i]), "ON", on, "OFF", off,
                                            switchY[i]));
    top.push_back(option);

    // The screen numbers the sizes from the largest down.
    std::vector<int> sizes;
    for (const char* size : {"1920 x 1080", "1600 x 900", "1366 x 768", "1360 x 765", "1280 x 720", "1152 x 648",
                             "1024 x 576", "800 x 450", "720 x 405", "640 x 360"})
        sizes.push_back(white(size));
    std::vector<int> modes;
    for (const char* mode : {"Windowed", "Full screen", "Borderless"})
        modes.push_back(white(mode));
    top.push_back(B::group("set1", 0, 0,
                           {patternRow(b, parts, "Resolution", white("Window size"), "Resolution", 319, sizes),
                            patternRow(b, parts, "fullscreen", white("Window mode"), "Resolution", 427, modes)}));

    std::vector<int> actions;
    for (const char* action : kActions)
        actions.push_back(white(action));
    HudNode leftItem = B::node("item", testsupport::kTiGroupKind, 0, 0, 600, 62);
    leftItem.children = {b.cell("cursorl", testsupport::kCellYellow, 0, 0, 10, 62),
                         wordNode(parts, "button", kTiKindPattern, 30, 0, 560, 62, actions, 1.8f)};
    HudNode rightItem = B::node("item", testsupport::kTiGroupKind, 0, 0, 852, 62);
    rightItem.children = {b.cell("cursorl", testsupport::kCellYellow, 0, 0, 10, 62), textNode("text", 30, 6, 400, 50),
                          textNode("text2", 446, 6, 400, 50)};
    top.push_back(B::group(
        "set2", 0, 0,
        {patternRow(b, parts, "Device", white("Input device"), "serect", 316,
                    {white("Game controller"), white("Keyboard and mouse")}),
         B::group("Control Remap", 0, 0), keyList("left_box", 169, 600, leftItem), keyList("right_box", 913, 852, rightItem),
         B::group("scroll", 0, 0, {b.gauge("scroll_bar", testsupport::kCellCyan, 795, 470, 27, 452, 1)})}));
    TiLayoutPlan plan = b.build(top);
    tabAnimations(plan);
    return plan;
}

// ---- the add-on list ---------------------------------------------------------------------------

HudNode listOf(const char* name, float x, float y, float w, float h, int rows, HudNode item)
{
    HudNode list = B::node(name, kTiKindList, x, y, w, h);
    testsupport::TiListPlan plan;
    plan.flags = 0x200; // placed along its size
    plan.axis = 2;
    plan.visibleRows = rows;
    list.params = testsupport::tiListParams(plan);
    list.children = {std::move(item)};
    return list;
}

// The nine add-ons' names, in the list's rows.
constexpr const char* kAddOns[9] = {"Valley Outfits", "Lantern Charm", "Herb Garden",   "Starting Purse", "Field Notes",
                                    "Night Music",    "Card Series",   "Extra Voices",  "Sketchbook"};

TiLayoutPlan addOnPlan(Words& words, std::vector<WordPart>& parts)
{
    B b(kTexture);
    std::vector<HudNode> top;
    top.push_back(b.cell("backdrop", kCellBackdrop, 0, 0, 1920, 1080));
    top.push_back(wordNode(parts, "heading", kTiKindImages, 120, 60, 600, 80, {words.add("Add-on", kGold)}, 3.0f));
    top.push_back(wordNode(parts, "keys", kTiKindImages, 640, 75, 1200, 50,
                           {words.addLine("Up / Down: choose   Left / Right: ON or OFF   Backspace: leave", kPale)},
                           1.6f));
    // The add-on's help line under its rows, then what it holds.
    top.push_back(B::group("help", 0, 0, {textNode("text", 300, 505, 1500, 60)}));
    top.push_back(wordNode(parts, "contents", kTiKindImages, 200, 590, 800, 45, {words.add("What it holds", kWhite)},
                           1.6f));
    std::vector<int> names;
    for (const char* name : kAddOns)
        names.push_back(words.add(name, kWhite));
    const int on = words.add("ON", kGold), onDim = words.add("ON", kGrey);
    const int off = words.add("OFF", kGold), offDim = words.add("OFF", kGrey);
    HudNode row = B::node("item", testsupport::kTiGroupKind, 0, 0, 1500, 60);
    row.children = {b.cell("cursor1", testsupport::kCellYellow, 0, 0, 10, 60),
                    wordNode(parts, "titletext", kTiKindPattern, 40, 0, 560, 60, names),
                    B::group("ON", 0, 0, {wordNode(parts, "text", kTiKindPattern, 700, 0, 227, 60, {on, onDim})}),
                    B::group("OFF", 0, 0, {wordNode(parts, "text", kTiKindPattern, 1078, 0, 227, 60, {off, offDim})})};
    // Each list shows its own rows only: the rows scrolled past are clipped.
    HudNode rows = listOf("list", 300, 192, 1500, 300, 3, row);
    rows.flags |= kTiDefClip;
    top.push_back(B::group(
        "add", 0, 0,
        {B::group("option", 0, 0, {rows}),
         B::group("scroll", 0, 0, {b.gauge("scroll_bar", testsupport::kCellCyan, 1813, 201, 21, 229, 1)})}));
    HudNode line = B::node("item", testsupport::kTiGroupKind, 0, 0, 1500, 50);
    line.children = {b.cell("base1", kCellPanel, 0, 2, 1500, 46), b.cell("base2", testsupport::kCellRed, 0, 2, 1500, 46),
                     textNode("title", 20, 0, 1400, 50)};
    HudNode contents = listOf("list", 200, 650, 1500, 400, 8, line);
    contents.flags |= kTiDefClip;
    top.push_back(B::group(
        "left_box", 0, 0,
        {B::group("list_set", 0, 0, {contents}),
         B::group("scroll", 0, 0, {b.gauge("scroll_bar", testsupport::kCellCyan, 1779, 669, 21, 220, 1)})}));
    return b.build(top);
}

// ---- texts ---------------------------------------------------------------------------------------

void settingsTexts(std::map<int, std::string>& texts)
{
    const std::map<int, std::string> words = {
        {119, "The language the voices speak."},
        {120, "The music's volume."},
        {121, "The sound effects' volume."},
        {122, "The voices' volume."},
        {123, "ON: the training scenes are skipped."},
        {124, "ON: the dungeon floor shows its grid."},
        {125, "ON: the skill scenes of a battle are skipped."},
        {126, "ON: the partners use their skills."},
        {127, "Save the changed settings?"},
        {128, "Leave without saving the changes?"},
        {871, "The window's size (in windowed mode)."},
        {872, "Windowed, full screen or borderless."},
        {873, "What you play with. Return lists the keys of each action."},
        // The add-ons: each one's contents, then its help line.
        {875, "A moss-green cloak"},
        {876, "An ember scarf"},
        {877, "A ferryman's hat"},
        {878, "Valley Outfits: three outfits for the party."},
        {880, "A charm that lights dark floors"},
        {881, "Lantern Charm: a light for the dungeon."},
        {883, "A pouch of valley herbs"},
        {884, "Herb Garden: herbs to start with."},
        {886, "Money for a first visit to the shop"},
        {887, "Starting Purse: some money to start with."},
        {889, "Notes on the moss blob"},
        {890, "Notes on the ember bat"},
        {891, "Notes on the valley hut"},
        {892, "Notes on traps"},
        {893, "Notes on the stairs"},
        {894, "Field Notes: five pages on the valley."},
        {896, "A quiet tune for the town at night"},
        {897, "Night Music: a tune for the town."},
        {913, "Card Series: fourteen more cards for the card game."},
        {915, "The librarian's greetings"},
        {916, "The ferryman's greetings"},
        {917, "The shopkeeper's greetings"},
        {918, "The blacksmith's greetings"},
        {919, "Extra Voices: four more voiced greetings."},
        {921, "Sketches of the valley"},
        {922, "Sketchbook: pictures for the library."},
    };
    for (const auto& [number, text] : words)
        texts[number] = text;
    for (int card = 0; card < 14; ++card)
        texts[899 + card] = "Card " + std::to_string(card + 1) + " of the series";
}

} // namespace

void addSettingsScreens(ArchiveFiles& game, const std::vector<std::uint8_t>& font, std::map<int, std::string>& texts)
{
    Words optionWords;
    std::vector<WordPart> optionParts;
    TiLayoutPlan options = optionPlan(optionWords, optionParts);
    std::vector<int> widths;
    const std::vector<std::uint8_t> optionTexture = wordTexture(font, optionWords, widths);
    wordImages(options, optionParts, optionWords.all(), widths);
    game["vorlanth/TI_GUI/option2.CL3"] = container("option2", options, optionTexture);

    Words addOnWords;
    std::vector<WordPart> addOnParts;
    TiLayoutPlan addOn = addOnPlan(addOnWords, addOnParts);
    const std::vector<std::uint8_t> addOnTexture = wordTexture(font, addOnWords, widths);
    wordImages(addOn, addOnParts, addOnWords.all(), widths);
    game["vorlanth/TI_GUI/add_on.CL3"] = container("add_on", addOn, addOnTexture);

    settingsTexts(texts);
}

} // namespace sampledata
