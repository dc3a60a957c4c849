// The character screens' rules on their own: the owned-skill lists the
// training overview and the status screen show, and the moves of their 3 x 8
// skill grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/screen/SkillGrid.h"
#include "SystemLayer/window/MenuCursor.h"
#include "support/ChrTableWriters.h"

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

} // namespace
