// Engine vectors and quaternions to the physics kit's and back.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "platform/physicskit/PhysicsKit.h"

inline physicskit::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
inline physicskit::Quat ToKit(const Quaternionf& q)
{
    // The braces fill the kit's quaternion by position, w last. FromKit passes the same order, so
    // identity (0, 0, 0, 1) survives a round trip.
    return {q.x, q.y, q.z, q.w};
}
inline Vector3f FromKit(const physicskit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline Quaternionf FromKit(const physicskit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
inline physicskit::Pose ToKitPose(const Vector3f& p, const Quaternionf& q)
{
    // Neither part is normalised here; q goes over as given.
    return {ToKit(p), ToKit(q)};
}
