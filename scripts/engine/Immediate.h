// KovexEngine.GL: immediate-mode drawing with the pass a material set
// (Material.SetPass), the model-view matrix stack and clearing.
#pragma once

#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Math/Vector3.h"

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

void RegisterImmediate(ZarvikImage* image);
}
