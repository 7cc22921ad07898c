// What the mesh tests share: the engine pieces they stand on (memory, the
// init registry, keywords, the object model with the mesh class), a
// recording device, meshes made and destroyed by the fixture, and a physics
// module that hands baked bytes back as its "meshes".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Meshes/Mesh.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

// The physics module of the tests: a baked "mesh" is a copy of its bytes,
// a cooked one records the convex flag; every release is logged.
class PassThroughPhysics : public IPhysics
{
public:
    struct KitMesh
    {
        bool convex = false;
        bool cooked = false;
        std::vector<uint8_t> bytes;
    };

    void* CreateSharedMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int flags) override;
    void* CreateMeshFromBakedData(bool convex, const uint8_t* bytes, size_t byteCount) override;
    void ReleaseTriangleMesh(void* mesh) override;
    void SetCapsuleColliderHeight(Kovex::Component&, float) override {}
    Vector3f GetRigidbodyVelocity(Kovex::Component&) override { return Vector3f(); }
    void ReleaseConvexMesh(void* mesh) override;

    bool failCooking = false;
    int cooked = 0;
    std::vector<std::string> releases;
};

class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Mesh* MakeMesh(const char* name = "");
    // A mesh of positions and one triangle sub-mesh.
    Mesh* MakeTriangles(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices);

    // One device for the whole run: the shared vertex formats keep the
    // declarations it made.
    static RecordingGfxDevice& SharedDevice();
    RecordingGfxDevice& device = SharedDevice();
    PassThroughPhysics physics;
    std::vector<Object*> made;
};
