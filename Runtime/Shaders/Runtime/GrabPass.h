// A GrabPass copies what the rendering camera has drawn so far into a
// texture that the shader's later passes read. The camera's rendering knows
// the camera, its target and the texture pool, so it publishes how to grab;
// without it (no camera draws) a grab pass binds nothing.
#pragma once

#include "Runtime/GfxDevice/Base/FastPropertyName.h"

struct ShaderPassContext;

// The grab texture's name is invalid for the default one ("_GrabTexture").
typedef void (*GrabPassFunction)(FastPropertyName grabTextureName, ShaderPassContext& context);
void SetGrabPassFunction(GrabPassFunction function);
GrabPassFunction GetGrabPassFunction();
