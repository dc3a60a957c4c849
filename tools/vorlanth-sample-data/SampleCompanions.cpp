// The screens behind the town's "Companions" entry, over the town's sheet:
// the status (the traveller's name, hit and magic points, battle values and
// training, the picture and the skills on a page of their own), the
// equipment (four slots by name, the values with what a candidate would
// change, the storage's accessories), the item box (the bag beside the
// storage) and the details of an item both open; and the dungeon's battle
// item set, the bag the traveller carries in the valley. Parts stand where
// the screens' pointer areas are.
#include "SampleContent.h"
#include "SampleTownSheet.h"

#include <string>

#include "support/Cl3Writer.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

namespace {

using namespace townsheet;

constexpr float kWord = 2.0f;        // the size words are drawn at
constexpr std::int32_t kLabelSize = 22; // the labels' text size (about 44 units high)
constexpr std::int32_t kKeysSize = 22;

// A gauge on a framed bar, filled with the colour cell.
HudNode framedGauge(HudLayoutBuilder& b, Drawn& d, const std::string& name, int colour, float x, float y, float w,
                    float h)
{
    HudNode bar = B::node(name, kTiKindGauge, x, y, w, h);
    bar.params = testsupport::tiGaugeParams(0x1, 0, 1.0f, 0.0f);
    bar.children = {d.picture(name + " frame", kBarFrame, -6, -6, w + 12, h + 12), b.cell(name + " fill", colour, 0, 0, w, h)};
    return bar;
}

// The traveller's heart and omoi by name on a panel at (x, y), 745 x 150.
std::vector<HudNode> heartAndOmoi(Drawn& d, float x, float y)
{
    constexpr float kDigits = 48;
    const float left = d.wordWidth(kHeart, kWord) + 40;
    HudNode heartGauge = B::group("heart_gauge", x + 24, y + 18, {d.label("heart word", kHeart, 0, 0, kWord)});
    heartGauge.children.push_back(d.part("heart_symbols", kTiKindPattern, left, -4,
                                         {{heart(0), {56, 56}}, {heart(1), {56, 56}}, {heart(2), {56, 56}},
                                          {heart(3), {56, 56}}, {heart(4), {56, 56}}}));
    heartGauge.children.push_back(digits("%", left + 76, 2, 3, kDigits));
    heartGauge.children.push_back(d.label("percent word", kPercent, left + 76 + 1.5f * kDigits + 8, 0, kWord));
    HudNode omoi = B::group("omoi_gauge", x + 24, y + 82,
                            {d.label("omoi word", kOmoi, 0, 0, kWord), digits("omoi_number", left, 2, 8, kDigits)});
    return {d.picture("values panel", kPanel, x, y, 745, 150), heartGauge, omoi};
}

// A screen's title on its plate, top left.
HudNode titlePlate(Drawn& d, const std::string& name, int word)
{
    return B::group(name, 40, 30, {d.picture("title panel", kPanel, 0, 0, 520, 96), d.label("title", word, 28, 20, 2.2f)});
}

// The width of a plate that holds `text` in the keys' size: the font's
// letters are about as wide as the size they are drawn at.
float plateWidth(const std::string& text) { return 60.0f + 1.05f * static_cast<float>(kKeysSize * text.size()); }

// Keys on a plate along the bottom, named `name`.
HudNode keysPlate(Drawn& d, const std::string& name, float x, const std::string& keys)
{
    const float w = plateWidth(keys);
    return B::group(name, x, 1000,
                    {d.picture("keys panel", kPanel, 0, 0, w, 60), fixedText("keys text", 24, 6, w - 48, 40, kKeysSize, keys)});
}

// Count digits that the screen tints, `height` high.
HudNode clearCount(Drawn& d, float height)
{
    std::vector<std::pair<Piece, std::pair<float, float>>> clearDigits;
    for (int k = 0; k < 10; ++k)
        clearDigits.push_back({clearDigit(k), {height / 2.0f, height}});
    HudNode count = d.part("common_number", kTiKindNumber, 0, 0, clearDigits);
    count.w = height;
    testsupport::TiNumberPlan plan;
    plan.flags = 0x100;
    plan.digits = 2;
    count.params = testsupport::tiNumberParams(plan);
    return count;
}

// The list rows of the equipment and the item box: a parchment row, its
// chosen look, the item's picture, its name written dark and the count.
std::vector<HudNode> itemRow(Drawn& d, float w, float h)
{
    return {d.picture("frame", kLightRow, 0, 0, w, h - 4), d.part("categoryicon", kTiKindPattern, 8, 6, itemIcons(50)),
            B::text("item_name", 70, 10, w - 200, 40, 26), B::group("possession", w - 70, 8, {clearCount(d, 44)})};
}

// ---- the status ----------------------------------------------------------------------------------------------

// The skill list's page is shown by the layout's animation 1 and hidden by
// 0 (as built) and 2, the overview's windows the other way round.
void pageAnimations(TiLayoutPlan& plan)
{
    for (testsupport::TiPartPlan& part : plan.parts) {
        const bool list = part.name == "skill_list";
        if ((!list && part.name != "status_window" && part.name != "traveller values") || part.parent >= 0)
            continue;
        testsupport::TiAnimBlockPlan block;
        block.channels = testsupport::tiPartChannels();
        block.animations.resize(3);
        for (int a = 0; a < 3; ++a) {
            block.animations[a].tracks.resize(5);
            block.animations[a].tracks[4].keys = {testsupport::tiKey(0, (a == 1) == list ? 1.0f : 0.0f)};
        }
        part.animation = block;
    }
}

// A value by name with its number, `digits` digits.
HudNode namedValue(const std::string& group, const std::string& label, float x, float y, int count)
{
    return B::group(group, x, y, {fixedText(group + " name", -210, 6, 190, 40, kLabelSize, label),
                                  digits("common_number", 0, 0, count, 44)});
}

TiLayoutPlan statusPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    std::vector<HudNode> top;
    top.push_back(B::node("background", kTiGroupKind, 0, 0, 1920, 1080));
    // The name, hit points and magic points.
    HudNode points = B::group("window01", 60, 150,
                              {d.picture("panel", kPanel, 0, 0, 760, 250),
                               fixedText("name word", 40, 26, 200, 40, kLabelSize, "Name"),
                               B::text("nameplate", 200, 23, 500, 40, 26)});
    // The hit points' numbers stand in the window itself and the magic
    // points' in its "MP" group under the same names (looked up depth first,
    // the hit points' come first).
    const auto pointsRow = [&](const char* label, float y, int colour, const char* bar) {
        std::vector<HudNode> row = {fixedText(std::string(label) + " word", 40, y + 4, 80, 40, kLabelSize, label),
                                    B::group("hp_number", 330, y, {digits("common_number2", 0, 0, 4, 44)}),
                                    fixedText("slash", 430, y + 6, 30, 40, kLabelSize, "/"),
                                    B::group("hp_number_max", 460, y, {digits("common_number2", 0, 0, 4, 44)}),
                                    framedGauge(b, d, bar, colour, 580, y + 12, 150, 20)};
        return row;
    };
    for (HudNode& part : pointsRow("HP", 90, testsupport::kCellGreen, "hp_bar"))
        points.children.push_back(std::move(part));
    HudNode magic = B::group("MP", 0, 0);
    for (HudNode& part : pointsRow("MP", 166, testsupport::kCellBlue, "mp_bar")) {
        if (part.name == "mp_bar")
            points.children.push_back(std::move(part));
        else
            magic.children.push_back(std::move(part));
    }
    points.children.push_back(magic);
    // The battle values, two columns of three.
    HudNode battle = B::group("window02", 60, 420, {d.picture("panel", kPanel, 0, 0, 760, 230)});
    HudNode numbers = B::group("status_number", 0, 0);
    const char* numberNames[6] = {"atk_number", "def_number", "mat_number", "mdf_number", "spd_number", "cap_number"};
    const char* battleLabels[6] = {"ATK", "DEF", "INT", "RES", "SPD", "CAP"};
    for (int i = 0; i < 6; ++i)
        numbers.children.push_back(namedValue(numberNames[i], battleLabels[i], 250.0f + 380.0f * static_cast<float>(i / 3),
                                              26.0f + 62.0f * static_cast<float>(i % 3), 3));
    battle.children.push_back(numbers);
    // The training values.
    HudNode training = B::group("window03", 60, 670, {d.picture("panel", kPanel, 0, 0, 760, 230)});
    HudNode trained = B::group("parameter_number", 0, 0);
    const char* trainingNames[6] = {"strength_number", "mind_number",    "technique_number",
                                    "sense_number",    "agility_number", "charm_number"};
    const char* trainingLabels[6] = {"Strength", "Mind", "Technique", "Sense", "Agility", "Charm"};
    for (int i = 0; i < 6; ++i)
        trained.children.push_back(namedValue(trainingNames[i], trainingLabels[i],
                                              250.0f + 380.0f * static_cast<float>(i / 3),
                                              26.0f + 62.0f * static_cast<float>(i % 3), 4));
    training.children.push_back(trained);
    top.push_back(B::group("status_window", 0, 0, {points, battle, training}));
    // The stamina, heart and omoi, and the picture (drawn at its part's size).
    HudNode valueGroup = B::group("traveller values", 0, 0);
    valueGroup.children = travellerValues(b, d, 1270, 170);
    top.push_back(valueGroup);
    top.push_back(B::node("character", kTiGroupKind, 860, 150, 350, 700));
    top.push_back(B::group("guid", 0, 0,
                           {keysPlate(d, "keys", 60, "; : the skills   Backspace: back"),
                            B::group("guid1", 0, 0), B::group("guid2", 0, 0), B::group("guid3", 0, 0),
                            B::group("guid4", 0, 0)}));
    // The skill list's page: a backdrop over the overview, the tabs and
    // three columns of skills.
    HudNode cell = B::node("item", kTiGroupKind, 0, 0, 559, 70);
    cell.children = {d.picture("frame", kButton, 0, 0, 559, 70), d.picture("frame_select", kChosenButton, 0, 0, 559, 70),
                     d.part("icon", kTiKindPattern, 8, 8, std::vector(8, std::pair{kFeverLamp, std::pair{54.0f, 54.0f}})),
                     B::text("item_name", 70, 17, 340, 40, 26),
                     B::group("LV", 440, 12, {fixedText("level word", -50, 6, 50, 40, 24, "Lv"),
                                              digits("common_number", 0, 0, 2, 44)}),
                     fixedText("master", 490, 40, 60, 30, 20, "Master"),
                     d.picture("cursol_item", kRightArrow, -30, 11, 24, 48)};
    HudNode list1 = B::node("list1", kTiKindList, 108, 318, 1716, 640);
    testsupport::TiListPlan grid;
    grid.flags = 0x204; // columns, placed along its size
    grid.axis = 2;
    grid.visibleRows = 8;
    grid.columns = 3;
    grid.pitchX = 572;
    list1.params = testsupport::tiListParams(grid);
    list1.children = {cell, b.gauge("scroll_bar", testsupport::kCellYellow, 1725, 25, 12, 581, 1)};
    // The page covers the overview and the portrait, which the screen draws
    // at the "character" part every frame. A quad drawn at full alpha covers
    // 254 parts in 255 (its colour bytes are the floats times 254.9), so one
    // backdrop let the portrait show through faintly: two leave nothing of it.
    const Piece pageBackdrop{kPanel.u0 + 4, kPanel.v0 + 4, kPanel.u1 - 4, kPanel.v1 - 4};
    top.push_back(B::group("skill_list", 0, 0,
                           {d.picture("backdrop", pageBackdrop, 0, 0, 1920, 1080),
                            d.picture("backdrop cover", pageBackdrop, 0, 0, 1920, 1080),
                            B::group("category", 222, 180,
                                     {d.part("passive", kTiKindPattern, 0, 0,
                                             {d.word(kPassiveWord, 2.4f), d.word(kPassiveDimWord, 2.4f)}),
                                      d.part("active", kTiKindPattern, 323, 0,
                                             {d.word(kActiveWord, 2.4f), d.word(kActiveDimWord, 2.4f)})}),
                            B::group("window", 0, 0, {B::group("list", 0, 0, {list1})}),
                            keysPlate(d, "keys", 60, "Arrows: choose   J / ; : the other list   I: details   Backspace: back")}));
    // Conditions (each shown while the traveller suffers it) follow the skill list.
    HudNode conditions = B::group("condition", 1300, 440);
    for (int n = 1; n <= 7; ++n)
        conditions.children.push_back(B::group(std::to_string(n), 60.0f * static_cast<float>(n - 1), 0,
                                               {d.part("icon", kTiKindPattern, 0, 0,
                                                       std::vector(6, std::pair{kRevengeLamp, std::pair{48.0f, 48.0f}})),
                                                digits("common_number2", 4, 50, 2, 28)}));
    top.push_back(conditions);
    top.push_back(B::group("guid_skill", 0, 0, {B::group("guid1", 0, 0), B::group("guid2", 0, 0)}));
    top.push_back(B::group("midashi_bg", 40, 30,
                           {d.picture("title panel", kPanel, 0, 0, 520, 96),
                            d.part("titletext", kTiKindPattern, 28, 20, {d.word(kStatusWord, 2.2f), d.word(kSkillsWord, 2.2f)})}));
    TiLayoutPlan plan = b.build(top);
    d.bind(plan);
    pageAnimations(plan);
    return plan;
}

// ---- the equipment -------------------------------------------------------------------------------------------

TiLayoutPlan equipmentPlan(const std::vector<int>& widths)
{
    const std::string kEquipmentKeys = "Up / Down: choose   Return: decide   Backspace: back";
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    std::vector<HudNode> top;
    top.push_back(titlePlate(d, "title", kEquipmentWord));
    for (HudNode& part : heartAndOmoi(d, 1107, 40))
        top.push_back(std::move(part));
    top.push_back(B::node("character", kTiGroupKind, 790, 300, 280, 560));
    // The four slots at the slots' pointer rows: the chosen one's frame, the
    // slot's name beside it, the item worn (or "empty") and the pointer.
    HudNode backgrounds = B::group("bg", 0, 0);
    HudNode window01 = B::group("window01", 0, 0);
    const char* slots[4] = {"head", "neck", "hand_R", "hand_L"};
    const char* slotNames[4] = {"Head", "Neck", "Right hand", "Left hand"};
    for (int i = 0; i < 4; ++i) {
        const float y = 225.0f + 52.0f * static_cast<float>(i);
        window01.children.push_back(d.picture("slot frame " + std::to_string(i + 1), kButton, 267, y, 475, 50));
        window01.children.push_back(fixedText("slot name " + std::to_string(i + 1), 20, y + 4, 240, 40, kLabelSize,
                                              slotNames[i]));
        backgrounds.children.push_back(d.picture(std::to_string(i + 1), kChosenButton, 267, y, 475, 50));
    }
    window01.children.push_back(backgrounds);
    for (int i = 0; i < 4; ++i) {
        const float y = 225.0f + 52.0f * static_cast<float>(i);
        window01.children.push_back(B::group(slots[i], 267, y,
                                             {B::text("itemname", 44, 4, 420, 40, kLabelSize),
                                              d.picture("cursol", kRightArrow, 10, 1, 24, 48)}));
    }
    // The six values; while a candidate is chosen, the value it would give
    // (tinted up or down) and an arrow.
    HudNode values = B::group("window02", 40, 460, {d.picture("values panel", kPanel, 0, 0, 700, 300)});
    HudNode numbers = B::group("status_number", 0, 0), arrows = B::group("arrow", 0, 0);
    const char* names[6] = {"atk", "def", "mat", "mdf", "spd", "cap"};
    const char* labels[6] = {"ATK", "DEF", "INT", "RES", "SPD", "CAP"};
    for (int i = 0; i < 6; ++i) {
        const float x = 160.0f + 340.0f * static_cast<float>(i / 3), y = 40.0f + 80.0f * static_cast<float>(i % 3);
        numbers.children.push_back(B::group(std::string(names[i]) + "_number", x, y,
                                            {fixedText("name", -130, 4, 110, 40, kLabelSize, labels[i]),
                                             digits("common_number", 0, 0, 3, 48)}));
        arrows.children.push_back(B::group(std::to_string(i + 1), x + 84, y + 6,
                                           {d.picture("up", kUpArrow, 0, 0, 36, 36), d.picture("down", kDownArrow, 0, 0, 36, 36)}));
    }
    values.children.push_back(B::group("status_bar", 0, 0));
    values.children.push_back(numbers);
    values.children.push_back(arrows);
    HudNode description = B::group("window03", 40, 900,
                                   {d.picture("panel", kPanel, 0, 0, 1030, 70), B::text("text", 24, 12, 980, 40, kLabelSize)});
    top.push_back(B::group("status_window", 0, 0, {window01, values, description}));
    // The storage's candidates for the chosen slot.
    HudNode item = B::node("item", kTiGroupKind, 0, 0, 745, 73);
    item.children = itemRow(d, 745, 73);
    // Its picture by the slot the item is worn in: the head, the neck, a hand.
    item.children[1] = d.part("categoryicon", kTiKindPattern, 8, 6,
                              {{itemPicture(kCapPicture), {50, 50}},
                               {itemPicture(kPendantPicture), {50, 50}},
                               {itemPicture(kRingPicture), {50, 50}}});
    item.children.insert(item.children.begin() + 1, d.picture("frame_select", kLightChosenRow, 0, 0, 745, 69));
    item.children.push_back(d.label("Eicon", kWornWord, 560, 14, 1.4f));
    item.children.push_back(B::group("cursol_item", -34, 10, {d.picture("cursolicon", kRightArrow, 0, 0, 24, 48)}));
    const std::vector<std::pair<Piece, std::pair<float, float>>> slotIcons = {
        {itemPicture(kCapPicture), {60, 60}},
        {itemPicture(kPendantPicture), {60, 60}},
        {itemPicture(kRingPicture), {60, 60}},
        {itemPicture(kRingPicture), {60, 60}}};
    top.push_back(B::group("list", 0, 0,
                           {d.picture("window", kPanel, 1080, 240, 810, 730),
                            B::group("category", 1107, 260,
                                     {d.part("category_icon", kTiKindPattern, 0, 0, slotIcons),
                                      d.part("category_text", kTiKindPattern, 76, 8,
                                             {d.word(kHeadWord, kWord), d.word(kNeckWord, kWord),
                                              d.word(kRightHandWord, kWord), d.word(kLeftHandWord, kWord)})}),
                            B::group("list window", 0, 0, {verticalList("list", 1107, 357, 745, 584, 8, item)})}));
    top.push_back(b.gauge("scroll_bar", testsupport::kCellYellow, 1865, 388, 12, 516, 1));
    top.push_back(B::group("guid", 0, 0,
                           {keysPlate(d, "keys", 40, kEquipmentKeys),
                            keysPlate(d, "guid2", 70 + plateWidth(kEquipmentKeys), "I: details"),
                            keysPlate(d, "guid3", 70 + plateWidth(kEquipmentKeys), "Space: take off")}));
    TiLayoutPlan plan = b.build(top);
    d.bind(plan);
    return plan;
}

// ---- the item box --------------------------------------------------------------------------------------------

HudNode itemBoxRow(Drawn& d, float w, bool bag)
{
    HudNode item = B::node("item", kTiGroupKind, 0, 0, w, 70);
    item.children = itemRow(d, w, 70);
    if (bag) {
        // The bag's picture sits in a group of its own, over an empty place.
        HudNode picture = item.children[1];
        picture.x = 0;
        picture.y = 0;
        item.children[1] = d.picture("empty", Piece{kPanel.u0 + 4, kPanel.v0 + 4, kPanel.u0 + 40, kPanel.v0 + 40}, 8, 6, 50, 50);
        item.children.insert(item.children.begin() + 1, B::group("icon", 8, 6, {picture}));
    }
    item.children.push_back(B::group("frame_select", 0, 0, {d.picture("selectframe", kLightChosenRow, 0, 0, w, 66)}));
    // The chosen look goes under the picture and the words.
    HudNode chosen = item.children.back();
    item.children.pop_back();
    item.children.insert(item.children.begin() + 1, chosen);
    item.children.push_back(B::group("cursol_item", -34, 10, {d.picture("cursolicon", kRightArrow, 0, 0, 24, 48)}));
    return item;
}

TiLayoutPlan itemBoxPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    std::vector<HudNode> top;
    // The title: the pouch and the screen's name on a plate.
    top.push_back(B::group("category", 40, 30,
                           {d.picture("title panel", kPanel, 0, 0, 520, 96),
                            B::group("base", 24, 18,
                                     {d.part("category_icon", kTiKindPattern, 0, 0, {{itemPicture(kPouchPicture), {60, 60}}}),
                                      d.part("category_text", kTiKindPattern, 80, 2, {d.word(kItemBoxWord, 2.2f)})})}));
    for (HudNode& part : heartAndOmoi(d, 1107, 40))
        top.push_back(std::move(part));
    top.push_back(B::group("status_window", 0, 0,
                           {d.picture("window", kPanel, 120, 254, 740, 606),
                            fixedText("heading", 150, 196, 400, 40, kLabelSize, "The bag"),
                            verticalList("list1", 146, 274, 653, 576, 8, itemBoxRow(d, 653, true)),
                            b.gauge("scroll_bar", testsupport::kCellYellow, 818, 306, 12, 511, 1),
                            B::group("window02", 120, 880,
                                     {d.picture("panel", kPanel, 0, 0, 740, 90), B::text("text", 24, 20, 690, 40, kLabelSize)})}));
    top.push_back(B::group("list window", 0, 0,
                           {d.picture("window", kPanel, 1090, 318, 800, 632),
                            fixedText("heading", 1120, 260, 400, 40, kLabelSize, "The storage"),
                            verticalList("list", 1113, 357, 744, 592, 8, itemBoxRow(d, 744, false)),
                            b.gauge("scroll_bar", testsupport::kCellYellow, 1860, 393, 12, 508, 1)}));
    top.push_back(B::group("windowselect", 0, 0));
    // The keys of each state, where the screen shows them: "back" on the
    // right, what Return does on the left and the other keys beside it.
    HudNode guides = B::group("guid", 0, 0);
    const std::string back = "Backspace: back", toStorage = "Return: to the storage", toBag = "Return: to the bag";
    const std::string more = "Space: the whole stack   I: details";
    guides.children.push_back(keysPlate(d, "guid2", 1880 - plateWidth(back), back));
    guides.children.push_back(keysPlate(d, "guid3", 40, toStorage));
    guides.children.push_back(keysPlate(d, "guid4", 70 + plateWidth(toStorage), more));
    guides.children.push_back(keysPlate(d, "guid5", 40, toBag));
    guides.children.push_back(keysPlate(d, "guid6", 70 + plateWidth(toStorage), more));
    guides.children.push_back(keysPlate(d, "guid7", 40, "Left / Right: a side   Return: open the bag   Backspace: back"));
    guides.children.push_back(keysPlate(d, "guid8", 40, "Left / Right: a side   Return: open the storage   Backspace: back"));
    top.push_back(guides);
    TiLayoutPlan plan = b.build(top);
    d.bind(plan);
    return plan;
}

// ---- the dungeon's battle item set ---------------------------------------------------------------------------

// The bag's list on the left, below the cockpit's gauges; the chosen item's
// description on a panel to the right; once an item is taken its two
// actions (use, throw away) below it (the layout's animation 1 shows them, 0
// hides them again, as built). The list's rows and the actions stand where
// the screen finds the pointer: rows 61 high, 73 apart from (144, 276), the
// actions 522 x 86 from (1218, 628), 143 apart.
TiLayoutPlan battleItemSetPlan(const std::vector<int>& widths)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    std::vector<HudNode> top;
    top.push_back(B::group("status_window", 0, 0,
                           {d.picture("window", kPanel, 120, 270, 740, 590),
                            verticalList("list1", 144, 276, 653, 584, 8, itemBoxRow(d, 653, true)),
                            b.gauge("scroll_bar", testsupport::kCellYellow, 818, 306, 12, 511, 1),
                            B::group("window02", 920, 300,
                                     {d.picture("panel", kPanel, 0, 0, 960, 100), B::text("text", 24, 30, 910, 40, kLabelSize)})}));
    HudNode menu = B::group("menu", 0, 0);
    for (int entry = 1; entry <= 2; ++entry)
        menu.children.push_back(B::group(std::to_string(entry), 1218, 628.0f + 143.0f * static_cast<float>(entry - 1),
                                         {d.picture("base", kButton, 0, 0, 522, 86),
                                          d.picture("select_flame", kChosenButton, 0, 0, 522, 86),
                                          d.picture("cursol", kRightArrow, -40, 19, 24, 48),
                                          B::text("text", 48, 22, 440, 40, kLabelSize)}));
    top.push_back(menu);
    // Left of the cockpit's own keys.
    top.push_back(B::group("guid", 0, 0, {keysPlate(d, "guid2", 120, "Return: take it   Backspace: back")}));
    TiLayoutPlan plan = b.build(top);
    d.bind(plan);
    for (TiPartPlan& part : plan.parts) {
        if (part.name != "menu" || part.parent >= 0)
            continue;
        testsupport::TiAnimBlockPlan block;
        block.channels = testsupport::tiPartChannels();
        block.animations.resize(2);
        for (int a = 0; a < 2; ++a) {
            block.animations[a].tracks.resize(5);
            block.animations[a].tracks[4].keys = {testsupport::tiKey(0, a == 1 ? 1.0f : 0.0f)};
        }
        part.animation = block;
    }
    return plan;
}

// ---- the item information popups ------------------------------------------------------------------------------

// The details of an item (`accessory`: with the six values it gives): its
// picture, name and description on a panel; the keys below.
TiLayoutPlan itemInformationPlan(const std::vector<int>& widths, bool accessory)
{
    HudLayoutBuilder b("town");
    Drawn d;
    d.widths = &widths;
    // The accessory popup's pictures: head, neck, right (or either) hand, left
    // hand; the item popup's: an item, head, neck, hand, four materials, a
    // present and a material.
    std::vector<std::pair<Piece, std::pair<float, float>>> icons;
    const std::vector<int> pictures =
        accessory ? std::vector<int>{kCapPicture, kPendantPicture, kRingPicture, kRingPicture}
                  : std::vector<int>{kHerbPicture,  kCapPicture,   kPendantPicture, kRingPicture, kPouchPicture,
                                     kPouchPicture, kPouchPicture, kPouchPicture,   kGiftPicture, kPouchPicture};
    for (int picture : pictures)
        icons.push_back({itemPicture(picture), {80, 80}});
    const float height = accessory ? 420.0f : 300.0f;
    constexpr float kWidth = 880;
    HudNode popup = B::group("popup", 520, accessory ? 300.0f : 360.0f,
                             {d.picture("panel", kPanel, 0, 0, kWidth, height), d.part("icon", kTiKindPattern, 40, 40, icons),
                              B::text("name", 140, 53, 700, 40, 26), B::text("text", 40, 150, 800, 40, kLabelSize)});
    if (accessory) {
        HudNode values = B::group("paramater", 0, 0);
        const char* names[6] = {"ATK", "DEF", "CAP", "INT", "RES", "SPD"};
        for (int i = 0; i < 6; ++i) {
            const float x = 150.0f + 240.0f * static_cast<float>(i % 3), y = 240.0f + 70.0f * static_cast<float>(i / 3);
            values.children.push_back(B::group(names[i], x, y,
                                               {fixedText("name", -110, 4, 100, 40, kLabelSize, names[i]),
                                                digits("common_number", 0, 0, 3, 48)}));
        }
        popup.children.push_back(values);
    }
    const std::string keys = "Backspace: close";
    popup.children.push_back(keysPlate(d, "keys", kWidth - plateWidth(keys), keys));
    popup.children.back().y = height + 10;
    TiLayoutPlan plan = b.build({popup});
    d.bind(plan);
    return plan;
}

std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan, const std::vector<std::uint8_t>& sheet)
{
    testsupport::Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", testsupport::buildTiLayout(plan));
    w.addFile("town.tid", sheet);
    return w.build();
}

} // namespace

void addCompanionScreens(ArchiveFiles& game, std::map<int, std::string>& texts, const std::vector<int>& widths,
                         const std::vector<std::uint8_t>& sheet)
{
    game["vorlanth/TI_GUI/status.CL3"] = container("status", statusPlan(widths), sheet);
    game["vorlanth/TI_GUI/acc_set.CL3"] = container("acc_set", equipmentPlan(widths), sheet);
    game["vorlanth/TI_GUI/itemset.CL3"] = container("itemset", itemBoxPlan(widths), sheet);
    game["vorlanth/TI_GUI/itemset_battle.CL3"] = container("itemset_battle", battleItemSetPlan(widths), sheet);
    game["vorlanth/TI_GUI/item_information.CL3"] = container("item_information", itemInformationPlan(widths, false), sheet);
    game["vorlanth/TI_GUI/acc_information.CL3"] = container("acc_information", itemInformationPlan(widths, true), sheet);
    const std::map<int, std::string> words = {
        // The equipment's slots and its first row.
        {264, "(empty)"},
        {195, "Take it off"},
        {198, "(nothing worn)"},
        {779, "Your capacity no longer carries every companion: some go back."},
        // The item box's refusals and number titles.
        {718, "The storage holds no more of it."},
        {719, "The bag holds no more of it."},
        {720, "The bag is full."},
        {721, "The storage is full."},
        {755, "How many go into the storage?"},
        {756, "How many go into the bag?"},
        // The battle item set's two actions, and the log's line when an item
        // is thrown away (its name given twice).
        {193, "Use"},
        {197, "Throw away"},
        {333, "The %s was thrown away."},
    };
    for (const auto& [number, text] : words)
        texts[number] = text;
}

} // namespace sampledata
