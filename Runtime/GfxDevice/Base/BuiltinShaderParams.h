// The device's block of built-in shader parameter values: 118 vectors, 17
// matrices and 24 texture entries, copied between devices as one unit. The
// shader code writes and reads the block of the current device; before any
// device exists it reads a process-wide block of initial values.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

enum : int
{
    kBuiltinInstanceMatrixCount = 6,
    kBuiltinVectorCount = 118,
    kBuiltinMatrixCount = 17,
    kBuiltinTextureCount = 24,
};

// Vectors and matrices the device's own bodies write.
enum : int
{
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorProjectionParams = 38,
    kBuiltinVectorLODFade = 60,
    kBuiltinMatrixProjection = 1,
};

// Fields 0-3 of a property sheet's texture record.
struct BuiltinTextureEntry
{
    TextureID texture;
    int32_t dimension;
    int32_t declaredDimension;
    int32_t defaultTexture;
};

// A texture on a unit (and the unit of its sampler), as the device binds it.
struct TextureBinding
{
    int32_t unit;
    int32_t samplerUnit;
    TextureID texture;
};

struct BuiltinShaderParamValues
{
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureEntry textures[kBuiltinTextureCount];

    BuiltinShaderParamValues();
};
static_assert(sizeof(BuiltinShaderParamValues) == 3360, "the block is copied as one unit between devices");

// All vectors and matrices zero but x of the eight light positions (1);
// every texture entry {0, 0, 5, -1}.
void InitBuiltinParamValues(BuiltinShaderParamValues& block);

// The current device's block, or the process-wide one while none is current.
BuiltinShaderParamValues& GetBuiltinShaderParamValues();
// Called by SetGfxDevice; null returns to the process-wide block.
void SetCurrentBuiltinShaderParamValues(BuiltinShaderParamValues* block);
