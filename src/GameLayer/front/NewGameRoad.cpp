/*
 * Runs the steps between the title and the town as separate part tasks, each answering the id of
 * the part that follows. The language question leads to the prologue; the opening event leads to
 * the character select, past it to the closing event, or to a game over; the closing event leads
 * to the town. The restart part goes back to the opening event, and the first save ends in the
 * load road or before the title. The parts share no work record: what one leaves for another
 * travels in the progress flags, the roster and the player character.
 */
#include "GameLayer/front/NewGameRoad.h"

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrImage.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartnerRoster.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/window/Fade.h"

namespace {

constexpr std::int32_t kPartPrologue = 84;
constexpr std::int32_t kPartCharacterSelect = 77;
constexpr std::int32_t kPartSelectEnd = 78;
constexpr std::int32_t kPartNewGameAdv = 76;
constexpr std::int32_t kPartTownEntry = 69;
constexpr std::int32_t kPartGameOver = 75;
constexpr std::int32_t kPartLoadRoad = 64;

// Progress flags the road decides on (set by the event scripts).
constexpr int kFlagCharacterPicked = 64;
constexpr int kFlagOpeningGameOver = 227;
constexpr int kFlagPickedInEvent = 228;
constexpr int kFlagClearNoticeSeen = 490;

// One row says that a set progress flag stands for a chosen character. Characters 8 and 11 have no
// row; 11 is taken from the roster in newGameAdvNext instead.
struct FlagCharacter {
    int flag;
    int character;
};
// The characters an event may have chosen already.
constexpr FlagCharacter kPickedInEvent[] = {{353, 2}, {349, 3}, {354, 4}, {350, 5},
                                            {351, 6}, {352, 7}, {355, 9}, {356, 10}};

bool boxAnswered(std::int32_t answer) { return answer != kVxMessageBoxUndecided; }
bool isYes(std::int32_t answer) { return answer == kVxMessageBoxYes; }

// The text goes in as an argument of "%s", so a percent sign in it is not read as a format. A
// missing text opens an empty box.
void openTextBox(std::int32_t kind, std::int32_t text)
{
    const char* message = getTextDataString(text);
    VxMessageBoxOpen(kind, "%s", message != nullptr ? message : "");
}

// A request event that cannot start counts as over at once.
bool startEvent(std::int32_t kind, std::int32_t number) { return reqEveStart(kind, number); }
bool eventRunning() { return reqEveUpdate() != 0; }

// ---- part 89: the language question -------------------------------------------------------------

struct LanguageQuestion {
    std::int32_t frame;
};
// Kept outside the task because the language plan asks for no work record; languageInit must
// therefore reset it at each start, or a second run would skip opening the box.
LanguageQuestion g_language;

void languageInit(void*) { g_language = LanguageQuestion{}; }

std::int32_t languageStep(void*)
{
    // Frame 0 opens the box and later frames poll it. The counter moves on in the test itself, as
    // this part has no PartStepState to tick.
    if (g_language.frame++ == 0) {
        VxMessageBoxOpen(kVxMessageBoxYesNo, "%s", kLanguageQuestion);
        VxMessageBoxSetDefault(kVxMessageBoxNo);
        return kPartStepContinue;
    }
    const std::int32_t answer = VxMessageBoxResult();
    if (!boxAnswered(answer))
        return kPartStepContinue;
    // Option 0 becomes 1 for yes and 0 for any other answer.
    progSetOption(0, isYes(answer) ? 1 : 0);
    return kPartPrologue;
}

// ---- the trip-result fix --------------------------------------------------------------------------

// A trip that ended in result 3 with the character now chosen is forgotten.
void tripResultFix()
{
    if (progGetTripResult() != 3)
        return;
    // The player must already be the newly chosen character, which is why newGameAdvNext calls
    // this after charSelectApply.
    PC_CHR* player = chrGetPlayer();
    if (player == nullptr)
        return;
    // The saved image is read into a local character, so the live player is left as it is while
    // the two ids are compared.
    PC_CHR kept;
    if (pcChrReadImage(kept, progGetPcChrImage()) && kept.GetChrId() == player->GetChrId())
        progSetTripResult(0, 0);
}

bool anyPartnerJoinedAndFlagged()
{
    // Both tests must hold for the same character: one partner who has joined and another who is
    // flagged do not count together.
    for (int c = 2; c <= 11; ++c)
        if (progTestCharaBit(c) != 0 && progIsCharaFlagSet(c) != 0)
            return true;
    return false;
}

// ---- part 76: the opening event -----------------------------------------------------------------------

void newGameAdvInit(void* data)
{
    auto* work = static_cast<NewGameAdvWork*>(data);
    work->eventNumber = kOpeningEventNumber;
    if (fadeIsIdle(6))
        fadeInScreen(0, 0.0f, 0.0f, 0.0f);
}

// Picks the part after the opening event. The character select is the default, a character already
// settled leads past it to the closing event, and a game over, tested last, overrides both. The
// calls that set up a character have already run by then and are not undone.
std::int32_t newGameAdvNext(const NewGameAdvWork* work)
{
    std::int32_t next = kPartCharacterSelect;
    if (progIsCleared()) {
        // The roster has to be rebuilt from the progress before character 11 is looked up in it.
        rosterFromProgress();
        if (rosterGet(11) != 0) {
            charSelectApply(11);
            next = kPartSelectEnd;
        }
    } else if (progTestFlag(kFlagPickedInEvent) != 0) {
        bool applied = false;
        if (progTestFlag(kFlagCharacterPicked) != 0) {
            // The loop does not stop at a match. With flags 353 and 350 both set, character 2 is
            // applied and then character 5, and 5 is the one left as the player.
            for (const FlagCharacter& pair : kPickedInEvent) {
                if (progTestFlag(pair.flag) == 0)
                    continue;
                charSelectApply(pair.character);
                tripResultFix();
                applied = true;
            }
        }
        if (applied) {
            // With no character applied from the table, the first flagged partner is taken,
            // provided progAnyOfThreeFlagged answers 0; otherwise the player still goes to the
            // character select.
            next = kPartSelectEnd;
        } else if (progAnyOfThreeFlagged() == 0) {
            charSelectApply(progFirstFlaggedPartner());
            next = kPartSelectEnd;
        }
        // Cleared whether or not a character was applied, so that a restart through part 79 does
        // not take this branch again on the old flag.
        progClearFlag(kFlagPickedInEvent);
    }
    // Tested before the missing-partner case, so kind 2 wins when both game overs apply.
    if (work->result == 1) {
        setGameOverKind(2);
        next = kPartGameOver;
    } else if (progIsCleared() && !anyPartnerJoinedAndFlagged()) {
        setGameOverKind(1);
        next = kPartGameOver;
    }
    return next;
}

// State 0 starts the event, 1 waits for it and 2 chooses the next part. An event that cannot start
// goes from 0 straight to 2.
std::int32_t newGameAdvStep(void* data)
{
    auto* work = static_cast<NewGameAdvWork*>(data);
    std::int32_t next = kPartStepContinue;
    switch (work->step.state) {
    case 0:
        partStepSet(work->step, startEvent(kNewGameEventKind, work->eventNumber) ? 1 : 2);
        break;
    case 1:
        if (!eventRunning())
            partStepSet(work->step, 2);
        break;
    default:
        // The result stays 0 from the zero-filled work unless the opening event has raised its
        // game-over flag.
        if (work->eventNumber == kOpeningEventNumber && progTestFlag(kFlagOpeningGameOver) != 0)
            work->result = 1;
        next = newGameAdvNext(work);
        break;
    }
    partStepTick(work->step);
    return next;
}

// ---- part 78: the closing event ------------------------------------------------------------------------

void selectEndInit(void* data)
{
    auto* work = static_cast<SelectEndAdvWork*>(data);
    work->eventNumber = kClosingEventNumber;
    // These three counts are cleared as the part is created, before the closing event can start.
    progSetTownLimit(0);
    progSetClearCount(0);
    progSetTownVisits(0);
}

std::int32_t selectEndStep(void* data)
{
    auto* work = static_cast<SelectEndAdvWork*>(data);
    std::int32_t next = kPartStepContinue;
    switch (work->step.state) {
    case 0:
        // Frame 0 starts the event and later frames wait for it. This relies on the tick at the
        // end of the step, which takes the counter from 0 to 1.
        if (work->step.frame == 0) {
            if (!startEvent(kNewGameEventKind, work->eventNumber))
                partStepSet(work->step, 1);
        } else if (!eventRunning()) {
            partStepSet(work->step, 1);
        }
        break;
    case 1:
        // The notice is passed over without clear data, or once its flag shows it has been seen.
        // Its box opens at frame 0, which holds on entry because partStepSet writes -1 and the
        // tick makes it 0.
        if (!progHasClearData() || progTestFlag(kFlagClearNoticeSeen) != 0) {
            partStepSet(work->step, 2);
        } else if (work->step.frame == 0) {
            char text[512];
            const char* format = getTextDataString(865);
            msgFormat(text, sizeof text, "%s", format != nullptr ? format : "");
            VxMessageBoxOpen(kVxMessageBoxOk, "%s", text);
        } else if (VxMessageBoxResult() == kVxMessageBoxYes) {
            // Set when the box is answered, not when it is opened, so a notice left unanswered is
            // shown again.
            progSetFlag(kFlagClearNoticeSeen);
            partStepSet(work->step, 2);
        }
        break;
    default:
        next = kPartTownEntry;
        break;
    }
    partStepTick(work->step);
    return next;
}

// ---- part 79: the road again ---------------------------------------------------------------------------

std::int32_t restartStep(void*)
{
    // The loop value is cleared before the opening event part is entered again; the work record is
    // not used.
    runSetLoopValue(0);
    return kPartNewGameAdv;
}

// ---- part 73: the first save --------------------------------------------------------------------------

std::int32_t firstSaveNext(FirstSaveWork* work)
{
    // Answers the next sub-state; answering sub means staying, which lets the frame counter run
    // on. The part ends through work->result instead: 1 from a finished save, 2 from the last box.
    const std::int32_t sub = work->step.state;
    switch (sub) {
    case kFirstSaveNotice:
        openTextBox(kVxMessageBoxOk, 307);
        return kFirstSaveNoticeWait;
    case kFirstSaveNoticeWait:
        return boxAnswered(VxMessageBoxResult()) ? kFirstSaveStart : sub;
    case kFirstSaveStart:
        // Set before saveBuildRecord, so the progress already holds the mark when the record is
        // built.
        progSetAutosavePending(1);
        // A save that cannot be built or started counts as a failed one.
        if (!saveBuildRecord() || !smpSaveDataUtility(4, 0, 0)) {
            // The error text is copied now because the box that shows it is opened by the next
            // sub-state, a frame later.
            smpGetErrorText(work->text, sizeof work->text);
            return kFirstSaveFailed;
        }
        return kFirstSaveRunning;
    case kFirstSaveRunning:
        if (!smpIsFinished())
            return sub;
        // Three outcomes are told apart in order: a nonzero result is a failure, a result value of
        // 1 means damaged data, and anything else is a finished save.
        if (smpGetResult() != 0) {
            smpGetErrorText(work->text, sizeof work->text);
            return kFirstSaveFailed;
        }
        if (smpGetResultValue() == 1)
            return kFirstSaveDamaged;
        // A negative slot means none was chosen and must not reach the progress record;
        // firstSaveStep makes the same test to pick the next part.
        if (smpGetChosenSlot() >= 0)
            progSetSaveSlot(smpGetChosenSlot());
        work->result = 1;
        return sub;
    // A failed save goes round again after its message: 20, 21, then 0, 1, 10 and 11. The failure
    // path itself never sets a result, so it does not end the part.
    case kFirstSaveFailed:
        VxMessageBoxOpen(kVxMessageBoxOk, "%s", work->text);
        return kFirstSaveFailedWait;
    case kFirstSaveFailedWait:
        return boxAnswered(VxMessageBoxResult()) ? kFirstSaveNotice : sub;
    // Yes leads through 200, 201 and 202, any other answer to 500. Both ways meet in 1000, which
    // ends the part as not saved.
    case kFirstSaveDamaged:
        openTextBox(kVxMessageBoxYesNo, 321);
        return kFirstSaveDamagedWait;
    case kFirstSaveDamagedWait: {
        const std::int32_t answer = VxMessageBoxResult();
        if (!boxAnswered(answer))
            return sub;
        return isYes(answer) ? kFirstSaveDelete : kFirstSaveKept;
    }
    case kFirstSaveDelete:
        // A delete that does not start has nothing to wait for.
        return smpSaveDataUtility(7, smpGetChosenSlot(), 0) ? kFirstSaveDeleting : kFirstSaveDeleted;
    case kFirstSaveDeleting:
        return smpIsFinished() ? kFirstSaveDeleted : sub;
    case kFirstSaveDeleted:
        openTextBox(kVxMessageBoxOk, 322);
        return kFirstSaveEndWait;
    case kFirstSaveKept:
        openTextBox(kVxMessageBoxOk, 320);
        return kFirstSaveEndWait;
    case kFirstSaveEndWait:
        if (boxAnswered(VxMessageBoxResult()))
            work->result = 2;
        return sub;
    default:
        return sub;
    }
}

std::int32_t firstSaveStep(void* data)
{
    auto* work = static_cast<FirstSaveWork*>(data);
    // Behind the boxes: resident texture 1 over the whole screen.
    gptSetRenderPass(kGptMode2D, -1);
    // Drawn again on each frame of the part, whichever sub-state is current.
    drawResidentSprite(1, 0.0f, 0.0f, 1920.0f, 1080.0f, 0.0f, 0.0f, 1920.0f, 1080.0f);
    partStepSet(work->step, firstSaveNext(work));
    partStepTick(work->step);
    // Looked at in the same frame in which firstSaveNext sets it, so the finished save is not
    // handled twice.
    if (work->result == 1)
        return smpGetChosenSlot() >= 0 ? kPartLoadRoad : kPartPreTitle;
    if (work->result == 2)
        return kPartPreTitle;
    return kPartStepContinue;
}

// With a work size of 0 the init and the step are handed null, and neither reads it.
const PartTaskPlan kLanguagePlan = {"NewGame", 0, 0, "mem_NewGame", languageInit, languageStep};
const PartTaskPlan kNewGameAdvPlan = {"NewGameAdvPart", 0, 16, "mem_NewGameAdvPart", newGameAdvInit,
                                      newGameAdvStep};
const PartTaskPlan kSelectEndPlan = {"SelectEndAdvPart", 0, 12, "mem_NewGameAdvPart", selectEndInit,
                                     selectEndStep};
const PartTaskPlan kRestartPlan = {"TTitlePart", 0, 8, "mem_TTITLE", nullptr, restartStep};
const PartTaskPlan kFirstSavePlan = {"GSNewGamePart", 0, sizeof(FirstSaveWork), "mem_GSNS", nullptr,
                                     firstSaveStep};

// The plans above give 16 and 12 as plain numbers, so a changed struct needs its plan changed too.
// The sizes are 8 + 4 + 4, 8 + 4 and 8 + 4 + 512 bytes.
static_assert(sizeof(NewGameAdvWork) == 16);
static_assert(sizeof(SelectEndAdvWork) == 12);
static_assert(sizeof(FirstSaveWork) == 524);

// These adapters fit the starters to the signature partRegisterEntry takes; both arguments are
// dropped.
bool languageEntry(std::int32_t, void*) { return newGamePartStart(); }
bool firstSaveEntry(std::int32_t, void*) { return GSNewGamePart(); }
bool newGameAdvEntry(std::int32_t, void*) { return NewGameAdvPart(); }
bool selectEndEntry(std::int32_t, void*) { return SelectEndAdvPart(); }
bool restartEntry(std::int32_t, void*) { return TTitlePart(); }

} // namespace

bool newGamePartStart() { return partTaskStart(kLanguagePlan); }
bool GSNewGamePart() { return partTaskStart(kFirstSavePlan); }
bool NewGameAdvPart() { return partTaskStart(kNewGameAdvPlan); }
bool SelectEndAdvPart() { return partTaskStart(kSelectEndPlan); }
bool TTitlePart() { return partTaskStart(kRestartPlan); }

void charSelectApply(int character)
{
    for (int j = 0; j < 6; ++j)
        progClearCharaValue(character, j);
    // The stat grades below are recomputed on the player as this call leaves it, so it has to come
    // first.
    playerSetup(character);
    progSetCharaFlag(character, 2);
    progClearIdList();
    progSetGrowthWord(0);
    progSetTownGauge(0);
    runSetItemUseCount(0);
    if (PC_CHR* player = chrGetPlayer())
        for (int grade = 0; grade < 8; ++grade)
            player->RecomputeStatGrade(grade);
    // The carried-over growth needs clear state 2 and a nonzero flag on all of characters 2 to 11;
    // one missing partner leaves the function early.
    if (progGetClearState() != 2)
        return;
    for (int c = 2; c <= 11; ++c)
        if (progIsCharaFlagSet(c) == 0)
            return;
    saveCarryBlockApplyGrowth();
}

// The pointer is good only while the part's task lives, since the task frees the work when it is
// destroyed. The two getters below follow the same rule.
const NewGameAdvWork* newGameAdvGetWork() { return static_cast<const NewGameAdvWork*>(partTaskWork(kNewGameAdvPlan)); }
const SelectEndAdvWork* selectEndAdvGetWork()
{
    return static_cast<const SelectEndAdvWork*>(partTaskWork(kSelectEndPlan));
}
const FirstSaveWork* firstSaveGetWork() { return static_cast<const FirstSaveWork*>(partTaskWork(kFirstSavePlan)); }

void newGameRoadRegisterParts()
{
    // Part 76 must be registered here for the restart part's shift to find an entry.
    partRegisterEntry(89, languageEntry);
    partRegisterEntry(73, firstSaveEntry);
    partRegisterEntry(kPartNewGameAdv, newGameAdvEntry);
    partRegisterEntry(kPartSelectEnd, selectEndEntry);
    partRegisterEntry(79, restartEntry);
}
