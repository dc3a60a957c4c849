#include <gmock/gmock.h>

#include "GameLayer/battle/ChrEveTestSupport.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/system/DunRunState.h"
#include "Platform/Clock.h"
#include "support/ChrEveWriter.h"
#include "support/EnemyFloor.h"
#include "support/FloorTableWriter.h"

using ::testing::ElementsAre;

namespace {

class EnemyActStep : public EnemyFloorWorld {
protected:
    EnemyActStep()
    {
        kind('g', {.moveAi = 0, .moveAiEngaged = 0, .search = 0});
        floor({
            "#######",
            "#g...P#",
            "#######",
        });
    }
    // The turns play fast while an enemy reloads its wait faster than the
    // player: g's carry 0 against the player's 1.
    void fastForward(int on)
    {
        at('g').prevMode = 0;
        chrGetPlayer()->prevMode = on;
        mapNoteFastEnemy();
        ASSERT_EQ(mapIsFastEnemy(), on);
    }
    // Frames the enemy spends in the state before it leaves it (at most limit).
    static int framesIn(CHR_BASE& e, int state, int limit = 200)
    {
        e.SetState(state);
        int n = 0;
        while (e.GetState() == state && n < limit) {
            enemyUpdate(&e);
            ++n;
        }
        return n;
    }
};

TEST_F(EnemyActStep, AWaitLastsOnePlayerStepAndEndsAtOnceWhenFastAndDashing)
{
    struct Case {
        int stepFrames;
        int fast;
        int frames;
    };
    for (const Case c : {Case{8, 0, 9}, Case{8, 1, 5}, Case{2, 1, 1}, Case{2, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << c.stepFrames << " fast " << c.fast);
        playerWork().moveFrames = c.stepFrames;
        fastForward(c.fast);
        CHR_BASE& g = at('g');
        g.SetState(0);
        enemyUpdate(&g);
        // Frames counted from the first frame of the wait (frame 0) to the one that ends it.
        EXPECT_EQ(framesIn(g, 3), c.frames);
    }
}

TEST_F(EnemyActStep, AFastOneCellMoveNeverTakesZeroFrames)
{
    fastForward(1);
    playerWork().moveFrames = 0; // n = trunc(0.5 x 0) + 1 = 1, halved to 0 without the floor of 1
    CHR_BASE& g = at('g');
    chrSetGoal(&g, 2, 1);
    g.SetState(2);
    enemyWalkStep(&g);
    ASSERT_EQ(g.GetState(), 1);
    int turnDone = 0;
    g.stateTimer = 0;
    enemyActStep(&g, &turnDone);
    EXPECT_EQ(g.GetState(), 0);
    EXPECT_EQ(turnDone, 1);
    EXPECT_EQ(g.position[0], dunCellToWorld(2));
}

TEST_F(EnemyActStep, AWarpWithoutAFreeCellLandsWhereItStood)
{
    floor({
        "###",
        "#g#",
        "###",
    });
    CHR_BASE& g = at('g');
    PC_CHR& thrower = *chrGetPlayer(); // the warp came from an item it threw
    g.thrower = &thrower;
    thrower.throwDone = 0;
    g.moveState = 1;
    framesIn(g, 15);
    EXPECT_EQ(g.GetState(), 0);
    EXPECT_EQ(cell(g), std::make_pair(1, 1));
    EXPECT_EQ(g.position[1], 0.0f);
    EXPECT_EQ(g.moveState, 0);
    EXPECT_EQ(thrower.throwDone, 1) << "the thrower is told its item is done";
}

TEST_F(EnemyActStep, AWarpLandsOnARandomReachableFreeCell)
{
    CHR_BASE& g = at('g');
    g.moveState = 1;
    // Candidates in row-major order: (2,1), (3,1), (4,1); mgsRandInt (0, 2) draws rand() % 3.
    queue({2});
    const int frames = framesIn(g, 15);
    EXPECT_EQ(cell(g), std::make_pair(4, 1));
    EXPECT_EQ(dunGetCellChr(1, 4), &g);
    EXPECT_EQ(dunGetCellChr(1, 1), nullptr);
    EXPECT_EQ(frames, 30) << "frames 0-9 still, 10-19 rising, 20-29 falling";
}

TEST_F(EnemyActStep, WaitStatesWithoutSequenceOrModelPassFromFrame30)
{
    at('g').GetParams()[2] = 57; // the guard effect of states 20 and 21
    shown.clear();
    for (int state : {17, 18, 19, 20, 21}) {
        SCOPED_TRACE(state);
        CHR_BASE& g = at('g');
        turnPhase(3);
        TurnPhaseCtrl::SavePhase();
        EXPECT_EQ(framesIn(g, state), 31);
        EXPECT_EQ(g.GetState(), 0);
        EXPECT_EQ(g.IsTurnActive(), 1);
        EXPECT_TRUE(TurnPhaseCtrl::IsPhase(3));
    }
    EXPECT_THAT(shown.lines("effect start"), ElementsAre("effect start 57 g0", "effect start 57 g0"));
}

// The attack sequences on disk: number 3 of an ordinary enemy (great-boss
// index 0) ends at its 20th step.
const std::vector<testsupport::ArchiveFile>& sequenceFiles()
{
    static const std::vector<testsupport::ArchiveFile> files = {
        {kChrEveArchiveGame, chrevetest::inFolder("Boss/00003.dat"), testsupport::sequenceFile({{20, 0, {}}})},
    };
    return files;
}

class EnemyAttackSequence : public EnemyActStep {
protected:
    EnemyAttackSequence()
    {
        EXPECT_TRUE(chrevetest::mountSequenceArchives(sequenceFiles()).mounted);
        chrEveSetStartTimeout(0);
    }

    struct Played {
        int frames = 0;       // frames the enemy spent in the state
        int playerFrames = 0; // frames on which the sequence player was running
        bool endedWithPlayer = false;
    };
    // Frames (fetching the file on its worker thread between them) until the
    // enemy leaves the state. The frames are quick and the file arrives in
    // its own time (on a busy machine after thousands of them): frames run
    // while the file is on its way do not count against the limit, and the
    // loader's own time limit ends that wait.
    static Played playIn(CHR_BASE& e, int state, int limit = 4000)
    {
        Played played;
        chrSetPrevState(&e, 0); // as an idle enemy enters the state
        e.SetState(state);
        int counted = 0;
        while (e.GetState() == state && counted < limit) {
            const ChrEveLoadBuffer* buffer = chrEveGetBuffer();
            const bool fetching = buffer->thread != 0 && buffer->loaded.load() == 0;
            frame();
            ++played.frames;
            counted += fetching ? 0 : 1;
            const bool playing = chrEveGetState(chrEveGetPlayer()) == 0;
            played.playerFrames += playing ? 1 : 0;
            played.endedWithPlayer = !playing && played.playerFrames > 0;
            if (played.frames % 8 == 0)
                platform::sleepMicroseconds(200);
        }
        return played;
    }
};

TEST_F(EnemyAttackSequence, HoldsTheWaitUntilThePlayerReportsTheSequenceEnded)
{
    CHR_BASE& g = at('g');
    g.SetAttackSeq(3);
    shown.clear();
    const Played played = playIn(g, 17);
    EXPECT_STREQ(chrEveGetBuffer()->name, "/vorlanth/ChrEventData/Boss/00003.dat");
    // 20 steps at one step every second frame.
    EXPECT_GE(played.playerFrames, 40);
    EXPECT_TRUE(played.endedWithPlayer) << "the wait passes on the frame the sequence ends";
    EXPECT_EQ(g.GetState(), 0);
    EXPECT_EQ(g.IsEventControlled(), 0);
    EXPECT_EQ(runGetBombFlag(), 0);
    EXPECT_THAT(shown.lines("popups"), ElementsAre("popups on"));
}

TEST_F(EnemyAttackSequence, WithoutItsFileTheWaitFallsBackToTheModelTest)
{
    CHR_BASE& g = at('g');
    g.SetAttackSeq(4);
    const Played played = playIn(g, 17);
    EXPECT_EQ(played.playerFrames, 0);
    EXPECT_EQ(played.frames, 31) << "no model: from frame 30";
    EXPECT_EQ(g.IsEventControlled(), 0);
}

TEST_F(EnemyAttackSequence, AKindMarkedOncePerFloorPlaysItOnlyAtItsFirstAttackOfTheFloor)
{
    kind('g', {.moveAi = 0, .moveAiEngaged = 0, .search = 0, .sequenceOncePerFloor = true});
    CHR_BASE& g = at('g');
    g.SetAttackSeq(3);
    EXPECT_GT(playIn(g, 17).playerFrames, 0);
    EXPECT_EQ(playIn(g, 17).playerFrames, 0) << "played already on this floor";
    enemyProcResetFloor();
    EXPECT_GT(playIn(g, 17).playerFrames, 0) << "a new floor";
}

TEST_F(EnemyActStep, ADyingEnemyWaitsWhileTheLoopShowsAnEvent)
{
    CHR_BASE& g = at('g');
    g.SetHp(0, 0);
    dunLoopSetState(53);
    g.SetState(99);
    for (int i = 0; i < 40; ++i)
        enemyUpdate(&g);
    EXPECT_EQ(g.stateTimer, 0);
    EXPECT_EQ(g.IsActive(), 1);
    dunLoopSetState(28);
    for (int i = 0; i < 16; ++i)
        enemyUpdate(&g);
    EXPECT_EQ(g.IsActive(), 0);
    EXPECT_EQ(dunGetCellChr(1, 1), nullptr);
    EXPECT_EQ(g.modelSlot, -1);
}

TEST_F(EnemyActStep, AnEnemyWithTheRevivalEffectRisesOnceWithFullHitPoints)
{
    CHR_BASE& g = at('g');
    g.AddEffect(27, 1, 99, 3);
    g.SetHp(0, 0);
    g.SetState(99);
    g.stateTimer = 15;
    enemyDeathStep(&g);
    EXPECT_EQ(g.GetState(), 0);
    EXPECT_EQ(g.GetHp(), g.GetMaxHp());
    EXPECT_FALSE(g.HasEffect(27));
    EXPECT_EQ(g.IsActive(), 1);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 56 g0"));
    g.SetHp(0, 0);
    g.SetState(99);
    g.stateTimer = 15;
    enemyDeathStep(&g);
    EXPECT_EQ(g.IsActive(), 0) << "the second death is final";
}

TEST_F(EnemyActStep, TheLastEnemyOfAFloorClearedByNoEnemiesEndsTheFloor)
{
    testsupport::FloorRecordPlan record;
    record.id = 7;
    record.eventKind = 3;
    const std::vector<std::uint8_t> table = testsupport::floorTableFile({record});
    ASSERT_TRUE(dunLoadFloorTable(table.data(), static_cast<std::int32_t>(table.size())));
    runSetFloorId(7);
    kind('g', {.moveAi = 0, .moveAiEngaged = 0, .search = 0});
    floor({
        "#######",
        "#g..gP#",
        "#######",
    });
    CHR_BASE& first = at('g', 0);
    CHR_BASE& last = at('g', 1);
    first.SetHp(0, 0);
    first.SetState(99);
    first.stateTimer = 15;
    enemyDeathStep(&first);
    EXPECT_EQ(first.GetState(), 99) << "another enemy still stands";
    EXPECT_EQ(dunLoopGetState(), 28);
    last.SetHp(0, 0);
    last.SetState(99);
    last.stateTimer = 15;
    enemyDeathStep(&last);
    EXPECT_EQ(last.GetState(), 100);
    EXPECT_EQ(dunLoopGetState(), 59);
    EXPECT_EQ(dunLoopGetReturnState(), 28);
}

TEST_F(EnemyActStep, APlayerWhoseDisplacementEndsOnAnEnemyStays)
{
    floor({
        "#######",
        "#gP.g.#",
        "#######",
    });
    CHR_BASE& g = at('g');
    PC_CHR& player = *chrGetPlayer();
    CBattle& battle = battleGet();
    battle.GetDisplacementList().Clear();
    player.CChr::knockback = {1, 4, 1, 2, 1};
    battle.GetDisplacementList().Push(&player, 2, 1);
    EXPECT_FALSE(enemyApplyDisplacements(&g));
    EXPECT_EQ(cell(player), std::make_pair(2, 1));
    EXPECT_EQ(player.CChr::knockback.pending, 0);

    player.CChr::knockback = {1, 3, 1, 2, 1};
    battle.GetDisplacementList().Push(&player, 2, 1);
    EXPECT_TRUE(enemyApplyDisplacements(&g));
    EXPECT_EQ(cell(player), std::make_pair(3, 1));
    EXPECT_EQ(dunGetCellChr(1, 3), &player);
    EXPECT_EQ(dunGetCellChr(1, 2), nullptr);
}

} // namespace
