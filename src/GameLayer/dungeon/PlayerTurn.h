// The player's turn in the dungeon loop: the states of command input (28),
// the turn flow (27, 29), the battle menu's result (30), the arrival on a
// cell (31) and the skill-use states (50, 52, 57), and the operations around
// a pending attack, skill or item use. Each handler runs once per frame for
// its state and returns the next state.
#pragma once

#include "GameLayer/battle/ItemAbilities.h"

// The extra target cells of a multi-target weapon's attack.
struct DunAttackTargets {
    int count = 0;
    ItemAttackCell cells[kItemAttackCells];
};
DunAttackTargets& dunAttackTargets();

// Cell events: 1 stairs (cell kind 2), 2 (kinds 8 and 12), 3 (kind 9),
// 8 (kind 11), else 4 when withItems is 1 and an item object lies on the
// cell, else 0.
int dunCellEventKind(int x, int z, int withItems);
// The loop state a cell leads to: stairs store the target floor and entry
// and give 37; kind 8 gives 74; kind 12 gives 69; others 28.
int dunNextStateForCell(int x, int z);
// Picks up the item object on the player's cell; 1 when it went into the bag.
int dunPickUpItem();
// The attack command: returns 29 when the attack was set up, else state.
int dunAttackFront(int state);
