// The engine assembly's smaller rendering and asset classes: sprites and
// their geometry for the UI, sorting layers, lights' colour, gizmos, the
// GUI layer's hit test, resources (with the request of an asynchronous
// load) and text assets.
#pragma once

#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
struct Sprite : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct Light : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct GUILayer : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct GUIElement : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct TextAsset : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct ResourceRequest : AsyncOperation
{
    ZarvikString* m_Path;
    ZarvikObject* m_Type;
    static inline ZarvikClass* zarvik_class;
};

Rect Sprite_get_rect(Sprite* self, const ZarvikMethod*);
float Sprite_get_pixelsPerUnit(Sprite* self, const ZarvikMethod*);
Texture2D* Sprite_get_texture(Sprite* self, const ZarvikMethod*);
Rect Sprite_get_textureRect(Sprite* self, const ZarvikMethod*);
Vector4 Sprite_get_border(Sprite* self, const ZarvikMethod*);
Vector4 DataUtility_GetInnerUV(ZarvikObject*, Sprite* sprite, const ZarvikMethod*);
Vector4 DataUtility_GetOuterUV(ZarvikObject*, Sprite* sprite, const ZarvikMethod*);
Vector4 DataUtility_GetPadding(ZarvikObject*, Sprite* sprite, const ZarvikMethod*);
Vector2 DataUtility_GetMinSize(ZarvikObject*, Sprite* sprite, const ZarvikMethod*);
int32_t SortingLayer_GetLayerValueFromID(ZarvikObject*, int32_t id, const ZarvikMethod*);
Color Light_get_color(Light* self, const ZarvikMethod*);
void Light_set_color(Light* self, Color value, const ZarvikMethod*);
void Gizmos_DrawLine(ZarvikObject*, Vector3 from, Vector3 to, const ZarvikMethod*);
void Gizmos_DrawWireCube(ZarvikObject*, Vector3 center, Vector3 size, const ZarvikMethod*);
void Gizmos_DrawCube(ZarvikObject*, Vector3 center, Vector3 size, const ZarvikMethod*);
void Gizmos_set_color(ZarvikObject*, Color value, const ZarvikMethod*);
void Gizmos_set_matrix(ZarvikObject*, Matrix4x4 value, const ZarvikMethod*);
GUIElement* GUILayer_HitTest(GUILayer* self, Vector3 screenPosition, const ZarvikMethod*);
Object* Resources_Load(ZarvikObject*, ZarvikString* path, const ZarvikMethod*);
Object* Resources_LoadOfType(ZarvikObject*, ZarvikString* path, ZarvikObject* type, const ZarvikMethod*);
ZarvikArray* Resources_FindObjectsOfTypeAll(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*);
void Resources_UnloadAsset(ZarvikObject*, Object* asset, const ZarvikMethod*);
AsyncOperation* Resources_UnloadUnusedAssets(ZarvikObject*, const ZarvikMethod*);
void ResourceRequest_ctor(ResourceRequest* self, const ZarvikMethod*);
Object* ResourceRequest_get_asset(ResourceRequest* self, const ZarvikMethod*);
ZarvikString* TextAsset_get_text(TextAsset* self, const ZarvikMethod*);
ZarvikArray* TextAsset_get_bytes(TextAsset* self, const ZarvikMethod*);

// After the yield instructions: ResourceRequest derives from AsyncOperation.
void RegisterRenderingAssets(ZarvikImage* image);
}
