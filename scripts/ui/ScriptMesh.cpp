/*
 * Copies a mesh between managed arrays and native vectors, one stream at a time. ReadScriptMesh
 * and WriteScriptMesh handle the same streams, so a mesh can be read, changed and written back.
 */
#include "scripts/ui/ScriptMesh.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine::UI
{
namespace
{
// Elements are stored as raw T, so the element class passed in must be the managed type with T's
// layout.
template <class T>
ZarvikArray* ArrayOf(ZarvikClass* element, const std::vector<T>& values)
{
    ZarvikArray* array = zarvik_array_new(element, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        zarvik::ArrayAt<T>(array, int64_t(i)) = values[i];
    return array;
}

template <class T>
std::vector<T> ValuesOf(ZarvikArray* array)
{
    std::vector<T> values;
    // A null array counts as empty, so a missing stream becomes an empty vector.
    const int32_t count = array != nullptr ? zarvik_array_length32(array) : 0;
    values.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        values.push_back(zarvik::ArrayAt<T>(array, i));
    return values;
}
}

MeshStreams ReadScriptMesh(Mesh* mesh)
{
    MeshStreams streams;
    streams.vertices = ValuesOf<Vector3>(Mesh_get_vertices(mesh, nullptr));
    streams.colors = ValuesOf<Color32>(Mesh_get_colors32(mesh, nullptr));
    streams.uv0 = ValuesOf<Vector2>(Mesh_get_uv(mesh, nullptr));
    streams.uv1 = ValuesOf<Vector2>(Mesh_get_uv2(mesh, nullptr));
    streams.normals = ValuesOf<Vector3>(Mesh_get_normals(mesh, nullptr));
    streams.tangents = ValuesOf<Vector4>(Mesh_get_tangents(mesh, nullptr));
    // Indices come from submesh 0 alone; those of further submeshes do not reach the streams.
    streams.triangles = ValuesOf<int32_t>(Mesh_GetIndices(mesh, 0, nullptr));
    return streams;
}

void WriteScriptMesh(Mesh* mesh, const MeshStreams& streams)
{
    // Cleared first, so that old indices never point past a shorter new vertex array. Vertices
    // then go in before the other streams, and triangles after them all.
    Mesh_Clear(mesh, nullptr);
    Mesh_set_vertices(mesh, ArrayOf(Vector3::zarvik_class, streams.vertices), nullptr);
    Mesh_set_colors32(mesh, ArrayOf(Color32::zarvik_class, streams.colors), nullptr);
    Mesh_set_uv(mesh, ArrayOf(Vector2::zarvik_class, streams.uv0), nullptr);
    Vector2List* uv1 = NewVector2List();
    for (const Vector2& uv : streams.uv1)
        Vector2List_Add(uv1, uv);
    Mesh_SetUVs(mesh, 1, uv1, nullptr);
    Mesh_set_normals(mesh, ArrayOf(Vector3::zarvik_class, streams.normals), nullptr);
    Mesh_set_tangents(mesh, ArrayOf(Vector4::zarvik_class, streams.tangents), nullptr);
    Mesh_set_triangles(mesh, ArrayOf(zarvik::corlib().int32, streams.triangles), nullptr);
    Mesh_RecalculateBounds(mesh, nullptr);
}
}
