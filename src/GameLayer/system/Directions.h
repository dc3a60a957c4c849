// The eight grid directions and their helpers: 0 = +z, 1 = +x+z, 2 = +x,
// 3 = +x-z, 4 = -z, 5 = -x-z, 6 = -x, 7 = -x+z; direction d is at the angle
// d * pi / 4, with pi taken as 3.14159 as the game's data expects.
#pragma once

inline constexpr float kDirPi = 3.14159f;

// The one-cell step of direction d; d outside 0..7 reads direction 0.
int dirGetDx(int d);
int dirGetDy(int d);
// The direction of a cell difference, by the signs only; (0, 0) gives 0.
int dirFromDelta(int dx, int dz);
// The angle of the direction of a difference, by the signs only.
float angleFromDelta(float dx, float dz);
// The angle of d; d outside 0..7 reads direction 0.
float dirGetAngle(int d);
// The first direction whose angle is not smaller than the given one
// (compared in degrees), else 0.
int dirFromAngle(float radians);
// Entry i of the straight-direction order 0, 2, 4, 6 used for neighbour
// scans; i outside 0..3 reads entry 0.
int dirGetStepOrder(int i);
// (d + 4) mod 8.
int dirReverse(int d);
// (d + 4) mod 8 for d below 8; 8 (no direction) stays 8.
int dirOpposite(int d);
