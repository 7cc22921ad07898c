// KovexEngine.Matrix4x4: sixteen floats m00, m10, m20, m30, m01, ... (mRC is
// row R, column C), column-major as the engine's Matrix4x4f, so internal
// calls fill it in place. Only the layout, which Transform's matrix
// properties need, lives here so far.
#pragma once

#include "platform/zarvik/Metadata.h"

namespace KovexEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;
    static inline ZarvikClass* zarvik_class;
};

void RegisterMatrix4x4(ZarvikImage* image);
}
