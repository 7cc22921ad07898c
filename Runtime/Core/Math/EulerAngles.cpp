/*
 * Converts between three angles in radians and a quaternion for six axis orders. One direction
 * multiplies three single-axis quaternions; the other expands the quaternion to matrix entries,
 * takes the middle angle by arcsine and the outer two by atan2. The two switches must agree:
 * changing a product means changing the entries read for that order.
 */
#include "Runtime/Core/Math/EulerAngles.h"

#include "Runtime/Core/Math/MathConstants.h"

#include <cmath>

Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order)
{
    // A quaternion holds half angles: a turn of pi about X gives sin = 1 and cos = 0, so (1, 0, 0,
    // 0).
    const Quaternionf qX(std::sin(angles.x * 0.5f), 0.0f, 0.0f, std::cos(angles.x * 0.5f));
    const Quaternionf qY(0.0f, std::sin(angles.y * 0.5f), 0.0f, std::cos(angles.y * 0.5f));
    const Quaternionf qZ(0.0f, 0.0f, std::sin(angles.z * 0.5f), std::cos(angles.z * 0.5f));
    switch (order)
    {
    case kRotationOrderXYZ:
        // The rightmost factor acts first, so the order's name lists the axes as they are applied:
        // X, then Y, then Z.
        return MultiplyQuaternions3(qZ, qY, qX);
    case kRotationOrderXZY:
        return MultiplyQuaternions3(qY, qZ, qX);
    case kRotationOrderYZX:
        return MultiplyQuaternions3(qX, qZ, qY);
    case kRotationOrderYXZ:
        return MultiplyQuaternions3(qZ, qX, qY);
    case kRotationOrderZXY:
        return MultiplyQuaternions3(qY, qX, qZ);
    case kRotationOrderZYX:
        return MultiplyQuaternions3(qX, qY, qZ);
    default:
        return Quaternionf::identity();
    }
}

namespace
{
// The rotation matrix in its homogeneous form (no unit length assumed in the
// diagonal), entries named by row and column.
struct RotationEntries
{
    float m00, m01, m02, m10, m11, m12, m20, m21, m22;

    // A quaternion of other than unit length scales every entry by its squared length. That
    // cancels in atan2 but not in the arcsine, so QuaternionToEuler needs unit input.
    explicit RotationEntries(const Quaternionf& q)
    {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
        m00 = ww + xx - yy - zz;
        m11 = ww - xx + yy - zz;
        m22 = ww - xx - yy + zz;
        m01 = 2.0f * (q.x * q.y - q.w * q.z);
        m10 = 2.0f * (q.x * q.y + q.w * q.z);
        m02 = 2.0f * (q.x * q.z + q.w * q.y);
        m20 = 2.0f * (q.x * q.z - q.w * q.y);
        m12 = 2.0f * (q.y * q.z - q.w * q.x);
        m21 = 2.0f * (q.y * q.z + q.w * q.x);
    }
};

// Rounding can push a sine slightly beyond 1, where asin gives NaN.
float SafeAsin(float value)
{
    return float(std::asin(Clamp(double(value), -1.0, 1.0)));
}

// True for sines from about 0.999998, within roughly 0.12 degrees of a right angle.
bool IsGimbalLocked(float asinArgument)
{
    return 0.5f * std::fabs(asinArgument) >= 0.49999899f;
}

// Adds one turn to negative angles, but leaves tiny ones so that noise around zero does not jump
// to nearly a full turn.
float WrapAngle(float angle)
{
    if (angle < -0.0001f)
        return angle + k2PI;
    if (angle > 6.2830853f)
        return angle - k2PI;
    return angle;
}
} // namespace

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    const RotationEntries m(q);
    Vector3f e;
    switch (order)
    {
    case kRotationOrderXYZ:
    {
        const float s = -m.m20;
        e.y = SafeAsin(s);
        // At a right angle the outer axes coincide and only their combined angle is known, so the
        // first applied angle becomes 0 in all six orders. X = 30, Y = 90, Z = 50 degrees returns
        // as 0, 90, 20. Otherwise both atan2 arguments share the middle angle's positive cosine,
        // which cancels.
        if (IsGimbalLocked(s))
            e = Vector3f(0.0f, e.y, std::atan2(-m.m01, m.m11));
        else
            e = Vector3f(std::atan2(m.m21, m.m22), e.y, std::atan2(m.m10, m.m00));
        break;
    }
    case kRotationOrderXZY:
    {
        const float s = m.m10;
        e.z = SafeAsin(s);
        if (IsGimbalLocked(s))
            e = Vector3f(0.0f, std::atan2(m.m02, m.m22), e.z);
        else
            e = Vector3f(std::atan2(-m.m12, m.m11), std::atan2(-m.m20, m.m00), e.z);
        break;
    }
    case kRotationOrderYZX:
    {
        const float s = -m.m01;
        e.z = SafeAsin(s);
        if (IsGimbalLocked(s))
            e = Vector3f(std::atan2(-m.m12, m.m22), 0.0f, e.z);
        else
            e = Vector3f(std::atan2(m.m21, m.m11), std::atan2(m.m02, m.m00), e.z);
        break;
    }
    case kRotationOrderYXZ:
    {
        const float s = m.m21;
        e.x = SafeAsin(s);
        if (IsGimbalLocked(s))
            e = Vector3f(e.x, 0.0f, std::atan2(m.m10, m.m00));
        else
            e = Vector3f(e.x, std::atan2(-m.m20, m.m22), std::atan2(-m.m01, m.m11));
        break;
    }
    case kRotationOrderZXY:
    {
        const float s = -m.m12;
        e.x = SafeAsin(s);
        if (IsGimbalLocked(s))
            e = Vector3f(e.x, std::atan2(-m.m20, m.m00), 0.0f);
        else
            e = Vector3f(e.x, std::atan2(m.m02, m.m22), std::atan2(m.m10, m.m11));
        break;
    }
    case kRotationOrderZYX:
    {
        // The product is the reverse of XYZ, so the sine sits in the opposite corner with a
        // positive sign.
        const float s = m.m02;
        e.y = SafeAsin(s);
        if (IsGimbalLocked(s))
            e = Vector3f(std::atan2(m.m21, m.m11), e.y, 0.0f);
        else
            e = Vector3f(std::atan2(-m.m12, m.m22), e.y, std::atan2(-m.m01, m.m00));
        break;
    }
    default:
        return Vector3f();
    }
    // The middle angle is wrapped too: -30 degrees comes out as 330.
    return Vector3f(WrapAngle(e.x), WrapAngle(e.y), WrapAngle(e.z));
}
