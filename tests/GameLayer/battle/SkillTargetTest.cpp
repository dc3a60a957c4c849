// The skill-use target context: the aiming cursor, confirmation with its
// placement tests, and the hand-over of the hit enemies to the battle.
#include "BattleFixture.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int kAimed = 70; // the skill being aimed
constexpr unsigned kPadDown = 2, kPadLeft = 4, kDecide = 0x1000, kRightShoulder = 0x200;

// The defaults describe a skill with an aiming row, a hit row and no placement test, so a test
// names just the fields it changes. setAim narrows these ints to the record's widths: bytes for
// aimRow, aimFree and aimCheck, a signed byte for hitRow, 16 bits for the rest.
struct AimPlan {
    int aimRow = 10;
    int hitRow = 11;
    int aimFree = 0;
    int aimCheck = 0;
    int placeA = 0;
    int placeB = 0;
    int abilityKey = 0;
};

// SkillTargetContext is used through static calls, so its state outlives a fixture object. The
// constructor prepares the range rows and the skill record. A test then calls beginAiming, feeds
// pad frames and drives Update, CanConfirm or Resolve itself.
class Aiming : public BattleWorld {
protected:
    Aiming()
    {
        // The pad is set up before pointer() is first dereferenced, and the destructor takes it
        // down after the last use of pointer().
        VxPad_Init(2);
        pointer() = MouseState{};
        // Facing +z the cursor may go up to two cells ahead; facing +x one cell right.
        std::array<Cells, 8> aim;
        // The array index is the facing. Each facing first gets just the user's own cell, then 0
        // (+z) and 2 (+x) get their real offsets, so the other six facings allow no cursor step.
        aim.fill({{0, 0}});
        aim[0] = {{0, 0}, {0, 1}, {0, 2}};
        aim[2] = {{0, 0}, {1, 0}};
        rangeRowLines(1, 10, aim);
        // The hit row: the cell and its front neighbour facing +z, a line of
        // three to the right facing +x.
        std::array<Cells, 8> hit;
        hit.fill({{0, 0}});
        hit[0] = {{0, 0}, {0, 1}};
        hit[2] = {{0, 0}, {1, 0}, {2, 0}};
        rangeRowLines(1, 11, hit);
        setAim(AimPlan{});
    }
    ~Aiming() override
    {
        // Aiming state left here would reach the next test, since no object owns it.
        SkillTargetContext::ResetAll();
        pointer() = MouseState{};
        VxPad_Term();
    }

    void setAim(const AimPlan& plan)
    {
        // The reference writes straight into the record. loadSkillTable comes after the last field
        // so that the table is loaded with the complete plan, which lets a test change the skill
        // halfway through.
        testsupport::SkillRecordFields& s = skill(kAimed);
        s.aimRow168 = static_cast<std::uint8_t>(plan.aimRow);
        s.rangeRow167 = static_cast<std::int8_t>(plan.hitRow);
        s.aimFree170 = static_cast<std::uint8_t>(plan.aimFree);
        s.aimCheck171 = static_cast<std::uint8_t>(plan.aimCheck);
        s.placeA178 = static_cast<std::int16_t>(plan.placeA);
        s.placeB180 = static_cast<std::int16_t>(plan.placeB);
        s.abilityKey = static_cast<std::uint16_t>(plan.abilityKey);
        loadSkillTable();
    }

    static MouseState& pointer() { return *VxPad_GetPointer(); }
    // One pad frame with these buttons down.
    static void pad(unsigned buttons)
    {
        // A new input each time means the buttons replace those of the frame before: pad(0)
        // releases everything, and pad(kPadDown) after pad(kPadLeft) no longer holds left.
        VxPadPortInput port;
        port.buttons = buttons;
        vxPadStep(*VxPad_Get(0), 60.0f, port);
    }

    // The dungeon's start of aiming: the cursor on the user's own cell.
    static void beginAiming(CHR_BASE& user)
    {
        // Clear comes first because tests aim several times: an earlier resolution that is still
        // active would make Resolve do nothing. The skill and the cell are in place before Begin.
        SkillTargetContext::Clear();
        SkillTargetContext::SetSkill(kAimed);
        SkillTargetContext::SetTargetCell(user.cellX, user.cellZ);
        SkillTargetContext::Begin(&user);
    }
    static std::pair<int, int> target()
    {
        std::pair<int, int> cell;
        SkillTargetContext::GetTargetCell(&cell.first, &cell.second);
        return cell;
    }
    static std::pair<float, float> shownAt()
    {
        std::pair<float, float> at;
        SkillTargetContext::GetTargetPos(&at.first, &at.second);
        return at;
    }
    // A decide press on a still cursor.
    static bool confirmNow()
    {
        // The answer is taken while the button is down, and the release afterwards makes the next
        // call a fresh press. The press itself does not move the cursor.
        pad(kDecide);
        const bool taken = SkillTargetContext::CanConfirm();
        pad(0);
        return taken;
    }
};

TEST_F(Aiming, TheCursorMovesOnlyInsideTheAimingAreaOfTheFacing)
{
    PC_CHR& p = hero(5, 5);
    beginAiming(p);
    EXPECT_EQ(target(), std::make_pair(5, 5));

    pad(kPadLeft);
    SkillTargetContext::Update();
    EXPECT_EQ(target(), std::make_pair(5, 5)) << "(-1, 0) is not in the +z line";
    EXPECT_THAT(shown.lines("se"), IsEmpty()) << "a refused step is silent";

    // From (5, 5) this asks for offset (0, 1), which the +z line of row 10 holds, so the cursor
    // steps and one sound plays.
    pad(kPadDown); // +z
    SkillTargetContext::Update();
    EXPECT_EQ(target(), std::make_pair(5, 6));
    EXPECT_THAT(shown.lines("se"), ElementsAre("se 2"));
    pad(0);
    // The glide to the new cell has to run out before the next press is tried.
    for (int i = 0; i < SkillTargetContext::kGlideFrames; ++i)
        SkillTargetContext::Update();
    pad(kPadDown);
    SkillTargetContext::Update();
    EXPECT_EQ(target(), std::make_pair(5, 7));
    pad(0);
    for (int i = 0; i < SkillTargetContext::kGlideFrames; ++i)
        SkillTargetContext::Update();
    // From (5, 7) the step would be offset (0, 3) from the user, and the line ends at (0, 2).
    pad(kPadDown);
    SkillTargetContext::Update();
    EXPECT_EQ(target(), std::make_pair(5, 7)) << "three ahead leaves the area";
    pad(0);

    // Facing +x, the same press leaves the area and a step right does not.
    face(p, 2);
    // Aiming anew puts the cursor back on (5, 5) and works with the new facing, whose line holds
    // (0, 0) and (1, 0). Down asks for (0, 1) and is refused.
    beginAiming(p);
    pad(kPadDown);
    SkillTargetContext::Update();
    EXPECT_EQ(target(), std::make_pair(5, 5));
    pad(0);
    // Button 8 is the step to +x: offset (1, 0) is in the line, so the cursor reaches (6, 5).
    pad(8);
    SkillTargetContext::Update();
    EXPECT_EQ(target(), std::make_pair(6, 5));
    pad(0);
}

TEST_F(Aiming, TheGlideLastsFiveFramesAndNoConfirmWhileItRuns)
{
    PC_CHR& p = hero(5, 5);
    beginAiming(p);
    pad(kPadDown);
    SkillTargetContext::Update();
    pad(0);
    EXPECT_EQ(shownAt(), std::make_pair(5.0f, 5.0f)) << "the glide starts on the next frame";

    // One cell is spread evenly over the glide: 1 / 5 = 0.2 per frame, from 5.0 to 6.0. The array
    // needs an entry for each of the kGlideFrames.
    const float expected[] = {5.2f, 5.4f, 5.6f, 5.8f, 6.0f};
    for (int frame = 0; frame < SkillTargetContext::kGlideFrames; ++frame) {
        // The press is tried before each Update, so it is refused from the frame where the glide
        // is merely pending up to the one before its last step.
        EXPECT_FALSE(confirmNow()) << "gliding, frame " << frame;
        SkillTargetContext::Update();
        EXPECT_FLOAT_EQ(shownAt().first, 5.0f);
        EXPECT_FLOAT_EQ(shownAt().second, expected[frame]);
    }
    EXPECT_TRUE(confirmNow()) << "the glide has ended";
}

TEST_F(Aiming, ConfirmingTakesADecidePressOrAPlainClickOnAnUnlockedCursor)
{
    PC_CHR& p = hero(5, 5);
    beginAiming(p);
    EXPECT_FALSE(SkillTargetContext::CanConfirm()) << "no input";
    EXPECT_TRUE(confirmNow());

    // The lock refuses a decide press that was accepted just before, and Unlock is enough to
    // accept it again without a new beginAiming.
    SkillTargetContext::Lock();
    EXPECT_FALSE(confirmNow());
    SkillTargetContext::Unlock();
    EXPECT_TRUE(confirmNow());

    // The click is written directly into the pointer state, with no pad button down, and is taken
    // back by hand below.
    pointer().pressed[0] = 1;
    EXPECT_TRUE(SkillTargetContext::CanConfirm()) << "a click";
    pad(kRightShoulder);
    EXPECT_FALSE(SkillTargetContext::CanConfirm()) << "a click with a shoulder button";
    pad(0);
    pointer().pressed[0] = 0;

    // A skill without an aiming area and with the free byte confirms at once.
    setAim(AimPlan{.aimRow = 12, .aimFree = 1});
    // The cursor is locked and nothing is pressed, so a true answer shows that this kind of skill
    // passes by both the lock and the input.
    SkillTargetContext::Lock();
    EXPECT_TRUE(SkillTargetContext::CanConfirm());
    EXPECT_THAT(shown.lines("log"), IsEmpty());
}

TEST_F(Aiming, ThePlacementTestWritesText662WhenItFails)
{
    // A wall across row 8 between the player and the far cells.
    dunMapReset();
    // The strings run along z from 0 and their characters along x. The inner wall is the single
    // cell (4, 7), two cells ahead of the player on (4, 5), and (4, 8) is open floor hidden behind
    // it.
    std::vector<std::uint8_t> floor = testsupport::mapFile(testsupport::asciiMap({
        "#########", //
        "#.......#", //
        "#.......#", //
        "#.......#", //
        "#.......#", //
        "#.......#", //
        "#.......#", //
        "#...#...#", //
        "#.......#", //
        "#########",
    }));
    ASSERT_TRUE(dunBuildGridFromMapFile(floor.data(), floor.size(), 1.0f));
    PC_CHR& p = hero(4, 5);

    // With aimCheck at 0 the cell is not tested at all. With 1 the own cell passes even with
    // placeA at 100, while placeB at 150 refuses (4, 6), a cell that passes when both are 0.
    struct Case {
        const char* name;
        AimPlan plan;
        int x, z;
        bool taken;
    } cases[] = {
        {"no check", {.aimCheck = 0}, 4, 1, true},
        {"the user's own cell", {.aimCheck = 1, .placeA = 100}, 4, 5, true},
        {"another cell with a placement of 100", {.aimCheck = 1, .placeB = 150}, 4, 6, false},
        {"an open cell in sight", {.aimCheck = 1}, 4, 6, true},
        {"a wall", {.aimCheck = 1}, 4, 7, false},
        {"behind the wall", {.aimCheck = 1}, 4, 8, false},
        {"an occupied cell", {.aimCheck = 1}, 5, 5, false},
    };
    // The foe stands there in all the cases, but just the last one aims at its cell.
    foe(0, 5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAim(c.plan);
        beginAiming(p);
        // The cell is set directly, past the cursor's area and glide. Cells such as (4, 1), which
        // row 10 would not let the cursor reach, can be tested this way.
        SkillTargetContext::SetTargetCell(c.x, c.z);
        shown.clear();
        EXPECT_EQ(confirmNow(), c.taken);
        if (c.taken) {
            EXPECT_THAT(shown.lines(), IsEmpty());
        } else {
            EXPECT_THAT(shown.lines(), ElementsAre("log 662", "window open", "window close 90"));
        }
    }
}

TEST_F(Aiming, PushAsideFindsACellForTheEnemyAround)
{
    PC_CHR& p = hero(1, 1);
    // Six records are needed for index 5 to exist.
    std::vector<testsupport::StatusRecordFields> records(6);
    records[5].bossIndex = 1; // character 5 is great boss 1
    statusRecords(records);
    struct Case {
        const char* name;
        int chrId;
        bool effect32;
        bool boxedIn;
        bool taken;
    } cases[] = {
        {"an enemy with room", 2, false, false, true},
        {"an enemy with effect 32", 2, true, false, false},
        {"a great boss", 5, false, false, false},
        {"an enemy boxed in", 2, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Foes of the case before must not stand in the way, so the floor is built anew and the
        // player is placed on it again.
        dunMapReset();
        buildRoom();
        place(p, 1, 1);
        CHR_BASE& e = foe(0, 5, 5, 30, 1, 1000, c.chrId);
        // Slot 0 serves each case, so the effect 32 given in the second one must not reach the
        // third.
        e.ResetEffects();
        if (c.effect32)
            e.AddEffect(32, 1, 5, 3);
        if (c.boxedIn)
            for (int i = 0; i < 8; ++i)
                foe(1 + i, 5 + dirGetDx(i), 5 + dirGetDy(i));
        // An occupied cell is refused with an ability key of 0. With 146 the same kind of cell is
        // taken, provided the enemy on it can be moved away.
        setAim({.aimCheck = 1, .placeA = 100, .abilityKey = 146});
        beginAiming(p);
        SkillTargetContext::SetTargetCell(5, 5);
        EXPECT_EQ(confirmNow(), c.taken);
    }
}

TEST_F(Aiming, PushAsideStepsALargeEnemyClearOfTheTargetCell)
{
    // Walls leave one place for the 2x2 enemy on (5, 5): (3, 3), reached
    // by stepping on from (4, 4), whose block would still cover the target.
    dunMapReset();
    std::vector<std::uint8_t> floor = testsupport::mapFile(testsupport::asciiMap({
        "############", //
        "#..........#", //
        "#..........#", //
        "#..........#", //
        "#.....#....#", //
        "#......#...#", //
        "#...#..#...#", //
        "#....#.....#", //
        "#..........#", //
        "#..........#", //
        "#..........#", //
        "############",
    }));
    ASSERT_TRUE(dunBuildGridFromMapFile(floor.data(), floor.size(), 1.0f));
    // Row 0 of table 2 is the body's shape: from (5, 5) it covers (5, 5), (6, 5), (5, 6) and (6,
    // 6). Of the neighbouring places just (4, 4) is free of walls, and its block reaches (5, 5)
    // again. One more step gives (3, 3), which covers up to (4, 4).
    rangeRow(2, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    PC_CHR& p = hero(1, 10);
    CHR_BASE& e = foe(0, 5, 5);
    e.SetBodySize(1);
    e.SetRangeTable(2);
    e.SetRangeRow(0);
    // foe() put the enemy down before it had its size and shape, so it is placed again to occupy
    // the whole block. The assertion below makes sure of that, as the test means nothing with a
    // one-cell body.
    place(e, 5, 5);
    ASSERT_EQ(dunGetCellChr(6, 6), &e);
    setAim({.aimCheck = 1, .placeA = 100, .abilityKey = 146});

    SUP_CHR& blocker = ally(0, 3, 3);
    beginAiming(p);
    SkillTargetContext::SetTargetCell(5, 5);
    EXPECT_FALSE(confirmNow()) << "(4, 4) is never tried as it is";

    // The ally leaves the one landing place. Aiming is not started again, so a refused
    // confirmation leaves the target usable.
    place(blocker, 9, 9);
    EXPECT_TRUE(confirmNow());
}

TEST_F(Aiming, ResolvingHandsTheEnemiesOfTheFacingsLineToTheBattle)
{
    // Facing +x the hit row covers (5, 5), (6, 5) and (7, 5), which takes in right1 and right2 but
    // not the foe on (5, 6).
    PC_CHR& p = hero(5, 5);
    face(p, 2); // +x
    CHR_BASE& right1 = foe(0, 6, 5);
    CHR_BASE& right2 = foe(1, 7, 5);
    CHR_BASE& ahead = foe(2, 5, 6);
    beginAiming(p);

    SkillTargetContext::Update();
    EXPECT_EQ(ahead.CChrCurCtrl::value, 30) << "the highlight reads the first line";
    EXPECT_EQ(right2.CChrCurCtrl::value, 0);

    pad(kDecide);
    // Resolve looks for the confirmation itself, so the button must still be down during the call.
    SkillTargetContext::Resolve();
    pad(0);
    ASSERT_TRUE(SkillTargetContext::IsActive());
    EXPECT_TRUE(SkillTargetContext::IsResolvedByScan());
    ASSERT_EQ(SkillTargetContext::GetHitCount(), 2);
    EXPECT_EQ(std::make_pair(SkillTargetContext::GetHitX(1), SkillTargetContext::GetHitZ(1)), std::make_pair(7, 5));
    EXPECT_EQ(SkillTargetContext::GetHitX(50), SkillTargetContext::GetHitX(0)) << "past the list reads entry 0";
    const CBattle& b = battleGet();
    EXPECT_EQ(b.GetTargetCount(), 2);
    EXPECT_EQ(b.GetTargetAt(0), &right1);
    EXPECT_EQ(b.GetTargetAt(1), &right2);
    EXPECT_EQ(b.GetTargetFlag(1), 1);

    // Once active, a second resolution changes nothing.
    battleGet().SetTargetCount(7);
    SkillTargetContext::Resolve();
    EXPECT_EQ(b.GetTargetCount(), 7);

    // Without a confirmation nothing is resolved.
    beginAiming(p);
    SkillTargetContext::Clear();
    SkillTargetContext::SetSkill(kAimed);
    SkillTargetContext::Resolve();
    EXPECT_FALSE(SkillTargetContext::IsActive());
}

TEST_F(Aiming, RowsFourAndTwentyResolveAtOnceWithoutTargets)
{
    PC_CHR& p = hero(5, 5);
    // The foe is on the one cell that the hit row covers, so a hit count of 0 shows that no scan
    // took place.
    foe(0, 5, 5);
    for (int row : {4, 20}) {
        SCOPED_TRACE(row);
        rangeRow(1, row, {{0, 0}});
        setAim({.aimRow = row, .hitRow = row});
        battleGet().SetTargetCount(3);
        beginAiming(p);
        SkillTargetContext::Resolve();
        EXPECT_TRUE(SkillTargetContext::IsActive()) << "no confirmation needed";
        EXPECT_FALSE(SkillTargetContext::IsResolvedByScan());
        EXPECT_EQ(SkillTargetContext::GetHitCount(), 0);
        EXPECT_EQ(battleGet().GetTargetCount(), 3) << "the battle keeps its earlier count";
    }
}

TEST_F(Aiming, AHitRowOfMoreThanFortyEnemiesStopsAtTheBattlesCapacity)
{
    PC_CHR& p = hero(1, 1);
    Cells wide;
    // The foes fill x 1 to 10 on rows 2 to 5 and five cells of row 6. Offsets are relative to the
    // player on (1, 1), and slot i gets entry i of the row.
    for (int i = 0; i < 45; ++i) {
        const int x = 1 + i % 10;
        const int z = 2 + i / 10;
        wide.push_back({x - 1, z - 1});
        foe(i, x, z);
    }
    rangeRow(1, 11, wide);
    beginAiming(p);
    pad(kDecide);
    SkillTargetContext::Resolve();
    pad(0);
    EXPECT_EQ(SkillTargetContext::GetHitCount(), 40);
    EXPECT_EQ(battleGet().GetTargetCount(), 40);
    // The targets keep the order of the row, so the last one is slot 39 and slots 40 to 44 are
    // dropped.
    EXPECT_EQ(battleGet().GetTargetAt(39), mapGetChrSlot(39));
}

} // namespace
