// A card battle for one test: the fixture database's cards and opponent, a
// fresh battle record with both players set up as the try part does (player
// 0 human under the player's rule, player 1 the opponent's NPC), a fixed
// random seed and a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameLayer/cards/battle/BattleClock.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/system/database/DataBaseFixture.h"

namespace battletest {

// Card rows of the fixture (row index = enumerator).
enum : std::uint32_t {
    kFire1 = 0,  // race 1, aura 1, mana 2, Atk 10, Int 5, Hp 10
    kFire2 = 1,  // race 1, aura 1, mana 3, type 3, Atk 20, Int 8, Hp 20, skill 5
    kWater = 2,  // race 2, aura 2, mana 1, Atk 5, Hp 5, move 2
    kFire3 = 3,  // race 1, aura 1, mana 0, Atk 1, Hp 1
    kCostly = 4, // race 3, aura 3, mana 25, level 3
    kCardRows = 5,
};

testsupport::Tables battleTables();
BattleCardEntry entryOf(std::uint32_t row); // {id, row, row + 100}, the id from the card table past the rows above

// The clock the battle reads while a test runs.
struct TestClock {
    static std::uint64_t now;
    static float factor;
};

class BattleTest : public dbtest::DataBaseTest {
protected:
    // The tables the test's database holds (battleTables unless a fixture adds to them).
    virtual testsupport::Tables tables() const { return battleTables(); }
    void SetUp() override;
    void TearDown() override;
    // Player 0 human with the player's rule, player 1 the fixture opponent.
    void startBattle(std::uint32_t kind = kBattleKindTry);
    // One frame of the window system's update (animations run).
    static void windowFrame();
    // The pointer's left button held at a layout position, and let go.
    static void pressAt(float x, float y);
    static void release();
    // A unit of player p from card row at (c, r) of its own grid.
    BattleUnit* placeUnit(int p, std::uint32_t row, int c, int r);

private:
    const BattleClockSource* previousClock_ = nullptr;
};

} // namespace battletest
