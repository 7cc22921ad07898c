// The physics kit's convex and triangle meshes a mesh keeps for the mesh
// colliders that share them: made through the physics module (from baked
// bytes when the mesh is read, right after loading when its usage flags ask,
// or on the first request), marked stale when the geometry changes, and
// released with the mesh.
#pragma once

class Mesh;

struct MeshCollisionData
{
    void* sharedConvexMesh = nullptr;
    void* sharedTriangleMesh = nullptr;
    bool collisionDataStale = false;

    void MarkCollisionDataStale();
    void ReleaseCollisionData();
};

// On the loading thread right after the mesh was read.
void BakeRequestedCollisionData(Mesh& mesh);
