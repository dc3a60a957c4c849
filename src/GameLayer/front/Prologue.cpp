/*
 * Plays one prologue event per run and then decides where the game goes. Progress flags 1 to 3
 * choose the event when the part is created, and the event machine may set the flag that selects
 * the next one. Flag 0 then decides between the opening event part and the dungeon, with a mode
 * bit sending the latter to a text banner instead. The banner part returns to the prologue, which
 * reads the flags afresh.
 */
#include "GameLayer/front/Prologue.h"

#include <cstring>

#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "GameLayer/front/PartTask.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SystemMessageBox.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr std::int32_t kPartOpeningEvent = 76;
constexpr std::int32_t kProloguePartPrologue = 84;
constexpr std::int32_t kPartPrologueBanner = 85;
constexpr std::int32_t kPartDungeonEntry = 71;
// Game-mode bits: 23 lets the prologue keep its progress flags, 24 sends a
// new game to the debug banner.
constexpr int kModeBitKeepPrologueFlags = 23;
constexpr int kModeBitBanner = 24;
constexpr int kDungeonKindTutorial = 1;
constexpr int kDungeonKindBoss = 3;
constexpr int kFirstGreatBoss = 1;
constexpr int kBossValueKindTownLimit = 2;

void prologueInit(void* data)
{
    auto* work = static_cast<ProloguePartWork*>(data);
    work->mode = kPrologueFirst;
    work->prologueNumber = 1;
    work->flagNumber = 1;
    // The tests run in rising order and the last set flag wins: with flags 1 and 2 set, the
    // tutorial values are overwritten and prologue 3 is played.
    if (progTestFlag(1) != 0) {
        work->mode = kPrologueTutorial;
        work->prologueNumber = 2;
        work->flagNumber = 2;
    }
    if (progTestFlag(2) != 0) {
        work->mode = kPrologueBoss;
        work->prologueNumber = 3;
        work->flagNumber = 3;
    }
    if (progTestFlag(3) != 0) {
        // No event is played in this mode. With flag 0 cleared, prologueStep goes on to the
        // opening event part.
        work->mode = kPrologueNone;
        if (gameModeTestBit(kModeBitKeepPrologueFlags))
            progClearFlag(0);
    }
}

void setEventState(ProloguePartWork* work, std::int32_t state)
{
    // Unlike partStepSet, this restarts the counter even when the state stays the same.
    work->eventState = state;
    work->frame = 0;
}

// The event is over: with mode bit 23 the prologue's progress flags are
// kept. The prologue ends at once when the script machine asks to suspend,
// else two frames later. True once it has ended.
bool eventOver(ProloguePartWork* work)
{
    if (gameModeTestBit(kModeBitKeepPrologueFlags)) {
        // Setting this flag is what makes the next prologueInit choose the following prologue:
        // after the first one, flag 1 selects prologue 2. Flag 0 is raised after the first and
        // dropped after the boss prologue, which sends the game on to part 76.
        progSetFlag(work->flagNumber);
        if (work->mode == kPrologueFirst)
            progSetFlag(0);
        else if (work->mode == kPrologueBoss)
            progClearFlag(0);
    }
    if (stcm2IsSuspendRequested()) {
        setEventState(work, kPrologueEnded);
        return true;
    }
    setEventState(work, kPrologueEventOver);
    return false;
}

// One frame of the prologue event; true once the prologue has ended.
bool runEvent(ProloguePartWork* work)
{
    switch (work->eventState) {
    case kPrologueEventIdle:
        setEventState(work, kPrologueEventStart);
        return false;
    case kPrologueEventStart:
        // An event that cannot start counts as over.
        if (!reqEveStart(kPrologueRequestKind, work->prologueNumber))
            return eventOver(work);
        setEventState(work, kPrologueEventRunning);
        return false;
    case kPrologueEventRunning:
        // The order of the operands matters: eventOver changes flags and state, so it may run only
        // after the event has finished.
        return reqEveUpdate() == 0 && eventOver(work);
    case kPrologueEventOver:
        // The wait is counted from the 0 that setEventState wrote; a suspend request cuts it
        // short.
        if (!stcm2IsSuspendRequested() && ++work->frame < kPrologueEndDelay)
            return false;
        setEventState(work, kPrologueEnded);
        return true;
    default:
        return true;
    }
}

// Straight into the dungeon: the tutorial run after progress flag 2, else
// the great boss's, with great boss 1 at the head of the run.
std::int32_t enterDungeon()
{
    runSetDungeonKind(progTestFlag(2) != 0 ? kDungeonKindTutorial : kDungeonKindBoss);
    runSetStartFloorId(dunGetStartFloor());
    runSetEntryPoint(0);
    VorlanthRecordTable& records = vorlanthRecordTable();
    // The table has to be built before the boss record is copied out of it into the head of the
    // run.
    if (!records.IsBuilt())
        records.Build();
    const int boss = chrGetVorlanthChrId(kFirstGreatBoss);
    records.CopyOut(boss, &runGet().head);
    // The town limit and the boss's HP are started only for a boss whose value is 2; for others
    // both are left alone.
    if (chrGetVorlanthValue(boss) == kBossValueKindTownLimit) {
        progSetTownLimit(1);
        chrStartVorlanthHp(boss);
    }
    return kPartDungeonEntry;
}

std::int32_t prologueStep(void* data)
{
    auto* work = static_cast<ProloguePartWork*>(data);
    const bool ended = work->mode == kPrologueNone || runEvent(work);
    // Even after the prologue has ended, the part is not left while a request event is still
    // running.
    if (!ended || reqEveUpdate() != 0)
        return kPartStepContinue;
    // Tested before the flags, so a suspend request ends the task with no shift, whatever the
    // progress says.
    if (stcm2IsSuspendRequested())
        return kPartStepEndNoShift;
    if (progTestFlag(0) == 0)
        return kPartOpeningEvent;
    if (gameModeTestBit(kModeBitBanner))
        return kPartPrologueBanner;
    return enterDungeon();
}

void bannerInit(void* data)
{
    auto* work = static_cast<PrologueDummyWork*>(data);
    const char* text = "";
    if (progTestFlag(1) != 0)
        text = "TUTORIAL BATTLE";
    if (progTestFlag(2) != 0)
        text = "VORLANTH BATTLE";
    // Copies at most one byte less than the buffer; the work was zero-filled, so the last byte
    // stays 0 and ends the text.
    std::strncpy(work->text, text, sizeof(work->text) - 1);
    fontWindowCreate(&work->window, 0.0f, 0.0f, work->text, kPrologueBannerGlyph, kPrologueBannerGlyph);
    fontWindowSetText(work->window, work->text);
}

std::int32_t bannerStep(void* data)
{
    auto* work = static_cast<PrologueDummyWork*>(data);
    fontWindowSetColor(work->window, kPrologueBannerColor);
    fontWindowSetPos(work->window, 0.0f, 0.0f);
    fontWindowSetText(work->window, work->text);
    // The banner stays until decide is pressed on pad 0 or the frame count reaches
    // kPrologueBannerFrames.
    if (VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) == 0 && work->frame < kPrologueBannerFrames) {
        ++work->frame;
        return kPartStepContinue;
    }
    // Closed before the task ends, because the window's handle lives in the work that is freed
    // with it.
    fontWindowClose(&work->window);
    return kProloguePartPrologue;
}

const PartTaskPlan kProloguePlan = {"ProloguePart", 0, sizeof(ProloguePartWork), "mem_ProloguePart", prologueInit, prologueStep};
const PartTaskPlan kBannerPlan = {"PrologueDummmyPart", 0, sizeof(PrologueDummyWork), "mem_PrologueDummmyPart",
                                  bannerInit, bannerStep};

bool prologueEntry(std::int32_t, void*) { return ProloguePart(); }
bool bannerEntry(std::int32_t, void*) { return PrologueDummmyPart(); }

} // namespace

static_assert(sizeof(ProloguePartWork) == 20);

bool ProloguePart() { return partTaskStart(kProloguePlan); }
bool PrologueDummmyPart() { return partTaskStart(kBannerPlan); }

// Null when the prologue is not running; the pointer must not be kept past the task's end.
const ProloguePartWork* prologuePartGetWork()
{
    return static_cast<const ProloguePartWork*>(partTaskWork(kProloguePlan));
}

const PrologueDummyWork* prologueDummyGetWork()
{
    return static_cast<const PrologueDummyWork*>(partTaskWork(kBannerPlan));
}

void prologueRegisterParts()
{
    // The banner and the prologue shift to each other by these ids, so both are registered
    // together.
    partRegisterEntry(kProloguePartPrologue, prologueEntry);
    partRegisterEntry(kPartPrologueBanner, bannerEntry);
}
