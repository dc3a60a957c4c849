// The turn order: the common step, consuming waits, the phases of a cycle
// with the real callbacks over the player, the party and the map slots, and
// the pause a battle action takes.
#include <gtest/gtest.h>

#include "GameLayer/AI/EnemyMove.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/system/DunRunState.h"
#include "support/TuningParamTable.h"

namespace {

bool g_enemiesDone = false;

class TurnOrder : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }

    static void clearAll()
    {
        *chrGetPlayer() = PC_CHR();
        for (int i = 0; i < kSupportSlots; ++i)
            *chrGetSupport(i) = SUP_CHR();
        for (int i = 0; i < kMapChrSlots; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        playerWorkReset();
        dunMapReset();
        TurnPhaseCtrl::Init(turnDefaultCallbacks());
        TurnPhaseCtrl::Reset(false);
    }

    // A character that counts in its phase with a wait and a reload value.
    static void counting(CHR_BASE& chr, int phase, int wait, int carry)
    {
        chr.turnKind = phase;
        chr.further[0] = 1;
        chr.hold = 0;
        chr.prevMode = carry;
        turnSetWait(chr, wait);
    }

    // Brings the cycle to the enemies' phase with a step of 3: a cycle whose
    // player and party end at once and whose smallest wait is the player's 3.
    static void stepOfThree()
    {
        TurnCallbacks quick;
        quick.playerDone = [] { return true; };
        quick.partyDone = [] { return true; };
        quick.enemiesDone = [] { return g_enemiesDone; };
        TurnPhaseCtrl::Init(quick);
        TurnPhaseCtrl::Reset(false);
        turnSetWait(*chrGetPlayer(), 3);
        g_enemiesDone = false;
        TurnPhaseCtrl::Update(); // round start; player and party end: enemies
        g_enemiesDone = true;
        TurnPhaseCtrl::Update(); // the enemies end: the step from the waits
        g_enemiesDone = false;
        TurnPhaseCtrl::Update(); // player and party again: enemies
        ASSERT_EQ(TurnPhaseCtrl::GetStep(), 3);
        ASSERT_TRUE(TurnPhaseCtrl::IsPhase(3));
    }

    static CHR_BASE& enemy(int slot, int wait)
    {
        CHR_BASE& chr = *mapGetChrSlot(slot);
        chr.SetActive(1);
        chr.SetObjKind(3);
        chr.turnKind = 3;
        turnSetWait(chr, wait);
        return chr;
    }
};

TEST_F(TurnOrder, TheStepIsTheSmallestPositiveWaitOfTheCycle)
{
    struct Case {
        int player;
        int support; // 0: no support in use
        int enemy;   // 0: no enemy in use
        int step;
    };
    const Case cases[] = {
        {7, 0, 0, 7},    // no party, no enemies: the player's wait
        {7, 5, 9, 5},    // the party's
        {7, 5, 3, 3},    // an enemy's
        {0, 0, 0, 1},    // nothing positive
        {-2, -1, -4, 1}, // every wait negative
        {4, 4, 4, 4},
    };
    for (const Case& c : cases) {
        clearAll();
        turnSetWait(*chrGetPlayer(), c.player);
        if (c.support != 0) {
            chrGetSupport(0)->SetActive(1);
            turnSetWait(*chrGetSupport(0), c.support);
        }
        if (c.enemy != 0)
            enemy(0, c.enemy);
        TurnPhaseCtrl::Update(); // the round start takes the cycle's waits
        EXPECT_EQ(TurnPhaseCtrl::CalcStep(), c.step) << c.player << " " << c.support << " " << c.enemy;
    }
}

TEST_F(TurnOrder, ConsumingAWait)
{
    struct Case {
        int phase;    // the character's phase (the current one is 3)
        int counting; // 1 while it counts
        int ready;    // its turn had already come
        int wait;
        int doubled;
        int result;
        int waitAfter;
        int remainingAfter;
        int consumed;
    };
    // The current step is 3 (stepOfThree).
    const Case cases[] = {
        {2, 1, 0, 9, 0, 0, 9, 10, 0},  // another phase: nothing
        {3, 0, 0, 9, 0, 0, 9, 10, 0},  // not counting: nothing
        {3, 1, 1, 9, 0, 1, 9, 10, 0},  // already ready: 1, nothing else
        {3, 1, 0, 9, 0, 2, 6, 7, 3},   // still waiting
        {3, 1, 0, 9, 1, 2, 3, 4, 6},   // doubled: twice the step
        {3, 1, 0, 3, 0, 1, 1, 7, 3},   // wait equal to the step: the turn, reloaded with carry 1
        {3, 1, 0, 2, 1, 1, 1, 4, 6},   // doubled past zero
        {3, 1, 0, 9, 0, 2, 6, 7, 3},
    };
    for (const Case& c : cases) {
        clearAll();
        stepOfThree();
        CHR_BASE& chr = *mapGetChrSlot(5);
        counting(chr, c.phase, c.wait, 1);
        chr.further[0] = c.counting;
        chr.hold = c.ready;
        turnSetRemaining(chr, 10);
        EXPECT_EQ(TurnPhaseCtrl::ConsumeWait(&chr, c.doubled), c.result) << c.wait << " " << c.doubled;
        EXPECT_EQ(chr.GetTurnValue(), c.waitAfter) << c.wait;
        EXPECT_EQ(turnRemaining(chr), c.remainingAfter) << c.wait;
        EXPECT_EQ(TurnPhaseCtrl::GetLastConsumed(), c.consumed) << c.wait;
        EXPECT_EQ(turnIsReady(chr), c.result == 1 ? 1 : 0) << c.wait;
    }
}

TEST_F(TurnOrder, ACycleWithThePartyAndEnemies)
{
    PC_CHR& player = *chrGetPlayer();
    SUP_CHR& support = *chrGetSupport(0);
    support.SetActive(1);
    player.turnKind = 1;
    support.turnKind = 2;
    turnSetWait(player, 10);
    turnSetWait(support, 10);
    CHR_BASE& foe = enemy(0, 1);

    TurnPhaseCtrl::Update();
    ASSERT_TRUE(TurnPhaseCtrl::IsPhase(1));
    EXPECT_EQ(turnIsCounting(player), 1);
    EXPECT_EQ(player.IsTurnActive(), 0);
    EXPECT_EQ(player.GetTurnFlag(), 1); // the per-turn mark

    // The player phase waits for the player's turn.
    TurnPhaseCtrl::Update();
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(1));
    turnEnd(player);
    TurnPhaseCtrl::Update();
    ASSERT_TRUE(TurnPhaseCtrl::IsPhase(2));
    EXPECT_EQ(TurnPhaseCtrl::GetTurnCount(), 1);
    EXPECT_EQ(turnIsCounting(support), 1);

    // The party's turn ends: the enemies begin and rebuild their item list,
    // which forgets every route to an item; their pending visuals go, and so
    // do the per-id marks.
    chrMarkSet(ChrMarkArray::FirstEncounter, 7, 1);
    chrMarkSet(ChrMarkArray::AiFlags, 8, 1);
    chrMarkSetValue(8, 5);
    chrSetItemPointIndex(&foe, 4);
    foe.SetKind(kChrEnemy);
    ASSERT_TRUE(foe.AddEffectListed(10, 1, 3, 3));
    ASSERT_EQ(foe.GetPendingVisualCount(), 1);
    turnEnd(support);
    TurnPhaseCtrl::Update();
    ASSERT_TRUE(TurnPhaseCtrl::IsPhase(3));
    EXPECT_EQ(turnIsCounting(foe), 1);
    EXPECT_EQ(foe.GetPendingVisualCount(), 0);
    EXPECT_EQ(chrGetItemPointIndex(&foe), -1);
    EXPECT_TRUE(chrMarkIsClear(ChrMarkArray::FirstEncounter, 7));
    EXPECT_TRUE(chrMarkIsClear(ChrMarkArray::AiFlags, 8));
    EXPECT_EQ(chrMarkGetValue(8), 0);

    // An enemy that has acted but still moves (state 1) holds the phase.
    EXPECT_EQ(TurnPhaseCtrl::ConsumeWait(&foe, 0), 1);
    turnEnd(foe);
    foe.SetState(1);
    TurnPhaseCtrl::Update();
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(3));
    // Waiting (3) counts as finished and goes back to idle.
    foe.SetState(3);
    TurnPhaseCtrl::Update();
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(1));
    EXPECT_EQ(foe.GetState(), 0);
    // The enemy's wait ran out and took its carry 0: the step is the
    // smallest positive wait left, the player's and the party's 10.
    EXPECT_EQ(foe.GetTurnValue(), 0);
    EXPECT_EQ(TurnPhaseCtrl::GetStep(), 10);
}

TEST_F(TurnOrder, AWalkThatBeganWhileThePlayerWaitedPassesThePhaseOn)
{
    struct Case {
        int action;
        int wait;
        bool passes;
        int waitAfter;
    };
    // The step is 1 after Init.
    const Case cases[] = {
        {1, 5, true, 4},  // walking
        {2, 5, true, 4},  // dashing
        {0, 5, false, 5}, // idle: the phase waits for the turn
        {1, 1, false, 1}, // the wait would run out: no pass
    };
    for (const Case& c : cases) {
        clearAll();
        PC_CHR& player = *chrGetPlayer();
        player.turnKind = 1;
        turnSetWait(player, c.wait);
        chrGetSupport(0)->SetActive(1); // holds the party's phase
        playerSetAction(c.action);
        TurnPhaseCtrl::Update();
        EXPECT_EQ(TurnPhaseCtrl::IsPhase(2), c.passes) << c.action << " " << c.wait;
        EXPECT_EQ(player.GetTurnValue(), c.waitAfter) << c.action << " " << c.wait;
        EXPECT_EQ(TurnPhaseCtrl::GetTurnCount(), 0);
    }
}

TEST_F(TurnOrder, SavingAndRestoringThePhase)
{
    TurnPhaseCtrl::Update(); // phase 1
    ASSERT_TRUE(TurnPhaseCtrl::IsPhase(1));
    EXPECT_EQ(TurnPhaseCtrl::RestorePhase(), 0); // nothing saved: nothing changes
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(1));

    TurnPhaseCtrl::SavePhase();
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(0));
    TurnPhaseCtrl::SavePhase(); // a second save keeps the first phase
    turnEnd(*chrGetPlayer());
    TurnPhaseCtrl::Update(); // paused: nothing moves
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(0));
    EXPECT_EQ(TurnPhaseCtrl::RestorePhase(), 1);
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(1));
}

TEST_F(TurnOrder, ResetKeepsTheTurnCountOnlyWhenAsked)
{
    TurnPhaseCtrl::Update();
    turnEnd(*chrGetPlayer());
    TurnPhaseCtrl::Update();
    ASSERT_EQ(TurnPhaseCtrl::GetTurnCount(), 1);
    TurnPhaseCtrl::SetTurnTaken(0);
    TurnPhaseCtrl::Reset(true);
    EXPECT_TRUE(TurnPhaseCtrl::IsPhase(4));
    EXPECT_EQ(TurnPhaseCtrl::GetTurnCount(), 1);
    EXPECT_EQ(TurnPhaseCtrl::GetTurnTaken(), 0);
    TurnPhaseCtrl::Reset(false);
    EXPECT_EQ(TurnPhaseCtrl::GetTurnCount(), 0);
    EXPECT_EQ(TurnPhaseCtrl::GetTurnTaken(), 1);
}

TEST_F(TurnOrder, APhaseWithoutATurnIsNotCountedAndADashStepIsNot)
{
    PC_CHR& player = *chrGetPlayer();
    TurnPhaseCtrl::Update();
    TurnPhaseCtrl::SetTurnTaken(0); // the player update saw a phase pass without a turn
    turnEnd(player);
    TurnPhaseCtrl::Update();
    EXPECT_EQ(TurnPhaseCtrl::GetTurnCount(), 0);
    EXPECT_EQ(TurnPhaseCtrl::GetTurnTaken(), 1);

    TurnPhaseCtrl::Reset(false);
    TurnPhaseCtrl::Update();
    turnEnd(player);
    player.SetDashState(2); // a dash step ended the turn
    TurnPhaseCtrl::Update();
    EXPECT_EQ(TurnPhaseCtrl::GetTurnCount(), 0);
}

TEST_F(TurnOrder, AGreatBossDownInKindOnePausesTheCycleAfterThePlayerAndAfterTheParty)
{
    struct Case {
        int kind;
        std::uint64_t bossHp;
        bool pauses;
    } const cases[] = {{1, 0, true}, {1, 5, false}, {2, 0, false}};
    testsupport::loadTuningParams({{249, 100.0f}}); // hit points up to their base
    for (const Case& c : cases) {
        clearAll();
        runSetDungeonKind(c.kind);
        CHR_BASE& boss = enemy(0, 9);
        boss.SetBaseMaxHp(10);
        boss.SetHp(c.bossHp, 0);
        chrSetVorlanth(&boss);
        TurnPhaseCtrl::Update(); // phase 1
        turnEnd(*chrGetPlayer());
        TurnPhaseCtrl::Update(); // the player's phase ends, and the party's (none)
        if (c.pauses) {
            EXPECT_TRUE(TurnPhaseCtrl::IsPhase(0)) << "paused after the player";
            EXPECT_EQ(TurnPhaseCtrl::RestorePhase(), 2);
            TurnPhaseCtrl::Update(); // the party has none in use: the enemies begin
            EXPECT_TRUE(TurnPhaseCtrl::IsPhase(0)) << "paused again after the party";
            EXPECT_EQ(TurnPhaseCtrl::RestorePhase(), 3);
        } else {
            EXPECT_TRUE(TurnPhaseCtrl::IsPhase(3)) << c.kind << " " << c.bossHp;
        }
        chrSetVorlanth(nullptr);
    }
    runSetDungeonKind(0);
    testsupport::loadTuningParams({});
}

TEST_F(TurnOrder, APhaseBeginsWithThePendingVisualsEmptiedAndThePlayersTurnWordCleared)
{
    PC_CHR& player = *chrGetPlayer();
    SUP_CHR& support = *chrGetSupport(0);
    player.SetKind(kChrPlayer);
    support.SetKind(kChrSupport);
    support.SetActive(1);
    for (CHR_BASE* chr : {static_cast<CHR_BASE*>(&player), static_cast<CHR_BASE*>(&support)})
        ASSERT_TRUE(chr->AddEffectListed(10, 1, 3, 3));
    player.SetFloorWork2(7);
    TurnPhaseCtrl::Update(); // the player's phase begins
    EXPECT_EQ(player.GetPendingVisualCount(), 0);
    EXPECT_EQ(player.GetFloorWork2(), 0);
    EXPECT_EQ(support.GetPendingVisualCount(), 1) << "the party's phase has not begun";
    turnEnd(player);
    TurnPhaseCtrl::Update();
    ASSERT_TRUE(TurnPhaseCtrl::IsPhase(2));
    EXPECT_EQ(support.GetPendingVisualCount(), 0);
}

} // namespace
