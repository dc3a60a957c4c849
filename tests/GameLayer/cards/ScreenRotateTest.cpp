#include <gtest/gtest.h>

#include "GameLayer/cards/ScreenRotate.h"
#include "SystemLayer/core/math/MgsMath.h"

TEST(ScreenRotate, QuarterTurnKeepsTheCentreAndMovesEdgeMiddlesToTheNextEdge)
{
    struct Case {
        float x, y, turnedX, turnedY;
    };
    const Case cases[] = {
        {960, 540, 960, 540},   // the centre stays
        {1920, 540, 960, 1080}, // right edge to bottom edge
        {960, 1080, 0, 540},    // bottom edge to left edge
        {0, 540, 960, 0},       // left edge to top edge
        {960, 0, 1920, 540},    // top edge to right edge
    };
    const float* m = getScreenRotate90Matrix();
    for (const Case& c : cases) {
        Vec4 out;
        mgsMatrixTransformXYZW(&out, m, c.x, c.y, 0.0f, 1.0f);
        EXPECT_NEAR(out.x, c.turnedX, 0.05f) << c.x << "," << c.y;
        EXPECT_NEAR(out.y, c.turnedY, 0.05f) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(out.w, 1.0f);
    }
    // Rebuilt on every call, so a caller's changes do not stick.
    getScreenRotate90Matrix()[12] = 5.0f;
    EXPECT_NEAR(getScreenRotate90Matrix()[12], 1920.0f, 0.05f);
}
