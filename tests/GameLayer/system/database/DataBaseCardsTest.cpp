// Decks, battle items, owned counts, statistics, the player rank and the
// card sort lists.
#include "DataBaseFixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"

using namespace testsupport;
using dbtest::DataBaseTest;

namespace {

// Cards 1..n with ids 100000 + i; rarity, Mana and sort names as given.
Tables cards(const std::vector<CardPlan>& plans)
{
    // Row 0 is left blank so that card i sits in row i, which is what lets the tests use the key,
    // the row and the id minus 100000 interchangeably. The items follow the same pattern: 38 in
    // row 1 and 39 in row 2, of which just kind 4 is accepted in a battle item set.
    Tables t;
    t.cards.push_back(CardPlan{});
    t.cards.insert(t.cards.end(), plans.begin(), plans.end());
    t.items = {{}, {.id = 38, .kind = 4}, {.id = 39, .kind = 2}};
    return t;
}

// Param 7 is the Mana that the deck total and sort key 2 read.
CardPlan card(std::uint32_t i, std::uint8_t rarity, std::uint8_t mana = 0, std::string sortName = "")
{
    CardPlan c;
    c.key = i;
    c.id = 100000 + i;
    c.rarity = rarity;
    c.param[7] = mana;
    c.sortName = std::move(sortName);
    c.type = static_cast<std::uint8_t>(i % 5);
    return c;
}

// Walks the list in its sorted order and strips the id base, so expectations can be written as
// small card numbers.
std::vector<std::uint32_t> order(const DbSortList* list)
{
    std::vector<std::uint32_t> ids;
    for (const DbNode* n = dbCardSortListFirst(list); n != nullptr; n = dbCardSortListNext(list, n))
        ids.push_back(n->value - 100000);
    return ids;
}

} // namespace

TEST_F(DataBaseTest, DecksCountTheirCardsAndRefuseWhatBreaksTheirRules)
{
    std::vector<CardPlan> plans;
    for (std::uint32_t i = 1; i <= 40; ++i)
        plans.push_back(card(i, i <= 5 ? 1 : 3, 2));
    install(cards(plans));
    // Four of each are owned, one more than a deck accepts, so the fourth copy is refused by the
    // copy limit and not for lack of cards.
    for (std::uint32_t i = 1; i <= 40; ++i)
        dbAddOwnedCount(100000 + i, 4);
    const std::int32_t index = dbUseFreeDeck();
    DeckRecord* deck = dbGetDeckData(index);
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(dbDeckAddCard(deck, 100006), kDeckOk);
    EXPECT_EQ(dbDeckAddCard(deck, 100006), kDeckOk);
    EXPECT_EQ(dbDeckAddCard(deck, 100006), kDeckOk);
    EXPECT_EQ(dbDeckAddCard(deck, 100006), kDeckTooManyCopies);
    EXPECT_EQ(dbGetDeckCardCount(deck), 3u) << "unchanged";
    // Cards 1 to 5 have rarity 1 and a deck takes three of those. The fourth is refused although
    // no copy of it is in the deck.
    for (std::uint32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(dbDeckAddCard(deck, 100000 + i), kDeckOk);
    EXPECT_EQ(dbDeckAddCard(deck, 100004), kDeckTooManyRarity1);
    EXPECT_EQ(dbDeckAddCard(deck, 200000), kDeckNotOwned) << "no such card";
    // Entries run from 0 to 39, so 40 is out of range.
    EXPECT_EQ(dbDeckSetEntry(deck, 40, 100007), -1);
    // Three copies are already in the deck; writing the same id over itself must not count as a
    // fourth.
    EXPECT_EQ(dbDeckSetEntry(deck, 0, 100006), kDeckOk) << "the id it already holds";

    // The deck holds 6 cards here, so cards 7 to 29 bring it to 29, one short of complete.
    for (std::uint32_t i = 7; dbGetDeckCardCount(deck) < 29; ++i)
        ASSERT_EQ(dbDeckAddCard(deck, 100000 + i), kDeckOk);
    EXPECT_FALSE(deck->flags & kDeckComplete) << "29 cards";
    EXPECT_FALSE(dbSelectDeck(index));
    ASSERT_EQ(dbDeckAddCard(deck, 100035), kDeckOk);
    EXPECT_TRUE(deck->flags & kDeckComplete) << "30 cards";
    dbSetSystemParam(0, 0);
    dbGetSaveDataSystem()->selectedDeck = 5;
    EXPECT_TRUE(dbSelectDeck(index));
    EXPECT_EQ(dbGetCurrentDeckIndex(), index);
    EXPECT_EQ(dbGetDeckTotalMana(deck), 60u);
    EXPECT_EQ(dbGetDeckAverageRarity(deck), 3u) << "(3 x 1 + 27 x 3) / 30 = 2.8, half up";
    // Back to 29 cards, so the complete flag has to go again.
    dbDeckClearEntry(deck, 0);
    EXPECT_FALSE(deck->flags & kDeckComplete);

    // Second copies of cards 7 to 17 fill the 11 places left. The bound on i ends the loop if
    // cards are refused.
    for (std::uint32_t i = 7; dbGetDeckCardCount(deck) < 40 && i <= 40; ++i)
        dbDeckAddCard(deck, 100000 + i);
    ASSERT_EQ(dbGetDeckCardCount(deck), 40u);
    // Card 40 is owned and not yet in the deck, so the full deck is the one reason left to refuse
    // it.
    EXPECT_EQ(dbDeckAddCard(deck, 100040), kDeckFull);

    for (std::int32_t i = 0; i < kDeckCount; ++i)
        dbGetDeckData(i)->flags |= kDeckInUse;
    EXPECT_EQ(dbUseFreeDeck(), -1);
}

TEST_F(DataBaseTest, OwnedCountsMapCardsAndItemsToTheirOwnEntries)
{
    install(cards({card(1, 2), card(2, 2)}));
    OwnedEntry* first = dbGetOwnedEntry(100001);
    ASSERT_EQ(first, &dbGetSaveDataSystem()->owned[1]) << "a card's entry is its index";
    EXPECT_EQ(dbGetOwnedEntry(38), &dbGetSaveDataSystem()->owned[kOwnedItemFirst + 1]) << "an item's entry follows the cards";
    EXPECT_EQ(dbGetOwnedEntry(12345), nullptr);
    EXPECT_EQ(dbGetOwnedRoom(12345), 0);

    // The return value tells whether the card is newly owned. The count stops at 99 when 150 are
    // added and at 0 when 120 are taken from 99.
    EXPECT_TRUE(dbAddOwnedCount(100001, 150));
    EXPECT_EQ(first->count, 99);
    EXPECT_EQ(first->flags, 0x3) << "owned and new";
    EXPECT_FALSE(dbAddOwnedCount(100001, 1)) << "already owned";
    EXPECT_EQ(dbGetOwnedRoom(100001), 0);
    dbAddOwnedCount(100001, -120);
    EXPECT_EQ(first->count, 0);

    ItemSet* set = dbGetItemSet();
    dbItemSetInit(set);
    // Tried before any are owned; the same call succeeds once two have been added.
    EXPECT_EQ(dbItemSetPut(set, 0, 38), kItemSetNotOwned);
    dbAddOwnedCount(38, 2);
    dbAddOwnedCount(39, 1);
    EXPECT_EQ(dbItemSetPut(set, 0, 38), kItemSetOk);
    EXPECT_EQ(dbItemSetPut(set, 1, 38), kItemSetAlreadySet);
    // Item 39 is owned by now, so the refusal comes from its kind.
    EXPECT_EQ(dbItemSetPut(set, 1, 39), kItemSetNotBattleItem);
    EXPECT_EQ(dbItemSetPut(set, 7, 38), kItemSetRefused);
    EXPECT_EQ(dbItemSetPut(set, 1, 40), kItemSetRefused) << "no record";
    EXPECT_EQ(dbItemSetCount(set), 1u);
    dbItemSetRemove(set, 0);
    // Two were owned, and setting and then removing the item has cost one of them.
    EXPECT_EQ(dbGetOwnedEntry(38)->count, 1) << "one used";
    EXPECT_EQ(dbItemSetCount(set), 0u);
}

TEST_F(DataBaseTest, StatusStatisticsAndRank)
{
    EXPECT_NE(dbGetCardStatus(kCardStatusCount - 1), nullptr);
    EXPECT_EQ(dbGetCardStatus(kCardStatusCount), nullptr) << "the owned counts follow";
    EXPECT_EQ(dbGetCardStatus(-1), nullptr);
    // Six more than the cap of 9999, so the counter must stop and not run on.
    for (int i = 0; i < 10005; ++i)
        dbCardStatCountUp(511);
    EXPECT_EQ(dbGetCardStatUseCount(511), 9999);
    // 511 is the last valid number; counting up 512 has to be harmless.
    dbCardStatCountUp(512);
    EXPECT_EQ(dbGetCardStat(512), nullptr);
    // Returns the best value from before the call: 0 at first, then 50. The lower 40 does not
    // replace it.
    EXPECT_EQ(dbCardStatBest(3, 50), 0);
    EXPECT_EQ(dbCardStatBest(3, 40), 50);
    EXPECT_EQ(dbGetCardStatBest(3), 50);

    struct Rank {
        std::int32_t count;
        int rank;
    };
    // The counts sit on both sides of several rank limits: 3 and 4, 3333 and 3334, 5000 and 5001.
    // Zero and negative counts give rank 0.
    for (Rank r : {Rank{-4, 0}, Rank{0, 0}, Rank{1, 1}, Rank{3, 1}, Rank{4, 2}, Rank{200, 9}, Rank{3333, 15},
                   Rank{3334, 16}, Rank{5000, 18}, Rank{5001, 19}})
        EXPECT_EQ(dbRankOfCount(r.count), r.rank) << r.count;
    // The count is stored low byte first: 0x0D0D = 13 * 256 + 13 = 3341, which lies just above the
    // limit of 3334 for rank 16.
    dbGetPlayerRecord()[22] = 0x0D; // 3341
    dbGetPlayerRecord()[23] = 0x0D;
    EXPECT_EQ(dbPlayerRank(dbGetPlayerRecord(), 0), 16);
    dbSetSystemParam(7, 8);
    // With 1 as the second argument the count comes from system parameter 7, so no record is
    // needed; 8 gives rank 2.
    EXPECT_EQ(dbPlayerRank(nullptr, 1), 2);
    EXPECT_TRUE(dbIsLowRank());
}

TEST_F(DataBaseTest, TheProfileLivesInThePlayerRecordBesideTheRankCount)
{
    install(cards({card(1, 2, 5, "B")}));
    std::uint8_t* record = dbGetPlayerRecord();
    record[22] = 0x0D; // 3341
    record[23] = 0x0D;
    EXPECT_STREQ(dbProfileGetName(), "") << "a new save has no name";
    dbProfileSetName("A name of more than eighteen bytes");
    // Cut to 18 characters, so the bytes after the name keep their values.
    EXPECT_STREQ(dbProfileGetName(), "A name of more tha");
    dbProfileSetValue(-7);
    dbProfileSetHandSort(5);
    EXPECT_EQ(dbProfileGetValue(), -7);
    EXPECT_EQ(dbProfileGetHandSort(), 5);
    EXPECT_EQ(dbPlayerRank(record, 0), 16) << "the rank count is untouched";
    dbProfileClearName();
    EXPECT_STREQ(dbProfileGetName(), "");
    // Clearing the name leaves the other profile values alone.
    EXPECT_EQ(dbProfileGetValue(), -7);
    // A loaded save may fill the whole field: the name ends inside it.
    std::memset(record, 'x', kProfileNameSize);
    EXPECT_EQ(std::strlen(dbProfileGetName()), kProfileNameSize - 1);
    EXPECT_EQ(dbPlayerRank(record, 0), 16);
}

// The sort lists take table row 0 for an empty node: a deck holding that
// row's card keeps it through a sort, after the sorted cards, the empty
// entries last and cleared (the card once dropped out while the deck's count
// still named it).
TEST_F(DataBaseTest, ADeckHoldingTheFirstRowsCardKeepsItThroughASort)
{
    // Mana, rarity and names are chosen so that cards 1 to 3 have no ties under the keys used
    // here, and each order has one right answer.
    Tables t = cards({card(1, 2, 5, "B"), card(2, 1, 3, "AB"), card(3, 1, 9, "b")});
    t.cards[0] = card(9, 2, 1, "Z"); // a card in the first row, id 100009
    install(t);
    for (std::uint32_t id : {100001u, 100002u, 100003u, 100009u})
        dbAddOwnedCount(id, 2);
    DeckRecord* deck = dbGetDeckData(1);
    for (std::uint32_t id : {100001u, 100009u, 100003u, 100002u})
        ASSERT_GE(dbDeckAddCard(deck, id), 0) << id;
    // Row index 0 is also what an empty entry holds, so the card id is what tells the two apart.
    ASSERT_EQ(deck->entries[1].index, 0u);
    deck->entries[6].third = 7; // an empty entry's stray word
    // Reads the first six entries: the four cards and two empty ones after them.
    auto ids = [deck] {
        std::vector<std::uint32_t> out;
        for (const DeckEntry& e : deck->entries)
            out.push_back(e.cardId);
        out.resize(6);
        return out;
    };
    struct Case {
        int key, order;
        std::vector<std::uint32_t> expected;
    };
    // Order 1 is ascending and 0 descending; key 2 is Mana, 0 the card's own order and 9 the name.
    // Card 9 has the lowest Mana, 1, yet stays last in the ascending sort, because row 0 is kept
    // out of the sorting.
    const Case cases[] = {
        {2, 1, {100002, 100001, 100003, 100009, 0, 0}}, // Mana 3, 5, 9; then row 0
        {2, 0, {100003, 100001, 100002, 100009, 0, 0}},
        {0, 1, {100001, 100002, 100003, 100009, 0, 0}},
        {9, 0, {100003, 100001, 100002, 100009, 0, 0}},
    };
    for (const Case& c : cases) {
        dbSortDeckEntries(deck, c.key, c.order);
        EXPECT_EQ(ids(), c.expected) << "key " << c.key << " order " << c.order;
        EXPECT_EQ(deck->entries[3].index, 0u) << "row 0's card keeps its row";
        EXPECT_EQ(deck->entries[0].index, c.expected[0] - 100000) << "the others keep theirs";
        EXPECT_EQ(deck->entries[6].third, 0u) << "empty entries are cleared";
    }
    // With the list held elsewhere the deck stays as it is.
    ASSERT_TRUE(dbCardSortListBuild(dbGetCardSortList(3), 1));
    // List 3 is the one the deck sort works in. Had the sort run, Mana ascending would have given
    // 2, 1, 3, 9 in place of the last case's 3, 1, 2, 9.
    dbSortDeckEntries(deck, 2, 1);
    EXPECT_EQ(ids(), cases[3].expected);
    dbCardSortListFree(dbGetCardSortList(3));
}

TEST_F(DataBaseTest, SortListsOrderByTheChosenKeyAndResortCleanly)
{
    install(cards({card(1, 2, 5, "B"), card(2, 1, 3, "AB"), card(3, 1, 9, "b"), card(4, 3, 3, "A")}));
    ASSERT_TRUE(dbCardSortListBuildAll());
    EXPECT_FALSE(dbCardSortListBuild(dbGetCardSortList(1), 3)) << "already built";
    DbSortList* all = dbGetCardSortList(1);
    struct Case {
        int key, order;
        std::vector<std::uint32_t> expected;
    };
    // Ties follow the array order and not the order left by the sort before: descending rarity
    // leaves card 4 ahead of card 2, yet both have Mana 3 and the next case expects 2 before 4.
    const Case cases[] = {
        {1, 1, {2, 3, 1, 4}}, // rarity ascending, equal ones in array order
        {1, 0, {4, 1, 2, 3}},
        {2, 1, {2, 4, 1, 3}},
        {9, 1, {4, 2, 1, 3}}, // "A" < "AB" < "B" < "b"
        {0, 0, {4, 3, 2, 1}},
        {0, 1, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dbCardSortListSortAll(c.key, c.order));
        EXPECT_EQ(order(all), c.expected) << "key " << c.key << " order " << c.order;
    }
    dbCardSortListFreeAll();
    EXPECT_EQ(dbCardSortListFirstAll(), nullptr);

    DbSortList* free = dbGetCardSortList(0);
    // Room for two nodes. The refused unknown id must not use one up, or the second valid add
    // would fail.
    ASSERT_TRUE(dbCardSortListBuild(free, 2));
    EXPECT_FALSE(dbCardSortListAddCardId(free, 100099)) << "unknown id";
    EXPECT_TRUE(dbCardSortListAddCardId(free, 100003));
    EXPECT_TRUE(dbCardSortListAddIndex(free, 1));
    EXPECT_FALSE(dbCardSortListAddIndex(free, 2)) << "full";
    dbCardSortListFree(free);

    EXPECT_FALSE(dbCardSortListBuildOwned(0)) << "nothing owned";
    dbAddOwnedCount(100004, 1);
    // Five are owned, but the copy limit lets three into the deck.
    dbAddOwnedCount(100002, 5);
    DeckRecord* deck = dbGetDeckData(2);
    // False reports a deck short of 40 cards, not an untouched one: the record keeps the 4 cards
    // that were available.
    EXPECT_FALSE(dbAddDefaultDeck(9, 1)) << "filled without reaching 40";
    EXPECT_EQ(dbGetDeckCardCount(dbGetDeckData(0)), 4u) << "the first free record: one of card 4, three of card 2";
    EXPECT_EQ(dbGetDeckData(0)->entries[0].cardId, 100004u) << "sorted by name";
    dbDeckAddCard(deck, 100002);
    dbDeckAddCard(deck, 100004);
    // Both cards have Mana 3, so even a descending sort leaves them as added. By rarity, card 4
    // with 3 then passes card 2 with 1.
    dbSortDeckEntries(deck, 2, 0);
    EXPECT_EQ(deck->entries[0].cardId, 100002u);
    EXPECT_EQ(deck->entries[1].cardId, 100004u) << "equal Mana keeps the order";
    dbSortDeckEntries(deck, 1, 0);
    EXPECT_EQ(deck->entries[0].cardId, 100004u);
    EXPECT_EQ(deck->entries[2].cardId, 0u);
}
