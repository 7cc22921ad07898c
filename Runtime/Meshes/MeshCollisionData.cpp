/*
 * Makes, hands out and drops the two physics meshes that a Mesh keeps, going through the physics
 * module's interface. A pointer is filled from baked bytes, by the usage flags or on the first
 * request, and later requests return the kept pointer. Each path that makes a mesh copes with an
 * absent physics module by making nothing.
 */
#include "Runtime/Meshes/MeshCollisionData.h"

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Meshes/Mesh.h"

void MeshCollisionData::MarkCollisionDataStale()
{
    // With neither mesh made, nothing can be out of date, so the flag stays as it is.
    if (sharedConvexMesh != nullptr || sharedTriangleMesh != nullptr)
        collisionDataStale = true;
}

void MeshCollisionData::ReleaseCollisionData()
{
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr)
    {
        if (sharedTriangleMesh != nullptr)
            physics->ReleaseTriangleMesh(sharedTriangleMesh);
        if (sharedConvexMesh != nullptr)
            physics->ReleaseConvexMesh(sharedConvexMesh);
    }
    // Cleared so that a second call releases nothing and a later request cooks afresh.
    sharedTriangleMesh = nullptr;
    sharedConvexMesh = nullptr;
}

namespace
{
void* Cook(Mesh& mesh, bool convex)
{
    IPhysics* physics = GetIPhysics();
    // A null result stays in the caller's pointer, so the next request tries again.
    return physics != nullptr ? physics->CreateSharedMesh(mesh, convex, Matrix4x4f(), 0) : nullptr;
}
}

void* Mesh::GetSharedTriangleMesh()
{
    if (m_CollisionData.sharedTriangleMesh == nullptr)
        m_CollisionData.sharedTriangleMesh = Cook(*this, false);
    return m_CollisionData.sharedTriangleMesh;
}

void* Mesh::GetSharedConvexMesh()
{
    if (m_CollisionData.sharedConvexMesh == nullptr)
        m_CollisionData.sharedConvexMesh = Cook(*this, true);
    return m_CollisionData.sharedConvexMesh;
}

void BakeRequestedCollisionData(Mesh& mesh)
{
    const int32_t flags = mesh.GetMeshUsageFlags();
    MeshCollisionData& data = mesh.GetCollisionData();
    // Flags of 6 ask for both kinds, 4 for the triangle mesh alone; a kind already present is not
    // cooked twice.
    if ((flags & kMeshBakeTriangleAfterLoad) && data.sharedTriangleMesh == nullptr)
        mesh.GetSharedTriangleMesh();
    if ((flags & kMeshBakeConvexAfterLoad) && data.sharedConvexMesh == nullptr)
        mesh.GetSharedConvexMesh();
}

void Mesh::CreateCollisionMeshesFromBakedData(const dynamic_array<uint8_t>& convex,
                                              const dynamic_array<uint8_t>& triangle)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (!convex.empty())
        m_CollisionData.sharedConvexMesh = physics->CreateMeshFromBakedData(true, convex.data(), convex.size());
    if (!triangle.empty())
        m_CollisionData.sharedTriangleMesh = physics->CreateMeshFromBakedData(false, triangle.data(), triangle.size());
}
