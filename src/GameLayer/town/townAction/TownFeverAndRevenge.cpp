/*
 * Drives two separate step machines: the fever or revenge screen, and the save made on entering
 * the town. The first advances from its main layout's after-draw event, where feverCallback calls
 * step to run the function of the current state. The information popup and the roulette are
 * layouts of their own that share the same FeverWork; it tells them to close through its open
 * flags, and they report back through its ready and alive flags. The second is polled: partStep
 * calls townEntrySaveStep until that returns true, and startSave limits the tries.
 */
#include "GameLayer/town/townAction/TownFeverAndRevenge.h"

#include "GameLayer/chr/Growth.h"
#include "GameLayer/front/PartTask.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/town/Town.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

constexpr const char* kInfoLayout = "fever_info.CL3";
constexpr const char* kSlotLayout = "slot.CL3";
// Compared with steps of the screen rather than drawn frames, since no step runs while the main
// layout's animation is busy.
constexpr std::int32_t kAnnounceFrames = 80;

// The part callbacks reach the work through this pointer, as they take no work from their
// arguments. They must test it for null, because end clears it before freeing the work.
FeverWork* g_fever = nullptr;

const char* mainLayout(std::int32_t kind) { return kind == 2 ? "revenge.CL3" : "fever.CL3"; }

std::int32_t kindOf(const FeverWork* work) { return work->kind; }

// A layout that finished appearing: neither opening nor closing.
bool appeared(const TiLayout* layout)
{
    const std::int32_t state = tiGetLayoutState(layout);
    return state != kTiLayoutOpening && state != kTiLayoutClosingState;
}

std::int32_t infoCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*);
std::int32_t slotCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*);

// Returning the current state means stay, another value means move on; the other state functions
// follow the same rule. The sound belongs to the first step alone, so it depends on frames being 0
// there.
std::uint32_t announce(FeverWork* work)
{
    if (work->frames == 0)
        systemSoundPlay(kindOf(work) == 2 ? 33 : 32);
    return work->frames >= kAnnounceFrames ? kFeverInformation : kFeverAnnounce;
}

std::uint32_t information(FeverWork* work)
{
    if (work->frames == 0) {
        if (work->infoOpen != 0) {
            // Set before the load, so that a clear made by infoCallback during the load is not
            // overwritten afterwards.
            work->infoAlive = 1;
            if (screenLoadLayout(kInfoLayout, kScreenPriorityOverlay, infoCallback, work) == nullptr) {
                work->infoAlive = 0;
                work->infoReady = 1; // nothing to wait for
            }
        }
        return kFeverInformation;
    }
    // A decide pressed while the popup is still appearing is ignored. When the popup could not be
    // shown, infoReady is already 1 and the press works without it.
    if (work->infoReady == 0 || !screenDecidePressed())
        return kFeverInformation;
    systemSoundPlay(1);
    // Clearing the flag is the whole close request: popupFrame sees it on the popup's next draw
    // and plays the closing animation while this screen already moves on.
    work->infoOpen = 0;
    if (kindOf(work) == 1) {
        achTrigger27();
        return kFeverClose;
    }
    return kFeverRoulette;
}

// The first step loads the slot layout and starts sound 35, which runs until decide stops it.
// Until slotReady is set the value rests at 2; after that each step without a decide draws a new
// one.
std::uint32_t roulette(FeverWork* work)
{
    if (work->frames == 0 && work->slotOpen != 0) {
        systemSoundPlay(34);
        work->slotAlive = 1;
        if (screenLoadLayout(kSlotLayout, kScreenPrioritySlot, slotCallback, work) == nullptr) {
            work->slotAlive = 0;
            work->slotReady = 1;
        }
        systemSoundPlay(35);
        work->slotValue = 2;
        return kFeverRoulette;
    }
    if (work->slotReady == 0)
        return kFeverRoulette;
    // Decide stops the roulette on the value it shows.
    if (screenDecidePressed()) {
        sndStopSe(35);
        systemSoundPlay(36);
        return kFeverTarget;
    }
    // Drawn after the decide test, so a press keeps the value from the earlier step, which
    // slotBlockCallback could show. Drawing first would store a number the player had not seen.
    work->slotValue = static_cast<std::int16_t>(mgsRandInt(2, 5));
    return kFeverRoulette;
}

// Needs a further decide after the one that stopped the roulette. The value stays unchanged in
// between, so the target stored is the number on display.
std::uint32_t target(FeverWork* work)
{
    if (!screenDecidePressed())
        return kFeverTarget;
    work->slotOpen = 0;
    growthGetState().SetRevengeTarget(work->slotValue);
    achTrigger28();
    return kFeverClose;
}

// False closes the main layout, once the popups' layouts are gone (their
// callbacks read this work).
bool step(FeverWork* work)
{
    std::uint32_t next = 0; // every case below sets it
    switch (work->state) {
    case kFeverAnnounce: next = announce(work); break;
    case kFeverInformation: next = information(work); break;
    case kFeverRoulette: next = roulette(work); break;
    case kFeverTarget: next = target(work); break;
    // kFeverClose lands here. The main layout is kept while either popup is alive, because its
    // destruction frees the work that their callbacks still use.
    default: return work->infoAlive != 0 || work->slotAlive != 0;
    }
    // Both the state and its step count are handed over here, after the state function has read
    // them; the frames == 0 tests rely on this.
    screenStepStore(work->state, work->frames, next);
    return true;
}

// Reports the close to the link first, then frees the work, so nothing may touch the work after
// this call. The comparison leaves g_fever alone if it points to another screen's work.
void end(FeverWork* work)
{
    screenLinkClosed(screenLinkOf(work->link));
    if (g_fever == work)
        g_fever = nullptr;
    mgsMemFree(work);
}

std::int32_t feverCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<FeverWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenLayoutNeverBuilt(layout, event, mainLayout(kindOf(work)))) {
        end(work);
        return 0;
    }
    switch (event) {
    case kTiEventBuilt: {
        screenLinkOpened(screenLinkOf(work->link));
        float start = 1.0f;
        tiSendLayoutMessage(layout, kTiMsgFrame, &start);
        TiPart* texts = tiFindPart(tiFindLayoutPart(layout, "window"), "text");
        // The text number is the kind plus one: a fever (1) shows text2, a revenge (2) shows
        // text3, and the rest of the eight are hidden.
        for (std::int32_t i = 1; i <= 8; ++i)
            tiShowPartIf(layoutFindNumbered(texts, "text%d", i), i == kindOf(work) + 1);
        work->anim = PopupAnim{};
        break;
    }
    case kTiEventAfterDraw:
        // The order of the tests matters: step must not run during the opening animation or once
        // closing is set, as it has side effects such as sounds and loads.
        if (!popupAnimIsBusy(&work->anim) && work->closing == 0 && !step(work)) {
            popupAnimRequestClose(&work->anim);
            work->closing = 1;
        }
        popupAnimStep(&work->anim, layout);
        break;
    case kTiEventDestroyed: end(work); break;
    default: break;
    }
    return 0;
}

// ---- the information popup --------------------------------------------------------------------------

std::int32_t infoTextCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (message != kTiMsgUpdate || g_fever == nullptr)
        return 0;
    // The text disappears as soon as the state moves on, before the popup itself has finished
    // closing.
    const bool shown = g_fever->state == kFeverInformation;
    tiShowPartIf(part, shown);
    if (shown) {
        const char* text = getTextDataString(kindOf(g_fever) == 1 ? 734 : 735);
        tiSetPartText(part, text != nullptr ? text : "", 0);
    }
    return 0;
}

std::int32_t infoMarkCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (message != kTiMsgUpdate || g_fever == nullptr)
        return 0;
    const bool shown = g_fever->state == kFeverInformation;
    tiShowPartIf(part, shown);
    if (shown)
        layoutSelectPattern(part, kindOf(g_fever) == 1 ? 1 : 0);
    return 0;
}

// A popup layout of the screen: ready once it appeared, closed when its flag clears.
void popupFrame(TiLayout* layout, PopupAnim* anim, std::uint8_t open, std::uint8_t* ready)
{
    *ready = appeared(layout) ? 1 : 0;
    // The closeRequest test keeps the request from being repeated on later draws, and the busy
    // test lets a running opening animation finish first.
    if (open == 0 && !popupAnimIsBusy(anim) && anim->closeRequest == 0)
        popupAnimRequestClose(anim);
    popupAnimStep(anim, layout);
}

std::int32_t infoCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<FeverWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenLayoutNeverBuilt(layout, event, kInfoLayout)) {
        work->infoAlive = 0;
        work->infoReady = 1; // the decide goes on without the popup
        return 0;
    }
    switch (event) {
    case kTiEventBuilt: {
        TiPart* popup = tiFindLayoutPart(layout, "popup");
        tiSetPartCallback(tiFindPart(popup, "text"), infoTextCallback);
        if (TiPart* option = tiFindLayoutPart(layout, "option"))
            tiSetPartCallback(option->next, infoMarkCallback);
        work->infoAnim = PopupAnim{};
        break;
    }
    case kTiEventAfterDraw: popupFrame(layout, &work->infoAnim, work->infoOpen, &work->infoReady); break;
    case kTiEventDestroyed: work->infoAlive = 0; break;
    default: break;
    }
    return 0;
}

// ---- the roulette ------------------------------------------------------------------------------------

std::int32_t slotBlockCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (message != kTiMsgUpdate || g_fever == nullptr)
        return 0;
    // The number also stays visible in kFeverTarget, so the player can read the result before
    // confirming it.
    const bool shown = (g_fever->state == kFeverRoulette || g_fever->state == kFeverTarget) && g_fever->slotReady != 0;
    for (const char* name : {"devil", "number"}) {
        TiPart* child = tiFindPart(part, name);
        tiShowPartIf(child, shown);
        // Patterns count from 0 while values start at 2: value 2 selects pattern 0 and value 5
        // selects pattern 3.
        if (shown)
            layoutSelectPattern(child, g_fever->slotValue - 2);
    }
    return 0;
}

std::int32_t slotCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<FeverWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenLayoutNeverBuilt(layout, event, kSlotLayout)) {
        // Without this clear, step would wait in kFeverClose for a layout that never existed.
        // Setting slotReady lets the roulette be played to its end regardless.
        work->slotAlive = 0;
        work->slotReady = 1;
        return 0;
    }
    switch (event) {
    case kTiEventBuilt:
        tiSetPartCallbackByName(layout, "Block4", slotBlockCallback);
        work->slotAnim = PopupAnim{};
        break;
    case kTiEventAfterDraw: popupFrame(layout, &work->slotAnim, work->slotOpen, &work->slotReady); break;
    case kTiEventDestroyed: work->slotAlive = 0; break;
    default: break;
    }
    return 0;
}

// ---- part 69 -----------------------------------------------------------------------------------------

EntrySaveWork* g_entrySave = nullptr;

enum EntrySaveStep : std::int32_t {
    kEntryStart = 0,
    kEntryNotice = 10,
    kEntryNoticeWait = 11,
    kEntrySave = 100,
    kEntrySaving = 101,
    kEntryAskDelete = 300,
    kEntryAskDeleteWait = 301,
    kEntryDelete = 400,
    kEntryDeleting = 401,
    kEntrySaveAgain = 500,
    kEntrySavingAgain = 501,
    kEntrySaved = 600,
    kEntrySavedWait = 601,
};

// A negative slot falls back to slot 1, so a save can be made before a slot has been chosen.
std::int32_t saveSlot()
{
    const std::int32_t slot = progGetSaveSlot();
    return slot < 0 ? 1 : slot;
}

// Starts a save of the slot; every try counts, also one that cannot start.
// False when the tries have run out: the save stays pending and the town
// goes on without it.
bool startSave(EntrySaveWork* work, std::int32_t slot, std::int32_t waiting)
{
    // The count lives in the work and is not reset between saves. If a first save used one try and
    // the data was then deleted, two tries are left for the next save.
    while (work->tries < kEntrySaveTries) {
        ++work->tries;
        // Cleared before the record is built, and set again below if no try is left.
        progSetAutosavePending(0);
        saveBuildRecord();
        if (smpSaveDataUtility(6, slot, 0)) {
            work->step = waiting;
            return true;
        }
    }
    progSetAutosavePending(1);
    diagPrint("town entry: the save failed %d times; the town is entered without it\n", kEntrySaveTries);
    return false;
}

// Writes no field of the work, so the block must arrive with step and tries at 0; step 0 is
// kEntryStart.
void init(void* data) { g_entrySave = static_cast<EntrySaveWork*>(data); }

std::int32_t partStep(void* data)
{
    auto* work = static_cast<EntrySaveWork*>(data);
    if (!townEntrySaveStep(work))
        return kPartStepContinue;
    if (g_entrySave == work)
        g_entrySave = nullptr;
    // The return value is the next part's number, where kPartStepContinue means stay in this one.
    return progGetSaveKind() == 2 ? 87 : 88;
}

const PartTaskPlan kEntrySavePlan = {"TownFepPart", 0, sizeof(EntrySaveWork), "mem_GSL", init, partStep};

bool entry(std::int32_t, void*) { return TownFepPartStart(); }

} // namespace

bool townFeverAndRevengeOpen(FeverLink* link)
{
    // Checked before the allocation, because the kind selects the layout and the path through the
    // states.
    if (link == nullptr || (link->kind != 1 && link->kind != 2)) {
        diagPrint("town: a notice of kind %d has no screen\n", link != nullptr ? link->kind : -1);
        return false;
    }
    auto* work = static_cast<FeverWork*>(
        screenEntryAllocate(&link->link, sizeof(FeverWork), "town/townAction/townFeverAndRevenge"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    work->kind = link->kind;
    work->state = kFeverAnnounce;
    work->infoOpen = 1;
    // A fever never enters the roulette, so its flag starts cleared.
    work->slotOpen = link->kind == 2 ? 1 : 0;
    g_fever = work;
    if (screenLoadLayout(mainLayout(link->kind), kScreenPriorityOverlay, feverCallback, work) == nullptr) {
        // Cleared before the work is given up, so no part callback can reach it through the
        // global.
        g_fever = nullptr;
        screenEntryFailed(&link->link, work);
        return false;
    }
    return true;
}

FeverWork* townFeverGetWork() { return g_fever; }

bool TownFepPartStart() { return partTaskStart(kEntrySavePlan); }

void townFepRegisterPart() { partRegisterEntry(kPartTownEntrySave, entry); }

EntrySaveWork* townEntrySaveGetWork() { return g_entrySave; }

// Runs one case per call. The usual path is start, an optional notice, save and wait; result value
// 1 leads through the delete question to a second save. Each wait step returns false until its box
// or request has an answer.
bool townEntrySaveStep(EntrySaveWork* work)
{
    switch (work->step) {
    case kEntryStart:
        work->savePending = 0;
        if (progGetAutosavePending() != 1)
            return true;
        work->savePending = 1;
        // A nonzero flag skips notice 391 and saves straight away.
        work->step = progTestFlagZero() != 0 ? kEntrySave : kEntryNotice;
        return false;
    case kEntryNotice:
        screenNotice(391);
        work->step = kEntryNoticeWait;
        return false;
    case kEntryNoticeWait:
        if (screenBoxAnswer() != 0)
            work->step = kEntrySave;
        return false;
    case kEntrySave:
        // startSave returns false when the tries are used up, which here means the part is
        // finished.
        return !startSave(work, saveSlot(), kEntrySaving);
    case kEntrySaving:
    case kEntrySavingAgain:
        if (!smpIsFinished())
            return false;
        if (smpGetResult() != 0) {
            // A failed request is tried again at once, as long as tries remain.
            work->step = kEntrySave;
            return !startSave(work, saveSlot(), kEntrySaving);
        }
        // The request itself succeeded, but value 1 still means the save needs the delete
        // question. Otherwise a first save ends the part silently, and a save after a delete goes
        // on to notice 393.
        if (smpGetResultValue() == 1)
            work->step = kEntryAskDelete;
        else if (work->step == kEntrySavingAgain)
            work->step = kEntrySaved;
        else
            return true;
        return false;
    case kEntryAskDelete:
        screenAsk(392);
        work->step = kEntryAskDeleteWait;
        return false;
    case kEntryAskDeleteWait:
        // 0 means no answer yet. Refusing the delete saves again and uses up a try, so repeated
        // refusals end the part instead of asking forever.
        if (const std::int32_t answer = screenBoxAnswer(); answer != 0)
            work->step = answer == 1 ? kEntryDelete : kEntrySave;
        return false;
    case kEntryDelete:
        // A delete that does not start has nothing to wait for.
        work->step = smpSaveDataUtility(7, saveSlot(), 0) ? kEntryDeleting : kEntrySaveAgain;
        return false;
    case kEntryDeleting:
        if (smpIsFinished())
            work->step = kEntrySaveAgain;
        return false;
    case kEntrySaveAgain:
        // Read directly, without the fallback to slot 1: with no slot chosen, the part ends after
        // the delete without saving again.
        if (progGetSaveSlot() == -1)
            return true;
        return !startSave(work, progGetSaveSlot(), kEntrySavingAgain);
    case kEntrySaved:
        screenNotice(393);
        work->step = kEntrySavedWait;
        return false;
    case kEntrySavedWait:
        return screenBoxAnswer() != 0;
    default:
        return true;
    }
}
