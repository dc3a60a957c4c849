// Questions about characters on the dungeon map: attack-pattern hit tests,
// the threat of pending attacks, neighbourhood scans for abilities, turn
// ratios and AI waits, cooldowns, special-enemy tests, and the per-id marks.
//
// An attack pattern is a row of a range table (DataTables.h) read in one
// direction column: its filled cells are (dx, dz) offsets from the
// attacker's cell; column 4 holds the body cells of a large character.
#pragma once

#include <cstdint>

class CHR_BASE;

// ---- hit tests ------------------------------------------------------------------------------------
// Some filled cell (dx, dz) of the row in column col gives x = ox + dx and z = oz + dz.
bool chrCellInPattern(int x, int z, int ox, int oz, int table, int row, int col);
// The attacker's pattern covers the target's cell, or any cell of a large target's body.
bool chrHitTest(const CHR_BASE* attacker, const CHR_BASE* target, int table, int row, int col);
// chrHitTest, except that a great boss is hit when any pattern cell meets any body cell.
bool chrHitTestBoss(const CHR_BASE* attacker, const CHR_BASE* target, int table, int row, int col);

// ---- threat and neighbourhood ---------------------------------------------------------------------
// The damage the first pending follower attack that reaches chr would deal; 0 when none.
std::int32_t chrGetThreatDamage(CHR_BASE* chr);
// The first enemy in the 3x3 block around chr (row by row) holding a skill of the key.
bool chrEnemyNearbyHasAbility(const CHR_BASE* chr, int key);
CHR_BASE* chrFindNearbyEnemyWithAbility(const CHR_BASE* chr, int key);
// Every summoned support follower on the map lets go of its area and turn.
void chrReleaseFollowers();
// Every support of the id on the map falls (hit points 0, state 99).
void chrKillSupportsById(int id);

// ---- turns and speed ------------------------------------------------------------------------------
// a's turn value over b's step value (a step of 0 divides as 1); 0 for a turn value of 0 or less.
std::int32_t chrGetTurnRatio(const CHR_BASE* a, const CHR_BASE* b);
// The same, at least 1.
std::int32_t chrGetTurnRatioMin1(const CHR_BASE* a, const CHR_BASE* b);
int chrGetRangeClass(const CHR_BASE* chr);
std::int32_t chrGetAiRangeValue(const CHR_BASE* chr);
void chrSetAiTurnWait(CHR_BASE* chr, int extra, int useRow);
void chrReduceTurnValue(CHR_BASE* chr, int n);
int chrIsHoldingTurn(const CHR_BASE* chr);
void chrRestartCooldown(CHR_BASE* chr);
// Counts the cooldown down; true while it is still running.
bool chrTickCooldown(CHR_BASE* chr, int skip);

// ---- tests and marks ------------------------------------------------------------------------------
bool chrIsSpecialEnemy(const CHR_BASE* chr);
int chrIsMapEnemySpecial(const CHR_BASE* chr);
// True the first time an id with a first-encounter byte is seen.
bool chrCheckFirstEncounter(CHR_BASE* chr);
float chrGetScaleFactor(const CHR_BASE* chr);
inline int chrOffsetId7(int n)
{
    return n + 7;
}
inline void chrClearWord(std::int32_t* record)
{
    *record = 0;
}
inline void chrSetWord30(std::int32_t* record)
{
    *record = 30;
}
std::int32_t chrGetActionValue(const CHR_BASE* chr);

// The per-id marks: 150 entries each, indexed by character id. An id of 150
// or more reads as marked and is never written.
enum class ChrMarkArray { FirstEncounter, AiFlags };
bool chrMarkIsClear(ChrMarkArray array, int i);
int chrMarkSet(ChrMarkArray array, int i, std::int32_t v);
std::int32_t chrMarkGetValue(int i);
void chrMarkSetValue(int i, std::int32_t v);
void chrMarksClear();
void chrMarksClear2();
