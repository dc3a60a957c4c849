/*
 * Checks blows whose new hit points are held back instead of being set at once. Resolve works out
 * the blow, applying the hits leaves the result pending on the target, and a later call per entry,
 * or the enemy procedure at the end of its attack, makes it real. The battle has to be finished
 * before the next blow, which also turns the popups back on where they were held.
 */
#include "BattleFixture.h"

#include "GameLayer/AI/EnemyProc.h"

namespace {

// Character 20 is great boss 1; its strikes hold the new hit points back
// until the enemy procedure applies them entry by entry.
class GreatBoss : public BattleWorld {
protected:
    GreatBoss()
    {
        testsupport::StatusRecordFields plain;
        testsupport::StatusRecordFields boss;
        boss.bossIndex = 1;
        std::vector<testsupport::StatusRecordFields> records(21, plain);
        records[20] = boss;
        status_ = testsupport::statusTable(records);
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
        chrBuildVorlanthBlock();
        setParam(88, 300);
        setParam(90, 300);
    }

    // The boss's strike: action roll, hit roll, critical roll; 30 ATK x 100.
    void bossStrike(CHR_BASE& boss, CHR_BASE& target)
    {
        queue({0, 0, 0});
        CBattle& b = battleGet();
        b.SetParticipants(&boss, &target, boss.cellX, boss.cellZ, target.cellX, target.cellZ);
        b.SetAttackKind(kBattleAttack);
        ASSERT_EQ(b.Resolve(), 1);
        // The battle is left open on purpose: the held entries are still needed, so the caller has
        // to call Finish.
        b.ApplyAllHits();
    }

private:
    std::vector<std::uint8_t> status_;
};

TEST_F(GreatBoss, DeferredHitsWaitForTheirEntry)
{
    PC_CHR& p = hero(5, 5, 20, 20, 5000);
    CHR_BASE& boss = foe(0, 5, 4, 30, 1, 100000, 20);
    bossStrike(boss, p);
    CBattle& b = battleGet();
    EXPECT_EQ(b.IsDeferredHp(), 1);
    EXPECT_EQ(p.GetHp(), 5000u) << "held back";
    // The pending value is 5000 - 3000 = 2000, while the real hit points stay at 5000 until entry
    // 0 is applied.
    EXPECT_EQ(p.GetBattleValue(), 2000u);
    EXPECT_EQ(boss.damageWork[0], 3000) << "the boss's pending popup total";
    EXPECT_EQ(b.ApplyDeferredHit(0), 0);
    EXPECT_EQ(p.GetHp(), 2000u);
    b.Finish();

    bossStrike(boss, p);
    EXPECT_EQ(p.GetHp(), 2000u);
    // 2000 - 3000 is below 0, so the call reports 1, the hit points stop at 0 and the player goes
    // to state 99.
    EXPECT_EQ(b.ApplyDeferredHit(0), 1) << "the pending hit points fell below 0";
    EXPECT_EQ(p.GetHp(), 0u);
    EXPECT_EQ(p.GetState(), 99);
    b.Finish();
}

TEST_F(GreatBoss, TheEnemyProceduresAttackEndSetsTheHeldHitPoints)
{
    PC_CHR& p = hero(5, 5, 20, 20, 5000);
    CHR_BASE& boss = foe(0, 5, 4, 30, 1, 100000, 20);
    struct Case {
        std::uint64_t hpAfter;
        int state;
    };
    // 5000 - 3000, then a second blow past 0.
    for (const Case& c : {Case{2000u, -1}, Case{0u, 99}}) {
        queue({0, 0, 0});
        CBattle& b = battleGet();
        b.SetParticipants(&boss, &p, boss.cellX, boss.cellZ, p.cellX, p.cellZ);
        b.SetAttackKind(kBattleAttack);
        ASSERT_EQ(b.Resolve(), 1);
        // Set by hand, since the test goes straight to the attack's end. The hits are not applied
        // here either: the finishing call has to do it.
        boss.attackHit = 1;
        enemyAttackFinish(&boss);
        EXPECT_EQ(p.GetHp(), c.hpAfter) << "the boss's blow lands at its attack's end";
        if (c.state >= 0) {
            EXPECT_EQ(p.GetState(), c.state);
        }
        EXPECT_EQ(b.GetHitCount(), 0) << "the battle ended";
    }
}

TEST_F(GreatBoss, AStatus236AttackerHoldsThePopups)
{
    testsupport::StatusRecordFields special;
    special.byte236 = 1;
    std::vector<testsupport::StatusRecordFields> records(21);
    // This table replaces the one from the constructor, so character 3 gets its deferred hits from
    // the status byte and not from a boss index.
    records[3] = special;
    std::vector<std::uint8_t> status = testsupport::statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(status.data(), status.size()));
    PC_CHR& p = hero(5, 5, 20, 20, 5000);
    CHR_BASE& e = foe(0, 5, 4, 30, 1, 1000, 3);
    bossStrike(e, p);
    EXPECT_EQ(battleGet().IsStatus236Attacker(), 1);
    EXPECT_EQ(battleGet().IsDeferredHp(), 1);
    EXPECT_THAT(shown.lines("popups"), ::testing::ElementsAre("popups off"));
    battleGet().Finish();
    // ElementsAre compares the whole list in order, so one off and one on are allowed and nothing
    // else.
    EXPECT_THAT(shown.lines("popups"), ::testing::ElementsAre("popups off", "popups on"));
}

} // namespace
