/*
 * Checks the separate calculations behind an attack by calling the battle object directly, without
 * going through a recorded step: attack side, number of strikes, summed damage, hit and critical
 * chances, and the abilities that alter them. A chance is pinned down by queuing two neighbouring
 * rolls, the last that succeeds and the first that fails. Characters, parameters and mode bits
 * persist within a test, so later expectations often rest on what earlier lines set.
 */
#include "BattleFixture.h"

namespace {

class Rolls : public BattleWorld {
protected:
    Rolls()
    {
        setParam(49, 2);
        setParam(53, 3);
        setParam(284, 10);
        skill(60).kind = 1;
        skill(166).kind = 1;
        loadSkillTable();
    }
};

TEST_F(Rolls, AttackSideFollowsTheTargetsFacing)
{
    CHR_BASE& t = foe(0, 5, 5);
    face(t, 0); // facing +z
    CHR_BASE& a = foe(1, 1, 1);
    struct Case {
        int x, z;
        int side;
    };
    // The back covers three cells of the row behind the target, while the front is the single
    // opposite cell: the front diagonals (4, 6) and (6, 6) count as sides.
    const Case cases[] = {
        {5, 4, kSideBack},  {4, 4, kSideBack},  {6, 4, kSideBack},  // behind and one step off
        {5, 6, kSideFront},                                         // exactly opposite
        {4, 5, kSideSide},  {6, 5, kSideSide},  {4, 6, kSideSide},  {6, 6, kSideSide},
    };
    for (const Case& c : cases) {
        a.cellX = static_cast<std::int16_t>(c.x);
        a.cellZ = static_cast<std::int16_t>(c.z);
        EXPECT_EQ(battleGet().GetAttackSide(&a, &t), c.side) << c.x << "," << c.z;
    }
}

TEST_F(Rolls, StrikeCountsBySkillAbilityAndMode)
{
    PC_CHR& p = hero(2, 2);
    CHR_BASE& e = foe(0, 2, 3);
    CBattle& b = battleGet();
    EXPECT_EQ(b.GetStrikeCount(&p, 1, 60), 5);
    EXPECT_EQ(b.GetStrikeCount(&p, 1, 62), 6);
    EXPECT_EQ(b.GetStrikeCount(&p, 0, -1), 1);
    grant(p, 8, 3);
    EXPECT_EQ(b.GetStrikeCount(&p, 0, -1), 3);
    EXPECT_EQ(b.GetStrikeCount(&p, 1, 10), 1) << "ability 8 counts for plain attacks only";
    EXPECT_EQ(b.GetStrikeCount(&e, 1, 166), 2);
    EXPECT_EQ(b.GetStrikeCount(&e, 1, 167), 4);
    EXPECT_EQ(b.GetStrikeCount(&e, 1, 169), 3);
    grant(e, 87, 2);
    EXPECT_EQ(b.GetStrikeCount(&e, 0, -1), 2);
    // Bit 36 replaces the count instead of capping it or adding to it: the hero's skill drops from
    // 5 to 3 and the enemy's plain attack rises from 2 to 3.
    setModeBit(36);
    EXPECT_EQ(b.GetStrikeCount(&p, 1, 60), 3);
    EXPECT_EQ(b.GetStrikeCount(&e, 0, -1), 3);
}

TEST_F(Rolls, SumsOfStrikesByHitModeAndMode)
{
    PC_CHR& p = hero(2, 2);
    CHR_BASE& e = foe(0, 2, 3);
    CBattle& b = battleGet();
    // RollStrikes returns how many strikes landed and overwrites damage with their sum, so the
    // calls don't add up. The first gives 2 x 260 = 520, and 520 x 0.8 = 416.
    std::int64_t damage = 0;
    int critical = 0;
    // Two landed plain strikes of 260 each, scaled by 0.8.
    EXPECT_EQ(b.RollStrikes(&p, &e, 2, 0, -1, 0, &damage, &critical), 2);
    EXPECT_EQ(damage, 416);
    // Hit mode 2: one point per landed strike, and no 0.8 factor.
    e.hitMode = 2;
    EXPECT_EQ(b.RollStrikes(&p, &e, 2, 0, -1, 0, &damage, &critical), 2);
    EXPECT_EQ(damage, 2);
    // Hit mode 3 lands and deals nothing.
    e.hitMode = 3;
    EXPECT_EQ(b.RollStrikes(&p, &e, 2, 0, -1, 0, &damage, &critical), 2);
    EXPECT_EQ(damage, 0);
    // Game-mode bit 28: a damaging attack deals 1.
    e.hitMode = 1;
    setModeBit(28);
    EXPECT_EQ(b.RollStrikes(&p, &e, 1, 0, -1, 0, &damage, &critical), 1);
    EXPECT_EQ(damage, 1);
    // Skill 60 scales the sum by 0.57 in single precision: five strikes of 260.
    gameModeReset();
    // 5 x 260 = 1300. The float product with 0.57 rounds to 741; in double precision it falls just
    // short and would truncate to 740. The reset before it clears bit 28, which would have left 1.
    EXPECT_EQ(b.RollStrikes(&p, &e, 5, 1, 60, 0, &damage, &critical), 5);
    EXPECT_EQ(damage, 741);
    EXPECT_EQ(p.GetStayCounter(2), 0);
}

TEST_F(Rolls, EnemyChanceToHitThePlayerStaysWithinTenToNinetyFive)
{
    struct Case {
        float base;
        int enemySpd;
        int playerSpd;
        float divisor;
        int chance;
    };
    // The chance is base - 100 + 100 x the whole quotient of the SPD values. In the fourth row 60
    // - 100 + 0 = -40 is lifted to 10. In the last, parameter 91 of 0 makes the whole divisor 1,
    // not the player's 5, so 30 - 100 + 100 = 30, where 1 / 5 = 0 would have ended at 10.
    const Case cases[] = {
        {200, 10, 1, 1, 95}, // 200 - 100 + 1000
        {0, 0, 1, 1, 10},    // -100
        {30, 1, 1, 1, 30},   // within the range
        {60, 1, 2, 1, 10},   // SPD 1 / 2 = 0
        {30, 1, 5, 0, 30},   // a divisor of 0 counts as 1
    };
    for (const Case& c : cases) {
        setParam(90, c.base); // back
        setParam(91, c.divisor);
        PC_CHR& p = hero(5, 5);
        p.SetSpd(c.playerSpd);
        face(p, 0);
        CHR_BASE& e = foe(0, 5, 4);
        e.SetSpd(c.enemySpd);
        queue({c.chance, c.chance + 1});
        EXPECT_TRUE(battleGet().RollHit(&e, &p, 0, kSideBack)) << c.base << " lands at " << c.chance;
        EXPECT_FALSE(battleGet().RollHit(&e, &p, 0, kSideBack)) << c.base << " misses above " << c.chance;
    }
    // A weapon of item ability 12 lowers the chance after the limits.
    setParam(184, 5);
    chrGetPlayer()->GetWeapon() = item(1, {12});
    // With the last row's characters still in place, 0 - 100 + 100 = 0 is raised to 10, then the
    // weapon takes off 5, so the result lies below the usual lower limit.
    setParam(90, 0);
    queue({5, 6});
    EXPECT_TRUE(battleGet().RollHit(mapGetChrSlot(0), chrGetPlayer(), 0, kSideBack));
    EXPECT_FALSE(battleGet().RollHit(mapGetChrSlot(0), chrGetPlayer(), 0, kSideBack));
}

TEST_F(Rolls, EnemyCriticalChanceStaysWithinFiveToThirty)
{
    struct Case {
        const char* what;
        int aiProgram;
        int attackerSpd;
        int targetSpd;
        int chance;
    };
    setParam(96, 1);
    const Case cases[] = {
        {"slow attacker", 0, 1, 100, 5},
        {"fast attacker", 0, 100, 1, 30},
        {"within", 0, 20, 1, 20},
        {"a target of SPD 0 gives the most", 0, 5, 0, 30},
        {"AI program 2", 2, 1, 100, 15},
        {"AI program 7", 7, 100, 1, 15},
    };
    for (const Case& c : cases) {
        PC_CHR& p = hero(5, 5);
        p.SetSpd(c.targetSpd);
        CHR_BASE& e = foe(0, 5, 4);
        e.SetSpd(c.attackerSpd);
        e.SetAiProgram(c.aiProgram);
        // The critical roll is strict: r must be below the chance. For a chance of 5 the queued 3
        // and 4 become 4, a critical, and 5, none.
        queue({c.chance - 2, c.chance - 1}); // r = raw + 1
        EXPECT_TRUE(battleGet().RollCritical(&e, &p, 0)) << c.what;
        EXPECT_FALSE(battleGet().RollCritical(&e, &p, 0)) << c.what;
    }
}

TEST_F(Rolls, GuardOfValueTwoNullifiesTwoHits)
{
    PC_CHR& p = hero(5, 5);
    CHR_BASE& e = foe(0, 5, 4);
    grant(p, 7, 2);
    CBattle& b = battleGet();
    // Stay counter 3 counts the hits already guarded, so a value of 2 absorbs two and the third
    // keeps its 100. Setting the counter back to 0 below makes the guard available again.
    for (std::int64_t expected : {0, 0, 100}) {
        std::int64_t damage = 100;
        b.ApplyHitAbilities(&e, &p, &damage, 1);
        EXPECT_EQ(damage, expected);
    }
    std::int64_t missed = 100;
    b.ApplyHitAbilities(&e, &p, &missed, 0);
    EXPECT_EQ(missed, 100) << "no guard without a landed strike";
    p.SetStayCounter(3, 0);
    std::int64_t damage = 100;
    b.ApplyHitAbilities(&e, &p, &damage, 1);
    EXPECT_EQ(damage, 0) << "a reset counter guards again";
    EXPECT_EQ(b.GetHitAbilityBits() & 1, 1u);
}

TEST_F(Rolls, HitChanceAbilities)
{
    PC_CHR& p = hero(5, 5);
    CHR_BASE& near = foe(0, 5, 4);
    CHR_BASE& far = foe(1, 5, 2);
    CBattle& b = battleGet();
    grant(p, 35, 50); // close attackers miss more
    // The abilities take a share of the chance, not points: 80 less 50 % is 40, and 80 less 25 %
    // is 60. Ability 35 doesn't touch the enemy three cells away.
    EXPECT_EQ(b.HitChanceAbilities(&near, &p, 80), 40);
    EXPECT_EQ(b.HitChanceAbilities(&far, &p, 80), 80);
    grant(p, 36, 25); // distant attackers miss more
    EXPECT_EQ(b.HitChanceAbilities(&far, &p, 80), 60);
    grant(far, 40); // ability 40 always hits
    EXPECT_EQ(b.HitChanceAbilities(&far, &p, 80), 100);
}

} // namespace
