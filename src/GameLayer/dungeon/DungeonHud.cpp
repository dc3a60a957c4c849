/*
 * Runs the dungeon's heads-up display, from loading a layout chosen by dungeon kind to filling its
 * parts each frame and taking input for the skill list. When the layout is built, callbacks are
 * attached to its parts; after that they refresh numbers, gauges and texts on the layout's update
 * messages. The layout callback applies show and hide requests before the draw, and draws the
 * minimap and advances the menu request after it. One DungeonHudWork holds the state, reached
 * through g_hud and as the callbacks' user value, while the shared request's state field says what
 * the menu is doing. The work is freed when the layout is destroyed, so closing only asks for
 * that.
 */
#include "GameLayer/dungeon/DungeonHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/dungeon/BattleMenu.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/PartyTurn.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/NumberText.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr std::int32_t kHudPriority = -4000;
constexpr const char* kHudLabel = "dungeonMenu/dungeonMenu";

// Pad masks of the skill list.
constexpr std::uint32_t kPadLeft = 0x4;
constexpr std::uint32_t kPadRight = 0x8;
constexpr std::uint32_t kPadPreviousTab = 256;
constexpr std::uint32_t kPadNextTab = 512;
constexpr std::uint32_t kPadInformation = 0x8000;

// The skill list's pointer rectangles (1920x1080 units).
constexpr std::int32_t kArrowPrevious[4] = {1164, 213, 73, 40};
constexpr std::int32_t kArrowNext[4] = {1815, 213, 73, 40};
constexpr std::int32_t kTabX[kHudCategories] = {1252, 1443, 1634};
constexpr std::int32_t kTabY = 208, kTabWidth = 168, kTabHeight = 54;
constexpr std::int32_t kListX = 1212, kListY = 295, kListWidth = 618, kListRowStep = 83;
// The scroll bar's strip: the wheel counts only while the pointer is over it, and the bar is
// dragged along it.
constexpr std::int32_t kStrip[4] = {1843, 270, 24, 510};

// The resident texture the HUD's gauge bars are cut from.
constexpr std::int32_t kBarTexture = 3;

// The one live HUD, or null. While it is set dungeonHudCreate refuses to make another, so each
// path that frees the work must also clear it.
DungeonHudWork* g_hud = nullptr;

// Dereferences with no null test, so the player object must exist before the HUD is created:
// dungeonHudCreate can already get here through hudGhostCondition.
PC_CHR& player() { return *chrGetPlayer(); }

// ---- small part helpers ----

// A number part hidden at 0 or less, else shown with the value.
void showNumberIfPositive(TiPart* part, std::int64_t value)
{
    tiShowPartIf(part, value > 0);
    if (value > 0)
        layoutSetNumber(part, value);
}

// A digit shown by a number part or, for a pattern part, by its pattern.
void setDigit(TiPart* part, int digit)
{
    if (tiSetPartNumber(part, static_cast<std::uint32_t>(digit), 0) == 0)
        tiSelectPattern(part, digit);
}

// The pattern of a part, or of the first pattern part below it.
TiPart* findEither(TiPart* parent, const char* name, const char* otherName)
{
    TiPart* part = tiFindPart(parent, name);
    return part != nullptr ? part : tiFindPart(parent, otherName);
}

// A gauge's share, with no upper limit: 300 of 400 gives 0.75 and 500 of 400 gives 1.25. A whole
// of 0 returns before the division, which lets bossHpElement pass 0 when there is no boss. The
// division runs in double because the inputs are 64-bit and a float would round large ones first.
float ratio(std::uint64_t value, std::uint64_t whole)
{
    if (whole == 0 || value == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(value) / static_cast<double>(whole));
}

// Whether an element's part takes its update this frame.
bool updating(TiPart* part, std::int32_t message)
{
    return message == kTiMsgUpdate && tiIsPartHidden(part) == 0 && tiGetPartAlpha(part) > 0.0f;
}

// While a floor loads, its thread places the characters and fills their
// records: the elements that read them rest until the load is done, and their
// parts keep what they last showed.
template <TiPartCallback Element>
std::int32_t afterFloorLoad(TiPart* part, std::int32_t message, void* data, std::uint8_t* params, void* extra,
                            std::intptr_t user, std::int32_t value)
{
    if (dunFloorLoadDone() == 0)
        return 0;
    // Element is a template argument, so each wrapped callback is still a plain function of the
    // TiPartCallback type and needs no stored state.
    return Element(part, message, data, params, extra, user, value);
}

// A bar from the resident texture over a part's place: the texels of the
// part's first image, its width cut to the share, `dy` units below it.
void drawBarOver(TiPart* gauge, float share, float dy)
{
    if (gauge == nullptr || share <= 0.0f)
        return;
    // The definitions lie one after another in a byte block, so the part's index times the
    // definition size reaches its own.
    const std::uint8_t* def = gauge->layout->definitions + static_cast<std::size_t>(gauge->index) * kTiDefinitionSize;
    if (tiDefImageCount(def) <= 0)
        return;
    const std::uint8_t* image = tiBlockImage(gauge->layout->block.data, tiDefFirstImage(def));
    float position[3] = {};
    tiGetPartWorldPosition(gauge, position);
    const float width = tiGetPartWidth(gauge);
    const float height = tiGetPartHeight(gauge);
    // Corners 0 and 2 serve as opposite corners of the image: the first gives the left and top
    // texels, the second the right and bottom.
    const float u0 = static_cast<float>(tiImageTexel(image, 0, 0));
    const float v0 = static_cast<float>(tiImageTexel(image, 0, 1));
    const float u1 = static_cast<float>(tiImageTexel(image, 2, 0));
    const float v1 = static_cast<float>(tiImageTexel(image, 2, 1));
    // An overfull gauge stops at the full width. The texture's right edge and the screen's right
    // edge are cut by the same share, so the bar is cropped and not squeezed: texels 100 to 300 at
    // a share of 0.25 end at 150, and a width of 80 ends at 20.
    share = std::min(share, 1.0f);
    drawResidentSpriteEx(kBarTexture, u0, v0, u0 + (u1 - u0) * share, v1, position[0], position[1] + dy,
                         position[0] + width * share, position[1] + dy + height, 1.0f, 1.0f, 1.0f, 1.0f);
}

int playerEntryId(int entry)
{
    // Gives 0 for an entry that does not exist; the callers hand the result straight to
    // skillGetRecord.
    const SkillEntry* e = player().GetEntryPtr(entry);
    return e != nullptr ? e->id : 0;
}

void sendAnimation(TiLayout* layout, std::int32_t number)
{
    // The message carries the address of this function's own parameter, so it has to be consumed
    // before the call returns.
    tiSendLayoutMessage(layout, kTiMsgAnimation, &number);
}

void sendFrame(TiLayout* layout, float frame)
{
    tiSendLayoutMessage(layout, kTiMsgFrame, &frame);
}

// ---- elements (part callbacks: message 1 update, 14 draw) ----

std::int32_t cockpitElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (!updating(part, message))
        return 0;
    PC_CHR& p = player();
    TiPart* hp = tiFindPart(part, "HP");
    const std::uint64_t maxHp = p.GetMaxHp();
    const std::uint64_t curHp = p.GetHp();
    showNumberIfPositive(tiFindPart(hp, "HPmax"), static_cast<std::int64_t>(maxHp));
    showNumberIfPositive(tiFindPart(hp, "HPcurrent"), static_cast<std::int64_t>(curHp));
    tiSetPartGauge(tiFindPart(part, "HPber"), ratio(curHp, maxHp), 0.0f);
    TiPart* mp = tiFindPart(part, "MP");
    const std::int32_t maxMp = p.GetMaxMp();
    const std::int32_t curMp = p.GetMp();
    // A layout may name these numbers after MP or reuse the names of the HP group. Searching below
    // the MP part keeps the second pair from being mistaken for the real hit point numbers.
    showNumberIfPositive(findEither(mp, "MPmax", "HPmax"), maxMp);
    showNumberIfPositive(findEither(mp, "MPcurrent", "HPcurrent"), curMp);
    // The maximum is tested first to avoid dividing by zero, and a negative current value counts
    // as empty.
    tiSetPartGauge(tiFindPart(part, "MPber"), maxMp > 0 ? static_cast<float>(std::max(curMp, 0)) / static_cast<float>(maxMp) : 0.0f,
                   0.0f);
    // Patterns are numbered one below the character id, so id 3 selects pattern 2.
    layoutSelectPattern(tiFindPart(part, "chara_face"), p.GetChrId() - 1);
    return 0;
}

// The total for the digits, read through the boss's link root. Without a boss it is 0, which
// hudBossGroups turns into a single 0.
std::uint64_t bossHitPoints()
{
    CHR_BASE* boss = chrGetVorlanth();
    return boss != nullptr ? chrGetVorlanthHpTotal(chrGetLinkRoot(boss)) : 0;
}

// Works on two messages. The update sets the digits and hides the layout's own gauge; the later
// updated message draws the bar from the resident texture at that hidden gauge's place. The gauge
// part must therefore stay in the layout, as its position, size and image still shape the bar.
std::int32_t bossHpElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    TiPart* gauges = tiFindPart(part, "vorlanth gage1");
    if (message == kTiMsgUpdated) {
        if (tiIsPartHidden(part) != 0)
            return 0;
        CHR_BASE* boss = chrGetVorlanth();
        const std::uint64_t total = boss != nullptr ? chrGetVorlanthHpTotal(boss) : 0;
        // Without a boss the share is 0, and drawBarOver then draws nothing.
        drawBarOver(tiFindPart(gauges, "gage"), ratio(total, boss != nullptr ? chrGetVorlanthHpCap(boss) : 0), 3.0f);
        return 0;
    }
    if (!updating(part, message))
        return 0;
    static const char* const kGroups[5] = {"HP1", "HP2", "HP3", "HP4", "HP5"};
    // The lowest group has no unit part, hence the null. Each other unit shows and hides together
    // with its number.
    static const char* const kUnits[5] = {nullptr, "man", "oku", "tyou", "cyou"};
    const HudBossGroups groups = hudBossGroups(bossHitPoints());
    for (int i = 0; i < 5; ++i) {
        TiPart* number = tiFindPart(gauges, kGroups[i]);
        TiPart* unit = kUnits[i] != nullptr ? tiFindPart(gauges, kUnits[i]) : nullptr;
        tiShowPartIf(number, groups.shown[i]);
        tiShowPartIf(unit, groups.shown[i]);
        if (groups.shown[i]) {
            layoutSetNumber(number, groups.group[i]);
            tiSetPartNumberZeroPad(number, groups.zeroPad[i]);
        }
    }
    tiHidePart(tiFindPart(gauges, "gage"));
    layoutSelectPattern(tiFindPart(gauges, "name"), runGetDungeonKind() == 1 ? 1 : 0);
    return 0;
}

// The gauge is measured against the largest value seen since set-up, not against a fixed maximum:
// readings of 500, 800 and 400 draw a full, a full and a half bar. The update message raises that
// mark and hides the layout's gauge, and the updated message draws the bar in its place.
std::int32_t omoiElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                         std::int32_t)
{
    auto* work = reinterpret_cast<DungeonHudWork*>(user);
    PC_CHR& p = player();
    if (message == kTiMsgUpdated) {
        if (tiIsPartHidden(part) == 0)
            drawBarOver(tiFindPart(part, "gage"), ratio(p.GetOmoi(), work->omoiMax), 0.0f);
        return 0;
    }
    if (!updating(part, message))
        return 0;
    work->omoiMax = std::max(work->omoiMax, p.GetOmoi());
    showNumberIfPositive(tiFindPart(part, "point"), static_cast<std::int64_t>(p.GetOmoi()));
    tiHidePart(tiFindPart(part, "gage"));
    tiShowPartIf(tiFindPart(part, "fire"), p.GetOmoiBroken() == 0);
    return 0;
}

std::int32_t turnElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                         std::int32_t)
{
    if (!updating(part, message))
        return 0;
    int remaining = static_cast<int>(paramGetFloat(207)) - TurnPhaseCtrl::GetTurnCount();
    remaining = std::max(remaining, 0);
    static const char* const kDigits[3] = {"number1", "number2", "number3"};
    // Digits are taken from the lowest up, and a place is hidden once nothing is left: 42 puts 2
    // in number1 and 4 in number2, and hides number3. The test looks at the rest of the number and
    // not at the digit, so 105 keeps its middle 0. A plain 0 still shows one digit, and digits
    // above the third are dropped.
    int value = remaining;
    for (int i = 0; i < 3; ++i) {
        TiPart* digit = tiFindPart(part, kDigits[i]);
        const bool shown = i == 0 || value != 0;
        tiShowPartIf(digit, shown);
        if (shown)
            setDigit(digit, value % 10);
        value /= 10;
    }
    return 0;
}

std::int32_t moneyElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (updating(part, message))
        layoutSetNumber(tiFindPart(part, "common_number2"), static_cast<std::int64_t>(runGetMoneyPicked()));
    return 0;
}

// Active supports take consecutive rows whatever their slots: with only slots 0 and 3 active, they
// get devil1 and devil2. A support is counted before its row is judged, so one whose row stays
// hidden still uses up a number.
std::int32_t devilElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                          std::int32_t)
{
    if (!updating(part, message))
        return 0;
    auto* work = reinterpret_cast<DungeonHudWork*>(user);
    int count = 0;
    for (CHR_BASE* support : work->supports) {
        if (support == nullptr || support->IsActive() == 0)
            continue;
        ++count;
        TiPart* row = layoutFindNumbered(part, "devil%d", count);
        const bool shown = work->bossLayout != 0 && static_cast<SUP_CHR*>(support)->GetSupWork() != 0;
        tiShowPartIf(row, shown);
        if (!shown)
            continue;
        tiSetPartGauge(tiFindPart(row, "HP"), ratio(support->GetHp(), support->GetMaxHp()), 0.0f);
        layoutSelectPattern(tiFindPart(row, "face"), devilIconPattern(support->GetChrId()));
    }
    // Rows past the count may still show a support from an earlier frame.
    for (int n = count + 1; n <= kHudDevilParts; ++n)
        tiHidePart(layoutFindNumbered(part, "devil%d", n));
    // ghostElement puts its row right after this many. While the devil part is hidden or fully
    // transparent this line is not reached, and the count keeps its last value.
    work->devilCount = count;
    return 0;
}

std::int32_t ghostElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                          std::int32_t)
{
    if (!updating(part, message))
        return 0;
    auto* work = reinterpret_cast<DungeonHudWork*>(user);
    SUP_CHR& guest = *chrGetSupport(5);
    // work->ghost holds the condition as it stood when the HUD was created, so it must have been
    // true then and must still be true now. A condition that only becomes true during the run
    // brings up no row.
    const bool shown = hudGhostCondition() && work->bossLayout != 0 && guest.GetSupWork() == 1 && work->ghost != 0;
    for (int n = 1; n <= kHudGhostParts; ++n) {
        TiPart* row = layoutFindNumbered(part, "ghost%d", n);
        // At most one row can match, the one after the last counted support: with one active
        // support it is ghost2. When the supports already fill every number up to kHudGhostParts,
        // no row matches and the guest is not shown.
        const bool thisOne = shown && n == work->devilCount + 1;
        tiShowPartIf(row, thisOne);
        if (!thisOne)
            continue;
        layoutSetNumber(tiFindPart(row, "count"), partySlot5TurnLimit() - guest.holdCount);
        // The face comes from the character kept in the progress data, not from the guest object
        // that supplies the count. The static object is constructed once and overwritten by the
        // copy each time a row is shown.
        static PC_CHR stored;
        PC_CHR_copyFromProgress(stored);
        layoutSelectPattern(tiFindPart(row, "face"), stored.GetChrId() - 1);
    }
    return 0;
}

std::int32_t passiveElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (!updating(part, message))
        return 0;
    HudPassiveRow rows[kHudPassiveRows];
    // With option 7 at 0 the count is 0, so the loop hides every row and never reads the unfilled
    // array.
    const int count = progGetOption(7) != 0 ? hudPassiveRows(rows) : 0;
    for (int n = 1; n <= kHudPassiveRows; ++n) {
        TiPart* row = layoutFindNumbered(part, "skill%d", n);
        tiShowPartIf(row, n <= count);
        if (n > count)
            continue;
        const HudPassiveRow& r = rows[n - 1];
        tiSetPartText(tiFindPart(row, "text"), hudFormatText(r.textNumber, std::to_string(r.value)).c_str(), 0);
        layoutSelectPattern(tiFindPart(row, "skillname"), r.pattern);
    }
    return 0;
}

std::int32_t categoryElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                             std::int32_t)
{
    if (!updating(part, message))
        return 0;
    const auto* work = reinterpret_cast<const DungeonHudWork*>(user);
    static const char* const kCursors[kHudCategories] = {"1", "2", "3"};
    static const char* const kTabs[kHudCategories] = {"atk", "recovery", "support"};
    for (int c = 0; c < kHudCategories; ++c) {
        // Both the cursor and the tab's look are derived from work->category each frame, so
        // changing the category needs no further call to the layout.
        tiShowPartIf(tiFindPart(part, kCursors[c]), c == work->category);
        layoutSelectPattern(tiFindPart(part, kTabs[c]), c == work->category ? 1 : 0);
    }
    return 0;
}

std::int32_t informationElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                                std::int32_t)
{
    if (!updating(part, message))
        return 0;
    const auto* work = reinterpret_cast<const DungeonHudWork*>(user);
    const int entry = hudSelectedEntry(*work);
    // These stay empty when the cursor's row has no skill, so the texts are cleared and do not
    // keep those of the last selected skill.
    std::string cost, range, area, effect;
    if (entry >= 0) {
        const SkillRecord record = skillGetRecord(playerEntryId(entry));
        char digits[64];
        // This is the cost in the skill's record; the reduction worked out by hudSkillCost is not
        // part of it.
        fmtNumberWithCommas2(record.costWord(), digits, sizeof digits);
        cost = hudFormatText(767, digits);
        range = record.text(360, 64);
        area = record.text(424, 192);
        effect = record.text(190, 128);
    }
    tiSetPartText(tiFindPart(part, "MP"), cost.c_str(), 0);
    tiSetPartText(tiFindPart(part, "range"), range.c_str(), 0);
    tiSetPartText(tiFindPart(part, "area"), area.c_str(), 0);
    tiSetPartText(tiFindPart(part, "effect"), effect.c_str(), 0);
    return 0;
}

std::int32_t scrollBarElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                              std::int32_t)
{
    if (!updating(part, message))
        return 0;
    const auto* work = reinterpret_cast<const DungeonHudWork*>(user);
    // The position counts from the start of the category, not from the top of the screen: a top of
    // 4 with the cursor on row 2 gives 6.
    const ScreenScrollBar bar = hudScrollBar(work->counts[work->category], work->cursor.top + work->cursor.row);
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

// The list's row template: the skill of its row, or nothing for an empty row.
std::int32_t listItemElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                             std::int32_t row)
{
    if (!updating(part, message))
        return 0;
    const auto* work = reinterpret_cast<const DungeonHudWork*>(user);
    // The row is a place on the screen. hudEntryAtRow adds the cursor's top to it, so scrolling
    // changes what a template shows without touching the list's items.
    const int entry = hudEntryAtRow(*work, row);
    TiPart* name = tiFindPart(part, "name");
    // A row template without a part of that name shows the skill's name in a text part found by
    // kind.
    if (name == nullptr)
        name = tiFindPartByKind(part, kTiKindText);
    TiPart* level = tiFindPart(part, "Lv");
    TiPart* icon = tiFindPart(part, "icon");
    // An empty category leaves the cursor on row 0, so the entry is tested too; otherwise an empty
    // row would be framed.
    const bool selected = entry >= 0 && row == work->cursor.row;
    tiShowPartIf(tiFindPart(part, "cursol_item"), selected);
    tiShowPartIf(tiFindPart(part, "selectframe"), selected);
    tiShowPartIf(level, entry >= 0);
    tiShowPartIf(icon, entry >= 0);
    if (entry < 0) {
        tiSetPartText(name, "", 0);
        return 0;
    }
    const HudRowLook look = hudRowLook(entry);
    tiSetPartText(name, look.name.c_str(), 0);
    layoutSetNumber(level, look.level);
    tiSetPartColor(level, look.levelGrey, look.levelGrey, look.levelGrey);
    layoutSelectPattern(icon, look.icon);
    return 0;
}

// Hides its part again on every update, so a show from elsewhere does not last. It reads no
// character data, which is why setUp attaches it without the floor-load wrapper.
std::int32_t hiddenElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message == kTiMsgUpdate)
        tiHidePart(part);
    return 0;
}

// ---- the minimap's frame ----

// The minimap lies in the frame of the layout's "map" part: its frame
// background at the part's place with the part's size, its cells inside.
// The part itself stays hidden; the minimap draws its own frame. A layout
// without the part has nowhere to show the minimap.
void minimapOnLayout(TiLayout* layout)
{
    TiPart* frame = tiFindLayoutPart(layout, "map");
    Minimap& minimap = minimapGet();
    if (frame == nullptr) {
        minimap.ready = 0;
        return;
    }
    float position[3] = {};
    tiGetPartWorldPosition(frame, position);
    minimap.originX = position[0];
    minimap.originY = position[1];
    minimap.pitch = kMinimapCellSize;
    minimap.layout.frameWidth = tiGetPartWidth(frame);
    minimap.layout.frameHeight = tiGetPartHeight(frame);
    minimap.ready = 1;
}

// ---- set-up, visibility, request machine ----

void setUp(DungeonHudWork& work, TiLayout* layout)
{
    work.layout = layout;
    TiPart* skillList = tiFindLayoutPart(layout, "skill_list");
    TiPart* list = tiFindPart(skillList, "list1");
    // The control gets as many items as there are rows on the screen, each with room for one
    // number. The skills themselves are never list items; they stay in the category lists.
    work.list = tiGetListControl(list, kHudListRows, sizeof(std::int32_t));
    if (const std::uint8_t* params = tiGetPartParams(list); params != nullptr) {
        // The row templates are children of the list, numbered in its parameters.
        for (const std::size_t at : {std::size_t{24}, std::size_t{28}}) {
            // The number is a child's position: n steps from the first child, so 0 means the
            // first. A negative number would take no steps and also end on the first child, hence
            // the n >= 0 test below, and one that is too large runs off the end to null.
            const std::int32_t n = ti::s32(params, at);
            TiPart* child = list->firstChild;
            for (std::int32_t k = 0; child != nullptr && k < n; ++k)
                child = child->next;
            if (n >= 0 && child != nullptr)
                tiSetPartCallback(child, afterFloorLoad<listItemElement>);
        }
    }
    struct Attachment {
        const char* name;
        TiPartCallback callback;
    };
    const Attachment always[] = {
        {"information", afterFloorLoad<informationElement>},
        {"category", afterFloorLoad<categoryElement>},
        {"cockpit", afterFloorLoad<cockpitElement>},
        {"Pskill", afterFloorLoad<passiveElement>},
        {"omoi gage2", afterFloorLoad<omoiElement>},
        {"devil", afterFloorLoad<devilElement>},
        {"ghost", afterFloorLoad<ghostElement>},
        {"map", hiddenElement},
    };
    for (const Attachment& a : always)
        tiSetPartCallback(tiFindLayoutPart(layout, a.name), a.callback);
    // The scroll bar is found by its kind, as the gauge below the skill list, so no part name is
    // needed.
    tiSetPartCallback(tiFindPartByKind(skillList, kTiKindGauge), afterFloorLoad<scrollBarElement>);
    // dungeonMenuOpen loads the boss layout for these same two kinds and the ordinary one for the
    // rest. The tests must change together, or callbacks are looked up in a layout that was not
    // made for them.
    const int kind = runGetDungeonKind();
    if (kind == 1 || kind == 2) {
        tiSetPartCallback(tiFindLayoutPart(layout, "boss_HP"), afterFloorLoad<bossHpElement>);
    } else {
        tiSetPartCallback(tiFindLayoutPart(layout, "turn"), afterFloorLoad<turnElement>);
        tiSetPartCallback(tiFindLayoutPart(layout, "money"), afterFloorLoad<moneyElement>);
    }
    // The gauge's first full mark. omoiElement only ever raises it, so a run that starts with a
    // value of 500 starts with a full bar.
    work.omoiMax = player().GetOmoi();
    // The pointers are fetched once and kept for the HUD's lifetime, so the support objects must
    // not move. Whether one is active is asked anew in each update.
    for (int i = 0; i < kHudSupportSlots; ++i)
        work.supports[i] = chrGetSupport(i);
    tiListClear(work.list);
    for (int row = 0; row < kHudListRows; ++row) {
        // Each item's storage holds its row number. An item that could not be added comes back as
        // null and is left alone.
        work.rows[row] = tiListAddItem(work.list, row, row, 0);
        if (work.rows[row] != nullptr)
            *static_cast<std::int32_t*>(work.rows[row]) = row;
    }
    menuCursorSet(&work.cursor, 0, 0);
    work.category = kHudAttack;
    hudBuildCategoryLists(work);
    minimapOnLayout(layout);
}

// The parts that show or hide themselves by the run's state. They are set
// before the parts update, so a part hidden here can show again: an
// element's own callback only runs while its part is shown.
void updateVisibility(const DungeonHudWork& work, TiLayout* layout)
{
    const DunMenuRequest& r = dunMenuRequest();
    const bool prologue = progTestFlag(0) != 0;
    const int kind = runGetDungeonKind();
    PC_CHR& p = player();

    // For kinds 1 and 2 setUp attaches no turn callback, and the part is not touched here either.
    // Kinds 4 and 5 and the prologue hide the turn counter.
    if (kind != 1 && kind != 2)
        tiShowPartIf(tiFindLayoutPart(layout, "turn"), kind != 4 && kind != 5 && !prologue);
    tiShowPartIf(tiFindLayoutPart(layout, "guid"), !prologue);
    tiShowPart(tiFindLayoutPart(layout, "Pskill"));
    tiShowPartIf(tiFindLayoutPart(layout, "1more"), p.GetDashState() != 0 && p.GetExtraActions() > 0);

    bool keys = false;
    // States 3 to 6 belong to the skill list and its popup in requestMachine, so the key hints are
    // kept off during them, and in state 2 as well.
    if (r.state < 2 || r.state > 6) {
        if (controlSchemeGetIndex() != 1) {
            const VxPadState* pad = VxPad_Get(0);
            keys = VxPad_IsHeld(pad, vxPadDecideMask) != 0 && VxPad_IsHeld(pad, vxPadCancelMask) != 0;
        } else {
            const int action = playerGetAction();
            keys = (action == 0 || action == 22) && p.IsDashing() == 0;
        }
    }
    tiShowPartIf(tiFindLayoutPart(layout, "key assign"), keys);
    (void)work;
}

// Accepts one step past either end and wraps: with three categories -1 becomes 2 and 3 becomes 0.
// Adding the count first keeps the remainder from being negative. The cursor returns to the top
// because its old place may lie past the end of the new list.
void changeCategory(DungeonHudWork& work, int category)
{
    work.category = static_cast<std::int16_t>((category + kHudCategories) % kHudCategories);
    menuCursorSet(&work.cursor, 0, 0);
    presentation().sndPlaySe(2);
}

// The list counts as moving while its displayed scroll is more than 0.01 from its target.
// skillListInput accepts no choice during that time. A missing list counts as at rest.
bool listScrolling(const DungeonHudWork& work)
{
    return work.list != nullptr && std::fabs(work.list->targetScroll - work.list->displayedScroll) > 0.01;
}

// State 4: the skill list takes the pad and the pointer.
void skillListInput(DungeonHudWork& work, TiLayout* layout)
{
    // The tests below run in order and return on a match, so a frame takes only one of them: tab
    // change first, then information, cancel, decision, and last the cursor, wheel and drag.
    // Reordering them changes which wins when several inputs arrive together.
    DunMenuRequest& r = dunMenuRequest();
    const VxPadState* pad = VxPad_Get(0);
    auto pressed = [pad](std::uint32_t mask) { return VxPad_IsTriggered(pad, mask) != 0; };
    const int count = work.counts[work.category];

    const bool click = mouseStateGet().clicked[0] != 0;
    if (pressed(kPadNextTab) || pressed(kPadRight) ||
        (click && mouseInRect(kArrowNext[0], kArrowNext[1], kArrowNext[2], kArrowNext[3]))) {
        changeCategory(work, work.category + 1);
        return;
    }
    if (pressed(kPadPreviousTab) || pressed(kPadLeft) ||
        (click && mouseInRect(kArrowPrevious[0], kArrowPrevious[1], kArrowPrevious[2], kArrowPrevious[3]))) {
        changeCategory(work, work.category - 1);
        return;
    }
    // The current tab is left out, so a click on it neither resets the cursor nor plays the sound.
    for (int c = 0; c < kHudCategories; ++c)
        if (click && c != work.category && mouseInRect(kTabX[c], kTabY, kTabWidth, kTabHeight)) {
            changeCategory(work, c);
            return;
        }

    const int entry = hudSelectedEntry(work);
    if (pressed(kPadInformation) && entry >= 0) {
        presentation().sndPlaySe(1);
        // The popup reads the character's skill entry as its two words.
        const SkillEntry* e = player().GetEntryPtr(entry);
        // The entry has been checked to be 0 or more, so it comes from the category lists, which
        // hold only indexes that had an entry when they were built. The fields are packed from the
        // low bits up: an id of 5 and a cost of 20 give 0x00140005.
        const std::uint32_t first = static_cast<std::uint32_t>(e->id) | static_cast<std::uint32_t>(e->costWord) << 16;
        const std::uint32_t second =
            static_cast<std::uint32_t>(e->state) | static_cast<std::uint32_t>(e->zero) << 8 |
            static_cast<std::uint32_t>(e->abilityKey) << 16;
        VxSkillInfoOpen(first, second);
        // Pauses the list's input; requestMachine returns to state 4 once the popup reports itself
        // closed.
        r.state = 6;
        return;
    }
    if (pressed(vxPadCancelMask)) {
        presentation().sndPlaySe(3);
        sendAnimation(layout, 2);
        // State 5 makes requestMachine wait for the animation just started before it ends the
        // request.
        r.state = 5;
        return;
    }
    // The cursor goes in by address, so a click can move it. That is why the selection is read
    // again below and the earlier entry is not reused.
    const bool clicked = mouseListHitTest(kListX, kListY, kListWidth, kListRowStep, kHudListRows, kListRowStep,
                                          &work.cursor, count, 0, 2);
    if ((pressed(vxPadDecideMask) || clicked) && hudSelectedEntry(work) >= 0 && !listScrolling(work)) {
        const int chosen = hudSelectedEntry(work);
        // A skill that costs too much leaves the state at 4, so the list stays open for another
        // choice.
        if (hudCanAfford(chosen)) {
            r.skillIndex = static_cast<std::int16_t>(chosen);
            r.skillDecided = 1;
            sendAnimation(layout, 2);
            presentation().sndPlaySe(1);
            r.state = 5;
        } else {
            presentation().sndPlaySe(3);
        }
        return;
    }
    menuCursorMove(&work.cursor, kHudListRows, count,
                   kMenuCursorList | kMenuCursorVertical | kMenuCursorUpDownSteps, pad);
    // The wheel steps the list; the strip's bar drags it.
    const MouseState& mouse = mouseStateGet();
    // The count must exceed the visible rows, or the upper limit of the clamp would fall below 0.
    // With 10 skills on 6 rows the top stops at 4, which keeps the last page full.
    if (mouse.wheel != 0 && mouseInRect(kStrip[0], kStrip[1], kStrip[2], kStrip[3]) && count > kHudListRows) {
        const int top = std::clamp(work.cursor.top - mouse.wheel, 0, count - kHudListRows);
        menuCursorSetTop(&work.cursor, top);
    }
    // The bar's share is the visible part of the list: 6 rows of 12 skills give 0.5. The test also
    // keeps the count from being 0 in the division.
    if (count > kHudListRows)
        mouseListScroll(kStrip[0], kStrip[1], kStrip[2], kStrip[3],
                        static_cast<float>(kHudListRows) / static_cast<float>(count), count,
                        work.cursor.top + work.cursor.row, &work.cursor, kHudListRows, false);
}

// Advances the request one step per frame. State 1 opens the cockpit menu; 3 opens the skill list,
// 4 takes its input, 5 waits for it to close and 6 waits for the popup. Both the menu and the list
// end in state 7, and other values without a case do nothing here.
void requestMachine(DungeonHudWork& work, TiLayout* layout)
{
    DunMenuRequest& r = dunMenuRequest();
    battleMenuEndAfterScreen();
    // This comes before the cockpit test so that a closed menu gives input back to the layout even
    // while the HUD is hidden. Clearing the flag makes it happen once per closing.
    if (work.menuLink.done != 0 && battleMenuClosedFlag()) {
        tiSendLayoutMessage(layout, kTiMsgInputOn, nullptr);
        r.state = 7;
        battleMenuClearClosedFlag();
    }
    TiPart* cockpit = tiFindLayoutPart(layout, "cockpit");
    // While the HUD is hidden or its layout is not fully open the request is left as it is, and a
    // later frame picks it up.
    if (cockpit == nullptr || tiIsPartHidden(cockpit) != 0 || tiGetLayoutState(layout) != kTiLayoutOpen)
        return;
    switch (r.state) {
    case 1:
        // Once: while the menu (or a screen it opened) lives, its link stays open.
        if (cockpitMenuOpen(&work.menuLink) != nullptr) {
            // Results of an earlier menu are wiped so they cannot be taken for decisions of the
            // new one. The input switched off here is switched on again at the top of this
            // function when the menu has closed.
            player().SetCurrentSkill(0);
            r.itemUseDecided = 0;
            r.item = nullptr;
            r.skillDecided = 0;
            r.equipmentChanged = 0;
            tiSendLayoutMessage(layout, kTiMsgInputOff, nullptr);
        }
        break;
    case 3:
        // Rebuilt at each opening, since the player's skills may have changed. The category and
        // cursor keep their last places; if the list has become shorter, hudSelectedEntry gives -1
        // until the cursor is back on a skill.
        hudBuildCategoryLists(work);
        sendAnimation(layout, 1);
        sendFrame(layout, 1.0f);
        r.state = 4;
        break;
    case 4: skillListInput(work, layout); break;
    case 5:
        // An animation state of 1 holds the request here. Once it has passed, the layout is put
        // back to animation 0 and the request is finished.
        if (tiPartAnimState(tiFindLayoutPart(layout, "skill_list")) != 1) {
            sendAnimation(layout, 0);
            sendFrame(layout, 1.0f);
            r.state = 7;
        }
        break;
    case 6:
        if (VxSkillInfoState() == kVxSkillInfoClosed)
            r.state = 4;
        break;
    case 8: tiSetLayoutFlag4(layout); break;
    default: break;
    }
}

} // namespace

// ---- rules ----

bool hudGhostCondition()
{
    if (progGetTripResult() == 3)
        return true;
    return player().GetChrId() == 11 && progTestFlag(96) != 0 && progGetPrevTripResult() == 3;
}

// Sorts the player's skills into the category lists in slot order. The lists store slot indexes
// and not skill ids, so they are only valid until the slots change; setUp and each opening of the
// list rebuild them.
void hudBuildCategoryLists(DungeonHudWork& work)
{
    PC_CHR& p = player();
    for (std::int16_t& count : work.counts)
        count = 0;
    for (int i = 0; i < p.GetCapacity(); ++i) {
        const SkillEntry* e = p.GetEntryPtr(i);
        if (e == nullptr || e->id == 0 || e->state != 1)
            continue;
        const SkillRecord record = skillGetRecord(e->id);
        // A skill replaced by a newer one of its ability is not offered.
        if (record.abilityKey() != 0 && p.FindByAbility(record.abilityKey()) != e->id)
            continue;
        if (record.menu() != 2)
            continue;
        // Stays at -1 for a kind outside 1 to 3, or for kinds 1 and 2 with a subkind other than 1
        // or 2, and such a skill is not listed. Skills beyond a category's capacity are dropped as
        // well.
        int category = -1;
        if ((record.kind() == 1 || record.kind() == 2) && record.subKind() == 1)
            category = kHudAttack;
        else if ((record.kind() == 1 || record.kind() == 2) && record.subKind() == 2)
            category = kHudRecovery;
        else if (record.kind() == 3)
            category = kHudSupport;
        if (category < 0 || work.counts[category] >= kHudCategoryCapacity)
            continue;
        work.entries[category][work.counts[category]++] = static_cast<std::int16_t>(i);
    }
}

// The cost after the percentage taken off by the skill found under ability 46. The reduction is
// rounded down, so the player pays the fraction: 15 percent of 50 takes off 7 and leaves 43. A
// missing entry, or mode bit 10, makes the cost 0.
std::int64_t hudSkillCost(int entry)
{
    PC_CHR& p = player();
    const SkillEntry* e = p.GetEntryPtr(entry);
    if (e == nullptr || gameModeTestBit(10))
        return 0;
    const std::int64_t cost = e->costWord;
    const int reducer = p.FindByAbility(46);
    const std::int64_t reduction = reducer != 0 ? skillGetRecord(reducer).value(0) * cost / 100 : 0;
    return cost - reduction;
}

// MP and omoi count as one pool: a cost of 30 is met by 10 MP and 25 omoi. Negative MP counts as 0
// so that it does not eat into the omoi. A missing entry costs 0 and therefore passes, so callers
// must check the entry first.
bool hudCanAfford(int entry)
{
    PC_CHR& p = player();
    const std::int64_t pool = static_cast<std::int64_t>(std::max(p.GetMp(), 0)) + static_cast<std::int64_t>(p.GetOmoi());
    return hudSkillCost(entry) <= pool;
}

// Turns a row on the screen into a skill slot, or -1 when the row is off the list or has no skill.
// With a top of 4, row 2 is index 6 and needs at least 7 skills in the category.
int hudEntryAtRow(const DungeonHudWork& work, int row)
{
    const int index = work.cursor.top + row;
    if (row < 0 || row >= kHudListRows || index < 0 || index >= work.counts[work.category])
        return -1;
    return work.entries[work.category][index];
}

int hudSelectedEntry(const DungeonHudWork& work)
{
    return hudEntryAtRow(work, work.cursor.row);
}

ScreenScrollBar hudScrollBar(int n, int position)
{
    return screenScrollBar(kHudListRows, position, n - 1);
}

HudRowLook hudRowLook(int entry)
{
    const SkillRecord record = skillGetRecord(playerEntryId(entry));
    const bool affordable = hudCanAfford(entry);
    HudRowLook look;
    look.colour = affordable ? kHudColourAffordable : kHudColourUnaffordable;
    char text[160];
    // The name's colour travels inside the text as a markup prefix, while the level number is
    // greyed through levelGrey. A text too long for the buffer is cut.
    std::snprintf(text, sizeof text, "#FontColor[%d]%s", look.colour, record.text(0, 64).c_str());
    look.name = text;
    look.levelGrey = affordable ? 1.0f : 0.7f;
    look.level = record.level();
    // The stored icon number counts from 1 and the patterns from 0, so a stored 0 gives -1.
    look.icon = static_cast<int>(record.u8(184)) - 1;
    return look;
}

// Puts the value in place of the text's first printf conversion without calling printf, so a
// ready-made string fits whatever the conversion letter is. "%d%% up" with 12 gives "12% up".
// Later conversions are left out, and a missing text gives an empty string.
std::string hudFormatText(int textNumber, const std::string& value)
{
    const char* format = getTextDataString(textNumber);
    std::string out;
    if (format == nullptr)
        return out;
    bool placed = false;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            out.push_back(*c);
            continue;
        }
        if (c[1] == '%') {
            out.push_back('%');
            ++c;
            continue;
        }
        // A conversion: flags, width, precision and length, then its letter.
        const char* end = c + 1;
        // The end of the text is tested first because strchr also finds the terminating zero, and
        // the scan would run past the end.
        while (*end != '\0' && std::strchr("-+ #0123456789.lhqjzt", *end) != nullptr)
            ++end;
        // A conversion cut off by the end of the text has no letter, so neither it nor the value
        // is written.
        if (*end == '\0')
            break;
        if (!placed)
            out += value;
        placed = true;
        // Rests on the conversion letter, which the loop's own step then skips.
        c = end;
    }
    return out;
}

// Fills the array from the front, in the table's order, with one row for each ability the player
// has, and returns how many. The table is as long as the array, so it cannot overrun, but the
// caller must not read past the returned count.
int hudPassiveRows(HudPassiveRow out[kHudPassiveRows])
{
    PC_CHR& p = player();
    enum class Value { Step, Plain, SecondStep, Less };
    struct Rule {
        int key, text;
        Value value;
        int counter, pattern;
    };
    // Each rule gives the ability to look for, the text to format, how the value is worked out,
    // the stay counter it uses and the pattern of the row's name part.
    static constexpr Rule kRules[kHudPassiveRows] = {
        {1, 710, Value::Step, 0, 1},  {2, 711, Value::Plain, 1, 3},       {3, 712, Value::Step, 2, 6},
        {5, 713, Value::Plain, 0, 5}, {33, 714, Value::Plain, 0, 4},      {6, 715, Value::SecondStep, 1, 2},
        {7, 716, Value::Less, 3, 0},
    };
    int count = 0;
    for (const Rule& rule : kRules) {
        const int id = p.FindByAbility(rule.key);
        if (id == 0)
            continue;
        const SkillRecord record = skillGetRecord(id);
        const std::int64_t stay = p.GetStayCounter(rule.counter);
        std::int64_t value = 0;
        // The first three grow with the stay counter up to the record's cap: 5 per count at a
        // counter of 8 makes 40, and a cap of 30 holds it at 30. They differ only in which record
        // value is multiplied. Less counts down instead: 10 with a counter of 3 gives 7.
        switch (rule.value) {
        case Value::Step: value = std::min<std::int64_t>(record.bonusCap(), record.value(4) * stay); break;
        case Value::Plain: value = std::min<std::int64_t>(record.bonusCap(), record.value(0) * stay); break;
        case Value::SecondStep: value = std::min<std::int64_t>(record.bonusCap(), record.value(5) * stay); break;
        case Value::Less: value = record.value(0) - stay; break;
        }
        out[count++] = {rule.key, rule.text, value, rule.pattern};
    }
    return count;
}


// Splits a number into groups of three digits, lowest first: 12034567 becomes 567, 34 and 12, with
// the last two groups hidden. A group is zero-padded when a higher one follows, so the 34 reads
// 034 while the 12 stays plain. Zero shows as one group, and digits beyond the fifth group are
// dropped.
HudBossGroups hudBossGroups(std::uint64_t hitPoints)
{
    HudBossGroups groups{};
    std::uint64_t above = hitPoints; // the whole number from this group up
    for (int i = 0; i < 5; ++i) {
        groups.group[i] = static_cast<std::int32_t>(above % 1000);
        groups.shown[i] = i == 0 || above != 0;
        groups.zeroPad[i] = above >= 1000;
        above /= 1000;
    }
    return groups;
}

// ---- the HUD ----

DungeonHudWork* dungeonHudCreate()
{
    // Null means either that a HUD already exists or that memory ran out. dungeonMenuOpen reports
    // failure for both and leaves an existing HUD alone.
    if (g_hud != nullptr)
        return nullptr;
    void* memory = mgsMemAlloc(sizeof(DungeonHudWork), 0, 0, kHudLabel);
    if (memory == nullptr)
        return nullptr;
    // The object is built in memory from mgsMemAlloc, so it must be ended with an explicit
    // destructor call and mgsMemFree, never with delete.
    auto* work = new (memory) DungeonHudWork{};
    const int kind = runGetDungeonKind();
    // Kind 5 turns on the devil and ghost rows like the boss kinds, although dungeonMenuOpen loads
    // the ordinary layout for it.
    if (kind == 1 || kind == 2 || kind == 5) {
        work->bossLayout = 1;
        work->ghost = hudGhostCondition() ? 1 : 0;
    }
    dunMenuRequestClear();
    dunMenuSlideOut(); // the HUD starts out of view
    g_hud = work;
    return work;
}

bool dungeonMenuOpen()
{
    DungeonHudWork* work = dungeonHudCreate();
    if (work == nullptr)
        return false;
    const int kind = runGetDungeonKind();
    const char* path = kind == 1 || kind == 2 ? "/vorlanth/TI_GUI/battle_boss.CL3" : "/vorlanth/TI_GUI/battle_senjin.CL3";
    // The work is handed over as the callback's user value. After a successful load the layout's
    // destroyed event frees it; without a handle it is freed just below.
    work->handle = tilLoad(kArchiveGame, path, kHudPriority, dungeonHudLayoutCallback,
                           reinterpret_cast<std::intptr_t>(work));
    if (work->handle == nullptr) {
        diagPrint("dungeonMenuOpen : %s could not be loaded\n", path);
        // Without this reset each later attempt to open the HUD would be refused.
        g_hud = nullptr;
        work->~DungeonHudWork();
        mgsMemFree(work);
        return false;
    }
    return true;
}

// Works at any stage of loading. If the layout is not built yet there is nothing to close, so the
// flag is left for the built event, which then closes it. The work is not freed here, and nothing
// may touch it after the close call, which can end in the destroyed event.
void dungeonMenuClose()
{
    if (g_hud == nullptr)
        return;
    g_hud->closing = 1;
    if (g_hud->layout != nullptr)
        tiCloseLayoutNow(g_hud->layout);
}

DungeonHudWork* dungeonHudWork()
{
    return g_hud;
}

std::int32_t dungeonHudLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<DungeonHudWork*>(user);
    if (work == nullptr)
        return 0;
    DunMenuRequest& r = dunMenuRequest();
    switch (event) {
    case kTiEventBuilt:
        setUp(*work, layout);
        if (work->closing != 0)
            tiCloseLayoutNow(layout);
        break;
    case kTiEventBeforeDraw:
        // A change is sent to the layout once and then cleared. Any hidden value other than 1 is
        // sent as a show.
        if (r.changed != 0) {
            tiSendLayoutMessage(layout, r.hidden == 1 ? kTiMsgHide : kTiMsgShow, nullptr);
            r.changed = 0;
        }
        // The visibility rules read the player's state, which is not ready while a floor loads,
        // and a hidden HUD has no need of them.
        if (r.hidden == 0 && dunFloorLoadDone() != 0)
            updateVisibility(*work, layout);
        break;
    case kTiEventAfterDraw:
        if (dunFloorLoadDone() != 0) {
            // Over the layout's own parts, in its pass and screen space; the
            // minimap itself decides whether it shows this frame. While a
            // floor loads, its thread writes the grid the minimap reads.
            gptResetWorldMatrix();
            minimapDraw(dunGetMap());
            requestMachine(*work, layout);
        }
        break;
    case kTiEventDestroyed:
        // Cleared before the work is freed, so dungeonHudWork does not hand out a dangling
        // pointer.
        if (g_hud == work)
            g_hud = nullptr;
        minimapGet().ready = 0; // its frame goes with the layout
        // The work is gone from here on, so the lines below may use only the layout pointer.
        work->~DungeonHudWork();
        mgsMemFree(work);
        // The HUD's close at the dungeon's end heals the player; a layout
        // that could not even be built closed nothing.
        if (layout != nullptr)
            playerFullHeal();
        else
            diagPrint("dungeonMenuOpen : the HUD's layout could not be built\n");
        break;
    default: break;
    }
    return 0;
}
