// Math library: 4x4 matrices, 3-vectors, angles, half floats and time.
//
// Conventions (one memory layout, two readings):
// - A matrix is 16 floats, column-major: element (row r, column c) is float
//   c * 4 + r; the translation is floats 12, 13, 14. Vectors are columns
//   multiplied on the right (v' = M x v) and A x B applies B first.
// - The renderer reads the same 16 floats as a row-major matrix for row
//   vectors (v' = v . M, translation in the last row): same memory, same
//   transform; A x B here is B . A there.
// - Right-handed as in OpenGL: views look down -z, clip z runs -1..1.
// - Angles are radians; positive turns counter-clockwise looking down the
//   axis toward the origin.
// Every function works on caller storage; none checks for degenerate input
// (a zero vector or a singular matrix gives infinities or NaNs).
#pragma once

#include <cstdint>

struct Vec2 {
    float x, y;
};
struct Vec3 {
    float x, y, z;
};
struct Vec4 {
    float x, y, z, w;
};

// ---- matrices (out, a, b: 16 floats each) ----------------------------------------------
void m4MakeIdentity(float* out);
void mgsMatrixIdentity(float* out);
// Identity written into one static matrix, which is returned.
float* mgsMatrixIdentityStatic();
void m4Copy(float* out, const float* m);
void mgsMatrixCopy(float* out, const float* m);
// out = a x b; out must not alias a or b.
void m4Mul(float* out, const float* a, const float* b);
// out = a x b through a temporary: out may alias an input.
void m4MulTo(float* out, const float* a, const float* b);
void mgsMatrixMul(float* out, const float* a, const float* b);
// General inverse by cofactors (one reciprocal of the determinant).
void m4Inverse(float* out, const float* m);
void mgsMatrixInverse(float* out, const float* m);
void m4MakeTranslation(float* out, const Vec3& v);
void mgsMatrixMakeTranslation(float* out, float x, float y, float z);
void m4MakeScale(float* out, const Vec3& v);
void m4MakeRotationX(float* out, float angle);
void m4MakeRotationY(float* out, float angle);
void m4MakeRotationZ(float* out, float angle);
void m4SetRotationZ(float* out, float angle);
void mgsMatrixMakeRotationZ(float* out, float angle);
// Rz(z) x Ry(y) x Rx(x).
void m4MakeRotationZYX(float* out, float x, float y, float z);
// out = R(angle) x m (out may alias m).
void mgsMatrixRotateX(float* out, const float* m, float angle);
void mgsMatrixRotateY(float* out, const float* m, float angle);
void mgsMatrixRotateZ(float* out, const float* m, float angle);
// out = S(x, y, z) x m and out = T(x, y, z) x m (out may alias m).
void mgsMatrixScale(float* out, const float* m, float x, float y, float z);
void mgsMatrixTranslate(float* out, const float* m, float x, float y, float z);
// T x Ry x Rx x Rz x S.
void mgsMatrixSetTRS(float* out, float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy, float sz);
// The same into one static matrix, which is returned.
float* mgsMatrixFromTRS(float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy, float sz);
// View matrix looking from eye at target.
void m4MakeLookAt(float* out, const Vec3& eye, const Vec3& target, const Vec3& up);
void m4MakeOrthographic(float* out, float left, float right, float bottom, float top, float nearZ, float farZ);
void m4MakePerspective(float* out, float fovy, float aspect, float nearZ, float farZ);
// out = m x v (out may alias v).
void mgsMatrixTransformVec4(Vec4* out, const float* m, const Vec4& v);
void mgsMatrixTransformXYZW(Vec4* out, const float* m, float x, float y, float z, float w);
// Lengths of the xyz parts of the first three columns.
void mgsMatrixGetScale(const float* m, Vec3* out);

// ---- vectors and distances --------------------------------------------------------------
float v3Length(const Vec3& v);
void v3Scale(Vec3* dst, const Vec3& src, float s);
void v3Normalize(Vec3* dst, const Vec3& src);
float mgsLength2D(float x, float y);
float mgsLength3D(float x, float y, float z);
float mgsDistance2D(float x1, float y1, float x2, float y2);
float mgsDistance3D(const Vec3& a, const Vec3& b);

// ---- angles and directions ----------------------------------------------------------------
// The angle in micro-radian steps, wrapped into about -pi..pi.
float mgsAngleNormalize(float angle);
// The signed shortest turn from a to b (both normalised first).
float mgsAngleWrap(float a, float b);
// Pitch and yaw of a - b into out (z 0); 1 with zero angles when a equals b.
int mgsDirection3D(const Vec3& a, const Vec3& b, Vec3* out);
void mgsVectorAngles(float vx, float vy, float vz, float* pitch, float* yaw);
// xyz of m x (0, 0, 0, 1).
void mgsTransformOrigin(const float* m, Vec3* out);
// Angles of m x (0, 0, 1, 0): (-pitch, yaw, 0).
void mgsForwardAngles(const float* m, Vec3* out);
void mgsRotate2D(float angle, float x, float y, float* xOut, float* yOut);
// The reference vectors: origin (0,0,0,1), up (0,1,0,1), forward point
// (0,0,1,1), forward direction (0,0,1,0).
const Vec4* mgsGetCameraMatrix();
const Vec4* mgsGetCameraMatrixRow1();

// ---- other --------------------------------------------------------------------------------------
// IEEE 754 halves: subnormals become zero, infinities and NaNs infinity.
void halfToFloat3(const std::uint16_t* halves, float* out);
void halfToFloat4(const std::uint16_t* halves, float* out);
float halfToFloat(std::uint16_t half);
// Lagrange interpolation through (xs[i], ys[i]); equal xs are skipped.
float mgsLagrange(const float* xs, const float* ys, int count, float x);
// Clips the rectangle p0..p1 and its texture coordinates to the clip
// rectangle: 0 wholly outside, 1 wholly inside, 2 clipped.
int mgsClipRectUV(const Vec2& clipMin, const Vec2& clipMax, Vec2* p0, Vec2* p1, Vec2* uv0, Vec2* uv1);
// Nearest integer as a float, halves away from zero.
float mgsRound(float v);
// The millisecond timer (wraps after 2^32 ms) times 1000.
std::uint64_t mgsTimeMicroseconds();
std::uint32_t mgsTimeMilliseconds();
