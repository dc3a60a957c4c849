/*
 * Composes the options and add-on screens as trees of named nodes, turns each tree into a layout
 * plan and packs it with the shared texture into a CL3 container. Small row helpers produce the
 * repeated parts, and optionPlan and addOnPlan arrange them. The options plan gets its tab
 * animations after it is built, because they are attached to the finished parts. Part names serve
 * as lookup keys, so their spelling has to stay exactly as written. Groups sit at 0, 0, so the
 * coordinates inside them read as screen positions, while list items are laid out from their own
 * corner.
 */
#include "support/OptionLayouts.h"

#include <string>

#include "support/Cl3Writer.h"
#include "support/PartTreeLayout.h"
#include "support/TiLayoutWriter.h"
#include "support/TownLayouts.h"

namespace testsupport {

namespace {

using B = HudLayoutBuilder;

// The layout goes in first and the texture second. The texture's file name shares the stem "town"
// with the name both plans give their builder, so the two are changed together.
std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan)
{
    Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", buildTiLayout(plan));
    w.addFile("town.tid", townFixtureTexture());
    return w.build();
}

// The row cursor (a bar left of the row), its frame line and a label cell.
std::vector<HudNode> rowMarks(B& b, const char* cursor, float y)
{
    // The bar and the frame line end on the same edge: for y 288 the bar runs from 280 to 351 and
    // the line from 348 to 351.
    return {b.cell(cursor, kCellYellow, 324, y - 8, 10, 71), b.cell("frame_cursol1", kCellYellow, 324, y + 60, 1336, 3),
            b.cell("label", kCellGrey, 360, y, 400, 55)};
}

// The marks sit one level deeper here than in the other rows, inside a "base" group, so the
// cursor's path is VOICE/base/cursor1 where a choice row has GRID/cursor1.
HudNode gaugeRow(B& b, const char* name, float y)
{
    HudNode row = B::group(name, 0, 0, {B::group("base", 0, 0, rowMarks(b, "cursor1", y))});
    HudNode gauge = B::group("gauge", 0, 0);
    // Six cells 90 wide stand 100 apart, gauge1 at 1001 and gauge6 at 1501, which leaves a gap of
    // 10 between neighbours.
    for (int i = 1; i <= 6; ++i)
        gauge.children.push_back(b.cell("gauge" + std::to_string(i), kCellGreen, 1001.0f + 100.0f * (i - 1), y, 90, 55));
    row.children.push_back(gauge);
    row.children.push_back(b.cell("arrow_left", kCellWhite, 916, y + 10, 60, 35));
    row.children.push_back(b.cell("arrow_right", kCellWhite, 1516, y + 10, 60, 35));
    return row;
}

// Both choices hold a part called "text", so the group around it, named by first or second, is
// what tells them apart. Each is a pattern with two faces.
HudNode choiceRow(B& b, const char* name, const char* first, const char* second, float y)
{
    HudNode row = B::group(name, 0, 0, rowMarks(b, "cursor1", y));
    row.children.push_back(B::group(first, 0, 0, {b.pattern("text", 933, y, 267, 58, 2)}));
    row.children.push_back(B::group(second, 0, 0, {b.pattern("text", 1311, y, 267, 58, 2)}));
    return row;
}

// A row of the video and device tabs: its value as a pattern between two arrows.
HudNode patternRow(B& b, const char* name, const char* value, float y, int values)
{
    // The cursor is "cursorl1" in these rows and "cursor1" in the gauge and choice rows, which is
    // why rowMarks takes the name as an argument.
    HudNode row = B::group(name, 0, 0, rowMarks(b, "cursorl1", y));
    row.children.push_back(b.pattern(value, 960, y, 580, 33, values));
    row.children.push_back(b.cell("arrow_left", kCellWhite, 918, y, 30, 33));
    row.children.push_back(b.cell("arrow_right", kCellWhite, 1554, y, 30, 33));
    return row;
}

// Wraps the list as box/list_set/list, with the item as its one child. The height of 504 over six
// visible rows gives 84 a row, more than the 62 of the items passed in.
HudNode keyList(const char* box, float x, float width, HudNode item)
{
    HudNode list = B::node("list", kTiKindList, x, 475, width, 504);
    TiListPlan plan;
    plan.flags = 0x200; // placed along its size
    plan.axis = 2;
    plan.visibleRows = 6;
    list.params = tiListParams(plan);
    list.children = {std::move(item)};
    return B::group(box, 0, 0, {B::group("list_set", 0, 0, {list})});
}

// Animation n of the tab groups: the group of tab n opaque, the others clear.
void tabAnimations(TiLayoutPlan& plan)
{
    // The order is the tab order, Video, Device, sound/Game, because the index is compared with
    // the tab number below. Parts are matched by name wherever they stand in the plan, so another
    // part given one of these names would be animated too.
    const char* groups[3] = {"set1", "set2", "option"};
    for (TiPartPlan& part : plan.parts)
        for (int group = 0; group < 3; ++group) {
            if (part.name != groups[group])
                continue;
            TiAnimBlockPlan block;
            block.channels = tiPartChannels();
            block.animations.resize(3);
            for (int tab = 0; tab < 3; ++tab) {
                block.animations[tab].tracks.resize(5);
                // Track 4 carries the opacity as a single key at time 0. For "set2", group 1,
                // animations 0, 1 and 2 get 0, 1 and 0. The other tracks stay without keys.
                block.animations[tab].tracks[4].keys = {tiKey(0, tab == group ? 1.0f : 0.0f)};
            }
            part.animation = block;
        }
}

TiLayoutPlan optionPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::node("bg1", kTiGroupKind, 0, 0, 1920, 1080));
    top.push_back(B::group("list", 0, 0,
                           {b.pattern("Video", 720, 160, 240, 78, 2), b.pattern("Device", 967, 160, 240, 78, 2),
                            b.pattern("sound/Game", 1214, 160, 240, 78, 2),
                            B::group("category", 0, 0,
                                     {B::group("cursol", 0, 0,
                                               {b.cell("1", kCellWhite, 720, 240, 240, 6),
                                                b.cell("2", kCellWhite, 967, 240, 240, 6),
                                                b.cell("3", kCellWhite, 1214, 240, 240, 6)})}),
                            b.cell("tab_left", kCellWhite, 645, 184, 75, 41),
                            b.cell("tab_right", kCellWhite, 1521, 184, 75, 41)}));
    top.push_back(B::group("help", 0, 0, {B::text("text", 100, 1000, 1720, 60, 32)}));

    HudNode option = B::group("option", 0, 0);
    option.children.push_back(choiceRow(b, "VoiceSwitch", "English", "Japanese", 288));
    option.children.push_back(gaugeRow(b, "VOICE", 372));
    option.children.push_back(gaugeRow(b, "BGM", 454));
    option.children.push_back(gaugeRow(b, "SE", 536));
    const char* switches[4] = {"ikusei_SKIP", "GRID", "skill_SKIP", "Pskill_ON/OFF"};
    // Paired with switches by index, so both arrays keep the same length; the rows are 93 apart.
    const float switchY[4] = {636, 729, 822, 915};
    for (int i = 0; i < 4; ++i)
        option.children.push_back(choiceRow(b, switches[i], "ON", "OFF", switchY[i]));
    top.push_back(option);

    // This group, "set2" and "option" cover the same area of the screen, and only the animations
    // from tabAnimations keep them from showing together. The value part is called "Resolution" in
    // both rows, so the row's group has to be part of the lookup.
    top.push_back(B::group("set1", 0, 0,
                           {patternRow(b, "Resolution", "Resolution", 319, 10),
                            patternRow(b, "fullscreen", "Resolution", 427, 3)}));

    // Both item nodes are named "item" and are told apart by their boxes. The left one shows a
    // button picture out of 20, the right one two texts side by side.
    HudNode leftItem = B::node("item", kTiGroupKind, 0, 0, 600, 62);
    leftItem.children = {b.cell("cursorl", kCellYellow, 0, 0, 10, 62), b.pattern("button", 20, 5, 52, 52, 20)};
    HudNode rightItem = B::node("item", kTiGroupKind, 0, 0, 852, 62);
    rightItem.children = {b.cell("cursorl", kCellYellow, 0, 0, 10, 62), B::text("text", 20, 10, 400, 44, 32),
                          B::text("text2", 446, 10, 400, 44, 32)};
    top.push_back(B::group("set2", 0, 0,
                           {patternRow(b, "Device", "serect", 316, 2), B::group("Control Remap", 0, 0),
                            keyList("left_box", 169, 600, leftItem), keyList("right_box", 913, 852, rightItem),
                            B::group("scroll", 0, 0, {b.gauge("scroll_bar", kCellCyan, 795, 470, 27, 452, 1)})}));
    // The animations can be added only now, since tabAnimations walks the parts that build
    // returns.
    TiLayoutPlan plan = b.build(top);
    tabAnimations(plan);
    return plan;
}

// Works like keyList, but with the position, size and row count given and no groups around the
// list. The height is shared among the visible rows: 300 over 3 gives 100 each, and 220 over 8
// gives 27.5 for items 27 high.
HudNode listOf(const char* name, float x, float y, float w, float h, int rows, HudNode item)
{
    HudNode list = B::node(name, kTiKindList, x, y, w, h);
    TiListPlan plan;
    plan.flags = 0x200; // placed along its size
    plan.axis = 2;
    plan.visibleRows = rows;
    list.params = tiListParams(plan);
    list.children = {std::move(item)};
    return list;
}

// The add-on list: three rows of 100 from y 192 with the add-on's name
// picture and its ON and OFF faces where their pointer zones lie, the
// contents list of eight rows below, each list with its scroll bar.
TiLayoutPlan addOnPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::group("help", 0, 0, {B::text("text", 100, 1000, 1720, 60, 32)}));
    HudNode row = B::node("item", kTiGroupKind, 0, 0, 1500, 60);
    row.children = {b.cell("cursor1", kCellYellow, 0, 0, 10, 60), b.pattern("titletext", 40, 5, 500, 50, 9),
                    B::group("ON", 0, 0, {b.pattern("text", 661, 0, 267, 60, 2)}),
                    B::group("OFF", 0, 0, {b.pattern("text", 1039, 0, 267, 60, 2)})};
    top.push_back(B::group("add", 0, 0,
                           {B::group("option", 0, 0, {listOf("list", 300, 192, 1500, 300, 3, row)}),
                            B::group("scroll", 0, 0, {b.gauge("scroll_bar", kCellCyan, 1813, 201, 21, 229, 1)})}));
    // "base1" and "base2" fill the same rectangle in grey and red, so the colour on screen tells
    // which of them is visible.
    HudNode line = B::node("item", kTiGroupKind, 0, 0, 1500, 27);
    line.children = {b.cell("base1", kCellGrey, 0, 2, 1500, 23), b.cell("base2", kCellRed, 0, 2, 1500, 23),
                     B::text("title", 20, 0, 1400, 27, 22)};
    // "list" and "scroll_bar" occur under "add" as well, so a lookup needs the outer group to
    // reach the right one.
    top.push_back(B::group("left_box", 0, 0,
                           {B::group("list_set", 0, 0, {listOf("list", 200, 669, 1500, 220, 8, line)}),
                            B::group("scroll", 0, 0, {b.gauge("scroll_bar", kCellCyan, 1779, 669, 21, 220, 1)})}));
    return b.build(top);
}

} // namespace

TiLayoutPlan optionLayoutPlan() { return optionPlan(); }

std::map<std::string, std::vector<std::uint8_t>> optionLayoutFiles()
{
    return {{"vorlanth/TI_GUI/option2.CL3", container("option2", optionPlan())},
            {"vorlanth/TI_GUI/add_on.CL3", container("add_on", addOnPlan())}};
}

std::map<int, std::string> optionSystemTexts()
{
    std::map<int, std::string> texts;
    for (int number : {119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 871, 872, 873})
        texts[number] = "<" + std::to_string(number) + ">";
    // Number 874 has no entry: the texts stop at 873 and go on from 875 through 922, both ends
    // included.
    for (int number = 875; number <= 922; ++number)
        texts[number] = "<" + std::to_string(number) + ">";
    return texts;
}

} // namespace testsupport
