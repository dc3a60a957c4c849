// The static characters, created before the game starts and kept for the
// program's life: the player, six support slots and the current support,
// the ghost (a support rebuilt from a stored player), and the 110 map
// character slots the dungeon fills (0..49 enemies, 50..69 breakable, panel
// and gate objects, 70..89 treasure boxes, 90..109 item objects).
#pragma once

#include "GameLayer/chr/ChrBase.h"

constexpr int kSupportSlots = 6;
constexpr int kMapChrSlots = 110;

PC_CHR* chrGetPlayer();
// Support slot i; any index outside 0..5 gives slot 0.
SUP_CHR* chrGetSupport(int i);
// Slot 5, whose statistics the ghost's damage formulas use.
SUP_CHR* chrGetSupportSlot5();
SUP_CHR* chrGetCurrentSupport();
// Selects slot i (slot 0 for an index outside 0..5).
void chrSetCurrentSupport(int i);
SUP_CHR* chrGetGhost();
// Support slot 5 becomes a copy of the ghost.
void chrCopyGhostToSlot5();

// Map character slot i (0..109); -1 gives the first slot not in use; any
// other index none.
CHR_BASE* mapGetChrSlot(int i);

// The boot-time set-ups: the player, then the six supports and the ghost.
void chrInitPlayer();
void chrInitSupports();

// Stops the character's registered effects and clears its status effects;
// the player's extra actions go too.
void chrClearAllEffects(CHR_BASE& chr);
// The kill counters of the player and the six support slots, summed.
std::int32_t chrSumComboCounters();
