// Stand-in for what the shader code needs of the graphics device interface
// until that subsystem lands: the device's built-in value block, its renderer
// ID, the capability fields read here and the vertex channel names. The real
// device code replaces this file.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"

typedef int32_t TextureID;

// Fields 0-3 of a property sheet's texture record.
struct BuiltinTextureEntry
{
    TextureID texture;
    int32_t dimension;
    int32_t declaredDimension;
    int32_t defaultTexture;
};

// The device's built-in value block (3360 bytes, copied as one block).
struct BuiltinShaderParamValues
{
    Vector4f vectors[kBuiltinVectorParamCount];
    Matrix4x4f matrices[kBuiltinMatrixParamCount];
    BuiltinTextureEntry textures[kBuiltinTextureParamCount];

    BuiltinShaderParamValues();
};
static_assert(sizeof(BuiltinShaderParamValues) == 3360, "the block is copied as one unit between devices");

// The current device's block.
BuiltinShaderParamValues& GetBuiltinShaderParamValues();

enum GfxRendererID : int
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

// The capability fields the shader code reads.
struct ShaderCapsStandIn
{
    // Shader platform names with their trailing space ("gles ", "gles3 ", ...).
    const char* shaderVariantNames[4] = {nullptr, nullptr, nullptr, nullptr};
    int shaderVariantNameCount = 0;
};
ShaderCapsStandIn& GetShaderCaps();

// Mesh source channel of an upper-cased name: VERTEX 0, NORMAL 1, COLOR 2,
// TEXCOORD 3, TEXCOORD1 4, TEXCOORD2 5, TEXCOORD3 6, TANGENT 7; else -1.
int GetShaderChannelFromName(const char* name);
