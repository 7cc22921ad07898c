/*
 * Puts a block of built-in values into its starting state and chooses the block that callers work
 * on: the one last set as current, or a shared one built on first need.
 */
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"

#include <cstring>

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    InitBuiltinParamValues(*this);
}

void InitBuiltinParamValues(BuiltinShaderParamValues& block)
{
    for (Vector4f& v : block.vectors)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i)
        block.vectors[kBuiltinVectorLightPosition0 + i].x = 1.0f;
    for (Matrix4x4f& m : block.matrices)
        memset(m.GetPtr(), 0, sizeof(float) * 16);
    for (BuiltinTextureEntry& t : block.textures)
        t = BuiltinTextureEntry{0, 0, 5, -1};
}

namespace
{
BuiltinShaderParamValues*& CurrentBuiltinBlock()
{
    static BuiltinShaderParamValues* current = nullptr;
    return current;
}
}

BuiltinShaderParamValues& GetBuiltinShaderParamValues()
{
    if (BuiltinShaderParamValues* current = CurrentBuiltinBlock())
        return *current;
    static BuiltinShaderParamValues processBlock;
    return processBlock;
}

// Only the pointer is kept, so a block must be replaced or cleared here before it is destroyed.
void SetCurrentBuiltinShaderParamValues(BuiltinShaderParamValues* block)
{
    CurrentBuiltinBlock() = block;
}
