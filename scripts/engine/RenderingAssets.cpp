#include "scripts/engine/RenderingAssets.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define SPRITE_KEY(name, args) "KovexEngine.Sprite::" name "(" args ")"
KOVEX_ICALL(kSpriteRect, SPRITE_KEY("INTERNAL_get_rect", "KovexEngine.Rect&"), void (*)(Sprite*, Rect*));
KOVEX_ICALL(kSpritePixelsPerUnit, SPRITE_KEY("get_pixelsPerUnit", ""), float (*)(Sprite*));
KOVEX_ICALL(kSpriteTexture, SPRITE_KEY("get_texture", ""), Texture2D* (*)(Sprite*));
KOVEX_ICALL(kSpriteTextureRect, SPRITE_KEY("INTERNAL_get_textureRect", "KovexEngine.Rect&"), void (*)(Sprite*, Rect*));
KOVEX_ICALL(kSpriteBorder, SPRITE_KEY("INTERNAL_get_border", "KovexEngine.Vector4&"), void (*)(Sprite*, Vector4*));
#undef SPRITE_KEY
#define DATA_KEY(name, args) "KovexEngine.Sprites.DataUtility::" name "(" args ")"
using SpriteVector = void (*)(Sprite*, Vector4*);
KOVEX_ICALL(kInnerUV, DATA_KEY("INTERNAL_CALL_GetInnerUV", "KovexEngine.Sprite,KovexEngine.Vector4&"), SpriteVector);
KOVEX_ICALL(kOuterUV, DATA_KEY("INTERNAL_CALL_GetOuterUV", "KovexEngine.Sprite,KovexEngine.Vector4&"), SpriteVector);
KOVEX_ICALL(kPadding, DATA_KEY("INTERNAL_CALL_GetPadding", "KovexEngine.Sprite,KovexEngine.Vector4&"), SpriteVector);
KOVEX_ICALL(kMinSize, DATA_KEY("Internal_GetMinSize", "KovexEngine.Sprite,KovexEngine.Vector2&"),
            void (*)(Sprite*, Vector2*));
#undef DATA_KEY
KOVEX_ICALL(kLayerValue, "KovexEngine.SortingLayer::GetLayerValueFromID(System.Int32)", int32_t (*)(int32_t));
KOVEX_ICALL(kLightGetColor, "KovexEngine.Light::INTERNAL_get_color(KovexEngine.Color&)", void (*)(Light*, Color*));
KOVEX_ICALL(kLightSetColor, "KovexEngine.Light::INTERNAL_set_color(KovexEngine.Color&)", void (*)(Light*, Color*));
#define GIZMOS_KEY(name, args) "KovexEngine.Gizmos::" name "(" args ")"
using TwoVectors = void (*)(Vector3*, Vector3*);
KOVEX_ICALL(kGizmosDrawLine, GIZMOS_KEY("INTERNAL_CALL_DrawLine", "KovexEngine.Vector3&,KovexEngine.Vector3&"),
            TwoVectors);
KOVEX_ICALL(kDrawWireCube, GIZMOS_KEY("INTERNAL_CALL_DrawWireCube", "KovexEngine.Vector3&,KovexEngine.Vector3&"),
            TwoVectors);
KOVEX_ICALL(kDrawCube, GIZMOS_KEY("INTERNAL_CALL_DrawCube", "KovexEngine.Vector3&,KovexEngine.Vector3&"), TwoVectors);
KOVEX_ICALL(kGizmosColor, GIZMOS_KEY("INTERNAL_set_color", "KovexEngine.Color&"), void (*)(Color*));
KOVEX_ICALL(kGizmosMatrix, GIZMOS_KEY("INTERNAL_set_matrix", "KovexEngine.Matrix4x4&"), void (*)(Matrix4x4*));
#undef GIZMOS_KEY
KOVEX_ICALL(kHitTest, "KovexEngine.GUILayer::INTERNAL_CALL_HitTest(KovexEngine.GUILayer,KovexEngine.Vector3&)",
            GUIElement* (*)(GUILayer*, Vector3*));
#define RESOURCES_KEY(name, args) "KovexEngine.Resources::" name "(" args ")"
KOVEX_ICALL(kLoad, RESOURCES_KEY("Load", "System.String,System.Type"), Object* (*)(ZarvikString*, ZarvikObject*));
KOVEX_ICALL(kFindAll, RESOURCES_KEY("FindObjectsOfTypeAll", "System.Type"), ZarvikArray* (*)(ZarvikObject*));
KOVEX_ICALL(kUnloadAsset, RESOURCES_KEY("UnloadAsset", "KovexEngine.Object"), void (*)(Object*));
KOVEX_ICALL(kUnloadUnused, RESOURCES_KEY("UnloadUnusedAssets", ""), AsyncOperation* (*)());
#undef RESOURCES_KEY
KOVEX_ICALL(kText, "KovexEngine.TextAsset::get_text()", ZarvikString* (*)(TextAsset*));
KOVEX_ICALL(kBytes, "KovexEngine.TextAsset::get_bytes()", ZarvikArray* (*)(TextAsset*));

void Sprite_ctor(Sprite*, const ZarvikMethod*) {}
void Light_ctor(Light*, const ZarvikMethod*) {}
void GUILayer_ctor(GUILayer*, const ZarvikMethod*) {}
void GUIElement_ctor(GUIElement*, const ZarvikMethod*) {}
void TextAsset_ctor(TextAsset*, const ZarvikMethod*) {}

Vector4 SpriteVectorOf(ICall<SpriteVector>& call, Sprite* sprite)
{
    Vector4 value{};
    call.Get()(sprite, &value);
    return value;
}
}

Rect Sprite_get_rect(Sprite* self, const ZarvikMethod*)
{
    Rect value{};
    kSpriteRect.Get()(self, &value);
    return value;
}
float Sprite_get_pixelsPerUnit(Sprite* self, const ZarvikMethod*)
{
    return kSpritePixelsPerUnit.Get()(self);
}
Texture2D* Sprite_get_texture(Sprite* self, const ZarvikMethod*)
{
    return kSpriteTexture.Get()(self);
}
Rect Sprite_get_textureRect(Sprite* self, const ZarvikMethod*)
{
    Rect value{};
    kSpriteTextureRect.Get()(self, &value);
    return value;
}
Vector4 Sprite_get_border(Sprite* self, const ZarvikMethod*)
{
    Vector4 value{};
    kSpriteBorder.Get()(self, &value);
    return value;
}
Vector4 DataUtility_GetInnerUV(ZarvikObject*, Sprite* sprite, const ZarvikMethod*)
{
    return SpriteVectorOf(kInnerUV, sprite);
}
Vector4 DataUtility_GetOuterUV(ZarvikObject*, Sprite* sprite, const ZarvikMethod*)
{
    return SpriteVectorOf(kOuterUV, sprite);
}
Vector4 DataUtility_GetPadding(ZarvikObject*, Sprite* sprite, const ZarvikMethod*)
{
    return SpriteVectorOf(kPadding, sprite);
}
Vector2 DataUtility_GetMinSize(ZarvikObject*, Sprite* sprite, const ZarvikMethod*)
{
    Vector2 value{};
    kMinSize.Get()(sprite, &value);
    return value;
}
int32_t SortingLayer_GetLayerValueFromID(ZarvikObject*, int32_t id, const ZarvikMethod*)
{
    return kLayerValue.Get()(id);
}
Color Light_get_color(Light* self, const ZarvikMethod*)
{
    Color value{};
    kLightGetColor.Get()(self, &value);
    return value;
}
void Light_set_color(Light* self, Color value, const ZarvikMethod*)
{
    kLightSetColor.Get()(self, &value);
}
void Gizmos_DrawLine(ZarvikObject*, Vector3 from, Vector3 to, const ZarvikMethod*)
{
    kGizmosDrawLine.Get()(&from, &to);
}
void Gizmos_DrawWireCube(ZarvikObject*, Vector3 center, Vector3 size, const ZarvikMethod*)
{
    kDrawWireCube.Get()(&center, &size);
}
void Gizmos_DrawCube(ZarvikObject*, Vector3 center, Vector3 size, const ZarvikMethod*)
{
    kDrawCube.Get()(&center, &size);
}
void Gizmos_set_color(ZarvikObject*, Color value, const ZarvikMethod*)
{
    kGizmosColor.Get()(&value);
}
void Gizmos_set_matrix(ZarvikObject*, Matrix4x4 value, const ZarvikMethod*)
{
    kGizmosMatrix.Get()(&value);
}
GUIElement* GUILayer_HitTest(GUILayer* self, Vector3 screenPosition, const ZarvikMethod*)
{
    return kHitTest.Get()(self, &screenPosition);
}
Object* Resources_Load(ZarvikObject*, ZarvikString* path, const ZarvikMethod*)
{
    return kLoad.Get()(path, TypeOf<Object>());
}
Object* Resources_LoadOfType(ZarvikObject*, ZarvikString* path, ZarvikObject* type, const ZarvikMethod*)
{
    return kLoad.Get()(path, type);
}
ZarvikArray* Resources_FindObjectsOfTypeAll(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    return kFindAll.Get()(type);
}
void Resources_UnloadAsset(ZarvikObject*, Object* asset, const ZarvikMethod*)
{
    kUnloadAsset.Get()(asset);
}
AsyncOperation* Resources_UnloadUnusedAssets(ZarvikObject*, const ZarvikMethod*)
{
    return kUnloadUnused.Get()();
}
void ResourceRequest_ctor(ResourceRequest*, const ZarvikMethod*) {}
Object* ResourceRequest_get_asset(ResourceRequest* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return kLoad.Get()(self->m_Path, self->m_Type);
}
ZarvikString* TextAsset_get_text(TextAsset* self, const ZarvikMethod*)
{
    return kText.Get()(self);
}
ZarvikArray* TextAsset_get_bytes(TextAsset* self, const ZarvikMethod*)
{
    return kBytes.Get()(self);
}

void RegisterRenderingAssets(ZarvikImage* image)
{
    zarvik::ClassDef<Sprite>(image, "KovexEngine", "Sprite", Object::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&Sprite_ctor>(".ctor")
        .method<&Sprite_get_rect>("get_rect")
        .method<&Sprite_get_pixelsPerUnit>("get_pixelsPerUnit")
        .method<&Sprite_get_texture>("get_texture")
        .method<&Sprite_get_textureRect>("get_textureRect")
        .method<&Sprite_get_border>("get_border")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine.Sprites", "DataUtility")
        .flags(kZarvikClassSealed)
        .static_method<&DataUtility_GetInnerUV>("GetInnerUV")
        .static_method<&DataUtility_GetOuterUV>("GetOuterUV")
        .static_method<&DataUtility_GetPadding>("GetPadding")
        .static_method<&DataUtility_GetMinSize>("GetMinSize")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "SortingLayer")
        .flags(kZarvikClassSealed)
        .static_method<&SortingLayer_GetLayerValueFromID>("GetLayerValueFromID")
        .done();
    zarvik::ClassDef<Light>(image, "KovexEngine", "Light", Behaviour::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&Light_ctor>(".ctor")
        .method<&Light_get_color>("get_color")
        .method<&Light_set_color>("set_color")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "Gizmos")
        .flags(kZarvikClassSealed)
        .static_method<&Gizmos_DrawLine>("DrawLine")
        .static_method<&Gizmos_DrawWireCube>("DrawWireCube")
        .static_method<&Gizmos_DrawCube>("DrawCube")
        .static_method<&Gizmos_set_color>("set_color")
        .static_method<&Gizmos_set_matrix>("set_matrix")
        .done();
    zarvik::ClassDef<GUIElement>(image, "KovexEngine", "GUIElement", Behaviour::zarvik_class)
        .method<&GUIElement_ctor>(".ctor")
        .done();
    zarvik::ClassDef<GUILayer>(image, "KovexEngine", "GUILayer", Behaviour::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&GUILayer_ctor>(".ctor")
        .method<&GUILayer_HitTest>("HitTest")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "Resources")
        .flags(kZarvikClassSealed)
        .static_method<&Resources_Load>("Load")
        .static_method<&Resources_LoadOfType>("Load")
        .static_method<&Resources_FindObjectsOfTypeAll>("FindObjectsOfTypeAll")
        .static_method<&Resources_UnloadAsset>("UnloadAsset")
        .static_method<&Resources_UnloadUnusedAssets>("UnloadUnusedAssets")
        .done();
    zarvik::ClassDef<ResourceRequest>(image, "KovexEngine", "ResourceRequest", AsyncOperation::zarvik_class)
        .field("m_Path", &ResourceRequest::m_Path, kZarvikFieldPrivate)
        .field("m_Type", &ResourceRequest::m_Type, kZarvikFieldPrivate)
        .method<&ResourceRequest_ctor>(".ctor")
        .method<&ResourceRequest_get_asset>("get_asset")
        .done();
    zarvik::ClassDef<TextAsset>(image, "KovexEngine", "TextAsset", Object::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&TextAsset_ctor>(".ctor")
        .method<&TextAsset_get_text>("get_text")
        .method<&TextAsset_get_bytes>("get_bytes")
        .done();
}
}
