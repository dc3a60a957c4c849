// The item consumption screen's rules headless: the tab lists (one entry per
// id across the storage and the bag, the kinds of each tab, usable effect
// codes, the order, the 800-entry bound) and presents (reaction, heart,
// omoi, dictionary bit, favourite, daily count) with their mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/myRoom/ItemConsumptionList.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"
#include "support/ChrTableWriters.h"
#include "support/ItemTableWriter.h"
#include "support/TuningParamTable.h"

using testsupport::ItemDefinitionFields;

namespace {

// Ids: 1 potion (kind 4, code 13), 2 herb (kind 4, code 99), 3 tonic (kind
// 28, code 72), 4 flower (21), 5 ore (22), 6 ring (24), 40 doll (21, in the
// present table), 41 cake (21, no table row).
class ConsumptionRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The row index is the item id, so 42 rows reach up to id 41. Ids not filled in below keep
        // the default fields.
        std::vector<ItemDefinitionFields> definitions(42);
        definitions[1] = {.name = "potion", .kind = 4, .effectCode = 13};
        definitions[2] = {.name = "herb", .kind = 4, .effectCode = 99};
        definitions[3] = {.name = "tonic", .kind = 28, .effectCode = 72};
        definitions[4] = {.name = "flower", .kind = 21};
        definitions[5] = {.name = "ore", .kind = 22};
        definitions[6] = {.name = "ring", .kind = 24};
        definitions[40] = {.name = "doll", .kind = 21};
        definitions[41] = {.name = "cake", .kind = 21};
        definitions_ = testsupport::itemDefinitionFile(definitions);
        ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
        // Row 0 (key 4): reaction 1 for every column; row 1 (key 40): very
        // liked by character 3 (column 2), 7 (out of range) by character 4.
        testsupport::PresentFields flower{.key = 4};
        std::fill(std::begin(flower.values), std::end(flower.values), 1);
        // The longValues are indexed by reaction, the values by character number less one.
        // Reaction 1 of this row therefore gives 7 omoi points.
        flower.longValues[1] = 7;
        testsupport::PresentFields doll{.key = 40};
        doll.values[2] = 4;
        doll.values[3] = 7;
        doll.longValues[4] = 100000; // beyond 16 bits
        presents_ = testsupport::presentFile({flower, doll});
        ASSERT_TRUE(itemLoadPresents(presents_.data(), static_cast<std::int32_t>(presents_.size())));
        // Parameters 136, 137 and 140 are the heart changes the tests see for reactions 0, 1 and
        // 4: -20, 5 and 30. Parameter 259 is the number of presents at which the limit counts as
        // reached.
        ASSERT_TRUE(loadTuningParams({{136, -20.0f}, {137, 5.0f}, {138, 10.0f}, {139, 10.0f}, {140, 30.0f}, {259, 2.0f}}));
        // Progress and run values live outside the fixture and would carry over from an earlier
        // test, whereas the members below belong to a fixture object that gtest creates anew for
        // each test.
        progReset();
        runSetItemUseCount(0);
        runSetFavouritePresent(0);
        storage_.box.Clear();
        bag_.box.Clear();
        player_ = PC_CHR{};
        player_.SetChrId(3);
        // Close enough to 100 that the very-liked present's 30 runs into the upper bound.
        player_.SetHeart(90);
        player_.SetOmoi(0, 0);
    }
    // The item tables and tuning parameters are shared by the whole test program, so they are
    // emptied here for whichever test runs next.
    void TearDown() override
    {
        itemResetTables();
        loadTuningParams({});
        runSetItemUseCount(0);
    }
    // As large as the list's own bound, so a full storage alone can fill the list and one more
    // entry from the bag has to be dropped.
    ItemBoxStorage<800> storage_;
    ItemBoxStorage<24> bag_;
    PC_CHR player_;
    // One list is built again and again within a test, so each build has to clear what the
    // previous one left behind.
    ConsumptionList list_;
    std::vector<std::uint8_t> definitions_, presents_;
};

TEST_F(ConsumptionRules, EachTabListsItsKindsOnceAcrossStorageAndBagInKindThenIdOrder)
{
    // The ids go in as 3, 2, 1, against the expected order, so a list that merely kept the storage
    // order would fail.
    storage_.box.AddById(3, true, 1);
    storage_.box.AddById(2, true, 3);
    storage_.box.AddById(1, true, 3);
    storage_.box.AddById(5, true, 1);
    bag_.box.AddById(1, true, 2);
    bag_.box.AddById(6, true, 1);
    struct Case {
        int tab;
        std::vector<std::uint16_t> ids;
        std::vector<std::uint16_t> counts;
        std::vector<std::uint8_t> usable;
    };
    // The potion's count of 5 is 3 from the storage plus 2 from the bag. The herb, with effect
    // code 99, is still listed but marked as not usable. Tab 0 is empty because neither box holds
    // an item of kind 21.
    const Case cases[] = {
        {1, {1, 2, 3}, {5, 3, 1}, {1, 0, 1}}, // kind 4 by id, then kind 28; the bag's potions join the storage's
        {2, {6}, {1}, {1}},
        {3, {5}, {1}, {1}},
        {0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        consumptionBuildList(&list_, c.tab, &storage_.box, &bag_.box, nullptr);
        // Has to be an ASSERT: the loop below indexes the expected vectors by the list's count and
        // would run past their end if the list were longer.
        ASSERT_EQ(list_.count, static_cast<int>(c.ids.size())) << "tab " << c.tab;
        for (int i = 0; i < list_.count; ++i) {
            EXPECT_EQ(list_.entries[i].id, c.ids[i]) << "tab " << c.tab << " entry " << i;
            EXPECT_EQ(list_.entries[i].count, c.counts[i]) << "tab " << c.tab << " entry " << i;
            EXPECT_EQ(list_.entries[i].usable, c.usable[i]) << "tab " << c.tab << " entry " << i;
        }
        // The first entry after the last one must carry the none id, even where the build before
        // filled that place: tab 2 has one entry after tab 1 had three.
        EXPECT_EQ(list_.entries[list_.count].id, kConsumptionNone) << "the rest all ones";
    }
    consumptionBuildList(&list_, 1, &storage_.box, &bag_.box, nullptr);
    EXPECT_EQ(list_.entries[0].source, kConsumptionStorage) << "the merged potion is taken from the storage";
    for (std::uint16_t code : {13, 45, 69, 70, 71, 72})
        EXPECT_TRUE(consumptionEffectUsable(code)) << code;
    // The refused codes include the direct neighbours of the accepted ones: 12 below 13, 46 above
    // 45 and 73 above 72.
    for (std::uint16_t code : {0, 12, 46, 47, 73})
        EXPECT_FALSE(consumptionEffectUsable(code)) << code;
}

TEST_F(ConsumptionRules, StorageAndBagBeyondEightHundredEntriesStopAtTheBound)
{
    // 800 storage entries of flowers (levels make them distinct), then a bag
    // flower of another id: the list stays at 800.
    for (int i = 0; i < 800; ++i) {
        ItemRecord flower;
        flower.Create(4, true);
        // Level and extra slots together are different for each i, for example 257 gives level 57
        // and 2 extra slots. The level stays below 100, which fits its signed 8-bit field.
        flower.level = static_cast<std::int8_t>(i % 100);
        flower.extraSlots = static_cast<std::int16_t>(i / 100);
        storage_.box.Add(flower, true, 1);
    }
    // Checks the setup: had equal flowers been stacked, the length would be lower and the bound
    // would not be reached.
    ASSERT_EQ(storage_.box.GetLength(), 800);
    bag_.box.AddById(40, true, 1);
    consumptionBuildList(&list_, 0, &storage_.box, &bag_.box, nullptr);
    // The storage entries are not merged with each other although they share id 4, so they fill
    // the list and the bag's item 40 would be the 801st.
    EXPECT_EQ(list_.count, kConsumptionListCapacity);
    for (int i = 0; i < list_.count; ++i)
        ASSERT_EQ(list_.entries[i].id, 4) << i;
}

TEST_F(ConsumptionRules, APresentMovesTheHeartGivesOmoiAndMarksTheDictionary)
{
    storage_.box.AddById(40, true, 2);
    // Item 40 is row 1 of the present table. Character 3 reads its values[2], which is reaction 4;
    // that reaction selects both the heart change of 30 and longValues[4], the 100000 points.
    const PresentOutcome veryLike = consumptionGivePresent(&player_, &storage_.box, 0);
    EXPECT_TRUE(veryLike.given);
    EXPECT_EQ(veryLike.reaction, 4);
    EXPECT_EQ(player_.GetHeart(), 100) << "90 + 30 kept at 100";
    EXPECT_EQ(veryLike.omoiGain, 100000) << "the whole gain, past 16 bits";
    EXPECT_EQ(player_.GetOmoi(), 100000u);
    EXPECT_EQ(storage_.box.GetCount(0), 1);
    // The dictionary column of character 3 is 1 while the reaction column is 2, so the two
    // numberings must not be mixed up.
    EXPECT_EQ(progTestItemDictBit(1, 1), 1) << "row 1, column of character 3";
    EXPECT_EQ(runGetItemUseCount(), 1);
    EXPECT_EQ(runGetItemScreenValue(), 40) << "the favourite present";
    EXPECT_FALSE(consumptionPresentLimitReached());

    // A reaction outside 0..4 (character 4) changes nothing and takes nothing.
    player_.SetChrId(4);
    // The outcome still reports the raw 7 from the table. Callers must look at given, not at
    // reaction, to learn whether the present went through.
    const PresentOutcome odd = consumptionGivePresent(&player_, &storage_.box, 0);
    EXPECT_FALSE(odd.given);
    EXPECT_EQ(odd.reaction, 7);
    EXPECT_EQ(player_.GetHeart(), 100);
    EXPECT_EQ(storage_.box.GetCount(0), 1);
    EXPECT_EQ(runGetItemUseCount(), 1);

    // A present without a table row takes row 0 and sets no dictionary bit.
    player_.SetChrId(3);
    player_.SetHeart(10);
    storage_.box.Clear();
    storage_.box.AddById(41, true, 1);
    // Row 0 answers for the cake with reaction 1: the heart goes from 10 to 15 by tuning 137, and
    // longValues[1] gives the 7 points.
    const PresentOutcome cake = consumptionGivePresent(&player_, &storage_.box, 0);
    EXPECT_EQ(cake.reaction, 1);
    EXPECT_EQ(cake.omoiGain, 7);
    EXPECT_EQ(player_.GetHeart(), 15);
    EXPECT_EQ(progTestItemDictBit(0xFFFF, 1), 0);
    EXPECT_EQ(storage_.box.GetLength(), 0) << "the last one taken";
    // The doll and the cake make two. The refused present in between did not count, or the limit
    // would have been reached before the cake.
    EXPECT_TRUE(consumptionPresentLimitReached()) << "two of tuning 259's two";
}

// The table's amount is signed: a disliked present costs omoi points, and
// the points stay within their range.
TEST_F(ConsumptionRules, APresentAddsItsSignedOmoiAmountWithinRange)
{
    struct Case {
        std::int32_t amount;
        std::uint64_t before, after;
    };
    // In the last case 10 - 30 would wrap round in the unsigned total, so the result has to be
    // held at 0.
    const Case cases[] = {{30, 100, 130}, {0, 100, 100}, {-30, 100, 70}, {-30, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " at " << c.before);
        testsupport::PresentFields doll{.key = 40};
        doll.values[2] = 4; // very liked by character 3
        doll.longValues[4] = c.amount;
        // The row with key 4 stays in front so that the doll remains row 1 and is not taken for
        // the fallback row.
        presents_ = testsupport::presentFile({testsupport::PresentFields{.key = 4}, doll});
        ASSERT_TRUE(itemLoadPresents(presents_.data(), static_cast<std::int32_t>(presents_.size())));
        player_.SetOmoi(c.before, 0);
        storage_.box.Clear();
        storage_.box.AddById(40, true, 1);
        const PresentOutcome outcome = consumptionGivePresent(&player_, &storage_.box, 0);
        // All four presents go through although tuning 259 is 2: giving a present does not enforce
        // the daily limit, so the caller has to ask consumptionPresentLimitReached first.
        EXPECT_TRUE(outcome.given);
        // The outcome carries the table's amount, not the change made: at 10 points it reports -30
        // although only 10 could be taken.
        EXPECT_EQ(outcome.omoiGain, c.amount);
        EXPECT_EQ(player_.GetOmoi(), c.after);
    }
}

TEST_F(ConsumptionRules, TheHeartStaysAtZeroForABadPresentAndCharacterOneMarksNothing)
{
    testsupport::PresentFields bad{.key = 40};
    bad.values[0] = 0;
    presents_ = testsupport::presentFile({testsupport::PresentFields{.key = 4}, bad});
    ASSERT_TRUE(itemLoadPresents(presents_.data(), static_cast<std::int32_t>(presents_.size())));
    // Both characters get reaction 0, whose change is -20: a heart of 5 would end at -15 and is
    // held at 0. Neither sets the dictionary bit that is tested.
    for (int character : {1, 11}) {
        player_.SetChrId(character);
        player_.SetHeart(5);
        storage_.box.Clear();
        storage_.box.AddById(40, true, 1);
        const PresentOutcome outcome = consumptionGivePresent(&player_, &storage_.box, 0);
        EXPECT_EQ(outcome.reaction, 0) << character;
        EXPECT_EQ(player_.GetHeart(), 0) << character;
        EXPECT_EQ(progTestItemDictBit(1, 0), 0) << character;
    }
}

TEST_F(ConsumptionRules, AnItemCuresItsConditionOnTheUserAndIsUsedUpUnlessKeyAbility72SavesIt)
{
    // Effects on the user (area 4): 50 cures all (13), 51 condition 1 (45),
    // 52 conditions 3 and 4 (71); 53 cures all but on a target (area 0).
    std::vector<ItemDefinitionFields> definitions(54);
    auto cure = [](std::uint16_t code, std::int16_t area) {
        ItemDefinitionFields row{.name = "cure", .kind = 4, .effectCode = code};
        // Effect value 3 holds the area, which decides whether the item can be used on the user at
        // all.
        row.effectValues[3] = area;
        return row;
    };
    definitions[50] = cure(13, 4);
    definitions[51] = cure(45, 4);
    definitions[52] = cure(71, 4);
    definitions[53] = cure(13, 0);
    definitions_ = testsupport::itemDefinitionFile(definitions);
    ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
    // Parameter 31 is the omoi gained by an item that took effect, read back as 2 at the end of
    // each case.
    ASSERT_TRUE(loadTuningParams({{31, 2.0f}}));
    std::vector<testsupport::SkillRecordFields> skills(2);
    skills[1].name = "thrift";
    skills[1].abilityKey = 72;
    // The chance in percent that the item is kept. At 100 the outcome does not depend on a random
    // draw.
    skills[1].values[1] = 100;
    const std::vector<std::uint8_t> records = testsupport::skillRecords(skills);
    ASSERT_TRUE(skillTable().Load(records.data(), records.size()));
    struct Case {
        std::uint16_t item;
        std::vector<int> conditions;
        bool thrift;
        // Three separate results: used is false when the effect is not meant for the user, applied
        // is false when there was nothing to cure, and consumed is false also when ability key 72
        // saves the item.
        bool used, applied, consumed;
        int text;
        std::vector<int> left;
    };
    // Curing all leaves condition 5 in place, so an item 50 used with only that condition does
    // nothing. Item 52 reports text 76 when it cures both of its conditions and 75 when it cures
    // condition 3 alone.
    const Case cases[] = {
        {50, {2, 5}, false, true, true, true, 40, {5}},
        {50, {5}, false, true, false, false, 6, {5}},      // nothing to cure: kept, text 6
        {51, {1, 2}, false, true, true, true, 58, {2}},
        {51, {2}, false, true, false, false, 6, {2}},
        {52, {3, 4}, false, true, true, true, 76, {}},
        {52, {3}, false, true, true, true, 75, {}},
        {53, {1}, false, false, false, false, -1, {1}},    // not an effect on the user
        {50, {1}, true, true, true, false, 40, {}},        // key 72 at 100 %: never used up
    };
    for (const Case& c : cases) {
        // A new character for each case, so conditions, omoi and the thrift skill do not leak from
        // one case into the next.
        player_ = PC_CHR{};
        player_.SetChrId(3);
        player_.SetCapacity(CHR_SKILL::kMaxEntries);
        if (c.thrift) {
            ASSERT_TRUE(player_.SetEntry(0, 1, 0, 1, 72));
        }
        for (int condition : c.conditions)
            player_.SetCondition(condition, 3);
        storage_.box.Clear();
        storage_.box.AddById(c.item, true, 1);
        const ItemUseOutcome outcome = consumptionUseItem(&player_, &storage_.box, 0);
        EXPECT_EQ(outcome.used, c.used) << c.item;
        EXPECT_EQ(outcome.applied, c.applied) << c.item;
        EXPECT_EQ(outcome.consumed, c.consumed) << c.item;
        EXPECT_EQ(outcome.text, c.text) << c.item;
        EXPECT_EQ(storage_.box.GetLength(), c.consumed ? 0 : 1) << c.item;
        // Goes through all five conditions, so it catches a cure that removes too much as well as
        // one that removes too little.
        for (int condition = 1; condition <= 5; ++condition)
            EXPECT_EQ(player_.HasCondition(condition),
                      std::find(c.left.begin(), c.left.end(), condition) != c.left.end())
                << c.item << " condition " << condition;
        // The points follow applied, not consumed: the last case keeps its item and still earns 2.
        EXPECT_EQ(player_.GetOmoi(), c.applied ? 2u : 0u) << c.item;
    }
    // TearDown does not reset the skill table, so the test empties it itself, before the local
    // record bytes go out of scope.
    static const std::uint8_t none = 0;
    skillTable().Load(&none, 0);
}

TEST_F(ConsumptionRules, TheStaminaEffectLowersTheStaminaWithItsOwnLineAndIsUsedUp)
{
    // 30 stamina off the user (area 4).
    std::vector<ItemDefinitionFields> definitions(2);
    definitions[1] = {.name = "weight", .kind = 4, .effectCode = 69};
    // Effect value 0 is the amount of stamina taken off, and value 3 is the area, as for the
    // cures.
    definitions[1].effectValues[0] = 30;
    definitions[1].effectValues[3] = 4;
    definitions_ = testsupport::itemDefinitionFile(definitions);
    ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
    struct Case {
        int stamina, left;
        bool applied;
        int text;
    } const cases[] = {{80, 50, true, 11}, {20, 0, true, 12}, {0, 0, false, 6}};
    for (const Case& c : cases) {
        player_.SetStamina(c.stamina);
        // Needed between cases because an item that had no effect stays in the box.
        storage_.box.Clear();
        storage_.box.AddById(1, true, 1);
        const ItemUseOutcome outcome = consumptionUseItem(&player_, &storage_.box, 0);
        EXPECT_EQ(outcome.applied, c.applied) << c.stamina;
        // Without the thrift skill an item that took effect is also used up, so both flags share
        // one expected value.
        EXPECT_EQ(outcome.consumed, c.applied) << c.stamina;
        EXPECT_EQ(outcome.text, c.text) << c.stamina;
        EXPECT_EQ(player_.GetStamina(), c.left) << c.stamina;
    }
}

} // namespace
