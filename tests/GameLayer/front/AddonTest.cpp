// Add-on contents: the row 52 table, giving and taking back each kind of
// content, the key-item use counters, and the party capacity check, on a
// small world of plain item definitions and support-character records.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/front/Addon.h"
#include "GameLayer/front/AddonState.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/GameProgress.h"
#include "support/ByteWriter.h"
#include "support/ChrTableWriters.h"
#include "support/HoldingEntries.h"
#include "support/ItemTableWriter.h"
#include "support/TuningParamTable.h"

namespace {

using testsupport::Entries;
using testsupport::entries;

constexpr std::uint16_t kHerb = 100;
constexpr std::uint16_t kCharm = 101;
constexpr std::uint16_t kKeyItem = 303;
constexpr int kTakenBackFromKind = 5; // tuning parameter 329
constexpr int kExpensive = 7;         // support kind whose capacity cost no player covers

// Sub-file 52 from named records.
std::vector<std::uint8_t> contentsFile(const std::vector<AddonContentRecord>& records)
{
    // A record is four 16-bit fields in the order addon, kind, id, count, which makes eight bytes.
    testsupport::ByteWriter w;
    for (const AddonContentRecord& r : records)
        w.u16(r.addon).u16(r.kind).u16(r.id).u16(r.count);
    return w.bytes();
}

class AddonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        progReset();
        // Covers ids 0 to 339, enough for 327, the highest id the tests use.
        std::vector<testsupport::ItemDefinitionFields> items(340);
        for (auto& item : items)
            item.kind = 4;
        std::vector<std::uint8_t> definitions = testsupport::itemDefinitionFile(items);
        ASSERT_TRUE(itemLoadDefinitions(definitions.data(), static_cast<std::int32_t>(definitions.size())));
        std::vector<testsupport::SupRecordFields> supports(12);
        supports[kExpensive].capacityCost = 30000; // record i describes kind i
        std::vector<std::uint8_t> records = testsupport::supRecords(supports);
        ASSERT_TRUE(chrLoadSupRecords(records.data(), records.size()));
        ASSERT_TRUE(testsupport::loadTuningParams({{329, static_cast<float>(kTakenBackFromKind)}}));
        chrInitPlayer();
        for (ItemBox* box : {itemGetBag(), itemGetStorage()})
            box->Clear();
        optChrGetPartyStock()->Clear();
        optChrGetOwnedStock()->Clear();
        // The use counters are shared between tests, and a count left over would reduce what a key
        // item gives.
        std::uint8_t zero[kKeyItemCount] = {};
        addonCopyCountersIn(zero);
        // Addon 0 has two contents so that a partial failure can show. The order matters too: a
        // test reads record 2 and expects the key item.
        load({{0, kAddonItem, kHerb, 2},
              {0, kAddonSupport, 6, 1},
              {1, kAddonItem, kKeyItem, 3},
              {2, kAddonPlainItem, kCharm, 1},
              {3, kAddonSupport, 2, 1},
              {6, kAddonItem, kHerb, 1}});
    }
    void TearDown() override { addonContentsReset(); }

    // A failed ASSERT leaves only this function, not the test that called it.
    static void load(const std::vector<AddonContentRecord>& records)
    {
        std::vector<std::uint8_t> file = contentsFile(records);
        ASSERT_TRUE(addonLoadContents(file.data(), static_cast<std::int32_t>(file.size())));
    }
    static ItemBox& bag() { return *itemGetBag(); }
    static ItemBox& storage() { return *itemGetStorage(); }
    static OptChrStock& party() { return *optChrGetPartyStock(); }
    static OptChrStock& owned() { return *optChrGetOwnedStock(); }
};

TEST_F(AddonTest, TheContentsTableTakesWholeRecordsUpToFifty)
{
    EXPECT_EQ(addonContentCount(), 6);
    ASSERT_NE(addonContent(2), nullptr);
    EXPECT_EQ(addonContent(2)->id, kKeyItem);
    // Six records have the indexes 0 to 5, so 6 is the first one past the end and gives null.
    EXPECT_EQ(addonContent(6), nullptr);

    std::vector<std::uint8_t> cut = contentsFile({{0, kAddonItem, kHerb, 1}});
    // Leaves seven of the record's eight bytes. A size that is not a whole number of records is
    // refused.
    cut.pop_back();
    EXPECT_FALSE(addonLoadContents(cut.data(), static_cast<std::int32_t>(cut.size())));
    EXPECT_FALSE(addonLoadContents(nullptr, 8));
    EXPECT_EQ(addonContentCount(), 6) << "a refused sub-file leaves the table";

    // Records beyond the capacity are dropped without an error: load() asserts that the call
    // succeeds with all 60.
    load(std::vector<AddonContentRecord>(60, AddonContentRecord{4, kAddonItem, kHerb, 1}));
    EXPECT_EQ(addonContentCount(), kAddonContentCapacity);
}

TEST_F(AddonTest, GivingPutsItemsInTheStorageThenTheBagAndSupportCharactersInTheOwnedStock)
{
    // True gives and false takes back; the second argument is the addon number.
    EXPECT_TRUE(addonGive(true, 0));
    EXPECT_EQ(entries(storage()), (Entries{{kHerb, 2}}));
    EXPECT_EQ(entries(owned()), (Entries{{6, 1}}));

    // A storage whose stack of the item has no room for two more: the bag takes them.
    storage().Clear();
    // Leaves room for one herb where two are due. The pair is not split: both go to the bag and
    // the storage stays as it was.
    storage().AddById(kHerb, false, ItemBox::kStackLimit - 1);
    owned().Clear();
    EXPECT_TRUE(addonGive(true, 0));
    EXPECT_EQ(entries(bag()), (Entries{{kHerb, 2}}));
    EXPECT_EQ(entries(storage()), (Entries{{kHerb, ItemBox::kStackLimit - 1}}));
}

TEST_F(AddonTest, AnAddonWhoseContentsDoNotAllFitGivesNothingAndStaysPending)
{
    // The storage has room for one herb and the bag for none, so the two herbs of addon 0 fit in
    // neither box.
    storage().AddById(kHerb, false, ItemBox::kStackLimit - 1);
    bag().AddById(kHerb, false, ItemBox::kStackLimit);
    const Entries bagBefore = entries(bag());
    EXPECT_FALSE(addonGive(true, 0));
    EXPECT_EQ(entries(bag()), bagBefore);
    EXPECT_TRUE(entries(owned()).empty()) << "the support character that fitted was not given either";
}

TEST_F(AddonTest, AKeyItemGivesWhatItsUseCounterLeaves)
{
    struct Case {
        int used;
        Entries stored;
    };
    // What is given is the content's count less the uses, and not below zero: 3 - 1 = 2, while 3
    // and 5 uses both leave nothing. Giving nothing still counts as success.
    const Case cases[] = {{0, {{kKeyItem, 3}}}, {1, {{kKeyItem, 2}}}, {3, {}}, {5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        storage().Clear();
        std::uint8_t counters[kKeyItemCount] = {};
        counters[keyItemIndex(kKeyItem)] = static_cast<std::uint8_t>(c.used);
        addonCopyCountersIn(counters);
        EXPECT_TRUE(addonGive(true, 1));
        EXPECT_EQ(entries(storage()), c.stored);
    }
}

TEST_F(AddonTest, UseCountersCountKeyItemsOnlyAndStopAt255)
{
    struct Case {
        int item;
        int add;
        int index;
        int count;
    };
    // An index of kKeyItemCount means that the item has no counter, and its count then reads 0.
    // The index is not the distance from the first id: 325 is 22 above 303 but has index 11, and
    // 314 between them is no key item.
    const Case cases[] = {
        {303, 1, 0, 1}, {327, 2, 13, 2}, {325, 300, 11, 255}, {100, 1, kKeyItemCount, 0}, {314, 1, kKeyItemCount, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(statAddByKey(c.item, c.add), c.index);
        EXPECT_EQ(keyItemUseCount(c.item), c.count);
    }
    EXPECT_EQ(statAddByKey(325, 1), 11);
    EXPECT_EQ(keyItemUseCount(325), 255) << "the counter stays at its top";
}

TEST_F(AddonTest, TakingBackRemovesWhatEachKindOfContentGave)
{
    // Items: the bag first, then what is still due from the storage.
    bag().AddById(kHerb, false, 1);
    storage().AddById(kHerb, false, 5);
    // Support kind 6 is in neither stock at this point, and taking back still succeeds.
    EXPECT_TRUE(addonGive(false, 0));
    EXPECT_EQ(entries(bag()), Entries{});
    // Two herbs are due: the bag gives its only one and the storage the other, 5 - 1 = 4.
    EXPECT_EQ(entries(storage()), (Entries{{kHerb, 4}}));

    // Support characters from kind 5 on leave both stocks; below it they stay.
    party().Add(6, 1);
    owned().Add(6, 2);
    owned().Add(2, 1);
    EXPECT_TRUE(addonGive(false, 0));
    EXPECT_EQ(entries(party()), Entries{});
    // Unlike items, the count of 1 is taken from each stock separately: the party goes from 1 to 0
    // and the owned stock from 2 to 1.
    EXPECT_EQ(entries(owned()), (Entries{{6, 1}, {2, 1}}));
    EXPECT_TRUE(addonGive(false, 3));
    EXPECT_EQ(entries(owned()), (Entries{{6, 1}, {2, 1}})) << "kind 2 is below the tuning parameter";

    // A plain item goes entirely, from both boxes and the accessories.
    bag().AddById(kCharm, false, 3);
    storage().AddById(kCharm, false, 2);
    chrGetPlayer()->GetAccessory(1)->InitFromId(kCharm);
    // The record of addon 2 has a count of 1, yet all three charms leave the bag and the accessory
    // slot falls back to id 0.
    EXPECT_TRUE(addonGive(false, 2));
    EXPECT_EQ(entries(bag()), Entries{});
    EXPECT_EQ(chrGetPlayer()->GetAccessory(1)->id, 0);
}

TEST_F(AddonTest, AddonSixGivesNothingAndTakesNothingBack)
{
    EXPECT_TRUE(addonGive(true, 6));
    EXPECT_EQ(entries(storage()), Entries{});
    // Addon 6 lists one herb, so a normal take-back would leave 3 of these 4.
    storage().AddById(kHerb, false, 4);
    EXPECT_TRUE(addonGive(false, 6));
    EXPECT_EQ(entries(storage()), (Entries{{kHerb, 4}}));
}

TEST_F(AddonTest, ThePartyCapacityCheckMovesMembersToTheOwnedStockWhereItHasRoom)
{
    party().Add(kExpensive, 1);
    party().Add(3, 1);
    EXPECT_TRUE(addonGive(false, 2)); // a plain item runs the check
    EXPECT_EQ(entries(party()), Entries{});
    // Kind 3 is moved out along with the expensive kind, not just the member that breaks the
    // limit.
    EXPECT_EQ(entries(owned()), (Entries{{kExpensive, 1}, {3, 1}}));

    // An owned stock without room keeps them in the party.
    party().Clear();
    owned().Clear();
    party().Add(kExpensive, 1);
    owned().Add(kExpensive, OptChrStock::kCountLimit);
    const Entries ownedBefore = entries(owned());
    // Guards the setup: with room in the owned stock, the check would move the member and the case
    // would prove nothing.
    ASSERT_FALSE(owned().CanAdd(kExpensive, 1));
    // The call succeeds even though the party stays over its capacity.
    EXPECT_TRUE(addonGive(false, 2));
    EXPECT_EQ(entries(party()), (Entries{{kExpensive, 1}}));
    EXPECT_EQ(entries(owned()), ownedBefore);
}

} // namespace
