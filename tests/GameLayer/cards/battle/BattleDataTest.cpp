// The battle record: neutral answers outside a battle, the player set-up and
// rule store, the rule tests, the header's turn and result operations, and
// the opponent fields the battle reads from its record.
#include <cstring>

#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBaseSave.h"

namespace battletest {
namespace {

// Runs without the battle fixture and deletes any record first, so every getter meets a null
// record. The answers are not all zero: result code and reason give 5, the controller -1, and
// player 0 counts as the loser, so callers must not take a plain 0 for "no battle".
TEST(BattleRecordTest, OutsideABattleEveryAnswerIsNeutral)
{
    batDeleteMainData();
    EXPECT_EQ(batGetMainData(), nullptr);
    EXPECT_EQ(batGetResultCode(), 5u);
    EXPECT_EQ(batGetResultReason(), 5u);
    EXPECT_EQ(batIsPlayer0Lost(), 1u);
    EXPECT_EQ(batGetBattleKind(), 0u);
    EXPECT_EQ(batGetOpponentIndex(), 1u);
    EXPECT_EQ(batGetController(batGetPlayerData(0)), -1);
    EXPECT_EQ(batGetDeck0(), nullptr);
    EXPECT_EQ(batGetFieldUnit(0, 0), nullptr);
    EXPECT_EQ(batGetFreeModelData(), nullptr);
    EXPECT_FALSE(batIsBattleOver());
    EXPECT_FALSE(batSwitchTurnPlayer());
    // Inside a battle a clear system flag 211 is enough to make this true; without a record the
    // answer is false.
    EXPECT_FALSE(batRuleFlag5(0));
    // Setters do nothing and nothing crashes.
    batSetResultCode(1);
    batSetLoser(0);
    batResetProgress();
    batClearNpcWork();
    batStepUnitSlides();
    // The setter above was given 1. Still reading 5 shows that it stored nothing and created no
    // record.
    EXPECT_EQ(batGetResultCode(), 5u);
}

class BattleDataTest : public BattleTest {};

TEST_F(BattleDataTest, TheRecordStartsZeroAndIsReplacedWhole)
{
    startBattle();
    BattleMainData* first = batGetMainData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(batGetBattleKind(), kBattleKindTry);
    // Each player's opponent is the other player's record itself, compared by address, and not a
    // copy of it.
    EXPECT_EQ(batGetOpponentData(0), batGetPlayerData(1));
    EXPECT_EQ(batGetOpponentData(1), batGetPlayerData(0));
    // The one field here that does not start at 0, since 0 would already name the first card in
    // the hand.
    EXPECT_EQ(batGetNpcWork()->handIndex, -1);
    // A second set-up frees the first and starts from zero.
    ASSERT_TRUE(batCreateMainData());
    // The old record has been freed, so the pointer in first must not be used from here on. Kind
    // and controller read 0 because only the bare record was made, without the fixture's battle
    // set-up.
    EXPECT_EQ(batGetBattleKind(), 0u);
    EXPECT_EQ(batGetController(batGetPlayerData(1)), 0);
    batDeleteMainData();
    EXPECT_EQ(batGetMainData(), nullptr);
}

TEST_F(BattleDataTest, RulesGetTheirDefaultsInOrder)
{
    startBattle();
    struct Case {
        std::int8_t life, start, max, gain;
        std::int8_t wantLife, wantStart, wantMax, wantGain;
    };
    const Case cases[] = {
        {0, 40, 0, 3, 3, 25, 25, 3},    // maximum 0 becomes 25, then start is lowered to it
        {-2, 1, -5, 30, 3, 1, 25, 25},  // gain is lowered to the new maximum
        {5, 10, 8, 2, 5, 8, 8, 2},      // start above a set maximum
        {99, 0, 120, 3, 99, 0, 120, 3}, // values above 99 stay as stored
    };
    for (const Case& c : cases) {
        BattleRule rule{};
        // The bytes are stored unsigned but read as signed: -2 goes in as 254 and must still count
        // as "not above zero", which gives the default life of 3.
        rule.bytes[0] = static_cast<std::uint8_t>(c.life);
        rule.bytes[1] = static_cast<std::uint8_t>(c.start);
        rule.bytes[2] = static_cast<std::uint8_t>(c.max);
        rule.bytes[3] = static_cast<std::uint8_t>(c.gain);
        // The order inside the store matters. In the first case the maximum 0 must become 25
        // before the start of 40 is limited; the other way round the start would be cut to 0.
        batStoreRule(batGetPlayerData(0), &rule);
        const BattleRule* stored = batGetRule0();
        EXPECT_EQ(static_cast<std::int8_t>(stored->bytes[0]), c.wantLife);
        EXPECT_EQ(static_cast<std::int8_t>(stored->bytes[1]), c.wantStart);
        EXPECT_EQ(static_cast<std::int8_t>(stored->bytes[2]), c.wantMax);
        EXPECT_EQ(static_cast<std::int8_t>(stored->bytes[3]), c.wantGain);
    }
    // The player's own rule already satisfies the limits: a start of 0 is allowed and stays 0,
    // unlike a life or maximum of 0, which would be replaced.
    const BattleRule own = batPlayerDefaultRule();
    EXPECT_EQ(own.word0, 1u);
    EXPECT_EQ(own.flags, 0u);
    EXPECT_EQ(own.bytes[0], 3);
    EXPECT_EQ(own.bytes[1], 0);
    EXPECT_EQ(own.bytes[2], 25);
    EXPECT_EQ(own.bytes[3], 3);
}

TEST_F(BattleDataTest, RuleTestsReadEachPlayersFlags)
{
    startBattle();
    // The bits are set for player 1 only, so an answer taken from the wrong player's rule shows up
    // below.
    batGetRule1()->flags = (1u << 5) | (1u << 7);
    // Flag 5 also holds while system flag 211 is clear.
    EXPECT_TRUE(batRuleFlag5(0));
    // With the system flag on, the player's own bit decides alone: player 0 loses the rule and
    // player 1 keeps it.
    dbSetSystemFlagOn(211);
    EXPECT_FALSE(batRuleFlag5(0));
    EXPECT_TRUE(batRuleFlag5(1));
    // Bit 6 is left clear between two set bits, which catches a test that looks one bit too high
    // or too low.
    EXPECT_FALSE(batRuleFlag6(1));
    EXPECT_TRUE(batRuleFlag7(1));
    EXPECT_FALSE(batRuleFlag7(0));
    EXPECT_FALSE(batRuleChoiceBoth());
    EXPECT_FALSE(batRuleChoiceBothReady());
    EXPECT_EQ(batOtherSide(0), 1);
    EXPECT_EQ(batOtherSide(1), 0);
}

TEST_F(BattleDataTest, TurnsSwitchAndCountPairs)
{
    startBattle();
    batMarkTurnStart();
    EXPECT_EQ(batGetMainData()->header.flags & 0x9u, 0x1u);
    // A switch returns true only when it completes a pair. The first hands the turn to player 1
    // and sets the half-turn flag; the second goes back to player 0, clears the flag and counts
    // one turn.
    EXPECT_FALSE(batSwitchTurnPlayer());
    EXPECT_EQ(batGetCurrentPlayer(), 1u);
    EXPECT_EQ(batGetOpponentIndex(), 0u);
    EXPECT_EQ(batGetHalfTurnFlag(), 1u);
    EXPECT_TRUE(batSwitchTurnPlayer());
    EXPECT_EQ(batGetCurrentPlayer(), 0u);
    EXPECT_EQ(batGetTurnNumber(), 1u);
    EXPECT_EQ(batGetHalfTurnFlag(), 0u);
    // Bit 3 is raised by hand here, since it was already clear at the first turn start and its
    // clearing could not be told from doing nothing.
    batGetMainData()->header.flags |= 0x8;
    batMarkTurnStart();
    EXPECT_EQ(batGetMainData()->header.flags & 0x8u, 0u);
}

TEST_F(BattleDataTest, ResultsAndLosersMarkTheBattleOver)
{
    startBattle();
    // A result code of 0 means undecided, so storing it does not end the battle.
    batSetResultCode(0);
    EXPECT_FALSE(batIsBattleOver());
    batSetResultCode(2);
    EXPECT_TRUE(batIsBattleOver());
    EXPECT_EQ(batGetResultCode(), 2u);
    // The reset must clear the over state together with the code, otherwise the loser check below
    // would pass on what the earlier result left.
    batResetProgress();
    EXPECT_FALSE(batIsBattleOver());
    EXPECT_EQ(batGetResultCode(), 0u);

    batSetLoser(1);
    // Naming a loser ends the battle by itself; no result code has been set since the reset.
    EXPECT_TRUE(batIsBattleOver());
    EXPECT_EQ(batIsPlayer0Lost(), 0u);
    batSetLoser(0);
    EXPECT_EQ(batIsPlayer0Lost(), 1u);
    // The header stores the index of the losing player, so the flag is the reverse of it: "player
    // 0 lost" as 0 stores loser 1, and as 1 stores loser 0.
    batSetPlayer0Lost(0);
    EXPECT_EQ(batGetMainData()->header.loser, 1u);
    batSetPlayer0Lost(1);
    EXPECT_EQ(batGetMainData()->header.loser, 0u);
    batSetResultReason(3);
    EXPECT_EQ(batGetResultReason(), 3u);

    for (std::uint32_t kind : {4u, 5u})
        EXPECT_TRUE((batSetBattleKind(kind, nullptr), batIsNetworkBattle())) << kind;
    // Relies on the loop having ended with kind 5, which is a network battle but not kind 4.
    EXPECT_TRUE(batIsBattleKind4() == false);
    batSetBattleKind(4, nullptr);
    EXPECT_TRUE(batIsBattleKind4());
}

TEST_F(BattleDataTest, NamesAreCutAt29BytesNeverInsideACharacter)
{
    startBattle();
    BattlePlayerData* p = batGetPlayerData(0);
    // The return value is the number of bytes kept, not the length of the name passed in.
    EXPECT_EQ(batSetPlayerName(p, "Player"), 6);
    EXPECT_STREQ(batGetPlayerName(p), "Player");
    // 30 plain bytes keep 29.
    EXPECT_EQ(batSetPlayerName(p, "abcdefghijklmnopqrstuvwxyz0123"), 29);
    EXPECT_STREQ(batGetPlayerName(p), "abcdefghijklmnopqrstuvwxyz012");
    // 28 plain bytes and a double-byte character: the character does not fit whole.
    std::string name(28, 'a');
    name += "\x82\xa0";
    // The name is 30 bytes long. A plain cut at 29 would keep the first byte of the last character
    // without its second, so the whole character is dropped and 28 remain.
    EXPECT_EQ(batSetPlayerName(p, name.c_str()), 28);
    EXPECT_EQ(std::string(batGetPlayerName(p)), std::string(28, 'a'));
    // The previous name was 29 bytes long and had a '2' at index 28, so a zero here shows that the
    // old tail is gone as well as the half character.
    EXPECT_EQ(p->name[28], 0);
    EXPECT_EQ(p->name[29], 0);
}

TEST_F(BattleDataTest, TheOpponentsRecordGivesTheBattlesFields)
{
    startBattle();
    const std::uint8_t* enemy = dbGetEnemyRootData(0);
    EXPECT_STREQ(dbGetEnemyRootName(enemy), "Rival");
    EXPECT_EQ(dbGetEnemyRootArea(enemy), 5u);
    EXPECT_EQ(dbGetEnemyRootNumber(enemy), 7u);
    EXPECT_EQ(dbGetEnemyRootChara(enemy), 12u);
    EXPECT_EQ(dbGetEnemyRootAiId(enemy), 40u);
    EXPECT_EQ(dbGetEnemyRootMoneyBase(enemy), 1000u);
    EXPECT_EQ(dbGetEnemyRootPointsBase(enemy), 200u);
    const BattleRule* rule = batGetRule1();
    EXPECT_EQ(rule->word0, 9u);
    EXPECT_EQ(rule->bytes[0], 4);
    EXPECT_EQ(rule->bytes[2], 30);
    // The status takes its starting life from the rule stored just before, whose first byte is
    // also 4.
    EXPECT_EQ(batGetStatus1()->life, 4);
    EXPECT_EQ(batGetStatus1()->mana, 2);
    EXPECT_EQ(batGetPlayerData(1)->character, 12);
    EXPECT_STREQ(batGetPlayerName(batGetPlayerData(1)), "Rival");
    // The NPC deck is the body of the opponent's program.
    const std::uint8_t* deck = batGetNpcDeck(batGetPlayerData(1));
    ASSERT_NE(deck, nullptr);
    // The deck is a list of pairs whose first half is a card id; index 39 below reads the last of
    // 40 pairs.
    EXPECT_EQ(dbGetEnemyAIPairFirst(deck, 0), 100001u);
    EXPECT_EQ(dbGetEnemyAIPairSecond(deck, 39), 39u);
    EXPECT_EQ(batGetNpcDeck(batGetPlayerData(0)), nullptr);

    EnemyRuleChoice choice;
    // An opponent without choices still gives a successful read, with -1 in the value, so callers
    // must check the values and not only the return. Only a null record is refused.
    EXPECT_TRUE(dbGetEnemyRootRuleChoice(enemy, &choice));
    EXPECT_EQ(choice.values[0], -1);
    EXPECT_FALSE(dbGetEnemyRootRuleChoice(nullptr, &choice));
    BattleRule none;
    EXPECT_FALSE(dbGetEnemyRootRule(nullptr, &none));
    EXPECT_EQ(none.word0, 0u);
}

TEST_F(BattleDataTest, ARuleChoiceListReadsItsKindItemAndChoices)
{
    // Works on a changed copy of the tables and installs it; no battle is needed, as the record is
    // read straight from the database.
    testsupport::Tables t = battleTables();
    t.enemies[0].choiceKind = 2;
    t.enemies[0].choiceItem = 6;
    t.enemies[0].choiceValues = {3, -1, 5};
    t.enemies[0].choiceBonuses = {0.25f, 0.0f, 0.5f};
    install(t);
    EnemyRuleChoice choice;
    // Stops the test on failure, because the fields checked below would then hold nothing that was
    // read.
    ASSERT_TRUE(dbGetEnemyRootRuleChoice(dbGetEnemyRootData(0), &choice));
    EXPECT_EQ(choice.kind, 2u);
    EXPECT_EQ(choice.ruleItem, 6u);
    EXPECT_EQ(choice.values[0], 3);
    // An unused choice keeps its place as -1. The list is not closed up, so value 5 and its bonus
    // 0.5 stay together at index 2.
    EXPECT_EQ(choice.values[1], -1);
    EXPECT_EQ(choice.values[2], 5);
    EXPECT_FLOAT_EQ(choice.bonuses[0], 0.25f);
    EXPECT_FLOAT_EQ(choice.bonuses[2], 0.5f);
}

} // namespace
} // namespace battletest
