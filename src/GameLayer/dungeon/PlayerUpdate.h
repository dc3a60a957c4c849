// What skill targeting needs of the player update: the pad's direction, as
// a direction and as a one-cell step.
//
// Stand-in until the player update is built: the camera sector and whether
// the dungeon loop refuses input live in memory (playerUpdateStandIn(),
// which tests set).
#pragma once

// Pad bits 1 up, 2 down, 4 left, 8 right to a direction 0..7 turned by the
// camera sector; 8 when no direction is pressed or input is refused.
int padDirection(unsigned bits);
// The one-cell step of padDirection; (0, 0) for no direction.
void padDirectionStep(unsigned bits, int* dx, int* dz);

struct PlayerUpdateStandIn {
    int cameraSector = 0;
    bool inputRefused = false;
};
PlayerUpdateStandIn& playerUpdateStandIn();
