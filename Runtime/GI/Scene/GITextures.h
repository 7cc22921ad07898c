// The textures the realtime GI writes its results into, made from code and
// hidden (hide flags 61): 2D output and system textures and the
// environment cube map, each zero-filled and uploaded at once so that a
// renderer bound to one before the first solve samples black.
#pragma once

#include "Runtime/Textures/Formats/TextureFormat.h"

class Cubemap;
class Texture2D;

// Named "Kovex GI cubemap", trilinear.
Cubemap* CreateGICubemap(int size, TextureFormat format, int usageMode, int creationFlags);
Texture2D* CreateGITexture2D(int width, int height, TextureFormat format, int usageMode, const char* name);
