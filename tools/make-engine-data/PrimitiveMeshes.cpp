#include "tools/make-engine-data/PrimitiveMeshes.h"

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/BuiltinResourceManager.h"

namespace
{
Mesh* MakeQuadMesh()
{
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->SetName("Quad");
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float uvs[8] = {0, 0, 1, 1, 1, 0, 0, 1};
    // Clockwise as the camera sees the front, as the other built-in meshes wind.
    const uint32_t indices[6] = {0, 1, 2, 1, 0, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUv(0, uvs, 2, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0);
    return mesh;
}
} // namespace

void MakePrimitiveMeshes(std::vector<std::pair<int64_t, Object*>>& out)
{
    const RTTI* rtti = Object::ClassIDToRTTI(Mesh::kClassID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return;
    if (Mesh* quad = MakeQuadMesh())
        out.emplace_back(GetBuiltinResourceLocalID("Quad.fbx", Mesh::kClassID), quad);
}
