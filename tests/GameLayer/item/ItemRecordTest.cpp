/*
 * Checks the rules of a single item record: ability slots, level and money limits, statistics,
 * price, equality, the written name and the stored bytes. Most tests take a record from make(),
 * set its fields directly to reach an edge, and compare what its methods answer; the fixed part of
 * an item comes from the loaded definition that the id selects. Some calls also write to the
 * shared progress state (counters, obtained flags, best items), and those tests read it back
 * through the prog functions. The wide-digit name needs a mounted archive and loaded texts, so it
 * is checked in a child process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemProgress.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "ItemFixture.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/GameArchiveChild.h"
#include "support/SystemTextWriter.h"

using namespace itemtest;

namespace {

class ItemRecordTest : public ItemTest {};

std::string formatted(const ItemRecord& record, std::size_t size = 128)
{
    // Filled with 0x7F instead of zeros, so a name written without its terminator would come back
    // with stray characters at its end.
    std::string buffer(size, '\x7F');
    record.FormatName(buffer.data(), size);
    return buffer.c_str();
}

} // namespace

// The second argument of GetAbility chooses between the raw slot (true) and the usable slots only
// (false). The bare sword has no usable slot, so its ability 7 shows up raw and is not counted.
// Raw reads are still limited to slots 0 to 7: 8 and -1 give 0.
TEST_F(ItemRecordTest, DefaultAbilityGoesToSlotZeroEvenWithoutUsableSlots)
{
    ItemRecord bare = make(kBareSword);
    EXPECT_EQ(bare.GetSlotCount(), 0);
    EXPECT_EQ(bare.GetAbility(0, true), 7);
    EXPECT_EQ(bare.GetAbility(0, false), 0);
    EXPECT_EQ(bare.CountAbilities(), 0);

    ItemRecord sword = make(kSword);
    EXPECT_EQ(sword.GetAbility(0, false), 7);
    EXPECT_EQ(sword.GetAbility(8, true), 0);
    EXPECT_EQ(sword.GetAbility(-1, true), 0);
}

TEST_F(ItemRecordTest, AbilitySlotBoundaryKindsDuplicatesAndExclusivePairs)
{
    struct Case {
        const char* what;
        std::uint16_t item;
        std::uint16_t held[3]; // put into slots 0.. before the question
        int slot;
        std::uint16_t ability;
        bool accepted;
    };
    // The sword has two usable slots and the armour four. A slot index equal to the usable count
    // is still accepted, so slot 2 passes on the sword and slot 3 does not. The exclusive pairs
    // are 3 with 53 and 13 with 54, refused in whichever order they arrive.
    const Case cases[] = {
        {"index equal to the usable count", kSword, {7}, 2, 30, true},
        {"index past the usable count", kSword, {7}, 3, 30, false},
        {"index 8", kArmour, {}, 8, 30, false},
        {"restricted to kind 1, on kind 1", kSword, {}, 1, 20, true},
        {"restricted to kind 1, on kind 3", kArmour, {}, 0, 20, false},
        {"kind 1 or kind 3, on kind 3", kArmour, {}, 0, 21, true},
        {"kind 1 or kind 3, on kind 2", kStaff, {}, 0, 21, false},
        {"ability past the table uses record 0", kArmour, {}, 0, 900, true},
        {"duplicate", kArmour, {30}, 1, 30, false},
        {"53 beside 3", kArmour, {3}, 1, 53, false},
        {"3 beside 53", kArmour, {53}, 1, 3, false},
        {"54 beside 13", kArmour, {13}, 1, 54, false},
        {"13 beside 54", kArmour, {54}, 1, 13, false},
        {"53 beside 13 is fine", kArmour, {13}, 1, 53, true},
        // Only the first CountAbilities slots are searched: the 3 in slot 2
        // sits behind a gap and is not counted as a partner.
        {"partner behind a gap", kArmour, {30, 0, 3}, 3, 53, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRecord record = make(c.item);
        // Clears the ability that make() put into slot 0, so that the held list alone decides the
        // answer.
        std::memset(record.abilities, 0, sizeof record.abilities);
        for (int i = 0; i < 3; ++i)
            record.abilities[i] = c.held[i];
        EXPECT_EQ(record.CanSetAbility(c.slot, c.ability), c.accepted);
        // A refused SetAbility has to leave the whole record as it was, so its bytes are kept for
        // the comparison below.
        ItemRecord before = record;
        EXPECT_EQ(record.SetAbility(c.slot, c.ability), c.accepted);
        if (c.accepted)
            EXPECT_EQ(record.abilities[c.slot], c.ability);
        else
            EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    }
}

// The usable count is the definition's slots plus extraSlots, held within 0 to 8. For the armour's
// 4 slots, 4 + 7 gives 8, 4 - 9 gives 0 and 4 + 3 gives 7.
TEST_F(ItemRecordTest, SlotCountClampsAndPackingKeepsOrder)
{
    ItemRecord armour = make(kArmour);
    armour.extraSlots = 7;
    EXPECT_EQ(armour.GetSlotCount(), 8);
    EXPECT_FALSE(armour.CanGainSlot());
    armour.extraSlots = -9;
    EXPECT_EQ(armour.GetSlotCount(), 0);
    EXPECT_EQ(armour.CountAbilities(), 0);
    armour.extraSlots = 3; // 7 usable
    EXPECT_TRUE(armour.CanGainSlot());

    const std::uint16_t slots[8] = {0, 11, 0, 0, 12, 13, 0, 14};
    std::memcpy(armour.abilities, slots, sizeof slots);
    // An occupied slot comes back as asked: slot 1 holds 11. Slot 3 is empty, so the answer is the
    // lowest empty slot, 0.
    EXPECT_EQ(armour.FindFreeSlot(1), 1);
    EXPECT_EQ(armour.FindFreeSlot(3), 0);
    armour.PackAbilities();
    const std::uint16_t packed[8] = {11, 12, 13, 0, 0, 0, 0, 14}; // slot 7 is not usable
    EXPECT_EQ(std::memcmp(armour.abilities, packed, sizeof packed), 0);
    // Slot 7 still holds 14 and is returned as it is; slot 6 is empty, and after packing the first
    // empty slot is 3.
    EXPECT_EQ(armour.FindFreeSlot(7), 7);
    EXPECT_EQ(armour.FindFreeSlot(6), 3);

    ItemRecord full = make(kSword); // two usable slots
    full.abilities[1] = 9;
    // Both usable slots are taken, by 7 and 9, so nothing is free and the requested 5 comes back
    // unchanged.
    EXPECT_EQ(full.FindFreeSlot(5), 5);
}

TEST_F(ItemRecordTest, LevelsClamp)
{
    ItemRecord sword = make(kSword);
    sword.SetLevel(-5, false);
    EXPECT_EQ(sword.GetLevel(), 0);
    sword.SetLevel(120, false);
    EXPECT_EQ(sword.GetLevel(), 99);
    struct Case {
        int a, b, sum;
    };
    // Levels stay within 0 to 99. The last case would overflow a 32-bit int if added plainly; a
    // sum wrapped to a negative number would clamp to 0 instead of 99.
    for (Case c : {Case{98, 5, 99}, Case{2, -5, 0}, Case{40, 2, 42}, Case{2147483647, 1, 99}}) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(itemClampLevel(c.a, c.b), c.sum);
    }
    sword.SetMoneyAmount(1234567);
    EXPECT_EQ(sword.money, 999999);
    sword.SetMoneyAmount(-3);
    EXPECT_EQ(sword.money, 0);
}

TEST_F(ItemRecordTest, StatisticsEarnTheLevelByKind)
{
    struct Case {
        std::uint16_t item;
        int atk, intel, def, res, spd, cap;
    };
    // Expected values are written as base plus level where the level counts. At level 3 the sword
    // gains atk and int, the staff only int, the armour def and res, and the herb nothing. Spd and
    // cap do not move with the level.
    const Case cases[] = {
        {kSword, 20 + 3, 4 + 3, 2, 3, 5, 6},
        {kStaff, 5, 12 + 3, 1, 1, 0, 0},
        {kArmour, 1, 1, 15 + 3, 9 + 3, 0, 0},
        {kHerb, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ItemRecord record = make(c.item);
        record.SetLevel(3, false);
        EXPECT_EQ(record.GetAtk(), c.atk);
        EXPECT_EQ(record.GetInt(), c.intel);
        EXPECT_EQ(record.GetDef(), c.def);
        EXPECT_EQ(record.GetRes(), c.res);
        EXPECT_EQ(record.GetSpd(), c.spd);
        EXPECT_EQ(record.GetCap(), c.cap);
    }
    ItemRecord stranger = make(kSword);
    stranger.id = 500; // past the table: read as definition 0
    EXPECT_EQ(stranger.GetAtk(), 0);
    EXPECT_EQ(stranger.GetClass(), 0);
    EXPECT_EQ(stranger.id, 500);
}

// In a child process: the system texts carry the wide digits as texts 394 to
// 403 (the game's own number glyphs), and a levelled name is written with them.
static void levelsAreWrittenWithTheDigitTexts(ItemRecord sword)
{
    std::map<int, std::string> texts;
    // Each digit is two bytes, 0x82 and then 0x4F plus the digit, so 3 becomes 0x82 0x52, as the
    // expected names below spell out.
    for (int digit = 0; digit < 10; ++digit)
        texts[394 + digit] = std::string{'\x82', static_cast<char>(0x4F + digit)};
    testsupport::mountGameArchiveOrExit({{kArchiveGame, "vorlanth/TextData.bin", testsupport::textDataFile(texts)}});
    GameMemory::init();
    // Loading finishes in the background: textDataLoad only starts it, and the wait has to pump
    // the file system until the state reads loaded.
    if (!textDataLoad() || !testsupport::waitFor([] {
            fsoPump();
            return textDataGetState() == kTextDataLoaded;
        })) {
        std::fprintf(stderr, "no system texts\n");
        std::exit(1);
    }
    // Comes after the wait, when the ten digit texts are present.
    digitTextInit();
    const struct {
        int level;
        const char* shown;
    } cases[] = {
        {0, "Sword"},
        {3, "Sword+\x82\x52"},
        {12, "Sword+\x82\x50\x82\x51"},
        {-4, "Sword-\x82\x53"}, // only a foreign record carries a negative level
    };
    int differed = 0;
    for (const auto& c : cases) {
        // Written to the field directly because SetLevel would clamp -4 to 0.
        sword.level = static_cast<decltype(sword.level)>(c.level);
        if (formatted(sword) != c.shown) {
            std::fprintf(stderr, "level %d reads \"%s\"\n", c.level, formatted(sword).c_str());
            ++differed;
        }
    }
    // A failed expectation in the child would not reach the parent's results, so the outcome
    // travels as the exit code, with the details on stderr.
    std::exit(differed == 0 ? 0 : 1);
}

TEST_F(ItemRecordTest, NameShowsTheLevelInWideDigits)
{
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // so the heaps and the archive set up there do not touch this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(levelsAreWrittenWithTheDigitTexts(make(kSword)), ::testing::ExitedWithCode(0), "");

    ItemRecord sword = make(kSword);
    sword.SetLevel(3, false);
    // Four bytes leave room for three characters and the terminator, so both the name and its
    // level are cut.
    EXPECT_EQ(formatted(sword, 4), "Swo");
    sword.FormatName(nullptr, 10); // does nothing

    // A name that fills its whole field is cut at the field, not read past it.
    auto rows = definitions();
    rows[kHerb].name = std::string(63, 'h');
    std::vector<std::uint8_t> file = testsupport::itemDefinitionFile(rows);
    file[kHerb * ItemDefinition::kSize + 63] = 'h'; // no terminator left
    ASSERT_TRUE(itemLoadDefinitions(file.data(), static_cast<std::int32_t>(file.size())));
    // The output buffer has 128 bytes, so only the 64-byte name field can be what limits the
    // result.
    EXPECT_EQ(formatted(make(kHerb)), std::string(64, 'h'));
}

// Talisman and ring ignore SetDamaged, while the sword takes it. Clearing works on the value 1
// only, which is why the field is set back to 1 by hand before the equip checks.
TEST_F(ItemRecordTest, DamageAndEquipRules)
{
    ItemRecord talisman = make(kTalisman);
    talisman.SetDamaged(true);
    EXPECT_FALSE(talisman.IsDamaged());
    ItemRecord ring = make(kRing);
    ring.SetDamaged(true);
    EXPECT_FALSE(ring.IsDamaged());

    ItemRecord sword = make(kSword);
    sword.SetDamaged(true);
    EXPECT_EQ(sword.damaged, 1);
    sword.damaged = 2; // only exactly 1 is cleared
    sword.SetDamaged(false);
    EXPECT_EQ(sword.damaged, 2);
    sword.damaged = 1;

    sword.equipped = 1;
    EXPECT_TRUE(sword.IsEquipped());
    // With the sword damaged, Unequip(false) is refused and leaves it on, while Unequip(true)
    // takes it off. A second call reports false because nothing is equipped any more.
    EXPECT_FALSE(sword.Unequip(false));
    EXPECT_TRUE(sword.IsEquipped());
    EXPECT_TRUE(sword.Unequip(true));
    EXPECT_FALSE(sword.IsEquipped());
    EXPECT_FALSE(sword.Unequip(true));

    ItemRecord herb = make(kHerb);
    herb.equipped = 1; // not honoured outside kinds 1 to 3
    EXPECT_FALSE(herb.IsEquipped());
    EXPECT_FALSE(herb.Unequip(true));
}

TEST_F(ItemRecordTest, PricesClampToAtLeastOne)
{
    struct Case {
        const char* what;
        std::uint16_t item;
        std::int16_t adjust;
        bool damaged;
        int price;
    };
    // The sword's base price is 100, so +25 gives 125, while -100 and -300 both end at the minimum
    // of 1. A damaged item costs 1 whatever its base. The last sum, 100 + 32767 = 32867, no longer
    // fits the 16-bit adjustment type and has to be added in a wider one.
    const Case cases[] = {
        {"plain", kSword, 0, false, 100},
        {"adjusted", kSword, 25, false, 125},
        {"adjusted to exactly 0", kSword, -100, false, 1},
        {"adjusted below 0", kSword, -300, false, 1},
        {"damaged", kArmour, 0, true, 1},
        {"largest sum", kSword, 32767, false, 32867},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRecord record = make(c.item);
        record.priceAdjust = c.adjust;
        record.price2Adjust = c.adjust;
        record.damaged = c.damaged;
        EXPECT_EQ(record.GetPrice(), c.price);
    }
    ItemRecord herb = make(kHerb);
    herb.price2Adjust = 7;
    EXPECT_EQ(herb.GetPrice2(), 12);
}

// Records compare by usable slot count, not by raw extraSlots: 4 + 0 differs from 4 + 2, but 4 + 4
// and 4 + 6 both clamp to 8 and match. The price adjustment and the reserved byte changed in b do
// not matter.
TEST_F(ItemRecordTest, EqualityComparesWhatStacks)
{
    ItemRecord a = make(kArmour);
    ItemRecord b = a;
    b.extraSlots = 2;
    b.priceAdjust = 9;
    b.reserved[10] = 1;
    EXPECT_FALSE(a.Equals(b)); // 4 against 6 usable slots
    a.extraSlots = 4;
    b.extraSlots = 6; // both reach the cap of 8
    EXPECT_TRUE(a.Equals(b));

    struct Change {
        const char* what;
        void (*apply)(ItemRecord&);
        bool equal;
    };
    // Each change is applied to one of two identical damaged swords. All raw ability slots are
    // compared, so a value in slot 7 counts although a sword has only two usable slots. Damage
    // values 1 and 2 pass as the same.
    const Change changes[] = {
        {"damaged 1 against 2", [](ItemRecord& r) { r.damaged = 2; }, true},
        {"mark", [](ItemRecord& r) { r.mark = 1; }, false},
        {"mark2", [](ItemRecord& r) { r.mark2 = 1; }, false},
        {"level", [](ItemRecord& r) { r.level = 1; }, false},
        {"money", [](ItemRecord& r) { r.money = 5; }, false},
        {"raw slot past the usable count", [](ItemRecord& r) { r.abilities[7] = 4; }, false},
        {"price adjustment", [](ItemRecord& r) { r.price2Adjust = 4; }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ItemRecord left = make(kSword);
        left.damaged = 1;
        ItemRecord right = left;
        change.apply(right);
        EXPECT_EQ(left.Equals(right), change.equal);
    }
    ItemRecord herb = make(kHerb);
    ItemRecord worn = herb;
    worn.equipped = 1; // not equipment: the mark is not compared
    EXPECT_TRUE(herb.Equals(worn));
}

// An empty slot takes the first record that counts. At equal level the atk decides, and on a full
// tie the stored record stays. KeepHighest also writes the level it keeps to counter 10 and
// KeepLowest to counter 11, so 11 goes from the armour's 9 down to the lance's 5.
TEST_F(ItemRecordTest, BestItemsKeepHighestAndLowest)
{
    ItemRecord slot;
    ItemRecord sword = make(kSword);
    sword.level = 5;
    slot.KeepHighest(sword);
    EXPECT_EQ(slot.id, kSword);
    EXPECT_EQ(progGetStat(10), 5u);

    ItemRecord axe = make(kAxe); // same level, higher atk
    axe.level = 5;
    ItemRecord tie = sword;
    tie.mark = 1;
    slot.KeepHighest(tie); // a tie keeps the stored record
    EXPECT_EQ(slot.mark, 0);
    slot.KeepHighest(axe);
    EXPECT_EQ(slot.id, kAxe);
    ItemRecord herb = make(kHerb);
    herb.level = 50; // class 0 never counts
    slot.KeepHighest(herb);
    EXPECT_EQ(slot.id, kAxe);
    ItemRecord lance = make(kLance); // atk 0x8000 is below every positive atk
    lance.level = 5;
    slot.KeepHighest(lance);
    EXPECT_EQ(slot.id, kAxe);

    ItemRecord lowest;
    ItemRecord armour = make(kArmour);
    armour.level = 9;
    lowest.KeepLowest(armour);
    EXPECT_EQ(lowest.id, kArmour);
    EXPECT_EQ(progGetStat(11), 9u);
    lowest.KeepLowest(lance);
    EXPECT_EQ(lowest.id, kLance);
    EXPECT_EQ(progGetStat(11), 5u);
    ItemRecord sword5 = make(kSword);
    sword5.level = 5;
    lowest.KeepLowest(sword5); // atk 20 is above the lance's
    EXPECT_EQ(lowest.id, kLance);
}

TEST_F(ItemRecordTest, PickedAndLostItemsAreCountedByClassAndMoneyByItsAmount)
{
    // The run's money total is separate from the progress counters: progReset in the loop does not
    // clear it, so it starts from zero here and grows through the whole test.
    runReset();
    ItemRecord gold = make(kGold);
    gold.SetMoneyAmount(500);
    struct Case {
        const char* what;
        const ItemRecord* item;
        bool picked;
        std::uint32_t stat; // the counter that rises
        std::uint32_t by;
    };
    // These have to outlive the table, which holds only pointers to them.
    const ItemRecord sword = make(kSword), armour = make(kArmour), staff = make(kStaff), herb = make(kHerb);
    const Case cases[] = {
        {"a weapon picked", &sword, true, 3, 1},  {"armour picked", &armour, true, 3, 1},
        {"a staff picked", &staff, true, 3, 1},   {"a herb picked", &herb, true, 5, 1},
        {"money picked", &gold, true, 7, 500},    {"a weapon lost", &sword, false, 4, 1},
        {"a herb lost", &herb, false, 6, 1},
    };
    for (const Case& c : cases) {
        progReset();
        c.picked ? progCountItemPicked(c.item) : progCountItemLost(c.item);
        // Walks through all counters, so a pick or loss that also raised a second one would fail.
        for (int i = 0; i < kStatCount; ++i)
            EXPECT_EQ(progGetStat(i), i == static_cast<int>(c.stat) ? c.by : 0u) << c.what << ", counter " << i;
    }
    EXPECT_EQ(runGetMoneyPicked(), 500u) << "the run counts the money it picked up";

    // Money lost counts nowhere; nothing counts a null item.
    progReset();
    progCountItemLost(&gold);
    progCountItemPicked(nullptr);
    progCountItemLost(nullptr);
    for (int i = 0; i < kStatCount; ++i)
        EXPECT_EQ(progGetStat(i), 0u) << i;

    // The money counter stops at its cap; the run's total takes the whole amount.
    progSetStat(7, kStatMax - 100);
    // 500 more would pass the cap by 400, so the counter stops there, while the run total goes
    // from 500 to 1000.
    progCountItemPicked(&gold);
    EXPECT_EQ(progGetStat(7), kStatMax);
    EXPECT_EQ(runGetMoneyPicked(), 1000u);
}

// The second argument of Create and SetLevel decides whether progress hears of the item.
// Registering the same id twice counts it once, because its flag is already set. Best item 0 is
// the highest and 1 the lowest; the first sword fills both, and the herb sets its flag without
// entering either.
TEST_F(ItemRecordTest, CreateRegistersOnlyWhenAsked)
{
    ItemRecord quiet;
    quiet.Create(kSword, false);
    EXPECT_FALSE(progTestFlag2(kSword));
    EXPECT_EQ(progGetBestItem(0).id, 0);

    ItemRecord sword;
    sword.Create(kSword, true);
    ItemRecord again;
    again.Create(kSword, true);
    EXPECT_TRUE(progTestFlag2(kSword));
    EXPECT_EQ(progGet().itemsObtainedCount, 1);
    EXPECT_EQ(progGetBestItem(0).id, kSword);
    EXPECT_EQ(progGetBestItem(1).id, kSword);

    ItemRecord herb;
    herb.Create(kHerb, true);
    EXPECT_TRUE(progTestFlag2(kHerb));
    EXPECT_EQ(progGetBestItem(0).id, kSword);

    ItemRecord axe = make(kAxe);
    // The axe at level 4 replaces the sword as highest, and the level 0 sword remains the lowest.
    axe.SetLevel(4, true);
    EXPECT_EQ(progGetBestItem(0).id, kAxe);
    EXPECT_EQ(progGetBestItem(1).id, kSword);
}

// Fixes the stored layout, low byte first: id at 0, level at 3, money at 4, abilities from 8,
// equipped at 24, price2Adjust at 32 and the reserved bytes from 34 to 163. Fields get different
// or negative values so that a swapped position, byte order or lost sign shows: level -7 is stored
// as 0xF9, and -300 is 0xFED4, which puts 0xD4 at byte 30.
TEST_F(ItemRecordTest, StoredBytesRoundTripEveryField)
{
    ItemRecord record;
    record.id = 0x1234;
    record.damaged = 1;
    record.level = -7;
    record.money = 0x01020304;
    for (int i = 0; i < 8; ++i)
        record.abilities[i] = static_cast<std::uint16_t>(0x1100 + i);
    record.equipped = 2;
    record.mark = 3;
    record.mark2 = 4;
    record.extraSlots = -2;
    record.priceAdjust = -300;
    record.price2Adjust = 0x7123;
    for (int i = 0; i < 130; ++i)
        record.reserved[i] = static_cast<std::uint8_t>(i + 1);

    std::uint8_t stored[ItemRecord::kSize];
    record.WriteBytes(stored);
    EXPECT_EQ(stored[0], 0x34);
    EXPECT_EQ(stored[1], 0x12);
    EXPECT_EQ(stored[3], 0xF9);
    EXPECT_EQ(stored[4], 0x04);
    EXPECT_EQ(stored[8], 0x00);
    EXPECT_EQ(stored[9], 0x11);
    EXPECT_EQ(stored[24], 2);
    EXPECT_EQ(stored[28], 0xFE);
    EXPECT_EQ(stored[30], 0xD4);
    EXPECT_EQ(stored[33], 0x71);
    EXPECT_EQ(stored[34], 1);
    EXPECT_EQ(stored[163], 130);

    ItemRecord back;
    back.ReadBytes(stored);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
}
