// The 110 map character slots (ChrStatics.h: 0..49 enemies, 50..69
// breakable, panel and gate objects, 70..89 treasure boxes, 90..109 item
// objects) and the operations the turn order and the floor run on them.
#pragma once

class CHR_BASE;

// The first slot in [first, end) whose active flag is 0; -1 when none or
// when the range leaves 0..110.
int mapFindFreeChrSlot(int first, int end);
// The number of active slots whose map-object kind is kind.
int mapCountActiveOfKind(int kind);
// The number of active slots.
int mapCountInUse();
// The first active slot whose world position lies on the cell, or null.
CHR_BASE* mapFindChrAtCell(int column, int row);
// Every slot back to an unused character that knows its slot index, hit
// group (index + 9) and the enemy phase.
void mapResetChrSlots();
// Hides the model of every active slot, then resets the slots.
void mapReleaseChrSlots();
// Every slot back to an unused character (the dungeon's stop).
void mapReleaseAllChrSlots();
// Every enemy that is not a great-boss part leaves the map: its cells
// cleared, its model hidden, its slot reset.
void mapRemoveEnemies();
// Notes whether an active enemy's reload wait is below the player's.
void mapNoteFastEnemy();
int mapIsFastEnemy();
// The enemy phase of the turn order: every active enemy begins to count;
// done when every active enemy has ended its turn, counts no more and is in
// action state 0, 3, 6 or 8 (those in 3 then go back to 0).
void mapEnemiesBegin();
bool mapEnemiesDone();
// Every active enemy's status effects count down a cycle (clear key 2).
void mapEnemiesTickEffects();
