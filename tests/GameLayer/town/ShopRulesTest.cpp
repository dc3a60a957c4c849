// The shop's and the gacha's rules on their own: the three master-data
// tables and their handlers, the lineups a visit builds ("new" once, shop
// level, unlock flags), the shown lists by tab, the prices shown and
// charged, the largest purchase, the omoi of a day's purchases, and the
// gacha's weighted draws and the storing of a prize.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/MasterTable.h"
#include "GameLayer/town/GachaTable.h"
#include "GameLayer/town/ShopLineup.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/ChrTableWriters.h"
#include "support/ItemTableWriter.h"
#include "support/TuningParamTable.h"

namespace {

using testsupport::GachaPrizeFields;
using testsupport::ShopItemLineupFields;
using testsupport::ShopSupportLineupFields;

// Items 1-3 are potions (kind 4), 5 a ring (kind 24), 6 a sword (kind 1),
// 296, 302 and 310 materials; companions 1-4 with their prices.
class ShopRules : public ::testing::Test {
protected:
    // The loaders and the storage work on state outside the fixture, so each test starts by
    // resetting progress, loading both tables and emptying the storage. A failed ASSERT here makes
    // gtest skip the test body, though TearDown still runs.
    void SetUp() override
    {
        progReset();
        // The vector is indexed by item id, so its size must stay above the highest id used below,
        // 310. Entries not filled in keep the default fields.
        std::vector<testsupport::ItemDefinitionFields> definitions(330);
        for (int id : {1, 2, 3})
            definitions[id] = {.name = "potion", .text = "", .kind = 4, .price = 100, .price2 = 50};
        definitions[5] = {.name = "ring", .text = "", .kind = 24, .price = 1000, .price2 = 400};
        definitions[6] = {.name = "sword", .text = "", .kind = 1, .price = 30000, .price2 = 30000};
        for (int id : {296, 302, 310})
            definitions[id] = {.name = "stone", .text = "", .kind = 22, .price = 10, .price2 = 5};
        definitions_ = testsupport::itemDefinitionFile(definitions);
        ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
        // Index 0 is left at its defaults so that a companion's kind is its index. The buying
        // price grows with the kind, which makes kind 3 cost 1500, the figure the price test
        // relies on; the selling price is 200 for each of the four.
        std::vector<testsupport::SupRecordFields> companions(5);
        for (int kind = 1; kind <= 4; ++kind)
            companions[kind] = {.head = 1, .buyPrice = static_cast<std::int16_t>(500 * kind), .sellPrice = 200};
        companions_ = testsupport::supRecords(companions);
        ASSERT_TRUE(chrLoadSupRecords(companions_.data(), companions_.size()));
        ASSERT_TRUE(testsupport::loadTuningParams({{530, 99.0f}, {329, 3.0f}}));
        itemGetStorage()->Clear();
    }
    // Undoes what a test may have left outside the fixture: lineup tables, gacha table, storage,
    // item and companion tables, progress and queued random numbers. Without this a later test's
    // result would depend on which tests ran before it.
    void TearDown() override
    {
        shopClearLineupTables();
        gachaResetTable();
        itemGetStorage()->Clear();
        itemResetTables();
        chrClearTables();
        progReset();
        mgsRandTestReset();
        testsupport::loadTuningParams({{280, 30.0f}});
    }
    // Loads through the handler registered for table row 10, so the registration is exercised
    // along with the parsing. A failed ASSERT returns from this helper only; the calling test
    // carries on with whatever the table then holds.
    static void loadItems(const std::vector<ShopItemLineupFields>& rows)
    {
        const std::vector<std::uint8_t> bytes = testsupport::shopItemLineupFile(rows);
        ASSERT_TRUE(masterTableGetHandler(10)(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    static void loadSupport(const std::vector<ShopSupportLineupFields>& rows)
    {
        const std::vector<std::uint8_t> bytes = testsupport::shopSupportLineupFile(rows);
        ASSERT_TRUE(masterTableGetHandler(32)(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    // A ShopList holds positions in a box, not item ids, so the box passed here must be the one
    // the list was built from. Only the first `count` entries are read.
    static std::vector<int> ids(const ShopList& list, ItemBox* box)
    {
        std::vector<int> out;
        for (int i = 0; i < list.count; ++i)
            out.push_back(box->GetItem(list.entries[i])->id);
        return out;
    }
    // The file images are members rather than locals of SetUp, so the bytes handed to the loaders
    // stay valid until the test is over.
    std::vector<std::uint8_t> definitions_, companions_;
};

// The three handlers take whole records, the first of a longer sub-file up
// to their capacity, and refuse other lengths keeping what they held.
TEST_F(ShopRules, TheTablesTakeWholeRecordsUpToTheirCapacity)
{
    struct Table {
        int row;
        std::size_t size;
        int capacity;
        std::function<int()> count;
    };
    const Table tables[] = {
        {10, 6, 300, shopItemLineupCount},
        {32, 8, 300, shopSupportLineupCount},
        {25, 8, 200, gachaTableCount},
    };
    for (const Table& table : tables) {
        const TableHandler handler = masterTableGetHandler(table.row);
        // Two records go in first to give the refused loads below something to preserve: a count
        // of 2 afterwards means the old contents survived.
        std::vector<std::uint8_t> two(table.size * 2, 1);
        ASSERT_TRUE(handler(two.data(), static_cast<std::int32_t>(two.size()))) << table.row;
        struct Case {
            std::size_t length;
            bool accepted;
            int count;
        };
        // The order matters. Both refusals come while two records are held, so they must leave the
        // count at 2. For row 10 the lengths are 19 (three records of 6 bytes and one byte over),
        // 0, then 340 records of which 300 are kept. The last load, of three records, shows that a
        // shorter table replaces a longer one instead of adding to it.
        const Case cases[] = {
            {table.size * 3 + 1, false, 2},
            {0, false, 2},
            {table.size * static_cast<std::size_t>(table.capacity + 40), true, table.capacity},
            {table.size * 3, true, 3},
        };
        for (const Case& c : cases) {
            std::vector<std::uint8_t> bytes(c.length, 2);
            EXPECT_EQ(handler(bytes.data(), static_cast<std::int32_t>(bytes.size())), c.accepted)
                << table.row << " " << c.length;
            EXPECT_EQ(table.count(), c.count) << table.row << " " << c.length;
        }
        // For the tables with 8-byte records this length would be one whole record, so it is the
        // null pointer that must cause the refusal.
        EXPECT_FALSE(handler(nullptr, 8)) << table.row;
    }
    // Field by field: the records read back as written.
    loadSupport({{.kind = 7, .level = 2, .unlockFlag = -1, .seenFlag = 300}});
    // The values -1 and 300 check that the flag fields are read as signed and wider than a byte.
    const ShopSupportLineupRecord support = shopSupportLineupRecord(0);
    EXPECT_EQ(support.kind, 7);
    EXPECT_EQ(support.level, 2);
    EXPECT_EQ(support.unlockFlag, -1);
    EXPECT_EQ(support.seenFlag, 300);
    // The loop above last filled this table with three records of 2s, so index 1 once held a
    // non-zero kind. Reading 0 shows that a lookup past the count does not return the earlier
    // load's data.
    EXPECT_EQ(shopSupportLineupRecord(1).kind, 0) << "past the count";
}

TEST_F(ShopRules, AVisitListsWhatTheLevelOrAFlagOffersNewOnlyOnce)
{
    // Each row is the item id, the shop level it needs and the bit that remembers it was seen. The
    // support rows add an unlock flag before the seen flag, with -1 for none: kind 2 needs level 2
    // or flag 40, while kind 3 has level 2 as its only way in.
    loadItems({{1, 0, 10}, {5, 1, 11}, {2, 0, 12}, {3, 0, 13}});
    loadSupport({{4, 0, -1, 20}, {3, 2, -1, 21}, {2, 2, 40, 22}, {1, 0, -1, 23}});
    progSetShopBitA(13, true); // seen on an earlier visit
    progSetFlag(40);

    // Building a lineup is not a pure read: it takes the "new" marks from the seen bits and then
    // sets those bits, which is why the second build below gets different marks from the same
    // rows.
    shopBuildItemLineup();
    shopBuildSupportLineup();
    // This reference is taken once and read again after the second build, so the builds must
    // refill the same object in place.
    ShopLineups& lineups = shopGetLineups();
    ASSERT_EQ(lineups.items.box.GetLength(), 3) << "level 0: the ring is not offered";
    const std::vector<int> expectedItems = {1, 2, 3};
    const std::vector<std::uint8_t> expectedNew = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lineups.items.box.GetItem(i)->id, expectedItems[i]);
        EXPECT_EQ(lineups.itemNew[i], expectedNew[i]) << i;
    }
    // Kinds 4 and 1 by level, 2 by its flag; sorted, each mark with its kind.
    ASSERT_EQ(lineups.support.stock.GetLength(), 3);
    // The rows list the kinds as 4, 3, 2, 1. With 3 held back by its level, the stock has to come
    // out in ascending order, unlike the items, which keep the order of their rows.
    const int expectedKinds[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lineups.support.stock.GetId(i), expectedKinds[i]);
        EXPECT_EQ(lineups.supportNew[i], 1) << i;
    }

    // Level 2 meets both the ring's level 1 and companion 3's level 2. The ring appears at index
    // 1, its row's place between items 1 and 2, so the marks have to follow the entries as they
    // shift.
    progAddShopLevel(2);
    shopBuildItemLineup();
    shopBuildSupportLineup();
    ASSERT_EQ(lineups.items.box.GetLength(), 4);
    EXPECT_EQ(lineups.items.box.GetItem(1)->id, 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lineups.itemNew[i], i == 1 ? 1 : 0) << "only the ring is new on the second visit";
    ASSERT_EQ(lineups.support.stock.GetLength(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lineups.supportNew[i], lineups.support.stock.GetId(i) == 3 ? 1 : 0) << i;
}

TEST_F(ShopRules, TheShownListTakesTheTabsEntriesAndOnlyWhatTheShopBuysBack)
{
    ItemBox* storage = itemGetStorage();
    for (int id : {1, 5, 296, 302, 310, 6})
        ASSERT_TRUE(storage->AddById(static_cast<std::uint16_t>(id), false, 1));
    // The owned stock is shared and TearDown does not clear it directly, so this test empties it
    // both before filling it and at the end.
    OptChrStock* owned = optChrGetOwnedStock();
    owned->Clear();
    for (int kind : {1, 2, 3})
        ASSERT_TRUE(owned->Add(kind, 1));
    ShopList list{};
    shopBuildList(&list, kShopModeBuy, kShopTabItems, storage, owned);
    EXPECT_EQ(ids(list, storage), (std::vector<int>{1, 296, 302, 310, 6}));
    // Items 296, 302 and 310 have identical definitions, yet only 302 can be sold, so the choice
    // goes by item id and not by kind or price. The remaining entries keep their storage order.
    shopBuildList(&list, kShopModeSell, kShopTabItems, storage, owned);
    EXPECT_EQ(ids(list, storage), (std::vector<int>{1, 302, 6}));
    shopBuildList(&list, kShopModeSell, kShopTabAccessories, storage, owned);
    EXPECT_EQ(ids(list, storage), (std::vector<int>{5}));
    // The same list held three entries after the previous build. The slot after the last entry
    // must now read -1 and not the old position.
    EXPECT_EQ(list.entries[1], -1);
    shopBuildList(&list, kShopModeBuy, kShopTabSupport, storage, owned);
    EXPECT_EQ(list.count, 3);
    // SetUp loads value 329 as 3, so of the owned kinds 1, 2 and 3 the shop takes back 1 and 2.
    // Kind 3 itself is already outside the limit.
    shopBuildList(&list, kShopModeSell, kShopTabSupport, storage, owned);
    EXPECT_EQ(list.count, 2) << "kinds below tuning value 329 only";
    owned->Clear();

    EXPECT_EQ(shopTabCount(), 2);
    progSetFlag(22);
    EXPECT_EQ(shopTabCount(), 3);
}

// What the list shows is what a purchase or a sale charges or pays, in
// 64-bit arithmetic.
TEST_F(ShopRules, PricesShownAreThePricesCharged)
{
    ASSERT_TRUE(testsupport::loadTuningParams({{223, 30.0f}, {224, 200.0f}}));
    ItemRecord potion, sword;
    potion.InitFromId(1);
    sword.InitFromId(6);
    struct Case {
        const char* what;
        int discount, bonus;
        std::int64_t potionBuy, potionSell, swordSell, companionBuy;
    };
    // The discount touches buying only: 100 less 30 % is 70, and companion 3 goes from 1500 to
    // 1050. The bonus touches selling only and is added to the base price: 50 + 100 = 150, and
    // 30000 + 60000 = 90000, which no 16-bit type can hold.
    const Case cases[] = {
        {"no discount, no bonus", 0, 0, 100, 50, 30000, 1500},
        {"discount 30 %", 1, 0, 70, 50, 30000, 1050},
        {"bonus 200 %, past 16 bits", 0, 1, 100, 150, 90000, 1500},
    };
    for (const Case& c : cases) {
        // Both counters are written in every case, zeros included, so that a discount or bonus
        // from the case before does not carry over.
        progSetCounterA(c.discount);
        progSetCounterB(c.bonus);
        EXPECT_EQ(shopItemPrice(potion, true), c.potionBuy) << c.what;
        EXPECT_EQ(shopItemPrice(potion, false), c.potionSell) << c.what;
        EXPECT_EQ(shopItemPrice(sword, false), c.swordSell) << c.what;
        EXPECT_EQ(shopSupportPrice(3, true), c.companionBuy) << c.what;
        EXPECT_EQ(shopSupportPrice(3, false), c.bonus != 0 ? 600 : 200) << c.what;
    }
    // 100 less 150 % would be -50; the price stops at 0. Counter A must be non-zero for the
    // discount to apply at all.
    ASSERT_TRUE(testsupport::loadTuningParams({{223, 150.0f}}));
    progSetCounterA(1);
    EXPECT_EQ(shopItemPrice(potion, true), 0) << "a discount past 100 % never pays the player";
}

// The money at the unit price, cut to the stack's room of 9; a full storage
// (length at its capacity) takes nothing even onto a stack it holds, and a
// stack of 9 takes nothing. Each condition from both sides, in a storage of
// three entries.
TEST_F(ShopRules, APurchaseIsLimitedByTheMoneyAndTheStacksRoom)
{
    ItemRecord potion;
    potion.InitFromId(1);
    struct Case {
        const char* what;
        int held;   // potions in the storage, 0 for none
        int others; // entries of other items (ids 2, 3 and 5)
        std::int64_t money, price;
        std::int32_t largest;
    };
    // The result is the smaller of what the money buys and the room left. With 7 held, 1000 at 100
    // would buy 10, but 9 - 7 leaves 2. A price of 0 skips the money limit, as there is nothing to
    // divide by. The two cases holding 3 differ only in the free entry: with one free the answer
    // is 6, with none it is 0.
    const Case cases[] = {
        {"what the money pays for", 0, 0, 1000, 300, 3},
        {"less than one", 0, 0, 200, 300, 0},
        {"a price of 0: the stack's room", 0, 0, 5000, 0, 9},
        {"the stack's room", 7, 0, 1000, 100, 2},
        {"8 held: room for one", 8, 0, 1000, 100, 1},
        {"9 held", 9, 0, 1000, 100, 0},
        {"one entry free, a new stack", 0, 2, 1000, 100, 9},
        {"one entry free, joining 3", 3, 1, 1000, 100, 6},
        {"full, and no stack to join", 0, 3, 1000, 100, 0},
        {"full, though it holds 3", 3, 2, 1000, 100, 0},
    };
    for (const Case& c : cases) {
        // A fresh box for each case, with just three entries so that a full storage is easy to
        // reach. Potions take one entry however many are held, so 3 potions and two other items
        // fill it.
        ItemBoxStorage<3> storage;
        if (c.held > 0) {
            ASSERT_TRUE(storage.box.AddById(1, false, c.held)) << c.what;
        }
        const std::uint16_t others[3] = {2, 3, 5};
        for (int i = 0; i < c.others; ++i)
            ASSERT_TRUE(storage.box.AddById(others[i], false, 1)) << c.what;
        // Checks the setup itself: the length counts entries, not pieces. If the other items had
        // merged, the "full" cases would no longer test a full storage.
        ASSERT_EQ(storage.box.GetLength(), c.others + (c.held > 0 ? 1 : 0)) << c.what;
        EXPECT_EQ(shopLargestPurchase(c.money, c.price, storage.box, potion), c.largest) << c.what;
    }
}

TEST_F(ShopRules, EachPurchaseOfTheDayGivesTwoPointsLessButAtLeastOne)
{
    // Tuning value 10: the first gives 10, the fourth 4, the sixth on 1.
    const std::int64_t expected[8] = {10, 8, 6, 4, 2, 1, 1, 1};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(shopPurchaseOmoi(10, k), expected[k]) << k;
}

// Bounds 0, 50, 80, 100: a draw r goes to the record whose range (previous
// bound, bound] holds it; record 0 covers 1 up to its own bound.
TEST_F(ShopRules, TheGachaDrawsTheRecordWhoseRangeHoldsTheNumber)
{
    // Bounds are running totals, so a record's chance is its bound less the previous one: here 0,
    // 50, 30 and 20 in 100. Record 0 has a bound of 0 and can't be drawn, since draws start at 1;
    // a draw of 1 goes to item 2.
    const std::vector<std::uint8_t> table = testsupport::gachaPrizeFile(
        {{.item = 1, .bound = 0}, {.item = 2, .bound = 50}, {.item = 3, .bound = 80, .rarity = 1},
         {.item = 5, .bound = 100, .rarity = 2}});
    const std::vector<std::uint8_t> first20 = testsupport::gachaPrizeFile(
        {{.item = 1, .bound = 20}, {.item = 2, .bound = 50}, {.item = 3, .bound = 100}});
    const std::vector<std::uint8_t> one = testsupport::gachaPrizeFile({{.item = 6, .bound = 7, .rarity = 1}});
    struct Case {
        const std::vector<std::uint8_t>* table;
        int r;
        std::uint16_t item;
        int rarity;
    };
    const Case cases[] = {
        {&table, 1, 2, 0},    {&table, 30, 2, 0},   {&table, 50, 2, 0},  {&table, 51, 3, 1},
        {&table, 65, 3, 1},   {&table, 90, 5, 2},   {&table, 100, 5, 2}, {&first20, 1, 1, 0},
        {&first20, 20, 1, 0}, {&first20, 21, 2, 0}, {&first20, 99, 3, 0}, {&one, 1, 6, 1},
        {&one, 7, 6, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(gachaLoadTable(c.table->data(), static_cast<std::int32_t>(c.table->size())));
        // The last bound is the size of the draw, so it differs by table: 100 for the first two
        // and 7 for the single record.
        const int total = gachaTableRecord(gachaTableCount() - 1).bound;
        const int raw = c.r - 1; // mgsRandInt (1, total) = 1 + raw mod total
        mgsRandTestQueue(&raw, 1);
        EXPECT_EQ(gachaDraw(), c.item) << c.r;
        EXPECT_EQ(gachaGetDrawnItem(), c.item) << c.r;
        EXPECT_EQ(gachaGetRarity(), c.rarity) << c.r;
        // Guards the table of cases: an r above the total would wrap round in the modulo. With a
        // total of 7, r = 8 would really draw 1.
        ASSERT_LE(c.r, total);
    }
    gachaResetTable();
    EXPECT_EQ(gachaDraw(), 0) << "an empty table draws its zeroed record 0";
    EXPECT_FALSE(gachaCanStore());
    EXPECT_FALSE(gachaStoreDrawnItem());
}

TEST_F(ShopRules, APrizeIsStoredOnlyWhenTheStorageCanTakeIt)
{
    // A single record covers every draw from 1 to 10, so the prize is item 2 whatever the random
    // number is and nothing has to be queued.
    const std::vector<std::uint8_t> table = testsupport::gachaPrizeFile({{.item = 2, .bound = 10}});
    ASSERT_TRUE(gachaLoadTable(table.data(), static_cast<std::int32_t>(table.size())));
    ItemBox* storage = itemGetStorage();
    ASSERT_TRUE(storage->AddById(2, false, 8));
    // The draw has to come first: gachaCanStore and gachaStoreDrawnItem take no argument and work
    // on the item the last draw left behind.
    ASSERT_EQ(gachaDraw(), 2);
    EXPECT_TRUE(gachaCanStore());
    EXPECT_TRUE(gachaStoreDrawnItem());
    EXPECT_EQ(storage->GetCount(storage->FindById(2)), 9);
    EXPECT_FALSE(gachaCanStore()) << "a full stack";
    // The stack went from 8 to 9 with the first store, so this one must be refused and leave the
    // count as it is.
    EXPECT_FALSE(gachaStoreDrawnItem());
    EXPECT_EQ(storage->GetCount(storage->FindById(2)), 9);
}

} // namespace
