// Playing cards: the mana rule, life, the aura chain, placement, fusion,
// playing at the cursor, playability, cell marks and the main-start message.
#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/ImageFields.h"

namespace battletest {
namespace {

// Plays cards through batPlayCardAtCursor on a started battle and checks what each play changes:
// mana, the aura chain, units, hand, discard pile and play event. The play takes its card from the
// dragged index and its cell from the cursor, which playAt sets beforehand. A successful play
// leaves a hole in the hand, so a run of plays compacts the hand between cards. Other tests write
// status fields directly to check mana and life limits, cell marks and a network message.
class BattlePlayTest : public BattleTest {
protected:
    void hold(int p, std::vector<std::uint32_t> rows)
    {
        BattleCardList* hand = batGetHandOf(p);
        *hand = BattleCardList{};
        for (std::uint32_t row : rows) {
            const BattleCardEntry e = entryOf(row);
            batAddCard(hand, &e);
        }
    }
    void cursor(int c, int r)
    {
        batGetFieldView()->cursorColumn = static_cast<std::int16_t>(c);
        batGetFieldView()->cursorRow = static_cast<std::int16_t>(r);
    }
    // The cell is given in the current player's own columns: for player 1, (2, 1) is combined (4,
    // 1), as the combined column is 6 minus the own one.
    bool playAt(int handIndex, int c, int r)
    {
        batGetHandList()->dragged = static_cast<std::int16_t>(handIndex);
        cursor(c, r);
        return batPlayCardAtCursor();
    }
    // Plays, then compacts the hand as the hand strip does after a play.
    bool playFirstAt(int c, int r)
    {
        const bool played = playAt(0, c, r);
        batCompactCards(batGetHandCurrent());
        return played;
    }
};

TEST_F(BattlePlayTest, ManaFollowsItsRule)
{
    startBattle();
    BattleStatus* s = batGetStatus0();
    struct Case {
        int mana, max;
        bool set;
        int value;
        int want;
    };
    const Case cases[] = {
        {24, 25, false, 3, 25},   // a chain bonus stops at the maximum
        {98, 120, false, 5, 99},  // a maximum above 99 still stops at 99
        {2, 25, false, -5, 0},    // never below 0
        {2, 25, true, 30, 25},    // a set value obeys the same rule
        {2, 25, true, -1, 0},
        {10, 25, false, 0, 10},
    };
    for (const Case& c : cases) {
        s->mana = static_cast<std::int8_t>(c.mana);
        s->maxMana = static_cast<std::int8_t>(c.max);
        if (c.set)
            batSetMana(s, c.value);
        else
            batAddMana(s, c.value);
        EXPECT_EQ(batGetMana(s), c.want) << c.mana << " + " << c.value;
    }
    s->mana = 5;
    s->maxMana = 25;
    batGainTurnMana(s);
    EXPECT_EQ(batGetMana(s), 8);

    // Life is held between 0 and 99, so 200 more stops at 99 and 150 less from there stops at 0.
    // batCheckLifeOut turns the 0 into a result, and after that batAddLife has no effect, so the
    // final +3 changes nothing.
    batAddLife(s, 200);
    EXPECT_EQ(batGetLife(s), 99);
    batAddLife(s, -150);
    EXPECT_EQ(batGetLife(s), 0);
    batCheckLifeOut(s);
    EXPECT_EQ(batGetResultCode(), 1u);
    EXPECT_EQ(batGetResultReason(), 2u);
    EXPECT_EQ(batIsPlayer0Lost(), 1u);
    batAddLife(s, 3);
    EXPECT_EQ(batGetLife(s), 0) << "no life changes once the battle is over";
}

TEST_F(BattlePlayTest, StatusStartsFromTheRuleAndKeepsTheAbilityMark)
{
    startBattle();
    BattleStatus* s = batGetStatus1();
    // Old values are written first, so the zeros below prove a reset. The ability mark is the one
    // of these four fields that has to survive.
    s->abilityMark = 3;
    s->lastAura = 2;
    s->smallChains = 4;
    s->manaShowFlag = 1;
    batInitStatus(s, 1);
    EXPECT_EQ(s->player, 1u);
    EXPECT_EQ(s->life, 4);
    EXPECT_EQ(s->startLife, 4);
    EXPECT_EQ(s->mana, 2);
    EXPECT_EQ(s->maxMana, 30);
    EXPECT_EQ(s->manaGain, 5);
    EXPECT_EQ(s->lastAura, 0);
    EXPECT_EQ(s->smallChains, 0);
    EXPECT_EQ(s->manaShowFlag, 0);
    EXPECT_EQ(batGetAbilityMark(s), 3);
}

// Mana runs 10 - 2 = 8, then 8 - 0 + 1 = 9, then 9 - 3 + 3 = 9, and the fourth card costs 0. The
// third card completes the chain and sets aura and count back to 0, which is why the fourth begins
// at 1.
TEST_F(BattlePlayTest, ThreeCardsOfOneAuraChainAndAFourthStartsAnew)
{
    startBattle();
    BattleStatus* s = batGetStatus0();
    s->mana = 10;
    // Card 1: Fire1 (cost 2) on (0, 0); card 2: Fire3 (cost 0) on (1, 0); card 3: Fire2 (cost 3) on (2, 0).
    hold(0, {kFire1, kFire3, kFire2, kFire3});
    ASSERT_TRUE(playFirstAt(0, 0));
    EXPECT_EQ(s->mana, 8);
    EXPECT_EQ(s->lastAura, 1);
    EXPECT_EQ(s->auraChain, 1);
    ASSERT_TRUE(playFirstAt(1, 0));
    EXPECT_EQ(s->mana, 9) << "the second card's +1";
    EXPECT_EQ(s->auraChain, 2);
    EXPECT_EQ(s->smallChains, 1);
    EXPECT_EQ(s->manaShowAmount, 1);
    EXPECT_EQ(s->manaShowFrames, 16);
    BattleUnit* first = batGetOwnCellUnit(batGetField0(), 0, 0);
    EXPECT_EQ(batGetUnitAtk(first), 10) << "no boost on the second card";
    ASSERT_TRUE(playFirstAt(2, 0));
    EXPECT_EQ(s->mana, 9) << "the third card's cost is paid before its +3";
    EXPECT_EQ(s->largeChains, 1);
    EXPECT_EQ(s->manaShowAmount, 3);
    // The boost is 1 Atk and 1 Hp for the units on the field. The third card's unit is already
    // placed when it comes, so the Atk of 20 from kFire2 reads 21.
    EXPECT_EQ(batGetUnitAtk(first), 11);
    EXPECT_EQ(batGetUnitHp(first), 11);
    EXPECT_EQ(batGetUnitAtk(batGetOwnCellUnit(batGetField0(), 2, 0)), 21) << "the third card's unit too";
    EXPECT_EQ(s->lastAura, 0);
    EXPECT_EQ(s->auraChain, 0);
    // A fourth card of the aura starts a chain of 1.
    ASSERT_TRUE(playFirstAt(0, 1));
    EXPECT_EQ(s->lastAura, 1);
    EXPECT_EQ(s->auraChain, 1);
    EXPECT_EQ(s->mana, 9);
    EXPECT_EQ(batGetCardCount(batGetHand0()), 0);

    // A different aura restarts the chain.
    batApplyAuraChain(s, dbGetCardRootData(kWater), batGetField0());
    EXPECT_EQ(s->lastAura, 2);
    EXPECT_EQ(s->auraChain, 1);

    // The boost gives two popups per unit: kind 5 at once and kind 7 after 16 frames.
    int fives = 0, sevens = 0;
    const BattlePopupPool* pool = batGetPopupPool();
    // The list runs between the sentinels head and tail. Three units stood on the field when the
    // boost came, hence three popups of each kind; the unit on (0, 1) came later.
    for (const BattlePopup* p = pool->head.next; p != &pool->tail; p = p->next) {
        fives += p->kind == 5 && p->value == 1 && p->delay == 0;
        sevens += p->kind == 7 && p->value == 1 && p->delay == 16;
    }
    EXPECT_EQ(fives, 3);
    EXPECT_EQ(sevens, 3);
}

// With 2 mana, index 0 costs 3 and cannot be paid, but kWater at 1 and kFire1 at 2 can. Their
// refusals therefore come from the cell or the race, not from the cost.
TEST_F(BattlePlayTest, PlacementAndFusionRefuseWithoutChangingAnything)
{
    startBattle();
    BattleStatus* s = batGetStatus0();
    s->mana = 2;
    hold(0, {kFire2, kWater, kFire1});
    // Cost 3 with mana 2: neither placement nor fusion.
    EXPECT_FALSE(playAt(0, 0, 0));
    BattleUnit* own = placeUnit(0, kFire1, 1, 1);
    EXPECT_FALSE(playAt(0, 1, 1));
    EXPECT_EQ(batGetCardCount(batGetHand0()), 3);
    EXPECT_EQ(s->mana, 2);
    // Column 3 takes no new unit.
    EXPECT_FALSE(playAt(1, 3, 1));
    // A different race does not fuse.
    EXPECT_FALSE(playAt(1, 1, 1));
    // A cell the opponent holds (its mirrored cell) takes nothing.
    placeUnit(1, kWater, 6, 2);
    EXPECT_FALSE(playAt(2, 0, 2));
    // Out of the field.
    EXPECT_FALSE(playAt(2, 7, 0));
    EXPECT_FALSE(playAt(2, 0, -1));
    EXPECT_EQ(batGetCardCount(batGetHand0()), 3);
    EXPECT_EQ(s->mana, 2);
    EXPECT_EQ(s->lastAura, 0);

    // Fusion of a same-race card: the card goes to the discard pile; a second fusion is refused.
    s->mana = 10;
    ASSERT_TRUE(playAt(2, 1, 1));
    EXPECT_EQ(batGetUnitFusionCount(own), 1);
    // Fusion adds the card's Atk of 10 to the unit's own 10, and its cost of 2 is taken from the
    // 10 mana.
    EXPECT_EQ(batGetUnitAtk(own), 20);
    EXPECT_EQ(batGetCardCount(batGetDiscard0()), 1);
    EXPECT_EQ(batGetDiscard0()->cards[0].id, 100001u);
    EXPECT_EQ(s->mana, 8);
    EXPECT_EQ(batGetPlayEvent()->kind, 2u);
    EXPECT_EQ(batGetPlayEvent()->unit, own);
    EXPECT_EQ(batGetCardCount(batGetHand0()), 2);
    EXPECT_EQ(batGetHand0()->cards[2].id, 0u) << "a hole until the hand is compacted";
    batCompactCards(batGetHand0());
    // Mana is filled up again so that the cost of 3 cannot be what refuses kFire2 here.
    s->mana = 10;
    EXPECT_FALSE(playAt(0, 1, 1)) << "one fusion a unit";

    // An own unit standing in column 4 is a fusion attempt, not a placement.
    BattleUnit* forward = placeUnit(0, kFire3, 4, 0);
    ASSERT_TRUE(playAt(0, 4, 0));
    EXPECT_EQ(batGetUnitFusionCount(forward), 1);
}

TEST_F(BattlePlayTest, APlacementBuildsAUnitOfTheCurrentPlayer)
{
    startBattle();
    batSetCurrentPlayer(1);
    BattleStatus* s = batGetStatus1();
    s->mana = 5;
    hold(1, {kWater});
    ASSERT_TRUE(playAt(0, 2, 1));
    BattleUnit* unit = batGetOwnCellUnit(batGetField1(), 2, 1);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(batIsUnitOfPlayer1(unit));
    EXPECT_EQ(unit->prevColumn, 2);
    EXPECT_NE(unit->state & kUnitEntered, 0u);
    EXPECT_EQ(batGetFieldUnit(4, 1), unit);
    EXPECT_EQ(s->mana, 4);
    EXPECT_EQ(batGetPlayEvent()->kind, 1u);
    EXPECT_EQ(batGetPlayEvent()->card, dbGetCardRootData(kWater));
    EXPECT_EQ(batGetCardCount(batGetHand1()), 0);

    // A card the table does not hold is refused before a unit is taken or mana paid.
    const BattleCardEntry missing{100009, 50, 0};
    batAddCard(batGetHand1(), &missing);
    // The play above left slot 0 empty; compacting moves the new card there, where playAt(0, ...)
    // looks for it.
    batCompactCards(batGetHand1());
    EXPECT_FALSE(playAt(0, 0, 0));
    EXPECT_EQ(batGetOwnCellUnit(batGetField1(), 0, 0), nullptr);
    EXPECT_EQ(s->mana, 4);
    // The kWater unit is the one record in use, so the refused play has taken none.
    int inUse = 0;
    for (const BattleUnit& u : batGetField1()->units)
        inUse += (u.flags & kUnitInUse) != 0;
    EXPECT_EQ(inUse, 1);
    // All 21 records in use: refused.
    for (BattleUnit& u : batGetField1()->units)
        u.flags |= kUnitInUse;
    const BattleCardEntry water = entryOf(kWater);
    batGetHand1()->cards[0] = water;
    EXPECT_FALSE(playAt(0, 0, 0));
    EXPECT_EQ(s->mana, 4);
}

TEST_F(BattlePlayTest, PlayabilityAndCellMarks)
{
    startBattle();
    BattleStatus* s = batGetStatus0();
    s->mana = 3;
    hold(0, {kFire2, kCostly, kWater, kFire1});
    BattleHandList* list = batGetHandList();
    struct Case {
        int index;
        std::uint32_t flags;
        bool playable;
    };
    // With 3 mana kFire2 at cost 3 is just playable. Bit 8 of the rule flags refuses it at the
    // same mana but leaves kWater playable, and index 5 is past the four cards held.
    const Case cases[] = {
        {0, 0, true}, {1, 0, false}, {2, 0, true}, {0, 1u << 8, false}, {2, 1u << 8, true}, {5, 0, false},
    };
    for (const Case& c : cases) {
        list->selected = static_cast<std::int16_t>(c.index);
        batGetRule0()->flags = c.flags;
        EXPECT_EQ(batIsSelectedCardPlayable(), c.playable) << c.index << " flags " << c.flags;
    }

    BattleUnit* fire = placeUnit(0, kFire1, 1, 0);
    placeUnit(1, kWater, 6, 2); // combined (0, 2)
    struct Mark {
        int dragged, c, r;
        std::uint32_t mark;
    };
    list->dragged = 0;
    // Mark 1 is a place for a new unit, 2 a fusion and 0 neither; kWater over the kFire1 unit
    // gives 0 because the races differ. The last row shows that the mark ignores cost: kCostly
    // gets 1 on a free cell, although batIsSelectedCardPlayable refuses it.
    const Mark marks[] = {
        {0, 0, 0, 1}, {0, 2, 2, 1}, {0, 3, 0, 0}, {0, 1, 0, 2}, {2, 1, 0, 0}, {0, 0, 2, 0}, {1, 0, 0, 1},
    };
    for (const Mark& m : marks) {
        list->dragged = static_cast<std::int16_t>(m.dragged);
        cursor(m.c, m.r);
        // 9 is none of the expected marks, so a call that wrote nothing would fail.
        batGetFieldView()->cellMark = 9;
        batUpdateCellMark();
        EXPECT_EQ(batGetFieldView()->cellMark, m.mark) << m.dragged << " at " << m.c << ", " << m.r;
    }
    fire->fusionCount = 1;
    list->dragged = 0;
    cursor(1, 0);
    batUpdateCellMark();
    EXPECT_EQ(batGetFieldView()->cellMark, 0u) << "a fused unit takes no more";
}

TEST_F(BattlePlayTest, TheMainStartMessageCarriesPlayerZerosCounts)
{
    startBattle();
    BattleStatus* s = batGetStatus0();
    s->mana = 7;
    s->lastAura = 2;
    s->auraChain = 1;
    hold(0, {kFire1, kWater});
    const BattleCardEntry e = entryOf(kFire1);
    for (int i = 0; i < 30; ++i)
        batAddCard(batGetDeck0(), &e);
    batAddCard(batGetDiscard0(), &e);
    std::uint8_t message[kNetMessageSize];
    // Filled with a non-zero byte first, so the zeros expected outside offsets 8 to 18 have to be
    // written by the call.
    std::memset(message, 0xAB, sizeof message);
    batFillMainStartMessage(message);
    EXPECT_EQ(image::get<std::uint32_t>(message, 8), 12u);
    // Bytes 13 to 18 are mana 7, last aura 2, chain 1, two hand cards, 30 deck cards and one
    // discarded card. The 3 in byte 12 is not set by this test.
    const std::uint8_t fields[7] = {3, 7, 2, 1, 2, 30, 1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(message[12 + i], fields[i]) << 12 + i;
    for (std::size_t i = 0; i < kNetMessageSize; ++i)
        if (i < 8 || i > 18) {
            EXPECT_EQ(message[i], 0) << i;
        }
    batClearNetMessage(message);
    EXPECT_EQ(message[12], 0);
}

} // namespace
} // namespace battletest
