/*
 * Runs enemy programs through aiEnemyThink, aiEnemyCheck, aiEnemyExecute and aiEnemyEnd and checks
 * what they decide. The think picks a target, may choose a skill and fill a target list, and
 * answers 1 when the enemy acts; the later steps work from what is then on the character. Chance
 * is fixed by queueing the raw draws before the call that consumes them. Skill and status records
 * are written as fields first and take effect on loading. The last tests cover the turned facing
 * and the record actions, which search range rows for a target.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AiFixture.h"
#include "GameLayer/AI/AiPrograms.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/system/Directions.h"

namespace {

using ::testing::Contains;

// Loads named skills 10 to 19 and a single condition row for the tests. A test that changes a
// skill afterwards has to load the skill table again.
class Programs : public AiWorld {
protected:
    Programs()
    {
        for (int id = 10; id < 20; ++id)
            skill(id).name = "skill" + std::to_string(id);
        loadSkillTable();
        conditions({testsupport::ConditionRowFields{}}); // row 0 always holds
    }

    // An enemy of program n on (x, z) holding skills 10 and 11 (slot 1 is 11).
    CHR_BASE& enemyOf(int program, int x, int z, int slot = 0)
    {
        CHR_BASE& e = foe(slot, x, z);
        e.SetAiProgram(program);
        // Programs that rest between attacks act only with sub-mode 1, so the enemy starts out
        // ready.
        e.SetAiSubMode(1);
        e.AddSkill(10);
        e.AddSkill(11);
        return e;
    }

    static CHR_BASE* targetOf(const CHR_BASE& chr) { return static_cast<CHR_BASE*>(chr.GetTargetPtr()); }

    // A skill-choosing enemy (program 15) in slot 0 on (x, z) holding skill
    // 12 of AI use 2, aimed at `side` over row 4 of range table 1.
    CHR_BASE& areaSkillUser(int side, int x, int z)
    {
        skill(12).menu = 2;
        skill(12).side = static_cast<std::uint8_t>(side);
        skill(12).rangeRow167 = 4;
        loadSkillTable();
        CHR_BASE& e = foe(0, x, z);
        e.SetAiProgram(15);
        e.AddSkill(12);
        return e;
    }
};

TEST_F(Programs, AProgramOutOfRangeRunsProgramZero)
{
    hero(5, 6);
    CHR_BASE& e = enemyOf(25, 5, 5);
    EXPECT_EQ(aiProgramOf(&e), 0);
    queue({0});
    EXPECT_EQ(aiEnemyThink(&e), 0);
    EXPECT_EQ(targetOf(e), chrGetPlayer()) << "the target is chosen all the same";
    EXPECT_EQ(aiEnemyCheck(&e), 0) << "and the action never starts";
    e.SetAiProgram(1);
    e.SetKind(kChrSupport);
    EXPECT_EQ(aiProgramOf(&e), 0) << "only enemies run enemy programs";
    EXPECT_EQ(aiSupportProgramOf(&e), 1);
    // Supports have their own, shorter range of programs: 1 is inside it, while 7 falls back to 0
    // although enemies do run a program 7.
    e.SetAiProgram(7);
    EXPECT_EQ(aiSupportProgramOf(&e), 0);
}

TEST_F(Programs, TheTargetIsTheNeighbouringPlayerElseTheSupport)
{
    PC_CHR& p = hero(5, 6);
    SUP_CHR& s = ally(0, 4, 4);
    CHR_BASE& e = enemyOf(8, 5, 5);
    EXPECT_EQ(aiPickTarget(&e), &p);
    ASSERT_TRUE(p.AddEffect(22, 1, 3, 2));
    EXPECT_EQ(aiPickTarget(&e), &s) << "a hidden player is passed over";
    s.SetState(99);
    EXPECT_EQ(aiPickTarget(&e), nullptr) << "a fallen support is none";
    s.SetState(0);
    // The support is back in state 0 before it is moved, so distance is the only reason left for
    // finding nobody.
    place(s, 8, 8);
    EXPECT_EQ(aiPickTarget(&e), nullptr) << "no support beside it";
}

TEST_F(Programs, ProgramOneChancesByTheTargetsHitPoints)
{
    PC_CHR& p = hero(5, 6, 20, 20, 100);
    struct Case {
        int percent;
        int roll;
        int subMode;
        int acts;
        int subModeAfter;
    };
    // The draw must be below the chance, which is 50 at 90 % hit points and 90 at 10 %. Sub-mode 0
    // blocks even a draw of 0; it is set back to 1 at 50 % but stays 0 at 90 %. An action spends
    // the sub-mode.
    const Case cases[] = {
        {90, 49, 1, 1, 0}, {90, 50, 1, 0, 1}, {10, 89, 1, 1, 0}, {10, 90, 1, 0, 1},
        {50, 0, 0, 0, 1},  {89, 0, 1, 0, 1},  {90, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CHR_BASE& e = enemyOf(1, 5, 5);
        p.SetHp(static_cast<std::uint64_t>(c.percent), 0);
        e.SetAiSubMode(c.subMode);
        queue({c.roll});
        EXPECT_EQ(aiEnemyThink(&e), c.acts) << c.percent << " % roll " << c.roll;
        EXPECT_EQ(e.GetAiSubMode(), c.subModeAfter) << c.percent << " % roll " << c.roll;
        if (c.acts) {
            EXPECT_EQ(e.GetCurrentSkill(), 11);
        }
    }
}

TEST_F(Programs, ProgramFiveChargesAlongARowOrColumn)
{
    struct Case {
        int px, pz;
        int roll;
        int acts;
    };
    // The enemy stands on (5, 2). At distance 3 a draw of 84 is below 85 and acts, 85 does not;
    // the neighbouring cell and the diagonal refuse even a draw of 0.
    const Case cases[] = {
        {5, 3, 0, 0},  // distance 1
        {5, 4, 49, 1}, // distance 2: 50 %
        {5, 5, 84, 1}, // distance 3: 85 %
        {5, 5, 85, 0},
        {8, 5, 0, 0},  // diagonal
        {9, 2, 19, 1}, // along the row, distance 4: 70 %
    };
    for (const Case& c : cases) {
        hero(c.px, c.pz);
        CHR_BASE& e = enemyOf(5, 5, 2);
        queue({c.roll});
        EXPECT_EQ(aiEnemyThink(&e), c.acts) << c.px << "," << c.pz << " roll " << c.roll;
        place(*chrGetPlayer(), 1, 10);
    }
}

TEST_F(Programs, ProgramFiveNeedsAClearLineUnlessItsSkillPassesWalls)
{
    // The cell (5, 4) becomes a wall in both the cell record, which is asked by row first, and the
    // map's file cells, so that the two agree.
    dunGetCellRecord(4, 5)->terrain = 1;
    dunGetMap()->fileCells[4 * kMapSide + 5].terrain = 1;
    hero(5, 5);
    CHR_BASE& e = enemyOf(5, 5, 2);
    queue({0});
    EXPECT_EQ(aiEnemyThink(&e), 0) << "a wall between";
    // Only the skill's range row changes; the wall, the distance and the draw stay as they were.
    skill(11).rangeRow167 = 5;
    loadSkillTable();
    queue({0});
    EXPECT_EQ(aiEnemyThink(&e), 1);
}

TEST_F(Programs, ProgramTwoHealsItselfWhenLow)
{
    hero(9, 9);
    CHR_BASE& e = enemyOf(2, 5, 5);
    e.SetBaseMaxHp(100);
    e.SetHp(35, 0);
    // The chance is 40 %: 39 acts here and 40 fails at the end of the test. With a maximum of 100
    // the heal takes 35 to 50, and 36 is one point too high to start it.
    queue({39});
    ASSERT_EQ(aiEnemyThink(&e), 1) << "35 % is low enough without an injured neighbour";
    aiEnemyExecute(&e);
    EXPECT_EQ(e.GetHp(), 50u) << "its own cell is in the block: 15 % healed";
    e.SetHp(36, 0);
    queue({0});
    EXPECT_EQ(aiEnemyThink(&e), 0);
    CHR_BASE& hurt = foe(1, 6, 6, 30, 1, 100);
    hurt.SetHp(65, 0);
    queue({39});
    EXPECT_EQ(aiEnemyThink(&e), 1) << "an ally below 66 % beside it";
    queue({40});
    EXPECT_EQ(aiEnemyThink(&e), 0);
}

TEST_F(Programs, ProgramSevenNeverActsTwoTurnsInARow)
{
    hero(5, 6);
    CHR_BASE& e = enemyOf(7, 5, 5);
    // A draw of 0 is the most favourable one, so the refusal in the middle comes from the
    // sub-mode, which that idle turn restores for the third.
    queue({0, 0, 0});
    EXPECT_EQ(aiEnemyThink(&e), 1);
    EXPECT_EQ(aiEnemyThink(&e), 0) << "its sub-mode is spent";
    EXPECT_EQ(aiEnemyThink(&e), 1);
}

TEST_F(Programs, ProgramTwelveAnnouncesItsAttackOneTurnAhead)
{
    PC_CHR& p = hero(5, 6);
    CHR_BASE& e = enemyOf(12, 5, 5);
    EXPECT_EQ(aiEnemyThink(&e), 0);
    // The target is set by hand because the checks depend on it. The first only announces and
    // answers 0; the second lets the attack start and leaves both turn counters at 0.
    e.SetTargetPtr(&p);
    shown.clear();
    EXPECT_EQ(aiEnemyCheck(&e), 0);
    EXPECT_THAT(shown.lines("log"), Contains("log 664"));
    EXPECT_EQ(aiEnemyCheck(&e), 1);
    EXPECT_EQ(e.GetActionTurnCount(), 0);
    EXPECT_EQ(e.GetActionTurnWork(), 0);
    p.SetState(99);
    EXPECT_EQ(aiEnemyCheck(&e), 0) << "never on a fallen target";
}

TEST_F(Programs, ProgramThirteenTakesTheSlotOfTheDrawAsWritten)
{
    skill(12).menu = 2;
    loadSkillTable();
    hero(5, 6);
    CHR_BASE& e = foe(0, 5, 5);
    e.SetAiProgram(13);
    e.AddSkill(10);
    e.AddSkill(11);
    e.AddSkill(12);
    struct Case {
        int c;
        int second;
        int acts;
    };
    for (const Case& c : {Case{7, 1, 1}, Case{8, 3, 1}, Case{7, 2, 0}}) {
        // Cleared so that the refused third case shows 0 and not the 10 left by the case before.
        e.SetCurrentSkill(0);
        queue({c.c, c.second});
        EXPECT_EQ(aiEnemyThink(&e), c.acts) << c.c << " " << c.second;
        EXPECT_EQ(e.GetCurrentSkill(), c.acts ? 10 : 0) << "b = 1: slot 0, not the skill that counted";
    }
}

TEST_F(Programs, ASkillForTheUserOnlyListsTheUser)
{
    // The row covers the user's own cell and those of the other foe and the player, so only the
    // skill's side keeps these two off the list.
    rangeRow(1, 4, {{0, 0}, {1, 0}, {0, 1}});
    hero(5, 6);
    CHR_BASE& e = areaSkillUser(4, 5, 5);
    foe(1, 6, 5);
    queue({0});
    ASSERT_EQ(aiEnemyThink(&e), 1);
    const ChrTargetList& list = chrTargetList(&e);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.chr[0], &e);
    EXPECT_EQ(e.GetCurrentSkill(), 12);
}

TEST_F(Programs, AnAreaOfMoreThanThirtyOccupantsListsTheFirstThirty)
{
    Cells area;
    for (int dz = 1; dz <= 5; ++dz)
        for (int dx = -3; dx <= 3; ++dx)
            area.push_back({dx, dz});
    rangeRow(1, 4, area); // 35 cells below the user
    hero(10, 1);
    CHR_BASE& e = areaSkillUser(3, 5, 1); // its own side but the user
    // Foes take slots 1 to 35 in the order of the cells, so entry 29 of the list must be the foe
    // of slot 30. The player on (10, 1) stands outside the area.
    for (std::size_t i = 0; i < area.size(); ++i)
        foe(static_cast<int>(i) + 1, 5 + area[i].first, 1 + area[i].second);
    queue({0});
    ASSERT_EQ(aiEnemyThink(&e), 1);
    const ChrTargetList& list = chrTargetList(&e);
    EXPECT_EQ(list.count, 30);
    EXPECT_EQ(list.chr[29], mapGetChrSlot(30)) << "in the order of the area's cells";
}

TEST_F(Programs, SkillChoiceFollowsTheConditionRowOfItsSlot)
{
    rangeRow(1, 4, {{0, 1}});
    skill(12).kind = 1;
    testsupport::ConditionRowFields never;
    never.conditions[0] = {8, -1, 0}; // the count is never at most -1
    conditions({testsupport::ConditionRowFields{}, never});
    // areaSkillUser puts skill 12 in slot 0, so entry 0 of the record names the condition row that
    // decides on it.
    status(2).skillRows[0] = 1;
    loadStatus();
    PC_CHR& p = hero(5, 6);
    CHR_BASE& e = areaSkillUser(1, 5, 5);
    queue({0});
    EXPECT_EQ(aiEnemyThink(&e), 0) << "row 1 refuses";
    status(2).skillRows[0] = 0;
    loadStatus();
    queue({0});
    ASSERT_EQ(aiEnemyThink(&e), 1);
    EXPECT_EQ(chrTargetList(&e).chr[0], &p);
    aiEnemyExecute(&e);
    EXPECT_EQ(battleGet().GetHitTarget(0), &p) << "an attack on the listed player";
    EXPECT_EQ(battleGet().IsActive(), 0);
    // With the timer put at 30 by hand, the end reports itself done on its first call.
    e.stateTimer = 30;
    EXPECT_EQ(aiEnemyEnd(&e), 1);
    EXPECT_EQ(e.GetCurrentSkill(), 0) << "the end clears the skill";
}

// The turned facing of each direction is the direction opposite; angles
// between directions and outside one turn take the first direction not
// smaller than the turned angle.
TEST(OppositeFacing, EveryFacingTurnsToTheDirectionOpposite)
{
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(dirOppositeFacing(dirGetAngle(d)), (d + 4) % 8) << "facing direction " << d;
    constexpr float kDegree = kDirPi / 180.0f;
    struct Case {
        float degrees;
        int direction;
    };
    // A half turn is added, the sum is brought into one turn and taken up to the next multiple of
    // 45 degrees: 10 gives 190, then 225, which is direction 5; 135.5 gives 315.5, beyond
    // direction 7 at 315, and wraps to 0.
    const Case cases[] = {
        {10.0f, 5},  {-10.0f, 4}, {-45.0f, 3}, {-90.0f, 2}, {170.0f, 0},
        {190.0f, 1}, {360.0f, 4}, {405.0f, 5}, {-360.0f, 4}, {135.5f, 0}, {315.5f, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dirOppositeFacing(c.degrees * kDegree), c.direction) << c.degrees << " degrees";
}

// The record action searches with the facing set to direction 0, whose
// part's direction is 4: a hero on the cell at -z is found by the row of
// the template itself, a hero on any other neighbour only by the next row,
// which covers all eight.
TEST_F(Programs, TheRecordActionSearchesTheDirectionOppositeFacingZero)
{
    // Line d of row 0 holds just the neighbour in direction d, so the line that the search reads
    // decides whether this row finds the hero.
    std::array<Cells, 8> straight;
    for (int d = 0; d < 8; ++d)
        straight[static_cast<std::size_t>(d)] = {{dirGetDx(d), dirGetDy(d)}};
    rangeRowLines(0, 0, straight);
    Cells around;
    for (int d = 0; d < 8; ++d)
        around.emplace_back(dirGetDx(d), dirGetDy(d));
    rangeRow(0, 1, around);
    status(6).recordTrigger = 0;
    status(6).recordRangeBase = 0;
    status(6).recordChance = 100;
    loadStatus();
    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE("hero in direction " + std::to_string(d));
        PC_CHR& p = hero(5 + dirGetDx(d), 5 + dirGetDy(d));
        CHR_BASE& e = foe(0, 5, 5, 30, 1, 1000, 6);
        e.SetAiProgram(18);
        e.SetRangeTable(0);
        // The enemy starts out facing 2, which must have no effect, since the search sets the
        // facing itself.
        face(e, 2);
        queue({0, 0});
        ASSERT_EQ(aiTryRecordAction(&e), 1);
        const int raises = d == 4 ? 0 : 1;
        EXPECT_EQ(e.GetSkillId(), raises) << "the row that reached the hero";
        EXPECT_EQ(dirFromAngle(e.facing), raises) << "the raises taken as a direction";
        EXPECT_EQ(e.GetTriggerCount(), 0) << "the template's row is kept";
        EXPECT_EQ(e.GetTarget(), &p);
    }
}

TEST_F(Programs, RecordActionsTakeTheFirstVariantWhoseRowReachesATarget)
{
    // Row 1 misses the player below the enemy, rows 2 and 4 reach it.
    rangeRow(0, 1, {{3, 3}});
    rangeRow(0, 2, {{0, 1}});
    rangeRow(0, 4, {{0, 1}});
    struct Case {
        const char* what;
        int program;
        int ownChance;   // +216 of the enemy's own record (id 6)
        int otherChance; // +216 of the second variant's record (7, or 5 for program 21)
        int playerZ;
        int result;
        int skillId;     // the raised row
        int facing;      // the number of raises, as a direction
        int phase;
        int state;
        const char* text;
    };
    const Case cases[] = {
        {"first variant after one raise", 18, 100, 100, 6, 1, 2, 1, 0, 5, nullptr},
        {"second variant at once", 18, 0, 100, 6, 1, 4, 0, 2, 6, "log 819"},
        {"program 21 reads the record before its own", 21, 0, 100, 6, 1, 4, 0, 2, 6, "log 821 foe0"},
        {"neither chance", 19, 0, 0, 6, 0, 0, 0, 0, 0, nullptr},
        {"no row within eight raises", 18, 100, 0, 9, 0, 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The records outlive a case, so all three are reset and given the second variant's values
        // before record 6 gets its own.
        for (int id : {5, 6, 7}) {
            status(id) = {};
            status(id).recordTrigger = 4;
            status(id).recordRangeBase = 2;
            status(id).recordChance = static_cast<std::int16_t>(c.otherChance);
        }
        // Row 1 misses, so the first variant needs one raise to row 2 and ends with skill id 2 and
        // facing 1. The second variant starts on row 4, which reaches the player at once.
        status(6).recordTrigger = 1;
        status(6).recordRangeBase = 0;
        status(6).recordChance = static_cast<std::int16_t>(c.ownChance);
        loadStatus();
        hero(5, c.playerZ);
        CHR_BASE& e = foe(0, 5, 5, 30, 1, 1000, 6);
        e.SetAiProgram(c.program);
        e.SetRangeTable(0);
        // 6 differs from the raise counts 0 and 1, so a restored facing can be told from a changed
        // one.
        face(e, 6);
        shown.clear();
        queue({0, 0});
        EXPECT_EQ(aiTryRecordAction(&e), c.result);
        if (c.result == 0) {
            EXPECT_EQ(e.GetState(), 0);
            EXPECT_EQ(dirFromAngle(e.facing), 6) << "the facing is restored";
            continue;
        }
        EXPECT_EQ(e.GetSkillId(), c.skillId);
        EXPECT_EQ(dirFromAngle(e.facing), c.facing);
        EXPECT_EQ(e.GetActionPhase(), c.phase);
        EXPECT_EQ(e.GetState(), c.state);
        // 2 less one raise gives 1, and 4 less none gives 4: the trigger row of the variant that
        // was chosen.
        EXPECT_EQ(e.GetTriggerCount(), c.skillId - (c.facing)) << "the template's row is kept";
        if (c.text) {
            EXPECT_THAT(shown.lines("log"), Contains(::testing::StartsWith(c.text)));
        } else {
            EXPECT_TRUE(shown.lines("log").empty());
        }
        EXPECT_EQ(aiTryRecordAction(&e), 1) << "an action under way answers at once";
    }
    CHR_BASE& other = foe(1, 8, 8, 30, 1, 1000, 6);
    other.SetAiProgram(17);
    EXPECT_EQ(aiTryRecordAction(&other), 0) << "only programs 18, 19 and 21 have record actions";
}

} // namespace
