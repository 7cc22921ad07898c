// Euler angles (radians about x, y and z) in the six rotation orders. The
// order names the axes in the order they are applied: kRotationOrderZXY turns
// about z first, then x, then y.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

enum RotationOrder
{
    kRotationOrderXYZ = 0,
    kRotationOrderXZY = 1,
    kRotationOrderYZX = 2,
    kRotationOrderYXZ = 3,
    kRotationOrderZXY = 4,
    kRotationOrderZYX = 5,
    kRotationOrderCount = 6,
};

Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order);

// Angles in [0, 2 pi) (give or take 0.0001) that EulerToQuaternion turns back
// into the same rotation. Near gimbal lock the first-applied angle is 0 and the
// last-applied one takes the rest. order must be 0 to 5.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);
