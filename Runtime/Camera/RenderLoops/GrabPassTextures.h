// The textures GrabPasses fill while a camera renders: the default one
// ("_GrabTexture") is grabbed again by every pass that uses it, a named one
// once per camera's rendering. They come from the temporary-texture pool
// and go back at the end of the camera's rendering.
#pragma once

#include "Runtime/GfxDevice/Base/FastPropertyName.h"

struct ShaderPassContext;

void ApplyGrabPass(FastPropertyName grabTextureName, ShaderPassContext& context);
// Returns every grab texture to the pool.
void ReleaseGrabTextures();
// Drops them without releasing (the pool went with the graphics).
void ForgetGrabTextures();
