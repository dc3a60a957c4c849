// The enemy phase: once per frame, the active map characters ordered by
// their distance to the player, every enemy's think step, the movement step
// of every enemy, the closing of turns, the end-of-turn auras and the
// per-frame update of every map character by its map-object kind.
//
// An enemy thinks only when the turn order gives it its turn: it refreshes
// its target (three search ranges, taunts), then attacks an adjacent
// opponent, starts a special action of its AI program or of the great boss,
// or chooses a movement goal.
#pragma once

#include <cstdint>

#include "GameLayer/system/DataTables.h"

class CHR_BASE;

// Calls visit(x, z) for each cell of range-table row `row` on direction
// line `direction`, laid from (originX, originZ), in column order.
template <typename Visit>
void enemyForEachRowCell(int rangeTable, int row, int direction, int originX, int originZ, Visit visit)
{
    const DataTableHeader* table = dataTableGet(rangeTable);
    const int cells = dataTableCountFilled(table, static_cast<std::uint32_t>(row), direction);
    for (int i = 0; i < cells; ++i) {
        std::int16_t dx = 0;
        std::int16_t dz = 0;
        if (dataTableGetCell(table, static_cast<std::uint32_t>(row), direction, static_cast<std::uint32_t>(i), &dx, &dz))
            visit(originX + dx, originZ + dz);
    }
}

// Characters on cells next to an attacker that it may attack, each with the
// direction of the neighbouring cell that holds its kind.
struct AdjacentCandidates {
    static constexpr int kCapacity = 40;
    int count = 0;
    CHR_BASE* chr[kCapacity] = {};
    int direction[kCapacity] = {};
    void Add(CHR_BASE* c, int d);
};

// One frame of the enemy phase.
void enemyPhase();
// The ordered list of the last frame (active map characters, nearest the player first) and its enemies.
int enemyPhaseOrderedCount();
CHR_BASE* enemyPhaseOrdered(int i);
int enemyPhaseEnemyCount();
CHR_BASE* enemyPhaseEnemy(int i);

// The think step of one enemy; 1 when it did work this frame.
int enemyThinkRun(CHR_BASE* enemy);
// Consumes the enemy's turn wait; true when it has the turn.
bool enemyTakeTurn(CHR_BASE* enemy);
// Per-turn refresh of cell, status, AI program and target.
void enemyRefreshTarget(CHR_BASE* enemy);
// Prepares an attack on an adjacent opponent.
bool enemyTryAdjacentAttack(CHR_BASE* enemy);
// The great boss's candidates on its attack cells (row triggerCount of its
// range table in the direction given, laid from its cell).
void enemyCollectBossCandidates(CHR_BASE* part, int direction, AdjacentCandidates& out);
// The candidates of an ordinary enemy from its enmity list.
void enemyCollectAdjacentCandidates(CHR_BASE* enemy, AdjacentCandidates& out);
// Picks the player, then a support, then an enemy; sets target, linked
// character, facing and target cell. False when none (or a program-8 enemy gives up).
bool enemyPickAdjacentTarget(CHR_BASE* enemy, const AdjacentCandidates& candidates);
bool enemyCanHitDiagonal(CHR_BASE* enemy, CHR_BASE* other);
// The charge step of state 6.
void enemyAdvanceCharge(CHR_BASE* enemy);
// Abilities 99, 107 and 108 at the end of an enemy's turn.
void enemyEndTurnAuras(CHR_BASE* enemy);

// The previous action state and the threatened flag of a character.
int chrGetPrevState(const CHR_BASE* chr);
void chrSetPrevState(CHR_BASE* chr, int state);
int chrGetThreatened(const CHR_BASE* chr);
void chrSetThreatened(CHR_BASE* chr, int on);
// The turn record's wait-turn counter and limit (state 8).
int chrGetWaitTurns(const CHR_BASE* chr);
void chrSetWaitTurns(CHR_BASE* chr, int n);
int chrGetWaitTurnLimit(const CHR_BASE* chr);
void chrSetWaitTurnLimit(CHR_BASE* chr, int n);
