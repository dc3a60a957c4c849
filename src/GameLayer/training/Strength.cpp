/*
 * Runs the training screen as a small state machine over one allocated StrengthWork. strengthOpen
 * makes the work and hands it to a set-up task; the layout callback prepares it once the layout is
 * built, and later after-draw events run one step of the current state unless the popup animation
 * is still busy. A step reads pad and mouse, stages or takes back growth steps and names the next
 * state. The staged steps themselves live in the growth module, while the work keeps flags and a
 * net count that decide which questions are asked and what confirming commits. The panel callbacks
 * reach the work through g_strength, so that pointer has to be cleared before the work is freed.
 */
#include "GameLayer/training/Strength.h"

#include <algorithm>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/training/StrengthPanels.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kLayout = "parameter.CL3";
constexpr int kRequestEvent = 3;
constexpr int kOmoiParam = 22;
constexpr int kCommitVoicePlace = 47;
constexpr std::uint32_t kButtonStepBack = 0x4000, kButtonView = 0x8000, kButtonOverview = 0x20;
constexpr std::uint32_t kButtonConfirm = 0x10, kButtonNextTab = 0x200, kButtonPreviousTab = 0x100;
constexpr int kSoundDecide = 1, kSoundCursor = 2, kSoundRefused = 3, kSoundStaged = 38, kSoundCommit = 39;
constexpr int kTextCapacity = 563, kTextDiscard = 564, kTextConfirm = 565;

// Set from strengthOpen until end, and doubles as the guard that refuses a second opening while
// one screen exists.
StrengthWork* g_strength = nullptr;
ScreenFacilitySetUp g_setUp{};

PC_CHR* player() { return chrGetPlayer(); }

MenuCursor& tabCursor(StrengthWork* work)
{
    switch (work->tab) {
    case kStrengthTabPassive: return work->passiveCursor;
    case kStrengthTabActive: return work->activeCursor;
    default: return work->statusCursor;
    }
}

std::int32_t tabCount(const StrengthWork* work)
{
    return work->tab == kStrengthTabStatus ? kStrengthStatuses : growthKeyCount(work->tab);
}

bool anythingStaged(const StrengthWork* work) { return work->statusStaged != 0 || work->skillsStaged != 0; }

void setTab(StrengthWork* work, std::int32_t tab)
{
    // Adding 3 keeps the remainder from going negative: stepping back from tab 0 gives (-1 + 3) %
    // 3 = 2, and stepping on from tab 2 gives 6 % 3 = 0.
    work->tab = static_cast<std::int16_t>((tab + 3) % 3);
    if (work->tab == kStrengthTabActive)
        work->activeView = 1;
    work->frames = 0;
}

// ---- tab 0 ---------------------------------------------------------------------------------------

void stageStatus(StrengthWork* work, std::int32_t status)
{
    // The test takes the staged value, not the character's, so a further press is judged from the
    // step staged before it. A refused step changes neither the count nor the flag.
    if (!growthCanTrain(status, growthGetValue(status, false), true)) {
        systemSoundPlay(kSoundRefused);
        return;
    }
    growthTrain(status);
    ++work->stepCount;
    work->statusStaged = 1;
    strengthFillRows(work); // the row shows the cost of the next step
    systemSoundPlay(kSoundStaged);
}

void unstageStatus(StrengthWork* work, std::int32_t status)
{
    const std::int64_t staged = growthGetValue(status, false);
    // A step back stops at the character's committed value: with 40 committed, a staged 42 may go
    // down but a staged 40 is refused.
    if (strengthCurrentValue(status) < staged && growthCanTrain(status, staged, false)) {
        systemSoundPlay(kSoundStaged);
        growthUntrain(status);
        --work->stepCount;
        work->statusStaged = 1;
        strengthFillRows(work);
    } else {
        systemSoundPlay(kSoundRefused);
    }
    if (work->statusStaged == 0)
        return;
    // The flag falls once all eight statuses match the character again; one status still raised
    // keeps it set, so leaving still asks about the staged steps.
    for (std::int32_t i = 0; i < kStrengthStatuses; ++i)
        if (strengthCurrentValue(i) != growthGetValue(i, false))
            return;
    work->statusStaged = 0;
}

// ---- the skill tabs --------------------------------------------------------------------------------

void stageSkill(StrengthWork* work, std::int32_t entry)
{
    // An id of 0 is an empty chain. The status test also covers a finished chain, for which
    // strengthNextStep gives the last, already done row.
    const int id = strengthNextStep(work->tab, entry);
    if (id == 0 || growthLearnStatus(id) != 0) {
        systemSoundPlay(kSoundRefused);
        return;
    }
    growthLearn(id);
    ++work->stepCount;
    work->skillsStaged = 1;
    systemSoundPlay(kSoundStaged);
}

void unstageSkill(StrengthWork* work, std::int32_t entry)
{
    const int id = strengthCurrentStep(work->tab, entry);
    // Status 3 is a staged step, so a step the character already owns cannot be taken back here.
    if (id == 0 || growthLearnStatus(id) != 3) {
        systemSoundPlay(kSoundRefused);
        return;
    }
    growthUnlearn(id);
    --work->stepCount;
    // Counted afresh from the growth state, because other chains may still have staged steps after
    // this one is taken back.
    work->skillsStaged = growthGetState().GetLearnCount() != 0 ? 1 : 0;
    systemSoundPlay(kSoundStaged);
}

// ---- state 0 ------------------------------------------------------------------------------------------

struct RowPointer {
    bool decide = false;
    bool stepBack = false;
};

// Finds the list row under the pointer, moves the cursor to it and reports the clicks made there.
// Rows are 130 high from y 299, so row 2 covers 559 to 689; a visible row past the last entry is
// ignored.
RowPointer rowPointer(StrengthWork* work, MenuCursor& cursor, std::int32_t count)
{
    const MouseState& mouse = mouseStateGet();
    RowPointer result;
    for (std::int32_t row = 0; row < kStrengthRows; ++row) {
        if (!mouseInRect(865, 299 + 130 * row, 978, 130) || cursor.top + row >= count)
            continue;
        // Following the pointer only when it has moved lets a resting mouse leave the row chosen
        // with the pad alone.
        if (mouse.moved != 0 && cursor.row != row) {
            cursor.row = row;
            systemSoundPlay(kSoundCursor);
        }
        result.decide = mouse.clicked[0] != 0;
        result.stepBack = mouse.clicked[1] != 0;
        if (work->tab == kStrengthTabStatus) {
            // Held buttons repeat on the status tab.
            result.decide = result.decide || mouse.holdRepeat[0] != 0;
            result.stepBack = result.stepBack || mouse.holdRepeat[1] != 0;
        }
    }
    return result;
}

void scrollBar(StrengthWork* work, MenuCursor& cursor, std::int32_t count)
{
    // Indexed by the tab number, so the values must stay in the order status, passive, active.
    static constexpr float kThumbs[3] = {5.0f / 7.0f, 5.0f / 53.0f, 5.0f / 22.0f};
    const std::int32_t steps =
        mouseScrollBarDrag(1864, 323, 21, 611, kThumbs[work->tab], count, cursor.top + cursor.row, true);
    if (steps == 0 || count <= 0)
        return;
    screenScrollCursor(&cursor, kStrengthRows, count, steps);
    systemSoundPlay(kSoundCursor);
}

// The tab chosen by the pointer: 0..2 a tab, 3 the previous-tab button, 4
// the next-tab button, -1 none.
std::int32_t tabPointer()
{
    if (mouseStateGet().clicked[0] == 0)
        return -1;
    if (mouseInRect(65, 201, 214, 46))
        return 0;
    if (mouseInRect(288, 201, 216, 46))
        return 1;
    if (mouseInRect(515, 201, 201, 46))
        return 2;
    if (mouseInRect(20, 201, 45, 32))
        return 3;
    if (mouseInRect(717, 201, 60, 32))
        return 4;
    return -1;
}

std::uint32_t tabStep(StrengthWork* work)
{
    strengthFillRows(work);
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    MenuCursor& cursor = tabCursor(work);
    const std::int32_t count = tabCount(work);
    menuCursorMove(&cursor, kStrengthRows, count, 0x134, pad);
    const RowPointer pointer = rowPointer(work, cursor, count);
    scrollBar(work, cursor, count);
    const std::int32_t pointedTab = tabPointer();
    if (pointedTab >= 0 && pointedTab <= 2 && pointedTab != work->tab) {
        systemSoundPlay(kSoundDecide);
        setTab(work, pointedTab);
    }
    const bool statusTab = work->tab == kStrengthTabStatus;
    const std::int32_t entry = cursor.top + cursor.row;
    // Pad counterpart of the mouse rule in rowPointer: repeats count on the status tab, while a
    // skill step needs a fresh press each time.
    auto pressed = [&](std::uint32_t mask) {
        return (statusTab ? VxPad_IsRepeat(pad, mask) : VxPad_IsTriggered(pad, mask)) != 0;
    };
    std::uint32_t next = kStrengthTab;
    // Apart from a click on a tab name, handled above, the actions form one else-if chain: at most
    // one is taken per step, and the earlier branch wins when several inputs arrive together.
    if (pressed(vxPadDecideMask) || pointer.decide) {
        // Statuses are passed from 0 and skill entries from 1: cursor top 2 and row 1 mean status
        // 3 but skill entry 4.
        if (statusTab)
            stageStatus(work, entry);
        else
            stageSkill(work, entry + 1);
    } else if (pressed(kButtonStepBack) || pointer.stepBack) {
        if (statusTab)
            unstageStatus(work, entry);
        else
            unstageSkill(work, entry + 1);
    } else if (menuCursorCancelPressed(pad, 0, true)) {
        if (anythingStaged(work))
            screenAsk(kTextDiscard);
        next = kStrengthLeave;
    } else if (work->tab == kStrengthTabActive && VxPad_IsTriggered(pad, kButtonView) != 0) {
        systemSoundPlay(kSoundDecide);
        work->activeView = work->activeView != 0 ? 0 : 1;
    } else if (VxPad_IsTriggered(pad, kButtonOverview) != 0 || (mouse.clicked[2] != 0 && mouse.held[0] != 0)) {
        // This branch must stay ahead of the confirm branch, which takes the third mouse button
        // without looking at the first.
        systemSoundPlay(kSoundDecide);
        // The step just requests the switch; the layout callback plays the animation on a later
        // after-draw event.
        work->viewSwitchPending = 1;
        work->viewAnimation = 1;
        work->overviewListShown = work->tab == kStrengthTabActive ? 2 : 1;
        strengthBuildOwnedSkillLists(work);
        next = kStrengthOverview;
    } else if (VxPad_IsTriggered(pad, kButtonConfirm) != 0 || mouse.clicked[2] != 0) {
        systemSoundPlay(kSoundDecide);
        if (anythingStaged(work)) {
            screenAsk(kTextConfirm);
            if (statusTab)
                VxMessageBoxSetDecideSound(kSoundCommit);
            next = kStrengthConfirm;
        }
    } else if (VxPad_IsTriggered(pad, kButtonNextTab) != 0 || pointedTab == 4) {
        systemSoundPlay(kSoundDecide);
        setTab(work, work->tab + 1);
    } else if (VxPad_IsTriggered(pad, kButtonPreviousTab) != 0 || pointedTab == 3) {
        systemSoundPlay(kSoundDecide);
        setTab(work, work->tab - 1);
    }
    // Runs last so that the panels follow a cursor move, a staged step or a tab change made in
    // this same step.
    if (work->tab == kStrengthTabActive)
        strengthRefreshActivePanels(work);
    return next;
}

// ---- the questions -------------------------------------------------------------------------------------

std::uint32_t confirmStep(StrengthWork* work)
{
    // The answer is 0 while the box is open, negative for no and positive for yes. A no returns to
    // the tab with the staged steps kept.
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 0)
        return kStrengthConfirm;
    if (answer < 0)
        return kStrengthTab;
    PC_CHR* chr = player();
    if (work->statusStaged != 0)
        growthCommitParams(chr);
    if (work->skillsStaged != 0)
        growthCommitSkills(chr);
    // Staging starts over from the character as it stands after the commits, so this has to come
    // after them.
    if (anythingStaged(work)) {
        growthClearSession();
        growthSnapshot(chr, false, true);
    }
    // The parameter is made whole before the product, so its fraction is lost for each step: 2.5
    // with 4 steps gives 2 * 4 = 8, not 10. This must run before stepCount is cleared below.
    const std::int64_t reward = truncToInt64(paramGetFloat(kOmoiParam)) * std::int64_t{work->stepCount};
    if (chr != nullptr && reward > 0)
        chr->AddOmoi(static_cast<std::uint64_t>(reward), true);
    work->statusStaged = 0;
    work->skillsStaged = 0;
    work->stepCount = 0;
    if (chr != nullptr)
        voiceUsePlacePick(chr->GetChrId(), kCommitVoicePlace);
    const std::uint32_t next = strengthCheckPartyCapacity() ? kStrengthCapacityMessage : kStrengthTab;
    achTrigger31();
    return next;
}

std::uint32_t capacityMessageStep(StrengthWork* work)
{
    // frames is 0 on the first step in this state, which opens the box; later steps wait for its
    // answer.
    if (work->frames == 0) {
        screenNotice(kTextCapacity);
        return kStrengthCapacityMessage;
    }
    return screenBoxAnswer() == 1 ? kStrengthTab : kStrengthCapacityMessage;
}

// ---- the overview ------------------------------------------------------------------------------------

OwnedSkillList& overviewSkills(StrengthWork* work)
{
    // List 2 is the active one and other values fall to the passive one; overviewCursor chooses
    // the same way, so skills and cursor belong together.
    return work->overviewListShown == 2 ? work->activeSkills : work->passiveSkills;
}

MenuCursor& overviewCursor(StrengthWork* work)
{
    return work->overviewListShown == 2 ? work->overviewActiveCursor : work->overviewPassiveCursor;
}

void showOverviewList(StrengthWork* work, std::int16_t list)
{
    work->overviewListShown = list;
    // overviewCursor reads overviewListShown, so the list must be changed first for the reset to
    // reach the new list's cursor.
    menuCursorSet(&overviewCursor(work), 0, 0);
    systemSoundPlay(kSoundCursor);
}

std::uint32_t overviewStep(StrengthWork* work)
{
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    MenuCursor cursor = overviewCursor(work);
    const std::int32_t count = overviewSkills(work).count;
    // The grid input works on a copy that is written back at once, before a tab press can change
    // which cursor overviewCursor returns.
    const bool pointerChose = skillGridInput(&cursor, count, strengthOverviewThumb(work));
    overviewCursor(work) = cursor;
    const std::int32_t tab = skillGridTabPressed();
    std::uint32_t next = kStrengthOverview;
    if ((tab == 1 && work->overviewListShown != 1) || (tab == 2 && work->overviewListShown != 2)) {
        showOverviewList(work, static_cast<std::int16_t>(tab));
    } else if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouse.clicked[1] != 0) {
        work->viewSwitchPending = 1;
        work->viewAnimation = 2;
        systemSoundPlay(kSoundRefused);
        next = kStrengthTab;
    } else if (VxPad_IsTriggered(pad, kButtonView) != 0 || pointerChose) {
        // An empty cell after the last skill, or an empty list, opens nothing: index 0 is not
        // below a count of 0.
        if (skillGridIndex(cursor) < count) {
            systemSoundPlay(kSoundDecide);
            next = kStrengthSkillInfo;
        }
    } else if (VxPad_IsTriggered(pad, kButtonPreviousTab | kButtonNextTab) != 0 || tab == 3) {
        showOverviewList(work, work->overviewListShown == 2 ? 1 : 2);
    }
    (work->overviewListShown == 2 ? work->savedActive : work->savedPassive) = overviewCursor(work);
    return next;
}

std::uint32_t skillInfoStep(StrengthWork* work)
{
    if (work->frames == 0) {
        const OwnedSkillList& list = overviewSkills(work);
        const std::int32_t index = skillGridIndex(overviewCursor(work));
        const std::uint16_t id = index >= 0 && index < list.count ? list.ids[index] : 0;
        if (id == 0 || player() == nullptr)
            return kStrengthOverview;
        SkillEntry entry;
        player()->FindEntry(id, &entry);
        // Two 16-bit words go into each value, the first in the low half: id 5 with costWord 3
        // gives 0x00030005.
        const std::uint32_t first = static_cast<std::uint32_t>(entry.id) | static_cast<std::uint32_t>(entry.costWord) << 16;
        const std::uint32_t second =
            static_cast<std::uint32_t>(entry.state) | static_cast<std::uint32_t>(entry.abilityKey) << 16;
        VxSkillInfoOpen(first, second);
        return kStrengthSkillInfo;
    }
    return VxSkillInfoState() == kVxSkillInfoClosed ? kStrengthOverview : kStrengthSkillInfo;
}

// ---- leaving ---------------------------------------------------------------------------------------------

// False when the screen closes.
bool leaveStep(StrengthWork* work, std::uint32_t& next)
{
    if (!anythingStaged(work))
        return false;
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 1)
        return false;
    if (answer < 0)
        next = kStrengthTab;
    return true;
}

bool step(StrengthWork* work)
{
    // Starting from the current state makes an unknown state, or a leave question not yet
    // answered, stay where it is.
    std::uint32_t next = work->state;
    switch (work->state) {
    case kStrengthTab: next = tabStep(work); break;
    case kStrengthConfirm: next = confirmStep(work); break;
    case kStrengthCapacityMessage: next = capacityMessageStep(work); break;
    case kStrengthOverview: next = overviewStep(work); break;
    case kStrengthSkillInfo: next = skillInfoStep(work); break;
    case kStrengthLeave:
        if (!leaveStep(work, next))
            return false;
        break;
    default: break;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- the layout --------------------------------------------------------------------------------------------

void init(StrengthWork* work)
{
    menuCursorSet(&work->statusCursor, 0, 0);
    menuCursorSet(&work->activeCursor, 0, 0);
    menuCursorSet(&work->passiveCursor, 0, 0);
    menuCursorSet(&work->overviewActiveCursor, 0, 0);
    menuCursorSet(&work->overviewPassiveCursor, 0, 0);
    work->state = kStrengthTab;
    work->frames = 0;
    work->statusStaged = 0;
    work->skillsStaged = 0;
    work->stepCount = 0;
    work->tab = kStrengthTabStatus;
    work->viewSwitchPending = 0;
    growthSnapshot(player(), false, true);
    work->activeView = 1;
    work->overviewListShown = 1;
    strengthBuildOwnedSkillLists(work);
}

void end(StrengthWork* work)
{
    // The globals are dropped before the memory is freed, and just when they still refer to this
    // work.
    if (g_strength == work) {
        g_strength = nullptr;
        g_setUp.work = nullptr;
    }
    mgsMemFree(work);
}

} // namespace

std::int32_t strengthLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<StrengthWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kLayout, work, end))
        return 0;
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        // Order matters: the panels supply the list controls the fillers write to, and init sets
        // the tab and cursors that strengthFillRows reads.
        strengthAttachPanels(layout, work);
        init(work);
        strengthFillRows(work);
        strengthFillStatusUpItems(work);
        strengthFillOverviewItems(work);
        work->anim = PopupAnim{};
        break;
    case kTiEventAfterDraw:
        // While the popup animation is busy no step is taken, so input is not handled until it
        // ends.
        if (popupAnimIsBusy(&work->anim)) {
            popupAnimStep(&work->anim, layout);
            break;
        }
        if (work->viewSwitchPending != 0) {
            // The overview's active list comes back where it was left.
            work->overviewActiveCursor = work->savedActive;
            work->viewSwitchPending = 0;
            screenPlayLayoutAnimation(layout, work->viewAnimation);
        }
        screenRunStep(layout, work, step);
        break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, end); break;
    default: break;
    }
    return 0;
}


bool strengthOpen(ScreenLink* link)
{
    if (g_strength != nullptr)
        return false;
    auto* work = static_cast<StrengthWork*>(screenEntryAllocate(link, sizeof(StrengthWork), "training/strength"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    menuCursorSet(&work->savedActive, 0, 0);
    menuCursorSet(&work->savedPassive, 0, 0);
    // Both globals are set before the task is created and undone if that fails, so a later opening
    // is not refused.
    g_strength = work;
    g_setUp = {0, kRequestEvent, kLayout, strengthLayoutCallback, work};
    if (screenCreateFacilitySetUpTask("StrengthSetUp", &g_setUp) == nullptr) {
        g_strength = nullptr;
        g_setUp.work = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

StrengthWork* strengthGetWork() { return g_strength; }

std::int32_t strengthPartyCost()
{
    OptChrStock* party = optChrGetPartyStock();
    std::int32_t sum = 0;
    for (std::int32_t i = 0; party != nullptr && i < party->GetLength(); ++i) {
        const int id = party->GetId(i);
        if (id > 0)
            sum += chrGetSupRecord(id).capacityCost();
    }
    return sum;
}

bool strengthCheckPartyCapacity()
{
    OptChrStock* party = optChrGetPartyStock();
    OptChrStock* owned = optChrGetOwnedStock();
    PC_CHR* chr = player();
    if (party == nullptr || owned == nullptr || chr == nullptr)
        return false;
    // Equal is still allowed: a cost of 20 with a CAP of 20 moves nobody.
    if (static_cast<std::int16_t>(strengthPartyCost()) <= chr->GetCap())
        return false;
    for (std::int32_t i = 0; i < party->GetLength(); ++i) {
        const int id = party->GetId(i);
        if (id <= 0)
            continue;
        // A companion the owned stock cannot take stays with the party
        // rather than being lost.
        if (!owned->CanAdd(id, 1) || !owned->Add(id, 1)) {
            diagPrint("training: the owned stock cannot take companion %d; it stays in the party\n", id);
            continue;
        }
        // The slot is cleared after the owned stock has accepted the companion. Gaps stay until
        // Compact runs after the loop, so the indices keep their meaning during it.
        party->SetId(i, 0);
    }
    party->Compact();
    return true;
}

int strengthNextStep(int list, int entry)
{
    // Entries here count from 1 while the growth module's keys count from 0: entry 4 is key 3.
    const int next = growthNextLevel(list, entry - 1);
    // A chain of five done levels has no next level: its last one shows.
    return next != 0 ? next : growthCurrentLevel(list, entry - 1);
}

int strengthCurrentStep(int list, int entry) { return growthCurrentLevel(list, entry - 1); }

bool strengthChainComplete(int list, int entry)
{
    if (growthIsKeyComplete(list, entry - 1) != 0)
        return true;
    // Also complete when no next row is left but some row is done or staged; an empty chain gives
    // 0 for both and is not complete.
    return growthNextLevel(list, entry - 1) == 0 && growthCurrentLevel(list, entry - 1) != 0;
}
