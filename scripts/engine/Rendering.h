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

// Material; the fixed names of the main colour and the main texture.
inline constexpr const char* kMainColorName = "_Color";
inline constexpr const char* kMainTextureName = "_MainTex";

// Texture: the size setters of a plain texture raise. Its virtual size
// properties, called through the receiver's vtable:
int32_t Texture_get_width(Texture* self, const ZarvikMethod*);
void Texture_set_width(Texture* self, int32_t value, const ZarvikMethod*);
int32_t Texture_get_height(Texture* self, const ZarvikMethod*);
void Texture_set_height(Texture* self, int32_t value, const ZarvikMethod*);
inline constexpr const char* kTextureSizeMessage = "not implemented";

inline constexpr int32_t kTextureFormatARGB32 = 5;
inline constexpr int32_t kTextureFormatRGBA32 = 4;
inline constexpr int32_t kRenderTextureFormatDefault = 7;

void DeclareTextures(ZarvikImage* image);
void RegisterTextures(ZarvikImage* image);
void DeclareRendering(ZarvikImage* image);
void RegisterRendering(ZarvikImage* image);
}

// The members of the material, shader, renderer and texture classes and
// QualitySettings (their .bindings tables).
#include "scripts/engine/FilterMode.bindings.h"
#include "scripts/engine/Material.bindings.h"
#include "scripts/engine/Mesh.bindings.h"
#include "scripts/engine/MeshFilter.bindings.h"
#include "scripts/engine/QualitySettings.bindings.h"
#include "scripts/engine/RenderTexture.bindings.h"
#include "scripts/engine/RenderTextureFormat.bindings.h"
#include "scripts/engine/RenderTextureReadWrite.bindings.h"
#include "scripts/engine/Renderer.bindings.h"
#include "scripts/engine/Shader.bindings.h"
#include "scripts/engine/Texture.bindings.h"
#include "scripts/engine/Texture2D.bindings.h"
#include "scripts/engine/TextureFormat.bindings.h"
#include "scripts/engine/TextureWrapMode.bindings.h"
