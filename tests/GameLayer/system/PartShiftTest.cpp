// The part shift: which ids are entered and how, the stack's growth and its
// roots, events turning a shift into the event part, returns, and refusals
// that take back only their own push.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/PartShift.h"

namespace {

// One recorded entry call. The defaulted comparison covers all three fields, so tests that compare
// whole lists of these also catch a wrong argument or object.
struct Entered {
    int part;
    std::int32_t arg;
    void* object;
    bool operator==(const Entered&) const = default;
};

// The registry and the hook take plain functions, which cannot capture a fixture, so the recorders
// share these globals. SetUp must put them back before each test; g_eventRecord is used only for
// its address.
std::vector<Entered> g_entered;
bool g_answer = true;
std::set<int> g_eventParts; // facilities where an event waits
int g_eventRecord = 0;
std::vector<int> g_hookAsked;

// An entry is called with an argument and an object but not with its part id, so each id gets its
// own instance that knows its number. The return value is whatever g_answer holds at that moment.
template <int Part>
bool recordEntry(std::int32_t arg, void* object)
{
    g_entered.push_back({Part, arg, object});
    return g_answer;
}

bool recordContentsReceive(std::int32_t arg, void* object)
{
    // -5 cannot be mistaken for one of the ids registered with recordEntry, which run from 0 to
    // 89.
    g_entered.push_back({-5, arg, object});
    return true;
}

// Notes each question before answering, so a test can check that the hook was not asked as well as
// what it said. Null means no event waits.
void* eventHook(std::int32_t part)
{
    g_hookAsked.push_back(part);
    return g_eventParts.count(part) != 0 ? &g_eventRecord : nullptr;
}

template <std::size_t... Parts>
void registerAll(std::index_sequence<Parts...>)
{
    (partRegisterEntry(static_cast<int>(Parts), &recordEntry<static_cast<int>(Parts)>), ...);
}

class PartShift : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A database left by an earlier test is dropped first, so each test starts with a fresh
        // part stack and cleared system flags.
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        dbCoreSetup();
        partResetRegistry();
        registerAll(std::make_index_sequence<90>());
        partSetEventHook(eventHook);
        partSetContentsReceiveEntry(recordContentsReceive);
        gameModeReset();
        g_entered.clear();
        g_hookAsked.clear();
        g_eventParts.clear();
        g_answer = true;
    }
    void TearDown() override
    {
        partResetRegistry();
        dbCoreRelease();
    }

    // Valid only while the database exists; after dbCoreRelease a test has to use the part
    // functions instead.
    static PartStack& stack() { return *dbGetPartState(); }
    static std::vector<int> stackIds()
    {
        std::vector<int> ids;
        // depth is the index of the top entry, not a count, so a stack at depth 0 still yields one
        // id.
        for (int i = 0; i <= stack().depth; ++i)
            ids.push_back(stack().stack[i]);
        return ids;
    }
    static std::vector<int> enteredParts()
    {
        std::vector<int> parts;
        for (const Entered& e : g_entered)
            parts.push_back(e.part);
        return parts;
    }
};

TEST_F(PartShift, TheDispatcherEntersExactlyTheListedIds)
{
    const std::set<int> refused = {0, 1, 8, 14, 17, 23, 24, 25, 29, 30, 31, 37, 45, 46};
    const std::set<int> startNothing = {52, 53, 54, 55, 68};
    // The range runs past both ends of 2 to 89 and beyond 255, so an id cut to one byte would show
    // up as wrongly accepted.
    for (int part = -3; part < 260; ++part) {
        bool listed = part >= 2 && part <= 89 && refused.count(part) == 0;
        EXPECT_EQ(partIsEnterable(part), listed) << part;
        g_entered.clear();
        bool result = partShiftMain(part, 0, nullptr);
        EXPECT_EQ(result, listed) << part;
        // These ids record no entry, or record that of another part: 5 and 63 to 65 lead on to a
        // different one. Their result has already been checked above.
        if (!listed || startNothing.count(part) != 0 || part == 5 || (part >= 63 && part <= 65))
            continue;
        EXPECT_EQ(enteredParts(), std::vector<int>{part}) << part;
    }
}

TEST_F(PartShift, AnEntryAnswersForTheShiftOnlyWhereItsResultCounts)
{
    g_answer = false;
    // Entries whose own answer is the shift's result, and some that always answer true.
    for (int part : {4, 7, 9, 12, 18, 22, 32, 36, 38, 39, 40, 41, 48, 49, 70})
        EXPECT_FALSE(partShiftMain(part, 0, nullptr)) << part;
    for (int part : {2, 3, 6, 10, 13, 26, 42, 47, 50, 56, 60, 61, 69, 71, 80, 89})
        EXPECT_TRUE(partShiftMain(part, 0, nullptr)) << part;
}

TEST_F(PartShift, RootsResetTheStackAndOtherIdsArePushed)
{
    for (int part : {80, 81, 83, 70})
        ASSERT_TRUE(partShift(part, 0, nullptr));
    // The 0 at the bottom is the fresh stack's own first entry: the first push goes above it, to
    // index 1.
    EXPECT_EQ(stackIds(), (std::vector<int>{0, 80, 81, 83, 70}));
    EXPECT_EQ(partGetCurrent(), 70);
    EXPECT_EQ(partGetPrevious(), 83);

    // 3 after any history, and 33 (the world map), forget the way back.
    ASSERT_TRUE(partShift(3, 0, nullptr));
    EXPECT_EQ(stack().depth, 0);
    EXPECT_EQ(stack().stack[0], 3);
    EXPECT_EQ(partGetPrevious(), 0);
    partShift(80, 0, nullptr);
    ASSERT_TRUE(partShift(33, 0, nullptr));
    EXPECT_EQ(stackIds(), std::vector<int>{33});
}

TEST_F(PartShift, AReturnEntersThePartBelowWithoutAskingTheEventHook)
{
    // 3 resets the stack to depth 0 and the four others are pushed, which gives depth 4.
    for (int part : {3, 60, 61, 80, 81})
        partShift(part, 0, nullptr);
    ASSERT_EQ(stack().depth, 4);
    ASSERT_TRUE(partShift(80, 0, nullptr));
    EXPECT_EQ(stack().depth, 5);
    EXPECT_EQ(stack().stack[5], 80);

    g_entered.clear();
    g_hookAsked.clear();
    ASSERT_TRUE(partReturn());
    EXPECT_EQ(stack().depth, 4);
    EXPECT_EQ(g_entered, (std::vector<Entered>{{81, 0, nullptr}}));
    EXPECT_TRUE(g_hookAsked.empty());
}

TEST_F(PartShift, TheHundredthAndLaterPushesOverwriteTheTopEntry)
{
    partShift(3, 0, nullptr);
    // Pushes 1 to 99 fill the indices 1 to 99. The hundredth writes 80 over index 99 and the last
    // writes 81 there, while index 98 keeps its 80: nothing slides down.
    for (int i = 0; i < 101; ++i)
        partShift(i == 100 ? 81 : 80, 0, nullptr);
    EXPECT_EQ(stack().depth, 99);
    EXPECT_EQ(stack().stack[99], 81);
    EXPECT_EQ(stack().stack[98], 80);
    EXPECT_EQ(stack().stack[0], 3);
}

TEST_F(PartShift, AWaitingEventPutsTheEventPartAboveTheFacility)
{
    partShift(3, 0, nullptr);
    partShift(34, 0, nullptr);
    g_eventParts = {10};
    g_entered.clear();
    g_hookAsked.clear();
    ASSERT_TRUE(partShift(10, 5, nullptr));
    EXPECT_EQ(stackIds(), (std::vector<int>{3, 34, 10, 40}));
    // The facility itself is not entered yet, and the 5 meant for it is not handed on: the event
    // part gets 0 and the hook's record.
    EXPECT_EQ(g_entered, (std::vector<Entered>{{40, 0, &g_eventRecord}}));
    EXPECT_EQ(g_hookAsked, (std::vector<int>{10}));

    // The event's return enters the facility, and the hook is not asked again.
    g_entered.clear();
    ASSERT_TRUE(partReturn());
    EXPECT_EQ(g_entered, (std::vector<Entered>{{10, 0, nullptr}}));
    EXPECT_EQ(g_hookAsked, (std::vector<int>{10}));
}

TEST_F(PartShift, EventDoorsLeadToTheEventAndAReturnPassesOverThem)
{
    partShift(3, 0, nullptr);
    partShift(34, 0, nullptr);
    // The dispatcher refuses 24 when asked directly, so this shift succeeds only because an event
    // waits there.
    g_eventParts = {24};
    ASSERT_TRUE(partShift(24, 0, nullptr));
    EXPECT_EQ(stackIds(), (std::vector<int>{3, 34, 24, 40}));

    // 24 has no part of its own: the event's return goes on to the part below it.
    g_entered.clear();
    ASSERT_TRUE(partReturn());
    EXPECT_EQ(g_entered, (std::vector<Entered>{{34, 0, nullptr}}));
    EXPECT_EQ(partGetCurrent(), 34);
    EXPECT_TRUE(partIsShiftFlagSet());
}

TEST_F(PartShift, ARefusedShiftTakesBackItsPushAndNothingElse)
{
    partShift(3, 0, nullptr);
    partShift(80, 0, nullptr);
    partShift(81, 0, nullptr);
    const std::vector<int> before = stackIds();
    for (int part : {8, 25, 90, 255, 1000, -1}) {
        g_entered.clear();
        EXPECT_FALSE(partShift(part, 0, nullptr)) << part;
        EXPECT_EQ(stackIds(), before) << part;
        EXPECT_TRUE(partIsShiftFlagSet()) << part;
        EXPECT_TRUE(g_entered.empty()) << part;
    }
    // Refused roots leave the way back too.
    EXPECT_FALSE(partShift(0, 0, nullptr));
    EXPECT_EQ(stackIds(), before);
    // A full stack keeps its top entry when a refused push is taken back.
    for (int i = 0; i < 120; ++i)
        partShift(82, 0, nullptr);
    partShift(83, 0, nullptr);
    EXPECT_FALSE(partShift(8, 0, nullptr));
    EXPECT_EQ(stack().depth, 99);
    EXPECT_EQ(stack().stack[99], 83);
}

TEST_F(PartShift, PartsThatStartNothingStayAsTheCurrentPart)
{
    partShift(3, 0, nullptr);
    g_entered.clear();
    EXPECT_TRUE(partShift(68, 0, nullptr));
    EXPECT_TRUE(g_entered.empty());
    EXPECT_EQ(partGetCurrent(), 68);
}

TEST_F(PartShift, APartWhoseEntryIsNotInTheProgramIsToldApartFromOnesThatRun)
{
    // A null entry unregisters the part. The shift still answers true and 69 becomes current, so
    // only partCurrentStartsNothing reveals that nothing runs.
    partRegisterEntry(69, nullptr);
    partShift(3, 0, nullptr);
    EXPECT_FALSE(partCurrentStartsNothing());
    EXPECT_TRUE(partShift(69, 0, nullptr));
    EXPECT_EQ(partGetCurrent(), 69);
    EXPECT_TRUE(partCurrentStartsNothing());
    // Parts that start nothing by design, and parts that run, are not such parts.
    partShift(68, 0, nullptr);
    EXPECT_FALSE(partCurrentStartsNothing());
    partShift(69, 0, nullptr);
    partShift(80, 0, nullptr);
    EXPECT_FALSE(partCurrentStartsNothing());
    // Its entry registered, the same id runs.
    partRegisterEntry(69, &recordEntry<69>);
    partShift(69, 0, nullptr);
    EXPECT_FALSE(partCurrentStartsNothing());
}

TEST_F(PartShift, AReturnWithNothingBelowEntersTheCardTitleAndClearsTheFlags)
{
    partShift(3, 0, nullptr);
    ASSERT_TRUE(partIsShiftFlagSet());
    g_entered.clear();
    EXPECT_TRUE(partReturn());
    EXPECT_EQ(g_entered, (std::vector<Entered>{{7, 0, nullptr}}));
    // 7 replaces the 3 as the only entry, so another return would again find nothing below.
    EXPECT_EQ(stackIds(), std::vector<int>{7});
    EXPECT_FALSE(partIsShiftFlagSet());

    // Entering part 7 by a shift clears them as well.
    partSetShiftFlag();
    partShift(7, 0, nullptr);
    EXPECT_FALSE(partIsShiftFlagSet());
}

TEST_F(PartShift, TheContentsPartGoesToTheReceiveScreenOrOnToTheOpeningMovie)
{
    // With system flag 0 off, 5 gives way to 6 and does not stay on the stack. With the flag on, 5
    // stays and the receive entry gets the argument 1.
    ASSERT_TRUE(partShift(5, 0, nullptr));
    EXPECT_EQ(stackIds(), std::vector<int>{6});
    EXPECT_EQ(enteredParts(), std::vector<int>{6});

    g_entered.clear();
    dbSetSystemFlagOn(0);
    ASSERT_TRUE(partShift(5, 0, nullptr));
    EXPECT_EQ(stackIds(), std::vector<int>{5});
    EXPECT_EQ(g_entered, (std::vector<Entered>{{-5, 1, nullptr}}));
}

TEST_F(PartShift, TheContinueRoutesPushTheirNextPartAboveThemselves)
{
    struct Case {
        int part;
        std::int32_t startWord;
        int next;
    };
    // The two cases of 64 differ only in the start word: 1 leads to 69 and 0 to 71. 63 is tried
    // with 0 and 65 with 1, the values that would send 64 the other way.
    for (Case c : {Case{63, 0, 69}, Case{64, 1, 69}, Case{64, 0, 71}, Case{65, 1, 71}}) {
        gameModeGet().values[0] = c.startWord;
        // 61 puts a known part below, and the route then stays between it and the next part
        // without an entry call of its own.
        partShift(61, 0, nullptr);
        g_entered.clear();
        ASSERT_TRUE(partShift(c.part, 0, nullptr));
        EXPECT_EQ(partGetPrevious(), c.part) << c.part;
        EXPECT_EQ(partGetCurrent(), c.next) << c.part;
        EXPECT_EQ(enteredParts(), std::vector<int>{c.next}) << c.part;
    }
}

TEST_F(PartShift, WithoutTheDatabaseNothingShifts)
{
    // From here the queries must answer with 0 and false rather than touch the released stack.
    dbCoreRelease();
    g_entered.clear();
    EXPECT_FALSE(partShift(80, 0, nullptr));
    EXPECT_FALSE(partReturn());
    EXPECT_EQ(partGetCurrent(), 0);
    EXPECT_FALSE(partIsShiftFlagSet());
    EXPECT_TRUE(g_entered.empty());
}

TEST_F(PartShift, AStoredDepthPastTheStackIsReadAsItsTop)
{
    partShift(3, 0, nullptr);
    stack().stack[99] = 81;
    stack().stack[98] = 80;
    stack().depth = 4000; // as a damaged save could hold it
    EXPECT_EQ(partGetCurrent(), 81);
    g_entered.clear();
    // The return counts from the corrected top: 4000 is read as 99, one step down is 98, and that
    // value is written back as the depth.
    ASSERT_TRUE(partReturn());
    EXPECT_EQ(g_entered, (std::vector<Entered>{{80, 0, nullptr}}));
    EXPECT_EQ(stack().depth, 98);
}

} // namespace
