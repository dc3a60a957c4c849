// Card lists, the two shuffles, the combined field and the free searches.
#include <algorithm>
#include <vector>

#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace battletest {
namespace {

// A list of n cards whose ids are 1..n (index = position).
BattleCardList numberedList(int n)
{
    // The list starts zeroed, since an id of 0 marks an empty slot; that is also why the ids begin
    // at 1 and not at 0.
    BattleCardList list{};
    for (int i = 0; i < n; ++i) {
        const BattleCardEntry e{static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i), 0};
        batAddCard(&list, &e);
    }
    return list;
}

// Draws up to n cards and returns their ids in draw order. It stops early when the list runs out,
// so a caller may ask for more than is left, and it empties the list it is given.
std::vector<std::uint32_t> drawIds(BattleCardList& list, int n)
{
    std::vector<std::uint32_t> ids;
    BattleCardEntry out{};
    for (int i = 0; i < n && batDrawCard(&list, &out); ++i)
        ids.push_back(out.id);
    return ids;
}

TEST(BattleListTest, DrawsComeFromTheTopAndReturnsGoUnder)
{
    BattleCardList list = numberedList(40);
    // The top is the highest used index, so a numbered list is drawn from its largest id downward.
    EXPECT_EQ(drawIds(list, 5), (std::vector<std::uint32_t>{40, 39, 38, 37, 36}));
    EXPECT_EQ(batGetCardCount(&list), 35);
    // Five draws leave indices 0 to 34 in use; index 35 held card 36, the last one drawn.
    EXPECT_EQ(list.cards[35].id, 0u) << "a drawn entry is cleared";

    // A returned card is the last one drawn again.
    const BattleCardEntry back{99, 0, 0};
    EXPECT_TRUE(batReturnDeckCard(&list, &back, false));
    // The return goes in at index 0 and moves the other 35 cards up by one, so card 1 is now at
    // index 1 and the 36th draw reaches 99.
    EXPECT_EQ(list.cards[0].id, 99u);
    EXPECT_EQ(list.cards[1].id, 1u);
    EXPECT_EQ(drawIds(list, 36).back(), 99u);

    // A full list refuses a return and an add, unchanged.
    BattleCardList full = numberedList(40);
    EXPECT_FALSE(batReturnDeckCard(&full, &back, false));
    EXPECT_FALSE(batAddCard(&full, &back));
    EXPECT_EQ(full.cards[0].id, 1u);
    EXPECT_EQ(batGetCardCount(&full), 40);
    const BattleCardEntry empty{};
    BattleCardList few = numberedList(2);
    // The list has room here: the entry is refused because its id is 0.
    EXPECT_FALSE(batAddCard(&few, &empty));
    BattleCardEntry out{};
    BattleCardList none{};
    EXPECT_FALSE(batDrawCard(&none, &out));
    EXPECT_EQ(batGetCardCount(nullptr), 0);
}

TEST(BattleListTest, RemovalLeavesHolesUntilCompaction)
{
    BattleCardList list = numberedList(5);
    batRemoveCardAt(&list, 1);
    // The count drops to 4 while the cards stay where they were: 1, hole, 3, 4, 5. Index 4 still
    // holds card 5, but lookups are bounded by the count and cannot reach it until the list is
    // compacted.
    EXPECT_EQ(batGetCardCount(&list), 4);
    ASSERT_NE(batGetCardAt(&list, 1), nullptr);
    EXPECT_EQ(batGetCardAt(&list, 1)->id, 0u) << "a hole";
    EXPECT_EQ(batGetCardAt(&list, 4), nullptr) << "beyond the count";
    batRemoveCardAt(&list, 4); // not below the count: nothing
    EXPECT_EQ(batGetCardCount(&list), 4);

    // Taking a hole clears nothing and keeps the count.
    EXPECT_EQ(batTakeCardAt(&list, 1).id, 0u);
    EXPECT_EQ(batGetCardCount(&list), 4);
    EXPECT_EQ(batTakeCardAt(&list, 2).id, 3u);
    EXPECT_EQ(batGetCardCount(&list), 3);

    // Before this call the slots hold 1, hole, hole, 4, 5 with a count of 3. Compaction must
    // therefore look beyond the count, or cards 4 and 5 would be lost, and it must keep their
    // order.
    batCompactCards(&list);
    EXPECT_EQ(batGetCardCount(&list), 3);
    EXPECT_EQ(list.cards[0].id, 1u);
    EXPECT_EQ(list.cards[1].id, 4u);
    EXPECT_EQ(list.cards[2].id, 5u);
    EXPECT_EQ(list.cards[3].id, 0u);

    // A put is bounded by the 40 slots and not by the count, so index 39 is accepted in a list of
    // three cards.
    EXPECT_TRUE(batPutCardAt(&list, 39, &list.cards[0]));
    EXPECT_FALSE(batPutCardAt(&list, 40, &list.cards[0]));
    EXPECT_TRUE(batPutCardAt(&list, 39, nullptr));
    EXPECT_EQ(list.cards[39].id, 0u) << "a copy from null clears";
}

// The list tests above need nothing but their own lists; those from here on also use the battle
// record or the random generator.
class BattleCardsTest : public BattleTest {};

TEST_F(BattleCardsTest, AHandInsertGoesFirstAndStartsTheAnimation)
{
    startBattle();
    BattleCardList* hand = batGetHand0();
    *hand = numberedList(4);
    // The hole leaves 1, hole, 3, 4 with a count of 3. The insert has to close it as well as put
    // the new card first, which gives 77, 1, 3, 4 and a count of 4.
    batRemoveCardAt(hand, 1);
    const BattleCardEntry card{77, 0, 0};
    EXPECT_TRUE(batInsertHandCard(hand, &card));
    EXPECT_EQ(batGetCardCount(hand), 4);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(hand->cards[i].id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{77, 1, 3, 4}));
    EXPECT_EQ(batGetHandList()->insertIndex, 0);
    EXPECT_EQ(batGetHandList()->insertCounter, 8);
    // A full hand refuses the insert unchanged.
    *hand = numberedList(40);
    EXPECT_FALSE(batInsertHandCard(hand, &card));
    EXPECT_EQ(hand->cards[0].id, 1u);
}

TEST_F(BattleCardsTest, ThePlainShuffleKeepsEveryCard)
{
    BattleCardList list = numberedList(40);
    EXPECT_EQ(batShuffleCards(&list), 40);
    std::vector<std::uint32_t> ids;
    for (const BattleCardEntry& e : list.cards)
        ids.push_back(e.id);
    // The first two ids are folded into one number, which is unambiguous because ids stay below
    // 100; an untouched list would give 1 + 2 x 100 = 201.
    EXPECT_NE(ids[0] + ids[1] * 100, 1u + 200u) << "seed 69 moves the first cards";
    // Sorted, the ids must be exactly 1 to 40, which rules out both a lost card and a doubled one.
    std::sort(ids.begin(), ids.end());
    for (std::uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(ids[i], i + 1);
    BattleCardList one = numberedList(1);
    EXPECT_EQ(batShuffleCards(&one), 1);
    EXPECT_EQ(one.cards[0].id, 1u);
}

TEST_F(BattleCardsTest, TheOpeningKeepingShuffleDrawsTheFirstFiveInOrder)
{
    // The first five cards come back in their order for every list size,
    // including 5 to 8, where the outer pair swaps would overlap.
    for (int n : {5, 6, 7, 8, 9, 10, 11, 17, 40}) {
        BattleCardList list = numberedList(n);
        // Draws come from the top, but card 1 lies at the bottom, so cards 1 to 5 must end up
        // reversed at the top. With 7 cards, swapping index i with 6 - i five times would exchange
        // 2 and 4 twice and put them back.
        batShuffleKeepOpening(&list);
        EXPECT_EQ(batGetCardCount(&list), n);
        EXPECT_EQ(drawIds(list, 5), (std::vector<std::uint32_t>{1, 2, 3, 4, 5})) << n << " cards";
        // Asks for n although only n - 5 are left; drawIds stops at the empty list. What remains
        // must be 6 to n in some order.
        std::vector<std::uint32_t> rest = drawIds(list, n);
        std::sort(rest.begin(), rest.end());
        for (int i = 0; i < n - 5; ++i)
            EXPECT_EQ(rest[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i + 6)) << n << " cards";
    }
    // Below 11 cards no random value is drawn; 5 to 9 cards are reversed whole.
    mgsRandTestSeed(1);
    // The first value after seeding is noted, then the seed is set again. If the shuffle drew even
    // one value, the next call would return the second of the sequence instead.
    const int before = mgsRand();
    mgsRandTestSeed(1);
    BattleCardList seven = numberedList(7);
    batShuffleKeepOpening(&seven);
    EXPECT_EQ(mgsRand(), before);
    EXPECT_EQ(drawIds(seven, 7), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    // Four cards: the plain shuffle.
    BattleCardList four = numberedList(4);
    batShuffleKeepOpening(&four);
    // Only the count is checked, as the order of a plain shuffle depends on the random values.
    EXPECT_EQ(batGetCardCount(&four), 4);
}

TEST_F(BattleCardsTest, TheCombinedFieldReadsPlayerOneMirrored)
{
    startBattle();
    BattleUnit* far = placeUnit(1, kWater, 6, 1);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(batGetFieldUnit(0, 1), far) << "player 1's column 6 is combined column 0";
    EXPECT_EQ(batGetMirroredCellUnit(batGetField1(), 0, 1), far);
    EXPECT_EQ(batGetOwnCellUnit(batGetField1(), 6, 1), far);
    BattleUnit* near = placeUnit(0, kFire1, 0, 1);
    // Both units now stand on combined cell (0, 1). Player 0's unit hides player 1's from this
    // lookup, while each field still holds its own.
    EXPECT_EQ(batGetFieldUnit(0, 1), near) << "player 0's grid first";
    // Columns run from 0 to 6 and rows from 0 to 2. The first two lookups are outside that range,
    // the third is an empty cell inside it, and all answer null.
    EXPECT_EQ(batGetFieldUnit(7, 1), nullptr);
    EXPECT_EQ(batGetFieldUnit(0, 3), nullptr);
    EXPECT_EQ(batGetFieldUnit(3, 0), nullptr);
    EXPECT_FALSE(batSetFieldCell(batGetField0(), 7, 0, near));
    EXPECT_NE(near->state & kUnitEntered, 0u);

    // Far and near columns count a cell once for either player's unit.
    placeUnit(0, kFire3, 5, 2);
    placeUnit(1, kFire3, 1, 2); // combined column 5, row 2: the same cell
    placeUnit(1, kFire3, 2, 0); // combined column 4
    // Far: cell (5, 2), held by both players, counts once, and (4, 0) makes 2. Near: cell (0, 1),
    // also held by both, makes 1.
    EXPECT_EQ(batCountFarColumns(batGetField0(), batGetField1()), 2);
    EXPECT_EQ(batCountNearColumns(batGetField0(), batGetField1()), 1);

    // Clearing player 0's cell uncovers player 1's unit, which was never moved.
    batSetFieldCell(batGetField0(), 0, 1, nullptr);
    EXPECT_EQ(batGetFieldUnit(0, 1), far);
}

TEST_F(BattleCardsTest, FreeSearchesGoRoundAndStopWhereTheyBegan)
{
    startBattle();
    BattleField* field = batGetField0();
    field->freeIndex = 19;
    for (int i = 0; i < kBattleUnitCount; ++i) {
        BattleUnit* unit = batGetFreeUnit(field);
        ASSERT_NE(unit, nullptr);
        // Unit numbers start at 1 and the search wraps after 21: from index 19 the order is 20,
        // 21, 1, 2 and so on up to 19.
        EXPECT_EQ(unit->number, (19 + i) % 21 + 1);
        // The search only finds a unit and does not claim it; without this mark a unit could be
        // handed out twice.
        unit->flags |= kUnitInUse;
    }
    const std::int16_t before = field->freeIndex;
    EXPECT_EQ(batGetFreeUnit(field), nullptr);
    EXPECT_EQ(field->freeIndex, before);

    // Model slots: the index moves past the slot taken.
    BattleMainData* battle = batGetMainData();
    battle->modelSearch = 20;
    BattleUnitModel* slot = batGetFreeModelData();
    EXPECT_EQ(slot, &battle->models[20]);
    // Slot 20 is the last one, so the index moved past it wraps to 0.
    EXPECT_EQ(battle->modelSearch, 0);
    for (BattleUnitModel& m : battle->models)
        m.flags = kModelInUse;
    EXPECT_EQ(batGetFreeModelData(), nullptr);
    battle->models[3].flags = 0;
    EXPECT_EQ(batGetFreeModelData(), &battle->models[3]);
    EXPECT_EQ(battle->modelSearch, 4);
    for (BattleUnitModel& m : battle->models)
        m.flags = 0;
}

TEST_F(BattleCardsTest, FieldWideOperationsClearTheirBits)
{
    startBattle();
    BattleUnit* a = placeUnit(0, kFire1, 0, 0);
    BattleUnit* b = placeUnit(0, kFire2, 1, 0);
    // With all 16 bits set, each operation below can be seen to clear its own bits and leave the
    // others.
    a->state = 0xFFFF;
    a->attackWord = 9;
    a->bonus.atk = 4;
    b->state = kUnitAbilityTarget | kUnitWasAttacked;
    batFieldResetAttacks(batGetField0());
    EXPECT_EQ(a->state & kUnitWasAttacked, 0u);
    EXPECT_EQ(a->attackWord, 0);
    batFieldClearBonuses(batGetField0());
    EXPECT_EQ(a->state & (kUnitRaisedAtk | kUnitHealed), 0u);
    EXPECT_EQ(a->bonus.atk, 0);
    batFieldClearFlag12(batGetField0());
    // b began with two bits. The attack reset removed one and this call the other, so its state is
    // 0, while a still has bits that neither call touches.
    EXPECT_EQ(b->state, 0u);
    EXPECT_NE(a->state & kUnitDies, 0u);
    batFieldResetUnitStates(batGetField0());
    EXPECT_EQ(a->state, 0u);
}

} // namespace
} // namespace battletest
