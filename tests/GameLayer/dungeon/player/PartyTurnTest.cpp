/*
 * Turn tests for the party's supports and its ghost: stepping off the player's cell, attacking,
 * choosing skills, picking up items, reviving, warping and the time limit of slot 5. Most lay out
 * a small ASCII floor, put a support into a chosen state, run one step or loop until the state
 * changes, then read back cells, state and hit points. The support step functions take no
 * character, so chrSetCurrentSupport has to name one first. Random draws are fed in through queue,
 * and whatever would be logged, voiced or popped up is read from shown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/dungeon/PartyTurn.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/GameProgress.h"
#include "PlayerWorld.h"

using ::testing::ElementsAre;

namespace {

class PartyTurn : public PlayerWorld {
protected:
    PartyTurn()
    {
        dunLoopSetState(28);
        // Phase 2 is the party's turn, which the supports need in order to act. A test that wants
        // another phase sets it in its own body, as the slot 5 test does with 3.
        turnPhase(2);
    }
};

// Each try turns by one step more than the last, modulo 8: 0, 0+1=1, 1+2=3, 3+3=6, 6+4=10 which is
// 2, 2+5=7, 7+6=13 which is 5, 5+7=12 which is 4. Eight tries therefore reach all eight directions
// once.
TEST_F(PartyTurn, TheStepOffOrderAddsOneMoreEachTry)
{
    const int expected[8] = {0, 1, 3, 6, 2, 7, 5, 4};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(supportStepOffDirection(0, k), expected[k]) << k;
    // From direction 4 the third try has turned by 1 and then 2, giving 7.
    EXPECT_EQ(supportStepOffDirection(4, 2), 7);
}

TEST_F(PartyTurn, ASupportOnThePlayersCellStepsOffInTheFirstOpenDirectionOfTheOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> rows;
        std::pair<int, int> cell;
    };
    // The player faces +z: the order starts behind it (direction 4, -z),
    // then 5 (-x -z), 7 (-x +z), 2 (+x), ...
    const Case cases[] = {
        {"behind is open", {"#####", "#...#", "#.P.#", "#...#", "#####"}, {2, 1}},
        {"behind and behind-left are walls", {"#####", "#####", "#.P.#", "#...#", "#####"}, {1, 3}},
        {"only the side is open", {"#####", "#####", "##P.#", "#####", "#####"}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *chrGetSupport(0) = SUP_CHR();
        floor(c.rows);
        PC_CHR& p = *chrGetPlayer();
        face(p, 0);
        SUP_CHR& s = ally(0, 4, 4);
        // The support leaves the cell map here and then only its own coordinates are moved onto
        // the player's cell. The map goes on naming the player as the occupant, which is the
        // overlap the step-off has to resolve.
        mapClearChrCells(4, 4, 2, &s);
        s.cellX = p.cellX;
        s.cellZ = p.cellZ;
        s.position[0] = p.position[0];
        s.position[2] = p.position[2];
        chrSetCurrentSupport(0);
        ASSERT_TRUE(supportStepOffPlayer());
        EXPECT_EQ(std::make_pair(static_cast<int>(s.cellX), static_cast<int>(s.cellZ)), c.cell);
        EXPECT_EQ(s.GetState(), 1);
        // The grid call takes z before x. Occupant kind 1 is the player and 2 a support, so this
        // fails if stepping off clears or overwrites the player's entry.
        EXPECT_EQ(dunGetCellOccupantKind(p.cellZ, p.cellX), 1) << "the player keeps its cell";
    }
}

TEST_F(PartyTurn, SlotFiveFlashesFromItsWarningTurnAndVanishesAtItsLimit)
{
    setParam(247, 5.0f); // 5 turns
    setParam(256, 1.0f); // one more per kind-3 run
    setParam(248, 3.0f); // flashes from turn 3
    // With two kind-3 runs the limit is 5 + 2 * 1 = 7 turns.
    progSetKind3Run(2);
    EXPECT_EQ(partySlot5TurnLimit(), 7);
    floor({"#####", "#.P.#", "#...#", "#####"});
    SUP_CHR& s = ally(5, 1, 2);
    // The flash takes the grid overlay's pulse: 0.75 on its twelfth frame.
    overlayReset();
    for (int i = 0; i < 12; ++i)
        overlayStepFrame();
    overlayPulse();
    turnPhase(3); // not the party's turn
    struct Case {
        int turns;
        bool flashes;
        bool vanishes;
    };
    // The cases sit on the edges: 2 is one short of the flash, 3 starts it, 7 is the limit, where
    // it still flashes and also vanishes, and 9 is past the limit, where it vanishes with its
    // colour untouched.
    for (const Case c : {Case{2, false, false}, Case{3, true, false}, Case{7, true, true}, Case{9, false, true}}) {
        SCOPED_TRACE(c.turns);
        // The vanishing cases leave state 99 and a changed colour behind, so each case starts
        // again from an active, idle, undimmed support.
        s.SetActive(1);
        s.SetState(0);
        s.color[1] = 1.0f;
        s.holdCount = c.turns;
        shown.clear();
        partyTurnUpdate();
        EXPECT_FLOAT_EQ(s.color[1], c.flashes ? 0.75f : 1.0f);
        EXPECT_EQ(s.GetState() == 99, c.vanishes);
        if (c.vanishes) {
            EXPECT_EQ(s.stateTimer, 10) << "it vanishes at once";
            EXPECT_THAT(shown.lines("effect play"), ElementsAre("effect play 80 support5"));
        }
    }
}

// Both skills hurt character 2, directly behind the target. Only 83 carries on through the wall to
// character 3; with 82 the line ends at the wall.
TEST_F(PartyTurn, ASupportWithSkill83HitsEveryCharacterOnTheLineBehindItsTarget)
{
    for (const auto& [skillId, behindWallHit] : {std::pair<int, bool>{83, true}, {82, false}}) {
        SCOPED_TRACE(skillId);
        floor({"########", "#A12#3.#", "########"});
        SUP_CHR& s = *chrGetSupport(0);
        s.SetAtk(200);
        s.AddSkill(static_cast<std::uint16_t>(skillId));
        s.SetTarget(mapGetChrSlot(1));
        chrSetCurrentSupport(0);
        const std::uint64_t before2 = mapGetChrSlot(2)->GetHp(), before3 = mapGetChrSlot(3)->GetHp();
        supportAttack();
        EXPECT_LT(mapGetChrSlot(2)->GetHp(), before2) << "the character behind the target";
        EXPECT_EQ(mapGetChrSlot(3)->GetHp() < before3, behindWallHit) << "the character behind the wall";
        EXPECT_EQ(s.GetState(), 2);
        // Taken off again so that the second pass tests 82 without 83 still in the list.
        s.RemoveSkill(static_cast<std::uint16_t>(skillId));
    }
}

TEST_F(PartyTurn, TheGhostsSkillDrawPastItsListChoosesNothing)
{
    floor({"#####", "#A1.#", "#...#", "#####"});
    SUP_CHR& ghost = *chrGetSupport(0);
    ghost.AddSkill(10);
    ghost.SetTarget(mapGetChrSlot(1));
    const int count = ghost.CHR_SKILL::GetCount();
    // List indices run from 0 to count - 1, so this is the first draw that names no entry. The
    // chooser must refuse it, not read past the end, and leave the current skill at 0.
    queue({count}); // the draw equal to the count
    EXPECT_FALSE(ghostChooseSkill(ghost));
    EXPECT_EQ(ghost.GetCurrentSkill(), 0);
}

TEST_F(PartyTurn, TheGhostSpeaksItsSkillsAsThePlayerDoes)
{
    struct Case {
        std::uint8_t kind, subKind;
        std::string voice; // "" none
    };
    // Only kind 1 looks at the sub-kind, and there just 1 and 2 have a voice. In the expected
    // lines, 7 is the ghost's character id and the number after it the voice.
    const Case cases[] = {
        {1, 1, "voice support 7 1 1000"}, {1, 2, "voice support 7 2 1000"}, {1, 0, ""}, {1, 3, ""},
        {2, 0, "voice support 7 2 1000"}, {3, 0, "voice support 7 4 1000"}, {4, 0, ""},
    };
    constexpr int kSkill = 12;
    floor({"#####", "#A1.#", "#####"});
    SUP_CHR& ghost = *chrGetSupport(0);
    ghost.SetChrId(7);
    ghost.isGhost = 1;
    ghost.SetTarget(mapGetChrSlot(1));
    ghost.SetCurrentSkill(kSkill);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << ", sub-kind " << int{c.subKind});
        // Clearing the whole record keeps the previous case's fields out of this one; the table
        // must then be loaded again for the change to take effect.
        skill(kSkill) = {};
        skill(kSkill).kind = c.kind;
        skill(kSkill).subKind = c.subKind;
        loadSkillTable();
        shown.clear();
        ghostSkillExecute(ghost);
        if (c.voice.empty())
            EXPECT_TRUE(shown.lines("voice").empty());
        else
            EXPECT_THAT(shown.lines("voice"), ElementsAre(c.voice));
    }
}

TEST_F(PartyTurn, ASupportHoldingItsTurnLeavesItAloneWhileAnActionSequencePlays)
{
    floor({"#####", "#A1.#", "#...#", "#####"});
    SUP_CHR& s = *chrGetSupport(0);
    s.SetTarget(mapGetChrSlot(1));
    chrSetCurrentSupport(0);
    chrEveGetPlayer()->ended = 0; // a sequence holds the floor
    for (int i = 0; i < 3; ++i) {
        // The held turn is set up afresh before every step, so each of the three steps is a new
        // chance to act wrongly.
        s.turnKind = 2;
        s.hold = 1;
        supportTurnStep();
    }
    EXPECT_EQ(s.GetState(), 0) << "no target refresh, no skill, no move";
    chrEveGetPlayer()->ended = 1;
    s.turnKind = 2;
    s.hold = 1;
    supportTurnStep();
    EXPECT_NE(s.GetState(), 0) << "it acts once the sequence has ended";
}

TEST_F(PartyTurn, WhenASupportCanHitItsTarget)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> rows;
        int program;
        int draw; // the raw random draw program 4 makes
        bool hits;
    };
    // A target must be on a neighbouring cell, and one wall beside a diagonal is enough to block
    // it. Program 4 hits only when the raw draw modulo 100 is below 10: 9 hits, 10 does not, and
    // 109 counts as 9.
    const Case cases[] = {
        {"beside it", {"#####", "#A1.#", "#####"}, 0, 0, true},
        {"two cells away", {"#####", "#A.1#", "#####"}, 0, 0, false},
        {"diagonal past open corners", {"#####", "#A..#", "#.1.#", "#####"}, 0, 0, true},
        {"diagonal past a wall corner", {"#####", "#A#.#", "#.1.#", "#####"}, 0, 0, false},
        {"program 4 draws 9", {"#####", "#A1.#", "#####"}, 4, 9, true},
        {"program 4 draws 10", {"#####", "#A1.#", "#####"}, 4, 10, false},
        {"program 4 draws 109", {"#####", "#A1.#", "#####"}, 4, 109, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor(c.rows);
        SUP_CHR& s = *chrGetSupport(0);
        s.SetAiProgram(c.program);
        s.SetTarget(mapGetChrSlot(1));
        chrSetCurrentSupport(0);
        queue({c.draw});
        EXPECT_EQ(supportCanHitTarget(), c.hits);
        s.SetAiProgram(0);
    }
}

TEST_F(PartyTurn, ASupportWithSkill101PicksUpTheItemItEndsItsMoveOnAndUsesIt)
{
    floor({"######", "#P...#", "#.A..#", "######"});
    ItemRecord herb;
    herb.InitFromId(kHerb);
    const int object = dunDropItemObject(2, 3, herb, -1, 1, 0);
    ASSERT_GE(object, 0);
    SUP_CHR& s = *chrGetSupport(0);
    s.AddSkill(101);
    chrSetCurrentSupport(0);
    s.SetTarget(chrGetPlayer());
    // One step to the right, onto the herb.
    s.SetState(1);
    s.stateTimer = 0;
    for (int i = 0; i < 3; ++i)
        s.moveFrom[i] = s.position[i];
    s.moveTo[0] = s.position[0] + 1.0f;
    s.moveTo[2] = s.position[2];
    // The move is assembled by hand, so the cell map and cellX must both go to x = 3 now, while
    // the position is still at the start and catches up over the frames.
    mapMoveSmallChr(3, 2, 2, 2, 2, &s);
    s.cellX = 3;
    shown.clear();
    int frames = 0;
    // The frame cap makes a support that never finishes its step fail the checks below, where
    // otherwise the test would hang.
    while (s.GetState() == 1 && frames < 40) {
        chrSetCurrentSupport(0);
        supportTurnStep();
        ++frames;
    }
    EXPECT_EQ(frames, playerGetMoveFrames() / 2) << "a support moves at twice the player's pace";
    EXPECT_EQ(s.GetState(), 10) << "the herb is used in the same turn";
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 352 herb, ally0"));
    EXPECT_EQ(mapGetChrSlot(object)->GetState(), 99);
    EXPECT_EQ(dunCellObjectActive(2, 3), 0) << "the herb left the floor";
    EXPECT_EQ(s.itemRecord.id, kHerb);
}

TEST_F(PartyTurn, AFallenSupportRevivedByAThrownItemSaysSoThirtyFramesLater)
{
    floor({"######", "#P.A.#", "######"});
    SUP_CHR& s = *chrGetSupport(0);
    s.SetHp(0, 0);
    const int index = bagAdd(kHerb, 2);
    actionSetContext(kActionUse, chrGetPlayer(), itemGetBag()->GetItem(index), index, nullptr, nullptr, 0, 0);
    const int slot = itemThrowFrom(*chrGetPlayer(), *itemGetBag()->GetItem(index), 2, index);
    ASSERT_GE(slot, 90);
    for (int frame = 0; frame < 10 && s.GetState() != 10; ++frame)
        itemObjUpdate(mapGetChrSlot(slot));
    ASSERT_EQ(s.GetState(), 10) << "the herb reached the support";

    shown.clear();
    chrSetCurrentSupport(0);
    supportTurnStep();
    EXPECT_EQ(s.GetState(), 11) << "revived";
    EXPECT_EQ(s.GetHp(), 1u);
    // Taken after the revival step, so the loop below stops at the first line logged since then,
    // whatever it says.
    const std::vector<std::string> usedLog = shown.lines("log");
    int steps = 0;
    while (shown.lines("log") == usedLog && steps < 60) {
        chrSetCurrentSupport(0);
        supportTurnStep();
        ++steps;
    }
    EXPECT_EQ(steps, 31) << "frames 0 to 29 pass, frame 30 speaks";
    EXPECT_EQ(shown.lines("log").back(), "log 385 ally0");
    EXPECT_EQ(s.GetState(), 0);
    EXPECT_EQ(chrGetPlayer()->throwDone, 1);
}

// The two stale entries are neighbours on purpose: a loop that removes one and then moves on would
// skip the entry that slid into its place. They are also stale for different reasons, one by state
// and one by hit points.
TEST_F(PartyTurn, TwoStaleEntriesInARowLeaveTheEnmityListAndNeverBecomeTheTarget)
{
    floor({"#######", "#A123.#", "#######"});
    SUP_CHR& s = *chrGetSupport(0);
    mapGetChrSlot(1)->SetState(99);   // dead
    mapGetChrSlot(2)->SetHp(0, 0);    // no hit points left
    for (int slot : {1, 2, 3})
        s.TARGET_ENMITY::Add(mapGetChrSlot(slot));
    chrSetCurrentSupport(0);
    supportRefreshTarget();
    ASSERT_EQ(s.TARGET_ENMITY::GetCount(), 1);
    EXPECT_EQ(s.TARGET_ENMITY::Get(0), mapGetChrSlot(3));
    EXPECT_EQ(s.GetTarget(), mapGetChrSlot(3)) << "the nearer stale entries are skipped";
}

TEST_F(PartyTurn, ASupportEndingItsTurnInAThreatAreaUnderAFollowersAttackIsNotHurt)
{
    floor({"######", "#P.5.#", "#..A.#", "######"});
    SUP_CHR& s = *chrGetSupport(0);
    threatenedBy(s, 5);
    // All eight open cells are marked, so whichever one the support ends its turn on is covered.
    for (int z = 1; z <= 2; ++z)
        for (int x = 1; x <= 4; ++x)
            dunSetRouteMark(z, x, kChrSupport);
    s.SetTarget(chrGetPlayer());
    const std::uint64_t hp = s.GetHp();
    shown.clear();
    s.turnKind = 2; // it holds its turn in the party's phase
    s.hold = 1;
    chrSetCurrentSupport(0);
    supportTurnStep();
    // Checked first, because unchanged hit points would prove nothing if the support had not
    // finished its turn.
    ASSERT_TRUE(s.IsTurnActive()) << "its part of the phase is over";
    EXPECT_EQ(s.GetHp(), hp);
    EXPECT_TRUE(shown.lines("popup").empty());
}

TEST_F(PartyTurn, AWarpedSupportGoesToTheOnlyFreeCellOrComesDownWhereItRose)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> rows;
        std::pair<int, int> cell;
    };
    // The support's own cell does not count as free: in the first case it must leave (1, 1) for
    // (2, 1), and only with nowhere else to go does it land on (1, 1) again.
    const Case cases[] = {
        {"one free cell", {"######", "#A.#P#", "######"}, {2, 1}},
        {"no free cell", {"#####", "#A#P#", "#####"}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *chrGetSupport(0) = SUP_CHR();
        floor(c.rows);
        SUP_CHR& s = *chrGetSupport(0);
        s.SetState(21);
        s.stateTimer = 0;
        int frames = 0;
        while (s.GetState() == 21 && frames < 100) {
            chrSetCurrentSupport(0);
            supportTurnStep();
            ++frames;
        }
        EXPECT_EQ(s.GetState(), 0) << "the warp is over";
        EXPECT_EQ(std::make_pair(static_cast<int>(s.cellX), static_cast<int>(s.cellZ)), c.cell);
        // The cell map, the world position and the height must agree with the new cell, since the
        // warp lifts the support off the floor before setting it down.
        EXPECT_EQ(dunGetCellOccupantKind(c.cell.second, c.cell.first), 2);
        EXPECT_FLOAT_EQ(s.position[0], dunCellToWorld(c.cell.first));
        EXPECT_FLOAT_EQ(s.position[1], 0.0f);
    }
}

} // namespace
