// The character screens' rules on their own: the owned-skill lists the
// training overview and the status screen show, the moves of their 3 x 8
// skill grid, the training screen's reading of the learning chains and its
// party capacity check, and the blacksmith's prices, materials and slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "GameLayer/blacksmith/Blacksmith.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/training/Strength.h"
#include "GameLayer/screen/SkillGrid.h"
#include "SystemLayer/window/MenuCursor.h"
#include "support/ChrTableWriters.h"
#include "support/GrowthTableWriter.h"
#include "support/ItemTableWriter.h"
#include "support/TuningParamTable.h"

using namespace testsupport;

namespace {

// Skill records by id: kind (+165, 1 passive, 2 active), category (+163).
class OwnedSkills : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<SkillRecordFields> fields(120);
        for (int id = 1; id < 120; ++id) {
            fields[id].name = "skill";
            fields[id].menu = 2;
            fields[id].kind = 1;
            fields[id].abilityKey = static_cast<std::uint16_t>(id);
        }
        fields[5].menu = 1;   // passive, category 1
        fields[6].kind = 2;   // active, category 2: listed first
        fields[7].kind = 4;   // category 4: listed last
        fields[8].menu = 3;   // neither passive nor active
        fields[9].kind = 5;   // no category
        fields[10].abilityKey = 11; // shadowed by 11 (state 1) when 10 is held (state 2)
        fields[12].kind = 3;
        records_ = skillRecords(fields);
        ASSERT_TRUE(skillTable().Load(records_.data(), records_.size()));
        skills_.ZeroAll();
        skills_.SetCapacity(CHR_SKILL::kMaxEntries);
    }
    void TearDown() override
    {
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
    }
    void add(std::uint16_t id, std::uint8_t state = 1)
    {
        ASSERT_TRUE(skills_.SetEntry(skills_.GetCount(), id, 0, state, skillGetRecord(id).abilityKey()));
    }
    std::vector<std::uint8_t> records_;
    CHR_SKILL skills_;
    OwnedSkillList active_{}, passive_{};
};

std::vector<std::uint16_t> idsOf(const OwnedSkillList& list)
{
    return std::vector<std::uint16_t>(list.ids, list.ids + list.count);
}

TEST_F(OwnedSkills, OneSkillPerAbilityKeyByKindInTheCategoryOrderTwoOneThreeFour)
{
    for (std::uint16_t id : {1, 5, 6, 7, 8, 9, 12})
        add(id);
    add(10, 2); // held: its key's active skill is 11
    add(11);
    ownedSkillListsBuild(&skills_, &active_, &passive_);
    EXPECT_EQ(idsOf(active_), (std::vector<std::uint16_t>{6, 1, 11, 12, 7}));
    EXPECT_EQ(idsOf(passive_), (std::vector<std::uint16_t>{5}));
    ownedSkillListsBuild(nullptr, &active_, &passive_);
    EXPECT_EQ(active_.count, 0);
}

TEST_F(OwnedSkills, ABucketKeepsItsFirstFortySkills)
{
    for (std::uint16_t id = 20; id < 61; ++id)
        add(id); // 41 of category 1
    add(6);
    ownedSkillListsBuild(&skills_, &active_, &passive_);
    ASSERT_EQ(active_.count, 41);
    EXPECT_EQ(active_.ids[0], 6);
    EXPECT_EQ(active_.ids[1], 20);
    EXPECT_EQ(active_.ids[40], 59) << "the 41st of the bucket, 60, is left out";
}

// The grid over 25 ids: rows 0..8, the last row holding one id.
TEST(SkillGridMoves, TheCursorStaysOnIdsAndThePageFollowsIt)
{
    struct Case {
        int top, cell, direction, count;
        int wantTop, wantCell;
    } const cases[] = {
        {0, 21, kSkillGridDown, 25, 1, 21},  // past the eighth row the page scrolls
        {1, 19, kSkillGridDown, 25, 1, 21},  // nothing below: the last id (24 = top 1, cell 21)
        {1, 21, kSkillGridDown, 25, 1, 21},  // on the last row: nothing
        {1, 0, kSkillGridUp, 25, 0, 0},      // the first visible row scrolls up
        {0, 1, kSkillGridUp, 25, 0, 1},      // the first row: nothing
        {0, 0, kSkillGridLeft, 25, 0, 2},    // column 0 to column 2 of the row
        {1, 21, kSkillGridLeft, 25, 1, 21},  // a row with one id: the last id
        {0, 2, kSkillGridRight, 25, 0, 0},   // wraps after column 2
        {1, 21, kSkillGridRight, 25, 1, 21}, // nothing to the right: column 0
        {0, 0, kSkillGridDown, 0, 0, 0},     // an empty list
    };
    for (const Case& c : cases) {
        MenuCursor cursor{c.top, c.cell};
        skillGridMove(&cursor, c.count, c.direction);
        EXPECT_EQ(cursor.top, c.wantTop) << c.top << "/" << c.cell << " direction " << c.direction;
        EXPECT_EQ(cursor.row, c.wantCell) << c.top << "/" << c.cell << " direction " << c.direction;
    }
}

TEST(SkillGridMoves, TheScrollBarStepsByRowsWithinTheList)
{
    MenuCursor cursor{0, 1};
    skillGridScroll(&cursor, 25, 20);
    EXPECT_EQ(cursor.top, 0) << "column 1 of the last row holds no id: the row above";
    EXPECT_EQ(cursor.row, 22);
    skillGridScroll(&cursor, 25, -3);
    EXPECT_EQ(cursor.top, 0);
    EXPECT_EQ(cursor.row, 13);
    cursor = {1, 21};
    skillGridScroll(&cursor, 25, -20);
    EXPECT_EQ(cursor.top, 0);
    EXPECT_EQ(cursor.row, 0);
    EXPECT_EQ(skillGridRowCount(25), 9);
    EXPECT_EQ(skillGridRowCount(0), 0);
}

// A five-level chain of active skills 41..45 (key 7, each naming the one
// before as prerequisite) in learning rows 1..5, and a one-level chain of
// skill 46 (key 8) in row 6.
class LearnChains : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<SkillRecordFields> fields(47);
        for (int id = 41; id <= 46; ++id) {
            fields[id].name = "chain";
            fields[id].menu = 2;
            fields[id].abilityKey = id == 46 ? 8 : 7;
            fields[id].replacedId = static_cast<std::int16_t>(id == 41 || id == 46 ? 0 : id - 1);
        }
        records_ = skillRecords(fields);
        ASSERT_TRUE(skillTable().Load(records_.data(), records_.size()));
        std::vector<LearningRowFields> rows(1);
        for (std::uint16_t id = 41; id <= 46; ++id)
            rows.push_back(LearningRowFields{.skill = id});
        learning_ = learningFile(rows);
        ASSERT_TRUE(growthLoadLearnA(learning_.data(), static_cast<std::int32_t>(learning_.size())));
        hold({});
    }
    void TearDown() override
    {
        growthClearLearnA();
        chrGetPlayer()->ClearAll();
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
    }
    static void hold(std::initializer_list<std::uint16_t> ids)
    {
        PC_CHR& player = *chrGetPlayer();
        player.ClearAll();
        player.SetCapacity(CHR_SKILL::kMaxEntries);
        int i = 0;
        for (std::uint16_t id : ids)
            ASSERT_TRUE(player.SetEntryById(i++, id));
        growthSnapshot(&player, false, true);
    }
    std::vector<std::uint8_t> records_, learning_;
};

TEST_F(LearnChains, TheScreenReadsTheNextAndCurrentStepOfEachEntry)
{
    ASSERT_EQ(growthKeyCount(2), 2);
    struct Case {
        std::vector<std::uint16_t> held;
        int next, current;
        bool complete;
    } const cases[] = {
        {{}, 1, 1, false},                       // nothing done: the first row both ways
        {{41, 42}, 3, 2, false},                 // the last done row is what a step back takes
        {{41, 42, 43, 44}, 5, 4, false},
        {{41, 42, 43, 44, 45}, 5, 5, true},      // all five done: the last row, not row 0
    };
    for (const Case& c : cases) {
        PC_CHR& player = *chrGetPlayer();
        player.ClearAll();
        player.SetCapacity(CHR_SKILL::kMaxEntries);
        for (std::size_t i = 0; i < c.held.size(); ++i)
            ASSERT_TRUE(player.SetEntryById(static_cast<int>(i), c.held[i]));
        EXPECT_EQ(strengthNextStep(2, 1), c.next) << c.held.size() << " held";
        EXPECT_EQ(strengthCurrentStep(2, 1), c.current) << c.held.size() << " held";
        EXPECT_EQ(strengthChainComplete(2, 1), c.complete) << c.held.size() << " held";
    }
    EXPECT_EQ(strengthNextStep(2, 2), 6);
    EXPECT_FALSE(strengthChainComplete(2, 2));
    hold({46});
    EXPECT_EQ(strengthNextStep(2, 2), 6) << "a done one-level chain shows its level";
    EXPECT_TRUE(strengthChainComplete(2, 2));
    EXPECT_EQ(strengthNextStep(2, 3), 0) << "no such entry";
    // A staged level counts as done.
    hold({41});
    growthLearn(2);
    EXPECT_EQ(strengthNextStep(2, 1), 3);
    EXPECT_EQ(strengthCurrentStep(2, 1), 2);
}

// Support characters 1..29: 1 costs nothing, the others 30000 of CAP (over
// any CAP, within a signed 16-bit sum).
class PartyCapacity : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<SupRecordFields> fields(30, SupRecordFields{.capacityCost = 30000});
        fields[1].capacityCost = 0;
        records_ = supRecords(fields);
        ASSERT_TRUE(chrLoadSupRecords(records_.data(), records_.size()));
        optChrGetPartyStock()->Clear();
        optChrGetOwnedStock()->Clear();
    }
    void TearDown() override
    {
        optChrGetPartyStock()->Clear();
        optChrGetOwnedStock()->Clear();
        static const std::uint8_t none = 0;
        chrLoadSupRecords(&none, 0);
    }
    static std::vector<int> idsOf(OptChrStock* stock)
    {
        std::vector<int> ids;
        for (int i = 0; i < stock->GetLength(); ++i)
            ids.push_back(stock->GetId(i));
        return ids;
    }
    std::vector<std::uint8_t> records_;
};

TEST_F(PartyCapacity, APartyOverTheCapGoesBackToTheOwnedStockUnlessTheStockIsFull)
{
    OptChrStock& party = *optChrGetPartyStock();
    OptChrStock& owned = *optChrGetOwnedStock();
    ASSERT_TRUE(party.Add(1, 1));
    ASSERT_GE(chrGetPlayer()->GetCap(), 0);
    EXPECT_FALSE(strengthCheckPartyCapacity()) << "nothing is over CAP";
    EXPECT_EQ(idsOf(&party), (std::vector<int>{1}));

    ASSERT_TRUE(party.Add(2, 1));
    ASSERT_TRUE(owned.Add(2, 1));
    EXPECT_TRUE(strengthCheckPartyCapacity()) << "30000 is over CAP";
    EXPECT_TRUE(idsOf(&party).empty());
    EXPECT_EQ(idsOf(&owned), (std::vector<int>{2, 1}));
    EXPECT_EQ(owned.GetCount(0), 2);

    // The owned stock holds 99 of companion 2 already: 2 stays in the party.
    owned.Clear();
    ASSERT_TRUE(owned.Add(2, 99));
    ASSERT_TRUE(party.Add(1, 1));
    ASSERT_TRUE(party.Add(2, 1));
    EXPECT_TRUE(strengthCheckPartyCapacity());
    EXPECT_EQ(idsOf(&party), (std::vector<int>{2})) << "no companion is lost";
    EXPECT_EQ(idsOf(&owned), (std::vector<int>{2, 1}));
    EXPECT_EQ(owned.GetCount(0), 99);
}

// The blacksmith's weapon: item 10 (kind 1, ATK 20, 3 slots, strengthen
// price 100). Items 20 .. 24 carry the abilities 5, 3, 53, 13 and 54, item
// 277 the removal ability 51; 310 abilities in all.
class BlacksmithRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<ItemDefinitionFields> definitions(510);
        definitions[10] = {.name = "sword", .text = "", .kind = 1, .atk = 20, .baseSlots = 3, .strengthenPrice = 100};
        for (int id = 11; id < 510; ++id)
            definitions[id] = {.name = "material", .text = "", .kind = 22};
        definitions_ = itemDefinitionFile(definitions);
        ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
        abilities_ = abilityFile(std::vector<AbilityFields>(310));
        ASSERT_TRUE(itemLoadAbilities(abilities_.data(), static_cast<std::int32_t>(abilities_.size())));
        std::vector<LinkedItemFields> linked(200);
        const std::pair<int, std::uint16_t> carriers[] = {{5, 20}, {3, 21}, {53, 22}, {13, 23}, {54, 24}, {51, 277}};
        for (auto [ability, item] : carriers)
            linked[static_cast<std::size_t>(ability)] = {static_cast<std::uint16_t>(ability), item};
        linked_ = linkedItems(linked);
        ASSERT_TRUE(chrLoadLinkedItems(linked_.data(), linked_.size()));
        itemGetStorage()->Clear();
        itemGetBag()->Clear();
        getMoneyCounter()->Set(100000);
        while (progHasPoints())
            progSubPoints(1);
        ASSERT_TRUE(loadTuningParams({{281, 1000.0f}}));
        weapon_.InitFromId(10);
    }
    void TearDown() override
    {
        blacksmithGetState().Clear();
        itemGetStorage()->Clear();
        itemGetBag()->Clear();
        getMoneyCounter()->Set(0);
        itemResetTables();
        chrClearTables();
        loadTuningParams({{280, 30.0f}});
    }
    std::vector<std::uint8_t> definitions_, abilities_, linked_;
    ItemRecord weapon_;
};

TEST_F(BlacksmithRules, StrengtheningStopsAt99AndCostsTheNextLevelTimesThePrice)
{
    BlacksmithState& state = blacksmithGetState();
    state.Bind(&weapon_);
    std::int64_t cost = -1;
    struct Case {
        int level;
        std::int64_t money;
        BlacksmithState::Check want;
        std::int64_t wantCost;
    } const cases[] = {
        {98, 100000, BlacksmithState::kPossible, 9900},  // 98 -> 99 once more
        {98, 9899, BlacksmithState::kMoneyShort, 9900},
        {99, 100000, BlacksmithState::kRefusedMaximum, 0},
        {-5, 0, BlacksmithState::kPossible, 0},          // never a negative price
        {0, 100, BlacksmithState::kPossible, 100},
    };
    for (const Case& c : cases) {
        weapon_.level = static_cast<std::int8_t>(c.level);
        getMoneyCounter()->Set(c.money);
        EXPECT_EQ(state.CheckStrengthen(&cost), c.want) << "level " << c.level;
        EXPECT_EQ(cost, c.wantCost) << "level " << c.level;
    }
    progAddPoints(1);
    weapon_.level = 50;
    getMoneyCounter()->Set(0);
    EXPECT_EQ(state.CheckStrengthen(&cost), BlacksmithState::kPossible) << "a free point pays";
    EXPECT_EQ(cost, 0);

    EXPECT_EQ(state.CheckSlot(&cost), BlacksmithState::kMoneyShort);
    EXPECT_EQ(cost, 3000) << "3 slots x 1000";
    weapon_.extraSlots = 5;
    EXPECT_EQ(state.CheckSlot(&cost), BlacksmithState::kNoFurtherSlot) << "8 slots in all";

    ItemRecord none;
    state.Bind(&none);
    EXPECT_EQ(state.CheckStrengthen(&cost), BlacksmithState::kRefusedMaximum) << "no weapon, no price";
    EXPECT_EQ(state.CheckSlot(&cost), BlacksmithState::kNoFurtherSlot);
}

TEST_F(BlacksmithRules, MaterialsAreTheAbilitiesTheWeaponTakesWhoseItemsAreHeld)
{
    ItemBox& storage = *itemGetStorage();
    ItemBox& bag = *itemGetBag();
    ASSERT_TRUE(storage.AddById(20, false, 2));
    ASSERT_TRUE(storage.AddById(277, false, 1));
    for (std::uint16_t item : {20, 22, 23, 24})
        ASSERT_TRUE(bag.AddById(item, false, 1));
    ASSERT_TRUE(weapon_.SetAbility(0, 3)); // excludes 53
    BlacksmithState& state = blacksmithGetState();
    state.Bind(&weapon_);
    std::vector<std::tuple<int, int, int, int>> entries;
    for (int i = 0; i < state.materialCount; ++i) {
        const BlacksmithMaterial& m = state.materials[i];
        entries.emplace_back(m.ability, m.item, m.held, m.source);
    }
    EXPECT_EQ(entries, (std::vector<std::tuple<int, int, int, int>>{
                           {5, 20, 3, 0},     // storage and bag counted together, taken from the storage
                           {13, 23, 1, 1},    // only in the bag
                           {54, 24, 1, 1},
                           {51, 277, 1, 0}}));
    std::int32_t index = -1, source = -1;
    ASSERT_TRUE(state.CheckMaterial(1, &index, &source));
    EXPECT_EQ(source, 1);
    EXPECT_EQ(bag.GetItem(index)->id, 23);

    ASSERT_TRUE(weapon_.SetAbility(1, 13)); // excludes 54
    state.BuildMaterials();
    EXPECT_EQ(state.materialCount, 2);

    ItemRecord none;
    state.Bind(&none);
    EXPECT_EQ(state.materialCount, 0) << "no weapon, no materials";
}

TEST_F(BlacksmithRules, TheMaterialTableStopsAtTwoHundred)
{
    // A linked table of ten entries whose entry 0 names item 300: every
    // ability past the table reads entry 0, so 299 abilities name item 300.
    std::vector<LinkedItemFields> linked(10);
    linked[0] = {0, 300};
    linked_ = linkedItems(linked);
    ASSERT_TRUE(chrLoadLinkedItems(linked_.data(), linked_.size()));
    ASSERT_TRUE(itemGetStorage()->AddById(300, false, 1));
    BlacksmithState& state = blacksmithGetState();
    state.Bind(&weapon_);
    EXPECT_EQ(state.materialCount, kBlacksmithMaterialCapacity);
}

TEST_F(BlacksmithRules, AnAbilityReplacedOrRemovedGoesBackToTheStorageAsItsItem)
{
    ItemBox& storage = *itemGetStorage();
    ASSERT_TRUE(weapon_.SetAbility(0, 3));
    ASSERT_TRUE(weapon_.SetAbility(1, 13));
    BlacksmithState& state = blacksmithGetState();
    state.Bind(&weapon_);
    state.Attach(2, 53);
    EXPECT_EQ(weapon_.GetAbility(2, false), 0) << "3 and 53 exclude each other";
    state.Attach(1, 5); // replaces 13: its item goes back
    EXPECT_EQ(weapon_.GetAbility(1, false), 5);
    EXPECT_GE(storage.FindById(23), 0);
    state.Attach(2, 54); // 13 is gone: an empty slot takes 54
    EXPECT_EQ(weapon_.GetAbility(2, false), 54);
    EXPECT_EQ(storage.GetLength(), 1);
    state.Attach(0, 51); // removal: slot 0 empties, the rest close up
    EXPECT_EQ(weapon_.GetAbility(0, false), 5);
    EXPECT_EQ(weapon_.GetAbility(1, false), 54);
    EXPECT_EQ(weapon_.GetAbility(2, false), 0);
    EXPECT_GE(storage.FindById(21), 0) << "ability 3's item back";
}

} // namespace
