/*
 * Runs the add-on screen as a small state machine over one work record, which g_list points to
 * while the screen is open. Opening allocates the record and loads the layout; once built, the
 * layout gets its callbacks and the switches are copied from the system data flags. After each
 * draw the step handles input and the questions, and the lists are scrolled to match the cursors.
 * The part callbacks only read the record to draw it. Edits stay in the record until the save
 * question is answered yes, and end frees the record and the background.
 */
#include "GameLayer/mainMenu/AddOnList.h"

#include <algorithm>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/front/AddonState.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kLayout = "add_on.CL3";
constexpr const char* kBattleBackground = "/vorlanth/Texture/battle_BG.tid";
constexpr const char* kCommonBackground = "/vorlanth/Texture/common.tid";
constexpr std::int32_t kSaveQuestionText = 127;
constexpr std::int32_t kDiscardQuestionText = 128;
constexpr std::uint32_t kMaskLeft = 4, kMaskRight = 8;
constexpr std::int32_t kSoundDecide = 1, kSoundCursor = 2;

// Each row's add-on flag, help text and included items (system texts; -1 ends a list).
struct AddOn {
    std::int32_t flag;
    std::int32_t help;
    std::int32_t items[kAddOnContentsMax + 1];
};
// The order here is the order on screen and indexes the switches as well as the title patterns.
// The flag numbers do not follow it: row 3 uses flag 0 and row 4 uses flag 6, so go through this
// table to get from a row to its flag.
constexpr AddOn kAddOns[kAddOnRows] = {
    {1, 878, {875, 876, 877, -1}},
    {2, 881, {880, -1}},
    {3, 884, {883, -1}},
    {0, 887, {886, -1}},
    {6, 894, {889, 890, 891, 892, 893, -1}},
    {4, 897, {896, -1}},
    {5, 913, {899, 900, 901, 902, 903, 904, 905, 906, 907, 908, 909, 910, 911, 912, -1}},
    {7, 919, {915, 916, 917, 918, -1}},
    {8, 922, {921, -1}},
};

// Non-null while a list is open. It blocks a second opening and lets the part callbacks find the
// record, since they do not use their own user argument.
AddOnListWork* g_list = nullptr;
GptTexture* g_background = nullptr;

const VxPadState* pad() { return VxPad_Get(0); }
// Repeats count as presses too, so holding left or right keeps flipping the switch.
bool keyDown(std::uint32_t mask) { return VxPad_IsTriggered(pad(), mask) != 0 || VxPad_IsRepeat(pad(), mask) != 0; }
// The cursor's row counts from the first visible one: top 4 and row 2 give list row 6.
std::int32_t rowOf(const AddOnListWork* work) { return work->cursor.top + work->cursor.row; }

// Rebuilds the right-hand list from work->row, which must therefore be up to date before the call.
// The contents cursor returns to the top, because the old position belonged to another row's
// items.
void fillContents(AddOnListWork* work)
{
    const AddOn& addOn = kAddOns[work->row];
    work->contentsCount = 0;
    for (std::int32_t i = 0; i < kAddOnContentsMax && addOn.items[i] >= 0; ++i)
        work->contents[work->contentsCount++] = addOn.items[i];
    menuCursorSet(&work->contentsCursor, 0, 0);
    if (work->contentsList == nullptr)
        return;
    // At least a page of places: those beyond the list show nothing.
    tiListClear(work->contentsList);
    // Row 1 includes one item, yet 8 places are added, and contentsItemCallback blanks places 1 to
    // 7. The index stored in a place's first byte is what itemRow reads back later.
    for (std::int32_t i = 0; i < std::max(work->contentsCount, kAddOnContentsShown); ++i)
        if (auto* data = static_cast<std::uint8_t*>(tiListAddItem(work->contentsList, i, -1, -1)))
            *data = static_cast<std::uint8_t>(i);
}

// ---- the step ------------------------------------------------------------------------------------------

void pointerOverSwitches(AddOnListWork* work)
{
    // Hovering over either switch moves the cursor to that row, and a press sets the value rather
    // than flipping it, so pressing ON twice leaves it on. Visible row 1 starts at y 292; with top
    // 4, a press on its ON zone sets switches[5] to 1.
    const MouseState& mouse = mouseStateGet();
    for (std::int32_t k = 0; k < kAddOnRowsShown; ++k) {
        const std::int32_t y = kAddOnRowY + kAddOnRowStep * k;
        for (const std::int32_t x : {kAddOnOnX, kAddOnOffX}) {
            if (!mouseInRect(x, y, kAddOnSwitchWidth, kAddOnRowHeight))
                continue;
            // The cursor has to move before the press is handled, because rowOf then picks the
            // switch under the pointer.
            if (k != work->cursor.row) {
                work->cursor.row = k;
                systemSoundPlay(kSoundCursor);
            }
            if (mouse.pressed[0] != 0) {
                const bool on = x == kAddOnOnX;
                systemSoundPlay(on ? kSoundDecide : kSoundCursor);
                work->switches[rowOf(work)] = on ? 1 : 0;
            }
        }
    }
}

void scrollContents(AddOnListWork* work)
{
    if (work->contentsCount <= kAddOnContentsShown)
        return;
    // The furthest top still fills the page: 14 items with 8 shown give 6.
    const std::int32_t last = work->contentsCount - kAddOnContentsShown;
    const std::int32_t steps =
        mouseScrollBarDrag(1779, 669, 21, 220, static_cast<float>(kAddOnContentsShown) / work->contentsCount,
                           work->contentsCount, work->contentsCursor.top, false);
    // The drag moves two places per step and is clamped, so top 4 with 2 steps stops at 6 instead
    // of 8.
    work->contentsCursor.top = std::clamp(work->contentsCursor.top + 2 * steps, 0, last);
}

std::uint32_t stepList(AddOnListWork* work)
{
    // The row is noted before any input, since keys, pointer and scroll bar can each change it
    // below.
    const std::int32_t before = rowOf(work);
    menuCursorMove(&work->cursor, kAddOnRowsShown, kAddOnRows, 0x114, pad());
    if (keyDown(kMaskLeft) || keyDown(kMaskRight)) {
        systemSoundPlay(kSoundCursor);
        // Cursor movement came first, so the flip applies to the row now selected. Switches hold
        // only 0 or 1, which makes the XOR a plain toggle; left and right together still flip
        // once.
        work->switches[rowOf(work)] ^= 1;
    }
    pointerOverSwitches(work);
    mouseListScroll(1813, 201, 21, 229, static_cast<float>(kAddOnRowsShown) / kAddOnRows, kAddOnRows,
                    work->cursor.top, &work->cursor, kAddOnRowsShown, false);
    work->row = rowOf(work);
    // Refilling only on a change matters: fillContents resets the contents cursor, so doing it
    // each frame would undo any scrolling of the included items.
    if (work->row != before)
        fillContents(work);
    scrollContents(work);
    if (menuCursorCancelPressed(pad(), 0, true))
        return kAddOnLeaving;
    return kAddOnList;
}

// Compares against the flags themselves, so a switch flipped twice counts as unchanged and leaving
// asks nothing.
bool anyChange(const AddOnListWork* work)
{
    for (std::int32_t row = 0; row < kAddOnRows; ++row)
        if ((work->switches[row] != 0) != sysDataTestFlag(kAddOns[row].flag))
            return true;
    return false;
}

std::uint32_t stepSave(AddOnListWork* work)
{
    // The state's first frame only puts up the question; later frames poll for the answer.
    if (work->frames == 0) {
        screenAsk(kSaveQuestionText);
        return kAddOnSaveQuestion;
    }
    const std::int32_t answer = screenBoxAnswer();
    // An answer of 0 means still waiting, a negative one leads on to the discard question, and a
    // positive one continues to the save.
    if (answer == 0)
        return kAddOnSaveQuestion;
    if (answer < 0) {
        // The second question is asked here because the discard state itself only polls for an
        // answer.
        screenAsk(kDiscardQuestionText);
        return kAddOnDiscardQuestion;
    }
    // Rows switched off are cleared as well, so the flags end up matching all nine switches.
    for (std::int32_t row = 0; row < kAddOnRows; ++row) {
        if (work->switches[row] != 0)
            sysDataSetFlag(kAddOns[row].flag);
        else
            sysDataClearFlag(kAddOns[row].flag);
    }
    // This must follow the loop above, since the enabled add-ons are rebuilt from the flags just
    // written; saving comes after both.
    addonClearSwitches();
    addonRefreshSwitches();
    sysDataSave();
    return kAddOnClosing;
}

// Returns true while the screen is to go on and false once it should close. A case only picks the
// next state, which is stored in one place after the switch.
bool step(AddOnListWork* work)
{
    std::uint32_t next = 0; // every case below sets it
    switch (work->state) {
    case kAddOnList: next = stepList(work); break;
    // Leaving is a state of its own that compares once: without changes it goes straight to
    // closing, with no question.
    case kAddOnLeaving: next = anyChange(work) ? kAddOnSaveQuestion : kAddOnClosing; break;
    case kAddOnSaveQuestion: next = stepSave(work); break;
    case kAddOnDiscardQuestion: {
        const std::int32_t answer = screenBoxAnswer();
        // Yes closes without writing the flags, which drops the edits. No returns to the list with
        // the edited switches still in the record.
        next = answer > 0 ? kAddOnClosing : answer < 0 ? kAddOnList : kAddOnDiscardQuestion;
        break;
    }
    case kAddOnClosing:
    // An unknown state closes the screen too, and the early return skips storing a next state.
    default: progApplySoundVolumes(); return false;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks ----------------------------------------------------------------------------------

std::int32_t helpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    // The text is looked up again at each update, so the help line follows the cursor without
    // being told of a change.
    if (message == kTiMsgUpdate && g_list != nullptr)
        screenSetSystemText(tiFindPart(part, "text"), kAddOns[g_list->row].help);
    return 0;
}

// An item without data gives -1, which the item callbacks reject.
std::int32_t itemRow(const void* item) { return item != nullptr ? *static_cast<const std::uint8_t*>(item) : -1; }

std::int32_t optionItemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                                std::int32_t)
{
    const std::int32_t row = itemRow(item);
    if (message != kTiMsgUpdate || g_list == nullptr || row < 0 || row >= kAddOnRows)
        return 0;
    const bool on = g_list->switches[row] != 0;
    tiShowPartIf(tiFindPart(part, "cursor1"), row == g_list->row);
    layoutSelectPattern(tiFindPart(part, "titletext"), row);
    // Pattern 0 marks the active label and pattern 1 the other: a row that is on gives ON pattern
    // 0 and OFF pattern 1.
    layoutSelectPattern(tiFindPart(tiFindPart(part, "ON"), "text"), on ? 0 : 1);
    layoutSelectPattern(tiFindPart(tiFindPart(part, "OFF"), "text"), on ? 1 : 0);
    return 0;
}

std::int32_t contentsItemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item,
                                  std::intptr_t, std::int32_t window)
{
    const std::int32_t index = itemRow(item);
    if (message != kTiMsgUpdate || g_list == nullptr || index < 0)
        return 0;
    // Places that merely fill up the page have an index at or beyond the count and get neither
    // base nor text.
    const bool within = index < g_list->contentsCount;
    tiShowPartIf(tiFindPart(part, "base1"), within);
    tiShowPartIf(tiFindPart(part, "base2"), false);
    // Each row of the list shows its own text window: the row's item, or nothing.
    const char* text = within ? getTextDataString(g_list->contents[index]) : nullptr;
    tiSetPartText(tiFindPart(part, "title"), text != nullptr ? text : "", window);
    return 0;
}

std::int32_t rowScrollCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    // The position runs from 0 to 1 over nine rows: row 0 gives 0, row 4 gives 0.5 and row 8 gives
    // 1.
    if (message == kTiMsgUpdate && g_list != nullptr)
        tiSetPartGauge(tiFindPart(part, "scroll_bar"), 0.75f, static_cast<float>(rowOf(g_list)) * 0.125f);
    return 0;
}

std::int32_t contentsScrollCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                    std::int32_t)
{
    if (message != kTiMsgUpdate || g_list == nullptr)
        return 0;
    TiPart* bar = tiFindPart(part, "scroll_bar");
    tiShowPartIf(bar, g_list->contentsCount > kAddOnContentsShown);
    tiSetPartGauge(bar, 0.75f,
                   static_cast<float>(g_list->contentsCursor.top + g_list->contentsCursor.row) * 0.125f);
    return 0;
}

// The lists show their cursors' tops.
void scrollList(TiListControl* list, std::int32_t top)
{
    if (list == nullptr)
        return;
    // The list scrolls by a difference, not to a position: with top 4 wanted and row 1 first, the
    // shift is 3.
    const std::int32_t shift = top - tiListGetFirstVisibleRow(list);
    if (shift != 0) {
        tiListScroll(list, shift);
        tiListSnapScroll(list);
    }
}

// ---- the layout ---------------------------------------------------------------------------------------------

void end(AddOnListWork* work)
{
    // The pointer is cleared before the record is freed, so the part callbacks stop using it. It
    // is left alone when it refers to another record.
    if (g_list == work)
        g_list = nullptr;
    mgsMemFree(work);
    if (g_background != nullptr)
        gptReleaseTexture(g_background);
    // Resetting the pointer prevents a second release when the next layout is built or ended.
    g_background = nullptr;
}

// Prepares the record for the first step: cursor and row, switches, list controls, and last the
// contents, which depend on the row and the list control.
void onBuilt(TiLayout* layout, AddOnListWork* work)
{
    work->layout = layout;
    menuCursorSet(&work->cursor, 0, 0);
    work->row = 0;
    if (g_background != nullptr)
        gptReleaseTexture(g_background);
    g_background = gptCreateTextureLoadTid(kArchiveGame, work->argument == 1 ? kBattleBackground : kCommonBackground,
                                           nullptr, 2, 0, 1);
    // The switches are a working copy; the system data stays as it is until stepSave writes them
    // back.
    for (std::int32_t row = 0; row < kAddOnRows; ++row)
        work->switches[row] = sysDataTestFlag(kAddOns[row].flag) ? 1 : 0;

    tiSetPartCallbackByName(layout, "help", helpCallback);
    TiPart* add = tiFindLayoutPart(layout, "add");
    TiPart* optionList = tiFindPart(tiFindPart(add, "option"), "list");
    tiSetPartCallback(tiFindPart(optionList, "item"), optionItemCallback);
    work->optionList = optionList != nullptr ? tiGetListControl(optionList, kAddOnRows, 1) : nullptr;
    tiSetPartCallback(tiFindPart(add, "scroll"), rowScrollCallback);
    TiPart* leftBox = tiFindLayoutPart(layout, "left_box");
    TiPart* contentsList = tiFindPart(tiFindPart(leftBox, "list_set"), "list");
    tiSetPartCallback(tiFindPart(contentsList, "item"), contentsItemCallback);
    work->contentsList = contentsList != nullptr ? tiGetListControl(contentsList, kAddOnContentsMax, 1) : nullptr;
    tiSetPartCallback(tiFindPart(leftBox, "scroll"), contentsScrollCallback);
    // The option rows are added once here because they never change, unlike the contents list,
    // which fillContents rebuilds for each new row.
    if (work->optionList != nullptr) {
        tiListClear(work->optionList);
        for (std::int32_t row = 0; row < kAddOnRows; ++row)
            if (auto* data = static_cast<std::uint8_t*>(tiListAddItem(work->optionList, row, -1, -1)))
                *data = static_cast<std::uint8_t>(row);
    }
    fillContents(work);
    work->state = kAddOnList;
    work->frames = 0;
    work->anim = PopupAnim{};
}

std::int32_t layoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<AddOnListWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kLayout, work, end))
        return 0;
    switch (event) {
    case kTiEventBuilt: onBuilt(layout, work); break;
    case kTiEventAfterDraw:
        screenRunStep(layout, work, step);
        // The step may have ended the record, and end clears g_list, so this test keeps the
        // scrolling away from freed memory.
        if (g_list == work) {
            scrollList(work->optionList, work->cursor.top);
            scrollList(work->contentsList, work->contentsCursor.top);
        }
        break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, end); break;
    default: break;
    }
    return 0;
}

} // namespace

bool addOnListOpen(ScreenLink* link, int argument)
{
    if (g_list != nullptr)
        return false;
    auto* work = static_cast<AddOnListWork*>(screenEntryAllocate(link, sizeof(AddOnListWork), nullptr));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    work->argument = static_cast<std::uint8_t>(argument == 1 ? 1 : 0);
    // The record is published before the layout loads and withdrawn again if loading fails;
    // otherwise a later opening would be refused.
    g_list = work;
    if (screenLoadLayout(kLayout, kScreenPriorityFull, layoutCallback, work) == nullptr) {
        g_list = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

AddOnListWork* addOnListGetWork() { return g_list; }

int addOnListFlag(int row) { return row >= 0 && row < kAddOnRows ? kAddOns[row].flag : -1; }
