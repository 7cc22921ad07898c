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

void RegisterImmediate(ZarvikImage* image);
}

#include "scripts/engine/GL.bindings.h"
#include "scripts/engine/Graphics.bindings.h"
#include "scripts/engine/InternalDrawTextureArguments.bindings.h"
