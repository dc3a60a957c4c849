/*
 * Checks the knock-back of an enemy's action, by pattern or along a line, and the slide of a
 * linked boss row. A knock-back fixes its goal and claims the goal cell at once but leaves the
 * character's own cell for the animation, whereas a slide changes the cells directly.
 */
#include "BattleFixture.h"

namespace {

// Table 1 row 6: the three cells ahead; row 7: four cells ahead. Enemy 2
// may knock back (status byte 250).
class KnockBack : public BattleWorld {
protected:
    KnockBack()
    {
        rangeRow(1, 6, {{0, 1}, {0, 2}, {0, 3}});
        rangeRow(1, 7, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
        std::vector<testsupport::StatusRecordFields> records(3);
        records[2].enemyEventFlag = 1;
        status_ = testsupport::statusTable(records);
        EXPECT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
    }

private:
    std::vector<std::uint8_t> status_;
};

TEST_F(KnockBack, AlongThePatternPastTheCellsItCovers)
{
    CHR_BASE& a = foe(0, 5, 2);
    CHR_BASE& t = foe(1, 5, 3);
    a.SetMoveKind(1);
    a.SetRangeTable(1);
    a.SetSkillId(6);
    EXPECT_EQ(battleGet().KnockBack(&a, &t), 1);
    EXPECT_EQ(t.CChr::knockback.destX, 5);
    EXPECT_EQ(t.CChr::knockback.destZ, 7) << "rows 3..5 are covered: the first free row after them";
    EXPECT_EQ(t.CChr::knockback.originZ, 3);
    EXPECT_EQ(t.cellZ, 3) << "the move itself is animated later";
    // Occupancy, looked up by z and then x, already shows the goal cell while cellZ is still 3.
    EXPECT_EQ(dunGetCellChr(7, 5), &t);
    // Outside the pattern: no move.
    place(t, 7, 7);
    // Column 7 is off the pattern, which covers column 5 only.
    EXPECT_EQ(battleGet().KnockBack(&a, &t), 0);
}

TEST_F(KnockBack, AlongTheLineUntilItLeavesTheAreaOrMeetsABlockMark)
{
    CHR_BASE& a = foe(0, 5, 2);
    CHR_BASE& t = foe(1, 5, 3);
    a.SetMoveKind(2);
    a.SetAreaMode(1);
    a.SetRangeTable(1);
    a.SetMoveRow(7);
    EXPECT_EQ(battleGet().KnockBack(&a, &t), 1);
    // Row 7 of the table covers z 3 to 6 from the attacker at z 2, so 7 is the first row outside.
    EXPECT_EQ(t.CChr::knockback.destZ, 7) << "the first cell outside the area ends the walk";
    place(t, 5, 3);
    // The mark also takes z before x: it lies on (5, 6), inside the area.
    dunSetBlockMark(6, 5, 1);
    EXPECT_EQ(battleGet().KnockBack(&a, &t), 1);
    EXPECT_EQ(t.CChr::knockback.destZ, 5) << "stopped before the block mark";
    // From the action's target cell in area mode 0.
    dunClearBlockMark(6, 5, 1);
    place(t, 5, 3);
    a.SetAreaMode(0);
    a.SetTarget(5, 1);
    EXPECT_EQ(battleGet().KnockBack(&a, &t), 1);
    // Counted from the target cell at z 1, the four cells are 2 to 5, which leaves 6.
    EXPECT_EQ(t.CChr::knockback.destZ, 6) << "the area now starts at row 1";
}

TEST_F(KnockBack, RowSlideMovesEveryLinkedPart)
{
    CHR_BASE& root = foe(0, 5, 6);
    CHR_BASE& part = foe(1, 6, 6);
    root.SetNextPart(&part);
    part.SetParentPart(&root);
    root.SetKnockback(-2);
    // One call on the root moves the whole chain: 6 - 2 = 4 for both.
    battleGet().SlideRow(&root);
    EXPECT_EQ(root.cellZ, 4);
    EXPECT_EQ(part.cellZ, 4);
    EXPECT_EQ(dunGetCellChr(4, 5), &root);
    // A wall ends the slide early.
    root.SetKnockback(-9);
    battleGet().SlideRow(&root);
    // Nine cells from z 4 would pass the wall in row 0, so the slide ends at row 1.
    EXPECT_EQ(root.cellZ, 1);
}

} // namespace
