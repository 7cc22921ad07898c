// The engine assembly's rendering classes: meshes, mesh filters and
// renderers; materials and shaders (properties by name go through the
// interned property ID on every call); textures, 2D textures and render
// textures. All are engine-object wrappers whose state is the engine's;
// the managed side adds overloads, defaults and the by-address passing of
// value types.
#pragma once

#include "platform/zarvik/Collections.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Math/Vector4.h"

namespace KovexEngine
{
struct Mesh : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct MeshFilter : Component
{
    static inline ZarvikClass* zarvik_class;
};
struct Renderer : Component
{
    static inline ZarvikClass* zarvik_class;
};
struct Shader : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct Material : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct Texture : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct Texture2D : Texture
{
    static inline ZarvikClass* zarvik_class;
};
struct RenderTexture : Texture
{
    static inline ZarvikClass* zarvik_class;
};

// System.Collections.Generic.List<Vector2>, the list Mesh.SetUVs takes.
struct Vector2List : zarvik::ListBase
{
    static inline ZarvikClass* zarvik_class;
};
Vector2List* NewVector2List();
void Vector2List_Add(Vector2List* self, Vector2 item, const ZarvikMethod* = nullptr);
int32_t Vector2List_get_Count(Vector2List* self, const ZarvikMethod* = nullptr);

// Mesh
void Mesh_ctor(Mesh* self, const ZarvikMethod*);
void Mesh_Clear(Mesh* self, const ZarvikMethod*);
void Mesh_ClearKeeping(Mesh* self, bool keepVertexLayout, const ZarvikMethod*);
ZarvikArray* Mesh_get_vertices(Mesh* self, const ZarvikMethod*);
void Mesh_set_vertices(Mesh* self, ZarvikArray* value, const ZarvikMethod*);
void Mesh_SetVertices(Mesh* self, ZarvikObject* list, const ZarvikMethod*);
ZarvikArray* Mesh_get_normals(Mesh* self, const ZarvikMethod*);
void Mesh_set_normals(Mesh* self, ZarvikArray* value, const ZarvikMethod*);
void Mesh_SetNormals(Mesh* self, ZarvikObject* list, const ZarvikMethod*);
ZarvikArray* Mesh_get_tangents(Mesh* self, const ZarvikMethod*);
void Mesh_set_tangents(Mesh* self, ZarvikArray* value, const ZarvikMethod*);
void Mesh_SetTangents(Mesh* self, ZarvikObject* list, const ZarvikMethod*);
ZarvikArray* Mesh_get_uv(Mesh* self, const ZarvikMethod*);
void Mesh_set_uv(Mesh* self, ZarvikArray* value, const ZarvikMethod*);
ZarvikArray* Mesh_get_uv2(Mesh* self, const ZarvikMethod*);
void Mesh_SetUVs(Mesh* self, int32_t channel, Vector2List* uvs, const ZarvikMethod*);
Bounds Mesh_get_bounds(Mesh* self, const ZarvikMethod*);
ZarvikArray* Mesh_get_colors32(Mesh* self, const ZarvikMethod*);
void Mesh_set_colors32(Mesh* self, ZarvikArray* value, const ZarvikMethod*);
void Mesh_SetColors(Mesh* self, ZarvikObject* list, const ZarvikMethod*);
void Mesh_RecalculateBounds(Mesh* self, const ZarvikMethod*);
void Mesh_RecalculateNormals(Mesh* self, const ZarvikMethod*);
ZarvikArray* Mesh_get_triangles(Mesh* self, const ZarvikMethod*);
void Mesh_set_triangles(Mesh* self, ZarvikArray* value, const ZarvikMethod*);
void Mesh_SetTriangles(Mesh* self, ZarvikObject* list, int32_t subMesh, const ZarvikMethod*);
ZarvikArray* Mesh_GetIndices(Mesh* self, int32_t subMesh, const ZarvikMethod*);
int32_t Mesh_get_vertexCount(Mesh* self, const ZarvikMethod*);
void Mesh_MarkDynamic(Mesh* self, const ZarvikMethod*);

// MeshFilter and Renderer
Mesh* MeshFilter_get_mesh(MeshFilter* self, const ZarvikMethod*);
void MeshFilter_set_mesh(MeshFilter* self, Mesh* value, const ZarvikMethod*);
Mesh* MeshFilter_get_sharedMesh(MeshFilter* self, const ZarvikMethod*);
void MeshFilter_set_sharedMesh(MeshFilter* self, Mesh* value, const ZarvikMethod*);
void Renderer_set_enabled(Renderer* self, bool value, const ZarvikMethod*);
Material* Renderer_get_material(Renderer* self, const ZarvikMethod*);
void Renderer_set_material(Renderer* self, Material* value, const ZarvikMethod*);
ZarvikArray* Renderer_get_materials(Renderer* self, const ZarvikMethod*);
Material* Renderer_get_sharedMaterial(Renderer* self, const ZarvikMethod*);
void Renderer_set_sharedMaterial(Renderer* self, Material* value, const ZarvikMethod*);
ZarvikArray* Renderer_get_sharedMaterials(Renderer* self, const ZarvikMethod*);
void Renderer_set_sharedMaterials(Renderer* self, ZarvikArray* value, const ZarvikMethod*);
int32_t Renderer_get_sortingLayerID(Renderer* self, const ZarvikMethod*);
int32_t Renderer_get_sortingOrder(Renderer* self, const ZarvikMethod*);

// Shader
Shader* Shader_Find(ZarvikObject*, ZarvikString* name, const ZarvikMethod*);
void Shader_set_globalMaximumLOD(ZarvikObject*, int32_t value, const ZarvikMethod*);
int32_t Shader_PropertyToID(ZarvikObject*, ZarvikString* name, const ZarvikMethod*);

// Material; the fixed names of the main colour and the main texture.
inline constexpr const char* kMainColorName = "_Color";
inline constexpr const char* kMainTextureName = "_MainTex";
void Material_ctor_source(Material* self, ZarvikString* contents, const ZarvikMethod*);
void Material_ctor_shader(Material* self, Shader* shader, const ZarvikMethod*);
void Material_ctor_material(Material* self, Material* source, const ZarvikMethod*);
Shader* Material_get_shader(Material* self, const ZarvikMethod*);
void Material_set_shader(Material* self, Shader* value, const ZarvikMethod*);
Color Material_get_color(Material* self, const ZarvikMethod*);
void Material_set_color(Material* self, Color value, const ZarvikMethod*);
Texture* Material_get_mainTexture(Material* self, const ZarvikMethod*);
void Material_set_mainTexture(Material* self, Texture* value, const ZarvikMethod*);
void Material_set_mainTextureOffset(Material* self, Vector2 value, const ZarvikMethod*);
void Material_set_mainTextureScale(Material* self, Vector2 value, const ZarvikMethod*);
void Material_SetColor(Material* self, ZarvikString* name, Color color, const ZarvikMethod*);
void Material_SetColorByID(Material* self, int32_t nameID, Color color, const ZarvikMethod*);
Color Material_GetColor(Material* self, ZarvikString* name, const ZarvikMethod*);
Color Material_GetColorByID(Material* self, int32_t nameID, const ZarvikMethod*);
void Material_SetVector(Material* self, ZarvikString* name, Vector4 vector, const ZarvikMethod*);
void Material_SetTexture(Material* self, ZarvikString* name, Texture* texture, const ZarvikMethod*);
void Material_SetTextureByID(Material* self, int32_t nameID, Texture* texture, const ZarvikMethod*);
Texture* Material_GetTexture(Material* self, ZarvikString* name, const ZarvikMethod*);
Texture* Material_GetTextureByID(Material* self, int32_t nameID, const ZarvikMethod*);
void Material_SetFloat(Material* self, ZarvikString* name, float value, const ZarvikMethod*);
void Material_SetFloatByID(Material* self, int32_t nameID, float value, const ZarvikMethod*);
void Material_SetInt(Material* self, ZarvikString* name, int32_t value, const ZarvikMethod*);
bool Material_HasProperty(Material* self, ZarvikString* name, const ZarvikMethod*);
bool Material_HasPropertyByID(Material* self, int32_t nameID, const ZarvikMethod*);
bool Material_SetPass(Material* self, int32_t pass, const ZarvikMethod*);
void Material_CopyPropertiesFromMaterial(Material* self, Material* source, const ZarvikMethod*);
void Material_EnableKeyword(Material* self, ZarvikString* keyword, const ZarvikMethod*);
void Material_DisableKeyword(Material* self, ZarvikString* keyword, const ZarvikMethod*);

// Texture: the size setters of a plain texture raise.
int32_t Texture_get_width(Texture* self, const ZarvikMethod*);
void Texture_set_width(Texture* self, int32_t value, const ZarvikMethod*);
int32_t Texture_get_height(Texture* self, const ZarvikMethod*);
void Texture_set_height(Texture* self, int32_t value, const ZarvikMethod*);
void Texture_set_filterMode(Texture* self, int32_t value, const ZarvikMethod*);
void Texture_set_wrapMode(Texture* self, int32_t value, const ZarvikMethod*);
int32_t Texture_GetNativeTextureID(Texture* self, const ZarvikMethod*);
inline constexpr const char* kTextureSizeMessage = "not implemented";

// Texture2D
inline constexpr int32_t kTextureFormatARGB32 = 5;
inline constexpr int32_t kTextureFormatRGBA32 = 4;
void Texture2D_ctor(Texture2D* self, int32_t width, int32_t height, const ZarvikMethod*);
void Texture2D_ctor_format(Texture2D* self, int32_t width, int32_t height, int32_t format, bool mipmap,
                           const ZarvikMethod*);
void Texture2D_ctor_external(Texture2D* self, int32_t width, int32_t height, int32_t format, bool mipmap, bool linear,
                             intptr_t nativeTexture, const ZarvikMethod*);
Texture2D* Texture2D_CreateExternalTexture(ZarvikObject*, int32_t width, int32_t height, int32_t format, bool mipmap,
                                           bool linear, intptr_t nativeTexture, const ZarvikMethod*);
void Texture2D_UpdateExternalTexture(Texture2D* self, intptr_t nativeTexture, const ZarvikMethod*);
int32_t Texture2D_get_format(Texture2D* self, const ZarvikMethod*);
Texture2D* Texture2D_get_whiteTexture(ZarvikObject*, const ZarvikMethod*);
Color Texture2D_GetPixelBilinear(Texture2D* self, float u, float v, const ZarvikMethod*);
void Texture2D_SetPixels(Texture2D* self, ZarvikArray* colors, const ZarvikMethod*);
void Texture2D_SetPixelsLevel(Texture2D* self, ZarvikArray* colors, int32_t level, const ZarvikMethod*);
void Texture2D_SetPixelsBlock(Texture2D* self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                              ZarvikArray* colors, int32_t level, const ZarvikMethod*);
void Texture2D_SetPixels32(Texture2D* self, ZarvikArray* colors, const ZarvikMethod*);
void Texture2D_SetPixels32Level(Texture2D* self, ZarvikArray* colors, int32_t level, const ZarvikMethod*);
ZarvikArray* Texture2D_GetPixels(Texture2D* self, const ZarvikMethod*);
ZarvikArray* Texture2D_GetPixelsLevel(Texture2D* self, int32_t level, const ZarvikMethod*);
ZarvikArray* Texture2D_GetPixelsBlock(Texture2D* self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                      int32_t level, const ZarvikMethod*);
ZarvikArray* Texture2D_GetPixels32(Texture2D* self, const ZarvikMethod*);
ZarvikArray* Texture2D_GetPixels32Level(Texture2D* self, int32_t level, const ZarvikMethod*);
void Texture2D_Apply(Texture2D* self, const ZarvikMethod*);
void Texture2D_ApplyWith(Texture2D* self, bool updateMipmaps, bool makeNoLongerReadable, const ZarvikMethod*);
bool Texture2D_Resize(Texture2D* self, int32_t width, int32_t height, int32_t format, bool mipmap, const ZarvikMethod*);
void Texture2D_ReadPixels(Texture2D* self, Rect source, int32_t destX, int32_t destY, const ZarvikMethod*);
void Texture2D_ReadPixelsWith(Texture2D* self, Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps,
                              const ZarvikMethod*);
ZarvikArray* Texture2D_EncodeToPNG(Texture2D* self, const ZarvikMethod*);

// RenderTexture
inline constexpr int32_t kRenderTextureFormatDefault = 7;
void RenderTexture_ctor(RenderTexture* self, int32_t width, int32_t height, int32_t depth, const ZarvikMethod*);
int32_t RenderTexture_get_width(RenderTexture* self, const ZarvikMethod*);
void RenderTexture_set_width(RenderTexture* self, int32_t value, const ZarvikMethod*);
int32_t RenderTexture_get_height(RenderTexture* self, const ZarvikMethod*);
void RenderTexture_set_height(RenderTexture* self, int32_t value, const ZarvikMethod*);
void RenderTexture_set_depth(RenderTexture* self, int32_t value, const ZarvikMethod*);
void RenderTexture_set_format(RenderTexture* self, int32_t value, const ZarvikMethod*);
RenderTexture* RenderTexture_GetTemporary(ZarvikObject*, int32_t width, int32_t height, int32_t depth,
                                          const ZarvikMethod*);
RenderTexture* RenderTexture_GetTemporaryWith(ZarvikObject*, int32_t width, int32_t height, int32_t depth,
                                              int32_t format, int32_t readWrite, int32_t antiAliasing,
                                              const ZarvikMethod*);
void RenderTexture_ReleaseTemporary(ZarvikObject*, RenderTexture* texture, const ZarvikMethod*);
void RenderTexture_set_active(ZarvikObject*, RenderTexture* value, const ZarvikMethod*);

// QualitySettings (the colour space the render texture asks for).
int32_t QualitySettings_get_activeColorSpace(ZarvikObject*, const ZarvikMethod*);
int32_t QualitySettings_GetQualityLevel(ZarvikObject*, const ZarvikMethod*);

void DeclareTextures(ZarvikImage* image);
void RegisterTextures(ZarvikImage* image);
void DeclareRendering(ZarvikImage* image);
void RegisterRendering(ZarvikImage* image);
}
