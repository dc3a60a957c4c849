// Card-list abilities: the affected player, random, deck and player choices,
// the choice polls, each executor and the network opponent's hidden lists.
#include "AbilityFixture.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/window/Wnd.h"

namespace battletest {
namespace {

class AbilityCardsTest : public AbilityTest {
protected:
    static void fill(BattleCardList* list, std::initializer_list<std::uint32_t> rows)
    {
        *list = BattleCardList{};
        for (std::uint32_t row : rows) {
            const BattleCardEntry e = entryOf(row);
            batAddCard(list, &e);
        }
    }
    AbilityWork* cardWork(std::uint32_t type, std::int32_t p1, std::int32_t p2, std::uint32_t flags, int owner = 0)
    {
        return prepare(setAbility(abilityPlan(type, p1, p2, flags, 0)), owner, 0, 0);
    }
    // Where the running ability's text window stands (-1 when closed).
    static float abilityTextY()
    {
        float x = 0.0f, y = -1.0f;
        if (Wnd* text = batGetScreenData()->abilityName[1])
            wndGetPos(text, &x, &y);
        return y;
    }
    static std::string chosen(const AbilityWork* w)
    {
        std::string out;
        for (int i = 0; i < w->cardCount; ++i)
            out += (i != 0 ? " " : "") + std::to_string(w->cards[i]);
        return out;
    }
};

constexpr std::uint32_t kOwnHand = 0x4000 | 0x1, kOwnDiscard = 0x8000 | 0x1, kOwnDeck = 0x2000 | 0x1;

TEST_F(AbilityCardsTest, DeckTypes)
{
    // 312 beyond the deck draws the whole deck, each card first in the hand.
    fill(batGetDeck0(), {kFire1, kFire2, kWater});
    batAbilityExec(cardWork(312, 10, 0, kOwnDeck));
    EXPECT_EQ(idsOf(batGetHand0()), "100001 100002 200001");
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 0);
    // A negative count draws nothing.
    fill(batGetDeck0(), {kFire1});
    batAbilityExec(cardWork(312, -4, 0, kOwnDeck));
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 1);

    // 313: every card costing at most parameter 1, from the first entry on.
    fill(batGetDeck0(), {kFire1, kFire2, kWater, kCostly});
    fill(batGetHand0(), {});
    batAbilityExec(cardWork(313, 2, 0, kOwnDeck));
    EXPECT_EQ(idsOf(batGetHand0()), "200001 100001");
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 2);

    // 314: the top cards to the discard pile.
    fill(batGetDeck0(), {kFire1, kFire2, kWater});
    AbilityWork* work = cardWork(314, 2, 0, kOwnDeck);
    batProcAbiDeckSelectRandom(work);
    EXPECT_EQ(chosen(work), "200001 100002");
    batAbilityExec(work);
    EXPECT_EQ(idsOf(batGetDiscard0()), "200001 100002");
    EXPECT_EQ(idsOf(batGetDeck0()), "100001");
    // Without the deck flag nothing is chosen.
    work = cardWork(314, 2, 0, 0x1);
    batProcAbiDeckSelectRandom(work);
    EXPECT_EQ(work->cardCount, 0);
}

TEST_F(AbilityCardsTest, HandTypesAndTheAffectedPlayer)
{
    mgsRandTestSeed(5);
    // 304: two random hand cards to the discard pile.
    fill(batGetHand0(), {kFire1, kFire2, kWater, kFire3});
    fill(batGetDeck0(), {kCostly});
    AbilityWork* work = cardWork(304, 2, 0, kOwnHand);
    batProcAbiHandSelectRandom(work);
    ASSERT_EQ(work->cardCount, 2);
    batAbilityExec(work);
    EXPECT_EQ(batGetCardCount(batGetHand0()), 2);
    EXPECT_EQ(idsOf(batGetDiscard0()), chosen(work));

    // 305 on an empty hand chooses nothing and gives no mana either.
    fill(batGetHand0(), {});
    batGetStatus0()->mana = 3;
    work = cardWork(305, 1, 4, kOwnHand);
    EXPECT_FALSE(batProcAbiHandCreateSelect(work));
    batAbilityExec(work);
    EXPECT_EQ(batGetMana(batGetStatus0()), 3);
    // With a card (parameter 1 equal to the count: no window) the mana comes first.
    fill(batGetHand0(), {kWater});
    work = cardWork(305, 1, 4, kOwnHand);
    EXPECT_FALSE(batProcAbiHandCreateSelect(work));
    EXPECT_EQ(batGetHandList()->window, nullptr);
    batAbilityExec(work);
    EXPECT_EQ(batGetMana(batGetStatus0()), 7);
    EXPECT_EQ(batGetStatus0()->manaShowAmount, 4);
    EXPECT_EQ(idsOf(batGetDiscard0()).substr(idsOf(batGetDiscard0()).size() - 6), "200001");

    // 306: the chosen card goes under the deck, the top card comes to the hand.
    fill(batGetHand0(), {kFire1});
    fill(batGetDeck0(), {kFire2, kWater});
    work = cardWork(306, 1, 0, kOwnHand);
    batProcAbiHandSelectRandom(work);
    batAbilityExec(work);
    EXPECT_EQ(idsOf(batGetHand0()), "200001");
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 2);

    // Owner 1 with flag 0x1 changes player 1's lists; with 0x2 player 0's.
    fill(batGetHand0(), {kFire1});
    fill(batGetHand1(), {kWater});
    work = cardWork(307, 1, 0, kOwnHand, 1);
    batProcAbiHandSelectRandom(work);
    batAbilityExec(work);
    EXPECT_EQ(batGetCardCount(batGetHand1()), 0);
    EXPECT_EQ(batGetCardCount(batGetHand0()), 1);
    work = cardWork(307, 1, 0, 0x4000 | 0x2, 1);
    batProcAbiHandSelectRandom(work);
    batAbilityExec(work);
    EXPECT_EQ(batGetCardCount(batGetHand0()), 0);
    // Both side flags: no random choice.
    fill(batGetHand0(), {kFire1});
    work = cardWork(304, 1, 0, 0x4000 | 0x3);
    batProcAbiHandSelectRandom(work);
    EXPECT_EQ(work->cardCount, 0);
}

TEST_F(AbilityCardsTest, HandRedrawAndDiscardTypes)
{
    mgsRandTestSeed(9);
    // 308 on an empty hand leaves hand and deck as they were (no shuffle).
    fill(batGetDeck0(), {kFire1, kFire2, kWater, kFire3});
    const std::string deck = idsOf(batGetDeck0());
    batAbilityExec(cardWork(308, 0, 0, 0x1));
    EXPECT_EQ(idsOf(batGetDeck0()), deck);
    EXPECT_EQ(batGetCardCount(batGetHand0()), 0);
    // A hand of two is redrawn from the shuffled deck: two cards back, six in all.
    fill(batGetHand0(), {kCostly, kCostly});
    batAbilityExec(cardWork(308, 0, 0, 0x2, 1)); // owner 1 with flag 0x2: player 0's hand
    EXPECT_EQ(batGetCardCount(batGetHand0()), 2);
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 4);
    // Player 1's hand is never redrawn.
    fill(batGetHand1(), {kFire1});
    batAbilityExec(cardWork(308, 0, 0, 0x1, 1));
    EXPECT_EQ(idsOf(batGetHand1()), "100001");

    // 309: discard cards first into the hand; 310 and 311 into the deck.
    fill(batGetHand0(), {});
    fill(batGetDeck0(), {});
    fill(batGetDiscard0(), {kFire1, kFire2, kWater});
    AbilityWork* work = cardWork(309, 2, 0, kOwnDiscard);
    batProcAbiDiscardSelectRandom(work);
    ASSERT_EQ(work->cardCount, 2);
    batAbilityExec(work);
    EXPECT_EQ(batGetCardCount(batGetHand0()), 2);
    EXPECT_EQ(idsOf(batGetHand0()).substr(0, 6), std::to_string(work->cards[1]));
    EXPECT_EQ(batGetCardCount(batGetDiscard0()), 1);
    work = cardWork(311, 5, 0, kOwnDiscard);
    batProcAbiDiscardSelectRandom(work);
    batAbilityExec(work);
    EXPECT_EQ(batGetCardCount(batGetDiscard0()), 0);
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 1);
    // An id no longer in the pile is passed over.
    work->cardCount = 1;
    work->cards[0] = 999999;
    work->type = 310;
    batAbilityExec(work);
    EXPECT_EQ(batGetCardCount(batGetDeck0()), 1);
}

TEST_F(AbilityCardsTest, TheHandChoiceMarksUnmarksAndDecidesInListOrder)
{
    fill(batGetHand0(), {kFire1, kFire2, kWater, kFire3});
    AbilityWork* work = cardWork(305, 2, 0, kOwnHand);
    batOpenAbilityName(work->ability, 0);
    ASSERT_TRUE(batProcAbiHandCreateSelect(work));
    const BattleScreenData* screen = batGetScreenData();
    EXPECT_NE(batGetHandList()->window, nullptr);
    ASSERT_NE(screen->windows[kBatWndTime], nullptr);
    EXPECT_EQ(wndGetWork(screen->windows[kBatWndTime]), work);
    EXPECT_NE(screen->okButton.window, nullptr);
    EXPECT_EQ(abilityTextY(), 160.0f) << "the ability's text moves up";

    const std::uint8_t* marks = batGetHandList()->marks;
    EXPECT_FALSE(withChoice(kHandChooseCard, 3, [&] { return batAbilityChooseHandPoll(work); }));
    EXPECT_EQ(marks[3], 1);
    EXPECT_FALSE(withChoice(kHandChooseCard, 3, [&] { return batAbilityChooseHandPoll(work); }));
    EXPECT_EQ(marks[3], 0) << "a chosen card is unchosen";
    EXPECT_FALSE(withChoice(kHandChooseCard, 2, [&] { return batAbilityChooseHandPoll(work); }));
    EXPECT_FALSE(withChoice(kHandChooseCancel, 2, [&] { return batAbilityChooseHandPoll(work); }));
    EXPECT_EQ(work->cardCount, 0);
    EXPECT_FALSE(withChoice(kHandChooseCard, 3, [&] { return batAbilityChooseHandPoll(work); }));
    EXPECT_TRUE(withChoice(kHandChooseCard, 0, [&] { return batAbilityChooseHandPoll(work); }));
    EXPECT_EQ(chosen(work), "100001 100003") << "list order";
    EXPECT_EQ(batGetHandList()->window, nullptr);
    EXPECT_EQ(screen->windows[kBatWndTime], nullptr);
    EXPECT_EQ(screen->okButton.window, nullptr);
    EXPECT_EQ(abilityTextY(), 460.0f) << "and back down";
    batAbilityExec(work);
    EXPECT_EQ(idsOf(batGetHand0()), "100002 200001");
}

TEST_F(AbilityCardsTest, TheChoiceTimesOutOrTakesTheButtonAsARandomChoice)
{
    mgsRandTestSeed(2);
    fill(batGetHand0(), {kFire1, kFire2, kWater, kFire3});
    AbilityWork* work = cardWork(306, 2, 0, kOwnHand);
    ASSERT_TRUE(batProcAbiHandCreateSelect(work));
    int frames = 1;
    bool done = withChoice(kHandChooseCard, 1, [&] { return batAbilityChooseHandPoll(work); });
    while (!done && frames < 1000) {
        done = batAbilityChooseHandPoll(work);
        ++frames;
    }
    EXPECT_EQ(frames, 600);
    EXPECT_EQ(work->cardCount, 2) << "a random choice of parameter 1 cards, whatever was chosen";
    EXPECT_EQ(batGetHandList()->window, nullptr);

    work = cardWork(306, 3, 0, kOwnHand);
    ASSERT_TRUE(batProcAbiHandCreateSelect(work));
    EXPECT_FALSE(batAbilityChooseHandPoll(work)) << "the OK button is armed once nothing touches it";
    EXPECT_TRUE(withChoice(kHandChooseOk, 0, [&] { return batAbilityChooseHandPoll(work); }));
    EXPECT_EQ(work->cardCount, 3);
}

TEST_F(AbilityCardsTest, TheDiscardChoiceMarksPositionsOfTheWholePile)
{
    // A pile of 30: positions past the viewer's first 21 are chosen too.
    BattleCardList* pile = batGetDiscard0();
    *pile = BattleCardList{};
    for (int i = 0; i < 30; ++i) {
        const BattleCardEntry e = entryOf(static_cast<std::uint32_t>(i % 5));
        batAddCard(pile, &e);
    }
    AbilityWork* work = cardWork(310, 2, 0, kOwnDiscard);
    ASSERT_TRUE(batProcAbiDiscardCreateSelect(work));
    EXPECT_NE(batGetScreenData()->discardViewer.grid.window, nullptr);
    EXPECT_EQ(batGetScreenData()->discardViewer.mode & kDiscardViewerChoice, kDiscardViewerChoice);
    EXPECT_FALSE(withChoice(kDiscardChooseCard, 35, [&] { return batAbilityChooseDiscardPoll(work); }))
        << "past the pile the cursor stays on position 0, chosen";
    EXPECT_FALSE(withChoice(kDiscardChooseCard, 0, [&] { return batAbilityChooseDiscardPoll(work); }))
        << "and unchosen";
    EXPECT_FALSE(withChoice(kDiscardChooseCard, 27, [&] { return batAbilityChooseDiscardPoll(work); }));
    EXPECT_TRUE(withChoice(kDiscardChooseCard, 4, [&] { return batAbilityChooseDiscardPoll(work); }));
    EXPECT_EQ(chosen(work), "300001 200001") << "positions 4 and 27 in pile order";
    EXPECT_EQ(batGetScreenData()->discardViewer.grid.window, nullptr);

    // Parameter 1 equal to the pile's count: no window, the whole pile.
    fill(pile, {kFire1, kWater});
    work = cardWork(309, 2, 0, kOwnDiscard);
    EXPECT_FALSE(batProcAbiDiscardCreateSelect(work));
    EXPECT_EQ(work->cardCount, 2);
}

TEST_F(AbilityCardsTest, OnlyAHumanPlayerZeroChoosesAndNegativeCountsTakeNothing)
{
    fill(batGetHand0(), {kFire1, kFire2, kWater});
    fill(batGetHand1(), {kFire1, kFire2, kWater});
    // Player 1's list: random.
    AbilityWork* work = cardWork(305, 1, 0, 0x4000 | 0x2);
    EXPECT_FALSE(batProcAbiHandCreateSelect(work));
    EXPECT_EQ(work->cardCount, 1);
    // Player 0 under the computer's control: random as well.
    batSetController(batGetPlayerData(0), kBattleNpc);
    work = cardWork(305, 1, 0, kOwnHand);
    EXPECT_FALSE(batProcAbiHandCreateSelect(work));
    EXPECT_EQ(work->cardCount, 1);
    EXPECT_EQ(batGetHandList()->window, nullptr) << "no hand window was opened";
    batSetController(batGetPlayerData(0), kBattleHuman);
    for (std::int32_t p1 : {0, -1, -40}) {
        work = cardWork(305, p1, 0, kOwnHand);
        EXPECT_FALSE(batProcAbiHandCreateSelect(work)) << p1;
        EXPECT_EQ(work->cardCount, 0) << p1;
    }
}

TEST_F(AbilityCardsTest, ANetworkOpponentsCardsAreHiddenAndTakeNothing)
{
    batSetBattleKind(kBattleKindNetwork4, nullptr);
    fill(batGetHand1(), {kFire1, kFire2});
    fill(batGetDeck1(), {kWater});
    AbilityWork* work = cardWork(304, 2, 0, 0x4000 | 0x2);
    batProcAbiHandSelectRandom(work);
    EXPECT_TRUE(work->cardsHidden);
    EXPECT_EQ(work->cardCount, 0);
    work->cardCount = 2; // as if the mark had been a count
    batAbilityExec(work);
    EXPECT_EQ(batGetCardCount(batGetHand1()), 2);
    EXPECT_EQ(batGetCardCount(batGetDiscard1()), 0);
    work = cardWork(314, 1, 0, 0x2000 | 0x2);
    batProcAbiDeckSelectRandom(work);
    EXPECT_TRUE(work->cardsHidden);
    batAbilityExec(work);
    EXPECT_EQ(batGetCardCount(batGetDeck1()), 1);
}

} // namespace
} // namespace battletest
