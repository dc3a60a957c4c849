/*
 * Builds in-memory fixture archives as maps from archive path to file bytes. A layout starts as a
 * tree of HudNode parts made with a HudLayoutBuilder; build() turns it into a TiLayoutPlan, and
 * container() packs the written plan with the shared "town" texture. The variant with words starts
 * from the same archives, points the icon parts of a main menu plan at tiles of a generated word
 * texture, and replaces the main menu's container. Animations, plain textures and system texts
 * come from separate builders that share no state with the layouts.
 */
#include "support/TownLayouts.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "support/Cl3Writer.h"
#include "support/KvdWriter.h"
#include "support/PartTreeLayout.h"
#include "support/TextureText.h"
#include "support/TidWriter.h"

namespace testsupport {

namespace {

using B = HudLayoutBuilder;
// The stem has to stay equal to the name given to each HudLayoutBuilder here and to the texture
// name in townFixtureTexture(), since layouts find their texture by name.
constexpr const char* kTexture = "town.tid";
// A GAME archive path under the layout folder. A function, not a string
// object: tests build their archives in static initialisers of their own.
std::string gui(const char* file) { return std::string("vorlanth/TI_GUI/") + file; }

// A layout container of the town: its layout and the texture it draws from,
// bound by name (and more textures, by their file names).
std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan,
                                    const std::map<std::string, std::vector<std::uint8_t>>& more = {})
{
    Cl3Writer w;
    w.kind(4);
    // The .til takes the container's own stem, so "slot" gives "slot.til".
    w.addFile(name + ".til", buildTiLayout(plan));
    w.addFile(kTexture, townFixtureTexture());
    for (const auto& [file, bytes] : more)
        w.addFile(file, bytes);
    return w.build();
}

// `format` must hold exactly one int conversion, as "icon%02d" with 1 gives "icon01". A result
// longer than 95 characters is cut without an error.
std::string numbered(const char* format, int n)
{
    char name[96]; // room for an archive path
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A list of `rows` rows "icon01".. at the town's list places, each a cell of
// the colour (or a pattern of `patterns` images), with its "cursor" bar when
// asked.
HudNode townList(B& b, const std::string& name, int rows, int colour, int patterns = 0, bool cursors = true)
{
    HudNode list = B::group(name, 0, 0);
    for (int i = 0; i < rows; ++i) {
        // Rows are 200 wide with 22 between them: 70, 292, 514 and so on. The eighth starts at
        // 1624 and ends at 1824, so the longest list still fits a 1920 wide screen.
        const float x = 70.0f + 222.0f * static_cast<float>(i);
        // Row names count from 1. With `patterns` above 0 the colour is not used, as for
        // "menu_list".
        HudNode row = patterns > 0 ? b.pattern(numbered("icon%02d", i + 1), x, 775, 200, 200, patterns)
                                   : b.cell(numbered("icon%02d", i + 1), colour, x, 775, 200, 200);
        // The bar is placed relative to its row and covers the lowest ten units, so on the screen
        // it lies at 775 + 190 = 965.
        if (cursors)
            row.children.push_back(b.cell("cursor", kCellYellow, 0, 190, 200, 10));
        // The row is copied into the list, so its cursor has to be added before this.
        list.children.push_back(row);
    }
    return list;
}

// Rows "icon01".. of a library sub-list inside "satan_room_list", `height`
// high.
HudNode libraryRows(B& b, const std::string& name, float y, int colour, float height)
{
    // `y` goes on the group and the rows stay at 0 inside it, which lets one function make both
    // the icons (200 high) and their cursor bars (10 high). The x steps are those of townList(),
    // so the sub-list rows cover the list's first three places exactly.
    HudNode group = B::group(name, 0, y);
    for (int i = 0; i < 3; ++i)
        group.children.push_back(
            b.cell(numbered("icon%02d", i + 1), colour, 70.0f + 222.0f * static_cast<float>(i), 0, 200, height));
    return group;
}

} // namespace

// The parts are made with `b`, so hand them to build() of the same builder, as
// townMainMenuLayoutPlan() does. townLayoutFilesWithWords() finds the lists here by name among the
// parts without a parent and their rows by the "iconNN" names; renaming a list or moving it into a
// group leaves its icons without words.
std::vector<HudNode> townMainMenuParts(HudLayoutBuilder& b)
{
    std::vector<HudNode> top;
    top.push_back(B::node("BG", kTiGroupKind, 0, 0, 1920, 1080));
    top.push_back(B::group("BG_cut", 960, 120, {b.pattern("Block27", 0, 0, 360, 200, 5)}));
    top.push_back(B::node("character", kTiGroupKind, 1180, 160, 560, 880));
    top.push_back(B::group("limit_time", 40, 30,
                           {b.cell("frame", kCellGrey, 0, 0, 560, 110), b.number("period_number", 20, 40, 2),
                            b.pattern("Cycles", 60, 44, 20, 28, 1), b.number("day_number", 200, 40, 2),
                            b.pattern("Days", 240, 44, 20, 28, 1),
                            B::group("moji", 320, 20, {b.pattern("moji_tex", 0, 0, 200, 70, 4)})}));
    HudNode lamps = B::group("feverlamp", 640, 30);
    // The entries of the braced list must have one common type. std::tuple turns both names into
    // const char* although their lengths differ, and the y values need the f suffix in both.
    for (const auto& [name, colour, y] : {std::tuple{"fever", kCellRed, 0.0f}, std::tuple{"revenge", kCellBlue, 50.0f}}) {
        HudNode group = B::group(name, 0, y);
        for (int i = 1; i <= 3; ++i)
            group.children.push_back(b.cell(std::to_string(i), colour, 50.0f * static_cast<float>(i - 1), 0, 40, 40));
        lamps.children.push_back(group);
    }
    top.push_back(lamps);
    // Seven rows, 56 apart: the last starts at 170 + 336 = 506 and its 48 high icon ends at 554,
    // above the gauge at 600.
    HudNode status = B::group("status", 40, 170);
    for (int i = 1; i <= 7; ++i)
        status.children.push_back(B::group(std::to_string(i), 0, 56.0f * static_cast<float>(i - 1),
                                           {b.pattern("icon", 0, 0, 48, 48, 6),
                                            b.number("common_number2", 60, 8, 2)}));
    top.push_back(status);
    top.push_back(B::group("sutamina_gauge2", 40, 600,
                           {b.gauge("sutamina_bar", kCellWhite, 0, 0, 300, 24),
                            b.pattern("staminaface", 310, -8, 40, 40, 4)}));
    top.push_back(B::group("heart_gauge", 40, 650,
                           {b.pattern("heart_symbols", 0, 0, 40, 40, 5), b.number("%", 50, 4, 3)}));
    top.push_back(B::group("omoi_gauge", 40, 700, {b.number("omoi_number", 0, 0, 8)}));
    top.push_back(B::group("money", 1500, 30, {b.number("number", 0, 0, 7)}));
    top.push_back(B::group("main_menu", 0, 0,
                           {b.cell("l_arrow", kCellCyan, 8, 845, 37, 125),
                            b.cell("r_arrow", kCellCyan, 1868, 845, 60, 125)}));
    top.push_back(townList(b, "menu_list", 8, kCellWhite, 10));
    top.push_back(townList(b, "traning_list", 8, kCellGreen));
    top.push_back(townList(b, "rest_list", 5, kCellBlue));
    top.push_back(townList(b, "character_list", 5, kCellMagenta));
    // The library's rows have no cursor bars of their own: a part is looked
    // up depth first, and "cursor" below the list must name the sub-lists'
    // cursor group, a bar under the chosen row of the shown sub-list. The
    // sub-lists stand in the list's own place (its rows are hidden while one
    // shows), clear of the panels above the lists.
    HudNode library = townList(b, "satan_room_list", 5, kCellCyan, 0, false);
    library.children.push_back(libraryRows(b, "zukan", 775, kCellGreen, 200));
    library.children.push_back(libraryRows(b, "album", 775, kCellMagenta, 200));
    // 965 is where the bars of the other lists lie (775 + 190); the inner groups therefore use y
    // 0. They repeat the names "zukan" and "album", so this group has to follow the two icon
    // groups, or a depth-first search below the list would meet the bars first.
    library.children.push_back(B::group("cursor", 0, 965,
                                        {libraryRows(b, "zukan", 0, kCellYellow, 10),
                                         libraryRows(b, "album", 0, kCellYellow, 10)}));
    top.push_back(library);
    top.push_back(townList(b, "system_list", 5, kCellGrey));
    // The offset k - 2 puts row k above icon k - 1 of the lists: row 2 at x 70 over "icon01", row
    // 8 at 1402 over "icon07". Row 1 falls at -152, left of the first icon.
    HudNode faces = B::group("chara_icon", 70, 470);
    for (int k = 1; k <= 8; ++k) {
        HudNode row = B::group(std::to_string(k), 222.0f * static_cast<float>(k - 2), 0,
                               {b.cell("base", kCellGrey, 0, 0, 200, 64)});
        const char* slots[3] = {"left", "center", "right"};
        // The three slots start at 2, 68 and 134; the last 60 wide icon ends at 194, inside the
        // 200 wide base.
        for (int s = 0; s < 3; ++s)
            row.children.push_back(B::group(slots[s], 2.0f + 66.0f * static_cast<float>(s), 2,
                                            {b.pattern("icon", 0, 0, 60, 60, 14)}));
        faces.children.push_back(row);
    }
    top.push_back(faces);
    top.push_back(b.pattern("event_icon", 70, 690, 80, 60, 2));
    top.push_back(b.cell("guid", kCellCyan, 1500, 1000, 380, 40));
    // The help line stands inside its frame, above the screen's bottom edge.
    top.push_back(B::group("help", 300, 1000,
                           {b.cell("frame", kCellGrey, 0, 0, 1100, 60), B::text("text", 20, 0, 1060, 40, 25)}));
    return top;
}

// Each call uses a new builder and returns a plan of its own, so a caller may change the result
// freely.
TiLayoutPlan townMainMenuLayoutPlan()
{
    B b("town");
    return b.build(townMainMenuParts(b));
}

namespace {

// The fever and revenge screens: a panel with the eight announcement texts.
TiLayoutPlan announcementPlan()
{
    B b("town");
    HudNode texts = B::group("text", 40, 40);
    for (int i = 1; i <= 8; ++i) {
        // The eight texts share one place and would cover each other if shown together.
        HudNode text = B::text(numbered("text%d", i), 0, 0, 800, 60, 40);
        // This replaces the whole parameter block that B::text() set up, and gives each text its
        // own wording so that a picture tells which one is shown.
        text.params = tiTextParams(numbered("announcement %d", i));
        texts.children.push_back(text);
    }
    return b.build({B::group("window", 460, 160, {b.cell("panel", kCellMagenta, 0, 0, 1000, 160), texts})});
}

TiLayoutPlan feverInfoPlan()
{
    B b("town");
    // "option" and "mark" are top-level parts, not children of "popup", so their coordinates are
    // the screen's: "mark" at (1380, 560) still falls in the panel's lower right corner, which
    // ends at (1460, 640).
    return b.build({B::group("popup", 460, 380,
                             {b.cell("panel", kCellBlue, 0, 0, 1000, 260), B::text("text", 40, 40, 920, 60, 36)}),
                    b.cell("option", kCellGrey, 460, 660, 1000, 10), b.pattern("mark", 1380, 560, 60, 60, 2)});
}

TiLayoutPlan slotPlan()
{
    B b("town");
    return b.build({B::group("Block4", 760, 300,
                             {b.cell("panel", kCellGrey, 0, 0, 400, 240), b.pattern("devil", 20, 20, 200, 200, 4),
                              b.pattern("number", 240, 60, 120, 120, 4)})});
}

TiLayoutPlan valleyHutPlan()
{
    B b("town");
    HudNode menu = B::group("menu", 0, 0);
    // The second entry is shifted right and down from the first, so the positions are chosen per
    // entry instead of computed from a step.
    for (int i = 1; i <= 2; ++i) {
        const float x = i == 1 ? 100.0f : 230.0f;
        const float y = i == 1 ? 615.0f : 756.0f;
        HudNode item = B::group(numbered("item%d", i), x, y,
                                {b.pattern("flame_off", 0, 0, 437, 96, 2), b.cell("cursol", kCellYellow, -40, 28, 30, 40)});
        // The number and the "+" belong to "item1"; "item2" has neither part.
        if (i == 1) {
            item.children.push_back(b.number("times", 330, 32, 2));
            item.children.push_back(b.cell("+", kCellWhite, 370, 40, 16, 16));
        }
        menu.children.push_back(item);
    }
    return b.build({B::node("bg_obj1", kTiGroupKind, 0, 0, 1920, 1088),
                    B::group("medal", 1500, 60, {b.cell("frame", kCellGrey, 0, 0, 300, 60), b.number("number", 20, 14, 4)}),
                    B::group("comment", 700, 200,
                             {b.cell("frame", kCellBlue, 0, 0, 1000, 200), B::text("name", 20, 30, 960, 40, 32),
                              B::text("text", 20, 100, 960, 40, 28)}),
                    B::group("help", 300, 1000, {b.cell("frame", kCellGrey, 0, 0, 1100, 60), B::text("text", 20, 0, 1060, 40, 25)}),
                    menu});
}

// The gacha's popups: the guide, the prize with its picture drawn from
// "item" (placed so that the picture shows at its own size, 248 x 278) and
// the number-of-draws window with its three entries at the pointer rows.
TiLayoutPlan gachaGuidePlan()
{
    B b("town");
    return b.build({B::group("guid", 893, 563, {b.cell("frame", kCellCyan, 0, 0, 128, 106), B::text("text", 8, 40, 112, 40, 24)})});
}

TiLayoutPlan gachaItemPlan()
{
    B b("town");
    // The negative offset puts the lower right corner on the origin of "Block2": from (836, 396)
    // to (1084, 674). The prize pictures of townTextureFiles() are 124 x 139, half of this in both
    // directions, so their proportions are kept.
    HudNode item = B::node("item", kTiGroupKind, -248, -278, 248, 278);
    return b.build({B::group("Block1", 700, 260, {b.cell("frame", kCellBlue, 0, 0, 520, 520)}),
                    B::group("Block2", 1084, 674, {item})});
}

TiLayoutPlan gachaSelectPlan()
{
    B b("town");
    HudNode popup = B::group("popup", 0, 0,
                             {b.cell("panel", kCellGrey, 481, 250, 921, 500),
                              B::group("money", 521, 280, {b.cell("frame", kCellBlue, 0, 0, 300, 60), b.number("number", 200, 14, 3)})});
    // The entries start at 379, 499 and 619; the last ends at 719, above the panel's bottom edge
    // at 750. "base" and "base_on" cover the same rectangle, the plain and the highlighted look of
    // one entry.
    for (int i = 1; i <= 3; ++i)
        popup.children.push_back(B::group(std::to_string(i), 521, 379.0f + 120.0f * static_cast<float>(i - 1),
                                          {b.cell("base", kCellBlue, 0, 0, 841, 100), b.cell("base_on", kCellYellow, 0, 0, 841, 100),
                                           b.cell("cursol", kCellRed, -36, 36, 30, 30), B::text("text1", 20, 30, 600, 40, 32),
                                           B::text("text2", 20, 76, 600, 40, 28)}));
    return b.build({popup});
}

TiLayoutPlan trainingResultPlan()
{
    B b("town");
    HudNode result = B::group("result", 560, 160, {b.cell("panel", kCellBlue, 0, 0, 800, 520)});
    // "omoi" has to stay at index 6: the loop gives that index eight digits, as many as the main
    // menu's "omoi_number", and the others four.
    const char* counters[7] = {"fight", "magic", "technique", "sense", "reaction", "charm", "omoi"};
    for (int i = 0; i < 7; ++i)
        result.children.push_back(B::group(counters[i], 40, 30.0f + 64.0f * static_cast<float>(i),
                                           {b.cell("label", i % 8, 0, 4, 24, 24), b.number("exp", 60, 0, i == 6 ? 8 : 4)}));
    result.children.push_back(B::group("score", 560, 30, {b.pattern("icon", 0, 0, 200, 200, 4)}));
    return b.build({result, B::group("textwindow", 360, 720,
                                     {b.cell("frame", kCellGrey, 0, 0, 1200, 200),
                                      B::group("systemwindow", 20, 20, {B::text("text", 0, 30, 1160, 150, 32)})})});
}

// ---- information popups ------------------------------------------------------------------------------

HudNode numbered6(B& b, const char* group, std::initializer_list<const char*> names)
{
    // Lays the names out row by row in three columns, 150 apart, with 50 between rows. The loop
    // follows the list's length, so another count of names works too.
    HudNode parameters = B::group(group, 40, 260);
    int i = 0;
    for (const char* name : names) {
        // The column is i % 3 and the row i / 3: the fourth name (i = 3) starts the second row at
        // (0, 50).
        parameters.children.push_back(B::group(name, 150.0f * static_cast<float>(i % 3), 50.0f * static_cast<float>(i / 3),
                                               {b.cell("label", kCellGrey, 0, 4, 24, 24), b.number("common_number", 30, 0, 4)}));
        ++i;
    }
    return parameters;
}

TiLayoutPlan accessoryPlan()
{
    B b("town");
    return b.build({B::group("popup", 560, 300,
                             {b.cell("panel", kCellBlue, 0, 0, 800, 400), b.pattern("icon", 40, 40, 80, 80, 4),
                              B::text("name", 140, 70, 620, 40, 32), B::text("text", 40, 170, 720, 40, 28),
                              numbered6(b, "paramater", {"ATK", "DEF", "CAP", "INT", "RES", "SPD"})})});
}

TiLayoutPlan itemPlan()
{
    B b("town");
    return b.build({B::group("popup", 560, 340,
                             {b.cell("panel", kCellGreen, 0, 0, 800, 300), b.pattern("icon", 40, 40, 80, 80, 10),
                              B::text("name", 140, 70, 620, 40, 32), B::text("text", 40, 170, 720, 40, 28)})});
}

// The first parameter here is "HP", and "CAP" is not in the grid but has a "cap" group of its own.
// "ATK" thus stands in another column than in accessoryPlan(), so find the numbers by name and not
// by place.
TiLayoutPlan companionPlan()
{
    B b("town");
    return b.build({B::group("popup", 560, 260,
                             {b.cell("panel", kCellMagenta, 0, 0, 800, 460), b.pattern("icon", 40, 40, 80, 80, 16),
                              B::text("name", 140, 50, 620, 40, 32),
                              B::group("cap", 140, 100, {b.number("common_number", 0, 0, 3)}),
                              B::text("description", 40, 170, 720, 40, 28),
                              numbered6(b, "paramater", {"HP", "ATK", "DEF", "INT", "RES", "SPD"})})});
}

// The skill popups' "contents"; the active one adds the range grid's dots:
// a list whose one template row is a 14 x 14 dot the popup places itself.
HudNode skillContents(B& b, bool active)
{
    HudNode contents = B::group("contents", 0, 0,
                                {B::text("effect", 40, 300, 720, 40, 28),
                                 B::group("LV", 640, 40, {b.number("common_number", 0, 0, 2)}),
                                 B::text("text", 40, 240, 720, 40, 28),
                                 B::group("skillname", 40, 30, {B::text("name", 80, 10, 500, 40, 32),
                                                                b.pattern("icon", 0, 0, 64, 64, 8)})});
    // The passive popup ends here, with no "MP", "range", "area" or "dot" part; the parts above
    // are the same for both.
    if (!active)
        return contents;
    contents.children.push_back(B::text("MP", 40, 110, 300, 40, 28));
    contents.children.push_back(B::text("range", 40, 150, 300, 40, 28));
    contents.children.push_back(B::text("area", 40, 190, 300, 40, 28));
    HudNode dots = B::node("dot", kTiKindList, 520, 150, 0, 0);
    // The fields have to be set before tiListParams() writes them into the node's parameters.
    // Template 0 is the "item" pattern, the list's one child, and -1 leaves it without a cursor
    // template.
    TiListPlan list;
    list.flags = 0x200;
    list.axis = 0;
    list.visibleRows = 225;
    list.itemTemplate = 0;
    list.cursorTemplate = -1;
    dots.params = tiListParams(list);
    dots.children.push_back(b.pattern("item", 0, 0, 14, 14, 4));
    contents.children.push_back(dots);
    return contents;
}

TiLayoutPlan skillPlan(bool active)
{
    B b("town");
    // "popup" sits one level deeper here than in the other information popups, inside
    // "popup_block", and the panel's colour tells the active popup from the passive one.
    return b.build({B::group("popup_block", 560, 280,
                             {B::group("popup", 0, 0,
                                       {b.cell("panel", active ? kCellBlue : kCellGreen, 0, 0, 800, 420),
                                        skillContents(b, active)})})});
}

// ---- animations -------------------------------------------------------------------------------------------

std::vector<std::uint8_t> animationPackage(const std::string& name, std::int32_t frames, bool next = false)
{
    KvdWriter w;
    // `r` refers to a record inside `w`, so everything set through it must come before w.build().
    KvdRecord& r = w.record(name);
    r.flags = kvdStart;
    // Both keys hold the same value, so nothing moves; the second one just gives the track its
    // length. It lies 600 frames after the flag command (at 630 for `frames` 30), so the track is
    // still running when the flag is set.
    r.track(0) = {kvdKey(0, {0}), kvdKey(frames + 600, {0})};
    // Both commands fall on the same frame, with flag 1 placed before flag 3 in the list.
    if (next)
        r.commands.push_back(kvdCommand(frames, 14, {0, 1, 1, 1})); // global flag 1 = 1: the next step may come
    r.commands.push_back(kvdCommand(frames, 14, {0, 1, 3, 1})); // global flag 3 = 1: finished
    Cl3Writer c;
    c.addFile(name + ".kvd", w.build());
    return c.build();
}

// `name` is the texture's name inside the file, independent of the archive path. The colour is
// fully opaque: 0xFF is the alpha.
std::vector<std::uint8_t> plainTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint8_t r,
                                       std::uint8_t g, std::uint8_t b)
{
    return buildArgbTid(name, width, height, 0xFF, r, g, b);
}

} // namespace

std::vector<std::uint8_t> townFixtureTexture()
{
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout texture;
    texture.name = "town";
    // The size must match what hudTexturePixels() returns, 256 x 128 = 32768 pixels; wordTexture()
    // also counts on rows of 256 when it reads a cell's colour.
    texture.width = 256;
    texture.height = 128;
    for (std::uint32_t pixel : hudTexturePixels()) {
        const auto byte = [pixel](int shift) { return static_cast<std::uint8_t>(pixel >> shift); };
        // The pixels hold alpha in the top byte and red in the lowest, while the file takes alpha,
        // red, green, blue. 0xFF112233 is thus written as FF 33 22 11.
        texture.pixels.insert(texture.pixels.end(), {byte(24), byte(0), byte(8), byte(16)});
    }
    layout.textures = {texture};
    return buildTid(layout);
}

ArchiveFiles townLayoutFiles()
{
    // The path's stem and the container's name are given separately and have to agree, odd
    // spellings included. "fever" and "revenge" share one plan and differ just in these names.
    return {{gui("main_menu.CL3"), container("main_menu", townMainMenuLayoutPlan())},
            {gui("fever.CL3"), container("fever", announcementPlan())},
            {gui("revenge.CL3"), container("revenge", announcementPlan())},
            {gui("fever_info.CL3"), container("fever_info", feverInfoPlan())},
            {gui("slot.CL3"), container("slot", slotPlan())},
            {gui("senjin.CL3"), container("senjin", valleyHutPlan())},
            {gui("traning_result.CL3"), container("traning_result", trainingResultPlan())},
            {gui("gacha_guid.CL3"), container("gacha_guid", gachaGuidePlan())},
            {gui("gacha_item.CL3"), container("gacha_item", gachaItemPlan())},
            {gui("gacha_select.CL3"), container("gacha_select", gachaSelectPlan())}};
}

namespace {

// The words on the icons: the main menu's ten facilities in entry order (its
// pattern numbers), then the rows of the town's own lists and of the
// library's two sub-lists (groups of the library's list).
constexpr const char* kMenuWords[10] = {"Training", "Rest", "Valley hut", "Skills", "Companions",
                                        "Items",    "Shop", "Blacksmith", "Library", "System"};
// The words of one list of the main menu. `list` names a top-level part, and `colour` is a colour
// cell number that wordTexture() reads from the fixture texture.
struct ListWords {
    const char* list;
    const char* group; // the rows' group below the list, or null for the list's own rows
    int colour;
    // Entry r belongs to the part "icon" + (r + 1) in two digits, so the order is that of the rows
    // on the screen.
    std::vector<const char*> rows;
};
// The order of the entries sets the tile numbers. townLayoutFilesWithWords() goes through this
// list twice, once to collect the words and once to count where each list starts, and pairs its
// results with it by index.
const std::vector<ListWords>& listWords()
{
    // A local static is built at the first call, so the lists are ready even when a test asks for
    // them from a static initialiser.
    static const std::vector<ListWords> lists = {
        {"system_list", nullptr, kCellGrey, {"Back", "Save", "Help", "Settings", "Title"}},
        {"traning_list", nullptr, kCellGreen,
         {"Back", "Strength", "Mind", "Technique", "Charm", "Sense", "Agility", "Rest day"}},
        {"rest_list", nullptr, kCellBlue, {"Back", "Rest", "Talk", "Work", "Draw"}},
        {"character_list", nullptr, kCellMagenta, {"Back", "Status", "Equipment", "Item box", "Companions"}},
        {"satan_room_list", nullptr, kCellCyan, {"Back", "Bosses", "Galleries", "Dictionaries", "Sound test"}},
        {"satan_room_list", "album", kCellMagenta, {"Back", "Pictures", "Movies"}},
        {"satan_room_list", "zukan", kCellGreen, {"Back", "Presents", "Monsters"}},
    };
    return lists;
}
constexpr int kWordTile = 128; // texels a side; eight tiles a row
// Six rows of eight give 48 tiles for the present 44 words (10 of the menu and 34 of the lists).
// Words past the last tile are not drawn, so raise this when the lists outgrow it.
constexpr int kWordRows = 6;
constexpr const char* kWordTexture = "town_words";

// One tile a word, 1024 x 768: word k at (128 (k % 8), 128 (k / 8)), white
// and centred on a dark shade of colour cell `colours[k]` with a four-texel
// border of the cell's colour.
std::vector<std::uint8_t> wordTexture(const std::vector<std::uint8_t>& fontBytes,
                                      const std::vector<std::pair<std::string, int>>& words)
{
    const FfuFont font(fontBytes);
    const std::vector<std::uint32_t> cells = hudTexturePixels();
    constexpr int kWidth = 8 * kWordTile, kHeight = kWordRows * kWordTile;
    // Tiles without a word stay zero, which is fully transparent.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0);
    for (std::size_t k = 0; k < words.size() && k < 8 * kWordRows; ++k) {
        // Word 10, the first after the menu's, lands at (256, 128).
        const int left = kWordTile * static_cast<int>(k % 8), top = kWordTile * static_cast<int>(k / 8);
        // Reads the top left texel of the colour cell, which lies at (16c, 64) in a texture 256
        // wide: cell 3 is index 64 * 256 + 48 = 16432.
        const std::uint32_t colour = cells[static_cast<std::size_t>(64) * 256 + 16 * words[k].second];
        std::uint32_t shade = 0xFF000000u;
        // Takes two fifths of each of the three colour bytes, so 0xFF becomes 102 (0x66). The top
        // byte is left out of the loop to keep the shade opaque.
        for (int shift = 0; shift < 24; shift += 8)
            shade |= (((colour >> shift) & 0xFF) * 2 / 5) << shift;
        for (int y = 0; y < kWordTile; ++y)
            for (int x = 0; x < kWordTile; ++x) {
                const bool border = x < 4 || y < 4 || x >= kWordTile - 4 || y >= kWordTile - 4;
                pixels[static_cast<std::size_t>(top + y) * kWidth + left + x] = border ? colour : shade;
            }
        // The word is drawn after the tile is filled, or the shade would cover it.
        const std::string& word = words[k].first;
        // Halving the free space centres the word: 60 texels wide, it starts 34 from the tile's
        // left edge. A word should fit the 128 texels, since a width of 140 gives -6, outside its
        // tile.
        font.draw(word, pixels, kWidth, left + (kWordTile - font.width(word)) / 2,
                  top + (kWordTile - font.cellHeight()) / 2, 0xFFFFFFFFu);
    }
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout texture;
    texture.name = kWordTexture;
    texture.width = kWidth;
    texture.height = kHeight;
    // The same byte order change as in townFixtureTexture().
    for (std::uint32_t pixel : pixels) {
        const auto byte = [pixel](int shift) { return static_cast<std::uint8_t>(pixel >> shift); };
        texture.pixels.insert(texture.pixels.end(), {byte(24), byte(0), byte(8), byte(16)});
    }
    layout.textures = {texture};
    return buildTid(layout);
}

} // namespace

ArchiveFiles townLayoutFilesWithWords(const std::vector<std::uint8_t>& font)
{
    return townLayoutFilesWithWords(font, townMainMenuLayoutPlan(), townFixtureTexture());
}

// The plan is taken by value because the function adds a texture and images to it and changes the
// image ranges of its icons; the caller's plan stays as it was. A list that the plan lacks is
// passed over.
ArchiveFiles townLayoutFilesWithWords(const std::vector<std::uint8_t>& font, TiLayoutPlan plan,
                                      const std::vector<std::uint8_t>& texture)
{
    // The order here fixes the tile numbers: menu words 0 to 9, then each list's rows in the order
    // of listWords(). The code below that computes first words relies on the same order.
    std::vector<std::pair<std::string, int>> words;
    // Ten words share eight colours, so words 8 and 9 take cells 0 and 1 again.
    for (int k = 0; k < 10; ++k)
        words.emplace_back(kMenuWords[k], k % 8);
    for (const ListWords& list : listWords())
        for (const char* word : list.rows)
            words.emplace_back(word, list.colour);
    // The new texture's index is the count before the push; with "town" alone in the plan it is 1.
    const auto wordsTexture = static_cast<std::int32_t>(plan.textures.size());
    plan.textures.push_back(kWordTexture);
    // An image of the tile of word k, as large as an icon.
    auto image = [&](int k) {
        // The four numbers are the tile's left, top, right and bottom in texels: (256, 128) to
        // (384, 256) for word 10.
        TiImagePlan tile = tiImage(wordsTexture, kWordTile * (k % 8), kWordTile * (k / 8), kWordTile * (k % 8 + 1),
                                   kWordTile * (k / 8 + 1));
        // Sets the drawn size to the icons' 200 x 200, so the 128 texel tile is enlarged.
        tile.x1 = 200;
        tile.y1 = 200;
        plan.images.push_back(tile);
        return static_cast<std::int32_t>(plan.images.size()) - 1;
    };
    // A negative parent marks a top-level part, so a nested part of the same name is not taken.
    // The result is -1 when there is none.
    const auto listIndex = [&](const char* name) {
        for (std::size_t i = 0; i < plan.parts.size(); ++i)
            if (plan.parts[i].name == name && plan.parts[i].parent < 0)
                return static_cast<std::int32_t>(i);
        return -1;
    };
    const std::int32_t menu = listIndex("menu_list");
    // The ten menu images have to follow one another without a gap, because each menu icon is
    // given them as one range. They are therefore added before any other word's image, and entry k
    // is image menuImages + k.
    const std::int32_t menuImages = image(0);
    for (int k = 1; k < 10; ++k)
        image(k);
    // Each list's rows' parent part and its first word's index in the
    // texture. A group is the list's own child of that name (the cursor
    // group below the list holds copies of the groups, which keep their
    // bars).
    const auto groupIndex = [&](std::int32_t list, const char* name) {
        // The check on `list` matters: without it a missing list, -1, could match the parent value
        // of top-level parts.
        for (std::size_t i = 0; i < plan.parts.size() && list >= 0; ++i)
            if (plan.parts[i].name == name && plan.parts[i].parent == list)
                return static_cast<std::int32_t>(i);
        return -1;
    };
    std::vector<std::pair<std::int32_t, int>> lists;
    // The ten menu words come first, so the lists start at word 10: "system_list" at 10,
    // "traning_list" at 15, and the last entry, "zukan", at 41.
    int first = 10;
    for (const ListWords& list : listWords()) {
        const std::int32_t parent = listIndex(list.list);
        // A missing list or group leaves -1 here, which the loop over the parts skips.
        lists.emplace_back(list.group ? groupIndex(parent, list.group) : parent, first);
        first += static_cast<int>(list.rows.size());
    }
    // image() adds to plan.images and not to plan.parts, so the reference to the part stays valid
    // while images are added.
    for (TiPartPlan& part : plan.parts) {
        // Takes names of exactly "icon" and two more characters. The plain "icon" patterns of the
        // status rows and the faces, and "event_icon", are left alone.
        if (part.name.rfind("icon", 0) != 0 || part.name.size() != 6)
            continue;
        // "icon03" gives row 2. Without digits atoi returns 0, which makes the row -1, and the
        // test below refuses it.
        const int row = std::atoi(part.name.c_str() + 4) - 1;
        // Each menu icon gets the whole range of ten words, whatever its row, because the menu's
        // rows are patterns whose number picks the facility. Checking `menu` keeps a plan without
        // that list from matching top-level parts.
        if (part.parent == menu && menu >= 0) {
            part.firstImage = menuImages;
            part.imageCount = 10;
            continue;
        }
        for (std::size_t l = 0; l < lists.size(); ++l)
            if (part.parent == lists[l].first && lists[l].first >= 0 && row >= 0 &&
                row < static_cast<int>(listWords()[l].rows.size())) {
                // "icon02" of "zukan" is word 41 + 1 = 42, "Presents", whose tile starts at (256,
                // 640). These rows show one fixed picture, hence a count of 1.
                part.firstImage = image(lists[l].second + row);
                part.imageCount = 1;
            }
    }
    ArchiveFiles files = townLayoutFiles();
    // container() stores townFixtureTexture() under the texture's name, so this container is put
    // together here to carry the caller's texture instead. The plan must be complete by now.
    Cl3Writer w;
    w.kind(4);
    w.addFile("main_menu.til", buildTiLayout(plan));
    w.addFile(kTexture, texture);
    // The stem is the name added to plan.textures above, which binds the images to this file.
    w.addFile(std::string(kWordTexture) + ".tid", wordTexture(font, words));
    // Replaces the plain main menu that townLayoutFiles() made; the other containers are kept.
    files[gui("main_menu.CL3")] = w.build();
    return files;
}

ArchiveFiles infoPopupLayoutFiles()
{
    // "skill_information" is the active skill's popup with the range dots, "skill_information_p"
    // the passive one's.
    return {{gui("acc_information.CL3"), container("acc_information", accessoryPlan())},
            {gui("item_information.CL3"), container("item_information", itemPlan())},
            {gui("devil_information.CL3"), container("devil_information", companionPlan())},
            {gui("skill_information.CL3"), container("skill_information", skillPlan(true))},
            {gui("skill_information_p.CL3"), container("skill_information_p", skillPlan(false))}};
}

ArchiveFiles townAnimationFiles(std::int32_t frames)
{
    const std::string kv = "vorlanth/KV_GUI/";
    ArchiveFiles files;
    auto add = [&](const std::string& path) {
        // The record and the .kvd file are named after the path's stem: "gacha/gacha_N.CL3" gives
        // "gacha_N". For a path without a slash find_last_of returns npos, and the unsigned sums
        // wrap round to the right values: "rest.CL3" starts at 0 with length 4.
        const std::size_t slash = path.find_last_of('/');
        const std::string name = path.substr(slash + 1, path.rfind('.') - slash - 1);
        // The path is compared whole, folder included, so the spelling here must stay the same as
        // in the list below for flag 1 to be set.
        files[kv + path] = animationPackage(name, frames, path == "gacha/gacha_base_flag.CL3");
    };
    for (const char* name : {"rest.CL3", "order.CL3", "daybreak.CL3", "flash.CL3", "gacha/gacha_base_flag.CL3",
                             "gacha/gacha_N.CL3", "gacha/gacha_R.CL3", "gacha/gacha_SR.CL3", "reaction/bad.CL3",
                             "reaction/normal.CL3", "reaction/like.CL3", "reaction/verylike.CL3"})
        add(name);
    for (int entry = 1; entry <= 7; ++entry) {
        add(numbered("training/training_%02d.CL3", entry));
        add(numbered("training/training_%02d_dlc.CL3", entry));
    }
    for (int character = 1; character <= 10; ++character) {
        // numbered() takes one number, so two results are joined: character 3 with outcome 2 gives
        // "training/cutin/training_cut_0302.CL3".
        for (int outcome = 1; outcome <= 4; ++outcome)
            add(numbered("training/cutin/training_cut_%02d", character) + numbered("%02d.CL3", outcome));
        for (int topic = 1; topic <= 5; ++topic)
            add(numbered("communication/commune_%02d", character) + numbered("%02d.CL3", topic));
    }
    return files;
}

ArchiveFiles townTextureFiles()
{
    ArchiveFiles files;
    files["vorlanth/Texture/bg00.tid"] = plainTexture("bg00", 64, 64, 0x30, 0x50, 0x40);
    files["vorlanth/Texture/BG/102000.tid"] = plainTexture("102000", 64, 64, 0x50, 0x38, 0x20);
    for (int character = 1; character <= 10; ++character) {
        // Changes the red byte by character, from 0x70 for character 1 up to 0xF0 for 9. Character
        // 10 reaches 0x100, which the cast wraps to 0, still a value that no other character has.
        const auto shade = static_cast<std::uint8_t>(0x60 + 0x10 * character);
        files[numbered("vorlanth/Texture/mainmenu_body/mainmenu_chr%02d.tid", character)] =
            plainTexture("mainmenu_chr", 128, 256, shade, 0x90, 0xC0);
    }
    // The gacha's prize pictures of items 1 to 9.
    for (int item = 1; item <= 9; ++item)
        files[numbered("vorlanth/Texture/gacha_item_L/item%03d.tid", item)] =
            plainTexture("gacha_item", 124, 139, static_cast<std::uint8_t>(0x20 * item), 0xD0, 0x60);
    return files;
}

std::map<int, std::string> townSystemTexts()
{
    std::map<int, std::string> texts;
    // Both ends of the range are included. The numbers given to `plain` and `with` do not overlap;
    // if they did, the later call would replace the earlier text.
    auto plain = [&](int first, int last) {
        for (int n = first; n <= last; ++n)
            texts[n] = "<" + std::to_string(n) + ">";
    };
    // Adds one " %s" for each argument, so the count has to be what the screen passes when it
    // formats the text: `with(736, 2)` makes "<736 %s %s>".
    auto with = [&](int n, int arguments) {
        std::string text = "<" + std::to_string(n);
        for (int i = 0; i < arguments; ++i)
            text += " %s";
        texts[n] = text + ">";
    };
    plain(328, 330);
    plain(391, 393);
    plain(470, 512);
    plain(533, 533);
    plain(580, 580);
    plain(592, 594);
    plain(598, 598);
    plain(605, 606);
    plain(613, 618);
    plain(675, 677);
    plain(680, 680);
    plain(734, 735);
    plain(737, 737);
    plain(749, 749);
    with(750, 1);
    with(751, 1);
    plain(772, 779);
    plain(814, 815);
    plain(841, 847);
    with(579, 1);
    with(591, 3);
    // The argument count grows with the number: 595 takes one, 596 two and 597 three.
    for (int n = 595; n <= 597; ++n)
        with(n, n - 594);
    for (int n = 599; n <= 602; ++n)
        with(n, 1);
    for (int n = 607; n <= 612; ++n)
        with(n, 1);
    with(619, 1);
    with(621, 1);
    with(678, 2);
    with(681, 1);
    for (int n : {732, 733, 738, 739})
        with(n, 1);
    with(736, 2);
    with(767, 1);
    return texts;
}

} // namespace testsupport
