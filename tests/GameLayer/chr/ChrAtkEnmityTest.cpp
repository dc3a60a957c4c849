/*
 * Runs the attack order and the target list of a character through chained calls on a single
 * object, with no battle world behind them. Expectations build on the state left by earlier lines,
 * so steps cannot be reordered freely. The list test relies on entries being compared as
 * addresses, since no real character is stored there.
 */
#include <gtest/gtest.h>

#include "GameLayer/chr/ChrAtk.h"
#include "GameLayer/chr/ChrEnmity.h"

TEST(ChrAtk, ResetKeepsTheTimedAndBossMembers)
{
    CChrAtk atk;
    atk.SetSkillId(12);
    atk.SetTriggerMode(4);
    atk.SetTurnCount(3);
    atk.SetActionIndex(5);
    atk.GetParams()[7] = -2;
    atk.SetTarget(4, 9);
    atk.SetKnockback(-2);
    atk.SetActKind(13);
    // Trigger mode returns to 1, not 0, while skill id and knockback go to 0.
    atk.Reset();
    EXPECT_EQ(atk.GetSkillId(), 0);
    EXPECT_EQ(atk.GetTriggerMode(), 1);
    EXPECT_EQ(atk.GetTurnCount(), 3);
    EXPECT_EQ(atk.GetActionIndex(), 5);
    EXPECT_EQ(atk.GetParams()[7], -2);
    EXPECT_EQ(atk.GetActKind(), 13);
    EXPECT_EQ(atk.GetKnockback(), 0);

    // One null out-pointer is skipped; a negative trigger byte reads back negative.
    int y = 0;
    atk.SetTarget(6, 8);
    atk.GetTarget(nullptr, &y);
    EXPECT_EQ(y, 8);
    atk.SetTriggerMode(-3);
    EXPECT_EQ(atk.GetTriggerMode(), -3);
}

TEST(TargetEnmity, ListLimitsAndHoles)
{
    // The list only holds references: distinct addresses stand for characters.
    alignas(8) static unsigned char pool[22][8];
    auto chr = [](int i) { return reinterpret_cast<CHR_BASE*>(pool[i]); };

    TARGET_ENMITY list;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(list.Add(chr(i)));
    EXPECT_FALSE(list.Add(chr(20))); // the 21st
    EXPECT_FALSE(list.Add(nullptr));
    list.Clear();
    EXPECT_TRUE(list.Add(chr(0)));
    EXPECT_FALSE(list.Add(chr(0))); // twice
    ASSERT_TRUE(list.Add(chr(1)));
    ASSERT_TRUE(list.Add(chr(2)));

    EXPECT_TRUE(list.ClearEntry(chr(1)));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Get(1), nullptr);
    EXPECT_FALSE(list.RemoveAt(1)); // a hole stays
    EXPECT_EQ(list.GetCount(), 3);
    // Remove shifts later slots down, hole included: [0, hole, 2] becomes [hole, 2], so chr(2)
    // moves from index 2 to 1.
    EXPECT_TRUE(list.Remove(chr(0)));
    EXPECT_EQ(list.Get(1), chr(2));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.Remove(chr(5)));
    // Index 2 now equals the count, one past the last slot.
    EXPECT_FALSE(list.RemoveAt(2));
    EXPECT_EQ(list.Get(2), nullptr);
}
