/*
 * Runs the training result popup from a TrainingResultRecord to its release. trainingResultOpen
 * copies the record into a work block and loads the layout, whose after-draw event drives
 * trainingResultStep. Each state function returns the next state, and frames 0 marks its entry
 * pass, which sets up text or sound and returns before the decide button is read. The node
 * callbacks don't take part in the flow: on update they draw whatever the work behind g_work
 * holds. Reaching the close state starts the popup's closing animation, and the work is freed when
 * the layout is destroyed.
 */
#include "GameLayer/training/TrainingResult.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Fade.h"

namespace {

constexpr const char* kTrainingResultLayout = "traning_result.CL3";
constexpr const char* kFlash = "/vorlanth/KV_GUI/flash.CL3";
constexpr std::int32_t kSoundOpen = 31;
constexpr std::int32_t kSoundReached = 34;
constexpr std::int32_t kSoundSpecial = 30;
constexpr std::int32_t kHutCounterMax = 9999;
// Index passed to paramGetFloat, not the cost itself.
constexpr std::int32_t kTripCostParam = 135;
// The counters' children of "result", in the order of the gains, then the omoi.
constexpr const char* kCounterParts[kTrainingResultCounters] = {"fight",    "magic", "technique", "sense",
                                                                 "reaction", "charm", "omoi"};

// The work the node callbacks draw from. It is null outside an open screen, so each of them tests
// it first.
TrainingResultWork* g_work = nullptr;

std::string number(std::int64_t value) { return std::to_string(value); }

void trainingResultSetText(TrainingResultWork* work, std::int32_t text, const char* first = nullptr, const char* second = nullptr,
             const char* third = nullptr)
{
    screenFormatText(work->text, sizeof work->text, text, first, second, third);
}

// The name of a supporter: ids above 11 are named by system text id + 829.
std::string supporterName(std::uint16_t id)
{
    if (id > 11) {
        // Id 12 gives text 841. A missing text becomes an empty name, because a std::string must
        // not be built from null.
        const char* text = getTextDataString(id + 829);
        return text != nullptr ? text : "";
    }
    return chrGetName(id);
}

bool allReached(const TrainingResultWork* work) { return work->reachedCount >= kTrainingResultCounters; }

// The threshold message can only follow the hut points one, since supporters() goes past both when
// there is no hut gain.
std::uint32_t afterHutPoints(const TrainingResultWork* work)
{
    if (work->bonusReached == 1)
        return kTrainingResultThreshold;
    return work->specialFlag != 0 ? kTrainingResultSpecial : kTrainingResultClose;
}

std::uint32_t countUp(TrainingResultWork* work)
{
    if (work->frames == 0) {
        fadeInScreen(0, 0.0f, 0.0f, 0.0f);
        std::fill(std::begin(work->reached), std::end(work->reached), 0);
        work->reachedCount = 0;
        return kTrainingResultCountUp;
    }
    // Skipping sets the shown values to their targets at once. The reached flags stay as they are,
    // as no later state reads them.
    if (screenDecidePressed()) {
        std::copy(std::begin(work->targets), std::end(work->targets), std::begin(work->shown));
        systemSoundPlay(kSoundReached);
        return kTrainingResultSupporters;
    }
    // One step every fifth frame, the first at frame 5 because frame 0 returned above. A counter
    // going from 0 to 3 is done at frame 15, so the largest target sets the length of the count.
    if (work->frames % 5 == 0) {
        for (int i = 0; i < kTrainingResultCounters; ++i) {
            if (work->shown[i] < work->targets[i])
                ++work->shown[i];
            // The reached flag makes each counter sound and count once only. A target of 0 passes
            // this test on the first step without being raised, so counters without a gain can't
            // hold up the end of the state.
            if (work->shown[i] >= work->targets[i] && work->reached[i] == 0) {
                work->reached[i] = 1;
                ++work->reachedCount;
                systemSoundPlay(kSoundReached);
            }
        }
    }
    return allReached(work) ? kTrainingResultSupporters : kTrainingResultCountUp;
}

std::uint32_t supporters(TrainingResultWork* work)
{
    if (work->frames == 0) {
        trainingResultSetText(work, 594);
        const int count = std::min<int>(work->supporterCount, 3);
        if (count > 0) {
            // The strings own the names until the line is formatted; unused ones stay empty.
            std::string names[3];
            for (int i = 0; i < count; ++i)
                names[i] = supporterName(work->supporterIds[i]);
            char line[kTrainingResultTextSize];
            // The text is chosen by the number of names: 595 for one, 596 for two, 597 for three.
            screenFormatText(line, sizeof line, 594 + count, names[0].c_str(), names[1].c_str(), names[2].c_str());
            // Appends "#n" and then the names to text 594 already in the buffer. The length moves
            // on by what each copy returns, so the space left shrinks with it.
            std::size_t length = std::strlen(work->text);
            length += textCopyBounded(work->text + length, sizeof work->text - length, "#n");
            textCopyBounded(work->text + length, sizeof work->text - length, line);
        }
        return kTrainingResultSupporters;
    }
    if (!screenDecidePressed())
        return kTrainingResultSupporters;
    systemSoundPlay(1);
    if (work->hutGain >= 1)
        return kTrainingResultHutPoints;
    return work->specialFlag != 0 ? kTrainingResultSpecial : kTrainingResultClose;
}

std::uint32_t hutPoints(TrainingResultWork* work)
{
    if (work->frames == 0) {
        const std::int32_t counter = growthGetState().GetHutCounter();
        // Shows the gain, the old counter and the new one, capped: 9990 with a gain of 20 reads
        // 9999. The counter is still unchanged here, so the preview must add the gain itself.
        trainingResultSetText(work, 591, number(work->hutGain).c_str(), number(counter).c_str(),
                number(std::min(counter + work->hutGain, kHutCounterMax)).c_str());
        return kTrainingResultHutPoints;
    }
    if (!screenDecidePressed())
        return kTrainingResultHutPoints;
    systemSoundPlay(1);
    // Added on the confirming press, not on entry, so the gain is applied once however long the
    // message stays up.
    growthAddHutCounter(work->hutGain);
    return afterHutPoints(work);
}

std::uint32_t threshold(TrainingResultWork* work)
{
    if (work->frames == 0) {
        // The cast drops any fraction of the parameter before it is shown.
        trainingResultSetText(work, 681, number(static_cast<std::int64_t>(paramGetFloat(kTripCostParam))).c_str());
        return kTrainingResultThreshold;
    }
    if (!screenDecidePressed())
        return kTrainingResultThreshold;
    systemSoundPlay(1);
    return work->specialFlag != 0 ? kTrainingResultSpecial : kTrainingResultClose;
}

std::uint32_t special(TrainingResultWork* work)
{
    if (work->frames == 0) {
        // Flag 1 has its own text; any other nonzero flag gets 593.
        trainingResultSetText(work, work->specialFlag == 1 ? 592 : 593);
        systemSoundPlay(kSoundSpecial);
        if (townAnimationReady(&work->flash))
            townAnimationStart(&work->flash);
        return kTrainingResultSpecial;
    }
    // The flash may still be loading when the state begins.
    if (work->flash.started == 0 && townAnimationReady(&work->flash))
        townAnimationStart(&work->flash);
    if (!screenDecidePressed())
        return kTrainingResultSpecial;
    systemSoundPlay(1);
    townAnimationRelease(&work->flash);
    return kTrainingResultClose;
}

// The step: false closes the screen.
bool trainingResultStep(TrainingResultWork* work)
{
    std::uint32_t next = 0; // every case below sets it
    switch (work->state) {
    case kTrainingResultCountUp: next = countUp(work); break;
    case kTrainingResultSupporters: next = supporters(work); break;
    case kTrainingResultHutPoints: next = hutPoints(work); break;
    case kTrainingResultThreshold: next = threshold(work); break;
    case kTrainingResultSpecial: next = special(work); break;
    // The close state has no case of its own and ends here, before anything is stored.
    default: return false;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks -------------------------------------------------------------------------------

std::int32_t resultCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_work == nullptr)
        return 0;
    for (int i = 0; i < kTrainingResultCounters; ++i)
        layoutSetNumber(tiFindPart(tiFindPart(part, kCounterParts[i]), "exp"), g_work->shown[i]);
    return 0;
}

std::int32_t scoreCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    // The icon patterns run opposite to the outcome: outcome 1 selects pattern 2, outcome 3
    // selects pattern 0.
    if (message == kTiMsgUpdate && g_work != nullptr)
        layoutSelectPattern(tiFindPart(part, "icon"), 3 - g_work->outcome);
    return 0;
}

std::int32_t textCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message == kTiMsgUpdate && g_work != nullptr)
        tiSetPartText(tiFindPart(tiFindPart(part, "systemwindow"), "text"), g_work->text, 0);
    return 0;
}

// The link is read out of the work, so it has to be closed before the memory is freed. g_work is
// cleared only if it still points to this work, which leaves another screen's pointer alone.
void trainingResultEnd(TrainingResultWork* work)
{
    townAnimationRelease(&work->flash);
    screenLinkClosed(screenLinkOf(work->link));
    if (g_work == work)
        g_work = nullptr;
    mgsMemFree(work);
}

} // namespace

// Returns false for a null record, a failed allocation or a layout that can't be loaded.
bool trainingResultOpen(TrainingResultRecord* record)
{
    if (record == nullptr)
        return false;
    auto* work = static_cast<TrainingResultWork*>(
        screenEntryAllocate(&record->link, sizeof(TrainingResultWork), "training/trainingResult"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, record);
    for (int i = 0; i < 6; ++i)
        work->targets[i] = record->gains[i];
    // The omoi gain takes the slot after the six gains, matching the order of kCounterParts.
    work->targets[6] = record->omoiGain;
    // The fourth element of supporterIds is the number of supporters, not an id. It is capped at
    // the three ids that exist.
    work->supporterCount = std::min<std::uint16_t>(record->supporterIds[3], 3);
    for (int i = 0; i < 3; ++i)
        work->supporterIds[i] = record->supporterIds[i];
    work->hutGain = record->hutGain;
    work->bonusReached = record->bonusReached;
    work->specialFlag = record->specialFlag;
    work->outcome = record->outcome;
    work->state = kTrainingResultCountUp;
    systemSoundPlay(kSoundOpen);
    townAnimationLoad(&work->flash, kFlash);
    g_work = work;
    if (screenLoadLayout(kTrainingResultLayout, kScreenPriorityTrainingResult, trainingResultLayoutCallback, work) == nullptr) {
        // Undoes the steps above in reverse: the flash, then g_work, then the entry, which is
        // handed the work last.
        townAnimationRelease(&work->flash);
        g_work = nullptr;
        screenEntryFailed(&record->link, work);
        return false;
    }
    return true;
}

TrainingResultWork* trainingResultGetWork() { return g_work; }

std::int32_t trainingResultLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<TrainingResultWork*>(user);
    if (work == nullptr)
        return 0;
    // A layout that never got built has no closing animation to wait for, so the work ends right
    // here and must not be used afterwards.
    if (screenLayoutNeverBuilt(layout, event, kTrainingResultLayout)) {
        trainingResultEnd(work);
        return 0;
    }
    switch (event) {
    case kTiEventBuilt: {
        TiPart* result = tiFindLayoutPart(layout, "result");
        tiSetPartCallback(result, resultCallback);
        tiSetPartCallback(tiFindPart(result, "score"), scoreCallback);
        tiSetPartCallbackByName(layout, "textwindow", textCallback);
        work->anim = PopupAnim{};
        break;
    }
    case kTiEventAfterDraw:
        // The step waits while the popup animation is busy, so counting and input begin only after
        // it has opened. Testing closing before the step keeps the states from running again once
        // the close was requested.
        if (!popupAnimIsBusy(&work->anim) && work->closing == 0 && !trainingResultStep(work)) {
            popupAnimRequestClose(&work->anim);
            work->closing = 1;
            townAnimationRelease(&work->flash);
        }
        // Runs on every draw, also after the close request, since the closing animation needs it
        // to advance.
        popupAnimStep(&work->anim, layout);
        break;
    case kTiEventDestroyed:
        if (work->closing != 0)
            trainingResultEnd(work);
        break;
    default: break;
    }
    return 0;
}
