/*
 * Cooks meshes into collision bytes, makes kit meshes of those bytes, and answers what IPhysics
 * asks of bodies, colliders, gravity and cloth. ExtractCollisionData checks a mesh and welds its
 * points, CookMeshData applies a scale and calls the kit cooker, and CreateMeshFromBakedData hands
 * the bytes to the kit. The kit's physics and cooking objects are fetched at each use and may be
 * null, in which case nothing is made. One module object is published by InstallPhysicsModule and
 * withdrawn by RemovePhysicsModule, both run from the life-cycle callbacks registered here.
 */
#include "Runtime/Physics/Dynamics/PhysicsModule.h"

#include <map>
#include <string>
#include <tuple>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshTriangles.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ObjectUtilities.h"
#include "Runtime/Scripting/MessageArgumentHooks.h"
#include "Runtime/Physics/Dynamics/Cloth.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsBindings.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/SceneQueries.h"
#include "platform/physicskit/Physics.h"
#include "platform/physicskit/PhysicsKit.h"

namespace
{
// The topology value is the index into the table, so 2 gives "Quads"; a value below 0 or above 5
// gets the fallback text instead of reading outside the array.
const char* TopologyName(int topology)
{
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    return topology >= 0 && topology <= 5 ? kNames[topology] : "Unknown type";
}

// Where the mesh is used (the hierarchy of the MeshFilter it was made for),
// its asset path (none in the player) and its name.
std::string MeshDescription(const Mesh& mesh)
{
    // Filter ID 0 means no owner and skips the lookup. An owner that is not found also gives an
    // empty path, and the text then starts at the asset part: Mesh asset path "" Mesh name "Rock".
    Object* owner = mesh.GetOwnerFilter() != 0 ? FindInstanceIDInMap(mesh.GetOwnerFilter()) : nullptr;
    const std::string path = owner != nullptr ? FormatSceneHierarchyPath(owner) : std::string();
    const std::string asset = "Mesh asset path \"\"";
    return (path.empty() ? asset : path + ", " + asset) + " Mesh name \"" + mesh.GetName() + "\"";
}

void ReportMeshError(const Mesh& mesh, const std::string& message)
{
    ErrorStringObject(message + " " + MeshDescription(mesh), &mesh);
}

// The physics module's kit meshes are kit mesh objects of either kind.
void* ToHandle(physicskit::MeshObject* mesh)
{
    return static_cast<void*>(mesh);
}

// Handles cross IPhysics as void*, and a void* must be cast back to the type it was made from.
// ToHandle and this function both use MeshObject, so a convex or triangle mesh goes through
// AsMeshObject before it becomes a handle.
physicskit::MeshObject* FromHandle(void* mesh)
{
    return static_cast<physicskit::MeshObject*>(mesh);
}

class PhysicsModule : public IPhysics
{
public:
    // The result tells whether the component is a Rigidbody, not whether each value took hold:
    // without an actor the values are dropped, a rotation that is not of unit length is refused,
    // and velocity on frozen axes becomes zero.
    bool SetRigidbodyState(Kovex::Component& component, const RigidbodyState& state) override
    {
        Rigidbody* body = dynamic_cast<Rigidbody*>(&component);
        if (body == nullptr)
            return false;
        body->SetPosition(state.position);
        body->SetRotation(state.rotation);
        body->SetVelocity(state.velocity);
        body->SetAngularVelocity(state.angularVelocity);
        return true;
    }
    bool GetRigidbodyState(Kovex::Component& component, RigidbodyState& state) override
    {
        const Rigidbody* body = dynamic_cast<const Rigidbody*>(&component);
        if (body == nullptr)
            return false;
        state.position = body->GetPosition();
        state.rotation = body->GetRotation();
        state.velocity = body->GetVelocity();
        state.angularVelocity = body->GetAngularVelocity();
        return true;
    }
    Vector3f GetRigidbodyVelocity(Kovex::Component& rigidbody) override
    {
        const Rigidbody* body = dynamic_cast<const Rigidbody*>(&rigidbody);
        return body != nullptr ? body->GetVelocity() : Vector3f();
    }
    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager != nullptr ? manager->GetGravity() : Vector3f();
    }
    // No capsule collider class is registered in this player.
    void SetCapsuleColliderHeight(Kovex::Component&, float) override {}
    ZarvikObject* ConvertCollisionToScripting(const ContactRecord& record) override
    {
        return ::ConvertCollisionToScripting(record);
    }
    int32_t GetColliderMaterial(Kovex::Component& component) override
    {
        const Collider* collider = dynamic_cast<const Collider*>(&component);
        return collider != nullptr ? collider->GetMaterial().GetInstanceID() : 0;
    }
    int32_t GetMeshColliderMesh(Kovex::Component& component) override
    {
        const MeshCollider* collider = dynamic_cast<const MeshCollider*>(&component);
        return collider != nullptr ? collider->GetSharedMeshInstanceID() : 0;
    }
    // Cooks into a temporary buffer and hands it to the kit at once. The result is null when the
    // mesh cannot be cooked or physics is off; otherwise the kit mesh lives until it goes back
    // through a release method.
    void* CreateSharedMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int flags) override
    {
        std::vector<uint8_t> cooked;
        if (!CookMeshData(mesh, convex, matrix, flags, cooked))
            return nullptr;
        return CreateMeshFromBakedData(convex, cooked.data(), cooked.size());
    }
    // The cooker cooks for the given platform for this call only.
    void CookMesh(Mesh& mesh, bool convex, int targetPlatform, std::vector<uint8_t>& cooked) override
    {
        physicskit::Cooking* cooking = GetKitCooking();
        // The cooker is shared with CreateSharedMesh, so its parameters are copied before the
        // change and put back after success and failure alike; a return in between would leave
        // later meshes cooked for this platform.
        const physicskit::CookingParams saved =
            cooking != nullptr ? physicskit::GetCookingParams(*cooking) : physicskit::CookingParams();
        if (cooking != nullptr)
        {
            physicskit::CookingParams params = saved;
            params.targetPlatform = static_cast<physicskit::CookingPlatform>(targetPlatform);
            physicskit::SetCookingParams(*cooking, params);
        }
        if (!CookMeshData(mesh, convex, Matrix4x4f::identity, kCookNoScale, cooked))
        {
            // The method returns nothing, so an empty vector is the sign of failure; clear alone
            // would keep the capacity, hence shrink_to_fit.
            cooked.clear();
            cooked.shrink_to_fit();
        }
        if (cooking != nullptr)
            physicskit::SetCookingParams(*cooking, saved);
    }
    void UpdateSkinnedCloth(Cloth& cloth, uint8_t* positions, uint8_t* normals, uint32_t stride,
                            bool writeBack) override
    {
        cloth.UpdateSkinnedCloth(positions, normals, stride, writeBack);
    }
    void ReleaseMesh(void* mesh) override { physicskit::ReleaseMesh(FromHandle(mesh)); }
    void* CreateHeightField(const HeightFieldDescription& description) override
    {
        physicskit::Physics* physics = GetKitPhysics();
        if (physics == nullptr)
            return nullptr;
        const physicskit::HeightFieldDesc desc{description.rows, description.columns, description.samples};
        return ToHandle(physicskit::AsMeshObject(physicskit::CreateHeightField(*physics, desc)));
    }
    void ReleaseConvexMesh(void* mesh) override
    {
        physicskit::ReleaseConvexMesh(physicskit::AsConvexMesh(FromHandle(mesh)));
    }
    void ReleaseTriangleMesh(void* mesh) override
    {
        physicskit::ReleaseTriangleMesh(physicskit::AsTriangleMesh(FromHandle(mesh)));
    }
    void* CreateMeshFromBakedData(bool convex, const uint8_t* bytes, size_t byteCount) override
    {
        physicskit::Physics* physics = GetKitPhysics();
        if (physics == nullptr)
            return nullptr;
        physicskit::MeshObject* made =
            convex ? physicskit::AsMeshObject(physicskit::CreateConvexMesh(*physics, bytes, byteCount))
                   : physicskit::AsMeshObject(physicskit::CreateTriangleMesh(*physics, bytes, byteCount));
        return ToHandle(made);
    }
    void FreeBuffer(void* buffer) override { KOVEX_FREE(MemLabel::Default, buffer); }
};

// Owned here: null until InstallPhysicsModule runs and again after RemovePhysicsModule.
PhysicsModule* g_PhysicsModule = nullptr;

// Module creation publishes the physics module and the scene queries;
// clean-up takes them back.
void RegisterPhysicsModuleCallbacks(ModuleLifecycleCallbacks& block)
{
    block.create.Register(
        []
        {
            InstallPhysicsModule();
            InstallRaycastModule();
        });
    block.setup.Register([] {});
    block.cleanup.Register(
        []
        {
            RemoveRaycastModule();
            RemovePhysicsModule();
        });
}

ModuleRegistration s_PhysicsModuleRegistration(&RegisterPhysicsModuleCallbacks);
} // namespace

// Works in three passes: gather the triangles of the sub-meshes, weld the points, rewrite the
// indices. The outputs are cleared only once the sub-meshes are accepted, so an earlier failure
// leaves them untouched, while a bad index found later leaves them partly filled; use them only on
// true.
bool ExtractCollisionData(const Mesh& mesh, std::vector<float>& points, std::vector<uint16_t>& indices,
                          std::vector<uint16_t>* vertexRemap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        ReportMeshError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as "
                              "non-accessible.");
        return false;
    }
    std::vector<Vector3f> positions(vertexCount);
    mesh.GetVertices(positions.data());
    std::vector<uint16_t> raw;
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const uint16_t* list = mesh.GetSubMeshIndices16(s);
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        if (list == nullptr)
        {
            ReportMeshError(mesh,
                            FormatString("Failed getting triangles. Submesh %u has no indices.", unsigned(s)).c_str());
            return false;
        }
        if (subMesh.topology == kPrimitiveTriangles || subMesh.topology == kPrimitiveTriangleStrip)
        {
            AppendTriangleList<uint16_t, uint16_t>(list, subMesh.indexCount, subMesh.topology, raw);
            continue;
        }
        std::string message =
            FormatString("Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". "
                         "Please use either \"%s\" or \"%s\".",
                         unsigned(s), TopologyName(subMesh.topology), "TriangleStrip", "Triangles")
                .c_str();
        if (subMesh.topology == kPrimitiveQuads)
            message += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
        ReportMeshError(mesh, message);
        return false;
    }
    // Weld identical positions, the first occurrence kept.
    std::map<std::tuple<float, float, float>, uint16_t> first;
    // Maps a vertex number to its welded point number. With four vertices where vertex 3 lies on
    // vertex 0, remap is 0, 1, 2, 0, points holds nine floats, and the triangle 3, 2, 1 becomes 0,
    // 2, 1.
    std::vector<uint16_t> remap(vertexCount);
    points.clear();
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const auto key = std::make_tuple(positions[v].x, positions[v].y, positions[v].z);
        // emplace leaves an existing entry alone and returns it. The match is exact: 0.0 and -0.0
        // count as equal, but points a rounding error apart stay separate.
        auto [it, added] = first.emplace(key, uint16_t(points.size() / 3));
        if (added)
            points.insert(points.end(), {positions[v].x, positions[v].y, positions[v].z});
        remap[v] = it->second;
    }
    indices.clear();
    for (uint16_t index : raw)
    {
        // An index past the vertices would read outside remap; the mesh is refused here without a
        // message.
        if (index >= vertexCount)
            return false;
        indices.push_back(remap[index]);
    }
    if (vertexRemap != nullptr)
        *vertexRemap = std::move(remap);
    return true;
}

bool CookMeshData(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType, std::vector<uint8_t>& out)
{
    std::vector<float> points;
    std::vector<uint16_t> indices;
    // Indices are extracted for a convex hull too, although only its points are cooked, so a line
    // sub-mesh makes either kind fail.
    if (!ExtractCollisionData(mesh, points, indices))
        return false;
    // The matrix is baked into the points for any type other than kCookNoScale; a scale of 2 turns
    // the point (1, 0, 3) into (2, 0, 6).
    if (transformType != kCookNoScale)
        for (size_t i = 0; i + 2 < points.size(); i += 3)
        {
            const Vector3f p = matrix.MultiplyPoint3(Vector3f(points[i], points[i + 1], points[i + 2]));
            points[i] = p.x;
            points[i + 1] = p.y;
            points[i + 2] = p.z;
        }
    const physicskit::Cooking* cooking = GetKitCooking();
    if (cooking == nullptr)
        return false;
    const uint32_t pointCount = uint32_t(points.size() / 3);
    if (convex)
        return physicskit::CookConvexMesh(*cooking, points.data(), pointCount, out);
    // An odd number of negative scale axes mirrors the triangles and reverses their winding, which
    // the cooker learns from a flag: type 6 (2 | 4) gives true, type 2 gives false.
    return physicskit::CookTriangleMesh(*cooking, points.data(), pointCount, indices.data(),
                                        uint32_t(indices.size() / 3), (transformType & kCookOddNegativeScale) != 0,
                                        out);
}

void InstallPhysicsModule()
{
    if (g_PhysicsModule == nullptr)
        g_PhysicsModule = KOVEX_NEW(PhysicsModule, MemLabel::Physics)();
    SetIPhysics(g_PhysicsModule);
    // The hook looks the slot up at each call instead of holding the module. Its void pointer must
    // point to a ContactRecord.
    GetMessageArgumentHooks().collision = [](void* record) -> ScriptingObjectPtr
    {
        IPhysics* physics = GetIPhysics();
        return physics != nullptr ? physics->ConvertCollisionToScripting(*static_cast<const ContactRecord*>(record))
                                  : nullptr;
    };
}

void RemovePhysicsModule()
{
    // The slot is emptied only while it still holds this module, so another IPhysics put there
    // since stays. This comes before the delete, so that the slot does not point at a freed
    // object.
    if (GetIPhysics() == g_PhysicsModule)
        SetIPhysics(nullptr);
    KOVEX_DELETE(g_PhysicsModule, MemLabel::Physics);
    g_PhysicsModule = nullptr;
    GetMessageArgumentHooks().collision = nullptr;
}
