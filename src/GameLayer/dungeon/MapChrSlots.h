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

// ---- rooms and the enemy list ----
// False when an active enemy stands on a cell of the room (the grid's room
// index of the cell), else true.
bool mapNoEnemyInRoom(int room);
// True when no active character of the enemy phase's ordered list is in
// action state 1 or 2 (moving): the enemies' step may begin.
bool enemyListIdle();

// ---- the reaction to a hit ----
// One frame of the character's hit reaction (CChr::hitState, hitFrames):
//   1  just struck: its hurt voice (cue 15 at or below tuning 246 percent of
//      its hit points, else 12; a great-boss part at 0 stays silent), then 3;
//   2  a short wait: 3 once 40 % of the reaction length has passed;
//   3  the hurt motion: over when the reaction length has passed or the
//      model's motion has ended.
// The length: the player's and a support's hurt motion (motion 4 of timing
// records 0 and 2), an enemy's hurt motion (3), 10 frames for a treasure box
// (kind 6); other kinds have none and wait in 3. hitFrames counts the calls
// in a state and restarts when the state changes. Answers 2 on the frame the
// reaction ends, 1 while it waits in 3, else 0; nothing for a slot not in use.
int chrHitReactionStep(CHR_BASE* chr);
// The reaction length in frames of the character's kind; -1 for none.
int chrHitReactionLength(const CHR_BASE* chr);

// ---- map objects (the enemy phase's update of kinds 5, 7 and 8) ----
// A breakable (kind 5): in action state 99 it blinks (drawn on odd counts),
// plays sound 0 as it begins and after 14 frames says text 293 (294 without
// an item), leaves its cells and the map. Every frame: the counter, the hit
// reaction, and an active object holds its cells and places its model.
void mapObjKind5Update(CHR_BASE* obj);
// A shrine (kind 7): action states 1..11 are its type once touched; sound 0
// as the state begins, then mapShrineTouch; 99 blinks and leaves after 30
// frames. An active shrine places its model, turned, tinted by its motion.
void mapObjKind7Update(CHR_BASE* obj);
// A gate object (kind 8): at rest it is drawn while the gate cell under it is
// closed and hidden while it is open; 99 blinks and leaves after 30 frames.
void mapObjKind8Update(CHR_BASE* obj);
// The shrine's effect on the player, on the frame its counter reaches 10;
// then the shrine is used up (state 99, counter 0).
void mapShrineTouch(CHR_BASE* obj);
// Touches the shrine of a panel cell (event kind 9) the player stands on:
// the slot its second parameter names, when it is a resting shrine, takes
// the panel's type (1..11) from the third as its action state.
void mapShrineStart(int column, int row);
