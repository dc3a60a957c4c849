// The turn timer on the test clock, and the music of each stage.
#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleSound.h"

namespace battletest {
namespace {

// Runs the turn timer on a clock that stands still until a test moves it, so the time left can be
// checked to the microsecond. A test sets the limit in rule 0, starts the timer and lets
// batTurnTimeCheck charge the time that has passed.
class BattleSoundTest : public BattleTest {
protected:
    // Bit 0x1 turns the limit on and value8 holds its seconds; the battle must have been started,
    // since rule 0 is written directly.
    void limit(std::uint16_t seconds)
    {
        batGetRule0()->flags |= 0x1;
        batGetRule0()->value8 = seconds;
    }
    void frame(std::uint64_t microseconds) { TestClock::now += microseconds; }
};

TEST_F(BattleSoundTest, ThirtySecondsShow30Then29AndEndOnce)
{
    startBattle();
    limit(30);
    EXPECT_TRUE(batIsTurnTimeLimited());
    EXPECT_EQ(batGetTurnSecondsLeft(), 30u) << "before the timer runs";
    batStartTurnTimer();
    EXPECT_EQ(batGetTurnSecondsLeft(), 30u);
    frame(16667);
    EXPECT_FALSE(batTurnTimeCheck(true));
    // 30000000 - 16667 leaves 29983333 microseconds, shown rounded down as 29.
    EXPECT_EQ(batGetTurnSecondsLeft(), 29u);
    frame(29000000);
    EXPECT_FALSE(batTurnTimeCheck(true));
    EXPECT_EQ(batGetTurnSecondsLeft(), 0u) << "the last second shows 0";
    frame(2000000);
    // Just 983333 microseconds were left, so charging 2000000 has to stop at 0.
    EXPECT_TRUE(batTurnTimeCheck(true));
    EXPECT_EQ(batGetMainData()->header.turnTimeLeft, 0u);
    frame(16667);
    EXPECT_TRUE(batTurnTimeCheck(true)) << "0 left is not less than any elapsed time";
    batStopTurnTimer();
    EXPECT_EQ(batGetTurnSecondsLeft(), 30u);
}

TEST_F(BattleSoundTest, ALongFrameEndsTheTimeAndPausesAreFree)
{
    startBattle();
    limit(2);
    batStartTurnTimer();
    frame(500000);
    EXPECT_FALSE(batTurnTimeCheck(true)); // 1.5 s left
    // Time spent while the timer does not count is never charged.
    frame(60000000);
    // Passing false leaves the 60 s uncharged: 2000000 - 500000 is still there.
    EXPECT_FALSE(batTurnTimeCheck(false));
    EXPECT_EQ(batGetMainData()->header.turnTimeLeft, 1500000u);
    frame(2000000);
    EXPECT_TRUE(batTurnTimeCheck(true));
    EXPECT_EQ(batGetMainData()->header.turnTimeLeft, 0u);

    // Without a limit the timer never runs.
    batGetRule0()->flags = 0;
    batStartTurnTimer();
    EXPECT_EQ(batGetMainData()->header.flags & kBattleTimerRunning, 0u);
    frame(100000000);
    EXPECT_FALSE(batTurnTimeCheck(true));
    EXPECT_EQ(batGetTurnSecondsLeft(), 0u);
}

TEST_F(BattleSoundTest, TheStageChoosesTheMusic)
{
    startBattle();
    struct Case {
        std::uint32_t variant, area;
        int bgm;
    };
    // Variants 3 to 5 give 9 to 11 in place of the area's number; with the others the area is the
    // number, and area 9 falls back to 1.
    const Case cases[] = {{5, 2, 11}, {4, 0, 10}, {3, 5, 9}, {0, 2, 2}, {0, 8, 8}, {0, 9, 1}, {1, 1, 1}, {2, 7, 7}};
    for (const Case& c : cases) {
        batGetStageData()->variant = c.variant;
        batGetStageData()->area = c.area;
        EXPECT_EQ(batBattleBGMNumber(), c.bgm) << c.variant << ", " << c.area;
    }
    // Without main data the calls still answer: music 1, no timeout, 0 seconds.
    batDeleteMainData();
    EXPECT_EQ(batBattleBGMNumber(), 1);
    EXPECT_FALSE(batTurnTimeCheck(true));
    EXPECT_EQ(batGetTurnSecondsLeft(), 0u);
}

} // namespace
} // namespace battletest
