// The deck being edited and the card stock on a fixture database: the deck
// rules on every edit, holes and packing, the stock's free copies and its
// renewal, the load from and the write into the saved deck, and the two
// panels' layout records.
#include "GameLayer/cards/battle/DeckEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer/cards/battle/DeckPart.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseFixture.h"
#include "support/ReportCapture.h"

namespace {

// Rows 1-4 rarity 1, rows 5-20 rarity 3; type row % 5, mana row % 6.
constexpr std::uint32_t kDeckCardRows = 20;
// Ids are the row number plus 100000, so row 5 is card 100005. slotRows and the order check in the
// stock test subtract the same 100000 to get back to rows.
std::uint32_t deckCardId(std::uint32_t row) { return 100000 + row; }

testsupport::Tables deckEditTables()
{
    testsupport::Tables t;
    // A blank record takes position 0, so each later card's position in the vector equals its row
    // number. The first-row test fills this blank with a real card.
    t.cards.push_back({});
    for (std::uint32_t row = 1; row <= kDeckCardRows; ++row) {
        testsupport::CardPlan c;
        c.key = row;
        c.id = deckCardId(row);
        c.name = "Card" + std::to_string(row);
        c.race = 1;
        c.rarity = static_cast<std::uint8_t>(row <= 4 ? 1 : 3);
        c.type = static_cast<std::uint8_t>(row % 5);
        // The last value is the mana the sort tests rely on: row 5 gets 5, row 7 gets 1, row 9
        // gets 3 and row 12 gets 0.
        c.param = {10, 0, 5, 10, 1, 1, 1, static_cast<std::uint8_t>(row % 6)};
        t.cards.push_back(c);
    }
    return t;
}

class DeckEditTest : public dbtest::DataBaseTest {
public: // the rule table's edits reach the fixture through a reference

    // Each test starts with the twenty cards loaded and a new work area pointed at saved deck 0.
    // Nothing is owned through own() yet and no stock is built, so a test calls own() first and
    // buildStock() after it.
    void SetUp() override
    {
        DataBaseTest::SetUp();
        setUpWith(deckEditTables());
        work = std::make_unique<DeckEditWork>();
        work->deckIndex = 0;
    }
    // Owned copies of rows (each row's count), then the stock by card number.
    void own(std::initializer_list<std::pair<std::uint32_t, int>> counts)
    {
        for (auto [row, n] : counts)
            dbAddOwnedCount(deckCardId(row), n);
    }
    // Free copies are worked out against the working deck as it stands at this call, so a test
    // that starts from a saved deck calls deckEditLoad before it.
    void buildStock() { deckStockBuild(work.get(), 0, 1); }
    // The shown index of a row's card, -1 when it is not shown.
    std::int32_t shownOf(std::uint32_t row) const
    {
        // The shown list holds indexes into entries, so a card's id is reached in two steps. The
        // edits take the position in the shown list, not the entry index.
        for (std::uint32_t i = 0; i < work->stock.shownCount; ++i)
            if (work->stock.entries[work->stock.shown[i]].cardId == deckCardId(row))
                return static_cast<std::int32_t>(i);
        return -1;
    }
    std::int32_t freeOf(std::uint32_t row) const
    {
        // This searches the entries rather than the shown list, so a card whose copies are all in
        // the deck still answers 0. The -99 keeps "no entry at all" apart from that 0.
        std::int32_t entry = deckStockFind(&work->stock, deckCardId(row));
        return entry >= 0 ? work->stock.entries[entry].freeCount : -99;
    }
    // The working deck holds these rows in slots 0.., through the edits.
    void addRows(std::initializer_list<std::uint32_t> rows)
    {
        // The shown index is looked up again for each row, because an add that uses the last free
        // copy takes the card off the shown list and moves the ones behind it. A failed assertion
        // leaves only this helper, not the calling test.
        for (std::uint32_t row : rows)
            ASSERT_EQ(deckEditAdd(work.get(), shownOf(row), nullptr), kDeckEditOk) << "row " << row;
    }
    // Holes between cards come out as 0 and trailing empty slots are cut off, so a deck with slots
    // 0 and 1 empty reads {0, 0, 7, 5} and an empty deck reads as an empty list.
    std::vector<std::uint32_t> slotRows() const
    {
        std::vector<std::uint32_t> rows;
        for (std::uint32_t id : work->deck.cardIds)
            rows.push_back(id == 0 ? 0 : id - 100000);
        while (!rows.empty() && rows.back() == 0)
            rows.pop_back();
        return rows;
    }
    // A saved deck 0 holding rows (0 for a hole) with the given stored count.
    void saveDeck(const std::vector<std::uint32_t>& rows, std::uint32_t storedCount)
    {
        // The saved record is written directly, past the edit rules. The stored count is a
        // separate argument, so a test can save a count that disagrees with the slots.
        DeckRecord* deck = dbGetDeckData(0);
        dbClearDeck(deck);
        dbSetDeckName(deck, "Saved");
        for (std::size_t i = 0; i < rows.size() && i < kDeckEditSlots; ++i)
            deck->entries[i].cardId = rows[i] == 0 ? 0 : deckCardId(rows[i]);
        deck->cardCount = storedCount;
    }

    std::unique_ptr<DeckEditWork> work;
};

} // namespace

TEST_F(DeckEditTest, EveryEditKeepsTheDeckRules)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> deck;    // rows put in first, slot 0..
        std::function<int(DeckEditTest&)> edit;
        int result;
    };
    // The shown index is looked up when the edit runs, not when the table is made, since each case
    // builds its own stock later.
    auto add = [](std::uint32_t row) {
        return [row](DeckEditTest& t) { return deckEditAdd(t.work.get(), t.shownOf(row), nullptr); };
    };
    auto replace = [](std::uint32_t row, std::int32_t slot) {
        return [row, slot](DeckEditTest& t) { return deckEditReplace(t.work.get(), t.shownOf(row), slot); };
    };
    // Rows 5 to 20 are dealt in turn until there are 40: two full rounds of 16 and then 8 more, so
    // rows 5-12 come three times and rows 13-20 twice. That keeps to three copies and uses no
    // rarity-1 card, which leaves the full deck as the one reason to refuse card 41.
    std::vector<std::uint32_t> forty;
    for (std::uint32_t row = 5; forty.size() < 40; row = row == kDeckCardRows ? 5 : row + 1)
        forty.push_back(row);
    std::sort(forty.begin(), forty.end());
    // A replace is judged as if the card in the slot were already gone. Row 5 over slot 1 of {5,
    // 5, 5} still ends with three copies, and row 4 over slot 2 of {1, 2, 3} still ends with three
    // rarity-1 cards. Over a different or common card the same moves would make four. Slot 40 is
    // the first one past the valid 0 to 39.
    const Case cases[] = {
        {"a fourth copy added", {5, 5, 5}, add(5), kDeckEditTooManyCopies},
        {"a fourth copy put over another card", {5, 5, 5, 6}, replace(5, 3), kDeckEditTooManyCopies},
        {"a copy put over a copy of itself", {5, 5, 5}, replace(5, 1), kDeckEditOk},
        {"a third copy", {5, 5}, add(5), kDeckEditOk},
        {"a fourth rarity-1 card added", {1, 2, 3}, add(4), kDeckEditTooManyRarity1},
        {"a fourth rarity-1 card over a common one", {1, 2, 3, 5}, replace(4, 3), kDeckEditTooManyRarity1},
        {"a rarity-1 card over a rarity-1 card", {1, 2, 3}, replace(4, 2), kDeckEditOk},
        {"the forty-first card", forty, add(1), kDeckEditFull},
        {"nothing selected in the stock", {}, [](DeckEditTest& t) { return deckEditAdd(t.work.get(), 999, nullptr); },
         kDeckEditNothing},
        {"a slot outside the deck", {5}, replace(6, 40), kDeckEditNothing},
        {"removing an empty slot", {5}, [](DeckEditTest& t) { return deckEditRemove(t.work.get(), 3); },
         kDeckEditNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The database core is made anew for each case, so owned counts from the case before do
        // not carry over.
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        setUpWith(deckEditTables());
        // Nine copies of each card are more than a deck may hold, so a refusal comes from a deck
        // rule and not from running out of free copies.
        for (std::uint32_t row = 1; row <= kDeckCardRows; ++row)
            own({{row, 9}});
        *work = DeckEditWork{};
        buildStock();
        for (std::uint32_t row : c.deck)
            ASSERT_EQ(deckEditAdd(work.get(), shownOf(row), nullptr), kDeckEditOk);
        // This is a copy by value, taken after the set-up adds, so the byte comparison below
        // covers just the edit under test.
        const DeckEditData before = work->deck;
        const int result = c.edit(*this);
        EXPECT_EQ(result, c.result);
        if (result != kDeckEditOk) {
            EXPECT_EQ(0, std::memcmp(&before, &work->deck, sizeof before)) << "a refused edit changes nothing";
        }
    }
}

TEST_F(DeckEditTest, CopiesMoveBetweenDeckAndStockAndHolesFillLowestFirst)
{
    own({{5, 2}, {6, 1}, {7, 3}});
    buildStock();
    ASSERT_EQ(work->stock.shownCount, 3u);
    // Both copies of row 5 and the single copy of row 6 go in, while row 7 keeps two of its three.
    addRows({5, 6, 7, 5});
    EXPECT_EQ(slotRows(), (std::vector<std::uint32_t>{5, 6, 7, 5}));
    EXPECT_EQ(work->deck.count, 4u);
    EXPECT_EQ(freeOf(5), 0);
    EXPECT_EQ(freeOf(6), 0);
    EXPECT_EQ(freeOf(7), 2);
    EXPECT_EQ(work->stock.shownCount, 1u) << "cards whose last free copy went in leave the stock panel";
    EXPECT_EQ(shownOf(5), -1);

    // A stale selection of a card with no free copy is refused.
    const std::int32_t entry7 = deckStockFind(&work->stock, deckCardId(7));
    // The free count is changed behind the stock's back, so row 7 stays at shown index 0 with
    // nothing left to give. It is set back to 2 below because the later counts build on it.
    work->stock.entries[entry7].freeCount = 0;
    EXPECT_EQ(deckEditAdd(work.get(), 0, nullptr), kDeckEditNoFreeCopy);
    EXPECT_EQ(deckEditReplace(work.get(), 0, 10), kDeckEditNoFreeCopy);
    work->stock.entries[entry7].freeCount = 2;

    // Removing leaves a hole; the next add fills the lowest hole.
    ASSERT_EQ(deckEditRemove(work.get(), 1), kDeckEditOk);
    // Slot 1 was emptied before slot 0, so filling holes in the order they were made would put the
    // next card in slot 1 instead of 0.
    ASSERT_EQ(deckEditRemove(work.get(), 0), kDeckEditOk);
    EXPECT_EQ(slotRows(), (std::vector<std::uint32_t>{0, 0, 7, 5}));
    EXPECT_EQ(work->deck.count, 2u);
    EXPECT_EQ(freeOf(5), 1);
    EXPECT_EQ(freeOf(6), 1);
    std::int32_t placed = -1;
    ASSERT_EQ(deckEditAdd(work.get(), shownOf(6), &placed), kDeckEditOk);
    EXPECT_EQ(placed, 0);

    // Replace over a card gives that card's copy back; into a hole it counts up.
    ASSERT_EQ(deckEditReplace(work.get(), shownOf(7), 3), kDeckEditOk);
    EXPECT_EQ(slotRows(), (std::vector<std::uint32_t>{6, 0, 7, 7}));
    EXPECT_EQ(freeOf(5), 2);
    EXPECT_EQ(freeOf(7), 1);
    EXPECT_EQ(work->deck.count, 3u);
    ASSERT_EQ(deckEditReplace(work.get(), shownOf(5), 1), kDeckEditOk);
    EXPECT_EQ(work->deck.count, 4u);
    // Rows 5, 6 and 7 have types 0, 1 and 2. The per-type counts have to add up to the same 4 as
    // the deck's count after all these moves.
    EXPECT_EQ(work->deck.typeCounts[0] + work->deck.typeCounts[1] + work->deck.typeCounts[2], 4u);

    // The sort packs from slot 0; emptying gives every copy back.
    deckEditSort(work.get(), 0, 1);
    // The slots were {6, 5, 7, 7} before the sort.
    EXPECT_EQ(slotRows(), (std::vector<std::uint32_t>{5, 6, 7, 7}));
    EXPECT_EQ(work->deck.count, 4u);
    ASSERT_EQ(deckEditEmpty(work.get()), kDeckEditOk);
    EXPECT_TRUE(slotRows().empty());
    EXPECT_EQ(work->deck.count, 0u);
    EXPECT_EQ(freeOf(5), 2);
    EXPECT_EQ(freeOf(6), 1);
    EXPECT_EQ(freeOf(7), 3);
    EXPECT_EQ(work->stock.shownCount, 3u);
}

TEST_F(DeckEditTest, TheStockCountsFreeCopiesAgainstTheWorkingDeckOnly)
{
    own({{5, 3}, {9, 1}, {12, 2}});
    // The deck uses two copies of row 5 and one of row 12, so 3 - 2 and 2 - 1 leave one free copy
    // of each.
    saveDeck({5, 0, 5, 12}, 3);
    DeckRecord* other = dbGetDeckData(1);
    dbSetDeckName(other, "Other");
    other->entries[0].cardId = deckCardId(9);
    other->cardCount = 1;
    ASSERT_TRUE(deckEditLoad(work.get(), kDeckSortKeepOrder, 1));
    buildStock();
    EXPECT_EQ(freeOf(5), 1);
    EXPECT_EQ(freeOf(12), 1);
    EXPECT_EQ(freeOf(9), 1) << "another deck's copy does not count";
    EXPECT_EQ(work->stock.entries[deckStockFind(&work->stock, deckCardId(5))].owned, 3);

    // Renewal by mana, descending: rows 5 (mana 5), 9 (3), 12 (0).
    deckDataStockRenewal(work.get(), 2, 0);
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < work->stock.entryCount; ++i)
        order.push_back(work->stock.entries[i].cardId - 100000);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 9, 12}));
    EXPECT_EQ(freeOf(5), 1) << "each entry keeps its counts";

    // An entry whose card has no record is lost at the renewal, reported.
    work->stock.entries[1].cardId = 999;
    testsupport::ReportCapture report;
    deckDataStockRenewal(work.get(), 0, 1);
    EXPECT_EQ(work->stock.entryCount, 2u);
    EXPECT_NE(report.text().find("deckDataStockRenewal : card total error ! (3->2)"), std::string::npos)
        << report.text();
    // Two entries are left, so index 5 is past the end of the shown list. Both lookups have to
    // answer with a plain "none" value instead of reading there.
    EXPECT_EQ(deckStockShownEntry(&work->stock, 5), -1);
    EXPECT_EQ(deckStockFreeCount(&work->stock, 5), 0);
}

TEST_F(DeckEditTest, LoadTakesTheSavedSlotsAndNeverReadsPastTheFortyEntries)
{
    own({{5, 3}, {6, 3}, {7, 3}});
    struct Case {
        const char* what;
        std::vector<std::uint32_t> saved;
        std::uint32_t storedCount;
        int key;
        std::vector<std::uint32_t> slots;
        std::uint32_t count;
        bool countError;
    };
    // Keeping the order copies the slots as they are, holes included. A sorted load takes only as
    // many slots as the stored count: with {7, 0, 5, 6} and 3 it reads 7, the hole and 5, so row 6
    // is left out and two cards against a count of 3 are reported. A huge count is held to the
    // forty entries for reading, yet the deck keeps the stored number and the mismatch is
    // reported.
    const Case cases[] = {
        {"slot order with holes", {7, 0, 5, 6}, 3, kDeckSortKeepOrder, {7, 0, 5, 6}, 3, false},
        {"sorted: the first entries, as many as the count", {7, 0, 5, 6}, 3, 0, {5, 7}, 3, true},
        {"sorted, the count covering the holes", {7, 5, 6}, 3, 0, {5, 6, 7}, 3, false},
        {"a stored count above 40", {7, 5, 6}, 4000000000u, 0, {5, 6, 7}, 4000000000u, true},
        {"a stored count of 0 sorts nothing", {7, 5}, 0, 0, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same work area serves each case, so a load also has to replace the slots left by the
        // case before.
        saveDeck(c.saved, c.storedCount);
        testsupport::ReportCapture report;
        ASSERT_TRUE(deckEditLoad(work.get(), c.key, 1));
        EXPECT_EQ(slotRows(), c.slots);
        EXPECT_EQ(work->deck.count, c.count);
        EXPECT_EQ(report.text().find("deckDataCopyCount : Count Error !!") != std::string::npos, c.countError)
            << report.text();
    }
    work->deckIndex = 99;
    EXPECT_FALSE(deckEditLoad(work.get(), 0, 1));
    EXPECT_EQ(work->deck.count, 0u);
}

// The database's sort lists take table row 0 for an empty node: a deck
// holding that row's card keeps it through the load's sort and the editor's
// sort, after the sorted cards (it once dropped out, and the count with it).
TEST_F(DeckEditTest, ADeckHoldingTheFirstRowsCardKeepsItThroughTheSorts)
{
    // SetUp has already loaded the usual tables, so the core is made again before the version with
    // a filled row 0 goes in.
    dbCoreRelease();
    ASSERT_TRUE(dbCreateCore());
    testsupport::Tables t = deckEditTables();
    t.cards[0].key = 21;
    t.cards[0].id = deckCardId(21);
    t.cards[0].name = "Card21";
    t.cards[0].race = 1;
    t.cards[0].rarity = 3;
    t.cards[0].param = {10, 0, 5, 10, 1, 1, 1, 0}; // Mana 0: first if it were sorted upward
    setUpWith(t);
    // The test depends on this: the card's index is 0, the same value an empty list node carries.
    ASSERT_EQ(dbCardIdToIndex(deckCardId(21)), 0u);
    own({{5, 3}, {7, 3}, {21, 3}});
    saveDeck({7, 21, 5, 21}, 4);
    testsupport::ReportCapture report;
    ASSERT_TRUE(deckEditLoad(work.get(), 2, 1)); // Mana upward: row 7 has 1, row 5 has 5
    // By mana alone row 21 would lead with its 0. Both copies stand at the end instead, and the
    // downward sort below leaves them there too.
    EXPECT_EQ(slotRows(), (std::vector<std::uint32_t>{7, 5, 21, 21}));
    EXPECT_EQ(work->deck.count, 4u);
    deckEditSort(work.get(), 2, 0); // downward
    EXPECT_EQ(slotRows(), (std::vector<std::uint32_t>{5, 7, 21, 21}));
    EXPECT_EQ(work->deck.count, 4u);
    EXPECT_EQ(report.text().find("Count Error"), std::string::npos) << report.text();
}

TEST_F(DeckEditTest, AnEditedDeckIsWrittenAndReloadsIdentical)
{
    for (std::uint32_t row = 1; row <= kDeckCardRows; ++row)
        own({{row, 3}});
    // Rows 5 to 20 and then 5 to 18 make the thirty cards, with no card more than twice and no
    // rarity-1 card, so the two rarity-1 replacements below stay within the rules.
    std::vector<std::uint32_t> thirty;
    for (std::uint32_t row = 5; thirty.size() < 30; row = row == kDeckCardRows ? 5 : row + 1)
        thirty.push_back(row);
    saveDeck(thirty, 30);
    ASSERT_TRUE(deckEditLoad(work.get(), kDeckSortKeepOrder, 1));
    buildStock();
    // The hole left by row 9 in slot 4 is filled again by row 1, and row 2 takes slot 0 from row
    // 5. The write packs holes away, so a deck without any is what lets the reloaded slots match
    // the edited ones.
    ASSERT_EQ(deckEditRemove(work.get(), 4), kDeckEditOk);
    ASSERT_EQ(deckEditReplace(work.get(), shownOf(1), 4), kDeckEditOk);
    ASSERT_EQ(deckEditReplace(work.get(), shownOf(2), 0), kDeckEditOk);
    const std::vector<std::uint32_t> edited = slotRows();
    deckProcRootDeckRemake(work.get());

    const DeckRecord* saved = dbGetDeckData(0);
    EXPECT_STREQ(saved->name, "Saved");
    EXPECT_TRUE(dbDeckFlagBit1(saved));
    EXPECT_EQ(saved->cardCount, 30u);
    DeckEditWork reloaded{};
    reloaded.deckIndex = 0;
    ASSERT_TRUE(deckEditLoad(&reloaded, kDeckSortKeepOrder, 1));
    EXPECT_EQ(0, std::memcmp(&reloaded.deck, &work->deck, sizeof reloaded.deck));
    EXPECT_EQ(slotRows(), edited);
}

TEST_F(DeckEditTest, TheWriteDropsACardNoLongerOwnedAndPacksTheRest)
{
    own({{5, 3}, {6, 1}, {7, 1}});
    saveDeck({5, 0, 6, 7}, 3);
    std::memset(dbGetDeckData(0)->name, 'N', sizeof(DeckRecord::name)); // a name filling its field
    ASSERT_TRUE(deckEditLoad(work.get(), kDeckSortKeepOrder, 1));
    // The only copy of row 6 goes after the load, so the working deck still lists a card the
    // player has none of when it is written.
    dbAddOwnedCount(deckCardId(6), -1); // sold while the deck was open
    testsupport::ReportCapture report;
    deckProcRootDeckRemake(work.get());
    const DeckRecord* saved = dbGetDeckData(0);
    // The name filled its field with no terminator. Reading exactly 31 letters back shows that the
    // write cut it to leave room for one.
    EXPECT_EQ(std::string(saved->name), std::string(31, 'N'));
    EXPECT_EQ(saved->cardCount, 2u);
    EXPECT_EQ(saved->entries[0].cardId, deckCardId(5));
    // Row 7 moves from slot 3 to slot 1, closing both the saved hole and the gap left by row 6.
    EXPECT_EQ(saved->entries[1].cardId, deckCardId(7));
    EXPECT_EQ(saved->entries[2].cardId, 0u);
    EXPECT_NE(report.text().find("deckProcRootDeckRemake : Card ID (100006) Set Error ! (4)"), std::string::npos)
        << report.text();
}

TEST_F(DeckEditTest, PanelLayoutsAreRepairedWrittenAndCycled)
{
    ConfigSlot* deck = dbGetConfigSlot(0);
    ConfigSlot* stock = dbGetConfigSlot(1);
    ASSERT_NE(deck, nullptr);
    ASSERT_NE(stock, nullptr);
    // A fresh system area leaves both slots zero: a panel of no size.
    *deck = ConfigSlot{};
    *stock = ConfigSlot{7, 1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(deckLayoutRepair(0));
    EXPECT_TRUE(deckLayoutRepair(1));
    EXPECT_EQ(deck->layout, 0u);
    EXPECT_EQ(deck->cellWidth, 114);
    EXPECT_EQ(deck->columns, 3);
    EXPECT_EQ(deck->x, 1);
    EXPECT_EQ(stock->layout, 0u) << "out of range: layout 0";
    EXPECT_EQ(stock->x, 18);
    EXPECT_FALSE(deckLayoutRepair(0)) << "a slot that matches its row stays";
    // Only the layout number changes here, while the sizes and position still belong to layout 0.
    // The repair has to notice the mismatch and fill in the fields of layout 3.
    stock->layout = 3;
    EXPECT_TRUE(deckLayoutRepair(1)) << "fields of another layout";
    EXPECT_EQ(stock->cellWidth, 83);
    EXPECT_EQ(stock->columns, 5);
    EXPECT_EQ(stock->rows, 3);
    EXPECT_EQ(stock->x, 16);
    EXPECT_EQ(stock->y, 3);

    struct Case {
        std::uint32_t deckLayout, stockLayout;
        int panel;
        std::uint32_t next;
    };
    // Each row gives the deck's layout, the stock's layout, the panel to cycle and the layout it
    // should reach. The step goes 0, 1, 2, 3 and back to 0, but in these rows an odd layout is
    // passed over while the other panel has an odd one: deck 0 beside stock 3 skips 1 and lands on
    // 2, and deck 2 beside stock 1 skips 3 and lands on 0.
    const Case cases[] = {
        {0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}, {3, 0, 0, 0}, {0, 1, 1, 2}, {3, 0, 1, 2},
        {1, 0, 1, 2}, {1, 2, 1, 0}, {3, 2, 1, 0}, {0, 3, 0, 2}, {2, 3, 0, 0}, {2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Both panels are set for each case, since the cycle before has changed one of them and
        // the result depends on the pair.
        deckLayoutApply(0, c.deckLayout);
        deckLayoutApply(1, c.stockLayout);
        EXPECT_EQ(deckLayoutCycle(c.panel), c.next)
            << "deck " << c.deckLayout << " stock " << c.stockLayout << " panel " << c.panel;
        EXPECT_EQ(dbGetConfigSlot(c.panel)->layout, c.next);
    }
    // Layouts run from 0 to 3 and panels are 0 and 1, so each of these calls is one past the end.
    EXPECT_FALSE(deckLayoutApply(0, 4));
    EXPECT_FALSE(deckLayoutApply(2, 0));
}

TEST(DeckEditMessage, EachRefusalShowsItsBattleText)
{
    // 4 is the stock's own guard: its panel shows only cards with a free copy,
    // so the editor's input never meets it.
    struct Case {
        int result;
        std::int32_t text;
    };
    // The last two codes, 5 and -7, both give text 53, which makes it the answer for a result
    // without a text of its own. kDeckEditNothing gives -1 instead of a text number.
    const Case cases[] = {
        {kDeckEditNothing, -1},          {kDeckEditTooManyCopies, 50}, {kDeckEditTooManyRarity1, 51},
        {kDeckEditFull, 48},             {kDeckEditNoFreeCopy, 52},    {5, 53},
        {-7, 53},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deckEditMessage(c.result), c.text) << c.result;
}
