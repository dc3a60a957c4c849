// Results and rewards: the rank, money and points with their bonuses, the
// reward rules, the decision by lives, the grant to the save data and a
// map-event battle's follow-up; and a whole fixture battle played through
// to its result.
#include <cmath>

#include "BattleFixture.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleResult.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"

namespace battletest {
namespace {

constexpr std::uint32_t kRewardItemId = 5001;
constexpr std::uint32_t kRewardPackId = 31;
constexpr std::uint32_t kEnemyNumber = 7;

class BattleResultTest : public BattleTest {
protected:
    // The fixture with an item record and the opponent's rewards: an item
    // always, a pack always, a card (Water) at rank 3 or better.
    static testsupport::Tables rewardTables(std::uint32_t key = 2)
    {
        testsupport::Tables t = battleTables();
        testsupport::ItemPlan item;
        item.id = kRewardItemId;
        item.name = "Tonic";
        t.items.push_back(item);
        t.enemies[0].key = key;
        t.enemies[0].rewards[0] = {0, 0, kRewardItemId, 2};
        t.enemies[0].rewards[5] = {0, 0, kRewardPackId, 1};
        t.enemies[0].rewards[10] = {1, 3, 200001, 1};
        return t;
    }
    void fillDeck0(int cards)
    {
        const BattleCardEntry e = entryOf(kFire1);
        for (int i = 0; i < cards; ++i)
            batAddCard(batGetDeck0(), &e);
    }
    // A reward entry of the opponent's record layout.
    static std::array<std::uint8_t, 12> entry(std::int8_t rule, std::int16_t threshold, std::uint32_t id)
    {
        std::array<std::uint8_t, 12> e{};
        e[0] = static_cast<std::uint8_t>(rule);
        e[2] = static_cast<std::uint8_t>(threshold & 0xFF);
        e[3] = static_cast<std::uint8_t>((threshold >> 8) & 0xFF);
        for (int i = 0; i < 4; ++i)
            e[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(id >> (8 * i));
        e[8] = 1;
        return e;
    }
};

TEST_F(BattleResultTest, RankFollowsLivesLostAndCardsLeft)
{
    startBattle();
    struct Case {
        int lifeLost, deck;
        std::uint32_t rank;
    };
    const Case cases[] = {{0, 27, 4}, {0, 25, 4}, {0, 24, 3}, {0, 15, 3}, {0, 14, 2}, {1, 30, 1}, {2, 30, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        *batGetDeck0() = BattleCardList{};
        fillDeck0(c.deck);
        batGetStatus0()->life = static_cast<std::int8_t>(batGetStatus0()->startLife - c.lifeLost);
        batSetPlayer0Lost(0);
        batClearResult();
        batGetResult();
        EXPECT_EQ(batGetRank(), c.rank) << c.lifeLost << " lost, " << c.deck << " cards";
    }
}

TEST_F(BattleResultTest, MoneyAndPointsTakeTheirFactors)
{
    startBattle(kBattleKindSolo);
    fillDeck0(27);
    batSetPlayer0Lost(0);
    batGetResult();
    // Rank 4, 27 cards: money factor 2.0, points factor 2.0 + 2.7.
    EXPECT_EQ(batGetRank(), 4u);
    EXPECT_FLOAT_EQ(batGetMoneyRecord()->factor, 2.0f);
    EXPECT_EQ(batGetMoneyRecord()->amount, 2000u);
    EXPECT_EQ(batGetMoneyRecord()->kind, 1u);
    EXPECT_EQ(batGetMoneyRecord()->base, 1000u);
    EXPECT_NEAR(batGetPointsRecord()->factor, 4.7f, 1e-5);
    EXPECT_EQ(batGetPointsRecord()->kind, 2u);
    EXPECT_EQ(batGetPointsRecord()->amount, 939u) << "200 x 4.7 in single precision, truncated";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(batGetPrizeSlot(i), -1);

    // Rank 2 (10 cards) with one small chain: 1000 x (1.5 + 0.1) = 1600.
    *batGetDeck0() = BattleCardList{};
    fillDeck0(10);
    batGetStatus0()->smallChains = 1;
    batGetResult();
    EXPECT_EQ(batGetRank(), 2u);
    EXPECT_EQ(batGetMoneyRecord()->amount, 1600u);

    // Bonuses add to the factor: the rule bonus, the ability bonus, large chains twice.
    batSetRuleBonus(0.5f);
    batGetResultData()->abilityMoneyBonus = 0.25f;
    batGetResultData()->abilityPointsBonus = 1.0f;
    batGetStatus0()->largeChains = 1;
    batGetResult();
    EXPECT_NEAR(batGetMoneyRecord()->factor, 0.5f + 1.5f + 0.25f + 0.3f, 1e-5);
    EXPECT_EQ(batGetMoneyRecord()->amount, 2550u);
    EXPECT_NEAR(batGetPointsRecord()->factor, 0.5f + 1.5f + 1.0f + 1.0f, 1e-5);

    // A bonus that takes the factor below 0 earns nothing rather than wrapping.
    batSetRuleBonus(-10.0f);
    batGetResult();
    EXPECT_EQ(batGetMoneyRecord()->amount, 0u);
    EXPECT_EQ(batGetPointsRecord()->amount, 0u);
}

TEST_F(BattleResultTest, ATryBattleCountsAThirdOfTheBases)
{
    testsupport::Tables t = battleTables();
    t.enemies[0].moneyBase = 100;
    t.enemies[0].pointsBase = 4294967295u;
    install(t);
    startBattle(kBattleKindTry);
    fillDeck0(10);
    batSetPlayer0Lost(0);
    batGetResult();
    EXPECT_EQ(batGetMoneyRecord()->base, 33u);
    EXPECT_EQ(batGetMoneyRecord()->amount, 49u); // 33 x 1.5
    // A product beyond the unsigned range is held at its top.
    batSetBattleKind(kBattleKindSolo, nullptr);
    batGetResult();
    EXPECT_EQ(batGetMoneyRecord()->base, 100u);
    EXPECT_EQ(batGetPointsRecord()->amount, 4294967295u);
    // Network and NPC battles earn nothing.
    batClearResult();
    for (std::uint32_t kind : {4u, 5u, 6u}) {
        batSetBattleKind(kind, nullptr);
        batGetResult();
        EXPECT_EQ(batGetMoneyRecord()->amount, 0u) << kind;
    }
}

TEST_F(BattleResultTest, RewardRules)
{
    startBattle();
    BattleResultData* result = batGetResultData();
    struct Case {
        std::int8_t rule;
        std::int16_t threshold;
        std::uint32_t id;
        std::uint32_t rank;
        bool granted;
    };
    const Case cases[] = {
        {0, 0, 9, 0, true},   {0, 0, 0, 4, false},  {1, 3, 9, 2, false}, {1, 3, 9, 3, true},
        {1, 3, 9, 4, true},   {1, -1, 9, 4, false}, {1, 0, 9, 0, true},  {2, 100, 9, 0, true},
        {2, 0, 9, 4, false},  {3, 0, 9, 4, false},  {-1, 0, 9, 4, false},
    };
    for (const Case& c : cases) {
        result->rank = c.rank;
        const auto e = entry(c.rule, c.threshold, c.id);
        for (int draw = 0; draw < 50; ++draw)
            EXPECT_EQ(batRewardRuleCheck(result, e.data()), c.granted)
                << int(c.rule) << " threshold " << c.threshold << " rank " << c.rank;
    }
    // Rule 2 with threshold 30 grants about 30 times in 100.
    const auto chance = entry(2, 30, 9);
    int granted = 0;
    for (int i = 0; i < 10000; ++i)
        granted += batRewardRuleCheck(result, chance.data());
    EXPECT_NEAR(granted, 3000, 300);
}

TEST_F(BattleResultTest, ALossCountsAndEarnsNothing)
{
    install(rewardTables(3));
    startBattle();
    fillDeck0(30);
    batSetPlayer0Lost(1);
    batGetResult();
    EXPECT_EQ(batGetRank(), 0u);
    EXPECT_EQ(batGetMoneyRecord()->amount, 0u);
    EXPECT_EQ(batGetResultData()->rewardCount, 0u);
    EXPECT_EQ(dbGetCardStatSecondCount(kEnemyNumber), 1);
    EXPECT_EQ(dbGetCardStatUseCount(kEnemyNumber), 0);
    EXPECT_TRUE(dbGetSystemFlag(250 + kEnemyNumber)) << "bit 0 of the record's first byte marks it";
    // The opponent stands at row 0 with number 7: the mark is the number's,
    // the one the try part's opponent list reads.
    EXPECT_FALSE(dbGetSystemFlag(250 + 0));
    EXPECT_TRUE(dbIsEnemyBeaten(dbGetEnemyRootData(0)));
}

TEST_F(BattleResultTest, ADrawByLivesIsALossOfPlayerZero)
{
    startBattle();
    struct Case {
        int life0, life1;
        std::uint32_t code, lost;
    };
    const Case cases[] = {{3, 1, 1, 0}, {1, 3, 1, 1}, {2, 2, 2, 1}};
    for (const Case& c : cases) {
        batResetProgress();
        batGetStatus0()->life = static_cast<std::int8_t>(c.life0);
        batGetStatus1()->life = static_cast<std::int8_t>(c.life1);
        batDecideByLife();
        EXPECT_EQ(batGetResultCode(), c.code);
        EXPECT_EQ(batGetResultReason(), 3u);
        EXPECT_EQ(batIsPlayer0Lost(), c.lost);
        EXPECT_TRUE(batIsBattleOver());
        EXPECT_EQ(batGetPlayEvent()->kind, 5u);
    }
    batGetResult();
    EXPECT_EQ(batGetRank(), 0u);
    EXPECT_EQ(batGetMoneyRecord()->amount, 0u);
}

TEST_F(BattleResultTest, TheFinishEventRunsOrSendsThePlayerBack)
{
    testsupport::Tables t = battleTables();
    testsupport::EventPlan allows;
    allows.id = 70;
    allows.kind = 1;
    allows.args = {0, 0, 0x4};
    testsupport::EventPlan strict = allows;
    strict.id = 71;
    strict.args = {0, 0, 0};
    t.events = {allows, strict};
    install(t);
    struct Case {
        int event;
        std::uint32_t lost;
        bool done;
        std::int32_t point;
    };
    const Case cases[] = {{1, 1, false, 3}, {1, 0, true, 4}, {0, 1, true, 4}};
    for (const Case& c : cases) {
        dbSetPointId(3);
        dbSetPointId(4);
        const std::uint8_t* event = dbGetEventRootData(static_cast<std::uint32_t>(c.event));
        ASSERT_NE(event, nullptr);
        startBattle(kBattleKindMapEvent);
        batSetBattleKind(kBattleKindMapEvent, event);
        batSetPlayer0Lost(c.lost);
        batSetResultFinishEvent();
        EXPECT_EQ(dbIsEventDone(event), c.done) << c.event << " lost " << c.lost;
        EXPECT_EQ(dbGetPointId(), c.point) << c.event << " lost " << c.lost;
    }
    // Other kinds run no follow-up.
    const std::uint8_t* event = dbGetEventRootData(1);
    startBattle(kBattleKindTry);
    batSetBattleKind(kBattleKindTry, event);
    batSetPlayer0Lost(1);
    dbSetPointId(9);
    batSetResultFinishEvent();
    EXPECT_EQ(dbGetPointId(), 9);
}

// A whole battle on the fixture: cards drawn and played, units removed to
// each destination, the battle decided, and its result granted to the save.
TEST_F(BattleResultTest, AFixtureBattleIsPlayedAndItsResultGranted)
{
    install(rewardTables());
    startBattle(kBattleKindTry);
    for (std::uint32_t row : {kFire1, kFire2, kWater, kFire3, kFire1, kWater})
        for (int copies = 0; copies < 5; ++copies) {
            const BattleCardEntry e = entryOf(row);
            batAddCard(batGetDeck0(), &e);
        }
    batShuffleCards(batGetDeck0());
    // Player 0 draws four cards, places them all and keeps the rest of the deck.
    BattleCardEntry drawn{};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(batDrawCard(batGetDeck0(), &drawn));
        ASSERT_TRUE(batAddCard(batGetHand0(), &drawn));
    }
    batGetStatus0()->mana = 25;
    int placed = 0;
    for (int r = 0; r < 3 && placed < 4; ++r)
        for (int c = 0; c < 3 && placed < 4; ++c) {
            batGetHandList()->dragged = 0;
            batGetFieldView()->cursorColumn = static_cast<std::int16_t>(c);
            batGetFieldView()->cursorRow = static_cast<std::int16_t>(r);
            ASSERT_TRUE(batPlayCardAtCursor());
            batCompactCards(batGetHand0());
            ++placed;
        }
    EXPECT_EQ(batGetCardCount(batGetHand0()), 0);
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 26);
    // Units leave by each road: destroyed, returned to the hand, returned to the deck.
    BattleUnit* units[3] = {batGetOwnCellUnit(batGetField0(), 0, 0), batGetOwnCellUnit(batGetField0(), 1, 0),
                            batGetOwnCellUnit(batGetField0(), 2, 0)};
    for (BattleUnit* u : units)
        ASSERT_NE(u, nullptr);
    batSetUnitDestroyPending(units[0], true);
    ASSERT_TRUE(batCheckUnitDeath(units[0]));
    ASSERT_TRUE(batMarkUnitDeathHandled(units[0]));
    batMarkUnitReturnHand(units[1]);
    batMarkUnitReturnDeck(units[2]);
    for (BattleUnit* u : units)
        batRemoveUnit(u);
    EXPECT_EQ(batGetCardCount(batGetDiscard0()), 1);
    EXPECT_EQ(batGetCardCount(batGetHand0()), 1);
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 27);
    EXPECT_EQ(batGetFieldUnit(0, 0), nullptr);
    EXPECT_NE(batGetFieldUnit(0, 1), nullptr);

    // The opponent's life runs out.
    batAddLife(batGetStatus1(), -10);
    batCheckLifeOut(batGetStatus1());
    EXPECT_EQ(batIsPlayer0Lost(), 0u);
    const std::int32_t moneyBefore = dbGetMoney();
    const std::int32_t pointsBefore = dbGetRubp();
    batGetResult();
    EXPECT_EQ(batGetRank(), 4u);
    ASSERT_EQ(batGetResultData()->rewardCount, 3u);
    EXPECT_EQ(batGetReward(0)->kind, kRewardItem);
    EXPECT_EQ(batGetReward(1)->kind, kRewardPack);
    EXPECT_EQ(batGetReward(2)->kind, kRewardCard);
    EXPECT_EQ(batGetReward(2)->id, 200001u);
    EXPECT_EQ(batGetReward(15), nullptr);
    batApplyResult();
    // A try battle: a third of the bases, rank 4, 27 cards left, and the
    // chains the shuffled deck happened to give.
    const BattleStatus* s = batGetStatus0();
    const float auraTerm = static_cast<float>(s->smallChains + 2 * s->largeChains) * 0.1f;
    EXPECT_EQ(dbGetMoney() - moneyBefore, static_cast<std::int32_t>(333.0f * (2.0f + auraTerm)));
    EXPECT_EQ(dbGetRubp() - pointsBefore, static_cast<std::int32_t>(66 * (2.0f + 2.7f)));
    EXPECT_EQ(dbGetOwnedEntry(kRewardItemId)->count, 2);
    EXPECT_EQ(dbGetOwnedEntry(200001)->count, 1);
    EXPECT_EQ(vxPackStockCount(kRewardPackId), 0) << "the save keeps no pack stock";
    EXPECT_EQ(dbGetCardStatUseCount(kEnemyNumber), 1);
    EXPECT_EQ(dbGetCardStatBest(kEnemyNumber), 4);
    EXPECT_FALSE(dbGetSystemFlag(250 + kEnemyNumber));
}

} // namespace
} // namespace battletest
