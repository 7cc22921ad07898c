// The few float4 operations the value blends and the state machine use:
// quaternions stored x, y, z, w, multiplied as Hamilton products.
#pragma once

#include <cmath>

#include "Runtime/Kinetra/Math/Float4.h"

namespace kinetra
{
inline float Dot4(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline float4 Scale4(const float4& a, float s)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}

inline float4 Add4(const float4& a, const float4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

inline float4 Sub4(const float4& a, const float4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

inline float4 QuatMul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline float4 QuatConjugate(const float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// Divided by its length; a zero quaternion becomes the identity rather than
// four NaNs.
inline float4 QuatNormalize(const float4& q)
{
    const float lengthSquared = Dot4(q, q);
    if (!(lengthSquared > 0))
        return {0, 0, 0, 1};
    return Scale4(q, 1.0f / std::sqrt(lengthSquared));
}
}
