// Item objects on the dungeon floor (map character slots 90..109 of map-object
// kind 4) frame by frame, and thrown items: an object made by a throw flies
// one cell every 2 frames in its direction until something stops it, then
// lands on a free cell near the stop (or is lost), or it strikes the
// character in its way, who receives the item's effect (an enemy in state
// 11, a support character in state 10).
//
// Object states: 0 new (the model is made), 1 lying, 2 flying and about to
// take the next cell, 3 flying between two cells, 10 landed (lying from the
// next frame), 99 taken.
#pragma once

class CHR_BASE;
struct ItemRecord;

// One frame of an item object (the enemy phase runs it for each active one).
void itemObjUpdate(CHR_BASE* object);
// Whether a flying object must stop on its cell: outside the grid, a stairs
// cell whose fourth parameter (signed) is at most 1, a wall, or a cell held
// by a breakable object.
bool itemObjStopHere(const CHR_BASE* object);
// Takes the item off its cell, releases the model, frees the slot.
void itemObjRemove(CHR_BASE* object);
int itemObjGetValueA(const CHR_BASE* object);
int itemObjGetValueB(const CHR_BASE* object);
// The thrown item came from the floor: landing removes nothing from the bag.
void itemObjSetFromFloor(CHR_BASE* object, int flag);

// Lays item as an object on the thrower's cell flying in direction (0..7);
// bagIndex is the bag entry it came from (-1: none). The slot, or -1 when no
// object could be made.
int itemThrowFrom(CHR_BASE& thrower, const ItemRecord& item, int direction, int bagIndex);
// The thrower of the item that struck chr is told the throw is over.
void throwerSetDone(CHR_BASE* struck);
