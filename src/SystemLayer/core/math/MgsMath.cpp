/*
 * Provides the 4x4 matrix, vector, angle and interpolation arithmetic of the program, plus
 * half-float decoding, rectangle clipping and a millisecond clock. Matrices are 16 floats stored
 * column by column and multiply column vectors, so in a product the right-hand factor acts first
 * and a translation sits in elements 12 to 14. Builders fill a matrix from scratch, while the
 * rotate, scale and translate functions put their step in front of an existing one through an
 * aliasing-safe product. Angles are in radians. Two functions return pointers to static buffers
 * shared by all callers.
 */
#include "SystemLayer/core/math/MgsMath.h"

#include "Platform/Clock.h"

#include <cmath>
#include <cstring>

namespace {

// Element (row r, column c).
inline float& at(float* m, int r, int c) { return m[c * 4 + r]; }
// Column-major index: row 1, column 3 is m[13], the y of a translation.
inline float at(const float* m, int r, int c) { return m[c * 4 + r]; }

// Handed out by mgsMatrixIdentityStatic, which rewrites it on every call; a caller's changes last
// only until then.
float g_identityStatic[16];
// Result buffer of mgsMatrixFromTRS. Each call overwrites it, so a caller that needs two results
// at once has to copy the first.
float g_trsStatic[16];

// Micro-radian steps of a full turn and of half a turn.
constexpr std::int64_t kTurnMicro = 6280000;
constexpr std::int64_t kHalfTurnMicro = 3140000;

// The w component decides what a matrix does to each entry: with 1 the translation applies, with 0
// only the upper 3x3 part does. The order matters, since other functions address entries by index.
const Vec4 kReferenceVectors[4] = {
    {0.0f, 0.0f, 0.0f, 1.0f}, // origin point
    {0.0f, 1.0f, 0.0f, 1.0f}, // up point
    {0.0f, 0.0f, 1.0f, 1.0f}, // forward point
    {0.0f, 0.0f, 1.0f, 0.0f}, // forward direction
};

Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

// ---- matrices -------------------------------------------------------------------------------

void m4MakeIdentity(float* out)
{
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

void mgsMatrixIdentity(float* out) { m4MakeIdentity(out); }

float* mgsMatrixIdentityStatic()
{
    m4MakeIdentity(g_identityStatic);
    return g_identityStatic;
}

// memmove, so source and destination may overlap or be the same matrix.
void m4Copy(float* out, const float* m) { std::memmove(out, m, 16 * sizeof(float)); }
void mgsMatrixCopy(float* out, const float* m) { m4Copy(out, m); }

// Writes out while still reading a and b, so out must be neither of them; use m4MulTo for in-place
// products.
void m4Mul(float* out, const float* a, const float* b)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            at(out, r, c) = at(a, r, 0) * at(b, 0, c) + at(a, r, 1) * at(b, 1, c) + at(a, r, 2) * at(b, 2, c) +
                            at(a, r, 3) * at(b, 3, c);
        }
    }
}

// Builds the product in a local buffer first, which lets out be a or b.
void m4MulTo(float* out, const float* a, const float* b)
{
    float product[16];
    m4Mul(product, a, b);
    m4Copy(out, product);
}

void mgsMatrixMul(float* out, const float* a, const float* b) { m4MulTo(out, a, b); }

// Adjugate divided by the determinant, for general matrices, not just rigid ones. All cofactors
// are finished in inv before out is written, so out may be m. The matrix must be invertible: there
// is no test for a zero determinant, and dividing by it yields infinities or NaN.
void m4Inverse(float* out, const float* m)
{
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row of the adjugate times the first column of m gives the determinant, reusing
    // cofactors already computed.
    const float reciprocal = 1.0f / (m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12]);
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] * reciprocal;
}

void mgsMatrixInverse(float* out, const float* m) { m4Inverse(out, m); }

void m4MakeTranslation(float* out, const Vec3& v)
{
    m4MakeIdentity(out);
    out[12] = v.x;
    out[13] = v.y;
    out[14] = v.z;
}

void mgsMatrixMakeTranslation(float* out, float x, float y, float z) { m4MakeTranslation(out, {x, y, z}); }

void m4MakeScale(float* out, const Vec3& v)
{
    m4MakeIdentity(out);
    out[0] = v.x;
    out[5] = v.y;
    out[10] = v.z;
}

// A positive angle turns +y towards +z, and therefore +z towards -y: a positive pitch tilts the
// forward axis down.
void m4MakeRotationX(float* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    m4MakeIdentity(out);
    at(out, 1, 1) = c;
    at(out, 2, 1) = s;
    at(out, 1, 2) = -s;
    at(out, 2, 2) = c;
}

// A positive angle turns +z towards +x, matching the yaw that atan2(x, z) yields elsewhere here.
void m4MakeRotationY(float* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    m4MakeIdentity(out);
    at(out, 0, 0) = c;
    at(out, 2, 0) = -s;
    at(out, 0, 2) = s;
    at(out, 2, 2) = c;
}

void m4MakeRotationZ(float* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    m4MakeIdentity(out);
    at(out, 0, 0) = c;
    at(out, 1, 0) = s;
    at(out, 0, 1) = -s;
    at(out, 1, 1) = c;
}

void m4SetRotationZ(float* out, float angle) { m4MakeRotationZ(out, angle); }
void mgsMatrixMakeRotationZ(float* out, float angle) { m4MakeRotationZ(out, angle); }

// Result is Rz * Ry * Rx, so a vector is turned about x first, then y, then z. mgsMatrixSetTRS
// uses another order, so the same three angles generally give a different rotation there.
void m4MakeRotationZYX(float* out, float x, float y, float z)
{
    float rz[16], ry[16], rx[16], zy[16];
    m4MakeRotationZ(rz, z);
    m4MakeRotationY(ry, y);
    m4MakeRotationX(rx, x);
    m4Mul(zy, rz, ry);
    m4Mul(out, zy, rx);
}

// Computes R * m: the rotation happens after whatever m does, about the outer axes, and also turns
// m's translation. out may be m.
void mgsMatrixRotateX(float* out, const float* m, float angle)
{
    float r[16];
    m4MakeRotationX(r, angle);
    m4MulTo(out, r, m);
}

void mgsMatrixRotateY(float* out, const float* m, float angle)
{
    float r[16];
    m4MakeRotationY(r, angle);
    m4MulTo(out, r, m);
}

void mgsMatrixRotateZ(float* out, const float* m, float angle)
{
    float r[16];
    m4MakeRotationZ(r, angle);
    m4MulTo(out, r, m);
}

// S * m scales the result of m, its translation included.
void mgsMatrixScale(float* out, const float* m, float x, float y, float z)
{
    float s[16];
    m4MakeScale(s, {x, y, z});
    m4MulTo(out, s, m);
}

void mgsMatrixTranslate(float* out, const float* m, float x, float y, float z)
{
    float t[16];
    m4MakeTranslation(t, {x, y, z});
    m4MulTo(out, t, m);
}

// Each step is multiplied in front, giving T * Ry * Rx * Rz * S. Scale must come first and
// translation last; otherwise the axes would be scaled after rotation or the position would be
// rotated and scaled too.
void mgsMatrixSetTRS(float* out, float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy, float sz)
{
    float m[16];
    m4MakeScale(m, {sx, sy, sz});
    mgsMatrixRotateZ(m, m, rz);
    mgsMatrixRotateX(m, m, rx);
    mgsMatrixRotateY(m, m, ry);
    mgsMatrixTranslate(out, m, tx, ty, tz);
}

float* mgsMatrixFromTRS(float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy, float sz)
{
    mgsMatrixSetTRS(g_trsStatic, tx, ty, tz, rx, ry, rz, sx, sy, sz);
    return g_trsStatic;
}

// Builds a right-handed view matrix whose camera looks along -z, because f points from the target
// back to the eye. With eye (0,0,5), target at the origin and up +y, the axes stay unchanged and
// the origin lands at z = -5. eye must differ from target and up must not be parallel to the view
// line, or a zero vector gets normalized.
void m4MakeLookAt(float* out, const Vec3& eye, const Vec3& target, const Vec3& up)
{
    Vec3 f, u0, s, u;
    v3Normalize(&f, {eye.x - target.x, eye.y - target.y, eye.z - target.z});
    v3Normalize(&u0, up);
    v3Normalize(&s, cross(u0, f));
    // f and s are perpendicular unit vectors, so u needs no normalizing.
    u = cross(f, s);
    const Vec3 rows[3] = {s, u, f};
    for (int r = 0; r < 3; ++r) {
        at(out, r, 0) = rows[r].x;
        at(out, r, 1) = rows[r].y;
        at(out, r, 2) = rows[r].z;
        // Moves the eye to the origin, expressed in the new axes.
        at(out, r, 3) = -dot(rows[r], eye);
        at(out, 3, r) = 0.0f;
    }
    at(out, 3, 3) = 1.0f;
}

// Maps the box to -1..1 on each axis. Depths are distances along -z: z = -nearZ becomes -1 and z =
// -farZ becomes 1.
void m4MakeOrthographic(float* out, float left, float right, float bottom, float top, float nearZ, float farZ)
{
    m4MakeIdentity(out);
    out[0] = 2.0f / (right - left);
    out[5] = 2.0f / (top - bottom);
    out[10] = 2.0f / (nearZ - farZ);
    out[12] = -(left + right) / (right - left);
    out[13] = -(bottom + top) / (top - bottom);
    out[14] = (nearZ + farZ) / (nearZ - farZ);
}

void m4MakePerspective(float* out, float fovy, float aspect, float nearZ, float farZ)
{
    // tan(pi/2 - x) is the cotangent of x, so c is 1 / tan(fovy / 2); a 90 degree field of view
    // gives about 1.
    const float c = std::tan(1.5707964f - fovy / 2.0f);
    std::memset(out, 0, 16 * sizeof(float));
    at(out, 0, 0) = c / aspect;
    at(out, 1, 1) = c;
    at(out, 2, 2) = (nearZ + farZ) / (nearZ - farZ);
    // Puts -z into w, so the later division by w shrinks distant points. After it, depth runs from
    // -1 at nearZ to 1 at farZ.
    at(out, 3, 2) = -1.0f;
    at(out, 2, 3) = 2.0f * nearZ * farZ / (nearZ - farZ);
}

// Leaves the result undivided by w; callers with a projection must divide themselves.
void mgsMatrixTransformVec4(Vec4* out, const float* m, const Vec4& v)
{
    // The copy allows out to point at v, whose components would otherwise be overwritten midway.
    const Vec4 in = v;
    out->x = m[0] * in.x + m[4] * in.y + m[8] * in.z + m[12] * in.w;
    out->y = m[1] * in.x + m[5] * in.y + m[9] * in.z + m[13] * in.w;
    out->z = m[2] * in.x + m[6] * in.y + m[10] * in.z + m[14] * in.w;
    out->w = m[3] * in.x + m[7] * in.y + m[11] * in.z + m[15] * in.w;
}

void mgsMatrixTransformXYZW(Vec4* out, const float* m, float x, float y, float z, float w)
{
    mgsMatrixTransformVec4(out, m, {x, y, z, w});
}

// Takes the lengths of the first three columns, which equal the scale factors of a matrix from
// mgsMatrixSetTRS. Lengths carry no sign, so a factor of -2 is reported as 2.
void mgsMatrixGetScale(const float* m, Vec3* out)
{
    out->x = v3Length({m[0], m[1], m[2]});
    out->y = v3Length({m[4], m[5], m[6]});
    out->z = v3Length({m[8], m[9], m[10]});
}

// ---- vectors --------------------------------------------------------------------------------

float v3Length(const Vec3& v) { return std::sqrt(dot(v, v)); }

void v3Scale(Vec3* dst, const Vec3& src, float s) { *dst = {src.x * s, src.y * s, src.z * s}; }

// src must not have zero length: 0 / 0 would fill the result with NaN.
void v3Normalize(Vec3* dst, const Vec3& src)
{
    const float length = v3Length(src);
    *dst = {src.x / length, src.y / length, src.z / length};
}

float mgsLength2D(float x, float y) { return std::sqrt(x * x + y * y); }
float mgsLength3D(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }
float mgsDistance2D(float x1, float y1, float x2, float y2) { return mgsLength2D(x2 - x1, y2 - y1); }
float mgsDistance3D(const Vec3& a, const Vec3& b) { return mgsLength3D(b.x - a.x, b.y - a.y, b.z - a.z); }

// ---- angles ---------------------------------------------------------------------------------

float mgsAngleNormalize(float angle)
{
    // Whole micro-radians, wrapped by the same full turn they are reduced by.
    std::int64_t v = static_cast<std::int64_t>(static_cast<double>(angle) * 1000000.0) % kTurnMicro;
    // The remainder keeps the sign of the angle, so both sides need folding. 4.0 gives 4000000,
    // above half a turn, and becomes -2280000, that is -2.28.
    if (v > kHalfTurnMicro)
        v -= kTurnMicro;
    else if (v < -kHalfTurnMicro)
        v += kTurnMicro;
    return static_cast<float>(static_cast<double>(v) * 0.000001);
}

// Signed shortest turn from a to b. For a = 3 and b = -3 the plain difference is -6, so the result
// is 6.28318 - 6 = 0.28318, the short way across the half-turn seam.
float mgsAngleWrap(float a, float b)
{
    const float d = mgsAngleNormalize(b) - mgsAngleNormalize(a);
    const float magnitude = std::fabs(d);
    if (magnitude > 3.14159f)
        return d < 0.0f ? 6.28318f - magnitude : -(6.28318f - magnitude);
    return d;
}

// Yaw is 0 along +z and grows towards +x. The second atan2 argument is the horizontal length: vx =
// 3, vz = 4 gives 3 * 0.6 + 4 * 0.8 = 5. Pitch is positive for upward vectors, opposite in sign to
// mgsForwardAngles.
void mgsVectorAngles(float vx, float vy, float vz, float* pitch, float* yaw)
{
    const float y = std::atan2(vx, vz);
    *yaw = y;
    *pitch = std::atan2(vy, vx * std::sin(y) + vz * std::cos(y));
}

// Angles of the direction from b to a. Returns 1 with zero angles when the points coincide
// exactly, 0 otherwise.
int mgsDirection3D(const Vec3& a, const Vec3& b, Vec3* out)
{
    if (a.x == b.x && a.y == b.y && a.z == b.z) {
        *out = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    float pitch, yaw;
    mgsVectorAngles(a.x - b.x, a.y - b.y, a.z - b.z, &pitch, &yaw);
    *out = {pitch, yaw, 0.0f};
    return 0;
}

void mgsTransformOrigin(const float* m, Vec3* out) { *out = {m[12], m[13], m[14]}; }

// Rotates the forward direction by m and reads its angles. Pitch is negated to match
// m4MakeRotationX, so rx and ry given to mgsMatrixSetTRS come back, wrapped to one turn, while rx
// stays within a quarter turn either way and sz is positive.
void mgsForwardAngles(const float* m, Vec3* out)
{
    Vec4 d;
    mgsMatrixTransformVec4(&d, m, kReferenceVectors[3]);
    const float yaw = std::atan2(d.x, d.z);
    const float h = d.x * std::sin(yaw) + d.z * std::cos(yaw);
    *out = {-std::atan2(d.y, h), yaw, 0.0f};
}

void mgsRotate2D(float angle, float x, float y, float* xOut, float* yOut)
{
    const float c = std::cos(angle), s = std::sin(angle);
    *xOut = c * x - s * y;
    *yOut = s * x + c * y;
}

// Returns the constant reference vectors, four entries, not a matrix computed from a camera.
const Vec4* mgsGetCameraMatrix() { return kReferenceVectors; }
// Points at the second entry, so only three may be read from here.
const Vec4* mgsGetCameraMatrixRow1() { return &kReferenceVectors[1]; }

// ---- other ----------------------------------------------------------------------------------

float halfToFloat(std::uint16_t half)
{
    const std::uint32_t sign = std::uint32_t(half & 0x8000) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1F;
    const std::uint32_t mantissa = half & 0x3FF;
    std::uint32_t bits;
    if (exponent == 0)
        bits = sign;                 // zero; subnormals too
    else if (exponent == 31)
        bits = sign | 0x7F800000u;   // infinity; the mantissa is dropped
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

void halfToFloat3(const std::uint16_t* halves, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = halfToFloat(halves[i]);
}

void halfToFloat4(const std::uint16_t* halves, float* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = halfToFloat(halves[i]);
}

// Evaluates at x the polynomial through all given points. For (0,0), (1,1), (2,4) and x = 3 the
// terms are 0, -3 and 12, giving 9. A count of 0 returns 0.
float mgsLagrange(const float* xs, const float* ys, int count, float x)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        float term = ys[i];
        for (int j = 0; j < count; ++j) {
            // Skipping equal xs keeps the divisor from being zero.
            if (j != i && xs[j] != xs[i])
                term *= (x - xs[j]) / (xs[i] - xs[j]);
        }
        sum += term;
    }
    return sum;
}

// Cuts the rectangle p0..p1 to the clip area and moves the texture coordinates in proportion.
// Returns 0 when fully outside, with nothing changed, 1 when untouched and 2 when cut. p0 must
// hold the smaller coordinates; a rectangle that merely touches the edge still counts as inside.
int mgsClipRectUV(const Vec2& clipMin, const Vec2& clipMax, Vec2* p0, Vec2* p1, Vec2* uv0, Vec2* uv1)
{
    if (p1->x < clipMin.x || p0->x > clipMax.x || p1->y < clipMin.y || p0->y > clipMax.y)
        return 0;
    bool clipped = false;
    float w = p1->x - p0->x;
    if (clipMin.x > p0->x) {
        const float g = (clipMin.x - p0->x) / w;
        uv0->x = (1.0f - g) * uv0->x + g * uv1->x;
        // uv0 has moved, so the right cut must be measured against the remaining width. For x
        // 0..10, u 0..1 and clip 2..8, u0 becomes 0.2 and w 8; then g = 2 / 8 and u1 = 0.75 + 0.25
        // * 0.2 = 0.8.
        w -= clipMin.x - p0->x;
        p0->x = clipMin.x;
        clipped = true;
    }
    if (p1->x > clipMax.x) {
        const float g = (p1->x - clipMax.x) / w;
        uv1->x = (1.0f - g) * uv1->x + g * uv0->x;
        p1->x = clipMax.x;
        clipped = true;
    }
    float h = p1->y - p0->y;
    if (clipMin.y > p0->y) {
        const float g = (clipMin.y - p0->y) / h;
        uv0->y = (1.0f - g) * uv0->y + g * uv1->y;
        h -= clipMin.y - p0->y;
        p0->y = clipMin.y;
        clipped = true;
    }
    if (p1->y > clipMax.y) {
        const float g = (p1->y - clipMax.y) / h;
        uv1->y = (1.0f - g) * uv1->y + g * uv0->y;
        p1->y = clipMax.y;
        clipped = true;
    }
    return clipped ? 2 : 1;
}

// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
float mgsRound(float v) { return std::round(v); }

// The 32-bit count wraps after about 49.7 days; compare times by unsigned subtraction, which
// survives one wrap.
std::uint32_t mgsTimeMilliseconds()
{
    return static_cast<std::uint32_t>(platform::clockMicroseconds() / 1000u);
}

// Derived from the millisecond count, so it advances in steps of 1000 and wraps together with it.
std::uint64_t mgsTimeMicroseconds() { return std::uint64_t(mgsTimeMilliseconds()) * 1000u; }
