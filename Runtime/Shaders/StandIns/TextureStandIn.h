// Stand-in for what the shader code needs of textures until that subsystem
// lands: the HDR decode values of a texture's usage mode and the default
// textures by dimension. The real texture code replaces this file.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderTexture.h"

Vector4f GetTextureHDRDecodeValues(int usageMode, int colorSpace);

// The default texture of a dimension, and its texture record (fields 0-3).
TextureID GetBuiltinDefaultTextureID(int dimension);
const BuiltinTextureEntry& GetBuiltinDefaultTexEnv(int dimension);
