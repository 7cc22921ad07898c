#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define RENDERER_KEY(name, args) "KovexEngine.CanvasRenderer::" name "(" args ")"
KOVEX_ICALL(kSetColor, RENDERER_KEY("INTERNAL_CALL_SetColor", "KovexEngine.CanvasRenderer,KovexEngine.Color&"),
            void (*)(CanvasRenderer*, Color*));
KOVEX_ICALL(kGetColor, RENDERER_KEY("INTERNAL_CALL_GetColor", "KovexEngine.CanvasRenderer,KovexEngine.Color&"),
            void (*)(CanvasRenderer*, Color*));
KOVEX_ICALL(kEnableRectClipping,
            RENDERER_KEY("INTERNAL_CALL_EnableRectClipping", "KovexEngine.CanvasRenderer,KovexEngine.Rect&"),
            void (*)(CanvasRenderer*, Rect*));
KOVEX_ICALL(kDisableRectClipping, RENDERER_KEY("DisableRectClipping", ""), void (*)(CanvasRenderer*));
KOVEX_ICALL(kSetHasPopInstruction, RENDERER_KEY("set_hasPopInstruction", "System.Boolean"),
            void (*)(CanvasRenderer*, bool));
KOVEX_ICALL(kGetMaterialCount, RENDERER_KEY("get_materialCount", ""), int32_t (*)(CanvasRenderer*));
KOVEX_ICALL(kSetMaterialCount, RENDERER_KEY("set_materialCount", "System.Int32"), void (*)(CanvasRenderer*, int32_t));
KOVEX_ICALL(kSetMaterial, RENDERER_KEY("SetMaterial", "KovexEngine.Material,System.Int32"),
            void (*)(CanvasRenderer*, Material*, int32_t));
KOVEX_ICALL(kSetPopMaterialCount, RENDERER_KEY("set_popMaterialCount", "System.Int32"),
            void (*)(CanvasRenderer*, int32_t));
KOVEX_ICALL(kSetPopMaterial, RENDERER_KEY("SetPopMaterial", "KovexEngine.Material,System.Int32"),
            void (*)(CanvasRenderer*, Material*, int32_t));
KOVEX_ICALL(kSetTexture, RENDERER_KEY("SetTexture", "KovexEngine.Texture"), void (*)(CanvasRenderer*, Texture*));
KOVEX_ICALL(kSetMesh, RENDERER_KEY("SetMesh", "KovexEngine.Mesh"), void (*)(CanvasRenderer*, Mesh*));
KOVEX_ICALL(kClear, RENDERER_KEY("Clear", ""), void (*)(CanvasRenderer*));
KOVEX_ICALL(kGetCull, RENDERER_KEY("get_cull", ""), bool (*)(CanvasRenderer*));
KOVEX_ICALL(kSetCull, RENDERER_KEY("set_cull", "System.Boolean"), void (*)(CanvasRenderer*, bool));
KOVEX_ICALL(kGetAbsoluteDepth, RENDERER_KEY("get_absoluteDepth", ""), int32_t (*)(CanvasRenderer*));
KOVEX_ICALL(kGetHasMoved, RENDERER_KEY("get_hasMoved", ""), bool (*)(CanvasRenderer*));
using List = ZarvikObject*;
KOVEX_ICALL(kSplitUIVertexStreams,
            RENDERER_KEY("SplitUIVertexStreamsInternal",
                         "System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,"
                         "System.Object"),
            void (*)(List, List, List, List, List, List, List));
KOVEX_ICALL(kSplitIndicesStreams, RENDERER_KEY("SplitIndiciesStreamsInternal", "System.Object,System.Object"),
            void (*)(List, List));
KOVEX_ICALL(kCreateUIVertexStream,
            RENDERER_KEY("CreateUIVertexStreamInternal",
                         "System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,"
                         "System.Object,System.Object"),
            void (*)(List, List, List, List, List, List, List, List));
#undef RENDERER_KEY

void CanvasRenderer_ctor(CanvasRenderer*, const ZarvikMethod*) {}
}

void CanvasRenderer_SetColor(CanvasRenderer* self, Color color, const ZarvikMethod*)
{
    kSetColor.Get()(self, &color);
}
Color CanvasRenderer_GetColor(CanvasRenderer* self, const ZarvikMethod*)
{
    Color color{};
    kGetColor.Get()(self, &color);
    return color;
}
void CanvasRenderer_EnableRectClipping(CanvasRenderer* self, Rect rect, const ZarvikMethod*)
{
    kEnableRectClipping.Get()(self, &rect);
}
void CanvasRenderer_DisableRectClipping(CanvasRenderer* self, const ZarvikMethod*)
{
    kDisableRectClipping.Get()(self);
}
void CanvasRenderer_set_hasPopInstruction(CanvasRenderer* self, bool value, const ZarvikMethod*)
{
    kSetHasPopInstruction.Get()(self, value);
}
int32_t CanvasRenderer_get_materialCount(CanvasRenderer* self, const ZarvikMethod*)
{
    return kGetMaterialCount.Get()(self);
}
void CanvasRenderer_set_materialCount(CanvasRenderer* self, int32_t value, const ZarvikMethod*)
{
    kSetMaterialCount.Get()(self, value);
}
void CanvasRenderer_SetMaterialAt(CanvasRenderer* self, Material* material, int32_t index, const ZarvikMethod*)
{
    kSetMaterial.Get()(self, material, index);
}

// One slot at least, the material in slot 0, then the texture drawn with it.
void CanvasRenderer_SetMaterial(CanvasRenderer* self, Material* material, Texture* texture, const ZarvikMethod*)
{
    const int32_t count = CanvasRenderer_get_materialCount(self, nullptr);
    CanvasRenderer_set_materialCount(self, count > 1 ? count : 1, nullptr);
    CanvasRenderer_SetMaterialAt(self, material, 0, nullptr);
    CanvasRenderer_SetTexture(self, texture, nullptr);
}

void CanvasRenderer_set_popMaterialCount(CanvasRenderer* self, int32_t value, const ZarvikMethod*)
{
    kSetPopMaterialCount.Get()(self, value);
}
void CanvasRenderer_SetPopMaterial(CanvasRenderer* self, Material* material, int32_t index, const ZarvikMethod*)
{
    kSetPopMaterial.Get()(self, material, index);
}
void CanvasRenderer_SetTexture(CanvasRenderer* self, Texture* texture, const ZarvikMethod*)
{
    kSetTexture.Get()(self, texture);
}
void CanvasRenderer_SetMesh(CanvasRenderer* self, Mesh* mesh, const ZarvikMethod*)
{
    kSetMesh.Get()(self, mesh);
}
void CanvasRenderer_Clear(CanvasRenderer* self, const ZarvikMethod*)
{
    kClear.Get()(self);
}
bool CanvasRenderer_get_cull(CanvasRenderer* self, const ZarvikMethod*)
{
    return kGetCull.Get()(self);
}
void CanvasRenderer_set_cull(CanvasRenderer* self, bool value, const ZarvikMethod*)
{
    kSetCull.Get()(self, value);
}
int32_t CanvasRenderer_get_absoluteDepth(CanvasRenderer* self, const ZarvikMethod*)
{
    return kGetAbsoluteDepth.Get()(self);
}
bool CanvasRenderer_get_hasMoved(CanvasRenderer* self, const ZarvikMethod*)
{
    return kGetHasMoved.Get()(self);
}

void CanvasRenderer_SplitUIVertexStreams(ZarvikObject*, ZarvikObject* verts, ZarvikObject* positions,
                                         ZarvikObject* colors, ZarvikObject* uv0S, ZarvikObject* uv1S,
                                         ZarvikObject* normals, ZarvikObject* tangents, ZarvikObject* indices,
                                         const ZarvikMethod*)
{
    kSplitUIVertexStreams.Get()(verts, positions, colors, uv0S, uv1S, normals, tangents);
    kSplitIndicesStreams.Get()(verts, indices);
}

void CanvasRenderer_CreateUIVertexStream(ZarvikObject*, ZarvikObject* verts, ZarvikObject* positions,
                                         ZarvikObject* colors, ZarvikObject* uv0S, ZarvikObject* uv1S,
                                         ZarvikObject* normals, ZarvikObject* tangents, ZarvikObject* indices,
                                         const ZarvikMethod*)
{
    kCreateUIVertexStream.Get()(verts, positions, colors, uv0S, uv1S, normals, tangents, indices);
}

void RegisterCanvasRenderer(ZarvikImage* image)
{
    zarvik::ClassDef<CanvasRenderer>(image, "KovexEngine", "CanvasRenderer", Component::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&CanvasRenderer_ctor>(".ctor")
        .method<&CanvasRenderer_SetColor>("SetColor")
        .method<&CanvasRenderer_GetColor>("GetColor")
        .method<&CanvasRenderer_EnableRectClipping>("EnableRectClipping")
        .method<&CanvasRenderer_DisableRectClipping>("DisableRectClipping")
        .method<&CanvasRenderer_set_hasPopInstruction>("set_hasPopInstruction")
        .method<&CanvasRenderer_get_materialCount>("get_materialCount")
        .method<&CanvasRenderer_set_materialCount>("set_materialCount")
        .method<&CanvasRenderer_SetMaterialAt>("SetMaterial")
        .method<&CanvasRenderer_SetMaterial>("SetMaterial")
        .method<&CanvasRenderer_set_popMaterialCount>("set_popMaterialCount")
        .method<&CanvasRenderer_SetPopMaterial>("SetPopMaterial")
        .method<&CanvasRenderer_SetTexture>("SetTexture")
        .method<&CanvasRenderer_SetMesh>("SetMesh")
        .method<&CanvasRenderer_Clear>("Clear")
        .method<&CanvasRenderer_get_cull>("get_cull")
        .method<&CanvasRenderer_set_cull>("set_cull")
        .method<&CanvasRenderer_get_absoluteDepth>("get_absoluteDepth")
        .method<&CanvasRenderer_get_hasMoved>("get_hasMoved")
        .static_method<&CanvasRenderer_SplitUIVertexStreams>("SplitUIVertexStreams")
        .static_method<&CanvasRenderer_CreateUIVertexStream>("CreateUIVertexStream")
        .done();
}
}
