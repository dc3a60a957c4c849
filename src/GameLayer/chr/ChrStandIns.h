// Stand-ins for the services of neighbouring subsystems that the character
// code calls and that are not in the program yet: the game progress record
// and the dungeon run state, tuning parameters and system texts, achievement
// triggers, the turn order and the dungeon grid, the great-boss part-slot
// table, the growth table's grades and the player's extra-action step.
// Each keeps its state in memory (standIns(), which tests set) and is
// replaced by the real service when its subsystem is built: the names are
// the services' own, inside this namespace so that they never clash with
// the real ones.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

class CHR_BASE;
class PC_CHR;

namespace chrseam {

struct StandInState {
    // Game progress.
    std::bitset<4096> gameFlags;
    std::bitset<4096> learnedSkills; // the learned-skill bit set
    bool cleared = false;
    std::uint32_t tripCounter = 0;
    int prevTripResult = 0;
    std::array<std::int64_t, 12 * 6> charaValues{}; // growth totals [id 0..11][index 0..5]
    // Run state of the current trip.
    int dungeonKind = 0;
    int bossIndex = 0;
    std::uint64_t damageTaken = 0;
    std::uint64_t omoiGained = 0;
    std::uint64_t bossHp = 0;
    std::array<std::int32_t, 6> growthAmounts{};
    std::array<int, 32> clearedConditions{};
    int clearedConditionCount = 0;
    // Tuning parameters 0..999 and system texts.
    std::array<float, 1000> params{};
    std::array<std::string, 1024> texts;
    // Achievement checks run, by trigger number.
    std::array<int, 40> achievementRuns{};
    // Turn order and dungeon.
    int turnPhase = 0;
    bool dungeonLoopRunning = false;
    // Great-boss part-slot tables: [boss index 0..7][row 0..31] = {in use, part}.
    std::array<std::array<std::array<std::uint8_t, 2>, 32>, 8> bossSlotRows{};
};

StandInState& standIns();
// Back to the state at program start.
void resetStandIns();

// Game progress.
bool progTestFlag(int n);
void progSetFlag(int n);
void progClearFlag(int n);
void progAddCharaValue(int chrId, int index, std::int64_t amount);
void progSetBitC26(int bit, bool on);
bool progIsCleared();
std::uint32_t progGetTripCounter();
int progGetPrevTripResult();
// A copy of the player kept with the progress.
void PC_CHR_copyFromProgress(PC_CHR* out);
void progSetPcChr(const PC_CHR& chr);

// Run state.
int runGetDungeonKind();
int runGetBossIndex();
void runAddDamageTaken(std::uint64_t amount);
void runAddOmoi(std::uint64_t amount);
std::int32_t runGetGrowthAmount(int j);
void runClearGrowthAmounts();
void runReportConditionCleared(int n);
void runSetBossHp(std::uint64_t hp);

// Tuning parameter n (0.0 outside the table) and system text n (null past the table).
float paramGetFloat(int n);
const char* getTextDataString(int n);

// Achievement checks.
void achTrigger08();
void achTrigger23();
void achTrigger24();

// Turn order: whether phase n is current.
bool turnPhaseIsPhase(int n);

// Dungeon: whether the dungeon loop runs; the character on a grid cell
// (row, column) or none; whether an enemy with the ability stands in the
// 3x3 block around the character.
bool dunLoopIsRunning();
CHR_BASE* dunGetCellChr(int row, int column);
bool chrEnemyNearbyHasAbility(const CHR_BASE* chr, int key);

// Great-boss part-slot table of a boss index: 32 rows of {in use, part}.
int chrSlotTableGetCount(int bossIndex);
void chrSlotTableGetEntry(int bossIndex, int row, std::uint8_t out[2]);

// The grade of the growth row for a statistic kind (1..8) and value.
int growthRowGrade(int kind, std::int64_t value);

// The player update's extra-action step, run when the player's turn begins.
void playerExtraAction(PC_CHR& player);

} // namespace chrseam
