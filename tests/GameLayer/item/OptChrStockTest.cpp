/*
 * Checks the companion stocks, which are lists of id and count with a fixed capacity, and the
 * money wallet. Two stocks are shared by the whole process: the party with five places that do not
 * stack, and the owned stock with fifty that do. Both accept only ids found in the
 * support-character table, so the fixture loads that table first and then empties the stocks. The
 * item services export and import the same stocks as plain arrays and set the same wallet, so the
 * save tests go out through them and check the objects directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/RecordServices.h"
#include "GameLayer/chr/ChrTables.h"
#include "support/ChrTableWriters.h"
#include "support/StoreRecorder.h"
#include "support/TuningParamTable.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/item/Wallet.h"

namespace {

using Entries = std::vector<std::pair<int, int>>;

class OptChrStockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Twelve support-character records: ids 1..12 are valid.
        std::vector<std::uint8_t> records = testsupport::supRecords(std::vector<testsupport::SupRecordFields>(12));
        ASSERT_TRUE(chrLoadSupRecords(records.data(), records.size()));
        progReset();
        // Empty, with their flags as at start (an import may change them).
        optChrGetPartyStock()->Clear();
        // An import of no entries still sets the stackable flag from its last argument: 0 for the
        // party, 1 for the owned stock.
        optChrGetPartyStock()->ImportCounts(nullptr, nullptr, 0, 0);
        optChrGetOwnedStock()->Clear();
        optChrGetOwnedStock()->ImportCounts(nullptr, nullptr, 0, 1);
    }

    // (id, count) of every entry in use.
    static Entries entries(const OptChrStock& stock)
    {
        Entries out;
        // An emptied place below the length appears as {0, 0}, so the comparisons also see gaps.
        for (int i = 0; i < stock.GetLength(); ++i)
            out.emplace_back(stock.GetId(i), stock.GetCount(i));
        return out;
    }
};

} // namespace

// CanAdd holds the limit of 99: on 98 it allows 1 more but not 2, and a full stack refuses even 0.
// Add only checks the id and the room, so 99 + 5 gives 104; callers have to ask CanAdd first.
TEST_F(OptChrStockTest, OwnedCompanionsStackToNinetyNine)
{
    OptChrStock* owned = optChrGetOwnedStock();
    EXPECT_EQ(owned->GetCapacity(), 50);
    ASSERT_TRUE(owned->Add(4, 98));
    EXPECT_TRUE(owned->CanAdd(4, 1));
    EXPECT_FALSE(owned->CanAdd(4, 2));
    ASSERT_TRUE(owned->Add(4, 1));
    EXPECT_FALSE(owned->CanAdd(4, 0));
    EXPECT_TRUE(owned->CanAdd(5, 1));
    EXPECT_TRUE(owned->Add(4, 5)); // Add itself does not hold the limit
    EXPECT_EQ(entries(*owned), (Entries{{4, 104}}));
    for (int id : {0, 13, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(owned->CanAdd(id, 1));
        EXPECT_FALSE(owned->Add(id, 1));
    }
    EXPECT_EQ(owned->Find(4), 0);
    EXPECT_EQ(owned->Find(5), -1);
}

TEST_F(OptChrStockTest, ThePartyHoldsFiveAndDoesNotStack)
{
    OptChrStock* party = optChrGetPartyStock();
    for (int id : {1, 2, 2, 3, 9})
        ASSERT_TRUE(party->Add(id, 3));
    // The count of 3 is dropped and stored as 0, and the second 2 gets a place of its own.
    EXPECT_EQ(entries(*party), (Entries{{1, 0}, {2, 0}, {2, 0}, {3, 0}, {9, 0}}));
    EXPECT_FALSE(party->CanAdd(5, 1));
    EXPECT_FALSE(party->Add(5, 1));
    EXPECT_EQ(party->GetLength(), 5);
    // Outside the list the id is -1, which differs from the 0 of an emptied place inside it.
    EXPECT_EQ(party->GetId(5), -1);
    EXPECT_EQ(party->GetCount(5), 0);
    EXPECT_EQ(party->GetId(-1), -1);

    ASSERT_TRUE(party->Remove(1, false, 1)); // a plain entry is emptied whole
    EXPECT_EQ(party->GetId(1), 0);
    EXPECT_FALSE(party->Remove(5, true, 1));
    // Fills the place emptied above, so five ids are in use again before the sort.
    party->SetId(1, 7);
    party->SetId(5, 8); // past the capacity: ignored
    party->Sort();
    EXPECT_EQ(entries(*party), (Entries{{1, 0}, {2, 0}, {3, 0}, {7, 0}, {9, 0}}));
}

TEST_F(OptChrStockTest, RemoveAndDecrementAll)
{
    OptChrStock* owned = optChrGetOwnedStock();
    owned->Add(3, 2);
    owned->Add(7, 1);
    owned->Add(5, 4);
    ASSERT_TRUE(owned->Remove(2, false, 3));
    EXPECT_EQ(owned->GetCount(2), 1);
    // With false, an entry that runs out stays behind as a gap and the length remains 3.
    ASSERT_TRUE(owned->Remove(2, false, 1));
    EXPECT_EQ(entries(*owned), (Entries{{3, 2}, {7, 1}, {0, 0}}));
    // The 3s drop from 2 to 1, the single 7 runs out, and the gap is closed along with it.
    owned->DecrementAll();
    EXPECT_EQ(entries(*owned), (Entries{{3, 1}}));

    OptChrStock* party = optChrGetPartyStock();
    party->Add(2, 1);
    party->Add(6, 1);
    // Party entries carry a count of 0, so one pass empties them all.
    party->DecrementAll();
    EXPECT_EQ(party->GetLength(), 0);
}

TEST_F(OptChrStockTest, SortMovesCountsAlong)
{
    OptChrStock* owned = optChrGetOwnedStock();
    owned->Add(8, 1);
    owned->Add(2, 6);
    owned->Add(11, 3);
    owned->Add(5, 2);
    owned->Remove(2, false, 3); // [8, 2, 0, 5]
    // Ids are put in ascending order with their counts, and the gap left by 11 disappears.
    owned->Sort();
    EXPECT_EQ(entries(*owned), (Entries{{2, 6}, {5, 2}, {8, 1}}));
}

TEST_F(OptChrStockTest, SaveArraysRoundTripBothStocks)
{
    OptChrStock* party = optChrGetPartyStock();
    OptChrStock* owned = optChrGetOwnedStock();
    for (int id : {4, 1, 4})
        party->Add(id, 1);
    owned->Add(9, 3);
    owned->Add(2, 99);
    owned->Add(12, 1);
    Entries partyBefore = entries(*party);
    Entries ownedBefore = entries(*owned);

    // Out through the records' item services and back into emptied stocks.
    std::uint16_t partyIds[5], partyCounts[5], ownedIds[50], ownedCounts[50];
    // Starts at 9 so that the 0 and 1 expected below can only come from the export.
    std::uint8_t partyFlag = 9, ownedFlag = 9;
    itemServices().exportStock(kPartyStock, partyIds, partyCounts, &partyFlag);
    itemServices().exportStock(kOwnedStock, ownedIds, ownedCounts, &ownedFlag);
    EXPECT_EQ(partyFlag, 0u);
    EXPECT_EQ(ownedFlag, 1u);
    party->Add(7, 1); // importing clears the stock first
    itemServices().importStock(kPartyStock, partyIds, partyCounts, partyFlag);
    itemServices().importStock(kOwnedStock, ownedIds, ownedCounts, ownedFlag);
    EXPECT_EQ(entries(*party), partyBefore);
    EXPECT_EQ(entries(*owned), ownedBefore);
    EXPECT_FALSE(party->IsStackable());

    // Older saves keep bare ids: one count each, the stock then stacks.
    itemServices().importStockIds(kPartyStock, partyIds);
    // The saved ids 4, 1, 4 merge into two 4s and one 1. The party stacks from now on, which is
    // why the fixture sets the flag again before each test.
    EXPECT_EQ(entries(*party), (Entries{{4, 2}, {1, 1}}));
    EXPECT_TRUE(party->IsStackable());

    itemServices().setMoney(123456789);
    // The amount is cut to the wallet's maximum of 9999999.
    EXPECT_EQ(itemServices().money(), 9999999u);
    itemServices().setMoney(42);
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 42);

    // Exporting past the capacity gives zeros.
    std::uint16_t wide[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    std::uint16_t wideCounts[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // The party has five places, so elements 5 to 7 are overwritten with zeros rather than left at
    // 7. The flag pointer may be null.
    party->Export(wide, wideCounts, 8, nullptr);
    EXPECT_EQ(wide[6], 0);
    EXPECT_EQ(wideCounts[7], 0);
}

TEST_F(OptChrStockTest, ImportsDropWhatDoesNotFitAndSkipInvalidIds)
{
    OptChrStock* party = optChrGetPartyStock();
    const std::uint16_t ids[7] = {1, 0, 2, 30, 3, 4, 5};
    const std::uint16_t counts[7] = {1, 1, 1, 1, 1, 1, 1};
    party->Add(6, 1);
    // Called directly, the import adds to what is there: 6 keeps the first place. Ids 0 and 30 are
    // skipped without using one, then 1, 2, 3 and 4 fill the party and 5 is dropped.
    party->ImportCounts(ids, counts, 7, 0);
    EXPECT_EQ(entries(*party), (Entries{{6, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));

    // Older saves hold bare ids: each becomes one count in a stackable stock.
    OptChrStockStorage<4, false> plainStorage;
    OptChrStock& plain = plainStorage.stock;
    const std::uint16_t old[5] = {3, 3, 0, 13, 8};
    plain.ImportIds(old, 5);
    EXPECT_TRUE(plain.IsStackable());
    EXPECT_EQ(entries(plain), (Entries{{3, 2}, {8, 1}}));
}

// An id the filter accepts goes to the sub stock, where 11 arrives with a count of 1 although 5
// were passed; 3 stays in the main stock. CanAdd follows the same path, so once the sub stock
// holds 99 of id 11 the main stock refuses it, while 12 still has room there.
TEST_F(OptChrStockTest, SubStocksTakeWhatTheirFilterAccepts)
{
    OptChrStockStorage<4, true> mainStorage, subStorage;
    OptChrStock& main = mainStorage.stock;
    OptChrStock& sub = subStorage.stock;
    main.SetSubStock(1, &sub, [](OptChrStock*, int id) { return id > 10; });
    ASSERT_TRUE(main.Add(11, 5));
    ASSERT_TRUE(main.Add(3, 5));
    EXPECT_EQ(entries(main), (Entries{{3, 5}}));
    EXPECT_EQ(entries(sub), (Entries{{11, 1}}));
    sub.Add(11, 98);
    EXPECT_FALSE(main.CanAdd(11, 1));
    EXPECT_TRUE(main.CanAdd(12, 50));
}

// The amount stays within 0 and 9999999 for any 64-bit argument. An add that brings it to the
// maximum queues 22 in the recorder, and only the first time.
TEST(Wallet, ClampsAndChecksTheAmountAfterEveryAdd)
{
    testsupport::ScopedStoreRecorder store;
    ASSERT_TRUE(testsupport::loadTuningParams({{279, 9999999.0f}}));
    progReset();

    Wallet* wallet = getMoneyCounter();
    EXPECT_EQ(wallet, getMoneyCounter());
    walletReset();
    EXPECT_EQ(wallet->GetAmount(), 0);
    wallet->Subtract(1);
    EXPECT_EQ(wallet->GetAmount(), 0);
    wallet->Add(5000000);
    EXPECT_TRUE(store.queued.empty());
    wallet->Set(9999999); // only an add runs the check
    EXPECT_TRUE(store.queued.empty());
    // Steps back below the maximum, so the next add is what reaches it: 10000000, cut to 9999999.
    wallet->Set(5000000);
    wallet->Add(5000000);
    EXPECT_EQ(wallet->GetAmount(), 9999999);
    EXPECT_EQ(store.queued, std::vector<int>{22});
    wallet->Subtract(2);
    // A negative add takes money away: 9999997 - 9999990 leaves 7.
    wallet->Add(-9999990);
    EXPECT_EQ(wallet->GetAmount(), 7);
    wallet->Set(-4);
    EXPECT_EQ(wallet->GetAmount(), 0);
    wallet->Set(12345678);
    EXPECT_EQ(wallet->GetAmount(), 9999999);
    // A plain sum would overflow 64 bits here, so the limit has to be applied without computing
    // it.
    wallet->Add(INT64_MAX);
    EXPECT_EQ(wallet->GetAmount(), 9999999);
    EXPECT_EQ(store.queued, std::vector<int>{22}); // once
    // INT64_MIN has no positive counterpart, so Subtract cannot simply negate its argument and
    // add; the amount must still end at the maximum.
    wallet->Subtract(INT64_MIN);
    EXPECT_EQ(wallet->GetAmount(), 9999999);
    wallet->Subtract(INT64_MAX);
    EXPECT_EQ(wallet->GetAmount(), 0);
    wallet->Add(INT64_MIN);
    EXPECT_EQ(wallet->GetAmount(), 0);
}
