/*
 * Runs a ring menu whose layout comes and goes while its work stays. cockpitMenuOpen allocates the
 * work and starts a set-up task; that task loads the layout, whose callback resets the menu when
 * built and runs one frame of input, rotation and sub-states after each draw. When the layout is
 * destroyed the work is freed, unless a screen opened from the menu is still running; that
 * screen's close starts the set-up task again. g_menu holds the single live work, g_setUpStep the
 * task's progress, and g_closed the result, which outlives the work until it is cleared.
 */
#include "GameLayer/dungeon/BattleMenu.h"

#include <cstdlib>
#include <new>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/mainMenu/ItemMenu.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/mainMenu/Status.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr std::int32_t kMenuPriority = -5000;
constexpr const char* kMenuLabel = "dungeonMenu/cockpitMenu";
constexpr const char* kSetUpTaskName = "CockpitMenuSetUpSub";
constexpr std::int32_t kFadeSlot = 6;
constexpr std::int32_t kFadeInFrames = 10;

constexpr std::uint32_t kPadLeft = 0x4;
constexpr std::uint32_t kPadRight = 0x8;

// Pointer rectangles (1920x1080 units).
constexpr std::int32_t kCentre[4] = {843, 379, 228, 233};
// The three rectangles meet edge to edge: the left arrow ends at 753 + 90 = 843, where the centre
// begins, and the centre ends at 843 + 228 = 1071, where the right arrow begins.
constexpr std::int32_t kArrowLeft[4] = {753, 444, 90, 99};
constexpr std::int32_t kArrowRight[4] = {1071, 444, 90, 99};

// The entry offset of each slot 1..8 from the cursor.
constexpr int kSlotOffsets[kBattleMenuSlots] = {0, -1, 1, -2, 2, -3, 3, -4};

BattleMenuWork* g_menu = nullptr;
bool g_closed = false;
std::int32_t g_setUpStep = 0;

// Brings an index into 0 to 6. The C++ remainder keeps the sign, hence the added 7: -1 % 7 is -1,
// and (-1 + 7) % 7 gives 6.
int wrapEntry(int entry)
{
    return ((entry % kBattleMenuEntries) + kBattleMenuEntries) % kBattleMenuEntries;
}

// Undoes the placement new of cockpitMenuOpen: the destructor is called by hand, then the memory
// goes back to the allocator it came from. The caller's link is not closed here; finish does that
// first.
void freeWork(BattleMenuWork* work)
{
    if (g_menu == work)
        g_menu = nullptr;
    work->~BattleMenuWork();
    mgsMemFree(work);
}

// The menu is over for good: the caller's link closes and the work goes.
void finish(BattleMenuWork* work)
{
    screenLinkClosed(work->link);
    freeWork(work);
}

// Maps the step function's result to the task's: 0 keeps the task running and 1 ends it. After a
// failed load, finish has already cleared g_menu, which the destroy phase must allow for.
std::int32_t setUpTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseDestroy) {
        // The set-up's end marks the caller's record (the menu itself lives on).
        if (g_menu != nullptr && g_menu->link != nullptr)
            g_menu->link->done = 1;
        return 0;
    }
    if (phase != kTaskPhaseExecute)
        return 0;
    return battleMenuSetUpStep() ? 0 : 1;
}

// Used for the first opening and for each return from a screen; the step goes back to 0 so that
// the layout is loaded anew both times.
bool startSetUpTask()
{
    g_setUpStep = 0;
    if (TaskRoots::manager == nullptr)
        return false;
    return TaskRoots::manager->createTask(TaskRoots::work, 0, kSetUpTaskName, 0, 0, setUpTask, nullptr) != nullptr;
}

// A screen opened from the menu closed: the menu comes back where it was.
void subScreenClosed()
{
    // The link's callback takes no argument, so the work is found through g_menu.
    BattleMenuWork* work = g_menu;
    if (work == nullptr)
        return;
    // Cleared so that the next destroyed event ends the menu instead of waiting for a screen that
    // has already closed.
    work->subScreen = 0;
    if (!startSetUpTask()) {
        diagPrint("cockpitMenu : the menu cannot come back after its screen\n");
        g_closed = true;
        finish(work);
    }
}

// Opens a screen that will bring the menu back. The callback is put in the link before the screen
// opens, and subScreen is set only on success, because it is what keeps the work alive when the
// menu's layout is destroyed.
bool openSubScreen(BattleMenuWork& work, ScreenLink& link, bool (*open)(ScreenLink*))
{
    screenLinkPrepare(&link, subScreenClosed);
    if (!open(&link))
        return false;
    work.subScreen = 1;
    return true;
}

// Reads the slot from the part's own name, "1" to "8". A name that is no number gives 0, for which
// battleMenuSlotEntry falls back to the cursor's entry.
int slotNumber(const TiPart* part)
{
    const std::uint8_t* def = part->layout->definitions + static_cast<std::size_t>(part->index) * kTiDefinitionSize;
    return std::atoi(tiDefName(def));
}

std::int32_t slotElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                         std::int32_t)
{
    if (message != kTiMsgUpdate || tiIsPartHidden(part) != 0)
        return 0;
    const auto* work = reinterpret_cast<const BattleMenuWork*>(user);
    // rotateShift keeps its last value after a turn, so it counts only while a rotation plays.
    const int shift = work->rotating != kBattleMenuRotateNone ? work->rotateShift : 0;
    const int entry = battleMenuSlotEntry(work->cursor.row, slotNumber(part), shift);
    const int pattern = battleMenuEntryPattern(entry);
    layoutSelectPattern(part, pattern);
    // Patterns 4 and 5 belong to options and help, the two entries battleMenuEntryOpens lets
    // through while locked; the others are drawn at half brightness.
    const float grey = work->locked != 0 && pattern != 4 && pattern != 5 ? 0.5f : 1.0f;
    tiSetPartColor(part, grey, grey, grey);
    return 0;
}

std::int32_t cursorLightElement(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                                std::int32_t)
{
    if (message == kTiMsgUpdate && tiIsPartHidden(part) == 0)
        layoutSelectPattern(part, battleMenuEntryPattern(reinterpret_cast<const BattleMenuWork*>(user)->cursor.row));
    return 0;
}

// Runs each time the layout is built, so also when the menu returns from a screen. Sub-state,
// rotation and closing start over, while choiceMade and the cursor carry over from the visit
// before.
void reset(BattleMenuWork& work, TiLayout* layout)
{
    work.layout = layout;
    work.anim = PopupAnim{};
    work.subState = kBattleMenuMain;
    work.frames = 0;
    work.rotateRequest = work.rotating = kBattleMenuRotateNone;
    work.closing = 0;
    work.locked = progTestFlag(0) != 0 ? 1 : 0;
    // Before any choice the cursor starts on status; after one it stays on the entry taken. The
    // locked case below overrides both and puts it on help.
    if (work.choiceMade == 0)
        menuCursorSet(&work.cursor, 0, kBattleMenuStatus);
    if (work.locked != 0)
        menuCursorSet(&work.cursor, 0, kBattleMenuHelp);
    // A fade already under way in this slot is left to finish.
    if (fadeIsIdle(kFadeSlot))
        fadeInScreen(kFadeInFrames, 0.0f, 0.0f, 0.0f);
    TiPart* list = tiFindLayoutPart(layout, "menu_list");
    for (const char* name : {"1", "2", "3", "4", "5", "6", "7", "8"})
        tiSetPartCallback(tiFindPart(list, name), slotElement);
    tiSetPartCallback(tiFindLayoutPart(layout, "corsol_light"), cursorLightElement);
}

void step(BattleMenuWork& work, int direction)
{
    // Left turns the ring to the previous entry with the forward animation.
    const bool previous = direction < 0;
    // The cursor moves at once and the animation follows: a left turn from options, entry 0, gives
    // -1, which wraps to give up, entry 6.
    work.cursor.row = wrapEntry(work.cursor.row + (previous ? -1 : 1));
    work.rotateRequest = previous ? kBattleMenuRotateForward : kBattleMenuRotateBackward;
    work.rotateShift = previous ? -1 : 1;
    presentation().sndPlaySe(2);
}

bool clickedIn(const std::int32_t rect[4])
{
    return mouseInRect(rect[0], rect[1], rect[2], rect[3]) && mouseStateGet().clicked[0] != 0;
}

// Takes the entry under the cursor: the next sub-state, or main when refused.
int take(BattleMenuWork& work)
{
    const int entry = work.cursor.row;
    // Progress flag 97 refuses the leave entry, in step with battleMenuEntryPattern, which gives
    // that entry its own pattern under the same flag.
    if (!battleMenuEntryOpens(entry, work.locked != 0) ||
        (entry == kBattleMenuLeave && progTestFlag(97) != 0)) {
        presentation().sndPlaySe(3);
        return kBattleMenuMain;
    }
    presentation().sndPlaySe(1);
    // Set only for an accepted entry, so that reset keeps the cursor there when the menu comes
    // back.
    work.choiceMade = 1;
    switch (entry) {
    case kBattleMenuOptions: return kBattleMenuSubOptions;
    case kBattleMenuHelp: return kBattleMenuSubHelp;
    case kBattleMenuStatus: return kBattleMenuSubStatus;
    case kBattleMenuSkills: mapMdlSetKind(0); return kBattleMenuSubSkills;
    case kBattleMenuItems: return kBattleMenuSubItems;
    case kBattleMenuLeave: mapMdlSetKind(0); return kBattleMenuSubLeave;
    default: return kBattleMenuSubGiveUp;
    }
}

int mainState(BattleMenuWork& work)
{
    // Checked only on the first frame in the main sub-state, ahead of any input, so that a leave
    // chosen on that very frame is already refused.
    if (work.frames == 0 && runGetDungeonKind() == 1 && progTestFlag(97) == 0 &&
        chrGetPlayer()->GetOmoiBroken() != 0 && progTestFlag(314) != 0)
        progSetFlag(97);
    const VxPadState* pad = VxPad_Get(0);
    // A held direction keeps turning the ring through the repeat test, while decide and cancel
    // below react to a fresh press only.
    auto down = [pad](std::uint32_t mask) { return VxPad_IsTriggered(pad, mask) != 0 || VxPad_IsRepeat(pad, mask) != 0; };
    const MouseState& mouse = mouseStateGet();
    // One action is taken per frame, in a fixed order: left, right, decide, cancel. A wheel moved
    // up turns the ring as left does.
    if (down(kPadLeft) || clickedIn(kArrowLeft) || mouse.wheel > 0) {
        step(work, -1);
        return kBattleMenuMain;
    }
    if (down(kPadRight) || clickedIn(kArrowRight) || mouse.wheel < 0) {
        step(work, 1);
        return kBattleMenuMain;
    }
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0 || clickedIn(kCentre))
        return take(work);
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        g_closed = true;
        return kBattleMenuDone;
    }
    return kBattleMenuMain;
}

// One frame of the sub-state machine; false once it is done.
bool runSubState(BattleMenuWork& work)
{
    DunMenuRequest& r = dunMenuRequest();
    int next = 0; // every case below sets it
    switch (work.subState) {
    case kBattleMenuMain: next = mainState(work); break;
    // An opened screen leads to the done state, which closes this layout on a later frame; a
    // refused one returns to the main state and the menu stays up.
    case kBattleMenuSubItems:
        next = openSubScreen(work, work.items, itemMenuOpen) ? kBattleMenuDone : kBattleMenuMain;
        break;
    case kBattleMenuSubStatus:
        next = openSubScreen(work, work.status, [](ScreenLink* link) { return statusOpen(link, 1); }) ? kBattleMenuDone : kBattleMenuMain;
        break;
    case kBattleMenuSubHelp:
        next = openSubScreen(work, work.help, [](ScreenLink* link) { return gamehelpOpen(link, 1); }) ? kBattleMenuDone : kBattleMenuMain;
        break;
    case kBattleMenuSubOptions:
        next = openSubScreen(work, work.options, [](ScreenLink* link) { return optionOpen(link, 1); }) ? kBattleMenuDone : kBattleMenuMain;
        break;
    // Skills, leave and give up only record a request and set the closed flag. They leave
    // subScreen at 0, so the destroyed event then ends the menu for good.
    case kBattleMenuSubSkills:
        r.skillListRequested = 1;
        g_closed = true;
        next = kBattleMenuDone;
        break;
    case kBattleMenuSubLeave:
        r.leaveRequested = 1;
        g_closed = true;
        next = kBattleMenuDone;
        break;
    case kBattleMenuSubGiveUp:
        r.giveUpRequested = 1;
        g_closed = true;
        next = kBattleMenuDone;
        break;
    default: return false;
    }
    // The counter restarts at 0 on a change of sub-state, which mainState relies on for its
    // first-frame check. Otherwise it counts up and stops at 0x7FFFFFFF, since a signed overflow
    // would be undefined.
    if (next != work.subState) {
        work.subState = next;
        work.frames = 0;
    } else if (work.frames < 0x7FFFFFFF) {
        ++work.frames;
    }
    return true;
}

void frame(BattleMenuWork& work, TiLayout* layout)
{
    // A turn asked for by step is picked up here on the next frame: the animation is chosen and
    // set to frame 0. The end of the animation is tested only on frames that start none.
    if (work.rotateRequest != kBattleMenuRotateNone) {
        std::int32_t animation = work.rotateRequest;
        float start = 0.0f;
        tiSendLayoutMessage(layout, kTiMsgAnimation, &animation);
        tiSendLayoutMessage(layout, kTiMsgFrame, &start);
        work.rotating = work.rotateRequest;
        work.rotateRequest = kBattleMenuRotateNone;
    } else if (work.rotating != kBattleMenuRotateNone && !tiIsAnimPlaying(layout, true)) {
        work.rotating = kBattleMenuRotateNone;
    }
    // The order of the tests matters: the sub-states, and so all input, run only while no popup
    // animation is busy and no close was asked for. The closing mark makes the request happen
    // once.
    if (!popupAnimIsBusy(&work.anim) && work.closing == 0 && !runSubState(work)) {
        popupAnimRequestClose(&work.anim);
        work.closing = 1;
    }
    popupAnimStep(&work.anim, layout);
}

} // namespace

BattleMenuWork* cockpitMenuOpen(ScreenLink* link)
{
    // A second menu is refused even for a different link, because the task, the screens' callback
    // and the HUD calls all reach the work through the one g_menu.
    if ((link != nullptr && link->open != 0) || g_menu != nullptr)
        return nullptr;
    void* memory = mgsMemAlloc(sizeof(BattleMenuWork), 0, 0, kMenuLabel);
    if (memory == nullptr)
        return nullptr;
    auto* work = new (memory) BattleMenuWork{};
    screenLinkHold(work->link, link);
    // Has to be set before the task starts, since the set-up steps take the work from here.
    g_menu = work;
    if (!startSetUpTask()) {
        freeWork(work);
        return nullptr;
    }
    // The link is marked only after the task exists, so a failed opening does not leave it marked
    // open. A null link is allowed.
    if (link != nullptr) {
        link->open = 1;
        link->ready = 0;
        link->done = 0;
    }
    return work;
}

BattleMenuWork* battleMenuWork()
{
    return g_menu;
}

bool battleMenuClosedFlag()
{
    return g_closed;
}

void battleMenuClearClosedFlag()
{
    g_closed = false;
}

void battleMenuSetClosedFlag()
{
    g_closed = true;
}

void battleMenuEndAfterScreen()
{
    BattleMenuWork* work = g_menu;
    // While its own layout still lives, the layout's end does this.
    if (work == nullptr || work->subScreen == 0 || work->handle != nullptr || work->layout != nullptr)
        return;
    for (const ScreenLink* link : {&work->items, &work->status, &work->help, &work->options})
        if (link->done != 0 && link->open == 0) {
            // The screen closed without calling the menu back: it is over.
            finish(work);
            // The loop walks links that lie inside the work just freed, so it must stop here.
            return;
        }
}

// Steps 0 and 1 each just use up one call; step 3 loads the layout, and the call after it returns
// false and ends the task.
bool battleMenuSetUpStep()
{
    BattleMenuWork* work = g_menu;
    switch (g_setUpStep) {
    case 0: g_setUpStep = 1; return true;
    case 1: g_setUpStep = 3; return true;
    case 3:
        // Advanced before the load, so the next call ends the task whether the load works or not.
        g_setUpStep = 4;
        if (work == nullptr)
            return false;
        // The layout keeps the work as its user value, so the work has to stay allocated until the
        // destroyed event.
        work->handle = tilLoad(kArchiveGame, "/vorlanth/TI_GUI/battle_menu.CL3", kMenuPriority,
                               battleMenuLayoutCallback, reinterpret_cast<std::intptr_t>(work));
        if (work->handle == nullptr) {
            // Nothing will call back: the menu is over as if cancelled.
            diagPrint("cockpitMenu : the battle menu's layout could not be loaded\n");
            g_closed = true;
            finish(work);
        }
        return true;
    default: return false;
    }
}

std::int32_t battleMenuLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<BattleMenuWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt: reset(*work, layout); break;
    case kTiEventAfterDraw: frame(*work, layout); break;
    case kTiEventDestroyed:
        // Both pointers are cleared first, because battleMenuEndAfterScreen acts only once they
        // are null.
        work->layout = nullptr;
        work->handle = nullptr;
        if (layout == nullptr) {
            // The layout could not be built: the menu is over as if cancelled.
            diagPrint("cockpitMenu : the battle menu's layout could not be built\n");
            // Cleared so that the test below ends the menu now; without a layout there is nothing
            // to wait for.
            work->subScreen = 0;
            g_closed = true;
        }
        // While a screen opened from here runs, the menu waits for it.
        if (work->subScreen == 0)
            finish(work);
        break;
    default: break;
    }
    return 0;
}

// Eight slots show seven entries, so slots 7 and 8 match at rest: with the cursor on 2, 2 + 3 = 5
// and 2 - 4 = -2, which wraps to 5. During a turn the shift moves slots 1 to 7 and slot 8 stays:
// cursor 6, slot 3, shift 1 gives 6 + 1 + 1 = 8, which wraps to 1. A slot outside 1 to 8 shows the
// cursor's entry.
int battleMenuSlotEntry(int cursor, int slot, int shift)
{
    if (slot < 1 || slot > kBattleMenuSlots)
        return wrapEntry(cursor);
    const int offset = kSlotOffsets[slot - 1] + (slot == kBattleMenuSlots ? 0 : shift);
    return wrapEntry(cursor + offset);
}

int battleMenuEntryPattern(int entry)
{
    // Indexed by ring entry. slotElement tests for patterns 4 and 5 by number, so a change to the
    // first two values must be made there as well.
    static constexpr int kPatterns[kBattleMenuEntries] = {4, 5, 0, 1, 2, 3, 6};
    entry = wrapEntry(entry);
    if (entry == kBattleMenuLeave && progTestFlag(97) != 0)
        return 7;
    return kPatterns[entry];
}

bool battleMenuEntryOpens(int entry, bool locked)
{
    // The same two entries are spared the grey in slotElement; the two places have to agree, or an
    // entry would look open and refuse.
    return !locked || entry == kBattleMenuOptions || entry == kBattleMenuHelp;
}
