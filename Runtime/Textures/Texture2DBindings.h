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
                                      bool linear, void* nativeTexture);

// Whether scripts may read the screen back (ReadPixels): true at start,
// cleared for good once a texture came from a download whose cross-domain
// policy was not granted, so that its pixels cannot be read off the screen.
bool IsScreenReadAllowed();
void ForbidScreenRead();
// The start-up state again, for a test that forbade it.
void AllowScreenReadAgainForTests();
