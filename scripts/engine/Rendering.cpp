#include "scripts/engine/Rendering.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define MESH_KEY(name, args) "KovexEngine.Mesh::" name "(" args ")"
using GetArray = ZarvikArray* (*)(Mesh*);
using SetArray = void (*)(Mesh*, ZarvikArray*);
using SetList = void (*)(Mesh*, ZarvikObject*);
KOVEX_ICALL(kMeshCreate, MESH_KEY("Internal_Create", "KovexEngine.Mesh"), void (*)(Mesh*));
KOVEX_ICALL(kMeshClear, MESH_KEY("Clear", "System.Boolean"), void (*)(Mesh*, bool));
KOVEX_ICALL(kGetVertices, MESH_KEY("get_vertices", ""), GetArray);
KOVEX_ICALL(kSetVertices, MESH_KEY("set_vertices", "KovexEngine.Vector3[]"), SetArray);
KOVEX_ICALL(kSetVerticesList, MESH_KEY("SetVerticesInternal", "System.Object"), SetList);
KOVEX_ICALL(kGetNormals, MESH_KEY("get_normals", ""), GetArray);
KOVEX_ICALL(kSetNormals, MESH_KEY("set_normals", "KovexEngine.Vector3[]"), SetArray);
KOVEX_ICALL(kSetNormalsList, MESH_KEY("SetNormalsInternal", "System.Object"), SetList);
KOVEX_ICALL(kGetTangents, MESH_KEY("get_tangents", ""), GetArray);
KOVEX_ICALL(kSetTangents, MESH_KEY("set_tangents", "KovexEngine.Vector4[]"), SetArray);
KOVEX_ICALL(kSetTangentsList, MESH_KEY("SetTangentsInternal", "System.Object"), SetList);
KOVEX_ICALL(kGetUv, MESH_KEY("get_uv", ""), GetArray);
KOVEX_ICALL(kSetUv, MESH_KEY("set_uv", "KovexEngine.Vector2[]"), SetArray);
KOVEX_ICALL(kGetUv2, MESH_KEY("get_uv2", ""), GetArray);
KOVEX_ICALL(kExtractListData, MESH_KEY("ExtractListData", "System.Object"), ZarvikArray* (*)(ZarvikObject*));
KOVEX_ICALL(kSetUVsInternal, MESH_KEY("SetUVsInternal", "System.Array,System.Int32,System.Int32,System.Int32"),
            void (*)(Mesh*, ZarvikArray*, int32_t, int32_t, int32_t));
KOVEX_ICALL(kGetBounds, MESH_KEY("INTERNAL_get_bounds", "KovexEngine.Bounds&"), void (*)(Mesh*, Bounds*));
KOVEX_ICALL(kGetColors32, MESH_KEY("get_colors32", ""), GetArray);
KOVEX_ICALL(kSetColors32, MESH_KEY("set_colors32", "KovexEngine.Color32[]"), SetArray);
KOVEX_ICALL(kSetColorsList, MESH_KEY("SetColors32Internal", "System.Object"), SetList);
KOVEX_ICALL(kRecalculateBounds, MESH_KEY("RecalculateBounds", ""), void (*)(Mesh*));
KOVEX_ICALL(kRecalculateNormals, MESH_KEY("RecalculateNormals", ""), void (*)(Mesh*));
KOVEX_ICALL(kGetTriangles, MESH_KEY("get_triangles", ""), GetArray);
KOVEX_ICALL(kSetTriangles, MESH_KEY("set_triangles", "System.Int32[]"), SetArray);
KOVEX_ICALL(kSetTrianglesList, MESH_KEY("SetTrianglesInternal", "System.Object,System.Int32"),
            void (*)(Mesh*, ZarvikObject*, int32_t));
KOVEX_ICALL(kGetIndices, MESH_KEY("GetIndices", "System.Int32"), ZarvikArray* (*)(Mesh*, int32_t));
KOVEX_ICALL(kGetVertexCount, MESH_KEY("get_vertexCount", ""), int32_t (*)(Mesh*));
KOVEX_ICALL(kMarkDynamic, MESH_KEY("MarkDynamic", ""), void (*)(Mesh*));
#undef MESH_KEY

// The two fixed names, as the metadata's string literals.
ZarvikString* Literal(const char* text)
{
    return zarvik_string_new(text);
}
}

#include "scripts/engine/Material.bindings.inc"
#include "scripts/engine/MeshFilter.bindings.inc"
#include "scripts/engine/Renderer.bindings.inc"
#include "scripts/engine/Shader.bindings.inc"

void MeshFilter_ctor(MeshFilter*, const ZarvikMethod*) {}
void Renderer_ctor(Renderer*, const ZarvikMethod*) {}
void Shader_ctor(Shader*, const ZarvikMethod*) {}

// List<Vector2>: items, size, version, grown by doubling from 4.
Vector2List* NewVector2List()
{
    auto* list = reinterpret_cast<Vector2List*>(zarvik_object_new(Vector2List::zarvik_class));
    list->_items = zarvik_array_new(Vector2::zarvik_class, 0);
    return list;
}

void Vector2List_Add(Vector2List* self, Vector2 item, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    const int32_t capacity = zarvik_array_length32(self->_items);
    if (self->_size == capacity)
    {
        const int32_t grown = capacity == 0 ? 4 : capacity * 2;
        ZarvikArray* larger = zarvik_array_new(Vector2::zarvik_class, uintptr_t(grown));
        for (int32_t i = 0; i < self->_size; ++i)
            reinterpret_cast<Vector2*>(zarvik_array_data(larger))[i] =
                reinterpret_cast<Vector2*>(zarvik_array_data(self->_items))[i];
        self->_items = larger;
    }
    reinterpret_cast<Vector2*>(zarvik_array_data(self->_items))[self->_size++] = item;
    ++self->_version;
}

int32_t Vector2List_get_Count(Vector2List* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->_size;
}

void Vector2List_ctor(Vector2List* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->_items = zarvik_array_new(Vector2::zarvik_class, 0);
}

// Mesh
void Mesh_ctor(Mesh* self, const ZarvikMethod*)
{
    kMeshCreate.Get()(self);
}
void Mesh_Clear(Mesh* self, const ZarvikMethod*)
{
    kMeshClear.Get()(self, true);
}
void Mesh_ClearKeeping(Mesh* self, bool keepVertexLayout, const ZarvikMethod*)
{
    kMeshClear.Get()(self, keepVertexLayout);
}
ZarvikArray* Mesh_get_vertices(Mesh* self, const ZarvikMethod*)
{
    return kGetVertices.Get()(self);
}
void Mesh_set_vertices(Mesh* self, ZarvikArray* value, const ZarvikMethod*)
{
    kSetVertices.Get()(self, value);
}
void Mesh_SetVertices(Mesh* self, ZarvikObject* list, const ZarvikMethod*)
{
    kSetVerticesList.Get()(self, list);
}
ZarvikArray* Mesh_get_normals(Mesh* self, const ZarvikMethod*)
{
    return kGetNormals.Get()(self);
}
void Mesh_set_normals(Mesh* self, ZarvikArray* value, const ZarvikMethod*)
{
    kSetNormals.Get()(self, value);
}
void Mesh_SetNormals(Mesh* self, ZarvikObject* list, const ZarvikMethod*)
{
    kSetNormalsList.Get()(self, list);
}
ZarvikArray* Mesh_get_tangents(Mesh* self, const ZarvikMethod*)
{
    return kGetTangents.Get()(self);
}
void Mesh_set_tangents(Mesh* self, ZarvikArray* value, const ZarvikMethod*)
{
    kSetTangents.Get()(self, value);
}
void Mesh_SetTangents(Mesh* self, ZarvikObject* list, const ZarvikMethod*)
{
    kSetTangentsList.Get()(self, list);
}
ZarvikArray* Mesh_get_uv(Mesh* self, const ZarvikMethod*)
{
    return kGetUv.Get()(self);
}
void Mesh_set_uv(Mesh* self, ZarvikArray* value, const ZarvikMethod*)
{
    kSetUv.Get()(self, value);
}
ZarvikArray* Mesh_get_uv2(Mesh* self, const ZarvikMethod*)
{
    return kGetUv2.Get()(self);
}

// The item array is taken before the null test; the count, not the
// array's length, decides how many coordinates are used.
void Mesh_SetUVs(Mesh* self, int32_t channel, Vector2List* uvs, const ZarvikMethod*)
{
    ZarvikArray* items = kExtractListData.Get()(uvs);
    const int32_t count = Vector2List_get_Count(uvs);
    kSetUVsInternal.Get()(self, items, channel, 2, count);
}

Bounds Mesh_get_bounds(Mesh* self, const ZarvikMethod*)
{
    Bounds value;
    kGetBounds.Get()(self, &value);
    return value;
}
ZarvikArray* Mesh_get_colors32(Mesh* self, const ZarvikMethod*)
{
    return kGetColors32.Get()(self);
}
void Mesh_set_colors32(Mesh* self, ZarvikArray* value, const ZarvikMethod*)
{
    kSetColors32.Get()(self, value);
}
void Mesh_SetColors(Mesh* self, ZarvikObject* list, const ZarvikMethod*)
{
    kSetColorsList.Get()(self, list);
}
void Mesh_RecalculateBounds(Mesh* self, const ZarvikMethod*)
{
    kRecalculateBounds.Get()(self);
}
void Mesh_RecalculateNormals(Mesh* self, const ZarvikMethod*)
{
    kRecalculateNormals.Get()(self);
}
ZarvikArray* Mesh_get_triangles(Mesh* self, const ZarvikMethod*)
{
    return kGetTriangles.Get()(self);
}
void Mesh_set_triangles(Mesh* self, ZarvikArray* value, const ZarvikMethod*)
{
    kSetTriangles.Get()(self, value);
}
void Mesh_SetTriangles(Mesh* self, ZarvikObject* list, int32_t subMesh, const ZarvikMethod*)
{
    kSetTrianglesList.Get()(self, list, subMesh);
}
ZarvikArray* Mesh_GetIndices(Mesh* self, int32_t subMesh, const ZarvikMethod*)
{
    return kGetIndices.Get()(self, subMesh);
}
int32_t Mesh_get_vertexCount(Mesh* self, const ZarvikMethod*)
{
    return kGetVertexCount.Get()(self);
}
void Mesh_MarkDynamic(Mesh* self, const ZarvikMethod*)
{
    kMarkDynamic.Get()(self);
}

// Material
Color Material_get_color(Material* self, const ZarvikMethod*)
{
    return Material_GetColor(self, Literal(kMainColorName), nullptr);
}
void Material_set_color(Material* self, Color value, const ZarvikMethod*)
{
    Material_SetColor(self, Literal(kMainColorName), value, nullptr);
}
Texture* Material_get_mainTexture(Material* self, const ZarvikMethod*)
{
    return Material_GetTexture(self, Literal(kMainTextureName), nullptr);
}
void Material_set_mainTexture(Material* self, Texture* value, const ZarvikMethod*)
{
    Material_SetTexture(self, Literal(kMainTextureName), value, nullptr);
}
void Material_set_mainTextureOffset(Material* self, Vector2 value, const ZarvikMethod*)
{
    Material_SetTextureOffset(self, Literal(kMainTextureName), value);
}
void Material_set_mainTextureScale(Material* self, Vector2 value, const ZarvikMethod*)
{
    Material_SetTextureScale(self, Literal(kMainTextureName), value);
}
void Material_SetColor(Material* self, ZarvikString* name, Color color, const ZarvikMethod*)
{
    Material_SetColorByID(self, Shader_PropertyToID(nullptr, name, nullptr), color, nullptr);
}
Color Material_GetColor(Material* self, ZarvikString* name, const ZarvikMethod*)
{
    return Material_GetColorByID(self, Shader_PropertyToID(nullptr, name, nullptr), nullptr);
}
void Material_SetVector(Material* self, ZarvikString* name, Vector4 vector, const ZarvikMethod*)
{
    Material_SetColor(self, name, Color{vector.x, vector.y, vector.z, vector.w}, nullptr);
}
void Material_SetTexture(Material* self, ZarvikString* name, Texture* texture, const ZarvikMethod*)
{
    Material_SetTextureByID(self, Shader_PropertyToID(nullptr, name, nullptr), texture, nullptr);
}
Texture* Material_GetTexture(Material* self, ZarvikString* name, const ZarvikMethod*)
{
    return Material_GetTextureByID(self, Shader_PropertyToID(nullptr, name, nullptr), nullptr);
}
void Material_SetFloat(Material* self, ZarvikString* name, float value, const ZarvikMethod*)
{
    Material_SetFloatByID(self, Shader_PropertyToID(nullptr, name, nullptr), value, nullptr);
}
void Material_SetInt(Material* self, ZarvikString* name, int32_t value, const ZarvikMethod*)
{
    Material_SetFloat(self, name, float(value), nullptr);
}
bool Material_HasProperty(Material* self, ZarvikString* name, const ZarvikMethod*)
{
    return Material_HasPropertyByID(self, Shader_PropertyToID(nullptr, name, nullptr), nullptr);
}

void DeclareRendering(ZarvikImage* image)
{
    zarvik::ClassDef<Mesh>(image, "KovexEngine", "Mesh", Object::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&Mesh_ctor>(".ctor")
        .done();
    DeclareMeshFilterClass(image);
    DeclareRendererClass(image);
    DeclareShaderClass(image);
    DeclareMaterialClass(image);
    DeclareTextures(image);
    zarvik::ClassDef<Vector2List> list(zarvik::corlib().image, "System.Collections.Generic", "List`1");
    list.field("_items", &Vector2List::_items, kZarvikFieldPrivate)
        .field("_size", &Vector2List::_size, kZarvikFieldPrivate)
        .field("_version", &Vector2List::_version, kZarvikFieldPrivate)
        .method<&Vector2List_ctor>(".ctor")
        .method<&Vector2List_Add>("Add")
        .method<&Vector2List_get_Count>("get_Count")
        .done();
    Vector2List::zarvik_class->generic = true;
    Vector2List::zarvik_class->inflated = true;
}

void RegisterRendering(ZarvikImage* image)
{
    zarvik::ClassDef<Mesh>::more()
        .method<&Mesh_Clear>("Clear")
        .method<&Mesh_ClearKeeping>("Clear")
        .method<&Mesh_get_vertices>("get_vertices")
        .method<&Mesh_set_vertices>("set_vertices")
        .method<&Mesh_SetVertices>("SetVertices")
        .method<&Mesh_get_normals>("get_normals")
        .method<&Mesh_set_normals>("set_normals")
        .method<&Mesh_SetNormals>("SetNormals")
        .method<&Mesh_get_tangents>("get_tangents")
        .method<&Mesh_set_tangents>("set_tangents")
        .method<&Mesh_SetTangents>("SetTangents")
        .method<&Mesh_get_uv>("get_uv")
        .method<&Mesh_set_uv>("set_uv")
        .method<&Mesh_get_uv2>("get_uv2")
        .method<&Mesh_SetUVs>("SetUVs")
        .method<&Mesh_get_bounds>("get_bounds")
        .method<&Mesh_get_colors32>("get_colors32")
        .method<&Mesh_set_colors32>("set_colors32")
        .method<&Mesh_SetColors>("SetColors")
        .method<&Mesh_RecalculateBounds>("RecalculateBounds")
        .method<&Mesh_RecalculateNormals>("RecalculateNormals")
        .method<&Mesh_get_triangles>("get_triangles")
        .method<&Mesh_set_triangles>("set_triangles")
        .method<&Mesh_SetTriangles>("SetTriangles")
        .method<&Mesh_GetIndices>("GetIndices")
        .method<&Mesh_get_vertexCount>("get_vertexCount")
        .method<&Mesh_MarkDynamic>("MarkDynamic");
    RegisterMeshFilterMethods();
    RegisterRendererMethods();
    RegisterShaderMethods();
    RegisterMaterialMethods();
    RegisterTextures(image);
}
}
