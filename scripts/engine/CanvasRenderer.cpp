#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
#include "scripts/engine/CanvasRenderer.bindings.inc"

// One slot at least, the material in slot 0, then the texture drawn with it.
void CanvasRenderer_SetMaterial(CanvasRenderer* self, Material* material, Texture* texture, const ZarvikMethod*)
{
    const int32_t count = CanvasRenderer_get_materialCount(self, nullptr);
    CanvasRenderer_set_materialCount(self, count > 1 ? count : 1, nullptr);
    CanvasRenderer_SetMaterialAt(self, material, 0, nullptr);
    CanvasRenderer_SetTexture(self, texture, nullptr);
}

void CanvasRenderer_SplitUIVertexStreams(ZarvikObject*, ZarvikObject* verts, ZarvikObject* positions,
                                         ZarvikObject* colors, ZarvikObject* uv0S, ZarvikObject* uv1S,
                                         ZarvikObject* normals, ZarvikObject* tangents, ZarvikObject* indices,
                                         const ZarvikMethod*)
{
    CanvasRenderer_SplitVertexStreams(verts, positions, colors, uv0S, uv1S, normals, tangents);
    CanvasRenderer_SplitIndicesStreams(verts, indices);
}

void RegisterCanvasRenderer(ZarvikImage* image)
{
    DeclareCanvasRendererClass(image);
    RegisterCanvasRendererMethods();
}
}
