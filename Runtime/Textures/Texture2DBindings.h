// The internal calls of the managed Texture2D: creation and the pixel
// operations over managed colour arrays (registered at start-up).
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Texture2D;

bool Texture2DInternalCallsEntered();

// A script's new texture, made from code; null (the object destroyed) when
// the parameters are refused.
Texture2D* CreateTexture2DFromScript(int width, int height, int format, bool mipmap, bool linear,
                                     intptr_t nativeTexture);
void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr self, int width, int height, int format, bool mipmap,
                                      bool linear, intptr_t nativeTexture);
