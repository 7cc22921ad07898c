// KovexEngine.GL: immediate-mode drawing with the pass a material set
// (Material.SetPass), the model-view matrix stack and clearing; and
// Graphics.DrawTexture, a texture's rectangle drawn (nine-sliced by its
// borders) with a material in the current matrices.
#pragma once

#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector3.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
// The modes GL.Begin takes.
inline constexpr int32_t kGLLines = 1;
inline constexpr int32_t kGLTriangles = 4;
inline constexpr int32_t kGLTriangleStrip = 5;
inline constexpr int32_t kGLQuads = 7;

void GL_Begin(ZarvikObject*, int32_t mode, const ZarvikMethod*);
void GL_Vertex(ZarvikObject*, Vector3 vertex, const ZarvikMethod*);
void GL_End(ZarvikObject*, const ZarvikMethod*);
void GL_MultMatrix(ZarvikObject*, Matrix4x4 matrix, const ZarvikMethod*);
void GL_PushMatrix(ZarvikObject*, const ZarvikMethod*);
void GL_PopMatrix(ZarvikObject*, const ZarvikMethod*);
void GL_SetRevertBackfacing(ZarvikObject*, bool revert, const ZarvikMethod*);
// Depth 1.0.
void GL_Clear(ZarvikObject*, bool clearDepth, bool clearColor, Color backgroundColor, const ZarvikMethod*);
void GL_ClearWithDepth(ZarvikObject*, bool clearDepth, bool clearColor, Color backgroundColor, float depth,
                       const ZarvikMethod*);
void GL_IssuePluginEvent(ZarvikObject*, int32_t eventID, const ZarvikMethod*);

// What Graphics.DrawTexture hands the engine, by address.
struct InternalDrawTextureArguments
{
    Rect screenRect;
    Texture* texture;
    Rect sourceRect;
    int32_t leftBorder, rightBorder, topBorder, bottomBorder;
    Color32 color;
    Material* mat;
    static inline ZarvikClass* zarvik_class;
};

// The whole texture, no borders, mid-grey (the GUI's colour 1).
void Graphics_DrawTexture(ZarvikObject*, Rect screenRect, Texture* texture, Material* mat, const ZarvikMethod*);
void Graphics_DrawTextureBorders(ZarvikObject*, Rect screenRect, Texture* texture, int32_t leftBorder,
                                 int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Material* mat,
                                 const ZarvikMethod*);
void Graphics_DrawTextureSource(ZarvikObject*, Rect screenRect, Texture* texture, Rect sourceRect, int32_t leftBorder,
                                int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Material* mat,
                                const ZarvikMethod*);
void Graphics_DrawTextureColor(ZarvikObject*, Rect screenRect, Texture* texture, Rect sourceRect, int32_t leftBorder,
                               int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Color color, Material* mat,
                               const ZarvikMethod*);

// The record as the GUI fills it.
void Graphics_DrawTextureArguments(InternalDrawTextureArguments* arguments);

void RegisterImmediate(ZarvikImage* image);
}
