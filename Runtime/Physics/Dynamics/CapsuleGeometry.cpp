/*
 * Turns a collider's settings and its Transform into the size and pose of a capsule lying along x,
 * limiting direction to 0..2 in both.
 */
#include "Runtime/Physics/Dynamics/CapsuleGeometry.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr float kMinimumSize = 1e-5f;

float Component(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
} // namespace

CapsuleScaledSize ScaleCapsule(const CapsuleColliderGeometry& capsule, const Vector3f& lossyScale)
{
    // With radius 0.5, height 2, direction 1 and scale (1, 2, 3), radius is 1.5, height 4 and the
    // cylinder 1. Scale (3, 1, 1) would give -1, hence the lower limit.
    const int axis = std::clamp(capsule.direction, 0, 2);
    float across = 0.0f;
    for (int other = 0; other < 3; ++other)
        if (other != axis)
            across = std::max(across, std::fabs(Component(lossyScale, other)));
    CapsuleScaledSize size;
    size.radius = std::max(capsule.radius * across, kMinimumSize);
    size.height = std::max(std::fabs(capsule.height * Component(lossyScale, axis)), kMinimumSize);
    size.cylinderLength = size.height - 2.0f * size.radius;
    if (size.cylinderLength < kMinimumSize)
        size.cylinderLength = kMinimumSize;
    return size;
}

CapsulePose CapsuleGlobalPose(const CapsuleColliderGeometry& capsule, const Transform& transform)
{
    // The kit's capsule lies along x.
    static const Quaternionf kAxisRotations[3] = {
        Quaternionf(0, 0, 0, 1),
        Quaternionf(0, 0, -0.70710677f, 0.70710677f),
        Quaternionf(0, 0.70710677f, 0, 0.70710677f),
    };
    const int axis = std::clamp(capsule.direction, 0, 2);
    // The axis turn is on the right, so it applies before the Transform's rotation. It takes x to
    // -y or -z, which is equivalent for a symmetric capsule.
    return {transform.TransformPoint(capsule.center), transform.GetRotation() * kAxisRotations[axis]};
}
