// The card lists, deck checks, transforms and sales over fixture cards:
// what each builder lists and in which order, the counts a deck check
// answers, every limit of a transform with its message, and what a
// transform or a sale does to decks, owned counts and money.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer/cards/Utility/VxCardList.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseFixture.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayoutFixture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"

namespace {

// Card rows of the fixture.
enum : std::int32_t {
    // These values index the table that cardListTables fills, so their order has to match the
    // order of its card calls.
    kRowA = 1,      // race 1, rarity 5, voice 3; turns into B for 300
    kRowB = 2,      // race 1, rarity 4
    kRowC = 3,      // race 2, rarity 5; turns into D for 4 stones of kind 2
    kRowD = 4,      // race 2, rarity 1, C's picture, voice 3
    kRowLocked = 5, // card 301530, race 3, a leader's picture; turns into B; not for sale
    kRowF = 6,      // race 3, rarity 1, a leader's picture; turns into D
    kRowG = 7,      // race 3, rarity 2; turns into B at a cost past 2^31
    kRowCount = 8,
};
constexpr std::uint32_t kIdA = 100001, kIdB = 100002, kIdC = 200001, kIdD = 200002, kIdF = 300002, kIdG = 300003;

// Builds the small card table most tests here share. Cards are appended in the order of the row
// constants, so a card inserted in the middle would shift the rows after it and break the expected
// lists.
testsupport::Tables cardListTables()
{
    using testsupport::CardPlan;
    testsupport::Tables t;
    // The returned reference points into t.cards and may dangle after the next push_back, so a
    // card's extra fields have to be set before the next card is added.
    auto card = [&t](std::uint32_t id, std::uint8_t race, std::uint8_t rarity, std::uint32_t picture,
                     std::uint32_t voice) -> CardPlan& {
        CardPlan c;
        // The key is the table's size before the append: 0 for the blank first card, 1 for A, and
        // so on up to 7 for G.
        c.key = static_cast<std::uint32_t>(t.cards.size());
        c.id = id;
        c.race = race;
        c.rarity = rarity;
        c.picture = picture;
        c.voiceIndex = voice;
        c.type = 1;
        c.param = {10, 0, 0, 10, 1, 1, 1, 2};
        t.cards.push_back(c);
        return t.cards.back();
    };
    // A blank card takes row 0, so that the first real card lands on kRowA = 1.
    card(0, 0, 0, 0, 0);
    CardPlan& a = card(kIdA, 1, 5, 10010, 3);
    a.transformTarget = kIdB;
    a.transformCost = 300;
    card(kIdB, 1, 4, 10020, 4);
    CardPlan& c = card(kIdC, 2, 5, 20010, 5);
    c.transformTarget = kIdD;
    // Index 2 is the stone kind and 4 the price per copy, so 9 stones of that kind pay for two
    // transforms and 3 pay for none.
    c.bonusValues = {0, 0, 4, 0, 0};
    // D repeats C's picture and A's voice on purpose: one-per-picture lists drop it behind C, and
    // leaving out voice 3 drops it together with A.
    card(kIdD, 2, 1, 20010, 3);
    CardPlan& locked = card(kVxLockedTransformCard, 3, 2, 30151, 6);
    locked.transformTarget = kIdB;
    // This is the only card here with flags set; the sellable stock list and VxCardSell both
    // refuse it.
    locked.flags = 0x08;
    CardPlan& f = card(kIdF, 3, 1, 20151, 7);
    f.transformTarget = kIdD;
    CardPlan& g = card(kIdG, 3, 2, 30030, 8);
    g.transformTarget = kIdB;
    // Read as a signed 32-bit number this cost would be negative and look affordable; as
    // 2147483648 it is more than the 99999999 the limit test pays with.
    g.transformCost = 0x80000000u;
    // Each string spells its own number in brackets, so an expected message such as "<99>3<100>"
    // shows which strings were joined and which number went between them.
    std::map<int, std::string>& vx = t.strings[kDbStrVx];
    for (int n = 91; n <= 106; ++n)
        vx[n] = "<" + std::to_string(n) + ">";
    return t;
}

class VxCardList : public dbtest::DataBaseTest {
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        setUpWith(cardListTables());
        // Each sort key has its own direction flag. Tests that want descending order change the
        // flag of their key after this.
        for (int key = 0; key < 10; ++key)
            dbSetConfigFlag(key, 1); // ascending
        testsupport::TiLayoutPlan plan;
        testsupport::TiListPlan params;
        plan.part("List", 24).params = testsupport::tiListParams(params);
        plan.part("Item", testsupport::kTiGroupKind, 0);
        layout_ = std::make_unique<TiTestLayout>(plan, nullptr);
        // The item size given here is what lets items() read each item's data as a VxCardListItem.
        list = tiGetListControl(layout_->part("List"), 3001, sizeof(VxCardListItem));
        ASSERT_NE(list, nullptr);
    }

    // Owned counts and deck entries are addressed by card id, while the list and transform calls
    // take rows; this bridges the two.
    static std::uint32_t idOf(std::int32_t row) { return dbGetCardRootId(dbGetCardRootData(static_cast<std::uint32_t>(row))); }
    // Adds to the count instead of setting it, so a second call accumulates and a negative n takes
    // cards away.
    static void own(std::int32_t row, std::int32_t n) { dbAddOwnedCount(idOf(row), n); }
    static std::int32_t owned(std::int32_t row) { return dbGetOwnedEntry(idOf(row))->count; }
    // Deck 0 in use, holding the rows in entry order.
    static DeckRecord* deckOf(const std::vector<std::int32_t>& rows, std::int32_t deck = 0)
    {
        DeckRecord* record = dbGetDeckData(deck);
        // Clearing first removes what an earlier call left in the same deck; the in-use flag is
        // set afterwards. There is no bounds check, so rows must not be longer than the record's
        // entries.
        dbClearDeck(record);
        record->flags = kDeckInUse;
        for (std::size_t i = 0; i < rows.size(); ++i)
            dbSetDeckEntryCard(&record->entries[i], idOf(rows[i]));
        // The entries were written one at a time, so the record's card count is brought up to date
        // last. With no rows this leaves a deck that is in use and empty.
        dbDeckRecount(record);
        return record;
    }
    // {key, card, count} of every item in list order.
    std::vector<std::array<std::int32_t, 3>> items() const
    {
        std::vector<std::array<std::int32_t, 3>> out;
        for (TiListItem* item = tiListGetFirstItem(list); item != nullptr; item = item->next) {
            const auto* data = static_cast<const VxCardListItem*>(tiListGetItemData(list, item));
            out.push_back({item->key, data->card, data->count});
        }
        return out;
    }
    // Rows only, for tests where the order matters and the keys and counts do not.
    std::vector<std::int32_t> cards() const
    {
        std::vector<std::int32_t> out;
        for (const auto& item : items())
            out.push_back(item[1]);
        return out;
    }

    TiListControl* list = nullptr;

private:
    // Holds the layout whose part the list was made from, so it stays alive for the whole test
    // body.
    std::unique_ptr<TiTestLayout> layout_;
};

TEST_F(VxCardList, DeckChecksCountCardsAndRarities)
{
    // Three copies of A give both the card count of 3 and the rarity 5 count of 3; D alone has
    // rarity 1. A's target makes the deck transformable.
    deckOf({kRowA, kRowA, kRowD, kRowB, kRowA});
    EXPECT_EQ(VxDeckCountCard(0, kRowA), 3);
    EXPECT_EQ(VxDeckCountCard(0, kRowC), 0);
    EXPECT_EQ(VxDeckCountRarity(0, 5), 3);
    EXPECT_EQ(VxDeckCountRarity(0, 1), 1);
    EXPECT_EQ(VxDeckHasTransformable(0), 1);
    EXPECT_EQ(VxDeckCountCard(99, kRowA), 0) << "deck 99 counts nothing";
    EXPECT_EQ(VxDeckCountRarity(99, 5), 0);
    EXPECT_EQ(VxDeckHasTransformable(99), -1);
    EXPECT_EQ(VxDeckCountCard(-1, kRowA), -1) << "no record";

    // Neither B nor D has a transform target, so a filled deck answers -2, apart from the -1 of a
    // deck that is empty or out of range.
    deckOf({kRowB, kRowD}, 1);
    EXPECT_EQ(VxDeckHasTransformable(1), -2) << "nothing to transform";
    DeckRecord* empty = deckOf({}, 2);
    EXPECT_EQ(VxDeckCountCard(2, kRowA), -1) << "in use and empty";
    EXPECT_EQ(VxDeckHasTransformable(2), -1);
    // Only the flag changes on the same empty record, so the step from -1 to 0 shows that the
    // in-use test comes before the test for emptiness.
    empty->flags = 0;
    EXPECT_EQ(VxDeckCountCard(2, kRowA), 0) << "not in use";
    EXPECT_EQ(VxDeckCountRarity(2, 1), 0);
    // This deck does hold a transformable card, yet without the in-use flag it answers -2 like a
    // deck that has none.
    DeckRecord* unused = deckOf({kRowA}, 3);
    unused->flags = 0;
    EXPECT_EQ(VxDeckHasTransformable(3), -2);

    // The call is given no buffer size, so the array must have room for every distinct card of a
    // deck.
    VxDeckCardPair pairs[40] = {};
    // The last argument of the summary picks the sort key and this flag its direction: five
    // entries shrink to A three times at rarity 5, B at 4 and D at 1.
    dbSetConfigFlag(1, 0); // rarity, descending
    ASSERT_EQ(VxDeckCardSummary(0, pairs, 1), 3);
    EXPECT_EQ(pairs[0].card, kRowA);
    EXPECT_EQ(pairs[0].count, 3);
    EXPECT_EQ(pairs[1].card, kRowB);
    EXPECT_EQ(pairs[2].card, kRowD);
    EXPECT_EQ(VxDeckCardSummary(3, pairs, 0), 0) << "not in use";
    EXPECT_EQ(VxDeckCardSummary(99, pairs, 0), 0);
}

TEST_F(VxCardList, TheCardListListsHeldCardsByRaceModeAndPicture)
{
    for (std::int32_t row = kRowA; row < kRowCount; ++row)
        own(row, 1);
    own(kRowB, -1); // B is not held
    // Marks C as rubbed, which only the kVxCardListNotRubbed cases below take into account.
    dbSetCardStatusByte(dbGetCardStatus(kRowC), 1, 1);
    struct Case {
        const char* name;
        std::int32_t race;
        bool onePerPicture;
        std::int32_t mode;
        std::uint32_t voice;
        std::vector<std::int32_t> expected;
    };
    // In the last case D appears although it shares C's picture: C is rejected by the mode first,
    // and a rejected card does not use up its picture. Without that mode C comes first and D is
    // dropped.
    const Case cases[] = {
        {"every held card", 0, false, kVxCardListAll, 0, {kRowA, kRowC, kRowD, kRowLocked, kRowF, kRowG}},
        {"race 2", 2, false, kVxCardListAll, 0, {kRowC, kRowD}},
        {"one per picture", 0, true, kVxCardListAll, 0, {kRowA, kRowC, kRowLocked, kRowF, kRowG}},
        {"not voice 3 nor a leader", 0, false, kVxCardListNoVoice, 3, {kRowC, kRowG}},
        {"not rubbed", 0, false, kVxCardListNotRubbed, 0, {kRowA, kRowD, kRowLocked, kRowF, kRowG}},
        {"not rubbed, one per picture", 2, true, kVxCardListNotRubbed, 0, {kRowD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t n = VxCardListFill(list, 0, c.race, c.onePerPicture, c.mode, c.voice);
        EXPECT_EQ(cards(), c.expected);
        EXPECT_EQ(n, static_cast<std::int32_t>(c.expected.size()));
        // Keys are numbered after filtering and have no gaps, unlike those of the deck list.
        std::int32_t key = 0;
        for (const auto& item : items()) {
            EXPECT_EQ(item[0], key++) << "keys run from 0";
            EXPECT_EQ(item[2], 1);
        }
    }
    // The key's direction comes from its configuration flag.
    dbSetConfigFlag(0, 0);
    // B is held again, giving race 1 two cards; with key 0 now descending, B comes before A.
    own(kRowB, 1);
    VxCardListFill(list, 0, 1, false, kVxCardListAll, 0);
    EXPECT_EQ(cards(), (std::vector<std::int32_t>{kRowB, kRowA}));
    EXPECT_EQ(dbGetCardSortList(1)->nodes, nullptr) << "the sorted list is released";
}

// 3,000 cards whose sort names and rarities repeat: sorted by name or by
// rarity, up or down, the sort list runs by the value, and cards of equal
// value keep their row order in both directions; the card list shows the
// held ones (the first 800 rows can be held) in that order.
TEST_F(VxCardList, TheCardListSortsAFullTableByValueWithTiesInRowOrder)
{
    constexpr std::uint32_t kRows = 3000;
    // Repeated names create ties, and names differing only in case check the byte order, in which
    // "AB" comes before "Ab" and "Z9" before "a".
    const char* const names[] = {"B", "AB", "b", "A", "AB", "Z9", "a", "B", "Ab"};
    constexpr std::size_t kNameCount = std::size(names);
    testsupport::Tables t;
    t.cards.push_back(testsupport::CardPlan{});
    for (std::uint32_t row = 1; row < kRows; ++row) {
        testsupport::CardPlan c;
        c.key = row;
        // Ids stay unique but do not rise with the row: row 7 gets 800007 and row 8 gets 100008.
        // Ties broken by id instead of row would therefore show.
        c.id = 100000 * (1 + row % 8) + row;
        // 7 and 9 share no factor, so any nine rows in a run use all nine names: row 1 takes index
        // 7, row 2 index 5, row 3 index 3.
        c.sortName = names[(row * 7) % kNameCount];
        c.rarity = static_cast<std::uint8_t>(1 + (row * 5) % 4);
        t.cards.push_back(c);
    }
    // SetUp has already loaded the small table, so the core is released and created anew before
    // the large one goes in.
    dbCoreRelease();
    ASSERT_TRUE(dbCreateCore());
    setUpWith(t);
    for (std::int32_t row = 1; row < kOwnedCardEntries; ++row)
        own(row, 1);

    struct Case {
        std::int32_t key, order;
    };
    // Key 9 sorts by name and key 1 by rarity; order 1 is ascending and 0 descending.
    for (const Case c : {Case{9, 1}, Case{9, 0}, Case{1, 1}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " order " << c.order);
        // The expected order: by value (names as bytes), then by row.
        std::vector<std::int32_t> expected;
        for (std::int32_t row = 1; row < static_cast<std::int32_t>(kRows); ++row)
            expected.push_back(row);
        auto name = [&t](std::int32_t row) { return t.cards[static_cast<std::size_t>(row)].sortName; };
        auto rarity = [&t](std::int32_t row) { return t.cards[static_cast<std::size_t>(row)].rarity; };
        // Direction applies to the value only. Ties fall back to the lower row either way, so the
        // descending order is not the ascending one reversed.
        std::sort(expected.begin(), expected.end(), [&](std::int32_t a, std::int32_t b) {
            const int byValue = c.key == 9 ? name(a).compare(name(b)) : int{rarity(a)} - int{rarity(b)};
            if (byValue != 0)
                return c.order == 1 ? byValue < 0 : byValue > 0;
            return a < b;
        });
        ASSERT_TRUE(dbCardSortListBuildAll());
        ASSERT_TRUE(dbCardSortListSortAll(c.key, c.order));
        std::vector<std::int32_t> sorted;
        for (const DbNode* node = dbCardSortListFirstAll(); node != nullptr; node = dbCardSortListNextAll(node))
            sorted.push_back(static_cast<std::int32_t>(node->key));
        // The rows were copied out of the nodes above, so the comparison does not touch freed
        // nodes.
        dbCardSortListFreeAll();
        EXPECT_EQ(sorted, expected);

        // copy_if keeps the relative order, so the held rows are expected in the same sequence as
        // in the full sort.
        std::vector<std::int32_t> held;
        std::copy_if(expected.begin(), expected.end(), std::back_inserter(held),
                     [](std::int32_t row) { return row < kOwnedCardEntries; });
        // The sort call above takes its direction as an argument, whereas the fill reads it from
        // this flag; both must agree for the two results to match.
        dbSetConfigFlag(c.key, c.order);
        EXPECT_EQ(VxCardListFill(list, c.key, 0, false, kVxCardListAll, 0), kOwnedCardEntries - 1);
        EXPECT_EQ(cards(), held);
    }
}

TEST_F(VxCardList, TheDeckListGivesDistinctCardsAndHidesTheLockedCard)
{
    // The entries are deliberately out of order and A appears twice, so sorting and merging both
    // show in the result.
    deckOf({kRowA, kRowLocked, kRowB, kRowA, kRowC});
    dbSetSystemParam(11, 0);
    struct Case {
        std::uint32_t flags;
        std::vector<std::array<std::int32_t, 3>> expected;
    };
    // Keys number the distinct cards before the flags filter them. When B is left out, C keeps key
    // 2 and the locked card key 3, so a key is not the item's position in the list.
    const Case cases[] = {
        {0, {{0, kRowA, 2}, {1, kRowB, 1}, {2, kRowC, 1}, {3, kRowLocked, 1}}},
        {kVxListTransformable, {{0, kRowA, 2}, {2, kRowC, 1}, {3, kRowLocked, 1}}},
        {kVxListHideLocked, {{0, kRowA, 2}, {1, kRowB, 1}, {2, kRowC, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(VxDeckListFill(c.flags, list, 0, 0), 4) << "the answer counts what was left out";
        EXPECT_EQ(items(), c.expected);
    }
    dbSetSystemParam(11, 1);
    VxDeckListFill(kVxListHideLocked, list, 0, 0);
    EXPECT_EQ(items().size(), 4u) << "parameter 11 unlocks it";
    // The list still holds four items from the call before, so this also checks that a deck out of
    // range empties it.
    EXPECT_EQ(VxDeckListFill(0, list, 99, 0), 0);
    EXPECT_TRUE(items().empty());
}

TEST_F(VxCardList, TheStockListGivesOwnedCountsByFlags)
{
    EXPECT_EQ(VxStockListFill(0, list, 0, 0), 0) << "nothing held";
    own(kRowA, 4);
    own(kRowD, 2);
    own(kRowLocked, 7);
    dbSetSystemParam(11, 0);
    struct Case {
        std::uint32_t flags;
        std::int32_t race;
        std::vector<std::array<std::int32_t, 3>> expected;
    };
    // Here the key is the card's row, and the answer counts only what is listed, unlike the deck
    // list's. kVxListSellable drops the locked card without kVxListHideLocked.
    const Case cases[] = {
        {0, 0, {{kRowA, kRowA, 4}, {kRowD, kRowD, 2}, {kRowLocked, kRowLocked, 7}}},
        {0, 2, {{kRowD, kRowD, 2}}},
        {kVxListTransformable, 0, {{kRowA, kRowA, 4}, {kRowLocked, kRowLocked, 7}}},
        {kVxListTransformable | kVxListHideLocked, 0, {{kRowA, kRowA, 4}}},
        {kVxListSellable, 0, {{kRowA, kRowA, 4}, {kRowD, kRowD, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(VxStockListFill(c.flags, list, 0, c.race), static_cast<std::int32_t>(c.expected.size()));
        EXPECT_EQ(items(), c.expected);
    }
    EXPECT_EQ(dbGetCardSortList(2)->nodes, nullptr);
}

TEST_F(VxCardList, EachTransformLimitAnswersWithItsMessage)
{
    struct Case {
        const char* name;
        std::int32_t card;
        std::vector<std::int32_t> deck; // empty: out of the stock
        std::int32_t owned;             // of the card (stock)
        std::int32_t currency;
        std::array<std::int32_t, 5> stones;
        std::int32_t targetOwned;
        std::int32_t expected;
        std::string message;
    };
    const std::vector<std::int32_t> fiveA = {kRowA, kRowA, kRowA, kRowA, kRowA};
    // Each case keeps the other limits out of the way. With five copies of A, 1000 / 300 = 3 is
    // the limit and gives <92>; with two copies the same money suffices and the message is empty.
    // 40 stones pay for ten transforms, leaving the three-card rarity limit to decide.
    const Case cases[] = {
        {"no target", kRowB, {}, 5, 1000, {}, 0, -1, "<91>"},
        {"1000 buys 3 at 300", kRowA, fiveA, 0, 1000, {}, 0, 3, "<92>"},
        {"nothing to pay with", kRowA, fiveA, 0, 299, {}, 0, -2, "<93>"},
        {"enough of everything", kRowA, {kRowA, kRowA}, 0, 1000, {}, 0, 2, ""},
        {"a cost past 2^31 in 64 bits", kRowG, {}, 2, 99999999, {}, 0, -2, "<93>"},
        {"3 stones of a cost of 4", kRowC, {}, 5, 100, {0, 0, 3, 0, 0}, 0, -4, "<94>"},
        {"9 stones buy 2", kRowC, {}, 5, 100, {0, 0, 9, 0, 0}, 0, 2, "<95>"},
        {"target room 2", kRowA, {}, 5, 100000, {}, 97, 2, "<97>"},
        {"target full", kRowA, {}, 5, 100000, {}, 99, -3, "<98>"},
        {"two copies of the target", kRowA, {kRowA, kRowA, kRowA, kRowB, kRowB}, 0, 100000, {}, 0, 1,
         "<99>3<100>"},
        {"three copies of the target", kRowA, {kRowA, kRowB, kRowB, kRowB}, 0, 100000, {}, 0, -5, "<101>3<102>"},
        {"rarity 1 room for 1", kRowC, {kRowC, kRowC, kRowF, kRowF}, 0, 100, {0, 0, 40, 0, 0}, 0, 1,
         "<103>3<104>"},
        {"three rarity-1 cards", kRowC, {kRowC, kRowF, kRowF, kRowF}, 0, 100, {0, 0, 40, 0, 0}, 0, -6,
         "<105>3<106>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the save data for each case, because the currency, stones and cards below are
        // added to what is there, not set.
        dbInitSaveDataSystem();
        dbAddRubp(c.currency);
        for (int stone = 0; stone < 5; ++stone)
            dbAddStone(stone, c.stones[static_cast<std::size_t>(stone)]);
        own(c.card, c.owned);
        // For the card without a target the added count is 0.
        dbAddOwnedCount(dbGetCardRootTransformTarget(dbGetCardRootData(static_cast<std::uint32_t>(c.card))),
                        c.targetOwned);
        std::int32_t deck = -1;
        if (!c.deck.empty()) {
            deckOf(c.deck);
            deck = 0;
        }
        // The old text must be replaced in every case, including the one that expects an empty
        // message.
        char message[64] = "stale";
        EXPECT_EQ(VxTransformLimit(c.card, deck, message, sizeof message), c.expected);
        EXPECT_EQ(std::string(message), c.message);
    }
    EXPECT_EQ(VxTransformLimit(kRowB, -1, nullptr, 0), -1) << "no message wanted";
}

TEST_F(VxCardList, ATransformRewritesTheDeckOrMovesTheStock)
{
    // Entries are rewritten from the front: the two transforms hit positions 0 and 2, skip B at 1
    // and stop before 3. B's count goes from 1 to 3 while the deck stays at four cards.
    DeckRecord* deck = deckOf({kRowA, kRowB, kRowA, kRowA});
    ASSERT_EQ(VxDeckTransform(kRowA, 0, 2), 1);
    EXPECT_EQ(dbGetDeckCardId(deck, 0), kIdB);
    EXPECT_EQ(dbGetDeckCardIndex(deck, 0), static_cast<std::uint32_t>(kRowB)) << "the row index goes with the id";
    EXPECT_EQ(dbGetDeckCardIndex(deck, 2), static_cast<std::uint32_t>(kRowB));
    EXPECT_EQ(dbGetDeckCardId(deck, 3), kIdA) << "only two";
    EXPECT_EQ(dbGetDeckCardCount(deck), 4u);
    EXPECT_EQ(VxDeckCountCard(0, kRowB), 3);
    EXPECT_EQ(VxDeckTransform(kRowB, 0, 1), -1) << "no target";
    EXPECT_EQ(VxDeckTransform(kRowA, 99, 1), -1);
    deck->flags = 0;
    EXPECT_EQ(VxDeckTransform(kRowA, 0, 1), -1) << "not in use";

    own(kRowA, 5);
    own(kRowB, 1);
    // Three cards move from one count to the other: A 5 - 3 = 2, B 1 + 3 = 4.
    ASSERT_EQ(VxStockTransform(kRowA, 3), 1);
    EXPECT_EQ(owned(kRowA), 2);
    EXPECT_EQ(owned(kRowB), 4);
    // Nine are asked for with two held, so only two move and B ends at 4 + 2 = 6. The call still
    // answers 1.
    ASSERT_EQ(VxStockTransform(kRowA, 9), 1);
    EXPECT_EQ(owned(kRowA), 0) << "no more than are held";
    EXPECT_EQ(owned(kRowB), 6);
    EXPECT_EQ(VxStockTransform(kRowB, 1), -1);
    EXPECT_EQ(VxStockTransform(99, 1), -1);
}

TEST_F(VxCardList, ASaleTakesTheSoldCardsOffOnce)
{
    own(kRowA, 3);
    // Payments are checked against the starting balance, so the test does not depend on its value.
    const std::int32_t money = dbGetMoney();
    const std::int32_t price = dbCardValue(dbGetCardRootData(kRowA));
    // With a price of 0 the money checks below would pass whatever was paid.
    ASSERT_GT(price, 0);
    ASSERT_EQ(VxCardSell(kRowA, 2), 1);
    EXPECT_EQ(dbGetMoney(), money + 2 * price);
    EXPECT_EQ(owned(kRowA), 1);
    // One copy is left, so asking for five pays for one and the total comes to three prices.
    ASSERT_EQ(VxCardSell(kRowA, 5), 1);
    EXPECT_EQ(dbGetMoney(), money + 3 * price) << "only what is held is paid";
    EXPECT_EQ(owned(kRowA), 0);
    // Selling a card with none held still answers 1; only the unchanged money shows that no sale
    // took place.
    ASSERT_EQ(VxCardSell(kRowA, 5), 1);
    EXPECT_EQ(dbGetMoney(), money + 3 * price) << "the same cards are not paid twice";
    own(kRowLocked, 2);
    EXPECT_EQ(VxCardSell(kRowLocked, 1), -1) << "not for sale";
    EXPECT_EQ(owned(kRowLocked), 2);
    EXPECT_EQ(VxCardSell(-1, 1), -1);
}

} // namespace
