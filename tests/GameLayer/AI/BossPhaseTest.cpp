// A great boss on a fixture floor, run through the enemy phase round by
// round: the idle advance, a part that fires on the third body hit, a
// summon held back by the summoned family, the guard that pulls the
// player and the direct damage of a threat area.
#include <gmock/gmock.h>

#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossOps.h"
#include "support/BossChain.h"
#include "support/EnemyFloor.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using testsupport::BossActionFields;
using testsupport::BossFlagFields;
using testsupport::BossRulePlan;

class BossPhase : public EnemyFloorWorld {
protected:
    BossPhase()
    {
        rangeRow(0, 0, {{0, 0}}); // the boss's body: its own cell
        kind('b', {.program = 12, .moveAi = 0, .moveAiEngaged = 0, .search = 0, .hp = 1000, .bossIndex = 1});
    }

    // Slot 1's action may run: its flag rule always holds and its readiness
    // row asks nothing; the boss never advances unless the plan says so.
    static BossRulePlan partsMayAct()
    {
        BossRulePlan plan;
        plan.idleLimit = 100;
        plan.bodyHitLimit = 5;
        plan.slotValues = {0, 0};
        plan.actions = {BossActionFields{"body"}, BossActionFields{"slot1", 1, 0, 0, 1}};
        plan.flags = {BossFlagFields{1, {std::array<std::uint8_t, 8>{}}}};
        plan.readiness = {std::array<std::uint8_t, 48>{}, std::array<std::uint8_t, 48>{}};
        return plan;
    }

    // The first 'b' of the floor becomes the current great boss (index 1).
    CHR_BASE& boss(const BossRulePlan& plan)
    {
        EXPECT_TRUE(testsupport::loadGreatBossData(bossBytes_, plan));
        CHR_BASE& root = at('b');
        root.SetRangeTable(0);
        root.SetRangeRow(0);
        chrSetVorlanth(&root);
        aiLoadRules(&root);
        return root;
    }
    // The n-th 'b' as a part of the boss on action slot 1.
    CHR_BASE& part(CHR_BASE& root, int n, int actKind, const char* name)
    {
        CHR_BASE& p = at('b', n);
        testsupport::linkBossPart(root, p, 1, actKind);
        p.SetName(name);
        shown.name(&p, name);
        return p;
    }

    static int activeOf(int chrId)
    {
        int n = 0;
        for (int slot = 0; slot < kMapChrSlots; ++slot)
            n += mapGetChrSlot(slot)->IsActive() != 0 && mapGetChrSlot(slot)->GetChrId() == chrId ? 1 : 0;
        return n;
    }

private:
    std::vector<std::uint8_t> bossBytes_;
};

TEST_F(BossPhase, AnIdleBossStepsTowardPlusZEachTimeItsIdleCounterFills)
{
    floor({
        "#######",
        "#..b..#",
        "#.....#",
        "#.....#",
        "#.....#",
        "#..P..#",
        "#######",
    });
    BossRulePlan plan;
    plan.idleLimit = 2;
    CHR_BASE& root = boss(plan);
    shown.clear();
    round();
    EXPECT_EQ(cell(root), std::make_pair(3, 1)) << "the first idle round only counts";
    EXPECT_THAT(shown.lines("se"), IsEmpty());
    round();
    EXPECT_EQ(cell(root), std::make_pair(3, 2));
    EXPECT_EQ(dunGetCellChr(2, 3), &root);
    EXPECT_EQ(dunGetCellChr(1, 3), nullptr);
    EXPECT_EQ(root.position[2], dunCellToWorld(2));
    EXPECT_THAT(shown.lines("se"), ElementsAre("se 70")) << "great boss 1's sound";
    round();
    round();
    EXPECT_EQ(cell(root), std::make_pair(3, 3)) << "again after two more idle rounds";
}

TEST_F(BossPhase, APartOfKindTenFiresInTheRoundAfterTheThirdBodyHit)
{
    floor({
        "#########",
        "#.b...b.#",
        "#.......#",
        "#...P...#",
        "#########",
    });
    CHR_BASE& root = boss(partsMayAct());
    CHR_BASE& quake = part(root, 1, 10, "quake");
    quake.SetTriggerCount(3);
    PC_CHR& player = *chrGetPlayer();
    for (int hit = 1; hit <= 2; ++hit) {
        battleGet().CountBossHit(&player, &root);
        round();
        EXPECT_EQ(quake.GetState(), 0) << hit;
        EXPECT_EQ(bossGetBodyHits(&root), hit);
    }
    battleGet().CountBossHit(&player, &root);
    shown.clear();
    startRound();
    frame();
    EXPECT_EQ(quake.GetState(), 6) << "charging";
    EXPECT_EQ(quake.GetActionPhase(), 2);
    EXPECT_EQ(bossGetActionNumber(&root), 14);
    EXPECT_EQ(bossGetBodyHits(&root), 0);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 635 quake"));
}

TEST_F(BossPhase, ASummonWaitsUntilTheFamilyOnTheFloorLeavesRoom)
{
    kind('f', {.moveAi = 0, .moveAiEngaged = 0, .search = 0, .family = 9});
    floor({
        "#########",
        "#.b...b.#",
        "#.......#",
        "#f.....f#",
        "#...P...#",
        "#########",
    });
    const int familyId = 10 + 'f' - 'a';
    CHR_BASE& root = boss(partsMayAct());
    CHR_BASE& caller = part(root, 1, 4, "caller");
    caller.SetRangeTable(0); // row 0: one follower at a time
    std::int16_t* p = caller.GetParams();
    p[0] = -20; // the player's z minus the part's within [-20, 20]
    p[1] = 20;
    p[2] = static_cast<std::int16_t>(familyId);
    p[3] = 0;
    p[4] = 2; // at most two of the family
    round();
    EXPECT_EQ(activeOf(familyId), 2) << "two of the family stand already: nobody comes";
    EXPECT_EQ(caller.GetActionPhase(), 0);

    CHR_BASE& fallen = at('f', 1);
    fallen.SetHp(0, 0);
    fallen.SetState(99);
    for (int i = 0; i < 60 && fallen.IsActive() != 0; ++i)
        frame();
    ASSERT_EQ(fallen.IsActive(), 0);
    startRound();
    frame();
    EXPECT_EQ(activeOf(familyId), 2) << "one comes in the fallen one's place";
    EXPECT_EQ(caller.GetState(), 18);
    EXPECT_EQ(bossGetActionNumber(&root), 19);
}

TEST_F(BossPhase, AGuardOfMinusTwoPullsThePlayerTwoCellsTowardItsHolder)
{
    floor({
        "#######",
        "#b.b..#",
        "#.....#",
        "#.....#",
        "#.....#",
        "#..P..#",
        "#######",
    });
    // The guard's part sees the player four cells down its column.
    rangeRow(0, 1, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
    CHR_BASE& root = boss(partsMayAct());
    CHR_BASE& guard = part(root, 1, 14, "guard");
    guard.SetRangeTable(0);
    guard.SetTriggerCount(1);
    guard.SetAreaMode(-1); // direction 0 only
    guard.SetAiRangeBase(3);
    std::int16_t* p = guard.GetParams();
    p[0] = -2;
    p[2] = 57; // the guard's effect
    // The guard's part stands nearer the player than the root, so it thinks
    // on the action flags the root worked out in the round before.
    round();
    shown.clear();
    startRound();
    frame();
    const BossAiState& s = bossAiState(&root);
    EXPECT_EQ(guard.GetState(), 20);
    EXPECT_EQ(s.guardValue, -2);
    EXPECT_EQ(s.chargeCounter, 3);
    EXPECT_EQ(bossGetActionNumber(&root), 29);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 667"));
    for (int i = 0; i < 40 && guard.GetState() == 20; ++i)
        frame();
    ASSERT_EQ(guard.GetState(), 0) << "the guard's wait passes";
    EXPECT_EQ(s.guardHolder, &guard);
    EXPECT_THAT(shown.lines("effect start"), ElementsAre("effect start 57 guard"));

    PC_CHR& player = *chrGetPlayer();
    bossGuardPush(&player); // the player's step
    EXPECT_EQ(cell(player), std::make_pair(3, 3)) << "two cells toward the holder";
    EXPECT_EQ(dunGetCellChr(3, 3), &player);
    EXPECT_EQ(s.chargeCounter, 2);
    bossGuardPush(&player);
    EXPECT_EQ(cell(player), std::make_pair(3, 2)) << "the holder's own cell stops the pull";
    EXPECT_EQ(s.chargeCounter, 1);
    shown.clear();
    bossGuardPush(&player); // the last of its charge
    EXPECT_EQ(s.chargeCounter, 0);
    EXPECT_EQ(guard.GetState(), 5) << "the holder rushes at the player";
    EXPECT_THAT(shown.lines("effect stop"), ElementsAre("effect stop 57"));
}

TEST_F(BossPhase, DirectDamageCountsEachThreatenedBodyCellAndStrikesOncePerEnemyPhase)
{
    setParam(283, 1);
    kind('b', {.program = 12, .moveAi = 0, .moveAiEngaged = 0, .search = 0, .hp = 1000, .bossIndex = 1, .threatRule = 1});
    floor({
        "#######",
        "#.b.b.#",
        "#.....#",
        "#.#...#",
        "#.....#",
        "#..P..#",
        "#######",
    });
    rangeRow(0, 2, {{0, 0}, {1, 0}}); // a body two cells wide
    // The player's summoned follower stands below the boss; its pending
    // attack threatens the two cells the boss will step onto.
    rangeRow(0, 3, {{-2, -2}, {-1, -2}});
    playerSideFollower(60, 4, 4, 40, 3);

    BossRulePlan plan;
    plan.idleLimit = 1;
    plan.slotValues = {0, 0};                                     // both body cells name block-2 record 0
    plan.block2 = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // whose second word is not 0
    CHR_BASE& root = boss(plan);
    root.SetRangeRow(2);
    CHR_BASE& shell = part(root, 1, 0, "shell");
    shell.SetRangeTable(0);
    shell.SetRangeRow(2);
    shell.SetAiFlag(1); // moves with the body
    auto followTheBody = [&](int goalZ) {
        chrSetGoal(&root, root.cellX, goalZ);
        partsFollowGoal(&root);
    };

    // The body steps onto the threatened cells and its part follows it in
    // the same frames: both turns end in one enemy phase.
    followTheBody(2);
    shown.clear();
    round();
    ASSERT_EQ(cell(root), std::make_pair(2, 2));
    ASSERT_EQ(cell(shell), std::make_pair(2, 2));
    EXPECT_EQ(root.GetHp(), 920u) << "two threatened cells: twice the follower's 40";
    EXPECT_EQ(shell.GetHp(), 1000u) << "the boss was struck already in this enemy phase";
    EXPECT_THAT(shown.lines("popup"), ElementsAre("popup b0 80 6"));

    // A wall keeps the body in place; the part alone ends its turn in the
    // area in a later enemy phase and is struck.
    followTheBody(3);
    shown.clear();
    round();
    EXPECT_EQ(cell(root), std::make_pair(2, 2));
    EXPECT_EQ(root.GetHp(), 920u);
    EXPECT_EQ(shell.GetHp(), 920u);
    EXPECT_THAT(shown.lines("popup"), ElementsAre("popup shell 80 6"));
}

} // namespace
