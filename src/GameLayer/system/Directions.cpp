#include "GameLayer/system/Directions.h"

namespace {

constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDz[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr float kQuarterPi = 0.785398163f;

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

int dirGetDx(int d)
{
    return kDx[d >= 0 && d < 8 ? d : 0];
}

int dirGetDy(int d)
{
    return kDz[d >= 0 && d < 8 ? d : 0];
}

int dirFromDelta(int dx, int dz)
{
    int sx = sign(dx);
    int sz = sign(dz);
    for (int d = 0; d < 8; ++d)
        if (kDx[d] == sx && kDz[d] == sz)
            return d;
    return 0;
}

float dirGetAngle(int d)
{
    return static_cast<float>(d) * kQuarterPi;
}

int dirFromAngle(float radians)
{
    for (int d = 0; d < 8; ++d)
        if (dirGetAngle(d) >= radians)
            return d;
    return 0;
}
