// The decode values shaders get for a texture's HDR usage mode (x scale,
// y exponent, z alpha flag).
#pragma once

#include "Runtime/Core/Math/Vector4.h"

Vector4f GetTextureHDRDecodeValues(int usageMode, bool linear);
