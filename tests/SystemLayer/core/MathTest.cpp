// The math library's conventions against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "SystemLayer/core/math/MgsMath.h"

namespace {

constexpr float kPi = 3.14159265f;

// The tolerance is absolute, not relative, so it suits matrices with small entries like the ones
// here.
void expectMatrixNear(const float* actual, const float* expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "float " << i;
}

// v' = v . M with the 16 floats read as a row-major matrix (the renderer's reading).
Vec4 rowVectorTimes(const Vec4& v, const float* m)
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    // Each output sums in[k] * m[4k + c], so the floats at 12 to 14 are scaled by w: they move a
    // point (w = 1) and leave a direction (w = 0) alone.
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m[0 * 4 + c] + in[1] * m[1 * 4 + c] + in[2] * m[2 * 4 + c] + in[3] * m[3 * 4 + c];
    return {out[0], out[1], out[2], out[3]};
}

} // namespace

TEST(Math, ColumnAndRowReadingsOfOneLayoutGiveTheSameTransform)
{
    float t[16], r[16], tr[16];
    m4MakeTranslation(t, {10.0f, 20.0f, 30.0f});
    EXPECT_EQ(t[12], 10.0f);
    EXPECT_EQ(t[13], 20.0f);
    EXPECT_EQ(t[14], 30.0f);
    m4MakeRotationZ(r, kPi / 2);
    // Columns of Rz: (c, s, 0) and (-s, c, 0).
    EXPECT_NEAR(r[1], 1.0f, 1e-6f);
    EXPECT_NEAR(r[4], -1.0f, 1e-6f);
    // T x R turns first, then moves: (1, 0, 0) -> (0, 1, 0) -> (10, 21, 30).
    m4Mul(tr, t, r);
    Vec4 column;
    mgsMatrixTransformVec4(&column, tr, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(column.x, 10.0f, 1e-5f);
    EXPECT_NEAR(column.y, 21.0f, 1e-5f);
    EXPECT_NEAR(column.z, 30.0f, 1e-5f);
    EXPECT_NEAR(column.w, 1.0f, 1e-6f);
    // A column vector times a column-major matrix and a row vector times a row-major one add up
    // the same products, so both readings must agree without a transpose.
    const Vec4 row = rowVectorTimes({1.0f, 0.0f, 0.0f, 1.0f}, tr);
    EXPECT_NEAR(row.x, column.x, 1e-5f);
    EXPECT_NEAR(row.y, column.y, 1e-5f);
    EXPECT_NEAR(row.z, column.z, 1e-5f);
    // A direction (w = 0) is not moved.
    mgsMatrixTransformXYZW(&column, tr, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(column.x, 0.0f, 1e-6f);
    EXPECT_NEAR(column.y, 1.0f, 1e-6f);

    // The post-multiplying forms: out = op x m, also in place.
    float m[16];
    m4Copy(m, r);
    // The move has to be applied after the turn. In the other order the offset would be turned as
    // well and end up as (-20, 10, 30).
    mgsMatrixTranslate(m, m, 10.0f, 20.0f, 30.0f);
    expectMatrixNear(m, tr);
    float aliased[16];
    m4Copy(aliased, t);
    // The output is also the left operand, so the product must not overwrite elements it still has
    // to read.
    mgsMatrixMul(aliased, aliased, r);
    expectMatrixNear(aliased, tr);
}

TEST(Math, RotationsFollowTheRightHandedAxes)
{
    struct Case {
        void (*make)(float*, float);
        Vec4 in, out;
    };
    // A quarter turn counter-clockwise looking down each axis toward the origin.
    const Case cases[] = {
        {m4MakeRotationX, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {m4MakeRotationY, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {m4MakeRotationZ, {1, 0, 0, 1}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        float m[16];
        c.make(m, kPi / 2);
        Vec4 v;
        mgsMatrixTransformVec4(&v, m, c.in);
        EXPECT_NEAR(v.x, c.out.x, 1e-6f);
        EXPECT_NEAR(v.y, c.out.y, 1e-6f);
        EXPECT_NEAR(v.z, c.out.z, 1e-6f);
    }
    // ZYX applies X first: x turn of the y axis to z, then y turn of z to x.
    float zyx[16];
    // The y axis is a point that tells the two orders apart: with Y applied first it would stay
    // put, and the X turn would then leave it on z instead of x.
    m4MakeRotationZYX(zyx, kPi / 2, kPi / 2, 0.0f);
    Vec4 v;
    mgsMatrixTransformVec4(&v, zyx, {0, 1, 0, 1});
    EXPECT_NEAR(v.x, 1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST(Math, TrsScalesThenTurnsThenMovesAndInvertsBack)
{
    float m[16];
    mgsMatrixSetTRS(m, 1.0f, 2.0f, 3.0f, 0.0f, kPi / 2, 0.0f, 2.0f, 2.0f, 2.0f);
    Vec4 v;
    mgsMatrixTransformVec4(&v, m, {0, 0, 1, 1}); // scaled to z 2, turned to x 2, moved
    EXPECT_NEAR(v.x, 3.0f, 1e-5f);
    EXPECT_NEAR(v.y, 2.0f, 1e-5f);
    EXPECT_NEAR(v.z, 3.0f, 1e-5f);
    Vec3 scale;
    // The scale can still be read after the turn because a rotation keeps lengths: the scaled x
    // axis (2, 0, 0) becomes (0, 0, -2), still 2 long.
    mgsMatrixGetScale(m, &scale);
    EXPECT_NEAR(scale.x, 2.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 2.0f, 1e-5f);
    float* fromStatic = mgsMatrixFromTRS(1.0f, 2.0f, 3.0f, 0.0f, kPi / 2, 0.0f, 2.0f, 2.0f, 2.0f);
    expectMatrixNear(fromStatic, m);

    float inverse[16], product[16];
    // Three different scales mean the transpose of the upper 3x3 is not its inverse, so a shortcut
    // valid for pure rotations would fail here. No scale may be zero, or there would be no
    // inverse.
    mgsMatrixSetTRS(m, 1.0f, -2.0f, 3.0f, 0.3f, 1.1f, -0.7f, 2.0f, 0.5f, 3.0f);
    m4Inverse(inverse, m);
    m4Mul(product, m, inverse);
    expectMatrixNear(product, mgsMatrixIdentityStatic());
}

TEST(Math, ProjectionsAndViewMatchTheirFormulas)
{
    float p[16];
    m4MakePerspective(p, kPi / 2, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(p[0], 0.5f, 1e-6f); // c = 1 for a quarter-turn field of view
    EXPECT_NEAR(p[5], 1.0f, 1e-6f);
    EXPECT_NEAR(p[10], -102.0f / 100.0f, 1e-6f);
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_NEAR(p[14], -202.0f / 100.0f, 1e-6f);
    EXPECT_EQ(p[15], 0.0f);
    // The near plane maps to clip z -1, the far plane to +1.
    Vec4 nearPoint, farPoint;
    // p[11] = -1 makes w equal to -z. Near: z = 1.02 - 2.02 = -1 with w = 1; far: z = 103.02 -
    // 2.02 = 101 with w = 101.
    mgsMatrixTransformVec4(&nearPoint, p, {0, 0, -1, 1});
    mgsMatrixTransformVec4(&farPoint, p, {0, 0, -101, 1});
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);

    float o[16];
    // Bottom is 1080 and top is 0, so y grows downward as in pixel coordinates and (1920, 1080)
    // lands in the lower right corner of clip space.
    m4MakeOrthographic(o, 0.0f, 1920.0f, 1080.0f, 0.0f, -1.0f, 1.0f);
    Vec4 corner;
    mgsMatrixTransformVec4(&corner, o, {1920, 1080, 0, 1});
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
    EXPECT_NEAR(o[10], -1.0f, 1e-6f);

    float view[16];
    // An eye on +z looking at the origin already faces down -z, so no turn is needed and the view
    // is a plain move by -5.
    m4MakeLookAt(view, {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    float expected[16];
    m4MakeTranslation(expected, {0, 0, -5});
    expectMatrixNear(view, expected);
    m4MakeLookAt(view, {3, 0, 0}, {0, 0, 0}, {0, 1, 0});
    Vec4 target;
    mgsMatrixTransformVec4(&target, view, {0, 0, 0, 1});
    EXPECT_NEAR(target.z, -3.0f, 1e-6f); // straight ahead down -z
    EXPECT_NEAR(target.x, 0.0f, 1e-6f);
}

TEST(Math, AnglesWrapByTheFullTurn)
{
    struct Case {
        float in, out;
    };
    // The turn taken off here is 6.28, not 2 pi: 3.2 - 6.28 = -3.08, while 2 pi would give about
    // -3.08319, which is outside the tolerance.
    for (const Case& c : {Case{3.2f, -3.08f}, Case{-3.2f, 3.08f}, Case{1.0f, 1.0f}, Case{6.29f, 0.01f},
                          Case{3.14f, 3.14f}, Case{-7.0f, -0.72f}}) {
        EXPECT_NEAR(mgsAngleNormalize(c.in), c.out, 1e-5f) << c.in;
    }
    // The result is the short way from the first angle to the second: -3 - 3 = -6, plus 2 pi gives
    // 0.28318. Here the turn is the full 2 pi, since 6.28 would give 0.28 and miss the tolerance.
    EXPECT_NEAR(mgsAngleWrap(3.0f, -3.0f), 0.28318f, 1e-4f);
    EXPECT_NEAR(mgsAngleWrap(-3.0f, 3.0f), -0.28318f, 1e-4f);
    EXPECT_NEAR(mgsAngleWrap(0.5f, 1.0f), 0.5f, 1e-5f);

    Vec3 out{9, 9, 9};
    // Coinciding points have no direction: the call returns 1 and overwrites the 9s in x and y
    // with zeros.
    EXPECT_EQ(mgsDirection3D({1, 2, 3}, {1, 2, 3}, &out), 1);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    // The direction runs from the second point to the first, here (1, 1, 0). Yaw is measured from
    // +z toward +x, the same sense as m4MakeRotationY.
    EXPECT_EQ(mgsDirection3D({1, 1, 0}, {0, 0, 0}, &out), 0);
    EXPECT_NEAR(out.y, kPi / 2, 1e-6f); // yaw of +x
    EXPECT_NEAR(out.x, kPi / 4, 1e-6f); // pitch up 45 degrees

    float r[16];
    m4MakeRotationY(r, kPi / 2);
    mgsForwardAngles(r, &out);
    EXPECT_NEAR(out.y, kPi / 2, 1e-6f);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    float x, y;
    mgsRotate2D(kPi / 2, 1.0f, 0.0f, &x, &y);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 1.0f, 1e-6f);
    EXPECT_EQ(mgsGetCameraMatrixRow1()->y, 1.0f);
    EXPECT_EQ(mgsGetCameraMatrix()[3].w, 0.0f);
}

TEST(Math, HalfFloatsFollowTheStoredBits)
{
    struct Case {
        std::uint16_t half;
        float value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 0x3555 has exponent 13 and fraction 341, so (1 + 341/1024) * 2^(13 - 15) = 0.33325195.
    // Subnormals flush to zero, and a full exponent gives infinity whatever the fraction, so NaN
    // patterns such as 0x7C01 also become infinite.
    for (const Case& c : {Case{0x3C00, 1.0f}, Case{0xC000, -2.0f}, Case{0x3555, 0.33325195f}, Case{0x7BFF, 65504.0f},
                          Case{0x0001, 0.0f}, Case{0x7C00, inf}, Case{0x7C01, inf}, Case{0xFE00, -inf}}) {
        EXPECT_EQ(halfToFloat(c.half), c.value) << std::hex << c.half;
    }
    // An equality check cannot tell -0 from 0, hence the look at the sign bit.
    EXPECT_TRUE(std::signbit(halfToFloat(0x8001))); // a negative subnormal is -0
    const std::uint16_t halves[4] = {0x3C00, 0x4000, 0x4200, 0x4400};
    float out[4] = {};
    halfToFloat4(halves, out);
    EXPECT_EQ(out[3], 4.0f);
    // The -1 is a marker: the three-value form must leave the fourth float untouched.
    float three[4] = {0, 0, 0, -1};
    halfToFloat3(halves, three);
    EXPECT_EQ(three[2], 3.0f);
    EXPECT_EQ(three[3], -1.0f);
}

TEST(Math, InterpolationClippingRoundingAndTime)
{
    const float xs[3] = {0, 1, 2};
    const float ys[3] = {0, 1, 4};
    // x = 3 lies outside the samples, so this extrapolates: the terms are 0, 1 * -3 and 4 * 3,
    // which add up to 9.
    EXPECT_NEAR(mgsLagrange(xs, ys, 3, 3.0f), 9.0f, 1e-5f); // the parabola through them

    Vec2 p0{-50, 0}, p1{150, 100}, uv0{0, 0}, uv1{1, 1};
    // Corners and texture coordinates are clipped in place and in proportion. The rectangle is 200
    // wide and loses 50 on each side, so u runs from 0.25 to 0.75; half its height is cut, so v
    // ends at 0.5. The result is 2 when clipped, 1 when wholly inside and 0 when wholly outside.
    EXPECT_EQ(mgsClipRectUV({0, 0}, {100, 50}, &p0, &p1, &uv0, &uv1), 2);
    EXPECT_EQ(p0.x, 0.0f);
    EXPECT_EQ(p1.x, 100.0f);
    EXPECT_NEAR(uv0.x, 0.25f, 1e-6f);
    EXPECT_NEAR(uv1.x, 0.75f, 1e-6f);
    EXPECT_NEAR(uv1.y, 0.5f, 1e-6f);
    Vec2 q0{10, 10}, q1{20, 20}, w0{0, 0}, w1{1, 1};
    EXPECT_EQ(mgsClipRectUV({0, 0}, {100, 50}, &q0, &q1, &w0, &w1), 1);
    Vec2 r0{200, 10}, r1{220, 20};
    EXPECT_EQ(mgsClipRectUV({0, 0}, {100, 50}, &r0, &r1, &w0, &w1), 0);

    // Halves round away from zero on both sides, not to the nearest even number, which would give
    // 2 and -2.
    EXPECT_EQ(mgsRound(2.5f), 3.0f);
    EXPECT_EQ(mgsRound(-2.5f), -3.0f);
    EXPECT_EQ(mgsRound(2.4f), 2.0f);
    // The clock is expected to advance in whole milliseconds, although its unit is the
    // microsecond.
    EXPECT_EQ(mgsTimeMicroseconds() % 1000, 0u);
    EXPECT_NEAR(mgsDistance3D({1, 2, 3}, {4, 6, 3}), 5.0f, 1e-6f);
    EXPECT_NEAR(mgsDistance2D(0, 0, 3, 4), 5.0f, 1e-6f);
    Vec3 n;
    v3Normalize(&n, {0, 3, 4});
    EXPECT_NEAR(n.z, 0.8f, 1e-6f);
    // Scaling in place gives length 10 only because n was normalized first: (0, 3, 4) / 5 = (0,
    // 0.6, 0.8).
    v3Scale(&n, n, 10.0f);
    EXPECT_NEAR(v3Length(n), 10.0f, 1e-5f);
}
