#include "Runtime/Kinetra/Skeleton/JointMuscles.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Motion/RootMotionFrame.h"

namespace kinetra
{
namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kMaxHalfAngle = 1.5707954f;

// The limit on the muscle's side scales it: -v L- or v L+ for the usual
// signs, v itself for a limit of the unusual sign, 0 for a zero limit.
// Written as selects: muscle signs are not predictable.
inline float MuscleToAngle(float v, float lower, float upper)
{
    const float low = lower < 0 ? -lower : (lower > 0 ? 1.0f : 0.0f);
    const float high = upper > 0 ? upper : (upper < 0 ? 1.0f : 0.0f);
    return v * (v < 0 ? low : high);
}

float AngleToMuscle(float a, float lower, float upper)
{
    if (a < 0)
        return lower < 0 ? -a / lower : lower > 0 ? a : 0;
    return upper > 0 ? a / upper : upper < 0 ? a : 0;
}

// Into [-pi, pi) with the sign kept.
float WrapAngle(float a)
{
    const float magnitude = std::fabs(a) + kPi;
    const float wrapped = magnitude - kTwoPi * std::trunc(magnitude / kTwoPi) - kPi;
    return std::copysign(1.0f, a) * wrapped;
}

inline void HalfAngleSineCosine(float a, float& sine, float& cosine)
{
    // Angles inside [-pi, pi) need no wrap (the common case).
    const float wrapped = a >= -kPi && a < kPi ? a : WrapAngle(a);
    const float h = std::clamp(wrapped * 0.5f, -kMaxHalfAngle, kMaxHalfAngle);
    // |f| <= 0.25: the quarter-turn polynomial needs no reduction.
    const float f = h * (1 / kTwoPi);
    sine = SinQuarterTurns(f);
    cosine = SinQuarterTurns(0.25f - std::fabs(f));
}

float SignOf(float value)
{
    return std::signbit(value) ? -1.0f : 1.0f;
}

float SafeW(float w)
{
    return w == 0 ? 0.000001f : w;
}

// atan2 as the Euler split computes it: r (0.97056276 - 0.18951416 r^2) on
// the smaller over the larger magnitude, folded into the right octant.
float ApproxAtan2(float p, float q)
{
    const float ap = std::fabs(p), aq = std::fabs(q);
    const float r = std::min(ap, aq) / std::max(std::max(ap, aq), 1.1754944e-38f);
    float g = r * (0.97056276f - 0.18951416f * r * r);
    if (ap > aq)
        g = kPi / 2 - g;
    if (q < 0)
        g = kPi - g;
    return std::copysign(g, p);
}

float4 EulerToQuat(float ax, float ay, float az)
{
    const float4 qx = QuatFromAxisAngle(1, 0, 0, ax);
    const float4 qy = QuatFromAxisAngle(0, 1, 0, ay);
    const float4 qz = QuatFromAxisAngle(0, 0, 1, az);
    return QuatMul(qz, QuatMul(qy, qx));
}

// Angles (ax, ay, az) with m = Rz(az) Ry(ay) Rx(ax).
float4 QuatToEuler(const float4& m)
{
    const float x = m.x, y = m.y, z = m.z, w = m.w;
    const float s = 2 * (x * z - y * w);
    if (s * s < 0.99999595f)
        return {ApproxAtan2(2 * (x * w + y * z), w * w - x * x - y * y + z * z), -SignedFastAsin(s),
                ApproxAtan2(2 * (z * w + x * y), w * w + x * x - y * y - z * z), 0};
    // Near +-90 degrees on y: no x angle, z takes what remains.
    const float ay = -std::asin(std::clamp(s, -1.0f, 1.0f));
    const float4 rest = QuatMul(m, QuatConjugate(QuatFromAxisAngle(0, 1, 0, ay)));
    return {0, ay, 2 * std::atan2(rest.z, rest.w), 0};
}
}

float HalfAngleTangent(float a)
{
    float sine, cosine;
    HalfAngleSineCosine(a, sine, cosine);
    return sine / cosine;
}

float SignedFastAsin(float s)
{
    return std::copysign(FastAsin(std::min(std::fabs(s), 1.0f)), s);
}

const Axes* NodeAxes(const Skeleton& skeleton, int32_t node)
{
    if (node < 0 || uint32_t(node) >= skeleton.m_NodeCount)
        return nullptr;
    const int32_t index = skeleton.m_Nodes.Get()[node].m_AxesIndex;
    if (index < 0 || uint32_t(index) >= skeleton.m_AxesCount)
        return nullptr;
    return skeleton.m_JointAxes.Get() + index;
}

float4 MusclesToRotation(const Axes* axes, const float4& muscles)
{
    if (axes == nullptr)
        return QuatNormalize({muscles.x, muscles.y, muscles.z, 1});
    const float4& lower = axes->m_LimitMin;
    const float4& upper = axes->m_LimitMax;
    const float angles[3] = {MuscleToAngle(muscles.x, lower.x, upper.x), MuscleToAngle(muscles.y, lower.y, upper.y),
                             MuscleToAngle(muscles.z, lower.z, upper.z)};
    float4 m;
    if (axes->m_Type == 3)
        m = EulerToQuat(angles[0], angles[1], angles[2]);
    else
    {
        // The tangents t = s / c with the cosines multiplied through (c > 0,
        // so the direction is the same and the normalisation below takes
        // the scale): type 0 (tx, ty, tz, 1), type 1 (tx, ty + tz tx,
        // tz - ty tx, 1), type 2 (tx, ty - tz tx, tz + ty tx, 1).
        float sx, cx, sy, cy, sz, cz;
        HalfAngleSineCosine(angles[0], sx, cx);
        HalfAngleSineCosine(angles[1], sy, cy);
        HalfAngleSineCosine(angles[2], sz, cz);
        sx *= SignOf(axes->m_Sign.x);
        sy *= SignOf(axes->m_Sign.y);
        sz *= SignOf(axes->m_Sign.z);
        const float x = sx * cy * cz, y = cx * sy * cz, z = cx * cy * sz, w = cx * cy * cz;
        if (axes->m_Type == 1)
            m = {x, y + sx * cy * sz, z - sx * sy * cz, w};
        else if (axes->m_Type == 2)
            m = {x, y - sx * cy * sz, z + sx * sy * cz, w};
        else
            m = {x, y, z, w};
    }
    return QuatNormalize(QuatMul(QuatMul(axes->m_PreRotation, m), QuatConjugate(axes->m_PostRotation)));
}

float4 RotationToMuscles(const Axes* axes, const float4& r)
{
    if (axes == nullptr)
    {
        const float w = SafeW(r.w);
        return {r.x / w, r.y / w, r.z / w, 0};
    }
    const float4 m = QuatNormalize(QuatMul(QuatMul(QuatConjugate(axes->m_PreRotation), r), axes->m_PostRotation));
    float angles[3];
    if (axes->m_Type == 3)
    {
        const float4 euler = QuatToEuler(m);
        angles[0] = euler.x;
        angles[1] = euler.y;
        angles[2] = euler.z;
    }
    else
    {
        const float w = SafeW(m.w);
        float t[3] = {m.x / w, m.y / w, m.z / w};
        const float twist = 1 + t[0] * t[0];
        if (axes->m_Type == 1)
        {
            const float y = (t[1] - t[2] * t[0]) / twist, z = (t[2] + t[1] * t[0]) / twist;
            t[1] = y;
            t[2] = z;
        }
        else if (axes->m_Type == 2)
        {
            const float y = (t[1] + t[2] * t[0]) / twist, z = (t[2] - t[1] * t[0]) / twist;
            t[1] = y;
            t[2] = z;
        }
        angles[0] = SignOf(axes->m_Sign.x) * 2 * std::atan(t[0]);
        angles[1] = SignOf(axes->m_Sign.y) * 2 * std::atan(t[1]);
        angles[2] = SignOf(axes->m_Sign.z) * 2 * std::atan(t[2]);
    }
    float4 muscles;
    muscles.x = AngleToMuscle(angles[0], axes->m_LimitMin.x, axes->m_LimitMax.x);
    muscles.y = AngleToMuscle(angles[1], axes->m_LimitMin.y, axes->m_LimitMax.y);
    muscles.z = AngleToMuscle(angles[2], axes->m_LimitMin.z, axes->m_LimitMax.z);
    return muscles;
}

void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node)
{
    pose.m_Transforms.Get()[node].q = MusclesToRotation(NodeAxes(skeleton, node), muscles);
}

float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    return RotationToMuscles(NodeAxes(skeleton, node), pose.m_Transforms.Get()[node].q);
}

void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const float4 unitX{1, 0, 0, 0};
    const float4 u = QuatRotate(QuatMul(rotation, axes->m_PostRotation), unitX);
    const float4 v = QuatRotate(QuatMul(reference, axes->m_PostRotation), unitX);
    rotation = QuatNormalize(QuatMul(ShortestArc(u, v), rotation));
}
}
