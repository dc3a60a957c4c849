// Queries over the 110 map character slots (ChrStatics.h: 0..49 enemies,
// 50..69 breakable, panel and gate objects, 70..89 treasure boxes, 90..109
// item objects).
#pragma once

// The first slot in [first, end) whose active flag is 0; -1 when none or
// when the range leaves 0..110.
int mapFindFreeChrSlot(int first, int end);
// The number of active slots whose map-object kind is kind.
int mapCountActiveOfKind(int kind);
// Every slot back to an unused character (the dungeon's stop).
void mapReleaseAllChrSlots();
