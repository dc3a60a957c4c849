// The map's point table on the fixture world: the build from the database,
// the current point, hit tests, the route search (the Part's cases and the
// breadth-first search against the walk over every simple path on random
// worlds), event markers, the reveal of new points and the map layers on
// recording graphics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxMapBaseData.h"
#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "support/MapWorldFixture.h"

namespace cardkit {
namespace {

// Filled through recordMapDataSound, a plain function with no fixture to write into, so the list
// has to be global. SetUp empties it, otherwise the sounds of one test would be counted in the
// next.
std::vector<int> g_mapDataSounds;
bool recordMapDataSound(int n)
{
    g_mapDataSounds.push_back(n);
    return true;
}

// Turns a table index into its save entry in world 1: index 0 is point 101, index 7 is 108. The
// pointer leads into the save data itself, so a flag or event mark written through it is what the
// table reads afterwards.
PointEntry* mapDataEntry(int n) { return dbFindWorldSavePoint(1, testsupport::kMapFirstPoint + n); }

class VxMapBaseDataTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so its failure has
        // to be asked for here before going on.
        if (HasFatalFailure())
            return;
        previousSound_ = vxSetSystemSoundFn(recordMapDataSound);
        g_mapDataSounds.clear();
    }
    void TearDown() override
    {
        // The table gives back its textures before the base class takes its own fixture down.
        // Release has to bear a second call and a table that was not set up: one test releases by
        // itself, and the marker tests do without Setup.
        table.Release();
        vxSetSystemSoundFn(previousSound_);
        CardKitDbTest::TearDown();
    }

    // The fixture world at boot (every point open and new), then points
    // `known` open, visited and revealed; the player on point 101.
    void openWorld(std::initializer_list<int> known, const std::vector<testsupport::EventPlan>& events = {})
    {
        // The tables are edited as a local copy and then installed, so one test's events do not
        // reach the next.
        testsupport::Tables t = testsupport::mapWorldTables();
        t.events = events;
        installTables(t);
        if (HasFatalFailure())
            return;
        // The flags are assigned, not or-ed, so the new and not-shown bits of the boot state go in
        // the same step. Points left out of `known` keep those bits and are the ones a reveal
        // finds.
        for (int n : known)
            mapDataEntry(n)->flags = kPointOpen;
        dbSetPointId(static_cast<std::int32_t>(testsupport::kMapFirstPoint));
    }
    // Set up, with every texture of the table loaded.
    void setUpTable()
    {
        // Setup starts the loads, so it has to come before the loop that finishes them. The 2048 x
        // 1024 given there is the size the drawing test uses to turn texture coordinates back into
        // texels.
        table.Setup();
        for (GptTexture* texture : {table.mapImage, table.iconSheet, vxMapIconSheet()})
            if (texture != nullptr)
                graphics.finishLoad(texture, 2048, 1024);
        // Bounds and zoom are given again because of the Reset. At 0.64 the view factor is 1, so
        // the view spans 1920 x 1080 map pixels, exactly the fixture map.
        camera.Reset();
        camera.SetBounds(1920, 1080);
        camera.SetZoom(0.64f);
        table.SetCamera(&camera);
    }

    VxMapBaseData table{};
    VxMapCamera camera{};

private:
    // The sound function that was set before the test, put back by TearDown.
    VxSystemSoundFn previousSound_ = nullptr;
};

TEST_F(VxMapBaseDataTest, TheTableJoinsRecordsSaveEntriesAndLinks)
{
    openWorld({0, 1, 2});
    // Forgets what was loaded before, so that the three loads counted below are those of Setup
    // alone.
    graphics.loads.clear();
    ASSERT_EQ(table.Setup(), 1);
    ASSERT_EQ(table.GetCount(), 8);
    EXPECT_EQ(graphics.loads.size(), 3u);
    EXPECT_EQ(graphics.loads[0].second, "/WorldMap/map001/map_big.tid");
    EXPECT_EQ(graphics.loads[1].second, "/WorldMap/map001/map_icon.tid");
    EXPECT_EQ(graphics.loads[2].second, "/Map/worldmap_icon00.tid") << "one shared marker sheet";
    // The sheet is loaded once but counted per marker: eight points hold eight references to one
    // texture.
    EXPECT_EQ(vxMapIconSheetReferences(), 8);
    EXPECT_EQ(table.mapWidth, 1920);
    EXPECT_EQ(table.mapHeight, 1080);
    EXPECT_FALSE(table.IsReady()) << "the textures are still loading";

    // Known points are open from the start; the open but new ones wait hidden.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // State and visibility go together here: 101 to 103 are open and shown, while 104 to 108
        // exist in the table with IsShown false.
        EXPECT_EQ(table.points[i].state, i < 3 ? kVxPointOpen : kVxPointHidden);
        EXPECT_EQ(table.IsShown(i), i < 3);
        EXPECT_FLOAT_EQ(table.GetX(i), testsupport::mapPointX(i));
        EXPECT_FLOAT_EQ(table.points[i].marker.mapY, testsupport::mapPointY(i));
    }
    // 102: right 103, down 106, left 101, in slot order.
    ASSERT_EQ(table.points[1].linkCount, 3);
    // A target is a table index, not a point id, so 106 appears as 5. The slot is stored beside it
    // and tells which of the record's directions the link came from.
    EXPECT_EQ(table.points[1].links[0].target, 2);
    EXPECT_EQ(table.points[1].links[1].target, 5);
    EXPECT_EQ(table.points[1].links[1].slot, 1);
    EXPECT_EQ(table.points[1].links[2].target, 0);
    EXPECT_EQ(table.points[1].links[2].slot, 2);
    EXPECT_STREQ(table.GetName(1), "Point 102");

    // The index is looked up from the point id in the save data: 101 gives 0. ArriveAt goes the
    // other way and writes the id, so after ArriveAt(2) the save holds 103 and the lookup gives 2.
    EXPECT_EQ(table.FindCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(table.GetCurrentX(), 300.0f);
    table.ArriveAt(2);
    EXPECT_EQ(dbGetPointId(), 103);
    EXPECT_EQ(table.FindCurrentIndex(), 2);
    // Both flags are written out in full so that the comparison after ArriveAt shows exactly one
    // change, the loss of kPointNew.
    mapDataEntry(3)->flags = kPointOpen | kPointNew;
    table.ArriveAt(3);
    EXPECT_EQ(mapDataEntry(3)->flags, kPointOpen) << "arriving marks the point visited";

    // A failed texture ends the wait like a loaded one.
    graphics.finishLoad(table.mapImage, 2048, 1024);
    // Fetched while the table still holds the sheet, because the check after Release needs the
    // fake and can no longer go through the table.
    FakeTexture* icons = windowtest::asFake(table.iconSheet);
    icons->failed = true;
    // The shared marker sheet has not been finished in this test, so readiness depends on the map
    // image and the icon sheet and does not wait for the markers.
    EXPECT_TRUE(table.IsReady());

    table.Release();
    EXPECT_EQ(vxMapIconSheetReferences(), 0);
    EXPECT_TRUE(icons->released);
}

TEST_F(VxMapBaseDataTest, AWorldWithoutPointsAnswersNothing)
{
    testsupport::Tables t = testsupport::mapWorldTables();
    // Removed before the install, so Setup runs against a world that has no point records at all.
    t.mapPoints.clear();
    installTables(t);
    table.Setup();
    EXPECT_EQ(table.GetCount(), 0);
    // With no entry to match, the index is -1, and both coordinates fall back to 0 instead of
    // reading a point.
    EXPECT_EQ(table.FindCurrentIndex(), -1);
    EXPECT_FLOAT_EQ(table.GetCurrentX(), 0.0f);
    EXPECT_FLOAT_EQ(table.GetCurrentY(), 0.0f);
    const float view[4] = {0, 0, 1920, 1080};
    EXPECT_EQ(table.HitTest(300, 300, view, 1.0f, 32), -1);
    // An index outside the table gives 0 steps, as negative indices do in the route cases. That
    // differs from kVxNoRoute, which is for two valid points with no way between them. The two
    // output pointers may be null.
    EXPECT_EQ(table.FindRoute(0, 1, nullptr, nullptr), 0) << "index 0 is not a point of an empty table";
}

TEST_F(VxMapBaseDataTest, EventsMarkTheirPointsAndShownMarkersTakeTheirPicture)
{
    // The third argument carries the marker bits. 0x2 has bit 1 set and shows the picture of the
    // event's kind; 0x3 adds bit 0, which replaces kind 7's own picture 6 by 4; 0x0 has bit 1
    // clear and shows nothing.
    openWorld({0, 1, 2, 3, 4}, {{},
                                {.id = 31, .kind = 1, .args = {1, 0, 0x2}},
                                {.id = 32, .kind = 7, .args = {0, 0, 0x3}},
                                {.id = 33, .kind = 2, .args = {0, 0, 0x0}}});
    mapDataEntry(1)->eventMark = 31;
    mapDataEntry(2)->eventMark = 32;
    mapDataEntry(3)->eventMark = 33;
    mapDataEntry(4)->eventMark = 99; // no such record
    setUpTable();
    // Copies the marks from the save entries into the table and looks up their records.
    // RefreshMarkers works from this copy, so the reading has to come first.
    table.ReadEvents();
    EXPECT_TRUE(table.HasNoEvent(0));
    EXPECT_FALSE(table.HasNoEvent(1));
    EXPECT_EQ(table.points[1].eventKind, 1);
    EXPECT_EQ(table.GetEventRecord(2), dbFindEventRoot(32));
    // An id without a record counts as no event, although the id itself is kept in eventId.
    EXPECT_TRUE(table.HasNoEvent(4));
    EXPECT_EQ(table.points[4].eventId, 99u);
    EXPECT_EQ(table.GetEventRecord(4), nullptr);

    table.RefreshMarkers();
    EXPECT_EQ(table.points[1].marker.state, 1);
    EXPECT_EQ(table.points[1].marker.kind, 5) << "a battle";
    EXPECT_EQ(table.points[2].marker.kind, 4) << "bit 0 picks picture 4";
    EXPECT_EQ(table.points[3].marker.state, 0) << "bit 1 clear: no marker";
    // Hiding begins the disappearing state 2. State 0 is reached only after the marker's timer has
    // run out in Update.
    table.HideMarker(1);
    EXPECT_EQ(table.points[1].marker.state, 2);
}

TEST_F(VxMapBaseDataTest, HitTestsTakeTheFirstShownPointStrictlyWithinTheRadius)
{
    openWorld({0, 1, 2, 3});
    setUpTable();
    // A hit test needs just the left and top of the view. Right and bottom are left at 0 here and
    // the points are still found.
    const float view[4] = {100, 50, 0, 0};
    // A touch in screen units, the view scale, the radius in map pixels and the table index
    // expected, or -1. The radius grows on the screen as the scale shrinks: 16 at scale 0.5
    // reaches 32 units, so 1031 is 31 away from 1000 and hits, while 1032 is exactly 32 away and
    // misses.
    struct Case {
        float x, y, scale, radius;
        std::int32_t hit;
    };
    // Point 102 at map (600, 300) is on the screen at ((600 - 100) / s, (300 - 50) / s).
    const Case cases[] = {
        {500, 250, 1.0f, 16, 1},      {515.9f, 250, 1.0f, 16, 1}, {516, 250, 1.0f, 16, -1}, // radius / scale misses
        {500, 234.5f, 1.0f, 16, 1},   {1000, 500, 0.5f, 16, 1},   {1031, 500, 0.5f, 16, 1},
        {1032, 500, 0.5f, 16, -1},    {800, 250, 1.0f, 32, 2},    {200, 650, 1.0f, 32, -1}, // 105 is hidden
        {1100, 250, 1.0f, 32, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at " << c.scale);
        EXPECT_EQ(table.HitTest(c.x, c.y, view, c.scale, c.radius), c.hit);
    }
    // Two points under one touch: the first in table order.
    table.points[2].record = table.points[1].record;
    // Position comes from the record, so 103 now lies on top of 102 and both are at distance 0.
    // Index 1 comes before index 2 and wins.
    EXPECT_EQ(table.HitTest(500, 250, view, 1.0f, 32), 1);
}

// ---- the route search -----------------------------------------------------------------------

TEST(VxMapRoute, TheShortestRouteByThePartsRules)
{
    // The answer holds the number of links to the goal, the table index of the first point on the
    // way and the slot of the link leading there. In the ring, 0 to 3 gives {1, 3, 1}: one step,
    // to point 3, by the second link of point 0, and not the three steps over 1 and 2.
    struct Case {
        const char* what;
        std::vector<std::vector<std::int32_t>> links;
        std::vector<bool> shown;
        std::vector<std::int32_t> blocked;
        std::int32_t from, goal;
        testsupport::MapRouteAnswer answer;
    };
    //  0 - 1 - 2 - 3, with 0 - 3 directly: a chain with a shortcut.
    const std::vector<std::vector<std::int32_t>> ring = {{1, 3}, {0, 2}, {1, 3}, {2, 0}};
    const std::vector<bool> allShown(4, true);
    const Case cases[] = {
        {"a direct neighbour also reached the long way", ring, allShown, {}, 0, 3, {1, 3, 1}},
        {"two steps", ring, allShown, {}, 0, 2, {2, 1, 0}},
        {"equal lengths: the earlier link", {{1, 2}, {3}, {3}, {}}, allShown, {}, 0, 3, {2, 1, 0}},
        {"a hidden point on the only way", {{1}, {2}, {}}, {true, false, true}, {}, 0, 2, {kVxNoRoute, -1, -1}},
        {"a hidden goal is reached", {{1}, {2}, {}}, {true, true, false}, {}, 0, 2, {2, 1, 0}},
        {"a blocked point on the only way", {{1}, {2}, {}}, allShown, {1}, 0, 2, {kVxNoRoute, -1, -1}},
        {"a blocked goal is reached", {{1}, {2}, {}}, allShown, {2}, 0, 2, {2, 1, 0}},
        {"a link outside the table leads nowhere", {{-1, 1}, {2}, {}}, allShown, {}, 0, 2, {2, 1, 1}},
        {"back to the start: the shortest round", ring, allShown, {}, 0, 0, {2, 1, 0}},
        {"a negative start", ring, allShown, {}, -1, 2, {0, -1, -1}},
        {"a negative goal", ring, allShown, {}, 0, -1, {0, -1, -1}},
        {"no links", {{}, {}}, {true, true}, {}, 0, 1, {kVxNoRoute, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each case, so that a blocked point does not carry over into the next
        // one.
        VxMapBaseData table{};
        testsupport::buildMapGraph(table, c.links, c.shown);
        for (std::int32_t b : c.blocked)
            table.Block(b);
        // Next and slot start at -1, the value expected of them when there is no route.
        testsupport::MapRouteAnswer answer{0, -1, -1};
        answer.steps = table.FindRoute(c.from, c.goal, &answer.next, &answer.slot);
        EXPECT_EQ(answer, c.answer);
        // The exhaustive search is the yardstick of the random test below, so it is held against
        // the hand-worked answers here first.
        EXPECT_EQ(testsupport::exhaustiveMapRoute(table, c.from, c.goal), c.answer) << "the reference agrees";
        // The graph is built by hand and not by Setup, and a plain TEST has no TearDown to clean
        // up, so it is freed here.
        testsupport::freeMapGraph(table);
    }
}

TEST(VxMapRoute, BreadthFirstAnswersAsTheWalkOverEverySimplePathOnRandomWorlds)
{
    // The fixed seed gives the same worlds on each run, so the world number in a failure message
    // is enough to find the case again. Taking the remainder directly also avoids the standard
    // distributions, whose results may differ between libraries.
    std::mt19937 random(76);
    int compared = 0;
    for (int world = 0; world < 300; ++world) {
        // Two to eleven points with up to four links each, small enough for a search that walks
        // every simple path.
        const int count = 2 + static_cast<int>(random() % 10);
        std::vector<std::vector<std::int32_t>> links(static_cast<std::size_t>(count));
        std::vector<bool> shown(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Targets are drawn independently, so a point can be linked to itself, linked twice to
            // the same neighbour or have no links. Links need not lead back either.
            const int linkCount = static_cast<int>(random() % 5);
            for (int l = 0; l < linkCount; ++l) // now and then a neighbour outside the table
                links[static_cast<std::size_t>(i)].push_back(random() % 12 == 0 ? -1
                                                                                : static_cast<int>(random() % count));
            // About one point in five is hidden, and below about one in eight is blocked. A point
            // can be both.
            shown[static_cast<std::size_t>(i)] = random() % 5 != 0;
        }
        VxMapBaseData table{};
        testsupport::buildMapGraph(table, links, shown);
        for (int i = 0; i < count; ++i)
            if (random() % 8 == 0)
                table.Block(i);
        // Each ordered pair is tried, since links may run one way. Pairs with from equal to goal
        // are included and ask for the shortest round back to the start.
        for (std::int32_t from = 0; from < count; ++from)
            for (std::int32_t goal = 0; goal < count; ++goal) {
                testsupport::MapRouteAnswer fast{0, -1, -1};
                fast.steps = table.FindRoute(from, goal, &fast.next, &fast.slot);
                const testsupport::MapRouteAnswer reference = testsupport::exhaustiveMapRoute(table, from, goal);
                // Next and slot are compared along with the length, so among equally short routes
                // both searches must also choose the same first link.
                ASSERT_EQ(fast, reference) << "world " << world << " from " << from << " to " << goal;
                ++compared;
            }
        testsupport::freeMapGraph(table);
    }
    // Guards against loops that compare nothing. The smallest possible total is 300 worlds of two
    // points, 300 x 4 = 1200 pairs, so the bound holds whatever sizes are drawn.
    EXPECT_GT(compared, 1000);
}

// ---- markers ----------------------------------------------------------------------------------

TEST_F(VxMapBaseDataTest, MarkersAppearPulseAndDisappearOnTheirTimers)
{
    // The marker's states as met here: 0 hidden, 1 appearing over 30 frames, 3 shown with a pulse
    // that restarts from 40, 2 disappearing over 15 frames.
    VxMapPointIcon marker{};
    marker.Hide();
    EXPECT_EQ(marker.state, 0) << "hiding a hidden marker does nothing";
    marker.Show();
    EXPECT_EQ(marker.state, 1);
    EXPECT_EQ(marker.timer, 30);
    // A value Show would not set itself, so a restarted timer would be noticed.
    marker.timer = 12;
    marker.Show();
    EXPECT_EQ(marker.timer, 12) << "showing an appearing marker does nothing";
    // Back to the start of the appearance, from which the rows below count.
    marker.timer = 30;

    constexpr float pi = std::numbers::pi_v<float>;
    struct Step {
        int updates; // since the last row
        int state, timer;
        float scaleX, scaleY, alpha;
    };
    // Alpha rises with the frames gone by: timer 29 gives 1/30, timer 15 gives 0.5. The height
    // starts at half, overshoots and settles: at timer 15 the angle is pi/4 and scaleY about 1.35,
    // and at 0 the cosine is 0, so it ends at 1. The pulse moves the two scales in opposite
    // directions, at timer 30 to about 0.86 and 1.14.
    const Step steps[] = {
        {1, 1, 29, 1.0f, 1.0f + 0.5f * std::cos(29 * 1.5f * pi / 30 - pi / 2), 1.0f / 30},
        {14, 1, 15, 1.0f, 1.0f + 0.5f * std::cos(15 * 1.5f * pi / 30 - pi / 2), 0.5f},
        {15, 3, 40, 1.0f, 1.0f, 1.0f},                                              // appeared
        {10, 3, 30, 1.0f - 0.2f * std::sin(30 * pi / 40), 1.0f + 0.2f * std::sin(30 * pi / 40), 1.0f},
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.updates; ++i)
            marker.Update();
        SCOPED_TRACE(marker.timer);
        EXPECT_EQ(marker.state, s.state);
        EXPECT_EQ(marker.timer, s.timer);
        EXPECT_NEAR(marker.scaleX, s.scaleX, 1e-5f);
        EXPECT_NEAR(marker.scaleY, s.scaleY, 1e-5f);
        EXPECT_NEAR(marker.alpha, s.alpha, 1e-5f);
    }
    // From the shown state the timer starts at 15, and alpha is the timer over 15.
    marker.Hide();
    EXPECT_EQ(marker.timer, 15);
    marker.Update();
    EXPECT_NEAR(marker.alpha, 14.0f / 15, 1e-5f);
    // The height follows the same curve, but over the frames gone by and not those left: one frame
    // after Hide the factor is 1, which gives about 1.15.
    EXPECT_NEAR(marker.scaleY, 1.0f + 0.5f * std::cos(1 * 1.5f * pi / 15 - pi / 2), 1e-5f);
    // With the update above this makes 15, so the timer runs out and the marker returns to state
    // 0.
    for (int i = 0; i < 14; ++i)
        marker.Update();
    EXPECT_EQ(marker.state, 0);
    EXPECT_FLOAT_EQ(marker.alpha, 0.0f);

    // Pictures by event kind; kinds without one keep the picture.
    const int pictures[10] = {-1, 5, 0, 1, 2, 2, 3, 6, 3, -1};
    for (std::uint32_t kind = 0; kind < 10; ++kind) {
        // Set to -1 each time, so that a kind without a picture, 0 or 9, is recognised by the
        // value left untouched.
        marker.kind = -1;
        marker.SetKindFromEvent(kind);
        EXPECT_EQ(marker.kind, pictures[kind]) << "event kind " << kind;
    }
}

TEST_F(VxMapBaseDataTest, TheLastMarkerReleasesTheSharedSheetAndALaterOneLoadsItAgain)
{
    VxMapPointIcon a{}, b{};
    a.Acquire();
    // A marker counts once however often it acquires: three calls from two markers give two
    // references.
    a.Acquire();
    b.Acquire();
    EXPECT_EQ(vxMapIconSheetReferences(), 2);
    FakeTexture* sheet = windowtest::asFake(vxMapIconSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->name, "/Map/worldmap_icon00.tid");
    // The sheet has to finish loading before a quad can be drawn from it.
    graphics.finishLoad(vxMapIconSheet(), 256, 256);

    // Drawn bottom-centred above its spot: picture 5 at (143, 79), 48 x 64.
    a.kind = 5;
    a.state = 3;
    a.mapX = 600;
    a.mapY = 300;
    a.scaleX = 1.0f;
    a.scaleY = 1.5f;
    a.alpha = 0.5f;
    const float view[4] = {100, 50, 0, 0};
    // The last argument lifts the marker by 20 map pixels, which are 40 screen units at scale 0.5.
    // The height is 64 x 1.5 / 0.5 = 192 and the bottom stays at 460, so a stretched marker grows
    // upwards from its spot.
    a.Draw(view, 0.5f, 1.0f, 0.0f, 20.0f);
    std::vector<Primitive> quads = quadsOf(sheet);
    ASSERT_EQ(quads.size(), 1u);
    // Centre (600 - 100) / 0.5 = 1000, bottom (300 - 50 - 20) / 0.5 = 460; 96 x 192.
    EXPECT_TRUE(sameBox(screen(quads[0]), {952, 268, 1048, 460}));
    EXPECT_TRUE(sameBox(texels(quads[0]), {143, 79, 191, 143}));
    EXPECT_FLOAT_EQ(colour(quads[0])[3], 0.5f);

    a.Drop();
    // The second Drop of a marker that holds nothing must not take away b's reference; the sheet
    // staying unreleased shows that.
    a.Drop();
    EXPECT_FALSE(sheet->released);
    b.Drop();
    EXPECT_TRUE(sheet->released);
    EXPECT_EQ(vxMapIconSheet(), nullptr);
    b.Acquire();
    EXPECT_NE(vxMapIconSheet(), nullptr);
    EXPECT_NE(windowtest::asFake(vxMapIconSheet()), sheet) << "loaded again";
    // Gives back the last reference, since the sheet is shared and its count would otherwise reach
    // into the next test.
    b.Drop();
}

// ---- reveal ---------------------------------------------------------------------------------

TEST_F(VxMapBaseDataTest, TwoNewPointsAreVisitedInOrderThenFlashedAndTheLargeKindDropsIn)
{
    // 106 (kind 5) and 108 (kind 3) are new; the others known.
    openWorld({0, 1, 2, 3, 4, 6});
    setUpTable();
    camera.SetCentre(300, 300);
    // New points become kVxPointNew and known ones kVxPointShown for as long as the reveal runs.
    // They become kVxPointOpen together at its end, as the last loop checks.
    table.StartReveal();
    ASSERT_EQ(table.revealActive, 1);
    EXPECT_EQ(table.points[5].state, kVxPointNew);
    EXPECT_EQ(table.points[7].state, kVxPointNew);
    EXPECT_EQ(table.points[0].state, kVxPointShown);
    EXPECT_EQ(mapDataEntry(5)->flags & kPointNotShown, 0u) << "the reveal is remembered at once";

    // Frame by frame, noting when each point first enters each state.
    std::vector<std::vector<int>> firstFrame(8, std::vector<int>(9, -1));
    // The table indices the effect state was entered with, in order.
    std::vector<int> effectVisits;
    int frame = 0;
    // The limit of 600 frames turns a reveal that does not end into a failed check below instead
    // of a hang.
    for (; frame < 600 && table.revealActive != 0; ++frame) {
        // The camera moves first, so UpdateReveal sees where it stands in this frame.
        camera.Update();
        table.UpdateReveal();
        for (int i = 0; i < 8; ++i)
            if (firstFrame[i][table.points[i].state] < 0)
                firstFrame[i][table.points[i].state] = frame;
        // State 5 lasts for several frames, so an index is noted only when it differs from the
        // last one noted.
        if (table.revealState == 5 && (effectVisits.empty() || effectVisits.back() != table.revealIndex))
            effectVisits.push_back(table.revealIndex);
    }
    ASSERT_EQ(table.revealActive, 0) << "the reveal ends";
    EXPECT_EQ(effectVisits, (std::vector<int>{5, 7})) << "table order, one effect each";
    EXPECT_LT(firstFrame[5][kVxPointRevealed], firstFrame[7][kVxPointEffect]) << "one after the other";
    // A state ends on the frame its timer is found at 0: the effect's timer
    // already counts on the frame the reveal sets it.
    EXPECT_EQ(firstFrame[5][kVxPointAfterEffect] - firstFrame[5][kVxPointEffect], 20);
    EXPECT_EQ(firstFrame[5][kVxPointRevealed] - firstFrame[5][kVxPointAfterEffect], 11);
    EXPECT_EQ(std::count(g_mapDataSounds.begin(), g_mapDataSounds.end(), 52), 2) << "one per revealed point";
    // After the flash: kind 5 is simply shown, kind 3 drops in and wobbles.
    EXPECT_EQ(firstFrame[5][kVxPointDropIn], -1);
    // Point 106 was revealed long before but is not shown until 108 has been revealed too: the
    // points wait for the common flash.
    EXPECT_GE(firstFrame[5][kVxPointShown], firstFrame[7][kVxPointRevealed]);
    // A fatal check, because the differences below mean nothing if the state was not entered and
    // the entry is still -1.
    ASSERT_GT(firstFrame[7][kVxPointDropIn], 0);
    EXPECT_EQ(firstFrame[7][kVxPointWobble] - firstFrame[7][kVxPointDropIn], 32);
    EXPECT_EQ(firstFrame[7][kVxPointShown] - firstFrame[7][kVxPointWobble], 61);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(table.points[i].state, kVxPointOpen) << i;
        EXPECT_TRUE(table.IsShown(i)) << i;
    }
    // Back over the current point, zoomed out.
    EXPECT_NEAR(camera.zoom, 0.64f, 1e-5f);
    // The current point lies at x 300, but at this zoom the view is as wide as the map, which
    // leaves 960 as the one possible centre.
    EXPECT_NEAR(camera.GetCentreX(), 960.0f, 1e-3f) << "a 1920-wide map at 0.64 is centred";
}

TEST_F(VxMapBaseDataTest, ARevealWithoutNewPointsGoesStraightToTheFlash)
{
    openWorld({0, 1, 2, 3, 4, 5, 6, 7});
    setUpTable();
    // Set by hand and not through StartReveal, so that the first step runs on a table where no
    // point is new. It then passes over the visits and their effects and goes to state 50.
    table.revealActive = 1;
    table.revealState = 0;
    table.UpdateReveal();
    EXPECT_EQ(table.revealState, 50);
}

// ---- drawing --------------------------------------------------------------------------------

TEST_F(VxMapBaseDataTest, RoutesAreDrawnOnceBetweenShownPointsAndIconsByKindAndState)
{
    openWorld({0, 1, 2, 4});
    setUpTable();
    FakeTexture* icons = windowtest::asFake(table.iconSheet);
    const float view[4] = {0, 0, 1920, 1080};

    table.DrawRoutes(view, 1.0f, 1.0f, nullptr);
    EXPECT_TRUE(graphics.prims.empty()) << "nothing before the table is made visible";
    table.visible = 1;
    table.DrawRoutes(view, 1.0f, 1.0f, nullptr);
    // Shown 101, 102, 103, 105: the links 101-102, 102-103, 101-105, each once.
    std::vector<Primitive> bands = quadsOf(icons);
    // Both ends of a link may name each other, yet the band comes once. The links from 102 and 103
    // to the hidden 106 and 104 are left out.
    ASSERT_EQ(bands.size(), 3u);
    // 101 (300, 300) to 102 (600, 300): a band 8 wide along the x axis.
    const Primitive& first = bands[0];
    EXPECT_NEAR(first.vertices[0].x, 300.0f, 1e-3f);
    // Vertices 0 and 1 lie at the starting end of the band, on either side of its middle line, so
    // their distance is its width. Vertex 2 lies at the far end.
    EXPECT_NEAR(std::fabs(first.vertices[0].y - first.vertices[1].y), 8.0f, 1e-3f);
    EXPECT_NEAR(first.vertices[2].x, 600.0f, 1e-3f);
    EXPECT_NEAR(first.vertices[0].u * 2048, 72.0f, 1e-3f);
    EXPECT_NEAR(first.vertices[2].v * 1024, 16.0f, 1e-3f);

    // Icons: 101 kind 1 visited without event (done), 102 kind 2 not yet
    // visited, 103 kind 3, 105 kind 4.
    mapDataEntry(1)->flags |= kPointNew;
    // Without an event a visited point takes the done picture. 102 has just been made new again
    // and so keeps the plain one.
    table.ReadEvents();
    graphics.clear();
    table.DrawPoints(view, 0.5f, 1.0f, nullptr);
    std::vector<Primitive> icon = quadsOf(icons);
    ASSERT_EQ(icon.size(), 4u);
    // For 103 at map (900, 300) and scale 0.5, the spot is (1800, 600) and the 48 x 47 picture
    // becomes 96 x 94. Its centre is raised by 16 / 0.5 = 32 to 568, which gives 521 to 615. The
    // raise is 4 map pixels for 101 and 102, and 20 for 105.
    struct Expect {
        Box screenBox, texelBox;
    };
    // Screen position (x / 0.5, y / 0.5), size (w, h) / 0.5, offset dy / 0.5 up.
    const Expect expected[4] = {
        {{568, 560, 632, 624}, {32, 0, 64, 32}},   // 101 done
        {{1168, 560, 1232, 624}, {0, 0, 32, 32}},  // 102
        {{1752, 521, 1848, 615}, {48, 32, 96, 79}}, // 103 done (visited, no event)
        {{536, 1296, 664, 1424}, {0, 80, 64, 144}}, // 105
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(sameBox(screen(icon[static_cast<std::size_t>(i)]), expected[i].screenBox));
        EXPECT_TRUE(sameBox(texels(icon[static_cast<std::size_t>(i)]), expected[i].texelBox));
    }

    // Mid drop-in, a kind-3 point shows the kind-1 picture and its own above.
    table.points[2].state = kVxPointDropIn;
    // Halfway through the 32 steps of the fall, where the angle is pi/4.
    table.points[2].timer = 16;
    graphics.clear();
    table.DrawPoints(view, 1.0f, 1.0f, nullptr);
    icon = quadsOf(icons);
    // Four points but five quads: 103 gives two, the kind-1 picture on its spot at index 2 and its
    // own falling picture at index 3.
    ASSERT_EQ(icon.size(), 5u);
    EXPECT_TRUE(sameBox(texels(icon[2]), {32, 0, 64, 32}));
    const float fall = 680.0f * std::cos(16 * (std::numbers::pi_v<float> / 2) / 32);
    // The fall is about 480.8, so the top is 300 - 480.8 - 23.5 - 16, about -220: the picture is
    // still above the screen.
    EXPECT_NEAR(icon[3].top(), 300.0f - fall - 47.0f / 2 - 16.0f, 1e-3f);

    // The map image: the view rectangle over the texture, on the whole layout.
    FakeTexture* image = windowtest::asFake(table.mapImage);
    // Left, top, right and bottom in map pixels. The texture coordinates divide by the texture's
    // 2048 x 1024 and not by the map's 1920 x 1080: 512 / 2048 = 0.25 and 768 / 1024 = 0.75.
    const float part[4] = {512, 256, 1024, 768};
    graphics.clear();
    table.DrawMapImage(part, 1.0f);
    std::vector<Primitive> map = quadsOf(image);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_TRUE(sameBox(screen(map[0]), {0, 0, 960, 544}));
    EXPECT_NEAR(map[0].vertices[0].u, 0.25f, 1e-6f);
    EXPECT_NEAR(map[0].vertices[2].v, 0.75f, 1e-6f);

    // A failed icon sheet skips its layers.
    icons->ready = false;
    icons->failed = true;
    graphics.clear();
    table.DrawRoutes(view, 1.0f, 1.0f, nullptr);
    table.DrawPoints(view, 1.0f, 1.0f, nullptr);
    table.DrawMarkers(view, 1.0f, 1.0f);
    // The list was cleared after the sheet failed, so a single quad from any of the three layers
    // would show here.
    EXPECT_TRUE(graphics.prims.empty());
}

} // namespace
} // namespace cardkit
