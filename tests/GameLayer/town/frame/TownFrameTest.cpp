// The town in the real frame loop, entered through the part shift on
// fixture archives: a day from its notices through a daily training and the
// daybreak to the next day; refused facilities; a screen opened from the
// town and the town's return; the story's flags, the boss's and the time's
// trips, the valley hut's trip; the revenge roulette; the town entry save.
#include "TownGame.h"

#include "GameLayer/myRoom/ItemConsumption.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/town/TownAnimation.h"
#include "GameLayer/town/ValleyHut.h"
#include "GameLayer/town/townAction/TownFeverAndRevenge.h"
#include "GameLayer/training/TrainingResult.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

using namespace towngame;

namespace {

class TownFrame : public TownTest {};

// A linear search over a recorded list such as the sounds; it says that a value occurred, not when
// or how often.
bool contains(const std::vector<std::int32_t>& list, std::int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Each stage of the day leaves the values that the next one checks, so the order of the steps
// matters. The values set here come back after the daybreak one step on: fever days 3 to 2,
// discount days 2 to 1, town stock 1 to 2.
TEST_F(TownFrame, ADayRunsFromItsNoticesThroughADailyTrainingAndTheDaybreakToTheNextDay)
{
    // A fever is running (its screen was shown before): every training gives outcome 3.
    GrowthState& growth = growthGetState();
    growth.SetNoticeKind(1);
    // With this flag at 0 the fever's screen would open on the way to the main menu and wait for
    // keys that this test does not press.
    growth.SetNoticeFlag(1);
    growth.SetFeverDays(3);
    runSetTownStock(1);
    progSetCounterA(2); // a buy discount of two more days
    chrGetPlayer()->SetCondition(1, 1); // cured overnight: tomorrow's notice

    // The day's start: notices (none), the fever's notice (already shown),
    // the character sliding in 700 units over 30 frames, the day's event.
    ASSERT_TRUE(enterTown(false, kTownStateNotices, false));
    // Starts with the state the town was entered in, because the wait below adds a state only when
    // it differs from the last one noted.
    std::vector<std::uint32_t> states = {townState()};
    // Taken before any further frame moves the character, so it is the slide's starting point.
    const float start = town()->characterX;
    EXPECT_FLOAT_EQ(start - town()->characterBaseX, 700.0f);
    // Noting and testing happen in the same call, so the main menu is already in the list when the
    // wait ends. A state that lasts many frames is noted once.
    ASSERT_TRUE(framesUntil([&] {
        if (states.back() != townState())
            states.push_back(townState());
        return townState() == kTownStateMainMenu;
    }));
    // 0 is the notices state and 5 the main menu. The fever's notice is passed through without its
    // screen, and state 4 must not appear at all.
    EXPECT_EQ(states, (std::vector<std::uint32_t>{0, 1, 2, 3, 5}));
    EXPECT_NEAR(town()->characterX, town()->characterBaseX, 0.01f);

    // Daily training, row 1: the training's request event (kind 7), the black
    // screen, the animation and its cut-in, decided through its phases.
    chooseMainEntry(0);
    ASSERT_TRUE(untilTownState(kTownStateTrainingList));
    // One step right moves from row 0 to row 1, which is the second number of the request event
    // checked below.
    press({kUsageRight});
    press({kUsageReturn});
    ASSERT_TRUE(untilTownState(kTownStateTrainingAnimation));
    frame(); // the state's first frame rolls the outcome
    EXPECT_EQ(town()->trainingOutcome, 3);
    EXPECT_EQ(town()->trainingGain, 1);
    EXPECT_NE(town()->fadeTask, nullptr) << "the black screen behind the training";
    const Events& events = startedEvents();
    // Searched for in the whole list rather than taken from its end, so other events started
    // before or after it do not matter.
    EXPECT_TRUE(std::find(events.begin(), events.end(), std::make_pair(7, 1)) != events.end());
    ASSERT_TRUE(slowFramesUntil([] { return town()->activityStep == 2; })) << "the cut-in starts at frame 130";
    // At most three decides, and none once the state has moved on, so that no spare key press
    // reaches the result screen and skips its count.
    for (int phase = 0; phase < 3 && townState() == kTownStateTrainingAnimation; ++phase) {
        frames(31); // each phase's countdown
        press({kUsageReturn});
    }
    ASSERT_TRUE(untilTownState(kTownStateTrainingResult));

    // The result screen counts up: caught mid-way, then skipped to its end.
    ASSERT_TRUE(framesUntil([] { return trainingResultGetWork() != nullptr && trainingResultGetWork()->frames > 12; }));
    TrainingResultWork* result = trainingResultGetWork();
    EXPECT_EQ(result->state, kTrainingResultCountUp);
    EXPECT_EQ(result->targets[6], 400) << "omoi: tuning 14 + 3";
    // Both bounds are strict: a count that had not begun would show 0 and a finished one 400, and
    // either would make the skip below prove nothing.
    EXPECT_GT(result->shown[6], 0);
    EXPECT_LT(result->shown[6], 400);
    // Checked while the figures are still counting: the training's progress is already recorded by
    // then and does not wait for the player to close the screen.
    EXPECT_EQ(progGetShopLevel(), 1u);
    EXPECT_EQ(progGetPracticeTotal(), 1);
    // During the count a decide only brings the figures to their targets; it takes the next one to
    // move on to the hut points.
    press({kUsageReturn});
    EXPECT_EQ(result->shown[6], 400);
    EXPECT_STREQ(result->text, "<594>") << "no party, no bonus mark: no supporters";
    press({kUsageReturn});
    ASSERT_EQ(result->state, kTrainingResultHutPoints);
    EXPECT_STREQ(result->text, "<591 1 0 1>") << "one hut point";
    press({kUsageReturn});
    // The number of pages left is not fixed here, so decide is pressed until the screen closes.
    // The work is fetched anew each time because the screen can free it between two presses; the
    // pointer taken above must not be used after this loop.
    while (trainingResultGetWork() != nullptr && trainingResultGetWork()->state != kTrainingResultClose)
        press({kUsageReturn});
    EXPECT_EQ(growth.GetHutCounter(), 1);

    // The day ends: the character leaves, the ticket of the day, the daybreak.
    ASSERT_TRUE(untilTownState(kTownStateDayEnd));
    EXPECT_EQ(town()->fadeTask, nullptr);
    EXPECT_EQ(growth.GetFeverCount(), 0) << "a fever's outcome 3 does not count towards the next";
    ASSERT_TRUE(untilTownState(kTownStateDayEndMessage));
    EXPECT_NEAR(town()->characterX - town()->characterBaseX, 700.0f, 0.01f) << "the slide-in mirrored";
    // The message carries the stock before and after the day's ticket, 1 and 2, and the stock
    // already holds the new value while the box is open.
    EXPECT_EQ(boxText(), "<736 1 2>");
    EXPECT_EQ(runGetTownStock(), 2) << "a day's ticket";
    ASSERT_TRUE(answer(true));
    // The daybreak, its request event (40, which runs and ends), the new day.
    states = {kTownStateDayEndMessage};
    ASSERT_TRUE(framesUntil([&] {
        if (states.back() != townState())
            states.push_back(townState());
        return townState() == kTownStateNotices;
    }));
    // From the day-end message (75) through the daybreak and its event back to the notices (0),
    // the state in which the day above began. The order is checked as well as the states.
    EXPECT_EQ(states, (std::vector<std::uint32_t>{75, 76, 6, 7, 26, 0}));
    EXPECT_EQ(progGetCycle(), 2);
    EXPECT_EQ(progGetDay(), 4) << "a day less";
    EXPECT_EQ(growth.GetFeverDays(), 2) << "the fever counts down";
    EXPECT_EQ(progGet().counterA, 1) << "a discount day less";
    // The condition's last day passed: the morning's box names it; the first
    // decide lets it be confirmed, the second confirms it.
    EXPECT_TRUE(framesUntil([] { return systemBoxText() == "<773>"; }));
    frames(10);
    press({kUsageReturn});
    confirmSystemBox();
    EXPECT_TRUE(untilTownState(kTownStateMainMenu));
}

// Three refusals in one visit: the training and the valley hut explain themselves in a message box
// because of the condition, while the closed shop only plays a sound.
TEST_F(TownFrame, FacilitiesRefusedExplainWhyOrSoundAndStay)
{
    // Condition 3 with two days left; the 2 comes back as the number in both messages.
    chrGetPlayer()->SetCondition(3, 2);
    ASSERT_TRUE(enterTown());
    // Forgets the sounds played while entering, so that what is found below comes from the choice.
    sounds().clear();
    chooseMainEntry(0);
    EXPECT_EQ(townState(), kTownStateTrainingRefused);
    EXPECT_TRUE(contains(sounds(), 6));
    EXPECT_EQ(boxText(), "<732 2>") << "the condition's days left";
    ASSERT_TRUE(answer(true));
    EXPECT_TRUE(untilTownState(kTownStateMainMenu));

    // The valley hut the same way.
    chooseMainEntry(2);
    EXPECT_EQ(boxText(), "<738 2>");
    ASSERT_TRUE(answer(true));

    // The shop is closed until progress flag 15: a refusal sound, no screen.
    sounds().clear();
    // The answered box gives the menu back some frames later; a choice made earlier would not
    // reach it.
    ASSERT_TRUE(untilTownState(kTownStateMainMenu));
    chooseMainEntry(6);
    EXPECT_TRUE(contains(sounds(), 3));
    EXPECT_TRUE(untilTownState(kTownStateMainMenu));
    EXPECT_EQ(mrItemConsumptionGetWork(), nullptr);
    EXPECT_NE(townGetLayout(), nullptr);
}

// While the screen is open the town gives up its layout but keeps its work, and that work is what
// lets it come back to the same state and cursor.
TEST_F(TownFrame, AScreenOpenedFromTheTownReturnsThroughTheTownEventToItsState)
{
    ASSERT_TRUE(enterTown());
    // Cleared after entering, so that the list compared below holds only what the choice and the
    // return start.
    startedEvents().clear();
    chooseMainEntry(5); // item consumption: no facility event of its own
    ASSERT_TRUE(framesUntil([] { return mrItemConsumptionGetWork() != nullptr; }))
        << "town state " << townState();
    EXPECT_EQ(town()->subScreen, 1);
    ASSERT_TRUE(framesUntil([] { return townGetLayout() == nullptr; })) << "the town's layout closes for it";
    ASSERT_NE(town(), nullptr) << "its work stays";
    EXPECT_EQ(townState(), kTownStateMainMenu) << "where it resumes";

    // The screen's work exists before its layout does, and a key pressed in between could be lost,
    // so the layout is awaited first.
    ASSERT_TRUE(framesUntil([] {
        const ItemConsumptionWork* work = mrItemConsumptionGetWork();
        return work != nullptr && work->layout != nullptr;
    }));
    frames(4);
    press({kUsageBackspace}); // the screen's cancel
    ASSERT_TRUE(framesUntil([] { return townGetLayout() != nullptr; }));
    EXPECT_EQ(mrItemConsumptionGetWork(), nullptr);
    // Compared as a whole list: one event, kind 0 number 30, on the return, and none for the
    // opening of the screen.
    EXPECT_EQ(startedEvents(), (Events{{0, 30}})) << "the town event is tried again";
    frame();
    EXPECT_EQ(townState(), kTownStateMainMenu);
    // The first visible entry plus the row within the view gives the entry's index, which is again
    // 5, the one chosen above.
    EXPECT_EQ(town()->lists[kTownListMain].cursor.top + town()->lists[kTownListMain].cursor.row, 5)
        << "the cursor where it was";
    EXPECT_EQ(town()->subScreen, 0);
}

TEST_F(TownFrame, TheStorysFlagsEndTheVisitBeforeTheTownShows)
{
    // The town shifts to these parts, so they have to be registered before the visit begins.
    partRegisterEntry(74, nullptr);
    partRegisterEntry(75, nullptr);
    // Flag 226 leads to part 74 and is used up by the visit; flag 227 leads to part 75 and stays
    // set. With both set, 226 wins and 227 is left for a later visit.
    struct Case {
        std::vector<int> flags;
        int part;
        bool flag227Kept;
    } const cases[] = {{{226}, 74, false}, {{227}, 75, true}, {{226, 227}, 74, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        for (int flag : c.flags)
            progSetFlag(flag);
        // Shifted to directly, because the visit ends before the town shows and there is no main
        // menu to wait for.
        partShift(kPartTown, 0, nullptr);
        ASSERT_TRUE(framesUntil([&] { return partGetCurrent() == c.part; }));
        EXPECT_EQ(townGetWork(), nullptr) << "the visit is over";
        EXPECT_EQ(townGetLayout(), nullptr);
        EXPECT_EQ(progTestFlag(226), 0);
        EXPECT_EQ(progTestFlag(227) != 0, c.flag227Kept);
        // The visit does not clear 227 itself, so it is taken back here and cannot leak into the
        // next case.
        progClearFlag(227);
    }
}

// All cases start on day 1, so ending that day uses up the cycle. With cycle 1 left the count goes
// on to day 7 of cycle 0 and the party is sent to the boss; with cycle 0 no time is left, and flag
// 62 decides between trip kinds 1 and 5.
TEST_F(TownFrame, TheFirstDayOfACycleSendsThePartyToTheBossAndTheEndOfTheTimeToTheFinalTrip)
{
    partRegisterEntry(81, nullptr);
    struct Case {
        int cycle, day;
        bool finalFlag;
        int bossIndex;
        std::string notice;
        int kind;
    } const cases[] = {
        {1, 1, false, 1, "<512>", 2}, // day 7 of cycle 0: the boss
        {0, 1, false, 1, "<511>", 1}, // no day left: the time is up
        {0, 1, true, 1, "<511>", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Everything that the trip changes is set again for each case; the level, for one, is
        // raised from 0 to 1 every time.
        progSetCycle(c.cycle);
        progSetDay(c.day);
        progSetLevel(0);
        runSetBossIndex(c.bossIndex);
        if (c.finalFlag)
            progSetFlag(62);
        ASSERT_TRUE(enterTown());
        // The day ends from here.
        town()->state = kTownStateDayEnd;
        // The state is written directly instead of being reached through a day's activity, so its
        // frame count has to start from 0 for its first-frame work to run.
        town()->frames = 0;
        ASSERT_TRUE(answer(true)) << "the day-end message";
        ASSERT_TRUE(framesUntil([&] { return systemBoxText() == c.notice; })) << "state " << townState();
        confirmSystemBox();
        ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 81; })) << "state " << townState();
        EXPECT_EQ(runGetDungeonKind(), c.kind);
        EXPECT_EQ(progGetLevel(), 1);
        EXPECT_EQ(townGetWork(), nullptr);
        progClearFlag(62);
        frames(2);
    }
}

// The same cycle, day and level as the boss case above; only the boss index differs, 3 instead of
// 1. No trip follows: day 7 of cycle 0 begins in the town with its notices, and the level still
// rises to 1.
TEST_F(TownFrame, AtTheLastBossANewCycleStartsTheDayAndRaisesTheLevel)
{
    progSetCycle(1);
    progSetDay(1);
    progSetLevel(0);
    runSetBossIndex(3);
    ASSERT_TRUE(enterTown());
    town()->state = kTownStateDayEnd;
    town()->frames = 0;
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilTownState(kTownStateNotices));
    EXPECT_EQ(progGetDay(), 7);
    EXPECT_EQ(progGetCycle(), 0);
    EXPECT_EQ(progGetLevel(), 1);
}

// Flag 379 is left unset, which makes this the first visit. The points go from 25 to 35 by the
// visit's gift and back to 25 when the trip is paid for.
TEST_F(TownFrame, TheValleyHutSendsThePartyOnItsTripThroughTheLoadingScreen)
{
    partRegisterEntry(83, nullptr);
    growthGetState().SetHutCounter(25);
    ASSERT_TRUE(enterTown());
    chooseMainEntry(2);
    // The first visit's event grants a trip's worth of points before the hut shows.
    ASSERT_TRUE(framesUntil([] { return valleyHutGetWork() != nullptr && valleyHutGetWork()->frames > 1; }));
    EXPECT_EQ(growthGetState().GetHutCounter(), 35);
    // The trip's kind is already set when the hut opens, before the player has agreed to anything.
    EXPECT_EQ(runGetDungeonKind(), 3);
    press({kUsageReturn});
    // The question names the points before and after the trip, 35 and 25, so the price is 10;
    // nothing is taken until it is answered.
    EXPECT_EQ(boxText(), "<678 35 25>");
    ASSERT_TRUE(answer(true));
    // If the wait fails, 99 is printed when the hut's work is already gone, so that reading its
    // state does not crash the message.
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 83; })) << "hut state "
                                                                      << (valleyHutGetWork() ? valleyHutGetWork()->state : 99);
    EXPECT_EQ(growthGetState().GetHutCounter(), 25);
    EXPECT_EQ(runGetDungeonKind(), 3);
    EXPECT_EQ(runGetTripTotal(), 1);
    EXPECT_EQ(progGetTownVisits(), 1);
    EXPECT_EQ(townGetWork(), nullptr);
    EXPECT_EQ(valleyHutGetWork(), nullptr);
}

// Nine points are one short of a trip's price of 10. The first visit's gift would lift them over
// it, which is why flag 379 is set here.
TEST_F(TownFrame, TheValleyHutWithTooFewPointsOnlyExplainsAndLeavingAbortsTheFloorLoad)
{
    progSetFlag(379); // not the first visit
    growthGetState().SetHutCounter(9);
    ASSERT_TRUE(enterTown());
    chooseMainEntry(2);
    ASSERT_TRUE(framesUntil([] { return valleyHutGetWork() != nullptr && valleyHutGetWork()->frames > 1; }));
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "<680>");
    // The town's side of the link stays without a departure, so closing the hut leads back to the
    // main menu and not to the trip.
    EXPECT_EQ(town()->valleyHut.depart, 0);
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([] { return valleyHutGetWork()->state == kValleyHutMenu; }));
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return townGetLayout() != nullptr && townState() == kTownStateMainMenu; }));
    EXPECT_EQ(dunFloorLoadAborted(), 1);
    // The abort mark is not part of the town's work and outlives the visit; left at 1 it would
    // carry over into later tests.
    dunFloorLoadSetAbort(0);
    EXPECT_EQ(growthGetState().GetHutCounter(), 9);
}

// The screen takes its decides only once the page in front is ready, so each press waits for that.
// In the roulette the first decide stops the value and the second accepts it as the target.
TEST_F(TownFrame, ARevengeTargetsTheValueTheRouletteShowedWhenDecideStoppedIt)
{
    GrowthState& growth = growthGetState();
    growth.SetNoticeKind(2);
    ASSERT_TRUE(enterTown(false, kTownStateFeverNotice));
    ASSERT_TRUE(framesUntil([] { return townFeverGetWork() != nullptr; }));
    EXPECT_EQ(town()->hideAll, 1);
    // Marked as shown when the screen opens, not when it closes.
    EXPECT_EQ(growth.GetNoticeFlag(), 1);
    // The hiding is asked for through hideAll and reaches the layout's parts when a frame runs.
    frame();
    EXPECT_NE(tiIsPartHidden(tiFindLayoutPart(townGetLayout(), "status")), 0) << "the town hides under it";
    ASSERT_TRUE(
        slowFramesUntil([] { return townFeverGetWork()->state == kFeverInformation && townFeverGetWork()->infoReady; }));
    press({kUsageReturn});
    ASSERT_TRUE(
        slowFramesUntil([] { return townFeverGetWork()->state == kFeverRoulette && townFeverGetWork()->slotReady; }));
    // The value changes from frame to frame; decide stops it where it shows.
    std::vector<int> values;
    // Twelve samples have to contain at least two different values, which tells a turning roulette
    // from one that stands still.
    for (int i = 0; i < 12; ++i) {
        frame();
        values.push_back(townFeverGetWork()->slotValue);
    }
    EXPECT_GT(std::set<int>(values.begin(), values.end()).size(), 1u);
    // Read between two frames, so it is the value on the screen when decide is pressed. A roulette
    // that took one more step before stopping would fail the comparison.
    const int shown = townFeverGetWork()->slotValue;
    press({kUsageReturn});
    EXPECT_EQ(townFeverGetWork()->slotValue, shown);
    press({kUsageReturn});
    EXPECT_EQ(growth.GetRevengeTarget(), shown);
    ASSERT_TRUE(framesUntil([] { return townFeverGetWork() == nullptr; }));
    ASSERT_TRUE(untilTownState(kTownStateMainMenu));
    EXPECT_EQ(town()->hideAll, 0);
}

// Checked twice: by opening the screen directly with a link of this test's own, and by letting a
// town day meet the same stored kind.
TEST_F(TownFrame, ANoticeOfNoKnownKindShowsNoScreenAndTheDayGoesOn)
{
    growthGetState().noticeKind = 7; // as a damaged save would hold it
    FeverLink link{};
    screenLinkPrepare(&link.link, nullptr);
    link.kind = 7;
    EXPECT_FALSE(townFeverAndRevengeOpen(&link));
    // A successful open clears this mark. Still being 1 shows that the kind was checked before the
    // link was touched.
    EXPECT_EQ(link.link.ready, 1) << "refused before anything happened";
    EXPECT_EQ(townFeverGetWork(), nullptr);
    ASSERT_TRUE(enterTown(false, kTownStateNotices));
    EXPECT_TRUE(untilTownState(kTownStateMainMenu));
    EXPECT_EQ(town()->hideAll, 0);
}

// ---- part 69 ---------------------------------------------------------------------------------------------

class TownEntrySave : public TownTest {
protected:
    void SetUp() override
    {
        TownTest::SetUp();
        // The part that the entry save goes on to, with or without a save; it has to be registered
        // before the shift.
        partRegisterEntry(88, nullptr);
        dbGetPartState()->depth = 0;
    }
    void TearDown() override
    {
        // Removed before the base class cleans up, so that the failing writes end with the test
        // that asked for them.
        platform::remoteStorageSetFaultHook(nullptr);
        TownTest::TearDown();
    }
    // Returning true makes a step fail. Step and name are ignored, so no retry can succeed.
    static bool failEveryWrite(platform::RemoteStorageStep, std::string_view) { return true; }
};

TEST_F(TownEntrySave, WithoutAPendingSaveThePartGoesOnInItsFirstFrame)
{
    progSetAutosavePending(0);
    partShift(kPartTownEntrySave, 0, nullptr);
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartTownEntrySave; }));
    // The wait above stops as soon as the part is current, so this single frame is the whole time
    // it has to move on.
    frame(); // the part's first frame
    EXPECT_EQ(partGetCurrent(), 88);
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr);
}

// Progress flag 0 is not set here, so the notice comes first and the write follows its answer. A
// result of 0 stands for success and the pending mark is cleared.
TEST_F(TownEntrySave, APendingSaveIsWrittenAfterItsNotice)
{
    progSetAutosavePending(1);
    progSetSaveSlot(4);
    partShift(kPartTownEntrySave, 0, nullptr);
    EXPECT_EQ(boxText(), "<391>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 88; }));
    EXPECT_EQ(progGetAutosavePending(), 0);
    EXPECT_EQ(smpGetResult(), 0);
}

TEST_F(TownEntrySave, ASaveThatKeepsFailingIsTriedThreeTimesAndStaysPending)
{
    progSetFlag(0); // no notice
    progSetAutosavePending(1);
    progSetSaveSlot(4);
    platform::remoteStorageSetFaultHook(failEveryWrite);
    std::vector<std::string> reports;
    // The sink is a lambda without captures and cannot reach a local variable, so it finds the
    // list through this static pointer.
    static std::vector<std::string>* sink = nullptr;
    sink = &reports;
    const DiagnosticSink previous = diagSetSink([](const char* text) { sink->push_back(text); });
    partShift(kPartTownEntrySave, 0, nullptr);
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 88; }));
    // Given back while the list still exists; a later report would otherwise be written into a
    // destroyed vector.
    diagSetSink(previous);
    // The part goes on to 88 in spite of the failure, so this mark is what keeps the save from
    // being forgotten.
    EXPECT_EQ(progGetAutosavePending(), 1) << "still to be saved";
    EXPECT_NE(smpGetResult(), 0);
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                            [](const std::string& r) { return r.find("failed 3 times") != std::string::npos; }));
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr);
}

} // namespace

namespace {

// Three cases: a file that does not exist, a load that runs out of time and one that works. The
// first two count as finished, so whoever waits for the animation is not held up for ever.
TEST_F(TownFrame, AnAnimationThatCannotBeHadIsReportedOnceAndCountsAsFinished)
{
    std::vector<std::string> reports;
    static std::vector<std::string>* sink = nullptr;
    sink = &reports;
    const DiagnosticSink previous = diagSetSink([](const char* text) { sink->push_back(text); });
    // Missing.
    TownAnimation missing{};
    townAnimationLoad(&missing, "/vorlanth/KV_GUI/none.CL3");
    EXPECT_TRUE(townAnimationReady(&missing));
    EXPECT_TRUE(townAnimationFinished(&missing));
    // Starting an animation that has no file is allowed and does nothing.
    townAnimationStart(&missing);
    EXPECT_EQ(missing.started, 0);
    // Still loading when the wait runs out (the load is asked for, and the
    // frame that would finish it never comes before the wait's last frame).
    TownAnimation late{};
    townAnimationLoad(&late, "/vorlanth/KV_GUI/rest.CL3");
    ASSERT_NE(late.file, nullptr);
    // One short of the limit, so the next readiness check is the last one allowed. No frame runs
    // in between, and the load cannot finish on its own.
    late.waited = kWaitLimitFrames - 1;
    EXPECT_TRUE(townAnimationReady(&late));
    EXPECT_TRUE(townAnimationFinished(&late));
    townAnimationRelease(&late);
    // A real one finishes when its animation says so.
    TownAnimation rest{};
    townAnimationLoad(&rest, "/vorlanth/KV_GUI/rest.CL3");
    ASSERT_TRUE(framesUntil([&] { return townAnimationReady(&rest); }));
    townAnimationStart(&rest);
    // Being loaded is not being finished: here the answer depends on the animation having played
    // to its end.
    EXPECT_FALSE(townAnimationFinished(&rest));
    EXPECT_TRUE(framesUntil([&] { return townAnimationFinished(&rest); }));
    townAnimationRelease(&rest);
    diagSetSink(previous);
    // One report for the missing file and one for the late load. Each was asked for both readiness
    // and finish, so a report for every question would give more than two.
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const std::string& r) { return r.find("counts as finished") != std::string::npos; }),
              2);
}

} // namespace

namespace {

// The link as the opener's onClose saw it, and how often it was called.
struct CloseSeen {
    int calls = 0;
    std::uint8_t open = 0, done = 0;
};
// Global because the close callback captures nothing and can only write to static storage.
CloseSeen g_closeSeen;
// Global for the same reason: the callback reads the link while the screen is closing.
ValleyHutLink g_hutLink{};

// A link opens a screen only when it is ready and not open. Opening uses up the readiness, and
// closing calls the opener before open and done change, so the callback still sees the link as it
// was while the screen was up.
TEST_F(TownFrame, AScreensEntryKeepsTheLinkRulesAndItsCloseCallsTheOpenerFirst)
{
    progSetFlag(379);
    // Not ready, or open already: nothing happens.
    g_hutLink = ValleyHutLink{};
    // A zeroed link has not been prepared, so it is refused.
    EXPECT_FALSE(valleyHutOpen(&g_hutLink));
    g_hutLink.link.ready = 1;
    g_hutLink.link.open = 1;
    EXPECT_FALSE(valleyHutOpen(&g_hutLink));
    EXPECT_EQ(valleyHutGetWork(), nullptr);
    // A refused open leaves the link as it was.
    EXPECT_EQ(g_hutLink.link.ready, 1);

    g_closeSeen = CloseSeen{};
    // The link still carries the open mark set by hand above; preparing it has to clear that mark
    // as well, or the next open would be refused.
    screenLinkPrepare(&g_hutLink.link, [] {
        ++g_closeSeen.calls;
        g_closeSeen.open = g_hutLink.link.open;
        g_closeSeen.done = g_hutLink.link.done;
    });
    ASSERT_TRUE(valleyHutOpen(&g_hutLink));
    EXPECT_EQ(g_hutLink.link.open, 1);
    EXPECT_EQ(g_hutLink.link.ready, 0);
    EXPECT_FALSE(valleyHutOpen(&g_hutLink)) << "one open a preparation";
    ASSERT_TRUE(framesUntil([] { return valleyHutGetWork() != nullptr && valleyHutGetWork()->frames > 2; }));
    press({kUsageBackspace});
    // The done mark is set after the callback has run, so the values noted by the callback can be
    // read once this wait ends.
    ASSERT_TRUE(framesUntil([] { return g_hutLink.link.done == 1; }));
    EXPECT_EQ(g_closeSeen.calls, 1);
    EXPECT_EQ(g_closeSeen.open, 1) << "before the link changed";
    EXPECT_EQ(g_closeSeen.done, 0);
    EXPECT_EQ(g_hutLink.link.open, 0);
    // Closing does not make the link ready again; another open needs another preparation.
    EXPECT_EQ(g_hutLink.link.ready, 0);
    // Some more frames, to catch a second call made after the screen has closed.
    frames(3);
    EXPECT_EQ(g_closeSeen.calls, 1) << "exactly once";
    // Leaving the hut without a trip asks for the floor load to be aborted; the mark is taken back
    // for the tests that follow.
    dunFloorLoadSetAbort(0);
}

} // namespace
