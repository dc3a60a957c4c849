/*
 * Checks how a town event is listed, validated, chosen, started and finished. Loaded rows are
 * sorted into one list per category. Unless an event is already pending, townEventChoose makes a
 * chance roll, tries the story list (category 5), then categories 4, 1, 2 and 3, and starts the
 * row it settles on, which stays pending until townEventFinish ends it. The tests feed queueDraws
 * in that order, so a changed number or order of draws shifts what each value decides. Progress,
 * run, wallet and picker state is shared, so the fixture resets it before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/FloorTableWriter.h"
#include "support/GameModeBits.h"
#include "support/GrowthTableWriter.h"
#include "support/PresentationRecorder.h"
#include "support/RandomDraws.h"
#include "support/RequestEventArchive.h"
#include "support/StoreRecorder.h"
#include "support/TuningParamTable.h"

using namespace testsupport;

namespace {

// The town events on file: kind 7, ids 40 and 51, each setting a flag of its own.
constexpr int kEventFlag40 = 3040;
constexpr int kEventFlag51 = 3051;

// Returns the outcome instead of asserting, so that SetUp can stop the test with ASSERT_TRUE when
// the archive cannot be mounted.
bool mountTownEvents()
{
    return mountRequestEvents({{7, 40, EvtWriter().op(kHvStart).op(kHvFlagOn, {kEventFlag40}).end().build()},
                               {7, 51, EvtWriter().op(kHvStart).op(kHvFlagOn, {kEventFlag51}).end().build()}});
}

class TownEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountTownEvents());
        reqEveClose();
        mgsRandTestSeed(5);
        gameModeReset();
        // Parameter 217 is category 4's chance of 40 and 220 is category 1's chance of 10; the
        // draws in the tests are picked just below or at such limits. 330 and 331 feed the floor
        // rule tested last.
        ASSERT_TRUE(loadTuningParams({{217, 40.0f}, {218, 30.0f}, {219, 20.0f}, {220, 10.0f}, {330, 10.0f},
                                      {331, 4.0f}}));
        progReset();
        runReset();
        walletReset();
        townEventReset();
        // A skipNext left at 1 would end the first choice of the next test before it draws
        // anything.
        townEventGetPicker().skipNext = 0;
        townEventSetChance(100);
        *chrGetPlayer() = PC_CHR{};
        chrGetPlayer()->SetChrId(1);
    }
    void TearDown() override
    {
        // Drops the test's hold on the random numbers and closes the request event, so neither
        // reaches the next test.
        mgsRandTestReset();
        reqEveClose();
    }

    // Loads the table and rebuilds the lists, since a choice draws from the lists and not from the
    // table itself. Flags or a character that affect listing must be set before this call or be
    // followed by another townEventBuildLists. A failed ASSERT_TRUE leaves this helper but not the
    // test that called it.
    static void load(const std::vector<TownEventFields>& rows)
    {
        std::vector<std::uint8_t> file = townEventFile(rows);
        ASSERT_TRUE(townEventLoad(file.data(), static_cast<std::int32_t>(file.size())));
        townEventBuildLists();
    }

    // The event id of the pending row, not its row number; -1 means that nothing is pending.
    static int pending() { return townEventGetPicker().pendingId; }

    // A member, so it records from before SetUp until the fixture is destroyed.
    ScopedStoreRecorder store;
};

} // namespace

TEST_F(TownEventTest, ListsFollowTheTableAndItsMarks)
{
    // Rows 0 to 4 cover the marks one by one and combined; the 55 rows added below take numbers 5
    // to 59 and overfill category 3.
    std::vector<TownEventFields> rows = {
        {.category = 1, .eventId = 10},
        {.category = 2, .eventId = 11, .forChr11 = 1},
        {.category = 1, .eventId = 12, .needsFlag465 = 1},
        {.category = 6, .eventId = 13},
        {.category = 1, .eventId = 14, .needsFlag465 = 1, .forChr11 = 1},
    };
    for (int i = 0; i < 55; ++i)
        rows.push_back({.category = 3, .eventId = static_cast<std::uint16_t>(100 + i)});
    load(rows);
    // Just row 0 counts for category 1: rows 2 and 4 wait for flag 465. The mark for character 11
    // does not hide row 1 from character 1, so category 2 has its row.
    EXPECT_EQ(townEventListLength(1), 1);
    EXPECT_EQ(townEventListLength(2), 1);
    EXPECT_EQ(townEventListLength(3), 50); // a list keeps its first 50 rows
    // List position 49 is the 50th row of category 3, with event id 100 + 49 = 149. A position
    // past the end gives -1.
    EXPECT_EQ(townEventGetRow(townEventListRow(3, 49)).eventId, 149);
    EXPECT_EQ(townEventListRow(3, 50), -1);

    progSetFlag(465);
    // The lists are a snapshot, so a changed flag or character shows after a rebuild. Rows 0, 2
    // and 4 are now listed.
    townEventBuildLists();
    EXPECT_EQ(townEventListLength(1), 3);

    chrGetPlayer()->SetChrId(11);
    townEventBuildLists();
    EXPECT_EQ(townEventListLength(1), 1);
    // The list stores table row numbers: row 4 is the one category 1 row marked for character 11.
    EXPECT_EQ(townEventListRow(1, 0), 4);
    EXPECT_EQ(townEventListLength(2), 1);
    EXPECT_EQ(townEventListLength(3), 0);

    // Character 11 is never given a row not marked for it, even queued.
    townEventQueue(0);
    EXPECT_EQ(pending(), -1);
    // The argument is a table row, while pending() answers with that row's event id, 11.
    townEventQueue(1);
    EXPECT_EQ(pending(), 11);
    townEventQueue(4); // something is pending already
    EXPECT_EQ(pending(), 11);

    std::vector<std::uint8_t> cut(103);
    EXPECT_FALSE(townEventLoad(cut.data(), 103));
    EXPECT_FALSE(townEventLoad(nullptr, 104));
    // Both refused loads leave the earlier table in place: 5 + 55 = 60 rows.
    EXPECT_EQ(townEventGetCount(), 60);
}

TEST_F(TownEventTest, ConditionCodes)
{
    // Pairs a condition code with the progress it is tested against. arrange runs after progReset,
    // so a case states all the flags it needs.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int code;
        bool met;
    };
    // Code 0 asks for nothing. Codes 99 to 102 look at game flags, while 5 and 8 look at the state
    // of the character with that number: 8 is met at state 1, but 5 is met at state 4.
    const Case cases[] = {
        {"none", [] {}, 0, true},
        {"99 needs flag 20 without 206", [] { progSetFlag(20); }, 99, true},
        {"99 with 206", [] { progSetFlag(20); progSetFlag(206); }, 99, false},
        {"100", [] { progSetFlag(22); }, 100, true},
        {"100 unset", [] {}, 100, false},
        {"101", [] { progSetFlag(390); }, 101, true},
        {"102", [] { progSetFlag(20); }, 102, true},
        {"8 at state 1", [] { progSetCharaFlag(8, 1); }, 8, true},
        {"8 at state 4", [] { progSetCharaFlag(8, 4); }, 8, false},
        {"8 at state 2", [] { progSetCharaFlag(8, 2); }, 8, false},
        {"5 at state 4", [] { progSetCharaFlag(5, 4); }, 5, true},
        {"5 at state 2", [] { progSetCharaFlag(5, 2); }, 5, false},
        {"5 at state 0", [] {}, 5, false},
        {"200 past the characters", [] {}, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progReset();
        c.arrange();
        EXPECT_EQ(townEventCondition(c.code), c.met);
    }
}

TEST_F(TownEventTest, ValidationTestsConditionsActivityAndMoney)
{
    // Bit n of activityMask allows activity n, so 0b0100 admits activity 2 and refuses 1. Row 1
    // has two conditions, to show which one counts; rows 2 and 3 start runs and differ in their
    // codes.
    load({
        {.code = 1, .category = 1, .activityMask = 0b0100, .conditionA = 100, .eventId = 30},
        {.code = 2, .category = 1, .conditionA = 100, .conditionB = 101, .eventId = 31},
        {.code = 65, .category = 1, .startsRun = 1, .eventId = 32, .runFloor = 7, .money = 500},
        {.code = 66, .category = 1, .conditionB = 101, .startsRun = 1, .eventId = 33},
    });
    struct Case {
        const char* what;
        int row;
        int activity;
        std::vector<int> flags;
        std::int64_t money;
        bool valid;
    };
    // A nonzero condition B replaces A instead of adding to it: row 1 is valid with flag 390 alone
    // and not with flag 22 alone. The money limit is inclusive, so 500 is enough for 500.
    const Case cases[] = {
        {"A met, activity 2 allowed", 0, 2, {22}, 0, true},
        {"A met, activity 1 not allowed", 0, 1, {22}, 0, false},
        {"A not met", 0, 2, {}, 0, false},
        {"A met but B decides", 1, 0, {22}, 0, false},
        {"B decides even when A fails", 1, 0, {390}, 0, true},
        {"B alone", 3, 0, {390}, 0, true},
        {"B alone not met", 3, 0, {}, 0, false},
        {"money short", 2, 3, {}, 499, false},
        {"money enough", 2, 3, {}, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progReset();
        for (int n : c.flags)
            progSetFlag(n);
        getMoneyCounter()->Set(c.money);
        townEventReset();
        // Validation reads the activity from the picker, so it is set after townEventReset and
        // before the call.
        townEventGetPicker().activity = static_cast<std::uint16_t>(c.activity);
        EXPECT_EQ(townEventValidate(c.row), c.valid);
        // Validating is not a pure test: a valid row becomes the pending event, and an invalid one
        // leaves -1.
        EXPECT_EQ(pending(), c.valid ? townEventGetRow(c.row).eventId : -1);
    }
    // A run: the floor is kept and the dungeon kind is 3 for code 65, else 4.
    EXPECT_EQ(townEventGetPicker().startRun, 1);
    EXPECT_EQ(townEventGetPicker().runFloor, 7);
    EXPECT_EQ(runGetDungeonKind(), 3);
    townEventReset();
    progSetFlag(390);
    ASSERT_TRUE(townEventValidate(3));
    EXPECT_EQ(runGetDungeonKind(), 4);
}

TEST_F(TownEventTest, ChoosingStartsTheEventAndItsRun)
{
    // No runFloor is given, so the start floor has to come from the floor progress. Code 5 is not
    // 65, which makes the dungeon kind 4.
    load({{.code = 5, .category = 1, .startsRun = 1, .eventId = 40}});
    PresentationRecorder shown;
    // The run's start floor comes from the floor progress: kind 4 starts on floor 12.
    FloorProgressPlan floors;
    floors.kind4 = {12};
    const std::vector<std::uint8_t> progress = floorProgressFile(floors);
    ASSERT_TRUE(dunLoadFloorProgress(progress.data(), static_cast<std::int32_t>(progress.size())));
    runSetTrainCount(2);
    // The chance roll, category 4's roll (not below 40), category 1's (below 10), the row.
    queueDraws({{37, 1}, {50, 0}, {9, 0}, {0, 0}});
    ASSERT_TRUE(townEventChoose(1));
    EXPECT_EQ(shown.lines(), std::vector<std::string>{"se 17"});
    EXPECT_EQ(reqEveGetRequest().kind, 7);
    EXPECT_EQ(reqEveGetRequest().id, 40);
    // The growth word keeps the id of the event started last; it outlives the finish and blocks
    // the repeat below.
    EXPECT_EQ(progGetGrowthWord(), 40);
    EXPECT_EQ(runGetTrainCount(), 3);
    EXPECT_EQ(runGetStartFloorId(), 12);
    EXPECT_EQ(runGetEntryPoint(), 0);
    EXPECT_EQ(townEventGetPicker().picks[0], 0);
    EXPECT_EQ(townEventGetPicker().activity, 1);

    // Pending and started last: it does not start again until it finishes.
    // It runs while its file loads and in the frame it closes.
    EXPECT_FALSE(townEventChoose(1));
    EXPECT_EQ(townEventFinish(), 0);
    // Completes the file load. The next finish call still answers 0 although the event has already
    // set its flag, and the one after that answers 1.
    pumpFiles();
    EXPECT_EQ(townEventFinish(), 0);
    EXPECT_TRUE(progTestFlag(kEventFlag40));
    EXPECT_EQ(townEventFinish(), 1);
    EXPECT_EQ(pending(), -1);
    EXPECT_EQ(townEventGetPicker().picks[0], -1);
    // The three answers are 0 while the event runs, 1 on the call that ends it and 2 when nothing
    // is pending.
    EXPECT_EQ(townEventFinish(), 2);

    // The last started event is not drawn again in categories 1 to 3.
    queueDraws({{1, 1}, {50, 0}, {0, 0}, {0, 0}});
    EXPECT_FALSE(townEventChoose(1));
    EXPECT_EQ(pending(), -1);
}

TEST_F(TownEventTest, AnEventPendingFromTrainingStartsEvenWithChanceZero)
{
    load({{.category = 1, .eventId = 50}, {.category = 1, .eventId = 51}});
    townEventSetChance(0);
    // The roll must not exceed the chance: 1 is above 0 here, while 37 passed against 100 in the
    // test before.
    queueDraws({{1, 1}}); // the lowest roll is still above a chance of 0
    EXPECT_FALSE(townEventChoose(0));
    townEventQueue(1);
    // A pending event needs no roll, so it starts although the chance is still 0. Row 1 is event
    // 51.
    ASSERT_TRUE(townEventChoose(0));
    EXPECT_EQ(reqEveGetRequest().kind, 7);
    EXPECT_EQ(reqEveGetRequest().id, 51);
    EXPECT_EQ(runGetTrainCount(), 0); // not a run

    testsupport::setGameModeBit(52, true);
    townEventSetChance(0);
    // Mode bit 52 overrides the argument: a chance of 0 is stored as 100.
    EXPECT_EQ(townEventGetPicker().chance, 100);
    testsupport::setGameModeBit(23, true);
    EXPECT_FALSE(townEventChoose(0));
    testsupport::setGameModeBit(23, false);
    EXPECT_FALSE(townEventChoose(4));
}

TEST_F(TownEventTest, CategoryFourHappensOncePerGame)
{
    load({{.code = 70, .category = 4, .eventId = 60}, {.code = 112, .category = 4, .eventId = 61}});
    // 39 is below category 4's chance of 40, and the last draw picks list position 0, the row with
    // code 70.
    queueDraws({{1, 1}, {39, 0}, {0, 0}});
    ASSERT_TRUE(townEventChoose(0));
    EXPECT_TRUE(progIdListContains(70));
    // Ends the started event, so that the next choice draws anew instead of finding one pending.
    townEventFinish();

    // Category 4 is drawn and its row refused, so the choice goes on to the other three
    // categories. They make their rolls even though their lists are empty, which is what the three
    // values of 100 are for.
    queueDraws({{1, 1}, {0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 0}});
    EXPECT_FALSE(townEventChoose(0)); // drawn again, already in the list
    // The row draw of 1 picks code 112, which a clear state of 1 holds back. The same row starts
    // at the end, once the state is 0.
    queueDraws({{1, 1}, {39, 0}, {1, 0}});
    progSetClearState(1);
    EXPECT_FALSE(townEventChoose(0)); // codes 111..115 wait for a game not cleared
    progSetClearState(0);
    queueDraws({{1, 1}, {40, 0}, {100, 0}, {100, 0}, {100, 0}});
    EXPECT_FALSE(townEventChoose(0)); // 40 is not below the chance of 40
    queueDraws({{1, 1}, {0, 0}, {1, 0}});
    ASSERT_TRUE(townEventChoose(0));
    EXPECT_EQ(pending(), 61);
    EXPECT_TRUE(progIdListContains(112));
}

TEST_F(TownEventTest, CategoryTwoAndThreeCodes)
{
    load({{.code = 64, .category = 2, .eventId = 70},
          {.code = 12, .category = 2, .eventId = 71},
          {.code = 3, .category = 3, .eventId = 72}});
    // Code 64: the next choice ends at once without drawing anything.
    queueDraws({{1, 1}, {100, 0}, {100, 0}, {0, 0}, {0, 0}});
    ASSERT_TRUE(townEventChoose(0));
    EXPECT_EQ(townEventGetPicker().GetSkipNext(), 1);
    townEventFinish();
    queueDraws({{1, 1}, {100, 0}, {100, 0}, {0, 0}, {1, 0}});
    // The skip is spent by this one call: it returns false and sets the mark back to 0.
    EXPECT_FALSE(townEventChoose(0));
    EXPECT_EQ(townEventGetPicker().GetSkipNext(), 0);
    ASSERT_TRUE(townEventChoose(0)); // the queued draws are still there
    // The untouched draws now pick list position 1 of category 2, whose code 12 becomes the
    // special code.
    EXPECT_EQ(townEventGetPicker().GetSpecial(), 12);
    townEventFinish();

    // Code 3 in category 3 needs game flag 15 and then is the special code.
    townEventGetPicker().SetSpecial(0);
    queueDraws({{1, 1}, {100, 0}, {100, 0}, {100, 0}, {0, 0}, {0, 0}});
    EXPECT_FALSE(townEventChoose(0));
    progSetFlag(15);
    // The refused attempt used up its draws, so the same six are queued again: chance, categories
    // 4, 1 and 2 failing, category 3 passing, and its row.
    queueDraws({{1, 1}, {100, 0}, {100, 0}, {100, 0}, {0, 0}, {0, 0}});
    ASSERT_TRUE(townEventChoose(0));
    EXPECT_EQ(pending(), 72);
    EXPECT_EQ(townEventGetPicker().GetSpecial(), 3);
}

TEST_F(TownEventTest, SystemFlag53ForcesOneCategory)
{
    // Event 81 has story code 0 and is passed over in the first choice. It starts in the second,
    // where its list is the forced one.
    load({{.category = 2, .eventId = 80}, {.code = 0, .category = 5, .eventId = 81}});
    testsupport::setGameModeBit(53, true);
    // The forced category is modeByte + 1: 1 gives category 2 and 4 gives category 5.
    gameModeGet().modeByte = 1; // category 2
    // Chance, the story row (not forced), then categories 4 and 1 at chance
    // 0, category 2 at 100, and its row.
    queueDraws({{1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    ASSERT_TRUE(townEventChoose(0));
    EXPECT_EQ(pending(), 80);
    townEventFinish();
    gameModeGet().modeByte = 4; // the story list
    // The story list is tried before the category rolls, so two draws are enough: the chance and
    // the row.
    queueDraws({{1, 1}, {0, 0}});
    ASSERT_TRUE(townEventChoose(0));
    EXPECT_EQ(pending(), 81);
}

TEST_F(TownEventTest, StoryEventsByCode)
{
    struct Case {
        const char* what;
        int code;
        int activity;
        std::function<void()> arrange;
        bool starts;
    };
    auto flags = [](std::initializer_list<int> numbers) {
        for (int n : numbers)
            progSetFlag(n);
    };
    // Sets one state for a range of characters, both ends included. States 2 to 9 therefore leave
    // character 10 at 0, which is enough to fail code 99.
    auto states = [](int first, int last, int value) {
        for (int c = first; c <= last; ++c)
            progSetCharaFlag(c, value);
    };
    // Code 99 needs clear data, flags 207 to 215 and nonzero states for characters 2 to 10, with
    // flag 321 unset. Codes 108 and 110 each have a flag that rules them out, 230 and 206, and 230
    // is in turn what code 109 asks for. Codes 100 and 101 go by the activity instead.
    const Case cases[] = {
        {"99 all met", 99, 0, [&] { progSetClearState(2); flags({207, 208, 209, 210, 211, 212, 213, 214, 215}); states(2, 10, 1); }, true},
        {"99 flag 321", 99, 0, [&] { progSetClearState(2); flags({207, 208, 209, 210, 211, 212, 213, 214, 215, 321}); states(2, 10, 1); }, false},
        {"99 a state at 0", 99, 0, [&] { progSetClearState(2); flags({207, 208, 209, 210, 211, 212, 213, 214, 215}); states(2, 9, 1); }, false},
        {"99 no clear data", 99, 0, [&] { flags({207, 208, 209, 210, 211, 212, 213, 214, 215}); states(2, 10, 1); }, false},
        {"100 activity 3", 100, 3, [] {}, true},
        {"101 activity 2", 101, 2, [] {}, false},
        {"102 state 1 and hurt", 102, 0, [] { progSetCharaFlag(8, 1); chrGetPlayer()->SetCondition(3, 1); }, true},
        {"102 condition 5 is no hurt", 102, 0, [] { progSetCharaFlag(8, 1); chrGetPlayer()->SetCondition(5, 1); }, false},
        {"107", 107, 0, [&] { flags({390}); progSetCharaFlag(9, 2); }, true},
        {"107 state 3", 107, 0, [&] { flags({390}); progSetCharaFlag(9, 3); }, false},
        {"108", 108, 0, [&] { flags({229, 390}); }, true},
        {"108 flag 230", 108, 0, [&] { flags({229, 390, 230}); }, false},
        {"109", 109, 0, [&] { flags({230, 390}); }, true},
        {"110", 110, 0, [&] { flags({231, 390, 20}); }, true},
        {"110 flag 206", 110, 0, [&] { flags({231, 390, 20, 206}); }, false},
        {"another code", 55, 0, [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progReset();
        townEventReset();
        // Conditions sit on the player object and not in the progress, so the hurt of one case has
        // to be removed separately before the next.
        for (int n = 0; n < PC_CHR::kConditions; ++n)
            chrGetPlayer()->ClearCondition(n);
        // Money and conditions do not matter for story rows.
        load({{.code = static_cast<std::uint16_t>(c.code), .category = 5, .activityMask = 0, .conditionA = 100,
               .eventId = 90, .money = 1000}});
        c.arrange();
        // The second draw picks the single story row. The four values of 100 fail categories 4, 1,
        // 2 and 3, so a refused story row leaves nothing else to start.
        queueDraws({{1, 1}, {0, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 0}});
        EXPECT_EQ(townEventChoose(c.activity), c.starts);
    }
    // The story event started last is not drawn again.
    progReset();
    load({{.code = 100, .category = 5, .eventId = 90}});
    // Marks event 90 as started last. Activity 3 would otherwise let code 100 start, as in the
    // table above.
    progSetGrowthWord(90);
    townEventReset();
    queueDraws({{1, 1}, {0, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 0}});
    EXPECT_FALSE(townEventChoose(3));
}

TEST_F(TownEventTest, FinishingEvent108RunsItsAchievement)
{
    load({{.code = 108, .category = 1, .eventId = 108}});
    townEventQueue(0);
    ASSERT_TRUE(townEventChoose(0));
    // Event 108 is not one of the two mounted files, so the first call already answers 1, without
    // the zeros event 40 gave while loading.
    EXPECT_EQ(townEventFinish(), 1);
    EXPECT_EQ(store.queued, std::vector<int>{6});
}

TEST_F(TownEventTest, EventRunsGoDeeperWithTheLevel)
{
    struct Case {
        int kind, id, floor, level, param330;
        int result;
    };
    // The floors added are the level divided by parameter 330, rounded down: 25 / 10 = 2, so 10
    // becomes 12. Level 99 would give 9, but with parameter 331 at 4 just 3 are added. Event 90
    // and dungeon kind 3 fall outside the rule.
    const Case cases[] = {
        {4, 84, 10, 25, 10, 12}, {4, 89, 10, 99, 10, 13}, {4, 90, 10, 99, 10, 10}, {3, 84, 10, 99, 10, 10},
        {4, 84, 10, 5, 10, 10},  {4, 84, 10, 99, 0, 10}, // a step of 0 floors leaves the floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " level " << c.level << " step " << c.param330);
        ASSERT_TRUE(loadTuningParams({{330, float(c.param330)}, {331, 4.0f}}));
        runSetDungeonKind(c.kind);
        progSetLevel(c.level);
        EXPECT_EQ(townEventFloor(c.id, c.floor), c.result);
    }

    // A run event with a floor of its own goes through the rule.
    ASSERT_TRUE(loadTuningParams({{220, 100.0f}, {330, 10.0f}, {331, 4.0f}}));
    progSetLevel(30);
    load({{.code = 9, .category = 1, .startsRun = 1, .eventId = 85, .runFloor = 20}});
    queueDraws({{1, 1}, {0, 0}, {0, 0}, {0, 0}});
    ASSERT_TRUE(townEventChoose(0));
    // Level 30 / 10 adds 3 floors to the row's own 20. Code 9 gives dungeon kind 4, which the rule
    // needs.
    EXPECT_EQ(runGetStartFloorId(), 23);
}
