// The character screens' rules on their own: the owned-skill lists the
// training overview and the status screen show, the moves of their 3 x 8
// skill grid, the training screen's reading of the learning chains and its
// party capacity check.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/training/Strength.h"
#include "GameLayer/screen/SkillGrid.h"
#include "SystemLayer/window/MenuCursor.h"
#include "support/ChrTableWriters.h"
#include "support/GrowthTableWriter.h"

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

} // namespace
