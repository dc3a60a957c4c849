// The battle's course on headless services, the human playing through the
// command loop with the pointer and the pad: the set-up from the player's
// deck and profile, the rule choice, draws, the field phases' rules, items,
// surrender, the end texts, the result screen and the part's life.
#include "HumanTurnFixture.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleDeathScan.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleNpc.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleResultWindows.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Wnd.h"
#include "support/HeadlessBattle.h"

namespace battletest {
namespace {

class BattleFlowTest : public HumanTurnTest {};

TEST_F(BattleFlowTest, TheTryBattleSetsUpFromTheDeckAndTheProfile)
{
    setUpTry();
    EXPECT_EQ(batGetBattleKind(), kBattleKindTry);
    EXPECT_EQ(batGetCurrentProc(), batProcStart);
    EXPECT_STREQ(batGetPlayerName(batGetPlayerData(0)), "Challenger") << "battle text 221 without a profile name";
    EXPECT_EQ(batGetController(batGetPlayerData(0)), kBattleHuman);
    EXPECT_EQ(batGetController(batGetPlayerData(1)), kBattleNpc);
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 39) << "the card without a record is left out";
    EXPECT_EQ(batGetCardCount(batGetDeck1()), 39) << "the card without a record is left out";
    // The two decks hold 78 cards, yet 4 pictures are cached, so the cache does not keep one
    // picture per card.
    EXPECT_EQ(batGetPictureCache()->count, 4u);
    EXPECT_EQ(batGetRule0()->bytes[0], 3) << "the player's own rule";
    EXPECT_EQ(batGetCameraData()->tweens[kCameraZoom].current, 1.5f) << "the camera's defaults";
    // The name is read during set-up, so it takes a second setUpTry before the player's data shows
    // it.
    dbProfileSetName("Ann");
    setUpTry();
    EXPECT_STREQ(batGetPlayerName(batGetPlayerData(0)), "Ann");
    EXPECT_FALSE(setBattleInitPlayerRule(BattleEnemyRecord{nullptr}));

    // Kind 6: both players NPCs; a set-up over a running battle replaces it.
    BattleSetup setup{};
    setup.kind = kBattleKindNpcOnly;
    // Both sides go through the same helper, with the player's index as the second argument. Enemy
    // record 1 is one that battleTables does not hold, so the derived fixture has to supply it.
    batSetupEnemyPlayer(&setup, 0, dbGetEnemyRootData(0));
    batSetupEnemyPlayer(&setup, 1, dbGetEnemyRootData(1));
    ASSERT_TRUE(batSetUpBattle(&setup));
    EXPECT_EQ(batGetController(batGetPlayerData(0)), kBattleNpc);
    EXPECT_STREQ(batGetPlayerName(batGetPlayerData(1)), "Chooser");
    EXPECT_EQ(batGetRuleRecord(batGetPlayerData(0)), dbGetEnemyRootData(0));
}

TEST_F(BattleFlowTest, TheHumanPlaysEndsTurnsAndDrawsFromTheSecondTurn)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    ASSERT_TRUE(host.start());
    // Until the first command phase of the human (the NPC may begin).
    ASSERT_TRUE(host.runUntil(inHumanTurn, 20000));
    // The human's command phase has been reached once already, so the count starts at 1; the two
    // later waits bring it to 3.
    int loops = 1;
    // Turn 0 with half-turn flag 0 is the battle's very first turn, which has no draw. A human who
    // begins therefore holds the 5 starting cards, and one who acts after the NPC has drawn a
    // sixth.
    const bool humanFirst = batGetTurnNumber() == 0 && batGetHalfTurnFlag() == 0;
    EXPECT_EQ(batGetCardCount(batGetHand0()), humanFirst ? 5 : 6) << "no draw in the battle's very first turn";
    EXPECT_NE(batGetHandList()->window, nullptr) << "the command windows are open";
    EXPECT_NE(batGetScreenData()->turnEndButton.window, nullptr);
    for (int i = 0; i < 20; ++i)
        step(host); // the strip and the buttons open
    // Mana and cost are read before the drag, because playing the card changes both the mana and
    // what lies at hand index 0. The cost comes from the card's own record since the test does not
    // fix which card that is.
    const int mana = batGetMana(batGetStatus0());
    const int cost = dbGetCardRootMana(dbGetCardRootData(batGetHand0()->cards[0].index));
    dragCardTo(host, 0, 1, 1);
    ASSERT_TRUE(host.runUntil([] { return batGetPlayEvent()->kind == kPlayEventPlaced; }, 10));
    EXPECT_EQ(batGetMana(batGetStatus0()), mana - cost);
    BattleUnit* placed = batGetOwnCellUnit(batGetField0(), 1, 1);
    ASSERT_NE(placed, nullptr);
    // The summon runs, the unit marches one cell, the NPC takes its turn.
    const bool back = runCounting(host, inHumanTurn, 20000, &loops);
    ASSERT_TRUE(back);
    EXPECT_EQ(batGetOwnCellUnit(batGetField0(), 1, 1), placed) << "a unit does not march in the turn it entered";
    EXPECT_EQ(batGetCardCount(batGetHand0()), humanFirst ? 5 : 6) << "played one, drew one";
    for (int i = 0; i < 20; ++i)
        step(host);
    clickButton(host, batGetScreenData()->turnEndButton);
    ASSERT_TRUE(host.runUntil([] { return batGetPlayEvent()->kind == kPlayEventTurnEnd; }, 10));
    // The support phase is a stopping point where the march is over, so the column can be checked
    // before the battle moves on to the next command phase.
    ASSERT_TRUE(host.runUntil([] { return inState(batProcSupport); }, 20000));
    EXPECT_EQ(placed->column, 1 + batGetUnitMove(placed, false)) << "marched in its second turn";
    // This guards the check above: with a move of 0 the expected column would be 1, and that check
    // would pass without any march.
    EXPECT_GT(placed->column, 1);
    ASSERT_TRUE(runCounting(host, inHumanTurn, 20000, &loops));
    EXPECT_EQ(loops, 3);
}

TEST_F(BattleFlowTest, TheRuleChoiceSetsTheChosenRuleAndItsBonus)
{
    setUpTry(1);
    testsupport::HeadlessBattleHost host(4);
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.runUntil([] { return batGetRuleWindows()->comment != nullptr; }, 2000));
    EXPECT_EQ(batGetRuleWindows()->count, 2u);
    // The pad is used after these frames because the choice buttons are still moving into place
    // when the comment window appears.
    for (int i = 0; i < 20; ++i)
        step(host); // the buttons arrive
    padPress(host, 0x2); // down: the second used choice, life 9
    EXPECT_EQ(batGetRuleWindows()->selected, 1u);
    padPress(host, vxPadDecideMask);
    ASSERT_TRUE(host.runUntil([] { return batGetRuleWindows()->results[1] != nullptr; }, 2000));
    EXPECT_EQ(batGetRuleWindows()->comment, nullptr);
    EXPECT_EQ(batGetRule0()->bytes[0], 9);
    // The status is checked along with the rule because it holds its own copy of the life; the
    // choice has to update both.
    EXPECT_EQ(batGetLife(batGetStatus0()), 9);
    EXPECT_EQ(batGetRule1()->bytes[0], 4) << "choice kind 1 sets player 0's rule only";
    EXPECT_FLOAT_EQ(batGetResultData()->ruleBonus, 1.25f);
    EXPECT_NE(batGetRuleWindows()->results[0], nullptr);
    // The addresses are compared and not the contents, so the result windows must refer to the
    // battle's live rules and not to copies of them.
    EXPECT_EQ(batGetRuleWindows()->resultRules[0], batGetRule0());
    EXPECT_EQ(batGetRuleWindows()->resultRules[1], batGetRule1());
    // The results wait for OK (or 600 frames): a click on the OK button.
    ASSERT_NE(batGetScreenData()->okButton.window, nullptr);
    // The press is held at the OK button's place until the windows have closed, then released so
    // that it is not still down in the dice phase.
    pressAt(80, 512);
    ASSERT_TRUE(host.runUntil([] { return batGetRuleWindows()->results[0] == nullptr; }, 10));
    release();
    ASSERT_TRUE(host.runUntil([] { return inState(batProcDice); }, 2000));
}

TEST_F(BattleFlowTest, AnItemFiresItsAbilityAndTheSamePlayerActsAgain)
{
    setUpTry();
    // Two are owned so that one is left after the use. The refusal at the end of the test then
    // comes from the use in this turn and not from an empty stock.
    ASSERT_TRUE(dbAddOwnedCount(kItemId, 2));
    ASSERT_EQ(dbItemSetPut(dbGetItemSet(), 0, kItemId), kItemSetOk);
    ASSERT_TRUE(dbSetSystemFlagOn(211)); // battle items are offered
    testsupport::HeadlessBattleHost host(3);
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.runUntil(inHumanTurn, 20000));
    int loops = 1;
    const std::uint32_t turn = batGetTurnNumber();
    const int mana = batGetMana(batGetStatus0());
    for (int i = 0; i < 20; ++i)
        step(host);
    clickButton(host, batGetScreenData()->items.button);
    ASSERT_NE(batGetScreenData()->items.rows[0], nullptr) << "the item list";
    // While the list is open the battle is not in the human's command phase; this is how the test
    // tells an opened list from an ignored click.
    EXPECT_FALSE(inHumanTurn());
    padPress(host, vxPadDecideMask); // the item of slot 0
    EXPECT_EQ(batGetScreenData()->items.rows[0], nullptr) << "the list gives way to the question";
    answerBox(host, false);
    for (int i = 0; i < 3; ++i)
        step(host);
    ASSERT_NE(batGetScreenData()->items.rows[0], nullptr) << "no: back at the list";
    padPress(host, vxPadDecideMask);
    answerBox(host, true);
    ASSERT_TRUE(host.runUntil([] { return batGetPlayEvent()->kind == kPlayEventItem; }, 10));
    EXPECT_EQ(batGetPlayEvent()->value, kItemId);
    EXPECT_EQ(dbGetOwnedEntry(kItemId)->count, 1) << "one of the item used";
    EXPECT_TRUE(batIsItemButtonLit());
    ASSERT_TRUE(runCounting(host, inHumanTurn, 5000, &loops));
    // The item gives 3 mana, held at a limit of 25: from 10 the result is 13, from 24 it is 25 and
    // not 27.
    EXPECT_EQ(batGetMana(batGetStatus0()), std::min(mana + 3, 25));
    EXPECT_EQ(batGetCurrentPlayer(), 0u) << "the same player again";
    EXPECT_EQ(batGetTurnNumber(), turn);
    // The command phase was entered a second time while player and turn number stayed the same, so
    // the item led back to it without ending the turn.
    EXPECT_EQ(loops, 2);
    // Once used in a turn the item button refuses.
    for (int i = 0; i < 20; ++i)
        step(host);
    clickButton(host, batGetScreenData()->items.button);
    EXPECT_TRUE(inHumanTurn());
    EXPECT_EQ(batGetScreenData()->items.rows[0], nullptr);
}

TEST_F(BattleFlowTest, ASurrenderEndsWithText10AndTheResultScreenWaits2400Frames)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.runUntil(inHumanTurn, 20000));
    // This button opens the question and does not surrender by itself. The answer no comes first
    // to show that the battle can go on and the question can be asked again.
    padPress(host, 0x10);
    answerBox(host, false);
    step(host);
    EXPECT_TRUE(inHumanTurn()) << "no: the turn goes on";
    padPress(host, 0x10);
    answerBox(host, true);
    ASSERT_TRUE(host.runUntil([] { return inState(batProcResultWait); }, 5000));
    EXPECT_EQ(batGetResultCode(), kBattleResultDecided);
    EXPECT_EQ(batGetResultReason(), 1u);
    EXPECT_EQ(batIsPlayer0Lost(), 1u);
    // Decided, lost and reason 1 select text 10 and jingle 29, the same row that the table test
    // below checks without playing a battle.
    EXPECT_EQ(batEndTextNumber(), 10);
    EXPECT_EQ(batEndJingle(), 29);
    EXPECT_NE(batGetResultWindows()->money, nullptr) << "the result windows";
    EXPECT_NE(batGetScreenData()->okButton.window, nullptr) << "the next button";
    // The mask leaves the two backdrop bits, so other view flags do not matter, and the comparison
    // asks for both bits where a plain test for non-zero would accept one.
    const std::uint32_t backdrops = batGetFieldView()->flags & (kFieldViewCaptureBackdrop | kFieldViewResultBackdrop);
    EXPECT_EQ(backdrops, kFieldViewCaptureBackdrop | kFieldViewResultBackdrop)
        << "the result picture stands behind the windows, over the captured screen";
    int frames = 0;
    // The bound of 3000 lies above the expected 2400, so a screen that never goes on ends the loop
    // with a wrong count instead of hanging the test.
    while (inState(batProcResultWait) && frames < 3000) {
        host.frame();
        ++frames;
    }
    EXPECT_EQ(frames, kResultWaitFrames) << "left alone, the result screen goes on by itself";
    ASSERT_TRUE(host.runUntilEnd(2000));
    // The battle data is gone once the host has ended, so pointers taken from it earlier must not
    // be used after this.
    EXPECT_EQ(batGetMainData(), nullptr);
}

// Rule bytes are stored unsigned but count as signed: -5 is kept as 251 and still means less than
// nothing. Life and starting mana end up between 0 and 99, so 120 becomes 99 and -5 becomes 0.
TEST_F(BattleFlowTest, AStatusKeepsItsRangesWhateverTheRuleHolds)
{
    BattleRule rule = batPlayerDefaultRule();
    rule.bytes[0] = 120;                            // life
    rule.bytes[1] = static_cast<std::uint8_t>(-5);  // starting mana
    rule.bytes[2] = 127;                            // maximum mana
    batStoreRule(batGetPlayerData(1), &rule);
    batInitStatus(batGetStatus1(), 1);
    EXPECT_EQ(batGetLife(batGetStatus1()), 99);
    EXPECT_EQ(batGetMana(batGetStatus1()), 0);
    // Writing into the stored rule goes around batStoreRule, so the limits have to hold in
    // batInitStatus itself. Here -7 gives life 0 and 120 gives mana 99.
    batGetRule1()->bytes[0] = static_cast<std::uint8_t>(-7); // as a rule choice may store it
    batGetRule1()->bytes[1] = 120;
    batInitStatus(batGetStatus1(), 1);
    EXPECT_EQ(batGetLife(batGetStatus1()), 0);
    EXPECT_EQ(batGetMana(batGetStatus1()), 99);
}

TEST_F(BattleFlowTest, TheEndTextAndJingleTable)
{
    struct Case {
        std::uint32_t code, lost, reason, flag3;
        int text, jingle;
    };
    // The columns are code, lost, reason, flag 3, text and jingle. Both rows with code 2 give 18
    // and 29 though their other inputs differ. With code 1 a loss plays 29 and a win 28, and for
    // reason 3 the flag changes the text: 16 instead of 11 after a loss, 17 instead of 14 after a
    // win.
    const Case cases[] = {
        {2, 1, 1, 0, 18, 29}, {2, 0, 3, 1, 18, 29}, {1, 1, 1, 0, 10, 29}, {1, 1, 2, 0, 12, 29},
        {1, 1, 3, 1, 16, 29}, {1, 1, 3, 0, 11, 29}, {1, 0, 1, 0, 13, 28}, {1, 0, 2, 0, 15, 28},
        {1, 0, 3, 1, 17, 28}, {1, 0, 3, 0, 14, 28},
    };
    for (const Case& c : cases) {
        batSetResultCode(c.code);
        batSetResultReason(c.reason);
        batSetPlayer0Lost(c.lost);
        // Flag 3 is bit 3 of player 0's rule flags, the value 8. The assignment also clears the
        // other bits, so nothing carries over from one row to the next.
        batGetRule0()->flags = c.flag3 != 0 ? 1u << 3 : 0u;
        EXPECT_EQ(batEndTextNumber(), c.text) << c.code << " " << c.lost << " " << c.reason << " " << c.flag3;
        EXPECT_EQ(batEndJingle(), c.jingle);
    }
}

TEST_F(BattleFlowTest, TheFieldPhasesRules)
{
    // March: the front unit of a row goes first and the rear one follows.
    BattleUnit* front = placeUnit(0, kFire1, 1, 0);
    // The rear unit stands directly behind the front one, so its way is free only once the front
    // unit has moved. Were the row taken from the rear, it would be blocked and stay at column 0.
    BattleUnit* rear = placeUnit(0, kFire1, 0, 0);
    EXPECT_FALSE(batMarchUnits()) << "units stand in the turn they entered";
    // Resetting the states lifts the mark of having just entered, which is what held both units in
    // the call before.
    batFieldResetUnitStates(batGetField0());
    EXPECT_TRUE(batMarchUnits());
    EXPECT_EQ(front->column, 2);
    EXPECT_EQ(rear->column, 1);
    // A march has to change the unit's column and the field's cells together; these checks catch a
    // field that still points to the old place.
    EXPECT_EQ(batGetOwnCellUnit(batGetField0(), 1, 0), rear);
    EXPECT_EQ(batGetOwnCellUnit(batGetField0(), 0, 0), nullptr);

    // Range 2 at column 3 reaches column 5 but not 6; column 6 attacks nobody.
    batDeleteMainData();
    startBattle();
    BattleUnit* archer = placeUnit(0, kFire2, 3, 1); // range 2
    // Player 1's columns run the other way, so own column 1 is 6 - 1 = 5. The archer at 3 with
    // range 2 reaches 3 + 2 = 5.
    BattleUnit* near = placeUnit(1, kFire1, 1, 1);   // combined (5, 1)
    EXPECT_TRUE(batPairAttackers());
    EXPECT_TRUE(batUnitWasAttacked(near));
    // The attack is noted on the unit that is struck: its attack word holds the archer's Atk, 20
    // for this card.
    EXPECT_EQ(batGetUnitAttackWord(near), batGetUnitAtk(archer));
    batRemoveUnit(near);
    // Own column 0 is combined column 6, three cells from the archer and one beyond its range. The
    // earlier target had to go first, or it would still be paired.
    placeUnit(1, kFire1, 0, 1); // combined (6, 1)
    EXPECT_FALSE(batPairAttackers());
    batFieldResetAttacks(batGetField0());
    // Both units stand at combined column 6 in the same row, so distance cannot be why nobody
    // attacks.
    placeUnit(0, kFire1, 6, 2);
    placeUnit(1, kFire1, 0, 2);
    EXPECT_FALSE(batPairAttackers()) << "a unit at column 6 has reached the castle";

    // Counter-attack: skill 1 strikes back unless the opponent's rule flag 7 is set.
    batDeleteMainData();
    startBattle();
    BattleUnit* attacker = placeUnit(0, kFire1, 3, 0);
    BattleUnit* striker = placeUnit(1, kFire1, 2, 0); // combined (4, 0)
    batAddUnitSkill(striker, kSkillCounter, kSkillPermanent);
    // The first attack has to be paired before a counter-attack can be, because it marks the
    // striker as attacked.
    ASSERT_TRUE(batPairAttackers());
    // Clearing player 0's field removes marks from the attacker alone; the striker keeps the one
    // it needs. When the attacker is found attacked at the end, that can come only from the
    // counter-attack.
    batFieldResetAttacks(batGetField0());
    // The bit sits in the rule of player 1, who owns the striker. The refused call must leave the
    // pairing as it was, since the same counter-attack succeeds once the flag is cleared.
    batGetRule1()->flags |= 1u << 7;
    EXPECT_FALSE(batPairCounterAttackers());
    batGetRule1()->flags = 0;
    EXPECT_TRUE(batPairCounterAttackers());
    EXPECT_TRUE(batUnitWasAttacked(attacker));
}

TEST_F(BattleFlowTest, HealersSkillsAndTheirCountdown)
{
    // A healer of Int 4 (type 3) heals the unit in front by at most its Int and loses as much.
    BattleUnit* healer = placeUnit(0, kFire2, 0, 0); // type 3, Int 8, reach 1
    healer->intLoss = 4;                             // Int 4 left
    BattleUnit* hurt = placeUnit(0, kFire1, 1, 0);
    // The hurt unit has 7 damage and the healer 4 Int left, so the smaller number counts: damage
    // falls to 7 - 4 = 3 and the healer's Int to 0.
    batAddUnitDamage(hurt, 7);
    EXPECT_TRUE(batSupportStep());
    EXPECT_EQ(batGetUnitDamage(hurt), 3);
    EXPECT_EQ(batGetUnitInt(healer), 0);
    // A negative amount takes damage away, so this brings the unit back to 0. With Int at 8 again
    // the false below comes from the lack of a target and not from a spent healer, and no Int is
    // used up.
    batAddUnitDamage(hurt, -3);
    healer->intLoss = 0;
    EXPECT_FALSE(batSupportStep()) << "nobody to heal";
    EXPECT_EQ(batGetUnitInt(healer), 8);

    // A skill of 2 turns goes after the second turn pair; 9999 stays.
    batAddUnitSkill(hurt, kSkillPoison, 2);
    batAddUnitSkill(hurt, kSkillHpRegen, kSkillPermanent);
    // The ability mark belongs to the player's status and not to a unit, but the same countdown
    // clears it.
    batGetStatus1()->abilityMark = 1;
    batCountDownSkills();
    EXPECT_EQ(batGetUnitSkillValue(hurt, 0), 1);
    EXPECT_EQ(batGetAbilityMark(batGetStatus1()), 0);
    batCountDownSkills();
    EXPECT_EQ(batGetUnitSkillType(hurt, 0), kSkillHpRegen) << "the permanent slot moved down";
    EXPECT_EQ(batGetUnitSkillValue(hurt, 0), kSkillPermanent);
    // Per-turn skills: poison 1 damage, unless the player's rule flag 7 is set.
    batAddUnitSkill(hurt, kSkillPoison, kSkillPermanent);
    batApplyTurnSkills();
    // Damage was 0 before, so poison's point has to be healed in the same pass. Regeneration
    // applied first would find nothing to heal, and 1 would be left.
    EXPECT_EQ(batGetUnitDamage(hurt), 0) << "poison and regeneration cancel";
    batGetRule0()->flags |= 1u << 7;
    batAddUnitDamage(hurt, 2);
    batApplyTurnSkills();
    EXPECT_EQ(batGetUnitDamage(hurt), 2);
}

TEST_F(BattleFlowTest, DrawsRefillOrEndTheBattle)
{
    // The battle's very first turn draws nothing.
    const BattleCardEntry card = entryOf(kFire1);
    batAddCard(batGetDeck0(), &card);
    // The deck holds a card, so the empty hand afterwards is due to the first turn and not to a
    // lack of cards.
    batDrawStep();
    EXPECT_EQ(batGetCardCount(batGetHand0()), 0);
    // Setting the half-turn directly makes this count as a later turn without playing one.
    batGetMainData()->header.halfTurn = 1;
    batDrawStep();
    EXPECT_EQ(batGetCardCount(batGetHand0()), 1);
    // An empty deck under flag 4: the discard pile comes back first.
    batAddCard(batGetDiscard0(), &card);
    batAddCard(batGetDiscard0(), &card);
    batGetRule0()->flags = 1u << 4;
    // The two discarded cards go back to the deck and one of them is drawn at once, which leaves 2
    // in the hand, 1 in the deck and 0 in the discard pile.
    batDrawStep();
    EXPECT_EQ(batGetCardCount(batGetHand0()), 2);
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 1);
    EXPECT_EQ(batGetCardCount(batGetDiscard0()), 0);
    EXPECT_FALSE(batIsBattleOver());
    // This draw takes the last card; the next one finds deck and discard pile both empty, so even
    // flag 4 has nothing to bring back and the battle ends.
    batDrawStep();
    batDrawStep();
    EXPECT_EQ(batGetResultCode(), kBattleResultDecided) << "nothing left: player 0 loses";
    EXPECT_EQ(batGetResultReason(), 3u);
    EXPECT_EQ(batIsPlayer0Lost(), 1u);
    EXPECT_EQ(batGetPlayEvent()->kind, kPlayEventByLife);
    // Under flag 3 the lives decide.
    batResetProgress();
    // The half-turn is set again after the reset, because a battle back at its first turn would
    // skip the draw and never reach the empty deck.
    batGetMainData()->header.halfTurn = 1;
    batGetRule0()->flags = 1u << 3;
    // Player 1's life is put below player 0's, so player 0 wins although it was the one who could
    // not draw. The reason stays 3, as without the flag.
    batGetStatus1()->life = 1;
    batDrawStep();
    EXPECT_EQ(batIsPlayer0Lost(), 0u);
    EXPECT_EQ(batGetResultReason(), 3u);
}

TEST_F(BattleFlowTest, TheHaltAndAPartWithoutABattle)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.runUntil(inHumanTurn, 20000));
    // A card is marked as dragged so that the halt comes in the middle of an action, with the
    // command windows open.
    batGetHandList()->dragged = 2;
    batSetNextProc(batGetMainData(), batProcHalt);
    ASSERT_TRUE(host.runUntilEnd(100)) << "the halted battle ends";
    // Closing windows still need frames of the window system after the battle has ended; counted
    // at once, some might still be in use.
    for (int frame = 0; frame < 20; ++frame)
        windowFrame();
    std::int32_t free = 0, used = 0, total = 0;
    wndPoolStats(&free, &used, &total);
    EXPECT_EQ(used, 0) << "every window of the battle screen was closed";

    // Part 39 without a battle starts nothing and hands back.
    EXPECT_FALSE(shiftBattlePart());
    EXPECT_FALSE(battlePartEntry(0, nullptr));
}

} // namespace
} // namespace battletest
