// A dungeon run in the real frame loop: part 71 entered through the part
// shift on fixture archives (a table with two floors, two map files), the
// floor load on its thread, the player on the entry cell, the stairs to the
// next floor, the exit ending the run, part 72 and the part after it.
//
// The player's turn states are stand-ins until the player update is built:
// the test scripts the state they answer for one frame at a time.
#include "BootedGame.h"

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonLoopSeams.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/PartShift.h"
#include "support/FloorTableWriter.h"
#include "support/MapFileWriter.h"

using namespace bootedgame;

namespace {

// A map whose entry cell (kind 1, entry index 0, direction value 1) is at
// the given cell, with stairs 'S' and an exit 'X' drawn in.
std::vector<std::uint8_t> mapWithEntry(std::initializer_list<std::string_view> rows, int x, int z)
{
    MapFilePlan plan = asciiMap(rows);
    MapCellPlan& entry = plan.at(z, x);
    entry.kind = 1;
    entry.param[0] = 0;
    entry.param[1] = 1;
    return mapFile(plan);
}

// The fixture floors go into the boot archives before the game starts.
const bool g_floors = [] {
    std::vector<FloorRecordPlan> floors(3);
    floors[1].id = 1;
    floors[1].name = "first";
    floors[2].id = 2;
    floors[2].name = "second";
    BootedGameExtras& extras = bootedGameExtras();
    extras.masterRows[4] = floorTableFile(floors);
    extras.files.push_back({2, "vorlanth/MapData/map001.dat",
                            mapWithEntry({"#######", "#.....#", "#..S..#", "#.....#", "#######"}, 2, 1)});
    extras.files.push_back({2, "vorlanth/MapData/map002.dat",
                            mapWithEntry({"######", "#....#", "#.X..#", "######"}, 4, 2)});
    return true;
}();

class DungeonRunFrame : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_floors);
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        frames(2);
        dunloopseam::resetLoopSeams();
        runSetDungeonKind(3);
        runSetStartFloorId(1);
        runSetEntryPoint(0);
        PC_CHR* player = chrGetPlayer();
        player->SetActive(1);
        player->SetObjKind(1);
    }
    void TearDown() override
    {
        dunloopseam::resetLoopSeams();
        *chrGetPlayer() = PC_CHR();
        dunMapReset();
    }

    // Frames until the loop is in the state (at most a few seconds' worth).
    static bool untilState(int state)
    {
        return framesUntil([state] { return dunLoopGetState() == state; });
    }
    // The player's turn states answer the state for one frame.
    static void answer(int state)
    {
        dunloopseam::loopSeams().turnStateResult = state;
        frame();
        dunloopseam::loopSeams().turnStateResult = 0;
    }
};

TEST_F(DungeonRunFrame, FromTheEntryCellDownTheStairsToTheExitAndOut)
{
    ASSERT_TRUE(partShift(71, 0, nullptr));
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(partGetCurrent(), 70);
    EXPECT_EQ(runGetFloorId(), 1);
    const PC_CHR& player = *chrGetPlayer();
    EXPECT_EQ(player.cellX, 2);
    EXPECT_EQ(player.cellZ, 1);
    EXPECT_FLOAT_EQ(player.facing, dirGetAngle(dirGetStepOrder(1)));
    EXPECT_EQ(dunGetCellOccupantKind(1, 2), 1);
    EXPECT_EQ(dunGetCellRecord(2, 3)->kind, 2); // the stairs of the first floor

    // The stairs: the next floor loads after 30 frames of the change.
    runSetStartFloorId(2);
    answer(37);
    ASSERT_EQ(dunLoopGetState(), 38);
    int waited = 0;
    while (dunLoopGetState() == 38 && waited < 100) {
        frame();
        ++waited;
    }
    EXPECT_EQ(waited, 34); // 30 frames, then the four steps of the change
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(runGetFloorId(), 2);
    EXPECT_EQ(player.cellX, 4);
    EXPECT_EQ(player.cellZ, 2);
    EXPECT_EQ(dunGetCellRecord(2, 2)->kind, 8); // the exit of the second floor

    // The exit ends the run: the escape event, the ending states, state 82,
    // then part 72, which goes on to the town after a town trip.
    answer(74);
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 80; })) << "part " << int(partGetCurrent());
    EXPECT_EQ(runGetOutcome(), 0);
    EXPECT_FALSE(dunIsStarted());
}

} // namespace
