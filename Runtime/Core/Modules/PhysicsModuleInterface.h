// What the engine asks of the 3D physics module through its slot
// (GetIPhysics). Declared here, below every caller, because meshes (below
// physics) make and release the physics kit's meshes through it; the
// physics module publishes its implementation at start-up. Physics-kit
// meshes are opaque to callers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Mesh;
namespace Kovex
{
class Component;
}
class Matrix4x4f;

// What the legacy networking synchronises of an observed rigidbody.
struct RigidbodyNetworkState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // A cooked convex or triangle mesh of the physics kit; null on failure.
    virtual void* CreateSharedMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int flags) = 0;
    // A physics-kit mesh read from baked bytes: convex when the flag is set.
    virtual void* CreateMeshFromBakedData(bool convex, const uint8_t* bytes, size_t byteCount) = 0;
    virtual void ReleaseTriangleMesh(void* mesh) = 0;
    virtual void ReleaseConvexMesh(void* mesh) = 0;
    // The body's linear velocity; audio sources on a simulated GameObject
    // move with it rather than with their frame-to-frame position change.
    virtual Vector3f GetRigidbodyVelocity(Kovex::Component& rigidbody) = 0;
    // Primitive creation sets a capsule collider's height through here.
    virtual void SetCapsuleColliderHeight(Kovex::Component& capsuleCollider, float height) = 0;
    // A network view's observed rigidbody: its pose and velocities, read
    // and given back; false, and nothing changed, for another component.
    virtual bool GetRigidbodyNetworkState(Kovex::Component&, RigidbodyNetworkState&) { return false; }
    virtual bool SetRigidbodyNetworkState(Kovex::Component&, const RigidbodyNetworkState&) { return false; }
};
