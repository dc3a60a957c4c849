/*
 * Draws the training screen from the open StrengthWork. strengthAttachPanels looks up the layout
 * parts, takes their list controls and hooks one callback to each part; it has to run before the
 * fill functions, which write into those lists. On an update message a callback fetches the work
 * through strengthGetWork, compares the character's committed values with the staged ones of the
 * growth module, and sets texts, numbers, colours and visibility. Input and state changes are left
 * to the state machine in Strength.cpp, which calls back here to refill rows, skill lists and
 * range grids. The callbacks mostly read the work, but the overview cells and grid dots advance a
 * draw index in it and so depend on being called in order.
 */
#include "GameLayer/training/StrengthPanels.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/training/Strength.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"

namespace {

// Skill record fields the panels show besides the grid's.
constexpr std::size_t kNameAt = 0, kNameLength = 32;
// Offsets and lengths inside the skill record: the name takes 0 to 31 and the description follows
// directly, from 32 to 159.
constexpr std::size_t kDescriptionAt = 32, kDescriptionLength = 128;
constexpr std::size_t kEffectAt = 488, kTextLength = 64;
// kTextStatusNames and kTextStatusHelp each start a run of eight texts in status order, so status
// 3 uses texts 569 and 743.
constexpr std::int32_t kTextStatusNames = 566, kTextSkillHelp = 575, kTextOverviewHelp = 576;
constexpr std::int32_t kTextStatusHelp = 740;
constexpr float kDotOffsetY = -32.0f;

// Row name colours.
constexpr int kColourNormal = 29, kColourImpossible = 35, kColourOwned = 34, kColourStaged = 33;
constexpr int kColourPrerequisiteOwned = 39, kColourLocked = 30;

struct Colour {
    float r, g, b;
};
constexpr Colour kWhite = {1.0f, 1.0f, 1.0f};
constexpr Colour kGrey = {0.5f, 0.5f, 0.5f};
// kRaised marks a staged value above the committed one. kShort and kCovers colour an amount of
// points that is too small, or large enough, for the selected step.
constexpr Colour kRaised = {0.0f, 0.8235294f, 1.0f};
constexpr Colour kShort = {1.0f, 0.11372549f, 0.11372549f};
constexpr Colour kCovers = {1.0f, 0.58431375f, 0.09411765f};

// The order is that of the cost and point arrays: index j means the same parameter in all of them,
// so these names cannot be reordered alone.
constexpr const char* kCostParts[6] = {"strength_number", "mind_number",  "technique_number",
                                       "charm_number",    "sense_number", "agility_number"};
// Indexed by character id; headerCallback checks the id against the 12 entries and falls back to
// pattern 0.
constexpr std::int32_t kFacePatterns[12] = {0, 9, 5, 1, 4, 0, 2, 3, 6, 7, 8, 9};

// The open screen's work, which every callback draws from.
StrengthWork* current() { return strengthGetWork(); }

void setColour(TiPart* part, const Colour& colour) { tiSetPartColor(part, colour.r, colour.g, colour.b); }

// Uses text window 0. List rows, which need a window each, call tiSetPartText with their own
// number instead.
void strengthPanelsSetText(TiPart* part, const std::string& text) { tiSetPartText(part, text.c_str(), 0); }

// Without a player this gives 0, which learningCosts accepts as a character id; the costs then
// come from the column of character 0.
std::int32_t chrId()
{
    const PC_CHR* player = chrGetPlayer();
    return player != nullptr ? player->GetChrId() : 0;
}

// The six costs of the player's character in a learning row.
void learningCosts(int learning, std::int16_t out[6])
{
    const std::int32_t id = chrId();
    const LearningRow& row = growthLearnRow(learning);
    // A character id outside the table gives six zero costs, which showCosts draws as "none"
    // rather than as numbers.
    for (int j = 0; j < 6; ++j)
        out[j] = id >= 0 && id < LearningRow::kCharacterIds ? row.costs[id][j] : 0;
}

// The staged value a status row prices its next step by: HP as the low 32
// bits of the staged maximum.
std::int64_t stagedForStep(std::int32_t status)
{
    const std::int64_t value = growthGetValue(status, false);
    // Only status 0 is cut to 32 bits: a staged maximum of 4294967301 looks up its row as 5, while
    // the other statuses use their full value.
    return status == 0 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(value)) : value;
}

void statusCosts(std::int32_t status, std::int16_t out[6])
{
    // Growth rows number the statuses from 1, so status 3 reads row group 4. The lookup uses the
    // staged value, so the cost shown is that of the step after those already staged.
    const GrowthRow& row = growthRow(status + 1, stagedForStep(status));
    for (int j = 0; j < 6; ++j)
        out[j] = static_cast<std::int16_t>(row.costs[j]);
}

// Read-only twin of tabCursor in Strength.cpp. Both must choose the same cursor for a tab, or the
// highlighted row would differ from the one that input acts on.
const MenuCursor& strengthPanelsTabCursor(const StrengthWork* work)
{
    switch (work->tab) {
    case kStrengthTabPassive: return work->passiveCursor;
    case kStrengthTabActive: return work->activeCursor;
    default: return work->statusCursor;
    }
}

// The result counts from 0: top 3 with row 2 is entry 5. The growth key functions take it as it
// is, while strengthNextStep and strengthCurrentStep need 1 added.
std::int32_t selectedEntry(const StrengthWork* work)
{
    const MenuCursor& cursor = strengthPanelsTabCursor(work);
    return cursor.top + cursor.row;
}

std::int32_t strengthPanelsTabCount(const StrengthWork* work)
{
    return work->tab == kStrengthTabStatus ? kStrengthStatuses : growthKeyCount(work->tab);
}

SkillRecord skillOfLearning(int learning) { return skillGetRecord(growthLearnRow(learning).skill); }

// Looks at the character alone, so a staged skill does not count as owned until it has been
// committed.
bool playerOwns(int learning)
{
    const PC_CHR* player = chrGetPlayer();
    return player != nullptr && player->HasSkill(growthLearnRow(learning).skill);
}

// ---- rows ----------------------------------------------------------------------------------------------

std::int32_t skillNameColour(int learning, int status)
{
    switch (status) {
    case 0:
        // A skill that replaces no other has no prerequisite to point out. Otherwise the colour
        // tells whether the prerequisite is itself still staged or already owned.
        if (skillOfLearning(learning).replacedId() == 0)
            return kColourNormal;
        return growthPrereqQueued(learning) ? kColourStaged : kColourPrerequisiteOwned;
    case 1: return kColourOwned;
    case 2: return kColourImpossible;
    case 3: return kColourStaged;
    default: return kColourLocked;
    }
}

// Draws six costs into one row. A cost of 0 or less, or a hidden row, swaps the number for the
// "none" part, so exactly one of the two is visible for each parameter.
void showCosts(TiPart* row, const std::int16_t costs[6], bool hidden)
{
    TiPart* group = tiFindPart(row, "parameter_number");
    for (int j = 0; j < 6; ++j) {
        TiPart* cost = tiFindPart(group, kCostParts[j]);
        const bool none = hidden || costs[j] <= 0;
        TiPart* number = tiFindPart(cost, "common_number");
        tiShowPartIf(number, !none);
        tiShowPartIf(tiFindPart(cost, "none"), none);
        if (!none)
            layoutSetNumber(number, costs[j]);
    }
}

// Redraws one row of the list from the StrengthRowData that strengthFillRows stored in its item.
// The costs and the name come from that item, but trainability, ownership and staging are asked
// for anew on each update.
std::int32_t rowCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                         std::int32_t drawnRow)
{
    if (message != kTiMsgUpdate || current() == nullptr || item == nullptr)
        return 0;
    const auto* data = static_cast<const StrengthRowData*>(item);
    const StrengthWork* work = current();
    // Rows past the end of a short list show nothing.
    if (data->entry >= strengthPanelsTabCount(work)) {
        tiHidePart(part);
        return 0;
    }
    tiShowPart(part);
    const bool statusTab = work->tab == kStrengthTabStatus;
    bool dimmed = false;
    std::int32_t nameColour = kColourNormal;
    std::int32_t status = 0;
    SkillRecord skill = skillOfLearning(data->learning);
    if (statusTab) {
        const bool trainable = growthCanTrain(data->entry, growthGetValue(data->entry, false), true);
        dimmed = !trainable;
        nameColour = trainable ? kColourNormal : kColourImpossible;
    } else {
        status = growthLearnStatus(data->learning);
        // Statuses 2 and 4 are the ones the player cannot act on and are greyed. Owned and staged
        // rows, 1 and 3, keep full brightness but have their costs hidden further down.
        dimmed = status == 2 || status == 4;
        nameColour = skillNameColour(data->learning, status);
    }
    for (const char* name : {"name_block", "item_name", "parameter_number", "skill_icon", "master", "Lv"})
        setColour(tiFindPart(part, name), dimmed ? kGrey : kWhite);
    char text[96];
    // The colour travels inside the text as a prefix. With a two-digit colour it takes 10
    // characters, and the row text at most 63, so 96 leaves room for both and the terminator.
    std::snprintf(text, sizeof text, "#Color[%d]%s", nameColour, data->text);
    // Each drawn row has its own text window.
    tiSetPartText(tiFindPart(part, "item_name"), text, drawnRow);
    showCosts(part, data->costs, !statusTab && (status == 1 || status == 3));
    const bool selected = data->row == strengthPanelsTabCursor(work).row;
    tiShowPartIf(tiFindPart(part, "cursol"), selected);
    tiShowPartIf(tiFindPart(part, "name_block_select"), selected);
    tiShowPartIf(tiFindPart(part, "master"), !statusTab && playerOwns(data->learning));
    // Background of the row: pattern 2 for anything staged, pattern 1 for a skill of category 4
    // and pattern 0 for the rest. Staging is tested first, so a staged skill of category 4 gets
    // pattern 2.
    std::int32_t block = 0;
    if (statusTab)
        block = growthGetValue(data->entry, false) > strengthCurrentValue(data->entry) ? 2 : 0;
    else if (growthIsKeyQueued(work->tab, data->entry) != 0)
        block = 2;
    else
        block = skillCategoryOf(skill) == 4 ? 1 : 0;
    layoutSelectPattern(tiFindPart(part, "name_block"), block);
    TiPart* level = tiFindPart(part, "Lv");
    // A level is shown just for skills the character does not own yet; owned ones carry the
    // "master" mark instead, and statuses have no level.
    const bool noLevel = statusTab || playerOwns(data->learning);
    tiShowPartIf(tiFindPart(level, "common_number"), !noLevel);
    tiShowPartIf(tiFindPart(level, "none"), noLevel);
    if (!noLevel)
        layoutSetNumber(tiFindPart(level, "common_number"), skillLevelOf(skill));
    TiPart* icon = tiFindPart(part, "skill_icon");
    // Icon numbers start at 1 and patterns at 0, so icon 3 selects pattern 2. An icon number of 0
    // means the skill has none and the part is hidden.
    const std::int32_t iconNumber = skillIconOf(skill);
    tiShowPartIf(icon, !statusTab && iconNumber > 0);
    if (!statusTab && iconNumber > 0)
        layoutSelectPattern(icon, iconNumber - 1);
    return 0;
}

// ---- the status-up list -------------------------------------------------------------------------------------

Colour valueColour(std::int64_t before, std::int64_t after) { return before < after ? kRaised : kWhite; }

// Draws one status of the status-up list as committed value, arrow and staged value. The arrow
// appears when the two differ, and the staged number changes colour when it is the higher one.
std::int32_t paramRowCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                              std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr || item == nullptr || tiIsPartHidden(part) != 0)
        return 0;
    std::int32_t status = 0;
    // The item holds a plain status number written by strengthFillStatusUpItems. It is copied out
    // with memcpy, which makes no demand on the alignment of the item's memory, and then
    // range-checked.
    std::memcpy(&status, item, sizeof status);
    if (status < 0 || status >= kStrengthStatuses)
        return 0;
    const std::int64_t before = strengthCurrentValue(status);
    const std::int64_t after = growthGetValue(status, false);
    layoutSetNumber(tiFindPart(tiFindPart(part, "status_number_before"), "common_number"), before);
    TiPart* afterNumber = tiFindPart(tiFindPart(part, "status_number_after"), "common_number");
    layoutSetNumber(afterNumber, after);
    setColour(afterNumber, valueColour(before, after));
    tiShowPartIf(tiFindPart(part, "arrows"), before != after);
    // HP and MP have a further part outside this row, so it is looked up in the whole layout and
    // given the same colour as the staged number.
    if (status <= 1)
        setColour(tiFindLayoutPart(part->layout, status == 0 ? "HPmanR" : "MPmanR"), valueColour(before, after));
    tiShowPartIf(tiFindPart(tiFindPart(part, "paramater_base"), "cursol"),
                 status == selectedEntry(current()) && current()->tab == kStrengthTabStatus);
    return 0;
}

// ---- the amounts, the header ----------------------------------------------------------------------------------

void selectedCosts(const StrengthWork* work, std::int16_t out[6])
{
    const std::int32_t entry = selectedEntry(work);
    if (work->tab == kStrengthTabStatus)
        statusCosts(entry, out);
    else
        learningCosts(strengthNextStep(work->tab, entry + 1), out);
}

std::int32_t pointsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    const StrengthWork* work = current();
    std::int32_t points[6];
    growthGetPoints(points);
    std::int16_t costs[6];
    selectedCosts(work, costs);
    TiPart* group = tiFindPart(part, "parameter_number");
    for (int j = 0; j < 6; ++j) {
        TiPart* number = tiFindPart(tiFindPart(group, kCostParts[j]), "common_number");
        layoutSetNumber(number, points[j]);
        // White means the selected step does not use this parameter. With a cost of 6, 5 points
        // show as short and 6 as enough.
        setColour(number, costs[j] <= 0 ? kWhite : (points[j] < costs[j] ? kShort : kCovers));
    }
    // The divisor is the last entry's index, not the number of entries: 7 for the eight statuses,
    // and 19 for a skill list of 20.
    const std::int32_t divisor = work->tab == kStrengthTabStatus ? 7 : strengthPanelsTabCount(work) - 1;
    const ScreenScrollBar bar = screenScrollBar(kStrengthRows, selectedEntry(work), divisor);
    tiSetPartGauge(tiFindPart(tiFindPart(part, "learning_item"), "scroll_bar"), bar.fill, bar.offset);
    TiPart* tabs = tiFindPart(part, "tab_group");
    TiPart* off = tiFindPart(tabs, "tab_off");
    TiPart* on = tiFindPart(tabs, "tab_on");
    for (std::int32_t n = 1; n <= 3; ++n) {
        // Inside this loop the local flag hides the function current(), so the work has to be
        // reached through the variable fetched above. Part numbers run from 1 and tabs from 0,
        // hence the + 1.
        const bool current = work->tab + 1 == n;
        for (const char* base : {"bg%02d", "name%02d"}) {
            tiShowPartIf(layoutFindNumbered(on, base, n), current);
            tiShowPartIf(layoutFindNumbered(off, base, n), !current);
        }
    }
    return 0;
}

// True while the active tab shows its range grids. The header then gives up the face, names and
// plate, and the grid dots may be drawn.
bool gridView(const StrengthWork* work) { return work->tab == kStrengthTabActive && work->activeView != 0; }

std::int32_t headerCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    const StrengthWork* work = current();
    TiPart* face = tiFindPart(part, "chara_face");
    TiPart* name = tiFindPart(part, "character_names");
    TiPart* plate = tiFindPart(part, "nameplate");
    const bool shown = !gridView(work);
    tiShowPartIf(face, shown);
    tiShowPartIf(name, shown);
    tiShowPartIf(plate, shown);
    if (shown) {
        const std::int32_t id = chrId();
        layoutSelectPattern(face, id >= 0 && id < 12 ? kFacePatterns[id] : 0);
        char text[96];
        const PC_CHR* player = chrGetPlayer();
        std::snprintf(text, sizeof text, "#FontColor[%d]%s", 37, player != nullptr ? player->GetName() : "");
        tiSetPartText(name, text, 0);
    }
    TiPart* category = tiFindPart(part, "category");
    for (std::int32_t n = 1; n <= 3; ++n)
        layoutSelectPattern(layoutFindNumbered(category, "tab%d", n), work->tab + 1 == n ? 1 : 0);
    tiShowPartIf(tiFindPart(part, "statusUP"), work->tab == kStrengthTabStatus);
    return 0;
}

// ---- the skill panels -----------------------------------------------------------------------------------------

struct ActiveSteps {
    int before;
    int after;
};

// Gives the two learning rows that the active panels compare, using entries counted from 1. If
// rows 11, 12 and 13 form a chain and 11 is done, the result is 11 and 12. A finished chain gives
// its last row twice, and an untouched one its first row twice; callers take equal ids to mean
// that there is no second block.
ActiveSteps activeSteps(const StrengthWork* work)
{
    const std::int32_t entry = selectedEntry(work) + 1;
    const int after = strengthNextStep(kStrengthTabActive, entry);
    const int before = strengthChainComplete(kStrengthTabActive, entry) ? after
                                                                          : strengthCurrentStep(kStrengthTabActive, entry);
    return {before, after};
}

void showSkillName(TiPart* block, const SkillRecord& skill)
{
    TiPart* name = tiFindPart(block, "skillname");
    strengthPanelsSetText(tiFindPart(name, "name"), skill.text(kNameAt, kNameLength));
    TiPart* icon = tiFindPart(name, "icon");
    tiShowPartIf(icon, skillIconOf(skill) > 0);
    if (skillIconOf(skill) > 0)
        layoutSelectPattern(icon, skillIconOf(skill) - 1);
    layoutSetNumber(tiFindPart(tiFindPart(block, "LV"), "common_number"), skillLevelOf(skill));
}

// Both views share this block and differ in the "effect" text: the grid view takes the short
// effect text, the other view the longer description.
void fillActiveBlock(TiPart* contents, const SkillRecord& skill, bool grid)
{
    showSkillName(contents, skill);
    VxSkillInfoShowActiveTexts(contents, skill, skill.costWord());
    strengthPanelsSetText(tiFindPart(contents, "effect"),
            grid ? skill.text(kEffectAt, kTextLength) : skill.text(kDescriptionAt, kDescriptionLength));
}

void activePanel(TiPart* part, bool grid)
{
    const StrengthWork* work = current();
    // Two parts use this function, one for each view. The comparison with grid shows exactly one
    // of them on the active tab and neither on the other tabs.
    const bool shown = work->tab == kStrengthTabActive && (work->activeView != 0) == grid;
    tiShowPartIf(part, shown);
    if (!shown)
        return;
    const ActiveSteps steps = activeSteps(work);
    const bool hasAfter = steps.after != steps.before;
    fillActiveBlock(tiFindPart(tiFindPart(part, "skill_before"), "contents"), skillOfLearning(steps.before), grid);
    TiPart* after = tiFindPart(tiFindPart(part, "skill_after"), "contents");
    tiShowPartIf(after, hasAfter);
    if (hasAfter)
        fillActiveBlock(after, skillOfLearning(steps.after), grid);
    tiShowPartIf(tiFindPart(part, "arrow"), hasAfter);
}

std::int32_t activePanelCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                 std::int32_t)
{
    if (message == kTiMsgUpdate && current() != nullptr)
        activePanel(part, false);
    return 0;
}

std::int32_t activeGridPanelCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                     std::int32_t)
{
    if (message == kTiMsgUpdate && current() != nullptr)
        activePanel(part, true);
    return 0;
}

// The part names are parameters so that one function can fill both the current and the following
// block, whose parts carry different names in the layout.
void fillPassive(TiPart* part, const char* name, const char* level, const char* effect, const SkillRecord& skill)
{
    TiPart* names = tiFindPart(part, name);
    strengthPanelsSetText(tiFindPart(names, "name"), skill.text(kNameAt, kNameLength));
    TiPart* icon = tiFindPart(names, "icon");
    tiShowPartIf(icon, skillIconOf(skill) > 0);
    if (skillIconOf(skill) > 0)
        layoutSelectPattern(icon, skillIconOf(skill) - 1);
    layoutSetNumber(tiFindPart(tiFindPart(part, level), "common_number"), skillLevelOf(skill));
    strengthPanelsSetText(tiFindPart(tiFindPart(part, effect), "info"), skill.text(kEffectAt, kTextLength));
}

std::int32_t passivePanelCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                  std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    const StrengthWork* work = current();
    tiShowPartIf(part, work->tab == kStrengthTabPassive);
    if (work->tab != kStrengthTabPassive)
        return 0;
    const std::int32_t entry = selectedEntry(work);
    // These growth functions take the key counted from 0, so the entry is passed without the + 1
    // that activeSteps adds.
    const int before = growthCurrentLevel(kStrengthTabPassive, entry);
    // The low 16 bits are kept as the learning row; 0 means that there is no following step, which
    // hides the arrow and the whole second block.
    const int after = growthNextLevelAfterFirst(kStrengthTabPassive, entry) & 0xFFFF;
    fillPassive(part, "skillname", "LV", "effect", skillOfLearning(before));
    for (const char* name : {"arrow", "window_after", "skillname_after", "LV_after", "effect_after"})
        tiShowPartIf(tiFindPart(part, name), after != 0);
    if (after != 0)
        fillPassive(part, "skillname_after", "LV_after", "effect_after", skillOfLearning(after));
    return 0;
}

// One dot of a grid; user 0 the before grid, 1 the after grid.
std::int32_t dotCallback(TiPart* part, SkillRangeGrid& grid, bool after)
{
    // The next dot is taken before the visibility tests, so a hidden dot still uses up its turn
    // and the later parts keep receiving their own dots.
    const SkillGridDot dot = skillRangeGridNextDot(&grid, kDotOffsetY);
    const bool shown = dot.shown && gridView(current()) && (!after || current()->hasAfter != 0);
    tiShowPartIf(part, shown);
    if (shown) {
        layoutSelectPattern(part, dot.pattern);
        tiSetPartPosition(part, dot.x, dot.y, 0.0f);
    }
    return 0;
}

std::int32_t dotBeforeCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (message == kTiMsgUpdate && current() != nullptr)
        dotCallback(part, current()->gridBefore, false);
    return 0;
}

std::int32_t dotAfterCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (message == kTiMsgUpdate && current() != nullptr)
        dotCallback(part, current()->gridAfter, true);
    return 0;
}

// ---- help, guides ------------------------------------------------------------------------------------------------

std::int32_t helpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    const StrengthWork* work = current();
    tiShowPart(part);
    TiPart* text = tiFindPart(part, "text");
    // The status help depends on the selection: entry 2 shows text 742. The question, notice and
    // popup states match no branch, so the help text set before them stays in place.
    if (work->state == kStrengthTab && work->tab == kStrengthTabStatus)
        screenSetSystemText(text, kTextStatusHelp + selectedEntry(work));
    else if (work->state == kStrengthTab)
        screenSetSystemText(text, kTextSkillHelp);
    else if (work->state == kStrengthOverview)
        screenSetSystemText(text, kTextOverviewHelp);
    return 0;
}

// The n-th sibling after the part named "start" below the part.
TiPart* siblingAfterStart(TiPart* part, int n)
{
    TiPart* sibling = tiFindPart(part, "start");
    for (int i = 0; i < n && sibling != nullptr; ++i)
        sibling = sibling->next;
    return sibling;
}

std::int32_t statusGuideCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                 std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    const bool shown = current()->state == kStrengthTab && current()->tab == kStrengthTabStatus;
    tiShowPartIf(part, shown);
    if (shown)
        tiHidePart(siblingAfterStart(part, 1));
    return 0;
}

std::int32_t skillGuideCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    const bool shown = current()->state == kStrengthTab;
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    // The third guide is shown on the active tab alone, where the view button works. The fourth is
    // at its own origin there and may be pushed right on the other tabs.
    TiPart* third = siblingAfterStart(part, 3);
    TiPart* fourth = third != nullptr ? third->next : nullptr;
    if (current()->tab == kStrengthTabActive) {
        tiShowPart(third);
        if (fourth != nullptr)
            tiSetPartPosition(fourth, 0.0f, 0.0f, 0.0f);
        return 0;
    }
    tiHidePart(third);
    if (fourth == nullptr)
        return 0;
    float at[3];
    tiGetPartWorldPosition(fourth, at);
    // Shifts the part right by what it lacks to reach x 117: at 100 its local x grows by 17. Once
    // it stands at 117 or beyond the test fails, so repeated updates do not keep moving it,
    // provided that its parents do not scale it.
    if (at[0] < 117.0f)
        tiSetPartPosition(fourth, fourth->position[0] + (117.0f - at[0]), fourth->position[1], fourth->position[2]);
    return 0;
}

// ---- the overview ---------------------------------------------------------------------------------------------------

const OwnedSkillList& strengthPanelsOverviewSkills(const StrengthWork* work)
{
    return work->overviewListShown == 2 ? work->activeSkills : work->passiveSkills;
}

const MenuCursor& strengthPanelsOverviewCursor(const StrengthWork* work)
{
    return work->overviewListShown == 2 ? work->overviewActiveCursor : work->overviewPassiveCursor;
}

std::int32_t overviewCategoryCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*,
                                      std::intptr_t, std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    const bool active = current()->overviewListShown == 2;
    // Pattern 0 is the chosen category and pattern 1 the other, the reverse of the tab patterns in
    // headerCallback.
    layoutSelectPattern(tiFindPart(part, "passive"), active ? 1 : 0);
    layoutSelectPattern(tiFindPart(part, "active"), active ? 0 : 1);
    return 0;
}

std::int32_t overviewCellCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                  std::int32_t row)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    StrengthWork* work = current();
    // The cell number is not taken from an argument but counted: each update draws the next cell
    // and wraps to 0 after the last one. This holds as long as the cells are updated in order and
    // none is left out.
    const std::int32_t cell = work->overviewDrawIndex;
    work->overviewDrawIndex = (cell + 1) % kSkillGridPage;
    skillGridDrawCell(part, strengthPanelsOverviewSkills(work), strengthPanelsOverviewCursor(work), cell, row);
    return 0;
}

std::int32_t overviewScrollCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                    std::int32_t)
{
    if (message != kTiMsgUpdate || current() == nullptr)
        return 0;
    const MenuCursor& cursor = strengthPanelsOverviewCursor(current());
    const std::int32_t rows = skillGridRowCount(strengthPanelsOverviewSkills(current()).count);
    // The bar works in grid rows, not in skills. With eight columns, index 17 is in row 2, and 3
    // is the number of rows visible at once.
    const ScreenScrollBar bar = screenScrollBar(3, skillGridIndex(cursor) / kSkillGridColumns, rows);
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

// ---- range grids ---------------------------------------------------------------------------------------------------

void buildGrid(int learning, SkillRangeGrid& grid, TiListControl* list, std::int32_t& count)
{
    skillRangeGridBuild(skillOfLearning(learning), &grid);
    grid.drawIndex = 0;
    tiListClear(list);
    count = 0;
    for (std::int32_t i = 0; i < grid.count; ++i)
        if (tiListAddItem(list, i, -1, -1) != nullptr)
            ++count;
}

// Empties the after grid when there is no second step, so that no dots of the skill selected
// before remain.
void clearGrid(SkillRangeGrid& grid, TiListControl* list, std::int32_t& count)
{
    grid.count = 0;
    grid.drawIndex = 0;
    tiListClear(list);
    count = 0;
}

} // namespace

void strengthAttachPanels(TiLayout* layout, StrengthWork* work)
{
    // The strings are lookup keys and must match the layout's own spelling, "Pussive_skill"
    // included; a part that is not found gets no callback.
    TiPart* window02 = tiFindLayoutPart(layout, "window02");
    TiPart* window03 = tiFindLayoutPart(layout, "window03");
    TiPart* rows = tiFindPart(tiFindPart(window03, "learning_item"), "list_status");
    TiPart* statusUp = tiFindPart(tiFindPart(window02, "statusUP"), "list");
    TiPart* activeGrid = tiFindPart(window02, "Active_skill2");
    TiPart* dotsBefore = tiFindPart(tiFindPart(tiFindPart(activeGrid, "skill_before"), "contents"), "dot");
    TiPart* dotsAfter = tiFindPart(tiFindPart(tiFindPart(activeGrid, "skill_after"), "contents"), "dot");
    TiPart* skills = tiFindLayoutPart(layout, "skill_list");
    TiPart* overview = tiFindPart(tiFindPart(tiFindPart(skills, "window"), "list"), "list1");
    // The item size has to be that of StrengthRowData, because strengthFillRows writes a whole
    // structure into each item and rowCallback reads it back.
    work->rowList = tiGetListControl(rows, kStrengthRows, static_cast<std::int32_t>(sizeof(StrengthRowData)));
    work->statusUpList = tiGetListControl(statusUp, kStrengthStatuses, 150);
    work->gridBeforeList = tiGetListControl(dotsBefore, kSkillGridCells, 150);
    work->gridAfterList = tiGetListControl(dotsAfter, kSkillGridCells, 150);
    work->overviewList = tiGetListControl(overview, kSkillGridPage, 2);
    const struct {
        TiPart* part;
        TiPartCallback callback;
    } callbacks[] = {
        {tiFindPart(rows, "item_block"), rowCallback},
        {tiFindPart(statusUp, "item"), paramRowCallback},
        {window03, pointsCallback},
        {window02, headerCallback},
        {tiFindPart(window02, "Active_skill"), activePanelCallback},
        {activeGrid, activeGridPanelCallback},
        {tiFindPart(window02, "Pussive_skill"), passivePanelCallback},
        {tiFindPart(dotsBefore, "item"), dotBeforeCallback},
        {tiFindPart(dotsAfter, "item"), dotAfterCallback},
        {tiFindLayoutPart(layout, "help"), helpCallback},
        {tiFindLayoutPart(layout, "guid_status"), statusGuideCallback},
        {tiFindLayoutPart(layout, "guid_skill"), skillGuideCallback},
        {tiFindLayoutPart(layout, "omoi_gauge"), layoutOmoiCallback},
        {tiFindPart(skills, "category"), overviewCategoryCallback},
        {tiFindPart(overview, "item"), overviewCellCallback},
        {tiFindPart(overview, "scroll_bar"), overviewScrollCallback},
    };
    // Parts that the layout does not contain are passed over, so their panel stays without updates
    // while the others still work.
    for (const auto& entry : callbacks)
        if (entry.part != nullptr)
            tiSetPartCallback(entry.part, entry.callback);
    // A pair of ids that marks the grids as not built yet, so the first
    // strengthRefreshActivePanels does not take its early return.
    work->gridIds[0] = work->gridIds[1] = 0xFFFF;
}

// Rebuilds the five items for the current tab and scroll position. tabStep calls it at its start,
// and again after a status step because the staged value, and with it the cost, has changed.
void strengthFillRows(StrengthWork* work)
{
    tiListClear(work->rowList);
    work->rowCount = 0;
    const MenuCursor& cursor = strengthPanelsTabCursor(work);
    for (std::int32_t row = 0; row < kStrengthRows; ++row) {
        auto* data = static_cast<StrengthRowData*>(tiListAddItem(work->rowList, row, -1, -1));
        work->rowItems[row] = data;
        // The list may fail to give an item. The row then stays null in rowItems and is not
        // counted, and the remaining rows are still tried.
        if (data == nullptr)
            continue;
        ++work->rowCount;
        data->row = row;
        data->entry = cursor.top + row;
        if (work->tab == kStrengthTabStatus) {
            // A row past the last status gets an empty name and no costs; rowCallback hides such
            // rows, so they are never seen.
            const char* name = data->entry < kStrengthStatuses ? getTextDataString(kTextStatusNames + data->entry)
                                                               : nullptr;
            std::snprintf(data->text, sizeof data->text, "%s", name != nullptr ? name : "");
            if (data->entry < kStrengthStatuses)
                statusCosts(data->entry, data->costs);
        } else {
            const int learning = strengthNextStep(work->tab, data->entry + 1);
            data->learning = static_cast<std::uint16_t>(learning);
            std::snprintf(data->text, sizeof data->text, "%s", skillNameOf(skillOfLearning(learning)).c_str());
            learningCosts(learning, data->costs);
        }
    }
}

void strengthFillStatusUpItems(StrengthWork* work)
{
    tiListClear(work->statusUpList);
    work->statusUpCount = 0;
    for (std::int32_t i = 0; i < kStrengthStatuses; ++i) {
        void* data = tiListAddItem(work->statusUpList, i, -1, -1);
        if (data == nullptr)
            continue;
        // Each item carries its own status number, and paramRowCallback reads the values live from
        // it. The list therefore needs filling just once, when the layout is built.
        std::memcpy(data, &i, sizeof i);
        ++work->statusUpCount;
    }
}

// Makes one item for each cell of a page and stores nothing in them: the cell callback takes its
// skill from the list and cursor in the work. The draw index is reset so that the first update
// draws cell 0.
void strengthFillOverviewItems(StrengthWork* work)
{
    tiListClear(work->overviewList);
    work->overviewItemCount = 0;
    for (std::int32_t n = 0; n < kSkillGridPage; ++n) {
        work->overviewItems[n] = tiListAddItem(work->overviewList, n, -1, -1);
        if (work->overviewItems[n] != nullptr)
            ++work->overviewItemCount;
    }
    work->overviewDrawIndex = 0;
}

// Reads the skills from the character, so staged steps do not appear in the overview before they
// are committed. It is called again each time the overview is opened.
void strengthBuildOwnedSkillLists(StrengthWork* work)
{
    ownedSkillListsBuild(chrGetPlayer(), &work->activeSkills, &work->passiveSkills);
}

void strengthRefreshActivePanels(StrengthWork* work)
{
    const ActiveSteps steps = activeSteps(work);
    work->hasAfter = steps.after != steps.before ? 1 : 0;
    // Rebuilding clears and refills both lists, so it is skipped while the same two steps are
    // shown. Moving from a pair 11 and 12 to a finished chain 20 and 20 rebuilds the first grid
    // and empties the second.
    if (work->gridIds[0] == steps.before && work->gridIds[1] == steps.after)
        return;
    work->gridIds[0] = static_cast<std::uint16_t>(steps.before);
    work->gridIds[1] = static_cast<std::uint16_t>(steps.after);
    buildGrid(steps.before, work->gridBefore, work->gridBeforeList, work->gridBeforeCount);
    if (work->hasAfter != 0)
        buildGrid(steps.after, work->gridAfter, work->gridAfterList, work->gridAfterCount);
    else
        clearGrid(work->gridAfter, work->gridAfterList, work->gridAfterCount);
}

// The committed value of a status, against which growthGetValue gives the staged one. It supplies
// the "before" numbers and is also the floor below which unstageStatus does not go. A missing
// player or a number outside 0 to 7 gives 0.
std::int64_t strengthCurrentValue(std::int32_t status)
{
    const PC_CHR* player = chrGetPlayer();
    if (player == nullptr)
        return 0;
    switch (status) {
    case 0: return static_cast<std::int64_t>(player->GetBaseMaxHp());
    case 1: return player->GetBaseMaxMp();
    case 2: return player->atk;
    case 3: return player->def;
    case 4: return player->intel;
    case 5: return player->res;
    case 6: return player->spd;
    case 7: return player->cap;
    default: return 0;
    }
}

float strengthOverviewThumb(const StrengthWork* work)
{
    const std::int32_t rows = skillGridRowCount(strengthPanelsOverviewSkills(work).count);
    // Share of the rows that fits on the grid's three visible lines: 12 rows give 0.25. A row
    // count of 0 gives 1 and avoids the division.
    return rows > 0 ? 3.0f / static_cast<float>(rows) : 1.0f;
}
