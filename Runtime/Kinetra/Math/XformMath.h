// Transform arithmetic of the humanoid core: rotation of a vector by a
// quaternion, composition of a parent and a child transform, and the
// relative inverse that undoes it. Quaternions are x, y, z, w (Hamilton
// products); a zero quaternion normalises to the identity.
#pragma once

#include <cmath>

#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Values/QuaternionMath.h"

namespace kinetra
{
inline float4 Mul4(const float4& a, const float4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

inline float4 Cross3(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

inline float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline float Dot3(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The shortest rotation that turns direction u into direction v:
// normalize(u x v, u.v + |u||v|). Opposite directions give the identity.
inline float4 ShortestArc(const float4& u, const float4& v)
{
    const float4 c = Cross3(u, v);
    return QuatNormalize({c.x, c.y, c.z, Dot3(u, v) + Length3(u) * Length3(v)});
}

// v + 2w(u x v) + 2u x (u x v), u the vector part of q; the w lane is 0.
inline float4 QuatRotate(const float4& q, const float4& v)
{
    const float4 u{q.x, q.y, q.z, 0};
    const float4 v3{v.x, v.y, v.z, 0};
    const float4 uv = Cross3(u, v3);
    const float4 uuv = Cross3(u, uv);
    return {v.x + 2 * (q.w * uv.x + uuv.x), v.y + 2 * (q.w * uv.y + uuv.y), v.z + 2 * (q.w * uv.z + uuv.z), 0};
}

// A rotation of `radians` about the unit axis (x, y, z).
inline float4 QuatFromAxisAngle(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return {x * s, y * s, z * s, std::cos(radians * 0.5f)};
}

inline xform IdentityX()
{
    return xform();
}

// Parent p, child c: t = p.t + rotate(p.q, p.s * c.t), q = p.q c.q, s = p.s * c.s.
inline xform ComposeX(const xform& p, const xform& c)
{
    xform r;
    const float4 rotated = QuatRotate(p.q, Mul4(p.s, c.t));
    r.t = {p.t.x + rotated.x, p.t.y + rotated.y, p.t.z + rotated.z, 0};
    r.q = QuatNormalize(QuatMul(p.q, c.q));
    r.s = Mul4(p.s, c.s);
    return r;
}

// inverse(a) . b on translation and rotation only: t = rotate(conj(a.q),
// b.t - a.t), q = conj(a.q) b.q, s = 1.
inline xform InverseMulX(const xform& a, const xform& b)
{
    xform r;
    const float4 conjugate = QuatConjugate(a.q);
    r.t = QuatRotate(conjugate, Sub4(b.t, a.t));
    r.q = QuatNormalize(QuatMul(conjugate, b.q));
    return r;
}

// The inverse of a's translation and rotation (scale 1).
inline xform InverseX(const xform& a)
{
    return InverseMulX(a, xform());
}

// t = w t, q = normalize(w q.xyz, q.w), s = 1.
inline xform WeightedX(const xform& x, float w)
{
    xform r;
    r.t = {x.t.x * w, x.t.y * w, x.t.z * w, 0};
    r.q = QuatNormalize({x.q.x * w, x.q.y * w, x.q.z * w, x.q.w});
    return r;
}

// Left and right exchanged: t.x, q.y and q.z negated.
inline xform MirrorX(const xform& x)
{
    xform r = x;
    r.t.x = -r.t.x;
    r.q.y = -r.q.y;
    r.q.z = -r.q.z;
    return r;
}
}
