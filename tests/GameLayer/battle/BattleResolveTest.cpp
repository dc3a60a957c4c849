/*
 * Plays out attacks on the shared battle object and checks what they leave behind: recorded
 * entries, hit points, states, map cells, logs and voices. SetParticipants and SetAttackKind
 * prepare a step, Resolve records the outcome for one target, and ApplyResults carries the entries
 * out and empties the record, so several targets can be resolved before a single apply. Random
 * rolls come from a queue filled ahead of the strike, so its order must match the order in which
 * the battle code draws.
 */
#include "BattleFixture.h"

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/system/GameProgress.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Resolution : public BattleWorld {
protected:
    // Parameter 90 is the base chance of a hit from behind, so 300 leaves it at the upper limit.
    // Parameter 95 multiplies an enemy's ATK, which makes an ordinary hit 30 x 10 - 20 = 280.
    Resolution()
    {
        setParam(49, 2);
        setParam(53, 3);
        setParam(284, 10);
        setParam(95, 10);
        setParam(90, 300); // enemies hit the player from behind
        setParam(88, 300);
        skill(163).kind = 1;
        loadSkillTable();
    }

    // An enemy's strike that lands without a critical: the action roll, the
    // hit roll and the critical roll.
    static void enemyStrikeLands() { queue({0, 0, 99}); }
};

TEST_F(Resolution, NothingIsRecordedWithoutAHittableTarget)
{
    PC_CHR& p = hero(2, 2);
    CBattle& b = battleGet();
    b.SetParticipants(&p, nullptr, 2, 2, 2, 3);
    b.SetAttackKind(kBattleAttack);
    EXPECT_EQ(b.Resolve(), 0);
    EXPECT_EQ(b.GetHitCount(), 0);
    EXPECT_THAT(shown.lines("voice"), ElementsAre("voice speaker 1 0 1000")) << "a plain attack on an empty cell";

    shown.clear();
    p.SetCurrentSkill(10);
    EXPECT_EQ(b.Resolve(), 0);
    EXPECT_THAT(shown.lines("voice"), IsEmpty()) << "a skill on an empty cell is silent";
    p.SetCurrentSkill(0);

    CHR_BASE& e = foe(0, 2, 3);
    // Each lambda spoils one condition a target must meet: its object kind, a state other than 99,
    // or a hit mode other than 0. foe() first rebuilds slot 0, which e refers to, so each
    // condition is tested alone.
    for (auto spoil : {+[](CHR_BASE& c) { c.SetObjKind(4); }, +[](CHR_BASE& c) { c.SetState(99); },
                       +[](CHR_BASE& c) { c.hitMode = 0; }}) {
        foe(0, 2, 3);
        spoil(e);
        b.SetParticipants(&p, &e, 2, 2, 2, 3);
        EXPECT_EQ(b.Resolve(), 0);
        EXPECT_EQ(b.GetHitCount(), 0);
    }
}

TEST_F(Resolution, AStepRecordsAtMostFortyEntries)
{
    PC_CHR& p = hero(2, 2);
    CHR_BASE& e = foe(0, 2, 3, 30, 1, 1'000'000);
    CBattle& b = battleGet();
    b.SetParticipants(&p, &e, 2, 2, 2, 3);
    b.SetAttackKind(kBattleAttack);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(b.Resolve(), i + 1);
    EXPECT_EQ(b.Resolve(), 0) << "a 41st target";
    EXPECT_EQ(b.GetHitCount(), 40);
    // An index of 40 lies past the last entry, so that write is ignored and the 5 stays, while
    // reading flag 40 gives 0.
    b.SetTargetIndex(0, 5);
    b.SetTargetIndex(0, 40);
    EXPECT_EQ(b.GetTargetIndex(0), 5);
    EXPECT_EQ(b.GetTargetFlag(40), 0);
    b.ApplyResults(1);
    EXPECT_EQ(e.GetHp(), 1'000'000u - 40u * 260u);
    EXPECT_EQ(b.GetHitCount(), 0);
}

TEST_F(Resolution, SupportsAndLifeLimitedTargetsTakeOnePerHit)
{
    PC_CHR& p = hero(2, 2);
    SUP_CHR& s = ally(0, 2, 3, 300);
    strike(p, &s);
    EXPECT_EQ(s.GetHp(), 299u);
    CHR_BASE& e = foe(0, 3, 2, 30, 1, 50);
    // The hero's plain hit takes 260 from an enemy of DEF 1 and would fell this one; the life
    // limit turns it into 1.
    e.SetLifeLimit(1);
    strike(p, &e);
    EXPECT_EQ(e.GetHp(), 49u);
}

TEST_F(Resolution, ANegativeAmountHeals)
{
    // Trip result 5: the player's plain damage times trunc(runs x parameter 258) / 100.
    progSetTripResult(5, 0);
    // With one run, 260 x trunc(1 x -200) / 100 = -520. It is recorded as damage 520 with the heal
    // flag set, so the apply gives 100 + 520 = 620.
    progSetKind5Run(1);
    setParam(258, -200);
    PC_CHR& p = hero(2, 2);
    CHR_BASE& e = foe(0, 2, 3, 30, 1, 1000);
    e.SetHp(100, 0);
    CBattle& b = battleGet();
    b.SetParticipants(&p, &e, 2, 2, 2, 3);
    b.SetAttackKind(kBattleAttack);
    ASSERT_EQ(b.Resolve(), 1);
    EXPECT_EQ(b.GetHits().heal[0], 1);
    EXPECT_EQ(b.GetHits().damage[0], 520);
    b.ApplyResults(1);
    EXPECT_EQ(e.GetHp(), 620u);
    EXPECT_EQ(e.GetState(), 0);
    EXPECT_THAT(shown.lines("log"), Contains("log 280 foe0"));
}

TEST_F(Resolution, MissesCountOnceAndOnlyTheFirstOfAGroupReportsWithVoices)
{
    PC_CHR& p = hero(5, 5);
    SUP_CHR& s = ally(0, 4, 5);
    SUP_CHR& s2 = ally(1, 6, 5);
    // The hero and the first support share hit group 1. All three misses get a log line, but the
    // voices and the miss display come once per group, and stay counter 2 rises once for the whole
    // apply.
    p.SetHitGroup(1);
    s.SetHitGroup(1);
    s2.SetHitGroup(2);
    CHR_BASE& e = foe(0, 5, 6);
    e.SetChrId(9);
    setParam(88, 0);
    setParam(90, 0);
    setParam(89, 0);
    CBattle& b = battleGet();
    b.SetAttackKind(kBattleAttack);
    for (CHR_BASE* t : {static_cast<CHR_BASE*>(&p), static_cast<CHR_BASE*>(&s), static_cast<CHR_BASE*>(&s2)}) {
        queue({0, 100}); // the action roll, a missing hit roll
        b.SetParticipants(&e, t, 5, 6, t->cellX, t->cellZ);
        b.Resolve();
    }
    shown.clear();
    b.ApplyResults(1);
    EXPECT_EQ(e.GetStayCounter(2), 1);
    EXPECT_THAT(shown.lines("voice"), ElementsAre("voice data 9 6 1000", "voice speaker 1 14 1000",
                                                  "voice data 9 6 1000", "voice support 4 14 1000"));
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 268 foe0, hero", "log 268 foe0, ally0", "log 268 foe0, ally1"));
    EXPECT_THAT(shown.lines("miss"), ElementsAre("miss foe0 player -1", "miss foe0 support1 -1"));
}

TEST_F(Resolution, ALethalHitOnASurvivorTeleportsItOnce)
{
    PC_CHR& p = hero(5, 5, 20, 20, 100);
    // Ability 12 turns 280 damage against 100 hit points into a survival: the hit points stay, the
    // hero moves to another cell and the survival flag is set. With the flag set, the second
    // lethal hit fells it.
    grant(p, 12);
    CHR_BASE& e = foe(0, 5, 4);
    face(p, 0);
    enemyStrikeLands();
    strike(e, &p);
    EXPECT_EQ(p.GetHp(), 100u);
    EXPECT_EQ(p.GetStayCounter(4), 1);
    EXPECT_EQ(p.GetSurvivalFlag(), 1);
    EXPECT_FALSE(p.cellX == 5 && p.cellZ == 5);
    EXPECT_EQ(dunGetCellChr(p.cellZ, p.cellX), &p);
    EXPECT_EQ(dunGetCellChr(5, 5), nullptr);
    EXPECT_THAT(shown.lines("log"), Contains("log 808 hero"));

    enemyStrikeLands();
    place(e, p.cellX, p.cellZ - 1 > 0 ? p.cellZ - 1 : p.cellZ + 1);
    strike(e, &p);
    EXPECT_EQ(p.GetHp(), 0u);
    EXPECT_EQ(p.GetState(), 99);
}

TEST_F(Resolution, InvulnerablePlayerKeepsItsHitPointsUnlessAHitEndsAtZero)
{
    // Mode bit 5 discards a hit that would go below zero, as 280 from 100 does, but a hit that
    // ends exactly on zero still fells.
    setModeBit(5);
    PC_CHR& p = hero(5, 5, 20, 20, 100);
    CHR_BASE& e = foe(0, 5, 4); // 30 x 10 - 20 = 280
    enemyStrikeLands();
    strike(e, &p);
    EXPECT_EQ(p.GetHp(), 100u);
    setParam(95, 4); // 30 x 4 - 20 = 100, exactly the hit points
    enemyStrikeLands();
    strike(e, &p);
    EXPECT_EQ(p.GetHp(), 0u);
    EXPECT_EQ(p.GetState(), 99);
}

TEST_F(Resolution, ReflectOfOnePercentCostsTheAttackerOnePoint)
{
    PC_CHR& p = hero(2, 2, 20, 20, 100);
    CHR_BASE& e = foe(0, 2, 3, 30, 3); // 360 - 300 = 60 damage
    // One percent of 60 is 0.6, which would truncate to nothing; the attacker still loses 1.
    e.AddEffect(21, 1, 3, 2);
    strike(p, &e);
    EXPECT_EQ(e.GetHp(), 940u);
    EXPECT_EQ(p.GetHp(), 99u);
    EXPECT_THAT(shown.lines("log"), Contains("log 362 1"));
}

TEST_F(Resolution, ATheftNeverTakesAnEquippedItem)
{
    PC_CHR& p = hero(5, 5, 20, 20, 1000);
    CHR_BASE& e = foe(0, 5, 4);
    e.SetState(9);
    e.SetCurrentSkill(163);
    ItemBox* bag = itemGetBag();
    bag->Add(item(1), false, 1);
    bag->GetItem(0)->equipped = 1;
    bag->Add(item(7), false, 1);
    // Every draw picks the equipped weapon: after 100 redraws nothing is taken.
    std::vector<int> draws = {0, 0, 99};
    draws.insert(draws.end(), 101, 0);
    mgsRandTestQueue(draws.data(), draws.size());
    strike(e, &p);
    EXPECT_EQ(bag->GetLength(), 2);
    // A draw that lands on the other entry takes one unit of it.
    queue({0, 0, 99, 0, 1});
    // The closing 1 picks bag entry 1. Its single unit leaves and the entry goes with it, so the
    // length drops to 1.
    strike(e, &p);
    EXPECT_EQ(bag->GetLength(), 1);
    EXPECT_EQ(bag->GetItem(0)->id, 1);
    EXPECT_THAT(shown.lines("log"), Contains(::testing::StartsWith("log 289 foe0, hero")));
}

TEST_F(Resolution, TheResultLoopGrantsAnExtraMoveForEachFelledEnemy)
{
    PC_CHR& p = hero(5, 5);
    CHR_BASE& a = foe(0, 5, 6, 30, 1, 100);
    CHR_BASE& c = foe(1, 6, 6, 30, 1, 100);
    CBattle& b = battleGet();
    b.SetAttackKind(kBattleAttack);
    for (CHR_BASE* t : {&a, &c}) {
        b.SetParticipants(&p, t, 5, 5, t->cellX, t->cellZ);
        b.Resolve();
    }
    b.ApplyResults(1);
    EXPECT_EQ(a.GetState(), 99);
    EXPECT_EQ(c.GetState(), 99);
    EXPECT_EQ(chrGetPlayer()->GetExtraActions(), 2);
    EXPECT_EQ(p.GetComboCounter(), 2);
}

TEST_F(Resolution, AFixedSeedRepeatsABattleExactly)
{
    // The lambda reseeds and then sets up again what a fight changes, because hit points or a
    // state left over from the first run would shift the second.
    auto fight = [this] {
        mgsRandTestSeed(31);
        PC_CHR& p = hero(5, 5, 20, 20, 5000);
        face(p, 0);
        p.SetState(0);
        CHR_BASE& e = foe(0, 5, 4);
        setParam(90, 60); // some strikes miss
        setParam(88, 60);
        std::vector<std::uint64_t> hp;
        for (int i = 0; i < 12; ++i) {
            strike(e, &p);
            // Hit points are kept after each strike, so two fights that differ only in the order
            // of hits and misses would still compare unequal.
            hp.push_back(p.GetHp());
        }
        return hp;
    };
    std::vector<std::uint64_t> first = fight();
    EXPECT_LT(first.back(), 5000u) << "some strikes landed";
    EXPECT_EQ(fight(), first);
}

} // namespace
