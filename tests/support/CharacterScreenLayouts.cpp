/*
 * Builds in memory the layout containers of ten screens (status, training, composition, shop,
 * items, equipment and the like) and a table of fixture texts. Each plan function makes its own
 * builder, gathers the screen's top-level nodes in a vector and turns them into a plan;
 * container() then packs that plan with the shared town texture, and characterScreenLayoutFiles()
 * keys the bytes by path. Helpers for lists, gauges, cost places and statistics take the plan's
 * builder by reference, so that one builder makes a plan's cells and the finished plan. Nothing is
 * kept between calls. A part is identified by its path of names, since many leaf names recur.
 */
#include "support/CharacterScreenLayouts.h"

#include <cstdio>

#include "support/Cl3Writer.h"
#include "support/PartTreeLayout.h"
#include "support/TiLayoutWriter.h"
#include "support/TownLayouts.h"

namespace testsupport {

namespace {

using B = HudLayoutBuilder;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

// The explicit std::string is needed because two character pointers can't be added.
// gui("shop.CL3") gives "vorlanth/TI_GUI/shop.CL3", the form of the keys in
// characterScreenLayoutFiles.
std::string gui(const char* file) { return std::string("vorlanth/TI_GUI/") + file; }

// Packs one plan as "<name>.til" beside the texture "town.tid". The texture's stem is the "town"
// each plan here passes to its builder, so the two names must change together. container("shop",
// shopPlan()) holds shop.til and town.tid; each container carries its own copy of the texture.
std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan)
{
    Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", buildTiLayout(plan));
    w.addFile("town.tid", townFixtureTexture());
    return w.build();
}

// A group of named number groups, each "<label cell><common_number>", three
// to a row.
HudNode numberGroups(B& b, const std::string& group, float x, float y, const std::vector<std::string>& names,
                     const char* child = "common_number", int digits = 4)
{
    // Only the parent carries x and y; the groups inside count from 0, 0.
    HudNode parent = B::group(group, x, y);
    // The column is i % 3 and the row i / 3, divided as integers before the cast so that a row's
    // three groups share one y. Name 4 lands in column 1, row 1, at 170, 50. The label's colour
    // index stays within 0 to 7 however long the list of names is.
    for (std::size_t i = 0; i < names.size(); ++i)
        parent.children.push_back(B::group(names[i], 170.0f * static_cast<float>(i % 3), 50.0f * static_cast<float>(i / 3),
                                           {b.cell("label", static_cast<int>(i % 8), 0, 4, 24, 24),
                                            b.number(child, 30, 0, digits)}));
    return parent;
}

// The shared gauges of the player.
void playerGauges(B& b, std::vector<HudNode>& top, float x, float y)
{
    // The three groups go straight into the caller's top level, not under a common parent, so a
    // screen finds them by their own names. They stand 50 apart: with y = 760 they are at 760, 810
    // and 860.
    top.push_back(B::group("sutamina_gauge2", x, y,
                           {b.gauge("sutamina_bar", kCellWhite, 0, 0, 300, 24),
                            b.pattern("staminaface", 310, -8, 40, 40, 4)}));
    top.push_back(B::group("heart_gauge", x, y + 50, {b.pattern("heart_symbols", 0, 0, 40, 40, 5), b.number("%", 50, 4, 3)}));
    top.push_back(B::group("omoi_gauge", x, y + 100, {b.number("omoi_number", 0, 0, 8)}));
}

// The 3 x 8 skill grid of the status screen and the training overview:
// "skill_list"/"window"/"list"/"list1" with its "item" cell and "scroll_bar",
// and the "category" tabs.
HudNode skillListGroup(B& b)
{
    // One item node serves as the template for all 24 places in view, so a part added here appears
    // in each of them.
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 559, 70);
    item.children = {b.cell("frame", kCellGrey, 0, 0, 559, 70), b.cell("frame_select", kCellYellow, 0, 0, 559, 70),
                             b.pattern("icon", 8, 8, 54, 54, 8), B::text("item_name", 70, 35, 360, 40, 28),
                             B::group("LV", 450, 20, {b.number("common_number", 0, 0, 2)}),
                             b.cell("master", kCellRed, 500, 10, 20, 20), b.cell("cursol_item", kCellWhite, -12, 25, 10, 20)};
    // The size sets the grid: 1716 is three columns of 572, and 640 is eight rows of 80, which
    // leaves 10 below each 70-high item.
    HudNode list1 = B::node("list1", kTiKindList, 108, 318, 1716, 640);
    TiListPlan plan;
    plan.flags = 0x204; // columns, placed along its size
    plan.axis = 2;
    plan.visibleRows = 8;
    plan.columns = 3;
    // The column pitch must agree with the list's width, 3 x 572 = 1716. The item is 559 wide, so
    // 13 stay free between columns.
    plan.pitchX = 572;
    list1.params = tiListParams(plan);
    // The bar is a child of the list and is placed from the list's corner: 1725 is 9 past the
    // width of 1716. Lists elsewhere in these layouts have their bar outside the list node, in
    // screen coordinates.
    list1.children = {item, b.gauge("scroll_bar", kCellCyan, 1725, 25, 16, 581, 1)};
    // The status and the training layouts both take this group, so a change of a name or place
    // here reaches both. The two tabs leave a gap of 5, from 318 to 323.
    return B::group("skill_list", 0, 0,
                    {B::group("category", 222, 180,
                              {b.pattern("passive", 0, 0, 318, 76, 2), b.pattern("active", 323, 0, 324, 76, 2)}),
                     B::group("window", 0, 0, {B::group("list", 0, 0, {list1})})});
}

// ---- status.CL3 -----------------------------------------------------------------------------------

TiLayoutPlan statusPlan()
{
    // The name given to the builder is the stem of the texture file that container() adds.
    B b("town");
    std::vector<HudNode> top;
    // A node of the group kind made through B::node can have a size, which B::group doesn't take.
    // This one has no children and just covers the screen.
    top.push_back(B::node("background", kTiGroupKind, 0, 0, 1920, 1080));
    // "MP" reuses the names "hp_number" and "hp_number_max" of the health numbers. A lookup has to
    // go through "MP" to reach the magic values; the same names directly under "window01" are the
    // health ones. Both pairs sit 4 below their bar: 70 + 16 + 4 = 90 and 150 + 16 + 4 = 170.
    HudNode window01 = B::group("window01", 40, 100,
                                {B::text("nameplate", 0, 30, 500, 40, 32), b.gauge("hp_bar", kCellGreen, 0, 70, 400, 16),
                                 b.gauge("mp_bar", kCellBlue, 0, 150, 400, 16),
                                 B::group("hp_number", 0, 90, {b.number("common_number2", 0, 0, 5)}),
                                 B::group("hp_number_max", 120, 90, {b.number("common_number2", 0, 0, 5)}),
                                 B::group("MP", 0, 170,
                                          {B::group("hp_number", 0, 0, {b.number("common_number2", 0, 0, 5)}),
                                           B::group("hp_number_max", 120, 0, {b.number("common_number2", 0, 0, 5)})})});
    // Bars and numbers are two separate groups whose entries pair up by index: bar i is at 40 * i
    // and its number 8 higher, so "spd_bar" (i = 4) is at 160 and "spd_number" at 152. Keep both
    // name arrays in the same order.
    HudNode bars = B::group("status_bar", 0, 0);
    const char* barNames[6] = {"atk_bar", "def_bar", "mat_bar", "mdf_bar", "spd_bar", "cap_bar"};
    for (int i = 0; i < 6; ++i)
        bars.children.push_back(b.gauge(barNames[i], i % 8, 120, 40.0f * static_cast<float>(i), 300, 16));
    HudNode numbers = B::group("status_number", 0, 0);
    const char* numberNames[6] = {"atk_number", "def_number", "mat_number", "mdf_number", "spd_number", "cap_number"};
    for (int i = 0; i < 6; ++i)
        numbers.children.push_back(
            B::group(numberNames[i], 0, 40.0f * static_cast<float>(i) - 8, {b.number("common_number", 0, 0, 3)}));
    HudNode window02 = B::group("window02", 40, 330, {bars, numbers});
    // Six names make two rows of three: strength, mind and technique at y 600, sense, agility and
    // charm at 650. The default child applies, a "common_number" of 4 digits.
    HudNode window03 =
        B::group("window03", 0, 0,
                 {numberGroups(b, "parameter_number", 40, 600,
                               {"strength_number", "mind_number", "technique_number", "sense_number", "agility_number",
                                "charm_number"})});
    top.push_back(B::group("status_window", 0, 0, {window01, window02, window03}));
    playerGauges(b, top, 40, 760);
    top.push_back(b.cell("character", kCellGrey, 1180, 120, 400, 800));
    top.push_back(B::group("guid", 1200, 1000,
                           {b.cell("guid1", kCellCyan, 0, 0, 100, 40), b.cell("guid2", kCellCyan, 110, 0, 100, 40),
                            b.cell("guid3", kCellGreen, 220, 0, 100, 40), b.cell("guid4", kCellMagenta, 330, 0, 100, 40)}));
    // "guid1" and "guid2" also occur in the group "guid", so these two have to be looked up
    // through "guid_skill". They are yellow and 30 high where the others are cyan and 40 high,
    // which tells the rows apart in a picture.
    top.push_back(B::group("guid_skill", 1200, 1040,
                           {b.cell("guid1", kCellYellow, 0, 0, 100, 30), b.cell("guid2", kCellYellow, 110, 0, 100, 30)}));
    top.push_back(B::group("midashi_bg", 40, 20, {b.pattern("titletext", 0, 0, 300, 50, 2)}));
    top.push_back(skillListGroup(b));
    // Seven places named "1" to "7", 60 apart: place 7 is at 360 within the group. Each has its
    // icon and, just below the icon's 48 texels, a two-digit number. The item consumption screen
    // has the same places under the name "status".
    HudNode conditions = B::group("condition", 700, 20);
    for (int n = 1; n <= 7; ++n)
        conditions.children.push_back(B::group(std::to_string(n), 60.0f * static_cast<float>(n - 1), 0,
                                               {b.pattern("icon", 0, 0, 48, 48, 6), b.number("common_number2", 4, 50, 2)}));
    top.push_back(conditions);
    return b.build(top);
}

// ---- parameter.CL3 ---------------------------------------------------------------------------------

// A list part of `rows` rows along its height with its item template.
HudNode listNode(const std::string& name, float x, float y, float w, float h, int rows, HudNode item,
                 std::vector<HudNode> more = {})
{
    // Makes a one-column list in which the size decides the row pitch, h / rows. The shop's 576
    // over 8 rows gives 72, exactly its item's height; a list with a taller pitch than its item
    // shows gaps. When changing rows or h, keep the quotient at least as large as the item.
    HudNode list = B::node(name, kTiKindList, x, y, w, h);
    TiListPlan plan;
    plan.flags = 0x200; // placed along its size
    plan.axis = 2;
    plan.visibleRows = rows;
    list.params = tiListParams(plan);
    // The template is set first, as the list's first child; further nodes come after it. Both are
    // taken by value, so moving them leaves the caller's nodes untouched.
    list.children = {std::move(item)};
    for (HudNode& node : more)
        list.children.push_back(std::move(node));
    return list;
}

// The six cost places of a training row or the amounts panel, each a
// "common_number" with a "none" cell.
HudNode costGroup(B& b, float x, float y, bool withNone)
{
    // The order differs from the status screen's "parameter_number": charm is fourth here and last
    // there. The names, not the positions, identify a value.
    const char* names[6] = {"strength_number", "mind_number", "technique_number",
                            "charm_number",    "sense_number", "agility_number"};
    HudNode group = B::group("parameter_number", x, y);
    for (int i = 0; i < 6; ++i) {
        // Places are 90 apart, so the sixth starts at 450. In a training row, where the group is
        // at 360, that is 810, still left of the "master" cell at 900.
        HudNode place = B::group(names[i], 90.0f * static_cast<float>(i), 0, {b.number("common_number", 0, 0, 4)});
        // Training rows pass true and the amounts panel false, so a "none" cell exists only in the
        // rows. It shares its place with the number, which suits showing one or the other.
        if (withNone)
            place.children.push_back(b.cell("none", kCellGrey, 20, 12, 40, 8));
        group.children.push_back(place);
    }
    return group;
}

// A skill's block of the active panels: name, icon, level, texts and the dots.
HudNode activeBlock(B& b, const std::string& name, float x, bool dots)
{
    // The texts are at most 330 wide, so that the first block ends before the arrow that
    // activePanel puts at 350.
    HudNode contents = B::group("contents", 0, 0,
                                {B::group("skillname", 0, 0,
                                          {b.pattern("icon", 0, 0, 40, 40, 8), B::text("name", 50, 20, 240, 40, 24)}),
                                 B::group("LV", 300, 0, {b.number("common_number", 0, 0, 2)}),
                                 B::text("MP", 0, 70, 200, 30, 20), B::text("range", 0, 100, 200, 30, 20),
                                 B::text("area", 0, 130, 200, 30, 20), B::text("effect", 0, 160, 330, 30, 20)});
    if (dots) {
        // Every dot at the list's origin: the screen places each.
        HudNode dot = listNode("dot", 40, 240, 0, 0, 225, b.pattern("item", 0, 0, 14, 14, 4));
        // listNode has already written parameters for rows along the height; this plan replaces
        // them with axis 0 and keeps the flags and the count of 225. With a list size of 0 x 0 the
        // places have no distance between them.
        TiListPlan plan;
        plan.flags = 0x200;
        plan.axis = 0;
        plan.visibleRows = 225;
        dot.params = tiListParams(plan);
        contents.children.push_back(dot);
    }
    return B::group(name, x, 0, {contents});
}

// Puts the two blocks side by side with the arrow between: the first reaches 330, the arrow takes
// 350 to 400, the second starts at 420. The names inside both blocks are equal, so a lookup needs
// "skill_before" or "skill_after" in its path.
HudNode activePanel(B& b, const std::string& name, bool dots)
{
    return B::group(name, 40, 300,
                    {activeBlock(b, "skill_before", 0, dots), activeBlock(b, "skill_after", 420, dots),
                     b.cell("arrow", kCellYellow, 350, 60, 50, 30)});
}

// The training screen: the character's values and skill previews on the left in "window02", the
// list of things to learn on the right in "window03". trainingLayoutPlan hands out this same plan.
TiLayoutPlan parameterPlan()
{
    B b("town");
    std::vector<HudNode> top;
    // The item's 60 is the pitch of the "statusUP" list, 480 / 8. Value before, arrow and value
    // after stand from left to right in one row.
    HudNode statusItem = B::node("item", kTiGroupKind, 0, 0, 700, 60);
    statusItem.children = {B::group("paramater_base", 0, 0, {b.cell("cursol", kCellWhite, 0, 10, 12, 30)}),
                           B::group("status_number_before", 60, 10, {b.number("common_number", 0, 0, 5)}),
                           b.cell("arrows", kCellYellow, 160, 20, 30, 12),
                           B::group("status_number_after", 200, 10, {b.number("common_number", 0, 0, 5)})};
    // Unlike the active panels, this one has no separate blocks for before and after: the later
    // values are siblings with the ending "_after", moved right by 420. The level goes from 300 to
    // 720, for example. Code that fills both kinds of panel needs two sets of paths.
    HudNode passive = B::group(
        "Pussive_skill", 40, 300,
        {B::group("skillname", 0, 0, {b.pattern("icon", 0, 0, 40, 40, 8), B::text("name", 50, 20, 240, 40, 24)}),
         B::group("LV", 300, 0, {b.number("common_number", 0, 0, 2)}),
         B::group("effect", 0, 60, {B::text("info", 0, 20, 330, 30, 20)}), b.cell("arrow", kCellYellow, 350, 60, 50, 30),
         b.cell("window_after", kCellGrey, 420, 0, 340, 120),
         B::group("skillname_after", 420, 0,
                  {b.pattern("icon", 0, 0, 40, 40, 8), B::text("name", 50, 20, 240, 40, 24)}),
         B::group("LV_after", 720, 0, {b.number("common_number", 0, 0, 2)}),
         B::group("effect_after", 420, 60, {B::text("info", 0, 20, 330, 30, 20)})});
    // "statusUP", "Active_skill", "Active_skill2" and "Pussive_skill" all start at 40, 300. They
    // cover the same area, so a picture is readable only with one of them shown. "Active_skill2"
    // is the one with the dots.
    top.push_back(B::group(
        "window02", 0, 0,
        {b.pattern("chara_face", 40, 60, 100, 100, 10), B::text("character_names", 160, 110, 300, 40, 28),
         b.cell("nameplate", kCellGrey, 150, 130, 320, 6),
         B::group("category", 65, 201,
                  {b.pattern("tab1", 0, 0, 214, 46, 2), b.pattern("tab2", 223, 0, 216, 46, 2),
                   b.pattern("tab3", 450, 0, 201, 46, 2)}),
         b.cell("HPmanR", kCellGreen, 40, 270, 20, 20), b.cell("MPmanR", kCellBlue, 70, 270, 20, 20),
         B::group("statusUP", 40, 300, {listNode("list", 0, 0, 700, 480, 8, statusItem)}),
         activePanel(b, "Active_skill", false), activePanel(b, "Active_skill2", true), passive}));
    // The row is 130 high, the pitch of "list_status" (650 / 5), while its block is 120, which
    // leaves 10 between neighbours. The cursor's negative x puts it outside the row, to its left.
    HudNode rowItem = B::node("item_block", kTiGroupKind, 0, 0, 978, 130);
    rowItem.children = {b.pattern("name_block", 0, 0, 978, 120, 3),
                        b.cell("name_block_select", kCellYellow, 0, 116, 978, 4),
                        b.pattern("skill_icon", 10, 10, 40, 40, 8),
                        B::text("item_name", 60, 30, 300, 40, 28),
                        costGroup(b, 360, 60, true),
                        b.cell("master", kCellRed, 900, 10, 30, 30),
                        B::group("Lv", 900, 60, {b.number("common_number", 0, 0, 2), b.cell("none", kCellGrey, 0, 12, 32, 8)}),
                        b.cell("cursol", kCellWhite, -20, 40, 16, 40)};
    // Both groups have the same place and the same six names inside, "bg01" to "bg03" and "name01"
    // to "name03". Only the parent's name and the colours tell a chosen tab from the others: cyan
    // and magenta for on, grey and blue for off.
    HudNode tabOff = B::group("tab_off", 65, 180), tabOn = B::group("tab_on", 65, 180);
    for (int n = 1; n <= 3; ++n) {
        const std::string bg = "bg0" + std::to_string(n), name = "name0" + std::to_string(n);
        // Tabs stand 225 apart at 0, 225 and 450 within the group. For n = 2 that puts "bg02" at
        // 225 and "name02" at 235.
        const float x = 225.0f * static_cast<float>(n - 1);
        tabOff.children.push_back(b.cell(bg, kCellGrey, x, 0, 200, 16));
        tabOff.children.push_back(b.cell(name, kCellBlue, x + 10, 4, 60, 8));
        tabOn.children.push_back(b.cell(bg, kCellCyan, x, 0, 200, 16));
        tabOn.children.push_back(b.cell(name, kCellMagenta, x + 10, 4, 60, 8));
    }
    // The groups around the list are at 0, 0, so the list and its bar have screen coordinates. The
    // list ends at 865 + 978 = 1843 and the bar begins at 1864.
    top.push_back(B::group(
        "window03", 0, 0,
        {costGroup(b, 865, 200, false),
         B::group("learning_item", 0, 0,
                  {listNode("list_status", 865, 299, 978, 650, 5, rowItem),
                   b.gauge("scroll_bar", kCellCyan, 1864, 323, 21, 611, 1)}),
         B::group("tab_group", 0, 0, {tabOff, tabOn})}));
    top.push_back(B::group("help", 40, 1000, {B::text("text", 0, 20, 900, 40, 24)}));
    top.push_back(B::group("guid_status", 1000, 1000,
                           {b.cell("start", kCellGreen, 0, 0, 40, 40), b.cell("hidden", kCellRed, 50, 0, 40, 40)}));
    top.push_back(B::group("guid_skill", 1300, 1040,
                           {b.cell("start", kCellGreen, 0, 0, 30, 30), b.cell("g1", kCellYellow, 40, 0, 30, 30),
                            b.cell("g2", kCellYellow, 80, 0, 30, 30), b.cell("view", kCellMagenta, 120, 0, 30, 30),
                            b.cell("last", kCellBlue, 160, 0, 30, 30)}));
    // This screen has only the "omoi_gauge" of the player's gauges, so it is made here and not by
    // playerGauges, which would add the other two as well.
    top.push_back(B::group("omoi_gauge", 1500, 40, {b.number("omoi_number", 0, 0, 8)}));
    top.push_back(skillListGroup(b));
    return b.build(top);
}

// ---- composition.CL3 -------------------------------------------------------------------------------

TiLayoutPlan compositionPlan()
{
    B b("town");
    std::vector<HudNode> top;
    // An empty node of screen size that only provides the name; the shop's layout has the same
    // one.
    top.push_back(B::node("bg_obj1", kTiGroupKind, 0, 0, 1920, 1080));
    top.push_back(B::group("comment", 40, 40, {B::text("name", 0, 20, 300, 40, 28), B::text("text", 0, 70, 900, 40, 24)}));
    top.push_back(B::group("money", 1500, 40, {b.number("number", 0, 0, 7)}));
    top.push_back(B::group("omoi_gauge", 1500, 90, {b.number("omoi_number", 0, 0, 8)}));
    // "1" and "2" each hold a number called "atk_paramater", so the parent's digit is what
    // separates them. They start at 120 and 320 within "base", and the arrow at 170 stands between
    // them.
    top.push_back(B::group(
        "window", 130, 246,
        {B::group("base", 0, 0,
                  {b.cell("frame", kCellGrey, 0, 0, 981, 230), B::text("itemname1", 120, 40, 500, 40, 32),
                   B::group("Attachment_flame1", 120, 120,
                            {B::group("1", 0, 0, {b.number("atk_paramater", 0, 0, 3)}),
                             B::group("2", 200, 0, {b.number("atk_paramater", 0, 0, 3)})}),
                   B::group("icon1", 10, 40, {b.pattern("weapon", 0, 0, 90, 90, 10)}),
                   b.cell("cursol", kCellWhite, -30, 100, 20, 40), b.cell("arrow_anime", kCellYellow, 170, 124, 24, 24)})}));
    // The eight slots run down first, then right: (n - 1) / 4 is the column and (n - 1) % 4 the
    // row. Slot 6 is in column 1, row 1, at 168 + 503 = 671 and 604 + 83 = 687. The pitch leaves
    // 12 between columns and 7 between rows of the 491 x 76 frames.
    HudNode slots = B::group("base", 0, 0);
    for (int n = 1; n <= 8; ++n)
        slots.children.push_back(B::group(
            std::to_string(n), 168.0f + 503.0f * static_cast<float>((n - 1) / 4),
            604.0f + 83.0f * static_cast<float>((n - 1) % 4),
            {B::group("off", 0, 0, {b.cell("frame", kCellGrey, 0, 0, 491, 76), b.pattern("unlock", 440, 20, 36, 36, 2)}),
             b.cell("on", kCellBlue, 0, 0, 491, 76), b.pattern("icon1", 8, 18, 40, 40, 8),
             B::text("text", 60, 38, 360, 40, 26), b.cell("cursol1", kCellWhite, -16, 20, 12, 36),
             b.cell("cursol2", kCellYellow, 0, 72, 491, 4)}));
    top.push_back(B::group("window2", 0, 0, {slots}));
    // The height of 76 is the list's pitch, 532 / 7; the frames are 66 high, so 10 stay free
    // between rows.
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 572, 76);
    item.children = {b.cell("frame", kCellGrey, 0, 0, 572, 66), b.cell("frame_select", kCellYellow, 0, 0, 572, 66),
                     b.pattern("categoryicon", 8, 13, 40, 40, 4), B::text("item_name", 60, 33, 360, 40, 26),
                     B::group("possession", 480, 17, {b.number("common_number", 0, 0, 2)}),
                     b.cell("cursol_item", kCellWhite, -16, 15, 12, 36)};
    // The middle group's name contains a space, "list window", and must be spelled so in a path.
    // The scroll bar is not in here but at the top level.
    top.push_back(B::group(
        "window3", 0, 0,
        {B::group("list2", 0, 0, {B::group("list window", 0, 0, {listNode("list", 1239, 223, 572, 532, 7, item)})})}));
    top.push_back(b.gauge("scroll_bar", kCellCyan, 1831, 262, 16, 432, 1));
    top.push_back(B::group("total_money", 700, 500, {b.number("common_number", 0, 0, 7), b.cell("-", kCellGrey, 0, 12, 100, 8)}));
    top.push_back(B::group("help", 40, 1000, {B::text("text", 0, 20, 900, 40, 24)}));
    top.push_back(B::group("infomation", 1239, 800, {B::text("text", 0, 20, 600, 40, 24)}));
    top.push_back(B::group("guid", 1300, 1040,
                           {B::group("guid2", 0, 0, {b.pattern("text", 0, 0, 60, 30, 2)}),
                            b.cell("guid3", kCellGreen, 80, 0, 60, 30), b.cell("guid4", kCellMagenta, 160, 0, 60, 30)}));
    top.push_back(b.cell("chara", kCellMagenta, 1000, 60, 120, 160));
    return b.build(top);
}

// ---- shop.CL3 ---------------------------------------------------------------------------------------

// A statistics panel: "HP" to "SPD", each a "text" label and a "common_number".
HudNode statisticsPanel(B& b, const std::string& name, float x, float y)
{
    // The frame is the first child and the seven statistics follow it, so the child index is one
    // more than the index in names.
    HudNode panel = B::group(name, x, y, {b.cell("frame", kCellGrey, 0, 0, 600, 200)});
    const char* names[7] = {"HP", "ATK", "DEF", "CAP", "INT", "RES", "SPD"};
    // Three entries to a row, 190 across and 60 down from 20, 20. "INT" (i = 4) comes to 210, 80
    // and "SPD" (i = 6) stands alone in the third row at 20, 140, which still fits the frame's
    // height of 200.
    for (int i = 0; i < 7; ++i)
        panel.children.push_back(B::group(names[i], 20.0f + 190.0f * static_cast<float>(i % 3),
                                          20.0f + 60.0f * static_cast<float>(i / 3),
                                          {b.cell("text", i % 8, 0, 8, 60, 24), b.number("common_number", 70, 0, 4)}));
    return panel;
}

// The shop with its entry menu, its goods list and the information panels in one layout; which of
// them is visible is not decided here.
TiLayoutPlan shopPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::node("bg_obj1", kTiGroupKind, 0, 0, 1920, 1080));
    HudNode menu = B::group("menu", 0, 0);
    // The entries step down to the right, 62 across and 126 down: "item1" is at 141, 598 and
    // "item3" at 265, 850. "flame_off" and "flame_on" have one place and size, so their colour
    // shows which state is drawn.
    for (int i = 0; i < 3; ++i)
        menu.children.push_back(B::group("item" + std::to_string(i + 1), 141.0f + 62.0f * static_cast<float>(i),
                                         598.0f + 126.0f * static_cast<float>(i),
                                         {b.cell("flame_off", kCellGrey, 0, 0, 439, 100),
                                          b.cell("flame_on", kCellYellow, 0, 0, 439, 100),
                                          b.cell("cursol", kCellWhite, -24, 30, 16, 40)}));
    top.push_back(menu);
    top.push_back(b.pattern("chara", 1300, 200, 300, 500, 2));
    top.push_back(B::group("comment", 40, 40, {B::text("name", 0, 20, 300, 40, 28), B::text("text", 0, 70, 900, 40, 24)}));
    top.push_back(B::group("midashi_bg", 40, 140, {b.pattern("titletext", 0, 0, 300, 50, 3)}));
    HudNode tab = B::group("tab", 0, 0, {b.pattern("category_text", 700, 120, 200, 30, 3)});
    // The tabs "category1" to "category3" are at 643, 751 and 859, with 21 free after each width
    // of 87. Each has two patterns, while "category_text" has three, one for each tab.
    for (int i = 0; i < 3; ++i)
        tab.children.push_back(b.pattern("category" + std::to_string(i + 1), 643.0f + 108.0f * static_cast<float>(i),
                                         163, 87, 81, 2));
    top.push_back(tab);
    // Here "frame2" covers the whole frame. In the item consumption list the part of the same name
    // is only a strip along the bottom edge.
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 963, 72);
    item.children = {b.cell("frame", kCellGrey, 0, 0, 963, 65),
                     b.cell("frame2", kCellYellow, 0, 0, 963, 65),
                     b.pattern("icon", 8, 8, 50, 50, 8),
                     B::text("item_name", 70, 32, 500, 40, 28),
                     b.cell("new", kCellRed, 580, 10, 60, 20),
                     B::group("price", 660, 16, {b.number("common_number", 0, 0, 7)}),
                     B::group("possession", 880, 16, {b.number("common_number", 0, 0, 2)}),
                     b.cell("cursol_item", kCellWhite, -16, 15, 12, 36)};
    // The list ends at 133 + 963 = 1096, and the bar at the top level starts 22 further right.
    top.push_back(B::group("itemlist", 0, 0, {listNode("lineup", 133, 355, 963, 576, 8, item)}));
    top.push_back(b.gauge("scroll_bar", kCellCyan, 1118, 380, 16, 511, 1));
    top.push_back(B::group("money", 1500, 40, {b.number("number", 0, 0, 7)}));
    top.push_back(B::group("omoi_gauge", 1500, 90, {b.number("omoi_number", 0, 0, 8)}));
    top.push_back(B::group("help", 40, 1000, {B::text("text", 0, 20, 900, 40, 24)}));
    // The text "infomation" and the two statistics panels below start at the same place, 1200,
    // 760. They overlap, so only one of them can be read at a time.
    top.push_back(B::group("infomation", 1200, 760, {B::text("text", 0, 20, 680, 40, 24)}));
    top.push_back(statisticsPanel(b, "information_devil", 1200, 760));
    top.push_back(statisticsPanel(b, "information_acc", 1200, 760));
    top.push_back(b.cell("guid2", kCellGreen, 1300, 1040, 60, 30));
    return b.build(top);
}

// ---- item.CL3 ---------------------------------------------------------------------------------------

// A row of the consumption list: icon, name, count, frame and cursor.
HudNode consumptionCell(B& b)
{
    // "frame2" is a 4-texel strip at the bottom of the frame (62 to 66), so the grey stays visible
    // in a marked row. "cursol_item" is a group with the picture "cursolicon" inside, whereas the
    // shop's row has a plain cell of that name.
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 700, 70);
    item.children = {b.cell("frame", kCellGrey, 0, 0, 700, 66), b.cell("frame2", kCellYellow, 0, 62, 700, 4),
                     b.pattern("icon", 8, 8, 50, 50, 8), B::text("item_name", 70, 32, 500, 40, 28),
                     B::group("possession", 640, 16, {b.number("common_number", 0, 0, 2)}),
                     B::group("cursol_item", -16, 15, {b.cell("cursolicon", kCellWhite, 0, 0, 12, 36)})};
    return item;
}

// The consumption screen: the list on the left inside its window, tabs above it, the character and
// the value panels to the right.
TiLayoutPlan itemConsumptionPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::group("itemlist", 0, 0,
                           {b.cell("window", kCellGrey, 160, 340, 760, 580),
                            listNode("lineup", 175, 360, 700, 560, 8, consumptionCell(b))}));
    // The bar is at the top level but lies within the list's window, which spans 160 to 920: the
    // rows end at 875 and the bar takes 905 to 915.
    top.push_back(b.gauge("scroll_bar", kCellCyan, 905, 395, 10, 490, 1));
    top.push_back(b.cell("chara", kCellBlue, 960, 200, 400, 640));
    HudNode tabs = B::group("tab", 0, 0, {b.pattern("category_text", 160, 180, 260, 40, 5)});
    // Tabs are 97 apart with a width of 90: "category1" at 450, "category5" at 838. The five tabs
    // match the five patterns of "category_text".
    for (int n = 1; n <= 5; ++n)
        tabs.children.push_back(b.pattern("category" + std::to_string(n), 450.0f + 97.0f * static_cast<float>(n - 1), 166, 90, 80, 2));
    top.push_back(tabs);
    top.push_back(b.cell("midashi_bg", kCellGrey, 160, 240, 600, 50));
    top.push_back(B::group("midashi", 170, 250, {B::text("text", 0, 30, 580, 40, 28)}));
    top.push_back(B::group("infomation", 160, 940, {B::text("text", 0, 30, 760, 40, 24)}));
    // The name is that of one of the shop's panels but the build is different: one column, 50
    // apart, with no "HP", no labels and no frame, and numbers of 3 digits where statisticsPanel
    // has 4.
    HudNode accessory = B::group("information_acc", 1450, 600);
    const char* values[] = {"ATK", "DEF", "CAP", "INT", "RES", "SPD"};
    for (int i = 0; i < 6; ++i)
        accessory.children.push_back(B::group(values[i], 0, 50.0f * static_cast<float>(i), {b.number("common_number", 0, 0, 3)}));
    top.push_back(accessory);
    top.push_back(statisticsPanel(b, "information_devil", 1310, 860));
    playerGauges(b, top, 1400, 40);
    top.push_back(b.cell("guid2", kCellCyan, 1100, 1000, 200, 40));
    // Equal in names and spacing to the status screen's "condition" group; only the parent's name
    // and place differ. Keep both alike if the parts of a place change.
    HudNode conditions = B::group("status", 1450, 220);
    for (int n = 1; n <= 7; ++n)
        conditions.children.push_back(B::group(std::to_string(n), 60.0f * static_cast<float>(n - 1), 0,
                                               {b.pattern("icon", 0, 0, 48, 48, 6), b.number("common_number2", 4, 50, 2)}));
    top.push_back(conditions);
    return b.build(top);
}

// ---- itemset.CL3 ------------------------------------------------------------------------------------

// A grid cell of the item box: icon, name, count, cursor and frame.
HudNode itemBoxCell(B& b, float w, bool bag)
{
    // Serves both lists of the item box, whose rows differ in width and in the icon's path. The
    // height of 70 is below either list's pitch.
    HudNode item = B::node("item", kTiGroupKind, 0, 0, w, 70);
    item.children = {b.cell("frame", kCellGrey, 0, 0, w, 66)};
    // In the bag's rows the icon is at "icon"/"categoryicon", and an "empty" cell of the same
    // place and size is there for a row without an item. The other list has "categoryicon"
    // directly under the item and no "empty".
    if (bag) {
        item.children.push_back(B::group("icon", 8, 8, {b.pattern("categoryicon", 0, 0, 50, 50, 8)}));
        item.children.push_back(b.cell("empty", kCellBlue, 8, 8, 50, 50));
    } else {
        item.children.push_back(b.pattern("categoryicon", 8, 8, 50, 50, 8));
    }
    item.children.push_back(B::text("item_name", 70, 32, 460, 40, 28));
    // The count is placed from the right edge, so it follows the width: at 593 in the bag's rows
    // of 653, and at 684 in the other list's rows of 744.
    item.children.push_back(B::group("possession", w - 60, 16, {b.number("common_number", 0, 0, 2)}));
    item.children.push_back(B::group("frame_select", 0, 0, {b.cell("selectframe", kCellYellow, 0, 62, w, 4)}));
    item.children.push_back(B::group("cursol_item", -16, 15, {b.cell("cursolicon", kCellWhite, 0, 0, 12, 36)}));
    return item;
}

// Two lists side by side, the bag's at the left and the box's at the right. Their parts share
// names such as "item_name" and "scroll_bar", so a path has to begin with "status_window" or "list
// window".
TiLayoutPlan itemSetPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::group("status_window", 0, 0,
                           {b.cell("window", kCellGrey, 140, 274, 714, 586),
                            listNode("list1", 146, 274, 653, 576, 8, itemBoxCell(b, 653, true)),
                            b.gauge("scroll_bar", kCellCyan, 818, 306, 16, 511, 1),
                            B::group("window02", 140, 880, {B::text("text", 0, 20, 714, 40, 24)})}));
    // This list is 592 high, a pitch of 74 against the bag's 72, so equal rows of the two lists
    // are not at equal heights: beside the different start, each further row adds 2.
    top.push_back(B::group("list window", 0, 0,
                           {b.cell("window", kCellGrey, 1104, 338, 793, 607),
                            listNode("list", 1113, 357, 744, 592, 8, itemBoxCell(b, 744, false)),
                            b.gauge("scroll_bar", kCellCyan, 1860, 393, 16, 508, 1)}));
    top.push_back(B::group("category", 140, 180,
                           {B::group("base", 0, 0,
                                     {b.pattern("category_icon", 0, 0, 60, 60, 4),
                                      b.pattern("category_text", 70, 10, 200, 40, 4)})}));
    top.push_back(b.pattern("windowselect", 900, 180, 100, 60, 2));
    playerGauges(b, top, 1400, 40);
    HudNode guides = B::group("guid", 1100, 1000);
    // The names begin at "guid2", hence n - 2 in the place: "guid2" is at 0 and "guid8" at 540.
    // The colour index wraps, so "guid8" gets colour 0.
    for (int n = 2; n <= 8; ++n)
        guides.children.push_back(b.cell("guid" + std::to_string(n), n % 8, 90.0f * static_cast<float>(n - 2), 0, 80, 40));
    top.push_back(guides);
    return b.build(top);
}

// ---- itemset_battle.CL3 ---------------------------------------------------------------------------

// The dungeon's battle item set: the bag's list with its description and
// scroll bar on the left, the two actions ("menu" / "1", "2") on the right.
TiLayoutPlan battleItemSetPlan()
{
    B b("town");
    std::vector<HudNode> top;
    // A cell of its own and not itemBoxCell: the icon is a pattern named "icon" directly under the
    // item, and "frame_select" is a plain cell without a group around it. At 61 high in a pitch of
    // 584 / 8 = 73 it leaves 12 free between rows.
    HudNode cell = B::node("item", kTiGroupKind, 0, 0, 657, 61);
    cell.children = {b.cell("frame", kCellGrey, 0, 0, 657, 58),
                     b.cell("empty", kCellBlue, 8, 6, 46, 46),
                     b.pattern("icon", 8, 6, 46, 46, 8),
                     B::text("item_name", 70, 28, 460, 40, 28),
                     B::group("possession", 597, 12, {b.number("common_number", 0, 0, 2)}),
                     b.cell("frame_select", kCellYellow, 0, 56, 657, 4),
                     B::group("cursol_item", -16, 12, {b.cell("cursolicon", kCellWhite, 0, 0, 12, 36)})};
    top.push_back(B::group("status_window", 0, 0,
                           {b.cell("window", kCellGrey, 130, 260, 730, 600),
                            listNode("list1", 144, 276, 657, 584, 8, cell),
                            b.gauge("scroll_bar", kCellCyan, 819, 280, 21, 561, 1),
                            B::group("window02", 130, 880, {B::text("text", 0, 20, 730, 40, 24)})}));
    HudNode menu = B::group("menu", 0, 0);
    // The entries are named by their number, starting at 1. Their y is 628 and 771, so with a
    // height of 86 there are 57 between them.
    for (int entry = 1; entry <= 2; ++entry) {
        const float y = 628.0f + 143.0f * static_cast<float>(entry - 1);
        menu.children.push_back(B::group(std::to_string(entry), 1218, y,
                                         {b.cell("base", kCellGrey, 0, 0, 522, 86),
                                          b.cell("select_flame", kCellYellow, 0, 80, 522, 6),
                                          b.cell("cursol", kCellWhite, -20, 25, 12, 36),
                                          B::text("text", 40, 30, 440, 40, 28)}));
    }
    top.push_back(menu);
    playerGauges(b, top, 1400, 40);
    top.push_back(B::group("guid", 1100, 1000, {b.cell("guid2", kCellCyan, 0, 0, 80, 40)}));
    return b.build(top);
}

// ---- acc_set.CL3 ------------------------------------------------------------------------------------

TiLayoutPlan accessorySetPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(b.cell("character", kCellGrey, 20, 500, 240, 480));
    // The backgrounds are gathered in a group of their own during the slot loop and are put into
    // "window01" afterwards.
    HudNode backgrounds = B::group("bg", 0, 0);
    HudNode window01 = B::group("window01", 0, 0);
    const char* slots[4] = {"head", "neck", "hand_R", "hand_L"};
    // Background and slot get the same x and y but are named differently: numbers from 1 for the
    // backgrounds, body places for the slots. At i = 2 the background "3" and the slot "hand_R"
    // are both at 267, 329.
    for (int i = 0; i < 4; ++i) {
        const float y = 225.0f + 52.0f * static_cast<float>(i);
        backgrounds.children.push_back(b.cell(std::to_string(i + 1), kCellBlue, 267, y, 475, 50));
        window01.children.push_back(B::group(slots[i], 267, y,
                                             {B::text("itemname", 20, 25, 400, 40, 26),
                                              b.cell("cursol", kCellWhite, -20, 10, 14, 30)}));
    }
    // Inserted at the beginning, so that "bg" precedes the four slots in the order of children, as
    // the frames do in the list rows. The loop has to be finished first, because the group is
    // copied here.
    window01.children.insert(window01.children.begin(), backgrounds);
    // Three groups filled in step. Bars and numbers are named after the value, the arrows by
    // position from 1, so the arrows of "spd" (i = 4) are in "5". Reordering values would silently
    // attach the arrows to other statistics.
    HudNode bars = B::group("status_bar", 0, 0), numbers = B::group("status_number", 0, 0), arrows = B::group("arrow", 0, 0);
    const char* values[6] = {"atk", "def", "mat", "mdf", "spd", "cap"};
    for (int i = 0; i < 6; ++i) {
        const float y = 40.0f * static_cast<float>(i);
        bars.children.push_back(b.gauge(std::string(values[i]) + "_bar", i % 8, 120, y, 300, 16));
        numbers.children.push_back(
            B::group(std::string(values[i]) + "_number", 0, y - 8, {b.number("common_number", 0, 0, 3)}));
        // The arrows begin at 440, which is 20 past the end of the bars (120 + 300). "up" and
        // "down" stand next to each other and don't overlap, so a picture shows which one is on.
        arrows.children.push_back(B::group(std::to_string(i + 1), 440, y - 8,
                                           {b.cell("up", kCellCyan, 0, 0, 24, 24), b.cell("down", kCellRed, 30, 0, 24, 24)}));
    }
    top.push_back(B::group("status_window", 0, 0,
                           {window01, B::group("window02", 267, 480, {bars, numbers, arrows}),
                            B::group("window03", 267, 760, {B::text("text", 0, 20, 700, 40, 24)})}));
    playerGauges(b, top, 1400, 40);
    // The height of 73 is exactly the list's pitch, 584 / 8; the frame is 4 shorter and leaves a
    // line between rows.
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 745, 73);
    item.children = {b.cell("frame", kCellGrey, 0, 0, 745, 69),
                     b.cell("frame_select", kCellYellow, 0, 65, 745, 4),
                     b.pattern("categoryicon", 8, 8, 50, 50, 3),
                     B::text("item_name", 70, 34, 460, 40, 28),
                     b.cell("Eicon", kCellMagenta, 560, 18, 30, 30),
                     B::group("possession", 660, 18, {b.number("common_number", 0, 0, 2)}),
                     B::group("cursol_item", -16, 15, {b.cell("cursolicon", kCellWhite, 0, 0, 12, 36)})};
    // The category's icon and text are directly under "category" here. The item box and the
    // companions' screen have a group "base" in between, so their paths don't fit this layout.
    top.push_back(B::group("list", 0, 0,
                           {B::group("category", 1107, 250,
                                     {b.pattern("category_icon", 0, 0, 60, 60, 4),
                                      b.pattern("category_text", 70, 10, 200, 40, 4)}),
                            B::group("list window", 0, 0, {listNode("list", 1107, 357, 745, 584, 8, item)})}));
    top.push_back(b.gauge("scroll_bar", kCellCyan, 1865, 388, 16, 516, 1));
    top.push_back(B::group("guid", 1300, 1000,
                           {b.cell("guid2", kCellGreen, 0, 0, 80, 40), b.cell("guid3", kCellMagenta, 90, 0, 80, 40)}));
    return b.build(top);
}

// ---- devilset.CL3 -----------------------------------------------------------------------------------

TiLayoutPlan devilSetPlan()
{
    B b("town");
    std::vector<HudNode> top;
    // The slot's 104 is the pitch of "Elist" (520 / 5). Its frame is only 77 high, so 27 stay
    // empty under each slot.
    HudNode slot = B::node("item", kTiGroupKind, 0, 0, 593, 104);
    slot.children = {b.cell("frame", kCellGrey, 0, 0, 593, 77),
                     b.cell("frame_select", kCellYellow, 0, 73, 593, 4),
                     b.pattern("icon", 8, 8, 60, 60, 8),
                     B::text("item_name", 80, 38, 360, 40, 28),
                     B::group("cost", 480, 20, {b.number("common_number", 0, 0, 3)}),
                     b.cell("cursol_item", kCellWhite, -18, 20, 12, 36)};
    top.push_back(B::group("equipment_devil", 0, 0,
                           {listNode("Elist", 226, 267, 593, 520, 5, slot),
                            B::group("window02", 226, 820, {B::text("text", 0, 20, 700, 40, 24)})}));
    // "total" and "max" each hold a "common_number", 200 apart. This "CAP" is the sum for the
    // screen; the rows of the owned list have their own "cap" in small letters.
    top.push_back(B::group("CAP", 226, 180,
                           {B::group("total", 0, 0, {b.number("common_number", 0, 0, 4)}),
                            B::group("max", 200, 0, {b.number("common_number", 0, 0, 4)})}));
    // The marked row's part is called "selectframe" and is a direct child, while the accessory
    // list calls it "frame_select". The height of 76 is the pitch, 608 / 8.
    HudNode owned = B::node("item", kTiGroupKind, 0, 0, 812, 76);
    owned.children = {b.cell("frame", kCellGrey, 0, 0, 812, 66),
                      b.cell("selectframe", kCellYellow, 0, 62, 812, 4),
                      b.pattern("categoryicon", 8, 8, 50, 50, 8),
                      B::text("item_name", 70, 33, 400, 40, 28),
                      b.cell("Eicon", kCellMagenta, 480, 18, 30, 30),
                      B::group("possession", 560, 17, {b.number("common_number", 0, 0, 2)}),
                      B::group("cap", 680, 17, {b.number("common_number", 0, 0, 3)}),
                      b.cell("cursol_item", kCellWhite, -16, 15, 12, 36)};
    // The scroll bar is in "list window" beside the list, not at the top level as on the accessory
    // screen. The enclosing groups are at 0, 0, so its coordinates are still those of the screen.
    top.push_back(B::group("devillist", 0, 0,
                           {B::group("category", 1041, 250,
                                     {B::group("base", 0, 0,
                                               {b.pattern("category_icon", 0, 0, 60, 60, 4),
                                                b.pattern("category_text", 70, 10, 200, 40, 4)})}),
                            B::group("list window", 0, 0,
                                     {listNode("list", 1041, 355, 812, 608, 8, owned),
                                      b.gauge("scroll_bar", kCellCyan, 1870, 355, 16, 600, 1)})}));
    playerGauges(b, top, 1400, 40);
    top.push_back(B::group("guid", 1300, 1000, {b.cell("guid2", kCellGreen, 0, 0, 80, 40)}));
    return b.build(top);
}

// ---- vorlanth_Info.CL3 -------------------------------------------------------------------------------

// A form's picture: its sub-parts as cells, each with three animations the
// screen picks between (the fixture's cells do not move).
HudNode formPicture(B& b, const std::string& name, const std::vector<std::string>& parts)
{
    // Each picture gets the same place, 700, 200, so the forms lie on top of each other and only
    // one can be shown sensibly.
    HudNode picture = B::group(name, 700, 200);
    // Five parts to a row, 90 across and 120 down, which leaves 10 around the 80 x 110 cells. The
    // eighth part of "step1", "tail" (i = 7), is in column 2, row 1, at 180, 120. The order of the
    // names decides place and colour.
    for (std::size_t i = 0; i < parts.size(); ++i)
        picture.children.push_back(b.cell(parts[i], static_cast<int>(i % 8), 90.0f * static_cast<float>(i % 5),
                                          120.0f * static_cast<float>(i / 5), 80, 110));
    return picture;
}

TiLayoutPlan vorlanthInfoPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::group("name", 40, 40, {b.pattern("name2", 0, 0, 300, 60, 3)}));
    top.push_back(B::group("floor", 360, 40, {B::text("text", 0, 30, 100, 40, 32)}));
    top.push_back(B::group("HP", 40, 120,
                           {B::group("_HP", 0, 0, {b.number("common_number", 0, 0, 13)}),
                            B::group("maxHP", 0, 40, {b.number("common_number", 0, 0, 13)})}));
    // Eleven places, 50 apart, each with eleven patterns, so a place can show whichever pattern
    // number is chosen and is not bound to its own.
    HudNode missing = B::group("lost_character", 40, 220);
    for (int n = 1; n <= 11; ++n)
        missing.children.push_back(b.pattern("chara" + std::to_string(n), 50.0f * static_cast<float>(n - 1), 0, 44, 44, 11));
    top.push_back(missing);
    top.push_back(B::group("parts", 40, 320,
                           {B::text("partsname", 0, 30, 400, 40, 32), b.number("common_number", 0, 50, 3),
                            B::text("text", 0, 130, 560, 40, 28)}));
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 239, 54);
    // The last cell's name is written as two byte escapes, which makes it independent of the
    // encoding this source is saved in. A lookup has to use the same two bytes.
    item.children = {b.cell("base", kCellGrey, 0, 0, 239, 54), b.cell("base_select", kCellYellow, 0, 0, 239, 54),
                     B::text("partsname", 10, 27, 200, 40, 28), b.cell("\x81\x7E", kCellRed, 200, 10, 30, 30)};
    // Set up by hand with the same flags and axis that listNode uses. The list itself is at 0, 0
    // and "parts_block" carries the place. Ten rows in 690 give a pitch of 69, so 15 stay free
    // under each 54-high item.
    HudNode list = B::node("list", kTiKindList, 0, 0, 239, 690);
    TiListPlan plan;
    plan.flags = 0x200; // placed along its size
    plan.axis = 2;
    plan.visibleRows = 10;
    list.params = tiListParams(plan);
    list.children = {item};
    top.push_back(B::group("parts_block", 1666, 264, {list}));
    // Names such as "head", "tail" and "wing_L" occur in more than one form, so a lookup needs the
    // step in its path.
    top.push_back(B::group("vorlanto_image", 0, 0,
                           {formPicture(b, "step1", {"stomach", "leg_L", "leg_R", "wing_L", "arm_L", "wing_R", "arm_R", "tail"}),
                            formPicture(b, "step2", {"head", "body", "wing_L", "wing_R", "tail", "arm_L", "arm_R"}),
                            formPicture(b, "step3", {"wing_R", "wing_L", "knife", "shoulder", "head", "fork"})}));
    // One cursor at the top level, not one in each row. It starts beside the first row, with the
    // list's y of 264 and the row's height of 54; for row n the place would be 264 + 69 * n.
    top.push_back(b.cell("cursol", kCellWhite, 1640, 264, 20, 54));
    return b.build(top);
}

} // namespace

// Makes the plan accessible outside the unnamed namespace, unpacked. Each call builds a new one,
// so a caller may change its copy without affecting the container for parameter.CL3.
TiLayoutPlan trainingLayoutPlan() { return parameterPlan(); }

// The name passed to container() is the file name without its ending, so shop.CL3 contains
// shop.til; keep the two in step when adding a screen. The plans and containers are built anew
// with each call. Paths must differ, since the map keeps one entry for each key.
Files characterScreenLayoutFiles()
{
    return {{gui("status.CL3"), container("status", statusPlan())},
            {gui("parameter.CL3"), container("parameter", parameterPlan())},
            {gui("composition.CL3"), container("composition", compositionPlan())},
            {gui("vorlanth_Info.CL3"), container("vorlanth_Info", vorlanthInfoPlan())},
            {gui("shop.CL3"), container("shop", shopPlan())},
            {gui("itemset.CL3"), container("itemset", itemSetPlan())},
            {gui("item.CL3"), container("item", itemConsumptionPlan())},
            {gui("itemset_battle.CL3"), container("itemset_battle", battleItemSetPlan())},
            {gui("acc_set.CL3"), container("acc_set", accessorySetPlan())},
            {gui("devilset.CL3"), container("devilset", devilSetPlan())}};
}

// Most texts are just their own number in angle brackets, so that a test can see from the output
// which number was asked for. Each %s is a place for an argument and has to stay in the number and
// order the formatting code expects.
std::map<int, std::string> characterScreenTexts()
{
    std::map<int, std::string> texts = {{731, "<731 %s>"}, {563, "<563>"}, {564, "<564>"}, {565, "<565>"},
                                        {575, "<575>"},      {576, "<576>"}};
    // The blacksmith's: the keeper, help, refusals, questions and results.
    for (int number : {229, 263, 537, 538, 539, 541, 542, 544, 545, 552, 554, 555, 556, 558, 560})
        texts[number] = "<" + std::to_string(number) + ">";
    // These take one argument: 543 is stored as "<543 %s>". The %s is added as plain text here and
    // filled in later.
    for (int number : {543, 553, 557, 559})
        texts[number] = "<" + std::to_string(number) + " %s>";
    // Three arguments. The shop's 83 and 84 below also have three, its 85 and 86 two.
    texts[547] = "<547 %s %s %s>";
    // The shop's: the keeper, help, questions, the refusal and the number box titles.
    for (int number : {79, 80, 81, 82, 87, 230, 577, 578, 822, 823, 840})
        texts[number] = "<" + std::to_string(number) + ">";
    // The item box's refusals and number titles, the equipment's and the
    // companions' slot texts, the equipment's party notice.
    for (int number : {718, 719, 720, 721, 755, 756, 195, 198, 264, 265, 779, 193, 197})
        texts[number] = "<" + std::to_string(number) + ">";
    // The item consumption's titles, questions, reactions, result, limit
    // and the item messages.
    for (int number : {522, 524, 526, 527, 528, 529, 530, 531, 534, 535, 536, 6, 11, 12})
        texts[number] = "<" + std::to_string(number) + ">";
    for (int number : {523, 525, 754, 40})
        texts[number] = "<" + std::to_string(number) + " %s>";
    texts[83] = "<83 %s %s %s>";
    texts[84] = "<84 %s %s %s>";
    texts[85] = "<85 %s %s>";
    texts[86] = "<86 %s %s>";
    // The order is fixed by the numbers below, since the index is added to 566. It is not the
    // order of the statistics panels, which have CAP fourth.
    const char* statuses[8] = {"HP", "MP", "ATK", "DEF", "INT", "RES", "SPD", "CAP"};
    // Fills two ranges of eight, 566 to 573 and 740 to 747; neither meets a number set above. For
    // i = 3, number 569 becomes "DEF" and 743 becomes "<743>".
    for (int i = 0; i < 8; ++i) {
        // The bare name without its number, unlike the other texts, so the output shows the
        // statistic itself.
        texts[566 + i] = statuses[i];
        texts[740 + i] = "<" + std::to_string(740 + i) + ">";
    }
    return texts;
}

} // namespace testsupport
