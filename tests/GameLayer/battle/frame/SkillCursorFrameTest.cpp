// The skill target cursor in the real frame loop: a task updates the aiming
// context once a frame while keys pressed through the platform move the
// cursor and confirm the skill.
#include "BootedGame.h"

#include <iterator>
#include <utility>
#include <vector>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/DataTables.h"
#include "SystemLayer/core/TaskTree.h"
#include "support/ChrTableWriters.h"
#include "support/DataTableWriter.h"
#include "support/MapFileWriter.h"

using namespace bootedgame;

namespace {

// Index of the skill record the test aims with, which is why the record list in the test holds
// four entries.
constexpr int kAimed = 3;

// What the aiming task saw, frame by frame.
struct AimStory {
    bool running = false;
    std::vector<std::pair<float, float>> shown;
    int confirmedAt = -1;
};
// Shared between the test body and the task callback. The test replaces it before creating the
// task, so frame indexes start at zero.
AimStory g_aim;

std::int32_t aimTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    if (!g_aim.running)
        return kTaskResultEnd;
    // The position is read after the update, so each entry holds what that frame shows. One entry
    // is added per execute phase, which makes an index into shown the task's frame number.
    SkillTargetContext::Update();
    std::pair<float, float> at;
    SkillTargetContext::GetTargetPos(&at.first, &at.second);
    g_aim.shown.push_back(at);
    // The check on confirmedAt lets the skill resolve once only. The entry for this frame is
    // already stored, so its index is the size less one.
    if (g_aim.confirmedAt < 0 && SkillTargetContext::CanConfirm()) {
        SkillTargetContext::Resolve();
        g_aim.confirmedAt = static_cast<int>(g_aim.shown.size()) - 1;
    }
    return kTaskResultContinue;
}

// Range table 1: row 1 lets the cursor go two cells ahead of the user facing
// +z; row 2 hits the target cell alone.
std::vector<std::uint8_t> rangeTables()
{
    // Builds one table row by repeating the same cells on all eight lines, so the offsets don't
    // depend on which line is read. Three cells give a stride of 3 and 24 entries.
    auto group = [](const std::vector<std::pair<std::int16_t, std::int16_t>>& cells) {
        const auto stride = static_cast<std::uint32_t>(cells.size());
        DataTableGroup g{stride, stride, {}};
        for (int line = 0; line < 8; ++line)
            g.cells.insert(g.cells.end(), cells.begin(), cells.end());
        return g;
    };
    // Rows count from 0, so the first group only fills row 0 and lets the skill name rows 1 and 2.
    // The empty table below does the same for table 0.
    std::vector<DataTableGroup> table1 = {group({{0, 0}}), group({{0, 0}, {0, 1}, {0, 2}}), group({{0, 0}})};
    return regDataCollection({dataTableFile({}), dataTableFile(table1)});
}

class SkillCursorFrame : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        frames(2); // every key up
    }
    void TearDown() override
    {
        // The task ends itself when it next sees the flag down, so frames must run before the
        // characters and the map it works on are reset.
        g_aim.running = false;
        frames(2);
        for (int i = 0; i < kMapChrSlots; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        *chrGetPlayer() = PC_CHR();
        SkillTargetContext::ResetAll();
        dunMapReset();
        dataTablesInit();
        // Static storage keeps the address valid after this function returns; the load itself is
        // given zero bytes.
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
    }
};

TEST_F(SkillCursorFrame, AStepGlidesForFiveFramesAndDecideHitsTheEnemyThere)
{
    // Rows run toward +z, and the open floor is x 1..5, z 1..4. Both cells ahead of the player at
    // (3, 1) are therefore floor the cursor can enter.
    std::vector<std::uint8_t> map =
        mapFile(asciiMap({"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}));
    dunMapReset();
    ASSERT_TRUE(dunBuildGridFromMapFile(map.data(), map.size(), 1.0f));
    std::vector<std::uint8_t> tables = rangeTables();
    ASSERT_TRUE(dataTablesLoadRegData(tables.data(), static_cast<std::int32_t>(tables.size())));
    std::vector<SkillRecordFields> skillFields(4);
    skillFields[kAimed].aimRow168 = 1;
    skillFields[kAimed].rangeRow167 = 2;
    std::vector<std::uint8_t> skills = skillRecords(skillFields);
    ASSERT_TRUE(skillTable().Load(skills.data(), skills.size()));

    PC_CHR& player = *chrGetPlayer();
    player.SetObjKind(1);
    player.cellX = 3;
    player.cellZ = 1;
    // The new and the old cell are the same, so the call just enters the character on the grid.
    // The fifth argument repeats its object kind.
    mapMoveChrCells(3, 1, 3, 1, 1, &player);
    CHR_BASE& enemy = *mapGetChrSlot(0);
    enemy.SetObjKind(3);
    enemy.SetActive(1);
    enemy.cellX = 3;
    enemy.cellZ = 2;
    mapMoveChrCells(3, 2, 3, 2, 3, &enemy);

    SkillTargetContext::Clear();
    SkillTargetContext::SetSkill(kAimed);
    // The cursor begins on the player's own cell, which is why the glide below starts at z 1.0.
    SkillTargetContext::SetTargetCell(3, 1);
    SkillTargetContext::Begin(&player);
    g_aim = AimStory{};
    // Must be set before the task first executes, or the task would end at once.
    g_aim.running = true;
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "SkillAim", 0, 100, aimTask, nullptr), nullptr);
    frames(2);
    // The size before the press is the index of the entry the press frame will add.
    const std::size_t pressedAt = g_aim.shown.size();
    press({kUsageDown}); // +z: the cursor takes (3, 2) on the frame the key goes down
    frames(6);
    // The loop below reads entries pressedAt to pressedAt + 6, so the test stops here if fewer
    // were recorded.
    ASSERT_GE(g_aim.shown.size(), pressedAt + 7);

    // The press frame, then five frames of glide, then still.
    const float expected[] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.0f};
    // One cell over five frames is 0.2 a frame: entry 3 is 1 + 3 * 0.2 = 1.6. The press frame
    // still shows 1.0, and x stays at 3 because the step is along z.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(g_aim.shown[pressedAt + i].first, 3.0f) << "frame " << i;
        EXPECT_FLOAT_EQ(g_aim.shown[pressedAt + i].second, expected[i]) << "frame " << i;
    }
    EXPECT_LT(g_aim.confirmedAt, 0);

    const std::size_t decideAt = g_aim.shown.size();
    press({kUsageReturn});
    EXPECT_EQ(g_aim.confirmedAt, static_cast<int>(decideAt)) << "confirmed on the frame the key goes down";
    EXPECT_TRUE(SkillTargetContext::IsActive());
    // Row 2 holds the single offset (0, 0), so only the enemy under the cursor is hit and the
    // player next to it is not.
    ASSERT_EQ(SkillTargetContext::GetHitCount(), 1);
    EXPECT_EQ(battleGet().GetTargetCount(), 1);
    EXPECT_EQ(battleGet().GetTargetAt(0), &enemy);
    battleGet().ResetAll();
}

} // namespace
