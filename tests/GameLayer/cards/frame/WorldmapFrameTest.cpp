// The world map (part 33) in the booted game's real frame loop on the map
// fixture of world 1 (points 101-108): the reveal of new points, the cursor
// by keys, sticks, mouse and posted touch gestures, walks and the events
// met on the way, the buttons and the system menu. The parts it leads to
// are recorded, not entered.
#include "BootedGame.h"
#include "CardGame.h"
#include "RecordedParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/VxWorldMapZoom.h"
#include "GameLayer/cards/VxWorldmap.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/CardParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/MapWorldFixture.h"
#include "support/TouchGestures.h"

using namespace bootedgame;

namespace {

constexpr int kMapKeyI = 12;        // pad 0x8000: the base-map button
constexpr int kMapKeyB = 5;         // pad 0x10: the system menu
constexpr int kMapKeyNumpad6 = 94;  // first stick right: zoom in
constexpr int kMapKeyD = 7;         // second stick right: the cursor
constexpr int kMapKeyS = 22;        // second stick down
constexpr int kMapKeyNumpad9 = 97;  // pad 0x200: zoom 0.64 at once

// The recorders write into these lists. They sit at namespace scope because kMapShift and
// MapScripts take their addresses as template arguments and the sound callbacks capture nothing,
// so none of them could reach a member of the fixture.
std::vector<std::int32_t> g_mapShifts;
std::vector<std::int32_t> g_mapUiSounds;
std::vector<std::int32_t> g_mapSystemSounds;
std::vector<std::int32_t> g_mapScenes;

// The part number is a template argument, so each part gets an entry function of its own and the
// number pushed into g_mapShifts tells which part was entered.
template <std::int32_t Part>
constexpr PartEntry kMapShift = recordShift<&g_mapShifts, Part>;
// The same table goes to enterRecorders in SetUp and to leaveRecorders in TearDown. A part that a
// test expects the map to lead to must be listed here or be registered by that test, as the card
// title is further down.
const RecordedPart kMapTargets[] = {{11, kMapShift<11>}, {18, kMapShift<18>}, {34, kMapShift<34>},
                                    {39, kMapShift<39>}, {47, kMapShift<47>}, {48, kMapShift<48>},
                                    {49, kMapShift<49>}, {51, kMapShift<51>}};
using MapScripts = RecordedScripts<&g_mapScenes>;

// Turned off before a test so that the system menu starts closed: flag 219 opens it, and 220, 221,
// 222 and 230 add entries beside the configuration. A test turns on just the ones it needs.
constexpr std::uint32_t kMapFlags[] = {206, 219, 220, 221, 222, 230};

// Puts the booted game into a known state for one visit of the map and takes that state back
// afterwards. A test opens points and enables events first, then enters with roaming() or
// partShift, because the map reads them on entry; it ends by leaving the map, since TearDown waits
// for the map's work to go.
class WorldmapFrame : public CardScreenImageTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // The title parts may still be running from the boot. They have to be gone before the save
        // data is copied and the part stack is rewritten under them.
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        // Copied before anything below changes a flag, a point or the part stack, so that TearDown
        // can put back what the booted game had.
        std::memcpy(&gameBefore_, dbGetSaveDataGame(), sizeof gameBefore_);
        std::memcpy(&systemBefore_, dbGetSaveDataSystem(), sizeof systemBefore_);
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_mapUiSounds.push_back(kind); });
        systemSoundSetFunc([](std::int32_t sound) { g_mapSystemSounds.push_back(sound); });
        enterRecorders(kMapTargets, MapScripts::start, MapScripts::active);
        vxWorldmapRegister(); // whatever an earlier test left registered for 33
        for (std::uint32_t flag : kMapFlags)
            dbSetSystemFlagOff(flag);
        // The points' records are set up here, before the test body writes their flags through
        // openPoints.
        dbInitWorldSaves();
        dbSetWorldId(static_cast<std::int32_t>(testsupport::kMapWorld));
        dbSetPointId(static_cast<std::int32_t>(testsupport::kMapFirstPoint));
        // The map is made the root of the part stack: entry 0 with depth 0 and nothing beneath it.
        // Going back from it therefore leads to the card title, which the test without a work
        // relies on.
        PartStack* stack = dbGetPartState();
        std::memset(stack->stack, 0, sizeof stack->stack);
        stack->stack[0] = kPartWorldMap;
        stack->depth = 0;
        stack->flags = kPartShiftFlag;
        VxResetWorldMapZoom();
        platform::injectMouseInWindow(true);
        // Cleared last, so that shifts or sounds recorded during the steps above do not count for
        // the test.
        g_mapShifts.clear();
        g_mapUiSounds.clear();
        g_mapSystemSounds.clear();
        g_mapScenes.clear();
    }
    void TearDown() override
    {
        // An observer may hold references to locals of the test body. If an ASSERT ended the body
        // early it is still set, so it has to go before the next frame runs.
        frameObserver() = nullptr;
        // The map has to be gone before its recorders are taken away and the save data is
        // overwritten beneath it. This is an EXPECT and not an ASSERT, so the restoring below
        // still happens when the wait fails.
        EXPECT_TRUE(framesUntil([] { return vxWorldmapGetWork() == nullptr && VxMessageBoxGetWork() == nullptr; }))
            << "the world map outlived its test";
        leaveRecorders(kMapTargets);
        systemSoundSetFunc(nullptr);
        wndSetSoundFunc(gameUiSoundFunc);
        // Undoes the flags, money and point changes of the test as one block, whatever the test
        // did in between.
        std::memcpy(dbGetSaveDataGame(), &gameBefore_, sizeof gameBefore_);
        std::memcpy(dbGetSaveDataSystem(), &systemBefore_, sizeof systemBefore_);
        vxSetPackStock(nullptr);
        partShiftEffectReset();
        frames(3);
    }

    // Points open (and, for `fresh`, new and not yet shown).
    static void openPoints(std::initializer_list<std::uint32_t> ids, std::initializer_list<std::uint32_t> fresh = {})
    {
        // The flags are assigned, not added, so an id given in both lists ends as a fresh one. The
        // record is used without a null check: an id must be a point of world 1, 101 to 108.
        for (std::uint32_t id : ids)
            dbFindWorldSavePoint(1, id)->flags = kPointOpen;
        for (std::uint32_t id : fresh)
            dbFindWorldSavePoint(1, id)->flags = kPointOpen | kPointNew | kPointNotShown;
    }
    static void allOpen() { openPoints({101, 102, 103, 104, 105, 106, 107, 108}); }
    // Event n has two marks: this flag makes it available to the map, and kMapFirstEvent + n tells
    // that it was played. The map places its events on entry, so enabling one during a visit takes
    // effect at the next.
    static void enableEvent(std::uint32_t n) { dbSetGameFlagOn(kMapEventFlag + n); }

    // Null while the map is not running, and a new one comes with each visit. It is fetched again
    // at each use instead of being kept, and helpers that go through it need a map that has been
    // entered.
    static VxWorldmapWork* work() { return vxWorldmapGetWork(); }
    // Enters the map and runs it until the player can move.
    static bool roaming()
    {
        if (!partShift(kPartWorldMap, 0, nullptr))
            return false;
        // The work is tested first because it is null until the map has started. Input comes on
        // after the reveals and after an event met on entry, so a test that wants to watch those
        // enters with partShift instead.
        return framesUntil([] { return work() != nullptr && work()->inputEnabled != 0 && work()->screenShown != 0; });
    }
    static bool left(std::int32_t part)
    {
        // The whole list is compared, so exactly one shift must have been recorded. A test that
        // enters the map twice clears g_mapShifts in between: otherwise a second exit to 34 would
        // leave {34, 34} and fail here.
        return framesUntil([] { return work() == nullptr; }) && g_mapShifts == std::vector<std::int32_t>{part};
    }
    // An index into the map's point table, not a point id: 101 is index 0, 103 is index 2 and 108
    // is index 7. A negative value means that the cursor is free. walkerPoint() counts the same
    // way.
    static std::int32_t cursorPoint() { return work()->cursor.GetSnapped(); }
    // An arrow, then the frames of the camera's scroll to the point.
    static bool jump(int usage)
    {
        // Input is off while the camera scrolls, so a second arrow pressed at once would be lost.
        // Waiting for input makes jumps safe to chain.
        press({usage});
        return framesUntil([] { return work()->inputEnabled != 0; });
    }
    static std::int32_t walkerPoint() { return work()->walker.current; }
    // Where point i shows on the 1920 x 1080 screen.
    static void pointOnScreen(std::int32_t i, float* x, float* y)
    {
        // The view factor is the number of map units in one screen pixel. With a factor of 1.5,
        // for example, a point 300 units right of the view's left edge shows at x = 200.
        const float f = work()->camera.GetViewFactor();
        *x = (work()->table.GetX(i) - work()->camera.GetViewLeft()) / f;
        *y = (work()->table.GetY(i) - work()->camera.GetViewTop()) / f;
    }
    struct Spot {
        float x, y;
    };
    // The cursor's place in map coordinates. It stays the same while the view pans or zooms around
    // it, which is what the touch and mouse tests compare before and after a gesture.
    static Spot cursorSpot()
    {
        Spot s{};
        VxWorldmapCursorSpot(work(), &s.x, &s.y);
        return s;
    }
    // The second stick pushed down until the cursor has left its point and
    // gone on a little: a free cursor between the two rows of points.
    static bool freeCursor()
    {
        // The key is released even when the wait fails, so it cannot stay down for the next steps.
        // The point is checked again at the end because the cursor could have snapped to another
        // one during the extra frames.
        platform::injectKey(kMapKeyS, true);
        const bool left = framesUntil([] { return cursorPoint() < 0; });
        frames(3);
        platform::injectKey(kMapKeyS, false);
        frames(2);
        return left && cursorPoint() < 0;
    }
    // One frame of a touch gesture posted as the platform posts it, the
    // positions in the 1920 x 1080 screen.
    static void touchFrame(testsupport::GesturePlan plan)
    {
        // The platform reports touch positions as fractions of the screen, so 960 becomes 0.5 in x
        // and 540 becomes 0.5 in y. The plan is taken by value, which leaves the caller's pixel
        // positions alone.
        plan.x /= 1920.0f, plan.startX /= 1920.0f, plan.bx /= 1920.0f;
        plan.y /= 1080.0f, plan.startY /= 1080.0f, plan.by /= 1080.0f;
        testsupport::post(kSysTouchFront, plan);
        frame();
    }
    // A finger put on the screen point, lifted after a frame.
    static void touchAt(float x, float y, std::int16_t id)
    {
        // A drag whose position equals its start, so nothing is panned. The two frames without a
        // post are the finger leaving the screen. Callers pass a new id for each touch, so that a
        // second one is not taken for the first going on.
        touchFrame({.kind = kSysTouchDrag, .id = id, .x = x, .y = y, .startX = x, .startY = y});
        frames(2);
    }

    SaveDataGame gameBefore_{};
    SaveDataSystem systemBefore_{};
};

TEST_F(WorldmapFrame, AFirstVisitRevealsTheNewPointsInTableOrderWithTheLargeOneDroppingIn)
{
    // By table index: 0, 1 and 4 are already open, 2 and 5 are still to be revealed. The observer
    // below follows just those two.
    openPoints({101, 102, 105}, {103, 106});
    ASSERT_TRUE(partShift(kPartWorldMap, 0, nullptr));
    // Each point's states in the order they were first seen.
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    // Runs once a frame during the reveal, which catches states that last too short a time to be
    // waited for one by one. The work can exist before its table has points, hence the two checks.
    frameObserver() = [&seen] {
        VxWorldmapWork* w = vxWorldmapGetWork();
        if (w == nullptr || w->table.points == nullptr)
            return;
        for (std::int32_t i : {2, 5}) {
            const std::int32_t state = w->table.points[i].state;
            if (std::find(seen.begin(), seen.end(), std::make_pair(i, state)) == seen.end())
                seen.emplace_back(i, state);
        }
    };
    ASSERT_TRUE(framesUntil([] { return work() != nullptr && work()->inputEnabled != 0; }));
    frameObserver() = nullptr;
    // Gives the position of a state in `seen`, or seen.size() when it never came up. Below, a
    // result less than the size means the state was seen, and one equal to the size means it was
    // not.
    auto firstFrame = [&seen](std::int32_t point, std::int32_t state) {
        return std::find(seen.begin(), seen.end(), std::make_pair(point, state)) - seen.begin();
    };
    const auto effect103 = firstFrame(2, kVxPointEffect), effect106 = firstFrame(5, kVxPointEffect);
    // Both effects must have been seen before their order means anything: the size returned for a
    // missing one would also compare as later.
    ASSERT_LT(effect103, static_cast<long>(seen.size()));
    ASSERT_LT(effect106, static_cast<long>(seen.size()));
    EXPECT_LT(effect103, effect106) << "103 before 106";
    EXPECT_LT(firstFrame(2, kVxPointDropIn), static_cast<long>(seen.size())) << "kind 3 drops in";
    EXPECT_LT(firstFrame(2, kVxPointWobble), static_cast<long>(seen.size())) << "and wobbles";
    EXPECT_EQ(firstFrame(5, kVxPointDropIn), static_cast<long>(seen.size())) << "kind 5 does not";
    EXPECT_TRUE(work()->table.IsShown(2));
    EXPECT_TRUE(work()->table.IsShown(5));
    EXPECT_FALSE(dbPointTestNewAndNotShown(dbFindWorldSavePoint(1, 103))) << "revealed once";
    EXPECT_EQ(cursorPoint(), 0) << "the cursor on the walker's point";
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapFrame, ArrowsJumpThroughTheShownPointsWrappingAndTheStickHolds)
{
    // 103, 104, 107 and 108 are left unopened, so the shown points have the indices 0, 1, 4 and 5.
    // The steps below run 0, 1, 4, 5, then wrap to 0, back to 5 and on to 4, passing over the
    // hidden 2 and 3.
    openPoints({101, 102, 105, 106});
    ASSERT_TRUE(roaming());
    ASSERT_EQ(cursorPoint(), 0);
    // Up and left forward in table order, down and right backward, wrapping.
    const struct {
        int usage;
        std::int32_t expected;
    } steps[] = {{kUsageUp, 1}, {kUsageLeft, 4}, {kUsageUp, 5}, {kUsageUp, 0}, {kUsageDown, 5}, {kUsageRight, 4}};
    for (const auto& step : steps) {
        // Emptied for each step, so the comparison below proves that one jump makes sound 3 once
        // and nothing else.
        g_mapUiSounds.clear();
        press({step.usage});
        EXPECT_EQ(cursorPoint(), step.expected);
        EXPECT_EQ(g_mapUiSounds, std::vector<std::int32_t>{3});
        ASSERT_TRUE(framesUntil([] { return work()->inputEnabled != 0; })) << "the auto-scroll ends";
    }
    // The map as the player sees it, the name plate over the cursor's point.
    ASSERT_TRUE(framesUntil([] { return work()->plate.state == kVxPlateShown; }));
    frames(2);
    EXPECT_TRUE(screenLooks("world_map_name_plate"));
    // The second stick pushed: the snapped cursor holds for 10 of its
    // updates, which are 5 frames, as the stick handling runs twice a frame
    // without touch or mouse; it moves on the sixth and leaves its point.
    const float x = work()->cursor.GetX();
    platform::injectKey(kMapKeyD, true);
    // Counts the frames in which x is still unchanged. The frame that first shows a movement is
    // not counted, so a result of 5 means that the cursor moved in the sixth.
    int held = 0;
    ASSERT_TRUE(framesUntil([&held, x] {
        const bool moved = work()->cursor.GetX() != x;
        held += moved ? 0 : 1;
        return moved;
    }));
    EXPECT_EQ(held, 5) << "frames held";
    // The key stays down for these frames so that the cursor gets far enough from its point not to
    // be held by it once the stick is let go.
    frames(8);
    platform::injectKey(kMapKeyD, false);
    frames(2);
    EXPECT_EQ(cursorPoint(), -1) << "let go of its point";
    EXPECT_GT(work()->cursor.GetX(), x);
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapFrame, DecideWalksTwoLinksAndAMiddleEventStopsTheWalkAndStartsAfterSixtyFrames)
{
    allOpen();
    ASSERT_TRUE(roaming());
    ASSERT_TRUE(jump(kUsageUp)); // 102
    ASSERT_TRUE(jump(kUsageUp)); // 103
    ASSERT_EQ(cursorPoint(), 2);
    // The cursor is on 103 and the walker still on 101, so the route is 101, 102, 103. No event is
    // enabled yet and the walk goes through without a stop.
    press({kUsageReturn});
    EXPECT_EQ(work()->walking, 1);
    ASSERT_TRUE(framesUntil([] { return work()->walking == 0; }));
    EXPECT_EQ(walkerPoint(), 2) << "two links";
    EXPECT_EQ(dbGetPointId(), 103);
    ASSERT_TRUE(framesUntil([] { return work()->inputEnabled != 0; }));

    // Back to 101 with an event at 102 on the way.
    const std::int32_t money = dbGetMoney();
    enableEvent(kMapMiddle);
    press({kMapKeyI}); // leave and come back: the list is rebuilt on entry
    ASSERT_TRUE(left(34));
    // The exit to 34 above is already in the list; the left(34) at the end would otherwise find
    // two.
    g_mapShifts.clear();
    ASSERT_TRUE(roaming());
    // The walker starts from the point saved in the game data, which the first walk set to 103.
    ASSERT_EQ(walkerPoint(), 2);
    ASSERT_TRUE(jump(kUsageDown)); // 102, backward from 103
    ASSERT_TRUE(jump(kUsageDown)); // 101
    ASSERT_EQ(cursorPoint(), 0);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return work()->walking == 0; }));
    EXPECT_EQ(walkerPoint(), 1) << "stopped at the event";
    // Counting starts when the walk is seen to have ended. The range of 60 to 89 pins the delay
    // while leaving a few frames for the start of the event itself.
    int waited = 0;
    ASSERT_TRUE(framesUntil([&waited] {
        ++waited;
        return work()->event != nullptr;
    }));
    EXPECT_GE(waited, 60) << "the event starts after 60 frames";
    EXPECT_LT(waited, 90);
    ASSERT_TRUE(framesUntil([] { return work()->text.window != nullptr; }));
    // The event's 5 are already added while its message is still open; the decide below just
    // closes the message.
    EXPECT_EQ(dbGetMoney(), money + 5);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return work()->inputEnabled != 0; }));
    EXPECT_TRUE(dbTestEventFlag(kMapFirstEvent + kMapMiddle)) << "played";
    EXPECT_EQ(work()->table.points[1].event, nullptr) << "not placed again";
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapFrame, TheBaseMapButtonLeavesAfterTheCoverWithSystemSoundSeventeen)
{
    allOpen();
    ASSERT_TRUE(roaming());
    // Read now because the camera goes away with the map's work. The last check compares it with
    // the zoom that is kept outside the work for the next visit.
    const float zoom = work()->camera.zoom;
    press({kMapKeyI});
    // Leaving has two stages: the target is noted at the press, and the shift itself happens once
    // the screen is covered. That is why nextPart is set here while g_mapShifts is still empty.
    EXPECT_EQ(work()->nextPart, 34);
    EXPECT_EQ(std::count(g_mapSystemSounds.begin(), g_mapSystemSounds.end(), 17), 1);
    EXPECT_TRUE(g_mapShifts.empty()) << "not before the cover";
    ASSERT_TRUE(left(34));
    EXPECT_FLOAT_EQ(VxGetWorldMapZoom(), zoom);
}

TEST_F(WorldmapFrame, MoneyIsAddedAsTheMessageOpensAndADoneEventRunsOnlyItsClosingStep)
{
    allOpen();
    enableEvent(kMapMoney);
    dbSetPointId(103);
    const std::int32_t money = dbGetMoney();
    // Taken before the event is played. The second half puts these flags back to make the event
    // unplayed again, without touching the money it has added by then.
    std::uint32_t unplayed[256];
    std::memcpy(unplayed, dbGetSaveDataGame()->eventFlags, sizeof unplayed);
    SaveDataSystem unplayedSystem;
    std::memcpy(&unplayedSystem, dbGetSaveDataSystem(), sizeof unplayedSystem);
    // Not roaming(): the walker stands on the event's point, so the event starts on entry and
    // input stays off until its message is closed.
    ASSERT_TRUE(partShift(kPartWorldMap, 0, nullptr));
    ASSERT_TRUE(framesUntil([] { return work() != nullptr && work()->text.window != nullptr; }));
    EXPECT_EQ(dbGetMoney(), money + 500) << "as the message opens";
    EXPECT_STREQ(work()->text.text, "W3W1500W6W2");
    // A few more frames with the message open, to show that the money is added once and not again
    // in each frame.
    frames(5);
    EXPECT_EQ(dbGetMoney(), money + 500);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return work()->inputEnabled != 0; }));
    EXPECT_TRUE(dbTestEventFlag(kMapFirstEvent + kMapMoney));
    press({kMapKeyI});
    ASSERT_TRUE(left(34));

    // Placed, then done before the walker meets it: only the closing step.
    g_mapShifts.clear();
    std::memcpy(dbGetSaveDataGame()->eventFlags, unplayed, sizeof unplayed);
    std::memcpy(dbGetSaveDataSystem(), &unplayedSystem, sizeof unplayedSystem);
    // Two links away from the event, so it is placed on entry but not met yet.
    dbSetPointId(101);
    ASSERT_TRUE(roaming());
    ASSERT_NE(work()->table.points[2].event, nullptr);
    // Set after the map has placed the event. Had it been set before entry, the event would not be
    // on the map at all and the walk would meet nothing.
    dbSetSystemBit(kMapFirstEvent + kMapMoney);
    const std::int32_t before = dbGetMoney();
    ASSERT_TRUE(jump(kUsageUp));
    ASSERT_TRUE(jump(kUsageUp));
    press({kUsageReturn});
    // Waiting for the event as well as the end of the walk proves that it did start. The next wait
    // then sees it end, with neither money nor message.
    ASSERT_TRUE(framesUntil([] { return work()->walking == 0 && work()->event != nullptr; }));
    ASSERT_TRUE(framesUntil([] { return work()->inputEnabled != 0; }));
    EXPECT_EQ(dbGetMoney(), before) << "no handler ran";
    EXPECT_EQ(work()->text.window, nullptr);
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapFrame, TheSystemMenuListsItsEntriesByFlagAndSaveComesBackWithTheZoomKept)
{
    allOpen();
    ASSERT_TRUE(roaming());
    press({kMapKeyB});
    EXPECT_EQ(work()->menu.count, 0) << "no menu without flag 219";
    // Flag 219 alone opens the menu, and the configuration needs no further flag: the count is 1
    // here and becomes 5 once the four flags below are on.
    dbSetSystemFlagOn(219);
    press({kMapKeyB});
    ASSERT_TRUE(framesUntil([] { return work()->menu.IsOpen(); }));
    EXPECT_EQ(work()->menu.count, 1) << "configuration only";
    EXPECT_GE(work()->menuIds[3], 0);
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return work()->inputEnabled != 0; }));

    for (std::uint32_t flag : {220, 221, 222, 230})
        dbSetSystemFlagOn(flag);
    platform::injectKey(kMapKeyNumpad6, true);
    frames(2);
    platform::injectKey(kMapKeyNumpad6, false);
    frames(2);
    // Taken after the stick has been let go and two more frames have passed. This one value is
    // compared three ways: with the default, with the zoom kept after leaving, and with the camera
    // of the next visit.
    const float zoom = work()->camera.zoom;
    EXPECT_GT(zoom, kVxWorldMapDefaultZoom) << "the first stick zooms in";
    press({kMapKeyB});
    ASSERT_TRUE(framesUntil([] { return work()->menu.IsOpen(); }));
    EXPECT_EQ(work()->menu.count, 5);
    frames(3);
    press({kUsageReturn}); // row 0: save
    ASSERT_TRUE(left(48));
    EXPECT_FLOAT_EQ(VxGetWorldMapZoom(), zoom);
    g_mapShifts.clear();
    ASSERT_TRUE(roaming());
    EXPECT_FLOAT_EQ(work()->camera.zoom, zoom) << "back with the zoom kept";
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapFrame, WithoutItsWorkTheMapGoesBackToTheCardTitleUncovered)
{
    // The card title is not in kMapTargets, so its recorder is registered here.
    partRegisterEntry(kPartCardTitle, kMapShift<kPartCardTitle>);
    {
        // The heap is full just for this block. The map cannot get its work on entry, while the
        // frames that carry out the way back run with memory available again.
        const InterfaceHeapFull full;
        ASSERT_TRUE(partShift(kPartWorldMap, 0, nullptr));
    }
    ASSERT_TRUE(framesUntil([] { return !g_mapShifts.empty(); }));
    EXPECT_EQ(g_mapShifts, std::vector<std::int32_t>{kPartCardTitle}) << "33 is a root: below it, the title";
    EXPECT_EQ(work(), nullptr);
    EXPECT_TRUE(partShiftEffectIsOff()) << "not left covered";
}

TEST_F(WorldmapFrame, ATouchSelectsASecondWalksADragPansAndPinchAndDoubleTapKeepTheCursorsSpot)
{
    allOpen();
    ASSERT_TRUE(roaming());
    ASSERT_EQ(cursorPoint(), 0);
    float px = 0, py = 0;
    // Index 1 is point 102, next to the walker on 101. The position stays valid for both touches
    // because selecting the point does not start a walk.
    pointOnScreen(1, &px, &py);
    g_mapUiSounds.clear();
    touchAt(px, py, 1);
    EXPECT_EQ(cursorPoint(), 1) << "selected";
    EXPECT_EQ(work()->walking, 0);
    EXPECT_EQ(g_mapUiSounds, std::vector<std::int32_t>{3});
    touchAt(px, py, 2);
    EXPECT_EQ(work()->walking, 1) << "the cursor's own point: walked to";
    ASSERT_TRUE(framesUntil([] { return work()->walking == 0 && work()->inputEnabled != 0; }));
    EXPECT_EQ(walkerPoint(), 1);
    // The gestures below are checked with a cursor that is on no point, so its spot is held by the
    // gesture handling itself and not by a point it is snapped to.
    ASSERT_TRUE(freeCursor());

    // A double tap zooms in to the other step, the cursor on its map spot.
    const Spot tapped = cursorSpot();
    touchFrame({.kind = kSysTouchTap, .id = 3, .x = 900, .y = 500, .tapCount = 2});
    // The zoom runs over several frames. The spot is compared after it has ended.
    ASSERT_TRUE(framesUntil([] { return !work()->camera.IsZooming(); }));
    EXPECT_FLOAT_EQ(work()->camera.zoom, 1.0f);
    EXPECT_NEAR(cursorSpot().x, tapped.x, 1.0f);
    EXPECT_NEAR(cursorSpot().y, tapped.y, 1.0f);
    frames(2);

    // A drag on empty map pans it with the finger: 5 frames of 30 to the left.
    const float centreX = work()->camera.GetCentreX(), f = work()->camera.GetViewFactor();
    const Spot dragged = cursorSpot();
    // Six posts: the first at the start position, the last at 1000 - 150 = 850. The finger moves
    // 150 pixels to the left, so the centre of the view moves right by 150 times the view factor
    // in map units.
    for (int i = 0; i <= 5; ++i)
        touchFrame({.kind = kSysTouchDrag, .id = 4, .x = 1000.0f - 30 * i, .y = 540, .startX = 1000, .startY = 540});
    frames(2);
    EXPECT_NEAR(work()->camera.GetCentreX() - centreX, 150 * f, 1.0f) << "the map follows the finger";
    EXPECT_NEAR(cursorSpot().x, dragged.x, 1.0f) << "the cursor stays on its map spot";
    EXPECT_NEAR(cursorSpot().y, dragged.y, 1.0f);

    // Two fingers closing zoom out about the cursor's spot.
    const Spot pinched = cursorSpot();
    // The fingers go from 760 and 1160 to 860 and 1060, staying centred on 960, while the posted
    // value falls from 1.0 to 0.8. The camera starts at zoom 1.0 from the double tap, so it must
    // end below 0.85.
    for (int i = 0; i < 6; ++i)
        touchFrame({.kind = kSysTouchPinch, .id = 5, .x = 760.0f + 20 * i, .y = 540, .bx = 1160.0f - 20 * i,
                    .by = 540, .value = 1.0f - 0.04f * static_cast<float>(i)});
    frames(2);
    EXPECT_LT(work()->camera.zoom, 0.85f);
    EXPECT_GT(work()->camera.zoom, kVxWorldMapDefaultZoom);
    EXPECT_NEAR(cursorSpot().x, pinched.x, 1.0f);
    EXPECT_NEAR(cursorSpot().y, pinched.y, 1.0f);
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapFrame, AClickSelectsASecondWalksTheWheelKeepsTheCursorsSpotAndADragPans)
{
    allOpen();
    ASSERT_TRUE(roaming());
    float px = 0, py = 0;
    pointOnScreen(1, &px, &py);
    pointTo(px, py);
    // The first click moves the cursor to the point and starts no walk. The second finds the
    // cursor already there and walks.
    click(px, py);
    EXPECT_EQ(cursorPoint(), 1) << "selected";
    EXPECT_EQ(work()->walking, 0);
    click(px, py);
    EXPECT_EQ(work()->walking, 1) << "the cursor's own point: walked to";
    ASSERT_TRUE(framesUntil([] { return work()->walking == 0 && work()->inputEnabled != 0; }));
    EXPECT_EQ(walkerPoint(), 1);
    ASSERT_TRUE(freeCursor());

    // The wheel turned away from the player zooms in by 1.1 a step (a step
    // is 256 of the wheel's units, a notch 120: five notches are two steps
    // or three).
    const Spot wheeled = cursorSpot();
    const float zoom = work()->camera.zoom;
    platform::injectMouseWheel(5);
    frames(2);
    // Recovers the number of steps from the zoom ratio: 1.21 gives 2 and 1.331 gives 3. A result
    // that is not close to a whole number would mean that part of a step had been applied.
    const float steps = std::log(work()->camera.zoom / zoom) / std::log(1.1f);
    EXPECT_NEAR(steps, std::round(steps), 0.01f);
    EXPECT_GE(std::round(steps), 2.0f);
    EXPECT_NEAR(cursorSpot().x, wheeled.x, 1.0f);
    EXPECT_NEAR(cursorSpot().y, wheeled.y, 1.0f);

    // Pressed on empty map and moved (by whole pixels of the 640 x 360
    // window): the map follows the pointer.
    const float centreX = work()->camera.GetCentreX(), centreY = work()->camera.GetCentreY();
    const float f = work()->camera.GetViewFactor();
    const Spot dragged = cursorSpot();
    pointTo(1200, 540);
    int wx = 0, wy = 0;
    toWindow(1200, 540, &wx, &wy);
    // The button goes down before the pointer moves, and the two frames after it let the map take
    // the press as the start of a drag.
    platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
    frames(2);
    ASSERT_EQ(work()->dragActive, kVxByMouse);
    int sx = 0, sy = 0;
    for (int i = 1; i <= 4; ++i) {
        // The window is a third of the 1920 x 1080 screen, so 21 and 12 are 7 and 4 whole window
        // pixels and nothing is lost to rounding. Four moves make 84 and 48 screen pixels, the
        // distances expected below.
        toWindow(1200.0f - 21 * i, 540.0f - 12 * i, &sx, &sy);
        // The last two arguments are the movement since the previous position, which wx and wy
        // hold. They are updated after each move and also give the place of the release.
        platform::injectMouseMotion(sx, sy, sx - wx, sy - wy);
        wx = sx, wy = sy;
        frame();
    }
    platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
    frames(2);
    EXPECT_NEAR(work()->camera.GetCentreX() - centreX, 84 * f, 0.5f) << "the map follows the pointer";
    EXPECT_NEAR(work()->camera.GetCentreY() - centreY, 48 * f, 0.5f);
    EXPECT_EQ(work()->dragActive, 0) << "released";
    EXPECT_NEAR(cursorSpot().x, dragged.x, 1.0f) << "the cursor stays on its map spot";
    EXPECT_NEAR(cursorSpot().y, dragged.y, 1.0f);
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

} // namespace

namespace {

// The stock of packs the pack event grants into (the save area keeps none).
std::int32_t g_stockAdded[64] = {};
// Stands in for the stock: the count held, a limit of 99 for any pack, and the adding. The lambdas
// capture nothing and so use the global array; ids from 64 on read as 0 and are not added.
const VxPackStock kRecordingStock = {
    [](std::uint32_t id) { return id < 64 ? g_stockAdded[id] : 0; }, [](std::uint32_t) { return 99; },
    [](std::uint32_t id, std::int32_t n) {
        if (id < 64)
            g_stockAdded[id] += n;
    }};

// Adds what the events need to the map's fixture: points that are all open, a recorded stock of
// packs and no memory of events from an earlier test. The base TearDown takes the stock away
// again.
class WorldmapEventFrame : public WorldmapFrame {
protected:
    void SetUp() override
    {
        // The base comes first: it turns the flags off and sets up the points' records, which
        // allOpen() below then opens.
        WorldmapFrame::SetUp();
        vxWorldmapSetReturningFromEvent(false);
        // A battle that was handed back is passed over without being marked as played. That memory
        // lives outside the save data, so the copies restored in TearDown do not clear it.
        vxWorldmapForgetPassedOver();
        std::fill(std::begin(g_stockAdded), std::end(g_stockAdded), 0);
        vxSetPackStock(&kRecordingStock);
        allOpen();
    }
    // The walker on 103 with event n placed there.
    static bool meet(std::uint32_t n)
    {
        // The flag and the point are set before the shift because the map places its events and
        // its walker on entry. It returns as soon as the work exists, with the event still to
        // come, so the caller can watch it from its beginning.
        enableEvent(n);
        dbSetPointId(103);
        return partShift(kPartWorldMap, 0, nullptr) && framesUntil([] { return work() != nullptr; });
    }
    // Empty when no window is open, so that text left from a closed message is not taken for a
    // current one.
    static const char* message() { return work()->text.window != nullptr ? work()->text.text : ""; }
    // The message shows; decide closes it and the map goes on.
    static bool confirm()
    {
        if (!framesUntil([] { return work()->text.window != nullptr; }))
            return false;
        frames(2);
        press({kUsageReturn});
        return framesUntil([] { return work()->inputEnabled != 0; });
    }
};

TEST_F(WorldmapEventFrame, RewardsAreAddedWithTheirMessageAndNothingForAStoneWithoutRoom)
{
    struct Case {
        std::uint32_t event;
        const char* text;    // "" when nothing shows
    };
    const Case cases[] = {{kMapSecond, "W4W1700W10W2"}, {kMapStones, "W5W13W11W2"}, {kMapItem, "PotionW12W9W2"},
                          {kMapPack, "PackW54W12W8W2"},  {kMapStoneItem, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The amounts before the event. Each case checks all the kinds of reward against them, so
        // a reward added to the wrong kind fails as well as a missing one.
        const std::int32_t second = dbGetRubp(), stone = dbGetStone(1);
        // A potion never owned may have no entry at all, which counts as 0.
        const std::int32_t potions = dbGetOwnedEntry(kCardGamePotion) != nullptr ? dbGetOwnedEntry(kCardGamePotion)->count : 0;
        // Adds exactly the room that is left, so the event's stone finds none. The count is read
        // after this, as the value that must not change.
        if (c.event == kMapStoneItem)
            VxStoneAdd(38, VxStoneRoom(38)); // full: no room
        const std::int32_t stones0 = VxStoneCount(38);
        ASSERT_TRUE(meet(c.event));
        if (*c.text != 0) {
            ASSERT_TRUE(framesUntil([] { return work()->text.window != nullptr; }));
            EXPECT_STREQ(message(), c.text);
            ASSERT_TRUE(confirm());
        } else {
            // With no message to wait for, input coming on is the sign that the event has ended.
            // It is still marked as done below, although it gave nothing.
            ASSERT_TRUE(framesUntil([] { return work()->inputEnabled != 0; }));
            EXPECT_EQ(VxStoneCount(38), stones0) << "skipped";
        }
        EXPECT_TRUE(dbGetSystemBit(kMapFirstEvent + c.event)) << "done";
        EXPECT_EQ(dbGetRubp() - second, c.event == kMapSecond ? 700 : 0);
        EXPECT_EQ(dbGetStone(1) - stone, c.event == kMapStones ? 3 : 0);
        const std::int32_t nowPotions = dbGetOwnedEntry(kCardGamePotion) != nullptr ? dbGetOwnedEntry(kCardGamePotion)->count : 0;
        EXPECT_EQ(nowPotions - potions, c.event == kMapItem ? 2 : 0);
        EXPECT_EQ(g_stockAdded[40], c.event == kMapPack ? 2 : 0);
        // The tally is not part of the saves and would carry over into the next case.
        g_stockAdded[40] = 0;
        // The next case uses the same point 103, so this event must not be available there any
        // more.
        dbSetGameFlagOff(kMapEventFlag + c.event);
        press({kMapKeyI});
        ASSERT_TRUE(left(34));
        g_mapShifts.clear();
    }
}

TEST_F(WorldmapEventFrame, TheCardIsShownFlippedAndGrownAndFadesAfterTheMessage)
{
    ASSERT_TRUE(meet(kMapCard));
    ASSERT_TRUE(framesUntil([] { return work()->cardView.shown != 0; }));
    EXPECT_EQ(work()->cardView.GetFace(), 1) << "starts on its back";
    // By the time the message opens, the card has turned from face 1 to face 0 and grown to scale
    // 2. The decide in confirm() then releases it together with the message.
    ASSERT_TRUE(framesUntil([] { return work()->text.window != nullptr; }));
    EXPECT_EQ(work()->cardView.GetFace(), 0);
    EXPECT_FLOAT_EQ(work()->cardView.scale, 2.0f);
    EXPECT_STREQ(message(), "Card1 W2");
    ASSERT_TRUE(confirm());
    EXPECT_EQ(work()->cardView.shown, 0) << "released";
    EXPECT_TRUE(dbGetSystemBit(kMapFirstEvent + kMapCard));
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapEventFrame, TheOpponentSpeaksADecideShowsAllItsWordsAndTheNextEntersTheBattle)
{
    ASSERT_TRUE(meet(kMapBattlePicture));
    ASSERT_TRUE(framesUntil([] { return work()->talk.messageWindow != nullptr; }));
    EXPECT_NE(work()->slide.texture, nullptr) << "the opponent's picture";
    EXPECT_STREQ(work()->talk.message, "Ready?");
    EXPECT_STREQ(work()->talk.name, "Duelist");
    // Few enough frames that the six characters of the message are still being typed; the first
    // decide needs unfinished text to complete.
    frames(2);
    ASSERT_FALSE(work()->talk.IsTypingDone());
    // The first decide finishes the typing and keeps the window. Only with the text complete does
    // the next one close it and go on to the battle.
    press({kUsageReturn});
    EXPECT_TRUE(work()->talk.IsTypingDone()) << "all at once";
    EXPECT_NE(work()->talk.messageWindow, nullptr);
    press({kUsageReturn});
    EXPECT_EQ(work()->talk.messageWindow, nullptr) << "closed";
    EXPECT_TRUE(left(39));
}

TEST_F(WorldmapEventFrame, ABattleWithoutPictureGoesStraightToTheBattle)
{
    ASSERT_TRUE(meet(kMapBattlePlain));
    // The plunge of the camera is part of leaving for the battle, and the work is still there to
    // be looked at. Once left() has returned, the slide could not be checked any more.
    ASSERT_TRUE(framesUntil([] { return work()->camera.plunging != 0; }));
    EXPECT_EQ(work()->slide.texture, nullptr) << "no introduction";
    EXPECT_TRUE(left(39));
}

TEST_F(WorldmapEventFrame, ABattleWithoutOpponentEntersTheBattlePartWhichHandsBackToTheMapThatPassesItOver)
{
    batRegisterPart(); // the real battle part, not the recorder
    ASSERT_TRUE(meet(kMapBattleNobody));
    // The map covers the screen plunging into the battle; part 39, with
    // no battle set up, hands back at once and the map opens again.
    ASSERT_TRUE(framesUntil([] { return work()->camera.plunging != 0; }));
    ASSERT_TRUE(framesUntil([] { return work()->camera.plunging == 0 && work()->inputEnabled != 0; })) << "back on the map";
    // The real part 39 took the place of its recorder, and coming back enters the map itself, so
    // no recorder has run.
    EXPECT_TRUE(g_mapShifts.empty());
    EXPECT_EQ(dbGetPartState()->stack[dbGetPartState()->depth], kPartWorldMap);
    // The event stays unplayed in the saves. What keeps the map from starting it again at once is
    // the memory of passed-over events that SetUp clears.
    EXPECT_FALSE(dbGetSystemBit(kMapFirstEvent + kMapBattleNobody)) << "not played";
    EXPECT_EQ(VxWorldmapEventAt(work(), 8), nullptr) << "not met again";
    press({kUsageReturn}); // decide on the walker's own point starts nothing
    frames(2);
    EXPECT_EQ(work()->event, nullptr);
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapEventFrame, AScriptEventPlaysBehindTheCoverAndItsActionsLeadOnward)
{
    ASSERT_TRUE(meet(kMapScript));
    ASSERT_TRUE(framesUntil([] { return work()->inputEnabled != 0; }));
    // Script starts go to the recorder, so the scene's number is noted and the event can finish
    // without the script being played.
    EXPECT_EQ(g_mapScenes, std::vector<std::int32_t>{static_cast<std::int32_t>(kMapScriptScene)});
    EXPECT_TRUE(dbGetSystemBit(kMapFirstEvent + kMapScript));
    press({kMapKeyI});
    ASSERT_TRUE(left(34));

    // Actions 4 and 7 leave for the base map and the scratch-only part.
    const std::pair<std::uint32_t, std::int32_t> leaving[] = {{kMapToBaseMap, 34}, {kMapToScratch, 11}};
    for (const auto& [event, part] : leaving) {
        SCOPED_TRACE(event);
        g_mapShifts.clear();
        ASSERT_TRUE(meet(event));
        ASSERT_TRUE(framesUntil([] { return work()->text.window != nullptr; }));
        frames(2);
        press({kUsageReturn});
        EXPECT_TRUE(left(part));
        // Each of these events is met on point 103, so it is switched off before the next one is
        // enabled there.
        dbSetGameFlagOff(kMapEventFlag + event);
    }
    // Action 5 makes point 105 current and opens the map again there.
    g_mapShifts.clear();
    ASSERT_TRUE(meet(kMapToPoint));
    ASSERT_TRUE(framesUntil([] { return work()->text.window != nullptr; }));
    frames(2);
    press({kUsageReturn});
    // The work is tested for null here because the map closes and opens again in between. Index 4
    // is point 105.
    ASSERT_TRUE(framesUntil([] { return work() != nullptr && walkerPoint() == 4 && work()->inputEnabled != 0; }));
    EXPECT_EQ(dbGetPointId(), 105);
    EXPECT_EQ(walkerPoint(), 4);
    // The map leads to itself and no recorded part is entered on the way.
    EXPECT_TRUE(g_mapShifts.empty());
    press({kMapKeyI});
    EXPECT_TRUE(left(34));
}

TEST_F(WorldmapEventFrame, ATutorialPlaysFromTheMenuAndQuitAsksFirst)
{
    // 219 opens the menu, 222 and 230 add the tutorials and quit. With the configuration, which
    // has no flag of its own here, that makes the three rows 0 to 2.
    for (std::uint32_t flag : {219, 222, 230})
        dbSetSystemFlagOn(flag);
    dbSetSystemFlagOff(0); // the table's record 0 (flag 0) is not listed
    ASSERT_TRUE(roaming());
    press({kMapKeyB});
    ASSERT_TRUE(framesUntil([] { return work()->menu.IsOpen(); }));
    EXPECT_EQ(work()->menu.count, 3) << "tutorials, configuration, quit";
    frames(3);
    press({kUsageReturn}); // row 0: tutorials
    ASSERT_TRUE(framesUntil([] { return work()->tutorial.state == 1; }));
    EXPECT_EQ(work()->tutorial.Listed(), 1);
    press({kUsageReturn});
    // The state is already 1 when decide is pressed, so it could not show by itself that the
    // tutorial ran. A recorded scene together with state 1 means that it was played and the list
    // is back.
    ASSERT_TRUE(framesUntil([] { return !g_mapScenes.empty() && work()->tutorial.state == 1; }));
    EXPECT_EQ(g_mapScenes, std::vector<std::int32_t>{static_cast<std::int32_t>(kBasemapTutorialScript)});
    EXPECT_NE(work()->screenShown, 0) << "the map is back";
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return work()->menu.IsOpen(); })) << "the menu again";
    frames(3);
    // The menu opens again on row 0, so two steps down pass the configuration and reach row 2.
    press({kUsageDown});
    press({kUsageDown});
    press({kUsageReturn}); // row 2: quit
    // Quit does not leave at once: a message box asks first, and it must be ready before it can
    // take a click.
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    frames(12);
    const std::int32_t* rect = kVxMessageBoxYesRect;
    // The rectangle holds left, top, width and height, so left + width / 2 and top + height / 2
    // give the middle of the yes button. The pointer is moved there before the click.
    pointTo(rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f);
    click(rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f);
    EXPECT_TRUE(left(51));
}

} // namespace
