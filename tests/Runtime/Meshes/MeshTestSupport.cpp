/*
 * Starts the engine pieces the mesh tests need and gives each test a device, a physics module and
 * meshes that are destroyed afterwards. The environment is registered while static objects are
 * initialised, so GoogleTest runs it around the whole test program and also owns it. Physics
 * meshes travel as void pointers, and both kinds are KitMesh objects that the release calls
 * delete.
 */
#include "tests/Runtime/Meshes/MeshTestSupport.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const g_MeshEnvironment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment(kInitCallbacks | kShaderKeywordMap, &RegisterMeshClasses));
}

void* PassThroughPhysics::CreateSharedMesh(Mesh&, bool convex, const Matrix4x4f&, int)
{
    if (failCooking)
        return nullptr;
    // Counted after the failure check, so cooked holds successful cooks alone; meshes made from
    // baked data do not touch it.
    ++cooked;
    KitMesh* made = new KitMesh;
    made->convex = convex;
    made->cooked = true;
    return made;
}

void* PassThroughPhysics::CreateMeshFromBakedData(bool convex, const uint8_t* bytes, size_t byteCount)
{
    KitMesh* made = new KitMesh;
    made->convex = convex;
    made->bytes.assign(bytes, bytes + byteCount);
    return made;
}

void PassThroughPhysics::ReleaseTriangleMesh(void* mesh)
{
    releases.push_back("triangle");
    delete static_cast<KitMesh*>(mesh);
}

void PassThroughPhysics::ReleaseConvexMesh(void* mesh)
{
    releases.push_back("convex");
    delete static_cast<KitMesh*>(mesh);
}

RecordingGfxDevice& MeshTest::SharedDevice()
{
    static RecordingGfxDevice* device = new RecordingGfxDevice();
    return *device;
}

void MeshTest::SetUp()
{
    // The device outlives each test, so what an earlier test recorded is dropped first.
    device.ClearCalls();
    device.ClearDraws();
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    SetIPhysics(&physics);
}

void MeshTest::TearDown()
{
    // Objects go first, while the physics module and the device are still installed for whatever
    // their destruction calls.
    for (Object* object : made)
        DestroySingleObject(object);
    SetIPhysics(nullptr);
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
}

Mesh* MeshTest::MakeMesh(const char* name)
{
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    mesh->SetName(name);
    made.push_back(mesh);
    return mesh;
}

Mesh* MeshTest::MakeTriangles(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices)
{
    Mesh* mesh = MakeMesh();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}
