// Worlds, event conditions and actions, and the placement of waiting events.
#include "DataBaseFixture.h"

#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseWorld.h"

using namespace testsupport;
using dbtest::DataBaseTest;

namespace {

// World 1 with points 11 and 12; the current world is 1.
Tables worldsWith(std::vector<EventPlan> events)
{
    Tables t;
    t.worlds = {{}, {.id = 1, .startPoint = 11}, {.id = 2}, {.id = 3}};
    t.mapPoints = {{.id = 11, .world = 1}, {.id = 12, .world = 1}};
    // This record would qualify for place 5 and comes before the others. If it were considered, it
    // would win that place and the expectations of 11 and 10 below would fail.
    events.insert(events.begin(), EventPlan{.id = 1, .kind = 1, .place = 5}); // record 0 is never placed
    t.events = std::move(events);
    t.cards = {{}, {.key = 1, .id = 100001}};
    return t;
}

// An empty place reads as 0, so events in these tests must not use 0 as their id.
std::uint32_t placedAt(int slot) { return getRecordId(dbGetEventAtPlace(slot)); }

} // namespace

TEST_F(DataBaseTest, TheLowestQualifyingEventTakesEachPlace)
{
    // Records are tried in table order and the first that qualifies keeps its place. Ids rise with
    // the order here, so lowest id and first record are the same thing in this test.
    setUpWith(worldsWith({
        {.id = 10, .kind = 1, .place = 5, .conditions = {Clause{1, 7, 1}}}, // game flag 7 set: not yet
        {.id = 11, .kind = 1, .place = 5},
        {.id = 12, .kind = 1, .place = 5},
        {.id = 13, .kind = 4, .place = 4},                     // played already
        {.id = 14, .kind = 2, .place = 2, .world = 3},         // another world
        {.id = 15, .kind = 2, .place = 2, .world = 1},
        {.id = 16, .kind = 0, .place = 6},                     // kind 0
        {.id = 17, .kind = 2, .place = 6, .conditions = {Clause{12}}}, // unknown condition type
        {.id = 18, .kind = 9, .place = 8, .world = 1, .point = 12},
        {.id = 19, .kind = 9, .place = 9, .world = 1, .point = 12}, // the point is taken
        {.id = 20, .kind = 9, .place = 8, .world = 1, .point = 99}, // no such point
        {.id = 21, .kind = 2, .place = 3},                          // its event flag is set
    }));
    // Event 13 is of kind 4 and counts as played through its system bit, while event 21, of kind
    // 2, is held back by its event flag. Both marks are set before the list is built because the
    // build reads them.
    dbSetSystemBit(13);
    dbSetEventFlagOn(21);
    dbCreateEventList();
    EXPECT_EQ(placedAt(5), 11u);
    EXPECT_EQ(placedAt(4), 0u);
    EXPECT_EQ(placedAt(2), 15u);
    EXPECT_EQ(placedAt(6), 0u);
    EXPECT_EQ(placedAt(3), 0u);
    // Events of kind 9 go to the mark of their map point and not to a numbered place. Event 18
    // gets point 12 first, so 19 loses it although its place number differs.
    EXPECT_EQ(dbFindWorldSavePoint(1, 12)->eventMark, 18u);
    EXPECT_EQ(dbGetEventAtPlace(8), nullptr) << "points are not slots";

    // The flag satisfies the condition {1, 7, 1} of event 10. It comes before 11 in the table, so
    // the next build gives it place 5.
    dbSetGameFlagOn(7);
    dbCreateEventList();
    EXPECT_EQ(placedAt(5), 10u);

    // Without a live card-layer game nothing is placed or answered.
    dbGetPartState()->flags = 0;
    EXPECT_EQ(placedAt(5), 0u);
    dbClearEventPlaces();
    dbCreateEventList();
    // The flag returns only after the places were cleared and a build was tried. That the place is
    // still empty shows that the build itself did nothing, and not just that the read was refused.
    partSetShiftFlag();
    EXPECT_EQ(placedAt(5), 0u);
    EXPECT_EQ(dbFindWorldSavePoint(1, 12)->eventMark, 0u);
}

TEST_F(DataBaseTest, ConditionsCompareByMode)
{
    setUpWith(worldsWith({}));
    // These amounts are what the cases below compare with: parameter 3 is 10, money 500, stone 2
    // has 4 and card 100001 is owned twice.
    dbSetGlobalParam(3, 10);
    dbAddMoney(500);
    dbAddStone(2, 4);
    dbAddOwnedCount(100001, 2);
    struct Case {
        const char* what;
        Clause condition;
        bool placed;
    };
    // A condition starts with its type, then mostly an operand, a mode and a value. Mode 1 is at
    // least, 2 at most, 3 equal, and 4 passes whatever the value. Type 1 holds a flag number and
    // the wanted state instead.
    const Case cases[] = {
        {"type 0", {0}, true},
        {"param <= 10, at 10", {3, 3, 2, 10}, true},
        {"param <= 10, at 11", {3, 3, 2, 10}, false}, // the parameter is raised below for this case
        {"param >= 10", {3, 3, 1, 10}, true},
        {"param == 9", {3, 3, 3, 9}, false},
        {"param, mode 4 passes", {3, 3, 4, 99}, true},
        {"game flag clear wanted", {1, 5, 0}, true},
        {"game flag set wanted", {1, 5, 1}, false},
        {"count that is always 0, == 0", {7, 0, 3, 0}, true},
        {"owned card >= 2", {8, 100001, 1, 2}, true},
        {"owned card >= 3", {8, 100001, 1, 3}, false},
        {"money between 100 and 600", {9, 1, 100, 2, 600}, true},
        {"money between 100 and 400", {9, 1, 100, 2, 400}, false},
        {"stone 2 == 4", {11, 2, 3, 4}, true},
        {"stone 5 fails", {11, 5, 4, 0}, false},
        {"type 12 fails", {12}, false},
    };
    for (const Case& c : cases) {
        // The parameter is written again for every case, so the 11 used by one case does not leak
        // into the next.
        dbSetGlobalParam(3, std::string(c.what) == "param <= 10, at 11" ? 11 : 10);
        Tables t = worldsWith({{.id = 30, .kind = 2, .place = 7, .conditions = {c.condition}}});
        // Only the tables are exchanged; the money, stones and cards set above have to last
        // through all cases.
        install(t);
        dbCreateEventList();
        EXPECT_EQ(placedAt(7) == 30, c.placed) << c.what;
    }
}

TEST_F(DataBaseTest, PlayingAnEventMarksItDoneAndRunsItsActions)
{
    // Action types used here: 1 sets a game flag, 3 changes a global parameter (last number 1
    // adds, 0 stores), 6 opens a world and 8 sets a system flag. Types 4, 5 and 7 can be the
    // returned action.
    setUpWith(worldsWith({{.id = 40, .kind = 4, .place = 8, .world = 1, .point = 12,
                           .actions = {Clause{1, 9, 1}, Clause{4}, Clause{3, 2, 5, 1}, Clause{5}}},
                          {.id = 41, .kind = 2, .actions = {Clause{3, 2, 7, 0}, Clause{7}, Clause{6, 2, 0}, Clause{8, 3, 1}}},
                          {.id = 42, .kind = 2, .actions = {Clause{7}, Clause{9}}}}));
    dbCreateEventList();
    const std::uint8_t* first = dbFindEventRoot(40);
    ASSERT_EQ(dbFindWorldSavePoint(1, 12)->eventMark, 40u);
    dbSetGlobalParam(2, 3);
    const std::uint8_t* action = dbRunEventActions(first);
    // The result is the address of the action inside the record. The run does not stop there: the
    // parameter change at index 2 comes after the returned action and still takes effect, 3 + 5 =
    // 8.
    EXPECT_EQ(action, dbGetEventAction(first, 1)) << "the first action that counts";
    EXPECT_TRUE(dbTestEventFlag(40));
    EXPECT_TRUE(dbIsEventDone(first));
    EXPECT_EQ(dbFindWorldSavePoint(1, 12)->eventMark, 0u);
    EXPECT_TRUE(dbGetGameFlag(9));
    EXPECT_EQ(dbGetGlobalParam(2), 8) << "added";

    const std::uint8_t* second = dbFindEventRoot(41);
    // A type 7 action counts only while system flag 2 is clear, and running it sets the flag.
    // Event 42 has the same action and therefore returns null, so the order of these two runs
    // matters.
    EXPECT_EQ(dbRunEventActions(second), dbGetEventAction(second, 1)) << "system flag 2 was clear";
    EXPECT_EQ(dbGetGlobalParam(2), 7) << "stored";
    EXPECT_TRUE(dbIsWorldOpen(dbGetWorldSave(2)));
    EXPECT_TRUE(dbGetSystemFlag(42));
    EXPECT_TRUE(dbGetSystemFlag(3));
    EXPECT_EQ(dbRunEventActions(dbFindEventRoot(42)), nullptr) << "flag 2 already set; type 9 skipped";
    EXPECT_EQ(dbRunEventActions(nullptr), nullptr);
}

TEST_F(DataBaseTest, WorldSavesOpenCloseAndTheirPointFlags)
{
    setUpWith(worldsWith({}));
    EXPECT_EQ(dbGetWorldSave(64), nullptr);
    EXPECT_EQ(dbGetWorldSave(-1), nullptr);
    // Closing marks the world and takes back the game flag that opening it had set.
    dbCloseWorld(1);
    EXPECT_TRUE(dbGetWorldSave(1)->flags & kWorldClosed);
    EXPECT_FALSE(dbGetGameFlag(1));

    PointEntry* point = dbFindWorldSavePoint(1, 11);
    ASSERT_NE(point, nullptr);
    // Asking is not free of effects: the call also drops kPointNotShown, so a caller gets true
    // once for a new point and must keep the answer.
    EXPECT_TRUE(dbPointTestNewAndNotShown(point));
    dbPointClearNew(point);
    EXPECT_FALSE(dbPointTestNewAndNotShown(point));
    EXPECT_EQ(point->flags & kPointNotShown, 0u) << "cleared by the test";
    dbOpenWorld(1);
    EXPECT_EQ(point->flags, kPointOpen) << "an open point is not opened again";
    EXPECT_TRUE(dbIsWorldOpen(point));
    // Moving to a world also selects its start point, 11 for world 1.
    dbSetWorldAndPoint(1);
    EXPECT_EQ(dbGetPointId(), 11);
    EXPECT_EQ(getRecordId(dbGetCurrentMapPoint()), 11u);
}
