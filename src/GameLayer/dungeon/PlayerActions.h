// The player's action as other subsystems set and read it (traps, boxes,
// the battle): the action numbers and the use motion live with the player
// update (PlayerUpdate.h).
#pragma once

#include "GameLayer/dungeon/PlayerUpdate.h"

// The player's current action.
int playerGetAction();
// The player's avatar plays its item-use motion.
void playerPlayUseMotion();
