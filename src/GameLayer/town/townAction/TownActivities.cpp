// The town's day is spent on one activity, played inside the town screen
// with KV animations and message boxes: daily training, rest, communication,
// work or gacha draws; then the character leaves, the day-end message shows
// and the daybreak moves the time on. The system list's save runs here too,
// and the supporters and bonus marks of the training list are rolled here.
//
// Skip input is pad button 0x4000 or the second mouse button; for rest,
// communication, work and the daybreak the animation-skip option counts as
// skip input on every frame (daily training skips its whole animation then).
#include <algorithm>
#include <cstdio>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/front/DimTask.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/SystemMessageBox.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/town/TownInternal.h"
#include "GameLayer/town/TownMenuParts.h"
#include "GameLayer/town/GachaPopups.h"
#include "GameLayer/town/GachaTable.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kKvFolder = "/vorlanth/KV_GUI/";
constexpr std::uint32_t kPadSkip = 0x4000;
constexpr float kSlideStep = 23.333334f;
constexpr std::int32_t kSlideFrames = 30;
constexpr int kFlagEighthTraining = 61;
constexpr int kModeBitGachaTest = 50;
constexpr int kAnimationSkipOption = 4;
// Flags of the activity animations.
constexpr int kFlagSkip = 0;
// In the training cut-in this code sets it to 1 for the second phase and 2 for the third. In the
// gacha it is read instead, as the base animation's cue to open the guide.
constexpr int kFlagNext = 1;
constexpr int kFlagVariant = 2;
constexpr int kFlagFinished = 3;

PC_CHR* player() { return chrGetPlayer(); }

std::int32_t paramInt(int n) { return static_cast<std::int32_t>(paramGetFloat(n)); }

// The character id of the activities' files and voices: 11 uses 1's.
std::int32_t fileCharacter()
{
    // Without a player character the files of character 1 are used, so a valid path still results.
    const PC_CHR* p = player();
    const int id = p != nullptr ? p->GetChrId() : 1;
    return id == 11 ? 1 : id;
}

// Without a player character this and heartHigh() answer false, which selects the voices for low
// values.
bool staminaHigh() { return player() != nullptr && player()->GetStamina() >= paramGetFloat(231); }
bool heartHigh() { return player() != nullptr && player()->GetHeart() >= paramGetFloat(232); }

bool skipOption() { return progGetOption(kAnimationSkipOption) != 0; }

bool skipPressed()
{
    return VxPad_IsTriggered(VxPad_Get(0), kPadSkip) != 0 || mouseStateGet().pressed[1] != 0;
}

void loadAnimation(TownAnimation* animation, const char* file)
{
    char path[128];
    std::snprintf(path, sizeof path, "%s%s", kKvFolder, file);
    townAnimationLoad(animation, path);
}

void systemBox(const char* text, bool decideCloses)
{
    systemMessageBoxOpen(text != nullptr ? text : "", kSystemMessageBoxNoTimeout, decideCloses);
}

void systemBoxText(std::int32_t text, bool decideCloses, const char* first = nullptr)
{
    char message[kSystemMessageBoxTextSize];
    screenFormatText(message, sizeof message, text, first);
    systemBox(message, decideCloses);
}

// The day of an activity ends; the animations, the jingle and the window close.
void endAnimations(TownWork* work)
{
    townAnimationRelease(&work->animationA);
    townAnimationRelease(&work->animationB);
}

void stopJingle()
{
    if (sndIsJinglePlaying())
        sndStopJingle();
}

// The first frame of a result: the jingle stopped, the BGM back, the window closed.
void resultOpening()
{
    stopJingle();
    townEnsureBgm();
    msgWindowCloseAfter(0);
}

std::string nameOfPlayer()
{
    const PC_CHR* p = player();
    // Characters 1 and 11 go by system text 533 instead of their own name, as does a missing
    // player. townStateCommunicationResult picks its notice by the same test, so the two must stay
    // in step.
    if (p != nullptr && p->GetChrId() != 1 && p->GetChrId() != 11)
        return p->GetName();
    const char* text = getTextDataString(533);
    return text != nullptr ? text : "";
}

// The activity's own step counter: step and frames within it.
void activityGo(TownWork* work, std::int32_t step)
{
    // This counter is separate from the town state's `frames`, so an activity can pass through
    // several steps while the town state stays the same.
    work->activityStep = step;
    work->activityFrames = 0;
}

void activityTick(TownWork* work)
{
    // Stops at the largest 32-bit value instead of overflowing.
    if (work->activityFrames < 0x7FFFFFFF)
        ++work->activityFrames;
}

// ---- daily training --------------------------------------------------------------------------------

void rollOutcome(TownWork* work)
{
    // Fixes everything that hangs on the outcome, so it has to run once per training and before
    // the result state. The parameters lie in rows by outcome: outcome 2 reads its event chance
    // from 214 and its value from 16.
    const PC_CHR* p = player();
    const std::int32_t outcome = townRollTrainingOutcome(p != nullptr ? p->GetStamina() : 0);
    work->trainingOutcome = outcome;
    townEventSetChance(paramInt(212 + outcome));
    work->outcomeValue = static_cast<std::int64_t>(paramGetFloat(14 + outcome));
    // Outcomes 0 and 1 leave the gain as it was; that works because the result state sets it back
    // to 0 after each training.
    if (outcome == 2 || outcome == 3)
        work->trainingGain = 1;
}

// The clamp keeps `entry - 1` a valid index into the supporter and bonus arrays.
std::int32_t trainingEntry(const TownWork* work) { return std::clamp(work->facilityIndex, 1, kTownTrainingEntries); }

// The cut-in's voice of a phase: the entry's own with variant 1, the shared one else.
std::int32_t cutinVoice(const TownWork* work, std::int32_t base)
{
    // Each entry owns three voices in a row, one for each base 8, 9 and 10. Entry 4 has 8 + 12 =
    // 20, then 21 and 22.
    if (work->trainingCutinVariant == 1)
        return base + 3 * trainingEntry(work);
    return base;
}

enum TrainingStep : std::int32_t { kTrainingLoad = 0, kTrainingPlay = 1, kTrainingCutin = 2 };
constexpr std::int32_t kCutinStartFrame = 130;
constexpr std::int32_t kCutinCountdown = 30;

void enterPhase(TownWork* work, std::int32_t phase)
{
    work->activity.phase = phase;
    work->activity.phaseFrames = 0;
    // Restarted with each phase, so one held or early decide cannot run through several phases.
    work->activity.countdown = kCutinCountdown;
}

// Serves both ways into the cut-in: phase 0 when the training has run its time, phase 2 when the
// player skipped it.
void startCutin(TownWork* work, std::int32_t phase)
{
    townAnimationStart(&work->animationB);
    activityGo(work, kTrainingCutin);
    enterPhase(work, phase);
}

// Step 2: three phases, each with its voice at a mark and a countdown after
// which decide moves on. True once the training's animation is over.
bool cutinPhases(TownWork* work)
{
    TownActivityState& a = work->activity;
    const std::int32_t outcome = work->trainingOutcome;
    if (a.countdown > 0)
        --a.countdown;
    // Decide is looked at once the countdown is 0, which is on the 30th call of a phase. An
    // earlier press is ignored, not kept for later.
    const bool moveOn = a.countdown == 0 && screenDecidePressed();
    switch (a.phase) {
    case 0: {
        const std::int32_t mark = outcome > 0 ? 20 : 60;
        // The count rises by one at the end of the function, so each value is met once and the
        // voice plays once. Leaving the phase before the mark drops the voice.
        if (a.phaseFrames == mark)
            townPlayerVoice(work->trainingCutinVariant == 2 ? 32 : cutinVoice(work, 8));
        // A skip leads to the last phase, not out of the cut-in: that phase still waits for the
        // animation to finish and for a decide.
        if (skipPressed()) {
            townAnimationSetFlag(&work->animationB, kFlagSkip, 1);
            enterPhase(work, 2);
            return false;
        }
        if (moveOn) {
            // Outcomes 0 and 1 have no second phase and go straight to the last one.
            if (outcome >= 2) {
                townAnimationSetFlag(&work->animationB, kFlagNext, 1);
                enterPhase(work, 1);
            } else {
                enterPhase(work, 2);
            }
            return false;
        }
        break;
    }
    case 1:
        if (a.phaseFrames == 30)
            townPlayerVoice(cutinVoice(work, 9));
        if (skipPressed()) {
            townAnimationSetFlag(&work->animationB, kFlagSkip, 1);
            enterPhase(work, 2);
            return false;
        }
        if (moveOn) {
            // Outcome 3 alone has a third part to play, so the other outcomes leave the flag as it
            // is.
            if (outcome == 3)
                townAnimationSetFlag(&work->animationB, kFlagNext, 2);
            enterPhase(work, 2);
            return false;
        }
        break;
    default:
        if (outcome == 3 && a.phaseFrames == 30)
            townPlayerVoice(cutinVoice(work, 10));
        // Both are required: a decide during the animation does nothing, and a finished animation
        // stays on screen until decide is pressed.
        if (townAnimationFinished(&work->animationB) && moveOn)
            return true;
        break;
    }
    ++a.phaseFrames;
    return false;
}

// ---- gacha ------------------------------------------------------------------------------------------------

constexpr std::int32_t kGuideRect[4] = {893, 563, 128, 106};
enum GachaGuide : std::uint8_t { kGuideNone = 0, kGuideShown = 1, kGuideClosed = 2 };
constexpr std::int32_t kRarityDelay = 128;
constexpr std::int32_t kRevealDelay = 65;
constexpr std::int32_t kNextDrawDelay = 30;
constexpr std::int32_t kGachaEndFrames = 25;
const char* const kRarityFiles[3] = {"gacha/gacha_N.CL3", "gacha/gacha_R.CL3", "gacha/gacha_SR.CL3"};

// Shows the drawn item, stores it if there is room and opens the message that the draw loop then
// waits on. The caller must have set `drawnItem` from the latest gachaDraw(), as the rarity is
// asked of the gacha itself.
void reveal(TownWork* work)
{
    const int rarity = gachaGetRarity();
    // Rarities 0, 1 and 2 give the voices 2, 3 and 4; values outside that range use the nearest
    // one.
    voiceUsePlacePlayShared(2 + std::clamp(rarity, 0, 2));
    systemSoundPlay(rarity == 0 ? 21 : 22);
    const std::uint16_t item = work->activity.drawnItem;
    gachaItemOpen(item);
    // The item's popup opens in both cases; without room the item is not stored here and message
    // 580 says so in place of 579.
    if (gachaCanStore()) {
        gachaStoreDrawnItem();
        const std::string name(itemGetDefinition(item).GetName());
        systemBoxText(579, true, name.c_str());
    } else {
        systemBoxText(580, true);
    }
    work->activity.revealed = 1;
    // A single draw is left out, so its message waits for the player even with the skip option on.
    if (skipOption() && work->activity.draws > 1)
        work->activity.fast = 1;
}

} // namespace

// ---- rolls ----------------------------------------------------------------------------------------------

std::int32_t townRollTrainingOutcome(std::int32_t stamina)
{
    // During a fever the stamina and the dice do not matter.
    if (growthGetState().GetNoticeKind() == 1)
        return 3; // a fever
    const std::int32_t s = std::clamp(stamina, 0, 100);
    const std::int32_t r = mgsRandInt(1, 100);
    // At 0 the outcome is 3 with a chance of parameter 328 in percent, and 2 otherwise; 0 and 1
    // cannot occur.
    if (s == 0)
        return paramGetFloat(328) >= static_cast<float>(r) ? 3 : 2;
    // Taken before the stamina is looked at, so outcome 3 keeps its 10 in 100 at each value from 1
    // to 100.
    if (r <= 10)
        return 3;
    // The bound is about s * s / 100. At s = 50 it is 50 - 25 = 25: rolls 11 to 25 give 0, 26 to
    // 50 give 1 and 51 to 100 give 2. At s = 100 all rolls above 10 give 0, and up to s = 31 the
    // bound is at most 10, so 0 cannot occur. A higher value is thus worse for the player, and
    // rest lowers it.
    if (r <= s - (100 - s) * s / 100)
        return 0;
    return r <= s ? 1 : 2;
}

// Deals the party members out to the training rows first, then offers the seats left over to the
// bonus marks. A row holds at most three ids of either sort.
void townAssignSupporters(TownWork* work)
{
    for (TownSupporters& supporters : work->trainingSupporters)
        supporters = TownSupporters{};
    // The seventh row takes party members once the flag is set; before that the shuffle covers six
    // rows.
    const std::int32_t entries = progTestFlag(kFlagEighthTraining) != 0 ? 7 : 6;
    for (std::int32_t p = 0; p < std::min<std::int32_t>(work->partyCount, kTownPartyCapacity); ++p) {
        std::int32_t order[kTownTrainingEntries];
        for (std::int32_t k = 0; k < entries; ++k)
            order[k] = k + 1;
        // Each member gets a freshly shuffled order of the rows and takes the first one with a
        // free seat. The break keeps a member to one row; if all rows were full, the member would
        // get none.
        for (std::int32_t k = 0; k < entries; ++k)
            std::swap(order[k], order[mgsRandInt(0, entries - 1)]);
        for (std::int32_t k = 0; k < entries; ++k) {
            TownSupporters& row = work->trainingSupporters[order[k] - 1];
            if (row.count < 3) {
                row.ids[row.count++] = work->partyIds[p];
                break;
            }
        }
    }
    work->bonusCount = 0;
    std::fill(std::begin(work->bonusVariant), std::end(work->bonusVariant), 0);
    // This loop runs over all entries, whether or not the seventh row was open to the party above.
    for (std::int32_t e = 1; e <= kTownTrainingEntries; ++e) {
        TownSupporters& row = work->trainingSupporters[e - 1];
        const auto mark = static_cast<std::uint16_t>(11 + e);
        // Row 1 has mark 12, row 2 has 13 and so on. Marks 16 and 18 are excluded, so rows 5 and 7
        // get no bonus. A parameter of 0 gives no marks at all, since the roll is not below 0.
        if (row.count < 3 && mark != 16 && mark != 18 && mgsRandInt(0, 100) < paramGetFloat(303)) {
            row.ids[row.count++] = mark;
            // Read again by the training animation, which picks another file and may set a flag
            // for a row with a bonus.
            work->bonusVariant[e - 1] = 1;
            ++work->bonusCount;
        }
    }
}

// ---- daily training (11, 12, 13) --------------------------------------------------------------------------

std::uint32_t townStateTrainingPrepare(TownWork* work)
{
    townPlayerVoice(staminaHigh() ? 7 : 6);
    // The animation state normally rolls the outcome. The skip option passes that state by, so the
    // roll has to happen here or the result state would work with old values.
    if (skipOption()) {
        rollOutcome(work);
        return kTownStateTrainingResult;
    }
    return kTownStateTrainingAnimation;
}

std::uint32_t townStateTrainingAnimation(TownWork* work)
{
    const std::int32_t entry = trainingEntry(work);
    if (work->frames == 0) {
        rollOutcome(work);
        // Outcome 0 is given variant 2, which has one voice of its own. The others choose at
        // random between the shared voices (0) and the entry's own (1).
        work->trainingCutinVariant = work->trainingOutcome == 0 ? 2 : mgsRandInt(0, 1);
        if (work->bgCut != 0) {
            work->bgCut = 0;
            work->bgCutRequest = 1;
        }
        activityGo(work, kTrainingLoad);
    }
    switch (work->activityStep) {
    case kTrainingLoad: {
        char file[96];
        // Entry 3 loads training_03.CL3, or training_03_dlc.CL3 when its row holds a bonus mark.
        std::snprintf(file, sizeof file, work->bonusVariant[entry - 1] != 0 ? "training/training_%02d_dlc.CL3"
                                                                            : "training/training_%02d.CL3",
                      entry);
        loadAnimation(&work->animationA, file);
        // Two digits each for character and outcome plus one: character 1 with outcome 2 gives
        // training_cut_0103.CL3. The outcome must therefore be rolled before this step.
        std::snprintf(file, sizeof file, "training/cutin/training_cut_%02d%02d.CL3", fileCharacter(),
                      work->trainingOutcome + 1);
        loadAnimation(&work->animationB, file);
        activityGo(work, kTrainingPlay);
        return kTownStateTrainingAnimation;
    }
    case kTrainingPlay: {
        // Both are asked before the test, so the second is polled each frame even while the first
        // is still loading.
        const bool readyA = townAnimationReady(&work->animationA);
        const bool readyB = townAnimationReady(&work->animationB);
        if (!readyA || !readyB)
            return kTownStateTrainingAnimation;
        // An animation that failed to load is not started, but the step goes on counting, so the
        // training still reaches the cut-in and the result.
        if (work->animationA.started == 0 && work->animationA.failed == 0) {
            townAnimationStart(&work->animationA);
            if (work->trainingOutcome > 0 && work->bonusVariant[entry - 1] != 0)
                townAnimationSetFlag(&work->animationA, kFlagVariant, 1);
        }
        // Both animations are told to skip, and the cut-in begins in its last phase.
        if (skipPressed()) {
            townAnimationSetFlag(&work->animationA, kFlagSkip, 1);
            townAnimationSetFlag(&work->animationB, kFlagSkip, 1);
            startCutin(work, 2);
            return kTownStateTrainingAnimation;
        }
        // The count starts when both animations are ready, so loading time does not shorten the
        // 130 frames.
        if (work->activityFrames >= kCutinStartFrame) {
            startCutin(work, 0);
            return kTownStateTrainingAnimation;
        }
        activityTick(work);
        return kTownStateTrainingAnimation;
    }
    default:
        if (!cutinPhases(work))
            return kTownStateTrainingAnimation;
        fadeInScreen(0, 0.0f, 0.0f, 0.0f);
        fadeOutScreen(0, 0.0f, 0.0f, 0.0f);
        endAnimations(work);
        return kTownStateTrainingResult;
    }
}

// The first frame applies the training and opens the result window; the following frames wait
// until the window marks its link done, and the consequences for notices and events come after
// that.
std::uint32_t townStateTrainingResult(TownWork* work)
{
    const std::int32_t entry = trainingEntry(work);
    TrainingResultRecord& record = work->trainingResult;
    GrowthState& growth = growthGetState();
    if (work->frames == 0) {
        const TownSupporters& supporters = work->trainingSupporters[entry - 1];
        // Must come first: the gains and the injury copied into the record below are those of the
        // latest training.
        growthDailyTraining(entry, work->trainingOutcome, static_cast<float>(growth.GetRevengeTarget()),
                            supporters.count, static_cast<std::uint64_t>(work->outcomeValue & 0xFFFF));
        const std::int32_t counter = growth.GetHutCounter();
        const float cost = paramGetFloat(135);
        // True for the training whose gain carries the counter up to the price of a trip. With a
        // cost of 100, counter 99 and gain 1 give true, while counter 100 gives false as the price
        // was already met. The counter is taken as not yet holding the gain.
        work->bonusReached = static_cast<float>(counter) < cost && cost <= static_cast<float>(counter + work->trainingGain);
        // Cleared before the link is prepared, since clearing afterwards would wipe the link.
        record = TrainingResultRecord{};
        screenLinkPrepare(&record.link, nullptr);
        for (int i = 0; i < 6; ++i)
            record.gains[i] = growthLastGain(i);
        record.omoiGain = work->outcomeValue;
        for (int i = 0; i < 3; ++i)
            record.supporterIds[i] = supporters.ids[i];
        // The fourth slot holds the number of supporters, not an id.
        record.supporterIds[3] = supporters.count;
        record.hutGain = work->trainingGain;
        record.bonusReached = work->bonusReached;
        record.specialFlag = static_cast<std::uint8_t>(growthLastInjury());
        record.outcome = static_cast<std::uint8_t>(work->trainingOutcome);
        trainingResultOpen(&record);
        progAddShopLevel(1);
        progAddPracticeTotal(1);
        // Outcomes 0 to 3 give the voices 36 down to 33.
        townPlayerVoice(36 - work->trainingOutcome);
        return kTownStateTrainingResult;
    }
    if (record.link.done != 1)
        return kTownStateTrainingResult;
    if (growth.GetNoticeFlag() == 1 && growth.GetRevengeFlag() == 1 && growth.GetNoticeKind() == 2) {
        // The revenge ends with the training that followed its roulette.
        growth.SetNoticeKind(0);
        growth.SetRevengeTarget(0);
        growth.SetRevengeCount(0);
        growth.SetRevengeFlag(0);
        growth.SetNoticeFlag(0);
    }
    // Outcome 3 counts towards a fever and outcome 0 towards a revenge, unless that notice is
    // already running. This follows the clearing above, so a revenge that has just ended no longer
    // blocks a new count.
    if (work->trainingOutcome == 3 && growth.GetNoticeKind() != 1)
        growthAddFever(1);
    if (work->trainingOutcome == 0 && growth.GetNoticeKind() != 2)
        growthAddRevenge(1);
    std::uint32_t next = kTownStateDayEnd;
    // The event's chance was set from the outcome in rollOutcome().
    if (townEventChoose(3)) {
        work->eventFollowUp = 3;
        next = kTownStateEventFollowUp;
    }
    // Reset after the record has taken its copy; otherwise a later training with outcome 0 or 1
    // would show this gain again.
    work->trainingGain = 0;
    menuCursorSet(&work->lists[kTownListTraining].cursor, 0, 0);
    townFadeTaskEnd(work);
    achTrigger26();
    return next;
}

// ---- rest (20, 21) --------------------------------------------------------------------------------------

std::uint32_t townStateRest(TownWork* work)
{
    // The first frame only prepares: voice, loading and counters. `boxOpen` must be cleared here
    // because the activities share the same state struct.
    if (work->frames == 0) {
        townPlayerVoice(heartHigh() ? 38 : 37);
        work->activityLength = 180;
        loadAnimation(&work->animationA, "rest.CL3");
        activityGo(work, 0);
        work->activity.boxOpen = 0;
        return kTownStateRest;
    }
    // Frames are not counted while the file loads, so the 180 frames run from the start of the
    // animation and the jingle.
    if (work->animationA.started == 0) {
        if (!townAnimationReady(&work->animationA))
            return kTownStateRest;
        townAnimationStart(&work->animationA);
        sndPlayJingle(129);
        work->animationA.started = 1;
    }
    if (skipPressed() || skipOption())
        townAnimationSetFlag(&work->animationA, kFlagSkip, 1);
    // The message comes after 180 frames, or in the same frame in which a skip is set. `boxOpen`
    // keeps it from opening again on the next frame.
    if (work->activity.boxOpen == 0 &&
        (work->activityFrames >= work->activityLength || townAnimationFlag(&work->animationA, kFlagSkip) != 0)) {
        systemBoxText(605, true);
        work->activity.boxOpen = 1;
    }
    activityTick(work);
    // The result is asked for once this activity's own box is open, so an earlier box's answer is
    // not taken for it.
    if (work->activity.boxOpen != 0 && systemMessageBoxResult() == 1) {
        endAnimations(work);
        return kTownStateRestResult;
    }
    return kTownStateRest;
}

std::uint32_t townStateRestResult(TownWork* work)
{
    if (work->frames == 0) {
        resultOpening();
        screenNotice(606);
        if (PC_CHR* p = player()) {
            // One roll serves all four conditions, so cures go together: with parameters 50 and
            // 20, a roll of 30 cures the first and not the second, and a roll of 10 cures both.
            const std::int32_t r = mgsRandInt(0, 100);
            const struct {
                int condition;
                int param;
            } cures[] = {{4, 145}, {3, 146}, {1, 147}, {2, 148}};
            for (const auto& cure : cures)
                if (p->HasCondition(cure.condition) && paramGetFloat(cure.param) >= static_cast<float>(r))
                    p->ClearCondition(cure.condition);
            // The parameter is a fraction of the full 100: 0.25 takes off 25.
            p->ReduceStamina(static_cast<int>(paramGetFloat(264) * 100.0f));
            p->AddOmoi(static_cast<std::uint64_t>(paramGetFloat(18)), false);
        }
        return kTownStateRestResult;
    }
    if (screenBoxAnswer() != 1)
        return kTownStateRestResult;
    if (townEventChoose(2)) {
        work->eventFollowUp = 2;
        return kTownStateEventFollowUp;
    }
    return kTownStateDayEnd;
}

// ---- communication (22, 23) ----------------------------------------------------------------------------

constexpr std::int32_t kSecondLineFrame = 100;

std::uint32_t townStateCommunication(TownWork* work)
{
    TownActivityState& a = work->activity;
    if (work->frames == 0) {
        townPlayerVoice(heartHigh() ? 40 : 39);
        // The topic links the two lines of a talk: topic 2 opens with text 609 and goes on with
        // 615. The animation is rolled separately and does not depend on it.
        a.topic = mgsRandInt(0, 5);
        work->activityLength = 180;
        char file[96];
        std::snprintf(file, sizeof file, "communication/commune_%02d%02d.CL3", fileCharacter(), mgsRandInt(1, 5));
        loadAnimation(&work->animationA, file);
        activityGo(work, 0);
        a.lineAppended = 0;
        a.boxOpen = 0;
        a.waitAfterEnd = 0;
        return kTownStateCommunication;
    }
    if (work->animationA.started == 0) {
        if (!townAnimationReady(&work->animationA))
            return kTownStateCommunication;
        townAnimationStart(&work->animationA);
        work->animationA.started = 1;
        sndPlayJingle(130);
        // Opened so that decide does not close it yet; the code below allows that once the second
        // line is there or the animation is over.
        systemBoxText(607 + a.topic, false, nameOfPlayer().c_str());
        a.boxOpen = 1;
    }
    // Read before a skip is set further down, so a skip in this frame shows its effect from a
    // later frame on.
    const bool finished = townAnimationFinished(&work->animationA);
    // Both callers test `lineAppended` first, so the second line is added once, either at frame
    // 100 or early through a skip.
    auto appendLine = [&] {
        const char* line = getTextDataString(613 + a.topic);
        systemMessageBoxAppend(line != nullptr ? line : "", true);
        a.lineAppended = 1;
    };
    if (work->activityFrames <= work->activityLength) {
        if (work->activityFrames == kSecondLineFrame && a.lineAppended == 0 && !finished) {
            appendLine();
            systemMessageBoxSetValue(true);
        }
        if (skipPressed() || skipOption()) {
            townAnimationSetFlag(&work->animationA, kFlagSkip, 1);
            // A skip before frame 100 brings the second line forward. The wait of 30 then holds
            // the box for 30 frames after the animation's end, which leaves time to read it.
            if (work->activityFrames < kSecondLineFrame && a.lineAppended == 0) {
                appendLine();
                a.waitAfterEnd = 30;
            }
        }
        if (finished) {
            if (a.waitAfterEnd > 0)
                --a.waitAfterEnd;
            else
                systemMessageBoxSetValue(true);
        }
    }
    activityTick(work);
    if (systemMessageBoxResult() == 1) {
        endAnimations(work);
        return kTownStateCommunicationResult;
    }
    return kTownStateCommunication;
}

std::uint32_t townStateCommunicationResult(TownWork* work)
{
    if (work->frames == 0) {
        resultOpening();
        const PC_CHR* p = player();
        // The same test as in nameOfPlayer(): text 621 goes with the system's name and 619 with
        // the character's own.
        const bool namedBySystem = p == nullptr || p->GetChrId() == 1 || p->GetChrId() == 11;
        screenNotice(namedBySystem ? 621 : 619, nameOfPlayer().c_str());
        if (PC_CHR* chr = player()) {
            chr->AddOmoi(static_cast<std::uint64_t>(paramGetFloat(19)), false);
            chr->AddHeart(mgsRandInt(1, 2));
            chr->ReduceStamina(paramInt(263));
        }
        return kTownStateCommunicationResult;
    }
    achTrigger29();
    // The notice leads to the continue state and not to the day end, unlike rest and work.
    return screenBoxAnswer() == 1 ? kTownStateContinue : kTownStateCommunicationResult;
}

// ---- work (52, 53) ------------------------------------------------------------------------------------------

std::uint32_t townStateWork(TownWork* work)
{
    // Follows the same course as rest, with 120 frames before the message instead of 180.
    if (work->frames == 0) {
        townPlayerVoice(41);
        work->activityLength = 120;
        loadAnimation(&work->animationA, "order.CL3");
        activityGo(work, 0);
        work->activity.boxOpen = 0;
        return kTownStateWork;
    }
    if (work->animationA.started == 0) {
        if (!townAnimationReady(&work->animationA))
            return kTownStateWork;
        townAnimationStart(&work->animationA);
        work->animationA.started = 1;
        sndPlayJingle(131);
    }
    if (skipPressed() || skipOption())
        townAnimationSetFlag(&work->animationA, kFlagSkip, 1);
    if (work->activity.boxOpen == 0 &&
        (work->activityFrames >= work->activityLength || townAnimationFlag(&work->animationA, kFlagSkip) != 0)) {
        systemBoxText(598, true);
        work->activity.boxOpen = 1;
    }
    activityTick(work);
    if (work->activity.boxOpen != 0 && systemMessageBoxResult() == 1) {
        endAnimations(work);
        return kTownStateWorkResult;
    }
    return kTownStateWork;
}

std::uint32_t townStateWorkResult(TownWork* work)
{
    if (work->frames == 0) {
        resultOpening();
        PC_CHR* p = player();
        // The character's cap times a random factor between the two parameters: a cap of 30 and a
        // factor of 50 pay 1500. The cast comes first so that the product is formed in 64 bits.
        // Without a player the pay is 0.
        const std::int64_t pay =
            static_cast<std::int64_t>(p != nullptr ? p->GetCap() : 0) * mgsRandInt(paramInt(527), paramInt(528));
        // One of four notices, 599 to 602, chosen at random; the amount is the same for each.
        screenNotice(599 + mgsRandInt(0, 3), std::to_string(pay).c_str());
        getMoneyCounter()->Add(pay);
        if (PC_CHR* chr = player())
            chr->AddOmoi(static_cast<std::uint64_t>(paramGetFloat(20)), false);
        return kTownStateWorkResult;
    }
    if (screenBoxAnswer() != 1)
        return kTownStateWorkResult;
    achTrigger30();
    return kTownStateDayEnd;
}

// ---- gacha (37, 38) ---------------------------------------------------------------------------------------

std::uint32_t townStateGachaTickets(TownWork* work)
{
    TownActivityState& a = work->activity;
    if (work->frames == 0) {
        a.boxOpen = 0;
        // This mode bit draws one item at once, without a ticket, a window or an animation.
        if (gameModeTestBit(kModeBitGachaTest)) {
            gachaDraw();
            if (gachaCanStore())
                gachaStoreDrawnItem();
            return kTownStateRestList;
        }
        const std::int32_t tickets = runGetTownStock();
        if (tickets <= 0) {
            systemSoundPlay(6);
            screenNotice(749);
            // In this state the field tells which window is open: set for the notice, clear for
            // the selection window. The later frames poll accordingly.
            a.boxOpen = 1;
            return kTownStateGachaTickets;
        }
        systemSoundPlay(1);
        gachaSelectWindowOpen(tickets);
        return kTownStateGachaTickets;
    }
    if (a.boxOpen != 0)
        return screenBoxAnswer() != 0 ? kTownStateRestList : kTownStateGachaTickets;
    switch (gachaSelectWindowGetResult()) {
    case 2: {
        const std::int32_t n = gachaSelectWindowGetCount();
        // The tickets are paid when the number is confirmed, before the first draw. `draws`
        // carries the number into the next state.
        runSetTownStock(runGetTownStock() - n);
        a.draws = n;
        return kTownStateGachaDraws;
    }
    case 1: return kTownStateRestList;
    default: return kTownStateGachaTickets;
    }
}

std::uint32_t townStateGachaDraws(TownWork* work)
{
    TownActivityState& a = work->activity;
    if (work->frames == 0) {
        // The first item is drawn before loading, because its rarity decides which file the second
        // animation uses. Later items of a series are drawn just before their reveal and load
        // nothing.
        a.drawnItem = gachaDraw();
        loadAnimation(&work->animationA, "gacha/gacha_base_flag.CL3");
        loadAnimation(&work->animationB, kRarityFiles[std::clamp(gachaGetRarity(), 0, 2)]);
        a.drawsDone = 0;
        // No reveal time is known yet; closing the guide sets it, and the code below does not read
        // it before then.
        a.revealAt = -1;
        a.fast = 0;
        a.revealed = 0;
        a.guide = kGuideNone;
        a.guideClosedAt = 0;
        activityGo(work, 0);
        return kTownStateGachaDraws;
    }
    // The count also runs while the files load, so the marks below are set relative to `now` and
    // not to the start of the state.
    activityTick(work);
    const std::int32_t now = work->activityFrames;
    if (work->animationA.started == 0) {
        if (!townAnimationReady(&work->animationA) || !townAnimationReady(&work->animationB))
            return kTownStateGachaDraws;
        townAnimationStart(&work->animationA);
        work->animationA.started = 1;
        systemSoundPlay(18);
    }
    // Until the guide is closed nothing past this block runs. The base animation raises its flag,
    // the guide opens, and decide or a click inside its rectangle closes it.
    if (a.guide != kGuideClosed) {
        if (a.guide == kGuideNone && townAnimationFlag(&work->animationA, kFlagNext) != 0) {
            gachaGuideOpen();
            a.guide = kGuideShown;
        }
        const bool clicked = mouseStateGet().clicked[0] != 0 &&
                             mouseInRect(kGuideRect[0], kGuideRect[1], kGuideRect[2], kGuideRect[3]);
        if (a.guide == kGuideShown && (VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0 || clicked)) {
            systemSoundPlay(19);
            townAnimationSetFlag(&work->animationA, kFlagSkip, 1);
            gachaRequestGuideClose();
            a.guide = kGuideClosed;
            a.guideClosedAt = now;
            // With the guide closed at frame 200, a single draw's rarity animation starts at 328
            // and the reveal comes at 393.
            a.revealAt = now + kRarityDelay + kRevealDelay;
        }
        return kTownStateGachaDraws;
    }
    // A series goes without the rarity animation, which was loaded for the first item alone.
    if (a.draws == 1 && now == a.guideClosedAt + kRarityDelay)
        townAnimationStart(&work->animationB);
    if (a.drawsDone >= a.draws) {
        if (work->frames < kGachaEndFrames)
            return kTownStateGachaDraws;
        endAnimations(work);
        return kTownStateRestList;
    }
    if (a.revealed == 0) {
        if (now >= a.revealAt) {
            // The first item was already drawn on entering the state; drawing again here would
            // replace it.
            if (a.drawsDone > 0)
                a.drawnItem = gachaDraw();
            reveal(work);
        }
        return kTownStateGachaDraws;
    }
    // In a series of 3 this is true once two are done. Fast mode leaves the last message open, so
    // the player closes that one.
    const bool last = a.drawsDone + 1 >= a.draws;
    if (a.draws > 1 && (skipPressed() || skipOption()))
        a.fast = 1;
    if (a.fast != 0 && !last)
        systemMessageBoxClose();
    // Closing the message ends one draw: the item popup goes, the draw is counted and the next
    // reveal is set 30 frames ahead.
    if (systemMessageBoxResult() == 1) {
        gachaRequestItemClose();
        ++a.drawsDone;
        a.revealed = 0;
        a.revealAt = now + kNextDrawDelay;
    }
    return kTownStateGachaDraws;
}

// ---- day end and daybreak (36, 75, 76) -----------------------------------------------------------------

std::uint32_t townStateDayEnd(TownWork* work)
{
    if (work->frames == 0) {
        work->showCharacter = 1;
        mmStopSE(false);
        // Stamina is asked before heart, so when both are high voice 53 wins.
        townPlayerVoice(staminaHigh() ? 53 : heartHigh() ? 52 : 51);
        return kTownStateDayEnd;
    }
    // The slide-in mirrored: 700 units to the right in 30 frames.
    if (work->frames <= kSlideFrames)
        work->characterX += kSlideStep;
    // Frames 1 to 30 each add a step, and 30 times 23.333334 is 700. Frame 30 makes the last step
    // and leaves the state at once.
    if (work->frames < kSlideFrames)
        return kTownStateDayEnd;
    work->showCharacter = 0;
    return kTownStateDayEndMessage;
}

std::uint32_t townStateDayEndMessage(TownWork* work)
{
    if (work->frames == 0) {
        const std::int32_t tickets = runGetTownStock();
        // The day's end gives one ticket while the stock has room: with 4 in hand the notice gets
        // 4 and 5. At the limit another notice appears and the stock stays as it is.
        if (runCanAddTownStock(1)) {
            screenNotice(736, std::to_string(tickets).c_str(), std::to_string(tickets + 1).c_str());
            runSetTownStock(tickets + 1);
        } else {
            screenNotice(737);
        }
        return kTownStateDayEndMessage;
    }
    return screenBoxAnswer() == 1 ? kTownStateDaybreak : kTownStateDayEndMessage;
}

std::uint32_t townStateDaybreak(TownWork* work)
{
    if (work->frames == 0) {
        work->activityLength = 180;
        loadAnimation(&work->animationA, "daybreak.CL3");
        return kTownStateDaybreak;
    }
    if (work->animationA.started == 0) {
        if (!townAnimationReady(&work->animationA))
            return kTownStateDaybreak;
        townAnimationStart(&work->animationA);
        work->animationA.started = 1;
        sndPlayJingle(106);
    }
    if (skipPressed() || skipOption())
        townAnimationSetFlag(&work->animationA, kFlagSkip, 1);
    // There is no message here, so the animation's own end decides; a skip shortens the animation
    // but is still waited for.
    if (!townAnimationFinished(&work->animationA))
        return kTownStateDaybreak;
    // From here on the new day is applied. It happens once, because this same frame leaves the
    // state; returning to it would age conditions, fever and counters again.
    townAdvanceDay();
    if (PC_CHR* p = player())
        p->TickConditions();
    growthTickFever();
    if (progHasCounterA())
        progDecCounterA();
    if (progHasCounterB())
        progDecCounterB();
    runSetShopPurchaseCount(0);
    runSetItemUseCount(0);
    endAnimations(work);
    // The jingle is stopped before the BGM is restored.
    stopJingle();
    townEnsureBgm();
    work->facilityIndex = 40;
    return kTownStateDaybreakEvent;
}

// ---- save (47) ---------------------------------------------------------------------------------------------

std::uint32_t townStateSave(TownWork* work)
{
    // Repeats until townSaveStep() reports the end. Step and dim task live in the work because
    // they have to last from frame to frame.
    return townSaveStep(work->saveStep, work->fadeTask, 0, {328, 329, 330}) ? kTownStateSystemList : kTownStateSave;
}

void townHealPlayer()
{
    if (PC_CHR* player = chrGetPlayer()) {
        // Values already at or above the maximum are left alone, so this does not lower them.
        if (player->GetHp() < player->GetMaxHp())
            player->SetHp(player->GetMaxHp(), 0);
        if (player->GetMp() < player->GetMaxMp())
            player->SetMp(player->GetMaxMp(), 0);
    }
}

// One call per frame; true means the save is over, whether written, declined or failed. The caller
// must set `step` to 0 beforehand, since the end leaves it as it is. The course is 0 and 1 for the
// first request, 100 and 101 for the question, 200 and 201 for the write, 202 or 500 for the
// notice, 203 for its answer and 1000 for the end.
bool townSaveStep(std::int32_t& step, Task*& fadeTask, std::int32_t saveKind, const TownSaveTexts& texts)
{
    switch (step) {
    case 0:
        // A dim task that is still held is ended first, so its handle is not lost when the new one
        // is stored.
        dimTaskEnd(fadeTask);
        fadeTask = dimTaskStart();
        progSetSaveKind(saveKind);
        saveBuildRecord();
        if (smpSaveDataUtility(4, 0, 0)) {
            step = 1;
        } else {
            diagPrint("town: the save could not be started\n");
            step = 1000;
        }
        return false;
    case 1:
        if (!smpIsFinished())
            return false;
        // Result value 1 alone leads to the question; the other values end the save without a
        // notice.
        if (smpGetResult() == 0 && smpGetResultValue() == 0)
            step = 1000;
        else
            step = smpGetResultValue() == 1 ? 100 : 1000;
        return false;
    case 100:
        screenAsk(texts.ask);
        step = 101;
        return false;
    case 101:
        // Answer 1 writes the save, and another answer shows the not-saved notice. 0 means the box
        // is still open.
        if (const std::int32_t answer = screenBoxAnswer(); answer != 0)
            step = answer == 1 ? 200 : 500;
        return false;
    case 200:
        step = smpSaveDataUtility(7, smpGetChosenSlot(), 0) ? 201 : 202;
        return false;
    case 201:
        if (smpIsFinished())
            step = 202;
        return false;
    case 202:
        screenNotice(texts.saved);
        step = 203;
        return false;
    case 500:
        screenNotice(texts.notSaved);
        step = 203;
        return false;
    case 203:
        if (screenBoxAnswer() != 0)
            step = 1000;
        return false;
    default:
        // The common way out: it takes the dimming away and sets the save kind back to 0, for the
        // failed start as well.
        dimTaskEnd(fadeTask);
        progSetSaveKind(0);
        return true;
    }
}

void townPlayerVoice(std::int32_t place)
{
    if (const PC_CHR* p = player())
        voiceUsePlacePick(p->GetChrId(), place);
}

// ---- the fade task and the end of a visit ---------------------------------------------------------------

void townFadeTaskStart(TownWork* work, bool saving)
{
    // Ends the task in hand first, so that two fades do not overlap and the old handle is not
    // overwritten.
    townFadeTaskEnd(work);
    work->fadeTask = saving ? dimTaskStart() : blackTaskStart(kScreenPriorityTrainingResult);
}

void townFadeTaskEnd(TownWork* work) { dimTaskEnd(work->fadeTask); }

// Lets go of both animations and the fade, whichever activity was running, so an activity can be
// dropped midway.
void townActivitiesRelease(TownWork* work)
{
    endAnimations(work);
    townFadeTaskEnd(work);
}
