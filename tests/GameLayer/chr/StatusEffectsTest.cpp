/*
 * Checks how CHR_STATUS_PARAM takes on, counts down, cures and reports numbered status effects.
 * Effects enter mostly through the add helper, which compares AddEffect's answer with the expected
 * one, and the tests then read the object back through its getters. The order of calls within a
 * test matters, because some effects end or block others. The added and removed sets depend on
 * UpdateEffectChanges, which compares the current effects with those of its previous call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GameLayer/chr/ChrStatusEffects.h"
#include "support/PresentationRecorder.h"

using testing::ElementsAre;
using testsupport::PresentationRecorder;

namespace {

struct Effect {
    int id, value, turns, key;
};

// Narrows the ints here so that a test can write a plain list of id, value, turns and key. The
// failure text names the effect because the check sits in this helper, not at the calling line.
void add(CHR_STATUS_PARAM& s, const Effect& e, bool expected)
{
    EXPECT_EQ(s.AddEffect(e.id, static_cast<std::int16_t>(e.value), static_cast<std::int16_t>(e.turns),
                          static_cast<std::int16_t>(e.key)),
              expected)
        << "effect " << e.id;
}

} // namespace

TEST(StatusEffects, AddRefusesBadArgumentsAndWeakerValues)
{
    CHR_STATUS_PARAM s;
    // Each refusal spoils one field of the {10, 20, 3, 2} accepted below: a key of 1, zero turns,
    // an id of 36 (35 is still taken in later tests) and an id of 0.
    add(s, {10, 20, 3, 1}, false);
    add(s, {10, 20, 0, 2}, false);
    add(s, {36, 20, 3, 2}, false);
    add(s, {0, 20, 3, 2}, false);
    EXPECT_EQ(s.activeEffects, 0u);

    add(s, {10, 20, 3, 2}, true);
    add(s, {10, 20, 9, 3}, false); // not stronger
    EXPECT_EQ(s.GetEffectTurns(10), 3);
    // A stronger value replaces value, turns and key together, so the effect also moves to the
    // other tick key.
    add(s, {10, 30, 9, 3}, true);
    EXPECT_EQ(s.GetEffectValue(10), 30);
    EXPECT_EQ(s.GetEffectTurns(10), 9);
    EXPECT_EQ(s.GetEffectClearKey(10), 3);
    EXPECT_EQ(s.GetEffectValue(11), 0);
}

TEST(StatusEffects, EffectsTwoEighteenAndNineteen)
{
    {
        CHR_STATUS_PARAM s;
        add(s, {2, 5, 3, 2}, true);
        add(s, {18, 5, 3, 2}, false); // 2 keeps 18 out
        add(s, {19, 5, 3, 2}, true);  // 19 cancels 2 and does not take hold
        EXPECT_FALSE(s.HasEffect(2));
        EXPECT_FALSE(s.HasEffect(19));
    }
    {
        CHR_STATUS_PARAM s;
        add(s, {18, 5, 3, 2}, true);
        add(s, {19, 5, 3, 2}, true);
        add(s, {2, 5, 3, 2}, true); // 2 ends both
        EXPECT_TRUE(s.HasEffect(2));
        EXPECT_FALSE(s.HasEffect(18));
        EXPECT_FALSE(s.HasEffect(19));
    }
    {
        CHR_STATUS_PARAM s;
        add(s, {18, 5, 3, 2}, true);
        add(s, {19, 5, 4, 2}, true);
        add(s, {18, 50, 9, 3}, true); // ends 19; 18 is not strengthened
        EXPECT_FALSE(s.HasEffect(19));
        EXPECT_EQ(s.GetEffectValue(18), 5);
        EXPECT_EQ(s.GetEffectTurns(18), 3);
        add(s, {19, 1, 1, 2}, true); // takes hold beside 18
        add(s, {19, 1, 1, 2}, true); // active 19 again: ends 18
        EXPECT_FALSE(s.HasEffect(18));
        EXPECT_TRUE(s.HasEffect(19));
    }
}

TEST(StatusEffects, TicksCountDownByClearKey)
{
    CHR_STATUS_PARAM s;
    add(s, {10, 5, 1, 2}, true);
    add(s, {12, 5, 2, 3}, true);
    s.TickEffects(2);
    EXPECT_FALSE(s.HasEffect(10)); // one turn, key 2: gone after the first tick
    EXPECT_EQ(s.GetEffectTurns(12), 2);

    // Effect 5 held at 999 turns freezes the turn key, not key 3.
    add(s, {5, 1, 999, 2}, true);
    add(s, {14, 5, 2, 2}, true);
    // Effect 14 has key 2 and would drop to 1 here if effect 5 did not hold that key still. The
    // later key 3 tick still takes effect 12 from 2 to 1.
    s.TickEffects(2);
    EXPECT_EQ(s.GetEffectTurns(5), 999);
    EXPECT_EQ(s.GetEffectTurns(14), 2);
    s.TickEffects(3);
    EXPECT_EQ(s.GetEffectTurns(12), 1);
    EXPECT_EQ(s.GetEffectTurns(14), 2);
}

TEST(StatusEffects, EndingEffect22RestoresTheAvatarColour)
{
    // Built before the effects, so it would also catch lines written by adding them; the exact
    // list below shows that adding writes none.
    PresentationRecorder shown;
    CHR_STATUS_PARAM s;
    add(s, {22, 1, 1, 3}, true);
    add(s, {10, 1, 5, 2}, true);
    s.RemoveEffect(10); // 22 active: any removal restores the colour
    s.TickEffects(3);
    // The order counts: effect 10 is reported gone before the colour is restored, while effect 22
    // restores the colour first and is reported after it.
    EXPECT_THAT(shown.lines(), ElementsAre("effect- 10 none", "avatar colour 1 1 1 1", "avatar colour 1 1 1 1",
                                           "effect- 22 none"));
    EXPECT_FALSE(s.RemoveEffect(22));
}

TEST(StatusEffects, CureRemovesAilmentsOnly)
{
    CHR_STATUS_PARAM s;
    EXPECT_FALSE(s.CureEffects());
    for (int id : {3, 4, 10, 11, 30, 35})
        add(s, {id, 5, 3, 2}, true);
    EXPECT_TRUE(s.HasAilment());
    // The result tells whether anything was cured, which is why the same call on an empty object
    // gives false.
    EXPECT_TRUE(s.CureEffects());
    EXPECT_FALSE(s.HasAilment());
    for (int id : {4, 10, 35})
        EXPECT_TRUE(s.HasEffect(id)) << id;
    EXPECT_FALSE(s.HasEffect(30));
    EXPECT_TRUE(s.ClearEffects());
    EXPECT_EQ(s.activeEffects, 0u);
}

TEST(StatusEffects, UpAndDownSets)
{
    CHR_STATUS_PARAM s;
    EXPECT_TRUE(s.AddUpEffects(10, 3, 2));
    for (int id : {10, 12, 14, 16, 18, 33})
        EXPECT_TRUE(s.HasEffect(id)) << id;
    EXPECT_TRUE(s.AddDownEffects(10, 3, 2)); // a new 19 takes hold beside 18
    EXPECT_TRUE(s.HasEffect(17));
    EXPECT_TRUE(s.HasEffect(19));
    // Nothing is strengthened by a weaker value, but the active 18 ends 19.
    EXPECT_TRUE(s.AddUpEffects(5, 3, 2));
    EXPECT_FALSE(s.HasEffect(19));
    EXPECT_EQ(s.GetEffectValue(18), 10);
    // The return value reports a change of any kind. The call before succeeded just because it
    // ended 19; with 19 gone and 5 weaker than 10, nothing is left to change.
    EXPECT_FALSE(s.AddUpEffects(5, 3, 2));
}

TEST(StatusEffects, ChangeSetsCountWhatCameAndWent)
{
    CHR_STATUS_PARAM s;
    add(s, {4, 1, 3, 2}, true);  // neither counted nor an icon
    add(s, {3, 1, 3, 2}, true);  // counted, icon 9
    add(s, {7, 1, 3, 2}, true);  // counted, no icon
    add(s, {34, 1, 3, 2}, true); // neither
    s.UpdateEffectChanges();
    EXPECT_EQ(s.GetMarkedEffects(), (1u << 3) | (1u << 7));
    EXPECT_EQ(s.GetIconEffects(), 1ull << 3);
    EXPECT_EQ(s.GetAddedMarkedCount(), 2);
    EXPECT_EQ(s.GetAddedIconCount(), 1);
    s.RemoveEffect(3);
    add(s, {35, 1, 3, 2}, true);
    s.UpdateEffectChanges();
    EXPECT_EQ(s.GetAddedMarkedEffects(), 0u); // 35 lies beyond the 32-bit view
    EXPECT_EQ(s.GetAddedMarkedCount(), 1);
    EXPECT_EQ(s.GetRemovedMarkedEffects(), 1u << 3);
    EXPECT_EQ(s.GetAddedIconEffects(), 1ull << 35);
    EXPECT_EQ(s.GetRemovedIconEffects(), 1ull << 3);
    // Effects 7 and 35 are counted, so 35 enters the count although the 32-bit set cannot show it.
    // The one icon left is that of 35.
    EXPECT_EQ(s.CountMarkedEffects(), 2);
    EXPECT_EQ(s.CountIconEffects(), 1);
}

TEST(StatusEffects, QueriesAndPoisonLoss)
{
    CHR_STATUS_PARAM s;
    EXPECT_FALSE(s.IsImmobilized());
    // Without effect 3 the first argument comes back unchanged.
    EXPECT_EQ(s.ApplyEffect3Loss(80, 100), 80u);
    add(s, {25, 1, 3, 2}, true);
    EXPECT_TRUE(s.IsImmobilized());
    add(s, {3, 5, 3, 2}, true);
    EXPECT_EQ(s.ApplyEffect3Loss(1, 10), 1u);
    EXPECT_EQ(s.ApplyEffect3Loss(80, 10), 79u); // 10 x 5 / 100 rounds to 0: at least 1
    // 1000 x 5 / 100 is a loss of 50, so 80 becomes 30. The same loss from 50 would reach 0 but
    // stops at 1.
    EXPECT_EQ(s.ApplyEffect3Loss(80, 1000), 30u);
    EXPECT_EQ(s.ApplyEffect3Loss(50, 1000), 1u);
    EXPECT_FALSE(s.HasEffect(36));
    EXPECT_TRUE(statusEffectIsAilment(31));
    EXPECT_EQ(statusEffectGetIcon(18), 13);
    EXPECT_EQ(statusEffectGetIcon(99), 0);
}
