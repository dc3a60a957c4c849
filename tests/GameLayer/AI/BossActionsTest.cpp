#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AiFixture.h"
#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/dungeon/DungeonMap.h"

namespace {

using ::testing::Contains;

class BossActions : public AiWorld {
protected:
    BossActions()
    {
        rangeRow(0, 0, {{0, 0}, {1, 0}});
        bossClearAttackRecord();
    }
    ~BossActions() override { bossClearAttackRecord(); }

    CHR_BASE& loaded(testsupport::BossRulePlan plan, int x = 5, int z = 3)
    {
        if (plan.slotValues.empty())
            plan.slotValues = {0, 0};
        bossData(plan);
        CHR_BASE& root = bossRoot(x, z);
        root.SetRangeTable(0);
        root.SetRangeRow(0);
        aiLoadRules(&root);
        return root;
    }

    static void wall(int x, int z)
    {
        dunGetCellRecord(z, x)->terrain = 1;
        dunGetMap()->fileCells[z * kMapSide + x].terrain = 1;
    }
};

TEST_F(BossActions, AnIdleBossAdvancesWhenItsCounterIsFull)
{
    testsupport::BossRulePlan plan;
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
    root.CChrAtk::GetTarget(&x, &z);
    EXPECT_EQ(z, 4);
    EXPECT_EQ(bossGetActionNumber(&root), 1);
    EXPECT_EQ(bossAiState(&root).idleCounter, 0);
    EXPECT_THAT(shown.lines(), Contains("se 70"));
}

TEST_F(BossActions, AnIdleBossStaysBeforeAWall)
{
    testsupport::BossRulePlan plan;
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
    part.SetAreaMode(2);
    EXPECT_EQ(bossDirectionSearch(&part), 4) << "4 is tried first, and every line of the row reaches +z";
    face(part, 4); // the pick turned it toward the player
    part.SetAreaMode(1);
    EXPECT_EQ(bossDirectionSearch(&part), 0) << "only the part's own direction";
    part.SetAreaMode(-1);
    EXPECT_EQ(bossDirectionSearch(&part), 0);
    place(*chrGetPlayer(), 9, 9);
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
    s.guardHolder = &holder;
    s.chargeCounter = 3;
    PC_CHR& p = hero(5, 7);
    shown.clear();
    bossGuardPush(&p);
    EXPECT_EQ(p.cellZ, 5) << "two cells toward the holder";
    EXPECT_EQ(dunGetCellChr(5, 5), &p);
    EXPECT_EQ(s.chargeCounter, 2);
    EXPECT_THAT(shown.lines("log"), Contains("log 668"));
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
    chrApplyThreatDamage(&root, 10);
    EXPECT_EQ(root.GetHp(), 980u);
    chrApplyThreatDamage(&root, 10);
    EXPECT_EQ(root.GetHp(), 980u) << "once in an enemy phase";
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
    for (const Step& step : steps) {
        bossCountHit(&e, &p, step.hit);
        EXPECT_EQ(bossAttackCounted(), step.counted);
        EXPECT_EQ(s.missCounter, step.misses);
    }
    bossAiState(&root).guardValue = -1;
    bossCountHit(&e, &p, 0);
    EXPECT_FALSE(bossAttackCounted()) << "not while a guard pulls";
}

TEST_F(BossActions, ASweepPatternPastTheTableReadsPatternZero)
{
    CHR_BASE& root = loaded({});
    CHR_BASE& part = bossPart(root, 1, 1, 1, 5, 5);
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
        part.SetSkillId(c.areaRow);
        PC_CHR& p = hero(5, 6);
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
        bossAiState(&root).kind17Flag = 1;
        bossMarkActed(1, 0);
        face(part, 0);
        PC_CHR& hit = hero(7, 5);
        bossOnHit(&part, &hit);
        EXPECT_EQ(bossGetFlagMemory(1), c.acted);
        EXPECT_EQ(bossAiState(&root).releaseMark, c.release);
        EXPECT_EQ(bossAiState(&root).kind17Flag, c.kind17);
        EXPECT_EQ(dirFromAngle(part.facing), c.facing);
    }
}

} // namespace
