/*
 * Places characters on a battle grid and checks what the query functions answer about turn timing,
 * cooldowns, marks, hit patterns, threat and ability bonuses. Many answers depend on shared state
 * as well as on the arguments: speed and status tables, range rows, marks kept by id and the
 * dungeon loop switch, which a test sets before the query that reads them. Within a test the same
 * few characters are moved or altered between queries, so the order of the lines matters.
 */
#include "GameLayer/battle/BattleFixture.h"
#include "GameLayer/chr/ChrMapQueries.h"

namespace {

class MapQueries : public BattleWorld {
protected:
    void speedRowOffset(int offset)
    {
        testsupport::SpeedRowFields row;
        // One row spanning 0 to 999 makes the offset apply to whatever speed in that range is
        // looked up.
        row.lowestSpd = 0;
        row.highestSpd = 999;
        row.rangeOffsets[0] = static_cast<std::int16_t>(offset);
        speed_ = testsupport::speedRows(1, {row});
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_TRUE(chrLoadSpeedRows(speed_.data(), speed_.size()));
    }
    void statusRecords(const std::vector<testsupport::StatusRecordFields>& records)
    {
        status_ = testsupport::statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
        chrBuildVorlanthBlock();
    }

private:
    // Members rather than locals, so the bytes handed over as raw pointers outlive the helper
    // call.
    std::vector<std::uint8_t> speed_, status_;
};

TEST_F(MapQueries, TurnRatiosAndAiRangeValues)
{
    CHR_BASE& a = foe(0, 2, 2);
    CHR_BASE& b = foe(1, 3, 3);
    // The mode of b is the divisor, in whole numbers: 5 / 10 gives 0 and 25 / 10 gives 2. The Min1
    // variant lifts a 0 to 1.
    b.mode = 10;
    a.SetTurnValue(0);
    EXPECT_EQ(chrGetTurnRatio(&a, &b), 0);
    EXPECT_EQ(chrGetTurnRatioMin1(&a, &b), 1);
    a.SetTurnValue(5);
    EXPECT_EQ(chrGetTurnRatio(&a, &b), 0);
    EXPECT_EQ(chrGetTurnRatioMin1(&a, &b), 1);
    a.SetTurnValue(25);
    EXPECT_EQ(chrGetTurnRatio(&a, &b), 2);
    b.mode = 0;
    EXPECT_EQ(chrGetTurnRatio(&a, &b), 25) << "a step of 0 divides as 1";

    hero(5, 5);
    struct Case {
        int base;
        int offset;
        int expected;
    };
    // A positive base is floored at 1, so 2 - 5 = -3 becomes 1, while the bases 0 and -1 give 0.
    for (const Case& c : {Case{0, -3, 0}, Case{2, -5, 1}, Case{2, 3, 5}, Case{-1, 0, 0}}) {
        speedRowOffset(c.offset);
        a.SetAiRangeBase(c.base);
        EXPECT_EQ(chrGetAiRangeValue(&a), c.expected) << c.base << " " << c.offset;
    }
}

TEST_F(MapQueries, CooldownsAndTurnWaits)
{
    CHR_BASE& e = foe(0, 2, 2);
    e.SetCooldownLength(0);
    chrRestartCooldown(&e);
    EXPECT_EQ(e.GetCooldown(), 0);
    e.SetCooldownLength(3);
    // A restart stores the length plus one, 3 becoming 4, but a length of 0 leaves the cooldown at
    // 0. A tick answers true only if something remains after it, so the step from 1 to 0 already
    // answers false.
    chrRestartCooldown(&e);
    EXPECT_EQ(e.GetCooldown(), 4);
    EXPECT_TRUE(chrTickCooldown(&e, 0));
    EXPECT_FALSE(chrTickCooldown(&e, 1)) << "skipped";
    EXPECT_EQ(e.GetCooldown(), 3);
    EXPECT_TRUE(chrTickCooldown(&e, 0));
    EXPECT_TRUE(chrTickCooldown(&e, 0));
    EXPECT_FALSE(chrTickCooldown(&e, 0)) << "down to 0";
    EXPECT_EQ(e.GetCooldown(), 0);
    EXPECT_FALSE(chrTickCooldown(&e, 0));

    // w = s x (c + extra + 1) - o, then the player's step and offset.
    PC_CHR& p = hero(5, 5);
    p.mode = 4;
    p.prevMode = 1;
    e.mode = 10;
    e.prevMode = 2;
    e.SetAiRangeBase(1);
    chrSetAiTurnWait(&e, 2, 0);
    // Here s = 10 and o = 2 come from the enemy's mode and prevMode, and 1 + 2 + 1 = 4 is the
    // factor. The player adds prevMode 1 and takes off mode 4, giving 35.
    EXPECT_EQ(e.GetTurnValue(), 10 * 4 - 2 + (1 - 4));
    e.SetTurnValue(5);
    chrReduceTurnValue(&e, 3);
    EXPECT_EQ(e.GetTurnValue(), 2);
    // 2 - 3 stops at 0 instead of going negative.
    chrReduceTurnValue(&e, 3);
    EXPECT_EQ(e.GetTurnValue(), 0);
}

TEST_F(MapQueries, SpecialEnemiesAndFirstEncounterMarks)
{
    testsupport::StatusRecordFields plain;
    testsupport::StatusRecordFields marked;
    marked.firstEncounter = 1;
    std::vector<testsupport::StatusRecordFields> records(60, plain);
    records[55] = marked;
    statusRecords(records);
    CHR_BASE& e = foe(0, 2, 2, 30, 1, 100, 55);
    SUP_CHR& s = ally(0, 4, 4);
    // The support shares the marked id 55, so its refusal shows that the record alone does not
    // make a character special.
    s.SetChrId(55);
    EXPECT_TRUE(chrIsSpecialEnemy(&e));
    EXPECT_FALSE(chrIsSpecialEnemy(&s));

    chrMarksClear();
    // The check sets the mark itself, so a repeated call answers false until the marks are
    // cleared.
    EXPECT_TRUE(chrCheckFirstEncounter(&e));
    EXPECT_FALSE(chrCheckFirstEncounter(&e));
    chrMarksClear();
    EXPECT_TRUE(chrCheckFirstEncounter(&e));

    // Ids past the 150 marks read as marked and are never written.
    EXPECT_FALSE(chrMarkIsClear(ChrMarkArray::FirstEncounter, 150));
    EXPECT_EQ(chrMarkSet(ChrMarkArray::AiFlags, 200, 1), 200);
    chrMarkSetValue(150, 9);
    EXPECT_EQ(chrMarkGetValue(150), 0);
    chrMarkSetValue(149, 9);
    EXPECT_EQ(chrMarkGetValue(149), 9);
    chrMarksClear2();
    EXPECT_EQ(chrMarkGetValue(149), 0);
}

TEST_F(MapQueries, HitTestsCoverALargeTargetsBody)
{
    rangeRow(1, 5, {{0, 2}});           // two cells ahead
    rangeRow(2, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}); // a 2 x 2 body
    // From (5, 2) the pattern reaches (5, 4) alone. The target stands on (4, 3) and is missed
    // until its body also covers columns 4 to 5 and rows 3 to 4.
    CHR_BASE& a = foe(0, 5, 2);
    CHR_BASE& t = foe(1, 4, 3);
    EXPECT_FALSE(chrHitTest(&a, &t, 1, 5, 4));
    t.SetBodySize(1);
    t.SetRangeTable(2);
    t.SetRangeRow(0);
    EXPECT_TRUE(chrHitTest(&a, &t, 1, 5, 4)) << "(5, 4) is the body's cell (4 + 1, 3 + 1)";
    EXPECT_TRUE(chrCellInPattern(5, 4, 5, 2, 1, 5, 4));
    // The cell between attacker and target cell is not part of the pattern: a row lists single
    // cells, not a line.
    EXPECT_FALSE(chrCellInPattern(5, 3, 5, 2, 1, 5, 4));
}

TEST_F(MapQueries, ThreatOfAPendingFollowerAttack)
{
    PC_CHR& p = hero(5, 5, 20, 20, 1000);
    EXPECT_EQ(chrGetThreatDamage(&p), 0);
    CHR_BASE& f = foe(0, 5, 4, 50);
    f.SetSpawnKind(2);
    f.SetRangeTable(1);
    f.SetSkillId(3);
    EXPECT_EQ(chrGetThreatDamage(&p), 500) << "ATK 50 / 100 of the maximum";
    SUP_CHR& s = ally(0, 2, 2);
    EXPECT_EQ(chrGetThreatDamage(&s), 0) << "supports are never threatened";
    place(f, 8, 8);
    EXPECT_EQ(chrGetThreatDamage(&p), 0) << "out of reach";
    // A follower that has gone, earlier in slot order, is no threat.
    place(f, 5, 4);
    CHR_BASE& later = foe(3, 6, 4, 10);
    later.SetSpawnKind(2);
    later.SetRangeTable(1);
    later.SetSkillId(3);
    // The inactive follower is back within reach and has the higher ATK, so counting it would show
    // as 500; 10 / 100 of 1000 gives 100.
    f.SetActive(0);
    EXPECT_EQ(chrGetThreatDamage(&p), 100) << "the live follower's ATK 10";
}

TEST_F(MapQueries, NeighbourAbilitiesRaiseStatisticsOnTheGrid)
{
    // With a base ATK of 100, a rate of 50 reads directly as 50 more.
    PC_CHR& p = hero(5, 5, 100);
    abilitySkill(90).values[4] = 50; // ATK kind
    abilitySkill(21).values[4] = 10;
    grant(p, 90);
    EXPECT_EQ(p.GetAtk(), 100) << "no enemy of ability 90 next to the player";
    // A diagonal cell counts as next to the player.
    CHR_BASE& e = foe(0, 6, 6);
    grant(e, 90);
    EXPECT_EQ(p.GetAtk(), 150);
    place(e, 8, 8);
    EXPECT_EQ(p.GetAtk(), 100);
    EXPECT_EQ(chrFindNearbyEnemyWithAbility(&p, 90), nullptr);

    // Ability 27: alone in its block while the dungeon loop runs.
    p.RemoveSkill(kAbilitySkillBase + 90);
    abilitySkill(27).values[4] = 30;
    grant(p, 27);
    EXPECT_EQ(p.GetAtk(), 100) << "the loop is not running";
    dunLoopSetRunning(true);
    EXPECT_EQ(p.GetAtk(), 130);
    // This enemy still has ability 90, but the player no longer does, so its approach cannot add
    // 50 and only the loss of ability 27's 30 shows.
    place(e, 6, 5);
    EXPECT_EQ(p.GetAtk(), 100) << "a neighbour";
    p.RemoveSkill(kAbilitySkillBase + 27);
    dunLoopSetRunning(false);

    // Ability 21: a tenth more per enemy on the floor.
    grant(p, 21);
    // Two enemies are now on the floor, giving 2 x 10; the one at (2, 2) counts despite its
    // distance.
    foe(1, 2, 2);
    EXPECT_EQ(p.GetAtk(), 120);
}

} // namespace
