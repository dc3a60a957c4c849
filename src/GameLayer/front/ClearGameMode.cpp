/*
 * Takes a finished game into its next cycle as a part task. The step function asks for one of two
 * modes through a layout and a yes/no box, or settles on mode 2 by itself, then rebuilds the
 * progress and leaves for the prologue part. The task and the layout share one work block: the
 * step reads the layout pointer and the closed mark that the layout's events set, and the layout
 * closes when it sees the end state. The task therefore ends only after the layout is gone.
 */
#include "GameLayer/front/ClearGameMode.h"

#include <utility>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/front/NewGame.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr std::int32_t kPartPrologue = 84;
constexpr std::int32_t kClearGameModeLayoutPriority = -4510;
constexpr int kAchievementGameOverCleared = 11;

struct FlagCharacter {
    int flag;
    int character;
};
// Partners met in the cycle that ends join from the start of the next one.
constexpr FlagCharacter kMetPartners[] = {{55, 2}, {56, 4}, {54, 7}, {59, 8}, {57, 9}, {58, 10}, {60, 11}};
constexpr int kAlwaysJoined[] = {3, 5, 6};
// Mode 1 starts past these events.
constexpr int kModeOneFlags[] = {15, 22, 61, 323, 324, 325, 357};

ClearModeWork* g_clearGameModeWork = nullptr;

std::int32_t cursorRow(const ClearModeWork* work) { return work->cursor.top + work->cursor.row; }

// The row decided this frame, or -1.
std::int32_t chooseStep(ClearModeWork* work)
{
    VxPadState* pad = VxPad_Get(0);
    menuCursorMove(&work->cursor, 2, 2, 0x114, pad);
    const MouseState& mouse = mouseStateGet();
    for (std::int32_t row = 0; row < 2; ++row) {
        const std::int32_t* rect = kModeSelectRows[row];
        if (!mouseInRect(rect[0], rect[1], rect[2], rect[3]))
            continue;
        // The cursor follows the pointer only in frames where the pointer moved, so one resting on
        // a row does not undo a pad movement.
        if (mouse.moved != 0 && cursorRow(work) != row) {
            systemSoundPlay(2);
            menuCursorSet(&work->cursor, 0, row);
        }
        // A click decides its row at once, even when the cursor was on the other one.
        if (mouse.clicked[0] != 0) {
            systemSoundPlay(1);
            menuCursorSet(&work->cursor, 0, row);
            return row;
        }
    }
    return menuCursorDecidePressed(pad, true) ? cursorRow(work) : -1;
}

std::int32_t clearGameModeHandle(ClearModeWork* work)
{
    const std::int32_t state = work->step.state;
    switch (state) {
    case kClearModeStart:
        // In this case the player is not asked: mode 2 is built without loading the layout.
        if (progGetGameOverMark() == 1 && progTestAchievement(kAchievementGameOverCleared) == 0) {
            work->mode = 2;
            return kClearModeBuild;
        }
        return kClearModeLoadLayout;
    case kClearModeLoadLayout:
        // Cleared before the load, so that a destroyed event arriving at any later moment is not
        // overwritten.
        work->layoutClosed = 0;
        // A choice that cannot be shown takes mode 2.
        if (tilLoad(kArchiveGame, kModeSelectLayoutPath, kClearGameModeLayoutPriority, clearModeLayoutCallback,
                    reinterpret_cast<std::intptr_t>(work)) == nullptr) {
            work->layoutClosed = 1;
            work->mode = 2;
            return kClearModeBuild;
        }
        return kClearModeChoose;
    case kClearModeChoose: {
        // Tested before the null layout below: a destroyed layout is null as well, and the other
        // order would wait for it for ever.
        if (work->layoutClosed != 0) {
            work->mode = 2;
            return kClearModeBuild;
        }
        if (work->layout == nullptr)
            return state; // not built yet
        const std::int32_t row = chooseStep(work);
        if (row < 0)
            return state;
        // The upper row is mode 2 and the lower row mode 1. Nothing is rebuilt until the player
        // has confirmed.
        work->mode = row == 0 ? 2 : 1;
        return kClearModeConfirm;
    }
    case kClearModeConfirm: {
        // Opens the box on the state's first frame and polls it afterwards, with "no" as the
        // default. A "no" goes back to the rows.
        if (work->step.frame == 0) {
            const char* text = getTextDataString(work->mode == 2 ? 768 : 769);
            VxMessageBoxOpen(kVxMessageBoxYesNo, "%s", text != nullptr ? text : "");
            VxMessageBoxSetDefault(kVxMessageBoxNo);
            return state;
        }
        const std::int32_t answer = VxMessageBoxResult();
        if (answer == kVxMessageBoxUndecided)
            return state;
        return answer == kVxMessageBoxYes ? kClearModeBuild : kClearModeChoose;
    }
    case kClearModeBuild:
        clearModeBuildCycle(work->mode);
        return kClearModeEnd;
    default:
        return state;
    }
}

void init(void* data)
{
    auto* work = static_cast<ClearModeWork*>(data);
    // Starts as closed because no layout exists yet; the path that never loads one could not
    // finish otherwise.
    work->layoutClosed = 1;
    work->mode = 2;
    g_clearGameModeWork = work;
}

std::int32_t clearGameModeStep(void* data)
{
    auto* work = static_cast<ClearModeWork*>(data);
    // The layout's events still use the work after the end state is reached, so the task waits for
    // the destroyed event before giving its next part.
    if (work->step.state == kClearModeEnd && work->layoutClosed != 0) {
        achTrigger05();
        if (g_clearGameModeWork == work)
            g_clearGameModeWork = nullptr;
        return kPartPrologue;
    }
    partStepSet(work->step, clearGameModeHandle(work));
    partStepTick(work->step);
    return kPartStepContinue;
}

const PartTaskPlan kClearGameModePlan = {"ClearGameMode", 0, sizeof(ClearModeWork), "mem_SelectClearGameMode", init, clearGameModeStep};

bool clearGameModeEntry(std::int32_t, void*) { return ClearGameMode(); }

// ---- the layout's parts ----------------------------------------------------------------------------

std::int32_t rowPartCallback(TiPart* part, std::int32_t row)
{
    // The layout parts have no work pointer of their own; without a running task they are left as
    // they are.
    if (g_clearGameModeWork == nullptr)
        return 0;
    const bool under = cursorRow(g_clearGameModeWork) == row;
    for (const char* name : {"base_select", "cursor"}) {
        TiPart* face = tiFindPart(part, name);
        if (under)
            tiShowPart(face);
        else
            tiHidePart(face);
    }
    return 0;
}

std::int32_t rowOneCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    return message == kTiMsgUpdate ? rowPartCallback(part, 0) : 0;
}

std::int32_t rowTwoCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    return message == kTiMsgUpdate ? rowPartCallback(part, 1) : 0;
}

std::int32_t helpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message != kTiMsgUpdate || g_clearGameModeWork == nullptr)
        return 0;
    const char* text = getTextDataString(cursorRow(g_clearGameModeWork) == 0 ? 770 : 771);
    tiSetPartText(tiFindPart(part, "Block8"), text != nullptr ? text : "", 0);
    return 0;
}

} // namespace

bool ClearGameMode() { return partTaskStart(kClearGameModePlan); }

// Order matters throughout: what must survive is read first, the new game is set up, and then the
// mode's values, the kept flags and the carried progress are put back over it.
void clearModeBuildCycle(std::int32_t mode)
{
    // Runs before the copy below is taken, so the copy already holds the joined partners.
    for (const FlagCharacter& pair : kMetPartners)
        if (progTestFlag(pair.flag) != 0)
            progSetCharaBit(pair.character, true);
    for (int character : kAlwaysJoined)
        progSetCharaBit(character, true);

    std::vector<std::uint8_t> old(kGameProgressImageSize);
    progCopyOut(old.data());
    std::vector<std::pair<int, bool>> kept;
    // Both ends of a range are included, and the off flags are remembered as well as the on ones.
    for (const auto& range : kKeptFlagRanges)
        for (int flag = range[0]; flag <= range[1]; ++flag)
            kept.emplace_back(flag, progTestFlag(flag) != 0);

    newGameSetup();
    progSetClearState(mode);
    // Mode 2 gets the carry block back; any other mode sets the event flags instead.
    if (mode == 2) {
        saveCarryBlockRestore();
    } else {
        for (int flag : kModeOneFlags)
            progSetFlag(flag);
    }
    // Written after the mode's flags, so a flag in a kept range ends with its old value even if
    // the mode or the setup set it. Off values are cleared explicitly for the same reason.
    for (const auto& [flag, on] : kept) {
        if (on)
            progSetFlag(flag);
        else
            progClearFlag(flag);
    }
    // Comes last and works from the copy, since the live progress no longer holds the old cycle.
    progCarryOver(old.data());
}

const ClearModeWork* clearModeGetWork() { return static_cast<const ClearModeWork*>(partTaskWork(kClearGameModePlan)); }

std::int32_t clearModeLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<ClearModeWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        work->anim = PopupAnim{};
        // The upper row, mode 2, is under the cursor when the choice appears.
        menuCursorSet(&work->cursor, 0, 0);
        tiSetPartCallbackByName(layout, "1", rowOneCallback);
        tiSetPartCallbackByName(layout, "2", rowTwoCallback);
        tiSetPartCallbackByName(layout, "help", helpCallback);
        break;
    case kTiEventAfterDraw:
        // The mark limits the close request to one; the animation is still stepped every frame so
        // that it can play out.
        if (work->step.state == kClearModeEnd && work->closeRequested == 0) {
            work->closeRequested = 1;
            popupAnimRequestClose(&work->anim);
        }
        popupAnimStep(&work->anim, layout);
        break;
    case kTiEventDestroyed:
        // Also a layout that was never built: the choice then takes mode 2.
        work->layout = nullptr;
        // Releases both waits in the step function: a choice still open falls back to mode 2, and
        // a task in its end state may leave.
        work->layoutClosed = 1;
        break;
    default:
        break;
    }
    return 0;
}

void clearModeRegisterParts() { partRegisterEntry(87, clearGameModeEntry); }
