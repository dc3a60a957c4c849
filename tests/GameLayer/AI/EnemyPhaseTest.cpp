/*
 * Plays enemy turns on small text maps and checks the order in which enemies act, whom they
 * target, when they attack, wait or step, and what the end of a turn costs them. The tests
 * describe a kind with kind(), lay the map with floor(), and then fetch the enemies with at().
 * From there they either run whole turns with round() or single frames with frame(), or call one
 * stage directly, such as enemyRefreshTarget, to see its result alone. Maps are read with x to the
 * right and z downward, and cell() gives (x, z), while dunGetCellChr takes z first.
 */
#include <gmock/gmock.h>

#include "GameLayer/battle/ChrEvePlayer.h"
#include "support/AiRuleWriters.h"
#include "support/EnemyFloor.h"

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

class EnemyPhase : public EnemyFloorWorld {
protected:
    // One plain enemy in the room's corner (1, 1), the player at (5, 2).
    CHR_BASE& cornerEnemy()
    {
        // With these defaults the enemy notices the player from the corner and would step
        // diagonally to (2, 2) on its first turn, so a test that finds it still on (1, 1) has
        // proved that something held it back.
        kind('g', {});
        floor({
            "#######",
            "#g....#",
            "#....P#",
            "#######",
        });
        return at('g');
    }
};

TEST_F(EnemyPhase, OrdersCharactersByDistanceKeepingSlotOrderOnTies)
{
    kind('g', {});
    floor({
        "#########",
        "#g.....g#",
        "#...P...#",
        "#.g...g.#",
        "#########",
    });
    // The ordered list is built in this phase too, and since no enemy moves, the distances checked
    // below are those of the map as drawn.
    turnPhase(1); // nobody thinks
    frame();
    // Slots by row: g0 (1,1), g1 (7,1), g2 (2,3), g3 (6,3); the player stands on (4,2).
    ASSERT_EQ(enemyPhaseOrderedCount(), 4) << "map character slots only";
    EXPECT_EQ(enemyPhaseOrdered(0), &at('g', 2)) << "distance sqrt 5, before its twin in slot 3";
    EXPECT_EQ(enemyPhaseOrdered(1), &at('g', 3));
    // Slots 0 and 1 are both 3 cells across and 1 down from the player, sqrt 10, so they follow
    // the sqrt 5 pair and keep their slot order between themselves.
    EXPECT_EQ(enemyPhaseOrdered(2), &at('g', 0));
    EXPECT_EQ(enemyPhaseOrdered(3), &at('g', 1));
    EXPECT_EQ(enemyPhaseEnemyCount(), 4);
}

TEST_F(EnemyPhase, TwoEnemiesAtEqualDistanceThinkInSlotOrder)
{
    kind('g', {});
    floor({
        "#######",
        "#g...g#",
        "#.....#",
        "#..P..#",
        "#######",
    });
    // Both enemies are 2 cells across and 2 down from the player, so distance cannot separate
    // them. One frame is enough for both to think: the second does not wait for the first to
    // finish its step.
    frame();
    ASSERT_EQ(enemyPhaseEnemyCount(), 2);
    EXPECT_EQ(enemyPhaseEnemy(0), &at('g', 0));
    EXPECT_EQ(enemyPhaseEnemy(1), &at('g', 1));
    EXPECT_EQ(at('g', 0).GetThinkCount(), 1);
    EXPECT_EQ(at('g', 1).GetThinkCount(), 1);
}

TEST_F(EnemyPhase, AnEnemyWhoseTurnComesWhileAnActionSequencePlaysPassesItWithoutThinking)
{
    CHR_BASE& g = cornerEnemy();
    // Zero means a sequence is running. The flag is set by hand, so no sequence file is needed.
    chrEveGetPlayer()->ended = 0; // a sequence holds the floor
    enemyPhase(); // the enemies' frame, the sequence player left alone
    EXPECT_EQ(g.GetThinkCount(), 0);
    // A nonzero turn flag means the turn has been used, not that it is in progress. Without it the
    // enemy would still owe a turn once the sequence ended.
    EXPECT_NE(g.IsTurnActive(), 0) << "the turn is spent";
    EXPECT_EQ(cell(g), std::make_pair(1, 1));
    chrEveGetPlayer()->ended = 1;
    round();
    EXPECT_EQ(g.GetThinkCount(), 1) << "the next round it thinks again";
    EXPECT_EQ(cell(g), std::make_pair(2, 2)) << "and steps toward the player";
}

TEST_F(EnemyPhase, AnImmobilisedEnemyWaitsEveryTurnAndNeverThinks)
{
    CHR_BASE& g = cornerEnemy();
    g.AddEffect(5, 1, 9, 3);
    for (int turn = 0; turn < 3; ++turn) {
        round();
        EXPECT_EQ(cell(g), std::make_pair(1, 1)) << "turn " << turn;
    }
    // The count stays at zero because the effect is handled before the enemy thinks; a think that
    // merely chose to wait would have raised it.
    EXPECT_EQ(g.GetThinkCount(), 0);
}

TEST_F(EnemyPhase, AMineThatCannotAttackIsDestroyedAtTheEndOfItsFifthTurn)
{
    // A search reach of 0 and movement 0 leave the mine without a target or a step, so the turns
    // it counts are ones in which it could not attack.
    kind('m', {.moveAi = 0, .moveAiEngaged = 0, .search = 0});
    floor({
        "#######",
        "#m....#",
        "#....P#",
        "#######",
    });
    CHR_BASE& mine = at('m');
    mine.SetMine(1);
    for (int turn = 1; turn <= 4; ++turn) {
        round();
        ASSERT_EQ(mine.GetState(), 0) << "turn " << turn;
        // The first life work entry counts the mine's finished turns: it reads 1 to 4 here while
        // the mine stays idle, and the fifth turn sets off the destruction.
        EXPECT_EQ(mine.GetLifeWork()[0], turn);
    }
    round();
    EXPECT_EQ(cell(mine), std::make_pair(1, 1)) << "it never moved";
    EXPECT_THAT(shown.lines("debug"), ElementsAre("debug Mine self Distruction!"));
    // Dying takes several frames after the turn that starts it, so the slot and the grid cell are
    // checked after these have run.
    frames(20);
    EXPECT_EQ(mine.IsActive(), 0);
    EXPECT_EQ(dunGetCellChr(1, 1), nullptr);
}

TEST_F(EnemyPhase, AChaserWalksOneCellPerTurnAndEndsItsTurnAsItStarts)
{
    kind('g', {});
    floor({
        "#########",
        "#g.....P#",
        "#########",
    });
    CHR_BASE& g = at('g');
    const int frames = round();
    EXPECT_EQ(cell(g), std::make_pair(2, 1));
    // The grid entry moves with the enemy: the new cell holds it and the old one is empty, or
    // others would be blocked by a cell nobody stands on.
    EXPECT_EQ(dunGetCellChr(1, 2), &g);
    EXPECT_EQ(dunGetCellChr(1, 1), nullptr);
    EXPECT_EQ(g.position[0], dunCellToWorld(2));
    // The move takes trunc(1.0 x 8 step frames) + 1 frames, the first of them the frame that thinks.
    EXPECT_EQ(frames, 9);
    round();
    EXPECT_EQ(cell(g), std::make_pair(3, 1));
}

TEST_F(EnemyPhase, AdjacentAttackPrefersThePlayerAndNeverPicksAHiddenSupport)
{
    kind('g', {});
    floor({
        "#######",
        "#.A...#",
        "#.gP..#",
        "#.C...#",
        "#######",
    });
    CHR_BASE& g = at('g');
    // Effect 22 hides the support. All three characters are next to the enemy, so the choice rests
    // on preference and visibility, not on reach.
    chrGetSupport(1)->AddEffect(22, 1, 9, 3);
    enemyRefreshTarget(&g);
    ASSERT_TRUE(enemyTryAdjacentAttack(&g));
    EXPECT_EQ(g.GetTarget(), chrGetPlayer());
    EXPECT_EQ(g.GetState(), 5);
    EXPECT_EQ(dirFromAngle(g.facing), 2) << "faces +x";

    // Without the player, the visible support is picked, never the hidden one.
    AdjacentCandidates candidates;
    // The hidden support is entered first, so a pick that simply took the first candidate would
    // fail here.
    candidates.Add(chrGetSupport(1), 4);
    candidates.Add(chrGetSupport(0), 0);
    ASSERT_TRUE(enemyPickAdjacentTarget(&g, candidates));
    EXPECT_EQ(g.GetTarget(), chrGetSupport(0));
    int tx = -1;
    int tz = -1;
    // The qualified call reads the aimed cell, whereas plain GetTarget() returns the character.
    // Picking a target has to set both, and the -1 start values show that the cell was really
    // written.
    g.CChrAtk::GetTarget(&tx, &tz);
    EXPECT_EQ(std::make_pair(tx, tz), cell(*chrGetSupport(0)));
}

TEST_F(EnemyPhase, ADiagonalNeighbourBehindAWallCornerIsAttackedOnlyByMovementType3)
{
    struct Case {
        int walkType;
        bool attacks;
    };
    for (const Case c : {Case{0, false}, Case{3, true}}) {
        SCOPED_TRACE(c.walkType);
        kind('g', {.walkType = c.walkType});
        // The enemy on (1, 2) and the player on (2, 1) touch at a corner. Of the two cells beside
        // that corner, (1, 1) is free and (2, 2) is a wall, so a single wall is enough to stop
        // movement type 0.
        floor({
            "#####",
            "#.P.#",
            "#g#.#",
            "#####",
        });
        CHR_BASE& g = at('g');
        EXPECT_EQ(enemyCanHitDiagonal(&g, chrGetPlayer()), c.attacks);
    }
}

TEST_F(EnemyPhase, AnEnemyAttacksTheAdjacentPlayerThroughTheBattleAndEndsItsTurn)
{
    kind('g', {.atk = 60});
    floor({
        "######",
        "#.gP.#",
        "######",
    });
    // Taken before the round so that a drop can be shown without fixing the exact damage.
    const std::uint64_t before = chrGetPlayer()->GetHp();
    shown.clear();
    round();
    CHR_BASE& g = at('g');
    EXPECT_LT(chrGetPlayer()->GetHp(), before);
    EXPECT_EQ(cell(g), std::make_pair(2, 1)) << "it attacked instead of moving";
    EXPECT_EQ(g.GetState(), 0);
    EXPECT_EQ(g.IsTurnActive(), 1);
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(3)) << "the phase was given back";
}

TEST_F(EnemyPhase, TheDistanceSearchFindsThePlayerWithinItsDiamondOnly)
{
    // The reach is inclusive: the player is 2 + 2 = 4 cells away, missed with 3 and found with 4.
    // The largest int must work as well, so code that adds the reach to a coordinate or scans that
    // many cells has to bound it first.
    struct Case {
        int search;
        bool engaged;
    };
    // The player is 4 cells away (Manhattan).
    for (const Case c : {Case{3, false}, Case{4, true}, Case{100000, true}, Case{2147483647, true}, Case{255, true}}) {
        SCOPED_TRACE(c.search);
        kind('g', {.search = c.search});
        floor({
            "#######",
            "#g....#",
            "#.....#",
            "#..P..#",
            "#######",
        });
        CHR_BASE& g = at('g');
        enemyRefreshTarget(&g);
        EXPECT_EQ(g.IsEngaged() != 0, c.engaged);
        EXPECT_EQ(g.GetTarget(), c.engaged ? chrGetPlayer() : nullptr);
    }
}

TEST_F(EnemyPhase, WithoutTargetsAnEnemyIsDisengagedAndTakesItsIdleMovement)
{
    kind('g', {.moveAi = 5, .moveAiEngaged = 3, .search = 1});
    floor({
        "#######",
        "#g...P#",
        "#######",
    });
    CHR_BASE& g = at('g');
    // The engaged state is forced by hand so that the refresh has something to undo: the player is
    // 4 cells away and the reach is 1, so movement goes from the engaged 3 back to the idle 5.
    g.SetEngaged(1);
    g.SetMoveAi(3);
    enemyRefreshTarget(&g);
    EXPECT_EQ(g.IsEngaged(), 0);
    EXPECT_EQ(g.GetMoveAi(), 5);
    EXPECT_EQ(g.GetTarget(), nullptr);

    grant(*chrGetPlayer(), 58);
    enemyRefreshTarget(&g);
    EXPECT_EQ(g.GetTarget(), chrGetPlayer()) << "a taunting player is the target wherever it stands";
    EXPECT_EQ(g.IsEngaged(), 1);
}

TEST_F(EnemyPhase, ALaterTauntingEntryWinsButATauntingFirstEntryIsNoTaunt)
{
    // With a reach of 0 the distance search finds nobody, which leaves the choice to the enmity
    // list filled below.
    kind('g', {.search = 0});
    floor({
        "#########",
        "#A.gP..C#",
        "#########",
    });
    CHR_BASE& g = at('g');
    SUP_CHR& near = *chrGetSupport(0);
    SUP_CHR& far = *chrGetSupport(1);
    grant(far, 58);
    g.TARGET_ENMITY::Add(chrGetPlayer());
    g.TARGET_ENMITY::Add(&near);
    g.TARGET_ENMITY::Add(&far);
    enemyRefreshTarget(&g);
    // The taunting support is 4 cells away, against 1 for the player and 2 for the other support,
    // so the taunt outweighs distance.
    EXPECT_EQ(g.GetTarget(), &far);

    // The same taunting support now comes first, where its taunt is not considered, and the player
    // wins on distance, 1 against 4. The order of the Add calls is therefore what this half tests.
    g.TARGET_ENMITY::Clear();
    g.TARGET_ENMITY::Add(&far);
    g.TARGET_ENMITY::Add(chrGetPlayer());
    enemyRefreshTarget(&g);
    EXPECT_EQ(g.GetTarget(), chrGetPlayer()) << "the nearer second entry replaces a taunting first one";
}

TEST_F(EnemyPhase, TwoFailingEnmityEntriesInARowAreBothRemovedAndNeverTargeted)
{
    kind('g', {.search = 0});
    floor({
        "########",
        "#A.gP.C#",
        "########",
    });
    CHR_BASE& g = at('g');
    SUP_CHR& dead = *chrGetSupport(0);
    SUP_CHR& hidden = *chrGetSupport(1);
    dead.SetState(99);
    hidden.AddEffect(22, 1, 9, 3);
    // The two entries that must go are neighbours in the list: a loop that removed the first and
    // then stepped on would skip the second, which has moved into its place.
    g.TARGET_ENMITY::Add(&dead);
    g.TARGET_ENMITY::Add(&hidden);
    g.TARGET_ENMITY::Add(chrGetPlayer());
    enemyRefreshTarget(&g);
    EXPECT_EQ(g.TARGET_ENMITY::GetCount(), 1);
    EXPECT_EQ(g.TARGET_ENMITY::Get(0), chrGetPlayer());
    EXPECT_EQ(g.GetTarget(), chrGetPlayer());
}

TEST_F(EnemyPhase, TheProgramSwitchesOnItsConditionRows)
{
    EnemyKindPlan plan;
    plan.program = 7;
    kind('g', plan);
    floor({
        "#####",
        "#gP.#",
        "#####",
    });
    // The alternate program and its rows, written into the record directly.
    testsupport::StatusRecordFields record;
    record.aiProgram = 7;
    record.altProgram = 15;
    record.altRow = 4;
    record.baseRow = 9;
    // The kind letters start at record 10, so 'g' is record 10 + 6 = 16, the last of the 17.
    std::vector<testsupport::StatusRecordFields> records(11 + 6);
    records[10 + 'g' - 'a'] = record;
    const std::vector<std::uint8_t> table = testsupport::statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(table.data(), table.size()));
    // Rows 4 and 9 hold; every other row asks for five targets and fails.
    testsupport::ConditionRowFields fails;
    fails.conditions[0] = {.code = 7, .first = 5};
    fails.conditions[1] = {.code = 0};
    std::vector<testsupport::ConditionRowFields> rows(10, fails);
    rows[4] = rows[9] = testsupport::ConditionRowFields{};
    const std::vector<std::uint8_t> rowBytes = testsupport::conditionRows(rows);
    ASSERT_TRUE(aiLoadConditionRows(rowBytes.data(), rowBytes.size()));
    CHR_BASE& g = at('g');
    // Rows 4 and 9 both hold, yet one refresh makes one switch: from program 7 it tests row 4 and
    // goes to 15, and the next refresh tests row 9 and returns to 7.
    enemyRefreshTarget(&g);
    EXPECT_EQ(g.GetAiProgram(), 15) << "row 4 switches to the alternate program";
    enemyRefreshTarget(&g);
    EXPECT_EQ(g.GetAiProgram(), 7) << "row 9 switches back";
    rows[9] = fails;
    const std::vector<std::uint8_t> rowBytes2 = testsupport::conditionRows(rows);
    ASSERT_TRUE(aiLoadConditionRows(rowBytes2.data(), rowBytes2.size()));
    // The first of these refreshes goes from 7 to 15 again; the second finds row 9 failing and
    // must not fall back.
    enemyRefreshTarget(&g);
    enemyRefreshTarget(&g);
    EXPECT_EQ(g.GetAiProgram(), 15) << "without row 9 it keeps the alternate program";
}

TEST_F(EnemyPhase, Ability107TakesItsAmountButLeavesATargetAtZero)
{
    kind('g', {});
    floor({
        "######",
        "#.gP.#",
        "######",
    });
    CHR_BASE& g = at('g');
    abilitySkill(107).rangeRow167 = 3; // the eight neighbours
    grant(g, 107, 40);                 // 40 hit points a turn
    chrGetPlayer()->SetHp(25, 0);
    shown.clear();
    enemyEndTurnAuras(&g);
    // The 40 points exceed the 25 left, so the result stops at 0. Poison, tested further down,
    // stops at 1 instead.
    EXPECT_EQ(chrGetPlayer()->GetHp(), 0u);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 835 hero, g0, 400,000"));
}

TEST_F(EnemyPhase, AnEnemyOfAbility111ThatLeftAThreatAreaTakesNoDirectDamageOnItsNextStepIn)
{
    setParam(283, 1);
    skill(477).name = "veil";
    // The key ties this named skill to ability 111, which is how its name reaches the log line
    // checked below. The skill fields are set before loadSkillTable() runs.
    skill(477).abilityKey = 111;
    loadSkillTable();
    rangeRow(1, 6, {{0, 0}});             // an enemy's body: its own cell
    // Offsets are (x, z) from the attacker. From the follower's cell (2, 7) they give (2 - 1, 7 -
    // 5) = (1, 2), where the enemy starts, and (2 + 1, 7 - 5) = (3, 2), two steps along its way to
    // the player.
    rangeRow(0, 3, {{-1, -5}, {1, -5}}); // the follower's pending attack
    for (const bool veiled : {false, true}) {
        SCOPED_TRACE(veiled ? "ability 111" : "no ability");
        kind('g', {.moveAi = 3, .moveAiEngaged = 3, .search = 4, .threatRule = 1});
        floor({
            "#######",
            "#.....#",
            "#g...P#",
            "#.....#",
            "#.....#",
            "#.....#",
            "#.....#",
            "#.....#",
            "#######",
        });
        CHR_BASE& g = at('g');
        g.SetRangeRow(6);
        if (veiled)
            grant(g, 111);
        // The player's summoned follower, out of the enemy's search, lays
        // its threat on (1, 2) and (3, 2).
        CHR_BASE& follower = playerSideFollower(60, 2, 7, 40, 3);

        // Marking the turn as used keeps the enemy on (1, 2) for this frame, so it is known to
        // stand in the area before it steps out.
        g.SetTurnActive(1);
        frame(); // its turn over, it stands in the area
        round();
        ASSERT_EQ(cell(g), std::make_pair(2, 2)) << "a step out of the area";
        // Stepping out of the area sets the mark, and the mark is what cancels the damage of the
        // next step in. Without the ability it stays 0 and the follower's 40 is taken in full, 100
        // - 40 = 60.
        EXPECT_EQ(g.GetHitMark(111), veiled ? 1 : 0);
        EXPECT_EQ(g.GetHp(), 100u);
        shown.clear();
        round();
        ASSERT_EQ(cell(g), std::make_pair(3, 2)) << "a step into it";
        if (veiled) {
            EXPECT_EQ(g.GetHp(), 100u);
            EXPECT_THAT(shown.lines("popup"), ElementsAre("popup g0 0 6"));
            EXPECT_THAT(shown.lines("log"), ElementsAre("log 780 veil"));
        } else {
            EXPECT_EQ(g.GetHp(), 60u) << "the follower's ATK";
            EXPECT_THAT(shown.lines("popup"), ElementsAre("popup g0 40 6"));
        }
        // The follower is retired so that the next pass faces the threat of its own follower
        // alone.
        follower.SetActive(0);
    }
}

TEST_F(EnemyPhase, PoisonTakesItsShareOfTheMaximumWhenAStepEndsTheTurnButNeverTheLastHitPoint)
{
    kind('g', {.moveAi = 3, .moveAiEngaged = 3, .search = 8, .hp = 100});
    floor({
        "#########",
        "#g......#",
        "#g.....P#",
        "#########",
        "##g######",
        "#########",
    });
    CHR_BASE& weak = at('g', 1);
    weak.SetHp(5, 0);
    CHR_BASE& shut = at('g', 2); // walled in: it waits
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(at('g', n).AddEffect(3, 10, 5, 2)) << n; // a tenth of the maximum a turn
    shown.clear();
    round();
    EXPECT_NE(cell(at('g')), std::make_pair(1, 1));
    EXPECT_EQ(at('g').GetHp(), 90u);
    // A tenth of 100 is 10, more than the 5 left, so the loss is cut to 4 and the popup shows 4.
    EXPECT_EQ(weak.GetHp(), 1u);
    EXPECT_EQ(cell(shut), std::make_pair(2, 4));
    EXPECT_EQ(shut.GetHp(), 100u) << "a wait ends no turn of its own";
    // The order is left open because the two steps need not end in slot order: g1 is nearer to the
    // player than g0.
    EXPECT_THAT(shown.lines("popup"), UnorderedElementsAre("popup g0 10 0", "popup g1 4 0"));
}

} // namespace

namespace {

class EnemyRounds : public EnemyFloorWorld {};

TEST_F(EnemyRounds, TenEnemiesOfMixedMovementEachActTwiceFrameByFrame)
{
    mixedMovementFloor();
    int frames = 0;
    int rounds = 0;
    // Slots 0 to 9 are read without a null test, so the floor has to fill all ten.
    auto everyoneActedTwice = [] {
        for (int slot = 0; slot < 10; ++slot)
            if (mapGetChrSlot(slot)->GetThinkCount() < 2)
                return false;
        return true;
    };
    // The frame limit ends the loop if some enemy never gets its second think. It is tested
    // between rounds, so the last round may run past it.
    while (!everyoneActedTwice() && frames < 3000) {
        frames += round();
        ++rounds;
    }
    EXPECT_TRUE(everyoneActedTwice()) << frames << " frames";
    EXPECT_LE(rounds, 3);
    for (int slot = 0; slot < 10; ++slot) {
        const CHR_BASE& e = *mapGetChrSlot(slot);
        SCOPED_TRACE(e.GetName());
        // An enemy that died in the meantime has left the grid, so the checks below apply to the
        // living.
        if (e.IsActive() == 0)
            continue;
        EXPECT_EQ(dunGetCellChr(e.cellZ, e.cellX), &e) << "the grid holds it where it stands";
        // The position must match the cell exactly: between rounds no enemy may be left halfway
        // through a step.
        EXPECT_EQ(e.position[0], dunCellToWorld(e.cellX));
        EXPECT_EQ(e.position[2], dunCellToWorld(e.cellZ));
        EXPECT_EQ(e.GetState(), 0);
    }
}

} // namespace
