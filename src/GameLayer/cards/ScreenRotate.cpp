#include "GameLayer/cards/ScreenRotate.h"

#include "SystemLayer/core/math/MgsMath.h"

std::uint8_t vxRotatedView = 0;

namespace {

float g_rotate90[16];

} // namespace

float* getScreenRotate90Matrix()
{
    // Each step applies after the ones before it:
    // T(960, 540) x S(960, 540) x Rz x S(1/960, 1/540) x T(-960, -540).
    // The turn happens in the unit square, so the middle of each screen edge
    // lands on the middle of the next edge rather than off screen.
    float* m = g_rotate90;
    mgsMatrixIdentity(m);
    mgsMatrixTranslate(m, m, -960.0f, -540.0f, 0.0f);
    mgsMatrixScale(m, m, 1.0f / 960.0f, 1.0f / 540.0f, 1.0f);
    mgsMatrixRotateZ(m, m, 1.5707950f);
    mgsMatrixScale(m, m, 960.0f, 540.0f, 1.0f);
    mgsMatrixTranslate(m, m, 960.0f, 540.0f, 0.0f);
    return m;
}
