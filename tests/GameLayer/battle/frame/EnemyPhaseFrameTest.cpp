// Ten enemies of mixed movement on one floor in the real frame loop: a task
// takes the dungeon character update's part (the enemy phase once a frame,
// after the sequence player's update) and opens a new enemy round whenever
// every enemy has ended its turn, until each enemy has thought twice.
#include "BootedGame.h"

#include "SystemLayer/core/TaskTree.h"
#include "support/EnemyFloor.h"

using namespace bootedgame;

namespace {

// The fixture floor of the enemy tests, built inside the booted game.
class TenEnemyFloor : public EnemyFloorWorld {
public:
    TenEnemyFloor()
    {
        mixedMovementFloor();
    }
    void TestBody() override {}

    static bool everyoneThoughtTwice()
    {
        for (int slot = 0; slot < 10; ++slot)
            if (mapGetChrSlot(slot)->IsActive() != 0 && mapGetChrSlot(slot)->GetThinkCount() < 2)
                return false;
        return true;
    }
    using EnemyFloorWorld::roundOver;
    using EnemyFloorWorld::startRound;
};

struct PhaseStory {
    bool running = false;
    int frames = 0;
    int rounds = 0;
};
PhaseStory g_phase;

std::int32_t enemyTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    if (!g_phase.running)
        return kTaskResultEnd;
    chrEveUpdate(chrEveGetPlayer());
    enemyPhase();
    ++g_phase.frames;
    if (TenEnemyFloor::roundOver() && !TenEnemyFloor::everyoneThoughtTwice()) {
        ++g_phase.rounds;
        TenEnemyFloor::startRound();
    }
    return kTaskResultContinue;
}

class EnemyPhaseFrame : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        frames(2);
    }
    void TearDown() override
    {
        g_phase.running = false;
        frames(2);
        g_phase = PhaseStory{};
    }
};

TEST_F(EnemyPhaseFrame, TenEnemiesEachActTwiceWithTheEnemyPhaseRunOnceAFrame)
{
    TenEnemyFloor world;
    // The player's step is one frame, so a move or a wait takes one or two
    // frames and the two rounds fit in a few dozen frames of the loop.
    playerWork().moveFrames = 1;
    g_phase = PhaseStory{};
    g_phase.running = true;
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "EnemyPhase", 0, 100, enemyTask, nullptr), nullptr);
    for (int i = 0; i < 3000 && !(TenEnemyFloor::everyoneThoughtTwice() && TenEnemyFloor::roundOver()); ++i)
        frame();
    g_phase.running = false;
    frames(2);

    EXPECT_TRUE(TenEnemyFloor::everyoneThoughtTwice()) << g_phase.frames << " frames";
    EXPECT_LE(g_phase.rounds, 2) << "a second round was enough";
    for (int slot = 0; slot < 10; ++slot) {
        const CHR_BASE& e = *mapGetChrSlot(slot);
        SCOPED_TRACE(e.GetName());
        ASSERT_EQ(e.IsActive(), 1);
        EXPECT_EQ(dunGetCellChr(e.cellZ, e.cellX), &e) << "the grid holds it where it stands";
        EXPECT_EQ(e.position[0], dunCellToWorld(e.cellX));
        EXPECT_EQ(e.position[2], dunCellToWorld(e.cellZ));
        EXPECT_EQ(e.GetState(), 0);
    }
}

} // namespace
