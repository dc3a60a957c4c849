// The end of a dungeon trip on screen: the end banner (won, escaped, failed),
// then the result screen, which works out the trip's rewards -- gains of the
// six training values, money and, for some trips, a new date -- counts them
// up, applies them when the player confirms, and closes. Both are TI layouts
// opened without a ScreenLink; each reports its end through a done flag that
// the dungeon loop polls (states 47 to 49).
//
// The six training values appear in one order everywhere here: strength,
// mind, technique, charm, sense, agility (the order of CHR_BASE's training
// values).
#pragma once

#include <cstdint>

struct TiLayout;

// The result screen's work (labelled "dungeon/result/dungeonResultMain").
struct DungeonResultWork {
    std::uint8_t animPlaying; // the layout's animation plays (updated each frame)
    std::uint8_t applied;     // the rewards have been applied
    std::uint8_t closing;     // the close has started
    std::uint8_t closeSeen;   // an animation was seen playing during the close
    std::int32_t frames;      // frames in the current state
    std::int32_t state;       // 0..4
    std::uint8_t bossLayout;  // "result_boss.CL3"
    std::uint8_t dummyLayout; // "result_mokujin.CL3"
    std::uint16_t gains[6];
    std::uint64_t money;
    // The player's values and money when the screen opened: the counters
    // count from them, before and after the rewards are applied.
    std::int32_t before[6];
    std::int64_t moneyBefore;
    TiLayout* layout;
};

// ---- the end banner ----
// Type 0 or 1 "failure.CL3", 2 "escape.CL3", 3 "win.CL3", with its sound
// and the player's voice. A banner whose layout cannot be loaded is done at
// once. The loop's type by the outcome word: 0 → 3, 2 → 2, 4 → 1, others 0.
void dungeonEndEffectOpen(int type);
int dunEndEffectIsDone();
int dunEndEffectTypeOfOutcome(int outcome);

// ---- the rewards ----
// Fills the gains and the money of the work for the trip just ended (and
// stores the new date of the trips that move it). A divisor that is 0 makes
// its term 0.
void dunCalcRewards(DungeonResultWork* work);
// The gains to the player, the player's growth log into the run state, the
// money to the wallet.
void dunApplyRewards(DungeonResultWork* work);

// ---- the result screen ----
// Opens it after computing the rewards; a layout that cannot be loaded is
// done at once (the floor music's control back on, nothing kept).
void dungeonResultOpen();
bool dunResultIsDone();
// The open screen's work, null when none (tests).
DungeonResultWork* dungeonResultGetWork();
// The floor grade the result voice of a valley trip reads: 2 when a cell of
// the floor holds an enemy, else 1 when one holds an occupant of kind 6,
// else 0.
int dunResultFloorGrade();
