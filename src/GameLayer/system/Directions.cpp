/*
 * Maps the eight grid directions to cell steps and angles, and back, through two parallel step
 * tables. The angle functions build on the table lookups, and no state is kept.
 */
#include "GameLayer/system/Directions.h"

namespace {

constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDz[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepOrder[4] = {0, 2, 4, 6};

int sign(int v)
{
    return (v > 0) - (v < 0);
}

int sign(float v)
{
    return (v > 0.0f) - (v < 0.0f);
}

bool valid(int d)
{
    return d >= 0 && d < 8;
}

// The added 8 keeps negative input in range: -1 % 8 is -1, which becomes 7.
int wrap8(int d)
{
    return ((d % 8) + 8) % 8;
}

} // namespace

int dirGetDx(int d)
{
    return kDx[valid(d) ? d : 0];
}

int dirGetDy(int d)
{
    return kDz[valid(d) ? d : 0];
}

int dirFromDelta(int dx, int dz)
{
    const int sx = sign(dx);
    const int sz = sign(dz);
    for (int d = 0; d < 8; ++d)
        if (kDx[d] == sx && kDz[d] == sz)
            return d;
    return 0;
}

// Signs are taken before any conversion to int, so a difference of 0.3 still counts as a step.
float angleFromDelta(float dx, float dz)
{
    return dirGetAngle(dirFromDelta(sign(dx), sign(dz)));
}

float dirGetAngle(int d)
{
    return static_cast<float>(valid(d) ? d : 0) * (kDirPi / 4.0f);
}

// Rounds up: 50 degrees passes 45 and gives direction 2, while above 315 nothing matches.
int dirFromAngle(float radians)
{
    constexpr float kToDegrees = 180.0f / kDirPi;
    const float wanted = radians * kToDegrees;
    for (int d = 0; d < 8; ++d)
        if (dirGetAngle(d) * kToDegrees >= wanted)
            return d;
    return 0;
}

int dirGetStepOrder(int i)
{
    return kStepOrder[i >= 0 && i < 4 ? i : 0];
}

int dirReverse(int d)
{
    return wrap8(d + 4);
}

int dirOpposite(int d)
{
    return d < 8 ? wrap8(d + 4) : 8;
}
