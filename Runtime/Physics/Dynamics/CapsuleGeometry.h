// A capsule collider's geometry as the kit takes it: the radius and height
// scaled by its Transform, the length of the cylinder between its two end
// spheres, and its pose, turned so that its axis lies along the kit
// capsule's x axis. The cloth keeps its particles out of capsules by these.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Transform;

// Direction 0 = x, 1 = y, 2 = z.
struct CapsuleColliderGeometry
{
    Vector3f center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};

struct CapsuleScaledSize
{
    float radius = 0;
    float height = 0;
    float cylinderLength = 0;
};

// Radius by the larger scale across the axis, height by the scale along
// it, each at least 1e-5; the cylinder is what the end spheres leave of the
// height, at least 1e-5.
CapsuleScaledSize ScaleCapsule(const CapsuleColliderGeometry& capsule, const Vector3f& lossyScale);

struct CapsulePose
{
    Vector3f position;
    Quaternionf rotation;
};

// The Transform's point of the centre and its rotation turned by the axis.
CapsulePose CapsuleGlobalPose(const CapsuleColliderGeometry& capsule, const Transform& transform);
