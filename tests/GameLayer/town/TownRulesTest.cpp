// The town's and the screens' rules on their own: the time rules, the daily
// training's outcome roll, the supporters and bonus marks, the skill popup's
// range grid, scroll bars, literal texts and the step counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/SkillRangeGrid.h"
#include "GameLayer/item/ItemInfo.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/town/Town.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/window/MenuCursor.h"
#include "support/DataTableWriter.h"
#include "support/TuningParamTable.h"

using namespace testsupport;

namespace {

class TownRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        mgsRandTestSeed(7);
        progReset();
        runReset();
        growthGetState() = GrowthState{};
        ASSERT_TRUE(loadTuningParams({{303, 0.0f}, {328, 30.0f}}));
    }
    void TearDown() override { mgsRandTestReset(); }
};

TEST_F(TownRules, ANewTimeLimitAndTheDaybreakKeepTheDayWithinTheCycle)
{
    struct Start {
        int daysPerCycle, cycles, tripResult;
        int day, cycle;
    } const starts[] = {
        {7, 9, 0, 7, 9},
        {7, 9, 4, 0, 13}, // 7 x (9 + 4) days: the day counter starts at 0
        {0, 2, 0, 7, 2},  // a save's 0 days per cycle counts as 7
        {5, 1, 4, 0, 5},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(testing::Message() << s.daysPerCycle << " days, " << s.cycles << " cycles, result " << s.tripResult);
        runSetDaysPerCycle(s.daysPerCycle);
        runSetTownByte(s.cycles);
        progSetTripResult(s.tripResult, 1);
        townStartTimeLimit();
        EXPECT_EQ(progGetDay(), s.day);
        EXPECT_EQ(progGetCycle(), s.cycle);
    }

    struct Day {
        int daysPerCycle, cycle, day;
        int nextCycle, nextDay;
    } const days[] = {
        {7, 1, 1, 0, 7}, {7, 0, 1, 0, 0}, {7, 2, 3, 2, 2}, {7, 1, 7, 1, 6},
        {7, 0, 0, 0, 0}, // the time is up already: no day below 0
        {5, 1, 1, 0, 5}, {0, 1, 1, 0, 7},
    };
    for (const Day& d : days) {
        SCOPED_TRACE(testing::Message() << d.daysPerCycle << " days, cycle " << d.cycle << " day " << d.day);
        runSetDaysPerCycle(d.daysPerCycle);
        progSetCycle(d.cycle);
        progSetDay(d.day);
        townAdvanceDay();
        EXPECT_EQ(progGetCycle(), d.nextCycle);
        EXPECT_EQ(progGetDay(), d.nextDay);
    }
    runSetDaysPerCycle(0);
    EXPECT_EQ(townDaysPerCycle(), 7);
}

TEST_F(TownRules, TheTrainingOutcomeFollowsTheStaminaAndAFeverAlwaysGivesThree)
{
    struct Case {
        int stamina, roll, outcome;
    } const cases[] = {
        {100, 10, 3}, {100, 11, 0}, {100, 100, 0},                                          // above 10 always 0
        {50, 10, 3},  {50, 11, 0},  {50, 25, 0},   {50, 26, 1}, {50, 50, 1}, {50, 51, 2}, {50, 100, 2},
        {0, 30, 3},   {0, 31, 2},                                                           // tuning 328 is 30
        {1, 11, 2},   {1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stamina " << c.stamina << " roll " << c.roll);
        const int raw = c.roll - 1; // a draw of 1..100
        mgsRandTestQueue(&raw, 1);
        EXPECT_EQ(townRollTrainingOutcome(c.stamina), c.outcome);
    }
    growthGetState().SetNoticeKind(1);
    const int raw = 99;
    mgsRandTestQueue(&raw, 1);
    EXPECT_EQ(townRollTrainingOutcome(100), 3);
    EXPECT_EQ(mgsRandInt(1, 100), 100) << "a fever draws nothing";
}

TEST_F(TownRules, NineSupportersFillSixEntriesAndBonusMarksGoOnlyWhereRoomIsLeft)
{
    ASSERT_TRUE(loadTuningParams({{303, 101.0f}})); // every roll gives a mark
    for (std::uint32_t seed : {1u, 2u, 3u, 40u}) {
        SCOPED_TRACE(seed);
        mgsRandTestSeed(seed);
        TownWork work{};
        work.partyCount = 9;
        for (int i = 0; i < 9; ++i)
            work.partyIds[i] = static_cast<std::uint16_t>(2 + i);
        // The party alone, as the rows hold it before the marks: counted
        // from the rows afterwards, marks (ids 12 and up) aside.
        townAssignSupporters(&work);
        int placed = 0;
        int marks = 0;
        for (int e = 1; e <= kTownTrainingEntries; ++e) {
            const TownSupporters& row = work.trainingSupporters[e - 1];
            int party = 0;
            for (int i = 0; i < row.count; ++i)
                party += row.ids[i] <= 10 ? 1 : 0;
            EXPECT_LE(row.count, 3);
            placed += party;
            if (e == 7) {
                EXPECT_EQ(party, 0) << "entry 7 takes supporters only with flag 61";
            }
            const bool marked = work.bonusVariant[e - 1] != 0;
            const bool room = party < 3 && e != 5 && e != 7; // marks 16 and 18 are never given
            EXPECT_EQ(marked, room) << "entry " << e;
            if (marked) {
                EXPECT_EQ(row.ids[row.count - 1], 11 + e);
                ++marks;
            }
        }
        EXPECT_EQ(placed, 9);
        EXPECT_EQ(work.bonusCount, marks);
    }
}

// ---- the range grid -------------------------------------------------------------------------------

using Cells = std::vector<std::pair<std::int16_t, std::int16_t>>;

// A range row: five lines of `cells` (lines 0 and 4 are the ones read), 9999 after them.
DataTableGroup rangeRow(const Cells& cells)
{
    const std::uint32_t stride = 16;
    DataTableGroup group{stride, stride, {}};
    for (int line = 0; line < 5; ++line)
        for (std::uint32_t c = 0; c < stride; ++c)
            group.cells.push_back(c < cells.size() ? cells[c] : std::make_pair<std::int16_t, std::int16_t>(9999, 9999));
    return group;
}

class RangeGrid : public ::testing::Test {
protected:
    // Skill 1: reach row 1, area row 2, marks as given.
    void load(const Cells& reach, const Cells& area, std::uint8_t firstMark = 0, std::uint8_t secondMark = 0,
              std::int16_t markColumn = 0, std::int16_t markRow = 0)
    {
        regData_ = regDataCollection({dataTableFile({}), dataTableFile({rangeRow({}), rangeRow(reach), rangeRow(area)})});
        dataTablesInit();
        ASSERT_TRUE(dataTablesLoadRegData(regData_.data(), static_cast<std::int32_t>(regData_.size())));
        skills_.assign(2 * SkillRecord::kSize, 0);
        std::uint8_t* skill = skills_.data() + SkillRecord::kSize;
        skill[167] = 2;
        skill[168] = 1;
        skill[171] = firstMark;
        skill[172] = secondMark;
        std::memcpy(skill + 178, &markColumn, 2);
        std::memcpy(skill + 180, &markRow, 2);
        ASSERT_TRUE(skillTable().Load(skills_.data(), skills_.size()));
        skillRangeGridBuild(skillGetRecord(1), &grid_);
    }
    int kindAt(int column, int row) const
    {
        for (int i = 0; i < grid_.count; ++i)
            if (grid_.cells[i].column == column && grid_.cells[i].row == row)
                return grid_.cells[i].kind;
        return 0;
    }
    std::vector<std::uint8_t> regData_;
    std::vector<std::uint8_t> skills_;
    SkillRangeGrid grid_{};
};

TEST_F(RangeGrid, TheUserStandsInTheCentreTheAreaStrikesFromTheAimAndTheMarksGoInside)
{
    load({{0, -1}, {0, -2}}, {{-1, 0}, {0, 0}, {1, 0}}, 1, 1, 2, 2);
    EXPECT_EQ(kindAt(7, 7), kSkillGridUser);
    EXPECT_EQ(kindAt(7, 6), kSkillGridReach);
    // The aim cell is the reach cell furthest up; the area lies around it
    // (over the reach), and the second mark marks it.
    EXPECT_EQ(kindAt(6, 5), kSkillGridArea);
    EXPECT_EQ(kindAt(8, 5), kSkillGridArea);
    EXPECT_EQ(kindAt(7, 5), kSkillGridMarked);
    EXPECT_EQ(kindAt(9, 9), kSkillGridMarked) << "the first mark at the origin + (2, 2)";
    // Listed column by column, rows within.
    for (int i = 1; i < grid_.count; ++i) {
        const SkillGridCell& a = grid_.cells[i - 1];
        const SkillGridCell& b = grid_.cells[i];
        EXPECT_TRUE(a.column < b.column || (a.column == b.column && a.row < b.row));
    }
    // The dots go round the cells: pattern by kind, 16 units a cell, the popup's 36 up.
    const int count = grid_.count;
    for (int i = 0; i < count + 1; ++i) {
        const SkillGridCell cell = grid_.cells[i % count];
        const SkillGridDot dot = skillRangeGridNextDot(&grid_, -36.0f);
        ASSERT_TRUE(dot.shown);
        EXPECT_FLOAT_EQ(dot.x, 16.0f * static_cast<float>(cell.column));
        EXPECT_FLOAT_EQ(dot.y, 16.0f * static_cast<float>(cell.row) - 36.0f);
        const int pattern[5] = {-1, 1, 0, 2, 3};
        EXPECT_EQ(dot.pattern, pattern[cell.kind]);
    }
}

TEST_F(RangeGrid, TheOriginMovesForFarReachingAreasAndNothingIsWrittenOutsideTheGrid)
{
    struct Case {
        Cells area;
        int originColumn, originRow;
    } const cases[] = {
        {{{10, 0}}, 4, 7},   // reaching column offset 10: the origin column 14 - 10
        {{{-9, 0}}, 9, 7},   // reaching -9: the origin moves to 9
        {{{0, -12}}, 7, 12}, // rows the same way
        {{{-9, 0}, {10, 0}}, 7, 7}, // moved right, then still short on the right: back to 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.originColumn << ", " << c.originRow);
        load({}, c.area);
        EXPECT_EQ(kindAt(c.originColumn, c.originRow), kSkillGridUser);
    }
    // An area reaching 20 to the left puts the origin at 20: outside, so no
    // user cell, and every cell listed lies inside.
    load({{0, -1}}, {{-20, 0}, {0, 0}}, 1, 0, 3, 0);
    for (int i = 0; i < grid_.count; ++i) {
        EXPECT_GE(grid_.cells[i].column, 0);
        EXPECT_LT(grid_.cells[i].column, kSkillGridSide);
        EXPECT_NE(grid_.cells[i].kind, kSkillGridUser);
    }
    // No cells at all: every dot hidden.
    load({}, {});
    grid_.count = 0;
    EXPECT_FALSE(skillRangeGridNextDot(&grid_, -36.0f).shown);
}

// ---- small screen rules --------------------------------------------------------------------------------

TEST(ScreenRules, ScrollBarsDivideOnlyByAtLeastOne)
{
    struct Case {
        int visible, position, divisor;
        float fill, offset;
    } const cases[] = {
        {6, 0, 0, 1.0f, 0.0f},   // nothing to scroll: the full thumb at 0
        {6, 3, -1, 1.0f, 0.0f},
        {6, 0, 12, 0.5f, 0.0f},
        {6, 12, 12, 0.5f, 1.0f},
        {6, 20, 12, 0.5f, 1.0f}, // past the end: at the end
        {6, 3, 4, 1.0f, 0.75f},  // a thumb never exceeds the bar
    };
    for (const Case& c : cases) {
        const ScreenScrollBar bar = screenScrollBar(c.visible, c.position, c.divisor);
        EXPECT_FLOAT_EQ(bar.fill, c.fill) << c.divisor;
        EXPECT_FLOAT_EQ(bar.offset, c.offset) << c.divisor;
    }
}

TEST(ScreenRules, ScrollBarStepsMoveTheRowThenTheTopWithinTheList)
{
    struct Case {
        int top, row, count, steps;
        int wantTop, wantRow;
    } const cases[] = {
        {0, 0, 8, 3, 0, 3},   // the row first
        {0, 3, 8, 4, 3, 4},   // then the top, up to count - 5
        {3, 4, 8, 2, 3, 4},   // the last entry: nothing further
        {3, 2, 8, -4, 1, 0},  // up: the row, then the top
        {0, 1, 8, -5, 0, 0},  // the first entry
        {0, 0, 3, 9, 0, 2},   // a short list: its last entry
        {0, 0, 0, 2, 0, 0},   // an empty list
    };
    for (const Case& c : cases) {
        MenuCursor cursor{c.top, c.row};
        screenScrollCursor(&cursor, 5, c.count, c.steps);
        EXPECT_EQ(cursor.top, c.wantTop) << c.top << "/" << c.row << " by " << c.steps;
        EXPECT_EQ(cursor.row, c.wantRow) << c.top << "/" << c.row << " by " << c.steps;
    }
}

TEST(ScreenRules, LiteralTextsShowPercentSignsAndNeverCutACharacter)
{
    char out[32];
    screenLiteralText(out, sizeof out, "Hits 3 cells, 50%% up %s");
    EXPECT_STREQ(out, "Hits 3 cells, 50% up %s");
    screenLiteralText(out, sizeof out, nullptr);
    EXPECT_STREQ(out, "");
    char small[4];
    screenLiteralText(small, sizeof small, "a\x82\xA0" "b"); // a two-byte character that would not fit whole
    EXPECT_STREQ(small, "a\x82\xA0");
    screenLiteralText(small, sizeof small, "ab\x82\xA0");
    EXPECT_STREQ(small, "ab");
}

TEST(ScreenRules, TheFrameCounterRestartsInANewStateAndStopsAtTheLargestInt)
{
    std::uint32_t state = 3;
    std::int32_t frames = 5;
    screenStepStore(state, frames, 3);
    EXPECT_EQ(frames, 6);
    screenStepStore(state, frames, 4);
    EXPECT_EQ(state, 4u);
    EXPECT_EQ(frames, 0);
    frames = 0x7FFFFFFF;
    screenStepStore(state, frames, 4);
    EXPECT_EQ(frames, 0x7FFFFFFF);
}

TEST(ScreenRules, InformationIconsByKind)
{
    const std::pair<int, int> accessory[] = {{23, 0}, {24, 1}, {25, 2}, {26, 3}, {27, 2}, {4, 0}};
    for (const auto& [kind, icon] : accessory)
        EXPECT_EQ(itemInfoAccessoryIcon(kind), icon) << kind;
    const std::pair<int, int> items[] = {{21, 8}, {23, 1}, {24, 2}, {25, 3}, {27, 3}, {28, 9}, {4, 0}};
    for (const auto& [kind, icon] : items)
        EXPECT_EQ(itemInfoItemIcon(kind, 0), icon) << kind;
    const std::pair<int, int> companions[] = {{19, 0}, {20, 4}, {21, 8}, {22, 12}, {3, 2}};
    for (const auto& [id, face] : companions)
        EXPECT_EQ(devilIconPattern(id), face) << id;
}

} // namespace
