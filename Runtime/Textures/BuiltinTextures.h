// The small textures the engine has without any asset: plain colours, a flat
// normal map, lookup ramps, a random-rotation pattern, dither masks and the
// default texture of each dimension. Made once when graphics start and bound
// to the device's built-in texture parameters.
#pragma once

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

class Texture2D;
class Cubemap;

// Creates everything on the first call; later calls return at once.
void InitBuiltinTextures();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCubeTexture();
TextureID GetBuiltinBlackTextureID();
TextureID GetBuiltinBlackCubeTextureID();
