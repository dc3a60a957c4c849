// Part 12 on its own task manager with a fake part 39: the area and enemy
// lists (whose layouts cannot load here, so they answer cancelled unless the
// test answers for them), leaving with the memory freed, and the way back
// from a battle into the enemy list with the same area and opponent, also
// when the opponent has no record.
#include <cstddef>
#include <vector>

#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/TryPart.h"
#include "GameLayer/system/PartShift.h"
#include "SystemLayer/core/TaskTree.h"

namespace battletest {
namespace {

int g_battleEntries = 0;
bool fakeBattlePart(std::int32_t, void*)
{
    ++g_battleEntries;
    return true;
}

std::int32_t tryRootTask(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

class TryPartTest : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::size_t bytes = manager_.bufferSize(16);
        buffer_.resize((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
        manager_.init(buffer_.data(), bytes);
        previousManager_ = TaskRoots::manager;
        previousWork_ = TaskRoots::work;
        root_ = manager_.createRootTask(0, "gtfWork", TaskRoots::kRootType, 1, tryRootTask, nullptr);
        TaskRoots::manager = &manager_;
        TaskRoots::work = root_;
        partResetRegistry();
        tryRegisterPart();
        partRegisterEntry(39, fakeBattlePart);
        g_battleEntries = 0;
        partShift(kPartCardTitle, 0, nullptr);
    }
    void TearDown() override
    {
        if (TryWork* w = tryGetWork(); w != nullptr && w->task != nullptr)
            manager_.killTask(w->task);
        manager_.killTask(root_);
        manager_.execute(nullptr, kTaskPhaseExecute);
        TaskRoots::manager = previousManager_;
        TaskRoots::work = previousWork_;
        partResetRegistry();
        BattleTest::TearDown();
    }
    void frame() { manager_.execute(nullptr, kTaskPhaseExecute); }
    // Runs frames until the part stands in the state (or has ended: 0).
    bool runTo(std::int32_t state, int limit = 50)
    {
        for (int i = 0; i < limit; ++i) {
            if (tryGetStateNumber() == state)
                return true;
            frame();
        }
        return tryGetStateNumber() == state;
    }
    // Answers for the open list: chosen with the index.
    static void choose(VxScreenHeader& header, std::int32_t* chosen, std::int32_t index)
    {
        header.done = 1;
        header.result = 1;
        *chosen = index;
    }

    TaskManager manager_;
    std::vector<std::max_align_t> buffer_;
    TaskManager* previousManager_ = nullptr;
    Task* previousWork_ = nullptr;
    Task* root_ = nullptr;
};

TEST_F(TryPartTest, CancellingTheAreaListLeavesThePartAndForgetsTheChoice)
{
    ASSERT_TRUE(partShift(kPartTryBattle, 0, nullptr));
    ASSERT_NE(tryGetMemory(), nullptr);
    ASSERT_TRUE(runTo(8)) << "the area list is open";
    EXPECT_EQ(tryGetWork()->areaSelect.initialKey, 0);
    ASSERT_TRUE(runTo(0)) << "cancelled: the part ends";
    EXPECT_EQ(tryGetWork(), nullptr);
    EXPECT_EQ(tryGetMemory(), nullptr) << "the try memory is freed";
    EXPECT_EQ(partGetCurrent(), kPartCardTitle) << "back to the part beneath";
    EXPECT_EQ(g_battleEntries, 0);
    EXPECT_EQ(batGetMainData(), nullptr);
}

TEST_F(TryPartTest, AfterABattleTheEnemyListOpensWithTheSameAreaAndOpponent)
{
    struct Case {
        std::int32_t opponent;
        bool battle; // the opponent has a record
    };
    for (const Case c : {Case{0, true}, Case{999, false}}) {
        SCOPED_TRACE(c.opponent);
        ASSERT_TRUE(partShift(kPartTryBattle, 0, nullptr));
        ASSERT_TRUE(runTo(8));
        TryWork* w = tryGetWork();
        choose(w->areaSelect.header, &w->areaSelect.chosen, 5);
        ASSERT_TRUE(runTo(9)) << "the enemy list of area 5";
        EXPECT_EQ(w->enemySelect.area, 5u);
        choose(w->enemySelect.header, &w->enemySelect.chosen, c.opponent);
        ASSERT_TRUE(runTo(0));
        EXPECT_EQ(g_battleEntries, 1) << "left for part 39";
        EXPECT_EQ(partGetCurrent(), 39);
        ASSERT_NE(tryGetMemory(), nullptr);
        EXPECT_EQ(tryGetMemory()->returnFlag, 1);
        EXPECT_EQ(batGetMainData() != nullptr, c.battle);
        if (c.battle) {
            EXPECT_EQ(batGetBattleKind(), kBattleKindTry);
        }
        batDeleteMainData();

        // The battle hands back: straight to the enemy list with the same choice.
        ASSERT_TRUE(partReturn());
        EXPECT_EQ(partGetCurrent(), kPartTryBattle);
        ASSERT_TRUE(runTo(9));
        w = tryGetWork();
        EXPECT_EQ(w->enemySelect.area, 5u);
        EXPECT_EQ(w->enemySelect.initialKey, c.opponent);
        // Cancelling the enemy list goes back to the area list, with the area lit.
        ASSERT_TRUE(runTo(8));
        EXPECT_EQ(w->areaSelect.initialKey, 5);
        ASSERT_TRUE(runTo(0)) << "the area list cancels: the part ends";
        EXPECT_EQ(tryGetMemory(), nullptr);
        g_battleEntries = 0;
    }
}

} // namespace
} // namespace battletest
