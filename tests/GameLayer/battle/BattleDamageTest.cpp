/*
 * Checks the battle's damage amounts against numbers worked out by hand. The fixture sets small
 * round coefficients and two skills, and each test places characters on cells, gives them stats,
 * abilities or statuses, and asks CalcDamage or BossComboScale for the amount. Where a rule
 * replaces the amount, the log lines gathered in shown tell which rule it was. Abilities,
 * statuses, hit marks and boss counters stay on the characters from one call to the next, so the
 * order of the calls within a test matters.
 */
#include "BattleFixture.h"
#include "support/AiRuleWriters.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class DamageChain : public BattleWorld {
protected:
    DamageChain()
    {
        setParam(49, 2);   // g, plain
        setParam(53, 3);   // f, plain
        setParam(64, 2);   // g, category 1
        setParam(68, 3);   // f, category 1
        setParam(78, 2);   // magic
        setParam(83, 1.5f);
        setParam(95, 4);   // enemy m
        setParam(284, 10); // W without a weapon
        setParam(285, 150); // critical percent
        // Skill 10: category 1 at 200 %; skill 11: category 2 with L = 1.5 x 10.
        skill(10).menu = 2;
        skill(10).subKind = 1;
        skill(10).values[0] = 200;
        skill(11).menu = 2;
        skill(11).subKind = 2;
        skill(11).values[0] = 10;
        loadSkillTable();
    }
};

// Hand-worked amounts of the three formulas: the player's plain strike is
// ((2 + H/10) x q x 3 x (1 + b/10) x crit - DEF x 100) with q = (10 + ATK) x ATK / 10.
TEST_F(DamageChain, FormulasGiveHandWorkedAmounts)
{
    PC_CHR& p = hero(2, 2, 20, 20);
    p.SetInt(10);
    p.SetRes(4);
    CHR_BASE& e = foe(0, 2, 3, 30, 1);
    e.SetInt(1);
    e.SetRes(2);
    SUP_CHR& s = ally(0, 4, 4);
    s.SetAtk(20);
    s.SetDef(5);
    CBattle& b = battleGet();

    struct Case {
        const char* what;
        CHR_BASE* attacker;
        CHR_BASE* target;
        int critical;
        int skill;
        std::int64_t expected;
    };
    // The stats are chosen so that each case gives a different amount. With ATK 20, q is 30 x 20 /
    // 10 = 60 and the plain product 360; a critical makes it 540, a support 396. An enemy's DEF of
    // 1 then takes off 100, while the player's 20 and the support's 5 are taken off as they stand.
    const Case cases[] = {
        {"plain: 2 x 60 x 3 - 100", &p, &e, 0, 0, 260},
        {"critical x 1.5", &p, &e, 1, 0, 440},
        {"support on an enemy: (1 + 0.1) and DEF x 100", &s, &e, 0, 0, 296},
        {"support on the player: the player's DEF stays", &s, &p, 0, 0, 376},
        {"enemy on the player: 30 x 4 - 20", &e, &p, 0, 0, 100},
        {"enemy on a support: its DEF as it stands", &e, &s, 0, 0, 115},
        {"category 1: DEF and RES x 100, 200 %", &p, &e, 0, 10, 720 - 300},
        {"category 2: (2 + 10) x 2 x 10 x 15 - (100 + 200)", &p, &e, 0, 11, 3300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.CalcDamage(c.attacker, c.target, c.critical, c.skill, 0, kSideBack), c.expected) << c.what;

    // The player's stat grades: H = 5 and b = 5 give 2.5 x 60 x 3 x 1.5 - 100.
    p.statGrade[2] = 5;
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 0, 0, kSideBack), 575);
}

TEST_F(DamageChain, AGhostStrikesAndDefendsWithSupportSlotFive)
{
    PC_CHR& p = hero(2, 2);
    CHR_BASE& e = foe(0, 2, 3, 30, 1);
    SUP_CHR& ghost = ally(1, 3, 3);
    ghost.isGhost = 1;
    // The ghost's own stats differ from slot 5's so that a mix-up shows: its ATK of 20 would give
    // 296 instead of 692, and its DEF of 50 would leave 250 instead of 293.
    ghost.SetAtk(20);
    ghost.SetDef(50);
    SUP_CHR& slot5 = *chrGetSupportSlot5();
    slot5.SetAtk(30);
    slot5.SetDef(7);
    CBattle& b = battleGet();
    // q = (10 + 30) x 30 / 10 = 120: 2 x 120 x 3 x 1.1 - 100.
    EXPECT_EQ(b.CalcDamage(&ghost, &e, 0, 0, 0, kSideBack), 692);
    // Slot 5's DEF as it stands against an enemy: 30 x 10 - 7.
    setParam(95, 10);
    EXPECT_EQ(b.CalcDamage(&e, &ghost, 0, 0, 0, kSideBack), 293);
    (void)p;
}

TEST_F(DamageChain, ImmunitiesGiveOneUnlessARuleSetsZero)
{
    PC_CHR& p = hero(2, 2);
    p.SetInt(10);
    p.SetRes(4);
    CHR_BASE& e = foe(0, 2, 3);
    e.SetInt(1);
    e.SetRes(2);
    CBattle& b = battleGet();
    e.AddEffect(23, 1, 3, 2);
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 0, 0, kSideBack), 1) << "plain attack on status 23";
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 11, 0, kSideBack), 3300) << "category 2 passes status 23";
    e.SetAiProgram(10);
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 11, 0, kSideBack), 1) << "category 2 on AI program 10";

    // Front guard: zero with its text.
    grant(e, 86);
    // Status 23 has to go before the guard is tried, or the side hit would give 1 and not the full
    // 260. The log is emptied too, so its single line at the end belongs to the front hit and the
    // side hit adds none.
    e.RemoveEffect(23);
    shown.clear();
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 0, 0, kSideFront), 0);
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 0, 0, kSideSide), 260);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 832 foe0"));
}

TEST_F(DamageChain, BackAttackMinimumIsItsValueTimesAThousand)
{
    setParam(95, 1);
    PC_CHR& p = hero(2, 2, 20, 0);
    CHR_BASE& e = foe(0, 2, 1, 5);
    grant(e, 148, 7);
    face(p, 0);
    face(e, 0);
    CBattle& b = battleGet();
    // The plain amount is 5 x 1 - 0 = 5, below the ability's 7, and becomes 7 x 1000. An amount of
    // 9 is above the 7 and stays as it is, though 7000 would be more.
    EXPECT_EQ(b.CalcDamage(&e, &p, 0, 0, 0, kSideBack), 7000);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 826 foe0"));
    e.SetAtk(9);
    EXPECT_EQ(b.CalcDamage(&e, &p, 0, 0, 0, kSideBack), 9);
    // ATK goes back to 5, so only the facing differs from the first call. The side passed is still
    // the back, which shows that the minimum depends on how the two characters face.
    face(e, 4);
    e.SetAtk(5);
    EXPECT_EQ(b.CalcDamage(&e, &p, 0, 0, 0, kSideBack), 5) << "facing apart";
}

TEST_F(DamageChain, CapAndSixtyFourBitProducts)
{
    setParam(95, 1073741824.0f); // 2^30
    setParam(164, 0);
    setParam(165, 5);
    PC_CHR& p = hero(2, 2, 20, 0);
    CHR_BASE& e = foe(0, 2, 3);
    // The limit is raised before ATK is set, since the last amount, 2^42, needs the whole 4096.
    e.maxStat[2] = 99999;
    e.SetAtk(4096); // 2^12 x 2^30, beyond 32 bits
    // Parameter 165 at 5 holds the amount to five million. Raised far enough, it lets the full
    // product through, which a 32-bit step on the way would have cut.
    EXPECT_EQ(battleGet().CalcDamage(&e, &p, 0, 0, 0, kSideBack), 5'000'000);
    setParam(165, 100'000'000);
    EXPECT_EQ(battleGet().CalcDamage(&e, &p, 0, 0, 0, kSideBack), 4'398'046'511'104);
}

TEST_F(DamageChain, MineRulesAndTheNeighboursGuard)
{
    PC_CHR& p = hero(5, 5);
    CHR_BASE& e = foe(0, 5, 6);
    CBattle& b = battleGet();
    // Ability 62 stops a mine.
    SUP_CHR& mine = ally(1, 3, 3);
    mine.SetMine(1);
    mine.SetAtk(20);
    grant(e, 62);
    EXPECT_EQ(b.CalcDamage(&mine, &e, 0, 0, 0, kSideBack), 0);
    // Ability 111 lets a mine through once: the mark of skill 480's key is set.
    e.RemoveSkill(kAbilitySkillBase + 62);
    skill(480).abilityKey = 77;
    grant(e, 111);
    EXPECT_GT(b.CalcDamage(&mine, &e, 0, 0, 0, kSideBack), 0);
    EXPECT_EQ(e.GetHitMark(77), 1);
    EXPECT_EQ(b.CalcDamage(&mine, &e, 0, 0, 0, kSideBack), 0);
    // Ability 91 of an enemy next to a plain attacker guards.
    CHR_BASE& guard = foe(1, 6, 6);
    grant(guard, 91);
    shown.clear();
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 0, 0, kSideBack), 0);
    // Zero alone would not tell which rule acted; the line names the attacker and the guard, who
    // stands diagonally next to him.
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 838 hero, foe1"));
    EXPECT_GT(b.CalcDamage(&p, &e, 0, 10, 0, kSideBack), 1) << "a skill is not guarded";
}

TEST_F(DamageChain, RepeatedBossEntryRaisesTheFactorToOneAndAHalf)
{
    std::vector<testsupport::StatusRecordFields> records(21);
    records[20].bossIndex = 1;
    statusRecords(records);
    rangeRow(0, 0, {{0, 0}, {1, 0}}); // two area slots: the boss's cell and the one at +x
    testsupport::BossRulePlan rules;
    rules.slotValues = {0, 0};
    const std::vector<std::uint8_t> bossBytes = testsupport::vorlanthData({testsupport::VorlanthDataFields{}, rules.fields()});
    ASSERT_TRUE(chrLoadVorlanthData(bossBytes.data(), bossBytes.size()));
    PC_CHR& p = hero(2, 2);
    CHR_BASE& e = foe(0, 2, 3, 30, 1, 1000, 20);
    e.SetRangeTable(0);
    e.SetRangeRow(0);
    aiLoadRules(&e);
    CBattle& b = battleGet();
    b.SetParticipants(&p, &e, 2, 2, 2, 3); // the target cell is slot 0
    // A counter on the other slot, there to be cleared by the first hit on slot 0.
    bossSetStreak(&e, 1, 4);
    EXPECT_EQ(b.BossComboScale(&p, &e, 1000), 1000);
    EXPECT_EQ(bossGetStreak(&e, 1), 0) << "a first hit clears every counter";
    EXPECT_EQ(bossGetStreak(&e, 0), 1);
    // The factor is 1 + 0.05 x the counter as it stood before the hit. In single precision 1.05
    // lies just under its value, so 1049.99 is cut to 1049, while 1.1 lies just over and gives
    // 1100.
    EXPECT_EQ(b.BossComboScale(&p, &e, 1000), 1049) << "1.05 in single precision";
    EXPECT_EQ(b.BossComboScale(&p, &e, 1000), 1100);
    // Ten is the top: 1 + 10 x 0.05 = 1.5, and the hit leaves the counter at 10.
    bossSetStreak(&e, 0, 10);
    EXPECT_EQ(b.BossComboScale(&p, &e, 1000), 1500);
    EXPECT_EQ(bossGetStreak(&e, 0), 10);
    bossActionSlot(&e, 0).state = 1;
    b.BossComboScale(&p, &e, 1000);
    EXPECT_EQ(bossGetStreak(&e, 0), 0) << "a locked slot keeps 0";
    b.SetParticipants(&p, &e, 2, 2, 5, 5);
    EXPECT_EQ(b.BossComboScale(&p, &e, 1000), 1000) << "a cell outside the boss's area";
    // The target cell is back inside the area, so the -1 comes from the attacker being the boss
    // itself.
    b.SetParticipants(&e, &e, 2, 3, 2, 3);
    EXPECT_EQ(b.GetAtkRangeIdx(&e, &e), -1) << "only the player's strikes";
}

TEST_F(DamageChain, AbilityStagesScaleTheAmount)
{
    PC_CHR& p = hero(2, 2);
    CHR_BASE& e = foe(0, 2, 3);
    CBattle& b = battleGet();
    struct Case {
        const char* what;
        CHR_BASE* holder;
        int key;
        int v;
        std::int64_t expected;
    };
    // 260 before the stage.
    const Case cases[] = {
        {"target ability 31: 20 % less", &e, 31, 20, 208},
        {"attacker ability 29: no defence", &p, 29, 0, 360},
        {"enemy AI program 8 halves", nullptr, 0, 0, 130},
    };
    for (const Case& c : cases) {
        // Each pass first takes off what an earlier one gave, so the stages do not add up. A case
        // without a holder stands for the AI program.
        e.SetAiProgram(0);
        e.RemoveSkill(kAbilitySkillBase + 31);
        p.RemoveSkill(kAbilitySkillBase + 29);
        if (c.holder)
            grant(*c.holder, c.key, c.v);
        else
            e.SetAiProgram(8);
        // The 20 % comes off after the defence: 260 x 0.8 = 208, where taking it off the 360 first
        // would give 188.
        EXPECT_EQ(b.CalcDamage(&p, &e, 0, 0, 0, kSideBack), c.expected) << c.what;
    }
    // Ability 2: the stay counter times v, at most the cap.
    e.SetAiProgram(0);
    abilitySkill(2).bonusCap = 50;
    grant(p, 2, 20);
    p.SetStayCounter(1, 1);
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 0, 0, kSideBack), 312) << "x 1.2";
    // Five stays times 20 would be 100 %, which the cap cuts to 50: 260 x 1.5 = 390.
    p.SetStayCounter(1, 5);
    EXPECT_EQ(b.CalcDamage(&p, &e, 0, 0, 0, kSideBack), 390) << "capped at 50 %";
}

} // namespace
