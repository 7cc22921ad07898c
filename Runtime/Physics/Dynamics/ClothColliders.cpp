/*
 * Turns sphere and capsule colliders into the collision spheres a kit cloth understands, placed in
 * the root's frame. A capsule becomes two spheres, one for each end. Positions are computed in
 * world space first and then moved by the root's inverse rotation and position.
 */
#include "Runtime/Physics/Dynamics/ClothColliders.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"

namespace
{
constexpr float kMinimumRadius = 1e-5f;

// Resolves no ID, so a cloth left with this default gets no collision spheres.
class PlayerClothColliderResolver : public ClothColliderResolver
{
public:
    bool ResolveSphereCollider(int32_t, const Transform*&, SphereColliderGeometry&) const override { return false; }
    bool ResolveCapsuleCollider(int32_t, const Transform*&, CapsuleColliderGeometry&) const override { return false; }
};

// From the world into the root's frame, scale left out.
Vector3f IntoRootFrame(const Vector3f& world, const Transform* root)
{
    if (root == nullptr)
        return world;
    return RotateVectorByQuat(Inverse(root->GetRotation()), world - root->GetPosition());
}
} // namespace

const ClothColliderResolver& GetPlayerClothColliderResolver()
{
    static const PlayerClothColliderResolver resolver;
    return resolver;
}

physicskit::ClothSphere SphereColliderCollisionSphere(const SphereColliderGeometry& sphere, const Transform& transform,
                                                      const Transform* root)
{
    const Vector3f scale = transform.GetLossyScale();
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale (1, -3, 2)
    // becomes 1.5.
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return {ToKit(IntoRootFrame(transform.TransformPoint(sphere.center), root)),
            std::max(sphere.radius * largest, kMinimumRadius)};
}

void CapsuleColliderCollisionSpheres(const CapsuleColliderGeometry& capsule, const Transform& transform,
                                     const Transform* root, physicskit::ClothSphere ends[2])
{
    const CapsuleScaledSize size = ScaleCapsule(capsule, transform.GetLossyScale());
    const CapsulePose pose = CapsuleGlobalPose(capsule, transform);
    // The capsule's axis is x before rotation. A cylinderLength of 2 puts the ends 1 either side
    // of the centre, with end 0 on the negative side.
    const Vector3f half = RotateVectorByQuat(pose.rotation, Vector3f(size.cylinderLength * 0.5f, 0, 0));
    ends[0] = {ToKit(IntoRootFrame(pose.position - half, root)), size.radius};
    ends[1] = {ToKit(IntoRootFrame(pose.position + half, root)), size.radius};
}
