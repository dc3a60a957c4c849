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

std::string gui(const char* file) { return std::string("vorlanth/TI_GUI/") + file; }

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
    HudNode parent = B::group(group, x, y);
    for (std::size_t i = 0; i < names.size(); ++i)
        parent.children.push_back(B::group(names[i], 170.0f * static_cast<float>(i % 3), 50.0f * static_cast<float>(i / 3),
                                           {b.cell("label", static_cast<int>(i % 8), 0, 4, 24, 24),
                                            b.number(child, 30, 0, digits)}));
    return parent;
}

// The shared gauges of the player.
void playerGauges(B& b, std::vector<HudNode>& top, float x, float y)
{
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
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 559, 70);
    item.children = {b.cell("frame", kCellGrey, 0, 0, 559, 70), b.cell("frame_select", kCellYellow, 0, 0, 559, 70),
                             b.pattern("icon", 8, 8, 54, 54, 8), B::text("item_name", 70, 35, 360, 40, 28),
                             B::group("LV", 450, 20, {b.number("common_number", 0, 0, 2)}),
                             b.cell("master", kCellRed, 500, 10, 20, 20), b.cell("cursol_item", kCellWhite, -12, 25, 10, 20)};
    HudNode list1 = B::node("list1", kTiKindList, 108, 318, 1716, 640);
    TiListPlan plan;
    plan.flags = 0x204; // columns, placed along its size
    plan.axis = 2;
    plan.visibleRows = 8;
    plan.columns = 3;
    plan.pitchX = 572;
    list1.params = tiListParams(plan);
    list1.children = {item, b.gauge("scroll_bar", kCellCyan, 1725, 25, 16, 581, 1)};
    return B::group("skill_list", 0, 0,
                    {B::group("category", 222, 180,
                              {b.pattern("passive", 0, 0, 318, 76, 2), b.pattern("active", 323, 0, 324, 76, 2)}),
                     B::group("window", 0, 0, {B::group("list", 0, 0, {list1})})});
}

// ---- status.CL3 -----------------------------------------------------------------------------------

TiLayoutPlan statusPlan()
{
    B b("town");
    std::vector<HudNode> top;
    top.push_back(B::node("background", kTiGroupKind, 0, 0, 1920, 1080));
    HudNode window01 = B::group("window01", 40, 100,
                                {B::text("nameplate", 0, 30, 500, 40, 32), b.gauge("hp_bar", kCellGreen, 0, 70, 400, 16),
                                 b.gauge("mp_bar", kCellBlue, 0, 150, 400, 16),
                                 B::group("hp_number", 0, 90, {b.number("common_number2", 0, 0, 5)}),
                                 B::group("hp_number_max", 120, 90, {b.number("common_number2", 0, 0, 5)}),
                                 B::group("MP", 0, 170,
                                          {B::group("hp_number", 0, 0, {b.number("common_number2", 0, 0, 5)}),
                                           B::group("hp_number_max", 120, 0, {b.number("common_number2", 0, 0, 5)})})});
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
    top.push_back(B::group("guid_skill", 1200, 1040,
                           {b.cell("guid1", kCellYellow, 0, 0, 100, 30), b.cell("guid2", kCellYellow, 110, 0, 100, 30)}));
    top.push_back(B::group("midashi_bg", 40, 20, {b.pattern("titletext", 0, 0, 300, 50, 2)}));
    top.push_back(skillListGroup(b));
    HudNode conditions = B::group("condition", 700, 20);
    for (int n = 1; n <= 7; ++n)
        conditions.children.push_back(B::group(std::to_string(n), 60.0f * static_cast<float>(n - 1), 0,
                                               {b.pattern("icon", 0, 0, 48, 48, 6), b.number("common_number2", 4, 50, 2)}));
    top.push_back(conditions);
    return b.build(top);
}

// ---- vorlanth_Info.CL3 -------------------------------------------------------------------------------

// A form's picture: its sub-parts as cells, each with three animations the
// screen picks between (the fixture's cells do not move).
HudNode formPicture(B& b, const std::string& name, const std::vector<std::string>& parts)
{
    HudNode picture = B::group(name, 700, 200);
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
    HudNode missing = B::group("lost_character", 40, 220);
    for (int n = 1; n <= 11; ++n)
        missing.children.push_back(b.pattern("chara" + std::to_string(n), 50.0f * static_cast<float>(n - 1), 0, 44, 44, 11));
    top.push_back(missing);
    top.push_back(B::group("parts", 40, 320,
                           {B::text("partsname", 0, 30, 400, 40, 32), b.number("common_number", 0, 50, 3),
                            B::text("text", 0, 130, 560, 40, 28)}));
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 239, 54);
    item.children = {b.cell("base", kCellGrey, 0, 0, 239, 54), b.cell("base_select", kCellYellow, 0, 0, 239, 54),
                     B::text("partsname", 10, 27, 200, 40, 28), b.cell("\x81\x7E", kCellRed, 200, 10, 30, 30)};
    HudNode list = B::node("list", kTiKindList, 0, 0, 239, 690);
    TiListPlan plan;
    plan.flags = 0x200; // placed along its size
    plan.axis = 2;
    plan.visibleRows = 10;
    list.params = tiListParams(plan);
    list.children = {item};
    top.push_back(B::group("parts_block", 1666, 264, {list}));
    top.push_back(B::group("vorlanto_image", 0, 0,
                           {formPicture(b, "step1", {"stomach", "leg_L", "leg_R", "wing_L", "arm_L", "wing_R", "arm_R", "tail"}),
                            formPicture(b, "step2", {"head", "body", "wing_L", "wing_R", "tail", "arm_L", "arm_R"}),
                            formPicture(b, "step3", {"wing_R", "wing_L", "knife", "shoulder", "head", "fork"})}));
    top.push_back(b.cell("cursol", kCellWhite, 1640, 264, 20, 54));
    return b.build(top);
}

} // namespace

Files characterScreenLayoutFiles()
{
    return {{gui("status.CL3"), container("status", statusPlan())},
            {gui("vorlanth_Info.CL3"), container("vorlanth_Info", vorlanthInfoPlan())}};
}

std::map<int, std::string> characterScreenTexts()
{
    return {{731, "<731 %s>"}};
}

} // namespace testsupport
