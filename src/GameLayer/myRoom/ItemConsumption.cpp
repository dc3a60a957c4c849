/*
 * Runs a screen that lists stored and carried items and companions under four or five tabs, where
 * tab 0 gives an entry as a present and tab 1 uses one. Opening it allocates one work record,
 * shared through g_work, and starts a set-up task whose layout callback drives the build,
 * after-draw and end handlers. One state step runs per draw once the popup lets input through, and
 * its return value is the next state: list, confirm, apply, then reaction and result for a
 * present, then wait. The node callbacks draw from the same record, so the list and grid must be
 * rebuilt after a change of tab or stock.
 */
#include "GameLayer/myRoom/ItemConsumption.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/NumberText.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr const char* kItemConsumptionLayout = "item.CL3";
constexpr std::int32_t kSetUpEvent = 5, kFavouriteEvent = 50;
constexpr int kItemConsumptionSoundDecide = 1, kItemConsumptionSoundCursor = 2, kSoundCancel = 3, kItemConsumptionSoundRefused = 6;
constexpr std::uint32_t kButtonNextTab = 0x200, kButtonPreviousTab = 0x100, kButtonDetails = 0x8000;
constexpr int kMouseRightButton = 1, kMouseMiddleButton = 2;
constexpr int kParamPresentLimit = 259;
constexpr int kColourUsable = 30, kColourUnusable = 36;
constexpr int kTextUseQuestion = 523, kTextPresentQuestion = 525, kTextReactionFirst = 526, kTextResultEnd = 531,
              kTextPlayerName = 533, kTextLimit = 754, kTextNoEffect = 6;
// Indexed by tab number; the text numbers do not run in tab order, so tab 0 shows text 524 and tab
// 1 shows text 522.
constexpr int kTabTitles[5] = {524, 522, 535, 534, 536};
constexpr int kFlagCompanionTab = 22;
constexpr std::uint16_t kCodeStamina = 69;
constexpr const char* kItemConsumptionPortraitBase = "/vorlanth/Texture/mainmenu_body/mainmenu_chr";
// Characters 1 and 11 stand further right in their picture.
constexpr float kPortraitShiftLeft = 170.0f;
// A companion's description in its support record.
constexpr std::size_t kDescriptionAt = 88, kDescriptionSize = 128;

ItemConsumptionWork* g_work = nullptr;
// Has static storage because its address goes to the set-up task, which still needs it after the
// opening call has returned.
ScreenFacilitySetUp g_setUp{};
GptTexture* g_itemConsumptionPortrait = nullptr;

// How one reaction to a present is played: the duration is counted in updates of the reaction
// step, place picks the voice, and x is the horizontal position of the animation.
struct ReactionStyle {
    const char* file;
    std::int32_t duration, place;
    float x;
    std::int32_t sound;
};
// Indexed by the reaction number 0 to 4. Rows 2 and 3 play the same animation and differ only in
// the sound, 12 against 11.
constexpr ReactionStyle kReactions[5] = {
    {"/vorlanth/KV_GUI/reaction/bad.CL3", 75, 50, 150.0f, 13},
    {"/vorlanth/KV_GUI/reaction/normal.CL3", 55, 50, 230.0f, 12},
    {"/vorlanth/KV_GUI/reaction/like.CL3", 65, 49, 150.0f, 12},
    {"/vorlanth/KV_GUI/reaction/like.CL3", 65, 49, 150.0f, 11},
    {"/vorlanth/KV_GUI/reaction/verylike.CL3", 80, 48, 150.0f, 11},
};

PC_CHR* itemConsumptionPlayer() { return chrGetPlayer(); }

// The fifth tab, number 4, exists only while the progress flag is set. Tab switching by pad and by
// mouse both take their limit from here, so a hidden tab cannot be reached.
int tabCount() { return progTestFlag(kFlagCompanionTab) != 0 ? 5 : 4; }

std::int32_t itemConsumptionEntryOf(const MenuCursor& cursor) { return cursor.top + cursor.row; }

// Gives null for an index outside the list and for an empty entry, which lets callers pass a
// cursor position without checking it first. The pointer leads into work->list, so it must not be
// relied on after buildList has refilled that list.
const ConsumptionEntry* entryAt(const ItemConsumptionWork* work, std::int32_t index)
{
    if (index < 0 || index >= work->list.count || work->list.entries[index].id == kConsumptionNone)
        return nullptr;
    return &work->list.entries[index];
}

// An entry's index counts within the box it came from, so it must only be used with the box
// returned here.
ItemBox* boxOf(const ConsumptionEntry& entry)
{
    return entry.source == kConsumptionBag ? itemGetBag() : itemGetStorage();
}

// On tab 4 the id is a companion number and the name comes from the companion tables; on the other
// tabs the box's own record formats it. The text stays empty when the box no longer has a record
// at that index.
void entryName(const ItemConsumptionWork* work, const ConsumptionEntry& entry, char* out, std::size_t size)
{
    out[0] = '\0';
    if (work->tab == 4) {
        std::snprintf(out, size, "%s", chrGetSupName(entry.id));
        return;
    }
    if (const ItemRecord* record = boxOf(entry)->GetItem(entry.index))
        record->FormatName(out, size);
}

// The companion's description, empty when its record's first word is 0.
std::string companionDescription(int id)
{
    std::uint8_t record[kSupRecordSize];
    chrCopySupRecord(record, id);
    // The first word is put together low byte first, so bytes 0x34 0x12 would read as 0x1234.
    if ((record[0] | record[1] << 8) == 0)
        return "";
    const char* text = reinterpret_cast<const char*>(record + kDescriptionAt);
    // The length is capped at 128 because a description that fills its whole field has no
    // terminator to stop at.
    return std::string(text, strnlen(text, kDescriptionSize));
}

void buildList(ItemConsumptionWork* work)
{
    consumptionBuildList(&work->list, work->tab, itemGetStorage(), itemGetBag(), optChrGetOwnedStock());
}

// Adds one grid item for each visible row that has an entry. The item's data holds the row number,
// not the list index; the cell callback adds the cursor's top to it when drawing. With 3 entries
// and top 0, rows 0 to 2 are added and the rest stay absent.
void itemConsumptionRefillGrid(ItemConsumptionWork* work)
{
    tiListClear(work->listControl);
    for (std::int32_t row = 0; row < kConsumptionRows; ++row)
        if (entryAt(work, work->listCursor.top + row) != nullptr)
            if (void* data = tiListAddItem(work->listControl, row, -1, -1))
                std::memcpy(data, &row, sizeof row);
}

void switchTab(ItemConsumptionWork* work, std::int32_t tab)
{
    // The tab has to be set before the list is built, since buildList selects the entries by it.
    work->tab = static_cast<std::int16_t>(tab);
    // The details view exists only on tabs 2 and 4, so a switch always goes back to the plain
    // description.
    work->detailsShown = 0;
    buildList(work);
    menuCursorSet(&work->listCursor, 0, 0);
    systemSoundPlay(kItemConsumptionSoundDecide);
}

// ---- the states -------------------------------------------------------------------------------------

std::uint32_t itemConsumptionListStep(ItemConsumptionWork* work)
{
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    const std::int32_t count = work->list.count;
    if (count > 0)
        menuCursorMove(&work->listCursor, kConsumptionRows, count, 0x134, pad);
    const bool clicked = mouseListHitTest(175, 360, 700, 60, kConsumptionRows, 70, &work->listCursor, count, 0,
                                          kItemConsumptionSoundCursor);
    if (menuCursorDecidePressed(pad, false) || clicked) {
        // The choice is kept as a list index, because the confirm and apply steps look the entry
        // up again in later frames.
        work->chosenIndex = static_cast<std::int16_t>(itemConsumptionEntryOf(work->listCursor));
        const ConsumptionEntry* entry = entryAt(work, work->chosenIndex);
        // Only tabs 0 and 1 lead on to a confirmation; deciding on another tab, on an empty row or
        // on an unusable entry plays the refusal sound and stays in the list.
        if (entry != nullptr && entry->usable == 1 && (work->tab == 0 || work->tab == 1)) {
            // At the present limit the refusal sound plays but the confirm state is still entered,
            // because its first frame is what diverts to the limit notice.
            systemSoundPlay(work->tab == 0 && consumptionPresentLimitReached() ? kItemConsumptionSoundRefused : kItemConsumptionSoundDecide);
            return kConsumptionConfirm;
        }
        systemSoundPlay(kItemConsumptionSoundRefused);
        return kConsumptionList;
    }
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouse.pressed[kMouseRightButton] != 0) {
        systemSoundPlay(kSoundCancel);
        return kConsumptionLeave;
    }
    const std::int32_t tabs = tabCount();
    if (VxPad_IsTriggered(pad, kButtonNextTab) != 0)
        switchTab(work, work->tab + 1 >= tabs ? 0 : work->tab + 1);
    else if (VxPad_IsTriggered(pad, kButtonPreviousTab) != 0)
        switchTab(work, work->tab == 0 ? tabs - 1 : work->tab - 1);
    else if ((VxPad_IsTriggered(pad, kButtonDetails) != 0 || mouse.pressed[kMouseMiddleButton] != 0) &&
             (work->tab == 2 || work->tab == 4) && work->list.count > 0) {
        work->detailsShown ^= 1;
        systemSoundPlay(kItemConsumptionSoundDecide);
    }
    if (work->list.count > 0)
        mouseListScroll(905, 395, 10, 490, work->pageFraction, work->list.count, itemConsumptionEntryOf(work->listCursor),
                        &work->listCursor, kConsumptionRows, true);
    for (std::int32_t i = 0; i < tabs; ++i)
        if (mouse.moved != 0 && mouseInRect(450 + 97 * i, 166, 97, 83) && i != work->tab)
            switchTab(work, i);
    // Refilled each frame in this state, because the cursor, the scroll bar or a tab switch may
    // have changed which rows have entries.
    itemConsumptionRefillGrid(work);
    return kConsumptionList;
}

// Asks the question on the state's first frame, then polls the answer: 1 goes on to apply, -1
// returns to the list and anything else keeps waiting. It relies on frames being 0 on entry, or
// the question would never be put.
std::uint32_t confirmStep(ItemConsumptionWork* work)
{
    const ConsumptionEntry* entry = entryAt(work, work->chosenIndex);
    if (work->frames == 0) {
        msgWindowCloseAfter(0);
        if (entry == nullptr)
            return kConsumptionList;
        if (work->tab == 0 && consumptionPresentLimitReached())
            return kConsumptionLimit;
        char name[160];
        entryName(work, *entry, name, sizeof name);
        screenAsk(work->tab == 1 ? kTextUseQuestion : kTextPresentQuestion, name);
        return kConsumptionConfirm;
    }
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 1)
        return kConsumptionApply;
    return answer == -1 ? kConsumptionList : kConsumptionConfirm;
}

// Carries out the confirmed choice and rebuilds the list at once, so the grid already shows the
// new stock while the reaction or notice is up. A present goes on to the reaction; an item that
// was used goes to the wait state if it has a text to show, otherwise straight back to the list.
std::uint32_t itemConsumptionApplyStep(ItemConsumptionWork* work)
{
    const ConsumptionEntry* entry = entryAt(work, work->chosenIndex);
    if (entry == nullptr)
        return kConsumptionList;
    ItemBox* box = boxOf(*entry);
    // The index and the effect code are copied out before anything is consumed, because entry
    // points into the list that buildList rewrites below.
    const int index = entry->index;
    const std::uint16_t code = work->tab == 1 ? consumptionEffectCode(entry->id) : 0;
    if (work->tab == 0) {
        const PresentOutcome outcome = consumptionGivePresent(itemConsumptionPlayer(), box, index);
        buildList(work);
        itemConsumptionRefillGrid(work);
        if (!outcome.given)
            return kConsumptionList;
        work->reaction = static_cast<std::int16_t>(outcome.reaction);
        work->omoiGain = outcome.omoiGain;
        // Starts from a blank record, since the reaction step depends on step and frames both
        // being 0.
        work->reactionAnim = ConsumptionReactionAnim{};
        return kConsumptionReaction;
    }
    const ItemUseOutcome outcome = consumptionUseItem(itemConsumptionPlayer(), box, index);
    buildList(work);
    itemConsumptionRefillGrid(work);
    if (outcome.text >= 0) {
        // The stamina effect says its own line, as in the dungeon's log; the
        // cures and the refusal name the player.
        if (outcome.applied && code == kCodeStamina)
            screenNotice(outcome.text);
        else
            screenNotice(outcome.text, itemConsumptionPlayer()->GetName());
        return kConsumptionWait;
    }
    return kConsumptionList;
}

// Plays the reaction over several frames: step 0 copies the style and starts the load, step 1
// waits for the file, step 2 counts the duration, and the last step releases the file and clears
// the record for the next present.
std::uint32_t reactionStep(ItemConsumptionWork* work)
{
    ConsumptionReactionAnim& anim = work->reactionAnim;
    // A reaction outside 0 to 4 falls back to row 1, so the table is never read past its ends.
    const ReactionStyle& style = kReactions[work->reaction >= 0 && work->reaction <= 4 ? work->reaction : 1];
    switch (anim.step) {
    case 0:
        anim.duration = style.duration;
        anim.x = style.x;
        anim.sound = style.sound;
        voiceUsePlacePick(itemConsumptionPlayer()->GetChrId(), style.place);
        kvControlInit(&anim.control);
        anim.file = kvlLoad(2, style.file, kScreenPriorityFull, false, false);
        anim.step = 1;
        break;
    case 1:
        // A missing or failed file counts as finished, so the sound and the timing still run
        // without the picture and the screen cannot hang here.
        if (anim.file == nullptr || (anim.file->flags & kKvWorkFailed) != 0 || kvlIsLoaded(anim.file)) {
            if (anim.file != nullptr && kvlIsLoaded(anim.file)) {
                kvlStartDefault(anim.file, &anim.control, nullptr);
                anim.control.position[0] = anim.x;
                anim.control.position[1] = 0.0f;
                kvControlUpdateMatrix(&anim.control, nullptr, false);
            }
            systemSoundPlay(anim.sound);
            anim.step = 2;
        }
        break;
    case 2:
        // The count is raised before the test, so a duration of 80 ends on the 81st update; the
        // clean-up follows one update later.
        if (++anim.frames > anim.duration)
            anim.step = 3;
        break;
    default:
        if (anim.file != nullptr) {
            kvlStop(anim.file, true);
            kvlRelease(anim.file);
        }
        anim = ConsumptionReactionAnim{};
        return kConsumptionResult;
    }
    return kConsumptionReaction;
}

// Builds the result line from the name, the reaction's phrase, the gain and a closing text. The
// phrases are consecutive text numbers, so reaction 4 uses 526 + 4 = 530, the last before the
// closing text 531.
std::uint32_t resultStep(ItemConsumptionWork* work)
{
    PC_CHR* chr = itemConsumptionPlayer();
    const int id = chr->GetChrId();
    // Characters 1 and 11 take their name from the text data instead of from the character.
    const std::string name = id == 1 || id == 11 ? std::string(getTextDataString(kTextPlayerName)) : chr->GetName();
    char amount[48];
    // The shown amount is ten times the stored gain, so a gain of 150 appears as 1500 with
    // separators. Widening to 64 bits before multiplying keeps a large gain from overflowing.
    fmtNumberWithCommas(static_cast<std::int64_t>(work->omoiGain) * 10, amount, sizeof amount);
    std::snprintf(work->resultText, sizeof work->resultText, "%s%s%s%s", name.c_str(),
                  std::string(getTextDataString(kTextReactionFirst + work->reaction)).c_str(), amount,
                  std::string(getTextDataString(kTextResultEnd)).c_str());
    // The finished text goes through "%s", so a percent sign in a name or phrase is not taken as a
    // format.
    VxMessageBoxOpen(kVxMessageBoxOk, "%s", work->resultText);
    return kConsumptionWait;
}

// Shared end of the result, the item notices and the limit notice: holds until the box is
// answered, then clears the outcome and brings the list and cursor up to date.
std::uint32_t waitStep(ItemConsumptionWork* work)
{
    if (screenBoxAnswer() == 0)
        return kConsumptionWait;
    // Must be worked out before reaction is reset below. Only a present with reaction 4 leads to
    // the event; after a used item or the limit notice reaction is still -1, so the list comes
    // next.
    const std::uint32_t next = work->tab == 0 && work->reaction == 4 ? kConsumptionEvent : kConsumptionList;
    work->reaction = -1;
    work->omoiGain = 0;
    buildList(work);
    // The cursor is corrected only now. Until then it may point past a list that lost its last
    // entry, which the callbacks survive because entryAt gives null there.
    menuCursorRemoveRow(&work->listCursor, kConsumptionRows, work->list.count);
    itemConsumptionRefillGrid(work);
    msgWindowCloseAfter(0);
    return next;
}

// Starts the event on the first frame and updates it on later ones, staying here as long as it
// reports that it is running. An event that does not start falls through to the same ending at
// once.
std::uint32_t eventStep(ItemConsumptionWork* work)
{
    if (work->frames == 0) {
        if (reqEveStart(0, kFavouriteEvent))
            return kConsumptionEvent;
    } else if (reqEveUpdate()) {
        return kConsumptionEvent;
    }
    achTrigger16();
    // Clears the favourite present mark, and does so whether the event ran or failed to start.
    runSetFavouritePresent(0);
    // The scene's music is started again only if none is playing, so music that kept running is
    // not restarted.
    if (!sndIsBgmPlaying())
        sndPlayBgm(sndGetSceneBgm(2));
    return kConsumptionList;
}

// Dispatches one frame to the current state and stores the state it returns. False is returned
// only from the leave state, and tells the caller that the screen is finished.
bool itemConsumptionStep(ItemConsumptionWork* work)
{
    std::uint32_t next = work->state;
    switch (work->state) {
    case kConsumptionList: next = itemConsumptionListStep(work); break;
    case kConsumptionConfirm: next = confirmStep(work); break;
    case kConsumptionApply: next = itemConsumptionApplyStep(work); break;
    case kConsumptionReaction: next = reactionStep(work); break;
    case kConsumptionResult: next = resultStep(work); break;
    case kConsumptionLimit: {
        char limit[16];
        // The limit is held as a float parameter and is cut to a whole number for display.
        std::snprintf(limit, sizeof limit, "%d", static_cast<int>(paramGetFloat(kParamPresentLimit)));
        screenNotice(kTextLimit, limit);
        next = kConsumptionWait;
        break;
    }
    case kConsumptionWait: next = waitStep(work); break;
    case kConsumptionEvent: next = eventStep(work); break;
    case kConsumptionLeave: msgWindowCloseAfter(0); return false;
    default: break;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks -------------------------------------------------------------------------------------

#define CONSUMPTION_NODE(name)                                                                                     \
    std::int32_t name(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,          \
                      std::int32_t drawnRow)

// Draws one grid row from the row number stored in its item. The frame and cursor marks are set
// before the entry is checked, so they stay correct even on a row whose entry has just gone.
CONSUMPTION_NODE(itemConsumptionCellCallback)
{
    if (message != kTiMsgUpdate || g_work == nullptr || item == nullptr)
        return 0;
    std::int32_t row = 0;
    std::memcpy(&row, item, sizeof row);
    const ConsumptionEntry* entry = entryAt(g_work, g_work->listCursor.top + row);
    const bool selected = row == g_work->listCursor.row;
    tiShowPartIf(tiFindPart(part, "frame2"), selected);
    tiShowPartIf(tiFindPart(part, "cursol_item"), selected);
    if (entry == nullptr)
        return 0;
    char name[160];
    entryName(g_work, *entry, name, sizeof name);
    char text[192];
    std::snprintf(text, sizeof text, "#Color[%d]%s", entry->usable == 1 ? kColourUsable : kColourUnusable, name);
    tiSetPartText(tiFindPart(part, "item_name"), text, drawnRow);
    const bool companion = g_work->tab == 4;
    // On tab 4 the id is not an item number, so the item definitions must not be asked; kind -1
    // together with the companion's id selects the icon instead.
    const int kind = companion ? -1 : itemGetDefinition(entry->id).GetKind();
    layoutSelectPattern(tiFindPart(part, "icon"), itemIconNumber(kind, companion ? entry->id : 0));
    TiPart* count = tiFindPart(tiFindPart(part, "possession"), "common_number");
    layoutSetNumber(count, entry->count);
    if (entry->usable == 1)
        tiSetPartColor(count, 0.243f, 0.157f, 0.133f);
    else
        tiSetPartColor(count, 0.510f, 0.498f, 0.576f);
    return 0;
}

// The player's picture over the part instead of its own image.
CONSUMPTION_NODE(itemConsumptionPortraitCallback)
{
    // The part's own image is hidden on the update message, and the portrait is drawn in its place
    // on the later updated message.
    if (message == kTiMsgUpdate) {
        tiHidePart(part);
        return 0;
    }
    if (message != kTiMsgUpdated || !gptTextureIsDrawable(g_itemConsumptionPortrait))
        return 0;
    const int id = itemConsumptionPlayer() != nullptr ? itemConsumptionPlayer()->GetChrId() : 0;
    float at[3];
    tiGetPartWorldPosition(part, at);
    // The shift moves these two pictures left by 170, so a part at x 400 is drawn from x 230.
    if (id == 1 || id == 11)
        at[0] -= kPortraitShiftLeft;
    drawTexturedRectF(at[0], at[1], at[0] + tiGetPartWidth(part), at[1] + tiGetPartHeight(part), 0.0f, 0.0f,
                      static_cast<float>(g_itemConsumptionPortrait->low.width), static_cast<float>(g_itemConsumptionPortrait->low.height), 1.0f,
                      1.0f, 1.0f, 1.0f, g_itemConsumptionPortrait);
    return 0;
}

CONSUMPTION_NODE(conditionsCallback)
{
    if (message == kTiMsgUpdate && g_work != nullptr)
        screenShowPlayerConditions(part, true);
    return 0;
}

// Besides setting the gauge, this stores the bar's fill in pageFraction, which the list step needs
// for dragging the bar with the mouse.
CONSUMPTION_NODE(itemConsumptionScrollCallback)
{
    if (message != kTiMsgUpdate || g_work == nullptr)
        return 0;
    const ScreenScrollBar bar =
        screenScrollBar(kConsumptionRows, itemConsumptionEntryOf(g_work->listCursor), g_work->list.count - 1);
    g_work->pageFraction = bar.fill;
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

CONSUMPTION_NODE(tabCallback)
{
    if (message != kTiMsgUpdate || g_work == nullptr)
        return 0;
    layoutSelectPattern(tiFindPart(part, "category_text"), g_work->tab);
    // The part names do not follow the tab numbers: tab 0 lights "category2" and tab 1
    // "category1". Pattern 0 is the selected look and 1 the unselected one.
    const char* names[5] = {"category2", "category1", "category3", "category4", "category5"};
    for (int tab = 0; tab < 5; ++tab)
        layoutSelectPattern(tiFindPart(part, names[tab]), tab == g_work->tab ? 0 : 1);
    return 0;
}

CONSUMPTION_NODE(titleCallback)
{
    if (message == kTiMsgUpdate && g_work != nullptr)
        tiSetPartText(tiFindPart(part, "text"), std::string(getTextDataString(kTabTitles[g_work->tab])).c_str(), 0);
    return 0;
}

// Shows the description while the details are off. This panel and the accessory and companion
// panels test detailsShown and the tab so that at most one of them is visible.
CONSUMPTION_NODE(informationCallback)
{
    if (message != kTiMsgUpdate || g_work == nullptr)
        return 0;
    const ConsumptionEntry* entry = entryAt(g_work, itemConsumptionEntryOf(g_work->listCursor));
    const bool shown = g_work->detailsShown == 0 && entry != nullptr;
    tiShowPartIf(part, shown);
    if (shown) {
        const std::string text = g_work->tab == 4 ? companionDescription(entry->id)
                                                  : std::string(itemGetDefinition(entry->id).GetText());
        tiSetPartText(tiFindPart(part, "text"), text.c_str(), 0);
    }
    return 0;
}

// Replaces the description on tab 2 while the details are on. Names and values are matched by
// position, so both arrays must keep the same order.
CONSUMPTION_NODE(accessoryCallback)
{
    if (message != kTiMsgUpdate || g_work == nullptr)
        return 0;
    const ConsumptionEntry* entry = entryAt(g_work, itemConsumptionEntryOf(g_work->listCursor));
    const bool shown = g_work->detailsShown == 1 && g_work->tab == 2 && entry != nullptr;
    tiShowPartIf(part, shown);
    if (shown) {
        const ItemDefinition& definition = itemGetDefinition(entry->id);
        const char* names[6] = {"ATK", "DEF", "CAP", "INT", "RES", "SPD"};
        const int values[6] = {definition.atk, definition.def, definition.cap,
                               definition.int_, definition.res, definition.spd};
        for (int i = 0; i < 6; ++i)
            layoutSetNumber(tiFindPart(tiFindPart(part, names[i]), "common_number"), values[i]);
    }
    return 0;
}

// The counterpart for tab 4, with HP as a seventh value; its numbers come from the companion's
// support record instead of an item definition.
CONSUMPTION_NODE(companionCallback)
{
    if (message != kTiMsgUpdate || g_work == nullptr)
        return 0;
    const ConsumptionEntry* entry = entryAt(g_work, itemConsumptionEntryOf(g_work->listCursor));
    const bool shown = g_work->detailsShown == 1 && g_work->tab == 4 && entry != nullptr;
    tiShowPartIf(part, shown);
    if (shown) {
        const SupRecord record = chrGetSupRecord(entry->id);
        const char* names[7] = {"HP", "ATK", "DEF", "CAP", "INT", "RES", "SPD"};
        const int values[7] = {record.hp(),    record.atk(), record.def(), record.cap(),
                               record.intel(), record.res(), record.spd()};
        for (int i = 0; i < 7; ++i)
            layoutSetNumber(tiFindPart(tiFindPart(part, names[i]), "common_number"), values[i]);
    }
    return 0;
}

CONSUMPTION_NODE(itemConsumptionGuideCallback)
{
    // The guide appears under the same conditions that let the details button work in the list
    // step, so the two must be changed together.
    if (message == kTiMsgUpdate && g_work != nullptr)
        tiShowPartIf(part, (g_work->tab == 2 || g_work->tab == 4) && g_work->list.count > 0);
    return 0;
}

#undef CONSUMPTION_NODE

// ---- the layout ---------------------------------------------------------------------------------------------

void itemConsumptionReleasePortrait()
{
    gptReleaseTexture(g_itemConsumptionPortrait);
    g_itemConsumptionPortrait = nullptr;
}

// Runs once the layout exists: hooks the callbacks to the named parts, then puts the work record
// into its starting state. The tab is set before buildList and the list is built before the grid
// is filled, since each step reads the result of the one before.
void itemConsumptionOnBuilt(TiLayout* layout, ItemConsumptionWork* work)
{
    work->layout = layout;
    TiPart* grid = tiFindPart(tiFindLayoutPart(layout, "itemlist"), "lineup");
    work->listControl = tiGetListControl(grid, 8, 136);
    tiSetPartCallback(tiFindPart(grid, "item"), itemConsumptionCellCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "scroll_bar"), itemConsumptionScrollCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "tab"), tabCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "chara"), itemConsumptionPortraitCallback);
    // The title is the top-level part after its background.
    if (TiPart* titleBackground = tiFindLayoutPart(layout, "midashi_bg"))
        tiSetPartCallback(titleBackground->next, titleCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "infomation"), informationCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "information_acc"), accessoryCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "information_devil"), companionCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "heart_gauge"), layoutHeartCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "omoi_gauge"), layoutOmoiCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "sutamina_gauge2"), layoutStaminaCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "guid2"), itemConsumptionGuideCallback);
    tiSetPartCallback(tiFindLayoutPart(layout, "status"), conditionsCallback);
    menuCursorSet(&work->listCursor, 0, 0);
    work->state = kConsumptionList;
    work->frames = 0;
    work->reaction = -1;
    work->omoiGain = 0;
    work->tab = 0;
    work->resultText[0] = '\0';
    buildList(work);
    work->reactionAnim = ConsumptionReactionAnim{};
    const int id = itemConsumptionPlayer() != nullptr ? itemConsumptionPlayer()->GetChrId() : 1;
    char path[128];
    // Character 11 shares the picture of character 1, so both load the file ending in "01.tid";
    // character 5 would load "05.tid". Without a player, picture 1 is used.
    std::snprintf(path, sizeof path, "%s%02d.tid", kItemConsumptionPortraitBase, id == 11 ? 1 : id);
    itemConsumptionReleasePortrait();
    g_itemConsumptionPortrait = gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1);
    itemConsumptionRefillGrid(work);
    work->anim = PopupAnim{};
}

// Drops both global pointers to the record before freeing it, so that no callback can reach it
// afterwards and the screen can be opened again. A reaction file still held when the screen closes
// is released here, as the reaction step will not run again.
void itemConsumptionEnd(ItemConsumptionWork* work)
{
    if (g_work == work)
        g_work = nullptr;
    if (g_setUp.work == work)
        g_setUp.work = nullptr;
    if (work->reactionAnim.file != nullptr)
        kvlRelease(work->reactionAnim.file);
    itemConsumptionReleasePortrait();
    mgsMemFree(work);
}

void itemConsumptionAfterDraw(TiLayout* layout, ItemConsumptionWork* work)
{
    // While the popup animation holds input or the screen is closing, only the animation advances;
    // the state, its frame count and the input handling stand still.
    if (popupAnimHoldsInput(&work->anim, layout) || work->closing != 0) {
        popupAnimStep(&work->anim, layout);
        return;
    }
    screenRunStep(layout, work, itemConsumptionStep);
}

constexpr ScreenLayoutHandlers<ItemConsumptionWork> kHandlers{kItemConsumptionLayout, itemConsumptionOnBuilt, nullptr, itemConsumptionAfterDraw, itemConsumptionEnd};

} // namespace

bool mrItemConsumptionOpen(ScreenLink* link)
{
    // Only one of these screens can be open at a time, because the callbacks find their data
    // through the single global record.
    if (g_work != nullptr)
        return false;
    auto* work = static_cast<ItemConsumptionWork*>(
        screenEntryAllocate(link, sizeof(ItemConsumptionWork), "myRoom/mrItemConsumption"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    work->reaction = -1;
    g_work = work;
    g_setUp = {0, kSetUpEvent, kItemConsumptionLayout, screenLayoutCallback<ItemConsumptionWork, kHandlers>, work};
    if (screenCreateFacilitySetUpTask("ItemSetUp", &g_setUp) == nullptr) {
        // On failure the globals are cleared before the record is handed to screenEntryFailed, so
        // they never point to a record that has been given up.
        g_work = nullptr;
        g_setUp.work = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

ItemConsumptionWork* mrItemConsumptionGetWork() { return g_work; }
