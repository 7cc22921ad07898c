// The colliders a cloth keeps its particles out of, named by instance ID in
// the cloth's lists: sphere colliders (one collision sphere each) and
// capsule colliders (two spheres joined into a capsule). An ID is looked up
// through a resolver; one that names no collider of the kind asked for is
// skipped. No sphere or capsule collider class is registered in this
// player, so its own resolver finds none.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Dynamics/CapsuleGeometry.h"
#include "platform/physicskit/Cloth.h"

class Transform;

struct SphereColliderGeometry
{
    Vector3f center;
    float radius = 0.5f;
};

class ClothColliderResolver
{
public:
    virtual ~ClothColliderResolver() = default;
    // False when the ID names no sphere collider; else its Transform and geometry.
    virtual bool ResolveSphereCollider(int32_t instanceID, const Transform*& transform,
                                       SphereColliderGeometry& sphere) const = 0;
    virtual bool ResolveCapsuleCollider(int32_t instanceID, const Transform*& transform,
                                        CapsuleColliderGeometry& capsule) const = 0;
};

// The player's: no ID names a sphere or capsule collider.
const ClothColliderResolver& GetPlayerClothColliderResolver();

// Collision spheres in the frame of `root` (its position and rotation; the
// world when null).
physicskit::ClothSphere SphereColliderCollisionSphere(const SphereColliderGeometry& sphere, const Transform& transform,
                                                      const Transform* root);
// The capsule's two end spheres, at minus and plus half its cylinder along its axis.
void CapsuleColliderCollisionSpheres(const CapsuleColliderGeometry& capsule, const Transform& transform,
                                     const Transform* root, physicskit::ClothSphere ends[2]);
