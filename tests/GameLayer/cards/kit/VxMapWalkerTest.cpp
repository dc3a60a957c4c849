// The map walker and cursor on the fixture world: walks over two links,
// stops at event points, turns back on a link, refuses what it must; the
// cursor's snap, stick hold, margins and edge scrolling; the pictures they
// draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxMapBaseData.h"
#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxMapWalker.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/MapWorldFixture.h"

namespace cardkit {
namespace {

// Two lists, because the walker's sounds go through the system sound function while the cursor's
// snap goes through the window system's.
std::vector<int> g_walkerSounds;
std::vector<int> g_walkerWindowSounds;
bool recordWalkerSound(int n)
{
    g_walkerSounds.push_back(n);
    return true;
}
// The second argument is dropped; the tests compare sound numbers only.
void recordWalkerWindowSound(std::int32_t n, std::int32_t) { g_walkerWindowSounds.push_back(n); }

class VxMapWalkerTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        if (HasFatalFailure())
            return;
        previousSound_ = vxSetSystemSoundFn(recordWalkerSound);
        wndSetSoundFunc(recordWalkerWindowSound);
        g_walkerSounds.clear();
        g_walkerWindowSounds.clear();
        // The pad has to exist before setStick can reach its state through VxPad_Get.
        ASSERT_GE(VxPad_Init(2), 0);
    }
    void TearDown() override
    {
        // The stick is centred first, so that a deflection left by a failed test does not move the
        // cursor of the next one. The walker is released before the table it was given a pointer
        // to.
        setStick(0, 0);
        walker.Release();
        table.Release();
        wndSetSoundFunc(nullptr);
        vxSetSystemSoundFn(previousSound_);
        CardKitDbTest::TearDown();
    }

    // Every point of the fixture world known; events on the given points.
    void setUpWorld(const std::vector<std::pair<int, std::uint32_t>>& eventsAt = {}, float zoom = 0.64f)
    {
        testsupport::Tables t = testsupport::mapWorldTables();
        // Event 41 is of the kind drawn as a battle and 42 of another kind, so the tests can tell
        // their marker sounds apart.
        t.events = {{}, {.id = 41, .kind = 1, .args = {1, 0, 0x2}}, {.id = 42, .kind = 3}};
        installTables(t);
        if (HasFatalFailure())
            return;
        for (int n = 0; n < testsupport::kMapPointCount; ++n)
            dbFindWorldSavePoint(1, testsupport::kMapFirstPoint + n)->flags = kPointOpen;
        // The marks go into the save entries before ReadEvents, which copies them into the table.
        // A mark changed later needs another ReadEvents.
        for (const auto& [n, id] : eventsAt)
            dbFindWorldSavePoint(1, testsupport::kMapFirstPoint + n)->eventMark = id;
        // Has to be set before walker.Init, which places the walker on the current point.
        dbSetPointId(static_cast<std::int32_t>(testsupport::kMapFirstPoint));
        table.Setup();
        table.ReadEvents();
        camera.Reset();
        camera.SetBounds(1920, 1080);
        camera.SetZoom(zoom);
        camera.SetCentre(960, 540);
        sheet = graphics.make("/Map/worldmap_sheet00.tid", 1024, 1024);
        walker.Init(asTexture(sheet), &table, &camera);
        cursor.Init(&table, &camera);
    }
    static void setStick(float x, float y)
    {
        // A pad that is not there is passed over. The cursor reads the second stick, index 1.
        if (VxPadState* pad = VxPad_Get(0)) {
            pad->sticks[1].x = x;
            pad->sticks[1].y = y;
        }
    }
    // Frames until the walker stands, with the points it arrived at.
    std::vector<std::int32_t> walk(int limit = 400)
    {
        // Update returns true on the frame of an arrival, and by then the saved point id is
        // already the new one. The frame limit ends the loop if the walker should not come to a
        // stand.
        std::vector<std::int32_t> arrivals;
        for (int frame = 0; frame < limit && walker.IsWalking(); ++frame)
            if (walker.Update())
                arrivals.push_back(static_cast<std::int32_t>(dbGetPointId()));
        return arrivals;
    }

    VxMapBaseData table{};
    VxMapCamera camera{};
    VxMapWalker walker{};
    VxMapCursor cursor{};
    FakeTexture* sheet = nullptr;

private:
    VxSystemSoundFn previousSound_ = nullptr;
};

TEST_F(VxMapWalkerTest, AWalkCrossesTwoLinksAndTheMiddlePointBecomesCurrent)
{
    setUpWorld();
    EXPECT_EQ(walker.current, 0) << "placed on the current point";
    float x = 0, y = 0;
    walker.GetPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 300.0f);
    // SetGoal tells whether a walk has begun, so the walker's own point gives false and leaves it
    // standing.
    EXPECT_FALSE(walker.SetGoal(0)) << "the point stood on";
    EXPECT_FALSE(walker.IsWalking());

    ASSERT_TRUE(walker.SetGoal(2));
    // While walking, `current` is the point ahead, not the one left behind. The saved point id
    // changes only on arrival.
    EXPECT_EQ(walker.current, 1) << "heading for the first step";
    walker.Update();
    walker.GetPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 306.0f) << "6 map pixels a frame";
    // The links are 300 map pixels long, 50 updates at 6 pixels, so the two of them fit well
    // within the limit of 400 frames.
    EXPECT_EQ(walk(), (std::vector<std::int32_t>{102, 103}));
    walker.GetPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 900.0f);
    EXPECT_EQ(walker.current, 2);
    EXPECT_EQ(g_walkerSounds, (std::vector<int>{179, 179})) << "a step sound a link";
    EXPECT_EQ(dbFindWorldSavePoint(1, 102)->flags, kPointOpen);
}

TEST_F(VxMapWalkerTest, EventPointsStopAWalkAndAWalkBetweenTwoIsRefused)
{
    setUpWorld({{1, 42}});
    ASSERT_TRUE(walker.SetGoal(2));
    // The goal was 103, but the walk ends at 102 and the rest of the route is dropped.
    EXPECT_EQ(walk(), (std::vector<std::int32_t>{102})) << "stopped at the event";
    EXPECT_EQ(walker.current, 1);
    EXPECT_FALSE(walker.IsWalking());

    // From the event point on, a first step onto another event point is refused.
    dbFindWorldSavePoint(1, 103)->eventMark = 41;
    // Makes the new mark on 103 known to the table; SetGoal would otherwise still see a point
    // without an event.
    table.ReadEvents();
    EXPECT_FALSE(walker.SetGoal(2));
    EXPECT_TRUE(walker.SetGoal(0)) << "a point without an event";

    // An unreachable goal leaves the walker where it is.
    walk();
    // Hiding the goal alone would not do, since the route search lets a hidden goal be reached.
    // The points on the way must be hidden, and 102 is among them.
    for (int i = 0; i < testsupport::kMapPointCount; ++i)
        if (i != 0)
            table.points[i].shown = 0;
    table.points[2].links[0].target = -1;
    EXPECT_FALSE(walker.SetGoal(3));
    EXPECT_EQ(walker.current, 0);

    walker.ShowEventMarker(dbFindEventRoot(41));
    EXPECT_EQ(walker.marker.kind, 5);
    EXPECT_EQ(walker.marker.state, 1);
    EXPECT_EQ(g_walkerSounds.back(), 204) << "a battle's marker sound";
    // Kind 3 has a marker sound of its own, which shows that the sound is chosen by event kind.
    walker.ShowEventMarker(dbFindEventRoot(42));
    EXPECT_EQ(g_walkerSounds.back(), 147);
}

TEST_F(VxMapWalkerTest, ANewGoalBehindTheWalkerTurnsItBackOnTheSameLink)
{
    setUpWorld();
    ASSERT_TRUE(walker.SetGoal(2));
    // Ten updates at 6 pixels put the walker at 360, a fifth of the way along the link from 300 to
    // 600.
    for (int i = 0; i < 10; ++i)
        walker.Update();
    float x = 0, y = 0;
    walker.GetPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 360.0f);
    // The walker stands between two points, so the point it set out from is a valid goal here,
    // although it was refused while standing on it.
    ASSERT_TRUE(walker.SetGoal(0));
    EXPECT_EQ(walker.current, 0);
    walker.Update();
    walker.GetPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 354.0f) << "heading back";
    // Coming back counts as an arrival, even at the point the walk started from, and 102 is not
    // reported.
    EXPECT_EQ(walk(), (std::vector<std::int32_t>{101}));
    EXPECT_EQ(walker.current, 0);
}

TEST_F(VxMapWalkerTest, TheWalkerDrawsItsAnimationAboveItsPosition)
{
    setUpWorld();
    walker.SetVisible(true);
    // Each picture shows for 9 frames; picture n is (288 + 64 n, 449, 64, 63).
    struct Case {
        int updates;
        float left;
    };
    // The updates add up to 0, 8, 9, 18, 27 and 36. Divided by 9 that gives pictures 0, 0, 1, 2, 3
    // and then 0 again, so the strip has four. No goal is set, so the animation also runs while
    // the walker stands.
    const Case cases[] = {{0, 288}, {8, 288}, {1, 352}, {9, 416}, {9, 480}, {9, 288}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.updates; ++i)
            walker.Update();
        graphics.clear();
        walker.Draw(1.0f);
        const std::vector<Primitive> quads = quadsOf(sheet);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(texels(quads[0])[0], c.left);
    }
    // At zoom 0.64 the view is the map: centred on (300, 300 - 32), 64 x 63.
    const std::vector<Primitive> quads = quadsOf(sheet);
    EXPECT_TRUE(sameBox(screen(quads[0]), {268, 236.5f, 332, 299.5f}));
}

TEST_F(VxMapWalkerTest, TheCursorSnapsHoldsForTenFramesAndScrollsAtTheMargins)
{
    // Zoom 1.0 leaves the camera room to pan, which the margin checks need.
    setUpWorld({}, 1.0f);
    const float scale = camera.GetViewFactor();
    ASSERT_NEAR(scale, 0.64f, 1e-5f);
    cursor.visible = 1;

    // Moving within 16 units of a point snaps to it.
    const float px = (600 - camera.GetViewLeft()) / scale, py = (300 - camera.GetViewTop()) / scale;
    // The offset of 10 in each direction is about 14.1 units away, inside the reach of 16.
    cursor.MoveTo(px + 10, py - 10, false);
    EXPECT_EQ(cursor.GetSnapped(), 1);
    EXPECT_FLOAT_EQ(cursor.GetX(), px);
    EXPECT_EQ(g_walkerWindowSounds, (std::vector<int>{3}));

    // A full deflection moves the cursor by 10 units a frame once the hold is over.
    setStick(1.0f, 0.0f);
    for (int frame = 0; frame < 10; ++frame) {
        cursor.Update();
        EXPECT_FLOAT_EQ(cursor.GetX(), px) << "held frame " << frame;
    }
    cursor.Update();
    EXPECT_FLOAT_EQ(cursor.GetX(), px + 10) << "then it moves";
    EXPECT_EQ(cursor.GetSnapped(), 1) << "still within reach";
    // Three more steps go well past the reach of 16. The check after them proves that the snap is
    // given up by distance, not by the first movement.
    for (int frame = 0; frame < 3; ++frame)
        cursor.Update();
    EXPECT_EQ(cursor.GetSnapped(), -1) << "out of reach: free";
    const float freeX = cursor.GetX();
    cursor.Update();
    EXPECT_FLOAT_EQ(cursor.GetX(), freeX + 10);
    setStick(0, 0);

    // Into the left margin (48 / 0.64 + 16 = 91): the cursor stays on it
    // and the camera pans by the overshoot times the scale.
    const float centre = camera.GetCentreX();
    // The overshoot is 91 - 10 = 81 screen units. At scale 0.64 the camera moves 51.84 map pixels
    // to the left, which it can do without meeting its own limit.
    cursor.MoveTo(10, 540, true);
    EXPECT_FLOAT_EQ(cursor.GetX(), 91.0f);
    EXPECT_NEAR(camera.GetCentreX(), centre - 81 * scale, 1e-3f);
    const float panned = camera.GetCentreX();
    cursor.MoveTo(500, 540, true);
    EXPECT_FLOAT_EQ(camera.GetCentreX(), panned) << "no overshoot, no pan";
    // Without scrolling the map's own margin holds: (48 / 0.64 + 16) x 0.64 map pixels.
    camera.SetCentre(0, 540);
    // The camera is at its left limit with the view starting at map x 0, so the cursor stops at 91
    // x 0.64 = 58.24 map pixels.
    cursor.MoveTo(0, 540, false);
    EXPECT_NEAR(cursor.GetX() * scale + camera.GetViewLeft(), 91 * scale, 1e-3f);

    // The cursor draws the strip's picture counter / 8, 96 x 64 / scale.
    cursor.shown = 1;
    graphics.clear();
    // Draw advances the counter itself. The first call draws with 0 and the ninth with 8, and 8 /
    // 8 = 1 selects the second picture, 96 texels further on.
    for (int i = 0; i < 9; ++i)
        cursor.Draw(asTexture(sheet), 1.0f);
    const std::vector<Primitive> quads = quadsOf(sheet);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_TRUE(sameBox(texels(quads[0]), {0, 449, 96, 511}));
    EXPECT_TRUE(sameBox(texels(quads[8]), {96, 449, 192, 511}));
    // 96 / 0.64 = 150: the cursor is scaled with the view.
    EXPECT_NEAR(quads[0].right() - quads[0].left(), 150.0f, 1e-3f);
}

} // namespace
} // namespace cardkit
