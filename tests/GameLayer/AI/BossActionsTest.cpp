/*
 * Drives a great boss made of a root and linked parts through its turns and checks the state that
 * each step leaves. A typical test loads the boss's rules, links a part of some action kind behind
 * the root and calls aiRunAction or one of the boss functions directly. Guards, countdowns, the
 * rush, the escort and the break are tracked in a BossAiState reached through the root, while
 * phase, state and skill id stay on the part. In the kinds that wait, aiRunAction answers false
 * during the wait and true on the call that launches the attack.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AiFixture.h"
#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/PlayerUpdate.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Row 0 of range table 0 serves as the root's body: its own cell and the one at +x. The attack
// record is not part of the fixture, so it is cleared both before and after a test.
class BossActions : public AiWorld {
protected:
    BossActions()
    {
        rangeRow(0, 0, {{0, 0}, {1, 0}});
        bossClearAttackRecord();
    }
    ~BossActions() override { bossClearAttackRecord(); }

    // The plan is taken by value because the slot values are filled in here when the test gave
    // none.
    CHR_BASE& loaded(testsupport::BossRulePlan plan, int x = 5, int z = 3)
    {
        if (plan.slotValues.empty())
            plan.slotValues = {0, 0};
        bossData(plan);
        CHR_BASE& root = bossRoot(x, z);
        root.SetRangeTable(0);
        root.SetRangeRow(0);
        // Rules are loaded last, when the boss data is in place and the root has become the
        // current great boss with its range row set.
        aiLoadRules(&root);
        return root;
    }

    static std::pair<int, int> cell(const CHR_BASE& chr) { return {chr.cellX, chr.cellZ}; }

    static void wall(int x, int z)
    {
        // The cell record is asked by row first and the file cells are indexed by row as well;
        // both are changed so that they agree.
        dunGetCellRecord(z, x)->terrain = 1;
        dunGetMap()->fileCells[z * kMapSide + x].terrain = 1;
    }
};

TEST_F(BossActions, AnIdleBossAdvancesWhenItsCounterIsFull)
{
    testsupport::BossRulePlan plan;
    // The first think counts to 1 and ends the turn; the second reaches the limit, starts the step
    // from row 3 to row 4 and sets the counter back to 0.
    plan.idleLimit = 2;
    CHR_BASE& root = loaded(plan);
    hero(9, 9);
    bossPartThink(&root);
    EXPECT_EQ(root.GetState(), 0);
    EXPECT_EQ(root.IsTurnActive(), 1) << "the turn ends while the counter fills";
    EXPECT_EQ(bossAiState(&root).idleCounter, 1);
    shown.clear();
    bossPartThink(&root);
    EXPECT_EQ(root.GetState(), 2) << "a step toward +y";
    int x = 0, z = 0;
    // CChrAtk's version is named because it gives the target cell, while GetTarget without
    // arguments gives the target character.
    root.CChrAtk::GetTarget(&x, &z);
    EXPECT_EQ(z, 4);
    EXPECT_EQ(bossGetActionNumber(&root), 1);
    EXPECT_EQ(bossAiState(&root).idleCounter, 0);
    EXPECT_THAT(shown.lines(), Contains("se 70"));
}

TEST_F(BossActions, AnIdleBossStaysBeforeAWall)
{
    testsupport::BossRulePlan plan;
    // With a limit of 1 the first think would already advance, so the wall on (5, 4), right ahead
    // of the root, is what holds it.
    plan.idleLimit = 1;
    wall(5, 4);
    CHR_BASE& root = loaded(plan);
    hero(9, 9);
    bossPartThink(&root);
    EXPECT_EQ(root.GetState(), 0);
    EXPECT_EQ(bossGetActionNumber(&root), 0);
}

TEST_F(BossActions, KindTenFiresOnTheCountedBodyHit)
{
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 10, 6, 3);
    // For this kind the trigger count is a number of body hits: 2 of 3 does nothing, the third
    // fires and uses up the hits.
    part.SetTriggerCount(3);
    part.SetName("quake");
    bossSetBodyHits(&root, 2);
    EXPECT_FALSE(aiRunAction(&part));
    bossSetBodyHits(&root, 3);
    shown.clear();
    EXPECT_TRUE(aiRunAction(&part));
    EXPECT_EQ(bossGetActionNumber(&part), 14);
    EXPECT_EQ(part.GetState(), 6);
    EXPECT_EQ(part.GetActionPhase(), 2);
    EXPECT_EQ(bossGetBodyHits(&root), 0);
    EXPECT_THAT(shown.lines("log"), Contains("log 635 quake"));
}

TEST_F(BossActions, KindFourSummonsNobodyWhileTheFamilyIsOnTheFloor)
{
    // Characters 5 and 6 share a tally key and so form one family. p2 names the character to
    // summon and p4 the limit of the family, so two of character 6 on the floor leave 2 - 2 = 0 to
    // summon, and one of them leaves room for one.
    status(5).tallyKey = 9;
    status(6).tallyKey = 9;
    loadStatus();
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 4, 6, 3);
    std::int16_t* p = part.GetParams();
    p[0] = -20;
    p[1] = 20;
    p[2] = 5;
    p[4] = 2;
    hero(5, 8);
    foe(10, 2, 8, 30, 1, 1000, 6);
    CHR_BASE& second = foe(11, 8, 8, 30, 1, 1000, 6);
    // Counts character 5 only, so the two foes of character 6 do not show up in it.
    auto summoned = [] {
        int n = 0;
        for (int i = 0; i < kMapChrSlots; ++i)
            n += mapGetChrSlot(i)->IsActive() && mapGetChrSlot(i)->GetChrId() == 5 ? 1 : 0;
        return n;
    };
    EXPECT_FALSE(aiRunAction(&part));
    EXPECT_EQ(part.GetActionPhase(), 0) << "two of the family already: nobody to summon";
    EXPECT_EQ(summoned(), 0);
    second.SetActive(0);
    EXPECT_TRUE(aiRunAction(&part)) << "one more may come, at once without a wait";
    EXPECT_EQ(summoned(), 1);
    EXPECT_EQ(part.GetState(), 18);
    EXPECT_EQ(bossGetActionNumber(&part), 19);
}

TEST_F(BossActions, DirectionSearchOrders)
{
    rangeRow(0, 1, {{0, 1}});
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 1, 5, 5);
    part.SetRangeTable(0);
    part.SetTriggerCount(1);
    face(part, 4); // its direction is 0
    hero(5, 6);
    // Mode 2 tries direction 4 before the part's own 0, while mode 1 tries its own alone. Since
    // every line reaches the player, the answer shows the order of the search and not its aim.
    part.SetAreaMode(2);
    EXPECT_EQ(bossDirectionSearch(&part), 4) << "4 is tried first, and every line of the row reaches +z";
    face(part, 4); // the pick turned it toward the player
    part.SetAreaMode(1);
    EXPECT_EQ(bossDirectionSearch(&part), 0) << "only the part's own direction";
    part.SetAreaMode(-1);
    EXPECT_EQ(bossDirectionSearch(&part), 0);
    place(*chrGetPlayer(), 9, 9);
    // 8 lies outside the directions 0 to 7 and means that no direction was found.
    EXPECT_EQ(bossDirectionSearch(&part), 8);
}

TEST_F(BossActions, APatternIndexOutsideTheTableSelectsActionTwo)
{
    rangeRow(0, 1, {{0, 1}});
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 1, 5, 5);
    part.SetRangeTable(0);
    part.SetTriggerCount(1);
    part.SetTriggerMode(0);
    part.SetAreaMode(-1);
    hero(5, 6);
    struct Case {
        int pattern;
        int action;
    };
    // Patterns 3 and 9 lie in the table and give their own actions, 17 and 26, which shows that
    // the 2 for pattern 12 is a fallback.
    for (const Case& c : {Case{12, 2}, Case{3, 17}, Case{9, 26}}) {
        part.SetAiPattern(c.pattern);
        EXPECT_EQ(aiSelectAction(&part, 1), 0);
        EXPECT_EQ(bossGetActionNumber(&part), c.action) << c.pattern;
    }
}

TEST_F(BossActions, AGuardOfMinusTwoPullsThePlayerTowardTheHolder)
{
    CHR_BASE& root = loaded({});
    CHR_BASE& holder = bossPart(root, 1, 1, 14, 5, 2);
    holder.GetParams()[0] = -2;
    BossAiState& s = bossAiState(&root);
    // The guard is set up by hand, so the test covers the push alone. Distance and sign come from
    // the holder's p0: -2 takes the player from row 7 to row 5.
    s.guardHolder = &holder;
    s.chargeCounter = 3;
    PC_CHR& p = hero(5, 7);
    shown.clear();
    bossGuardPush(&p);
    EXPECT_EQ(p.cellZ, 5) << "two cells toward the holder";
    EXPECT_EQ(dunGetCellChr(5, 5), &p);
    EXPECT_EQ(s.chargeCounter, 2);
    EXPECT_THAT(shown.lines("log"), Contains("log 668"));
    // Charge is left for this call, so the wall on the next cell toward the holder is what keeps
    // the player in place.
    wall(5, 4);
    bossGuardPush(&p);
    EXPECT_EQ(p.cellZ, 5) << "a wall stops the pull";
}

TEST_F(BossActions, AGuardEndsWhenItsChargeRunsOut)
{
    CHR_BASE& root = loaded({});
    CHR_BASE& holder = bossPart(root, 1, 1, 16, 5, 2);
    holder.GetParams()[0] = 1;
    BossAiState& s = bossAiState(&root);
    s.guardHolder = &holder;
    s.guardValue = 1;
    // The last charge still moves the player one row, and the same call ends the guard by clearing
    // holder and value.
    s.chargeCounter = 1;
    PC_CHR& p = hero(5, 4);
    shown.clear();
    bossGuardPush(&p);
    EXPECT_EQ(p.cellZ, 5) << "pushed away from the holder";
    EXPECT_EQ(s.chargeCounter, 0);
    EXPECT_EQ(s.guardHolder, nullptr);
    EXPECT_EQ(s.guardValue, 0);
    EXPECT_THAT(shown.lines("log"), Contains("log 672"));
}

TEST_F(BossActions, ThreatDamageCountsTheMarkedBodyCells)
{
    setParam(283, 1);
    status(2).byte251 = 1;
    loadStatus();
    // The row gives a body of (5, 5) and (6, 5). Marks are set by row first, so (5, 6) below means
    // x 6, the second body cell. With the parameter and the record byte both 1, a marked cell
    // costs exactly the 10 passed in.
    rangeRow(0, 2, {{0, 0}, {1, 0}});
    CHR_BASE& e = foe(3, 5, 5, 30, 1, 1000);
    e.SetRangeTable(0);
    e.SetRangeRow(2);
    dunSetRouteMark(5, 5, kChrEnemy);
    EXPECT_TRUE(chrInThreatArea(&e));
    chrApplyThreatDamage(&e, 10);
    EXPECT_EQ(e.GetHp(), 990u) << "one marked cell";
    dunSetRouteMark(5, 6, kChrEnemy);
    chrApplyThreatDamage(&e, 10);
    EXPECT_EQ(e.GetHp(), 970u) << "two marked cells double it";
    e.SetRangeRow(5); // a row without cells
    chrApplyThreatDamage(&e, 10);
    EXPECT_EQ(e.GetHp(), 960u) << "no body cells: once";
}

TEST_F(BossActions, ThreatDamageOnThePlayerIsLoggedInTenThousandsAndCanFellThePlayer)
{
    rangeRow(0, 2, {{0, 0}});
    PC_CHR& p = hero(5, 5, 20, 20, 30);
    p.SetRangeTable(0);
    p.SetRangeRow(2);
    dunSetRouteMark(5, 5, kChrPlayer);
    ASSERT_TRUE(chrInThreatArea(&p));
    shown.clear();
    chrApplyThreatDamage(&p, 12);
    EXPECT_EQ(p.GetHp(), 18u) << "the player's damage is not scaled";
    // The log multiplies the damage by ten thousand, so 12 reads 120,000; the popup shows the
    // plain 12.
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 661 120,000"));
    EXPECT_THAT(shown.lines("popup"), ElementsAre("popup player 12 6"));
    chrApplyThreatDamage(&p, 25);
    EXPECT_EQ(p.GetState(), 99);
    EXPECT_EQ(playerGetAction(), 99);
    // The fall leaves the player's action at 99 in state outside the fixture, so it is reset
    // before the test ends.
    playerWorkReset();
}

TEST_F(BossActions, ABossPartTakesDirectDamageOncePerPhase)
{
    setParam(283, 1);
    status(kBossChrId).byte251 = 1;
    loadStatus();
    testsupport::BossRulePlan plan;
    plan.block2 = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // record 0: second word 1
    CHR_BASE& root = loaded(plan, 5, 5);
    dunSetRouteMark(5, 5, kChrEnemy);
    dunSetRouteMark(5, 6, kChrEnemy);
    // Both body cells are marked, so 10 counts twice and 1000 becomes 980.
    chrApplyThreatDamage(&root, 10);
    EXPECT_EQ(root.GetHp(), 980u);
    chrApplyThreatDamage(&root, 10);
    EXPECT_EQ(root.GetHp(), 980u) << "once in an enemy phase";
    // The flag that limits the damage to once is lifted by hand, so the zero in the reloaded rule
    // record is the only thing left to stop it.
    bossAiState(&root).directHitDone = 0;
    plan.block2[2] = 0;
    bossData(plan);
    chrApplyThreatDamage(&root, 10);
    EXPECT_EQ(root.GetHp(), 980u) << "cells naming records without a value take nothing";
}

TEST_F(BossActions, AttacksOfRuleTwoCountFromTheFirstAndAfterAHit)
{
    status(2).countRule = 2;
    loadStatus();
    CHR_BASE& root = loaded({});
    PC_CHR& p = hero(5, 8);
    CHR_BASE& e = foe(4, 5, 7);
    const BossAiState& s = bossAiState(&root);
    struct Step {
        int hit;
        bool counted;
        int misses;
    };
    // Once it has hit, every later attack counts and resets the miss counter.
    const Step steps[] = {{0, true, 1}, {0, false, 1}, {1, true, 0}, {0, true, 0}, {0, true, 0}};
    // The first attack counts although it misses, and raises the miss counter to 1; the second
    // miss leaves it there, and the hit clears it.
    for (const Step& step : steps) {
        bossCountHit(&e, &p, step.hit);
        EXPECT_EQ(bossAttackCounted(), step.counted);
        EXPECT_EQ(s.missCounter, step.misses);
    }
    // The attacker has hit before, so its attack would count; the negative guard value alone
    // prevents it.
    bossAiState(&root).guardValue = -1;
    bossCountHit(&e, &p, 0);
    EXPECT_FALSE(bossAttackCounted()) << "not while a guard pulls";
}

TEST_F(BossActions, AttackersPastTheRecordsHundredAndFiftyIdsKeepNoMarks)
{
    // Rule 2 is the one of the test above, where an opening miss and a miss after a hit both
    // count. 150 is the first id past the marks for 0 to 149, so here neither does.
    status(150).countRule = 2;
    loadStatus();
    loaded({});
    PC_CHR& p = hero(5, 8);
    CHR_BASE& e = foe(4, 5, 7, 30, 1, 1000, 150);
    // Only the attack that hits counts: neither its first attack nor its
    // hit is remembered for the next one.
    for (const auto& [hit, counted] : {std::pair{0, false}, std::pair{1, true}, std::pair{0, false}}) {
        bossCountHit(&e, &p, hit);
        EXPECT_EQ(bossAttackCounted(), counted) << hit;
    }
}

TEST_F(BossActions, ASweepPatternPastTheTableReadsPatternZero)
{
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 1, 5, 5);
    // Skill ids count up from p2: pattern 1 takes 7 for variant 0 and 8 for variant 1, and pattern
    // 2 takes 9. Pattern 5 has no entry and ends with action 0.
    part.GetParams()[2] = 7;
    hero(9, 9);
    struct Case {
        int pattern;
        int skill;
        int action;
        int seq;
    };
    // No variant is ready (trigger mode 1): variant 0, the player standing on its cell.
    for (const Case& c : {Case{5, 7, 0, 98}, Case{1, 7, 4, 100}, Case{2, 9, 9, 104}}) {
        part.SetAiPattern(c.pattern);
        bossChooseSweep(&part, 1);
        EXPECT_EQ(part.GetSkillId(), c.skill) << c.pattern;
        EXPECT_EQ(bossGetActionNumber(&part), c.action) << c.pattern;
        EXPECT_EQ(part.GetAttackSeq(), c.seq) << c.pattern;
    }
    // Only the cell is emptied; the player keeps the coordinates, so the lookup of the player's
    // cell finds nobody there.
    dunSetCellOccupant(9, 9, 0, nullptr);
    part.SetAiPattern(1);
    bossChooseSweep(&part, 1);
    EXPECT_EQ(bossGetActionNumber(&part), 5) << "fresh from growing with nobody on the player's cell: variant 1";
    EXPECT_EQ(part.GetSkillId(), 8);
}

TEST_F(BossActions, FollowersLeaveTogetherWhenTheirTurnsAreUsed)
{
    CHR_BASE& a = foe(20, 3, 3);
    CHR_BASE& b = foe(21, 4, 3);
    for (CHR_BASE* f : {&a, &b}) {
        f->SetSpawnKind(2);
        f->SetTurnLimit(2);
    }
    // Only a uses up its two turns; b goes with it on the second call without having taken one,
    // and its cell is freed.
    EXPECT_EQ(chrFollowerTurn(&a), 0);
    EXPECT_EQ(chrFollowerTurn(&a), 1);
    EXPECT_EQ(a.IsActive(), 0);
    EXPECT_EQ(b.IsActive(), 0) << "every summoned follower of its kind goes";
    EXPECT_EQ(dunGetCellChr(3, 4), nullptr);
}

TEST_F(BossActions, KindSevenBindsThePlayerOnlyInsideItsArea)
{
    rangeRow(0, 1, {{0, 1}}); // the trigger row: the cell below the part
    rangeRow(0, 2, {{0, 1}}); // an area that holds the player
    rangeRow(0, 3, {{3, 3}}); // one that misses
    struct Case {
        int areaRow;
        bool binds;
        const char* text;
    };
    for (const Case& c : {Case{2, true, "log 636 bind"}, Case{3, false, "log 639"}}) {
        SCOPED_TRACE(c.areaRow);
        CHR_BASE& root = loaded({});
        CHR_BASE& part = bossPart(root, 1, 1, 7, 5, 5);
        part.SetName("bind");
        part.SetRangeTable(0);
        part.SetTriggerCount(1);
        part.SetTriggerMode(0);
        part.SetAreaMode(-1);
        // The part's skill id names the area row, and the trigger count names the trigger row.
        // Both cases pass the trigger, so state and action come out alike and just the binding and
        // its text differ.
        part.SetSkillId(c.areaRow);
        PC_CHR& p = hero(5, 6);
        // An effect left by the first case would make the second look bound.
        p.RemoveEffect(6);
        shown.clear();
        EXPECT_TRUE(aiRunAction(&part)) << "no wait with an AI range value of 0";
        EXPECT_EQ(p.HasEffect(6), c.binds);
        EXPECT_THAT(shown.lines("log"), Contains(c.text));
        EXPECT_EQ(part.GetState(), 17);
        EXPECT_EQ(part.GetActionPhase(), 0);
        EXPECT_EQ(bossGetActionNumber(&part), 18);
    }
}

TEST_F(BossActions, KindFifteenCountsDownThenAttacksThePlayer)
{
    rangeRow(0, 1, {{0, 1}});
    rangeRow(0, 2, {{0, 2}});
    rangeRow(0, 3, {{0, 3}});
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 15, 5, 5);
    part.SetRangeTable(0);
    part.SetTriggerCount(1);
    part.SetTriggerMode(0);
    part.SetAreaMode(-1);
    // The range base sets the length of the countdown and p0 the row it starts from. The three
    // calls leave the countdown at 2, 1 and 0 with skill ids 2, 3 and 3, and the boss holds the
    // turn until it reaches 0.
    part.SetAiRangeBase(2);
    part.GetParams()[0] = 2;
    hero(5, 6);
    EXPECT_FALSE(aiRunAction(&part));
    EXPECT_EQ(bossAiState(&root).summonCountdown, 2);
    EXPECT_EQ(part.GetSkillId(), 2) << "p0 gives the first row";
    EXPECT_EQ(part.GetActionPhase(), 2);
    EXPECT_EQ(bossGetActionNumber(&part), 29);
    EXPECT_TRUE(bossHoldsTurn(&root));
    EXPECT_TRUE(bossActionUnderWay(&part));
    EXPECT_FALSE(aiRunAction(&part));
    EXPECT_EQ(bossAiState(&root).summonCountdown, 1);
    EXPECT_EQ(part.GetSkillId(), 3) << "the next row, which has cells";
    EXPECT_TRUE(aiRunAction(&part));
    EXPECT_EQ(bossAiState(&root).summonCountdown, 0);
    EXPECT_EQ(part.GetSkillId(), 3) << "the attack keeps the last row";
    EXPECT_EQ(part.GetState(), 5);
    EXPECT_EQ(bossGetActionNumber(&part), 2);
    EXPECT_FALSE(bossHoldsTurn(&root));
    EXPECT_FALSE(bossActionUnderWay(&part));
}

TEST_F(BossActions, KindSixSummonsWithoutAFamilyLimitButNotBesideALiveMine)
{
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 6, 6, 3);
    std::int16_t* p = part.GetParams();
    p[0] = -20;
    p[1] = 20;
    p[2] = 5;
    hero(5, 8);
    foe(10, 2, 8, 30, 1, 1000, 5);
    foe(11, 8, 8, 30, 1, 1000, 5);
    // The mine is of another character than the summoned one, so it blocks by being a live mine
    // and not by adding to their number. In state 99 it no longer counts as live.
    CHR_BASE& mine = foe(12, 9, 9, 30, 1, 1000, 7);
    mine.SetMine(1);
    auto summoned = [] {
        int n = 0;
        for (int i = 0; i < kMapChrSlots; ++i)
            n += mapGetChrSlot(i)->IsActive() && mapGetChrSlot(i)->GetChrId() == 5 ? 1 : 0;
        return n;
    };
    EXPECT_FALSE(aiRunAction(&part)) << "a live mine keeps it from summoning";
    EXPECT_EQ(part.GetActionPhase(), 0);
    mine.SetState(99);
    EXPECT_TRUE(aiRunAction(&part)) << "the family on the floor does not limit it";
    EXPECT_EQ(summoned(), 4) << "one for each of the two cells of row p3, beside the two already there";
    EXPECT_EQ(part.GetState(), 18);
    EXPECT_EQ(bossGetActionNumber(&part), 19);
}

TEST_F(BossActions, AfterAnAttackThePartMarksItsSlotAndClearsItsKindsMarks)
{
    struct Case {
        const char* what;
        int program;
        int kind;
        int p3;
        int acted;
        int release;
        int kind17;
        int facing;
    };
    const Case cases[] = {
        {"a record-action program only turns to the last one hit", 18, 13, 0, 0, 0, 1, 2},
        {"kind 13 without p3 sets the release mark", 12, 13, 0, 1, 1, 1, 0},
        {"kind 13 with p3 does not", 12, 13, 1, 1, 0, 1, 0},
        {"kind 17 clears its flag", 12, 17, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHR_BASE& root = loaded({});
        CHR_BASE& part = bossPart(root, 1, 1, c.kind, 5, 5);
        part.SetAiProgram(c.program);
        part.GetParams()[3] = static_cast<std::int16_t>(c.p3);
        // The flag is set and the slot's mark cleared beforehand, so a flag of 0 or a mark of 1
        // afterwards is the work of bossOnHit.
        bossAiState(&root).kind17Flag = 1;
        bossMarkActed(1, 0);
        face(part, 0);
        // From (5, 5) the one hit lies at +x, which is direction 2. Only the part with the
        // record-action program turns there; the others keep 0.
        PC_CHR& hit = hero(7, 5);
        bossOnHit(&part, &hit);
        EXPECT_EQ(bossGetFlagMemory(1), c.acted);
        EXPECT_EQ(bossAiState(&root).releaseMark, c.release);
        EXPECT_EQ(bossAiState(&root).kind17Flag, c.kind17);
        EXPECT_EQ(dirFromAngle(part.facing), c.facing);
    }
}

// Kinds 8 and 9 share their shape: ready, a wait of the AI range value, then
// a partner (rush) or escorts laid out from the part's cell; their turns run
// out after the turn limit and the end takes the partners off the map.
TEST_F(BossActions, RushAndEscortPlaceTheirPartnersThenLeaveWhenTheirTurnsRunOut)
{
    rangeRow(0, 1, {{0, 1}, {0, 2}}); // the trigger row: the two cells below the part
    rangeRow(0, 4, {{0, 1}});         // the partners' rows
    struct Case {
        const char* what;
        int kind;
        std::vector<int> spawnKinds; // of the partners, in order
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"rush: one partner marking route bits", 8, {2}, {"log 629"}},
        {"escort: escort A marking block bits, escort B route bits", 9, {1, 2}, {"log 864", "log 629"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHR_BASE& root = loaded({});
        CHR_BASE& part = bossPart(root, 1, 1, c.kind, 5, 3);
        part.SetName("wing");
        part.SetRangeTable(0);
        part.SetTriggerCount(1);
        part.SetTriggerMode(0);
        part.SetAreaMode(-1);
        part.SetSkillId(4);
        part.SetTurnLimit(2);
        std::int16_t* p = part.GetParams();
        p[0] = 100; // the rush starts at any HP
        p[2] = 4;   // the rush's row; escort B's row
        hero(5, 5);
        shown.clear();
        EXPECT_TRUE(aiRunAction(&part)) << "no wait with an AI range value of 0";
        const BossAiState& s = bossAiState(&root);
        // The partners are taken from the boss state now, because the checks after the end still
        // need the pointers.
        std::vector<CHR_BASE*> partners;
        if (c.kind == 8) {
            EXPECT_EQ(s.rushMark, 1);
            EXPECT_EQ(s.rushPart, &part);
            partners = {s.rushPartner};
        } else {
            EXPECT_EQ(s.escortMark, 1);
            EXPECT_EQ(s.escortPart, &part);
            EXPECT_TRUE(bossHoldsTurn(&root));
            partners = {s.escortA, s.escortB};
        }
        ASSERT_EQ(partners.size(), c.spawnKinds.size());
        for (std::size_t i = 0; i < partners.size(); ++i) {
            ASSERT_NE(partners[i], nullptr) << i;
            EXPECT_EQ(partners[i]->GetSpawnKind(), c.spawnKinds[i]) << i;
            EXPECT_EQ(partners[i]->GetParentPart(), &part) << i;
            EXPECT_EQ(cell(*partners[i]), std::make_pair(5, 3)) << i;
            EXPECT_EQ(partners[i]->GetChrId(), kBossChrId) << i;
        }
        EXPECT_EQ(part.GetState(), 19);
        EXPECT_EQ(part.GetActionPhase(), 0);
        EXPECT_EQ(bossGetActionNumber(&part), 20);
        EXPECT_EQ(shown.lines("log"), c.texts);

        // Two turns from here on.
        part.SetTurnLimit(2);
        // Limit and count are both set again so that the turns run from zero: the first call is
        // turn 1 of 2, the second uses them up.
        part.SetTurnCount(0);
        auto turnUsedUp = [&] { return c.kind == 8 ? bossRushTurn(&part) : bossEscortTurn(&part); };
        EXPECT_FALSE(turnUsedUp());
        EXPECT_TRUE(turnUsedUp()) << "the second of two turns";
        shown.clear();
        if (c.kind == 8)
            bossRushEnd(&part);
        else
            bossEscortEnd(&part);
        // Both marks are checked for both kinds, so neither kind may leave the other's mark set.
        EXPECT_EQ(s.rushMark, 0);
        EXPECT_EQ(s.escortMark, 0);
        EXPECT_FALSE(bossHoldsTurn(&root));
        for (CHR_BASE* partner : partners)
            EXPECT_EQ(partner->IsActive(), 0);
        EXPECT_EQ(shown.lines("log"), std::vector<std::string>{"log 630 wing"});
    }
}

TEST_F(BossActions, KindFiveCallsFollowersBesideThePlayerWhileNoneOutnumberTheMines)
{
    rangeRow(0, 2, {{-1, 0}, {1, 0}}); // row p3: either side of the player
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 5, 5, 2);
    part.SetRangeTable(0);
    std::int16_t* p = part.GetParams();
    p[0] = 3; // the player at least three rows away
    p[1] = 5; // the followers' character
    p[2] = 2; // two of them
    p[3] = 2;
    // The part is on row 2, so the player is two rows away, less than p0's 3, and nobody is
    // called. From row 7 the distance is 5.
    hero(5, 4);
    EXPECT_FALSE(aiRunAction(&part));
    EXPECT_EQ(part.GetState(), 0) << "the player is too near";
    PC_CHR& player = hero(5, 7);
    // Each draw picks an entry of row p3: 1 is the cell at +1 and 0 the one at -1.
    queue({1, 0}); // right of the player, then left
    shown.clear();
    EXPECT_FALSE(aiRunAction(&part)) << "the think ends the part's turn";
    for (int x : {4, 6}) {
        SCOPED_TRACE(x);
        CHR_BASE* f = dunGetCellChr(player.cellZ, x);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetChrId(), 5);
        EXPECT_EQ(f->GetState(), 6);
        EXPECT_EQ(f->GetSpawnKind(), 2);
        EXPECT_EQ(f->GetActionPhase(), 2);
        EXPECT_EQ(chrLifeByte(f, kCalledFollowerByte), 1);
    }
    EXPECT_EQ(part.GetState(), 18);
    EXPECT_EQ(bossGetActionNumber(&part), 19);
    EXPECT_THAT(shown.lines("log"), Contains(::testing::StartsWith("log 628")));
    // The part is put back at rest so that it could call again; two followers against no mine are
    // what stop it.
    part.SetState(0);
    EXPECT_TRUE(bossActionUnderWay(&part)) << "two called followers, no mine";
    aiRunAction(&part);
    EXPECT_EQ(part.GetState(), 0) << "no new call while they outnumber the mines";
}

TEST_F(BossActions, GuardsStartByKindSignAndWhatTheBossAlreadyHolds)
{
    rangeRow(0, 1, {{0, 1}, {0, 2}}); // the trigger row: the two cells below the part
    struct Case {
        const char* what;
        int kind;
        int p0;
        std::int8_t guard, charge; // the boss's guard value and charge counter before
        bool playerInRow;
        bool started;
        int state;
        int action;
        const char* text;
    };
    // The action number follows p0: -2 and 0 give 29, 2 gives 30, while phase 2 is kept for values
    // below 0. The state follows the kind, 20 for kind 14 and 21 for kind 16. In the two refused
    // cases with a guard already held the player is in the row, so the guard alone refuses.
    const Case cases[] = {
        {"kind 14 pulls", 14, -2, 0, 0, true, true, 20, 29, "log 667"},
        {"kind 14 needs the player in its row", 14, -2, 0, 0, false, false, 0, 0, nullptr},
        {"kind 14 while a push guard charges: nothing", 14, -2, 1, 2, true, false, 0, 0, nullptr},
        {"kind 16 pushes", 16, 2, 0, 0, true, true, 21, 30, "log 670"},
        {"kind 16 of 0 is a pull's number", 16, 0, 0, 0, true, true, 21, 29, "log 670"},
        {"kind 16 while a pull runs: nothing", 16, 2, -1, 0, true, false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHR_BASE& root = loaded({});
        CHR_BASE& part = bossPart(root, 1, 1, c.kind, 5, 3);
        part.SetRangeTable(0);
        part.SetTriggerCount(1);
        part.SetTriggerMode(0);
        part.SetAreaMode(-1);
        part.SetAiRangeBase(3);
        part.GetParams()[0] = static_cast<std::int16_t>(c.p0);
        BossAiState& s = bossAiState(&root);
        s.guardValue = c.guard;
        s.chargeCounter = c.charge;
        hero(c.playerInRow ? 5 : 8, 5);
        shown.clear();
        EXPECT_EQ(aiRunAction(&part), c.started);
        EXPECT_EQ(part.GetState(), c.state);
        EXPECT_EQ(bossGetActionNumber(&part), c.action);
        if (!c.started) {
            // A refused start must leave the running guard as it was.
            EXPECT_EQ(s.guardValue, c.guard);
            EXPECT_THAT(shown.lines("log"), ::testing::IsEmpty());
            continue;
        }
        EXPECT_EQ(s.guardValue, c.p0);
        EXPECT_EQ(s.chargeCounter, 3) << "the part's AI range base";
        EXPECT_EQ(part.GetActionPhase(), c.p0 < 0 ? 2 : 0);
        EXPECT_TRUE(bossHoldsTurn(&root));
        EXPECT_THAT(shown.lines("log"), ::testing::ElementsAre(c.text));
    }
}

TEST_F(BossActions, ABreakRunsItsStepsFromTheMarkToTheReturnOfItsOwnAction)
{
    rangeRow(0, 1, {{0, 1}});
    testsupport::BossRulePlan plan;
    // p2 below picks entry 2, crush, whose skill id 7 shows on the part once it is loaded.
    plan.actions = {testsupport::BossActionFields{"body"}, testsupport::BossActionFields{"break"},
                    testsupport::BossActionFields{"crush", 0, 7, 2}};
    CHR_BASE& root = loaded(plan, 5, 2);
    CHR_BASE& part = bossPart(root, 1, 1, 18, 5, 3);
    part.SetName("break");
    part.SetRangeTable(0);
    part.SetTriggerCount(1);
    part.SetTriggerMode(0);
    part.SetAreaMode(-1);
    part.SetAiRangeBase(2);
    part.GetParams()[0] = 2; // turns before the move
    part.GetParams()[2] = 2; // the action the break loads
    hero(5, 4);
    const BossAiState& s = bossAiState(&root);

    // Step 1 waits and then attacks, step 2 spends p0 turns and moves the boss, step 3 waits again
    // and launches the loaded action, and step 4 lasts until that attack is over.
    EXPECT_FALSE(aiRunAction(&part));
    EXPECT_EQ(s.breakMark, 1);
    EXPECT_EQ(s.breakStep, 1);
    EXPECT_TRUE(bossHoldsTurn(&root));
    EXPECT_EQ(part.GetActionPhase(), 2);

    EXPECT_FALSE(aiRunAction(&part)) << "frame 1 of 2";
    shown.clear();
    // Set to 1 so that the clearing of the word by the attack can be seen.
    dunSetLoopFlagWord(1);
    EXPECT_TRUE(aiRunAction(&part));
    EXPECT_EQ(part.GetState(), 5);
    EXPECT_EQ(part.GetTarget(), chrGetPlayer());
    EXPECT_EQ(bossGetActionNumber(&part), 27);
    EXPECT_EQ(dunGetLoopFlagWord(), 0);
    EXPECT_THAT(shown.lines("log"), ::testing::ElementsAre("log 633 break"));
    EXPECT_EQ(s.breakStep, 2);

    // State 0 stands for the end of the attack, which lets the next call go on with the turns of
    // step 2.
    part.SetState(0);
    EXPECT_FALSE(aiRunAction(&part)) << "turn 1 of 2: the break's action is loaded";
    EXPECT_EQ(part.GetSkillId(), 7);
    EXPECT_EQ(part.cellZ, 3);
    // The part goes from row 3 to row 10, and the root moves by the same seven rows, from 2 to 9.
    EXPECT_FALSE(aiRunAction(&part));
    EXPECT_EQ(part.cellZ, 10) << "row max(player row 4, 10)";
    EXPECT_EQ(root.cellZ, 9) << "the whole boss moves with it";
    EXPECT_EQ(s.breakStep, 3);

    EXPECT_FALSE(aiRunAction(&part));
    shown.clear();
    EXPECT_TRUE(aiRunAction(&part));
    EXPECT_EQ(part.GetState(), 5);
    EXPECT_EQ(bossGetActionNumber(&part), 28);
    EXPECT_THAT(shown.lines("log"), ::testing::ElementsAre("log 634 crush")) << "named by the loaded action";
    EXPECT_EQ(s.breakStep, 4);

    EXPECT_FALSE(aiRunAction(&part)) << "the attack still runs";
    EXPECT_EQ(s.breakMark, 1);
    // The break ends on a call that finds the part at rest: mark and step are cleared, and the
    // part takes back its own action and name.
    part.SetState(0);
    aiRunAction(&part);
    EXPECT_EQ(s.breakMark, 0);
    EXPECT_EQ(s.breakStep, 0);
    EXPECT_FALSE(bossHoldsTurn(&root));
    EXPECT_STREQ(part.GetName(), "break") << "its own action again";
}

// A grown part and the sweep part added after it: where they stand by the
// source's area mode, what they copy and where they hang in the chain.
TEST_F(BossActions, AGrownPartAndItsSweepPartStandOnTheActionsCell)
{
    struct Case {
        const char* what;
        int areaMode;
        std::pair<int, int> cell;
    };
    // The source stands on (5, 3) with the offset (1, 1), which gives the part cell (6, 4). The
    // target cell (7, 6) lies apart from it, so the two modes cannot be confused.
    for (const Case& c : {Case{"area mode 0: the action's target cell", 0, {7, 6}},
                          Case{"area mode 1: the part cell", 1, {6, 4}}}) {
        SCOPED_TRACE(c.what);
        CHR_BASE& root = loaded({});
        // The root's 800 differs from the source's 1000, so the hit points of the grown part show
        // where they came from.
        root.SetHp(800, 0);
        CHR_BASE& source = bossPart(root, 1, 1, 13, 5, 3);
        source.SetName("spire");
        source.SetAreaMode(c.areaMode);
        source.CChrAtk::SetTarget(7, 6);
        source.SetPartOffset(1, 1);
        source.SetAiPattern(1);
        // p0 is the row that the grown part takes over as skill id, range row and trigger count.
        source.GetParams()[0] = 2;
        hero(2, 9);

        CHR_BASE* grown = bossGrowParts(&source);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(cell(*grown), c.cell);
        EXPECT_EQ(dunGetCellChr(c.cell.second, c.cell.first), grown);
        EXPECT_STREQ(grown->GetName(), "spire");
        EXPECT_EQ(grown->GetChrId(), kBossChrId);
        EXPECT_EQ(grown->GetSkillId(), 2);
        EXPECT_EQ(grown->GetRangeRow(), 2);
        EXPECT_EQ(grown->GetTriggerCount(), 2);
        EXPECT_EQ(grown->GetAiPattern(), 1);
        EXPECT_EQ(grown->GetActionPhase(), 2);
        EXPECT_EQ(chrLifeByte(grown, kHoldFlag1Byte), 1);
        EXPECT_EQ(grown->GetHp(), 800u) << "the great boss's hit points";
        EXPECT_EQ(source.GetNextPart(), grown);

        // The sweep part is linked right behind the grown one and stands on the same cell, so the
        // chain runs source, grown, sweep.
        bossAddSweepPart(grown, &source);
        CHR_BASE* sweep = grown->GetNextPart();
        ASSERT_NE(sweep, nullptr);
        EXPECT_EQ(cell(*sweep), c.cell);
        EXPECT_EQ(chrLifeByte(sweep, kHoldFlag2Byte), 1);
        EXPECT_EQ(sweep->GetAiPattern(), 1);
        EXPECT_EQ(sweep->GetState(), 5) << "an AI range value of 0 attacks at once";
        EXPECT_EQ(sweep->GetActionPhase(), 2);
        EXPECT_EQ(sweep->GetTarget(), chrGetPlayer());
    }
}

} // namespace
