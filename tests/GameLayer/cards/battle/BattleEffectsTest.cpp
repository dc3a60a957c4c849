// Dice, cut-in names and voices, the play event's flags and the popup pool.
#include <set>

#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleUnit.h"

namespace battletest {
namespace {

class BattleEffectsTest : public BattleTest {};

TEST_F(BattleEffectsTest, DiceNeverTie)
{
    startBattle();
    // Two dice make 36 ordered pairs, and without the 6 ties 30 are left. The set keeps (2, 5) and
    // (5, 2) apart, so both orders have to turn up within the 10000 throws.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 10000; ++i) {
        batSetEffectDiceRandom();
        const int a = batGetDie(0);
        const int b = batGetDie(1);
        ASSERT_NE(a, b);
        ASSERT_GE(a, 1);
        ASSERT_LE(a, 6);
        ASSERT_GE(b, 1);
        ASSERT_LE(b, 6);
        seen.insert({a, b});
    }
    EXPECT_EQ(seen.size(), 30u) << "every unequal pair comes up";
    // Index 2 lies past the second die and reads as 0, a value no throw gives. A deleted battle
    // reads the same way, so 0 stands for no die.
    EXPECT_EQ(batGetDie(2), 0);
    batDeleteMainData();
    EXPECT_EQ(batGetDie(0), 0);
    EXPECT_EQ(batGetDice(), nullptr);
}

TEST_F(BattleEffectsTest, CutinsNameCharacterVariantAndPlayer)
{
    startBattle();
    char path[64];
    batFormatCutinPath(path, sizeof path, 12, 3, 1);
    EXPECT_STREQ(path, "/Effect/cutin/12031.CL3");
    // The voice number is the path's 12031 plus 900000; a last argument of 3 changes just the
    // final digit.
    EXPECT_EQ(batCutinVoiceNumber(12, 3, 1), 912031);
    EXPECT_EQ(batCutinVoiceNumber(12, 3, 3), 912033);
    // Player 1 is the fixture opponent's character 12.
    BattleCutin* cutin = batGetCutin(1);
    ASSERT_NE(cutin, nullptr);
    EXPECT_EQ(cutin->player, 1u);
    // Character number 0: no cut-in, and the player counts as done.
    batSetPlayerCharacter(batGetPlayerData(0), 0);
    BattleCutin* none = batGetCutin(0);
    EXPECT_TRUE(batLoadEffectCutin(none, 2));
    EXPECT_EQ(none->flags, 0u);
    EXPECT_EQ(none->variant, 2u);
    EXPECT_TRUE(batStartCutins());
    EXPECT_TRUE(batFinishCutins());
    EXPECT_EQ(batGetCutin(2), nullptr);
}

TEST_F(BattleEffectsTest, ThePlayEventsFlags)
{
    startBattle();
    EXPECT_FALSE(batPlayEventFlag3());
    batSetPlayEvent(2, nullptr, dbGetCardRootData(0));
    batSetPlayEventValue(7);
    batSetPlayEventPair(3, -4);
    BattlePlayEvent* ev = batGetPlayEvent();
    ev->flags = kPlayEventFinished;
    // The flags go in as finished alone and come out as shown and shrinking, so beginning an event
    // replaces old flags instead of adding to them.
    batPlayEventBegin(true);
    EXPECT_EQ(ev->flags, kPlayEventShown | kPlayEventShrink);
    // With the clock factor at 1 the call with true gives 1.0 and the call with false gives the
    // same again, so false reads the timer without moving it.
    EXPECT_FLOAT_EQ(batPlayEventTimer(true), 1.0f);
    EXPECT_FLOAT_EQ(batPlayEventTimer(false), 1.0f);
    batPlayEventDone();
    EXPECT_EQ(ev->flags, kPlayEventShown | kPlayEventShrink | kPlayEventClosing);
    EXPECT_FLOAT_EQ(ev->timer, 0.0f);
    // Clearing has three depths: this call empties value and b but keeps kind 2, the reset below
    // drops the flags, and batClearPlayEvent drops kind and card.
    batClearPlayEventValues();
    EXPECT_EQ(ev->value, 0u);
    EXPECT_EQ(ev->b, 0);
    EXPECT_EQ(ev->kind, 2u);
    batPlayEventReset();
    EXPECT_EQ(ev->flags, 0);
    batClearPlayEvent();
    EXPECT_EQ(ev->kind, 0u);
    EXPECT_EQ(ev->card, nullptr);
    batDeleteMainData();
    EXPECT_TRUE(batPlayEventFlag3());
    EXPECT_FLOAT_EQ(batPlayEventTimer(true), 0.0f);
}

TEST_F(BattleEffectsTest, APoolOf256PopupsRefusesTheNextAndReusesFreedNodes)
{
    startBattle();
    BattleUnit* unit = placeUnit(0, kFire1, 2, 1);
    for (int i = 0; i < kBattlePopupNodes; ++i)
        ASSERT_TRUE(batAddPopup(unit, 1, i, 0)) << i;
    EXPECT_FALSE(batAddPopup(unit, 1, 999, 0));
    BattlePopupPool* pool = batGetPopupPool();
    int listed = 0;
    // head and tail are end markers and not popups, so the walk starts at head.next and stops at
    // the address of tail.
    for (BattlePopup* p = pool->head.next; p != &pool->tail; p = p->next)
        EXPECT_EQ(p->value, listed++);
    EXPECT_EQ(listed, 256);
    // Freeing a node lets the next add take it, linked at the tail.
    BattlePopup* third = pool->head.next->next->next;
    batRemovePopup(third);
    EXPECT_EQ(third->kind, 0u);
    ASSERT_TRUE(batAddPopup(unit, 6, 1234, 16));
    // Three steps from head reached nodes[2]. That slot is reused, yet the new popup is last in
    // the list, so the list follows the order of adding and not the order of the slots.
    EXPECT_EQ(pool->tail.prev, &pool->nodes[2]);
    EXPECT_EQ(pool->tail.prev->value, 1234);
    EXPECT_EQ(pool->tail.prev->delay, 16u);
    EXPECT_EQ(batAgePopup(pool->tail.prev), 1u);
    batSetPopupPos(pool->tail.prev, 1, 2, 3);
    float x = 0, y = 0, z = 0;
    batGetPopupPos(pool->tail.prev, &x, &y, &z);
    EXPECT_FLOAT_EQ(z, 3);
}

TEST_F(BattleEffectsTest, EffectOperationsWithoutFilesEnd)
{
    startBattle();
    // Nothing loaded: nothing plays, the ability effect has nothing to wait for.
    EXPECT_TRUE(batIsEffectStopped(0));
    EXPECT_TRUE(batIsEffectStopped(16));
    EXPECT_FALSE(batLoadAbilityEffect(11));
    EXPECT_TRUE(batStartAbilityEffect());
    EXPECT_TRUE(batReleaseAbilityEffectIfDone());
    EXPECT_EQ(batGetAbilitySubEffect(4), nullptr);
    EXPECT_NE(batGetAbilitySubEffect(3), nullptr);
    BattleUnit* unit = placeUnit(1, kFire1, 1, 2);
    // The result fits the combined grid: own column 1 of player 1 is column 6 - 1 = 5, and 5 * 3 +
    // 2 = 17.
    EXPECT_EQ(batCellEffectIndex(unit), 17);
    EXPECT_FALSE(batStartCellEffect(unit, 0, 0, 0, 0));
    batStopCellEffect(unit);
    batReleaseEffects();
    batDeleteMainData();
    EXPECT_TRUE(batIsEffectStopped(0));
    // Here false means that there is no battle; the true above, with a battle but no file, meant
    // that there was nothing to wait for.
    EXPECT_FALSE(batStartAbilityEffect());
}

} // namespace
} // namespace battletest
