// The eight grid directions and their helpers: 0 = +z, 1 = +x+z, 2 = +x,
// 3 = +x-z, 4 = -z, 5 = -x-z, 6 = -x, 7 = -x+z; each is pi/4 radians more
// than the one before.
#pragma once

// The one-cell step of direction d; d outside 0..7 reads direction 0.
int dirGetDx(int d);
int dirGetDy(int d);
// The direction of a cell difference; (0, 0) gives 0.
int dirFromDelta(int dx, int dz);
// d * pi / 4.
float dirGetAngle(int d);
// The first direction whose angle is not smaller than the given one, else 0.
int dirFromAngle(float radians);
