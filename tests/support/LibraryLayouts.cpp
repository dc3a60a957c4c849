#include "support/LibraryLayouts.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "support/Cl3Writer.h"
#include "support/LibraryTableWriters.h"
#include "support/PartTreeLayout.h"
#include "support/TidWriter.h"
#include "support/TiLayoutWriter.h"
#include "support/TownLayouts.h"

namespace testsupport {

namespace {

using B = HudLayoutBuilder;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

std::string libraryGui(const char* file) { return std::string("vorlanth/TI_GUI/") + file; }

std::vector<std::uint8_t> libraryContainer(const std::string& name, const TiLayoutPlan& plan)
{
    Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", buildTiLayout(plan));
    w.addFile("town.tid", townFixtureTexture());
    return w.build();
}

// A vertical list of `rows` items of w x h, `step` apart, the item's parts
// given.
HudNode listOf(const std::string& name, float x, float y, float w, float h, float step, int rows,
               std::vector<HudNode> itemParts)
{
    HudNode item = B::node("item", kTiGroupKind, 0, 0, w, h);
    item.children = std::move(itemParts);
    HudNode list = B::node(name, kTiKindList, x, y, w, step * static_cast<float>(rows));
    TiListPlan plan;
    plan.flags = 0x200; // placed along its size
    plan.axis = 2;
    plan.visibleRows = rows;
    list.params = tiListParams(plan);
    list.children = {item};
    return list;
}

// ---- monster_dictionary.CL3 --------------------------------------------------------------------------

TiLayoutPlan monsterDictionaryPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::group(
        "book", 0, 0,
        {listOf("list_left", 124, 258, 668, 57, 75, 10,
                {b.cell("item_base", kCellGrey, 0, 0, 668, 57), b.cell("item_base_select", kCellYellow, 0, 0, 668, 57),
                 B::text("item_name", 60, 30, 560, 40, 30), b.cell("cursol", kCellRed, 10, 14, 30, 30)}),
         b.gauge("scroll_bar", kCellCyan, 807, 258, 24, 722, 1)}));
    top.push_back(B::group("complete", 900, 40, {b.number("%", 0, 0, 3)}));
    top.push_back(B::group("image", 900, 120,
                           {B::text("name", 0, 30, 600, 40, 32), B::group("monster", 200, 80)}));
    top.push_back(B::group("Contents", 900, 700, {B::text("text", 0, 30, 900, 40, 28)}));
    return b.build(top);
}

// ---- sound.CL3 ---------------------------------------------------------------------------------------

// The 12 cells two to a row at the sound test's pointer areas: cell k at
// (200 + 770 (k % 2), 211 + 120 (k / 2)), 720 x 100.
TiLayoutPlan soundTestPlan()
{
    B b("town");
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 720, 100);
    item.children = {b.cell("frame", kCellGrey, 0, 0, 720, 100), b.cell("frame_select", kCellYellow, 0, 0, 720, 100),
                     B::text("number", 60, 50, 120, 40, 36), B::text("item_name", 190, 50, 500, 40, 36),
                     b.cell("cursol_item", kCellRed, 10, 30, 40, 40)};
    HudNode list = B::node("list", kTiKindList, 200, 211, 1490, 720);
    TiListPlan plan;
    plan.flags = 0x204; // columns, placed along its size
    plan.axis = 2;
    plan.visibleRows = 6;
    plan.columns = 2;
    plan.pitchX = 770;
    list.params = tiListParams(plan);
    list.children = {item};
    std::vector<HudNode> top;
    top.push_back(B::group("soundlist", 0, 0, {list}));
    top.push_back(b.gauge("scroll_bar", kCellCyan, 1736, 241, 16, 653, 1));
    top.push_back(B::group("playng", 200, 960, {b.cell("mark", kCellMagenta, 0, 0, 60, 60),
                                                B::text("soundname", 80, 30, 900, 40, 36)}));
    top.push_back(B::group("help", 200, 60, {B::text("text", 0, 30, 1200, 40, 36)}));
    return b.build(top);
}

// ---- tutorial.CL3 ------------------------------------------------------------------------------------

// Six rows at the help list's pointer areas: row i at (118, 250 + 114 i), 960 x 99.
TiLayoutPlan helpListPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::group("BG", 0, 0));
    top.push_back(listOf("list", 118, 250, 960, 99, 114, 6,
                         {b.cell("frame", kCellGrey, 0, 0, 960, 99), b.cell("frame_select", kCellYellow, 0, 0, 960, 99),
                          B::text("item_name", 70, 50, 700, 40, 36), b.cell("cursol_item", kCellRed, 10, 30, 40, 40),
                          b.cell("NEW", kCellGreen, 860, 20, 80, 50)}));
    top.push_back(b.gauge("scroll_bar", kCellCyan, 1113, 243, 33, 685, 1));
    top.push_back(B::group("help", 1200, 250, {B::text("text", 0, 30, 680, 40, 32)}));
    return b.build(top);
}

// ---- eventCG.CL3 -------------------------------------------------------------------------------------

// The 15 thumbnails at the gallery's pointer areas: slot n at (158 + 323
// (n % 5), 244 + 236 (n / 5)), 295 x 210, each a pattern of four colours
// (0 red: locked, page p + 1 the next ones), its cursor and its variant
// numbers.
TiLayoutPlan eventCgPlan()
{
    B b("town");
    std::vector<HudNode> thumbnails;
    for (int n = 0; n < 15; ++n)
        thumbnails.push_back(B::group(
            std::to_string(n + 1), 158.0f + 323.0f * static_cast<float>(n % 5), 244.0f + 236.0f * static_cast<float>(n / 5),
            {b.pattern("thumbnail", 0, 0, 295, 210, 4), b.cell("cursol", kCellMagenta, -12, -12, 40, 40),
             B::group("sabun", 200, 170, {b.number("left", 0, 0, 1), b.number("right", 40, 0, 1)})}));
    std::vector<HudNode> top;
    top.push_back(B::group("help", 158, 40, {B::text("text", 0, 30, 1000, 40, 32)}));
    top.push_back(b.number("%", 1700, 60, 3));
    top.push_back(B::group("page", 1480, 60, {b.number("left", 0, 0, 2), b.number("right", 60, 0, 2)}));
    top.push_back(B::group("thumbnail_list", 0, 0, thumbnails));
    top.push_back(B::text("CGtitle", 158, 1000, 1000, 40, 36));
    top.push_back(B::group("guid", 1800, 980, {B::group("guid1", 0, 0)}));
    return b.build(top);
}

// ---- item_dictionary.CL3 ----------------------------------------------------------------------------

// Ten rows at the dictionary's pointer areas: row i at (123, 264 + 73 i),
// 664 x 55; the reactions in nine places of a character (pattern k:
// character k + 1) over a heart (0 red, 1 green, 2 blue, 3 yellow).
TiLayoutPlan presentDictionaryPlan()
{
    B b("town");
    std::vector<HudNode> places;
    for (int n = 1; n <= 9; ++n) {
        const float x = 100.0f * static_cast<float>(n - 1);
        places.push_back(b.pattern("chara" + std::to_string(n), x, 0, 80, 80, 10));
        places.push_back(b.pattern(std::to_string(n), x + 20, 90, 40, 40, 4));
    }
    std::vector<HudNode> top;
    top.push_back(listOf("list_left", 123, 264, 664, 55, 73, 10,
                         {b.cell("item_base", kCellGrey, 0, 0, 664, 55),
                          b.cell("item_base_select", kCellYellow, 0, 0, 664, 55),
                          B::text("item_name", 70, 28, 560, 40, 30), b.pattern("icon", 620, 10, 36, 36, 2),
                          b.cell("cursol", kCellRed, 10, 12, 30, 30)}));
    top.push_back(b.gauge("scroll_bar", kCellCyan, 808, 258, 24, 722, 1));
    top.push_back(B::group("complete", 900, 40, {b.number("%", 0, 0, 3)}));
    top.push_back(B::group("image", 900, 120, {B::text("name", 0, 30, 600, 40, 32), B::group("item", 200, 80)}));
    top.push_back(B::group("Contents", 900, 640,
                           {B::text("text", 0, 30, 900, 40, 28), B::group("reaction", 0, 120, places)}));
    return b.build(top);
}

// ---- movie.CL3 ---------------------------------------------------------------------------------------

// The three entries at the gallery's pointer areas, each with its cursors,
// its thumbnail (0 red: locked, 1 green: chosen, 2 blue), title patterns and
// the play mark.
TiLayoutPlan movieGalleryPlan()
{
    B b("town");
    struct Area {
        const char* name;
        float x, y, w, h;
    };
    const Area areas[] = {{"movie1", 76, 430, 606, 530}, {"movie2", 672, 52, 609, 566}, {"movie3", 1257, 390, 615, 574}};
    std::vector<HudNode> top;
    for (const Area& a : areas)
        top.push_back(B::group(a.name, a.x, a.y,
                               {b.cell("thumbnail_cursol", kCellWhite, -10, -10, a.w + 20, a.h + 20),
                                b.pattern("Thumbnail", 0, 0, a.w, a.h - 120, 3),
                                b.pattern("title", 0, a.h - 110, a.w, 50, 2),
                                b.pattern("title_name", 40, a.h - 100, a.w - 80, 30, 2),
                                b.cell("Reproduction", kCellCyan, a.w / 2 - 40, (a.h - 120) / 2 - 40, 80, 80),
                                b.cell("cursol", kCellMagenta, -30, -30, 50, 50)}));
    top.push_back(B::group("help", 80, 980, {B::text("text", 0, 30, 1200, 40, 32)}));
    return b.build(top);
}

// A DXT1 picture of plain 4 x 4 blocks, each the colour (R, G, B 5:6:5) the
// function gives its block column and row.
template <typename Colour>
std::vector<std::uint8_t> blockPicture(const std::string& name, std::uint32_t width, std::uint32_t height,
                                       Colour colour)
{
    TidFileLayout layout;
    layout.extended = true;
    TidTextureLayout t;
    t.name = name;
    t.width = width;
    t.height = height;
    t.bits = 4;
    t.fourCC = "DXT1";
    t.formatFlags = 0x4;
    t.pixels.reserve(static_cast<std::size_t>(width / 4) * (height / 4) * 8);
    for (std::uint32_t by = 0; by < height / 4; ++by) {
        for (std::uint32_t bx = 0; bx < width / 4; ++bx) {
            const std::uint16_t c = colour(bx, by);
            const auto low = static_cast<std::uint8_t>(c), high = static_cast<std::uint8_t>(c >> 8);
            t.pixels.insert(t.pixels.end(), {low, high, low, high, 0, 0, 0, 0});
        }
    }
    layout.textures = {t};
    return buildTid(layout);
}

constexpr std::uint16_t rgb565(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

} // namespace

TiLayoutPlan eventCgLayoutPlan() { return eventCgPlan(); }

TiLayoutPlan presentDictionaryLayoutPlan() { return presentDictionaryPlan(); }

Files libraryLayoutFiles()
{
    return {{libraryGui("monster_dictionary.CL3"), libraryContainer("monster_dictionary", monsterDictionaryPlan())},
            {libraryGui("sound.CL3"), libraryContainer("sound", soundTestPlan())},
            {libraryGui("tutorial.CL3"), libraryContainer("tutorial", helpListPlan())},
            {libraryGui("eventCG.CL3"), libraryContainer("eventCG", eventCgPlan())},
            {libraryGui("movie.CL3"), libraryContainer("movie", movieGalleryPlan())},
            {libraryGui("item_dictionary.CL3"), libraryContainer("item_dictionary", presentDictionaryPlan())}};
}

Files libraryPictureFiles()
{
    Files files;
    for (int kind : kLibraryEnemyKinds) {
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/Texture/enemy/en%02d.tid", kind);
        const auto shade = static_cast<std::uint8_t>(0x40 + 0x30 * (kind % 5));
        files[path] = buildArgbTid("en", 96, 96, 0xFF, shade, 0x30, 0xE0 - shade / 2);
    }
    // The present pictures.
    for (int item : kLibraryPresents) {
        if (item == 0)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/Texture/gacha_item/item%03d.tid", item);
        const auto shade = static_cast<std::uint8_t>(0x40 + 0x28 * (item % 6));
        files[path] = buildArgbTid("item", 128, 128, 0xFF, 0xE0 - shade / 2, shade, 0x50);
    }
    // The gallery's pictures: plain colours (which tile alike at any scale),
    // and the full-width picture "000701.tid", 2900 x 1080, in bands of 100
    // texels that change colour every 100 texels, with a white band at its
    // left and right ends.
    const std::pair<const char*, std::uint16_t> plain[] = {{"cg000a.tid", rgb565(200, 60, 60)},
                                                           {"cg000b.tid", rgb565(60, 200, 60)},
                                                           {"cg003.tid", rgb565(60, 60, 200)},
                                                           {"cg015.tid", rgb565(200, 200, 60)}};
    for (const auto& [file, colour] : plain)
        files[std::string(kCgPictureFolder) + file] =
            blockPicture(file, 64, 64, [shade = colour](std::uint32_t, std::uint32_t) { return shade; });
    files[std::string(kCgPictureFolder) + "000701.tid"] =
        blockPicture("000701", 2900, 1080, [](std::uint32_t bx, std::uint32_t) -> std::uint16_t {
            if (bx < 5 || bx >= 2900 / 4 - 5)
                return rgb565(255, 255, 255);
            const std::uint32_t band = bx * 4 / 100;
            return rgb565(40 + 7 * band, band % 2 != 0 ? 160 : 60, 220 - 7 * band);
        });
    // The guide sheet: the two hint sprites at their texels, yellow and cyan.
    files["vorlanth/Texture/common02.tid"] =
        blockPicture("common02", 2048, 1280, [](std::uint32_t bx, std::uint32_t by) -> std::uint16_t {
            if (bx >= 1520 / 4 && bx < 1584 / 4 && by < 76 / 4)
                return rgb565(250, 220, 40);
            if (bx >= 1028 / 4 && bx < 1116 / 4 && by >= 1100 / 4 && by < 1152 / 4)
                return rgb565(40, 220, 220);
            return 0;
        });
    return files;
}

std::map<int, std::vector<std::uint8_t>> libraryMasterRows()
{
    std::vector<EnemyDictFields> kinds;
    for (int kind : kLibraryEnemyKinds)
        kinds.push_back({static_cast<std::uint16_t>(kind), "<kind " + std::to_string(kind) + ">"});
    std::vector<SoundListFields> tracks = {{0, "(none)"}};
    for (int bgm = 1; bgm <= 14; ++bgm)
        tracks.push_back({static_cast<std::int16_t>(bgm), "Track " + std::to_string(bgm)});
    // Scene music 2 (the town's and the screens') is BGM 40.
    const std::vector<std::uint8_t> sceneMusic = {0, 0, 0, 0, 40, 0};
    // Topics 1 to 3 behind game flags 400 to 402, their scenes events 1201 to 1203 (none on file: each ends at once).
    std::vector<HelpFields> topics;
    for (int n = 1; n <= 3; ++n)
        topics.push_back({static_cast<std::int16_t>(n), static_cast<std::uint16_t>(1200 + n),
                          static_cast<std::int16_t>(399 + n), static_cast<std::int16_t>(n < 3 ? 1 : 0),
                          "Topic " + std::to_string(n), "<help " + std::to_string(n) + ">"});
    // Sixteen CGs, the last alone on page 2: 0 three variants (flags 600 to
    // 602), 1 the full-width picture (603), 2 locked for good (604), 3 with
    // replay scene 6 (605), 15 (606); the rest behind flags 610 to 620.
    std::vector<CgFields> cgs(16);
    cgs[0] = {{600, 601, 602, 0}, 3, "Three of a kind", {"cg000a.tid", "cg000b.tid", "cg000c.tid", ""}};
    cgs[1] = {{603, 0, 0, 0}, 1, "The wide one", {"000701.tid", "", "", ""}};
    cgs[2] = {{604, 0, 0, 0}, 1, "Never", {"cg002.tid", "", "", ""}};
    cgs[3] = {{605, 0, 0, 0}, 1, "With a scene", {"cg003.tid", "", "", ""}};
    for (int i = 4; i < 15; ++i)
        cgs[static_cast<std::size_t>(i)] = {{static_cast<std::int16_t>(606 + i), 0, 0, 0}, 1, "CG " + std::to_string(i),
                                            {"cg0xx.tid", "", "", ""}};
    cgs[15] = {{606, 0, 0, 0}, 1, "The last", {"cg015.tid", "", "", ""}};
    const std::vector<std::uint16_t> presents(std::begin(kLibraryPresents), std::end(kLibraryPresents));
    return {{13, soundListFile(tracks)},    {16, enemyDictFile(kinds)}, {17, helpFile(topics)},
            {36, presentListFile(presents)}, {37, cgFile(cgs)},          {46, sceneMusic}};
}

std::map<int, std::string> librarySystemTexts()
{
    std::map<int, std::string> texts;
    for (int n : {703, 704, 705, 706, 707, 708, 709, 752})
        texts[n] = "<" + std::to_string(n) + ">";
    return texts;
}

} // namespace testsupport
