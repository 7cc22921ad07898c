#include "scripts/engine/Rendering.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
// The two fixed names, as the metadata's string literals.
ZarvikString* Literal(const char* text)
{
    return zarvik_string_new(text);
}
}

#include "scripts/engine/Material.bindings.inc"
#include "scripts/engine/Mesh.bindings.inc"
#include "scripts/engine/MeshFilter.bindings.inc"
#include "scripts/engine/Renderer.bindings.inc"
#include "scripts/engine/Shader.bindings.inc"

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
// The item array is taken before the null test; the count, not the
// array's length, decides how many coordinates are used.
void Mesh_SetUVs(Mesh* self, int32_t channel, Vector2List* uvs, const ZarvikMethod*)
{
    ZarvikArray* items = Mesh_ExtractListData(uvs);
    const int32_t count = Vector2List_get_Count(uvs);
    Mesh_SetUVsInternal(self, items, channel, 2, count);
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
    DeclareMeshClass(image);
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
    RegisterMeshMethods();
    RegisterMeshFilterMethods();
    RegisterRendererMethods();
    RegisterShaderMethods();
    RegisterMaterialMethods();
    RegisterTextures(image);
}
}
