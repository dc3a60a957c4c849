// The node callbacks of the town's layout "main_menu.CL3": each acts on the
// frame's update message (1) unless it draws, which it does after its part
// was drawn (message 14). Lists show their rows at colour 1.0 for the
// selected row and 0.7 for the others, and only the selected row's cursor.
#include <algorithm>
#include <initializer_list>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/town/TownInternal.h"
#include "GameLayer/town/TownMenuParts.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr float kSelected = 1.0f;
constexpr float kOther = 0.7f;
// The background fills the top-left 1920 x 1080 of a 2048 x 2048 picture.
constexpr float kBackgroundU = 0.9375f;
// On a 2048 x 2048 picture the factors give 0.9375 * 2048 = 1920 and 0.52734375 * 2048 = 1080.
// Both are exact in binary, so no rounding enters the source rectangle.
constexpr float kBackgroundV = 0.52734375f;

TownWork* work() { return townInternalWork(); }

// A true answer also proves that a visit exists, so the callbacks read work() afterwards without a
// null test of their own. Outside a visit they leave their parts as they were.
bool updating(std::int32_t message) { return message == kTiMsgUpdate && work() != nullptr; }

bool inStates(std::uint32_t state, std::initializer_list<std::uint32_t> states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The answer is an index into the whole list, not a row on screen: top 2 with row 5 selects entry
// 7.
std::int32_t selected(const TownListCursor& list) { return townListSelected(list); }

std::int32_t drawBackground(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message == kTiMsgUpdated)
        townMenuDrawBackground(part, townBackgroundTexture());
    return 0;
}

// Serves two messages, so it tests the work itself; updating() would turn the drawing message
// away. The update copies the visit's position into the part, and the draw reads the part's world
// position back, so the picture follows wherever the layout puts the part.
std::int32_t characterCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    TownWork* w = work();
    if (w == nullptr)
        return 0;
    if (message == kTiMsgUpdate) {
        tiSetPartPosition(part, w->characterX, w->characterY, w->characterZ);
        return 0;
    }
    GptTexture* texture = townCharacterTexture();
    if (message != kTiMsgUpdated || w->showCharacter == 0 || !gptTextureIsDrawable(texture))
        return 0;
    // The whole picture at its own size from the part's world position.
    float at[3];
    tiGetPartWorldPosition(part, at);
    const auto width = static_cast<float>(texture->low.width);
    const auto height = static_cast<float>(texture->low.height);
    // Source and target have the same size, so the picture is neither scaled nor cut: a 600 x 900
    // texture covers 600 x 900 units.
    drawTexturedRectF(at[0], at[1], at[0] + width, at[1] + height, 0.0f, 0.0f, width, height, 1.0f, 1.0f, 1.0f, 1.0f,
                      texture);
    return 0;
}

std::int32_t limitTimeCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    // The town passes true so that a notice can replace the plain message; 0 cycles with 0 days
    // still takes precedence over it.
    if (updating(message))
        townMenuLimitTime(part, true);
    return 0;
}

std::int32_t mainMenuCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    const bool menu = w->state == kTownStateMainMenu;
    // With 8 rows over 10 entries the first visible entry can go from 0 to 2: at 0 only the right
    // arrow shows, at 1 both, at 2 only the left. Outside the main menu state both are hidden.
    const std::int32_t first = w->lists[kTownListMain].cursor.top;
    tiShowPartIf(tiFindPart(part, "l_arrow"), menu && first != 0);
    tiShowPartIf(tiFindPart(part, "r_arrow"), menu && first != 2);
    return 0;
}

std::int32_t menuListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    // A state missing from this set hides the list on its next update, so a new state that should
    // keep the main list on screen has to be added here.
    const bool shown = inStates(w->state, {5, 8, 28, 32, 33, 51, 73, 74});
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    const TownListCursor& list = w->lists[kTownListMain];
    // Each entry's pattern equals its index. Ten elements are needed because the last scroll
    // position reads patterns[2 + 7].
    static constexpr std::int32_t kPatterns[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // While flag 15 is clear, bit 6 keeps entry 6 at 0.7 even when it is selected; townHelpText
    // answers 814 for the same case.
    townMenuShowRows(part, 8, 8, list.cursor.top, selected(list), kPatterns, progTestFlag(15) != 0 ? 0u : 1u << 6);
    return 0;
}

std::int32_t trainingListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                  std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    const bool shown = w->state == kTownStateTrainingList;
    tiShowPartIf(part, shown);
    // Flag 61 opens the eighth entry; without it row "icon08" is hidden. townHelpText and
    // charaIconCallback test the same flag, so the three must change together or the row, its text
    // and its icons disagree.
    if (shown)
        townMenuShowList(part, 8, progTestFlag(61) != 0 ? 8 : 7, w->lists[kTownListTraining]);
    return 0;
}

std::int32_t restListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    const bool shown = w->state == kTownStateRestList;
    tiShowPartIf(part, shown);
    if (shown)
        townMenuShowList(part, 5, 5, w->lists[kTownListRest]);
    return 0;
}

std::int32_t characterListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                   std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    // This range test relies on the numeric order of the state constants: a state numbered between
    // the two ends shows the list too.
    const bool shown = w->state >= kTownStateCharacterList && w->state <= kTownStateOpenCompanion;
    tiShowPartIf(part, shown);
    if (shown)
        townMenuShowList(part, 5, progTestFlag(22) == 1 ? 5 : 4, w->lists[kTownListCharacter]);
    return 0;
}

// The library: its own rows in states 18, 19 and 34, the dictionaries
// ("zukan") in 35 and the galleries ("album") in 57.
std::int32_t libraryListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                 std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    // A state not matched below stays Hidden, and the call is still made so that
    // townMenuLibraryList hides the part.
    TownLibraryView view = TownLibraryView::Hidden;
    if (inStates(w->state, {18, 19, 34}))
        view = TownLibraryView::Own;
    else if (w->state == kTownStateDictionaryList)
        view = TownLibraryView::Dictionaries;
    else if (w->state == kTownStateGalleryList)
        view = TownLibraryView::Galleries;
    townMenuLibraryList(part, view, w->lists[kTownListLibrary], w->zukanCursor, w->albumCursor);
    return 0;
}

std::int32_t systemListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    const bool shown = inStates(w->state, {45, 46, 48, 49});
    tiShowPartIf(part, shown);
    if (shown)
        townMenuShowList(part, 5, 5, w->lists[kTownListSystem]);
    return 0;
}

std::int32_t townNodesHelpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (!updating(message))
        return 0;
    const std::int32_t text = townHelpText(work());
    // Text 0 and a null string both end as an empty line, which clears the previous row's text
    // instead of leaving it on screen.
    const char* line = text != 0 ? getTextDataString(text) : nullptr;
    tiSetPartText(tiFindPart(part, "text"), line != nullptr ? line : "", 0);
    return 0;
}

// The supporter face of a character id.
std::int32_t supporterIcon(std::uint16_t id)
{
    // The listed ids have patterns out of sequence; the others sit two below their id, so id 5
    // gives 3 while id 14 gives 10 and not 12.
    switch (id) {
    case 12: return 11;
    case 13: return 12;
    case 14: return 10;
    case 15: return 13;
    case 17: return 9;
    default: return id - 2;
    }
}

std::int32_t charaIconCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    const bool shown = w->state == kTownStateTrainingList && (w->partyCount > 0 || w->bonusCount > 0);
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    // Three numberings meet here: training entry 1 is row part "2" and trainingSupporters[0].
    // Entry 0 has no supporters record, so its row "1" is hidden.
    tiHidePart(tiFindPart(part, "1"));
    const bool eighth = progTestFlag(61) != 0;
    static const char* const kSlots[3] = {"left", "center", "right"};
    for (int entry = 1; entry <= kTownTrainingEntries; ++entry) {
        TiPart* row = layoutFindNumbered(part, "%d", entry + 1);
        // The last entry is closed without flag 61. A closed row also empties its three slots,
        // whatever count its record holds.
        const bool rowShown = entry < kTownTrainingEntries || eighth;
        tiShowPartIf(tiFindPart(row, "base"), rowShown);
        const TownSupporters& supporters = w->trainingSupporters[entry - 1];
        for (int slot = 0; slot < 3; ++slot) {
            TiPart* place = tiFindPart(row, kSlots[slot]);
            // Slots fill from the left: a count of 2 shows "left" and "center" and hides "right".
            // An id is read only for a filled slot, so ids past the count need no valid value.
            const bool filled = rowShown && slot < supporters.count;
            tiShowPartIf(place, filled);
            if (filled)
                layoutSelectPattern(tiFindPart(place, "icon"), supporterIcon(supporters.ids[slot]));
        }
    }
    return 0;
}

std::int32_t feverLampCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    // The call is made even while hideAll is set, because the lamps must be switched off actively;
    // skipping it would leave the last ones on screen.
    if (updating(message))
        townMenuFeverLamps(part, work()->hideAll != 0);
    return 0;
}

std::int32_t townNodesGuideCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (updating(message))
        tiShowPartIf(part, inStates(work()->state, {5, 10, 16}));
    return 0;
}

std::int32_t eventIconCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    const bool shown = w->state == kTownStateMainMenu;
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    const int kind = growthGetState().GetNoticeKind();
    // The mark belongs to the unscrolled menu: a top other than 0 clears the pattern, as does a
    // kind other than 1 or 2. Kind 1 selects pattern 0 and kind 2 pattern 1.
    if (w->lists[kTownListMain].cursor.top == 0 && (kind == 1 || kind == 2))
        layoutSelectPattern(part, kind == 2 ? 1 : 0);
    else
        layoutClearPattern(part);
    return 0;
}

std::int32_t statusCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (updating(message))
        townMenuConditions(part, work()->hideAll != 0);
    return 0;
}

std::int32_t bgCutCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (!updating(message))
        return 0;
    const TownWork* w = work();
    const std::int32_t entry = selected(w->lists[kTownListTraining]);
    const bool shown = w->state == kTownStateTrainingList && entry != 0;
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    TiPart* block = tiFindPart(part, "Block27");
    // Entries 2 to 6 map to patterns 0 to 4. Entries 1 and 7 keep the part shown but clear the
    // pattern, so the picture of the entry selected before does not stay.
    if (entry >= 2 && entry <= 6)
        layoutSelectPattern(block, entry - 2);
    else
        layoutClearPattern(block);
    return 0;
}

} // namespace

// The strings are lookup keys into the layout, so each must keep the layout's spelling,
// "traning_list" and "guid" included; a changed letter would leave that part without its callback.
void townAttachNodeCallbacks(TiLayout* layout)
{
    const struct {
        const char* name;
        TiPartCallback callback;
    } callbacks[] = {
        {"BG", drawBackground},
        {"character", characterCallback},
        {"limit_time", limitTimeCallback},
        {"main_menu", mainMenuCallback},
        {"menu_list", menuListCallback},
        {"traning_list", trainingListCallback},
        {"rest_list", restListCallback},
        {"character_list", characterListCallback},
        {"satan_room_list", libraryListCallback},
        {"system_list", systemListCallback},
        {"sutamina_gauge2", layoutStaminaCallback},
        {"heart_gauge", layoutHeartCallback},
        {"omoi_gauge", layoutOmoiCallback},
        {"money", layoutMoneyCallback},
        {"help", townNodesHelpCallback},
        {"chara_icon", charaIconCallback},
        {"feverlamp", feverLampCallback},
        {"guid", townNodesGuideCallback},
        {"event_icon", eventIconCallback},
        {"status", statusCallback},
        {"BG_cut", bgCutCallback},
    };
    for (const auto& entry : callbacks)
        tiSetPartCallbackByName(layout, entry.name, entry.callback);
}

// Turns the state and its list's selection into a text number. The range check before each table
// read makes an index outside the list answer 0, which the help callback shows as an empty line.
std::int32_t townHelpText(const TownWork* w)
{
    if (w == nullptr)
        return 0;
    auto row = [](const TownListCursor& list) { return selected(list); };
    switch (w->state) {
    case kTownStateMainMenu: {
        const std::int32_t entry = row(w->lists[kTownListMain]);
        // Flag 15 is tested first, so 814 wins while both flags are clear. With 15 set and 22
        // clear the answer is 815, and with both set it is the usual 471 + 6 = 477.
        if (entry == 6) {
            if (progTestFlag(15) == 0)
                return 814;
            if (progTestFlag(22) == 0)
                return 815;
        }
        return entry >= 0 && entry < 10 ? 471 + entry : 0;
    }
    case kTownStateTrainingList: {
        static const std::int32_t texts[8] = {470, 481, 482, 483, 484, 485, 486, 487};
        const std::int32_t entry = row(w->lists[kTownListTraining]);
        // The open entries set the limit, not the table size: with flag 61 clear, entry 7 answers
        // 0 although the table holds 487 for it.
        const std::int32_t count = progTestFlag(61) != 0 ? 8 : 7;
        return entry >= 0 && entry < count ? texts[entry] : 0;
    }
    case kTownStateRestList: {
        static const std::int32_t texts[5] = {470, 488, 489, 490, 491};
        const std::int32_t entry = row(w->lists[kTownListRest]);
        return entry >= 0 && entry < 5 ? texts[entry] : 0;
    }
    case kTownStateLibraryList: {
        static const std::int32_t texts[5] = {470, 500, 496, 497, 498};
        const std::int32_t entry = row(w->lists[kTownListLibrary]);
        // The fifth row explains itself differently without clear data, under the same test that
        // keeps it dim in townMenuLibraryList.
        if (entry == 4)
            return progHasClearData() ? 498 : 499;
        return entry >= 0 && entry < 5 ? texts[entry] : 0;
    }
    case kTownStateDictionaryList: {
        static const std::int32_t texts[3] = {470, 503, 504};
        const std::int32_t entry = row(w->zukanCursor);
        return entry >= 0 && entry < 3 ? texts[entry] : 0;
    }
    case kTownStateCharacterList: {
        static const std::int32_t texts[5] = {470, 492, 494, 493, 495};
        const std::int32_t entry = row(w->lists[kTownListCharacter]);
        // Must agree with the row count in characterListCallback, or a visible row would have no
        // text.
        const std::int32_t count = progTestFlag(22) == 1 ? 5 : 4;
        return entry >= 0 && entry < count ? texts[entry] : 0;
    }
    // All three states read the system list's selection, so the help line does not change between
    // them while the selection stays.
    case kTownStateSystemList:
    case kTownStateSystemChoice:
    case kTownStateReturnToTitle: {
        static const std::int32_t texts[5] = {470, 505, 509, 506, 507};
        const std::int32_t entry = row(w->lists[kTownListSystem]);
        return entry >= 0 && entry < 5 ? texts[entry] : 0;
    }
    case kTownStateGalleryList: {
        static const std::int32_t texts[3] = {470, 501, 502};
        const std::int32_t entry = row(w->albumCursor);
        return entry >= 0 && entry < 3 ? texts[entry] : 0;
    }
    default:
        return 0;
    }
}

// ---- shared with the prepare menu -----------------------------------------------------------------------

std::int32_t townListSelected(const TownListCursor& list) { return list.cursor.top + list.cursor.row; }

// Selection and mask are in entry numbers, not row numbers. With first 2 and selection 7, the
// sixth row, "icon06", is the one that lights up and gets the cursor.
void townMenuShowRows(TiPart* list, std::int32_t rows, std::int32_t count, std::int32_t first, std::int32_t selection,
                      const std::int32_t* patterns, std::uint32_t dimmed)
{
    for (std::int32_t i = 0; i < rows; ++i) {
        TiPart* row = layoutFindNumbered(list, "icon%02d", i + 1);
        const std::int32_t entry = first + i;
        const bool present = i < count;
        tiShowPartIf(row, present);
        // Leaving here keeps patterns[entry] from being read for a hidden row, so the table needs
        // first + count elements, not first + rows.
        if (!present)
            continue;
        if (patterns != nullptr)
            layoutSelectPattern(row, patterns[entry]);
        const bool chosen = entry == selection;
        // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so entries
        // outside 0 to 31 skip the mask and count as usable.
        const bool usable = entry < 0 || entry >= 32 || (dimmed & (1u << entry)) == 0;
        const float shade = chosen && usable ? kSelected : kOther;
        tiSetPartColor(row, shade, shade, shade);
        // The cursor follows the selection alone: a selected entry with its mask bit set still
        // shows it, while its row stays at 0.7.
        tiShowPartIf(tiFindPart(row, "cursor"), chosen);
    }
}

// Lists shown this way do not scroll: the first entry is fixed at 0, so the selection is also the
// row number, and one at or past count lights nothing.
void townMenuShowList(TiPart* list, std::int32_t rows, std::int32_t count, const TownListCursor& cursor)
{
    townMenuShowRows(list, rows, count, 0, townListSelected(cursor), nullptr, 0);
}

void townMenuDrawBackground(TiPart* part, GptTexture* texture)
{
    if (!gptTextureIsDrawable(texture))
        return;
    float at[3];
    tiGetPartWorldPosition(part, at);
    // The source rectangle scales with the texture: a 1024 x 1024 picture gives 960 x 540,
    // stretched over the same 1920 x 1080 area.
    drawTexturedRectF(at[0], at[1], at[0] + 1920.0f, at[1] + 1080.0f, 0.0f, 0.0f,
                      kBackgroundU * static_cast<float>(texture->low.width),
                      kBackgroundV * static_cast<float>(texture->low.height), 1.0f, 1.0f, 1.0f, 1.0f, texture);
}

void townMenuLimitTime(TiPart* part, bool notices)
{
    const std::int32_t cycles = progGetCycle();
    const std::int32_t days = progGetDay();
    // Only the printed numbers are clamped. The tests below use the raw values, so -1 would print
    // as 0 with the plural ending and would not count as 0 for the pattern.
    layoutSetNumber(tiFindPart(part, "period_number"), std::max(cycles, 0));
    layoutSetNumber(tiFindPart(part, "day_number"), std::max(days, 0));
    // Bit 0 is the plural ending: off exactly for 1.
    tiSetPatternBit(tiFindPart(part, "Cycles"), 0, cycles != 1);
    tiSetPatternBit(tiFindPart(part, "Days"), 0, days != 1);
    const GrowthState& growth = growthGetState();
    std::int32_t pattern = 0;
    // This test comes first, so the last moment hides a pending notice. Otherwise a set notice
    // flag gives pattern 2 for kind 2 and pattern 3 for the other kinds.
    if (cycles == 0 && days == 0)
        pattern = 1;
    else if (notices && growth.GetNoticeFlag() != 0)
        pattern = growth.GetNoticeKind() == 2 ? 2 : 3;
    layoutSelectPattern(tiFindPart(tiFindPart(part, "moji"), "moji_tex"), pattern);
}

void townMenuLibraryList(TiPart* part, TownLibraryView view, const TownListCursor& own,
                         const TownListCursor& dictionaries, const TownListCursor& galleries)
{
    tiShowPartIf(part, view != TownLibraryView::Hidden);
    if (view == TownLibraryView::Hidden)
        return;
    if (view == TownLibraryView::Own) {
        // Bit 4 is the fifth row. It matters only while that row is selected, since unselected
        // rows are at 0.7 anyway.
        townMenuShowRows(part, 5, 5, 0, townListSelected(own), nullptr, progHasClearData() ? 0u : 1u << 4);
    } else {
        // The own rows belong to the same part as the sub-lists, so they would stay visible beside
        // them after a change of view.
        for (std::int32_t i = 1; i <= 5; ++i)
            tiHidePart(layoutFindNumbered(part, "icon%02d", i));
    }
    const bool zukan = view == TownLibraryView::Dictionaries;
    const bool album = view == TownLibraryView::Galleries;
    TiPart* zukanPart = tiFindPart(part, "zukan");
    TiPart* albumPart = tiFindPart(part, "album");
    tiShowPartIf(zukanPart, zukan);
    tiShowPartIf(albumPart, album);
    if (zukan)
        townMenuShowList(zukanPart, 3, 3, dictionaries);
    if (album)
        townMenuShowList(albumPart, 3, 3, galleries);
    // The sub-lists have cursor icons in a group apart from their rows, so the selection is
    // applied twice: townMenuShowList shades the row, and the loop below shows one icon, "icon03"
    // for selection 2.
    TiPart* cursors = tiFindPart(part, "cursor");
    tiShowPartIf(cursors, zukan || album);
    for (const char* group : {"zukan", "album"}) {
        TiPart* cursorGroup = tiFindPart(cursors, group);
        // The first letter is enough to tell "zukan" from "album"; a further group name would need
        // its own test here.
        const bool active = (zukan && group[0] == 'z') || (album && group[0] == 'a');
        tiShowPartIf(cursorGroup, active);
        if (!active)
            continue;
        const std::int32_t row = townListSelected(zukan ? dictionaries : galleries);
        for (std::int32_t i = 0; i < 3; ++i)
            tiShowPartIf(layoutFindNumbered(cursorGroup, "icon%02d", i + 1), i == row);
    }
}

void townMenuFeverLamps(TiPart* part, bool hidden)
{
    const GrowthState& growth = growthGetState();
    const struct {
        const char* name;
        int count;
    } lamps[] = {{"fever", growth.GetFeverCount()}, {"revenge", growth.GetRevengeCount()}};
    for (const auto& lamp : lamps) {
        TiPart* group = tiFindPart(part, lamp.name);
        // Each lamp is set on every call, so a falling count also puts lamps out: a count of 2
        // shows 1 and 2 and hides 3, and a count above 3 shows three.
        for (int i = 1; i <= 3; ++i)
            tiShowPartIf(layoutFindNumbered(group, "%d", i), !hidden && i <= lamp.count);
    }
}

void townMenuConditions(TiPart* part, bool hidden)
{
    const PC_CHR* player = chrGetPlayer();
    int row = 1;
    // While hidden, or without a player, row stays at 1 and the last loop hides all seven rows.
    if (!hidden && player != nullptr)
        for (int condition = 1; condition <= 6 && row <= 7; ++condition) {
            if (!player->HasCondition(condition))
                continue;
            // The row number moves on only for a condition the player has, so the rows close up:
            // conditions 2 and 5 take rows 1 and 2 with patterns 1 and 4, and rows 3 to 7 are
            // hidden below.
            TiPart* rowPart = layoutFindNumbered(part, "%d", row++);
            tiShowPart(rowPart);
            layoutSelectPattern(tiFindPart(rowPart, "icon"), condition - 1);
            layoutSetNumber(tiFindPart(rowPart, "common_number2"), player->GetConditionCount(condition));
        }
    for (; row <= 7; ++row)
        tiHidePart(layoutFindNumbered(part, "%d", row));
}
