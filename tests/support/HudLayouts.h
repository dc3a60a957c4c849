// The cockpit HUD's and the battle menu's layouts as the tests build them:
// every part the screens look up by name, placed roughly where the game's
// layouts have them in the 1920x1080 screen, drawn from one small texture
// ("hud", texture 0): ten digits of growing height and eight colour cells
// (support/PartTreeLayout.h).
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/CharacterScreenLayouts.h"
#include "support/PartTreeLayout.h"
#include "support/SystemLayouts.h"
#include "support/TownLayouts.h"
#include "support/TiLayoutWriter.h"
#include "support/TidWriter.h"
#include "support/Cl3Writer.h"

namespace testsupport {

// The skill list (its rows with the level number given), the skill's
// information, the list's tabs and the passive skills, as every cockpit has
// them, appended to the layout's top-level parts.
inline void addCockpitSkillParts(HudLayoutBuilder& b, std::vector<HudNode>& top, HudNode level)
{
    using B = HudLayoutBuilder;
    HudNode list = HudLayoutBuilder::node("list1", kTiKindList, 48, 87, 618, 498);
    TiListPlan listPlan;
    listPlan.flags = 0x200;
    listPlan.axis = 2;
    listPlan.visibleRows = 6;
    listPlan.itemTemplate = 0;
    listPlan.cursorTemplate = -1;
    list.params = tiListParams(listPlan);
    HudNode row = B::group("row", 0, 0);
    row.w = 618;
    row.h = 83;
    row.children = {B::text("name", 70, 20), std::move(level), b.pattern("icon", 8, 18, 48, 48, 8),
                    b.cell("cursol_item", kCellYellow, 0, 0, 8, 83), b.cell("selectframe", kCellWhite, 0, 80, 618, 3)};
    list.children.push_back(row);
    top.push_back(B::group("skill_list", 1164, 208, {list, b.gauge("scroll", kCellWhite, 679, 62, 24, 510, 1)}));
    top.push_back(B::group("information", 1164, 800,
                           {B::text("MP", 0, 0), B::text("range", 0, 40), B::text("area", 0, 80), B::text("effect", 0, 120)}));
    HudNode category = B::group("category", 1252, 208);
    for (int c = 0; c < 3; ++c)
        category.children.push_back(b.cell(std::to_string(c + 1), kCellYellow, 191.0f * static_cast<float>(c), 0, 168, 6));
    category.children.push_back(b.pattern("atk", 0, 10, 168, 40, 2));
    category.children.push_back(b.pattern("recovery", 191, 10, 168, 40, 2));
    category.children.push_back(b.pattern("support", 382, 10, 168, 40, 2));
    top.push_back(category);
    HudNode passive = B::group("Pskill", 1500, 300);
    for (int i = 1; i <= 7; ++i)
        passive.children.push_back(B::group("skill" + std::to_string(i), 0, 40.0f * static_cast<float>(i - 1),
                                            {B::text("text", 40, 0), b.pattern("skillname", 0, 0, 32, 32, 8)}));
    top.push_back(passive);
}

// The cockpit HUD: the boss layout ("boss_HP") or the other one ("turn",
// "money"), with every element the HUD fills.
inline TiLayoutPlan cockpitLayoutPlan(bool bossLayout)
{
    HudLayoutBuilder b;
    using B = HudLayoutBuilder;
    std::vector<HudNode> top;

    top.push_back(B::group("cockpit", 40, 860,
                           {B::group("HP", 0, 0, {b.number("HPcurrent", 0, 0, 5), b.number("HPmax", 100, 0, 5)}),
                            b.gauge("HPber", kCellGreen, 0, 40, 300, 16),
                            B::group("MP", 0, 70, {b.number("MPcurrent", 0, 0, 5), b.number("MPmax", 100, 0, 5)}),
                            b.gauge("MPber", kCellBlue, 0, 110, 300, 16),
                            b.pattern("chara_face", 320, 0, 64, 64, 16)}));
    if (bossLayout) {
        HudNode gauges = B::group("vorlanth gage1", 0, 0);
        const char* units[4] = {"man", "oku", "tyou", "cyou"};
        for (int i = 5; i >= 1; --i) {
            const float x = static_cast<float>(5 - i) * 72.0f;
            gauges.children.push_back(b.number("HP" + std::to_string(i), x, 0, 3));
            if (i > 1)
                gauges.children.push_back(b.cell(units[i - 2], kCellYellow, x + 50, 16, 16, 16));
        }
        gauges.children.push_back(b.cell("gage", kCellRed, 0, 40, 340, 12));
        gauges.children.push_back(b.pattern("name", 360, 0, 32, 32, 2));
        top.push_back(B::group("boss_HP", 560, 40, {gauges}));
    } else {
        top.push_back(B::group("turn", 1700, 40,
                               {b.number("number3", 0, 0, 1), b.number("number2", 16, 0, 1), b.number("number1", 32, 0, 1)}));
        top.push_back(B::group("money", 1700, 100, {b.number("common_number2", 0, 0, 8)}));
    }
    top.push_back(B::group("omoi gage2", 40, 780,
                           {b.number("point", 0, 0, 6), b.cell("gage", kCellMagenta, 0, 36, 300, 10),
                            b.cell("fire", kCellRed, 310, 0, 32, 32)}));
    HudNode devils = B::group("devil", 40, 300);
    for (int i = 1; i <= 5; ++i)
        devils.children.push_back(B::group("devil" + std::to_string(i), 0, 90.0f * static_cast<float>(i - 1),
                                           {b.pattern("face", 0, 0, 64, 64, 16), b.gauge("HP", kCellGreen, 70, 24, 200, 16)}));
    top.push_back(devils);
    HudNode ghosts = B::group("ghost", 40, 300);
    for (int i = 1; i <= 6; ++i)
        ghosts.children.push_back(B::group("ghost" + std::to_string(i), 0, 90.0f * static_cast<float>(i - 1),
                                           {b.pattern("face", 0, 0, 64, 64, 16), b.number("count", 70, 16, 2)}));
    top.push_back(ghosts);

    addCockpitSkillParts(b, top, b.number("Lv", 520, 26, 2));
    top.push_back(b.cell("guid", kCellCyan, 40, 20, 200, 30));
    top.push_back(b.cell("key assign", kCellWhite, 1700, 980, 180, 60));
    top.push_back(b.cell("map", kCellBlue, 1600, 700, 200, 200));
    top.push_back(b.cell("1more", kCellYellow, 600, 900, 120, 60));
    return b.build(top);
}

// A layout built from a plan on a block in memory, with a screen's callback
// and the work it is given; destroyed with the holder. Textures are those
// the layout draws from (none for the headless tests).
struct LayoutOnWork {
    std::vector<std::uint8_t> bytes;
    TiLayout* layout = nullptr;

    LayoutOnWork(const TiLayoutPlan& plan, TiScreenCallback callback, const void* work,
                 GptTexture* const* textures = nullptr)
        : bytes(buildTiLayout(plan))
    {
        const TiBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size()), textures ? 1u : 0u, textures};
        layout = tiCreateLayoutOnBlock(block, 0, callback, reinterpret_cast<std::intptr_t>(work));
    }
    ~LayoutOnWork() { tiDestroyLayout(layout); }
    LayoutOnWork(const LayoutOnWork&) = delete;
    LayoutOnWork& operator=(const LayoutOnWork&) = delete;
    // One frame of the layout.
    void frame() const
    {
        tiLayoutUpdate(layout);
        tiLayoutAdvance(layout);
    }
};

// The battle menu: the ring's eight slots around the centre and the cursor light.
inline TiLayoutPlan battleMenuLayoutPlan()
{
    HudLayoutBuilder b;
    HudNode ring = HudLayoutBuilder::group("menu_list", 0, 0);
    // Slot k sits where its offset puts it: the centre, then alternately left and right.
    const float slotX[8] = {900, 760, 1040, 620, 1180, 480, 1320, 340};
    const float slotY[8] = {420, 450, 450, 480, 480, 510, 510, 540};
    for (int k = 1; k <= 8; ++k)
        ring.children.push_back(b.pattern(std::to_string(k), slotX[k - 1], slotY[k - 1], 120, 120, 8));
    return b.build({ring, b.pattern("corsol_light", 890, 410, 140, 10, 8)});
}

// What a number part holds and how full a gauge part is (-1 for a part of
// neither kind), read from the part's own parameters.
inline std::int64_t partNumber(TiPart* part)
{
    const std::uint8_t* params = tiGetPartParams(part);
    return params != nullptr ? static_cast<std::int64_t>(bytes::load_le64(params + 152)) : -1;
}
inline float partGaugeFill(TiPart* part)
{
    const std::uint8_t* params = tiGetPartParams(part);
    return params != nullptr ? ti::f32(params, 8) : -1.0f;
}

// The patterns a pattern part shows, one bit a pattern.
inline std::uint64_t partPatterns(const TiPart* part)
{
    return *static_cast<const std::uint64_t*>(part->kindWork);
}

// A popup's layout of plain groups with those names.
inline TiLayoutPlan popupPartsPlan(std::initializer_list<const char*> parts)
{
    TiLayoutPlan plan;
    for (const char* name : parts)
        plan.part(name);
    return plan;
}

// A damage number: the number "damage" (six digits) over its label "text"
// (two patterns). Both parts play animation 0, red, or animation 1, yellow,
// each 30 frames long.
inline TiLayoutPlan damagePopupLayoutPlan()
{
    HudLayoutBuilder b;
    HudNode number = b.number("damage", 0, 0, 6);
    HudNode label = b.pattern("text", 0, -40, 96, 32, 2);
    TiLayoutPlan plan = b.build({number, label});
    TiAnimBlockPlan animation;
    animation.channels = tiPartChannels();
    TiAnimationPlan red, yellow;
    red.tracks.resize(4);
    red.tracks[3].keys = {tiKey(0, 1, 0, 0), tiKey(30, 1, 0, 0)};
    yellow.tracks.resize(5);
    yellow.tracks[3].keys = {tiKey(0, 1, 1, 0), tiKey(30, 1, 1, 0)};
    yellow.tracks[4].keys = {tiKey(0, 1), tiKey(30, 1)};
    animation.animations = {red, yellow};
    for (TiPartPlan& part : plan.parts)
        part.animation = animation;
    return plan;
}

// The result screen of a trip: the six values' gains and totals ("Exp"),
// the money, and with the boss layout the next date and the damage in four
// groups of three digits, with the dummy layout the score icon.
inline TiLayoutPlan resultLayoutPlan(bool bossLayout, bool dummyLayout)
{
    HudLayoutBuilder b;
    using B = HudLayoutBuilder;
    std::vector<HudNode> top;
    HudNode exp = B::group("Exp", 200, 200);
    const char* rows[6] = {"fight", "magic", "technique", "sence", "reaction", "charm"};
    for (int i = 0; i < 6; ++i)
        exp.children.push_back(B::group(rows[i], 0, 60.0f * static_cast<float>(i),
                                        {b.number("getexp_number", 0, 0, 4), b.number("exp_number", 200, 0, 4)}));
    top.push_back(exp);
    top.push_back(B::group("money", 200, 600,
                           {B::group("getmoney", 0, 0, {b.number("getmoney_number", 0, 0, 7)}),
                            B::group("Possession_money", 0, 60, {b.number("money_number", 0, 0, 7)})}));
    if (bossLayout) {
        top.push_back(B::group("nextPeriod", 900, 200,
                               {b.number("number1", 0, 0, 2), b.pattern("Cycles", 60, 0, 64, 32, 2),
                                b.number("number2", 140, 0, 2), b.pattern("Days", 200, 0, 64, 32, 2)}));
        HudNode digits = B::group("damage_number", 0, 0);
        for (int g = 4; g >= 1; --g) {
            const float x = static_cast<float>(4 - g) * 100.0f;
            digits.children.push_back(b.number("number" + std::to_string(g), x, 0, 3));
            if (g > 1)
                digits.children.push_back(b.cell("Unit" + std::to_string(g - 1), kCellYellow, x + 70, 10, 16, 16));
        }
        top.push_back(B::group("damage", 900, 400, {digits}));
    }
    if (dummyLayout)
        top.push_back(B::group("score", 900, 200, {b.pattern("icon", 0, 0, 64, 64, 5)}));
    return b.build(top);
}

// The progress map of the boss trips' loading screen and of part 82: the
// floor's pattern, the six blocks, the area numbers, the marker, the ring
// marks of the revives and their count, the area points with their gauge,
// and the marker's two animations.
inline TiLayoutPlan progressLayoutPlan()
{
    HudLayoutBuilder b;
    using B = HudLayoutBuilder;
    std::vector<HudNode> top;
    top.push_back(b.pattern("floor", 40, 40, 128, 64, 6));
    HudNode map = B::group("map", 400, 300);
    for (int d = 1; d <= 6; ++d)
        map.children.push_back(b.pattern("block" + std::to_string(d), 180.0f * static_cast<float>(d - 1), 0, 160, 160, 2));
    top.push_back(map);
    top.push_back(B::group("areanumber", 1600, 40, {b.number("1", 0, 0, 1), b.number("2", 60, 0, 1)}));
    top.push_back(b.pattern("toriicon", 0, 0, 64, 64, 2));
    HudNode rings = B::group("yubiwa_gage", 1500, 900);
    for (int i = 1; i <= 5; ++i)
        rings.children.push_back(b.cell(std::to_string(i), kCellYellow, 40.0f * static_cast<float>(i - 1), 0, 32, 32));
    top.push_back(rings);
    top.push_back(B::group("remains_text", 1500, 960, {b.number("number", 0, 0, 1), b.pattern("text", 40, 0, 96, 32, 2)}));
    // The area points and their gauge of five pieces (part 82).
    HudNode gauge = B::group("gauge", 0, 40);
    for (int i = 1; i <= 5; ++i)
        gauge.children.push_back(b.cell(std::to_string(i), kCellGreen, 40.0f * static_cast<float>(i - 1), 0, 32, 16));
    top.push_back(B::group("areaHP", 1500, 120,
                           {B::group("number", 0, 0, {b.number("1", 0, 0, 2), b.number("2", 80, 0, 2)}), gauge}));
    for (const char* hidden : {"toriicon_anime", "gabu_anime"})
        top.push_back(b.cell(hidden, kCellRed, 0, 0, 32, 32));
    return b.build(top);
}

// A layout container that carries the texture "hud" its parts draw from
// (those of the other containers draw nothing but their texts).
inline std::vector<std::uint8_t> hudContainer(const std::string& name, const TiLayoutPlan& plan)
{
    TidFileLayout texture;
    texture.argb = true;
    TidTextureLayout sheet;
    sheet.name = "hud";
    sheet.width = 256;
    sheet.height = 128;
    for (std::uint32_t pixel : hudTexturePixels()) {
        const auto byte = [pixel](int shift) { return static_cast<std::uint8_t>(pixel >> shift); };
        sheet.pixels.insert(sheet.pixels.end(), {byte(24), byte(0), byte(8), byte(16)});
    }
    texture.textures = {sheet};
    Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", buildTiLayout(plan));
    w.addFile("hud.tid", buildTid(texture));
    return w.build();
}

// The cockpit as the game's archives carry it: the skill list, its tabs and
// the skill's information rest beyond the right edge (animation 0), slide
// in over 10 frames when the HUD opens the list (animation 1) and back out
// when it closes it (animation 2).
inline TiLayoutPlan cockpitWithSkillListSlide(TiLayoutPlan plan)
{
    constexpr float kOut = 800.0f;
    constexpr std::int32_t kFrames = 10;
    for (TiPartPlan& part : plan.parts) {
        if (part.parent != -1 || (part.name != "skill_list" && part.name != "category" && part.name != "information"))
            continue;
        TiAnimBlockPlan block;
        block.channels = tiPartChannels();
        block.animations.resize(3);
        for (TiAnimationPlan& animation : block.animations)
            animation.tracks.resize(1);
        block.animations[0].tracks[0].keys = {tiKey(0, part.x + kOut, part.y)};
        block.animations[1].tracks[0].keys = {tiKey(0, part.x + kOut, part.y), tiKey(kFrames, part.x, part.y)};
        block.animations[2].tracks[0].keys = {tiKey(0, part.x, part.y), tiKey(kFrames, part.x + kOut, part.y)};
        part.animation = block;
    }
    return plan;
}

// Every layout the dungeon part opens, as GAME archive files (path to
// container bytes): the cockpit HUD of both kinds (its skill list sliding)
// and the battle menu (with their texture), the damage numbers of both
// sides and the other popups, the end banners and the result screens of
// every layout (with their texture), both loading screens (the progress map
// with its texture), the skill information popups, the character screens
// (the battle menu opens the status screen), and the town that a run of the
// town's kinds returns to.
inline std::map<std::string, std::vector<std::uint8_t>> dungeonLayoutFiles()
{
    using systemlayouts::container;
    const std::string gui = "vorlanth/TI_GUI/";
    std::map<std::string, std::vector<std::uint8_t>> files = townLayoutFiles();
    files.merge(infoPopupLayoutFiles());
    files.merge(characterScreenLayoutFiles());
    files.merge(std::map<std::string, std::vector<std::uint8_t>>{
            {gui + "battle_boss.CL3", hudContainer("battle_boss", cockpitWithSkillListSlide(cockpitLayoutPlan(true)))},
            {gui + "battle_senjin.CL3", hudContainer("battle_senjin", cockpitWithSkillListSlide(cockpitLayoutPlan(false)))},
            {gui + "battle_menu.CL3", hudContainer("battle_menu", battleMenuLayoutPlan())},
            {gui + "dmage_PC.CL3", container("dmage_PC", damagePopupLayoutPlan())},
            {gui + "dmage_EN.CL3", container("dmage_EN", damagePopupLayoutPlan())},
            {gui + "critical.CL3", container("critical", popupPartsPlan({"Block0"}))},
            {gui + "miss.CL3", container("miss", popupPartsPlan({"miss"}))},
            {gui + "1more.CL3", container("1more", popupPartsPlan({"1more"}))},
            {gui + "skillname_win.CL3", container("skillname_win", popupPartsPlan({"win", "text"}))},
            {gui + "win.CL3", container("win", popupPartsPlan({"win"}))},
            {gui + "escape.CL3", container("escape", popupPartsPlan({"escape"}))},
            {gui + "failure.CL3", container("failure", popupPartsPlan({"failure"}))},
            {gui + "result_boss.CL3", hudContainer("result_boss", resultLayoutPlan(true, false))},
            {gui + "result_mokujin.CL3", hudContainer("result_mokujin", resultLayoutPlan(false, true))},
            {gui + "result_senjin.CL3", hudContainer("result_senjin", resultLayoutPlan(false, false))},
            {gui + "loading.CL3", container("loading", popupPartsPlan({"loading"}))},
            {gui + "vorlanth_progress.CL3", hudContainer("vorlanth_progress", progressLayoutPlan())},
            {gui + "end.CL3", container("end", popupPartsPlan({"end"}))},
            {gui + "sleep.CL3", container("sleep", popupPartsPlan({"sleep"}))},
            {gui + "red.CL3", container("red", popupPartsPlan({"red"}))}});
    return files;
}

} // namespace testsupport
