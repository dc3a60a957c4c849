// The NPC opponent: its conditions, the select functions of the action
// types on fixture hands, the field choices, the stage search and the play
// it makes of the card it chose.
#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleNpc.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace battletest {
namespace {

class BattleNpcTest : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        if (HasFatalFailure())
            return;
        startBattle();
        batSetCurrentPlayer(1);
        batGetStatus1()->mana = 10;
    }
    // Player 1's hand of card rows (attribute 0 unless given).
    void hold(std::vector<std::uint32_t> rows, std::vector<std::uint32_t> attributes = {})
    {
        BattleCardList* hand = batGetHand1();
        *hand = BattleCardList{};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            BattleCardEntry e = entryOf(rows[i]);
            e.attribute = i < attributes.size() ? attributes[i] : 0;
            batAddCard(hand, &e);
        }
    }
    // Writes stage i of life block 0 (and of the other two) into the NPC's program.
    void setStage(int i, AiStage stage)
    {
        auto* body = const_cast<std::uint8_t*>(batGetNpcDeck(batGetPlayerData(1)));
        ASSERT_NE(body, nullptr);
        const std::int32_t words[8] = {stage.action.type,        stage.action.value,        stage.filter.type,
                                       stage.filter.value,       stage.conditions[0].type,  stage.conditions[0].value,
                                       stage.conditions[1].type, stage.conditions[1].value};
        for (int block = 0; block < 3; ++block)
            std::memcpy(body + 160 * block + 32 * i, words, sizeof words);
    }
    // Runs the NPC's states until it dispatches its action; the frames taken.
    int decide()
    {
        SysState* state = &batGetPartState()->state;
        batSetNextProc(batGetMainData(), batProcNpcAi);
        for (int frame = 1; frame <= 100; ++frame) {
            sysStateRun(state, batGetMainData());
            if (batGetCurrentProc() == batProcActionDispatch)
                return frame;
        }
        return -1;
    }
    static int chosen() { return batGetNpcWork()->handIndex; }
    static AiPair pair(int type, int value) { return AiPair{type, value}; }
};

TEST_F(BattleNpcTest, ConditionsByTurnAndMana)
{
    struct Case {
        AiPair condition;
        std::uint32_t turn;
        int mana;
        bool holds;
    };
    const Case cases[] = {
        {{DB_AI_CON_EACH_TURN, 3}, 0, 0, true},  {{DB_AI_CON_EACH_TURN, 3}, 1, 0, false},
        {{DB_AI_CON_EACH_TURN, 3}, 2, 0, false}, {{DB_AI_CON_EACH_TURN, 3}, 3, 0, true},
        {{DB_AI_CON_EACH_TURN, 3}, 6, 0, true},  {{DB_AI_CON_EACH_TURN, 0}, 7, 0, true},
        {{DB_AI_CON_TURN, 5}, 5, 0, true},       {{DB_AI_CON_TURN, 5}, 4, 0, false},
        // Against their names: MANA_MORE holds while the value is at least the
        // mana, MANA_LESS while it is at most the mana.
        {{DB_AI_CON_MANA_MORE, 4}, 0, 3, true},  {{DB_AI_CON_MANA_MORE, 4}, 0, 5, false},
        {{DB_AI_CON_MANA_LESS, 4}, 0, 5, true},  {{DB_AI_CON_MANA_LESS, 4}, 0, 3, false},
        {{DB_AI_CON_MANA_LESS, -1}, 0, 3, false}, // compared unsigned
        {{DB_AI_CON_NON, 9}, 0, 0, true},        {{77, 9}, 0, 0, true},
    };
    for (const Case& c : cases) {
        batGetMainData()->header.turnNumber = c.turn;
        batGetStatus1()->mana = static_cast<std::int8_t>(c.mana);
        EXPECT_EQ(batAiConditionHolds(c.condition), c.holds)
            << "type " << c.condition.type << " value " << c.condition.value << " turn " << c.turn << " mana " << c.mana;
    }
}

TEST_F(BattleNpcTest, EachActionTypeScoresTheHand)
{
    // Rows: 0 kFire1 (type 1, mana 2, Atk 10), 1 kFire2 (type 3, mana 3, Int 8,
    // Atk 20), 2 kWater (mana 1, Atk 5, move 2), 3 kFire3 (mana 0, Atk 1),
    // 4 kCostly (mana 20: never affordable).
    struct Case {
        AiPair action;
        AiPair filter;
        int expected; // hand index, -1 none
    };
    const Case cases[] = {
        {{kAiAtkMore, 5}, {kAiPass, 0}, 1},       // the highest Atk of at least 5
        {{kAiAtkMore, 25}, {kAiPass, 0}, -1},
        {{kAiSupport, 0}, {kAiPass, 0}, 1},
        {{kAiManaMore, 2}, {kAiPass, 0}, 1},      // the dearest of cost 2 or more
        {{kAiManaLess, 1}, {kAiPass, 0}, 3},      // n - cost + 1: the cheapest
        {{kAiMoveMore, 2}, {kAiPass, 0}, 2},
        {{kAiType, 3}, {kAiPass, 0}, 1},
        {{kAiAtkMore, 1}, {kAiManaLess, 1}, 2},   // filtered: the strongest of the cheap ones
        {{kAiAtkMore, 1}, {kAiManaLess, -5}, 1},  // a filter marking nothing is ignored
        {{kAiAtkMore, 1}, {40, 0}, 1},            // a filter type outside the table marks nothing
        {{kAiSkill, 61}, {kAiPass, 0}, -1},       // no card holds the ability
        {{kAiPass, 0}, {kAiPass, 0}, -1},
        {{kAiItem, 1}, {kAiPass, 0}, -1},
    };
    for (const Case& c : cases) {
        hold({kFire1, kFire2, kWater, kFire3, kCostly});
        const int found = batAiSelectHand(c.action, c.filter);
        EXPECT_EQ(found == 1 ? chosen() : -1, c.expected) << "action " << c.action.type << " " << c.action.value
                                                          << ", filter " << c.filter.type << " " << c.filter.value;
    }
    // Kept back until the NPC's life is low: attribute 5 at life 2, 6 at life 1.
    hold({kFire1, kFire2}, {0, 5});
    batGetStatus1()->life = 3;
    ASSERT_EQ(batAiSelectHand(pair(kAiAtkMore, 5), pair(0, 0)), 1);
    EXPECT_EQ(chosen(), 0);
    batGetStatus1()->life = 2;
    ASSERT_EQ(batAiSelectHand(pair(kAiAtkMore, 5), pair(0, 0)), 1);
    EXPECT_EQ(chosen(), 1);
    hold({kFire1, kFire2}, {0, 6});
    ASSERT_EQ(batAiSelectHand(pair(kAiAtkMore, 5), pair(0, 0)), 1);
    EXPECT_EQ(chosen(), 0) << "attribute 6 waits for life 1";
    batGetStatus1()->life = 1;
    ASSERT_EQ(batAiSelectHand(pair(kAiAtkMore, 5), pair(0, 0)), 1);
    EXPECT_EQ(chosen(), 1);
    hold({});
    EXPECT_EQ(batAiSelectHand(pair(kAiAtkMore, 5), pair(0, 0)), 0) << "an empty hand";
}

TEST_F(BattleNpcTest, EqualScoresAreDecidedByRandomBits)
{
    hold({kFire1, kWater, kFire1});
    const int takeIt[] = {0};
    mgsRandTestQueue(takeIt, 1);
    ASSERT_EQ(batAiSelectHand(pair(kAiAtkMore, 5), pair(0, 0)), 1);
    EXPECT_EQ(chosen(), 2) << "the equal later card on a 0";
    const int keep[] = {1};
    mgsRandTestQueue(keep, 1);
    ASSERT_EQ(batAiSelectHand(pair(kAiAtkMore, 5), pair(0, 0)), 1);
    EXPECT_EQ(chosen(), 0);
}

TEST_F(BattleNpcTest, FieldChoicesOfAttackAndDefense)
{
    hold({kFire1});
    // No opposing unit: every free cell scores 5c + 51, so column 2 wins.
    ASSERT_EQ(batAiFieldAttack(pair(kAiAttack, 0)), 1);
    EXPECT_EQ(batGetNpcWork()->column, 2);
    EXPECT_EQ(batGetNpcWork()->cellScores[0 * 7 + 2], 61);
    EXPECT_EQ(batGetNpcWork()->cellScores[1 * 7 + 0], 51);
    EXPECT_EQ(batGetNpcWork()->targetUnit, nullptr);
    EXPECT_EQ(batGetNpcWork()->targetColumn, 7);
    // Player 0's unit at its own (3, 1) stands at the NPC's column 3 of row 1;
    // rows 0 and 2 are empty lanes: mode 0 sends the card there.
    BattleUnit* front = placeUnit(0, kWater, 3, 1);
    ASSERT_EQ(batAiFieldAttack(pair(kAiAttack, 0)), 1);
    EXPECT_NE(batGetNpcWork()->row, 1);
    // Mode 1 goes for the weakest opposing unit: 50 - its Hp of 5 in row 1.
    ASSERT_EQ(batAiFieldAttack(pair(kAiAttack, 1)), 1);
    EXPECT_EQ(batGetNpcWork()->row, 1);
    EXPECT_EQ(batGetNpcWork()->column, 2);
    EXPECT_EQ(batGetNpcWork()->targetUnit, front);
    EXPECT_EQ(batGetNpcWork()->targetColumn, 3);

    // Defense with dead line 0 is dead line 3: the unit at column 3 is met in front of it.
    ASSERT_EQ(batAiFieldDefense(pair(kAiDefense, 0)), 1);
    EXPECT_EQ(batGetNpcWork()->row, 1);
    EXPECT_EQ(batGetNpcWork()->column, 2);
    EXPECT_EQ(batGetNpcWork()->cellScores[1 * 7 + 2], 5 * (7 - 3) + 2);
    EXPECT_EQ(batAiFieldDefense(pair(kAiDefense, 2)), 0) << "beyond a dead line of 2";
    placeUnit(1, kFire3, 0, 1);
    EXPECT_EQ(batAiFieldDefense(pair(kAiDefense, 0)), 0) << "the lane is guarded already";
}

TEST_F(BattleNpcTest, TheChosenCardIsPlayedNotTheDraggedOne)
{
    // The stage takes hand index 2 (the only card of Atk 20); the play takes
    // that card, not the dragged index of the turn start (-1).
    hold({kFire1, kWater, kFire2, kFire3});
    setStage(0, AiStage{{kAiAtkMore, 15}, {kAiPass, 0}, {}});
    ASSERT_GT(decide(), 0);
    const BattlePlayEvent* event = batGetPlayEvent();
    ASSERT_EQ(event->kind, kPlayEventPlaced);
    EXPECT_EQ(event->card, dbGetCardRootData(kFire2));
    ASSERT_NE(event->unit, nullptr);
    EXPECT_EQ(batGetUnitCard(event->unit), dbGetCardRootData(kFire2));
    EXPECT_EQ(batGetHand1()->cards[2].id, 0u) << "taken from the hand";
    EXPECT_EQ(batGetHandList()->dragged, -1) << "reset after the play";
    EXPECT_EQ(batGetMana(batGetStatus1()), 7);
}

TEST_F(BattleNpcTest, TheSearchSkipsStagesAndPassesWhenNoneSucceeds)
{
    hold({kFire1});
    // Conditions that fail, PASS, a type outside the table, an item: skipped;
    // then nothing is left and the NPC ends its turn.
    setStage(0, AiStage{{kAiAtkMore, 1}, {}, {{DB_AI_CON_TURN, 9}, {}}});
    setStage(1, AiStage{{kAiPass, 0}, {}, {}});
    setStage(2, AiStage{{31, 0}, {}, {}});
    setStage(3, AiStage{{-4, 0}, {}, {}});
    setStage(4, AiStage{{kAiItem, 1}, {}, {}});
    batGetStatus1()->auraChain = 1;
    ASSERT_GT(decide(), 0);
    EXPECT_EQ(batGetPlayEvent()->kind, kPlayEventTurnEnd);
    EXPECT_EQ(batGetAuraChain(batGetStatus1()), 0) << "a pass clears the chain";
    EXPECT_EQ(batGetNpcWork()->stageIndex, 5);
    EXPECT_EQ(batGetCardCount(batGetHand1()), 1);
}

TEST_F(BattleNpcTest, RandomPlaysAnyCardOrPasses)
{
    // Index 1, column 1, row 2: player 1's own (1, 2) holds player 0's unit
    // at its own (5, 2): the play is refused and the NPC passes.
    hold({kFire1, kWater});
    placeUnit(0, kFire3, 5, 2);
    setStage(0, AiStage{{kAiRandom, 0}, {}, {}});
    const int draws[] = {1, 1, 2};
    mgsRandTestQueue(draws, 3);
    ASSERT_GT(decide(), 0);
    EXPECT_EQ(batGetPlayEvent()->kind, kPlayEventTurnEnd);
    EXPECT_EQ(batGetCardCount(batGetHand1()), 2);
    // A free cell: the card is placed.
    mgsRandTestQueue(draws, 2);
    const int row0[] = {0};
    mgsRandTestQueue(row0, 1);
    ASSERT_GT(decide(), 0);
    EXPECT_EQ(batGetPlayEvent()->kind, kPlayEventPlaced);
    EXPECT_EQ(batGetPlayEvent()->card, dbGetCardRootData(kWater));
    // An empty hand draws no index: the NPC passes.
    hold({});
    const int cell[] = {0, 0};
    mgsRandTestQueue(cell, 2);
    ASSERT_GT(decide(), 0);
    EXPECT_EQ(batGetNpcWork()->handIndex, -1);
    EXPECT_EQ(batGetPlayEvent()->kind, kPlayEventTurnEnd);
}

TEST_F(BattleNpcTest, FusionAndTheAuraColour)
{
    // An own unit of race 1 without a fusion takes a race-1 card.
    BattleUnit* unit = placeUnit(1, kFire1, 0, 2);
    hold({kWater, kFire3});
    EXPECT_EQ(batAiCountFusableRaces(), 1);
    EXPECT_EQ(batGetNpcWork()->raceCounts[1], 1);
    setStage(0, AiStage{{kAiFusion, 0}, {}, {}});
    ASSERT_GT(decide(), 0);
    EXPECT_EQ(batGetPlayEvent()->kind, kPlayEventFused);
    EXPECT_EQ(batGetPlayEvent()->unit, unit);
    EXPECT_EQ(batGetPlayEvent()->card, dbGetCardRootData(kFire3));

    // The last aura decides the colour; without one the cheapest aura of two
    // or more cards the NPC can pay twice.
    hold({kWater, kFire1, kFire3, kWater});
    batSetLastAura(batGetStatus1(), 1);
    ASSERT_EQ(batAiSelectHand(pair(kAiAuraBonus, 0), pair(0, 0)), 1);
    EXPECT_EQ(chosen(), 2) << "aura 1: 99 - cost, the cheapest";
    batSetLastAura(batGetStatus1(), 0);
    ASSERT_EQ(batAiSelectHand(pair(kAiAuraBonus, 0), pair(0, 0)), 1);
    EXPECT_EQ(chosen(), 2) << "auras 1 and 2 both average 1: the first in order";
    batGetStatus1()->mana = 1;
    EXPECT_EQ(batAiSelectHand(pair(kAiAuraBonus, 0), pair(0, 0)), 0) << "no aura affordable twice";
}

} // namespace
} // namespace battletest
