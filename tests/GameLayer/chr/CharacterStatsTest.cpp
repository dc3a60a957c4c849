#include "CharacterFixture.h"

using testing::ElementsAre;

namespace {

class CharacterStats : public CharacterWorld {
protected:
    CharacterStats()
    {
        player.SetKind(kChrPlayer);
        player.SetChrId(1);
        player.SetCapacity(300);
        player.SetBaseMaxHp(1000);
        player.SetHp(1000, 0);
        player.SetBaseMaxMp(200);
        player.SetMp(200, 0);
        support.SetKind(kChrSupport);
        support.SetObjKind(2);
        support.SetCapacity(8);
    }

    PC_CHR& player = *chrGetPlayer();
    SUP_CHR& support = *chrGetSupport(0);
};

} // namespace

TEST_F(CharacterStats, HitPointStoresClampIntoTheMaximum)
{
    player.SetHp(0, 0);
    EXPECT_EQ(player.GetHp(), 0u);
    player.SetHp(1ull << 63, 0); // negative as signed
    EXPECT_EQ(player.GetHp(), 0u);
    EXPECT_EQ(player.SetHp(5000, 0), 1000u);
    EXPECT_EQ(player.GetHp(), 1000u);

    // A support on the map keeps its hit points while the player has effect 35.
    support.SetBaseMaxHp(300);
    support.SetHp(300, 0);
    player.AddEffect(35, 10, 3, 3);
    support.SetHp(0, 0);
    EXPECT_EQ(support.GetHp(), 300u);
    support.SetObjKind(0);
    support.SetHp(0, 0);
    EXPECT_EQ(support.GetHp(), 0u);
}

TEST_F(CharacterStats, OmoiPointsTakeThePlayersLossesFirst)
{
    player.SetOmoi(500, 0);
    player.SetHp(700, 1);
    EXPECT_EQ(player.GetOmoi(), 200u);
    EXPECT_EQ(player.GetHp(), 1000u);
    EXPECT_EQ(player.PreviewHpAfterLoss(200), 1000u - 600u);
    player.SetHp(200, 1); // a loss of 800 against 200 points
    EXPECT_EQ(player.GetOmoi(), 0u);
    EXPECT_EQ(player.GetOmoiBroken(), 1);
    EXPECT_EQ(player.GetHp(), 400u);
    EXPECT_TRUE(progTestFlag(315));
    EXPECT_FALSE(progTestFlag(97));

    // In dungeon kind 1 with flag 314 the loss is noted with flag 97.
    runSetDungeonKind(1);
    progSetFlag(314);
    player.SetOmoi(10, 0);
    player.SetHp(100, 1);
    EXPECT_TRUE(progTestFlag(97));
}

TEST_F(CharacterStats, Ability61HalvesWhatTheOmoiPay)
{
    abilitySkill(61).values[1] = 50;
    loadSkillTable();
    player.AddSkill(kAbilitySkillBase + 61);
    player.SetOmoi(100, 0);
    player.SetHp(700, 1); // 300 lost, 150 to pay: the points run out, 50 left over costs 100 HP
    EXPECT_EQ(player.GetOmoi(), 0u);
    EXPECT_EQ(player.GetHp(), 900u);

    player.SetOmoi(100, 0);
    player.SetMp(100, 1); // 100 MP lost, 50 paid
    EXPECT_EQ(player.GetOmoi(), 50u);
    EXPECT_EQ(player.GetMp(), 200);
    player.SetMp(0, 1); // 200 lost, 100 to pay: 50 left over costs 100 MP
    EXPECT_EQ(player.GetOmoi(), 0u);
    EXPECT_EQ(player.GetMp(), 100);
}

TEST_F(CharacterStats, OmoiStoresClamp)
{
    player.SetOmoi(150000000, 0);
    EXPECT_EQ(player.GetOmoi(), 99999999u);
    EXPECT_EQ(player.GetOmoiBroken(), 0);
    player.SetOmoi(0, 1);
    EXPECT_EQ(player.GetOmoiBroken(), 1);
    player.SetOmoi(1ull << 63, 0);
    EXPECT_EQ(player.GetOmoi(), 0u);

    player.SetOmoiBroken(0);
    shown.clear();
    player.AddOmoi(40, true);
    EXPECT_EQ(player.GetOmoi(), 40u);
    EXPECT_EQ(runGetOmoiGained(), 40u);
    EXPECT_EQ(store.queued[8], 1);
    EXPECT_THAT(shown.lines(), ElementsAre("se 9"));
}

TEST_F(CharacterStats, ThePlayersMaximumStaysWithin1To9999)
{
    struct Case {
        std::uint64_t base;
        int bonusParam; // parameter 191: the max-HP bonus of item ability 17
        std::uint64_t expected;
    } cases[] = {{1000, 0, 1000}, {9990, 50, 9999}, {1, -500, 1}, {1000, -1000, 1}, {3000, 200, 3200}};
    player.GetWeapon() = item(1, {17});
    for (const Case& c : cases) {
        setParam(191, static_cast<float>(c.bonusParam));
        player.SetBaseMaxHp(c.base);
        EXPECT_EQ(player.GetMaxHp(), c.expected) << c.base << " with " << c.bonusParam;
    }
}

TEST_F(CharacterStats, EffectsDriveTheStatistics)
{
    player.SetAtk(100);
    player.GetWeapon().Clear(); // nothing from the weapon
    player.AddEffect(1, 1, 3, 2);
    EXPECT_EQ(player.GetAtk(), 200);
    setParam(249, 150); // the cap: 150 % of the stored value
    EXPECT_EQ(player.GetAtk(), 150);

    CHR_BASE& foe = enemy(0, 0, 10, 10);
    foe.SetDef(100);
    foe.SetSpd(100);
    foe.AddEffect(14, 20, 3, 2);
    foe.AddEffect(35, 50, 3, 2);
    EXPECT_EQ(foe.GetDef(), 70); // +20 % and -50 %
    foe.AddEffect(31, 7, 3, 2);
    foe.AddEffect(19, 10, 3, 2);
    EXPECT_EQ(foe.GetSpd(), 83); // -10 % and 7 less
}

TEST_F(CharacterStats, Skill155StrengthensAWoundedEnemy)
{
    setParam(249, 400);
    struct Case {
        std::uint64_t hp, maxHp;
        int atk;
    } cases[] = {
        {100, 100, 180}, // rate 80
        {25, 100, 200},  // rate 100
        {10, 100, 350},  // rate 250
        {0, 100, 400},   // no hit points: the rate saturates and the cap holds
        {1ull << 37, 1ull << 39, 200}, // hit points beyond 32 bits: 25 %
    };
    for (const Case& c : cases) {
        CHR_BASE& foe = enemy(0, 0, c.hp, c.maxHp);
        foe.AddSkill(155);
        foe.SetAtk(100);
        EXPECT_EQ(foe.GetAtk(), c.atk) << c.hp << " of " << c.maxHp;
    }
}

TEST_F(CharacterStats, Skill91AndTheCapOnMaximumHitPoints)
{
    support.SetBaseMaxHp(1000);
    support.AddSkill(91);
    EXPECT_EQ(support.GetMaxHp(), 1300u);
    setParam(249, 120);
    EXPECT_EQ(support.GetMaxHp(), 1200u);
    support.AddEffect(29, 100, 3, 2); // an amount, still under the cap
    EXPECT_EQ(support.GetMaxHp(), 1200u);
    setParam(249, 300);
    EXPECT_EQ(support.GetMaxHp(), 1400u);
}

TEST_F(CharacterStats, SkillModifiersByAbility)
{
    abilitySkill(50).values[4] = 10;  // a flat rate
    abilitySkill(1).values[4] = 5;     // per move, capped at 12
    abilitySkill(1).bonusCap = 12;
    abilitySkill(10).values[0] = -4;   // -4 + 3 x turns, capped at 20
    abilitySkill(10).values[1] = 3;
    abilitySkill(10).bonusCap = 20;
    abilitySkill(65).values[4] = 30;   // only while the omoi are broken
    loadSkillTable();
    for (int k : {50, 1, 10, 65})
        player.AddSkill(static_cast<std::uint16_t>(kAbilitySkillBase + k));
    player.SetAtk(100);
    player.GetWeapon().Clear();
    struct Case {
        int moves, turns, broken, atk;
    } cases[] = {
        {0, 0, 0, 110},  // 10; ability 10 below 0 adds nothing
        {2, 2, 0, 122},  // 10 + 10 + 2
        {5, 10, 0, 142}, // 10 + 12 (cap) + 20 (cap)
        {0, 0, 1, 140},  // 10 + 30
    };
    for (const Case& c : cases) {
        player.stayCounters[0] = static_cast<std::int16_t>(c.moves);
        player.holdCount = c.turns;
        player.omoiBroken = c.broken;
        EXPECT_EQ(player.GetAtk(), c.atk) << c.moves << " moves, " << c.turns << " turns";
    }
}

TEST_F(CharacterStats, Ability30CountsTheHitPointsLost)
{
    abilitySkill(30).values[5] = 1; // only the presence matters
    loadSkillTable();
    CHR_BASE& foe = enemy(0, 0, 40, 100);
    foe.AddSkill(kAbilitySkillBase + 30);
    foe.SetDef(100);
    EXPECT_EQ(foe.GetDef(), 160); // 60 % lost
    foe.AddMaxHpBonus(-100);     // a maximum of 0: nothing to divide by, nothing added
    EXPECT_EQ(foe.GetDef(), 100);
}

TEST_F(CharacterStats, EquipmentAddsToThePlayersStatistics)
{
    abilitySkill(54).values[4] = 50; // sword mastery: half the sword's ATK again
    loadSkillTable();
    player.AddSkill(kAbilitySkillBase + 54);
    player.SetAtk(100);
    player.SetDef(100);
    player.GetWeapon() = item(2, {50}); // ATK 40, item ability 50
    player.ability50Count = 3;
    *player.GetAccessory(1) = item(3); // DEF 5
    EXPECT_EQ(player.GetAtk(), 100 + 40 + 20 + 3 * 10);
    EXPECT_EQ(player.GetDef(), 100 + 3 * 10 + 5); // item ability 50 counts for every statistic
    setParam(185, 2000); // item ability 32: ATK + parameter 185, clamped to 999
    *player.GetAccessory(2) = item(3, {32});
    EXPECT_EQ(player.GetAtk(), 999);
}

TEST_F(CharacterStats, RegenerationCarriesItsFraction)
{
    player.SetHpRegen(2);
    player.SetRegenBonus(0.5f);
    EXPECT_EQ(player.GetRegenAmount(), 2);
    EXPECT_EQ(player.GetRegenAmount(), 3); // 2.5 + 0.5 carried
    player.AddEffect(4, 10, 3, 2);
    EXPECT_EQ(player.GetRegenAmount(), 12);
    player.SetRegenBonus(-500.0f);
    EXPECT_EQ(player.GetRegenBonus(), -99.0f);
}

TEST_F(CharacterStats, Ability70RegainsMagicPointsWhenAHeldTurnBegins)
{
    abilitySkill(70).values[0] = 25;
    loadSkillTable();
    player.AddSkill(kAbilitySkillBase + 70);
    player.SetMp(10, 0);
    player.SetTurnActive(1); // not held: nothing
    EXPECT_EQ(player.GetMp(), 10);
    player.hold = 1;
    player.SetTurnActive(1);
    EXPECT_EQ(player.GetMp(), 60);
    EXPECT_EQ(player.IsTurnActive(), 1);
}
