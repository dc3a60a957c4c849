/*
 * Exercises the fixed-capacity item boxes: stacking, removal, sorting, equipped lookup, losing and
 * refilling the bag around a run, and the arrays that carry boxes to and from a save. The boxes
 * and the progress record are shared global state, so the fixture resets both before each test.
 * Tests fill a box with records, act on it and compare its (id, count) pairs in entry order. The
 * progress flags and statistics then show what an add registered or a loss counted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/system/RecordServices.h"
#include "ItemFixture.h"

using namespace itemtest;

namespace {

class ItemBoxTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        // The boxes outlive a test, so without this reset the entries left by one test would shift
        // the indexes and counts the next one expects.
        itemBoxResetAll();
    }

    // (id, count) of every entry in use.
    static std::vector<std::pair<int, int>> contents(const ItemBox& box)
    {
        // GetLength includes gaps, so an entry emptied without compaction appears here as {0, 0}.
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < box.GetLength(); ++i)
            out.emplace_back(box.GetItem(i)->id, box.GetCount(i));
        return out;
    }

    // Records that differ in either mark do not stack, which lets a test fill several entries with
    // a single id.
    static ItemRecord marked(std::uint16_t id, std::uint8_t mark, std::uint8_t mark2 = 0)
    {
        ItemRecord record = make(id);
        record.mark = mark;
        record.mark2 = mark2;
        return record;
    }
};

using Contents = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(ItemBoxTest, StaticBoxesHaveTheirCapacities)
{
    EXPECT_EQ(itemGetBag()->GetCapacity(), 24);
    EXPECT_EQ(itemGetStorage()->GetCapacity(), 800);
    EXPECT_EQ(itemGetSaveBox()->GetCapacity(), 1000);
    // The run copy takes the whole bag when a run starts, so the two capacities have to agree.
    EXPECT_EQ(itemGetRunCopy()->GetCapacity(), 24);
}

TEST_F(ItemBoxTest, EqualRecordsStackAndADifferentMarkTakesANewEntry)
{
    ItemBox* bag = itemGetBag();
    ASSERT_TRUE(bag->Add(make(kHerb), false, 2));
    ASSERT_TRUE(bag->Add(make(kHerb), false, 3));
    ASSERT_TRUE(bag->Add(marked(kHerb, 1), false, 1));
    // The plain herbs share entry 0 with 2 + 3 = 5, while the marked one opens entry 1. FindRecord
    // tells the two apart; FindById returns the first entry with the id.
    EXPECT_EQ(contents(*bag), (Contents{{kHerb, 5}, {kHerb, 1}}));
    EXPECT_EQ(bag->FindRecord(marked(kHerb, 1)), 1);
    EXPECT_EQ(bag->FindById(kHerb), 0);
    EXPECT_EQ(bag->FindById(kSword), -1);
    // The empty item is refused even though the bag has room and registering is asked for.
    EXPECT_FALSE(bag->Add(make(kNothing), true, 1));
    EXPECT_FALSE(progTestFlag2(kHerb)); // added without registering
}

TEST_F(ItemBoxTest, StacksHoldNineThroughCanAdd)
{
    ItemBox* bag = itemGetBag();
    ASSERT_TRUE(bag->Add(make(kHerb), false, 8));
    EXPECT_TRUE(bag->CanAdd(make(kHerb), 1));
    // 8 + 1 = 9 still fits, 8 + 2 = 10 does not.
    EXPECT_FALSE(bag->CanAdd(make(kHerb), 2));
    ASSERT_TRUE(bag->Add(make(kHerb), false, 1));
    // A stack already at nine refuses even a count of 0, so the answer is not simply whether the
    // sum stays within nine.
    EXPECT_FALSE(bag->CanAdd(make(kHerb), 0));
    EXPECT_FALSE(bag->CanAddById(kHerb, 1));
    EXPECT_TRUE(bag->CanAddById(kSword, 1));
    EXPECT_FALSE(bag->CanAddById(kNothing, 1));
    // Add itself does not hold the limit.
    EXPECT_TRUE(bag->Add(make(kHerb), false, 4));
    // 9 + 4 = 13: a caller that wants the limit kept has to ask CanAdd first.
    EXPECT_EQ(bag->GetCount(0), 13);
}

TEST_F(ItemBoxTest, AFullBoxRefusesAndRegistersNothingButMoneyOnlyMarksItsId)
{
    ItemBox* bag = itemGetBag();
    // Marks 0 to 23 make the herbs differ, so each takes its own entry and fills all 24.
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(bag->Add(marked(kHerb, static_cast<std::uint8_t>(i)), false, 1));
    EXPECT_FALSE(bag->CanAddById(kSword, 1));
    EXPECT_FALSE(bag->AddById(kSword, true, 1));
    EXPECT_FALSE(progTestFlag2(kSword));
    // The refused sword is neither marked as obtained nor offered as a best item, although
    // registering was requested.
    EXPECT_EQ(progGetBestItem(0).id, 0);
    EXPECT_TRUE(bag->CanAdd(marked(kHerb, 3), 1)); // still stacks

    // Money never takes an entry, so a full bag accepts it; the length and the lookup below
    // confirm that nothing was stored.
    EXPECT_TRUE(bag->CanAddById(ItemRecord::kMoneyItemId, 1));
    EXPECT_TRUE(bag->AddById(ItemRecord::kMoneyItemId, true, 1));
    EXPECT_TRUE(progTestFlag2(ItemRecord::kMoneyItemId));
    EXPECT_EQ(bag->GetLength(), 24);
    EXPECT_EQ(bag->FindById(ItemRecord::kMoneyItemId), -1);
}

TEST_F(ItemBoxTest, RegisteringAddsMarkObtainedAndOfferBestItems)
{
    ItemBox* storage = itemGetStorage();
    ItemRecord axe = make(kAxe);
    axe.level = 6;
    ASSERT_TRUE(storage->Add(axe, true, 1));
    ASSERT_TRUE(storage->AddById(kHerb, true, 1));
    EXPECT_TRUE(progTestFlag2(kAxe));
    EXPECT_TRUE(progTestFlag2(kHerb));
    EXPECT_EQ(progGetBestItem(0).id, kAxe);
    // Statistic 10 follows the level of a registered item: the axe brings 6, and the herb added
    // after it does not lower that.
    EXPECT_EQ(progGetStat(10), 6u);
}

TEST_F(ItemBoxTest, OutOfRangeEntriesReadEmpty)
{
    ItemBox* bag = itemGetBag();
    ASSERT_TRUE(bag->AddById(kSword, false, 2));
    // Starting from a real item shows that copying from an unused entry overwrites the target with
    // an empty record.
    ItemRecord out = make(kArmour);
    bag->CopyItem(&out, 1);
    EXPECT_EQ(out.id, 0);
    bag->CopyItem(&out, 0);
    EXPECT_EQ(out.id, kSword);
    // The bound is the number of entries in use, not the capacity: index 1 lies inside the 24
    // places but just past the only entry.
    for (int i : {-1, 1, 24}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bag->GetItem(i), nullptr);
        EXPECT_EQ(bag->GetCount(i), 0);
        EXPECT_FALSE(bag->SetCount(i, 3));
        EXPECT_FALSE(bag->RemoveCount(i, true, 1));
    }
    // SetCount replaces the count, so 2 becomes 7 and not 9.
    EXPECT_TRUE(bag->SetCount(0, 7));
    EXPECT_EQ(bag->GetCount(0), 7);
}

TEST_F(ItemBoxTest, RemovingLeavesAGapUntilCompacted)
{
    ItemBox* bag = itemGetBag();
    bag->AddById(kSword, false, 1);
    bag->AddById(kHerb, false, 3);
    bag->AddById(kArmour, false, 1);
    ASSERT_TRUE(bag->RemoveCount(1, false, 2));
    EXPECT_EQ(contents(*bag), (Contents{{kSword, 1}, {kHerb, 1}, {kArmour, 1}}));
    // Taking 5 from a count of 1 empties the entry instead of going negative. With the compact
    // argument false its place stays, so the armour keeps index 2.
    ASSERT_TRUE(bag->RemoveCount(1, false, 5));
    EXPECT_EQ(contents(*bag), (Contents{{kSword, 1}, {0, 0}, {kArmour, 1}}));
    // Compacting closes every gap, the older one at index 1 as well as the sword's, and the armour
    // moves from index 2 to 0. Indexes held from before such a call are stale.
    ASSERT_TRUE(bag->RemoveCount(0, true, 1));
    EXPECT_EQ(contents(*bag), (Contents{{kArmour, 1}}));
    // A count from a script may be anything: 1 - (-2^31) kept in 16 bits is 1.
    ASSERT_TRUE(bag->RemoveCount(0, false, INT32_MIN));
    EXPECT_EQ(contents(*bag), (Contents{{kArmour, 1}}));
    EXPECT_EQ(bag->GetItem(1), nullptr);
    ItemRecord beyond;
    bag->CopyItem(&beyond, 2);
    EXPECT_EQ(beyond.id, 0);
}

TEST_F(ItemBoxTest, SortCompactsThenOrdersByIdKeepingEqualIdsInOrder)
{
    ItemBox* bag = itemGetBag();
    bag->Add(marked(kRing, 0, 1), false, 4); // 5, first of the two fives
    bag->AddById(kStaff, false, 1);
    bag->AddById(kArmour, false, 2);
    bag->Add(marked(kRing, 0, 0), false, 6);
    bag->RemoveCount(1, false, 1); // [5, 0, 3, 5]
    bag->Sort();
    EXPECT_EQ(contents(*bag), (Contents{{kArmour, 2}, {kRing, 4}, {kRing, 6}}));
    // The ring with mark2 set was added first and still comes first, so the order among equal ids
    // is stable.
    EXPECT_EQ(bag->GetItem(1)->mark2, 1);
    bag->ClearMarks();
    EXPECT_EQ(bag->GetItem(1)->mark2, 0);
}

TEST_F(ItemBoxTest, FindEquippedByClass)
{
    ItemBox* bag = itemGetBag();
    ItemRecord staff = make(kStaff);
    ItemRecord armour = make(kArmour);
    armour.equipped = 1;
    ItemRecord sword = make(kSword);
    sword.equipped = 1;
    bag->Add(staff, false, 1);
    bag->Add(armour, false, 1);
    bag->Add(sword, false, 1);
    // The argument is the item's class, not the kind in its definition: the armour has kind 3 but
    // is found as class 2. The staff is not equipped and is passed over.
    EXPECT_EQ(bag->FindEquippedIndex(1), 2);
    EXPECT_EQ(bag->FindEquipped(1), bag->GetItem(2));
    EXPECT_EQ(bag->FindEquippedIndex(2), 1);
    EXPECT_EQ(bag->FindEquipped(0), nullptr);
    EXPECT_EQ(bag->FindEquippedIndex(0), -1);
    // GetItem points into the box itself, so clearing the field here changes what the next lookup
    // finds.
    bag->GetItem(2)->equipped = 0;
    EXPECT_EQ(bag->FindEquipped(1), nullptr);
}

TEST_F(ItemBoxTest, LosingTheBagUsesUpOneFeatherInstead)
{
    ItemBox* bag = itemGetBag();
    bag->AddById(kSword, false, 1);
    bag->AddById(kFeather, false, 1);
    bag->AddById(kHerb, false, 2);
    // The feather is spent in place of the loss: everything else stays, its own entry is closed
    // up, and no loss is counted even though counting is on.
    bag->LoseItems(false, true);
    EXPECT_EQ(contents(*bag), (Contents{{kSword, 1}, {kHerb, 2}}));
    EXPECT_EQ(progGetStat(6), 0u);

    bag->AddById(kFeather, false, 3);
    bag->LoseItems(false, true);
    // One feather goes for each loss, so a stack of three leaves two.
    EXPECT_EQ(contents(*bag), (Contents{{kSword, 1}, {kHerb, 2}, {kFeather, 2}}));
}

TEST_F(ItemBoxTest, LosingTheBagKeepsMarkedAndOptionallyEquippedEntries)
{
    struct Case {
        bool keepEquipped;
        bool countLoss;
        Contents left;
        std::uint32_t equipmentLost;
        std::uint32_t othersLost;
    };
    // In the first case the sword and the armour are the two pieces of equipment lost. The four
    // rings count as one other loss, since entries are counted and not units. Keeping equipped
    // items saves the sword and leaves one; with counting off both statistics stay 0 although the
    // same entries go.
    const Case cases[] = {
        {false, true, {{kHerb, 2}}, 2, 1},
        {true, true, {{kSword, 1}, {kHerb, 2}}, 1, 1},
        {true, false, {{kSword, 1}, {kHerb, 2}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepEquipped * 2 + c.countLoss);
        // Loss statistics add up in the progress record, so each case needs them back at zero.
        progReset();
        ItemBox* bag = itemGetBag();
        bag->Clear();
        ItemRecord sword = make(kSword);
        sword.equipped = 1;
        bag->Add(sword, false, 1);
        bag->Add(marked(kHerb, 1), false, 2);
        bag->AddById(kArmour, false, 1);
        bag->AddById(kRing, false, 4);
        bag->AddById(kGold, false, 1); // kind 11: not counted
        bag->AddById(kStaff, false, 1);
        bag->RemoveCount(5, false, 1); // a gap is not counted as a loss
        bag->LoseItems(c.keepEquipped, c.countLoss);
        EXPECT_EQ(contents(*bag), c.left);
        // The kept herb moves to index 0, or to 1 when the equipped sword stays in front of it.
        EXPECT_EQ(bag->GetItem(c.keepEquipped ? 1 : 0)->mark, 0); // the mark is spent
        EXPECT_EQ(progGetStat(4), c.equipmentLost);
        EXPECT_EQ(progGetStat(6), c.othersLost);
    }
}

TEST_F(ItemBoxTest, RefillGivesBackTheBagOfTheRunsStartMerged)
{
    ItemBox* bag = itemGetBag();
    bag->AddById(kSword, false, 1);
    bag->AddById(kHerb, false, 3);
    bag->Add(marked(kHerb, 1), false, 1);
    Contents start = contents(*bag);
    itemCopyBagForRun();
    EXPECT_EQ(contents(*itemGetRunCopy()), start);

    // During the run the mark is spent and things come and go.
    bag->GetItem(2)->mark = 0;
    bag->RemoveCount(0, true, 1);
    bag->AddById(kArmour, false, 1);
    bag->AddById(kStaff, false, 2);
    itemRefillBag();
    // The refill replaces the bag rather than adding to it: the sword is back, and the armour and
    // staff gained in between are gone.
    EXPECT_EQ(contents(*bag), start);
    EXPECT_EQ(bag->GetItem(2)->mark, 1);
    // Refilling empties the copy, which the next part relies on to build its own.
    EXPECT_EQ(itemGetRunCopy()->GetLength(), 0);
    EXPECT_TRUE(progTestFlag2(kHerb)); // both directions register

    // Entries that became equal in the copy merge when the bag is refilled.
    ItemBox* copy = itemGetRunCopy();
    copy->Add(marked(kHerb, 1), false, 2);
    copy->Add(marked(kHerb, 2), false, 3);
    // Editing an entry in place does not merge it with its new equal. That happens only when the
    // refill adds the records again, giving 2 + 3 = 5.
    copy->GetItem(1)->mark = 1;
    itemRefillBag();
    EXPECT_EQ(contents(*bag), (Contents{{kHerb, 5}}));
}

TEST_F(ItemBoxTest, SaveArraysRoundTripTheBoxes)
{
    ItemBox* bag = itemGetBag();
    ItemRecord sword = make(kSword);
    sword.level = 4;
    sword.equipped = 1;
    sword.abilities[1] = 21;
    bag->Add(sword, false, 1);
    bag->AddById(kHerb, false, 9);
    bag->Add(marked(kRing, 1, 1), false, 2);
    ItemBox* storage = itemGetStorage();
    // Thirty marks give thirty entries, with counts running through 1 to 9 so that they stay
    // within a stack.
    for (int i = 0; i < 30; ++i)
        storage->Add(marked(kStaff, static_cast<std::uint8_t>(i)), false, i % 9 + 1);

    // Out through the records' item services as stored 164-byte images with
    // u16 counts, then back into emptied boxes.
    std::vector<ItemRecord> bagBefore(bag->GetItem(0), bag->GetItem(0) + bag->GetLength());
    Contents storageBefore = contents(*storage);
    // The arrays cover each box's full capacity, not just the entries in use.
    std::vector<std::uint8_t> bagImages(24 * ItemRecord::kSize), storageImages(800 * ItemRecord::kSize);
    std::vector<std::uint16_t> bagCounts(24), storageCounts(800);
    itemServices().exportBag(bagImages.data(), bagCounts.data());
    itemServices().exportStorage(storageImages.data(), storageCounts.data());
    bag->AddById(kArmour, false, 1); // importing clears the box first
    itemServices().importBag(bagImages.data(), bagCounts.data());
    itemServices().importStorage(storageImages.data(), storageCounts.data());
    ASSERT_EQ(bag->GetLength(), 3);
    // Comparing whole records covers the level, the equipped state, the abilities and both marks
    // at once.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(bag->GetItem(i), &bagBefore[static_cast<std::size_t>(i)], sizeof(ItemRecord)), 0);
    EXPECT_EQ(contents(*storage), storageBefore);
    EXPECT_EQ(bag->GetCount(1), 9);
    EXPECT_TRUE(progTestFlag2(kStaff)); // importing registers
    // The earlier adds did not register, so this 4 can only come from importing the level 4 sword.
    EXPECT_EQ(progGetStat(10), 4u);

    // Exporting more entries than the box holds gives empty ones.
    ItemRecord records[30];
    std::uint16_t counts[30];
    // The 99s stand in the last place so that the export has to overwrite it, not merely skip it.
    records[29].id = 99;
    counts[29] = 99;
    bag->Export(records, counts, 30);
    EXPECT_EQ(records[29].id, 0);
    EXPECT_EQ(counts[29], 0);
}

TEST_F(ItemBoxTest, ImportingIntoAFullBoxDropsTheRest)
{
    ItemBoxStorage<3> small;
    small.box.AddById(kHerb, false, 1);
    small.box.AddById(kSword, false, 1);
    ItemRecord stored[5];
    std::uint16_t counts[5] = {2, 1, 4, 3, 1};
    stored[0] = make(kArmour);
    stored[1] = make(kNothing);
    stored[2] = make(kHerb); // merges with the entry already there
    stored[3] = make(kStaff);
    stored[4].InitFromId(ItemRecord::kMoneyItemId);
    // Import on the box itself adds to what is there. The armour takes the third and last entry,
    // the empty record is skipped, and the herbs merge to 1 + 4 = 5. The staff finds no room and
    // goes unregistered, while the money needs none and is only registered.
    small.box.Import(stored, counts, 5);
    EXPECT_EQ(contents(small.box), (Contents{{kHerb, 5}, {kSword, 1}, {kArmour, 2}}));
    EXPECT_FALSE(progTestFlag2(kStaff));
    EXPECT_TRUE(progTestFlag2(kArmour));
    EXPECT_TRUE(progTestFlag2(ItemRecord::kMoneyItemId));
}

TEST_F(ItemBoxTest, SubBoxesTakeWhatTheirFilterAccepts)
{
    ItemBoxStorage<4> weapons;
    ItemBoxStorage<2> main;
    main.box.SetSubBox(2, &weapons.box, [](ItemBox*, const ItemRecord* r) { return r->GetClass() == 1; });
    main.box.SetSubBox(9, &weapons.box, nullptr); // outside the table: ignored
    // The filter sends the sword to the sub-box, which takes a single unit whatever the count
    // asked, and nothing of it reaches the main box.
    ASSERT_TRUE(main.box.AddById(kSword, false, 5));
    ASSERT_TRUE(main.box.AddById(kHerb, false, 2));
    EXPECT_EQ(contents(main.box), (Contents{{kHerb, 2}}));
    EXPECT_EQ(contents(weapons.box), (Contents{{kSword, 1}}));
    EXPECT_TRUE(progTestFlag2(kSword)); // a sub-box always registers
    EXPECT_FALSE(progTestFlag2(kHerb));

    // CanAdd asks the sub-box for one unit.
    weapons.box.SetCount(0, 8);
    // 8 + 1 = 9 fits, although five were asked for.
    EXPECT_TRUE(main.box.CanAddById(kSword, 5));
    weapons.box.SetCount(0, 9);
    // The main box still has a free entry, but an item its filter claims does not fall back to it.
    EXPECT_FALSE(main.box.CanAddById(kSword, 1));
}
