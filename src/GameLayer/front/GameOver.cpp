/*
 * Runs the end of a cycle as two parts that are stepped once a frame. gameOverStep plays a request
 * event if one starts, loads the layout and waits for the closed byte, which the layout callback
 * sets when the layout is destroyed; it then hands over to part 86. finalSaveStep asks its
 * questions and, for a save, drives saveStep as a nested state machine with its own state and
 * frame count, then hands over to the pre-title part. The kind of game over lives outside the
 * work, so it can be set before the part starts.
 */
#include "GameLayer/front/GameOver.h"

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/front/DimTask.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

constexpr std::int32_t kPartFinalSave = 86;
constexpr std::int32_t kGameOverLayoutPriority = -4510;
constexpr std::int32_t kGameOverJingle = 401;
constexpr int kFlagPickedInEvent = 228;
// The further buttons that close the game-over screen: both shoulders, the two face buttons.
constexpr std::uint32_t kGameOverCloseMask = 0x100 | 0x200 | 0x8000 | 0x4000;

// Read when the part is in its start-event state, so a new kind must be set before that; it keeps
// its value from one scene to the next.
std::int32_t g_gameOverKind = 1;

bool answered(std::int32_t answer) { return answer != kVxMessageBoxUndecided; }

void openTextBox(std::int32_t kind, std::int32_t text, bool defaultNo)
{
    const char* message = getTextDataString(text);
    // The text goes in through "%s", so a percent sign in it is not taken for a format; a missing
    // text gives an empty box.
    VxMessageBoxOpen(kind, "%s", message != nullptr ? message : "");
    if (defaultNo)
        VxMessageBoxSetDefault(kVxMessageBoxNo);
}

// ---- part 75 -------------------------------------------------------------------------------------

void gameOverClosed(GameOverWork* work)
{
    sndStopBgm();
    screenLinkClosed(work->link);
    work->layout = nullptr;
    // Releases gameOverStep from its wait state.
    work->closed = 1;
    progClearFlag(kFlagPickedInEvent);
}

std::int32_t gameOverStep(void* data)
{
    auto* work = static_cast<GameOverWork*>(data);
    switch (work->step.state) {
    case kGameOverStartEvent:
        // When no event starts, the run state is skipped, since there would be nothing for
        // reqEveUpdate to finish.
        partStepSet(work->step,
                    reqEveStart(kGameOverEventKind, g_gameOverKind) ? kGameOverRunEvent
                                                                                  : kGameOverLoadLayout);
        break;
    case kGameOverRunEvent:
        if (reqEveUpdate() == 0)
            partStepSet(work->step, kGameOverLoadLayout);
        break;
    case kGameOverLoadLayout:
        // A layout that cannot be loaded leaves nothing to wait for.
        if (tilLoad(kArchiveGame, kGameOverLayoutPath, kGameOverLayoutPriority, gameOverLayoutCallback,
                    reinterpret_cast<std::intptr_t>(work)) == nullptr)
            work->closed = 1;
        // Set after a failed load too: the wait state then finds closed at 1 on the next step and
        // leaves.
        partStepSet(work->step, kGameOverWait);
        break;
    default:
        // The layout holds a raw pointer to this work, so the part must not end before the layout
        // is gone and the callback has set closed.
        if (work->closed == 0)
            break;
        if (!progIsCleared())
            progSetGameOverMark(1);
        return kPartFinalSave;
    }
    partStepTick(work->step);
    return kPartStepContinue;
}

// ---- part 86 -------------------------------------------------------------------------------------

// A yes/no question on the state's first frame; the next state once answered.
std::int32_t question(FinalSaveWork* work, std::int32_t text, std::int32_t onYes, std::int32_t onNo)
{
    // The box is opened on frame 0 and its result read only from the next frame on. No is
    // preselected, so a hurried press does not choose Yes.
    if (work->step.frame == 0) {
        openTextBox(kVxMessageBoxYesNo, text, true);
        return work->step.state;
    }
    const std::int32_t answer = VxMessageBoxResult();
    if (!answered(answer))
        return work->step.state;
    return answer == kVxMessageBoxYes ? onYes : onNo;
}

// The save's sub-states.
enum : std::int32_t {
    kSaveStart = 0,
    kSaveRunning = 1,
    kSaveDamaged = 100,
    kSaveDelete = 200,
    kSaveDeleting = 201,
    kSaveDeleted = 202,
    kSaveKept = 500,
    kSaveNoticeWait = 501,
    kSaveDone = 1000,
};

std::int32_t saveStep(FinalSaveWork* work)
{
    const std::int32_t sub = work->save.state;
    const bool first = work->save.frame == 0;
    switch (sub) {
    case kSaveStart:
        // The task and the save kind set below stay in force over the sub-states; finalSaveStep
        // undoes both at kSaveDone, so every way out of the save has to end there.
        work->dimTask = dimTaskStart();
        progSetSaveKind(2);
        // Must come before saveBuildRecord, so that the record is built from the storage and owned
        // stock after the moves.
        finalSaveCarryOver();
        if (progGetClearState() == 0 || progGetClearState() == 2)
            saveCarryBlockFill();
        // A save that cannot be built or started counts as a failed one.
        if (!saveBuildRecord() || !smpSaveDataUtility(4, 0, 0))
            return kSaveDone;
        return kSaveRunning;
    case kSaveRunning:
        if (!smpIsFinished())
            return sub;
        // Only value 1 leads to the delete question, even with a result of 0. Another failure, say
        // result 5 with value 0, ends without a message, as a success does.
        if (smpGetResult() != 0 || smpGetResultValue() != 0)
            return smpGetResultValue() == 1 ? kSaveDamaged : kSaveDone;
        return kSaveDone;
    case kSaveDamaged: {
        if (first) {
            openTextBox(kVxMessageBoxYesNo, 323, false);
            return sub;
        }
        const std::int32_t answer = VxMessageBoxResult();
        if (!answered(answer))
            return sub;
        return answer == kVxMessageBoxYes ? kSaveDelete : kSaveKept;
    }
    case kSaveDelete:
        // A delete that does not start has nothing to wait for.
        return smpSaveDataUtility(7, smpGetChosenSlot(), 0) ? kSaveDeleting : kSaveDeleted;
    case kSaveDeleting:
        return smpIsFinished() ? kSaveDeleted : sub;
    case kSaveDeleted:
        openTextBox(kVxMessageBoxOk, 324, false);
        return kSaveNoticeWait;
    case kSaveKept:
        openTextBox(kVxMessageBoxOk, 325, false);
        return kSaveNoticeWait;
    case kSaveNoticeWait:
        // The box was opened by the state before this one, so its answer is not looked at on frame
        // 0.
        return !first && answered(VxMessageBoxResult()) ? kSaveDone : sub;
    default:
        return sub;
    }
}

std::int32_t finalSaveStep(void* data)
{
    auto* work = static_cast<FinalSaveWork*>(data);
    std::int32_t next = work->step.state;
    switch (work->step.state) {
    case kFinalSaveAsk:
        // Yes saves; No leads to 761, where Yes goes on to 762 and No comes back here. A No at 762
        // also returns here, so the player can go round until 762 gets a Yes.
        next = question(work, 760, kFinalSaveRun, kFinalSaveAskAgain);
        break;
    case kFinalSaveAskAgain:
        next = question(work, 761, kFinalSaveAskEnd, kFinalSaveAsk);
        break;
    case kFinalSaveRun:
        // The state can be entered more than once, so the sub-state is put back to kSaveStart for
        // each new save.
        if (work->step.frame == 0)
            work->save = PartStepState{};
        partStepSet(work->save, saveStep(work));
        partStepTick(work->save);
        // Checked in the same frame as the step. If the record cannot be built, the first saveStep
        // call already returns kSaveDone, and the dim task is created and ended within one frame.
        if (work->save.state == kSaveDone) {
            dimTaskEnd(work->dimTask);
            progSetSaveKind(0);
            next = kFinalSaveAskEnd;
        }
        break;
    case kFinalSaveAskEnd:
        next = question(work, 762, kFinalSaveEnd, kFinalSaveAsk);
        break;
    default:
        return kPartPreTitle;
    }
    // Called each frame, also with an unchanged state; the frame 0 checks count on the frame
    // number running on in that case.
    partStepSet(work->step, next);
    partStepTick(work->step);
    return kPartStepContinue;
}

const PartTaskPlan kGameOverPlan = {"GameOverPart", 0, sizeof(GameOverWork), "mem_GameOver", nullptr,
                                    gameOverStep};
const PartTaskPlan kFinalSavePlan = {"GameFinalSavePart", 0, sizeof(FinalSaveWork), "mem_GameFinalSave",
                                     nullptr, finalSaveStep};

bool gameOverEntry(std::int32_t, void*) { return GameOverPart(); }
bool finalSaveEntry(std::int32_t, void*) { return GameFinalSavePart(); }

} // namespace

void setGameOverKind(std::int32_t kind) { g_gameOverKind = kind; }
std::int32_t getGameOverKind() { return g_gameOverKind; }

bool GameOverPart() { return partTaskStart(kGameOverPlan); }
bool GameFinalSavePart() { return partTaskStart(kFinalSavePlan); }

void finalSaveCarryOver()
{
    if (ItemBox* storage = itemGetStorage(); storage != nullptr) {
        // Without a player no item is added, but the storage is still sorted.
        if (PC_CHR* player = chrGetPlayer()) {
            const ItemRecord& weapon = player->GetWeapon();
            for (int slot = 0; slot < ItemRecord::kAbilitySlots; ++slot) {
                const std::uint16_t* linked = getLinkedItemIdPtr(weapon.GetAbility(slot, true));
                ItemRecord item;
                // An ability with no linked item gets id 0, which cannot match the carried id 296,
                // so it is passed over.
                item.id = linked != nullptr ? *linked : 0;
                // Room is asked for anew for each slot: two slots linked to 296 add two items, or
                // one if only one fits.
                if (item.id == kCarriedAbilityItem && storage->CanAdd(item, 1))
                    storage->Add(item, false, 1);
            }
        }
        storage->Sort();
    }
    OptChrStock* party = optChrGetPartyStock();
    OptChrStock* owned = optChrGetOwnedStock();
    if (party == nullptr || owned == nullptr)
        return;
    // The parameter is a float and is cut to a whole id. If it gave 50, companion 49 would stay in
    // the party and 50 would move.
    const int firstCarried = static_cast<int>(paramGetFloat(329));
    for (int i = 0; i < party->GetLength(); ++i) {
        const int id = party->GetId(i);
        // Ids of 0 or less are empty places. A companion the owned stock has no room for stays in
        // the party, so it is not lost.
        if (id <= 0 || id < firstCarried || !owned->CanAdd(id, 1))
            continue;
        owned->Add(id, 1);
        party->Remove(i, false, 1);
    }
    // The gaps are closed after the loop, not inside it: if removing entry 1 moved entry 2 into
    // its place, the loop would go on at 2 and miss it.
    party->Compact();
    owned->Sort();
}

const GameOverWork* gameOverGetWork() { return static_cast<const GameOverWork*>(partTaskWork(kGameOverPlan)); }
const FinalSaveWork* finalSaveGetWork() { return static_cast<const FinalSaveWork*>(partTaskWork(kFinalSavePlan)); }

std::int32_t gameOverLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    // This is the work pointer that gameOverStep gave to tilLoad.
    auto* work = reinterpret_cast<GameOverWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        work->anim = PopupAnim{};
        work->stillFrames = 0;
        sndPlayJingle(kGameOverJingle);
        break;
    case kTiEventAfterDraw: {
        // Draws during an animation are not counted, and the count is not restarted by them. With
        // a delay of 100, the first 100 still draws raise stillFrames to 100, and the 101st is the
        // first to read the pad.
        if (work->closeRequest == 0 && !popupAnimIsBusy(&work->anim) && !tiIsAnimPlaying(layout, true)) {
            if (work->stillFrames < kGameOverInputDelay) {
                ++work->stillFrames;
            } else {
                const VxPadState* pad = VxPad_Get(0);
                if (VxPad_IsTriggered(pad, kGameOverCloseMask | vxPadDecideMask | vxPadCancelMask) != 0) {
                    // From here on the pad is not read, so further presses cannot request the
                    // close again.
                    work->closeRequest = 1;
                    popupAnimRequestClose(&work->anim);
                }
            }
        }
        // Stepped on each draw, also after the request, since the closing animation needs it to
        // move on.
        popupAnimStep(&work->anim, layout);
        break;
    }
    case kTiEventDestroyed:
        // Also a layout that was never built: the part goes on to the final save.
        gameOverClosed(work);
        break;
    default:
        break;
    }
    return 0;
}

void gameOverRegisterParts()
{
    partRegisterEntry(75, gameOverEntry);
    partRegisterEntry(kPartFinalSave, finalSaveEntry);
}
