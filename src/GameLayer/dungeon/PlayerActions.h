// What traps and boxes need of the player update: the player's current
// action and its use motion.
//
// Stand-in until the player update is built: the values live in memory
// (playerActionsStandIn(), which tests set and read).
#pragma once

// The player's action (the player update's state; 18 waits for a trap).
void playerSetAction(int action);
int playerGetAction();
// The player plays its item-use motion.
void playerPlayUseMotion();

struct PlayerActionsStandIn {
    int action = 0;
    int useMotions = 0;
};
PlayerActionsStandIn& playerActionsStandIn();
