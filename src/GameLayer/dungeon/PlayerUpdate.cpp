#include "GameLayer/dungeon/PlayerUpdate.h"

#include "GameLayer/system/Directions.h"

namespace {

PlayerUpdateStandIn state;

constexpr unsigned kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

} // namespace

PlayerUpdateStandIn& playerUpdateStandIn()
{
    return state;
}

int padDirection(unsigned bits)
{
    // Diagonals first: a pair of bits outranks either bit alone.
    int d = 8;
    if ((bits & (kLeft | kUp)) == (kLeft | kUp))
        d = 5;
    else if ((bits & (kRight | kUp)) == (kRight | kUp))
        d = 3;
    else if ((bits & (kLeft | kDown)) == (kLeft | kDown))
        d = 7;
    else if ((bits & (kRight | kDown)) == (kRight | kDown))
        d = 1;
    else if (bits & kDown)
        d = 0;
    else if (bits & kUp)
        d = 4;
    else if (bits & kRight)
        d = 2;
    else if (bits & kLeft)
        d = 6;
    if (d == 8 || state.inputRefused)
        return 8;
    return ((d + state.cameraSector) % 8 + 8) % 8;
}

void padDirectionStep(unsigned bits, int* dx, int* dz)
{
    const int d = padDirection(bits);
    *dx = d == 8 ? 0 : dirGetDx(d);
    *dz = d == 8 ? 0 : dirGetDy(d);
}
