/*
 * Runs the player's frame update on small text floors and checks the cell, world position, turn
 * flag, action state and recorded log lines, sounds and effects that result. Each frame() renews
 * the player's turn fields, steps the pad and calls playerUpdate(1); frameUntilIdle() repeats that
 * until the idle action returns, with the buttons down on the first frame only. A finished turn
 * leaves IsTurnActive() set, so tests that go on to another step clear it with SetTurnActive(0).
 * The player's record outlives a case, which is why loops that lay a new floor call
 * playerWorkReset() first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "PlayerWorld.h"
#include "support/EffectFixtures.h"
#include "support/EffectRuntime.h"

using ::testing::ElementsAre;

namespace {

class PlayerUpdate : public PlayerWorld {};

TEST_F(PlayerUpdate, AWalkingStepTakesTheFramesOfTheMoveSpeedOption)
{
    struct Case {
        int option;
        int frames;
    };
    // Each option from 0 to 4 takes four frames off the step, 23 - 4 * option: option 3 gives 23 -
    // 12 = 11. Option 9 is outside that range and walks like option 0.
    for (const Case c : {Case{0, 23}, Case{1, 19}, Case{2, 15}, Case{3, 11}, Case{4, 7}, Case{9, 23}}) {
        SCOPED_TRACE(c.option);
        playerWorkReset();
        floor({"#####", "#.P.#", "#...#", "#...#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        p.SetTurnActive(0);
        progSetOption(8, c.option);
        EXPECT_EQ(frameUntilIdle(kDown), c.frames);
        EXPECT_EQ(cellOf(p), std::make_pair(2, 2)) << "one cell toward +z";
        EXPECT_FLOAT_EQ(p.position[2], dunCellToWorld(2));
        EXPECT_EQ(dunGetCellOccupantKind(2, 2), 1);
        // Cell queries take z before x, while cellOf() gives x before z: (1, 2) is the start cell
        // x 2, z 1, which the step has vacated.
        EXPECT_EQ(dunGetCellOccupantKind(1, 2), 0);
        EXPECT_TRUE(p.IsTurnActive()) << "a plain step ends the turn";
    }
}

TEST_F(PlayerUpdate, AStepToAnotherCellLetsTheExitAskAgain)
{
    // The player answered no on an exit: a step off it (or onto another
    // exit cell) lets the question come again; a step into the wall keeps
    // the player where it was asked.
    struct Case {
        const char* name;
        std::vector<std::string_view> rows;
        int shownAfter;
    };
    const Case cases[] = {
        {"a step to another cell", {"#####", "#.P.#", "#...#", "#####"}, 0},
        {"a step into the wall", {"#####", "#.P.#", "#####"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerWorkReset();
        floor(c.rows);
        PC_CHR& p = *chrGetPlayer();
        p.SetTurnActive(0);
        p.SetFloorWork4(1);
        frameUntilIdle(kDown);
        EXPECT_EQ(p.GetFloorWork4(), c.shownAfter);
    }
}

TEST_F(PlayerUpdate, HalfwayThroughAStepThePlayerStandsBetweenTheCells)
{
    floor({"#####", "#.P.#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    progSetOption(8, 4); // 7 frames
    frame(kDown);
    frame();
    frame();
    EXPECT_EQ(playerGetActionState(), kActWalk);
    // The frame that reads the press already moves the player, so three frames cover 3/7 of the
    // one-unit way to the next cell.
    EXPECT_NEAR(p.position[2], dunCellToWorld(1) + 3.0f / 7.0f, 1e-5f);
    EXPECT_EQ(cellOf(p), std::make_pair(2, 2)) << "the cell is taken when the step starts";
}

TEST_F(PlayerUpdate, ADashRunsThreeFramesAStepUntilTheWall)
{
    floor({"#######", "#P....#", "#######"});
    PC_CHR& p = *chrGetPlayer();
    dashWatchReset(p.cellX, p.cellZ);
    EXPECT_EQ(frameUntilIdle(kRight | kDash), 3);
    EXPECT_TRUE(p.IsDashing());
    EXPECT_EQ(cellOf(p), std::make_pair(2, 1));
    // The dash goes on while its button is held, a step each three frames.
    p.SetTurnActive(0);
    // No direction is pressed here: the dash keeps its own. The button is down on the first of the
    // three frames only, so it is needed when a step starts, not while the step runs.
    EXPECT_EQ(frameUntilIdle(kDash), 3);
    EXPECT_EQ(cellOf(p), std::make_pair(3, 1));
    // From column 3 two steps reach column 5, the last floor cell; the third pass runs into the
    // wall in column 6.
    for (int i = 0; i < 3; ++i) {
        p.SetTurnActive(0);
        frameUntilIdle(kDash);
    }
    EXPECT_EQ(cellOf(p), std::make_pair(5, 1)) << "stopped by the wall";
    EXPECT_FALSE(p.IsDashing());
    EXPECT_FALSE(p.IsTurnActive()) << "the refused step leaves the turn open";
}

TEST_F(PlayerUpdate, ADashEndsWhenItsButtonIsLetGo)
{
    floor({"#######", "#P....#", "#######"});
    PC_CHR& p = *chrGetPlayer();
    dashWatchReset(p.cellX, p.cellZ);
    frameUntilIdle(kRight | kDash);
    p.SetTurnActive(0);
    // IsDashing() stays set between steps, so this frame without the button has to end the dash
    // before another step can start.
    frameUntilIdle(0);
    EXPECT_FALSE(p.IsDashing());
    EXPECT_EQ(cellOf(p), std::make_pair(2, 1)) << "no step after the button is up";
}

TEST_F(PlayerUpdate, HoldingDecideAndCancelTogetherWaitsOneTurnInPlace)
{
    floor({"#####", "#.P.#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    runSetWaitCounter(0);
    frame(kDecide | kCancel);
    EXPECT_EQ(playerGetActionState(), kActIdle) << "a wait of one frame";
    EXPECT_EQ(cellOf(p), std::make_pair(2, 1));
    // Cancel and dash are the same bit, 0x2000, in this control scheme, so the pair has to be
    // taken as a wait before the dash can claim it.
    EXPECT_FALSE(p.IsDashing());
    EXPECT_TRUE(p.IsTurnActive());
    EXPECT_EQ(runGetWaitCounter(), 1) << "the run counts the wait";
    EXPECT_EQ(p.GetStayCounter(1), 1);
}

TEST_F(PlayerUpdate, TheCameraSectorTurnsThePadDirection)
{
    struct Case {
        float degrees;
        unsigned bits;
        // Directions go round in eighths of a turn: 0 is +z, 2 is +x, 4 is -z, 6 is -x, the odd
        // ones are the diagonals, and 8 means that no direction is held.
        int direction;
    };
    // The yaw picks a sector that is added to the pad's direction modulo 8: at 45 degrees the
    // sector is 1, so up gives 4 + 1 = 5. Sectors are uneven, about 20 degrees wide for the
    // straight directions and 70 for the diagonals, and the cases sit a tenth of a degree from the
    // edges. Yaws outside one turn wrap: -45 counts as 315, 405 as 45.
    const Case cases[] = {
        {0, kDown, 0},          {0, kUp, 4},          {0, kRight, 2},        {0, kLeft, 6},
        {0, kRight | kDown, 1}, {0, kLeft | kUp, 5},  {9.9f, kDown, 0},      {10.1f, kDown, 1},
        {45, kDown, 1},         {45, kUp, 5},         {79.9f, kDown, 1},     {80.1f, kDown, 2},
        {100.1f, kDown, 3},     {170.1f, kDown, 4},   {189.9f, kDown, 4},    {190.1f, kDown, 5},
        {260.1f, kDown, 6},     {280.1f, kDown, 7},   {349.9f, kDown, 7},    {350.1f, kDown, 0},
        {-45, kDown, 7},        {405, kDown, 1},      {45, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, bits " << c.bits);
        mapCamSetYaw(c.degrees * kDirPi / 180.0f);
        EXPECT_EQ(padDirection(c.bits), c.direction);
    }
    mapCamSetYaw(45 * kDirPi / 180.0f);
    int dx = 0, dz = 0;
    padDirectionStep(kDown, &dx, &dz);
    EXPECT_EQ(std::make_pair(dx, dz), std::make_pair(1, 1));
}

TEST_F(PlayerUpdate, AnImmobilisedPlayerSpendsItsTurnStanding)
{
    floor({"#####", "#.P.#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    turnPhase(1);
    ASSERT_TRUE(p.AddEffect(5, 1, 3, 2));
    p.SetCurrentSkill(77);
    // The skipped turn takes three frames although down is held throughout: two in the skipping
    // action with the turn still open, then one that returns to idle and takes the turn.
    frame(kDown);
    EXPECT_EQ(playerGetActionState(), kActSkippedTurn);
    EXPECT_EQ(p.GetCurrentSkill(), 0);
    EXPECT_FALSE(p.IsTurnActive());
    frame(kDown);
    EXPECT_EQ(playerGetActionState(), kActSkippedTurn);
    EXPECT_FALSE(p.IsTurnActive());
    frame(kDown);
    EXPECT_EQ(playerGetActionState(), kActIdle);
    EXPECT_TRUE(p.IsTurnActive()) << "the turn is taken";
    EXPECT_EQ(cellOf(p), std::make_pair(2, 1)) << "never moved";
}

TEST_F(PlayerUpdate, AnEnemyOfAbility92NextToThePlayerHoldsItWithOneMessageAnAttempt)
{
    floor({"#####", "#.P1#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    grant(*mapGetChrSlot(1), 92);
    // Set before the table is loaded, so that the number turns up in the recorded "effect start 61
    // player".
    skill(402).effect348 = 61;
    loadSkillTable();
    shown.clear();
    frame(kDown);
    // The button is still down from the frame before, so this is the same attempt and adds no
    // second message.
    frame(kDown);
    EXPECT_EQ(cellOf(p), std::make_pair(2, 1));
    EXPECT_FALSE(p.IsTurnActive()) << "a refused move leaves the turn open";
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 837 hero, foe1"));
    EXPECT_THAT(shown.lines("effect start"), ElementsAre("effect start 61 player"));
    frame(0); // released: the next attempt shows it again
    frame(kDown);
    EXPECT_EQ(shown.lines("log").size(), 2u);
}

TEST_F(PlayerUpdate, EachCharacterHasItsFootsteps)
{
    // Pairs of character id and footstep sound. Ids 1 to 11 have their own sounds; 0 and 12, just
    // outside that range, fall back to 69.
    const std::pair<int, int> cases[] = {{1, 50}, {11, 50}, {2, 52}, {4, 52}, {6, 52}, {9, 52}, {10, 53},
                                         {3, 51}, {5, 51},  {7, 51}, {8, 51}, {0, 69}, {12, 69}};
    for (const auto& [chrId, sound] : cases) {
        SCOPED_TRACE(chrId);
        playerWorkReset();
        floor({"#####", "#.P.#", "#...#", "#####"});
        chrGetPlayer()->SetChrId(chrId);
        shown.clear();
        frame(kDown);
        EXPECT_THAT(shown.lines("se"), ElementsAre("se " + std::to_string(sound)));
    }
}

TEST_F(PlayerUpdate, StepsOntoStairsAndItemsKeepTheTurnOpen)
{
    floor({"#####", "#.P.#", "#...#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    dunGetCellRecord(2, 2)->kind = 2;
    frameUntilIdle(kDown);
    EXPECT_FALSE(p.IsTurnActive());
    EXPECT_EQ(p.GetFloorWork3(5), 1) << "the stairs wait as the arrival value";

    ItemRecord herb;
    herb.InitFromId(kHerb);
    ASSERT_GE(dunDropItemObject(3, 2, herb, -1, 1, 0), 0);
    // Cleared by hand so that the 0 checked after the next step shows that an item, unlike stairs,
    // sets no arrival value.
    p.SetFloorWork3(5, 0);
    frameUntilIdle(kDown);
    EXPECT_FALSE(p.IsTurnActive());
    EXPECT_EQ(playerWork().onItem, 1) << "the item waits for the pick-up";
    EXPECT_EQ(p.GetFloorWork3(5), 0);
}

TEST_F(PlayerUpdate, StatusMarkersSpreadAlongTheCameraAxis)
{
    struct Case {
        int count;
        std::vector<float> offsets;
    };
    // Two markers have a spacing of their own, 0.3 either side of the centre. Three and more share
    // a span of 1.0, so five stand 1.0 / (5 - 1) = 0.25 apart.
    const Case cases[] = {
        {1, {0.0f}},
        {2, {-0.3f, 0.3f}},
        {3, {-0.5f, 0.0f, 0.5f}},
        {5, {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}}, // more than three: evenly over the same span
    };
    // The markers are playing fixture effects.
    ASSERT_TRUE(testsupport::mountEffectArchive());
    ASSERT_TRUE(testsupport::effectRuntimeStart());
    ASSERT_TRUE(testsupport::effectRuntimeLoad());
    // A camera turned a quarter round, looking along +x: its horizontal
    // axis is +z.
    m4MakeLookAt(mapCamGet()->view, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    PC_CHR& p = *chrGetPlayer();
    p.position[0] = 4.5f;
    p.position[2] = 2.5f;
    p.facing = 1.0f;
    // The control of a marker's effect.
    auto marker = [](int handle) -> const KvLoaderControl& {
        // Position, rotation and scale are in the control of the effect's slot, reached from the
        // handle through its group. The handle must belong to a started effect.
        return effectMgr().GetSlot(effectMgr().GetGroup(handle)->slots[0])->control;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        effectMgr().Reset();
        p.CChrRegEfc::Clear();
        // Five markers use the entries 1, 3, 5, 7 and 9, so the place along the axis has to follow
        // a marker's rank among the live handles, not its index.
        for (int i = 0; i < c.count; ++i) // live handles need not be packed
            p.handles[2 * i + 1] = effectMgr().StartAtPos(testsupport::kFixtureLong, 0, 0, 0, 0, 0, 0, 1, 1);
        chrRegEfcPlace(p);
        for (int j = 0; j < c.count; ++j) {
            const KvLoaderControl& placed = marker(p.handles[2 * j + 1]);
            EXPECT_FLOAT_EQ(placed.position[0], 4.5f) << "handle order";
            // With the camera axis along +z the offsets show in z alone: the first of two markers
            // stands at 2.5 - 0.3 = 2.2 while x stays 4.5.
            EXPECT_NEAR(placed.position[2], 2.5f + c.offsets[static_cast<std::size_t>(j)], 1e-6f);
            EXPECT_FLOAT_EQ(placed.rotation[1], 1.0f);
            EXPECT_FLOAT_EQ(placed.scale[0], 1.0f);
        }
    }
    m4MakeIdentity(mapCamGet()->view);
    // The five markers of the last case are still live here; switched off, they are moved out of
    // sight by the next placement.
    playerSetMarkerSwitch(0);
    chrRegEfcPlace(p);
    EXPECT_FLOAT_EQ(marker(p.handles[1]).position[1], -100.0f) << "hidden below the player";
    p.CChrRegEfc::Clear();
    testsupport::effectRuntimeStop();
}

TEST_F(PlayerUpdate, TheTurnStartNamesTheEffectsThatEnded)
{
    struct Case {
        int effect;
        int text;
    };
    for (const Case c : {Case{3, 91}, Case{10, 98}, Case{22, 97}, Case{30, 112}}) {
        SCOPED_TRACE(c.effect);
        playerWorkReset();
        floor({"#####", "#.P.#", "#...#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        p.SetTurnActive(0);
        p.ResetEffects();
        // Given in the enemies' phase, the effect ends at the player's next
        // turn start (one given in the player's own phase would last a turn more).
        turnPhase(3);
        ASSERT_TRUE(p.AddEffect(c.effect, 1, 1, 2));
        turnPhase(1);
        // Comes before shown.clear(), so anything reported about the new effect is dropped and
        // only the line for its end is left to match.
        p.UpdateEffectChanges();
        shown.clear();
        frame(kDecide | kCancel); // a wait: the turn becomes active at once
        EXPECT_FALSE(p.HasEffect(c.effect));
        EXPECT_THAT(shown.lines("log"), ElementsAre("log " + std::to_string(c.text) + " hero"));
    }
}

TEST_F(PlayerUpdate, SetActionPresetsTheCounterOfTheAction)
{
    struct Case {
        int action;
        int counter;
    };
    for (const Case c : {Case{5, 10}, Case{8, 10}, Case{11, 10}, Case{19, 10}, Case{9, 20}, Case{10, 20}}) {
        SCOPED_TRACE(c.action);
        playerWorkReset();
        // Starts nonzero so that the 0 below shows that a change of action restarts the frame
        // count.
        playerWork().actionFrames = 7;
        playerSetAction(c.action);
        EXPECT_EQ(playerWork().actionCounter, c.counter);
        EXPECT_EQ(playerWork().actionFrames, 0);
    }
    // The loop ended on action 10, so the next call asks for the action already running. A real
    // change would have put the counter back to 20.
    playerWork().actionCounter = 3;
    playerSetAction(10);
    EXPECT_EQ(playerWork().actionCounter, 3) << "the same action again changes nothing";
}

TEST_F(PlayerUpdate, AWarpRisesMovesToTheOnlyFreeCellOrComesDownWhereItRose)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> rows;
        std::pair<int, int> cell;
    };
    const Case cases[] = {
        {"one free cell", {"####", "#P.#", "####"}, {2, 1}},
        {"no free cell", {"###", "#P#", "###"}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerWorkReset();
        floor(c.rows);
        PC_CHR& p = *chrGetPlayer();
        p.SetTurnActive(0);
        p.stateTimer = 40;
        // Starts at 1 so that the 0 checked at the end shows that the warp clears it.
        p.moveState = 1;
        playerSetAction(kActWarp);
        int frames = 0;
        float highest = 0.0f;
        while (playerGetActionState() == kActWarp && frames < 100) {
            frame();
            // The player is back at height 0 when the loop ends, so the peak has to be caught on
            // the way. The limit of 100 frames keeps a warp that never finishes from hanging the
            // test.
            highest = std::max(highest, p.position[1]);
            ++frames;
        }
        EXPECT_EQ(frames, 30) << "10 frames still, 10 rising, 10 coming down";
        EXPECT_FLOAT_EQ(highest, 10.0f);
        EXPECT_EQ(cellOf(p), c.cell);
        EXPECT_EQ(dunGetCellOccupantKind(c.cell.second, c.cell.first), 1);
        EXPECT_FLOAT_EQ(p.position[0], dunCellToWorld(c.cell.first));
        EXPECT_FLOAT_EQ(p.position[1], 0.0f);
        EXPECT_EQ(p.moveState, 0);
        EXPECT_TRUE(p.IsTurnActive());
    }
}

TEST_F(PlayerUpdate, AnItemOfKind6IsUsedFacingAheadWithPartSet6)
{
    struct Case {
        std::uint8_t kind;
        int partSet;
        int facing; // the direction faced afterwards
        std::vector<std::string> sounds;
    };
    for (const Case& c : {Case{6, 6, 0, {"se 0"}}, Case{5, 0, 2, {}}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        playerWorkReset();
        define(kUsed, {}, c.kind);
        floor({"#####", "#.P.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        // Direction 2 differs from the 0 that kind 6 turns to, so the turn can be seen; kind 5
        // must keep it.
        face(p, 2);
        p.itemRecord.InitFromId(kUsed);
        getPlayerAvatar()->showAll(3);
        playerSetAction(kActUseItem);
        // Cleared after the action is set, so the expected sound has to come from the frame
        // itself.
        shown.clear();
        frame();
        EXPECT_EQ(getPlayerAvatar()->shownWord(), c.partSet);
        EXPECT_FLOAT_EQ(p.facing, dirGetAngle(c.facing));
        EXPECT_EQ(shown.lines("se"), c.sounds);
    }
}

} // namespace
