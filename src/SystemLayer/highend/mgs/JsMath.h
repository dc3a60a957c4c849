// The matrix operations of the joint system and the core opcodes, over the
// math library (column-major, column vectors, A × B applies B first).
#pragma once

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace jsmath {

inline void identity(float* m)
{
    m4MakeIdentity(m);
}
// out = a × b; out may alias an input.
inline void multiply(float* out, const float* a, const float* b)
{
    m4MulTo(out, a, b);
}
inline void translation(float* m, float x, float y, float z)
{
    m4MakeTranslation(m, Vec3{x, y, z});
}
inline void scale(float* m, float x, float y, float z)
{
    m4MakeScale(m, Vec3{x, y, z});
}
inline void rotationX(float* m, float angle)
{
    m4MakeRotationX(m, angle);
}
inline void rotationY(float* m, float angle)
{
    m4MakeRotationY(m, angle);
}
inline void rotationZ(float* m, float angle)
{
    m4MakeRotationZ(m, angle);
}
// T × Ry × Rx × Rz × S
inline void trs(float* m, const float* t, const float* r, const float* s)
{
    mgsMatrixSetTRS(m, t[0], t[1], t[2], r[0], r[1], r[2], s[0], s[1], s[2]);
}
inline void transformPoint(const float* m, const float* p, float* out)
{
    Vec4 v;
    mgsMatrixTransformXYZW(&v, m, p[0], p[1], p[2], 1.0f);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
// Angles (pitch, yaw, 0) of the vector a - b; true when a equals b (zeros).
inline bool direction(const float* a, const float* b, float* out)
{
    Vec3 angles;
    int same = mgsDirection3D(Vec3{a[0], a[1], a[2]}, Vec3{b[0], b[1], b[2]}, &angles);
    out[0] = angles.x;
    out[1] = angles.y;
    out[2] = angles.z;
    return same != 0;
}
// One draw of the runtime's random generator, 0 to 32767.
inline int random15()
{
    return mgsRand();
}

} // namespace jsmath
