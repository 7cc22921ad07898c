// What the engine asks of the 3D physics module through its slot
// (GetIPhysics). Declared here, below every caller, because meshes (below
// physics) make and release the physics kit's meshes through it; the
// physics module publishes its implementation at start-up. Physics-kit
// meshes are opaque to callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Mesh;
class Cloth;
struct ContactRecord;
struct ZarvikObject;
namespace Kovex
{
class Component;
}
class Matrix4x4f;

// A rigidbody's pose and velocities, as network state synchronisation reads
// and gives them back.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// A grid of 16-bit height samples for a kit height field, row by row. Its
// fields are the physics kit's own height-field form (the grid alone: the
// scales belong to the shape that uses it).
struct HeightFieldDescription
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    const int16_t* samples = nullptr; // rows x columns
};

// The mesh, velocity and capsule operations are what every stand-in for the
// module must give; the others answer neutrally unless overridden.
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // Sets the position, rotation, velocity and angular velocity in that
    // order, through the body's own setters; reads them back. False, and
    // nothing changed, for a component that is not a Rigidbody.
    virtual bool SetRigidbodyState(Kovex::Component&, const RigidbodyState&) { return false; }
    virtual bool GetRigidbodyState(Kovex::Component&, RigidbodyState&) { return false; }
    // The body's linear velocity; audio sources on a simulated GameObject
    // move with it rather than with their frame-to-frame position change.
    virtual Vector3f GetRigidbodyVelocity(Kovex::Component& rigidbody) = 0;
    // The physics manager's gravity.
    virtual Vector3f GetGravity() { return Vector3f(); }
    // Primitive creation sets a capsule collider's height through here.
    virtual void SetCapsuleColliderHeight(Kovex::Component& capsuleCollider, float height) = 0;
    // The managed Collision of a queued contact record.
    virtual ZarvikObject* ConvertCollisionToScripting(const ContactRecord&) { return nullptr; }
    // The instance IDs of a collider's material and a mesh collider's mesh
    // (0 for none, or for a component of another class).
    virtual int32_t GetColliderMaterial(Kovex::Component&) { return 0; }
    virtual int32_t GetMeshColliderMesh(Kovex::Component&) { return 0; }
    // A cooked convex or triangle mesh of the physics kit; null on failure.
    virtual void* CreateSharedMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int flags) = 0;
    // The mesh's cooked bytes for a target platform; empty on failure.
    virtual void CookMesh(Mesh&, bool /*convex*/, int /*targetPlatform*/, std::vector<uint8_t>& cooked)
    {
        cooked.clear();
    }
    // Skinned positions (and normals, may be null) at `stride` bytes per
    // vertex for a cloth to follow; the simulated vertices are written back
    // into them at once when asked, else at the cloth step.
    virtual void UpdateSkinnedCloth(Cloth&, uint8_t* /*positions*/, uint8_t* /*normals*/, uint32_t /*stride*/,
                                    bool /*writeBack*/)
    {
    }
    // Releases a kit mesh of either kind.
    virtual void ReleaseMesh(void*) {}
    // A kit height field from a description, released through ReleaseMesh;
    // null when the description makes no grid.
    virtual void* CreateHeightField(const HeightFieldDescription&) { return nullptr; }
    virtual void ReleaseConvexMesh(void* mesh) = 0;
    virtual void ReleaseTriangleMesh(void* mesh) = 0;
    // A physics-kit mesh read from baked bytes: convex when the flag is set.
    virtual void* CreateMeshFromBakedData(bool convex, const uint8_t* bytes, size_t byteCount) = 0;
    // Frees a block of the default allocator; null does nothing.
    virtual void FreeBuffer(void*) {}
};
